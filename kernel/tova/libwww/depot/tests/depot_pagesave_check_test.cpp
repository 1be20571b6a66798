// Saved-page archive: the check of the first item once an archive is read,
// and the owner's text slot.
#include <string>

#include "pagesave_archive_support.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/browser/tests/virus_checker_support.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charsetlib.h"

namespace {

// The checker stand-in: clean unless the body holds the marker, failing when told to.
struct StandIn {
    // Neither setting starts at a value the tests expect, so a checker that was never told one
    // fails the comparison.
    int32_t fType = -100;
    int32_t fSecond = -100;  // the second setting: the set the page is in
    // Counts failing calls too, as Check adds to it before it looks at fFail.
    int32_t fChecks = 0;
    bool fFail = false;
};
// The procedures receive only the checker itself, so they share their state here. SetUp resets it,
// and so does each row of the table test.
StandIn gStandIn;

void SetType(TVirusChecker*, int32_t type) { gStandIn.fType = type; }
void SetSecond(TVirusChecker*, int32_t value) { gStandIn.fSecond = value; }

// Answers 2 for a marked body, 0 for a clean one and -14 when told to fail. The marker counts only
// in a call flagged as the last, so a body given in several parts would be judged by its final
// part alone.
int32_t Check(TVirusChecker*, const void* data, int32_t length, tova_bool last, int32_t*)
{
    ++gStandIn.fChecks;
    if (gStandIn.fFail)
        return -14;
    const std::string body(static_cast<const char*>(data), size_t(length));
    return last && body.find("MARKED") != std::string::npos ? 2 : 0;
}

int32_t RefuseInit(TVirusChecker*) { return -14; }

// Japanese in UTF-8 without a label.
constexpr char kJapanese[] =
    "<html><body>\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e "
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e</body></html>";

class PageSaveCheckTest : public PageSaveArchiveTest {
protected:
    void SetUp() override
    {
        PageSaveArchiveTest::SetUp();
        gStandIn = StandIn{};
        fCheckers.fData.fSetTypeProc = SetType;
        fCheckers.fData.fSetLengthProc = SetSecond;
        fCheckers.fData.fCheckProc = Check;
        fFactory = fCheckers.Factory(true, true);
    }
    // The archive of a page and its picture, read back through a checking info: the last piece's answer.
    int32_t ReadChecked(const std::string& page)
    {
        Add("http://h/p", 10, page);
        // The picture carries the marker on purpose: a reader that checked more than the first
        // item would report a find even for a clean page.
        Add("http://h/a.gif", 14, "GIF89a MARKED too");
        const Bytes archive = Write(1024);
        TBrowserPageSaveInfo info;
        EXPECT_EQ(TBrowserPageSaveInfo_InitializeVirusCheck(&info, fFactory), 0);
        // The info was set up by the call above with its checker. The verdict is on the first
        // item, but it comes only with the answer to the last piece.
        const int32_t result = Read(&info, archive, 100, true);
        // Noted before Finalize, which ends the info's hold on its items.
        fReadItems = info.fItems;
        TBrowserPageSaveInfo_Finalize(&info);
        return result;
    }

    VirusCheckers fCheckers;
    const TVirusCheckerFactory* fFactory = nullptr;
    int32_t fReadItems = 0;
};

TEST_F(PageSaveCheckTest, TheFirstItemIsCheckedOnceTheArchiveIsRead)
{
    const struct {
        const char* fName;
        const char* fPage;
        bool fFail;
        int32_t fResult;
        int32_t fCharSet;  // told the checker as its second setting
    } rows[] = {
        {"clean", "<p>fine</p>", false, 0, TOVA_CHARSET_US_ASCII},
        {"found", "<p>MARKED</p>", false, kPageSave_VirusFound, TOVA_CHARSET_US_ASCII},
        {"the checker fails", "<p>fine</p>", true, kPageSave_VirusCheckFailed, TOVA_CHARSET_US_ASCII},
        {"a Japanese page", kJapanese, false, 0, TOVA_CHARSET_UTF_8},
    };
    // The guess of the page's set goes through the character-set library.
    ASSERT_TRUE(CharSetLib_Initialize());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // The previous row's items must go, or the old page would stay first and be the one
        // checked. Tidy releases what each item holds; clear() alone would only drop the
        // structures.
        for (TBrowserPageSaveItem& item : fItems)
            TBrowserPageSaveItem_Tidy(&item, tova_true, tova_false);
        fItems.clear();
        gStandIn = StandIn{};
        gStandIn.fFail = row.fFail;
        EXPECT_EQ(ReadChecked(row.fPage), row.fResult);
        EXPECT_EQ(fReadItems, 2) << "the items are read all the same";
        // A page longer than one 100-byte piece is still checked in a single call, on the
        // assembled body.
        EXPECT_EQ(gStandIn.fChecks, 1) << "only the first item, whole, once";
        EXPECT_EQ(gStandIn.fType, 10) << "told the first item's type";
        EXPECT_EQ(gStandIn.fSecond, row.fCharSet) << "and the set guessed for it";
    }
    // Matches the Initialize before the loop, once every row has guessed its set.
    CharSetLib_Finalize();
}

TEST_F(PageSaveCheckTest, WithoutAFactoryNothingIsCheckedAndAFactoryThatFailsSaysSo)
{
    Add("http://h/p", 10, "<p>MARKED</p>");
    const Bytes archive = Write(1024);
    TBrowserPageSaveInfo info;
    EXPECT_EQ(TBrowserPageSaveInfo_InitializeVirusCheck(&info, nullptr), 0);
    EXPECT_EQ(Read(&info, archive, 1024, true), 0) << "no checker: read as it is";
    TBrowserPageSaveInfo_Finalize(&info);
    EXPECT_EQ(gStandIn.fChecks, 0);

    // The factory was made in SetUp, yet this later change takes effect: it uses the shared data
    // when a checker is made.
    fCheckers.fData.fInitProc = RefuseInit;
    EXPECT_EQ(TBrowserPageSaveInfo_InitializeVirusCheck(&info, fFactory), kPageSave_VirusCheckFailed);
    // A checker that could not be set up is not left in the info, which can still be finalized as
    // usual.
    EXPECT_EQ(info.fVirusChecker, nullptr);
    TBrowserPageSaveInfo_Finalize(&info);
}

struct TextChanges {
    int32_t fAsked = 0;
    bool fRefuse = false;
};
TextChanges gChanges;

// Counts every question, refused or not, so the test can tell a change that was turned down from
// one never asked about.
tova_bool AskChange(TBrowserPageSaveInfo*, TFixedString, TFixedString)
{
    ++gChanges.fAsked;
    return gChanges.fRefuse ? tova_false : tova_true;
}

TEST_F(PageSaveCheckTest, TheTextSlotChangesOnlyThroughItsProcedureAndGoesWithTheInfo)
{
    gChanges = TextChanges{};
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    info.fTextChangeProc = AskChange;
    ASSERT_TRUE(TBrowserPageSaveInfo_SetText(&info, "first", 5));
    EXPECT_EQ(Text(info.fText), "first");
    EXPECT_EQ(gChanges.fAsked, 1);
    // Setting equal text succeeds without asking the procedure, so the count stays at 1.
    EXPECT_TRUE(TBrowserPageSaveInfo_SetText(&info, "first", 5));
    EXPECT_EQ(gChanges.fAsked, 1) << "the same text changes nothing";
    gChanges.fRefuse = true;
    // A refusal comes back to the caller as false, unlike the unchanged text above, which counts
    // as success.
    EXPECT_FALSE(TBrowserPageSaveInfo_SetText(&info, "second", 6));
    EXPECT_EQ(Text(info.fText), "first") << "a refused change keeps the old text";
    gChanges.fRefuse = false;
    EXPECT_TRUE(TBrowserPageSaveInfo_SetText(&info, "second", 6));
    EXPECT_EQ(Text(info.fText), "second");
    // The tank's end check finds the slot's string gone with the info.
    TBrowserPageSaveInfo_Finalize(&info);
    EXPECT_EQ(info.fText, tova_handle_nil);
}

}  // namespace
