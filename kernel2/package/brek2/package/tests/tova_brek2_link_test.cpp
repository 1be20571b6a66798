// The operator's phone numbers and link schemes.
#include <cstring>
#include <string>

#include "package/brek2/package/tova_brek2_link.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Without the long flag a number has 3 to 26 characters after the scheme, hence the rows with 2,
// 3, 26 and 27 digits. The scheme may be missing, but it may not be repeated, and tel-av passes
// only with the video flag.
TEST(Tova2Brek2Link, PhoneNumbers)
{
    struct Row {
        const char* fText;
        bool fLong, fVideo, fPhone;
    };
    // Ten digits and a slash make 11 characters after the scheme. With 120 more that is 131, which
    // is refused; the next string fills up to exactly 128, which is accepted.
    const std::string long_extra = "tel:0312345678/" + std::string(120, '1');
    const std::string longest = "tel:0312345678/" + std::string(128 - 11, '1');
    // A slash and what follows it are accepted under the long flag alone. The two c_str pointers
    // stay valid because both strings outlive the table.
    const Row rows[] = {
        {"tel:12", false, false, false},
        {"tel:123", false, false, true},
        {"tel:0312345678", false, false, true},
        {"0312345678", false, false, true},
        {" TEL:03-1234-5678 ", false, false, true},
        {"tel-av:0312345678", false, false, false},
        {"tel-av:0312345678", false, true, true},
        {"tel-av:123", false, true, true},
        {"tel:12345678901234567890123456", false, false, true},
        {"tel:123456789012345678901234567", false, false, false},
        {"tel:0312345678/123", false, false, false},
        {"tel:0312345678/123", true, false, true},
        {long_extra.c_str(), true, false, false},
        {longest.c_str(), true, false, true},
        {"tel:0312345678 x", true, false, false},
        {"tel:tel:0312345678", false, false, false},
        {"tel:", false, false, false},
        {"", false, false, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TBrowser_BREK2_IsPhoneNumber(r.fText, int32_t(std::strlen(r.fText)), TOVA_CHARSET_SHIFT_JIS,
                                               r.fLong ? tova_true : tova_false, r.fVideo ? tova_true : tova_false),
                  r.fPhone ? tova_true : tova_false)
            << r.fText << (r.fLong ? " long" : "") << (r.fVideo ? " video" : "");
}

// The older handsets count only digits, '#' and '*', and want five of them
// behind a leading '*' or '#'.
TEST(Tova2Brek2Link, OlderHandsetsCountOnlyDialableCharacters)
{
    // fMaster is the answer expected of TBrowser_BREK2_IsPhoneNumber and fOlder that of
    // TBrowser_BREK2_IsTelURL, for the same text and flags.
    struct Row {
        const char* fText;
        bool fMaster, fOlder;
    };
    // A plus sign counts as a character in the first function but not in the second. "+12" is thus
    // 3 against 2, and passes only the first; a plus with 26 digits is 27 against 26, and passes
    // only the second. "*1234" has four characters behind the star, one too few for the older
    // rule, while "*1234#" has five.
    const Row rows[] = {
        {"tel:*1234", true, false},
        {"tel:*12345", true, true},
        {"tel:#1234", true, false},
        {"tel:#12345", true, true},
        {"tel:1*23", true, true},
        {"tel:123", true, true},
        {"tel:+12", true, false},
        {"tel:+123", true, true},
        {"tel:**", false, false},
        {"tel:*#123", true, false},
        {"tel:*1234#", true, true},
        {"tel:+1234567890123456789012345", true, true},
        {"tel:+12345678901234567890123456", false, true},
    };
    for (const Row& r : rows) {
        const int32_t length = int32_t(std::strlen(r.fText));
        EXPECT_EQ(TBrowser_BREK2_IsPhoneNumber(r.fText, length, TOVA_CHARSET_SHIFT_JIS, tova_false, tova_false),
                  r.fMaster ? tova_true : tova_false)
            << r.fText;
        EXPECT_EQ(TBrowser_BREK2_IsTelURL(r.fText, length, TOVA_CHARSET_SHIFT_JIS, tova_false, tova_false),
                  r.fOlder ? tova_true : tova_false)
            << r.fText << " older";
    }
}

TEST(Tova2Brek2Link, DialCharactersAreDigitsHashAndStar)
{
    struct Row {
        const char* fText;
        int32_t fCount;
    };
    const Row rows[] = {{"+12", 2}, {"*#09", 4}, {"03-1234 (5)", 7}, {"+", 0}, {"", 0}, {"a+b", 0}};
    // The text is longer than the length given, so a count of 4 would mean reading on to the
    // terminator.
    EXPECT_EQ(PkgUtil_CountDialChars("1234", 2), 2) << "only the length given";
    for (const Row& r : rows)
        EXPECT_EQ(PkgUtil_CountDialChars(r.fText, int32_t(std::strlen(r.fText))), r.fCount) << r.fText;
    // A null text counts as zero even with a positive length.
    EXPECT_EQ(PkgUtil_CountDialChars(nullptr, 3), 0);
}

TEST(Tova2Brek2Link, LinkSchemes)
{
    struct Row {
        const char* fText;
        bool fRelativeOk, fAccepted, fPhone;
    };
    // Allowing relative links lets through texts without a scheme, such as "page.html" and "#top".
    // It does not open the door to other schemes: javascript and ftp are refused with the flag
    // set.
    const Row rows[] = {
        {"http://a/", false, true, false},   {"HTTPS://a/", false, true, false}, {"mailto:a@b", false, true, false},
        {"file:///x", false, true, false},   {"tel:123", false, true, true},     {"tel-av:123", false, true, true},
        {"javascript:x()", true, false, false}, {"ftp://a/", true, false, false}, {"page.html", true, true, false},
        {"page.html", false, false, false},  {"#top", true, true, false},
    };
    for (const Row& r : rows) {
        // Starting from 7 makes the check below fail if the function leaves the flag unwritten,
        // which matters for the refused rows as well.
        tova_bool phone = 7;
        EXPECT_EQ(TBrowser_BREK2_IsLinkScheme(r.fText, int32_t(std::strlen(r.fText)), r.fRelativeOk ? 1 : 0, &phone),
                  r.fAccepted ? tova_true : tova_false)
            << r.fText;
        EXPECT_EQ(phone, r.fPhone ? tova_true : tova_false) << r.fText;
    }
}

}  // namespace
