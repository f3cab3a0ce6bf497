/*
 * Puts ADO's recordset calls over a provider cursor. Fields reads the column names once at
 * construction, and EndOfFile, MoveNext and Close pass to the cursor after checking that it is
 * open. Holding the shared session keeps the cursor's connection alive after the Connection object
 * is gone.
 */
#include "ado/Recordset.h"

#include "ado/AdoConstants.h"
#include "ado/AdoError.h"
#include "ado/Cursor.h"
#include "ado/Session.h"

#include <utility>

namespace ADODB
{

namespace
{

constexpr const wchar_t* kSource = L"ADODB.Recordset";

} // namespace

Recordset::Recordset(std::shared_ptr<Session> session, std::unique_ptr<Cursor> cursor)
    : session_(std::move(session)), cursor_(std::move(cursor))
{
    if (cursor_)
    {
        fields_ = ADODB::Fields(*cursor_);
    }
}

Recordset::~Recordset() = default;

void Recordset::CheckOpen() const
{
    // A null cursor and one already closed by its session both count as closed.
    if (!cursor_ || !cursor_->IsOpen())
    {
        ThrowAdoError(adErrObjectClosed, kSource);
    }
}

bool Recordset::EndOfFile() const
{
    CheckOpen();
    return cursor_->AtEnd();
}

Fields& Recordset::Fields()
{
    return fields_;
}

void Recordset::MoveNext()
{
    CheckOpen();
    if (cursor_->AtEnd())
    {
        ThrowAdoError(adErrNoCurrentRecord, kSource);
    }
    cursor_->Advance();
}

void Recordset::Close()
{
    CheckOpen();
    cursor_->Close();
}

int32_t Recordset::State() const
{
    return cursor_ && cursor_->IsOpen() ? adStateOpen : adStateClosed;
}

} // namespace ADODB
