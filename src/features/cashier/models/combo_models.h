#pragma once

#include "features/cashier/models/combination_model.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// Tiles of combinations or pre-stock orders; pre-stock orders are shown by
// state (pending or done).
class ComboTileModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SummaryRole,
        LinesRole,
        DoneRole,
    };

    explicit ComboTileModel(QObject* parent = nullptr);

    void setOwners(QList<CombinationModel> owners, QList<bool> done);
    // Only the owners whose done flag equals `done`; off shows every owner.
    void setDoneFilter(std::optional<bool> done);
    // The owner of a shown row, or null.
    const CombinationModel* ownerAt(int row) const;
    bool doneAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "2 种商品  ¥13.00" and "可乐×2，雪碧×1.50".
    static QString summaryText(const CombinationModel& owner);
    static QString linesText(const QList<CombinationGoodsItem>& goods);

private:
    void refilter();

    QList<CombinationModel> m_owners;
    QList<bool> m_done;
    std::optional<bool> m_filter;
    QVector<int> m_rows;
};

// The lines of the edit dialog's working copy.
class ComboLineModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
    };

    explicit ComboLineModel(QObject* parent = nullptr);

    const QList<CombinationGoodsItem>& lines() const { return m_lines; }
    void setLines(QList<CombinationGoodsItem> lines);
    void append(const CombinationGoodsItem& line);
    void removeAt(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<CombinationGoodsItem> m_lines;
};
