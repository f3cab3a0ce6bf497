#pragma once

// Everything of the automation value types in one include.

#include "com/Bstr.h"
#include "com/ComError.h"
#include "com/Guid.h"
#include "com/HResult.h"
#include "com/OleDate.h"
#include "com/Unknown.h"
#include "com/Utf.h"
#include "com/Variant.h"
