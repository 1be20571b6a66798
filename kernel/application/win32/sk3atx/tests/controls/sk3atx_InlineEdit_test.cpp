// Inline editing and snippet buttons: styles, the limit, value texts, the table and the reported size.
#include "application/win32/sk3atx/controls/sk3atx_InlineEdit.h"

#include <gtest/gtest.h>

#include <string>

#include "application/win32/sk3atx/controls/sk3atx_SnippetButton.h"

namespace {

// A conversion's whole result: its length asked first, then written.
std::string Converted(int32_t (*convert)(const char*, int32_t, char*, int32_t), const std::string& in)
{
    // The first call passes no buffer and gets back just the byte count; the second passes one
    // byte more than that count, which leaves room for a terminator, and the resize then drops the
    // spare byte from the result.
    const int32_t need = convert(in.data(), static_cast<int32_t>(in.size()), nullptr, 0);
    std::string out(static_cast<size_t>(need) + 1, '\0');
    convert(in.data(), static_cast<int32_t>(in.size()), out.data(), need + 1);
    out.resize(static_cast<size_t>(need));
    return out;
}

std::string TextArea(const std::string& value) { return Converted(InlineEdit_TextAreaText, value); }
std::string Value(const std::string& text) { return Converted(InlineEdit_ValueText, text); }

TEST(InlineEditText, TextAreaAndValueConversions)
{
    EXPECT_EQ(TextArea("a\tb\nc"), "a b\r\nc") << "tabs become spaces, lines CR LF";
    // A CR is dropped where an LF follows it. The lone CR at the end stays, so text that merely
    // ends in CR comes back unchanged.
    EXPECT_EQ(Value("a b\r\nc\r"), "a b\nc\r");
    // The round trip gives the same text because it holds no tab: a tab would come back as a
    // space.
    EXPECT_EQ(Value(TextArea("x\ny\n")), "x\ny\n");
}

TEST(InlineEditLimit, CutNeverSplitsADoubleByteCharacter)
{
    struct Row {
        const char* name;
        std::string text;
        int32_t max;
        int32_t cut;
    };
    // Lengths and limits count bytes. The pair 0x82 0xA0 is one character, so with a limit of 3,
    // "ab" plus the pair is cut at 2, while "a" plus the pair fits exactly. The "b" is a separate
    // literal because it is a hex digit and would otherwise be read as part of the \xA0 escape.
    const Row rows[] = {
        {"within the limit", "abc", 5, 3},
        {"ascii over", "abcdef", 4, 4},
        {"cut on a boundary", "a\x82\xA0" "b", 3, 3},
        {"cut inside a character", "ab\x82\xA0", 3, 2},
        {"no limit", "abcdef", -1, 6},
    };
    for (const Row& row : rows)
        EXPECT_EQ(InlineEdit_CutLength(row.text.data(), static_cast<int32_t>(row.text.size()), row.max), row.cut)
            << row.name;
    // Zero means no limit just as a negative number does; both give the largest int32_t, so
    // callers can compare lengths without a special case.
    EXPECT_EQ(InlineEdit_MaxLength(-1), 0x7FFFFFFF);
    EXPECT_EQ(InlineEdit_MaxLength(0), 0x7FFFFFFF);
    EXPECT_EQ(InlineEdit_MaxLength(5), 5);
    // Four bytes make three wide characters: "a", the two-byte pair and "b".
    EXPECT_EQ(InlineEdit_WideLength("a\x82\xA0" "b", 4), 3);
}

TEST(InlineEditLimit, AtTheLimitOnlyEditingKeysPass)
{
    struct Row {
        uint32_t key;
        int32_t length;
        tova_bool takes;
    };
    // Limit 3: Backspace, Delete and the arrows still work at it; letters do not; Tab never.
    const Row keys[] = {{0x41, 2, 1}, {0x41, 3, 0}, {0x08, 3, 1}, {0x2E, 3, 1}, {0x25, 3, 1},
                        {0x28, 3, 1}, {0x24, 3, 1}, {0x09, 0, 0}};
    // The codes are virtual keys: 0x41 is the letter A, 0x25 and 0x28 are Left and Down, 0x24 is
    // Home. The letter passes at length 2 of 3 and is refused at 3. Tab is refused even in an
    // empty field.
    for (const Row& row : keys)
        EXPECT_EQ(InlineEdit_TakesKey(row.key, row.length, 3), row.takes) << std::hex << row.key;
    // This check sees character codes, not virtual keys. Backspace arrives as both, so it has to
    // pass both checks to work in a full field.
    EXPECT_FALSE(InlineEdit_TakesChar('x', 3, 3));
    EXPECT_TRUE(InlineEdit_TakesChar(0x08, 3, 3));
    EXPECT_FALSE(InlineEdit_TakesChar(0x09, 0, 3));
}

TEST(InlineEditLimit, AFullFieldStillSelectsCopiesAndCuts)
{
    struct Row {
        const char* name;
        uint32_t code;
        tova_bool takes;
    };
    // Limit 3, text of 3: what adds no text still works; what types or pastes does not.
    const Row chars[] = {{"select all", 0x01, 1}, {"copy", 0x03, 1},    {"cut", 0x18, 1},
                         {"paste", 0x16, 0},      {"line break", 0x0D, 0}, {"letter", 'x', 0}};
    // Ctrl with a letter arrives as a character code equal to the letter's place in the alphabet:
    // A is 0x01, C is 0x03, V is 0x16, X is 0x18. A check that refused every character at the
    // limit would block copying and cutting too.
    for (const Row& row : chars)
        EXPECT_EQ(InlineEdit_TakesChar(row.code, 3, 3), row.takes) << row.name;
}

TEST(InlineEditStyle, ByTypeAndFlags)
{
    struct Row {
        const char* name;
        int32_t type;
        uint32_t flags;
        tova_bool disabled, readOnly;
        uint32_t style, ex;
    };
    const Row rows[] = {
        {"text", 0, 0, 0, 0, kInline_AutoHScroll, kInline_ExClientEdge},
        {"password", 1, 0, 0, 0, kInline_Password | kInline_AutoHScroll, kInline_ExClientEdge},
        {"text area", 10, 0, 0, 0, kInline_Multiline | kInline_VScroll | kInline_HScroll, kInline_ExClientEdge},
        {"right-aligned read-only", 0, 1, 0, 1, kInline_AutoHScroll | kInline_Right | kInline_ReadOnly,
         kInline_ExClientEdge | kInline_ExRight | kInline_ExLeftScrollBar},
        {"other disabled", 4, 0, 1, 0, kInline_Multiline | kInline_AutoHScroll | kInline_Disabled,
         kInline_ExClientEdge},
    };
    // The extended style is cleared for each row, so a call that failed to write it could not pass
    // on the value of the row before.
    for (const Row& row : rows) {
        uint32_t ex = 0;
        EXPECT_EQ(InlineEdit_Style(row.type, row.flags, row.disabled, row.readOnly, &ex), row.style) << row.name;
        EXPECT_EQ(ex, row.ex) << row.name;
    }
    EXPECT_EQ(InlineEdit_MinHeight(12, 4), 22);
}

TEST(SnippetButton, TableHoldsSixAndSizeIs140By44)
{
    // The table is a plain local with no starting values, so it must be cleared before the first
    // add.
    TSnipTable table;
    SnipTable_Clear(&table);
    int components[7];
    // Button numbers run from 100 to 105 beside the component addresses, so components[3] belongs
    // to button 103.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(SnipTable_Add(&table, &components[i], 100u + static_cast<uint32_t>(i)));
    EXPECT_FALSE(SnipTable_Add(&table, &components[6], 106)) << "a seventh button is not recorded";
    EXPECT_EQ(SnipTable_Find(&table, &components[6]), nullptr);
    ASSERT_NE(SnipTable_Find(&table, &components[3]), nullptr);
    EXPECT_EQ(SnipTable_Find(&table, &components[3])->button, 103u);
    EXPECT_TRUE(SnipTable_Remove(&table, &components[3]));
    EXPECT_TRUE(SnipTable_Add(&table, &components[6], 106)) << "a freed entry is used again";
    EXPECT_EQ(SnipTable_Find(&table, nullptr), nullptr);

    // Property 16 answers in the second and third outputs, property 17 in the first and second. A
    // property that is not a size returns 0.
    int32_t value = 0, index = 0, second = 0;
    EXPECT_EQ(SnipButton_SizeProperty(16, &value, &index, &second), 1);
    EXPECT_EQ(index, 140);
    EXPECT_EQ(second, 44);
    value = index = second = 0;
    EXPECT_EQ(SnipButton_SizeProperty(17, &value, &index, &second), 1);
    EXPECT_EQ(value, 140);
    EXPECT_EQ(index, 44);
    EXPECT_EQ(SnipButton_SizeProperty(0, &value, &index, &second), 0);
}

}  // namespace
