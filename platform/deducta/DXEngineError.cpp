/*
 * Builds an engine error, converting the text to UTF-8 once so the pointer what() returns lives as
 * long as the error.
 */
#include "deducta/DXEngineError.h"

DXEngineError::DXEngineError(DXEngineErrorKind prmKind, const HCString& prmText)
    : kind_(prmKind), text_(prmText), utf8_(prmText.ToUtf8())
{
}
