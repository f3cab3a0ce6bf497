/*
 * Gives the clock object one member, getOutc at dispatch id 1, which wraps the stored seconds in a
 * new date object on each call.
 */
#include "erp/ErpClockObject.h"

#include "erp/ErpDateObject.h"

ErpClockObject::ErpClockObject(int64_t seconds, Lock lock, std::wstring source)
    : ErpDispatch(std::move(lock), std::move(source)), seconds_(seconds)
{
}

const ErpMembers& ErpClockObject::Members() const
{
    static const ErpMembers members = {
        {1,
         L"getOutc",
         {},
         [](ErpDispatch& self, ErpCall& call) {
             call.result =
                 ErpObjectVariant(ErpDateObject::Make(static_cast<ErpClockObject&>(self).seconds_).get());
         }},
    };
    return members;
}
