#pragma once

#include <QObject>
#include <QString>

class AppStrings;

// Screen-size rules shared by every page, in logical pixels of the window.
class DeviceLayout : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY sizeChanged)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY sizeChanged)
    Q_PROPERTY(qreal leftPanelWidth READ leftPanelWidth NOTIFY sizeChanged)
    Q_PROPERTY(qreal dashboardWidth READ dashboardWidth NOTIFY sizeChanged)
    Q_PROPERTY(qreal dashboardHeight READ dashboardHeight NOTIFY sizeChanged)
    Q_PROPERTY(bool showPhoneGate READ showPhoneGate NOTIFY deviceChanged)
    Q_PROPERTY(QString systemName READ systemName NOTIFY deviceChanged)
    Q_PROPERTY(bool landscapeOnly READ landscapeOnly NOTIFY deviceChanged)

public:
    static constexpr qreal kPhoneShortestSide = 600;

    explicit DeviceLayout(QObject* parent = nullptr);

    static qreal leftPanelWidthFor(qreal screenWidth);
    static qreal dashboardWidthFor(qreal screenWidth);
    static qreal dashboardHeightFor(qreal screenHeight);
    static bool isMobilePlatform(const QString& platform);
    // A phone: a mobile platform whose shortest screen side is below 600.
    static bool isPhone(const QString& platform, qreal shortestSide);
    static QString workspaceLabel(const AppStrings& strings);

    qreal windowWidth() const { return m_windowWidth; }
    qreal windowHeight() const { return m_windowHeight; }
    void setWindowWidth(qreal width);
    void setWindowHeight(qreal height);
    qreal leftPanelWidth() const { return leftPanelWidthFor(m_windowWidth); }
    qreal dashboardWidth() const { return dashboardWidthFor(m_windowWidth); }
    qreal dashboardHeight() const { return dashboardHeightFor(m_windowHeight); }

    // Platform ("android", "ios", "windows", …) and the screen's shortest side.
    QString platform() const { return m_platform; }
    qreal screenShortestSide() const { return m_shortestSide; }
    void setDevice(const QString& platform, qreal shortestSide);

    bool showPhoneGate() const { return isPhone(m_platform, m_shortestSide); }
    // "iOS" or "Android" for the phone gate's texts.
    QString systemName() const;
    // Tablets and desktops run in landscape; a phone would keep portrait.
    bool landscapeOnly() const { return m_shortestSide >= kPhoneShortestSide; }

    // Reads the platform and the primary screen.
    void initOrientationStyle();

signals:
    void sizeChanged();
    void deviceChanged();

private:
    qreal m_windowWidth = 1280;
    qreal m_windowHeight = 820;
    QString m_platform;
    qreal m_shortestSide = 0;
};
