#pragma once

#include <QString>
#include <QStringList>

// Settings of the update flow. Defaults are built in; "update_settings.json"
// in the support directory overrides them (keys "linuxInstallCommand": a list
// of program and arguments where "{file}" stands for the package,
// "appStorePageUrl", "appStoreHosts").
struct UpdateSettings {
    static inline const QString kFileName = QStringLiteral("update_settings.json");
    static inline const QString kFilePlaceholder = QStringLiteral("{file}");

    // Program first; never run through a shell.
    QStringList linuxInstallCommand;
    QString appStorePageUrl = QStringLiteral("https://apps.apple.com/app/stockmere");
    QStringList appStoreHosts {QStringLiteral("apps.apple.com"), QStringLiteral("itunes.apple.com"),
                               QStringLiteral("apps.mzstatic.com")};

    // pkexec apt-get install -y {file} where pkexec exists, else xdg-open {file}.
    static QStringList defaultLinuxInstallCommand();
    static UpdateSettings load(const QString& supportDirectory);
};
