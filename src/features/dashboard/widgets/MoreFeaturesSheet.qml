import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The functions moved to "more", as tiles in three columns, in a sheet that
// grows upwards from the handle it was opened on.
Popup {
    id: root
    objectName: "moreFeaturesSheet"
    property real fallbackWidth: 320
    property rect anchorRect: Qt.rect(28, 0, fallbackWidth, 58)
    signal chosen(string name)
    property string pending

    function openAt(anchor) {
        const h = parent ? parent.height : 800
        anchorRect = anchor !== undefined && anchor !== null && anchor.width > 0
                     ? anchor : Qt.rect(28, h - 84, fallbackWidth, 58)
        open()
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    padding: 0
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }

    readonly property real anchorBottom: Math.max(0, Math.min(parent ? parent.height : 0, anchorRect.y + anchorRect.height))
    x: anchorRect.x
    width: anchorRect.width
    height: Math.max(160, Math.min(anchorBottom - 16, panel.implicitHeight))
    y: anchorBottom - height

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.InCubic }
    }
    transformOrigin: Item.Bottom

    // The choice is made once the sheet has gone.
    onClosed: {
        if (pending.length > 0) {
            const name = pending
            pending = ""
            root.chosen(name)
        }
    }

    background: Rectangle {
        radius: 18
        color: AppTheme.card
        border.width: AppTheme.cardBorderWidth
        border.color: AppTheme.cardBorder
    }

    contentItem: ColumnLayout {
        id: panel
        spacing: 10

        Item {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                width: 40
                height: 4
                radius: 2
                color: AppTheme.outline
                opacity: 0.5
            }
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 18
                anchors.bottom: parent.bottom
                text: AppStrings.text("更多功能", "More Features")
                color: AppTheme.text
                font.pixelSize: 17
                font.bold: true
            }
            // A quick downward fling on the header closes the sheet.
            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: if (!active && centroid.velocity.y > 120) root.close()
            }
        }

        GridView {
            id: grid
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 10
            Layout.preferredHeight: Math.ceil(count / 3) * cellHeight
            clip: true
            cellWidth: width / 3
            cellHeight: 92
            model: HomeFunctionsModel.more
            interactive: contentHeight > height
            delegate: Item {
                id: tile
                required property string modelData
                objectName: "moreTile_" + modelData
                width: grid.cellWidth
                height: grid.cellHeight
                readonly property var definition: HomeFunctionsModel.definition(modelData)
                readonly property color accent: definition.accent ? definition.accent : AppTheme.primary
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 4
                    radius: 12
                    color: tileArea.containsMouse ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.08) : "transparent"
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    spacing: 6
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 44
                        height: 44
                        radius: 12
                        color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.15)
                        AppIcon {
                            anchors.centerIn: parent
                            name: tile.definition.icon
                            size: 24
                            color: AppTheme.iconInk(tile.accent)
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: AppStrings.text(tile.definition.labelZh, tile.definition.labelEn)
                        color: AppTheme.text
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                MouseArea {
                    id: tileArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        root.pending = tile.modelData
                        root.close()
                    }
                }
            }
        }
    }
}
