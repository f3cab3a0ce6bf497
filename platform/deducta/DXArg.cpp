/*
 * Defines the argument's virtual destructor out of line.
 */
#include "deducta/DXArg.h"

DXArg::~DXArg() = default;
