#include "utils/smr_time.h"

#include <chrono>
#include <cmath>
#include <optional>

namespace {

// Milliseconds are told from seconds by their length alone, as the server's
// 13-digit millisecond stamps and 10-digit second stamps differ.
constexpr qsizetype kMillisecondTextLength = 13;

// Dates exist within ±10^8 days of the epoch (the ECMAScript range); past that
// a stamp is garbage, not a far-future booking.
constexpr double kMaxEpochMilliseconds = 8.64e15;

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// A decimal number as written by people and servers: optional sign, digits
// with an optional fraction, optional exponent. Hexadecimal, "inf" and "nan"
// are not numbers here.
std::optional<double> parseDecimal(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto isDigit = [&](qsizetype k) { return k < n && text.at(k) >= u'0' && text.at(k) <= u'9'; };

    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != n)
        return std::nullopt;

    bool ok = false;
    const double value = text.toDouble(&ok);
    // toDouble refuses overflow; that is not a usable time either.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

struct Stamp {
    double value;
    bool inMilliseconds;
};

// The positive number a time-stamp text holds, and whether it counts milliseconds.
std::optional<Stamp> readStamp(const QString& text)
{
    const QString trimmedText = text.trimmed();
    if (trimmedText.isEmpty())
        return std::nullopt;
    const std::optional<double> value = parseDecimal(trimmedText);
    if (!value || *value <= 0)
        return std::nullopt;
    return Stamp {*value, trimmedText.size() == kMillisecondTextLength};
}

} // namespace

QString SmrTime::recordTime(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-'
        + twoDigits(date.day()) + u' ' + twoDigits(clock.hour()) + u':'
        + twoDigits(clock.minute()) + u':' + twoDigits(clock.second()) + u'.'
        + QStringLiteral("%1").arg(clock.msec(), 3, 10, QLatin1Char('0'));
}

QString SmrTime::storageTime(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return QString::number(date.year()) + u'.' + twoDigits(date.month()) + u'.'
        + twoDigits(date.day()) + u' ' + twoDigits(clock.hour()) + u':'
        + twoDigits(clock.minute());
}

qint64 SmrTime::nowSeconds()
{
    using namespace std::chrono;
    return floor<seconds>(system_clock::now()).time_since_epoch().count();
}

qint64 SmrTime::toSeconds(const QString& text)
{
    const std::optional<Stamp> stamp = readStamp(text);
    if (!stamp)
        return 0;
    const double rounded = std::round(stamp->inMilliseconds ? stamp->value / 1000.0 : stamp->value);
    // Beyond qint64 there is no time to give; converting would be undefined.
    if (rounded >= 9.2e18)
        return 0;
    return static_cast<qint64>(rounded);
}

QString SmrTime::formatSeconds(const QString& text)
{
    const QString dash = QStringLiteral("-");
    const std::optional<Stamp> stamp = readStamp(text);
    if (!stamp)
        return dash;
    const double milliseconds = std::round(stamp->inMilliseconds ? stamp->value : stamp->value * 1000.0);
    if (!(milliseconds <= kMaxEpochMilliseconds))
        return dash;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds));
    if (!time.isValid())
        return dash;
    return storageTime(time);
}
