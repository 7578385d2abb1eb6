import QtQuick
import Stockmere

// The sign-in pages' background: two soft circles, brand colour top left, orange bottom right.
Rectangle {
    id: root
    color: AppTheme.pageBackground

    Rectangle {
        width: 420; height: 420; radius: 210
        x: -140; y: -160
        color: Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, AppTheme.isDark ? 0.12 : 0.10)
    }
    Rectangle {
        width: 380; height: 380; radius: 190
        x: root.width - 240; y: root.height - 220
        color: Qt.rgba(AppTheme.secondary.r, AppTheme.secondary.g, AppTheme.secondary.b, AppTheme.isDark ? 0.10 : 0.08)
    }
}
