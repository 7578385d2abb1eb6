import QtQuick
import Stockmere

// The card of both themes: flat, corners of 8, a hairline border in the light theme.
Rectangle {
    radius: AppTheme.cardRadius
    color: AppTheme.card
    border.width: AppTheme.cardBorderWidth
    border.color: AppTheme.cardBorder
}
