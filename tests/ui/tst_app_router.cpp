/*
 * Checks the page router without any pages. The redirect rule is first tested as a function of
 * location and sign-in state, then seen at work when go(), push() and setSignedIn() move a router.
 * Results are read from location(), depth() and extra(), and from counts of the replaced, pushed
 * and popped signals.
 */
#include "ui/app_router.h"

#include <QSignalSpy>
#include <QtTest>

class TestAppRouter : public QObject {
    Q_OBJECT

private slots:
    void redirectRule_data();
    void redirectRule();
    void initialLocation();
    void signedOutNavigationLandsOnLogin();
    void signingInAndOutMovesAwayAtOnce();
    void pushAndPopRunTheNavigateCallback();
    void unknownLocationIsIgnored();
};

void TestAppRouter::redirectRule_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("target"); // empty: no redirect
    QTest::newRow("splash signed out") << "/splash" << false << "";
    QTest::newRow("splash signed in") << "/splash" << true << "";
    QTest::newRow("login signed out") << "/login" << false << "";
    QTest::newRow("login signed in") << "/login" << true << "/";
    QTest::newRow("dashboard signed out") << "/" << false << "/login";
    QTest::newRow("cashier signed out") << "/cashier" << false << "/login";
    QTest::newRow("cashier signed in") << "/cashier" << true << "";
    QTest::newRow("profile signed in") << "/profile" << true << "";
}

void TestAppRouter::redirectRule()
{
    QFETCH(QString, location);
    QFETCH(bool, signedIn);
    QFETCH(QString, target);
    const auto redirect = AppRouter::redirect(location, signedIn);
    // A missing redirect becomes an empty string here, so one comparison covers both outcomes.
    QCOMPARE(redirect.value_or(QString()), target);
}

void TestAppRouter::initialLocation()
{
    QCOMPARE(AppRouter().location(), QStringLiteral("/splash"));
    // Starting at "/" leads to the splash page, but /settings is kept although nobody is signed
    // in.
    QCOMPARE(AppRouter(QStringLiteral("/")).location(), QStringLiteral("/splash"));
    QCOMPARE(AppRouter(QStringLiteral("/settings")).location(), QStringLiteral("/settings"));
}

void TestAppRouter::signedOutNavigationLandsOnLogin()
{
    AppRouter router;
    QSignalSpy replaced(&router, &AppRouter::replaced);
    // True means that the location was accepted, not that it was reached: the router ends on
    // /login.
    QVERIFY(router.go(QStringLiteral("/cashier")));
    QCOMPARE(router.location(), QStringLiteral("/login"));
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(replaced.first().first().toString(), QStringLiteral("/login"));

    QVERIFY(router.push(QStringLiteral("/profile"), 3));
    QCOMPARE(router.location(), QStringLiteral("/login"));
    // A redirected push adds no page, so the depth stays 1.
    QCOMPARE(router.depth(), 1);
}

void TestAppRouter::signingInAndOutMovesAwayAtOnce()
{
    AppRouter router;
    router.go(QStringLiteral("/login"));
    router.setSignedIn(true);
    // No go() is needed, because the change of state applies the rule to the current page.
    QCOMPARE(router.location(), QStringLiteral("/"));
    router.push(QStringLiteral("/cashier"));
    QCOMPARE(router.depth(), 2);

    router.setSignedIn(false);
    QCOMPARE(router.location(), QStringLiteral("/login"));
    // Signing out also drops the pages underneath, so pop() cannot lead back to the cashier.
    QCOMPARE(router.depth(), 1);

    // The splash page is never redirected away from.
    AppRouter atSplash;
    atSplash.setSignedIn(true);
    QCOMPARE(atSplash.location(), QStringLiteral("/splash"));
}

void TestAppRouter::pushAndPopRunTheNavigateCallback()
{
    AppRouter router;
    router.setSignedIn(true);
    int navigations = 0;
    router.setOnNavigate([&navigations] { ++navigations; });
    QSignalSpy pushed(&router, &AppRouter::pushed);
    QSignalSpy popped(&router, &AppRouter::popped);

    router.go(QStringLiteral("/"));
    router.push(QStringLiteral("/profile"), QStringLiteral("team"));
    QCOMPARE(router.extra().toString(), QStringLiteral("team"));
    QCOMPARE(pushed.count(), 1);
    QVERIFY(router.pop());
    QCOMPARE(router.location(), QStringLiteral("/"));
    QCOMPARE(popped.count(), 1);
    QVERIFY(!router.pop()); // the last page stays
    // The three are go(), push() and the first pop(); the refused pop() does not count.
    QCOMPARE(navigations, 3);
}

void TestAppRouter::unknownLocationIsIgnored()
{
    AppRouter router;
    // Must come before go(): QtTest expects the warning from here on and fails the test if it
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unknown location"));
    QVERIFY(!router.go(QStringLiteral("/nowhere")));
    QCOMPARE(router.location(), QStringLiteral("/splash"));
}

QTEST_GUILESS_MAIN(TestAppRouter)
#include "tst_app_router.moc"
