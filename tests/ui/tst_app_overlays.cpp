/*
 * Tests the loading overlay and the toast as plain objects without a window, with
 * setHostReady(true) taking the place of the window's arrival. Each test makes its own object, so
 * no state passes between tests. Visibility, text and show count are read straight after each
 * call, while the two expiry tests let the event loop run until a timer has fired.
 */
#include "ui/app_loading.h"
#include "ui/app_toast.h"

#include <QSignalSpy>
#include <QtTest>

class TestAppOverlays : public QObject {
    Q_OBJECT

private slots:
    void loadingBeforeTheWindowShowsNothing();
    void loadingShowTwiceThenHideAllRemovesIt();
    void loadingSafetyTimerRemovesAForgottenOverlay();
    void toastTrimsReplacesAndExpires();
    void toastBeforeTheWindowShowsNothing();
};

void TestAppOverlays::loadingBeforeTheWindowShowsNothing()
{
    AppLoading loading;
    loading.show(QStringLiteral("验证中…"));
    QVERIFY(!loading.visible());
    QCOMPARE(loading.showCount(), 0);
}

void TestAppOverlays::loadingShowTwiceThenHideAllRemovesIt()
{
    AppLoading loading;
    loading.setHostReady(true);
    QSignalSpy changed(&loading, &AppLoading::changed);
    loading.show(QStringLiteral("first"));
    loading.show(QStringLiteral("second"));
    QVERIFY(loading.visible());
    QCOMPARE(loading.message(), QStringLiteral("second"));
    QCOMPARE(loading.showCount(), 2);
    // The second show() signals again although the overlay is already visible, because its message
    // and count changed.
    QCOMPARE(changed.count(), 2);

    // One call undoes both shows: the count drops from 2 to 0, not to 1.
    loading.hideAll();
    QVERIFY(!loading.visible());
    QCOMPARE(loading.showCount(), 0);
    QVERIFY(loading.message().isEmpty());
}

void TestAppOverlays::loadingSafetyTimerRemovesAForgottenOverlay()
{
    AppLoading loading;
    loading.setHostReady(true);
    loading.setSafetyTimeout(50);
    loading.show();
    QVERIFY(loading.visible());
    QTRY_VERIFY_WITH_TIMEOUT(!loading.visible(), 2000);
    QCOMPARE(loading.showCount(), 0);
}

void TestAppOverlays::toastTrimsReplacesAndExpires()
{
    AppToast toast;
    toast.setHostReady(true);
    // Three spaces trim to nothing, so no toast appears even with the host ready.
    toast.show(QStringLiteral("   "));
    QVERIFY(!toast.visible());
    toast.show(QStringLiteral("  团队数据上传成功 "));
    QCOMPARE(toast.text(), QStringLiteral("团队数据上传成功"));
    toast.show(QStringLiteral("团队数据已更新"), 60);
    QCOMPARE(toast.text(), QStringLiteral("团队数据已更新"));
    QTRY_VERIFY_WITH_TIMEOUT(!toast.visible(), 2000);
}

void TestAppOverlays::toastBeforeTheWindowShowsNothing()
{
    AppToast toast;
    toast.show(QStringLiteral("message"));
    QVERIFY(!toast.visible());
}

QTEST_GUILESS_MAIN(TestAppOverlays)
#include "tst_app_overlays.moc"
