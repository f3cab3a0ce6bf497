#pragma once

// The rows of one statement as a provider hands them out, one at a time, behind Recordset.

#include "ado/Closable.h"
#include "com/Variant.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ADODB
{

class Session;

class Cursor : public Closable
{
public:
    virtual ~Cursor();

    bool IsOpen() const { return open_; }
    bool AtEnd() const { return atEnd_; }
    size_t ColumnCount() const { return names_.size(); }
    // UTF-8, as the statement names the column.
    const std::string& ColumnName(size_t column) const { return names_[column]; }

    // Moves to the next row, or to the end. Throws ComError with the database's message.
    virtual void Advance() = 0;
    // Stores the current row's value of `column` in `out`, which holds nothing that needs freeing.
    // Only called on an open cursor that is not at its end.
    virtual void Read(size_t column, VARIANT* out) const = 0;
    // The current row's value of `column` as UTF-8 when the provider holds it as text, without
    // making a BSTR of it; valid until the cursor moves. False for every other value (NULL
    // included), which Read gives. Same preconditions as Read.
    virtual bool ReadText(size_t column, std::string_view* out) const = 0;

    // Frees the statement or results; the cursor then stays closed. Never throws.
    void Close() noexcept override;

protected:
    explicit Cursor(Session& session);
    // Every derived destructor calls Close(), while its own handles are still there.
    virtual void Release() noexcept = 0;

    std::vector<std::string> names_;
    bool atEnd_ = false;

private:
    Session& session_;
    bool open_ = true;
};

} // namespace ADODB
