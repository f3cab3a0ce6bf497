#pragma once

// The net changes of one table over a period: the trigger rows whose stamp lies in [from, to), one
// row per key. A key that existed before the period and is still there is 'U', one that is gone is
// 'D', a new one still there is 'I', and a new one gone again gives nothing. The values are those of
// the key's last change row.

#include "erp/ErpValue.h"

#include <string>
#include <vector>

class ErpDatabase;

// An inclusive range on one column: integers as numbers, texts in byte order, dates on their day;
// an empty bound is open.
struct ErpRange
{
    const ErpColumn* column;
    std::string from;
    std::string to;
};

struct ErpNetChange
{
    char action;
    ErpRow values;
};

namespace ErpChangeList
{

// Checks a range against its column: a numeric column needs numeric bounds, a date column day
// bounds. ComError E_INVALIDARG naming the field otherwise.
void CheckRange(const ErpRange& range);
bool InRange(const ErpRange& range, const ErpValue& value);

// In key order.
std::vector<ErpNetChange> NetChanges(ErpDatabase& db, const ErpEntity& entity, int64_t from, int64_t to,
                                     const std::vector<ErpRange>& ranges);

} // namespace ErpChangeList
