#pragma once
// The keys of the rows a load has taken from one table, to refuse a row that repeats one. A plant
// has hundreds of thousands of rows, and the keys of its largest table are held at the height of
// the load, so they take as little as they can: each key is its length and its bytes, end to end in
// chunks of a fixed size, and the table of slots is open-addressed, no more than 70 % full: no
// allocation per row, a few bytes per key beside its own.
#include <cstdint>
#include <memory>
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
    // Where each key lies: a chunk's index times the chunk size plus the place in the chunk. A key
    // never straddles two chunks; a key longer than a chunk has one of its own, of its size, and
    // the places of the chunks it covers stay unused.
    std::string_view KeyAt(uint32_t prmPlace) const;
    uint32_t Store(std::string_view prmKey);
    std::size_t SlotOf(std::size_t prmHash) const;
    void Grow();

    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunkUsed_ = 0; // bytes used in the last chunk
    std::size_t count_ = 0;
    // The place of each key + 1 per slot; 0 is a free slot.
    std::vector<uint32_t> slots_;
};
