#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include <string_view>

// The specification text of a goods (BG_goodsParamsArr): a compact JSON array
// of {"BGModel*Model4ChooseGoodsParams": "<specification as JSON text>"}.
namespace SpecParams {

// Stored order; blank or malformed text of any kind gives an empty list.
QList<SpecItem> parse(std::string_view text);
QList<SpecItem> parse(const QString& text);

// Always the wrapped, double-encoded form; an empty list is "[]".
QString encode(const QList<SpecItem>& specs);

// Whether two lists hold the same specifications, member by member, in order.
bool sameList(const QList<SpecItem>& a, const QList<SpecItem>& b);

// Whether the text holds a non-empty JSON array (malformed reads as false).
bool hasSpecs(std::string_view text);

} // namespace SpecParams
