/*
 * Shows a TImage's bitmap through a private widget whose paint event draws the picture into the
 * rectangle DestRect works out from Stretch, Proportional and Center. The widget keeps a pointer
 * back to its TImage. PictureChanged asks for a repaint after the bitmap has changed.
 */
#include "vcl/controls/TImage.h"

#include "vcl/controls/PaintRequests.h"
#include "vcl/controls/QtControls.h"
#include "vcl/graphics/QtGraphics.h"

#include <QPainter>
#include <QWidget>

namespace
{
class ImageWidget : public QWidget
{
public:
    explicit ImageWidget(TImage* prmImage) : image_(prmImage) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An empty picture leaves the control's area undrawn.
        if (image_ == nullptr || image_->Picture().Empty())
        {
            return;
        }
        QPainter painter(this);
        const TRect r = image_->DestRect();
        // The picture is scaled into the destination rectangle, with its transparent colour taken
        // out.
        painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top),
                          WithoutTransparentColor(image_->Picture()));
    }

private:
    TImage* image_;
};
} // namespace

TImage::TImage(TComponent* prmOwner)
    : TGraphicControl(prmOwner, MakeControlImpl(new ImageWidget(this))), picture_(std::make_unique<TBitmap>())
{
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::PictureChanged()
{
    RequestPaint(ControlWidget(*this));
}

TRect TImage::DestRect() const
{
    // Without Stretch, or with a picture of zero size, the picture keeps its own size.
    int width = picture_->Width();
    int height = picture_->Height();
    if (Stretch && width > 0 && height > 0)
    {
        if (Proportional)
        {
            // The largest size of the picture's shape that fits.
            if (static_cast<long long>(Width()) * height <= static_cast<long long>(Height()) * width)
            {
                height = static_cast<int>(static_cast<long long>(height) * Width() / width);
                width = Width();
            }
            else
            {
                width = static_cast<int>(static_cast<long long>(width) * Height() / height);
                height = Height();
            }
        }
        else
        {
            width = Width();
            height = Height();
        }
    }
    int left = 0;
    int top = 0;
    // A proportional stretch is always centred, so the unused band is split evenly; in the example
    // above left is (100 - 50) / 2 = 25 and top is 0.
    if (Center || (Stretch && Proportional))
    {
        left = (Width() - width) / 2;
        top = (Height() - height) / 2;
    }
    return Rect(left, top, left + width, top + height);
}
