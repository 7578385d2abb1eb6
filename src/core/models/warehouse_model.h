#pragma once

#include "storage/json_file_store.h"

#include <QMap>
#include <QObject>
#include <QString>

// The warehouse this device works in and the names the shop gave its
// warehouses; saved to "warehouse_pref.json" on every change.
class WarehouseModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int activeId READ activeId NOTIFY changed)
    Q_PROPERTY(QString activeName READ activeName NOTIFY changed)
    Q_PROPERTY(QStringList allNames READ allNameList NOTIFY changed)

public:
    static inline const QString kFileName = QStringLiteral("warehouse_pref.json");
    static constexpr int kFirst = 1;
    static constexpr int kLast = 10;

    explicit WarehouseModel(const QString& supportDirectory, QObject* parent = nullptr);

    static bool isValidId(int id) { return id >= kFirst && id <= kLast; }
    // "仓库" + the number, the name of a warehouse nobody named.
    static QString defaultName(int id);

    void restore();

    int activeId() const { return m_activeId; }
    QString activeName() const { return nameOf(m_activeId); }
    const QMap<int, QString>& names() const { return m_names; }
    // The shown name of each of the ten warehouses, what the database keeps.
    QMap<int, QString> allNames() const;
    QStringList allNameList() const;

    Q_INVOKABLE QString nameOf(int id) const;
    Q_INVOKABLE void rename(int id, const QString& name);
    Q_INVOKABLE bool switchTo(int id);

signals:
    void changed();

private:
    void save() const;

    JsonFileStore m_store;
    int m_activeId = kFirst;
    QMap<int, QString> m_names;
};
