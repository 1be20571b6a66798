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

    // Page depot image placeholders: how an image not yet decoded is sized
    // and drawn (KERNEL_PLACEHOLDER_*; 0 the master's).
    int32_t fImagePlaceholder;

    // Vector-animation host services of the BREK07-2nd handsets; each flag
    // off keeps the master's way.
    bool fFlashNoticeAtOnce;  // a player's notice reaches the host at once: no queue, no fatal mark
    bool fFlashSaveData;      // SaveData in the build's own growable store, quota message text 144
    bool fFlashPlayerList;    // events 17 and 24 keep the player list; the shared-object export
                              // clears the SaveData of its loaded players

    // BREK07-2nd host controls, operator client and package, mail viewer and
    // location requests; each flag off keeps the master's way.
    bool fFileControlSelectButton;  // file control n + 12 half-characters wide, its button captioned "select"
    bool fPostDataJoinRendered;     // two URL-encoded bodies of any type are joined
    bool fParamBlocksUnpadded;      // stored byte blocks unpadded, a body read back as plain text
    bool fMailPartsAsData;          // every mail part goes to the viewer as data, animations too
    bool fPosRequestOlder;          // older position checks, decoded values and location URL

    // BREK08-2nd URL strings, network, core library and certificates; each
    // flag off keeps the master's way.
    bool fURLStringsOlder;  // a query goes on every URL but an exact "javascript:" one
    bool fNetworkOlder;     // cookies for every scheme, any readable Expires date, label-counted domains;
                            // the connection pool hands socket and TLS answers on as they are
    bool fInputFormatBytes; // input format masks go over the entered bytes
    bool fCertNamesOlder;   // server certificates checked by their common names, no wildcards
};

enum : int32_t {
    KERNEL_PLACEHOLDER_MASTER = 0,  // icon margin, minimum size and the pane's options from the settings
    KERNEL_PLACEHOLDER_FIXED = 1,   // the BREK06-2nd build's: padding 5, frame 1, no settings
};

// Defined once per deliverable, in its generation folder.
extern const TKernelGeneration gKernel_Generation;
