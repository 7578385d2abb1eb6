#pragma once

#include "features/warehouse/models/extension_records.h"
#include "features/warehouse/models/inventory_warning_model.h"
#include "ui/app_database.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

// The entry of the threshold dialog: two texts, empty meaning "no limit".
class ThresholdForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString maxText READ maxText WRITE setMaxText NOTIFY changed)
    Q_PROPERTY(QString minText READ minText WRITE setMinText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using QObject::QObject;

    QString maxText() const { return m_maxText; }
    void setMaxText(const QString& text);
    QString minText() const { return m_minText; }
    void setMinText(const QString& text);
    QString error() const { return m_error; }

    // Fills the fields and clears the error line.
    Q_INVOKABLE void start(const QString& maxText, const QString& minText);
    // Checks the entry; false with the error line set when it cannot be taken.
    Q_INVOKABLE bool accept();

    // Why the two texts cannot be taken, or none.
    static std::optional<QString> refusal(const QString& maxText, const QString& minText);
    // A blank text, or one that is no number, is no limit.
    static std::optional<double> value(const QString& text);

signals:
    void changed();

private:
    QString m_maxText;
    QString m_minText;
    QString m_error;
};

// The kinds of the settings pane, with the number of goods that have a threshold.
class WarningKindModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, TotalRole, ConfiguredRole, BadgeRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setKinds(QList<WarningCategory> kinds);
    void setSelected(const QString& kind);
    const QList<WarningCategory>& kinds() const { return m_kinds; }

    // "已设 c/t" once a goods of the kind has a threshold, else empty.
    static QString badgeText(const WarningCategory& kind);

private:
    QList<WarningCategory> m_kinds;
    QString m_selected;
};

// The goods of the selected kind, each with what its thresholds say.
class WarningGoodsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        DescriptionRole,
        AccentRole,
        QuantityRole,
        HasGoodsThresholdRole,
        IsSpecRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setGoods(QList<WarningGoods> goods);
    const QList<WarningGoods>& goods() const { return m_goods; }

    static QString description(const WarningGoods& goods);
    // The goods or one of its specifications has a threshold.
    static bool hasAnyThreshold(const WarningGoods& goods);
    // A whole value as an integer, else the shortest decimal form; "不限" for none.
    static QString limitText(std::optional<double> value);

private:
    QList<WarningGoods> m_goods;
};

// The rows of the specification dialog: label, stock and two editable limits.
class SpecWarningRowModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { LabelRole = Qt::UserRole + 1, StockRole, MaxTextRole, MinTextRole };
    struct Row {
        QString color;
        QString size;
        QString label;
        double count = 0;
        QString maxText;
        QString minText;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    Q_INVOKABLE void setMaxText(int row, const QString& text);
    Q_INVOKABLE void setMinText(int row, const QString& text);

private:
    void setText(int row, bool max, const QString& text);
    QList<Row> m_rows;
};

// The inventory warning view: kinds and goods with their thresholds, the
// threshold and specification dialogs, and the list of goods outside their
// thresholds, all on warehouse 1. Reads run on the read pool; an answer older
// than the latest request of its kind is dropped.
class InventoryWarningController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(WarningKindModel* kinds READ kinds CONSTANT)
    Q_PROPERTY(WarningGoodsModel* goods READ goods CONSTANT)
    Q_PROPERTY(InventoryWarningModel* warnings READ warnings CONSTANT)
    Q_PROPERTY(SpecWarningRowModel* specRows READ specRows CONSTANT)
    Q_PROPERTY(QString selectedKind READ selectedKind NOTIFY selectionChanged)
    Q_PROPERTY(bool kindsLoaded READ kindsLoaded NOTIFY loadingChanged)
    Q_PROPERTY(bool goodsLoaded READ goodsLoaded NOTIFY loadingChanged)
    Q_PROPERTY(bool warningsLoading READ warningsLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY loadingChanged)
    // The specification dialog.
    Q_PROPERTY(QString specTitle READ specTitle NOTIFY specChanged)
    Q_PROPERTY(QString fallbackMaxText READ fallbackMaxText WRITE setFallbackMaxText NOTIFY specChanged)
    Q_PROPERTY(QString fallbackMinText READ fallbackMinText WRITE setFallbackMinText NOTIFY specChanged)
    Q_PROPERTY(QString specError READ specError NOTIFY specChanged)
    Q_PROPERTY(bool specSaving READ specSaving NOTIFY specChanged)

public:
    static constexpr int kExportMessageMs = 4000;

    explicit InventoryWarningController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    WarningKindModel* kinds() { return &m_kinds; }
    WarningGoodsModel* goods() { return &m_goods; }
    InventoryWarningModel* warnings() { return &m_warnings; }
    SpecWarningRowModel* specRows() { return &m_specRows; }
    QString selectedKind() const { return m_selectedKind; }
    bool kindsLoaded() const { return m_kindsLoaded; }
    bool goodsLoaded() const { return m_goodsLoaded; }
    bool warningsLoading() const { return m_warningsLoading; }
    bool exporting() const { return m_exporting; }
    QString specTitle() const { return m_specTitle; }
    QString fallbackMaxText() const { return m_fallbackMax; }
    void setFallbackMaxText(const QString& text);
    QString fallbackMinText() const { return m_fallbackMin; }
    void setFallbackMinText(const QString& text);
    QString specError() const { return m_specError; }
    bool specSaving() const { return m_specSaving; }

    // The kinds and the warning list; the goods too when a kind is selected.
    Q_INVOKABLE void reload() { reloadTask(); }
    QCoro::Task<> reloadTask();
    Q_INVOKABLE void selectKind(const QString& kind) { selectKindTask(kind); }
    QCoro::Task<> selectKindTask(QString kind);

    // The threshold dialog of one goods, or of the whole selected kind:
    // {title, subtitle, maxText, minText}. The goods is remembered, so the
    // answer lands on it even if the list was read again meanwhile.
    Q_INVOKABLE QVariantMap openGoodsThreshold(int row);
    Q_INVOKABLE QVariantMap openKindThreshold();
    // The answer of the dialog opened last; texts as the form took them.
    Q_INVOKABLE void saveThreshold(const QString& maxText, const QString& minText);
    // Clears a goods' own thresholds at once.
    Q_INVOKABLE void clearGoodsThreshold(int row);

    // Fills the specification dialog for a specification goods; false for others.
    Q_INVOKABLE bool openSpecDialog(int row);
    // Checks and saves the specification dialog; true when it may close.
    Q_INVOKABLE bool saveSpecDialog();

    // Writes the warning items as a workbook into `folder` (the downloads
    // folder when empty) under a name not yet taken there.
    Q_INVOKABLE void exportWarnings(const QString& folder = {}) { exportTask(folder); }
    QCoro::Task<> exportTask(QString folder);

signals:
    void databaseChanged();
    void selectionChanged();
    void loadingChanged();
    void specChanged();
    // A text for the snack bar.
    void message(const QString& text, int durationMs);

private:
    struct Target {
        bool wholeKind = false;
        QString kind;
        QString name;
    };
    QCoro::Task<> loadKinds();
    QCoro::Task<> loadGoods();
    QCoro::Task<> loadWarnings();
    // Everything the view shows after a threshold changed.
    void afterChange(const QString& text);
    void say(const QString& text, int durationMs = 2000) { emit message(text, durationMs); }
    const WarningGoods* goodsAt(int row) const;

    QPointer<AppDatabase> m_database;
    WarningKindModel m_kinds;
    WarningGoodsModel m_goods;
    InventoryWarningModel m_warnings;
    SpecWarningRowModel m_specRows;
    QString m_selectedKind;
    bool m_kindsLoaded = false;
    bool m_goodsLoaded = false;
    bool m_warningsLoading = false;
    bool m_exporting = false;
    quint64 m_kindsTicket = 0;
    quint64 m_goodsTicket = 0;
    quint64 m_warningsTicket = 0;
    std::optional<Target> m_target;
    std::optional<Target> m_specTarget;
    QString m_specTitle;
    QString m_fallbackMax;
    QString m_fallbackMin;
    QString m_specError;
    bool m_specSaving = false;
};
