/*
 * Keeps a message both as HCString and as UTF-8 text for what().
 */
#include "deducta/DXAPIGoalException.h"

DXAPIGoalException::DXAPIGoalException(const HCString& prmMessage)
    : message_(prmMessage), utf8_(prmMessage.ToUtf8())
{
}
