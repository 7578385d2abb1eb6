#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include <QAbstractListModel>
#include <QVariantMap>

// One statistics tab's loaded records (stock in or stock out), with the
// figures its totals row shows. A next page is appended as inserted rows, so
// the list keeps its place while it grows.
class StatisticsRecordModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY totalsChanged)
    Q_PROPERTY(bool isStockOut READ isStockOut NOTIFY totalsChanged)
    // "当前筛选 N 条出库记录"
    Q_PROPERTY(QString totalsText READ totalsText NOTIFY totalsChanged)
    // "数量合计: x   金额合计: y"
    Q_PROPERTY(QString sumsText READ sumsText NOTIFY totalsChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        KindRole,
        ImageUrlRole,
        HasSpecsRole,
        IsSerialRole,
        IsFreshRole,
        IsWeighedRole,
        LineRole,       // party, or the mark when the party is blank, then the time
        CountTextRole,  // count form
        UnitPriceRole,  // price ÷ count, two decimals; 0.00 without a positive count
        TotalRole,      // price, two decimals
    };

    explicit StatisticsRecordModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The tab's records. When `records` begins with the rows shown (a next
    // page arrived) only the new rows are inserted.
    void setRecords(const QList<WarehouseRecord>& records, bool isStockOut);

    const QList<WarehouseRecord>& records() const { return m_records; }
    int count() const { return int(m_records.size()); }
    bool isStockOut() const { return m_isStockOut; }
    QString totalsText() const;
    QString sumsText() const;
    double quantitySum() const { return m_quantitySum; }
    double amountSum() const { return m_amountSum; }

    // Line under the name: the party (or the mark when it is blank), two spaces, the time.
    static QString lineOf(const WarehouseRecord& record);
    static QString unitPriceOf(const WarehouseRecord& record);

    // What the detail page shows of one record: title, the count line, the
    // label/value rows (zh/en pairs) and the specification entries.
    static QVariantMap detailOf(const WarehouseRecord& record, bool isStockOut, const QString& currency,
                                const QString& weightUnit);

signals:
    void totalsChanged();

private:
    void addSums(qsizetype from);

    QList<WarehouseRecord> m_records;
    bool m_isStockOut = false;
    double m_quantitySum = 0;
    double m_amountSum = 0;
};
