#pragma once
// The Cell Leader Board document: one production cell on one day, its flow lines with their
// booked capacity and the kanbans of the day, then the cell's kanbans on hold. Runs under the update
// lock, because it rebuilds the cell's capacity buckets.

#include "com/Bstr.h"
#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <string>

class PDDatabase;

class OstrelCellLeaderBoard
{
public:
    static HRESULT Generate(PDDatabase& prmDatabase, const HCString& prmCellId, const HCDateEx& prmDate,
                            BStr& prmXml);
};
