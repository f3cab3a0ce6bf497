/*
 * Holds a block of rows copied out of an ADO recordset: one Cell per column per row, in row order.
 * Texts are packed as UTF-8 into the single string texts_, and other values are kept as variants.
 * NamesOf reads the column names once, so all batches of a query can share them. Fill appends
 * rows, and Value and TextValue read a cell back.
 */
#include "PDCOLERowBatch.h"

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
    // The reserve covers a full batch; near the end of the file fewer rows arrive.
    cells_.reserve(prmRows * static_cast<std::size_t>(columns));
    while (rowCount_ < prmRows && !prmRecordset.EndOfFile())
    {
        for (int32_t i = 0; i < columns; ++i)
        {
            ADODB::Field& field = fields.Item(i);
            Cell cell;
            std::string_view text;
            std::string converted;
            // A field that gives its text directly is copied from that view. Otherwise the value
            // is read, and a BSTR is converted so that every text lives in texts_.
            cell.text = field.TextValue(&text);
            if (!cell.text)
            {
                cell.value = field.Value();
                if (cell.value.Type() == VT_BSTR)
                {
                    converted = BstrToUtf8(cell.value.bstrVal);
                    text = converted;
                    cell.value = Variant();
                    cell.text = true;
                }
            }
            if (cell.text)
            {
                // A cell is an offset and a length in texts_; e.g. "ab" then "xyz" gives the
                // second cell begin 2, length 3.
                cell.begin = static_cast<uint32_t>(texts_.size());
                cell.length = static_cast<uint32_t>(text.size());
                texts_.append(text);
            }
            cells_.push_back(std::move(cell));
        }
        // rowCount_ is not reset, so a second Fill stops once prmRows rows are held in total.
        ++rowCount_;
        prmRecordset.MoveNext();
    }
}

Variant PDCOLERowBatch::Value(std::size_t prmRow, std::size_t prmColumn) const
{
    const Cell& cell = At(prmRow, prmColumn);
    if (!cell.text)
        return cell.value;
    Variant text;
    // A text cell is rebuilt as a new variant on each call.
    ADODB::SetUtf8Text(&text, texts_.data() + cell.begin, cell.length);
    return text;
}

bool PDCOLERowBatch::TextValue(std::size_t prmRow, std::size_t prmColumn, std::string_view* prmText) const
{
    const Cell& cell = At(prmRow, prmColumn);
    if (!cell.text)
        return false;
    *prmText = std::string_view(texts_).substr(cell.begin, cell.length);
    return true;
}
