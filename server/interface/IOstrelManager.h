#pragma once
// The board server's automation interface: the one dual interface of the one server object, its
// identities, and its method table. The server program, its tests and the command-line caller all
// build on this table; the client's proxy sends every call through it.
//
// Beside the dispatch description each method's row says how the server's call frame runs it: the
// database lock it holds for its whole work, the failure handlers it has, and whether it needs a
// connected database.

#include "com/DispatchTable.h"
#include "com/Guid.h"

#include <cstdint>

struct IOstrelManager : IDispatch
{
    static constexpr IID Iid = {0x1F433ECF, 0x4B32, 0x4858, {0x8F, 0x56, 0xFF, 0x83, 0x83, 0x66, 0x2C, 0x3C}};
    static const DispatchTable& Table();

    // In dispatch-id order, 0x1 to 0x27; each with what it answers or changes.
    // Connects the server to its plant (loading it once) and adds the user and host to its users.
    virtual HRESULT InitDbConnection(BSTR prmUser, BSTR prmPwd, BSTR prmHost, BSTR prmDbName) = 0;
    // The Kanban Status Board's document ("KSBData") of the given sources, categories and kind.
    virtual HRESULT GenerateKSB(int32_t prmMode, int32_t prmCategory, BSTR prmSourceList, int32_t prmType,
                                BSTR* prmXmlStreamP) = 0;
    // The Kanban Dependencies Board's document ("KDBData") of one kanban.
    virtual HRESULT GenerateKDB(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmXmlStreamP) = 0;
    // The Cell Leader Board's document ("CLBData") of a cell on a day.
    virtual HRESULT GenerateCLB(BSTR prmCellID, VARIANT prmDate, BSTR* prmXmlStreamP) = 0;
    // The Production Leveling Board's document ("PLBData") of a cell over a horizon of days.
    virtual HRESULT GeneratePLB(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon,
                                BSTR* prmXmlStreamP) = 0;
    // The list document of the plant's production cells.
    virtual HRESULT GetAllCells(BSTR* prmXmlStreamP) = 0;
    // Places a kanban on a flow line of a cell's day at a sequence; answers its stamp and status.
    virtual HRESULT ScheduleKanban(BSTR prmCellID, VARIANT prmSelectedDate, BSTR prmKanbanID,
                                   int32_t prmSeqNo, int32_t prmFlowLine, double prmProdSeq,
                                   VARIANT* prmTimeStamp, int32_t* prmKanbanStatus) = 0;
    // Puts a kanban on hold under a reason code, or releases it; answers its stamp, duration and status.
    virtual HRESULT HoldKanban(BSTR prmKanbanID, int32_t prmSeqNo, BSTR prmReasonCode, int32_t prmOnHold,
                               VARIANT* prmTimeStamp, double* prmDuration, int32_t* prmTimeUnit,
                               int32_t* prmKanbanStatus) = 0;
    // Answers nothing and changes nothing: a call that only shows the server answers.
    virtual HRESULT test(BSTR* prmResultP) = 0;
    // Starts the scheduler assistant's move of kanbans to a new day; answers the request's handle.
    virtual HRESULT ChangeKanbanScheduledDate(BSTR prmKanbanID, BSTR prmSeqNo, VARIANT prmNewScheduledDate,
                                              int32_t* prmHandle, VARIANT prmTimeStamp) = 0;
    // Chooses the line balance of a cell's day (or of one item) for its open schedules.
    virtual HRESULT SetLineBalance(BSTR prmCellID, VARIANT prmDate, BSTR prmLineBalanceID, int32_t* prmReturn,
                                   VARIANT prmTimeStamp, BSTR prmItemID) = 0;
    // The line balances a kanban's cell may take on a day, as a document.
    virtual HRESULT GetLineBalances(BSTR prmCellID, BSTR prmKanbanID, int32_t prmSeqNo, VARIANT prmDate,
                                    BSTR* prmLineBalanceV) = 0;
    // The Kanban Detail Board's document of one kanban.
    virtual HRESULT GetKanbanDetail(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmKanbanInfo) = 0;
    // Writes the loaded plant as flat files, one a table, into the configured folder.
    virtual HRESULT DumpDatabase() = 0;
    // 1 when the cell or one of its days over the horizon changed after the board's stamp.
    virtual HRESULT CellNeedRefresh(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon,
                                    VARIANT prmTimeStamp, int32_t* prmResP) = 0;
    // 1 when a kanban of the status board's sources, kind or categories changed after the stamp.
    virtual HRESULT KSBNeedRefresh(BSTR prmCellList, BSTR prmSupplierList, VARIANT prmTimeStamp,
                                   int32_t prmType, int32_t prmCategory, int32_t* prmResP) = 0;
    // 1 when one of the listed kanbans changed after the stamp.
    virtual HRESULT KanbanNeedRefresh(BSTR prmKanbanIDList, BSTR prmSeqNoList, VARIANT prmTimeStamp,
                                      int32_t* prmResP) = 0;
    // The list document of the hold reason codes.
    virtual HRESULT GetAllReasonCodes(BSTR* prmXmlStreamP) = 0;
    // The hidden diagnostic: moves the dates of the shared supplier kanbans for every user.
    virtual HRESULT CheckIntegrity(BSTR* prmResP) = 0;
    // Where a scheduler-assistant request stands: 0 a question waits, 1 the rules work, 2 done.
    virtual HRESULT GetDXStatus(int32_t prmHandle, int32_t* prmDXStatus) = 0;
    // The question a scheduler-assistant request waits on ("DXQuestion").
    virtual HRESULT GetDXRequest(int32_t prmHandle, BSTR* prmRequestP) = 0;
    // A finished scheduler-assistant request's outcome (empty when moved); ends its handle.
    virtual HRESULT GetDXResult(int32_t prmHandle, BSTR* prmResultP) = 0;
    // Answers the question a scheduler-assistant request waits on.
    virtual HRESULT SetDXResponse(int32_t prmHandle, int32_t prmResponse) = 0;
    // Books a completed quantity of a kanban on a flow line; answers its stamp and durations.
    virtual HRESULT CompletedQuantity(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity,
                                      int32_t prmFlowLine, VARIANT* prmTimeStamp, double* prmDuration,
                                      double* prmCompleteDurationP) = 0;
    // The board date.
    virtual HRESULT GetPDDate(BSTR* prmCurrentDateP) = 0;
    // Numbers the open schedules of a cell's flow line on a day 1, 2, 3, ... in their order.
    virtual HRESULT RescheduleFlowLine(BSTR prmCellID, VARIANT prmSelectedDate, int32_t prmFlowLine) = 0;
    // How often, in seconds, a board polls the server for a refresh.
    virtual HRESULT GetClientRefreshRate(int32_t* prmRefreshRate) = 0;
    // Ends the server process; the call never answers.
    virtual HRESULT KillServer() = 0;
    // Runs the business-object back end's change-list pass now and waits for it (nothing on OLE DB).
    virtual HRESULT ForceNetListRefresh() = 0;
    // The list document of the suppliers.
    virtual HRESULT GetAllSuppliers(BSTR* prmXmlStreamP) = 0;
    // The number of flow lines a production kanban's cell has on the day of its schedule.
    virtual HRESULT GetNbFlowLine(BSTR prmKanbanID, int32_t prmSeqNo, int32_t* prmNbFlowLine) = 0;
    // The list document of the sales orders.
    virtual HRESULT GetAllSalesOrders(BSTR* prmXmlStreamP) = 0;
    // The Kanban Dependencies Board's document ("SODBData") of one sales-order line.
    virtual HRESULT GenerateSODB(BSTR prmSalesOrder, int32_t prmPosition, BSTR* prmXmlStreamP) = 0;
    // The ERP company number (0 on the OLE DB back end).
    virtual HRESULT GetCompanyNumber(int32_t* prmCompanyNumber) = 0;
    // A user's help server, language and PVRC, from the ERP's helpers.
    virtual HRESULT GetHelpInfo(BSTR prmUserID, BSTR* prmHelpServer, BSTR* prmUserLang, BSTR* prmPVRC) = 0;
    // Completes a kanban, booking a last quantity; answers its new stamp.
    virtual HRESULT CompleteKanban(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity,
                                   VARIANT* prmTimeStamp) = 0;
    // Takes the user and host off the server's users.
    virtual HRESULT CloseDbConnection(BSTR prmUser, BSTR prmLocation) = 0;
    // The document of the connected users.
    virtual HRESULT GetUserList(BSTR* prmXmlStreamP) = 0;
    // When the change list was last taken in (empty before the first pass).
    virtual HRESULT GetLastUpdatedTime(BSTR* prmLastUpdatedTimeP) = 0;
};

inline constexpr const IID& IID_IOstrelManager = IOstrelManager::Iid;

inline constexpr CLSID CLSID_OstrelManager = {
    0x232696B0, 0xDCD3, 0x40C4, {0xB9, 0x3B, 0x25, 0x52, 0x8D, 0x6C, 0xBE, 0xFC}};
inline constexpr GUID LIBID_OstrelLib = {
    0xB5F0BC65, 0x2D6F, 0x4782, {0xA1, 0x9F, 0x47, 0xD9, 0xAD, 0xF3, 0x04, 0xBC}};
inline constexpr GUID APPID_Ostrel = {
    0x5CCB10E1, 0x41C5, 0x4ACA, {0xBC, 0xAD, 0x8D, 0x98, 0x21, 0xD5, 0xF1, 0x8B}};
inline constexpr wchar_t kOstrelProgId[] = L"Ostrel.OstrelManager.1";
inline constexpr wchar_t kOstrelVersionIndependentProgId[] = L"Ostrel.OstrelManager";

// The database lock a method holds while it works.
enum class OstrelLock : uint8_t
{
    None,
    Shared,
    Update,
};

// The failure handlers around a method's work: none (the method reports its own failures), the
// family for the server exception, COM errors and everything else, or that family with a handler
// of its own for the core library's exception.
enum class OstrelHandlers : uint8_t
{
    None,
    Family,
    FamilyWithCore,
};

struct OstrelFrameKind
{
    OstrelLock lock;
    OstrelHandlers handlers;
    // Answered with the "no connection" code while no database is set up.
    bool needsDatabase;
};

// The frame kind of a method of the table; std::out_of_range for an id not in it.
const OstrelFrameKind& OstrelFrameKindOf(DISPID prmId);

template <auto M> const OstrelFrameKind& OstrelFrameKindOf()
{
    static const OstrelFrameKind& kind =
        OstrelFrameKindOf(IOstrelManager::Table().FindByTag(&dispatch_detail::Tag<M>::value)->id);
    return kind;
}
