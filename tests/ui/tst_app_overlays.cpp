/*
 * Checks when the loading overlay and the toast appear, what they show and how they end, using the
 * two model objects without any window. setHostReady(true) stands in for the window; without it,
 * show() has no visible effect. The last test replays small scripts of steps and records each text
 * the toast announces, which pins down how notices and ordinary messages queue.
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
    void noticesAreNeverCutShort_data();
    void noticesAreNeverCutShort();
};

void TestAppOverlays::loadingBeforeTheWindowShowsNothing()
{
    AppLoading loading;
    loading.show(QStringLiteral("验证中…"));
    QVERIFY(!loading.visible());
    // A show before the host is ready is not even counted, so it cannot surface later as a pending
    // one.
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
    // Each show announces itself, even when the overlay is already visible and only its message
    // changes.
    QCOMPARE(changed.count(), 2);

    loading.hideAll();
    QVERIFY(!loading.visible());
    // One hideAll() drops the count from 2 to 0, however many shows came before.
    QCOMPARE(loading.showCount(), 0);
    QVERIFY(loading.message().isEmpty());
}

void TestAppOverlays::loadingSafetyTimerRemovesAForgottenOverlay()
{
    AppLoading loading;
    loading.setHostReady(true);
    // 50 ms keeps the test short; the 2000 ms below is only an upper limit for slow machines.
    loading.setSafetyTimeout(50);
    loading.show();
    QVERIFY(loading.visible());
    QTRY_VERIFY_WITH_TIMEOUT(!loading.visible(), 2000);
    // The timer has to reset the count as well, or the next show would start from a stale 1.
    QCOMPARE(loading.showCount(), 0);
}

void TestAppOverlays::toastTrimsReplacesAndExpires()
{
    AppToast toast;
    toast.setHostReady(true);
    // Nothing remains of this text after trimming, so no toast appears.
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

void TestAppOverlays::noticesAreNeverCutShort_data()
{
    // Each step shows a notice ("!text") or an ordinary message ("text"); then the
    // texts that show, one after another, until the last has ended.
    QTest::addColumn<QStringList>("steps");
    // What is queued right after the last step, before any text has timed out.
    QTest::addColumn<QStringList>("waiting");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a message waits for a notice")
        << QStringList{"!kept", "updated"} << QStringList{"updated"} << QStringList{"kept", "updated"};
    QTest::newRow("notices wait in order") << QStringList{"!one", "!two"} << QStringList{"two"} << QStringList{"one", "two"};
    QTest::newRow("only the latest message waits")
        << QStringList{"!kept", "updated", "uploaded"} << QStringList{"uploaded"} << QStringList{"kept", "uploaded"};
    QTest::newRow("notices before the waiting message")
        << QStringList{"!one", "updated", "!two"} << QStringList{"two", "updated"} << QStringList{"one", "two", "updated"};
    // Neither "-" has an effect: the first meets a notice, and the second also leaves the queued
    // "updated" in place.
    QTest::newRow("hiding ends a message, never a notice")
        << QStringList{"!kept", "-", "updated", "-"} << QStringList{"updated"} << QStringList{"kept", "updated"};
    QTest::newRow("a notice replaces a message at once")
        << QStringList{"updated", "!kept"} << QStringList{} << QStringList{"updated", "kept"};
    QTest::newRow("messages replace each other")
        << QStringList{"updated", "-", "uploaded"} << QStringList{} << QStringList{"updated", "uploaded"};
}

void TestAppOverlays::noticesAreNeverCutShort()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, waiting);
    QFETCH(QStringList, shown);
    AppToast toast;
    toast.setHostReady(true);
    QStringList seen;
    QStringList cut;
    // A text counts as cut when a different one follows it with no empty text between. A notice
    // that runs its full time must therefore clear the text before the next one shows.
    connect(&toast, &AppToast::changed, &toast, [&] {
        if (!seen.isEmpty() && !toast.text().isEmpty() && toast.text() != seen.last() && seen.last() != QString())
            cut << seen.last();
        seen << toast.text();
    });
    // The steps run without returning to the event loop, so the 20 ms timers cannot fire between
    // them and the queue is predictable.
    for (const QString& step : steps) {
        if (step == QLatin1String("-"))
            toast.hide();
        else if (step.startsWith(QLatin1Char('!')))
            toast.showNotice(step.mid(1), 20);
        else
            toast.show(step, 20);
    }
    QCOMPARE(toast.waiting(), waiting);
    // Both conditions are needed, since the toast may be hidden for a moment between two queued
    // texts.
    QTRY_VERIFY_WITH_TIMEOUT(!toast.visible() && toast.waiting().isEmpty(), 5000);
    seen.removeAll(QString());
    QCOMPARE(seen, shown);
    // Only ordinary messages were ever replaced while showing.
    for (const QString& text : cut)
        QVERIFY2(!steps.contains(QLatin1Char('!') + text), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestAppOverlays)
#include "tst_app_overlays.moc"
