/*
 * Remembers one name per warehouse and role in a JSON file. Nothing is cached: each read loads the
 * file, and each write loads it, changes one entry and saves the whole, so other warehouses and
 * roles are kept.
 */
#include "storage/party_memory.h"

PartyMemory::PartyMemory(const QString& supportDirectory, QObject* parent)
    : QObject(parent), m_store(supportDirectory, kFileName)
{
}

QString PartyMemory::read(int warehouseId, const char* role) const
{
    const nlohmann::ordered_json all = m_store.load();
    const auto warehouse = all.find(std::to_string(warehouseId));
    if (warehouse == all.end() || !warehouse->is_object())
        return {};
    const auto name = warehouse->find(role);
    if (name == warehouse->end() || !name->is_string())
        return {};
    return QString::fromStdString(name->get<std::string>());
}

void PartyMemory::write(int warehouseId, const char* role, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    nlohmann::ordered_json all = m_store.load();
    const std::string key = std::to_string(warehouseId);
    // An entry that is not an object is replaced, since a role could not be stored in it.
    if (!all.contains(key) || !all[key].is_object())
        all[key] = nlohmann::ordered_json::object();
    all[key][role] = trimmed.toStdString();
    m_store.save(all);
}
