// Contents: the readable mark of a body that a checker releases bit by bit.
#include <gtest/gtest.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Writes a 200-byte body into a content, applies a list of check marks and compares the length it
// then reports as readable. Each row gets a new content, so no mark carries over to the next.
class ContentTest : public TovaTankTest {};

TEST_F(ContentTest, CheckDoneRaisesTheReadableMark)
{
    struct Row {
        const char* fName;
        int32_t fMarks[3];  // 0 ends the list early; applied in order
        int32_t fWant;      // TContent_CurrentLength of a 200-byte body
    };
    const Row rows[] = {
        {"first mark from no limit", {100, 0, 0}, 100},
        {"a lower mark keeps the higher", {100, 50, 0}, 100},
        {"a higher mark raises it", {50, 150, 0}, 150},
        {"negative lifts the limit", {100, -1, 0}, 200},
        {"a mark past the body reads the body", {300, 0, 0}, 200},
    };
    char body[200] = {};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TContent* content = Content_NewForWriting("http://a/", 9, -1, 0);
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(TContent_WriteData(content, body, int32_t(sizeof(body))));
        // A zero is an unused slot and is never passed on as a mark. For {50, 150, 0} the limit
        // goes to 50, then 150, and 150 bytes are readable.
        for (int32_t mark : row.fMarks)
            if (mark != 0)
                TContent_SetCheckDone(content, mark, tova_false);
        EXPECT_EQ(TContent_CurrentLength(content), row.fWant);
        EXPECT_EQ(TContent_CheckDone(content) & TOVA_CONTENT_DONE, 0u);
        // Lifting the limit with -1 above left the done bit clear; it takes the true flag to set
        // it.
        TContent_SetCheckDone(content, -1, tova_true);
        EXPECT_NE(TContent_CheckDone(content) & TOVA_CONTENT_DONE, 0u);
        TContent_Delete(content);
    }
}

}  // namespace
