/*
 * Logs each request first, then pops the next scripted answer from the front of its queue.
 */
#include "vcl/forms/ScriptedDialogService.h"

TModalResult ScriptedDialogService::MessageDlg(const TMessageRequest& prmRequest)
{
    Messages.push_back(prmRequest);
    if (Answers.empty())
    {
        return ModalResultOf(prmRequest.DefaultButton);
    }
    const TModalResult answer = Answers.front();
    Answers.pop_front();
    return answer;
}

bool ScriptedDialogService::InputQuery(const String& /*prmCaption*/, const String& prmPrompt,
                                       String& prmValue)
{
    Prompts.push_back(prmPrompt);
    if (InputAnswers.empty())
    {
        return true;
    }
    const std::optional<String> answer = InputAnswers.front();
    InputAnswers.pop_front();
    if (!answer)
    {
        // A scripted nullopt cancels and leaves prmValue as it was.
        return false;
    }
    prmValue = *answer;
    return true;
}
