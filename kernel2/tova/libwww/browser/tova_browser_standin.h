// Stand-ins for the network's, the scripts' and the virus check's records,
// until those modules land: the fields the commands read and the calls they
// make, in the simplest form that works.
#pragma once

#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

// A virus checker that finds fOutcome in every URL containing fNeedle.
struct TVirusCheckerFactory {
    const char* fNeedle;
    int32_t fOutcome;
    int32_t fLastCharset;
};


struct TContent;
struct TPageDepot;
struct TPageSaveContent;


// Stream events the stream hook sees, and the POST method code.
enum : int32_t { kHTTPEvent_RequestSent = 13, kHTTPEvent_ResponseHeader = 17 };
inline constexpr int32_t kHTTPMethod_Post = 3;
// How a stream's post data is encoded.
enum : int32_t { kPostEncoding_URL = 0, kPostEncoding_Multipart = 1, kPostEncoding_Other = 2 };

// The network's and the scripts' records as far as the continuations and
// the host's stream hook touch them. Lengths below 0 mean none.
struct THTTPStream {
    int32_t fGoOn;
    int32_t fCancelled;
    int32_t fReposting;
    const char* fURL;
    int32_t fURLLength;
    const char* fRequest;  // the request's header block; none before one is made
    int32_t fRequestLength;
    int32_t fMethod;
    const char* fPostData;
    int32_t fPostLength;
    int32_t fPostEncoding;
    // The names of the form's password fields among the post data, as they
    // stand in it (the form knows which of its inputs are passwords).
    const char* const* fSecretNames;
    int32_t fSecretCount;
    const char* fResponseHeader;  // none before the response header came
    int32_t fResponseLength;
    int32_t fTimerResumed;
    tova_bool fRefusesCredentials;
    int32_t fCredentials;  // credentials taken
};
struct THTTPChannel {
    uint32_t fLoadFlags;  // the waiting request's load flags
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
struct TNSPluginStartStandin {
    int32_t fStarts;
    int32_t fConfirmed;
};
struct TCacheEntry {
    int32_t fReferences;
};

}  // namespace tova2
