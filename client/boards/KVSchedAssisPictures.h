#pragma once
// The scheduler assistant's pictures, drawn in code: the answer buttons' glyph strip (up, down,
// disabled) as "ASSISTANT_ANSWER", and the icons its questions name ("Error", "Warning"), which the
// build also writes as BMP files into the program's "Icons" folder.
#include "vcl/rtl/VclString.h"

#include <vector>

void RegisterAssistantPictures();
// The names of the icons the project's rules put into questions.
const std::vector<String>& AssistantIconNames();
