/*
 * Maps icon file names to paths with one recursive scan, so lookups never touch the disk. Files
 * added or removed later are noticed only after another reindex.
 */
#include "sync/icon_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

void IconStore::init(const QString& supportDirectory)
{
    m_directory = QDir(supportDirectory).filePath(kDirectoryName);
    reindex();
}

void IconStore::reindex()
{
    m_index.clear();
    if (m_directory.isEmpty() || !QFileInfo(m_directory).isDir())
        return;
    QDirIterator it(m_directory, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        // A name that occurs in several subfolders keeps the path met last.
        m_index.insert(name, path);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // "a_1.b.png" is also found as "a_1.b". Requiring a dot past the first position keeps
        // ".png" from adding an empty key.
        if (dot > 0)
            m_index.insert(name.left(dot), path);
    }
}

std::optional<QString> IconStore::pathFor(const QString& kind, const QString& name) const
{
    if (m_index.isEmpty())
        return std::nullopt;
    const auto found = m_index.constFind(kind + QLatin1Char('_') + name);
    if (found == m_index.constEnd())
        return std::nullopt;
    return *found;
}
