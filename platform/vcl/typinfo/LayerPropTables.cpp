/*
 * Registers the property tables of the base component, the font, the controls, the edit, combo and
 * memo boxes, the buttons, the form, its size constraints and the date picker, then the grids'
 * tables. Each table lists only what its class adds; a lookup climbs the parent links, so an edit
 * also finds Left from the control table and Name from the component table. The work sits in the
 * initializer of a function-local static, so only the first call registers and later calls just
 * return.
 */
#include "vcl/typinfo/LayerPropTables.h"

#include "vcl/controls/TButton.h"
#include "vcl/controls/TButtonControl.h"
#include "vcl/controls/TComboBox.h"
#include "vcl/controls/TDateTimePicker.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TMemo.h"
#include "vcl/controls/TPopupMenu.h"
#include "vcl/controls/TSpeedButton.h"
#include "vcl/forms/TForm.h"
#include "vcl/typinfo/TypInfo.h"

#include <cmath>

void RegisterLayerPropTables()
{
    // C++ runs this initializer once even when two threads call at the same moment; if it throws,
    // the static stays uninitialized and the next call runs it again.
    static const bool registered = []
    {
        // Tag is stored as intptr_t, so the 64-bit value the agent writes is narrowed to that
        // width.
        TPropsOf<TComponent>()
            .Text(
                L"Name", [](TComponent& c) { return c.Name(); },
                [](TComponent& c, const String& v) { c.SetName(v); })
            .Int(
                L"Tag", [](TComponent& c) { return c.Tag; },
                [](TComponent& c, std::int64_t v) { c.Tag = static_cast<std::intptr_t>(v); })
            .Register();
        // Color is written by casting the raw number to TColor, so the agent sends the same number
        // it reads.
        TPropsOf<TFont>()
            .Int(
                L"Color", [](TFont& f) { return f.Color; },
                [](TFont& f, std::int64_t v) { f.Color = static_cast<TColor>(v); })
            .Int(
                L"Size", [](TFont& f) { return f.Size; },
                [](TFont& f, std::int64_t v) { f.Size = static_cast<int>(v); })
            .Text(
                L"Name", [](TFont& f) { return f.Name; }, [](TFont& f, const String& v) { f.Name = v; })
            .Set(L"Style", {L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"},
                 [](TFont& f)
                 {
                     // Element i of the names list is bit i. With bold and underline set, elements
                     // 0 and 2 give 1 | 4 = 5.
                     std::int64_t bits = 0;
                     // The loop relies on TFontStyle's four values being 0 to 3, in the same order
                     // as the names above.
                     for (int i = 0; i < 4; ++i)
                     {
                         if (f.Style.Contains(static_cast<TFontStyle>(i)))
                         {
                             bits |= std::int64_t{1} << i;
                         }
                     }
                     // Style has no setter, so the agent can read a font's style but not change
                     // it.
                     return bits;
                 })
            .Register();
        // Font is the control's own object, taken by address, so it is never nullptr; the
        // const_cast is needed because Font() hands out a const reference while the table returns
        // a writable object pointer. PopupMenu may be nullptr. OnClick is only named as tkMethod:
        // it has no accessor, so it can be neither read nor written.
        TPropsOf<TControl>()
            .Int(
                L"Left", [](TControl& c) { return c.Left(); },
                [](TControl& c, std::int64_t v) { c.SetLeft(static_cast<int>(v)); })
            .Int(
                L"Top", [](TControl& c) { return c.Top(); },
                [](TControl& c, std::int64_t v) { c.SetTop(static_cast<int>(v)); })
            .Int(
                L"Width", [](TControl& c) { return c.Width(); },
                [](TControl& c, std::int64_t v) { c.SetWidth(static_cast<int>(v)); })
            .Int(
                L"Height", [](TControl& c) { return c.Height(); },
                [](TControl& c, std::int64_t v) { c.SetHeight(static_cast<int>(v)); })
            .Text(
                L"Hint", [](TControl& c) { return c.Hint(); },
                [](TControl& c, const String& v) { c.SetHint(v); })
            .Bool(
                L"ShowHint", [](TControl& c) { return c.ShowHint(); },
                [](TControl& c, std::int64_t v) { c.SetShowHint(v != 0); })
            .Text(
                L"Caption", [](TControl& c) { return c.Caption(); },
                [](TControl& c, const String& v) { c.SetCaption(v); })
            .Bool(
                L"Enabled", [](TControl& c) { return c.Enabled(); },
                [](TControl& c, std::int64_t v) { c.SetEnabled(v != 0); })
            .Bool(
                L"Visible", [](TControl& c) { return c.Visible(); },
                [](TControl& c, std::int64_t v) { c.SetVisible(v != 0); })
            .Int(
                L"Color", [](TControl& c) { return c.Color(); },
                [](TControl& c, std::int64_t v) { c.SetColor(static_cast<TColor>(v)); })
            .Int(
                L"Cursor", [](TControl& c) { return c.Cursor(); },
                [](TControl& c, std::int64_t v) { c.SetCursor(static_cast<TCursor>(v)); })
            .Object(L"Font", [](TControl& c) { return const_cast<TFont*>(&c.Font()); })
            .Bool(
                L"ParentFont", [](TControl& c) { return c.ParentFont(); },
                [](TControl& c, std::int64_t v) { c.SetParentFont(v != 0); })
            .Text(
                L"HelpKeyword", [](TControl& c) { return c.HelpKeyword; },
                [](TControl& c, const String& v) { c.HelpKeyword = v; })
            .Object(L"PopupMenu", [](TControl& c) -> TObject* { return c.PopupMenu(); })
            .Other(L"OnClick", tkMethod)
            .Register();
        // Text, ReadOnly and MaxLength can all be written; TextWidth is computed when read and has
        // no setter.
        TPropsOf<TEdit>()
            .Text(
                L"Text", [](TEdit& c) { return c.Text(); }, [](TEdit& c, const String& v) { c.SetText(v); })
            .Bool(
                L"ReadOnly", [](TEdit& c) { return c.ReadOnly(); },
                [](TEdit& c, std::int64_t v) { c.SetReadOnly(v != 0); })
            .Int(
                L"MaxLength", [](TEdit& c) { return c.MaxLength(); },
                [](TEdit& c, std::int64_t v) { c.SetMaxLength(static_cast<int>(v)); })
            // The width that shows the text whole: a test compares it with Width for a cut text.
            .Int(L"TextWidth", [](TEdit& c) { return c.WidthFor(c.Text()); })
            .Register();
        // ItemIndex is narrowed from 64 bits to int before it is set.
        TPropsOf<TComboBox>()
            .Text(
                L"Text", [](TComboBox& c) { return c.Text(); },
                [](TComboBox& c, const String& v) { c.SetText(v); })
            .Int(
                L"ItemIndex", [](TComboBox& c) { return c.ItemIndex(); },
                [](TComboBox& c, std::int64_t v) { c.SetItemIndex(static_cast<int>(v)); })
            .Register();
        // Read-only here: a memo's text has no setter in this table.
        TPropsOf<TMemo>().Text(L"Text", [](TMemo& c) { return c.Text(); }).Register();
        // ModalResult is a plain field on the button but goes through getter and setter calls on
        // the form; both tables use the same name, and each lookup finds the one for the object's
        // own class.
        TPropsOf<TButton>()
            .Int(
                L"ModalResult", [](TButton& c) { return c.ModalResult; },
                [](TButton& c, std::int64_t v) { c.ModalResult = static_cast<TModalResult>(v); })
            .Register();
        // Registered on the shared button base, so every button kind deriving from it inherits
        // Checked.
        TPropsOf<TButtonControl>()
            .Bool(
                L"Checked", [](TButtonControl& c) { return c.Checked(); },
                [](TButtonControl& c, std::int64_t v) { c.SetChecked(v != 0); })
            .Register();
        // Down can only be read; Flat can also be written.
        TPropsOf<TSpeedButton>()
            .Bool(L"Down", [](TSpeedButton& c) { return c.Down(); })
            .Bool(
                L"Flat", [](TSpeedButton& c) { return c.Flat(); },
                [](TSpeedButton& c, std::int64_t v) { c.SetFlat(v != 0); })
            .Register();
        // Constraints is the form's own object, taken by address, so it is never nullptr and the
        // agent reads it through the TSizeConstraints table below.
        TPropsOf<TForm>()
            .Int(
                L"ModalResult", [](TForm& f) { return f.ModalResult(); },
                [](TForm& f, std::int64_t v) { f.SetModalResult(static_cast<TModalResult>(v)); })
            .Object(L"Constraints", [](TForm& f) { return const_cast<TSizeConstraints*>(&f.Constraints()); })
            .Register();
        // All four limits can only be read.
        TPropsOf<TSizeConstraints>()
            .Int(L"MaxHeight", [](TSizeConstraints& c) { return c.MaxHeight; })
            .Int(L"MaxWidth", [](TSizeConstraints& c) { return c.MaxWidth; })
            .Int(L"MinHeight", [](TSizeConstraints& c) { return c.MinHeight; })
            .Int(L"MinWidth", [](TSizeConstraints& c) { return c.MinWidth; })
            .Register();
        // The picker keeps whole days: its time part reads 0.
        TPropsOf<TDateTimePicker>()
            .Float(
                L"Date", [](TDateTimePicker& p) { return p.Date(); },
                [](TDateTimePicker& p, double v) { p.SetDate(v); })
            .Float(L"Time", [](TDateTimePicker& p) { return p.Date() - std::floor(p.Date()); })
            .Register();
        // Kept inside the run-once block, so the grid tables are registered once with the rest.
        RegisterGridPropTables();
        // The value exists only to initialize the static; nothing reads it.
        return true;
    }();
    (void)registered;
}
