// Texts, values, identifiers and the ANSI conversion of the automation layer.
#include "platform/com/address_table.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace plat {
namespace {

TEST(Bstr, NullDiffersFromEmptyAndLengthCountsEmbeddedNul)
{
    Bstr empty(u"");
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_EQ(empty.get()[0], u'\0');

    Bstr null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(BstrLen(nullptr), 0u);
    EXPECT_EQ(BstrAlloc(static_cast<const char16_t*>(nullptr)), nullptr);

    const std::u16string withNul(u"ab\0cd", 5);
    Bstr text(withNul);
    EXPECT_EQ(text.length(), 5u);
    EXPECT_EQ(BstrByteLen(text.get()), 10u);
    EXPECT_EQ(text.view(), withNul);
    EXPECT_EQ(text.get()[5], u'\0') << "a terminator follows the last unit";

    Bstr copy = text;
    EXPECT_NE(copy.get(), text.get());
    EXPECT_EQ(copy.view(), withNul);
}

TEST(Variant, ClearFreesTextAndZeroesTheValueWord)
{
    Variant v = VariantText(u"text");
    ASSERT_EQ(v.vt, VT_BSTR);
    Variant copy;
    ASSERT_EQ(VariantCopy(copy, v), S_OK);
    EXPECT_NE(copy.bstrVal, v.bstrVal);
    EXPECT_EQ(BstrView(copy.bstrVal), u"text");
    VariantClear(v);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(v.llVal, 0);
    VariantClear(copy);

    Variant nullText = VariantAdoptText(nullptr);
    Variant nullCopy = VariantLong(7);
    ASSERT_EQ(VariantCopy(nullCopy, nullText), S_OK);
    EXPECT_EQ(nullCopy.vt, VT_BSTR);
    EXPECT_EQ(nullCopy.bstrVal, nullptr) << "a null text copies as the null text";

    // A VT_BOOL true read through the 32-bit value word of a cleared value.
    Variant b;
    b.boolVal = VARIANT_TRUE;
    b.vt = VT_BOOL;
    EXPECT_EQ(VariantValueWord(b), 65535u);
}

struct AnsiRow {
    const char* name;
    std::string ansi;
    std::u16string wide;
    friend void PrintTo(const AnsiRow& row, std::ostream* os) { *os << row.name; }
};

class AnsiToWideTable : public testing::TestWithParam<AnsiRow> {};

TEST_P(AnsiToWideTable, Converts)
{
    EXPECT_EQ(AnsiToWide(GetParam().ansi), GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(Cp932, AnsiToWideTable,
    testing::Values(AnsiRow{"ascii", "C:\\dir\\file", u"C:\\dir\\file"},
                    AnsiRow{"trail_byte_5c", "\x83\x5C\\", u"\u30BD\\"},
                    AnsiRow{"half_width_katakana", "\xB1", u"\uFF71"},
                    AnsiRow{"ideographic_space", "\x81\x40", u"\u3000"},
                    AnsiRow{"lone_lead_byte_at_end", "a\x83", u"a\u30FB"},
                    AnsiRow{"undefined_pair", "\x85\x40z", u"\u30FBz"}),
    [](const auto& row) { return std::string(row.param.name); });

struct WideRow {
    const char* name;
    std::u16string wide;
    std::string ansi;
    friend void PrintTo(const WideRow& row, std::ostream* os) { *os << row.name; }
};

class WideToAnsiTable : public testing::TestWithParam<WideRow> {};

TEST_P(WideToAnsiTable, Converts)
{
    EXPECT_EQ(WideToAnsi(GetParam().wide), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(Cp932, WideToAnsiTable,
    testing::Values(WideRow{"ascii", u"abc", "abc"},
                    WideRow{"kana", u"\u30BD\u30D5\u30C8", "\x83\x5C\x83\x74\x83\x67"},
                    WideRow{"unmappable_becomes_default", u"a\u00E9b", "a?b"},
                    WideRow{"surrogate_pair_is_one_default", u"x\U0001F600y", "x?y"},
                    WideRow{"lone_surrogate", std::u16string(u"a\xD800" u"b", 3), "a?b"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Ansi, BstrConversionStopsAtNulAndKeepsNull)
{
    EXPECT_EQ(AnsiToBstr(nullptr), nullptr);
    Bstr empty = Bstr::adopt(AnsiToBstr(""));
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty.length(), 0u);

    Bstr cut(std::u16string_view(u"abc\0def", 7));
    EXPECT_EQ(BstrToAnsi(cut.get()), "abc");
    EXPECT_EQ(BstrToAnsi(nullptr), "");
}

TEST(Guid, ParsesAndFormatsBothCases)
{
    constexpr Guid g = MakeGuid("{F4583E03-0540-4022-84B3-DF1282F7F6C9}");
    static_assert(g.data1 == 0xF4583E03 && g.data2 == 0x0540 && g.data3 == 0x4022 && g.data4[0] == 0x84 &&
                  g.data4[7] == 0xC9);
    EXPECT_EQ(ParseGuid("f4583e03-0540-4022-84b3-df1282f7f6c9"), g);
    EXPECT_EQ(FormatGuid(g), "{F4583E03-0540-4022-84B3-DF1282F7F6C9}");
    EXPECT_FALSE(ParseGuid("{F4583E03-0540-4022-84B3-DF1282F7F6C}"));
    EXPECT_FALSE(ParseGuid("{F4583E03+0540-4022-84B3-DF1282F7F6C9}"));
    EXPECT_FALSE(ParseGuid("{F4583E03-0540-4022-84B3-DF1282F7F6CG}"));
}

TEST(AddressTable, IdsResolveUntilReleased)
{
    int32_t a = 1;
    BSTR b = nullptr;
    EXPECT_EQ(AddressRegister(nullptr), 0);
    EXPECT_EQ(AddressResolve(0), nullptr);
    int32_t idB = 0;
    {
        ScopedAddress sa(&a);
        ScopedAddress sb(&b);
        idB = sb.id();
        EXPECT_NE(sa.id(), 0);
        EXPECT_NE(sa.id(), sb.id());
        EXPECT_EQ(AddressResolveAs<int32_t>(sa.id()), &a);
        *AddressResolveAs<BSTR>(sb.id()) = BstrAlloc(u"answer");
    }
    EXPECT_EQ(AddressResolve(idB), nullptr);
    EXPECT_EQ(BstrView(b), u"answer");
    BstrFree(b);
}

}  // namespace
}  // namespace plat
