#pragma once
// For tests: records every message box and input query, and answers from a script (the default
// button, and OK with the value unchanged, when the script has run out).
#include "vcl/forms/Dialogs.h"

#include <deque>
#include <optional>
#include <vector>

class ScriptedDialogService : public TDialogService
{
public:
    TModalResult MessageDlg(const TMessageRequest& prmRequest) override;
    bool InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue) override;

    std::deque<TModalResult> Answers;
    // std::nullopt answers Cancel.
    std::deque<std::optional<String>> InputAnswers;

    std::vector<TMessageRequest> Messages;
    std::vector<String> Prompts;
};
