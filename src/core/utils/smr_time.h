#pragma once

#include <QDateTime>
#include <QString>

// Time stamps in the text forms the shared database columns and the server use.
// All forms are in local time; the year is written with as many digits as it has.
class SmrTime {
public:
    // "2024-03-05 09:07:02.045": creation and update columns. Empty for an invalid time.
    static QString recordTime(const QDateTime& time = QDateTime::currentDateTime());
    // "2024.03.05 09:07": booking times shown to users. Empty for an invalid time.
    static QString storageTime(const QDateTime& time = QDateTime::currentDateTime());

    // Whole seconds since the Unix epoch, rounded down.
    static qint64 nowSeconds();

    // Seconds since the epoch from a server time stamp in seconds, or in
    // milliseconds when the text is 13 characters long; halves round away from
    // zero. Anything that is not a positive finite decimal number gives 0.
    static qint64 toSeconds(const QString& text);

    // A server time stamp (as for toSeconds) shown in the storageTime form, or
    // "-" when there is no time to show.
    static QString formatSeconds(const QString& text);
};
