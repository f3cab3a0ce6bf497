/*
 * Wraps a plain-text edit widget for TMemo. The memo's own string list is copied to the widget
 * only when LinesChanged runs, while Text reads straight from the widget, so typed text shows in
 * Text but not in Lines. Each scroll bar is either always on or always off.
 */
#include "vcl/controls/TMemo.h"

#include "vcl/controls/QtControls.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace
{
QPlainTextEdit* MemoWidget(const TMemo& prmMemo)
{
    return static_cast<QPlainTextEdit*>(prmMemo.Impl().Widget.data());
}
} // namespace

TMemo::TMemo(TComponent* prmOwner)
    : TWinControl(prmOwner, MakeControlImpl(new QPlainTextEdit)), lines_(std::make_unique<TStringList>())
{
    // Wrapping at the widget width matches wordWrap_ starting true.
    MemoWidget(*this)->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Turns both scroll bars off to match scrollBars_ starting as ssNone.
    SetScrollBars(ssNone);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

void TMemo::LinesChanged()
{
    QStringList lines;
    for (int i = 0; i < lines_->Count(); ++i)
    {
        lines << QString::fromStdWString(lines_->Get(i));
    }
    // Lines are joined with a bare line feed; Text turns these back into CR LF.
    MemoWidget(*this)->setPlainText(lines.join(QLatin1Char('\n')));
}

String TMemo::Text() const
{
    // Each line feed becomes CR LF, e.g. lines "a" and "b" read back as "a\r\nb".
    return MemoWidget(*this)->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdWString();
}

void TMemo::SetReadOnly(bool prmReadOnly)
{
    readOnly_ = prmReadOnly;
    MemoWidget(*this)->setReadOnly(prmReadOnly);
}

void TMemo::SetWordWrap(bool prmWordWrap)
{
    wordWrap_ = prmWordWrap;
    MemoWidget(*this)->setLineWrapMode(prmWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle prmStyle)
{
    scrollBars_ = prmStyle;
    QPlainTextEdit* memo = MemoWidget(*this);
    const bool vertical = prmStyle == ssVertical || prmStyle == ssBoth;
    const bool horizontal = prmStyle == ssHorizontal || prmStyle == ssBoth;
    memo->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int TMemo::DisplayLineCount() const
{
    int count = 0;
    const QTextDocument* document = MemoWidget(*this)->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    {
        // A block not yet laid out, or one with no lines, counts as one line, so an empty memo
        // counts 1.
        count +=
            block.layout() != nullptr && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    }
    return count;
}
