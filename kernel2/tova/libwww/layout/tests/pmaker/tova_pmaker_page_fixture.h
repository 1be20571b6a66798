// The page maker's test page: a pane's document tree read by the HTML
// parser, its depot and layout tree, and the page maker between them.
#pragma once

#include "tova/libwww/browser/tests/content_bytes_test_support.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tova/libwww/layout/tova_pmaker_html.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/layout/tests/layout_depot_fonts.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_pmaker_html_default.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_pmaker_html_request.h"
#include "tova/libwww/layout/tova_pmaker_neighbours.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

namespace tova2 {


// One pane's page: its document tree read by the parser, its depot, its
// layout tree and the page maker between them. Open and Close leave the
// memory manager as they found it, whatever failed in between.
struct Page {
    // Each step that succeeds raises its own flag before the next one runs, so a false return
    // midway tells Close exactly what there is to undo. Call Close even after a failed Open. The
    // order follows the dependencies: schemes before the CSS parser, that parser before the style
    // store, the editor before its depot.
    bool Open()
    {
        if (!TPageOutline_Setup(&fOutline, THTMLPageMaker_ItemSize)) return false;
        fOutlineUp = true;
        fBrowser = std::make_unique<TBrowser>();
        // The fields that Open doesn't fill are read as zero. This has to come before the
        // parameter tree, command list and schemes are set up inside the browser, since it would
        // wipe them.
        std::memset(static_cast<void*>(fBrowser.get()), 0, sizeof(TBrowser));
        // Commands the page posts (load errors of its frames) have a list to go to.
        if (!TTree_Init(&fBrowser->fLocalParams)) return false;
        fLocalParamsUp = true;
        // The list is handed the parameter tree, so the tree comes up first, and Close finalizes
        // the list before releasing it.
        if (!TBrowserCommandList_Initialize(&fBrowser->fCommandList, fBrowser.get(), &fBrowser->fLocalParams))
            return false;
        fCommandsUp = true;
        if (!TTree_Init(&fSchemeTree)) return false;
        fSchemeTreeUp = true;
        if (!URLSchemeInfo_Init(&fBrowser->fSchemes, &fSchemeTree)) return false;
        fSchemesUp = true;
        TCSSParserSettings_Initialize(&fCSSSettings, 0x80, TCSSParser_LookupProperty);
        fCSSSettingsUp = true;
        fCSSOwner.fSchemes = &fBrowser->fSchemes;
        if (!TCSSParser_Initialize(&fCSS, &fCSSSettings, &fCSSOwner)) return false;
        fCSSUp = true;
        if (!TElementStyleStore_Initialize(&fStyles, &fCSS, nullptr)) return false;
        fStylesUp = true;
        fPane = std::make_unique<TBrowserPane>();
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        fPane->fSettings.fMag = TOVA_MAG_ONE;
        fPane->fSettings.fTextMag = TOVA_MAG_ONE;
        // The rest of the pane's page layout stays zero from the memset above.
        fPane->fPageLayout.fCanvasWidth = 240;
        fWindow = std::make_unique<TBrowserWindow>();
        std::memset(static_cast<void*>(fWindow.get()), 0, sizeof(TBrowserWindow));
        fWindow->fDocumentProgressCount = 1;  // the page itself is still loading
        fPane->fWindow = fWindow.get();
        // Pane, class, browser and document point at one another and at members of this Page, so
        // an open Page must stay at its address.
        fPaneClass.fBrowser = fBrowser.get();
        // The page's requests are made over the browser's hub, of which they read the schemes.
        fBrowser->fContentHub.fSchemes = &fBrowser->fSchemes;
        fPaneClass.fOpenerContext = &fBrowser->fContentHub;
        fPane->fClass = &fPaneClass;
        fMaker.fContentURL = FixedString_NewCS("http://site.example/dir/page.html");
        if (!fMaker.fContentURL) return false;
        // Setup and Init have separate flags because each has its own undoing: after a failed
        // Init, Close still frees the item stats but skips the editor's tidy.
        TPageEditor_Setup(&fEditor, nullptr, fPane.get());
        fEditorSetUp = true;
        fEditor.fElementStyles = &fStyles;
        if (!TPageEditor_Init(&fEditor)) return false;
        fEditorUp = true;
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        fDepotClassUp = true;
        // The depot is reached through the editor, so it can be bound only once the editor is
        // initialized, and Close tidies it before the editor.
        TPageDepot_Bind(fEditor.fPageDepot, &fDepotClass, fPane.get());
        if (!TPageDepot_Setup(fEditor.fPageDepot, tova_false)) return false;
        fDepotUp = true;
        fEditor.fPageDepot->fCSSParser = &fCSS;
        // This is a global, not part of the page. Close sets it back to null, so only one page
        // should be open at a time.
        gTova2DepotFonts = &layout_depot_fonts::kSizedFonts;
        fHTMLPane.fShowFrames = fHTMLPane.fShowTables = fHTMLPane.fShowIFrames = fHTMLPane.fShowEmbeds = tova_true;
        fDoc.fOutline = &fOutline;
        fDoc.fPane = &fHTMLPane;
        fDoc.fDepot = fEditor.fPageDepot;
        fDoc.fCharSet = TOVA_CHARSET_ISO_8859_1;
        fDoc.fForcedCharSet = -1;
        // The callback ignores its arguments and answers true, so no script is run through it.
        fDoc.fRunScript = [](TNetworkDocument*, const char*, int32_t, int32_t, int32_t) -> tova_bool {
            return tova_true;
        };
        TextHTMLParser_SetupClass(&fParserClass);
        THTMLPageMaker_InitClass(&fClass, nullptr);
        // The maker is shown a finished network document even when Parse is told that bytes are
        // still arriving; that argument changes only the content's flag.
        fNetDoc.fFlag = TOVA_NETDOC_FINISHED;
        fMaker.fTimeSlice = -1;
        fMaker.fBaseFontSize = 3;
        return true;
    }
    // Users go before what they use: parser and content, then depot, editor, styles, outline, CSS
    // parser and schemes. The flags aren't cleared here, so it runs once per Open, and Fresh
    // rebuilds the object before opening again.
    void Close()
    {
        // The parser has no flag of its own. Its class pointer starts out null and serves as one,
        // so a page that was never parsed skips the reset.
        if (fParser.fClass) TTextHTMLParser_Reset(&fParser);
        if (fContent) TContent_Release(fContent);
        fContent = nullptr;
        TBrowserPane_ClearTitle(&fHTMLPane);
        // Both strings start out null, and the test skips whichever the document never set.
        for (TString s : {fDoc.fBaseURL, fDoc.fBaseTarget})
            if (s) tova2::tova_std_vhandle_free(s);
        if (fDepotUp) TPageDepot_Tidy(fEditor.fPageDepot, tova_false);
        gTova2DepotFonts = nullptr;
        if (fDepotClassUp) TPageDepotClass_Finalize(&fDepotClass);
        if (fEditorUp) TPageEditor_Tidy(&fEditor);
        if (fEditorSetUp) TPageEditor_FreeItemStats(&fEditor);
        if (fStylesUp) TElementStyleStore_Finalize(&fStyles);
        if (fOutlineUp) TPageOutline_Teardown(&fOutline);
        if (fCSSUp) TCSSParser_Tidy(&fCSS);
        if (fCSSSettingsUp) TCSSParserSettings_Finalize(&fCSSSettings);
        if (fMaker.fContentURL) TFixedString_Delete(fMaker.fContentURL);
        fMaker.fContentURL = TURLString{};
        // This and the lines below reach through fBrowser, which is sure to exist when a flag is
        // up, because Open creates the browser before raising any of them.
        if (fSchemesUp) URLSchemeInfo_Finalize(&fBrowser->fSchemes);
        if (fSchemeTreeUp) TSpecArray_Release(&fSchemeTree.fBag.fNode);
        if (fCommandsUp) TBrowserCommandList_Finalize(&fBrowser->fCommandList);
        if (fLocalParamsUp) TSpecArray_Release(&fBrowser->fLocalParams.fBag.fNode);
    }

    // The page's own style sheet.
    void Sheet(const char* text)
    {
        // The span carries a length without the terminating zero. The parser and URL it is used
        // with exist only after a successful Open.
        const TCSSSpan span{text, int32_t(std::strlen(text))};
        TCSSParser_ParseText(&fCSS, fMaker.fContentURL, &span, 0);
    }

    // The whole document, or its first `length` bytes still arriving.
    bool Parse(const std::string& html, bool done = true)
    {
        // The copy outlives the caller's string, which is often a temporary.
        fHTML = html;
        if (!NewContent()) return false;
        if (!content_bytes_test::Receive(fContent, fHTML)) return false;
        TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, done ? tova_true : tova_false);
        if (!TTextHTMLParser_Begin(&fParser, &fParserClass, &fDoc, fContent, tova_false)) return false;
        // The loop ends when the parser reports anything but more to do, or when a call consumed
        // nothing, as can happen with a document still arriving; the cap of 1000 calls bounds the
        // rest. Parse still returns true then: false means only that the content or parser
        // couldn't be set up.
        for (int32_t call = 0; call < 1000; ++call) {
            const int32_t before = fOutline.fConsumed;
            const int32_t r = TTextHTMLParser_Resume(&fParser);
            if (r != TOVA_HTML_CONTINUE_MORE || fOutline.fConsumed == before) break;
        }
        return true;
    }
    // Needs an open page, and comes after Parse in both Make and StyleOf.
    bool Start() { return TPageMaker_Initialize(&fMaker, &fClass, &fNetDoc, &fOutline, fPane.get(), &fEditor); }
    // Returns -1 if parsing or starting failed, otherwise the last step's result.
    int32_t Make(const std::string& html)
    {
        if (!Parse(html) || !Start()) return -1;
        // A step that started loads ends there, to let them arrive.
        int32_t result = TOVA_PAGEMAKER_MORE;
        // If all eight steps ask for more, the caller gets TOVA_PAGEMAKER_MORE back.
        for (int32_t step = 0; step < 8 && result == TOVA_PAGEMAKER_MORE; ++step)
            result = TPageMaker_Progress(&fMaker);
        return result;
    }

    // The layout tree as text: each item's type and label, its children in
    // parentheses, texts quoted, list markers with their number.
    std::string Dump(tova_pix pix)
    {
        TTree* tree = &fEditor.fTree;
        const uint32_t type = TPageEditor_ItemTypeID(&fEditor, pix);
        if (type == TOVA_EDITOR_TYPEID_TEXT) {
            TEditorTextItem text;
            // The item is copied out so that its lock is released before the outline's text is
            // locked.
            std::memcpy(&text, TTree_LockItem(tree, pix), sizeof text);
            TTree_UnlockItem(tree, pix);
            const char* bytes = TPageOutline_LockText(&fOutline);
            // The item holds only an offset and length into the outline's text, so the string must
            // be built while that text is locked. Offset 4 and length 3 quote bytes 4 to 6.
            std::string out = "'" + std::string(bytes + text.fOffset, size_t(text.fLength)) + "'";
            TPageOutline_UnlockText(&fOutline);
            return out;
        }
        auto* header = static_cast<TEditorItemHeader*>(TTree_LockItem(tree, pix));
        std::string out = TEditorItem_TypeRecord(header->fType)->fTypeName;
        const char* name = TEditorItem_Name(header);
        TTree_UnlockItem(tree, pix);
        if (name && *name) out += std::string("[") + name + "]";
        if (type == TOVA_EDITOR_TYPEID_SYMBOLMARKER) {
            TEditorSymbolMarkerItem marker;
            std::memcpy(&marker, TTree_LockItem(tree, pix), sizeof marker);
            TTree_UnlockItem(tree, pix);
            out += std::to_string(marker.fMarkerValue);
        }
        if (type == TOVA_EDITOR_TYPEID_MARQUEE) {
            TEditorMarqueeItem marquee;
            std::memcpy(&marquee, TTree_LockItem(tree, pix), sizeof marquee);
            TTree_UnlockItem(tree, pix);
            out += std::to_string(marquee.fWords[1]);  // the scroll amount
        }
        tova_pix child = TTree_FirstChild(tree, pix);
        if (!child) return out;
        out += "(";
        // A space follows each child that has a next sibling. An item of type T labelled n with
        // two texts reads T[n]('a' 'b'), while a childless one has no parentheses.
        for (; child; child = TTree_Next(tree, child))
            out += Dump(child) + (TTree_Next(tree, child) ? " " : "");
        return out + ")";
    }
    // Gives an empty string while the editor has no top item.
    std::string Layout() { return fEditor.fTopItem ? Dump(fEditor.fTopItem) : ""; }

    // The n-th element of the name in document order.
    tova_pix Element(const char* name, int32_t n = 0)
    {
        const TElementInfo* info = HTMLElementInfo_Find(name, int32_t(std::strlen(name)));
        TTree* tree = &fOutline.fTree;
        TTreeTraverse walk{tree->fRootPix, TOVA_DOWN, 0};
        tova_pix pix = tova_pix_nil;
        int32_t direction = 0;
        // The first step is taken outside the loop, whose test needs a position and direction to
        // look at. The item it lands on isn't compared with the name.
        TTreeTraverse_Next(&walk, tree, &pix, &direction);
        // The walk is over when it comes back up to the root.
        while (!(pix == tree->fRootPix && direction == TOVA_UP)) {
            TTreeTraverse_Next(&walk, tree, &pix, &direction);
            // Counting only downward visits keeps an element from matching twice. The decrement
            // stands last, so only matches count: with n = 2 the first match leaves 1, the second
            // leaves 0 and the third is returned.
            if (direction == TOVA_DOWN && TPageOutline_KindOf(&fOutline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                TOutlineItem_GetHTMLElementInfo(&fOutline, pix) == info && n-- == 0)
                return pix;
        }
        // Fewer than n + 1 matches end here.
        return tova_pix_nil;
    }

    TPageOutline fOutline{};
    TElementStyleStore fStyles{};
    std::unique_ptr<TBrowserPane> fPane;
    TPageEditor fEditor{};
    TPageDepotClass fDepotClass{};
    THTMLPane fHTMLPane{};
    TNetworkDocument fDoc{};
    TNetDoc fNetDoc{};
    TTextHTMLParserClass fParserClass{};
    TTextHTMLParser fParser{};
    // The page's content, a new one for each document.
    bool NewContent()
    {
        // The page holds one reference to its content, given up here before the next document or
        // in Close after the last.
        if (fContent)
            TContent_Release(fContent);
        fContent = TContent_New();
        return fContent != nullptr;
    }
    TContent* fContent = nullptr;
    std::string fHTML;
    THTMLPageMakerClass fClass{};
    THTMLPageMaker fMaker{};
    std::unique_ptr<TBrowser> fBrowser;
    std::unique_ptr<TBrowserWindow> fWindow;
    TTree fSchemeTree{};
    TBrowserPaneClass fPaneClass{};
    TCSSParserSettings fCSSSettings{};
    TCSSParserOwner fCSSOwner{};
    TCSSParser fCSS{};
    // One flag for each step of Open that Close must undo, raised only after that step succeeded.
    bool fLocalParamsUp = false, fCommandsUp = false;
    bool fSchemeTreeUp = false, fSchemesUp = false, fCSSSettingsUp = false, fCSSUp = false;
    bool fOutlineUp = false, fStylesUp = false, fEditorSetUp = false, fEditorUp = false, fDepotClassUp = false,
         fDepotUp = false;
};

class PageMakerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the page's whole life lies
        // between them.
        Tova2MemoryTest::SetUp();
        // These globals outlive a test, so they are reset before the page opens to keep one test's
        // settings out of the next.
        gTova2PageMakerAfterLoads = 0;
        gTova2PageMakerNoFollow = 0;
        gTova2PageMakerRequests = TPageMakerRequestLog{};
        gTova2PageMakerImagesSettled = tova_true;
        gTova2PageMakerImagesFail = tova_false;
        // A failure here skips the test body, but TearDown still runs and closes the half-open
        // page.
        ASSERT_TRUE(fPage.Open());
    }
    void TearDown() override
    {
        fPage.Close();
        Tova2MemoryTest::TearDown();
    }

    // A new page in place of the fixture's.
    bool Fresh()
    {
        // Destroying and rebuilding in place clears the flags and pointers while fPage keeps its
        // address. Only the request log is reset; the other page maker globals keep what the test
        // set. If Open fails, TearDown closes what did come up.
        fPage.Close();
        fPage.~Page();
        new (&fPage) Page();
        gTova2PageMakerRequests = TPageMakerRequestLog{};
        return fPage.Open();
    }

    // The tuples of the element's style as the style hook makes it (of the
    // page's maker unless another is given).
    std::map<int32_t, TStyleTuple> Style(tova_pix element, THTMLPageMaker* maker = nullptr)
    {
        tova_pix ref = tova_pix_nil;
        EXPECT_TRUE(THTMLPageMaker_ComputeStyle(maker ? maker : &fPage.fMaker, element, tova_pix_nil, &ref));
        std::map<int32_t, TStyleTuple> tuples;
        TElementStyleView view;
        TElementStyle_OpenView(&view, &ref, &fPage.fStyles);
        // An id with no tuple gets no entry in the map, so a test can tell an unset property from
        // one set to zero.
        for (int32_t id = 0; id < TOVA_STYLE_NAME_ANON; ++id)
            if (const TStyleTuple* t = TElementStyle_FindTuple(&view, id)) tuples[id] = *t;
        // The tuples were copied into the map above, so the result stays usable after the view is
        // closed and the style released.
        TElementStyle_CloseView(&view);
        TElementStyle_Release(&ref, &fPage.fStyles);
        return tuples;
    }
    std::map<int32_t, TStyleTuple> StyleOf(const std::string& html, const char* name, int32_t n = 0)
    {
        // The page is parsed and the maker started, but no Progress step is taken, so the style is
        // computed without making the layout.
        EXPECT_TRUE(fPage.Parse(html));
        EXPECT_TRUE(fPage.Start());
        const tova_pix element = fPage.Element(name, n);
        EXPECT_NE(element, tova_pix_nil) << name;
        // A missing element has already failed the expectation, and the empty map lets the test
        // carry on without computing a style for nil.
        return element ? Style(element) : std::map<int32_t, TStyleTuple>{};
    }

    Page fPage;
};

}  // namespace tova2
