#pragma once
// What a run of lookups found, by key: a table of open places that keeps its room when it is
// emptied, so that a board's many lookups take no memory of their own once a first board has
// sized it. Keys and values are plain values, compared with == and hashed by the Hash given.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Key, class Value, class Hash> class PDHeldTable
{
public:
    // The value held under the key; null without one.
    Value* Find(const Key& prmKey)
    {
        if (count_ == 0)
            return nullptr;
        for (std::size_t place = Hash()(prmKey) & mask_;; place = (place + 1) & mask_)
        {
            Slot& slot = slots_[place];
            if (slot.round != round_)
                return nullptr;
            if (slot.key == prmKey)
                return &slot.value;
        }
    }

    // Holds the value under the key unless the key holds one already; the value held, and whether
    // it was added.
    std::pair<Value*, bool> TryEmplace(const Key& prmKey, const Value& prmValue)
    {
        if (Value* heldP = Find(prmKey))
            return {heldP, false};
        if ((count_ + 1) * 2 > slots_.size())
            Widen();
        return {Place(prmKey, prmValue), true};
    }

    // Empties the table and keeps its room.
    void Clear()
    {
        count_ = 0;
        if (++round_ == 0)
        {
            // Once in four billion rounds the places are marked empty one by one.
            for (Slot& slot : slots_)
                slot.round = 0;
            round_ = 1;
        }
    }

private:
    struct Slot
    {
        Key key{};
        Value value{};
        // The round of the place's value: a place of an earlier round is empty.
        uint32_t round = 0;
    };

    Value* Place(const Key& prmKey, const Value& prmValue)
    {
        std::size_t place = Hash()(prmKey) & mask_;
        while (slots_[place].round == round_)
            place = (place + 1) & mask_;
        Slot& slot = slots_[place];
        slot.key = prmKey;
        slot.value = prmValue;
        slot.round = round_;
        ++count_;
        return &slot.value;
    }

    void Widen()
    {
        std::vector<Slot> held;
        held.reserve(count_);
        for (const Slot& slot : slots_)
        {
            if (slot.round == round_)
                held.push_back(slot);
        }
        slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const Slot& slot : held)
            Place(slot.key, slot.value);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    uint32_t round_ = 1;
};
