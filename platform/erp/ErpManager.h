#pragma once

// A business-object manager: the BusComponent call first (any other call before it is E_UNEXPECTED),
// then load queries answering enumerations in key order, lookups by key, change lists and the
// end-of-read call, as its ErpManagerProfile lays them out. One SQLite connection per instance.
//
// Writes: the records it hands out leave their setters' edits pending here until the check and the
// save; the BusComponent call drops them (so a write-back that failed before its commit leaves nothing
// for the next one), as it drops the schedule records registered for the next enumeration. A
// completion and a line-balance choice are written at once and answer with an error flag and
// messages. A status is answered as the call's HRESULT and as an integer result.

#include "erp/ErpChangeList.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpDispatch.h"
#include "erp/ErpManagerProfile.h"
#include "erp/ErpPendingEdits.h"

#include <memory>

class ErpManager : public ErpDispatch
{
public:
    explicit ErpManager(const ErpManagerProfile& profile);

    const ErpManagerProfile& Profile() const { return profile_; }
    // The company's database; ComError E_UNEXPECTED before the BusComponent call. Take the lock first.
    ErpDatabase& Database();
    // The edits of the records this manager handed out. Take the lock first.
    ErpPendingEdits& Pending() { return pending_; }
    // A record's call answered by a fault row (object: the manager's ProgID followed by ":record").
    bool AnswerRecordFault(DISPID id, ErpCall& call);

protected:
    const ErpMembers& Members() const override;
    bool Intercept(DISPID id, ErpCall& call) override;

private:
    static ErpMembers Build(const ErpManagerProfile& profile);
    static void BuildWrites(const ErpManagerProfile& profile, ErpMembers* members);
    bool AnswerFault(const std::wstring& object, DISPID id, ErpCall& call);
    void Check(ErpCall& call);
    void Save();
    void Register(ErpCall& call);
    ComPtr<IDispatch> Registered();
    void BindCompany(const std::string& company);
    ComPtr<IDispatch> Load(const ErpCall& call);
    ComPtr<IDispatch> Lookup(const ErpLookup& lookup, const ErpCall& call);
    ComPtr<IDispatch> ChangeList(const std::string& table, IDispatch* criteria);
    ComPtr<IDispatch> PeriodChangeList(const ErpCall& call);
    ComPtr<IDispatch> NetRows(int64_t from, int64_t to, const std::vector<ErpRange>& ranges);
    // At most count rows of the load query after the last one handed out; keyFrom: the bind of the
    // query's lower bound on the first key column, if it has one.
    std::vector<ComPtr<IDispatch>> Page(const std::string& select, const std::vector<ErpValue>& binds,
                                        size_t keyFrom, const ErpRow* after, size_t count);
    ComPtr<IDispatch> Current(const ErpRow& values);
    std::string SelectSql() const;
    ComPtr<IDispatch> MakeRecord(const ErpStatement& statement);

    const ErpManagerProfile& profile_;
    const ErpEntity& entity_;
    std::unique_ptr<ErpDatabase> db_;
    ErpPendingEdits pending_;
    std::vector<ErpRow> registered_; // key rows, in the order of registration
};
