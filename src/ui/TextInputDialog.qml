import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// One text field in a dialog. Confirm (or Enter) ends with the trimmed text,
// possibly empty; cancel ends with nothing. Texts default to Chinese in both
// languages; callers pass their own.
Dialog {
    id: root
    property string label
    property string hint
    property string helperText
    property string initialValue
    property bool obscureText: false
    property bool numeric: false
    property string confirmText: "确定"
    property string cancelText: "取消"
    property alias fieldText: field.text
    // The caller closes the dialog, so a refused entry stays in the field.
    property bool keepOpen: false
    signal submitted(string text)

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function submit() {
        const text = field.text.trim()
        if (!root.keepOpen)
            root.close()
        root.submitted(text)
    }

    onAboutToShow: {
        field.text = root.initialValue
        field.forceActiveFocus()
        field.selectAll()
    }

    contentItem: ColumnLayout {
        spacing: 6
        Text {
            visible: root.label.length > 0
            text: root.label
            color: AppTheme.secondaryText
            font.pixelSize: 13
        }
        TextField {
            id: field
            objectName: "textInputField"
            Layout.fillWidth: true
            placeholderText: root.hint
            echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: root.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone
            selectByMouse: true
            font.pixelSize: 15
            onAccepted: root.submit()
        }
        Text {
            visible: root.helperText.length > 0
            text: root.helperText
            color: AppTheme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "textInputCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: root.cancelText
            onClicked: root.close()
        }
        Button {
            objectName: "textInputConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: root.confirmText
            onClicked: root.submit()
        }
    }
}
