#pragma once
// A text field of the model that many objects hold alike: the kanban id every card of a loop
// carries, the warehouse, the supplier, codes that are mostly empty. Equal texts share one copy,
// counted and freed with its last holder; an empty text holds nothing. A plant has hundreds of
// thousands of kanbans, and a text of its own in each costs 32 bytes, and a block, even when empty.
//
// It reads as the text itself (const HCString&), so the model's accessors answer as before. Safe to
// use from several threads, as the objects holding it are.
#include "halcyn/HCString.h"
#include "halcyn/HMClassPool.h"

#include <cstddef>

class PDSharedText
{
public:
    PDSharedText() = default;
    PDSharedText(const HCString& prmText) : nodeP_(Share(prmText)) {}
    PDSharedText(const PDSharedText& prmOther) : nodeP_(prmOther.nodeP_) { Hold(nodeP_); }
    PDSharedText(PDSharedText&& prmOther) noexcept : nodeP_(prmOther.nodeP_) { prmOther.nodeP_ = nullptr; }
    ~PDSharedText() { Release(nodeP_); }

    PDSharedText& operator=(const PDSharedText& prmOther);
    PDSharedText& operator=(PDSharedText&& prmOther) noexcept;
    PDSharedText& operator=(const HCString& prmText);

    const HCString& Get() const { return nodeP_ != nullptr ? nodeP_->text : empty_; }
    operator const HCString&() const { return Get(); }
    const wchar_t* c_str() const { return Get().c_str(); }
    bool empty() const { return nodeP_ == nullptr; }

    friend bool operator==(const PDSharedText& a, const HCString& b) { return a.Get() == b; }
    friend bool operator==(const PDSharedText& a, const PDSharedText& b) { return a.nodeP_ == b.nodeP_; }

    // How many distinct texts are held now.
    static std::size_t GetSharedCount();

private:
    // A distinct text, in its shard's table by the hash of its characters. The table chains through
    // the nodes themselves and the nodes come from a pool of their own: a plant holds well over a
    // hundred thousand distinct texts (kanban ids), and a table entry and heap header of their own
    // would cost as much as the node.
    struct Node
    {
        HM_POOLED_CLASS(Node)
        HCString text;
        Node* nextP;
        std::size_t holders;
    };
    friend struct PDSharedTextShard;

    static Node* Share(const HCString& prmText);
    static void Hold(Node* prmNodeP);
    static void Release(Node* prmNodeP);

    static const HCString empty_;
    Node* nodeP_ = nullptr;
};
