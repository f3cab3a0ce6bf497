#pragma once
// The run-time part in one include: texts, dates, conversions, Format, exceptions, program.
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/Program.h"
#include "vcl/rtl/SysExceptions.h"
#include "vcl/rtl/VclString.h"
