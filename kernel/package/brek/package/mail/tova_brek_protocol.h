// The operator's mail protocol: sending one mail to the operator's mail
// gateway, or receiving mails from it, over the HTTP net stream.
#pragma once

#include "package/brek/package/mail/tova_protocol.h"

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
