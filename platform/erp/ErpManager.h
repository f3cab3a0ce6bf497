#pragma once

// A business-object manager: the BusComponent call first (any other call before it is E_UNEXPECTED),
// then load queries answering enumerations in key order, lookups by key, change lists and the
// end-of-read call, as its ErpManagerSpec lays them out. One SQLite connection per instance.

#include "erp/ErpChangeList.h"
#include "erp/ErpDatabase.h"
#include "erp/ErpDispatch.h"
#include "erp/ErpManagerSpec.h"

#include <memory>

class ErpManager : public ErpDispatch
{
public:
    explicit ErpManager(const ErpManagerSpec& spec);

    const ErpManagerSpec& Spec() const { return spec_; }
    // The company's database; ComError E_UNEXPECTED before the BusComponent call. Take the lock first.
    ErpDatabase& Database();

protected:
    const ErpMembers& Members() const override;
    bool Intercept(DISPID id, ErpCall& call) override;

private:
    static ErpMembers Build(const ErpManagerSpec& spec);
    void BindCompany(const std::string& company);
    ComPtr<IDispatch> Load(const ErpCall& call);
    ComPtr<IDispatch> Lookup(const ErpLookup& lookup, const ErpCall& call);
    ComPtr<IDispatch> ChangeList(const std::string& table, IDispatch* criteria);
    ComPtr<IDispatch> PeriodChangeList(const ErpCall& call);
    ComPtr<IDispatch> NetRows(int64_t from, int64_t to, const std::vector<ErpRange>& ranges);
    std::vector<ComPtr<IDispatch>> Page(const std::string& select, const std::vector<ErpValue>& binds,
                                        const ErpRow* after, size_t count);
    ComPtr<IDispatch> Current(const ErpRow& values);
    std::string SelectSql() const;
    ComPtr<IDispatch> MakeRecord(const ErpStatement& statement);

    const ErpManagerSpec& spec_;
    const ErpEntity& entity_;
    std::unique_ptr<ErpDatabase> db_;
};
