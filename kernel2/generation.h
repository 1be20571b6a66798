// Kernel generation (second line): which handset generation one kernel build serves.
//
// Every value that differs between the builds of one code line is reached
// through this header, so that the generation folders can change it without
// the shared modules knowing which build they are in.
#pragma once

#include "common/kernel_generation.h"
#include "kernel/generation.h"
