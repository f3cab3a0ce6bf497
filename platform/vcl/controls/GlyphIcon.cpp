/*
 * Cuts the glyph strip into equal-width images. With a strip 64 pixels wide and NumGlyphs 2, the
 * normal image is x 0..31 and the disabled one x 32..63; NumGlyphs below 1 counts as 1.
 */
#include "vcl/controls/GlyphIcon.h"

#include "vcl/graphics/QtGraphics.h"

#include <QPixmap>

QIcon GlyphIcon(const TBitmap& prmGlyph, int prmNumGlyphs, QSize* prmImageSize)
{
    if (prmGlyph.Empty())
    {
        *prmImageSize = QSize();
        return QIcon();
    }
    const int count = prmNumGlyphs < 1 ? 1 : prmNumGlyphs;
    const QImage& strip = BitmapImage(prmGlyph);
    const int width = strip.width() / count;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(strip.copy(0, 0, width, strip.height())), QIcon::Normal);
    if (count > 1)
    {
        icon.addPixmap(QPixmap::fromImage(strip.copy(width, 0, width, strip.height())), QIcon::Disabled);
    }
    *prmImageSize = QSize(width, strip.height());
    return icon;
}
