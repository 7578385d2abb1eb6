#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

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

// Replaces a field's text by typing, as a user who selected it all would.
inline bool typeInto(QQuickWindow* window, QQuickItem* field, const QString& text)
{
    if (!field)
        return false;
    field->forceActiveFocus();
    if (!QTest::qWaitFor([&] { return field->hasActiveFocus(); }))
        return false;
    QMetaObject::invokeMethod(field, "selectAll");
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(window, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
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

} // namespace QuickTestSupport
