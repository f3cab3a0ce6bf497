#include "model/PDMeta.h"

#include "model/PDClass.h"
#include "model/PDDatabase.h"
#include "model/PDException.h"
#include "model/PDTimer.h"

#include "com/ComError.h"

#include <new>

PDMeta::~PDMeta()
{
    for (PDClass* classP : classPV_)
        delete classP;
    classPV_.clear();
}

HCString PDMeta::GetSetting(const wchar_t* prmSection, const wchar_t* prmKey, const wchar_t* prmDefault) const
{
    if (!configP_)
        return HCString(prmDefault);
    return configP_->Get(prmSection, prmKey, prmDefault);
}

PDClass* PDMeta::GetClassP(int32_t prmClsId) const
{
    if (prmClsId < 0 || static_cast<size_t>(prmClsId) >= classPV_.size())
        return nullptr;
    return classPV_[prmClsId];
}

void PDMeta::LoadAll()
{
    // The keys of the tables are kept for this load only.
    struct KeysOfTheLoad
    {
        PDDatabase* databaseP;
        explicit KeysOfTheLoad(PDDatabase* prmDatabaseP) : databaseP(prmDatabaseP) { Forget(); }
        ~KeysOfTheLoad() { Forget(); }
        void Forget()
        {
            if (databaseP != nullptr)
                databaseP->ForgetLoadedKeys();
        }
    } keysOfTheLoad(databaseP_);
    try
    {
        LoadClasses();
    }
    catch (...)
    {
        // The load's own failure is the one to report; nothing runs beside the load after it.
        try
        {
            if (databaseP_ != nullptr)
                databaseP_->FinishLoadWork();
        }
        catch (...)
        {
        }
        throw;
    }
    if (databaseP_ != nullptr)
        databaseP_->FinishLoadWork();
}

void PDMeta::LoadClasses()
{
    for (PDClass* classP : classPV_)
    {
        if (classP == nullptr)
            continue;
        PDTimer timer;
        try
        {
            classP->LoadAllObjects();
            // The later classes load into the room a table grew beyond its objects.
            databaseP_->TrimObjectTable(classP->GetClsId());
            HCString label;
            label.Format(L"Loading %-18s, %10d records", classP->GetDisplayName(),
                         static_cast<int>(databaseP_->GetObjectCount(classP->GetClsId())));
            timer.LogElapsed(label, 2, false);
        }
        catch (...)
        {
            // A provider, a component or a text conversion that found no memory, on whatever
            // thread it read.
            PDException::RethrowShortOfMemory(L"load " + classP->DescribeSource());
        }
    }
}
