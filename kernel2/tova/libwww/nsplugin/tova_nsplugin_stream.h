// Plug-in streams: the data of a content handed to an instance through the
// plug-in API, one step of a state machine at a time, optionally mirrored
// into a temporary file the plug-in gets by name.
#pragma once

#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace tova2 {

struct TContent;

enum : int32_t {
    TOVA_NPSTREAMINC_WAIT = 0,
    TOVA_NPSTREAMINC_NEW = 1,
    TOVA_NPSTREAMINC_WRITE = 2,
    TOVA_NPSTREAMINC_DATA_DONE = 3,
    TOVA_NPSTREAMINC_DESTROY = 4,
    TOVA_NPSTREAMINC_DESTROYED = 5,
    TOVA_NPSTREAMINC_ERROR = 6,
    TOVA_NPSTREAMINC_END = 7,
};

enum : uint16_t { TOVA_NP_NORMAL = 1, TOVA_NP_ASFILE = 3, TOVA_NP_ASFILEONLY = 4 };

// NPAPI destroy reasons.
enum : NPError { TOVA_NPRES_DONE = 0, TOVA_NPRES_NETWORK_ERR = 1, TOVA_NPRES_USER_BREAK = 2 };

struct TNSPluginTmpFile {
    tova_file fFD;           // -1 closed
    char* fName;             // the kernel path
    const char* fNPFilename;  // the host's name
};

// The fields of a plug-in stream: the content it reads and the stream state.
struct TNSPluginStream {
    TContent* fContent;  // a reference of the stream's own
    TFixedString fURL;
    tova_bool fHasElement;
    int32_t fState;
    uint16_t fStreamType;
    tova_pix fNPInstancePix;
    NPStream* fNPStream;
    int32_t fOffset;
    void* fNotifyData;
    TNSPluginTmpFile* fTmpFile;
};

// Sets has-element, state 0 and stream type NP_NORMAL and clears the rest
// but the content and the URL.
void TNSPlugin_InitStream(TNSPluginStream* stream, tova_bool has_element);
// One step: 0 to be called again soon, TOVA_NSPLUGIN_WAIT_IDLE when nothing
// changes until the content does.
int32_t TNSPlugin_StreamStep(TNSPlugin* registry, TBrowserPane* pane, TNSPluginStream* stream);
// The plug-in gets NPP_DestroyStream when it had the stream; the stream ends in 7.
void TNSPlugin_AbortStream(TNSPlugin* registry, TBrowserPane* pane, TNSPluginStream* stream);
// Ends the plug-in stream behind a page inclusion of the pane, as the host's
// own end pass does, for the operator extension that is done with the
// inclusion's content: only a plug-in stream inclusion (type 1) is touched,
// and its stream ends in 7 (a second end changes nothing).
void TNSPlugin_EndStreamInclusion(TNSPlugin* registry, TBrowserPane* pane, tova_pix inclusion);
// Removes the temporary file and frees the stream record.
void TNSPlugin_TidyStream(TBrowserPane* pane, TNSPluginStream* stream);
// NPN_DestroyStream: a started stream ends through the error path at its next
// step; one that never started ends at once.
NPError TNPNFunc_CloseStream(TNSPluginStream* stream);

}  // namespace tova2
