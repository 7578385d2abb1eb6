import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Stockmere
import Stockmere.State

// The ten best sellers as a ring with the selected product in its centre,
// and the legend below; a tap on an arc or a legend row selects a product.
ColumnLayout {
    id: root
    required property var controller
    readonly property var products: root.controller.topSelling
    readonly property var palette: ["#4C8C84", "#F6A5D8", "#7FB3F0", "#F2B05E", "#9D8DF1", "#69AFA9", "#EF8E8E",
                                    "#8FD18A", "#C4A07A", "#C4EEF8"]
    property int selectedIndex: 0
    // Clamped to the list at every build.
    readonly property int selected: Math.max(0, Math.min(root.selectedIndex, root.products.length - 1))
    readonly property var current: root.products.length > 0 ? root.products[root.selected] : null

    function colorAt(i) { return root.palette[i % root.palette.length] }
    // A new list (every load of the overview) starts on the first product.
    onProductsChanged: root.selectedIndex = 0

    spacing: 10

    Item {
        id: chart
        objectName: "bestSellerDonut"
        Layout.fillWidth: true
        Layout.preferredHeight: 132
        readonly property real side: Math.min(width, height)
        readonly property real radius: side / 2
        readonly property real stroke: 0.32 * radius

        Item {
            id: square
            width: chart.side
            height: chart.side
            anchors.centerIn: parent
            // Smooth arcs: the shapes are drawn multisampled.
            layer.enabled: true
            layer.samples: 4

            Shape {
                anchors.fill: parent
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: Qt.rgba(AppTheme.outline.r, AppTheme.outline.g, AppTheme.outline.b, 0.14)
                    strokeWidth: chart.stroke
                    capStyle: ShapePath.FlatCap
                    PathAngleArc {
                        centerX: chart.radius; centerY: chart.radius
                        radiusX: chart.radius - chart.stroke / 2; radiusY: radiusX
                        startAngle: 0; sweepAngle: 360
                    }
                }
            }
            Repeater {
                model: root.products
                Shape {
                    required property var modelData
                    required property int index
                    anchors.fill: parent
                        ShapePath {
                        fillColor: "transparent"
                        strokeColor: root.colorAt(index)
                        strokeWidth: index === root.selected ? 1.25 * chart.stroke : chart.stroke
                        capStyle: ShapePath.FlatCap
                        PathAngleArc {
                            centerX: chart.radius; centerY: chart.radius
                            radiusX: chart.radius - chart.stroke / 2; radiusY: radiusX
                            startAngle: modelData.startAngle
                            sweepAngle: modelData.sweepAngle
                        }
                    }
                }
            }
            ColumnLayout {
                anchors.centerIn: parent
                width: 2 * (chart.radius - chart.stroke) - 8
                spacing: 0
                visible: root.current !== null
                Text {
                    objectName: "donutName"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.current ? root.current.name : ""
                    color: AppTheme.text
                    font.pixelSize: 11
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "donutTotal"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.current ? AppSettingsModel.currency + root.current.total : ""
                    color: root.colorAt(root.selected)
                    font.pixelSize: 12
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                }
                Text {
                    objectName: "donutShare"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.current ? root.current.share : ""
                    color: AppTheme.secondaryText
                    font.pixelSize: 11
                }
            }
            TapHandler {
                onTapped: (point) => {
                    const index = root.controller.topSellingIndexAt(point.position.x, point.position.y, chart.side)
                    if (index >= 0)
                        root.selectedIndex = index
                }
            }
        }
    }

    ListView {
        id: legend
        objectName: "bestSellerLegend"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        spacing: 2
        model: root.products
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: legendRow
            required property var modelData
            required property int index
            readonly property color tone: root.colorAt(index)
            readonly property bool chosen: index === root.selected
            objectName: "legendRow_" + index
            width: legend.width
            height: 28
            radius: 6
            color: chosen ? Qt.rgba(tone.r, tone.g, tone.b, 0.14) : "transparent"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 8
                spacing: 8
                Rectangle { width: 14; height: 14; radius: 3; color: legendRow.tone }
                Text {
                    text: (legendRow.index + 1) + "."
                    color: AppTheme.secondaryText
                    font.pixelSize: 12
                }
                Text {
                    Layout.fillWidth: true
                    text: legendRow.modelData.name
                    color: AppTheme.text
                    font.pixelSize: 13
                    font.bold: legendRow.chosen
                    elide: Text.ElideRight
                }
                Text {
                    text: AppSettingsModel.currency + legendRow.modelData.total
                    color: legendRow.tone
                    font.pixelSize: 13
                    font.bold: true
                }
            }
            TapHandler { onTapped: root.selectedIndex = legendRow.index }
        }
    }
}
