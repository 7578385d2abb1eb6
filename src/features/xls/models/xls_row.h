#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// How a previewed row will be booked.
enum class XlsRowStatus {
    create,   // the goods is new
    update,   // stock in to a goods the warehouse holds
    conflict, // skipped
};

// One data row of an import workbook, as previewed.
struct XlsRow {
    QString kind;
    QString name;
    double count = 0;
    double purchasePrice = 0;
    double totalPrice = 0;
    double salePrice = 0;
    QString barcode;
    QString supplier;
    QString mark;
    XlsRowStatus status = XlsRowStatus::create;
    QString message;
    // Where the row stands in the sheet (1-based), for messages about it.
    int sheetRow = 0;
};

// What one import did.
struct XlsImportSummary {
    int created = 0;
    int stockedIn = 0;
    int skipped = 0;
};

Q_DECLARE_TYPEINFO(XlsRow, Q_RELOCATABLE_TYPE);
