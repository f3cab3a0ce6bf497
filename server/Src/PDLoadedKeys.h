#pragma once
// The keys of the rows a load has taken from one table, to refuse a row that repeats one. A plant
// has hundreds of thousands of rows, so the keys live end to end in one buffer and the table of
// slots is open-addressed: no allocation per row, a few bytes per key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PDLoadedKeys
{
public:
    // False when the key was noted before.
    bool Note(std::string_view prmKey);
    // One part of a key (UTF-8) as the model's look-ups tell codes apart: letters in any case and
    // blanks at the end do not make another key, so "MAT", "mat" and "MAT " are one.
    static void AppendPart(std::string& prmKey, std::string_view prmPart);
    void Clear();

private:
    std::string_view KeyAt(uint32_t prmIndex) const;
    void Grow();

    std::string text_;
    // Where each key ends in text_; key i starts where key i - 1 ends.
    std::vector<uint32_t> ends_;
    // Key index + 1 per slot; 0 is a free slot.
    std::vector<uint32_t> slots_;
};
