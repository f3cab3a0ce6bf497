#pragma once

// One private PostgreSQL server for a whole test program: started before the first test, stopped
// after the last (also when tests fail). A program registers it once, at namespace scope:
//
//   const auto* const pgEnvironment = testing::AddGlobalTestEnvironment(new PgTestEnvironment);
//
// and its tests reach the server through PgTestEnvironment::Server(). When the server cannot start,
// the program fails with the reason, and no test runs.

#include "ado/tests/PgTestServer.h"

#include <gtest/gtest.h>

#include <memory>

class PgTestEnvironment : public testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    // The running server; throws std::logic_error when there is none.
    static PgTestServer& Server();

private:
    static std::unique_ptr<PgTestServer> server_;
};
