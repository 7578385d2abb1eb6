/*
 * Shows stock limits by goods kind, edits them, and lists and exports the resulting warnings.
 * Kinds, goods and warnings are read separately through the read pool, each under its own ticket,
 * so a newer reading displaces only an older one of the same list. Opening a dialog records its
 * target by kind and name, and the matching save uses that target, so the open call has to come
 * first. Successful changes pass through afterChange, which reports them and reads the lists
 * again. ThresholdForm supplies the number parsing and the order rule that the save paths use.
 */
#include "inventory_warning_controller.h"

#include "export/warning_workbook.h"
#include "features/warehouse/data/extension_repository.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcInventoryWarning, "stockmere.warehouse.warnings")

// ---------------------------------------------------------------- threshold form

void ThresholdForm::setMaxText(const QString& text)
{
    // Stopping at equal text keeps a text field bound in both directions from triggering itself
    // again.
    if (text == m_maxText)
        return;
    m_maxText = text;
    emit changed();
}

void ThresholdForm::setMinText(const QString& text)
{
    if (text == m_minText)
        return;
    m_minText = text;
    emit changed();
}

void ThresholdForm::start(const QString& maxText, const QString& minText)
{
    // Both texts are set directly and announced by one signal, so no receiver sees a new maximum
    // beside an old minimum. The error of an earlier opening goes with them.
    m_maxText = maxText;
    m_minText = minText;
    m_error.clear();
    emit changed();
}

bool ThresholdForm::accept()
{
    // An empty error means accepted. The signal below goes out either way, so an error from an
    // earlier try disappears once the texts are right.
    m_error = refusal(m_maxText, m_minText).value_or(QString());
    emit changed();
    return m_error.isEmpty();
}

// Static and without state, so that saveThreshold can apply the same rules to texts that did not
// come through a form object.
std::optional<QString> ThresholdForm::refusal(const QString& maxText, const QString& minText)
{
    const std::optional<double> max = value(maxText);
    const std::optional<double> min = value(minText);
    // Blank text is let through, as it stands for no limit; only text that was typed and gave no
    // number is refused.
    if (!maxText.trimmed().isEmpty() && !max)
        return QStringLiteral("最高库存请输入有效数字");
    if (!minText.trimmed().isEmpty() && !min)
        return QStringLiteral("最低库存请输入有效数字");
    // Equal limits are refused as well: 10 and 10 fail, 10 and 9 pass. With only one limit given
    // there is nothing to compare.
    if (max && min && *max <= *min)
        return QStringLiteral("最高库存必须大于最低库存");
    return std::nullopt;
}

std::optional<double> ThresholdForm::value(const QString& text)
{
    return NumberText::parseNumberOrNone(text);
}

// ---------------------------------------------------------------- kinds

int WarningKindModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_kinds.size());
}

QVariant WarningKindModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WarningCategory& kind = m_kinds.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case KindRole: return kind.kind;
    case TotalRole: return kind.total;
    case ConfiguredRole: return kind.configured;
    case BadgeRole: return badgeText(kind);
    // Derived by comparing names, so the mark survives setKinds: after a reload the same kind is
    // selected again if it is still listed.
    case SelectedRole: return kind.kind == m_selected;
    default: return {};
    }
}

QHash<int, QByteArray> WarningKindModel::roleNames() const
{
    return {{KindRole, "kind"}, {TotalRole, "total"}, {ConfiguredRole, "configured"}, {BadgeRole, "badge"},
            {SelectedRole, "selected"}};
}

void WarningKindModel::setKinds(QList<WarningCategory> kinds)
{
    beginResetModel();
    m_kinds = std::move(kinds);
    endResetModel();
}

void WarningKindModel::setSelected(const QString& kind)
{
    if (kind == m_selected)
        return;
    m_selected = kind;
    // Two rows at most change their mark, but the whole range is announced for this one role,
    // which saves looking them up. An empty list has no first or last index to announce.
    if (!m_kinds.isEmpty())
        emit dataChanged(index(0), index(int(m_kinds.size()) - 1), {SelectedRole});
}

QString WarningKindModel::badgeText(const WarningCategory& kind)
{
    // A kind without configured goods gets no badge; with 3 of 12 configured it reads "已设 3/12".
    if (kind.configured <= 0)
        return {};
    return QStringLiteral("已设 %1/%2").arg(kind.configured).arg(kind.total);
}

// ---------------------------------------------------------------- goods

int WarningGoodsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_goods.size());
}

QVariant WarningGoodsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WarningGoods& goods = m_goods.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return goods.goodsName;
    case DescriptionRole: return description(goods);
    // True for the goods' own limits and for limits on any specification group, while
    // HasGoodsThresholdRole looks at the goods' own limits alone. Goods with only a group limit
    // are thus accented without having a goods threshold.
    case AccentRole: return hasAnyThreshold(goods);
    case QuantityRole: return NumberText::plainNumber(goods.count);
    case HasGoodsThresholdRole: return goods.minCount.has_value() || goods.maxCount.has_value();
    case IsSpecRole: return goods.isSpec();
    default: return {};
    }
}

QHash<int, QByteArray> WarningGoodsModel::roleNames() const
{
    return {{NameRole, "name"},         {DescriptionRole, "description"},
            {AccentRole, "accent"},     {QuantityRole, "quantity"},
            {HasGoodsThresholdRole, "hasGoodsThreshold"}, {IsSpecRole, "isSpec"}};
}

void WarningGoodsModel::setGoods(QList<WarningGoods> goods)
{
    beginResetModel();
    m_goods = std::move(goods);
    endResetModel();
}

QString WarningGoodsModel::limitText(std::optional<double> value)
{
    // Tests whether a limit exists, not its size, so a limit of 0 is shown as a number and not as
    // unlimited.
    return value ? NumberText::plainNumber(*value) : QStringLiteral("不限");
}

bool WarningGoodsModel::hasAnyThreshold(const WarningGoods& goods)
{
    return goods.minCount || goods.maxCount || goods.configuredSpecCount() > 0;
}

QString WarningGoodsModel::description(const WarningGoods& goods)
{
    // Here too presence counts, so a minimum of 0 is a limit of its own.
    const bool ownLimits = goods.minCount || goods.maxCount;
    if (!goods.isSpec()) {
        if (!ownLimits)
            return QStringLiteral("未设置预警");
        return QStringLiteral("最高：") + limitText(goods.maxCount) + QStringLiteral("   最低：")
            + limitText(goods.minCount);
    }
    QStringList parts;
    // Two configured groups out of five give "2/5 组已设".
    if (const int configured = goods.configuredSpecCount(); configured > 0)
        parts << QStringLiteral("%1/%2 组已设").arg(configured).arg(goods.specs.size());
    if (ownLimits)
        parts << QStringLiteral("兜底 ") + limitText(goods.maxCount) + QLatin1Char('/') + limitText(goods.minCount);
    // Neither groups nor the goods themselves have a limit, so the row tells the user what a click
    // does.
    if (parts.isEmpty())
        return QStringLiteral("规格商品 · 点击按规格组设置预警");
    return QStringLiteral("规格预警：") + parts.join(QStringLiteral("，"));
}

// ---------------------------------------------------------------- specification rows

int SpecWarningRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SpecWarningRowModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole: return row.label;
    case StockRole: return QStringLiteral("库存 ") + NumberText::plainNumber(row.count);
    // The limits are handed out as text, exactly as typed, so an unfinished entry is not
    // reformatted under the cursor.
    case MaxTextRole: return row.maxText;
    case MinTextRole: return row.minText;
    default: return {};
    }
}

QHash<int, QByteArray> SpecWarningRowModel::roleNames() const
{
    return {{LabelRole, "label"}, {StockRole, "stock"}, {MaxTextRole, "maxText"}, {MinTextRole, "minText"}};
}

void SpecWarningRowModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SpecWarningRowModel::setMaxText(int row, const QString& text)
{
    setText(row, true, text);
}

void SpecWarningRowModel::setMinText(int row, const QString& text)
{
    setText(row, false, text);
}

void SpecWarningRowModel::setText(int row, bool max, const QString& text)
{
    // Checked here once for both setters, because indexing the list outside its range is not
    // allowed.
    if (row < 0 || row >= m_rows.size())
        return;
    // A reference to the chosen text inside the row, so the comparison and the assignment below
    // serve both limits.
    QString& field = max ? m_rows[row].maxText : m_rows[row].minText;
    if (field == text)
        return;
    field = text;
    // Only the edited role is announced, so the other field of the row is not refreshed.
    emit dataChanged(index(row), index(row), {max ? MaxTextRole : MinTextRole});
}

// ---------------------------------------------------------------- controller

InventoryWarningController::InventoryWarningController(QObject* parent) : QObject(parent) {}

void InventoryWarningController::setDatabase(AppDatabase* database)
{
    if (m_database == database)
        return;
    m_database = database;
    emit databaseChanged();
}

// The fallback limits belong to the goods as a whole and not to a row, so they live in the
// controller and are announced through specChanged.
void InventoryWarningController::setFallbackMaxText(const QString& text)
{
    if (text == m_fallbackMax)
        return;
    m_fallbackMax = text;
    emit specChanged();
}

void InventoryWarningController::setFallbackMinText(const QString& text)
{
    if (text == m_fallbackMin)
        return;
    m_fallbackMin = text;
    emit specChanged();
}

QCoro::Task<> InventoryWarningController::reloadTask()
{
    // QCoro tasks start when called, so the kinds and warnings are already being read while the
    // goods are awaited. After the first await only these local tasks are used and no member, so
    // no check for a destroyed controller is needed here.
    auto kinds = loadKinds();
    auto warnings = loadWarnings();
    if (!m_selectedKind.isEmpty())
        co_await loadGoods();
    co_await std::move(kinds);
    co_await std::move(warnings);
}

// The kind is taken by value, since a reference could outlive its string once the coroutine is
// suspended.
QCoro::Task<> InventoryWarningController::selectKindTask(QString kind)
{
    // Kinds without a name are not listed, so an empty kind means none chosen.
    if (kind.isEmpty())
        co_return;
    // Choosing the same kind again keeps its rows on screen and just reads them anew; a different
    // kind empties the list first, so foreign goods never stand under it.
    if (kind != m_selectedKind) {
        m_selectedKind = kind;
        m_kinds.setSelected(m_selectedKind);
        m_goods.setGoods({});
        m_goodsLoaded = false;
        emit selectionChanged();
        emit loadingChanged();
    }
    co_await loadGoods();
}

QCoro::Task<> InventoryWarningController::loadKinds()
{
    if (!m_database)
        co_return;
    const QPointer<InventoryWarningController> self(this);
    const quint64 ticket = ++m_kindsTicket;
    auto reading = m_database->readPool().run([](LocalDatabase& db) { return ExtensionRepository(db).fetchWarningCategories(); });
    auto answer = co_await reading;
    // The order matters: self shows whether the controller still exists, and only then may the
    // ticket be read. An overtaken answer changes nothing.
    if (!self || ticket != m_kindsTicket)
        co_return;
    if (!answer.ok()) {
        qCWarning(lcInventoryWarning).noquote() << "cannot read the kinds:" << answer.error;
        say(answer.error);
    } else {
        m_kinds.setKinds(std::move(*answer.value));
    }
    // Set after a failure too, since the flag says that a reading has ended, not that it
    // succeeded. The kinds from an earlier reading stay in the model in that case.
    m_kindsLoaded = true;
    emit loadingChanged();
}

QCoro::Task<> InventoryWarningController::loadGoods()
{
    // Without a chosen kind there is nothing to read, and the ticket stays unchanged.
    if (!m_database || m_selectedKind.isEmpty())
        co_return;
    const QPointer<InventoryWarningController> self(this);
    const quint64 ticket = ++m_goodsTicket;
    // Copied for the reading, because m_selectedKind may change before it has run.
    const QString kind = m_selectedKind;
    auto reading = m_database->readPool().run([kind](LocalDatabase& db) { return ExtensionRepository(db).fetchWarningGoods(kind); });
    auto answer = co_await reading;
    // If kind A is chosen and then kind B, the late answer for A carries the older ticket and
    // cannot fill B's list.
    if (!self || ticket != m_goodsTicket)
        co_return;
    if (!answer.ok()) {
        qCWarning(lcInventoryWarning).noquote() << "cannot read the goods of a kind:" << answer.error;
        say(answer.error);
    } else {
        m_goods.setGoods(std::move(*answer.value));
    }
    m_goodsLoaded = true;
    emit loadingChanged();
}

QCoro::Task<> InventoryWarningController::loadWarnings()
{
    if (!m_database)
        co_return;
    const QPointer<InventoryWarningController> self(this);
    const quint64 ticket = ++m_warningsTicket;
    // Raised for each reading, whereas the kinds and goods only record that they have been loaded,
    // so re-reading those two does not raise a flag here.
    m_warningsLoading = true;
    emit loadingChanged();
    auto reading = m_database->readPool().run([](LocalDatabase& db) { return ExtensionRepository(db).fetchInventoryWarnings(); });
    auto answer = co_await reading;
    // An overtaken reading leaves m_warningsLoading raised, as the newer one is still running and
    // will lower it.
    if (!self || ticket != m_warningsTicket)
        co_return;
    if (!answer.ok()) {
        qCWarning(lcInventoryWarning).noquote() << "cannot read the warning list:" << answer.error;
        say(answer.error);
    } else {
        m_warnings.setItems(std::move(*answer.value));
    }
    m_warningsLoading = false;
    emit loadingChanged();
}

const WarningGoods* InventoryWarningController::goodsAt(int row) const
{
    const QList<WarningGoods>& goods = m_goods.goods();
    // Null for a row outside the list. The pointer leads into the model and does not survive the
    // next setGoods, so callers copy what they need later.
    return row >= 0 && row < goods.size() ? &goods.at(row) : nullptr;
}

QVariantMap InventoryWarningController::openGoodsThreshold(int row)
{
    const WarningGoods* goods = goodsAt(row);
    if (!goods) {
        // Forgets an earlier target, so a save after a failed opening cannot hit the goods opened
        // before.
        m_target.reset();
        return {};
    }
    // Remembered by kind and name instead of by row, as a reload may replace the rows while the
    // dialog is open.
    m_target = Target {false, goods->goodsKind, goods->goodsName};
    // A missing limit becomes an empty text and not the word for unlimited, because it fills an
    // input field.
    const auto plain = [](std::optional<double> value) { return value ? NumberText::plainNumber(*value) : QString(); };
    QString subtitle = QStringLiteral("当前库存：") + NumberText::plainNumber(goods->count);
    if (!goods->firstUnit.isEmpty())
        subtitle += QLatin1Char(' ') + goods->firstUnit;
    return {{QStringLiteral("title"), goods->goodsName},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("maxText"), plain(goods->maxCount)},
            {QStringLiteral("minText"), plain(goods->minCount)}};
}

QVariantMap InventoryWarningController::openKindThreshold()
{
    if (m_selectedKind.isEmpty()) {
        m_target.reset();
        return {};
    }
    // The first member marks the target as the whole kind, so the name stays empty and goes
    // unused.
    m_target = Target {true, m_selectedKind, {}};
    // The fields start empty, whatever limits the goods have now. Saving them empty clears the
    // limits of the whole kind.
    return {{QStringLiteral("title"), QStringLiteral("批量设置「") + m_selectedKind + QStringLiteral("」")},
            {QStringLiteral("subtitle"), QStringLiteral("将应用到该种类下的全部商品")},
            {QStringLiteral("maxText"), QString()},
            {QStringLiteral("minText"), QString()}};
}

void InventoryWarningController::saveThreshold(const QString& maxText, const QString& minText)
{
    if (!m_database || !m_target)
        return;
    // The dialog checked the texts; an entry that slipped past is refused, not stored half-read.
    if (const auto refusal = ThresholdForm::refusal(maxText, minText)) {
        // The target is kept after a refusal, so corrected texts can be saved without opening the
        // dialog again.
        say(*refusal);
        return;
    }
    // Takes the target out as it reads it, so one opening leads to at most one write; a second
    // call finds no target and returns.
    const Target target = *std::exchange(m_target, std::nullopt);
    const std::optional<double> max = ThresholdForm::value(maxText);
    const std::optional<double> min = ThresholdForm::value(minText);
    // Affects only the message: clearing is the same write with both limits absent.
    const bool cleared = !max && !min;
    try {
        ExtensionRepository repository(m_database->database());
        if (target.wholeKind)
            repository.setCategoryThreshold(target.kind, max, min);
        else
            repository.setGoodsThreshold(target.kind, target.name, max, min);
    } catch (const std::exception& error) {
        qCWarning(lcInventoryWarning) << "cannot store a threshold:" << error.what();
        say(QString::fromUtf8(error.what()));
        // Nothing is read again after a failed write, so the lists stay as they are.
        return;
    }
    if (target.wholeKind)
        afterChange(cleared ? QStringLiteral("已清除「") + target.kind + QStringLiteral("」全部预警")
                            : QStringLiteral("已批量保存"));
    else
        afterChange(cleared ? QStringLiteral("已清除「") + target.name + QStringLiteral("」的预警")
                            : QStringLiteral("已保存"));
}

void InventoryWarningController::clearGoodsThreshold(int row)
{
    const WarningGoods* goods = goodsAt(row);
    if (!m_database || !goods)
        return;
    // Copied because goods points into the model's list, while the name is still needed for the
    // message at the end.
    const QString kind = goods->goodsKind;
    const QString name = goods->goodsName;
    try {
        ExtensionRepository(m_database->database()).setGoodsThreshold(kind, name, std::nullopt, std::nullopt);
    } catch (const std::exception& error) {
        qCWarning(lcInventoryWarning) << "cannot clear a threshold:" << error.what();
        say(QString::fromUtf8(error.what()));
        return;
    }
    afterChange(QStringLiteral("已清除「") + name + QStringLiteral("」的预警"));
}

bool InventoryWarningController::openSpecDialog(int row)
{
    const WarningGoods* goods = goodsAt(row);
    // Goods without specifications are turned away before any dialog state is touched.
    if (!goods || !goods->isSpec())
        return false;
    // Kept apart from m_target, so the simple threshold dialog and this one do not overwrite each
    // other's target.
    m_specTarget = Target {false, goods->goodsKind, goods->goodsName};
    const auto plain = [](std::optional<double> value) { return value ? NumberText::plainNumber(*value) : QString(); };
    QList<SpecWarningRowModel::Row> rows;
    // The limits of a group arrive as text and are only trimmed, while those of the goods are
    // numbers and are formatted below.
    for (const SpecItem& spec : goods->specs)
        rows.append({spec.color, spec.size, spec.label(), spec.count, spec.maxGoodsCount.trimmed(),
                     spec.minGoodsCount.trimmed()});
    m_specRows.setRows(std::move(rows));
    m_specTitle = goods->goodsName + QStringLiteral(" · 规格预警");
    m_fallbackMax = plain(goods->maxCount);
    m_fallbackMin = plain(goods->minCount);
    m_specError.clear();
    // Together with the cleared error this gives every opening a fresh start.
    m_specSaving = false;
    emit specChanged();
    return true;
}

bool InventoryWarningController::saveSpecDialog()
{
    if (!m_database || !m_specTarget || m_specSaving)
        return false;
    // Returns false so that a check can set the error, announce it and leave the function in one
    // statement.
    const auto refuse = [this](const QString& text) {
        m_specError = text;
        emit specChanged();
        return false;
    };
    // Compares only when both limits are there: a maximum of 5 with a minimum of 5 is too low, a
    // maximum of 5 alone is not.
    const auto tooLow = [](const QString& maxText, const QString& minText) {
        const std::optional<double> max = ThresholdForm::value(maxText);
        const std::optional<double> min = ThresholdForm::value(minText);
        return max && min && *max <= *min;
    };
    // The fallback and every row are checked before the first write, so a refusal here leaves the
    // stored limits untouched.
    if (tooLow(m_fallbackMax, m_fallbackMin))
        return refuse(QStringLiteral("兜底预警的最高库存必须大于最低库存"));
    for (const SpecWarningRowModel::Row& row : m_specRows.rows()) {
        if (tooLow(row.maxText, row.minText))
            return refuse(QStringLiteral("「") + row.label + QStringLiteral("」最高库存必须大于最低库存"));
    }
    m_specSaving = true;
    m_specError.clear();
    emit specChanged();
    // A copy, because m_specTarget is reset after the writes while the name is still needed for
    // the message.
    const Target target = *m_specTarget;
    try {
        ExtensionRepository repository(m_database->database());
        // The fallback limits go to the goods themselves; the rows that follow are addressed by
        // colour and size as well. Every row is written, changed or not.
        repository.setGoodsThreshold(target.kind, target.name, ThresholdForm::value(m_fallbackMax),
                                     ThresholdForm::value(m_fallbackMin));
        for (const SpecWarningRowModel::Row& row : m_specRows.rows())
            repository.setSpecThreshold(row.color, target.kind, target.name, ThresholdForm::value(row.maxText),
                                        ThresholdForm::value(row.minText), row.size);
    } catch (const std::exception& error) {
        qCWarning(lcInventoryWarning) << "cannot store the specification thresholds:" << error.what();
        // Lowered before refuse announces the error, so one signal shows both. The target stays
        // set, and the entries can be saved again.
        m_specSaving = false;
        return refuse(QString::fromUtf8(error.what()));
    }
    m_specSaving = false;
    // The dialog is finished: another save without a new opening returns false.
    m_specTarget.reset();
    emit specChanged();
    afterChange(QStringLiteral("已保存「") + target.name + QStringLiteral("」的规格预警"));
    return true;
}

// A limit can change the badge of a kind, the description of the goods and the warning list, so
// all of them are read again instead of being patched one by one.
void InventoryWarningController::afterChange(const QString& text)
{
    say(text);
    reload();
}

QCoro::Task<> InventoryWarningController::exportTask(QString folder)
{
    // A second request during a running export is ignored, not queued.
    if (m_exporting)
        co_return;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QPointer<InventoryWarningController> self(this);
    m_exporting = true;
    emit loadingChanged();
    // A snapshot for the worker: a reload may replace the model's items while the workbook is
    // being written. The list is implicitly shared, so the copy is cheap.
    const QList<InventoryWarningItem> items = m_warnings.items();
    const QDateTime time = QDateTime::currentDateTime();
    // Thousands of rows take the writer a while; the window stays responsive. The
    // work is started outside the co_await: g++ 12 destroys a lambda made inside it twice.
    auto writing = QtConcurrent::run([items, folder, time] { return WarningWorkbook::write(items, folder, time); });
    const StatisticsExportResult result = co_await writing;
    // The worker needs nothing from the controller and may finish after it is gone; the file is
    // then written, but nobody is told.
    if (!self)
        co_return;
    // Lowered before the result is examined, so a failed export can be started again.
    m_exporting = false;
    emit loadingChanged();
    if (!result.ok()) {
        qCWarning(lcInventoryWarning).noquote() << "warning export failed:" << result.error;
        say(result.error);
        co_return;
    }
    say(QStringLiteral("库存预警已导出到下载目录"), kExportMessageMs);
}
