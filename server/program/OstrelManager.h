#pragma once
// The board server's one automation object. Every client of the process shares it (the class
// object keeps it alive until the process ends); it owns the database of the process, the list of
// connected users and the two idle workers.
//
// Every method runs in the call frame (OstrelCallFrame): its arguments converted first, then the
// lock and handlers of its row in the interface table.

#include "interface/IOstrelManager.h"
#include "program/OstrelArguments.h"
#include "program/OstrelCallFrame.h"
#include "program/OstrelIdleWorker.h"
#include "program/OstrelSchedulerAssistant.h"

#include "model/PDDatabase.h"

#include "com/ComObject.h"
#include "com/ConnectionIdentity.h"
#include "com/DispatchImpl.h"
#include "com/ErrorInfo.h"
#include "com/ServerModule.h"
#include "halcyn/HCConfigFile.h"
#include "halcyn/HCCriticalSection.h"
#include "halcyn/HCString.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One connected user, as the client named it.
struct userDetails
{
    HCString userId;
    HCString system;
    // The local time of the connection, "%Y/%m/%d %H:%M:%S".
    HCString date;
    // Who made the entry: the authenticated caller's user and its connection; neither for a call of
    // the process itself.
    std::optional<std::wstring> owner;
    std::optional<ConnectionIdentity> connection;

    // Its connection has closed: the entry stays listed until the list needs its room.
    bool Ended() const { return connection && !connection->IsOpen(); }
};

class COstrelManager : public ComObject<DispatchImpl<IOstrelManager>, ISupportErrorInfo>
{
public:
    // Makes the database of a ConnectionType from the configuration; throws when it cannot.
    using DatabaseFactory =
        std::function<std::unique_ptr<PDDatabase>(const HCString& prmType, const HCConfigFile& prmConfig)>;

    // The entries one connection may have in the users list at once: a client makes one on each
    // connection (and its next on a new connection when it connects again).
    static constexpr std::size_t theMostEntriesPerConnection = 8;
    // The entries the open connections of one operating-system user may have in the list together,
    // far above what the clients of a plant's users make.
    static constexpr std::size_t theMostEntriesPerOwner = 1000;
    // The entries of the list: entries stay when their connection ends, and once the list is this
    // long a new entry takes the place of the oldest of them. Twice what the connections a server
    // serves at once may make (256 of 8): open connections alone never fill it.
    static constexpr std::size_t theMostEntries = 4096;

    COstrelManager();

    // "OLEDB": the OLE DB database with the configured connection string. "BOI": the business-object
    // database of the configured BusComponent, which with ReasonCode=YES reaches the ERP's remarks
    // once before the load. Anything else: PDException E_FAIL naming the key and the value.
    static std::unique_ptr<PDDatabase> CreateDatabase(const HCString& prmType, const HCConfigFile& prmConfig);
    // Tests hand in a database of their own.
    void SetDatabaseFactory(DatabaseFactory prmFactory) { databaseFactory_ = std::move(prmFactory); }
    PDDatabase* GetDatabaseP() const { return databaseP_.get(); }
    OstrelSchedulerAssistant& GetAssistant() { return assistant_; }
    const OstrelIdleWorker& GetWorker(int prmIndex) const
    {
        return prmIndex == 0 ? *firstWorker_ : *secondWorker_;
    }

    HRESULT InterfaceSupportsErrorInfo(const IID& prmIid) override;

    HRESULT InitDbConnection(BSTR prmUser, BSTR prmPwd, BSTR prmHost, BSTR prmDbName) override;
    HRESULT GenerateKSB(int32_t prmMode, int32_t prmCategory, BSTR prmSourceList, int32_t prmType,
                        BSTR* prmXmlStreamP) override;
    HRESULT GenerateKDB(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmXmlStreamP) override;
    HRESULT GenerateCLB(BSTR prmCellID, VARIANT prmDate, BSTR* prmXmlStreamP) override;
    HRESULT GeneratePLB(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon,
                        BSTR* prmXmlStreamP) override;
    HRESULT GetAllCells(BSTR* prmXmlStreamP) override;
    HRESULT ScheduleKanban(BSTR prmCellID, VARIANT prmSelectedDate, BSTR prmKanbanID, int32_t prmSeqNo,
                           int32_t prmFlowLine, double prmProdSeq, VARIANT* prmTimeStamp,
                           int32_t* prmKanbanStatus) override;
    HRESULT HoldKanban(BSTR prmKanbanID, int32_t prmSeqNo, BSTR prmReasonCode, int32_t prmOnHold,
                       VARIANT* prmTimeStamp, double* prmDuration, int32_t* prmTimeUnit,
                       int32_t* prmKanbanStatus) override;
    HRESULT test(BSTR* prmResultP) override;
    HRESULT ChangeKanbanScheduledDate(BSTR prmKanbanID, BSTR prmSeqNo, VARIANT prmNewScheduledDate,
                                      int32_t* prmHandle, VARIANT prmTimeStamp) override;
    HRESULT SetLineBalance(BSTR prmCellID, VARIANT prmDate, BSTR prmLineBalanceID, int32_t* prmReturn,
                           VARIANT prmTimeStamp, BSTR prmItemID) override;
    HRESULT GetLineBalances(BSTR prmCellID, BSTR prmKanbanID, int32_t prmSeqNo, VARIANT prmDate,
                            BSTR* prmLineBalanceV) override;
    HRESULT GetKanbanDetail(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmKanbanInfo) override;
    HRESULT DumpDatabase() override;
    HRESULT CellNeedRefresh(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon, VARIANT prmTimeStamp,
                            int32_t* prmResP) override;
    HRESULT KSBNeedRefresh(BSTR prmCellList, BSTR prmSupplierList, VARIANT prmTimeStamp, int32_t prmType,
                           int32_t prmCategory, int32_t* prmResP) override;
    HRESULT KanbanNeedRefresh(BSTR prmKanbanIDList, BSTR prmSeqNoList, VARIANT prmTimeStamp,
                              int32_t* prmResP) override;
    HRESULT GetAllReasonCodes(BSTR* prmXmlStreamP) override;
    HRESULT CheckIntegrity(BSTR* prmResP) override;
    HRESULT GetDXStatus(int32_t prmHandle, int32_t* prmDXStatus) override;
    HRESULT GetDXRequest(int32_t prmHandle, BSTR* prmRequestP) override;
    HRESULT GetDXResult(int32_t prmHandle, BSTR* prmResultP) override;
    HRESULT SetDXResponse(int32_t prmHandle, int32_t prmResponse) override;
    HRESULT CompletedQuantity(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity, int32_t prmFlowLine,
                              VARIANT* prmTimeStamp, double* prmDuration,
                              double* prmCompleteDurationP) override;
    HRESULT GetPDDate(BSTR* prmCurrentDateP) override;
    HRESULT RescheduleFlowLine(BSTR prmCellID, VARIANT prmSelectedDate, int32_t prmFlowLine) override;
    HRESULT GetClientRefreshRate(int32_t* prmRefreshRate) override;
    HRESULT KillServer() override;
    HRESULT ForceNetListRefresh() override;
    HRESULT GetAllSuppliers(BSTR* prmXmlStreamP) override;
    HRESULT GetNbFlowLine(BSTR prmKanbanID, int32_t prmSeqNo, int32_t* prmNbFlowLine) override;
    HRESULT GetAllSalesOrders(BSTR* prmXmlStreamP) override;
    HRESULT GenerateSODB(BSTR prmSalesOrder, int32_t prmPosition, BSTR* prmXmlStreamP) override;
    HRESULT GetCompanyNumber(int32_t* prmCompanyNumber) override;
    HRESULT GetHelpInfo(BSTR prmUserID, BSTR* prmHelpServer, BSTR* prmUserLang, BSTR* prmPVRC) override;
    HRESULT CompleteKanban(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity,
                           VARIANT* prmTimeStamp) override;
    HRESULT CloseDbConnection(BSTR prmUser, BSTR prmLocation) override;
    HRESULT GetUserList(BSTR* prmXmlStreamP) override;
    HRESULT GetLastUpdatedTime(BSTR* prmLastUpdatedTimeP) override;

    // The process ends here (KillServer); tests of the manager in their own process replace it.
    static void SetProcessEnd(std::function<void()> prmEnd);

protected:
    // Ends the workers (the second first) before the database goes.
    ~COstrelManager() override;

private:
    // Runs the work of member M in the frame of its row.
    template <auto M> HRESULT Frame(const std::function<HRESULT()>& prmWork)
    {
        return OstrelCallFrame::Run(OstrelFrameKindOf<M>(), databaseP_.get(), prmWork);
    }
    // Enters the caller's user and host in the users list (InitDbConnection).
    void AddUser(const HCString& prmUser, const HCString& prmHost);
    // The connection set-up: configuration, database, settings, log, connect and load.
    std::unique_ptr<PDDatabase> SetUpDatabase();
    // The reload of an idle worker.
    void Reload();

    ModuleLockHolder moduleLock_;
    std::unique_ptr<PDDatabase> databaseP_;
    // After the database: its runs are joined before the database goes.
    OstrelSchedulerAssistant assistant_;
    HCCriticalSection managerLock_;
    std::vector<userDetails> userPV_;
    // The most kanbans one KanbanNeedRefresh may name ([PDClient] MaxRefreshKanbans).
    std::size_t mostRefreshKanbans_ = OstrelArguments::theMostRefreshKanbans;
    DatabaseFactory databaseFactory_ = &COstrelManager::CreateDatabase;
    std::unique_ptr<OstrelIdleWorker> firstWorker_;
    std::unique_ptr<OstrelIdleWorker> secondWorker_;
};
