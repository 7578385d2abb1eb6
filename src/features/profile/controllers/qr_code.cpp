/*
 * Encodes text into a grid of dark and light modules with libqrencode and paints that grid. One
 * painting routine serves both the image made for saving and the item on screen, so the two look
 * alike. The item keeps its grid and encodes again only when its text changes, not on each
 * repaint.
 */
#include "qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {
// The standard's quiet zone, in modules.
constexpr int kQuietModules = 4;

void paintModules(QPainter& painter, const QList<QList<bool>>& grid, const QRectF& area)
{
    painter.fillRect(area, Qt::white);
    const int count = int(grid.size()) + 2 * kQuietModules;
    // The quiet zone counts on both sides: a grid of 21 gives 29 modules, so at 720 pixels a
    // module is about 24.8 wide and the first one starts near 99.3.
    const qreal module = std::min(area.width(), area.height()) / count;
    // The smaller side sets the module size; the code is centred along the longer one.
    const QPointF origin(area.x() + (area.width() - module * count) / 2 + module * kQuietModules,
                         area.y() + (area.height() - module * count) / 2 + module * kQuietModules);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < grid.size(); ++y) {
        for (int x = 0; x < grid.at(y).size(); ++x) {
            if (grid.at(y).at(x))
                // A hair of overlap keeps seams from showing between modules at fractional sizes.
                painter.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module + 0.02, module + 0.02));
        }
    }
}

} // namespace

QList<QList<bool>> QrCode::modules(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits. The result comes from C code
    // and must be released with QRcode_free, which the deleter does on each way out.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    QList<QList<bool>> grid;
    grid.reserve(code->width);
    for (int y = 0; y < code->width; ++y) {
        QList<bool> row;
        row.reserve(code->width);
        // Rows lie one after another in the data; only the lowest bit of a byte tells dark from
        // light.
        for (int x = 0; x < code->width; ++x)
            row.append(code->data[y * code->width + x] & 0x01);
        grid.append(row);
    }
    return grid;
}

QImage QrCode::render(const QString& text, int size)
{
    const auto grid = modules(text);
    if (grid.isEmpty() || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintModules(painter, grid, QRectF(0, 0, size, size));
    return image;
}

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void QrCodeItem::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // The grid is replaced before the signal, because `valid` shares textChanged and is read from
    // it.
    m_modules = QrCode::modules(text);
    emit textChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter)
{
    if (m_modules.isEmpty())
        return;
    paintModules(*painter, m_modules, QRectF(0, 0, width(), height()));
}
