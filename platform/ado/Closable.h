#pragma once

// What a session closes before its connection: an open cursor, seen only as something to close, so
// that the session needs nothing of the cursor's own declaration.

namespace ADODB
{

class Closable
{
public:
    // Never throws; a second call does nothing.
    virtual void Close() noexcept = 0;

protected:
    Closable() = default;
    Closable(const Closable&) = delete;
    Closable& operator=(const Closable&) = delete;
    ~Closable() = default;
};

} // namespace ADODB
