// A registry plug-in class on a page: the embed's own data and the URLs
// its instance asks for, with and without notification, a stream the
// plug-in ends itself, and where the instance lies on its page.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"
#include "tova/libwww/nsplugin/tests/nsplugin_class_support.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include <cstdio>

namespace {

// What the class's instances did, in order, as one line each.
struct Log {
    // `Destroy`, `SetWindow` and `WriteReady` add no line here, so a comparison of the whole
    // vector says nothing about those calls.
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, NPError>> asked;  // the request and what the host answered
    // Null means `New` asks for no URL. This and the other pointers below are borrowed, so what
    // they point at must outlive the page load, and they must be set after the fixture's `SetUp`,
    // which replaces the whole log, and before the page is loaded.
    const char* requestURL = nullptr;
    const char* requestTarget = nullptr;
    const char* postBuffer = nullptr;  // sent with header lines by `newp` when set
    const TNPNFunc_Header* header = nullptr;  // the glue's one header for that POST
    // `Write` ends the stream from inside its own call, before it returns its count. Combined with
    // `refuseWrite`, the stream is ended and the write is refused as well.
    bool destroyInWrite = false;
    bool refuseWrite = false;        // `write` answers -1
    // Adds a plain `geturl` of the same URL right after the notified request. It has an effect
    // only when `requestURL` is set.
    bool twice = false;
    uint16_t streamType = 1;  // what `newstream` chooses
    std::vector<std::string> types;  // the type each `newstream` was given
    std::string written;             // the bytes of every write, in order
    int fromStreamContent = 0;       // writes of a stream that had a stream content
};
// The class's callbacks are plain function pointers with no room for a test object, so they share
// this global. The fixture renews it once per test; a test that loops over rows must either renew
// it itself or use names that keep the rows apart.
Log gLog;
// `BrowserNPStreamTest::SetUp` copies this into the class record as it registers the class, so a
// change made after that point does not reach the registered class.
uint32_t gClassFlags = 0;
// Only the address matters: the callbacks compare it with the notify data they are handed, to tell
// a notified request from a plain one.
int gNotifyData = 0;

std::string Tail(const char* url)
{
    const std::string text = url ? url : "";
    return text.substr(text.rfind('/') + 1);
}

// Makes its requests while the instance is still being created, after logging "newp", so that line
// precedes whatever the requests bring about. The host's answers only go into `asked`; the
// instance starts successfully whatever they were.
NPError New(NPMIMEType, NPP npp, uint16_t, int16_t, char*[], char*[], NPSavedData*)
{
    gLog.lines.push_back("newp");
    const NPNetscapeFuncs* browser = TNSPlugin_BrowserFuncs();
    if (gLog.requestURL) {
        gLog.asked.emplace_back(gLog.requestURL,
                                browser->geturlnotify(npp, gLog.requestURL, gLog.requestTarget, &gNotifyData));
        // The label "plain" replaces the URL, since both requests name the same one and their
        // answers could not be told apart otherwise.
        if (gLog.twice)
            gLog.asked.emplace_back("plain", browser->geturl(npp, gLog.requestURL, nullptr));
    }
    // The buffer goes over whole, so header lines are simply its leading text, closed by a blank
    // line. The `false` says that the buffer is the data itself and not the name of a file holding
    // it.
    if (gLog.postBuffer && !gLog.header)
        gLog.asked.emplace_back("post", browser->posturlnotify(npp, "more.dcr", nullptr,
                                                               uint32_t(std::strlen(gLog.postBuffer)),
                                                               gLog.postBuffer, false, &gNotifyData));
    // With a glue header the POST goes through `TNPNFunc_SendRequest` instead, the header
    // travelling beside the body and not inside it. The initialiser is positional and must follow
    // the field order of `TNPNFunc_Request`.
    if (gLog.postBuffer && gLog.header) {
        const TNPNFunc_Request request{"more.dcr", nullptr, 0x80060, 1, 1, gLog.postBuffer,
                                       uint32_t(std::strlen(gLog.postBuffer)), 1, &gNotifyData, gLog.header, 1};
        gLog.asked.emplace_back("post", TNPNFunc_SendRequest(npp, &request));
    }
    return NPERR_NO_ERROR;
}
NPError Destroy(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
// The type written back through `type` decides how the host delivers the data: in pieces through
// `Write`, as a file through `AsFile`, or both. A null MIME type is logged as an empty string, so
// `types` still gets one entry per stream. The "+data" suffix marks a stream that carries the
// address given with a notified request.
NPError NewStream(NPP, NPMIMEType mime, NPStream* stream, NPBool, uint16_t* type)
{
    *type = gLog.streamType;
    gLog.types.emplace_back(mime ? mime : "");
    gLog.lines.push_back("newstream " + Tail(stream->url) + (stream->notifyData == &gNotifyData ? " +data" : ""));
    return NPERR_NO_ERROR;
}
// The bytes are stored before anything else happens, so `written` also holds those of a write that
// is then refused. The length is bounded by what `WriteReady` answered.
int32_t Write(NPP npp, NPStream* stream, int32_t, int32_t length, void* data)
{
    gLog.written.append(static_cast<const char*>(data), size_t(length));
    if (TNPNFunc_StreamStreamContent(npp, stream))
        ++gLog.fromStreamContent;
    gLog.lines.push_back("write " + Tail(stream->url) + " " + std::to_string(length));
    // Each use of `stream` stands above this call, because a stream the plug-in has ended is no
    // longer its own to read.
    if (gLog.destroyInWrite)
        (void)TNSPlugin_BrowserFuncs()->destroystream(npp, stream, 2);
    return gLog.refuseWrite ? -1 : length;
}
// Five bytes at a time forces a body into several writes: the 12 bytes of own.dcr come as 5, 5 and
// 2, the 7 bytes of more.dcr as 5 and 2. The expected log lines and write counts throughout depend
// on this number.
int32_t WriteReady(NPP, NPStream*) { return 5; }
// The reason is logged as a plain number. The tests expect 0 for a stream that came to its end and
// 1 for one that ended because a write was refused.
NPError DestroyStream(NPP, NPStream* stream, NPError reason)
{
    gLog.lines.push_back("destroystream " + Tail(stream->url) + " " + std::to_string(reason));
    return NPERR_NO_ERROR;
}
void URLNotify(NPP, const char* url, NPError reason, void* data)
{
    gLog.lines.push_back("urlnotify " + Tail(url) + " " + std::to_string(reason) + (data == &gNotifyData ? " +data" : ""));
}

NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
// The content is copied into the log during the call, because the host deletes the file along with
// the page and nothing could be read afterwards. A null name or a file that cannot be opened
// leaves the content empty, and the line then ends after the file name.
void AsFile(NPP, NPStream* stream, const char* name)
{
    std::string bytes;
    if (FILE* file = name ? std::fopen(name, "rb") : nullptr) {
        char buffer[64];
        // Reads blocks until one comes back empty, so a file longer than the buffer is taken
        // whole. Appending by count keeps zero bytes.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    gLog.lines.push_back("asfile " + Tail(stream->url) + " " + Tail(name) + " " + bytes);
}

// The initialiser is positional, so the callbacks must stay in the order of `NPPluginFuncs`. The
// two nulls between `Write` and `URLNotify` are the print and event entries, which this class does
// not provide.
constexpr NPPluginFuncs kFuncs = {
    uint16_t(sizeof(NPPluginFuncs)), 0, New, Destroy, SetWindow, NewStream, DestroyStream, AsFile, WriteReady,
    Write, nullptr, nullptr, URLNotify, nullptr, nullptr, nullptr,
};

// Registers a plug-in class whose callbacks write to `gLog`, and loads pages that embed it. A test
// sets its switches in `gLog`, calls `Show`, then compares the log, often narrowed to one stream
// by `Of`. The class and its two data files are made once per test, not once per page.
class BrowserNPStreamTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since everything below works on the browser it sets up.
        BrowserPageTest::SetUp();
        gLog = Log{};
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
        TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
        TNSPlugin_Class cls =
            PluginClassRecord("Streams", "logs its streams", "application/x-director", "dcr", "", nullptr);
        // The callbacks and flags are filled in before registration, so the class is complete when
        // the registry receives it.
        cls.fNPPFuncs = kFuncs;
        cls.fFlags = gClassFlags;
        ASSERT_TRUE(TNSPlugin_RegisterClass(&fBrowser.fPlugins, &cls));
        // The lengths matter: 12 and 7 bytes are neither equal nor multiples of the five that
        // `WriteReady` allows, so each body ends in a short write and the two together make 19
        // bytes.
        WriteTempFile("own.dcr", "0123456789AB");
        WriteTempFile("more.dcr", "abcdefg");
    }
    void TearDown() override
    {
        // Leaving for a blank page ends the embed's instance the ordinary way, while the browser
        // still runs and the callbacks still have a log to write to. Only then does the base
        // fixture take the browser down.
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
        BrowserPageTest::TearDown();
    }
    // `before` is markup placed ahead of the embed. `source` goes into the tag without quotes, so
    // a caller who needs them passes them as part of the text. The load has run to its end on
    // return, and the log can be compared at once. A failed assertion in here leaves only this
    // helper, not the calling test.
    void Show(const char* before = "", const char* source = "own.dcr")
    {
        const std::string url = "file://" + WriteTempFile("streams.html",
                                                         std::string("<html><body>") + before +
                                                             "<embed type=application/x-director "
                                                             "src=" + source + " width=20 height=10></body></html>");
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
    }
    // The lines about one stream, by the last part of its URL.
    static std::vector<std::string> Of(const std::string& name)
    {
        std::vector<std::string> lines;
        // The leading space ties the match to the word after the verb, so "newp" belongs to no
        // stream. It is a plain substring search: a name that merely begins another name would
        // collect that stream's lines too.
        for (const std::string& line : gLog.lines)
            if (line.find(" " + name) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST_F(BrowserNPStreamTest, TheEmbedsOwnDataComesInPiecesAndEndsOnce)
{
    Show();
    EXPECT_EQ(gLog.lines.front(), "newp");
    // Twelve bytes at five per write give 5, 5 and 2. Because the whole list is compared, a second
    // "destroystream" or a stray "urlnotify" for this stream would show up as well.
    EXPECT_EQ(Of("own.dcr"), (Lines{"newstream own.dcr", "write own.dcr 5", "write own.dcr 5", "write own.dcr 2",
                                    "destroystream own.dcr 0"}))
        << "no notification was asked for";
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
    EXPECT_EQ(gLog.fromStreamContent, 0) << "the class reads whole bodies";
}

// An embed's source is the one the page names, its character references decoded.
TEST_F(BrowserNPStreamTest, AnEmbedsSourceIsAskedForWithItsReferencesDecoded)
{
    // The file's real name has a bare ampersand, while the page spells it `&amp;`. If the
    // reference stayed undecoded, no file of that name would be found and the list would be empty.
    // Its four bytes fit into a single write.
    WriteTempFile("a&b.dcr", "0123");
    Show("", "'a&amp;b.dcr'");
    EXPECT_EQ(Of("a&b.dcr"), (Lines{"newstream a&b.dcr", "write a&b.dcr 4", "destroystream a&b.dcr 0"}));
}

// An embed that names neither a type nor a suffix the class knows is still
// fetched: the type its data is served under picks the class.
TEST_F(BrowserNPStreamTest, AnEmbedWhoseServedTypeAloneNamesTheClassStarts)
{
    // The class record lists only the suffix "dcr". Registering "dxr" in the browser's MIME table
    // alone leaves the served type as the only link between this file and the class.
    ASSERT_GE(MIMEInfo_RegisterX(&fBrowser.fMIMEInfo, "application/x-director", "dxr", -1, 0, tova_false), 0);
    WriteTempFile("served.dxr", "0123456");
    // `Show` always writes a `type` attribute, which would name the class at once, so this page is
    // put together by hand without one.
    const std::string url =
        "file://" + WriteTempFile("streams.html", "<html><body><embed src=served.dxr width=20 height=10></body></html>");
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    (void)RunBrowser();
    EXPECT_EQ(gLog.lines, (Lines{"newp", "newstream served.dxr", "write served.dxr 5", "write served.dxr 2",
                                 "destroystream served.dxr 0"}));
    EXPECT_EQ(gLog.types, std::vector<std::string>{"application/x-director"});
}

// A class in stream-content mode reads each piece from the front of what is
// left; the bytes come whole and in order all the same.
class BrowserStreamContentTest : public BrowserNPStreamTest {
protected:
    void SetUp() override
    {
        // Must come before the base `SetUp`, which registers the class with the flags as they
        // stand at that moment.
        gClassFlags = TOVA_NSPLUGINCLASS_STREAMCONTENT;
        BrowserNPStreamTest::SetUp();
    }
    void TearDown() override
    {
        BrowserNPStreamTest::TearDown();
        // The flag is a global that outlives this fixture; left set, it would put the class into
        // stream-content mode for later tests as well.
        gClassFlags = 0;
    }
};

TEST_F(BrowserStreamContentTest, TheDataIsConsumedAsItIsWritten)
{
    // A second stream, asked for from `newp`, checks that taking bytes off the front of one
    // content does not disturb the other.
    gLog.requestURL = "more.dcr";
    Show();
    EXPECT_EQ(Of("own.dcr"), (Lines{"newstream own.dcr", "write own.dcr 5", "write own.dcr 5", "write own.dcr 2",
                                    "destroystream own.dcr 0"}));
    EXPECT_EQ(Of("more.dcr").back(), "destroystream more.dcr 0");
    // 12 bytes of own.dcr plus 7 of more.dcr, so nothing was written twice or dropped. The order
    // in which the two bodies arrive is left open.
    EXPECT_EQ(gLog.written.size(), 19u);
    EXPECT_NE(gLog.written.find("0123456789AB"), std::string::npos);
    EXPECT_NE(gLog.written.find("abcdefg"), std::string::npos);
    // Three writes for own.dcr (5, 5, 2) and two for more.dcr (5, 2).
    EXPECT_EQ(gLog.fromStreamContent, 5) << "every write of both streams";
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
}

TEST_F(BrowserNPStreamTest, ARequestWithNotificationIsToldBeforeItsStreamOpens)
{
    gLog.requestURL = "more.dcr";
    gLog.twice = true;
    Show();
    EXPECT_EQ(gLog.asked, (std::vector<std::pair<std::string, NPError>>{{"more.dcr", 0}, {"plain", 0}}));
    const Lines more = Of("more.dcr");
    // At least a notification, two openings and one end; this also guards the indexing below.
    ASSERT_GE(more.size(), 4u);
    // Two streams of the one URL: the notified one first hears of its answer.
    EXPECT_EQ(std::count(more.begin(), more.end(), "urlnotify more.dcr 0 +data"), 1) << "once";
    EXPECT_EQ(more[0], "urlnotify more.dcr 0 +data");
    EXPECT_EQ(more[1], "newstream more.dcr +data");
    EXPECT_EQ(std::count(more.begin(), more.end(), "destroystream more.dcr 0"), 2);
    // `std::count` compares whole lines, so the notified stream's line, which ends in "+data", is
    // not counted here.
    EXPECT_EQ(std::count(more.begin(), more.end(), "newstream more.dcr"), 1) << "the plain request";
}

// A POST whose header lines, or the glue's headers, can be no header is the
// plug-in's error: it is never told it ran out of memory.
TEST_F(BrowserNPStreamTest, RequestsThatMakeNoStream)
{
    // The third value is the subtle one: its line break would turn one header into two.
    const TNPNFunc_Header noValue{"X-A", nullptr}, noName{nullptr, "1"}, breaking{"X-A", "1\r\nX-B: 2"};
    // Each row fills in either `fURL` or `fPost`, never both, so `New` makes exactly one request.
    // With `fHeader` set, the POST goes through the glue instead of `posturlnotify`. The
    // named-target row is the only one the host accepts, yet it too must bring no notification,
    // since its answer does not go to the plug-in.
    const struct {
        const char* fName;
        const char* fURL;
        const char* fTarget;
        const char* fPost;  // a POST of more.dcr with header lines
        const TNPNFunc_Header* fHeader;
        NPError fAnswer;
    } rows[] = {
        {"a script URL without a target", "JavaScript:alert(1)", nullptr, nullptr, nullptr, NPERR_GENERIC_ERROR},
        {"a navigation of a named target", "more.dcr", "elsewhere", nullptr, nullptr, NPERR_NO_ERROR},
        {"a header line without a colon", nullptr, nullptr, "abc\ndef", nullptr, NPERR_GENERIC_ERROR},
        {"a header line without a name", nullptr, nullptr, " : v\n\nabc", nullptr, NPERR_GENERIC_ERROR},
        {"a header value with a bare carriage return", nullptr, nullptr, "X-A: 1\rX-B: 2\n\nabc", nullptr,
         NPERR_GENERIC_ERROR},
        {"a header name with a bare carriage return", nullptr, nullptr, "X\rA: 1\n\nabc", nullptr,
         NPERR_GENERIC_ERROR},
        {"a glue header without a value", nullptr, nullptr, "abc", &noValue, NPERR_GENERIC_ERROR},
        {"a glue header without a name", nullptr, nullptr, "abc", &noName, NPERR_GENERIC_ERROR},
        {"a glue header that would add a line", nullptr, nullptr, "abc", &breaking, NPERR_GENERIC_ERROR},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // The fixture's `SetUp` ran only once, before the loop. Without this the answers of
        // earlier rows would pile up in `asked` and the size check below would fail from the
        // second row on.
        gLog = Log{};
        gLog.requestURL = row.fURL;
        gLog.requestTarget = row.fTarget;
        gLog.postBuffer = row.fPost;
        gLog.header = row.fHeader;
        Show();
        ASSERT_EQ(gLog.asked.size(), 1u);
        EXPECT_EQ(gLog.asked[0].second, row.fAnswer);
        // The embed's own stream opens as usual in each row, so the log is not empty; only the
        // absence of a notification is checked.
        for (const std::string& line : gLog.lines)
            EXPECT_EQ(line.find("urlnotify"), std::string::npos) << "never told: " << line;
    }
}

// An embed of its own page would load the page into itself for ever: it gets
// no stream; with plug-ins off for the pane nothing is asked for at all.
TEST_F(BrowserNPStreamTest, AnEmbedOfItsOwnPageOrWithPlugInsOffAsksForNothing)
{
    // `Show` writes its page under this very name, so the embed's source resolves to the page that
    // holds it.
    Show("", "streams.html");
    EXPECT_EQ(gLog.lines, Lines{"newp"}) << "started, never streamed";
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    // Cleared first, so that finding the flag set further down proves that the call set it, even
    // though it loaded nothing.
    depot->fFlag &= ~uint32_t(TOVA_DEPOT_HAS_PLUGINS);
    fRoot->fOptionWords[2] |= 0x10;
    // Starts at a value other than 0, so that the 0 expected below must have been written by the
    // call.
    uint32_t inclusion = 1;
    EXPECT_EQ(TNSPlugin_LoadEmbedSource(depot, 0, "more.dcr", -1, -1, 0, &inclusion), TOVA_E_OK);
    EXPECT_EQ(inclusion, 0u);
    EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_HAS_PLUGINS) << "the page still counts as holding plug-in content";
    // The option goes back before the next call, so its error comes from the null URL and not from
    // plug-ins being off.
    fRoot->fOptionWords[2] &= ~0x10u;
    EXPECT_EQ(TNSPlugin_LoadEmbedSource(depot, 0, nullptr, 0, -1, 0, &inclusion), TOVA_E_INVAL) << "no URL";
    EXPECT_EQ(inclusion, 0u);
}

// A type the registry says its data names is read from the bytes before the
// stream opens; data that names nothing opens no stream.
TEST_F(BrowserNPStreamTest, AStreamOfATypeNamedByItsDataOpensWithTheGuessedType)
{
    static const char kSniffed[] = "application/x-sniffed";
    static const char kSniffedExt[] = "snf";
    // The embed's `type` attribute still picks the plug-in class; this type only governs the
    // stream of own.snf. The `newstream` call must be given the type found in the bytes, not this
    // placeholder.
    ASSERT_GE(MIMEInfo_RegisterX(&fBrowser.fMIMEInfo, kSniffed, kSniffedExt, -1, 0x20, tova_false), 0);
    // A GIF signature has six bytes, so "GIF89" stops one short of telling. An empty `fTypes`
    // means that `newstream` must not be called at all.
    const struct {
        const char* fName;
        const char* fData;
        std::vector<std::string> fTypes;
    } rows[] = {
        {"a picture's signature", "GIF89a0123456789", {"image/gif"}},
        {"data that ends too short to tell", "GIF89", {}},
        {"bytes that name nothing", "nothing to tell by these bytes", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        gLog = Log{};
        WriteTempFile("own.snf", row.fData);
        Show("", "own.snf");
        EXPECT_EQ(gLog.types, row.fTypes);
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
    }
}

TEST_F(BrowserNPStreamTest, AStreamThePlugInEndsGetsNothingMore)
{
    gLog.destroyInWrite = true;
    Show();
    // The plug-in ends the stream within the first write, so the log stops after 5 of the 12
    // bytes.
    EXPECT_EQ(Of("own.dcr"), (Lines{"newstream own.dcr", "write own.dcr 5"}))
        << "no more data and no destroystream after the plug-in ended it";
}

// A full-page plug-in that lets its own data go ends the document's load
// with it: nothing else reads that document. Refusing a write lets it go
// as ending the stream does, and is told why the stream ended.
TEST_F(BrowserNPStreamTest, AFullPagePlugInThatLetsItsDataGoEndsTheDocumentsLoad)
{
    const char kType[] = "application/x-director";
    // `sizeof` counts the terminating zero, which is not part of the name, hence the minus one.
    const int32_t type = MIMEInfo_IDFindByX(&fBrowser.fMIMEInfo, kType, int32_t(sizeof(kType) - 1), TOVA_MIMEFIND_NAME);
    ASSERT_GE(type, 0);
    // The URLs have no slash, so `Tail` leaves them whole and `Of` can look them up as written.
    // Only the refused write is followed by "destroystream": there the host ends the stream and
    // must say why, while in the other rows the plug-in ended it itself.
    const struct {
        const char* fURL;
        bool fDestroyInWrite;
        bool fRefuseWrite;
        Lines fLines;
    } rows[] = {
        {"about:ended.dcr", true, false, {"newstream about:ended.dcr", "write about:ended.dcr 5"}},
        {"about:refused.dcr", false, true,
         {"newstream about:refused.dcr", "write about:refused.dcr 5", "destroystream about:refused.dcr 1"}},
        // Ended from inside its own write, the stream is not ended again.
        {"about:both.dcr", true, true, {"newstream about:both.dcr", "write about:both.dcr 5"}},
    };
    for (const auto& row : rows) {
        // The log is not renewed between rows; the distinct URLs keep their lines apart. Both
        // switches are therefore written on each pass, so that none carries over from the row
        // before.
        gLog.destroyInWrite = row.fDestroyInWrite;
        gLog.refuseWrite = row.fRefuseWrite;
        // Ten bytes would take two writes of five, so a single "write" line shows that the second
        // never came.
        TContent* arriving = LoadArriving(row.fURL, type, "0123456789");
        ASSERT_NE(arriving, nullptr);
        (void)RunBrowser();
        ASSERT_EQ(fRoot->fPageContent, arriving);
        EXPECT_EQ(Of(row.fURL), row.fLines);
        EXPECT_TRUE(TContent_IsAbort(arriving)) << row.fURL << ": its end never came, and is not waited for";
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << row.fURL;
    }
}

// A stream is closed only once its instance lets go of it; closed, it leaves
// nothing in the depot. An inclusion of another kind is not closed.
TEST_F(BrowserNPStreamTest, AStreamClosesOnlyWithoutItsInstanceAndThenGoesWhole)
{
    Show();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    // The page holds one embed, so the first child under the embed root is that one.
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    const tova_pix stream = TNSPlugin_FindSourceStream(depot, embed);
    ASSERT_NE(stream, tova_pix_nil);
    tova_pix other = tova_pix_nil;
    ASSERT_EQ(TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_SCRIPT, -1, tova_handle_nil, nullptr, 0, &other),
              TOVA_E_OK);
    EXPECT_EQ(TNSPlugin_CloseStream(depot, other, 0), TOVA_E_INVAL);
    EXPECT_EQ(TNSPlugin_CloseStream(depot, stream, 0), TOVA_E_WOULDBLOCK) << "its instance still holds it";
    EXPECT_EQ(TNSPlugin_FindSourceStream(depot, embed), stream);
    // Binding the stream to no instance is what makes it closable; the same close call was turned
    // down just above.
    TNSPlugin_BindStream(depot, stream, tova_pix_nil);
    // Counted after the load has ended and before the close, so that any callback made by closing
    // would change the number.
    const size_t lines = gLog.lines.size();
    EXPECT_EQ(TNSPlugin_CloseStream(depot, stream, 0), TOVA_E_OK);
    EXPECT_EQ(TNSPlugin_FindSourceStream(depot, embed), tova_pix_nil) << "gone from the depot";
    EXPECT_EQ(gLog.lines.size(), lines) << "an ended stream tells the plug-in nothing more";
    TNSPlugin_TidyAllStreams(nullptr, 0);
}

// An embed taken off its page takes its instance and its streams with it.
TEST_F(BrowserNPStreamTest, AnEmbedTakenOffItsPageTakesItsInstanceAndStreams)
{
    Show();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    ASSERT_NE(TPageDepot_ReadEmbed(depot, embed).fPluginPix, tova_pix_nil);
    // Both handles are checked beforehand; otherwise the nil results below would also hold for an
    // embed that never started.
    ASSERT_NE(TNSPlugin_FindSourceStream(depot, embed), tova_pix_nil);
    TNSPlugin_DestroyEmbed(&fBrowser.fPlugins, fRoot, embed);
    EXPECT_EQ(TPageDepot_ReadEmbed(depot, embed).fPluginPix, tova_pix_nil) << "the instance is gone";
    EXPECT_EQ(TNSPlugin_FindSourceStream(depot, embed), tova_pix_nil) << "and its stream";
}

// Tidied in mode 1 (the depot keeps its contents for the page made again) a
// stream that holds its content stays as an untyped inclusion with it.
TEST_F(BrowserNPStreamTest, AStreamTidiedToBeKeptStaysWithItsContent)
{
    Show();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const tova_pix stream = TNSPlugin_FindSourceStream(depot, TTree_FirstChild(&depot->fTree, depot->fEmbedRoot));
    ASSERT_NE(stream, tova_pix_nil);
    // The stream is ended and then unbound before the tidying, so no instance is still attached
    // when its inclusion is turned into an ordinary one.
    TNSPlugin_EndStreamIfPlugin(depot, stream);
    TNSPlugin_BindStream(depot, stream, tova_pix_nil);
    TNSPlugin_TidyAllStreams(depot, 1);
    // The same handle is read after the tidying: the inclusion keeps its place in the depot and
    // only its type changes.
    EXPECT_EQ(TPageDepot_InclusionType(depot, stream), TOVA_PAGEINCL_UNTYPED);
    EXPECT_NE(TTree_ReadItem<TPageInclusion>(&depot->fTree, stream).fContent, nullptr) << "kept with its content";
    EXPECT_EQ(TNSPlugin_CloseStream(depot, stream, 0), TOVA_E_INVAL) << "no longer a plug-in stream";
}

// The host's window of an instance is placed on its box and shown as the
// page draws it, and hidden once formatting finds the box out of view.
std::vector<std::string> gHost;
// Its address serves as the window handle given to the browser, so the callbacks below can tell
// whether they get back the window they created.
int gHostWindow = 0;

TEST_F(BrowserNPStreamTest, AWindowFollowsItsBoxAndHidesOutOfView)
{
    gHost.clear();
    TAWSEmbedInterface host{};
    // The unary plus turns a lambda without captures into a function pointer, which the table
    // holds as `void*`. The cast hides the signature from the compiler, so the parameters must
    // match by hand what the browser passes for this entry.
    host.fWords[kAWSEmbed_CreateWindow] = reinterpret_cast<void*>(
        +[](TBrowserPane*, int32_t width, int32_t height, void*, uintptr_t, TAWSEmbedWindowParams*) -> void* {
            gHost.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
            return &gHostWindow;
        });
    // A window other than the one created adds "other " to the line, so the comparisons below also
    // check the handle.
    host.fWords[kAWSEmbed_MoveWindow] =
        reinterpret_cast<void*>(+[](TBrowserPane*, void* window, int32_t x, int32_t y) {
            gHost.push_back(std::string(window == &gHostWindow ? "" : "other ") + "move " + std::to_string(x) + " " +
                            std::to_string(y));
        });
    host.fWords[kAWSEmbed_ResizeWindow] =
        reinterpret_cast<void*>(+[](TBrowserPane*, void* window, int32_t width, int32_t height) {
            gHost.push_back(std::string(window == &gHostWindow ? "" : "other ") + "resize " + std::to_string(width) +
                            "x" + std::to_string(height));
        });
    host.fWords[kAWSEmbed_ShowWindow] = reinterpret_cast<void*>(+[](TBrowserPane*, void*, void* window, int32_t show) {
        gHost.push_back(std::string(window == &gHostWindow ? "" : "other ") + "show " + std::to_string(show));
    });
    const TAWSEmbedInterface* saved = fBrowser.fAWSEmbed[fWindow->fDisplayDevice];
    // Set before the page loads, because the window is created as the embed starts. The table is a
    // local variable and the browser keeps a pointer to it, so the saved pointer must return
    // before the function ends.
    fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = &host;
    Show("<div style=\"height:30px\">above</div>");
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(layout, nullptr);
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    const tova_pix instance = TPageDepot_ReadEmbed(depot, embed).fPluginPix;
    TRect box{};
    ASSERT_TRUE(TNSPlugin_InstanceViewRect(&fBrowser.fPlugins, instance, &box));
    // At this point the window exists but has been neither placed nor shown; that waits until the
    // page draws the embed.
    EXPECT_EQ(gHost, Lines{"create 20x10"});

    // As the page draws the embed: marked shown, its window placed and shown.
    gHost.clear();
    // `TPageDepot_ReadEmbed` gives a copy, so the changed flag counts only once the record is
    // written back.
    TPageEmbed shown = TPageDepot_ReadEmbed(depot, embed);
    shown.fEmbedFlag |= TOVA_PAGEEMBED_FLAG_SHOWN;
    TPageDepot_WriteEmbed(depot, embed, shown);
    EXPECT_TRUE(TNSPlugin_ShowEmbedWindow(depot, embed, box, nullptr));
    // No "resize" line, since the box still has the size the window was created with.
    EXPECT_EQ(gHost, (Lines{"move " + std::to_string(box.fX) + " " + std::to_string(box.fY), "show 1"}));
    // A box a script made larger: the window and the instance take its size.
    gHost.clear();
    // From 20x10 to 50x30. The resize must come before the move and the show, so the window does
    // not appear at its old size.
    const TRect grown{box.fX, box.fY, box.fWidth + 30, box.fHeight + 20};
    EXPECT_TRUE(TNSPlugin_ShowEmbedWindow(depot, embed, grown, nullptr));
    EXPECT_EQ(gHost, (Lines{"resize " + std::to_string(grown.fWidth) + "x" + std::to_string(grown.fHeight),
                            "move " + std::to_string(box.fX) + " " + std::to_string(box.fY), "show 1"}));
    int32_t width = 0, height = 0;
    TNSPlugin_InstanceSize(&fBrowser.fPlugins, instance, &width, &height);
    EXPECT_EQ(width, grown.fWidth);
    EXPECT_EQ(height, grown.fHeight);
    // Back, then one side at a time: either side alone is a new size.
    for (const TRect& next : {box, TRect{box.fX, box.fY, box.fWidth + 5, box.fHeight},
                              TRect{box.fX, box.fY, box.fWidth + 5, box.fHeight + 5}}) {
        // The sizes run from 50x30 back to 20x10, then 25x10 with only the width changed, then
        // 25x15 with only the height changed.
        gHost.clear();
        EXPECT_TRUE(TNSPlugin_ShowEmbedWindow(depot, embed, next, nullptr));
        EXPECT_EQ(gHost.front(), "resize " + std::to_string(next.fWidth) + "x" + std::to_string(next.fHeight));
    }
    // Back to the original box, which the scroll arithmetic below works from.
    EXPECT_TRUE(TNSPlugin_ShowEmbedWindow(depot, embed, box, nullptr));
    // An instance the host gave no window is painted on the page instead.
    TNSPlugin_LockView view{};
    ASSERT_TRUE(TNSPlugin_LockInstance(&fBrowser.fPlugins, instance, tova_pix_nil, &view));
    // The handle is kept aside and put back below under a second lock; without it there would be
    // no window for the final "show 0".
    void* window = view.fInstance->fAWSEmbedWindow;
    view.fInstance->fAWSEmbedWindow = nullptr;
    TNSPlugin_UnlockInstance(&fBrowser.fPlugins, instance, tova_pix_nil, &view);
    gHost.clear();
    EXPECT_FALSE(TNSPlugin_ShowEmbedWindow(depot, embed, box, nullptr));
    EXPECT_TRUE(gHost.empty());
    ASSERT_TRUE(TNSPlugin_LockInstance(&fBrowser.fPlugins, instance, tova_pix_nil, &view));
    view.fInstance->fAWSEmbedWindow = window;
    TNSPlugin_UnlockInstance(&fBrowser.fPlugins, instance, tova_pix_nil, &view);

    gHost.clear();
    TPageDepot_UpdateAfterFormat(depot);
    EXPECT_TRUE(gHost.empty()) << "in view it stays";
    const int32_t scrolled = layout->fScrollY;
    // `box.fY` is relative to the view, so adding the current scroll gives the box's place in the
    // document. With a box at 40, 10 high and a scroll of 0, the view then begins at 50, exactly
    // where the box ends: out of view by the narrowest margin.
    layout->fScrollY = box.fY + box.fHeight + scrolled;
    TPageDepot_UpdateAfterFormat(depot);
    layout->fScrollY = scrolled;
    EXPECT_EQ(gHost, Lines{"show 0"});
    // Hiding also clears the mark set by hand above, so the embed counts as not shown until it is
    // drawn again.
    EXPECT_FALSE(TPageDepot_ReadEmbed(depot, embed).fEmbedFlag & TOVA_PAGEEMBED_FLAG_SHOWN);
    fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = saved;
}

TEST_F(BrowserNPStreamTest, TheInstanceKnowsItsEmbedAndItsPlaceOnThePage)
{
    Show("<div style=\"height:30px\">above</div>");
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    ASSERT_NE(embed, tova_pix_nil);
    const TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
    const tova_pix instance = record.fPluginPix;
    ASSERT_NE(instance, tova_pix_nil) << "the embed names its instance";
    EXPECT_EQ(TNSPlugin_ReadInstance(&fBrowser.fPlugins, instance).fPageEmbedPix, embed) << "and it its embed";
    EXPECT_FALSE(record.fEmbedFlag & TOVA_PAGEEMBED_FLAG_PENDING) << "confirmed";

    TRect rect{};
    ASSERT_TRUE(TNSPlugin_InstanceDocRect(&fBrowser.fPlugins, instance, &rect, nullptr));
    EXPECT_EQ(rect.fWidth, 20);
    EXPECT_EQ(rect.fHeight, 10);
    EXPECT_GE(rect.fY, 30) << "below the block above it";
    // The two rectangles that miss do so at the very edge: one begins where the instance's width
    // ends, the other ends at the row where the instance begins. Touching must therefore not count
    // as overlapping. The empty rectangle of the first row stands for a null pointer.
    const struct {
        const char* fName;
        TRect fRect;
        bool fVisible;
    } rows[] = {
        {"the whole view", TRect{}, true},
        {"a rectangle over it", TRect{rect.fX + 5, rect.fY + 5, 2, 2}, true},
        {"a rectangle beside it", TRect{rect.fX + rect.fWidth, rect.fY, 5, 5}, false},
        {"a rectangle above it", TRect{rect.fX, 0, 20, rect.fY}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const bool whole = row.fRect.fWidth == 0;
        EXPECT_EQ(bool(TNSPlugin_VisibleRect(depot, 0, instance, whole ? nullptr : &row.fRect)), row.fVisible);
    }
    EXPECT_FALSE(TNSPlugin_VisibleRect(depot, 0, tova_pix_nil, nullptr));

    // What the plug-in asks through its NPP while the host holds it.
    TNSPlugin_LockView view{};
    ASSERT_TRUE(TNSPlugin_LockInstance(&fBrowser.fPlugins, instance, tova_pix_nil, &view));
    TRect asked{};
    EXPECT_TRUE(TNPNFunc_InstanceDocRect(view.fNPP, &asked));
    EXPECT_TRUE(TRect_IsEqual(&asked, &rect));
    // Index 0 is the width and index 1 the height. The values must match the 20 and 10 of the
    // embed's own attributes.
    int32_t kind[2] = {}, value[2] = {}, origin[2] = {};
    TNPNFunc_GetEmbedStyleSize(view.fNPP, &kind[0], &value[0], &origin[0], &kind[1], &value[1], &origin[1]);
    EXPECT_EQ(kind[0], 2);
    EXPECT_EQ(value[0], 20);
    EXPECT_EQ(kind[1], 2);
    EXPECT_EQ(value[1], 10);
    TNSPlugin_RequestFocus(view.fNPP, 7, 9);
    // Only the first pair is taken up: kind 2 with 33 becomes the new width. Kind 0 leaves the
    // height alone, so the 99 beside it must have no effect.
    EXPECT_EQ(TNPNFunc_SetEmbedStyleSize(view.fNPP, 2, 33, 0, 99), TOVA_E_OK);
    TNSPlugin_UnlockInstance(&fBrowser.fPlugins, instance, tova_pix_nil, &view);
    (void)RunBrowser();
    // The rectangle is read again only after the browser has run, because the new width reaches
    // the layout through another formatting.
    ASSERT_TRUE(TNSPlugin_InstanceDocRect(&fBrowser.fPlugins, instance, &rect, nullptr));
    EXPECT_EQ(rect.fWidth, 33) << "the width the plug-in wrote";
    EXPECT_EQ(rect.fHeight, 10) << "the height left alone";
    const TNSPlugin_Instance focused = TNSPlugin_ReadInstance(&fBrowser.fPlugins, instance);
    EXPECT_TRUE(focused.fFlags & TOVA_NSPI_WANTS_FOCUS);
    EXPECT_EQ(focused.fFocusItem, 7u);
    EXPECT_EQ(focused.fFocusData, 9u);
}

// The host's temporary files for streams a plug-in reads as files.
std::vector<std::string> gTempNames;
// Counts the names handed back; it should reach 1 for each page left.
int gNamesBack = 0;
// The pointer returned leads into a string owned by `gTempNames`, so the vector must not be
// cleared while the host still holds the name. The number is the vector's size before the push, so
// the first name after a clear is "stream0.tmp". A file left by an earlier run is removed, so that
// its bytes cannot pass for new ones.
char* TempName(void*)
{
    gTempNames.push_back(BrowserTestDir() + "stream" + std::to_string(gTempNames.size()) + ".tmp");
    std::remove(gTempNames.back().c_str());
    return const_cast<char*>(gTempNames.back().c_str());
}
// Frees nothing, since the vector owns the text.
void NameBack(void*, char*) { ++gNamesBack; }

TEST_F(BrowserNPStreamTest, AStreamReadAsAFileIsWrittenWholeAndDeletedWithItsPage)
{
    TAWSEmbedInterface embed;
    // Gives the table its starting values before two entries are replaced, so the remaining ones
    // are not left uninitialised.
    TAWSEmbedInterface_Init(&embed);
    embed.fWords[kAWSEmbed_Word15] = reinterpret_cast<void*>(TempName);
    embed.fWords[kAWSEmbed_Word16] = reinterpret_cast<void*>(NameBack);
    ASSERT_TRUE(TBrowser_SetAWSInterfaceX(&fBrowser, 0, TBrowser_DisplayInterfaceOf(&fBrowser, 0), &embed));
    const struct {
        const char* fName;
        uint16_t fType;
        Lines fLines;
    } rows[] = {
        {"as a file and in pieces", 3,
         {"newstream own.dcr", "write own.dcr 5", "write own.dcr 5", "write own.dcr 2",
          "asfile own.dcr stream0.tmp 0123456789AB", "destroystream own.dcr 0"}},
        {"as a file only", 4, {"newstream own.dcr", "asfile own.dcr stream0.tmp 0123456789AB", "destroystream own.dcr 0"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        gLog = Log{};
        // Must follow the reset of the log, which puts the type back to 1.
        gLog.streamType = row.fType;
        gTempNames.clear();
        gNamesBack = 0;
        Show();
        EXPECT_EQ(Of("own.dcr"), row.fLines);
        ASSERT_EQ(gTempNames.size(), 1u);
        // Leaving the page is what deletes the file and returns the name, so it happens before the
        // checks below and before the next row clears `gTempNames`.
        const std::string plain = "file://" + WriteTempFile("plain.html", "<html><body>plain</body></html>");
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, plain.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
        EXPECT_EQ(gNamesBack, 1) << "the name is given back";
        FILE* left = std::fopen(gTempNames[0].c_str(), "rb");
        EXPECT_EQ(left, nullptr) << "and the file is gone";
        if (left)
            std::fclose(left);
    }
    // `embed` is a local variable, so it is taken out of the browser before the function ends.
    ASSERT_TRUE(TBrowser_SetAWSInterfaceX(&fBrowser, 0, TBrowser_DisplayInterfaceOf(&fBrowser, 0), nullptr));
}

TEST_F(BrowserNPStreamTest, TheEmbedIsMarkedPendingUntilTheHostAnswers)
{
    // `Show` cannot serve here: it runs the load to its end, and the state between question and
    // answer would be gone.
    const std::string url = "file://" + WriteTempFile("pending.html",
                                                     "<html><body><embed type=application/x-director "
                                                     "src=own.dcr width=20 height=10></body></html>");
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    // The host answers every command but the plug-in's question at once.
    TBrowserCommand* question = nullptr;
    // The step limit turns a question that never comes into a failed assertion instead of an
    // endless loop.
    for (int32_t step = 0; step < 400 && !question; ++step) {
        (void)TBrowser_AllProgress(&fBrowser);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            if (command->fType == TOVA_BROWSER_CMD_PLUGINREQUEST) {
                // The question is kept, neither answered nor dropped, until its state has been
                // examined. The `break` leaves only the inner loop; the outer one stops because
                // `question` is now set.
                question = command;
                break;
            }
            TBrowserReply reply{};
            TBrowserReply_Initialize(&reply, command);
            (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
            TBrowser_CommandDrop(&fBrowser, command);
        }
    }
    ASSERT_NE(question, nullptr);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    EXPECT_TRUE(TPageDepot_ReadEmbed(depot, embed).fEmbedFlag & TOVA_PAGEEMBED_FLAG_PENDING) << "while it is asked";
    EXPECT_TRUE(gLog.lines.empty()) << "no plug-in call before the answer";
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, question);
    // Granting the request is this one field; the rest of the reply keeps its initial values.
    reply.fAnswer = 1;
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, question, &reply), 1);
    TBrowser_CommandDrop(&fBrowser, question);
    EXPECT_FALSE(TPageDepot_ReadEmbed(depot, embed).fEmbedFlag & TOVA_PAGEEMBED_FLAG_PENDING) << "once granted";
    (void)RunBrowser();
    EXPECT_EQ(Of("own.dcr").back(), "destroystream own.dcr 0") << "the stream waited for the answer";
}

TEST_F(BrowserNPStreamTest, AClassThatLeavesTakesItsInstancesWithIt)
{
    Show();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    ASSERT_NE(TPageDepot_ReadEmbed(depot, embed).fPluginPix, tova_pix_nil);
    const tova_pix cls = TNSPlugin_FindClassByName(&fBrowser.fPlugins, "Streams", -1);
    ASSERT_NE(cls, tova_pix_nil);
    // The page is still shown and its embed record still exists, so the record's handle to the
    // instance must be cleared along with the instance.
    TNSPlugin_ForgetClass(&fBrowser.fPlugins, cls);
    EXPECT_EQ(TPageDepot_ReadEmbed(depot, embed).fPluginPix, tova_pix_nil) << "the embed names no freed item";
    // The page then goes with nothing of the class left to end (the leak check holds).
}

TEST(NSPluginKeys, AKeyRecordAsThePlugInReadsIt)
{
    // The key is the low 16 bits of the code: 0x10026 gives 0x26, whereas 0x1000A gives 0xA, which
    // is reported as 13. In the first row the character stands in for the key as well. In the
    // second row `fChar` is 'x' but the character comes out as 0, so that field counts only for a
    // character event.
    const struct {
        const char* fName;
        int32_t fType, fKeyCode, fChar;
        int32_t fKey, fCharacter;
    } rows[] = {
        {"a character", 26, 0x10026, 'a', 'a', 'a'},
        {"a key", 1, 0x10026, 'x', 0x26, 0},
        {"enter", 1, 0x1000A, 0, 13, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageEvent event{};
        event.fType = row.fType;
        event.fKeyCode = row.fKeyCode;
        event.fChar = row.fChar;
        event.fModifiers = 4;
        // None of the expected results is -1, so an output the call leaves unwritten is noticed.
        int32_t key = -1, character = -1, modifiers = -1;
        TNSPlugin_TranslateKeyEvent(0, &event, &key, &character, &modifiers);
        EXPECT_EQ(key, row.fKey);
        EXPECT_EQ(character, row.fCharacter);
        EXPECT_EQ(modifiers, 4);
    }
}

}  // namespace
