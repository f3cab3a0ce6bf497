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
}

TImage* TKVStatusLegend::AddKindCaptions(const String& prmOneTime, const String& prmReplenishment,
                                         const String& prmName)
{
    TImage* image = AddImage(0, Top, prmName);
    TBitmap& picture = image->Picture();
    TCanvas& canvas = picture.Canvas();
    canvas.Font.Assign(Panel->Font());
    canvas.Font.Orientation = 450;
    const double side = std::sqrt(0.5);
    const int textHeight = canvas.TextHeight(L"0");
    const int longest = std::max(canvas.TextWidth(prmOneTime), canvas.TextWidth(prmReplenishment));
    // A name rises from its corner as high as it is long times the side; its cell reaches its
    // height times the side below the corner.
    const int foot = static_cast<int>(std::ceil(longest * side)) + 2;
    const int height = foot + static_cast<int>(std::ceil(textHeight * side)) + 2;
    picture.SetSize(LabelLeft + longest, height);
    canvas.Brush.Color = Panel->Color();
    canvas.FillRect(Rect(0, 0, picture.Width(), picture.Height()));
    canvas.Brush.Style = bsClear;
    // Each name's foot over the middle of its column.
    const int shift = static_cast<int>(std::lround(textHeight * side / 2));
    canvas.TextOut(OneTimeLeft + PictureWidth / 2 - shift, foot, prmOneTime);
    canvas.TextOut(ReplenishmentLeft + PictureWidth / 2 - shift, foot, prmReplenishment);
    image->Stretch = false;
    image->SetBounds(0, Top, picture.Width(), picture.Height());
    image->PictureChanged();
    Top += height;
    return image;
}

TImage* TKVStatusLegend::AddImage(int prmLeft, int prmTop, const String& prmName)
{
    auto* picture = new TImage(owner_);
    picture->SetName(prmName);
    picture->SetParent(Panel);
    picture->SetBounds(prmLeft, prmTop, PictureWidth, 20);
    picture->Stretch = true;
    return picture;
}

TLabel* TKVStatusLegend::AddLabel(const String& prmCaption, int prmLeft, int prmTop, int prmWidth)
{
    auto* text = new TLabel(owner_);
    text->SetParent(Panel);
    text->SetCaption(prmCaption);
    text->SetBounds(prmLeft, prmTop, prmWidth, 16);
    return text;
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
    TLabel* caption = AddLabel(prmCaption, OneTimeLeft, Top, 150);
    if (prmBold)
    {
        TFont font;
        font.Assign(caption->Font());
        font.Style.Include(fsBold);
        caption->SetFont(font);
    }
    Top += 18;
    for (const TKVLegendStatus& row : prmRows)
    {
        prmOneTime.push_back(AddImage(OneTimeLeft, Top, prmOneTimePrefix + row.Name + L"Image"));
        prmReplenishment.push_back(
            AddImage(ReplenishmentLeft, Top, prmReplenishmentPrefix + row.Name + L"Image"));
        AddLabel(row.Caption, LabelLeft, Top + 3, 100);
        Top += 24;
    }
}

void TKVStatusLegend::FillPictures(const TKVLegendPictures& prmPictures,
                                   std::span<const TKVLegendStatus> prmSupplierRows)
{
    const auto fill = [](std::span<const TKVLegendStatus> prmRows, const std::vector<TImage*>& prmImages,
                         TKVKanbanKind prmKind)
    {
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
