#include "model/PDLoadedKeys.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace
{
// Large enough that chunks are few, and above the heap's first mapping threshold (128 KiB): a
// chunk is mapped from the system and given back when the keys are cleared, unless the heap has
// raised that threshold by then.
constexpr std::size_t chunkSize = 256 * 1024;

std::size_t Hash(std::string_view prmKey)
{
    return std::hash<std::string_view>{}(prmKey);
}

// A key's length, 7 bits a byte, the last byte without its high bit.
std::size_t LengthBytes(std::size_t prmLength)
{
    std::size_t bytes = 1;
    for (; prmLength >= 0x80; prmLength >>= 7)
        ++bytes;
    return bytes;
}
} // namespace

std::string_view PDLoadedKeys::KeyAt(uint32_t prmPlace) const
{
    const auto* at =
        reinterpret_cast<const unsigned char*>(chunks_[prmPlace / chunkSize].get()) + prmPlace % chunkSize;
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7)
    {
        const unsigned char byte = *at++;
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    return std::string_view(reinterpret_cast<const char*>(at), length);
}

uint32_t PDLoadedKeys::Store(std::string_view prmKey)
{
    const std::size_t record = LengthBytes(prmKey.size()) + prmKey.size();
    if (chunks_.empty() || chunkUsed_ + record > chunkSize)
    {
        // A key longer than a chunk has a chunk of its own size, and takes the places of as many
        // chunks as it covers; the key after it starts a chunk of its own again.
        const std::size_t covered = (record + chunkSize - 1) / chunkSize;
        if ((chunks_.size() + covered) * chunkSize > UINT32_MAX)
            throw std::length_error("the keys of one table exceed 4 GB");
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(covered == 1 ? chunkSize : record));
        chunks_.resize(chunks_.size() + covered - 1);
        chunkUsed_ = covered == 1 ? 0 : chunkSize;
    }
    const std::size_t place = record > chunkSize
                                  ? (chunks_.size() - (record + chunkSize - 1) / chunkSize) * chunkSize
                                  : (chunks_.size() - 1) * chunkSize + chunkUsed_;
    auto* at = reinterpret_cast<unsigned char*>(chunks_[place / chunkSize].get()) + place % chunkSize;
    for (std::size_t length = prmKey.size();; length >>= 7)
    {
        *at++ = static_cast<unsigned char>((length & 0x7F) | (length >= 0x80 ? 0x80 : 0));
        if (length < 0x80)
            break;
    }
    if (!prmKey.empty())
        std::memcpy(at, prmKey.data(), prmKey.size());
    if (record <= chunkSize)
        chunkUsed_ += record;
    return static_cast<uint32_t>(place);
}

std::size_t PDLoadedKeys::SlotOf(std::size_t prmHash) const
{
    // The hash's high bits scaled to the table, which need not be a power of two.
    return static_cast<std::size_t>((static_cast<unsigned __int128>(prmHash) * slots_.size()) >> 64);
}

void PDLoadedKeys::Grow()
{
    std::vector<uint32_t> slots(slots_.empty() ? 1024 : slots_.size() + slots_.size() / 2, 0);
    slots_.swap(slots);
    for (const uint32_t entry : slots)
    {
        if (entry == 0)
            continue;
        std::size_t at = SlotOf(Hash(KeyAt(entry - 1)));
        while (slots_[at] != 0)
            at = at + 1 == slots_.size() ? 0 : at + 1;
        slots_[at] = entry;
    }
}

bool PDLoadedKeys::Note(std::string_view prmKey)
{
    // At most 70 % full, so a free slot is always near.
    if ((count_ + 1) * 10 > slots_.size() * 7)
        Grow();
    std::size_t at = SlotOf(Hash(prmKey));
    for (; slots_[at] != 0; at = at + 1 == slots_.size() ? 0 : at + 1)
    {
        if (KeyAt(slots_[at] - 1) == prmKey)
            return false;
    }
    slots_[at] = Store(prmKey) + 1;
    ++count_;
    return true;
}

void PDLoadedKeys::AppendPart(std::string& prmKey, std::string_view prmPart)
{
    while (!prmPart.empty() && prmPart.back() == ' ')
        prmPart.remove_suffix(1);
    for (const char c : prmPart)
        prmKey += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void PDLoadedKeys::Clear()
{
    std::vector<std::unique_ptr<char[]>>().swap(chunks_);
    chunkUsed_ = 0;
    count_ = 0;
    std::vector<uint32_t>().swap(slots_);
}
