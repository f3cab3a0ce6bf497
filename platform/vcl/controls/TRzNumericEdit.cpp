/*
 * Restricts a line edit to number-like text with a validator built from the display settings'
 * separators, and converts between Text and Value. SetValue formats through DisplayFormat. Value
 * strips thousand separators, turns a bracketed negative into a minus sign and parses the result,
 * giving 0 when it fails.
 */
#include "vcl/controls/TRzNumericEdit.h"

#include "vcl/controls/QtControls.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

TRzNumericEdit::TRzNumericEdit(TComponent* prmOwner) : TEdit(prmOwner)
{
    auto* edit = static_cast<QLineEdit*>(ControlWidget(*this));
    // Escaped so that a separator such as '.' matches only itself in the pattern.
    const QString separator = QRegularExpression::escape(QString(QChar(FormatSettings().DecimalSeparator)));
    const QString thousands = QRegularExpression::escape(QString(QChar(FormatSettings().ThousandSeparator)));
    // Digits with the display's separators, a sign, or the brackets of a negative format.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[-(]?[0-9%1]*(%2[0-9]*)?\\)?").arg(thousands, separator)), edit));
    SetValue(0);
}

double TRzNumericEdit::Value() const
{
    String text = Text();
    // With ',' as the thousand separator, '(1,234)' becomes '-1,234' and then '-1234'.
    const bool bracketed = text.size() >= 2 && text.front() == L'(' && text.back() == L')';
    if (bracketed)
    {
        text = L"-" + text.substr(1, text.size() - 2);
    }
    String plain;
    for (const wchar_t c : text)
    {
        if (c != FormatSettings().ThousandSeparator)
        {
            plain += c;
        }
    }
    double value = 0;
    return TryStrToFloat(plain, value, FormatSettings()) ? value : 0;
}

void TRzNumericEdit::SetValue(double prmValue)
{
    SetText(FormatFloat(displayFormat_, prmValue));
}

void TRzNumericEdit::SetDisplayFormat(const String& prmFormat)
{
    // The value is read under the old format before the swap, so the text is reformatted rather
    // than lost.
    const double value = Value();
    displayFormat_ = prmFormat;
    SetValue(value);
}
