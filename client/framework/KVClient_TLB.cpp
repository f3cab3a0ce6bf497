/*
 * Builds the dispatch tables through which the board interfaces answer late-bound calls, and wraps
 * an interface pointer in a variant. Each interface's Table builds its table once from a member
 * list. The list starts with the shared base members, and an interface with members of its own
 * gets them added after those through With. A getter and a setter of one property share a dispatch
 * id, as Application does with 1003.
 */
#include "framework/KVClient_TLB.h"

#include <vector>

namespace
{

// The members every object answers, in the virtual table's order.
std::vector<MethodInfo> BaseMembers()
{
    using I = IKVBase;
    // The ids need not follow position: Dirty's 1000 comes after Name's 1002.
    return {
        Method<&I::Save>(1001, L"Save", {}),
        PropertyGet<&I::get_Name>(1002, L"Name", {{L"Value", Retval}}),
        PropertyGet<&I::get_Dirty>(1000, L"Dirty", {{L"Value", VT_BOOL, Retval}}),
        PropertyGet<&I::get_Application>(1003, L"Application", {{L"Value", Retval}}),
        PropertyPut<&I::put_Application>(1003, L"Application", {L"Value"}),
        PropertyGet<&I::get_Visible>(1004, L"Visible", {{L"Value", VT_BOOL, Retval}}),
        PropertyPut<&I::put_Visible>(1004, L"Visible", {{L"Value", VT_BOOL}}),
        PropertyGet<&I::get_WindowState>(1005, L"WindowState", {{L"Value", Retval}}),
        PropertyPut<&I::put_WindowState>(1005, L"WindowState", {L"Value"}),
        PropertyGet<&I::get_Left>(1006, L"Left", {{L"Value", Retval}}),
        PropertyPut<&I::put_Left>(1006, L"Left", {L"Value"}),
        PropertyGet<&I::get_Top>(1007, L"Top", {{L"Value", Retval}}),
        PropertyPut<&I::put_Top>(1007, L"Top", {L"Value"}),
        PropertyGet<&I::get_Width>(1008, L"Width", {{L"Value", Retval}}),
        PropertyPut<&I::put_Width>(1008, L"Width", {L"Value"}),
        PropertyGet<&I::get_Height>(1009, L"Height", {{L"Value", Retval}}),
        PropertyPut<&I::put_Height>(1009, L"Height", {L"Value"}),
        PropertyGet<&I::get_IsClosed>(1010, L"IsClosed", {{L"Value", VT_BOOL, Retval}}),
    };
}

// Takes the list by value and appends at its end, so the base members keep their leading positions
// and each caller gets its own copy.
std::vector<MethodInfo> With(std::vector<MethodInfo> prmMembers, std::initializer_list<MethodInfo> prmMore)
{
    prmMembers.insert(prmMembers.end(), prmMore);
    return prmMembers;
}

// The detail, dependencies and status boards share this one extra member, SetNavigationContext,
// with dispatch id 1 and two untyped parameters.
template <class I> std::vector<MethodInfo> KanbanNavigation()
{
    return With(BaseMembers(), {Method<&I::SetNavigationContext>(1, L"SetNavigationContext",
                                                                 {L"AKanbanID", L"ASequenceNumber"})});
}

} // namespace

::Variant InterfaceVariant(IDispatch* Object)
{
    ::Variant value;
    // A null Object still yields a VT_DISPATCH variant, holding a null pointer and taking no
    // reference.
    value.vt = VT_DISPATCH;
    value.pdispVal = Object;
    if (Object != nullptr)
    {
        // The variant holds its own reference, so whoever clears it releases that reference and
        // not the caller's.
        Object->AddRef();
    }
    return value;
}

const DispatchTable& IKVBase::Table()
{
    // A function-local static is built on the first call only, and C++ makes that first build run
    // once even with concurrent callers; later calls return the same table.
    static const DispatchTable table(Iid, L"IKVBase", BaseMembers());
    return table;
}

const DispatchTable& IKVData::Table()
{
    // IKVData answers the base members only.
    static const DispatchTable table(Iid, L"IKVData", BaseMembers());
    return table;
}

const DispatchTable& IKVKanbanDetail::Table()
{
    static const DispatchTable table(Iid, L"IKVKanbanDetail", KanbanNavigation<IKVKanbanDetail>());
    return table;
}

const DispatchTable& IKVKanbanDependencies::Table()
{
    static const DispatchTable table(Iid, L"IKVKanbanDependencies",
                                     KanbanNavigation<IKVKanbanDependencies>());
    return table;
}

const DispatchTable& IKVKanbanStatus::Table()
{
    static const DispatchTable table(Iid, L"IKVKanbanStatus", KanbanNavigation<IKVKanbanStatus>());
    return table;
}

const DispatchTable& IKVProductionLeveling::Table()
{
    using I = IKVProductionLeveling;
    // Only AStartDate is typed, as VT_DATE; the other parameters carry no type.
    static const DispatchTable table(
        Iid, L"IKVProductionLeveling",
        With(BaseMembers(), {Method<&I::SetNavigationContext>(
                                 1, L"SetNavigationContext",
                                 {L"AProductionCellID", L"AMode", {L"AStartDate", VT_DATE}, L"AHorizo"}),
                             Method<&I::SetReadOnly>(2, L"SetReadOnly", {})}));
    return table;
}

const DispatchTable& IKVCellLeader::Table()
{
    using I = IKVCellLeader;
    static const DispatchTable table(
        Iid, L"IKVCellLeader",
        With(BaseMembers(),
             {Method<&I::SetNavigationContext>(1, L"SetNavigationContext",
                                               {L"AProductionCellID", L"AMode", {L"ADate", VT_DATE}})}));
    return table;
}

const DispatchTable& IKVPlandeck::Table()
{
    using I = IKVPlandeck;
    // Each Create method takes the one VARIANT* Board argument, the shape
    // TKVClientForm::OpenBoard's member pointer expects. Id 4 goes to AvailableLanguages, between
    // the Create methods' 3 and 5.
    static const DispatchTable table(
        Iid, L"IKVPlandeck",
        With(BaseMembers(),
             {Method<&I::CreateKanbanDetailBoard>(1, L"CreateKanbanDetailBoard", {L"Board"}),
              Method<&I::CreateKanbanDependenciesBoard>(2, L"CreateKanbanDependenciesBoard", {L"Board"}),
              Method<&I::CreateKanbanStatusBoard>(3, L"CreateKanbanStatusBoard", {L"Board"}),
              Method<&I::CreateProductionLevelingBoard>(5, L"CreateProductionLevelingBoard", {L"Board"}),
              Method<&I::CreateCellLeaderBoard>(6, L"CreateCellLeaderBoard", {L"Board"}),
              Method<&I::RegisterForm>(7, L"RegisterForm", {L"AFormInterface"}),
              Method<&I::UnregisterForm>(8, L"UnregisterForm", {L"AFormInterface"}),
              PropertyGet<&I::get_AvailableLanguages>(4, L"AvailableLanguages", {{L"Value", Retval}}),
              PropertyGet<&I::get_CurrentLanguage>(9, L"CurrentLanguage", {{L"Value", Retval}}),
              PropertyPut<&I::put_CurrentLanguage>(9, L"CurrentLanguage", {L"Value"}),
              PropertyGet<&I::get_UserName>(10, L"UserName", {{L"Value", Retval}})}));
    return table;
}
