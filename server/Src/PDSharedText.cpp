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
    template <class Node> std::size_t operator()(const Node* prmNodeP) const
    {
        return (*this)(std::wstring_view(prmNodeP->text.str()));
    }
    std::size_t operator()(std::wstring_view prmText) const { return std::hash<std::wstring_view>{}(prmText); }
};

struct TextEqual
{
    using is_transparent = void;
    template <class Node> static std::wstring_view View(const Node* prmNodeP) { return prmNodeP->text.str(); }
    static std::wstring_view View(std::wstring_view prmText) { return prmText; }
    bool operator()(const auto& a, const auto& b) const { return View(a) == View(b); }
};
} // namespace

const HCString PDSharedText::empty_;

namespace
{
std::mutex& PoolMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

namespace
{
// Every database of the process shares the texts. Never destroyed: objects may outlive statics.
template <class Node> std::unordered_set<Node*, TextHash, TextEqual>& Pool()
{
    static auto* poolP = new std::unordered_set<Node*, TextHash, TextEqual>();
    return *poolP;
}
} // namespace

PDSharedText::Node* PDSharedText::Share(const HCString& prmText)
{
    if (prmText.empty())
        return nullptr;
    std::lock_guard<std::mutex> lock(PoolMutex());
    auto& pool = Pool<Node>();
    const auto found = pool.find(std::wstring_view(prmText.str()));
    if (found != pool.end())
    {
        ++(*found)->holders;
        return *found;
    }
    Node* nodeP = new Node{prmText, 1};
    try
    {
        pool.insert(nodeP);
    }
    catch (...)
    {
        delete nodeP;
        throw;
    }
    return nodeP;
}

void PDSharedText::Hold(Node* prmNodeP)
{
    if (prmNodeP == nullptr)
        return;
    std::lock_guard<std::mutex> lock(PoolMutex());
    ++prmNodeP->holders;
}

void PDSharedText::Release(Node* prmNodeP)
{
    if (prmNodeP == nullptr)
        return;
    std::lock_guard<std::mutex> lock(PoolMutex());
    if (--prmNodeP->holders != 0)
        return;
    Pool<Node>().erase(prmNodeP);
    delete prmNodeP;
}

PDSharedText& PDSharedText::operator=(const PDSharedText& prmOther)
{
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
        Release(nodeP_);
        nodeP_ = prmOther.nodeP_;
        prmOther.nodeP_ = nullptr;
    }
    return *this;
}

PDSharedText& PDSharedText::operator=(const HCString& prmText)
{
    Node* nodeP = Share(prmText);
    Release(nodeP_);
    nodeP_ = nodeP;
    return *this;
}

std::size_t PDSharedText::GetSharedCount()
{
    std::lock_guard<std::mutex> lock(PoolMutex());
    return Pool<Node>().size();
}
