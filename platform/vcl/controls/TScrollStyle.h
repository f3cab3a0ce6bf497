#pragma once
// Which scroll bars a memo or a grid shows; one definition for both, so a unit can use the two.

enum TScrollStyle
{
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth
};
