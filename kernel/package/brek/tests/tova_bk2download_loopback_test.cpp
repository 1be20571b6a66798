// Downloads through the operator downloader from a server on the loopback: a
// descriptor read and followed, and a transfer that the server cuts off at
// half, stored as a range record and resumed from it.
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

struct CBrowserWnd;
// The operator checks read the host's window for a movie's display mode;
// these tests run without the host.
CBrowserWnd* GetBrowserWnd() { return nullptr; }

namespace {

constexpr char kLastModified[] = "Mon, 01 Jun 2009 10:00:00 GMT";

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
        fThread = std::thread([this] { Serve(); });
    }
    ~Server()
    {
        fStop = true;
        fThread.join();
        close(fListener);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    std::string Descriptor() const
    {
        const std::string name = "movie.3gp", uri = Url("/movie");
        const int32_t sum = TDDF_Checksum(name.data(), int32_t(name.size()), uri.data(), int32_t(uri.size()),
                                          int32_t(fMovie.size()));
        return "<?xml version=\"1.0\"?>\n<media>\n <Name>" + name + "</Name>\n <size>" +
               std::to_string(fMovie.size()) + "</size>\n <objectURI>" + uri +
               "</objectURI>\n <type>video/3gpp</type>\n <extension><checksum>" + std::to_string(sum) +
               "</checksum></extension>\n</media>\n";
    }
    std::string fRangeAsked;
    std::string fValidatorAsked;
    // How a ranged request is answered: the range asked, another first
    // byte, or the whole entity with 200.
    enum { kRight, kWrongFirstByte, kWhole } fRangeMode = kRight;
    bool fRefuseRanges = false;
    std::string fPaidHead;  // the last request for /paid/, as it came
    std::vector<std::string> fPictures;  // the /pic/ paths asked for, in order
    std::string fPage;  // what /page answers, charged, as HTML

private:
    void Serve()
    {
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
        const std::string key = std::string("\r\n") + name + ": ";
        const size_t at = head.find(key);
        return at == std::string::npos ? "" : head.substr(at + key.size(), head.find("\r\n", at + 2) - at - key.size());
    }
    void Answer(int fd)
    {
        std::string head;
        char buffer[4096];
        for (int waited = 0; head.find("\r\n\r\n") == std::string::npos && waited < 5000; ++waited) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                head.append(buffer, size_t(n));
            else if (n == 0)
                return;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::string path = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
        std::string answer;
        if (path.rfind("/hold/", 0) == 0) {
            // /hold/<size or 0 for none>/<type>: a header and the first
            // kilobyte, then nothing until the server stops.
            const size_t slash = path.find('/', 6);
            const std::string size = path.substr(6, slash - 6), type = path.substr(slash + 1);
            answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                     (size != "0" ? "\r\nContent-Length: " + size : std::string()) +
                     (fRefuseRanges ? "\r\nAccept-Ranges: none" : "") + "\r\n\r\n" + std::string(1000, 'h');
            (void)send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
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
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                     (path == "/charge" ? "\r\nX-ETRESULT: OK\r\nX-ETCID: 77" : "") +
                     "\r\nConnection: close\r\n\r\n" + body;
        } else if (path == "/page") {
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(fPage.size()) +
                     "\r\nX-ETRESULT: OK\r\nConnection: close\r\n\r\n" + fPage;
        } else if (path.rfind("/pic/", 0) == 0) {
            {
                std::lock_guard<std::mutex> lock(fMutex);
                fPictures.push_back(path);
            }
            const std::string body = "GIF89a" + path;
            answer = "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body;
        } else if (path.rfind("/paid/", 0) == 0) {
            // /paid/ok answers as a charged content, /paid/bare without its result.
            fPaidHead = head;
            const std::string body = "paid:" + path.substr(6);
            answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                     (path == "/paid/ok" ? "\r\nX-ETRESULT: OK\r\nX-ETCID: 12" : "") +
                     "\r\nConnection: close\r\n\r\n" + body;
        } else if (path == "/movie.dd") {
            const std::string body = Descriptor();
            answer = "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.oma.dd+xml\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        } else if (path == "/movie" && Header(head, "Range").empty()) {
            answer = "HTTP/1.1 200 OK\r\nContent-Type: video/3gpp\r\nLast-Modified: " + std::string(kLastModified) +
                     "\r\nContent-Length: " + std::to_string(fMovie.size()) + "\r\nConnection: close\r\n\r\n" +
                     fMovie.substr(0, fMovie.size() / 2);
        } else if (path == "/movie") {
            fRangeAsked = Header(head, "Range");
            fValidatorAsked = Header(head, "If-Unmodified-Since");
            size_t first = std::stoul(fRangeAsked.substr(6));
            if (fRangeMode == kWrongFirstByte)
                first -= 1;
            const std::string part = fMovie.substr(first);
            answer = fRangeMode == kWhole
                         ? "HTTP/1.1 200 OK\r\nContent-Type: video/3gpp\r\nContent-Length: " +
                               std::to_string(fMovie.size()) + "\r\nConnection: close\r\n\r\n" + fMovie
                     : fValidatorAsked != kLastModified
                         ? "HTTP/1.1 412 Precondition Failed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                         : "HTTP/1.1 206 Partial Content\r\nContent-Type: video/3gpp\r\nContent-Range: bytes " +
                               std::to_string(first) + "-" + std::to_string(fMovie.size() - 1) + "/" +
                               std::to_string(fMovie.size()) + "\r\nContent-Length: " + std::to_string(part.size()) +
                               "\r\nConnection: close\r\n\r\n" + part;
        } else {
            answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        for (size_t sent = 0; sent < answer.size();) {
            const ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

public:
    std::vector<std::string> Pictures()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fPictures;
    }

private:
    std::mutex fMutex;
    std::string fMovie;
    int fListener = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

struct Heard {
    int32_t fLast = 0;
};

void Listen(void* user, TBK2DLCont*, int32_t event, void*) { static_cast<Heard*>(user)->fLast = event; }

class LoopbackDownloadTest : public TovaTankTest {
protected:
    void SetUp() override
    {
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
        TBK2Downloader_Finalize(&fDownloader);
        TBrowser_StandardFinalize(&fBrowser);
        TovaTankTest::TearDown();
    }
    // Opens the request (taken over) and runs the loads until the container ends.
    TBK2DLCont* Fetch(TContentRequest* request, const TRangeInfo* range, Heard* heard)
    {
        TBK2DLRequest dl;
        const TBK2DLListener listener{heard, Listen};
        EXPECT_EQ(TBK2DLRequest_InitByMove(&dl, request, &listener), TOVA_E_OK);
        TBK2DLCont* container = nullptr;
        const int32_t opened = TBK2Downloader_Open(&fDownloader, &dl, range, &container);
        TBK2DLRequest_Tidy(&dl);
        EXPECT_EQ(opened, TOVA_E_OK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (container && !(container->fFlags & TOVA_BK2DLCONT_FLAG_DONE) &&
               std::chrono::steady_clock::now() < deadline) {
            int32_t count = 0;
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            (void)TBK2Downloader_Progress(&fDownloader);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return container;
    }
    TBK2DLCont* FetchURL(const std::string& url, Heard* heard)
    {
        TContentRequest request;
        const TURLString text = FixedString_NewSS(url.data(), int32_t(url.size()));
        EXPECT_EQ(TContentRequest_InitWithURL(&request, TBrowser_ContentClass(&fBrowser), 0, TOVA_CONTENT_METHOD_GET,
                                              tova_handle_nil, text, 0, nullptr),
                  TOVA_E_OK);
        TFixedString_Delete(text);
        return Fetch(&request, nullptr, heard);
    }
    // A content of the browser's class for the URL, opened outside the downloader.
    TContent* OpenContent(const std::string& url)
    {
        TContentRequest request;
        const TURLString text = FixedString_NewSS(url.data(), int32_t(url.size()));
        const int32_t made = TContentRequest_InitWithURL(&request, TBrowser_ContentClass(&fBrowser), 0,
                                                         TOVA_CONTENT_METHOD_GET, tova_handle_nil, text, 0, nullptr);
        TFixedString_Delete(text);
        TContent* content = nullptr;
        if (made == TOVA_E_OK && TContent_OpenRequest(TBrowser_ContentClass(&fBrowser), &request, &content) != TOVA_E_OK)
            content = nullptr;
        if (made == TOVA_E_OK)
            TContentRequest_Tidy(&request);
        return content;
    }
    static std::string Body(TBK2DLCont* container)
    {
        const int32_t length = TContent_CurrentLength(TBK2DLCont_Content(container));
        const char* data = length > 0 ? TBK2DLCont_LockData(container) : nullptr;
        std::string body = data ? std::string(data, size_t(length)) : std::string();
        if (data)
            TBK2DLCont_UnlockData(container);
        return body;
    }

    TBrowser fBrowser{};
    TBK2Downloader fDownloader{};
};

TEST_F(LoopbackDownloadTest, ADescriptorLeadsToATransferThatResumesFromItsStoredRecord)
{
    std::string movie;
    for (int i = 0; i < 4000; ++i)
        movie += char('A' + (i * 7) % 26);
    Server server(movie);

    // The descriptor, read as the downloaders read one.
    Heard heard;
    TBK2DLCont* dd = FetchURL(server.Url("/movie.dd"), &heard);
    ASSERT_NE(dd, nullptr);
    ASSERT_EQ(heard.fLast, TOVA_BK2DL_EVENT_COMPLETED);
    const std::string descriptor = Body(dd);
    TBK2DLCont_Delete(dd);
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    ASSERT_EQ(TDDFTree_ReadDescriptor(&tree, descriptor.data(), int32_t(descriptor.size()), false), TOVA_E_OK);
    TDDFRecord record;
    ASSERT_EQ(TDDFTree_ExtractRecord(&tree, &record), TOVA_E_OK);
    TDDFTree_Finalize(&tree);
    std::string uri;
    {
        TovaLocked<const char, TString> text(record.fObjectURI);
        uri.assign(text.get(), size_t(TString_Length(record.fObjectURI)));
    }
    EXPECT_EQ(record.fSize, int32_t(movie.size()));
    TDDFRecord_Tidy(&record);

    // Its object, cut off by the server at half.
    TBK2DLCont* first = FetchURL(uri, &heard);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(heard.fLast, 0);
    const std::string half = Body(first);
    ASSERT_EQ(half, movie.substr(0, movie.size() / 2));
    TRangeRecord stored;
    TRangeRecord_Initialize(&stored);
    ASSERT_EQ(TBK2DLCont_GetRangeInfo(first, &stored.fRangeInfo), TOVA_E_OK);
    TBK2DLCont_Delete(first);
    EXPECT_EQ(stored.fRangeInfo.fOffset, int32_t(half.size()));
    EXPECT_EQ(stored.fRangeInfo.fSize, int32_t(movie.size()));
    stored.fRangeInfo.fType = String_NewCS("video/3gpp");
    int32_t length = 0;
    ASSERT_EQ(TRangeRecord_Write(&stored, nullptr, 0, &length), TOVA_E_OK);
    std::string text(size_t(length), '\0');
    ASSERT_EQ(TRangeRecord_Write(&stored, text.data(), length, &length), TOVA_E_OK);
    TRangeRecord_Finalize(&stored);

    // A later run reads the record back and asks for the rest.
    TRangeRecord resumed;
    TRangeRecord_Initialize(&resumed);
    ASSERT_EQ(TRangeRecord_Read(&resumed, text.data(), int32_t(text.size())), TOVA_E_OK);
    TContentRequest request;
    ASSERT_EQ(TRangeInfo_AddRequestHeaders(&resumed.fRangeInfo, &request, TBrowser_ContentClass(&fBrowser), 0),
              TOVA_E_OK);
    TBK2DLCont* rest = Fetch(&request, &resumed.fRangeInfo, &heard);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(heard.fLast, TOVA_BK2DL_EVENT_COMPLETED);
    EXPECT_EQ(server.fRangeAsked, "bytes=2000-3999");
    EXPECT_EQ(server.fValidatorAsked, kLastModified);
    const TString header = TContent_HTTPHeader(TBK2DLCont_Content(rest));
    ASSERT_NE(header, tova_vhandle_nil);
    {
        TovaLocked<const char, TString> bytes(header);
        EXPECT_EQ(TBK2DLCont_CheckPartial(rest, bytes.get(), TString_Length(header), true), TOVA_E_OK);
    }
    EXPECT_EQ(half + Body(rest), movie) << "the resumed file is the source, byte for byte";
    TBK2DLCont_Delete(rest);
    TRangeRecord_Finalize(&resumed);
}

// A ranged session for the second half of the movie, and what the host heard.
struct Notices {
    int32_t fStarted = 0;
    int32_t fData = 0;
    int32_t fEnded = 0;
    int32_t fResult = 1;
    int32_t fLastOffset = -1;
};

class RangeSessionTest : public LoopbackDownloadTest {
protected:
    void SetUp() override
    {
        LoopbackDownloadTest::SetUp();
        ASSERT_EQ(TRangeDownloader_Initialize(&fRanged, &fBrowser, &fDownloader), TOVA_E_OK);
        for (int i = 0; i < 4000; ++i)
            fMovie += char('a' + (i * 11) % 26);
        // Transfers of any type up to a megabyte.
        ASSERT_TRUE(TContentClass_SetSizeLimit(TBrowser_ContentClass(&fBrowser), 68, 1 << 20));
    }
    void TearDown() override
    {
        TRangeDownloader_Finalize(&fRanged);
        DrainNotices();
        LoopbackDownloadTest::TearDown();
    }
    void DrainNotices()
    {
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            if (command.fType == TOVA_RANGESESSION_CMD_STATE) {
                const auto* notice = static_cast<const TRangeStateNotice*>(command.u.fUser.fData);
                (notice->fKind == 0 ? fNotices.fStarted : fNotices.fEnded) += 1;
                if (notice->fKind == 1)
                    fNotices.fResult = notice->fResult;
            } else if (command.fType == TOVA_RANGESESSION_CMD_DATA) {
                fNotices.fData += 1;
                fNotices.fLastOffset = static_cast<const TRangeDataNotice*>(command.u.fUser.fData)->fOffset;
            }
            TBrowserCommand_Tidy(&command);
        }
    }
    // Starts the session for bytes 2000 on and runs it to its end.
    TRangeSession* Run(Server* server)
    {
        const std::string url = server->Url("/movie");
        TRangeStartInfo start;
        TRangeStartInfo_Initialize(&start);
        EXPECT_EQ(TRangeStartInfo_InitWithURL(7, url.data(), int32_t(url.size()), kLastModified,
                                              int32_t(strlen(kLastModified)), 4000, nullptr, &start),
                  TOVA_E_OK);
        EXPECT_EQ(TRangeDownloader_AddHeader(&fRanged, &start, nullptr, "Range", 5, "bytes=2000-3999", 15), TOVA_E_OK);
        EXPECT_EQ(start.fRangeInfo.fOffset, 2000);
        TRangeSession* session = nullptr;
        EXPECT_EQ(TRangeDownloader_Start(&fRanged, &start, &session), TOVA_E_OK);
        TRangeStartInfo_Finalize(&start);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (session && session->fState != TOVA_RANGESESSION_ST_DOWNLOADED &&
               std::chrono::steady_clock::now() < deadline) {
            int32_t count = 0;
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            (void)TBK2Downloader_Progress(&fDownloader);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DrainNotices();
        return session;
    }

    TRangeDownloader fRanged{};
    std::string fMovie;
    Notices fNotices;
};

TEST_F(RangeSessionTest, ADescriptorsObjectIsFetchedAndItsEndPosted)
{
    Server server(fMovie);
    Heard heard;
    TBK2DLCont* dd = FetchURL(server.Url("/movie.dd"), &heard);
    ASSERT_NE(dd, nullptr);
    const std::string descriptor = Body(dd);
    TBK2DLCont_Delete(dd);
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    ASSERT_EQ(TDDFTree_ReadDescriptor(&tree, descriptor.data(), int32_t(descriptor.size()), false), TOVA_E_OK);
    TDDFRecord record;
    ASSERT_EQ(TDDFTree_ExtractRecord(&tree, &record), TOVA_E_OK);
    TDDFTree_Finalize(&tree);
    std::string uri;
    {
        TovaLocked<const char, TString> text(record.fObjectURI);
        uri.assign(text.get(), size_t(TString_Length(record.fObjectURI)));
    }
    const int32_t size = record.fSize;
    TDDFRecord_Tidy(&record);

    // The second half, by a ranged session, as a resumption asks for it.
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    ASSERT_EQ(TRangeStartInfo_InitWithURL(3, uri.data(), int32_t(uri.size()), kLastModified,
                                          int32_t(strlen(kLastModified)), size, nullptr, &start),
              TOVA_E_OK);
    ASSERT_EQ(TRangeInfo_SetOffset(&start.fRangeInfo, size / 2), TOVA_E_OK);
    TRangeSession* session = nullptr;
    ASSERT_EQ(TRangeDownloader_Start(&fRanged, &start, &session), TOVA_E_OK);
    TRangeStartInfo_Finalize(&start);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (session->fState != TOVA_RANGESESSION_ST_DOWNLOADED && std::chrono::steady_clock::now() < deadline) {
        int32_t count = 0;
        TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
        (void)TBK2Downloader_Progress(&fDownloader);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DrainNotices();
    EXPECT_EQ(server.fRangeAsked, "bytes=" + std::to_string(size / 2) + "-" + std::to_string(size - 1));
    EXPECT_EQ(fNotices.fStarted, 1);
    EXPECT_EQ(fNotices.fEnded, 1);
    EXPECT_EQ(fNotices.fResult, 0) << "the end of the transfer is posted with its result";
    TRangeDownloader_End(&fRanged, session);
}

TEST_F(RangeSessionTest, TheRangeAskedForEndsWell)
{
    Server server(fMovie);
    TRangeSession* session = Run(&server);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->fState, TOVA_RANGESESSION_ST_DOWNLOADED);
    EXPECT_EQ(server.fRangeAsked, "bytes=2000-3999");
    EXPECT_EQ(server.fValidatorAsked, kLastModified);
    EXPECT_EQ(fNotices.fStarted, 1);
    EXPECT_EQ(fNotices.fEnded, 1);
    EXPECT_EQ(fNotices.fResult, 0);
    EXPECT_GE(fNotices.fData, 1);
    EXPECT_EQ(fNotices.fLastOffset, 4000);

    TRangeSession* second = nullptr;
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    const std::string url = server.Url("/movie");
    ASSERT_EQ(TRangeStartInfo_InitWithURL(1, url.data(), int32_t(url.size()), "v", 1, 0, nullptr, &start), TOVA_E_OK);
    EXPECT_EQ(TRangeDownloader_Start(&fRanged, &start, &second), TOVA_E_GENERIC) << "one session at a time";
    EXPECT_EQ(fRanged.fSession, session);
    TRangeStartInfo_Finalize(&start);

    TRangeSessionInfo info;
    ASSERT_EQ(TRangeDownloader_SessionInfo(&fRanged, session, &info), TOVA_E_OK);
    EXPECT_EQ(info.fRangeInfo.fOffset, 4000);
    ASSERT_NE(info.fRangeInfo.fType, tova_vhandle_nil) << "the content's type when the record had none";
    {
        TovaLocked<const char, TString> type(info.fRangeInfo.fType);
        EXPECT_STREQ(type.get(), "video/3gpp");
    }
    TRangeSessionInfo_Finalize(&info);
    // A restart asks again from the offset given, over the session's own request.
    EXPECT_EQ(TRangeDownloader_Restart(&fRanged, session, 4000), TOVA_E_INVAL) << "past the last byte";
    fNotices = Notices{};
    ASSERT_EQ(TRangeDownloader_Restart(&fRanged, session, 3000), TOVA_E_OK);
    EXPECT_EQ(session->fState, TOVA_RANGESESSION_ST_DOWNLOADING);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (session->fState != TOVA_RANGESESSION_ST_DOWNLOADED && std::chrono::steady_clock::now() < deadline) {
        int32_t count = 0;
        TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
        (void)TBK2Downloader_Progress(&fDownloader);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DrainNotices();
    EXPECT_EQ(server.fRangeAsked, "bytes=3000-3999");
    EXPECT_EQ(fNotices.fEnded, 1);
    EXPECT_EQ(fNotices.fResult, 0);
    TRangeDownloader_End(&fRanged, session);
    EXPECT_EQ(fRanged.fSession, nullptr);
}

TEST_F(RangeSessionTest, ASessionEndsOnlyOnceItsTransferHas)
{
    Server server(fMovie);
    const std::string url = server.Url("/movie");
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    ASSERT_EQ(TRangeStartInfo_InitWithURL(7, url.data(), int32_t(url.size()), kLastModified,
                                          int32_t(strlen(kLastModified)), 4000, nullptr, &start),
              TOVA_E_OK);
    TRangeSession* session = nullptr;
    ASSERT_EQ(TRangeDownloader_Start(&fRanged, &start, &session), TOVA_E_OK);
    TRangeStartInfo_Finalize(&start);
    EXPECT_EQ(session->fState, TOVA_RANGESESSION_ST_DOWNLOADING);
    TRangeSessionInfo info;
    EXPECT_EQ(TRangeDownloader_SessionInfo(&fRanged, session, &info), TOVA_E_INVAL);
    TRangeDownloader_End(&fRanged, session);
    EXPECT_EQ(fRanged.fSession, session) << "a running session is not ended";
    // The glue asks which container an HTTP stream carries.
    const tova_pix node = TTree_FirstChild(&fDownloader.fTree, fDownloader.fContainerRoot);
    ASSERT_NE(node, tova_pix_nil);
    TBK2DLCont* container = TTree_ReadItem<TBK2DLCont*>(&fDownloader.fTree, node);
    const THTTPStream* stream = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!stream && std::chrono::steady_clock::now() < deadline) {
        const TContentSpec* spec = TBK2DLCont_ContentSpec(container);
        if (spec && spec->fChannel)
            stream = static_cast<const THTTPChannel*>(spec->fChannel)->fStream;
        int32_t count = 0;
        if (!stream)
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
    }
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(TRangeDownloader_FindContainer(&fRanged, stream), container);
    EXPECT_EQ(TRangeDownloader_FindContainer(&fRanged, nullptr), nullptr);
    EXPECT_EQ(TRangeDownloader_Cancel(&fRanged, session), 1);
    EXPECT_EQ(session->fState, TOVA_RANGESESSION_ST_DOWNLOADED) << "stopping ends the transfer";
    DrainNotices();
    EXPECT_EQ(fNotices.fEnded, 1);
    EXPECT_EQ(fNotices.fResult, TOVA_RANGESESSION_E_STOPPED);
    TRangeDownloader_End(&fRanged, session);
    EXPECT_EQ(fRanged.fSession, nullptr);
}

TEST_F(RangeSessionTest, AnswersThatAreNotTheContinuationFail)
{
    struct Row {
        const char* name;
        decltype(Server::kRight) mode;
        int32_t result;
    } rows[] = {{"another first byte", Server::kWrongFirstByte, TOVA_RANGESESSION_E_RANGE},
                {"the whole entity", Server::kWhole, TOVA_RANGESESSION_E_STATUS}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fNotices = Notices{};
        Server server(fMovie);
        server.fRangeMode = row.mode;
        TRangeSession* session = Run(&server);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->fResult, row.result);
        EXPECT_EQ(fNotices.fResult, row.result);
        TRangeDownloader_End(&fRanged, session);
    }
}

TEST_F(RangeSessionTest, HeadersTheCallerAddsSetTheRange)
{
    struct Row {
        const char* name;
        const char* value;
        int32_t offset, size;
        uint32_t flags;
    } rows[] = {
        {"Range", "bytes=200-299", 200, 300, TOVA_RANGEINFO_REQUEST_RANGE},
        {"Range:", "BYTES=5-9", 5, 10, TOVA_RANGEINFO_REQUEST_RANGE},
        {"Range", "bytes=*", 0, 4000, 0},
        {"Range", "items=1-2", 0, 4000, 0},
        {"Range", "bytes=7-", 0, 4000, TOVA_RANGEINFO_REQUEST_RANGE},
        {"range", "bytes=1-2", 0, 4000, 0},
        {"If-Unmodified-Since", "Tue, 02 Jun 2009 10:00:00 GMT", 0, 4000, TOVA_RANGEINFO_REQUEST_VALIDATOR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.value);
        TRangeStartInfo start;
        TRangeStartInfo_Initialize(&start);
        ASSERT_EQ(TRangeStartInfo_InitWithURL(1, "http://h/a", 10, "v", 1, 4000, nullptr, &start), TOVA_E_OK);
        EXPECT_EQ(TRangeDownloader_AddHeader(&fRanged, &start, nullptr, row.name, int32_t(strlen(row.name)), row.value,
                                             int32_t(strlen(row.value))),
                  TOVA_E_OK);
        EXPECT_EQ(start.fRangeInfo.fOffset, row.offset);
        EXPECT_EQ(start.fRangeInfo.fSize, row.size);
        EXPECT_EQ(start.fRequestFlags, TOVA_RANGEINFO_REQUEST_INITIALIZED | row.flags);
        {
            TovaLocked<const char, TString> validator(start.fRangeInfo.fIfUnmodifiedSince);
            EXPECT_EQ(std::string(validator.get(), size_t(TString_Length(start.fRangeInfo.fIfUnmodifiedSince))),
                      row.flags == TOVA_RANGEINFO_REQUEST_VALIDATOR ? row.value : "v");
        }
        TRangeStartInfo_Finalize(&start);
    }
    EXPECT_EQ(TRangeDownloader_AddHeader(&fRanged, nullptr, nullptr, "Range", 5, "bytes=1-2", 9), TOVA_E_INVAL);
}

// A helper application's stream of a 3GPP file: whether it is to be fetched by ranges.
TEST_F(RangeSessionTest, TheDownloadDecisionForAHelperStream)
{
    struct Row {
        const char* name;
        int32_t size;  // 0: no length announced
        const char* type;
        bool refuse;
        int32_t decision;
    } rows[] = {{"small enough to fetch whole", 400000, "video/3gpp", false, 3},
                {"the largest 3GPP fetched whole", 512000, "video/3gpp", false, 3},
                {"the smallest fetched by ranges", 512001, "video/3gpp", false, 0},
                {"a game already received", 1000, "application/x-jam", false, 3},
                {"large, ranges allowed", 600000, "video/3gpp", false, 0},
                {"large, ranges refused", 600000, "video/3gpp", true, -1},
                {"at the type's limit", 700000, "video/3gpp", false, 0},
                {"past the type's limit", 700001, "video/3gpp", false, 2},
                {"3GPP of unknown length", 0, "audio/3gpp", false, 1},
                {"music of unknown length", 0, "application/x-tvx-fullmusic", false, -1},
                {"music of known length", 600000, "application/x-tvx-fullmusic", false, 0},
                {"a game, whatever its length", 0, "application/x-jam", false, 0},
                {"any other of unknown length", 0, "text/plain", false, -1}};
    ASSERT_TRUE(TContentClass_SetSizeLimit(TBrowser_ContentClass(&fBrowser), 68, 700000));
    // The operator's own types, as its start-up registers them.
    for (const char* type : {"application/x-tvx-fullmusic", "application/x-jam"})
        ASSERT_GE(MIMEInfo_RegisterX(&fBrowser.fMIMEInfo, type, "", -1, 0, false), 0);
    THelperEntry entry{};
    entry.fSize = sizeof entry;
    entry.fMIMEType = 68;
    entry.fExecuteProc = [](THelperEntry*, THelperApp*, tova_pix) { return int32_t(0); };
    ASSERT_TRUE(THelperApp_Register(&fBrowser.fHelperApp, &entry));
    const tova_pix registered = THelperApp_LastEntry(&fBrowser.fHelperApp);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Server server(fMovie);
        server.fRefuseRanges = row.refuse;
        const std::string url = server.Url("/hold/" + std::to_string(row.size) + "/" + row.type);
        TContent* content = OpenContent(url);
        ASSERT_NE(content, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (TContent_CurrentLength(content) < 1000 && std::chrono::steady_clock::now() < deadline) {
            int32_t count = 0;
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(TContent_CurrentLength(content), 1000);
        const tova_pix stream = THelperApp_NewStream(&fBrowser.fHelperApp, registered, content);
        ASSERT_NE(stream, tova_pix_nil);
        TBrowserCommand command;
        TBrowserCommand_Initialize(&command);
        command.fType = TOVA_BROWSER_CMD_HELPERSTART;
        command.fHelperStream = int32_t(stream);
        EXPECT_EQ(TRangeDownloader_CheckDownload(&command, &fBrowser.fHelperApp), row.decision);
        command.fType = TOVA_BROWSER_CMD_HELPERDONE;
        EXPECT_EQ(TRangeDownloader_CheckDownload(&command, &fBrowser.fHelperApp), row.refuse ? -1 : 0)
            << "only the header test for a finished one";
        command.fType = 21;
        EXPECT_EQ(TRangeDownloader_CheckDownload(&command, &fBrowser.fHelperApp), -1);
        if (row.size == 600000 && !row.refuse && row.decision == 0 && std::string(row.type) == "video/3gpp") {
            TRangeStartInfo start;
            TRangeStartInfo_Initialize(&start);
            command.fType = TOVA_BROWSER_CMD_HELPERSTART;
            ASSERT_EQ(TRangeStartInfo_InitFromHelperApp(&fBrowser, &command, nullptr, nullptr, &start), TOVA_E_OK);
            EXPECT_EQ(start.fRangeInfo.fOffset, 1000);
            EXPECT_EQ(start.fRangeInfo.fSize, 600000);
            {
                TovaLocked<const char, TString> type(start.fRangeInfo.fType);
                EXPECT_STREQ(type.get(), "video/3gpp");
            }
            TRangeStartInfo_Finalize(&start);
        }
        THelperApp_DeleteStream(&fBrowser.fHelperApp, stream);
        TContent_Delete(content);
    }
}

TEST(RangeStartInfo, AValidatorIsRequired)
{
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    EXPECT_EQ(TRangeStartInfo_InitWithURL(0, "http://h/a", 10, "", 0, 0, nullptr, &start), TOVA_E_INVAL);
    EXPECT_EQ(TRangeStartInfo_InitWithURL(0, "", 0, "v", 1, 0, nullptr, &start), TOVA_E_INVAL);
    TRangeInfo range{};
    range.fOffset = 100;
    EXPECT_EQ(TRangeStartInfo_SetSize(nullptr, &range, 100), TOVA_E_INVAL);
    EXPECT_EQ(TRangeStartInfo_SetSize(nullptr, &range, 101), TOVA_E_OK);
}

}  // namespace

namespace {

// A paid download and the notices the host heard, in order.
class PaidDownloadTest : public LoopbackDownloadTest {
protected:
    void SetUp() override
    {
        LoopbackDownloadTest::SetUp();
        ASSERT_EQ(TPPVDownloader_Initialize(&fPaid, &fBrowser, &fDownloader), TOVA_E_OK);
        ASSERT_TRUE(TContentClass_SetSizeLimit(TBrowser_ContentClass(&fBrowser), TOVA_MIMEID_TEXT_PLAIN, 1 << 20));
    }
    void TearDown() override
    {
        TPPVDownloader_Finalize(&fPaid);
        Drain();
        LoopbackDownloadTest::TearDown();
    }
    static tova_bool IsPaidCommand(const TBrowserCommand* command, uintptr_t)
    {
        return command->fType == TOVA_PPV_CMD_NOTIFY || command->fType == TOVA_PPV_CMD_PROGRESS ||
               command->fType == TOVA_PPV_CMD_STOP;
    }
    // The host's part: the pay-per-view commands, the download window's left
    // to the window; a collected notice is answered as fAnswerCollected says.
    void Drain()
    {
        const TBrowserCommandMatcher matcher{6, 0, uintptr_t(&IsPaidCommand), 0};
        while (TBrowserCommand* command = TBrowser_CommandFetchMatched(&fBrowser, &matcher)) {
            if (command->fType == TOVA_PPV_CMD_NOTIFY) {
                const auto* notice = static_cast<const TPPVNotice*>(command->u.fUser.fData);
                fKinds.push_back(notice->fKind);
                fResults.push_back(notice->fResult);
                fFirst = notice->fFirst;
                if (notice->fKind == 3)
                    fInclusionsTold = notice->fInclusions;
                if (notice->fKind == 4 || notice->fKind == 5)
                    fLast = notice->fLast;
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
        TPPVStartInfo start;
        TPPVStartInfo_Initialize(&start, &fBrowser);
        start.fWindow = window;
        const TURLString text = FixedString_NewSS(url.data(), int32_t(url.size()));
        EXPECT_EQ(TContentRequest_InitWithURL(&start.fRequest, TBrowser_ContentClass(&fBrowser), 0,
                                              TOVA_CONTENT_METHOD_GET, tova_handle_nil, text, 0, nullptr),
                  TOVA_E_OK);
        TFixedString_Delete(text);
        start.fRequestInitialized = true;
        if (charged) {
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
        Drain();
    }

    // The page downloaded, laid out in a download window, and its pictures
    // fetched once the host said yes: the session after notice kind 5.
    TPPVSession* FetchPageAndPictures(Server& server)
    {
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
    int32_t fStarted = 1;
    std::vector<int32_t> fKinds;
    std::vector<int32_t> fResults;
    int32_t fLastExpected = -1;
    TBK2DLCont* fFirst = nullptr;
    TBK2DLCont* fLast = nullptr;
    int32_t fInclusionsTold = -1;
    int32_t fTotalContents = 0;
    bool fAnswerCollected = true;
};

TEST_F(PaidDownloadTest, TheLastStepEchoesTheValuesAndAnEndWithoutAResultIsRefused)
{
    Server server("");
    TPPVSession* session = Start(server.Url("/paid/ok"), true);
    ASSERT_EQ(fStarted, TOVA_E_OK);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(Start(server.Url("/paid/ok"), true), nullptr);
    EXPECT_EQ(fStarted, TOVA_E_GENERIC) << "one session at a time";
    EXPECT_EQ(fPaid.fSession, session);

    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETRESULT: OK\r\n"), std::string::npos);
    EXPECT_TRUE(TPPVDownloader_IsCharged(nullptr, session));

    // The host confirms the last step; the answer lacks its result.
    const std::string next = server.Url("/paid/bare");
    TPPVNextRequest request{FixedString_NewSS(next.data(), int32_t(next.size())), true};
    ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
    TFixedString_Delete(request.fURL);
    RunUntil(session, TOVA_PPVSESSION_ST_DONE);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DONE);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETRESULT: ER\r\n"), std::string::npos);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETCID: 12\r\n"), std::string::npos);
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 6, 7}));
    ASSERT_EQ(fResults.size(), 4u);
    EXPECT_EQ(fResults[1], TOVA_E_OK);
    EXPECT_EQ(fResults[3], TOVA_PPV_E_CHARGE);
    EXPECT_EQ(session->fFinalResult, TOVA_PPV_E_CHARGE);
    TPPVDownloader_EndSession(&fPaid, session);
    EXPECT_EQ(fPaid.fSession, nullptr);
}

TEST_F(PaidDownloadTest, AnAnswerWithoutAResultMarksTheSessionUncharged)
{
    Server server("");
    TPPVSession* session = Start(server.Url("/paid/bare"), true);
    ASSERT_NE(session, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_FALSE(TPPVDownloader_IsCharged(nullptr, session));
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    // Nothing more is charged: the host's confirmation ends the session at once.
    const std::string next = server.Url("/paid/ok");
    server.fPaidHead.clear();
    TPPVNextRequest request{FixedString_NewSS(next.data(), int32_t(next.size())), true};
    ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
    TFixedString_Delete(request.fURL);
    Drain();
    EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_DONE);
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 6, 7}));
    EXPECT_TRUE(server.fPaidHead.empty()) << "nothing is sent";
    TPPVDownloader_EndSession(&fPaid, session);
}

TEST_F(PaidDownloadTest, ANoticeThatCannotBePostedStillReachesTheHostAsAStop)
{
    Server server("");
    TPPVSession* session = Start(server.Url("/paid/bare"), false);
    ASSERT_NE(session, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    const std::string next = server.Url("/paid/ok");
    TPPVNextRequest request{FixedString_NewSS(next.data(), int32_t(next.size())), false};
    TovaFailAllocationAt(1);
    ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
    TovaFailAllocationAt(0);
    TFixedString_Delete(request.fURL);
    EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_NOTIFYFAILED);
    EXPECT_EQ(fPaid.fReservedMemory, nullptr);
    EXPECT_EQ(TPPVDownloader_Resume(&fPaid, session, 0, false), TOVA_E_INVAL) << "not at rest";
    EXPECT_EQ(TPPVDownloader_SetRangeStart(&fPaid, session, 10), TOVA_E_INVAL);
    std::vector<int32_t> types;
    for (TBrowserCommand command; TBrowser_CommandTake(&fBrowser, nullptr, &command);) {
        if (command.fType == TOVA_PPV_CMD_STOP || command.fType == TOVA_PPV_CMD_NOTIFY)
            types.push_back(command.fType);
        TBrowserCommand_Tidy(&command);
    }
    EXPECT_EQ(types, std::vector<int32_t>{TOVA_PPV_CMD_STOP}) << "the stop alone, no later notice";
    TPPVDownloader_EndSession(&fPaid, session);
    EXPECT_EQ(fPaid.fSession, nullptr);
    EXPECT_NE(fPaid.fReservedMemory, nullptr) << "the reserve is made again";
}

TEST_F(PaidDownloadTest, APlainContentIsAcceptedOnlyWithItsOwnStatus)
{
    const struct {
        int32_t fStatus;
        int32_t fDownloaded;  // the result of the first step
        int32_t fDone;        // of the last step over the same status
    } rows[] = {
        {200, TOVA_E_OK, TOVA_E_OK},
        {201, TOVA_PPV_E_STATUS, TOVA_PPV_E_STATUS},
        {206, TOVA_PPV_E_STATUS, TOVA_PPV_E_STATUS},
        {304, TOVA_PPV_E_STATUS, TOVA_PPV_E_STATUS},  // no copy was validated
        {404, TOVA_PPV_E_STATUS, TOVA_PPV_E_STATUS},
        {503, TOVA_PPV_E_STATUS, TOVA_PPV_E_UNAVAILABLE},
    };
    Server server("");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fStatus);
        fResults.clear();
        const std::string url = server.Url("/status/" + std::to_string(row.fStatus));
        TPPVSession* session = Start(url, true);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
        EXPECT_EQ(fResults.back(), row.fDownloaded);
        TPPVNextRequest request{FixedString_NewSS(url.data(), int32_t(url.size())), true};
        ASSERT_EQ(TPPVDownloader_Continue(&fPaid, session, &request), TOVA_E_OK);
        TFixedString_Delete(request.fURL);
        RunUntil(session, TOVA_PPVSESSION_ST_DONE);
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DONE);
        EXPECT_EQ(fResults.back(), row.fDone);
        TPPVDownloader_EndSession(&fPaid, session);
        ASSERT_EQ(fPaid.fSession, nullptr);
    }
}

TEST_F(PaidDownloadTest, AServerThatRefusesRangesIsNeverResumed)
{
    const struct {
        const char* fPath;
        bool fRefuse;
        int32_t fCheck;
    } rows[] = {
        {"/hold/4000/video/3gpp", true, 3},  // small enough to fetch again whole
        {"/hold/4000/text/plain", false, 0},
        {"/hold/4000/text/plain", true, -1},
        {"/status/200", false, 0},
        {"/status/200", true, -1},  // even when complete
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fPath) + (row.fRefuse ? " none" : ""));
        Server server("");
        server.fRefuseRanges = row.fRefuse;
        fFirst = nullptr;
        fLastExpected = -1;
        TPPVSession* session = Start(server.Url(row.fPath), false);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED, 1);
        ASSERT_NE(fFirst, nullptr);
        EXPECT_EQ(TPPVDownloader_ResumeCheck(fFirst), row.fCheck);
        TPPVDownloader_CancelAndEnd(&fPaid, session);
        if (fPaid.fSession) {
            RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
            TPPVDownloader_EndSession(&fPaid, session);
        }
        ASSERT_EQ(fPaid.fSession, nullptr);
    }
}

TEST_F(PaidDownloadTest, AContentCutOffAtHalfIsResumedByItsRange)
{
    std::string movie;
    for (int i = 0; i < 4000; ++i)
        movie += char('A' + (i * 5) % 26);
    const struct {
        bool fConfirm;
        int32_t fRangeStart;  // handed in before the resumption, 0 for none
        size_t fFrom;
    } rows[] = {{false, 0, 2000}, {true, 1000, 2000}, {false, 3000, 3000}};
    for (const auto& row : rows) {
        const bool confirm = row.fConfirm;
        SCOPED_TRACE(std::to_string(confirm) + " " + std::to_string(row.fRangeStart));
        Server server(movie);
        fKinds.clear();
        TPPVSession* session = Start(server.Url("/movie"), false);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_NE(fFirst, nullptr);
        const std::string half = Body(fFirst);
        ASSERT_EQ(half.size(), 2000u);
        if (row.fRangeStart) {
            EXPECT_EQ(TPPVDownloader_SetRangeStart(&fPaid, session, row.fRangeStart), TOVA_E_OK);
        }
        EXPECT_EQ(TPPVDownloader_Resume(&fPaid, session, int32_t(half.size()), confirm), TOVA_E_OK);
        EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_SENDING) << "the new transfer opened at once";
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
        ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
        EXPECT_EQ(server.fRangeAsked, "bytes=" + std::to_string(row.fFrom) + "-3999");
        EXPECT_EQ(server.fValidatorAsked, kLastModified);
        EXPECT_EQ(fResults.back(), TOVA_E_OK);
        // The resumed session opens silently when the host confirmed it.
        EXPECT_EQ(fKinds, confirm ? (std::vector<int32_t>{0, 1, 1}) : (std::vector<int32_t>{0, 1, 0, 1}));
        ASSERT_NE(fFirst, nullptr);
        EXPECT_EQ(movie.substr(0, row.fFrom) + Body(fFirst), movie);
        EXPECT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 1);
        TPPVDownloader_EndSession(&fPaid, session);
        ASSERT_EQ(fPaid.fSession, nullptr);
    }
}

TEST_F(PaidDownloadTest, AStoredResumeRecordStartsTheRestInALaterRun)
{
    std::string movie;
    for (int i = 0; i < 4000; ++i)
        movie += char('a' + (i * 3) % 26);
    Server server(movie);
    TPPVSession* session = Start(server.Url("/movie"), true);
    ASSERT_NE(session, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_NE(fFirst, nullptr);
    const std::string half = Body(fFirst);
    EXPECT_EQ(TPPVDownloader_SetContentType(&fPaid, session, -1), TOVA_E_INVAL);
    TPPVResumeInfo record;
    TPPVResumeInfo_Initialize(&record);
    ASSERT_EQ(TPPVDownloader_GetResumeInfo(&fPaid, session, &record), TOVA_E_OK);
    TPPVDownloader_EndSession(&fPaid, session);
    EXPECT_EQ(record.fRangeInfo.fOffset, 2000);
    EXPECT_EQ(record.fRangeInfo.fSize, 4000);
    ASSERT_NE(record.fRangeInfo.fType, tova_vhandle_nil) << "the type named from the content's";
    int32_t length = 0;
    ASSERT_EQ(TPPVResumeInfo_Save(&record, nullptr, 0, &length), TOVA_E_OK);
    std::string text(size_t(length), '\0');
    ASSERT_EQ(TPPVResumeInfo_Save(&record, text.data(), length, &length), TOVA_E_OK);
    TPPVResumeInfo_Finalize(&record);

    TPPVResumeInfo loaded;
    TPPVResumeInfo_Initialize(&loaded);
    ASSERT_EQ(TPPVResumeInfo_Load(&loaded, text.data(), int32_t(text.size())), TOVA_E_OK);
    TPPVStartInfo start;
    TPPVStartInfo_Initialize(&start, &fBrowser);
    ASSERT_EQ(TPPVStartInfo_FromResumeInfo(&fBrowser, &loaded, &start), TOVA_E_OK);
    TPPVResumeInfo_Finalize(&loaded);
    EXPECT_EQ(start.fContentTypeId, MIMEInfo_IDFindByX(&fBrowser.fMIMEInfo, "video/3gpp", 10, TOVA_MIMEFIND_NAME));
    const char* value = nullptr;
    ASSERT_TRUE(TPPVXHdrVals_Get(start.fValues, TOVA_BK2PPVXHDR_ETCID, &value, &length));
    EXPECT_EQ(std::string(value, size_t(length)), "12");
    fFirst = nullptr;
    session = nullptr;
    ASSERT_EQ(TPPVDownloader_Start(&fPaid, &start, &session), TOVA_E_OK);
    TPPVStartInfo_Finalize(&start);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_EQ(server.fRangeAsked, "bytes=2000-3999");
    EXPECT_EQ(server.fValidatorAsked, kLastModified);
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    ASSERT_NE(fFirst, nullptr);
    EXPECT_EQ(half + Body(fFirst), movie) << "the resumed file is the source, byte for byte";
    TPPVDownloader_EndSession(&fPaid, session);
}

// A document of that type is held to a size of its own.
TEST_F(PaidDownloadTest, ADocumentOfTheLimitedTypeIsRefusedOneByteOverItsSize)
{
    const struct {
        int32_t fSize;
        bool fRefused;
    } cases[] = {{TOVA_PPV_PDF_MAX, false}, {TOVA_PPV_PDF_MAX + 1, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fSize);
        Server server("");
        fKinds.clear();
        fLastExpected = -1;
        TPPVSession* session = Start(server.Url("/hold/" + std::to_string(row.fSize) + "/application/pdf"), false);
        ASSERT_NE(session, nullptr);
        RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED, 1);
        if (row.fRefused) {
            ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
            EXPECT_EQ(fResults.back(), TOVA_PPV_E_FAILED);
            EXPECT_EQ(fLastExpected, -1) << "no progress for a refused content";
            ASSERT_NE(fFirst, nullptr);
            EXPECT_EQ(TBK2DLCont_ErrorCode(fFirst), TOVA_PPV_E_TOOLARGE);
        } else {
            EXPECT_EQ(session->fState, TOVA_PPVSESSION_ST_SENDING);
            EXPECT_EQ(fLastExpected, row.fSize);
        }
        TPPVDownloader_CancelAndEnd(&fPaid, session);
        if (fPaid.fSession) {
            RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
            TPPVDownloader_EndSession(&fPaid, session);
        }
        EXPECT_EQ(fPaid.fSession, nullptr);
        fResults.clear();
    }
}

}  // namespace

namespace {

TEST_F(PaidDownloadTest, AValueIsSetInTheSessionsBlockElseTheStartRecords)
{
    TPPVStartInfo start;
    TPPVStartInfo_Initialize(&start, &fBrowser);
    EXPECT_EQ(TPPVDownloader_SetXHeaderValue(&fPaid, &start, nullptr, 0, "OK", 2), TOVA_E_INVAL) << "no block";
    start.fValues = static_cast<TBK2PPVXHdrVals*>(tova_std_memory_alloc(int32_t(sizeof(TBK2PPVXHdrVals))));
    TPPVXHdrVals_Initialize(start.fValues);
    const std::string big(150, 'v');
    const struct {
        int32_t fIndex;
        const char* fValue;
        int32_t fLength;
        int32_t fResult;
    } rows[] = {
        {9, "x", 1, TOVA_E_INVAL},    {-1, "x", 1, TOVA_E_INVAL},   {0, nullptr, 1, TOVA_E_INVAL},
        {0, "x", -1, TOVA_E_INVAL},   {0, big.data(), 150, TOVA_E_OK}, {8, "0123456789", 10, TOVA_E_NOMEM},
        {0, "OK", 2, TOVA_E_OK},      {8, "0123456789", 10, TOVA_E_OK},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TPPVDownloader_SetXHeaderValue(&fPaid, &start, nullptr, row.fIndex, row.fValue, row.fLength),
                  row.fResult)
            << row.fIndex << " " << row.fLength;
    // Shrinking slot 0 from 150 bytes closed the gap: slot 8 follows it.
    EXPECT_EQ(start.fValues->fSlots[8][0], 2);
    const char* value = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(TPPVXHdrVals_Get(start.fValues, 8, &value, &length));
    EXPECT_EQ(std::string(value, size_t(length)), "0123456789");
    TPPVStartInfo_Finalize(&start);
}

// Checkers that find "/pic/2" in a URL and "Paid page" in data (or fail when asked).
int32_t gCheckedURLs = 0;
bool gFailCheck = false;
bool gCleanURLs = false;
struct Checkers {
    TVirusCheckLogClass fLog;
    TVirusCheckerClass fData;
    TVirusCheckerClass fURL;
    TVirusCheckerFactory fFactory;
    Checkers()
    {
        gCheckedURLs = 0;
        TVirusCheckLogClass_Initialize(&fLog, TOVA_VIRUSCHECKER_DATA);
        TVirusCheckerClass_Initialize(&fData, TOVA_VIRUSCHECKER_DATA, &fLog);
        TVirusCheckerClass_Initialize(&fURL, TOVA_VIRUSCHECKER_URL, &fLog);
        fData.fCheckProc = [](TVirusChecker*, const void* data, int32_t length, tova_bool, int32_t*) -> int32_t {
            return gFailCheck ? -1 : std::string(static_cast<const char*>(data), size_t(length)).find("Paid page") !=
                                             std::string::npos;
        };
        fURL.fCheckURLProc = [](TVirusChecker*, const char* url, int32_t length, int32_t) -> int32_t {
            ++gCheckedURLs;
            return !gCleanURLs && std::string(url, size_t(length)).find("/pic/2") != std::string::npos;
        };
        TVirusCheckerFactory_Initialize(&fFactory, &fData, &fURL);
    }
};

// The downloaded page laid out in a download window: its pictures are
// collected in the order the page asks for them, none is loaded there, and
// the host's yes fetches each in turn.
TEST_F(PaidDownloadTest, APagesPicturesAreCollectedThenFetchedOneAfterTheOther)
{
    // Pages fetch their pictures from elsewhere, as the operator glue lets
    // them, and are laid out in the host's fonts.
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    Server server("");
    server.fPage = "<html><body><p>Paid page</p><img src=\"/pic/1.gif\"><img src=\"/pic/2.gif\">"
                   "<img src=\"/pic/3.gif\"></body></html>";
    TPPVSession* session = Start(server.Url("/page"), true);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(TPPVDownloader_CollectIncluded(&fPaid, session), TOVA_E_INVAL) << "nothing downloaded yet";
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);

    fAnswerCollected = false;
    ASSERT_EQ(TPPVDownloader_CollectIncluded(&fPaid, session), TOVA_E_OK);
    TBK2DLWindow* window = session->fDLWindow;
    ASSERT_NE(window, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_COLLECTED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_COLLECTED);
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    EXPECT_EQ(TBK2DLWindow_Result(window), TOVA_E_OK);
    EXPECT_EQ(window->fWindow, nullptr) << "the invisible window went with its document";
    ASSERT_EQ(TBK2DLWindow_InclusionCount(window), 3);
    EXPECT_EQ(fInclusionsTold, 3);
    for (int32_t i = 0; i < 3; ++i) {
        const TURLStringText url(TBK2DLWindow_NthInclusionURL(window, i));
        EXPECT_EQ(std::string(url.Text(), size_t(url.Length())), server.Url("/pic/" + std::to_string(i + 1) + ".gif"));
    }
    EXPECT_EQ(TBK2DLWindow_NthInclusionURL(window, 3), TURLString(tova_handle_nil));
    EXPECT_TRUE(server.Pictures().empty()) << "the window loads none of them";

    // The collected URLs go to the URL checker, when the browser has one.
    TVirusCheckLog* log = nullptr;
    EXPECT_EQ(TPPVDownloader_CheckIncludedURLs(&fBrowser, session, &log), TOVA_E_OK);
    EXPECT_EQ(log, nullptr) << "nothing is checked without a factory";
    Checkers checkers;
    (void)TBrowser_SetVirusCheckerFactory(&fBrowser, &checkers.fFactory);
    EXPECT_EQ(TPPVDownloader_CheckVirus(&fPaid, session, &log), TOVA_E_OK);
    EXPECT_EQ(log, nullptr) << "the page alone is not checked";
    ASSERT_EQ(TPPVDownloader_CheckIncludedURLs(&fBrowser, session, &log), TOVA_E_OK);
    ASSERT_NE(log, nullptr) << "/pic/2.gif is found";
    EXPECT_EQ(gCheckedURLs, 2) << "the first finding ends the check";
    TVirusCheckLog_Delete(log);
    log = nullptr;
    gCleanURLs = true;
    gCheckedURLs = 0;
    EXPECT_EQ(TPPVDownloader_CheckIncludedURLs(&fBrowser, session, &log), TOVA_E_OK);
    EXPECT_EQ(log, nullptr);
    EXPECT_EQ(gCheckedURLs, 3) << "every URL once";
    gCleanURLs = false;
    checkers.fURL.fInitProc = [](TVirusChecker*) -> int32_t { return TOVA_E_NOMEM; };
    EXPECT_EQ(TPPVDownloader_CheckIncludedURLs(&fBrowser, session, &log), TOVA_E_NOMEM) << "no checker";
    checkers.fURL.fInitProc = nullptr;
    (void)TBrowser_SetVirusCheckerFactory(&fBrowser, nullptr);

    // The host says yes to the collected pictures: each is fetched once the one before completed.
    TPPVDownloader_EndSession(&fPaid, session);
    fKinds.clear();
    fResults.clear();
    session = FetchPageAndPictures(server);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    EXPECT_EQ(server.Pictures(), (std::vector<std::string>{"/pic/1.gif", "/pic/2.gif", "/pic/3.gif"}));
    EXPECT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 4);
    ASSERT_NE(fLast, nullptr);
    {
        const TURLStringText last(TBK2DLCont_ContentSpec(fLast)->fURL);
        EXPECT_EQ(std::string(last.Text(), size_t(last.Length())), server.Url("/pic/3.gif")) << "kind 5 names the last";
    }
    EXPECT_EQ(fTotalContents, 4);
    EXPECT_EQ(session->fTotal, int32_t(server.fPage.size()) + 3 * int32_t(std::string("GIF89a/pic/1.gif").size()));
    // The page and its pictures downloaded: the page's bytes go to the content checker.
    (void)TBrowser_SetVirusCheckerFactory(&fBrowser, &checkers.fFactory);
    ASSERT_EQ(TPPVDownloader_CheckVirus(&fPaid, session, &log), TOVA_E_OK);
    ASSERT_NE(log, nullptr) << "the page's text is found";
    TVirusCheckLog_Delete(log);
    gFailCheck = true;
    EXPECT_EQ(TPPVDownloader_CheckVirus(&fPaid, session, &log), TOVA_E_GENERIC);
    EXPECT_EQ(log, nullptr);
    gFailCheck = false;
    (void)TBrowser_SetVirusCheckerFactory(&fBrowser, nullptr);
    TPPVDownloader_EndSession(&fPaid, session);
}

// A download window over a page still arriving: its result waits, and the
// container's going stops the window and leaves it without a container.
TEST_F(LoopbackDownloadTest, AWindowOverAPageStillArrivingWaitsAndLetsItsContainerGo)
{
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    Server server("");
    TContentRequest request;
    const std::string url = server.Url("/hold/5000/text/html");
    const TURLString text = FixedString_NewSS(url.data(), int32_t(url.size()));
    ASSERT_EQ(TContentRequest_InitWithURL(&request, TBrowser_ContentClass(&fBrowser), 0, TOVA_CONTENT_METHOD_GET,
                                          tova_handle_nil, text, 0, nullptr),
              TOVA_E_OK);
    TFixedString_Delete(text);
    TBK2DLRequest dl;
    Heard heard;
    const TBK2DLListener listener{&heard, Listen};
    ASSERT_EQ(TBK2DLRequest_InitByMove(&dl, &request, &listener), TOVA_E_OK);
    TBK2DLCont* container = nullptr;
    ASSERT_EQ(TBK2Downloader_Open(&fDownloader, &dl, nullptr, &container), TOVA_E_OK);
    TBK2DLRequest_Tidy(&dl);
    const auto step = [&] {
        int32_t count = 0;
        TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
        (void)TBK2Downloader_Progress(&fDownloader);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (int i = 0; i < 5000 && !(container->fFlags & TOVA_BK2DLCONT_FLAG_DATA_AVAIL); ++i)
        step();
    ASSERT_TRUE(container->fFlags & TOVA_BK2DLCONT_FLAG_DATA_AVAIL);

    TBK2DLWindow* window = nullptr;
    ASSERT_EQ(TBK2Downloader_NewWindow(&fDownloader, container, &window), TOVA_E_OK);
    EXPECT_EQ(TBK2DLWindow_Result(window), TOVA_E_INVAL) << "not started";
    EXPECT_EQ(TBK2DLWindow_Charset(window), -1);
    ASSERT_EQ(TBK2DLWindow_Start(window), TOVA_E_OK);
    for (int i = 0; i < 200 && window->fState == TOVA_BK2DLWINDOW_ST_NONE; ++i)
        step();
    EXPECT_EQ(heard.fLast, TOVA_BK2DL_EVENT_WINDOW_STARTED) << "the container's listeners hear of the document";
    EXPECT_EQ(TBK2DLWindow_Result(window), TOVA_E_WOULDBLOCK) << "while the document loads";

    TBK2DLCont_Delete(container);
    EXPECT_EQ(heard.fLast, TOVA_BK2DL_EVENT_CLOSED) << "a closing container hears of no document after";
    EXPECT_EQ(window->fContainer, nullptr);
    EXPECT_EQ(TBK2DLWindow_Start(window), TOVA_E_INVAL) << "nothing left to show";
    for (int i = 0; i < 200 && window->fState != TOVA_BK2DLWINDOW_ST_DONE; ++i)
        step();
    EXPECT_EQ(TBK2DLWindow_Result(window), TOVA_E_GENERIC) << "a page that was stopped did not come whole";
    TBK2DLWindow_Delete(window);
}

// A session that fails leaves its page out of the window's history, but
// for the entry the window shows now.
TEST_F(PaidDownloadTest, AFailedSessionTakesItsPageOutOfTheWindowsHistory)
{
    Server server("");
    const std::string paid = server.Url("/status/404"), other = server.Url("/other");
    TBrowserWindow* window = TBrowser_NewNullWindow(&fBrowser);
    ASSERT_NE(window, nullptr);
    for (const std::string& url : {paid, other, paid, other, paid}) {
        char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(url.size() + 1)));
        std::memcpy(copy, url.c_str(), url.size() + 1);
        ASSERT_TRUE(TBrowserWindow_PushHistory(window, copy));
    }
    TPPVSession* session = Start(paid, true, window);
    ASSERT_NE(session, nullptr);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fResult, TOVA_PPV_E_STATUS);
    TPPVDownloader_EndSession(&fPaid, session);
    std::vector<std::string> left;
    for (const TBrowserHistoryEntry* e = window->fHistory.fHeadEntry; e; e = e->fNext)
        left.push_back(e->fURL);
    EXPECT_EQ(left, (std::vector<std::string>{other, other, paid}));
    ASSERT_NE(window->fHistory.fCurrentEntry, nullptr);
    EXPECT_EQ(std::string(window->fHistory.fCurrentEntry->fURL), paid);
    TBrowser_DeleteNullWindow(&fBrowser, window);
}

// A finished session restarted from a URL: by ranges from the position under
// the validator given, or whole; only once it rests.
TEST_F(PaidDownloadTest, ARestartAsksForTheURLAgainByItsRangeOrWhole)
{
    std::string movie;
    for (int i = 0; i < 4000; ++i)
        movie += char('a' + (i * 3) % 26);
    Server server(movie);
    const std::string url = server.Url("/movie");
    TPPVSession* session = Start(url, false);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(TPPVDownloader_Restart(&fPaid, session, url.data(), int32_t(url.size()), nullptr, 0, 0), TOVA_E_INVAL)
        << "still sending";
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);

    ASSERT_EQ(TPPVDownloader_Restart(&fPaid, session, url.data(), int32_t(url.size()), kLastModified,
                                     int32_t(strlen(kLastModified)), 2500),
              TOVA_E_OK);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_EQ(server.fRangeAsked, "bytes=2500-");
    EXPECT_EQ(server.fValidatorAsked, kLastModified);
    EXPECT_EQ(fResults.back(), TOVA_E_OK);
    ASSERT_NE(fFirst, nullptr);
    EXPECT_EQ(Body(fFirst), movie.substr(2500));
    EXPECT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 1) << "the restart replaced the contents";

    server.fRangeAsked.clear();
    ASSERT_EQ(TPPVDownloader_Restart(&fPaid, session, url.data(), int32_t(url.size()), nullptr, 0, 0), TOVA_E_OK);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_TRUE(server.fRangeAsked.empty()) << "asked whole";
    ASSERT_NE(fFirst, nullptr);
    EXPECT_EQ(Body(fFirst), movie.substr(0, 2000)) << "the server cuts a whole answer at half";
    TPPVDownloader_EndSession(&fPaid, session);
}

// A link marked nxchrg on a page whose answer was charged is a charge link;
// its followed command makes the start record with the page's values.
TEST_F(PaidDownloadTest, AMarkedLinkOfAChargedPageStartsAPaidDownload)
{
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    Server server("");
    TWWWAutoCrawler crawler;
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser));
    TBrowserPane* pane = &TWWWAutoCrawler_BrowserWindow(&crawler)->fRootPane;
    const auto load = [&](const std::string& path) {
        const std::string url = server.Url(path);
        ASSERT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, TOVA_CONTENT_METHOD_GET, url.c_str(), -1, tova_handle_nil, -1,
                                               nullptr, 0),
                  TOVA_E_OK);
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 20000 && result == TOVA_E_WOULDBLOCK; ++i) {
            result = TWWWAutoCrawler_Progress(&crawler);
            if (result == TOVA_E_WOULDBLOCK && crawler.fSleep > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(result, TOVA_E_OK);
    };
    const std::string paid = server.Url("/paid/ok");
    const TURLString paid_url = FixedString_NewSS(paid.data(), int32_t(paid.size()));
    TContentRequest request;
    ASSERT_EQ(TContentRequest_InitWithURL(&request, TBrowser_ContentClass(&fBrowser), 0, TOVA_CONTENT_METHOD_GET,
                                          tova_handle_nil, paid_url, 0, nullptr),
              TOVA_E_OK);
    TFixedString_Delete(paid_url);

    ASSERT_NO_FATAL_FAILURE(load("/free"));
    const tova_pix free_buy = TBrowserPane_GetElementById(pane, "buy", 3, nullptr);
    ASSERT_NE(free_buy, tova_pix_nil);
    EXPECT_FALSE(TPPVDownloader_IsChargeLink(pane, free_buy, &request)) << "the page was not charged";

    ASSERT_NO_FATAL_FAILURE(load("/charge"));
    const tova_pix buy = TBrowserPane_GetElementById(pane, "buy", 3, nullptr);
    const tova_pix other = TBrowserPane_GetElementById(pane, "other", 5, nullptr);
    ASSERT_NE(buy, tova_pix_nil);
    ASSERT_NE(other, tova_pix_nil);
    EXPECT_TRUE(TPPVDownloader_HasChargeMarker(pane, buy, &request));
    EXPECT_TRUE(TPPVDownloader_IsChargeLink(pane, buy, &request));
    EXPECT_FALSE(TPPVDownloader_IsChargeLink(pane, other, &request)) << "not marked";

    // The followed link as the pane asks the host about it.
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = TOVA_BROWSER_CMD_LOAD;
    command.fPane = pane;
    command.fRequester = pane;
    TRequestOrigin_Set(&command.fOrigin, TOVA_ORIGIN_ANCHOR, 0, buy);
    TContentRequest_Move(&command.u.fLoad.fRequest, &request);
    command.u.fLoad.fCarried = tova_true;
    EXPECT_TRUE(TPPVDownloader_IsChargeCommand(&command, nullptr));
    command.u.fLoad.fRequest.fFlag |= 0x2;
    EXPECT_FALSE(TPPVDownloader_IsChargeCommand(&command, nullptr)) << "within the document, no pending item";
    const int pending = 1;
    EXPECT_TRUE(TPPVDownloader_IsChargeCommand(&command, &pending));
    command.u.fLoad.fRequest.fFlag &= ~0x2u;

    TPPVStartInfo start;
    TPPVStartInfo_Initialize(&start, &fBrowser);
    TRequestOrigin_Set(&command.fOrigin, TOVA_ORIGIN_ANCHOR, 0, tova_pix_nil);
    EXPECT_EQ(TPPVDownloader_PrepareStart(0, &command, nullptr, &start), TOVA_E_INVAL) << "no anchor";
    TRequestOrigin_Set(&command.fOrigin, TOVA_ORIGIN_ANCHOR, 0, buy);
    ASSERT_EQ(TPPVDownloader_PrepareStart(0, &command, nullptr, &start), TOVA_E_OK);
    ASSERT_TRUE(start.fRequestInitialized);
    TPPVSession* session = nullptr;
    ASSERT_EQ(TPPVDownloader_Start(&fPaid, &start, &session), TOVA_E_OK);
    TPPVStartInfo_Finalize(&start);
    TContentRequest_Tidy(&command.u.fLoad.fRequest);
    RunUntil(session, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETRESULT: OK\r\n"), std::string::npos);
    EXPECT_NE(server.fPaidHead.find("\r\nX-ETCID: 77\r\n"), std::string::npos) << "the page's values go along";
    TPPVDownloader_EndSession(&fPaid, session);
    TWWWAutoCrawler_Finalize(&crawler);
}

// A proxy's answer to a tunnel request, and the URLs the operator's requests take.
TEST(OperatorHTTPTest, TunnelAnswersAndURLs)
{
    const struct {
        const char* fText;
        int32_t fResult;
    } answers[] = {
        {"HTTP/1.0 200 Connection Established\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 1},
        {"HTTP/1.1  200 connection established\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 1},
        {"HTTP/1.0 407 Proxy Authentication Required\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 0},
        {"HTTP/1.0 200 OK\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 0},
        {"HTTP/1.0 200 The tunnel is open as asked\r\nDate: Tue, 02 Jun 2009 12:00:00 GMT\r\n\r\n", 0},
        {"HTTP/1.0 200 Connection Established\r\n\r\n", 0},                  // no date
        {"HTTP/1.0 200 Connection Established", 0},                            // no line after it
        {"HTTP/1.0 200 Connection Established\r\nDate: whenever\r\n\r\n", 0},  // not a date
    };
    for (const auto& row : answers) {
        TTime time{};
        EXPECT_EQ(TBrekHTTP_ParseConnectAnswer(row.fText, int32_t(strlen(row.fText)), &time), row.fResult)
            << row.fText;
        if (row.fResult) {
            TDate date{};
            tova_time_utcdate(&time, &date);
            EXPECT_EQ(date.hour, 12);
        }
    }
    const struct {
        const char* fText;
        int32_t fResult;
    } urls[] = {{"http://a/b", 1}, {"  HTTPS://a/b", 1}, {"file:///x", 1}, {"http:", 1}, {"ftp://a/b", 0}, {"httpx://a", 0}, {"", 0}};
    for (const auto& row : urls) {
        TURLStringParts parts{};
        EXPECT_EQ(TBrekHTTP_ParseURL(row.fText, int32_t(strlen(row.fText)), &parts), row.fResult) << row.fText;
    }
    TURLStringParts parts{};
    ASSERT_EQ(TBrekHTTP_ParseURL(" http://host:8/p?q", 18, &parts), 1);
    EXPECT_EQ(parts.fPart[TOVA_URLPART_HOST].fLength, 4);
}

// The length a content's HTTP stream counted (the announced one while it
// loads), its time-outs held and its connection ended.
TEST_F(LoopbackDownloadTest, TheEntityLengthIsTheOneTheStreamCounted)
{
    for (const auto& [path, length] : {std::pair<std::string, int32_t>{"/hold/5000/text/plain", 5000},
                                       std::pair<std::string, int32_t>{"/hold/0/text/plain", -1}}) {
        SCOPED_TRACE(path);
        // A server of its own each: a held answer keeps its server busy.
        Server server("");
        TContent* content = OpenContent(server.Url(path));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(TBrekHTTP_EntityLength(content), -1) << "nothing counted before the answer";
        for (int i = 0; i < 5000 && TContent_CurrentLength(content) < 1000; ++i) {
            int32_t count = 0;
            TContentClass_Progress(TBrowser_ContentClass(&fBrowser), &count);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(TContent_CurrentLength(content), 1000) << "the first kilobyte came";
        EXPECT_EQ(TBrekHTTP_EntityLength(content), length);
        // A dialog holds the stream's time-outs; the stream can end its connection after this answer.
        const THTTPChannel* channel = static_cast<const THTTPChannel*>(content->fContentSpec->fChannel);
        ASSERT_NE(channel->fStream, nullptr);
        THTTPStream* stream = channel->fStream;
        THTTPStreamPool* pool = &stream->fClass->fPool;
        const int32_t desc = stream->fDesc;
        ASSERT_GE(desc, 0);
        TBrekHTTP_SuspendContentTimer(content, 1);
        EXPECT_EQ(pool->fEntries[desc].fTimer.fSuspended, 1);
        TBrekHTTP_SuspendContentTimer(content, 0);
        EXPECT_EQ(pool->fEntries[desc].fTimer.fSuspended, 0);
        THTTPStreamPool_SetKeepAlive(pool, desc, tova_true, 5000, 10);
        ASSERT_TRUE(THTTPStreamPool_StreamHasFlags(pool, desc, TOVA_HTTP_TCPSTREAM_KEEPALIVE));
        TBrekHTTP_EndKeepAlive(stream);
        EXPECT_FALSE(THTTPStreamPool_StreamHasFlags(pool, desc, TOVA_HTTP_TCPSTREAM_KEEPALIVE));
        EXPECT_FALSE(stream->fFlags & TOVA_HTTP_STREAM_KEEPALIVE);
        TContent_Delete(content);
    }
    EXPECT_EQ(TBrekHTTP_EntityLength(nullptr), -1);
}

// The client chains as the certificate viewer classes them: by the chain's
// bits, then by its own first certificate and its issuers.
class OperatorCertTest : public TovaTankTest {};

TEST_F(OperatorCertTest, ClientChainsAreClassedByTheirVerification)
{
    const uint8_t der[] = {0x30, 0x03, 0x02, 0x01, 0x01};
    const struct {
        uint32_t fResults;
        std::vector<uint32_t> fCerts;  // each certificate's own bits, the client's first
        int32_t fStatus;
    } rows[] = {
        {0x1, {0}, 6},                              // a bit of its own
        {0x10000000, {0x10000000, 0}, 1},           // its own certificate is a root
        {0x10000000 | 0x8, {0, 0}, 4},              // expired
        {0x10000000, {0, 0}, 2},                    // a root, no path
        {0, {0}, 0},
        {0x4, {0x4, 0, 0x4}, 4},                    // an issuer, walked from the last
        {0x4, {0x4, 0, 0}, 3},                      // the first is never looked at
        {0x4, {0, 0x4}, 4},                         // the second is the last one looked at
    };
    TClientCertList* list = ClientCertList_New();
    ASSERT_NE(list, nullptr);
    for (const auto& row : rows) {
        TCertList* chain = CertList_New(0);
        ASSERT_NE(chain, nullptr);
        for (const uint32_t bits : row.fCerts)
            ASSERT_EQ(TCertList_AddDER(chain, der, int32_t(sizeof der), bits), TOVA_E_OK);
        ASSERT_EQ(TClientCertList_Add(list, row.fResults, chain), TOVA_E_OK);
    }
    for (int32_t i = 0; i < int32_t(std::size(rows)); ++i)
        EXPECT_EQ(TBrekHTTP_ClientCertStatus(list, i), rows[i].fStatus) << i;
    EXPECT_EQ(TBrekHTTP_ClientCertStatus(list, int32_t(std::size(rows))), TOVA_E_INVAL);
    EXPECT_EQ(TBrekHTTP_ClientCertStatus(list, -1), TOVA_E_INVAL);
    TClientCertList_Delete(list);
}

// The two header profiles of the operator's HTTP class.
TEST_F(LoopbackDownloadTest, TheOperatorProfilesSetTheHeadersThatGoOutAndAreRead)
{
    HTTPStreamClass* klass = &fBrowser.fHTTPChannel->fStreamClass;
    TBrekHTTP_InstallProfile(klass);
    EXPECT_EQ(klass->fTimeout[0], 60000);
    EXPECT_EQ(klass->fTimeout[1], 120000);
    EXPECT_EQ(klass->fTimeout[2], 120000);
    EXPECT_TRUE(!klass->fDefaultHeaders || TString_Length(klass->fDefaultHeaders) == 0);
    // The header ids that go out and are read, under the first profile and
    // the second (Accept-Encoding out; Content-Encoding read, Expires not).
    const std::set<int32_t> sent[2] = {{15, 18, 20, 21, 23, 26, 27, 29, 30, 47, 51},
                                       {13, 15, 18, 20, 21, 23, 26, 27, 29, 30, 47, 51}};
    const std::set<int32_t> read[2] = {{0, 1, 2, 3, 5, 31, 33, 34, 39, 40, 45, 47, 50, 51, 52, 53},
                                       {0, 1, 2, 3, 5, 31, 33, 34, 39, 40, 44, 45, 47, 50, 51, 53}};
    for (int32_t profile = 0; profile < 2; ++profile) {
        if (profile == 1)
            TBrekHTTP_InstallProfileEx(klass);
        for (int32_t id = 0; id <= 53; ++id) {
            EXPECT_EQ(HTTPStream_MaskAdmits(klass->fRequestHeaderMask, id), sent[profile].count(id) == 1)
                << profile << " " << id;
            EXPECT_EQ(HTTPStream_MaskAdmits(klass->fResponseHeaderMask, id), read[profile].count(id) == 1)
                << profile << " " << id;
        }
    }
}

// Once a page's pictures are fetched too, all of them together must stay
// within the browser's download limit: the first one past it is refused.
TEST_F(PaidDownloadTest, APageAndItsPicturesStayWithinTheDownloadLimit)
{
    PageFonts fonts;
    fonts.Install(&fBrowser, SevenPixelFontProcs());
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    Server server("");
    server.fPage = "<html><body><img src=\"/pic/1.gif\"><img src=\"/pic/2.gif\"></body></html>";
    const int32_t picture = int32_t(std::string("GIF89a/pic/1.gif").size());
    TBrowser_SetMaxPageSize(&fBrowser, int32_t(server.fPage.size()) + picture + picture / 2);
    TPPVSession* session = FetchPageAndPictures(server);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->fState, TOVA_PPVSESSION_ST_DOWNLOADED);
    EXPECT_EQ(fKinds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(fResults.back(), TOVA_PPV_E_FAILED) << "the second picture went past the limit";
    EXPECT_EQ(TPPVDownloader_NumOfContents(&fPaid, session), 3);
    ASSERT_NE(fLast, nullptr);
    EXPECT_EQ(TBK2DLCont_ErrorCode(fLast), TOVA_PPV_E_TOOLARGE);
    TPPVDownloader_EndSession(&fPaid, session);
    TBrowser_SetMaxPageSize(&fBrowser, -1);
}

}  // namespace
