#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include "booking_form.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

class DashboardController;

// The restock dialog: more stock of a goods that exists, in the form its
// kind needs (specifications, a dated batch, serial codes or a plain count),
// booked through the dashboard as a restock.
class RestockDialogController : public BookingForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DashboardController* dashboard MEMBER m_dashboard NOTIFY changed)
    Q_PROPERTY(bool isZh MEMBER m_isZh NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString goodsLabel READ goodsLabel NOTIFY changed)
    Q_PROPERTY(QString goodsName READ goodsName NOTIFY changed)
    // "spec", "date", "serial" or "normal".
    Q_PROPERTY(QString form READ form NOTIFY changed)
    Q_PROPERTY(bool allowDecimal READ allowDecimal NOTIFY changed)
    Q_PROPERTY(int decimalPlaces READ decimalPlaces NOTIFY changed)
    Q_PROPERTY(QString quantity MEMBER m_quantity NOTIFY changed)
    Q_PROPERTY(QString purchasePrice MEMBER m_purchasePrice NOTIFY changed)
    Q_PROPERTY(QString salePrice MEMBER m_salePrice NOTIFY changed)
    Q_PROPERTY(QString serialPrice MEMBER m_serialPrice NOTIFY changed)
    Q_PROPERTY(QString remark MEMBER m_remark NOTIFY changed)
    Q_PROPERTY(QString expiry READ expiry NOTIFY changed)
    Q_PROPERTY(QString supplier READ supplier NOTIFY changed)
    Q_PROPERTY(QStringList suppliers READ suppliers NOTIFY changed)
    // {color, size, qty, price} per specification row.
    Q_PROPERTY(QVariantList specRows READ specRows NOTIFY rowsChanged)
    Q_PROPERTY(QStringList colorChoices READ colorChoices NOTIFY changed)
    Q_PROPERTY(QStringList sizeChoices READ sizeChoices NOTIFY changed)
    // {code, price, tags} per serial entry.
    Q_PROPERTY(QVariantList snEntries READ snEntryList NOTIFY rowsChanged)
    Q_PROPERTY(QString specQuantityText READ specQuantityText NOTIFY changed)
    Q_PROPERTY(QString specPricesText READ specPricesText NOTIFY changed)
    Q_PROPERTY(QString specTotalText READ specTotalText NOTIFY changed)
    Q_PROPERTY(bool hasUnit READ hasUnit NOTIFY changed)
    Q_PROPERTY(QString unitHelp READ unitHelp NOTIFY changed)
    Q_PROPERTY(QString firstUnit READ firstUnit NOTIFY changed)
    // "/箱" after the prices while unit prices are on, else "".
    Q_PROPERTY(QString priceUnit READ priceUnit NOTIFY changed)
    Q_PROPERTY(QString secondUnit READ secondUnit NOTIFY changed)
    Q_PROPERTY(double unitFactor READ unitFactor NOTIFY changed)

public:
    explicit RestockDialogController(QObject* parent = nullptr);

    // Reads the goods of this kind and name from the dashboard's inventory.
    Q_INVOKABLE void start(const QString& kind, const QString& name);
    Q_INVOKABLE void addSpecRow();
    Q_INVOKABLE void removeSpecRow(int row);
    // field: "color", "size", "qty" or "price".
    Q_INVOKABLE void setSpecRow(int row, const QString& field, const QString& value);
    // A date as "yyyy-MM-dd" from the date picker.
    Q_INVOKABLE void setExpiryDate(const QString& isoDate);
    Q_INVOKABLE void chooseSupplier(const QString& name);
    Q_INVOKABLE void applyUnitCount(double total);
    // Adds a serial entry; answers the refusal text, or "" when it was added.
    Q_INVOKABLE QString addSnEntry(const QString& code, const QString& price, const QString& tags);
    Q_INVOKABLE void removeSnEntry(int row);
    Q_INVOKABLE void submit();

    bool loading() const { return m_loading; }
    QString goodsLabel() const;
    QString goodsName() const { return m_goods ? m_goods->goodsName : QString(); }
    QString form() const;
    bool allowDecimal() const { return m_detail && m_detail->isWeighed; }
    int decimalPlaces() const;
    QString expiry() const { return m_expiry; }
    QString supplier() const { return m_supplier; }
    QStringList suppliers() const { return m_suppliers; }
    QVariantList specRows() const;
    QStringList colorChoices() const;
    QStringList sizeChoices() const;
    QVariantList snEntryList() const;
    QString specQuantityText() const;
    QString specPricesText() const;
    QString specTotalText() const;
    bool hasUnit() const { return m_detail && m_detail->hasUnit(); }
    QString unitHelp() const;
    QString firstUnit() const { return m_detail ? m_detail->firstUnit : QString(); }
    QString priceUnit() const;
    QString secondUnit() const { return m_detail ? m_detail->secondUnit : QString(); }
    double unitFactor() const { return m_detail ? m_detail->unitNum : 0; }

    std::variant<StockInInput, QString> validate() const;

signals:
    // Rows added or removed; typing into a row only sends changed().
    void rowsChanged();

private:
    struct SpecRow {
        QString color;
        QString size;
        QString qty;
        QString price;
    };
    QString tr2(const char* zh, const char* en) const;
    QString fmt(double value) const;
    QCoro::Task<> book(StockInInput input);

    QPointer<DashboardController> m_dashboard;
    bool m_isZh = true;
    bool m_loading = true;
    std::optional<WarehouseRecord> m_goods;
    std::optional<ProductDetail> m_detail;
    QSet<QString> m_codesInStock;
    QString m_quantity;
    QString m_purchasePrice;
    QString m_salePrice;
    QString m_serialPrice;
    QString m_remark;
    QList<SpecRow> m_specRows;
    QList<StockInSnEntry> m_snEntries;
    QString m_expiry;
    QStringList m_suppliers;
    QString m_supplier;
};
