import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// A quantity field: whole numbers, or decimals up to the decimal places
// setting. A value above `maximum` is cleared when the field is left. With
// `tappable` the field is read-only and a tap asks the caller (unit entry).
ColumnLayout {
    id: root
    property alias text: field.text
    property alias field: field
    property real maximum: -1
    property bool allowDecimal: false
    property int decimalPlaces: 3
    property string label
    property bool compact: false
    property bool tappable: false
    property string helpLine
    signal edited()
    signal tapped()
    signal accepted()

    spacing: 4

    function checkMaximum() {
        const typed = field.text.trim()
        if (root.maximum < 0 || typed.length === 0 || PriceInput.parse(typed) <= root.maximum)
            return
        AppToast.show(AppStrings.text("超过最大库存", "Exceeds stock") + " " + PriceInput.compact(root.maximum, root.decimalPlaces))
        field.text = ""
        root.edited()
    }

    Text {
        visible: !root.compact && root.label.length > 0
        text: root.label
        color: AppTheme.secondaryText
        font.pixelSize: 13
    }
    PriceTextField {
        id: field
        Layout.fillWidth: true
        decimal: root.allowDecimal && root.decimalPlaces >= 1
        places: root.allowDecimal ? root.decimalPlaces : 0
        readOnly: root.tappable
        placeholderText: "0"
        horizontalAlignment: root.compact ? TextInput.AlignHCenter : TextInput.AlignLeft
        rightPadding: root.tappable ? 30 : leftPadding
        leftPadding: 10
        topPadding: 8
        bottomPadding: 8
        verticalAlignment: TextInput.AlignVCenter
        background: Rectangle {
            implicitHeight: root.compact ? 36 : 44
            radius: 6
            color: root.tappable ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08) : "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? AppTheme.primary : AppTheme.outline
        }
        onTextEdited: root.edited()
        onAccepted: root.accepted()
        onActiveFocusChanged: if (!activeFocus) root.checkMaximum()
        AppIcon {
            visible: root.tappable
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 20
            color: AppTheme.secondaryText
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.tappable
            visible: root.tappable
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tapped()
        }
    }
    Text {
        visible: !root.compact && root.helpLine.length > 0
        Layout.fillWidth: true
        text: root.helpLine
        color: AppTheme.secondaryText
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
