#pragma once
// The text conversions are the base library's; code written against the automation layer finds
// them under this name as well.
#include "base/Utf.h"
