#pragma once
// The manager over a small plant, with the board date and the wall clock fixed at 2024/03/04
// 09:00:00 UTC, and the arguments as a board sends them: days as day numbers, its document's stamp
// as a UTC date or as its text.

#include "model/tests/support/BoardClock.h"
#include "program/tests/ManagerFixture.h"

#include "model/PDFunctions.h"
#include "model/PDLog.h"

#include "com/ErrorInfo.h"
#include "com/OleDate.h"
#include "com/Variant.h"
#include "halcyn/HCTimeZone.h"

#include <optional>
#include <sstream>
#include <string>

class BoardPollTest : public ManagerTest
{
protected:
    // A board day: its day number as a real.
    static Variant Day(const wchar_t* prmDate)
    {
        const HCDateEx date = TestDate(prmDate);
        DATE value = 0;
        OleDateFromYmd(date.GetYear(), date.GetMonth(), date.GetDay(), &value);
        return Variant(static_cast<double>(value));
    }
    // The stamp of a document built some seconds after the clock's start.
    Variant Stamp(int64_t prmSeconds) const
    {
        return Variant::Date(clock_.Stamp(prmSeconds).ToVariantTime(HCTimeZone::GetUTC()));
    }
    // The same instant as the document's text, which a caller may send back as it stands.
    Variant TextStamp(int64_t prmSeconds) const
    {
        return Variant(StampToString(clock_.Stamp(prmSeconds)).str());
    }
    // The description of the error information the last call left; none when it left none.
    static std::optional<std::wstring> ErrorText()
    {
        const std::optional<ErrorDetails> details = TakeErrorDetails();
        if (!details)
        {
            return std::nullopt;
        }
        return details->description;
    }

    // The server log into log_ from now on, the clocks left as they are.
    void StartLog(int prmLevel)
    {
        PDSetLogLevel(prmLevel);
        PDSetLogStream(&log_);
    }
    void TearDown() override
    {
        PDSetLogStream(nullptr);
        PDSetLogLevel(0);
        ManagerTest::TearDown();
    }

    BoardClock clock_{L"2024/03/04"};
    std::wostringstream log_;
};
