// The message-service viewer's deferred loads: the copy of a location
// command the host posts again later, as a load request the operator
// package loads and checks (user command 102).
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libwww/browser/tova_browser_cmd.h"

namespace tova2 {

struct TBrowserWindow;

inline constexpr int32_t TOVA_LOADREQUEST_METHOD_GET = 1;
inline constexpr int32_t TOVA_LOADREQUEST_METHOD_POST = 3;
// The request flag of a load the host asked for again.
inline constexpr uint32_t TOVA_LOADREQUEST_FLAG = 0x8000;

struct TLoadRequest {
    TFixedString fURL;  // nil none
    int32_t fMethod;
    TString fPostData;  // nil none
    int32_t fPostLength;
    TString fType;   // the type name the host gives the load, nil none
    TString fTarget;  // the command's target name, nil none
    TString fExtra;
    void* fRecord;  // tova_std_memory block, nil none
};

// From a location command (kind 31 only; any other leaves the request empty with method GET).
void TLoadRequest_InitFromCommand(TLoadRequest* request, const TBrowserCommand* command);
// Releases what the request holds and leaves it empty.
void TLoadRequest_Tidy(TLoadRequest* request);
// Posts the request's load for the window's root pane; the request is left
// empty either way. The browser is woken in every case. 1 posted, 0 not.
tova_bool TLoadRequest_Post(TBrowser* browser, TBrowserWindow* window, TLoadRequest* request);

}  // namespace tova2
