/*
 * Share returns the pool's stored copy of a text, checking the last returned one before the set
 * lookup.
 */
#include "controls/KVSharedTexts.h"

const String& TKVSharedTexts::Share(const String& prmText)
{
    if (last_ == nullptr || *last_ != prmText)
    {
        last_ = &*texts_.insert(prmText).first;
    }
    return *last_;
}

void TKVSharedTexts::Clear()
{
    texts_.clear();
    last_ = nullptr;
}
