/*
 * Converts the layer's colours and fonts to Qt's. A system colour is resolved through kScheme,
 * indexed by its low 24 bits: from the running application's palette, or from the row's classic
 * colour when there is no application. Font names from the classic sans-serif list are swapped for
 * a sans family searched for once among the installed fonts; other names pass through unchanged.
 */
#include "vcl/graphics/QtGraphics.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

namespace
{
bool IsClassicSansSerif(const String& prmName)
{
    // The comparison goes through AnsiSameText, so "ARIAL" and "arial" match as well.
    for (const wchar_t* name :
         {L"MS Sans Serif", L"Microsoft Sans Serif", L"Arial", L"Tahoma", L"MS Shell Dlg"})
    {
        if (AnsiSameText(prmName, name))
        {
            return true;
        }
    }
    return false;
}

QString SansSerifFamily()
{
    // Searched for once, at the first call, and kept for the life of the process, so fonts
    // installed later are not seen. When neither candidate is installed, the generic name "Sans
    // Serif" is returned for Qt to resolve.
    static const QString family = []
    {
        const QStringList families = QFontDatabase::families();
        for (const char* candidate : {"Liberation Sans", "DejaVu Sans"})
        {
            if (families.contains(QString::fromLatin1(candidate)))
            {
                return QString::fromLatin1(candidate);
            }
        }
        return QString::fromLatin1("Sans Serif");
    }();
    return family;
}
// The part of the desktop's scheme each system colour names, and the classic scheme's colour for
// it, used while there is no desktop (a program without windows).
struct TSchemePart
{
    // The palette group the colour is read from: active, inactive or disabled.
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
    // Returned by ColorToRGB while qGuiApp is null.
    TColor Classic;
};

// Rows are in the order of the system colour indexes named in the trailing comments; a row's
// position is the low 24 bits of that system colour.
constexpr TSchemePart kScheme[SystemColorCount] = {
    {QPalette::Active, QPalette::Button, 0xC0C0C0},          // clScrollBar
    {QPalette::Active, QPalette::Dark, 0x808000},            // clBackground
    {QPalette::Active, QPalette::Highlight, 0x800000},       // clActiveCaption
    {QPalette::Inactive, QPalette::Mid, 0x808080},           // clInactiveCaption
    {QPalette::Active, QPalette::Window, 0xC0C0C0},          // clMenu
    {QPalette::Active, QPalette::Base, 0xFFFFFF},            // clWindow
    {QPalette::Active, QPalette::Shadow, 0x000000},          // clWindowFrame
    {QPalette::Active, QPalette::WindowText, 0x000000},      // clMenuText
    {QPalette::Active, QPalette::Text, 0x000000},            // clWindowText
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF}, // clCaptionText
    {QPalette::Active, QPalette::Window, 0xC0C0C0},          // clActiveBorder
    {QPalette::Inactive, QPalette::Window, 0xC0C0C0},        // clInactiveBorder
    {QPalette::Active, QPalette::Dark, 0x808080},            // clAppWorkSpace
    {QPalette::Active, QPalette::Highlight, 0x800000},       // clHighlight
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF}, // clHighlightText
    {QPalette::Active, QPalette::Button, 0xC0C0C0},          // clBtnFace
    {QPalette::Active, QPalette::Dark, 0x808080},            // clBtnShadow
    {QPalette::Disabled, QPalette::Text, 0x808080},          // clGrayText
    {QPalette::Active, QPalette::ButtonText, 0x000000},      // clBtnText
    {QPalette::Inactive, QPalette::WindowText, 0xC0C0C0},    // clInactiveCaptionText
    {QPalette::Active, QPalette::Light, 0xFFFFFF},           // clBtnHighlight
    {QPalette::Active, QPalette::Shadow, 0x000000},          // cl3DDkShadow
    {QPalette::Active, QPalette::Midlight, 0xC0C0C0},        // cl3DLight
    {QPalette::Active, QPalette::ToolTipText, 0x000000},     // clInfoText
    {QPalette::Active, QPalette::ToolTipBase, 0xE1FFFF},     // clInfoBk
};
} // namespace

TColor ColorToRGB(TColor prmColor)
{
    if (!IsSystemColor(prmColor))
    {
        return prmColor;
    }
    // The low 24 bits of a system colour are its row; the lookup depends on IsSystemColor
    // admitting only indexes below SystemColorCount.
    const TSchemePart& part = kScheme[prmColor & 0xFFFFFF];
    // Without a QGuiApplication there is no palette to read, so the classic value is used.
    if (qGuiApp == nullptr)
    {
        return part.Classic;
    }
    return FromQRgb(QGuiApplication::palette().color(part.Group, part.Role).rgb());
}

QColor ToQColor(TColor prmColor)
{
    // clNone becomes fully transparent, not a colour.
    if (prmColor == clNone)
    {
        return QColor(Qt::transparent);
    }
    // System colours are resolved first, so the components taken apart below are real RGB values.
    const TColor rgb = ColorToRGB(prmColor);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQRgb(QRgb prmRgb)
{
    // The alpha channel is dropped; only red, green and blue survive.
    return RGB(qRed(prmRgb), qGreen(prmRgb), qBlue(prmRgb));
}

QFont ToQFont(const TFont& prmFont)
{
    // Only the name, size and style are read here; colour and orientation are applied by whoever
    // draws with the font.
    QFont font(IsClassicSansSerif(prmFont.Name) ? SansSerifFamily() : QString::fromStdWString(prmFont.Name));
    // A size of zero or less falls back to 8 points.
    font.setPointSize(prmFont.Size > 0 ? prmFont.Size : 8);
    font.setBold(prmFont.Style.Contains(fsBold));
    font.setItalic(prmFont.Style.Contains(fsItalic));
    font.setUnderline(prmFont.Style.Contains(fsUnderline));
    font.setStrikeOut(prmFont.Style.Contains(fsStrikeOut));
    // Crisp glyphs as the original's bitmap fonts had.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
