/*
 * An editable QComboBox mirrors the Items string list, and ItemsChanged rebuilds the widget's rows
 * from it. The filling_ flag is set around changes made from code, so the currentTextChanged
 * handler skips them. Every other text change reaches OnChange through VclDispatch. ItemIndex
 * reports an index only while the entry text matches that item.
 */
#include "vcl/controls/TComboBox.h"

#include "vcl/controls/EventDispatch.h"
#include "vcl/controls/QtControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

namespace
{
QComboBox* ComboWidget(const TComboBox& prmCombo)
{
    return static_cast<QComboBox*>(prmCombo.Impl().Widget.data());
}
} // namespace

TComboBox::TComboBox(TComponent* prmOwner)
    : TWinControl(prmOwner, MakeControlImpl(new QComboBox)), items_(std::make_unique<TStringList>())
{
    QComboBox* combo = ComboWidget(*this);
    combo->setEditable(true);
    // NoInsert stops Enter from adding the typed text as a new row, so Items stays the only source
    // of rows.
    combo->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                     [this]
                     {
                         // Skips the text changes made by ItemsChanged and SetItemIndex.
                         if (filling_)
                         {
                             return;
                         }
                         VclDispatch(
                             [this]
                             {
                                 if (OnChange)
                                 {
                                     OnChange(this);
                                 }
                             });
                     });
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

void TComboBox::ItemsChanged()
{
    QComboBox* combo = ComboWidget(*this);
    // Saved because clear empties the entry text; the text is put back after the rows are
    // refilled.
    const QString text = combo->currentText();
    filling_ = true;
    combo->clear();
    // In one insertion: item by item, the widget's model tells of each row on its own.
    QStringList texts;
    texts.reserve(items_->Count());
    for (int i = 0; i < items_->Count(); ++i)
    {
        texts.append(QString::fromStdWString(items_->Get(i)));
    }
    combo->addItems(texts);
    // An index of -1 selects no row, so the refill does not replace the saved text with a row's
    // text.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    filling_ = false;
}

void TComboBox::SetSorted(bool prmSorted)
{
    items_->SetSorted(prmSorted);
    ItemsChanged();
}

int TComboBox::ItemIndex() const
{
    QComboBox* combo = ComboWidget(*this);
    const int index = combo->currentIndex();
    // An index counts only while the entry text equals that item's text. For example, with item 2
    // "Red" and the text edited to "Re", the result is -1.
    return index >= 0 && combo->itemText(index) == combo->currentText() ? index : -1;
}

void TComboBox::SetItemIndex(int prmIndex)
{
    QComboBox* combo = ComboWidget(*this);
    filling_ = true;
    // An out-of-range index, such as 5 on a three-item list, is passed to the widget as -1.
    combo->setCurrentIndex(prmIndex >= 0 && prmIndex < combo->count() ? prmIndex : -1);
    if (prmIndex < 0)
    {
        // A negative index also empties the entry field.
        combo->setEditText(QString());
    }
    filling_ = false;
}

String TComboBox::Text() const
{
    return ComboWidget(*this)->currentText().toStdWString();
}

void TComboBox::SetText(const String& prmText)
{
    // No filling_ guard here, so a text change made by this call reaches OnChange just as typing
    // does.
    ComboWidget(*this)->setEditText(QString::fromStdWString(prmText));
}

void TComboBox::SelectAll()
{
    // lineEdit() is null when the combo is not editable.
    if (QLineEdit* edit = ComboWidget(*this)->lineEdit())
    {
        edit->selectAll();
    }
}

String TComboBox::SelText() const
{
    const QLineEdit* edit = ComboWidget(*this)->lineEdit();
    // Gives an empty string when there is no entry field.
    return edit != nullptr ? edit->selectedText().toStdWString() : String();
}
