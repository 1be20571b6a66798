// The operator's mail header names: found whole and in any case by their
// length and first characters, by id within 0 to 24, and the MIME library's
// leading-part match they share.
#include "package/brek2/package/mail/tova_token_brekmail.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "package/tova/package/mime/tova_mime_token.h"

namespace tova2 {
namespace {

// Pins down the table of mail header names from both sides: a name with its X- prefix answers an
// id, an id answers its entry, and the two must agree. Find turns a missing entry into -1 so that
// the name cases compare plain numbers. The last test goes below the name search to the MIME
// library's entry match, which takes a leading part where the name search wants the whole name.
int32_t Find(const char* name)
{
    const TToken* t = TBREKMailToken_Find(name, int32_t(std::strlen(name)));
    return t ? t->fID : -1;
}

TEST(BREKMailTokenTest, EveryNameIsFoundInAnyCaseAndNothingElse)
{
    struct Case {
        const char* fName;
        int32_t fID;
    } cases[] = {
        {"X-Keywords", 0}, {"x-keywords", 0}, {"X-KEYWORDS", 0}, {"X_Keywords", -1}, {"X-Keyword", -1},
        {"X-Keywordz", -1}, {"X-S", 1},        {"X-D", 2},        {"x-f", 3},         {"X-Q", -1},
        {"X-FN", 4},        {"X-Fn", 4},       {"X-FX", -1},      {"X-AID", 5},       {"X-bid", 6},
        {"X-CID", 7},       {"X-DID", 8},      {"X-EID", 9},      {"X-CPD", 10},      {"X-DPD", 11},
        {"X-AIX", -1},      {"X-CIX", -1},     {"X-DPX", -1},     {"X-DXD", -1},      {"X-XID", -1},
        {"X-CF1", 12},      {"X-cf4", 15},     {"X-CF5", -1},     {"X-CF0", -1},      {"X-CFN1", 16},
        {"X-cfn4", 19},     {"X-CFN0", -1},    {"X-CFN5", -1},    {"X-CFX1", -1},     {"X-T1", 20},
        {"x-t5", 24},       {"X-T6", -1},      {"X-T0", -1},      {"Y-T1", -1},       {"X-", -1},
        {"X-ABCDEFG", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.fName), c.fID) << c.fName;
    EXPECT_EQ(TBREKMailToken_Find(nullptr, 3), nullptr);
}

TEST(BREKMailTokenTest, EntriesByIdCarryTheirNamesAndLengths)
{
    for (int32_t id = 0; id < TOVA_BREKMAIL_TOKEN_COUNT; ++id) {
        const TToken* t = TBREKMailToken_ByID(id);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->fID, id);
        EXPECT_EQ(t->fLength, int16_t(std::strlen(t->fName)));
        // An entry holds its name without the X-, so the prefix is put back before the name
        // search, which must lead to the same id again.
        EXPECT_EQ(Find(("X-" + std::string(t->fName)).c_str()), id) << t->fName;
    }
    EXPECT_EQ(TBREKMailToken_ByID(25), nullptr);
    EXPECT_EQ(TBREKMailToken_ByID(-1), nullptr);
    // The low 16 bits of 0x10000 are zero, so it lands on entry 0, while 25 and -1 stay outside
    // the table.
    EXPECT_EQ(TBREKMailToken_ByID(0x10000), TBREKMailToken_ByID(0)) << "the index is a 16-bit value";
}

TEST(BREKMailTokenTest, AnEntryMatchesItsNameOrALeadingPartInAnyCase)
{
    const TToken* table = TBREKMailToken_ByID(0);
    struct Case {
        const char* fText;
        bool fMatch;
    } cases[] = {{"Keywords", true}, {"keyw", true}, {"", true}, {"Keywordsx", false}, {"Keyz", false}};
    // An empty text is a leading part of the name and matches; Keywordsx runs past the end of
    // Keywords and does not.
    for (const Case& c : cases)
        EXPECT_EQ(TMIMEToken_MatchEntry(table, c.fText, int32_t(std::strlen(c.fText)), 0) != nullptr, c.fMatch)
            << c.fText;
    EXPECT_EQ(TMIMEToken_MatchEntry(table, "cfn", 3, TOVA_BREKMAIL_TOKEN_CFN1), TBREKMailToken_ByID(16));
}

}  // namespace
}  // namespace tova2
