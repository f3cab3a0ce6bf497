#pragma once

// A forward-only, read-only recordset: the rows of one statement, streamed from the database one at a
// time. It stays usable after its Connection object is gone, until the connection is closed.

#include "ado/Fields.h"

#include <cstdint>
#include <memory>

namespace ADODB
{

class Cursor;
class Session;

class Recordset
{
public:
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;
    ~Recordset();

    // ADO's EOF (a name <cstdio> takes as a macro): true once MoveNext has passed the last row, or at
    // once for a statement that returned none.
    bool EndOfFile() const;
    ADODB::Fields& Fields();
    // Throws ComError adErrNoCurrentRecord at EOF, E_FAIL with the database's message when the next
    // row cannot be read.
    void MoveNext();
    // Frees the statement; the rows not read are dropped.
    void Close();
    int32_t State() const;

private:
    friend class Connection;
    // A null cursor gives a closed recordset, as for a statement that returns no rows.
    Recordset(std::shared_ptr<Session> session, std::unique_ptr<Cursor> cursor);

    void CheckOpen() const;

    // The session outlives the cursor that points into it.
    std::shared_ptr<Session> session_;
    std::unique_ptr<Cursor> cursor_;
    ADODB::Fields fields_;
};

} // namespace ADODB
