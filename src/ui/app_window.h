#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace AppWindow {

// The application's top-level window, once Main.qml is loaded.
QQuickWindow* find(const QQmlApplicationEngine& engine);

// Restores the window to 1280 × 820 on the screen under the mouse pointer,
// centred in its free area, then shows and focuses it.
void placeAndShow(QQuickWindow* window);

// Closes every dialog, sheet and menu open over the pages; returns how many.
// Used when the database was replaced, so none keeps showing the old data.
int closeOpenPopups(QQuickWindow* window);

} // namespace AppWindow
