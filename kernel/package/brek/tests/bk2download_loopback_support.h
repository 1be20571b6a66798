// The set-up of the downloads from a server on the loopback: the server,
// a standard browser with the operator downloader, and the pay-per-view
// downloader with the notices the host heard.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "package/brek/tova_bk2dlwindow.h"
#include "package/brek/tova_bk2downloader.h"
#include "package/brek/tova_brek_http.h"
#include "tova/libssl/tova_ssl_hooks.h"
#include "package/brek/tova_ppvdownloader.h"
#include "package/brek/tova_rangedownloader.h"
#include "package/brek/tova_rangerecord.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_helperapp.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/http/tova_stream_pool.h"
#include "tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_null.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/depot/tova_page_depot.h"

// Named, not anonymous: both test files share the fixtures.
namespace bk2loopback {

inline constexpr char kLastModified[] = "Mon, 01 Jun 2009 10:00:00 GMT";
// The same date as a server may send it, with a control byte.
inline constexpr char kDateWithAControlByte[] = "Mon, 01 Jun 2009 10:00:00\x01 GMT";

// A movie of 4,000 letters from `first` on, `step` letters apart, so that a
// byte out of its place shows in a comparison.
inline std::string LetterMovie(char first, int step)
{
    // `first` has to be 'a' or 'A' for all bytes to be letters. From 'a' with step 7 the movie
    // starts "ahovc" (4 * 7 = 28, 28 % 26 = 2). The pattern repeats after 26 bytes at the latest,
    // so a shift by a multiple of 26 would not show.
    std::string movie;
    for (int i = 0; i < 4000; ++i)
        movie += char(first + (i * step) % 26);
    return movie;
}

// Serves /movie.dd (a descriptor naming /movie), and /movie: whole but cut
// off after half its bytes the first time, then the range asked for when
// the validator matches.
class Server {
public:
    explicit Server(std::string movie) : fMovie(std::move(movie))
    {
        uint16_t port = 0;
        fListener = TovaTestTCP::Listen(&port);
        fPort = port;
        // Started last, when the listener, the port and all the members it reads are set.
        fThread = std::thread([this] { Serve(); });
    }
    ~Server()
    {
        // The flag ends both the accept loop and a held answer. The listener is closed only after
        // the join, as the thread uses it until then.
        fStop = true;
        fThread.join();
        close(fListener);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    std::string Descriptor() const
    {
        // The checksum covers the same name, address and size that are written below, so a change
        // to one of them has to go through these variables. The size is that of the whole movie,
        // although /movie sends only half of it at first.
        const std::string name = "movie.3gp", uri = Url("/movie");
        const int32_t sum = TDDF_Checksum(name.data(), int32_t(name.size()), uri.data(), int32_t(uri.size()),
                                          int32_t(fMovie.size()));
        return "<?xml version=\"1.0\"?>\n<media>\n <Name>" + name + "</Name>\n <size>" +
               std::to_string(fMovie.size()) + "</size>\n <objectURI>" + uri +
               "</objectURI>\n <type>video/3gpp</type>\n <extension><checksum>" + std::to_string(sum) +
               "</checksum></extension>\n</media>\n";
    }
    // The Range value of the latest ranged request for /movie, such as "bytes=2000-"; empty until
    // there was one. The server's thread writes it, so it is read once the download has ended.
    std::string fRangeAsked;
    // The If-Unmodified-Since value of the same request, empty when it had none.
    std::string fValidatorAsked;
    // How a ranged request is answered: the range asked, another first
    // byte, the whole entity with 200, or the range asked without a
    // Content-Length and followed by bytes past the entity's end, the range
    // asked of an entity grown since, or the range asked but cut off halfway.
    enum { kRight, kWrongFirstByte, kWhole, kOverlong, kOtherTotal, kCutShort } fRangeMode = kRight;
    // Adds "Accept-Ranges: none" to the /hold/ and /status/ answers only.
    bool fRefuseRanges = false;
    std::string fLastModified = kLastModified;  // sent with the whole movie
    std::string fPaidHead;  // the last request for /paid/, as it came
    // Filled by the server's thread under fMutex; a test reads it through Pictures().
    std::vector<std::string> fPictures;  // the /pic/ paths asked for, in order
    std::string fPage;  // what /page answers, charged, as HTML

private:
    void Serve()
    {
        // Connections are served one at a time. A /hold/ answer therefore keeps every later
        // request waiting until the server stops. The accept returns without a connection after
        // its wait, so that fStop is seen.
        while (!fStop) {
            const int fd = TovaTestTCP::Accept(fListener, 50);
            if (fd < 0)
                continue;
            Answer(fd);
            close(fd);
        }
    }
    static std::string Header(const std::string& head, const char* name)
    {
        // The name must match in case and be followed by a colon and one blank. The key starts
        // with the line break before the name, so the search for the value's end begins at + 2,
        // past that break. In "GET /movie HTTP/1.1" followed by "Range: bytes=2000-", the break is
        // at 19, the key is 9 long and the next break is at 39, which leaves 11 characters.
        const std::string key = std::string("\r\n") + name + ": ";
        const size_t at = head.find(key);
        return at == std::string::npos ? "" : head.substr(at + key.size(), head.find("\r\n", at + 2) - at - key.size());
    }
    void Answer(int fd)
    {
        std::string head;
        char buffer[4096];
        // The request may come in pieces, so it is polled until the blank line that ends the head.
        // A client that closes first gets no answer; after 5,000 rounds the answer is made from
        // what has arrived.
        for (int waited = 0; head.find("\r\n\r\n") == std::string::npos && waited < 5000; ++waited) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                head.append(buffer, size_t(n));
            else if (n == 0)
                return;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // What stands between the first two blanks: "/movie" in "GET /movie HTTP/1.1".
        const std::string path = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
        std::string answer;
        if (path.rfind("/hold/", 0) == 0) {
            // /hold/<size or 0 for none>/<type>: a header and the first
            // kilobyte, then nothing until the server stops.
            const size_t slash = path.find('/', 6);
            // Only the first slash after the size divides, so the type keeps its own:
            // "/hold/5000/video/3gpp" gives "5000" and "video/3gpp".
            const std::string size = path.substr(6, slash - 6), type = path.substr(slash + 1);
            answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                     (size != "0" ? "\r\nContent-Length: " + size : std::string()) +
                     (fRefuseRanges ? "\r\nAccept-Ranges: none" : "") + "\r\n\r\n" + std::string(1000, 'h');
            (void)send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            // The connection stays open, so the client sees a stalled load and not an ended one.
            while (!fStop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        if (path.rfind("/status/", 0) == 0) {
            // /status/<code>: that status on a charged answer.
            answer = "HTTP/1.1 " + path.substr(8) + " Whatever\r\nContent-Type: text/plain\r\nContent-Length: 4" +
                     "\r\nX-ETRESULT: OK" + (fRefuseRanges ? "\r\nAccept-Ranges: none" : "") +
                     "\r\nConnection: close\r\n\r\nbody";
        } else if (path == "/charge" || path == "/free") {
            // A charge-confirmation page, and the same links on a page not charged.
            const std::string body = "<html><body><a id=\"buy\" nxchrg href=\"/paid/ok\">buy</a> "
                                     "<a id=\"other\" href=\"/paid/ok\">other</a></body></html>";
            // Both pages have the same body; only the X-ET headers tell them apart. On the page
            // itself only the first link carries nxchrg.
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                     (path == "/charge" ? "\r\nX-ETRESULT: OK\r\nX-ETCID: 77" : "") +
                     "\r\nConnection: close\r\n\r\n" + body;
        } else if (path == "/page") {
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(fPage.size()) +
                     "\r\nX-ETRESULT: OK\r\nConnection: close\r\n\r\n" + fPage;
        } else if (path.rfind("/pic/", 0) == 0) {
            {
                // The lock covers just the addition, so that Pictures() does not wait while the
                // answer is sent.
                std::lock_guard<std::mutex> lock(fMutex);
                fPictures.push_back(path);
            }
            // /pic/cut...: the connection closes after a part of the picture;
            // /pic/gone...: there is none.
            const std::string body = "GIF89a" + path;
            // The promised length is 100 bytes more than what is sent: for /pic/cut1 the body has
            // 15 bytes and the header says 115. The body contains the path, so different pictures
            // have different bytes.
            const bool cut = path.rfind("/pic/cut", 0) == 0;
            answer = path.rfind("/pic/gone", 0) == 0
                         ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                         : "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
                               std::to_string(body.size() + (cut ? 100 : 0)) + "\r\nConnection: close\r\n\r\n" +
                               body;
        } else if (path.rfind("/paid/", 0) == 0) {
            // /paid/ok... answers as a charged content, /paid/bare without its result.
            fPaidHead = head;
            // /paid/ok gives the body "paid:ok". Any path that starts with /paid/ok counts as
            // charged, so tests can ask for several distinct ones.
            const std::string body = "paid:" + path.substr(6);
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                     (path.rfind("/paid/ok", 0) == 0 ? "\r\nX-ETRESULT: OK\r\nX-ETCID: 12" : "") +
                     "\r\nConnection: close\r\n\r\n" + body;
        } else if (path == "/movie.dd") {
            const std::string body = Descriptor();
            answer = "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.oma.dd+xml\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        } else if (path == "/movie" && Header(head, "Range").empty()) {
            // Every request without a Range gets this half, not just the first. With a movie of
            // 4,000 bytes the header promises 4,000 and the connection closes after 2,000.
            answer = "HTTP/1.1 200 OK\r\nContent-Type: video/3gpp\r\nLast-Modified: " + fLastModified +
                     "\r\nContent-Length: " + std::to_string(fMovie.size()) + "\r\nConnection: close\r\n\r\n" +
                     fMovie.substr(0, fMovie.size() / 2);
        } else if (path == "/movie") {
            fRangeAsked = Header(head, "Range");
            fValidatorAsked = Header(head, "If-Unmodified-Since");
            // Skips "bytes=" and reads up to the dash. An end given in the range is ignored: the
            // part runs to the movie's end.
            size_t first = std::stoul(fRangeAsked.substr(6));
            // For "bytes=2000-" the answer says 1999-3999/4000 and carries 2,001 bytes. This mode
            // needs a range that starts past byte 0.
            if (fRangeMode == kWrongFirstByte)
                first -= 1;
            const std::string part = fMovie.substr(first);
            // The whole entity is sent whatever the validator says. Otherwise the validator must
            // equal kLastModified, not fLastModified: a server that sent the date with the control
            // byte gives the range only to a client that asks with the plain date. For a range
            // from 2000 of 4,000 bytes, kOtherTotal names a total of 4,100, kCutShort promises
            // 2,000 bytes and sends 1,000, and kOverlong gives no length, so that its body ends
            // with the connection.
            answer = fRangeMode == kWhole
                         ? "HTTP/1.1 200 OK\r\nContent-Type: video/3gpp\r\nContent-Length: " +
                               std::to_string(fMovie.size()) + "\r\nConnection: close\r\n\r\n" + fMovie
                     : fValidatorAsked != kLastModified
                         ? "HTTP/1.1 412 Precondition Failed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                         : "HTTP/1.1 206 Partial Content\r\nContent-Type: video/3gpp\r\nContent-Range: bytes " +
                               std::to_string(first) + "-" + std::to_string(fMovie.size() - 1) + "/" +
                               std::to_string(fMovie.size() + (fRangeMode == kOtherTotal ? 100 : 0)) +
                               (fRangeMode == kOverlong
                                    ? "\r\nConnection: close\r\n\r\n" + part + std::string(500, '#')
                                    : "\r\nContent-Length: " + std::to_string(part.size()) +
                                          "\r\nConnection: close\r\n\r\n" +
                                          (fRangeMode == kCutShort ? part.substr(0, part.size() / 2) : part));
        } else {
            answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        // A send may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error here; without it the signal could end the whole test
        // process.
        for (size_t sent = 0; sent < answer.size();) {
            const ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
        // Serve closes the connection as soon as this returns; the pause keeps it open a little
        // after the last byte.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

public:
    std::vector<std::string> Pictures()
    {
        // A copy is returned, so the caller can look through it while the server goes on adding.
        std::lock_guard<std::mutex> lock(fMutex);
        return fPictures;
    }

private:
    // Guards fPictures alone.
    std::mutex fMutex;
    // Not changed after construction, so the server's thread reads it without a lock.
    std::string fMovie;
    int fListener = -1;
    int fPort = 0;
    // Atomic because the destructor's thread sets it while the server's thread polls it.
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// Keeps only the latest event, 0 before the first. The downloader's listener points to it, so it
// has to outlive the download.
struct Heard {
    int32_t fLast = 0;
};

inline void Listen(void* user, TBK2DLCont*, int32_t event, void*) { static_cast<Heard*>(user)->fLast = event; }

class LoopbackDownloadTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The tank comes first because what follows allocates from it, and the fixed date makes
        // time-dependent results the same on every run. The HTTP channel is registered before any
        // request can be opened.
        TovaTankTest::SetUp();
        TovaTestDate::Set(2009, 5, 2, 12, 0, 0);
        FixedString_Initialize();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        // The HTTP channel as the operator glue registers it at start.
        ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, 0, TBrowser_HTTPChannel(&fBrowser)), 1);
        ASSERT_TRUE(TBK2Downloader_Initialize(&fDownloader, &fBrowser));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the downloader was set up on the browser, so it goes before it,
        // and the tank goes last.
        TBK2Downloader_Finalize(&fDownloader);
        TBrowser_StandardFinalize(&fBrowser);
        TovaTankTest::TearDown();
    }
    // Opens the request (taken over) and runs the loads until the container ends.
    TBK2DLCont* Fetch(TContentRequest* request, const TRangeInfo* range, Heard* heard)
    {
        // InitByMove takes the request over, so the caller does not tidy it. The helpers that
        // return a value use EXPECT, since gtest's ASSERT macros work only in functions returning
        // void.
        TBK2DLRequest dl;
        const TBK2DLListener listener{heard, Listen};
        EXPECT_EQ(TBK2DLRequest_InitByMove(&dl, request, &listener), TOVA_E_OK);
        TBK2DLCont* container = nullptr;
        const int32_t opened = TBK2Downloader_Open(&fDownloader, &dl, range, &container);
        TBK2DLRequest_Tidy(&dl);
        EXPECT_EQ(opened, TOVA_E_OK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Ends at once without a container. After the deadline the unfinished container is
        // returned, so a test checks the done flag or the event heard.
        while (container && !(container->fFlags & TOVA_BK2DLCONT_FLAG_DONE) &&
               std::chrono::steady_clock::now() < deadline) {
            int32_t count = 0;
            // Both steps run on this thread, first the contents and then the downloader. The short
            // sleep lets the server's thread work.
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            (void)TBK2Downloader_Progress(&fDownloader);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return container;
    }
    // A GET request of the browser's class for the URL; what the making answered.
    int32_t InitGet(TContentRequest* request, const std::string& url)
    {
        // The URL text is released here whether or not the request was made, so the caller has
        // only the request to care for.
        const TURLString text = FixedString_NewSS(url.data(), int32_t(url.size()));
        const int32_t made = TContentRequest_InitWithURL(request, TBrowser_ContentClass(&fBrowser), 0,
                                                         TOVA_CONTENT_METHOD_GET, tova_handle_nil, text, 0, nullptr);
        TFixedString_Delete(text);
        return made;
    }
    TBK2DLCont* FetchURL(const std::string& url, Heard* heard)
    {
        // Fetch takes the request over, so there is no tidy here, unlike in OpenContent.
        TContentRequest request;
        EXPECT_EQ(InitGet(&request, url), TOVA_E_OK);
        return Fetch(&request, nullptr, heard);
    }
    // A content of the browser's class for the URL, opened outside the downloader.
    TContent* OpenContent(const std::string& url)
    {
        TContentRequest request;
        const int32_t made = InitGet(&request, url);
        TContent* content = nullptr;
        if (made == TOVA_E_OK && TContent_OpenRequest(TBrowser_ContentClass(&fBrowser), &request, &content) != TOVA_E_OK)
            content = nullptr;
        // The request is tidied once it was made, whether or not the content opened; a request
        // that could not be made is left alone. The result is nil in both failures.
        if (made == TOVA_E_OK)
            TContentRequest_Tidy(&request);
        return content;
    }
    static std::string Body(TBK2DLCont* container)
    {
        const int32_t length = TContent_CurrentLength(TBK2DLCont_Content(container));
        // The data are locked only when there are some, copied, and unlocked again. An empty
        // string stands both for no data and for a lock that failed.
        const char* data = length > 0 ? TBK2DLCont_LockData(container) : nullptr;
        std::string body = data ? std::string(data, size_t(length)) : std::string();
        if (data)
            TBK2DLCont_UnlockData(container);
        return body;
    }

    TBrowser fBrowser{};
    TBK2Downloader fDownloader{};
};

// A paid download and the notices the host heard, in order.
class PaidDownloadTest : public LoopbackDownloadTest {
protected:
    void SetUp() override
    {
        LoopbackDownloadTest::SetUp();
        // Works on top of the browser and the downloader that the base has just set up. The /paid/
        // answers are text/plain, the type whose limit is set next to 1 << 20 (1,048,576).
        ASSERT_EQ(TPPVDownloader_Initialize(&fPaid, &fBrowser, &fDownloader), TOVA_E_OK);
        ASSERT_TRUE(TContentClass_SetSizeLimit(TBrowser_ContentClass(&fBrowser), TOVA_MIMEID_TEXT_PLAIN, 1 << 20));
    }
    void TearDown() override
    {
        // Commands still queued after this are drained while the browser exists, since dropping
        // them needs it.
        TPPVDownloader_Finalize(&fPaid);
        Drain();
        LoopbackDownloadTest::TearDown();
    }
    static tova_bool IsPaidCommand(const TBrowserCommand* command, uintptr_t)
    {
        // Any other command stays in the queue for its own receiver.
        return command->fType == TOVA_PPV_CMD_NOTIFY || command->fType == TOVA_PPV_CMD_PROGRESS ||
               command->fType == TOVA_PPV_CMD_STOP;
    }
    // The host's part: the pay-per-view commands, the download window's left
    // to the window; a collected notice is answered as fAnswerCollected says.
    void Drain()
    {
        // The matcher carries the test function as an integer. Each command fetched is dropped at
        // the end of its round, so the loop ends when no paid command is left.
        const TBrowserCommandMatcher matcher{6, 0, uintptr_t(&IsPaidCommand), 0};
        while (TBrowserCommand* command = TBrowser_CommandFetchMatched(&fBrowser, &matcher)) {
            if (command->fType == TOVA_PPV_CMD_NOTIFY) {
                // The notice is reached through the command, so what a test needs is copied out
                // before the drop below.
                const auto* notice = static_cast<const TPPVNotice*>(command->u.fUser.fData);
                fKinds.push_back(notice->fKind);
                fResults.push_back(notice->fResult);
                fFirst = notice->fFirst;
                if (notice->fKind == 3)
                    fInclusionsTold = notice->fInclusions;
                if (notice->fKind == 4 || notice->fKind == 5)
                    fLast = notice->fLast;
                // Only kind 3 is answered, and before its command is dropped. The answer 1 lets
                // the pictures be fetched.
                if (notice->fKind == 3) {
                    TBrowserReply reply;
                    TBrowserReply_Initialize(&reply, command);
                    reply.fAnswer = fAnswerCollected ? 1 : 0;
                    (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
                }
            } else if (command->fType == TOVA_PPV_CMD_PROGRESS) {
                const auto* progress = static_cast<const TPPVProgress*>(command->u.fUser.fData);
                fLastExpected = progress->fExpected;
                fTotalContents = progress->fNumOfTotalContents;
            }
            TBrowser_CommandDrop(&fBrowser, command);
        }
    }
    TPPVSession* Start(const std::string& url, bool charged, TBrowserWindow* window = nullptr)
    {
        // The start info is finalized whether or not the session started. The result code goes to
        // fStarted, and the session stays nil unless Start gives one.
        TPPVStartInfo start;
        TPPVStartInfo_Initialize(&start, &fBrowser);
        start.fWindow = window;
        EXPECT_EQ(InitGet(&start.fRequest, url), TOVA_E_OK);
        // Tells the start info that it now holds a request.
        start.fRequestInitialized = true;
        if (charged) {
            // A charged start carries the values that /paid/ok also answers with: the result "OK"
            // and the id "12". The lengths leave out the terminator. Without `charged`, fValues
            // stays as the initialization left it.
            start.fValues = static_cast<TBK2PPVXHdrVals*>(tova_std_memory_alloc(int32_t(sizeof(TBK2PPVXHdrVals))));
            TPPVXHdrVals_Initialize(start.fValues);
            EXPECT_EQ(TPPVDownloader_SetXHeaderValue(&fPaid, &start, nullptr, TOVA_BK2PPVXHDR_ETRESULT, "OK", 2),
                      TOVA_E_OK);
            EXPECT_EQ(TPPVDownloader_SetXHeaderValue(&fPaid, &start, nullptr, TOVA_BK2PPVXHDR_ETCID, "12", 2),
                      TOVA_E_OK);
        }
        TPPVSession* session = nullptr;
        fStarted = TPPVDownloader_Start(&fPaid, &start, &session);
        TPPVStartInfo_Finalize(&start);
        return session;
    }
    // Runs the loads until the session reaches the state or the wait ends.
    void RunUntil(TPPVSession* session, int32_t state, int32_t expected_kinds = 0)
    {
        // `session` must not be nil. With `expected_kinds` above 0 the loop also ends once that
        // many notices were heard and a progress command gave a size of 0 or more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (session->fState != state && std::chrono::steady_clock::now() < deadline) {
            int32_t count = 0;
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            (void)TBK2Downloader_Progress(&fDownloader);
            Drain();
            if (expected_kinds && int32_t(fKinds.size()) >= expected_kinds && fLastExpected >= 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // When the state was already reached on entry the loop does not run at all, and this is
        // the only drain.
        Drain();
    }

    // The page downloaded, laid out in a download window, and its pictures
    // fetched once the host said yes: the session after notice kind 5.
    TPPVSession* FetchPageAndPictures(Server& server)
    {
        // The server's fPage must be set before. Drain answers the kind 3 notice with yes while
        // RunUntilKind runs; with a no the wait for kind 5 could last to its deadline.
        fAnswerCollected = true;
        TPPVSession* session = Start(server.Url("/page"), true);
        if (!session)
            return nullptr;
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        EXPECT_EQ(TPPVDownloader_CollectIncluded(&fPaid, session), TOVA_E_OK);
        RunUntilKind(5);
        return session;
    }
    void RunUntilKind(int32_t kind)
    {
        // Nothing here empties fKinds, so a kind heard earlier in the same test ends the wait at
        // once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::find(fKinds.begin(), fKinds.end(), kind) == fKinds.end() &&
               std::chrono::steady_clock::now() < deadline) {
            int32_t count = 0;
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            (void)TBK2Downloader_Progress(&fDownloader);
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    TPPVDownloader fPaid{};
    // Start's result code; 1 until Start has run.
    int32_t fStarted = 1;
    // Filled in step with fResults: the same index in both belongs to one notice.
    std::vector<int32_t> fKinds;
    std::vector<int32_t> fResults;
    // The size from the latest progress command, -1 until one came; RunUntil relies on that.
    int32_t fLastExpected = -1;
    // Taken from the latest notice of any kind, while fLast changes only with kinds 4 and 5. Both
    // are pointers the fixture does not free.
    TBK2DLCont* fFirst = nullptr;
    TBK2DLCont* fLast = nullptr;
    // -1 until a kind 3 notice came, so that a count of 0 can be told from none heard.
    int32_t fInclusionsTold = -1;
    int32_t fTotalContents = 0;
    // Set it to false before the pictures are collected to play a host that declines;
    // FetchPageAndPictures sets it back to true.
    bool fAnswerCollected = true;
};

}  // namespace bk2loopback
