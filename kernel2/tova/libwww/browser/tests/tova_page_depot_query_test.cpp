// The depot's queries of the page's document.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/browser/tests/page_depot_layout_fake.h"
#include "tova/libwww/netdoc/tova_outline.h"

using namespace page_depot_fake;

namespace {

// Builds a small HTML outline by hand and checks the depot's lookups by id, by attribute and by
// text against it. The depot reaches the document through gTova2DepotDocument, whose one filled
// procedure hands out gOutline, so a test changes what the depot sees by setting that pointer.
// SetUp has the outline ready before it publishes either global, and TearDown withdraws both
// before it tears the outline down. Texts come back as handles, which Take copies and frees.
TPageOutline* gOutline = nullptr;

// The lambda reads gOutline at the moment of the call. A test that sets gOutline to null therefore
// takes the document away while this table stays installed.
const TDepotDocumentProcs kDocument{
    .fPosition = nullptr,
    .fFollowing = nullptr,
    .fPreceding = nullptr,
    .fCompleteCount = nullptr,
    .fText = nullptr,
    .fOutline = [](TBrowserPane*) -> TPageOutline* { return gOutline; },
};

class DocumentQueryTest : public DepotPageTest {
protected:
    void SetUp() override
    {
        DepotPageTest::SetUp();
        fOutline.fTabWidth = &fTabWidth;
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
        gOutline = &fOutline;
        gTova2DepotDocument = &kDocument;
        // <div id="top" class="c">Hello <b>big</b> world<p id="p"/></div><span class="c">x</span>
        fDiv = Element(fOutline.fTree.fRootPix, "div", {{"id", "top"}, {"class", "c"}});
        // The div's text is split around the b element, so "Hello big world" (6 + 3 + 6
        // characters) comes out right only if the text of descendants is gathered in document
        // order.
        TPageOutline_AddText(&fOutline, fDiv, "Hello ", 6, tova_false, tova_false);
        const tova_pix b = Element(fDiv, "b", {});
        TPageOutline_AddText(&fOutline, b, "big", 3, tova_false, tova_false);
        TPageOutline_AddText(&fOutline, fDiv, " world", 6, tova_false, tova_false);
        // The null value makes a title attribute that is there but has no value, and p gets no
        // text. Both are edge cases of the tests below.
        fP = Element(fDiv, "p", {{"id", "p"}, {"title", nullptr}});
        fSpan = Element(fOutline.fTree.fRootPix, "span", {{"class", "c"}});
        TPageOutline_AddText(&fOutline, fSpan, "x", 1, tova_false, tova_false);
    }
    void TearDown() override
    {
        gTova2DepotDocument = nullptr;
        gOutline = nullptr;
        TPageOutline_Teardown(&fOutline);
        DepotPageTest::TearDown();
    }
    // Makes an element, sets its attributes and then links it under the parent; the nil sibling
    // puts it last, so the order of calls is the document order.
    tova_pix Element(tova_pix parent, const char* name,
                     std::vector<std::pair<const char*, const char*>> attributes)
    {
        TAttrName n;
        EXPECT_TRUE(TAttrName_InitKnown(&n, cTova_LangHTML, HTMLElement_LookupName(name, int32_t(strlen(name)))));
        const tova_pix e = TPageOutline_MakeElement(&fOutline, &n, tova_pix_nil, -1);
        for (const auto& [attr, value] : attributes) {
            TAttrName a;
            EXPECT_TRUE(TAttrName_InitKnown(&a, cTova_LangHTML, HTMLAttr_LookupName(attr, int32_t(strlen(attr)))));
            // strlen must not be given a null pointer, so an attribute without a value passes
            // length 0.
            EXPECT_TRUE(TOutlineItem_SetAttr(&fOutline, e, &a, value, value ? int32_t(strlen(value)) : 0, tova_false));
        }
        TTree_ChainChildBefore(&fOutline.fTree, parent, tova_pix_nil, e);
        return e;
    }
    // Uses the handle up: the text is copied while locked, then the handle is freed. A null handle
    // reads "(none)", which keeps it apart from an empty string.
    std::string Take(TString string)
    {
        if (!string)
            return "(none)";
        std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(string)));
        tova2::tova_std_vhandle_unlock(string);
        tova2::tova_std_vhandle_free(string);
        return text;
    }
    int32_t fTabWidth = 8;
    TPageOutline fOutline{};
    tova_pix fDiv = tova_pix_nil, fP = tova_pix_nil, fSpan = tova_pix_nil;
};

TEST_F(DocumentQueryTest, AnElementIsFoundByItsIdWithItsText)
{
    TString text;
    EXPECT_EQ(TPageDepot_ElementById(fRoot, "top", 3, &text), fDiv);
    EXPECT_EQ(Take(text), "Hello big world");
    EXPECT_EQ(TPageDepot_ElementById(fRoot, "p", 1, nullptr), fP);
    // "to" is the start of "top" and must not match. The miss must also overwrite text, because
    // Take has already freed the handle it held.
    EXPECT_EQ(TPageDepot_ElementById(fRoot, "to", 2, &text), tova_pix_nil);
    EXPECT_EQ(Take(text), "(none)");
    EXPECT_EQ(TPageDepot_ElementById(fRoot, "TOP", 3, nullptr), tova_pix_nil);  // ids keep their case
    ASSERT_TRUE(TPageDepot_ElementText(fRoot, fP, &text));
    // An element without text gives an empty string, not a null one.
    EXPECT_EQ(Take(text), "");
}

TEST_F(DocumentQueryTest, TheElementsWithAnAttributeComeInDocumentOrder)
{
    TOutlineNodeList* list = TPageDepot_ElementsWithAttribute(fRoot, "class", 5);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->fCount, 2);
    EXPECT_EQ(TOutlineNodeList_NthNode(list, 0), fDiv);
    EXPECT_EQ(TOutlineNodeList_NthNode(list, 1), fSpan);
    TOutlineNodeList_Delete(list);
    list = TPageDepot_ElementsWithAttribute(fRoot, "CLASS", 5);  // HTML's names ignore case
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->fCount, 2);
    TOutlineNodeList_Delete(list);
}

TEST_F(DocumentQueryTest, AnAttributesTextIsItsValueOrNoneWithoutOne)
{
    TString text;
    EXPECT_TRUE(TPageDepot_AttributeText(fRoot, fDiv, "class", 5, 0, &text));
    EXPECT_EQ(Take(text), "c");
    EXPECT_TRUE(TPageDepot_AttributeText(fRoot, fP, "title", 5, 0, &text));
    // The return value tells whether the attribute is there and the string whether it has a value:
    // title on p is true with no string, id on the span is false.
    EXPECT_EQ(Take(text), "(none)");
    EXPECT_FALSE(TPageDepot_AttributeText(fRoot, fSpan, "id", 2, 0, &text));
    gOutline = nullptr;
    EXPECT_FALSE(TPageDepot_AttributeText(fRoot, fDiv, "class", 5, 0, &text));
    EXPECT_EQ(TPageDepot_ElementsWithAttribute(fRoot, "class", 5), nullptr);
}

TEST_F(DocumentQueryTest, QueriesWithoutMemoryGiveNothing)
{
    // The query runs again and again with an allocation failing, and the lambda answers whether it
    // succeeded. A null list is handed to Delete as well.
    Tova2FailEachAllocation(
        [&] {
            TOutlineNodeList* list = TPageDepot_ElementsWithAttribute(fRoot, "class", 5);
            TOutlineNodeList_Delete(list);
            return list != nullptr;
        },
        [] {});
    Tova2FailEachAllocation(
        [&] {
            TString text;
            const bool made = TPageDepot_ElementText(fRoot, fDiv, &text);
            // Take runs after a failed query too, so the failure has to leave text as null or as a
            // string that can be freed.
            Take(text);
            return made;
        },
        [] {});
}

}  // namespace
