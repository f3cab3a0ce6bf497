#pragma once
// A vector of pointers that owns nothing: relation lists and indexes of the model.
#include <initializer_list>
#include <vector>

template <class T> class HCPointerVector : public std::vector<T*>
{
public:
    using std::vector<T*>::vector;
    HCPointerVector() = default;
    HCPointerVector(std::initializer_list<T*> prmItems) : std::vector<T*>(prmItems) {}
};

using HCVoidPtrVector = HCPointerVector<void>;
