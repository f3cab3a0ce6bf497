#pragma once

// Everything of the SQL layer in one include.

#include "ado/AdoConstants.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
