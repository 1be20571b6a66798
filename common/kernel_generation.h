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

    // Host layer and operator package (0 everywhere: the newest handsets' way).
    int32_t fContentCompleteRule;  // kContentComplete_*: which types operator content is complete by structure
    int32_t fDownloadNotices;      // kDownloadNotices_*: the helper-application download notices it knows
    int32_t fPaneArrivalRule;      // kPaneArrival_*: the package's rules for a content arriving in a pane
    bool fFlashTextClipped;        // the player's text service draws per character into the frame, clipped
};

// Values of the fields above; 0 is always the newest handsets' behaviour.
enum : int32_t {
    kContentComplete_Master = 0,
    kContentComplete_ImagesOnly = 1,  // only GIF and JPEG pictures are complete by their structure
    kDownloadNotices_Master = 0,
    kDownloadNotices_NoScheduleNoStreaming = 1,
    kPaneArrival_Master = 0,
    kPaneArrival_Brek081 = 1,
};

// Defined once per deliverable, in its generation folder.
extern const TKernelGeneration gKernel_Generation;
