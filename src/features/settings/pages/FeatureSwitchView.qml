import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One list of feature switches: a card per switch, drawn as it scrolls in.
// A switch without effect in this edition says so on its card.
ProfileFeaturePage {
    id: root
    // 0 basic settings, 1 free configuration, 2 professional settings.
    property int list: 0
    readonly property alias controller: switches

    note: AppStrings.text("用于同步团队设置状态", "Syncs the team-wide setting state")

    FeatureSwitchController {
        id: switches
        settings: AppSettingsModel
        list: root.list
        onMessage: (zh, en) => AppToast.show(AppStrings.text(zh, en))
    }

    ListView {
        id: listView
        objectName: "featureSwitchList"
        anchors.fill: parent
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: switches.model

        delegate: AppCard {
            id: card
            required property int index
            required property string switchKey
            required property string labelZh
            required property string labelEn
            required property string descriptionZh
            required property string descriptionEn
            required property bool switchOn
            required property bool effective
            required property int effect

            width: ListView.view.width
            implicitHeight: body.implicitHeight + 28

            RowLayout {
                id: body
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 16
                anchors.topMargin: 14
                anchors.bottomMargin: 14
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Text {
                        Layout.fillWidth: true
                        text: AppStrings.text(card.labelZh, card.labelEn)
                        color: AppTheme.text
                        font.pixelSize: 15
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: card.descriptionZh.length > 0
                        text: AppStrings.text(card.descriptionZh, card.descriptionEn)
                        color: AppTheme.secondaryText
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "switchNote_" + card.switchKey
                        Layout.fillWidth: true
                        visible: !card.effective
                        text: card.effect === 1
                              ? AppStrings.text("本版本始终提供此功能，开关不起作用，仅为与其他版本同步而保留",
                                                "Always available in this edition; the switch has no effect and is kept for the other editions")
                              : AppStrings.text("本版本没有此功能，开关不起作用，仅为与其他版本同步而保留",
                                                "Not part of this edition; the switch has no effect and is kept for the other editions")
                        color: AppTheme.secondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
                Switch {
                    id: toggle
                    objectName: "switch_" + card.switchKey
                    checked: card.switchOn
                    onToggled: {
                        switches.turn(card.index, toggle.checked)
                        // A refused turn falls back to the stored state.
                        toggle.checked = Qt.binding(() => card.switchOn)
                    }
                }
            }
        }
    }
}
