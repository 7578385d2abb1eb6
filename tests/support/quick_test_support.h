#pragma once

#include "ui/app_context.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Driving real QML views in a test window: items found by object name (shown
// ones only), buttons pressed through clicked(), fields typed into with keys.
namespace QuickTestSupport {

inline QQuickItem* findIn(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// Keys as a keyboard types them: "\r" is Enter, ASCII goes key by key, any
// other character as the text an input method would send.
inline void typeKeys(QQuickWindow* window, const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            QTest::keyClick(window, Qt::Key_Return);
        else if (c.unicode() < 128)
            QTest::keyClick(window, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline bool focus(QQuickItem* field)
{
    if (!field)
        return false;
    field->forceActiveFocus();
    return QTest::qWaitFor([&] { return field->hasActiveFocus(); });
}

// Replaces a field's text by typing, as a user who selected it all would.
inline bool typeInto(QQuickWindow* window, QQuickItem* field, const QString& text)
{
    if (!focus(field))
        return false;
    QMetaObject::invokeMethod(field, "selectAll");
    typeKeys(window, text);
    return true;
}

// Holds a drag handle and moves it by `dy`, in steps, then lets go.
inline bool drag(QQuickWindow* window, QQuickItem* handle, int dy)
{
    if (!handle)
        return false;
    const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, start + QPoint(0, dy * step / 10));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
    return true;
}

// What a screen test starts from: a shop context over a temporary folder,
// registered with QML as the application does, an engine configured like the
// application's and a shown window; plus the ways a user reaches its controls.
struct ScreenSetup {
    QSize window{1280, 800};
    // Toasts show at once, as when the main window hosts them.
    bool toastHostReady = true;
    bool chineseLocale = false;
    QString server = QStringLiteral("http://127.0.0.1:9");
};

class QmlScreenTest : public QObject {
protected:
    // From initTestCase.
    bool setUpScreen(const ScreenSetup& setup = {})
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_context = std::make_unique<AppContext>(m_support.path(), AppContext::CredentialStore::KeyFileOnly);
        m_context->useServer(setup.server);
        m_context->registerWithQml();
        if (setup.toastHostReady)
            m_context->toast.setHostReady(true);
        if (setup.chineseLocale)
            m_context->localeModel.setLocale(QLocale(QLocale::Chinese, QLocale::China));
        m_engine = std::make_unique<QQmlEngine>();
        AppContext::configureEngine(*m_engine);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(setup.window);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    // From cleanupTestCase: the window's scene graph goes first and in order,
    // so none of its textures outlive it.
    void tearDownScreen()
    {
        m_window->close();
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_engine.reset();
    }

    // `qml` after "import Stockmere", in the window at that size; null with
    // the reason in m_createError when it does not build.
    std::unique_ptr<QQuickItem> create(const QByteArray& qml, QSize size, QVariantMap properties = {})
    {
        QQmlComponent component(m_engine.get());
        component.setData("import Stockmere\n" + qml, QUrl());
        properties.insert(QStringLiteral("parent"), QVariant::fromValue(m_window->contentItem()));
        properties.insert(QStringLiteral("width"), size.width());
        properties.insert(QStringLiteral("height"), size.height());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        m_createError = component.errorString();
        return item;
    }

    QQuickItem* find(const QString& name) const { return findIn(m_window->contentItem(), name); }
    static QQuickItem* findIn(QQuickItem* item, const QString& name) { return QuickTestSupport::findIn(item, name); }
    // The text field inside a labelled field, a quantity field or a bare one.
    static QQuickItem* textField(QQuickItem* item)
    {
        const QVariant inner = item->property("field");
        return inner.isValid() ? inner.value<QQuickItem*>() : item;
    }
    void press(QQuickItem* button, const QString& what)
    {
        QVERIFY2(button && button->isEnabled(), qPrintable(what));
        QMetaObject::invokeMethod(button, "clicked");
    }
    void press(const QString& name) { press(find(name), name); }
    // A tap in the middle of an item (rows, chips and tabs).
    void tap(QQuickItem* item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void tap(const QString& name)
    {
        QTRY_VERIFY2(find(name), qPrintable(name));
        tap(find(name));
    }
    // Typing where the cursor stands, after what the field holds.
    void typeAtCursor(QQuickItem* field, const QString& text)
    {
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        typeKeys(m_window.get(), text);
    }
    void typeInto(QQuickItem* field, const QString& text)
    {
        QVERIFY(QuickTestSupport::typeInto(m_window.get(), field, text));
    }

    QTemporaryDir m_support;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QString m_createError;
};

} // namespace QuickTestSupport
