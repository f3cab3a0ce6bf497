/*
 * Reaches an object's class id, registry and database through its class, and logs a check when a
 * link in that chain is missing.
 */
#include "model/PDObj.h"

#include "model/PDClass.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"

#define PD_SOURCE L"Src/PDObj"

int32_t PDObj::GetClassId() const
{
    return classP_ != nullptr ? classP_->GetClsId() : -1;
}

PDMeta* PDObj::GetMetaP() const
{
    // Each missing link logs its own check, naming either the class or the registry.
    if (!PD_ASSERT(GetClassP() != NULL))
        return nullptr;
    if (!PD_ASSERT(GetClassP()->GetMetaP() != NULL))
        return nullptr;
    return GetClassP()->GetMetaP();
}

PDDatabase* PDObj::GetDatabaseP() const
{
    PDMeta* metaP = GetMetaP();
    // A null registry gives a null database here without logging a second check.
    return metaP != nullptr ? metaP->GetDatabaseP() : nullptr;
}
