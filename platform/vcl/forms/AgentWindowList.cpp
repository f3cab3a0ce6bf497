#include "vcl/forms/AgentWindowList.h"

#include "vcl/controls/QtControls.h"
#include "vcl/controls/QtMenus.h"
#include "vcl/controls/TMainMenu.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TWinControl.h"
#include "vcl/forms/TAgentInput.h"
#include "vcl/forms/TForm.h"
#include "vcl/rtl/NumberText.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace
{
String OneLine(String prmText)
{
    std::replace_if(
        prmText.begin(), prmText.end(), [](wchar_t ch) { return ch == L'\t' || ch == L'\r' || ch == L'\n'; },
        L' ');
    return prmText;
}

String Flag(bool prmValue)
{
    return prmValue ? L"1" : L"0";
}

// Where a control's client area lies in its window's client area (a form's, below its menu bar):
// the tool converts points between controls of one window with it.
QRect PlaceInWindow(const TControl& prmControl, const QWidget& prmWindowClient)
{
    const QWidget* client = ClientAreaOf(prmControl);
    if (client == nullptr)
    {
        return QRect();
    }
    // The window itself, and what lies outside its client area (its menu bar), start at 0, 0.
    if (!prmWindowClient.isAncestorOf(client))
    {
        return QRect(QPoint(0, 0), client->size());
    }
    return QRect(client->mapTo(&prmWindowClient, QPoint(0, 0)), client->size());
}

void ListControl(const TControl& prmControl, const String& prmHandle, int prmParent, int prmIndex,
                 const QWidget& prmWindowClient, String& prmText)
{
    const QRect place = PlaceInWindow(prmControl, prmWindowClient);
    prmText += prmHandle + L"\t" + IntToStr(prmParent) + L"\t" + prmControl.ClassName() + L"\t" +
               OneLine(prmControl.Name()) + L"\t" + OneLine(prmControl.Caption()) + L"\t" +
               Flag(prmControl.Visible()) + L"\t" + IntToStr(prmIndex) + L"\t" + IntToStr(place.x()) + L"\t" +
               IntToStr(place.y()) + L"\t" + IntToStr(place.width()) + L"\t" + IntToStr(place.height()) +
               L"\n";
    const auto* windowed = dynamic_cast<const TWinControl*>(&prmControl);
    if (windowed == nullptr)
    {
        return;
    }
    for (int i = 0; i < windowed->ControlCount(); ++i)
    {
        const TControl* child = windowed->Controls(i);
        const auto* windowedChild = dynamic_cast<const TWinControl*>(child);
        // A control without a window of its own is named through its parent and its place there.
        const String handle = windowedChild != nullptr ? IntToStr(windowedChild->Handle())
                                                       : IntToStr(windowed->Handle()) + L":" + IntToStr(i);
        ListControl(*child, handle, windowed->Handle(), i, prmWindowClient, prmText);
    }
}

// A main menu's submenus are prepared first, as their opening prepares them, so that their items
// read as the user sees them once opened; a popup menu's items read as its last opening left them
// (what it decides there depends on where it opens). An item under a hidden one is not visible:
// nothing opens it.
void ListItems(TMenuItem& prmLevel, const String& prmPrefix, const String& prmLead, bool prmPrepare,
               bool prmShown, String& prmText)
{
    for (int i = 0; i < prmLevel.Count(); ++i)
    {
        TMenuItem* item = prmLevel.Items(i);
        if (item->IsLine())
        {
            continue;
        }
        const String path = prmPrefix + StripAccelerator(item->Caption());
        const bool shown = prmShown && item->Visible();
        prmText += prmLead + OneLine(path) + L"\t" + Flag(shown) + L"\t" + Flag(item->Enabled()) + L"\n";
        if (prmPrepare && item->Count() > 0)
        {
            item->PrepareSubmenu();
        }
        ListItems(*item, path + L"|", prmLead, prmPrepare, shown, prmText);
    }
}

void ListPopups(const TComponent& prmOwner, int prmWindow, String& prmText)
{
    for (int i = 0; i < prmOwner.ComponentCount(); ++i)
    {
        const TComponent* component = prmOwner.Components(i);
        if (const auto* popup = dynamic_cast<const TPopupMenu*>(component))
        {
            ListItems(*popup->Items(), String(),
                      L"popup\t" + IntToStr(prmWindow) + L"\t" + popup->ClassName() + L"\t" +
                          OneLine(popup->Name()) + L"\t",
                      false, true, prmText);
        }
        ListPopups(*component, prmWindow, prmText);
    }
}
} // namespace

String AgentWindowList()
{
    std::vector<const TWinControl*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        const auto* control = dynamic_cast<const TWinControl*>(ControlFromWidget(widget));
        if (control != nullptr && ControlWidget(*control) == widget)
        {
            windows.push_back(control);
        }
    }
    std::sort(windows.begin(), windows.end(), [](auto* a, auto* b) { return a->Handle() < b->Handle(); });
    String text;
    for (const TWinControl* window : windows)
    {
        ListControl(*window, IntToStr(window->Handle()), 0, -1, *ClientAreaOf(*window), text);
    }
    for (const TWinControl* window : windows)
    {
        const auto* form = dynamic_cast<const TForm*>(window);
        if (form == nullptr)
        {
            continue;
        }
        if (const TMainMenu* menu = form->Menu())
        {
            ListItems(*menu->Items(), String(),
                      L"menu\t" + IntToStr(form->Handle()) + L"\t" + menu->ClassName() + L"\t" +
                          OneLine(menu->Name()) + L"\t",
                      true, true, text);
        }
        ListPopups(*form, form->Handle(), text);
    }
    return text;
}
