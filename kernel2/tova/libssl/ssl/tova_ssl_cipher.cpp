// The cipher-suite, bulk-cipher and MAC tables, the preference coding of
// the hellos, and the setting up of each direction's cipher state.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>

namespace tova2 {

namespace {

// Rows are picked by position through the enum below, so a new cipher goes in both at the same
// place. The kind word is a bit set: 3 is stream and export, 2 is export alone. The two key
// lengths differ just for export ciphers: RC4-40 has 5 secret bytes in a 16-byte key.
const TSSLBulkCipher kBulk[TOVA_SSL_BULK_CIPHERS] = {
    {"null", 3, 0x80000000u, 0, 0, 0, 0, 1},     {"RC4-40", 3, 0x80000001u, 5, 16, 40, 0, 1},
    {"RC4-128", 1, 0x80000001u, 16, 16, 128, 0, 1}, {"RC2-40", 2, 0x00010000u, 5, 16, 40, 8, 8},
    {"RC2-128", 0, 0x00010000u, 16, 16, 128, 8, 8}, {"DES-40", 2, 0x00010001u, 5, 8, 40, 8, 8},
    {"DES-56", 0, 0x00010001u, 8, 8, 56, 8, 8},     {"3DES-168", 0, 0x00010003u, 24, 24, 168, 8, 8},
    {"AES-128", 0, 0x00010004u, 16, 16, 128, 16, 16}, {"AES-256", 0, 0x00010004u, 32, 32, 256, 16, 16},
};
// The last number of each row is the pad length of the SSL 3.0 MAC, 48 bytes for MD5 and 40 for
// SHA-1. FeedPad's buffer is sized for the larger one.
const TSSLMACAlgorithm kMAC[3] = {{TOVA_CRYPT_MD_ALGO_NULL, 0, 0}, {TOVA_CRYPT_MD_ALGO_MD5, 16, 48},
                                  {TOVA_CRYPT_MD_ALGO_SHA1, 20, 40}};
enum { kNull, kRC4_40, kRC4_128, kRC2_40, kRC2_128, kDES_40, kDES_56, kDES3, kAES128, kAES256 };
enum { kNoMAC, kMD5, kSHA };

const TSSLCipherSuite kSuites[TOVA_SSL_CIPHER_SUITES] = {
    {"Null with Null Null", 0, 0, kNull, kNoMAC, {0x00, 0x00, 0x00}},
    {"RSA with RC4-40 MD5", 1, 1, kRC4_40, kMD5, {0x02, 0x00, 0x80}},
    {"RSA with RC2-40 MD5", 1, 1, kRC2_40, kMD5, {0x04, 0x00, 0x80}},
    {"RSA with RC4-128 MD5", 1, 1, kRC4_128, kMD5, {0x01, 0x00, 0x80}},
    {"RSA with RC2-128 MD5", 1, 1, kRC2_128, kMD5, {0x03, 0x00, 0x80}},
    {"RSA with DES-56 MD5", 1, 1, kDES_56, kMD5, {0x06, 0x00, 0x40}},
    {"RSA with 3DES-168 MD5", 1, 1, kDES3, kMD5, {0x07, 0x00, 0xC0}},
    {"RSA with Null MD5", 1, 1, kNull, kMD5, {0x00, 0x00, 0x01}},
    {"RSA with Null SHA", 1, 1, kNull, kSHA, {0x00, 0x00, 0x02}},
    {"RSA with RC4-40 MD5", 1, 1, kRC4_40, kMD5, {0x00, 0x00, 0x03}},
    {"RSA with RC2-40 MD5", 1, 1, kRC2_40, kMD5, {0x00, 0x00, 0x06}},
    {"RSA with DES-40 SHA", 1, 1, kDES_40, kSHA, {0x00, 0x00, 0x08}},
    {"RSA with RC4-128 MD5", 1, 1, kRC4_128, kMD5, {0x00, 0x00, 0x04}},
    {"RSA with RC4-128 SHA", 1, 1, kRC4_128, kSHA, {0x00, 0x00, 0x05}},
    {"RSA with DES-56 SHA", 1, 1, kDES_56, kSHA, {0x00, 0x00, 0x09}},
    {"RSA with 3DES-168 SHA", 1, 1, kDES3, kSHA, {0x00, 0x00, 0x0A}},
    {"RSA with AES-128 SHA", 1, 1, kAES128, kSHA, {0x00, 0x00, 0x2F}},
    {"RSA with AES-256 SHA", 1, 1, kAES256, kSHA, {0x00, 0x00, 0x35}},
};

const uint8_t kPad1 = 0x36;
const uint8_t kPad2 = 0x5C;

// Leaves the digest open after the secret and the pad, so that record data can follow. The count
// must not exceed the 48 bytes prepared here.
void FeedPad(TMD* md, const uint8_t* secret, int32_t length, uint8_t pad, int32_t count)
{
    uint8_t bytes[48];
    std::memset(bytes, pad, sizeof bytes);
    TMD_BeginCtx(md);
    TMD_UpdateCtx(md, secret, uint32_t(length));
    TMD_UpdateCtx(md, bytes, uint32_t(count));
}

// Finalizes just what the flags say was set up, then wipes keys and flags together. A state
// already cleared, or zeroed and not yet used, passes through unchanged.
void Clear(TSSLCipherState* state)
{
    if (state->fActive)
        TCryptSym_Finalize(&state->fSym);
    if (state->fMACKind == TOVA_SSL_MAC_TLS1)
        THMAC_Finalize(&state->fHMAC);
    std::memset(state, 0, sizeof *state);
}

}  // namespace

const TSSLCipherSuite* TSSLCipherSuite_Get(int32_t index)
{
    TOVA_ASSERT(index >= 0 && index < TOVA_SSL_CIPHER_SUITES);
    // The range is tested again after the assertion, so a bad index yields the null suite. The
    // bulk and MAC lookups inherit that and do not index outside their tables.
    return index >= 0 && index < TOVA_SSL_CIPHER_SUITES ? &kSuites[index] : &kSuites[0];
}
const TSSLBulkCipher* TSSLCipherSuite_Bulk(int32_t index) { return &kBulk[TSSLCipherSuite_Get(index)->fBulk]; }
const TSSLMACAlgorithm* TSSLCipherSuite_MAC(int32_t index) { return &kMAC[TSSLCipherSuite_Get(index)->fMAC]; }

void TSSLCipherSuitePref_Default(TSSLCipherSuitePref* pref)
{
    // SSL 2.0 begins with RC4-128 (row 3) and ends with the two export suites. SSL 3.0/TLS begins
    // with AES-128 SHA (row 16) and ends with the exports 9, 10 and 11. The null-cipher suites 7
    // and 8 are left out, and the two unused slots are zero.
    static const TSSLCipherSuitePref kDefault = {6, 9, {3, 4, 5, 6, 1, 2}, {16, 12, 13, 14, 15, 17, 9, 10, 11}};
    *pref = kDefault;
}

namespace {
// Counts beyond the lists' room and indexes outside the table are not offered.
int32_t Count(int32_t count, int32_t room) { return count < 0 ? 0 : count > room ? room : count; }
// Index 0 is refused too, so the null suite can be neither offered in a hello nor matched as a
// server's choice.
tova_bool Valid(int32_t index) { return index > 0 && index < TOVA_SSL_CIPHER_SUITES; }
}  // namespace

int32_t TSSLCipherSuitePref_EncodeSSL2(const TSSLCipherSuitePref* pref, uint8_t* out)
{
    int32_t n = 0;
    for (int32_t i = 0; i < Count(pref->fSSL2Count, TOVA_SSL2_PREF_MAX); ++i) {
        if (!Valid(pref->fSSL2[i]))
            continue;
        // All three code bytes go out. A full list needs 18 bytes at `out`.
        std::memcpy(out + n, kSuites[pref->fSSL2[i]].fCode, 3);
        n += 3;
    }
    return n;
}

int32_t TSSLCipherSuitePref_EncodeSSL3(const TSSLCipherSuitePref* pref, int32_t width, uint8_t* out)
{
    int32_t n = 0;
    for (int32_t i = 0; i < Count(pref->fSSL3Count, TOVA_SSL3_PREF_MAX); ++i) {
        if (!Valid(pref->fSSL3[i]))
            continue;
        // Copies the last `width` bytes of the code. Suite 16, coded 00 00 2F, becomes 00 2F with
        // width 2 and stays whole with width 3. A full list of 11 takes 22 or 33 bytes.
        std::memcpy(out + n, kSuites[pref->fSSL3[i]].fCode + (3 - width), size_t(width));
        n += width;
    }
    return n;
}

// Gives the row in the suite table, not the place in the preference list. Entries that the encoder
// skips are skipped here as well, so a kind that was not offered cannot match.
int32_t TSSLCipherSuitePref_FindSSL2(const TSSLCipherSuitePref* pref, const uint8_t code[3])
{
    for (int32_t i = 0; i < Count(pref->fSSL2Count, TOVA_SSL2_PREF_MAX); ++i)
        if (Valid(pref->fSSL2[i]) && std::memcmp(kSuites[pref->fSSL2[i]].fCode, code, 3) == 0)
            return pref->fSSL2[i];
    return -1;
}

int32_t TSSLCipherSuitePref_FindSSL3(const TSSLCipherSuitePref* pref, const uint8_t code[2])
{
    // The leading zero byte of the stored code is passed over, since the server's choice has two
    // bytes.
    for (int32_t i = 0; i < Count(pref->fSSL3Count, TOVA_SSL3_PREF_MAX); ++i)
        if (Valid(pref->fSSL3[i]) && std::memcmp(kSuites[pref->fSSL3[i]].fCode + 1, code, 2) == 0)
            return pref->fSSL3[i];
    return -1;
}

// The pointer is good until the matching iTSSL_UnlockCipher, which must name the same direction.
TSSLCipherState* iTSSL_LockCipher(TSSL* self, tova_bool write)
{
    return static_cast<TSSLCipherState*>(tova_std_handle_lock(write ? self->fWriteCipher : self->fReadCipher));
}
void iTSSL_UnlockCipher(TSSL* self, tova_bool write)
{
    tova_std_handle_unlock(write ? self->fWriteCipher : self->fReadCipher);
}

// Builds one direction's state from its active spec, so the caller must have filled that spec
// first. The version must be settled too, because it decides the MAC.
int32_t iTSSL_SetupCipherState(TSSL* self, tova_bool write)
{
    const TSSLCipherSpec* spec = write ? &self->fWriteSpec : &self->fReadSpec;
    const TSSLBulkCipher* bulk = TSSLCipherSuite_Bulk(spec->fSuite);
    const TSSLMACAlgorithm* mac = TSSLCipherSuite_MAC(spec->fSuite);
    TSSLCipherState* state = iTSSL_LockCipher(self, write);
    // The old contexts are released before new ones are written over them, as a handshake may
    // replace a cipher already in use.
    Clear(state);
    state->fSuite = spec->fSuite;
    state->fBlockSize = bulk->fBlockSize;
    // Stream ciphers are given an IV length of 0. For block ciphers the block size serves as the
    // IV length, which agrees with the table: 8 and 8, or 16 and 16 for AES.
    const TCryptSymParam param = {bulk->fAlgorithm, write ? 1 : 0,    spec->fKey,
                                  uint32_t(spec->fKeyLength), spec->fIV, uint32_t(bulk->fBlockSize > 1 ? bulk->fBlockSize : 0)};
    int32_t result = TOVA_E_OK;
    if (!TCryptSym_Initialize(&state->fSym, &param)) {
        result = TOVA_E_GENERIC;
    } else {
        state->fActive = 1;
        state->fMACLength = mac->fLength;
        state->fPadLength = mac->fPadLength;
        // Tested before the suite's own digest, since SSL 2.0 uses a 16-byte MD5 MAC with any
        // suite and takes the cipher key as its secret.
        if (self->fVersion.fMajor == 2) {
            state->fMACKind = TOVA_SSL_MAC_SSL2;
            state->fMACLength = 16;
            std::memcpy(state->fSecret, spec->fKey, size_t(spec->fKeyLength));
            state->fSecretLength = spec->fKeyLength;
            (void)TMD_Initialize(&state->fInner, TOVA_CRYPT_MD_ALGO_MD5);
        } else if (mac->fDigest == TOVA_CRYPT_MD_ALGO_NULL) {
            state->fMACKind = TOVA_SSL_MAC_NONE;
        } else if (self->fVersion.fMinor == 1) {
            // Major 2 was handled above, so minor 1 here means version 3.1, TLS 1.0.
            state->fMACKind = TOVA_SSL_MAC_TLS1;
            if (!THMAC_Initialize(&state->fHMAC, mac->fDigest, spec->fMACSecret, uint32_t(spec->fMACSecretLength)))
                result = TOVA_E_GENERIC;
        } else {
            state->fMACKind = TOVA_SSL_MAC_SSL3;
            (void)TMD_Initialize(&state->fInner, mac->fDigest);
            (void)TMD_Initialize(&state->fOuter, mac->fDigest);
            // Secret and pads are the same for each record under this key, so they are hashed once
            // here.
            FeedPad(&state->fInner, spec->fMACSecret, spec->fMACSecretLength, kPad1, mac->fPadLength);
            FeedPad(&state->fOuter, spec->fMACSecret, spec->fMACSecretLength, kPad2, mac->fPadLength);
        }
    }
    // A failed setup leaves no half-built state behind: fActive is 0 again and the keys are wiped.
    if (result != TOVA_E_OK)
        Clear(state);
    iTSSL_UnlockCipher(self, write);
    // The null cipher counts as a stream cipher here too. Either direction drops the bit from the
    // connection's own flags, and nothing in this function sets it again.
    if (result == TOVA_E_OK && (bulk->fKind & TOVA_SSL_CIPHER_KIND_STREAM))
        self->fFlag &= ~TOVA_SSL_FLAG_EMPTY_RECORD;
    return result;
}

int32_t iTSSL_ActivateCipher(TSSL* self, tova_bool write)
{
    if (write) {
        self->fWriteSpec = self->fPendingWriteSpec;
        // SSL 3.0 and TLS count records from zero under each new cipher, and the number enters the
        // MAC.
        self->fWriteSequence = 0;
    } else {
        self->fReadSpec = self->fPendingReadSpec;
        self->fReadSequence = 0;
    }
    const int32_t result = iTSSL_SetupCipherState(self, write);
    if (result != TOVA_E_OK) {
        iTSSL_Log(self->fClass, "iTSSL_SetupCipherState: no cipher for suite %d", int(self->fReadSpec.fSuite));
        // The alert procedure's answer replaces the error, so the caller may get a code that asks
        // it to go on until the alert is sent.
        if (self->fVersion.fMajor == 3 && self->fAlertProc)
            return self->fAlertProc(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_GENERIC);
        return result;
    }
    iTSSL_Event(self, write ? TOVA_SSL_EVENT_WRITE_CIPHER : TOVA_SSL_EVENT_READ_CIPHER,
                write ? self->fWriteSpec.fSuite : self->fReadSpec.fSuite, 0);
    return TOVA_E_OK;
}

void iTSSL_FinalizeCipherStates(TSSL* self)
{
    for (tova_bool write : {tova_false, tova_true}) {
        // A connection may go before both handles were made. The handles themselves are not freed
        // here, just their contents.
        if (!(write ? self->fWriteCipher : self->fReadCipher))
            continue;
        Clear(iTSSL_LockCipher(self, write));
        iTSSL_UnlockCipher(self, write);
    }
}

}  // namespace tova2
