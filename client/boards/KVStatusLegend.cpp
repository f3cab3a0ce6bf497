/*
 * Builds the status legend on a borderless panel and stacks its pieces as rows through rows_. Each
 * Add call appends the next row, so rows appear in the order the Add methods are called. Pictures
 * and labels are owned by the component given at construction, not by this object.
 * AddStatusSections records each section's pictures in TKVLegendPictures, one per row in row
 * order. FillPictures later paints them by that index, so it must get the same supplier rows that
 * built them.
 */
#include "boards/KVStatusLegend.h"

#include "vcl/graphics/TCanvas.h"

#include <algorithm>
#include <cmath>

TKVStatusLegend::TKVStatusLegend(TComponent* prmOwner, TWinControl* prmPane) : owner_(prmOwner)
{
    Panel = new TPanel(prmOwner);
    Panel->SetName(L"LegendPanel");
    Panel->SetParent(prmPane);
    Panel->SetAlign(alClient);
    Panel->SetBevelOuter(bvNone);
    Panel->SetColor(clWindow);
    rows_ = TKVLegendRows::In(*Panel, 4);
}

TImage* TKVStatusLegend::AddKindCaptions(const String& prmOneTime, const String& prmReplenishment,
                                         const String& prmName)
{
    TImage* image = AddImage(0, prmName);
    TBitmap& picture = image->Picture();
    TCanvas& canvas = picture.Canvas();
    canvas.Font.Assign(Panel->Font());
    // Font orientation is in tenths of a degree, so the captions rise at 45 degrees.
    canvas.Font.Orientation = 450;
    // The sine and cosine of 45 degrees.
    const double side = std::sqrt(0.5);
    const int textHeight = canvas.TextHeight(L"0");
    const int longest = std::max(canvas.TextWidth(prmOneTime), canvas.TextWidth(prmReplenishment));
    // A name rises from its corner as high as it is long times the side; its cell reaches its
    // height times the side below the corner.
    const int foot = static_cast<int>(std::ceil(longest * side)) + 2;
    // Example: a longest text of 60 and a text height of 13 give a foot of ceil(42.43) + 2 = 45
    // and a picture height of 45 + ceil(9.19) + 2 = 57, with a width of 64 + 60 = 124.
    const int height = foot + static_cast<int>(std::ceil(textHeight * side)) + 2;
    picture.SetSize(LabelLeft + longest, height);
    canvas.Brush.Color = Panel->Color();
    // The panel's colour is filled in first; the clear brush then keeps each caption from painting
    // a box over it.
    canvas.FillRect(Rect(0, 0, picture.Width(), picture.Height()));
    canvas.Brush.Style = bsClear;
    // Each name's foot over the middle of its column.
    const int shift = static_cast<int>(std::lround(textHeight * side / 2));
    // With a text height of 13 the shift is 5, so the one-time caption starts at 4 + 10 - 5 = 9.
    canvas.TextOut(OneTimeLeft + PictureWidth / 2 - shift, foot, prmOneTime);
    canvas.TextOut(ReplenishmentLeft + PictureWidth / 2 - shift, foot, prmReplenishment);
    // Unlike AddImage's stretched card pictures, this one shows at its own size, with bounds
    // matching the bitmap.
    image->Stretch = false;
    image->SetBounds(0, 0, picture.Width(), picture.Height());
    image->PictureChanged();
    rows_->Add({{image}, nullptr, 0, height, 0});
    return image;
}

TImage* TKVStatusLegend::AddImage(int prmLeft, const String& prmName)
{
    auto* picture = new TImage(owner_);
    picture->SetName(prmName);
    picture->SetParent(Panel);
    // Every card picture starts PictureWidth wide and 20 high and is stretched to fit.
    picture->SetBounds(prmLeft, 0, PictureWidth, 20);
    picture->Stretch = true;
    return picture;
}

TLabel* TKVStatusLegend::AddLabel(const String& prmCaption, int prmLeft)
{
    auto* text = new TLabel(owner_);
    text->SetParent(Panel);
    text->SetCaption(prmCaption);
    text->SetBounds(prmLeft, 0, 100, 16);
    return text;
}

TImage* TKVStatusLegend::AddEntry(const String& prmCaption, int prmGap, const String& prmName)
{
    TImage* picture = AddImage(OneTimeLeft, prmName);
    // The picture sits in the one-time column, and its caption starts in the replenishment column.
    rows_->Add({{picture}, AddLabel(prmCaption, ReplenishmentLeft), 3, 24, prmGap});
    return picture;
}

void TKVStatusLegend::AddStatusSections(const String& prmProductionCaption, const String& prmSupplierCaption,
                                        bool prmBold, std::span<const TKVLegendStatus> prmSupplierRows,
                                        TKVLegendPictures& prmPictures)
{
    AddSection(prmProductionCaption, prmBold, ProductionLegendRows, L"OTP_", L"RPLNP_", prmPictures.OTP,
               prmPictures.RPLNP);
    AddSection(prmSupplierCaption, prmBold, prmSupplierRows, L"OTS_", L"RPLNS_", prmPictures.OTS,
               prmPictures.RPLNS);
}

void TKVStatusLegend::AddSection(const String& prmCaption, bool prmBold,
                                 std::span<const TKVLegendStatus> prmRows, const String& prmOneTimePrefix,
                                 const String& prmReplenishmentPrefix, std::vector<TImage*>& prmOneTime,
                                 std::vector<TImage*>& prmReplenishment)
{
    TLabel* caption = AddLabel(prmCaption, OneTimeLeft);
    if (prmBold)
    {
        TFont font;
        font.Assign(caption->Font());
        font.Style.Include(fsBold);
        caption->SetFont(font);
    }
    // The caption takes a row of its own above the section's statuses.
    rows_->Add({{}, caption, 0, 18, 0});
    for (const TKVLegendStatus& row : prmRows)
    {
        // Pushed in row order, so index i of each vector is the section's i-th status; the first
        // production row's one-time picture is named "OTP_EmptyImage".
        prmOneTime.push_back(AddImage(OneTimeLeft, prmOneTimePrefix + row.Name + L"Image"));
        prmReplenishment.push_back(AddImage(ReplenishmentLeft, prmReplenishmentPrefix + row.Name + L"Image"));
        rows_->Add(
            {{prmOneTime.back(), prmReplenishment.back()}, AddLabel(row.Caption, LabelLeft), 3, 24, 0});
    }
}

void TKVStatusLegend::FillPictures(const TKVLegendPictures& prmPictures,
                                   std::span<const TKVLegendStatus> prmSupplierRows)
{
    const auto fill = [](std::span<const TKVLegendStatus> prmRows, const std::vector<TImage*>& prmImages,
                         TKVKanbanKind prmKind)
    {
        // Each vector must hold at least as many pictures as prmRows, which AddStatusSections
        // ensures when it is given the same span.
        for (std::size_t i = 0; i < prmRows.size(); ++i)
        {
            prmImages[i]->Picture().Assign(*GetKanbanBitmap(prmRows[i].Status, prmKind, false, kvrtNormal));
            prmImages[i]->PictureChanged();
        }
    };
    fill(ProductionLegendRows, prmPictures.OTP, kvkkProductionOneTime);
    fill(ProductionLegendRows, prmPictures.RPLNP, kvkkProductionReplenishment);
    fill(prmSupplierRows, prmPictures.OTS, kvkkPurchaseOneTime);
    fill(prmSupplierRows, prmPictures.RPLNS, kvkkPurchaseReplenishment);
}
