#pragma once

// The per-user folder of the installation: $PLANDECK_HOME, or ~/.plandeck when it is unset or empty.
// The registry hives, the installation key and the start locks of local servers live there.

#include <string>

// The folder's path, without creating it.
std::string PlandeckHome();
// The folder's path; creates it (owner-only) with its parents when missing. Throws std::runtime_error
// when it cannot be created.
std::string EnsurePlandeckHome();
