#include "ado/Session.h"

#include "ado/Cursor.h"

namespace ADODB
{

Session::~Session() = default;

void Session::Close() noexcept
{
    if (closed_)
    {
        return;
    }
    closed_ = true;
    for (Cursor* cursor : cursors_)
    {
        cursor->Close();
    }
    CloseConnection();
}

} // namespace ADODB
