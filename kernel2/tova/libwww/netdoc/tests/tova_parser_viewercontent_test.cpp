// The viewer-content parser over viewer contents of HTML-like and plain-text
// items: the containers, the head, failures and the sub-parser table.
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"

#include <cstring>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/content_bytes_test_support.h"
#include "tova/libwww/netdoc/tests/outline_dump_support.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_parser_plastictext.h"
#include "tova/libwww/netdoc/tova_viewercontent_standin.h"

namespace tova2 {
namespace {

// A parser of "markup" items: it builds html(head(title, meta), body(p(text)))
// with a bgcolor on the body, the text being the content's; "FAIL" fails.
struct FakeMarkupParser {
    TContentParser fBase;
    tova_pix fBody;
};

tova_pix Element(TPageOutline* outline, tova_pix parent, const char* name, tova_pix list = tova_pix_nil)
{
    const tova_pix pix = TPageOutline_AddHTMLElement(outline, HTMLElementInfo_Find(name, int32_t(strlen(name))),
                                                     tova_pix_nil, -1);
    if (!pix)
        return pix;
    if (list)
        (void)TOutlineItem_MergeAttrs(outline, pix, list);
    TTree_ChainChildAfter(&outline->fTree, parent, TTree_LastChild(&outline->fTree, parent), pix);
    return pix;
}

tova_bool FakeInitialize(TContentParser* parser, TContent*, TNetDoc*, TPageOutline* outline)
{
    auto* self = reinterpret_cast<FakeMarkupParser*>(parser);
    const tova_pix html = Element(outline, outline->fTree.fRootPix, "html");
    const tova_pix head = html ? Element(outline, html, "head") : tova_pix_nil;
    const tova_pix title = head ? Element(outline, head, "title") : tova_pix_nil;
    const tova_pix meta = title && TPageOutline_AddText(outline, title, "T", 1, tova_true, tova_false)
                              ? Element(outline, head, "meta")
                              : tova_pix_nil;
    if (!meta)
        return tova_false;
    // A name no table knows is a string of its own, released with the item.
    TAttrName name;
    if (!TAttrName_InitText(&name, cTova_LangAnonymous, "x-data", 6))
        return tova_false;
    const tova_bool set = TOutlineItem_SetAttr(outline, meta, &name, "1", 1, tova_false);
    TAttrName_Tidy(&name);
    if (!set)
        return tova_false;
    const tova_pix list = TAttrList_New(outline, 1);
    if (!list)
        return tova_false;
    if (!TAttrList_AppendHTML(list, outline, HTMLAttributeInfo_Find("bgcolor", 7), "red", 3)) {
        TAttrList_Tidy(outline, list);
        return tova_false;
    }
    self->fBody = Element(outline, html, "body", list);
    return self->fBody ? tova_true : tova_false;
}

int32_t FakeStep(TContentParser* parser)
{
    auto* self = reinterpret_cast<FakeMarkupParser*>(parser);
    TContentCoreSpec* core = parser->fContent->fSpec->fCore;
    const char* bytes = nullptr;
    int32_t length = 0;
    const bool locked = TContentCoreSpec_LockBody(core, &bytes, &length) != 0;
    const std::string text = locked && bytes ? std::string(bytes, size_t(length)) : std::string();
    if (locked) TContentCoreSpec_UnlockBody(core);
    if (text == "FAIL")
        return 3;
    const tova_pix p = Element(parser->fOutline, self->fBody, "p");
    if (!p || !TPageOutline_AddText(parser->fOutline, p, text.data(), int32_t(text.size()), tova_true, tova_false))
        return 3;
    return 1;
}

class ViewerContentTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        TNetDocServices_Reset();
        TXXMLSchema_Init(&fRegistry);
        ASSERT_TRUE(PlasticTextParser_Initialize(&fText, cTova_LangHTML, &fRegistry));
        ContentParserClass_Setup(&fMarkup, 0, 0, cTova_LangHTML, &fRegistry);
        fMarkup.fInitialize = FakeInitialize;
        fMarkup.fStep = FakeStep;
        ViewerContentParser_Initialize(&fClass, cTova_LangHTML, &fRegistry);
        ASSERT_TRUE(ViewerContentParser_Register(&fClass, 0, &fMarkup, int32_t(sizeof(FakeMarkupParser)), nullptr));
        ASSERT_TRUE(
            ViewerContentParser_Register(&fClass, 7, &fText.fBase, int32_t(sizeof(TPlasticTextParser)), nullptr));
        fURL = FixedString_NewCS("http://a.example/v");
        fContent = TBrowserContent_NewForURL(nullptr, fURL, 10, 0);
        ASSERT_NE(fContent, nullptr);
        TViewerContent_Attach(fContent, &fViewer);
    }
    void TearDown() override
    {
        End();
        TViewerContent_Attach(fContent, nullptr);
        for (int32_t i = 0; i < fViewer.fCount; ++i)
            TContent_Release(fViewer.fItems[i].fContent);
        TContent_Release(fContent);
        TFixedString_Delete(fURL);
        PlasticTextParser_Finalize(&fText);
        Tova2MemoryTest::TearDown();
    }

    void AddItem(int32_t type, const char* text, uint32_t flags = 0)
    {
        TContent* item = TBrowserContent_NewForURL(nullptr, fURL, 10, 0);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(content_bytes_test::Receive(item, text, int32_t(strlen(text))));
        TContentSpec_ChangeFlag(item->fSpec, TOVA_SPEC_DONE, tova_true);
        fViewer.fItems[fViewer.fCount++] = TViewerContentItem{item, type, -1, flags};
    }
    bool Start()
    {
        if (!TPageOutline_Setup(&fOutline, nullptr))
            return false;
        fOutlineUp = true;
        fParser = TViewerContentParser{};
        fParser.fBase.fClass = &fClass.fBase;
        fParser.fBase.fContent = fContent;
        fParser.fBase.fOutline = &fOutline;
        TCharSetContext_Initialize(nullptr, &fParser.fBase.fCharSetState);
        TCharSetContext_SetCharSet(&fParser.fBase.fCharSetState, TOVA_CHARSET_US_ASCII);
        fParser.fBase.fGuesser.fExplicitCharset = fParser.fBase.fGuesser.fExplicitLangSet = -1;
        fOutline.fCharSet = fOutline.fDeclaredCharSet = -1;
        if (!fClass.fBase.fInitialize(&fParser.fBase, fContent, nullptr, &fOutline)) {
            fParser.fBase.fClass = nullptr;
            return false;
        }
        return true;
    }
    int32_t Run()
    {
        if (!Start())
            return -1;
        int32_t r = 0;
        for (int32_t i = 0; i < 100 && r == 0; ++i)
            r = TContentParser_Step(&fParser.fBase);
        return r;
    }
    void End()
    {
        if (fParser.fBase.fClass)
            fClass.fBase.fEnd(&fParser.fBase);
        fParser.fBase.fClass = nullptr;
        if (fOutlineUp)
            TPageOutline_Teardown(&fOutline);
        fOutlineUp = false;
    }

    std::string Tree()
    {
        return DumpOutline(
            &fOutline, fOutline.fTree.fRootPix,
            [this](tova_pix item) { return TViewerContentParser_GetElementInfo(&fParser, item)->fToken.fName; },
            {"VwrContentIdx", "bgcolor", "marginwidth"});
    }

    TXXMLSchema fRegistry{};
    TPlasticTextParserClass fText{};
    TContentParserClass fMarkup{};
    TViewerContentParserClass fClass{};
    TFixedString fURL{};
    TContent* fContent = nullptr;
    TViewerContent fViewer{};
    TPageOutline fOutline{};
    bool fOutlineUp = false;
    TViewerContentParser fParser{};
};

TEST_F(ViewerContentTest, GathersEachItemInItsContainer)
{
    AddItem(0, "hello");
    AddItem(7, "plain", TOVA_VIEWERITEM_SYSTEM);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(Tree(), "html(head,body[marginwidth=0](ViewerUser[VwrContentIdx=0][bgcolor=red](p('hello')),"
                      "ViewerSystem[VwrContentIdx=1](pre('plain'))))ViewerRoot");
}

TEST_F(ViewerContentTest, AnItemWithTheTitleFlagGivesTheDocumentItsTitle)
{
    AddItem(0, "a");
    AddItem(0, "b", TOVA_VIEWERITEM_TITLE);
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(Tree(), "html(head(title('T')),body[marginwidth=0](ViewerUser[VwrContentIdx=0][bgcolor=red](p('a')),"
                      "ViewerUser[VwrContentIdx=1][bgcolor=red](p('b'))))ViewerRoot");
}

TEST_F(ViewerContentTest, AFailingItemFailsTheDocumentButCompletesIt)
{
    AddItem(0, "a");
    AddItem(0, "FAIL");
    AddItem(0, "c");
    ASSERT_EQ(Run(), 3);
    EXPECT_EQ(Tree(), "html(head,body[marginwidth=0](ViewerUser[VwrContentIdx=0][bgcolor=red](p('a')),"
                      "ViewerUser[VwrContentIdx=1][bgcolor=red]))ViewerRoot");
    EXPECT_EQ(TContentParser_Step(&fParser.fBase), 3);
}

TEST_F(ViewerContentTest, AnItemWithoutParserFailsTheDocument)
{
    AddItem(0, "a");
    AddItem(3, "gif");
    ASSERT_EQ(Run(), 3);
    EXPECT_EQ(Tree(), "html(head,body[marginwidth=0](ViewerUser[VwrContentIdx=0][bgcolor=red](p('a'))))ViewerRoot");
}

TEST_F(ViewerContentTest, ATimeSliceOfZeroGivesBackAfterEachItem)
{
    AddItem(0, "a");
    AddItem(7, "b");
    fClass.fTimeSlice = 0;
    ASSERT_TRUE(Start());
    EXPECT_EQ(TContentParser_Step(&fParser.fBase), 0);
    EXPECT_EQ(fParser.fItemCount, 1);
    EXPECT_EQ(TContentParser_Step(&fParser.fBase), 1);
}

TEST_F(ViewerContentTest, AContentWithoutItemsDoesNotStart)
{
    EXPECT_FALSE(Start());
}

TEST_F(ViewerContentTest, StopCompletesWhatWasBuilt)
{
    AddItem(0, "a");
    ASSERT_TRUE(Start());
    TContentParser_Stop(&fParser.fBase);
    EXPECT_EQ(Tree(), "html(head,body[marginwidth=0])ViewerRoot");
    EXPECT_EQ(TContentParser_Step(&fParser.fBase), 1);
}

TEST_F(ViewerContentTest, TheTableHoldsEightTypes)
{
    int32_t index = 0;
    EXPECT_EQ(ViewerContentParser_Find(&fClass, -1, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(ViewerContentParser_Find(&fClass, 30, &index), nullptr);
    EXPECT_EQ(index, 2);  // the first free entry
    const TContentParserClass* previous = &fMarkup;
    EXPECT_TRUE(ViewerContentParser_Register(&fClass, 7, &fMarkup, 8, &previous));
    EXPECT_EQ(previous, &fText.fBase);
    for (int32_t type = 20; type < 26; ++type)
        EXPECT_TRUE(ViewerContentParser_Register(&fClass, type, &fMarkup, 8, &previous));
    EXPECT_EQ(previous, nullptr);
    EXPECT_FALSE(ViewerContentParser_Register(&fClass, 30, &fMarkup, 8, &previous));
    EXPECT_EQ(ViewerContentParser_Find(&fClass, 7, &index), &fMarkup);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(ViewerContentParser_Find(&fClass, 30, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(ViewerContentParser_Find(&fClass, -1, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(fClass.fMaxSubParserSize, int32_t(sizeof(TPlasticTextParser)));
    EXPECT_TRUE(ViewerContentParser_Register(&fClass, 7, &fMarkup, 100000, nullptr));
    EXPECT_EQ(fClass.fMaxSubParserSize, 100000);
}

TEST_F(ViewerContentTest, OutOfMemoryLeavesNothingBehind)
{
    AddItem(0, "hello");
    AddItem(7, "see http://a.example/ now", TOVA_VIEWERITEM_TITLE);
    Tova2FailEachAllocation(
        [&] {
            const bool ok = Run() == 1;
            End();
            return ok;
        },
        [&] {}, [] {});
}

}  // namespace
}  // namespace tova2
