/*
 * Implements the board data module: every server call goes through the main window's connected
 * server, which is empty when there is no main window. WatchServer fills a board's stale check
 * with callbacks that ask in the background and report a lost server to the main window, and
 * remembers the check so the module can tell a stale or earlier-connection document. MayChange,
 * TryChange and RunChange layer on each other: a change is sent only after MayChange allows it,
 * and RunChange shows the refusal. The free functions at the end produce the date and duration
 * display texts the module and the data dialog share.
 */
#include "framework/KVDataModule_DM.h"

#include "framework/KVFctUtils_UNT.h"
#include "vcl/db/TDataSet.h"
#include "vcl/db/TField.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/forms/TCursorScope.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/TStringList.h"

#include "framework/KVMainWindow.h"
#include "framework/KVServerCalls.h"

#include <memory>

TKVDataModule::TKVDataModule(TComponent* AOwner) : TDataModule(AOwner) {}

Ostrel_TLB::TCOMIOstrelManager TKVDataModule::GetServer() const
{
    return KVMainWindow != nullptr ? KVMainWindow->ConnectedServer() : Ostrel_TLB::TCOMIOstrelManager();
}

TDateTime TKVDataModule::GetPDDate()
{
    // The server's own format, whatever the display settings are.
    TFormatSettings settings = FormatSettings();
    settings.DateSeparator = L'/';
    settings.ShortDateFormat = L"yyyy/mm/dd";
    return StrToDate(GetServer().GetPDDate(), settings);
}

int TKVDataModule::GetClientRefreshRate()
{
    // The server's value times 1000: 30 becomes 30000 milliseconds.
    return GetServer().GetClientRefreshRate() * 1000;
}

void TKVDataModule::ForceNetListRefresh()
{
    WriteTrace(L"Begin - TKVDatamodule.ForceNetListRefresh");
    {
        // The inner block ends the cursor scope before the closing trace, so the hourglass is gone
        // whether the call returns, is caught or propagates.
        TCursorScope cursor(crHourGlass);
        try
        {
            GetServer().ForceNetListRefresh();
        }
        catch (const EOleException& error)
        {
            // Only EOleException is handled here; any other exception leaves the method after the
            // cursor is restored and skips the end trace.
            ShowServerError(error);
        }
    }
    WriteTrace(L"End   - TKVDatamodule.ForceNetListRefresh");
}

void TKVDataModule::CheckIntegrity()
{
    // The unique_ptr frees the list even when SaveToFile throws.
    auto lines = std::make_unique<TStringList>();
    lines->SetText(GetServer().CheckIntegrity());
    lines->SaveToFile(L"CheckIntegrity.log");
}

void TKVDataModule::WatchServer(TKVStaleCheck& StaleCheck, std::function<TKVServerQuestion()> Question)
{
    // The module keeps only a pointer, so StaleCheck must outlive every later PollOut,
    // LoadedOverThisConnection and MayChange call.
    watched_ = &StaleCheck;
    StaleCheck.Check = [question = std::move(Question)]() -> TKVStaleCheck::TQuestion
    {
        // The copy of another thread tells nobody of a lost server: its failure comes back here.
        const Ostrel_TLB::TCOMIOstrelManager server =
            KVMainWindow != nullptr ? KVMainWindow->Server.Unwatched() : Ostrel_TLB::TCOMIOstrelManager();
        // question() runs now, when Check is called; the call it returns runs later with the
        // server captured by value.
        return [ask = question(), server] { return ask(server); };
    };
    // With no main window the question is asked through TKVServerCalls::AskHere instead of the
    // window's queue.
    StaleCheck.Ask = [](TKVStaleCheck::TQuestion Check, TKVStaleCheck::TAnswered Answered)
    {
        if (KVMainWindow != nullptr)
        {
            KVMainWindow->ServerCalls().Ask(std::move(Check), std::move(Answered));
        }
        else
        {
            TKVServerCalls::AskHere(Check, Answered);
        }
    };
    StaleCheck.Failed = [](std::int32_t Failure)
    {
        // Only failures that IsServerGone recognises reach the main window; every other failure
        // code is dropped.
        if (KVMainWindow != nullptr && Ostrel_TLB::TCOMIOstrelManager::IsServerGone(Failure))
        {
            KVMainWindow->ServerGone(Failure);
        }
    };
    StaleCheck.Paused = [] {
        // Polling pauses while the server is lost or the window's server calls are waiting.
        return KVMainWindow != nullptr && (KVMainWindow->ServerLost || KVMainWindow->ServerCalls().Waiting());
    };
    // With no main window the connection number is 0 and the call count is 0u.
    StaleCheck.Connection = [] { return KVMainWindow != nullptr ? KVMainWindow->ConnectionNumber : 0; };
    StaleCheck.Made = [] { return KVMainWindow != nullptr ? KVMainWindow->ServerCalls().Made() : 0u; };
}

bool TKVDataModule::MayChange(bool Stamped, TKVRefusal& Refusal)
{
    // The result is discarded: the call is made for its reconnection, which throws before either
    // check when the server cannot be reached.
    GetServer();
    if (!LoadedOverThisConnection())
    {
        Refusal = TKVRefusal();
        return false;
    }
    // An unstamped change skips the stale test; so does a module that watches nothing.
    if (Stamped && watched_ != nullptr && watched_->Stale())
    {
        Refusal = BoardChangedRefusal();
        return false;
    }
    return true;
}

bool TKVDataModule::TryChange(bool Stamped, const std::function<void()>& Change, TKVRefusal& Refusal)
{
    bool sent = false;
    // The change runs inside TryServerChange, and only when MayChange allows it; both write into
    // the same Refusal.
    const bool answered = TryServerChange(
        [&]
        {
            sent = MayChange(Stamped, Refusal);
            if (sent)
            {
                Change();
            }
        },
        Refusal);
    // Both are needed: when MayChange refuses, TryServerChange can still report an answer, and
    // sent keeps the result false.
    return answered && sent;
}

bool TKVDataModule::RunChange(bool Stamped, const std::function<void()>& Change)
{
    TKVRefusal refusal;
    if (TryChange(Stamped, Change, refusal))
    {
        return true;
    }
    ShowRefusal(refusal);
    return false;
}

void TKVDataModule::FloatFieldGetText(TField* Sender, String& Text, bool DisplayText)
{
    if (Sender->IsNull())
    {
        Text.clear();
        return;
    }
    // Fifteen significant digits, two decimals: with ',' as the thousands separator, 1234.5 shows
    // as "1,234.50" and is edited as "1234.50".
    Text = FloatToStrF(Sender->AsFloat(), DisplayText ? ffNumber : ffFixed, 15, 2);
}

void TKVDataModule::DateFieldGetText(TField* Sender, String& Text, bool /*DisplayText*/)
{
    DateDisplayText(Sender, Text);
}

void TKVDataModule::DurationFieldGetText(TField* Sender, String& Text, bool /*DisplayText*/)
{
    DurationDisplayText(Sender, Text, 1, 2);
}

void DateDisplayText(TField* Sender, String& Text)
{
    // The date 0 and any earlier one give an empty text, like null.
    if (Sender->IsNull() || Sender->AsDateTime() <= 0)
    {
        Text.clear();
        return;
    }
    Text = DateToStr(Sender->AsDateTime());
}

void DurationDisplayText(TField* Sender, String& Text, int MinutesUnit, int HoursUnit)
{
    if (Sender->IsNull())
    {
        Text.clear();
        return;
    }
    // The unit is read from the same dataset's current record, so the dataset must have a TIMEUNIT
    // field.
    const int unit = Sender->DataSet()->FieldByName(L"TIMEUNIT")->AsInteger();
    const double value = Sender->AsFloat();
    if (unit == MinutesUnit)
    {
        // Minutes become days: 90 minutes is 90 / 1440 = 0.0625.
        FormatDuration(1, Text, value / 1440);
    }
    else if (unit == HoursUnit)
    {
        // Hours become days: 36 hours is 36 / 24 = 1.5.
        FormatDuration(2, Text, value / 24);
    }
    else
    {
        // Any other unit value throws instead of giving a text.
        throw Exception(L"Invalid time unit");
    }
}
