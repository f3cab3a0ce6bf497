#pragma once
// A model whose classes share one polymorphic base names it here, so that a method of a class
// derived from it runs on any value whose object is of that class at run time (a kanban value
// that holds a production kanban answers the production kanban's methods). The server writes,
// before it registers its classes:
//   template <class T> struct DXPolymorphicBase<T, std::enable_if_t<std::is_base_of_v<PDObj, T>>>
//   { using type = PDObj; };
#include <type_traits>

template <class T, class = void> struct DXPolymorphicBase
{
    using type = void;
};
