// Document tree: the content string that keeps the document's texts, as it
// grows past many steps and is trimmed when the document closes.
#include <gtest/gtest.h>

#include <string>

#include "tova_outline_fixture.h"

namespace {

class OutlineContentTest : public OutlineFixture {
protected:
    std::string Content(int32_t from)
    {
        const auto* base = static_cast<const char*>(tova_std_vhandle_lock(outline.fContentString));
        std::string text(base + from, size_t(outline.fContentStringLen - from));
        tova_std_vhandle_unlock(outline.fContentString);
        return text;
    }
};

TEST_F(OutlineContentTest, AppendedTextsStayInOrderPastEveryGrowth)
{
    const int32_t start = outline.fContentStringLen;
    std::string expected;
    for (int i = 0; i < 4000; ++i) {
        const std::string piece = "piece " + std::to_string(i) + ";";
        ASSERT_TRUE(TPageOutline_AppendRawString(&outline, piece.data(), int32_t(piece.size())));
        expected += piece;
    }
    EXPECT_EQ(Content(start), expected);
    // The close gives back what the growth took ahead of the texts.
    ASSERT_TRUE(TPageOutline_CloseDocument(&outline));
    EXPECT_LT(tova_std_vhandle_size(outline.fContentString) - outline.fContentStringLen,
              TOVA_OUTLINE_CONTSTR_STEP);
}

}  // namespace
