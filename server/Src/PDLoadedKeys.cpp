/*
 * Keeps a set of keys. Note appends a new key to text_, records its end in ends_ and stores index
 * + 1 in a slot found by linear probing from the key's hash. Grow rebuilds the slot table at
 * double size from the stored keys alone. AppendPart builds key parts by trimming trailing blanks
 * and lower-casing ASCII letters, and Clear frees all three buffers.
 */
#include "PDLoadedKeys.h"

#include <functional>

namespace
{
std::size_t Hash(std::string_view prmKey)
{
    return std::hash<std::string_view>{}(prmKey);
}
} // namespace

std::string_view PDLoadedKeys::KeyAt(uint32_t prmIndex) const
{
    // For example, with ends_ {3, 7}, key 1 is text_ from 3 up to 7.
    const uint32_t begin = prmIndex == 0 ? 0 : ends_[prmIndex - 1];
    return std::string_view(text_).substr(begin, ends_[prmIndex] - begin);
}

void PDLoadedKeys::Grow()
{
    // The size stays a power of two (1024, 2048, …), so "& mask" stands in for a modulo.
    std::vector<uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (uint32_t index = 0; index < ends_.size(); ++index)
    {
        std::size_t at = Hash(KeyAt(index)) & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = index + 1;
    }
    slots_.swap(slots);
}

bool PDLoadedKeys::Note(std::string_view prmKey)
{
    // At most half full, so a free slot is always near.
    if ((ends_.size() + 1) * 2 > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = Hash(prmKey) & mask;
    for (; slots_[at] != 0; at = (at + 1) & mask)
    {
        if (KeyAt(slots_[at] - 1) == prmKey)
            return false;
    }
    text_.append(prmKey);
    ends_.push_back(static_cast<uint32_t>(text_.size()));
    // The slot stores the new count, which equals the new key's index + 1, keeping 0 free for
    // empty slots.
    slots_[at] = static_cast<uint32_t>(ends_.size());
    return true;
}

void PDLoadedKeys::AppendPart(std::string& prmKey, std::string_view prmPart)
{
    while (!prmPart.empty() && prmPart.back() == ' ')
        prmPart.remove_suffix(1);
    // Only ASCII A–Z are lowered; bytes of multi-byte UTF-8 characters fall outside that range and
    // pass through unchanged.
    for (const char c : prmPart)
        prmKey += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void PDLoadedKeys::Clear()
{
    // Swapping with empty containers releases their memory, which clear() alone would keep.
    std::string().swap(text_);
    std::vector<uint32_t>().swap(ends_);
    std::vector<uint32_t>().swap(slots_);
}
