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

    // Panes, scrolling and PDF extension files of the older handsets.
    int32_t fPaneSteps;           // TOVA_PANE_STEPS_* of a pane within its document (0: the newest)
    uint32_t fExtensionFileRules; // TOVA_DDEXT_RULE_* of reading a PDF extension file (0: the newest)
};

// Defined once per deliverable, in its generation folder.
extern const TKernelGeneration gKernel_Generation;
