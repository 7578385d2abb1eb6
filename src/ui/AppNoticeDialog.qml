import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// A modal notice with a title, a text and one button.
Dialog {
    id: root
    property string message
    property string buttonText: AppStrings.text("知道了", "Got it")

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    closePolicy: Popup.CloseOnEscape

    contentItem: Text {
        text: root.message
        color: AppTheme.text
        font.pixelSize: 15
        wrapMode: Text.Wrap
        lineHeight: 1.2
    }
    footer: DialogButtonBox {
        Button {
            objectName: "noticeButton"
            text: root.buttonText
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
