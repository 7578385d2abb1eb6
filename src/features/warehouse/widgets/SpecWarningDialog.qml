import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// Thresholds per specification of one goods, with the goods' own thresholds
// as the fallback for every specification left empty.
Dialog {
    id: root
    objectName: "specWarningDialog"
    property InventoryWarningController controller

    title: controller ? controller.specTitle : ""
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: Math.min(560, (parent ? parent.width : 560) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 640) - 48)
    closePolicy: root.controller && root.controller.specSaving ? Popup.NoAutoClose
                                                               : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function save() {
        if (root.controller.saveSpecDialog())
            root.close()
    }

    component LimitField: TextField {
        Layout.preferredWidth: 96
        placeholderText: "不限"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        horizontalAlignment: TextInput.AlignHCenter
        onAccepted: root.save()
    }

    contentItem: ColumnLayout {
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: "为每组规格设置上下限，库存 ≤ 下限或 > 上限时触发预警。未单独设置的规格组沿用下方「兜底预警」。"
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Text {
            text: "兜底预警（未单独设置的规格沿用）"
            color: AppTheme.text
            font.pixelSize: 14
            font.bold: true
        }
        RowLayout {
            spacing: 8
            Text { text: "最高"; color: AppTheme.secondaryText; font.pixelSize: 13 }
            LimitField {
                objectName: "specFallbackMax"
                text: root.controller ? root.controller.fallbackMaxText : ""
                onTextEdited: root.controller.fallbackMaxText = text
            }
            Item { implicitWidth: 12 }
            Text { text: "最低"; color: AppTheme.secondaryText; font.pixelSize: 13 }
            LimitField {
                objectName: "specFallbackMin"
                text: root.controller ? root.controller.fallbackMinText : ""
                onTextEdited: root.controller.fallbackMinText = text
            }
        }
        Text {
            Layout.topMargin: 6
            text: "各规格组（留空则用兜底）"
            color: AppTheme.text
            font.pixelSize: 14
            font.bold: true
        }
        ListView {
            id: rows
            objectName: "specWarningRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(contentHeight, 300)
            clip: true
            spacing: 4
            model: root.controller ? root.controller.specRows : null
            boundsBehavior: Flickable.StopAtBounds
            delegate: RowLayout {
                id: specRow
                required property int index
                required property string label
                required property string stock
                required property string maxText
                required property string minText
                width: ListView.view.width
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: specRow.label
                    color: AppTheme.text
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                Text {
                    Layout.preferredWidth: 80
                    text: specRow.stock
                    color: AppTheme.secondaryText
                    font.pixelSize: 13
                }
                Text { text: "最高"; color: AppTheme.secondaryText; font.pixelSize: 13 }
                LimitField {
                    objectName: "specMax_" + specRow.index
                    text: specRow.maxText
                    onTextEdited: root.controller.specRows.setMaxText(specRow.index, text)
                }
                Text { text: "最低"; color: AppTheme.secondaryText; font.pixelSize: 13 }
                LimitField {
                    objectName: "specMin_" + specRow.index
                    text: specRow.minText
                    onTextEdited: root.controller.specRows.setMinText(specRow.index, text)
                }
            }
        }
        Text {
            objectName: "specWarningError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.controller ? root.controller.specError : ""
            color: AppTheme.error
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "specWarningCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: "取消"
            enabled: !root.controller || !root.controller.specSaving
            onClicked: root.close()
        }
        Button {
            objectName: "specWarningSave"
            flat: true
            font.capitalization: Font.MixedCase
            enabled: !root.controller || !root.controller.specSaving
            text: "保存"
            contentItem: RowLayout {
                spacing: 6
                AppSpinner {
                    visible: root.controller && root.controller.specSaving
                    running: visible
                    implicitWidth: 16
                    implicitHeight: 16
                }
                Text {
                    text: "保存"
                    color: AppTheme.primary
                    font.pixelSize: 14
                }
            }
            onClicked: root.save()
        }
    }
}
