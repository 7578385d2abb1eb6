#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// What the statistics views filter records by. Immutable once built.
struct StatisticsFilter {
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    QString keyword;
    QStringList kinds;   // a set: order kept, duplicates ignored by the caller
    QStringList names;
    QStringList parties;
    // Oldest first instead of newest first (pages then run from the oldest archive on).
    bool ascending = false;

    bool isEmpty() const
    {
        return !startDate && !endDate && keyword.trimmed().isEmpty() && kinds.isEmpty() && names.isEmpty()
            && parties.isEmpty();
    }

    struct Where {
        QString sql;              // "" or " where …"
        QStringList parameters;   // bound in order to the "?" of `sql`
        // Whether it tests more than the storage time: then only reading each
        // row tells whether it matches, and counting the matches of a file
        // costs as much as reading it through.
        bool testsEachRow = false;
    };
    // The where clause over stock-out records (party = customer) or stock-in
    // records (party = supplier); every value is a parameter.
    Where buildSqlWhere(bool isStockOut) const;
};

struct EarningsItem {
    QString goodsKind;
    QString goodsName;
    double count = 0;
    double amount = 0;
    double earnings = 0;
    QString time;
    QString customerName;
};

struct EarningsData {
    QList<EarningsItem> items;
};

struct TopSellingProduct {
    QString name;
    double total = 0;
};
