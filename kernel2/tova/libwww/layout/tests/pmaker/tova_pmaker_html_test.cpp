// The HTML page maker over documents read by the HTML parser: the passes,
// their marks and holds, the layout tree it builds, the element styles.
#include "tova/libwww/layout/tova_pmaker_html.h"

#include <cstring>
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

class PageMakerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, THTMLPageMaker_ItemSize));
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStyles, nullptr, nullptr));
        fPane = std::make_unique<TBrowserPane>();
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        fPane->fSettings.fMag = TOVA_MAG_ONE;
        fPane->fSettings.fTextMag = TOVA_MAG_ONE;
        fPane->fPageLayout.fCanvasWidth = 240;
        TPageEditor_Setup(&fEditor, nullptr, fPane.get());
        fEditor.fElementStyles = &fStyles;
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        TPageDepot_Bind(fEditor.fPageDepot, &fDepotClass, fPane.get());
        ASSERT_TRUE(TPageDepot_Setup(fEditor.fPageDepot, tova_false));
        fHTMLPane.fShowFrames = fHTMLPane.fShowTables = fHTMLPane.fShowIFrames = fHTMLPane.fShowEmbeds = tova_true;
        fDoc.fOutline = &fOutline;
        fDoc.fPane = &fHTMLPane;
        fDoc.fDepot = fEditor.fPageDepot;
        fDoc.fCharSet = TOVA_CHARSET_ISO_8859_1;
        fDoc.fForcedCharSet = -1;
        fDoc.fRunScript = [](TNetworkDocument*, const char*, int32_t, int32_t, int32_t) -> tova_bool { return tova_true; };
        TextHTMLParser_SetupClass(&fParserClass);
        THTMLPageMaker_InitClass(&fClass, nullptr);
        fMaker.fTimeSlice = -1;
        fNetDoc.fFlag = TOVA_NETDOC_FINISHED;
        fMaker.fBaseFontSize = 3;
        fMaker.fDepot = fEditor.fPageDepot;
        gTova2PageMakerAfterLoads = 0;
    }
    void TearDown() override
    {
        TTextHTMLParser_Reset(&fParser);
        TBrowserPane_ClearTitle(&fHTMLPane);
        for (TString s : {fDoc.fBaseURL, fDoc.fBaseTarget})
            if (s) tova2::tova_std_vhandle_free(s);
        TPageDepot_Tidy(fEditor.fPageDepot, tova_false);
        TPageDepotClass_Finalize(&fDepotClass);
        TPageEditor_Tidy(&fEditor);
        TPageEditor_FreeItemStats(&fEditor);
        TElementStyleStore_Finalize(&fStyles);
        TPageOutline_Teardown(&fOutline);
        Tova2MemoryTest::TearDown();
    }

    // The whole document read by the parser.
    void Parse(const std::string& html)
    {
        fHTML = html;
        fContent = TContent{};
        fContent.fText = fHTML.data();
        fContent.fTextLength = int32_t(fHTML.size());
        fContent.fDone = tova_true;
        ASSERT_TRUE(TTextHTMLParser_Begin(&fParser, &fParserClass, &fDoc, &fContent, tova_false));
        for (int32_t call = 0; call < 1000; ++call) {
            const int32_t before = fOutline.fConsumed;
            const int32_t r = TTextHTMLParser_Resume(&fParser);
            if (r != TOVA_HTML_CONTINUE_MORE || fOutline.fConsumed == before) break;
        }
    }
    void Start()
    {
        ASSERT_TRUE(TPageMaker_Initialize(&fMaker, &fClass, &fNetDoc, &fOutline, fPane.get(), &fEditor));
    }
    int32_t Make(const std::string& html)
    {
        Parse(html);
        Start();
        return TPageMaker_Progress(&fMaker);
    }

    // The layout tree as text: each item's type, its label in brackets and
    // its children in parentheses.
    std::string Dump(tova_pix pix)
    {
        TTree* tree = &fEditor.fTree;
        auto* header = static_cast<TEditorItemHeader*>(TTree_LockItem(tree, pix));
        std::string out = TEditorItem_TypeRecord(header->fType)->fTypeName;
        const char* name = TEditorItem_Name(header);
        TTree_UnlockItem(tree, pix);
        if (name && *name) out += std::string("[") + name + "]";
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_TEXT) {
            TEditorTextItem text;
            std::memcpy(&text, TTree_LockItem(tree, pix), sizeof text);
            TTree_UnlockItem(tree, pix);
            const char* bytes = TPageOutline_LockText(&fOutline);
            out += "'" + std::string(bytes + text.fOffset, size_t(text.fLength)) + "'";
            TPageOutline_UnlockText(&fOutline);
            return out;
        }
        tova_pix child = TTree_FirstChild(tree, pix);
        if (!child) return out;
        out += "(";
        for (; child; child = TTree_Next(tree, child))
            out += Dump(child) + (TTree_Next(tree, child) ? " " : "");
        return out + ")";
    }
    std::string Layout() { return Dump(fEditor.fTopItem); }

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
};

TEST_F(PageMakerTest, ASmallDocumentBecomesItsLayoutTree)
{
    EXPECT_EQ(Make("<html><head><title>T</title></head><body><p>Hello <b>you</b></p><ul><li>one<li>two</ul>"
                   "</body></html>"),
              TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(Layout(), "CONTEXT(FLOATBASE(BLOCK[ROOT](BLOCK[body](BLOCK[p](PARAGRAPH('Hello ' OPENINLINE 'you' "
                        "CLOSEINLINE)) BLOCK[ul](BLOCK[li](PARAGRAPH(SYMBOLMARKER 'one')) "
                        "BLOCK[li](PARAGRAPH(SYMBOLMARKER 'two')))))))");
    EXPECT_EQ(gTova2PageMakerAfterLoads, 1);
}

}  // namespace
}  // namespace tova2
