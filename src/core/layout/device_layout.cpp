/*
 * Derives panel and dashboard sizes from the window, and the phone and landscape rules from the
 * platform and shortest screen side. Derived values are computed from the stored fields on each
 * read, so sizeChanged and deviceChanged are what make bound views read them again. Until
 * setDevice() or initOrientationStyle() runs, the platform is empty and no phone is reported.
 */
#include "layout/device_layout.h"

#include "localization/app_strings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <algorithm>

DeviceLayout::DeviceLayout(QObject* parent) : QObject(parent)
{
}

qreal DeviceLayout::leftPanelWidthFor(qreal screenWidth)
{
    // A width of 1200 gives 336; 1000 or less gives 280, and 1400 would give 392 but stops at 360.
    return std::clamp(screenWidth * 0.28, 280.0, 360.0);
}

qreal DeviceLayout::dashboardWidthFor(qreal screenWidth)
{
    return std::min(screenWidth - 48, 1320.0);
}

qreal DeviceLayout::dashboardHeightFor(qreal screenHeight)
{
    return std::min(screenHeight - 36, 860.0);
}

bool DeviceLayout::isMobilePlatform(const QString& platform)
{
    return platform == QLatin1String("android") || platform == QLatin1String("ios");
}

bool DeviceLayout::isPhone(const QString& platform, qreal shortestSide)
{
    return isMobilePlatform(platform) && shortestSide < kPhoneShortestSide;
}

QString DeviceLayout::workspaceLabel(const AppStrings& strings)
{
    return strings.text(QStringLiteral("Windows 桌面工作台"), QStringLiteral("Windows Console"));
}

void DeviceLayout::setWindowWidth(qreal width)
{
    // An unchanged size sends no signal, which spares bound views a needless update.
    if (qFuzzyCompare(width, m_windowWidth))
        return;
    m_windowWidth = width;
    emit sizeChanged();
}

void DeviceLayout::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(height, m_windowHeight))
        return;
    m_windowHeight = height;
    emit sizeChanged();
}

void DeviceLayout::setDevice(const QString& platform, qreal shortestSide)
{
    if (platform == m_platform && qFuzzyCompare(shortestSide, m_shortestSide))
        return;
    m_platform = platform;
    m_shortestSide = shortestSide;
    emit deviceChanged();
}

QString DeviceLayout::systemName() const
{
    // Everything but iOS, desktops included, yields "Android".
    return m_platform == QLatin1String("ios") ? QStringLiteral("iOS") : QStringLiteral("Android");
}

void DeviceLayout::initOrientationStyle()
{
    // Without a screen this stays 0, which counts as a phone on a mobile platform.
    qreal shortest = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // QScreen sizes are already logical (physical divided by the pixel ratio).
        const QSize size = screen->size();
        shortest = std::min(size.width(), size.height());
    }
    setDevice(QSysInfo::productType(), shortest);
}
