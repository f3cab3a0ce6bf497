// Kanban codes, names, colours, help keywords and the status bitmaps.
#include "framework/KVKanbans_UNT.h"
#include "framework/KVResources_UNT.h"
#include "testsupport/Artifacts.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{
// Checks the kanban helpers. Server type and status codes are mapped to a kind, a status, a
// display name and a colour; replenishment categories are mapped to types and names; help keywords
// are built from kind, type, lateness and hold. The status bitmaps are drawn from resource
// templates, with silver fill points recoloured per status. kLists names one kind, lateness and
// type combination for each of the eight templates, so tests can request each bitmap list through
// GetKanbanBitmap and compare it with its template. The colour constants are the values
// KanbanStatusColor is expected to return.
constexpr TColor kGreen = RGB(0, 255, 0);
constexpr TColor kYellow = RGB(255, 255, 0);
constexpr TColor kBlue = RGB(0, 0, 255);
constexpr TColor kOrange = RGB(255, 187, 68);
constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kSilver = RGB(192, 192, 192);

// The meaning of a status code depends on the kind. For purchase kinds 40 is Shipped and 50 is
// Completed (shown as "Available"); for production kinds 40 is Completed and 50 is unknown. The
// name output is always overwritten, with an empty string when the code is unknown.
TEST(KanbanCodes, TypeAndStatusCodeToKindStatusNameAndColour)
{
    const struct
    {
        int Type;
        int Code;
        TKVKanbanKind Kind;
        TKVKanbanStatus Status;
        const wchar_t* Name;
        TColor Color;
    } cases[] = {
        {10, 10, kvkkPurchaseReplenishment, kvksEmpty, L"Empty", kRed},
        {10, 40, kvkkPurchaseReplenishment, kvksShipped, L"Shipped", kYellow},
        {10, 50, kvkkPurchaseReplenishment, kvksCompleted, L"Available", kGreen},
        {20, 30, kvkkPurchaseOneTime, kvksInProcess, L"In process", kBlue},
        {20, 50, kvkkPurchaseOneTime, kvksCompleted, L"Available", kGreen},
        {30, 20, kvkkProductionReplenishment, kvksReleased, L"Released", kOrange},
        {30, 40, kvkkProductionReplenishment, kvksCompleted, L"Completed", kGreen},
        {40, 40, kvkkProductionOneTime, kvksCompleted, L"Completed", kGreen},
        {40, 50, kvkkProductionOneTime, kvksUnknown, L"", kSilver},
        {30, 60, kvkkProductionReplenishment, kvksUnknown, L"", kSilver},
        {20, 0, kvkkPurchaseOneTime, kvksUnknown, L"", kSilver},
    };
    for (const auto& c : cases)
    {
        const TKVKanbanKind kind = KanbanKindFromType(c.Type);
        EXPECT_EQ(kind, c.Kind) << c.Type;
        String name = L"stale";
        const TKVKanbanStatus status = KanbanStatusFromCode(c.Code, kind, name);
        EXPECT_EQ(status, c.Status) << c.Type << "/" << c.Code;
        EXPECT_EQ(name, c.Name) << c.Type << "/" << c.Code;
        EXPECT_EQ(KanbanStatusColor(status, kind), c.Color) << c.Type << "/" << c.Code;
    }
    // A production kanban is never "shipped"; a kind beyond the four knows no status at all.
    String name;
    KanbanStatusName(kvksShipped, kvkkProductionOneTime, name);
    EXPECT_EQ(name, L"???");
    EXPECT_EQ(KanbanStatusColor(kvksShipped, kvkkProductionReplenishment), kSilver);
    const auto otherKind = static_cast<TKVKanbanKind>(4);
    EXPECT_EQ(KanbanStatusFromCode(10, otherKind, name), kvksUnknown);
    EXPECT_EQ(name, L"");
    EXPECT_EQ(KanbanStatusColor(kvksEmpty, otherKind), kSilver);

    try
    {
        // Only the four type codes 10, 20, 30 and 40 are valid; any other code throws, and the
        // message includes the value.
        KanbanKindFromType(25);
        FAIL();
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), L"Invalid kanban type : 25");
    }
}

// Categories 10, 20 and 30 map to the three replenishment types; any other value becomes not
// applicable.
TEST(KanbanCodes, CategoriesAndTheirNames)
{
    const struct
    {
        int Category;
        TKVReplenishmentType Type;
        const wchar_t* Name;
    } cases[] = {
        {10, kvrtNormal, L"Normal"},
        {20, kvrtTemporary, L"Temporary"},
        {30, kvrtNoFill, L"No Fill"},
        {0, kvrtNotApplicable, L"Not Applicable"},
        {40, kvrtNotApplicable, L"Not Applicable"},
    };
    for (const auto& c : cases)
    {
        const TKVReplenishmentType type = ReplenishmentTypeFromCategory(c.Category);
        EXPECT_EQ(type, c.Type) << c.Category;
        String name;
        ReplenishmentTypeName(type, name);
        EXPECT_EQ(name, c.Name);
    }
}

// The keyword starts with "^replenishment" or "^onetime". Replenishment keywords add "_nofill" or
// "_temporary" for those types; one-time keywords ignore the type. "_late_onhold" is added when
// either flag is set. A kind outside the four gives an empty keyword.
TEST(KanbanCodes, HelpKeywords)
{
    const struct
    {
        TKVKanbanKind Kind;
        TKVReplenishmentType Type;
        bool Late;
        bool OnHold;
        const wchar_t* Keyword;
    } cases[] = {
        {kvkkProductionReplenishment, kvrtNormal, false, false, L"^replenishment"},
        {kvkkPurchaseReplenishment, kvrtNoFill, false, false, L"^replenishment_nofill"},
        {kvkkProductionReplenishment, kvrtTemporary, true, false, L"^replenishment_temporary_late_onhold"},
        {kvkkPurchaseReplenishment, kvrtNotApplicable, false, true, L"^replenishment_late_onhold"},
        {kvkkProductionOneTime, kvrtTemporary, false, false, L"^onetime"},
        {kvkkPurchaseOneTime, kvrtNormal, true, true, L"^onetime_late_onhold"},
        {static_cast<TKVKanbanKind>(7), kvrtNormal, true, true, L""},
    };
    for (const auto& c : cases)
    {
        String keyword = L"stale";
        GetKanbanHelpKeyword(kvksEmpty, c.Kind, c.Type, keyword, c.Late, c.OnHold);
        EXPECT_EQ(keyword, c.Keyword);
    }
}

// The eight lists, each reached through one combination of kind, lateness and type.
struct ListCase
{
    const wchar_t* Template;
    TKVKanbanKind Kind;
    bool Late;
    TKVReplenishmentType Type;
    bool OneTime;
};

const ListCase kLists[] = {
    {L"CKVBMP_ONETIME_ONTIME", kvkkProductionOneTime, false, kvrtNormal, true},
    {L"CKVBMP_ONETIME_LATE", kvkkPurchaseOneTime, true, kvrtNoFill, true},
    {L"CKVBMP_REP_ONTIME_NORMAL", kvkkProductionReplenishment, false, kvrtNotApplicable, false},
    {L"CKVBMP_REP_LATE_NORMAL", kvkkPurchaseReplenishment, true, kvrtNormal, false},
    {L"CKVBMP_REP_ONTIME_NOFILL", kvkkPurchaseReplenishment, false, kvrtNoFill, false},
    {L"CKVBMP_REP_LATE_NOFILL", kvkkProductionReplenishment, true, kvrtNoFill, false},
    {L"CKVBMP_REP_ONTIME_TEMP", kvkkProductionReplenishment, false, kvrtTemporary, false},
    {L"CKVBMP_REP_LATE_TEMP", kvkkPurchaseReplenishment, true, kvrtTemporary, false},
};

// Returns a copy of the fill-point table for the list's family.
std::vector<TPoint> FillPoints(const ListCase& prmList)
{
    if (prmList.OneTime)
    {
        return {KanbanOneTimeFillPoints.begin(), KanbanOneTimeFillPoints.end()};
    }
    return {KanbanReplenishmentFillPoints.begin(), KanbanReplenishmentFillPoints.end()};
}

// Every template is 21 x 20 pixels and is silver wherever the status colour will be painted. The
// three marks are 20 x 20.
TEST(KanbanBitmaps, TemplatesHaveSilverAtEveryFillPoint)
{
    RegisterKVResources();
    for (const ListCase& list : kLists)
    {
        TBitmap bitmap;
        bitmap.LoadFromResourceName(list.Template);
        EXPECT_EQ(bitmap.Width(), 21);
        EXPECT_EQ(bitmap.Height(), 20);
        for (const TPoint& point : FillPoints(list))
        {
            EXPECT_EQ(bitmap.Canvas().Pixel(point.X, point.Y), clSilver) << StringToUtf8(list.Template);
        }
    }
    for (const wchar_t* mark : {L"CKVBMP_EXCLAMATION_MARK", L"CKVBMP_NOFILL_MARK", L"CKVBMP_TEMPORARY_MARK"})
    {
        TBitmap bitmap;
        bitmap.LoadFromResourceName(mark);
        EXPECT_EQ(bitmap.Width(), 20);
        EXPECT_EQ(bitmap.Height(), 20);
    }
}

// A mark must show the same sign that the cards themselves carry, so the legend matches the board.
TEST(KanbanBitmaps, TheLegendsMarksShowTheSignsTheCardsCarry)
{
    RegisterKVResources();
    auto picture = [](const wchar_t* prmName)
    {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromResourceName(prmName);
        return bitmap;
    };
    // The black pixels of a part of a picture, row by row.
    auto black = [](const TBitmap& prmBitmap, const TRect& prmPart)
    {
        std::vector<TPoint> points;
        for (int y = prmPart.Top; y < prmPart.Bottom; ++y)
        {
            for (int x = prmPart.Left; x < prmPart.Right; ++x)
            {
                if (prmBitmap.Canvas().Pixel(x, y) == clBlack)
                {
                    points.push_back(Point(x, y));
                }
            }
        }
        return points;
    };
    // No fill and temporary: the loop's sign above its cards, as the loop's picture has it.
    const TRect sign = Rect(0, 0, 20, 4);
    for (const auto& [mark, loop] : {std::pair{L"CKVBMP_NOFILL_MARK", L"CKVBMP_REP_ONTIME_NOFILL"},
                                     std::pair{L"CKVBMP_TEMPORARY_MARK", L"CKVBMP_REP_ONTIME_TEMP"}})
    {
        // The top four rows of the mark must match the black pixels of the loop template exactly.
        const auto points = black(*picture(mark), sign);
        EXPECT_FALSE(points.empty()) << StringToUtf8(mark);
        EXPECT_EQ(points, black(*picture(loop), sign)) << StringToUtf8(mark);
    }
    // Late or on hold: a loop's black corner, and the exclamation mark of a one-time card.
    const auto late = picture(L"CKVBMP_EXCLAMATION_MARK");
    // The late corner pixel at 19,1 is black both in the exclamation mark and in a late loop.
    EXPECT_EQ(late->Canvas().Pixel(19, 1), clBlack);
    EXPECT_EQ(picture(L"CKVBMP_REP_LATE_NORMAL")->Canvas().Pixel(19, 1), clBlack);
    EXPECT_FALSE(black(*late, Rect(0, 4, 10, 18)).empty()) << "the exclamation mark";
    EXPECT_TRUE(black(*late, Rect(10, 10, 20, 20)).empty()) << "nothing else";
}

// Each of the five statuses must paint exactly the fill points in its colour and leave every other
// template pixel unchanged.
TEST(KanbanBitmaps, ListsCarryTheStatusColoursAtTheFillPoints)
{
    InitializeKanbanBitmaps();
    for (const ListCase& list : kLists)
    {
        TBitmap reference;
        reference.LoadFromResourceName(list.Template);
        // Colours are checked against the purchase kind of the same family, because the bitmaps
        // use those colours for production kanbans too.
        const TKVKanbanKind colourKind = list.OneTime ? kvkkPurchaseOneTime : kvkkPurchaseReplenishment;
        for (int s = 0; s < 5; ++s)
        {
            const auto status = static_cast<TKVKanbanStatus>(s);
            const TBitmap* bitmap = GetKanbanBitmap(status, list.Kind, list.Late, list.Type);
            ASSERT_NE(bitmap, nullptr);
            for (const TPoint& point : FillPoints(list))
            {
                EXPECT_EQ(bitmap->Canvas().Pixel(point.X, point.Y), KanbanStatusColor(status, colourKind))
                    << StringToUtf8(list.Template) << " status " << s;
            }
            // Outside the silver areas the template is unchanged: the corner, the outlines, the marks.
            for (int y = 0; y < 20; ++y)
            {
                for (int x = 0; x < 21; ++x)
                {
                    if (reference.Canvas().Pixel(x, y) != clSilver)
                    {
                        ASSERT_EQ(bitmap->Canvas().Pixel(x, y), reference.Canvas().Pixel(x, y))
                            << StringToUtf8(list.Template) << " at " << x << "," << y;
                    }
                }
            }
        }
        // Shipped is yellow whatever the kind.
        const TBitmap* shipped = GetKanbanBitmap(kvksShipped, list.Kind, list.Late, list.Type);
        // KanbanStatusColor gives silver for a shipped production kanban, but its bitmap is still
        // yellow.
        EXPECT_EQ(shipped->Canvas().Pixel(FillPoints(list)[0].X, FillPoints(list)[0].Y), kYellow);
        // An unknown status has the neutral bitmap, drawn on the same template.
        const TBitmap* neutral = GetKanbanBitmap(kvksUnknown, list.Kind, list.Late, list.Type);
        ASSERT_NE(neutral, nullptr);
        for (const TPoint& point : FillPoints(list))
        {
            EXPECT_EQ(neutral->Canvas().Pixel(point.X, point.Y), KanbanNeutralColor);
        }
        // The corner pixel of the neutral bitmap stays white, as in the template.
        EXPECT_EQ(neutral->Canvas().Pixel(0, 19), clWhite);
    }
}

TEST(KanbanBitmaps, AccessIsChecked)
{
    // Status 5 is outside the list and raises EListError; a kind outside the four raises "Invalid
    // status".
    EXPECT_THROW(GetKanbanBitmap(static_cast<TKVKanbanStatus>(5), kvkkProductionOneTime, false, kvrtNormal),
                 EListError);
    try
    {
        GetKanbanBitmap(kvksEmpty, static_cast<TKVKanbanKind>(4), false, kvrtNormal);
        FAIL();
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), L"Invalid status");
    }
    // Built on first use after the lists were freed.
    FinalizeKanbanBitmaps();
    EXPECT_NE(GetKanbanBitmap(kvksEmpty, kvkkProductionOneTime, false, kvrtNormal), nullptr);
}

TEST(KanbanBitmaps, PictureOfAllListsForPeople)
{
    // Rows: the eight lists; columns: the five statuses and the neutral bitmap; four times enlarged.
    constexpr int kScale = 4;
    // Each cell holds a bitmap scaled four times, 84 x 80, plus 6 pixels of spacing split as a
    // 3-pixel margin on each side.
    constexpr int kCellWidth = 21 * kScale + 6;
    constexpr int kCellHeight = 20 * kScale + 6;
    TBitmap sheet(6 * kCellWidth, 8 * kCellHeight);
    sheet.Canvas().Brush.Color = clWhite;
    sheet.Canvas().FillRect(Rect(0, 0, sheet.Width(), sheet.Height()));
    int row = 0;
    for (const ListCase& list : kLists)
    {
        for (int column = 0; column < 6; ++column)
        {
            const auto status = column < 5 ? static_cast<TKVKanbanStatus>(column) : kvksUnknown;
            const TBitmap* bitmap = GetKanbanBitmap(status, list.Kind, list.Late, list.Type);
            const int x = column * kCellWidth + 3;
            const int y = row * kCellHeight + 3;
            sheet.Canvas().StretchDraw(Rect(x, y, x + 21 * kScale, y + 20 * kScale), *bitmap);
        }
        ++row;
    }
    const std::string path = SaveArtifactPng(sheet, "kanban-bitmaps.png");
    EXPECT_TRUE(std::filesystem::exists(path));
}
} // namespace
