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

    // In dispatch-id order, 0x1 to 0x27.
    virtual HRESULT InitDbConnection(BSTR prmUser, BSTR prmPwd, BSTR prmHost, BSTR prmDbName) = 0;
    virtual HRESULT GenerateKSB(int32_t prmMode, int32_t prmCategory, BSTR prmSourceList, int32_t prmType,
                                BSTR* prmXmlStreamP) = 0;
    virtual HRESULT GenerateKDB(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmXmlStreamP) = 0;
    virtual HRESULT GenerateCLB(BSTR prmCellID, VARIANT prmDate, BSTR* prmXmlStreamP) = 0;
    virtual HRESULT GeneratePLB(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon,
                                BSTR* prmXmlStreamP) = 0;
    virtual HRESULT GetAllCells(BSTR* prmXmlStreamP) = 0;
    virtual HRESULT ScheduleKanban(BSTR prmCellID, VARIANT prmSelectedDate, BSTR prmKanbanID,
                                   int32_t prmSeqNo, int32_t prmFlowLine, double prmProdSeq,
                                   VARIANT* prmTimeStamp, int32_t* prmKanbanStatus) = 0;
    virtual HRESULT HoldKanban(BSTR prmKanbanID, int32_t prmSeqNo, BSTR prmReasonCode, int32_t prmOnHold,
                               VARIANT* prmTimeStamp, double* prmDuration, int32_t* prmTimeUnit,
                               int32_t* prmKanbanStatus) = 0;
    virtual HRESULT test(BSTR* prmResultP) = 0;
    virtual HRESULT ChangeKanbanScheduledDate(BSTR prmKanbanID, BSTR prmSeqNo, VARIANT prmNewScheduledDate,
                                              int32_t* prmHandle, VARIANT prmTimeStamp) = 0;
    virtual HRESULT SetLineBalance(BSTR prmCellID, VARIANT prmDate, BSTR prmLineBalanceID, int32_t* prmReturn,
                                   VARIANT prmTimeStamp, BSTR prmItemID) = 0;
    virtual HRESULT GetLineBalances(BSTR prmCellID, BSTR prmKanbanID, int32_t prmSeqNo, VARIANT prmDate,
                                    BSTR* prmLineBalanceV) = 0;
    virtual HRESULT GetKanbanDetail(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmKanbanInfo) = 0;
    virtual HRESULT DumpDatabase() = 0;
    virtual HRESULT CellNeedRefresh(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon,
                                    VARIANT prmTimeStamp, int32_t* prmResP) = 0;
    virtual HRESULT KSBNeedRefresh(BSTR prmCellList, BSTR prmSupplierList, VARIANT prmTimeStamp,
                                   int32_t prmType, int32_t prmCategory, int32_t* prmResP) = 0;
    virtual HRESULT KanbanNeedRefresh(BSTR prmKanbanIDList, BSTR prmSeqNoList, VARIANT prmTimeStamp,
                                      int32_t* prmResP) = 0;
    virtual HRESULT GetAllReasonCodes(BSTR* prmXmlStreamP) = 0;
    virtual HRESULT CheckIntegrity(BSTR* prmResP) = 0;
    virtual HRESULT GetDXStatus(int32_t prmHandle, int32_t* prmDXStatus) = 0;
    virtual HRESULT GetDXRequest(int32_t prmHandle, BSTR* prmRequestP) = 0;
    virtual HRESULT GetDXResult(int32_t prmHandle, BSTR* prmResultP) = 0;
    virtual HRESULT SetDXResponse(int32_t prmHandle, int32_t prmResponse) = 0;
    virtual HRESULT CompletedQuantity(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity,
                                      int32_t prmFlowLine, VARIANT* prmTimeStamp, double* prmDuration,
                                      double* prmCompleteDurationP) = 0;
    virtual HRESULT GetPDDate(BSTR* prmCurrentDateP) = 0;
    virtual HRESULT RescheduleFlowLine(BSTR prmCellID, VARIANT prmSelectedDate, int32_t prmFlowLine) = 0;
    virtual HRESULT GetClientRefreshRate(int32_t* prmRefreshRate) = 0;
    virtual HRESULT KillServer() = 0;
    virtual HRESULT ForceNetListRefresh() = 0;
    virtual HRESULT GetAllSuppliers(BSTR* prmXmlStreamP) = 0;
    virtual HRESULT GetNbFlowLine(BSTR prmKanbanID, int32_t prmSeqNo, int32_t* prmNbFlowLine) = 0;
    virtual HRESULT GetAllSalesOrders(BSTR* prmXmlStreamP) = 0;
    virtual HRESULT GenerateSODB(BSTR prmSalesOrder, int32_t prmPosition, BSTR* prmXmlStreamP) = 0;
    virtual HRESULT GetCompanyNumber(int32_t* prmCompanyNumber) = 0;
    virtual HRESULT GetHelpInfo(BSTR prmUserID, BSTR* prmHelpServer, BSTR* prmUserLang, BSTR* prmPVRC) = 0;
    virtual HRESULT CompleteKanban(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity,
                                   VARIANT* prmTimeStamp) = 0;
    virtual HRESULT CloseDbConnection(BSTR prmUser, BSTR prmLocation) = 0;
    virtual HRESULT GetUserList(BSTR* prmXmlStreamP) = 0;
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
