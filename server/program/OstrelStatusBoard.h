#pragma once
// The Kanban Status Board document: the kanbans of the whole plant that pass the board's filters,
// grouped into loops of one point of origin, kind, item and warehouse. Runs under the shared lock.

#include "com/Bstr.h"
#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <set>
#include <string>

class PDDatabase;

class OstrelStatusBoard
{
public:
    // prmMode 0 one-time, 1 replenishment; prmType 0 both kinds, 10 production, 20 supplier (both
    // checked by the caller); an empty source set keeps every source.
    static HRESULT Generate(PDDatabase& prmDatabase, int32_t prmMode, int32_t prmCategory,
                            const std::set<HCString>& prmSources, int32_t prmType, BStr& prmXml);
};
