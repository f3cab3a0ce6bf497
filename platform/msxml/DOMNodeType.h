#pragma once
// The node kinds a board document has once loaded: whitespace-only text, the declaration and
// comments never become nodes.
namespace MSXML
{

enum DOMNodeType
{
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
};

} // namespace MSXML
