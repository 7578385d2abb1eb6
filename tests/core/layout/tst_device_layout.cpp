/*
 * Pins the values DeviceLayout derives from a window size, and from a device's platform and
 * shortest side. Both tests are table-driven: a _data slot fills the rows, and Qt Test runs the
 * slot of the same base name once per row on a fresh DeviceLayout, so no state passes between
 * rows.
 */
#include "layout/device_layout.h"
#include "localization/app_strings.h"

#include <QtTest>

class TestDeviceLayout : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void phoneGate_data();
    void phoneGate();
};

void TestDeviceLayout::sizes_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<qreal>("leftPanel");
    QTest::addColumn<qreal>("dashboardWidth");
    QTest::addColumn<qreal>("dashboardHeight");
    // The rows fit a left panel of 28% of the width, held between 280 and 360: 1280 gives 358.4,
    // 960 would give 268.8 and is raised, 1920 would give 537.6 and is cut. The dashboard is the
    // window less 48 by 36, at most 1320 by 860.
    QTest::newRow("desktop window") << 1280.0 << 820.0 << 358.4 << 1232.0 << 784.0;
    QTest::newRow("minimum window") << 1100.0 << 720.0 << 308.0 << 1052.0 << 684.0;
    QTest::newRow("small tablet") << 960.0 << 600.0 << 280.0 << 912.0 << 564.0;
    QTest::newRow("wide screen") << 1920.0 << 1080.0 << 360.0 << 1320.0 << 860.0;
}

void TestDeviceLayout::sizes()
{
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    QFETCH(qreal, leftPanel);
    QFETCH(qreal, dashboardWidth);
    QFETCH(qreal, dashboardHeight);
    DeviceLayout layout;
    layout.setWindowWidth(width);
    layout.setWindowHeight(height);
    QCOMPARE(layout.leftPanelWidth(), leftPanel);
    QCOMPARE(layout.dashboardWidth(), dashboardWidth);
    QCOMPARE(layout.dashboardHeight(), dashboardHeight);
}

void TestDeviceLayout::phoneGate_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<qreal>("shortestSide");
    QTest::addColumn<bool>("gated");
    QTest::addColumn<QString>("systemName");
    QTest::newRow("android phone") << "android" << 412.0 << true << "Android";
    QTest::newRow("iphone") << "ios" << 390.0 << true << "iOS";
    QTest::newRow("android just below") << "android" << 599.9 << true << "Android";
    QTest::newRow("tablet at exactly 600") << "android" << 600.0 << false << "Android";
    QTest::newRow("ipad") << "ios" << 768.0 << false << "iOS";
    // Size alone does not gate: 400 is below 600, but the platform is a desktop one.
    QTest::newRow("small desktop") << "windows" << 400.0 << false << "Android";
}

void TestDeviceLayout::phoneGate()
{
    QFETCH(QString, platform);
    QFETCH(qreal, shortestSide);
    QFETCH(bool, gated);
    QFETCH(QString, systemName);
    DeviceLayout layout;
    layout.setDevice(platform, shortestSide);
    QCOMPARE(layout.showPhoneGate(), gated);
    // The edge is the same as for the gate, and 600 itself already counts as large.
    QCOMPARE(layout.landscapeOnly(), shortestSide >= 600);
    if (DeviceLayout::isMobilePlatform(platform))
        QCOMPARE(layout.systemName(), systemName);
    QCOMPARE(DeviceLayout::workspaceLabel(AppStrings::of(QLocale(QLocale::English))), QStringLiteral("Windows Console"));
}

QTEST_GUILESS_MAIN(TestDeviceLayout)
#include "tst_device_layout.moc"
