import QtQuick
import QtQuick.Controls.Material
import Stockmere

ApplicationWindow {
    id: window
    width: 1280
    height: 820
    minimumWidth: 1100
    minimumHeight: 720
    title: "零售货栈通"
    // Shown by the start-up code once it has placed the window.
    visible: false

    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.pageBackground
    color: AppTheme.pageBackground
    Behavior on color { ColorAnimation { duration: 200 } }

    FontLoader { source: "qrc:/Stockmere/fonts/MaterialIcons-Regular.ttf" }

    AppRoot {
        anchors.fill: parent
    }
}
