#pragma once
// The board server's interface as the client calls it. Each method sends one call through the
// server's own method table (dispatch ids and types are not restated here) and raises on failure:
// EOleException when the server left error information (its description, source, help file and
// help context), EOleSysError with the system's text of the code otherwise. A single out value is
// the result; several come back through references. Time stamps that a change replaces are in-out.
//
// A TCOMIOstrelManager is a counted reference to the server object: copies share it, and it is empty
// until one is created. Calling a method on an empty one raises EOleSysError (E_POINTER) instead of
// reaching nowhere. It wraps the server's interface IOstrelManager (server/interface), which the
// calls go through, and so has a name of its own.

#include "com/ComPtr.h"
#include "com/ServerProcess.h"
#include "com/Unknown.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/VclString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Ostrel_TLB
{

class TCOMIOstrelManager
{
public:
    TCOMIOstrelManager() = default;
    // The object's automation interface: the server's proxy, or any object that answers the
    // server's table (the tests' fake).
    explicit TCOMIOstrelManager(ComPtr<IDispatch> prmObject) : object_(std::move(prmObject)) {}

    explicit operator bool() const { return static_cast<bool>(object_); }
    bool IsEmpty() const { return !object_; }
    // Drops this reference (Server := nil).
    void Release() { object_.Reset(); }
    IDispatch* Object() const { return object_.get(); }

    // Told when a call finds the server gone (its connection broke, or nothing answers there): it
    // gives the text the call then raises, as EOleSysError with the call's code, in place of the
    // system's text. Copies share it, also when it is set again or cleared (an empty event) later;
    // without one the system's text is raised.
    using TServerGoneEvent = std::function<String(std::int32_t Code)>;
    void SetOnServerGone(TServerGoneEvent Event);
    // The connection is lost: it broke, nothing answers there, or an answer did not come in time.
    static bool IsServerGone(std::int32_t Code);
    // Raises what a call that failed with this code means.
    [[noreturn]] void RaiseCallError(std::int32_t Code) const;
    // The same object without the event: a call of another thread raises the system's text, and
    // tells nobody.
    TCOMIOstrelManager Unwatched() const { return TCOMIOstrelManager(object_); }
    // The server process the object lives in: another one than before once the server was started
    // again.
    ServerProcessId ServerProcess() const;
    // Its connection is known to be over (the server ended or closed it) while no call uses it.
    bool ConnectionClosed() const;

    // How the calls of the calling thread wait for their answers: the runner runs Transport, which
    // sends the call and takes its answer and error information and touches nothing else, to its
    // end, on whatever thread it picks. Unset (the default, on every thread): on the calling thread.
    using TCallRunner = std::function<void(const std::function<void()>& Transport)>;
    static void SetCallRunner(TCallRunner Runner);

    void InitDbConnection(const String& User, const String& Pwd, const String& Host,
                          const String& DbName) const;
    // The whole plant's status document runs to hundreds of megabytes: it comes in UTF-8, taken
    // straight out of the answer, and the answer is freed before the text is handed back.
    std::string GenerateKSB(int Mode, int Category, const String& SourceList, int Type) const;
    String GenerateKDB(const String& KanbanID, int SeqNo) const;
    String GenerateCLB(const String& CellID, TDateTime Date) const;
    String GeneratePLB(const String& CellID, TDateTime StartDate, int Horizon) const;
    String GetAllCells() const;
    // Returns the kanban's status; TimeStamp becomes the stamp of the change.
    int ScheduleKanban(const String& CellID, TDateTime SelectedDate, const String& KanbanID, int SeqNo,
                       int FlowLine, double ProdSeq, TDateTime& TimeStamp) const;
    void HoldKanban(const String& KanbanID, int SeqNo, const String& ReasonCode, int OnHold,
                    TDateTime& TimeStamp, double& Duration, int& TimeUnit, int& KanbanStatus) const;
    String test() const;
    // Returns the scheduler assistant's request handle.
    int ChangeKanbanScheduledDate(const String& KanbanID, const String& SeqNo, TDateTime NewScheduledDate,
                                  TDateTime TimeStamp) const;
    int SetLineBalance(const String& CellID, TDateTime Date, const String& LineBalanceID, TDateTime TimeStamp,
                       const String& ItemID) const;
    String GetLineBalances(const String& CellID, const String& KanbanID, int SeqNo, TDateTime Date) const;
    String GetKanbanDetail(const String& KanbanID, int SeqNo) const;
    void DumpDatabase() const;
    int CellNeedRefresh(const String& CellID, TDateTime StartDate, int Horizon, TDateTime TimeStamp) const;
    int KSBNeedRefresh(const String& CellList, const String& SupplierList, TDateTime TimeStamp, int Type,
                       int Category) const;
    int KanbanNeedRefresh(const String& KanbanIDList, const String& SeqNoList, TDateTime TimeStamp) const;
    String GetAllReasonCodes() const;
    String CheckIntegrity() const;
    int GetDXStatus(int Handle) const;
    String GetDXRequest(int Handle) const;
    String GetDXResult(int Handle) const;
    void SetDXResponse(int Handle, int Response) const;
    void CompletedQuantity(const String& KanbanID, int SeqNo, double Quantity, int FlowLine,
                           TDateTime& TimeStamp, double& Duration, double& CompleteDuration) const;
    String GetPDDate() const;
    void RescheduleFlowLine(const String& CellID, TDateTime SelectedDate, int FlowLine) const;
    int GetClientRefreshRate() const;
    void KillServer() const;
    void ForceNetListRefresh() const;
    String GetAllSuppliers() const;
    int GetNbFlowLine(const String& KanbanID, int SeqNo) const;
    String GetAllSalesOrders() const;
    String GenerateSODB(const String& SalesOrder, int Position) const;
    int GetCompanyNumber() const;
    void GetHelpInfo(const String& UserID, String& HelpServer, String& UserLang, String& PVRC) const;
    void CompleteKanban(const String& KanbanID, int SeqNo, double Quantity, TDateTime& TimeStamp) const;
    void CloseDbConnection(const String& User, const String& Location) const;
    String GetUserList() const;
    String GetLastUpdatedTime() const;

private:
    ComPtr<IDispatch> object_;
    std::shared_ptr<TServerGoneEvent> onServerGone_;
};

// Creation of the server object; failures raise as the methods' do.
class CoOstrelManager
{
public:
    // On this host.
    static TCOMIOstrelManager Create();
    // On MachineName ("" or "127.0.0.1": this host, where the server is started when none runs).
    static TCOMIOstrelManager CreateRemote(const String& MachineName);
    // Where the server on MachineName is reached: "host:port".
    static String Address(const String& MachineName);
};

// Raises the exception a failed call with this code means, taking the thread's error information.
[[noreturn]] void RaiseOleError(std::int32_t Code);

} // namespace Ostrel_TLB
