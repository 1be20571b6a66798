// The mail parser over the internet-message tokenizer: bodies and parts of
// single, multipart and nested messages with either line end, and their
// decoded contents.
#include "sk3atx_host_test.h"

#include "package/brek/brek_mail.h"
#include "package/brek/brek_mailfilter.h"
#include "tova/libtova/tank/tova_memory.h"

#include <map>
#include <string>
#include <vector>

namespace {

// The starting -99 is a value no row expects, so a parse that never got as far as
// BREKMailUtil_ParseMail cannot pass for one that it refused with -1.
struct Parsed {
    int32_t result = -99;
    std::string subject;
    std::string body;
    std::vector<std::string> parts;  // "type|file|id|data"
};

// Everything is copied into strings before the mail, tree and parser are released, so the returned
// record points into none of them.
Parsed Parse(const std::string& message)
{
    Parsed out;
    TBREKMail mail;
    TBREKMailParser parser;
    TBREKMailTree* tree = nullptr;
    TBREKMailSource source;
    (void)BREKMail_Initialize(&mail);
    if (BREKMailParser_Initialize(&parser, nullptr, nullptr) != 0 || BREKMailParser_NewTree(&parser, &tree) != 0)
        return out;
    (void)BREKMailSource_Initialize(&source);
    BREKMailSource_Set(&source, message.data(), static_cast<int32_t>(message.size()));
    // A failed feed leaves the result at -99. The rows that expect -1 therefore need the feed to
    // succeed and the parse itself to refuse the message.
    if (BREKMailSource_Feed(&source, tree) == 0)
        out.result = BREKMailUtil_ParseMail(&mail, tree);
    if (out.result == 0) {
        char subject[64];
        int32_t length = sizeof subject;
        // The length goes in as the buffer's size and comes back as the subject's; the clamp keeps
        // the copy within the 64 bytes should a larger one be reported.
        if (BREKMail_GetHeader(&mail, 0, 0, "Subject", 7, subject, &length, 0) == 0)
            out.subject.assign(subject, static_cast<size_t>(length < 64 ? length : 64));
        const char* body = nullptr;
        int32_t bodyLength = 0;
        if (BREKMailUtil_GetBodyText(&mail, nullptr, &body, &bodyLength, nullptr, nullptr) == 0)
            out.body.assign(body, static_cast<size_t>(bodyLength));
        for (int32_t i = 0; i < BREKMail_PartCount(&mail); ++i) {
            char type[64], file[64], id[64];
            TBREKMailPartNames names{type, sizeof type, 0, file, sizeof file, 0, id, sizeof id, 0};
            int32_t size = 0;
            (void)BREKMail_GetPartNames(&mail, i, &names);
            (void)BREKMail_GetPartData(&mail, i, nullptr, &size, nullptr);
            // The first call, with no buffer, only asks for the size; the second fills the string
            // made to that size.
            std::string data(static_cast<size_t>(size), '\0');
            (void)BREKMail_GetPartData(&mail, i, data.data(), &size, nullptr);
            out.parts.push_back(std::string(type) + "|" + file + "|" + id + "|" + data);
        }
    }
    BREKMail_Finalize(&mail);
    BREKMailParser_ReleaseTree(&parser, tree);
    BREKMailParser_Finalize(&parser);
    return out;
}

// The same message with LF line ends.
std::string Bare(std::string text)
{
    // Only the CR is erased, so the search resumes on the LF that moved into its place. A CR
    // without an LF after it stays.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

// The text part becomes the body and the two parts of the inner multipart are listed. The body
// covers a soft line break, where "=" at a line's end joins "café " to "au lait", and the line end
// before "--out", which belongs to the boundary and not to "end". Preamble and epilogue must
// appear nowhere.
const std::string kNested =
    "Subject: folded\r\n subject\r\n"
    "Content-Type: multipart/mixed;\r\n boundary=\"out\"\r\n\r\n"
    "preamble\r\n--out\r\n"
    "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    "caf=C3=A9 =\r\nau lait\r\nend\r\n"
    "--out\r\nContent-Type: multipart/related; boundary=in\r\n\r\n"
    "--in\r\nContent-Type: image/gif; name=\"t.gif\"\r\nContent-Transfer-Encoding: base64\r\n"
    "Content-ID: <g1>\r\n\r\nR0lG\r\nODlh\r\n"
    "--in\r\nContent-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"d.bin\"\r\n\r\nraw\r\n"
    "--in--\r\n--out--\r\nepilogue\r\n";

TEST_F(BrowserTest, MailParserReadsBodiesAndParts)
{
    struct Row {
        const char* name;
        std::string message;
        int32_t result;
        std::string subject;
        std::string body;
        std::vector<std::string> parts;
    };
    // The inner parts come out as one flat list. The second has no Content-ID, hence nothing
    // between its last two bars.
    const std::vector<std::string> nestedParts = {"image/gif|t.gif|<g1>|GIF89a",
                                                  "application/octet-stream|d.bin||raw"};
    // Bodies come out with LF ends whichever the message used. A header without a blank line after
    // it is still a message with an empty body, while text without any header is refused.
    const Row rows[] = {
        {"single part", "Subject: s\r\n\r\nline one\r\nline two\r\n", 0, "s", "line one\nline two\n", {}},
        {"header only", "Subject: s\r\n", 0, "s", "", {}},
        {"nested", kNested, 0, "folded subject", "café au lait\nend", nestedParts},
        {"nested with LF ends", Bare(kNested), 0, "folded subject", "café au lait\nend", nestedParts},
        {"base64 body with trailing space",
         "Subject: b\r\nContent-Transfer-Encoding: base64\r\n\r\naGVs\r\nbG8=  \r\n", 0, "b", "hello", {}},
        {"multipart without boundary", "Content-Type: multipart/mixed\r\n\r\nx", -1, "", "", {}},
        {"no header", "no header at all", -1, "", "", {}},
    };
    for (const Row& row : rows) {
        const Parsed parsed = Parse(row.message);
        EXPECT_EQ(parsed.result, row.result) << row.name;
        if (row.result != 0)
            continue;
        EXPECT_EQ(parsed.subject, row.subject) << row.name;
        EXPECT_EQ(parsed.body, row.body) << row.name;
        EXPECT_EQ(parsed.parts, row.parts) << row.name;
    }
}

// Out of memory at any allocation of a parse fails it and leaves the mail
// record empty.
TEST_F(BrowserTest, MailParserFailsCleanlyWithoutMemory)
{
    // Each round fails one later allocation, until n passes the last one a parse makes; that round
    // must succeed and ends the loop. The bound has to stay above that count, or the successful
    // round is never reached.
    for (int n = 1; n < 500; ++n) {
        // Set before the set-up calls, so that their allocations count too. Their results are
        // ignored, so a failure there has to show in one of the steps that follow.
        FailAllocationAt(n);
        TBREKMail mail;
        TBREKMailParser parser;
        TBREKMailTree* tree = nullptr;
        TBREKMailSource source;
        (void)BREKMail_Initialize(&mail);
        (void)BREKMailParser_Initialize(&parser, nullptr, nullptr);
        (void)BREKMailSource_Initialize(&source);
        BREKMailSource_Set(&source, kNested.data(), static_cast<int32_t>(kNested.size()));
        int32_t result = BREKMailParser_NewTree(&parser, &tree);
        // The first error is kept and the later steps are skipped, so no tree is used that was not
        // made.
        result = result == 0 ? BREKMailSource_Feed(&source, tree) : result;
        result = result == 0 ? BREKMailUtil_ParseMail(&mail, tree) : result;
        // Asked before the clean-up, so the answer covers the parse alone.
        const bool failed = AllocationFailureDelivered();
        if (failed) {
            EXPECT_NE(result, 0) << "allocation " << n;
            EXPECT_EQ(BREKMail_PartCount(&mail), 0) << n;
            EXPECT_EQ(mail.fBody, nullptr) << n;
            EXPECT_EQ(mail.fHeaderCount, 0) << n;
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(BREKMail_PartCount(&mail), 2);
        }
        BREKMail_Finalize(&mail);
        BREKMailParser_ReleaseTree(&parser, tree);
        BREKMailParser_Finalize(&parser);
        if (!failed)
            break;
    }
    // The last round's failure was never delivered, so it is withdrawn here before it can strike
    // an allocation of a later test.
    FailAllocationAt(0);
}

// The usable size of every tank block made while a test watches; the tank's
// blocks are not guarded by the address checker, so a write past a block's
// end shows only against its size.
std::map<const void*, int32_t> gUsable;

// Freed blocks keep their entry, and an address given out again takes its new size.
void NoteBlock(int32_t event, uintptr_t, void* block, intptr_t, int32_t usable, uint32_t, TTank*, TTank*)
{
    if (event == TOVA_MEMORY_EV_ALLOC && block)
        gUsable[block] = usable;
}

// The filter takes script elements out a slice at a time, also across a
// slice's end, and a filter given a new, longer source filters it whole
// into a result that holds it.
TEST_F(BrowserTest, MailFilterTakesScriptsOutForEachSource)
{
    gUsable.clear();
    // Set before the filter is initialized, so that no block of the filter goes unnoted.
    tova_std_memory_debug_set_notify_proc(NoteBlock);
    // Three short of a slice, so in the second row "<SC" ends the first slice and "RIPT>" opens
    // the next.
    const std::string pad(kMailFilter_Slice - 3, 'a');
    const struct {
        std::string source;
        std::string expected;
    } rows[] = {
        {"x<script>y</script>z", "xz"},
        {pad + "<SCRIPT>" + std::string(100, 'b') + "</script>c" + pad, pad + "c" + pad},
        {"open<script>never closed", "open"},
    };
    // One filter serves all rows: the long second source follows a very short one, so a result
    // block kept at the first size would be overrun.
    TMailFilter filter;
    MailFilter_Initialize(&filter);
    for (const auto& row : rows) {
        (void)MailFilter_SetSource(&filter, row.source.data(), static_cast<int32_t>(row.source.size()));
        // -2 means that more slices remain; starting from it makes the first call happen.
        int32_t run = -2;
        while (run == -2)
            run = MailFilter_Run(&filter);
        const char* text = nullptr;
        int32_t length = 0;
        ASSERT_EQ(run, 0);
        ASSERT_EQ(MailFilter_Result(&filter, &text, &length), 0);
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)), row.expected);
        // Checked before the lookup below, which would add a size of 0 for an unknown address. The
        // text must start a noted block, and the size must also cover one byte past it: "xz" needs
        // at least 3.
        ASSERT_EQ(gUsable.count(text), 1u);
        EXPECT_LE(length + 1, gUsable[text]) << "the result outgrew its block";
    }
    tova_std_memory_debug_set_notify_proc(nullptr);
    MailFilter_Finalize(&filter);
}

}  // namespace
