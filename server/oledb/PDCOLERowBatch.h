#pragma once
// Rows copied out of a recordset, values and texts as the provider gave them, so that other threads
// can build objects from them while the recordset goes on to the next rows. A batch is filled on the
// recordset's own thread and only read after that.
#include "com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ADODB
{
class Recordset;
} // namespace ADODB

class PDCOLERowBatch
{
public:
    // The column names of the recordset, shared by the batches of one statement.
    using Names = std::vector<std::wstring>;
    // Rows per batch: enough that a worker's hand-over costs little beside the rows, few enough that
    // the batches in flight hold little memory.
    static constexpr std::size_t rowsPerBatch = 1024;
    static std::shared_ptr<const Names> NamesOf(ADODB::Recordset& prmRecordset);

    explicit PDCOLERowBatch(std::shared_ptr<const Names> prmNamesP) : namesP_(std::move(prmNamesP)) {}

    // Copies rows from the current one on, up to prmRows of them or to the end; the recordset then
    // stands on the first row not copied. Throws what the recordset throws.
    void Fill(ADODB::Recordset& prmRecordset, std::size_t prmRows);
    std::size_t GetRowCount() const { return rowCount_; }
    const Names& GetNames() const { return *namesP_; }

    // As ADODB::Field::Value and TextValue answer for the row and column.
    Variant Value(std::size_t prmRow, std::size_t prmColumn) const;
    bool TextValue(std::size_t prmRow, std::size_t prmColumn, std::string_view* prmText) const;

private:
    // A cell holds its value itself (the integers, reals and NULLs a plant's rows are made of), or
    // where it is: a text in texts_, any other value in others_. No VARIANT is made or freed per
    // cell, which is most of what copying a row costs beside reading it.
    enum class Kind : uint8_t
    {
        Null,
        Integer,
        Real,
        Text,
        Other
    };
    struct Cell
    {
        union
        {
            int32_t integer;
            double real;
            // Where a text begins in texts_, or the place of a value in others_.
            uint32_t begin;
        };
        uint32_t length;
        Kind kind;
    };
    const Cell& At(std::size_t prmRow, std::size_t prmColumn) const
    {
        return cells_[prmRow * namesP_->size() + prmColumn];
    }

    std::shared_ptr<const Names> namesP_;
    std::vector<Cell> cells_;
    std::string texts_;
    std::vector<Variant> others_;
    std::size_t rowCount_ = 0;
};
