import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// A labelled text field; `number` makes it a price field. Read-only fields
// are drawn on a tinted ground.
ColumnLayout {
    id: root
    property alias text: field.text
    property alias field: field
    property string label
    property string hint
    property bool readOnly: false
    property bool number: false
    // Drawn at the field's right end, e.g. "/箱" after a unit price.
    property string suffix
    signal edited()
    signal accepted()

    spacing: 4
    Text {
        visible: root.label.length > 0
        text: root.label
        color: AppTheme.secondaryText
        font.pixelSize: 13
    }
    PriceTextField {
        id: field
        Layout.fillWidth: true
        readOnly: root.readOnly
        placeholderText: root.hint
        validator: root.number ? numberRule : null
        inputMethodHints: root.number ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        onTextEdited: root.edited()
        onAccepted: root.accepted()
        background: Rectangle {
            implicitHeight: 44
            radius: 6
            color: root.readOnly ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08) : "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? AppTheme.primary : AppTheme.outline
        }
        leftPadding: 10
        topPadding: 8
        bottomPadding: 8
        verticalAlignment: TextInput.AlignVCenter
        rightPadding: root.suffix.length > 0 ? suffixText.implicitWidth + 16 : 10
        Text {
            id: suffixText
            objectName: "fieldSuffix"
            visible: root.suffix.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: root.suffix
            color: AppTheme.secondaryText
            font.pixelSize: 14
        }
    }
    NumberValidator { id: numberRule }
}
