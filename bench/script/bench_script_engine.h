// The engine side of the script benchmark: runs a workload's source (in the
// engine's character set) and gives the text of its completion value.
#pragma once

#include <string>

// The seconds the run took, or a negative number when it could not run, with
// the reason in *result.
double EngineRunScript(const std::string& source, int charset, std::string* result);
