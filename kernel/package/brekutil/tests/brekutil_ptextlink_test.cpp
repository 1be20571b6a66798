// The link reader over the five link tokenizers: tokens in text order, kinds
// switched off, and its states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/brekutil/brekutil_ptextlink.h"
#include "sk3atx_host_test.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// Checks that PTextLinkReader hands out tokens in text order, filters them by kind and frees what
// it allocated. The fixture owns one link group, set up once per test with an extra phone scheme,
// and every reader is made over that group. Read drives a whole pass from Start to the final
// answer, and the test compares the collected list with tokens written out by hand. The same
// reader is started several times on purpose, since part of what is checked is that nothing of an
// earlier pass survives.
struct Found {
    int32_t fKind;
    std::string fSpan;
    int32_t fOffset;
    // Needed so that EXPECT_EQ can compare whole vectors: kind, text and offset must all agree, in
    // the same order.
    bool operator==(const Found&) const = default;
};

class PTextLinkTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_EQ(PTextLinkGroup_Init(&fGroup), 1);
        // Without this scheme the last token of kText could not be expected as one phone token
        // that includes its "tel-av:" prefix.
        ASSERT_TRUE(PTextLinkGroup_AddPhoneScheme(&fGroup, "tel-av:"));
    }
    void TearDown() override
    {
        // The group goes only after the test body has deleted its reader, which was made over it.
        PTextLinkGroup_Finalize(&fGroup);
        BrowserTest::TearDown();
    }
    // Every token of the kinds, and the answer that ended the reading.
    std::vector<Found> Read(TPTextLinkReader* reader, const std::string& text, int32_t kinds, int32_t* last)
    {
        std::vector<Found> found;
        *last = PTextLinkReader_Start(reader, text.data(), int32_t(text.size()), TOVA_CHARSET_SHIFT_JIS, kinds);
        if (*last != 0)
            return found;
        TPTextLinkToken token;
        // TOVA_E_WOULDBLOCK is not an end: the loop calls Next again and adds nothing for that
        // round. Any other nonzero answer stops the loop and stays in *last for the caller to
        // check.
        while ((*last = PTextLinkReader_Next(reader, &token)) == 0 || *last == TOVA_E_WOULDBLOCK) {
            if (*last == 0) {
                // The span must point into the caller's own text, not into a copy, and agree with
                // the offset. For the mail token that is text.data() + 35.
                EXPECT_EQ(token.fSpan, text.data() + token.fOffset);
                found.push_back({token.fKind, std::string(token.fSpan, size_t(token.fLength)), token.fOffset});
            }
        }
        return found;
    }
    TPTextLinkGroup fGroup{};
};

// Offsets count bytes from 0. "see " puts the URL at 4; its 15 bytes end at 19, and " or " puts
// the phone number at 23.
const std::string kText = "see http://a.test/x or 0312345678, a@b.jp; media:ch1 pos:35,139 tel-av:0312345678";

TEST_F(PTextLinkTest, TokensComeInTextOrderForTheKindsAsked)
{
    TTankUsage before;
    // Taken after SetUp, so the group's own memory is in both readings and only the reader's
    // blocks can make a difference.
    tova_std_memory_debug_usage(&before);
    TPTextLinkReader* reader = PTextLinkReader_New(&fGroup);
    ASSERT_NE(reader, nullptr);
    int32_t last = 0;
    const std::vector<Found> all = {{TOVA_PTEXTLINK_URL, "http://a.test/x", 4},
                                    {TOVA_PTEXTLINK_PHONE, "0312345678", 23},
                                    {TOVA_PTEXTLINK_MAIL, "a@b.jp", 35},
                                    {TOVA_PTEXTLINK_MEDIA, "media:ch1", 43},
                                    {TOVA_PTEXTLINK_POS, "pos:35,139", 53},
                                    {TOVA_PTEXTLINK_PHONE, "tel-av:0312345678", 64}};
    EXPECT_EQ(Read(reader, kText, TOVA_PTEXTLINK_ALL, &last), all);
    EXPECT_EQ(last, TOVA_E_NOTFOUND);
    TPTextLinkToken token;
    // Asking again after the end repeats TOVA_E_NOTFOUND; it neither starts over nor turns into an
    // error.
    EXPECT_EQ(PTextLinkReader_Next(reader, &token), TOVA_E_NOTFOUND);
    // Started again, the reader forgets the old text and its kinds.
    const std::vector<Found> some = {{TOVA_PTEXTLINK_MAIL, "a@b.jp", 35}, {TOVA_PTEXTLINK_POS, "pos:35,139", 53}};
    EXPECT_EQ(Read(reader, kText, TOVA_PTEXTLINK_MAIL | TOVA_PTEXTLINK_POS, &last), some);
    EXPECT_EQ(Read(reader, "", TOVA_PTEXTLINK_ALL, &last), std::vector<Found>{});
    EXPECT_EQ(last, TOVA_E_NOTFOUND);
    PTextLinkReader_Reset(reader);
    // A reset reader has no text, which is another answer than having reached the end of one.
    EXPECT_EQ(PTextLinkReader_Next(reader, &token), TOVA_E_INVAL);
    EXPECT_EQ(PTextLinkReader_Start(reader, nullptr, 3, TOVA_CHARSET_SHIFT_JIS, TOVA_PTEXTLINK_ALL), TOVA_E_INVAL);
    PTextLinkReader_Delete(reader);
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    EXPECT_EQ(after.fRunBlocks, before.fRunBlocks) << "the reader and its token list are freed";
    EXPECT_EQ(after.fFragments, before.fFragments);
    EXPECT_EQ(after.fHandles, before.fHandles);
}

}  // namespace
