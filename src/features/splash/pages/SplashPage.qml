import QtQuick
import QtQuick.Controls.Material
import Stockmere
import Stockmere.State

// First page: the logo for about a second, then the login or the dashboard.
Rectangle {
    id: root
    property var routeExtra

    color: AppTheme.splashBackground

    // 0 → 1 over 600 ms, easing out; the taglines fade in with it.
    property real fade: 0
    NumberAnimation on fade {
        from: 0
        to: 1
        duration: 600
        easing.type: Easing.OutCubic
        running: true
    }

    Timer {
        id: leave
        interval: 1000
        onTriggered: AppRouter.go(AppRouter.signedIn ? "/" : "/login")
    }
    // Wait for the first frame to be drawn before the one-second pause.
    Connections {
        target: root.Window.window
        enabled: !leave.running && !root.departed
        function onFrameSwapped() {
            root.departed = true
            leave.start()
        }
    }
    property bool departed: false

    AppLogo {
        anchors.centerIn: parent
        size: 120
        radius: 28
        opacity: 0.4 + 0.6 * root.fade
    }

    Column {
        id: titles
        spacing: 10
        anchors.horizontalCenter: parent.horizontalCenter
        // Centre of the column at 34 % of the way from the middle to the bottom edge.
        y: (root.height - height) * (1 + 0.34) / 2

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "零售货栈通"
            color: AppTheme.brand
            font.pixelSize: 30
            font.weight: Font.Black
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "小生意 · 细管理"
            color: AppTheme.secondaryText
            font.pixelSize: 16
            opacity: root.fade
        }
    }

    Column {
        spacing: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 26

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 22
            height: 22
            padding: 0
            running: true
            Material.accent: AppTheme.brand
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "专为平板横屏设计的进销存管理工具"
            color: AppTheme.secondaryText
            font.pixelSize: 13
            opacity: root.fade
        }
    }
}
