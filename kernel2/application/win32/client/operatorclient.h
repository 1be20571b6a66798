// Host layer: the browser client, which answers the browser core's commands
// with host callbacks and replies, and its operator form.
//
// A handler may show a message box: the host runs its own loop meanwhile and
// may call the kernel's exports, so the command stays the core's until the
// reply and no state of the client is kept across a box that the box changes.
#pragma once

#include "tova/libtova/tova_base.h"

#include "application/win32/client/kernelclient_neighbours.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "platform/loop/messages.h"

namespace tova2 {

struct CKernelBrowserClient;
using TKernelClientOp = int32_t (*)(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply);

// The client class's virtual operations, in their order; the comment names
// the command code each one answers.
struct TKernelBrowserClientClass {
    void (*fDestruct)(CKernelBrowserClient* client);
    TKernelClientOp fLocationCheck;   // 0
    TKernelClientOp fLinkFollowed;    // 31
    TKernelClientOp fEmpty;           // 32
    TKernelClientOp fHistoryStep;     // 2
    TKernelClientOp fCode3;           // 3
    TKernelClientOp fRedirectCheck;   // 5
    TKernelClientOp fCode6;           // 6
    TKernelClientOp fAuthentication;  // 7
    TKernelClientOp fCertificateQuestion;  // 8
    TKernelClientOp fCode9;                // 9
    TKernelClientOp fCodes10To15[6];       // 10 to 15
    TKernelClientOp fDownload;             // 16, a helper stream
    TKernelClientOp fCode17;               // 17
    TKernelClientOp fSSLEvents;            // 20, the stream states
    TKernelClientOp fPaneState;            // 21
    TKernelClientOp fCurrentURL;           // 22
    TKernelClientOp fWindowProgress;       // 23
    TKernelClientOp fCode25;               // 25
    TKernelClientOp fBrowserError;         // 26
    TKernelClientOp fPageEnd;              // 27, the parse error that ends the page
    // Used only by the pane-state handler.
    tova_bool (*fIsSameHost)(CKernelBrowserClient* client, const char* url1, const char* url2);
    TKernelClientOp fLoadErrorNotice;        // 29
    TKernelClientOp fCopiedDataUserCommand;  // user commands with copied data
    TKernelClientOp fUserCommand;            // user commands that reply by themselves
    TKernelClientOp fWindowProgressLog;      // 23, before fWindowProgress
    TKernelClientOp fNeverDispatched;
    void (*fSetWord)(CKernelBrowserClient* client, int32_t word);
};

// The base client: the browser, the host window and the host core.
struct CKernelBrowserClient {
    const TKernelBrowserClientClass* fClass;
    TBrowser* fBrowser;
    plat::WindowHandle fHostWindow;
    void* fHostCore;  // handed to every host procedure
    const TBrowserCoreProcs* fCore;
    const TKernelHostProcs* fHost;
    TKernelHostWords* fWords;
    int32_t fWord;  // the one word the class's setter sets
};

// The SSL question state.
inline constexpr int32_t kSSLQuestion_Declined = 0;
inline constexpr int32_t kSSLQuestion_Start = 1;
inline constexpr int32_t kSSLQuestion_BoxShown = 2;

// The reply buffer of user commands 101 and 108.
inline constexpr int32_t kOperatorClient_UserBufferBytes = 151;

struct CKernelOperatorClient {
    CKernelBrowserClient fBase;
    TString fLastRealm;        // nil when none
    tova_vhandle fSeenErrors;  // (error code << 16) | (detail & 0xFFFF) words; nil when none
    int32_t fSeenErrorCount;
    int32_t fSSLQuestionState;
    int32_t fAuthenticationDeclined;
    int32_t fSecure;
    int32_t fLocalHTTPS;
    int32_t fSSLEvent;
    char fUserBuffer[kOperatorClient_UserBufferBytes];
};

extern const TKernelBrowserClientClass kKernelBrowserClient_Class;
extern const TKernelBrowserClientClass kKernelOperatorClient_Class;
// The first BREK05 handsets' operator client: every current URL of the
// root pane is reported, a viewer's empty location too.
extern const TKernelBrowserClientClass kKernelOperatorClient_EveryURLClass;

// Ready for commands; the procedure tables and words must outlive the client.
void CKernelOperatorClient_Construct(CKernelOperatorClient* client, TBrowser* browser, plat::WindowHandle host_window,
                                     void* host_core, const TBrowserCoreProcs* core, const TKernelHostProcs* host,
                                     TKernelHostWords* words);
// Frees the realm and the seen-error list.
void CKernelOperatorClient_Destruct(CKernelOperatorClient* client);

// Hands a command to the client's operation for its code; user commands go
// by their flags. Unknown codes are answered unchanged, so that the core
// never waits for them.
int32_t OperatorClient_OnCommand(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply);

// The operations a reader finds by their names.
void OperatorClient_UpdateSecurity(CKernelOperatorClient* client, TBrowserWindow* window, const char* url,
                                   const TContentRequest* request);
tova_bool OperatorClient_IsSameHost(CKernelBrowserClient* client, const char* url1, const char* url2);
int32_t OperatorClient_OnUserCommand(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply);

// A URL of a command, copied out of its movable string: a message box runs
// the host's loop, and the reply releases the command's strings.
class CCommandURL {
public:
    explicit CCommandURL(TFixedString url);
    CCommandURL(const CCommandURL&) = delete;
    CCommandURL& operator=(const CCommandURL&) = delete;
    ~CCommandURL();
    // None when the command has no URL, or memory ran out copying it.
    const char* Get() const { return fCopy; }
    int32_t Length() const { return fLength; }

private:
    char* fCopy = nullptr;
    int32_t fLength = 0;
};

}  // namespace tova2
