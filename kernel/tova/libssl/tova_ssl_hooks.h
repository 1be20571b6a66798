// Secure connections: debug procedures of the SSL class and the certificate list.
#pragma once

#include "tova/libtova/tova_base.h"

struct TSSLSocketEvent;
struct TSSLSessionEvent;
struct TSSLAlertEvent;
using TSSLDebugFormatProc = void (*)(const char* text);
using TSSLDebugSocketProc = void (*)(const TSSLSocketEvent* event);
using TSSLDebugSessionProc = void (*)(const TSSLSessionEvent* event);
using TSSLDebugAlertProc = void (*)(const TSSLAlertEvent* event);

struct TSSLClass {
    TSSLDebugFormatProc fFormatProc;
    TSSLDebugSocketProc fSocketProc;
    TSSLDebugSessionProc fSessionProc;
    TSSLDebugAlertProc fAlertProc;
};

void SSL_SetDebugProc(TSSLClass* ssl, TSSLDebugFormatProc format, TSSLDebugSocketProc socket,
                      TSSLDebugSessionProc session, TSSLDebugAlertProc alert);

// A built-in certificate as the glue hands it over.
struct TCertDescriptor {
    int32_t fReserved1;
    int32_t fReserved2;
    int32_t fType;  // 7: root certificate
    const char* fName;
    const uint8_t* fDer;
    int32_t fDerLength;
    int32_t fReserved3;
    int32_t fReserved4;
};

inline constexpr int32_t kCertList_Capacity = 16;

// The certificate list keeps the descriptors it was given; their bytes stay
// the caller's (the built-in roots are static data).
struct TCertList {
    int32_t fCount;
    const TCertDescriptor* fCerts[kCertList_Capacity];
};

void TCertList_Initialize(TCertList* list);
// 0 when imported, TOVA_E_NOMEM when the list is full, TOVA_E_INVAL for a
// descriptor without bytes.
int32_t TCertList_ImportCert(TCertList* list, const TCertDescriptor* cert, int32_t trusted);
int32_t TCertList_Length(const TCertList* list);
// A new empty list in tank memory (nil when memory runs out); kind 1 is a
// server chain. TCertList_Delete frees it (nil is ignored).
TCertList* CertList_New(int32_t kind);
void TCertList_Delete(TCertList* list);
// The bytes of the list's serialised form: 4, then 12 and the DER bytes per
// certificate; 0 for none or an empty list.
int32_t TCertList_SerializedSize(const TCertList* list);
