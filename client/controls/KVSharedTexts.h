#pragma once
// One copy of each text that many nodes of a control show alike (a status name, an item code): the
// nodes point at that copy instead of holding their own, so that a board of many thousands of
// kanbans neither allocates nor frees a text per node. A text lives as long as the pool or until
// Clear.
#include "vcl/rtl/VclString.h"

#include <unordered_set>

class TKVSharedTexts
{
public:
    TKVSharedTexts() = default;
    TKVSharedTexts(const TKVSharedTexts&) = delete;
    TKVSharedTexts& operator=(const TKVSharedTexts&) = delete;

    // The pool's copy of the text, made on its first use.
    const String& Share(const String& prmText);
    // Only once nothing points at the texts any more.
    void Clear();

private:
    std::unordered_set<String> texts_;
    // Texts come in runs (the kanbans of one loop share their item): the last one is checked first.
    const String* last_ = nullptr;
};
