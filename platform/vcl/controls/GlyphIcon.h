#pragma once
// The icon of a button glyph: a strip of NumGlyphs equal images (up, disabled, ...). The first is
// the normal image; the second, when the strip has one, the disabled image, else the toolkit greys
// the first. Layer-internal: only the layer's sources include it.
#include "vcl/graphics/TBitmap.h"

#include <QIcon>
#include <QSize>

QIcon GlyphIcon(const TBitmap& prmGlyph, int prmNumGlyphs, QSize* prmImageSize);
