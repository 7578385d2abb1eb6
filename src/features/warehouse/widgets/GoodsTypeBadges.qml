import QtQuick
import QtQuick.Layouts

// The goods' type badges, those that apply, in this order: 规格, SN, 保质期, 称重.
RowLayout {
    id: root
    property bool hasSpecs: false
    property bool isSerial: false
    property bool isFresh: false
    property bool isWeighed: false

    spacing: 6
    Repeater {
        model: [
            { show: root.hasSpecs, text: "规格", tone: "#7E57C2" },
            { show: root.isSerial, text: "SN", tone: "#3949AB" },
            { show: root.isFresh, text: "保质期", tone: "#00897B" },
            { show: root.isWeighed, text: "称重", tone: "#FF920F" }
        ]
        delegate: Rectangle {
            required property var modelData
            readonly property color tone: modelData.tone
            visible: modelData.show
            implicitWidth: badge.implicitWidth + 12
            implicitHeight: 20
            radius: 6
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
            border.width: 1
            border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)
            Text { id: badge; anchors.centerIn: parent; text: parent.modelData.text; color: parent.tone; font.pixelSize: 11; font.bold: true }
        }
    }
}
