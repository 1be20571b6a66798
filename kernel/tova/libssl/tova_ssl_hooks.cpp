// Secure connections: debug procedures of the SSL class and the certificate
// list with its serialised form.
#include "tova/libssl/tova_ssl_hooks.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

namespace {

void PutLE32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t GetLE32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

}  // namespace

void TSSLClass_Lock(TSSLClass* ssl)
{
    while (__atomic_exchange_n(&ssl->fLock, 1, __ATOMIC_ACQUIRE) != 0) {
    }
}

void TSSLClass_Unlock(TSSLClass* ssl) { __atomic_store_n(&ssl->fLock, 0, __ATOMIC_RELEASE); }

void SSL_SetDebugProc(TSSLClass* ssl, TSSLDebugFormatProc format, TSSLDebugSocketProc socket,
                      TSSLDebugSessionProc session, TSSLDebugAlertProc alert)
{
    TSSLClass_Lock(ssl);
    ssl->fFormatProc = format;
    ssl->fSocketProc = socket;
    ssl->fSessionProc = session;
    ssl->fAlertProc = alert;
    TSSLClass_Unlock(ssl);
}

void TCertList_Initialize(TCertList* list)
{
    std::memset(list, 0, sizeof(*list));
}

int32_t TCertList_ImportCert(TCertList* list, const TCertDescriptor* cert, int32_t trusted)
{
    if (!cert || !cert->fDer || cert->fDerLength <= 0)
        return TOVA_E_INVAL;
    if (list->fCount >= kCertList_Capacity)
        return TOVA_E_NOMEM;
    list->fVerification[list->fCount] = 0;
    list->fOwned[list->fCount] = 0;
    list->fFlags[list->fCount] = trusted ? 1 : 0;
    list->fCerts[list->fCount++] = cert;
    return TOVA_E_OK;
}

int32_t TCertList_AddDER(TCertList* list, const uint8_t* der, int32_t length, uint32_t verification)
{
    if (!der || length <= 0)
        return TOVA_E_INVAL;
    if (list->fCount >= kCertList_Capacity)
        return TOVA_E_NOMEM;
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    // One block: the descriptor, then its DER bytes.
    auto* block = static_cast<uint8_t*>(tova_std_memory_zeroalloc(int32_t(sizeof(TCertDescriptor)) + length));
    if (block == nullptr)
        return TOVA_E_NOMEM;
    auto* descriptor = reinterpret_cast<TCertDescriptor*>(block);
    std::memcpy(block + sizeof(TCertDescriptor), der, size_t(length));
    descriptor->fType = list->fType;
    descriptor->fDer = block + sizeof(TCertDescriptor);
    descriptor->fDerLength = length;
    list->fVerification[list->fCount] = verification;
    list->fOwned[list->fCount] = 1;
    list->fFlags[list->fCount] = 0;
    list->fCerts[list->fCount++] = descriptor;
    return TOVA_E_OK;
}

int32_t TCertList_Length(const TCertList* list)
{
    return list ? list->fCount : 0;
}

uint8_t TCertList_Flag(const TCertList* list, int32_t index)
{
    return list && index >= 0 && index < list->fCount ? list->fFlags[index] : 0;
}

void TCertList_SetFlag(TCertList* list, int32_t index, uint8_t flag)
{
    if (list && index >= 0 && index < list->fCount)
        list->fFlags[index] = flag;
}

uint32_t TCertList_VerificationResult(const TCertList* list, int32_t index)
{
    return list && index >= 0 && index < list->fCount ? list->fVerification[index] : 0;
}

TCertList* CertList_New(int32_t kind)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    auto* list = static_cast<TCertList*>(tova_std_memory_zeroalloc(int32_t(sizeof(TCertList))));
    if (list)
        list->fType = kind;
    return list;
}

void TCertList_Delete(TCertList* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->fCount; ++i)
        if (list->fOwned[i])
            tova_std_memory_free(const_cast<TCertDescriptor*>(list->fCerts[i]));
    tova_std_memory_free(list);
}

void TCertList_Clear(TCertList* list)
{
    for (int32_t i = 0; i < list->fCount; ++i)
        if (list->fOwned[i])
            tova_std_memory_free(const_cast<TCertDescriptor*>(list->fCerts[i]));
    const int32_t type = list->fType;
    TCertList_Initialize(list);
    list->fType = type;
}

TCertList* TCertList_Clone(const TCertList* list)
{
    TCertList* copy = CertList_New(list ? list->fType : 1);
    if (!copy || !list)
        return copy;
    for (int32_t i = 0; i < list->fCount; ++i) {
        if (TCertList_AddDER(copy, list->fCerts[i]->fDer, list->fCerts[i]->fDerLength, list->fVerification[i]) !=
            TOVA_E_OK) {
            TCertList_Delete(copy);
            return nullptr;
        }
        copy->fFlags[i] = list->fFlags[i];
    }
    return copy;
}

TClientCertList* ClientCertList_New()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    return static_cast<TClientCertList*>(tova_std_memory_zeroalloc(int32_t(sizeof(TClientCertList))));
}

int32_t TClientCertList_Add(TClientCertList* list, uint32_t results, TCertList* chain)
{
    if (!list || !chain) {
        TCertList_Delete(chain);
        return TOVA_E_INVAL;
    }
    if (list->fCount >= kClientCertList_Capacity) {
        TCertList_Delete(chain);
        return TOVA_E_NOMEM;
    }
    list->fItems[list->fCount++] = TClientCertItem{results, chain};
    return TOVA_E_OK;
}

int32_t TClientCertList_Length(const TClientCertList* list) { return list ? list->fCount : 0; }

uint32_t TClientCertList_VerificationResults(const TClientCertList* list, int32_t index)
{
    return list && index >= 0 && index < list->fCount ? list->fItems[index].fResults : 0;
}

const TCertList* TClientCertList_CertPath(const TClientCertList* list, int32_t index)
{
    return list && index >= 0 && index < list->fCount ? list->fItems[index].fChain : nullptr;
}

TClientCertList* TClientCertList_Clone(const TClientCertList* list)
{
    TClientCertList* copy = ClientCertList_New();
    if (!copy || !list)
        return copy;
    for (int32_t i = 0; i < list->fCount; ++i) {
        const TClientCertItem& item = list->fItems[i];
        if (TClientCertList_Add(copy, item.fResults, TCertList_Clone(item.fChain)) != TOVA_E_OK) {
            TClientCertList_Delete(copy);
            return nullptr;
        }
    }
    return copy;
}

void TClientCertList_Delete(TClientCertList* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->fCount; ++i)
        TCertList_Delete(list->fItems[i].fChain);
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

tova_handle TCertList_Export(const TCertList* list)
{
    const int32_t size = TCertList_SerializedSize(list);
    if (size == 0)
        return tova_handle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    const tova_handle handle = tova_std_handle_alloc(size);
    if (!handle)
        return handle;
    TovaLocked<uint8_t, tova_handle> out(handle);
    uint8_t* at = out.get();
    PutLE32(at, uint32_t(list->fCount));
    at += 4;
    for (int32_t i = 0; i < list->fCount; ++i) {
        const TCertDescriptor* cert = list->fCerts[i];
        PutLE32(at, uint32_t(cert->fDerLength));
        PutLE32(at + 4, list->fVerification[i]);
        PutLE32(at + 8, uint32_t(cert->fType));
        std::memcpy(at + 12, cert->fDer, size_t(cert->fDerLength));
        at += 12 + cert->fDerLength;
    }
    return handle;
}

tova_bool TCertList_ImportAll(TCertList* list, tova_handle serialised)
{
    if (!serialised)
        return tova_false;
    const int32_t size = tova_std_handle_size(serialised);
    // The bytes are copied out first: adding allocates, and the handle may move.
    auto* copy = static_cast<uint8_t*>(tova_std_memory_alloc(size > 0 ? size : 1));
    if (!copy)
        return tova_false;
    {
        TovaLocked<const uint8_t, tova_handle> in(serialised);
        std::memcpy(copy, in.get(), size_t(size));
    }
    bool ok = size >= 4;
    const uint32_t count = ok ? GetLE32(copy) : 0;
    int32_t at = 4;
    for (uint32_t i = 0; ok && i < count; ++i) {
        ok = size - at >= 12;
        if (!ok)
            break;
        const uint32_t length = GetLE32(copy + at);
        // A length past the bytes ends the reading before it moves the place.
        ok = length > 0 && length <= uint32_t(size - at - 12) &&
             TCertList_AddDER(list, copy + at + 12, int32_t(length), GetLE32(copy + at + 4)) == TOVA_E_OK;
        if (ok)
            at += 12 + int32_t(length);
    }
    tova_std_memory_free(copy);
    return ok ? tova_true : tova_false;
}
