// The viewer-content parser's table of sub-parsers and its element records.
#include <gtest/gtest.h>

#include "tova/libwww/netdoc/tova_viewerparser.h"
#include "xmlparse_support.h"

namespace {

// Checks two lookups of the viewer-content parser: from a type to the sub-parser registered for
// it, and from a container in an outline to its element record. The fixture initialises a new
// class record before each test, so the table of sub-parsers starts empty. The entries of fSubs
// serve only as distinct addresses to register and find again. The second test needs no table; it
// builds a small outline by hand and asks about its items.
class ViewerParserTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TViewerContentParserClass_Initialize(&fClass, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    TViewerContentParserClass fClass;
    TContentParserClass fSubs[10]{};
};

TEST_F(ViewerParserTest, EightTypesFindTheirParsersAndANinthIsRefused)
{
    // Starts at a value no lookup gives, so that the check below proves the index was written.
    int32_t index = 99;
    EXPECT_EQ(TViewerContentParser_FindSubParser(&fClass, 10, &index), nullptr);
    EXPECT_EQ(index, 0) << "the first free entry";
    // The type -1 finds no entry, and is not offered a free one either.
    EXPECT_EQ(TViewerContentParser_FindSubParser(&fClass, -1, &index), nullptr);
    EXPECT_EQ(index, -1);
    // The largest size stands in the middle, so the 900 expected below has to be a maximum and not
    // the last size added.
    const int32_t sizes[] = {560, 448, 100, 900, 20, 30, 40, 50};
    for (int32_t i = 0; i < 8; ++i) {
        // Starts non-null, so the null expected afterwards shows that the call reports "nothing
        // replaced" itself.
        const TContentParserClass* previous = &fSubs[9];
        ASSERT_TRUE(TViewerContentParser_AddSubParser(&fClass, 10 + i, &fSubs[i], sizes[i], &previous));
        EXPECT_EQ(previous, nullptr);
    }
    EXPECT_EQ(fClass.fMaxSubParserSize, 900);
    // A type registered again changes its parser in place.
    const TContentParserClass* previous = nullptr;
    // Type 12 was the third one added, so its old parser is fSubs[2], and it keeps index 2 in the
    // rows below.
    ASSERT_TRUE(TViewerContentParser_AddSubParser(&fClass, 12, &fSubs[8], 1000, &previous));
    EXPECT_EQ(previous, &fSubs[2]);
    EXPECT_EQ(fClass.fMaxSubParserSize, 1000);
    EXPECT_FALSE(TViewerContentParser_AddSubParser(&fClass, 30, &fSubs[9], 2000, &previous));
    EXPECT_EQ(fClass.fMaxSubParserSize, 1000) << "a refused parser leaves the size";

    const struct {
        int32_t type;
        const TContentParserClass* found;
        int32_t index;
    } rows[] = {{10, &fSubs[0], 0}, {12, &fSubs[8], 2}, {17, &fSubs[7], 7}, {30, nullptr, -1}, {-1, nullptr, -1}};
    for (const auto& row : rows) {
        EXPECT_EQ(TViewerContentParser_FindSubParser(&fClass, row.type, &index), row.found) << row.type;
        EXPECT_EQ(index, row.index) << row.type;
    }
}

TEST_F(ViewerParserTest, ContainersHaveTheRecordsOfTheirTokens)
{
    // Built from the bottom up: the environment refers to the schema, and the outline needs its
    // environment set before it is initialised.
    TxxMLSchema schema;
    TxxMLSchema_Initialize(&schema);
    ASSERT_TRUE(TxxMLSchema_RegisterBuiltins(&schema));
    TOutlineEnv env;
    TOutlineEnv_Init(&env, &schema);
    TPageOutline outline;
    TPageOutline_SetEnv(&outline, &env);
    ASSERT_TRUE(TPageOutline_Initialize(&outline, nullptr));
    // Zeroed but for the outline, which is what the lookup is given to work with.
    TContentParser parser{};
    parser.fOutline = &outline;

    const THTMLElementInfo* user = HTMLElementInfo_Special(TOVA_HTML_TAG_VIEWER_USER);
    const THTMLElementInfo* pre = HTMLElement_Find(nullptr, TOVA_HTML_TAG_PRE);
    const tova_pix container = TPageOutline_NewHTMLElement(&outline, user, nullptr, 0, tova_pix_nil, 0);
    const tova_pix inner = TPageOutline_NewHTMLElement(&outline, pre, nullptr, 0, tova_pix_nil, 0);
    ASSERT_TRUE(container && inner);
    // Under the root, so that the tree's tidy takes them.
    TTree_ChainChildBefore(&outline.fTree, TPageOutline_Root(&outline), tova_pix_nil, container);
    TTree_ChainChildBefore(&outline.fTree, container, tova_pix_nil, inner);
    const tova_pix text = TPageOutline_AddText(&outline, inner, "t", 1, 1, 0);
    // Pointers are compared: the lookup must give the very record the element was made from, not
    // an equal one.
    EXPECT_EQ(TViewerContentParser_GetElementInfo(&parser, container), user);
    EXPECT_EQ(TViewerContentParser_GetElementInfo(&parser, inner), pre);
    // A text is no container and has no record; the nil index is answered with null as well.
    EXPECT_EQ(TViewerContentParser_GetElementInfo(&parser, text), nullptr);
    EXPECT_EQ(TViewerContentParser_GetElementInfo(&parser, tova_pix_nil), nullptr);
    // The outline goes first, while the environment it was set up with still exists.
    TPageOutline_Tidy(&outline);
    TOutlineEnv_Finalize(&env);
}

}  // namespace
