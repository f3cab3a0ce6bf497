#include "model/PDChangeStamp.h"

#include "model/PDDatabase.h"
#include "model/PDLog.h"
#include "model/PDStampSequence.h"

#include <algorithm>

#define PD_SOURCE L"Src/PDChangeStamp"

namespace
{
bool IsReal(const HCDateTimeEx& prmStamp)
{
    return !prmStamp.IsNull() && prmStamp != HCDateTimeEx::minimum && prmStamp != HCDateTimeEx::maximum;
}
} // namespace

PDChangeStamp::PDChangeStamp(PDDatabase* prmDatabaseP)
    : databaseP_(prmDatabaseP), candidateMillis_(PDStampSequence::LeastChangeMillis()),
      previousMillis_(prmDatabaseP != nullptr ? prmDatabaseP->GetStampSequence().LastChange() : INT64_MIN)
{
}

void PDChangeStamp::After(const HCDateTimeEx& prmPrevious)
{
    if (!PD_ASSERT(!taken_) || !IsReal(prmPrevious))
        return;
    candidateMillis_ = std::max(candidateMillis_, prmPrevious.GetUnixMillis() + 1);
}

const HCDateTimeEx& PDChangeStamp::Get()
{
    if (!taken_)
    {
        int64_t millis = candidateMillis_;
        if (databaseP_ != nullptr)
            millis = databaseP_->GetStampSequence().IssueChange(candidateMillis_);
        stamp_ = HCDateTimeEx::FromUnixMillis(millis, HCTimeZone::GetUTC());
        taken_ = true;
    }
    return stamp_;
}

HCDateTimeEx PDChangeStamp::HandBack(const HCDateTimeEx& prmReceived)
{
    const HCDateTimeEx& stamp = Get();
    if (previousMillis_ == INT64_MIN)
        return stamp;
    if (prmReceived.IsNull() || prmReceived == HCDateTimeEx::minimum ||
        previousMillis_ > prmReceived.GetUnixMillis())
        return prmReceived;
    return stamp;
}
