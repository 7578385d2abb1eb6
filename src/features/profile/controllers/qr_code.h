#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// QR codes of a text, drawn black on white through libqrencode.
namespace QrCode {
// The module grid of `text` (true = dark), empty when it cannot be encoded.
QList<QList<bool>> modules(const QString& text);
// A square image of `size` pixels with a quiet zone, or a null image.
QImage render(const QString& text, int size);
} // namespace QrCode

// Draws the QR code of `text` filling the item.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool valid() const { return !m_modules.isEmpty(); }
    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    QList<QList<bool>> m_modules;
};
