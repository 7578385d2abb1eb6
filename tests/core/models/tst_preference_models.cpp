/*
 * Checks the settings, theme and locale models and the text lookup that depends on the language.
 * The settings and theme models each keep a JSON file in the directory passed to them: a setter
 * that changes something writes at once, and a new model over the same directory gets the values
 * back through restore(). The locale model takes no directory and starts in Chinese. Counts of
 * changed() tell setter calls that alter something from those that do not.
 */
#include "localization/app_strings.h"
#include "models/app_locale_model.h"
#include "models/app_settings_model.h"
#include "models/app_theme_model.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readAll;
using TestSupport::writeAll;

// Each test builds its own models, with a new temporary directory where files are involved, so no
// test depends on what another left behind.
class TestPreferenceModels : public QObject {
    Q_OBJECT

private slots:
    void settingsRestoreClampsAndRejects_data();
    void settingsRestoreClampsAndRejects();
    void settingsSettersValidateAnnounceAndSaveWhole();
    void settingsToggleFirstSetSavesAndMissingReadsFalse();
    void settingsResetLeavesThemeAlone();
    void settingsSurviveRestart();
    void themeRestoreAndSetMode_data();
    void themeRestoreAndSetMode();
    void themeAutoFollowsTheSystem();
    void localeStartsChineseAndToggles();
    void stringsPickByLanguage_data();
    void stringsPickByLanguage();
};

void TestPreferenceModels::settingsRestoreClampsAndRejects_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("toggles"); // keys switched on

    QTest::newRow("no file") << QByteArray() << 7 << 3 << "¥" << "kg" << QStringList{};
    // Days are held within 1 to 90: 0 becomes 1 and 500 becomes 90, instead of falling back to the
    // default 7.
    QTest::newRow("zero days") << QByteArray(R"({"nearExpiryDays": 0})") << 1 << 3 << "¥" << "kg" << QStringList{};
    QTest::newRow("500 days") << QByteArray(R"({"nearExpiryDays": 500})") << 90 << 3 << "¥" << "kg" << QStringList{};
    // The expected 7 is also the default, so it is the next row, with 30, that shows digits in a
    // text being read.
    QTest::newRow("days as text") << QByteArray(R"({"nearExpiryDays": "7"})") << 7 << 3 << "¥" << "kg" << QStringList{};
    QTest::newRow("days as other text") << QByteArray(R"({"nearExpiryDays": "30"})") << 30 << 3 << "¥" << "kg" << QStringList{};
    QTest::newRow("days fractional") << QByteArray(R"({"nearExpiryDays": 7.5})") << 7 << 3 << "¥" << "kg" << QStringList{};
    // Places are held within 0 to 3: 9 gives 3 and -2 gives 0. The upper limit is also the
    // default.
    QTest::newRow("nine places") << QByteArray(R"({"decimalPlaces": 9})") << 7 << 3 << "¥" << "kg" << QStringList{};
    QTest::newRow("negative places") << QByteArray(R"({"decimalPlaces": -2})") << 7 << 0 << "¥" << "kg" << QStringList{};
    // Currency and unit come from fixed sets with no nearest value to clamp to, so an unknown one
    // gives way to the default.
    QTest::newRow("unknown currency") << QByteArray(R"({"currency": "CHF"})") << 7 << 3 << "¥" << "kg" << QStringList{};
    QTest::newRow("known values") << QByteArray(R"({"currency": "₫", "weightUnit": "斤", "decimalPlaces": 1})")
                                  << 7 << 1 << "₫" << "斤" << QStringList{};
    QTest::newRow("unknown unit") << QByteArray(R"({"weightUnit": "stone"})") << 7 << 3 << "¥" << "kg" << QStringList{};
    // The text "yes" must not be kept as it stands: QVariant converts it to true, and b would then
    // show up as switched on.
    QTest::newRow("toggles keep booleans") << QByteArray(R"({"toggles": {"a": true, "b": "yes", "c": false}})")
                                           << 7 << 3 << "¥" << "kg" << QStringList{QStringLiteral("a")};
    QTest::newRow("toggles not an object") << QByteArray(R"({"toggles": [true]})") << 7 << 3 << "¥" << "kg" << QStringList{};
    QTest::newRow("broken file") << QByteArray("{nearExpiryDays") << 7 << 3 << "¥" << "kg" << QStringList{};
}

void TestPreferenceModels::settingsRestoreClampsAndRejects()
{
    QFETCH(QByteArray, file);
    QFETCH(int, days);
    QFETCH(int, places);
    QFETCH(QString, currency);
    QFETCH(QString, unit);
    QFETCH(QStringList, toggles);

    QTemporaryDir dir;
    // The test is for null, not for empty, so a row could also describe a file that exists with no
    // content.
    if (!file.isNull())
        QVERIFY(writeAll(dir.filePath(AppSettingsModel::kFileName), file));
    AppSettingsModel settings(dir.path());
    QSignalSpy changed(&settings, &AppSettingsModel::changed);
    settings.restore();
    // The settings announce once in each row, even when the result equals the defaults. The theme
    // model differs: its restore() announces just a real change of mode.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(settings.nearExpiryDays(), days);
    QCOMPARE(settings.decimalPlaces(), places);
    QCOMPARE(settings.currency(), currency);
    QCOMPARE(settings.weightUnit(), unit);
    QStringList on;
    const QVariantMap switches = settings.toggles();
    // QVariantMap iterates in key order, so a row with several toggles has to list them sorted.
    for (auto it = switches.cbegin(); it != switches.cend(); ++it) {
        if (it.value().toBool())
            on << it.key();
    }
    QCOMPARE(on, toggles);
}

void TestPreferenceModels::settingsSettersValidateAnnounceAndSaveWhole()
{
    QTemporaryDir dir;
    AppSettingsModel settings(dir.path());
    QSignalSpy changed(&settings, &AppSettingsModel::changed);

    // Without restore() the model starts from its defaults. The value is cut to 90 before it is
    // stored, and the signal comes because 7 became 90.
    settings.setNearExpiryDays(200);
    QCOMPARE(settings.nearExpiryDays(), 90);
    QCOMPARE(changed.count(), 1);
    // One changed value writes all five, defaults included. The keys are not in the alphabetical
    // order a QJsonObject would give them, so their order is part of what is checked.
    QCOMPARE(readAll(dir.filePath(AppSettingsModel::kFileName)),
             QByteArray(R"({"nearExpiryDays":90,"decimalPlaces":3,"currency":"¥","weightUnit":"kg","toggles":{}})"));

    settings.setNearExpiryDays(90); // unchanged: no announcement
    settings.setCurrency(QStringLiteral("CHF")); // not allowed: ignored
    settings.setWeightUnit(QStringLiteral("stone"));
    QCOMPARE(changed.count(), 1);

    settings.setDecimalPlaces(-1);
    settings.setCurrency(QStringLiteral("€"));
    settings.setWeightUnit(QStringLiteral("两"));
    // The earlier signal plus three: places went from 3 to 0, as -1 is raised to the lower limit,
    // and currency and unit each took an allowed value.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(readAll(dir.filePath(AppSettingsModel::kFileName)),
             QByteArray(R"({"nearExpiryDays":90,"decimalPlaces":0,"currency":"€","weightUnit":"两","toggles":{}})"));
}

void TestPreferenceModels::settingsToggleFirstSetSavesAndMissingReadsFalse()
{
    QTemporaryDir dir;
    AppSettingsModel settings(dir.path());
    QSignalSpy changed(&settings, &AppSettingsModel::changed);
    // Reading a missing key must not store it. If it did, the first set to false below would count
    // as unchanged and would neither announce nor save.
    QVERIFY(!settings.toggle(QStringLiteral("scan")));

    settings.setToggle(QStringLiteral("scan"), false); // first set saves even when it reads the same
    QCOMPARE(changed.count(), 1);
    QVERIFY(readAll(dir.filePath(AppSettingsModel::kFileName)).contains(R"("toggles":{"scan":false})"));
    // The key now exists with this value, so the same call is silent.
    settings.setToggle(QStringLiteral("scan"), false);
    QCOMPARE(changed.count(), 1);
    settings.setToggle(QStringLiteral("scan"), true);
    QVERIFY(settings.toggle(QStringLiteral("scan")));
    QCOMPARE(changed.count(), 2);
}

void TestPreferenceModels::settingsResetLeavesThemeAlone()
{
    QTemporaryDir dir;
    // Both models share the directory. The mode is saved first, so that the reset has a theme file
    // it could disturb.
    AppThemeModel theme(dir.path());
    theme.setMode(AppThemeMode::Dark);
    AppSettingsModel settings(dir.path());
    settings.setNearExpiryDays(30);
    settings.setDecimalPlaces(1);
    settings.setCurrency(QStringLiteral("$"));
    settings.setWeightUnit(QStringLiteral("lb"));
    settings.setToggle(QStringLiteral("a"), true);

    settings.resetToDefaults();
    QCOMPARE(settings.nearExpiryDays(), 7);
    QCOMPARE(settings.decimalPlaces(), 3);
    QCOMPARE(settings.currency(), QStringLiteral("¥"));
    QCOMPARE(settings.weightUnit(), QStringLiteral("kg"));
    // Reset removes the toggle entries rather than setting them to false; a missing one reads as
    // false anyway.
    QVERIFY(settings.toggles().isEmpty());

    // A new model has to take the mode from the file, whereas the first one would just repeat what
    // it holds in memory.
    AppThemeModel restored(dir.path());
    restored.restore();
    QCOMPARE(restored.mode(), AppThemeMode::Dark);
}

void TestPreferenceModels::settingsSurviveRestart()
{
    QTemporaryDir dir;
    {
        // The inner scope destroys the first model before the second one reads, as a restart
        // would.
        AppSettingsModel settings(dir.path());
        settings.setNearExpiryDays(14);
        settings.setToggle(QStringLiteral("credit"), true);
        // Switching to English gives the last check its meaning: if the language were stored, a
        // new locale model could come up in English.
        AppLocaleModel locale;
        locale.toggleLocale();
        QVERIFY(!locale.isZh());
    }
    AppSettingsModel settings(dir.path());
    settings.restore();
    QCOMPARE(settings.nearExpiryDays(), 14);
    QVERIFY(settings.toggle(QStringLiteral("credit")));
    // The language is never stored: every start is Chinese.
    QVERIFY(AppLocaleModel().isZh());
}

void TestPreferenceModels::themeRestoreAndSetMode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("announcements");
    // The last column counts the signals from restore() alone: 1 when the mode leaves auto,
    // otherwise 0.
    QTest::newRow("no file") << QByteArray() << "auto" << 0;
    QTest::newRow("dark") << QByteArray(R"({"mode":"dark"})") << "dark" << 1;
    QTest::newRow("light") << QByteArray(R"({"mode":"light"})") << "light" << 1;
    QTest::newRow("auto is no change") << QByteArray(R"({"mode":"auto"})") << "auto" << 0;
    // Mode names are case-sensitive, so "Dark" is unknown and the mode stays auto.
    QTest::newRow("unknown name") << QByteArray(R"({"mode":"Dark"})") << "auto" << 0;
    QTest::newRow("not a text") << QByteArray(R"({"mode":1})") << "auto" << 0;
}

void TestPreferenceModels::themeRestoreAndSetMode()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, mode);
    QFETCH(int, announcements);
    QTemporaryDir dir;
    if (!file.isNull())
        QVERIFY(writeAll(dir.filePath(AppThemeModel::kFileName), file));
    AppThemeModel theme(dir.path());
    QSignalSpy changed(&theme, &AppThemeModel::changed);
    theme.restore();
    QCOMPARE(theme.modeName(), mode);
    QCOMPARE(changed.count(), announcements);

    theme.setMode(AppThemeMode::Light);
    theme.setMode(AppThemeMode::Light);
    // The two calls add at most one signal. After dark the total is 1 + 1 = 2; after light both
    // calls are repeats and it stays at 1.
    QCOMPARE(changed.count(), announcements + (mode == QLatin1String("light") ? 0 : 1));
    // Setting a mode replaces whatever the file held, so the rows with an unusable mode also end
    // with a valid file.
    QCOMPARE(readAll(dir.filePath(AppThemeModel::kFileName)),
             mode == QLatin1String("light") ? file : QByteArray(R"({"mode":"light"})"));
}

void TestPreferenceModels::themeAutoFollowsTheSystem()
{
    QTemporaryDir dir;
    AppThemeModel theme(dir.path());
    bool systemDark = true;
    // The lambda captures systemDark by reference, so the test can flip the system's answer
    // without telling the model. In auto mode isDark() therefore has to ask the provider on each
    // call and must not cache the answer.
    theme.setSystemDarkProvider([&systemDark] { return systemDark; });
    QVERIFY(theme.isDark());
    systemDark = false;
    QVERIFY(!theme.isDark());
    // An explicit mode wins over the system, as the provider still answers false here.
    theme.setMode(AppThemeMode::Dark);
    QVERIFY(theme.isDark());
}

void TestPreferenceModels::localeStartsChineseAndToggles()
{
    AppLocaleModel locale;
    QSignalSpy changed(&locale, &AppLocaleModel::changed);
    QCOMPARE(locale.localeName(), QStringLiteral("zh-CN"));
    locale.toggleLocale();
    QCOMPARE(locale.localeName(), QStringLiteral("en-US"));
    locale.toggleLocale();
    QCOMPARE(locale.localeName(), QStringLiteral("zh-CN"));
    // Any locale other than zh-CN toggles to zh-CN.
    locale.setLocale(QLocale(QLocale::Chinese, QLocale::Taiwan));
    locale.toggleLocale();
    QCOMPARE(locale.localeName(), QStringLiteral("zh-CN"));
    locale.setLocale(QLocale(QLocale::Chinese, QLocale::China)); // no change, no announcement
    // Two toggles, the switch to zh-TW and the toggle back make 4.
    QCOMPARE(changed.count(), 4);
}

void TestPreferenceModels::stringsPickByLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("zh");
    QTest::newRow("zh-CN") << "zh_CN" << true;
    // The language decides, not the region or script, so Taiwan and Singapore get the same Chinese
    // texts.
    QTest::newRow("zh-TW") << "zh_TW" << true;
    QTest::newRow("zh-Hans-SG") << "zh_Hans_SG" << true;
    QTest::newRow("en-US") << "en_US" << false;
    // Japanese is neither Chinese nor English and gets the English texts.
    QTest::newRow("ja-JP") << "ja_JP" << false;
}

void TestPreferenceModels::stringsPickByLanguage()
{
    QFETCH(QString, locale);
    QFETCH(bool, zh);
    const AppStrings strings = AppStrings::of(QLocale(locale));
    QCOMPARE(strings.isZh(), zh);
    QCOMPARE(strings.text(QStringLiteral("入库"), QStringLiteral("Stock In")), zh ? QStringLiteral("入库") : QStringLiteral("Stock In"));
    QCOMPARE(strings.appName(), zh ? QStringLiteral("货栈通") : QStringLiteral("Stockmere"));
    QCOMPARE(strings.todaySummary(), zh ? QStringLiteral("当月概览") : QStringLiteral("Monthly Overview"));
    QCOMPARE(strings.settings(), zh ? QStringLiteral("设置") : QStringLiteral("Settings"));
    // The Chinese text is the same as for settings(), but the English one differs, so the two
    // cannot be merged into one string.
    QCOMPARE(strings.setup(), zh ? QStringLiteral("设置") : QStringLiteral("Setup"));
}

QTEST_GUILESS_MAIN(TestPreferenceModels)
#include "tst_preference_models.moc"
