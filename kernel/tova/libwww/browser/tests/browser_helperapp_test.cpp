// Helper applications: which entry takes a content, the steps of a stream,
// the command module's entries and the hand-over from a page load.
#include <climits>
#include <string>
#include <vector>

#include "browser_test_support.h"
#include "page_load_support.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_streamcontent.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_visit.h"
#include "tova/libwww/browser/tova_browser_winembed.h"
#include "tova/libwww/browser/tova_helperapp.h"

namespace {

// Helper entries whose procedures write what they hear into one shared log are registered, then
// streams are driven by hand and the log, the stream states and the posted commands are compared.
// A stream is made, given data, finished and deleted by direct calls, while its entry is asked
// about the type and told to execute during progress passes, so the cases step between those
// calls. The log is reached through a global pointer that the fixture sets and clears. Reading the
// command queue also empties it, so a later check sees only what was posted since.
constexpr int32_t kOctets = 62;  // application/octet-stream: nothing the browser shows

// What the procedures of the test's entries saw.
struct Seen {
    std::vector<std::string> calls;  // "type:<n>", "execute:<body>", "tidy"
    // What TypeAvail returns: 0 lets the stream go on, 1 makes it end as refused.
    int32_t typeAnswer = 0;
    // What Execute returns: 0 ends the work, 1 asks for another step, which must not call Execute
    // a second time.
    int32_t executeAnswer = 0;
};
// The entry procedures are plain functions that get no pointer to the fixture, so they find its
// log here. It must be set whenever an entry can still be called, finalising included.
Seen* gSeen = nullptr;

// The stream's body so far.
std::string Body(THelperApp* app, tova_pix stream)
{
    // A stream without content and a content without data both read as an empty string. The bytes
    // are copied by length, so the data needs no closing zero, and the copy is made before the
    // lock is given back.
    TStreamContent* content = THelperApp_StreamContent(app, stream);
    const char* data = content ? TStreamContent_LockData(content) : nullptr;
    std::string body = data ? std::string(data, size_t(TStreamContent_AvailLength(content))) : "";
    if (content)
        TStreamContent_UnlockData(content);
    return body;
}

int32_t TypeAvail(THelperEntry*, THelperApp* app, tova_pix stream)
{
    // The type logged is read from the stream's content, not from the entry, so a catch-all entry
    // would log the type that really arrived, such as "type:62".
    gSeen->calls.push_back("type:" + std::to_string(TStreamContent_ContentType(THelperApp_StreamContent(app, stream))));
    return gSeen->typeAnswer;
}

int32_t Execute(THelperEntry*, THelperApp* app, tova_pix stream)
{
    gSeen->calls.push_back("execute:" + Body(app, stream));
    return gSeen->executeAnswer;
}

void Tidy(THelperEntry*, THelperApp*) { gSeen->calls.push_back("tidy"); }

class HelperAppTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        gSeen = &fSeen;
    }
    void TearDown() override
    {
        // The suffix strings made by Register belong to the fixture, which frees each of them once
        // here.
        for (TString suffixes : fSuffixes)
            tova_std_vhandle_free(suffixes);
        TakeNotices();
        BrowserWithWindowTest::TearDown();
        // Cleared only after the base class has finalised the browser: finalising calls Tidy for
        // the entries still registered, and Tidy writes through this pointer.
        gSeen = nullptr;
    }
    THelperApp* App() { return &fBrowser.fHelperApp; }
    // An entry of the test's procedures; suffixes nil: none.
    tova_pix Register(int32_t type, const char* suffixes, bool typeAvail = true, bool execute = true)
    {
        TString text = tova_vhandle_nil;
        // A null pointer has to stay a nil string and not become an empty one, because the two
        // mean opposite things: a nil list matches no URL, an empty list matches every URL.
        if (suffixes) {
            text = String_NewCS(suffixes);
            fSuffixes.push_back(text);
        }
        const THelperEntry entry{uint32_t(sizeof(THelperEntry)), type, text, typeAvail ? TypeAvail : nullptr,
                                 execute ? Execute : nullptr, Tidy};
        EXPECT_TRUE(THelperApp_Register(App(), &entry));
        // The new entry is read back as the last one, so this must follow the registration
        // directly.
        return THelperApp_LastEntry(App());
    }
    // A content of the type from the URL, written by the test.
    TContent* Written(int32_t type, const char* url)
    {
        TContent* content = nullptr;
        EXPECT_EQ(NewWritingContent(url, type, &content, 0, nullptr, -2), TOVA_E_OK);
        return content;
    }
    // A stream hangs below its entry in the helper tree, so its parent tells which entry took it.
    // Id 0, the answer when no entry takes the URL, gives nil.
    tova_pix EntryOf(tova_pix stream) { return stream ? TTree_Parent(App()->fTree, stream) : tova_pix_nil; }
    std::vector<int32_t> Posted(int32_t* lengths = nullptr)
    {
        std::vector<int32_t> codes;
        TBrowserCommand command;
        // Takes commands until the queue is empty and keeps their order. With several progress
        // reports waiting, lengths ends up with the words of the last one.
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            codes.push_back(command.fType);
            if (lengths && command.fType == TOVA_BROWSER_CMD_HELPERPROGRESS) {
                lengths[0] = command.u.fNotice.fWords[0];
                lengths[1] = command.u.fNotice.fWords[1];
            }
            TBrowserCommand_Tidy(&command);
        }
        return codes;
    }
    Seen fSeen;
    std::vector<TString> fSuffixes;
};

TEST_F(HelperAppTest, TheEntryOfAContentByTypeFirstThenByItsHost)
{
    EXPECT_EQ(THelperApp_Progress(App()), INT32_MAX) << "no stream: nothing to step";
    // This entry has neither a type nor a list, so it must be passed over in all the lookups
    // below, although it was registered first.
    const tova_pix none = Register(TOVA_MIME_UNCERTAIN, nullptr);
    const tova_pix hosts = Register(TOVA_MIME_UNCERTAIN, "example.com, .test");
    const tova_pix octets = Register(kOctets, nullptr);
    struct Row {
        int32_t type;
        const char* url;
        tova_pix entry;
    };
    // In the list "example.com, .test" a plain name takes the host itself and the hosts below it:
    // a.example.com matches, and EXAMPLE.COM:8080 does too, since case and port do not count.
    // badexample.com ends in the same letters but not at a dot, so it stays out.
    const Row rows[] = {
        {kOctets, "http://a.example.com/f", octets},  // its type wins over the earlier host match
        {63, "http://a.example.com/f", hosts},
        {63, "http://EXAMPLE.COM:8080/f", hosts},
        {63, "http://a.test/f", hosts},
        {63, "http://test/f", tova_pix_nil},  // a leading dot matches only below it
        {63, "http://badexample.com/f", tova_pix_nil},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const int32_t stream = THelperApp_NewStream(&fBrowser, row.type, row.url, 0);
        EXPECT_EQ(EntryOf(tova_pix(stream)), row.entry);
        THelperApp_DeleteStream(&fBrowser, stream);
    }
    // The registration did succeed, so the entry's absence from the rows comes from matching and
    // not from a failed call.
    EXPECT_NE(none, tova_pix_nil);
    TContent* content = Written(63, "http://other.org/");
    EXPECT_EQ(THelperApp_StartStream(App(), content), -5) << "a nil suffix list takes no URL";
    const tova_pix all = Register(TOVA_MIME_UNCERTAIN, "");
    EXPECT_EQ(THelperApp_StartStream(App(), content), 0) << "an empty one takes every URL";
    // THelperApp_StartStream answers a result code and no stream id, so the stream is looked up by
    // its content.
    EXPECT_EQ(EntryOf(THelperApp_FindStream(App(), content, THELPERAPP_KEY_CONTENT)), all);
    TContent_EndWrite(content);
    TContent_Delete(content);
    (void)THelperApp_Progress(App());
}

// Each step of a stream in its states: what the entry hears and what is left.
TEST_F(HelperAppTest, StreamSteps)
{
    // Type 62 leads to an entry with all three procedures, so both the question about the type and
    // the execution show up in the log.
    Register(kOctets, nullptr);
    struct Row {
        const char* name;
        int32_t typeAnswer;
        bool complete;  // the body written whole before the first step
        std::vector<std::string> calls;
        std::vector<int32_t> states;  // after each of three steps; 0: removed
    };
    const Row rows[] = {
        {"complete at once", 0, true, {"type:62", "execute:abc"}, {2, 3, 3}},
        {"refused at its type", 1, true, {"type:62"}, {4, 0, 0}},
        {"still arriving", 0, false, {"type:62"}, {2, 2, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fSeen = Seen{};
        fSeen.typeAnswer = row.typeAnswer;
        const std::string url = std::string("http://h.example/") + (row.complete ? "c" : "p") + row.name[0];
        const int32_t stream = THelperApp_NewStream(&fBrowser, kOctets, url.c_str(), 3);
        ASSERT_NE(stream, 0);
        EXPECT_EQ(THelperApp_StreamState(App(), tova_pix(stream)), THELPERSTREAM_WAITTYPE);
        EXPECT_EQ(THelperApp_Progress(App()), INT32_MAX) << "no data yet: waiting for the type";
        // The arriving row gets one byte, "a", and no finish. That is enough for the type to be
        // asked, but the stream then waits in state 2 and is never executed.
        ASSERT_TRUE(THelperApp_StreamReceive(&fBrowser, stream, "abc", row.complete ? 3 : 1));
        if (row.complete)
            THelperApp_StreamFinish(&fBrowser, stream);
        std::vector<int32_t> states;
        // Three passes are needed to see a refusal through: the first leaves the stream in state
        // 4, the second removes it, and the third shows that it stays gone.
        for (int i = 0; i < 3; ++i) {
            (void)THelperApp_Progress(App());
            states.push_back(THelperApp_StreamState(App(), tova_pix(stream)));
        }
        EXPECT_EQ(states, row.states);
        EXPECT_EQ(fSeen.calls, row.calls);
        EXPECT_EQ(TBrowser_HelperAppStreamNum(&fBrowser), states.back() ? 1 : 0);
        // In the refused row the stream is gone already, so there the delete is given an id that
        // names nothing.
        THelperApp_DeleteStream(&fBrowser, stream);
        EXPECT_EQ(THelperApp_StreamContent(&fBrowser, stream), nullptr) << "deleted: its content is gone";
        EXPECT_EQ(THelperApp_Progress(App()), INT32_MAX);
        EXPECT_EQ(TBrowser_HelperAppStreamNum(&fBrowser), 0) << "removed by the pass after the delete";
        EXPECT_FALSE(THelperApp_StreamReceive(&fBrowser, stream, "x", 1)) << "an old id names nothing";
    }
    EXPECT_TRUE(Posted().empty()) << "without the report flag nothing is posted";
}

TEST_F(HelperAppTest, ArrivingDataIsReportedOnlyWhenAskedAndTheURLIsVisited)
{
    // Without a type-available procedure the stream goes on by itself, so the log below holds no
    // "type:" line.
    Register(kOctets, nullptr, false, true);
    App()->fFlags = THELPERAPP_FLAG_REPORT_PROGRESS;
    const char* url = "http://h.example/file.bin";
    const int32_t stream = THelperApp_NewStream(&fBrowser, kOctets, url, 4);
    ASSERT_TRUE(THelperApp_StreamReceive(&fBrowser, stream, "ab", 2));
    (void)THelperApp_Progress(App());
    (void)THelperApp_Progress(App());
    int32_t lengths[2] = {0, 0};
    EXPECT_EQ(Posted(lengths), std::vector<int32_t>{TOVA_BROWSER_CMD_HELPERPROGRESS});
    // The first word is the length received so far, not the size of the last piece: 2 after "ab",
    // then 4 after "cd".
    EXPECT_EQ(lengths[0], 2);
    (void)THelperApp_Progress(App());
    EXPECT_TRUE(Posted().empty()) << "no new data, no new report";
    ASSERT_TRUE(THelperApp_StreamReceive(&fBrowser, stream, "cd", 2));
    THelperApp_StreamFinish(&fBrowser, stream);
    // One pass after the finish both reports the new data and executes, and leaves nothing to
    // step.
    EXPECT_EQ(THelperApp_Progress(App()), INT32_MAX);
    EXPECT_EQ(Posted(lengths), std::vector<int32_t>{TOVA_BROWSER_CMD_HELPERPROGRESS});
    EXPECT_EQ(lengths[0], 4);
    EXPECT_EQ(fSeen.calls, std::vector<std::string>{"execute:abcd"});
    const TFixedString fixed = FixedString_NewCS(url);
    EXPECT_NE(TBrowserVisit_Find(&fBrowser.fBrowserWindowClass.fVisits, fixed), nullptr);
    (void)TFixedString_Delete(fixed);
    // An execute that asks again is stepped at once, and not executed twice.
    THelperApp_DeleteStream(&fBrowser, stream);
    fSeen = Seen{};
    fSeen.executeAnswer = 1;
    const int32_t again = THelperApp_NewStream(&fBrowser, kOctets, "http://h.example/again", 0);
    THelperApp_StreamFinish(&fBrowser, again);
    (void)THelperApp_Progress(App());
    // Progress answers how soon it wants to be called again: 0 means at once, INT32_MAX means that
    // nothing is waiting.
    EXPECT_EQ(THelperApp_Progress(App()), 0);
    EXPECT_EQ(THelperApp_Progress(App()), INT32_MAX);
    // No data was received before the finish, so the body logged is empty.
    EXPECT_EQ(fSeen.calls, std::vector<std::string>{"execute:"});
    (void)Posted();
}

TEST_F(HelperAppTest, FinalizeEndsRunningStreamsAndTidiesEveryEntry)
{
    Register(kOctets, nullptr);
    Register(63, nullptr, false, true);
    const int32_t running = THelperApp_NewStream(&fBrowser, kOctets, "http://h.example/a", 10);
    ASSERT_TRUE(THelperApp_StreamReceive(&fBrowser, running, "12345", 5));
    (void)THelperApp_Progress(App());
    ASSERT_NE(THelperApp_NewStream(&fBrowser, 63, "http://h.example/b", 10), 0);
    TBrowser_StandardFinalize(&fBrowser);
    // The running stream had its type accepted but is never executed, and the second one was never
    // stepped at all. Tidy comes once for each of the two entries, whatever streams they had.
    EXPECT_EQ(fSeen.calls, (std::vector<std::string>{"type:62", "tidy", "tidy"}));
    // The fixture's own finalising, and its check that no tank block is left.
    fBrowser = TBrowser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
}

// The host's commands: the type-available form hears of the start and the
// end, the plain form of the end only; a stream deleted takes its queued
// commands with it.
TEST_F(HelperAppTest, CommandEntriesPostTheHostsCommands)
{
    ASSERT_EQ(TBrowser_HelperAppRegisterCommandTypeAvail(&fBrowser, kOctets, nullptr), 1);
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, TOVA_MIME_UNCERTAIN, "cards.test"), 1);
    struct Row {
        int32_t type;
        const char* url;
        std::vector<int32_t> codes;
    };
    const Row rows[] = {
        {kOctets, "http://h.example/a", {TOVA_BROWSER_CMD_HELPERSTART, TOVA_BROWSER_CMD_HELPERDONE}},
        {63, "http://cards.test/a", {TOVA_BROWSER_CMD_HELPERDONE}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const int32_t stream = THelperApp_NewStream(&fBrowser, row.type, row.url, 1);
        ASSERT_NE(stream, 0);
        ASSERT_TRUE(THelperApp_StreamReceive(&fBrowser, stream, "x", 1));
        THelperApp_StreamFinish(&fBrowser, stream);
        (void)THelperApp_Progress(App());
        (void)THelperApp_Progress(App());
        // Reading the codes also empties the queue, so the next row starts without this row's
        // commands.
        EXPECT_EQ(Posted(), row.codes);
        THelperApp_DeleteStream(&fBrowser, stream);
    }
    const int32_t stream = THelperApp_NewStream(&fBrowser, kOctets, "http://h.example/b", 1);
    ASSERT_TRUE(THelperApp_StreamReceive(&fBrowser, stream, "x", 1));
    (void)THelperApp_Progress(App());
    // The start command is still in the queue here, unlike in the rows above, where it was taken
    // before the delete.
    THelperApp_DeleteStream(&fBrowser, stream);
    EXPECT_TRUE(Posted().empty()) << "the start went with its stream";
    (void)THelperApp_Progress(App());
    EXPECT_EQ(TBrowser_HelperAppStreamNum(&fBrowser), 0);
}

TEST_F(HelperAppTest, APageLoadOfATypeNotShownGoesWholeToItsHelper)
{
    Register(kOctets, nullptr, false, true);
    const TFixedString url = FixedString_NewCS("http://h.example/data.bin");
    const TString body = String_NewCS("the whole body");
    ASSERT_TRUE(TBrowserPane_LoadString(fRoot, url, kOctets, body, -1, 0));
    // Ends the body. The entry has to be handed the complete text, not a part of it.
    TContent_EndWrite(TBrowserPane_NextContent(fRoot));
    (void)TFixedString_Delete(url);
    tova_std_vhandle_free(body);
    // The number of passes is bounded, so a hand-over that never comes fails the check below
    // instead of looping for ever.
    for (int i = 0; i < 10 && fSeen.calls.empty(); ++i)
        (void)TBrowser_AllProgress(&fBrowser);
    EXPECT_EQ(fSeen.calls, std::vector<std::string>{"execute:the whole body"});
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr) << "the pane let it go";
    EXPECT_EQ(TBrowser_PaneContent(&fBrowser, fRoot), nullptr) << "and shows nothing of it";
    // A type the browser shows stays with the pane, though an entry takes every URL.
    fSeen = Seen{};
    Register(TOVA_MIME_UNCERTAIN, "");
    ASSERT_TRUE(LoadPageText(fRoot, "<p>x</p>"));
    // All ten passes are run, since a helper called by mistake could show up in any of them.
    for (int i = 0; i < 10; ++i)
        (void)TBrowser_AllProgress(&fBrowser);
    EXPECT_TRUE(fSeen.calls.empty());
    EXPECT_NE(TBrowser_PaneContent(&fBrowser, fRoot), nullptr);
}

}  // namespace
