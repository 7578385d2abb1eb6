/*
 * Shows the option groups of the colour or the size template and stores changes to them. One
 * reading fetches the templates of both types, so switching tabs only picks another entry from
 * m_templates and hands its groups to the model. Adding and removing build a new option list and
 * pass it to store(), which writes it, updates the copy in memory and reads again. A ticket
 * discards answers that a later reading has overtaken.
 */
#include "goods_specs_controller.h"

#include "features/warehouse/data/extension_repository.h"

#include <QLoggingCategory>

#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcGoodsSpecs, "stockmere.warehouse.specs")

int SpecGroupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant SpecGroupModel::data(const QModelIndex& index, int role) const
{
    // Also rejects an index of another model or one out of range, so the row access below needs no
    // check of its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SpecGroup& group = m_groups.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // Only the display gets this name; the group's own title stays empty.
    case TitleRole: return group.title.isEmpty() ? QStringLiteral("默认分组") : group.title;
    case CountTextRole: return QStringLiteral("%1 项").arg(group.options.size());
    case OptionsRole: return group.options;
    default: return {};
    }
}

QHash<int, QByteArray> SpecGroupModel::roleNames() const
{
    return {{TitleRole, "title"}, {CountTextRole, "countText"}, {OptionsRole, "options"}};
}

void SpecGroupModel::setGroups(QList<SpecGroup> groups)
{
    const int before = count();
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
    if (before != count())
        emit countChanged();
}

GoodsSpecsController::GoodsSpecsController(QObject* parent) : QObject(parent) {}

void GoodsSpecsController::setDatabase(AppDatabase* database)
{
    if (m_database == database)
        return;
    m_database = database;
    emit databaseChanged();
}

void GoodsSpecsController::setColorTab(bool colorTab)
{
    if (colorTab == m_colorTab)
        return;
    m_colorTab = colorTab;
    // The groups are swapped before the signal, so whoever reacts to tabChanged already finds the
    // new tab's rows.
    showTab();
    emit tabChanged();
}

QString GoodsSpecsController::word() const
{
    return m_colorTab ? QStringLiteral("颜色") : QStringLiteral("尺码");
}

// The pointer leads into m_templates and is valid only until that list is replaced or altered.
const GoodsSpec* GoodsSpecsController::shownTemplate() const
{
    const QString type = m_colorTab ? QStringLiteral("color") : QStringLiteral("size");
    for (const GoodsSpec& spec : m_templates) {
        if (spec.type == type)
            return &spec;
    }
    return nullptr;
}

void GoodsSpecsController::showTab()
{
    const GoodsSpec* spec = shownTemplate();
    // A type without a template shows as an empty list.
    m_groups.setGroups(spec ? spec->groups : QList<SpecGroup>());
}

QCoro::Task<> GoodsSpecsController::reloadTask()
{
    if (!m_database)
        co_return;
    const QPointer<GoodsSpecsController> self(this);
    const quint64 ticket = ++m_ticket;
    m_loading = true;
    emit loadingChanged();
    auto reading = m_database->readPool().run([](LocalDatabase& db) { return ExtensionRepository(db).fetchGoodsSpecs(); });
    auto answer = co_await reading;
    // After the await the controller may be gone, so self is tested before the ticket.
    if (!self || ticket != m_ticket)
        co_return;
    if (answer.ok()) {
        m_templates = std::move(*answer.value);
    } else {
        qCWarning(lcGoodsSpecs).noquote() << "cannot read the templates:" << answer.error;
        emit message(answer.error);
    }
    // Runs after a failure too: m_templates then still holds the previous reading, and its groups
    // stay on show.
    showTab();
    m_loading = false;
    emit loadingChanged();
}

// Uses groupIndex unchecked, so callers must have compared it with the groups of the shown
// template.
bool GoodsSpecsController::store(int groupIndex, const QStringList& options)
{
    const GoodsSpec* spec = shownTemplate();
    if (!m_database || !spec)
        return false;
    try {
        ExtensionRepository(m_database->database()).updateSpecOptions(groupIndex, options, spec->id);
    } catch (const std::exception& error) {
        qCWarning(lcGoodsSpecs) << "cannot store the options:" << error.what();
        emit message(QString::fromUtf8(error.what()));
        // The write comes first and leaves here on failure, so the options in memory stay as they
        // were.
        return false;
    }
    // Shown at once; the read that follows confirms it.
    m_templates[spec - m_templates.constData()].groups[groupIndex].options = options;
    showTab();
    reload();
    return true;
}

bool GoodsSpecsController::addOption(int groupIndex, const QString& option)
{
    const GoodsSpec* spec = shownTemplate();
    // Trimmed before the duplicate check, so " XL " counts as the existing "XL". The comparison is
    // case-sensitive, and "xl" would be a new option.
    const QString text = option.trimmed();
    if (!spec || groupIndex < 0 || groupIndex >= spec->groups.size() || text.isEmpty())
        return false;
    // A copy, so that the shown options stay unchanged if storing fails.
    QStringList options = spec->groups.at(groupIndex).options;
    if (options.contains(text))
        return false;
    options.append(text);
    return store(groupIndex, options);
}

bool GoodsSpecsController::removeOption(int groupIndex, const QString& option)
{
    const GoodsSpec* spec = shownTemplate();
    if (!spec || groupIndex < 0 || groupIndex >= spec->groups.size())
        return false;
    QStringList options = spec->groups.at(groupIndex).options;
    // Compares the text as given, without trimming; a count of 0 means there is nothing to store.
    if (options.removeAll(option) == 0)
        return false;
    if (!store(groupIndex, options))
        return false;
    emit message(QStringLiteral("已删除「") + option + QStringLiteral("」"));
    return true;
}
