import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Labels for chosen goods: how many of each, then the receipt printer or an A4 PDF sheet.
Dialog {
    id: root
    objectName: "goodsLabelDialog"
    // Maps with goodsKind, goodsName, salePrice and qrCode.
    property var goods: []
    // Asked when printing finds no printer set (the caller opens the printer page).
    signal connectRequested()

    function openFor(goods, copies) {
        root.goods = goods
        copiesBox.value = Math.max(1, Math.min(999, Math.round(copies > 0 ? copies : 1)))
        root.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    focus: true
    title: AppStrings.text("打印商品标签", "Print Goods Labels")
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "labelGoods"
            Layout.fillWidth: true
            text: root.goods.length === 1 ? root.goods[0].goodsName
                                          : AppStrings.text("共 " + root.goods.length + " 种商品", root.goods.length + " goods")
            color: AppTheme.text
            font.pixelSize: 15
            font.bold: true
            elide: Text.ElideRight
        }
        RowLayout {
            spacing: 12
            Text { text: AppStrings.text("每种份数", "Copies of each"); color: AppTheme.secondaryText; font.pixelSize: 14 }
            SpinBox {
                id: copiesBox
                objectName: "labelCopies"
                from: 1
                to: 999
                value: 1
                editable: true
                Keys.onReturnPressed: printButton.clicked()
                Keys.onEnterPressed: printButton.clicked()
            }
        }
        Text {
            Layout.fillWidth: true
            text: AppStrings.text("没有条码的商品使用系统生成的编码", "Goods without a barcode get a generated code")
            color: AppTheme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "labelCancel"
            text: AppStrings.text("取消", "Cancel")
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "labelPdf"
            text: AppStrings.text("保存 PDF", "Save PDF")
            flat: true
            enabled: !ReceiptPrinter.busy
            onClicked: {
                saveDialog.selectedFile = ReceiptPrinter.suggestedLabelsFileUrl()
                saveDialog.open()
            }
        }
        Button {
            id: printButton
            objectName: "labelPrint"
            text: AppStrings.text("打印", "Print")
            flat: true
            enabled: !ReceiptPrinter.busy
            onClicked: {
                if (!ReceiptPrinter.configured) {
                    root.close()
                    root.connectRequested()
                    return
                }
                ReceiptPrinter.printLabels(root.goods, copiesBox.value)
                root.close()
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "labelSaveDialog"
        title: AppStrings.text("保存标签 PDF", "Save Label PDF")
        fileMode: FileDialog.SaveFile
        nameFilters: ["PDF (*.pdf)"]
        defaultSuffix: "pdf"
        acceptLabel: AppStrings.text("保存", "Save")
        rejectLabel: AppStrings.text("取消", "Cancel")
        onAccepted: {
            ReceiptPrinter.saveLabelsPdf(root.goods, copiesBox.value, saveDialog.selectedFile)
            root.close()
        }
    }
}
