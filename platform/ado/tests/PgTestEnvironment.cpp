/*
 * Keeps the program's one PostgreSQL test server in a static that gtest's global environment fills
 * in SetUp and empties in TearDown, so tests reach it through Server() between those two calls.
 */
#include "ado/tests/PgTestEnvironment.h"

#include <stdexcept>

std::unique_ptr<PgTestServer> PgTestEnvironment::server_;

void PgTestEnvironment::SetUp()
{
    try
    {
        server_ = std::make_unique<PgTestServer>();
    }
    catch (const std::exception& error)
    {
        // A failed start becomes a gtest failure that carries the reason, and server_ stays null.
        FAIL() << error.what();
    }
}

void PgTestEnvironment::TearDown()
{
    server_.reset();
}

PgTestServer& PgTestEnvironment::Server()
{
    if (!server_)
    {
        throw std::logic_error(
            "the PostgreSQL test server is not running (is PgTestEnvironment registered?)");
    }
    return *server_;
}
