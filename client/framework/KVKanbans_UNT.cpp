/*
 * Translates the server's kanban codes into client kinds, replenishment types and statuses, and
 * maps these to message names, colours, help keywords and card bitmaps. There are eight bitmap
 * lists: on time or late, crossed with one-time or a replenishment type. Each list holds one
 * bitmap per status plus a neutral one, built from a resource template whose silver areas are
 * flood-filled with the status colour. The lists are built by InitializeKanbanBitmaps or on the
 * first GetKanbanBitmap call, and freed by FinalizeKanbanBitmaps; a call after finalizing builds
 * them again.
 */
#include "framework/KVKanbans_UNT.h"

#include "framework/KVMessages_UNT.h"
#include "framework/KVResources_UNT.h"
#include "interface/OstrelCodes.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TList.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Status values 0 to 4 get a bitmap each; kvksUnknown (255) lies outside this range and uses the
// neutral bitmap.
constexpr int kStatusCount = 5;

bool IsPurchase(TKVKanbanKind prmKind)
{
    return prmKind == kvkkPurchaseOneTime || prmKind == kvkkPurchaseReplenishment;
}

bool IsKnownKind(TKVKanbanKind prmKind)
{
    // Relies on the four kinds being 0 to 3, so any cast value above 3 counts as unknown.
    return prmKind <= kvkkPurchaseReplenishment;
}

// The eight lists, in this order.
enum BitmapList
{
    OneTimeOnTime,
    OneTimeLate,
    RepOnTimeNormal,
    RepLateNormal,
    RepOnTimeNoFill,
    RepLateNoFill,
    RepOnTimeTemp,
    RepLateTemp,
    ListCount
};

const wchar_t* const kTemplateNames[ListCount] = {
    L"CKVBMP_ONETIME_ONTIME",  L"CKVBMP_ONETIME_LATE",      L"CKVBMP_REP_ONTIME_NORMAL",
    L"CKVBMP_REP_LATE_NORMAL", L"CKVBMP_REP_ONTIME_NOFILL", L"CKVBMP_REP_LATE_NOFILL",
    L"CKVBMP_REP_ONTIME_TEMP", L"CKVBMP_REP_LATE_TEMP",
};

struct StatusBitmaps
{
    // Index = status; the neutral bitmap stands for an unknown status.
    std::vector<std::unique_ptr<TBitmap>> ByStatus;
    std::unique_ptr<TBitmap> Neutral;
};

std::unique_ptr<std::array<StatusBitmaps, ListCount>>& Lists()
{
    // Null until the lists are built, so a null pointer means "not built yet" to both
    // InitializeKanbanBitmaps and BuiltLists.
    static std::unique_ptr<std::array<StatusBitmaps, ListCount>> lists;
    return lists;
}

std::unique_ptr<TBitmap> BuildBitmap(BitmapList prmList, TColor prmColor)
{
    auto bitmap = std::make_unique<TBitmap>();
    // The names in kTemplateNames follow BitmapList order, so the list value selects its own
    // template.
    bitmap->LoadFromResourceName(kTemplateNames[prmList]);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = prmColor;
    if (prmList == OneTimeOnTime || prmList == OneTimeLate)
    {
        for (const TPoint& point : KanbanOneTimeFillPoints)
        {
            // With fsSurface, the fill repaints the connected area of clSilver around each point;
            // a point that is not on silver fills nothing.
            canvas.FloodFill(point.X, point.Y, clSilver, fsSurface);
        }
    }
    else
    {
        for (const TPoint& point : KanbanReplenishmentFillPoints)
        {
            canvas.FloodFill(point.X, point.Y, clSilver, fsSurface);
        }
    }
    // The template's white ground is left out, so a mark stands on whatever it is drawn on: the
    // grey of a card pane as well as the white of a pool.
    bitmap->SetTransparentColor(clWhite);
    bitmap->Transparent = true;
    return bitmap;
}

std::array<StatusBitmaps, ListCount>& BuiltLists()
{
    if (!Lists())
    {
        // Builds on demand, which also rebuilds the lists after FinalizeKanbanBitmaps has run.
        InitializeKanbanBitmaps();
    }
    return *Lists();
}
} // namespace

TKVKanbanKind KanbanKindFromType(int Type)
{
    switch (Type)
    {
    case PD_PRODUCTION_ONE_TIME_KANBAN:
        return kvkkProductionOneTime;
    case PD_SUPPLIER_ONE_TIME_KANBAN:
        return kvkkPurchaseOneTime;
    case PD_PRODUCTION_REPLENISHMENT_KANBAN:
        return kvkkProductionReplenishment;
    case PD_SUPPLIER_REPLENISHMENT_KANBAN:
        return kvkkPurchaseReplenishment;
    default:
        throw Exception(L"Invalid kanban type : " + std::to_wstring(Type));
    }
}

TKVReplenishmentType ReplenishmentTypeFromCategory(int Category)
{
    switch (Category)
    {
    case PD_CAT_NORMAL:
        return kvrtNormal;
    case PD_CAT_TEMPORARY:
        return kvrtTemporary;
    case PD_CAT_NO_FILL:
        return kvrtNoFill;
    default:
        return kvrtNotApplicable;
    }
}

TKVKanbanStatus KanbanStatusFromCode(int Code, TKVKanbanKind Kind, String& Name)
{
    // An unknown code or kind gives kvksUnknown, for which KanbanStatusName leaves Name empty.
    const TKVKanbanStatus status = KanbanStatusFromCode(Code, Kind);
    KanbanStatusName(status, Kind, Name);
    return status;
}

TKVKanbanStatus KanbanStatusFromCode(int Code, TKVKanbanKind Kind)
{
    TKVKanbanStatus status = kvksUnknown;
    if (IsKnownKind(Kind))
    {
        switch (Code)
        {
        case PD_KANBAN_EMPTY:
            status = kvksEmpty;
            break;
        case PD_KANBAN_RELEASED:
            status = kvksReleased;
            break;
        case PD_KANBAN_IN_PROCESS:
            status = kvksInProcess;
            break;
        case PD_KANBAN_COMPLETED:
            // For purchases, the server's completed code shows as shipped and its available code
            // as completed; for production kinds, available has no status.
            status = IsPurchase(Kind) ? kvksShipped : kvksCompleted;
            break;
        case PD_KANBAN_AVAILABLE:
            status = IsPurchase(Kind) ? kvksCompleted : kvksUnknown;
            break;
        default:
            break;
        }
    }
    return status;
}

void KanbanStatusName(TKVKanbanStatus Status, TKVKanbanKind Kind, String& Name)
{
    Name.clear();
    if (!IsKnownKind(Kind))
    {
        return;
    }
    const bool purchase = IsPurchase(Kind);
    switch (Status)
    {
    case kvksCompleted:
        // Completed takes a different message for purchase kinds than for production kinds.
        Name = LoadMessage(purchase ? 12034 : 12029);
        break;
    case kvksShipped:
        Name = purchase ? LoadMessage(12030) : String(L"???");
        break;
    case kvksInProcess:
        Name = LoadMessage(12031);
        break;
    case kvksReleased:
        Name = LoadMessage(12032);
        break;
    case kvksEmpty:
        Name = LoadMessage(12033);
        break;
    default:
        break;
    }
}

void ReplenishmentTypeName(TKVReplenishmentType Type, String& Name)
{
    switch (Type)
    {
    case kvrtNormal:
        Name = LoadMessage(12176);
        break;
    case kvrtTemporary:
        Name = LoadMessage(12177);
        break;
    case kvrtNoFill:
        Name = LoadMessage(12178);
        break;
    case kvrtNotApplicable:
        Name = LoadMessage(12179);
        break;
    default:
        Name.clear();
        break;
    }
}

TColor KanbanStatusColor(TKVKanbanStatus Status, TKVKanbanKind Kind)
{
    if (!IsKnownKind(Kind))
    {
        // A kind outside the four gives clSilver whatever the status.
        return clSilver;
    }
    switch (Status)
    {
    case kvksCompleted:
        return RGB(0, 255, 0);
    case kvksShipped:
        // Shipped is yellow only for purchases; production shipped shares the grey used for any
        // other status.
        return IsPurchase(Kind) ? RGB(255, 255, 0) : RGB(192, 192, 192);
    case kvksInProcess:
        return RGB(0, 0, 255);
    case kvksReleased:
        return RGB(255, 187, 68);
    case kvksEmpty:
        return RGB(255, 0, 0);
    default:
        return RGB(192, 192, 192);
    }
}

void InitializeKanbanBitmaps()
{
    // Only the first call builds; any later call returns at once while the lists exist.
    if (Lists())
    {
        return;
    }
    RegisterKVResources();
    // The lists are built into a local array and published only at the end. If a template load
    // throws, Lists() stays null and the next call tries again.
    auto lists = std::make_unique<std::array<StatusBitmaps, ListCount>>();
    for (int list = 0; list < ListCount; ++list)
    {
        // The purchase kinds' colours, so that shipped is yellow in every list.
        const TKVKanbanKind kind =
            list == OneTimeOnTime || list == OneTimeLate ? kvkkPurchaseOneTime : kvkkPurchaseReplenishment;
        StatusBitmaps& bitmaps = (*lists)[static_cast<std::size_t>(list)];
        for (int status = 0; status < kStatusCount; ++status)
        {
            bitmaps.ByStatus.push_back(
                BuildBitmap(static_cast<BitmapList>(list),
                            KanbanStatusColor(static_cast<TKVKanbanStatus>(status), kind)));
        }
        bitmaps.Neutral = BuildBitmap(static_cast<BitmapList>(list), KanbanNeutralColor);
    }
    Lists() = std::move(lists);
}

void FinalizeKanbanBitmaps()
{
    // Frees every bitmap, so any pointer returned by GetKanbanBitmap is no longer valid after
    // this.
    Lists().reset();
}

TBitmap* GetKanbanBitmap(TKVKanbanStatus Status, TKVKanbanKind Kind, bool Late,
                         TKVReplenishmentType ReplenishmentType)
{
    // Example: kvkkProductionReplenishment, late, with kvrtNoFill selects RepLateNoFill (list 5).
    // kvksInProcess (2) then returns that list's blue bitmap at ByStatus[2].
    BitmapList list = ListCount;
    switch (Kind)
    {
    case kvkkProductionOneTime:
    case kvkkPurchaseOneTime:
        list = Late ? OneTimeLate : OneTimeOnTime;
        break;
    case kvkkProductionReplenishment:
    case kvkkPurchaseReplenishment:
        if (ReplenishmentType == kvrtTemporary)
        {
            list = Late ? RepLateTemp : RepOnTimeTemp;
        }
        else if (ReplenishmentType == kvrtNoFill)
        {
            list = Late ? RepLateNoFill : RepOnTimeNoFill;
        }
        else
        {
            // Normal and not-applicable types share the normal lists.
            list = Late ? RepLateNormal : RepOnTimeNormal;
        }
        break;
    default:
        throw Exception(L"Invalid status");
    }
    StatusBitmaps& bitmaps = BuiltLists()[static_cast<std::size_t>(list)];
    // An unknown status returns the neutral bitmap before the range check is reached.
    if (Status == kvksUnknown)
    {
        return bitmaps.Neutral.get();
    }
    // ByStatus holds kStatusCount entries, so status values 5 to 254 reach RaiseListIndexError.
    if (static_cast<std::size_t>(Status) >= bitmaps.ByStatus.size())
    {
        RaiseListIndexError(Status);
    }
    return bitmaps.ByStatus[Status].get();
}

void GetKanbanHelpKeyword(TKVKanbanStatus /*Status*/, TKVKanbanKind Kind,
                          TKVReplenishmentType ReplenishmentType, String& Keyword, bool Late, bool OnHold)
{
    // Cleared first, so an unknown kind returns with Keyword empty.
    Keyword.clear();
    switch (Kind)
    {
    case kvkkProductionReplenishment:
    case kvkkPurchaseReplenishment:
        Keyword = L"^replenishment";
        if (ReplenishmentType == kvrtNoFill)
        {
            Keyword += L"_nofill";
        }
        else if (ReplenishmentType == kvrtTemporary)
        {
            Keyword += L"_temporary";
        }
        break;
    case kvkkProductionOneTime:
    case kvkkPurchaseOneTime:
        Keyword = L"^onetime";
        break;
    default:
        return;
    }
    // Example: a late purchase replenishment of temporary type gives
    // "^replenishment_temporary_late_onhold"; late and on hold share the one suffix.
    if (Late || OnHold)
    {
        Keyword += L"_late_onhold";
    }
}
