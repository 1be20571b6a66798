// The operator mail protocol: one send, receive or fetch at a time with the
// operator's mail gateway over the HTTP net stream, the request texts of the
// wire format written into the write stream, the status checked and the
// message or body passed into the session-side stream.
#pragma once

#include "package/brek2/package/mail/tova_protocol.h"

namespace tova2 {

using TBREKMailRedirectProc = void (*)(void* data, TFixedString from, TFixedString to);

struct TBREKMailProtocolRecord {
    TProtocolRecord fBase;
    int32_t fLocal;
    TString fHead;     // owned
    TString fCounter;  // owned
    TString fAgent;    // owned
    TFixedString fFetch;
    int32_t fMailbox, fAttachment, fRequest;
    int32_t fFirst, fSecond;
    int32_t fWritten;
    int32_t fRedirectLimit, fRedirects;
    TBREKMailRedirectProc fRedirect;
    void* fRedirectData;
};

// The protocol class of the operator mail (its session class link unset).
const TProtocolClass* TBREKMailProtocol_Class();

int32_t TBREKMailProtocol_SetKinds(TProtocol protocol, int32_t attachment, int32_t request);
// 0 started; TOVA_MAIL_E_BUSY while an operation runs; TOVA_E_GENERIC
// without a net stream; the request's error otherwise.
int32_t TBREKMailProtocol_Fetch(TProtocol protocol, TFixedString address);
// Told (data, address fetched, new address) of a redirect; nil: a redirect fails the fetch.
void TBREKMailProtocol_SetRedirectProc(TProtocol protocol, TBREKMailRedirectProc proc, void* data);
int32_t TBREKMailProtocol_Mailbox(TProtocol protocol);
int32_t TBREKMailProtocol_SetCounters(TProtocol protocol, int32_t first, int32_t second);

}  // namespace tova2
