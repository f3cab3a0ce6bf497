#pragma once
// The answer of the last lookup by a code and number. The rows of a load that name one kanban, item
// or cell mostly follow each other, and each search of an index compares a dozen texts; the row
// after finds the same object without one. Only what was found is kept: a code not found is looked
// up again, since the load may add it meanwhile.
#include "halcyn/HCString.h"

#include <cstdint>

template <class T> class PDLastFound
{
public:
    template <class Lookup> T* Find(const HCString& prmCode, uint32_t prmNumber, Lookup prmLookup)
    {
        if (objP_ != nullptr && number_ == prmNumber && code_ == prmCode)
            return objP_;
        T* foundP = prmLookup();
        if (foundP != nullptr)
        {
            code_ = prmCode;
            number_ = prmNumber;
        }
        objP_ = foundP;
        return foundP;
    }
    // Once the indexes may change, nothing kept holds.
    void Forget() { objP_ = nullptr; }

private:
    HCString code_;
    uint32_t number_ = 0;
    T* objP_ = nullptr;
};
