import QtQuick
import Stockmere
import Stockmere.State

// Frame of the sub-pages: a centred rounded card on the page background.
Rectangle {
    id: root
    default property alias content: body.data
    property real leftInset: 0
    property real topInset: 0
    property real rightInset: 0
    property real bottomInset: 0

    color: AppTheme.pageBackground

    // A soft shadow made of widening, fading outlines.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            anchors.centerIn: card
            anchors.verticalCenterOffset: 3
            width: card.width + (index + 1) * 4
            height: card.height + (index + 1) * 4
            radius: card.radius + (index + 1) * 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(0, 0, 0, AppTheme.isDark ? 0.10 - index * 0.02 : 0.05 - index * 0.01)
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(DeviceLayout.dashboardWidth, root.width)
        height: Math.min(DeviceLayout.dashboardHeight, root.height)
        radius: 24
        color: AppTheme.surface
        clip: true

        Item {
            id: body
            anchors.fill: parent
            anchors.leftMargin: root.leftInset
            anchors.topMargin: root.topInset
            anchors.rightMargin: root.rightInset
            anchors.bottomMargin: root.bottomInset
        }
    }
}
