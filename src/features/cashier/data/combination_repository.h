#pragma once

#include "features/cashier/data/checkout_repository.h"
#include "features/cashier/models/combination_model.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class LocalDatabase;

namespace SQLite {
class Database;
}

// Combinations of a warehouse, and their sale: every line's stock out and the
// combination-sale order in one transaction.
class CombinationRepository {
public:
    using Clock = std::function<QDateTime()>;

    explicit CombinationRepository(LocalDatabase& database, Clock clock = {});

    // Newest first.
    QList<CombinationModel> fetchCombinations(int warehouseId);
    void saveCombination(const QString& id, const QList<CombinationGoodsItem>& goods, const QString& name,
                         int warehouseId);
    void deleteCombination(const QString& id, int warehouseId);
    // None on success, else the text to show; a refusal books nothing.
    // Database failures throw, with nothing booked either. `serialCodes` names
    // the codes sold for a serial line (by line index); a serial line without
    // them gives its codes in the order they are held. `sold`, when given, gets
    // the stored order of a sale.
    std::optional<QString> sellCombination(const CombinationModel& combination, int sets, int warehouseId,
                                           const QMap<int, QStringList>& serialCodes = {},
                                           CheckoutOrder* sold = nullptr);
    // The serial lines of a sale of `sets`: what each needs and the codes held now.
    struct SerialNeed {
        int line = 0;
        QString goodsName;
        int need = 0;
        QStringList codes;
    };
    QList<SerialNeed> serialNeeds(const CombinationModel& combination, int sets, int warehouseId);
    QList<CheckoutOrder> fetchSalesHistory(int warehouseId);
    QString newCombinationId() const;

    static bool _tableExists(SQLite::Database& db, const std::string& name);
    // Whole numbers as integers, others with 2 decimals.
    static QString _fmt(double value);

    // The row layout combinations and pre-stock orders share: an info table
    // (one row per owner) and a goods table (one row per line).
    struct Rows {
        std::string info;
        std::string goods;
    };
    // Every owner, newest first; `done` (may be null) gets the status "1" of each.
    static QList<CombinationModel> readAll(SQLite::Database& db, const Rows& rows, QList<bool>* done);
    // Inserts or updates the owner row and replaces its lines. `newStatus`, when
    // given, is written on insert only.
    static void writeOwner(SQLite::Database& db, const Rows& rows, const QString& id,
                           const QList<CombinationGoodsItem>& goods, const QString& name, const QString& recordTime,
                           const std::optional<QString>& newStatus);
    static void deleteOwner(SQLite::Database& db, const Rows& rows, const QString& id);

private:
    QDateTime now() const;

    LocalDatabase& m_database;
    Clock m_clock;
};
