// Stand-ins for the browser instance, its windows and panes, until those
// modules land: the fields the commands read and the calls they make, in the
// simplest form that works.
#pragma once

#include "tova/libwww/browser/tova_browser_cmd.h"

namespace tova2 {

using TBrowserWakeUpProc = void (*)(void* argument);

struct TBrowser {
    TTree fLocalParams;  // the local-parameter tree
    TBrowserCommandList fCommandList;
    TBrowserWakeUpProc fWakeUp;
    void* fWakeUpArgument;
    int32_t fInProgress;  // a progress step runs
    uint32_t fFlags;
    int32_t fPref102;  // pane display notices
    int32_t fPref104;  // the stream states to report
    int32_t fHelperNotices;
    TVirusCheckerFactory* fVirusFactory;
};

// A virus checker that finds fOutcome in every URL containing fNeedle.
struct TVirusCheckerFactory {
    const char* fNeedle;
    int32_t fOutcome;
    int32_t fLastCharset;
};

// Sets up the tree and the command list; 0 on no memory.
tova_bool TBrowserStandIn_Initialize(TBrowser* browser);
void TBrowserStandIn_Finalize(TBrowser* browser);

struct TBrowserWindow {
    int32_t fHostWindowId;
    int32_t fProgress[2];  // document, inclusions
    int32_t fHistoryMoveMark;
    int32_t fUnloadAnswer;  // what the root pane's unload handling answers
    int32_t fUnloadRuns;
    int32_t fHistoryMoves;
    intptr_t fHistoryAnswer;
};

struct TBrowserPane {
    TBrowserWindow* fWindow;
    int32_t fId;
    int32_t fCharset;
    tova_pix fPendingHistoryEntry;
    int32_t fOpenResult;  // what opening a request answers
    int32_t fOpened;      // requests opened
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
