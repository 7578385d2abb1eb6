/*
 * Finds the application's main window, sizes and centres it on the screen under the cursor, and
 * closes the popups open anywhere in its item tree.
 */
#include "ui/app_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace AppWindow {

QQuickWindow* find(const QQmlApplicationEngine& engine)
{
    const auto roots = engine.rootObjects();
    // Null when nothing was loaded or the first root object is not a window; placeAndShow() and
    // closeOpenPopups() accept that.
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

void placeAndShow(QQuickWindow* window)
{
    if (!window)
        return;
    window->setWindowStates(Qt::WindowNoState);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    window->resize(1280, 820);
    window->setMinimumSize(QSize(1100, 720));
    window->setTitle(QStringLiteral("零售货栈通"));
    if (screen) {
        window->setScreen(screen);
        // On a 1920 by 1040 area at the origin, the 1280 by 820 window lands at x 320, y 110.
        const QRect area = screen->availableGeometry();
        window->setPosition(area.x() + (area.width() - window->width()) / 2,
                            area.y() + (area.height() - window->height()) / 2);
    }
    window->show();
    window->requestActivate();
}

namespace {

int closePopupsUnder(QQuickItem* item)
{
    int closed = 0;
    // Popups are not items: they hang as plain children of the item that declares them.
    // "visible" and not "opened": a popup still running its enter transition counts.
    for (QObject* child : item->children()) {
        // Matched by class name and closed through the meta-object, since QQuickPopup has no
        // public C++ header.
        if (child->inherits("QQuickPopup") && child->property("visible").toBool()) {
            QMetaObject::invokeMethod(child, "close");
            ++closed;
        }
    }
    for (QQuickItem* child : item->childItems())
        closed += closePopupsUnder(child);
    return closed;
}

} // namespace

int closeOpenPopups(QQuickWindow* window)
{
    return window ? closePopupsUnder(window->contentItem()) : 0;
}

} // namespace AppWindow
