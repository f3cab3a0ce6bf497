/*
 * Copies the first solution's captured outputs into their bound targets on request.
 */
#include "deducta/DXAPISolutionSet.h"

bool DXAPISolutionSet::First()
{
    if (size_ == 0)
        return false;
    for (const Output& output : first_)
        if (output.value && output.targetP)
            *output.targetP = *output.value;
    return true;
}
