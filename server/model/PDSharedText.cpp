/*
 * Keeps one counted copy of each distinct non-empty text for the whole process, spread over 64
 * shards, each with its own mutex, chain table and count. Share hashes the characters, picks the
 * shard, and under its lock either finds the node and adds a holder or creates a node with one
 * holder. Hold and Release hash the node's own text again to reach the same shard, and Release
 * unlinks and deletes the node when its last holder goes. The assignments keep each PDSharedText
 * holding exactly one count on the node it points to, or none when it is empty.
 */
#include "model/PDSharedText.h"

#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

const HCString PDSharedText::empty_;

namespace
{
// Hashes the characters, so equal texts in different strings meet in the same shard and chain.
std::size_t HashOf(std::wstring_view prmText)
{
    return std::hash<std::wstring_view>{}(prmText);
}
} // namespace

// Every database of the process shares the texts, in shards of their own lock, so that the threads
// of a load seldom wait for each other. Each shard's table has a power of two of chains and grows
// by doubling when it holds more texts than chains.
struct PDSharedTextShard
{
    using Node = PDSharedText::Node;

    std::mutex mutex;
    std::vector<Node*> chains;
    std::size_t count = 0;

    // The shard picks by the low bits of the hash; the chain by the bits above them.
    static constexpr unsigned shardBits = 6;
    static constexpr std::size_t shardCount = std::size_t{1} << shardBits;

    static std::size_t ChainOf(std::size_t prmHash, std::size_t prmChains)
    {
        // prmChains is a power of two, so masking with prmChains - 1 picks a chain; with 16 chains
        // a hash of 0x1234 gives (0x1234 >> 6) & 15 = 0x48 & 15 = 8.
        return (prmHash >> shardBits) & (prmChains - 1);
    }

    Node* Find(std::wstring_view prmText, std::size_t prmHash) const
    {
        // A shard that never held a text has no chains yet; without this test ChainOf would mask
        // with an all-ones value and index an empty vector.
        if (chains.empty())
            return nullptr;
        for (Node* nodeP = chains[ChainOf(prmHash, chains.size())]; nodeP != nullptr; nodeP = nodeP->nextP)
        {
            if (std::wstring_view(nodeP->text.str()) == prmText)
                return nodeP;
        }
        return nullptr;
    }

    void Insert(Node* prmNodeP, std::size_t prmHash)
    {
        // The load stays at most one text per chain: the first insert makes 16 chains, and the
        // 17th text doubles them to 32.
        if (count >= chains.size())
            Grow();
        Node*& headP = chains[ChainOf(prmHash, chains.size())];
        prmNodeP->nextP = headP;
        headP = prmNodeP;
        ++count;
    }

    void Erase(Node* prmNodeP, std::size_t prmHash)
    {
        // Walking the links rather than the nodes unlinks a head node and a middle node alike; a
        // node that is not found leaves the count as it is.
        for (Node** linkP = &chains[ChainOf(prmHash, chains.size())]; *linkP != nullptr;
             linkP = &(*linkP)->nextP)
        {
            if (*linkP == prmNodeP)
            {
                *linkP = prmNodeP->nextP;
                --count;
                return;
            }
        }
    }

    void Grow()
    {
        std::vector<Node*> grown(chains.empty() ? 16 : chains.size() * 2, nullptr);
        for (Node* headP : chains)
        {
            while (headP != nullptr)
            {
                Node* nextP = headP->nextP;
                // Nodes keep no hash, so each text is hashed again and placed by the new chain
                // count.
                Node*& newHeadP = grown[ChainOf(HashOf(headP->text.str()), grown.size())];
                headP->nextP = newHeadP;
                newHeadP = headP;
                headP = nextP;
            }
        }
        chains.swap(grown);
    }

    // Never destroyed: objects may outlive statics.
    static PDSharedTextShard& At(std::size_t prmIndex)
    {
        static auto* shardsP = new PDSharedTextShard[shardCount];
        return shardsP[prmIndex];
    }

    // Folds high bits of the hash into the low ones before taking the remainder by 64.
    static PDSharedTextShard& Of(std::size_t prmHash) { return At((prmHash ^ (prmHash >> 29)) % shardCount); }
};

PDSharedText::Node* PDSharedText::Share(const HCString& prmText)
{
    // An empty text gets no node; a null pointer reads as the empty string.
    if (prmText.empty())
        return nullptr;
    const std::wstring_view text(prmText.str());
    const std::size_t hash = HashOf(text);
    PDSharedTextShard& shard = PDSharedTextShard::Of(hash);
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (Node* foundP = shard.Find(text, hash))
    {
        ++foundP->holders;
        return foundP;
    }
    // A new node starts with one holder, the caller.
    Node* nodeP = new Node{prmText, nullptr, 1};
    try
    {
        shard.Insert(nodeP, hash);
    }
    catch (...)
    {
        // Grow can throw while allocating the doubled table; the node is freed so that no unlinked
        // node is left behind.
        delete nodeP;
        throw;
    }
    return nodeP;
}

void PDSharedText::Hold(Node* prmNodeP)
{
    if (prmNodeP == nullptr)
        return;
    std::lock_guard<std::mutex> lock(PDSharedTextShard::Of(HashOf(prmNodeP->text.str())).mutex);
    ++prmNodeP->holders;
}

void PDSharedText::Release(Node* prmNodeP)
{
    if (prmNodeP == nullptr)
        return;
    const std::size_t hash = HashOf(prmNodeP->text.str());
    PDSharedTextShard& shard = PDSharedTextShard::Of(hash);
    std::lock_guard<std::mutex> lock(shard.mutex);
    // The decrement and the delete both happen under the shard's lock, so a concurrent Share
    // cannot find the node between them.
    if (--prmNodeP->holders != 0)
        return;
    shard.Erase(prmNodeP, hash);
    delete prmNodeP;
}

PDSharedText& PDSharedText::operator=(const PDSharedText& prmOther)
{
    // Assigning the same node is skipped; otherwise the new node is held before the old one is
    // released.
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
    // Without this test a self-move would release the node and leave this object empty.
    if (this != &prmOther)
    {
        Release(nodeP_);
        nodeP_ = prmOther.nodeP_;
        prmOther.nodeP_ = nullptr;
    }
    return *this;
}

PDSharedText& PDSharedText::operator=(const HCString& prmText)
{
    // Sharing comes first because prmText may be this object's own text; releasing first could
    // free the node that prmText refers to.
    Node* nodeP = Share(prmText);
    Release(nodeP_);
    nodeP_ = nodeP;
    return *this;
}

std::size_t PDSharedText::GetSharedCount()
{
    std::size_t count = 0;
    // The shards are summed one lock at a time, so while other threads share and release, the
    // total does not describe a single moment.
    for (std::size_t i = 0; i < PDSharedTextShard::shardCount; ++i)
    {
        PDSharedTextShard& shard = PDSharedTextShard::At(i);
        std::lock_guard<std::mutex> lock(shard.mutex);
        count += shard.count;
    }
    return count;
}
