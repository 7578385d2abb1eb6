#pragma once

// Finding and typing into the controls of a QML view loaded in a test window.

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace TestSupport {

// The first visible item of that object name below `item`.
inline QQuickItem* findVisible(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// Keys as a keyboard types them; "\r" is Enter. Latin text only.
inline void typeKeys(QQuickWindow* window, const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            QTest::keyClick(window, Qt::Key_Return);
        else
            QTest::keyClick(window, c.toLatin1());
    }
}

} // namespace TestSupport
