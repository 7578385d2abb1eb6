import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One card with a number field per row ({label, value, subtitle}). "确定" or
// Enter returns the numbers in row order (a text that does not parse gives 0);
// "取消" and Esc return nothing.
Dialog {
    id: root
    objectName: "quantityListDialog"
    property var rows: []
    property bool allowDecimal: false
    property real dialogWidth: 520
    // -1: as high as the rows, within the window.
    property real listHeight: -1
    signal quantitiesChosen(var values)

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(root.dialogWidth, (parent ? parent.width : root.dialogWidth) - 32)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function field(row) {
        const card = repeater.itemAt(row)
        return card ? card.field : null
    }

    function confirm() {
        const texts = []
        for (let row = 0; row < repeater.count; ++row)
            texts.push(root.field(row).text)
        root.close()
        root.quantitiesChosen(BookingDialogs.quantityValues(texts))
    }

    // Each opening starts from the given values, not from the last edits.
    onAboutToShow: {
        for (let row = 0; row < repeater.count; ++row)
            root.field(row).text = BookingDialogs.quantityText(root.rows[row].value, root.allowDecimal)
    }
    onOpened: {
        if (repeater.count > 0) {
            root.field(0).forceActiveFocus()
            root.field(0).selectAll()
        }
    }

    contentItem: Flickable {
        id: flick
        readonly property real windowLimit: (root.parent ? root.parent.height : 800) - 200
        implicitHeight: Math.min(root.listHeight >= 0 ? root.listHeight : column.implicitHeight, windowLimit)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Column {
            id: column
            width: flick.width
            spacing: 10
            Repeater {
                id: repeater
                model: root.rows
                delegate: AppCard {
                    id: card
                    required property var modelData
                    required property int index
                    readonly property alias field: numberField
                    objectName: "quantityRow_" + index
                    width: column.width
                    implicitHeight: cardRow.implicitHeight + 24

                    RowLayout {
                        id: cardRow
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: card.modelData.label
                                color: AppTheme.text
                                font.pixelSize: 15
                                font.bold: true
                                wrapMode: Text.Wrap
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: card.modelData.subtitle ? card.modelData.subtitle : ""
                                color: AppTheme.secondaryText
                                font.pixelSize: 13
                                wrapMode: Text.Wrap
                            }
                        }
                        PriceTextField {
                            id: numberField
                            objectName: "quantityField_" + card.index
                            Layout.preferredWidth: 120
                            decimal: root.allowDecimal
                            horizontalAlignment: TextInput.AlignHCenter
                            placeholderText: "0"
                            text: BookingDialogs.quantityText(card.modelData.value, root.allowDecimal)
                            onAccepted: root.confirm()
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "quantityCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: "取消"
            onClicked: root.close()
        }
        Button {
            objectName: "quantityConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: "确定"
            onClicked: root.confirm()
        }
    }
}
