// A TLS server on loopback for the tests of secure connections: a thread of
// its own with blocking sockets and a certificate made at start (for
// "localhost" and 127.0.0.1), behaving as the test asks, or a plain proxy
// that answers CONNECT before it turns into that server.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// A client identity made for a test: a fresh key and a certificate of it
// under the name, both DER; nothing of it outlives the run.
struct TlsTestIdentity {
    std::vector<uint8_t> fCert;
    std::vector<uint8_t> fKey;
};
TlsTestIdentity MakeTlsTestIdentity(const char* name, bool rsa = false);
// The RSA private-key operation of the identity's key on a block as long as
// its modulus (what a host that keeps the key does); empty when it fails.
std::vector<uint8_t> TlsTestPrivateTransform(const TlsTestIdentity& identity, const uint8_t* block, int length);

class TlsTestServer {
public:
    enum class Mode {
        Echo,         // handshake, then echo until the client closes
        CloseNotify,  // handshake, then the close-notify at once
        Reset,        // accept and reset the connection
        Stall,        // accept and never answer
        Truncate,     // answer the hello with a cut record, then close
        Garbage,      // answer the hello with bytes that are no TLS
        StrayByte,    // handshake, then one byte outside any record
    };
    struct Options {
        Mode fMode = Mode::Echo;
        bool fExpired = false;        // the certificate's validity ended yesterday
        std::string fProxyAnswer;     // not empty: read a CONNECT head first and answer with this
        std::string fAnswer;          // Echo mode, not empty: every read is answered with this instead
        bool fAskClientCert = false;  // ask the client for a certificate (any is taken)
        int fMaxVersion = 0;          // not 0: the highest protocol version spoken
    };

    explicit TlsTestServer(const Options& options);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    uint16_t Port() const { return fPort; }
    // The certificate as a PEM file, for a client that is to trust it.
    const std::string& CertFile() const { return fCertFile; }
    // The head of the last CONNECT request received.
    std::string ConnectHead() const;
    int Connections() const { return fConnections.load(); }
    // The handshakes that resumed a session the server had given before.
    int Resumed() const { return fResumed.load(); }
    // The common name of the client certificate of the last handshake, empty for none.
    std::string ClientName() const;

private:
    void Run();
    void Serve(int fd);

    Options fOptions;
    int fListener = -1;
    uint16_t fPort = 0;
    std::string fCertFile;
    void* fContext = nullptr;  // the server's TLS context
    std::atomic<bool> fStop{false};
    std::atomic<int> fConnections{0};
    std::atomic<int> fResumed{0};
    std::atomic<int> fClient{-1};
    mutable std::atomic<int> fHeadLock{0};
    std::string fConnectHead;
    std::string fClientName;
    std::thread fThread;
};

// The server faults a client must end in an error within its time.
struct TlsTestFault {
    const char* name;
    TlsTestServer::Mode mode;
};
inline constexpr TlsTestFault kTlsTestServerFaults[] = {
    {"reset", TlsTestServer::Mode::Reset},
    {"truncated handshake", TlsTestServer::Mode::Truncate},
    {"garbage", TlsTestServer::Mode::Garbage},
};
