/*
 * Orders schedule pointers by date, and by sequence number within a date.
 */
#include "model/PDScheduleLess.h"

#include "model/PDSchedule.h"

bool PDScheduleLess::operator()(const PDSchedule* a, const PDSchedule* b) const
{
    if (a->GetDate() != b->GetDate())
        return a->GetDate() < b->GetDate();
    return a->GetSeqNo() < b->GetSeqNo();
}
