#pragma once
// A list of one class's active objects (its subclasses' included), in the order the list was made
// for. The database's indexes are iterators with an order: they are searched by halving, so a
// lookup costs a logarithmic number of comparisons and allocates nothing. The list owns nothing.
//
// The walking cursor (Next/Current) belongs to the iterator: walk a shared index with begin/end,
// keep Next for an iterator of one's own.
#include "model/PDClass.h"
#include "model/PDLog.h"
#include "model/PDObj.h"
#include "model/PDParallel.h"

#include "halcyn/HCPointerVector.h"

#include <algorithm>
#include <cstddef>
#include <vector>

enum PDIteratorMode
{
    PD_ITERATOR_FORWARD = 1,
    PD_ITERATOR_BACKWARD = 2
};

template <class T> class PDIterator
{
public:
    // The order of an index; none for a list in table order.
    using Less = bool (*)(const T*, const T*);
    // Puts a list in the order of its Less, as a stable sort by it does, faster than that sort.
    using Sorter = void (*)(std::vector<T*>&);
    using iterator = typename HCPointerVector<T>::iterator;
    using const_iterator = typename HCPointerVector<T>::const_iterator;

    explicit PDIterator(PDClass* prmClassP, int prmMode = PD_ITERATOR_FORWARD, Less prmLess = nullptr,
                        Sorter prmSorter = nullptr)
        : classP_(prmClassP), mode_(prmMode), less_(prmLess), sorter_(prmSorter)
    {
    }

    // Collects the active objects of the class afresh and, for an index, puts them in order.
    void Fill();
    // Steps the cursor (forward from the first element, or backward from the last) and answers
    // whether it stands on an element. An iterator never filled fills itself first.
    bool Next();
    // The element under the cursor; none when the cursor stands on none.
    T* Current() const;
    // The next Next starts over.
    void Restart() { started_ = false; }

    // Puts an index in order again (after keys changed); an iterator never filled fills first.
    void Sort();

    // The first object of the key that is not removed, or none. prmCompare answers below, equal to
    // or above 0 for an object against the key, in the index's order.
    template <class Key, class Compare> T* Find(const Key& prmKey, Compare prmCompare);
    // Takes the first object of the key that is not removed out of the list; false when there is none.
    template <class Key, class Compare> bool Erase(const Key& prmKey, Compare prmCompare);
    // Takes the object out of the list; false when it is not there.
    bool Erase(T* prmObjP);
    // Puts the object in its place in the order. An object of the same key that was removed gives
    // up its place to it, so the index never holds two entries of one key. False when the object
    // is listed already.
    bool Insert(T* prmObjP);

    PDClass* GetClassP() const { return classP_; }
    HCPointerVector<T>& GetPV() { return objectPV_; }
    const HCPointerVector<T>& GetPV() const { return objectPV_; }
    std::size_t size() const { return objectPV_.size(); }
    bool empty() const { return objectPV_.empty(); }
    const_iterator begin() const { return objectPV_.begin(); }
    const_iterator end() const { return objectPV_.end(); }

private:
    template <class Key, class Compare> iterator LowerBound(const Key& prmKey, Compare prmCompare)
    {
        return std::lower_bound(objectPV_.begin(), objectPV_.end(), prmKey,
                                [&](const T* objP, const Key& key) { return prmCompare(objP, key) < 0; });
    }
    void EnsureFilled()
    {
        if (!filled_)
            Fill();
    }
    void Order()
    {
        if (less_ == nullptr)
            return;
        // A list of a few runs in order (tables read in key order one after the other) is merged
        // run by run, as a stable sort would order it; a list in order stays as it is.
        constexpr std::size_t fewRuns = 8;
        std::size_t runEnds[fewRuns];
        std::size_t runs = 0;
        for (std::size_t i = 1; i <= objectPV_.size() && runs < fewRuns; ++i)
        {
            if (i == objectPV_.size() || less_(objectPV_[i], objectPV_[i - 1]))
                runEnds[runs++] = i;
        }
        if (runs == 0 || runEnds[runs - 1] != objectPV_.size())
        {
            if (sorter_ != nullptr)
                sorter_(objectPV_);
            else
                PDParallel::StableSort(objectPV_, less_);
            return;
        }
        for (std::size_t run = 1; run < runs; ++run)
            std::inplace_merge(objectPV_.begin(),
                               objectPV_.begin() + static_cast<std::ptrdiff_t>(runEnds[run - 1]),
                               objectPV_.begin() + static_cast<std::ptrdiff_t>(runEnds[run]), less_);
    }

    PDClass* classP_;
    // The cursors are positions, so a list that changes during a walk never leaves one dangling.
    std::size_t forwardPos_ = 0;
    std::size_t backwardPos_ = 0; // one past the element under the cursor
    int mode_;
    bool filled_ = false;
    bool started_ = false;
    Less less_;
    Sorter sorter_;
    HCPointerVector<T> objectPV_;
};

template <class T> void PDIterator<T>::Fill()
{
    // From an empty list: a second fill must not list an object twice.
    objectPV_.clear();
    started_ = false;
    filled_ = true;
    if (classP_ == nullptr)
    {
        LogAssertion(L"classP_ != NULL", L"hdr/PDIterator", __LINE__);
        return;
    }
    HCPointerVector<PDObj> activePV;
    classP_->CollectActiveObjects(activePV);
    objectPV_.reserve(activePV.size());
    for (PDObj* objP : activePV)
    {
        if (T* typedP = dynamic_cast<T*>(objP))
            objectPV_.push_back(typedP);
        else
            LogAssertion(L"dynamic_cast<T*>(objP) != NULL", L"hdr/PDIterator", __LINE__);
    }
    Order();
}

template <class T> bool PDIterator<T>::Next()
{
    EnsureFilled();
    const std::size_t count = objectPV_.size();
    switch (mode_)
    {
    case PD_ITERATOR_FORWARD:
        if (!started_)
        {
            started_ = true;
            forwardPos_ = 0;
        }
        else if (forwardPos_ < count)
            ++forwardPos_;
        return forwardPos_ < count;
    case PD_ITERATOR_BACKWARD:
        if (!started_)
        {
            started_ = true;
            backwardPos_ = count;
        }
        else if (backwardPos_ > 0)
            --backwardPos_;
        if (backwardPos_ > count)
            backwardPos_ = count;
        return backwardPos_ > 0;
    default:
        LogAssertion(L"(\"Default assertion failed\", 0)", L"hdr/PDIterator", __LINE__);
        return false;
    }
}

template <class T> T* PDIterator<T>::Current() const
{
    if (!started_)
        return nullptr;
    if (mode_ == PD_ITERATOR_FORWARD)
        return forwardPos_ < objectPV_.size() ? objectPV_[forwardPos_] : nullptr;
    if (mode_ == PD_ITERATOR_BACKWARD)
        return backwardPos_ > 0 && backwardPos_ <= objectPV_.size() ? objectPV_[backwardPos_ - 1] : nullptr;
    return nullptr;
}

template <class T> void PDIterator<T>::Sort()
{
    if (!filled_)
    {
        Fill(); // a fill puts the list in order
        return;
    }
    Order();
}

template <class T>
template <class Key, class Compare>
T* PDIterator<T>::Find(const Key& prmKey, Compare prmCompare)
{
    EnsureFilled();
    for (auto pos = LowerBound(prmKey, prmCompare); pos != objectPV_.end() && prmCompare(*pos, prmKey) == 0;
         ++pos)
    {
        if ((*pos)->GetObjectStatus() != PD_REMOVED)
            return *pos;
    }
    return nullptr;
}

template <class T>
template <class Key, class Compare>
bool PDIterator<T>::Erase(const Key& prmKey, Compare prmCompare)
{
    EnsureFilled();
    for (auto pos = LowerBound(prmKey, prmCompare); pos != objectPV_.end() && prmCompare(*pos, prmKey) == 0;
         ++pos)
    {
        if ((*pos)->GetObjectStatus() != PD_REMOVED)
        {
            objectPV_.erase(pos);
            return true;
        }
    }
    return false;
}

template <class T> bool PDIterator<T>::Erase(T* prmObjP)
{
    EnsureFilled();
    if (less_ != nullptr)
    {
        auto [first, last] = std::equal_range(objectPV_.begin(), objectPV_.end(), prmObjP, less_);
        auto pos = std::find(first, last, prmObjP);
        if (pos != last)
        {
            objectPV_.erase(pos);
            return true;
        }
    }
    // The order may be out of date (keys of a board order change with the kanban); look everywhere.
    auto pos = std::find(objectPV_.begin(), objectPV_.end(), prmObjP);
    if (pos == objectPV_.end())
        return false;
    objectPV_.erase(pos);
    return true;
}

template <class T> bool PDIterator<T>::Insert(T* prmObjP)
{
    EnsureFilled();
    if (prmObjP == nullptr)
        return false;
    if (less_ == nullptr)
    {
        if (std::find(objectPV_.begin(), objectPV_.end(), prmObjP) != objectPV_.end())
            return false;
        objectPV_.push_back(prmObjP);
        return true;
    }
    auto [first, last] = std::equal_range(objectPV_.begin(), objectPV_.end(), prmObjP, less_);
    if (std::find(first, last, prmObjP) != last)
        return false;
    for (auto pos = first; pos != last; ++pos)
    {
        if ((*pos)->GetObjectStatus() == PD_REMOVED)
        {
            *pos = prmObjP;
            return true;
        }
    }
    objectPV_.insert(last, prmObjP);
    return true;
}
