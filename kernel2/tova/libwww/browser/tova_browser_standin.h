// Stand-ins for the browser's panes and for the network's, the scripts' and
// the virus check's records, until those modules land: the fields the
// commands read and the calls they make, in the simplest form that works.
// The window is the browser instance's stand-in (tova_browser_neighbours.h).
#pragma once

#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history_neighbours.h"

namespace tova2 {

// A virus checker that finds fOutcome in every URL containing fNeedle.
struct TVirusCheckerFactory {
    const char* fNeedle;
    int32_t fOutcome;
    int32_t fLastCharset;
};


struct TBrowserPane {
    TBrowserWindow* fWindow;
    int32_t fId;
    int32_t fCharset;
    tova_pix fPendingHistoryEntry;
    int32_t fOpenResult;  // what opening a request answers
    int32_t fOpened;      // requests opened
    // What the window history reads and sets (tova_browser_history_neighbours.h).
    TBrowserPane* fFirstSubPane;
    TBrowserPane* fNextSibling;
    uint32_t fFlags;  // 0x2 started, kinds 0x4, 0x8, 0x20, 0x80000 abort
    char fFrameName[32];
    int32_t fScrolling, fMarginWidth, fMarginHeight;
    TContent* fContent;
    TContent* fPendingContent;
    char fTitle[64];
    int32_t fTitleCharSet;
    int32_t fValue, fEffectiveValue;
    tova_bool fLoadedFromHistory;
    intptr_t fHistoryArgs[2];
    int32_t fDeferredScroll[3];  // x, y, anchor
    int32_t fEmptyShown;
    int32_t fMultiOpened;
};

// The network's and the scripts' records as far as the continuations touch them.
struct THTTPStream {
    int32_t fGoOn;
    int32_t fCancelled;
    int32_t fReposting;
};
struct THTTPChannel {
    int32_t fFollowed;
    int32_t fMethod;
    int32_t fCancelled;
    int32_t fRetried;
    int32_t fGotUser, fGotPassword;
};
struct TScriptDialog {
    int32_t fResumed;
    intptr_t fAnswer;
    int32_t fGotText;
};
struct TDOMBinding {
    int32_t fResumed;
    intptr_t fAnswer;
};
struct TSSLConnection {
    int32_t fAnswers;
    intptr_t fAnswer;
};
struct TNSPlugin {
    int32_t fStarts;
    int32_t fConfirmed;
};
struct TCacheEntry {
    int32_t fReferences;
};
struct TCookieStore {
    int32_t fStored;
};

}  // namespace tova2
