// The mail-link utilities: the "mailto:" iterator, the address check, the
// normalised URL and the URL of a link command.
#include <string>
#include <vector>

#include "package/brek2/package/util/brek2util.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

using namespace tova2;

// Nil reads as "(none)" and an empty string as "", so the expectations can tell them apart. The
// string is not freed here.
std::string Text(TString s)
{
    if (!s) return "(none)";
    std::string out(static_cast<const char*>(tova2::tova_std_vhandle_lock(s)), size_t(TString_Length(s)));
    tova2::tova_std_vhandle_unlock(s);
    return out;
}

class Tova2MailtoTest : public Tova2MemoryTest {
protected:
    // Every (type, value) the reader gives, then its last answer.
    std::vector<std::string> Read(const std::string& url, int32_t* out_last = nullptr, bool keep_plus = false)
    {
        const TString s = String_NewSS(url.data(), int32_t(url.size()));
        TBrek2MailtoReader reader;
        // Both ways of beginning answer the full length of the URL, before any blanks are
        // stripped.
        EXPECT_EQ(keep_plus ? TBrek2MailtoReader_BeginKeepingPlus(&reader, s) : TBrek2MailtoReader_Begin(&reader, s),
                  int32_t(url.size()));
        std::vector<std::string> seen;
        int32_t r = 0;
        // The bound keeps a reader that never reaches its end from hanging the test.
        for (int i = 0; i < 20; ++i) {
            TString value = tova_vhandle_nil;
            int32_t type = -1;
            r = TBrek2MailtoReader_Next(&reader, &value, &type);
            seen.push_back(std::to_string(type) + ":" + Text(value));
            if (value) tova2::tova_std_vhandle_free(value);
            // The closing answer is recorded before the loop stops, which is why the expected
            // lists finish with "6:(none)", even after an error.
            if (r != 0 || type == 6) break;
        }
        // The reader holds a lock on the string, so it is ended before the string is freed.
        TBrek2MailtoReader_End(&reader);
        tova2::tova_std_vhandle_free(s);
        if (out_last) *out_last = r;
        return seen;
    }
};

TEST_F(Tova2MailtoTest, ReadsRecipientsAndFieldsInOrder)
{
    // The address list gives one entry per mailbox. The unknown "x" appears as type 5 without its
    // value, and reading goes on to the body, where "%41" is "A".
    EXPECT_EQ(Read("mailto:a@b.jp,c@d.jp?cc=e@f.jp&subject=Hi+there&x=1&body=%41"),
              (std::vector<std::string>{"0:a@b.jp", "0:c@d.jp", "1:e@f.jp", "3:Hi there", "5:(none)", "4:A",
                                        "6:(none)"}));
    // Covers a leading blank, an upper-case scheme and an empty address part, after which the
    // fields are read directly.
    EXPECT_EQ(Read(" MAILTO:?to=a@b.jp"), (std::vector<std::string>{"0:a@b.jp", "6:(none)"}));
    // A pair without "=" and one without a name leave no entry at all, unlike a named field of
    // unknown type.
    EXPECT_EQ(Read("mailto:a@b.jp?novalue&=x&bcc=g@h.jp"), (std::vector<std::string>{"0:a@b.jp", "2:g@h.jp", "6:(none)"}));
    EXPECT_EQ(Read("mailto:a%40b.jp"), (std::vector<std::string>{"0:a@b.jp", "6:(none)"}));
    int32_t last = 0;
    EXPECT_EQ(Read("mail:a@b.jp", &last), (std::vector<std::string>{"6:(none)"}));
    EXPECT_EQ(last, TOVA_E_INVAL);
}

// The older handsets turn no '+' into a space: not in a name, a list or a value.
TEST_F(Tova2MailtoTest, TheOlderReaderKeepsEveryPlus)
{
    // In the body the plain "+" is kept and "%2B" decodes to another, giving "x++y". The name
    // "c+c" matches no known field, so it comes out as type 5.
    EXPECT_EQ(Read("mailto:a+1@b.jp?subject=a+b&body=x+%2By&c+c=z", nullptr, true),
              (std::vector<std::string>{"0:a+1@b.jp", "3:a+b", "4:x++y", "5:(none)", "6:(none)"}));
    EXPECT_EQ(Read("mailto:?cc=e+1@f.jp&subject=%41+", nullptr, true),
              (std::vector<std::string>{"1:e+1@f.jp", "3:A+", "6:(none)"}));
    // The default reader on a similar subject, for contrast: here the "+" becomes a space.
    EXPECT_EQ(Read("mailto:a@b.jp?subject=a+b"), (std::vector<std::string>{"0:a@b.jp", "3:a b", "6:(none)"}));
}

TEST_F(Tova2MailtoTest, DecodingAMailToTextKeepsItsLengthBound)
{
    const char text[] = "a%2Bb+c%41";
    // The size leaves out the terminating zero. The 10 bytes decode to the 6 of "a+b+cA", with the
    // plain "+" kept.
    const TString s = BREK2Util_DecodeMailToText(text, int32_t(sizeof text - 1));
    EXPECT_EQ(Text(s), "a+b+cA");
    if (s) tova2::tova_std_vhandle_free(s);
    // A null text gives nil, whereas an empty one below gives a real, empty string.
    EXPECT_EQ(BREK2Util_DecodeMailToText(nullptr, 3), tova_vhandle_nil);
    const TString empty = BREK2Util_DecodeMailToText("", 0);
    EXPECT_EQ(Text(empty), "");
    if (empty) tova2::tova_std_vhandle_free(empty);
}

TEST_F(Tova2MailtoTest, RunningOutOfMemoryEndsTheReaderWithoutLeaks)
{
    const std::string url = "mailto:a@b.jp?subject=Hi";
    // Made outside the body under test, so the URL exists whatever fails inside.
    const TString s = String_NewSS(url.data(), int32_t(url.size()));
    Tova2FailEachAllocation(
        [&] {
            TBrek2MailtoReader reader;
            TBrek2MailtoReader_Begin(&reader, s);
            bool ok = true;
            // Three calls are enough here: the recipient, the subject and the end.
            for (int i = 0; i < 5; ++i) {
                TString value = tova_vhandle_nil;
                int32_t type = -1;
                const int32_t r = TBrek2MailtoReader_Next(&reader, &value, &type);
                if (value) tova2::tova_std_vhandle_free(value);
                if (r == TOVA_E_NOMEM) {
                    // Running out of memory must also report the end type, so a caller watching
                    // only the type stops too.
                    EXPECT_EQ(type, 6);
                    ok = false;
                    break;
                }
                if (type == 6) break;
            }
            // Reached on both paths. After an error the reader has already dropped its list, so
            // this has only the URL to unlock.
            TBrek2MailtoReader_End(&reader);
            return ok;
        },
        [] {});
    tova2::tova_std_vhandle_free(s);
}

TEST_F(Tova2MailtoTest, ChecksAnAddress)
{
    // This is 59 bytes, 54 plus the 5 of "@b.jp"; the "x" added in the table makes 60.
    const std::string sixty = std::string(54, 'a') + "@b.jp";
    struct Row {
        std::string fText;
        int32_t fBits;
    };
    // The rows at 45 and 46 letters stand on either side of the 50-byte limit. "abc" and "<x>"
    // scan as mailboxes but hold no "@", hence 4; the empty text and "@b.jp" give no mailbox,
    // hence 1.
    const Row rows[] = {{"a@b.jp", 0}, {sixty + "x", 2}, {std::string(45, 'a') + "@b.jp", 0}, {std::string(46, 'a') + "@b.jp", 2}, {"abc", 4}, {"", 1}, {"@b.jp", 1}, {"<x>", 4}};
    for (const Row& r : rows)
        EXPECT_EQ(TBrek2Mailto_CheckAddress(r.fText.c_str()), r.fBits) << r.fText;
}

TEST_F(Tova2MailtoTest, NormalisesTheFields)
{
    struct Row {
        std::string fText, fOut;
    };
    // The rows cover a "+" turned into "%20", an escape that is not doubled, stripped blanks, a
    // dropped pair without "=", and a text with another scheme.
    const Row rows[] = {
        {"mailto:a@b.jp?subject=Hi+there&body=a%26b", "mailto:a@b.jp?subject=Hi%20there&body=a%26b"},
        {" mailto:a@b.jp ", "mailto:a@b.jp"},
        {"MAILTO:?cc=c@d.jp&bare", "mailto:?cc=c%40d.jp"},
        {"http://a/", "(none)"},
    };
    for (const Row& r : rows) {
        const TString out = TBrek2Mailto_Normalize(r.fText.data(), int32_t(r.fText.size()));
        EXPECT_EQ(Text(out), r.fOut) << r.fText;
        if (out) tova2::tova_std_vhandle_free(out);
    }
}

TEST_F(Tova2MailtoTest, AFormSentToAMailtoActionBecomesItsFields)
{
    TBrowserCommand command{};
    command.fCode = TOVA_BROWSER_CMD_LOAD;
    TContentRequest& request = command.fLoad.fContentRequest;
    request.fURL = FixedString_NewCS("mailto:a@b.jp?subject=old");
    request.fMethod = 3;
    // The "+" has to come out as "%20", and the body's subject must replace the URL's "old".
    const std::string body = "subject=Hello&body=World+Wide";
    request.fBody = String_NewSS(body.data(), int32_t(body.size()));
    request.fBodyLength = int32_t(body.size());
    TString out = TBrek2Mailto_FromCommand(&command);
    EXPECT_EQ(Text(out), "mailto:a@b.jp?subject=Hello&body=World%20Wide");
    // 14 bytes up to and including the "?", then the 29 of the body, plus 2 because "+" grows to
    // "%20".
    EXPECT_EQ(TString_Length(out), 45) << "the body's bytes only";
    if (out) tova2::tova_std_vhandle_free(out);
    // The body is still set, so this shows that the method alone turns its use off.
    request.fMethod = 1;
    out = TBrek2Mailto_FromCommand(&command);
    EXPECT_EQ(Text(out), "mailto:a@b.jp?subject=old") << "a link of another page as it is";
    if (out) tova2::tova_std_vhandle_free(out);
    // A link on a plain-text page is normalised; on any other page it stays.
    TBrowserPane pane{};
    command.fLoad.fRequestingPane = &pane;
    const TFixedString page_url = FixedString_NewCS("http://a/t.txt");
    pane.fContent = TBrowserContent_NewForURL(nullptr, page_url, 7, 0);
    TFixedString_ChangeRefCount(page_url, -1);
    // The request's reference to the old URL is given up before the field is overwritten.
    TFixedString_ChangeRefCount(request.fURL, -1);
    request.fURL = FixedString_NewCS("mailto:a@b.jp?subject=Hi+there");
    out = TBrek2Mailto_FromCommand(&command);
    EXPECT_EQ(Text(out), "mailto:a@b.jp?subject=Hi%20there");
    if (out) tova2::tova_std_vhandle_free(out);
    // Changing the content's type is enough to have the same link copied without being normalised.
    pane.fContent->fOwnType = 0;
    out = TBrek2Mailto_FromCommand(&command);
    EXPECT_EQ(Text(out), "mailto:a@b.jp?subject=Hi+there");
    if (out) tova2::tova_std_vhandle_free(out);
    TContent_Release(pane.fContent);
    // The pane's content has just been released, so the command must no longer lead to it.
    command.fLoad.fRequestingPane = nullptr;
    TFixedString_ChangeRefCount(request.fURL, -1);
    request.fURL = FixedString_NewCS("http://a/");
    EXPECT_FALSE(TBrek2Mailto_FromCommand(&command));
    // The last URL and the body are still held by the request and are left to this call.
    TContentRequest_Clear(&request);
}

}  // namespace
