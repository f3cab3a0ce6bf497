#pragma once

// An open connection of one provider, behind Connection. It knows its open cursors, so that closing
// the connection closes their recordsets first, as ADO does.

#include "ado/Closable.h"

#include <cstdint>
#include <functional>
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
    // Begins such a transaction on this session and on each of `others` (sessions of the same
    // provider), every one reading the snapshot this one reads; `betweenStarts`, when given, runs
    // after this one has begun and before the others do. False when the provider could not make
    // sure of it this time, as the database changed between the starts: none stays begun then.
    virtual bool BeginTogether(const std::vector<Session*>& others,
                               const std::function<void()>& betweenStarts) = 0;

    // Closes every cursor still open, then the connection. A second call does nothing.
    void Close() noexcept;

protected:
    // Every derived destructor calls Close(), while its own connection is still there.
    virtual void CloseConnection() noexcept = 0;

private:
    friend class Cursor;
    // The open cursors, which add and remove themselves.
    std::vector<Closable*> cursors_;
    bool closed_ = false;
};

} // namespace ADODB
