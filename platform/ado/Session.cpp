/*
 * Closes a session only once: each open cursor first, then the provider's connection.
 */
#include "ado/Session.h"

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
    for (Closable* cursor : cursors_)
    {
        cursor->Close();
    }
    CloseConnection();
}

} // namespace ADODB
