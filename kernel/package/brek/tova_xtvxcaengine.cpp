// The PKI engine of certificate-authority pages and the certification request it builds.
#include "package/brek/tova_xtvxcaengine.h"

#include <cstring>

#include "package/brek/tova_browser_brek.h"
#include "tova/libssl/tova_md5.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// ---- DER -------------------------------------------------------------------------------------

// Appends to a caller's buffer; once it overflows it only counts.
struct TDer {
    uint8_t* fOut;
    int32_t fCapacity;
    // Counts the bytes asked for, also those not stored, so it may pass fCapacity; callers compare
    // the two at the end.
    int32_t fLength;
};

void Put(TDer& der, const void* bytes, int32_t length)
{
    if (der.fLength + length <= der.fCapacity)
        std::memcpy(der.fOut + der.fLength, bytes, size_t(length));
    // Advancing even when nothing was copied keeps a later, shorter piece from landing after a
    // gap.
    der.fLength += length;
}

void PutByte(TDer& der, uint8_t byte) { Put(der, &byte, 1); }

// Lengths below 0x80 take one byte, those up to 0xFF take 0x81 and one byte, larger ones 0x82 and
// two bytes: 300 is written as 82 01 2C. Two bytes are the most it writes, so a length must stay
// below 0x10000.
void PutHeader(TDer& der, uint8_t tag, int32_t length)
{
    PutByte(der, tag);
    if (length >= 0x100) {
        PutByte(der, 0x82);
        PutByte(der, uint8_t(length >> 8));
    } else if (length >= 0x80) {
        PutByte(der, 0x81);
    }
    PutByte(der, uint8_t(length));
}

// Tag and length bytes together; the thresholds must match PutHeader, since enclosing lengths are
// computed from this before anything is written.
int32_t HeaderLength(int32_t length) { return length >= 0x100 ? 4 : length >= 0x80 ? 3 : 2; }

// An unsigned big-endian number as an INTEGER: leading zeros dropped, one
// put back when the top bit would read as a sign.
int32_t IntegerLength(const uint8_t* value, int32_t length)
{
    // Stops at one byte, so an all-zero number keeps a single zero. 00 01 00 01 becomes 01 00 01,
    // 3 bytes of content and 5 in all; 00 80 loses its zero and gets it back as the sign byte, 4
    // in all. The length must be at least 1, as value[0] is read.
    while (length > 1 && value[0] == 0)
        ++value, --length;
    const int32_t content = length + (value[0] & 0x80 ? 1 : 0);
    return HeaderLength(content) + content;
}

// Has to drop and add the same bytes as IntegerLength, or the enclosing headers would carry wrong
// lengths.
void PutInteger(TDer& der, const uint8_t* value, int32_t length)
{
    while (length > 1 && value[0] == 0)
        ++value, --length;
    const bool sign = value[0] & 0x80;
    PutHeader(der, 0x02, length + (sign ? 1 : 0));
    if (sign)
        PutByte(der, 0);
    Put(der, value, length);
}

constexpr uint8_t kRSAEncryption[] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                      0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};
// Must be as long as kSHA1WithRSA: TXtvxca_MakeCertReq uses this table's size for both.
constexpr uint8_t kMD5WithRSA[] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                   0xF7, 0x0D, 0x01, 0x01, 0x04, 0x05, 0x00};
constexpr uint8_t kSHA1WithRSA[] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                    0xF7, 0x0D, 0x01, 0x01, 0x05, 0x05, 0x00};
// [0] { SEQUENCE { messageDigest, SET { OCTET STRING (20 bytes) } } }
constexpr uint8_t kMessageDigestAttr[] = {0xA0, 0x25, 0x30, 0x23, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                          0xF7, 0x0D, 0x01, 0x09, 0x04, 0x31, 0x16, 0x04, 0x14};
constexpr uint8_t kVersion0[] = {0x02, 0x01, 0x00};
constexpr uint8_t kEmptyName[] = {0x30, 0x00};
constexpr uint8_t kMD5Prefix[] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                  0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
constexpr uint8_t kSHA1Prefix[] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                   0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};

// Allocates at least one byte, so an empty input still gives a non-null block and null means only
// that memory ran out. APDUStep needs this to tell an empty answer from none.
uint8_t* CopyBytes(const uint8_t* data, int32_t length)
{
    auto* copy = static_cast<uint8_t*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (copy && length > 0)
        std::memcpy(copy, data, size_t(length));
    return copy;
}

// Clears pointer and length along with the block, so it may be called again, or on a block never
// filled.
void Release(uint8_t** block, int32_t* length)
{
    if (*block)
        tova_std_memory_free(*block);
    *block = nullptr;
    *length = 0;
}

// Writes "name=value" when it fits; 22 with the length it needs otherwise.
int32_t WritePair(const char* name, const void* value, int32_t valueLength, char* out, int32_t room,
                  int32_t* io_needed)
{
    const int32_t nameLength = int32_t(std::strlen(name));
    *io_needed = nameLength + 1 + valueLength;
    // Nothing is written when the pair doesn't fit, and the caller can repeat the call with more
    // room. The text gets no closing zero: "r" with the value "ab" needs exactly 4 bytes.
    if (room < *io_needed)
        return kXtvxca_NeedRoom;
    std::memcpy(out, name, size_t(nameLength));
    out[nameLength] = '=';
    if (valueLength > 0)
        std::memcpy(out + nameLength + 1, value, size_t(valueLength));
    return TOVA_E_OK;
}

// ---- APDU ------------------------------------------------------------------------------------

int32_t APDUStep(void* handler, const TXtvxcaMethod* method, char* out, int32_t room, int32_t* io_needed)
{
    auto* h = static_cast<TXtvxcaAPDUHandler*>(handler);
    // Any state but 1 starts the command: the previous answer and error are dropped before the
    // host is asked, so they can't be taken for the new one.
    if (h->fState != 1) {
        Release(&h->fBufHdl, &h->fLength);
        h->fError = 0;
        if (!h->fProc || !h->fProc(h->fUser, h, method))
            return TOVA_E_NOMEM;
        // The state becomes 1 only after the host's procedure has returned, and
        // TXtvxcaAPDU_SetResult ignores answers in other states. The host must therefore answer
        // later, not from inside the call.
        h->fState = 1;
        return TOVA_E_WOULDBLOCK;
    }
    // A block, even an empty one, means the answer is there. If the pair doesn't fit, the block
    // and state 1 are kept, so the next step writes the same answer again.
    if (h->fBufHdl) {
        const int32_t result =
            WritePair(TXtvxcaMethod_ResultName(method), h->fBufHdl, h->fLength, out, room, io_needed);
        if (result != TOVA_E_OK)
            return result;
        Release(&h->fBufHdl, &h->fLength);
        h->fState = 0;
        return TOVA_E_OK;
    }
    // No block and no error: the host has not answered yet.
    if (h->fError == 0)
        return TOVA_E_IOSLEEP;
    h->fState = 0;
    return h->fError;
}

// State 2 makes a late answer be ignored, and the next step starts afresh because the state is not
// 1.
void APDUReset(void* handler)
{
    auto* h = static_cast<TXtvxcaAPDUHandler*>(handler);
    Release(&h->fBufHdl, &h->fLength);
    h->fState = 2;
}

// ---- Createp10 -------------------------------------------------------------------------------

void ReleaseCreateP10(TXtvxcaCreateP10Handler* h)
{
    Release(&h->fEfPubKey, &h->fEfPubKeyLength);
    Release(&h->fCertReqInfo, &h->fCertReqInfoLength);
    Release(&h->fP10CertReqSign, &h->fP10CertReqSignLength);
    Release(&h->fCertReq, &h->fCertReqLength);
}

// State 1 with the key: the request information, its DigestInfo and the
// request for a signature.
int32_t AskSignature(TXtvxcaCreateP10Handler* h, const TXtvxcaMethod* method)
{
    uint8_t info[512];
    const int32_t infoLength = TXtvxca_MakeCertReqInfo(h->fEfPubKey, h->fEfPubKeyLength, info, int32_t(sizeof(info)));
    Release(&h->fEfPubKey, &h->fEfPubKeyLength);
    if (infoLength < 0 || !(h->fCertReqInfo = CopyBytes(info, infoLength))) {
        // A failure here doesn't end the run at once: state 3 lets the next step write the error's
        // text as this method's result.
        h->fError = TOVA_XTVXCA_E_CREATECRI_FAILURE;
        h->fState = 3;
        return TOVA_E_WOULDBLOCK;
    }
    h->fCertReqInfoLength = infoLength;
    uint8_t digestInfo[kXtvxca_DigestInfoMax];
    // A local array, so the pointer handed to the sign procedure is good only during that call.
    uint8_t block[kXtvxca_SignBlockLength];
    // The digest covers the encoded request information, the same bytes that fCertReqInfo keeps
    // for AssembleRequest.
    const int32_t digestLength = TXtvxca_MakeDigestInfo(h->fDigestId, info, infoLength, digestInfo);
    if (digestLength < 0 || !TBrowser_BREK_MakeSignBlock(digestInfo, digestLength, block)) {
        h->fError = TOVA_XTVXCA_E_OTHER_FAILURE;
        h->fState = 3;
        return TOVA_E_WOULDBLOCK;
    }
    if (!h->fSignProc || !h->fSignProc(h->fSignUser, h, method->fArgs[1], block))
        return TOVA_E_NOMEM;
    h->fState = 2;
    return TOVA_E_WOULDBLOCK;
}

// Runs once the signature has arrived. Success and failure both go to state 3; fError decides
// there whether the request or an error text is written. The information and signature are no
// longer needed either way.
int32_t AssembleRequest(TXtvxcaCreateP10Handler* h)
{
    uint8_t request[1024];
    const int32_t length = TXtvxca_MakeCertReq(h->fCertReqInfo, h->fCertReqInfoLength, h->fDigestId, h->fP10CertReqSign,
                                               h->fP10CertReqSignLength, request, int32_t(sizeof(request)));
    if (length < 0 || !(h->fCertReq = CopyBytes(request, length)))
        h->fError = TOVA_XTVXCA_E_CREATECR_FAILURE;
    else
        h->fCertReqLength = length;
    Release(&h->fCertReqInfo, &h->fCertReqInfoLength);
    Release(&h->fP10CertReqSign, &h->fP10CertReqSignLength);
    h->fState = 3;
    return TOVA_E_WOULDBLOCK;
}

int32_t WriteRequest(TXtvxcaCreateP10Handler* h, const TXtvxcaMethod* method, char* out, int32_t room,
                     int32_t* io_needed)
{
    const char* name = TXtvxcaMethod_ResultName(method);
    int32_t result;
    // The error text is written as an ordinary pair and the code is then returned, so
    // TXtvxcaEngine_Run counts the text and still ends the run with that code.
    if (h->fError != 0) {
        const char* text = TXtvxca_ResultText(h->fError);
        result = WritePair(name, text, int32_t(std::strlen(text)), out, room, io_needed);
    } else {
        const int32_t nameLength = int32_t(std::strlen(name));
        *io_needed = nameLength + 1 + 2 * h->fCertReqLength;
        // Room for the whole hex text is checked before the name is written. A name of 3
        // characters and a request of 300 bytes need 3 + 1 + 600 = 604. WritePair then writes only
        // "name=" and overwrites *io_needed, so the full length is set again after the loop.
        result = room < *io_needed ? kXtvxca_NeedRoom : WritePair(name, nullptr, 0, out, room, io_needed);
        if (result == TOVA_E_OK) {
            constexpr char kHex[] = "0123456789ABCDEF";
            char* at = out + nameLength + 1;
            for (int32_t i = 0; i < h->fCertReqLength; ++i) {
                *at++ = kHex[h->fCertReq[i] >> 4];
                *at++ = kHex[h->fCertReq[i] & 0xF];
            }
            *io_needed = nameLength + 1 + 2 * h->fCertReqLength;
        }
    }
    // On too little room the request and state 3 stay, and the step can be repeated with a larger
    // buffer.
    if (result != TOVA_E_OK)
        return result;
    Release(&h->fCertReq, &h->fCertReqLength);
    h->fState = 0;
    return h->fError;
}

// State 1 waits for the public key, 2 for the signature, 3 writes the result, and any other state
// starts over. Moving on returns TOVA_E_WOULDBLOCK, so the caller has to step again.
int32_t CreateP10Step(void* handler, const TXtvxcaMethod* method, char* out, int32_t room, int32_t* io_needed)
{
    auto* h = static_cast<TXtvxcaCreateP10Handler*>(handler);
    switch (h->fState) {
    case 1:
    case 2:
        // Each waiting state looks at its own block: the key in state 1, the signature in state 2.
        if (h->fState == 1 ? h->fEfPubKey != nullptr : h->fP10CertReqSign != nullptr)
            return h->fState == 1 ? AskSignature(h, method) : AssembleRequest(h);
        if (h->fError == 0)
            return TOVA_E_IOSLEEP;
        // Without memory for the answer there is no body to write at all.
        if (h->fError < 0) {
            ReleaseCreateP10(h);
            h->fState = 0;
            return h->fError;
        }
        // A positive code has a text in the result table, so it is written to the body in state 3.
        h->fState = 3;
        return TOVA_E_WOULDBLOCK;
    case 3:
        return WriteRequest(h, method, out, room, io_needed);
    default:
        // Frees what a cancelled or failed request left behind before its pointers are used again.
        ReleaseCreateP10(h);
        h->fError = 0;
        // The parser admits only "md5" and "sha1" as the fourth argument, so whatever is not md5
        // is SHA-1 here.
        h->fDigestId = tova_ss_istreq_cs(method->fArgs[3], int32_t(std::strlen(method->fArgs[3])), "md5")
                           ? TOVA_MD_MD5
                           : TOVA_MD_SHA1;
        if (!h->fReadProc || !h->fReadProc(h->fReadUser, h, method->fArgs[1], method->fArgs[2]))
            return TOVA_E_NOMEM;
        h->fState = 1;
        return TOVA_E_WOULDBLOCK;
    }
}

// State 4 makes late keys and signatures be ignored and the next step start over. A finished
// fCertReq is kept until that start, or TXtvxcaEngine_Finalize, frees it.
void CreateP10Reset(void* handler)
{
    auto* h = static_cast<TXtvxcaCreateP10Handler*>(handler);
    Release(&h->fEfPubKey, &h->fEfPubKeyLength);
    Release(&h->fCertReqInfo, &h->fCertReqInfoLength);
    Release(&h->fP10CertReqSign, &h->fP10CertReqSignLength);
    h->fState = 4;
}

// ---- Certcacherfrsh --------------------------------------------------------------------------

int32_t CertCacheStep(void* handler, const TXtvxcaMethod* method, char* out, int32_t room, int32_t* io_needed)
{
    auto* h = static_cast<TXtvxcaCertCacheHandler*>(handler);
    if (h->fState != 1) {
        h->fResult = 0;
        if (!h->fProc || !h->fProc(h->fUser, h))
            return TOVA_E_NOMEM;
        h->fState = 1;
        return TOVA_E_WOULDBLOCK;
    }
    // 0 stands for no answer yet; TXtvxcaCertCache_SetResult stores only the normal or the error
    // code, never 0.
    if (h->fResult == 0)
        return TOVA_E_IOSLEEP;
    const char* text = TXtvxca_ResultText(h->fResult);
    const int32_t result =
        WritePair(TXtvxcaMethod_ResultName(method), text, int32_t(std::strlen(text)), out, room, io_needed);
    if (result != TOVA_E_OK)
        return result;
    h->fResult = 0;
    h->fState = 0;
    // Both outcomes count as success for the engine: the code goes into the body as text and the
    // run moves on to the next method.
    return TOVA_E_OK;
}

void CertCacheReset(void* handler) { static_cast<TXtvxcaCertCacheHandler*>(handler)->fState = 2; }

// A host's code as a result code of the table, whatever number it sent.
int32_t HostCode(int32_t code)
{
    // 42 and -3 both become TOVA_XTVXCA_E_OTHER_FAILURE. Host codes thus stay positive, which
    // keeps them apart from the negative memory error that CreateP10Step ends without a body.
    return code >= 1 && code <= TOVA_XTVXCA_E_CCR_ERROR ? code : TOVA_XTVXCA_E_OTHER_FAILURE;
}

// Leaves fResult alone, because TXtvxcaEngine_Run returns it right after this call.
void FinishRun(TXtvxcaEngine* engine)
{
    engine->fCurrentMethod = -1;
    TXtvxcaMethods_Release(engine->fMethods, engine->fNumOfMethods);
    engine->fNumOfMethods = 0;
    engine->fState = 0;
}

}  // namespace

// Filled by position, so the order must follow the members of TXtvxcaPKIProcs.
const TXtvxcaPKIProcs kXtvxcaPKIProcs = {
    TXtvxcaEngine_Run,          TXtvxcaEngine_Cancel,       TXtvxcaEngine_SetAPDUProc,
    TXtvxcaEngine_SetReadPubKeyProc, TXtvxcaEngine_SetSignProc, TXtvxcaEngine_SetCertCacheRefreshProc,
    TXtvxcaAPDU_SetResult,      TXtvxcaCreateP10_SetPubKey, TXtvxcaCreateP10_SetSignature,
    TXtvxcaCertCache_SetResult,
};

// Overwrites the engine without freeing anything, so it is for a new or finalized one. The
// registered handlers are pointers into the engine itself; it must not be copied or moved
// afterwards.
void TXtvxcaEngine_Initialize(TXtvxcaEngine* engine)
{
    *engine = TXtvxcaEngine{};
    engine->fCurrentMethod = -1;
    TXtvxcaEngine_RegisterType(engine, TOVA_XTVXCA_PKI_APDU, &engine->fAPDU, APDUStep, APDUReset);
    TXtvxcaEngine_RegisterType(engine, TOVA_XTVXCA_PKI_CREATEP10, &engine->fCreateP10, CreateP10Step, CreateP10Reset);
    TXtvxcaEngine_RegisterType(engine, TOVA_XTVXCA_PKI_CERTCACHERFRSH, &engine->fCertCache, CertCacheStep,
                               CertCacheReset);
}

// Frees the blocks of all handlers, not just the current one's, since a handler can hold a block
// after its run has ended.
void TXtvxcaEngine_Finalize(TXtvxcaEngine* engine)
{
    FinishRun(engine);
    Release(&engine->fAPDU.fBufHdl, &engine->fAPDU.fLength);
    ReleaseCreateP10(&engine->fCreateP10);
}

// Clears the pointers without freeing what they point to, so the engine must own no arguments or
// blocks by then. The registered types and the host's procedures with their user pointers stay.
void TXtvxcaEngine_Reset(TXtvxcaEngine* engine)
{
    engine->fState = 0;
    engine->fResult = 0;
    engine->fCurrentMethod = -1;
    engine->fNumOfMethods = 0;
    for (TXtvxcaMethod& method : engine->fMethods)
        method = TXtvxcaMethod{};
    engine->fAPDU.fState = 0;
    engine->fAPDU.fError = 0;
    engine->fAPDU.fBufHdl = nullptr;
    engine->fAPDU.fLength = 0;
    TXtvxcaCreateP10Handler& p10 = engine->fCreateP10;
    p10.fState = p10.fError = 0;
    p10.fEfPubKey = p10.fCertReqInfo = p10.fP10CertReqSign = p10.fCertReq = nullptr;
    p10.fEfPubKeyLength = p10.fCertReqInfoLength = p10.fP10CertReqSignLength = p10.fCertReqLength = 0;
    engine->fCertCache.fState = engine->fCertCache.fResult = 0;
}

// A type out of range is ignored; registering a type again replaces its handler and callbacks.
void TXtvxcaEngine_RegisterType(TXtvxcaEngine* engine, int32_t type, void* handler, TXtvxcaStepProc step,
                                TXtvxcaResetProc reset)
{
    if (type < 0 || type >= TOVA_XTVXCA_PKI_TYPES)
        return;
    engine->fTypes[type] = {handler, step, reset};
}

// Does one step per call: state 0 parses the list, 1 runs the current method, 2 ends the run.
// TOVA_E_WOULDBLOCK asks for another call. The engine keeps no output position, so the caller must
// pass the place behind the text already reported through *out_needed.
int32_t TXtvxcaEngine_Run(TXtvxcaEngine* engine, TString methods, int32_t room, char* position, int32_t* out_needed,
                          int32_t* out_wait)
{
    *out_needed = 0;
    *out_wait = 0;
    switch (engine->fState) {
    case 0: {
        const char* text = methods ? static_cast<const char*>(tova_std_vhandle_lock(methods)) : "";
        const int32_t length = methods ? TString_Length(methods) : 0;
        const int32_t parsed = TXtvxcaEngine_ParseMethods(text, length, engine->fMethods, &engine->fNumOfMethods);
        if (methods)
            tova_std_vhandle_unlock(methods);
        // The state is still 0 and no record is left, so the next call parses afresh.
        if (parsed != TOVA_E_OK)
            return parsed;
        engine->fResult = 0;
        engine->fCurrentMethod = engine->fNumOfMethods > 0 ? 0 : -1;
        // An empty list goes straight to state 2, and the next call ends the run with 0.
        engine->fState = engine->fNumOfMethods > 0 ? 1 : 2;
        return TOVA_E_WOULDBLOCK;
    }
    case 1: {
        const TXtvxcaMethod* method = &engine->fMethods[engine->fCurrentMethod];
        const auto& type = engine->fTypes[method->fType];
        const bool first = engine->fCurrentMethod == 0;
        int32_t written = 0;
        // Every method but the first is written one byte further on, which leaves a place for the
        // "&".
        const int32_t c = type.fStep ? type.fStep(type.fHandler, method, position + (first ? 0 : 1),
                                                  room - (first ? 0 : 1), &written)
                                     : TOVA_E_GENERIC;
        // Codes in this range come with text written, so the separator and length are settled for
        // an error text too. As a second method, "r2=ab" has 5 bytes and *out_needed becomes 6,
        // for "&r2=ab".
        if (c >= 0 && c <= TOVA_XTVXCA_E_CCR_ERROR) {
            if (!first)
                position[0] = '&';
            *out_needed = written + (first ? 0 : 1);
        }
        if (c == TOVA_E_OK) {
            if (++engine->fCurrentMethod == engine->fNumOfMethods)
                engine->fState = 2;
            // Returned after the last method as well, so its length reaches the caller before the
            // final result does.
            return TOVA_E_WOULDBLOCK;
        }
        // The method stays current and its handler keeps its answer; the length reported includes
        // the "&".
        if (c == kXtvxca_NeedRoom) {
            *out_needed = written + (first ? 0 : 1);
            return kXtvxca_NeedRoom;
        }
        if (c == TOVA_E_WOULDBLOCK)
            return c;
        if (c == TOVA_E_IOSLEEP) {
            *out_wait = -1;
            return c;
        }
        // Any other code ends the run: the remaining methods are skipped and the next call returns
        // this code.
        engine->fResult = c;
        engine->fState = 2;
        return TOVA_E_WOULDBLOCK;
    }
    default: {
        FinishRun(engine);
        return engine->fResult;
    }
    }
}

// Only the current method can be waiting for the host, so only its handler is reset. The reset
// must come before FinishRun, which frees the record that names the type.
void TXtvxcaEngine_Cancel(TXtvxcaEngine* engine)
{
    if (engine->fState == 1 && engine->fCurrentMethod >= 0) {
        const auto& type = engine->fTypes[engine->fMethods[engine->fCurrentMethod].fType];
        if (type.fReset)
            type.fReset(type.fHandler);
    }
    if (engine->fState != 0)
        FinishRun(engine);
}

void TXtvxcaEngine_SetAPDUProc(TXtvxcaEngine* engine, TXtvxcaAPDUProc proc, void* user)
{
    engine->fAPDU.fProc = proc;
    engine->fAPDU.fUser = user;
}

void TXtvxcaEngine_SetReadPubKeyProc(TXtvxcaEngine* engine, TXtvxcaReadPubKeyProc proc, void* user)
{
    engine->fCreateP10.fReadProc = proc;
    engine->fCreateP10.fReadUser = user;
}

// Read when the public key has arrived, so a procedure set while the key is awaited is still the
// one used.
void TXtvxcaEngine_SetSignProc(TXtvxcaEngine* engine, TXtvxcaSignProc proc, void* user)
{
    engine->fCreateP10.fSignProc = proc;
    engine->fCreateP10.fSignUser = user;
}

void TXtvxcaEngine_SetCertCacheRefreshProc(TXtvxcaEngine* engine, TXtvxcaCertCacheRefreshProc proc, void* user)
{
    engine->fCertCache.fProc = proc;
    engine->fCertCache.fUser = user;
}

// The first answer counts: one that comes outside state 1, or after a block or error was stored,
// is ignored. The data is copied, and a length of 0 is a valid, empty answer.
void TXtvxcaAPDU_SetResult(void* handler, int32_t result, const uint8_t* data, int32_t length)
{
    auto* h = static_cast<TXtvxcaAPDUHandler*>(handler);
    if (!h || h->fState != 1 || h->fBufHdl || h->fError != 0)
        return;
    if (result != 0 || length < 0 || (length > 0 && !data)) {
        h->fError = TOVA_E_GENERIC;
    } else if (!(h->fBufHdl = CopyBytes(data, length))) {
        h->fError = TOVA_E_NOMEM;
    } else {
        h->fLength = length;
    }
}

// A missing or empty key is a read failure, which ends up as text in the body; a failed copy is
// TOVA_E_NOMEM, which ends the run without any.
void TXtvxcaCreateP10_SetPubKey(void* handler, int32_t code, const uint8_t* data, int32_t length)
{
    auto* h = static_cast<TXtvxcaCreateP10Handler*>(handler);
    if (!h || h->fState != 1 || h->fEfPubKey || h->fError != 0)
        return;
    if (code != 0)
        h->fError = HostCode(code);
    else if (length <= 0 || !data || !(h->fEfPubKey = CopyBytes(data, length)))
        h->fError = length <= 0 || !data ? int32_t(TOVA_XTVXCA_E_READPKEY_FAILURE) : int32_t(TOVA_E_NOMEM);
    else
        h->fEfPubKeyLength = length;
}

// Takes the code last, unlike TXtvxcaCreateP10_SetPubKey, and is heard only in state 2.
void TXtvxcaCreateP10_SetSignature(void* handler, const uint8_t* data, int32_t length, int32_t code)
{
    auto* h = static_cast<TXtvxcaCreateP10Handler*>(handler);
    if (!h || h->fState != 2 || h->fP10CertReqSign || h->fError != 0)
        return;
    if (code != 0)
        h->fError = HostCode(code);
    else if (length <= 0 || !data || !(h->fP10CertReqSign = CopyBytes(data, length)))
        h->fError = length <= 0 || !data ? int32_t(TOVA_XTVXCA_E_SIGN_FAILURE) : int32_t(TOVA_E_NOMEM);
    else
        h->fP10CertReqSignLength = length;
}

void TXtvxcaCertCache_SetResult(void* handler, int32_t code)
{
    auto* h = static_cast<TXtvxcaCertCacheHandler*>(handler);
    if (!h || h->fState != 1 || h->fResult != 0)
        return;
    // Every code except the normal one, 0 included, becomes the error code, so the waiting step
    // always sees an answer.
    h->fResult = code == TOVA_XTVXCA_E_CCR_NORMAL ? TOVA_XTVXCA_E_CCR_NORMAL : TOVA_XTVXCA_E_CCR_ERROR;
}

int32_t TXtvxca_MakeCertReqInfo(const uint8_t* keyBlock, int32_t keyLength, uint8_t* out, int32_t capacity)
{
    // A shorter block would have the digest value read past its end.
    if (!keyBlock || keyLength < kXtvxca_KeyBlockLength)
        return -1;
    // The block holds modulus, exponent and digest one after the other; bytes beyond these are
    // ignored.
    const uint8_t* modulus = keyBlock;
    const uint8_t* exponent = keyBlock + kXtvxca_ModulusLength;
    const uint8_t* digest = exponent + kXtvxca_ExponentLength;
    // Lengths are worked out from the inside out, because each header is written before its
    // contents. With integers of 137 bytes, bits is 1 + 3 + 137 = 141, spki 15 + 3 + 141 = 159 and
    // body 3 + 2 + 3 + 159 + 19 + 20 = 206. A change to the writes below needs the same change
    // here.
    const int32_t rsaKey =
        IntegerLength(modulus, kXtvxca_ModulusLength) + IntegerLength(exponent, kXtvxca_ExponentLength);
    const int32_t bits = 1 + HeaderLength(rsaKey) + rsaKey;
    const int32_t spki = int32_t(sizeof(kRSAEncryption)) + HeaderLength(bits) + bits;
    const int32_t body = int32_t(sizeof(kVersion0) + sizeof(kEmptyName)) + HeaderLength(spki) + spki +
                         int32_t(sizeof(kMessageDigestAttr)) + kXtvxca_KeyDigestLength;
    TDer der{out, capacity, 0};
    PutHeader(der, 0x30, body);
    Put(der, kVersion0, int32_t(sizeof(kVersion0)));
    Put(der, kEmptyName, int32_t(sizeof(kEmptyName)));
    PutHeader(der, 0x30, spki);
    Put(der, kRSAEncryption, int32_t(sizeof(kRSAEncryption)));
    PutHeader(der, 0x03, bits);
    // The BIT STRING's count of unused bits, the 1 added in `bits`.
    PutByte(der, 0);
    PutHeader(der, 0x30, rsaKey);
    PutInteger(der, modulus, kXtvxca_ModulusLength);
    PutInteger(der, exponent, kXtvxca_ExponentLength);
    // The lengths inside this table already count a 20-byte digest, so the value that follows must
    // have that size.
    Put(der, kMessageDigestAttr, int32_t(sizeof(kMessageDigestAttr)));
    Put(der, digest, kXtvxca_KeyDigestLength);
    return der.fLength <= capacity ? der.fLength : -1;
}

int32_t TXtvxca_MakeCertReq(const uint8_t* info, int32_t infoLength, int32_t digestId, const uint8_t* signature,
                            int32_t signatureLength, uint8_t* out, int32_t capacity)
{
    // An unknown digest is refused, as the choice below would otherwise label it SHA-1.
    if (!info || infoLength <= 0 || !signature || signatureLength <= 0 ||
        (digestId != TOVA_MD_MD5 && digestId != TOVA_MD_SHA1))
        return -1;
    const uint8_t* algorithm = digestId == TOVA_MD_MD5 ? kMD5WithRSA : kSHA1WithRSA;
    const int32_t bits = 1 + signatureLength;
    const int32_t body = infoLength + int32_t(sizeof(kMD5WithRSA)) + HeaderLength(bits) + bits;
    TDer der{out, capacity, 0};
    PutHeader(der, 0x30, body);
    // Copied unchanged, since the signature was made over exactly these bytes.
    Put(der, info, infoLength);
    Put(der, algorithm, int32_t(sizeof(kMD5WithRSA)));
    PutHeader(der, 0x03, bits);
    PutByte(der, 0);
    Put(der, signature, signatureLength);
    // PutHeader can't express a body of 0x10000 or more, so that fails just like a full buffer.
    // Information of 209 bytes and a signature of 128 give a body of 209 + 15 + 3 + 129 = 356, and
    // 360 bytes in all.
    return body < 0x10000 && der.fLength <= capacity ? der.fLength : -1;
}

int32_t TXtvxca_MakeDigestInfo(int32_t digestId, const uint8_t* bytes, int32_t length,
                               uint8_t out[kXtvxca_DigestInfoMax])
{
    const bool md5 = digestId == TOVA_MD_MD5;
    const uint8_t* prefix = md5 ? kMD5Prefix : kSHA1Prefix;
    const int32_t prefixLength = md5 ? int32_t(sizeof(kMD5Prefix)) : int32_t(sizeof(kSHA1Prefix));
    TMD digest;
    if (!TMD_Initialize(&digest, digestId))
        return -1;
    TMD_Generate(&digest, bytes, length);
    std::memcpy(out, prefix, size_t(prefixLength));
    // The digest goes straight behind its prefix: 18 + 16 = 34 bytes for MD5, 15 + 20 = 35 for
    // SHA-1, so `out` must hold at least 35.
    return prefixLength + TMD_Finalize(&digest, out + prefixLength);
}
