import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// A combination or pre-stock order being made or edited: its name and a
// working copy of its lines; nothing is stored until "保存".
Dialog {
    id: root
    objectName: "comboEditDialog"
    required property var list
    property int row: -1
    readonly property alias form: form
    readonly property alias picker: picker
    readonly property alias quantityDialog: quantityDialog

    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: 460
    title: form.title
    closePolicy: Popup.CloseOnEscape

    ComboEditForm {
        id: form
        database: AppDatabase
    }
    Binding {
        target: form.picker
        property: "hideNoStock"
        value: AppSettingsModel.toggles["hideNoStock"] === true
    }

    function openFor(row) {
        root.row = row
        form.begin(root.list, row)
        nameField.text = form.name
        root.open()
    }
    function save() {
        form.name = nameField.text
        const problem = form.check()
        if (problem.length > 0) {
            AppToast.hide()
            AppToast.show(problem)
            return
        }
        root.close()
        root.list.save(form)
    }
    onOpened: nameField.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 12
        TextField {
            id: nameField
            objectName: "comboNameField"
            Layout.fillWidth: true
            placeholderText: "组合名称 *"
            selectByMouse: true
            onTextEdited: form.name = text
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "comboLineCount"
                Layout.fillWidth: true
                text: "商品（" + form.lineCount + "）"
                color: AppTheme.text
                font.pixelSize: 15
                font.bold: true
            }
            Button {
                objectName: "comboAddGoods"
                flat: true
                font.capitalization: Font.MixedCase
                focusPolicy: Qt.NoFocus
                contentItem: RowLayout {
                    spacing: 4
                    AppIcon { name: "add"; size: 18; color: AppTheme.primary }
                    Text { text: "添加商品"; color: AppTheme.primary; font.pixelSize: 14 }
                }
                onClicked: picker.openPicker()
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: form.lineCount === 0 ? 60 : Math.min(280, lines.contentHeight)
            Text {
                objectName: "comboNoLines"
                anchors.centerIn: parent
                visible: form.lineCount === 0
                text: "请添加组合内的商品"
                color: AppTheme.secondaryText
                font.pixelSize: 14
            }
            ListView {
                id: lines
                objectName: "comboLines"
                anchors.fill: parent
                clip: true
                model: form.lines
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: line
                    required property int index
                    required property string title
                    required property string subtitle
                    width: lines.width
                    height: 56
                    RowLayout {
                        anchors.fill: parent
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: line.title
                                color: AppTheme.text
                                font.pixelSize: 14
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                text: line.subtitle
                                color: AppTheme.secondaryText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                        ToolButton {
                            objectName: "comboRemoveLine_" + line.index
                            focusPolicy: Qt.NoFocus
                            contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.secondaryText }
                            onClicked: form.removeLine(line.index)
                        }
                    }
                }
            }
        }
        Text {
            objectName: "comboTotal"
            text: "组合总价：¥" + form.totalText
            color: AppTheme.primary
            font.pixelSize: 15
            font.bold: true
        }
    }

    footer: DialogButtonBox {
        Button {
            flat: true
            font.capitalization: Font.MixedCase
            text: "取消"
            onClicked: root.close()
        }
        Button {
            objectName: "comboSave"
            flat: true
            font.capitalization: Font.MixedCase
            text: "保存"
            onClicked: root.save()
        }
    }

    // The warehouse's goods, read fresh each time it opens.
    Dialog {
        id: picker
        objectName: "comboGoodsPicker"
        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: 460
        height: 420
        title: "选择商品"
        closePolicy: Popup.CloseOnEscape

        function openPicker() {
            search.text = ""
            form.setSearch("")
            form.loadPicker()
            picker.open()
        }
        function pick(row) {
            if (row < 0 || row >= goodsList.count)
                return
            picker.close()
            quantityDialog.openFor(row)
        }
        onOpened: search.forceActiveFocus()

        contentItem: ColumnLayout {
            spacing: 8
            TextField {
                id: search
                objectName: "comboPickerSearch"
                Layout.fillWidth: true
                placeholderText: "搜索商品名 / 种类 / 条码"
                selectByMouse: true
                onTextEdited: form.setSearch(text)
                onAccepted: if (goodsList.count > 0) picker.pick(0)
                Keys.onDownPressed: if (goodsList.count > 0) { goodsList.currentIndex = 0; goodsList.forceActiveFocus() }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                AppSpinner {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    running: form.loadingPicker
                    visible: running
                }
                Text {
                    objectName: "comboPickerEmpty"
                    anchors.centerIn: parent
                    visible: !form.loadingPicker && goodsList.count === 0
                    text: "无库存商品"
                    color: AppTheme.secondaryText
                    font.pixelSize: 15
                }
                ListView {
                    id: goodsList
                    objectName: "comboPickerList"
                    anchors.fill: parent
                    visible: !form.loadingPicker
                    clip: true
                    model: form.picker
                    boundsBehavior: Flickable.StopAtBounds
                    keyNavigationEnabled: true
                    ScrollBar.vertical: ScrollBar {}
                    Keys.onReturnPressed: picker.pick(goodsList.currentIndex)
                    Keys.onEnterPressed: picker.pick(goodsList.currentIndex)
                    delegate: ItemDelegate {
                        id: entry
                        required property int index
                        required property string goodsName
                        required property string goodsKind
                        required property string stockText
                        required property string priceText
                        required property string unit
                        objectName: "comboPickerRow_" + goodsName
                        width: goodsList.width
                        highlighted: goodsList.activeFocus && ListView.isCurrentItem
                        focusPolicy: Qt.NoFocus
                        onClicked: picker.pick(index)
                        contentItem: ColumnLayout {
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: entry.goodsKind + "-" + entry.goodsName
                                color: AppTheme.text
                                font.pixelSize: 14
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                text: "库存 " + entry.stockText + entry.unit + "   " + entry.priceText
                                color: AppTheme.secondaryText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: "取消"
                onClicked: picker.close()
            }
        }
    }

    // The quantity per set of the picked goods.
    Dialog {
        id: quantityDialog
        objectName: "comboQtyDialog"
        property int pickerRow: -1
        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: 360
        closePolicy: Popup.CloseOnEscape

        function openFor(row) {
            quantityDialog.pickerRow = row
            quantityDialog.title = "每套数量：" + form.pickedName(row)
            quantityField.text = "1"
            quantityDialog.open()
        }
        function confirm() {
            if (form.addPicked(quantityDialog.pickerRow, quantityField.text))
                quantityDialog.close()
        }
        onOpened: { quantityField.forceActiveFocus(); quantityField.selectAll() }

        contentItem: ColumnLayout {
            spacing: 4
            Text { text: "每套数量"; color: AppTheme.secondaryText; font.pixelSize: 12 }
            PriceTextField {
                id: quantityField
                objectName: "comboQtyField"
                Layout.fillWidth: true
                onAccepted: quantityDialog.confirm()
            }
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: "取消"
                onClicked: quantityDialog.close()
            }
            Button {
                objectName: "comboQtyConfirm"
                flat: true
                font.capitalization: Font.MixedCase
                text: "确定"
                onClicked: quantityDialog.confirm()
            }
        }
    }
}
