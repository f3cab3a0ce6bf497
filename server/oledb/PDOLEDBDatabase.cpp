#include "oledb/PDOLEDBDatabase.h"

#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDParallel.h"
#include "oledb/PDCOLEAdjustment.h"
#include "oledb/PDCOLECalendar.h"
#include "oledb/PDCOLECalendarLine.h"
#include "oledb/PDCOLECellAssignments.h"
#include "oledb/PDCOLEClass.h"
#include "oledb/PDCOLEItem.h"
#include "oledb/PDCOLEKanban.h"
#include "oledb/PDCOLELineBalanceInfo.h"
#include "oledb/PDCOLEMixedModelCell.h"
#include "oledb/PDCOLEMultiModelCell.h"
#include "oledb/PDCOLEProductionCell.h"
#include "oledb/PDCOLEProductionKanban.h"
#include "oledb/PDCOLEReadAhead.h"
#include "oledb/PDCOLEResource.h"
#include "oledb/PDCOLESalesOrder.h"
#include "oledb/PDCOLESchedule.h"
#include "oledb/PDCOLESupplierKanban.h"

#include "ado/Ado.h"
#include "ado/ConnectionString.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace
{
template <class T> void Register(PDMeta* prmMetaP, int32_t prmClsId)
{
    auto classP = std::make_unique<T>(prmMetaP, prmClsId);
    classP->Initialize();
    prmMetaP->GetClassPV().push_back(classP.release());
}

// A step of the load's transaction; the database's refusal ends the load with what was done.
void TransactionStep(const wchar_t* prmWhat, const std::function<void()>& prmStep)
{
    try
    {
        prmStep();
    }
    catch (const ComError& e)
    {
        throw PDException(E_FAIL, HCString(L"Error ") + prmWhat + L" the load's read transaction\n" +
                                      PDOLEDBDatabase::DescribeComError(e));
    }
}

// What runs between the starts of the read transactions on several connections; a test's seam.
std::function<void()>& BetweenSnapshotStarts()
{
    static std::function<void()> hook;
    return hook;
}

std::atomic<bool> readAheadOn{true};

// Batches of a table read ahead of its load, the rows of the table before it loading meanwhile: about
// as many as the load itself holds in flight.
constexpr std::size_t batchesAhead = 8;
} // namespace

PDOLEDBDatabase::PDOLEDBDatabase() = default;

PDOLEDBDatabase::~PDOLEDBDatabase()
{
    StopRefresh();
    if (connectionP_)
    {
        try
        {
            if (connectionP_->State() == ADODB::adStateOpen)
                connectionP_->Close();
        }
        catch (...)
        {
            // Nothing can be done about a close that fails while the database goes.
        }
        connectionP_.reset();
    }
}

HCString PDOLEDBDatabase::GetSetting(const PDMeta* prmMetaP, const wchar_t* prmSection, const wchar_t* prmKey,
                                     const wchar_t* prmDefault)
{
    return prmMetaP != nullptr ? prmMetaP->GetSetting(prmSection, prmKey, prmDefault) : HCString(prmDefault);
}

HCString PDOLEDBDatabase::DescribeComError(const ComError& prmError)
{
    return HCString(L"Error Description:") + HCString(prmError.Description()) + L"\n" + L"Error Message:" +
           HCString(prmError.ErrorMessage()) + L"\n";
}

void PDOLEDBDatabase::SetReadAhead(bool prmReadAhead)
{
    readAheadOn = prmReadAhead;
}

void PDOLEDBDatabase::SetBetweenSnapshotStarts(std::function<void()> prmHook)
{
    BetweenSnapshotStarts() = std::move(prmHook);
}

std::shared_ptr<ADODB::Connection> PDOLEDBDatabase::OpenConnection(const HCString& prmConnectionString)
{
    // A connection that cannot be created shows as the missing connection of the open below.
    std::shared_ptr<ADODB::Connection> connectionP;
    ADODB::CreateConnection(&connectionP);
    try
    {
        if (!connectionP)
            ThrowComError(E_POINTER);
        connectionP->Open(prmConnectionString.str(), L"", L"", ADODB::adConnectUnspecified);
    }
    catch (const ComError& e)
    {
        // The failure reaches the client and the log: the connection string only with its
        // passwords masked.
        throw PDException(E_FAIL,
                          HCString(L"Error opening ADO Connection\n") + L"Connection Parameter:" +
                              HCString(ADODB::ConnectionString::MaskPasswords(prmConnectionString.str())) +
                              L"\n" + DescribeComError(e));
    }
    return connectionP;
}

void PDOLEDBDatabase::Connect(const HCString&, const HCString&, const HCString&, const HCString&,
                              const HCString&)
{
    connectionP_.reset();
    openedWith_ = GetSetting(GetMetaP(), L"DatabaseConnection", L"ConnectionString", L"");
    std::shared_ptr<ADODB::Connection> connectionP = OpenConnection(openedWith_);
    connectionP_ = std::move(connectionP);
    CreateObjectTables();
}

void PDOLEDBDatabase::CreateClasses()
{
    PDMeta* metaP = GetMetaP();
    Register<PDCOLEItem>(metaP, PD_CLASS_ITEM);
    Register<PDCOLECalendar>(metaP, PD_CLASS_CALENDAR);
    Register<PDCOLECalendarLine>(metaP, PD_CLASS_CALENDAR_LINE);
    Register<PDCOLEMultiModelCell>(metaP, PD_CLASS_MULTI_MODEL_CELL);
    Register<PDCOLEMixedModelCell>(metaP, PD_CLASS_MIXED_MODEL_CELL);
    Register<PDCOLEProductionCell>(metaP, PD_CLASS_PRODUCTION_CELL);
    Register<PDCOLECellAssignments>(metaP, PD_CLASS_CELL_ASSIGNMENT);
    Register<PDCOLELineBalanceInfo>(metaP, PD_CLASS_LINE_BALANCE_INFO);
    Register<PDCOLEResource>(metaP, PD_CLASS_RESOURCE);
    Register<PDCOLEAdjustment>(metaP, PD_CLASS_ADJUSTMENT);
    Register<PDCOLESalesOrder>(metaP, PD_CLASS_SALES_ORDER);
    Register<PDCOLEProductionKanban>(metaP, PD_CLASS_PRODUCTION_KANBAN);
    Register<PDCOLESupplierKanban>(metaP, PD_CLASS_SUPPLIER_KANBAN);
    Register<PDCOLEKanban>(metaP, PD_CLASS_KANBAN);
    Register<PDCOLESchedule>(metaP, PD_CLASS_SCHEDULE);
}

void PDOLEDBDatabase::Load()
{
    // Log readers find these checks by file and line; both stay as they are.
    PDMeta* metaP = GetMetaP();
    if (metaP == nullptr)
        LogAssertion(L"metaP_ != NULL", L"Src/PDOLEDBDatabase", 200);
    else if (metaP->GetClassPV().size() == 0)
        LogAssertion(L"metaP_->GetClassPV().size() > 0", L"Src/PDOLEDBDatabase", 201);
    if (metaP != nullptr)
        LoadInOneSnapshot(*metaP);
    ResolveAllObjects();
}

// The classes' loads in one read transaction per connection, all of one snapshot, so the model is the
// database as it was at one moment, whatever the ERP commits meanwhile. The tables read in batches
// are each read on a connection of their own, from the start of the load on, a few batches ahead of
// their turn; the rest on the database's connection. Without a connection the first class's load
// fails.
void PDOLEDBDatabase::LoadInOneSnapshot(PDMeta& prmMeta)
{
    const std::shared_ptr<ADODB::Connection> connectionP = GetConnection();
    if (!connectionP)
    {
        prmMeta.LoadAll();
        return;
    }
    // At most one more connection per thread of the load; where there are fewer than tables, the last
    // tables have them, the kanbans and schedules, the largest of a plant.
    std::vector<const PDCOLEClass*> readAhead;
    const auto& classes = prmMeta.GetClassPV();
    for (std::size_t i = classes.size(); readAheadOn && i-- > 0;)
    {
        const auto* tableClassP = dynamic_cast<const PDCOLEClass*>(classes[i]);
        if (tableClassP != nullptr && tableClassP->ReadsInBatches() &&
            readAhead.size() + 1 < PDParallel::GetThreads())
            readAhead.insert(readAhead.begin(), tableClassP);
    }
    std::vector<std::shared_ptr<ADODB::Connection>> connections{connectionP};
    for (std::size_t i = 0; i < readAhead.size(); ++i)
        connections.push_back(OpenConnection(openedWith_));
    TransactionStep(L"starting",
                    [&]
                    {
                        if (connections.size() == 1)
                        {
                            connectionP->BeginTrans();
                            return;
                        }
                        std::vector<ADODB::Connection*> all;
                        for (const std::shared_ptr<ADODB::Connection>& c : connections)
                            all.push_back(c.get());
                        ADODB::Connection::BeginTransTogether(all, BetweenSnapshotStarts());
                    });
    try
    {
        for (std::size_t i = 0; i < readAhead.size(); ++i)
            readAheads_.emplace_back(
                readAhead[i], std::make_unique<PDCOLEReadAhead>(connections[i + 1],
                                                                readAhead[i]->GetSelectStatement().str(),
                                                                PDCOLERowBatch::rowsPerBatch, batchesAhead));
        if (!readAheads_.empty())
            readAheads_.front().second->Begin();
        prmMeta.LoadAll();
    }
    catch (...)
    {
        // No read-ahead goes on reading once the load has failed.
        readAheads_.clear();
        for (const std::shared_ptr<ADODB::Connection>& c : connections)
        {
            try
            {
                c->RollbackTrans();
            }
            catch (const ComError&)
            {
                // The load's own failure is the one to report; the connection is not used for it again.
            }
        }
        throw;
    }
    readAheads_.clear();
    TransactionStep(L"ending",
                    [&]
                    {
                        for (const std::shared_ptr<ADODB::Connection>& c : connections)
                            c->CommitTrans();
                    });
}

std::unique_ptr<PDCOLEReadAhead> PDOLEDBDatabase::TakeReadAhead(const PDCOLEClass& prmClass)
{
    for (std::size_t i = 0; i < readAheads_.size(); ++i)
    {
        if (readAheads_[i].first != &prmClass || !readAheads_[i].second)
            continue;
        // The next table is read while this one loads: one table ahead at a time, so that the rows
        // in flight stay those of two tables.
        if (i + 1 < readAheads_.size())
            readAheads_[i + 1].second->Begin();
        return std::move(readAheads_[i].second);
    }
    return nullptr;
}

std::shared_ptr<ADODB::Recordset> PDOLEDBDatabase::OpenRecordset(const HCString& prmStatement) const
{
    std::shared_ptr<ADODB::Connection> connectionP = GetConnection();
    if (!connectionP)
        ThrowComError(E_POINTER);
    return connectionP->Execute(prmStatement.str(), nullptr, ADODB::adCmdText);
}

void PDOLEDBDatabase::GetReasonCodesXML(HCString& prmText)
{
    const HCString table = GetSetting(GetMetaP(), L"TableName", L"ReasonCode", L"kvcom011");
    const HCString columns = GetSetting(GetMetaP(), L"OLEDBFields", L"ReasonCode", L"xxx");
    std::shared_ptr<ADODB::Recordset> recordsetP =
        OpenRecordset(HCString(L"SELECT ") + columns + L" FROM " + table);
    PDLoadedKeys codes;
    PDCOLEClass::ForEachRow(
        *recordsetP,
        [&prmText, &codes, &table](ADODB::Fields& prmFields)
        {
            const HCString code = PDCOLEClass::ToText(prmFields.Item(L"reco").Value());
            NoteReasonCode(codes, table, code);
            const HCString description = PDCOLEClass::ToText(prmFields.Item(L"dsca").Value());
            prmText += HCString::Formatted(L"\t<ReasonCode Code=\"%s\" Description=\"%s\"/>\r\n",
                                           XMLEscape(code).c_str(), XMLEscape(description).c_str());
            return true;
        });
}
