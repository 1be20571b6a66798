// The file a kernel library name stands for, as the control loads it and as
// the main program reads its version: one rule for both, so that both reach
// the same file.
#pragma once

#include "common/mbtext.h"
#include "platform/sys/path.h"

#include <string>

// A name with a folder is a path of the system, mapped to this machine's file
// system; a bare name stays as it is, for the library search (the program's
// folder and the current folder).
[[nodiscard]] inline std::string KernelLibraryFile(const std::string& kernelFileName)
{
    if (mbtext::HasPathSeparator(kernelFileName))
        if (auto native = plat::NativePath(kernelFileName))
            return *native;
    return kernelFileName;
}
