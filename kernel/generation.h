// Kernel generation: which handset generation one kernel build serves.
//
// Every value that differs between the builds of one code line is reached
// through this header, so that the generation folders can change it without
// the shared modules knowing which build they are in.
#pragma once

#include "common/kernel_generation.h"

// The record a stand-in has put in place of this build's own, or none.
inline const TKernelGeneration*& KernelGeneration_StandInSlot()
{
    static const TKernelGeneration* standIn = nullptr;
    return standIn;
}

// The generation the running code serves: the build's own record unless a
// test has stood another one in.
inline const TKernelGeneration& Kernel_Generation()
{
    const TKernelGeneration* standIn = KernelGeneration_StandInSlot();
    return standIn ? *standIn : gKernel_Generation;
}

// Lets one test binary take an older build's path: the record stands in for
// the build's own while the object lives. Not for kernel code; a kernel's
// generation is fixed when it is built.
class TKernelGenerationStandIn {
public:
    explicit TKernelGenerationStandIn(const TKernelGeneration& record) : fSaved(KernelGeneration_StandInSlot())
    {
        KernelGeneration_StandInSlot() = &record;
    }
    ~TKernelGenerationStandIn() { KernelGeneration_StandInSlot() = fSaved; }
    TKernelGenerationStandIn(const TKernelGenerationStandIn&) = delete;
    TKernelGenerationStandIn& operator=(const TKernelGenerationStandIn&) = delete;

private:
    const TKernelGeneration* fSaved;
};
