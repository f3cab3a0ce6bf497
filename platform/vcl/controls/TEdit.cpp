#include "vcl/controls/TEdit.h"

#include "vcl/controls/QtControls.h"

#include <QLineEdit>

namespace
{
QLineEdit* EditWidget(const TEdit& prmEdit)
{
    return static_cast<QLineEdit*>(prmEdit.Impl().Widget.data());
}
} // namespace

TEdit::TEdit(TComponent* prmOwner) : TWinControl(prmOwner, MakeControlImpl(new QLineEdit))
{
    ConnectNotify(EditWidget(*this), &QLineEdit::textChanged, this, OnChange);
    SetBounds(0, 0, 121, 21);
}

String TEdit::Text() const
{
    return EditWidget(*this)->text().toStdWString();
}

void TEdit::SetText(const String& prmText)
{
    QLineEdit* edit = EditWidget(*this);
    edit->setText(QString::fromStdWString(prmText));
    // The text set shows from its start, as the platform's edits do; the entry field would put
    // the cursor at its end and scroll a long text there.
    edit->setCursorPosition(0);
}

void TEdit::SetReadOnly(bool prmReadOnly)
{
    readOnly_ = prmReadOnly;
    EditWidget(*this)->setReadOnly(prmReadOnly);
}

void TEdit::SetPasswordChar(wchar_t prmChar)
{
    passwordChar_ = prmChar;
    EditWidget(*this)->setEchoMode(prmChar == L'\0' ? QLineEdit::Normal : QLineEdit::Password);
}

void TEdit::SetMaxLength(int prmLength)
{
    maxLength_ = prmLength < 0 ? 0 : prmLength;
    EditWidget(*this)->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
}
