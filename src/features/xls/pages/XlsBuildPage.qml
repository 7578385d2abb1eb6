import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The import view on its own page, for the active warehouse; opened with the
// path of a workbook the system asked the application to open.
Rectangle {
    id: root
    objectName: "xlsBuildPage"
    property var routeExtra
    property string initialPath: typeof routeExtra === "string" ? routeExtra : ""
    readonly property alias view: view

    color: AppTheme.pageBackground

    AppCard {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        radius: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 20
            spacing: 10
            ToolButton {
                objectName: "pageBack"
                focusPolicy: Qt.NoFocus
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: AppRouter.pop()
            }
            Text {
                Layout.fillWidth: true
                text: "XLS 建库"
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
        }
    }

    AppCard {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        XlsBuildView {
            id: view
            anchors.fill: parent
            anchors.margins: 20
            warehouseId: WarehouseModel.activeId
            initialPath: root.initialPath
        }
    }
}
