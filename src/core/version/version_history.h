#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The built-in change log, newest version first.
class VersionHistory {
public:
    static inline const QString kAssetPath = QStringLiteral(":/assets/jsons/version_history.json");
    static inline const QString kNoVersion = QStringLiteral("1.0.0");

    struct Section {
        QString title;
        QStringList items;
    };
    struct Entry {
        QString version;
        QString date;
        QString summary;
        QList<Section> sections;
    };

    explicit VersionHistory(QString assetPath = kAssetPath);

    // Reads the asset once; later calls keep what was read.
    void init();
    // Reads the asset again.
    void reload();
    bool isLoaded() const { return m_loaded; }

    const QList<Entry>& entries() const { return m_entries; }
    // The newest version name, "1.0.0" when the history is empty.
    QString currentVersion() const;

    // The text that stands for "{platform}" in the summaries.
    static QString platformLabel();
    // A history from the asset's JSON text; anything unreadable gives none.
    static QList<Entry> parse(const QByteArray& json);

private:
    QString m_assetPath;
    QList<Entry> m_entries;
    bool m_loaded = false;
};
