#include "vcl/graphics/QtGraphics.h"

#include <QFontDatabase>

namespace
{
bool IsClassicSansSerif(const String& prmName)
{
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
} // namespace

QColor ToQColor(TColor prmColor)
{
    if (prmColor == clNone)
    {
        return QColor(Qt::transparent);
    }
    return QColor(GetRValue(prmColor), GetGValue(prmColor), GetBValue(prmColor));
}

TColor FromQRgb(QRgb prmRgb)
{
    return RGB(qRed(prmRgb), qGreen(prmRgb), qBlue(prmRgb));
}

QFont ToQFont(const TFont& prmFont)
{
    QFont font(IsClassicSansSerif(prmFont.Name) ? SansSerifFamily() : QString::fromStdWString(prmFont.Name));
    font.setPointSize(prmFont.Size > 0 ? prmFont.Size : 8);
    font.setBold(prmFont.Style.Contains(fsBold));
    font.setItalic(prmFont.Style.Contains(fsItalic));
    font.setUnderline(prmFont.Style.Contains(fsUnderline));
    font.setStrikeOut(prmFont.Style.Contains(fsStrikeOut));
    // Crisp glyphs as the original's bitmap fonts had.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}
