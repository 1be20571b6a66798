// The card page's viewer content: its state is found from the content's
// address while it lives, and what the page kept is freed with it.
#include "content_hub_test_support.h"
#include "package/brek2/package/tova_cdfviewer_content.h"

namespace {

using namespace content_test;

// Adds a content class on top of the hub and tree of the base fixture. The class is handed their
// addresses, so it is finalised before the base fixture takes them down.
class CDFViewerContentTest : public ContentHubTest {
protected:
    void SetUp() override
    {
        ContentHubTest::SetUp();
        TMultiContentChannel_Init(&fChannel, 0, 0);
        TCDFViewerContent_InitClass(&fClass, &fHub, &fTree, &fChannel);
    }
    void TearDown() override
    {
        TCDFViewerContent_FinalizeClass(&fClass);
        ContentHubTest::TearDown();
    }
    TMultiContentChannel fChannel;
    TCDFViewerContentClass fClass;
};

TEST_F(CDFViewerContentTest, ALiveContentIsFoundByItsAddressAndFreesWhatItKept)
{
    TCDFViewerContent* a = TCDFViewerContent_New(&fClass);
    // A second content is kept open to show that closing the first removes one entry and not its
    // neighbour's.
    TCDFViewerContent* b = TCDFViewerContent_New(&fClass);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TCDFViewerContent_StateOf(&a->fBase.fBase.fBase), &a->fState);
    EXPECT_EQ(TCDFViewerContent_StateOf(&b->fBase.fBase.fBase), &b->fState);
    // An address that belongs to no content gives null, so the lookup must compare addresses and
    // not read through the pointer it is given.
    EXPECT_EQ(TCDFViewerContent_StateOf(&fClass), nullptr);
    a->fState.fXtvxcaInfo.fAction = String_NewCS("https://ca/post");
    a->fState.fXtvxcaInfo.fPKIMethods = String_NewCS("sign");
    EXPECT_EQ(Text(TCDFViewerContent_XtvxcaAction(a)), "https://ca/post");
    EXPECT_EQ(Text(TCDFViewerContent_XtvxcaPKIMethods(a)), "sign");
    // Used after the close purely as an address to look up; nothing may be read through it. The
    // strings set above go with the content, so the test does not free them.
    TMultiContent* gone = &a->fBase.fBase.fBase;
    TUserContent_Close(&a->fBase.fBase);
    EXPECT_EQ(TCDFViewerContent_StateOf(gone), nullptr);
    EXPECT_EQ(TCDFViewerContent_StateOf(&b->fBase.fBase.fBase), &b->fState);
    TUserContent_Close(&b->fBase.fBase);
}

TEST_F(CDFViewerContentTest, ClearingWithTheKeepFlagLeavesTheStringsToTheCaller)
{
    TXtvxcaInfo info{String_NewCS("a"), String_NewCS("m")};
    // Copies the handles, not the strings. The first clear must empty the fields without freeing,
    // since the second one frees the same two strings through this copy.
    const TXtvxcaInfo held = info;
    TCDFViewerContent_ClearXtvxca(&info, tova_true);
    EXPECT_EQ(info.fAction, tova_vhandle_nil);
    EXPECT_EQ(info.fPKIMethods, tova_vhandle_nil);
    TXtvxcaInfo again = held;
    TCDFViewerContent_ClearXtvxca(&again, tova_false);  // the fixture finds no leak
}

}  // namespace
