#pragma once

// Everything of the automation value types in one include.

#include "base/OleDate.h"
#include "base/Utf.h"
#include "com/Bstr.h"
#include "com/ComError.h"
#include "com/Guid.h"
#include "com/HResult.h"
#include "com/Unknown.h"
#include "com/Variant.h"
