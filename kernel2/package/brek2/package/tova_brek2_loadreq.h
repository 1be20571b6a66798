// Deferred link requests: activating a link or submitting a form posts the
// request to the host first (user command 102); the host's reply may change
// its URL and say what it opens, and only then does the pane open it.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libwww/browser/tova_browser_cmd.h"

namespace tova2 {

struct TBrowserPane;
struct TBrek2ParamList;

inline constexpr int32_t TOVA_BREK2_CMD_LOAD_REQUEST = 102;

// The record the command owns (copied in when posted).
struct TBrek2LoadRequest {
    TBrowserPane* fPane;
    TContentRequest fRequest;  // its URL, fragment and body held
    tova_pix fElement;         // the link's element, nil for a form
    tova_bool fURLChecked;     // the URL checker found something
    TVirusCheckLog* fLog;      // the checker's log of it, nil none
    tova_bool fReplace;
};

// The host's reply words.
enum : int32_t {
    TOVA_BREK2_REPLY_PRESENT = 0,  // nonzero: the host replied
    TOVA_BREK2_REPLY_USER_AGENT = 1,
    TOVA_BREK2_REPLY_MIME_TYPE = 2,  // the type's name, nil none
    TOVA_BREK2_REPLY_URL = 3,        // the URL to open instead, nil none
    TOVA_BREK2_REPLY_PARAMS = 4,     // a TBrek2ParamList, nil none; the host keeps it
};

// Checks the request's URL (the pane's document set, 4 without one) and
// posts command 102 with a copy of the request; 1 when posted, 0 when the
// check failed or memory ran out (nothing is kept then).
tova_bool TBrowser_BREK2_PostLoadRequest(TBrowserPane* pane, const TContentRequest* request, tova_pix element,
                                         tova_bool replace);
// The command's reply: 1 without the present flag; else the reply URL (its
// fragment apart) replaces the request's, the request is opened in the pane
// between a progress step up and down, and on success an animation's
// parameters become the pane's, and types 10003, 10009, 10011 and 10019 the
// new content's. 1 when it opened, 0 when not.
int32_t TBrowser_BREK2_LoadRequestReply(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
void TBrowser_BREK2_LoadRequestRelease(TBrowserCommand* command);
// Kinds 1 and 7 match the record's pane, kinds 2 and 8 its window.
tova_bool TBrowser_BREK2_LoadRequestMatch(const TBrowserCommand* command, const TBrowserCommandFilter* filter);

}  // namespace tova2
