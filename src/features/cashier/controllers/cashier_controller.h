#pragma once

#include "features/cashier/models/cashier_item.h"
#include "features/cashier/models/cashier_models.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <optional>

#include "ui/app_database.h"

// The cashier of one warehouse: the cart and its arithmetic, the inventory
// snapshot the goods are added from, the settle that books a cart and stores
// its order, and the checkout history.
class CashierController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY changed)
    Q_PROPERTY(int warehouseId READ warehouseId NOTIFY changed)
    Q_PROPERTY(bool isEnglish READ isEnglish WRITE setEnglish NOTIFY changed)
    Q_PROPERTY(CartModel* cart READ cartModel CONSTANT)
    Q_PROPERTY(GoodsPickerModel* picker READ picker CONSTANT)
    Q_PROPERTY(CheckoutHistoryModel* history READ historyModel CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    Q_PROPERTY(double totalMoney READ totalMoney NOTIFY changed)
    Q_PROPERTY(double totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(QString totalCountText READ totalCountText NOTIFY changed)
    Q_PROPERTY(bool hasDecimalGoods READ hasDecimalGoods NOTIFY changed)
    Q_PROPERTY(bool loadingInventory READ loadingInventory NOTIFY changed)
    Q_PROPERTY(bool loadingHistory READ loadingHistory NOTIFY changed)
    Q_PROPERTY(bool settling READ settling NOTIFY changed)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY changed)

public:
    explicit CashierController(QObject* parent = nullptr);

    // The panel's start and its rebuild for another warehouse.
    Q_INVOKABLE void loadInventory(int warehouseId) { readInventory(warehouseId); }
    Q_INVOKABLE void loadHistory() { readHistory(); }
    QCoro::Task<> readInventory(int warehouseId);
    QCoro::Task<> readHistory();

    // One unit of the goods at an inventory position (a specification goods
    // from its first specification in stock).
    void addRecord(const WarehouseRecord& record);
    // A goods picked in the picker (its shown row). A serial goods needs its
    // codes: pickSerialCodes() lists them and addSerialCodes() adds them.
    Q_INVOKABLE void addPicked(int pickerRow);
    Q_INVOKABLE QStringList serialCodesOfPicked(int pickerRow) const;
    Q_INVOKABLE void addSerialCodes(int pickerRow, const QStringList& codes);
    // A scanned code: a goods barcode, a specification's barcode or a serial
    // code. False when no goods in stock has it; the cart is then unchanged.
    Q_INVOKABLE bool addByQrCode(const QString& code);
    Q_INVOKABLE void removeAt(int index);
    Q_INVOKABLE void clearCart();
    Q_INVOKABLE void setSearch(const QString& text) { m_picker.setSearch(text); }

    // Row edits from the row's fields: a text that is not a number is ignored
    // (""), a refusal answers its text.
    Q_INVOKABLE QString updateCount(int index, const QString& text);
    Q_INVOKABLE QString updateDiscountRate(int index, const QString& text);
    Q_INVOKABLE void updateSellPrice(int index, const QString& text);
    Q_INVOKABLE void updateDiscountPrice(int index, const QString& text);
    // The specifications of a specification line's goods ("红 / L (3)") and the chosen one.
    Q_INVOKABLE QStringList specOptions(int index) const;
    Q_INVOKABLE int specChoice(int index) const;
    Q_INVOKABLE QString chooseSpec(int index, int option);

    // The same by line, as the cart's rules are written.
    std::optional<QString> updateCount(CashierItem& item, double value);
    std::optional<QString> updateDiscountRate(CashierItem& item, double value);
    void updateSellPrice(CashierItem& item, double value);
    void updateDiscountPrice(CashierItem& item, double value);

    // Books the cart and stores its order in one transaction; none on success.
    QCoro::Task<std::optional<QString>> settle(CashierSettlement settlement);
    // For QML: emits settleFinished with "" on success or the message.
    Q_INVOKABLE void settleFrom(const QVariantMap& settlement);
    Q_INVOKABLE QVariantMap orderAt(int historyRow) const;
    Q_INVOKABLE void showCancelled(bool cancelled) { m_historyModel.setCancelledTab(cancelled); }

    const QList<CashierItem>& cart() const { return m_cart; }
    const QList<WarehouseRecord>& inventory() const { return m_picker.inventory(); }
    const QList<CheckoutOrder>& history() const { return m_history; }
    int warehouseId() const { return m_warehouseId; }
    bool isEnglish() const { return m_english; }
    void setEnglish(bool english);
    CartModel* cartModel() { return &m_cartModel; }
    GoodsPickerModel* picker() { return &m_picker; }
    CheckoutHistoryModel* historyModel() { return &m_historyModel; }
    bool isEmpty() const { return m_cart.isEmpty(); }
    int lineCount() const { return int(m_cart.size()); }
    double totalMoney() const;
    double totalCount() const;
    QString totalCountText() const;
    bool hasDecimalGoods() const;
    bool loadingInventory() const { return m_loadingInventory; }
    bool loadingHistory() const { return m_loadingHistory; }
    bool settling() const { return m_settling; }
    int historyCount() const { return int(m_history.size()); }

    // Whole numbers without decimals, others with 2.
    static QString _fmt(double value);

signals:
    void changed();
    void settleFinished(const QString& message);
    // A sale is booked and stored (a receipt may follow): its order id, whether
    // it was paid in cash (not on credit) and the cash handed over (< 0 when not cash).
    void saleCompleted(const QString& orderId, bool cash, double tendered);

private:
    // One unit more on the line of the same goods (never past its stock), or a new line.
    void addLine(const CashierItem& line);
    void lineEdited(int index);
    CashierItem* lineAt(int index);
    const WarehouseRecord* pickedRecord(int pickerRow) const;

    QPointer<AppDatabase> m_database;
    int m_warehouseId = 1;
    bool m_english = false;
    QList<CashierItem> m_cart;
    CartModel m_cartModel {m_cart};
    GoodsPickerModel m_picker;
    QList<CheckoutOrder> m_history;
    CheckoutHistoryModel m_historyModel;
    bool m_loadingInventory = false;
    bool m_loadingHistory = false;
    bool m_settling = false;
    quint64 m_inventoryTicket = 0;
    quint64 m_historyTicket = 0;
};
