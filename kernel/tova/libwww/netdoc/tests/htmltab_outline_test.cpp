// HTML names in the document tree, the schema's HTML procedures and the finders.
#include <cstring>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova_outline_fixture.h"

namespace {

// Builds small outline trees by hand from the built-in HTML records and checks what the schema,
// the naming procedures and the finders say about them. SetUp opens the schema, the environment
// and the outline in one call, and root is where the tests hang their items. New makes a loose
// element and Add chains it as its parent's last child, so the order of the calls is the order of
// the tree. The derived form fixture builds a fixed page on top of this, whose form is ended by a
// marker elsewhere in the tree.
class HTMLOutlineTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        root = OpenBuiltinOutline(&schema, &env, &outline);
        ASSERT_NE(root, tova_pix_nil);
    }
    void TearDown() override
    {
        // The outline was opened with this environment, so it is taken down while the environment
        // still stands.
        TPageOutline_Tidy(&outline);
        TOutlineEnv_Finalize(&env);
        TovaTankTest::TearDown();
    }
    // The element has no parent yet, and chaining it is up to the caller. The serial is the number
    // that TPageOutline_ItemSerial reads back, and the form tests count it up in page order.
    tova_pix New(int32_t token, int32_t serial = 0, tova_pix attrs = tova_pix_nil)
    {
        const tova_pix pix =
            TPageOutline_NewHTMLElement(&outline, HTMLElement_Find(nullptr, token), nullptr, 0, attrs, serial);
        EXPECT_NE(pix, tova_pix_nil);
        return pix;
    }
    tova_pix Add(tova_pix parent, int32_t token, int32_t serial = 0)
    {
        const tova_pix pix = New(token, serial);
        // A nil reference means behind the last child, so repeated calls build siblings from left
        // to right.
        TTree_ChainChildBefore(&outline.fTree, parent, tova_pix_nil, pix);
        return pix;
    }
    // Unlike New, this places its item under the parent at once.
    tova_pix AddText(tova_pix parent)
    {
        return TPageOutline_AddText(&outline, parent, "t", 1, TOVA_OUTLINE_STORE_KEEPSPACE, 0);
    }
    // The record and name that an item's name gives.
    std::string NameOf(tova_pix item, int32_t* out_token)
    {
        // The name comes from the HTML record and not from the text the item keeps: an element
        // made as "blinkx" gives ">UNKNOWN<" and the token -1, and so does a text.
        const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(&outline.fTree, item));
        const char* name = nullptr;
        int32_t length = 0;
        *out_token = TOutlineItem_GetHTMLElementInfo(data, &name, &length)->fToken.fID;
        TTree_UnlockItem(&outline.fTree, item);
        return std::string(name, size_t(length));
    }
    // One attribute list of records by token (-1: the unknown record with the name).
    tova_pix Attributes(std::initializer_list<std::pair<int32_t, const char*>> attrs)
    {
        TOutlineAttrBuilder builder;
        EXPECT_TRUE(TOutlineAttrBuilder_Begin(&builder, &outline, int32_t(attrs.size())));
        for (const auto& [token, name] : attrs) {
            // Known attributes are named by their record and can pass a null name. The unknown
            // record is shared, so the name has to come along as text.
            const THTMLAttrInfo* info = token >= 0 ? HTMLAttribute_Find(nullptr, token) : HTMLAttrInfo_Unknown();
            // The value is "v" for each attribute, which is why a length of 1 is expected where
            // one is read back. The check on name keeps strlen away from null.
            EXPECT_TRUE(TOutlineAttrBuilder_AddHTML(&builder, info, name, name ? int32_t(strlen(name)) : 0, "v", 1));
        }
        tova_pix first = tova_pix_nil;
        // Ending the builder hands out the first list, which is then passed to New as the
        // element's attributes.
        TOutlineAttrBuilder_End(&builder, &first);
        return first;
    }

    TxxMLSchema schema{};
    TOutlineEnv env{};
    TPageOutline outline{};
    tova_pix root = tova_pix_nil;
};

TEST_F(HTMLOutlineTest, SchemaRegistersTheHTMLLookups)
{
    // The last argument chooses between elements and attributes. "IMG" and "Href" show that the
    // case of the letters does not matter, and the result is the table's own record, so comparing
    // addresses is enough.
    EXPECT_EQ(TxxMLSchema_FindName(&schema, "IMG", 3, tova_true),
              static_cast<const void*>(HTMLElement_Find(nullptr, TOVA_HTML_TAG_IMG)));
    EXPECT_EQ(TxxMLSchema_FindName(&schema, "Href", 4, tova_false),
              static_cast<const void*>(HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_HREF)));
    const char* xhtml = "http://www.w3.org/1999/xhtml";
    // The language is found from the namespace address, whose length is passed along with it.
    EXPECT_EQ(TxxMLSchema_DetectML(&schema, xhtml, int32_t(strlen(xhtml)), tova_true), TOVA_xxML_XHTML);
    const TxxMLInfo* html = TxxMLSchema_Info(&schema, TOVA_xxML_HTML);
    const TxxMLInfo* x = TxxMLSchema_Info(&schema, TOVA_xxML_XHTML);
    EXPECT_EQ(html->fFlag, 9u);
    EXPECT_EQ(x->fFlag, 8u);
    EXPECT_EQ(html->fEntry->fElementLookup("td", 2), HTMLElement_Find(nullptr, TOVA_HTML_TAG_TD));
    // With a null name the number is a token and not a length: 51 gives the record of img.
    EXPECT_EQ(html->fEntry->fElementLookup(nullptr, 51), HTMLElement_Find(nullptr, TOVA_HTML_TAG_IMG));

    // The name procedures: token names, special tokens, and the unknown records.
    struct Case {
        // Untyped because a row holds either an element record or an attribute record. fElement
        // says which, and so which of the procedures is asked.
        const void* fRecord;
        bool fElement;
        const char* fName;
    };
    const Case cases[] = {
        {HTMLElement_Find(nullptr, TOVA_HTML_TAG_IMAGE), true, "image"},
        {HTMLElementInfo_Special(TOVA_HTML_TAG_IGNORED), true, ">IGNORED<"},
        {HTMLElementInfo_Unknown(), true, ">UNKNOWN<"},
        {HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_HTTP_EQUIV), false, "http-equiv"},
        {HTMLAttrInfo_Special(TOVA_HTML_ATTR_VWR_CONTENT_IDX), false, "VwrContentIdx"},
        {HTMLAttrInfo_Unknown(), false, ">UNKNOWN<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const char* text = nullptr;
        int32_t length = 0;
        // For the HTML languages a name value is the address of the record itself, so a cast is
        // enough in both directions.
        const TxxMLNameValue value = reinterpret_cast<TxxMLNameValue>(c.fRecord);
        ASSERT_TRUE(c.fElement ? html->fElementText(html, value, &text, &length)
                               : html->fAttrText(html, value, &text, &length));
        EXPECT_EQ(std::string(text, size_t(length)), c.fName);
        // The way back: the value must lead to the very record it was made from, for the special
        // and unknown records too.
        EXPECT_EQ(c.fElement ? html->fElementInfo(html, value) : html->fAttrInfo(html, value), c.fRecord);
    }
}

// A namespaced attribute on an HTML element: the language of the attribute's
// namespace is asked first, then the HTML table.
TEST_F(HTMLOutlineTest, NamespacedAttributesAskTheirNamespaceFirst)
{
    static const int kLang = 0;  // stands for the record of a namespace language's "lang"
    TxxMLSchemaEntry xml;
    // Knows the one name "lang" and gives null for others. Null means the name is not known here,
    // which lets the search go on to the HTML table.
    TxxMLSchemaEntry_Init(
        &xml, 4, TOVA_xxML_XML, nullptr,
        [](void*, int32_t, const char* name, int32_t length) -> const void* {
            return length == 4 && memcmp(name, "lang", 4) == 0 ? &kLang : nullptr;
        },
        nullptr, nullptr);
    TxxMLSchemaEntry bare;
    // An entry with no lookups at all. It serves as an attribute namespace that can answer
    // nothing, and as an element language without the HTML procedure.
    TxxMLSchemaEntry_Init(&bare, 20, 20, nullptr, nullptr, nullptr, nullptr);
    const TxxMLSchemaEntry* html = TxxMLSchema_Info(&schema, TOVA_xxML_HTML)->fEntry;
    const TxxMLSchemaEntry* xhtml = TxxMLSchema_Info(&schema, TOVA_xxML_XHTML)->fEntry;
    // Both languages must share the procedure, since the rows below use one or the other for the
    // element.
    ASSERT_EQ(html->fNamespacedAttr, HTMLSchema_NamespacedAttr);
    ASSERT_EQ(xhtml->fNamespacedAttr, HTMLSchema_NamespacedAttr);
    const void* href = HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_HREF);
    const void* lang = HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_LANG);

    // elem is the language of the element and attr_ns that of the attribute's namespace. entry and
    // token are the expected answer: who claims the name, and under which record.
    struct Case {
        const char* name;
        const TxxMLSchemaEntry* elem;
        const TxxMLSchemaEntry* attr_ns;
        const char* attr;
        const TxxMLSchemaEntry* entry;
        const void* token;
    };
    // HTML knows "lang" too, yet the first row must give the record of xml, as the namespace is
    // asked before the table. "href" is unknown to xml and so falls back to xhtml. Where nobody
    // knows the name, the entry is the element's own and the token is null.
    const Case cases[] = {
        {"the namespace's own name", xhtml, &xml, "lang", &xml, &kLang},
        {"unknown there, known to HTML", xhtml, &xml, "href", xhtml, href},
        {"a namespace without lookups", html, &bare, "lang", html, lang},
        {"no language claims the namespace", xhtml, nullptr, "href", xhtml, href},
        {"known to neither", xhtml, &xml, "nxstyle", xhtml, nullptr},
        // Entries without the HTML procedure ask the namespace and keep other names as text.
        {"default: the namespace's name", &bare, &xml, "lang", &xml, &kLang},
        {"default: no HTML fallback", &bare, html, "nxstyle", &bare, nullptr},
        {"default: the namespace's HTML name", &bare, html, "href", html, href},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TxxMLSchemaEntry* entry = nullptr;
        // Starts as an address that is not null, so a null token in the result shows that the call
        // wrote it.
        const void* token = &entry;
        const int32_t length = int32_t(strlen(c.attr));
        // The result is TOVA_E_OK in each row, even for a name known to neither side. The caller
        // has to look at the token to learn that.
        EXPECT_EQ(c.elem->fNamespacedAttr(c.elem, "urn:e", 5, "p", 1, c.attr_ns, "urn:a", 5, c.attr, length, &entry,
                                          &token),
                  TOVA_E_OK);
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(token, c.token);
    }
}

TEST_F(HTMLOutlineTest, AttributeRoles)
{
    struct Case {
        int32_t fElement;
        int32_t fAttr;
        uint32_t fKind;
        int32_t fExtra;
    };
    // The extra value depends on the element as well as on the attribute: id gives 3 on input and
    // textarea but 1 on div, and name gives 1 on a but 0 on form. An attribute without a role,
    // such as href on p, has kind 0.
    const Case cases[] = {
        {TOVA_HTML_TAG_INPUT, TOVA_HTML_ATTR_ID, TOVA_HTML_ATTRKIND_ID, 3},
        {TOVA_HTML_TAG_TEXTAREA, TOVA_HTML_ATTR_ID, TOVA_HTML_ATTRKIND_ID, 3},
        {TOVA_HTML_TAG_DIV, TOVA_HTML_ATTR_ID, TOVA_HTML_ATTRKIND_ID, 1},
        {TOVA_HTML_TAG_A, TOVA_HTML_ATTR_NAME, TOVA_HTML_ATTRKIND_NAME, 1},
        {TOVA_HTML_TAG_FORM, TOVA_HTML_ATTR_NAME, TOVA_HTML_ATTRKIND_NAME, 0},
        {TOVA_HTML_TAG_P, TOVA_HTML_ATTR_CLASS, TOVA_HTML_ATTRKIND_CLASS, 0},
        {TOVA_HTML_TAG_P, TOVA_HTML_ATTR_HREF, 0, 0},
    };
    const TxxMLInfo* html = TxxMLSchema_Info(&schema, TOVA_xxML_HTML);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fAttr) + " on " + std::to_string(c.fElement));
        // A value that no row expects, so a call that leaves it unwritten fails even in the rows
        // that want 0.
        int32_t extra = -7;
        const uint32_t kind =
            html->fAttrCategory(html, reinterpret_cast<TxxMLNameValue>(HTMLElement_Find(nullptr, c.fElement)), html,
                                reinterpret_cast<TxxMLNameValue>(HTMLAttribute_Find(nullptr, c.fAttr)), &extra);
        EXPECT_EQ(kind, c.fKind);
        EXPECT_EQ(extra, c.fExtra);
    }
    const auto ul = reinterpret_cast<TxxMLNameValue>(HTMLElement_Find(nullptr, TOVA_HTML_TAG_UL));
    const auto type = reinterpret_cast<TxxMLNameValue>(HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_TYPE));
    // The value kind is asked with the element, the attribute and the value together. A type of
    // "a" on a ul counts as plain text.
    EXPECT_EQ(html->fAttrValueKind(html, ul, html, type, "a", 1), TOVA_HTML_VALUE_TEXT);
}

TEST_F(HTMLOutlineTest, ElementItemsAndTheirNames)
{
    struct Case {
        int32_t fToken;  // -1: the unknown record with the name "blinkx"
        int32_t fOffset;
        uint32_t fVariant;
        int32_t fNameToken;
        const char* fName;
    };
    // img at offset 5 gets no variant bits, while the tbody at -1 comes out implicit. The end
    // marker of a form is implicit and a leaf although it has the offset 9. The unknown element
    // has to stay the last row, because the code after the loop takes root's last child for it.
    const Case cases[] = {
        {TOVA_HTML_TAG_IMG, 5, 0, TOVA_HTML_TAG_IMG, "img"},
        {TOVA_HTML_TAG_TBODY, -1, TOVA_OUTLINE_VARIANT_IMPLICIT, TOVA_HTML_TAG_TBODY, "tbody"},
        {TOVA_HTML_TAG_END_FORM, 9, TOVA_OUTLINE_VARIANT_IMPLICIT | TOVA_OUTLINE_VARIANT_LEAF, TOVA_HTML_TAG_END_FORM,
         "_end-form"},
        {-1, 3, 0, -1, ">UNKNOWN<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const THTMLElementInfo* info =
            c.fToken >= 0 ? HTMLElement_Find(nullptr, c.fToken) : HTMLElementInfo_Unknown();
        // The text "blinkx" goes in for each row, but a known record gives the name: the img row
        // must still be called "img".
        const tova_pix pix = TPageOutline_NewHTMLElement(&outline, info, "blinkx", 6, tova_pix_nil, c.fOffset);
        ASSERT_NE(pix, tova_pix_nil);
        // A new element hangs nowhere until it is chained, which the end of the loop does.
        EXPECT_EQ(TTree_Parent(&outline.fTree, pix), tova_pix_nil);
        EXPECT_EQ(TPageOutline_ItemVariant(&outline, pix), c.fVariant);
        EXPECT_EQ(TPageOutline_ItemSerial(&outline, pix), c.fOffset);
        int32_t token = 0;
        EXPECT_EQ(NameOf(pix, &token), c.fName);
        EXPECT_EQ(token, c.fNameToken);
        TTree_ChainChildBefore(&outline.fTree, root, tova_pix_nil, pix);
    }
    // The unknown element keeps its text as its name.
    const tova_pix unknown = TTree_LastChild(&outline.fTree, root);
    const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(&outline.fTree, unknown));
    EXPECT_TRUE(TMarkupName_IsString(&data->uElement.fName));
    // The kept text is matched without regard to case: it went in as "blinkx".
    EXPECT_TRUE(TMarkupName_Matches(&data->uElement.fName, "BLINKX", 6, TOVA_xxML_DEFAULT, TOVA_MARKUPNAME_ELEMENT));
    TTree_UnlockItem(&outline.fTree, unknown);
    // Items that are no elements have no HTML record.
    int32_t token = 0;
    EXPECT_EQ(NameOf(AddText(root), &token), ">UNKNOWN<");
    EXPECT_EQ(token, -1);
}

// The climbs for an enclosing select or list end at once in a tree that
// never held one: every way an element gets its name marks it, a copy from
// another tree too, and only a new start forgets.
TEST_F(HTMLOutlineTest, TheTreeKnowsTheElementKindsItHeld)
{
    EXPECT_FALSE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_SELECT, TOVA_HTML_TAG_UL}));
    // Making the element is enough to mark its kind. The answer then turns true for div alone.
    const tova_pix div = Add(root, TOVA_HTML_TAG_DIV);
    EXPECT_TRUE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_DIV}));
    EXPECT_FALSE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_SELECT, TOVA_HTML_TAG_UL}));
    // Removed, it was held all the same.
    const tova_pix ul = Add(div, TOVA_HTML_TAG_UL);
    TPageOutline_DeleteItem(&outline, ul);
    // The answer is true when one of the kinds asked for was held: ul was, select was not. As a
    // deletion takes no mark away, true means that such an element may be there, and false that a
    // climb for it can be skipped.
    EXPECT_TRUE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_SELECT, TOVA_HTML_TAG_UL}));
    EXPECT_FALSE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_SELECT}));
    // The first token of the table is one like the others; no token is never ruled out.
    EXPECT_FALSE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_A, TOVA_HTML_TAG_VIEWER_USER}));
    Add(div, TOVA_HTML_TAG_A);
    EXPECT_TRUE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_A}));
    // No unknown element was made here, yet the answer is true.
    EXPECT_TRUE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_UNKNOWN}));

    TPageOutline other{};
    // The second outline shares the environment, so it is tidied in this test, before TearDown
    // finalizes that.
    TPageOutline_SetEnv(&other, &env);
    ASSERT_TRUE(TPageOutline_Initialize(&other, nullptr));
    ASSERT_NE(TPageOutline_Reset(&other, 10), tova_pix_nil);
    tova_pix copy = tova_pix_nil;
    // The select is loose in the first outline and is copied from there. Making it also marked the
    // first outline, which the check after the new start covers.
    EXPECT_EQ(TPageOutline_CloneItem(&other, &outline, New(TOVA_HTML_TAG_SELECT), &copy), TOVA_E_OK);
    EXPECT_NE(copy, tova_pix_nil);
    EXPECT_TRUE(TPageOutline_MayHoldHTML(&other, {TOVA_HTML_TAG_SELECT}));
    // The first outline has held a div and the second has not. A copy marks what it brings and
    // does not carry over the source's other marks.
    EXPECT_FALSE(TPageOutline_MayHoldHTML(&other, {TOVA_HTML_TAG_DIV}));
    TPageOutline_Tidy(&other);

    ASSERT_TRUE(TPageOutline_Reinitialize(&outline));
    EXPECT_FALSE(TPageOutline_MayHoldHTML(&outline, {TOVA_HTML_TAG_SELECT, TOVA_HTML_TAG_UL, TOVA_HTML_TAG_DIV}));
    // The old root belonged to the tree before the new start, so the fixture's root has to be
    // taken anew.
    root = TPageOutline_Reset(&outline, 10);
}

TEST_F(HTMLOutlineTest, AttributesCarryTheirKinds)
{
    // The order given here is the order of the entries checked below: id, class, then the unknown
    // name.
    const tova_pix attrs =
        Attributes({{TOVA_HTML_ATTR_ID, nullptr}, {TOVA_HTML_ATTR_CLASS, nullptr}, {-1, "nxstyle"}});
    const tova_pix input = New(TOVA_HTML_TAG_INPUT, 0, attrs);
    TTree_ChainChildBefore(&outline.fTree, root, tova_pix_nil, input);
    const auto* list = static_cast<const TOutlineAttrList*>(TTree_LockItem(&outline.fTree, attrs));
    // The low 16 bits collect the kinds of the attributes in the list, so one look tells whether
    // it holds an id or a class. The unknown name adds none.
    EXPECT_EQ(list->fCategory & 0xFFFF, TOVA_HTML_ATTRKIND_ID | TOVA_HTML_ATTRKIND_CLASS);
    // Fatal, because the three entries are read by index right after this.
    ASSERT_EQ(list->fCount, 3);
    EXPECT_EQ(TOutlineAttr_GetHTMLAttrInfo(&list->fEntries[0])->fToken.fID, TOVA_HTML_ATTR_ID);
    EXPECT_EQ(TOutlineAttr_GetHTMLAttrInfo(&list->fEntries[1])->fToken.fID, TOVA_HTML_ATTR_CLASS);
    EXPECT_EQ(TOutlineAttr_GetHTMLAttrInfo(&list->fEntries[2]), HTMLAttrInfo_Unknown());
    // The unknown record is the same for each such attribute, so the text "nxstyle" has to be kept
    // in the entry itself.
    EXPECT_TRUE(TMarkupName_IsString(&list->fEntries[2].fName));
    TTree_UnlockItem(&outline.fTree, attrs);
    int32_t offset = 0, length = 0;
    // The attribute is found by name without regard to case, and its length is that of the value
    // "v".
    EXPECT_TRUE(TPageOutline_GetAttribute(&outline, input, "ID", 2, TOVA_xxML_HTML, &offset, &length));
    EXPECT_EQ(length, 1);
}

TEST_F(HTMLOutlineTest, FailedAllocationsLeaveNothing)
{
    const THTMLElementInfo* unknown = HTMLElementInfo_Unknown();
    tova_pix pix = tova_pix_nil;
    // An unknown element is used because it keeps its name as text, beside the item itself. A
    // failed attempt must give nil and not an item without its name.
    TovaFailEachAllocation([&] { return (pix = TPageOutline_NewHTMLElement(&outline, unknown, "blinkx", 6,
                                                                            tova_pix_nil, 0)) != tova_pix_nil; },
                           [&] { EXPECT_EQ(pix, tova_pix_nil); });
    // The item from the attempt that succeeded is still there and has to be deleted here.
    TPageOutline_DeleteItem(&outline, pix);

    TovaFailEachAllocation(
        [&] {
            TOutlineAttrBuilder builder;
            // Nothing was begun, so the attempt ends here without a matching End.
            if (!TOutlineAttrBuilder_Begin(&builder, &outline, 2))
                return false;
            const THTMLAttrInfo* id = HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_ID);
            // Stops at the first attribute that fails, so the second is not tried on a builder
            // that has already run short.
            const bool ok = TOutlineAttrBuilder_AddHTML(&builder, id, nullptr, 0, "x", 1) &&
                            TOutlineAttrBuilder_AddHTML(&builder, HTMLAttrInfo_Unknown(), "nxjam", 5, "y", 1);
            tova_pix first = tova_pix_nil;
            // The builder is ended in both cases. Passing null says that nobody takes the lists,
            // which is what a failed attempt needs.
            TOutlineAttrBuilder_End(&builder, ok ? &first : nullptr);
            // On success the lists belong to this function, with no element to hold them, so they
            // are deleted before the attempt ends.
            if (ok)
                TPageOutline_DeleteAttrLists(&outline, first);
            return ok;
        },
        [] {});
}

TEST_F(HTMLOutlineTest, DocumentElements)
{
    EXPECT_EQ(TPageOutline_BodyElement(&outline), tova_pix_nil);
    // The text stands before html, so the finder has to pass over items that are no elements and
    // cannot just take the first child.
    AddText(root);
    const tova_pix html = Add(root, TOVA_HTML_TAG_HTML);
    EXPECT_EQ(TPageOutline_HTMLElement(&outline), html);
    EXPECT_EQ(TPageOutline_HeadElement(&outline), tova_pix_nil);
    EXPECT_EQ(TPageOutline_BodyElement(&outline), tova_pix_nil);
    const tova_pix head = Add(html, TOVA_HTML_TAG_HEAD);
    const tova_pix between = AddText(html);
    const tova_pix body = Add(html, TOVA_HTML_TAG_BODY);
    EXPECT_EQ(TPageOutline_HeadElement(&outline), head);
    // This is whatever follows head, here a text, and not the next element.
    EXPECT_EQ(TPageOutline_AfterHeadItem(&outline), between);
    EXPECT_EQ(TPageOutline_BodyElement(&outline), body);
}

// A form whose end tag stood in a table row: the form is empty, its controls
// follow it up to the end marker.
class HTMLFormTest : public HTMLOutlineTest {
protected:
    void SetUp() override
    {
        HTMLOutlineTest::SetUp();
        // The page is body(form, table(tr(td(input, text), end marker)), input), with serials from
        // 0 to 8 in page order. The form has no children, so a finder that looked below it would
        // miss the first input.
        const tova_pix html = Add(root, TOVA_HTML_TAG_HTML, 0);
        body = Add(html, TOVA_HTML_TAG_BODY, 1);
        form = Add(body, TOVA_HTML_TAG_FORM, 2);
        const tova_pix table = Add(body, TOVA_HTML_TAG_TABLE, 3);
        const tova_pix tr = Add(table, TOVA_HTML_TAG_TR, 4);
        const tova_pix td = Add(tr, TOVA_HTML_TAG_TD, 5);
        first = Add(td, TOVA_HTML_TAG_INPUT, 6);
        AddText(td);
        marker = Add(tr, TOVA_HTML_TAG_END_FORM, 7);
        // Comes behind the marker in page order, so it belongs to no form, though it is a sibling
        // of one.
        after = Add(body, TOVA_HTML_TAG_INPUT, 8);
    }
    tova_pix body = tova_pix_nil, form = tova_pix_nil, first = tova_pix_nil, marker = tova_pix_nil,
             after = tova_pix_nil;
};

TEST_F(HTMLFormTest, ControlsFindTheirForm)
{
    // The search goes back through the page and not just up the parents, as form is no ancestor of
    // the input.
    EXPECT_EQ(TPageOutline_PrevElementOfType(&outline, first), form);
    // On the way back the marker is met before the form, and it ends the search.
    EXPECT_EQ(TPageOutline_PrevElementOfType(&outline, after), tova_pix_nil);
    EXPECT_EQ(TPageOutline_PrevElementOfType(&outline, form), tova_pix_nil);
    EXPECT_EQ(TPageOutline_FormEndMarker(&outline, form), marker);
    // The question makes sense for a form alone. Another element gives nil, even with a marker
    // behind it.
    EXPECT_EQ(TPageOutline_FormEndMarker(&outline, first), tova_pix_nil);
    // The input before the marker, and not the later one in the body, is the form's last control.
    EXPECT_EQ(TPageOutline_FormLastControl(&outline, form), first);

    tova_pix parent = tova_pix_nil, last = tova_pix_nil;
    TPageOutline_FormRange(&outline, form, &parent, &last);
    EXPECT_EQ(last, marker);
    // The range ends at the marker, so its parent is the table row that holds the marker and not
    // the body that holds the form. A caller must not take the form's own parent for it.
    EXPECT_EQ(parent, TTree_Parent(&outline.fTree, marker));
    TPageOutline_FormRange(&outline, after, &parent, &last);
    // An item that is no form is its own range, with its own parent.
    EXPECT_EQ(last, after);
    EXPECT_EQ(parent, body);
}

TEST_F(HTMLFormTest, MarkerSearchStopsAtAnotherFormAndHiddenItems)
{
    // A marker that scripts cannot read yet is not the form's.
    outline.fDOMReadableLimit = 7;
    // The marker has serial 7 and the limit is 7, so an item has to lie below the limit to be
    // seen.
    EXPECT_EQ(TPageOutline_FormEndMarker(&outline, form), tova_pix_nil);
    // Lifts the limit, so that the nil further down comes from the second form and not from a
    // hidden marker.
    outline.fDOMReadableLimit = INT_MAX;
    // Another form before the marker ends the search.
    const tova_pix other = New(TOVA_HTML_TAG_FORM, 3);
    TTree_ChainChildAfter(&outline.fTree, body, form, other);
    // The marker now ends the nearer form. The first form is left without one, although neither it
    // nor the marker has moved.
    EXPECT_EQ(TPageOutline_FormEndMarker(&outline, form), tova_pix_nil);
    EXPECT_EQ(TPageOutline_FormEndMarker(&outline, other), marker);
    // The input follows the same rule as the marker: it belongs to the last form opened before it.
    EXPECT_EQ(TPageOutline_PrevElementOfType(&outline, first), other);
}

TEST_F(HTMLFormTest, FormWithoutMarkerHoldsItsControls)
{
    // Added behind the rest of the page, so the marker with serial 7 lies before it and cannot be
    // its end.
    const tova_pix own = Add(body, TOVA_HTML_TAG_FORM, 9);
    const tova_pix div = Add(own, TOVA_HTML_TAG_DIV, 10);
    const tova_pix select = Add(div, TOVA_HTML_TAG_SELECT, 11);
    Add(select, TOVA_HTML_TAG_OPTION, 12);
    Add(own, TOVA_HTML_TAG_P, 13);
    EXPECT_EQ(TPageOutline_FormEndMarker(&outline, own), tova_pix_nil);
    // The select counts as the last control. The option inside it and the p behind it come later
    // in the page but are no controls.
    EXPECT_EQ(TPageOutline_FormLastControl(&outline, own), select);
    tova_pix parent = tova_pix_nil, last = tova_pix_nil;
    TPageOutline_FormRange(&outline, own, &parent, &last);
    // Without a marker the form ends with its own element, so the range is the form itself under
    // its own parent.
    EXPECT_EQ(last, own);
    EXPECT_EQ(parent, body);
    const tova_pix empty = Add(body, TOVA_HTML_TAG_FORM, 14);
    EXPECT_EQ(TPageOutline_FormLastControl(&outline, empty), tova_pix_nil);
}

// What is appended to a form goes before the marker that ends it as its
// last child; anywhere else, and in a form without one, at the end.
TEST_F(HTMLFormTest, AppendingToAFormStaysBeforeItsEndMarker)
{
    const tova_pix own = Add(body, TOVA_HTML_TAG_FORM, 9);
    Add(own, TOVA_HTML_TAG_INPUT, 10);
    const tova_pix ended = Add(body, TOVA_HTML_TAG_FORM, 11);
    Add(ended, TOVA_HTML_TAG_INPUT, 12);
    const tova_pix end = Add(ended, TOVA_HTML_TAG_END_FORM, 13);
    // One parent to append to and the item the new content must go before. Nil stands for the end
    // of the parent's children.
    const struct {
        tova_pix fParent;
        tova_pix fBefore;
    } cases[] = {{ended, end},
                 {own, tova_pix_nil},
                 {body, tova_pix_nil},
                 {Add(body, TOVA_HTML_TAG_FORM, 14), tova_pix_nil},
                 // A marker that ends a form elsewhere is no marker of this row's.
                 {TTree_Parent(&outline.fTree, marker), tova_pix_nil}};
    for (const auto& c : cases) {
        // before starts as a real item, so the rows that expect nil show that the call writes it.
        tova_pix parent = tova_pix_nil, before = first;
        TPageOutline_AppendPlace(&outline, c.fParent, &parent, &before);
        EXPECT_EQ(parent, c.fParent);
        EXPECT_EQ(before, c.fBefore);
    }
}

}  // namespace
