/*
 * Builds the dispatch tables of the two dual helper interfaces once each, as function-local
 * statics. Each table maps dispatch id 1 to its interface's single method, with the parameter
 * names in order.
 */
#include "erp/ErpHelperInterfaces.h"

const DispatchTable& ITovaniMetaInfo::Table()
{
    static const DispatchTable table(
        Iid, L"ITovaniMetaInfo",
        {
            Method<&ITovaniMetaInfo::GetCompanyNumber>(1, L"GetCompanyNumber",
                                                       {L"prmBusComponent", L"prmCompanyNumber"}),
        });
    return table;
}

const DispatchTable& IHelpInfo::Table()
{
    static const DispatchTable table(
        Iid, L"IHelpInfo",
        {
            Method<&IHelpInfo::GetHelpInfo>(1, L"GetHelpInfo",
                                            {L"prmUserID", L"prmBusComponent", L"prmHelpServer",
                                             L"prmUserLang", L"prmPVRC", L"prmResult"}),
        });
    return table;
}
