/*
 * Lists the goods of a source warehouse, takes a tick and a quantity for the ones to move, and
 * books their transfer to the target warehouse. The controller reads the goods on the read pool
 * and hands them to the row model, whose tick changes come back as selectionChanged. Before
 * booking, check() must find nothing wrong; confirmTask() then works through its own copy of the
 * ticked rows, one booking after another, and reads the goods again. A ticket number lets a newer
 * read overrule an older one, and a running flag blocks warehouse changes and a second run.
 */
#include "transfer_controller.h"

#include "database/database_read_pool.h"
#include "features/warehouse/data/extension_repository.h"
#include "models/warehouse_model.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <QTimer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcStockTransfer, "stockmere.transfer")

using NumberText::formattedNumber;

namespace {

std::optional<double> typedQuantity(const QString& text)
{
    // Shared by check() and confirmTask(), so the number that was validated is the number that
    // gets booked. Text that does not parse gives an empty optional, not 0.
    TextEditValue value;
    value.text = text.trimmed();
    return NumberText::parseNumberOrNone(InputKit::normalizeNumberCharacters(value).text);
}

} // namespace

// ---------------------------------------------------------------- goods

int TransferProductModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QHash<int, QByteArray> TransferProductModel::roleNames() const
{
    return {{DisplayNameRole, "displayName"}, {StockTextRole, "stockText"}, {UnitRole, "unit"},
            {TickedRole, "ticked"},           {QuantityTextRole, "quantityText"}};
}

QVariant TransferProductModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.row() < 0 || index.row() >= m_lines.size())
        return {};
    const Line& line = m_lines.at(index.row());
    switch (role) {
    case DisplayNameRole: return line.product.displayName();
    case StockTextRole:
        return QStringLiteral("库存: ") + formattedNumber(line.product.count) + QLatin1Char(' ') + line.product.firstUnit;
    case UnitRole: return line.product.firstUnit;
    case TickedRole: return line.ticked;
    case QuantityTextRole: return line.quantity;
    }
    return {};
}

void TransferProductModel::setProducts(const QList<SortableProduct>& products)
{
    // The old row count is taken before the reset so that countChanged goes out only when the
    // number of rows differs. tickedChanged goes out regardless, because totalCount and allTicked
    // are also refreshed through it.
    const int before = rowCount();
    beginResetModel();
    m_lines.clear();
    m_lines.reserve(products.size());
    for (const SortableProduct& product : products)
        m_lines.append({product, false, {}});
    m_ticked = 0;
    endResetModel();
    if (before != rowCount())
        emit countChanged();
    emit tickedChanged();
}

void TransferProductModel::setTicked(int row, bool ticked, bool keepTyped)
{
    // Asking for the state a row already has does nothing. This keeps m_ticked exact, and it is
    // also how toggleAll() leaves the typed quantity of an already ticked row alone.
    if (row < 0 || row >= m_lines.size() || m_lines.at(row).ticked == ticked)
        return;
    Line& line = m_lines[row];
    line.ticked = ticked;
    if (!ticked)
        line.quantity.clear();
    else if (!keepTyped || line.quantity.trimmed().isEmpty())
        line.quantity = formattedNumber(line.product.count);
    // m_ticked must equal the number of ticked lines, as allTicked() compares it with the row
    // count instead of scanning the rows.
    m_ticked += ticked ? 1 : -1;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {TickedRole, QuantityTextRole});
    emit tickedChanged();
}

void TransferProductModel::setQuantity(int row, const QString& text)
{
    if (row < 0 || row >= m_lines.size() || !m_lines.at(row).ticked)
        return;
    // No change announced: the field holds the text already.
    m_lines[row].quantity = text;
}

void TransferProductModel::clearTicks()
{
    for (int row = 0; row < m_lines.size(); ++row)
        setTicked(row, false);
}

// ---------------------------------------------------------------- controller

TransferController::TransferController(QObject* parent) : QObject(parent)
{
    connect(&m_products, &TransferProductModel::tickedChanged, this, &TransferController::selectionChanged);
}

void TransferController::setDatabase(AppDatabase* database)
{
    if (database == m_database)
        return;
    m_database = database;
    emit databaseChanged();
}

void TransferController::setSourceId(int id)
{
    if (!WarehouseModel::isValidId(id) || m_running)
        return;
    m_source = id;
    // Source 2 with target 2 moves the target to 1; source 1 with target 1 moves it to 2.
    if (m_target == m_source)
        m_target = m_source == 1 ? 2 : 1;
    emit warehousesChanged();
    // The rows go at once, so goods of the previous warehouse cannot be ticked while the new read
    // is under way.
    m_products.setProducts({});
    read();
}

void TransferController::setTargetId(int id)
{
    // A target equal to the source is accepted here; check() reports it before anything is booked.
    if (!WarehouseModel::isValidId(id) || id == m_target || m_running)
        return;
    m_target = id;
    emit warehousesChanged();
}

QCoro::Task<> TransferController::read()
{
    const QPointer<TransferController> self(this);
    if (!m_database)
        co_return;
    // Each read takes a new ticket. If the source changes twice quickly, the reads hold tickets 1
    // and 2; the answer to 1 no longer matches m_ticket and is dropped, leaving the list and
    // m_loading to read 2.
    const quint64 ticket = ++m_ticket;
    const int source = m_source;
    m_loading = true;
    emit stateChanged();
    m_database->openForReaders();
    auto future = m_database->readPool().run(
        [source](LocalDatabase& db) { return ExtensionRepository(db).fetchTransferProducts(source); });
    auto outcome = co_await future;
    if (!self || ticket != m_ticket)
        co_return;
    if (!outcome.ok()) {
        qCWarning(lcStockTransfer) << "reading the goods failed:" << outcome.error;
        emit finished(QStringLiteral("读取失败：") + outcome.error);
    }
    // A failed read empties the list, so no stale stock figures stay on screen, and loading ends
    // either way.
    m_products.setProducts(outcome.ok() ? *outcome.value : QList<SortableProduct>());
    m_loading = false;
    emit stateChanged();
}

void TransferController::toggleAll()
{
    if (m_running)
        return;
    // Decided once before the loop, since setTicked() changes the tally that allTicked() looks at.
    // With 1 of 3 rows ticked, the other two are ticked with their whole stock; with 3 of 3, all
    // are unticked.
    const bool untick = allTicked();
    for (int row = 0; row < m_products.rowCount(); ++row)
        m_products.setTicked(row, !untick, true);
}

QString TransferController::check() const
{
    if (tickedCount() == 0)
        return QStringLiteral("请至少勾选一个商品");
    if (m_source == m_target)
        return QStringLiteral("源仓库与目标仓库不能相同");
    // Stops at the first ticked row with a problem, in list order, and names that goods in the
    // message.
    for (const TransferProductModel::Line& line : m_products.lines()) {
        if (!line.ticked)
            continue;
        const std::optional<double> quantity = typedQuantity(line.quantity);
        if (!quantity || !std::isfinite(*quantity) || !(*quantity > 0))
            return line.product.displayName() + QStringLiteral(" 的调拨数量需大于 0");
        if (NumberText::roundQuantity(*quantity) > line.product.count)
            return line.product.displayName() + QStringLiteral(" 的调拨数量超过库存（")
                + formattedNumber(line.product.count) + QStringLiteral("）");
    }
    return {};
}

QString TransferController::confirmQuestion() const
{
    return QStringLiteral("将 ") + QString::number(tickedCount()) + QStringLiteral(" 个商品按填写的数量调拨到目标仓库，确定吗？");
}

QCoro::Task<> TransferController::confirmTask()
{
    // The check is repeated here because QML can call confirm() without it. Nothing suspends
    // between it and the copying of the rows, so the fallback of 0 below is not reached.
    if (m_running || m_loading || !m_database || !check().isEmpty())
        co_return;
    const QPointer<TransferController> self(this);
    struct Order {
        SortableProduct product;
        double quantity;
    };
    // Copied by value because the rows can still be ticked or edited while the loop is suspended
    // between bookings.
    QList<Order> orders;
    for (const TransferProductModel::Line& line : m_products.lines()) {
        if (line.ticked)
            orders.append({line.product, typedQuantity(line.quantity).value_or(0)});
    }
    const int source = m_source;
    const int target = m_target;
    // Set before the first suspension, so a second press already finds it.
    m_running = true;
    emit stateChanged();

    int successes = 0;
    QStringList failures;
    for (const Order& order : std::as_const(orders)) {
        // Each goods in its own booking; the screen is drawn between them.
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(0);
        co_await pause;
        // self is tested first: m_database is a member and must not be touched once the controller
        // is gone.
        if (!self || !m_database)
            co_return;
        // Empty means booked. An exception is turned into the same kind of text as a refusal, so
        // one failing goods does not stop the ones after it.
        std::optional<QString> refusal;
        try {
            refusal = ExtensionRepository(m_database->database())
                          .transferStock(order.product.goodsKind, order.product.goodsName, order.quantity, source,
                                         target);
        } catch (const std::exception& error) {
            qCWarning(lcStockTransfer) << "transfer failed:" << error.what();
            refusal = QStringLiteral("调拨失败: ") + QString::fromUtf8(error.what());
        }
        if (refusal)
            failures.append(order.product.displayName() + QStringLiteral(": ") + *refusal);
        else
            ++successes;
    }
    // Only the first failure is spelled out: 3 goods with 1 refused give 成功 2 个，失败 1 个 and that
    // one reason.
    const QString message = failures.isEmpty()
        ? QStringLiteral("已成功调拨 %1 个商品").arg(successes)
        : QStringLiteral("成功 %1 个，失败 %2 个（%3）").arg(successes).arg(failures.size()).arg(failures.first());
    // Read again while m_running still holds. The fresh rows arrive without ticks, so pressing
    // confirm again does not repeat the transfer.
    co_await read();
    if (!self)
        co_return;
    m_running = false;
    emit stateChanged();
    emit finished(message);
}
