#pragma once
// Two-phase creation of forms and data modules. The constructor chain builds the controls, class by
// class; then AfterConstruction runs the virtual Created() chain (the steps each class takes after
// the inherited creation, now that the whole object exists) and OnCreate. An exception in either
// phase frees the object and propagates.
#include <memory>
#include <utility>

namespace Forms
{
template <class T, class... Args> T* Create(Args&&... prmArgs)
{
    std::unique_ptr<T> object(new T(std::forward<Args>(prmArgs)...));
    object->AfterConstruction();
    return object.release();
}
} // namespace Forms
