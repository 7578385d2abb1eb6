/*
 * Tracks the active warehouse and the custom names, both stored in one JSON file. Names are kept
 * only where given, and a default fills in for missing or blank ones on reading, so the full lists
 * cover each id in the valid range. Edits check the id, then emit and save; restoring emits
 * without saving.
 */
#include "models/warehouse_model.h"

#include <climits>
#include <optional>

namespace {

// A JSON value's text parsed as a whole number: 3 and "3" do, 3.5 and "x" do not.
std::optional<int> integerOf(const nlohmann::ordered_json& value)
{
    if (value.is_number_integer()) {
        const long long number = value.get<long long>();
        // Compared in the wider type, because narrowing first could turn 4294967298 into 2, a
        // valid id.
        if (number < INT_MIN || number > INT_MAX)
            return std::nullopt;
        return int(number);
    }
    if (!value.is_string())
        return std::nullopt;
    bool ok = false;
    const int parsed = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

} // namespace

WarehouseModel::WarehouseModel(const QString& supportDirectory, QObject* parent)
    : QObject(parent), m_store(supportDirectory, kFileName)
{
}

QString WarehouseModel::defaultName(int id)
{
    return QStringLiteral("仓库") + QString::number(id);
}

void WarehouseModel::restore()
{
    const auto json = m_store.load();
    if (const auto it = json.find("activeId"); it != json.end()) {
        // An unreadable or out-of-range id leaves the active warehouse as it was.
        if (const auto id = integerOf(*it); id && isValidId(*id))
            m_activeId = *id;
    }
    if (const auto it = json.find("names"); it != json.end() && it->is_object()) {
        // Gathered separately and then assigned whole, so names from the file replace those in
        // memory instead of merging with them.
        QMap<int, QString> names;
        for (const auto& [key, value] : it->items()) {
            bool ok = false;
            const int id = QString::fromStdString(key).toInt(&ok);
            if (ok && value.is_string())
                names.insert(id, QString::fromStdString(value.get<std::string>()));
        }
        m_names = names;
    }
    emit changed();
}

QString WarehouseModel::nameOf(int id) const
{
    const QString name = m_names.value(id);
    return name.isEmpty() ? defaultName(id) : name;
}

QMap<int, QString> WarehouseModel::allNames() const
{
    QMap<int, QString> all;
    for (int id = kFirst; id <= kLast; ++id)
        all.insert(id, nameOf(id));
    return all;
}

QStringList WarehouseModel::allNameList() const
{
    // A QMap is sorted by key, so the list runs in id order and index 0 belongs to warehouse 1.
    return allNames().values();
}

void WarehouseModel::rename(int id, const QString& name)
{
    if (!isValidId(id))
        return;
    // A blank name is stored as an empty string, which nameOf replaces with the default; renaming
    // to spaces thus clears a custom name.
    m_names.insert(id, name.trimmed());
    emit changed();
    save();
}

bool WarehouseModel::switchTo(int id)
{
    if (!isValidId(id))
        return false;
    // Choosing the warehouse that is already active counts as success but neither emits nor saves.
    if (id != m_activeId) {
        m_activeId = id;
        emit changed();
        save();
    }
    return true;
}

void WarehouseModel::save() const
{
    nlohmann::ordered_json names = nlohmann::ordered_json::object();
    // JSON object keys are strings, so each id is written as text, and restore parses it back.
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
        names[QString::number(it.key()).toStdString()] = it.value().toStdString();
    m_store.save({{"activeId", m_activeId}, {"names", names}});
}
