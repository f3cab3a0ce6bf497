/*
 * Backs the bitmap with a 32-bit RGB Qt image held in a TBitmapImpl that is made on first use. The
 * canvas, also made on first use, is bound to that same image, so drawing through it changes the
 * bitmap. Resizing keeps the overlapping part of the old picture over white. Files are read and
 * written as BMP, and named pictures are drawn by the generator registry.
 */
#include "vcl/graphics/TBitmap.h"

#include "vcl/graphics/PictureResources.h"
#include "vcl/graphics/QtGraphics.h"
#include "vcl/rtl/Program.h"
#include "vcl/rtl/SysExceptions.h"

#include <QPainter>

#include <utility>

TBitmapImpl& BitmapImpl(const TBitmap& prmBitmap)
{
    return prmBitmap.Impl();
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int prmWidth, int prmHeight) : TBitmap()
{
    SetSize(prmWidth, prmHeight);
}

TBitmap::~TBitmap() = default;

TCanvas& TBitmap::Canvas()
{
    // The non-const overload reuses the const one, which does the lazy creation.
    return const_cast<TCanvas&>(std::as_const(*this).Canvas());
}

const TCanvas& TBitmap::Canvas() const
{
    if (!canvas_)
    {
        canvas_ = std::make_unique<TCanvas>();
        // The canvas keeps the address of the impl's Image member. Later code only assigns to that
        // member and never replaces the impl, so the address stays valid.
        BindCanvas(*canvas_, &Impl().Image);
    }
    return *canvas_;
}

TBitmapImpl& TBitmap::Impl() const
{
    if (!impl_)
    {
        impl_ = std::make_unique<TBitmapImpl>();
    }
    return *impl_;
}

int TBitmap::Width() const
{
    // With no impl yet the size reads 0 x 0, and none is created just to answer.
    return impl_ ? impl_->Image.width() : 0;
}

int TBitmap::Height() const
{
    return impl_ ? impl_->Image.height() : 0;
}

void TBitmap::SetWidth(int prmWidth)
{
    SetSize(prmWidth, Height());
}

void TBitmap::SetHeight(int prmHeight)
{
    SetSize(Width(), prmHeight);
}

void TBitmap::SetSize(int prmWidth, int prmHeight)
{
    // Both sides must be within 0..32768; anything else throws, and the picture is left unchanged.
    if (prmWidth < 0 || prmHeight < 0 || prmWidth > 32768 || prmHeight > 32768)
    {
        throw Exception(L"Invalid bitmap size " + std::to_wstring(prmWidth) + L" x " +
                        std::to_wstring(prmHeight));
    }
    // An unchanged size returns early, so the pixels stay as they are and no image is made.
    if (prmWidth == Width() && prmHeight == Height())
    {
        return;
    }
    if (prmWidth == 0 || prmHeight == 0)
    {
        // Either side zero gives a null image, so both Width and Height then read 0: SetSize(10,
        // 0) leaves a 0 x 0 bitmap.
        Impl().Image = QImage();
        return;
    }
    QImage resized(prmWidth, prmHeight, QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!Impl().Image.isNull())
    {
        QPainter painter(&resized);
        // The old picture is drawn at the top-left, and whatever falls outside is cut off. Going
        // from 100 x 50 to 40 x 80 keeps the left 40 columns of the 50 rows and leaves rows 50 to
        // 79 white.
        painter.drawImage(0, 0, Impl().Image);
    }
    Impl().Image = resized;
}

TColor TBitmap::TransparentColor() const
{
    if (transparentColor_ != clDefault)
    {
        return transparentColor_;
    }
    // Without a set colour, the bottom-left pixel is used; an empty bitmap has none, so clNone is
    // returned.
    return Empty() ? clNone : Canvas().Pixel(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor prmColor)
{
    transparentColor_ = prmColor;
}

void TBitmap::LoadFromFile(const String& prmFileName)
{
    if (!FileExists(prmFileName))
    {
        throw EInOutError(L"Cannot open file \"" + prmFileName + L"\"", 2);
    }
    QImage image;
    if (!image.load(QString::fromStdWString(prmFileName), "BMP"))
    {
        throw EInOutError(L"Bitmap image is not valid: \"" + prmFileName + L"\"", 0);
    }
    // Converted so every bitmap shares the RGB32 format that SetSize also makes.
    Impl().Image = image.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::SaveToFile(const String& prmFileName) const
{
    if (!Impl().Image.save(QString::fromStdWString(prmFileName), "BMP"))
    {
        throw EInOutError(L"Cannot create file \"" + prmFileName + L"\"", 0);
    }
}

void TBitmap::LoadFromResourceName(const String& prmName)
{
    if (!GeneratePictureResource(prmName, *this))
    {
        throw EResNotFound(L"Resource " + prmName + L" not found");
    }
}

void TBitmap::Assign(const TPersistent& prmSource)
{
    if (const auto* source = dynamic_cast<const TBitmap*>(&prmSource))
    {
        // Assigning a bitmap to itself changes nothing.
        if (source != this)
        {
            // copy() gives this bitmap pixels of its own, not shared with the source's image.
            Impl().Image = source->Impl().Image.copy();
            Transparent = source->Transparent;
            transparentColor_ = source->transparentColor_;
        }
        return;
    }
    // Sources that are not bitmaps go to the base class's handling.
    TPersistent::Assign(prmSource);
}
