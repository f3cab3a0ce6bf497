/*
 * Builds the server interface's method table and a map of frame kinds by dispatch id, both once
 * and on first use, from one shared list of rows. Each row pairs a method's dispatch description
 * with how the call frame runs it: the database lock it holds, its failure handlers and whether it
 * needs a database. Table() keeps only the descriptions, in row order, while OstrelFrameKindOf
 * indexes the frame kinds by id. Because both read the same rows, a method's id, name and
 * parameters are always declared next to its frame kind.
 */
#include "interface/IOstrelManager.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace
{

// Short aliases so each row below reads as lock, handlers, database need.
constexpr OstrelLock None = OstrelLock::None;
constexpr OstrelLock Shared = OstrelLock::Shared;
constexpr OstrelLock Update = OstrelLock::Update;
constexpr OstrelHandlers NoHandlers = OstrelHandlers::None;
constexpr OstrelHandlers Family = OstrelHandlers::Family;
constexpr OstrelHandlers WithCore = OstrelHandlers::FamilyWithCore;
// Db and NoDb fill a row's needsDatabase flag.
constexpr bool Db = true;
constexpr bool NoDb = false;

// Holds both halves so one list can feed both the dispatch table and the frame-kind lookup.
struct Row
{
    MethodInfo info;
    OstrelFrameKind kind;
};

// M is the member function pointer. Passing it as a template argument means each row names its
// member only once, and Method<M> receives it together with the id, name and parameter list.
template <auto M>
Row Entry(DISPID prmId, const wchar_t* prmName, std::initializer_list<Param> prmParams, OstrelLock prmLock,
          OstrelHandlers prmHandlers, bool prmNeedsDatabase)
{
    // The braces fill OstrelFrameKind in field order (lock, handlers, needsDatabase), so the
    // arguments must keep that order.
    return Row{Method<M>(prmId, prmName, prmParams), OstrelFrameKind{prmLock, prmHandlers, prmNeedsDatabase}};
}

using I = IOstrelManager;

// One line per method. The list documents read the model the refresh thread of the business-object
// back end changes, so they hold the shared lock. CheckIntegrity changes kanbans and KillServer
// must not cut a write-back in half: both hold the update lock and therefore need the handlers
// that report its time-out. GetCompanyNumber and GetHelpInfo call components outside the system,
// whose failures must not end the process. GetLineBalances rebuilds the bucket of the day it reads
// its selection from, which changes the cell: it holds the update lock.
const std::vector<Row>& Rows()
{
    // A function-local static, built on the first call from either lookup. The language makes that
    // construction thread-safe, and every later call gets the same vector. The ids run 0x1 to 0x27
    // in order. A parameter written as {name, InOut} is passed in and out; a bare name is plain.
    // The only rows with NoHandlers are test and GetClientRefreshRate, so they report their own
    // failures. Rows with NoDb, such as InitDbConnection, which sets up the connection, and
    // KillServer, run even while no database is set up. For example, ScheduleKanban holds the
    // update lock, has the full handler family plus the core handler, and needs a database.
    static const std::vector<Row> rows = {
        Entry<&I::InitDbConnection>(0x1, L"InitDbConnection",
                                    {L"prmUser", L"prmPwd", L"prmHost", L"prmDbName"}, None, WithCore, NoDb),
        Entry<&I::GenerateKSB>(0x2, L"GenerateKSB",
                               {L"prmMode", L"prmCategory", L"prmSourceList", L"prmType", L"prmXmlStreamP"},
                               Shared, Family, Db),
        Entry<&I::GenerateKDB>(0x3, L"GenerateKDB", {L"prmKanbanID", L"prmSeqNo", L"prmXmlStreamP"}, Shared,
                               Family, Db),
        Entry<&I::GenerateCLB>(0x4, L"GenerateCLB", {L"prmCellID", L"prmDate", L"prmXmlStreamP"}, Update,
                               Family, Db),
        Entry<&I::GeneratePLB>(0x5, L"GeneratePLB",
                               {L"prmCellID", L"prmStartDate", L"prmHorizon", L"prmXmlStreamP"}, Update,
                               WithCore, Db),
        Entry<&I::GetAllCells>(0x6, L"GetAllCells", {L"prmXmlStreamP"}, Shared, Family, Db),
        Entry<&I::ScheduleKanban>(0x7, L"ScheduleKanban",
                                  {L"prmCellID",
                                   L"prmSelectedDate",
                                   L"prmKanbanID",
                                   L"prmSeqNo",
                                   L"prmFlowLine",
                                   L"prmProdSeq",
                                   {L"prmTimeStamp", InOut},
                                   L"prmKanbanStatus"},
                                  Update, WithCore, Db),
        Entry<&I::HoldKanban>(0x8, L"HoldKanban",
                              {L"prmKanbanID",
                               L"prmSeqNo",
                               L"prmReasonCode",
                               L"prmOnHold",
                               {L"prmTimeStamp", InOut},
                               L"prmDuration",
                               L"prmTimeUnit",
                               L"prmKanbanStatus"},
                              Update, WithCore, Db),
        Entry<&I::test>(0x9, L"test", {L"prmResultP"}, None, NoHandlers, NoDb),
        Entry<&I::ChangeKanbanScheduledDate>(
            0xa, L"ChangeKanbanScheduledDate",
            {L"prmKanbanID", L"prmSeqNo", L"prmNewScheduledDate", L"prmHandle", L"prmTimeStamp"}, None,
            WithCore, Db),
        Entry<&I::SetLineBalance>(
            0xb, L"SetLineBalance",
            {L"prmCellID", L"prmDate", L"prmLineBalanceID", L"prmReturn", L"prmTimeStamp", L"prmItemID"},
            Update, WithCore, Db),
        Entry<&I::GetLineBalances>(
            0xc, L"GetLineBalances",
            {L"prmCellID", L"prmKanbanID", L"prmSeqNo", L"prmDate", L"prmLineBalanceV"}, Update, Family, Db),
        Entry<&I::GetKanbanDetail>(0xd, L"GetKanbanDetail", {L"prmKanbanID", L"prmSeqNo", L"prmKanbanInfo"},
                                   Shared, Family, Db),
        Entry<&I::DumpDatabase>(0xe, L"DumpDatabase", {}, Shared, Family, Db),
        Entry<&I::CellNeedRefresh>(
            0xf, L"CellNeedRefresh",
            {L"prmCellID", L"prmStartDate", L"prmHorizon", L"prmTimeStamp", L"prmResP"}, Shared, Family, Db),
        Entry<&I::KSBNeedRefresh>(
            0x10, L"KSBNeedRefresh",
            {L"prmCellList", L"prmSupplierList", L"prmTimeStamp", L"prmType", L"prmCategory", L"prmResP"},
            Shared, Family, Db),
        Entry<&I::KanbanNeedRefresh>(0x11, L"KanbanNeedRefresh",
                                     {L"prmKanbanIDList", L"prmSeqNoList", L"prmTimeStamp", L"prmResP"},
                                     Shared, Family, Db),
        Entry<&I::GetAllReasonCodes>(0x12, L"GetAllReasonCodes", {L"prmXmlStreamP"}, Shared, WithCore, Db),
        Entry<&I::CheckIntegrity>(0x13, L"CheckIntegrity", {L"prmResP"}, Update, Family, Db),
        Entry<&I::GetDXStatus>(0x14, L"GetDXStatus", {L"prmHandle", L"prmDXStatus"}, None, WithCore, Db),
        Entry<&I::GetDXRequest>(0x15, L"GetDXRequest", {L"prmHandle", L"prmRequestP"}, None, WithCore, Db),
        Entry<&I::GetDXResult>(0x16, L"GetDXResult", {L"prmHandle", L"prmResultP"}, None, WithCore, Db),
        Entry<&I::SetDXResponse>(0x17, L"SetDXResponse", {L"prmHandle", L"prmResponse"}, None, WithCore, Db),
        Entry<&I::CompletedQuantity>(0x18, L"CompletedQuantity",
                                     {L"prmKanbanID",
                                      L"prmSeqNo",
                                      L"prmQuantity",
                                      L"prmFlowLine",
                                      {L"prmTimeStamp", InOut},
                                      L"prmDuration",
                                      L"prmCompleteDurationP"},
                                     Update, WithCore, Db),
        Entry<&I::GetPDDate>(0x19, L"GetPDDate", {L"prmCurrentDateP"}, None, Family, NoDb),
        Entry<&I::RescheduleFlowLine>(0x1a, L"RescheduleFlowLine",
                                      {L"prmCellID", L"prmSelectedDate", L"prmFlowLine"}, Update, WithCore,
                                      Db),
        Entry<&I::GetClientRefreshRate>(0x1b, L"GetClientRefreshRate", {L"prmRefreshRate"}, None, NoHandlers,
                                        Db),
        Entry<&I::KillServer>(0x1c, L"KillServer", {}, Update, Family, NoDb),
        Entry<&I::ForceNetListRefresh>(0x1d, L"ForceNetListRefresh", {}, None, WithCore, Db),
        Entry<&I::GetAllSuppliers>(0x1e, L"GetAllSuppliers", {L"prmXmlStreamP"}, Shared, Family, Db),
        Entry<&I::GetNbFlowLine>(0x1f, L"GetNbFlowLine", {L"prmKanbanID", L"prmSeqNo", L"prmNbFlowLine"},
                                 Shared, WithCore, Db),
        Entry<&I::GetAllSalesOrders>(0x20, L"GetAllSalesOrders", {L"prmXmlStreamP"}, Shared, Family, Db),
        Entry<&I::GenerateSODB>(0x21, L"GenerateSODB", {L"prmSalesOrder", L"prmPosition", L"prmXmlStreamP"},
                                Shared, Family, Db),
        Entry<&I::GetCompanyNumber>(0x22, L"GetCompanyNumber", {L"prmCompanyNumber"}, None, WithCore, NoDb),
        Entry<&I::GetHelpInfo>(0x23, L"GetHelpInfo",
                               {L"prmUserID", L"prmHelpServer", L"prmUserLang", L"prmPVRC"}, None, WithCore,
                               NoDb),
        Entry<&I::CompleteKanban>(0x24, L"CompleteKanban",
                                  {L"prmKanbanID", L"prmSeqNo", L"prmQuantity", {L"prmTimeStamp", InOut}},
                                  Update, WithCore, Db),
        Entry<&I::CloseDbConnection>(0x25, L"CloseDbConnection", {L"prmUser", L"prmLocation"}, None, Family,
                                     NoDb),
        Entry<&I::GetUserList>(0x26, L"GetUserList", {L"prmXmlStreamP"}, None, Family, NoDb),
        Entry<&I::GetLastUpdatedTime>(0x27, L"GetLastUpdatedTime", {L"prmLastUpdatedTimeP"}, None, Family,
                                      Db),
    };
    // A reference to the static, so it stays valid for the rest of the process.
    return rows;
}

} // namespace

// Built once; later calls return the same table.
const DispatchTable& IOstrelManager::Table()
{
    // The lambda runs immediately, which lets the table be built in steps and still be const.
    static const DispatchTable table = []
    {
        std::vector<MethodInfo> methods;
        for (const Row& row : Rows())
        {
            // Only the dispatch description goes into the table. The frame kind stays in the rows
            // and is reached through OstrelFrameKindOf.
            methods.push_back(row.info);
        }
        // The table takes the methods in row order, under this interface's IID and name.
        return DispatchTable(Iid, L"IOstrelManager", std::move(methods));
    }();
    return table;
}

// Looks a frame kind up by dispatch id, for example 0x7 gives ScheduleKanban's update lock, full
// handlers and database need.
const OstrelFrameKind& OstrelFrameKindOf(DISPID prmId)
{
    // Built once on first call, from the same rows as the table.
    static const std::map<DISPID, OstrelFrameKind> kinds = []
    {
        std::map<DISPID, OstrelFrameKind> byId;
        for (const Row& row : Rows())
        {
            // emplace never overwrites, so if two rows shared an id the first one would win.
            byId.emplace(row.info.id, row.kind);
        }
        return byId;
    }();
    // The returned reference points into the static map and stays valid for the process. The
    // templated overload in the header keeps it in its own static.
    return kinds.at(prmId);
}
