#pragma once
// The kanban legend of the Kanban Status and Production Leveling boards: on a white panel in the
// board's legend pane, a section of the production kanbans' statuses and one of the supplier
// kanbans', each under its caption; a row shows a status' card picture of the one-time kind and of
// the replenishment kind side by side and the status' label.
#include "boards/KVLegendRows.h"
#include "framework/KVKanbans_UNT.h"
#include "vcl/controls/TImage.h"
#include "vcl/controls/TLabel.h"
#include "vcl/controls/TPanel.h"

#include <memory>
#include <span>
#include <vector>

// One row of a section: a status, its label, and the name its pictures end in (before "Image").
struct TKVLegendStatus
{
    TKVKanbanStatus Status;
    const wchar_t* Caption;
    const wchar_t* Name;
};

// The production kanbans' rows, the same on every legend.
inline constexpr TKVLegendStatus ProductionLegendRows[] = {{kvksEmpty, L"Empty", L"Empty"},
                                                           {kvksReleased, L"Released", L"Released"},
                                                           {kvksInProcess, L"In process", L"InProcess"},
                                                           {kvksCompleted, L"Completed", L"Completed"}};

// The status pictures of the two sections, a row each, named by their column: one-time and
// replenishment production ("OTP_", "RPLNP_"), one-time and replenishment supplier ("OTS_",
// "RPLNS_"), then the row's name and "Image".
struct TKVLegendPictures
{
    std::vector<TImage*> OTP;
    std::vector<TImage*> RPLNP;
    std::vector<TImage*> OTS;
    std::vector<TImage*> RPLNS;
};

class TKVStatusLegend
{
public:
    // The picture columns: the one-time kind's, the replenishment kind's, and the labels beside.
    static constexpr int OneTimeLeft = 4;
    static constexpr int ReplenishmentLeft = 34;
    static constexpr int LabelLeft = 64;
    static constexpr int PictureWidth = 21;

    // The panel "LegendPanel" filling prmPane; the components are owned by prmOwner. Its rows are
    // laid out again whenever it changes size: a text wider than the panel takes more lines.
    TKVStatusLegend(TComponent* prmOwner, TWinControl* prmPane);

    // The kinds' names over the two picture columns at the next row, rising at 45 degrees from
    // the foot of each column, in a picture of their own.
    TImage* AddKindCaptions(const String& prmOneTime, const String& prmReplenishment, const String& prmName);
    // The production section, then the supplier section of prmSupplierRows, at the next rows;
    // the captions bold when prmBold.
    void AddStatusSections(const String& prmProductionCaption, const String& prmSupplierCaption, bool prmBold,
                           std::span<const TKVLegendStatus> prmSupplierRows, TKVLegendPictures& prmPictures);
    // One picture and what it means, on a row of its own prmGap below the one before.
    TImage* AddEntry(const String& prmCaption, int prmGap, const String& prmName);
    // The pictures become the card bitmaps of their rows' statuses in their columns' kinds, as the
    // boards draw the cards.
    static void FillPictures(const TKVLegendPictures& prmPictures,
                             std::span<const TKVLegendStatus> prmSupplierRows);

    TPanel* Panel;

private:
    void AddSection(const String& prmCaption, bool prmBold, std::span<const TKVLegendStatus> prmRows,
                    const String& prmOneTimePrefix, const String& prmReplenishmentPrefix,
                    std::vector<TImage*>& prmOneTime, std::vector<TImage*>& prmReplenishment);
    TImage* AddImage(int prmLeft, const String& prmName);
    TLabel* AddLabel(const String& prmCaption, int prmLeft);

    TComponent* owner_;
    std::shared_ptr<TKVLegendRows> rows_;
};
