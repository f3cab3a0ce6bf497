/*
 * Builds the table of the client's eight automation classes, pairing each class id and name with a
 * class factory for its C++ type, and hands it to the framework. ClientClasses makes the table
 * once; InstallClientClasses, registration and serving all read that same table, so an entry added
 * here is registered, served and created everywhere.
 */
#include "program/KVClassFactories_UNT.h"

#include "boards/KVCellLeaderBoard_CO.h"
#include "boards/KVKanbanDependenciesBoard_CO.h"
#include "boards/KVKanbanDetailBoard_CO.h"
#include "boards/KVKanbanStatusBoard_CO.h"
#include "boards/KVProductionLevelingBoard_CO.h"
#include "framework/KVBase_CO.h"
#include "framework/KVClient_CO.h"
#include "framework/KVData_CO.h"

#include "com/ClassFactory.h"

namespace
{
template <class T> ComPtr<IClassFactory> Factory()
{
    return ComPtr<IClassFactory>::Adopt(ClassFactory::For<T>());
}
} // namespace

const std::vector<TKVClassEntry>& ClientClasses()
{
    // A function-local static, built on the first call and destroyed at program end, so every
    // caller gets the same factory objects.
    static const std::vector<TKVClassEntry> classes = {
        {&CLSID_KVPlandeck, L"KVPlandeck", Factory<TKVPlandeck>()},
        {&CLSID_KVBase, L"KVBase", Factory<TKVBase>()},
        {&CLSID_KVData, L"KVData", Factory<TKVData>()},
        {&CLSID_KVKanbanDetail, L"KVKanbanDetail", Factory<TKVKanbanDetailBoard>()},
        {&CLSID_KVKanbanDependencies, L"KVKanbanDependencies", Factory<TKVKanbanDependenciesBoard>()},
        {&CLSID_KVKanbanStatus, L"KVKanbanStatus", Factory<TKVKanbanStatusBoard>()},
        {&CLSID_KVProductionLeveling, L"KVProductionLeveling", Factory<TKVProductionLeveling>()},
        {&CLSID_KVCellLeader, L"KVCellLeader", Factory<TKVCellLeader>()},
    };
    return classes;
}

void InstallClientClasses()
{
    SetClientClasses(ClientClasses());
}
