// Saved-page archive: the alias table of the URLs an item was first asked
// by, and its alias blocks written and read back.
#include <string>

#include "pagesave_archive_support.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_browser.h"

namespace {

// Every test gets a fresh tree, URL scheme info and alias table, plus the procedures record that
// binds the first two to a page-save info. Tests reach the table through S(), which makes and
// keeps the strings, and Of(), which turns an answer into comparable text.
class PageSaveAliasTest : public PageSaveArchiveTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first. The tree and the scheme info must stand before the last
        // two calls, which are handed their addresses.
        PageSaveArchiveTest::SetUp();
        ASSERT_TRUE(TTree_Initialize(&fTree));
        ASSERT_TRUE(URLSchemeInfo_Initialize(&fURLs, nullptr));
        TPageSaveProcs_Initialize(&fProcs, &fTree, &fURLs, nullptr);
        TAliasURLTable_Initialize(&fTable, &fURLs, &fTree);
    }
    void TearDown() override
    {
        // Teardown runs backwards: the table is emptied while its tree, its scheme info and the
        // test's strings still exist, and the base fixture goes last.
        TAliasURLTable_Clear(&fTable);
        for (TFixedString s : fStrings)
            (void)TFixedString_Delete(s);
        URLSchemeInfo_Finalize(&fURLs);
        TTree_Finalize(&fTree);
        PageSaveArchiveTest::TearDown();
    }
    // The fixture owns what this returns, so callers never delete it. Each call adds an entry to
    // fStrings, even for text used before, and TearDown deletes every entry once.
    TFixedString S(const char* text)
    {
        fStrings.push_back(FixedString_NewCS(text));
        return fStrings.back();
    }
    // A nil string becomes "(none)", so a lookup that finds nothing can be compared, and printed
    // on failure, like any other answer.
    static std::string Of(TFixedString s) { return s ? Text(s) : "(none)"; }

    TTree fTree{};
    URLSchemeInfo fURLs{};
    TPageSaveProcs fProcs{};
    TAliasURLTable fTable{};
    std::vector<TFixedString> fStrings;
};

TEST_F(PageSaveAliasTest, AliasesAreFoundByTheirURLInOrderAndTheURLByItsAlias)
{
    // One primary gets three aliases in a known order: two of type 1, then one of type 2. The
    // lookups below depend on that order.
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/new.gif"), S("http://h/old.gif"), 1));
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/new.gif"), S("http://h/older.gif"), 1));
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/new.gif"), S("http://h/other"), 2));
    // Adding a pair the table already has succeeds without a second entry. A repeat kept at the
    // end would come back as the alias after older.gif at the type 1 lookup below, which expects
    // none.
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/new.gif"), S("http://h/old.gif"), 1)) << "once only";
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/b"), S("http://h/a"), 1));

    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&fTable, S("http://h/new.gif"))), "http://h/old.gif");
    // The type is read and written by FindAlias: it goes in as the filter. The alias passed in is
    // the place to go on from, so old.gif with type 1 gives older.gif, the next one of that type.
    int32_t type = 1;
    EXPECT_EQ(Of(TAliasURLTable_FindAlias(&fTable, S("http://h/new.gif"), S("http://h/old.gif"), &type)),
              "http://h/older.gif");
    EXPECT_EQ(Of(TAliasURLTable_FindAlias(&fTable, S("http://h/new.gif"), S("http://h/older.gif"), &type)), "(none)")
        << "the one of type 2 is not of type 1";
    type = TOVA_ALIAS_URL_TYPE_ALL;
    EXPECT_EQ(Of(TAliasURLTable_FindAlias(&fTable, S("http://h/new.gif"), S("http://h/older.gif"), &type)),
              "http://h/other");
    EXPECT_EQ(type, 2) << "any type: the type found is told";
    // The call before left 2 here, so the "all" filter has to be set again or this search would
    // look for type 2 alone.
    type = TOVA_ALIAS_URL_TYPE_ALL;
    EXPECT_EQ(Of(TAliasURLTable_FindAlias(&fTable, S("http://h/new.gif"), S("http://h/other"), &type)), "(none)");
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&fTable, S("http://h/none"))), "(none)");

    // Starting from 0 shows that the 2 checked below was written by FindPrimary and is not left
    // from an earlier search.
    type = 0;
    EXPECT_EQ(Of(TAliasURLTable_FindPrimary(&fTable, S("http://h/other"), &type)), "http://h/new.gif");
    EXPECT_EQ(type, 2);
    EXPECT_EQ(Of(TAliasURLTable_FindPrimary(&fTable, S("http://h/a"), nullptr)), "http://h/b");
    // new.gif has aliases but is nobody's alias, so the reverse lookup finds nothing. The null
    // type pointer is allowed when the caller does not want the type.
    EXPECT_EQ(Of(TAliasURLTable_FindPrimary(&fTable, S("http://h/new.gif"), nullptr)), "(none)");

    // Cleared, the table holds nothing and takes aliases again.
    TAliasURLTable_Clear(&fTable);
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&fTable, S("http://h/new.gif"))), "(none)");
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/b"), S("http://h/a"), 1));
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&fTable, S("http://h/b"))), "http://h/a");
}

// The same address written another way (the scheme's and host's case, the
// scheme's own port) is the same URL to every lookup of the table.
TEST_F(PageSaveAliasTest, URLsAreTheSameByTheirPartsNotByTheirText)
{
    // Only two aliases are left after these four calls, /a and then /c, both under one primary.
    // All four report success, as an alias that need not be kept is no error.
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/b"), S("http://h/a"), 1));
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/b"), S("http://H:80/a"), 1)) << "the same alias once";
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("HTTP://H:80/b"), S("http://h/c"), 1)) << "the same primary";
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, S("http://h/b"), S("http://H:80/b"), 1)) << "the URL itself, not kept";

    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&fTable, S("http://H:80/b"))), "http://h/a");
    int32_t type = TOVA_ALIAS_URL_TYPE_ALL;
    EXPECT_EQ(Of(TAliasURLTable_FindAlias(&fTable, S("http://h/b"), S("http://h/a"), &type)), "http://h/c");
    EXPECT_EQ(Of(TAliasURLTable_FindPrimary(&fTable, S("HTTP://h/a"), nullptr)), "http://h/b");
    EXPECT_EQ(Of(TAliasURLTable_FindPrimary(&fTable, S("http://h/b"), nullptr)), "(none)");
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&fTable, S("http://h:8080/b"))), "(none)") << "another port";
}

// The table finds a URL by its hash first: two URLs of one hash are still
// two entries, each with its own aliases.
TEST_F(PageSaveAliasTest, URLsOfOneHashAreStillToldApart)
{
    // These two paths were picked because their hashes are equal. Should the hash function change,
    // the assertion below stops the test, and another colliding pair must be found for it to mean
    // anything.
    const TFixedString a = S("http://h/p1481.gif"), b = S("http://h/p1876.gif");
    ASSERT_EQ(TURLString_HashUU(&fURLs, a, 0x7F), TURLString_HashUU(&fURLs, b, 0x7F)) << "the paths' hashes meet";
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, a, S("http://h/a-asked"), 1));
    ASSERT_TRUE(TAliasURLTable_Add(&fTable, b, S("http://h/b-asked"), 1));
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&fTable, S("http://h/p1481.gif"))), "http://h/a-asked");
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&fTable, S("HTTP://H:80/p1876.gif"))), "http://h/b-asked");
    int32_t type = TOVA_ALIAS_URL_TYPE_ALL;
    // The search ends after a's only alias and does not run on into b's, although both entries
    // share a hash.
    EXPECT_EQ(Of(TAliasURLTable_FindAlias(&fTable, a, S("http://h/a-asked"), &type)), "(none)");
}

// With neither tree nor scheme info, Add still answers true but keeps nothing, so callers need no
// special case. Lookup and Clear must cope with such a table too.
TEST_F(PageSaveAliasTest, ATableWithoutATreeTakesNothing)
{
    TAliasURLTable bare{};
    TAliasURLTable_Initialize(&bare, nullptr, nullptr);
    EXPECT_TRUE(TAliasURLTable_Add(&bare, S("http://h/b"), S("http://h/a"), 1));
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&bare, S("http://h/b"))), "(none)");
    TAliasURLTable_Clear(&bare);
}

// A weighted count: 1 for an original alias and 100 for any other type. A total of 1 therefore
// means exactly one call, of the right type. It is global, so the test sets it to 0 before
// reading.
int32_t gAliasesTold = 0;
void TellAlias(TBrowserPageSaveInfo*, TFixedString, TFixedString, int32_t type)
{
    gAliasesTold += type == TOVA_ALIAS_URL_TYPE_ORIGINAL ? 1 : 100;
}

TEST_F(PageSaveAliasTest, AnItemsFirstOriginalIsItsAliasBlockAndComesBackInTheTable)
{
    Add("http://h/p", 10, "<img src=old.gif>");
    Add("http://h/new.gif", 14, "GIF89a");
    TBrowserPageSaveInfo writer;
    TBrowserPageSaveInfo_InitializeWithProcs(&writer, &fProcs);
    // The writer only borrows the fixture's vector. No item may be added while it does, since
    // growth could move the array, and Unborrow must come before the writer goes away.
    writer.fItem = fItems.data();
    writer.fItems = int32_t(fItems.size());
    ASSERT_TRUE(TAliasURLTable_Add(&writer.fAliases, fItems[1].fURL, S("http://h/old.gif"), 1));
    // Asking for the size does not move the writer on: the loop below still gets the archive from
    // its first byte.
    const int32_t size = TBrowserPageSaveInfo_Serialize(&writer, kPageSave_Part, nullptr, 0);
    Bytes archive;
    char piece[64];
    // The loop ends on 0 at the end of the archive, and also on a negative answer; the size
    // comparison after it would show such an early stop.
    for (int32_t n; (n = TBrowserPageSaveInfo_Serialize(&writer, kPageSave_Part, piece, int32_t(sizeof piece))) > 0;)
        archive.append(piece, size_t(n));
    EXPECT_EQ(int32_t(archive.size()), size) << "the size asked for counts the alias block";
    Unborrow(&writer);
    // The second record's alias length word, then its URL and alias blocks.
    const size_t second = 12 + 52 + 10 + 17;
    EXPECT_EQ(archive.substr(second + 8, 4), Word(16));
    EXPECT_EQ(archive.substr(second + 52, 32), "http://h/new.gifhttp://h/old.gif");

    TBrowserPageSaveInfo reader;
    TBrowserPageSaveInfo_InitializeWithProcs(&reader, &fProcs);
    gAliasesTold = 0;
    // The procedure must be in place before the first bytes are read, as aliases are told during
    // reading.
    reader.fAliasProc = TellAlias;
    // Pieces of 7 bytes cut the 16-byte alias block, so it has to be put together before it can
    // enter the table.
    ASSERT_EQ(Read(&reader, archive, 7, true), 0);
    EXPECT_EQ(gAliasesTold, 1) << "the alias read back is told once";
    ASSERT_EQ(reader.fItems, 2);
    // The reader's own table is asked with the URL it read. The first item had an alias length of
    // 0 and so has no entry.
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&reader.fAliases, reader.fItem[1].fURL)), "http://h/old.gif");
    EXPECT_EQ(Of(TAliasURLTable_FirstOriginal(&reader.fAliases, reader.fItem[0].fURL)), "(none)");
    TBrowserPageSaveInfo_Finalize(&reader);
}

}  // namespace
