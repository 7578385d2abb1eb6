import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// Chooses any number of kinds, goods or parties; the search narrows the rows,
// "全选" / "清空" act on the rows shown. The choice applies on "确定".
Dialog {
    id: root
    objectName: "itemPickerDialog"
    required property var panel
    readonly property var model: root.panel.picker

    function openFor(which, caption) {
        root.panel.openPicker(which)
        root.title = caption
        search.text = ""
        root.open()
        search.forceActiveFocus()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 360
    height: 440
    modal: true
    focus: true
    padding: 12
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: search
            objectName: "pickerSearch"
            Layout.fillWidth: true
            placeholderText: "搜索…"
            selectByMouse: true
            rightPadding: clear.visible ? 40 : 12
            onTextChanged: root.model.searchText = text
            ToolButton {
                id: clear
                visible: search.text.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "close"; size: 18; color: AppTheme.secondaryText }
                onClicked: search.clear()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Button { objectName: "pickerAll"; flat: true; text: "全选"; onClicked: root.model.chooseShown() }
            Button { objectName: "pickerNone"; flat: true; text: "清空"; onClicked: root.model.clearShown() }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "pickerCount"
                text: "已选 " + root.model.chosenCount + " 项"
                color: AppTheme.secondaryText
                font.pixelSize: 13
            }
        }
        ListView {
            id: rows
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.model
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // The box is drawn from the icon font: no picture to cache per check.
            delegate: ItemDelegate {
                id: itemRow
                required property int index
                required property var model
                readonly property bool chosen: itemRow.model.checked
                objectName: "pickerItem_" + index
                width: rows.width
                height: 40
                onClicked: root.model.toggle(itemRow.index)
                contentItem: RowLayout {
                    spacing: 12
                    Text {
                        Layout.fillWidth: true
                        text: itemRow.model.text
                        color: AppTheme.text
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        width: 20
                        height: 20
                        radius: 3
                        color: itemRow.chosen ? AppTheme.primary : "transparent"
                        border.width: 2
                        border.color: itemRow.chosen ? AppTheme.primary : AppTheme.secondaryText
                        AppIcon { anchors.centerIn: parent; visible: itemRow.chosen; name: "check"; size: 16; color: "#FFFFFF" }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "pickerCancel"
            text: "取消"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "pickerConfirm"
            text: "确定"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: root.panel.applyPicker()
}
