// Browser panes: a page made from its content through the network document,
// the page maker, the depot and the layout.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tests/focus_listen_support.h"
#include "tova/libwww/browser/tests/depot_map_probe.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_framepane.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_inclusion.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_winframe.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_mimehandler.h"
#include "tova/libwww/browser/tova_browser_renovate.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_browser_scriptrequest.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_paneurls.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_image_view.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libwww/netdoc/tova_sniffer.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/browser/tova_browser_winpage.h"

// From the depot's image header, whose stand-in records clash with the page
// parts' headers included here.
tova_bool TPageDepot_ImageEntryRect(TPageDepot* depot, tova_pix page_image, TRect* out_rect);
void TPageDepot_RefreshImageEntries(TPageDepot* depot, tova_pix inclusion, tova_pix page_image, uint32_t mode);
uint32_t TPageDepot_ImageFlags(TPageDepot* depot, tova_pix inclusion);
constexpr uint32_t kImageRefreshWhole = 0x1;

namespace {

// The host's drawing pane: 240 by 320 pixels.
void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = 240;
    *height = 320;
}

// The host's fonts: every byte 7 pixels wide, 12 high; from 20 px on a
// large font, every byte 11 wide, 25 high.
constexpr uintptr_t kSmallFont = 0x1000, kLargeFont = 0x2000;
int32_t gMeasuredBytes = 0;
uintptr_t MakeFont(void*, const TPageFontEntry*, int32_t pixels, const char*, int32_t, const TStyleFontKey*, int32_t)
{
    return pixels >= 20 ? kLargeFont : kSmallFont;
}
void ReleaseFont(void*, uintptr_t) {}
void Metrics(void*, uintptr_t font, int32_t out[5])
{
    const int32_t small[5] = {10, 2, 12, 5, 13}, large[5] = {20, 5, 25, 10, 27};
    for (int32_t i = 0; i < 5; ++i) out[i] = font == kLargeFont ? large[i] : small[i];
}
tova_bool NoWidthTable(void*, uintptr_t, int32_t, int16_t*) { return tova_false; }
int32_t Measure(void*, uintptr_t font, const char*, int32_t length, int32_t)
{
    gMeasuredBytes += length;
    return (font == kLargeFont ? 11 : 7) * length;
}

// A display record's fonts: its font table (as the record lays it out) and
// procedures that count what they are asked.
struct DisplayFontEntry {
    int32_t fCharsetId;
    const char* fFaceName;
    int32_t fWork[4];
    uint8_t fWorkBytes[36];
    void* fFont;
};
struct DisplayFontTable {
    int32_t fReserved;
    int32_t fDefaultSize;
    int32_t fSizes[8];
    DisplayFontEntry* fEntries;
    int32_t fEntryCount;
    DisplayFontEntry* fEntries2;
    int32_t fEntryCount2;
};
struct DisplayFontLog {
    int32_t fMade = 0;
    int32_t fDisposed = 0;
    int32_t fMeasured = 0;
    std::vector<std::string> fFaces;
};
DisplayFontLog gDisplayFonts;
int32_t gFontObject = 0;
void* DisplayCreateFont(void*, const DisplayFontEntry* entry, int32_t, void*, const void*, void*)
{
    ++gDisplayFonts.fMade;
    gDisplayFonts.fFaces.push_back(entry && entry->fFaceName ? entry->fFaceName : "");
    return &gFontObject;
}
void DisplayDisposeFont(void*) { ++gDisplayFonts.fDisposed; }
void DisplayMetrics(void*, void*, int32_t out[5])
{
    const int32_t m[5] = {12, 4, 16, 6, 17};
    for (int32_t i = 0; i < 5; ++i) out[i] = m[i];
}
int32_t DisplayNoWidths(void*, void*, void*, int16_t*) { return 0; }
int32_t DisplayTextWidth(void*, void*, const char*, int32_t length, int32_t)
{
    ++gDisplayFonts.fMeasured;
    return 6 * length;
}

using PageServer = TovaTestPageServer;

class BrowserPageTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        gMeasuredBytes = 0;
        fFonts.Install(&fBrowser, {nullptr, MakeFont, ReleaseFont, Metrics, NoWidthTable, Measure, nullptr});
        fDisplay[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(PaneSize);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, fDisplay);
        TBrowserPane_AttachHostPane(&fBrowser, fRoot, this);
    }
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, static_cast<void* const*>(nullptr));
        BrowserWithWindowTest::TearDown();
    }
    bool Load(const char* html, TBrowserPane* pane = nullptr, const char* address = "about:page")
    {
        return LoadPageText(pane ? pane : fRoot, html, address);
    }
    // A page and its one picture written as files and loaded from file: as
    // the operator set-up allows, the page fetches its picture.
    bool LoadFilePage(const char* image_name, const Bytes& image, const char* page_name, const char* html)
    {
        if (!TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser))) return false;
        TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
        const std::string dir = BrowserTestDir();
        FILE* picture = std::fopen((dir + image_name).c_str(), "wb");
        if (!picture) return false;
        std::fwrite(image.data(), 1, image.size(), picture);
        std::fclose(picture);
        const std::string path = dir + page_name;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return false;
        std::fputs(html, file);
        std::fclose(file);
        const std::string url = "file://" + path;
        if (TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1) != 1) return false;
        (void)RunBrowser();
        return true;
    }
    // The link a focus target follows, "" for none.
    std::string LinkOf(const TPageFocusTarget* target)
    {
        const TFixedString link = TPageDepot_FocusTargetLinkURL(fRoot, target);
        std::string text;
        if (link) {
            text.assign(static_cast<const char*>(tova_std_handle_lock(link)) + TOVA_FIXEDSTRING_TEXT,
                        size_t(TFixedString_Length(link)));
            tova_std_handle_unlock(link);
        }
        return text;
    }
    void RunWindow()
    {
        for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
    }
    // The host: every command answered as the reply's defaults say (a load
    // allowed), the browser stepped until it rests; the codes in order.
    std::vector<int32_t> RunBrowser()
    {
        std::vector<int32_t> codes;
        for (int32_t step = 0; step < 400; ++step) {
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            bool answered = false;
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                codes.push_back(command->fType);
                if (command->fType == TOVA_BROWSER_CMD_ERRORNOTICE) {
                    fNoticeKinds.push_back(command->fNoticeKind);
                    if (fAbortOnErrorNotice)
                        TBrowser_WindowAbort(&fBrowser, fWindow);
                }
                TBrowserReply reply{};
                TBrowserReply_Initialize(&reply, command);
                if (command->fType == TOVA_BROWSER_CMD_INCLUSION)
                    reply.fAnswer = fInclusionAnswer;
                const bool plugin_request = command->fType == TOVA_BROWSER_CMD_PLUGINREQUEST;
                if (plugin_request)
                    reply.fAnswer = fPluginAnswer;
                const int32_t result = TBrowser_ReplyToCommand(&fBrowser, command, &reply);
                if (plugin_request)
                    fPluginReplies.push_back(result);
                TBrowser_CommandDrop(&fBrowser, command);
                answered = true;
            }
            if (!answered && wait != 0 && TBrowser_NumOfProgressingWindows(&fBrowser) == 0)
                break;
        }
        return codes;
    }
    // The page's IMAGE items in document order.
    std::vector<tova_pix> ImageItems(TPageEditor* editor)
    {
        std::vector<tova_pix> items;
        auto collect = [&](auto&& self, tova_pix at) -> void {
            if (TPageEditor_ItemTypeID(editor, at) == TOVA_EDITOR_TYPEID_IMAGE) items.push_back(at);
            for (tova_pix c = TTree_FirstChild(&editor->fTree, at); c; c = TTree_Next(&editor->fTree, c)) self(self, c);
        };
        collect(collect, editor->fContextRoot);
        return items;
    }
    // The layout items' type names below an item, children in brackets.
    std::string Dump(TPageEditor* editor, tova_pix item)
    {
        std::string out = TPageEditor_ItemType(editor, item)->fName;
        const tova_pix first = TTree_FirstChild(&editor->fTree, item);
        if (!first || TPageEditor_ItemTypeID(editor, item) == TOVA_EDITOR_TYPEID_TEXT) return out;
        out += '(';
        for (tova_pix c = first; c; c = TTree_Next(&editor->fTree, c)) {
            if (c != first) out += ',';
            out += Dump(editor, c);
        }
        return out + ')';
    }

    // The records of the page's IMAGE items, in tree order.
    std::vector<TEditorImage> ImageRecords(TPageEditor* editor)
    {
        std::vector<TEditorImage> images;
        for (tova_pix item : ImageItems(editor)) images.push_back(TTree_ReadItem<TEditorImage>(&editor->fTree, item));
        return images;
    }

    // The layout tree of a page loaded and run; nil when the page did not load.
    TPageEditor* LaidOut(const char* html)
    {
        if (!Load(html)) return nullptr;
        RunWindow();
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        return parts ? &parts->fLayout.fEditor : nullptr;
    }
    // The block that carries an atomic inline: the block of its item's paragraph.
    tova_pix CarrierOf(TPageEditor* editor, tova_pix element)
    {
        const tova_pix item = TPageEditor_Read(editor, TPageEditor_Read(editor, element, &TEditorElement::fBox),
                                               &TEditorInline::fContent);
        return TTree_Parent(&editor->fTree, TTree_Parent(&editor->fTree, item));
    }
    // The layout items of the page's elements of one tag, in page order.
    std::vector<tova_pix> ItemsOf(int32_t tag)
    {
        std::vector<tova_pix> out;
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!parts || !parts->fNetDocs.fCurrent)
            return out;
        TPageEditor* editor = &parts->fLayout.fEditor;
        TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
        TPageEditor_WalkDown(editor, TTree_Root(&editor->fTree), [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_ELEMENT)
                return 0;
            const tova_pix doc = TPageEditor_CopyOf<TEditorElement>(editor, pix).fDocNode;
            if (doc && TPageOutline_ItemTypeID(outline, doc) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                TPageOutline_HTMLToken(outline, doc) == tag)
                out.push_back(pix);
            return 0;
        });
        return out;
    }
    // A style element with the sheet, as a script makes it: outside the
    // document, its sheet registered as the parser registers one. Nil when
    // something failed; its page style through outStyle.
    tova_pix MakeStyleElement(TBrowserPageParts* parts, const char* sheet, tova_pix* outStyle)
    {
        *outStyle = tova_pix_nil;
        TNetDoc* doc = parts->fNetDocs.fCurrent;
        const int32_t length = int32_t(std::strlen(sheet));
        tova_pix element = tova_pix_nil;
        if (TNetDoc_CreateElement(doc, "style", 5, 0, &element) != 0)
            return tova_pix_nil;
        const tova_pix text = TNetDoc_CreateText(doc, sheet, length, 0);
        TPageInclusion* inclusion = nullptr;
        if (text == tova_pix_nil || TNetDoc_MoveNodes(doc, element, tova_pix_nil, text, text) != 0 ||
            TPageDepot_AddStyleElement(&parts->fSheets, element, sheet, length, 1, nullptr, 0, 0, &inclusion) != 0 ||
            parts->fSheets.fRegistrar.fAddEmbedded(&parts->fDepot, element, 1, tova_handle_nil, 0, outStyle) != 0 ||
            *outStyle == tova_pix_nil)
            return tova_pix_nil;
        parts->fSheets.fRegistrar.fMarkComplete(&parts->fDepot, *outStyle);
        return element;
    }
    uint32_t ColorOf(tova_pix item)
    {
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        TElementStyleRef ref = TPageEditor_CopyOf<TEditorElement>(&parts->fLayout.fEditor, item).fComputedStyle;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &parts->fDepot.fElementStyle);
        const uint32_t color = TStyleReader_Color(&reader);
        TStyleReader_Close(&reader);
        return color;
    }
    // The background image URL of a laid-out element, "" for none.
    std::string ImageOf(tova_pix item)
    {
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        TElementStyleRef ref = TPageEditor_CopyOf<TEditorElement>(&parts->fLayout.fEditor, item).fComputedStyle;
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &parts->fDepot.fElementStyle);
        const TFixedString image = TStyleReader_BackgroundImage(&reader);
        std::string url;
        if (image) {
            url.assign(static_cast<const char*>(tova_std_handle_lock(image)) + TOVA_FIXEDSTRING_TEXT,
                       size_t(TFixedString_Length(image)));
            tova_std_handle_unlock(image);
        }
        TStyleReader_Close(&reader);
        return url;
    }
    // Loads a page of the server into the window: true once the server has
    // read `requests` requests in all and the browser has made the page it sent.
    bool ShowPage(PageServer& server, const char* path, size_t requests)
    {
        if (TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL(path).c_str(), nullptr, 0x2000, -1) != 1)
            return false;
        auto shown = [&] {
            if (server.Requests().size() < requests || !fRoot->fPageContent ||
                !(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE))
                return false;
            TURLStringText url(TContent_URL(fRoot->fPageContent));
            return std::string(url.Text(), size_t(url.Length())) == server.URL(path);
        };
        for (int i = 0; i < 500 && !shown(); ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return shown();
    }

    PageFonts fFonts;
    void* fDisplay[69] = {};
    int32_t fInclusionAnswer = 1;  // the host's answer to an inclusion question
    std::vector<int32_t> fNoticeKinds;  // of the error notices RunBrowser met, in order
    bool fAbortOnErrorNotice = false;   // the host stops the window on each, as the simulator does
    int32_t fPluginAnswer = 1;     // and to a plug-in's request
    std::vector<int32_t> fPluginReplies;  // what each reply to a plug-in's request returned
};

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
    EXPECT_GT(gMeasuredBytes, 0);
}

// The pictures learnt at once answer each element as a walk of them does:
// by the document element first, else by the layout element, nothing for an
// element that shows none; and the same for a picture shown twice.
TEST_F(BrowserPageTest, PicturesLearntAtOnceAnswerAsAWalkOfThemDoes)
{
    ASSERT_TRUE(LoadFilePage("learnt.gif", Gif(4, 4, 1, 0), "learnt.html",
                             "<html><body><p>a<img src=learnt.gif><img src=learnt.gif>"
                             "<img src=learnt_missing.gif width=4 height=4>b</p></body></html>"));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_TRUE(depot && layout);
    TPageEditor* editor = &layout->fEditor;
    std::vector<std::pair<uintptr_t, uintptr_t>> asked = {{0, 0}, {1, 0}, {0, 1}};
    for (tova_pix image : ItemsOf(TOVA_HTML_TAG_IMG)) {
        const uintptr_t doc = TPageEditor_CopyOf<TEditorElement>(editor, image).fDocNode;
        asked.insert(asked.end(), {{doc, image}, {doc, 0}, {0, image}, {doc, 1}, {1, image}});
    }
    ASSERT_EQ(asked.size(), 18u);
    const LearntImagesProbe probe = ProbeLearntImages(depot, asked);
    EXPECT_TRUE(probe.fLearnt);
    EXPECT_EQ(probe.fDiffering, 0);
    EXPECT_EQ(probe.fDifferingUnlearnt, 0);
    EXPECT_EQ(probe.fShown, 15);  // every pair that names a picture by one of its elements
    EXPECT_TRUE(probe.fForgotten);
}

// A page whose making runs out of memory part way is shown as far as it was
// laid out, and its load ends with an error the host hears, not as a success.
TEST_F(BrowserPageTest, APageMadeOnlyInPartIsCutAndItsLoadEndsWithAnError)
{
    ASSERT_TRUE(Load("<html><head><title>Cut</title></head><body><p>Hello <b>there</b><p>more</body></html>"));
    TBrowserPageParts* parts = nullptr;
    for (int32_t i = 0; i < 50 && !(parts && parts->fLayout.fEditor.fContextRoot); ++i) {
        (void)TBrowser_AllProgress(&fBrowser);
        parts = TBrowserPane_PageParts(fRoot);
    }
    ASSERT_NE(parts, nullptr);
    // As when the tank gave out in the middle of the making.
    parts->fPageMaker.fFlag |= TOVA_HTMLPMAKER_FAILED;
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 1);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageEditor_WalkDown(editor, editor->fContextRoot, [editor](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            EXPECT_TRUE(TPageEditor_Read(editor, pix, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_CLOSED);
        }
        return 0;
    });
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

// The keys reach a made page's links: each link is a focus target with its
// place on the page, in page order, the focus outlives a formatting pass, the
// select key follows the focused link, and nothing is left pointing at the
// targets once the page goes.
TEST_F(BrowserPageTest, AMadePagesLinksAreFocusTargetsInPageOrderAndSelectFollowsTheFocusedOne)
{
    ASSERT_TRUE(Load("<html><body><p>Intro</p><a href=\"http://road.test/a\">First</a> <a name=\"x\">no link</a><br>"
                     "<p><a href=\"http://road.test/b\">Second <b>link</b></a>"
                     "</p></body></html>"));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* first = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(first, nullptr);
    TPageFocusTarget* second = first->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    // The named anchor without a link takes no part.
    EXPECT_EQ(second->fNeighbor[TOVA_EVT_NEXT], nullptr);
    EXPECT_EQ(state->fHead[TOVA_EVT_PREV], second);
    EXPECT_EQ(second->fNeighbor[TOVA_EVT_PREV], first);
    EXPECT_EQ(LinkOf(first), "http://road.test/a");
    EXPECT_EQ(LinkOf(second), "http://road.test/b");
    // Each lies where its text is: below the paragraph before it, the second
    // (whose text is in two elements) below the first and wider.
    EXPECT_GT(first->fRect.fWidth, 0);
    EXPECT_GT(first->fRect.fHeight, 0);
    EXPECT_GT(first->fRect.fY, 0);
    EXPECT_GE(second->fRect.fY, first->fRect.fY + first->fRect.fHeight);
    EXPECT_GT(second->fRect.fWidth, first->fRect.fWidth);
    EXPECT_TRUE(TPageDepot_IsFocusTargetVisible(fRoot, first));

    // Select with no focus follows nothing.
    EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 0);
    // Each link hears that it takes and loses the focus.
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    (void)TakeFocusEvents();
    for (const TPageFocusTarget* t : {first, second})
        ASSERT_TRUE(ListenForFocusEvents(depot, tova_pix(t->fItem)));
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, first, 0, 0, 0);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    using Events = std::vector<std::pair<tova_pix, int32_t>>;
    constexpr int32_t kFocus = 20, kBlur = 21;
    EXPECT_EQ(TakeFocusEvents(), (Events{{tova_pix(first->fItem), kFocus},
                                         {tova_pix(first->fItem), kBlur},
                                         {tova_pix(second->fItem), kFocus}}))
        << "focusing the focused link again tells nothing";
    // The layout's elements keep the focus state the events leave.
    auto focused = [&](const TPageFocusTarget* t) { return HasFocusState(depot, tova_pix(t->fItem)); };
    EXPECT_FALSE(focused(first));
    EXPECT_TRUE(focused(second));
    TBrowserFocusMoveInfo info;
    TBrowserWindow_FocusMoveInfo(fWindow, &info, nullptr, 0, 0);
    EXPECT_EQ(info.fFocusedPane, fRoot);
    EXPECT_EQ(info.fCurrent, second) << "from the focused target";
    EXPECT_EQ(info.fNext[TOVA_EVT_PREV], first);
    EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], nullptr);
    TBrowserWindow_FocusMoveInfo(fWindow, &info, first, 0, 0);
    EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], second) << "from the given start";
    // In pointer mode the walk passes over the targets in tree order that are no pointer targets.
    first->fPointerKind = tova_true;
    TBrowserPane_SetPointerMode(fRoot, tova_true);
    TBrowserWindow_FocusMoveInfo(fWindow, &info, second, 0, 0);
    EXPECT_EQ(info.fNext[TOVA_EVT_PREV], first);
    EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], nullptr);
    TBrowserWindow_FocusMoveInfo(fWindow, &info, first, 0, 0);
    EXPECT_EQ(info.fNext[TOVA_EVT_PREV], nullptr);
    EXPECT_EQ(info.fNext[TOVA_EVT_NEXT], nullptr) << "the key target after it is passed over";
    TBrowserPane_SetPointerMode(fRoot, tova_false);
    first->fPointerKind = tova_false;
    // A link asked to act at once is clicked only when the focus it takes leaves an edited input.
    ASSERT_TRUE(ListenForClicks(depot, tova_pix(first->fItem)));
    constexpr int32_t kActNow = kChangeFocus_ActivateTextInput | kChangeFocus_ActNow, kClick = 3;
    (void)TakeFocusEvents();
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, first, 0, 0, kActNow), 0);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    second->fInputType = 0;  // as a text input
    TPageDepot_NoteInputEdited(second);
    EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, first, 0, 0, kActNow), 1);
    EXPECT_EQ(TakeFocusEvents(), (Events{{tova_pix(second->fItem), kBlur},
                                         {tova_pix(first->fItem), kFocus},
                                         {tova_pix(first->fItem), kBlur},
                                         {tova_pix(second->fItem), kFocus},
                                         {tova_pix(second->fItem), kBlur},
                                         {tova_pix(first->fItem), kFocus},
                                         {tova_pix(first->fItem), kClick}}));
    second->fInputType = -1;
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    const uintptr_t item = second->fItem;
    TBrowserPane_UpdateFocusTargets(fRoot);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot)->fItem, item);
    EXPECT_EQ(state->fHead[TOVA_EVT_PREV], TBrowserPane_FocusedTarget(fRoot));
    EXPECT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    const char* current = nullptr;
    ASSERT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, 0, &current, nullptr), 1);
    EXPECT_STREQ(current, "http://road.test/b");

    TBrowserPane_EndPage(fRoot);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    for (TPageFocusTarget* head : state->fHead)
        EXPECT_EQ(head, nullptr);
    EXPECT_EQ(state->fLastFocused, nullptr);
}

// A focus that leaves an edited input and is asked to activate: a form control
// that is not disabled goes to the front end's focus handler, and is clicked
// besides when it is not typed into and acts at once; a target without one is
// clicked only at once.
TEST_F(BrowserPageTest, ActivationHandsTheNewTargetsControlOnOrClicksIt)
{
    ASSERT_TRUE(Load("<html><body><a href=\"http://road.test/a\">First</a> <a href=\"http://road.test/b\">Second</a>"
                     "</body></html>"));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* first = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(first, nullptr);
    TPageFocusTarget* second = first->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    static std::vector<uintptr_t> handed;
    TAWSInterface display;
    TAWSInterface_Init(&display);
    display.fWords[kAWSSlot_FocusControl] =
        reinterpret_cast<void*>(+[](void*, void* control) { handed.push_back(uintptr_t(control)); });
    fBrowser.fAWSDisplay[0] = &display;
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_TRUE(ListenForClicks(depot, tova_pix(second->fItem)));
    constexpr int32_t kLater = kChangeFocus_ActivateTextInput, kAtOnce = kLater | kChangeFocus_ActNow, kClick = 3;
    struct Row {
        const char* fName;
        int32_t fType;
        uint32_t fInputFlags;
        int32_t fFlags;
        bool fHanded;
        bool fClicked;
    };
    const Row rows[] = {
        {"a check box at once", 2, 0, kAtOnce, true, true},   {"a check box later", 2, 0, kLater, true, false},
        {"a disabled check box", 2, 0x10, kAtOnce, false, false}, {"a text input at once", 0, 0, kAtOnce, true, false},
        {"a link at once", -1, 0, kAtOnce, false, true},      {"a link later", -1, 0, kLater, false, false},
        {"no activation asked", 2, 0, kChangeFocus_ActNow, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        second->fInputType = -1;
        second->fControl = nullptr;
        (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, first, 0, 0, 0);
        first->fInputType = 0;  // an edited text input loses the focus
        TPageDepot_NoteInputEdited(first);
        second->fInputType = row.fType;
        second->fInputFlags = row.fInputFlags;
        second->fControl = row.fType >= TOVA_BROWSER_CMD_LOAD ? reinterpret_cast<void*>(0xC0) : nullptr;
        second->fPageInput = row.fType >= TOVA_BROWSER_CMD_LOAD ? TPageDepot_NewInput(depot, row.fType) : tova_pix_nil;
        handed.clear();
        (void)TakeFocusEvents();
        EXPECT_EQ(TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, row.fFlags), 1);
        EXPECT_EQ(handed, row.fHanded ? std::vector<uintptr_t>{0xC0} : std::vector<uintptr_t>{});
        const auto events = TakeFocusEvents();
        const bool clicked =
            std::find(events.begin(), events.end(), std::make_pair(tova_pix(second->fItem), kClick)) != events.end();
        EXPECT_EQ(clicked, row.fClicked);
        if (second->fPageInput) {
            EXPECT_TRUE(TPageDepot_ReadInput(depot, second->fPageInput).fInputFlag & TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN)
                << "the control is focused once shown";
        }
        first->fInputType = -1;
    }
    second->fInputType = -1;
    second->fControl = nullptr;
    second->fPageInput = tova_pix_nil;
    fBrowser.fAWSDisplay[0] = nullptr;
}

// The focus survives a reload at the same place among the page's targets,
// and a pane that keeps the focus in view drops a focus it cannot show and
// chooses the first target it shows.
TEST_F(BrowserPageTest, AReloadGivesTheFocusBackAndAPaneThatKeepsItInViewChoosesOne)
{
    const char* page = "<html><body><a href=\"http://road.test/a\">A</a><br><a href=\"http://road.test/b\">B</a><br>"
                       "<a href=\"http://road.test/c\">C</a></body></html>";
    ASSERT_TRUE(Load(page));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
    TPageFocusTarget* second = state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    const TRect place = second->fRect;
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    const int32_t index = TPageDepot_FocusTargetIndex(TBrowserPane_PageDepot(fRoot));
    EXPECT_GE(index, 0);
    EXPECT_EQ(TPageDepot_FocusTargetAt(TBrowserPane_PageDepot(fRoot), index), tova_pix(second->fItem));

    TPageDepot_SaveFocusIndex(fRoot);
    ASSERT_TRUE(Load(page));
    RunWindow();
    TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
    ASSERT_NE(focused, nullptr) << "the reloaded page's second link has the focus again";
    EXPECT_TRUE(TRect_IsEqual(&focused->fRect, &place));
    EXPECT_EQ(state->fSavedIndex, -1) << "the place is used once";

    // Nothing saved and no focus: a pane without the option leaves it so.
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    TBrowserPane_UpdateFocusTargets(fRoot);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    // With it, the first target in view gets the focus, and the browser
    // runs again to show it.
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_KEEP_FOCUS_IN_VIEW, 0);
    fBrowser.fBrowserFlag &= ~TOVA_BROWSER_RUN_AGAIN;
    TBrowserPane_UpdateFocusTargets(fRoot);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), state->fHead[TOVA_EVT_NEXT]);
    EXPECT_TRUE(fBrowser.fBrowserFlag & TOVA_BROWSER_RUN_AGAIN);
    fBrowser.fBrowserFlag &= ~TOVA_BROWSER_RUN_AGAIN;
    TBrowserPane_UpdateFocusTargets(fRoot);
    EXPECT_FALSE(fBrowser.fBrowserFlag & TOVA_BROWSER_RUN_AGAIN) << "a focus that stays needs no round";
    // A class's own choice replaces the built-in one.
    static int32_t chosen = 0;
    chosen = 0;
    TBrowser_PageDepotClass(&fBrowser)->fFocusInitialProc = [](TPageDepot*) { ++chosen; };
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    TBrowserPane_UpdateFocusTargets(fRoot);
    TBrowser_PageDepotClass(&fBrowser)->fFocusInitialProc = nullptr;
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    TBrowserPane_UpdateFocusTargets(fRoot);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), state->fHead[TOVA_EVT_NEXT]);
    // Scrolled past every target, the focus goes and none is chosen.
    fRoot->fScrollY = 5000;
    TBrowserPane_UpdateFocusTargets(fRoot);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_NE(state->fLastFocused, nullptr);
    // The next target is judged in the view as a scroll would leave it.
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    tova_bool in_view = tova_true;
    TRect bounds{};
    const tova_pix far = TPageDepot_NextFocusTargetInView(depot, tova_pix_nil, TOVA_EVT_NEXT, 0, 0, &in_view, &bounds);
    EXPECT_FALSE(far && in_view);
    EXPECT_EQ(TPageDepot_NextFocusTargetInView(depot, tova_pix_nil, TOVA_EVT_NEXT, 0, -5000, &in_view, &bounds),
              tova_pix(state->fHead[TOVA_EVT_NEXT]->fItem));
    EXPECT_TRUE(in_view);
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_KEEP_FOCUS_IN_VIEW);
}

// A reload that kept the focused element's offset in the content gives the
// focus to the link nearest to it: the one before wins a tie, and the first
// link past the offset (or one exactly at it) ends the search.
TEST_F(BrowserPageTest, AReloadGivesTheFocusToTheLinkNearestTheSavedSourcePosition)
{
    std::string page = "<html><body><a href=\"http://road.test/a\">A</a><br>";
    const int32_t a = int32_t(page.find("<a "));
    const int32_t b = int32_t(page.size()) + (page.size() - size_t(a)) % 2;
    page.append(size_t(b) - page.size(), ' ');
    page += "<a href=\"http://road.test/b\">B</a></body></html>";
    const int32_t mid = a + (b - a) / 2;
    struct Case {
        const char* name;
        int32_t saved;
        int32_t expected;  // 0 the first link, 1 the second
        tova_bool found;   // the search ended
    } cases[] = {
        {"before every link", 0, 0, tova_true},    {"just after the first", a + 1, 0, tova_true},
        {"just before the second", b - 1, 1, tova_true}, {"a tie", mid, 0, tova_true},
        {"exactly the first", a, 0, tova_true},    {"exactly the second", b, 1, tova_true},
        {"past every link", b + 20, 1, tova_false},
    };
    ASSERT_TRUE(Load(page.c_str()));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
        TPageDepot_SaveSourcePosition(fRoot);
        EXPECT_EQ(state->fSavedSource, -1) << "no focus, no offset";
        state->fSavedSource = c.saved;
        ASSERT_TRUE(Load(page.c_str()));
        RunWindow();
        ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
        TPageFocusTarget* links[2] = {state->fHead[TOVA_EVT_NEXT], state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT]};
        EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), links[c.expected]);
        EXPECT_EQ(state->fTrackingFound, c.found);
        EXPECT_EQ(state->fSavedSource, -1) << "the offset is used once";
    }
    // The focused link's own offset is what a reload keeps.
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageFocusTarget* second = TBrowserPane_FocusedTarget(fRoot);
    ASSERT_NE(second, nullptr);
    int32_t range[4];
    ASSERT_TRUE(TPageDepot_FocusTargetSourceRange(depot, tova_pix(second->fItem), &range[0], &range[1], &range[2],
                                                  &range[3]));
    EXPECT_EQ(range[0], b);
    EXPECT_EQ(range[1], b);
    EXPECT_EQ(range[2], -1) << "no map image for a link";
    TPageDepot_SaveSourcePosition(fRoot);
    EXPECT_EQ(state->fSavedSource, b);
    // In view, the tracking target takes the focus; the offset goes either way.
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    state->fTracking = tova_pix(second->fItem);
    TPageDepot_FocusTrackingTarget(depot);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), second);
    EXPECT_EQ(state->fSavedSource, -1);
    state->fTracking = tova_pix_nil;
}

// A link with no source position of its own nor any after it (as nodes a
// script made) ends at the document's end, but only once the page's
// documents were stopped: before, more of the page may still follow it.
TEST_F(BrowserPageTest, ALinkWithNoPositionAfterItEndsAtTheDocumentsEndOnceItsDocumentsStop)
{
    const std::string page = "<html><body><p>x</p><a href=\"http://road.test/a\">A</a></body></html>";
    const int32_t paragraph = int32_t(page.find("<p>")), link = int32_t(page.find("<a "));
    ASSERT_TRUE(Load(page.c_str()));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
    const tova_pix target = tova_pix(state->fHead[TOVA_EVT_NEXT]->fItem);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageOutline* outline = TBrowserPane_Outline(fRoot);
    ASSERT_NE(outline, nullptr);
    // The link and everything after it in the document lose their positions.
    TTree* tree = &outline->fTree;
    auto following = [tree](tova_pix item) {
        if (tova_pix child = TTree_FirstChild(tree, item)) return child;
        for (; item; item = TTree_Parent(tree, item))
            if (tova_pix next = TTree_Next(tree, item)) return next;
        return tova_pix_nil;
    };
    tova_pix element = TPageOutline_Root(outline);
    while (element && TPageOutline_ItemSerial(outline, element) != link) element = following(element);
    ASSERT_NE(element, tova_pix_nil);
    for (tova_pix p = element; p; p = following(p)) {
        auto* item = static_cast<TOutlineItem*>(TTree_LockItem(tree, p));
        item->uObject.fSerial = -1;
        TTree_UnlockItem(tree, p);
    }
    int32_t range[4];
    ASSERT_TRUE(TPageDepot_FocusTargetSourceRange(depot, target, &range[0], &range[1], &range[2], &range[3]));
    EXPECT_EQ(range[1], -1) << "the documents may still grow";
    EXPECT_GT(range[0], paragraph) << "the start is the nearest position before";
    EXPECT_LT(range[0], link);
    EXPECT_EQ(TBrowserPane_Flags(fRoot) & TOVA_PANE_DOCUMENTS_STOPPED, 0u);
    TPageDepot_StopNetDocs(&TBrowserPane_PageParts(fRoot)->fNetDocs);
    EXPECT_NE(TBrowserPane_Flags(fRoot) & TOVA_PANE_DOCUMENTS_STOPPED, 0u);
    ASSERT_TRUE(TPageDepot_FocusTargetSourceRange(depot, target, &range[0], &range[1], &range[2], &range[3]));
    EXPECT_EQ(range[1], int32_t(page.size()));
    EXPECT_GT(range[0], paragraph);
    EXPECT_LT(range[0], link);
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

TEST_F(BrowserPageTest, PagesMeasureWithTheFontsOfTheDisplayRecord)
{
    gDisplayFonts = DisplayFontLog{};
    TBrowser_SetFontProcs(&fBrowser, nullptr);
    DisplayFontEntry entries[2] = {{1, "Gothic", {0, 0, -1, -1}, {}, nullptr}, {4, "Sans", {0, 0, -1, -1}, {}, nullptr}};
    DisplayFontTable table{0, 16, {32, 32, 28, 24, 16, 14, 12, 10}, entries, 2, entries, 2};
    fDisplay[7] = &table;
    fDisplay[9] = reinterpret_cast<void*>(DisplayCreateFont);
    fDisplay[10] = reinterpret_cast<void*>(DisplayDisposeFont);
    fDisplay[11] = reinterpret_cast<void*>(DisplayMetrics);
    fDisplay[12] = reinterpret_cast<void*>(DisplayNoWidths);
    fDisplay[13] = reinterpret_cast<void*>(DisplayTextWidth);
    TBrowser_SetAWSInterfaceX(&fBrowser, 0, fDisplay);
    ASSERT_NE(TBrowserPane_FontDatabase(fRoot), nullptr);
    ASSERT_TRUE(Load("<p>measured text"));
    RunWindow();
    ASSERT_NE(TBrowserPane_PageParts(fRoot), nullptr);
    EXPECT_GE(gDisplayFonts.fMade, 1);
    EXPECT_EQ(gDisplayFonts.fFaces.front(), "Gothic");  // the language set's faces come first
    EXPECT_GT(gDisplayFonts.fMeasured, 0);
    // The next page gives the fonts of the one before back.
    ASSERT_TRUE(Load("<p>again"));
    RunWindow();
    EXPECT_GE(gDisplayFonts.fDisposed, 1);
    TBrowserPane_EndPage(fRoot);
    EXPECT_EQ(gDisplayFonts.fDisposed, gDisplayFonts.fMade);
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
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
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

// A page's request for a URL relative to the shown document, as its links make them.
static bool PageRequest(TBrowserPane* pane, const char* href, uint32_t by, uint32_t flag, TContentRequest* out)
{
    if (TContentRequest_InitWithRelativeURL(out, &TBrowserPane_Browser(pane)->fContentClass, by,
                                            TOVA_CONTENT_METHOD_GET, tova_handle_nil,
                                            TURLString{TBrowserPane_DocURL(pane)}, href,
                                            int32_t(std::strlen(href)), TOVA_CHARSET_UTF_8, pane->fPageContent) != TOVA_E_OK)
        return false;
    out->fFlag |= flag;
    return true;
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
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
    RunBrowser();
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
        {"#sec", 0x20000u, 0, html, 0, false},             // a renovation re-makes the page
        {"road_fragment_other.html#sec", 0, 0, html, 0, false},
        {"#sec", 0, 0, html, 1, false},                    // another serial
        {"", 0, 0, TOVA_MIMEID_MULTIPART_RELATED, 0, true},
        {"", 0x40000u, 0, TOVA_MIMEID_MULTIPART_RELATED, 0, false},  // a program's request without a place
        {"", 0x10000u, 0, TOVA_MIMEID_MULTIPART_RELATED, 0, false},  // a reload
        {"", 0x20000u, 0x500u, TOVA_MIMEID_MULTIPART_RELATED, 0, true},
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
    TBrowserWindow* viewer = TBrowser_NewViewerWindow(&fBrowser, nullptr, nullptr, nullptr);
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
                                            0x2000),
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

// A move within a markup page makes the page again from its content and then shows the named place, or the place a
// history step kept; any other document is only repositioned, at once.
TEST_F(BrowserPageTest, AMoveWithinAMarkupPageMakesItAgainAndAnyOtherDocumentIsRepositioned)
{
    std::string html = "<html><body>";
    for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
    html += "<p id=\"sec\">here</p></body></html>";
    ASSERT_TRUE(LoadFilePage("road_move.gif", Gif(2, 2, 1, 0), "road_move.html", html.c_str()));
    TContent* shown = fRoot->fPageContent;
    ASSERT_NE(shown, nullptr);
    struct Row {
        const char* name;
        int32_t type;
        bool history;
        bool remade;
        int32_t y;  // where the view ends, -1 the named place
    } const rows[] = {
        {"a link in a markup page", TOVA_MIMEID_TEXT_HTML, false, true, -1},
        {"a history step in a markup page", TOVA_MIMEID_TEXT_HTML, true, true, 37},
        {"a link in a plain text", TOVA_MIMEID_TEXT_PLAIN, false, false, 20},
        {"a history step in a plain text", TOVA_MIMEID_TEXT_PLAIN, true, false, 37},
    };
    int32_t named = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(TBrowserPane_PageLayout(fRoot), nullptr);
        (void)TPageLayout_ScrollTo(TBrowserPane_PageLayout(fRoot), 0, 20, tova_false);
        ASSERT_EQ(TBrowserPane_PageLayout(fRoot)->fScrollY, 20);
        TBrowserHistoryEntry entry{};
        entry.fHasPosition = tova_true;
        entry.fPosY = 37;
        TContentRequest request;
        ASSERT_TRUE(PageRequest(fRoot, "#sec", row.history ? 0x8000u : 0u, 0x2u, &request));
        TContent_SetContentType(shown, row.type, tova_true);
        tova_bool taken = tova_true;
        EXPECT_EQ(TBrowserPane_StartRequest(fRoot, &request, nullptr, row.history ? &entry : nullptr, &taken), 0);
        TContentRequest_Tidy(&request);
        EXPECT_FALSE(taken) << "no new content";
        EXPECT_EQ(fRoot->fHistoryEntry, nullptr);
        EXPECT_EQ(!(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE), row.remade);
        if (!row.remade) {
            EXPECT_EQ(TBrowserPane_PageLayout(fRoot)->fScrollY, row.y) << "at once";
        }
        const std::vector<int32_t> codes = RunBrowser();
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

TEST_F(BrowserPageTest, AnUnknownSchemeIsToldToTheHostAndLoadsNothing)
{
    EXPECT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "nosuch:thing", nullptr, 0x2000, -1), 0);
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_EQ(codes, std::vector<int32_t>{TOVA_BROWSER_CMD_ERRORNOTICE});
    EXPECT_EQ(fRoot->fPageContent, nullptr);
}

// Each image of a page loaded from a file is requested as the element is
// seen, loaded and decoded by the depot, laid out at its natural size and
// drawn by the depot when the pane paints; an img without a source still
// becomes an image item.
TEST_F(BrowserPageTest, TheImagesOfAFilePageAreLoadedDecodedAndLaidOutAtTheirSize)
{
    ASSERT_TRUE(LoadFilePage("road_image.gif", Gif(8, 4, 2, 0), "road_images.html",
                             "<html><body><p>a<img src=road_image.gif alt=\"pic &amp; &#65;\">b<img alt=none></p>"
                             "</body></html>"));
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot* depot = &parts->fDepot;
    ASSERT_NE(editor->fContextRoot, tova_pix_nil);
    const std::vector<TEditorImage> images = ImageRecords(editor);
    ASSERT_EQ(images.size(), 2u) << Dump(editor, editor->fContextRoot);
    // Laid out at the size its header gave, and the page image knows the item.
    EXPECT_EQ(images[0].fItem.fRect.fWidth, 8);
    EXPECT_EQ(images[0].fItem.fRect.fHeight, 4);
    EXPECT_NE(images[0].fPageImage, images[1].fPageImage);
    // The alternative text is kept with its character references decoded.
    EXPECT_TRUE(TFixedString_IsEqualSS(TPageDepot_PageImageAltText(depot, images[0].fPageImage), "pic & A", 7));
    EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_HAS_IMAGES);
    // The made page lets its images send their load events.
    EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_IMAGE_EVENTS);

    // Painted, the decoded frame is blitted whole into the item's place.
    static std::vector<TRect> blits;
    blits.clear();
    TAWSInterface display{};
    TAWSInterface_Init(&display);
    display.fWords[kAWSSlot_DrawPixelMap] = reinterpret_cast<void*>(
        +[](void*, void*, const void* pixels, const TRect* rect, int32_t sx, int32_t sy) {
            const auto* map = static_cast<const TWWWPixelMap*>(pixels);
            if (map->fWidth == 8 && map->fHeight == 4 && sx == 0 && sy == 0) blits.push_back(*rect);
        });
    fBrowser.fAWSDisplay[0] = &display;
    int32_t dc = 0;
    const TRect all{0, 0, 240, 320};
    TBrowser_PanePaint(&fBrowser, fRoot, &dc, &all);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].fWidth, 8);
    EXPECT_EQ(blits[0].fHeight, 4);
    EXPECT_GT(blits[0].fX, 0) << "after the text before it";

    // The page's inclusions give their URLs once each.
    TBrowserPaneURLs urls;
    ASSERT_EQ(TBrowserPane_CollectURLs(fRoot, &urls), 1);
    int32_t charset = 0;
    const TFixedString first = TBrowserPane_URLAt(&urls, 0, &charset);
    ASSERT_TRUE(first);
    const std::string text(static_cast<const char*>(tova_std_handle_lock(first)) + TOVA_FIXEDSTRING_TEXT,
                           size_t(TFixedString_Length(first)));
    tova_std_handle_unlock(first);
    EXPECT_EQ(text, "file://" + BrowserTestDir() + "road_image.gif");
    EXPECT_FALSE(TBrowserPane_URLAt(&urls, 1, &charset));
    TBrowserPane_FreeURLs(&urls);
    EXPECT_EQ(urls.fCount, 0);

    // A new frame of the image redraws its own place, not the whole view.
    TRect place{};
    ASSERT_TRUE(TPageDepot_ImageEntryRect(depot, images[0].fPageImage, &place));
    EXPECT_TRUE(TRect_IsEqual(&place, &blits[0]));
    static std::vector<TRect> invalidated;
    invalidated.clear();
    display.fWords[kAWSSlot_InvalidateRect] =
        reinterpret_cast<void*>(+[](void*, const TRect* rect) { invalidated.push_back(*rect); });
    depot->fRedrawWanted = 0;
    const tova_pix inclusion = TTree_Parent(&depot->fTree, images[0].fPageImage);
    TPageDepot_RefreshImageEntries(depot, inclusion, images[0].fPageImage, kImageRefreshWhole);
    fBrowser.fAWSDisplay[0] = nullptr;
    ASSERT_EQ(invalidated.size(), 1u);
    EXPECT_TRUE(TRect_IsEqual(&invalidated[0], &place));
    EXPECT_EQ(depot->fRedrawWanted, 0);
    std::remove((BrowserTestDir() + "road_images.html").c_str());
    std::remove((BrowserTestDir() + "road_image.gif").c_str());
}

// The depot's image requests (their header's records clash with the page
// parts' style records in one unit).
}  // namespace
int32_t TPageDepot_ImageLoadState(TPageDepot* depot, tova_pix inclusion);
int32_t TPageDepot_RebindPageImage(TPageDepot* depot, uintptr_t element, uintptr_t key, const char* text,
                                   int32_t length, tova_pix* io_page_image);
void TPageDepot_RequestAllImagesInRect(TPageDepot* depot, const TRect* rect);
int32_t TPageDepot_LoadDeferredImage(TPageDepot* depot, tova_pix page_image, tova_bool all);
void TPageDepot_PruneImages(TPageDepot* depot);
namespace {
constexpr int32_t kImageNotRequested = 1;

// A picture not requested while the page was made is fetched once it lies in
// the view; its size comes after its line was wrapped, and the line is
// formatted again at that size without the layout waiting for it.
TEST_F(BrowserPageTest, ADeferredPictureIsFetchedInViewAndItsLateSizeLaysItsLineOutAgain)
{
    ASSERT_TRUE(LoadFilePage("late_image.gif", Gif(8, 4, 1, 0), "late_images.html",
                             "<html><body><p>a<img src=late_image.gif>b</p></body></html>"));
    const std::string later = BrowserTestDir() + "late_image2.gif";
    FILE* file = std::fopen(later.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const Bytes bigger = Gif(16, 10, 1, 0);
    std::fwrite(bigger.data(), 1, bigger.size(), file);
    std::fclose(file);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot* depot = &parts->fDepot;
    const std::vector<tova_pix> items = ImageItems(editor);
    ASSERT_FALSE(items.empty());
    const tova_pix item = items[0];
    auto shown = [&] { return TTree_ReadItem<TEditorImage>(&editor->fTree, item); };
    ASSERT_EQ(shown().fItem.fRect.fWidth, 8);

    // The page now defers its pictures to the view; the img's source changes
    // (as a script would change it) and the page maker points its box at the
    // new page image.
    depot->fImageSettings.fRequestMargin = 0;
    fWindow->fSettings.fImageLoadMargin = 0;
    tova_pix page_image = shown().fPageImage;
    const tova_pix element = TTree_ReadItem<TEditorInline>(&editor->fTree, shown().fItem.fInline).fElement;
    const tova_pix key = TTree_ReadItem<TEditorElement>(&editor->fTree, element).fDocNode;
    ASSERT_EQ(TPageDepot_RebindPageImage(depot, uintptr_t(element), uintptr_t(key), "late_image2.gif", 15, &page_image),
              TOVA_E_OK);
    TPageEditor_EditAs<TEditorImage>(editor, item, [&](TEditorImage* i) { i->fPageImage = page_image; });
    const tova_pix waiting = TTree_Parent(&depot->fTree, page_image);
    EXPECT_EQ(TPageDepot_ImageLoadState(depot, waiting), kImageNotRequested);

    // Outside the rectangle nothing is asked for; the depot's progress asks
    // for what lies in the view, and its page image (the one the box knows)
    // moves to the inclusion that loads it.
    const TRect away{0, 5000, 240, 320};
    TPageDepot_RequestAllImagesInRect(depot, &away);
    EXPECT_EQ(TTree_Parent(&depot->fTree, page_image), waiting);
    EXPECT_EQ(shown().fItem.fRect.fWidth, 8);
    (void)RunBrowser();
    EXPECT_NE(TTree_Parent(&depot->fTree, page_image), waiting);
    EXPECT_EQ(shown().fItem.fRect.fWidth, 16);
    EXPECT_EQ(shown().fItem.fRect.fHeight, 10);
    EXPECT_EQ(shown().fPageImage, page_image);
    // A second request finds nothing left to fetch.
    EXPECT_EQ(TPageDepot_LoadDeferredImage(depot, page_image, tova_true), 0);
    std::remove((BrowserTestDir() + "late_images.html").c_str());
    std::remove((BrowserTestDir() + "late_image.gif").c_str());
    std::remove(later.c_str());
}

// A file of the test's temporary folder with the bytes; its path.
std::string WriteTempFile(const std::string& name, const std::string& bytes)
{
    const std::string path = BrowserTestDir() + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// An 8 by 4 still GIF written as such a file; its path.
std::string WriteGifFile(const std::string& name)
{
    const Bytes gif = Gif(8, 4, 1, 0);
    return WriteTempFile(name, std::string(gif.begin(), gif.end()));
}

// A page with one picture at its top and one 3000 pixels below, both loaded
// with the view by the lower one (the image-load margin at the view); the
// pictures' page images in document order, none when the load failed.
class FarPicturesTest : public BrowserPageTest {
protected:
    std::vector<tova_pix> LoadFarPictures(const std::string& stem)
    {
        fStem = stem;
        TBrowser_WindowSetTableLayout(&fBrowser, fWindow, 0);
        (void)WriteGifFile(stem + "_far.gif");
        const std::string html = "<html><body><img src=" + stem + "_near.gif width=8 height=4>"
                                 "<div style=\"height:3000px\"></div><img src=" + stem +
                                 "_far.gif width=8 height=4></body></html>";
        if (!LoadFilePage((stem + "_near.gif").c_str(), Gif(8, 4, 1, 0), (stem + "_images.html").c_str(),
                          html.c_str()))
            return {};
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!parts) return {};
        fDepot = &parts->fDepot;
        TPageEditor* editor = &parts->fLayout.fEditor;
        std::vector<tova_pix> images;
        for (tova_pix item : ImageItems(editor)) images.push_back(TTree_ReadItem<TEditorImage>(&editor->fTree, item).fPageImage);
        return images;
    }
    // The same page with the view moved down by the lower picture once both
    // were loaded; none when a step failed.
    std::vector<tova_pix> LoadFarPicturesViewedFromBelow(const std::string& stem)
    {
        const std::vector<tova_pix> images = LoadFarPictures(stem);
        TRect far{};
        if (images.size() != 2 || !TPageDepot_ImageEntryRect(fDepot, images[1], &far)) return {};
        fRoot->fScrollY = far.fY - 100;
        (void)RunBrowser();
        return images;
    }
    void TearDown() override
    {
        for (const char* name : {"_near.gif", "_far.gif", "_images.html"})
            std::remove((BrowserTestDir() + fStem + name).c_str());
        BrowserPageTest::TearDown();
    }
    int32_t State(tova_pix image) { return TPageDepot_ImageLoadState(fDepot, TTree_Parent(&fDepot->fTree, image)); }

    std::string fStem;
    TPageDepot* fDepot = nullptr;
};

// An img whose page gives both sides is laid out at them whether or not its
// picture ever tells its own size; one without them takes the picture's.
// A local page over the window's size limit is cut there, not lost: the host
// hears it once (error notice 4), what arrived is shown, and the next page
// loads whole.
TEST_F(BrowserPageTest, APageOverTheSizeLimitIsCutAndWhatArrivedIsShown)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string html = "<html><body>";
    for (int i = 0; i < 2000; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    html += "</body></html>";
    const std::string big = "file://" + WriteTempFile("road_over_limit.html", html);
    const std::string small = "file://" + WriteTempFile("road_under_limit.html", "<p>one</p><p>two</p>");
    auto paragraphs = [this] {
        int32_t count = 0;
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!parts || !parts->fLayout.fEditor.fContextRoot)
            return count;
        TPageEditor* editor = &parts->fLayout.fEditor;
        TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
            count += TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH;
            return 0;
        });
        return count;
    };
    const int32_t limit = 1024;
    TBrowser_SetMaxPageSize(&fBrowser, limit);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, big.c_str(), nullptr, 0x2000, -1), 1);
    // A host that stops the page on an error stops what is left of its loading only.
    fAbortOnErrorNotice = true;
    std::vector<int32_t> codes = RunBrowser();
    fAbortOnErrorNotice = false;
    EXPECT_EQ(fNoticeKinds, std::vector<int32_t>{4});
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0) << "the notice says it all";
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_EQ(TContent_CurrentLength(fRoot->fPageContent), limit) << "its readers see the limit of it";
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    // 12 bytes of the page's start, 10 lines of 13 bytes and 63 of 14 make the 1024.
    EXPECT_EQ(paragraphs(), 73) << "what arrived is made, and no more";

    fNoticeKinds.clear();
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, small.c_str(), nullptr, 0x2000, -1), 1);
    (void)RunBrowser();
    EXPECT_EQ(fNoticeKinds, std::vector<int32_t>{}) << "the cut belonged to the page before";
    EXPECT_EQ(paragraphs(), 2);

    // Without a limit the whole page comes.
    TBrowser_SetMaxPageSize(&fBrowser, -1);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, big.c_str(), nullptr, 0x2000, -1), 1);
    (void)RunBrowser();
    EXPECT_TRUE(fNoticeKinds.empty());
    EXPECT_EQ(paragraphs(), 2000);
    std::remove(big.c_str() + 7);
    std::remove(small.c_str() + 7);
}

// A page whose bytes alone would fill the tank, with no page-size limit,
// stops arriving at the content store's limit: what came is made and laid
// out (its first lines first), the load ends with the memory error, and the
// next page loads whole.
TEST_F(BrowserPageTest, APageBeyondTheTankStopsAtTheStoreLimitAndWhatCameIsMade)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string html = "<html><body>";
    for (int i = 0; int32_t(html.size()) < TankBytes() + TankBytes() / 2; ++i)
        html += "<p>line " + std::to_string(i) + " of a page larger than the tank</p>";
    const std::string big = "file://" + WriteTempFile("road_beyond_tank.html", html);
    html.clear();
    html.shrink_to_fit();
    const std::string small = "file://" + WriteTempFile("road_after_tank.html", "<p>one</p><p>two</p>");
    auto paragraphs = [this] {
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!parts || !parts->fLayout.fEditor.fContextRoot)
            return int32_t(0);
        int32_t count = 0;
        TPageEditor* editor = &parts->fLayout.fEditor;
        TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
            count += TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH;
            return 0;
        });
        return count;
    };
    // Small enough that the making fits well within the tank in any build.
    constexpr int32_t kStoreLimit = 64 * 1024;
    TBrowser_SetContentStoreLimit(&fBrowser, kStoreLimit);
    TBrowser_SetMaxPageSize(&fBrowser, -1);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, big.c_str(), nullptr, 0x2000, -1), 1);
    std::vector<int32_t> codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 1) << "the host hears it ended short";
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_EQ(TContent_CurrentLength(fRoot->fPageContent), kStoreLimit);
    EXPECT_EQ(TContent_ErrorCode(fRoot->fPageContent), TOVA_E_NOMEM);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    // 12 bytes of the page's start, then lines of 44 to 47 bytes.
    EXPECT_GE(paragraphs(), (kStoreLimit - 12) / 47) << "what came is made";
    EXPECT_LE(paragraphs(), (kStoreLimit - 12) / 44 + 1) << "and no more";

    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, small.c_str(), nullptr, 0x2000, -1), 1);
    codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOADERROR), 0);
    EXPECT_EQ(paragraphs(), 2);
    TBrowser_SetContentStoreLimit(&fBrowser, 0);
    std::remove(big.c_str() + 7);
    std::remove(small.c_str() + 7);
}

// After a memory shortage the page shown stays until the next load, which
// first gives its memory back: through the reserve the first time, the
// page alone once the reserve is gone; a load after that frees nothing.
TEST_F(BrowserPageTest, AfterAMemoryShortageTheNextLoadFreesTheShownPageFirst)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string pages[] = {"file://" + WriteTempFile("road_crisis_a.html", "<title>A</title><p>a"),
                                 "file://" + WriteTempFile("road_crisis_b.html", "<title>B</title><p>b"),
                                 "file://" + WriteTempFile("road_crisis_c.html", "<title>C</title><p>c")};
    auto load = [&](const std::string& url) {
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
        (void)RunBrowser();
    };
    // The URL the root pane's content came from.
    auto shown = [&] {
        const TFixedString url = fRoot->fPageContent ? TContent_URL(fRoot->fPageContent) : tova_handle_nil;
        if (!url)
            return std::string();
        std::string text(static_cast<const char*>(tova_std_handle_lock(url)) + TOVA_FIXEDSTRING_TEXT,
                         size_t(TFixedString_Length(url)));
        tova_std_handle_unlock(url);
        return text;
    };
    load(pages[0]);
    ASSERT_NE(fBrowser.fReserveBlock, tova_handle_nil);
    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    (void)RunBrowser();
    ASSERT_EQ(shown(), pages[0]);
    const TContent* before = fRoot->fPageContent;
    EXPECT_EQ(TContent_CurrentLength(before), 20) << "the page stays until a load needs its memory";
    EXPECT_EQ(TBrowser_ClearForNextLoad(&fBrowser, fWindow), 1);
    EXPECT_EQ(shown(), pages[0]) << "an empty page under its address took its place";
    EXPECT_NE(fRoot->fPageContent, before);
    EXPECT_NE(TContent_CurrentLength(fRoot->fPageContent), 20);
    EXPECT_EQ(TBrowser_ClearForNextLoad(&fBrowser, fWindow), 0) << "once per shortage";

    // The load itself does it.
    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    load(pages[1]);
    EXPECT_EQ(shown(), pages[1]);
    EXPECT_EQ(fBrowser.fClearAtNextLoad, 0);

    // Without a reserve (a tank with no room left for one) the page alone goes.
    tova_std_handle_free(fBrowser.fReserveBlock);
    fBrowser.fReserveBlock = tova_handle_nil;
    TBrowser_RecoverMemoryAtNextLoad(&fBrowser);
    EXPECT_EQ(TBrowser_ClearForNextLoad(&fBrowser, fWindow), 1);
    EXPECT_EQ(fRoot->fPageContent, nullptr);
    load(pages[2]);
    EXPECT_EQ(shown(), pages[2]);
    for (const std::string& page : pages)
        std::remove(page.c_str() + 7);
}

// A window whose words are not wrapped does not scroll its pages sideways.
TEST_F(BrowserPageTest, AWindowWithoutWordWrappingLaysItsPagesOutWithoutSidewaysScrolling)
{
    for (const int32_t wrap : {1, 0}) {
        SCOPED_TRACE(wrap);
        TBrowser_WindowSetWordWrap(&fBrowser, fWindow, wrap);
        ASSERT_TRUE(Load("<p>text"));
        RunWindow();
        const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->fNoHorizontalScroll, wrap == 0 ? tova_true : tova_false);
    }
    TBrowser_WindowSetWordWrap(&fBrowser, fWindow, 1);
}

// The limit reaches the windows there are and those made later, never a viewer window.
TEST_F(BrowserPageTest, ThePageSizeLimitReachesTheBrowserWindowsOnly)
{
    TBrowser_SetMaxPageSize(&fBrowser, 2048);
    EXPECT_EQ(fWindow->fMaxPageSize, 2048);
    EXPECT_EQ(fBrowser.fBrowserWindowClass.fMaxPageSize, 2048);
    EXPECT_EQ(fBrowser.fViewerWindowClass.fMaxPageSize, -1);
    TBrowser_SetMaxPageSize(&fBrowser, -5);
    EXPECT_EQ(fWindow->fMaxPageSize, -1) << "any negative size is no limit";
}

TEST_F(BrowserPageTest, AnImgWithBothSizesGivenIsLaidOutAtThemWithoutItsPicturesSize)
{
    const std::string broken = WriteTempFile("sized_broken.gif", "not a picture at all");
    ASSERT_TRUE(LoadFilePage("sized_good.gif", Gif(8, 4, 1, 0), "sized_images.html",
                             "<html><body><p><img src=sized_broken.gif width=80 height=40>"
                             "<img src=sized_good.gif width=80 height=40><img src=sized_good.gif></p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    std::vector<TRect> boxes;
    for (tova_pix item : ImageItems(editor)) boxes.push_back(TTree_ReadItem<TEditorImage>(&editor->fTree, item).fItem.fRect);
    struct Case {
        const char* name;
        int32_t width, height;
    } cases[] = {{"both given, no size of its own", 80, 40}, {"both given", 80, 40}, {"none given", 8, 4}};
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(boxes[i].fWidth, cases[i].width);
        EXPECT_EQ(boxes[i].fHeight, cases[i].height);
    }
    std::remove(broken.c_str());
    std::remove((BrowserTestDir() + "sized_good.gif").c_str());
    std::remove((BrowserTestDir() + "sized_images.html").c_str());
}

// An img whose picture never tells its size (missing, not a picture) and
// whose page gives none is laid out at its placeholder's size, so its
// alternative text has room; it had no box at all.
TEST_F(BrowserPageTest, AnUnsizedImgWhosePictureNeverComesGetsItsPlaceholdersBox)
{
    const std::string broken = WriteTempFile("unsized_broken.png", "not a picture at all");
    ASSERT_TRUE(LoadFilePage("unsized_good.gif", Gif(8, 4, 1, 0), "unsized_images.html",
                             "<html><body><p><img src=unsized_missing.png alt=\"no picture\">"
                             "<img src=unsized_broken.png alt=\"no picture\"><img src=unsized_missing.png>"
                             "</p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> items = ImageItems(editor);
    constexpr uint32_t kShowsText = 0x20;
    struct Case {
        const char* name;
        bool text;
    } cases[] = {{"missing, with a text", true}, {"not a picture, with a text", true}, {"missing, without a text", false}};
    ASSERT_EQ(items.size(), std::size(cases));
    std::vector<TRect> boxes;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TEditorImage image = TTree_ReadItem<TEditorImage>(&editor->fTree, items[i]);
        EXPECT_GT(image.fItem.fRect.fWidth, 0);
        EXPECT_GT(image.fItem.fRect.fHeight, 2) << "a line of text and the frame";
        EXPECT_EQ((uint32_t(image.fWord) & kShowsText) != 0, cases[i].text) << "the placeholder's flags";
        boxes.push_back(image.fItem.fRect);
    }
    EXPECT_GT(boxes[0].fWidth, boxes[2].fWidth + 20) << "the text's room";
    EXPECT_EQ(boxes[1].fWidth, boxes[0].fWidth);
    EXPECT_EQ(boxes[1].fHeight, boxes[0].fHeight);
    std::remove(broken.c_str());
    std::remove((BrowserTestDir() + "unsized_good.gif").c_str());
    std::remove((BrowserTestDir() + "unsized_images.html").c_str());
}

// A picture whose header gives its size and whose decode then fails with
// nothing to show ends as a missing one and one that is no picture at all:
// failed, and painted with the built-in broken picture in its box. It kept
// an empty frame of its size with no picture in it.
TEST_F(BrowserPageTest, APictureFailingAfterItsHeaderIsPaintedBrokenAsAMissingOne)
{
    ASSERT_EQ(TBrowser_SetDefaultImage(&fBrowser), 1);
    Bytes header_only = Gif(40, 30, 1, -1);
    header_only.resize(44);  // the screen, its colours and the frame's descriptor: no rows
    const std::string noise = WriteTempFile("after_noise.png", "not a picture at all");
    ASSERT_TRUE(LoadFilePage("after_header.gif", header_only, "after_header.html",
                             "<html><body><p><img src=after_missing.png alt=gone><img src=after_noise.png alt=gone>"
                             "<img src=after_header.gif alt=gone></p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot* depot = &parts->fDepot;
    const std::vector<TEditorImage> images = ImageRecords(editor);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[2].fItem.fRect.fWidth, 40) << "laid out at its header's size";
    EXPECT_EQ(images[2].fItem.fRect.fHeight, 30);

    static std::vector<TRect> icons;
    icons.clear();
    TAWSInterface display{};
    TAWSInterface_Init(&display);
    display.fWords[kAWSSlot_DrawPixelMap] = reinterpret_cast<void*>(
        +[](void*, void*, const void* pixels, const TRect* rect, int32_t, int32_t) {
            const auto* map = static_cast<const TWWWPixelMap*>(pixels);
            if (map->fWidth == 16 && map->fHeight == 16) icons.push_back(*rect);
        });
    fBrowser.fAWSDisplay[0] = &display;
    int32_t dc = 0;
    const TRect all{0, 0, 240, 320};
    TBrowser_PanePaint(&fBrowser, fRoot, &dc, &all);
    constexpr uint32_t kFailed = 0x4;
    const char* names[] = {"missing", "not a picture", "failing after its header"};
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const uint32_t flags = TPageDepot_ImageFlags(depot, TTree_Parent(&depot->fTree, images[i].fPageImage));
        EXPECT_TRUE(flags & kFailed);
        TRect box{};
        ASSERT_TRUE(TPageDepot_ImageEntryRect(depot, images[i].fPageImage, &box));
        const auto inside = std::count_if(icons.begin(), icons.end(), [&](const TRect& r) {
            return r.fX >= box.fX && r.fY >= box.fY && r.fX + r.fWidth <= box.fX + box.fWidth &&
                   r.fY + r.fHeight <= box.fY + box.fHeight;
        });
        EXPECT_EQ(inside, 1) << "the broken picture in its box";
    }
    std::remove(noise.c_str());
    std::remove((BrowserTestDir() + "after_header.gif").c_str());
    std::remove((BrowserTestDir() + "after_header.html").c_str());
}

// A picture whose page gives both sides is never laid out again once its own
// size comes; the line that placed it marks it laid out, so its decoded frame
// is shown (the single frame of a still picture shown ends its animation). A
// picture that only such an img shows stayed an empty frame.
TEST_F(BrowserPageTest, APictureOnlyASizedImgShowsHasItsFrameShownOnceDecoded)
{
    constexpr uint32_t kLaidOut = 0x10, kEnded = 0x2;
    ASSERT_TRUE(LoadFilePage("sized_only.gif", Gif(8, 4, 1, 0), "sized_only.html",
                             "<html><body><p>a<img src=sized_only.gif width=32 height=16>b</p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> items = ImageItems(editor);
    ASSERT_EQ(items.size(), 1u);
    const TEditorImage image = TTree_ReadItem<TEditorImage>(&editor->fTree, items[0]);
    EXPECT_EQ(image.fItem.fRect.fWidth, 32);
    EXPECT_EQ(image.fItem.fRect.fHeight, 16);
    TPageDepot* depot = &parts->fDepot;
    const uint32_t flags = TPageDepot_ImageFlags(depot, TTree_Parent(&depot->fTree, image.fPageImage));
    EXPECT_EQ(flags & (kLaidOut | kEnded), kLaidOut | kEnded);
    std::remove((BrowserTestDir() + "sized_only.gif").c_str());
    std::remove((BrowserTestDir() + "sized_only.html").c_str());
}

// With the window's image-load margin the pane loads a page's pictures as its
// view comes near them; with a dispensable-image bound it has those far from
// the view give back their frames. A bound not set, or negative, drops none.
TEST_F(FarPicturesTest, ThePaneLoadsPicturesNearItsViewAndGivesBackTheFramesOfThoseFarFromIt)
{
    const std::vector<tova_pix> images = LoadFarPictures("view");
    ASSERT_EQ(images.size(), 2u);
    auto state = [&](size_t i) { return State(images[i]); };
    TRect far{};
    ASSERT_TRUE(TPageDepot_ImageEntryRect(fDepot, images[1], &far));
    ASSERT_GT(far.fY, 1000);
    constexpr int32_t kDecoded = 0;
    EXPECT_EQ(state(0), kDecoded) << "the picture in view was fetched and decoded";
    EXPECT_EQ(state(1), kImageNotRequested) << "the one far below waits";
    fRoot->fScrollY = far.fY - 100;
    (void)RunBrowser();
    EXPECT_EQ(state(1), kDecoded) << "once the view is near it";

    // The view stays down there; the first picture lies far above it.
    struct Case {
        const char* name;
        int32_t bound;
        tova_bool whole_page;
        int32_t third_value;
        bool dropped;
    } cases[] = {
        {"a bound not set has no edge", INT_MIN, tova_false, 2, false},
        {"a negative bound", -1, tova_false, 2, false},
        {"the whole page when the third value is 0", -1, tova_true, 0, false},
        {"a bound at the view", 0, tova_false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fWindow->fSettings.fDispensableImageBound = c.bound;
        TBrowser_WindowSetValueC(&fBrowser, fWindow, c.third_value);
        TBrowserPane_RefreshImagesInView(fRoot, tova_pix_nil, c.whole_page);
        EXPECT_EQ(state(0) != kDecoded, c.dropped);
        EXPECT_EQ(state(1), kDecoded) << "the picture in view keeps its frames";
    }
}

// The window's operation holds the root page's pictures against the new
// bound; only the move from no bound to a negative one judges against the
// whole page, which the third value word then narrows to the view alone.
TEST_F(FarPicturesTest, AWindowsDispensableBoundHoldsItsPagesPicturesAgainstTheView)
{
    const std::vector<tova_pix> images = LoadFarPicturesViewedFromBelow("bound");
    ASSERT_EQ(images.size(), 2u);
    auto state = [&](size_t i) { return State(images[i]); };
    constexpr int32_t kDecoded = 0;
    ASSERT_EQ(state(0), kDecoded);
    ASSERT_EQ(state(1), kDecoded);

    // The view stays by the second picture; the first lies far above it.
    // The one dropping row comes last: a dropped picture stays dropped.
    struct Case {
        const char* name;
        int32_t before;
        int32_t bound;
        int32_t third_value;
        bool dropped;
    } cases[] = {
        {"a negative bound after a set one leaves the pictures", 0, -1, 2, false},
        {"no bound has no edge", INT_MIN, INT_MIN, 2, false},
        {"from none to negative: the whole page when the third value is 0", INT_MIN, -1, 0, false},
        {"from none to negative: the view alone otherwise", INT_MIN, -1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fWindow->fSettings.fDispensableImageBound = c.before;
        TBrowser_WindowSetValueC(&fBrowser, fWindow, c.third_value);
        TBrowser_WindowDeleteDispensableImage(&fBrowser, fWindow, c.bound);
        EXPECT_EQ(fWindow->fSettings.fDispensableImageBound, c.bound);
        EXPECT_EQ(state(0) != kDecoded, c.dropped);
        EXPECT_EQ(state(1), kDecoded) << "the picture in view keeps its frames";
    }
}

// A link of megabytes is made when its text needs no decoding; one that does
// not fit the tank costs only its own target: the page after it is still made
// and its next link still leads on. Either used to end the page at the link.
TEST_F(BrowserPageTest, AnOverlongLinkCostsAtMostItsOwnTargetAndThePageGoesOn)
{
    struct Case {
        const char* name;
        std::string href;
        bool kept;
    } cases[] = {
        {"a megabyte of plain text", "http://road.test/" + std::string(1 << 20, 'a'), true},
        {"a megabyte with a reference", "http://road.test/" + std::string(1 << 20, 'a') + "&amp;b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = "<html><body><a href=\"" + c.href +
                                 "\">long</a><p><a href=\"http://road.test/after\">after</a></p></body></html>";
        ASSERT_TRUE(LoadFilePage("overlong.gif", Gif(8, 4, 1, 0), "overlong.html", html.c_str()));
        RunWindow();
        TPageFocusState* state = TPageDepot_FocusState(fRoot);
        ASSERT_NE(state, nullptr);
        TPageFocusTarget* first = state->fHead[TOVA_EVT_NEXT];
        ASSERT_NE(first, nullptr);
        TPageFocusTarget* last = state->fHead[TOVA_EVT_PREV];
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(LinkOf(last), "http://road.test/after");
        if (c.kept) {
            EXPECT_NE(first, last);
            EXPECT_EQ(LinkOf(first), c.href);
        } else {
            EXPECT_EQ(first, last) << "the long anchor has no target";
        }
    }
    std::remove((BrowserTestDir() + "overlong.gif").c_str());
    std::remove((BrowserTestDir() + "overlong.html").c_str());
}

// A memory shortage the cache cannot meet has the pictures out of view give
// back their decoded frames, unless the preference keeps them or a picture
// is being decoded or drawn; the one in view keeps its frames.
TEST_F(FarPicturesTest, AMemoryShortageFreesThePicturesOutOfViewUnlessThePreferenceOrAnImageInUseSaysNo)
{
    const std::vector<tova_pix> images = LoadFarPicturesViewedFromBelow("shortage");
    ASSERT_EQ(images.size(), 2u);
    auto state = [&](size_t i) { return State(images[i]); };
    constexpr int32_t kDecoded = 0;
    ASSERT_EQ(state(0), kDecoded);
    ASSERT_EQ(state(1), kDecoded);
    fBrowser.fPrefs[18] = 0;  // the memory cache gives nothing back
    struct Case {
        const char* name;
        int32_t keep, guard;
        bool dropped;
    } cases[] = {
        {"the preference keeps decoded pictures", 1, 0, false},
        {"a picture is in use", 0, 1, false},
        {"neither", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fBrowser.fPrefs[136] = c.keep;
        const int32_t saved = TBrowser_SetImageUseGuard(&fBrowser, c.guard);
        EXPECT_EQ(tova_std_handle_alloc(0x40000000), tova_handle_nil);
        (void)TBrowser_SetImageUseGuard(&fBrowser, saved);
        EXPECT_EQ(state(0) != kDecoded, c.dropped);
        EXPECT_EQ(state(1), kDecoded) << "the picture in view keeps its frames";
        TakeNotices();
    }
}

// An access key focuses the first target whose element it is bound to and
// activates it; a key bound to nothing leaves the focus where it was.
TEST_F(BrowserPageTest, AnAccessKeyFocusesTheElementBoundToIt)
{
    ASSERT_TRUE(Load("<html><body><a href=\"#one\" accesskey=a>one</a> <a href=\"#four\" accesskey=\" b \">four</a>"
                     " <a href=\"#two\" accesskey=a>two</a> <a href=\"#three\">three</a></body></html>"));
    RunWindow();
    auto focused = [&]() -> std::string {
        const TPageFocusTarget* target = TBrowserPane_FocusedTarget(fRoot);
        return target ? LinkOf(target) : "none";
    };
    ASSERT_EQ(focused(), "none");
    struct Row {
        const char* name;
        int32_t key;
        int32_t result;
        const char* focused;  // afterwards
    } rows[] = {
        {"a key with spaces around it", 'b', 1, "about:page#four"},
        {"a key of two links takes the first", 'a', 1, "about:page#one"},
        {"a key bound to nothing", 'z', 0, "about:page#one"},
        {"no key", 0, 0, "about:page#one"},
        {"keys are told apart by case", 'B', 0, "about:page#one"},
        {"back to the other link", 'b', 1, "about:page#four"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, row.key), row.result);
        EXPECT_EQ(focused(), row.focused);
    }
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, nullptr, 'a'), 0);
    TakeNotices();
}

// A press on a link gives it the focus; a click on it follows it. A press
// where no link is changes nothing.
TEST_F(BrowserPageTest, APressOnALinkFocusesItAndAClickFollowsIt)
{
    ASSERT_TRUE(Load("<html><body><p>text</p><a href=\"http://road.test/a\">a link</a><br>"
                     "<a href=\"http://road.test/b\">b link</a></body></html>"));
    RunWindow();
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    const TPageFocusTarget* b = nullptr;
    for (int32_t i = 0; i < state->fMadeCount; ++i)
        if (LinkOf(&state->fMade[i]) == "http://road.test/b")
            b = &state->fMade[i];
    ASSERT_NE(b, nullptr);
    const int32_t x = b->fRect.fX + b->fRect.fWidth / 2, y = b->fRect.fY + b->fRect.fHeight / 2;
    const char* current = nullptr;
    const struct {
        const char* name;
        int32_t x, y;
    } misses[] = {
        {"below every link", x, b->fRect.fY + b->fRect.fHeight + 200},
        {"just right of the link", b->fRect.fX + b->fRect.fWidth, y},
        {"just below the link", x, b->fRect.fY + b->fRect.fHeight},
        {"just left of the link", b->fRect.fX - 1, y},
        {"just above the link", x, b->fRect.fY - 1},
    };
    for (const auto& miss : misses) {
        TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, miss.x, miss.y, 0, 0, 1, 1, nullptr);
        EXPECT_TRUE(TBrowserPane_FocusedTarget(fRoot) == nullptr ||
                    LinkOf(TBrowserPane_FocusedTarget(fRoot)) != "http://road.test/b")
            << miss.name;
    }
    // Its top-left corner is the link's.
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, b->fRect.fX, b->fRect.fY, 0, 0, 1, 1, nullptr);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(LinkOf(TBrowserPane_FocusedTarget(fRoot)), "http://road.test/b");
    EXPECT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, 0, &current, nullptr), 0) << "only focused";
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, x, y, 0, 0, 1, 1, nullptr);
    TBrowser_PaneNotifyMouseClick(&fBrowser, fRoot, x, y, 0, 0, 1, 1, nullptr);
    ASSERT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, 0, &current, nullptr), 1);
    EXPECT_STREQ(current, "http://road.test/b");
    TakeNotices();
}

// The key of the element that has the focus already follows its link.
TEST_F(BrowserPageTest, AnAccessKeyPressedAgainFollowsTheLink)
{
    ASSERT_TRUE(Load("<html><body><a href=\"http://road.test/a\" accesskey=1>a</a>"
                     " <a href=\"http://road.test/b\" accesskey=2>b</a></body></html>"));
    RunWindow();
    const char* current = nullptr;
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, '2'), 1);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(LinkOf(TBrowserPane_FocusedTarget(fRoot)), "http://road.test/b");
    EXPECT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, 0, &current, nullptr), 0) << "only focused";
    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, '2'), 1);
    ASSERT_EQ(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, 0, &current, nullptr), 1);
    EXPECT_STREQ(current, "http://road.test/b");
    TakeNotices();
}

// Back on a page whose link had the focus, the focus it gets again is held
// and shown as any other; a link focused after it by its access key is then
// the only element that shows the focus.
TEST_F(BrowserPageTest, AfterGoingBackOnlyOneLinkShowsTheFocus)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string a = "file://" + WriteTempFile("road_focus_a.html", "<html><body>a</body></html>");
    const std::string b = "file://" + WriteTempFile("road_focus_b.html", "<html><body>b</body></html>");
    const std::string c = "file://" + WriteTempFile("road_focus_c.html", "<html><body>c</body></html>");
    const std::string links = "file://" + WriteTempFile("road_focus_links.html",
                                                        "<html><body><p>Links:</p><a href=\"" + a + "\">First</a><br>"
                                                        "<a href=\"" + b + "\" accesskey=2>Second</a><br>"
                                                        "<a href=\"" + c + "\" accesskey=3>Third</a></body></html>");
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, links.c_str(), nullptr, 0x2000, -1), 1);
    RunBrowser();
    // Every key target of the page that shows the focus, by its link.
    auto shown = [&]() {
        std::vector<std::string> out;
        TPageFocusState* state = TPageDepot_FocusState(fRoot);
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        for (int32_t i = 0; state && depot && i < state->fMadeCount; ++i)
            if (!state->fMade[i].fPointerKind && HasFocusState(depot, tova_pix(state->fMade[i].fItem)))
                out.push_back(LinkOf(&state->fMade[i]));
        return out;
    };
    auto focused = [&]() -> std::string {
        const TPageFocusTarget* target = TBrowserPane_FocusedTarget(fRoot);
        return target ? LinkOf(target) : "none";
    };
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
    TPageFocusTarget* second = state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    ASSERT_EQ(shown(), std::vector<std::string>{b});
    ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    RunBrowser();
    ASSERT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), b);

    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    RunBrowser();
    ASSERT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), links);
    // The focus the page gets back, if any, is the one it shows.
    EXPECT_EQ(shown(), focused() == "none" ? std::vector<std::string>{} : std::vector<std::string>{focused()});

    EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, '3'), 1);
    RunBrowser();
    EXPECT_EQ(focused(), c);
    EXPECT_EQ(shown(), std::vector<std::string>{c});
    TakeNotices();
}

// A frame's scroll-in brings a target into view and leaves the focus alone;
// without `exact` a pane with no enclosing panes has nothing to scroll.
TEST_F(BrowserPageTest, AScrollInBringsTheTargetIntoViewWithoutFocusingIt)
{
    ASSERT_TRUE(Load("<html><body><a href=\"#top\">top</a><div style=\"height:3000px\"></div>"
                     "<a href=\"#end\">end</a></body></html>"));
    RunWindow();
    const TPageFocusState* focus = TPageDepot_KeptFocusState(fRoot);
    ASSERT_NE(focus, nullptr);
    TPageFocusTarget* end = nullptr;
    for (int32_t i = 0; i < focus->fMadeCount; ++i)
        if (!focus->fMade[i].fPointerKind && LinkOf(&focus->fMade[i]) == "about:page#end") end = &focus->fMade[i];
    ASSERT_NE(end, nullptr);
    ASSERT_GT(end->fRect.fY, 1000);
    const TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
    struct Row {
        const char* name;
        bool with_pane;
        int32_t exact;
        bool scrolled;
    } rows[] = {
        {"no pane", false, 1, false},
        {"not exact, no enclosing pane", true, 0, false},
        {"exact", true, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fRoot->fScrollY = 0;
        TBrowser_ScrollFrameIntoView(&fBrowser, fWindow, row.with_pane ? fRoot : nullptr, end, row.exact);
        EXPECT_EQ(fRoot->fScrollY > 1000, row.scrolled) << fRoot->fScrollY;
        EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), focused);
    }
}

// A pane whose options turn inline pictures off asks for none while its page
// is made: each waits, not requested, until it is asked for.
TEST_F(BrowserPageTest, APaneWithInlinePicturesOffLeavesThemNotRequested)
{
    fRoot->fPage.fOptions |= 0x1;
    ASSERT_TRUE(LoadFilePage("off.gif", Gif(8, 4, 1, 0), "off.html",
                             "<html><body><p><img src=off.gif width=8 height=4></p></body></html>"));
    fRoot->fPage.fOptions &= ~0x1u;
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    const std::vector<tova_pix> items = ImageItems(&parts->fLayout.fEditor);
    ASSERT_EQ(items.size(), 1u);
    const tova_pix page_image = TTree_ReadItem<TEditorImage>(&parts->fLayout.fEditor.fTree, items[0]).fPageImage;
    TPageDepot* depot = &parts->fDepot;
    EXPECT_EQ(TPageDepot_ImageLoadState(depot, TTree_Parent(&depot->fTree, page_image)), kImageNotRequested);
    EXPECT_EQ(TPageDepot_LoadDeferredImage(depot, page_image, tova_false), 1) << "the load-image command fetches it";
    for (const char* name : {"off.gif", "off.html"}) std::remove((BrowserTestDir() + name).c_str());
}

// A picture one of whose places took another source is held against the
// view again once the dropped place is pruned: with a dispensable-image
// bound at the view, what stays of it far from the view gives back its frames.
TEST_F(BrowserPageTest, APrunedPictureIsHeldAgainstTheViewAgain)
{
    const std::string other = WriteGifFile("pruned_other.gif");
    ASSERT_TRUE(LoadFilePage("pruned.gif", Gif(8, 4, 1, 0), "pruned.html",
                             "<html><body><p><img src=pruned.gif width=8 height=4><img src=pruned.gif width=8 height=4>"
                             "</p><div style=\"height:3000px\"></div><p>end</p></body></html>"));
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> items = ImageItems(editor);
    ASSERT_EQ(items.size(), 2u);
    auto page_image = [&](size_t i) { return TTree_ReadItem<TEditorImage>(&editor->fTree, items[i]).fPageImage; };
    const tova_pix shared = TTree_Parent(&depot->fTree, page_image(1));
    ASSERT_EQ(TTree_Parent(&depot->fTree, page_image(0)), shared);
    constexpr int32_t kDecoded = 0;
    ASSERT_EQ(TPageDepot_ImageLoadState(depot, shared), kDecoded);
    // Far below the pictures, the first img takes another source.
    fRoot->fScrollY = 2000;
    fWindow->fSettings.fDispensableImageBound = 0;
    depot->fImageSettings.fDecodeMargin = 0;
    tova_pix moved = page_image(0);
    const tova_pix element = TTree_ReadItem<TEditorInline>(&editor->fTree, TTree_ReadItem<TEditorImage>(&editor->fTree, items[0]).fItem.fInline).fElement;
    const tova_pix key = TTree_ReadItem<TEditorElement>(&editor->fTree, element).fDocNode;
    ASSERT_EQ(TPageDepot_RebindPageImage(depot, uintptr_t(element), uintptr_t(key), "pruned_other.gif", 16, &moved),
              TOVA_E_OK);
    TPageEditor_EditAs<TEditorImage>(editor, items[0], [&](TEditorImage* i) { i->fPageImage = moved; });
    EXPECT_EQ(TPageDepot_ImageLoadState(depot, shared), kDecoded) << "until the pruning";
    TPageDepot_PruneImages(depot);
    EXPECT_EQ(TTree_Parent(&depot->fTree, page_image(1)), shared);
    EXPECT_NE(TPageDepot_ImageLoadState(depot, shared), kDecoded);
    for (const char* name : {"pruned.gif", "pruned.html"}) std::remove((BrowserTestDir() + name).c_str());
    std::remove(other.c_str());
}

// The depot's inclusion queries (their header's record clashes with the
// page parts' style records in one unit).
}  // namespace
int32_t TPageDepot_IsInclusionReady(TPageDepot* depot, tova_pix pix);
TContent* TPageDepot_InclusionContent(TPageDepot* depot, tova_pix pix);
namespace {

// A picture not requested while its page was made, whose URL is the page's
// own, is read from what the pane already holds once it is asked for: its
// inclusion takes a clone of the pane's content, no second fetch.
TEST_F(BrowserPageTest, ADeferredPictureOfThePagesOwnURLTakesTheContentThePaneHolds)
{
    fWindow->fSettings.fImageLoadMargin = 0;
    ASSERT_TRUE(Load("<html><body><p>a<img src=\"about:page\" width=8 height=4>b</p></body></html>"));
    (void)RunBrowser();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    const std::vector<tova_pix> items = ImageItems(&parts->fLayout.fEditor);
    ASSERT_EQ(items.size(), 1u);
    TPageDepot* depot = &parts->fDepot;
    const tova_pix page_image = TTree_ReadItem<TEditorImage>(&parts->fLayout.fEditor.fTree, items[0]).fPageImage;
    const tova_pix inclusion = TTree_Parent(&depot->fTree, page_image);
    ASSERT_NE(inclusion, tova_pix_nil);
    TContent* const content = TPageDepot_InclusionContent(depot, inclusion);
    ASSERT_NE(content, nullptr) << "asked for once the view reached it";
    TContent* shown = TBrowser_PaneContent(&fBrowser, fRoot);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(content, shown);
    EXPECT_EQ(TContent_Spec(content), TContent_Spec(shown)) << "a clone of what the pane holds";
    EXPECT_NE(TPageDepot_ImageLoadState(depot, inclusion), kImageNotRequested);
}

// An image whose kind the window's inclusion-query mask names waits for the
// host's answer: yes loads it, no hands it an aborted content; a mask
// without its kind loads it without asking.
// A content that is one picture is shown in a page made for it: its one
// image item shows the picture at its size.
TEST_F(BrowserPageTest, APictureOnItsOwnIsShownInAPageMadeForIt)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string path = BrowserTestDir() + "alone.gif";
    const Bytes gif = Gif(8, 4, 2, 0);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(gif.data(), 1, gif.size(), file);
    std::fclose(file);
    const std::string url = "file://" + path;
    // The host would be asked about a picture fetched as a page image; the
    // picture of a page made for it is the pane's content, not fetched again.
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0x1);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_INCLUSION), 0);
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    EXPECT_NE(parts->fMediaPage, nullptr);
    TPageDepot* depot = &parts->fDepot;
    EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_MEDIA_DOCUMENT);
    EXPECT_FALSE(depot->fFlag & TOVA_DEPOT_SUBRESOURCES_ALLOWED) << "the bits are apart";
    int32_t pictures = 0;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TContent* held = TPageDepot_InclusionContent(depot, pix);
        if (!held)
            continue;
        ++pictures;
        EXPECT_NE(held, fRoot->fPageContent) << "a clone of its own";
        EXPECT_EQ(TContent_CurrentLength(held), int32_t(gif.size()));
    }
    EXPECT_EQ(pictures, 1);
    TPageEditor* editor = &parts->fLayout.fEditor;
    ASSERT_NE(editor->fContextRoot, tova_pix_nil);
    const std::vector<TEditorImage> images = ImageRecords(editor);
    ASSERT_EQ(images.size(), 1u) << Dump(editor, editor->fContextRoot);
    EXPECT_EQ(images[0].fItem.fRect.fWidth, 8);
    EXPECT_EQ(images[0].fItem.fRect.fHeight, 4);
    EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_IMG).size(), 1u);
}

// A plug-in class of a test: it records what its instances are handed, and
// an instance may ask for a URL of its own when it is made.
struct RecordingPlugin {
    struct Stream {
        tova_pix fPix;
        std::string fData;
        std::vector<int32_t> fEnds;  // the reasons it was told the stream ended with
    };
    explicit RecordingPlugin(int32_t type)
    {
        fClass.fMIMEType = type;
        fClass.fUser = this;
        fClass.fNewProc = New;
        fClass.fWriteProc = Write;
        fClass.fEndStreamProc = End;
    }
    static RecordingPlugin& Of(TNSPluginClass* cls) { return *static_cast<RecordingPlugin*>(cls->fUser); }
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
    static tova_bool New(TNSPluginClass* cls, TPageDepot* depot, tova_pix instance, const TPluginParams* params)
    {
        RecordingPlugin& self = Of(cls);
        ++self.fInstances;
        for (int32_t i = 0; params && i < params->fCount; ++i)
            self.fParams.emplace_back(params->fNames[i], params->fValues[i] ? params->fValues[i] : "");
        if (self.fRequest)
            self.fRequestResult = TNSPlugin_RequestURL(depot, instance, self.fRequest, &self.fRequested);
        return tova_true;
    }
    static int32_t Write(TNSPluginClass* cls, TPageDepot*, tova_pix, tova_pix stream, const char* data, int32_t length)
    {
        Of(cls).StreamOf(stream).fData.append(data, size_t(length));
        return length;
    }
    static void End(TNSPluginClass* cls, TPageDepot*, tova_pix, tova_pix stream, int32_t reason)
    {
        Of(cls).StreamOf(stream).fEnds.push_back(reason);
    }

    TNSPluginClass fClass{};
    int32_t fInstances = 0;
    std::vector<std::pair<std::string, std::string>> fParams;
    std::vector<Stream> fStreams;
    const char* fRequest = nullptr;
    tova_pix fRequested = tova_pix_nil;
    int32_t fRequestResult = 1;
};

constexpr int32_t kMIME_Pdf = 44;  // application/pdf: its files are told by their first bytes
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

TEST_F(BrowserPageTest, ThePlugInClassesAreFoundByTypeOrByTheURLsExtension)
{
    TNSPluginRegistry* registry = TBrowser_PluginRegistry(&fBrowser);
    RecordingPlugin pdf(kMIME_Pdf);
    EXPECT_EQ(TNSPlugin_FindClass(&fBrowser, kMIME_Pdf, nullptr, 0, nullptr, 0), 0u) << "none before one is registered";
    EXPECT_FALSE(TBrowser_SetNSPluginClassUserData(&fBrowser, kMIME_Pdf, 7));
    ASSERT_TRUE(TNSPlugin_RegisterClass(registry, &pdf.fClass));
    EXPECT_FALSE(TNSPlugin_RegisterClass(registry, &pdf.fClass)) << "once";
    const uintptr_t found = uintptr_t(&pdf.fClass);
    const struct {
        const char* fName;
        int32_t fType;
        const char* fURL;
        uintptr_t fClass;
    } rows[] = {
        {"by type", kMIME_Pdf, nullptr, found},
        {"a type it does not show", kMIME_Midi, "a.pdf", 0},
        {"by the extension", -1, "http://h/d/a.PDF?x=1.gif#p", found},
        {"an extension of another type", -1, "http://h/a.mid", 0},
        {"a dot in a directory only", -1, "http://h/a.pdf/b", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(TNSPlugin_FindClass(&fBrowser, row.fType, nullptr, 0, row.fURL, -1), row.fClass);
    }
    EXPECT_TRUE(TBrowser_SetNSPluginClassUserData(&fBrowser, kMIME_Pdf, 7));
    EXPECT_EQ(pdf.fClass.fData[1], 7u);
    EXPECT_FALSE(TBrowser_SetNSPluginClassUserData(&fBrowser, kMIME_Midi, 7));
    std::vector<TNSPluginClass> more(TOVA_NSPLUGIN_MAX_CLASSES, TNSPluginClass{kMIME_Midi, {}, nullptr, nullptr, nullptr, nullptr});
    for (size_t i = 0; i < more.size(); ++i)
        EXPECT_EQ(TNSPlugin_RegisterClass(registry, &more[i]), i + 1 < more.size()) << "the table is full";
    for (TNSPluginClass& cls : more)
        TNSPlugin_UnregisterClass(registry, &cls);
    TNSPlugin_UnregisterClass(registry, &pdf.fClass);
    EXPECT_EQ(TNSPlugin_FindClass(&fBrowser, kMIME_Pdf, nullptr, 0, nullptr, 0), 0u);
}

TEST_F(BrowserPageTest, AContentOnlyAPlugInShowsIsFedToItInAPageMadeForIt)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string tune = "%PDF-1.4 a document & <more>";
    const std::string url = "file://" + WriteTempFile("alone&document.pdf", tune);
    // The host is asked about every plug-in stream that is fetched: the one
    // of a page made for the pane's content is that content, not fetched again.
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0x1F);
    const struct {
        const char* fName;
        bool fRegistered, fPluginsOff;
    } rows[] = {
        {"a class shows the type", true, false},
        {"plug-ins are off for the pane", true, true},
        {"no class shows the type", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        RecordingPlugin plugin(kMIME_Pdf);
        if (row.fRegistered) {
            ASSERT_TRUE(TNSPlugin_RegisterClass(TBrowser_PluginRegistry(&fBrowser), &plugin.fClass));
        }
        fRoot->fOptionWords[2] = row.fPluginsOff ? 0x10u : 0u;
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_INCLUSION), 0);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!row.fRegistered) {
            // Nothing here shows it: no page is made, and nothing was handed to anyone.
            EXPECT_TRUE(parts == nullptr || parts->fMediaPage == nullptr);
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
            EXPECT_EQ(plugin.fStreams[0].fEnds, std::vector<int32_t>{TOVA_NPSTREAM_DONE});
        }
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
        TNSPlugin_UnregisterClass(TBrowser_PluginRegistry(&fBrowser), &plugin.fClass);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, 0x2000, -1), 1);
        (void)RunBrowser();
    }
    fRoot->fOptionWords[2] = 0;
}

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
        {"allowed", "embedded.pdf", 1, tune, TOVA_NPSTREAM_DONE},
        {"refused", "embedded.pdf", 0, "", TOVA_NPSTREAM_BROKEN},
        {"allowed, but it fails", "missing.pdf", 1, "", TOVA_NPSTREAM_FAILED},
    };
    constexpr int32_t kStreamKind = 0x08;  // the host's mask bit of plug-in inclusions
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, kStreamKind);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        RecordingPlugin plugin(kMIME_Pdf);
        ASSERT_TRUE(TNSPlugin_RegisterClass(TBrowser_PluginRegistry(&fBrowser), &plugin.fClass));
        fInclusionAnswer = row.fAnswer;
        const std::string html =
            std::string("<html><body><embed type=application/pdf width=20 height=10 src=") + row.fSource + "></body></html>";
        const std::string url = "file://" + WriteTempFile("embedding.html", html);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_INCLUSION), 1);
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(plugin.fInstances, 1);
        ASSERT_EQ(plugin.fStreams.size(), 1u);
        EXPECT_EQ(plugin.fStreams[0].fData, row.fData);
        EXPECT_EQ(plugin.fStreams[0].fEnds, std::vector<int32_t>{row.fEnd});
        EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
        TNSPlugin_UnregisterClass(TBrowser_PluginRegistry(&fBrowser), &plugin.fClass);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, 0x2000, -1), 1);
        (void)RunBrowser();
    }
    fInclusionAnswer = 1;
}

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
        int32_t fEnd, fReply;
    } rows[] = {
        {"allowed", "asked.pdf", 1, more, TOVA_NPSTREAM_DONE, 1},
        {"refused", "asked.pdf", 0, "", TOVA_NPSTREAM_BROKEN, 1},
        {"allowed, but nothing can fetch it", "nosuchscheme://h/asked.pdf", 1, "", TOVA_NPSTREAM_FAILED, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        RecordingPlugin plugin(kMIME_Pdf);
        plugin.fRequest = row.fURL;
        ASSERT_TRUE(TNSPlugin_RegisterClass(TBrowser_PluginRegistry(&fBrowser), &plugin.fClass));
        fPluginAnswer = row.fAnswer;
        fPluginReplies.clear();
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
        const std::vector<int32_t> codes = RunBrowser();
        ASSERT_EQ(plugin.fRequestResult, TOVA_E_OK);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_PLUGINREQUEST), 1);
        EXPECT_EQ(fPluginReplies, std::vector<int32_t>{row.fReply}) << "whether the request ran through";
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        ASSERT_NE(depot, nullptr);
        const uint32_t asked = TNSPlugin_StreamWord(depot, plugin.fRequested, TOVA_NPSTREAM_WORD_FLAGS);
        EXPECT_TRUE(asked & (row.fAnswer ? TOVA_NPSTREAM_ALLOWED : TOVA_NPSTREAM_REFUSED));
        EXPECT_FALSE(asked & TOVA_NPSTREAM_ASKING);
        EXPECT_TRUE(asked & TOVA_NPSTREAM_ENDED) << "nothing waits for it";
        EXPECT_TRUE(TNSPlugin_StreamFinished(depot, plugin.fRequested));
        const RecordingPlugin::Stream& stream = plugin.StreamOf(plugin.fRequested);
        EXPECT_EQ(stream.fData, row.fData);
        EXPECT_EQ(stream.fEnds, std::vector<int32_t>{row.fEnd});
        TNSPlugin_UnregisterClass(TBrowser_PluginRegistry(&fBrowser), &plugin.fClass);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, 0x2000, -1), 1);
        (void)RunBrowser();
    }
    // An answer that comes once the pane shows another page finds no bag of its.
    TNSPluginBag stale{nullptr, 0};
    fPluginReplies.clear();
    ASSERT_EQ(TBrowser_PostPluginRequest(&fBrowser, &stale, 1, 2, fRoot, -2, "file:///x.pdf", tova_handle_nil,
                                         nullptr, nullptr), 1);
    (void)RunBrowser();
    EXPECT_EQ(fPluginReplies, std::vector<int32_t>{0});
    fPluginAnswer = 1;
}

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
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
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
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, 0x2000, -1), 1);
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

// A saved page shows the part its start parameter names, made into a page
// under that part's location; a related content whose type parameter is no
// known type fails with -596.
TEST_F(BrowserPageTest, AMultipartContentShowsItsRootPart)
{
    const struct {
        const char* name;
        int32_t type;
        const char* text;
        const char* shown;  // none: the load fails
        const char* title;
    } cases[] = {
        {"saved page", TOVA_MIMEID_RFC822,
         "Content-Type: multipart/related; boundary=b; start=\"<r@x>\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain\r\n\r\nnot this\r\n"
         "--b\r\nContent-Type: text/html\r\nContent-ID: <r@x>\r\nContent-Location: http://x.test/saved.html\r\n\r\n"
         "<html><head><title>Saved</title></head><body>kept</body></html>\r\n--b--\r\n",
         "http://x.test/saved.html", "Saved"},
        {"mixed", TOVA_MIMEID_MULTIPART_MIXED,
         "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n"
         "<title>First</title>\r\n--b--\r\n",
         "about:parts", "First"},
        {"related of an unknown type", TOVA_MIMEID_MULTIPART_RELATED,
         "Content-Type: multipart/related; boundary=b; type=\"x-unknown/none\"\r\n\r\n--b\r\n\r\nx\r\n--b--\r\n",
         nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TFixedString url = FixedString_NewCS("about:parts");
        const TString text = String_NewCS(c.text);
        ASSERT_TRUE(TBrowserPane_LoadString(fRoot, url, c.type, text, -1, 0));
        (void)TFixedString_Delete(url);
        tova_std_vhandle_free(text);
        TContent_EndWrite(TBrowserPane_NextContent(fRoot));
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

// A frameset hears in its depot when each frame's load ended: a frame whose
// page is done, one below a nested frameset whose load was aborted, and one
// whose load the host refused (the window's document count taken back).
TEST_F(BrowserPageTest, AFramesetsDepotHearsWhenEachFramesLoadEnded)
{
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    RunBrowser();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    fRoot->fPage.fFlags |= TOVA_PANE_FRAMESET;
    TBrowserPane* frame = nullptr;
    TBrowserPane* nest = nullptr;
    TBrowserPane* inner = nullptr;
    TBrowserPane* refused = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &nest), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(nest, tova_true, &inner), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &refused), 0);
    nest->fPage.fFlags |= TOVA_PANE_FRAMESET_NEST;
    const tova_pix set = TPageDepot_NewFrameSetItem(depot, 10);
    ASSERT_NE(set, tova_pix_nil);
    TPageDepot_ChainFrameItem(depot, tova_pix_nil, tova_pix_nil, set);
    tova_pix element = 11;
    for (TBrowserPane* pane : {frame, inner, refused}) {
        const tova_pix item = TPageDepot_NewFrameItem(depot, element++);
        ASSERT_NE(item, tova_pix_nil);
        TPageDepot_ChainFrameItem(depot, set, tova_pix_nil, item);
        TPageFrame record = TPageDepot_ReadFrame(depot, item);
        record.fFramePane = pane;
        TPageDepot_WriteFrame(depot, item, record);
        pane->fFramePix = item;
    }
    EXPECT_FALSE(TPageDepot_AllFramesLoaded(depot, tova_false));

    ASSERT_EQ(TBrowserPane_LoadBlank(frame, tova_handle_nil, 0), 1);
    ASSERT_EQ(TBrowserPane_LoadBlank(inner, tova_handle_nil, 0), 1);
    TBrowserPane_AbortNextContent(inner, 0);
    EXPECT_FALSE(TPageDepot_AllFramesLoaded(depot, tova_false)) << "the other frame is still loading";
    TakeNotices();
    const int32_t counted = fWindow->fDocumentProgress;
    TContentRequest request;
    ASSERT_TRUE(PageRequest(fRoot, "http://x.test/refused.html", 0, 0, &request));
    ASSERT_EQ(TBrowserPane_RequestLocation(refused, fRoot, &request, nullptr, nullptr), 0);
    TContentRequest_Tidy(&request);
    EXPECT_EQ(fWindow->fDocumentProgress, counted + 1);
    TBrowserCommand* load = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(load, nullptr);
    ASSERT_EQ(load->fType, TOVA_BROWSER_CMD_LOAD);
    EXPECT_EQ(AnswerOrDrop(&fBrowser, load, 0, false), 1);
    EXPECT_EQ(fWindow->fDocumentProgress, counted) << "the refused load is counted out";
    EXPECT_EQ(TBrowserPane_NextContent(refused), nullptr);
    RunBrowser();
    ASSERT_TRUE(frame->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_TRUE(TPageDepot_AllFramesLoaded(depot, tova_false));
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
    const TFixedString url = FixedString_NewCS("file:///saved.mht");
    const TString text = String_NewSS(saved.data(), int32_t(saved.size()));
    ASSERT_TRUE(TBrowserPane_LoadString(fRoot, url, TOVA_MIMEID_RFC822, text, -1, 0));
    (void)TFixedString_Delete(url);
    tova_std_vhandle_free(text);
    TContent_EndWrite(TBrowserPane_NextContent(fRoot));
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
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, first.c_str(), nullptr, 0x2000, -1), 1);
    RunBrowser();
    ASSERT_NE(TBrowserPane_PageLayout(fRoot), nullptr);
    ASSERT_EQ(TPageLayout_ScrollTo(TBrowserPane_PageLayout(fRoot), 0, 120, tova_false), 1);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, second.c_str(), nullptr, 0x2000, -1), 1);
    RunBrowser();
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
    EXPECT_NE(peeked.fNoticeObject, nullptr) << "the load carries its entry";
    RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), first);
    EXPECT_EQ(TBrowserPane_PageLayout(fRoot)->fScrollY, 120);
    EXPECT_EQ(fRoot->fHistoryEntry, nullptr);
    EXPECT_EQ(fWindow->fHistory.fPendingEntry, nullptr);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);

    // A history load the host turns down forgets its entry.
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, 1);
    EXPECT_NE(fWindow->fHistory.fPendingEntry, nullptr);
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
        TBrowserReply reply{};
        TBrowserReply_Initialize(&reply, command);
        reply.fAnswer = 0;
        (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
        TBrowser_CommandDrop(&fBrowser, command);
    }
    EXPECT_EQ(fRoot->fHistoryEntry, nullptr);
    EXPECT_EQ(fWindow->fHistory.fPendingEntry, nullptr);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
}

TEST_F(BrowserPageTest, ARenovatedPageIsMadeAgainFromItsContent)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string html = "<html><body>";
    for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
    const std::string path = WriteTempFile("road_renovate.html", html + "</body></html>");
    const std::string url = "file://" + path;
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
    RunBrowser();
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

// The frames of a renovated page are kept with their contents and taken up
// again by the frames of the page made again, each keeping its place and
// taking its margins from its frame; a frame whose holder is not renovating
// is loaded again instead (its own content kept when nobody may share it).
TEST_F(BrowserPageTest, TheFramesOfARenovatedPageAreMadeAgainInTheirPlaces)
{
    std::string html = "<html><body>";
    for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
    html += "</body></html>";
    ASSERT_TRUE(Load("<html><frameset cols='*,*'><frame src=about:a>"
                     "<frame src=about:b marginwidth=7 marginheight=9></frameset></html>"));
    RunBrowser();
    // The depot gives each frame record of the page its pane, as the layout asks it to.
    auto makeFramePanes = [&](TBrowserPane* out[2]) {
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        ASSERT_NE(depot, nullptr);
        const tova_pix set = TTree_FirstChild(&depot->fTree, depot->fFrameRoot);
        ASSERT_NE(set, tova_pix_nil);
        tova_pix frame = TTree_FirstChild(&depot->fTree, set);
        for (int i = 0; i < 2; ++i, frame = TTree_Next(&depot->fTree, frame)) {
            ASSERT_NE(frame, tova_pix_nil);
            ASSERT_TRUE(TPageDepot_SetUpFramePane(depot, frame, 0));
            out[i] = TPageDepot_ReadFrame(depot, frame).fFramePane;
        }
    };
    TBrowserPane* frames[2] = {};
    makeFramePanes(frames);
    for (TBrowserPane* frame : frames) {
        ASSERT_NE(frame, nullptr);
        TBrowserPane_AttachHostPane(&fBrowser, frame, this);
        ASSERT_TRUE(Load(html.c_str(), frame, "about:frame"));
    }
    RunBrowser();
    TContent* shown[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(TBrowserPane_PageLayout(frames[i]), nullptr);
        ASSERT_EQ(TPageLayout_ScrollTo(TBrowserPane_PageLayout(frames[i]), 0, 40 + 20 * i, tova_false), 1);
        shown[i] = frames[i]->fPageContent;
    }

    const TBrowserRenovateParam param{kBrowserRenovate_Charset, 0, {TOVA_CHARSET_EUC_JP, -1}};
    ASSERT_EQ(TBrowser_PostRenovate(&fBrowser, fRoot, &param), 1);
    std::vector<int32_t> codes = RunBrowser();
    for (TBrowserPane* frame : frames)
        EXPECT_TRUE(frame->fPage.fFlags & TOVA_PANE_WAITING_REUSE) << "until the page made again has its frames";
    TBrowserPane* again[2] = {};
    makeFramePanes(again);
    const std::vector<int32_t> more = RunBrowser();
    codes.insert(codes.end(), more.begin(), more.end());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 0) << "nothing is fetched";
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i], frames[i]) << "the same pane in the same place";
        EXPECT_EQ(frames[i]->fPageContent, shown[i]);
        EXPECT_TRUE(frames[i]->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_FALSE(frames[i]->fPage.fFlags & (TOVA_PANE_WAITING_REUSE | TOVA_PANE_RENOVATE_KEEP_POSITION));
        ASSERT_NE(TBrowserPane_PageLayout(frames[i]), nullptr);
        EXPECT_EQ(TBrowserPane_PageLayout(frames[i])->fScrollY, 40 + 20 * i);
        TBrowserPageParts* parts = TBrowserPane_PageParts(frames[i]);
        ASSERT_NE(parts, nullptr);
        ASSERT_NE(parts->fNetDocs.fCurrent, nullptr);
        EXPECT_EQ(TNetDoc_Parser(parts->fNetDocs.fCurrent)->fSniffer.fExplicitCharSet, TOVA_CHARSET_EUC_JP);
    }
    int32_t spacing[3];
    TBrowserPane_GetFrameSpacing(frames[1], &spacing[0], &spacing[1], &spacing[2]);
    EXPECT_EQ(spacing[0], 7);
    EXPECT_EQ(spacing[1], 9);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);

    // The holder's own content came by renovation and it is not renovating
    // (a renovated content replaced its page): its frames are loaded again,
    // a shared content through the host's yes.
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_CONTENT_BY_RENOVATING);
    fRoot->fPageContent->fRequestFlag |= TOVA_CONTENT_BY_MULTICONTENT_ROOT;
    frames[1]->fPageContent->fRequestFlag |= TOVA_CONTENT_BY_NOSHARE;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TBrowserPane_RenovateFrame(fRoot, frames[i], 0, 0, 0, -1, -1, 0), 0);
    }
    TBrowserCommand load{};
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0), &load));
    EXPECT_EQ(load.fType, TOVA_BROWSER_CMD_LOAD);
    EXPECT_EQ(load.fPane, frames[0]);
    EXPECT_EQ(load.fRequester, fRoot);
    EXPECT_NE(load.fByFlags & TOVA_CONTENT_BY_MULTICONTENT_ROOT, 0u) << "a renovation load";
    codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 1) << "only the shared content";
    EXPECT_EQ(frames[1]->fPageContent, shown[1]);
    EXPECT_TRUE(frames[1]->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);

    // A frame not loaded yet has nothing to renovate.
    TBrowserPane* fresh = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &fresh), 0);
    EXPECT_EQ(TBrowserPane_RenovateFrame(fRoot, fresh, 0, 0, 0, -1, -1, 0), -5);
}

// The page maker's kept names: a chain whose first word links the next.
int32_t KeptNames(const THTMLPageMaker* maker)
{
    int32_t count = 0;
    for (const void* at = maker->fKept; at; at = *static_cast<void* const*>(at)) ++count;
    return count;
}

TEST_F(BrowserPageTest, AFramesSpacingIsKeptInItsPagesLayout)
{
    int32_t width = 0, height = 0, scrolling = 1;
    TBrowserPane_SetFrameSpacing(fRoot, 4, 6, 2);
    TBrowserPane_GetFrameSpacing(fRoot, &width, &height, &scrolling);
    EXPECT_EQ(std::make_tuple(width, height, scrolling), std::make_tuple(-1, -1, 0)) << "no page keeps nothing";
    ASSERT_TRUE(Load("<p>a</p>"));
    RunWindow();
    TBrowserPane_GetFrameSpacing(fRoot, &width, &height, &scrolling);
    EXPECT_EQ(std::make_tuple(width, height), std::make_tuple(-1, -1)) << "the canvas margins at first";
    TBrowserPane_SetFrameSpacing(fRoot, 4, 6, 4);
    TBrowserPane_GetFrameSpacing(fRoot, &width, &height, &scrolling);
    EXPECT_EQ(std::make_tuple(width, height, scrolling), std::make_tuple(4, 6, 4));
}

TEST_F(BrowserPageTest, ThePageIsMadeIntoThePanesEditorWithEachElementsStyleMadeOnce)
{
    ASSERT_TRUE(Load("<body bgcolor=red><p><tt>a</tt> <font face=Serif>b</font></p></body>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    // The monospace of tt and the face of font are kept once each: applied
    // twice, an element's defaults and attributes keep their names again.
    EXPECT_EQ(KeptNames(&parts->fPageMaker), 2);
    // The body box shows that the canvas took the body's background.
    const std::vector<tova_pix> body = ItemsOf(TOVA_HTML_TAG_BODY);
    ASSERT_EQ(body.size(), 1u);
    TPageEditor* editor = &parts->fLayout.fEditor;
    EXPECT_EQ(TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_ElementBoxPix(editor, body[0])).fBlockFlag & 0x1800u,
              uint32_t(TOVA_BODYBOX_BACKGROUND_FROM_BODY));
}

TEST_F(BrowserPageTest, ThePagesSheetsAndLinkColoursReachTheMadePageThroughItsDepot)
{
    ASSERT_TRUE(Load("<html><head><base href='http://h/'><style>p { color: #00ff00 } .x { color: #0000ff }</style>"
                     "<style media=print>div { color: #ff0000 }</style></head>"
                     "<body link=#112233 text=#010101><p>g</p><div class=x>b</div><div>c</div><a href=n>l</a>"
                     "<span style='color: #abcdef'>s</span><br><a href=n2>l</a><br><a href=n3>l</a></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    struct Row {
        int32_t fTag;
        size_t fNth;
        uint32_t fColor;
    } const rows[] = {{TOVA_HTML_TAG_P, 0, 0x00FF00},   {TOVA_HTML_TAG_DIV, 0, 0x0000FF},
                      {TOVA_HTML_TAG_DIV, 1, 0x010101}, {TOVA_HTML_TAG_A, 0, 0x112233},
                      {TOVA_HTML_TAG_SPAN, 0, 0xABCDEF}, {TOVA_HTML_TAG_A, 1, 0x112233},
                      {TOVA_HTML_TAG_A, 2, 0x112233}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fTag << " #" << row.fNth);
        const std::vector<tova_pix> items = ItemsOf(row.fTag);
        ASSERT_GT(items.size(), row.fNth);
        EXPECT_EQ(ColorOf(items[row.fNth]), row.fColor);
    }
}

// The window's switch for embedded sheets leaves a page's style elements out;
// its style attributes and the built-in link colours still apply.
TEST_F(BrowserPageTest, TheWindowsEmbeddedSheetsSwitchLeavesAPagesStyleElementsOut)
{
    TBrowser_WindowSetCSSDisables(&fBrowser, fWindow, TOVA_PAGESTYLE_OPT_EMBEDDED_OFF);
    ASSERT_TRUE(Load("<html><head><style>p { color: #00ff00 }</style></head>"
                     "<body text=#010101><p>g</p><span style='color: #abcdef'>s</span></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const std::vector<tova_pix> paragraphs = ItemsOf(TOVA_HTML_TAG_P);
    const std::vector<tova_pix> spans = ItemsOf(TOVA_HTML_TAG_SPAN);
    ASSERT_FALSE(paragraphs.empty());
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(ColorOf(paragraphs[0]), 0x010101u);
    EXPECT_EQ(ColorOf(spans[0]), 0xABCDEFu);
}

// The default and user sheets come from the preferences; a page's own sheets
// win over both, the user sheet over the default one. A sheet set to none
// leaves the one in force.
TEST_F(BrowserPageTest, TheSheetsOfThePreferencesComeBeforeThePagesOwn)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 31, "p { color: #111111 } div, span { color: #222222 }"));
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 167, "div { color: #333333 }"));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    TBrowserPrefSet_Initialize(&set, 0);
    set.fFlags[31] = 1;  // none
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    ASSERT_TRUE(Load("<html><head><style>span { color: #555555 }</style></head>"
                     "<body><p>p</p><div>d</div><span>s</span></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const struct {
        int32_t fTag;
        uint32_t fColor;
    } rows[] = {{TOVA_HTML_TAG_P, 0x111111}, {TOVA_HTML_TAG_DIV, 0x333333}, {TOVA_HTML_TAG_SPAN, 0x555555}};
    for (const auto& row : rows) {
        const std::vector<tova_pix> items = ItemsOf(row.fTag);
        ASSERT_EQ(items.size(), 1u) << row.fTag;
        EXPECT_EQ(ColorOf(items[0]), row.fColor) << row.fTag;
    }
}

TEST_F(BrowserPageTest, AnInlineBoxAsksTheDepotForItsBackgroundImageAndKeepsItWhenRestyled)
{
    TPageEditor* editor = LaidOut("<html><body><p>a <span style='background-image: url(http://h/i.png); "
                                  "background-attachment: fixed'>pictured</span> <span>plain</span></p></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> spans = ItemsOf(TOVA_HTML_TAG_SPAN);
    ASSERT_EQ(spans.size(), 2u);
    auto back = [&](tova_pix element) {
        const tova_pix inline_item = TPageEditor_Read(editor, element, &TEditorElement::fBox);
        const TEditorInlineBoxStyle* box = TPageEditor_LocateInlineBoxStyle(editor, inline_item);
        const TEditorBackgroundStyle b = box->fBack;
        TPageEditor_UnlocateInlineBoxStyle(editor, inline_item);
        return b;
    };
    const TEditorBackgroundStyle pictured = back(spans[0]);
    EXPECT_NE(pictured.fImage, tova_pix_nil);
    EXPECT_EQ(pictured.fAttachment, TOVA_STYLE_ENUM_FIXED);
    EXPECT_EQ(back(spans[1]).fImage, tova_pix_nil);
    // Styling the inline again keeps the image it holds rather than asking for another.
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(editor, spans[0], TPageEditor_Read(editor, spans[0], &TEditorElement::fBox)));
    EXPECT_EQ(back(spans[0]).fImage, pictured.fImage);
}

// A page's map becomes the depot's map entry with its areas, the image that
// uses it names it on its event target, and an image with ismap inside a link
// refers to the link's anchor.
TEST_F(BrowserPageTest, AMapBecomesTheDepotsMapAndItsImagesNameItOrTheirLink)
{
    ASSERT_TRUE(Load("<html><body><a href=http://h/s><img width=8 height=4 usemap='#nav' ismap></a>"
                     "<map name=Nav><area shape=rect coords='9,9,1,1' href=http://h/a>"
                     "<area shape=circle coords='5,5,2' nohref><a href=http://h/x>x</a></map>"
                     "<map id=links><a shape=poly coords='0,0,4,0,4,4' href=http://h/p>p</a><area href=y></map>"
                     "<map><area href=z></map></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    auto areas = [&](tova_pix map) {
        std::vector<int32_t> shapes;
        for (tova_pix a = TTree_FirstChild(&depot->fTree, map); a; a = TTree_Next(&depot->fTree, a)) {
            const TPageMapArea area = TPageDepot_ReadMapArea(depot, a);
            shapes.push_back(area.fShape * 100 + area.fHasLink * 10 + area.fNoLink);
        }
        return shapes;
    };
    const tova_pix nav = TPageDepot_FindMapByName(depot, "nav", 3);
    ASSERT_NE(nav, tova_pix_nil);
    EXPECT_EQ(areas(nav), (std::vector<int32_t>{TOVA_MAPAREA_RECT * 100 + 10, TOVA_MAPAREA_CIRCLE * 100 + 1}));
    EXPECT_EQ(TPageDepot_ReadMapArea(depot, TTree_FirstChild(&depot->fTree, nav)).fCoords[0], 1);
    // An a with a shape: the map's areas are its a elements.
    const tova_pix links = TPageDepot_FindMapByName(depot, "links", 5);
    ASSERT_NE(links, tova_pix_nil);
    EXPECT_EQ(areas(links), std::vector<int32_t>{TOVA_MAPAREA_POLY * 100 + 10});
    const std::vector<tova_pix> link_items = ItemsOf(TOVA_HTML_TAG_A);
    ASSERT_EQ(link_items.size(), 3u);
    EXPECT_EQ(TPageDepot_ReadMapArea(depot, TTree_FirstChild(&depot->fTree, links)).fElement, uintptr_t(link_items[2]));
    EXPECT_EQ(TTree_Next(&depot->fTree, links), tova_pix_nil) << "a map without name or id makes no entry";

    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 1u);
    const tova_pix target = TPageEditor_CopyOf<TEditorElement>(editor, images[0]).fEventTarget;
    ASSERT_NE(target, tova_pix_nil);
    const tova_pix anchor = TPageEditor_CopyOf<TEditorElement>(editor, link_items[0]).fEventTarget;
    const ImageTargetProbe probe = ProbeImageTarget(depot, target, anchor);
    EXPECT_TRUE(probe.fFlag & TOVA_EVENTTARGET_USEMAP);
    EXPECT_EQ(probe.fUsemap, "nav");
    EXPECT_TRUE(probe.fIsmapToAnchor);
}

// Once laid out, an image with a map stands in the focus orders for the areas
// of its map that have links, each where it lies on the page, each with its
// area's link; a point of the picture hits the first area that holds it.
TEST_F(BrowserPageTest, AnImagesMapAreasBecomeFocusTargetsWhereTheyLieAndAreHitByPoints)
{
    ASSERT_TRUE(LoadFilePage("road_map.gif", Gif(40, 20, 2, 0), "road_map.html",
                             "<html><body><p>Map</p><p><img src=road_map.gif usemap='#m'></p>"
                             "<map name=m><area shape=rect coords='0,0,1,1' nohref>"
                             "<area shape=rect coords='20,20,0,0' href=http://h/a>"
                             "<area shape=circle coords='30,10,5' href=http://h/b></map></body></html>"));
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* first = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(first, nullptr);
    TPageFocusTarget* second = first->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->fNeighbor[TOVA_EVT_NEXT], nullptr) << "the area without a link is no target";
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 1u);
    const tova_pix image = TPageEditor_CopyOf<TEditorElement>(editor, images[0]).fEventTarget;
    const TargetPlaceProbe place = ProbeTargetPlace(depot, image);
    const TRect at{place.fRect[0], place.fRect[1], place.fRect[2], place.fRect[3]};
    EXPECT_GT(at.fY, 0);
    const TRect a{at.fX, at.fY, 20, 20}, b{at.fX + 25, at.fY + 5, 10, 10};
    EXPECT_TRUE(TRect_IsEqual(&first->fRect, &a)) << first->fRect.fX << "," << first->fRect.fY << " "
                                                  << first->fRect.fWidth << "x" << first->fRect.fHeight;
    EXPECT_TRUE(TRect_IsEqual(&second->fRect, &b));
    EXPECT_EQ(LinkOf(first), "http://h/a");
    EXPECT_EQ(LinkOf(second), "http://h/b");
    // The area's ring goes round the area alone.
    const TargetPlaceProbe area = ProbeTargetPlace(depot, tova_pix(second->fItem));
    ASSERT_TRUE(area.fHasRing);
    EXPECT_EQ(area.fRingWidth, 1);
    const TRect ring{area.fRing[0], area.fRing[1], area.fRing[2], area.fRing[3]};
    EXPECT_TRUE(TRect_IsEqual(&ring, &b));
    // The focus on an area stays on it when the page is formatted again.
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, second, 0, 0, 0);
    TBrowserPane_UpdateFocusTargets(fRoot);
    ASSERT_NE(TBrowserPane_FocusedTarget(fRoot), nullptr);
    EXPECT_EQ(LinkOf(TBrowserPane_FocusedTarget(fRoot)), "http://h/b");

    const tova_pix map = TPageDepot_FindMapByName(depot, "m", 1);
    ASSERT_NE(map, tova_pix_nil);
    const tova_pix nohref = TTree_FirstChild(&depot->fTree, map);
    const tova_pix rect_area = TTree_Next(&depot->fTree, nohref);
    const tova_pix circle = TTree_Next(&depot->fTree, rect_area);
    struct Hit {
        int32_t fX, fY;
        int32_t fSizes[4];
        tova_pix fArea;
    };
    const Hit hits[] = {
        {0, 0, {40, 20, 40, 20}, tova_pix_nil},   // the area without a link is hit first
        {10, 15, {40, 20, 40, 20}, rect_area},    // the rectangle given back to front
        {30, 10, {40, 20, 40, 20}, circle},       // the circle's centre
        {30, 15, {40, 20, 40, 20}, tova_pix_nil}, // on its rim: outside
        {38, 2, {40, 20, 40, 20}, tova_pix_nil},  // in no area
        {60, 20, {40, 20, 80, 40}, circle},       // shown at twice its size: (30, 10)
    };
    for (const Hit& h : hits)
        EXPECT_EQ(TPageDepot_HitMapArea(depot, map, h.fX, h.fY, h.fSizes), h.fArea) << h.fX << "," << h.fY;
}

namespace {

tova_bool PicksEvery(TPageDepot*, tova_pix) { return tova_true; }
tova_bool PicksNone(TPageDepot*, tova_pix) { return tova_false; }

}  // namespace

// The virtual pointer steps over the page's pictures and map areas in page
// order; an image input or an area whose picture cannot be picked (its image
// failed, or the depot class says no) is passed over, a plain picture is not.
TEST_F(BrowserPageTest, ThePointerWalksPicturesAndAreasAndPassesThoseThatCannotBePicked)
{
    ASSERT_TRUE(LoadFilePage("pick_good.gif", Gif(40, 20, 1, 0), "pick.html",
                             "<html><body><p><img src=pick_good.gif usemap='#a'>"
                             "<img src=pick_missing.gif width=40 height=20 usemap='#b'></p>"
                             "<map name=a><area shape=rect coords='0,0,20,20' href=http://h/a></map>"
                             "<map name=b><area shape=rect coords='0,0,20,20' href=http://h/b></map></body></html>"));
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 2u);
    std::vector<tova_pix> imageTargets;
    for (tova_pix image : images)
        imageTargets.push_back(TPageEditor_CopyOf<TEditorElement>(editor, image).fEventTarget);
    auto name = [&](const TPageFocusTarget* t) -> std::string {
        for (size_t i = 0; i < imageTargets.size(); ++i)
            if (t->fItem == uintptr_t(imageTargets[i])) return "image " + std::to_string(i + 1);
        return LinkOf(t);
    };
    // The pointer's walk forward from no target, each step through a focus change.
    auto walk = [&]() {
        std::vector<std::string> seen;
        TBrowserPane_SetPointerMode(fRoot, tova_true);
        TPageDepot_FocusState(fRoot)->fPointer = nullptr;
        TBrowserFocusMoveInfo info;
        for (int32_t step = 0; step < 8; ++step) {
            TBrowserWindow_FocusMoveInfo(fWindow, &info, nullptr, 0, 0);
            TPageFocusTarget* next = info.fNext[TOVA_EVT_NEXT];
            if (!next) break;
            EXPECT_TRUE(next->fPointerKind);
            seen.push_back(name(next));
            (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, next, 0, 0, 0);
            EXPECT_EQ(TPageDepot_FocusState(fRoot)->fPointer, next);
        }
        TBrowserPane_SetPointerMode(fRoot, tova_false);
        return seen;
    };
    using Names = std::vector<std::string>;
    struct Case {
        const char* fWhat;
        bool fInputs;  // the two pictures are image inputs
        TPageDepotSelectProc fPick;
        Names fSeen;
    };
    const Case cases[] = {
        {"pictures", false, nullptr, {"http://h/a", "image 1", "image 2"}},
        {"pictures, every one pickable", false, PicksEvery, {"http://h/a", "image 1", "http://h/b", "image 2"}},
        {"image inputs", true, nullptr, {"http://h/a", "image 1"}},
        {"image inputs, none pickable", true, PicksNone, {}},
    };
    TPageDepotClass* klass = TBrowser_PageDepotClass(&fBrowser);
    for (const Case& c : cases) {
        for (tova_pix image : images)
            ASSERT_TRUE(MarkImageInputPicture(depot, image, c.fInputs));
        klass->fImageSelectProc = c.fPick;
        TBrowserPane_UpdateFocusTargets(fRoot);
        EXPECT_EQ(walk(), c.fSeen) << c.fWhat;
    }
    klass->fImageSelectProc = nullptr;
    TBrowserPane_UpdateFocusTargets(fRoot);
    EXPECT_EQ(walk(), (Names{"http://h/a", "image 1"}));
    // Taken again, the targets keep the pointer on its picture.
    TBrowserPane_UpdateFocusTargets(fRoot);
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state->fPointer, nullptr);
    EXPECT_TRUE(state->fPointer >= state->fMade && state->fPointer < state->fMade + state->fMadeCount);
    EXPECT_TRUE(state->fPointer->fPointerKind);
    EXPECT_EQ(name(state->fPointer), "image 1");
    // The keys still reach only the two areas.
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
    EXPECT_FALSE(state->fHead[TOVA_EVT_NEXT]->fPointerKind);
    EXPECT_EQ(LinkOf(state->fHead[TOVA_EVT_NEXT]), "http://h/a");
    ASSERT_NE(state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT], nullptr);
    EXPECT_EQ(LinkOf(state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT]), "http://h/b");
    EXPECT_EQ(state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT], nullptr);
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

// An inline frame with a pane is a focus target (its page takes the keys),
// one the focus passes over in no-focus mode; and it takes key events.
TEST_F(BrowserPageTest, AnInlineFrameWithAPaneIsAFocusTarget)
{
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    const uint32_t operator_flags = depots->fOperatorDepotFlags;
    for (const bool no_focus : {false, true}) {
        SCOPED_TRACE(no_focus);
        depots->fOperatorDepotFlags = no_focus ? (operator_flags | TOVA_DEPOT_NO_FOCUS) : operator_flags;
        ASSERT_TRUE(Load("<html><body><p>a<iframe src=f.html></iframe></p></body></html>"));
        RunWindow();
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        const std::vector<tova_pix> frames = ItemsOf(TOVA_HTML_TAG_IFRAME);
        ASSERT_EQ(frames.size(), 1u);
        const tova_pix target = TPageEditor_CopyOf<TEditorElement>(&parts->fLayout.fEditor, frames[0]).fEventTarget;
        ASSERT_NE(target, tova_pix_nil);
        const uint32_t flags = ProbeImageTarget(&parts->fDepot, target, tova_pix_nil).fFlag;
        // A frame's element (0x200), focusable (0x1); passed over (0x20000) in no-focus mode.
        EXPECT_EQ(flags & 0x20201u, no_focus ? 0x20201u : 0x201u);
        EXPECT_EQ(ProbeAcceptedEvents(&parts->fDepot, target) & 0x600u, 0x600u) << "it takes key events";
    }
    depots->fOperatorDepotFlags = operator_flags;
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
    const TMIMEHandlerEntry entries[] = {{kPDF, OpenChildDocument, &log}};
    const TMIMEHandlerTable table{entries, 1};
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

// A tabbable embed that is not hidden takes the focus where the depot class
// lets plug-ins take it; in no-focus mode the focus passes over it.
TEST_F(BrowserPageTest, ATabbableEmbedIsAFocusTargetWhereTheDepotClassAllowsIt)
{
    struct Row {
        const char* fName;
        const char* fAttributes;
        bool fAllowed, fNoFocus;
        uint32_t fFlags;  // of the embed's event target, among 0x3FFFF
    } const rows[] = {
        {"tabbable", "tabbable", true, false, 0x18005},
        {"tabbable in no-focus mode", "tabbable", true, true, 0x38005},
        {"hidden", "tabbable hidden=TRUE", true, false, 0},
        {"not tabbable", "", true, false, 0},
        {"not allowed", "tabbable", false, false, 0},
    };
    TPageDepotClass* depots = TBrowser_PageDepotClass(&fBrowser);
    const uint32_t options = depots->fFlag, operator_flags = depots->fOperatorDepotFlags;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        depots->fFlag = row.fAllowed ? (options | TOVA_DEPOTCLASS_FOCUSABLE_PLUGINS) : options;
        depots->fOperatorDepotFlags = row.fNoFocus ? (operator_flags | TOVA_DEPOT_NO_FOCUS) : operator_flags;
        const std::string html = std::string("<html><body><embed src=a.swf type=application/x-shockwave-flash ") +
                                 row.fAttributes + "></body></html>";
        ASSERT_TRUE(Load(html.c_str()));
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        const std::vector<tova_pix> embeds = ItemsOf(TOVA_HTML_TAG_EMBED);
        ASSERT_EQ(embeds.size(), 1u);
        const tova_pix target = TPageEditor_CopyOf<TEditorElement>(&parts->fLayout.fEditor, embeds[0]).fEventTarget;
        // An element that takes no focus may still have a target with its box.
        constexpr uint32_t kHasBox = 0x4;
        const uint32_t flags = target ? ProbeImageTarget(&parts->fDepot, target, tova_pix_nil).fFlag : 0u;
        EXPECT_EQ(flags & 0x3FFFFu & ~kHasBox, row.fFlags & ~kHasBox);
        if (row.fFlags != 0) {
            EXPECT_TRUE(flags & kHasBox);
        }
    }
    depots->fFlag = options;
    depots->fOperatorDepotFlags = operator_flags;
}

// A frameset page's frames become depot records nested as their framesets
// are, with what their attributes say; a frame's pane takes its margins and
// scrolling to the page shown in it, and no frame shows the page itself.
TEST_F(BrowserPageTest, FramesAreRecordedUnderTheirFramesetsAndTheirPanesTakeTheirMargins)
{
    ASSERT_TRUE(Load("<html><frameset cols='*,*' bordercolor=#102030>"
                     "<frame name=' a ' src=http://x.test/a.html marginwidth=7 marginheight=3 scrolling=No>"
                     "<frameset rows=*><frame src=about:page></frameset></frameset></html>"));
    RunWindow();
    TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
    TTree* tree = &depot->fTree;
    const tova_pix outer = TTree_FirstChild(tree, depot->fFrameRoot);
    ASSERT_NE(outer, tova_pix_nil);
    EXPECT_EQ(TTree_Next(tree, outer), tova_pix_nil);
    EXPECT_TRUE(TPageDepot_ReadFrame(depot, outer).fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET);
    const tova_pix a = TTree_FirstChild(tree, outer);
    ASSERT_NE(a, tova_pix_nil);
    const tova_pix inner = TTree_Next(tree, a);
    ASSERT_NE(inner, tova_pix_nil);
    const tova_pix own = TTree_FirstChild(tree, inner);
    ASSERT_NE(own, tova_pix_nil);

    const TPageFrame record = TPageDepot_ReadFrame(depot, a);
    EXPECT_FALSE(record.fFrameFlag & (TOVA_PAGEFRAME_FLAG_FRAMESET | TOVA_PAGEFRAME_FLAG_IFRAME));
    EXPECT_TRUE(TFixedString_IsEqualSS(record.fFrameName, "a", 1));
    ASSERT_TRUE(record.fFrameURL);
    TURLStringText url(record.fFrameURL);
    EXPECT_EQ(std::string(url.Text(), size_t(url.Length())), "http://x.test/a.html");
    EXPECT_EQ(record.fFrameWords[0], 7);
    EXPECT_EQ(record.fFrameWords[1], 3);
    EXPECT_EQ(record.fFrameWord, 4) << "scrolling no";
    EXPECT_EQ(record.fBorderColor, 0x102030u) << "from the frameset";
    EXPECT_FALSE(TPageDepot_ReadFrame(depot, own).fFrameURL) << "a frame never shows its own page";
    EXPECT_EQ(TPageDepot_ReadFrame(depot, inner).fBorderColor, 0x102030u) << "a nested frameset takes its parent's";

    ASSERT_TRUE(TPageDepot_SetUpFramePane(depot, a, 0));
    TBrowserPane* child = TPageDepot_ReadFrame(depot, a).fFramePane;
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->fPage.fParent, fRoot);
    EXPECT_TRUE(TPageDepot_ReadFrame(depot, a).fFrameFlag & TOVA_PAGEFRAME_FLAG_PANE_MADE);
    EXPECT_EQ(TPageDepot_ReadFrame(depot, a).fFrameWidth, -1) << "a frame without a pixel size is left to the layout";
    EXPECT_EQ(TPageDepot_ReadFrame(depot, a).fFrameHeight, -1);
    ASSERT_TRUE(TPageDepot_SetUpFramePane(depot, a, 0));
    EXPECT_EQ(TPageDepot_ReadFrame(depot, a).fFramePane, child) << "made once";
    EXPECT_TRUE(child->fHasFrameSpacing);
    EXPECT_EQ(child->fFrameMargins[0], 7);
    EXPECT_EQ(child->fFrameMargins[1], 3);
    EXPECT_EQ(child->fFrameScrolling, 4);
}

// A page made in a pane that shows a frame lays its body out with the
// frame's margins and scrolls as the frame says.
TEST_F(BrowserPageTest, APageInAFramesPaneTakesTheFramesMarginsAndScrolling)
{
    fRoot->fHasFrameSpacing = tova_true;
    fRoot->fFrameMargins[0] = 7;
    fRoot->fFrameMargins[1] = 3;
    fRoot->fFrameScrolling = 4;
    ASSERT_TRUE(Load("<p>shown in the frame</p>"));
    RunWindow();
    int32_t width = 0, height = 0, scrolling = 0;
    TBrowserPane_GetFrameSpacing(fRoot, &width, &height, &scrolling);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(scrolling, 4);
}

// The user's choice of titled sheets and of the media restyles the shown
// page in place with the sheets that choice applies (the page stays made and
// keeps its boxes); a choice that changes a box's display makes it again.
// The choice stays with the pane.
TEST_F(BrowserPageTest, ChoosingAnotherTitledSheetOrMediumRestylesThePageOrRemakesItForANewDisplay)
{
    ASSERT_TRUE(Load("<html><head><style title=A>p { color: #00ff00 }</style><style title=B>p { color: #0000ff }</style>"
                     "<style title=C>p { color: #00ffff; display: inline }</style>"
                     "<style media=print>div { color: #ff0000 }</style></head>"
                     "<body text=#010101><p>p</p><div>d</div></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    auto colours = [&]() {
        const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P), div = ItemsOf(TOVA_HTML_TAG_DIV);
        return p.size() == 1 && div.size() == 1 ? std::vector<uint32_t>{ColorOf(p[0]), ColorOf(div[0])}
                                                : std::vector<uint32_t>{};
    };
    // The first titled sheet is the page's preferred one.
    EXPECT_EQ(colours(), (std::vector<uint32_t>{0x00FF00, 0x010101}));
    const std::vector<tova_pix> made = ItemsOf(TOVA_HTML_TAG_P);
    struct Step {
        const char* fTitle;  // nil: the medium changes
        uint32_t fMedia;
        int32_t fAnswer;
        bool fRemade;
        std::vector<uint32_t> fColours;
    } const steps[] = {
        {"B", 0, 1, false, {0x0000FF, 0x010101}},
        {"B", 0, 0, false, {0x0000FF, 0x010101}},  // the same choice: nothing is made again
        {nullptr, 1u << 5, 1, false, {0x0000FF, 0xFF0000}},  // print, and the title kept
        {"", 0, 1, false, {0x00FF00, 0xFF0000}},  // no title: the preferred one again
        {"C", 0, 1, true, {0x00FFFF, 0xFF0000}},  // p becomes inline
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fTitle ? step.fTitle : "media");
        const int32_t answer = step.fTitle ? TBrowserPane_SelectStyleTitle(fRoot, step.fTitle, int32_t(strlen(step.fTitle)))
                                           : TBrowserPane_SetStyleMedia(fRoot, step.fMedia);
        EXPECT_EQ(answer, step.fAnswer);
        // A re-make leaves the page unmade until the window runs it again.
        EXPECT_EQ(!(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE), step.fRemade);
        if (!step.fRemade) {
            EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P), made);
        }
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(colours(), step.fColours);
    }
}

// A chosen alternate sheet that was never fetched is waited for with the
// page as it stands; once it arrives the page is restyled in place: it stays
// made, keeps its boxes and is not parsed again (its scripts do not run
// again, and the sheet is fetched once). A sheet that changes a box's
// display still re-makes the page, whose new depot fetches the sheet again.
TEST_F(BrowserPageTest, AChosenSheetStillToFetchRestylesThePageInPlaceOnceItArrives)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/b.css", "p { color: #0000ff }"},
                       {"/c.css", "p { color: #00ffff; display: inline }"},
                       {"/p", "<html><head><link rel='alternate stylesheet' title=B href=b.css>"
                              "<link rel='alternate stylesheet' title=C href=c.css>"
                              "<script>var ran = 1</script></head><body text=#010101><p>p</p></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 1));
    const std::vector<tova_pix> made = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ColorOf(made[0]), 0x010101u) << "an alternate sheet applies only once chosen";
    EXPECT_EQ(server.Requests().size(), 1u);
    const TPageScript* script = TBrowserPane_PageParts(fRoot)->fScripts.fScripts;
    ASSERT_NE(script, nullptr);
    struct Step {
        const char* fTitle;
        uint32_t fColour;
        size_t fRequests;
        bool fRemade;
    } const steps[] = {{"B", 0x0000FF, 1, false}, {"C", 0x00FFFF, 2, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fTitle);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        const size_t requests = server.Requests().size();
        EXPECT_EQ(TBrowserPane_SelectStyleTitle(fRoot, step.fTitle, 1), 1);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) << "the page waits as it stands";
        auto shown = [&] {
            const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
            return (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) && server.Requests().size() >= requests + step.fRequests &&
                   p.size() == 1 && ColorOf(p[0]) == step.fColour;
        };
        for (int i = 0; i < 500 && !shown(); ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(shown());
        EXPECT_EQ(server.Requests().size(), requests + step.fRequests);
        if (!step.fRemade) {
            EXPECT_EQ(TBrowserPane_PageParts(fRoot), parts);
            EXPECT_EQ(parts->fScripts.fScripts, script) << "no script record made again";
            EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P), made);
            EXPECT_FALSE(parts->fState & kBrowserPage_RestyleWaits);
        }
    }
}

// A style element outside the document (made by a script) keeps its sheet
// loose: it does not apply. Once the element joins the document its sheet
// takes the element's place in document order and the made page is restyled
// in place; when it leaves again its rules go.
TEST_F(BrowserPageTest, AStyleElementAppliesOnlyWhileItIsInTheDocumentInItsDocumentPlace)
{
    ASSERT_TRUE(Load("<html><head><style>p { color: #0000ff }</style></head><body text=#010101><p>p</p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_TRUE(parts && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE));
    TNetDoc* doc = parts->fNetDocs.fCurrent;
    TPageOutline* outline = &doc->fOutline;
    TPageDepot* depot = &parts->fDepot;
    const tova_pix head = TTree_FirstChild(&outline->fTree, TTree_Parent(&outline->fTree, TPageOutline_BodyElement(outline)));
    ASSERT_EQ(TPageOutline_HTMLToken(outline, head), TOVA_HTML_TAG_HEAD);
    const tova_pix page_style = TTree_FirstChild(&outline->fTree, head);
    ASSERT_EQ(TPageOutline_HTMLToken(outline, page_style), TOVA_HTML_TAG_STYLE);
    const std::vector<tova_pix> made = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ColorOf(made[0]), 0x0000FFu);

    tova_pix style = tova_pix_nil;
    const tova_pix element = MakeStyleElement(parts, "p { color: #00ff00 }", &style);
    ASSERT_NE(element, tova_pix_nil);
    EXPECT_EQ(TTree_Parent(&depot->fTree, style), depot->fLooseStyleRoot);
    RunWindow();
    EXPECT_EQ(ColorOf(made[0]), 0x0000FFu) << "a sheet outside the document does not apply";

    struct Step {
        const char* fName;
        tova_pix fBefore;  // nil: at the end of the head
        uint32_t fColour;  // the later of the two sheets decides
    } const steps[] = {{"before the page's sheet", page_style, 0x0000FF}, {"after it", tova_pix_nil, 0x00FF00}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fName);
        ASSERT_EQ(TNetDoc_MoveNodes(doc, head, step.fBefore, element, element), 0);
        EXPECT_EQ(TTree_Parent(&depot->fTree, style), depot->fPageStyleRoot);
        EXPECT_EQ(TPageDepot_FindElementStyle(depot, element), style);
        RunWindow();
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        ASSERT_EQ(TBrowserPane_PageParts(fRoot), parts);
        ASSERT_EQ(ItemsOf(TOVA_HTML_TAG_P), made) << "restyled in place";
        EXPECT_EQ(ColorOf(made[0]), step.fColour);
    }
    ASSERT_EQ(TNetDoc_DetachNodes(doc, element, element), 0);
    EXPECT_EQ(TTree_Parent(&depot->fTree, style), depot->fLooseStyleRoot);
    RunWindow();
    ASSERT_EQ(ItemsOf(TOVA_HTML_TAG_P), made);
    EXPECT_EQ(ColorOf(made[0]), 0x0000FFu) << "its rules left with it";
    // Once the detached element is deleted its style names no freed item.
    EXPECT_EQ(TPageDepot_ReadPageStyle(depot, style).fElement, tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindElementStyle(depot, element), tova_pix_nil);
}

// A sheet that changes a box's display needs the page made again, which
// waits for its content to be complete: until then the page keeps its boxes
// and the change stays pending, so the page is made again once the content
// is done. A sheet may join (the page maker finds the new display), leave
// (the restyle in place finds it) or be chosen by its title.
TEST_F(BrowserPageTest, ASheetThatNeedsARemakeWaitsForTheContentAndIsNotForgotten)
{
    enum Change { kJoins, kLeaves, kChosen };
    const struct {
        const char* fName;
        const char* fHead;
        Change fChange;  // leaving: the head's first style element
    } cases[] = {
        {"a sheet joins", "", kJoins},
        {"a sheet leaves", "<style>p { display: inline }</style>", kLeaves},
        {"a sheet is chosen", "<style title=A>p { color: #00ff00 }</style><style title=C>p { display: inline }</style>",
         kChosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const std::string html = std::string("<html><head>") + c.fHead + "</head><body><p>p</p></body></html>";
        ASSERT_TRUE(Load(html.c_str()));
        RunWindow();
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        ASSERT_TRUE(parts && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE));
        TNetDoc* doc = parts->fNetDocs.fCurrent;
        TPageOutline* outline = &doc->fOutline;
        const tova_pix head =
            TTree_FirstChild(&outline->fTree, TTree_Parent(&outline->fTree, TPageOutline_BodyElement(outline)));
        ASSERT_EQ(TPageOutline_HTMLToken(outline, head), TOVA_HTML_TAG_HEAD);
        const std::vector<tova_pix> made = ItemsOf(TOVA_HTML_TAG_P);
        ASSERT_EQ(made.size(), 1u);

        // The content reads as still arriving while the sheets change.
        TContent* content = fRoot->fPageContent;
        const int32_t doneLength = content->fDoneLength, doneFlag = content->fDoneFlag;
        content->fDoneLength = 0;
        content->fDoneFlag = 0;
        if (c.fChange == kJoins) {
            tova_pix style = tova_pix_nil;
            const tova_pix element = MakeStyleElement(parts, "p { display: inline }", &style);
            ASSERT_NE(element, tova_pix_nil);
            ASSERT_EQ(TNetDoc_MoveNodes(doc, head, tova_pix_nil, element, element), 0);
        } else if (c.fChange == kChosen) {
            EXPECT_EQ(TBrowserPane_SelectStyleTitle(fRoot, "C", 1), 1);
        } else {
            const tova_pix element = TTree_FirstChild(&outline->fTree, head);
            ASSERT_EQ(TPageOutline_HTMLToken(outline, element), TOVA_HTML_TAG_STYLE);
            ASSERT_EQ(TNetDoc_DetachNodes(doc, element, element), 0);
        }
        for (int32_t i = 0; i < 3; ++i) {
            int32_t wait = INT_MAX;
            (void)TBrowserPane_StepPage(fRoot, &wait);
        }
        ASSERT_EQ(TBrowserPane_PageParts(fRoot), parts) << "not made again yet";
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P), made) << "the old boxes stay meanwhile";

        content->fDoneLength = doneLength;
        content->fDoneFlag = doneFlag;
        int32_t wait = INT_MAX;
        (void)TBrowserPane_StepPage(fRoot, &wait);
        EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) << "made again once the content is done";
        EXPECT_EQ(wait, 0);
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_P).size(), 1u);
    }
}

TEST_F(BrowserPageTest, URLsOfStyleElementsAndStyleAttributesAreRelativeToTheDocumentsBase)
{
    ASSERT_TRUE(Load("<html><head><base href='http://h/d/'><style>p { background-image: url(i.png) }</style></head>"
                     "<body><p>p</p><div style='background-image: url(j.png)'>d</div></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P), div = ItemsOf(TOVA_HTML_TAG_DIV);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(div.size(), 1u);
    EXPECT_EQ(ImageOf(p[0]), "http://h/d/i.png");
    EXPECT_EQ(ImageOf(div[0]), "http://h/d/j.png");
}

TEST_F(BrowserPageTest, ALinkedSheetIsLoadedAndReadBeforeTheBodyIsMade)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    PageServer server({{"/s.css", "p { color: #00ff00 }"},
                       {"/p", "<html><head><link rel=stylesheet href=s.css></head><body><p>g</p></body></html>"}});
    ASSERT_TRUE(ShowPage(server, "/p", 2));
    const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(ColorOf(p[0]), 0x00FF00u);
}

// A script asked for while the pane's page is made runs once the page is
// done, and its request goes; one for another pane waits on, and goes with
// that pane's page.
TEST_F(BrowserPageTest, AScriptRequestLeftForAPaneRunsWhenItsPageIsMade)
{
    TBrowserPane other{};
    struct Row {
        const char* fName;
        TBrowserPane* fFor;
        bool fRuns;
    } const rows[] = {{"this pane", fRoot, true}, {"another pane", &other, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TRequestOrigin origin;
        TRequestOrigin_Clear(&origin);
        origin.fKind = 3;
        ASSERT_TRUE(TBrowser_SetPendingScript(&fBrowser, row.fFor, "f()", 3, 1, &origin));
        ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
        RunWindow();
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        const TPageScriptContext* scripts = fRoot->fScriptContext;
        ASSERT_NE(scripts, nullptr);
        EXPECT_EQ(scripts->fSourcesRun, row.fRuns ? 1 : 0);
        if (row.fRuns) {
            EXPECT_EQ(std::string(scripts->fLastSource, size_t(scripts->fLastSourceLength)), "f()");
        }
        EXPECT_EQ(TBrowser_PendingScript(&fBrowser, row.fFor, nullptr) != 0, !row.fRuns);
        TBrowser_DropPendingScript(&fBrowser, row.fFor);
    }
    // The page that goes takes the request left for its pane with it: the next page runs none.
    ASSERT_TRUE(TBrowser_SetPendingScript(&fBrowser, fRoot, "g()", 3, 1, nullptr));
    ASSERT_TRUE(Load("<html><body><p>q</p></body></html>"));
    RunWindow();
    EXPECT_FALSE(TBrowser_PendingScript(&fBrowser, fRoot, nullptr));
    ASSERT_NE(fRoot->fScriptContext, nullptr);
    EXPECT_EQ(fRoot->fScriptContext->fSourcesRun, 0);
}

// The request goes to the depot's script queue and runs from it with the
// origin it was made with; the page's own origin comes back after it.
TEST_F(BrowserPageTest, AScriptRequestRunsFromTheDepotsQueueWithItsOrigin)
{
    struct Seen {
        TBrowserPane* fPane;
        int32_t fOriginKind;
        std::string fSource;
    } seen{fRoot, -1, ""};
    TDOMBind window{};
    window.fPane = fRoot;
    window.fUser = &seen;
    // Once the page is complete the queue's threads are watched as they run.
    window.fPageDoneProc = [](TDOMBind* self) {
        TPageScriptContext* context = self->fPane->fScriptContext;
        context->fUser = self->fUser;
        context->fStepProc = [](TPageScriptContext* c, TPageThread* thread, int32_t*) {
            auto* s = static_cast<Seen*>(c->fUser);
            s->fOriginKind = TBrowserPane_PageDepot(s->fPane)->fRequestOrigin.fKind;
            s->fSource.assign(thread->fSource ? thread->fSource : "", size_t(thread->fSourceLength));
            thread->fDone = tova_true;
        };
    };
    fRoot->fScriptWindow = &window;
    TRequestOrigin origin;
    TRequestOrigin_Clear(&origin);
    origin.fKind = 3;
    ASSERT_TRUE(TBrowser_SetPendingScript(&fBrowser, fRoot, "f()", 3, 1, &origin));
    ASSERT_TRUE(Load("<html><body><p>p</p></body></html>"));
    RunWindow();
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(seen.fOriginKind, 3);
    EXPECT_EQ(seen.fSource, "f()");
    EXPECT_EQ(fRoot->fScriptContext->fQueue, nullptr) << "the run request leaves the queue";
    EXPECT_EQ(TBrowserPane_PageDepot(fRoot)->fRequestOrigin.fKind, 0);
    EXPECT_FALSE(TBrowser_PendingScript(&fBrowser, fRoot, nullptr));
    fRoot->fScriptContext->fStepProc = nullptr;
    fRoot->fScriptWindow = nullptr;
}

// The class's script-text slot hands a script element's text, with the
// document's character set, to the depot's script record.
TEST_F(BrowserPageTest, TheScriptTextSlotHandsAScriptsTextToItsRecord)
{
    ASSERT_TRUE(Load("<html><head><script>a();</script><script></script></head><body>p</body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_TRUE(parts && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE));
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    THTMLPageMaker* maker = &parts->fPageMaker;
    const tova_pix head = TTree_FirstChild(&outline->fTree, TTree_Parent(&outline->fTree, TPageOutline_BodyElement(outline)));
    const tova_pix with_text = TTree_FirstChild(&outline->fTree, head), empty = TTree_Next(&outline->fTree, with_text);
    ASSERT_EQ(TPageOutline_HTMLToken(outline, empty), TOVA_HTML_TAG_SCRIPT);
    const auto slot = THTMLPageMaker_Class(maker)->fScriptText;
    ASSERT_NE(slot, nullptr);
    TPageScript* script = TPageDepot_NewScript(fRoot->fScriptContext, uint32_t(with_text));
    ASSERT_NE(script, nullptr);
    struct Row {
        const char* fName;
        tova_pix fElement;
        bool fRecord;
        int32_t fMode;
        int32_t fAnswer;
        int32_t fState;
    } const rows[] = {
        {"whole", with_text, true, 1, 0, 3},
        {"in part", with_text, true, 2, 0, 4},
        {"no text", empty, true, 1, TOVA_E_NOTFOUND, 4},
        {"no record", with_text, false, 1, TOVA_E_NOTFOUND, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(slot(maker, row.fElement, row.fRecord ? script : nullptr, row.fMode), row.fAnswer);
        EXPECT_EQ(script->fTextState, row.fState);
        EXPECT_EQ(std::string(script->fText, size_t(script->fTextLength)), "a();") << "a failure keeps the text";
        EXPECT_EQ(script->fTextCharset, outline->fCharSet);
    }
}

// A list item whose rules give its marker a picture waits in the style walk
// until the picture's size is known (or its load ends), unless the pane shows
// no list pictures.
TEST_F(BrowserPageTest, AListItemWithAMarkerPictureWaitsForThePicturesSize)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const Bytes gif = Gif(8, 4, 2, 0);
    struct Row {
        const char* fName;
        uint32_t fOption;
        bool fWaits;
    } const rows[] = {{"waits", 0, true}, {"list pictures off", 0x4, false}};
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string picture = "/m" + std::to_string(n) + ".gif", page = "/l" + std::to_string(n++);
        PageServer server({{picture, std::string(gif.begin(), gif.end())},
                           {page, "<html><body><ul><li style='list-style-image: url(" + picture.substr(1) +
                                      ")'>a</li><li>b</li></ul></body></html>"}});
        server.Hold(picture);
        fRoot->fPage.fOptions |= row.fOption;
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL(page).c_str(), nullptr, 0x2000, -1), 1);
        for (int i = 0; i < 40; ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_LI).empty(), row.fWaits);
        server.Release();
        for (int i = 0; i < 300 && !(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE); ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_LI).size(), 2u);
        fRoot->fPage.fOptions &= ~row.fOption;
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
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_TRUE(parts && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE));
    TNetDoc* doc = parts->fNetDocs.fCurrent;
    TPageOutline* outline = &doc->fOutline;
    THTMLPageMaker* maker = &parts->fPageMaker;
    TPageEditor* editor = &parts->fLayout.fEditor;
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

    EXPECT_FALSE(THTMLPageMaker_BeginPartial(maker, TTree_FirstChild(&outline->fTree, a), b, nullptr)) << "two parents";
    ASSERT_TRUE(THTMLPageMaker_BeginPartial(maker, b, b, &origin));
    EXPECT_FALSE(THTMLPageMaker_BeginPartial(maker, b, b, nullptr)) << "one at a time";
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
    int32_t asked = 0;
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
        if (command->fType == TOVA_BROWSER_CMD_INCLUSION) {
            ++asked;
            EXPECT_EQ(command->fOrigin.fKind, 3);
            EXPECT_EQ(command->fOrigin.fValue, 7);
        }
        TBrowser_CommandDrop(&fBrowser, command);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(parts->fDepot.fRequestOrigin.fKind, 0) << "the depot's origin is the page's again";
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0);

    // Ending a partial re-make says whether further changes wait.
    for (const int32_t pending : {0, 1}) {
        SCOPED_TRACE(pending);
        ASSERT_TRUE(THTMLPageMaker_BeginPartial(maker, b, b, nullptr));
        maker->fMutations.fPending = pending;
        EXPECT_EQ(THTMLPageMaker_FinishPartial(maker) != 0, pending != 0);
        EXPECT_EQ(maker->fCurrentState, &maker->fPrimaryState);
        EXPECT_EQ(maker->fPartialState.fPartialEndPix, tova_pix_nil);
    }
    maker->fMutations.fPending = 0;
}

// The scripts' window hears once of each page, when it is complete: not
// while its sheet is on its way, not again on later steps.
TEST_F(BrowserPageTest, ThePanesScriptWindowHearsOnceThatItsPageIsComplete)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    struct Heard {
        TBrowserPane* fPane;
        int32_t fCount;
        bool fCompleteEachTime;
    } heard{fRoot, 0, true};
    TDOMBind window{};
    window.fPane = fRoot;
    window.fUser = &heard;
    window.fPageDoneProc = [](TDOMBind* self) {
        auto* h = static_cast<Heard*>(self->fUser);
        ++h->fCount;
        TBrowserPageParts* parts = TBrowserPane_PageParts(h->fPane);
        h->fCompleteEachTime = h->fCompleteEachTime && parts &&
                               (parts->fPageMaker.fPrimaryState.fStateFlag & TOVA_HTMLSTATE_DONE);
    };
    fRoot->fScriptWindow = &window;
    PageServer server({{"/s.css", "p { color: #00ff00 }"},
                       {"/p", "<html><head><link rel=stylesheet href=s.css></head><body><p>g</p></body></html>"}});
    server.Hold("/s.css");
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL("/p").c_str(), nullptr, 0x2000, -1), 1);
    for (int i = 0; i < 40; ++i) {
        RunBrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(heard.fCount, 0) << "the page waits for its sheet";
    server.Release();
    for (int i = 0; i < 300 && !(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE); ++i) {
        RunBrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    RunWindow();
    EXPECT_EQ(heard.fCount, 1);
    EXPECT_NE(TBrowserPane_PageParts(fRoot)->fDepot.fDoneTime, 0u) << "the depot keeps when it was complete";
    ASSERT_TRUE(Load("<html><body><p>next</p></body></html>"));
    RunWindow();
    EXPECT_EQ(heard.fCount, 2) << "the next page is heard of too";
    EXPECT_TRUE(heard.fCompleteEachTime);
    fRoot->fScriptWindow = nullptr;
}

// A pane that takes the page's sheets as they come waits, at the body, for
// every sub-resource; once that wait is given up (the page is stopped) it
// lays the page out without its sheets, and when they come in the laid-out
// page is restyled where it stands, or made again when a box changes its
// display, and shows them.
TEST_F(BrowserPageTest, SheetsThatArriveAfterTheLayoutBeganRestyleTheMadePage)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    struct Row {
        const char* fName;
        const char* fSheet;
        uint32_t fColor;
        int32_t fBoxType;
    } const rows[] = {
        {"restyled", "p { color: #00ff00 }", 0x00FF00, TOVA_EDITOR_TYPEID_BLOCK},
        {"made again", "p { color: #00ffff; display: inline }", 0x00FFFF, TOVA_EDITOR_TYPEID_INLINE},
    };
    auto run = [&](auto until, int rounds = 300) {
        for (int i = 0; i < rounds && !until(); ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return until();
    };
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string sheet = "/s" + std::to_string(n) + ".css", page = "/p" + std::to_string(n++);
        PageServer server({{sheet, row.fSheet},
                           {page, "<html><head><link rel=stylesheet href=" + sheet.substr(1) +
                                      "></head><body><p>g</p></body></html>"}});
        server.Hold(sheet);
        fRoot->fPage.fOptions |= 0x200;
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL(page).c_str(), nullptr, 0x2000, -1), 1);
        auto parsed = [&] {
            TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
            TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
            return doc && TPageOutline_BodyElement(&doc->fOutline) != tova_pix_nil &&
                   (TNetDoc_State(doc) & TOVA_NETDOC_STATE_DONE);
        };
        ASSERT_TRUE(run(parsed));
        (void)run([] { return false; }, 40);
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        EXPECT_TRUE(ItemsOf(TOVA_HTML_TAG_P).empty()) << "the body waits while the sheet is on its way";
        EXPECT_TRUE(parts->fDepot.fStyleFlag & TOVA_DEPOT_STYLES_PENDING);
        TPageDepot_Stop(&parts->fDepot, TOVA_DEPOT_STOP_RESTART);
        ASSERT_TRUE(run([&] { return !ItemsOf(TOVA_HTML_TAG_P).empty(); }));
        EXPECT_NE(ColorOf(ItemsOf(TOVA_HTML_TAG_P)[0]), row.fColor) << "laid out without the sheet";
        server.Release();
        auto restyled = [&] {
            TBrowserPageParts* now = TBrowserPane_PageParts(fRoot);
            const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
            return now && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) && p.size() == 1 &&
                   ColorOf(p[0]) == row.fColor;
        };
        ASSERT_TRUE(run(restyled));
        parts = TBrowserPane_PageParts(fRoot);
        EXPECT_FALSE(parts->fDepot.fStyleFlag & (TOVA_DEPOT_STYLES_PENDING | TOVA_DEPOT_STYLE_RESTYLE));
        const std::vector<tova_pix> p = ItemsOf(TOVA_HTML_TAG_P);
        TPageEditor* editor = &parts->fLayout.fEditor;
        EXPECT_EQ(TPageEditor_ItemTypeID(editor, TPageEditor_ElementBoxPix(editor, p[0])), row.fBoxType);
    }
    fRoot->fPage.fOptions &= ~uint32_t(0x200);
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

TEST_F(BrowserPageTest, AMetaSetCookieGoesToTheStoreThatLaterHTTPRequestsRead)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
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

}  // namespace

TEST_F(BrowserPageTest, AnInlineMeasuresAndDrawsInItsOwnPageFont)
{
    ASSERT_TRUE(Load("<html><body><p>ab<font size=\"7\">cd</font></p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    // Every INLINE of the page with its style record.
    std::vector<std::pair<tova_pix, TEditorInlineStyle>> inlines;
    // Each element's INLINE: its own, or its block's.
    auto walk = [&](auto& self, tova_pix pix) -> void {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_ELEMENT) {
            tova_pix box = TPageEditor_Read(editor, pix, &TEditorElement::fBox);
            if (box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_BLOCK)
                box = TPageEditor_Read(editor, box, &TEditorBlock::fInline);
            if (box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_INLINE) {
                TEditorInlineStyle s;
                TPageEditor_CopyStyleEx(editor, TPageEditor_Read(editor, box, &TEditorInline::fInlineStyle), &s,
                                        TOVA_EDITOR_STYLEEX_INLINE);
                inlines.emplace_back(box, s);
            }
        }
        for (tova_pix c = TTree_FirstChild(&editor->fTree, pix); c; c = TTree_Next(&editor->fTree, c)) self(self, c);
    };
    walk(walk, TTree_Root(&editor->fTree));
    const auto large = std::find_if(inlines.begin(), inlines.end(), [](const auto& i) { return i.second.fAscent == 20; });
    const auto small = std::find_if(inlines.begin(), inlines.end(), [](const auto& i) { return i.second.fAscent == 10; });
    ASSERT_NE(large, inlines.end());
    ASSERT_NE(small, inlines.end());
    EXPECT_EQ(large->second.fDescent, 5);
    EXPECT_EQ(small->second.fDescent, 2);
    // One record per family, size and style, shared by the inlines that ask for it.
    EXPECT_NE(large->second.fPageFont, tova_pix_nil);
    EXPECT_NE(large->second.fPageFont, small->second.fPageFont);
    EXPECT_EQ(TPageEditor_InlinePageFont(editor, large->first), large->second.fPageFont);

    const TPageEditorTextSource* source = editor->fTextSource;
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->fTextWidth(source->fUser, large->first, "cd", 2), 22);
    EXPECT_EQ(source->fTextWidth(source->fUser, small->first, "ab", 2), 14);
    EXPECT_EQ(source->fTextHeight(source->fUser, large->first), 25);
    EXPECT_EQ(source->fFont(source->fUser, large->first), reinterpret_cast<void*>(kLargeFont));
    // Without an inline the page's default font answers.
    EXPECT_EQ(source->fTextWidth(source->fUser, tova_pix_nil, "ab", 2), 14);
}

TEST_F(BrowserPageTest, WhitespaceBetweenBlocksTakesNoRoomAndListMarkersStandInTheirItemsFont)
{
    ASSERT_TRUE(Load("<html><body>\n<h1>Head</h1>\n<p>Text</p>\n<ul>\n<li style=\"font-size: 30px\">Big</li>\n</ul>\n"
                     "</body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    auto block_of = [&](int32_t tag) {
        const std::vector<tova_pix> items = ItemsOf(tag);
        EXPECT_EQ(items.size(), 1u);
        return items.empty() ? TEditorBlock{}
                             : TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, items[0], &TEditorElement::fBox));
    };
    const TEditorBlock h1 = block_of(TOVA_HTML_TAG_H1), p = block_of(TOVA_HTML_TAG_P), ul = block_of(TOVA_HTML_TAG_UL);
    ASSERT_GT(h1.fMargin[TOVA_EDITOR_SIDE_BOTTOM], 0);
    ASSERT_GT(p.fMargin[TOVA_EDITOR_SIDE_TOP], 0);
    // The blocks stand their larger margin apart, with nothing for the line ends between them.
    EXPECT_EQ(p.fY - (h1.fY + h1.fHeight), std::max(h1.fMargin[TOVA_EDITOR_SIDE_BOTTOM], p.fMargin[TOVA_EDITOR_SIDE_TOP]));
    EXPECT_EQ(ul.fY - (p.fY + p.fHeight), std::max(p.fMargin[TOVA_EDITOR_SIDE_BOTTOM], ul.fMargin[TOVA_EDITOR_SIDE_TOP]));

    // The bullet is measured in its list item's font and stands clear of the text,
    // above the baseline.
    const tova_pix li = TPageEditor_Read(editor, ItemsOf(TOVA_HTML_TAG_LI).at(0), &TEditorElement::fBox);
    const tova_pix paragraph = TTree_FirstChild(&editor->fTree, li);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
    const tova_pix marker = TTree_FirstChild(&editor->fTree, paragraph);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, marker), TOVA_EDITOR_TYPEID_MARKER);
    const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(editor, marker);
    EXPECT_EQ(m.fRect.fHeight, 12);  // half the large font's 25
    EXPECT_EQ(m.fRect.fX + m.fRect.fWidth, -TOVA_EDITOR_MARKER_GAP_DEFAULT);
    const tova_pix line = TTree_FirstChild(&editor->fTree, TPageEditor_Read(editor, paragraph, &TEditorParagraph::fLineRoot));
    const TEditorLineRecord l = TPageEditor_CopyOf<TEditorLine>(editor, line).fLine;
    EXPECT_EQ(l.fHeight, 25);
    EXPECT_GT(m.fRect.fY, l.fY + l.fBaseline - 20);  // below the font's ascent
    EXPECT_LT(m.fRect.fY + m.fRect.fHeight, l.fY + l.fBaseline);
}

TEST_F(BrowserPageTest, AFloatTakesItsStyledWidthAndMarginsAndAnAutoOneShrinksToItsContent)
{
    TPageEditor* editor = LaidOut("<html><body><div style=\"float:left; width:60px; margin-right:5px\">Left float box</div>"
                                  "<div style=\"float:right\">Right shrink</div><p>Text beside them.</p>"
                                  "<div style=\"float:left; width:50%\">Half</div></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> divs = ItemsOf(TOVA_HTML_TAG_DIV);
    ASSERT_EQ(divs.size(), 3u);
    // A percentage takes the width of the block that holds the float, known once that is laid out.
    const tova_pix half = TPageEditor_Read(editor, divs[2], &TEditorElement::fBox);
    const tova_pix holder = TPageEditor_AncestorOfType(editor, TTree_Parent(&editor->fTree, half), TOVA_EDITOR_TYPEID_BLOCK);
    const int32_t room = TPageEditor_CopyOf<TEditorBlock>(editor, holder).fSpecifiedWidth;
    ASSERT_GT(room, 0);
    EXPECT_EQ(TPageEditor_CopyOf<TEditorBlock>(editor, half).fSpecifiedWidth, room / 2);
    const TEditorBlock left = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, divs[0], &TEditorElement::fBox));
    const TEditorBlock right = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, divs[1], &TEditorElement::fBox));
    EXPECT_EQ(left.fSpecifiedWidth, 60);
    EXPECT_EQ(left.fMargin[TOVA_EDITOR_SIDE_RIGHT], 5);
    EXPECT_EQ(right.fSpecifiedWidth, 12 * 7);  // "Right shrink" in the small font
}

TEST_F(BrowserPageTest, AnImageInABlockOfItsOwnSpansItsContainingBlockAndAFloatedOneCarriesItsClearAndVisibility)
{
    TPageEditor* editor = LaidOut("<html><body><div style=\"width:100px\"><img width=20 height=10 style=\"display:block\"></div>"
                                  "<img width=20 height=10 style=\"float:left;clear:left;visibility:hidden\"><p>text</p></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(TPageEditor_ElementBindType(editor, images[0]), 10);
    const TEditorBlock own = TPageEditor_CopyOf<TEditorBlock>(editor, CarrierOf(editor, images[0]));
    EXPECT_EQ(own.fSpecifiedWidth, 100);
    EXPECT_EQ(own.fWidth, 100);

    EXPECT_EQ(TPageEditor_ElementBindType(editor, images[1]), 8);
    const tova_pix floated = CarrierOf(editor, images[1]);
    EXPECT_TRUE(TPageEditor_CopyOf<TEditorBlock>(editor, floated).fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, floated);
    EXPECT_EQ(box->fClear, TOVA_STYLE_ENUM_LEFT);
    TPageEditor_UnlocateBlockBoxStyle(editor, floated);
    const TEditorBlockExStyle* ex = TPageEditor_LocateBlockExStyle(editor, floated);
    EXPECT_EQ(ex->fVisibility, TOVA_STYLE_ENUM_HIDDEN);
    TPageEditor_UnlocateBlockExStyle(editor, floated);
}

TEST_F(BrowserPageTest, ARestyleThatStartsBlinkingGivesTheDepotBlinkingTextAndOneThatStopsSuspendsIt)
{
    TPageEditor* editor = LaidOut("<html><body><p>words</p></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> ps = ItemsOf(TOVA_HTML_TAG_P);
    ASSERT_EQ(ps.size(), 1u);
    TPageDepot* depot = editor->fPageDepot;
    const uintptr_t doc = uintptr_t(TPageEditor_CopyOf<TEditorElement>(editor, ps[0]).fDocNode);
    ASSERT_EQ(TPageDepot_FindTimedText(depot, doc), tova_pix_nil);
    auto restyle = [&](bool blink) {
        TElementStyleRef style = 0;
        const TElementStyleRef none = 0;
        TStyleWriter w;
        ASSERT_TRUE(TStyleWriter_Begin(&w, &depot->fElementStyle, &style, &none, TOVA_STYLE_ORIGIN_AUTHOR));
        TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
        TStyleWriter_SetBitFlags(&w, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_BLINK, blink ? tova_true : tova_false);
        ASSERT_TRUE(TStyleWriter_End(&w));
        EXPECT_TRUE(TPageEditor_ReplaceStyle(editor, tova_pix(doc), ps[0], &style, tova_false));
        TElementStyleRef_Release(&style, &depot->fElementStyle);
    };
    restyle(true);
    const tova_pix record = TPageDepot_FindTimedText(depot, doc);
    ASSERT_NE(record, tova_pix_nil);
    EXPECT_FALSE(TPageDepot_TimedText(depot, record).fFlags & TOVA_TIMEDTEXT_SUSPENDED);
    restyle(false);
    EXPECT_TRUE(TPageDepot_TimedText(depot, record).fFlags & TOVA_TIMEDTEXT_SUSPENDED);
}

TEST_F(BrowserPageTest, APositionedImageIsPlacedAsItsObjectWithItsSpacingByItsOffsets)
{
    TPageEditor* editor = LaidOut("<html><body><p>text</p>"
                                  "<img width=20 height=10 style=\"position:absolute;left:5px;top:7px;border:2px solid;margin:3px\">"
                                  "<img width=20 height=10 style=\"position:absolute;right:5px;top:0\"></body></html>");
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> images = ItemsOf(TOVA_HTML_TAG_IMG);
    ASSERT_EQ(images.size(), 2u);
    struct Placed {
        int32_t fX, fY, fWidth;
    };
    auto placed = [&](tova_pix element) {
        const tova_pix block = CarrierOf(editor, element);
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(editor, block, &x, &y);
        return Placed{x, y, TPageEditor_CopyOf<TEditorBlock>(editor, block).fWidth};
    };
    // The margins and borders are the image's own, inside the placed box: not added to its offsets again.
    const Placed first = placed(images[0]);
    EXPECT_EQ(first.fX, 5);
    EXPECT_EQ(first.fY, 7);
    EXPECT_EQ(first.fWidth, 20 + 2 * 3 + 2 * 2);
    // Anchored at the right by the image's width.
    const tova_pix base = TTree_Parent(&editor->fTree, CarrierOf(editor, images[1]));
    int32_t width = 0, height = 0;
    (void)TPageEditor_PositionedContainingBlock(editor, base, &width, &height);
    ASSERT_GT(width, 40);
    EXPECT_EQ(placed(images[1]).fX, width - 5 - 20);
}

namespace {

uint32_t gServedFlag = 0;

}  // namespace

// A content that says so stops what the shown page still reads as soon as the pane takes it.
TEST_F(BrowserPageTest, AContentTakenCanStopTheShownPagesReading)
{
    TBrowserPaneClass* paneClass = TBrowser_PaneClass(&fBrowser);
    paneClass->fOpenRequest = [](TBrowserPane*, TContentRequest*, TContent** out) -> int32_t {
        const TFixedString served = FixedString_NewCS("about:served");
        const int32_t made = Content_NewForWriting(nullptr, served, 10, -1, 0, out);
        (void)TFixedString_Delete(served);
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

// ---- Frameset pages --------------------------------------------------------------------------

// A display that makes a host pane for every frame and lays out every frameset it is given.
int32_t gFrameHostPanes = 0;
char gFrameHosts[16];
int32_t FakeCreatePane(void*, void*, int32_t* out_word, void** out_pane)
{
    if (out_word) *out_word = 0;
    *out_pane = gFrameHostPanes < 16 ? &gFrameHosts[gFrameHostPanes++] : nullptr;
    return *out_pane ? 1 : 0;
}
int32_t FakeApplySchema(void*, void*, void*, const TFrameSetSchema*, void*, void* const*) { return 1; }
void FakeDestroyPane(void*, void* host) { TBrowserPane_ForgetHostPane(host); }
int32_t FakeSelectPane(void*, void*, void*, int32_t) { return 1; }
// The host panes the display was told to hide.
std::vector<void*> gHiddenHosts;
void FakeShowPane(void* host, void*, void*, int32_t show)
{
    if (!show) gHiddenHosts.push_back(host);
}

class FramesetPageTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        gFrameHostPanes = 0;
        fPanes.fWords[kAWSSlot_CreatePane] = reinterpret_cast<void*>(FakeCreatePane);
        fPanes.fWords[kAWSSlot_ApplyFrameSetSchema] = reinterpret_cast<void*>(FakeApplySchema);
        fPanes.fWords[kAWSSlot_DestroyPane] = reinterpret_cast<void*>(FakeDestroyPane);
        fPanes.fWords[kAWSSlot_SelectPane] = reinterpret_cast<void*>(FakeSelectPane);
        fSavedPanes = fBrowser.fAWSDisplay[0];
        fBrowser.fAWSDisplay[0] = &fPanes;
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
        fDir = BrowserTestDir();
        Write("one.html", "<html><body><p>one</p></body></html>");
        Write("two.html", "<html><body><p>two</p></body></html>");
        Write("menu.html", "<html><body><a href=two.html target=main>two</a> <a href=two.html target=_top>top</a>"
                           "</body></html>");
    }
    void TearDown() override
    {
        fBrowser.fAWSDisplay[0] = fSavedPanes;
        BrowserPageTest::TearDown();
    }
    void Write(const char* name, const std::string& html)
    {
        FILE* file = std::fopen((fDir + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(html.c_str(), file);
        std::fclose(file);
    }
    void Open(const char* name)
    {
        const std::string url = "file://" + fDir + name;
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, 0x2000, -1), 1);
        (void)RunBrowser();
    }
    static std::string Shown(const TBrowserPane* pane)
    {
        if (!pane || !pane->fPageContent || !TContent_URL(pane->fPageContent)) return "";
        TURLStringText url(TContent_URL(pane->fPageContent));
        const std::string text(url.Text(), size_t(url.Length()));
        return text.substr(text.rfind('/') + 1);
    }
    static std::string Name(const TBrowserPane* pane)
    {
        if (!pane || !pane->fNameStr) return "";
        const TURLStringText name(pane->fNameStr);
        return std::string(name.Text(), size_t(name.Length()));
    }
    // The pane tree below the root, each pane as name=shown page, children in brackets.
    static std::string Tree(const TBrowserPane* pane)
    {
        std::string text;
        for (const TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling) {
            if (!text.empty()) text += " ";
            text += child->fFirstChild ? "[" + Tree(child) + "]" : Name(child) + "=" + Shown(child);
        }
        return text;
    }
    std::string fDir;
    TAWSInterface fPanes{};
    const TAWSInterface* fSavedPanes = nullptr;
};

// Each frame of a frameset page gets a pane of its own under the frameset
// it belongs to (a nested frameset under a pane of its own), named as the
// frame, showing the frame's page; a frame past the cells has none.
TEST_F(FramesetPageTest, EachFrameShowsItsOwnPageInThePaneTreeOfItsFramesets)
{
    Write("set.html", "<html><frameset rows='20%,*'><frame name=top src=one.html>"
                      "<frameset cols='*,*'><frame name=l src=two.html><frame name=r></frameset>"
                      "<frame name=extra src=two.html></frameset></html>");
    Open("set.html");
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
    EXPECT_EQ(Tree(fRoot), "top=one.html [l=two.html r=about:blank]");
    const TBrowserPane* nested = fRoot->fFirstChild->fNextSibling;
    EXPECT_TRUE(nested->fPage.fFlags & TOVA_PANE_FRAMESET_NEST);
    EXPECT_TRUE(nested->fFirstChild->fNextSibling->fPage.fFlags2 & 0x1000u) << "a frame without a URL is blank";
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 5);
}

// A link of one frame loads the frame its target names and nothing else; back
// shows that frame's page again, and the other frame keeps its page throughout.
TEST_F(FramesetPageTest, ALinkLoadsOnlyTheFrameItNamesAndBackReturnsIt)
{
    Write("set.html", "<html><frameset cols='30%,*'><frame name=menu src=menu.html>"
                      "<frame name=main src=one.html></frameset></html>");
    Open("set.html");
    ASSERT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    EXPECT_EQ(TBrowserHistory_RestoreChangedFrames(fWindow, 0), -1) << "a step that never recorded its frames";
    TBrowserPane* menu = fRoot->fFirstChild;
    TBrowserPane* main = menu->fNextSibling;
    TContent* menuPage = menu->fPageContent;
    // The menu's link as the select key follows it.
    TPageFocusState* state = TPageDepot_FocusState(menu);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* link = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, menu, link, 0, 0));
    ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=two.html");
    EXPECT_EQ(menu->fPageContent, menuPage) << "the menu was not loaded again";
    EXPECT_EQ(fRoot->fFirstChild->fNextSibling, main);

    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    EXPECT_EQ(menu->fPageContent, menuPage);
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, 1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=two.html");

    // A step back while the link's page is still on its way: the frame shows
    // the page the step goes to, not the one that arrives after it.
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    ASSERT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, menu, link, 0, 0));
    ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=one.html");

    // "_top" names the whole window: the link's page replaces the frameset.
    TPageFocusTarget* top = TPageDepot_FocusState(menu)->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, menu, top, 0, 0));
    ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    (void)RunBrowser();
    EXPECT_EQ(Shown(fRoot), "two.html");
    EXPECT_EQ(Tree(fRoot), "");
}

// Frames beyond the browser's pane limit are refused (the host is told) and
// the page still shows; so is a frameset nested deeper than the panes go.
TEST_F(FramesetPageTest, FramesPastThePaneLimitAreRefusedAndThePageStillShows)
{
    struct Row {
        const char* name;
        std::string html;
    };
    std::string many = "<html><frameset cols='" + std::string(199, '*') + "'>";
    for (int i = 1; i < 199; i += 2) many[many.find('*', 0) + i] = ',';
    for (int i = 0; i < 100; ++i) many += "<frame src=one.html>";
    many += "</frameset></html>";
    std::string deep = "<html>";
    for (int i = 0; i < 10; ++i) deep += "<frameset rows='*,*'>";
    deep += "<frame src=one.html>";
    for (int i = 0; i < 10; ++i) deep += "<frame src=two.html></frameset>";
    deep += "</html>";
    for (const Row& row : {Row{"100 frames", many}, Row{"nested 10 deep", deep}}) {
        SCOPED_TRACE(row.name);
        Write("big.html", row.html);
        Open("big.html");
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
        EXPECT_LE(TBrowser_PaneCount(&fBrowser), kBrowserPaneClass_MaxPanes);
        EXPECT_GT(TBrowser_PaneCount(&fBrowser), 2) << "the frames that fit have their panes";
        EXPECT_TRUE(fRoot->fFirstChild);
    }
}

// An inline frame takes the box its style gives it, as a picture would: an
// atomic inline, or a floated, positioned or block box of its own. One that
// gets no box has its pane hidden; its page still loads in it.
TEST_F(FramesetPageTest, AnInlineFrameTakesTheBoxOfItsStyleAndOneWithoutABoxIsHidden)
{
    struct Row {
        const char* fStyle;
        int32_t fBind;  // 0: no box
    } const rows[] = {
        {"", TOVA_EDITOR_BIND_IFRAME},
        {"float:left", TOVA_EDITOR_BIND_IFRAME + 1},
        {"position:absolute;left:5px", TOVA_EDITOR_BIND_IFRAME + 2},
        {"position:fixed", TOVA_EDITOR_BIND_IFRAME + 2},
        {"display:block", TOVA_EDITOR_BIND_IFRAME + 3},
        {"display:list-item", TOVA_EDITOR_BIND_IFRAME + 3},
        {"display:inline-block", TOVA_EDITOR_BIND_IFRAME},
        {"display:none", 0},
        {"display:table-column", 0},
    };
    fPanes.fWords[kAWSSlot_ShowPane] = reinterpret_cast<void*>(FakeShowPane);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStyle);
        gHiddenHosts.clear();
        Write("inline.html", std::string("<html><body><p>a<iframe src=one.html style='") + row.fStyle +
                                 "'></iframe>b</p></body></html>");
        Open("inline.html");
        const std::vector<tova_pix> frames = ItemsOf(TOVA_HTML_TAG_IFRAME);
        ASSERT_EQ(frames.size(), 1u);
        TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
        const tova_pix box = TPageEditor_ElementBoxPix(editor, frames[0]);
        EXPECT_EQ(box ? TPageEditor_ElementBindType(editor, frames[0]) : 0, row.fBind);
        ASSERT_NE(fRoot->fFirstChild, nullptr) << "the frame has its pane";
        EXPECT_EQ(Shown(fRoot->fFirstChild), "one.html");
        const bool hidden = std::find(gHiddenHosts.begin(), gHiddenHosts.end(), TBrowserPane_HostPane(fRoot->fFirstChild)) !=
                            gHiddenHosts.end();
        EXPECT_EQ(hidden, row.fBind == 0);
        if (box) {
            const tova_pix content = TPageEditor_CopyOf<TEditorInline>(editor, box).fContent;
            EXPECT_EQ(TPageEditor_ItemTypeID(editor, content), TOVA_EDITOR_TYPEID_IFRAME);
        }
    }
}

// The window's frame moves go round the frames of a frameset page in
// document order, and the chosen frame becomes the window's selected pane.
TEST_F(FramesetPageTest, TheWindowsFrameMovesGoRoundTheFramesAndChooseOne)
{
    Write("set.html", "<html><frameset cols='30%,*'><frame name=menu src=menu.html>"
                      "<frame name=main src=one.html></frameset></html>");
    Open("set.html");
    TBrowserPane* menu = fRoot->fFirstChild;
    ASSERT_NE(menu, nullptr);
    TBrowserPane* main = menu->fNextSibling;
    EXPECT_TRUE(TBrowser_WindowHasNextSplitFrame(&fBrowser, fWindow));
    std::vector<std::string> visited;
    for (int i = 0; i < 3; ++i) {
        TBrowser_WindowNextFrame(&fBrowser, fWindow);
        visited.push_back(Name(TBrowserWindow_FocusedPane(fWindow)));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"main", "menu", "main"}));
    ASSERT_EQ(TBrowser_WindowSelectPane(&fBrowser, fWindow, main), 1);
    EXPECT_EQ(fWindow->fSelectedPane, main);
}
// Each frame-type element's record is complete once its end was scanned, and
// a frameset is not laid out before it is: its cells go to all its frames.
TEST_F(BrowserPageTest, AFramesetWaitsForItsEndBeforeItIsLaidOut)
{
    ASSERT_TRUE(Load("<html><frameset cols='*,*'><frame src=a.html><frameset rows=*><frame src=b.html>"
                     "</frameset></frameset></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    int32_t records = 0;
    TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& f) {
        ++records;
        EXPECT_TRUE(f.fFrameFlag & TOVA_PAGEFRAME_FLAG_COMPLETE);
        return false;
    });
    EXPECT_EQ(records, 4);
    const tova_pix outer = TTree_FirstChild(&depot->fTree, depot->fFrameRoot);
    const tova_pix element = TPageDepot_ReadFrame(depot, outer).fFrameElement;
    EXPECT_EQ(THTMLPageMaker_StyleElementStart(&parts->fPageMaker, element), 0);
    // Set up again (the element parsed again) it waits for its end once more.
    ASSERT_EQ(THTMLPageMaker_ScanElementStart(&parts->fPageMaker, element), 0);
    EXPECT_FALSE(TPageDepot_ReadFrame(depot, outer).fFrameFlag & TOVA_PAGEFRAME_FLAG_COMPLETE);
    EXPECT_EQ(THTMLPageMaker_StyleElementStart(&parts->fPageMaker, element), TOVA_E_WOULDBLOCK);
    ASSERT_EQ(THTMLPageMaker_ScanElementEnd(&parts->fPageMaker, element), 0);
    EXPECT_EQ(THTMLPageMaker_StyleElementStart(&parts->fPageMaker, element), 0);
}

// A frameset's onload and onunload act as the page's (listeners on the
// document itself), as a body's do, each listened to once.
TEST_F(BrowserPageTest, AFramesetsLoadAndUnloadHandlersAreThePages)
{
    ASSERT_TRUE(Load("<html><frameset cols='*,*' onload='a()' onunload='b()'><frame src=a.html>"
                     "<frame src=b.html></frameset></html>"));
    RunWindow();
    const TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
    const uint32_t document = uint32_t(TPageOutline_Root(outline));
    auto* context = const_cast<TPageScriptContext*>(scripts);
    for (const int32_t event : {12, 13}) {
        SCOPED_TRACE(event);
        const TPageListener* listener = TPageDepot_FindListener(context, document, 7, event);
        ASSERT_NE(listener, nullptr);
        int32_t count = 0;
        for (const TPageListener* l = scripts->fListeners; l; l = l->fNext)
            count += l->fTarget == document && l->fEvent == event ? 1 : 0;
        EXPECT_EQ(count, 1);
    }
}

// A magnified page's framesets scale their pixel lengths by its
// magnification over 256; an unmagnified page's scale none (0 over 0).
TEST_F(BrowserPageTest, AMagnifiedPagesFramesetsScaleTheirPixelLengths)
{
    struct Row {
        uint32_t fMagFlags;
        int32_t fFactor;
        int32_t fNumerator, fDenominator;
    } const rows[] = {{0, 512, 0, 0}, {1, 512, 512, 256}, {2, 512, 0, 0}, {1, 384, 384, 256}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fFactor * 10 + int32_t(row.fMagFlags));
        fRoot->fPage.fMagFlags = row.fMagFlags;
        fRoot->fPage.fMagFactor[0] = row.fFactor;
        ASSERT_TRUE(Load("<html><frameset cols='100,*'><frame src=a.html><frameset rows=*><frame src=b.html>"
                         "</frameset></frameset></html>"));
        RunWindow();
        TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
        TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& f) {
            if (f.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET) {
                EXPECT_EQ(f.fFrameSet.fScaleNumerator, row.fNumerator);
                EXPECT_EQ(f.fFrameSet.fScaleDenominator, row.fDenominator);
            }
            return false;
        });
    }
    fRoot->fPage.fMagFlags = 0;
    fRoot->fPage.fMagFactor[0] = 0;
}

// A frame's record goes among its siblings' where its element stands in the
// document, whatever order the elements are scanned in (a script may open
// one before the frames already scanned): the order gives each frame its cell.
TEST_F(BrowserPageTest, FrameRecordsFollowTheDocumentOrderOfTheirElementsWhateverTheScanOrder)
{
    ASSERT_NE(LaidOut("<html><body><iframe name=a></iframe><p><iframe name=b></iframe></p>"
                      "<iframe name=c></iframe></body></html>"),
              nullptr);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    std::vector<tova_pix> frames;
    auto collect = [&](auto&& self, tova_pix at) -> void {
        if (TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_IFRAME) frames.push_back(at);
        for (tova_pix c = TTree_FirstChild(&outline->fTree, at); c; c = TTree_Next(&outline->fTree, c)) self(self, c);
    };
    collect(collect, TPageOutline_Root(outline));
    ASSERT_EQ(frames.size(), 3u);
    auto names = [&] {
        std::string out;
        TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& f) {
            if (f.fFrameName) out += TURLStringText(f.fFrameName).Text();
            return false;
        });
        return out;
    };
    ASSERT_EQ(names(), "abc");
    // Each element scanned again as new, the last first: its second record
    // goes right after its first, before the records of the elements after it.
    for (const int32_t nth : {2, 0, 1}) {
        SCOPED_TRACE(nth);
        THTMLPageMaker_SetElementWord(&parts->fPageMaker, frames[size_t(nth)], 1, 0);
        ASSERT_EQ(THTMLPageMaker_ScanElementStart(&parts->fPageMaker, frames[size_t(nth)]), 0);
    }
    EXPECT_EQ(names(), "aabbcc");
}
