#pragma once
// Which scroll bars a memo or a grid shows; one definition for both, so that a window holding
// both kinds of control can include their headers together.

enum TScrollStyle
{
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth
};
