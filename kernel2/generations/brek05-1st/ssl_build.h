// The BREK05-1st build's SSL ways (its session cache and time-outs).
#pragma once

#include "common/kernel_generation.h"

extern const TKernelSSLBuild gBrek051SSLBuild;
