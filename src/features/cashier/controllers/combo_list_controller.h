#pragma once

#include "features/cashier/models/cashier_item.h"
#include "features/cashier/models/cashier_models.h"
#include "features/cashier/models/combo_models.h"
#include "ui/app_database.h"
#include "ui/operation_guard.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class ComboEditForm;

// The combination panel (sell, edit, delete, sales history) or, with
// preStock set, the pre-stock panel (book, edit, delete, pending or done).
class ComboListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY changed)
    Q_PROPERTY(OperationGuard* guard MEMBER m_guard NOTIFY changed)
    Q_PROPERTY(bool preStock READ preStock WRITE setPreStock NOTIFY changed)
    Q_PROPERTY(int warehouseId READ warehouseId NOTIFY changed)
    Q_PROPERTY(bool isEnglish READ isEnglish WRITE setEnglish NOTIFY changed)
    Q_PROPERTY(bool showDone READ showDone WRITE setShowDone NOTIFY changed)
    Q_PROPERTY(ComboTileModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(CheckoutHistoryModel* history READ historyModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingHistory READ loadingHistory NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit ComboListController(QObject* parent = nullptr);

    Q_INVOKABLE void load(int warehouseId) { read(warehouseId); }
    QCoro::Task<> read(int warehouseId);
    Q_INVOKABLE void loadHistory() { readHistory(); }
    QCoro::Task<> readHistory();

    // A tile's name and whether it is done (pre-stock).
    Q_INVOKABLE QString nameAt(int row) const;
    // The sell dialog's number: none unless it reads as a whole number above 0.
    static std::optional<int> setsFrom(const QString& text);

    // Each ends with finished(): "" and a reload on success, else the message
    // to show. A press while another runs is ignored.
    Q_INVOKABLE void sell(int row, const QString& setsText) { sellWithCodes(row, setsText, {}); }
    // The serial lines of that sale: [{line, name, need, codes}], empty when none.
    Q_INVOKABLE QVariantList serialNeeds(int row, const QString& setsText) const;
    // `codes`: line index (as text) → the codes sold for that serial line.
    Q_INVOKABLE void sellWithCodes(int row, const QString& setsText, const QVariantMap& codes);
    Q_INVOKABLE void book(int row);
    // Saves the form's result under the id it was opened on (begin()), or a
    // new id for a new one; the list may have been read again meanwhile.
    Q_INVOKABLE void save(ComboEditForm* form);
    // After the operation-password check.
    Q_INVOKABLE void remove(int row);

    QCoro::Task<std::optional<QString>> sellTile(int row, int sets, QMap<int, QStringList> codes = {});
    QCoro::Task<std::optional<QString>> bookTile(int row);
    // An empty id saves a new one.
    std::optional<QString> saveOwner(const QString& id, const QString& name, const QList<CombinationGoodsItem>& goods);
    QCoro::Task<bool> removeTile(int row);

    Q_INVOKABLE void showCancelled(bool cancelled) { m_historyModel.setCancelledTab(cancelled); }
    Q_INVOKABLE QVariantMap orderAt(int historyRow) const;

    bool preStock() const { return m_preStock; }
    void setPreStock(bool preStock);
    int warehouseId() const { return m_warehouseId; }
    bool isEnglish() const { return m_english; }
    void setEnglish(bool english);
    bool showDone() const { return m_showDone; }
    void setShowDone(bool done);
    ComboTileModel* tiles() { return &m_tiles; }
    CheckoutHistoryModel* historyModel() { return &m_historyModel; }
    bool loading() const { return m_loading; }
    bool loadingHistory() const { return m_loadingHistory; }
    bool busy() const { return m_busy; }

signals:
    void changed();
    // "" on success, else the message; `kind` is "sell", "book", "save" or "remove".
    void finished(const QString& kind, const QString& message);
    // A combination sale is booked and stored (a receipt may follow). It is
    // paid in full, in cash: `tendered` is its amount.
    void saleCompleted(const QString& orderId, bool cash, double tendered);

private:
    void setBusy(bool busy);

    QPointer<AppDatabase> m_database;
    QPointer<OperationGuard> m_guard;
    bool m_preStock = false;
    int m_warehouseId = 1;
    bool m_english = false;
    bool m_showDone = false;
    ComboTileModel m_tiles;
    QList<CheckoutOrder> m_history;
    CheckoutHistoryModel m_historyModel;
    bool m_loading = true;
    bool m_loadingHistory = true;
    bool m_busy = false;
    quint64 m_ticket = 0;
    quint64 m_historyTicket = 0;
};

// The edit dialog's state: the name, a working copy of the lines and the
// goods picker over a fresh read of the warehouse's inventory.
class ComboEditForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(ComboLineModel* lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(GoodsPickerModel* picker READ picker CONSTANT)
    Q_PROPERTY(bool loadingPicker READ loadingPicker NOTIFY changed)

public:
    explicit ComboEditForm(QObject* parent = nullptr);

    // A new one (row < 0) or a copy of the tile's lines.
    Q_INVOKABLE void begin(ComboListController* list, int row);
    // Reads the inventory for the picker, fresh each time.
    Q_INVOKABLE void loadPicker() { readPicker(); }
    QCoro::Task<> readPicker();
    Q_INVOKABLE void setSearch(const QString& text) { m_picker.setSearch(text); }
    Q_INVOKABLE QString pickedName(int pickerRow) const;
    // Adds the picked goods with the typed quantity per set; false (nothing
    // added) unless the text reads as a number above 0.
    Q_INVOKABLE bool addPicked(int pickerRow, const QString& quantityText);
    Q_INVOKABLE void removeLine(int row);
    // "" when the form can be saved, else the message.
    Q_INVOKABLE QString check() const;

    void addLine(const WarehouseRecord& goods, double quantity);
    QString title() const;
    ComboLineModel* lines() { return &m_lines; }
    int lineCount() const { return m_lines.rowCount(); }
    QString totalText() const;
    GoodsPickerModel* picker() { return &m_picker; }
    bool loadingPicker() const { return m_loadingPicker; }
    QString trimmedName() const { return m_name.trimmed(); }
    // The id of the combination or order being edited; empty for a new one.
    QString ownerId() const { return m_ownerId; }
    const QList<CombinationGoodsItem>& goods() const { return m_lines.lines(); }

signals:
    void changed();

private:
    QPointer<AppDatabase> m_database;
    int m_warehouseId = 1;
    bool m_editing = false;
    QString m_ownerId;
    QString m_name;
    ComboLineModel m_lines;
    GoodsPickerModel m_picker;
    bool m_loadingPicker = false;
    quint64 m_ticket = 0;
};
