pragma Singleton
import QtQuick
import Stockmere.State

// Colours and shapes of the light and dark themes.
QtObject {
    readonly property bool isDark: AppThemeModel.isDark

    readonly property color primary: "#00BFFF"
    readonly property color secondary: "#FF920F"
    readonly property color tertiary: "#98E5D8"
    readonly property color brand: "#00BFFF"
    // Orange marks destructive actions such as clearing caches.
    readonly property color destructive: "#FF920F"

    readonly property color pageBackground: isDark ? "#202020" : "#F4F5F7"
    readonly property color card: isDark ? "#101114" : "#FFFFFF"
    readonly property color cardBorder: isDark ? "transparent" : "#E3E6EB"
    readonly property int cardBorderWidth: isDark ? 0 : 1
    readonly property int cardRadius: 8
    readonly property int buttonMinHeight: 42
    readonly property int buttonRadius: 8

    // The sub-page card and the splash background.
    readonly property color surface: isDark ? "#0E0F12" : "#FFFFFF"
    readonly property color splashBackground: isDark ? "#0B0B0D" : "#FFFFFF"

    readonly property color text: isDark ? "#E8EAED" : "#1B1D21"
    readonly property color secondaryText: isDark ? "#A4A9B2" : "#5F6670"
    readonly property color error: isDark ? "#FFB4AB" : "#BA1A1A"
    // An accent as icon ink: pale accents vanish on a white card, so they are drawn darker there.
    function iconInk(accent) {
        return !isDark && accent.hslLightness > 0.7 ? Qt.darker(accent, 1.8) : accent
    }
    readonly property color outline: isDark ? "#8E9199" : "#74777F"
    readonly property color toastBackground: isDark ? "#E8EAED" : "#303236"
    readonly property color toastText: isDark ? "#1B1D21" : "#FFFFFF"
}
