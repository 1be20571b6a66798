// The HTML element, attribute and entity tables and their lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

// Checks the element, attribute and entity tables through their lookup functions, by name and by
// token. Some tests pin chosen records to literal values; others walk whole tables or compare the
// lookups with a slow search written here, so a wrong record and a wrong index both show up. A
// token doubles as the record's index: the walks run from 0 to the table's count and expect
// fToken.fID to equal the loop variable. Names travel as a pointer and a length, and the tests
// keep no state between them.
int32_t Len(const char* s) { return int32_t(strlen(s)); }

// The flag picks the element or the attribute table. The text is built from the returned length,
// so a name need not end in a NUL. The known or unknown answer is dropped here; the TokenNames
// test checks it.
std::string TokenName(bool element, int32_t token)
{
    const char* text = nullptr;
    int32_t length = 0;
    if (element)
        HTMLElement_TokenName(token, &text, &length);
    else
        HTMLAttr_TokenName(token, &text, &length);
    return std::string(text, size_t(length));
}

// The expected numbers are literals, so a shift in the token order or a changed flag fails the
// test.
struct ElementCase {
    const char* fName;
    int32_t fToken;
    uint32_t fGroup;
    uint32_t fFlag;
    uint32_t fIfType;
};

TEST(HTMLElementTable, NamesGiveTheirRecordsIgnoringCase)
{
    // The three spellings of img expect the same token, so case must not matter, while image is a
    // record of its own that differs only in its token.
    const ElementCase cases[] = {
        {"img", 51, 1, 0x80, 0x13A},
        {"IMG", 51, 1, 0x80, 0x13A},
        {"Img", 51, 1, 0x80, 0x13A},
        {"image", 50, 1, 0x80, 0x13A},
        {"a", 0, 11, 0x0, 0x139},
        {"BODY", 14, 10, 0x104081, 0x11D},
        {"_x_td", 91, 18, 0x4044, 0x114},
        {"_end-form", 36, 25, 0x0, 0x114},
        {"html", 47, 7, 0xC2001, 0x115},
        {"xmp", 105, 34, 0x10000, 0x114},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.fName);
        const THTMLElementInfo* info = HTMLElement_Find(c.fName, Len(c.fName));
        // This has to stop the test on a miss, as the lines after it read through info.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->fToken.fID, c.fToken);
        EXPECT_EQ(info->fGroup, c.fGroup);
        EXPECT_EQ(info->fFlag, c.fFlag);
        EXPECT_EQ(info->fIfType, c.fIfType);
        // With a null name the second argument is a token, not a length. Comparing the pointers
        // shows that both routes end at the same record and not at equal copies.
        EXPECT_EQ(HTMLElement_Find(nullptr, c.fToken), info);
    }
}

TEST(HTMLElementTable, UnknownNamesAndTokens)
{
    // Near misses: im is img cut short, imgg is one letter longer, _x_ is only the start of _x_td,
    // and end-form lacks the leading underscore of _end-form. A lookup that compared part of a
    // name would accept some of them.
    for (const char* name : {"blinkx", "im", "imgg", "_x_", "end-form"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HTMLElement_Find(name, Len(name)), nullptr);
        // Find answers a miss with null, GetAny with one shared unknown record, so a caller of
        // GetAny can read fields without a null test.
        const THTMLElementInfo* any = HTMLElementInfo_GetAny(name, Len(name));
        EXPECT_EQ(any, HTMLElementInfo_Unknown());
        EXPECT_EQ(any->fToken.fID, -1);
        EXPECT_EQ(any->fGroup, TOVA_HTELEM_GROUP_UNKNOWN);
        EXPECT_EQ(any->fFlag, 0u);
        // xmp carries 0x114 as well, so this field cannot tell an unknown element from a known
        // one; the token -1 does.
        EXPECT_EQ(any->fIfType, 0x114u);
        EXPECT_EQ(any->fToken.fNameLength, 0);
    }
    EXPECT_EQ(HTMLElement_Find(nullptr, -1), nullptr);
    // xmp is token 105, so this tries the first number past it, as -1 tries the one below 0.
    EXPECT_EQ(HTMLElement_Find(nullptr, 106), nullptr);
    // The pointer is not null, so 0 is a length here and not token 0, which is the element a. The
    // null answer shows that the pointer alone chooses between the two searches.
    EXPECT_EQ(HTMLElement_Find("", 0), nullptr);
}

// Every record is found by its own name, its stored hash is the engine's
// caseless hash, and its name comes back from the token.
TEST(HTMLTables, EveryRecordRoundTrips)
{
    // Walking by token also proves that the tokens run from 0 without gaps and that a record sits
    // at its own token.
    for (int32_t t = 0; t < TOVA_HTML_ELEMENT_COUNT; ++t) {
        const std::string name = TokenName(true, t);
        const THTMLElementInfo* info = HTMLElement_Find(nullptr, t);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->fToken.fID, t);
        // The table keeps 16 bits, so the computed hash is cut to its low 16 bits first. Renaming
        // an element without updating its hash fails here.
        EXPECT_EQ(info->fToken.fHash16, uint16_t(tova_ss_ihash(name.data(), int32_t(name.size()))));
        EXPECT_EQ(HTMLElement_Find(name.data(), int32_t(name.size())), info) << name;
    }
    for (int32_t t = 0; t < TOVA_HTML_ATTR_COUNT; ++t) {
        const std::string name = TokenName(false, t);
        const THTMLAttrInfo* info = HTMLAttribute_Find(nullptr, t);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->fToken.fID, t);
        EXPECT_EQ(HTMLAttribute_Find(name.data(), int32_t(name.size())), info) << name;
    }
    // Entities are reached by token alone in this walk; their names need the exact or caseless
    // choice that the entity test covers.
    for (int32_t t = 0; t < TOVA_HTML_ENTITY_COUNT; ++t) {
        const THTMLEntityInfo* info = HTMLEntity_Find(nullptr, t, tova_true);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->fToken.fID, t);
    }
}

// Lookups against a plain search of every name ignoring ASCII case: the names
// with each byte's case bit flipped (which turns '@' into '`' and '[' into '{'
// as well as letters), cut short, lengthened by a NUL or a Latin-1 byte, and
// every string of one or two printable bytes.
TEST(HTMLTables, LookupsAgreeWithASearchOfEveryName)
{
    // The reference comparison folds A to Z and nothing else. '@' (0x40) and '`' (0x60) differ
    // just in the 0x20 bit, yet they stay different here, as do bytes from 0x80 up.
    const auto same = [](const std::string& a, const std::string& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
            if (fold(a[i]) != fold(b[i]))
                return false;
        }
        return true;
    };
    for (const bool element : {true, false}) {
        const int32_t count = element ? TOVA_HTML_ELEMENT_COUNT : TOVA_HTML_ATTR_COUNT;
        // A miss gives -1, which is also the token of the unknown record, so the result compares
        // directly with that of found.
        const auto expected = [&](const std::string& text) {
            for (int32_t t = 0; t < count; ++t)
                if (same(TokenName(element, t), text))
                    return t;
            return -1;
        };
        const auto found = [&](const std::string& text) {
            const TToken* token = element ? &HTMLElementInfo_GetAny(text.data(), int32_t(text.size()))->fToken
                                          : &HTMLAttrInfo_GetAny(text.data(), int32_t(text.size()))->fToken;
            return int32_t(token->fID);
        };
        std::vector<std::string> texts;
        // For img the inner loop adds Img and the empty string, then iMg and i, then imG and im.
        for (int32_t t = 0; t < count; ++t) {
            const std::string name = TokenName(element, t);
            for (size_t i = 0; i < name.size(); ++i) {
                std::string flipped = name;
                // On a letter the flip gives the other case, which must still match. On '-' (0x2D)
                // it gives a carriage return (0x0D) and on '_' (0x5F) the byte 0x7F, which must
                // not.
                flipped[i] = char(flipped[i] ^ 0x20);
                texts.push_back(flipped);
                texts.push_back(name.substr(0, i));
            }
            // The counted constructor is needed, since appending the literal "\0" would add
            // nothing. The text catches a comparison that stops at a NUL.
            texts.push_back(name + std::string(1, '\0'));
            texts.push_back(name + "\xE9");
            // 0xC9 and 0xE9 are the two cases of one Latin-1 letter. The length stays right here,
            // so the lookup has to reject the byte itself.
            texts.push_back("\xC9" + name.substr(1));
        }
        // 0x20 to 0x7E is 95 bytes, which gives 95 single texts and 95 * 95 = 9025 pairs, short
        // names such as a and tr among them.
        for (int a = 0x20; a < 0x7F; ++a) {
            texts.push_back(std::string(1, char(a)));
            for (int b = 0x20; b < 0x7F; ++b)
                texts.push_back(std::string(1, char(a)) + char(b));
        }
        for (const std::string& text : texts)
            ASSERT_EQ(found(text), expected(text)) << (element ? "element " : "attribute ") << text;
    }
}

// The element flags as the parser rules list them, bit by bit.
TEST(HTMLElementTable, FlagsMatchTheirElementLists)
{
    struct FlagList {
        uint32_t fBit;
        const char* fElements;
    };
    // An element's flags are the OR of the lists it stands in. body stands under 0x1, 0x80, 0x4000
    // and 0x100000, which makes 0x104081, the value expected in the record test.
    const FlagList lists[] = {
        {0x1, "area base basefont bgsound body frame frameset head html link meta noembed noframes noscript script "
              "style title xml"},
        {0x2, "address blockquote center dd dir div dl dt fieldset form h1 h2 h3 h4 h5 h6 hr li marquee menu ol p "
              "pre ul"},
        {0x4, "caption _x_caption col colgroup script table tbody td _x_td tfoot th thead tr _x_tr"},
        {0x8, "caption _x_caption colgroup tbody tfoot thead"},
        {0x10, "tr _x_tr"},
        {0x20, "tbody tfoot thead"},
        {0x40, "td _x_td th"},
        {0x80, "applet body br embed hr image img input object select textarea"},
        {0x100, "frame frameset"},
        {0x200, "blockquote dir li menu ol ul"},
        {0x400, "dd dl dt"},
        {0x800, "fieldset legend"},
        {0x1000, "optgroup option script select"},
        {0x2000, "base basefont bgsound col colgroup frame frameset head html link meta optgroup option select "
                 "table tbody tfoot thead tr"},
        {0x4000, "body caption _x_caption colgroup frameset head optgroup tbody td _x_td tfoot th thead title tr "
                 "_x_tr"},
        {0x8000, "applet param"},
        {0x10000, "plaintext pre textarea xmp"},
        {0x20000, "address applet blockquote button center dir div dl fieldset h1 h2 h3 h4 h5 h6 marquee menu ol "
                  "pre table ul"},
        {0x40000, "html"},
        {0x80000, "head html"},
        {0x100000, "body frameset"},
    };
    // Starting from zero means that an element in none of the lists, such as a, is expected to
    // have no flags.
    uint32_t expected[TOVA_HTML_ELEMENT_COUNT] = {};
    for (const FlagList& list : lists) {
        // The stream splits at blanks. Adjoining literals join without one, so a list that runs
        // over two literals needs the blank before the first closing quote.
        std::istringstream names(list.fElements);
        for (std::string name; names >> name;) {
            const THTMLElementInfo* info = HTMLElement_Find(name.data(), int32_t(name.size()));
            ASSERT_NE(info, nullptr) << name;
            expected[info->fToken.fID] |= list.fBit;
        }
    }
    // Going over the whole table, not the lists, also catches a flag on an element that the lists
    // leave out.
    for (int32_t t = 0; t < TOVA_HTML_ELEMENT_COUNT; ++t)
        EXPECT_EQ(HTMLElement_Find(nullptr, t)->fFlag, expected[t]) << TokenName(true, t);
}

TEST(HTMLTables, TokenNames)
{
    struct Case {
        bool fElement;
        int32_t fToken;
        bool fKnown;
        const char* fName;
    };
    // Names exist beyond the ordinary tokens, with gaps: 106 is unknown but 107 to 111 are known,
    // and attribute 148 is known between 147 and 149. A plain upper bound on the token would
    // therefore be wrong. An unknown token still yields a printable text.
    const Case cases[] = {
        {true, 0, true, "a"},
        {true, 105, true, "xmp"},
        {true, 107, true, ">REMOVED<"},
        {true, 108, true, ">IGNORED<"},
        {true, 109, true, "ViewerRoot"},
        {true, 110, true, "ViewerSystem"},
        {true, 111, true, "ViewerUser"},
        {true, 106, false, ">UNKNOWN<"},
        {true, -1, false, ">UNKNOWN<"},
        {false, 1, true, "accept-charset"},
        {false, 135, true, "wrap"},
        {false, 146, true, "datapagesize"},
        {false, 147, false, ">UNKNOWN<"},
        {false, 148, true, "VwrContentIdx"},
        {false, 149, false, ">UNKNOWN<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const char* text = nullptr;
        int32_t length = 0;
        const tova_bool known = c.fElement ? HTMLElement_TokenName(c.fToken, &text, &length)
                                           : HTMLAttr_TokenName(c.fToken, &text, &length);
        EXPECT_EQ(known != 0, c.fKnown);
        EXPECT_EQ(std::string(text, size_t(length)), c.fName);
    }
    EXPECT_EQ(HTMLElementInfo_Special(109)->fToken.fID, 109);
    EXPECT_EQ(HTMLAttrInfo_Special(148)->fToken.fID, 148);
    // 51 is img, an ordinary element, which the special lookup does not serve.
    EXPECT_EQ(HTMLElementInfo_Special(51), nullptr);
}

TEST(HTMLAttrTable, LookupsAndKinds)
{
    struct Case {
        const char* fName;
        int32_t fToken;
    };
    const Case cases[] = {{"HREF", 50}, {"accept-charset", 1}, {"Http-Equiv", 53}, {"wrap", 135},
                          {"behavior", 136}, {"datapagesize", 146}, {"nxstyle", -1}, {"hre", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const THTMLAttrInfo* info = HTMLAttribute_Find(c.fName, Len(c.fName));
        // A null record is turned into -1, so hits and misses share one column and GetAny can be
        // held to the same number.
        EXPECT_EQ(info ? info->fToken.fID : -1, c.fToken);
        EXPECT_EQ(HTMLAttrInfo_GetAny(c.fName, Len(c.fName))->fToken.fID, c.fToken);
    }
    EXPECT_EQ(HTMLAttribute_Find(nullptr, 147), nullptr);

    // As the two calls below show, fKind follows from the attribute alone, while fValueKind needs
    // the element too.
    struct KindCase {
        int32_t fElement;
        int32_t fAttr;
        uint32_t fKind;
        int32_t fValueKind;
    };
    // type holds a keyword on input but text on ol and li, so the value kind cannot be a property
    // of the attribute by itself.
    const KindCase kinds[] = {
        {TOVA_HTML_TAG_DIV, TOVA_HTML_ATTR_ID, TOVA_HTML_ATTRKIND_ID, TOVA_HTML_VALUE_IDREF},
        {TOVA_HTML_TAG_A, TOVA_HTML_ATTR_NAME, TOVA_HTML_ATTRKIND_NAME, TOVA_HTML_VALUE_TEXT},
        {TOVA_HTML_TAG_P, TOVA_HTML_ATTR_CLASS, TOVA_HTML_ATTRKIND_CLASS, TOVA_HTML_VALUE_IDREF},
        {TOVA_HTML_TAG_P, TOVA_HTML_ATTR_STYLE, TOVA_HTML_ATTRKIND_STYLE, TOVA_HTML_VALUE_TEXT},
        {TOVA_HTML_TAG_P, TOVA_HTML_ATTR_LANG, TOVA_HTML_ATTRKIND_LANG, TOVA_HTML_VALUE_KEYWORD},
        {TOVA_HTML_TAG_P, TOVA_HTML_ATTR_TITLE, TOVA_HTML_ATTRKIND_TITLE, TOVA_HTML_VALUE_TEXT},
        {TOVA_HTML_TAG_INPUT, TOVA_HTML_ATTR_TYPE, 0, TOVA_HTML_VALUE_KEYWORD},
        {TOVA_HTML_TAG_OL, TOVA_HTML_ATTR_TYPE, 0, TOVA_HTML_VALUE_TEXT},
        {TOVA_HTML_TAG_LI, TOVA_HTML_ATTR_TYPE, 0, TOVA_HTML_VALUE_TEXT},
        {TOVA_HTML_TAG_A, TOVA_HTML_ATTR_HREF, 0, TOVA_HTML_VALUE_TEXT},
        {TOVA_HTML_TAG_TD, TOVA_HTML_ATTR_DATAFORMATAS, 0, TOVA_HTML_VALUE_KEYWORD},
        {TOVA_HTML_TAG_LABEL, TOVA_HTML_ATTR_FOR, 0, TOVA_HTML_VALUE_IDREF},
    };
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(TokenName(false, k.fAttr) + " on " + TokenName(true, k.fElement));
        EXPECT_EQ(HTMLAttr_Kind(k.fAttr), k.fKind);
        EXPECT_EQ(HTMLAttr_ValueKind(k.fElement, k.fAttr), k.fValueKind);
    }
}

TEST(HTMLEntityTable, LookupOfReferenceNames)
{
    // fTerminated says whether a semicolon ended the reference. fCode counts only where fFound is
    // true.
    struct Case {
        const char* fName;
        bool fTerminated;
        bool fFound;
        uint32_t fCode;
    };
    // Case matters here, unlike for elements: copy and COPY are found, Copy is not. The ending
    // matters too: euro needs its semicolon, while copy does without. Numeric references such as
    // #65 are not names of this table.
    const Case cases[] = {
        {"copy", false, true, 0xA9},   {"COPY", false, true, 0xA9},  {"copy", true, true, 0xA9},
        {"Copy", true, false, 0},      {"euro", false, false, 0},    {"euro", true, true, 0x20AC},
        {"amp", false, true, '&'},     {"AMP", false, true, '&'},    {"Amp", true, false, 0},
        {"apos", false, false, 0},     {"apos", true, true, 0x27},   {"TRADE", true, true, 0x2122},
        {"TRADE", false, false, 0},    {"yuml", false, true, 0xFF},  {"OElig", false, false, 0},
        {"sigmaf", true, true, 0x3C2}, {"lang", true, true, 0x2329}, {"alefsym", true, true, 0x2135},
        {"#65", true, false, 0},       {"#x41", true, false, 0},     {"copyx", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fName) + (c.fTerminated ? ";" : ""));
        // The value is compared on a hit only, so what a miss leaves in it is not pinned.
        uint32_t code = 0;
        EXPECT_EQ(HTMLEntity_Lookup(c.fName, Len(c.fName), c.fTerminated ? tova_true : tova_false, &code) != 0,
                  c.fFound);
        if (c.fFound) {
            EXPECT_EQ(code, c.fCode);
        }
    }
    // The caseless search finds the first record of the name in table order.
    EXPECT_EQ(HTMLEntity_Find("Copy", 4, tova_false)->fToken.fID, 10);
    EXPECT_EQ(HTMLEntity_Find("Copy", 4, tova_true), nullptr);
    // Exactly, the upper-case alias is a record of its own.
    EXPECT_EQ(HTMLEntity_Find("AMP", 3, tova_true)->fToken.fID, 3);
    EXPECT_EQ(HTMLEntity_Find("amp", 3, tova_true)->fToken.fID, 2);
    EXPECT_EQ(HTMLEntity_Find("aMp", 3, tova_true), nullptr);
    // Ignoring case, both records 2 and 3 fit aMp, and the lower one wins.
    EXPECT_EQ(HTMLEntity_Find("aMp", 3, tova_false)->fToken.fID, 2);
    // This is a search by token again; 0x2135 is the code that alefsym gives above.
    EXPECT_EQ(HTMLEntity_Find(nullptr, 259, tova_true)->fCode, 0x2135u);
}

}  // namespace
