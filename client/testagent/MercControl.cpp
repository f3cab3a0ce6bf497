/*
 * Implements the per-request proxy that reads, writes, types and lists a target control's
 * published properties through the type information tables, and the manager that picks a proxy for
 * a control. SplitParams first strips a request path of its ";" arguments. The path is then
 * resolved one dotted segment at a time: a segment is tried on the proxy's own class
 * (adapter-computed properties) unless IsTargetOnlyName forbids it, then on Target, and a segment
 * that is no property is tried as a child name. Target, PropKind and Params are state kept between
 * calls, so Attach comes first, and reading through an object or NavigateTo moves Target for the
 * calls that follow. The manager registers the layer and proxy tables on first use, then asks its
 * factories in registration order.
 */
#include "testagent/MercControl.h"

#include "vcl/controls/TWinControl.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/typinfo/ColorNames.h"
#include "vcl/typinfo/LayerPropTables.h"
#include "vcl/typinfo/TypInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Splits at the first prmSeparator: prmText keeps what is before it, the rest is returned.
String CutAt(String& prmText, wchar_t prmSeparator)
{
    // Example: "Font.Style" leaves "Font" in prmText and returns "Style"; with no separator the
    // text is untouched and the returned rest is empty.
    const std::size_t at = prmText.find(prmSeparator);
    if (at == String::npos)
    {
        return String();
    }
    String rest = prmText.substr(at + 1);
    prmText.resize(at);
    return rest;
}

// The target's integer property of that name, shown by prmShow; empty when it has none.
String ShownOrdinal(TObject* prmTarget, const wchar_t* prmName, String (*prmShow)(int))
{
    // Reads through the property's ordinal getter, so a colour or cursor kept as an integer can be
    // turned into a name; a missing target, property or getter gives empty rather than a number.
    const TPropInfo* info = prmTarget != nullptr ? GetPropInfo(*prmTarget, prmName) : nullptr;
    if (info == nullptr || !info->GetOrd)
    {
        return String();
    }
    return prmShow(static_cast<int>(info->GetOrd(*prmTarget)));
}

// A float written and read back through a property that keeps it as a float may differ in its
// last bits.
bool SameFloat(double prmRead, double prmWritten)
{
    // The tolerance is relative above 1 and absolute below it: writing 1000.0 accepts a read
    // within 1e-6, writing 0.5 within 1e-9.
    return std::fabs(prmRead - prmWritten) <= 1e-9 * std::max(1.0, std::fabs(prmWritten));
}

String ShowColor(int prmValue)
{
    return ColorToString(static_cast<TColor>(prmValue));
}

String ShowCursor(int prmValue)
{
    return CursorToString(static_cast<TCursor>(prmValue));
}

// Called once from MercUnitManager. These names are published on the proxy class, so GetValue
// finds them through OwnProperty before it reaches the target, and the colour and cursor ones come
// back as names through ColorToString and CursorToString.
void RegisterProxyTable()
{
    // Read only: the values are the target's, and a write would change nothing.
    TPropsOf<TMercControl>()
        .Text(L"MercTag",
              [](TMercControl& p)
              {
                  String tag;
                  // GetMercTag is virtual, so an adapter's own tag rule applies here too.
                  p.GetMercTag(tag);
                  return tag;
              })
        .Text(L"Color", [](TMercControl& p) { return ShownOrdinal(p.Target, L"Color", ShowColor); })
        .Text(L"FixedColor", [](TMercControl& p) { return ShownOrdinal(p.Target, L"FixedColor", ShowColor); })
        .Text(L"Cursor", [](TMercControl& p) { return ShownOrdinal(p.Target, L"Cursor", ShowCursor); })
        .Text(L"DragCursor",
              [](TMercControl& p) { return ShownOrdinal(p.Target, L"DragCursor", ShowCursor); })
        .Register();
}
} // namespace

TMercControl::TMercControl(TComponent* prmOwner) : TControl(prmOwner) {}

// The hook FindChildControl tries first; adapters override it to resolve names within objects they
// know, such as indexed collection items.
TObject* TMercControl::FindChild(TObject*, const String&)
{
    return nullptr;
}

void TMercControl::Attach(TObject* prmControl)
{
    Target = prmControl;
    // PropKind 0 and an empty Params[0] mean no property has been navigated to yet; Describe
    // relies on that to add the adapter's extra properties.
    PropKind = 0;
    Params[0].clear();
}

void TMercControl::SplitParams(String& prmPath)
{
    // Example: "CellData;#3;Name" leaves "CellData" as the path and sets Params[1] to "#3" and
    // Params[2] to "Name"; slots past the arguments given are left as they were.
    const std::size_t at = prmPath.find(L';');
    if (at == String::npos)
    {
        return;
    }
    String rest = prmPath.substr(at + 1);
    prmPath.resize(at);
    // The loop stops at the tenth slot, which takes the text only up to the next ";".
    for (int i = 1; i <= MaxParams; ++i)
    {
        const std::size_t next = rest.find(L';');
        Params[i] = rest.substr(0, next);
        if (next == String::npos)
        {
            break;
        }
        rest.erase(0, next + 1);
    }
}

int TMercControl::IntArg(const String& prmText)
{
    int value = 0;
    // A failed conversion comes back as NoNumber, so callers compare with that value instead of
    // checking a flag.
    return TryStrToInt(prmText, value) ? value : NoNumber;
}

double TMercControl::FloatArg(const String& prmText)
{
    double value = 0;
    // Parsed with FormatSettings(), so the decimal separator follows those settings.
    return TryStrToFloat(prmText, value, FormatSettings()) ? value : NoNumber;
}

bool TMercControl::ParseMessageParams(int& prmMsg, int& prmWParam, int& prmLParam)
{
    prmMsg = IntArg(Params[2]);
    prmWParam = IntArg(Params[3]);
    prmLParam = IntArg(Params[4]);
    // The message number is not checked here: a non-number arrives as NoNumber and matches no
    // message constant.
    return prmWParam != NoNumber && prmLParam != NoNumber;
}

bool TMercControl::IsTargetOnlyName(const String& prmName)
{
    // Any name with "[" is an indexed child such as "CONTROL[0]", which only FindChildControl on
    // the target resolves.
    return prmName == L"Left" || prmName == L"Top" || prmName == L"Width" || prmName == L"Height" ||
           prmName == L"Hint" || prmName.find(L'[') != String::npos;
}

const TPropInfo* TMercControl::OwnProperty(const String& prmName) const
{
    // The search is bounded at TControl, so only properties published below it in the proxy's
    // hierarchy are found.
    return GetPropInfo(ClassInfo(), prmName, &TControl::StaticClassInfo());
}

void TMercControl::GetValue(String prmPath, bool& prmFound, String& prmValue)
{
    // Arguments are split off before any lookup, so the path names only the property.
    SplitParams(prmPath);
    prmValue.clear();
    prmFound = false;
    // A proxy property that reads as empty falls through to the target as well, so an empty
    // computed value and a missing one look alike to the caller.
    if (!IsTargetOnlyName(prmPath))
    {
        ReadProperty(this, prmPath, prmValue, prmFound);
    }
    if (prmValue.empty())
    {
        ReadProperty(Target, prmPath, prmValue, prmFound);
    }
}

void TMercControl::ReadProperty(TObject* prmObject, String prmPath, String& prmValue, bool& prmFound)
{
    prmValue.clear();
    if (prmObject == nullptr)
    {
        return;
    }
    // Only the first segment is looked up on prmObject; rest is passed on to a child object, names
    // a set member, or continues below a class property.
    const String rest = CutAt(prmPath, L'.');
    const TPropInfo* info = prmObject == this ? OwnProperty(prmPath) : GetPropInfo(*prmObject, prmPath);
    if (info == nullptr)
    {
        if (prmObject == this)
        {
            return;
        }
        // A segment that is no property may be a child name. Example: "PARENT.Caption" finds the
        // parent, then reads Caption on it.
        if (TObject* child = FindChildControl(prmObject, prmPath))
        {
            ReadProperty(child, rest, prmValue, prmFound);
        }
        return;
    }
    switch (info->Kind)
    {
    case tkInteger:
        if (info->GetOrd)
        {
            prmValue = IntToStr(info->GetOrd(*prmObject));
        }
        break;
    case tkEnumeration:
        if (info->GetOrd)
        {
            const std::int64_t ordinal = info->GetOrd(*prmObject);
            // Example: ordinal 2 with names a, b, c gives "c"; an ordinal outside the names falls
            // back to its number.
            prmValue = ordinal >= 0 && ordinal < static_cast<std::int64_t>(info->ValueNames.size())
                           ? info->ValueNames[static_cast<std::size_t>(ordinal)]
                           : IntToStr(ordinal);
        }
        break;
    case tkFloat:
        if (info->GetFloat)
        {
            prmValue = FloatToStr(info->GetFloat(*prmObject));
        }
        break;
    case tkString:
    case tkLString:
        if (info->GetStr)
        {
            prmValue = info->GetStr(*prmObject);
        }
        break;
    case tkSet:
        // A set is not read as a whole: rest names the member, as in "Font.Style.fsBold".
        SetMemberText(*info, prmObject, rest, prmValue);
        break;
    case tkClass:
    {
        // An unassigned object answers empty and not found.
        TObject* held = info->GetObject ? info->GetObject(*prmObject) : nullptr;
        if (held != nullptr)
        {
            // Descending sets Target to the held object, so the proxy stays on it after this call,
            // and GetValue starts over on the remaining path, including the proxy's own
            // properties.
            Target = held;
            GetValue(rest, prmFound, prmValue);
        }
        return;
    }
    default:
        break;
    }
    // Every kind that reaches here counts as found, even when its getter is missing and the value
    // stays empty.
    prmFound = true;
}

void TMercControl::SetMemberText(const TPropInfo& prmProperty, TObject* prmObject,
                                 const String& prmMemberName, String& prmText)
{
    prmText = L"Err";
    // Bit i of the ordinal is member i, so only the first 32 names are checked. Example: ordinal 5
    // (binary 101) makes members 0 and 2 "True"; an unknown member name leaves "Err".
    for (std::size_t i = 0; i < prmProperty.ValueNames.size() && i < 32; ++i)
    {
        if (AnsiSameText(prmProperty.ValueNames[i], prmMemberName))
        {
            const std::int64_t bits = prmProperty.GetOrd ? prmProperty.GetOrd(*prmObject) : 0;
            prmText = (bits >> i) & 1 ? L"True" : L"False";
            return;
        }
    }
}

TObject* TMercControl::FindChildControl(TObject* prmObject, String prmName)
{
    if (prmObject == nullptr)
    {
        return nullptr;
    }
    // The adapter's hook gets the whole name, brackets included, before the built-in names are
    // tried.
    if (TObject* child = FindChild(prmObject, prmName))
    {
        return child;
    }
    int index = -1;
    const std::size_t open = prmName.find(L'[');
    if (open != String::npos)
    {
        const std::size_t close = prmName.find(L']', open);
        // Example: "CONTROL[3]" gives index 3 and name "CONTROL"; a missing "]" reads to the end,
        // and an index that is no number becomes NoNumber, which fails the index >= 0 check below.
        index = IntArg(prmName.substr(open + 1, close == String::npos ? String::npos : close - open - 1));
        prmName.resize(open);
    }
    if (AnsiSameText(prmName, L"PARENT"))
    {
        // A window has no parent: nothing, not a dereference.
        const auto* control = dynamic_cast<const TControl*>(prmObject);
        return control != nullptr ? control->Parent() : nullptr;
    }
    if (AnsiSameText(prmName, L"CONTROL") && index >= 0)
    {
        const auto* control = dynamic_cast<const TWinControl*>(prmObject);
        // Uses the window's child list; an index at or past ControlCount gives nullptr.
        return control != nullptr && index < control->ControlCount() ? control->Controls(index) : nullptr;
    }
    return nullptr;
}

void TMercControl::SetValue(String prmPath, const String& prmValueText, String& prmEcho)
{
    SplitParams(prmPath);
    prmEcho.clear();
    // A property of the proxy's own ends the write there, written or not.
    if (!IsTargetOnlyName(prmPath) && WriteProperty(this, prmPath, prmValueText, prmEcho))
    {
        return;
    }
    // Reached when the name is target-only or the proxy lacks the property; the result is not
    // needed, since prmEcho already tells the caller.
    WriteProperty(Target, prmPath, prmValueText, prmEcho);
}

bool TMercControl::WriteProperty(TObject* prmObject, String prmPath, const String& prmValueText,
                                 String& prmEcho)
{
    prmEcho.clear();
    if (prmObject == nullptr)
    {
        return false;
    }
    // Only the first segment is looked up; anything after a dot is dropped.
    CutAt(prmPath, L'.');
    const TPropInfo* info = prmObject == this ? OwnProperty(prmPath) : GetPropInfo(*prmObject, prmPath);
    if (info == nullptr)
    {
        return false;
    }
    // Echoed only once the value reads back as written: a control may bound or refuse it.
    switch (info->Kind)
    {
    case tkInteger:
    case tkEnumeration:
    {
        const int value = IntArg(prmValueText);
        // An enumeration takes only the ordinals of its values.
        const bool inRange =
            info->Kind != tkEnumeration || (value >= 0 && value < static_cast<int>(info->ValueNames.size()));
        // Example: an enumeration with three names accepts "2" and refuses "3" or "-1"; "-999" is
        // refused as NoNumber, even for a plain integer.
        if (value != NoNumber && inRange && info->SetOrd)
        {
            info->SetOrd(*prmObject, value);
            // A property that does not promise to read back, or has no getter, is echoed without a
            // check.
            if (!info->ReadsBack || !info->GetOrd || info->GetOrd(*prmObject) == value)
            {
                prmEcho = prmValueText;
            }
        }
        break;
    }
    case tkFloat:
    {
        double value = 0;
        if (info->SetFloat && TryStrToFloat(prmValueText, value, FormatSettings()))
        {
            info->SetFloat(*prmObject, value);
            if (!info->ReadsBack || !info->GetFloat || SameFloat(info->GetFloat(*prmObject), value))
            {
                prmEcho = prmValueText;
            }
        }
        break;
    }
    case tkString:
    case tkLString:
    case tkWString:
        if (info->SetStr)
        {
            info->SetStr(*prmObject, prmValueText);
            if (!info->ReadsBack || !info->GetStr || info->GetStr(*prmObject) == prmValueText)
            {
                prmEcho = prmValueText;
            }
        }
        break;
    default:
        break; // sets, objects, events: nothing is written, so nothing is echoed
    }
    // True means the property exists, written or not; that is what makes SetValue stop at a
    // property of the proxy's own.
    return true;
}

void TMercControl::GetPropertyType(const String& prmPath, String& prmTypeName)
{
    // Types resolve on the target alone, never on the proxy's computed properties.
    TypeNameOf(Target, prmPath, prmTypeName);
}

void TMercControl::TypeNameOf(TObject* prmObject, const String& prmPath, String& prmTypeName)
{
    prmTypeName.clear();
    if (prmObject == nullptr)
    {
        return;
    }
    String name = prmPath;
    const bool nested = name.find(L'.') != String::npos;
    const String rest = CutAt(name, L'.');
    const TPropInfo* info = GetPropInfo(*prmObject, name);
    if (info == nullptr)
    {
        return;
    }
    // A plain name gives the kind's name; a dotted one follows only a class property, so
    // "Font.Size" types Size on the Font object and a non-class first segment leaves the name
    // empty.
    if (!nested)
    {
        prmTypeName = TypeKindName(info->Kind);
    }
    else if (info->Kind == tkClass && info->GetObject)
    {
        TypeNameOf(info->GetObject(*prmObject), rest, prmTypeName);
    }
}

bool TMercControl::NavigateTo(const String& prmPath)
{
    String name = prmPath;
    // The recursion navigates the first segment, moving Target when it is an object, before the
    // remainder is looked up on the new Target; its result is ignored, so a failed first step
    // leaves Target where it was.
    if (name.find(L'.') != String::npos)
    {
        const String rest = CutAt(name, L'.');
        NavigateTo(name);
        name = rest;
    }
    const TPropInfo* info = Target != nullptr ? GetPropInfo(*Target, name) : nullptr;
    if (info == nullptr)
    {
        return false;
    }
    // PropKind and Params[0] record the last property reached, which Describe reads to list a
    // set's members.
    PropKind = info->Kind;
    Params[0] = info->Name;
    if (info->Kind == tkClass)
    {
        Target = info->GetObject ? info->GetObject(*Target) : nullptr;
        return Target != nullptr;
    }
    return true;
}

void TMercControl::Describe(String& prmText)
{
    if (PropKind == tkSet)
    {
        ListSetMembers(Target, Params[0], prmText);
        return;
    }
    int count = 0;
    String names;
    ListProperties(Target, count, names);
    // Extra properties are added only while nothing has been navigated to, that is, when the
    // control itself is described.
    if (Params[0].empty())
    {
        int extraCount = 0;
        String extraNames;
        GetExtraProperties(extraCount, extraNames);
        count += extraCount;
        names += extraNames;
    }
    // Example: properties A and B give "2;A;B;".
    prmText = IntToStr(count) + L";" + names + L";";
}

void TMercControl::ListProperties(TObject* prmObject, int& prmCount, String& prmNames)
{
    prmCount = 0;
    prmNames.clear();
    if (prmObject == nullptr)
    {
        return;
    }
    for (const TPropInfo* info : GetPropList(*prmObject))
    {
        ++prmCount;
        prmNames += info->Name + L";";
    }
}

void TMercControl::ListSetMembers(TObject* prmObject, const String& prmPropertyName, String& prmText)
{
    const TPropInfo* info = prmObject != nullptr ? GetPropInfo(*prmObject, prmPropertyName) : nullptr;
    prmText.clear();
    if (info == nullptr)
    {
        return;
    }
    // Example: members x and y give "2;x;y;;", the last ";" closing the list.
    prmText = IntToStr(static_cast<std::int64_t>(info->ValueNames.size())) + L";";
    for (const String& name : info->ValueNames)
    {
        prmText += name + L";";
    }
    prmText += L";";
}

void TMercControl::GetExtraProperties(int& prmCount, String& prmNames)
{
    prmCount = 0;
    prmNames.clear();
}

void TMercControl::GetMercTag(String& prmTag)
{
    // A non-empty Caption is preferred, then Name; a target with neither gives an empty tag.
    const TPropInfo* caption = Target != nullptr ? GetPropInfo(*Target, L"Caption") : nullptr;
    if (caption != nullptr && caption->GetStr)
    {
        prmTag = caption->GetStr(*Target);
        if (!prmTag.empty())
        {
            return;
        }
    }
    const TPropInfo* name = Target != nullptr ? GetPropInfo(*Target, L"Name") : nullptr;
    prmTag = name != nullptr && name->GetStr ? name->GetStr(*Target) : String();
}

void TMercUnitManger::RegisterFactory(TMercProxyFactory prmFactory)
{
    if (FactoryCount() < MaxFactories)
    {
        factories_.push_back(std::move(prmFactory));
    }
}

bool TMercUnitManger::InheritsFromName(const TObject* prmControl, const String& prmClassName)
{
    // Walks the parent chain by class name, so a subclass of TDBGrid also matches "TDBGrid"; a
    // null control matches nothing.
    for (const TClassInfo* cls = prmControl != nullptr ? &prmControl->ClassInfo() : nullptr; cls != nullptr;
         cls = cls->Parent)
    {
        if (AnsiSameText(cls->Name, prmClassName))
        {
            return true;
        }
    }
    return false;
}

void TMercUnitManger::CreateProxy(TControl* prmControl, TMercControl*& prmProxy)
{
    prmProxy = nullptr;
    for (const TMercProxyFactory& factory : factories_)
    {
        // Factories run in registration order and the first that sets prmProxy wins; when none
        // does, the plain proxy still gives property access.
        factory(prmControl, prmProxy);
        if (prmProxy != nullptr)
        {
            return;
        }
    }
    prmProxy = new TMercControl(Application);
}

TMercUnitManger& MercUnitManager()
{
    // The static's initializer runs on the first call only, so both tables are registered before
    // any proxy is made through the returned manager.
    static TMercUnitManger manager = []
    {
        RegisterLayerPropTables();
        RegisterProxyTable();
        return TMercUnitManger();
    }();
    return manager;
}
