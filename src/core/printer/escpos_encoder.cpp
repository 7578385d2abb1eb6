/*
 * Turns print calls into ESC/POS commands by appending bytes to one growing buffer, which the
 * caller reads with bytes() once the ticket is complete. Most methods return the encoder for
 * chaining; code128() returns a bool, because it can refuse its data. Modes such as bold or double
 * size stay on for what follows until a later call turns them off.
 */
#include "printer/escpos_encoder.h"

#include <QStringEncoder>

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char FS = 0x1c;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitRun(const QByteArray& data, qsizetype from)
{
    int run = 0;
    while (from + run < data.size() && isDigit(data[from + run]))
        ++run;
    return run;
}

} // namespace

// The reset has to come first, since it would also clear the Chinese mode that the text bytes rely
// on.
EscPosEncoder& EscPosEncoder::init()
{
    m_bytes.append(ESC).append('@');
    m_bytes.append(FS).append('&');
    return *this;
}

EscPosEncoder& EscPosEncoder::align(Align align)
{
    m_bytes.append(ESC).append('a').append(char(align));
    return *this;
}

EscPosEncoder& EscPosEncoder::bold(bool on)
{
    m_bytes.append(ESC).append('E').append(char(on ? 1 : 0));
    return *this;
}

EscPosEncoder& EscPosEncoder::doubleSize(bool on)
{
    // GS ! for the ASCII font, FS ! for the Chinese one.
    m_bytes.append(GS).append('!').append(char(on ? 0x11 : 0x00));
    m_bytes.append(FS).append('!').append(char(on ? 0x0c : 0x00));
    return *this;
}

// A line break counts as a control character and becomes a space too, so only line() ends a line,
// after the cleaning. raw() skips the cleaning.
EscPosEncoder& EscPosEncoder::text(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    m_bytes.append(gb18030(clean));
    return *this;
}

EscPosEncoder& EscPosEncoder::line(const QString& text)
{
    this->text(text);
    m_bytes.append('\n');
    return *this;
}

EscPosEncoder& EscPosEncoder::feed(int lines)
{
    m_bytes.append(ESC).append('d').append(char(qBound(0, lines, 255)));
    return *this;
}

EscPosEncoder& EscPosEncoder::cut()
{
    m_bytes.append(GS).append('V').append(char(66)).append(char(3));
    return *this;
}

EscPosEncoder& EscPosEncoder::drawerKick()
{
    // t1, t2 in 2 ms steps.
    m_bytes.append(ESC).append('p').append(char(0)).append(char(25)).append(char(250));
    return *this;
}

// Picks a code set for each stretch and counts symbols on the way, because the width depends on
// them and not on the byte count. In 12345 the run is odd, so 1 goes out in set B and 23 and 45
// follow as pairs in set C: two set codes and three data symbols make 5, and (5 + 1) * 11 + 13 +
// 20 gives 99 modules.
QByteArray EscPosEncoder::code128Data(const QByteArray& data, int* modules)
{
    QByteArray out;
    int symbols = 0;
    char set = 0;
    for (qsizetype at = 0; at < data.size();) {
        const char c = data[at];
        if (c < 0x20 || c > 0x7e)
            return {};
        const int run = digitRun(data, at);
        // Code set C packs two digits a symbol: worth a switch from four digits
        // on, or for data of digits alone. An odd run leaves its first digit in B.
        const bool useC = (run >= 4 || (set == 0 && run == data.size())) && run % 2 == 0;
        if (useC) {
            const int pairs = run / 2;
            if (set != 'C') {
                out.append("{C");
                ++symbols; // start or code switch
                set = 'C';
            }
            for (int i = 0; i < pairs; ++i) {
                out.append(char((data[at] - '0') * 10 + (data[at + 1] - '0')));
                at += 2;
                ++symbols;
            }
            continue;
        }
        if (set != 'B') {
            out.append("{B");
            ++symbols;
            set = 'B';
        }
        if (c == '{')
            out.append("{{"); // the printer's escape for a literal brace
        else
            out.append(c);
        ++symbols;
        ++at;
    }
    if (modules)
        *modules = (symbols + 1) * 11 + 13 + 20; // + check symbol, stop, quiet zones
    return out;
}

bool EscPosEncoder::code128(const QByteArray& data, int maxDots, int heightDots)
{
    int modules = 0;
    const QByteArray encoded = code128Data(data, &modules);
    if (encoded.isEmpty() || encoded.size() > 255 || modules <= 0)
        return false;
    // Bars narrower than 2 dots are refused: on 384 dots, 187 modules give 2, while 193 give 1 and
    // fail.
    const int moduleDots = qMin(3, maxDots / modules);
    if (moduleDots < 2)
        return false;
    m_bytes.append(GS).append('h').append(char(qBound(1, heightDots, 255)));
    m_bytes.append(GS).append('w').append(char(moduleDots));
    m_bytes.append(GS).append('H').append(char(2)); // text below
    // The size goes out in one byte ahead of the data, hence the limit of 255 above. It also lets
    // the digit pair 00 pass as a zero byte without ending the data.
    m_bytes.append(GS).append('k').append(char(73)).append(char(encoded.size())).append(encoded);
    m_bytes.append('\n');
    return true;
}

EscPosEncoder& EscPosEncoder::qrCode(const QByteArray& data, int moduleDots)
{
    auto command = [this](char function, const QByteArray& parameters) {
        // The length counts '1' and the function besides the parameters, low byte first: 7000 data
        // bytes and the leading 0 make 7003, sent as 0x5b 0x1b.
        const int length = int(parameters.size()) + 2;
        m_bytes.append(GS).append('(').append('k').append(char(length & 0xff)).append(char(length >> 8));
        m_bytes.append('1').append(function).append(parameters);
    };
    // The explicit size keeps the zero byte, at which a plain string literal would end.
    command('A', QByteArray("2\0", 2));                      // model 2
    command('C', QByteArray(1, char(qBound(1, moduleDots, 16)))); // module size
    command('E', QByteArray("1"));                           // error level M
    command('P', QByteArray("0") + data.left(7000));         // store
    command('Q', QByteArray("0"));                           // print
    m_bytes.append('\n');
    return *this;
}

EscPosEncoder& EscPosEncoder::raw(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    return *this;
}

QByteArray EscPosEncoder::gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Default);
    if (!encoder.isValid()) {
        // Without ICU only ASCII can be trusted to print.
        QByteArray out;
        for (QChar c : text)
            out.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
        return out;
    }
    return encoder.encode(text);
}

int EscPosEncoder::columns(const QString& text)
{
    int width = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
            ++at;
        // A surrogate pair was stepped over as one character, so it adds 2 and not 4.
        width += c.unicode() < 0x80 ? 1 : 2;
    }
    return width;
}
