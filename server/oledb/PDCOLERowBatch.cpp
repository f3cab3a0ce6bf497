/*
 * Copies a recordset's rows into flat storage so they can be read without the recordset. Fill
 * appends one Cell per column per row to cells_, row after row. Texts are packed into one UTF-8
 * string, and other values go into others_. Value and TextValue rebuild a value from its Cell.
 * NamesOf takes the column names once per statement, and their count is the row width that At
 * uses.
 */
#include "oledb/PDCOLERowBatch.h"

#include "ado/Ado.h"
#include "ado/TextValue.h"
#include "com/Bstr.h"

std::shared_ptr<const PDCOLERowBatch::Names> PDCOLERowBatch::NamesOf(ADODB::Recordset& prmRecordset)
{
    auto namesP = std::make_shared<Names>();
    ADODB::Fields& fields = prmRecordset.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i)
        namesP->push_back(fields.Item(i).Name());
    return namesP;
}

void PDCOLERowBatch::Fill(ADODB::Recordset& prmRecordset, std::size_t prmRows)
{
    ADODB::Fields& fields = prmRecordset.Fields();
    const int32_t columns = fields.Count();
    // Reserves room for a full batch: 1024 rows of 8 columns is 8192 cells; a shorter last batch
    // leaves some of it unused.
    cells_.reserve(prmRows * static_cast<std::size_t>(columns));
    auto addText = [this](Cell& prmCell, std::string_view prmText)
    {
        prmCell.kind = Kind::Text;
        // Offsets and lengths are 32-bit, so the texts of one batch together must stay within that
        // range.
        prmCell.begin = static_cast<uint32_t>(texts_.size());
        prmCell.length = static_cast<uint32_t>(prmText.size());
        texts_.append(prmText);
    };
    while (rowCount_ < prmRows && !prmRecordset.EndOfFile())
    {
        for (int32_t i = 0; i < columns; ++i)
        {
            ADODB::Field& field = fields.Item(i);
            Cell cell{};
            std::string_view text;
            // A text the field can hand over directly skips building a Variant.
            if (field.TextValue(&text))
                addText(cell, text);
            else
            {
                Variant value = field.Value();
                switch (value.Type())
                {
                case VT_NULL:
                    cell.kind = Kind::Null;
                    break;
                case VT_I4:
                    cell.kind = Kind::Integer;
                    cell.integer = value.lVal;
                    break;
                case VT_R8:
                    cell.kind = Kind::Real;
                    cell.real = value.dblVal;
                    break;
                case VT_BSTR:
                    addText(cell, BstrToUtf8(value.bstrVal));
                    break;
                // Any other variant type is kept whole, with begin as its index in others_.
                default:
                    cell.kind = Kind::Other;
                    cell.begin = static_cast<uint32_t>(others_.size());
                    others_.push_back(std::move(value));
                    break;
                }
            }
            cells_.push_back(cell);
        }
        ++rowCount_;
        prmRecordset.MoveNext();
    }
}

Variant PDCOLERowBatch::Value(std::size_t prmRow, std::size_t prmColumn) const
{
    const Cell& cell = At(prmRow, prmColumn);
    switch (cell.kind)
    {
    case Kind::Null:
        return Variant::Null();
    case Kind::Integer:
        return Variant(cell.integer);
    case Kind::Real:
        return Variant(cell.real);
    case Kind::Text:
        // A text falls through and is rebuilt from texts_ after the switch.
        break;
    case Kind::Other:
        return others_[cell.begin];
    }
    Variant text;
    ADODB::SetUtf8Text(&text, texts_.data() + cell.begin, cell.length);
    return text;
}

bool PDCOLERowBatch::TextValue(std::size_t prmRow, std::size_t prmColumn, std::string_view* prmText) const
{
    const Cell& cell = At(prmRow, prmColumn);
    if (cell.kind != Kind::Text)
        return false;
    *prmText = std::string_view(texts_).substr(cell.begin, cell.length);
    return true;
}
