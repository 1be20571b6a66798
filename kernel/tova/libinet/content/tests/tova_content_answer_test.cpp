// The handler-answer and argument records of a content: made not asked,
// keeping their own reference to the name and their own data block, and
// leaving nothing behind when deleted or when memory runs out.
#include <gtest/gtest.h>

#include "tova/libinet/content/tests/tova_content_test_peers.h"
#include "tova/libinet/content/tova_content_answer.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class ContentAnswerTest : public TovaTankTest {};

int32_t References(TFixedString name) { return TFixedString_AddRefCount(name, 0); }

TEST_F(ContentAnswerTest, ANewAnswerIsNotAskedAndHoldsNothing)
{
    TContentAnswer* answer = TContentAnswer_New();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->fResult, TOVA_CONTENT_ANSWER_NOT_ASKED);
    EXPECT_EQ(answer->fResult, -2);
    EXPECT_EQ(answer->fName, tova_handle_nil);
    EXPECT_EQ(answer->fData, tova_vhandle_nil);
    EXPECT_EQ(answer->fWords[0], 0);
    EXPECT_EQ(answer->fWords[1], 0);
    TContentAnswer_Delete(answer);
    TContentArgument* argument = TContentArgument_New();
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(argument->fValue, 0);
    TContentArgument_Delete(argument);
    TContentAnswer_Delete(nullptr);
    TContentArgument_Delete(nullptr);
}

// The name is held by a reference of the record's own and the data block is
// the record's: replacing either lets the old one go, and so does the delete.
TEST_F(ContentAnswerTest, TheRecordHoldsItsOwnNameAndDataAndLetsThemGo)
{
    const TFixedString first = FixedString_NewCS("first"), second = FixedString_NewCS("second");
    ASSERT_TRUE(first && second);
    const int32_t first_refs = References(first), second_refs = References(second);
    const TTankUsage start = TovaTankUsage();
    TContentAnswer* answer = TContentAnswer_New();
    ASSERT_NE(answer, nullptr);
    TContentAnswer_SetName(answer, first);
    EXPECT_EQ(References(first), first_refs + 1);
    TContentAnswer_SetName(answer, first);
    EXPECT_EQ(References(first), first_refs + 1) << "the same name again: still one reference";
    TContentAnswer_SetName(answer, second);
    EXPECT_EQ(References(first), first_refs) << "the old name's reference dropped";
    EXPECT_EQ(References(second), second_refs + 1);
    EXPECT_EQ(answer->fName, second);

    const TTankUsage before = TovaTankUsage();
    const tova_vhandle one = tova_std_vhandle_alloc(64), two = tova_std_vhandle_alloc(64);
    ASSERT_TRUE(one && two);
    TContentAnswer_SetData(answer, one);
    TContentAnswer_SetData(answer, one);
    TContentAnswer_SetData(answer, two);
    EXPECT_EQ(answer->fData, two);
    TContentAnswer_SetData(answer, tova_vhandle_nil);
    TovaExpectSameUsage(before, "both blocks freed by the record");

    TContentAnswer_SetData(answer, tova_std_vhandle_alloc(16));
    TContentAnswer_Delete(answer);
    TovaExpectSameUsage(start, "the delete frees the record and its data");
    EXPECT_EQ(References(second), second_refs) << "and drops the name";
    (void)TFixedString_AddRefCount(first, -1);
    (void)TFixedString_AddRefCount(second, -1);
}

TEST_F(ContentAnswerTest, WithoutMemoryNoRecordIsMadeAndNothingIsLeft)
{
    TContentAnswer* answer = nullptr;
    TContentArgument* argument = nullptr;
    const int failures = TovaFailEachAllocation(
        [&] {
            answer = TContentAnswer_New();
            argument = answer ? TContentArgument_New() : nullptr;
            if (!argument) TContentAnswer_Delete(answer);
            return argument != nullptr;
        },
        [&] { answer = nullptr; });
    EXPECT_GE(failures, 2);
    ASSERT_NE(answer, nullptr);
    TContentAnswer_Delete(answer);
    TContentArgument_Delete(argument);
}

}  // namespace
