// A class and a connection over a scripted socket: bytes to read are queued
// per socket, bytes written are collected, and a write budget makes sends
// partial.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "tova/libssl/ssl/tova_ssl_internal.h"
#include "tova/libtova/testing/tova2_testing.h"

// A class's debug-log procedure that collects its lines.
namespace SSLTestLog {
// Lines are appended without a separator, and SetUp does not clear the string, so a test that
// compares it must empty it first.
inline std::string gLog;
inline void Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf ends the text within the buffer, so a longer line is cut to its first 299
    // characters.
    char text[300];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gLog += text;
}
}  // namespace SSLTestLog

// Input is consumed by moving fRead forward, not by trimming fIn, so more bytes can be queued
// after a partial read and are returned in order.
struct SSLScriptedSocket {
    std::string fIn;
    size_t fRead = 0;
    std::string fOut;
    // A positive budget serves a single write and then drops to 0. With 5, a 12-byte write takes 5
    // bytes and the next takes none, until the test sets the budget again.
    int32_t fBudget = -1;  // bytes each write takes; -1 all
    int32_t fReadResult = -2;  // when nothing is queued
    int32_t fReads = 0;
};
// The socket number given to TSSL_SetFd is the index here: 0 for the connection under test, 1 for
// Peer. Nothing links the two, so a test must carry bytes from one fOut to the other fIn itself.
inline SSLScriptedSocket gSSLSockets[2];

inline int32_t SSLScriptedRead(int32_t socket, void* buffer, int32_t size)
{
    SSLScriptedSocket& s = gSSLSockets[socket];
    ++s.fReads;
    if (s.fRead >= s.fIn.size())
        return s.fReadResult;
    // Returns at most what is queued, so a caller that asks for more gets a short read, and
    // fReadResult on its next call.
    const int32_t n = int32_t(std::min<size_t>(size_t(size), s.fIn.size() - s.fRead));
    std::memcpy(buffer, s.fIn.data() + s.fRead, size_t(n));
    s.fRead += size_t(n);
    return n;
}

inline int32_t SSLScriptedWrite(int32_t socket, const void* data, int32_t length)
{
    SSLScriptedSocket& s = gSSLSockets[socket];
    const int32_t n = s.fBudget < 0 ? length : std::min(length, s.fBudget);
    s.fOut.append(static_cast<const char*>(data), size_t(n));
    if (s.fBudget > 0)
        s.fBudget = 0;
    return n;
}

inline std::string Hex(const uint8_t* bytes, int32_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}
inline std::string Hex(const std::string& bytes)
{
    return Hex(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
}

// Each test gets a class with one client connection on socket 0. A test either drives the
// handshake on scripted bytes or calls Establish to skip it and start with keys in place.
class SSLConnectionTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        for (SSLScriptedSocket& s : gSSLSockets)
            s = SSLScriptedSocket{};
        // The class has to be initialized and given its socket procedures before a connection made
        // from it does any I/O.
        ASSERT_TRUE(tova2::SSL_Initialize(&fClass, 1));
        tova2::SSL_SetSocketProcs(&fClass, SSLScriptedRead, SSLScriptedWrite);
        fSSL = tova2::SSL_New(&fClass, 0, "host.example", 443);
        ASSERT_NE(fSSL, nullptr);
        tova2::TSSL_SetFd(fSSL, 0);
    }
    void TearDown() override
    {
        tova2::SSL_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }
    // Puts the connection into data transfer with the suite's keys active
    // both ways: the key bytes count up from `first`, the server's side
    // (read) from first + 64.
    static void Establish(tova2::TSSL* ssl, int32_t major, int32_t minor, int32_t suite, int first = 1,
                          bool server = false)
    {
        using namespace tova2;
        ssl->fVersion = {uint16_t(major), uint16_t(minor)};
        ssl->fAlertProc = major == 2 ? iTSSL2_Alert : minor == 1 ? iTLS1_Alert : iTSSL3_Alert;
        // `mine` is the client's key set whichever side is built: the client writes with it and
        // the server reads with it. Swapping the specs here is what lets two connections
        // understand each other.
        TSSLCipherSpec* mine = server ? &ssl->fPendingReadSpec : &ssl->fPendingWriteSpec;
        TSSLCipherSpec* theirs = server ? &ssl->fPendingWriteSpec : &ssl->fPendingReadSpec;
        const TSSLBulkCipher* bulk = TSSLCipherSuite_Bulk(suite);
        const int32_t mac = TSSLCipherSuite_MAC(suite)->fLength;
        int side = 0;
        for (TSSLCipherSpec* spec : {mine, theirs}) {
            spec->fSuite = suite;
            spec->fMACSecretLength = mac;
            spec->fKeyLength = bulk->fKeyLength;
            // Stream ciphers have a block size of 1 and get an IV length of 0, though the IV bytes
            // are still filled below.
            spec->fIVLength = bulk->fBlockSize > 1 ? bulk->fIVLength : 0;
            // With first = 1 the client's MAC secret starts at 1, its key at 21 and its IV at 53;
            // the server's start at 65, 85 and 117. The largest byte is 132, so nothing wraps.
            for (int i = 0; i < 20; ++i)
                spec->fMACSecret[i] = uint8_t(first + side + i);
            for (int i = 0; i < 32; ++i)
                spec->fKey[i] = uint8_t(first + side + 20 + i);
            for (int i = 0; i < 16; ++i)
                spec->fIV[i] = uint8_t(first + side + 52 + i);
            side = 64;
        }
        // Both directions are activated from the pending specs, so these must be complete by now.
        // A failed assertion leaves only Establish, not the calling test, and the state is then
        // not set to dormant.
        ASSERT_EQ(iTSSL_ActivateCipher(ssl, tova_true), 0);
        ASSERT_EQ(iTSSL_ActivateCipher(ssl, tova_false), 0);
        ssl->fState = TOVA_SSL_ST_DORMANT;
    }
    // A second connection on socket 1 with the keys of the other side.
    tova2::TSSL* Peer(int32_t major, int32_t minor, int32_t suite)
    {
        tova2::TSSL* peer = tova2::SSL_New(&fClass, 0, "peer.example", 443);
        tova2::TSSL_SetFd(peer, 1);
        // The keys count up from 1, the default of Establish, so they match only a connection
        // established with that same `first`.
        Establish(peer, major, minor, suite, 1, true);
        return peer;
    }
    void Feed(const std::string& bytes) { gSSLSockets[0].fIn += bytes; }

    tova2::TSSLLibrary fClass{};
    tova2::TSSL* fSSL = nullptr;
};
