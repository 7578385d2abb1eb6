import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One large card per home function, in the user's order, and below them the
// handle of the more-features sheet. Pulling on past the end opens it too.
Item {
    id: root
    required property var controller
    signal chosen(string name)
    signal moreRequested(rect anchorRect)

    function openMore() {
        const p = moreHandle.mapToItem(null, 0, 0)
        root.moreRequested(Qt.rect(p.x, p.y, moreHandle.width, moreHandle.height))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        ListView {
            id: list
            objectName: "moduleList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 18
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: HomeFunctionsModel.home

            // Overscroll past the end, summed; 100 opens the sheet once per scroll.
            property real pulled: 0
            property real lastOvershoot: 0
            property bool opened: false
            function resetPull() { pulled = 0; opened = false; lastOvershoot = verticalOvershoot }
            onMovementStarted: resetPull()
            onMovementEnded: resetPull()
            onDragStarted: resetPull()
            onVerticalOvershootChanged: {
                const delta = verticalOvershoot - lastOvershoot
                lastOvershoot = verticalOvershoot
                if (verticalOvershoot > 0 && delta > 0 && !opened) {
                    pulled += delta
                    if (pulled >= 100) {
                        opened = true
                        root.openMore()
                    }
                }
            }

            delegate: ModuleCard {
                id: moduleCard
                required property string modelData
                width: ListView.view.width
                functionId: modelData
                selected: root.controller.panelFunction.length > 0
                          ? root.controller.panelFunction === modelData
                          : moduleCard.definition.section.length > 0
                            && moduleCard.definition.section === root.controller.section
                onClicked: root.chosen(modelData)
            }
        }

        Rectangle {
            id: moreHandle
            objectName: "moreHandle"
            Layout.fillWidth: true
            Layout.preferredHeight: 58
            radius: 14
            color: AppTheme.card
            border.width: AppTheme.cardBorderWidth
            border.color: AppTheme.cardBorder
            RowLayout {
                anchors.centerIn: parent
                spacing: 8
                AppIcon { name: "keyboard_double_arrow_up"; size: 22; color: AppTheme.primary }
                Text {
                    text: AppStrings.text("更多功能", "More Features")
                    color: AppTheme.text
                    font.pixelSize: 16
                    font.bold: true
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.openMore()
            }
        }
    }

    component ModuleCard: Rectangle {
        id: card
        required property string functionId
        property bool selected: false
        signal clicked()
        readonly property var definition: HomeFunctionsModel.definition(card.functionId)
        readonly property color accent: card.definition.accent ? card.definition.accent : AppTheme.primary
        readonly property color ink: card.selected ? "white" : AppTheme.iconInk(card.accent)
        objectName: "moduleCard_" + card.functionId
        height: 150
        radius: 18
        color: card.selected ? card.accent : AppTheme.card
        border.width: card.selected ? 0 : AppTheme.cardBorderWidth
        border.color: AppTheme.cardBorder

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Rectangle {
                    width: 44
                    height: 44
                    radius: 12
                    color: card.selected ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.14)
                    AppIcon { anchors.centerIn: parent; name: card.definition.icon; size: 26; color: card.ink }
                }
                Item { Layout.fillWidth: true }
                AppIcon {
                    name: "arrow_forward"
                    size: 22
                    color: card.selected ? "white" : AppTheme.secondaryText
                }
            }
            Item { Layout.fillHeight: true }
            Text {
                Layout.fillWidth: true
                text: AppStrings.text(card.definition.labelZh, card.definition.labelEn)
                color: card.selected ? "white" : AppTheme.text
                font.pixelSize: 22
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: AppStrings.text(card.definition.descriptionZh, card.definition.descriptionEn)
                color: card.selected ? Qt.rgba(1, 1, 1, 0.85) : AppTheme.secondaryText
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.clicked()
        }
    }
}
