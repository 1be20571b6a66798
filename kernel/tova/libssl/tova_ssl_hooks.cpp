// Secure connections: debug procedures of the SSL class and the certificate list.
#include "tova/libssl/tova_ssl_hooks.h"

#include <cstring>

void SSL_SetDebugProc(TSSLClass* ssl, TSSLDebugFormatProc format, TSSLDebugSocketProc socket,
                      TSSLDebugSessionProc session, TSSLDebugAlertProc alert)
{
    // Everything runs on the user-interface thread until the secure
    // connections are built; the class's mutex comes with them.
    ssl->fFormatProc = format;
    ssl->fSocketProc = socket;
    ssl->fSessionProc = session;
    ssl->fAlertProc = alert;
}

void TCertList_Initialize(TCertList* list)
{
    std::memset(list, 0, sizeof(*list));
}

int32_t TCertList_ImportCert(TCertList* list, const TCertDescriptor* cert, int32_t trusted)
{
    (void)trusted;
    if (!cert || !cert->fDer || cert->fDerLength <= 0)
        return TOVA_E_INVAL;
    if (list->fCount >= kCertList_Capacity)
        return TOVA_E_NOMEM;
    list->fCerts[list->fCount++] = cert;
    return TOVA_E_OK;
}

int32_t TCertList_Length(const TCertList* list)
{
    return list->fCount;
}
