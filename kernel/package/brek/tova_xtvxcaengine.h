// The PKI engine of certificate-authority pages: it runs the methods of one
// x-tvxca element in order and writes their results as a form body.
//
// The card and its keys are reached only through the host: every request
// leaves the engine waiting (-3) until a result procedure brings the answer,
// and an answer that comes when its handler no longer waits is ignored. The
// body is written into the caller's buffer, which may be too small: a step
// then reports the length it needs (22) and writes the same pair when called
// again with more room.
#pragma once

#include <cstdint>

#include "package/brek/tova_xtvxca.h"

// ---- Host procedures (the viewer posts them as browser commands) -------------------------------

// Each gives true when the request was posted; its answer arrives through
// the result procedure of the handler's type.
using TXtvxcaAPDUProc = tova_bool (*)(void* user, void* handler, const TXtvxcaMethod* method);
using TXtvxcaReadPubKeyProc = tova_bool (*)(void* user, void* handler, const char* dfIndicator, const char* keyRef);
// The block is the DigestInfo of the request padded as a PKCS #1 type-1
// block; the card signs it with the key named by the DF indicator.
inline constexpr int32_t kXtvxca_SignBlockLength = 127;
using TXtvxcaSignProc = tova_bool (*)(void* user, void* handler, const char* dfIndicator,
                                      const uint8_t block[kXtvxca_SignBlockLength]);
using TXtvxcaCertCacheRefreshProc = tova_bool (*)(void* user, void* handler);

// ---- Handlers ----------------------------------------------------------------------------------

// A step writes at `out` (room bytes); `*io_needed` gets the bytes it wrote,
// or on 22 the bytes it needs.
using TXtvxcaStepProc = int32_t (*)(void* handler, const TXtvxcaMethod* method, char* out, int32_t room,
                                    int32_t* io_needed);
using TXtvxcaResetProc = void (*)(void* handler);

inline constexpr int32_t kXtvxca_NeedRoom = 22;

struct TXtvxcaAPDUHandler {
    int32_t fState;  // 0 idle, 1 waiting, 2 reset
    int32_t fError;
    uint8_t* fBufHdl;  // the card's answer, nil none
    int32_t fLength;
    TXtvxcaAPDUProc fProc;
    void* fUser;
};

// The card's public-key block: the modulus, the public exponent, then the
// value of the request's messageDigest attribute.
inline constexpr int32_t kXtvxca_ModulusLength = 128;
inline constexpr int32_t kXtvxca_ExponentLength = 3;
inline constexpr int32_t kXtvxca_KeyDigestLength = 20;
inline constexpr int32_t kXtvxca_KeyBlockLength = kXtvxca_ModulusLength + kXtvxca_ExponentLength + kXtvxca_KeyDigestLength;

struct TXtvxcaCreateP10Handler {
    int32_t fState;  // 0 idle, 1 key, 2 signature, 3 write, 4 reset
    int32_t fError;
    int32_t fDigestId;  // 2 MD5, 3 SHA-1
    uint8_t* fEfPubKey;
    int32_t fEfPubKeyLength;
    uint8_t* fCertReqInfo;
    int32_t fCertReqInfoLength;
    uint8_t* fP10CertReqSign;
    int32_t fP10CertReqSignLength;
    uint8_t* fCertReq;
    int32_t fCertReqLength;
    void* fReadUser;
    TXtvxcaReadPubKeyProc fReadProc;
    void* fSignUser;
    TXtvxcaSignProc fSignProc;
};

struct TXtvxcaCertCacheHandler {
    int32_t fState;   // 0 idle, 1 waiting, 2 reset
    int32_t fResult;  // 0 none, 18 or 19
    TXtvxcaCertCacheRefreshProc fProc;
    void* fUser;
};

struct TXtvxcaEngine {
    uint32_t fState;  // 0 parse, 1 running, 2 finishing
    int32_t fResult;
    int32_t fCurrentMethod;  // -1 none
    int32_t fNumOfMethods;
    TXtvxcaMethod fMethods[kXtvxca_MaxMethods];
    TXtvxcaAPDUHandler fAPDU;
    TXtvxcaCreateP10Handler fCreateP10;
    TXtvxcaCertCacheHandler fCertCache;
    struct {
        void* fHandler;
        TXtvxcaStepProc fStep;
        TXtvxcaResetProc fReset;
    } fTypes[TOVA_XTVXCA_PKI_TYPES];
};

// A zeroed engine with the three built-in handlers registered.
void TXtvxcaEngine_Initialize(TXtvxcaEngine* engine);
// Releases the methods and what the built-in handlers hold.
void TXtvxcaEngine_Finalize(TXtvxcaEngine* engine);
// The start of an operation: states 0, no method, records and handler
// states cleared; what they held must have been released.
void TXtvxcaEngine_Reset(TXtvxcaEngine* engine);
void TXtvxcaEngine_RegisterType(TXtvxcaEngine* engine, int32_t type, void* handler, TXtvxcaStepProc step,
                                TXtvxcaResetProc reset);

// One step of a run. -2: call again; -3: waiting for the host; 22: the
// buffer is too small by *out_needed; otherwise the run is over with 0, a
// result code, or a negative error. *out_needed is the bytes written (or
// needed) in this call; *out_wait is 0, or -1 while waiting.
int32_t TXtvxcaEngine_Run(TXtvxcaEngine* engine, TString methods, int32_t room, char* position, int32_t* out_needed,
                          int32_t* out_wait);
void TXtvxcaEngine_Cancel(TXtvxcaEngine* engine);

void TXtvxcaEngine_SetAPDUProc(TXtvxcaEngine* engine, TXtvxcaAPDUProc proc, void* user);
void TXtvxcaEngine_SetReadPubKeyProc(TXtvxcaEngine* engine, TXtvxcaReadPubKeyProc proc, void* user);
void TXtvxcaEngine_SetSignProc(TXtvxcaEngine* engine, TXtvxcaSignProc proc, void* user);
void TXtvxcaEngine_SetCertCacheRefreshProc(TXtvxcaEngine* engine, TXtvxcaCertCacheRefreshProc proc, void* user);

// The host's answers, by handler.
void TXtvxcaAPDU_SetResult(void* handler, int32_t result, const uint8_t* data, int32_t length);
void TXtvxcaCreateP10_SetPubKey(void* handler, int32_t code, const uint8_t* data, int32_t length);
void TXtvxcaCreateP10_SetSignature(void* handler, const uint8_t* data, int32_t length, int32_t code);
void TXtvxcaCertCache_SetResult(void* handler, int32_t code);

// The engine's procedure table, through which the viewer binds to it.
struct TXtvxcaPKIProcs {
    int32_t (*fRun)(TXtvxcaEngine*, TString, int32_t, char*, int32_t*, int32_t*);
    void (*fCancel)(TXtvxcaEngine*);
    void (*fSetAPDUProc)(TXtvxcaEngine*, TXtvxcaAPDUProc, void*);
    void (*fSetReadPubKeyProc)(TXtvxcaEngine*, TXtvxcaReadPubKeyProc, void*);
    void (*fSetSignProc)(TXtvxcaEngine*, TXtvxcaSignProc, void*);
    void (*fSetCertCacheRefreshProc)(TXtvxcaEngine*, TXtvxcaCertCacheRefreshProc, void*);
    void (*fAPDUSetResult)(void*, int32_t, const uint8_t*, int32_t);
    void (*fCreateP10SetPubKey)(void*, int32_t, const uint8_t*, int32_t);
    void (*fCreateP10SetSignature)(void*, const uint8_t*, int32_t, int32_t);
    void (*fCertCacheSetResult)(void*, int32_t);
};
extern const TXtvxcaPKIProcs kXtvxcaPKIProcs;

// ---- The certification request -----------------------------------------------------------------

// The DER request information for a key block (at least kXtvxca_KeyBlockLength
// bytes): version 0, an empty subject, the RSA key and the messageDigest
// attribute. Its length, or -1 when `capacity` is too small or the block short.
int32_t TXtvxca_MakeCertReqInfo(const uint8_t* keyBlock, int32_t keyLength, uint8_t* out, int32_t capacity);
// The DER request around the information, its signature algorithm (digest
// id 2 or 3) and the signature. Its length, or -1.
int32_t TXtvxca_MakeCertReq(const uint8_t* info, int32_t infoLength, int32_t digestId, const uint8_t* signature,
                            int32_t signatureLength, uint8_t* out, int32_t capacity);
// The PKCS #1 DigestInfo of the bytes under digest id 2 or 3. Its length, or -1.
inline constexpr int32_t kXtvxca_DigestInfoMax = 35;
int32_t TXtvxca_MakeDigestInfo(int32_t digestId, const uint8_t* bytes, int32_t length,
                               uint8_t out[kXtvxca_DigestInfoMax]);
