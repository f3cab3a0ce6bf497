#pragma once
// The rule binding's tests: a small plant, a run on the calling thread (database, request, lock
// manager, run context) and a goal runner that binds Db, LM and H where the goal names them and
// reads every other variable back as text.
#include "model/tests/support/TestDatabase.h"

#include "rules/PDDBLockManager.h"
#include "rules/PDRunContext.h"

#include "deducta/DXAPIGoal.h"
#include "deducta/DXGoal.h"
#include "deducta/DXParser.h"
#include "deducta/DXTransaction.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>

// K1 (production, quantity 2, scheduled 2024/03/05 on C1, sequence 12.75) has the child K2 (no
// schedule); K0 has quantity left and no schedule; S1 is a one-time supplier kanban of SUP.
TestPlant RulePlant();

// The knowledge base of the tests (kb/NAME.pl).
DXParser* RuleParser(DXTransaction& prmTransaction, const wchar_t* prmName = L"binding");

struct RuleOutcome
{
    int size = -1;
    std::map<HCString, HCString> values;
    std::optional<HCString> exception;
    std::vector<DXWarning> warnings;

    const HCString& operator[](const wchar_t* prmName) const;
};

class RuleRun
{
public:
    explicit RuleRun(PDDatabase* prmDatabaseP);
    ~RuleRun();

    PDDatabase* Database() const { return databaseP_; }
    PDDBLockManager& Manager() { return manager_; }
    int32_t Handle() const { return handle_; }
    PDRunContext& Context() { return context_; }

    // Resolves the goal on this thread with this run's context installed.
    RuleOutcome Run(const HCString& prmGoal, const std::map<HCString, PDKanban*>& prmObjects = {});

private:
    PDDatabase* databaseP_;
    int32_t handle_ = 0;
    PDDBLockManager manager_;
    PDRunContext context_;
    DXTransaction transaction_;
    DXParser* parserP_;
};

class RuleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    PDKanban* K(const wchar_t* prmKanbanId, uint32_t prmSeqNo = 1) const
    {
        return db_->FindKanban(prmKanbanId, prmSeqNo);
    }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<RuleRun> run_;
};

void PrintTo(const HCString& prmText, std::ostream* prmStreamP);
