#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The shop's goods icons unpacked in "HZTImage", found by kind and name. One
// instance for the process, created with the other shared objects.
class IconStore {
public:
    static inline const QString kDirectoryName = QStringLiteral("HZTImage");

    // Sets the directory (support directory + "/HZTImage") and indexes it.
    void init(const QString& supportDirectory);
    // Rebuilds the index from the directory; a missing directory gives an empty index.
    void reindex();
    // The file for kind + "_" + name, matched exactly, with or without its extension.
    std::optional<QString> pathFor(const QString& kind, const QString& name) const;

    const QString& directory() const { return m_directory; }
    qsizetype size() const { return m_index.size(); }

private:
    QString m_directory;
    QHash<QString, QString> m_index;
};
