// The id and class index follows an element's attribute lists when a new
// attribute makes a list again, and a script's names: the entries stay
// findable and leave with the element.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "htmlparse_support.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// As the page maker answers: a name outside the index touches no index category.
int32_t OwnCategory(TPageMaker*, tova_pix, const TMarkupName* attribute, uint32_t* out_category)
{
    const char* text = nullptr;
    int32_t length = 0;
    std::string name;
    if (TMarkupName_LockString(attribute, TOVA_MARKUPNAME_ATTR, &text, &length)) {
        name.assign(text, size_t(length));
        TMarkupName_UnlockString(attribute, TOVA_MARKUPNAME_ATTR);
    }
    *out_category = name == "id"      ? TOVA_OUTLINE_ATTRKIND_ID
                    : name == "class" ? TOVA_OUTLINE_ATTRKIND_CLASS
                    : name == "name"  ? TOVA_OUTLINE_ATTRKIND_NAME
                                      : 8u;
    return TOVA_E_OK;
}

class NetDocIndexKeepTest : public HTMLParseTest {
protected:
    void SetUp() override
    {
        HTMLParseTest::SetUp();
        fPage.MakerClass()->fAttrWillChange = OwnCategory;
    }
    TPageOutline* Outline() { return &Doc()->fOutline; }
    tova_pix FirstIn(tova_pix parent) { return TTree_FirstChild(&Outline()->fTree, parent); }
    // The element the index gives first for the value, nil when the value is not there.
    tova_pix Indexed(TOutlineHashTable* table, const char* value)
    {
        const tova_pix list = TPageOutline_FindIdClassList(Outline(), table, value, int32_t(strlen(value)));
        tova_pix element = tova_pix_nil;
        (void)TPageOutline_NextIdClassElement(Outline(), list, tova_true, tova_pix_nil, tova_pix_nil, -1, 0xFFFFu, 0,
                                              &element);
        return element;
    }
    int32_t Set(tova_pix element, const char* name, const char* value)
    {
        return TNetDoc_SetAttribute(Doc(), element, nullptr, 0, nullptr, 0, name, int32_t(strlen(name)), value,
                                    int32_t(strlen(value)), 0);
    }
};

TEST_F(NetDocIndexKeepTest, AnEntryLeavesWithItsElementAfterANewAttributeRemadeTheList)
{
    struct Case {
        const char* fMarkup;
        bool fClass;
        const char* fValue;
    };
    const Case cases[] = {
        {"<p><span class=\"wide\">x</span>y</p>", true, "wide"},
        {"<p><span class=\"wide red\">x</span>y</p>", true, "red"},
        {"<p><span id=\"one\">x</span>y</p>", false, "one"},
        {"<p><span title=\"t\" class=\"wide\">x</span>y</p>", true, "wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMarkup);
        ASSERT_TRUE(fPage.Parse(c.fMarkup));
        TOutlineHashTable* table = c.fClass ? &Outline()->fClassTable : &Outline()->fIdTable;
        const tova_pix span = FirstIn(FirstIn(TPageOutline_BodyElement(Outline())));
        ASSERT_EQ(Indexed(table, c.fValue), span);
        // Each new attribute grows the element's list into a new one.
        ASSERT_EQ(Set(span, "style", "color:red"), 0);
        ASSERT_EQ(Set(span, "lang", "en"), 0);
        EXPECT_EQ(Indexed(table, c.fValue), span);
        ASSERT_EQ(TNetDoc_DetachNodes(Doc(), span, span), 0);
        EXPECT_EQ(Indexed(table, c.fValue), tova_pix_nil);
    }
}

// A name a script gives an element enters the index, which an element's
// insertion does not do for the names of its markup: it leaves with the
// element all the same, so that no entry names an element outside the
// document (or, once pruned, none at all).
TEST_F(NetDocIndexKeepTest, ANameAScriptGaveLeavesWithItsElement)
{
    ASSERT_TRUE(fPage.Parse("<p><span id=\"one\">x</span>y</p>"));
    const tova_pix span = FirstIn(FirstIn(TPageOutline_BodyElement(Outline())));
    ASSERT_EQ(Set(span, "name", "n"), 0);
    EXPECT_EQ(Indexed(&Outline()->fIdTable, "n"), span);
    ASSERT_EQ(TNetDoc_DetachNodes(Doc(), span, span), 0);
    EXPECT_EQ(Indexed(&Outline()->fIdTable, "n"), tova_pix_nil);
    EXPECT_EQ(Indexed(&Outline()->fIdTable, "one"), tova_pix_nil);
}

}  // namespace
