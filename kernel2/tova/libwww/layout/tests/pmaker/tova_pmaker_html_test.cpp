// The HTML page maker over documents read by the HTML parser: the passes,
// their marks and holds, the layout tree it builds, the element styles.
#include "tova/libwww/layout/tova_pmaker_html.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_pmaker_html_default.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_pmaker_neighbours.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

namespace tova2 {
namespace {

// One pane's page: its document tree read by the parser, its depot, its
// layout tree and the page maker between them. Open and Close leave the
// memory manager as they found it, whatever failed in between.
struct Page {
    bool Open()
    {
        if (!TPageOutline_Setup(&fOutline, THTMLPageMaker_ItemSize)) return false;
        fOutlineUp = true;
        if (!TElementStyleStore_Initialize(&fStyles, nullptr, nullptr)) return false;
        fStylesUp = true;
        fPane = std::make_unique<TBrowserPane>();
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        fPane->fSettings.fMag = TOVA_MAG_ONE;
        fPane->fSettings.fTextMag = TOVA_MAG_ONE;
        fPane->fPageLayout.fCanvasWidth = 240;
        TPageEditor_Setup(&fEditor, nullptr, fPane.get());
        fEditorSetUp = true;
        fEditor.fElementStyles = &fStyles;
        if (!TPageEditor_Init(&fEditor)) return false;
        fEditorUp = true;
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        fDepotClassUp = true;
        TPageDepot_Bind(fEditor.fPageDepot, &fDepotClass, fPane.get());
        if (!TPageDepot_Setup(fEditor.fPageDepot, tova_false)) return false;
        fDepotUp = true;
        fHTMLPane.fShowFrames = fHTMLPane.fShowTables = fHTMLPane.fShowIFrames = fHTMLPane.fShowEmbeds = tova_true;
        fDoc.fOutline = &fOutline;
        fDoc.fPane = &fHTMLPane;
        fDoc.fDepot = fEditor.fPageDepot;
        fDoc.fCharSet = TOVA_CHARSET_ISO_8859_1;
        fDoc.fForcedCharSet = -1;
        fDoc.fRunScript = [](TNetworkDocument*, const char*, int32_t, int32_t, int32_t) -> tova_bool {
            return tova_true;
        };
        TextHTMLParser_SetupClass(&fParserClass);
        THTMLPageMaker_InitClass(&fClass, nullptr);
        fNetDoc.fFlag = TOVA_NETDOC_FINISHED;
        fMaker.fTimeSlice = -1;
        fMaker.fBaseFontSize = 3;
        fMaker.fDepot = fEditor.fPageDepot;
        return true;
    }
    void Close()
    {
        if (fParser.fClass) TTextHTMLParser_Reset(&fParser);
        TBrowserPane_ClearTitle(&fHTMLPane);
        for (TString s : {fDoc.fBaseURL, fDoc.fBaseTarget})
            if (s) tova2::tova_std_vhandle_free(s);
        if (fDepotUp) TPageDepot_Tidy(fEditor.fPageDepot, tova_false);
        if (fDepotClassUp) TPageDepotClass_Finalize(&fDepotClass);
        if (fEditorUp) TPageEditor_Tidy(&fEditor);
        if (fEditorSetUp) TPageEditor_FreeItemStats(&fEditor);
        if (fStylesUp) TElementStyleStore_Finalize(&fStyles);
        if (fOutlineUp) TPageOutline_Teardown(&fOutline);
    }

    // The whole document, or its first `length` bytes still arriving.
    bool Parse(const std::string& html, bool done = true)
    {
        fHTML = html;
        fContent = TContent{};
        fContent.fText = fHTML.data();
        fContent.fTextLength = int32_t(fHTML.size());
        fContent.fDone = done ? tova_true : tova_false;
        if (!TTextHTMLParser_Begin(&fParser, &fParserClass, &fDoc, &fContent, tova_false)) return false;
        for (int32_t call = 0; call < 1000; ++call) {
            const int32_t before = fOutline.fConsumed;
            const int32_t r = TTextHTMLParser_Resume(&fParser);
            if (r != TOVA_HTML_CONTINUE_MORE || fOutline.fConsumed == before) break;
        }
        return true;
    }
    bool Start() { return TPageMaker_Initialize(&fMaker, &fClass, &fNetDoc, &fOutline, fPane.get(), &fEditor); }
    int32_t Make(const std::string& html)
    {
        if (!Parse(html) || !Start()) return -1;
        return TPageMaker_Progress(&fMaker);
    }

    // The layout tree as text: each item's type and label, its children in
    // parentheses, texts quoted, list markers with their number.
    std::string Dump(tova_pix pix)
    {
        TTree* tree = &fEditor.fTree;
        const uint32_t type = TPageEditor_ItemTypeID(&fEditor, pix);
        if (type == TOVA_EDITOR_TYPEID_TEXT) {
            TEditorTextItem text;
            std::memcpy(&text, TTree_LockItem(tree, pix), sizeof text);
            TTree_UnlockItem(tree, pix);
            const char* bytes = TPageOutline_LockText(&fOutline);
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
        tova_pix child = TTree_FirstChild(tree, pix);
        if (!child) return out;
        out += "(";
        for (; child; child = TTree_Next(tree, child))
            out += Dump(child) + (TTree_Next(tree, child) ? " " : "");
        return out + ")";
    }
    std::string Layout() { return fEditor.fTopItem ? Dump(fEditor.fTopItem) : ""; }

    // The n-th element of the name in document order.
    tova_pix Element(const char* name, int32_t n = 0)
    {
        const TElementInfo* info = HTMLElementInfo_Find(name, int32_t(std::strlen(name)));
        tova_pix found = fOutline.fTree.fRootPix;
        for (int32_t i = 0; i <= n; ++i)
            if (!TPageOutline_FindElementNamed(&fOutline, found, nullptr, 0, info->fToken.fID, cTova_LangHTML, &found,
                                               tova_false))
                return tova_pix_nil;
        return found;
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
    TContent fContent{};
    std::string fHTML;
    THTMLPageMakerClass fClass{};
    THTMLPageMaker fMaker{};
    bool fOutlineUp = false, fStylesUp = false, fEditorSetUp = false, fEditorUp = false, fDepotClassUp = false,
         fDepotUp = false;
};

class PageMakerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gTova2PageMakerAfterLoads = 0;
        gTova2PageMakerNoFollow = 0;
        ASSERT_TRUE(fPage.Open());
    }
    void TearDown() override
    {
        fPage.Close();
        Tova2MemoryTest::TearDown();
    }

    // The tuples of the element's style as the style hook makes it.
    std::map<int32_t, TStyleTuple> Style(tova_pix element)
    {
        tova_pix ref = tova_pix_nil;
        EXPECT_TRUE(THTMLPageMaker_ComputeStyle(&fPage.fMaker, element, tova_pix_nil, &ref));
        std::map<int32_t, TStyleTuple> tuples;
        TElementStyleView view;
        TElementStyle_OpenView(&view, &ref, &fPage.fStyles);
        for (int32_t id = 0; id < TOVA_STYLE_NAME_ANON; ++id)
            if (const TStyleTuple* t = TElementStyle_FindTuple(&view, id)) tuples[id] = *t;
        TElementStyle_CloseView(&view);
        TElementStyle_Release(&ref, &fPage.fStyles);
        return tuples;
    }
    std::map<int32_t, TStyleTuple> StyleOf(const std::string& html, const char* name, int32_t n = 0)
    {
        EXPECT_TRUE(fPage.Parse(html));
        EXPECT_TRUE(fPage.Start());
        const tova_pix element = fPage.Element(name, n);
        EXPECT_NE(element, tova_pix_nil) << name;
        return element ? Style(element) : std::map<int32_t, TStyleTuple>{};
    }

    Page fPage;
};

TEST_F(PageMakerTest, ASmallDocumentBecomesItsLayoutTree)
{
    EXPECT_EQ(fPage.Make("<html><head><title>T</title></head><body><p>Hello <b>you</b></p><ul><li>one<li>two</ul>"
                         "</body></html>"),
              TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(fPage.Layout(),
              "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[p](PARAGRAPH('Hello ' OPENINLINE 'you' CLOSEINLINE)) "
              "BLOCK[ul](BLOCK[li](PARAGRAPH(SYMBOLMARKER1 'one')) BLOCK[li](PARAGRAPH(SYMBOLMARKER2 'two')))))))");
    EXPECT_EQ(gTova2PageMakerAfterLoads, 1);
    EXPECT_TRUE(fPage.fMaker.fFlags & TOVA_PAGEMAKER_FLAG_STOPPED);
    EXPECT_EQ(TPageMaker_Progress(&fPage.fMaker), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(gTova2PageMakerAfterLoads, 1);
}

// What each element's rule makes of it, seen in the layout tree: texts
// before BODY and inside TITLE and SCRIPT give no text; lists number their
// items from their start, a value, or 1; a BR breaks the line.
TEST_F(PageMakerTest, ElementRulesShapeTheLayoutTree)
{
    struct Case {
        const char* fBody;
        const char* fLayout;
    } cases[] = {
        {"<title>T</title><script>x=1</script>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body])))"},
        {"a<br>b", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](PARAGRAPH('a' LINEBREAK 'b')))))"},
        {"<ol start=0><li>x<li>y</ol>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[ol](BLOCK[li](PARAGRAPH(SYMBOLMARKER1 'x')) BLOCK[li](PARAGRAPH(SYMBOLMARKER2 'y')))))))"},
        {"<ol start=3><li>x<li value=7>y<li>z</ol>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[ol](BLOCK[li](PARAGRAPH(SYMBOLMARKER3 'x')) BLOCK[li](PARAGRAPH(SYMBOLMARKER7 'y')) BLOCK[li](PARAGRAPH(SYMBOLMARKER8 'z')))))))"},
        {"<ol start=x><li>x</ol>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[ol](BLOCK[li](PARAGRAPH(SYMBOLMARKER1 'x')))))))"},
        {"<li>free", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[li](PARAGRAPH(SYMBOLMARKER1 'free'))))))"},
        {"<div>a<script>hidden</script>b</div>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[div](PARAGRAPH('a' 'b'))))))"},
        {"<h1>T</h1><hr>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[h1](PARAGRAPH('T')) BLOCK[hr]))))"},
        {"<marquee>m</marquee>", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK(MARQUEE(FLOATBASE(BLOCK[marquee](PARAGRAPH('m')))))))))"},
        {"<img src=a.gif>t", "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](PARAGRAPH('t')))))"},
    };
    for (const Case& c : cases) {
        fPage.Close();
        fPage.~Page();
        new (&fPage) Page();
        ASSERT_TRUE(fPage.Open());
        EXPECT_EQ(fPage.Make(std::string("<html><head>") + "</head><body>" + c.fBody + "</body></html>"),
                  TOVA_PAGEMAKER_DONE)
            << c.fBody;
        EXPECT_EQ(fPage.Layout(), c.fLayout) << c.fBody;
    }
}

TEST_F(PageMakerTest, ABreakClearsWhatItsStyleOrItsAttributeSays)
{
    struct Case {
        int32_t fStyle;
        const char* fAttr;  // nil: none
        int32_t fClear;
    } cases[] = {
        {TOVA_STYLE_ENUM_NONE, "ALL", TOVA_STYLE_ENUM_BOTH},    {TOVA_STYLE_ENUM_NONE, "both", TOVA_STYLE_ENUM_BOTH},
        {TOVA_STYLE_ENUM_NONE, "Left", TOVA_STYLE_ENUM_LEFT},   {TOVA_STYLE_ENUM_NONE, "right", TOVA_STYLE_ENUM_RIGHT},
        {TOVA_STYLE_ENUM_NONE, "yes", TOVA_STYLE_ENUM_NONE},    {TOVA_STYLE_ENUM_NONE, nullptr, TOVA_STYLE_ENUM_NONE},
        {TOVA_STYLE_ENUM_LEFT, "all", TOVA_STYLE_ENUM_LEFT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(THTMLPageMaker_BreakClear(c.fStyle, c.fAttr ? c.fAttr : "", c.fAttr ? int32_t(std::strlen(c.fAttr)) : 0,
                                            c.fAttr != nullptr),
                  c.fClear)
            << (c.fAttr ? c.fAttr : "none");
}

}  // namespace
}  // namespace tova2
