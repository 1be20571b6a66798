// Browser panes: a page made from its content through the network document,
// the page maker, the depot and the layout.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tova_helperapp.h"

namespace {

// What a viewer window is shown in on the host: values the tests never read.
int gViewerHost[3];

TEST_F(BrowserPageTest, AMarkupContentIsParsedMadeAndLaidOut)
{
    ASSERT_TRUE(Load("<html><head><title>Road</title></head><body><p>Hello <b>there</b></p></body></html>"));
    RunWindow();
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_STARTED);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_NETDOCCHAIN_DONE);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(TBrowserPane_PageDepot(fRoot), &parts->fDepot);
    ASSERT_NE(fRoot->fTitle, nullptr);
    EXPECT_STREQ(fRoot->fTitle, "Road");
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::string tree = Dump(editor, TTree_Root(&editor->fTree));
    EXPECT_NE(tree.find("TEXT"), std::string::npos) << tree;
    // The text was measured in the page's font.
    EXPECT_GT(page_host::gMeasuredBytes, 0);
}

// A page shown while its document arrives is made as far as the data goes
// and then asks for no step until more of it comes: the host's loop sleeps.
// Also when each step of the making goes one item at a time.
TEST_F(BrowserPageTest, APageWaitingForItsDocumentsDataAsksForNoStep)
{
    int32_t& slice = fBrowser.fPageClasses->fTimeSlice;
    const int32_t kept = slice;
    for (const int32_t ms : {kept, 0}) {
        SCOPED_TRACE(ms);
        slice = ms;
        // In a character set given: one told by the bytes waits for more of them.
        TContent* arriving = LoadArriving("about:arriving", TOVA_MIMEID_TEXT_HTML,
                                          "<html><body><p>first</p><p>second", TOVA_CHARSET_SHIFT_JIS);
        ASSERT_NE(arriving, nullptr);
        auto rested = [this] {
            for (int32_t step = 0; step < 400; ++step)
                if (TBrowser_WindowProgress(&fBrowser, fWindow) != 0)
                    return true;
            return false;
        };
        ASSERT_TRUE(rested()) << "the page asks for steps while it waits for data";
        ASSERT_EQ(fRoot->fPageContent, arriving);
        EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_GE(Paragraphs(), 1) << "what came is shown";
        const char more[] = "</p><p>third</p><p>fourth</p>";
        ASSERT_TRUE(TContent_WriteData(arriving, more, int32_t(sizeof(more) - 1)));
        ASSERT_TRUE(rested());
        EXPECT_EQ(Paragraphs(), 4) << "the data that came is made before the pane rests again";
        TContent_EndWrite(arriving);
        RunWindow();
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(Paragraphs(), 4);
    }
    slice = kept;
}

// Data that stops in a paragraph leaves its last line open for what comes
// next: nothing can be formatted meanwhile, and the page asks for no step
// until the rest comes, also behind a script in the paragraph. A slice that
// runs out of time (a clock that moves at every read) asks for the next
// one: the page rests only once another step would change nothing. Once the
// rest has come the page is laid out as one that came at once.
TEST_F(BrowserPageTest, APageWhoseDataStopsInAParagraphAsksForNoStep)
{
    struct Row {
        const char* fName;
        const char* fStart;
    } const rows[] = {
        {"an element closed in the paragraph", "<html><body><p>one<b>two</b>"},
        {"a script in the paragraph", "<html><body><div>one<script>var x = 1;</script>"},
        {"text after a script", "<html><body><div>one<script>var x = 1;</script>two"},
        {"lines before the open one", "<html><body><p style='width:40px'>one two three four five six<b>seven</b>"},
        {"a positioned box before the paragraph",
         "<html><body><div style='position:absolute;top:0'>x <b>y</b> z</div><div style='position:absolute'>w</div>"
         "<p>one<b>two</b>"},
        {"a float in the paragraph",
         "<html><body><p>one<span style='float:left'><b>f</b> <i>g</i> <b>h</b> <i>i</i></span><b>two</b>"},
    };
    const char rest[] = " three</p><p>four</p></body></html>";
    // The page's items, and each paragraph's lines and height.
    const auto laid_out = [this] {
        TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
        std::string out = Dump(editor, TTree_Root(&editor->fTree));
        TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_PARAGRAPH) return 0;
            const TEditorParagraph p = TPageEditor_CopyOf<TEditorParagraph>(editor, pix);
            int32_t lines = 0;
            for (tova_pix l = p.fLineRoot ? TTree_FirstChild(&editor->fTree, p.fLineRoot) : tova_pix_nil; l;
                 l = TTree_Next(&editor->fTree, l))
                ++lines;
            out += " " + std::to_string(lines) + "x" + std::to_string(p.fHeight);
            return 0;
        });
        return out;
    };
    for (const uint32_t tick : {0u, 20u, 30u, 60u, 150u}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.fName) + ", tick " + std::to_string(tick));
            TovaTestClock::Set(0);
            ASSERT_TRUE(Load((std::string(row.fStart) + rest).c_str()));
            RunWindow();
            const std::string whole = laid_out();
            TContent* arriving =
                LoadArriving("about:arriving", TOVA_MIMEID_TEXT_HTML, row.fStart, TOVA_CHARSET_SHIFT_JIS);
            ASSERT_NE(arriving, nullptr);
            TovaTestClock::Set(tick);
            int32_t step = 0;
            while (step < 400 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0)
                ++step;
            ASSERT_LT(step, 400) << "the page asks for steps while its data stalls";
            ASSERT_EQ(fRoot->fPageContent, arriving);
            const std::string rested = laid_out();
            for (int32_t more = 0; more < 20; ++more)
                (void)TBrowser_WindowProgress(&fBrowser, fWindow);
            EXPECT_EQ(laid_out(), rested) << "it rested with formatting left";
            EXPECT_LT(Paragraphs(TOVA_EDITOR_PARA_CLOSED), Paragraphs()) << "the paragraph waits open";
            TovaTestClock::Set(0);
            ASSERT_TRUE(TContent_WriteData(arriving, rest, int32_t(sizeof(rest) - 1)));
            TContent_EndWrite(arriving);
            RunWindow();
            ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
            EXPECT_EQ(laid_out(), whole);
        }
    }
}

// A page aborted, stopped or closed while it is made (a script's load
// replacing it, the renovation of its pane, the inline frame holding it
// going) ends with what was laid out: its open paragraphs are closed and
// nothing of what its parse still ends or adds is appended after them; the
// test kit fails on the editor's failed checks. A stop that keeps the page
// ends its making as well: it only leaves the page to be marked done.
TEST_F(BrowserPageTest, APageEndedWhileMadeAppendsNothingAfterItsCut)
{
    struct Row {
        const char* name;
        const char* tail;  // what comes after the paragraph was laid out
        bool close;        // else stopped with the bits
        uint32_t bits;
        tova_bool keep;
    } const rows[] = {
        {"aborted", "", false, TOVA_PANE_ABORT, tova_false},
        {"aborted, a block after", "<div>block</div>after", false, TOVA_PANE_ABORT, tova_false},
        {"stopped keeping the page, a block after", "<div>block</div>after", false, TOVA_PANE_STOP, tova_true},
        {"closed", "", true, 0, tova_false},
        {"closed, a block after", "<div>block</div>after", true, 0, tova_false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TContent* arriving = LoadArriving("about:arriving", TOVA_MIMEID_TEXT_HTML, "<html><body>first<b>bold",
                                          TOVA_CHARSET_SHIFT_JIS);
        ASSERT_NE(arriving, nullptr);
        for (int32_t step = 0; step < 400 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++step) {
        }
        ASSERT_EQ(fRoot->fPageContent, arriving);
        ASSERT_EQ(Paragraphs(), 1);
        ASSERT_EQ(Paragraphs(TOVA_EDITOR_PARA_CLOSED), 0) << "the paragraph is open while the data comes";
        if (*row.tail)
            (void)TContent_WriteData(arriving, row.tail, int32_t(std::strlen(row.tail)));
        if (row.close) {
            TBrowserPane_Close(fRoot, kBrowserPaneClose_Clear);
            EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_STARTED);
            continue;
        }
        TBrowserPane_ApplyStop(fRoot, row.bits, row.keep);
        EXPECT_EQ((fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) != 0, !row.keep);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_DOCUMENTS_STOPPED) << "its documents read on";
        RunWindow();
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(Paragraphs(), Paragraphs(TOVA_EDITOR_PARA_CLOSED)) << "every paragraph is closed";
    }
}

// A text whose character set its bytes are to tell waits for them without
// asking for steps, and is shown whole once it has come: its wait was no failure.
TEST_F(BrowserPageTest, ATextWaitingForTheBytesThatTellItsCharacterSetRests)
{
    TContent* arriving = LoadArriving("about:arriving.txt", TOVA_MIMEID_TEXT_PLAIN, "the start");
    ASSERT_NE(arriving, nullptr);
    bool rested = false;
    for (int32_t step = 0; step < 200 && !rested; ++step)
        rested = TBrowser_WindowProgress(&fBrowser, fWindow) != 0;
    EXPECT_TRUE(rested);
    ASSERT_EQ(fRoot->fPageContent, arriving);
    const char more[] = " and the end";
    ASSERT_TRUE(TContent_WriteData(arriving, more, int32_t(sizeof(more) - 1)));
    TContent_EndWrite(arriving);
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0);
}

// A shown page is a visit of the window class's store, with the title it gets;
// showing it again moves it to the front.
TEST_F(BrowserPageTest, AShownPageIsRecordedAsAVisitWithItsTitle)
{
    // Each record as "URL[ title] flag", newest first.
    auto visits = [&] {
        std::vector<std::string> seen;
        for (const TBrowserVisitRecord* r = fBrowser.fBrowserWindowClass.fVisits.fFirst; r; r = r->fNext) {
            std::string text(static_cast<const char*>(tova_std_handle_lock(r->fURL)) + TOVA_FIXEDSTRING_TEXT,
                             size_t(TFixedString_Length(r->fURL)));
            tova_std_handle_unlock(r->fURL);
            if (r->fTitle) {
                text += " " + std::string(static_cast<const char*>(tova_std_vhandle_lock(r->fTitle)),
                                          size_t(TString_Length(r->fTitle)));
                tova_std_vhandle_unlock(r->fTitle);
            }
            seen.push_back(text + " " + std::to_string(r->fFlag));
        }
        return seen;
    };
    ASSERT_TRUE(Load("<title>One</title><p>1", nullptr, "about:one"));
    EXPECT_TRUE(visits().empty()) << "a page is visited once it is done";
    RunWindow();
    ASSERT_TRUE(Load("<p>2", nullptr, "about:two"));
    RunWindow();
    EXPECT_EQ(visits(), (std::vector<std::string>{"about:two 1", "about:one One 1"}));
    ASSERT_TRUE(Load("<title>Again</title><p>1", nullptr, "about:one"));
    RunWindow();
    EXPECT_EQ(visits(), (std::vector<std::string>{"about:one Again 1", "about:two 1"}));
    TBrowserVisit_ClearAll(&fBrowser.fBrowserWindowClass.fVisits);

    // A content that came from another address: the address asked for is
    // visited too, without the title.
    ASSERT_TRUE(Load("<title>Landed</title><p>3", nullptr, "about:asked"));
    const TFixedString landed = FixedString_NewCS("about:landed");
    ASSERT_NE(landed, tova_handle_nil);
    TContentSpec_ReplaceURL(TContent_Spec(TBrowserPane_NextContent(fRoot)), landed);
    RunWindow();
    EXPECT_EQ(visits(), (std::vector<std::string>{"about:landed Landed 1", "about:asked 1"}));
    TBrowserVisit_ClearAll(&fBrowser.fBrowserWindowClass.fVisits);

    // A frame's page is not the window's own; a window that defers its
    // loads to the host records only when its visit option asks for it.
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    ASSERT_TRUE(Load("<p>f", frame, "about:frame"));
    RunWindow();
    EXPECT_EQ(visits(), (std::vector<std::string>{"about:frame 0"}));
    TBrowserVisit_ClearAll(&fBrowser.fBrowserWindowClass.fVisits);
    struct Row {
        uint32_t option;
        std::vector<std::string> recorded;
    } const rows[] = {{0, {}}, {TOVA_WINDOW_VISIT_DEFERRED_TOO, {"about:viewed 1"}}};
    fWindow->fWindowFlags |= 0x8;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        fWindow->fVisitOption = row.option;
        ASSERT_TRUE(Load("<p>v", nullptr, "about:viewed"));
        RunWindow();
        EXPECT_EQ(visits(), row.recorded);
        TBrowserVisit_ClearAll(&fBrowser.fBrowserWindowClass.fVisits);
    }
    fWindow->fWindowFlags &= ~0x8u;
    fWindow->fVisitOption = 0;
}

TEST_F(BrowserPageTest, TheDocumentAnswersForItsElementsTextsAndIds)
{
    auto take = [](TString string) {
        std::string text;
        if (string) {
            {
                TovaLocked<const char, TString> locked(string);
                text.assign(locked.get(), size_t(TString_Length(string)));
            }
            tova_std_vhandle_free(string);
        }
        return text;
    };
    TString none = tova_vhandle_nil;
    EXPECT_EQ(TBrowserPane_GetElementById(fRoot, "p", 1, nullptr), tova_pix_nil) << "no document yet";
    EXPECT_EQ(TBrowserPane_GetElementsByTagName(fRoot, "p", 1), nullptr);
    EXPECT_EQ(TBrowserPane_ElementText(fRoot, 1, &none), 0);
    EXPECT_EQ(TBrowserPane_DocMode(fRoot), 2);

    ASSERT_TRUE(Load("<html><body><div id=\"pp\"></div><p id=\"p\" title=\"a&amp;b\" hidden>Hello <b>big</b> world</p>"
                     "<a href=\"x\">go</a></body></html>"));
    RunWindow();
    TString name = tova_vhandle_nil;
    const tova_pix p = TBrowserPane_GetElementById(fRoot, "p", 1, &name);
    ASSERT_NE(p, tova_pix_nil);
    EXPECT_EQ(take(name), "p");
    EXPECT_EQ(TBrowserPane_GetElementById(fRoot, "q", 1, nullptr), tova_pix_nil);
    // Tag names match as the markup's names do (HTML: in any case), in document order.
    for (const auto& [tag, count] : {std::pair<const char*, int32_t>{"P", 1}, {"div", 1}, {"b", 1}, {"span", 0}}) {
        TOutlineNodeList* list = TBrowserPane_GetElementsByTagName(fRoot, tag, int32_t(std::strlen(tag)));
        ASSERT_NE(list, nullptr) << tag;
        EXPECT_EQ(list->fCount, count) << tag;
        if (std::strcmp(tag, "P") == 0) {
            EXPECT_EQ(TOutlineNodeList_NthNode(list, 0), p);
        }
        TOutlineNodeList_Delete(list);
    }

    TString text = tova_vhandle_nil;
    ASSERT_EQ(TBrowserPane_ElementText(fRoot, p, &text), 1);
    EXPECT_EQ(take(text), "Hello big world");
    // The public forms forward only with a text, and read an element or a focus target's element.
    EXPECT_EQ(TBrowser_PaneGetElementByID(&fBrowser, fRoot, "p", 1, nullptr), p);
    EXPECT_EQ(TBrowser_PaneGetElementByID(&fBrowser, fRoot, "p", 0, nullptr), tova_pix_nil);
    EXPECT_EQ(TBrowser_PaneGetElementsByTagName(&fBrowser, fRoot, nullptr, 1), nullptr);
    ASSERT_EQ(TBrowser_PaneElementContentToStringX(&fBrowser, fRoot, p, &text, 1), 1);
    EXPECT_EQ(take(text), "Hello big world");
    EXPECT_EQ(TBrowser_PaneElementContentToStringX(&fBrowser, fRoot, p, nullptr, 1), 0);
    const TPageFocusState* focus = TPageDepot_KeptFocusState(fRoot);
    ASSERT_NE(focus, nullptr);
    ASSERT_GT(focus->fMadeCount, 0);
    ASSERT_EQ(TBrowser_PaneElementContentToStringX(&fBrowser, fRoot, uintptr_t(&focus->fMade[0]), &text, 0), 1);
    EXPECT_EQ(take(text), "go");
    TPageFocusTarget stray{};
    EXPECT_EQ(TBrowser_PaneElementContentToStringX(&fBrowser, fRoot, uintptr_t(&stray), &text, 0), 0)
        << "a target of no page of the pane";

    struct Row {
        const char* name;
        int32_t answer;
        bool hasString;
        const char* value;
    };
    const Row rows[] = {
        {"title", 1, true, "a&b"},
        {"hidden", 1, false, ""},
        {"lang", 0, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TString value = tova_vhandle_nil;
        EXPECT_EQ(TBrowserPane_ElementAttrValue(fRoot, p, row.name, int32_t(std::strlen(row.name)), -1, -1, &value),
                  row.answer);
        EXPECT_EQ(value != tova_vhandle_nil, row.hasString);
        EXPECT_EQ(take(value), row.value);
    }
    EXPECT_EQ(TBrowserPane_DocMode(fRoot), 1) << "no doctype: quirks";

    TNetDoc* doc = TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent;
    EXPECT_FALSE(TBrowserPane_HoldsSubFrames(fRoot)) << "an HTML document that does not say so";
    doc->fFlag |= 0x100000;
    EXPECT_TRUE(TBrowserPane_HoldsSubFrames(fRoot));
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_FRAMESET, 0);
    EXPECT_FALSE(TBrowserPane_HoldsSubFrames(fRoot)) << "never a frameset";
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_FRAMESET);
    doc->fFlag &= ~0x100000u;
}

// The window answers a location asked of it while its page may still come:
// once the host let the load start, and no longer when the host refused it
// or no channel serves its URL.
TEST_F(BrowserPageTest, AWindowAnswersTheLocationAskedOnlyWhileItsPageMayCome)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string path = BrowserTestDir() + "asked_page.html";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<p>shown</p>", file);
    std::fclose(file);
    const std::string shown = "file://" + path;
    struct Row {
        const char* url;
        int32_t answer;
        bool answered;  // the window answers the URL asked after the host's word
    };
    const Row rows[] = {
        {"file:///nowhere/next.html", 1, true},
        {"file:///nowhere/refused.html", 0, false},
        {"data:text/html,x", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, shown.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1),
                  1);
        (void)RunBrowser();
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, row.url, nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        bool loads = false;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            TBrowserReply reply{};
            TBrowserReply_Initialize(&reply, command);
            if (command->fType == TOVA_BROWSER_CMD_LOAD) {
                loads = true;
                reply.fAnswer = row.answer;
            }
            (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
            TBrowser_CommandDrop(&fBrowser, command);
        }
        ASSERT_TRUE(loads);
        EXPECT_EQ(std::string(TBrowser_WindowRootPaneURL(&fBrowser, fWindow)), row.answered ? row.url : shown);
        (void)RunBrowser();
    }
    std::remove(path.c_str());
}

TEST_F(BrowserPageTest, AWindowLocationIsLoadedThroughTheHostsYesAndItsChannel)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_ABOUT, TBrowser_AboutChannel(&fBrowser)));
    const std::string path = BrowserTestDir() + "road_page.html";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<html><head><title>From a file</title></head><body><ul><li>one<li>two</ul></body></html>", file);
    std::fclose(file);
    for (const std::string& url : {std::string("about:blank"), "file://" + path}) {
        SCOPED_TRACE(url);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        // Asked, started, switched and ended, in that order.
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), TOVA_BROWSER_CMD_LOAD);
        EXPECT_NE(std::find(codes.begin(), codes.end(), TOVA_BROWSER_CMD_DOCPROGRESS), codes.end());
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0);
        ASSERT_NE(fRoot->fPageContent, nullptr);
        TURLStringText shown(TContent_URL(fRoot->fPageContent));
        EXPECT_EQ(std::string(shown.Text(), size_t(shown.Length())), url);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_NE(TBrowserPane_PageParts(fRoot), nullptr);
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
        EXPECT_STREQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), url.c_str());
    }
    EXPECT_STREQ(TBrowser_WindowRootPaneTitle(&fBrowser, fWindow), "From a file");
    std::remove(path.c_str());
}

// A location read in the browser's language set (charset -1) is asked for in
// that set's own charset; a language set outside the known ones has none, and
// its location is asked for in US-ASCII, as for the sets without one of their
// own, where a charset of -1 would reach the URL as no charset at all.
TEST_F(BrowserPageTest, ALocationInALanguageSetWithoutACharsetIsAskedForInUSASCII)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_ABOUT, TBrowser_AboutChannel(&fBrowser)));
    const int32_t kept = fBrowser.fLanguageSet;
    struct Row {
        int32_t langset, url_charset;
    } const rows[] = {
        {1, TOVA_CHARSET_SHIFT_JIS}, {15, TOVA_CHARSET_UTF_8}, {7, TOVA_CHARSET_US_ASCII},
        {16, TOVA_CHARSET_US_ASCII}, {-3, TOVA_CHARSET_US_ASCII}, {INT32_MAX, TOVA_CHARSET_US_ASCII},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.langset);
        fBrowser.fLanguageSet = row.langset;
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
        ASSERT_NE(fRoot->fPageContent, nullptr);
        EXPECT_EQ(TContent_URLCharSet(fRoot->fPageContent), row.url_charset);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    }
    fBrowser.fLanguageSet = kept;
}

TEST_F(BrowserPageTest, AFragmentLinkMovesWithinThePageAndAnotherPageIsAHistoryStep)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string path = BrowserTestDir() + "road_fragment.html";
    const std::string other = BrowserTestDir() + "road_fragment_other.html";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<html><body>", file);
    for (int i = 0; i < 80; ++i) std::fputs("<p>filler line</p>", file);
    std::fputs("<p id=\"sec\">here</p></body></html>", file);
    std::fclose(file);
    file = std::fopen(other.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<html><body>other</body></html>", file);
    std::fclose(file);
    const std::string url = "file://" + path;
    ASSERT_TRUE(Visit(url));
    TContent* shown = fRoot->fPageContent;
    ASSERT_NE(shown, nullptr);
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->fScrollY, 0);

    // Which requests may move within the shown page: only one for another place of it.
    // A container's part (a multipart type) is the same document by its
    // reference instead, a fragment or not; a request of another serial never is.
    const int32_t html = TContent_ContentType(shown);
    struct Case {
        const char* href;
        uint32_t by, flag;
        int32_t type;
        int32_t serial;  // added to the request's serial
        bool same;
    } cases[] = {
        {"#sec", 0, 0, html, 0, true},
        {"", 0, 0, html, 0, false},                        // no fragment: the page again
        {"#sec", 0, 0x1u, html, 0, false},                 // typed by the user: fetched again
        {"#sec", TOVA_CONTENT_BY_MULTICONTENT_ROOT, 0, html, 0, false},  // a renovation re-makes the page
        {"road_fragment_other.html#sec", 0, 0, html, 0, false},
        {"#sec", 0, 0, html, 1, false},                    // another serial
        {"", 0, 0, TOVA_MIMEID_MULTIPART_RELATED, 0, true},
        {"", TOVA_CONTENT_BY_PROGRAM, 0, TOVA_MIMEID_MULTIPART_RELATED, 0, false},  // a program's request without a place
        {"", 0x10000u, 0, TOVA_MIMEID_MULTIPART_RELATED, 0, false},  // a reload
        {"", TOVA_CONTENT_BY_MULTICONTENT_ROOT, 0x500u, TOVA_MIMEID_MULTIPART_RELATED, 0, true},
        {"", 0, 0, TOVA_MIMEID_MULTIPART_RELATED, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.href) + " by " + std::to_string(c.by) + " type " + std::to_string(c.type));
        TContentRequest request;
        ASSERT_TRUE(PageRequest(fRoot, c.href, c.by, c.flag, &request));
        request.fRequestID += c.serial;
        TContent_SetContentType(shown, c.type, tova_true);
        EXPECT_EQ(bool(TBrowserPane_IsSameDocument(fRoot, &request)), c.same);
        TContentRequest_Tidy(&request);
    }
    TContent_SetContentType(shown, html, tova_true);

    TContentRequest request;
    ASSERT_TRUE(PageRequest(fRoot, "#sec", 0, 0, &request));
    ASSERT_EQ(TBrowserPane_RequestLocation(fRoot, fRoot, &request, nullptr, nullptr), 0);
    TContentRequest_Tidy(&request);
    const std::vector<int32_t> codes = RunBrowser();
    // The host was asked, and its yes moved the view without a new content.
    EXPECT_EQ(codes.front(), TOVA_BROWSER_CMD_LOAD);
    EXPECT_NE(std::find(codes.begin(), codes.end(), TOVA_BROWSER_CMD_CONTENTCHANGED), codes.end());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0);
    EXPECT_EQ(fRoot->fPageContent, shown);
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr);
    EXPECT_TRUE(TString_IsEqualCS(TContent_Fragment(shown), "#sec"));
    EXPECT_GT(layout->fScrollY, 0);
    EXPECT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), url + "#sec");
    const char* back = nullptr;
    ASSERT_TRUE(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, -1, &back, nullptr));
    EXPECT_EQ(std::string(back), url);

    // A link to another page is fetched, and is one more step of the history.
    ASSERT_TRUE(PageRequest(fRoot, "road_fragment_other.html", 0, 0, &request));
    ASSERT_EQ(TBrowserPane_RequestLocation(fRoot, fRoot, &request, nullptr, nullptr), 0);
    TContentRequest_Tidy(&request);
    RunBrowser();
    EXPECT_NE(fRoot->fPageContent, shown);
    EXPECT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), "file://" + other);
    EXPECT_TRUE(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, -2, nullptr, nullptr));
    EXPECT_FALSE(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, -3, nullptr, nullptr));
    std::remove(path.c_str());
    std::remove(other.c_str());
}

// A viewer window defers its loads: the host hears the location (code 34)
// with the URL, and the data and method of a form, while the pane and the
// caller's request stay as they were; the host's own load then shows the page.
TEST_F(BrowserPageTest, AViewerWindowHandsItsLoadsToTheHostWhoseLoadShowsThePage)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string path = BrowserTestDir() + "road_viewer.html";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<html><body>viewer</body></html>", file);
    std::fclose(file);
    const std::string url = "file://" + path;
    TBrowserWindow* viewer = TBrowser_NewViewerWindow(&fBrowser, &gViewerHost[0], &gViewerHost[1], &gViewerHost[2]);
    ASSERT_NE(viewer, nullptr);
    TBrowserPane* pane = TBrowser_WindowRootPane(&fBrowser, viewer);
    const struct {
        int32_t method;
        const char* data;
    } rows[] = {{TOVA_CONTENT_METHOD_GET, nullptr}, {TOVA_CONTENT_METHOD_POST, "a=1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        TURLString address = FixedString_NewSS(url.data(), int32_t(url.size()));
        ASSERT_NE(address, tova_handle_nil);
        TContentRequest request;
        ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, row.method, tova_handle_nil,
                                              address, TOVA_CHARSET_UTF_8, nullptr),
                  TOVA_E_OK);
        (void)TFixedString_Delete(address);
        if (row.data) {
            ASSERT_TRUE(TContentRequest_SetPostData(&request, TOVA_CONTENT_POST_URLENCODED, row.data, 3));
        }
        ASSERT_EQ(TBrowserPane_RequestLocation(pane, pane, &request, nullptr, nullptr), 0);
        EXPECT_TRUE(TContentRequest_URL(&request)) << "the request stays the caller's";
        TBrowserCommand command;
        ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &command));
        EXPECT_EQ(TBrowserCommandQueue_Count(&fBrowser.fCommandQueue), 0) << "no load command";
        EXPECT_EQ(command.fType, TOVA_BROWSER_CMD_SETLOCATION);
        EXPECT_EQ(command.fPane, pane);
        EXPECT_TRUE(TFixedString_IsEqualSS(command.fURL, url.data(), int32_t(url.size())));
        EXPECT_EQ(command.u.fNotice.fWords[1], 1) << "the pane's own load";
        EXPECT_EQ(command.u.fNotice.fWords[0], row.data ? TOVA_CONTENT_METHOD_POST : 0);
        EXPECT_EQ(command.u.fNotice.fPost, TContentRequest_PostData(&request));
        EXPECT_EQ(TBrowserPane_NextContent(pane), nullptr);
        EXPECT_EQ(viewer->fDocumentProgress, 0);
        TContentRequest_Tidy(&request);
        ASSERT_EQ(TBrowserPane_LoadLocation(pane, command.fURL, command.u.fNotice.fWords[0], command.u.fNotice.fPost,
                                            TOVA_CONTENT_BY_LOCATION),
                  0);
        TBrowserCommand_Tidy(&command);
        const std::vector<int32_t> codes = RunBrowser();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), TOVA_BROWSER_CMD_LOAD);
        ASSERT_NE(pane->fPageContent, nullptr);
        EXPECT_TRUE(TFixedString_IsEqualSS(TContent_URL(pane->fPageContent), url.data(), int32_t(url.size())));
    }
    TBrowser_WindowDelete(&fBrowser, viewer);
    std::remove(path.c_str());
}

// The host's answers reach what waits for them: a cookie let in is stored in
// the jar that asked (the browser's own when none is named), the script word
// of the pane's depot says allowed or refused, and a virus notice ends the
// wait of the pane's document or of the page's inclusions. Questions nobody
// answers are refused, so nothing waits for ever.
TEST_F(BrowserPageTest, TheHostsAnswersReachTheCookieJarTheScriptWordAndWhatWaitsForAVirusAnswer)
{
    ASSERT_TRUE(Load("<html><body><p>answers</p></body></html>"));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    ASSERT_NE(fRoot->fParts, nullptr);
    TNetDoc* doc = fRoot->fParts->fNetDocs.fCurrent;
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(fBrowser.fHTTPChannel, nullptr);
    THTTPCookieStore* jar = &fBrowser.fHTTPChannel->fStreamClass.fCookieStore;
    const char kSite[] = "http://cookies.test/";
    const TFixedString site = FixedString_NewCS(kSite);
    ASSERT_NE(site, tova_handle_nil);
    auto cookies = [&] {
        int32_t length = 0;
        const TString text = THTTPCookieStore_MakeCookiesString(jar, kSite, int32_t(sizeof kSite - 1), tova_false,
                                                                &length);
        std::string out;
        if (text) {
            out.assign(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(length));
            tova_std_vhandle_unlock(text);
            tova_std_vhandle_free(text);
        }
        return out;
    };
    constexpr int32_t kUnanswered = -100;
    TContent gone{};  // a content that no document of the pane reads
    struct Row {
        const char* name;
        std::function<int32_t()> post;
        int32_t answer;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"cookie let in", [&] { return TBrowser_PostCookieDialog(&fBrowser, jar, site, "a=1", 3); }, 1,
         [&] { EXPECT_EQ(cookies(), "a=1"); }},
        {"cookie refused", [&] { return TBrowser_PostCookieDialog(&fBrowser, jar, site, "b=2", 3); }, 0,
         [&] { EXPECT_EQ(cookies(), "a=1"); }},
        {"cookie of no named jar", [&] { return TBrowser_PostCookieDialog(&fBrowser, nullptr, site, "c=3", 3); }, 1,
         [&] { EXPECT_NE(cookies().find("c=3"), std::string::npos); }},
        {"scripts allowed", [&] { return TBrowser_PostScriptDialog(&fBrowser, fRoot); }, 1,
         [&] { EXPECT_EQ(depot->fScriptPermission, uint32_t(TOVA_DEPOT_SCRIPTS_ALLOWED)); }},
        {"scripts unanswered", [&] { return TBrowser_PostScriptDialog(&fBrowser, fRoot); }, kUnanswered,
         [&] { EXPECT_EQ(depot->fScriptPermission, uint32_t(TOVA_DEPOT_SCRIPTS_REFUSED)); }},
        {"document's virus answered",
         [&] {
             doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_WAIT_ANSWER;
             return TBrowser_PostVirusDetected(&fBrowser, 0, fRoot, doc->fContent, 0, 3);
         },
         1, [&] { EXPECT_EQ(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_WAIT_ANSWER, 0u); }},
        {"document's virus unanswered",
         [&] {
             doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_WAIT_ANSWER;
             return TBrowser_PostVirusDetected(&fBrowser, 0, fRoot, nullptr, 0, 3);
         },
         kUnanswered, [&] { EXPECT_EQ(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_WAIT_ANSWER, 0u); }},
        {"a late answer for a document no longer read",
         [&] {
             doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_WAIT_ANSWER;
             return TBrowser_PostVirusDetected(&fBrowser, 0, fRoot, &gone, 0, 3);
         },
         TOVA_NETDOC_VIRUS_ANSWER_SHOW,
         [&] {
             EXPECT_NE(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_WAIT_ANSWER, 0u) << "the page shown still waits";
             doc->fVirusCheckFlag &= ~TOVA_NETDOC_VIRUS_WAIT_ANSWER;
         }},
        {"inclusions' virus: no more notices",
         [&] {
             depot->fScriptPermission = 0;
             depot->fVirusCheckFlag |= TOVA_DEPOT_VIRUS_NOTICE_PENDING;
             return TBrowser_PostVirusDetected(&fBrowser, 1, fRoot, nullptr, site.fId, 3);
         },
         11,
         [&] {
             EXPECT_EQ(depot->fVirusCheckFlag & TOVA_DEPOT_VIRUS_NOTICE_PENDING, 0u);
             EXPECT_NE(depot->fVirusCheckFlag & TOVA_DEPOT_VIRUS_NO_MORE_NOTICES, 0u) << "the depot heard 11";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TakeNotices();
        ASSERT_EQ(row.post(), 1);
        TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(AnswerOrDrop(&fBrowser, command, row.answer, row.answer == kUnanswered), 1);
        EXPECT_TRUE(TBrowserCommand_IsTidied(command));
        row.check();
    }
    (void)TFixedString_Delete(site);
    TakeNotices();
}

// A page far taller than the view whose last paragraph is named "sec".
std::string PageNamingItsEnd()
{
    std::string html = "<html><body>";
    for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
    return html + "<p id=\"sec\">here</p></body></html>";
}

// An entry of the window's bag that no list holds, keeping the place 37 down; nil without memory.
tova_pix EntryKeptAt37(TBrowserHistory* history)
{
    const tova_pix entry = iTBrowserHistory_NewEntry(history);
    if (entry) {
        Entry(*history, entry)->fHasPosition = tova_true;
        Entry(*history, entry)->fPosY = 37;
    }
    return entry;
}

// Moves the pane to the place `href` names in its shown content, taken as
// of that type, as a link or a step through the history to `entry` asks,
// renovated or not: no new content comes, and the pane holds no entry after.
void MoveWithin(TBrowserPane* pane, TContent* shown, const char* href, int32_t type, tova_pix entry, bool renovated)
{
    TContentRequest request;
    const uint32_t by = (entry ? uint32_t(TOVA_CONTENT_BY_HISTORY_FORWARD) : 0u) |
                        (renovated ? uint32_t(TOVA_CONTENT_BY_MULTICONTENT_ROOT) : 0u);
    ASSERT_TRUE(PageRequest(pane, href, by, 0x2u, &request));
    TContent_SetContentType(shown, type, tova_true);
    tova_bool taken = tova_true;
    EXPECT_EQ(TBrowserPane_StartRequest(pane, &request, nullptr, entry, &taken), 0);
    TContentRequest_Tidy(&request);
    EXPECT_FALSE(taken) << "no new content";
    EXPECT_EQ(pane->fHistoryEntry, tova_pix_nil);
}

// A move within a page keeps the page as it is made and shows the named place, or the place a history step kept, at
// once, whatever kind of document it is; a renovated markup page is made again and keeps its place.
TEST_F(BrowserPageTest, AMoveWithinAPageKeepsItAndShowsTheNamedPlaceOrTheKeptOneAtOnce)
{
    const std::string html = PageNamingItsEnd();
    ASSERT_TRUE(LoadFilePage("road_move.gif", Gif(2, 2, 1, 0), "road_move.html", html.c_str()));
    TContent* shown = fRoot->fPageContent;
    ASSERT_NE(shown, nullptr);
    struct Row {
        const char* name;
        int32_t type;
        bool history;
        bool renovated;
        int32_t y;  // where the view ends, -1 the named place
    } const rows[] = {
        {"a link in a markup page", TOVA_MIMEID_TEXT_HTML, false, false, -1},
        {"a history step in a markup page", TOVA_MIMEID_TEXT_HTML, true, false, 37},
        {"a link in a plain text", TOVA_MIMEID_TEXT_PLAIN, false, false, 20},
        {"a history step in a plain text", TOVA_MIMEID_TEXT_PLAIN, true, false, 37},
        {"a link in a renovated markup page", TOVA_MIMEID_TEXT_HTML, false, true, 20},
    };
    int32_t named = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(TBrowserPane_PageLayout(fRoot), nullptr);
        (void)TPageLayout_ScrollTo(TBrowserPane_PageLayout(fRoot), 0, 20, tova_false);
        ASSERT_EQ(TBrowserPane_PageLayout(fRoot)->fScrollY, 20);
        // An entry of the window's bag that no list holds: the move goes nowhere.
        const tova_pix entry = EntryKeptAt37(&fWindow->fHistory);
        ASSERT_NE(entry, tova_pix_nil);
        MoveWithin(fRoot, shown, "#sec", row.type, row.history ? entry : tova_pix_nil, row.renovated);
        EXPECT_EQ(!(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE), row.renovated) << "made again";
        if (!row.renovated) {
            const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
            if (row.y < 0) {
                EXPECT_GT(layout->fScrollY, 20) << "at once";
            } else {
                EXPECT_EQ(layout->fScrollY, row.y) << "at once";
            }
        }
        const std::vector<int32_t> codes = RunBrowser();
        iTBrowserHistory_FreeEntryItem(&fWindow->fHistory, entry);
        EXPECT_NE(std::find(codes.begin(), codes.end(), TOVA_BROWSER_CMD_CONTENTCHANGED), codes.end());
        EXPECT_EQ(fRoot->fPageContent, shown);
        const int32_t y = TBrowserPane_PageLayout(fRoot)->fScrollY;
        if (row.y < 0) {
            EXPECT_GT(y, 20) << "the named place";
            named = y;
        } else {
            EXPECT_EQ(y, row.y);
        }
    }
    EXPECT_GT(named, 37);
    TContent_SetContentType(shown, TOVA_MIMEID_TEXT_HTML, tova_true);
    std::remove((BrowserTestDir() + "road_move.html").c_str());
    std::remove((BrowserTestDir() + "road_move.gif").c_str());
}

// The older handsets' moves within a document: a markup page stays as it is
// made and goes to the named place, a step through the history reaching
// its entry stays where it is shown (the newest build goes to the place the
// entry kept); a deck (a WML type) is made again at the place the pane was
// at, and one made again by renovation keeps its history step.
TEST_F(BrowserPageTest, TheOlderHandsetsMoveWithinAPageTheirOwnWay)
{
    const std::string html = PageNamingItsEnd();
    ASSERT_TRUE(LoadFilePage("road_older_move.gif", Gif(2, 2, 1, 0), "road_older_move.html", html.c_str()));
    TContent* shown = fRoot->fPageContent;
    ASSERT_NE(shown, nullptr);
    fBrowser.fPaneSteps = TOVA_PANE_STEPS_OLDER;
    struct Row {
        const char* name;
        int32_t type;
        bool history;
        bool renovated;
        bool made_again;
        const char* href;
        int32_t steps;  // history entries added
        int32_t y;      // where the view ends, -1 the named place
        bool stored;    // the current entry holds the place the pane was at
    } const rows[] = {
        {"a link in a markup page", TOVA_MIMEID_TEXT_HTML, false, false, false, "#sec", 1, -1, false},
        {"a history step in a markup page", TOVA_MIMEID_TEXT_HTML, true, false, false, "#sec", 0, 20, true},
        {"a link in a deck", TOVA_MIMEID_WML, false, false, true, "#card", 1, 20, false},
        {"a deck made again", TOVA_MIMEID_WML, false, true, true, "#other", 0, 20, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(TBrowserPane_PageLayout(fRoot), nullptr);
        (void)TPageLayout_ScrollTo(TBrowserPane_PageLayout(fRoot), 0, 20, tova_false);
        ASSERT_EQ(fRoot->fScrollY, 20);
        // The newest build would go to the place this entry keeps.
        const tova_pix entry = EntryKeptAt37(&fWindow->fHistory);
        ASSERT_NE(entry, tova_pix_nil);
        const int32_t length = fWindow->fHistory.fLength;
        MoveWithin(fRoot, shown, row.href, row.type, row.history ? entry : tova_pix_nil, row.renovated);
        EXPECT_EQ(fWindow->fHistory.fLength, length + row.steps);
        EXPECT_EQ(!(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE), row.made_again) << "made again";
        int32_t stored_x = -1, stored_y = -1;
        const bool stored =
            iTBrowserHistory_EntryPosition(&fWindow->fHistory, fWindow->fHistory.fCurrentEntry, &stored_x, &stored_y);
        EXPECT_EQ(stored && stored_y == 20, row.stored) << "stored " << stored << " at " << stored_y;
        const std::vector<int32_t> codes = RunBrowser();
        iTBrowserHistory_FreeEntryItem(&fWindow->fHistory, entry);
        EXPECT_NE(std::find(codes.begin(), codes.end(), TOVA_BROWSER_CMD_CONTENTCHANGED), codes.end());
        EXPECT_EQ(fRoot->fPageContent, shown);
        if (row.y < 0) {
            EXPECT_GT(TBrowserPane_PageLayout(fRoot)->fScrollY, 20) << "the named place";
        } else {
            EXPECT_EQ(TBrowserPane_PageLayout(fRoot)->fScrollY, row.y) << "where the pane was";
        }
    }
    fBrowser.fPaneSteps = TOVA_PANE_STEPS_NEWEST;
    TContent_SetContentType(shown, TOVA_MIMEID_TEXT_HTML, tova_true);
    std::remove((BrowserTestDir() + "road_older_move.html").c_str());
    std::remove((BrowserTestDir() + "road_older_move.gif").c_str());
}

TEST_F(BrowserPageTest, AnUnknownSchemeIsToldToTheHostAndLoadsNothing)
{
    EXPECT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "nosuch:thing", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 0);
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_EQ(codes, std::vector<int32_t>{TOVA_BROWSER_CMD_ERRORNOTICE});
    EXPECT_EQ(fRoot->fPageContent, nullptr);
}

// The page maker's say on a load the host allowed: what it answers, the URLs it saw.
struct LoaderVerdict {
    int32_t fResult = 0;
    tova_bool fApproved = tova_true;
    std::vector<std::string> fSeen;
};
LoaderVerdict* gLoader = nullptr;
int32_t VetLoad(TPageMaker*, void* pane, TContentRequest* request, const TRequestOrigin*, tova_bool* out_approved)
{
    EXPECT_NE(pane, nullptr);
    TURLStringText url(TContentRequest_URL(request));
    gLoader->fSeen.emplace_back(url.Text(), size_t(url.Length()));
    *out_approved = gLoader->fApproved;
    return gLoader->fResult;
}

TEST_F(BrowserPageTest, ThePageMakerMayTurnDownALoadTheHostAllowed)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_ABOUT, TBrowser_AboutChannel(&fBrowser)));
    TPageMakerClass* maker = TBrowser_DefaultPageMakerClass(&fBrowser);
    ASSERT_NE(maker, nullptr);
    LoaderVerdict verdict;
    gLoader = &verdict;
    maker->fLoaderHook = VetLoad;
    const struct {
        const char* name;
        int32_t result;
        tova_bool approved;
        bool loaded;
    } cases[] = {
        {"approved", 0, tova_true, true},
        {"turned down", 0, tova_false, false},
        {"no memory", TOVA_E_NOMEM, tova_true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        verdict.fResult = c.result;
        verdict.fApproved = c.approved;
        verdict.fSeen.clear();
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(verdict.fSeen, std::vector<std::string>{"about:blank"});
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_CONTENTCHANGED) > 0, c.loaded);
        EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr);
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    }
    maker->fLoaderHook = nullptr;
    gLoader = nullptr;
}

// A saved file's text as the pane's next content, ended, with the response
// header its channel gave it; false when it could not be made.
bool WriteSavedContent(TBrowserPane* pane, const char* address, int32_t type, const std::string& text,
                       const char* header)
{
    const TFixedString url = FixedString_NewCS(address);
    const TString written = String_NewSS(text.data(), int32_t(text.size()));
    const bool loaded = url && written && TBrowserPane_LoadString(pane, url, type, written, -1, 0);
    if (url)
        (void)TFixedString_Delete(url);
    if (written)
        tova_std_vhandle_free(written);
    TContent* content = loaded ? TBrowserPane_NextContent(pane) : nullptr;
    if (!content)
        return false;
    TContentCoreSpec_SetHeader(content->fContentSpec->fCoreSpec, String_NewCS(header));
    TContent_EndWrite(content);
    return true;
}

// A saved page shows the part its start parameter names, made into a page
// under that part's location; a related content whose type parameter is no
// known type fails with -596.
TEST_F(BrowserPageTest, AMultipartContentShowsItsRootPart)
{
    // Each content arrives with its response header, as from a file or a server.
    const struct {
        const char* name;
        int32_t type;
        const char* header;
        const char* text;
        const char* shown;  // none: the load fails
        const char* title;
    } cases[] = {
        {"saved page", TOVA_MIMEID_RFC822, "Content-Type: message/rfc822\r\n",
         "Content-Type: multipart/related; boundary=b; start=\"<r@x>\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain\r\n\r\nnot this\r\n"
         "--b\r\nContent-Type: text/html\r\nContent-ID: <r@x>\r\nContent-Location: http://x.test/saved.html\r\n\r\n"
         "<html><head><title>Saved</title></head><body>kept</body></html>\r\n--b--\r\n",
         "http://x.test/saved.html", "Saved"},
        {"mixed", TOVA_MIMEID_MULTIPART_MIXED, "Content-Type: multipart/mixed; boundary=b\r\n",
         "--b\r\nContent-Type: text/html\r\n\r\n<title>First</title>\r\n--b--\r\n", "about:parts", "First"},
        {"a message as the first part", TOVA_MIMEID_MULTIPART_MIXED, "Content-Type: multipart/mixed; boundary=b\r\n",
         "--b\r\nContent-Type: message/rfc822\r\n\r\n"
         "Subject: s\r\nContent-Type: text/html\r\n\r\n<title>Inner</title>\r\n--b--\r\n",
         "about:parts", "Inner"},
        {"related of an unknown type", TOVA_MIMEID_MULTIPART_RELATED,
         "Content-Type: multipart/related; boundary=b; type=\"x-unknown/none\"\r\n", "--b\r\n\r\nx\r\n--b--\r\n",
         nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteSavedContent(fRoot, "about:parts", c.type, c.text, c.header));
        const std::vector<int32_t> codes = RunBrowser();
        ASSERT_NE(fRoot->fPageContent, nullptr);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), c.shown ? 0 : 1);
        if (!c.shown) {
            EXPECT_EQ(TContent_ContentType(fRoot->fPageContent), c.type);
            EXPECT_EQ(TContent_ErrorCode(fRoot->fPageContent), -596);
            continue;
        }
        TURLStringText shown(TContent_URL(fRoot->fPageContent));
        EXPECT_EQ(std::string(shown.Text(), size_t(shown.Length())), c.shown);
        EXPECT_EQ(TContent_ContentType(fRoot->fPageContent), TOVA_MIMEID_TEXT_HTML);
        EXPECT_NE(TBrowserPane_PageParts(fRoot), nullptr) << "the part is made into a page";
        EXPECT_STREQ(TBrowser_WindowRootPaneTitle(&fBrowser, fWindow), c.title);
    }
}

// A multipart document that is still arriving shows nothing until it is
// whole, and asks for no step meanwhile: its data, not the pane, brings the
// next one, and the host's loop sleeps instead of turning over at once.
TEST_F(BrowserPageTest, AMultipartDocumentArrivingAsksForNoStep)
{
    TContent* arriving = LoadArriving("about:parts", TOVA_MIMEID_MULTIPART_MIXED,
                                      "--b\r\nContent-Type: text/html\r\n\r\n<title>First</title>");
    ASSERT_NE(arriving, nullptr);
    TContentCoreSpec_SetHeader(arriving->fContentSpec->fCoreSpec,
                               String_NewCS("Content-Type: multipart/mixed; boundary=b\r\n"));
    bool rested = false;
    for (int32_t step = 0; step < 200 && !rested; ++step)
        rested = TBrowser_WindowProgress(&fBrowser, fWindow) != 0;
    EXPECT_TRUE(rested) << "the pane asks for steps while the document arrives";
    ASSERT_EQ(fRoot->fPageContent, arriving);
    const char rest[] = "\r\n--b--\r\n";
    ASSERT_TRUE(TContent_WriteData(arriving, rest, int32_t(sizeof(rest) - 1)));
    TContent_EndWrite(arriving);
    RunBrowser();
    EXPECT_STREQ(TBrowser_WindowRootPaneTitle(&fBrowser, fWindow), "First");
}

// A related content's start parameter is looked for among its own parts
// only: one naming no part (a file or a server's address) fails the load
// and fetches nothing, as a saved page takes nothing from outside itself.
TEST_F(BrowserPageTest, ARelatedContentsStartNamingNoPartFetchesNothing)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string outside = "file://" + WriteTempFile("related_outside.html", "<title>Outside</title>");
    const std::string folder = outside.substr(0, outside.rfind('/') + 1);
    for (const std::string& start : {outside, std::string("<none@x>")}) {
        SCOPED_TRACE(start);
        const std::string saved = "Content-Type: multipart/related; boundary=b; start=\"" + start +
                                  "\"\r\n\r\n--b\r\nContent-Type: text/html\r\n"
                                  "Content-Location: http://x.test/saved.html\r\n\r\n<title>Saved</title>\r\n--b--\r\n";
        ASSERT_TRUE(WriteSavedContent(fRoot, (folder + "saved.mht").c_str(), TOVA_MIMEID_RFC822, saved,
                                      "Content-Type: message/rfc822\r\n"));
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 1);
        EXPECT_STRNE(TBrowser_WindowRootPaneTitle(&fBrowser, fWindow), "Outside");
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    }
}

// A saved page's images come from the saved file itself: by their Content-ID
// (cid:) or their Content-Location; nothing goes to the network for them.
TEST_F(BrowserPageTest, ASavedPagesImagesComeFromItsOwnParts)
{
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const Bytes gif = Gif(8, 4, 2, 0);
    std::string quoted;
    for (uint8_t byte : gif) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "=%02X", byte);
        quoted += hex;
    }
    const std::string saved =
        "Content-Type: multipart/related; boundary=b; type=\"text/html\"\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\nContent-Location: http://x.test/saved.html\r\n\r\n"
        "<html><body><p><img src=\"cid:pic@x\"><img src=\"http://x.test/two.gif\"></p></body></html>\r\n"
        "--b\r\nContent-Type: image/gif\r\nContent-ID: <pic@x>\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
        quoted + "\r\n--b\r\nContent-Type: image/gif\r\nContent-Location: http://x.test/two.gif\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quoted + "\r\n--b--\r\n";
    // The header the file channel gives a saved file.
    ASSERT_TRUE(WriteSavedContent(fRoot, "file:///saved.mht", TOVA_MIMEID_RFC822, saved,
                                  "Content-Type: message/rfc822\r\n"));
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0);
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    ASSERT_TRUE(TContent_IsMultiContentType(fRoot->fPageContent, TOVA_MULTICONTENT_MULTIPART))
        << "the page keeps the saved file";
    TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
    int32_t images = 0;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        if (std::find(std::begin(depot->fStockImages), std::end(depot->fStockImages), pix) != std::end(depot->fStockImages))
            continue;
        SCOPED_TRACE(images);
        ++images;
        TContent* content = TPageDepot_InclusionContent(depot, pix);
        ASSERT_NE(content, nullptr);
        EXPECT_FALSE(TContent_IsAbort(content));
        EXPECT_EQ(TContent_CurrentLength(content), int32_t(gif.size()));
    }
    EXPECT_EQ(images, 2);

    // Another document goes with the container it came from.
    ASSERT_TRUE(Load("<html><body>plain</body></html>"));
    RunBrowser();
    EXPECT_EQ(TContent_MultiContent(fRoot->fPageContent), nullptr);
}

// A load that shows nothing (a type no one shows, one a helper takes)
// leaves the window on its page, and the window answers that page's URL,
// which its host shows, reloads and bookmarks.
TEST_F(BrowserPageTest, ALoadThatShowsNothingLeavesTheWindowAnsweringItsPagesURL)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    // Application/octet-stream (62) goes to a helper that takes it; zip files to none.
    constexpr int32_t kOctets = 62;
    const THelperEntry helper{uint32_t(sizeof(THelperEntry)), kOctets, tova_vhandle_nil,
                              [](THelperEntry*, THelperApp*, tova_pix) -> int32_t { return 0; },
                              [](THelperEntry*, THelperApp*, tova_pix) -> int32_t { return 0; },
                              [](THelperEntry*, THelperApp*) {}};
    ASSERT_TRUE(THelperApp_Register(&fBrowser.fHelperApp, &helper));
    const std::string page = "file://" + WriteTempFile("road_stays.html", "<html><body>a</body></html>");
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"road_stays.zip", std::string("PK\3\4 no page here", 17)},
                 {"road_stays.bin", std::string("\0\1\2\3\0\0 no page here", 19)}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string data = "file://" + WriteTempFile(file.name, file.bytes);
        ASSERT_TRUE(Visit(page));
        ASSERT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), page);
        const TContent* shown = fRoot->fPageContent;
        ASSERT_TRUE(Visit(data));
        EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr);
        EXPECT_EQ(fRoot->fPageContent, shown) << "the page stays";
        EXPECT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), page);
    }
}

// Renovating makes the shown pages again from the contents they show: in
// another character set the page keeps its place, a reload of the contents
// starts at the top.
TEST_F(BrowserPageTest, GoingBackShowsThePageWithItsTitleWhereItWasLeft)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string html = "<html><head><title>First</title></head><body>";
    for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
    const std::string first = "file://" + WriteTempFile("road_back_first.html", html + "</body></html>");
    const std::string second = "file://" + WriteTempFile("road_back_second.html", "<html><body>b</body></html>");
    ASSERT_TRUE(Visit(first));
    ASSERT_NE(TBrowserPane_PageLayout(fRoot), nullptr);
    ASSERT_EQ(TPageLayout_ScrollTo(TBrowserPane_PageLayout(fRoot), 0, 120, tova_false), 1);
    ASSERT_TRUE(Visit(second));
    ASSERT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), second);
    EXPECT_EQ(TBrowserPane_PageLayout(fRoot)->fScrollY, 0);
    const char* title = nullptr;
    ASSERT_TRUE(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, -1, nullptr, &title));
    EXPECT_STREQ(title, "First");

    // The step back is a history load that brings the first page back where it was.
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0);
    ASSERT_NE(item, nullptr);
    TBrowserCommand peeked{};
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, item, &peeked));
    EXPECT_EQ(peeked.fType, TOVA_BROWSER_CMD_LOAD);
    EXPECT_NE(peeked.fByFlags & TOVA_CONTENT_BY_HISTORY, 0u);
    EXPECT_NE(peeked.u.fLoad.fHistoryEntry, tova_pix_nil) << "the load carries its entry";
    RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), first);
    EXPECT_EQ(TBrowserPane_PageLayout(fRoot)->fScrollY, 120);
    EXPECT_EQ(fRoot->fHistoryEntry, tova_pix_nil);
    EXPECT_EQ(fWindow->fHistory.fPendingEntry, tova_pix_nil);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);

    // A history load the host turns down forgets its entry.
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, 1);
    EXPECT_NE(fWindow->fHistory.fPendingEntry, tova_pix_nil);
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
        TBrowserReply reply{};
        TBrowserReply_Initialize(&reply, command);
        reply.fAnswer = 0;
        (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
        TBrowser_CommandDrop(&fBrowser, command);
    }
    EXPECT_EQ(fRoot->fHistoryEntry, tova_pix_nil);
    EXPECT_EQ(fWindow->fHistory.fPendingEntry, tova_pix_nil);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
}

TEST_F(BrowserPageTest, ARenovatedPageIsMadeAgainFromItsContent)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string html = "<html><body>";
    for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
    const std::string path = WriteTempFile("road_renovate.html", html + "</body></html>");
    const std::string url = "file://" + path;
    ASSERT_TRUE(Visit(url));
    TContent* shown = fRoot->fPageContent;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(TBrowserPane_PageLayout(fRoot), nullptr);
    ASSERT_EQ(TPageLayout_ScrollTo(TBrowserPane_PageLayout(fRoot), 0, 120, tova_false), 1);

    const struct {
        const char* name;
        TBrowserRenovateParam param;
        int32_t scroll;
        int32_t charset;
    } cases[] = {
        {"another character set", {kBrowserRenovate_Charset, 0, {TOVA_CHARSET_EUC_JP, -1}}, 120, TOVA_CHARSET_EUC_JP},
        {"a reload of the contents", {kBrowserRenovate_Reload, 0, {0, 0}}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fWindow->fSettings.fWindowValueA = 1234 + c.param.fMode;  // the window's settings changed since the page was made
        ASSERT_EQ(TBrowser_PostRenovate(&fBrowser, fRoot, &c.param), 1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(codes.front(), TOVA_BROWSER_CMD_RENOVATE);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 0) << "nothing is fetched";
        EXPECT_EQ(fRoot->fPageContent, shown);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_RENOVATE_KEEP_POSITION);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_CONTENT_BY_RENOVATING)
            << "until its next content: the frames its page makes are renovated with it";
        EXPECT_FALSE(fRoot->fPage.fFlags & (TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS)) << "the page made again runs";
        ASSERT_NE(TBrowserPane_PageDepot(fRoot), nullptr);
        EXPECT_FALSE(TBrowserPane_PageDepot(fRoot)->fFlag & TOVA_DEPOT_STOPPED) << "and so does its depot";
        EXPECT_EQ(fRoot->fSettings.fWindowValueA, 1234 + c.param.fMode) << "made with the window's settings of now";
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        ASSERT_NE(parts, nullptr);
        EXPECT_EQ(TBrowserPane_PageLayout(fRoot)->fScrollY, c.scroll);
        ASSERT_NE(parts->fNetDocs.fCurrent, nullptr);
        EXPECT_EQ(TNetDoc_Parser(parts->fNetDocs.fCurrent)->fSniffer.fExplicitCharSet, c.charset);
    }
    std::remove(path.c_str());
}

// The encoding the user picks, and the language set the host assumes for pages
// that name none, reach the pages' sniffer: a page that declares nothing is
// read in the picked set, else as UTF-8 when its bytes are sure UTF-8, else
// guessed within the assumed language set.
TEST_F(BrowserPageTest, TheEncodingPreferencesDecideHowAnUndeclaredPageIsRead)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    // Japanese text in UTF-8 with no declaration, and ASCII text, which tells no set.
    const std::string utf8 = WriteTempFile("undeclared_utf8.txt",
                                           "<html><body><p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE"
                                           "\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8\xE3\x81\xA7\xE3\x81\x99"
                                           "</p></body></html>");
    const std::string ascii = WriteTempFile("undeclared_ascii.txt", "<html><body><p>plain</p></body></html>");
    const struct {
        const char* name;
        const std::string& path;
        int32_t forced;   // the picked encoding, -1 for automatic
        int32_t langset;  // the language set assumed
        int32_t read;
    } cases[] = {
        {"UTF-8, automatic, Japanese assumed", utf8, -1, TOVA_I18N_LANGSET_JAPANESE, TOVA_CHARSET_UTF_8},
        {"UTF-8, UTF-8 picked", utf8, TOVA_CHARSET_UTF_8, TOVA_I18N_LANGSET_JAPANESE, TOVA_CHARSET_UTF_8},
        {"UTF-8, EUC-JP picked", utf8, TOVA_CHARSET_EUC_JP, TOVA_I18N_LANGSET_JAPANESE, TOVA_CHARSET_EUC_JP},
        {"UTF-8, automatic, Unicode assumed", utf8, -1, TOVA_I18N_LANGSET_UNIVERSAL, TOVA_CHARSET_UTF_8},
        {"UTF-8, automatic, Western assumed", utf8, -1, TOVA_I18N_LANGSET_WESTERN, TOVA_CHARSET_UTF_8},
        {"ASCII, automatic, Japanese assumed", ascii, -1, TOVA_I18N_LANGSET_JAPANESE, TOVA_CHARSET_SHIFT_JIS},
        {"ASCII, EUC-JP picked", ascii, TOVA_CHARSET_EUC_JP, TOVA_I18N_LANGSET_JAPANESE, TOVA_CHARSET_EUC_JP},
        {"ASCII, automatic, Unicode assumed", ascii, -1, TOVA_I18N_LANGSET_UNIVERSAL, TOVA_CHARSET_UTF_8},
        {"ASCII, automatic, Western assumed", ascii, -1, TOVA_I18N_LANGSET_WESTERN, TOVA_CHARSET_ISO_8859_1},
        {"ASCII, automatic, none assumed: the browser's language set", ascii, -1, -1, TOVA_CHARSET_SHIFT_JIS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        (void)TBrowserPrefSet_SetInteger(&set, 68, c.forced);
        (void)TBrowserPrefSet_SetInteger(&set, 67, c.langset);
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
        ASSERT_TRUE(Visit("file://" + c.path + "?" + c.name));
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        ASSERT_NE(parts, nullptr);
        ASSERT_NE(parts->fNetDocs.fCurrent, nullptr);
        EXPECT_EQ(TNetDoc_Parser(parts->fNetDocs.fCurrent)->fSniffer.fCharSet, c.read);
    }
    std::remove(utf8.c_str());
    std::remove(ascii.c_str());
}

// The URLs a page's depot makes of its attributes (pictures, frames, forms)
// follow the browser's URL preferences as its links do: 162 builds http:
// URLs in UTF-8, 165 gives their host names the ASCII-compatible form.
TEST_F(BrowserPageTest, APagesAttributeURLsFollowTheURLPreferences)
{
    struct Row {
        int32_t utf8, idn;
        const char* path;  // HIRAGANA A in the Shift_JIS page
        const char* host;
    } const rows[] = {
        {1, 0, "http://h/%E3%81%82", "http://%E3%81%82.example/"},
        {0, 1, "http://h/%82%A0", "http://xn--l8j.example/"},
        {0, 0, "http://h/%82%A0", "http://%82%A0.example/"},
    };
    ASSERT_TRUE(LoadArriving("about:page", TOVA_MIMEID_TEXT_HTML, "<html><body>p</body></html>", TOVA_CHARSET_SHIFT_JIS));
    TContent_EndWrite(TBrowserPane_NextContent(fRoot));
    RunWindow();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const auto make = [&](const char* text) {
        TURLString url = tova_handle_nil;
        int32_t charset = -1;
        EXPECT_EQ(TPageDepot_MakeAttributeURL(depot, tova_handle_nil, text, int32_t(std::strlen(text)), &url, &charset),
                  TOVA_E_OK);
        std::string made;
        if (url) {
            {
                TURLStringText view(url);
                made.assign(view.Text(), size_t(view.Length()));
            }
            TFixedString_AddRefCount(url, -1);
        }
        return made;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.utf8 << row.idn);
        SetIntegerPref(&fBrowser, 162, row.utf8);
        SetIntegerPref(&fBrowser, 165, row.idn);
        EXPECT_EQ(make("http://h/\x82\xA0"), row.path);
        EXPECT_EQ(make("http://\x82\xA0.example/"), row.host);
    }
}

// A done page's depot is told so, and the pane's stop bits reach it: any stop ends its refresh
// timer, stopping the scripts stops the depot's steps, and only that does.
TEST_F(BrowserPageTest, APanesStopReachesItsPagesDepot)
{
    struct Row {
        const char* name;
        uint32_t bits;
        bool stopped;
    } const rows[] = {
        {"loading", TOVA_PANE_STOP, false},
        {"scripts", TOVA_PANE_STOP_SCRIPTS, true},
        {"contents", TOVA_PANE_ABORT, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load("<p>shown</p>"));
        RunWindow();
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        ASSERT_NE(depot, nullptr);
        EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_LOAD_STATE) << "the depot of a done page knows it";
        depot->fFlag |= TOVA_DEPOT_REFRESH_ARMED;
        TBrowserPane_ApplyStop(fRoot, row.bits, tova_true);
        EXPECT_FALSE(depot->fFlag & TOVA_DEPOT_REFRESH_ARMED);
        EXPECT_EQ((depot->fFlag & TOVA_DEPOT_STOPPED) != 0, row.stopped);
    }
}

// A range that document changes add after the page was made is made again
// on its own: its boxes go where it stands, before what follows it, and page
// making goes back to the primary walk; one partial re-make at a time, of
// siblings only.
TEST_F(BrowserPageTest, APartialRemakeLaysOutItsRangeBeforeWhatFollowsIt)
{
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    ASSERT_TRUE(Load("<html><body><p>a</p><p>c</p></body></html>"));
    RunWindow();
    const auto [parts, doc, outline, maker, editor] = RootPage();
    ASSERT_TRUE(parts);
    const tova_pix body = TPageOutline_BodyElement(outline);
    const tova_pix a = TTree_FirstChild(&outline->fTree, body), c = TTree_LastChild(&outline->fTree, body);
    ASSERT_NE(a, c);
    tova_pix b = tova_pix_nil;
    ASSERT_EQ(TNetDoc_CreateElement(doc, "p", 1, 0, &b), 0);
    const tova_pix text = TNetDoc_CreateText(doc, "b", 1, 0);
    ASSERT_NE(text, tova_pix_nil);
    ASSERT_EQ(TNetDoc_MoveNodes(doc, b, tova_pix_nil, text, text), 0);
    // Its picture is asked of the host, with the origin of the change.
    tova_pix img = tova_pix_nil;
    ASSERT_EQ(TNetDoc_CreateElement(doc, "img", 3, 0, &img), 0);
    ASSERT_EQ(TNetDoc_SetAttribute(doc, img, nullptr, 0, nullptr, 0, "src", 3, "http://h/i.gif", 14, 0), 0);
    ASSERT_EQ(TNetDoc_MoveNodes(doc, b, tova_pix_nil, img, img), 0);
    ASSERT_EQ(TNetDoc_MoveNodes(doc, body, c, b, b), 0);
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0x1);
    TRequestOrigin origin;
    TRequestOrigin_Clear(&origin);
    TRequestOrigin_Set(&origin, 3, 7, b);

    EXPECT_FALSE(THTMLPageMaker_BeginPartialFormat(maker, TTree_FirstChild(&outline->fTree, a), b, tova_pix_nil,
                                                   tova_false, nullptr))
        << "two parents";
    ASSERT_TRUE(THTMLPageMaker_BeginPartialFormat(maker, b, b, tova_pix_nil, tova_false, &origin));
    EXPECT_FALSE(THTMLPageMaker_BeginPartialFormat(maker, b, b, tova_pix_nil, tova_false, nullptr)) << "one at a time";
    EXPECT_EQ(maker->fCurrentState, &maker->fPartialState);
    int32_t answer = 0;
    for (int32_t i = 0; i < 50 && answer == 0; ++i)
        answer = TPageMaker_Progress(&maker->fBase);
    EXPECT_EQ(answer, 1) << "the primary walk is done";
    EXPECT_EQ(maker->fCurrentState, &maker->fPrimaryState);
    EXPECT_EQ(maker->fPartialState.fPartialStartPix, tova_pix_nil);
    auto box = [&](tova_pix element) { return TPageEditor_ElementBoxPix(editor, THTMLPageMaker_LayoutItemOf(maker, element)); };
    ASSERT_NE(THTMLPageMaker_LayoutItemOf(maker, b), tova_pix_nil);
    EXPECT_NE(THTMLPageMaker_ElementWord(maker, text, 0), 0u) << "its text is laid out";
    EXPECT_EQ(TTree_Next(&editor->fTree, box(a)), box(b));
    EXPECT_EQ(TTree_Next(&editor->fTree, box(b)), box(c));
    const std::vector<TRequestOrigin> asked = DropCommandsKeepingInclusionOrigins(&fBrowser);
    for (const TRequestOrigin& inclusion : asked) {
        EXPECT_EQ(inclusion.fKind, 3);
        EXPECT_EQ(inclusion.fValue, 7);
    }
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(parts->fDepot.fRequestOrigin.fKind, 0) << "the depot's origin is the page's again";
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0);

    // Ending a partial re-make says whether further changes wait.
    for (const int32_t pending : {0, 1}) {
        SCOPED_TRACE(pending);
        ASSERT_TRUE(THTMLPageMaker_BeginPartialFormat(maker, b, b, tova_pix_nil, tova_false, nullptr));
        if (pending) {
            ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, b, 0), 0);
        }
        EXPECT_EQ(THTMLPageMaker_EndPartialFormat(maker) != 0, pending != 0);
        EXPECT_EQ(maker->fCurrentState, &maker->fPrimaryState);
        EXPECT_EQ(maker->fPartialState.fPartialEndPix, tova_pix_nil);
        // The queued re-make is dropped with the queue.
        ASSERT_TRUE(THTMLMutateManager_Initialize(&maker->fMutations));
    }
}

TEST_F(BrowserPageTest, AMetaSetCookieGoesToTheStoreThatLaterHTTPRequestsRead)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    AcceptCookies(&fBrowser);
    PageServer server({{"/a", "<html><head><meta http-equiv=Set-Cookie content='k=v; path=/'></head>"
                              "<body>a</body></html>"},
                       {"/b", "<html><body>b</body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/a", 1));
    ASSERT_TRUE(ShowPage(server, "/b", 2));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Cookie:"), std::string::npos) << requests[0];
    EXPECT_NE(requests[1].find("Cookie: k=v"), std::string::npos) << requests[1];
}

// Sending cookies switched off reaches the requests of the windows already
// open as well, and switched on again they go with them again; the other
// two switches of the stream class follow their preferences alike.
TEST_F(BrowserPageTest, TheSendingSwitchesReachTheRequestsOfOpenWindows)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    AcceptCookies(&fBrowser);
    PageServer server({{"/a", "<html><head><meta http-equiv=Set-Cookie content='k=v; path=/'></head>"
                              "<body>a</body></html>"},
                       {"/b", "<html><body>b</body></html>"}});
    server.NeverCache();
    ASSERT_TRUE(ShowPage(server, "/a", 1));
    const HTTPStreamClass& streams = fBrowser.fHTTPChannel->fStreamClass;
    struct Row {
        int32_t sendCookie;
        bool sent;
    };
    size_t asked = 1;
    for (const Row row : {Row{0, false}, Row{1, true}}) {
        SCOPED_TRACE(row.sendCookie);
        SetIntegerPref(&fBrowser, 150, row.sendCookie);
        ASSERT_TRUE(ShowPage(server, row.sent ? "/a" : "/b", ++asked));
        const std::string request = server.Requests().back();
        EXPECT_EQ(request.find("Cookie: k=v") != std::string::npos, row.sent) << request;
        EXPECT_EQ((fBrowser.fContentClass.fOption & 0x1) == 0, row.sent);
    }
    for (const auto& [id, bit] : {std::pair{151, uint32_t(TOVA_HTTP_CLASS_PROXY_CONNECTION)},
                                  std::pair{152, uint32_t(TOVA_HTTP_CLASS_SEND_REFERER)}}) {
        SetIntegerPref(&fBrowser, id, 0);
        EXPECT_EQ(streams.fFlags & bit, 0u) << id;
        SetIntegerPref(&fBrowser, id, 1);
        EXPECT_EQ(streams.fFlags & bit, bit) << id;
    }
    EXPECT_EQ(fBrowser.fContentClass.fOption & 0x2, 0u) << "referrers on";
}

uint32_t gServedFlag = 0;

// A content that says so stops what the shown page still reads as soon as the pane takes it.
TEST_F(BrowserPageTest, AContentTakenCanStopTheShownPagesReading)
{
    TBrowserPaneClass* paneClass = TBrowser_PaneClass(&fBrowser);
    paneClass->fOpenRequest = [](TBrowserPane*, TContentRequest*, TContent** out) -> int32_t {
        const int32_t made = NewWritingContent("about:served", 10, out);
        if (made == TOVA_E_OK)
            (*out)->fFlag |= gServedFlag;
        return made;
    };
    // The host's yes to a load of the address: whether the pane took a content for it.
    auto confirm = [&](const char* address) {
        tova_bool taken = tova_false;
        EXPECT_EQ(StartGetRequest(fRoot, address, &taken), 0);
        return bool(taken);
    };
    for (const uint32_t flag : {0u, 0x400000u}) {
        SCOPED_TRACE(flag);
        ASSERT_TRUE(Load("<p>shown</p>"));
        RunWindow();
        ASSERT_NE(TBrowserPane_PageParts(fRoot), nullptr);
        TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_DOCUMENTS_STOPPED);
        gServedFlag = flag;
        EXPECT_TRUE(confirm("http://a.example/x"));
        EXPECT_EQ((fRoot->fPage.fFlags & TOVA_PANE_DOCUMENTS_STOPPED) != 0, flag != 0);
        RunWindow();
    }
    // A shown page still being read stops for the confirmed load and stays shown until that replaces it.
    gServedFlag = 0;
    const TFixedString address = FixedString_NewCS("about:reading");
    const TString text = String_NewCS("<p>still");
    ASSERT_TRUE(TBrowserPane_LoadString(fRoot, address, 10, text, -1, 0));
    (void)TFixedString_Delete(address);
    tova_std_vhandle_free(text);
    ASSERT_EQ(TBrowserPane_SwitchContent(fRoot), 0);
    TContent* shown = fRoot->fPageContent;
    ASSERT_FALSE(TContent_IsAbort(shown));
    EXPECT_TRUE(confirm("http://a.example/y"));
    EXPECT_TRUE(TContent_IsAbort(shown));
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(fRoot->fPageContent, shown);
    EXPECT_NE(TBrowserPane_NextContent(fRoot), nullptr);
    RunWindow();
    paneClass->fOpenRequest = nullptr;
}

}  // namespace
