import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One serial-number piece: its code, purchase price and up to three tags.
// `texts` lets a caller show the dialog in both languages.
Dialog {
    id: root
    property string initialCode
    property string defaultPrice
    property string initialTags
    property bool bilingual: false
    property var tags: []
    signal entryChosen(string code, string price, string tags)

    function t(zh, en) { return root.bilingual ? AppStrings.text(zh, en) : zh }

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 460
    title: root.t("添加 SN 商品", "Add S/N item")
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: {
        codeField.text = root.initialCode
        priceField.text = root.defaultPrice
        tagField.text = ""
        const start = []
        for (const piece of root.initialTags.split(",")) {
            const tag = piece.trim()
            if (tag.length > 0 && start.length < 3)
                start.push(tag)
        }
        root.tags = start
        codeField.field.forceActiveFocus()
    }

    // Adds the typed tag; answers false when it was refused.
    function addTag(quiet) {
        const tag = tagField.text.trim()
        if (tag.length === 0)
            return true
        if (root.tags.indexOf(tag) >= 0) {
            tagField.text = ""
            return true
        }
        if (root.tags.length >= 3) {
            if (!quiet)
                AppToast.show(root.t("标签最多 3 个", "At most 3 tags"))
            return false
        }
        root.tags = root.tags.concat([tag])
        tagField.text = ""
        return true
    }

    function confirm() {
        const code = codeField.text.trim()
        if (code.length === 0) {
            AppToast.show(root.t("请输入 SN 条码", "Enter S/N"))
            return
        }
        root.addTag(true)
        root.close()
        root.entryChosen(code, priceField.text.trim(), root.tags.join(","))
    }

    contentItem: ColumnLayout {
        spacing: 10
        LabeledTextInput {
            id: codeField
            objectName: "snCodeField"
            Layout.fillWidth: true
            label: root.t("SN 条码 *", "S/N *")
            onAccepted: root.confirm()
        }
        LabeledTextInput {
            id: priceField
            objectName: "snPriceField"
            Layout.fillWidth: true
            label: root.t("进价", "Price")
            number: true
            onAccepted: root.confirm()
        }
        RowLayout {
            Layout.fillWidth: true
            LabeledTextInput {
                id: tagField
                objectName: "snTagField"
                Layout.fillWidth: true
                label: root.t("标签（最多 3 个，回车添加）", "Tags (up to 3, Enter adds)")
                onAccepted: root.addTag(false)
            }
            ToolButton {
                Layout.alignment: Qt.AlignBottom
                ToolTip.visible: hovered
                ToolTip.text: root.t("添加标签", "Add tag")
                contentItem: AppIcon { name: "add"; size: 22; color: AppTheme.primary }
                onClicked: root.addTag(false)
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.tags
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    implicitWidth: chip.implicitWidth + 34
                    implicitHeight: 28
                    radius: 14
                    color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                    Text { id: chip; x: 10; anchors.verticalCenter: parent.verticalCenter; text: parent.modelData; color: AppTheme.text }
                    AppIcon {
                        anchors.right: parent.right
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        name: "close"
                        size: 16
                        color: AppTheme.secondaryText
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                const rest = root.tags.slice()
                                rest.splice(index, 1)
                                root.tags = rest
                            }
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button { flat: true; text: root.t("取消", "Cancel"); onClicked: root.close() }
        Button { objectName: "snEntryConfirm"; flat: true; text: root.t("确定", "OK"); onClicked: root.confirm() }
    }
}
