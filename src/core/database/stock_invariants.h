#pragma once

#include <QList>
#include <QString>

namespace SQLite {
class Database;
}

// One way the stored stock of a warehouse contradicts itself.
struct InvariantBreach {
    // Errors cannot come from any edition's own bookings; warnings can (see rules below).
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    // Stable identifier of the rule: "spec-count", "batch-count", "serial-count",
    // "negative-count", "orphan-records".
    QString rule;
    QString goodsKind;
    QString goodsName;
    double expected = 0; // what the parts add up to (records named, for orphans)
    double actual = 0;   // what the goods row says
    QString message;     // readable, English
};

// Checks the stock of one warehouse against what its parts add up to. Reads only.
//
// Which breaches are warnings: editions that sell by plain count lower the goods
// count without touching specifications, batches or serial codes, so a goods
// count BELOW the sum of its parts is a warning; above it no edition's booking
// explains it, so it is an error. Records that name a missing goods are
// warnings: goods are deleted on purpose, and a rename keeps the old records.
// A negative count is always an error.
class StockInvariants {
public:
    // Counts are stored rounded to two decimals while parts keep full
    // precision, so smaller differences are the stored form, not a breach.
    static constexpr double kTolerance = 0.005 + 1e-9;

    // Throws InvalidWarehouseError for a warehouse outside 1…10, and database errors as they come.
    static QList<InvariantBreach> check(SQLite::Database& db, int warehouseId);
    static bool hasErrors(const QList<InvariantBreach>& breaches);
    static QString severityName(InvariantBreach::Severity severity);
};
