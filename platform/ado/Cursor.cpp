/*
 * Each cursor enters itself in its session's cursor list when built and leaves it when destroyed;
 * Close releases provider resources once.
 */
#include "ado/Cursor.h"

#include "ado/Session.h"

#include <algorithm>

namespace ADODB
{

Cursor::Cursor(Session& session) : session_(session)
{
    session_.cursors_.push_back(this);
}

Cursor::~Cursor()
{
    auto& cursors = session_.cursors_;
    cursors.erase(std::remove(cursors.begin(), cursors.end(), static_cast<Closable*>(this)), cursors.end());
}

void Cursor::Close() noexcept
{
    if (open_)
    {
        open_ = false;
        atEnd_ = true;
        // Flags are cleared before Release, so a cursor reads as closed and at end once Close has
        // run.
        Release();
    }
}

} // namespace ADODB
