/*
 * Runs the settlement of credits: it reads open and settled lists through the read pool, holds the
 * one settlement begun, and writes the payment. A settlement goes from beginSettle to settleWhole
 * or settlePart, and both end in settle, which writes, corrects the open list at once and then
 * reads both lists of that tab again. Tickets per tab let a newer read replace an older one still
 * running, while separate counters drive the loading flags.
 */
#include "credit_controller.h"

#include "database/database_read_pool.h"
#include "features/warehouse/data/extension_repository.h"
#include "database/db_helpers.h"
#include "database/table_names.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <cmath>
#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcCredit, "stockmere.credit")

using NumberText::fixedText;

namespace {

struct SettledRead {
    CreditManagementData data;
    QHash<QString, QString> images;
};

// The newest picture of every goods of warehouse 1, by kind + "_" + name:
// one pass over the pictures instead of a search per settled credit.
QHash<QString, QString> newestImages(LocalDatabase& database)
{
    QHash<QString, QString> images;
    SQLite::Database& db = database.open();
    const std::string table = tableName(TableFamily::goodsImage, 1);
    // Without a picture table the result is empty, and the settled credits are still shown, just
    // without pictures.
    if (!Db::tableExists(db, table))
        return images;
    // Descending ids put the newest picture of a name first, so the contains check below keeps
    // that one and ignores the older rows. Blank addresses are filtered out here; otherwise a
    // newer row without an address would hide an older usable picture.
    Db::Query query(db, "select BG_imageName, BG_imageUrl from " + table
                            + " where nullif(trim(BG_imageUrl), '') is not null order by BG_bg_id desc");
    while (query.step()) {
        const std::string_view name = query.view(0);
        if (!name.data())
            continue;
        const QString key = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (!images.contains(key)) {
            const std::string_view url = query.view(1);
            images.insert(key, QString::fromUtf8(url.data(), qsizetype(url.size())));
        }
    }
    return images;
}

// A number as typed: full-width digits and a comma point read as such.
std::optional<double> typedNumber(const QString& text)
{
    TextEditValue value;
    value.text = text.trimmed();
    return NumberText::parseNumberOrNone(InputKit::normalizeNumberCharacters(value).text);
}

} // namespace

CreditController::CreditController(QObject* parent) : QObject(parent) {}

void CreditController::load()
{
    readOpen(0);
    readOpen(1);
}

void CreditController::loadSettled()
{
    readSettled(0);
    readSettled(1);
}

QCoro::Task<> CreditController::readOpen(int tab)
{
    const QPointer<CreditController> self(this);
    if (!m_database)
        co_return;
    // Each tab has its own ticket, so reading the payables does not discard a read of the
    // receivables. The comparison serves as the index: tab 1 uses slot 1, any other tab slot 0.
    const quint64 ticket = ++m_openTickets[tab == 1];
    const CreditSide side = sideOf(tab);
    // A counter instead of a flag, because load() starts two reads: loading turns false only when
    // both have come back.
    ++m_loads;
    emit loadingChanged();
    auto reading = m_database->readPool().run([side](LocalDatabase& db) {
        ExtensionRepository repository(db);
        return side == CreditSide::receivable ? repository.fetchCredits() : repository.fetchPayables();
    });
    auto outcome = co_await reading;
    // The controller may be destroyed while the coroutine waits, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    // Counted down before the ticket is compared; a superseded read that returned first would
    // leave loading true for good.
    --m_loads;
    emit loadingChanged();
    if (ticket != m_openTickets[tab == 1])
        co_return;
    // A failed read leaves the list as it was and is only logged.
    if (!outcome.ok()) {
        qCWarning(lcCredit).noquote() << "open credits failed:" << outcome.error;
        co_return;
    }
    openModel(tab).setItems(std::move(outcome.value->items));
}

QCoro::Task<> CreditController::readSettled(int tab)
{
    const QPointer<CreditController> self(this);
    if (!m_database)
        co_return;
    const quint64 ticket = ++m_settledTickets[tab == 1];
    const CreditSide side = sideOf(tab);
    ++m_settledLoads;
    emit loadingChanged();
    auto reading = m_database->readPool().run([side](LocalDatabase& db) {
        SettledRead read;
        read.data = ExtensionRepository(db).fetchSettledCredits(side);
        // The pass over the pictures is spared when there is no settled credit to show them for.
        if (!read.data.items.isEmpty())
            read.images = newestImages(db);
        return read;
    });
    auto outcome = co_await reading;
    if (!self)
        co_return;
    --m_settledLoads;
    emit loadingChanged();
    if (ticket != m_settledTickets[tab == 1])
        co_return;
    if (!outcome.ok()) {
        qCWarning(lcCredit).noquote() << "settled credits failed:" << outcome.error;
        co_return;
    }
    (tab == 1 ? m_settledPayables : m_settledReceivables)
        .setSettled(std::move(outcome.value->data), std::move(outcome.value->images));
}

void CreditController::setPending(std::optional<Pending> pending)
{
    const bool was = m_pending.has_value();
    m_pending = std::move(pending);
    // Only the change between begun and not begun is signalled. Beginning another item while one
    // is pending replaces it silently.
    if (was != m_pending.has_value())
        emit settlingChanged();
}

QVariantMap CreditController::beginSettle(int tab, int row)
{
    const CreditItem* item = openModel(tab).itemAt(row);
    if (!item) {
        // A row that does not exist also drops a settlement begun earlier, so a later settleWhole
        // cannot pay the previous item.
        setPending(std::nullopt);
        return {};
    }
    // The item is copied, because the model may be refilled while the dialogs are open and its
    // pointer would then dangle. The amounts settled are therefore those shown when the dialog
    // began.
    setPending(Pending{tab, *item});
    const CreditWords words = CreditWords::of(sideOf(tab));
    const QString rest = fixedText(item->rest(), 2);
    return {{QStringLiteral("title"), words.action + QStringLiteral("操作")},
            {QStringLiteral("line"), item->goodsName + QStringLiteral("　待") + words.action + QLatin1Char(' ') + rest
                                         + QStringLiteral("￥")},
            {QStringLiteral("whole"), QStringLiteral("全部") + words.action},
            {QStringLiteral("part"), QStringLiteral("部分") + words.action},
            {QStringLiteral("wholeQuestion"), QStringLiteral("该订单已全部") + words.action + QStringLiteral("？")},
            {QStringLiteral("partTitle"), QStringLiteral("部分") + words.action},
            {QStringLiteral("partHint"), QStringLiteral("已") + words.action + fixedText(item->paid, 2)
                                             + QStringLiteral("，还需") + words.action + rest}};
}

std::optional<QString> CreditController::partRefusal(const QString& typed, double rest, CreditSide side)
{
    const CreditWords words = CreditWords::of(side);
    const std::optional<double> amount = typedNumber(typed);
    // Text that is no number, infinite values, zero and negative amounts all get the same refusal.
    if (!amount || !std::isfinite(*amount) || !(*amount > 0))
        return QStringLiteral("请正确输入") + words.action + QStringLiteral("金额");
    // The margin absorbs binary rounding in the rest. With 33.33 left, typing 33.33 passes even if
    // the subtraction gave slightly less, while 33.34 is refused.
    if (*amount > rest + 0.001)
        return QStringLiteral("输入金额不对，最多可") + words.action + fixedText(rest, 2);
    return std::nullopt;
}

QString CreditController::settledMessage(const CreditItem& item, double paidNow, CreditSide side)
{
    // The same margin decides whether the credit is closed. For an amount of 100 with 60 paid, 40
    // more reaches 99.999 and reads as whole; 39.99 makes 99.99 and reads as a part.
    const bool whole = item.paid + paidNow >= item.amount - 0.001;
    return (whole ? QStringLiteral("已全部") : QStringLiteral("已")) + CreditWords::of(side).action
        + QLatin1Char(' ') + fixedText(paidNow, 2) + QStringLiteral("￥");
}

QVariantMap CreditController::settleWhole()
{
    if (!m_pending)
        return {{QStringLiteral("ok"), false}, {QStringLiteral("message"), QString()}};
    return settle(m_pending->item.rest());
}

QVariantMap CreditController::settlePart(const QString& typed)
{
    if (!m_pending)
        return {{QStringLiteral("ok"), false}, {QStringLiteral("message"), QString()}};
    const CreditSide side = sideOf(m_pending->tab);
    if (const auto refusal = partRefusal(typed, m_pending->item.rest(), side))
        return {{QStringLiteral("ok"), false}, {QStringLiteral("message"), *refusal}};
    // The dereference relies on partRefusal above, which has already turned away any text that
    // yields no number.
    return settle(*typedNumber(typed));
}

QVariantMap CreditController::settle(double paidNow)
{
    // Taken before the write: a second press finds nothing begun.
    const Pending pending = *m_pending;
    // A failed write does not restore the pending item, so beginSettle has to run again before
    // another attempt.
    setPending(std::nullopt);
    const CreditSide side = sideOf(pending.tab);
    if (!m_database)
        return {{QStringLiteral("ok"), false}, {QStringLiteral("message"), QString()}};
    try {
        ExtensionRepository(m_database->database()).settleCredit(pending.item, side, paidNow);
    } catch (const std::exception& error) {
        qCWarning(lcCredit) << "settlement failed:" << error.what();
        return {{QStringLiteral("ok"), false},
                {QStringLiteral("message"), QStringLiteral("结算失败：") + QString::fromUtf8(error.what())}};
    }
    // The list follows at once; the reads bring the stored state.
    const double paidTotal = NumberText::roundMoney(pending.item.paid + paidNow);
    // The row is found by recallGoodsId, and the closing margin matches the one in settledMessage,
    // so the list and the message agree on whether the credit is settled.
    openModel(pending.tab)
        .applyPayment(pending.item.recallGoodsId, paidTotal, paidTotal >= pending.item.amount - 0.001);
    // Starting new reads also raises the tickets, so an earlier read that may have run before this
    // payment can no longer put the old amounts back.
    readOpen(pending.tab);
    readSettled(pending.tab);
    emit settled(pending.tab);
    return {{QStringLiteral("ok"), true}, {QStringLiteral("message"), settledMessage(pending.item, paidNow, side)}};
}
