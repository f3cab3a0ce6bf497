#pragma once
// A font by name, size in points, style and colour. The character set of the original is not
// kept: texts are Unicode throughout.
#include "vcl/graphics/TColor.h"
#include "vcl/rtl/TPersistent.h"

#include <initializer_list>

enum TFontStyle
{
    fsBold,
    fsItalic,
    fsUnderline,
    fsStrikeOut
};

class TFontStyles
{
public:
    TFontStyles() = default;
    TFontStyles(std::initializer_list<TFontStyle> prmStyles)
    {
        for (TFontStyle style : prmStyles)
        {
            Include(style);
        }
    }
    bool Contains(TFontStyle prmStyle) const { return (bits_ & Bit(prmStyle)) != 0; }
    TFontStyles& Include(TFontStyle prmStyle)
    {
        bits_ |= Bit(prmStyle);
        return *this;
    }
    TFontStyles& Exclude(TFontStyle prmStyle)
    {
        bits_ &= ~Bit(prmStyle);
        return *this;
    }
    bool Empty() const { return bits_ == 0; }
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;

private:
    static unsigned Bit(TFontStyle prmStyle) { return 1u << static_cast<unsigned>(prmStyle); }
    unsigned bits_ = 0;
};

class TFont : public TPersistent
{
    VCL_CLASS(TFont, TPersistent)

    String Name = L"MS Sans Serif";
    int Size = 8;
    TFontStyles Style;
    TColor Color = clWindowText;
    // The angle of the text's base line in tenths of a degree, counter-clockwise; a canvas writes
    // the text turned about its top-left corner.
    int Orientation = 0;

    // The platform's height: negative pixels of the character height at 96 dots per inch.
    int Height() const;
    void SetHeight(int prmHeight);

    void Assign(const TPersistent& prmSource) override;
};
