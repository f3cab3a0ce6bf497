// Implements the Format rule function. Invoke checks its out and format values and turns each
// further value into text. Fill then substitutes those texts in order into the format, and the
// result is written to the first value.
#define PD_SOURCE L"Src/DXCPPHCStringFormat"
#include "rules/DXCPPHCStringFormat.h"

#include "model/PDLog.h"

#include "deducta/DXEngineError.h"

int DXCPPHCStringFormat::GetTypeCode(std::size_t prmPos) const
{
    CheckPosition(prmPos);
    // Every position, including each extra value, reports the text type.
    return DXValue::STRINGI;
}

DXDirection DXCPPHCStringFormat::GetDirection(std::size_t prmPos) const
{
    CheckPosition(prmPos);
    // Only position 0 receives the result; the format and all values are inputs.
    return prmPos == 0 ? DXDirection::Out : DXDirection::In;
}

void DXCPPHCStringFormat::Invoke(std::vector<DXValue>& prmValues)
{
    // Fewer than two values, or an out or format value that is not text, raises a Count error,
    // even when only a kind is wrong.
    if (!PD_ASSERT(prmValues.size() >= 2) || !PD_ASSERT(prmValues[0].GetKind() == DXValue::STRINGI) ||
        !PD_ASSERT(prmValues[1].GetKind() == DXValue::STRINGI))
        throw DXEngineError(DXEngineErrorKind::Count, L"Format takes an out text and a format text");
    std::vector<HCString> texts;
    for (std::size_t i = 2; i < prmValues.size(); ++i)
    {
        // A date-and-time keeps only its day; its time of day is dropped.
        HCString text = prmValues[i].GetKind() == DXValue::DATETIME
                            ? prmValues[i].GetDateTime().AsString(L"%Y/%m/%d")
                            : prmValues[i].AsText();
        // An empty text is only asserted against; it is still used.
        PD_ASSERT(!text.empty());
        texts.push_back(text);
    }
    prmValues[0].SetString(Fill(prmValues[1].GetString(), texts));
}

HCString DXCPPHCStringFormat::Fill(const HCString& prmFormat, const std::vector<HCString>& prmTexts)
{
    HCString out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < prmFormat.length(); ++i)
    {
        if (prmFormat[i] != L'%')
        {
            out += prmFormat[i];
            continue;
        }
        const wchar_t directive = i + 1 < prmFormat.length() ? prmFormat[i + 1] : L'\0';
        // Skips the directive character; a '%' at the very end gives '\0', which falls to the Kind
        // error below.
        ++i;
        if (directive == L'%')
            out += L'%';
        else if (directive == L's')
        {
            if (next >= prmTexts.size())
                throw DXEngineError(DXEngineErrorKind::Count,
                                    L"the format \"" + prmFormat + L"\" wants more values than given");
            // Texts are used in order, one for each %s; e.g. "%s of %s%%" with "3" and "7" gives
            // "3 of 7%".
            out += prmTexts[next++];
        }
        else
            throw DXEngineError(DXEngineErrorKind::Kind,
                                L"the format \"" + prmFormat + L"\" holds a directive other than %s and %%");
    }
    // Leftover texts are an error too, so the number of %s directives must equal the number of
    // texts exactly.
    if (next != prmTexts.size())
        throw DXEngineError(DXEngineErrorKind::Count,
                            L"the format \"" + prmFormat + L"\" wants fewer values than given");
    return out;
}
