// The operator's mail protocol: sending one mail to the operator's mail
// gateway, or receiving mails from it, over the HTTP net stream.
#pragma once

#include "package/brek/package/mail/tova_protocol.h"

// Told of a fetch answered with a redirect: the address fetched and the
// "Location" target. 0 when the host will decide, -1 to fail the fetch.
using TBREKMailRedirectProc = int32_t (*)(void* user, TFixedString fetched, TFixedString location);

struct TBREKMailProtocolRecord {
    TMailProtocolRecord fBase;
    TString fRequestHead;
    TString fRangeTrailer;
    TString fUserAgent;
    TFixedString fVersion;
    TString fCharset;
    int32_t fParamCount;
    const char* const* fParams;
    TFixedString fFetchURL;
    int32_t fReceiveKind;
    int32_t fAttachFlags;
    int32_t fReq;
    int32_t fRangePosition;
    int32_t fRangeCount;
    TString fContentLocation;
    TString fTransactionID;
    int32_t fWritePosition;
    int32_t fRedirectLimit;
    int32_t fRedirectCount;
    // The older handsets ask the host before following a fetch's redirect.
    TBREKMailRedirectProc fRedirectProc;
    void* fRedirectUser;
    TFixedString fLocation;  // the redirect's target while the host decides
};

int32_t TBREKMailProtocolClass_Initialize(TMailProtocolClass* klass);
void TBREKMailProtocolClass_Finalize(TMailProtocolClass* klass);

int32_t TBREKMailProtocol_SetUserAgent(TMailProtocol self, const char* text, int32_t length);
int32_t TBREKMailProtocol_SetVersion(TMailProtocol self, const char* text, int32_t length);
int32_t TBREKMailProtocol_SetCharset(TMailProtocol self, const char* text, int32_t length);
// The strings stay the caller's.
int32_t TBREKMailProtocol_SetAttachParams(TMailProtocol self, int32_t count, const char* const* strings);
int32_t TBREKMailProtocol_SetOptions(TMailProtocol self, int32_t flags, int32_t req);
int32_t TBREKMailProtocol_SetReceiveKind(TMailProtocol self, int32_t kind);
int32_t TBREKMailProtocol_ReceiveKind(TMailProtocol self);
int32_t TBREKMailProtocol_SetRange(TMailProtocol self, int32_t position, int32_t count);
int32_t TBREKMailProtocol_SetContentLocation(TMailProtocol self, const char* text, int32_t length);
int32_t TBREKMailProtocol_SetTransactionID(TMailProtocol self, const char* text, int32_t length);
int32_t TBREKMailProtocol_Fetch(TMailProtocol self, TFixedString url);
// The text the gateway sent with its refusal, as a copy.
TString TBREKMailProtocol_ResultText(TMailProtocol self);
void TBREKMailProtocol_SetRedirectProc(TMailProtocol self, TBREKMailRedirectProc proc, void* user);
// The host's decision on a redirect the protocol waits with: follow it with a
// GET on a fresh exchange (the redirect count kept), or fail the fetch on its
// next step. Always 0.
int32_t TBREKMailProtocol_Redirect(TMailProtocol self, tova_bool follow);
