// Statements kept prepared across calls: each call starts from the first row with its own values,
// whatever the call before left, and a call inside another's run of the same text reads its
// own rows.

#include "erp/ErpDatabase.h"
#include "ErpTestSupport.h"

namespace
{

class ErpDatabaseTest : public ErpTest
{
protected:
    ErpDatabaseTest() : db_(Dir() + "/kept.db", ErpDatabase::Open::Create)
    {
        db_.Exec("CREATE TABLE t(n INTEGER)");
        db_.Exec("INSERT INTO t VALUES (1), (2), (3), (4)");
    }
    // The rows above the bound the call gives, first n of them.
    std::vector<int64_t> Above(int64_t bound, size_t n)
    {
        ErpReusedStatement reused = db_.Reuse(query);
        ErpStatement& statement = reused.get();
        statement.Bind(1, bound);
        std::vector<int64_t> rows;
        while (rows.size() < n && statement.Step())
        {
            rows.push_back(statement.Int(0));
        }
        return rows;
    }

    static constexpr const char* query = "SELECT n FROM t WHERE n > ? ORDER BY n";
    ErpDatabase db_;
};

TEST_F(ErpDatabaseTest, AKeptStatementStartsAfreshOnEveryCall)
{
    // A call stopped early must not leave the next one in the middle of its rows.
    EXPECT_EQ(Above(0, 1), std::vector<int64_t>({1}));
    EXPECT_EQ(Above(2, 5), std::vector<int64_t>({3, 4}));
    EXPECT_EQ(Above(0, 5), std::vector<int64_t>({1, 2, 3, 4}));
}

TEST_F(ErpDatabaseTest, ACallInsideAnothersRunOfTheSameTextReadsItsOwnRows)
{
    ErpReusedStatement outer = db_.Reuse(query);
    outer.get().Bind(1, int64_t{0});
    ASSERT_TRUE(outer.get().Step());
    EXPECT_EQ(Above(2, 5), std::vector<int64_t>({3, 4}));
    ASSERT_TRUE(outer.get().Step());
    EXPECT_EQ(outer.get().Int(0), 2);
}

} // namespace
