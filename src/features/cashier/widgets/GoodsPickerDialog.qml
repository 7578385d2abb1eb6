import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The warehouse's goods to add to the cart, searched by name, kind or code.
// A serial goods asks which of its codes are sold.
Dialog {
    id: root
    objectName: "goodsPickerDialog"
    required property var controller
    readonly property alias serialDialog: serialDialog

    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: 520
    height: Math.min(640, (Overlay.overlay ? Overlay.overlay.height : 800) * 0.85)
    title: AppStrings.text("选择商品", "Select Product")
    closePolicy: Popup.CloseOnEscape

    Binding {
        target: root.controller ? root.controller.picker : null
        property: "hideNoStock"
        value: AppSettingsModel.toggles["hideNoStock"] === true
    }

    function openPicker() {
        search.text = ""
        root.controller.setSearch("")
        root.open()
        search.forceActiveFocus()
    }

    function pick(row) {
        if (row < 0 || row >= goodsList.count)
            return
        const item = goodsList.itemAtIndex(row)
        if (item && item.serial) {
            serialDialog.openFor(row, item.goodsName)
            return
        }
        root.controller.addPicked(row)
        root.close()
    }

    onOpened: search.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 10
        TextField {
            id: search
            objectName: "pickerSearch"
            Layout.fillWidth: true
            placeholderText: AppStrings.text("搜索商品名 / 种类 / 条码", "Search name / kind / code")
            selectByMouse: true
            onTextEdited: root.controller.setSearch(text)
            // Enter takes the first goods shown, Down goes to the list.
            onAccepted: if (goodsList.count > 0) root.pick(0)
            Keys.onDownPressed: if (goodsList.count > 0) { goodsList.currentIndex = 0; goodsList.forceActiveFocus() }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppSpinner {
                anchors.centerIn: parent
                width: 32
                height: 32
                running: root.controller.loadingInventory
                visible: running
            }
            Text {
                objectName: "pickerEmpty"
                anchors.centerIn: parent
                visible: !root.controller.loadingInventory && goodsList.count === 0
                text: AppStrings.text("无库存商品", "No products")
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            ListView {
                id: goodsList
                objectName: "pickerList"
                anchors.fill: parent
                visible: !root.controller.loadingInventory
                clip: true
                model: root.controller.picker
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                ScrollBar.vertical: ScrollBar {}
                Keys.onReturnPressed: root.pick(goodsList.currentIndex)
                Keys.onEnterPressed: root.pick(goodsList.currentIndex)
                delegate: ItemDelegate {
                    id: entry
                    required property int index
                    required property string goodsName
                    required property string goodsKind
                    required property string stockText
                    required property string priceText
                    required property bool serial
                    objectName: "pickerRow_" + goodsName
                    width: goodsList.width
                    highlighted: goodsList.activeFocus && ListView.isCurrentItem
                    focusPolicy: Qt.NoFocus
                    onClicked: root.pick(index)
                    contentItem: RowLayout {
                        spacing: 10
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: entry.goodsName
                                color: AppTheme.text
                                font.pixelSize: 15
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                text: entry.goodsKind + "   " + AppStrings.text("库存", "Stock") + " " + entry.stockText + "   " + entry.priceText
                                color: AppTheme.secondaryText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                        AppIcon { name: "add_circle_outline"; size: 22; color: AppTheme.primary }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "pickerClose"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("关闭", "Close")
            onClicked: root.close()
        }
    }

    // The codes of one serial goods, none chosen at first.
    Dialog {
        id: serialDialog
        objectName: "pickerSerialDialog"
        property int row: -1
        property var codes: []
        property var chosen: []

        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: 420
        height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 800) * 0.8)
        closePolicy: Popup.CloseOnEscape

        function openFor(row, name) {
            serialDialog.row = row
            serialDialog.title = name + " · " + AppStrings.text("选择 SN 条码", "Select S/N codes")
            serialDialog.codes = root.controller.serialCodesOfPicked(row)
            serialDialog.chosen = []
            serialDialog.open()
        }
        function toggle(code, on) {
            const next = serialDialog.chosen.filter((c) => c !== code)
            if (on)
                next.push(code)
            serialDialog.chosen = next
        }
        function confirm() {
            if (serialDialog.chosen.length === 0)
                return
            // In the order offered, whatever order they were ticked in.
            const picked = serialDialog.codes.filter((c) => serialDialog.chosen.indexOf(c) >= 0)
            root.controller.addSerialCodes(serialDialog.row, picked)
            serialDialog.close()
            root.close()
        }

        contentItem: Flickable {
            implicitHeight: codeColumn.implicitHeight
            contentHeight: codeColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Keys.onReturnPressed: serialDialog.confirm()
            Keys.onEnterPressed: serialDialog.confirm()
            ColumnLayout {
                id: codeColumn
                width: parent.width
                spacing: 2
                Repeater {
                    model: serialDialog.codes
                    // Drawn with the icon font: the same in both themes.
                    delegate: AbstractButton {
                        id: codeRow
                        required property string modelData
                        objectName: "pickerCode_" + modelData
                        Layout.fillWidth: true
                        implicitHeight: 36
                        checkable: true
                        checked: serialDialog.chosen.indexOf(modelData) >= 0
                        onToggled: serialDialog.toggle(modelData, checked)
                        contentItem: RowLayout {
                            spacing: 10
                            AppIcon {
                                name: codeRow.checked ? "check_box" : "check_box_outline_blank"
                                size: 22
                                color: codeRow.checked ? AppTheme.primary : AppTheme.secondaryText
                            }
                            Text { Layout.fillWidth: true; text: codeRow.modelData; color: AppTheme.text; font.pixelSize: 14 }
                        }
                    }
                }
            }
        }

        footer: DialogButtonBox {
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: AppStrings.text("取消", "Cancel")
                onClicked: serialDialog.close()
            }
            Button {
                objectName: "pickerCodesConfirm"
                flat: true
                font.capitalization: Font.MixedCase
                text: AppStrings.text("确定", "OK")
                enabled: serialDialog.chosen.length > 0
                onClicked: serialDialog.confirm()
            }
        }
    }
}
