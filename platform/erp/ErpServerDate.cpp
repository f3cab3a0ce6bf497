/*
 * Implements the server-date dispatch object. Its one member, getServerUTC (1), reads the server
 * time from the manager database's ERP clock on each call. It answers that instant as a new clock
 * object sharing this object's lock and source.
 */
#include "erp/ErpServerDate.h"

#include "erp/ErpClock.h"
#include "erp/ErpClockObject.h"
#include "erp/ErpDateObject.h"
#include "erp/ErpManager.h"

ErpServerDate::ErpServerDate(ErpManager* manager)
    : ErpDispatch(manager->SharedLock(), manager->Source()), manager_(manager)
{
}

ComPtr<IDispatch> ErpServerDate::Make(ErpManager* manager)
{
    return ComPtr<IDispatch>::Adopt(new ErpServerDate(manager));
}

const ErpMembers& ErpServerDate::Members() const
{
    static const ErpMembers members = {
        {1,
         L"getServerUTC",
         {},
         [](ErpDispatch& self, ErpCall& call)
         {
             auto& date = static_cast<ErpServerDate&>(self);
             const int64_t now = ErpClock::ServerTime(date.manager_->Database());
             call.result = ErpObjectVariant(
                 ComPtr<IDispatch>::Adopt(new ErpClockObject(now, date.SharedLock(), date.Source())).get());
         }},
    };
    return members;
}
