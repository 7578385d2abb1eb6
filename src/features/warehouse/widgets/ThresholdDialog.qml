import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// Low and high stock for one goods or a whole kind. "确定" (or Enter) takes
// the entry once it is valid; "清除" answers with no limits at all.
Dialog {
    id: root
    objectName: "thresholdDialog"
    property string subtitle
    // Answers with the texts as typed; empty texts mean no limit.
    signal chosen(string maxText, string minText)

    modal: true
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    ThresholdForm { id: form }

    // Opens with a title, subtitle and the current limits.
    function start(settings) {
        root.title = settings.title
        root.subtitle = settings.subtitle
        form.start(settings.maxText, settings.minText)
        maxField.text = form.maxText
        minField.text = form.minText
        root.open()
    }
    function confirm() {
        if (!form.accept())
            return
        root.close()
        root.chosen(form.maxText.trim(), form.minText.trim())
    }

    onOpened: maxField.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 10
        Text {
            objectName: "thresholdSubtitle"
            Layout.fillWidth: true
            visible: root.subtitle.length > 0
            text: root.subtitle
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Text { text: "最高库存"; color: AppTheme.secondaryText; font.pixelSize: 13 }
        TextField {
            id: maxField
            objectName: "thresholdMax"
            Layout.fillWidth: true
            placeholderText: "不填则不限"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            selectByMouse: true
            onTextChanged: form.maxText = text
            onAccepted: root.confirm()
        }
        Text { text: "最低库存"; color: AppTheme.secondaryText; font.pixelSize: 13 }
        TextField {
            id: minField
            objectName: "thresholdMin"
            Layout.fillWidth: true
            placeholderText: "不填则不限"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            selectByMouse: true
            onTextChanged: form.minText = text
            onAccepted: root.confirm()
        }
        Text {
            objectName: "thresholdError"
            Layout.fillWidth: true
            visible: form.error.length > 0
            text: form.error
            color: AppTheme.error
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "thresholdClear"
            flat: true
            font.capitalization: Font.MixedCase
            text: "清除"
            Material.foreground: AppTheme.destructive
            onClicked: {
                root.close()
                root.chosen("", "")
            }
        }
        Button {
            objectName: "thresholdCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: "取消"
            onClicked: root.close()
        }
        Button {
            objectName: "thresholdConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: "确定"
            onClicked: root.confirm()
        }
    }
}
