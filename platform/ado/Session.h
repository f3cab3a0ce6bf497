#pragma once

// An open connection of one provider, behind Connection. It knows its open cursors, so that closing
// the connection closes their recordsets first, as ADO does.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ADODB
{

class Cursor;

class Session
{
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session();

    // Runs one statement (UTF-8). A statement that returns rows gives an open cursor standing on its
    // first row, or at its end when there is none, and sets `recordsAffected` to -1; any other
    // statement runs to completion, sets the number of rows it changed and gives null.
    virtual std::unique_ptr<Cursor> Execute(std::string_view sql, int32_t* recordsAffected) = 0;
    // The statement that begins a transaction reading one snapshot of the database.
    virtual std::string_view BeginStatement() const { return "BEGIN"; }

    // Closes every cursor still open, then the connection. A second call does nothing.
    void Close() noexcept;

protected:
    // Every derived destructor calls Close(), while its own connection is still there.
    virtual void CloseConnection() noexcept = 0;

private:
    friend class Cursor;
    std::vector<Cursor*> cursors_;
    bool closed_ = false;
};

} // namespace ADODB
