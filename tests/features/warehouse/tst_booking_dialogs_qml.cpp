/*
 * Drives booking dialogs written in QML through a real window with mouse and key events, and
 * checks what their signals hand back. One application context, engine and window serve the whole
 * run; each test creates its dialog from a QML snippet with make(), opens it, acts on items found
 * by object name and reads a signal spy. Dialogs fade in and out, so the helpers wait for a popup
 * to be fully open or fully gone before the next step. After each test the dialogs are destroyed,
 * which keeps names from one test out of the next one's searches.
 */
#include "ui/app_context.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A statically linked QML module has to be referenced from C++ for the linker to keep it; "import
// Stockmere" in make() depends on this.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The booking screens' unit, quantity and picker dialogs driven through their
// items, as a user drives them: open, type, tap, confirm.
class TestBookingDialogsQml : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void quantityListReturnsTheFieldsInRowOrder();
    void goodsUnitDialogPicksAddsAndValidates();
    void goodsUnitDialogStartsFromTheCurrentSetting();
    void unitPickerWithoutUnitsAddsOne();
    void unitCountSplitsAndSums();
    void partySheetSearchesAndReturns();
    void optionSheetAddsUnderItsTitle();
    void kindSheetEditsAndPicks();

private:
    // The component from QML text, inside the test window, not yet opened.
    QObject* make(const QByteArray& qml)
    {
        // The parent passed here is the popup's visual parent, which ties it to the test window;
        // without one it would have no window to open in. It does not make the window own the
        // dialog.
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Stockmere\n" + qml, QUrl());
        QObject* object = component.createWithInitialProperties(
            {{QStringLiteral("parent"), QVariant::fromValue(m_window->contentItem())}});
        if (!object)
            qWarning() << component.errorString();
        // Takes ownership until cleanup(), so the tests can use the returned plain pointer without
        // deleting it.
        m_objects.emplace_back(object);
        return object;
    }
    static void openPopup(QObject* popup)
    {
        // QtTest's check macros leave the enclosing function with a plain return, which is why the
        // helpers using them return void and the others use ordinary conditions.
        QVERIFY(QMetaObject::invokeMethod(popup, "open"));
        // "opened" turns true once the opening transition has ended, so later clicks meet items at
        // their final place.
        QTRY_VERIFY(popup->property("opened").toBool());
    }
    // "visible" stays true through the fade-out, so this waits for the real end and the dialog can
    // be opened again right after.
    static void waitClosed(QObject* popup) { QTRY_VERIFY(!popup->property("visible").toBool()); }

    // The shown item of that name (hidden dialogs keep theirs in the tree).
    QQuickItem* find(const QString& objectName) const { return findIn(m_window->contentItem(), objectName); }
    static QQuickItem* findIn(QQuickItem* item, const QString& objectName)
    {
        // isVisible() also takes hidden ancestors into account, so an item inside a closed dialog
        // is passed over even if it is not hidden itself.
        if (item->objectName() == objectName && item->isVisible())
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findIn(child, objectName))
                return found;
        }
        return nullptr;
    }
    // The popup of that name on screen (or fading in or out), among the dialogs made here and those they hold.
    QObject* shownPopup(const QString& objectName) const
    {
        // Popups are objects but not visual items, so find() cannot reach them; this goes through
        // the object tree instead.
        for (const auto& object : m_objects) {
            QList<QObject*> candidates = object->findChildren<QObject*>(objectName);
            // findChildren() leaves out the object it is called on, so the dialog itself is added
            // in front.
            candidates.prepend(object.get());
            for (QObject* candidate : candidates) {
                if (candidate->objectName() == objectName && candidate->property("visible").toBool())
                    return candidate;
            }
        }
        return nullptr;
    }
    // Stricter than shownPopup(): a popup that is still fading in or out does not count.
    bool opened(const QString& objectName) const
    {
        QObject* popup = shownPopup(objectName);
        return popup && popup->property("opened").toBool();
    }
    QString textOf(const QString& objectName) const
    {
        QQuickItem* item = find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(objectName);
    }
    QPoint centreOf(QQuickItem* item) const
    {
        // Mouse events take window coordinates: a 100 by 40 item placed at (20, 10) in the window
        // is clicked at (70, 30).
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void tap(const QString& objectName)
    {
        // Waits for the item, since a list may still be creating its rows after the step before.
        QTRY_VERIFY2(find(objectName), qPrintable(objectName));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(find(objectName)));
    }
    // Replaces a number field's text by keys, as typed.
    void typeInto(const QString& objectName, const QString& text)
    {
        // Real key events count as edits by the user and raise textEdited, which setting the text
        // property would not.
        QQuickItem* field = find(objectName);
        QVERIFY2(field, qPrintable(objectName));
        field->forceActiveFocus();
        QVERIFY(QMetaObject::invokeMethod(field, "selectAll"));
        // Clears the selected text first; with an empty text the loop adds nothing, so the field
        // is left empty.
        QTest::keyClick(m_window, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    // Answers the text input dialog that is shown.
    void answerTextInput(const QString& text)
    {
        // Chinese text has no Latin-1 key code for typeInto() to send, so the answer is set as a
        // property, replacing any text already there.
        QTRY_VERIFY(find(QStringLiteral("textInputField")));
        find(QStringLiteral("textInputField"))->setProperty("text", text);
        tap(QStringLiteral("textInputConfirm"));
        // Gone, fade-out included, before the next tap.
        QTRY_VERIFY(!find(QStringLiteral("textInputField")));
    }
    static QVariantList listOf(const QVariant& value)
    {
        // A list passed through a QML signal may arrive wrapped in a QJSValue or as a plain
        // variant list; both are turned into the same form for comparing.
        return value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant().toList() : value.toList();
    }

    // The members are destroyed from last to first: dialogs, window, engine, context and then this
    // directory, so nothing outlives what it was made from.
    QTemporaryDir m_support;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_windowObject;
    // Points to the object held by m_windowObject and owns nothing.
    QQuickWindow* m_window = nullptr;
    std::vector<std::unique_ptr<QObject>> m_objects;
};

void TestBookingDialogsQml::initTestCase()
{
    // The style has to be chosen before any Qt Quick Controls type is loaded; later calls have no
    // effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_context = std::make_unique<AppContext>(m_support.path(), AppContext::CredentialStore::KeyFileOnly);
    // Comes before the engine exists, so the types are known by the time the first QML is
    // compiled.
    m_context->registerWithQml();
    m_context->toast.setHostReady(true);
    m_engine = std::make_unique<QQmlEngine>();
    AppContext::configureEngine(*m_engine);
    QQmlComponent window(m_engine.get());
    window.setData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { width: 1280; height: 820; visible: true }",
                   QUrl());
    m_windowObject.reset(window.create());
    m_window = qobject_cast<QQuickWindow*>(m_windowObject.get());
    // A window that failed to build gives a null pointer here, and the component's error text then
    // says why.
    QVERIFY2(m_window, qPrintable(window.errorString()));
    // Clicks and keys need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestBookingDialogsQml::cleanupTestCase()
{
    // Objects built by the engine have to go before the engine itself, and the dialogs before the
    // window they are shown in.
    m_objects.clear();
    m_windowObject.reset();
    m_engine.reset();
}

void TestBookingDialogsQml::cleanup()
{
    // QtTest calls this after each test, also after a failed one, so a dialog left open cannot
    // cover the next test's items.
    m_objects.clear();
    m_context->toast.hide();
}

void TestBookingDialogsQml::quantityListReturnsTheFieldsInRowOrder()
{
    QObject* dialog = make(R"(QuantityListDialog {
        title: "调整数量"
        allowDecimal: true
        rows: [{label: "红色 / L", value: 2, subtitle: "库存 5"}, {label: "蓝色 / M", value: 1.5}]
    })");
    QVERIFY(dialog);
    // The signal is declared in QML and has no C++ member to point to, so it is named as text; a
    // "var" parameter appears as QVariant.
    QSignalSpy chosen(dialog, SIGNAL(quantitiesChosen(QVariant)));

    openPopup(dialog);
    QCOMPARE(textOf("quantityField_0"), QStringLiteral("2"));
    QCOMPARE(textOf("quantityField_1"), QStringLiteral("1.5"));
    typeInto("quantityField_0", QStringLiteral("3.25"));
    typeInto("quantityField_1", QString());
    tap(QStringLiteral("quantityConfirm"));
    QCOMPARE(chosen.count(), 1);
    // The emptied second field is returned as 0.0 in its own place, so the list still lines up
    // with the rows.
    QCOMPARE(listOf(chosen.at(0).at(0)), (QVariantList {3.25, 0.0}));
    waitClosed(dialog);

    // Each opening starts from the given values; Enter confirms, Esc returns nothing.
    openPopup(dialog);
    // The 3.25 typed last time is gone: the confirmed values went out by the signal, and the
    // dialog did not write them into its rows.
    QCOMPARE(textOf("quantityField_0"), QStringLiteral("2"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(listOf(chosen.at(1).at(0)), (QVariantList {2.0, 1.5}));
    waitClosed(dialog);
    openPopup(dialog);
    QTest::keyClick(m_window, Qt::Key_Escape);
    waitClosed(dialog);
    QCOMPARE(chosen.count(), 2);
}

void TestBookingDialogsQml::goodsUnitDialogPicksAddsAndValidates()
{
    // The addUnit function stands for the caller's storage: it notes each call as "level:name" and
    // returns the new list for that level, which the picker should then offer.
    QObject* dialog = make(R"(GoodsUnitDialog {
        property var added: []
        goodsName: "可乐"
        firstUnits: ["箱", "件"]
        secondUnits: ["瓶"]
        addUnit: function(firstLevel, name) {
            added = added.concat([firstLevel + ":" + name])
            return firstLevel ? ["箱", "件", name] : ["瓶", name]
        }
    })");
    QVERIFY(dialog);
    QSignalSpy chosen(dialog, SIGNAL(unitChosen(QString, QString, double)));
    openPopup(dialog);
    QCOMPARE(textOf("goodsUnitName"), QStringLiteral("可乐"));

    tap(QStringLiteral("goodsUnitConfirm"));
    // With neither units nor a factor entered, the units are asked for first.
    QCOMPARE(m_context->toast.text(), QStringLiteral("请选择单位"));

    // A unit of the list…
    tap(QStringLiteral("goodsUnitFirst"));
    QTRY_VERIFY(opened(QStringLiteral("unitPickerDialog")));
    QCOMPARE(shownPopup(QStringLiteral("unitPickerDialog"))->property("title").toString(), QStringLiteral("选择一级单位"));
    tap(QStringLiteral("unitOption_箱"));
    QTRY_VERIFY(!shownPopup(QStringLiteral("unitPickerDialog")));
    // …and a new one, stored by the caller and offered from then on.
    tap(QStringLiteral("goodsUnitSecond"));
    QTRY_VERIFY(opened(QStringLiteral("unitPickerDialog")));
    QVERIFY(find(QStringLiteral("unitOption_瓶")));
    // Each level has its own list, so a first-level unit must not turn up in the second-level
    // picker.
    QVERIFY(!find(QStringLiteral("unitOption_箱")));
    tap(QStringLiteral("unitAdd"));
    answerTextInput(QStringLiteral("听"));
    // Adding a unit also picks it, so the picker closes without a further tap.
    QTRY_VERIFY(!shownPopup(QStringLiteral("unitPickerDialog")));
    // The "false" shows that the name was stored for the second level.
    QCOMPARE(dialog->property("added").toStringList(), QStringList {"false:听"});
    tap(QStringLiteral("goodsUnitSecond"));
    QTRY_VERIFY(find(QStringLiteral("unitOption_听")));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!shownPopup(QStringLiteral("unitPickerDialog")));
    // Esc closes just the topmost popup; the unit dialog underneath has to stay.
    QVERIFY(dialog->property("visible").toBool());

    m_context->toast.hide();
    tap(QStringLiteral("goodsUnitConfirm"));
    // Both units are now set, so the refusal moves on to the empty factor.
    QCOMPARE(m_context->toast.text(), QStringLiteral("请输入正确的换算数量"));
    QCOMPARE(chosen.count(), 0);
    typeInto("goodsUnitFactor", QStringLiteral("24"));
    // The factor field still has the focus, so this also shows that Enter confirms from inside it.
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0), (QVariantList {QStringLiteral("箱"), QStringLiteral("听"), 24.0}));
    waitClosed(dialog);
}

void TestBookingDialogsQml::goodsUnitDialogStartsFromTheCurrentSetting()
{
    QObject* dialog = make(R"(GoodsUnitDialog {
        firstUnits: ["箱"]
        secondUnits: ["瓶"]
        current: ({firstUnit: "箱", secondUnit: "瓶", factor: 12})
    })");
    QVERIFY(dialog);
    QSignalSpy chosen(dialog, SIGNAL(unitChosen(QString, QString, double)));
    openPopup(dialog);
    // No goods name was given, so its line must not be shown at all.
    QVERIFY(!find(QStringLiteral("goodsUnitName")));
    QCOMPARE(textOf("goodsUnitFactor"), QStringLiteral("12"));
    tap(QStringLiteral("goodsUnitConfirm"));
    QCOMPARE(chosen.count(), 1);
    // Confirming an untouched dialog returns the setting it was opened with.
    QCOMPARE(chosen.at(0), (QVariantList {QStringLiteral("箱"), QStringLiteral("瓶"), 12.0}));
}

void TestBookingDialogsQml::unitPickerWithoutUnitsAddsOne()
{
    QObject* picker = make(R"(UnitPickerDialog { title: "选择一级单位"; options: [] })");
    QVERIFY(picker);
    QSignalSpy picked(picker, SIGNAL(picked(QString)));
    openPopup(picker);
    QCOMPARE(textOf("unitPickerEmpty"), QStringLiteral("暂无可选单位"));
    // An empty name adds nothing and keeps the picker open.
    tap(QStringLiteral("unitAdd"));
    // The name is trimmed before it is checked, so two blanks count as empty.
    answerTextInput(QStringLiteral("  "));
    QVERIFY(picker->property("visible").toBool());
    // Without an add callback the new name is still returned.
    tap(QStringLiteral("unitAdd"));
    answerTextInput(QStringLiteral("件"));
    QCOMPARE(picked.count(), 1);
    // The single signal also proves that the blank answer before did not send one.
    QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("件"));
    waitClosed(picker);
}

void TestBookingDialogsQml::unitCountSplitsAndSums()
{
    QObject* dialog = make(R"(UnitCountDialog {
        goodsName: "可乐"
        firstUnit: "箱"
        secondUnit: "瓶"
        factor: 12
        quantity: 30
        callerTitle: "入库总数"
    })");
    QVERIFY(dialog);
    QSignalSpy chosen(dialog, SIGNAL(totalChosen(double)));
    openPopup(dialog);
    QCOMPARE(textOf("unitCountRule"), QStringLiteral("1 箱 = 12 瓶"));
    QCOMPARE((QStringList {textOf("unitCountFirst"), textOf("unitCountSecond"), textOf("unitCountTotal")}),
             (QStringList {"2", "6", "30"}));
    // Passes through 1 * 12 + 6 = 18 before the second field is typed, then ends at 1 * 12 + 5 =
    // 17.
    typeInto("unitCountFirst", QStringLiteral("1"));
    typeInto("unitCountSecond", QStringLiteral("5"));
    QCOMPARE(textOf("unitCountTotal"), QStringLiteral("17"));
    typeInto("unitCountTotal", QStringLiteral("25"));
    // The focus is still in the total field, so the split follows the typing and does not wait for
    // the field to be left: 25 = 2 * 12 + 1.
    QCOMPARE(textOf("unitCountFirst"), QStringLiteral("2"));
    QCOMPARE(textOf("unitCountSecond"), QStringLiteral("1"));
    tap(QStringLiteral("unitCountConfirm"));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toDouble(), 25.0);
    waitClosed(dialog);

    // Nothing entered: refused, the dialog stays; Esc leaves without a total.
    dialog->setProperty("quantity", 0);
    openPopup(dialog);
    QCOMPARE(textOf("unitCountTotal"), QString());
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(m_context->toast.text(), QStringLiteral("请输入数量"));
    QVERIFY(dialog->property("visible").toBool());
    QTest::keyClick(m_window, Qt::Key_Escape);
    waitClosed(dialog);
    // Neither the refused Enter nor Esc may send a total, so the count stays where the first
    // confirmation left it.
    QCOMPARE(chosen.count(), 1);
}

void TestBookingDialogsQml::partySheetSearchesAndReturns()
{
    QObject* sheet = make(R"(PartyPickerSheet {
        label: "供应商"
        parties: ["华联超市", "Acme 批发", "acme retail"]
        current: "华联超市"
    })");
    QVERIFY(sheet);
    QSignalSpy picked(sheet, SIGNAL(picked(QString)));
    openPopup(sheet);
    QCOMPARE(find(QStringLiteral("partyList"))->property("count").toInt(), 3);
    // The label is worked into the prompts, here and in the empty-list and add texts, so the same
    // sheet can serve other kinds of parties.
    QCOMPARE(find(QStringLiteral("partySearchField"))->property("placeholderText").toString(), QStringLiteral("搜索供应商"));

    find(QStringLiteral("partySearchField"))->setProperty("text", QStringLiteral(" ACME "));
    // The match ignores blanks and case, leaving "Acme 批发" and "acme retail".
    QTRY_COMPARE(find(QStringLiteral("partyList"))->property("count").toInt(), 2);
    QVERIFY(!find(QStringLiteral("partyRow_华联超市")));
    find(QStringLiteral("partySearchField"))->setProperty("text", QStringLiteral("xyz"));
    QCOMPARE(textOf("partyEmpty"), QStringLiteral("暂无供应商，请点击下方「新增供应商」"));
    tap(QStringLiteral("partySearchClear"));
    QTRY_COMPARE(find(QStringLiteral("partyList"))->property("count").toInt(), 3);

    // "不选" clears the choice with the empty name.
    tap(QStringLiteral("partyNone"));
    QCOMPARE(picked.count(), 1);
    // An empty name is a real answer here, meaning no party, and differs from cancelling, which
    // sends no signal.
    QCOMPARE(picked.at(0).at(0).toString(), QString());
    waitClosed(sheet);

    openPopup(sheet);
    QCOMPARE(textOf("partySearchField"), QString());
    tap(QStringLiteral("partyRow_Acme 批发"));
    QCOMPARE(picked.count(), 2);
    QCOMPARE(picked.at(1).at(0).toString(), QStringLiteral("Acme 批发"));
    waitClosed(sheet);

    openPopup(sheet);
    tap(QStringLiteral("partyAdd"));
    QTRY_VERIFY(find(QStringLiteral("textInputField")));
    QCOMPARE(find(QStringLiteral("textInputField"))->property("placeholderText").toString(),
             QStringLiteral("请输入供应商名称"));
    answerTextInput(QStringLiteral("新供应商"));
    QCOMPARE(picked.count(), 3);
    // The typed name is returned directly, although it is not in the given parties.
    QCOMPARE(picked.at(2).at(0).toString(), QStringLiteral("新供应商"));
    waitClosed(sheet);

    openPopup(sheet);
    tap(QStringLiteral("partyCancel"));
    waitClosed(sheet);
    openPopup(sheet);
    QTest::keyClick(m_window, Qt::Key_Escape);
    waitClosed(sheet);
    // Cancel and Esc both close the sheet without a signal, so the three picks from above are all
    // there is.
    QCOMPARE(picked.count(), 3);
}

void TestBookingDialogsQml::optionSheetAddsUnderItsTitle()
{
    QObject* sheet = make(R"(OptionPickerSheet { title: "选择颜色"; options: ["红", "蓝"]; current: "蓝" })");
    QVERIFY(sheet);
    QSignalSpy picked(sheet, SIGNAL(picked(QString)));
    openPopup(sheet);
    tap(QStringLiteral("optionAdd"));
    QTRY_VERIFY(opened(QStringLiteral("addOptionDialog")));
    // The title is derived from the sheet's own "选择颜色", with the leading verb exchanged.
    QCOMPARE(shownPopup(QStringLiteral("addOptionDialog"))->property("title").toString(), QStringLiteral("新增颜色"));
    // An empty name is ignored: the add dialog closes, but the sheet stays open for another
    // choice.
    answerTextInput(QString());
    QVERIFY(sheet->property("visible").toBool());
    QCOMPARE(picked.count(), 0);
    tap(QStringLiteral("optionRow_红"));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("红"));
    waitClosed(sheet);

    // Replaces the options between two openings, so the sheet must follow the property and show
    // its hint for an empty list.
    sheet->setProperty("options", QStringList {});
    openPopup(sheet);
    QCOMPARE(textOf("optionEmpty"), QStringLiteral("暂无选项，请点击右上角「新增」"));
    tap(QStringLiteral("optionAdd"));
    answerTextInput(QStringLiteral("米白"));
    QCOMPARE(picked.count(), 2);
    QCOMPARE(picked.at(1).at(0).toString(), QStringLiteral("米白"));
}

void TestBookingDialogsQml::kindSheetEditsAndPicks()
{
    // saveKinds notes each saved list as one joined string, so the tests below can check both the
    // number of saves and the full order.
    QObject* sheet = make(R"(GoodsKindSheet {
        property var saves: []
        kinds: ["饮料", "零食", "日用品"]
        kindUsage: ({"饮料": 3})
        currentKind: "零食"
        saveKinds: function(list) { saves = saves.concat([list.join(",")]) }
    })");
    QVERIFY(sheet);
    QSignalSpy picked(sheet, SIGNAL(picked(QString)));
    // Reads the property again on each call, because the snippet replaces the array with a new one
    // at each save.
    const auto saves = [sheet] { return sheet->property("saves").toStringList(); };
    openPopup(sheet);
    tap(QStringLiteral("kindConfirm"));
    QCOMPARE(picked.count(), 1);
    // Confirming without a tap on any tile returns the current kind.
    QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("零食"));
    waitClosed(sheet);

    // Sorted on opening: 日用品, 零食, 饮料. A kind in use has no delete cross.
    openPopup(sheet);
    QVERIFY(find(QStringLiteral("kindTile_饮料")));
    QVERIFY(!find(QStringLiteral("kindDelete_饮料")));
    tap(QStringLiteral("kindDelete_日用品"));
    QTRY_COMPARE(saves(), QStringList {"零食,饮料"});

    // Double tap renames in place.
    QTRY_VERIFY(find(QStringLiteral("kindTile_饮料")));
    // 饮料 is in use and cannot be deleted, but it can still be renamed.
    QTest::mouseDClick(m_window, Qt::LeftButton, {}, centreOf(find(QStringLiteral("kindTile_饮料"))));
    QTRY_VERIFY(opened(QStringLiteral("renameKindDialog")));
    QCOMPARE(textOf("textInputField"), QStringLiteral("饮料"));
    answerTextInput(QStringLiteral("饮品"));
    QTRY_COMPARE(saves().size(), 2);
    QCOMPARE(saves().last(), QStringLiteral("零食,饮品"));
    // The two clicks of a double tap must not be taken as a pick, so the count is still the one
    // from the first confirmation.
    QCOMPARE(picked.count(), 1);

    // A long press drags; the drop puts the kind in front of the tile under it.
    const auto drag = [this](const QString& from, const QString& onto) {
        QTRY_VERIFY(find(from) && find(onto));
        const QPoint start = centreOf(find(from));
        const QPoint end = centreOf(find(onto));
        QTest::mousePress(m_window, Qt::LeftButton, {}, start);
        // Holds the button still for 650 ms so that the press counts as long before the pointer
        // moves; moving sooner would not start a drag.
        QTest::qWait(650);
        // Ten small moves give the sheet a path to follow rather than one jump: over 200 pixels
        // each step is 20, and step 10 lands exactly on the target.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_window, start + (end - start) * step / 10);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, end);
    };
    // The order is 零食, 饮品 here; dropping the second on the first swaps them.
    drag(QStringLiteral("kindTile_饮品"), QStringLiteral("kindTile_零食"));
    QTRY_COMPARE(saves().size(), 3);
    QCOMPARE(saves().last(), QStringLiteral("饮品,零食"));

    // A new kind goes in front.
    tap(QStringLiteral("kindAdd"));
    answerTextInput(QStringLiteral("食品"));
    QTRY_COMPARE(saves().size(), 4);
    QCOMPARE(saves().last(), QStringLiteral("食品,饮品,零食"));

    // No rearranging while a search text is entered.
    find(QStringLiteral("kindSearchField"))->setProperty("text", QStringLiteral("品"));
    QTRY_VERIFY(!find(QStringLiteral("kindTile_零食")));
    // Both tiles match "品" and are shown, so a drop that was accepted would save "饮品,食品,零食" as a
    // fifth list.
    drag(QStringLiteral("kindTile_饮品"), QStringLiteral("kindTile_食品"));
    // There is no event to wait for when nothing should happen, so a short pause gives an unwanted
    // save time to show up.
    QTest::qWait(100);
    QCOMPARE(saves().size(), 4);
    // A pick would have closed the sheet, so the blocked drag was not taken for a tap either.
    QVERIFY(sheet->property("visible").toBool());

    // A tap picks a tile once the double-tap time has passed.
    tap(QStringLiteral("kindSearchClear"));
    tap(QStringLiteral("kindTile_零食"));
    // The sheet has to hold a single tap back until a second one can no longer follow, so the
    // signal comes late and is waited for.
    QTRY_COMPARE(picked.count(), 2);
    QCOMPARE(picked.at(1).at(0).toString(), QStringLiteral("零食"));
    waitClosed(sheet);
    // Picking a kind changes nothing in the list and so must not save it.
    QCOMPARE(saves().size(), 4);

    // Enter confirms the current kind, as "确定" does.
    openPopup(sheet);
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(picked.count(), 3);
    QCOMPARE(picked.at(2).at(0).toString(), QStringLiteral("零食"));
}

// Provides the main function and the GUI application object that the window needs; the include
// after it adds moc's code for the test class above.
QTEST_MAIN(TestBookingDialogsQml)
#include "tst_booking_dialogs_qml.moc"
