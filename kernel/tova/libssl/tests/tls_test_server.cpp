// A TLS server on loopback for the tests of secure connections.
#include "tova/libssl/tests/tls_test_server.h"

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tova/libtova/testing/tova_test_tcp.h"

namespace {

// Builds the extension from the text syntax of an OpenSSL configuration file. The certificate is
// given as both issuer and subject because it signs itself. X509_add_ext stores a copy, so the
// extension is freed here; text that does not parse leaves the certificate without it.
void AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

// Makes a self-signed certificate with its key, writes the certificate to a temporary file and
// loads both into a context. The caller owns the context. out_file keeps its old value when the
// temporary file cannot be opened, and the destructor then has nothing to unlink.
SSL_CTX* MakeContext(bool expired, std::string* out_file)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // X.509 counts versions from zero: 2 means version 3, the first that carries extensions.
    X509_set_version(cert, 2);
    // Each server's certificate has a name of its own: a client trusting
    // several of them finds each by its name.
    static std::atomic<int> serial{0};
    const int number = ++serial;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), number);
    // Offsets are seconds from now. An expired certificate was valid from three days ago until one
    // day ago, a good one from yesterday until tomorrow.
    X509_gmtime_adj(X509_getm_notBefore(cert), expired ? -3 * 86400 : -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), expired ? -86400 : 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    const std::string unit = "test server " + std::to_string(number);
    X509_NAME_add_entry_by_txt(name, "OU", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(unit.c_str()), -1,
                               -1, 0);
    // The issuer is copied from the finished subject, both entries included; an entry added later
    // would make the two names differ.
    X509_set_issuer_name(cert, name);
    AddExtension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    // The signature covers the names, the dates and the extensions, so signing comes after they
    // are all in place.
    X509_sign(cert, key, EVP_sha256());

    char path[] = "/tmp/nexasim-tls-XXXXXX";
    // mkstemp writes the real name over the X characters, so path is a writable array and names
    // the file afterwards.
    const int fd = mkstemp(path);
    FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (file) {
        PEM_write_X509(file, cert);
        fclose(file);
        *out_file = path;
    }
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // The context takes references of its own to the certificate and the key, which is why both
    // can be freed below.
    SSL_CTX_use_certificate(context, cert);
    SSL_CTX_use_PrivateKey(context, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    return context;
}

// Reads one byte at a time so that nothing after the blank line is consumed: with a proxy answer
// of 200, the next bytes are the client's TLS hello and belong to SSL_accept. On failure the part
// already read stays in out.
bool ReadHead(int fd, std::string* out, const std::atomic<bool>& stop)
{
    char c;
    while (out->find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(fd, &c, 1, 0);
        if (n == 1) {
            out->push_back(c);
            continue;
        }
        // The receive time-out set in Run brings recv back with EAGAIN, which gives this loop its
        // chance to see stop.
        if (n == 0 || stop || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
    }
    return true;
}

}  // namespace

// The certificate is self-signed, names its holder by common name alone and is valid for a day
// either side of now.
TlsTestIdentity MakeTlsTestIdentity(const char* name, bool rsa)
{
    TlsTestIdentity made;
    EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509_sign(cert, key, EVP_sha256());
    unsigned char* der = nullptr;
    int length = i2d_X509(cert, &der);
    made.fCert.assign(der, der + length);
    OPENSSL_free(der);
    // i2d allocates a buffer only when it is handed a null pointer; with the old value left in,
    // the next call would write into freed memory.
    der = nullptr;
    length = i2d_PrivateKey(key, &der);
    made.fKey.assign(der, der + length);
    OPENSSL_free(der);
    X509_free(cert);
    EVP_PKEY_free(key);
    return made;
}

// The raw operation adds no padding, so the block must come padded already: 256 bytes for a
// 2048-bit key. A key that does not parse, or one that is not RSA, breaks the chain of conditions
// and gives an empty result.
std::vector<uint8_t> TlsTestPrivateTransform(const TlsTestIdentity& identity, const uint8_t* block, int length)
{
    // The parser moves this pointer past what it read, so it gets a local one.
    const unsigned char* at = identity.fKey.data();
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &at, long(identity.fKey.size()));
    EVP_PKEY_CTX* context = key ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
    std::vector<uint8_t> out(size_t(key ? EVP_PKEY_get_size(key) : 0));
    size_t produced = out.size();
    const bool done = context && EVP_PKEY_sign_init(context) == 1 &&
                      EVP_PKEY_CTX_set_rsa_padding(context, RSA_NO_PADDING) == 1 &&
                      EVP_PKEY_sign(context, out.data(), &produced, block, size_t(length)) == 1;
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
    out.resize(done ? produced : 0);
    return out;
}

TlsTestServer::TlsTestServer(const Options& options) : fOptions(options)
{
    // The TLS library writes to a client that may be gone already.
    signal(SIGPIPE, SIG_IGN);
    // The context and the listener are stored before the thread starts, because the thread reads
    // both without a lock.
    fContext = MakeContext(options.fExpired, &fCertFile);
    fListener = TovaTestTCP::Listen(&fPort);
    fThread = std::thread([this] { Run(); });
}

TlsTestServer::~TlsTestServer()
{
    // The flag goes up before the shutdown: the shutdown wakes a read that is blocked in Serve,
    // and the loop there must then find the flag set. The listener and the context are released
    // after the join, when the thread no longer uses them.
    fStop = true;
    const int client = fClient.load();
    if (client >= 0)
        shutdown(client, SHUT_RDWR);
    fThread.join();
    close(fListener);
    SSL_CTX_free(static_cast<SSL_CTX*>(fContext));
    if (!fCertFile.empty())
        unlink(fCertFile.c_str());
}

std::string TlsTestServer::ClientName() const
{
    // A spin lock: exchange gives back the old value, so the thread that turned 0 into 1 holds it.
    // It guards both strings shared with the server thread and is held for one copy.
    while (fHeadLock.exchange(1) != 0) {
    }
    std::string name = fClientName;
    fHeadLock = 0;
    return name;
}

std::string TlsTestServer::ConnectHead() const
{
    while (fHeadLock.exchange(1) != 0) {
    }
    std::string head = fConnectHead;
    fHeadLock = 0;
    return head;
}

// Serves one connection at a time; a second client waits in the listener's queue until Serve
// returns.
void TlsTestServer::Run()
{
    while (!fStop) {
        const int fd = TovaTestTCP::Accept(fListener, 20);
        if (fd < 0)
            continue;
        ++fConnections;
        // 200000 microseconds, a fifth of a second: the longest a blocked read goes without a look
        // at fStop.
        timeval limit{0, 200000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        fClient = fd;
        Serve(fd);
        // Withdrawn before the close, since the descriptor's number may be given out again
        // straight after it.
        fClient = -1;
        close(fd);
    }
}

// Runs one connection through up to three stages: the proxy's answer, a fault played on the bare
// socket, or a TLS handshake and what follows it. Returning ends the connection; Run closes the
// descriptor.
void TlsTestServer::Serve(int fd)
{
    // Holds the connection open and discards what arrives, until the client leaves or the server
    // stops. The poll's short wait keeps fStop in view.
    auto wait_for_stop = [&] {
        while (!fStop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char sink[256];
                if (recv(fd, sink, sizeof(sink), 0) <= 0)
                    return;
            }
        }
    };
    if (!fOptions.fProxyAnswer.empty()) {
        std::string head;
        const bool read = ReadHead(fd, &head, fStop);
        while (fHeadLock.exchange(1) != 0) {
        }
        // Stored before the result of the read is looked at, so ConnectHead also shows a head that
        // was cut off.
        fConnectHead = head;
        fHeadLock = 0;
        if (!read)
            return;
        send(fd, fOptions.fProxyAnswer.data(), fOptions.fProxyAnswer.size(), MSG_NOSIGNAL);
        // The status code follows the nine characters of "HTTP/1.1 ", so the answer must be at
        // least that long. After a status other than 200 no TLS follows, and the connection stays
        // open until the client leaves.
        if (fOptions.fProxyAnswer.compare(9, 3, "200") != 0) {
            wait_for_stop();
            return;
        }
    }
    switch (fOptions.fMode) {
    case Mode::Reset: {
        // With lingering on and a time of zero, the close in Run sends a reset instead of an
        // orderly end.
        linger abort_it{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_it, sizeof(abort_it));
        return;
    }
    case Mode::Stall:
        wait_for_stop();
        return;
    case Mode::Truncate:
    case Mode::Garbage: {
        char hello[512];
        (void)recv(fd, hello, sizeof(hello), 0);
        static constexpr char kCut[] = "\x16\x03\x03\x01\x00\x02\x00";  // a handshake record that stops short
        static constexpr char kGarbage[] = "HTTP/1.0 400 Bad Request\r\n\r\nthis is not a TLS server";
        // The size comes from the array, less its terminator, because the cut record contains zero
        // bytes that would end a strlen early.
        if (fOptions.fMode == Mode::Truncate)
            send(fd, kCut, sizeof(kCut) - 1, MSG_NOSIGNAL);
        else
            send(fd, kGarbage, sizeof(kGarbage) - 1, MSG_NOSIGNAL);
        return;
    }
    default:
        break;
    }
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(fContext));
    if (fOptions.fMaxVersion)
        SSL_set_max_proto_version(ssl, fOptions.fMaxVersion);
    SSL_set_fd(ssl, fd);
    // The callback accepts whatever chain is shown, and SSL_VERIFY_PEER alone does not insist on
    // one, so a client without a certificate gets through too.
    if (fOptions.fAskClientCert)
        SSL_set_verify(ssl, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
    int accepted = -1;
    // A receive time-out surfaces as a wish to read or as EAGAIN, and the handshake is tried
    // again; other errors end it. The error queue is emptied between tries because SSL_get_error
    // consults it.
    while (!fStop && (accepted = SSL_accept(ssl)) <= 0) {
        const int error = SSL_get_error(ssl, accepted);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE &&
            !(error == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK)))
            break;
        ERR_clear_error();
    }
    if (accepted == 1) {
        if (SSL_session_reused(ssl))
            ++fResumed;
        char name[128] = "";
        if (X509* client = SSL_get0_peer_certificate(ssl))
            X509_NAME_get_text_by_NID(X509_get_subject_name(client), NID_commonName, name, sizeof(name));
        while (fHeadLock.exchange(1) != 0) {
        }
        // Published before any data is read, so a client that has had its echo can rely on
        // ClientName. It is empty when no certificate came.
        fClientName = name;
        fHeadLock = 0;
        if (fOptions.fMode == Mode::CloseNotify) {
            SSL_shutdown(ssl);
            wait_for_stop();
        } else if (fOptions.fMode == Mode::StrayByte) {
            // Written to the socket beneath the TLS object, so the client receives it outside the
            // encrypted stream.
            send(fd, "\x17", 1, MSG_NOSIGNAL);
            wait_for_stop();
        } else {
            char buffer[4096];
            while (!fStop) {
                const int n = SSL_read(ssl, buffer, sizeof(buffer));
                if (n > 0) {
                    if (fOptions.fAnswer.empty())
                        SSL_write(ssl, buffer, n);
                    else
                        SSL_write(ssl, fOptions.fAnswer.data(), int(fOptions.fAnswer.size()));
                    continue;
                }
                const int error = SSL_get_error(ssl, n);
                if (error == SSL_ERROR_WANT_READ || (error == SSL_ERROR_SYSCALL && errno == EAGAIN)) {
                    ERR_clear_error();
                    continue;
                }
                // Only a client that closed in order gets a close-notify back; SSL_shutdown must
                // not be called after a fatal error.
                if (error == SSL_ERROR_ZERO_RETURN)
                    SSL_shutdown(ssl);
                break;
            }
        }
    }
    // SSL_set_fd leaves the descriptor with its owner, so this does not close it. Errors left in
    // the thread's queue would otherwise confuse the next connection.
    SSL_free(ssl);
    ERR_clear_error();
}
