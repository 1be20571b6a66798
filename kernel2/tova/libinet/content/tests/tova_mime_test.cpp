// MIME registry: the built-in table, registered types, lookups and the
// guesses from a body's first bytes.
#include <string>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Gives each test an empty registry inside a tree of its own. The tree is made first because the
// registry is built in it, and taken down last for the same reason.
class Tova2MIMETest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes gtest skip the test body, but TearDown still runs, so it can
        // meet a tree or registry that was never fully started.
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TTree_Init(&fTree));
        ASSERT_TRUE(MIMEInfo_Init(&fInfo, &fTree));
    }
    void TearDown() override
    {
        // The registry has to go while its tree is still there; only then is the storage behind
        // the tree released.
        MIMEInfo_Finalize(&fInfo);
        TSpecArray_Release(&fTree.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }
    // The lookup takes a counted string, so the length is worked out here, without the terminator.
    // The result is an id, or -1 when nothing matches.
    int32_t Find(const char* text, int32_t mode)
    {
        return MIMEInfo_IDFindByX(&fInfo, text, int32_t(std::char_traits<char>::length(text)), mode);
    }
    // Value-initialized, so that TearDown finds zeroed members when SetUp stopped early.
    TTree fTree{};
    MIMEInfo fInfo{};
};

TEST_F(Tova2MIMETest, KnowsTheBuiltInTypes)
{
    struct Row {
        int32_t fID;
        const char* fName;
        const char* fExtension;  // one of its extensions, nil for none
        uint32_t fFlags;
    };
    // A sample of the table rather than the whole of it. "HTM" and "JPG" are in upper case on
    // purpose: extensions, like names, are matched without regard to case.
    const Row rows[] = {
        {0, "text/html", "HTM", 0x9},
        {2, "image/jpeg", "JPG", 0x2},
        {11, "application/xhtml+xml", "xhtml", 0xD},
        {13, "application/x-www-form-urlencoded", nullptr, 0x1},
        {17, "audio/mpeg", "mp3", 0},
        {25, "video/x-mng", "mng", 0x2},
        {29, "application/pdf", "pdf", 0},
        {38, "text/vnd.wap.wml", "wml", 0x15},
        {42, "application/vnd.wap.wmlc", "wmlc", 0x14},
        {43, "application/vnd.oma.drm.message", nullptr, 0x60},
        {48, "multipart/related", nullptr, 0x40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, row.fID), row.fName);
        // The third argument is a mask. All ones return the full flag word, while a single flag
        // returns just that bit.
        EXPECT_EQ(MIMEInfo_IDFlags(&fInfo, row.fID, 0xFFFFFFFF), row.fFlags);
        // Being text is bit 0 of the flags: 0xD for application/xhtml+xml has it, 0x14 for
        // application/vnd.wap.wmlc has not.
        EXPECT_EQ(MIMEInfo_IDIsText(&fInfo, row.fID), (row.fFlags & 1) != 0);
        std::string upper = row.fName;
        // Only a to z are moved, 'a' (97) to 'A' (65) for instance; '/', '.', '+', '-' and digits
        // have to stay, or the name would no longer match.
        for (char& c : upper)
            c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        EXPECT_EQ(Find(upper.c_str(), TOVA_MIMEFIND_NAME), row.fID);
        if (row.fExtension) {
            EXPECT_EQ(Find(row.fExtension, TOVA_MIMEFIND_EXTENSION), row.fID);
        }
    }
    // The first type in id order whose list holds the extension wins.
    EXPECT_EQ(Find("html", TOVA_MIMEFIND_EXTENSION), 0);
    EXPECT_EQ(Find("js", TOVA_MIMEFIND_EXTENSION), 8);
    EXPECT_EQ(Find("wbxml", TOVA_MIMEFIND_EXTENSION), 41);
    // Extensions match as whole words: "jp" is only the beginning of "jpg". The same holds for
    // names in the next check, where the last letter of text/html is left off.
    EXPECT_EQ(Find("jp", TOVA_MIMEFIND_EXTENSION), -1);
    EXPECT_EQ(Find("text/htm", TOVA_MIMEFIND_NAME), -1);
    // A known name finds nothing under mode 2, so an unknown mode is a miss and not a fallback to
    // the name search.
    EXPECT_EQ(Find("text/html", 2), -1);
}

TEST_F(Tova2MIMETest, UnknownIDsReadAsContentUnknown)
{
    // One id from each gap: negative, just above 48 (which the table test still finds), just below
    // 10000, and in the automatic range with nothing registered.
    for (int32_t id : {-1, 49, 9999, 20005}) {
        SCOPED_TRACE(id);
        EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, id), "content/unknown");
        EXPECT_EQ(MIMEInfo_IDFlags(&fInfo, id, 0xFFFFFFFF), 0u);
    }
}

TEST_F(Tova2MIMETest, RegisteredTypesFollowTheBuiltInOnes)
{
    // An id given by the caller comes back unchanged, while -1 asks for the next automatic one:
    // 20001 first, then 20002. Extensions are one string of words parted by blanks, nil for none.
    EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, "application/x-own", "own OWN2", 10000, 0x1), 10000);
    EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, "application/x-auto", "aut", -1, 0x2), 20001);
    EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, "application/x-auto2", nullptr, -1, 0), 20002);
    // A built-in id again: found by name and extension, read by id as built in.
    EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, "image/pjpeg", "pjpg", TOVA_MIME_IMAGE_JPEG, 0x2), 2);
    EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, "text/x-low", nullptr, 500, 0x1), 500);
    EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, "text/x-html", nullptr, 0, 0x9), 0);
    // A second registration of an id: the first entry answers for it.
    EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, "application/x-own-again", "again", 10000, 0), 10000);

    EXPECT_EQ(Find("Application/X-Own", TOVA_MIMEFIND_NAME), 10000);
    // The second word of "own OWN2", found in the other case.
    EXPECT_EQ(Find("own2", TOVA_MIMEFIND_EXTENSION), 10000);
    EXPECT_EQ(Find("AUT", TOVA_MIMEFIND_EXTENSION), 20001);
    EXPECT_EQ(Find("image/pjpeg", TOVA_MIMEFIND_NAME), 2);
    EXPECT_EQ(Find("pjpg", TOVA_MIMEFIND_EXTENSION), 2);
    EXPECT_EQ(Find("text/x-low", TOVA_MIMEFIND_NAME), 500);
    // Both entries for 10000 stay in the registry: the later one is still found by its own
    // extension, although the id reads as the earlier one.
    EXPECT_EQ(Find("again", TOVA_MIMEFIND_EXTENSION), 10000);

    EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, 10000), "application/x-own");
    // The flag comes from the first entry, registered with 0x1; the second one for this id has 0.
    EXPECT_TRUE(MIMEInfo_IDIsText(&fInfo, 10000));
    EXPECT_EQ(MIMEInfo_IDFlags(&fInfo, 20001, TOVA_MIMEFLAG_IMAGE), TOVA_MIMEFLAG_IMAGE);
    EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, 2), "image/jpeg");
    // Below 10000 only the built-in table answers by id.
    EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, 500), "content/unknown");
    // This looks at registered entries alone, so it sees 500 where the lookup by id does not.
    // 20003 was never handed out, as the automatic ids stopped at 20002.
    EXPECT_TRUE(MIMEInfo_FindRegistered(&fInfo, 500));
    EXPECT_FALSE(MIMEInfo_FindRegistered(&fInfo, 20003));

    MIMEEntry entry{};
    MIMEInfo_EntryByID(&fInfo, 20001, &entry);
    EXPECT_EQ(entry.fID, 20001);
    // The length counts the characters without the terminator: 12 for "application/" and 6 for
    // "x-auto".
    EXPECT_EQ(entry.fNameLength, 18);
    EXPECT_STREQ(entry.fExtensions, "aut");
}

TEST_F(Tova2MIMETest, RegistryWithoutRootKnowsOnlyTheBuiltInTypes)
{
    // Zeroed and never initialized, so it has no root: registering fails and its lookups see the
    // built-in types only. A nil registry is accepted as well, as the image/png lookup shows.
    MIMEInfo none{};
    EXPECT_EQ(MIMEInfo_RegisterWithFlag(&none, "a/b", nullptr, -1, 0), -1);
    EXPECT_EQ(MIMEInfo_IDFindByX(&none, "a/b", 3, TOVA_MIMEFIND_NAME), -1);
    EXPECT_EQ(MIMEInfo_IDFindByX(nullptr, "image/png", 9, TOVA_MIMEFIND_NAME), 3);
    {
        // Counts the asserts raised in this block. Two refused calls must give two, one for the
        // name of 32767 characters and one for the id 32767.
        TovaExpectAsserts asserts;
        const std::string long_name(32767, 'x');
        EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, long_name.c_str(), nullptr, -1, 0), -1);
        EXPECT_EQ(MIMEInfo_RegisterWithFlag(&fInfo, "a/b", nullptr, 32767, 0), -1);
        EXPECT_EQ(asserts.Count(), 2u);
    }
    EXPECT_STREQ(MIMEInfo_IDToCS(nullptr, 20001), "content/unknown");
    // The first lambda tells whether the registration worked; the second checks after a failed try
    // that no half-made entry can be found.
    Tova2FailEachAllocation([&] { return MIMEInfo_RegisterWithFlag(&fInfo, "a/b", nullptr, -1, 0) >= 0; }, [&] {
        EXPECT_EQ(Find("a/b", TOVA_MIMEFIND_NAME), -1);
    });
    // Still the first automatic id, so neither the refused calls nor the tries that ran out of
    // memory used up a number.
    EXPECT_EQ(Find("a/b", TOVA_MIMEFIND_NAME), 20001);
}

TEST_F(Tova2MIMETest, ARegistryThatCouldNotStartEndsQuietly)
{
    // A separate tree, because the fixture's already holds a registry and its item count could not
    // be expected to fall to 0.
    TTree tree{};
    ASSERT_TRUE(TTree_Init(&tree));
    MIMEInfo info{};
    Tova2FailEachAllocation([&] { return MIMEInfo_Init(&info, &tree) != 0; }, [&] {
        EXPECT_FALSE(info.fRoot);
        // Finalizing after a failed start must be harmless and leave the structure fit for the
        // next try, which uses the same info and tree.
        MIMEInfo_Finalize(&info);
    });
    MIMEInfo_Finalize(&info);
    EXPECT_EQ(tree.fBag.fItems, 0);
    TSpecArray_Release(&tree.fBag.fNode);
}

TEST_F(Tova2MIMETest, MatchesExtensionWords)
{
    // The list has a leading and a trailing blank, a tab and a double space, so that each kind of
    // gap between words is met.
    const MIMEEntry entry = {"x/y", 0, 10000, 3, " a\tbb  ccc ", 0};
    for (const char* word : {"a", "BB", "ccc"})
        EXPECT_TRUE(MIMEInfo_EntryHasExtension(&entry, word, int32_t(std::char_traits<char>::length(word)))) << word;
    // Part of a word, two words with their blank, and the empty word, which the double space must
    // not satisfy.
    for (const char* word : {"b", "cc", "a bb", ""})
        EXPECT_FALSE(MIMEInfo_EntryHasExtension(&entry, word, int32_t(std::char_traits<char>::length(word)))) << word;
}

TEST(Tova2MIMEGuessTest, GuessesMarkupRoots)
{
    struct Row {
        const char* fText;
        int32_t fType;
    };
    // An XML declaration turns <html> into 11, where a bare one gives 0; "<?xmlx" does not count
    // as a declaration. A DOCTYPE with an unknown name is -1, but text in which no known markup is
    // found is -2. DOCTYPE itself must be in upper case, while the names after it and the tags may
    // be in either.
    const Row rows[] = {
        {"  <?xml version=1.0?><html>", 11},
        {"<?xml version=1.0?><!DOCTYPE svg>", 6},
        {"<?xml version=1.0?><wml>", 38},
        {"<?xmlx<html>", 0},
        {"<!DOCTYPE html>", 0},
        {"<!DOCTYPE  HTML PUBLIC>", 0},
        {"<!DOCTYPE wml>", 38},
        {"<!DOCTYPE foo>", -1},
        {"<!doctype html>", -2},
        {"\r\n<HEAD><BODY>", 0},
        {"<p>text<Html", 0},
        {"<WML>", 38},
        {"a < b", -2},
        {"<", -2},
        {"no markup", -2},
        {"", -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fText);
        EXPECT_EQ(MIMEInfo_GuessMarkupType(row.fText, int32_t(std::char_traits<char>::length(row.fText))), row.fType);
    }
}

TEST(Tova2MIMEGuessTest, GuessesSignatures)
{
    struct Row {
        const char* fName;
        // A std::string keeps its length, which the mpeg row needs: its first two bytes are zero,
        // and a plain C string would end there.
        std::string fBytes;
        int32_t fType;
    };
    const std::string png("\x89PNG\r\n\x1A\n", 8);
    // Eight bytes are too few to decide, even with a full PNG signature, and give -2; with a ninth
    // the answer is a type, or -1 for no match. The fourth JPEG byte counts too: 0xE0 and 0xC0
    // pass, 0x10 does not.
    const Row rows[] = {
        {"png of 8 bytes", png, -2},
        {"png", png + "x", 3},
        {"mng", std::string("\x8AMNG\r\n\x1A\nx", 9), 25},
        {"gif89a", "GIF89a...", 1},
        {"gif87a", "GIF87a...", 1},
        {"gif88a", "GIF88a...", -1},
        {"jpeg", std::string("\xFF\xD8\xFF\xE0.....", 9), 2},
        {"jpeg C0", std::string("\xFF\xD8\xFF\xC0.....", 9), 2},
        {"not jpeg", std::string("\xFF\xD8\xFF\x10.....", 9), -1},
        {"mpeg", std::string("\x00\x00\x01\xBA.....", 9), 22},
        {"bmp", "BM.......", 5},
        {"gzip", std::string("\x1F\x8B.......", 9), 35},
        {"text", "plain text", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(MIMEInfo_GuessImageType(row.fBytes.data(), int32_t(row.fBytes.size())), row.fType);
    }
}

TEST(Tova2MIMEGuessTest, SniffsByTheDeclaredType)
{
    const std::string gif = "GIF89a....";
    const std::string html = "<html><body>";
    // Six bytes, too few for the image guess, while the twelve of html are enough. That difference
    // separates the second and third rows below.
    const std::string short_html = "<html>";
    struct Row {
        const char* fName;
        const std::string* fBytes;
        uint32_t fFlags;
        int32_t fDeclared;
        int32_t fType;
    };
    // With 0x20 alone the signature decides: html gives -1, but short_html is undecided as an
    // image and goes on to the markup guess. Without it, a declared type gives way only if it is
    // an image type and the bytes show another image.
    const Row rows[] = {
        {"an image load takes the signature", &gif, 0x20, TOVA_MIME_TEXT_HTML, TOVA_MIME_IMAGE_GIF},
        {"an image load of markup finds no image", &html, 0x20, -1, -1},
        {"an undecided image load goes on", &short_html, 0x20, -1, TOVA_MIME_TEXT_HTML},
        {"flag 0x40 too is no image load", &gif, 0x60, TOVA_MIME_TEXT_PLAIN, TOVA_MIME_TEXT_PLAIN},
        {"undeclared markup", &html, 0, -1, TOVA_MIME_TEXT_HTML},
        {"undeclared image", &gif, 0, -1, TOVA_MIME_IMAGE_GIF},
        {"a registered type stays", &gif, 0, 10000, 10000},
        {"a text type stays", &gif, 0, TOVA_MIME_TEXT_CSS, TOVA_MIME_TEXT_CSS},
        {"an image type takes the signature", &gif, 0, TOVA_MIME_IMAGE_PNG, TOVA_MIME_IMAGE_GIF},
        {"an image type without one stays", &html, 0, TOVA_MIME_IMAGE_PNG, TOVA_MIME_IMAGE_PNG},
        {"another type stays", &html, 0, TOVA_MIME_PDF, TOVA_MIME_PDF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(MIMEInfo_SniffIDByData(row.fBytes->data(), int32_t(row.fBytes->size()), row.fFlags, row.fDeclared),
                  row.fType);
    }
    // One byte leaves both guesses undecided; the caller gets the declared -1 back, not the inner
    // -2.
    EXPECT_EQ(MIMEInfo_SniffIDByData("x", 1, 0, -1), -1);
}

TEST(Tova2MIMEGuessTest, FormBoundaryLines)
{
    EXPECT_STREQ(MIMEInfo_FormBoundaryLine(tova_false), "-----------------------------3943144700513\r\n");
    // The closing line differs only in the two dashes before its line break, which end a multipart
    // body.
    EXPECT_STREQ(MIMEInfo_FormBoundaryLine(tova_true), "-----------------------------3943144700513--\r\n");
}

}  // namespace
