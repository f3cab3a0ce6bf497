/*
 * Binds the thread's body to this object's Run through Body.
 */
#include "halcyn/HCThreadObject.h"

HCThreadObject::HCThreadObject()
    : thread_(std::make_shared<HCCallbackMethVoid<HCThreadObject>>(this, &HCThreadObject::Body))
{
}
