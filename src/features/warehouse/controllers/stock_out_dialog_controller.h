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

// The stock-out dialog: one goods of the inventory, its detail, the quantity
// by specification, batch, serial code or plainly, a price, a customer and a
// remark; checked against the stock and booked through the dashboard.
class StockOutDialogController : public BookingForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DashboardController* dashboard MEMBER m_dashboard NOTIFY changed)
    Q_PROPERTY(bool isZh MEMBER m_isZh NOTIFY changed)
    Q_PROPERTY(bool seeded READ seeded NOTIFY changed)
    Q_PROPERTY(QString seedLabel READ seedLabel NOTIFY changed)
    Q_PROPERTY(QStringList goodsLabels READ goodsLabels NOTIFY goodsListChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE selectGoods NOTIFY changed)
    Q_PROPERTY(bool hasGoods READ hasGoods NOTIFY changed)
    Q_PROPERTY(bool loadingDetail READ loadingDetail NOTIFY changed)
    // "spec", "batch", "serial" or "plain"; "" while no detail is there.
    Q_PROPERTY(QString form READ form NOTIFY changed)
    // Its own signal, so typing into a row does not rebuild the rows.
    // spec: {label, stock, text}; batch: {id, expiry, stock, text}; serial: {code, checked}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY detailChanged)
    // The rows of one form each (empty for the others), so each box has a model that only changes with the goods.
    Q_PROPERTY(QVariantList specRows READ specRows NOTIFY detailChanged)
    Q_PROPERTY(QVariantList batchRows READ batchRows NOTIFY detailChanged)
    Q_PROPERTY(QVariantList serialRows READ serialRows NOTIFY detailChanged)
    Q_PROPERTY(QString quantity READ quantity WRITE setQuantity NOTIFY changed)
    Q_PROPERTY(QString unitPrice READ unitPrice WRITE setUnitPrice NOTIFY changed)
    Q_PROPERTY(QString remark MEMBER m_remark NOTIFY changed)
    Q_PROPERTY(QString customer READ customer NOTIFY changed)
    Q_PROPERTY(QStringList customers READ customers NOTIFY changed)
    Q_PROPERTY(bool allowDecimal READ allowDecimal NOTIFY changed)
    Q_PROPERTY(int decimalPlaces READ decimalPlaces NOTIFY changed)
    Q_PROPERTY(double stock READ stock NOTIFY changed)
    Q_PROPERTY(QString stockText READ stockText NOTIFY changed)
    Q_PROPERTY(bool hasUnit READ hasUnit NOTIFY changed)
    Q_PROPERTY(QString unitHelp READ unitHelp NOTIFY changed)
    Q_PROPERTY(QString firstUnit READ firstUnit NOTIFY changed)
    // "/箱" after the unit price while unit prices are on, else "".
    Q_PROPERTY(QString priceUnit READ priceUnit NOTIFY changed)
    Q_PROPERTY(QString secondUnit READ secondUnit NOTIFY changed)
    Q_PROPERTY(double unitFactor READ unitFactor NOTIFY changed)
    Q_PROPERTY(QString goodsName READ goodsName NOTIFY changed)
    Q_PROPERTY(QString outCountText READ outCountText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)

public:
    explicit StockOutDialogController(QObject* parent = nullptr);

    // Opens for the goods of this kind and name, or (both empty) for the first goods.
    Q_INVOKABLE void start(const QString& seedKind = {}, const QString& seedName = {});
    void selectGoods(int index);
    Q_INVOKABLE void setRowText(int row, const QString& text);
    Q_INVOKABLE void setCodeChecked(const QString& code, bool checked);
    Q_INVOKABLE void chooseCustomer(const QString& name);
    // A total from the unit count dialog, in the dialog's number form.
    Q_INVOKABLE void applyUnitCount(double total);
    Q_INVOKABLE void submit();

    bool seeded() const { return m_seeded; }
    QString seedLabel() const;
    QStringList goodsLabels() const { return m_goodsLabels; }
    int selectedIndex() const { return m_selected; }
    bool hasGoods() const { return m_selected >= 0; }
    bool loadingDetail() const { return m_loadingDetail; }
    QString form() const;
    QVariantList rows() const;
    QVariantList specRows() const { return form() == QLatin1String("spec") ? rows() : QVariantList(); }
    QVariantList batchRows() const { return form() == QLatin1String("batch") ? rows() : QVariantList(); }
    QVariantList serialRows() const { return form() == QLatin1String("serial") ? rows() : QVariantList(); }
    QString quantity() const { return m_quantity; }
    void setQuantity(const QString& text);
    QString unitPrice() const { return m_unitPrice; }
    void setUnitPrice(const QString& text);
    QString customer() const { return m_customer; }
    QStringList customers() const { return m_customers; }
    bool allowDecimal() const { return m_detail && m_detail->isWeighed; }
    int decimalPlaces() const;
    double stock() const;
    QString stockText() const;
    bool hasUnit() const { return m_detail && m_detail->hasUnit(); }
    QString unitHelp() const;
    QString firstUnit() const { return m_detail ? m_detail->firstUnit : QString(); }
    QString priceUnit() const;
    QString secondUnit() const { return m_detail ? m_detail->secondUnit : QString(); }
    double unitFactor() const { return m_detail ? m_detail->unitNum : 0; }
    QString goodsName() const { return m_goods ? m_goods->goodsName : QString(); }
    double outCount() const;
    QString outCountText() const;
    QString totalText() const;
    bool canConfirm() const { return hasGoods() && !m_loadingDetail && canBook(); }

    // The input the dialog books, or the refusal text (in the dialog's language).
    std::variant<StockOutInput, QString> validate() const;

signals:
    void goodsListChanged();
    void detailChanged();

private:
    QString tr2(const char* zh, const char* en) const;
    QString fmt(double value) const;
    void loadDetail();
    QCoro::Task<> book(StockOutInput input);

    QPointer<DashboardController> m_dashboard;
    bool m_isZh = true;
    bool m_seeded = false;
    QList<WarehouseRecord> m_inventory;
    QStringList m_goodsLabels;
    int m_selected = -1;
    std::optional<WarehouseRecord> m_goods;
    std::optional<ProductDetail> m_detail;
    bool m_loadingDetail = false;
    QString m_unitPrice = QStringLiteral("0");
    QString m_quantity;
    QString m_remark;
    QStringList m_rowTexts; // per specification or batch
    QStringList m_chosenCodes; // in the order they were chosen
    QStringList m_customers;
    QString m_customer;
};
