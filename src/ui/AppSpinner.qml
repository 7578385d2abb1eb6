import QtQuick
import Stockmere

// A light progress spinner: an arc drawn once and turned in steps. The style's busy
// indicator repaints itself every frame, which under software rendering costs
// the reads it waits for a good part of the machine.
Item {
    id: root
    property color color: AppTheme.primary
    property bool running: true
    property real lineWidth: Math.max(2, width / 10)

    implicitWidth: 40
    implicitHeight: 40
    visible: running

    Canvas {
        id: arc
        anchors.fill: parent
        renderStrategy: Canvas.Cooperative
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = root.lineWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = root.color
            const r = Math.min(width, height) / 2 - root.lineWidth
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections {
            target: root
            function onColorChanged() { arc.requestPaint() }
        }
        // Twelve steps a second: it reads as turning and leaves the frames to the work.
        Timer {
            interval: 80
            repeat: true
            running: root.running && root.visible
            onTriggered: arc.rotation = (arc.rotation + 30) % 360
        }
    }
}
