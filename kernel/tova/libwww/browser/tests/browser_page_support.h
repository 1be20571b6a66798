// Browser page tests: a window's root pane on a 240 by 320 host pane with fixed-width host
// fonts, loading pages from text, files or a loopback server, and reading what the made page holds.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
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
#include "tova/libwww/browser/tests/laid_out_support.h"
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
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_image_view.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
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

// The image state of a picture the page did not ask for yet.
constexpr int32_t kImageNotRequested = 1;

namespace page_host {

// The host's drawing pane: 240 by 320 pixels.
inline void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = 240;
    *height = 320;
}

// The host's fonts: every byte 7 pixels wide, 12 high; from 20 px on a
// large font, every byte 11 wide, 25 high.
inline constexpr uintptr_t kSmallFont = 0x1000, kLargeFont = 0x2000;
inline int32_t gMeasuredBytes = 0;
inline uintptr_t MakeFont(void*, const TPageFontEntry*, int32_t pixels, const char*, int32_t, const TStyleFontKey*,
                          int32_t)
{
    return pixels >= 20 ? kLargeFont : kSmallFont;
}
inline void ReleaseFont(void*, uintptr_t) {}
inline void Metrics(void*, uintptr_t font, int32_t out[5])
{
    const int32_t small[5] = {10, 2, 12, 5, 13}, large[5] = {20, 5, 25, 10, 27};
    for (int32_t i = 0; i < 5; ++i) out[i] = font == kLargeFont ? large[i] : small[i];
}
inline tova_bool NoWidthTable(void*, uintptr_t, int32_t, int16_t*) { return tova_false; }
inline int32_t Measure(void*, uintptr_t font, const char*, int32_t length, int32_t)
{
    gMeasuredBytes += length;
    return (font == kLargeFont ? 11 : 7) * length;
}

}  // namespace page_host

// A page's request for a URL relative to the shown document, as its links make them.
inline bool PageRequest(TBrowserPane* pane, const char* href, uint32_t by, uint32_t flag, TContentRequest* out)
{
    if (TContentRequest_InitWithRelativeURL(out, &TBrowserPane_Browser(pane)->fContentClass, by,
                                            TOVA_CONTENT_METHOD_GET, tova_handle_nil,
                                            TURLString{TBrowserPane_DocURL(pane)}, href,
                                            int32_t(std::strlen(href)), TOVA_CHARSET_UTF_8, pane->fPageContent) != TOVA_E_OK)
        return false;
    out->fFlag |= flag;
    return true;
}

// A file of the test's temporary folder with the bytes; its path.
inline std::string WriteTempFile(const std::string& name, const std::string& bytes)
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

using PageServer = TovaTestPageServer;

class BrowserPageTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        page_host::gMeasuredBytes = 0;
        fFonts.Install(&fBrowser, {nullptr, page_host::MakeFont, page_host::ReleaseFont, page_host::Metrics,
                                   page_host::NoWidthTable, page_host::Measure, nullptr});
        fDisplay[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(page_host::PaneSize);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, fDisplay);
        TBrowserPane_AttachHostPane(&fBrowser, fRoot, this);
    }
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(fRoot, this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, static_cast<void* const*>(nullptr));
        BrowserWithWindowTest::TearDown();
    }
    bool Load(const char* html, TBrowserPane* pane = nullptr, const char* address = "about:page")
    {
        return LoadPageText(pane ? pane : fRoot, html, address);
    }
    // What the tests of document changes reach into of the root pane's made page.
    struct MadePage {
        TBrowserPageParts* fParts;
        TNetDoc* fDoc;
        TPageOutline* fOutline;
        THTMLPageMaker* fMaker;
        TPageEditor* fEditor;
    };
    // Nil parts while the page maker has not finished the page.
    MadePage RootPage()
    {
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!parts || !(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE)) return MadePage{};
        TNetDoc* doc = parts->fNetDocs.fCurrent;
        return MadePage{parts, doc, &doc->fOutline, &parts->fPageMaker, &parts->fLayout.fEditor};
    }
    // The editor of the root pane's page; nil while the pane has no page parts.
    TPageEditor* RootEditor()
    {
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        return parts ? &parts->fLayout.fEditor : nullptr;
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
        return Visit("file://" + path);
    }
    // The window goes to the address as the user asks and runs until it
    // settles; false when the window refuses the address.
    bool Visit(const std::string& url)
    {
        if (TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1) != 1)
            return false;
        (void)RunBrowser();
        return true;
    }
    // The link a focus target follows, "" for none.
    std::string LinkOf(const TPageFocusTarget* target) { return FocusTargetLink(fRoot, target); }
    // The pane's focus targets in their next order; none without a focus record.
    std::vector<TPageFocusTarget*> FocusOrder()
    {
        std::vector<TPageFocusTarget*> order;
        TPageFocusState* state = TPageDepot_FocusState(fRoot);
        for (TPageFocusTarget* t = state ? state->fHead[TOVA_EVT_NEXT] : nullptr; t; t = t->fNeighbor[TOVA_EVT_NEXT])
            order.push_back(t);
        return order;
    }
    void RunWindow()
    {
        for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
    }
    // The host: every command answered as the reply's defaults say (a load
    // allowed), the browser stepped until it rests; the codes in order.
    // The paragraphs laid out in the root pane's page, those whose flags
    // hold every bit of `with` (a paragraph flag such as wrapped).
    int32_t Paragraphs(uint32_t with = 0)
    {
        int32_t count = 0;
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!parts || !parts->fLayout.fEditor.fContextRoot)
            return count;
        TPageEditor* editor = &parts->fLayout.fEditor;
        TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
            count += TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH &&
                     (TPageEditor_Read(editor, pix, &TEditorParagraph::fParaFlag) & with) == with;
            return 0;
        });
        return count;
    }
    // A document whose start has come and whose end has not, as the root
    // pane's next content, in `charset` (-1: as its bytes tell); nil when it
    // could not be made.
    TContent* LoadArriving(const char* address, int32_t type, const char* start, int32_t charset = -1)
    {
        const TFixedString url = FixedString_NewCS(address);
        const TString text = String_NewCS(start);
        const bool loaded = url && text && TBrowserPane_LoadString(fRoot, url, type, text, charset, 0);
        if (url)
            (void)TFixedString_Delete(url);
        if (text)
            tova_std_vhandle_free(text);
        return loaded ? TBrowserPane_NextContent(fRoot) : nullptr;
    }
    std::vector<int32_t> RunBrowser()
    {
        std::vector<int32_t> codes;
        for (int32_t step = 0; step < 400; ++step) {
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            if (fEachStep) fEachStep();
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
                if (command->fType == TOVA_BROWSER_CMD_VIRUSDETECTED && fVirusAnswer)
                    reply.fAnswer = *fVirusAnswer;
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
    std::vector<tova_pix> ItemsOf(int32_t tag) { return LaidOutElementsOf(fRoot, tag); }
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
        TPageStyleInclusion* inclusion = nullptr;
        if (text == tova_pix_nil || TNetDoc_MoveNodes(doc, element, tova_pix_nil, text, text) != 0 ||
            TPageDepot_AddStyleElement(&parts->fSheets, element, sheet, length, 1, nullptr, 0, 0, &inclusion) != 0 ||
            parts->fSheets.fRegistrar.fAddEmbedded(&parts->fDepot, element, 1, tova_handle_nil, 0, outStyle) != 0 ||
            *outStyle == tova_pix_nil)
            return tova_pix_nil;
        parts->fSheets.fRegistrar.fMarkComplete(&parts->fDepot, *outStyle);
        return element;
    }
    uint32_t ColorOf(tova_pix item) { return LaidOutColour(fRoot, item); }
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
        if (TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL(path).c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1) != 1)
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
    std::function<void()> fEachStep;    // looks at the browser after each of RunBrowser's steps
    bool fAbortOnErrorNotice = false;   // the host stops the window on each, as the simulator does
    int32_t fPluginAnswer = 1;     // and to a plug-in's request
    std::optional<int32_t> fVirusAnswer;  // the user's choice on a virus notice, if any
    std::vector<int32_t> fPluginReplies;  // what each reply to a plug-in's request returned
};
