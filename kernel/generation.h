// Kernel generation: which handset generation one kernel build serves.
//
// Every value that differs between the builds of one code line is reached
// through this header, so that the generation folders can change it without
// the shared modules knowing which build they are in.
#pragma once

#include <cstdint>

struct TKernelGeneration {
    int32_t fVersionId;      // the id GetActiveXVersion returns (161 to 172)
    const char* fName;       // the generation's name, for messages
    const char* fFileTitle;  // the library's file title, as a skin names it
};

// Defined once per deliverable, in its generation folder.
extern const TKernelGeneration gKernel_Generation;
