// The engine side of the script benchmark. Compiling a source and running it
// needs the interpreter, which is not in the engine yet: until it is, every
// run answers that, and the benchmark rows against the peers end with it.
#include "bench_script_engine.h"

double EngineRunScript(const std::string& source, int charset, std::string* result)
{
    (void)source;
    (void)charset;
    *result = "the script interpreter is not built yet";
    return -1;
}
