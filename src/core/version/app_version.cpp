/*
 * Derives the version name and its comparable code from the build's version text, or from the
 * newest history entry when that text is blank. The code is always computed from the chosen name,
 * so the two agree. The history has to be loaded before installed() is called for its fallback to
 * be useful.
 */
#include "version/app_version.h"

#include "version/version_history.h"

#include <QStringList>

#ifndef STOCKMERE_VERSION
#define STOCKMERE_VERSION ""
#endif

QString AppVersion::text() const
{
    return QStringLiteral("%1(%2)").arg(name).arg(code);
}

int AppVersion::codeOf(const QString& name)
{
    const QStringList parts = name.trimmed().split(QLatin1Char('.'));
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        const QString& part = parts[i];
        qsizetype start = 0;
        while (start < part.size() && !part[start].isDigit())
            ++start;
        qsizetype end = start;
        // Bounded so an absurd part cannot overflow the code.
        while (end < part.size() && part[end].isDigit() && end - start < 6)
            ++end;
        // A part without digits leaves an empty slice, which toInt reads as 0: "2.x.1" gives
        // 20001.
        numbers[i] = part.mid(start, end - start).toInt();
    }
    return numbers[0] * 10000 + numbers[1] * 100 + numbers[2];
}

AppVersion AppVersion::from(const QString& packageVersion, const QString& fallbackName)
{
    AppVersion version;
    version.name = packageVersion.trimmed().isEmpty() ? fallbackName.trimmed() : packageVersion.trimmed();
    version.code = codeOf(version.name);
    return version;
}

QString AppVersion::buildVersion()
{
    return QStringLiteral(STOCKMERE_VERSION);
}

AppVersion AppVersion::installed(const VersionHistory& history)
{
    return from(buildVersion(), history.currentVersion());
}
