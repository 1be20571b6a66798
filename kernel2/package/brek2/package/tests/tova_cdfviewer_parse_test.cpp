// The card-page parser class over the HTML parser itself: the x-tvxca
// element never reaches the document, what stands around it does, and the
// page's state keeps its action, methods and result.
#include <string>

#include "package/brek2/package/tova_cdfviewer.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/content_bytes_test_support.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {
namespace {

// Builds by hand the records the parser works on (outline, document, pane and page depot), so a
// page can be parsed without a running browser.
class CDFParseTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
        fDoc.fOutline = &fOutline;
        fDoc.fPane = &fPane;
        fDoc.fDepot = &fHost.fPageDepot;
        fDoc.fCharSet = TOVA_CHARSET_ISO_8859_1;
        fDoc.fForcedCharSet = -1;
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        TPageDepot_Bind(&fHost.fPageDepot, &fDepotClass, &fHost);
        ASSERT_TRUE(TPageDepot_Setup(&fHost.fPageDepot, tova_false));
        TCDFViewer_InitParserClass(&fClass);
        fContent = TContent_New();
        ASSERT_NE(fContent, nullptr);
        // The address of a plain integer stands in for the content that owns the page. It serves
        // as the key under which the state is registered on the next line, which is how what the
        // parser stores ends up in fState. Nothing may read it as a real content.
        fContent->fMultiContent = reinterpret_cast<TMultiContent*>(&fOwner);
        TCDFViewerState_Register(&fState, &fOwner);
        fState.fFlags = TOVA_CDF_FLAG_XTVXCA_ALLOWED;
    }
    void TearDown() override
    {
        TTextHTMLParser_Reset(&fParser);
        // Taken away before the release, so that releasing the content cannot follow a pointer to
        // something that is no content.
        fContent->fMultiContent = nullptr;
        TContent_Release(fContent);
        TBrowserPane_ClearTitle(&fPane);
        TPageOutline_Teardown(&fOutline);
        TPageDepot_Tidy(&fHost.fPageDepot, tova_false);
        TPageDepotClass_Finalize(&fDepotClass);
        // The action and methods that a parse stored are freed here with the flag false; with true
        // the strings would be left to the test.
        TCDFViewerContent_ClearXtvxca(&fState.fXtvxcaInfo, tova_false);
        TCDFViewerState_Unregister(&fState);
        Tova2MemoryTest::TearDown();
    }
    // Delivers the page in one piece and marks it as done before parsing starts, so the parser has
    // no reason to wait for further bytes.
    void Parse(const std::string& html)
    {
        ASSERT_TRUE(content_bytes_test::Receive(fContent, html.data(), int32_t(html.size())));
        TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, tova_true);
        ASSERT_TRUE(TTextHTMLParser_Begin(&fParser, &fClass.fBase, &fDoc, fContent, tova_false));
        // Resumes until the parser stops asking for more or a call consumes nothing. The cap of
        // 1000 calls ends a parse that keeps creeping forward.
        for (int32_t call = 0; call < 1000; ++call) {
            const int32_t before = fOutline.fConsumed;
            if (TTextHTMLParser_Resume(&fParser) != TOVA_HTML_CONTINUE_MORE || fOutline.fConsumed == before)
                break;
        }
    }
    // Writes an item and what is below it as text: an element as its name with its children in
    // brackets, a text in quotes. For example, a body with two paragraphs gives
    // body(p('before'),p('after')). Other kinds of item, such as one that merely holds children,
    // add nothing of their own.
    std::string Dump(tova_pix item)
    {
        TTree* tree = &fOutline.fTree;
        std::string out;
        if (TPageOutline_KindOf(&fOutline, item) == TOVA_OUTLINE_TYPEID_ELEMENT) {
            out = TOutlineItem_GetHTMLElementInfo(&fOutline, item)->fToken.fName;
            if (tova_pix child = TTree_FirstChild(tree, item)) {
                out += "(";
                for (; child; child = TTree_Next(tree, child))
                    out += Dump(child) + (TTree_Next(tree, child) ? "," : "");
                out += ")";
            }
            return out;
        }
        if (TPageOutline_KindOf(&fOutline, item) == TOVA_OUTLINE_TYPEID_TEXT) {
            auto* text = static_cast<TOutlineText*>(TTree_LockItem(tree, item));
            // Copied while the item is locked, since the pointer must not be used after the
            // unlock. The item holds just a position and a length; the characters are in the
            // outline's text, which has a lock of its own.
            const int32_t offset = text->fOffset, length = text->fLength;
            TTree_UnlockItem(tree, item);
            const char* bytes = TPageOutline_LockText(&fOutline);
            out = "'" + std::string(bytes + offset, size_t(length)) + "'";
            TPageOutline_UnlockText(&fOutline);
            return out;
        }
        for (tova_pix child = TTree_FirstChild(tree, item); child; child = TTree_Next(tree, child))
            out += Dump(child);
        return out;
    }
    // A nil string reads as "(none)", so a value that was not stored can be told from one stored
    // empty.
    static std::string Text(TString string)
    {
        if (!string)
            return "(none)";
        std::string s(static_cast<const char*>(tova2::tova_std_vhandle_lock(string)), size_t(TString_Length(string)));
        tova2::tova_std_vhandle_unlock(string);
        return s;
    }

    int32_t fOwner = 0;
    TCDFViewerState fState{};
    TPageOutline fOutline{};
    THTMLPane fPane{};
    TNetworkDocument fDoc{};
    TPageDepotClass fDepotClass{};
    TBrowserPane fHost{};
    TCDFParserClass fClass{};
    TTextHTMLParser fParser{};
    TContent* fContent = nullptr;
};

TEST_F(CDFParseTest, TheElementIsKeptOutOfTheDocumentAndItsValuesWithThePage)
{
    Parse("<html><body><p>before</p><x-tvxca action=\"https://ca/post\"> sign(a) </x-tvxca><p>after</p></body></html>");
    // The head is not in the source; the parser supplies it. The two paragraphs must be direct
    // neighbours, with neither the element nor its text between them.
    EXPECT_EQ(Dump(fOutline.fTree.fRootPix), "html(head,body(p('before'),p('after')))");
    EXPECT_EQ(fState.fResult, 0);
    EXPECT_EQ(Text(fState.fXtvxcaInfo.fAction), "https://ca/post");
    // The element's text has a space on both sides in the page, and they are gone from the stored
    // methods.
    EXPECT_EQ(Text(fState.fXtvxcaInfo.fPKIMethods), "sign(a)");
}

TEST_F(CDFParseTest, AFormAfterTheElementIsSkippedWithResultTwo)
{
    Parse("<html><body><x-tvxca action=a>m</x-tvxca><form><p>in</p></form></body></html>");
    EXPECT_EQ(fState.fResult, TOVA_CDF_RESULT_WITH_FORM);
    // Just the form element itself is dropped. The paragraph inside it stays and moves up to the
    // body.
    EXPECT_EQ(Dump(fOutline.fTree.fRootPix), "html(head,body(p('in')))");
}

}  // namespace
}  // namespace tova2
