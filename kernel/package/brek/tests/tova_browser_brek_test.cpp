// The operator package on a started kernel: what its set-up hangs on the
// browser, the links its client hands to the host, and the terminal
// identification a link sends to a server on loopback.
#include "sk3atx_host_test.h"

#include "brek_test_content.h"
#include "generation.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/tova_urlscheme.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "package/brek/brek_clipaviewer.h"
#include "package/brek/brek_focus_move.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/package/tova_nuvoviewer.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "package/brek/tova_browser_brek.h"
#include "package/brek/tova_cdfviewer.h"
#include "package/brek/tova_posrequest.h"
#include "tova/libtova/tank/tova_memory.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tova_browser_page.h"

namespace {

// These numbers select a host call by its slot: host.Of(slot) gives the recorded calls of that
// slot, and host.answers[slot] sets what the host replies. A test that checks a question therefore
// uses kSlot_MessageBox for both, first to script the reply and then to read what was asked.
constexpr int kSlot_MessageBox = 0;
constexpr int kSlot_AnchorEvent = 25;
constexpr int32_t kKey_Down = 0x10028;
// The host's answers to a message box, as the control hands them on.
constexpr int32_t kHost_Cancel = 1;
// In the RUV test yes and no both let the link go on, and they differ in the user agent that is
// sent. Cancel is the answer that stops the link.
constexpr int32_t kHost_Yes = 2;
constexpr int32_t kHost_No = 3;

// Shared steps for driving the page window as a user would. A test loads a page with Load, which
// leaves the host's record of calls empty, then follows a link with FollowNextLink and looks at
// what the host or the loopback server was told. The helpers use fatal assertions, which return
// from the helper alone, so callers wrap them in ASSERT_NO_FATAL_FAILURE to stop the test as well.
class OperatorPackageTest : public BrowserTest {
protected:
    TBrowser* Browser() { return GetBrowserGlue()->fBrowser; }
    TBrowserWindow* Window() { return GetGlueBrowserWindow()->fCoreWindow; }
    // Looks through the calls recorded since the last host.Clear for one of slot 9 whose first
    // argument is "1". The record has to be cleared before a new load, or the end of the previous
    // load would answer true at once.
    bool Ended() const
    {
        for (const HostCall& call : host.calls)
            if (call.slot == 9 && call.args[0] == "1")
                return true;
        return false;
    }
    // Clears the host's record, sets the location and runs the kernel for at most 50 rounds until
    // Ended sees the load's end. A load that does not end fails the helper with its URL.
    void Load(const std::string& url)
    {
        host.Clear();
        SetLocation(url.c_str());
        for (int32_t round = 0; round < 50 && !Ended(); ++round)
            BrowserTest_RunUntilIdle();
        ASSERT_TRUE(Ended()) << url;
        // The load's own calls are dropped here, so a test can expect exactly one anchor event or
        // message box after following a link without subtracting what the load produced.
        host.Clear();
    }
    // Moves the focus to the page's next link and follows it.
    void FollowNextLink()
    {
        // The down key moves on from the present focus, so repeated calls walk through a page's
        // links in document order. Tests with several links on one page rely on this.
        ASSERT_TRUE(OperatorGlue_MoveFocusForKey(GetBrowserGlue(), Window(), kKey_Down));
        BrowserTest_RunUntilIdle();
        ASSERT_TRUE(OperatorGlue_ActivateFocusForKey(GetBrowserGlue(), Window(), kOperatorKey_Select));
        // A fixed number of rounds is run, without an end condition, because following a link may
        // rightly load nothing, as with a mail link or a cancelled question. The tests that expect
        // no request need this time to pass before they count.
        for (int32_t round = 0; round < 20; ++round)
            BrowserTest_RunUntilIdle();
    }
    // Loads the page, follows its first link and takes the one anchor event
    // the host was told of.
    void FollowFirstLink(const std::string& url, HostCall* told)
    {
        // Without the wrapper a failed load would return from Load alone, and the key presses
        // below would go to whatever page was there before.
        ASSERT_NO_FATAL_FAILURE(Load(url));
        ASSERT_NO_FATAL_FAILURE(FollowNextLink());
        const std::vector<HostCall> events = host.Of(kSlot_AnchorEvent);
        // The event is copied out after this check, so on a failure the caller's HostCall keeps
        // the value it came with.
        ASSERT_EQ(events.size(), 1u);
        *told = events[0];
    }
};

TEST_F(OperatorPackageTest, TheSetUpHangsThePackageOnTheBrowser)
{
    TBrowser* browser = Browser();
    EXPECT_TRUE(browser->fBrowserFlag & TOVA_BROWSER_FLAG_NOTIFY_WINDOWPROGRESSINFO);
    // The sniffer's three hooks are compared as function pointers: set-up must have put the
    // package's own functions there for operator types to be recognised.
    const TContentSnifferConfig& sniffer = browser->fPageClasses->fSniffer;
    EXPECT_EQ(sniffer.fGuessType, TBrowser_BREK_GuessType);
    EXPECT_EQ(sniffer.fDecideType, TBrowser_BREK_DecideType);
    EXPECT_EQ(sniffer.fDetectType, TBrowser_BREK_DetectType);
    // The type table is asked in three directions: a name to its id, an extension to its id, and
    // an id back to its name. The two finds take the text's length explicitly, so "ifm" goes with
    // 3.
    const char* clipa = "application/x-clipa";
    EXPECT_EQ(MIMEInfo_IDFindByX(&browser->fMIMEInfo, clipa, int32_t(std::strlen(clipa)), TOVA_MIMEFIND_NAME),
              kBrekMIME_SnippetCard);
    EXPECT_EQ(MIMEInfo_IDFindByX(&browser->fMIMEInfo, "ifm", 3, TOVA_MIMEFIND_EXTENSION), kBrekMIME_Image);
    EXPECT_STREQ(MIMEInfo_IDToCS(&browser->fMIMEInfo, kBrekMIME_AppDescriptor), "application/x-jam");
    // The number of animations allowed at once comes from the glue's settings, so set-up must have
    // carried fFlashNum over to the browser.
    EXPECT_EQ(TBrowser_BREK_FlashNum(browser), GetBrowserGlue()->fSettings.fFlashNum);
    // A second set-up finds everything in place; without a browser there is none.
    EXPECT_EQ(TBrowser_BREK_Initialize(browser), 1);
    EXPECT_EQ(TBrowser_BREK_Initialize(nullptr), 0);
}

TEST_F(OperatorPackageTest, AMailsHTMLIsReadWithTheMailDialect)
{
    TBrowserPageClasses* classes = Browser()->fPageClasses;
    ASSERT_EQ(classes->fHTMLParser.fBase.fMLInfo, TBrowser_BREK_MLInfo);
    // The parser is put together by hand with just its class and content type, which is what the
    // lookup is given to choose a dialect by. The type is changed below on the same parser to get
    // the other answers.
    auto parser = std::make_unique<TContentParser>();
    parser->fClass = &classes->fHTMLParser.fBase;
    parser->fContentMIMEType = 10;
    // The third argument is the schema entry the caller already has. For HTML of a plain page null
    // is passed and the core's entry comes back; for RSS the passed entry itself must come back,
    // which is why the test compares addresses.
    const TxxMLSchemaEntry* page = TBrowser_BREK_MLInfo(parser.get(), TOVA_xxML_HTML, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->fElementLookup, HTMLSchema_ElementLookup) << "a page keeps the core's HTML";
    const TxxMLSchemaEntry rss{};
    EXPECT_EQ(TBrowser_BREK_MLInfo(parser.get(), TOVA_xxML_RSS, &rss), &rss);

    // Both mail types, the HTML part within a mail and the mail that is HTML as a whole, must get
    // the restricted dialect. XHTML and the default language share its one entry, while RSS stays
    // outside it.
    for (const int32_t type : {int32_t(kBrekMIME_MailHTMLPart), int32_t(kBrekMIME_HTMLMail)}) {
        SCOPED_TRACE(type);
        parser->fContentMIMEType = type;
        const TxxMLSchemaEntry* mail = TBrowser_BREK_MLInfo(parser.get(), TOVA_xxML_HTML, nullptr);
        ASSERT_NE(mail, nullptr);
        ASSERT_NE(mail, page);
        EXPECT_EQ(TBrowser_BREK_MLInfo(parser.get(), TOVA_xxML_XHTML, nullptr), mail);
        EXPECT_EQ(TBrowser_BREK_MLInfo(parser.get(), TOVA_xxML_DEFAULT, nullptr), mail);
        EXPECT_EQ(TBrowser_BREK_MLInfo(parser.get(), TOVA_xxML_RSS, &rss), &rss) << "a mail's feed is no mail";
        const struct {
            const char* name;
            bool shown;
        } elements[] = {{"b", true},       {"img", true},     {"blink", true}, {"script", false}, {"SCRIPT", false},
                        {"iframe", false}, {"object", false}, {"embed", false}, {"applet", false}, {"frameset", false},
                        {"frame", false}};
        // A refused element is one whose lookup gives null, so the parser finds no such element.
        // "SCRIPT" in capitals is refused like "script", which shows that the refusal does not
        // depend on case.
        for (const auto& row : elements)
            EXPECT_EQ(mail->fElementLookup(row.name, int32_t(std::strlen(row.name))) != nullptr, row.shown) << row.name;
        // With a null name the second argument is a tag token and no longer a length. The refusal
        // has to hold on this path too, or a script element found by its token would slip past the
        // check by name.
        EXPECT_EQ(mail->fElementLookup(nullptr, TOVA_HTML_TAG_SCRIPT), nullptr) << "by token too";
        EXPECT_NE(mail->fElementLookup(nullptr, TOVA_HTML_TAG_IMG), nullptr);
        const struct {
            const char* name;
            bool kept;
        } attributes[] = {{"href", true}, {"nxstyle", true}, {"one", true}, {"onclick", false}, {"ONLOAD", false},
                          {"onmouseover", false}, {"on", true}, {"onfoo", true}};
        // Event attributes are refused by their known names and not by the prefix "on": "onclick"
        // and "ONLOAD" give null, while "one", "on" and "onfoo" are kept. A plain prefix test
        // would fail these last three rows.
        for (const auto& row : attributes)
            EXPECT_EQ(mail->fAttrLookup(nullptr, TOVA_HTML_TAG_A, row.name, int32_t(std::strlen(row.name))) != nullptr,
                      row.kept)
                << row.name;
    }
}

TEST_F(OperatorPackageTest, APluginsCheckLogGoesToTheHostAsAnInclusionsLog)
{
    TBrowser* browser = Browser();
    // The simulator's kernel has no checker of its own: a plain one makes the log.
    TVirusCheckLogClass logClass;
    // The log class is set up first, then the checker class that refers to it, then the factory
    // that is given the checker class twice. All three are locals of the test and outlive the
    // checker and the log made from them.
    TVirusCheckLogClass_Initialize(&logClass, TOVA_VIRUSCHECKER_DATA);
    TVirusCheckerClass checkerClass;
    TVirusCheckerClass_Initialize(&checkerClass, TOVA_VIRUSCHECKER_DATA, &logClass);
    TVirusCheckerFactory factory;
    TVirusCheckerFactory_Initialize(&factory, &checkerClass, &checkerClass);
    TVirusChecker* checker = nullptr;
    ASSERT_EQ(TVirusCheckerFactory_NewChecker(&factory, TOVA_VIRUSCHECKER_DATA, &checker), TOVA_E_OK);
    TVirusCheckLog* log = nullptr;
    ASSERT_EQ(TVirusChecker_MakeLog(checker, &log), TOVA_E_OK);
    // The checker goes before the log is used, so the log has to stand on its own from here. The
    // test owns it until a call to ShowVirusLog succeeds.
    TVirusChecker_Delete(checker);
    // What counts is that the pointer to it is not null: the first and the third call below differ
    // in nothing but this argument, and the first answers 0 while the third answers 1.
    const int instance = 0;
    TBrowserPane* pane = &Window()->fRootPane;
    // A refused call answers 0 and leaves the log with the caller. The same log is passed again
    // two lines on, so a refusal that freed it would break the accepted call.
    EXPECT_EQ(TBrowser_BREK_ShowVirusLog(browser, pane, nullptr, log, nullptr), 0) << "no instance read it";
    EXPECT_EQ(TBrowser_BREK_ShowVirusLog(browser, pane, nullptr, nullptr, &instance), 0);
    ASSERT_EQ(TBrowser_BREK_ShowVirusLog(browser, pane, nullptr, log, &instance), 1);
    TBrowserCommand* command = nullptr;
    // Commands of other types that come earlier in the queue are fetched and dropped. The loop
    // also ends when the queue is empty, and then command is null, which the next assertion tells
    // apart from a find.
    while ((command = TBrowser_CommandFetch(browser, nullptr)) && command->fType != TOVA_BROWSER_CMD_VIRUSCHECK) {
    }
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->fValue, 2);
    EXPECT_EQ(command->fPane, pane);
    // Taking the log out of the command hands it back to the test, which is why the test deletes
    // it itself on the next line. The address must be the one passed in: the log travels without
    // being copied.
    EXPECT_EQ(TBrowserCommand_TakeVirusCheckLog(command), log);
    TVirusCheckLog_Delete(log);
}

// Follows an open request through its stages: posted as a command that takes over the request,
// matched by window or pane while it waits, answered yes by hand, answered by the glue itself, and
// finally posted for a window the browser does not have. The loopback server's record shows
// whether a page was really asked for.
TEST_F(OperatorPackageTest, AViewersOpenRequestLoadsInItsWindowOnceTheHostAgrees)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/opened", "<html><body>opened</body></html>"}});
    TBrowser* browser = Browser();
    TBrowserWindow* window = Window();
    // Builds a GET request for a URL in the caller's struct. The lambda returns nothing because
    // fatal assertions need a void function, and the address text it makes is deleted once the
    // request has been set up from it.
    auto request = [&](const std::string& url, TContentRequest* out) {
        const TFixedString text = FixedString_NewCS(url.c_str());
        ASSERT_TRUE(text);
        ASSERT_EQ(TContentRequest_InitWithURL(out, &browser->fContentClass, 0, TOVA_CONTENT_METHOD_GET,
                                              tova_handle_nil, text, 1, nullptr),
                  TOVA_E_OK);
        (void)TFixedString_Delete(text);
    };
    TContentRequest made{};
    ASSERT_NO_FATAL_FAILURE(request(server.URL("/opened"), &made));
    // The two arrays treat a null differently. A null among the three texts stays null in the
    // command, while a null in the list becomes an empty string.
    const char* texts[3] = {"subject", nullptr, "third"};
    // One list entry is three strings: the count passed below is 1, and fList[0] to fList[2] are
    // then read back.
    const char* list[] = {"a", nullptr, "c"};
    ASSERT_EQ(TBrowser_BREK_PostOpenRequest(browser, window, &made, texts, list, 1), 1);
    // After a successful post the command owns the request's contents and the caller's struct is
    // left empty, so the test has nothing to release for it.
    EXPECT_EQ(made.fURL, tova_handle_nil) << "the request moved into the command";

    // Before the host answers, the command belongs to the window and its pane.
    TBrowserCommandMatcher byWindow{2, reinterpret_cast<uintptr_t>(window), 0, 0};
    // The matcher's first field says how to match: 2 compares a window, 1 a pane and 6 calls a
    // function. A request stores just its window, so matching by pane has to go through that
    // window's root pane.
    TBrowserCommandMatcher byPane{1, reinterpret_cast<uintptr_t>(&window->fRootPane), 0, 0};
    TBrowserCommandMatcher other{2, reinterpret_cast<uintptr_t>(&made), 0, 0};
    // This command is never posted. It carries the type and a pointer to a record on the stack,
    // which is all that the match and pane functions are asked to read here.
    TBrowserCommand probe{};
    probe.fType = kBrekCommand_OpenRequest;
    TBrekOpenRequest record{nullptr, window, {}, nullptr, 0};
    probe.u.fUser.fData = &record;
    EXPECT_TRUE(TBrowser_BREK_OpenRequestMatch(&probe, &byWindow));
    EXPECT_TRUE(TBrowser_BREK_OpenRequestMatch(&probe, &byPane));
    EXPECT_FALSE(TBrowser_BREK_OpenRequestMatch(&probe, &other));
    TBrowserPane* pane = nullptr;
    // The value starts at 1 so that the later check for 0 proves the function wrote it.
    uintptr_t item = 1;
    EXPECT_TRUE(TBrowser_BREK_CommandPane(&probe, &pane, &item));
    EXPECT_EQ(pane, &window->fRootPane);
    EXPECT_EQ(item, 0u);

    // The command keeps copies of the texts, an absent one of the list as empty.
    TBrowserCommandMatcher mine{6, 0, 0, 0};
    // Matching by function takes the function's address in fKey2. The unary plus turns the lambda,
    // which captures nothing, into a plain function pointer, as a lambda object cannot be cast to
    // an integer.
    mine.fKey2 = reinterpret_cast<uintptr_t>(+[](const TBrowserCommand* c, uintptr_t) -> tova_bool {
        return c->fType == kBrekCommand_OpenRequest ? tova_true : tova_false;
    });
    // The command is fetched before the kernel runs again. Left in the queue, it would be answered
    // by the glue on its own, as the second half of the test shows, and there would be nothing
    // here to inspect.
    TBrowserCommand* posted = TBrowser_CommandFetchMatched(browser, &mine);
    ASSERT_NE(posted, nullptr);
    // The record belongs to the posted command, so it is read in full before the reply below
    // finishes with that command.
    const auto* kept = static_cast<const TBrekOpenRequest*>(posted->u.fUser.fData);
    ASSERT_NE(kept, nullptr);
    // The addresses must differ: the caller's texts may go away while the command waits for the
    // host, so the command has to hold copies.
    EXPECT_NE(kept->fTexts[0], texts[0]);
    EXPECT_STREQ(kept->fTexts[0], "subject");
    EXPECT_EQ(kept->fTexts[1], nullptr);
    EXPECT_STREQ(kept->fTexts[2], "third");
    ASSERT_EQ(kept->fListCount, 1);
    EXPECT_STREQ(kept->fList[0], "a");
    EXPECT_STREQ(kept->fList[1], "");
    EXPECT_STREQ(kept->fList[2], "c");
    TBrowserReply reply{};
    // The reply is set up from the command first and the answer written afterwards, an order the
    // refusal further down keeps as well.
    TBrowserReply_Initialize(&reply, posted);
    reply.fAnswer = 1;
    EXPECT_EQ(TBrowser_ReplyToCommand(browser, posted, &reply), 1);
    for (int32_t round = 0; round < 50 && server.Requests().empty(); ++round)
        BrowserTest_RunUntilIdle();
    ASSERT_FALSE(server.Requests().empty()) << "a yes loads the page in the window";
    EXPECT_NE(server.Requests()[0].find("GET /opened"), std::string::npos);

    // The glue answers yes by itself.
    TContentRequest again{};
    ASSERT_NO_FATAL_FAILURE(request(server.URL("/opened"), &again));
    // A list pointer with a count of 0 is kept as no list at all, so a reader of the command can
    // test fList for null.
    ASSERT_EQ(TBrowser_BREK_PostOpenRequest(browser, window, &again, nullptr, list, 0), 1);
    posted = TBrowser_CommandFetchMatched(browser, &mine);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(static_cast<const TBrekOpenRequest*>(posted->u.fUser.fData)->fList, nullptr) << "an empty list";
    // The server still remembers the first load, so a second one is recognised by the count
    // growing and not by the record being filled.
    const size_t before = server.Requests().size();
    TBrowserAnswer answer{};
    // The command has already been taken from the queue, so running the kernel would not deliver
    // it. The client's handler is called through its operation table instead, and it replies by
    // itself.
    ASSERT_NE(GetBrowserGlue()->fClient, nullptr);
    (void)GetBrowserGlue()->fClient->fClass->fOps[kClient_OnUserCommand](GetBrowserGlue()->fClient, posted, &answer);
    for (int32_t round = 0; round < 50 && server.Requests().size() == before; ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_GT(server.Requests().size(), before);

    // A request whose window is gone loads nothing and is let go.
    TContentRequest late{};
    ASSERT_NO_FATAL_FAILURE(request(server.URL("/opened"), &late));
    // An empty window struct that was never added to the browser. Its address is one the browser
    // does not know, just like that of a window closed while the command waited.
    TBrowserWindow stranger{};
    ASSERT_EQ(TBrowser_BREK_PostOpenRequest(browser, &stranger, &late, nullptr, nullptr, 0), 1);
    TBrowserCommand* command = nullptr;
    while ((command = TBrowser_CommandFetch(browser, nullptr)) && command->fType != kBrekCommand_OpenRequest) {
    }
    ASSERT_NE(command, nullptr);
    TBrowserReply yes{};
    yes.fAnswer = 1;
    // The procedure is called directly with a yes, and 0 says that nothing was loaded because the
    // window is not found. The command still exists after this, so it is answered once more with a
    // no to let it go.
    EXPECT_EQ(TBrowser_BREK_OpenRequestProc(browser, command, &yes), 0);
    TBrowserReply_Initialize(&yes, command);
    yes.fAnswer = 0;
    EXPECT_EQ(TBrowser_ReplyToCommand(browser, command, &yes), 0) << "a no loads nothing; the command goes";
    // Without a window and a request there is nothing to post, and the answer is 0.
    EXPECT_EQ(TBrowser_BREK_PostOpenRequest(browser, nullptr, nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(OperatorPackageTest, ClearingSharedObjectsEmptiesTheStore)
{
    TFlashLiteSharedObject object{};
    object.fKind = 2;
    object.fLastAccess = 5;
    // Four bytes hold "key" and its terminator. The key is allocated rather than pointed at a
    // literal because it goes with the object into the store, and the test releases nothing
    // itself.
    object.fKey = static_cast<char*>(tova_std_memory_alloc(4));
    std::strcpy(object.fKey, "key");
    ASSERT_TRUE(BREK2Glue_AppendSharedObject(nullptr, &object));
    ASSERT_EQ(BREK2Glue_SharedObjectStore()->fCount, 1);
    EXPECT_EQ(OperatorGlue_ClearSharedObjects(GetBrowserGlue()), 1);
    EXPECT_EQ(BREK2Glue_SharedObjectStore()->fCount, 0);
}

TEST_F(OperatorPackageTest, AMoviesPageKindIsThatOfThePageThatShowsIt)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/page", "<html><body>movie</body></html>"}});
    ASSERT_NO_FATAL_FAILURE(Load(server.URL("/page")));
    auto depot = std::make_unique<TPageDepot>();
    // The depot is zeroed memory with no further set-up, since the page kind is looked up through
    // its fPane. While that is null the kind is 4.
    std::memset(static_cast<void*>(depot.get()), 0, sizeof(TPageDepot));
    TFlashLitePlugin instance;
    instance.fDepot = depot.get();
    EXPECT_EQ(BREK2Glue_PageKind(&instance), 4) << "a depot of no pane";
    depot->fPane = &Window()->fRootPane;
    CBrowserWnd* wnd = GetBrowserWnd();
    ASSERT_NE(wnd, nullptr);
    // The display mode sits in the browser window and would outlast the test, so it is kept here
    // and put back at the end, as is the content type of the page.
    const int32_t mode = wnd->fTerminal.fFlashDispMode;
    // The same page taken for the movie itself: the display mode decides.
    TContent* page = TBrowser_PaneContent(Browser(), depot->fPane);
    ASSERT_NE(page, nullptr);
    const int32_t type = TContent_ContentType(page);
    const struct {
        int32_t type;
        int32_t mode;
        int32_t kind;
    } rows[] = {{type, 1, 1}, {type, 4, 1}, {45, 1, 1}, {45, 4, 2}};
    // Kind 2 needs both conditions at once: the pane's content is itself a movie, type 45, and the
    // display mode is 4. Type 45 in mode 1 gives 1, and the page's own type gives 1 in mode 4 too.
    for (const auto& row : rows) {
        TContent_SetContentType(page, row.type, tova_true);
        wnd->fTerminal.fFlashDispMode = row.mode;
        EXPECT_EQ(BREK2Glue_PageKind(&instance), row.kind) << row.type << " in mode " << row.mode;
    }
    TContent_SetContentType(page, type, tova_true);
    wnd->fTerminal.fFlashDispMode = mode;
}

TEST_F(OperatorPackageTest, TheDisplayModeBoundsTheSizeOfAnAnimation)
{
    const TContentClass& contents = Browser()->fContentClass;
    // Finds the size limit for animations in the browser's live list, or -1 if there is none. It
    // goes through the whole list and fails on a second entry, so a change of mode that appended a
    // limit instead of replacing the old one would be caught.
    auto limit = [&]() {
        int32_t found = -1;
        for (int32_t i = 0; i < contents.fSizeLimitCount; ++i)
            if (contents.fSizeLimitList[i].fType == TOVA_MIMEID_FLASH) {
                EXPECT_EQ(found, -1) << "one limit of the type";
                found = contents.fSizeLimitList[i].fMax;
            }
        return found;
    };
    EXPECT_EQ(limit(), 512000) << "from the start";
    CBrowserWnd* wnd = GetBrowserWnd();
    const int32_t mode = wnd->fTerminal.fFlashDispMode;
    // Mode 4 allows 92160 bytes, which is 90 times 1024, and the other modes 512000, or 500 times
    // 1024. Mode 4 comes twice with mode 2 between, so the limit is seen to go down, up and down
    // again.
    for (const auto& [shown, bytes] : {std::pair{4, 92160}, {2, 512000}, {4, 92160}, {1, 512000}, {3, 512000}}) {
        wnd->fTerminal.fFlashDispMode = shown;
        EXPECT_EQ(OperatorGlue_ApplyFlashDispMode(GetBrowserGlue()), 0);
        EXPECT_EQ(limit(), bytes) << "mode " << shown;
    }
    {
        // The brek2 handsets hold animations to 100 KB outside mode 4.
        const TKernelGeneration brek082 = {.fVersionId = 171, .fOperatorPackageBrek2 = true};
        const TKernelGenerationStandIn older(brek082);
        for (const auto& [shown, bytes] : {std::pair{1, 102400}, {4, 92160}, {2, 102400}, {3, 102400}}) {
            wnd->fTerminal.fFlashDispMode = shown;
            (void)OperatorGlue_ApplyFlashDispMode(GetBrowserGlue());
            EXPECT_EQ(limit(), bytes) << "mode " << shown << " on BREK08-2nd";
        }
    }
    // Writing the field is not the whole change: the call after it carries the mode into the limit
    // list, so both are needed to leave things as they were found.
    wnd->fTerminal.fFlashDispMode = mode;
    (void)OperatorGlue_ApplyFlashDispMode(GetBrowserGlue());
}

TEST_F(OperatorPackageTest, TheBrowserModesSwitchTheTextFieldsAndTheLayoutClass)
{
    TBrowser* browser = Browser();
    TPageEditorClass& layout = browser->fPageClasses->fEditorClass;
    TBrowser_BREK_SetBrowserMode(browser);
    // Bit 0 of the mode word is on in the first browser mode and off in the second. The other bits
    // are masked out, since the test makes no claim about them.
    EXPECT_EQ(browser->fModeWord & 1u, 1u);
    // The mask holds two flags, 0x200 and 0x20. Comparing with the mask itself demands both, where
    // a plain test for non-zero would be content with one; in the second mode both must be clear.
    EXPECT_EQ(layout.fFlags & 0x220u, 0x220u);
    EXPECT_EQ(layout.fOperatorSizes[0], 0);
    EXPECT_EQ(layout.fOperatorSizes[1], 0);
    EXPECT_NE(layout.fOperatorProc, nullptr);
    // The second mode is entered straight from the first, so it has to undo the flags and not just
    // set its own values. The sizes go from 0 to 192.
    TBrowser_BREK_SetSecondBrowserMode(browser);
    EXPECT_EQ(browser->fModeWord & 1u, 0u);
    EXPECT_EQ(layout.fFlags & 0x220u, 0u);
    EXPECT_EQ(layout.fOperatorSizes[0], 192);
    EXPECT_EQ(layout.fOperatorSizes[1], 192);
}

TEST_F(OperatorPackageTest, MailPhoneAndLaunchLinksGoToTheHostAndLoadNothing)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/links",
                                "<html><body>"
                                "<a href=\"mailto:a@b.jp?subject=Hi\">mail</a><br>"
                                "<a href=\"tel:0312345678\">phone</a><br>"
                                "<a href=\"tel-av:0398765432\">video</a><br>"
                                "<a href=\"/launch\" nxjam=\"#app\">launch</a><br>"
                                "<object id=\"app\" declare data=\"app.jam\">"
                                "<param name=\"mode\" value=\"1\"><param name=\"bare\"></object>"
                                "</body></html>"}});
    // The language decides the wording of the texts the host is given, so it is fixed before the
    // links are followed. Expected words such as "Phone number:" belong to language 1.
    GetBrowserGlue()->fLanguage = 1;
    ASSERT_NO_FATAL_FAILURE(Load(server.URL("/links")));
    const struct {
        int32_t type;
        const char* text;
    } rows[] = {
        {kBrekAnchor_Mail, "To:a@b.jp\r\nSub:Hi"},
        {kBrekAnchor_Phone, "Phone number:0312345678"},
        {kBrekAnchor_VideoPhone, "Phone number:0398765432"},
        {kBrekAnchor_LaunchJam, "id:app\r\ndata:app.jam\r\nParameters:\r\n mode=1\r\n bare"},
    };
    // The page is loaded once and the focus moves on by one link in each round, so the rows must
    // stay in the order of the links on the page. The host's record is cleared per row to leave
    // one event to check.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        host.Clear();
        ASSERT_NO_FATAL_FAILURE(FollowNextLink());
        const std::vector<HostCall> events = host.Of(kSlot_AnchorEvent);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].args[0], std::to_string(row.type));
        // For the launch link, nxjam="#app" names the object by its id. The text is made from that
        // object: its id, its data as written, then one indented line per parameter, "mode=1"
        // where there is a value and just "bare" where there is none.
        EXPECT_EQ(events[0].args[1], row.text);
    }
    // The launch link has an ordinary href as well, which the package must leave unused. The whole
    // record is searched, so a request sent during any of the four rounds would be found.
    for (const std::string& request : server.Requests())
        EXPECT_EQ(request.find("/launch"), std::string::npos) << "a launch link loads nothing";
}

// A launch link's values are read as the page maker reads attribute values:
// their references decoded, in the handset's Shift_JIS the host shows, where
// before "&amp;" and the page's UTF-8 bytes reached the host as written. A
// value that does not decode goes as written.
TEST_F(OperatorPackageTest, ALaunchLinksValuesReachTheHostDecoded)
{
    const std::string sjis = "\x93\xFA\x96\x7B";  // two kanji
    const struct {
        const char* path;
        const char* set;
        std::string kanji;  // as the page's bytes give them
    } rows[] = {
        {"/sjis", "shift_jis", sjis},
        {"/utf8", "utf-8", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"/euc", "euc-jp", "\xC6\xFC\xCB\xDC"},
        {"/jis", "iso-2022-jp", "\x1B$BF|K\\\x1B(B"},
    };
    // The link names "#a&amp;b" and the object's id is written "a&#38;b". As written they differ;
    // decoded, both are "a&b", so the object is found only if the two sides are decoded before
    // they are compared.
    TovaTestPageServer::Pages pages;
    for (const auto& row : rows)
        pages.push_back({row.path, std::string("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=") + row.set +
                                       "\r\n\r\n<html><body><a href=\"/launch\" nxjam=\"#a&amp;b\">go</a>"
                                       "<object id=\"a&#38;b\" declare data=\"x.jam?p=1&amp;q=&#x32;\">"
                                       "<param name=\"k&lt;\" value=\"&quot;" + row.kanji + "&quot;\">"
                                       "<param name=\"odd\" value=\"a&#0;b\"><param name=\"e\" value=\"\">"
                                       "</object></body></html>"});
    TovaTestPageServer server(pages);
    GetBrowserGlue()->fLanguage = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        HostCall told{};
        ASSERT_NO_FATAL_FAILURE(FollowFirstLink(server.URL(row.path), &told));
        EXPECT_EQ(told.args[0], std::to_string(kBrekAnchor_LaunchJam));
        // The kanji must arrive as the same Shift_JIS bytes from all four character sets. "&#x32;"
        // becomes 2 and "&lt;" becomes <, while "a&#0;b" does not decode and stays as it was. The
        // parameter "e" has an empty value and is shown by its name alone, without an equals sign.
        EXPECT_EQ(told.args[1], "id:a&b\r\ndata:x.jam?p=1&q=2\r\nParameters:\r\n k<=\"" + sjis + "\"\r\n odd=a&#0;b\r\n e");
    }
}

// Mail and phone URLs are schemes of the browser's own registry, with the
// ids every part of the kernel knows them by; a form sent by GET to a mail
// address carries its fields in the address's query, as a mail link does.
TEST_F(OperatorPackageTest, MailAndPhoneAreRegisteredSchemesAndAMailFormSendsItsFields)
{
    const URLSchemeInfo* registry = &Browser()->fURLSchemeInfo;
    // The last argument is the length of the scheme with its colon. That "mailto:" is 7 long and
    // has the id 7 is a coincidence, as "tel:" with its length of 4 has the id 8.
    EXPECT_EQ(URLSchemeInfo_FindID(registry, "mailto:", 7), 7);
    EXPECT_EQ(URLSchemeInfo_FindID(registry, "tel:", 4), 8);
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/form",
                                "<html><body><form action=\"mailto:a@b.jp\" method=get>"
                                "<input type=hidden name=subject value=Hi><input type=submit value=send>"
                                "</form></body></html>"}});
    GetBrowserGlue()->fLanguage = 1;
    ASSERT_NO_FATAL_FAILURE(Load(server.URL("/form")));
    host.Clear();
    // The hidden field takes no focus, so the next thing to focus is the submit button, and
    // activating it sends the form. The button has no name and so adds no field of its own.
    ASSERT_NO_FATAL_FAILURE(FollowNextLink());
    const std::vector<HostCall> events = host.Of(kSlot_AnchorEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args[0], std::to_string(kBrekAnchor_Mail));
    // The same form of text as a mail link with "?subject=Hi" gives, which shows that the field
    // was put into the address's query before the address was converted.
    EXPECT_EQ(events[0].args[1], "To:a@b.jp\r\nSub:Hi");
}

// A server that names no type leaves it to the bytes: the operator's own
// kinds are known by their magic as the built-in ones are, so a card is
// saved for its viewer, where before it was refused as of no known type.
TEST_F(OperatorPackageTest, AContentOfNoNamedTypeIsKnownByItsBytes)
{
    constexpr int kSlot_BrowserError = 10;
    constexpr int kSlot_FileDownload = 19;
    // The card's text opens with its own signature line, which is what the sniffer has to go by,
    // as the response that carries it names no type.
    const std::string card = "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: http://c.test/\r\nCat: \r\n\r\n";
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/card", "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(card.size()) + "\r\n\r\n" + card},
        {"/page", "HTTP/1.0 200 OK\r\n\r\n<html><body>page</body></html>"},
        {"/words", "HTTP/1.0 200 OK\r\n\r\nwords that tell nothing"}});
    const struct {
        const char* path;
        size_t downloads;
        size_t errors;  // a text that tells nothing is of no type the browser shows
    } rows[] = {{"/card", 1, 0}, {"/page", 0, 0}, {"/words", 0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // Load is not used here because it clears the host's record once the page has ended, and
        // the download and error calls counted below would be lost with it.
        host.Clear();
        SetLocation(server.URL(row.path).c_str());
        for (int32_t round = 0; round < 50 && !Ended(); ++round)
            BrowserTest_RunUntilIdle();
        EXPECT_TRUE(Ended()) << "the load ends";
        // The download timer's work is called by hand, so a save that waits for that timer is
        // reported before the counts are read.
        CBrowserWnd_OnTimer(kBrowserTimer_Download);
        // A card gives one download and no error, a page neither, and plain words one error and no
        // download. Counting both slots in each row shows that a content is not reported twice
        // under different heads.
        EXPECT_EQ(host.Of(kSlot_FileDownload).size(), row.downloads);
        EXPECT_EQ(host.Of(kSlot_BrowserError).size(), row.errors);
    }
}

// The snip viewer's Details button asks for the full card: its form sends
// to the viewer's own scheme, which the viewer answers before anything
// loads; before, the press went nowhere and nothing was asked.
TEST_F(OperatorPackageTest, TheSnipsDetailsButtonAsksTheUserForTheFullCard)
{
    // The folder gets a name of its own under the system's temporary directory, so runs do not
    // share files, and it is removed at the end of the test.
    const std::string folder = (std::filesystem::temp_directory_path() / TempName("brek_details_")).string();
    std::filesystem::create_directories(folder);
    ShowDownloadedCard(folder, "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: http://cards.test/full\r\n"
                               "Data1: bGluZSBvbmU=\r\nCat: \r\n\r\n");
    CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    ASSERT_TRUE(ClipaViewer_HoldsCard(viewer));
    // The card's page is given time to be built before the focus moves, since the Details button
    // has to be there to be found.
    for (int32_t round = 0; round < 20; ++round)
        BrowserTest_RunUntilIdle();
    host.Clear();
    // The question is asked while FollowNextLink runs, so the host's reply has to be in place
    // before it. It is taken away again afterwards so that no later question gets a scripted no.
    host.answers[kSlot_MessageBox] = kHost_No;
    ASSERT_NO_FATAL_FAILURE(FollowNextLink());
    host.answers.erase(kSlot_MessageBox);
    const std::vector<HostCall> asked = host.Of(kSlot_MessageBox);
    ASSERT_EQ(asked.size(), 1u);
    // The expected words are fetched from the glue's own text table, so the test follows the
    // current language. The text must be freed by the caller, after the comparison has made its
    // copy.
    TKernelText question{};
    GetGlueText(132, &question);
    EXPECT_EQ(asked[0].args, (std::vector<std::string>{KernelText_Get(&question), "", "2052"}));
    KernelText_Free(&question);
    EXPECT_TRUE(ClipaViewer_HoldsCard(viewer)) << "a no leaves the card shown";
    // A no must open nothing: the full card would be asked for in a window of its own, and there
    // is none.
    EXPECT_EQ(ClipaViewer_DetailsWindow(viewer), nullptr);
    std::filesystem::remove_all(folder);
}

// A card's own page is the viewer's content, which the core never takes
// for the document a fragment link names: the viewer jumps to the place
// itself. Before, the link asked for the bare root of the content and the
// view stayed where it was.
TEST_F(OperatorPackageTest, AFragmentLinkInACardsPageMovesWithinIt)
{
    const std::string folder = (std::filesystem::temp_directory_path() / TempName("brek_fragment_")).string();
    std::filesystem::create_directories(folder);
    // The link stands at the top and its target below 300 paragraphs. The target is then outside
    // the first view, and reaching it forces a scroll that can be measured.
    std::string body = "<p><a href=\"#end\">to the end</a></p>";
    // Longer than the test window is tall.
    for (int i = 0; i < 300; ++i)
        body += "<p>line</p>";
    body += "<p><a name=\"end\">end</a></p>";
    // The card's head ends with a blank line and a multipart message follows, whose one part is
    // the HTML between "--B" and the closing "--B--". The body is sent as 8bit, so the markup goes
    // in as it is.
    const std::string card = "Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nURL: http://cards.test/c\r\nCat: \r\n\r\n"
                             "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
                             "Content-Type: text/html\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                             body + "\r\n--B--\r\n";
    ShowDownloadedCard(folder, card.c_str());
    CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    ASSERT_TRUE(ClipaViewer_HoldsCard(viewer));
    for (int32_t round = 0; round < 20; ++round)
        BrowserTest_RunUntilIdle();
    TBrowserPane* pane = &ClipaViewer_Window(viewer)->fCoreWindow->fRootPane;
    // Kept to compare addresses later: if the link had loaded anything, the pane would show
    // another content object.
    const TContent* shown = pane->fPageContent;
    ASSERT_NE(shown, nullptr);
    // The kernel's reports come here while the link is followed (the next
    // start puts the glue's back).
    static std::string reports;
    // The string is static because the report procedure is a plain function pointer and its lambda
    // can capture nothing. Being static it keeps its text between runs of the test, so it is
    // emptied first.
    reports.clear();
    tovaDebugLogDebugProc(nullptr, nullptr, [](const char* text) { reports += text; });
    ASSERT_NO_FATAL_FAILURE(FollowNextLink());
    // The procedure is taken out before the checks, so later reports no longer reach this string.
    tovaDebugLogDebugProc(nullptr, nullptr, nullptr);
    EXPECT_EQ(reports, "") << "the fragment is kept in the card's own character set";
    EXPECT_EQ(pane->fPageContent, shown) << "the card stays shown";
    // The fragment is checked for being there before its text is compared, so a link that set none
    // fails here with a clear cause.
    ASSERT_NE(TContent_Fragment(shown), tova_vhandle_nil);
    EXPECT_TRUE(TString_IsEqualCS(TContent_Fragment(shown), "#end"));
    for (int32_t round = 0; round < 20; ++round)
        BrowserTest_RunUntilIdle();
    const TPageLayout* layout = TBrowserPane_PageLayout(pane);
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->fScrollY, 0) << "the view went down to the named place";
    EXPECT_TRUE(ClipaViewer_HoldsCard(viewer));
    std::filesystem::remove_all(folder);
}

// A plain link in a card's page leads out of the card: the card closes and
// the window it was opened over shows the linked page, with or without a
// fragment. Before, the card's window was asked to load it, which its page
// turns down, and the link went nowhere.
TEST_F(OperatorPackageTest, ALinkInACardsPageShowsTheLinkedPage)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/second", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>second page</body></html>"}});
    // Each round opens a fresh card in a folder of its own, because following the link closes the
    // card. The two fragments must lead to the same page and differ in the URL the history keeps.
    for (const char* fragment : {"", "#part"}) {
        SCOPED_TRACE(fragment);
        const std::string folder = (std::filesystem::temp_directory_path() / TempName("brek_link_")).string();
        std::filesystem::create_directories(folder);
        const std::string card = "Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nURL: http://cards.test/c\r\nCat: \r\n\r\n"
                                 "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
                                 "Content-Type: text/html\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                                 "<p><a href=\"" +
                                 server.URL("/second") + fragment + "\">on</a></p>\r\n--B--\r\n";
        ShowDownloadedCard(folder, card.c_str());
        CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
        ASSERT_TRUE(ClipaViewer_HoldsCard(viewer));
        for (int32_t round = 0; round < 20; ++round)
            BrowserTest_RunUntilIdle();
        ASSERT_NO_FATAL_FAILURE(FollowNextLink());
        EXPECT_EQ(ClipaViewer_Window(viewer), nullptr) << "the card closed";
        // The page is expected in the window the card was opened over, so its pane is looked up
        // once the card is gone.
        TBrowserPane* pane = &Window()->fRootPane;
        // The pane may have no content for some rounds, so the pointer is tested before the
        // content is asked whether it is complete. The loop gives up after 50 rounds and leaves
        // the failure to the assertion after it.
        for (int32_t round = 0; round < 50 && !(pane->fPageContent && TContent_IsComplete(pane->fPageContent));
             ++round)
            BrowserTest_RunUntilIdle();
        ASSERT_NE(pane->fPageContent, nullptr);
        const TURLStringText shown(TContent_URL(pane->fPageContent));
        // The content's URL is without the fragment, while the window's history has it: for
        // "#part" the content shows "/second" and the history "/second#part". The text is built
        // from pointer and length together.
        EXPECT_EQ(std::string(shown.Text(), size_t(shown.Length())), server.URL("/second"));
        EXPECT_EQ(std::string(TBrowser_WindowRootPaneURL(Browser(), Window())), server.URL("/second") + fragment)
            << "the window's history has the page";
        std::filesystem::remove_all(folder);
    }
}

// The card viewer's message-service viewer, once told to wait for the
// pictures its card refers to, is stepped with the operator's transfers:
// with nothing pending it is done at the next step. Before, nothing stepped
// it and the viewer stayed loading.
TEST_F(OperatorPackageTest, TheCardViewersPictureWaitEndsOnTheNextStep)
{
    const std::string folder = (std::filesystem::temp_directory_path() / TempName("brek_wait_")).string();
    std::filesystem::create_directories(folder);
    ShowDownloadedCard(folder, "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: http://cards.test/s\r\n"
                               "Data1: bGluZSBvbmU=\r\nCat: \r\n\r\n");
    CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    ASSERT_TRUE(ClipaViewer_HoldsCard(viewer));
    TNuvoViewer* pictures = viewer->fViewer;
    TNuvoViewer_StartLoading(pictures, -1);
    // The glue's timer is called once by hand and must be enough. With no picture pending the
    // viewer is back in its normal mode after this single step, still holding its card.
    GetBrowserGlue()->fClass->fOnCoreTimer(GetBrowserGlue());
    EXPECT_EQ(pictures->fMode, TOVA_NUVO_MODE_NORMAL);
    EXPECT_TRUE(ClipaViewer_HoldsCard(viewer));
    std::filesystem::remove_all(folder);
}

// The handset's keys typed as characters: a digit, A for the asterisk and S
// for the hash key are the page's access keys; the first press focuses the
// link bound to the key, a second one follows it. Any other character is
// not a handset key and leaves the page alone.
TEST_F(OperatorPackageTest, TypedHandsetKeysFocusAndFollowTheLinkOfTheirAccessKey)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/keys",
                                "<html><body>"
                                "<a href=\"/other\">other</a><br>"
                                "<a href=\"/five\" accesskey=\"5\">five</a><br>"
                                "<a href=\"/star\" accesskey=\"*\">star</a><br>"
                                "<a href=\"/hash\" accesskey=\"#\">hash</a><br>"
                                "</body></html>"},
                                                        {"/five", "<html><body>5</body></html>"},
                                                        {"/star", "<html><body>*</body></html>"},
                                                        {"/hash", "<html><body>#</body></html>"}});
    // The same pages are asked for again and again, "/star" by both 'A' and 'a'. An answer from
    // the cache would send no request, and the counts below would not move.
    server.NeverCache();
    CGlueKeyListener* listener = GetBrowserGlue()->fKeyListener;
    ASSERT_NE(listener, nullptr);
    // Hands a character to the glue's key listener as if typed in the page window, and returns
    // whether the listener took it. The rounds afterwards let a link that was followed reach the
    // server before the caller counts.
    const auto type = [&](int32_t character) {
        const tova_bool taken = listener->fClass->fOnKeyChar(listener, Window(), Window(), 0, character, 0);
        for (int32_t round = 0; round < 20; ++round)
            BrowserTest_RunUntilIdle();
        return taken;
    };
    // 'A' and 'a' stand for the asterisk and 'S' and 's' for the hash key, so a row names the
    // character typed and not the access key. A typed '*' is itself no handset key and is not
    // taken, although the page has a link bound to it.
    const struct {
        int32_t character;
        const char* followed;  // none: not a handset key
    } rows[] = {{'5', "/five"}, {'A', "/star"}, {'a', "/star"}, {'S', "/hash"}, {'s', "/hash"}, {'x', nullptr},
                {'*', nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(char(row.character));
        ASSERT_NO_FATAL_FAILURE(Load(server.URL("/keys")));
        // Counted after the page has loaded, so its own request is already included and the
        // difference comes from the key presses alone.
        const size_t before = server.Requests().size();
        EXPECT_EQ(type(row.character) != 0, row.followed != nullptr);
        EXPECT_EQ(server.Requests().size(), before) << "the first press only focuses";
        (void)type(row.character);
        const std::vector<std::string> requests = server.Requests();
        // For a character that is no handset key even the second press must send nothing, and the
        // row ends here.
        if (!row.followed) {
            EXPECT_EQ(requests.size(), before);
            continue;
        }
        ASSERT_EQ(requests.size(), before + 1);
        // Searching backwards from position 0 finds the text only at the very start, so this is a
        // test of the prefix. The space after the path keeps a longer path from passing.
        EXPECT_EQ(requests.back().rfind(std::string("GET ") + row.followed + " ", 0), 0u) << requests.back();
    }
}

// Follows the same link under the three possible answers and reads the request the server
// received. The question has to be asked in each case; the answer decides whether the request goes
// out and with which user agent.
TEST_F(OperatorPackageTest, ARUVLinkSendsTheTerminalIdentificationWhenTheUserAgrees)
{
    TovaTestPageServer server({{"/page", "<html><body><a href=\"/next\" ruv>next</a></body></html>"},
                               {"/next", "<html><body>next</body></html>"}});
    server.NeverCache();
    CBrowserGlue* glue = GetBrowserGlue();
    // The plain user agent and the serial part are two separate preferences. On a yes the serial
    // part goes inside the parentheses behind a semicolon: "(N905i)" becomes
    // "(N905i;ser...;icc...)".
    GlueFixedText_Set(&glue->fPrefs.fUserAgent, "Nexa/2.0 (N905i)");
    GlueFixedText_Set(&glue->fPrefs.fUserAgentSerial, "ser123456789012345;icc8981100000000000000");
    // The texts set above are preferences of the glue, and this call applies them, so it comes
    // after both are set and before the first page is loaded.
    CBrowserGlue_ApplyPreferences(glue);
    const struct {
        int32_t answer;
        const char* agent;  // none: the link is not followed
    } rows[] = {
        {kHost_Yes, "User-Agent: Nexa/2.0 (N905i;ser123456789012345;icc8981100000000000000)\r\n"},
        {kHost_No, "User-Agent: Nexa/2.0 (N905i)\r\n"},
        {kHost_Cancel, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        ASSERT_NO_FATAL_FAILURE(Load(server.URL("/page")));
        const size_t before = server.Requests().size();
        // Set after the load and before the link is followed, as the question comes up while the
        // link is being handled.
        host.answers[kSlot_MessageBox] = row.answer;
        ASSERT_NO_FATAL_FAILURE(FollowNextLink());
        host.answers.erase(kSlot_MessageBox);
        const std::vector<HostCall> asked = host.Of(kSlot_MessageBox);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].args[0], UIText_Get(76, GetGlueLanguage()));
        EXPECT_EQ(asked[0].args[1], "RUV");
        const std::vector<std::string> requests = server.Requests();
        // A cancelled question ends the link without a request, so there is no user agent to look
        // at.
        if (!row.agent) {
            EXPECT_EQ(requests.size(), before) << "a cancelled question stops the link";
            continue;
        }
        ASSERT_EQ(requests.size(), before + 1);
        const std::string& sent = requests.back();
        EXPECT_EQ(sent.rfind("GET /next ", 0), 0u) << sent;
        EXPECT_NE(sent.find(row.agent), std::string::npos) << sent;
        // The first and the last place of the header must be the same, so the changed user agent
        // has replaced the usual one and not been added beside it.
        EXPECT_EQ(sent.find("User-Agent:"), sent.rfind("User-Agent:")) << "one user agent: " << sent;
    }
}

// The position a pos: link asks for is the one the host's location setting
// handed the kernel (as the location settings page pushes it on start).
TEST_F(OperatorPackageTest, APosLinkSendsThePositionOfTheLocationSetting)
{
    // Two servers are used: this one receives the positions and the other serves the pages with
    // the links. What is counted here is then position requests alone, with no page loads among
    // them.
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/where", "<html><body>here</body></html>"}});
    server.NeverCache();
    const std::string where = server.URL("/where");
    // The target address becomes the value of a parameter inside the link. Its colons and slashes
    // are written as escapes; the other characters go in unchanged.
    std::string escaped;
    for (const char c : where)
        escaped += c == ':' ? std::string("%3A") : c == '/' ? std::string("%2F") : std::string(1, c);
    TovaTestPageServer pages(TovaTestPageServer::Pages{
        {"/ask", "<html><body><a href=\"pos:?opurl=" + escaped + "&title=HQ\">ask</a></body></html>"},
         {"/place", "<html><body><a href=\"pos:?lat=%2B1.02.03.004&lon=%2B5.06.07.008&geo=tokyo&opurl=" + escaped +
                        "\">place</a></body></html>"}});
    pages.NeverCache();
    // A setting longer than any fixed field is kept whole: its place comes
    // after a long note.
    const std::string longSetting = "x-note=" + std::string(1500, 'n') + "&lat=35.5&lon=-139.75";
    const struct {
        const char* name;
        const char* page;
        const char* setting;
        const char* sent;  // none: nothing is requested, the host is told
    } rows[] = {
        {"handset form", "/ask", "lat=+35.39.29.157&lon=+139.44.28.888&geo=wgs84&x-acc=1",
         "GET /where?lat=%2B35.39.29.157&lon=%2B139.44.28.888&geo=wgs84&x-acc=1 "},
        {"a long setting", "/ask", longSetting.c_str(), "GET /where?lat=%2B35.30.00.000&lon=-139.45.00.000 "},
        {"decimal degrees", "/ask", "lat=35.5&lon=-139.75&alt=12.5", "GET /where?lat=%2B35.30.00.000&lon=-139.45.00.000&alt=%2B12.500 "},
        {"the link's own place", "/place", "lat=35.5&lon=139.75", "GET /where?lat=%2B1.02.03.004&lon=%2B5.06.07.008&geo=tokyo "},
        {"no setting", "/ask", "", nullptr},
        {"a setting out of range", "/ask", "lat=91.0&lon=139.75", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The setting is replaced before the link is followed, so each row sees its own. The row
        // with the link's own place has a valid setting too and shows that the link's values win
        // over it.
        SetGpsLocationData(row.setting);
        ASSERT_NO_FATAL_FAILURE(Load(pages.URL(row.page)));
        const size_t before = server.Requests().size();
        ASSERT_NO_FATAL_FAILURE(FollowNextLink());
        const std::vector<std::string> requests = server.Requests();
        const std::vector<HostCall> told = host.Of(kSlot_MessageBox);
        // With no usable position, whether missing or out of range like a latitude of 91.0, the
        // link sends nothing and the host shows one message instead.
        if (!row.sent) {
            EXPECT_EQ(requests.size(), before);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].args[0], UIText_Get(141, GetGlueLanguage()));
            continue;
        }
        EXPECT_TRUE(told.empty());
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().rfind(row.sent, 0), 0u) << requests.back();
    }
    // The setting is held outside this test, so it is emptied again for what runs next.
    SetGpsLocationData("");
}

TEST_F(OperatorPackageTest, TheLocationSettingIsReadInEitherForm)
{
    // Decimal degrees may have nine decimals and not ten. For 35.123456789 the fraction times 60
    // is 7.407 minutes, and what is left of that times 60 is 24.444 seconds, giving +35.07.24.444.
    // A value of -0.25 keeps its sign as -0.15.00.000. Names are read in either case and spaces
    // around them are skipped, but a setting without a longitude is refused.
    const struct {
        const char* setting;
        const char* lat;  // none: refused
        const char* alt;
    } rows[] = {
        {"lat=+35.39.29.157&lon=139.5", "+35.39.29.157", nullptr},
        {" lat = -0.25 & lon=1 & alt=-3.25 ", "-0.15.00.000", "-3.250"},
        {"LAT=35&LON=1&alt=12", "+35.00.00.000", "+12.000"},
        {"lat=35.123456789&lon=1", "+35.07.24.444", nullptr},
        {"lat=35.1234567890&lon=1", nullptr, nullptr},
        {"lat=35.&lon=1", nullptr, nullptr},
        {"lat=35.5.1&lon=1", nullptr, nullptr},
        {"lat=1.2.3.4.5&lon=1", nullptr, nullptr},
        {"lat=35.39.29.15&lon=1", nullptr, nullptr},
        {"lat=35.1x&lon=1", nullptr, nullptr},
        {"lat=35", nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        TPosRequest request;
        PosRequest_Init(&request);
        const int32_t result = OperatorPos_ReadLocationSetting(row.setting, &request);
        // A setting is either read with 0 or refused with -8; a malformed number is not read in
        // part.
        EXPECT_EQ(result, row.lat ? 0 : -8);
        if (row.lat) {
            // The locks on the two strings last until the end of this block, so they are released
            // before the request is cleared below.
            TovaLocked<const char, TString> lat(request.fLatitude);
            EXPECT_STREQ(lat.get(), row.lat);
            TovaLocked<const char, TString> alt(request.fAltitude);
            EXPECT_STREQ(row.alt ? alt.get() : nullptr, row.alt);
        }
        // The request is cleared for refused settings as well, so whatever a reading had already
        // stored goes with it.
        PosRequest_Clear(&request);
    }
}

// The glue's certificate-authority viewer: opened on the host's asking in a
// window of its own, it shows the start page, loads the link the user
// follows there itself, and closes with its window when the operation ends.
TEST_F(OperatorPackageTest, TheCertificateAuthorityViewerRunsInAWindowOfItsOwn)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/start", "<html><body><a href=/done>go</a></body></html>"},
                                                        {"/done", "<html><body>thank you</body></html>"}});
    server.NeverCache();
    COperatorGlue* glue = OperatorGlue_Get();
    CGlueWindow* page = GetGlueBrowserWindow();
    // An empty address and a missing one are both refused before any window is made. The length
    // decides for the first, as its pointer is valid.
    EXPECT_EQ(OperatorGlue_OpenCDFViewer(glue, "", 0), TOVA_E_INVAL);
    EXPECT_EQ(OperatorGlue_OpenCDFViewer(glue, nullptr, 5), TOVA_E_INVAL);
    const std::string start = server.URL("/start");
    ASSERT_EQ(OperatorGlue_OpenCDFViewer(glue, start.data(), int32_t(start.size())), 0);
    ASSERT_NE(glue->fCDFViewer, nullptr);
    // A second opening is turned down with a code of its own, and the first viewer goes on
    // undisturbed.
    EXPECT_EQ(OperatorGlue_OpenCDFViewer(glue, start.data(), int32_t(start.size())), kCDFViewer_AlreadyStarted)
        << "at most one viewer";
    // Kept because the glue forgets the window when the operation ends. After that the pointer
    // serves only as a value to look for in the glue's list.
    CGlueWindow* window = glue->fCDFWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window, page);
    EXPECT_EQ(glue->fBase.fActiveWindow, window);
    // The flag says that the start page has been reached. The link must not be followed before
    // that, as the focus would find no page to move in.
    for (int32_t round = 0; round < 50 && !(glue->fCDFViewer->fFlag & TOVA_CDF_FLAG_VISIT_START_PAGE); ++round)
        BrowserTest_RunUntilIdle();
    ASSERT_TRUE(glue->fCDFViewer->fFlag & TOVA_CDF_FLAG_VISIT_START_PAGE);
    EXPECT_NE(TCDFViewer_ContentOf(glue->fCDFViewer, window->fCoreWindow->fRootPane.fPageContent), nullptr)
        << "the window shows the viewer's page";

    // The keys are given to the viewer's window by name here, since FollowNextLink sends them to
    // the page window.
    ASSERT_TRUE(OperatorGlue_MoveFocusForKey(GetBrowserGlue(), window->fCoreWindow, kKey_Down));
    BrowserTest_RunUntilIdle();
    ASSERT_TRUE(OperatorGlue_ActivateFocusForKey(GetBrowserGlue(), window->fCoreWindow, kOperatorKey_Select));
    for (int32_t round = 0; round < 50 && glue->fCDFViewer; ++round)
        BrowserTest_RunUntilIdle();
    const std::vector<std::string> requests = server.Requests();
    // Two requests in all, the start page and the linked one: the viewer loads the link itself,
    // and nothing asks for it a second time.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("GET /done ", 0), 0u) << requests[1];
    EXPECT_EQ(glue->fCDFViewer, nullptr) << "a page without form or methods ends the operation";
    EXPECT_EQ(glue->fCDFWindow, nullptr);
    // The closed window must have left the glue's list, and the page window must be the active one
    // again.
    EXPECT_EQ(CBrowserGlue_ListIndexOf(&glue->fBase, window), -1);
    EXPECT_EQ(glue->fBase.fActiveWindow, page);
    // Without a viewer a deferred navigation is the page window's own again.
    const std::string done = server.URL("/done");
    const TBrowserSetLocation location{&page->fCoreWindow->fRootPane, FixedString_NewSS(done.data(), int32_t(done.size())),
                                       tova_handle_nil, TOVA_CONTENT_METHOD_GET, nullptr, 0, 0};
    ASSERT_TRUE(TBrowser_PostSetLocation(Browser(), 0, &location));
    // Two requests are already on record from the viewer, so the page window's own navigation is
    // the third.
    for (int32_t round = 0; round < 20 && server.Requests().size() < 3; ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_EQ(server.Requests().size(), 3u);

    // Closed while its start page loads, it gives the page window back.
    ASSERT_EQ(OperatorGlue_OpenCDFViewer(glue, start.data(), int32_t(start.size())), 0);
    OperatorGlue_CloseCDFViewer(glue);
    EXPECT_EQ(glue->fCDFViewer, nullptr);
    EXPECT_EQ(glue->fBase.fActiveWindow, page);

    // Its window closed by the host, the viewer ends with it.
    ASSERT_EQ(OperatorGlue_OpenCDFViewer(glue, start.data(), int32_t(start.size())), 0);
    BrowserTest_RunUntilIdle();
    CBrowserGlue_CloseWindow(&glue->fBase, glue->fCDFWindow);
    EXPECT_EQ(glue->fCDFWindow, nullptr);
    // Closing the window clears the glue's pointer to it at once, but the viewer itself is let go
    // on a later round, so the kernel runs before that is checked.
    for (int32_t round = 0; round < 5; ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_EQ(glue->fCDFViewer, nullptr);
    EXPECT_EQ(glue->fBase.fActiveWindow, page);
}

TEST_F(OperatorPackageTest, PanesKeepThePackagesRecords)
{
    TBrowser* browser = Browser();
    TBrowserPane* root = &Window()->fRootPane;
    // A parameter that was never set gives the caller's default, here -7, which no stored count
    // would be mistaken for.
    EXPECT_EQ(TBrowser_BREK_PaneParam(browser, root, kBrekParam_AnimationCount, -7), -7);
    EXPECT_FALSE(TBrowser_BREK_SetPaneParam(nullptr, root, kBrekParam_AnimationCount, 2));
    EXPECT_FALSE(TBrowser_BREK_SetPaneParam(browser, nullptr, kBrekParam_AnimationCount, 2));
    ASSERT_TRUE(TBrowser_BREK_SetPaneParam(browser, root, kBrekParam_AnimationCount, 2));
    ASSERT_TRUE(TBrowser_BREK_SetPaneParam(browser, root, kBrekParam_AnimationCount, 3));
    // The second value replaces the first: 2 and then 3 leaves 3, not 5. The default of 0 is not
    // used once a value is stored.
    EXPECT_EQ(TBrowser_BREK_PaneParam(browser, root, kBrekParam_AnimationCount, 0), 3);
    EXPECT_EQ(TBrowser_BREK_CountPlaybacks(browser, nullptr), 3);
    EXPECT_EQ(TBrowser_BREK_CountPlaybacks(browser, root), 0) << "the page skipped is not counted";

    EXPECT_FALSE(TBrowser_BREK_IsUserRequest(browser, root));
    TBrowser_BREK_SetPaneOption(browser, root, tova_true);
    EXPECT_TRUE(TBrowser_BREK_IsUserRequest(browser, root));

    // The value works as a set of bits, one per kind of load, and the check answers non-zero for a
    // forbidden kind. With 2 the second kind is held back and the first passes; with 3 both are
    // held back. The kind 3 is no kind at all and passes, though its bits overlap the value.
    ASSERT_TRUE(TBrowser_BREK_SetPaneParam(browser, root, kBrekParam_LoadForbidden, 2));
    EXPECT_EQ(TBrowser_BREK_LoadCheck(browser, root, 1), 0);
    EXPECT_NE(TBrowser_BREK_LoadCheck(browser, root, 2), 0);
    EXPECT_EQ(TBrowser_BREK_LoadCheck(browser, root, 3), 0) << "only the two kinds";
    ASSERT_TRUE(TBrowser_BREK_SetPaneParam(browser, root, kBrekParam_LoadForbidden, 3));
    EXPECT_NE(TBrowser_BREK_LoadCheck(browser, root, 1), 0);
}

// Animation data must sniff as an animation of a version the player shows
// (1 to 8); too few bytes to tell go on until more come.
TEST_F(OperatorPackageTest, AnimationDataOfAnUnshownVersionIsAbortedWithItsCode)
{
    constexpr int32_t kMovie = 45;
    constexpr int32_t kPicture = 14;
    // The byte after the three signature letters is the version. Bytes that contain a zero are
    // given with their length, because a string made from the bare literal would end at the first
    // zero.
    const struct {
        const char* fName;
        int32_t fType;
        std::string fBytes;
        bool fComplete;
        bool fGoesOn;
        int32_t fCode;
    } rows[] = {
        {"version 8", kMovie, std::string("FWS\x08\x10\0\0\0", 8), true, true, 0},
        {"compressed, version 1", kMovie, std::string("CWS\x01\x10\0\0\0", 8), false, true, 0},
        {"version 9", kMovie, std::string("FWS\x09\x10\0\0\0", 8), false, false, -594},
        {"version 0", kMovie, std::string("FWS\0", 4), true, false, -594},
        {"four bytes, version 8", kMovie, "FWS\x08", true, true, 0},
        {"three bytes, all there", kMovie, "FWS", true, false, -594},
        {"three bytes, more to come", kMovie, "FWS", false, true, 0},
        {"two bytes", kMovie, "FW", true, true, 0},
        {"no animation", kMovie, "GIF89a", true, false, 0},
        {"another type", kPicture, std::string("FWS\x09", 4), true, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TURLString address = FixedString_NewCS("http://movie.test/m.swf");
        TContent* content = nullptr;
        // The content is opened for writing, so the test decides how many bytes have come and
        // whether more may follow. With three bytes and more to come the check goes on; with three
        // and the end reached it stops with -594.
        ASSERT_EQ(Content_NewForWriting(&Browser()->fContentClass, address, row.fType, 0, 0, &content), TOVA_E_OK);
        (void)TFixedString_Delete(address);
        ASSERT_TRUE(TContent_WriteData(content, row.fBytes.data(), int32_t(row.fBytes.size())));
        if (row.fComplete) TContent_EndWrite(content);
        EXPECT_EQ(bool(TBrowser_BREK_CheckAnimationData(content)), row.fGoesOn);
        // An abort is looked for only while the content is still arriving, as a finished one has
        // no transfer left to stop.
        if (!row.fComplete) {
            EXPECT_EQ(bool(TContent_IsAbort(content)), !row.fGoesOn) << "what is still coming stops";
        }
        EXPECT_EQ(TContent_ErrorCode(content), row.fCode);
        EXPECT_EQ(TContent_ContentType(content), row.fType) << "the type stays";
        TContent_Delete(content);
    }
    // Without a content there is nothing to object to, and the check lets things go on.
    EXPECT_TRUE(TBrowser_BREK_CheckAnimationData(nullptr));
}

TEST_F(OperatorPackageTest, MoviesPlayOnlyWhenWholeAndWithinTheLimit)
{
    constexpr int32_t kMovie = 45;
    constexpr int32_t kPicture = 14;
    TBrowser* browser = Browser();
    // Each row gives a content by type, bytes written and whether it has ended. A movie must have
    // ended and have at least one byte to be accepted; a picture is accepted while it is still
    // coming in.
    struct Row {
        const char* what;
        int32_t type, length;
        bool complete;
        bool accepted;  // the loaded value the package takes
    };
    const Row rows[] = {
        {"a movie still arriving", kMovie, 40, false, false},
        {"an empty movie", kMovie, 0, true, false},
        {"a whole movie", kMovie, 40, true, true},
        {"a picture still arriving", kPicture, 40, false, true},
    };
    for (const Row& row : rows) {
        TContent* content = WrittenContent(browser, "http://movie.test/m.swf", row.type, row.length, row.complete);
        ASSERT_NE(content, nullptr) << row.what;
        EXPECT_EQ(bool(TBrowser_BREK_IsValueAccepted(content)), row.accepted) << row.what;
        // Whether the movie rule applies depends on the type and on a class value that is not
        // negative, and not on the data: an empty movie has the rule although it is not accepted.
        // A class value of -1 switches the rule off for movies too.
        EXPECT_EQ(bool(TBrowser_BREK_HasFlashRule(content, 0)), row.type == kMovie) << row.what;
        EXPECT_FALSE(TBrowser_BREK_HasFlashRule(content, -1)) << row.what << ": no class value, no rule";
        TContent_Delete(content);
    }
    EXPECT_FALSE(TBrowser_BREK_IsValueAccepted(nullptr));
    EXPECT_FALSE(TBrowser_BREK_HasFlashRule(nullptr, 0));

    // The class value counts the page's animations that play already.
    TContent* movie = WrittenContent(browser, "http://movie.test/m.swf", kMovie, 40, true);
    ASSERT_NE(movie, nullptr);
    // The limit belongs to the browser, so the present one is kept and put back after the checks.
    const int32_t kept = TBrowser_BREK_FlashNum(browser);
    TBrowser_BREK_SetFlashNum(browser, 2);
    // The last argument is how many animations play already. With a limit of 2, counts of 0 and 1
    // leave room and a count of 2 does not.
    EXPECT_TRUE(TBrowser_BREK_AcceptFlashContent(browser, movie, 0));
    EXPECT_TRUE(TBrowser_BREK_AcceptFlashContent(browser, movie, 1));
    EXPECT_FALSE(TBrowser_BREK_AcceptFlashContent(browser, movie, 2)) << "two play already";
    TBrowser_BREK_SetFlashNum(browser, -1);
    EXPECT_EQ(TBrowser_BREK_FlashNum(browser), 2) << "a negative count changes nothing";
    TBrowser_BREK_SetFlashNum(browser, kept);
    TContent_Delete(movie);
    TContent* arriving = WrittenContent(browser, "http://movie.test/n.swf", kMovie, 40, false);
    ASSERT_NE(arriving, nullptr);
    // The count of 0 would pass, so it is the unfinished data that turns this movie away.
    EXPECT_FALSE(TBrowser_BREK_AcceptFlashContent(browser, arriving, 0)) << "not until it is whole";
    TContent_Delete(arriving);

    // The simulator runs no operator application, and no page's animation
    // is kept from the focus.
    EXPECT_FALSE(TBrowser_BREK_IsOperatorPane(nullptr, &Window()->fRootPane));
    EXPECT_FALSE(TBrowser_BREK_IsFocusBlocked(browser, &Window()->fRootPane));
}

// Operator content is complete at its announced length, or earlier when its
// bytes end as a whole picture or movie; the older handsets' rule knows that
// only for GIF and JPEG pictures, the newest also for the other types.
TEST_F(OperatorPackageTest, OperatorContentIsCompleteByLengthOrByItsStructure)
{
    // The samples are just long enough for their endings to be judged. Those with zero bytes
    // inside are built with an explicit length. The sized ones carry their own total: 6 bytes of
    // BMP head and 4 more make the 10 it states, and 8 and 4 make the movie's 12.
    const std::string gif = std::string("GIF89a\x01\0\x01\0\0\0\0", 13) + ";";
    const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\xFF\xD9", 12);
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    const std::string bmp = std::string("BM\x0A\0\0\0", 6) + "xxxx";
    const std::string swf = std::string("FWS\x08\x0C\0\0\0", 8) + "xxxx";
    const std::string packed = std::string("CWS\x08\x0C\0\0\0", 8) + "xxxx";
    // A row holds the answer of the newest rule in "master" and that of the older handsets in
    // "older". They differ in the rows for a GIF under the operator's own type, a PNG, a BMP and
    // an uncompressed movie.
    struct Row {
        const char* what;
        int32_t type;
        std::string bytes;
        int32_t announced;  // -1: no length announced
        bool master, older;
    };
    // The compressed movie has the same 12 in its header and is still not complete, because that
    // figure is the size after unpacking. An announced length of 0 is a real length and met by no
    // bytes at all, unlike -1, which means none was announced.
    const Row rows[] = {
        {"a GIF at its trailer", 14, gif, -1, true, true},
        {"a GIF cut short", 14, gif.substr(0, 10), -1, false, false},
        {"the least a GIF can be, its signature and trailer", 14, "GIF89a;", -1, true, true},
        {"less than that", 14, "GIF89;", -1, false, false},
        {"a JPEG at its end marker", 15, jpeg, -1, true, true},
        {"a GIF under the operator's extension", 10010, gif, -1, true, false},
        {"a PNG at its end chunk", 17, png, -1, true, false},
        {"a BMP of its header's size", 18, bmp, -1, true, false},
        {"a BMP longer than its header says", 18, bmp + "x", -1, false, false},
        {"an uncompressed movie of its header's size", 45, swf, -1, true, false},
        {"a compressed movie", 45, packed, -1, false, false},
        {"a text whatever it ends with", 12, ";", -1, false, false},
        {"any type at its announced length", 12, "abc", 3, true, true},
        {"a picture whole before its announced length", 14, gif, 40, true, true},
        {"nothing announced, nothing received", 12, "", 0, true, true},
    };
    const TKernelGeneration older = {.fVersionId = 170, .fContentCompleteRule = kContentComplete_ImagesOnly};
    for (const Row& row : rows) {
        TContent* content = WrittenContent(Browser(), "http://complete.test/a", row.type, 0, false);
        ASSERT_NE(content, nullptr) << row.what;
        ASSERT_TRUE(TContent_WriteData(content, row.bytes.data(), int32_t(row.bytes.size()))) << row.what;
        // The length is written straight into the content's record, as no response header set it.
        // The content is never ended, so the answer can come only from this length or from the
        // bytes.
        content->fContentSpec->fCoreSpec->fContentLength = row.announced;
        EXPECT_EQ(bool(TBrowser_BREK2_IsContentComplete(content)), row.master) << row.what;
        {
            TKernelGenerationStandIn standIn(older);
            EXPECT_EQ(bool(TBrowser_BREK2_IsContentComplete(content)), row.older) << row.what;
        }
        TContent_Delete(content);
    }
    EXPECT_FALSE(TBrowser_BREK2_IsContentComplete(nullptr));
}

// What becomes of a content arriving in a pane on the BREK08-1st handsets;
// the newest leave it to the core's MIME handlers alone.
TEST_F(OperatorPackageTest, TheOlderKernelKeepsThePageForAnswersItDoesNotShow)
{
    // The counter is static because the dispatch procedure is a plain function pointer and its
    // lambda can capture nothing. It is set back to 0 before each call.
    static int32_t dispatched = 0;
    const TBrowserPaneDispatchProc dispatch = [](TBrowserPane*) -> tova_bool {
        ++dispatched;
        return tova_true;
    };
    // The columns after "by" describe the older kernel alone. The newest needs none: it answers 1,
    // runs the core's handlers and leaves type and error as they were.
    struct Row {
        const char* what;
        int32_t type, status, length;
        uint32_t by;
        int32_t older;         // the older kernel's answer
        int32_t typeAfter;     // the content's type after it
        int32_t errorAfter;
    };
    constexpr int32_t kEmpty = TOVA_CONTENT_E_EMPTYSTATUS;
    const Row rows[] = {
        {"a page", 10, 200, 20, 0, 1, 10, 0},
        {"a byte-range answer is text", 28, 200, 20, 0, 1, 12, 0},
        {"an empty error answer", 10, 404, 0, 0, -1, 10, kEmpty},
        {"an empty error answer back in the history", 10, 404, 0, TOVA_CONTENT_BY_HISTORY_BACK, 1, 10, 0},
        {"an empty error answer of a reload", 10, 404, 0, TOVA_CONTENT_BY_HISTORY_FORWARD, 1, 10, 0},
        {"a redirect with a body", 10, 302, 20, 0, -1, 10, 0},
        {"a moved page with a body", 10, 301, 20, 0, -1, 10, 0},
        {"a continue", 10, 100, 20, 0, -1, 10, 0},
        {"an authentication answer", 10, 401, 20, 0, -1, 10, 0},
        {"a reset-content answer", 10, 205, 20, 0, -1, 10, 0},
        {"a redirect of another kind", 10, 303, 20, 0, 1, 10, 0},
        {"an error page with a body", 10, 404, 20, 0, 1, 10, 0},
        {"a local file with no status", 10, -1, 0, 0, 1, 10, 0},
        {"an empty answer of status 0", 10, 0, 0, 0, -1, 10, kEmpty},
        {"application data with an error status is sniffed again", kBrekMIME_AppData, 500, 20, 0, 1, 10, 0},
        {"application data that came well is not", kBrekMIME_AppData, 200, 20, 0, 1, kBrekMIME_AppData, 0},
    };
    const TKernelGeneration older = {.fVersionId = 170, .fPaneArrivalRule = kPaneArrival_Brek081};
    TBrowserPane* pane = GetGlueBrowserRootPane();
    // The pane class must have the package's function as its arrival hook; the calls below go to
    // that function directly.
    ASSERT_EQ(Browser()->fPaneClass.fArrival, TBrowser_BREK_PaneArrival);
    for (const Row& row : rows) {
        for (const bool isOlder : {false, true}) {
            const std::string what = std::string(row.what) + (isOlder ? ", older" : ", newest");
            TContent* content = WrittenContent(Browser(), "http://arrival.test/a", row.type, 0, false);
            ASSERT_NE(content, nullptr) << what;
            // An error page's text, which a sniffer reads as a page.
            const std::string page = "<html><body><p>Internal error of the application server</p></body></html>";
            // The row's length says no more than empty or not: 20 stands for the whole page text
            // and 0 for no bytes. It must be real markup, as one row has the type worked out again
            // from these bytes.
            ASSERT_TRUE(TContent_WriteData(content, page.data(), row.length > 0 ? int32_t(page.size()) : 0)) << what;
            TContent_EndWrite(content);
            content->fContentSpec->fStatusCode = row.status;
            content->fRequestFlag |= row.by;
            // An empty answer of a server is marked with its error before the arrival is judged.
            // The local file has status -1 and no bytes either, but gets no mark.
            if (row.length == 0 && row.status >= 0)
                TContentSpec_SetErrorCode(content->fContentSpec, kEmpty);
            dispatched = 0;
            int32_t answer = 0;
            if (isOlder) {
                TKernelGenerationStandIn standIn(older);
                answer = TBrowser_BREK_PaneArrival(pane, content, dispatch);
            } else {
                answer = TBrowser_BREK_PaneArrival(pane, content, dispatch);
            }
            // An answer of 1 means the content goes on to the core's handlers and -1 that the page
            // shown stays, so the number of dispatches has to follow from the answer.
            const int32_t expected = isOlder ? row.older : 1;
            EXPECT_EQ(answer, expected) << what;
            EXPECT_EQ(dispatched, expected == 1 ? 1 : 0) << what << ": the core's handlers ran";
            EXPECT_EQ(TContent_ContentType(content), isOlder ? row.typeAfter : row.type) << what;
            // In the history rows the older kernel takes the error off an empty answer and shows
            // it, giving 0. The newest leaves the mark, so the same content still has the error
            // there.
            const int32_t error = row.length == 0 && row.status >= 0 ? (isOlder ? row.errorAfter : kEmpty) : 0;
            EXPECT_EQ(TContent_ErrorCode(content), error) << what;
            TContent_Delete(content);
        }
    }
    dispatched = 0;
    // The older rule is called by its own name here: with no content it answers -1 and does not
    // reach the handlers.
    EXPECT_EQ(TBrowser_BREK_PaneArrival_Brek081(pane, nullptr, dispatch), -1);
    EXPECT_EQ(dispatched, 0);
}

TEST_F(OperatorPackageTest, AContentsExpectedLengthIsAnnouncedElseCountedElseUnknown)
{
    TBrowser* browser = Browser();
    EXPECT_EQ(TBrowser_BREK_ContentExpectedLength(nullptr), -1);
    TContent* whole = WrittenContent(browser, "http://len.test/a", 14, 40, true);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(TBrowser_BREK_ContentExpectedLength(whole), 40) << "ended: its length is known";
    TContent_Delete(whole);

    TContent* arriving = WrittenContent(browser, "http://len.test/b", 14, 40, false);
    ASSERT_NE(arriving, nullptr);
    EXPECT_EQ(TBrowser_BREK_ContentExpectedLength(arriving), -1) << "nothing announced or counted";
    // fEntityLength holds what is still to come. With 40 bytes received, 100 more make 140, and a
    // count of 0 means the 40 are everything. Before the field is set the length is unknown and
    // the answer is -1.
    arriving->fContentSpec->fCoreSpec->fEntityLength = 100;
    EXPECT_EQ(TBrowser_BREK_ContentExpectedLength(arriving), 140) << "what is still counted plus what came";
    arriving->fContentSpec->fCoreSpec->fEntityLength = 0;
    EXPECT_EQ(TBrowser_BREK_ContentExpectedLength(arriving), 40);
    TContent_Delete(arriving);
}

TEST_F(OperatorPackageTest, TheCacheHookAndObjectParametersAnswerForWhatTheyKnow)
{
    EXPECT_EQ(TBrowser_BREK_CacheHook(Browser(), 0), 1);
    EXPECT_EQ(TBrowser_BREK_CacheHook(Browser(), 1), 1);
    EXPECT_EQ(TBrowser_BREK_CacheHook(Browser(), 2), 0) << "only off and on";
    // Given only for its address, as the call wants a parameter pointer that is not null.
    const int32_t params = 0;
    EXPECT_EQ(TBrowser_BREK_ApplyObjectParams(Browser(), &Window()->fRootPane, &params), 1);
    EXPECT_EQ(TBrowser_BREK_ApplyObjectParams(nullptr, &Window()->fRootPane, &params), 0);
    EXPECT_EQ(TBrowser_BREK_ApplyObjectParams(Browser(), nullptr, &params), 0);
}

TEST_F(OperatorPackageTest, ASigningRequestGoesToTheHostAndItsAnswerToTheHandler)
{
    // Serves as the handler: the signing request carries its address along and passes it back to
    // the result procedure. It lives on the stack, so the answer has to arrive before the test
    // ends.
    struct Heard {
        int32_t calls = 0;
        int32_t code = -1;
    } heard;
    const TBrekSignResultProc result = [](void* handler, const uint8_t*, int32_t, int32_t code) {
        auto* h = static_cast<Heard*>(handler);
        ++h->calls;
        h->code = code;
    };
    const uint8_t digest[35] = {0x30, 0x21};
    const uint8_t indicator[2] = {0x3F, 0x00};
    // Refused because no browser is given to post the command to. The refusals that follow, a
    // digest of 120 bytes and an indicator of 17, are made with a browser and so fail for their
    // sizes.
    EXPECT_EQ(TBrowser_BREK_RequestPrivateKeySign(&heard, result, nullptr, indicator, 2, digest, 35, nullptr), 0);
    std::vector<uint8_t> tooLong(120, 0x5A);
    EXPECT_EQ(TBrowser_BREK_RequestPrivateKeySign(&heard, result, nullptr, indicator, 2, tooLong.data(),
                                                  int32_t(tooLong.size()), Browser()),
              0);
    const uint8_t longIndicator[17] = {};
    EXPECT_EQ(TBrowser_BREK_RequestPrivateKeySign(&heard, result, nullptr, longIndicator, 17, digest, 35, Browser()), 0)
        << "an indicator of more than 16 bytes";
    // An indicator of 16 bytes is the longest taken, one less than the call refused just above.
    ASSERT_EQ(TBrowser_BREK_RequestPrivateKeySign(&heard, result, nullptr, longIndicator, 16, digest, 35, Browser()), 1);
    for (int32_t round = 0; round < 5 && heard.calls == 0; ++round)
        BrowserTest_RunUntilIdle();
    // One call in total also shows that the three refused requests did not report to the handler;
    // their caller learns of it from the 0 alone.
    ASSERT_EQ(heard.calls, 1);
    heard.calls = 0;
    ASSERT_EQ(TBrowser_BREK_RequestPrivateKeySign(&heard, result, nullptr, indicator, 2, digest, 35, Browser()), 1);
    for (int32_t round = 0; round < 5 && heard.calls == 0; ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_EQ(heard.calls, 1) << "the client answers the command, the handler hears of it";
}

TEST_F(OperatorPackageTest, PlayerMemoryCarriesItsSizeAndCountsInTheTotal)
{
    // The total is kept outside the test, so it is reset first for the sums below to hold.
    BREK2Glue_Reset();
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(BREK2Glue_AllocPlayerMemory(nullptr, 100, &a), 0);
    ASSERT_EQ(BREK2Glue_AllocPlayerMemory(nullptr, 28, &b), 0);
    // The total counts the sizes asked for, 100 and 28, without whatever is stored beside a block
    // to remember its size.
    EXPECT_EQ(BREK2Glue_PlayerMemoryTotal(), 128);
    // Fills the block to its last byte before it is freed. The free call is given no size and must
    // find it with the block, so these writes must not reach where it is kept.
    std::memset(a, 0x11, 100);
    BREK2Glue_FreePlayerMemory(nullptr, a);
    EXPECT_EQ(BREK2Glue_PlayerMemoryTotal(), 28);
    BREK2Glue_FreePlayerMemory(nullptr, b);
    EXPECT_EQ(BREK2Glue_PlayerMemoryTotal(), 0);
    // A refused size answers -2 and sets the pointer to null. That matters here, as the variable
    // still held the address of a freed block.
    EXPECT_EQ(BREK2Glue_AllocPlayerMemory(nullptr, -1, &a), -2);
    EXPECT_EQ(a, nullptr);
    // A positive size, but so near the top of the range that adding more than four bytes to it
    // would overflow a 32-bit count. It must be refused as well, and the total stays at 0.
    EXPECT_EQ(BREK2Glue_AllocPlayerMemory(nullptr, INT32_MAX - 4, &a), -2) << "more than the memory holds";
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(BREK2Glue_PlayerMemoryTotal(), 0);
}

}  // namespace

namespace {

// A matching function for TBrowserCommandMatcher, used to cancel the notices of a transfer. It
// leaves the stop command out, and the second argument is not needed.
tova_bool IsPaidNotice(const TBrowserCommand* command, uintptr_t)
{
    return command->fType == TOVA_PPV_CMD_NOTIFY || command->fType == TOVA_PPV_CMD_PROGRESS;
}

}  // namespace

// The host ends a paid download's session when the downloader tells it the
// session has come to rest (or could tell it nothing and stopped), and
// leaves it running on the notices of a transfer still under way.
TEST_F(OperatorPackageTest, APaidDownloadsSessionEndsWhenItComesToRest)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/paid", "<html><body>paid</body></html>"}});
    COperatorGlue* glue = OperatorGlue_Get();
    // Checked first, since the downloader is a member of the glue and is there whether or not it
    // has been set up.
    ASSERT_TRUE(glue->fDownloaderMade);
    TPPVDownloader* paid = &glue->fPaidDownloader;
    struct Row {
        int32_t fType;
        int32_t fKind;
        bool fEnds;
        bool fOfAnother = false;  // the notice names a session long gone
    };
    // The notices of odd kinds, 1, 3, 5 and 7, say that the session is at rest and end it; the
    // even ones, 0 to 6, leave it running. A stop command ends it without naming a session. The
    // last row sends a kind that would end it but names another session, and the running one must
    // stay.
    const Row rows[] = {{TOVA_PPV_CMD_NOTIFY, 0, false}, {TOVA_PPV_CMD_NOTIFY, 2, false},
                        {TOVA_PPV_CMD_NOTIFY, 4, false}, {TOVA_PPV_CMD_NOTIFY, 6, false},
                        {TOVA_PPV_CMD_NOTIFY, 1, true},  {TOVA_PPV_CMD_NOTIFY, 3, true},
                        {TOVA_PPV_CMD_NOTIFY, 5, true},  {TOVA_PPV_CMD_NOTIFY, 7, true},
                        {TOVA_PPV_CMD_STOP, -1, true},   {TOVA_PPV_CMD_NOTIFY, 7, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << char(row.fType) << " kind " << row.fKind << " other " << row.fOfAnother);
        // The start information is initialised, its request is filled in by hand, and the flag
        // below then marks the request as present. It is finalised once the session has been
        // started from it.
        TPPVStartInfo start;
        TPPVStartInfo_Initialize(&start, &glue->fBrowser);
        const std::string url = server.URL("/paid");
        const TURLString text = FixedString_NewSS(url.data(), int32_t(url.size()));
        ASSERT_EQ(TContentRequest_InitWithURL(&start.fRequest, TBrowser_ContentClass(&glue->fBrowser), 0,
                                              TOVA_CONTENT_METHOD_GET, tova_handle_nil, text, 0, nullptr),
                  TOVA_E_OK);
        TFixedString_Delete(text);
        start.fRequestInitialized = true;
        TPPVSession* session = nullptr;
        ASSERT_EQ(TPPVDownloader_Start(paid, &start, &session), TOVA_E_OK);
        TPPVStartInfo_Finalize(&start);
        // The transfer's own notices are taken away first: only the row's
        // notice reaches the host, at rest in a state an end accepts.
        TPPVDownloader_Cancel(paid, session);
        const TBrowserCommandMatcher told{6, uintptr_t(session), uintptr_t(&IsPaidNotice), 0};
        // Cancelling the session may leave notices in the queue that were posted before. One of
        // them could end the session in a row that expects it to go on, so they are removed before
        // the row's own is posted.
        TBrowser_CommandCancel(&glue->fBrowser, &told);
        session->fState = TOVA_PPVSESSION_ST_DONE;
        // For the notice of another session an address beside the real one is enough, as it has to
        // be merely different. The notice is posted with its size, while a stop carries no data.
        const TPPVNotice notice{row.fKind, row.fOfAnother ? session + 1 : session, nullptr, 0, nullptr, nullptr, 0, 0};
        ASSERT_TRUE(row.fType == TOVA_PPV_CMD_STOP
                        ? TBrowser_PostUserCommand(&glue->fBrowser, row.fType, 0, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr)
                        : TBrowser_PostDataCommand(&glue->fBrowser, row.fType, 0, nullptr, nullptr, nullptr, nullptr,
                                                   &notice, int32_t(sizeof notice)));
        // A row that ends the session leaves the loop early. A row that must not end it runs all
        // 20 rounds, which gives the host time to end it wrongly and be caught.
        for (int32_t round = 0; round < 20 && paid->fSession; ++round)
            BrowserTest_RunUntilIdle();
        EXPECT_EQ(paid->fSession == nullptr, row.fEnds);
        // A session still running is ended here, because the next row starts one on the same
        // downloader.
        if (paid->fSession)
            TPPVDownloader_CancelAndEnd(paid, paid->fSession);
        ASSERT_EQ(paid->fSession, nullptr);
    }
}
namespace {

// The mail dialog shows the kernel's text as the handset's Shift_JIS. A link's
// own characters reach the reference as UTF-8 escapes on a page of any set,
// and escapes an author wrote, like a form's values, are bytes of the page's
// set: each reads as the Japanese the author wrote, where before the UTF-8
// bytes showed garbled.
TEST_F(OperatorPackageTest, JapaneseInAMailLinkReachesTheHostAsShiftJIS)
{
    const std::string sjis = "\x93\xFA\x96\x7B";  // two kanji
    const struct {
        const char* path;
        const char* set;
        std::string subject;  // as the page's bytes give it
        bool form;            // sent by a form to a mail address, not a link
    } rows[] = {
        {"/utf8", "utf-8", "\xE6\x97\xA5\xE6\x9C\xAC", false},
        {"/sjis", "shift_jis", sjis, false},
        {"/euc", "euc-jp", "\xC6\xFC\xCB\xDC", false},
        {"/utf8-escaped", "utf-8", "%E6%97%A5%E6%9C%AC", false},
        {"/sjis-escaped", "shift_jis", "%93%FA%96%7B", false},
        {"/euc-escaped", "euc-jp", "%C6%FC%CB%DC", false},
        // Escaped bytes that are no UTF-8 on a UTF-8 page: the handset's own set.
        {"/utf8-sjis-escaped", "utf-8", "%93%FA%96%7B", false},
        {"/utf8-form", "utf-8", "\xE6\x97\xA5\xE6\x9C\xAC", true},
        {"/sjis-form", "shift_jis", sjis, true},
        {"/euc-form", "euc-jp", "\xC6\xFC\xCB\xDC", true},
        {"/jis", "iso-2022-jp", "\x1B$BF|K\\\x1B(B", false},
        {"/jis-form", "iso-2022-jp", "\x1B$BF|K\\\x1B(B", true},
    };
    TovaTestPageServer::Pages pages;
    for (const auto& row : rows) {
        // The same characters go into the subject and the body, so both fields are tested by one
        // page. The form gives them as hidden values, the link writes them into its address.
        const std::string markup =
            row.form ? "<form action=\"mailto:a@b.jp\" method=get><input type=hidden name=subject value=\"" +
                           row.subject + "\"><input type=hidden name=body value=\"" + row.subject +
                           "\"><input type=submit value=send></form>"
                     : "<a href=\"mailto:a@b.jp?subject=" + row.subject + "&body=" + row.subject + "\">m</a>";
        pages.push_back({row.path, std::string("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=") + row.set +
                                       "\r\n\r\n<html><body>" + markup + "</body></html>"});
    }
    TovaTestPageServer server(pages);
    GetBrowserGlue()->fLanguage = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        HostCall told{};
        ASSERT_NO_FATAL_FAILURE(FollowFirstLink(server.URL(row.path), &told));
        // The expected text is the same for all rows, whatever the page's character set and
        // whether the characters came raw, escaped or through a form.
        EXPECT_EQ(told.args[1], "To:a@b.jp\r\nSub:" + sjis + "\r\n\r\nBody:\r\n" + sjis);
    }
}

// The limits count the Shift_JIS the host is given, not the bytes read: a
// body of 16000 kanji in UTF-8 fills its 30000 bytes, where before the read
// stopped at 30000 bytes of UTF-8, 10000 kanji. A read that stops inside a
// character still takes what comes before it from its set.
TEST_F(OperatorPackageTest, MailLimitsCountTheShiftJISTheHostIsGiven)
{
    auto repeat = [](const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += unit;
        return text;
    };
    const std::string kanji = "\x93\xFA";
    // In UTF-8 a kanji here is three bytes and in Shift_JIS two, so 30000 bytes hold 15000 of
    // them. With the "x" in front, 14999 kanji make 29999 bytes and one more would need 30001, so
    // the text stops one byte short and no character is cut in half.
    const struct {
        const char* name;
        int32_t charset;
        std::string body;
        std::string shown;
    } rows[] = {
        {"UTF-8", TOVA_CHARSET_UTF_8, repeat("%E6%97%A5", 16000), repeat(kanji, 15000)},
        {"UTF-8 read up to inside a character", TOVA_CHARSET_UTF_8, "x" + repeat("%E6%97%A5", 16000),
         "x" + repeat(kanji, 14999)},
        {"Shift_JIS, no UTF-8 where the read stops", TOVA_CHARSET_SHIFT_JIS, repeat("%93%FA", 23000),
         repeat(kanji, 15000)},
        {"bytes no page of plain ASCII has", TOVA_CHARSET_US_ASCII, "%93%FA", kanji},
    };
    // The buffer is larger than the 30000 bytes a body may have, so it is the mail limit that cuts
    // the text and not the room given.
    std::vector<char> text(40000);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string url = "mailto:a@b.jp?body=" + row.body;
        ASSERT_GT(TBrowser_BREK_ConvertMailto(url.data(), int32_t(url.size()), row.charset, 1, text.data(),
                                              int32_t(text.size())),
                  0);
        // The text is read up to its terminator. The buffer is used again for each row, so the
        // short last row would show the remains of the one before if no terminator were written.
        EXPECT_EQ(std::string(text.data()), "To:a@b.jp\r\n\r\nBody:\r\n" + row.shown);
    }
}

}  // namespace
