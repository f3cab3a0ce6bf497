#include "deducta/DXCPPFunction.h"
