/*
 * Process-wide defaults: magnitudes under 1e-7 count as zero and are zeroed on assignment.
 */
#include "halcyn/HCDouble.h"

double HCDouble::thePrecision = 1e-7;
bool HCDouble::zeroValueOnAssign = true;
