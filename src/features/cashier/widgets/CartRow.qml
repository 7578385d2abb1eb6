import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One cart line: name, type, stock and rate, count and line total; tapped
// open it edits price, rate, final price and count (and a specification).
AppCard {
    id: root
    required property var controller
    required property int index
    required property string goodsKind
    required property string goodsName
    required property string typeIcon
    required property string stockText
    required property string countText
    required property string lineTotalText
    required property real discountRate
    required property string unitPriceText
    required property string rateText
    required property string discountPriceText
    required property bool weighed
    required property string specLabel
    required property int withSpecs
    required property string serialCodes
    required property string expiry
    required property string priceUnit
    property bool expanded: false
    signal removed()

    objectName: "cartRow_" + index
    implicitHeight: content.implicitHeight + 20
    activeFocusOnTab: true
    border.width: root.activeFocus ? 2 : AppTheme.cardBorderWidth
    border.color: root.activeFocus ? AppTheme.primary : AppTheme.cardBorder

    function toast(message) {
        if (message.length > 0)
            AppToast.show(message)
    }

    Keys.onSpacePressed: root.expanded = !root.expanded
    Keys.onDeletePressed: { root.controller.removeAt(root.index); root.removed() }

    TapHandler {
        onTapped: { root.expanded = !root.expanded; root.forceActiveFocus() }
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        anchors.leftMargin: 14
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                // The name as wide as it is, cut only where the type icon would not fit.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: nameText.implicitHeight
                    Text {
                        id: nameText
                        objectName: "cartRowName"
                        width: Math.min(implicitWidth, parent.width - 24)
                        text: root.goodsName
                        color: AppTheme.text
                        font.pixelSize: 15
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppIcon {
                        x: nameText.width + 6
                        anchors.verticalCenter: nameText.verticalCenter
                        visible: root.typeIcon.length > 0
                        name: root.typeIcon.length > 0 ? root.typeIcon : "label"
                        size: 18
                        color: AppTheme.secondary
                    }
                }
                Text {
                    objectName: "cartRowInfo"
                    Layout.fillWidth: true
                    text: root.goodsKind + "   " + AppStrings.text("库存", "Stock") + " " + root.stockText
                          + (root.priceUnit.length > 0 ? "   ¥" + root.unitPriceText + root.priceUnit : "")
                          + (root.discountRate < 100 ? "   " + AppStrings.text("折", "Disc") + " " + root.rateText + "%" : "")
                    color: AppTheme.secondaryText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
            Text {
                objectName: "cartRowCount"
                text: "×" + root.countText
                color: AppTheme.text
                font.pixelSize: 15
            }
            Text {
                objectName: "cartRowTotal"
                Layout.minimumWidth: 76
                horizontalAlignment: Text.AlignRight
                text: root.lineTotalText
                color: AppTheme.text
                font.pixelSize: 15
                font.bold: true
            }
            AppIcon {
                name: root.expanded ? "keyboard_arrow_up" : "keyboard_arrow_down"
                size: 22
                color: AppTheme.secondaryText
            }
            ToolButton {
                objectName: "cartRowRemove"
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.text("删除", "Remove")
                contentItem: AppIcon { name: "delete_outline"; size: 20; color: AppTheme.error }
                onClicked: { root.controller.removeAt(root.index); root.removed() }
            }
        }

        RowLayout {
            visible: root.expanded
            Layout.fillWidth: true
            spacing: 10
            RowField {
                objectName: "cartPrice"
                label: AppStrings.text("单价", "Price") + root.priceUnit
                shown: root.unitPriceText
                onCommitted: (text) => root.controller.updateSellPrice(root.index, text)
            }
            RowField {
                objectName: "cartRate"
                label: AppStrings.text("折扣%", "Rate%")
                shown: root.rateText
                decimal: false
                onCommitted: (text) => root.toast(root.controller.updateDiscountRate(root.index, text))
            }
            RowField {
                objectName: "cartFinal"
                label: AppStrings.text("折后价", "Final")
                shown: root.discountPriceText
                onCommitted: (text) => root.controller.updateDiscountPrice(root.index, text)
            }
            RowField {
                objectName: "cartQty"
                label: AppStrings.text("数量", "Qty")
                shown: root.countText
                decimal: root.weighed
                onCommitted: (text) => root.toast(root.controller.updateCount(root.index, text))
            }
        }

        RowLayout {
            visible: root.expanded && root.withSpecs > 0
            Layout.fillWidth: true
            spacing: 10
            Text { text: AppStrings.text("规格", "Spec"); color: AppTheme.secondaryText; font.pixelSize: 13 }
            ComboBox {
                id: specBox
                objectName: "cartSpec"
                Layout.fillWidth: true
                // Both are read again whenever the line's specification changes.
                model: {
                    root.specLabel
                    return root.expanded && root.withSpecs > 0 ? root.controller.specOptions(root.index) : []
                }
                currentIndex: {
                    root.specLabel
                    return root.controller.specChoice(root.index)
                }
                onActivated: (option) => {
                    root.toast(root.controller.chooseSpec(root.index, option))
                    specBox.currentIndex = root.controller.specChoice(root.index)
                }
            }
        }
        Text {
            objectName: "cartSerials"
            visible: root.expanded && root.serialCodes.length > 0
            Layout.fillWidth: true
            text: "SN: " + root.serialCodes
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "cartExpiry"
            visible: root.expanded && root.expiry.length > 0
            Layout.fillWidth: true
            text: AppStrings.text("到期", "Expiry") + ": " + root.expiry
            color: AppTheme.secondaryText
            font.pixelSize: 13
        }
    }

    // A labelled number field that commits its trimmed text on Enter or on
    // leaving it, and follows the row's value unless it already shows it.
    component RowField: ColumnLayout {
        id: rowField
        property string label
        property string shown
        property bool decimal: true
        readonly property alias field: input
        signal committed(string text)
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2

        function commit() {
            const typed = input.text.trim()
            // The shown value again is no edit: a rounded price would move the other one.
            if (typed.length === 0 || typed === rowField.shown)
                return
            rowField.committed(typed)
        }
        onShownChanged: if (input.text !== rowField.shown) input.text = rowField.shown

        Text { text: rowField.label; color: AppTheme.secondaryText; font.pixelSize: 12 }
        PriceTextField {
            id: input
            Layout.fillWidth: true
            decimal: rowField.decimal
            text: rowField.shown
            leftPadding: 8
            rightPadding: 8
            topPadding: 6
            bottomPadding: 6
            font.pixelSize: 14
            background: Rectangle {
                implicitHeight: 36
                radius: 6
                color: "transparent"
                border.width: input.activeFocus ? 2 : 1
                border.color: input.activeFocus ? AppTheme.primary : AppTheme.outline
            }
            onAccepted: rowField.commit()
            onActiveFocusChanged: if (!activeFocus) rowField.commit()
        }
    }
}
