/*
 * Serves the pick-list, lookup-combo and lookup-list adapters. RegisterListAdapterTables binds
 * each adapter's computed properties to the names the tool asks for. Each reader goes through a
 * published property looked up by name. The recording methods turn a parsed mouse message into a
 * dlph_list_select_item script line: the pick list on left button down, by the point's item, and
 * the lookup list on left button up, by its SelectedItem. Handles and descriptions come from the
 * owner where a list answers for the control that owns it.
 */
#include "testagent/MercCustControl.h"

#include "vcl/controls/TWinControl.h"
#include "vcl/db/TDataSet.h"
#include "vcl/forms/AgentProtocol.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/TStringList.h"
#include "vcl/typinfo/TypInfo.h"

namespace
{
// Mouse message numbers compared with the parsed msg: left button down and left button up.
constexpr int WmLButtonDown = 513;
constexpr int WmLButtonUp = 514;

// Each reader gives an empty, null or default result when the object is null, lacks the property,
// or the property has no getter of that kind.
String TextOf(TObject* prmObject, const wchar_t* prmName)
{
    const TPropInfo* info = prmObject != nullptr ? GetPropInfo(*prmObject, prmName) : nullptr;
    return info != nullptr && info->GetStr ? info->GetStr(*prmObject) : String();
}

TObject* ObjectOf(TObject* prmObject, const wchar_t* prmName)
{
    const TPropInfo* info = prmObject != nullptr ? GetPropInfo(*prmObject, prmName) : nullptr;
    return info != nullptr && info->GetObject ? info->GetObject(*prmObject) : nullptr;
}

int OrdinalOf(TObject* prmObject, const wchar_t* prmName, int prmDefault)
{
    const TPropInfo* info = prmObject != nullptr ? GetPropInfo(*prmObject, prmName) : nullptr;
    return info != nullptr && info->GetOrd ? static_cast<int>(info->GetOrd(*prmObject)) : prmDefault;
}

// Gives zero for null and for any component that is not a windowed control.
int HandleOf(const TComponent* prmComponent)
{
    const auto* control = dynamic_cast<const TWinControl*>(prmComponent);
    return control != nullptr ? control->Handle() : 0;
}

// The item under a point of a list: rows of ItemHeight pixels from the top.
int ItemAt(TObject* prmList, int prmY)
{
    const auto* items = dynamic_cast<const TStringList*>(ObjectOf(prmList, L"Items"));
    const int height = OrdinalOf(prmList, L"ItemHeight", 0);
    if (items == nullptr || height <= 0 || prmY < 0)
    {
        return -1;
    }
    // Example: with ItemHeight 16, y 40 gives index 2, kept only while the list holds more than
    // two items.
    const int index = prmY / height;
    return index < items->Count() ? index : -1;
}
} // namespace

void RegisterListAdapterTables()
{
    TPropsOf<TMercPopupListbox>()
        .Text(L"MercDesc", [](TMercPopupListbox& p) { return p.MercDesc(); })
        .Int(L"MercHandle", [](TMercPopupListbox& p) { return p.MercHandle(); })
        .Text(L"Recording", [](TMercPopupListbox& p) { return p.RecordingText(); })
        .Text(L"ItemPoint", [](TMercPopupListbox& p) { return p.ItemPoint(); })
        .Register();
    TPropsOf<TMercDBLookupComboBox>()
        .Text(L"Text", [](TMercDBLookupComboBox& p) { return TextOf(p.Target, L"Text"); })
        .Bool(L"MercEOF", [](TMercDBLookupComboBox& p) { return p.MercEOF(); })
        .Register();
    TPropsOf<TMercDBLookupListBox>()
        .Text(L"Text", [](TMercDBLookupListBox& p) { return TextOf(p.Target, L"SelectedItem"); })
        .Int(L"MercHandle", [](TMercDBLookupListBox& p) { return p.MercHandle(); })
        .Text(L"Recording", [](TMercDBLookupListBox& p) { return p.RecordingText(); })
        .Register();
}

// ---- the pick list

String TMercPopupListbox::MercDesc()
{
    // The owner is reached through the component cast; a null owner or one that is not a control
    // gives an empty description.
    const auto* editor = dynamic_cast<const TControl*>(static_cast<TComponent*>(Target)->Owner());
    return editor != nullptr ? InplaceEditDescription(*editor) : String();
}

int TMercPopupListbox::MercHandle()
{
    // The owning cell editor's handle, or zero when the owner is not a windowed control.
    return HandleOf(static_cast<TComponent*>(Target)->Owner());
}

String TMercPopupListbox::RecordingText()
{
    int msg = 0;
    int wparam = 0;
    int lparam = 0;
    // A failed parse or any message other than left button down records nothing.
    if (!ParseMessageParams(msg, wparam, lparam) || msg != WmLButtonDown)
    {
        return String();
    }
    const auto* items = dynamic_cast<const TStringList*>(ObjectOf(Target, L"Items"));
    const int index = ItemAt(Target, AgentProtocol::PointY(lparam));
    // ItemAt gives -1 whenever Items is missing, so items is indexed only for a valid index; a
    // miss records an empty quoted item.
    return ScriptLine(L"dlph_list_select_item", Quoted(index >= 0 ? (*items)[index] : String()));
}

String TMercPopupListbox::ItemPoint()
{
    const auto* items = dynamic_cast<const TStringList*>(ObjectOf(Target, L"Items"));
    const int height = OrdinalOf(Target, L"ItemHeight", 0);
    if (items == nullptr || height <= 0)
    {
        return L"0;0";
    }
    // "#n" counts from 1; a text is the first equal item.
    const String& wanted = Params[1];
    // Example: "#3" gives index 2, while a bare "#" is looked up as text.
    int index =
        wanted.size() > 1 && wanted[0] == L'#' ? IntArg(wanted.substr(1)) - 1 : items->IndexOf(wanted);
    if (index < 0 || index >= items->Count())
    {
        return L"0;0";
    }
    // The item's top left, index times ItemHeight below the client top, is answered in screen
    // coordinates as "x;y"; every miss answers "0;0".
    const TPoint corner = static_cast<TControl*>(Target)->ClientToScreen(TPoint{0, index * height});
    return IntToStr(corner.X) + L";" + IntToStr(corner.Y);
}

// ---- lookup combo and list boxes

bool TMercDBLookupComboBox::MercEOF()
{
    // Any missing link from ListSource to its DataSet counts as not at end.
    const auto* data = dynamic_cast<const TDataSet*>(ObjectOf(ObjectOf(Target, L"ListSource"), L"DataSet"));
    return data != nullptr && data->Eof();
}

void TMercDBLookupComboBox::GetExtraProperties(int& prmCount, String& prmNames)
{
    // Text is the single extra property; the name list ends with a semicolon.
    prmCount = 1;
    prmNames = L"Text;";
}

int TMercDBLookupListBox::MercHandle()
{
    // The list of a lookup combo box's drop-down answers for the drop-down's owner.
    const TComponent* owner = static_cast<TComponent*>(Target)->Owner();
    // Otherwise the list box answers with its own handle.
    return TMercUnitManger::InheritsFromName(owner, L"TPopupDataList")
               ? HandleOf(owner)
               : HandleOf(static_cast<TComponent*>(Target));
}

String TMercDBLookupListBox::RecordingText()
{
    int msg = 0;
    int wparam = 0;
    int lparam = 0;
    // Unlike the pick list, this records on button up and takes the text from SelectedItem, not
    // from the click point.
    if (!ParseMessageParams(msg, wparam, lparam) || msg != WmLButtonUp)
    {
        return String();
    }
    return ScriptLine(L"dlph_list_select_item", Quoted(TextOf(Target, L"SelectedItem")));
}

void TMercDBLookupListBox::GetExtraProperties(int& prmCount, String& prmNames)
{
    prmCount = 1;
    prmNames = L"Text;";
}
