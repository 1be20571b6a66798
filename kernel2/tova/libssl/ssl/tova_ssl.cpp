// The SSL class and the connection's life: creation, the first states, the
// end of a handshake, time limits, the host's answers, and deletion.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/memory/tova_memory.h"

#pragma weak tovaTCPReadPeer
#pragma weak tovaTCPWritePeer

namespace tova2 {

namespace {

const char* const kStateNames[TOVA_SSL_STATES] = {
    "TOVA_SSL_ST_NOT_INITIALIZED",         "TOVA_SSL_ST_INITIALIZED",
    "TOVA_SSL3_ST_CLIENT_HELLO_PACK",      "TOVA_SSL3_ST_CLIENT_HELLO_SEND",
    "TOVA_SSL3_ST_V2CLIENT_HELLO_PACK",    "TOVA_SSL3_ST_V2CLIENT_HELLO_SEND",
    "TOVA_SSL3_ST_SERVER_HELLO_RECV",      "TOVA_SSL3_ST_SERVER_HELLO_UNPACK",
    "TOVA_SSL3_ST_SERVER_CERT_RECV",       "TOVA_SSL3_ST_SERVER_CERT_UNPACK",
    "TOVA_SSL3_ST_SERVER_RSP_RECV_A",      "TOVA_SSL3_ST_SERVER_KEY_EXCH_UNPACK",
    "TOVA_SSL3_ST_SERVER_RSP_RECV_B",      "TOVA_SSL3_ST_CERT_REQ_UNPACK",
    "TOVA_SSL3_ST_SERVER_HELLO_DONE_RECV", "TOVA_SSL3_ST_CLIENT_CERT_SELECT",
    "TOVA_SSL3_ST_CLIENT_CERT_PACK",       "TOVA_SSL3_ST_CLIENT_CERT_SEND",
    "TOVA_SSL3_ST_CLIENT_KEY_EXCH_PMS",    "TOVA_SSL3_ST_CLIENT_KEY_EXCH_PACK",
    "TOVA_SSL3_ST_CLIENT_KEY_EXCH_SEND",   "TOVA_SSL3_ST_GENERATE_KEY",
    "TOVA_SSL3_ST_CERT_VERIFY_PACK",       "TOVA_SSL3_ST_CERT_VERIFY_SEND",
    "TOVA_SSL3_ST_CH_CIPHER_SPEC_SEND",    "TOVA_SSL3_ST_CLIENT_FINISHED_PACK",
    "TOVA_SSL3_ST_CLIENT_FINISHED_SEND",   "TOVA_SSL3_ST_CH_CIPHER_SPEC_RECV",
    "TOVA_SSL3_SERVER_FINISHED_RECV",      "TOVA_SSL3_ST_SERVER_FINISHED_UNPACK",
    "TOVA_SSL3_ST_ALERT_PACK",             "TOVA_SSL3_ST_ALERT_SEND",
    "TOVA_SSL2_ST_CLIENT_HELLO_PACK",      "TOVA_SSL2_ST_CLIENT_HELLO_SEND",
    "TOVA_SSL2_ST_SERVER_HELLO_RECV",      "TOVA_SSL2_ST_SERVER_HELLO_UNPACK",
    "TOVA_SSL2_ST_CLIENT_MKEY_PACK",       "TOVA_SSL2_ST_CLIENT_MKEY_SEND",
    "TOVA_SSL2_ST_GENERATE_KEY",           "TOVA_SSL2_ST_CLIENT_FINISH_PACK",
    "TOVA_SSL2_ST_CLIENT_FINISH_SEND",     "TOVA_SSL2_ST_SERVER_VERIFY_RECV",
    "TOVA_SSL2_ST_SERVER_VERIFY_UNPACK",   "TOVA_SSL2_ST_SERVER_RSP_RECV_A",
    "TOVA_SSL2_ST_REQ_CERT_UNPACK",        "TOVA_SSL2_ST_SERVER_RSP_RECV_B",
    "TOVA_SSL2_ST_SERVER_FINISH_UNPACK",   "TOVA_SSL2_ST_CLIENT_CERT_SELECT",
    "TOVA_SSL2_ST_CLIENT_CERT_PACK",       "TOVA_SSL2_ST_CLIENT_CERT_SEND",
    "TOVA_SSL2_ST_ALERT_PACK",             "TOVA_SSL2_ST_ALERT_SEND",
    "TOVA_SSL_ST_DONE",                    "TOVA_SSL_ST_DORMANT",
};

class ClassLock {
public:
    explicit ClassLock(TSSLLibrary* klass) : fMutex(klass->fMutex)
    {
        if (fMutex.fLock)
            fMutex.fLock(fMutex.fValue);
    }
    ~ClassLock()
    {
        if (fMutex.fUnlock)
            fMutex.fUnlock(fMutex.fValue);
    }
    ClassLock(const ClassLock&) = delete;
    ClassLock& operator=(const ClassLock&) = delete;

private:
    TSSLMutex fMutex;
};

int32_t DefaultTime(TTimeStamp* out_time, void*)
{
    if (tova_time_current(out_time))
        return 1;
    std::memset(out_time, 0, sizeof *out_time);
    return 0;
}

// The host layer's peers; a program without a host layer (the browser's
// tests) has none, and its sockets then fail.
int32_t TCPRead(int32_t socket, void* buffer, int32_t size)
{
    return tovaTCPReadPeer ? tovaTCPReadPeer(socket, buffer, size) : -1;
}
int32_t TCPWrite(int32_t socket, const void* data, int32_t length)
{
    return tovaTCPWritePeer ? tovaTCPWritePeer(socket, data, length) : -1;
}

void CopyProcs(TSSL* self, const TSSLLibrary* klass)
{
    self->fProcs = klass->fProcs;
    self->fProcs.fConnectionDelete = nullptr;
    std::memcpy(self->fUser, klass->fUser, sizeof self->fUser);
}

void FreeConnection(TSSL* self)
{
    iTSSL_FinalizeCipherStates(self);
    TMD_Finalize(&self->fHandshakeMD5);
    TMD_Finalize(&self->fHandshakeSHA1);
    for (tova_handle h : {self->fWriteCipher, self->fReadCipher, self->fCANames})
        if (h)
            tova_std_handle_free(h);
    if (self->fHostName)
        tova_std_memory_free(self->fHostName);
    if (self->fWriteBuf.fStorage && !iTSSL_SharedStorage(self))
        tova_std_vhandle_free(self->fWriteBuf.fStorage);
    if (self->fReadBuf.fStorage)
        tova_std_vhandle_free(self->fReadBuf.fStorage);
    TRSAKey_Tidy(&self->fTempRSAKey);
    if (self->fServerCertList)
        TCertList_Delete(self->fServerCertList);
    if (self->fClientCertList)
        TCertList_Delete(self->fClientCertList);
    if (self->fClientCandidates)
        TClientCertList_Delete(self->fClientCandidates);
    std::memset(self, 0, sizeof *self);
    tova_std_memory_free(self);
}

void AddInstance(TSSLLibrary* klass, TSSL* self)
{
    ClassLock lock(klass);
    if (klass->fLast)
        TSSL_SetNext(klass->fLast, self);
    else
        klass->fFirst = self;
    klass->fLast = self;
}

void RemoveInstance(TSSLLibrary* klass, TSSL* self)
{
    ClassLock lock(klass);
    TSSL* previous = nullptr;
    for (TSSL* c = klass->fFirst; c; previous = c, c = c->fNext) {
        if (c != self)
            continue;
        if (previous)
            previous->fNext = c->fNext;
        else
            klass->fFirst = c->fNext;
        if (klass->fLast == c)
            klass->fLast = previous;
        break;
    }
    self->fNext = nullptr;
}

uint32_t VersionBit(int32_t major, int32_t minor)
{
    if (major == 3 && minor == 0)
        return TOVA_SSL_FLAG_SSL3;
    if (major == 3 && minor == 1)
        return TOVA_SSL_FLAG_TLS1;
    return TOVA_SSL_FLAG_SSL2;
}

}  // namespace

// ---- Logging and events --------------------------------------------------------------------

const char* TSSL_StateName(int32_t state)
{
    return state >= 0 && state < TOVA_SSL_STATES ? kStateNames[state] : "unknown state";
}

void iTSSL_Log(TSSLLibrary* klass, const char* format, ...)
{
    if (!klass->fLogProc)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    klass->fLogProc("%s", text);
    klass->fLogProc("\r\n");
}

void iTSSL_Event(TSSL* self, int32_t kind, intptr_t a, intptr_t b)
{
    if (self->fClass->fConnectionEventProc && self->fSocket >= 0)
        self->fClass->fConnectionEventProc(kind, self->fSocket, a, b);
}

void iTSSL_AlertEvent(TSSL* self)
{
    if (self->fClass->fAlertEventProc)
        self->fClass->fAlertEventProc(self->fSocket, iTSSL_HostName(self), self->fPort,
                                      (self->fVersion.fMajor << 8) | self->fVersion.fMinor, self->fAlert.fDirection,
                                      self->fAlert.fLevel, self->fAlert.fDescription);
}

void iTSSL_SetState(TSSL* self, int32_t state)
{
    self->fState = state;
    const tova_bool lower = state == 16 || state == 48;  // the client-certificate packing states
    iTSSL_Log(self->fClass, "%s handshake state : %s", lower ? "ssl" : "SSL", TSSL_StateName(state));
    iTSSL_Event(self, TOVA_SSL_EVENT_STATE, state, 0);
}

const char* iTSSL_HostName(TSSL* self)
{
    return self->fHostName ? self->fHostName : "";
}

void iTSSL_RemoveSession(TSSL* self)
{
    TSSLLibrary* klass = self->fClass;
    if (klass->fOwnCacheProcs) {
        klass->fOwnCacheProcs->fForget(klass->fOwnCache, self);
        return;
    }
    const TSSLSessionDB* db = &self->fClass->fSessionDB;
    if (!db->fForget)
        return;
    const TSSLSessionKey key = {iTSSL_HostName(self), self->fPort};
    db->fForget(db->fUser, &key);
}

// ---- Sessions ----------------------------------------------------------------------------

void iTSSL_DropSession(TSSL* self)
{
    TSSLLibrary* klass = self->fClass;
    if (klass->fOwnCacheProcs)
        klass->fOwnCacheProcs->fRefused(klass->fOwnCache, self);
    self->fSessionIdLength = 0;
    self->fFlag &= ~TOVA_SSL_FLAG_RESUMING;
    self->fAcceptedProblems = 0;
    if (self->fServerCertList)
        TCertList_Delete(self->fServerCertList);
    self->fServerCertList = nullptr;
}

tova_bool iTSSL_Random(TSSL* self, uint8_t* out, int32_t length)
{
    TSSLLibrary* klass = self->fClass;
    if (klass->fMutex.fLock)
        klass->fMutex.fLock(klass->fMutex.fValue);
    const tova_bool made = TCryptRandom_Generate(&klass->fRandom, out, uint32_t(length));
    if (klass->fMutex.fUnlock)
        klass->fMutex.fUnlock(klass->fMutex.fValue);
    return made;
}

int32_t iTSSL_OpenCertDB(TSSL* self)
{
    TSSLLibrary* klass = self->fClass;
    if (klass->fOwnCertDBProcs) {
        ClassLock lock(klass);
        if (!klass->fOwnCertDBProcs->fBeginUse(klass->fOwnCertDB, tova_false))
            return TOVA_E_WOULDBLOCK;  // opened for editing: tried again on the next step
    } else {
        const int32_t code = TCertBaseView_Open(&self->fCertView, TOVA_CERTDB_ACCESS_READ);
        if (code != TOVA_E_OK)
            return code;
    }
    self->fStateFlag |= TOVA_SSL_ST_FLAG_DB_OPEN;
    return TOVA_E_OK;
}

void iTSSL_CloseCertDB(TSSL* self)
{
    if (!(self->fStateFlag & TOVA_SSL_ST_FLAG_DB_OPEN))
        return;
    TSSLLibrary* klass = self->fClass;
    if (klass->fOwnCertDBProcs) {
        ClassLock lock(klass);
        klass->fOwnCertDBProcs->fEndUse(klass->fOwnCertDB);
    } else {
        TCertBaseView_Close(&self->fCertView);
    }
    self->fStateFlag &= ~TOVA_SSL_ST_FLAG_DB_OPEN;
}

int32_t iTSSL_MakeClientCertList(TSSL* self)
{
    TSSLLibrary* klass = self->fClass;
    if (!klass->fOwnCertDBProcs)
        return TCertBaseView_MakeClientCertList(&self->fCertView, &self->fClientCandidates);
    TClientCertList_Delete(self->fClientCandidates);
    self->fClientCandidates = klass->fOwnCertDBProcs->fMakeClientCertList(klass->fOwnCertDB);
    return self->fClientCandidates ? TOVA_E_OK : TOVA_E_NOMEM;
}

void iTSSL_BeginFullHandshake(TSSL* self)
{
    if (self->fClass->fOwnCacheProcs) {
        iTSSL_Log(self->fClass, "SSL handshake state : New FullHandshakeData");
        return;
    }
    iTSSL_RemoveSession(self);
}

void iTSSL_CountReuse(TSSL* self)
{
    TSSLLibrary* klass = self->fClass;
    if (klass->fOwnCacheProcs) {
        klass->fOwnCacheProcs->fReused(klass->fOwnCache, self);
        return;
    }
    const TSSLSessionKey key = {iTSSL_HostName(self), self->fPort};
    if (klass->fSessionDB.fUser == &klass->fSessionCache)
        TSSLSessionCache_CountReuse(&klass->fSessionCache, &key);
}

void iTSSL_SessionFromRecord(TSSL* self, const TSSLSessionRecord* record, uint32_t bit, tova_bool current_key_arg)
{
    self->fSessionIdLength = record->fSessionIdLength;
    std::memcpy(self->fSessionId, record->fSessionId, size_t(record->fSessionIdLength));
    TSSLCipherSpec* specs[] = {&self->fPendingReadSpec, &self->fPendingWriteSpec, &self->fReadSpec, &self->fWriteSpec};
    for (int32_t i = 0; i < (current_key_arg ? 4 : 2); ++i) {
        TSSLCipherSpec* spec = specs[i];
        if (i < 2)
            spec->fSuite = record->fCipherSuite;
        if (bit == TOVA_SSL_FLAG_SSL2) {
            const int32_t n = record->fSSL2.fKeyArgLength;
            spec->fIVLength = n >= 0 && n <= 16 ? n : 0;
            std::memcpy(spec->fIV, record->fSSL2.fKeyArg, size_t(spec->fIVLength));
        }
    }
    if (bit == TOVA_SSL_FLAG_SSL2) {
        const int32_t n = record->fSSL2.fMasterKeyLength;
        self->fMasterKeyLength = n >= 0 && n <= 32 ? n : 0;
        std::memcpy(self->fMasterKey, record->fSSL2.fMasterKey, size_t(self->fMasterKeyLength));
    } else {
        std::memcpy(self->fMasterSecret, record->fMasterSecret, 48);
    }
    self->fFlag = (self->fFlag & ~TOVA_SSL_FLAG_VERSIONS) | bit | TOVA_SSL_FLAG_RESUMING;
}

void iTSSL_SessionToRecord(const TSSL* self, TSSLSessionRecord* record)
{
    record->fMajorVersion = self->fVersion.fMajor;
    record->fMinorVersion = self->fVersion.fMinor;
    record->fSessionIdLength = self->fSessionIdLength;
    std::memcpy(record->fSessionId, self->fSessionId, sizeof record->fSessionId);
    record->fCipherSuite = self->fReadSpec.fSuite;
    if (self->fVersion.fMajor == 2) {
        record->fSSL2.fMasterKeyLength = self->fMasterKeyLength;
        std::memcpy(record->fSSL2.fMasterKey, self->fMasterKey, sizeof record->fSSL2.fMasterKey);
        record->fSSL2.fKeyArgLength = self->fReadSpec.fIVLength;
        std::memcpy(record->fSSL2.fKeyArg, self->fReadSpec.fIV, sizeof record->fSSL2.fKeyArg);
    } else {
        std::memcpy(record->fMasterSecret, self->fMasterSecret, 48);
    }
    record->fAccepted = self->fAcceptedProblems;
}

int32_t iTSSL_LoadSession(TSSL* self)
{
    TSSLLibrary* klass = self->fClass;
    if (klass->fOwnCacheProcs) {
        (void)klass->fOwnCacheProcs->fLoad(klass->fOwnCache, self);
        return TOVA_E_OK;
    }
    const TSSLSessionDB* db = &self->fClass->fSessionDB;
    if (!db->fLoad)
        return TOVA_E_OK;
    TSSLSessionRecord* record = static_cast<TSSLSessionRecord*>(tova_std_memory_zeroalloc(int32_t(sizeof *record)));
    if (!record)
        return TOVA_E_NOMEM;
    const TSSLSessionKey key = {iTSSL_HostName(self), self->fPort};
    int32_t result = db->fLoad(db->fUser, &key, record);
    if (result == TOVA_E_OK) {
        const uint32_t bit = VersionBit(record->fMajorVersion, record->fMinorVersion);
        if (!(self->fFlag & bit) || record->fSessionIdLength <= 0 || record->fSessionIdLength > 32) {
            result = TOVA_E_NOTFOUND;
        } else {
            self->fAcceptedProblems = record->fAccepted;
            self->fServerCertList = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
            if (!self->fServerCertList) {
                result = TOVA_E_NOMEM;
            } else if (record->fCertList) {
                const uint8_t* bytes = static_cast<const uint8_t*>(tova_std_handle_lock(record->fCertList));
                if (!TCertList_Deserialize(self->fServerCertList, bytes, record->fCertListSize))
                    result = TOVA_E_NOMEM;
                tova_std_handle_unlock(record->fCertList);
            }
            if (result == TOVA_E_OK)
                iTSSL_SessionFromRecord(self, record, bit, tova_false);
        }
    }
    if (record->fCertList)
        tova_std_handle_free(record->fCertList);
    std::memset(record, 0, sizeof *record);
    tova_std_memory_free(record);
    return result;
}

int32_t iTSSL_SaveSession(TSSL* self)
{
    TSSLLibrary* klass = self->fClass;
    if (klass->fOwnCacheProcs) {
        // A session that cannot be cached leaves the handshake as it is.
        (void)klass->fOwnCacheProcs->fSave(klass->fOwnCache, self);
        return TOVA_E_OK;
    }
    const TSSLSessionDB* db = &self->fClass->fSessionDB;
    if (!db->fStore)
        return TOVA_E_OK;
    TSSLSessionRecord* record = static_cast<TSSLSessionRecord*>(tova_std_memory_zeroalloc(int32_t(sizeof *record)));
    if (!record)
        return TOVA_E_NOMEM;
    iTSSL_SessionToRecord(self, record);
    int32_t result = TOVA_E_OK;
    if (self->fServerCertList) {
        TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
        result = TCertList_Serialize(self->fServerCertList, &record->fCertList, &record->fCertListSize);
    }
    if (result == TOVA_E_OK) {
        const TSSLSessionKey key = {iTSSL_HostName(self), self->fPort};
        result = db->fStore(db->fUser, &key, record);
    }
    if (record->fCertList)
        tova_std_handle_free(record->fCertList);
    std::memset(record, 0, sizeof *record);
    tova_std_memory_free(record);
    return result;
}

// ---- SSL class ---------------------------------------------------------------------------

tova_bool SSL_Initialize(TSSLLibrary* klass, uint32_t seed)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    std::memset(klass, 0, sizeof *klass);
    if (!TCryptRandom_Initialize(&klass->fRandom, seed))
        return tova_false;
    if (!TRomCertStore_Initialize(&klass->fRomStore, 16)) {
        TCryptRandom_Finalize(&klass->fRandom);
        return tova_false;
    }
    if (!TRamCertStore_Initialize(&klass->fRamStore, 32)) {
        TRomCertStore_Tidy(&klass->fRomStore);
        TCryptRandom_Finalize(&klass->fRandom);
        return tova_false;
    }
    if (!TSSLSessionCache_Initialize(&klass->fSessionCache, klass)) {
        TRamCertStore_Tidy(&klass->fRamStore);
        TRomCertStore_Tidy(&klass->fRomStore);
        TCryptRandom_Finalize(&klass->fRandom);
        return tova_false;
    }
    TCertBase_Initialize(&klass->fCertBase);
    (void)TCertBase_RegisterStore(&klass->fCertBase, TOVA_CERT_STORE_TYPE_ROM, &klass->fRomStore.fStore);
    (void)TCertBase_RegisterStore(&klass->fCertBase, TOVA_CERT_STORE_TYPE_RAM, &klass->fRamStore.fStore);
    klass->fSessionDB = TSSLSessionCache_DB(&klass->fSessionCache);
    klass->fCertLimitLen = -1;
    klass->fCertNameLimitLen = -1;
    klass->fCertChainLimitLen = 0;
    klass->fFlag = TOVA_SSL_FLAG_DEFAULT;
    klass->fCertCheckFlag = 23;
    for (int32_t& limit : klass->fTimeLimit)
        limit = TOVA_SSL_TIME_LIMIT_DEFAULT;
    TSSLCipherSuitePref_Default(&klass->fPref);
    klass->fProcs.fCurrentTime = DefaultTime;
    klass->fSocketRead = TCPRead;
    klass->fSocketWrite = TCPWrite;
    klass->fHandleStateProc = TSSL_HandleState;
    TCertBaseView_Initialize(&klass->fCertView, &klass->fCertBase);
    return tova_true;
}

void SSL_Finalize(TSSLLibrary* klass)
{
    klass->fMutex = {};
    TCertBaseView_Tidy(&klass->fCertView);
    SSL_DeleteInstances(klass);
    if (klass->fOwnCacheProcs)
        klass->fOwnCacheProcs->fFinalize(klass->fOwnCache);
    klass->fOwnCacheProcs = nullptr;
    klass->fOwnCache = nullptr;
    if (klass->fOwnCertDBProcs)
        klass->fOwnCertDBProcs->fFinalize(klass->fOwnCertDB);
    klass->fOwnCertDBProcs = nullptr;
    klass->fOwnCertDB = nullptr;
    (void)TSSLSessionDB_Register(&klass->fSessionDB, nullptr);
    TSSLSessionCache_Finalize(&klass->fSessionCache);
    TRamCertStore_Tidy(&klass->fRamStore);
    TRomCertStore_Tidy(&klass->fRomStore);
    TCryptRandom_Finalize(&klass->fRandom);
}

void SSL_SetFlag(TSSLLibrary* klass, uint32_t bits, tova_bool on)
{
    ClassLock lock(klass);
    klass->fFlag = on ? (klass->fFlag | bits) : (klass->fFlag & ~bits);
}

void SSL_SetTimeLimit(TSSLLibrary* klass, int32_t index, int32_t milliseconds)
{
    TOVA_ASSERT(index >= 0 && index < TOVA_SSL_TIMER_EVENTS);
    if (index < 0 || index >= TOVA_SSL_TIMER_EVENTS)
        return;
    ClassLock lock(klass);
    klass->fTimeLimit[index] = milliseconds;
}

int32_t SSL_GetTimeLimit(TSSLLibrary* klass, int32_t index)
{
    TOVA_ASSERT(index >= 0 && index < TOVA_SSL_TIMER_EVENTS);
    if (index < 0 || index >= TOVA_SSL_TIMER_EVENTS)
        return -1;
    ClassLock lock(klass);
    return klass->fTimeLimit[index];
}

void SSL_SetCipherSuitePref(TSSLLibrary* klass, const TSSLCipherSuitePref* pref)
{
    ClassLock lock(klass);
    klass->fPref = *pref;
}

void SSL_GetCipherSuitePref(TSSLLibrary* klass, TSSLCipherSuitePref* out_pref)
{
    ClassLock lock(klass);
    *out_pref = klass->fPref;
}

#define TOVA_SSL_INT_FIELD(Name, field)                        \
    void SSL_Set##Name(TSSLLibrary* klass, int32_t value)      \
    {                                                          \
        ClassLock lock(klass);                                 \
        klass->field = value;                                  \
    }                                                          \
    int32_t SSL_Get##Name(TSSLLibrary* klass)                  \
    {                                                          \
        ClassLock lock(klass);                                 \
        return klass->field;                                   \
    }
TOVA_SSL_INT_FIELD(CertChainLimitLen, fCertChainLimitLen)
TOVA_SSL_INT_FIELD(CertLimitLen, fCertLimitLen)
TOVA_SSL_INT_FIELD(CertNameLimitLen, fCertNameLimitLen)
#undef TOVA_SSL_INT_FIELD

uint32_t SSL_GetCertCheckFlags(TSSLLibrary* klass)
{
    ClassLock lock(klass);
    return klass->fCertCheckFlag;
}

void SSL_SetSessionCacheSize(TSSLLibrary* klass, int32_t count)
{
    TSSLSessionCache_SetSize(&klass->fSessionCache, count);
}

int32_t SSL_RegisterSessionDB(TSSLLibrary* klass, const TSSLSessionDB* table)
{
    ClassLock lock(klass);
    return TSSLSessionDB_Register(&klass->fSessionDB, table);
}

int32_t SSL_ClearSessionCache(TSSLLibrary* klass)
{
    if (klass->fOwnCacheProcs)
        return klass->fOwnCacheProcs->fClear(klass->fOwnCache);
    return TSSLSessionDB_Clear(&klass->fSessionDB);
}

void SSL_SetHandleStateProc(TSSLLibrary* klass, TSSLHandleStateProc proc)
{
    if (!proc)
        return;
    ClassLock lock(klass);
    klass->fHandleStateProc = proc;
}

#define TOVA_SSL_PROC_SETTER(Name, field, slot)                         \
    void SSL_Set##Name(TSSLLibrary* klass, decltype(TSSLProcs::field) proc, void* user) \
    {                                                                   \
        ClassLock lock(klass);                                          \
        klass->fProcs.field = proc;                                     \
        klass->fUser[slot] = user;                                      \
    }
TOVA_SSL_PROC_SETTER(ServerCertCheckProc, fServerCertCheck, TOVA_SSL_PROC_SERVER_CERT_CHECK)
TOVA_SSL_PROC_SETTER(ServerCertConfirmProc, fServerCertConfirm, TOVA_SSL_PROC_SERVER_CERT_CONFIRM)
TOVA_SSL_PROC_SETTER(ClientCertSelectProc, fClientCertSelect, TOVA_SSL_PROC_CLIENT_CERT_SELECT)
TOVA_SSL_PROC_SETTER(PrivateKeyEncryptProc, fPrivateKeyEncrypt, TOVA_SSL_PROC_PRIVATE_KEY_ENCRYPT)
TOVA_SSL_PROC_SETTER(DefaultTimeProc, fCurrentTime, TOVA_SSL_PROC_CURRENT_TIME)
TOVA_SSL_PROC_SETTER(ConnectionDeleteProc, fConnectionDelete, TOVA_SSL_PROC_CONNECTION_DELETE)
#undef TOVA_SSL_PROC_SETTER

void SSL_SetMutex(TSSLLibrary* klass, const TSSLMutex* mutex, const TSSLMutex* cache_mutex)
{
    klass->fMutex = mutex ? *mutex : TSSLMutex{};
    const TSSLSessionMutex cache = cache_mutex ? TSSLSessionMutex{cache_mutex->fLock, cache_mutex->fUnlock,
                                                                  cache_mutex->fValue}
                                               : TSSLSessionMutex{};
    TSSLSessionCache_SetMutex(&klass->fSessionCache, &cache);
}

void SSL_SetDebugProc(TSSLLibrary* klass, TSSLLogProc log, TSSLConnectionEventProc connection,
                      TSSLSessionEventProc session, TSSLAlertEventProc alert)
{
    ClassLock lock(klass);
    klass->fLogProc = log;
    klass->fConnectionEventProc = connection;
    klass->fSessionEventProc = session;
    klass->fAlertEventProc = alert;
    TSSLSessionCache_SetEventProc(&klass->fSessionCache, session);
}

void SSL_SetSocketProcs(TSSLLibrary* klass, TSSLSocketReadProc read, TSSLSocketWriteProc write)
{
    ClassLock lock(klass);
    klass->fSocketRead = read ? read : TCPRead;
    klass->fSocketWrite = write ? write : TCPWrite;
}

int32_t SSL_RegisterCertStore(TSSLLibrary* klass, TCertStore* store)
{
    ClassLock lock(klass);
    return TCertBase_RegisterStore(&klass->fCertBase, TOVA_CERT_STORE_TYPE_EXT, store);
}

int32_t SSL_OpenCertDB(TSSLLibrary* klass, TCertList** out_list)
{
    if (!out_list)
        return TOVA_E_GENERIC;
    *out_list = nullptr;
    ClassLock lock(klass);
    if (const TSSLCertDBProcs* own = klass->fOwnCertDBProcs) {
        // Connections between their hello and the end of their handshake hold it.
        if (!own->fBeginUse(klass->fOwnCertDB, tova_true))
            return TOVA_E_WOULDBLOCK;
        *out_list = own->fEditList(klass->fOwnCertDB);
        return TOVA_E_OK;
    }
    int32_t code = TCertBaseView_Open(&klass->fCertView, TOVA_CERTDB_ACCESS_READ | TOVA_CERTDB_ACCESS_WRITE);
    if (code != TOVA_E_OK)
        return code;
    constexpr uint32_t kCertificates = (1u << TOVA_CERT_KIND_ROOT) | (1u << TOVA_CERT_KIND_CA) |
                                       (1u << TOVA_CERT_KIND_OTHER) | (1u << TOVA_CERT_KIND_CLIENT);
    code = TCertBaseView_MakeList(&klass->fCertView, kCertificates, tova_true, out_list);
    if (code != TOVA_E_OK)
        TCertBaseView_Close(&klass->fCertView);
    return code;
}

int32_t SSL_CloseCertDB(TSSLLibrary* klass, TCertList* list)
{
    ClassLock lock(klass);
    if (const TSSLCertDBProcs* own = klass->fOwnCertDBProcs) {
        own->fEndUse(klass->fOwnCertDB);  // the list stays with the database
        return TOVA_E_OK;
    }
    TCertList_Delete(list);
    TCertBaseView_Close(&klass->fCertView);
    return TOVA_E_OK;
}

int32_t SSL_Timeout(TSSLLibrary* klass)
{
    ClassLock lock(klass);
    int32_t least = 0x7FFFFFFF;
    for (TSSL* c = klass->fFirst; c; c = c->fNext) {
        const int32_t t = TSSL_Timeout(c);
        if (t < least)
            least = t;
    }
    return least < 0 ? 0 : least;
}

TSSL* SSL_New(TSSLLibrary* klass, uint32_t flags, const char* host, int32_t port)
{
    ClassLock lock(klass);
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    TSSL* self = static_cast<TSSL*>(tova_std_memory_zeroalloc(int32_t(sizeof(TSSL))));
    if (!self)
        return nullptr;
    self->fClass = klass;
    self->fSelf = self;
    self->fSocket = -1;
    self->fTimerEvent = TOVA_SSL_TIMER_EVENT_NOTHING;
    self->fAlert.fDescription = -1;  // no alert yet
    const int32_t name_length = host ? int32_t(std::strlen(host)) : 0;
    self->fWriteCipher = tova_std_handle_zeroalloc(int32_t(sizeof(TSSLCipherState)));
    self->fReadCipher = tova_std_handle_zeroalloc(int32_t(sizeof(TSSLCipherState)));
    self->fHostName = static_cast<char*>(tova_std_memory_zeroalloc(name_length + 1));
    self->fReadBuf.fStorage = tova_std_vhandle_alloc(TOVA_SSL_BUFFER_SIZE);
    self->fWriteBuf.fStorage = (flags & TOVA_SSL_FLAG_SEPARATE_BUFFERS) ? tova_std_vhandle_alloc(TOVA_SSL_BUFFER_SIZE)
                                                                         : self->fReadBuf.fStorage;
    (void)TMD_Initialize(&self->fHandshakeMD5, TOVA_CRYPT_MD_ALGO_MD5);
    (void)TMD_Initialize(&self->fHandshakeSHA1, TOVA_CRYPT_MD_ALGO_SHA1);
    TRSAKey_Initialize(&self->fTempRSAKey, 0);
    if (!self->fWriteCipher || !self->fReadCipher || !self->fHostName || !self->fReadBuf.fStorage ||
        !self->fWriteBuf.fStorage) {
        FreeConnection(self);
        return nullptr;
    }
    std::memcpy(self->fHostName, host ? host : "", size_t(name_length));
    self->fPort = port;
    TMD_BeginCtx(&self->fHandshakeMD5);
    TMD_BeginCtx(&self->fHandshakeSHA1);
    CopyProcs(self, klass);
    self->fFlag = (flags & TOVA_SSL_FLAG_VERSIONS) ? (klass->fFlag & 0xFF0) | (flags & TOVA_SSL_FLAG_VERSIONS)
                                                   : klass->fFlag;
    self->fFlag = (self->fFlag & ~TOVA_SSL_FLAG_SEPARATE_BUFFERS) | (flags & TOVA_SSL_FLAG_SEPARATE_BUFFERS);
    self->fHandleStateProc = klass->fHandleStateProc;
    const int32_t loaded = iTSSL_LoadSession(self);
    if (loaded != TOVA_E_OK && loaded != TOVA_E_NOTFOUND) {
        FreeConnection(self);
        return nullptr;
    }
    TCertBaseView_Initialize(&self->fCertView, &klass->fCertBase);
    AddInstance(klass, self);
    iTSSL_Log(klass, "SSL handshake state : TOVA_SSL_ST_NOT_INITIALIZED -- New");
    iTSSL_Log(klass, "SSL handshake state : Name = %s, Port = %d", iTSSL_HostName(self), int(port));
    return self;
}

void SSL_DeleteInstances(TSSLLibrary* klass)
{
    while (klass->fFirst)
        TSSL_Delete(klass->fFirst);
}

// ---- Connections -------------------------------------------------------------------------

void TSSL_Delete(TSSL* self)
{
    if (!self)
        return;
    TOVA_ASSERT_MSG(!(self->fStateFlag & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG), "no dialog is pending");
    TSSLLibrary* klass = self->fClass;
    if (klass->fProcs.fConnectionDelete)
        klass->fProcs.fConnectionDelete(self, klass->fUser[TOVA_SSL_PROC_CONNECTION_DELETE]);
    RemoveInstance(klass, self);
    if (klass->fOwnCacheProcs)
        klass->fOwnCacheProcs->fRelease(klass->fOwnCache, self);
    iTSSL_CloseCertDB(self);
    TCertBaseView_Tidy(&self->fCertView);
    iTSSL_Event(self, TOVA_SSL_EVENT_DELETED, 0, 0);
    FreeConnection(self);
}

void TSSL_SetFd(TSSL* self, int32_t socket)
{
    self->fSocket = socket;
    iTSSL_Event(self, TOVA_SSL_EVENT_SOCKET, reinterpret_cast<intptr_t>(iTSSL_HostName(self)), self->fPort);
    iTSSL_Event(self, TOVA_SSL_EVENT_STATE, self->fState, 0);
}

void TSSL_SetNext(TSSL* self, TSSL* next) { self->fNext = next; }
int32_t TSSL_State(TSSL* self) { return self->fState; }
uint32_t TSSL_Flag(TSSL* self) { return self->fFlag; }
uint32_t TSSL_StateFlag(TSSL* self) { return self->fStateFlag; }

int32_t TSSL_Alert(TSSL* self, int32_t out_alert[3])
{
    if (self->fAlert.fDescription < 0)
        return 0;
    out_alert[0] = self->fAlert.fDirection;
    out_alert[1] = self->fAlert.fLevel;
    out_alert[2] = self->fAlert.fDescription;
    return 1;
}

tova_bool TSSL_Version(TSSL* self, uint16_t out_version[2])
{
    if (self->fState != TOVA_SSL_ST_DORMANT)
        return tova_false;
    out_version[0] = self->fVersion.fMajor;
    out_version[1] = self->fVersion.fMinor;
    return tova_true;
}

tova_bool TSSL_CipherSuite(TSSL* self, int32_t* out_index)
{
    if (self->fState != TOVA_SSL_ST_DORMANT)
        return tova_false;
    *out_index = self->fReadSpec.fSuite;
    return tova_true;
}

#define TOVA_SSL_CONNECTION_SETTER(Name, field, slot)                             \
    void TSSL_Set##Name(TSSL* self, decltype(TSSLProcs::field) proc, void* user) \
    {                                                                             \
        self->fProcs.field = proc;                                                \
        self->fUser[slot] = user;                                                 \
    }
TOVA_SSL_CONNECTION_SETTER(ServerCertConfirmProc, fServerCertConfirm, TOVA_SSL_PROC_SERVER_CERT_CONFIRM)
TOVA_SSL_CONNECTION_SETTER(ClientCertSelectProc, fClientCertSelect, TOVA_SSL_PROC_CLIENT_CERT_SELECT)
TOVA_SSL_CONNECTION_SETTER(PrivateKeyEncryptProc, fPrivateKeyEncrypt, TOVA_SSL_PROC_PRIVATE_KEY_ENCRYPT)
TOVA_SSL_CONNECTION_SETTER(CurrentTimeProc, fCurrentTime, TOVA_SSL_PROC_CURRENT_TIME)
#undef TOVA_SSL_CONNECTION_SETTER

TCertList* TSSL_MakeServerCertList(TSSL* self)
{
    return self->fServerCertList ? TCertList_Clone(self->fServerCertList) : nullptr;
}

// ---- Timers ------------------------------------------------------------------------------

void iTSSL_StartTimer(TSSL* self, int32_t event)
{
    if (self->fClass->fTimeLimit[event] < 0)
        return;
    self->fTimerStart = tovaGetTickCountPeer();
    self->fTimerEvent = event;
    iTSSL_Event(self, TOVA_SSL_EVENT_TIMER_START, event, 0);
}

void iTSSL_StopTimer(TSSL* self)
{
    if (self->fTimerEvent == TOVA_SSL_TIMER_EVENT_NOTHING)
        return;
    iTSSL_Event(self, TOVA_SSL_EVENT_TIMER_STOP, self->fTimerEvent, 0);
    self->fTimerEvent = TOVA_SSL_TIMER_EVENT_NOTHING;
}

int32_t TSSL_Timeout(TSSL* self)
{
    if (self->fTimerEvent == TOVA_SSL_TIMER_EVENT_NOTHING)
        return 0x7FFFFFFF;
    const uint32_t elapsed = tovaGetTickCountPeer() - self->fTimerStart;
    return int32_t(int64_t(self->fClass->fTimeLimit[self->fTimerEvent]) - int64_t(elapsed));
}

// ---- Steps -------------------------------------------------------------------------------

int32_t TSSL_ConnectProgress(TSSL* self)
{
    if (self->fStateFlag & TOVA_SSL_ST_FLAG_PENDING)
        return self->fPendingResult;
    if (self->fStateFlag & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG)
        return TOVA_E_WOULDBLOCK;
    // The BREK05-1st build lets a handshake run for exactly its limit.
    const int32_t left_at_expiry = self->fClass->fTimeoutAfterLimit ? -1 : 0;
    if (self->fTimerEvent != TOVA_SSL_TIMER_EVENT_NOTHING && TSSL_Timeout(self) <= left_at_expiry) {
        iTSSL_Event(self, TOVA_SSL_EVENT_TIMER_EXPIRED, self->fTimerEvent, 0);
        return TOVA_E_TIMEOUT;
    }
    TSSLLockedBuffers locked(self);
    return self->fHandleStateProc(self);
}

int32_t TSSL_Connect(TSSL* self)
{
    int32_t result;
    do
        result = TSSL_ConnectProgress(self);
    while (result == TOVA_E_WOULDBLOCK);
    return result;
}

namespace {

int32_t State_NotInitialized(TSSL* self)
{
    iTSSL_ResetBuf(&self->fReadBuf);
    iTSSL_ResetBuf(&self->fWriteBuf);
    self->fReadSpec.fSuite = self->fWriteSpec.fSuite = 0;
    self->fReadSpec.fCompression = self->fWriteSpec.fCompression = 0;
    self->fReadSequence = self->fWriteSequence = 0;
    self->fAlertProc = nullptr;
    self->fPendingResult = 0;
    self->fAlertState = 0;
    self->fAlert.fDescription = -1;
    TMD_BeginCtx(&self->fHandshakeMD5);
    TMD_BeginCtx(&self->fHandshakeSHA1);
    if (self->fFlag & TOVA_SSL_FLAG_TLS1) {
        self->fVersion = {3, 1};
        self->fAlertProc = iTLS1_Alert;
    } else if (self->fFlag & TOVA_SSL_FLAG_SSL3) {
        self->fVersion = {3, 0};
        self->fFlag &= ~TOVA_SSL_FLAG_TLS1;
        self->fAlertProc = iTSSL3_Alert;
    } else if (self->fFlag & TOVA_SSL_FLAG_SSL2) {
        self->fVersion = {2, 0};
        self->fFlag &= ~(TOVA_SSL_FLAG_SSL3 | TOVA_SSL_FLAG_TLS1);
        self->fAlertProc = iTSSL2_Alert;
    } else {
        iTSSL_Log(self->fClass, "Please set \"TOVA_HTTP_CHANNEL_DEFAULT_SSL_FLAG\"");
        return TOVA_E_SSL_NO_VERSION;
    }
    iTSSL_SetState(self, TOVA_SSL_ST_INITIALIZED);
    iTSSL_Event(self, TOVA_SSL_EVENT_VERSION, self->fVersion.fMajor, self->fVersion.fMinor);
    return TOVA_E_WOULDBLOCK;
}

int32_t State_Initialized(TSSL* self)
{
    const int32_t code = iTSSL_OpenCertDB(self);
    if (code != TOVA_E_OK)
        return code;
    if (self->fVersion.fMajor == 2)
        iTSSL_SetState(self, TOVA_SSL2_ST_CLIENT_HELLO_PACK);
    else if (self->fFlag & TOVA_SSL_FLAG_SSL2)
        iTSSL_SetState(self, TOVA_SSL3_ST_V2CLIENT_HELLO_PACK);
    else
        iTSSL_SetState(self, TOVA_SSL3_ST_CLIENT_HELLO_PACK);
    return TOVA_E_WOULDBLOCK;
}

int32_t State_Done(TSSL* self)
{
    if (!(self->fFlag & TOVA_SSL_FLAG_RESUMING)) {
        const int32_t code = iTSSL_SaveSession(self);
        if (code != TOVA_E_OK)
            return code;
    }
    iTSSL_ResetBuf(&self->fReadBuf);
    iTSSL_ResetBuf(&self->fWriteBuf);
    iTSSL_CloseCertDB(self);
    if (self->fFlag & TOVA_SSL_FLAG_EMPTY_RECORD)
        self->fStateFlag |= TOVA_SSL_ST_FLAG_EMPTY_DUE;
    iTSSL_SetState(self, TOVA_SSL_ST_DORMANT);
    return TOVA_E_OK;
}

}  // namespace

int32_t TSSL_HandleState(TSSL* self)
{
    switch (self->fState) {
    case TOVA_SSL_ST_NOT_INITIALIZED:
        return State_NotInitialized(self);
    case TOVA_SSL_ST_INITIALIZED:
        return State_Initialized(self);
    case TOVA_SSL3_ST_ALERT_PACK:
        return iTSSL3_Alert_Pack(self);
    case TOVA_SSL3_ST_ALERT_SEND:
        return iTSSL3_Alert_Send(self);
    case TOVA_SSL_ST_DONE:
        return State_Done(self);
    case TOVA_SSL_ST_DORMANT:
        return TOVA_E_GENERIC;
    default:
        return self->fState < TOVA_SSL3_ST_ALERT_PACK ? iTSSL3_HandleStep(self) : iTSSL2_HandleStep(self);
    }
}

}  // namespace tova2
