// Browser pages and what they embed: plug-in classes and their streams,
// objects, the host's questions about inclusions, background sounds.
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tests/browser_test_plugin.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

namespace {

// A plug-in class of a test: it records what its instances are handed, and
// an instance may ask for a URL of its own when it is made.
struct RecordingPlugin {
    struct Stream {
        tova_pix fPix;
        std::string fData;
        std::vector<int32_t> fEnds;  // the reasons it was told the stream ended with
    };
    RecordingPlugin()
    {
        fPlugin.fNew = [this](NPP npp, int16_t argc, char** argn, char** argv) {
            ++fInstances;
            for (int32_t i = 0; i < argc; ++i)
                fParams.emplace_back(argn[i] ? argn[i] : "", argv[i] ? argv[i] : "");
            if (fRequest)
                fRequestResult = TNSPlugin_BrowserFuncs()->geturlnotify(npp, fRequest, nullptr, this);
            return NPError(NPERR_NO_ERROR);
        };
        fPlugin.fWrite = [this](NPP, NPStream* stream, int32_t length, const char* data) {
            StreamOf(tova_pix(stream->fStreamPix)).fData.append(data, size_t(length));
            return length;
        };
        fPlugin.fDestroyStream = [this](NPP, NPStream* stream, NPError reason) {
            StreamOf(tova_pix(stream->fStreamPix)).fEnds.push_back(reason);
        };
        fPlugin.fURLNotify = [this](NPP, const char*, NPError reason, void* data) {
            if (data == this)
                fNotified.push_back(reason);
        };
    }
    bool Register(TBrowser* browser)
    {
        return fPlugin.Register(TBrowser_PluginRegistry(browser), "application/pdf", "pdf");
    }
    Stream& StreamOf(tova_pix pix)
    {
        for (Stream& stream : fStreams)
            if (stream.fPix == pix) return stream;
        fStreams.push_back({pix, {}, {}});
        return fStreams.back();
    }
    std::string Param(const char* name) const
    {
        for (const auto& [n, v] : fParams)
            if (n == name) return v;
        return "(none)";
    }

    TestPlugin fPlugin;
    int32_t fInstances = 0;
    std::vector<std::pair<std::string, std::string>> fParams;
    std::vector<Stream> fStreams;
    const char* fRequest = nullptr;
    NPError fRequestResult = -1;
    std::vector<int32_t> fNotified;  // the reasons the request was told it ended with
};

constexpr int32_t kMIME_Midi = 50;  // audio/midi

// The plug-in stream inclusions of a depot, with the content each holds.
std::vector<std::pair<tova_pix, TContent*>> PluginStreams(TPageDepot* depot)
{
    std::vector<std::pair<tova_pix, TContent*>> streams;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix))
        if (TNSPlugin_IsStream(depot, pix))
            streams.emplace_back(pix, TPageDepot_InclusionContent(depot, pix));
    return streams;
}

// How a stream ended, as its record marks it: 0 done, 1 failed, 2 broken off, -1 not yet.
int32_t EndOf(TPageDepot* depot, tova_pix pix)
{
    const uint32_t flags = TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, pix).fFlags;
    return flags & TOVA_NPSTREAMINC_ENDED_BREAK     ? TOVA_NPREASON_BREAK
           : flags & TOVA_NPSTREAMINC_ENDED_NETWORK ? TOVA_NPREASON_NETWORK
           : flags & TOVA_NPSTREAMINC_ENDED_DONE    ? TOVA_NPREASON_DONE
                                                    : -1;
}

TEST_F(BrowserPageTest, ThePlugInClassesAreFoundByTypeOrByTheURLsExtension)
{
    TNSPluginRegistry* registry = TBrowser_PluginRegistry(&fBrowser);
    RecordingPlugin pdf;
    EXPECT_EQ(TNSPlugin_FindClass(&fBrowser, TOVA_MIMEID_PDF, nullptr, 0, nullptr, 0), 0u)
        << "none before one is registered";
    EXPECT_FALSE(TBrowser_SetNSPluginClassUserData(&fBrowser, TOVA_MIMEID_PDF, 7));
    ASSERT_TRUE(pdf.Register(&fBrowser));
    const uintptr_t found = uintptr_t(pdf.fPlugin.fClass);
    const struct {
        const char* fName;
        int32_t fType;
        const char* fURL;
        uintptr_t fClass;
    } rows[] = {
        {"by type", TOVA_MIMEID_PDF, nullptr, found},
        {"a type it does not show, then the suffix", kMIME_Midi, "a.pdf", found},
        {"a type it does not show", kMIME_Midi, "a.mid", 0},
        {"by the extension", -1, "http://h/d/a.PDF", found},
        {"the text after the last dot", -1, "http://h/d/a.pdf?x=1.gif", 0},
        {"an extension of another type", -1, "http://h/a.mid", 0},
        {"a dot in a directory only", -1, "http://h/a.pdf/b", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(TNSPlugin_FindClass(&fBrowser, row.fType, nullptr, 0, row.fURL, -1), row.fClass);
    }
    EXPECT_TRUE(TBrowser_SetNSPluginClassUserData(&fBrowser, TOVA_MIMEID_PDF, 7));
    EXPECT_EQ(TNSPlugin_ReadClass(registry, pdf.fPlugin.fClass).fClassData, 7u);
    EXPECT_FALSE(TBrowser_SetNSPluginClassUserData(&fBrowser, kMIME_Midi, 7));
}

TEST_F(BrowserPageTest, AContentOnlyAPlugInShowsIsFedToItInAPageMadeForIt)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string tune = "%PDF-1.4 a document & <more>";
    const std::string url = "file://" + WriteTempFile("alone&document.pdf", tune);
    // The host is asked about every plug-in stream that is fetched: the one
    // of a page made for the pane's content is that content, not fetched again.
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0x1F);
    // A class, once registered, stays: the row without one comes first.
    const struct {
        const char* fName;
        bool fRegistered, fPluginsOff;
    } rows[] = {
        {"no class shows the type", false, false},
        {"a class shows the type", true, false},
        {"plug-ins are off for the pane", true, true},
    };
    RecordingPlugin plugin;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        if (row.fRegistered && !plugin.fPlugin.fClass) {
            ASSERT_TRUE(plugin.Register(&fBrowser));
        }
        plugin.fInstances = 0;
        plugin.fParams.clear();
        plugin.fStreams.clear();
        fRoot->fOptionWords[2] = row.fPluginsOff ? 0x10u : 0u;
        const TContent* before = fRoot->fPageContent;
        fNoticeKinds.clear();
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_INCLUSION), 0);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!row.fRegistered) {
            // Nothing here shows it: the type is refused, the page before
            // stays, and nothing was handed to anyone.
            EXPECT_EQ(fRoot->fPageContent, before);
            EXPECT_EQ(std::count(fNoticeKinds.begin(), fNoticeKinds.end(), 6), 1);
            EXPECT_EQ(plugin.fInstances, 0);
            continue;
        }
        ASSERT_NE(parts, nullptr);
        ASSERT_NE(parts->fMediaPage, nullptr);
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        TPageDepot* depot = &parts->fDepot;
        EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_MEDIA_DOCUMENT);
        EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_HAS_PLUGINS);
        const auto streams = PluginStreams(depot);
        if (row.fPluginsOff) {
            EXPECT_TRUE(streams.empty());
            EXPECT_EQ(plugin.fInstances, 0);
        } else {
            ASSERT_EQ(streams.size(), 1u);
            EXPECT_NE(streams[0].second, fRoot->fPageContent) << "a clone of its own";
            EXPECT_EQ(plugin.fInstances, 1);
            EXPECT_EQ(plugin.Param("src"), url) << "the object's data, named as a source";
            EXPECT_EQ(plugin.Param("type"), "application/pdf");
            EXPECT_EQ(plugin.Param("width"), "100%");
            EXPECT_EQ(plugin.Param("height"), "100%");
            ASSERT_EQ(plugin.fStreams.size(), 1u);
            EXPECT_EQ(plugin.fStreams[0].fPix, streams[0].first);
            EXPECT_EQ(plugin.fStreams[0].fData, tune);
            EXPECT_EQ(plugin.fStreams[0].fEnds, std::vector<int32_t>{TOVA_NPREASON_DONE});
        }
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
    }
    fRoot->fOptionWords[2] = 0;
}

// A document a plug-in shows over the whole view gets its plug-in as soon as
// its response starts, and the plug-in is fed what arrives as it arrives.
TEST_F(BrowserPageTest, AFullPagePlugInIsMadeWhenItsDocumentStartsArriving)
{
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    TContent* arriving = LoadArriving("about:arriving.pdf", TOVA_MIMEID_PDF, "%PDF-1.4 the start");
    ASSERT_NE(arriving, nullptr);
    (void)RunBrowser();
    EXPECT_EQ(fRoot->fPageContent, arriving);
    EXPECT_EQ(plugin.fInstances, 1) << "made before the document's end";
    EXPECT_EQ(TovaDebugText().find("Try to free invalid memory"), std::string::npos);
    ASSERT_EQ(plugin.fStreams.size(), 1u);
    EXPECT_EQ(plugin.fStreams[0].fData, "%PDF-1.4 the start");
    EXPECT_TRUE(plugin.fStreams[0].fEnds.empty());
    const char more[] = " and the rest";
    ASSERT_TRUE(TContent_WriteData(arriving, more, int32_t(sizeof(more) - 1)));
    TContent_EndWrite(arriving);
    (void)RunBrowser();
    EXPECT_EQ(plugin.fInstances, 1);
    ASSERT_EQ(plugin.fStreams.size(), 1u);
    EXPECT_EQ(plugin.fStreams[0].fData, "%PDF-1.4 the start and the rest");
    EXPECT_EQ(plugin.fStreams[0].fEnds, std::vector<int32_t>{TOVA_NPREASON_DONE});
}

// The host's answer about an embed's data decides what reaches its plug-in:
// a refused or failed data is never opened for it, and its stream marks why.
TEST_F(BrowserPageTest, TheHostsAnswerAboutAnEmbedsDataReachesItsPlugIn)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const std::string tune = "%PDF-1.4 embedded";
    WriteTempFile("embedded.pdf", tune);
    std::remove((BrowserTestDir() + "missing.pdf").c_str());
    const struct {
        const char* fName;
        const char* fSource;
        int32_t fAnswer;
        std::string fData;
        int32_t fEnd;
    } rows[] = {
        {"allowed", "embedded.pdf", 1, tune, TOVA_NPREASON_DONE},
        {"refused", "embedded.pdf", 0, "", TOVA_NPREASON_BREAK},
        {"allowed, but it fails", "missing.pdf", 1, "", TOVA_NPREASON_NETWORK},
    };
    constexpr int32_t kStreamKind = 0x08;  // the host's mask bit of plug-in inclusions
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, kStreamKind);
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        plugin.fInstances = 0;
        plugin.fStreams.clear();
        fInclusionAnswer = row.fAnswer;
        const std::string html =
            std::string("<html><body><embed type=application/pdf width=20 height=10 src=") + row.fSource + "></body></html>";
        const std::string url = "file://" + WriteTempFile("embedding.html", html);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_INCLUSION), 1);
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(plugin.fInstances, 1) << "the instance was asked about when its embed was made";
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        const auto streams = PluginStreams(depot);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(EndOf(depot, streams[0].first), row.fEnd);
        if (row.fData.empty()) {
            EXPECT_TRUE(plugin.fStreams.empty()) << "nothing to open";
        } else {
            ASSERT_EQ(plugin.fStreams.size(), 1u);
            EXPECT_EQ(plugin.fStreams[0].fData, row.fData);
            EXPECT_EQ(plugin.fStreams[0].fEnds, std::vector<int32_t>{row.fEnd});
        }
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
    }
    fInclusionAnswer = 1;
}

// Two embeds of one source share its load: the second waits for the first's,
// which goes by the host. When nothing can fetch it, the second waits no more
// either: both streams end, and the page is done loading.
TEST_F(BrowserPageTest, AnEmbedSharingALoadNothingCanFetchEndsWithIt)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    constexpr int32_t kStreamKind = 0x08;  // the host's mask bit of plug-in inclusions
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, kStreamKind);
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    const std::string html =
        "<html><body><embed type=application/pdf width=20 height=10 src=nosuchscheme://h/a.pdf>"
        "<embed type=application/pdf width=20 height=10 src=nosuchscheme://h/a.pdf></body></html>";
    const std::string url = "file://" + WriteTempFile("sharing.html", html);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_INCLUSION), 1) << "one load, shared";
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const auto streams = PluginStreams(depot);
    ASSERT_EQ(streams.size(), 2u);
    for (const auto& stream : streams) {
        EXPECT_EQ(TPageDepot_IsInclusionReady(depot, stream.first), 1);
        EXPECT_EQ(EndOf(depot, stream.first), TOVA_NPREASON_NETWORK);
        EXPECT_FALSE(TTree_ReadItem<TPageInclusion>(&depot->fTree, stream.first).fInclusionFlag &
                     TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    }
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
}

// An instance runs, and fetches what it asks for, only once the host lets it
// start; a request nothing can fetch fails at once, with no stream to tell.
TEST_F(BrowserPageTest, APlugInsRequestIsFetchedOnlyWhenTheHostAllowsIt)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string more = "%PDF-1.4 asked for";
    WriteTempFile("asked.pdf", more);
    const std::string url = "file://" + WriteTempFile("asking.pdf", "%PDF-1.4 the page");
    const struct {
        const char* fName;
        const char* fURL;
        int32_t fAnswer;
        std::string fData;
        std::vector<int32_t> fNotified;
        int32_t fReply;
        NPError fResult;  // what the request was answered (-1: never asked)
    } rows[] = {
        {"allowed", "asked.pdf", 1, more, {TOVA_NPREASON_DONE}, 1, NPERR_NO_ERROR},
        {"refused", "asked.pdf", 0, "", {}, 0, -1},
        {"allowed, but nothing can fetch it", "nosuchscheme://h/asked.pdf", 1, "", {}, 1, NPERR_GENERIC_ERROR},
    };
    RecordingPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        plugin.fRequest = row.fURL;
        plugin.fRequestResult = -1;
        plugin.fStreams.clear();
        plugin.fNotified.clear();
        fPluginAnswer = row.fAnswer;
        fPluginReplies.clear();
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_PLUGINREQUEST), 1);
        EXPECT_EQ(fPluginReplies, std::vector<int32_t>{row.fReply}) << "whether the instance started";
        EXPECT_EQ(plugin.fRequestResult, row.fResult);
        std::string data;
        for (const RecordingPlugin::Stream& stream : plugin.fStreams)
            if (stream.fData != "%PDF-1.4 the page") data += stream.fData;
        EXPECT_EQ(data, row.fData);
        EXPECT_EQ(plugin.fNotified, row.fNotified) << "told once how it ended";
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
    }
    // An answer that comes for a registry not the browser's starts nothing.
    int stale = 0;
    fPluginReplies.clear();
    ASSERT_EQ(TBrowser_PostPluginRequest(&fBrowser, &stale, 1, 2, fRoot, -2, "file:///x.pdf", tova_handle_nil,
                                         nullptr, nullptr), 1);
    (void)RunBrowser();
    EXPECT_EQ(fPluginReplies, std::vector<int32_t>{0});
    fPluginAnswer = 1;
}

// An image whose kind the window's inclusion-query mask names waits for the
// host's answer: yes loads it, no hands it an aborted content; a mask
// without its kind loads it without asking.
TEST_F(BrowserPageTest, TheHostIsAskedAboutTheInclusionKindsOfTheWindowsMask)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const Bytes gif = Gif(8, 4, 2, 0);
    const std::string image = WriteTempFile("road_asked.gif", std::string(gif.begin(), gif.end()));
    const std::string path = WriteTempFile("road_asked.html", "<html><body><p>a<img src=road_asked.gif></p></body></html>");
    const std::string url = "file://" + path;

    const struct {
        const char* name;
        int32_t mask, answer;
        int32_t asked;
        bool loaded;
    } cases[] = {
        {"not in the mask", 0x1E, 1, 0, true},
        {"asked, yes", 0x1, 1, 1, true},
        {"asked, no", 0x1F, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, c.mask);
        fInclusionAnswer = c.answer;
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_INCLUSION), c.asked);
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
        TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
        // The page's picture comes after the stock inclusions the depot starts with.
        const tova_pix pix = TTree_LastChild(&depot->fTree, depot->fInclusionRoot);
        ASSERT_NE(pix, tova_pix_nil);
        EXPECT_EQ(TPageDepot_IsInclusionReady(depot, pix), 1);
        TContent* content = TPageDepot_InclusionContent(depot, pix);
        ASSERT_NE(content, nullptr) << "a refused image still has its content";
        EXPECT_EQ(bool(TContent_IsAbort(content)), !c.loaded);
        EXPECT_EQ(TContent_CurrentLength(content) == int32_t(gif.size()), c.loaded);
    }
    std::remove(path.c_str());
    std::remove(image.c_str());
}

// Embeds, inline frames and objects become atomic items of the layout with
// their depot records; an object shown as an image or a frame lays out none
// of its fallback content, one that nothing here can show lays out all of it.
TEST_F(BrowserPageTest, EmbedsFramesAndObjectsBecomeAtomicItemsWithTheirDepotRecords)
{
    ASSERT_TRUE(Load("<html><body><embed src=a.swf type=application/x-shockwave-flash>"
                     "<iframe src=f.html name=side>f</iframe>"
                     "<object data=b.gif type=image/gif><p>image fallback</p></object>"
                     "<object data=c.html type=text/html><p>frame fallback</p></object>"
                     "<object data=d.bin type=application/x-unknown><p>shown fallback</p></object>"
                     "<object data=e.bin><p>untyped fallback</p></object></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    // The atomic item an element's inline holds, by type id; -1 none.
    auto atomic = [&](tova_pix element) {
        const tova_pix box = TPageEditor_ElementBoxPix(editor, element);
        if (!box || TPageEditor_ItemTypeID(editor, box) != TOVA_EDITOR_TYPEID_INLINE)
            return tova_pix_nil;
        return TPageEditor_CopyOf<TEditorInline>(editor, box).fContent;
    };
    auto type_of = [&](tova_pix item) { return item ? TPageEditor_ItemTypeID(editor, item) : -1; };

    const std::vector<tova_pix> embeds = ItemsOf(TOVA_HTML_TAG_EMBED);
    ASSERT_EQ(embeds.size(), 1u);
    const tova_pix embed_item = atomic(embeds[0]);
    ASSERT_EQ(type_of(embed_item), TOVA_EDITOR_TYPEID_EMBED);
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    ASSERT_NE(embed, tova_pix_nil);
    EXPECT_EQ(TPageDepot_EmbedLayoutItem(depot, embed), embed_item);
    EXPECT_EQ(TPageEditor_CopyOf<TEditorObject>(editor, embed_item).fDepotObject, embed);

    const std::vector<tova_pix> frames = ItemsOf(TOVA_HTML_TAG_IFRAME);
    ASSERT_EQ(frames.size(), 1u);
    const tova_pix frame_item = atomic(frames[0]);
    ASSERT_EQ(type_of(frame_item), TOVA_EDITOR_TYPEID_IFRAME);
    const tova_pix frame = TPageEditor_CopyOf<TEditorIFrame>(editor, frame_item).fPageFrame;
    ASSERT_NE(frame, tova_pix_nil);
    const TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    EXPECT_EQ(record.fFrameFlag, 0xA6u) << "a complete inline frame, with its pane asked for";
    ASSERT_NE(record.fFramePane, nullptr);
    EXPECT_EQ(record.fFramePane->fPage.fParent, fRoot);
    EXPECT_EQ(record.fFrameElement, TPageEditor_CopyOf<TEditorElement>(editor, frames[0]).fDocNode);

    const std::vector<tova_pix> objects = ItemsOf(TOVA_HTML_TAG_OBJECT);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(type_of(atomic(objects[0])), TOVA_EDITOR_TYPEID_IMAGE);
    const tova_pix object_frame = atomic(objects[1]);
    ASSERT_EQ(type_of(object_frame), TOVA_EDITOR_TYPEID_IFRAME);
    EXPECT_EQ(TTree_Next(&depot->fTree, frame), TPageEditor_CopyOf<TEditorIFrame>(editor, object_frame).fPageFrame);
    EXPECT_EQ(type_of(atomic(objects[2])), TOVA_EDITOR_TYPEID_OPENINLINE) << "an element box";
    EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P).size(), 2u) << "only the fallback of the objects not shown otherwise";
}

// An object of a type nothing on the page shows opens as a child document
// where the page maker class allows it and the browser has an opener for the
// type: the opener gets the resolved URL, the object keeps none of its
// fallback content. Otherwise the fallback content shows.
struct ChildDocumentLog {
    std::vector<std::string> fURLs;
    std::vector<int32_t> fTypes;
};
int32_t OpenChildDocument(void* user, TBrowser*, TContentRequest* request, int32_t type)
{
    auto* log = static_cast<ChildDocumentLog*>(user);
    TURLStringText url(TContentRequest_URL(request));
    log->fURLs.emplace_back(url.Text(), size_t(url.Length()));
    log->fTypes.push_back(type);
    return 0;
}

TEST_F(BrowserPageTest, AnObjectOfATypeOnlyAnOpenerShowsOpensAsAChildDocument)
{
    ChildDocumentLog log;
    constexpr int32_t kPDF = 44;
    const TDocOpenerEntry entries[] = {{kPDF, OpenChildDocument, &log}};
    const TDocOpenerTable table{entries, 1};
    struct Row {
        const char* fName;
        bool fAllowed, fOpener;
        bool fOpened;
    } const rows[] = {
        {"opened", true, true, true},
        {"not allowed", false, true, false},
        {"no opener", true, false, false},
    };
    uint32_t& maker_flag = fBrowser.fPageClasses->fPageMaker.fMakerFlag;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        log = ChildDocumentLog{};
        maker_flag = row.fAllowed ? (maker_flag | TOVA_HTMLPMAKER_OBJECT_DOCUMENTS)
                                  : (maker_flag & ~uint32_t(TOVA_HTMLPMAKER_OBJECT_DOCUMENTS));
        TBrowser_SetMIMEHandlers(&fBrowser, row.fOpener ? &table : nullptr);
        ASSERT_TRUE(Load("<html><head><base href='http://h.test/d/'></head><body>"
                         "<object data=doc.pdf type=application/pdf><p>fallback</p></object><p>after</p>"
                         "</body></html>"));
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(log.fURLs, row.fOpened ? std::vector<std::string>{"http://h.test/d/doc.pdf"}
                                         : std::vector<std::string>{});
        if (row.fOpened) {
            EXPECT_EQ(log.fTypes, std::vector<int32_t>{kPDF});
        }
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_OBJECT).size(), 1u);
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P).size(), row.fOpened ? 1u : 2u);
    }
    maker_flag &= ~uint32_t(TOVA_HTMLPMAKER_OBJECT_DOCUMENTS);
    TBrowser_SetMIMEHandlers(&fBrowser, nullptr);
}

// An object without a type is decided by the type its data arrives with:
// the scan waits for it, and the HTML it turns out to be shows in a frame
// instead of the fallback content.
TEST_F(BrowserPageTest, AnUntypedObjectIsShownAsWhatItsDataTurnsOutToBe)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/f.html", "<p>inside</p>"},
                       {"/p", "<html><body><object data=f.html><p>fallback</p></object></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 2));
    TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
    const std::vector<tova_pix> objects = ItemsOf(TOVA_HTML_TAG_OBJECT);
    ASSERT_EQ(objects.size(), 1u);
    const tova_pix box = TPageEditor_ElementBoxPix(editor, objects[0]);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, box), TOVA_EDITOR_TYPEID_INLINE);
    const tova_pix content = TPageEditor_CopyOf<TEditorInline>(editor, box).fContent;
    ASSERT_NE(content, tova_pix_nil);
    EXPECT_EQ(TPageEditor_ItemTypeID(editor, content), TOVA_EDITOR_TYPEID_IFRAME);
    EXPECT_TRUE(ItemsOf(TOVA_HTML_TAG_P).empty());
}

// An object's data is asked for as the page names it: its character
// references decoded, as every URL of the page's attributes.
TEST_F(BrowserPageTest, AnObjectsDataIsAskedForWithItsReferencesDecoded)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/f.html", "<p>inside</p>"},
                       {"/p", "<html><body><object data='f.html?x=1&amp;y=2'><p>fallback</p></object></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 3));
    // Asked for once to learn its type, once more by the frame that shows it.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].substr(0, requests[i].find('\r')), "GET /f.html?x=1&y=2 HTTP/1.1") << i;
}

// An object whose picture does not come (the server has none) shows its
// fallback content, not a broken picture, and what that content holds (a
// picture, an inline frame) is asked for and shown as if read so at once;
// the content of an object there that shows its own picture is not.
TEST_F(BrowserPageTest, AnObjectWhosePictureIsMissingShowsItsFallbackContent)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const Bytes gif = Gif(5, 7, 1, -1);
    PageServer server({{"/m.gif", "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n"
                                  "Connection: close\r\n\r\nnot found"},
                       {"/in.gif", std::string(gif.begin(), gif.end())},
                       {"/f.html", "<p>inside</p>"},
                       {"/p", "<html><body><object data=m.gif type=image/gif><p>fallback <img src=in.gif>"
                              "<iframe src=f.html></iframe><object data=in.gif type=image/gif><img src=no.gif>"
                              "</object></p></object></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 4));
    TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
    const std::vector<TEditorImage> images = ImageRecords(editor);
    ASSERT_EQ(images.size(), 2u) << "the fallback's picture and its object's";
    for (const TEditorImage& image : images)
        EXPECT_NE(image.fPageImage, tova_pix_nil);
    TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
    for (tova_pix at = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); at; at = TTree_Next(&depot->fTree, at)) {
        const TURLStringText url(TTree_ReadItem<TPageInclusion>(&depot->fTree, at).fURL);
        EXPECT_EQ(std::string(url.Text(), size_t(url.Length())).find("no.gif"), std::string::npos);
    }
    const tova_pix frame = TTree_FirstChild(&depot->fTree, depot->fFrameRoot);
    ASSERT_NE(frame, tova_pix_nil);
    EXPECT_TRUE(TPageDepot_ReadFrame(depot, frame).fFrameFlag & TOVA_PAGEFRAME_FLAG_COMPLETE)
        << "the fallback's inline frame was read to its end";
    const std::vector<tova_pix> objects = ItemsOf(TOVA_HTML_TAG_OBJECT);
    ASSERT_EQ(objects.size(), 2u) << "the object and the one in its fallback";
    const tova_pix box = TPageEditor_ElementBoxPix(editor, objects[0]);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, box), TOVA_EDITOR_TYPEID_INLINE);
    EXPECT_EQ(TPageEditor_ItemTypeID(editor, TPageEditor_CopyOf<TEditorInline>(editor, box).fContent),
              TOVA_EDITOR_TYPEID_OPENINLINE)
        << "an element box";
    EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P).size(), 1u);
}

// A bgsound is fetched only once the browser has background sound on; the
// host then finds what to play through the element.
TEST_F(BrowserPageTest, ABackgroundSoundIsFetchedOnlyWhenTheBrowserPlaysThem)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/s.mid", "sound"}, {"/p", "<html><head><bgsound src=s.mid></head><body>p</body></html>"}});
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        if (on) {
            EXPECT_EQ(TBrowser_HTMLEnableBGSound(&fBrowser), &fBrowser);
        }
        ASSERT_TRUE(ShowPage(server, "/p", on ? 3 : 1));
        // The elements by a walk of the document tree: one in the head has no layout item.
        TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
        tova_pix sound = tova_pix_nil, body = tova_pix_nil;
        TTreeTraverse walk;
        TTreeTraverse_Initialize(&walk, TPageOutline_Root(outline), TOVA_DOWN);
        tova_pix item = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        for (int32_t steps = 0; steps < 100; ++steps) {
            (void)TTreeTraverse_Next(&walk, &outline->fTree, &item, &direction);
            if (item == tova_pix_nil || (item == TPageOutline_Root(outline) && direction == TOVA_UP))
                break;
            if (direction != TOVA_DOWN)
                continue;
            const int32_t token = TPageOutline_HTMLToken(outline, item);
            sound = token == TOVA_HTML_TAG_BGSOUND ? item : sound;
            body = token == TOVA_HTML_TAG_BODY ? item : body;
        }
        ASSERT_NE(sound, tova_pix_nil);
        EXPECT_EQ(TBrowser_PaneGetBGSoundContent(&fBrowser, fRoot, sound) != nullptr, on);
        EXPECT_EQ(TBrowser_PaneGetBGSoundContent(&fBrowser, fRoot, body), nullptr);
    }
    TBrowser_HTMLDisableBGSound(&fBrowser);
}

}  // namespace
