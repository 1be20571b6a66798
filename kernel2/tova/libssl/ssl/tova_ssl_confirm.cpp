// The host's part in a handshake: the server chain's verification and its
// confirmation, the choice of a client certificate, and signing with the
// client's private key.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>

namespace tova2 {

namespace {

struct TRefusal {
    uint32_t fBits;
    int32_t fDescription;
    int32_t fResult;
};
// The first row matching the refused bits gives the alert and the result.
const TRefusal kRefusals[] = {
    {0x2000000, 42, -205}, {0x30000, 42, -211},    {0x40000, 43, -211},    {0x40000000, 46, -203},
    {0x8000000, 42, -203}, {0x80000, 43, -211},    {0x20000000, 43, -203}, {0x1, 43, -204},
    {0x10000000, 43, -203}, {0x8, 45, -208},       {0x2, 42, -203},        {0x4, 45, -208},
    {0x200, 44, -210},     {0x100, 42, -209},
};
constexpr int32_t kSSL2BadCertificate = 4;

int32_t Fail(TSSL* self, int32_t description, int32_t result)
{
    if (self->fVersion.fMajor == 3 && self->fAlertProc)
        return self->fAlertProc(self, description, result);
    return result;
}

tova_bool CurrentTime(TSSL* self, TTimeStamp* out_time)
{
    std::memset(out_time, 0, sizeof *out_time);
    TSSLCurrentTimeProc proc = self->fProcs.fCurrentTime;
    return proc && proc(out_time, self->fUser[TOVA_SSL_PROC_CURRENT_TIME]) != 0;
}

}  // namespace

uint32_t iTSSL_VerifyServerCertList(TSSL* self)
{
    TTimeStamp now;
    const tova_bool known = CurrentTime(self, &now);
    TSSLLibrary* klass = self->fClass;
    const char* host = iTSSL_HostName(self);
    const TCertCheck check = {1,           klass->fCertCheckFlag,          known ? &now : nullptr,
                              host,        int32_t(std::strlen(host)),     klass->fCertNameLimitLen,
                              &self->fCertView};
    const TSSLCertDBProcs* own = klass->fOwnCertDBProcs;
    uint32_t bits = own ? own->fCompleteChain(klass->fOwnCertDB, self->fServerCertList, &check)
                        : TCertBaseView_CompleteChain(&self->fCertView, self->fServerCertList, &check);
    if (klass->fProcs.fServerCertCheck)
        bits |= klass->fProcs.fServerCertCheck(self->fServerCertList, klass->fUser[TOVA_SSL_PROC_SERVER_CERT_CHECK]);
    self->fProblems = bits;
    return bits;
}

int32_t iTSSL_ConfirmServerCert(TSSL* self)
{
    const uint32_t ask = self->fProblems & ~self->fAcceptedProblems;
    if (ask == 0) {
        if (self->fFlag & TOVA_SSL_FLAG_KEEP_ACCEPTED)
            self->fAcceptedProblems |= self->fProblems;
        self->fStateFlag |= TOVA_SSL_ST_FLAG_SERVER_ACCEPTED;
        return TOVA_E_WOULDBLOCK;
    }
    TSSLServerCertConfirmProc proc = self->fProcs.fServerCertConfirm;
    if (!proc) {
        self->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;  // answered at once
        TSSL_ServerCertConfirm(self, ask, 0);
        return TOVA_E_WOULDBLOCK;
    }
    if (proc(self, ask, self->fServerCertList, self->fUser[TOVA_SSL_PROC_SERVER_CERT_CONFIRM]) == 0)
        return Fail(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
    self->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
    return TOVA_E_WOULDBLOCK;
}

namespace {

// An answer nobody asked for (a second one, or one too late) changes nothing.
tova_bool Answering(TSSL* self, const char* what)
{
    if (self->fStateFlag & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG)
        return tova_true;
    iTSSL_Log(self->fClass, "%s: no question is waiting for this answer", what);
    return tova_false;
}

}  // namespace

void TSSL_ServerCertConfirm(TSSL* self, uint32_t problems, int32_t accepted)
{
    if (!Answering(self, "TSSL_ServerCertConfirm"))
        return;
    self->fStateFlag &= ~TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
    if (accepted) {
        self->fStateFlag |= TOVA_SSL_ST_FLAG_SERVER_ACCEPTED;
        if (self->fFlag & TOVA_SSL_FLAG_KEEP_ACCEPTED)
            self->fAcceptedProblems |= problems;
        return;
    }
    TRefusal refusal = {0, 46, TOVA_E_GENERIC};
    for (const TRefusal& row : kRefusals) {
        if (problems & row.fBits) {
            refusal = row;
            break;
        }
    }
    if (self->fVersion.fMajor == 2)
        refusal.fDescription = kSSL2BadCertificate;
    if (self->fAlertProc)
        (void)self->fAlertProc(self, refusal.fDescription, refusal.fResult);
}

int32_t iTSSL_SelectClientCert(TSSL* self)
{
    TTimeStamp now;
    const tova_bool known = CurrentTime(self, &now);
    TClientCertList_Verify(self->fClientCandidates, TOVA_CERTLIST_TYPE_CLIENT, known ? &now : nullptr,
                           &self->fCertView);
    TSSLClientCertSelectProc proc = self->fProcs.fClientCertSelect;
    if (proc) {
        if (proc(self, self->fClientCandidates, self->fUser[TOVA_SSL_PROC_CLIENT_CERT_SELECT]) == 0) {
            TClientCertList_Delete(self->fClientCandidates);
            self->fClientCandidates = nullptr;
            return Fail(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
        }
        self->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
        return TOVA_E_WOULDBLOCK;
    }
    iTSSL_Log(self->fClass, "SSL handshake state : Select client ceritifcate, automatically");
    const int32_t count = self->fClientCandidates ? TClientCertList_Length(self->fClientCandidates) : 0;
    self->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
    TSSL_ClientCertSelect(self, count > 0 ? 0 : -1);
    return self->fStateFlag & TOVA_SSL_ST_FLAG_PENDING ? self->fPendingResult : TOVA_E_WOULDBLOCK;
}

void TSSL_ClientCertSelect(TSSL* self, int32_t index)
{
    if (!Answering(self, "TSSL_ClientCertSelect"))
        return;
    const int32_t count = self->fClientCandidates ? TClientCertList_Length(self->fClientCandidates) : 0;
    self->fStateFlag &= ~TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
    if (index >= 0 && index < count) {
        if (self->fClientCertList)
            TCertList_Delete(self->fClientCertList);
        self->fClientCertList = TClientCertList_TakeCertPath(self->fClientCandidates, index);
    } else if (index != -1) {
        if (self->fVersion.fMajor == 3 && self->fAlertProc) {
            (void)self->fAlertProc(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_GENERIC);
        } else {
            self->fPendingResult = TOVA_E_GENERIC;
            self->fStateFlag |= TOVA_SSL_ST_FLAG_PENDING;
        }
    }
    TClientCertList_Delete(self->fClientCandidates);
    self->fClientCandidates = nullptr;
}

}  // namespace tova2

namespace tova2 {

namespace {

constexpr uint8_t kCertificateVerify = 15;

void AddToDigests(TSSL* self, const uint8_t* bytes, int32_t length)
{
    TMD_UpdateCtx(&self->fHandshakeMD5, bytes, uint32_t(length));
    TMD_UpdateCtx(&self->fHandshakeSHA1, bytes, uint32_t(length));
}

}  // namespace

namespace {

// The texts a signature's failures log: the master's, and the BREK05-1st build's.
struct TSignTexts {
    const char* fNoKey;
    const char* fBadKey;
    const char* fNotSigned;
    const char* fNoCallback;
    const char* fCallbackFailed;
};
constexpr TSignTexts kMasterSignTexts = {
    "iTSSL_EncryptByPrivateKey: no private key", "iTSSL_EncryptByPrivateKey: fail to decode private key",
    "iTSSL_EncryptByPrivateKey: fail to encrypt by private key", "iTSSL_EncryptByPrivateKey: no callback set...",
    "iTSSL_EncryptByPrivateKey: fail to callback"};
constexpr TSignTexts kOwnSignTexts = {
    "iTSSL3_CertificateVerify_Pack: no private key", "iTSSL_EncryptByPrivateKey: fail to decode private key",
    "iTSSL3_CertificateVerify_Pack: fail to encrypt by private key", "iTSSL3_CertificateVerify_Pack: no callback set...",
    "iTSSL3_CertificateVerify_Pack: fail to callback"};

// Signs with a key held here, or asks the host to.
int32_t Sign(TSSL* self, const TSignTexts& texts, const uint8_t* key_blob, int32_t key_length, tova_bool local,
             const uint8_t* data, int32_t length, uint8_t* out_signature, int32_t* out_length)
{
    if (!key_blob || key_length <= 0) {
        iTSSL_Log(self->fClass, "%s", texts.fNoKey);
        return TOVA_E_GENERIC;
    }
    if (local) {
        TRSAPrivateKey key;
        TRSAKey_Initialize(&key, 0);
        uint32_t signed_length = 0;
        int32_t result = TOVA_E_OK;
        if (!TRSAPrivateKey_Decode(&key, key_blob, uint32_t(key_length))) {
            iTSSL_Log(self->fClass, "%s", texts.fBadKey);
            result = TOVA_E_GENERIC;
        } else if (TRSAPrivateKey_Encrypt(&key, data, uint32_t(length), out_signature, &signed_length) != 0) {
            iTSSL_Log(self->fClass, "%s", texts.fNotSigned);
            result = TOVA_E_SSL_RSA;
        } else {
            *out_length = int32_t(signed_length);
        }
        TRSAKey_Tidy(&key);
        return result;
    }
    if (!self->fProcs.fPrivateKeyEncrypt) {
        iTSSL_Log(self->fClass, "%s", texts.fNoCallback);
        return TOVA_E_GENERIC;
    }
    if (self->fProcs.fPrivateKeyEncrypt(self, reinterpret_cast<intptr_t>(key_blob), key_length, data, length,
                                        self->fUser[TOVA_SSL_PROC_PRIVATE_KEY_ENCRYPT]) == 0) {
        iTSSL_Log(self->fClass, "%s", texts.fCallbackFailed);
        return TOVA_E_NOMEM;
    }
    self->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
    return TOVA_E_WOULDBLOCK;
}

}  // namespace

int32_t iTSSL_EncryptByPrivateKey(TSSL* self, const uint8_t* data, int32_t length, uint8_t* out_signature,
                                  int32_t* out_length)
{
    if (const TSSLCertDBProcs* own = self->fClass->fOwnCertDBProcs) {
        const uint8_t* key = nullptr;
        int32_t key_length = 0;
        tova_bool local = tova_false;
        void* hold = nullptr;
        if (!self->fClientCertList ||
            !own->fFindKey(self->fClass->fOwnCertDB, self->fClientCertList, &key, &key_length, &local, &hold)) {
            iTSSL_Log(self->fClass, "%s", kOwnSignTexts.fNoKey);
            return TOVA_E_GENERIC;
        }
        const int32_t result = Sign(self, kOwnSignTexts, key, key_length, local, data, length, out_signature,
                                    out_length);
        own->fReleaseKey(self->fClass->fOwnCertDB, hold);
        return result;
    }
    TCertList* chain = self->fClientCertList;
    TCert* cert = nullptr;
    if (!chain || TCertList_Type(chain) != TOVA_CERTLIST_TYPE_CLIENT || TCertList_Length(chain) < 1 ||
        TCertList_CertType(chain, 0) != TOVA_CERT_TYPE_CLIENT || TCertList_BeginDecode(chain, 0, &cert) != 0) {
        iTSSL_Log(self->fClass, "iTSSL_EncryptByPrivateKey: no private key");
        return TOVA_E_GENERIC;
    }
    TCertFindInfo info{};
    info.fKindMask = 1u << TOVA_CERT_KIND_CLIENT;
    info.fKeyType = TOVA_CERTFIND_DER;
    info.fKey.uBytes = cert->fDER;
    info.fKeyLen = int32_t(cert->fDERLen);
    int32_t store = -1;
    int32_t id = -1;
    int32_t code = TCertBaseView_Find(&self->fCertView, &info, &store, &id);
    TCertList_EndDecode(chain, cert);
    if (code != TOVA_E_OK)
        return code == TOVA_E_NOTFOUND ? TOVA_E_GENERIC : code;
    TCertStoreItem item{};
    code = TCertBaseView_GetItem(&self->fCertView, store, id, &item);
    if (code != TOVA_E_OK)
        return code;
    const int32_t result = Sign(self, kMasterSignTexts, item.fPrivateKey, item.fPrivateKeyLen,
                                (item.fFlags & TOVA_CERT_FLAG_PRIVATE_KEY) != 0, data, length, out_signature,
                                out_length);
    TCertBaseView_ReleaseItem(&self->fCertView, store, id, &item);
    return result;
}

void TSSL_PrivateKeyEncrypt(TSSL* self, const uint8_t* data, int32_t length, int32_t error)
{
    if (!Answering(self, "TSSL_PrivateKeyEncrypt"))
        return;
    self->fStateFlag &= ~TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
    TSSLLockedBuffers locked(self);
    TSSLBuf* buf = &self->fWriteBuf;
    uint8_t* message = buf->fPtr + buf->fOffset;
    if (self->fVersion.fMajor == 2) {
        if (error != 0) {
            self->fPendingResult = error;
        } else if (length < 0 || buf->fOffset + buf->fLength + length > iTSSL_StorageSize(buf)) {
            self->fPendingResult = TOVA_E_SSL_TOO_LONG;
        } else {
            message[4] = uint8_t(length >> 8);  // RESPONSE-LENGTH
            message[5] = uint8_t(length);
            std::memcpy(message + buf->fLength, data, size_t(length));
            buf->fLength += length;
            return;
        }
        self->fStateFlag |= TOVA_SSL_ST_FLAG_PENDING;
        return;
    }
    if (error != 0) {
        (void)Fail(self, TOVA_TLS1_AD_INTERNAL_ERROR, error);
        return;
    }
    if (length < 0 || length + 6 > TOVA_SSL3_MAX_FRAGMENT ||
        buf->fOffset + length + 6 > iTSSL_StorageSize(buf)) {
        (void)Fail(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_SSL_TOO_LONG);
        return;
    }
    message[0] = kCertificateVerify;
    message[1] = uint8_t((length + 2) >> 16);
    message[2] = uint8_t((length + 2) >> 8);
    message[3] = uint8_t(length + 2);
    message[4] = uint8_t(length >> 8);
    message[5] = uint8_t(length);
    std::memcpy(message + 6, data, size_t(length));
    buf->fLength = length + 6;
    AddToDigests(self, message, length + 6);
}

}  // namespace tova2
