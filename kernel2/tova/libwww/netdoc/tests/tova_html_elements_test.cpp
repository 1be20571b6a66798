// The element information behind names, attribute entries and the form search.
#include "tova/libwww/netdoc/tova_html_elements.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Checks that outline items and attribute names lead back to the right table entries, and that an
// item finds the form it belongs to. Each test hangs its items under the root made in SetUp. Named
// builds an element from a name's text in a given language, while Add goes through the HTML
// element table, so lookups are tried on both kinds of item. TearDown frees the outline before the
// base class finishes.
class HTMLElementsTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // A fatal failure here keeps the test body from running, so the tests use fRoot without
        // checking it.
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
        fRoot = TPageOutline_MakeRoot(&fOutline);
        ASSERT_NE(fRoot, 0u);
    }
    void TearDown() override
    {
        TPageOutline_Teardown(&fOutline);
        Tova2MemoryTest::TearDown();
    }
    // Appends the element as the parent's last child; with the default parent of 0 it stays
    // outside the tree.
    tova_pix Named(const TXXMLLanguage* language, const char* text, tova_pix parent = 0)
    {
        TAttrName name;
        EXPECT_TRUE(TAttrName_InitText(&name, language, text, int32_t(std::strlen(text))));
        const tova_pix e = TPageOutline_MakeElement(&fOutline, &name, tova_pix_nil, -1);
        TAttrName_Tidy(&name);
        if (parent) TTree_ChainChildAfter(&fOutline.fTree, parent, TTree_LastChild(&fOutline.fTree, parent), e);
        return e;
    }
    tova_pix Add(const char* name, tova_pix parent)
    {
        return TPageOutline_AddHTMLElement(&fOutline, HTMLElementInfo_Find(name, int32_t(std::strlen(name))), parent,
                                           -1);
    }

    TPageOutline fOutline{};
    tova_pix fRoot = 0;
};

TEST_F(HTMLElementsTest, ElementInformationOfNames)
{
    // The name was given as text in capitals, and still resolves to the HTML table's entry.
    EXPECT_EQ(TOutlineItem_GetHTMLElementInfo(&fOutline, Named(cTova_LangAnonymous, "TABLE", fRoot))->fToken.fID,
              TOVA_TOKEN_HTEL_table);
    // An unknown name yields a shared record, not null, so the result can be dereferenced without
    // a check. The text item below gets the same record.
    EXPECT_EQ(TOutlineItem_GetHTMLElementInfo(&fOutline, Named(cTova_LangAnonymous, "blink2", fRoot)),
              &cTova_UnknownElementInfo);
    const tova_pix text = TPageOutline_AddText(&fOutline, fRoot, "x", 1, tova_false, tova_false);
    EXPECT_EQ(TOutlineItem_GetHTMLElementInfo(&fOutline, text), &cTova_UnknownElementInfo);
    EXPECT_EQ(TOutlineItem_GetHTMLElementInfo(&fOutline, Add("BlockQuote", fRoot))->fToken.fID,
              TOVA_TOKEN_HTEL_blockquote);
    // The parser's special entries stay what they are.
    const tova_pix ignored = TPageOutline_AddHTMLElement(&fOutline, &cTova_IgnoredElementInfo, fRoot, -1);
    // Compares addresses: the item must give back the exact record it was made from, not one found
    // again by name.
    EXPECT_EQ(TOutlineItem_GetHTMLElementInfo(&fOutline, ignored), &cTova_IgnoredElementInfo);
    EXPECT_EQ(cTova_IgnoredElementInfo.fKind, 2);
    EXPECT_EQ(cTova_RemovedElementInfo.fToken.fID, 106);
}

TEST_F(HTMLElementsTest, AttributeEntriesOfNames)
{
    struct Case {
        const TXXMLLanguage* fLanguage;
        const char* fText;
        int32_t fID;
    } cases[] = {
        {cTova_LangAnonymous, "HREF", 49}, {cTova_LangAnonymous, "accept-charset", 1},
        {cTova_LangAnonymous, "jad", 138}, {cTova_LangAnonymous, "hrefx", -1},
    };
    // Case does not matter, as "HREF" gives 49, but the whole name has to match: "hrefx" is no
    // prefix hit on "href" and gives the entry with ID -1.
    for (const Case& c : cases) {
        TAttrName name;
        ASSERT_TRUE(TAttrName_InitText(&name, c.fLanguage, c.fText, int32_t(std::strlen(c.fText))));
        EXPECT_EQ(TAttrName_AttributeInfo(&name)->fID, c.fID) << c.fText;
        TAttrName_Tidy(&name);
    }
    TAttrName known;
    // With a null name the second argument is the attribute's number, not a length; 53 is "id".
    ASSERT_TRUE(TAttrName_InitKnown(&known, cTova_LangHTML, HTMLAttributeInfo_Find(nullptr, 53)));
    EXPECT_STREQ(TAttrName_AttributeInfo(&known)->fName, "id");

    const tova_pix list = TAttrList_New(&fOutline, 2);
    ASSERT_NE(list, 0u);
    ASSERT_TRUE(TAttrList_AppendHTML(list, &fOutline, HTMLAttributeInfo_Find("src", 3), "a.png", 5));
    int32_t offset = 0, length = 0;
    // Searches by number with no name text: 111 finds the "src" entry appended above, and the
    // length of 5 is that of "a.png".
    ASSERT_TRUE(TAttrList_Find(&fOutline, list, nullptr, 0, 111, cTova_LangHTML, &offset, &length));
    EXPECT_EQ(length, 5);
    TAttrList_Tidy(&fOutline, list);
}

TEST_F(HTMLElementsTest, FormSearchWalksBackInDocumentOrder)
{
    // <form><p><input0></p></form> <div><form><i/></form></div> <input1> <_end-form/> <input2>
    const tova_pix form1 = Add("form", fRoot);
    const tova_pix p = Add("p", form1);
    const tova_pix input0 = Add("input", p);
    const tova_pix div = Add("div", fRoot);
    const tova_pix form2 = Add("form", div);
    Add("i", form2);
    const tova_pix input1 = Add("input", fRoot);
    Add("_end-form", fRoot);
    const tova_pix input2 = Add("input", fRoot);
    // Created last but placed inside the first form, so a search that followed creation order
    // would give a different answer from one that follows the tree.
    const tova_pix lone = Add("input", form1);  // after p inside the first form

    EXPECT_EQ(TPageOutline_FindOpenForm(&fOutline, input0), form1);
    EXPECT_EQ(TPageOutline_FindOpenForm(&fOutline, lone), form1);
    // The form found need not be an ancestor: going back from input1 leads into the div before it,
    // where form2 is the nearest form.
    EXPECT_EQ(TPageOutline_FindOpenForm(&fOutline, input1), form2);
    // The "_end-form" element is met first on the way back and ends the search, so form2 is not
    // reached.
    EXPECT_EQ(TPageOutline_FindOpenForm(&fOutline, input2), 0u);
    // The search starts before the item itself, so a form does not find itself.
    EXPECT_EQ(TPageOutline_FindOpenForm(&fOutline, form1), 0u);
}

}  // namespace
}  // namespace tova2
