import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The unit list of one level with the current unit marked; a tap returns the
// unit. "新增单位" asks for a name and hands it to `addUnit(name)`, which stores
// it and answers the new list (or nothing); the picker then returns the name.
Dialog {
    id: root
    objectName: "unitPickerDialog"
    property var options: []
    property string current
    property var addUnit
    signal picked(string unit)

    // The picker's own copy, replaced by the list a new unit comes back with.
    property var shownOptions: []

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(380, (parent ? parent.width : 380) - 32)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function choose(unit) {
        root.close()
        root.picked(unit)
    }

    function addNamed(name) {
        if (name.length === 0)
            return
        const list = root.addUnit ? root.addUnit(name) : undefined
        if (list)
            root.shownOptions = list
        root.choose(name)
    }

    onAboutToShow: root.shownOptions = root.options ? root.options : []

    contentItem: ColumnLayout {
        spacing: 0
        Text {
            objectName: "unitPickerEmpty"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            visible: list.count === 0
            text: "暂无可选单位"
            color: AppTheme.secondaryText
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(420, contentHeight)
            visible: count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.shownOptions
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: option
                required property string modelData
                readonly property bool chosen: modelData === root.current
                objectName: "unitOption_" + modelData
                width: ListView.view.width
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon {
                        name: option.chosen ? "radio_button_checked" : "radio_button_unchecked"
                        size: 22
                        color: option.chosen ? AppTheme.primary : AppTheme.secondaryText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: option.modelData
                        color: AppTheme.text
                        font.pixelSize: 15
                        elide: Text.ElideRight
                    }
                }
                onClicked: root.choose(modelData)
            }
        }
        ItemDelegate {
            objectName: "unitAdd"
            Layout.fillWidth: true
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "add_circle_outline"; size: 22; color: AppTheme.primary }
                Text {
                    Layout.fillWidth: true
                    text: "新增单位"
                    color: AppTheme.primary
                    font.pixelSize: 15
                }
            }
            onClicked: addDialog.open()
        }

        TextInputDialog {
            id: addDialog
            objectName: "addUnitDialog"
            parent: Overlay.overlay
            title: "新增单位"
            label: "单位"
            hint: "如 箱 / 个 / 件"
            onSubmitted: (text) => root.addNamed(text)
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "unitPickerCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: "取消"
            onClicked: root.close()
        }
    }
}
