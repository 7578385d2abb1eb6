#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include "booking_form.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <variant>

class DashboardController;

// The stock-in page for new goods of one type: the form's state, its side
// data (kinds, units, suppliers, colours and sizes), its checks and the
// booking through the dashboard.
class StockInPageController : public BookingForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DashboardController* dashboard MEMBER m_dashboard NOTIFY changed)
    // "normal", "spec", "date" or "serial".
    Q_PROPERTY(QString goodsType READ goodsTypeName NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString kind MEMBER m_kind NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString remark MEMBER m_remark NOTIFY changed)
    Q_PROPERTY(QString purchasePrice READ purchasePrice WRITE setPurchasePrice NOTIFY changed)
    Q_PROPERTY(QString salePrice MEMBER m_salePrice NOTIFY changed)
    Q_PROPERTY(QString quantity READ quantity WRITE setQuantity NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QString supplier READ supplier NOTIFY changed)
    Q_PROPERTY(QString barcode MEMBER m_barcode NOTIFY changed)
    Q_PROPERTY(QString snPurchasePrice MEMBER m_snPurchasePrice NOTIFY changed)
    Q_PROPERTY(bool allowDecimal READ allowDecimal NOTIFY changed)
    Q_PROPERTY(int decimalPlaces READ decimalPlaces NOTIFY changed)
    Q_PROPERTY(QString expiry MEMBER m_expiry NOTIFY changed)
    Q_PROPERTY(QString imagePath MEMBER m_imagePath NOTIFY changed)
    // {label, text} per specification entry: the entry's line as the list shows it.
    Q_PROPERTY(QVariantList specEntries READ specEntryList NOTIFY entriesChanged)
    // {code, price, tags} per serial entry.
    Q_PROPERTY(QVariantList snEntries READ snEntryList NOTIFY entriesChanged)
    Q_PROPERTY(QString firstUnit READ firstUnit NOTIFY changed)
    Q_PROPERTY(QString secondUnit READ secondUnit NOTIFY changed)
    Q_PROPERTY(double unitFactor READ unitFactor NOTIFY changed)
    Q_PROPERTY(QString unitText READ unitText NOTIFY changed)
    Q_PROPERTY(QStringList firstUnits READ firstUnits NOTIFY changed)
    Q_PROPERTY(QStringList secondUnits READ secondUnits NOTIFY changed)
    Q_PROPERTY(QStringList kinds READ kinds NOTIFY changed)
    Q_PROPERTY(QVariantMap kindUsage READ kindUsage NOTIFY changed)
    Q_PROPERTY(QStringList suppliers READ suppliers NOTIFY changed)
    Q_PROPERTY(QStringList colors READ colors NOTIFY changed)
    Q_PROPERTY(QStringList sizes READ sizes NOTIFY changed)

public:
    explicit StockInPageController(QObject* parent = nullptr);

    // Loads the side data for a new goods of this type; the kinds of the
    // inventory and their usage come from the panel.
    Q_INVOKABLE void start(const QString& goodsType, const QStringList& knownKinds, const QVariantMap& kindUsage);
    // Answers the refusal text, or "" when the switch is made.
    Q_INVOKABLE QString setAllowDecimal(bool allow);
    Q_INVOKABLE void addSpecEntry(const QString& color, const QString& size, double count,
                                  const QString& purchasePrice, const QString& salePrice);
    Q_INVOKABLE void removeSpecEntry(int row);
    Q_INVOKABLE QString addSnEntry(const QString& code, const QString& price, const QString& tags);
    Q_INVOKABLE void removeSnEntry(int row);
    Q_INVOKABLE void setUnit(const QString& firstUnit, const QString& secondUnit, double factor);
    // Adds a unit name to the list of its level and stores both lists; answers that level's list.
    Q_INVOKABLE QStringList addUnit(bool firstLevel, const QString& name);
    // The kind sheet's edited list, stored at once.
    Q_INVOKABLE void saveKinds(const QStringList& kinds);
    Q_INVOKABLE void chooseSupplier(const QString& name);
    Q_INVOKABLE void applyUnitCount(double total);
    // A colour or size typed in the entry dialog joins the choices.
    Q_INVOKABLE void rememberOption(bool color, const QString& option);
    Q_INVOKABLE void submit();
    // The answer "yes" to confirmationRequested: checks again and books.
    Q_INVOKABLE void confirmSubmit();

    QString goodsTypeName() const;
    GoodsType goodsType() const { return m_type; }
    bool loading() const { return m_loading; }
    QString purchasePrice() const { return m_purchasePrice; }
    void setPurchasePrice(const QString& text);
    QString quantity() const { return m_quantity; }
    void setQuantity(const QString& text);
    QString total() const { return m_total; }
    QString supplier() const { return m_supplier; }
    bool allowDecimal() const { return m_allowDecimal; }
    int decimalPlaces() const;
    QVariantList specEntryList() const;
    QVariantList snEntryList() const;
    QString firstUnit() const { return m_firstUnit; }
    QString secondUnit() const { return m_secondUnit; }
    double unitFactor() const { return m_unitFactor; }
    QString unitText() const;
    QStringList firstUnits() const { return m_firstUnits; }
    QStringList secondUnits() const { return m_secondUnits; }
    QStringList kinds() const { return m_kinds; }
    QVariantMap kindUsage() const { return m_kindUsage; }
    QStringList suppliers() const { return m_suppliers; }
    QStringList colors() const { return m_colors; }
    QStringList sizes() const { return m_sizes; }

    std::variant<StockInInput, QString> validate() const;

signals:
    void entriesChanged();
    // With the "storageAlert" switch on, a valid form asks this before it books.
    void confirmationRequested(const QString& question);

private:
    void syncTotal();
    void submitChecked(bool confirmed);
    QCoro::Task<> book(StockInInput input);

    QPointer<DashboardController> m_dashboard;
    GoodsType m_type = GoodsType::normal;
    bool m_loading = true;
    QString m_kind;
    QString m_name;
    QString m_remark;
    QString m_purchasePrice = QStringLiteral("0");
    QString m_salePrice = QStringLiteral("0");
    QString m_quantity = QStringLiteral("1");
    QString m_total = QStringLiteral("0");
    QString m_supplier;
    QString m_barcode;
    QString m_snPurchasePrice = QStringLiteral("0");
    bool m_allowDecimal = false;
    QString m_expiry;
    QString m_imagePath;
    QList<StockInSpecEntry> m_specEntries;
    QList<StockInSnEntry> m_snEntries;
    QString m_firstUnit;
    QString m_secondUnit;
    double m_unitFactor = 0;
    QStringList m_firstUnits;
    QStringList m_secondUnits;
    QStringList m_kinds;
    QVariantMap m_kindUsage;
    QStringList m_suppliers;
    QStringList m_colors;
    QStringList m_sizes;
    QSet<QString> m_codesInStock;
    QList<WarehouseRecord> m_inventory;
};
