/*
 * Carries out the client's calls of the board server by packing each method's arguments as
 * variants, sending them through IDispatch::Invoke on the wrapped object and reading the out
 * values back. Every method goes through Call. Call builds the DISPPARAMS, with In values borrowed
 * and Out and InOut values passed by reference to their holders. It hands the send to Transported
 * and raises through RaiseCallError when the call failed. Transported runs the send on the
 * thread's call runner when one is set, and brings the failure's error information back to the
 * calling thread, where RaiseOleError reads it. Object creation goes through Transported too, so
 * activation waits the way a call does.
 */
#include "framework/Ostrel_TLB.h"

#include "interface/IOstrelManager.h"
#include "interface/OstrelManagerProxy.h"

#include "com/Activation.h"
#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/HResult.h"
#include "com/LocalServerRegistration.h"
#include "com/Variant.h"
#include "vcl/rtl/SysExceptions.h"

#include <exception>
#include <optional>
#include <vector>

namespace Ostrel_TLB
{

// Taking the details consumes them, so a second raise for the same failure finds none and falls
// back to EOleSysError. When the server left an empty description, the system's message for the
// code stands in for it.
void RaiseOleError(std::int32_t Code)
{
    const std::optional<ErrorDetails> error = TakeErrorDetails();
    if (error)
    {
        throw EOleException(error->description.empty() ? HResultMessage(Code) : error->description, Code,
                            error->source, error->helpFile, static_cast<int>(error->helpContext));
    }
    throw EOleSysError(HResultMessage(Code), Code);
}

namespace
{

using Values = std::vector<::Variant>;

// Each thread has its own runner, and it starts out empty, so a thread that never set one sends
// its calls inline (the else branch in Transported).
thread_local TCOMIOstrelManager::TCallRunner callRunner;

// Runs the transport of a call through the thread's runner; its failure code and error information
// come back to this thread, where they are raised.
HRESULT Transported(const std::function<HRESULT()>& prmSend)
{
    // If a runner returns without ever running the transport, hr keeps this value and the call
    // fails instead of reporting success.
    HRESULT hr = E_UNEXPECTED;
    std::optional<ErrorDetails> error;
    // The lambda captures hr and error by reference from this frame, so the runner must finish
    // running it before it returns.
    const std::function<void()> transport = [&]
    {
        SetErrorInfo(0, nullptr); // an error left by an earlier call must not be taken for this one's
        hr = prmSend();
        if (FAILED(hr))
        {
            // COM error information belongs to a thread, so it is taken on the thread that ran the
            // send and carried back in error.
            error = TakeErrorDetails();
        }
    };
    if (callRunner)
    {
        callRunner(transport);
    }
    else
    {
        transport();
    }
    // Puts the details on the calling thread for RaiseOleError. Otherwise it clears that thread's
    // error information, so a stale error cannot be raised together with this call's code.
    if (error)
    {
        SetErrorDetails(*error);
    }
    else
    {
        SetErrorInfo(0, nullptr);
    }
    return hr;
}

// The function-local static runs the table lookup by the method's tag once for each M, and every
// later call reuses the cached entry.
template <auto M> const MethodInfo& MethodOf()
{
    static const MethodInfo* const method =
        ::IOstrelManager::Table().FindByTag(&dispatch_detail::Tag<M>::value);
    return *method;
}

// One call of `method` with one value per parameter in declaration order: In values as given, Out
// and InOut holders that receive the answer. Take, when given, takes what it needs of the answer
// where the answer arrives, as part of the call (a document of hundreds of megabytes is converted
// there, not on the thread that waits); what it raises is raised on the calling thread.
void Call(const TCOMIOstrelManager& prmManager, const MethodInfo& prmMethod, Values& prmValues,
          const std::function<void(Values&)>& prmTake = {})
{
    // An empty manager, whether default-constructed or released, has no object. The call raises
    // E_POINTER here instead of invoking anything.
    IDispatch* prmObject = prmManager.Object();
    if (prmObject == nullptr)
    {
        throw EOleSysError(HResultMessage(E_POINTER), E_POINTER);
    }
    // The vector is sized once, and some of its entries point into prmValues. So prmValues must
    // not grow or move until Invoke has returned.
    std::vector<VARIANTARG> arguments(prmValues.size());
    for (std::size_t i = 0; i < prmValues.size(); ++i)
    {
        // With three values, value 0 goes to arguments[2] and value 2 goes to arguments[0].
        VARIANTARG& argument = arguments[prmValues.size() - 1 - i]; // DISPPARAMS holds them last first
        if (prmMethod.params[i].direction == ParamDirection::In)
        {
            argument = prmValues[i]; // borrowed: the holder keeps ownership
        }
        else
        {
            // The server writes the answer straight into prmValues[i]. An InOut holder carries its
            // input value in the same place, so the caller's value is replaced by the answer.
            argument.vt = VT_BYREF | VT_VARIANT;
            argument.pvarVal = &prmValues[i];
        }
    }
    // There are no named arguments. Invoke gets no result, exception-info or argument-error
    // pointer, so answers come back only through the by-reference holders.
    DISPPARAMS params{arguments.data(), nullptr, static_cast<uint32_t>(arguments.size()), 0};
    // An exception thrown by prmTake on the runner's thread is stored here instead of crossing the
    // runner. It is raised again after Transported returns.
    std::exception_ptr takeFailure;
    const HRESULT hr = Transported(
        [&]
        {
            const HRESULT answered =
                prmObject->Invoke(prmMethod.id, GUID_NULL, 0, DispatchFlagsFor(prmMethod.kind), &params,
                                  nullptr, nullptr, nullptr);
            // prmTake runs only after a successful Invoke, and its failure leaves the returned
            // HRESULT unchanged.
            if (SUCCEEDED(answered) && prmTake)
            {
                try
                {
                    prmTake(prmValues);
                }
                catch (...)
                {
                    takeFailure = std::current_exception();
                }
            }
            return answered;
        });
    // Take runs only on success, so a failed call and a take failure never occur together. The
    // order of these two checks therefore never hides one of them.
    if (FAILED(hr))
    {
        prmManager.RaiseCallError(hr);
    }
    if (takeFailure)
    {
        std::rethrow_exception(takeFailure);
    }
}

// The values are taken by copy and handed back with the answers in their Out slots. Callers index
// them by parameter position; for example, GenerateKDB reads its result at [2], its third
// parameter.
template <auto M> Values Call(const TCOMIOstrelManager& prmManager, Values prmValues)
{
    Call(prmManager, MethodOf<M>(), prmValues);
    return prmValues;
}

::Variant Converted(const ::Variant& prmValue, VARTYPE prmType)
{
    ::Variant value(prmValue);
    // Any conversion failure is reported as DISP_E_TYPEMISMATCH, whatever code ChangeType gave.
    if (FAILED(value.ChangeType(prmType)))
    {
        throw EOleSysError(HResultMessage(DISP_E_TYPEMISMATCH), DISP_E_TYPEMISMATCH);
    }
    return value;
}

String TextOf(const ::Variant& prmValue)
{
    // A text answer is read where it is: a board document of many megabytes is not copied first.
    if (prmValue.vt == VT_BSTR)
    {
        return BstrToWide(prmValue.bstrVal);
    }
    // Any other type is converted on a copy first.
    return BstrToWide(Converted(prmValue, VT_BSTR).bstrVal);
}

std::string Utf8Of(const ::Variant& prmValue)
{
    if (prmValue.vt == VT_BSTR)
    {
        return BstrToUtf8(prmValue.bstrVal);
    }
    // Text of any other type is converted on a copy before it is encoded as UTF-8.
    return BstrToUtf8(Converted(prmValue, VT_BSTR).bstrVal);
}

int IntegerOf(const ::Variant& prmValue)
{
    // IntegerOf, RealOf and DateOf convert an answer of another type through Converted. An answer
    // that does not convert raises DISP_E_TYPEMISMATCH.
    return Converted(prmValue, VT_I4).lVal;
}

double RealOf(const ::Variant& prmValue)
{
    return Converted(prmValue, VT_R8).dblVal;
}

TDateTime DateOf(const ::Variant& prmValue)
{
    return Converted(prmValue, VT_DATE).date;
}

::Variant Text(const String& prmText)
{
    return ::Variant(prmText);
}

::Variant DateArg(TDateTime prmDate)
{
    return ::Variant::Date(prmDate);
}

::Variant Integer(int prmValue)
{
    // The explicit int32_t picks the variant's 32-bit integer constructor.
    return ::Variant(static_cast<int32_t>(prmValue));
}

::Variant Out()
{
    // An empty holder, which the server fills through its by-reference argument.
    return ::Variant();
}

using I = ::IOstrelManager;

} // namespace

void TCOMIOstrelManager::InitDbConnection(const String& User, const String& Pwd, const String& Host,
                                          const String& DbName) const
{
    Call<&I::InitDbConnection>(*this, {Text(User), Text(Pwd), Text(Host), Text(DbName)});
}

std::string TCOMIOstrelManager::GenerateKSB(int Mode, int Category, const String& SourceList, int Type) const
{
    // The answer sits at index 4. It is read by Take on whichever thread ran the transport, and
    // text outlives Call because the lambda captures it by reference.
    Values values{Integer(Mode), Integer(Category), Text(SourceList), Integer(Type), Out()};
    std::string text;
    Call(*this, MethodOf<&I::GenerateKSB>(), values,
         [&text](Values& prmAnswer)
         {
             text = Utf8Of(prmAnswer[4]);
             // Clearing the holder frees the server's text right away, so only the UTF-8 copy is
             // left when the method returns.
             prmAnswer[4].Clear();
         });
    return text;
}

String TCOMIOstrelManager::GenerateKDB(const String& KanbanID, int SeqNo) const
{
    return TextOf(Call<&I::GenerateKDB>(*this, {Text(KanbanID), Integer(SeqNo), Out()})[2]);
}

String TCOMIOstrelManager::GenerateCLB(const String& CellID, TDateTime Date) const
{
    return TextOf(Call<&I::GenerateCLB>(*this, {Text(CellID), DateArg(Date), Out()})[2]);
}

String TCOMIOstrelManager::GeneratePLB(const String& CellID, TDateTime StartDate, int Horizon) const
{
    return TextOf(
        Call<&I::GeneratePLB>(*this, {Text(CellID), DateArg(StartDate), Integer(Horizon), Out()})[3]);
}

String TCOMIOstrelManager::GetAllCells() const
{
    return TextOf(Call<&I::GetAllCells>(*this, {Out()})[0]);
}

int TCOMIOstrelManager::ScheduleKanban(const String& CellID, TDateTime SelectedDate, const String& KanbanID,
                                       int SeqNo, int FlowLine, double ProdSeq, TDateTime& TimeStamp) const
{
    const Values out =
        Call<&I::ScheduleKanban>(*this, {Text(CellID), DateArg(SelectedDate), Text(KanbanID), Integer(SeqNo),
                                         Integer(FlowLine), ::Variant(ProdSeq), DateArg(TimeStamp), Out()});
    // The status is read before TimeStamp is assigned, so if either conversion fails, the caller's
    // TimeStamp is left as it was.
    const int status = IntegerOf(out[7]);
    TimeStamp = DateOf(out[6]);
    return status;
}

void TCOMIOstrelManager::HoldKanban(const String& KanbanID, int SeqNo, const String& ReasonCode, int OnHold,
                                    TDateTime& TimeStamp, double& Duration, int& TimeUnit,
                                    int& KanbanStatus) const
{
    // TimeStamp is sent at index 4 and read back from there. Index 5 gives Duration, 6 gives
    // TimeUnit and 7 gives KanbanStatus. TimeStamp is assigned last.
    const Values out =
        Call<&I::HoldKanban>(*this, {Text(KanbanID), Integer(SeqNo), Text(ReasonCode), Integer(OnHold),
                                     DateArg(TimeStamp), Out(), Out(), Out()});
    Duration = RealOf(out[5]);
    TimeUnit = IntegerOf(out[6]);
    KanbanStatus = IntegerOf(out[7]);
    TimeStamp = DateOf(out[4]);
}

String TCOMIOstrelManager::test() const
{
    return TextOf(Call<&I::test>(*this, {Out()})[0]);
}

int TCOMIOstrelManager::ChangeKanbanScheduledDate(const String& KanbanID, const String& SeqNo,
                                                  TDateTime NewScheduledDate, TDateTime TimeStamp) const
{
    // The out holder sits at position 3, ahead of TimeStamp, following the server's parameter
    // order. SeqNo is sent as text here.
    return IntegerOf(Call<&I::ChangeKanbanScheduledDate>(
        *this, {Text(KanbanID), Text(SeqNo), DateArg(NewScheduledDate), Out(), DateArg(TimeStamp)})[3]);
}

int TCOMIOstrelManager::SetLineBalance(const String& CellID, TDateTime Date, const String& LineBalanceID,
                                       TDateTime TimeStamp, const String& ItemID) const
{
    return IntegerOf(Call<&I::SetLineBalance>(*this, {Text(CellID), DateArg(Date), Text(LineBalanceID), Out(),
                                                      DateArg(TimeStamp), Text(ItemID)})[3]);
}

String TCOMIOstrelManager::GetLineBalances(const String& CellID, const String& KanbanID, int SeqNo,
                                           TDateTime Date) const
{
    return TextOf(Call<&I::GetLineBalances>(
        *this, {Text(CellID), Text(KanbanID), Integer(SeqNo), DateArg(Date), Out()})[4]);
}

String TCOMIOstrelManager::GetKanbanDetail(const String& KanbanID, int SeqNo) const
{
    return TextOf(Call<&I::GetKanbanDetail>(*this, {Text(KanbanID), Integer(SeqNo), Out()})[2]);
}

void TCOMIOstrelManager::DumpDatabase() const
{
    // No values: the DISPPARAMS carries zero arguments.
    Call<&I::DumpDatabase>(*this, {});
}

int TCOMIOstrelManager::CellNeedRefresh(const String& CellID, TDateTime StartDate, int Horizon,
                                        TDateTime TimeStamp) const
{
    return IntegerOf(Call<&I::CellNeedRefresh>(
        *this, {Text(CellID), DateArg(StartDate), Integer(Horizon), DateArg(TimeStamp), Out()})[4]);
}

int TCOMIOstrelManager::KSBNeedRefresh(const String& CellList, const String& SupplierList,
                                       TDateTime TimeStamp, int Type, int Category) const
{
    return IntegerOf(Call<&I::KSBNeedRefresh>(*this, {Text(CellList), Text(SupplierList), DateArg(TimeStamp),
                                                      Integer(Type), Integer(Category), Out()})[5]);
}

int TCOMIOstrelManager::KanbanNeedRefresh(const String& KanbanIDList, const String& SeqNoList,
                                          TDateTime TimeStamp) const
{
    return IntegerOf(Call<&I::KanbanNeedRefresh>(
        *this, {Text(KanbanIDList), Text(SeqNoList), DateArg(TimeStamp), Out()})[3]);
}

String TCOMIOstrelManager::GetAllReasonCodes() const
{
    return TextOf(Call<&I::GetAllReasonCodes>(*this, {Out()})[0]);
}

String TCOMIOstrelManager::CheckIntegrity() const
{
    return TextOf(Call<&I::CheckIntegrity>(*this, {Out()})[0]);
}

int TCOMIOstrelManager::GetDXStatus(int Handle) const
{
    return IntegerOf(Call<&I::GetDXStatus>(*this, {Integer(Handle), Out()})[1]);
}

String TCOMIOstrelManager::GetDXRequest(int Handle) const
{
    return TextOf(Call<&I::GetDXRequest>(*this, {Integer(Handle), Out()})[1]);
}

String TCOMIOstrelManager::GetDXResult(int Handle) const
{
    return TextOf(Call<&I::GetDXResult>(*this, {Integer(Handle), Out()})[1]);
}

void TCOMIOstrelManager::SetDXResponse(int Handle, int Response) const
{
    Call<&I::SetDXResponse>(*this, {Integer(Handle), Integer(Response)});
}

void TCOMIOstrelManager::CompletedQuantity(const String& KanbanID, int SeqNo, double Quantity, int FlowLine,
                                           TDateTime& TimeStamp, double& Duration,
                                           double& CompleteDuration) const
{
    const Values out =
        Call<&I::CompletedQuantity>(*this, {Text(KanbanID), Integer(SeqNo), ::Variant(Quantity),
                                            Integer(FlowLine), DateArg(TimeStamp), Out(), Out()});
    Duration = RealOf(out[5]);
    CompleteDuration = RealOf(out[6]);
    TimeStamp = DateOf(out[4]);
}

String TCOMIOstrelManager::GetPDDate() const
{
    return TextOf(Call<&I::GetPDDate>(*this, {Out()})[0]);
}

void TCOMIOstrelManager::RescheduleFlowLine(const String& CellID, TDateTime SelectedDate, int FlowLine) const
{
    Call<&I::RescheduleFlowLine>(*this, {Text(CellID), DateArg(SelectedDate), Integer(FlowLine)});
}

int TCOMIOstrelManager::GetClientRefreshRate() const
{
    return IntegerOf(Call<&I::GetClientRefreshRate>(*this, {Out()})[0]);
}

void TCOMIOstrelManager::KillServer() const
{
    Call<&I::KillServer>(*this, {});
}

void TCOMIOstrelManager::ForceNetListRefresh() const
{
    Call<&I::ForceNetListRefresh>(*this, {});
}

String TCOMIOstrelManager::GetAllSuppliers() const
{
    return TextOf(Call<&I::GetAllSuppliers>(*this, {Out()})[0]);
}

int TCOMIOstrelManager::GetNbFlowLine(const String& KanbanID, int SeqNo) const
{
    return IntegerOf(Call<&I::GetNbFlowLine>(*this, {Text(KanbanID), Integer(SeqNo), Out()})[2]);
}

String TCOMIOstrelManager::GetAllSalesOrders() const
{
    return TextOf(Call<&I::GetAllSalesOrders>(*this, {Out()})[0]);
}

String TCOMIOstrelManager::GenerateSODB(const String& SalesOrder, int Position) const
{
    return TextOf(Call<&I::GenerateSODB>(*this, {Text(SalesOrder), Integer(Position), Out()})[2]);
}

int TCOMIOstrelManager::GetCompanyNumber() const
{
    return IntegerOf(Call<&I::GetCompanyNumber>(*this, {Out()})[0]);
}

void TCOMIOstrelManager::GetHelpInfo(const String& UserID, String& HelpServer, String& UserLang,
                                     String& PVRC) const
{
    // Three out holders, at indexes 1 to 3, after the one In value.
    const Values out = Call<&I::GetHelpInfo>(*this, {Text(UserID), Out(), Out(), Out()});
    HelpServer = TextOf(out[1]);
    UserLang = TextOf(out[2]);
    PVRC = TextOf(out[3]);
}

void TCOMIOstrelManager::CompleteKanban(const String& KanbanID, int SeqNo, double Quantity,
                                        TDateTime& TimeStamp) const
{
    // There is no Out holder. TimeStamp is read back from index 3, so unless the server's table
    // declares that parameter InOut, the caller gets its own stamp back.
    const Values out = Call<&I::CompleteKanban>(
        *this, {Text(KanbanID), Integer(SeqNo), ::Variant(Quantity), DateArg(TimeStamp)});
    TimeStamp = DateOf(out[3]);
}

void TCOMIOstrelManager::CloseDbConnection(const String& User, const String& Location) const
{
    Call<&I::CloseDbConnection>(*this, {Text(User), Text(Location)});
}

String TCOMIOstrelManager::GetUserList() const
{
    return TextOf(Call<&I::GetUserList>(*this, {Out()})[0]);
}

String TCOMIOstrelManager::GetLastUpdatedTime() const
{
    return TextOf(Call<&I::GetLastUpdatedTime>(*this, {Out()})[0]);
}

// Exactly these four codes count as a lost server; RaiseCallError sends any other code to
// RaiseOleError.
bool TCOMIOstrelManager::IsServerGone(std::int32_t Code)
{
    // After a time-out the connection is closed: a late answer could not be told from the next one's.
    return Code == RPC_E_DISCONNECTED || Code == RPC_S_SERVER_UNAVAILABLE_HR ||
           Code == CO_E_SERVER_STOPPING || Code == RPC_E_TIMEOUT;
}

ServerProcessId TCOMIOstrelManager::ServerProcess() const
{
    return ServerProcessOf(object_.get());
}

bool TCOMIOstrelManager::ConnectionClosed() const
{
    return ::ConnectionClosed(object_.get());
}

// The runner is static but stored per thread. It therefore affects every manager's calls made on
// the calling thread, and an empty runner restores inline sending.
void TCOMIOstrelManager::SetCallRunner(TCallRunner Runner)
{
    callRunner = std::move(Runner);
}

void TCOMIOstrelManager::SetOnServerGone(TServerGoneEvent Event)
{
    // The shared holder is created once, and after that only the function inside it is replaced.
    // So copies made earlier see later changes, while Unwatched builds a manager without any
    // holder.
    if (!onServerGone_)
    {
        onServerGone_ = std::make_shared<TServerGoneEvent>();
    }
    *onServerGone_ = std::move(Event);
}

void TCOMIOstrelManager::RaiseCallError(std::int32_t Code) const
{
    // Only a server-gone code with a non-empty event takes this path. The thread's error
    // information is taken and discarded so it does not linger, and the event's text becomes the
    // message.
    if (IsServerGone(Code) && onServerGone_ && *onServerGone_)
    {
        TakeErrorDetails();
        throw EOleSysError((*onServerGone_)(Code), Code);
    }
    RaiseOleError(Code);
}

TCOMIOstrelManager CoOstrelManager::Create()
{
    // An empty machine name means this host.
    return CreateRemote(String());
}

TCOMIOstrelManager CoOstrelManager::CreateRemote(const String& MachineName)
{
    ComPtr<::IOstrelManager> manager;
    // Activation may start the server and wait for it: it waits as a call does.
    const HRESULT hr = Transported(
        [&] {
            return ::CreateRemote<::IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, MachineName,
                                                                        &manager);
        });
    if (FAILED(hr))
    {
        RaiseOleError(hr);
    }
    return TCOMIOstrelManager(ComPtr<IDispatch>(manager.get()));
}

String CoOstrelManager::Address(const String& MachineName)
{
    // The port the class is registered with on this host, which a server elsewhere serves too.
    LocalServerEntry entry;
    FindLocalServer(CLSID_OstrelManager, &entry);
    return (MachineName.empty() ? String(L"127.0.0.1") : MachineName) + L":" + std::to_wstring(entry.port);
}

} // namespace Ostrel_TLB
