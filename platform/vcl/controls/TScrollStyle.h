#pragma once
// Which scroll bars a memo or a grid shows; one definition for both, so a unit may use both.
enum TScrollStyle
{
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth
};
