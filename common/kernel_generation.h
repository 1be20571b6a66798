// Kernel generation: which handset generation one kernel build serves.
//
// One record for both code lines: a program or test that links modules of
// both (or a host that describes either line's build) then sees one type,
// not two of one name.
#pragma once

#include <cstdint>

struct TKernelGeneration {
    int32_t fVersionId;      // the id GetActiveXVersion returns (161 to 172)
    const char* fName;       // the generation's name, for messages
    const char* fFileTitle;  // the library's file title, as a skin names it
    int32_t fLineBreakTable; // the Shift_JIS line-breaking table of its handsets (0: the standard one)
    uint32_t fScriptFlags;   // flags of the pages' script binding its handsets add (0: none)

    // Vector-animation glue of the operator package.
    // 1: the player's URL streams pass the one-stream-per-user-event gate
    // with its cross-domain policy request, and an animation's data whose
    // version byte lies outside 1 to 8 is refused (0: the master's hooks).
    int32_t fFlashStreamGate;
    // Bits (1 << play state) of the states in which a movie scrolled out of
    // view is paused at its timer step (0: the master's, playing only).
    uint32_t fFlashHiddenPauseStates;
};

// Defined once per deliverable, in its generation folder.
extern const TKernelGeneration gKernel_Generation;
