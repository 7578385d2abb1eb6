/*
 * Serves the change log entries to a view as a flat, read-only list. setEntries() swaps the whole
 * list inside a model reset, and data() answers each role from m_entries under the names
 * roleNames() gives to QML.
 */
#include "features/update/models/version_history_model.h"

#include <QVariantMap>

VersionHistoryModel::VersionHistoryModel(QObject* parent) : QAbstractListModel(parent) {}

void VersionHistoryModel::setEntries(QList<VersionHistory::Entry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int VersionHistoryModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no child rows, so a valid parent counts 0.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant VersionHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const VersionHistory::Entry& entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case VersionRole:
        return entry.version;
    case DateRole:
        return entry.date;
    case SummaryRole:
        return entry.summary;
    // Derived from the position alone: row 0 counts as current, so setEntries() needs the newest
    // entry first.
    case CurrentRole:
        return index.row() == 0;
    // The sections become a list of maps, so that QML can read title and items as plain
    // properties.
    case SectionsRole: {
        QVariantList sections;
        for (const VersionHistory::Section& section : entry.sections)
            sections.append(QVariantMap{{QStringLiteral("title"), section.title},
                                        {QStringLiteral("items"), section.items}});
        return sections;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> VersionHistoryModel::roleNames() const
{
    return {{VersionRole, "version"}, {DateRole, "date"},       {SummaryRole, "summary"},
            {SectionsRole, "sections"}, {CurrentRole, "current"}};
}
