#pragma once

// A column's value as SQLite holds it, and a row of them in the order of its entity's columns.

#include "erp/ErpEntity.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class ErpStatement;

using ErpValue = std::variant<std::monostate, int64_t, double, std::string>;
using ErpRow = std::vector<ErpValue>;

ErpValue ReadErpValue(const ErpStatement& statement, int column);
// `count` columns from `first` on.
ErpRow ReadErpRow(const ErpStatement& statement, int first, size_t count);

// The value read as the column's kind expects it (NULL as zero or the empty text).
std::string ErpValueText(const ErpValue& value);
int64_t ErpValueInt(const ErpValue& value);
double ErpValueReal(const ErpValue& value);

// Key order: numbers as numbers, texts in byte order, NULL as its kind's zero.
int CompareErpKeys(const ErpEntity& entity, const ErpRow& a, const ErpRow& b);
