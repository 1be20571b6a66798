// The PKI engine's requests to the host, posted as browser commands: APDU
// exchanges, the card's public key, signing with the card's key and the
// refresh of the certificate cache.
//
// A request stays queued until the host answers or it is cancelled; either
// way its handler hears once, a cancelled one with the failure value of its
// kind, so that the engine never waits for an answer that cannot come.
#pragma once

#include "package/brek/tova_xtvxcaengine.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

enum : int32_t {
    kCDFCommand_APDU = 107,
    kCDFCommand_ReadPubKey = 108,
    kCDFCommand_CertCacheRefresh = 109,
};

// Whose requests they are: the browser they go to and the matcher that
// finds them again (its address is the owner's mark; kind -1 matches no
// other command).
struct TCDFRequestHost {
    TBrowser* fBrowser;
    TBrowserCommandMatcher fMatcher;
};
void TCDFRequestHost_Initialize(TCDFRequestHost* host, TBrowser* browser);
// The engine's four host procedures set to post through this host.
void TCDFRequestHost_Bind(TCDFRequestHost* host, TXtvxcaEngine* engine);
// Cancels every request of this host still queued (101 and 107 to 109).
void TCDFRequestHost_Cancel(TCDFRequestHost* host);

// The host procedures (user: the TCDFRequestHost).
tova_bool TCDFViewer_PostAPDURequest(void* user, void* handler, const TXtvxcaMethod* method);
tova_bool TCDFViewer_PostReadPubKeyRequest(void* user, void* handler, const char* dfIndicator, const char* keyRef);
tova_bool TCDFViewer_PostSignRequest(void* user, void* handler, const char* dfIndicator,
                                     const uint8_t block[kXtvxca_SignBlockLength]);
tova_bool TCDFViewer_PostCertCacheRefreshRequest(void* user, void* handler);
