// The meta document: its data elements, strings and the presentation of an ITEM.
#include <gtest/gtest.h>

#include "tova/libwww/netdoc/tova_feed_names.h"
#include "tova/libwww/netdoc/tova_metadoc.h"
#include "tova_outline_fixture.h"
#include "xmlparse_support.h"

namespace {

// Builds small meta documents in memory and checks the data words of their elements, their item
// sizes and the HEADER and BODY that MetaDoc_PresentItem adds. SetUp opens an outline whose item
// sizes come from MetaDoc_ItemDataSize and makes one string holder, which the Text, Link and
// Content helpers pass along with every string. The tests fill an ITEM through these helpers,
// present it, and read the result back with Presented, Find and StringText. TearDown needs both
// the tree and the holder, so a test must leave them in place.
class MetaDocTest : public TovaTankTest {
public:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        // A failed ASSERT returns from SetUp at once, so the holder is only made over a tree that
        // was opened.
        ASSERT_NE(OpenBuiltinOutline(&fSchema, &fEnv, &fTree, 30, MetaDoc_ItemDataSize), tova_pix_nil);
        fHolder = MetaString_NewHolder(&fTree);
        ASSERT_NE(fHolder, tova_pix_nil);
    }
    void TearDown() override
    {
        // The strings are reached through fTree, so they go before the tree is tidied; the tree in
        // turn goes before the environment it was opened with.
        MetaString_DeleteAll(&fTree, fHolder);
        TPageOutline_Tidy(&fTree);
        TOutlineEnv_Finalize(&fEnv);
        TovaTankTest::TearDown();
    }
    tova_pix Text(tova_pix parent, const char* text, int32_t role)
    {
        // The length is passed apart from the text and leaves out the terminator, so an empty text
        // arrives with length 0.
        return MetaDoc_NewText(&fTree, parent, text, int32_t(strlen(text)), role, fHolder);
    }
    tova_pix Link(tova_pix parent, const char* url, uint32_t media)
    {
        // Links made here differ only in URL and media mask. Kind and relation are fixed, so the
        // choice among them in a presentation rests on the mask.
        return MetaDoc_NewLink(&fTree, parent, url, int32_t(strlen(url)), TOVA_META_LINKKIND_ORDINARY,
                               TOVA_META_LINK_ALTERNATE, media, fHolder);
    }
    tova_pix Content(tova_pix parent, const char* text, int32_t role)
    {
        // The 10 is the content's type number; the frame test expects to read the same 10 back
        // from the IFRAME's fMIMEType.
        return MetaDoc_NewContent(&fTree, parent, text, int32_t(strlen(text)), 10, role, fHolder);
    }
    // What the presentation added: the ITEM's HEADER and BODY.
    std::string Presented(tova_pix item)
    {
        std::string out;
        // Only direct children are looked at, and the TEXT, LINK and CONTENT elements the test put
        // in are skipped by their kind. XMLDumpTree prints what lies below its root and not the
        // root itself, which is why the wrapper names the HEADER or BODY here. A header without
        // children gives "HEADER{}".
        for (tova_pix child = TTree_FirstChild(&fTree.fTree, item); child; child = TTree_Next(&fTree.fTree, child)) {
            const int32_t kind = MetaDoc_Kind(&fTree, child);
            if (kind == TOVA_META_HEADER || kind == TOVA_META_BODY)
                out += (kind == TOVA_META_HEADER ? "HEADER{" : "BODY{") + XMLDumpTree(&fTree, child) + "}";
        }
        return out;
    }
    // The first element of the kind below the item, depth first.
    tova_pix Find(tova_pix item, int32_t kind)
    {
        // A child is compared before its own children are searched, so an outer match wins over an
        // inner one. The item passed in is never compared, and nil comes back when nothing below
        // it matches.
        for (tova_pix child = TTree_FirstChild(&fTree.fTree, item); child; child = TTree_Next(&fTree.fTree, child)) {
            if (MetaDoc_Kind(&fTree, child) == kind)
                return child;
            if (const tova_pix below = Find(child, kind))
                return below;
        }
        return tova_pix_nil;
    }
    std::string StringText(tova_pix string)
    {
        // A lock that gives no text yields an empty string. Otherwise exactly MetaString_Length
        // bytes are copied while the lock is held, so the result stays usable after the unlock.
        const char* text = MetaString_Lock(&fTree, string);
        std::string out = text ? std::string(text, size_t(MetaString_Length(&fTree, string))) : "";
        MetaString_Unlock(&fTree, string);
        return out;
    }
    TxxMLSchema fSchema;
    TOutlineEnv fEnv;
    TPageOutline fTree{};
    tova_pix fHolder = tova_pix_nil;
};

TEST_F(MetaDocTest, ElementsKeepTheirDataWordsAndStrings)
{
    const tova_pix head = MetaDoc_NewItem(&fTree, tova_pix_nil, TOVA_META_ITEM_HEAD, 77);
    // The head passed as parent is kept only as the data word fParentItem; the tree parent of the
    // new ITEM is the root, so the two must not be confused when walking the tree.
    const tova_pix item = MetaDoc_NewItem(&fTree, head, TOVA_META_ITEM_ENTRY, 78);
    ASSERT_NE(item, tova_pix_nil);
    EXPECT_EQ(TTree_Parent(&fTree.fTree, item), TPageOutline_Root(&fTree)) << "an ITEM goes to the root";
    TMetaItemData data{};
    ASSERT_TRUE(MetaDoc_ReadData(&fTree, item, &data, sizeof(data)));
    EXPECT_EQ(data.fKind, TOVA_META_ITEM_ENTRY);
    EXPECT_EQ(data.fParentItem, head);
    EXPECT_EQ(data.fSource, tova_pix(78));
    // The length 10 covers the whole of "Tue, 1 Dec", blanks and comma included.
    const tova_pix date = MetaDoc_NewDate(&fTree, item, "Tue, 1 Dec", 10, TOVA_META_DATE_PUBLISHED, fHolder);
    TMetaTextData text{};
    ASSERT_TRUE(MetaDoc_ReadData(&fTree, date, &text, sizeof(text)));
    EXPECT_EQ(MetaDoc_Kind(&fTree, date), TOVA_META_DATE);
    EXPECT_EQ(text.fRole, TOVA_META_DATE_PUBLISHED);
    EXPECT_EQ(StringText(text.fString), "Tue, 1 Dec");
    // An empty text makes no string.
    const tova_pix empty = MetaDoc_NewText(&fTree, item, "", 0, TOVA_META_ROLE_TITLE, fHolder);
    ASSERT_TRUE(MetaDoc_ReadData(&fTree, empty, &text, sizeof(text)));
    EXPECT_EQ(text.fString, tova_pix_nil);
    // An INTEGER has the same three words as a TEXT, with its value in the word where a TEXT keeps
    // its string. Reading it as TMetaTextData therefore gives 12345 in fString, which is a plain
    // number here and must not be locked as a string.
    const tova_pix number = MetaDoc_NewInteger(&fTree, item, 12345, TOVA_META_INTEGER_LENGTH);
    ASSERT_TRUE(MetaDoc_ReadData(&fTree, number, &text, sizeof(text)));
    EXPECT_EQ(text.fString, tova_pix(12345));
    // The root is no meta element, and -1 is how the kind query says so.
    EXPECT_EQ(MetaDoc_Kind(&fTree, TPageOutline_Root(&fTree)), -1);
    // An INTEGER holds three words and a LINK four, so a read of the LINK's size has to be refused
    // instead of running past the element.
    EXPECT_FALSE(MetaDoc_ReadData(&fTree, number, &data, sizeof(TMetaLinkData))) << "more than its words";
}

TEST_F(MetaDocTest, ItemSizesFollowTheKinds)
{
    const int32_t base = TOVA_OUTLINE_SIZE_ELEMENT;
    // fWords counts the four-byte words a kind adds to the plain element size: a LINK with 4 words
    // takes base + 16 bytes, a HEADER with 1 word base + 4.
    const struct {
        int32_t fKind;
        int32_t fWords;
    } cases[] = {{TOVA_META_ITEM, 3},  {TOVA_META_TEXT, 3},    {TOVA_META_LINK, 4},  {TOVA_META_CONTENT, 4},
                 {TOVA_META_DATE, 3},  {TOVA_META_INTEGER, 3}, {TOVA_META_HEADER, 1}, {TOVA_META_ANCHOR, 2},
                 {TOVA_META_IFRAME, 4}};
    const TxxMLInfo* info = TxxMLSchema_Info(&fSchema, TOVA_xxML_META);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fKind);
        TMarkupName name{};
        // The element is looked up by its kind number with no name text, and the token found gives
        // the markup name that the size procedure reads the kind from.
        ASSERT_TRUE(TMarkupName_Init(&name, info, MetaElement_Find(nullptr, row.fKind)));
        EXPECT_EQ(MetaDoc_ItemDataSize(TOVA_OUTLINE_TYPEID_ELEMENT, &name, base), base + 4 * row.fWords);
    }
    // A text item grows by one word, from 16 to 20 bytes, while the root keeps the size it was
    // given.
    EXPECT_EQ(MetaDoc_ItemDataSize(TOVA_OUTLINE_TYPEID_TEXT, nullptr, 16), 20);
    EXPECT_EQ(MetaDoc_ItemDataSize(TOVA_OUTLINE_TYPEID_ROOT, nullptr, 8), 8);
}

TEST_F(MetaDocTest, PresentationMakesTheHeaderAndBody)
{
    // The fill steps are lambdas without captures, so they convert to plain function pointers;
    // that is why the fixture is handed to them as an argument.
    const struct {
        const char* fName;
        void (*fFill)(MetaDocTest* t, tova_pix item);
        uint32_t fMedia;
        const char* fPresented;
        const char* fTitle;
    } cases[] = {
        {"a title alone: a header and no body",
         [](MetaDocTest* t, tova_pix item) { t->Text(item, "T", TOVA_META_ROLE_TITLE); }, 1, "HEADER{\"T\"\n}", "T"},
        {"a link without title shows its URL in an anchor",
         [](MetaDocTest* t, tova_pix item) { t->Link(item, "http://h/a", 1); }, 1,
         "HEADER{<#ANCHOR >\n  \"http://h/a\"\n}", ""},
        {"the summary goes into the body",
         [](MetaDocTest* t, tova_pix item) {
             // Of two summaries only the first reaches the body, so "second" must not show up in
             // the expected text.
             t->Text(item, "T", TOVA_META_ROLE_TITLE);
             t->Text(item, "first", TOVA_META_ROLE_SUMMARY);
             t->Text(item, "second", TOVA_META_ROLE_SUMMARY);
         },
         1, "HEADER{\"T\"\n}BODY{\"first\"\n}", "T"},
        {"the full content wins over a description that came first",
         [](MetaDocTest* t, tova_pix item) {
             // The full content stands between two descriptions to show that order does not
             // decide. The body then holds the frame alone, without the summary, and the header is
             // made but stays empty since there is neither a title nor a link.
             t->Content(item, "<p>d</p>", TOVA_META_CONTENT_DESCRIPTION);
             t->Content(item, "<p>full</p>", TOVA_META_CONTENT_FULL);
             t->Content(item, "<p>late</p>", TOVA_META_CONTENT_DESCRIPTION);
             t->Text(item, "s", TOVA_META_ROLE_SUMMARY);
         },
         1, "HEADER{}BODY{<#IFRAME >\n}", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fName);
        // Every row gets an ITEM of its own in the same tree. Presented looks only below that
        // item, so what earlier rows left behind does not disturb the comparison.
        const tova_pix item = MetaDoc_NewItem(&fTree, tova_pix_nil, TOVA_META_ITEM_ENTRY, tova_pix_nil);
        row.fFill(this, item);
        TString title = tova_vhandle_nil;
        ASSERT_TRUE(MetaDoc_PresentItem(&fTree, item, row.fMedia, &title));
        EXPECT_EQ(Presented(item), row.fPresented);
        std::string got;
        // An item without a title leaves the handle nil, and got stays empty to match the "" in
        // the table. A handle that was returned belongs to the caller and is freed after its text
        // has been copied.
        if (title) {
            got.assign(static_cast<const char*>(tova_std_vhandle_lock(title)), size_t(TString_Length(title)));
            tova_std_vhandle_unlock(title);
            tova_std_vhandle_free(title);
        }
        EXPECT_EQ(got, row.fTitle);
    }
}

TEST_F(MetaDocTest, TheFrameShowsTheFullContentAndTheAnchorTheMediaLink)
{
    const tova_pix item = MetaDoc_NewItem(&fTree, tova_pix_nil, TOVA_META_ITEM_ENTRY, tova_pix_nil);
    Text(item, "T", TOVA_META_ROLE_TITLE);
    Link(item, "http://h/handheld", 16);
    Link(item, "http://h/all", 1);
    Content(item, "<p>full</p>", TOVA_META_CONTENT_FULL);
    Content(item, "<p>d</p>", TOVA_META_CONTENT_DESCRIPTION);
    // With mask 16 the link made for 16 is taken over the one for all media. The title is
    // optional: a null pointer is passed when the caller does not want it.
    ASSERT_TRUE(MetaDoc_PresentItem(&fTree, item, 16, nullptr));
    // The ANCHOR and IFRAME lie inside the HEADER and BODY, not directly below the item, so the
    // search has to go down the tree.
    const tova_pix anchor = Find(item, TOVA_META_ANCHOR), frame = Find(item, TOVA_META_IFRAME);
    TMetaAnchorData link{};
    ASSERT_TRUE(MetaDoc_ReadData(&fTree, anchor, &link, sizeof(link)));
    EXPECT_EQ(StringText(link.fString), "http://h/handheld");
    TMetaIFrameData content{};
    ASSERT_TRUE(MetaDoc_ReadData(&fTree, frame, &content, sizeof(content)));
    EXPECT_EQ(StringText(content.fString), "<p>full</p>");
    EXPECT_EQ(content.fMIMEType, 10);
    // Without the handheld bit the link for all media is the main one.
    const tova_pix other = MetaDoc_NewItem(&fTree, tova_pix_nil, TOVA_META_ITEM_ENTRY, tova_pix_nil);
    Link(other, "http://h/handheld", 16);
    Link(other, "http://h/all", 1);
    // Mask 128 shares no bit with the link made for 16, so the second link is taken although it
    // came later. There is no title, so the URL itself is the anchor's text.
    ASSERT_TRUE(MetaDoc_PresentItem(&fTree, other, 128, nullptr));
    EXPECT_EQ(Presented(other), "HEADER{<#ANCHOR >\n  \"http://h/all\"\n}");
}

TEST_F(MetaDocTest, APresentationWithoutMemoryFailsAndLeavesNoTitle)
{
    // Each failed presentation may leave part of its header in the tree, which
    // fails the whole transformation: only the answer and the title are checked.
    bool succeeded = false;
    // Each round lets a later allocation fail, until a presentation ends without reaching the
    // chosen one. If presenting took five allocations, rounds 1 to 5 would fail and round 6 would
    // end the loop.
    for (int n = 1; n < 100 && !succeeded; ++n) {
        SCOPED_TRACE(n);
        // The item and its texts are made before the failure is armed, so n counts only
        // allocations made from MetaDoc_PresentItem on.
        const tova_pix item = MetaDoc_NewItem(&fTree, tova_pix_nil, TOVA_META_ITEM_ENTRY, tova_pix_nil);
        Text(item, "T", TOVA_META_ROLE_TITLE);
        Text(item, "s", TOVA_META_ROLE_SUMMARY);
        TString title = tova_vhandle_nil;
        TovaFailAllocationAt(n);
        const bool ok = MetaDoc_PresentItem(&fTree, item, 1, &title);
        // The outcome is asked for before the zero below disarms the failure; with it disarmed,
        // the next round can build its item undisturbed.
        const bool failed = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        if (title)
            tova_std_vhandle_free(title);
        if (failed) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(title, tova_vhandle_nil);
        }
        succeeded = !failed && ok;
    }
    // This also catches a presentation that fails with no failure delivered, since the loop then
    // runs out without a success.
    EXPECT_TRUE(succeeded);
}

}  // namespace
