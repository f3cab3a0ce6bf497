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

const std::vector<TKVClassEntry>& ClientClasses()
{
    static const std::vector<TKVClassEntry> classes = {
        {&CLSID_KVPlandeck, L"KVPlandeck", ClassFactory::For<TKVPlandeck>()},
        {&CLSID_KVBase, L"KVBase", ClassFactory::For<TKVBase>()},
        {&CLSID_KVData, L"KVData", ClassFactory::For<TKVData>()},
        {&CLSID_KVKanbanDetail, L"KVKanbanDetail", ClassFactory::For<TKVKanbanDetailBoard>()},
        {&CLSID_KVKanbanDependencies, L"KVKanbanDependencies",
         ClassFactory::For<TKVKanbanDependenciesBoard>()},
        {&CLSID_KVKanbanStatus, L"KVKanbanStatus", ClassFactory::For<TKVKanbanStatusBoard>()},
        {&CLSID_KVProductionLeveling, L"KVProductionLeveling", ClassFactory::For<TKVProductionLeveling>()},
        {&CLSID_KVCellLeader, L"KVCellLeader", ClassFactory::For<TKVCellLeader>()},
    };
    return classes;
}

void InstallClientClasses()
{
    SetClientClasses(ClientClasses());
}
