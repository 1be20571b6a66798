// Generic XML names: the XML namespace's attribute table and the schema
// entry over it, and the HTML event-attribute test.
#include <gtest/gtest.h>

#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_xml_names.h"

namespace {

// Checks name lookups without parsing a document: the attributes of the XML namespace, the schema
// entries that serve them, and the event number an HTML attribute has on a given element. The
// token numbers in the first table are also the keys for a lookup without a name, where 2 gives
// lang and 4, one past the last, gives nothing. Letter case counts, so "Lang" and "LANG" are not
// found.
TEST(XMLNames, AttributesOfTheXMLNamespaceAreFoundExactly)
{
    const struct {
        const char* fName;
        int32_t fToken;  // -1: not found
    } cases[] = {{"base", 0}, {"id", 1}, {"lang", 2}, {"space", 3}, {"Lang", -1}, {"LANG", -1}, {"href", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const TToken* token = XMLAttribute_Find(c.fName, int32_t(std::strlen(c.fName)));
        EXPECT_EQ(token ? token->fID : -1, c.fToken);
    }
}

TEST(XMLNames, TheEntryLooksTokensUpByNumberWithoutAName)
{
    TxxMLSchemaEntry entry;
    XMLNamesEntry_Init(&entry, 4);
    EXPECT_EQ(entry.fMLID, TOVA_xxML_XML);
    // With no name text the lookup goes by the number in the last argument.
    const auto* lang = static_cast<const TToken*>(entry.fAttrLookup(nullptr, -2, nullptr, 2));
    ASSERT_NE(lang, nullptr);
    // The pointers are compared, not the contents: lookup by number and lookup by name must reach
    // the same token.
    EXPECT_EQ(lang, XMLAttribute_Find("lang", 4));
    EXPECT_EQ(entry.fAttrLookup(nullptr, -2, nullptr, 4), nullptr);
    EXPECT_EQ(entry.fElementLookup("lang", 4), nullptr);
    EXPECT_TRUE(entry.fNamespaceTest("http://www.w3.org/XML/1998/namespace", 36));
    EXPECT_FALSE(entry.fNamespaceTest("http://www.w3.org/2000/xmlns/", 29));
    TxxMLSchemaEntry xmlns;
    XmlnsNamesEntry_Init(&xmlns, 5);
    EXPECT_TRUE(xmlns.fNamespaceTest("http://www.w3.org/2000/xmlns/", 29));
    // The xmlns entry knows its namespace but has no attributes to offer, not even for a name that
    // the xml table holds.
    EXPECT_EQ(xmlns.fAttrLookup(nullptr, -2, "lang", 4), nullptr);
}

TEST(XMLNames, TheNamesHaveTheirTextsAndCategories)
{
    TxxMLSchema schema;
    TxxMLSchema_Initialize(&schema);
    ASSERT_TRUE(TxxMLSchema_RegisterBuiltins(&schema));
    const TxxMLInfo* info = TxxMLSchema_Info(&schema, TOVA_xxML_XML);
    ASSERT_NE(info->fEntry, nullptr);
    EXPECT_EQ(info->fEntry->fKey, 4);
    const struct {
        const char* fName;
        uint32_t fCategory;
    } cases[] = {{"base", 64}, {"id", TOVA_OUTLINE_ATTRKIND_ID}, {"lang", 16}, {"space", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        TMarkupName name{};
        ASSERT_TRUE(TMarkupName_Init(&name, info, XMLAttribute_Find(c.fName, int32_t(std::strlen(c.fName)))));
        const char* text = nullptr;
        int32_t length = 0;
        ASSERT_TRUE(TMarkupName_LockString(&name, TOVA_MARKUPNAME_ATTR, &text, &length));
        // The text is copied by its length while the name is locked, as the pointer is only good
        // until the unlock.
        EXPECT_EQ(std::string(text, size_t(length)), c.fName);
        TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ATTR);
        int32_t extra = -1;
        EXPECT_EQ(info->fAttrCategory(nullptr, 0, info, name.fValue, &extra), c.fCategory);
    }
}

TEST(XMLNames, EventAttributesNameTheirEventOnTheirElements)
{
    // The same attribute is an event on one element and nothing on another: onreset gives 19 on a
    // FORM and -1 on a DIV, and onunload gives 13 on BODY and -1 on a DIV.
    EXPECT_EQ(TOutlineAttr_HTMLEventType(TOVA_HTML_TAG_DIV, TOVA_HTML_ATTR_ONRESET), -1);
    EXPECT_EQ(TOutlineAttr_HTMLEventType(TOVA_HTML_TAG_FORM, TOVA_HTML_ATTR_ONRESET), 19);
    EXPECT_EQ(TOutlineAttr_HTMLEventType(TOVA_HTML_TAG_DIV, TOVA_HTML_ATTR_ONCLICK), 3);
    EXPECT_EQ(TOutlineAttr_HTMLEventType(TOVA_HTML_TAG_BODY, TOVA_HTML_ATTR_ONUNLOAD), 13);
    EXPECT_EQ(TOutlineAttr_HTMLEventType(TOVA_HTML_TAG_DIV, TOVA_HTML_ATTR_ONUNLOAD), -1);
    EXPECT_EQ(TOutlineAttr_HTMLEventType(TOVA_HTML_TAG_DIV, TOVA_HTML_ATTR_ONABORT), -1);
}

}  // namespace
