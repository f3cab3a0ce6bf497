/*
 * Registers, once per process, named property tables for the board controls so that code working
 * by property name can read and, where a setter is given, write these controls' values. Each
 * control type gets its own builder chain: every call adds one property with a getter and an
 * optional setter, and Register() ends that chain. Integer and boolean setters all receive a
 * std::int64_t and narrow it to what the control stores. Event properties are listed only by name
 * and type kind, with no accessor.
 */
#include "testagent/MercBoardPropTables.h"

#include "controls/KVBarTree_CMP.h"
#include "controls/KVBitmapLines_CMP.h"
#include "controls/KVBitmapTree_CMP.h"
#include "controls/KVKanbanExplorer_CMP.h"
#include "controls/KVMeter_CMP.h"
#include "controls/KVSequencing_CMP.h"
#include "controls/KVTree_CMP.h"

#include "vcl/controls/TScrollBar.h"
#include "vcl/grids/TStringGrid.h"
#include "vcl/typinfo/TypInfo.h"

// Callers may invoke this any number of times; only the first call builds the tables, and later
// calls return at once.
void RegisterBoardPropTables()
{
    // A function-local static is initialized exactly once, and C++11 makes that initialization
    // thread-safe. Concurrent first callers block until the lambda finishes instead of registering
    // twice.
    static const bool registered = []
    {
        // Bool setters treat any nonzero value as true, so 2 or -1 both turn ShowHint on. The two
        // scroll bars and SelectedKanban are exposed as raw TObject pointers taken from the tree
        // at read time. The On* events carry only the tkMethod kind, so nothing here reads or
        // assigns them.
        TPropsOf<TKVTree>()
            .Bool(
                L"ShowHint", [](TKVTree& t) { return t.ShowHint(); },
                [](TKVTree& t, std::int64_t v) { t.SetShowHint(v != 0); })
            .Object(L"HorizScrollBar", [](TKVTree& t) -> TObject* { return t.HorizScrollBar(); })
            .Object(L"VertiScrollBar", [](TKVTree& t) -> TObject* { return t.VertiScrollBar(); })
            .Other(L"OnPaint", tkMethod)
            .Other(L"OnPaintAxis", tkMethod)
            .Other(L"OnOrganize", tkMethod)
            .Other(L"OnGetHint", tkMethod)
            .Object(L"SelectedKanban", [](TKVTree& t) -> TObject* { return t.SelectedKanban(); })
            .Register();
        // Code passes nullptr as its setter and names its type kind as tkWString explicitly. The
        // two Int entries have no setter, so all three node properties are read-only.
        TPropsOf<TKVTreeNodeShape>()
            .Text(
                L"Code", [](TKVTreeNodeShape& n) { return n.Code(); }, nullptr, tkWString)
            .Int(L"SequenceNumber", [](TKVTreeNodeShape& n) { return n.SequenceNumber; })
            .Int(L"HelpContext", [](TKVTreeNodeShape& n) { return n.HelpContext; })
            .Register();
        // CurrentLine is the only writable integer here, and the cast keeps just the int part of
        // the incoming 64-bit value. The count and list properties are computed by the control on
        // each read.
        TPropsOf<TKVSequencing>()
            .Text(
                L"Header", [](TKVSequencing& s) { return s.Header(); },
                [](TKVSequencing& s, const String& v) { s.SetHeader(v); })
            .Other(L"OnMeterGetHint", tkMethod)
            .Other(L"OnDropNode", tkMethod)
            .Other(L"OnReschedule", tkMethod)
            .Int(
                L"CurrentLine", [](TKVSequencing& s) { return s.CurrentLine; },
                [](TKVSequencing& s, std::int64_t v) { s.CurrentLine = static_cast<int>(v); })
            .Int(L"FlowLineCount", [](TKVSequencing& s) { return s.FlowLineCount(); })
            .Int(L"CurrentLineKanbanCount", [](TKVSequencing& s) { return s.CurrentLineKanbanCount(); })
            .Text(L"CurrentLineKanbanList", [](TKVSequencing& s) { return s.CurrentLineKanbanList(); })
            .Int(L"CurrentLineCapacityUsed", [](TKVSequencing& s) { return s.CurrentLineCapacityUsed(); })
            .Register();
        // Writes go through SetValue rather than a field, so whatever the meter does on a change
        // runs for property writes too.
        TPropsOf<TKVMeter>()
            .Int(
                L"Value", [](TKVMeter& m) { return m.Value(); },
                [](TKVMeter& m, std::int64_t v) { m.SetValue(static_cast<int>(v)); })
            .Register();
        // Capacity is a plain field written directly; KanbanCount and KanbanList have no setter
        // and are computed on each read.
        TPropsOf<TKVKanbanExplorer>()
            .Text(
                L"Header", [](TKVKanbanExplorer& e) { return e.Header(); },
                [](TKVKanbanExplorer& e, const String& v) { e.SetHeader(v); })
            .Other(L"OnDropNode", tkMethod)
            .Int(
                L"Capacity", [](TKVKanbanExplorer& e) { return e.Capacity; },
                [](TKVKanbanExplorer& e, std::int64_t v) { e.Capacity = static_cast<int>(v); })
            .Int(L"KanbanCount", [](TKVKanbanExplorer& e) { return e.KanbanCount(); })
            .Text(L"KanbanList", [](TKVKanbanExplorer& e) { return e.KanbanList(); })
            .Register();
        // LeftAxis returns the address of the object that LeftAxis() refers to, so the pointer
        // stays valid only while the chart itself lives.
        TPropsOf<TKVBarTree>()
            .Object(L"LeftAxis", [](TKVBarTree& b) -> TObject* { return &b.LeftAxis(); })
            .Text(
                L"LeftAxisText", [](TKVBarTree& b) { return b.LeftAxisText(); },
                [](TKVBarTree& b, const String& v) { b.SetLeftAxisText(v); })
            .Bool(
                L"ReadOnly", [](TKVBarTree& b) { return b.ReadOnly; },
                [](TKVBarTree& b, std::int64_t v) { b.ReadOnly = v != 0; })
            .Other(L"OnDropBar", tkMethod)
            .Other(L"OnEndDropBar", tkMethod)
            // Through the chart's setter, which tells its owner.
            .Int(
                L"Tag", [](TKVBarTree& b) { return b.GetTag(); },
                [](TKVBarTree& b, std::int64_t v) { b.SetTag(static_cast<int>(v)); })
            .Register();
        // Several values are plain fields (PageHeight, VisibleLinesCount, CurrentLine), while
        // CurrentVisibleLine goes through its own getter and setter pair. The Selected* and
        // CurrentLine* entries are read-only views of the current selection and line.
        TPropsOf<TKVBitmapLines>()
            .Object(L"StringGrid", [](TKVBitmapLines& l) -> TObject* { return l.StringGrid(); })
            .Bool(
                L"ShowEmptyLines", [](TKVBitmapLines& l) { return l.ShowEmptyLines(); },
                [](TKVBitmapLines& l, std::int64_t v) { l.SetShowEmptyLines(v != 0); })
            .Int(
                L"PageHeight", [](TKVBitmapLines& l) { return l.PageHeight; },
                [](TKVBitmapLines& l, std::int64_t v) { l.PageHeight = static_cast<int>(v); })
            .Int(L"TotalLineCount", [](TKVBitmapLines& l) { return l.TotalLineCount(); })
            .Int(
                L"VisibleLinesCount", [](TKVBitmapLines& l) { return l.VisibleLinesCount; },
                [](TKVBitmapLines& l, std::int64_t v) { l.VisibleLinesCount = static_cast<int>(v); })
            .Text(L"SelectedKanbanCode", [](TKVBitmapLines& l) { return l.SelectedKanbanCode(); })
            .Int(L"SelectedKanbanSeqNo", [](TKVBitmapLines& l) { return l.SelectedKanbanSeqNo(); })
            .Int(L"SelectedKanbanStatus", [](TKVBitmapLines& l) { return l.SelectedKanbanStatus(); })
            .Int(L"CurrentLineKanbanCount", [](TKVBitmapLines& l) { return l.CurrentLineKanbanCount(); })
            .Int(
                L"CurrentLine", [](TKVBitmapLines& l) { return l.CurrentLine; },
                [](TKVBitmapLines& l, std::int64_t v) { l.CurrentLine = static_cast<int>(v); })
            .Int(
                L"CurrentVisibleLine", [](TKVBitmapLines& l) { return l.CurrentVisibleLine(); },
                [](TKVBitmapLines& l, std::int64_t v) { l.SetCurrentVisibleLine(static_cast<int>(v)); })
            .Text(L"CurrentLineKanbanList", [](TKVBitmapLines& l) { return l.CurrentLineKanbanList(); })
            .Int(L"SelectedKanbanColor", [](TKVBitmapLines& l) { return l.SelectedKanbanColor(); })
            .Register();
        // Enum setters cast the raw index straight to the enum, so each name list must follow the
        // enum's own value order. For example, writing 2 to CellAlignment passes TAlignment(2),
        // which must be the value the third name, taCenter, stands for.
        TPropsOf<TKVBitmapTree>()
            .Enum(
                L"CellAlignment", {L"taLeftJustify", L"taRightJustify", L"taCenter"},
                [](TKVBitmapTree& t) { return t.CellAlignment(); },
                [](TKVBitmapTree& t, std::int64_t v) { t.SetCellAlignment(static_cast<TAlignment>(v)); })
            .Enum(
                L"TreeOrientation", {L"kvtoTopBottom", L"kvtoLeftRight"},
                [](TKVBitmapTree& t) { return t.TreeOrientation(); },
                [](TKVBitmapTree& t, std::int64_t v)
                { t.SetTreeOrientation(static_cast<TKVTreeOrientation>(v)); })
            .Int(
                L"HorizontalCellSpace", [](TKVBitmapTree& t) { return t.HorizontalCellSpace; },
                [](TKVBitmapTree& t, std::int64_t v) { t.HorizontalCellSpace = static_cast<int>(v); })
            .Int(
                L"VerticalCellSpace", [](TKVBitmapTree& t) { return t.VerticalCellSpace; },
                [](TKVBitmapTree& t, std::int64_t v) { t.VerticalCellSpace = static_cast<int>(v); })
            .Int(L"ChildCount", [](TKVBitmapTree& t) { return t.ChildCount(); })
            .Int(L"ParentCount", [](TKVBitmapTree& t) { return t.ParentCount(); })
            .Text(L"ChildsList", [](TKVBitmapTree& t) { return t.ChildsList(); })
            .Text(L"ParentsList", [](TKVBitmapTree& t) { return t.ParentsList(); })
            .Register();
        // The value only serves to trigger the one-time initialization; the cast to void below
        // keeps the otherwise unused static from raising a compiler warning.
        return true;
    }();
    (void)registered;
}
