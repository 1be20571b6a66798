// The animation parameters into the generated page's object and back out of
// a saved page, over the real page maker, pane records and saved pages.
#include "package/brek2/package/tova_brek2_animpage.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "package/brek2/package/tests/tova_brek2_anim_test_support.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/tova/libtova/clib/tova_clib_memory.h"
#include "package/brek2/package/tova_brek2_content.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_save_content.h"
#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page_fixture.h"

namespace tova2 {
namespace {

// A host parameter list of name and value pairs.
using brek2_anim_test::List;
using brek2_anim_test::Slice;

// Follows the animation parameters of a pane through their whole round: from the pane's local
// record into `param` children of the generated object, into a saved archive as a second item, and
// back into the pane's record. The first fixture uses a real page maker. The second links a
// browser, window and pane by hand and feeds them archives built from strings, and the third
// extends it by saving a window with the package's procedures. A saved record is found again only
// once its item or content has been retyped, so the order of retyping, making the contents and
// reading matters throughout.
class Brek2ParamChildrenTest : public PageMakerTest {
protected:
    void SetUp() override
    {
        PageMakerTest::SetUp();
        Open();
    }
    void TearDown() override
    {
        // The node lives in the browser's tree, so it is removed while the page and its browser
        // still exist.
        TBrowser_RemoveLocalParamNode(fPage.fBrowser.get(), fPage.fPane->fPaneLocalParams);
        PageMakerTest::TearDown();
    }
    // A fresh page with an object.
    void Open()
    {
        // The page's browser has its local-parameter tree but no root in it.
        TBrowser* browser = fPage.fBrowser.get();
        // The root is made once per browser, and an Open that finds one hangs the pane's node
        // under it.
        if (!browser->fRoot)
            browser->fRoot = TTree_AddZeroNode(&browser->fLocalParams, int32_t(sizeof(TLocalParamRecord)));
        // The parameters are stored under this node, so it must exist before a test calls
        // TBrowser_BREK2_StoreAnimationParams.
        fPage.fPane->fPaneLocalParams = TBrowser_AddLocalParamNode(browser, browser->fRoot);
        ASSERT_TRUE(fPage.fPane->fPaneLocalParams);
        // The paragraph inside the object shows that existing children stay and that the new ones
        // come after them.
        ASSERT_TRUE(fPage.Parse("<body><object data='a.swf'><p>x</p></object></body>"));
        ASSERT_TRUE(fPage.Start());
        fObject = fPage.Element("object");
        ASSERT_TRUE(fObject);
    }
    // The object's children: a `param` as name=value, other elements by name.
    std::string Children()
    {
        TPageOutline* outline = &fPage.fOutline;
        std::string out;
        for (tova_pix child = TTree_FirstChild(&outline->fTree, fObject); child;
             child = TTree_Next(&outline->fTree, child)) {
            if (!out.empty()) out += " ";
            // Text and other children that are no elements add no name, so the expected strings
            // list elements alone.
            if (TPageOutline_KindOf(outline, child) != TOVA_OUTLINE_TYPEID_ELEMENT) continue;
            out += TOutlineItem_GetHTMLElementInfo(outline, child)->fToken.fName;
            // The name opens the bracket and the value closes it: bgcolor and #ffffff become
            // "param[bgcolor=#ffffff]". An element with neither attribute, such as the paragraph,
            // stays a bare name.
            for (const char* attr : {"name", "value"}) {
                int32_t offset = -1, length = 0;
                if (!TOutlineItem_FindAttr(outline, child, attr, int32_t(std::strlen(attr)), -1, cTova_LangAnonymous,
                                           &offset, &length))
                    continue;
                // The offset counts into the outline's text, which is locked just long enough to
                // copy the attribute out.
                const char* text = TPageOutline_LockText(outline);
                out += (attr[0] == 'n' ? "[" : "=") + std::string(text + offset, size_t(length)) +
                       (attr[0] == 'n' ? "" : "]");
                TPageOutline_UnlockText(outline);
            }
        }
        return out;
    }
    tova_pix fObject = tova_pix_nil;
};

TEST_F(Brek2ParamChildrenTest, ThePaneRecordBecomesParamsInFieldOrder)
{
    struct Case {
        List fList;
        const char* fChildren;
    };
    // The host gives quality first, yet the children come as bgcolor, loop, quality. An empty
    // value still makes a child, while a name outside these three, such as menu, makes none.
    const Case cases[] = {
        {List{{"quality", "high"}, {"bgcolor", "#ffffff"}, {"loop", "false"}},
         "p param[bgcolor=#ffffff] param[loop=false] param[quality=high]"},
        {List{{"loop", ""}}, "p param[loop=]"},
        {List{{"menu", "true"}}, "p"},
    };
    for (const Case& c : cases) {
        // The old pane's node must go before Fresh replaces the page, since TearDown removes just
        // the node of the last pane.
        TBrowser_RemoveLocalParamNode(fPage.fBrowser.get(), fPage.fPane->fPaneLocalParams);
        ASSERT_TRUE(Fresh());
        Open();
        ASSERT_TRUE(TBrowser_BREK2_StoreAnimationParams(fPage.fBrowser.get(), fPage.fPane.get(), &c.fList.fList));
        EXPECT_TRUE(TBrowser_BREK2_AddParamChildren(&fPage.fMaker, fObject, nullptr));
        EXPECT_EQ(Children(), c.fChildren);
    }
}

TEST_F(Brek2ParamChildrenTest, APaneWithoutRecordAddsNothing)
{
    // Having nothing to add counts as success, which keeps it apart from the zero answered when
    // memory runs out.
    EXPECT_TRUE(TBrowser_BREK2_AddParamChildren(&fPage.fMaker, fObject, nullptr));
    EXPECT_EQ(Children(), "p");
}

TEST_F(Brek2ParamChildrenTest, OutOfMemoryAnswersZeroAndLeaksNothing)
{
    List list{{"bgcolor", "red"}, {"quality", "low"}};
    ASSERT_TRUE(TBrowser_BREK2_StoreAnimationParams(fPage.fBrowser.get(), fPage.fPane.get(), &list.fList));
    // The record is stored before the failures begin, so they hit the adding of the children and
    // not the storing.
    Tova2FailEachAllocation([&] { return TBrowser_BREK2_AddParamChildren(&fPage.fMaker, fObject, nullptr) != 0; },
                            [] {});
}

// ---- Saved pages ------------------------------------------------------------------------

std::string Word(int32_t value)
{
    // Writes the low byte first, so 2 becomes 02 00 00 00. The string is made with an explicit
    // length because most such words contain zero bytes.
    uint8_t at[4];
    tova_put_le32(at, uint32_t(value));
    return std::string(reinterpret_cast<char*>(at), 4);
}

// Builds one archive item by hand: thirteen words of header, then the URL and the data without
// separators, so the lengths in the header are what divides them.
std::string Item(int32_t kind, const std::string& url, const std::string& data)
{
    std::string r;
    for (int32_t w : {kind, int32_t(url.size()), 0, 0, int32_t(data.size()), int32_t(data.size()), 0, 9, 10, 0, 0, 0, 0})
        r += Word(w);
    return r + url + data;
}

// Gives the bytes the package itself would write for these pairs. The checks are EXPECT because a
// function that returns a value cannot use ASSERT.
std::string Serialised(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    List list(pairs);
    TBrek2AnimParams record;
    EXPECT_TRUE(TBrek2AnimParams_FromList(&record, &list.fList));
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    EXPECT_TRUE(TBrowser_BREK2_SerializeParams(&record, &bytes, &length));
    std::string out(reinterpret_cast<char*>(bytes), size_t(length));
    // The serialised bytes belong to the caller and are freed apart from the record, after both
    // have been used.
    tova_std_memory_free(bytes);
    TBrek2AnimParams_Release(nullptr, &record.fHead);
    return out;
}

// A browser, window and pane joined by just the pointers the package follows. Open and Close stand
// apart from SetUp and TearDown so that a table test can start again for each row.
class Brek2SavedParamsTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        Open();
    }
    void TearDown() override
    {
        // What the test still holds is given back before the memory fixture's own teardown.
        Close();
        Tova2MemoryTest::TearDown();
    }
    void Open()
    {
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        TPageSaveContentClass_Initialize(&fClass, nullptr);
        fWindow.fBrowser = &fBrowser;
        fWindow.fRootPane = &fPane;
        fPaneClass.fBrowser = &fBrowser;
        fPane.fClass = &fPaneClass;
        fPane.fWindow = &fWindow;
        // Needs the browser's root node, so it comes after TBrowser_StandardInitialize.
        fPane.fPaneLocalParams = TBrowser_AddLocalParamNode(&fBrowser, fBrowser.fRoot);
        ASSERT_TRUE(fPane.fPaneLocalParams);
        // TBrowser_BREK2_ReadSavedParams is handed the maker alone and reaches the pane, its
        // content and its record through this pointer.
        fMaker.fPagePane = &fPane;
        TBrowserPageSaveInfo_Initialize(&fInfo);
    }
    // Undoes Open and Show from the inside out: the saved page before the info it was made from,
    // the pane's node before the browser that holds the tree. The browser and the pane are then
    // zeroed, which also drops the pane's pointer into the deleted saved page.
    void Close()
    {
        // Some tests never call Show, and Close can run before the first Show of a table, so there
        // may be no saved page.
        if (fSaved) TPageSaveContent_Delete(fSaved);
        fSaved = nullptr;
        TBrowserPageSaveInfo_Finalize(&fInfo);
        TBrowser_RemoveLocalParamNode(&fBrowser, fPane.fPaneLocalParams);
        TBrowser_StandardFinalize(&fBrowser);
        fBrowser = TBrowser{};
        fPane = TBrowserPane{};
    }
    // Reads the archive of the items and shows its first as the pane's page.
    void Show(const std::vector<std::string>& items, bool retype)
    {
        // The archive is the eight-character mark, the number of items and then the items back to
        // back.
        std::string archive = "SK32PS00" + Word(int32_t(items.size()));
        for (const std::string& item : items)
            archive += item;
        ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&fInfo, TOVA_PAGESAVE_FORMAT, archive.data(), int32_t(archive.size())),
                  int32_t(archive.size()));
        ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&fInfo, TOVA_PAGESAVE_FORMAT, nullptr, 0), 0);
        // Retyping here comes before the contents are made, so they get the new type from their
        // items. Tests that pass false do the retyping themselves or leave it to the load.
        if (retype) (void)TBrowser_BREK2_RetypeSavedItems(&fInfo);
        fSaved = TPageSaveContent_NewInMemory(&fClass, &fInfo);
        ASSERT_TRUE(fSaved);
        // The pane borrows the content, and fSaved stays its owner.
        fPane.fContent = fSaved->fContents[0];
    }
    // "(none)" means that the pane has no record at all, while "(absent)", seen in the tests
    // below, means a record without this parameter.
    std::string Stored(int32_t which)
    {
        TBrek2AnimParams record;
        return TBrek2AnimParams_OfPane(&fPane, &record) ? Slice(record, which) : "(none)";
    }
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPaneClass fPaneClass{};
    TBrowserPane fPane{};
    THTMLPageMaker fMaker{};
    TPageSaveContentClass fClass{};
    TBrowserPageSaveInfo fInfo{};
    TPageSaveContent* fSaved = nullptr;
};

TEST_F(Brek2SavedParamsTest, ASavedAnimationGetsItsParametersBack)
{
    // The record item is written with kind 0 and the URL of the animation, and must be recognised
    // by what it holds.
    Show({Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS\x04...."),
          Item(0, "http://p/a.swf", Serialised({{"bgcolor", "#00ff00"}, {"loop", "true"}}))},
         true);
    EXPECT_EQ(fInfo.fItemArray[1].fKind, TOVA_BREK2_MIME_ANIM_PARAMS);
    EXPECT_EQ(TBrowser_BREK2_ReadSavedParams(&fMaker), TOVA_E_OK);
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_BGCOLOR), "#00ff00");
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_LOOP), "true");
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_QUALITY), "(absent)");
}

// The second item becomes the record only if the first is an animation, both have the same URL and
// the data starts with the full magic. The rows after the first break one of these conditions
// each, and the last has no second item.
TEST_F(Brek2SavedParamsTest, OnlyTheAnimationsOwnRecordIsRetyped)
{
    const std::string record = Serialised({{"quality", "low"}});
    struct Case {
        const char* fName;
        std::vector<std::string> fItems;
        bool fRetyped;
    };
    // The kind 7 of the second item does not stand in the way of retyping. The text in the "no
    // magic" row has eleven characters, one short of the twelve of SK3PRMHLD100.
    const Case cases[] = {
        {"record after its animation",
         {Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS"), Item(7, "http://p/a.swf", record)},
         true},
        {"another URL", {Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS"), Item(7, "http://p/b", record)}, false},
        {"first item no animation", {Item(0, "http://p/a.swf", "<p>"), Item(7, "http://p/a.swf", record)}, false},
        {"no magic",
         {Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS"), Item(7, "http://p/a.swf", "SK3PRMHLD10")},
         false},
        {"one item", {Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS")}, false},
    };
    for (const Case& c : cases) {
        Close();
        Open();
        // Shown without retyping, so the contents are made from items with their old kinds and the
        // two retyping calls can be checked one after the other.
        Show(c.fItems, false);
        EXPECT_EQ(TBrowser_BREK2_RetypeSavedItems(&fInfo), c.fRetyped ? tova_true : tova_false) << c.fName;
        // The contents made before the items were retyped are retyped alike.
        EXPECT_EQ(TBrowser_BREK2_RetypeSavedContents(fSaved), c.fRetyped ? tova_true : tova_false) << c.fName;
        EXPECT_EQ(TBrowser_BREK2_ReadSavedParams(&fMaker), c.fRetyped ? TOVA_E_OK : TOVA_E_NOTFOUND) << c.fName;
        // What the item retyping found is what the saved page's reader finds.
        TPageSaveContent_Delete(fSaved);
        // Made anew from the info whose items were retyped above, so the contents start out with
        // the right types.
        fSaved = TPageSaveContent_NewInMemory(&fClass, &fInfo);
        ASSERT_TRUE(fSaved);
        fPane.fContent = fSaved->fContents[0];
        // Answers false even in the row with a record, because there is nothing left to change.
        EXPECT_FALSE(TBrowser_BREK2_RetypeSavedContents(fSaved)) << c.fName;
        EXPECT_EQ(TBrowser_BREK2_ReadSavedParams(&fMaker), c.fRetyped ? TOVA_E_OK : TOVA_E_NOTFOUND) << c.fName;
    }
}

TEST_F(Brek2SavedParamsTest, TheSavedPageLoadsWhatItHoldsButNeverAnUnsavedLoad)
{
    Show({Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS"),
          Item(0, "http://p/a.swf", Serialised({{"loop", "true"}}))},
         false);
    const TFixedString url = FixedString_NewCS("http://p/a.swf");
    struct Case {
        uint32_t fFlags;
        int32_t fResult;
    };
    // The refused load runs first, on the same URL that the second row then finds, so the flag
    // alone makes the difference.
    for (const Case& c : {Case{TOVA_BREK2_LOAD_NOT_SAVED, TOVA_E_NOTFOUND}, Case{0, TOVA_E_OK}}) {
        TContentRequest request{};
        request.fURL = url;
        request.fFlags = c.fFlags;
        TContent* out = nullptr;
        EXPECT_EQ(TBrowser_BREK2_PageSaveLoad(fSaved, &request, &out), c.fResult) << c.fFlags;
        // A refused load must leave the result null, and a successful one must set it.
        EXPECT_EQ(out != nullptr, c.fResult == TOVA_E_OK);
        if (out) {
            EXPECT_EQ(TContent_ContentType(out), TOVA_BREK2_MIME_FLASH);
            // A load that succeeds gives the caller a reference, which has to be released here.
            TContent_Release(out);
        }
    }
    TFixedString_Delete(url);
    // Show was told not to retype, so this type can have come only from the loads above.
    EXPECT_EQ(TContent_ContentType(fSaved->fContents[1]), TOVA_BREK2_MIME_ANIM_PARAMS) << "retyped by the load";
    EXPECT_TRUE(TBrowser_BREK2_PageSaveLoadComplete(fSaved));
}

TEST_F(Brek2SavedParamsTest, APageThatIsNoSavedPageHasNoRecord)
{
    // The pane has no content at all here, and below it gets one that belongs to no saved page.
    // Both count as "not found" and not as an error of another kind.
    EXPECT_EQ(TBrowser_BREK2_ReadSavedParams(&fMaker), TOVA_E_NOTFOUND);
    TContent* plain = TContent_New();
    ASSERT_TRUE(plain);
    fPane.fContent = plain;
    EXPECT_EQ(TBrowser_BREK2_ReadSavedParams(&fMaker), TOVA_E_NOTFOUND);
    TContent_Release(plain);
    // The pane lets go of the content that was just released.
    fPane.fContent = nullptr;
}

TEST_F(Brek2SavedParamsTest, ABrokenRecordPartIsNone)
{
    std::string record = Serialised({{"bgcolor", "red"}});
    // The record ends in six words, 24 bytes, and the first is this offset. The text "red" has
    // three bytes, so 9 lies outside it.
    record[record.size() - 24] = 9;  // the background colour's offset past the text
    Show({Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS"), Item(0, "http://p/a.swf", record)}, true);
    // A damaged record gets the same answer as a missing one, and nothing is stored in the pane,
    // not even in part.
    EXPECT_EQ(TBrowser_BREK2_ReadSavedParams(&fMaker), TOVA_E_NOTFOUND);
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_BGCOLOR), "(none)");
}

TEST_F(Brek2SavedParamsTest, OutOfMemoryAnswersMinusSixAndLeaksNothing)
{
    Show({Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS"),
          Item(0, "http://p/a.swf", Serialised({{"bgcolor", "red"}}))},
         true);
    // The first closure tells whether a run succeeded. The second holds what must be true after a
    // failed one: the pane has no record, so a failure part of the way may not leave half of it
    // behind.
    Tova2FailEachAllocation(
        [&] {
            const int32_t r = TBrowser_BREK2_ReadSavedParams(&fMaker);
            EXPECT_TRUE(r == TOVA_E_OK || r == TOVA_E_NOMEM) << r;
            return r == TOVA_E_OK;
        },
        [&] { EXPECT_EQ(Stored(TOVA_BREK2_PARAM_BGCOLOR), "(none)"); });
}

// An answer stored in the pane comes before everything else. Without one the result is 1 for a
// viewer window, a saved page or no content, and 0 for an ordinary page.
TEST_F(Brek2SavedParamsTest, ThePanePredicateTakesThePanesAnswerFirst)
{
    TContent* plain = TContent_New();
    ASSERT_TRUE(plain);
    Show({Item(TOVA_BREK2_MIME_FLASH, "http://p/a.swf", "FWS")}, false);
    TContent* saved_page = fPane.fContent;
    struct Case {
        const char* fName;
        TContent* fContent;
        uint32_t fWindowFlag;
        int32_t fAnswer;  // stored as parameter 40002, -1 none
        int32_t fResult;
    };
    // The last two rows show that the stored number is passed on as it is: 7 stays 7, and a stored
    // 0 beats the 1 a saved page would give.
    const Case cases[] = {
        {"a page from the network", plain, 0, -1, 0},
        {"no content", nullptr, 0, -1, 1},
        {"a saved page", saved_page, 0, -1, 1},
        {"a viewer window", plain, TOVA_BRWIN_FLAG_VIEWER, -1, 1},
        {"the pane's answer over a page", plain, 0, 7, 7},
        {"the pane's answer over a saved page", saved_page, 0, 0, 0},
    };
    // The older handsets' pane with an answer never shows its document.
    const Case older_cases[] = {
        {"older: a page from the network", plain, 0, -1, 0},
        {"older: a saved page", saved_page, 0, -1, 1},
        {"older: a viewer window", plain, TOVA_BRWIN_FLAG_VIEWER, -1, 1},
        {"older: the pane's answer over a page", plain, 0, 7, 0},
        {"older: the pane's answer in a viewer window", saved_page, TOVA_BRWIN_FLAG_VIEWER, 1, 0},
    };
    TBrowserBrek2 package{};
    for (const bool older : {false, true})
    for (const Case& c : older ? std::vector<Case>(std::begin(older_cases), std::end(older_cases))
                               : std::vector<Case>(std::begin(cases), std::end(cases))) {
        package.fOlderRules = tova_true;
        // A browser without a package follows the first table, so just the second pass sees the
        // older rules.
        fBrowser.fBrek2 = older ? &package : nullptr;
        fPane.fContent = c.fContent;
        fWindow.fWindowFlag = c.fWindowFlag;
        // Empties the node but keeps it, so that the answer of one row does not reach the next.
        TBrowser_DropLocalParams(&fBrowser, fPane.fPaneLocalParams);
        // The test is for -1 and not for zero, because 0 is an answer of its own.
        if (c.fAnswer >= 0) {
            TBrek2PaneAnswer answer{};
            // The size given is that of the whole answer, not of its head, so that fValue counts
            // as part of the record.
            ASSERT_TRUE(TLocalParamRecord_Initialize(&answer.fHead, TOVA_BREK2_LOCALPARAM_PANE_ANSWER, nullptr,
                                                     int32_t(sizeof answer), nullptr));
            answer.fValue = c.fAnswer;
            ASSERT_TRUE(TBrowserPane_PutLocalParam(&fPane, &answer.fHead, tova_false));
        }
        EXPECT_EQ(TBrowser_BREK2_PanePredicate(&fPane), c.fResult) << c.fName;
    }
    // The package is a local variable, so the browser must not point to it after the test.
    fBrowser.fBrek2 = nullptr;
    fPane.fContent = nullptr;
    TContent_Release(plain);
}

// A window whose root pane shows an animation, saved with the package's
// procedures and read back.
class Brek2SavedAnimationTest : public Brek2SavedParamsTest {
protected:
    // Hides the base Open, which is not virtual, and adds the save procedures and an animation
    // content that the fixture owns.
    void Open()
    {
        Brek2SavedParamsTest::Open();
        fProcs.fMake = TBrowser_BREK2_PageSaveMake;
        fProcs.fFinalize = TBrowser_BREK2_PageSaveFree;
        fAnimation = TContent_New();
        ASSERT_TRUE(fAnimation);
        // Without this type the page is no animation, and its parameters would not be saved with
        // it.
        TContent_StoreContentType(fAnimation, TOVA_BREK2_MIME_FLASH, tova_false);
        const TFixedString url = FixedString_NewCS("http://p/a.swf");
        TContentSpec_StoreURL(fAnimation->fSpec, url);
        TFixedString_Delete(url);
        const std::string body = "FWS\x04\x10\0\0\0";
        TContentCoreSpec* core = fAnimation->fSpec->fCore;
        core->fContentLength = int32_t(body.size());
        const tova_vhandle bytes = tova2::tova_std_vhandle_alloc(int32_t(body.size()));
        std::memcpy(tova2::tova_std_vhandle_lock(bytes), body.data(), body.size());
        // The handle is unlocked before the core gets it, and nothing here frees it afterwards.
        tova2::tova_std_vhandle_unlock(bytes);
        TContentCoreSpec_StoreBody(core, bytes, int32_t(body.size()));
        fPane.fContent = fAnimation;
    }
    // Skips the SetUp of the class above, which would call that class's own Open and so set up no
    // animation.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        Open();
    }
    void TearDown() override
    {
        // The pane only borrowed the animation, so the fixture gives back its own reference. Close
        // then clears the pane's pointer.
        TContent_Release(fAnimation);
        Close();
        Tova2MemoryTest::TearDown();
    }
    // The window saved into an archive.
    std::string Save()
    {
        TBrowserPageSaveInfo made;
        // The procedures let the package add its record while the window is saved, and free it
        // when the info is finalized.
        TBrowserPageSaveInfo_InitializeWithProcs(&made, &fProcs);
        EXPECT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &fWindow, &made, 0), TOVA_E_OK);
        // The first call has no buffer and just answers the size, and the second writes into a
        // string of that length.
        std::string archive(size_t(TBrowserPageSaveInfo_Serialize(&made, TOVA_PAGESAVE_FORMAT, nullptr, 0)), '\0');
        EXPECT_GT(TBrowserPageSaveInfo_Serialize(&made, TOVA_PAGESAVE_FORMAT, archive.data(), int32_t(archive.size())),
                  0);
        TBrowserPageSaveInfo_Finalize(&made);
        return archive;
    }
    TPageSaveProcs fProcs{};
    TContent* fAnimation = nullptr;
};

TEST_F(Brek2SavedAnimationTest, ASavedAnimationReopensWithItsBackgroundColour)
{
    List list{{"bgcolor", "#336699"}, {"quality", "low"}};
    ASSERT_TRUE(TBrowser_BREK2_StoreAnimationParams(&fBrowser, &fPane, &list.fList));
    const std::string archive = Save();
    // Reopened in another pane.
    TBrowser_RemoveLocalParamNode(&fBrowser, fPane.fPaneLocalParams);
    // A new, empty node, so that the values checked below must come from the archive and not from
    // the record stored above.
    fPane.fPaneLocalParams = TBrowser_AddLocalParamNode(&fBrowser, fBrowser.fRoot);
    ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&fInfo, TOVA_PAGESAVE_FORMAT, archive.data(), int32_t(archive.size())),
              int32_t(archive.size()));
    ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&fInfo, TOVA_PAGESAVE_FORMAT, nullptr, 0), 0);
    // The animation and its record, in that order.
    ASSERT_EQ(fInfo.fItems, 2);
    // The record must still be recognisable after it has gone through the archive.
    EXPECT_TRUE(TBrowser_BREK2_RetypeSavedItems(&fInfo));
    fSaved = TPageSaveContent_NewInMemory(&fClass, &fInfo);
    ASSERT_TRUE(fSaved);
    fPane.fContent = fSaved->fContents[0];
    EXPECT_EQ(TContent_ContentType(fPane.fContent), TOVA_BREK2_MIME_FLASH);
    EXPECT_EQ(TBrowser_BREK2_ReadSavedParams(&fMaker), TOVA_E_OK);
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_BGCOLOR), "#336699");
    EXPECT_EQ(Stored(TOVA_BREK2_PARAM_QUALITY), "low");
    // The pane showed a content of fSaved, which Close deletes later.
    fPane.fContent = nullptr;
}

// The record is added only when there is both a record and an animation, so the test tries one
// without the other and then the two together.
TEST_F(Brek2SavedAnimationTest, WithoutRecordOrAnimationNothingIsAdded)
{
    TBrowserPageSaveInfo made;
    TBrowserPageSaveInfo_InitializeWithProcs(&made, &fProcs);
    ASSERT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &fWindow, &made, 0), TOVA_E_OK);
    EXPECT_EQ(made.fItems, 1) << "an animation without a record";
    List list{{"loop", "false"}};
    ASSERT_TRUE(TBrowser_BREK2_StoreAnimationParams(&fBrowser, &fPane, &list.fList));
    // The record stays in the pane while the content stops being an animation, so the single item
    // is the page itself.
    TContent_StoreContentType(fAnimation, 0, tova_false);
    ASSERT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &fWindow, &made, 0), TOVA_E_OK);
    EXPECT_EQ(made.fItems, 1) << "a record beside a page";
    TContent_StoreContentType(fAnimation, TOVA_BREK2_MIME_FLASH, tova_false);
    ASSERT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &fWindow, &made, 0), TOVA_E_OK);
    // The same info is filled again and must still hold two items, not a second pair.
    ASSERT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &fWindow, &made, 0), TOVA_E_OK) << "made twice";
    EXPECT_EQ(made.fItems, 2);
    EXPECT_EQ(made.fItemArray[1].fKind, TOVA_BREK2_MIME_ANIM_PARAMS);
    // The text "false" has 5 bytes, and the rest of a record takes 12 for the magic, 1 for the
    // zero and 24 for the six words, 37 together.
    EXPECT_EQ(made.fItemArray[1].fContentLength, 5 + 37);
    TBrowserPageSaveInfo_Finalize(&made);
}

TEST_F(Brek2SavedAnimationTest, OutOfMemoryWhileSavingLeaksNothing)
{
    List list{{"bgcolor", "red"}};
    ASSERT_TRUE(TBrowser_BREK2_StoreAnimationParams(&fBrowser, &fPane, &list.fList));
    Tova2FailEachAllocation(
        [&] {
            TBrowserPageSaveInfo made;
            TBrowserPageSaveInfo_InitializeWithProcs(&made, &fProcs);
            const int32_t r = TBrowser_WindowMakePageSaveInfo(nullptr, &fWindow, &made, 0);
            EXPECT_TRUE(r == TOVA_E_OK || r == TOVA_E_NOMEM) << r;
            // OK with the page alone does not count as success, because the record would be lost.
            // A run is whole only with both items.
            const bool whole = r == TOVA_E_OK && made.fItems == 2;
            // Runs after failures too, so an info that was filled only in part must still be fit
            // to be finalized.
            TBrowserPageSaveInfo_Finalize(&made);
            return whole;
        },
        [] {});
}

}  // namespace
}  // namespace tova2
