// Secure connections: the SSL class's context over the TLS library, its
// roots (the system's trust store, registered lists, the system's own copies
// of named roots) and the host procedures.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

#include "tova/libssl/tova_ssl.h"

namespace {

// A host procedure and its pointer change together under the class lock.
template <auto ProcField, auto UserField, class Proc>
void SetHookLocked(TSSLClass* klass, Proc proc, void* user)
{
    // Procedure and pointer are written under one lock, so a reader holding the same lock cannot
    // pair a new procedure with the old pointer.
    TSSLClass_Lock(klass);
    klass->*ProcField = proc;
    klass->*UserField = user;
    TSSLClass_Unlock(klass);
}

// Sets a procedure under the class lock; the one it replaces.
template <auto Field, class Proc>
Proc ExchangeLocked(TSSLClass* klass, Proc proc)
{
    TSSLClass_Lock(klass);
    // Reading the old value and storing the new one under the same lock gives each of two racing
    // callers exactly the procedure it displaced.
    const Proc previous = klass->*Field;
    klass->*Field = proc;
    TSSLClass_Unlock(klass);
    return previous;
}

}  // namespace

tova_bool SSL_Initialize(TSSLClass* klass, uint32_t)
{
    // A repeated call keeps the existing context, with the roots and sessions it already holds.
    if (klass->fContext)
        return tova_true;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context)
        return tova_false;
    SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
    SSL_CTX_set_default_verify_paths(context);
    // A write may finish after only part of the data, and a retry may pass the same bytes at
    // another address. Without the second mode the library rejects such a retry as a bad write.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT);
    // The context must be stored before the call below, because SSL_RegisterCertStore only
    // remembers the list while fContext is null. This is how roots registered before
    // initialization reach the trust store.
    klass->fContext = context;
    if (klass->fCertStore)
        (void)SSL_RegisterCertStore(klass, klass->fCertStore);
    return tova_true;
}

void SSL_Finalize(TSSLClass* klass)
{
    // Connections must be deleted before the class is finalized.
    TOVA_ASSERT(klass->fConnections == nullptr);
    SSL_ForgetKeptSessions(klass);
    if (klass->fContext)
        SSL_CTX_free(static_cast<SSL_CTX*>(klass->fContext));
    // Null lets a later SSL_Initialize build a new context.
    klass->fContext = nullptr;
    SSL_ClearClientIdentities(klass);
}

void SSL_SetFlag(TSSLClass* klass, uint32_t flags, tova_bool on)
{
    TSSLClass_Lock(klass);
    // Only the bits in flags change: with fFlag 0x5, clearing 0x4 leaves 0x1. The lock keeps
    // concurrent calls from losing each other's bits.
    klass->fFlag = on ? (klass->fFlag | flags) : (klass->fFlag & ~flags);
    TSSLClass_Unlock(klass);
}

int32_t SSL_RegisterCertStore(TSSLClass* klass, const TCertList* roots)
{
    // The list is held by pointer and read again by SSL_Initialize, so it must outlive its
    // registration. Passing null drops the pointer but removes no root already in the context; a
    // second list adds to the first.
    klass->fCertStore = roots;
    if (!klass->fContext || !roots)
        return TOVA_E_OK;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(klass->fContext));
    for (int32_t i = 0; i < roots->fCount; ++i) {
        // d2i_X509 advances the pointer it is given, so a local copy keeps fDer at the start of
        // the certificate.
        const unsigned char* der = roots->fCerts[i]->fDer;
        X509* cert = d2i_X509(nullptr, &der, roots->fCerts[i]->fDerLength);
        if (!cert)
            continue;  // a root the library cannot read vouches for nothing
        const int added = X509_STORE_add_cert(store, cert);
        // The store holds its own reference, so this one is released whether or not the add
        // succeeded.
        X509_free(cert);
        // A certificate already in the store counts as success.
        if (!added && ERR_GET_REASON(ERR_peek_last_error()) != X509_R_CERT_ALREADY_IN_HASH_TABLE)
            return TOVA_E_NOMEM;
        ERR_clear_error();
    }
    return TOVA_E_OK;
}

int32_t SSL_RegisterSessionDB(TSSLClass* klass, void* const* procedures, int32_t count)
{
    if (!procedures || count < 3 || !procedures[0] || !procedures[1] || !procedures[2])
        return TOVA_E_INVAL;
    // Only the pointer is kept, so the caller's table must stay valid while it is registered.
    klass->fSessionDB = procedures;
    return TOVA_E_OK;
}

void SSL_SetServerCertConfirmProc(TSSLClass* klass, TSSLServerCertConfirmProc proc, void* user)
{
    SetHookLocked<&TSSLClass::fConfirmProc, &TSSLClass::fConfirmUser>(klass, proc, user);
}

void SSL_SetClientCertSelectProc(TSSLClass* klass, TSSLClientCertSelectProc proc, void* user)
{
    SetHookLocked<&TSSLClass::fClientCertProc, &TSSLClass::fClientCertUser>(klass, proc, user);
}

void SSL_SetPrivateKeyEncryptProc(TSSLClass* klass, TSSLPrivateKeyEncryptProc proc, void* user)
{
    SetHookLocked<&TSSLClass::fPrivateKeyProc, &TSSLClass::fPrivateKeyUser>(klass, proc, user);
}

void SSL_SetNotifyProc(TSSLClass* klass, TSSLNotifyProc proc, void* user)
{
    SetHookLocked<&TSSLClass::fNotifyProc, &TSSLClass::fNotifyUser>(klass, proc, user);
}

TSSLServerCertCheckProc SSL_SetServerCertCheckProc(TSSLClass* klass, TSSLServerCertCheckProc proc)
{
    return ExchangeLocked<&TSSLClass::fServerCheckProc>(klass, proc);
}

void SSL_ClearSessionCache(TSSLClass* klass)
{
    // Sessions live in two places, those the class keeps and the context's own cache, and both
    // must be emptied to rule out resumption.
    SSL_ForgetKeptSessions(klass);
    // Time 0 takes every session, expired or not.
    if (klass->fContext)
        SSL_CTX_flush_sessions(static_cast<SSL_CTX*>(klass->fContext), 0);
}

void SSL_SetTimeLimit(TSSLClass* klass, int32_t index, int32_t milliseconds)
{
    // An index out of range is ignored here and reads back as -1, the same value as no limit.
    if (index >= 0 && index < kSSL_TimeLimits)
        klass->fTimeLimits[index] = milliseconds;
}

int32_t SSL_TimeLimit(const TSSLClass* klass, int32_t index)
{
    return index >= 0 && index < kSSL_TimeLimits ? klass->fTimeLimits[index] : -1;
}

void SSL_SetCipherSuitePref(TSSLClass* klass, const TSSLCipherSuitePref* pref)
{
    klass->fCipherPref = *pref;
    // The structure copy brought the counts over unchecked; they are now brought into 0 to the
    // capacity, so a negative count becomes 0.
    klass->fCipherPref.fCount1 = pref->fCount1 < 0 ? 0 : std::min(pref->fCount1, kSSL_CipherPrefCapacity);
    klass->fCipherPref.fCount2 = pref->fCount2 < 0 ? 0 : std::min(pref->fCount2, kSSL_CipherPrefCapacity);
}

void SSL_SetCertChainLimitLen(TSSLClass* klass, int32_t certificates) { klass->fCertChainLimit = certificates; }

void SSL_SetCertChainLimitSize(TSSLClass* klass, int32_t bytes) { klass->fCertChainSize = bytes; }

void SSL_SetCurrentTimeProc(TSSLClass* klass, TSSLCurrentTimeProc proc, void* context)
{
    SetHookLocked<&TSSLClass::fTimeProc, &TSSLClass::fTimeUser>(klass, proc, context);
}

TSSLStateProc SSL_SetClientStateProc(TSSLClass* klass, TSSLStateProc proc)
{
    return ExchangeLocked<&TSSLClass::fStateProc>(klass, proc);
}

int32_t SSL_AddTrustPaths(TSSLClass* klass, const char* file, const char* folder)
{
    if (!klass->fContext)
        return TOVA_E_NOTFOUND;
    // Either path may be null, but not both. The file is read now, while the folder is searched
    // during verification by names made from subject hashes.
    return SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(klass->fContext), file, folder) == 1
               ? int32_t(TOVA_E_OK)
               : int32_t(TOVA_E_NOTFOUND);
}

namespace {

bool SubjectMatches(X509* cert, const char* pattern)
{
    char subject[512];
    // The one-line form puts a slash before each attribute, as in /C=US/O=Entrust.net, and is cut
    // to fit the buffer.
    X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof(subject));
    for (const char* part = pattern; *part;) {
        const char* end = strchr(part, '|');
        const size_t length = end ? size_t(end - part) : strlen(part);
        bool found = false;
        for (const char* at = subject; (at = strchr(at, '/')) != nullptr; ++at)
            if (strncmp(at + 1, part, length) == 0 && (at[1 + length] == '/' || at[1 + length] == 0))
                found = true;
        if (!found)
            return false;
        // Steps over the separator too, or stops on the terminator after the last part.
        part += length + (end ? 1 : 0);
    }
    return true;
}

}  // namespace

int32_t SSL_AddSystemRoots(TCertList* list, const char* const* patterns, int32_t count)
{
    // A temporary store is used only to parse the system's file, so no class's roots change.
    X509_STORE* store = X509_STORE_new();
    if (!store)
        return 0;
    int32_t found = 0;
    if (X509_STORE_load_file(store, X509_get_default_cert_file()) == 1) {
        STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
        for (int32_t p = 0; p < count; ++p) {
            for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
                // The result is null for entries that are not certificates, such as revocation
                // lists. The certificate is borrowed from the store and must not be freed here.
                X509* cert = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
                if (!cert || !SubjectMatches(cert, patterns[p]))
                    continue;
                // A null pointer makes i2d_X509 allocate the buffer, which is released below on
                // success and failure alike.
                unsigned char* der = nullptr;
                const int length = i2d_X509(cert, &der);
                if (length > 0 && TCertList_AddDER(list, der, length, 0) == TOVA_E_OK)
                    ++found;
                OPENSSL_free(der);
                // The first match ends the search even if adding it failed, so a pattern yields at
                // most one root and the result never exceeds count.
                break;
            }
        }
    }
    X509_STORE_free(store);
    // Errors left in the thread's queue by a failed load could be mistaken for the failure of a
    // later TLS call.
    ERR_clear_error();
    return found;
}

