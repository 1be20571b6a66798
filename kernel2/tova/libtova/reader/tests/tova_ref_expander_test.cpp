#include "tova/libtova/reader/tova_tokenizer_xxml.h"

#include <string>

#include <gtest/gtest.h>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

TEST(HTMLEntityTest, TableAndResolver)
{
    struct Case {
        const char* name;
        bool terminated;
        int64_t code;  // -1: not resolved
    } const cases[] = {
        {"amp", true, '&'},     {"amp", false, '&'},     {"AMP", false, '&'},    {"Amp", true, -1},
        {"apos", true, '\''},   {"apos", false, -1},     {"TRADE", true, 0x2122}, {"TRADE", false, -1},
        {"trade", false, -1},   {"nbsp", false, 0xA0},   {"yuml", false, 0xFF},  {"COPY", false, 0xA9},
        {"Aacute", true, 0xC1}, {"aacute", true, 0xE1},  {"thetasym", true, 0x3D1}, {"euro", true, 0x20AC},
        {"#38", true, -1},      {"nosuch", true, -1},    {"", true, -1},
    };
    TRefExpander expander;
    TRefExpander_Init(&expander, nullptr, nullptr);
    for (const Case& c : cases) {
        uint32_t code = 0;
        const bool ok = HTMLEntity_Resolve(&expander, c.name, int32_t(strlen(c.name)), c.terminated, &code, 0);
        EXPECT_EQ(ok ? int64_t(code) : -1, c.code) << c.name << (c.terminated ? ";" : "");
    }
    int32_t no_semicolon = 0;
    for (int32_t i = 0; i < TOVA_HTML_ENTITY_COUNT; ++i) {
        const auto* e = static_cast<const THTMLEntity*>(cTova_HTMLEntityTokens.fEntries) + i;
        EXPECT_EQ(HTMLEntity_Lookup(e->fToken.fName, e->fToken.fLength), e) << e->fToken.fName;
        no_semicolon += (e->fFlags & 1) ? 1 : 0;
    }
    EXPECT_EQ(no_semicolon, 106);
}

TEST(RefExpanderTest, BuiltinsAndResolution)
{
    struct Case {
        const char* name;
        bool terminated;
        uint32_t flags;
        int64_t code;
    } const cases[] = {
        {"#38", true, 0, '&'},         {"#x26", true, 0, '&'},       {"#X3c", true, 0, '<'},
        {"QuOt", true, 0, '"'},        {"#0", true, 0, -1},          {"#0", true, TOVA_REF_ALLOW_ZERO, 0},
        {"#x", true, 0, -1},           {"#12a", true, 0, -1},        {"#xD800", true, 0, -1},
        {"#1114112", true, 0, -1},     {"#99999999999999", true, 0, -1}, {"#x10FFFF", true, 0, 0x10FFFF},
        {"amp", false, TOVA_REF_NEED_SEMICOLON, -1}, {"copy", true, 0, 0xA9}, {"copy", false, 0, 0xA9},
    };
    TRefExpander expander;
    TRefExpander_Init(&expander, nullptr, nullptr);
    expander.fEntity = HTMLEntity_Resolve;
    for (const Case& c : cases) {
        uint32_t code = 0;
        const bool ok =
            TRefExpander_Resolve(&expander, c.name, int32_t(strlen(c.name)), c.terminated, &code, c.flags);
        EXPECT_EQ(ok ? int64_t(code) : -1, c.code) << c.name;
    }
}

std::string Expand(TRefExpander* expander, const std::string& text, int32_t source, int32_t target, uint32_t flags,
                   int32_t* out_result = nullptr)
{
    const int32_t n = TRefExpander_ExpandText(expander, nullptr, text.data(), int32_t(text.size()), source, target,
                                              flags);
    if (out_result)
        *out_result = n;
    if (n < 0)
        return "<" + std::to_string(n) + ">";
    std::string out(size_t(n), '\0');
    EXPECT_EQ(TRefExpander_ExpandText(expander, out.data(), text.data(), int32_t(text.size()), source, target, flags),
              n);
    return out;
}

TEST_F(Tova2MemoryTest, RefExpanderTexts)
{
    TRefExpander expander;
    TRefExpander_Init(&expander, nullptr, nullptr);
    expander.fEntity = HTMLEntity_Resolve;
    const uint32_t attr = TRefExpander_ContextFlags(&expander, 0);
    EXPECT_EQ(attr, 0x48u);
    constexpr int32_t U8 = TOVA_CHARSET_UTF_8;
    constexpr int32_t SJ = TOVA_CHARSET_SHIFT_JIS;
    constexpr int32_t L1 = TOVA_CHARSET_ISO_8859_1;
    struct Case {
        const char* in;
        int32_t source, target;
        uint32_t flags;
        std::string out;
    } const cases[] = {
        {"a&amp;b &lt;c&gt;", U8, U8, 0, "a&b <c>"},
        {"AT&T &bogus; &amp", U8, U8, TOVA_REF_HTML_SYNTAX, "AT&T &bogus; &"},
        {"a\t\r\n b&#9;&#32;c", U8, U8, attr, "a b c"},
        {"a\tb&#9;c", U8, U8, 0x188, "a\tb\tc"},
        {"x&#0;y", U8, U8, 0, "x&#0;y"},
        {"&#128;&#150;", U8, U8, TOVA_REF_CP1252, "\xE2\x82\xAC\xE2\x80\x93"},
        {"&#128;", U8, U8, 0, "\xC2\x80"},
        {"&nbsp;", U8, U8, TOVA_REF_NBSP_TO_SPACE, " "},
        {"&nbsp;", U8, U8, 0, "\xC2\xA0"},
        {"&nbsp;", L1, L1, 0, "\xA0"},
        {"&nbsp;", SJ, SJ, 0, " "},
        {"&nbsp;", SJ, SJ, TOVA_REF_NBSP_AS_BYTE, "\xA0"},
        {"&#x3042;\xE3\x81\x84", U8, SJ, 0, "\x82\xA0\x82\xA2"},
        {"&#x1F600;", U8, U8, 0, "\xF0\x9F\x98\x80"},
        {"&#1;", U8, U8, TOVA_REF_CONTROLS_TO_SPACE, " "},
        {"&#128;&#127;&#x9F;\x7f\x01", U8, U8, TOVA_REF_CONTROLS_TO_SPACE, "     "},
        {"&#x41;&#x3042;", U8, TOVA_CHARSET_UTF_16BE, 0, std::string("\0A\x30\x42", 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(&expander, c.in, c.source, c.target, c.flags), c.out) << c.in;

    // With XML syntax an unknown or broken reference is an error.
    for (const char* bad : {"a&b", "&bogus;", "&#;", "&amp"}) {
        int32_t result = 0;
        Expand(&expander, bad, U8, U8, TOVA_REF_XML_SYNTAX, &result);
        EXPECT_EQ(result, TOVA_E_INVAL) << bad;
    }
    EXPECT_EQ(Expand(&expander, "a&amp;b&#x3C;", U8, U8, TOVA_REF_XML_SYNTAX), "a&b<");
}

}  // namespace
}  // namespace tova2
