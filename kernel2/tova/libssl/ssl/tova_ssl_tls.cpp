// Key derivation of SSL 3.0 and TLS 1.0 (the TLS pseudo-random function),
// and the alert procedures of both with the two alert states.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>
#include <initializer_list>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// P_hash of the TLS PRF, XORed into out.
tova_bool PHashXor(int32_t algorithm, const uint8_t* secret, int32_t secret_length, const uint8_t* seed,
                   int32_t seed_length, uint8_t* out, int32_t length)
{
    THMAC* h = static_cast<THMAC*>(tova_std_memory_alloc(int32_t(sizeof(THMAC))));
    if (!h)
        return tova_false;
    if (!THMAC_Initialize(h, algorithm, secret, uint32_t(secret_length))) {
        tova_std_memory_free(h);
        return tova_false;
    }
    const int32_t size = MD_DigestSize(algorithm);
    uint8_t a[TOVA_CRYPT_MD_MAX_SIZE];
    uint8_t block[TOVA_CRYPT_MD_MAX_SIZE];
    // A(1) is the HMAC of the seed. Each round outputs HMAC(A(i) ‖ seed) and then steps to A(i+1)
    // = HMAC(A(i)).
    THMAC_Generate(h, seed, uint32_t(seed_length), a);  // A(1)
    for (int32_t done = 0; done < length; done += size) {
        THMAC_BeginCtx(h);
        TMD_UpdateCtx(&h->fMD, a, uint32_t(size));
        TMD_UpdateCtx(&h->fMD, seed, uint32_t(seed_length));
        THMAC_EndCtx(h, block);
        // The last block may be cut: 48 bytes take three MD5 blocks of 16, but with SHA-1 two
        // blocks of 20 and 8 bytes of a third. XOR needs out to hold defined bytes beforehand,
        // which iTLS_PRF ensures by zeroing it.
        for (int32_t i = 0; i < size && done + i < length; ++i)
            out[done + i] ^= block[i];
        THMAC_Generate(h, a, uint32_t(size), a);
    }
    THMAC_Finalize(h);
    std::memset(block, 0, sizeof block);
    tova_std_memory_free(h);
    return tova_true;
}

// MD5(secret ‖ SHA-1(letters ‖ secret ‖ r1 ‖ r2)) blocks, as SSL 3.0 derives
// both its master secret and its key block.
void SSL3Blocks(const uint8_t* secret, int32_t secret_length, const uint8_t* r1, const uint8_t* r2, uint8_t* out,
                int32_t length)
{
    TMD md5;
    TMD sha;
    (void)TMD_Initialize(&md5, TOVA_CRYPT_MD_ALGO_MD5);
    (void)TMD_Initialize(&sha, TOVA_CRYPT_MD_ALGO_SHA1);
    uint8_t letters[26];
    uint8_t inner[20];
    uint8_t block[16];
    // The 26 rounds keep within letters and yield at most 416 bytes; anything asked for beyond
    // that would stay unwritten. The callers need far less: 48 bytes take 3 rounds and the largest
    // key block, 136 bytes, takes 9.
    for (int32_t i = 0; i * 16 < length && i < 26; ++i) {
        // Round 0 hashes "A", round 1 "BB", round 2 "CCC", so every round gives a different block
        // from the same secret and randoms.
        std::memset(letters, 0x41 + i, size_t(i + 1));
        TMD_BeginCtx(&sha);
        TMD_UpdateCtx(&sha, letters, uint32_t(i + 1));
        TMD_UpdateCtx(&sha, secret, uint32_t(secret_length));
        TMD_UpdateCtx(&sha, r1, 32);
        TMD_UpdateCtx(&sha, r2, 32);
        TMD_EndCtx(&sha, inner);
        TMD_BeginCtx(&md5);
        TMD_UpdateCtx(&md5, secret, uint32_t(secret_length));
        TMD_UpdateCtx(&md5, inner, sizeof inner);
        TMD_EndCtx(&md5, block);
        // For 136 bytes the ninth round has 136 - 128 = 8 left and copies only those.
        const int32_t n = length - i * 16 < 16 ? length - i * 16 : 16;
        std::memcpy(out + i * 16, block, size_t(n));
    }
    TMD_Finalize(&md5);
    TMD_Finalize(&sha);
    std::memset(inner, 0, sizeof inner);
    std::memset(block, 0, sizeof block);
}

// Takes b and c as 32-byte randoms. With a_length 0 the digest covers the randoms alone, which is
// how the export IVs are made.
void MD5Of(const uint8_t* a, int32_t a_length, const uint8_t* b, const uint8_t* c, uint8_t out[16])
{
    TMD md5;
    (void)TMD_Initialize(&md5, TOVA_CRYPT_MD_ALGO_MD5);
    TMD_BeginCtx(&md5);
    TMD_UpdateCtx(&md5, a, uint32_t(a_length));
    TMD_UpdateCtx(&md5, b, 32);
    TMD_UpdateCtx(&md5, c, 32);
    TMD_EndCtx(&md5, out);
    TMD_Finalize(&md5);
}

void Randoms(const uint8_t* first, const uint8_t* second, uint8_t out[64])
{
    std::memcpy(out, first, 32);
    std::memcpy(out + 32, second, 32);
}

}  // namespace

// XORs an MD5 stream over the first half of the secret with a SHA-1 stream over the second half,
// both run over label ‖ seed. A label and seed too long for the local buffer are refused before
// out is touched.
int32_t iTLS_PRF(const uint8_t* secret, int32_t secret_length, const char* label, const uint8_t* seed,
                 int32_t seed_length, uint8_t* out, int32_t length)
{
    const int32_t label_length = int32_t(std::strlen(label));
    if (label_length + seed_length > TOVA_TLS_PRF_MAX_SEED_SIZE)
        return TOVA_E_GENERIC;
    uint8_t both[TOVA_TLS_PRF_MAX_SEED_SIZE];
    // The label goes in without its terminating NUL, which is not part of the hashed input.
    std::memcpy(both, label, size_t(label_length));
    std::memcpy(both + label_length, seed, size_t(seed_length));
    static const uint8_t kNoSecret[1] = {0};
    // A null secret, passed with length 0 for the IV block, still needs a real address for the
    // pointer sums below.
    if (!secret)
        secret = kNoSecret;
    // Rounded up so that an odd secret shares its middle byte: length 5 gives half 3, bytes 0-2
    // for MD5 and 2-4 for SHA-1. Length 48 splits into 24 and 24.
    const int32_t half = (secret_length + 1) / 2;
    std::memset(out, 0, size_t(length));
    if (!PHashXor(TOVA_CRYPT_MD_ALGO_MD5, secret, half, both, label_length + seed_length, out, length) ||
        !PHashXor(TOVA_CRYPT_MD_ALGO_SHA1, secret + (secret_length - half), half, both, label_length + seed_length,
                  out, length)) {
        // If the SHA-1 pass fails, out already holds the bare MD5 stream, which must not pass for
        // a key.
        std::memset(out, 0, size_t(length));
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

void iTSSL3_MasterSecret(const uint8_t pre_master[48], const uint8_t client_random[32],
                         const uint8_t server_random[32], uint8_t out[48])
{
    // The client random comes first here and the server random first in iTSSL3_KeyBlock; swapping
    // either gives keys the peer does not share.
    SSL3Blocks(pre_master, 48, client_random, server_random, out, 48);
}

void iTSSL3_KeyBlock(const uint8_t master[48], const uint8_t server_random[32], const uint8_t client_random[32],
                     uint8_t* out, int32_t length)
{
    SSL3Blocks(master, 48, server_random, client_random, out, length);
}

// Fills both pending cipher specs from the pre-master secret, or from the kept master secret when
// resuming. The suite must already stand in fPendingWriteSpec and both randoms must be set. Later
// export steps can fail after the specs are partly filled, so they are usable only on TOVA_E_OK.
int32_t iTSSL_GenerateKey(TSSL* self)
{
    const int32_t suite = self->fPendingWriteSpec.fSuite;
    const TSSLBulkCipher* bulk = TSSLCipherSuite_Bulk(suite);
    const int32_t mac = TSSLCipherSuite_MAC(suite)->fLength;
    // Stream ciphers have a block size of 1 and take no IV bytes from the key block.
    const int32_t iv = bulk->fBlockSize > 1 ? bulk->fIVLength : 0;
    const tova_bool tls = self->fVersion.fMinor == 1;
    const uint8_t* cr = self->fClientRandom;
    const uint8_t* sr = self->fServerRandom;
    uint8_t seed[64];
    // A resumed session keeps its fMasterSecret; fresh keys still come out below because the
    // randoms are new.
    if (!(self->fFlag & TOVA_SSL_FLAG_RESUMING)) {
        if (tls) {
            Randoms(cr, sr, seed);
            const int32_t code = iTLS_PRF(self->fPreMasterSecret, 48, "master secret", seed, 64, self->fMasterSecret, 48);
            if (code != TOVA_E_OK)
                return code;
        } else {
            iTSSL3_MasterSecret(self->fPreMasterSecret, cr, sr, self->fMasterSecret);
        }
    }
    // A 20-byte MAC secret, 16-byte key and 16-byte IV make 52 per side, 104 in all. The array
    // below has room for 20, 32 and 16 per side, so a suite with larger sizes needs it enlarged.
    const int32_t per_side = mac + bulk->fSecretKeyLength + iv;
    uint8_t block[2 * (20 + 32 + 16)];
    if (tls) {
        Randoms(sr, cr, seed);
        const int32_t code = iTLS_PRF(self->fMasterSecret, 48, "key expansion", seed, 64, block, 2 * per_side);
        if (code != TOVA_E_OK)
            return code;
    } else {
        iTSSL3_KeyBlock(self->fMasterSecret, sr, cr, block, 2 * per_side);
    }
    TSSLCipherSpec* client = &self->fPendingWriteSpec;
    TSSLCipherSpec* server = &self->fPendingReadSpec;
    const uint8_t* p = block;
    // The key block is cut in a fixed order: both MAC secrets, both keys, both IVs, the client's
    // first each time. With sizes 20, 16 and 16 they start at 0, 20, 40, 56, 72 and 88.
    for (TSSLCipherSpec* spec : {client, server}) {
        spec->fSuite = suite;
        spec->fMACSecretLength = mac;
        std::memcpy(spec->fMACSecret, p, size_t(mac));
        p += mac;
    }
    for (TSSLCipherSpec* spec : {client, server}) {
        spec->fKeyLength = bulk->fSecretKeyLength;
        std::memcpy(spec->fKey, p, size_t(bulk->fSecretKeyLength));
        p += bulk->fSecretKeyLength;
    }
    int32_t result = TOVA_E_OK;
    // Export suites take only a short secret from the key block; their final keys and IVs are
    // derived separately in the branches below.
    if (!(bulk->fKind & TOVA_SSL_CIPHER_KIND_EXPORT)) {
        for (TSSLCipherSpec* spec : {client, server}) {
            spec->fIVLength = iv;
            std::memcpy(spec->fIV, p, size_t(iv));
            p += iv;
        }
    } else if (tls) {
        // The final export keys want the client random first again, the reverse of the key
        // expansion above.
        Randoms(cr, sr, seed);
        uint8_t key[32];
        for (TSSLCipherSpec* spec : {client, server}) {
            const char* label = spec == client ? "client write key" : "server write key";
            if (result == TOVA_E_OK)
                result = iTLS_PRF(spec->fKey, spec->fKeyLength, label, seed, 64, key, bulk->fKeyLength);
            std::memcpy(spec->fKey, key, size_t(bulk->fKeyLength));
            spec->fKeyLength = bulk->fKeyLength;
        }
        uint8_t ivs[32];
        if (result == TOVA_E_OK && iv > 0)
            result = iTLS_PRF(nullptr, 0, "IV block", seed, 64, ivs, 2 * iv);
        client->fIVLength = server->fIVLength = iv;
        std::memcpy(client->fIV, ivs, size_t(iv));
        std::memcpy(server->fIV, ivs + iv, size_t(iv));
        std::memset(key, 0, sizeof key);
    } else {
        uint8_t digest[16];
        for (TSSLCipherSpec* spec : {client, server}) {
            const tova_bool is_client = spec == client;
            // Each side hashes its own random first, so client and server keys differ even beyond
            // their secrets. One MD5 digest limits the final key to 16 bytes.
            MD5Of(spec->fKey, spec->fKeyLength, is_client ? cr : sr, is_client ? sr : cr, digest);
            std::memcpy(spec->fKey, digest, size_t(bulk->fKeyLength));
            spec->fKeyLength = bulk->fKeyLength;
            MD5Of(nullptr, 0, is_client ? cr : sr, is_client ? sr : cr, digest);
            spec->fIVLength = iv;
            std::memcpy(spec->fIV, digest, size_t(iv));
        }
        std::memset(digest, 0, sizeof digest);
    }
    std::memset(block, 0, sizeof block);
    return result;
}

int32_t iTLS_FinishedValue(TSSL* self, const char* label, uint8_t out[12])
{
    uint8_t hashes[36];
    // The hashes are closed on copies, so the running ones can still take in later handshake
    // messages, among them the Finished message itself.
    TMD md5 = self->fHandshakeMD5;
    TMD sha = self->fHandshakeSHA1;
    TMD_EndCtx(&md5, hashes);
    TMD_EndCtx(&sha, hashes + 16);
    // The seed is the 16-byte MD5 digest followed by the 20-byte SHA-1 digest, 36 bytes.
    return iTLS_PRF(self->fMasterSecret, 48, label, hashes, 36, out, 12);
}

// ---- Alerts -------------------------------------------------------------------------------

namespace {

// Starts an alert: the state moves to pack, then to send, with TOVA_E_WOULDBLOCK keeping the
// caller stepping. The given result waits in fPendingResult and comes out once a fatal alert is
// sent.
int32_t Record(TSSL* self, int32_t level, int32_t description, int32_t result)
{
    if (level == TOVA_SSL3_ALERT_FATAL)
        iTSSL_RemoveSession(self);
    // On an established connection a handshake failure is not sent; the result goes straight back,
    // after the session was already dropped if the alert was fatal.
    if (self->fState == TOVA_SSL_ST_DORMANT && description == TOVA_SSL3_AD_HANDSHAKE_FAILURE)
        return result;
    self->fAlert = {1, level, description};
    self->fPendingResult = result;
    iTSSL_SetState(self, TOVA_SSL3_ST_ALERT_PACK);
    return TOVA_E_WOULDBLOCK;
}

tova_bool In(int32_t value, std::initializer_list<int32_t> set)
{
    for (int32_t v : set)
        if (v == value)
            return tova_true;
    return tova_false;
}

}  // namespace

int32_t iTSSL3_Alert(TSSL* self, int32_t description, int32_t result)
{
    if (description == 0 || description == 41)
        return Record(self, TOVA_SSL3_ALERT_WARNING, description, result);
    // An unlisted description becomes a handshake failure, which Record does not send while the
    // connection is dormant.
    if (!In(description, {10, 20, 30, 40, 42, 43, 44, 45, 46, 47}))
        description = TOVA_SSL3_AD_HANDSHAKE_FAILURE;
    return Record(self, TOVA_SSL3_ALERT_FATAL, description, result);
}

int32_t iTLS1_Alert(TSSL* self, int32_t description, int32_t result)
{
    if (description == 0 || description == 90)
        return Record(self, TOVA_SSL3_ALERT_WARNING, description, result);
    // The set differs from the SSL 3.0 one: 41 is a warning there but is missing here, so it goes
    // out as a fatal internal error.
    if (!In(description, {10, 20, 21, 22, 30, 40, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 60, 70, 71, 80}))
        description = TOVA_TLS1_AD_INTERNAL_ERROR;
    return Record(self, TOVA_SSL3_ALERT_FATAL, description, result);
}

int32_t iTSSL3_Alert_Pack(TSSL* self)
{
    // A fatal alert throws away a record still being written; a warning leaves the write buffer as
    // it is.
    if (self->fAlert.fLevel == TOVA_SSL3_ALERT_FATAL)
        iTSSL_ResetBuf(&self->fWriteBuf);
    int32_t room = 0;
    uint8_t* p = iTSSL3_BeginRecord(self, &room);
    p[0] = uint8_t(self->fAlert.fLevel);
    p[1] = uint8_t(self->fAlert.fDescription);
    self->fWriteBuf.fLength = 2;
    iTSSL_SetState(self, TOVA_SSL3_ST_ALERT_SEND);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL3_Alert_Send(TSSL* self)
{
    const tova_bool fatal = self->fAlert.fLevel == TOVA_SSL3_ALERT_FATAL;
    // A send that blocked comes back with a later buffer state, so the alert is logged once and
    // not on each retry.
    if (self->fWriteBuf.fState == TOVA_SSL_RWST_WRITE_START)
        iTSSL_Log(self->fClass, "SSL3 Alert Send     : Level = %d, Description = %d", int(self->fAlert.fLevel),
                  int(self->fAlert.fDescription));
    const int32_t sent = iTSSL3_Send(self, TOVA_SSL3_RT_ALERT, !fatal);
    if (sent != TOVA_E_OK)
        return sent;
    iTSSL_AlertEvent(self);
    if (fatal) {
        // A fatal alert ends here without a change of state, and the caller gets the error that
        // started it.
        self->fStateFlag |= TOVA_SSL_ST_FLAG_PENDING;
        return self->fPendingResult;
    }
    iTSSL_Log(self->fClass, "iTSSL3_Alert_Send   :  self->fAlertState = %d", int(self->fAlertState));
    // After a warning the connection goes on from fAlertState, which must hold the state to return
    // to by then.
    iTSSL_SetState(self, self->fAlertState);
    return TOVA_E_WOULDBLOCK;
}

}  // namespace tova2
