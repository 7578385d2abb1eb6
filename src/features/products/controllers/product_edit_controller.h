#pragma once

#include "features/products/models/product_rows_model.h"
#include "features/warehouse/models/warehouse_records.h"
#include "ui/app_database.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppSettingsModel;

// The product edit page of one goods of warehouse 1: its fields in their
// display forms, the breakdown sections of its type, tags, units and picture.
// A save writes only what the user changed: a field left alone keeps its
// stored value, whatever its display form rounded away.
class ProductEditController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY dependenciesChanged)
    Q_PROPERTY(AppSettingsModel* settings MEMBER m_settings NOTIFY dependenciesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // Set by every edit, the picture included; the page returns it when left.
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    // "normal", "spec", "date" or "serial".
    Q_PROPERTY(QString goodsType READ goodsType NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    // The key the goods is stored under until a save renames it.
    Q_PROPERTY(QString storedKind READ storedKind NOTIFY changed)
    Q_PROPERTY(QString storedName READ storedName NOTIFY changed)
    Q_PROPERTY(QStringList kinds READ kinds NOTIFY changed)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY changed)
    Q_PROPERTY(QString remark READ remark WRITE setRemark NOTIFY changed)
    Q_PROPERTY(QString quantity READ quantity WRITE setQuantity NOTIFY changed)
    Q_PROPERTY(QString averageCost READ averageCost WRITE setAverageCost NOTIFY changed)
    Q_PROPERTY(QString totalValue READ totalValue WRITE setTotalValue NOTIFY changed)
    Q_PROPERTY(QString purchasePrice READ purchasePrice WRITE setPurchasePrice NOTIFY changed)
    Q_PROPERTY(QString salePrice READ salePrice WRITE setSalePrice NOTIFY changed)
    Q_PROPERTY(bool allowDecimal READ allowDecimal WRITE setAllowDecimal NOTIFY changed)
    Q_PROPERTY(bool decimalSwitchEnabled READ decimalSwitchEnabled NOTIFY changed)
    // The quantity is set through a dialog (or serial units), not typed.
    Q_PROPERTY(bool quantityReadOnly READ quantityReadOnly NOTIFY changed)
    Q_PROPERTY(QString quantityHint READ quantityHint NOTIFY changed)
    Q_PROPERTY(bool hasUnit READ hasUnit NOTIFY changed)
    Q_PROPERTY(QString unitText READ unitText NOTIFY changed)
    Q_PROPERTY(QString firstUnit READ firstUnit NOTIFY changed)
    Q_PROPERTY(QString secondUnit READ secondUnit NOTIFY changed)
    Q_PROPERTY(double unitFactor READ unitFactor NOTIFY changed)
    Q_PROPERTY(QStringList firstUnits READ firstUnits NOTIFY changed)
    Q_PROPERTY(QStringList secondUnits READ secondUnits NOTIFY changed)
    Q_PROPERTY(int decimalPlaces READ decimalPlaces NOTIFY changed)
    Q_PROPERTY(QStringList tags READ tags NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(ProductRowsModel* specRows READ specRows CONSTANT)
    Q_PROPERTY(ProductRowsModel* serialRows READ serialRows CONSTANT)
    Q_PROPERTY(ProductRowsModel* batchRows READ batchRows CONSTANT)

public:
    using Clock = std::function<QDateTime()>;
    static const QString kTagLimit;

    explicit ProductEditController(QObject* parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Reads the kinds, the goods and the unit lists of warehouse 1.
    Q_INVOKABLE void load(const QString& kind, const QString& name) { read(kind, name); }
    QCoro::Task<> read(QString kind, QString name);

    // What a tap on a read-only quantity opens: "spec", "date" or "unit";
    // "" when nothing opens (a serial goods says why in a toast).
    Q_INVOKABLE QString quantityAction();
    // The rows of the quantity-list dialog: [{label, value, subtitle}].
    Q_INVOKABLE QVariantList quantityRows() const;
    // The dialog's numbers replace the specification or batch counts in order.
    Q_INVOKABLE void applyQuantities(const QVariantList& values);
    Q_INVOKABLE void applyUnitCount(double total);
    Q_INVOKABLE void removeSerial(int row);
    Q_INVOKABLE void setUnit(const QString& firstUnit, const QString& secondUnit, double factor);
    // Stores the unit name in the lists of warehouse 1; answers the new list of that level.
    Q_INVOKABLE QStringList addUnit(bool firstLevel, const QString& name);
    Q_INVOKABLE void addTag(const QString& text);
    Q_INVOKABLE void removeTag(int index);
    // A picture chosen on this device becomes the goods' current picture.
    Q_INVOKABLE void pickImage(const QString& path);
    // The gallery added or deleted images: the current picture is read again.
    Q_INVOKABLE void imagesChanged();
    // After the confirmation: one update; saved() on success, else a toast.
    Q_INVOKABLE void save();
    // The save question: the standing warning and, while the "editGoodsAlert"
    // switch is on, one line per field the save changes ("售价：3 → 3.5").
    Q_INVOKABLE QString saveQuestion() const;

    // The number forms of the page.
    static QString priceForm(double value);
    static QString countForm(double value, bool allowDecimal);
    static QString totalForm(double value);
    // The expiry state of a batch: "已过期", or "未过期：N 天后过期"; "" without a readable date.
    static QString expiryState(const QString& expiry, const QDateTime& now, bool* expired = nullptr);

    // The goods as the save would write it.
    std::optional<ProductDetail> editedDetail() const;

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool hasChanges() const { return m_hasChanges; }
    bool exists() const { return m_detail.has_value(); }
    QString goodsType() const;
    QString badgeText() const;
    QString storedKind() const { return m_detail ? m_detail->oldKind : QString(); }
    QString storedName() const { return m_detail ? m_detail->oldName : QString(); }
    QStringList kinds() const { return m_kinds; }
    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString barcode() const { return m_barcode; }
    void setBarcode(const QString& barcode);
    QString remark() const { return m_remark; }
    void setRemark(const QString& remark);
    QString quantity() const { return m_quantity; }
    void setQuantity(const QString& text);
    QString averageCost() const { return m_averageCost; }
    void setAverageCost(const QString& text);
    QString totalValue() const { return m_totalValue; }
    void setTotalValue(const QString& text);
    QString purchasePrice() const { return m_purchasePrice; }
    void setPurchasePrice(const QString& text);
    QString salePrice() const { return m_salePrice; }
    void setSalePrice(const QString& text);
    bool allowDecimal() const { return m_allowDecimal; }
    void setAllowDecimal(bool allow);
    bool decimalSwitchEnabled() const;
    bool quantityReadOnly() const;
    QString quantityHint() const;
    bool hasUnit() const;
    QString unitText() const;
    QString firstUnit() const { return m_firstUnit; }
    QString secondUnit() const { return m_secondUnit; }
    double unitFactor() const { return m_unitNum; }
    QStringList firstUnits() const { return m_firstUnits; }
    QStringList secondUnits() const { return m_secondUnits; }
    int decimalPlaces() const;
    QStringList tags() const { return m_tags; }
    QString imageUrl() const { return m_imageUrl; }
    ProductRowsModel* specRows() { return &m_specRows; }
    ProductRowsModel* serialRows() { return &m_serialRows; }
    ProductRowsModel* batchRows() { return &m_batchRows; }

signals:
    void dependenciesChanged();
    void changed();
    void toastRequested(const QString& text);
    // The goods was written; the page closes with "changed".
    void saved();

private:
    void touch();
    double effectiveCount() const;
    double effectiveAverage() const;
    void syncTotal();
    void rebuildRows();

    QPointer<AppDatabase> m_database;
    QPointer<AppSettingsModel> m_settings;
    Clock m_clock;
    quint64 m_ticket = 0;
    bool m_loading = true;
    bool m_saving = false;
    bool m_hasChanges = false;

    // As read; the save starts from it, so what the user left alone stays as stored.
    std::optional<ProductDetail> m_detail;
    // The breakdown as edited (specification and batch counts, serial units).
    QList<SpecItem> m_specs;
    QList<FreshBatch> m_batches;
    QList<SnItem> m_serials;
    bool m_breakdownEdited = false;

    QStringList m_kinds;
    QStringList m_firstUnits;
    QStringList m_secondUnits;
    QString m_kind;
    QString m_name;
    QString m_barcode;
    QString m_remark;
    QString m_quantity;
    QString m_averageCost;
    QString m_totalValue;
    QString m_purchasePrice;
    QString m_salePrice;
    bool m_allowDecimal = false;
    QString m_firstUnit;
    QString m_secondUnit;
    double m_unitNum = 0;
    QStringList m_tags;
    QString m_imageUrl;
    // Which numbers the user edited; the others save as read.
    bool m_countEdited = false;
    bool m_averageEdited = false;
    bool m_purchaseEdited = false;
    bool m_saleEdited = false;

    ProductRowsModel m_specRows;
    ProductRowsModel m_serialRows;
    ProductRowsModel m_batchRows;
};
