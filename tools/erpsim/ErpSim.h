#pragma once

// erpsim: changes the ERP stand-in's data as other ERP users would, on the same library as the
// components. One transaction per command; exit 0, 1 with the reason when the command is refused, 2 for
// a wrong command line.

#include <iosfwd>
#include <string>
#include <vector>

int RunErpSim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
