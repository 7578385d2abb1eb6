#include "ui/app_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

namespace AppWindow {

QQuickWindow* find(const QQmlApplicationEngine& engine)
{
    const auto roots = engine.rootObjects();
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
        const QRect area = screen->availableGeometry();
        window->setPosition(area.x() + (area.width() - window->width()) / 2,
                            area.y() + (area.height() - window->height()) / 2);
    }
    window->show();
    window->requestActivate();
}

} // namespace AppWindow
