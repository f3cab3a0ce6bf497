#include "vcl/controls/TEdit.h"

#include "vcl/controls/QtControls.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace
{
// The space the entry field keeps each side of its text inside the frame.
constexpr int TextPadding = 2;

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

int TEdit::WidthFor(const String& prmText) const
{
    const QLineEdit* edit = EditWidget(*this);
    const QMargins margins = edit->textMargins();
    const int text = edit->fontMetrics().horizontalAdvance(QString::fromStdWString(prmText)) +
                     2 * TextPadding + margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    // One more pixel for the cursor the field draws after the last character.
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text + 1, Height()), edit)
        .width();
}
