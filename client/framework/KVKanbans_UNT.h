#pragma once
// The server's kanban codes as the client shows them: kinds, replenishment types and statuses,
// their names and colours, the status bitmaps and the help keywords of a kanban card.
#include "vcl/graphics/TBitmap.h"
#include "vcl/graphics/TColor.h"

#include <cstdint>

enum TKVKanbanKind : std::uint8_t
{
    kvkkProductionOneTime = 0,       // server type 40
    kvkkPurchaseOneTime = 1,         // server type 20
    kvkkProductionReplenishment = 2, // server type 30
    kvkkPurchaseReplenishment = 3    // server type 10
};

enum TKVReplenishmentType : std::uint8_t
{
    kvrtNormal = 0,       // category 10
    kvrtTemporary = 1,    // category 20
    kvrtNoFill = 2,       // category 30
    kvrtNotApplicable = 3 // any other category
};

enum TKVKanbanStatus : std::uint8_t
{
    kvksCompleted = 0,
    kvksShipped = 1,
    kvksInProcess = 2,
    kvksReleased = 3,
    kvksEmpty = 4,
    kvksUnknown = 255 // a status code the client does not know
};

// The colour of the bitmaps of an unknown status.
constexpr TColor KanbanNeutralColor = clGray;

// Raises "Invalid kanban type : " and the type for any other type.
TKVKanbanKind KanbanKindFromType(int Type);
TKVReplenishmentType ReplenishmentTypeFromCategory(int Category);
// kvksUnknown, with an empty name, for a code or kind the client does not know.
TKVKanbanStatus KanbanStatusFromCode(int Code, TKVKanbanKind Kind, String& Name);
// The same without the name, for readers of thousands of kanbans that name none of them.
TKVKanbanStatus KanbanStatusFromCode(int Code, TKVKanbanKind Kind);
void KanbanStatusName(TKVKanbanStatus Status, TKVKanbanKind Kind, String& Name);
void ReplenishmentTypeName(TKVReplenishmentType Type, String& Name);
TColor KanbanStatusColor(TKVKanbanStatus Status, TKVKanbanKind Kind);

// The status bitmap of a card, owned by this unit. An unknown status has a neutral grey bitmap;
// any other status outside the lists raises EListError, a kind outside the four "Invalid status".
TBitmap* GetKanbanBitmap(TKVKanbanStatus Status, TKVKanbanKind Kind, bool Late,
                         TKVReplenishmentType ReplenishmentType);
// The help context of a card; Status is not used.
void GetKanbanHelpKeyword(TKVKanbanStatus Status, TKVKanbanKind Kind, TKVReplenishmentType ReplenishmentType,
                          String& Keyword, bool Late, bool OnHold);

// The eight bitmap lists exist from program start to program end. Building is also done on first
// use, so a bitmap is never asked for before it exists.
void InitializeKanbanBitmaps();
void FinalizeKanbanBitmaps();
