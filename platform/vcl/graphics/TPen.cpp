/*
 * Copies the colour, width and style of another pen, and hands any other source to the base
 * class's Assign.
 */
#include "vcl/graphics/TPen.h"

void TPen::Assign(const TPersistent& prmSource)
{
    if (const auto* source = dynamic_cast<const TPen*>(&prmSource))
    {
        Color = source->Color;
        Width = source->Width;
        Style = source->Style;
        return;
    }
    TPersistent::Assign(prmSource);
}
