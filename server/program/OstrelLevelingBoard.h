#pragma once
// The Production Leveling Board document: one production cell over a horizon of days, the day
// figures split into one-time and replenishment work, the kanbans of each day and, on the board
// date, the kanbans on hold. Runs under the update lock, because it rebuilds the capacity buckets.

#include "com/Bstr.h"
#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <string>

class PDDatabase;

class OstrelLevelingBoard
{
public:
    static HRESULT Generate(PDDatabase& prmDatabase, const HCString& prmCellId, const HCDateEx& prmStartDate,
                            int32_t prmHorizon, BStr& prmXml);
};
