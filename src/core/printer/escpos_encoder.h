#pragma once

#include <QByteArray>
#include <QString>

// Builds the byte stream of an ESC/POS thermal printer. Text goes out in
// GB18030 with the printer in its Chinese mode, so every non-ASCII character
// prints two columns wide and ASCII one.
class EscPosEncoder {
public:
    enum class Align { Left = 0, Center = 1, Right = 2 };

    // Printer reset followed by the Chinese character mode.
    EscPosEncoder& init();
    EscPosEncoder& align(Align align);
    EscPosEncoder& bold(bool on);
    EscPosEncoder& doubleSize(bool on);
    // Control characters in the text become spaces: a goods name must never
    // turn into a printer command.
    EscPosEncoder& text(const QString& text);
    EscPosEncoder& line(const QString& text = {});
    EscPosEncoder& feed(int lines);
    // Feeds past the cutter and cuts (partial cut).
    EscPosEncoder& cut();
    // The drawer pulse on pin 2: 50 ms on, 500 ms off.
    EscPosEncoder& drawerKick();
    // CODE128 (code sets B and C) with its text below; false and nothing
    // written when the data holds characters outside printable ASCII or is too
    // wide for `maxDots`.
    bool code128(const QByteArray& data, int maxDots, int heightDots = 80);
    // A QR code (model 2, error level M) of UTF-8 data.
    EscPosEncoder& qrCode(const QByteArray& data, int moduleDots = 6);
    EscPosEncoder& raw(const QByteArray& bytes);

    const QByteArray& bytes() const { return m_bytes; }

    // The GB18030 bytes of a text ("?" for what the encoding cannot hold).
    static QByteArray gb18030(const QString& text);
    // The printed width in columns: one for ASCII, two for everything else.
    static int columns(const QString& text);
    // The printer's data for CODE128 (with code set switches) and its width in modules;
    // empty when the data holds characters outside printable ASCII.
    static QByteArray code128Data(const QByteArray& data, int* modules);

private:
    QByteArray m_bytes;
};
