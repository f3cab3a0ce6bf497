#include "ado/Fields.h"

#include "ado/AdoConstants.h"
#include "ado/AdoError.h"
#include "ado/Cursor.h"
#include "ado/TextValue.h"
#include "base/Utf.h"

namespace ADODB
{

namespace
{

constexpr const wchar_t* kSource = L"ADODB.Fields";

// ADO's text, and which name or position was asked for.
std::wstring NotFoundText(const std::wstring& what)
{
    return std::wstring(AdoErrorText(adErrItemNotFound)) + L" (" + what + L")";
}

} // namespace

Fields::Fields(Cursor& cursor)
{
    const size_t count = cursor.ColumnCount();
    fields_.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        fields_.push_back(Field(cursor, i, Utf8ToWide(cursor.ColumnName(i))));
        for (size_t j = 0; j < i && namesDiffer_; ++j)
        {
            namesDiffer_ = fields_[j].folded_ != fields_[i].folded_;
        }
    }
}

Field& Fields::Item(std::wstring_view name)
{
    const size_t count = fields_.size();
    // Callers mostly spell a name as the statement does: try that first, folding nothing. Where two
    // names differ only in case, only the folded search from the start finds the first of them.
    if (namesDiffer_)
    {
        for (size_t k = 0; k < count; ++k)
        {
            const size_t i = next_ + k < count ? next_ + k : next_ + k - count;
            if (fields_[i].name_ == name)
            {
                next_ = i + 1 < count ? i + 1 : 0;
                return fields_[i];
            }
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (EqualFolded(fields_[i].folded_, name))
        {
            next_ = i + 1 < count ? i + 1 : 0;
            return fields_[i];
        }
    }
    ThrowAdoError(adErrItemNotFound, NotFoundText(L"\"" + std::wstring(name) + L"\""), kSource);
}

Field& Fields::Item(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= fields_.size())
    {
        ThrowAdoError(adErrItemNotFound, NotFoundText(std::to_wstring(index)), kSource);
    }
    return fields_[static_cast<size_t>(index)];
}

} // namespace ADODB
