// Fuzz target of the second line's record layers: the input is what a
// server sends on an established connection (SSL 2.0, SSL 3.0 or TLS 1.0,
// with a cipher chosen by the first bytes), read through TSSL_Read and
// TSSL_IsAlive until the connection gives up, and through the handshake's
// first receiving state. Every read must stay within its record and the
// buffer asked; a failed check or memory not given back aborts.
//
// Input: byte 0 the version (0 SSL 2.0, 1 SSL 3.0, 2 TLS 1.0), byte 1 the
// suite index, byte 2 the largest socket read; then the bytes received.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tova/libssl/ssl/tova_ssl_internal.h"
#include "tova/libtova/memory/tova_memory.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

using namespace tova2;

alignas(4096) uint8_t gArea[TOVA_MEMORY_AREA_BYTES + TOVA_MEMORY_BSIZE];

const uint8_t* gIn = nullptr;
int32_t gLength = 0;
int32_t gAt = 0;
int32_t gChunk = 1;

[[noreturn]] void Fail(const char* what, long a, long b)
{
    fprintf(stderr, "%s (%ld, %ld)\n", what, a, b);
    abort();
}

int32_t Read(int32_t, void* buffer, int32_t size)
{
    if (gAt >= gLength)
        return 0;  // the peer closed
    int32_t n = size < gChunk ? size : gChunk;
    if (n > gLength - gAt)
        n = gLength - gAt;
    std::memcpy(buffer, gIn + gAt, size_t(n));
    gAt += n;
    return n;
}
int32_t Write(int32_t, const void*, int32_t length) { return length; }

void Keys(TSSL* ssl, int32_t suite)
{
    for (TSSLCipherSpec* spec : {&ssl->fPendingReadSpec, &ssl->fPendingWriteSpec}) {
        const TSSLBulkCipher* bulk = TSSLCipherSuite_Bulk(suite);
        spec->fSuite = suite;
        spec->fMACSecretLength = TSSLCipherSuite_MAC(suite)->fLength;
        spec->fKeyLength = bulk->fKeyLength;
        spec->fIVLength = bulk->fBlockSize > 1 ? bulk->fIVLength : 0;
        for (int i = 0; i < 32; ++i)
            spec->fKey[i] = uint8_t(i * 7 + 1);
    }
}

void Run(const uint8_t* data, int32_t size, TSSLLibrary* klass, tova_bool handshake)
{
    const int32_t version = data[0] % 3;
    int32_t suite = data[1] % TOVA_SSL_CIPHER_SUITES;
    if (version == 0 && suite > 6)
        suite = 3;
    if (version > 0 && suite < 7)
        suite = 13;
    gIn = data + 3;
    gLength = size - 3;
    gAt = 0;
    gChunk = data[2] ? data[2] * 64 : 1;
    TSSL* ssl = SSL_New(klass, version == 0 ? TOVA_SSL_FLAG_SSL2 : version == 1 ? TOVA_SSL_FLAG_SSL3 : TOVA_SSL_FLAG_TLS1,
                        "fuzz.example", 443);
    if (!ssl)
        Fail("no connection", 0, 0);
    TSSL_SetFd(ssl, 0);
    if (handshake) {
        // The first answer to a hello.
        ssl->fVersion = {3, uint16_t(version == 2 ? 1 : 0)};
        ssl->fAlertProc = version == 2 ? iTLS1_Alert : iTSSL3_Alert;
        ssl->fFlag |= TOVA_SSL_FLAG_SSL2;
        ssl->fState = TOVA_SSL3_ST_SERVER_HELLO_RECV;
        for (int step = 0; step < 64 && TSSL_ConnectProgress(ssl) == TOVA_E_WOULDBLOCK; ++step) {
        }
    } else {
        ssl->fVersion = {uint16_t(version == 0 ? 2 : 3), uint16_t(version == 2 ? 1 : 0)};
        ssl->fAlertProc = version == 0 ? iTSSL2_Alert : version == 1 ? iTSSL3_Alert : iTLS1_Alert;
        Keys(ssl, suite);
        {
            TSSLLockedBuffers locked(ssl);
            if (iTSSL_ActivateCipher(ssl, tova_true) != 0 || iTSSL_ActivateCipher(ssl, tova_false) != 0)
                Fail("no cipher", suite, 0);
        }
        ssl->fState = TOVA_SSL_ST_DORMANT;
        uint8_t buffer[300];
        for (int round = 0; round < 256; ++round) {
            std::memset(buffer, 0xEE, sizeof buffer);
            const int32_t n = TSSL_Read(ssl, buffer, 256);
            if (n > 256)
                Fail("read past the buffer", n, 256);
            for (int i = 256; i < int(sizeof buffer); ++i)
                if (buffer[i] != 0xEE)
                    Fail("wrote past the buffer", i, n);
            if (n <= 0 && n != TOVA_E_WOULDBLOCK)
                break;
            if (round % 7 == 3)
                (void)TSSL_IsAlive(ssl);
        }
    }
    TSSL_Delete(ssl);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 3 || size > 70000)
        return 0;
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    static TSSLLibrary klass;
    if (!SSL_Initialize(&klass, 1))
        return 0;
    SSL_SetSocketProcs(&klass, Read, Write);
    Run(data, int32_t(size), &klass, tova_false);
    Run(data, int32_t(size), &klass, tova_true);
    SSL_Finalize(&klass);
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory not given back", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}
