// Secure connections: debug procedures of the SSL class and the certificate list.
#include "tova/libssl/tova_ssl_hooks.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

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

TCertList* CertList_New(int32_t)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    auto* list = static_cast<TCertList*>(tova_std_memory_zeroalloc(int32_t(sizeof(TCertList))));
    return list;
}

void TCertList_Delete(TCertList* list)
{
    if (list)
        tova_std_memory_free(list);
}

int32_t TCertList_SerializedSize(const TCertList* list)
{
    if (list == nullptr || list->fCount == 0)
        return 0;
    int32_t size = 4;
    for (int32_t i = 0; i < list->fCount; ++i)
        size += 12 + list->fCerts[i]->fDerLength;
    return size;
}
