#include "ErpTestSupport.h"
