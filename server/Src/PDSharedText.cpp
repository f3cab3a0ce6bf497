/*
 * Interns non-empty texts for the whole process. Each distinct text lives in one reference-counted
 * node, kept in one of 64 mutex-guarded hash sets chosen from the text's hash. Share finds or
 * creates a node and counts a holder. Hold and Release count holders up and down, and the last
 * Release removes the node and deletes it. The PDSharedText assignments keep each node's count
 * equal to the number of objects that point at it, and an empty text is held as a null node.
 */
#include "PDSharedText.h"

#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace
{
// The texts held, found by their characters.
struct TextHash
{
    using is_transparent = void;
    // Transparent hashing lets find take a wstring_view without building a node; a node must hash
    // exactly as its characters do.
    template <class Node> std::size_t operator()(const Node* prmNodeP) const
    {
        return (*this)(std::wstring_view(prmNodeP->text.str()));
    }
    std::size_t operator()(std::wstring_view prmText) const
    {
        return std::hash<std::wstring_view>{}(prmText);
    }
};

struct TextEqual
{
    using is_transparent = void;
    template <class Node> static std::wstring_view View(const Node* prmNodeP) { return prmNodeP->text.str(); }
    static std::wstring_view View(std::wstring_view prmText) { return prmText; }
    // The generic parameters let a node pointer be compared with a view in either order.
    bool operator()(const auto& a, const auto& b) const { return View(a) == View(b); }
};
} // namespace

const HCString PDSharedText::empty_;

namespace
{
// Every database of the process shares the texts, in shards of their own lock, so that the threads
// of a load seldom wait for each other. Never destroyed: objects may outlive statics.
constexpr std::size_t shardCount = 64;

template <class Node> struct Shard
{
    std::mutex mutex;
    std::unordered_set<Node*, TextHash, TextEqual> pool;
};

template <class Node> Shard<Node>& ShardAt(std::size_t prmIndex)
{
    // As a function-local static, the array is built exactly once even when threads race on first
    // use.
    static auto* shardsP = new Shard<Node>[shardCount];
    return shardsP[prmIndex];
}

template <class Node> Shard<Node>& ShardOf(std::wstring_view prmText)
{
    const std::size_t hash = TextHash{}(prmText);
    // Bits from above bit 29 are folded into the low bits before "% 64", so the shard does not
    // rest on the low six bits alone. Hold and Release recompute the shard from the node's text,
    // so a held text must never change.
    return ShardAt<Node>((hash ^ (hash >> 29)) % shardCount);
}
} // namespace

PDSharedText::Node* PDSharedText::Share(const HCString& prmText)
{
    if (prmText.empty())
        return nullptr;
    const std::wstring_view text(prmText.str());
    Shard<Node>& shard = ShardOf<Node>(text);
    std::lock_guard<std::mutex> lock(shard.mutex);
    const auto found = shard.pool.find(text);
    if (found != shard.pool.end())
    {
        ++(*found)->holders;
        return *found;
    }
    // A new node starts with one holder, the caller.
    Node* nodeP = new Node{prmText, 1};
    try
    {
        shard.pool.insert(nodeP);
    }
    catch (...)
    {
        // If insertion fails, the node is deleted so nothing leaks, and the exception passes on.
        delete nodeP;
        throw;
    }
    return nodeP;
}

void PDSharedText::Hold(Node* prmNodeP)
{
    if (prmNodeP == nullptr)
        return;
    // The count is guarded by the same shard lock that Release and Share take.
    std::lock_guard<std::mutex> lock(ShardOf<Node>(prmNodeP->text.str()).mutex);
    ++prmNodeP->holders;
}

void PDSharedText::Release(Node* prmNodeP)
{
    if (prmNodeP == nullptr)
        return;
    Shard<Node>& shard = ShardOf<Node>(prmNodeP->text.str());
    std::lock_guard<std::mutex> lock(shard.mutex);
    // The count drops and the node is erased under one lock, so a concurrent Share of the same
    // text never finds a node about to be deleted.
    if (--prmNodeP->holders != 0)
        return;
    shard.pool.erase(prmNodeP);
    delete prmNodeP;
}

PDSharedText& PDSharedText::operator=(const PDSharedText& prmOther)
{
    // Assigning the same node changes nothing. Otherwise the new node gains a holder and the old
    // one loses one.
    if (nodeP_ != prmOther.nodeP_)
    {
        Hold(prmOther.nodeP_);
        Release(nodeP_);
        nodeP_ = prmOther.nodeP_;
    }
    return *this;
}

PDSharedText& PDSharedText::operator=(PDSharedText&& prmOther) noexcept
{
    if (this != &prmOther)
    {
        // A move takes over the other object's hold without touching the count.
        Release(nodeP_);
        nodeP_ = prmOther.nodeP_;
        prmOther.nodeP_ = nullptr;
    }
    return *this;
}

PDSharedText& PDSharedText::operator=(const HCString& prmText)
{
    // Share runs before Release: if the text equals the current one, it is the same node, and its
    // count rises before it falls, so the node is never deleted in between.
    Node* nodeP = Share(prmText);
    Release(nodeP_);
    nodeP_ = nodeP;
    return *this;
}

std::size_t PDSharedText::GetSharedCount()
{
    std::size_t count = 0;
    // Each shard is locked in turn, so the total is a sum taken shard by shard, not one snapshot.
    for (std::size_t i = 0; i < shardCount; ++i)
    {
        Shard<Node>& shard = ShardAt<Node>(i);
        std::lock_guard<std::mutex> lock(shard.mutex);
        count += shard.pool.size();
    }
    return count;
}
