#pragma once
// The work of a load spread over the machine's cores: ranges of a count on several threads, and a
// stable sort that orders a long list exactly as std::stable_sort does. Both back ends load through
// these, with the thread count the load is set to.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

class PDParallel
{
public:
    // How many threads a load works on, the calling thread among them; 0 (the default) for one per
    // core, 1 for all of it on the calling thread.
    static void SetThreads(unsigned prmThreads);
    // The threads a load works on now: at least 1.
    static unsigned GetThreads();

    // prmWork(begin, end) over ranges that cover [0, prmCount) once, ranges of at least prmMinRange
    // (but the last); on up to GetThreads() threads, each range on one. Returns when every range is
    // done; the error of the first range that failed (in range order) is thrown then.
    static void ForEachRange(std::size_t prmCount, std::size_t prmMinRange,
                             const std::function<void(std::size_t, std::size_t)>& prmWork);

    // Sorts as std::stable_sort does, the pieces sorted and merged on several threads: a stable
    // order is one and the same whoever computes it.
    template <class T, class Less> static void StableSort(std::vector<T>& prmList, Less prmLess)
    {
        const std::size_t count = prmList.size();
        const std::size_t pieces = std::min<std::size_t>(GetThreads(), count / theMinSortPiece);
        if (pieces < 2)
        {
            std::stable_sort(prmList.begin(), prmList.end(), prmLess);
            return;
        }
        std::vector<std::size_t> bounds(pieces + 1);
        for (std::size_t i = 0; i <= pieces; ++i)
            bounds[i] = count * i / pieces;
        ForEachRange(pieces, 1,
                     [&](std::size_t prmBegin, std::size_t prmEnd)
                     {
                         for (std::size_t piece = prmBegin; piece < prmEnd; ++piece)
                             std::stable_sort(At(prmList, bounds[piece]), At(prmList, bounds[piece + 1]),
                                              prmLess);
                     });
        // Neighbouring runs merged pairwise, the left one first among equals, until one is left.
        std::vector<T> buffer(count);
        std::vector<T>* fromP = &prmList;
        std::vector<T>* toP = &buffer;
        for (std::size_t width = 1; width < pieces; width *= 2)
        {
            const std::size_t pairs = (pieces + 2 * width - 1) / (2 * width);
            ForEachRange(pairs, 1,
                         [&](std::size_t prmBegin, std::size_t prmEnd)
                         {
                             for (std::size_t pair = prmBegin; pair < prmEnd; ++pair)
                             {
                                 const std::size_t first = bounds[pair * 2 * width];
                                 const std::size_t middle = bounds[std::min(pieces, (pair * 2 + 1) * width)];
                                 const std::size_t last = bounds[std::min(pieces, (pair * 2 + 2) * width)];
                                 std::merge(At(*fromP, first), At(*fromP, middle), At(*fromP, middle),
                                            At(*fromP, last), At(*toP, first), prmLess);
                             }
                         });
            std::swap(fromP, toP);
        }
        if (fromP != &prmList)
            prmList.swap(buffer);
    }

private:
    // Below this many elements a piece costs more to hand to a thread than to sort.
    static constexpr std::size_t theMinSortPiece = 8192;

    template <class T>
    static typename std::vector<T>::iterator At(std::vector<T>& prmList, std::size_t prmPos)
    {
        return prmList.begin() + static_cast<std::ptrdiff_t>(prmPos);
    }
};
