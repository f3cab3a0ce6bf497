#pragma once
// The client's proxy of IOstrelManager: every method forwards to the interface's table, which does
// the marshalling.

#include "interface/IOstrelManager.h"

#include "com/Proxy.h"

class OstrelManagerProxy : public Proxy<IOstrelManager>
{
public:
    using Proxy::Proxy;

    HRESULT InitDbConnection(BSTR prmUser, BSTR prmPwd, BSTR prmHost, BSTR prmDbName) override
    {
        // The member named in Forward must be the one being overridden: another member with the
        // same parameters would still compile and call the wrong server method.
        return Forward<&IOstrelManager::InitDbConnection>(prmUser, prmPwd, prmHost, prmDbName);
    }
    // Mode, category and type go as plain int32_t values; only the XML stream comes back, through
    // prmXmlStreamP.
    HRESULT GenerateKSB(int32_t prmMode, int32_t prmCategory, BSTR prmSourceList, int32_t prmType,
                        BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GenerateKSB>(prmMode, prmCategory, prmSourceList, prmType,
                                                     prmXmlStreamP);
    }
    HRESULT GenerateKDB(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GenerateKDB>(prmKanbanID, prmSeqNo, prmXmlStreamP);
    }
    HRESULT GenerateCLB(BSTR prmCellID, VARIANT prmDate, BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GenerateCLB>(prmCellID, prmDate, prmXmlStreamP);
    }
    // GeneratePLB takes a VARIANT start date and an int32_t horizon where GenerateCLB takes a
    // single date.
    HRESULT GeneratePLB(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon,
                        BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GeneratePLB>(prmCellID, prmStartDate, prmHorizon, prmXmlStreamP);
    }
    HRESULT GetAllCells(BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GetAllCells>(prmXmlStreamP);
    }
    // Both the time stamp and the kanban status are passed by pointer, so the callee can write a
    // new stamp and status into the caller's storage.
    HRESULT ScheduleKanban(BSTR prmCellID, VARIANT prmSelectedDate, BSTR prmKanbanID, int32_t prmSeqNo,
                           int32_t prmFlowLine, double prmProdSeq, VARIANT* prmTimeStamp,
                           int32_t* prmKanbanStatus) override
    {
        return Forward<&IOstrelManager::ScheduleKanban>(prmCellID, prmSelectedDate, prmKanbanID, prmSeqNo,
                                                        prmFlowLine, prmProdSeq, prmTimeStamp,
                                                        prmKanbanStatus);
    }
    // prmOnHold is an int32_t input; the time stamp, duration, time unit and status all come back
    // through pointers.
    HRESULT HoldKanban(BSTR prmKanbanID, int32_t prmSeqNo, BSTR prmReasonCode, int32_t prmOnHold,
                       VARIANT* prmTimeStamp, double* prmDuration, int32_t* prmTimeUnit,
                       int32_t* prmKanbanStatus) override
    {
        return Forward<&IOstrelManager::HoldKanban>(prmKanbanID, prmSeqNo, prmReasonCode, prmOnHold,
                                                    prmTimeStamp, prmDuration, prmTimeUnit, prmKanbanStatus);
    }
    // Takes no input; its only answer is the BSTR written through prmResultP.
    HRESULT test(BSTR* prmResultP) override { return Forward<&IOstrelManager::test>(prmResultP); }
    // Unlike the other kanban calls, the sequence number here travels as a BSTR, and the time
    // stamp goes by value while an int32_t comes back through prmHandle.
    HRESULT ChangeKanbanScheduledDate(BSTR prmKanbanID, BSTR prmSeqNo, VARIANT prmNewScheduledDate,
                                      int32_t* prmHandle, VARIANT prmTimeStamp) override
    {
        return Forward<&IOstrelManager::ChangeKanbanScheduledDate>(prmKanbanID, prmSeqNo, prmNewScheduledDate,
                                                                   prmHandle, prmTimeStamp);
    }
    // The out parameter prmReturn sits between inputs; arguments follow the interface's order, not
    // inputs before outputs, so they must not be reordered here.
    HRESULT SetLineBalance(BSTR prmCellID, VARIANT prmDate, BSTR prmLineBalanceID, int32_t* prmReturn,
                           VARIANT prmTimeStamp, BSTR prmItemID) override
    {
        return Forward<&IOstrelManager::SetLineBalance>(prmCellID, prmDate, prmLineBalanceID, prmReturn,
                                                        prmTimeStamp, prmItemID);
    }
    // Takes both a cell and a kanban with its sequence number, and answers with one BSTR through
    // prmLineBalanceV.
    HRESULT GetLineBalances(BSTR prmCellID, BSTR prmKanbanID, int32_t prmSeqNo, VARIANT prmDate,
                            BSTR* prmLineBalanceV) override
    {
        return Forward<&IOstrelManager::GetLineBalances>(prmCellID, prmKanbanID, prmSeqNo, prmDate,
                                                         prmLineBalanceV);
    }
    HRESULT GetKanbanDetail(BSTR prmKanbanID, int32_t prmSeqNo, BSTR* prmKanbanInfo) override
    {
        return Forward<&IOstrelManager::GetKanbanDetail>(prmKanbanID, prmSeqNo, prmKanbanInfo);
    }
    // No arguments: the caller learns only the HRESULT.
    HRESULT DumpDatabase() override { return Forward<&IOstrelManager::DumpDatabase>(); }
    // Each of the three refresh checks sends a time stamp by value and gets its answer as an
    // int32_t through prmResP.
    HRESULT CellNeedRefresh(BSTR prmCellID, VARIANT prmStartDate, int32_t prmHorizon, VARIANT prmTimeStamp,
                            int32_t* prmResP) override
    {
        return Forward<&IOstrelManager::CellNeedRefresh>(prmCellID, prmStartDate, prmHorizon, prmTimeStamp,
                                                         prmResP);
    }
    HRESULT KSBNeedRefresh(BSTR prmCellList, BSTR prmSupplierList, VARIANT prmTimeStamp, int32_t prmType,
                           int32_t prmCategory, int32_t* prmResP) override
    {
        return Forward<&IOstrelManager::KSBNeedRefresh>(prmCellList, prmSupplierList, prmTimeStamp, prmType,
                                                        prmCategory, prmResP);
    }
    // Kanban ids and sequence numbers travel as two separate BSTR lists here rather than one id
    // and an int32_t.
    HRESULT KanbanNeedRefresh(BSTR prmKanbanIDList, BSTR prmSeqNoList, VARIANT prmTimeStamp,
                              int32_t* prmResP) override
    {
        return Forward<&IOstrelManager::KanbanNeedRefresh>(prmKanbanIDList, prmSeqNoList, prmTimeStamp,
                                                           prmResP);
    }
    HRESULT GetAllReasonCodes(BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GetAllReasonCodes>(prmXmlStreamP);
    }
    HRESULT CheckIntegrity(BSTR* prmResP) override
    {
        return Forward<&IOstrelManager::CheckIntegrity>(prmResP);
    }
    // The four DX calls take the int32_t handle by value first; SetDXResponse alone sends a value
    // instead of receiving one.
    HRESULT GetDXStatus(int32_t prmHandle, int32_t* prmDXStatus) override
    {
        return Forward<&IOstrelManager::GetDXStatus>(prmHandle, prmDXStatus);
    }
    HRESULT GetDXRequest(int32_t prmHandle, BSTR* prmRequestP) override
    {
        return Forward<&IOstrelManager::GetDXRequest>(prmHandle, prmRequestP);
    }
    HRESULT GetDXResult(int32_t prmHandle, BSTR* prmResultP) override
    {
        return Forward<&IOstrelManager::GetDXResult>(prmHandle, prmResultP);
    }
    HRESULT SetDXResponse(int32_t prmHandle, int32_t prmResponse) override
    {
        return Forward<&IOstrelManager::SetDXResponse>(prmHandle, prmResponse);
    }
    // Besides the time stamp, two doubles come back: prmDuration and prmCompleteDurationP.
    HRESULT CompletedQuantity(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity, int32_t prmFlowLine,
                              VARIANT* prmTimeStamp, double* prmDuration,
                              double* prmCompleteDurationP) override
    {
        return Forward<&IOstrelManager::CompletedQuantity>(prmKanbanID, prmSeqNo, prmQuantity, prmFlowLine,
                                                           prmTimeStamp, prmDuration, prmCompleteDurationP);
    }
    HRESULT GetPDDate(BSTR* prmCurrentDateP) override
    {
        return Forward<&IOstrelManager::GetPDDate>(prmCurrentDateP);
    }
    HRESULT RescheduleFlowLine(BSTR prmCellID, VARIANT prmSelectedDate, int32_t prmFlowLine) override
    {
        return Forward<&IOstrelManager::RescheduleFlowLine>(prmCellID, prmSelectedDate, prmFlowLine);
    }
    HRESULT GetClientRefreshRate(int32_t* prmRefreshRate) override
    {
        return Forward<&IOstrelManager::GetClientRefreshRate>(prmRefreshRate);
    }
    // Like DumpDatabase, KillServer and ForceNetListRefresh carry no arguments and return only the
    // HRESULT.
    HRESULT KillServer() override { return Forward<&IOstrelManager::KillServer>(); }
    HRESULT ForceNetListRefresh() override { return Forward<&IOstrelManager::ForceNetListRefresh>(); }
    HRESULT GetAllSuppliers(BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GetAllSuppliers>(prmXmlStreamP);
    }
    HRESULT GetNbFlowLine(BSTR prmKanbanID, int32_t prmSeqNo, int32_t* prmNbFlowLine) override
    {
        return Forward<&IOstrelManager::GetNbFlowLine>(prmKanbanID, prmSeqNo, prmNbFlowLine);
    }
    HRESULT GetAllSalesOrders(BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GetAllSalesOrders>(prmXmlStreamP);
    }
    HRESULT GenerateSODB(BSTR prmSalesOrder, int32_t prmPosition, BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GenerateSODB>(prmSalesOrder, prmPosition, prmXmlStreamP);
    }
    HRESULT GetCompanyNumber(int32_t* prmCompanyNumber) override
    {
        return Forward<&IOstrelManager::GetCompanyNumber>(prmCompanyNumber);
    }
    // One input, the user id, and three BSTR outputs filled through separate pointers.
    HRESULT GetHelpInfo(BSTR prmUserID, BSTR* prmHelpServer, BSTR* prmUserLang, BSTR* prmPVRC) override
    {
        return Forward<&IOstrelManager::GetHelpInfo>(prmUserID, prmHelpServer, prmUserLang, prmPVRC);
    }
    // Shares CompletedQuantity's kanban, sequence and quantity inputs but gets back only the time
    // stamp, with no flow line and no durations.
    HRESULT CompleteKanban(BSTR prmKanbanID, int32_t prmSeqNo, double prmQuantity,
                           VARIANT* prmTimeStamp) override
    {
        return Forward<&IOstrelManager::CompleteKanban>(prmKanbanID, prmSeqNo, prmQuantity, prmTimeStamp);
    }
    // Takes a user and a location, unlike InitDbConnection's user, password, host and database
    // name.
    HRESULT CloseDbConnection(BSTR prmUser, BSTR prmLocation) override
    {
        return Forward<&IOstrelManager::CloseDbConnection>(prmUser, prmLocation);
    }
    HRESULT GetUserList(BSTR* prmXmlStreamP) override
    {
        return Forward<&IOstrelManager::GetUserList>(prmXmlStreamP);
    }
    HRESULT GetLastUpdatedTime(BSTR* prmLastUpdatedTimeP) override
    {
        return Forward<&IOstrelManager::GetLastUpdatedTime>(prmLastUpdatedTimeP);
    }
};
