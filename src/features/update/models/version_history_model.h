#pragma once

#include "version/version_history.h"

#include <QAbstractListModel>

// The entries of the built-in change log for the version history view,
// newest first; the first one is the current version.
class VersionHistoryModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        VersionRole = Qt::UserRole + 1,
        DateRole,
        SummaryRole,
        // A list of {title, items}; the first entry's sections carry one shared title.
        SectionsRole,
        CurrentRole,
    };

    explicit VersionHistoryModel(QObject* parent = nullptr);

    void setEntries(QList<VersionHistory::Entry> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<VersionHistory::Entry> m_entries;
};
