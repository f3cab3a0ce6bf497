#include "deducta/DXVirtualCPPObjectHolder.h"
