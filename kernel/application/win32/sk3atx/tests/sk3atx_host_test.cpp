// A recording host for the host layer's tests.
#include "sk3atx_host_test.h"

#include "generation.h"
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/net/net.h"
#include "platform/sys/debug.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <cstdio>
#include <unistd.h>

#include "package/brek/brek_multicontent.h"
#include "package/brek/brek_pdf.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

// The tests link the kernel's modules as a kernel build does; this is their
// generation.
const TKernelGeneration gKernel_Generation = {
    .fVersionId = 172,
    .fName = "test",
    .fFileTitle = "kernel_sk3atx_tests",
};

// The second line describes its builds by the same record: a program that
// links modules of both lines meets one type of this name, not two.
#include "kernel2/generation.h"
// decltype keeps the const of the variable, so the type it is compared with has to be const as
// well.
static_assert(std::is_same_v<decltype(gKernel_Generation), const TKernelGeneration>);

namespace {

// The Arg overloads turn a callback's arguments into the texts a test compares. A null text
// becomes "(none)", which keeps it apart from an empty one.
std::string Arg(const char* text) { return text ? text : "(none)"; }
std::string Arg(int32_t value) { return std::to_string(value); }
// Only the presence of the pointer is kept, since the value behind it is the host's to fill in
// later.
std::string Arg(int32_t* out) { return out ? "&int" : "null"; }
// An in-out string shows what the kernel put in it.
std::string Arg(TAbiBstr* out)
{
    // Three cases stay distinct: no pointer gives "null", a pointer to a null string gives
    // "&bstr", and one to the string abc gives "&bstr=abc".
    if (!out)
        return "null";
    return *out ? "&bstr=" + plat::BstrToAnsi(*out) : "&bstr";
}

// Fills a call's out parameters from what the test put in the recording host. Integers are written
// for slot 32 alone; for other slots they stay as the kernel passed them.
void StoreOuts(int slot, std::vector<TAbiBstr*> bstrs, std::vector<int32_t*> ints)
{
    RecordingHost& host = RecordingHost::Get();
    // The order of the integers is the order of the callback's parameters: the action first, then
    // the window id. The size check keeps both indexes in range.
    if (slot == 32 && ints.size() == 2) {
        *ints[0] = host.countOverAction;
        *ints[1] = host.countOverWindow;
    }
    // A slot without an entry leaves its strings alone, while an entry holding an empty text still
    // replaces them. If a slot has several out strings, each gets its own copy of the same text.
    auto text = host.texts.find(slot);
    for (TAbiBstr* out : bstrs) {
        if (text == host.texts.end())
            continue;
        // A host replacing an in-out string frees the kernel's.
        plat::BstrFree(*out);
        *out = plat::BstrAlloc(text->second);
    }
}

// The body shared by the callback slots: it logs the call, fills the out parameters, runs the
// test's hook and then looks up the result. With answers[0] set to 6, slot 0 returns 6, and a slot
// with no entry returns 0.
template <typename... Args>
int32_t Record(int slot, Args... args)
{
    RecordingHost& host = RecordingHost::Get();
    // The arguments are turned into strings before StoreOuts runs, so the log shows what the
    // kernel sent and not what the host put in its place. It also holds no pointer into the
    // kernel's memory after the call returns.
    host.calls.push_back(HostCall{slot, {Arg(args)...}});
    std::vector<TAbiBstr*> bstrs;
    std::vector<int32_t*> ints;
    // Picks the out parameters by type at compile time. The branches must be `if constexpr`,
    // because push_back would not compile for an argument of another type. Pointers keep the order
    // in which they were passed, on which StoreOuts relies for slot 32.
    auto collect = [&](auto a) {
        if constexpr (std::is_same_v<decltype(a), TAbiBstr*>)
            bstrs.push_back(a);
        else if constexpr (std::is_same_v<decltype(a), int32_t*>)
            ints.push_back(a);
    };
    (void)collect;
    (collect(args), ...);
    StoreOuts(slot, bstrs, ints);
    // The hook finds this call as the last entry of `calls` and may even clear that list, since no
    // reference into it is held here.
    if (host.onCall)
        host.onCall(slot);
    // The lookup comes after the hook, so an answer the hook sets already counts for this same
    // call. A text it sets counts only from the next call. Using find leaves the map without an
    // entry for slots that were merely asked.
    auto answer = host.answers.find(slot);
    return answer == host.answers.end() ? 0 : answer->second;
}

plat::LResult HostProc(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    return plat::WindowDefaultProcedure(w, m, wp, lp);
}

}  // namespace

// One recorder serves the whole process, because the callbacks carry no state of their own and
// reach it through here. What a test sets therefore stays until it is reset, as BrowserTest::SetUp
// does.
RecordingHost& RecordingHost::Get()
{
    static RecordingHost host;
    return host;
}

// The lambda captures nothing, so it converts to the plain procedure pointer of the table, and
// `auto...` takes its parameters from that pointer's type. The user argument is dropped and not
// recorded. The index becomes the slot number that tests, StoreOuts and HeardLoadEnd go by, so it
// must stay in step with them.
#define SK3ATX_TEST_SLOT(index, name) \
    procs.name = [](TCallbackUser, auto... args) -> int32_t { return Record(index, args...); };

TCallbackProcs RecordingHost::Table()
{
    // The braces zero the table, so a member without a line below would be null and not garbage.
    TCallbackProcs procs{};
    SK3ATX_TEST_SLOT(0, NotifyShowMessageBox)
    SK3ATX_TEST_SLOT(1, NotifyJavaScriptConfirm)
    SK3ATX_TEST_SLOT(2, NotifyJavaScriptAlert)
    SK3ATX_TEST_SLOT(3, NotifyJavaScriptPrompt)
    SK3ATX_TEST_SLOT(4, NotifyCookieRecieveConfirm)
    SK3ATX_TEST_SLOT(5, NotifyKeyIndicatorUpdate)
    SK3ATX_TEST_SLOT(6, NotifyCurrentURL)
    SK3ATX_TEST_SLOT(7, NotifyPageTitle)
    SK3ATX_TEST_SLOT(8, NotifyAddHTTPLog)
    SK3ATX_TEST_SLOT(9, NotifyContentsProgressState)
    SK3ATX_TEST_SLOT(10, NotifyBrowserError)
    SK3ATX_TEST_SLOT(11, NotifySSLState)
    SK3ATX_TEST_SLOT(12, NotifyTelTo)
    SK3ATX_TEST_SLOT(13, NotifyMailTo)
    SK3ATX_TEST_SLOT(14, NotifyAdjustCommOverloadEnd)
    SK3ATX_TEST_SLOT(15, NotifyServerCertificationConfirm)
    SK3ATX_TEST_SLOT(16, NotifyCaptureFinished)
    SK3ATX_TEST_SLOT(17, NotifyHTTPAuthentication)
    SK3ATX_TEST_SLOT(18, NotifySetSoftkeyCaption)
    SK3ATX_TEST_SLOT(19, NotifyFileDownload)
    SK3ATX_TEST_SLOT(20, NotifyFileDownloadStatus)
    SK3ATX_TEST_SLOT(21, NotifyFileDownloadEnd)
    SK3ATX_TEST_SLOT(22, NXHTMLExt_NotifyCurrentFocusedControl)
    SK3ATX_TEST_SLOT(23, NXHTMLExt_NotifyVibrateMode)
    SK3ATX_TEST_SLOT(24, NXHTMLExt_NotifyNxStyleState)
    SK3ATX_TEST_SLOT(25, NXHTMLExt_NotifyAnchorEvent)
    SK3ATX_TEST_SLOT(26, NXHTMLExt_NotifyAddLog)
    SK3ATX_TEST_SLOT(27, NXHTMLExt_NotifyStartFlashInputText)
    SK3ATX_TEST_SLOT(28, NXHTMLExt_NotifyFlashError)
    SK3ATX_TEST_SLOT(29, NXHTMLExt_NotifyAddNewWindow)
    SK3ATX_TEST_SLOT(30, NXHTMLExt_NotifyDeleteWindow)
    SK3ATX_TEST_SLOT(31, NXHTMLExt_NotifyChangeActiveWindow)
    SK3ATX_TEST_SLOT(32, NXHTMLExt_NotifyWindowCountOver)
    SK3ATX_TEST_SLOT(33, NXHTMLExt_NotifyWindowClose)
    SK3ATX_TEST_SLOT(34, NXHTMLExt_NotifyWindowURL)
    SK3ATX_TEST_SLOT(35, NXHTMLExt_NotifyWindowReplace)
    SK3ATX_TEST_SLOT(36, PDF_NotifySearchResult)
    SK3ATX_TEST_SLOT(37, PDF_NotifyDispStateChanged)
    SK3ATX_TEST_SLOT(38, PDF_NotifyDataStateChanged)
    SK3ATX_TEST_SLOT(39, PDF_NotifyNeedSearch)
    SK3ATX_TEST_SLOT(40, PDF_NotifyPDFPassword)
    SK3ATX_TEST_SLOT(41, PDF_NotifySplashDisplayed)
    SK3ATX_TEST_SLOT(42, PDF_NotifyGetTemporaryPath)
    SK3ATX_TEST_SLOT(43, PDF_NotifyLoadLocalDDF)
    SK3ATX_TEST_SLOT(44, NXHTMLExt_NotifyFeedbackKeyEvent)
    SK3ATX_TEST_SLOT(45, NXHTMLExt_NotifyDefaultWindow)
    SK3ATX_TEST_SLOT(46, NXHTMLExt_NotifyBrowserCordinate)
    SK3ATX_TEST_SLOT(47, NXHTMLExt_NotifyStartFlashInputTextUTF8)
    return procs;
}
#undef SK3ATX_TEST_SLOT

// Repeated calls are kept, in order: calls to slots 9, 6 and 9 give {9, 6, 9}.
std::vector<int> RecordingHost::Slots() const
{
    std::vector<int> slots;
    for (const HostCall& call : calls)
        slots.push_back(call.slot);
    return slots;
}

// Returns copies, which stay valid after Clear or further calls.
std::vector<HostCall> RecordingHost::Of(int slot) const
{
    std::vector<HostCall> of;
    for (const HostCall& call : calls) {
        if (call.slot == slot)
            of.push_back(call);
    }
    return of;
}

// The match is on part of an argument, so the text "1" is also found in "10" and in "&bstr=a1". An
// empty text matches as soon as the slot was called with some argument.
bool RecordingHost::Heard(int slot, const std::string& text) const
{
    for (const HostCall& call : calls)
        if (call.slot == slot)
            for (const std::string& arg : call.args)
                if (arg.find(text) != std::string::npos)
                    return true;
    return false;
}

bool RecordingHost::HeardLoadEnd() const
{
    // Unlike Heard, this compares the whole first argument, so a progress value of 10 is not taken
    // for 1.
    for (const HostCall& call : calls)
        if (call.slot == 9 && call.args[0] == "1")
            return true;
    return false;
}

// Needs the window, the callback table and the preferences in place before StartBrowser, which
// comes last. It changes preferences in the shared glue, so a caller that wants them back must
// save them first, as BrowserTest does.
int32_t StartRecordedBrowser()
{
    // The window is made on the first start and used again by later ones; 0 means there is none
    // yet.
    static uint32_t sHostWindow = 0;
    if (sHostWindow == 0) {
        // The last argument makes this replace a value already in the environment, so the run is
        // headless whatever the shell had set.
        setenv("NEXASIM_DISPLAY", "headless", 1);
        (void)plat::WindowClassAdd("Sk3AtxTestHost", HostProc);
        plat::CreateInfo info;
        info.className = "Sk3AtxTestHost";
        info.rect = plat::Rect{0, 0, 240, 320};
        info.visible = true;
        sHostWindow = plat::WindowCreate(info);
    }
    // The tank compacts before every allocation when the run asks for it, so
    // that an address kept across an allocating call shows at once.
    const char* compact = std::getenv("TOVA_TEST_COMPACT_EVERY_ALLOC");
    // Only the first character counts: "1" turns it on, while "0", an empty value or an unset
    // variable turn it off. It is set at each start, either way.
    tova_std_memory_debug_set_compact_every_alloc(compact && compact[0] == '1' ? tova_true : tova_false);
    const TCallbackProcs procs = RecordingHost::Get().Table();
    SetCallbackProcs(&procs, 0);
    // As every host does: a history of the control's default length (0 would switch it off).
    const int32_t histories = 10;
    SetPrefMaxHistories(&histories);
    // The control's own block starts with pictures and tables off; every host
    // shows them unless its user turned them off.
    const int32_t shown = 1;
    SetPrefDisplayImage(&shown);
    SetPrefDisplayTable(&shown);
    return StartBrowser(static_cast<TAbiWindow>(sHostWindow));
}

namespace {

// The core's failed checks while a browser test runs: the core goes on past
// them, as on the handset, so a test would pass over a broken state unless
// its end looks here.
std::string& CoreAssertions()
{
    static std::string reports;
    return reports;
}

void TestDebugPrint(const char* text)
{
    plat::DebugOutput(text ? text : "");
    plat::DebugOutput("\n");
}

// The "[ASSERT] " mark goes to the debug output only; the collected text stays as the core gave
// it, for a test that takes it and checks it.
void TestDebugAssert(const char* text)
{
    TestDebugPrint((std::string("[ASSERT] ") + (text ? text : "")).c_str());
    CoreAssertions() += text ? text : "";
}

}  // namespace

// Hands over the reports and empties the collection in one step, so TearDown fails the test only
// for checks reported after this.
std::string BrowserTest::TakeCoreAssertions() { return std::exchange(CoreAssertions(), std::string()); }

// The glue's values are saved before the browser starts, because the start itself changes the
// history and display preferences.
void BrowserTest::SetUp()
{
    const CBrowserGlue* glue = GetBrowserGlue();
    fSavedPrefs = glue->fPrefs;
    fSavedNoProxyFor = HostText_Get(&glue->fPrefs.fNoProxyFor);
    fSavedStyleSheet = HostText_Get(&glue->fPrefs.fDefaultStyleSheet);
    fSavedLanguage = glue->fLanguage;
    fSavedDDFLoaded = glue->fDDFLoaded;
    // The host is reset before the start, since the callbacks can be asked from then on. Anything
    // a test sets in it before this SetUp is lost, so answers and hooks belong after it.
    host.calls.clear();
    host.answers.clear();
    host.texts.clear();
    host.countOverAction = -2;
    host.countOverWindow = 0;
    host.onCall = nullptr;
    // Each test's browser starts without what an earlier test's kept.
    BrowserData_Forget(GetBrowserGlue());
    // On failure this leaves SetUp at once with fStarted still false. GoogleTest runs TearDown
    // even then, and the flag keeps it from ending a browser that did not start.
    ASSERT_EQ(StartRecordedBrowser(), 0);
    fStarted = true;
    // The start set the glue's debug procedures; these write as they do and
    // keep the failed checks for the test's end.
    CoreAssertions().clear();
    tovaDebugLogDebugProc(TestDebugPrint, TestDebugPrint, TestDebugAssert);
    BrowserTest_RunUntilIdle();
    // The calls made by the start and its pending work are dropped, so a test sees its own only.
    // Answers and texts are not touched by Clear.
    host.Clear();
}

void BrowserTest::TearDown()
{
    // The hook may refer to locals of the test body, which are gone by now, and ending the browser
    // can still call the host.
    host.onCall = nullptr;
    if (fStarted)
        EndBrowser();
    // Looked at after EndBrowser, so that checks failing during the shutdown count too.
    // ADD_FAILURE does not return, and the values below are still restored.
    if (!CoreAssertions().empty() && !fCoreAssertionsKnown)
        ADD_FAILURE() << "the core reported failed checks:\n" << CoreAssertions();
    CoreAssertions().clear();
    CBrowserGlue* glue = GetBrowserGlue();
    // The texts the test's setters made stay the block's; they are given
    // the saved values again.
    const THostText noProxyFor = glue->fPrefs.fNoProxyFor;
    const THostText styleSheet = glue->fPrefs.fDefaultStyleSheet;
    // This copies the saved text addresses as well, which a setter may have freed since. The
    // current ones, set aside above, go back in at once, and HostText_Set then replaces their
    // content. If a test changed "a" to "b", the block holds "b" again for a moment and then gets
    // "a".
    glue->fPrefs = fSavedPrefs;
    glue->fPrefs.fNoProxyFor = noProxyFor;
    glue->fPrefs.fDefaultStyleSheet = styleSheet;
    (void)HostText_Set(&glue->fPrefs.fNoProxyFor, fSavedNoProxyFor.c_str());
    (void)HostText_Set(&glue->fPrefs.fDefaultStyleSheet, fSavedStyleSheet.c_str());
    glue->fLanguage = fSavedLanguage;
    glue->fDDFLoaded = fSavedDDFLoaded;
    HostMem_SetRefusal(0);
    HostWnd_SetTimerRefusal(1, 0);
}

// Returns once the loop is idle, no socket message is waiting and the browser's timer is off.
// After 50 rounds it returns anyway without reporting a failure, so a test must check for the
// state it expects.
void BrowserTest_RunUntilIdle()
{
    // The browser sleeps while its connections wait; their readiness comes
    // as messages from the socket watch. While sockets are open the loop is
    // called idle only once no message came for a while, so that a load
    // from a server on the loopback gets the time to go on.
    constexpr uint32_t kSocketQuietMs = 100;
    for (int round = 0; round < 50; ++round) {
        if (plat::LoopRunUntilIdle(200) != plat::RunResult::Idle)
            continue;
        if (plat::net::SelectCount() > 0) {
            plat::MessageWait(kSocketQuietMs);
            plat::Message waiting;
            // A message that came during the wait means the load is still moving, so another round
            // runs instead of returning.
            if (plat::MessagePeek(waiting, false))
                continue;
        }
        // A timer still set means the browser has work due later, even though the loop is idle at
        // this moment.
        if (GetGlueBrowserMain()->fTimer == 0)
            return;
    }
}

// Checks both the kind of the content and that the page maker has finished with it, as the kind
// alone does not show that the page was made. A failed ASSERT leaves only this function; the
// calling test goes on.
void ExpectMadeErrorPage(const char* missing)
{
    const TBrowserPane* root = GetGlueBrowserRootPane();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TBK2MultiContent_KindOfContent(root->fPageContent), kBK2MultiContent_ErrorPage) << missing;
    EXPECT_TRUE(root->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) << "the error page was not made";
}

// The body is measured with strlen, so it must not be null and ends at its first zero byte.
void BrowserTest_RequestPost(TBrowserPane* pane, TBrowserPane* origin, const std::string& address, const char* body)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    TURLString url = FixedString_NewSS(address.data(), int32_t(address.size()));
    ASSERT_NE(url, tova_handle_nil);
    TContentRequest request;
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &browser->fContentClass, 0, TOVA_CONTENT_METHOD_POST,
                                          tova_handle_nil, url, TOVA_CHARSET_ISO_8859_1, nullptr),
              TOVA_E_OK);
    (void)TFixedString_Delete(url);
    ASSERT_TRUE(TContentRequest_SetPostData(&request, TOVA_CONTENT_POST_URLENCODED, body, int32_t(std::strlen(body))));
    // EXPECT and not ASSERT: a refused request must still reach the Tidy below.
    EXPECT_EQ(TBrowserPane_RequestLocation(pane, origin, &request, nullptr, nullptr), 0);
    TContentRequest_Tidy(&request);
}

// The string is freed although the variant comes in as const, so call this once for each variant
// and do not read its string afterwards.
std::string VariantText(const TAbiVariant& v)
{
    std::string text;
    // The type is tested in the loop condition, so the string of a variant of another type is
    // never read. Each character is narrowed to a char, which keeps ASCII text as it is.
    for (int32_t i = 0; v.fVt == TABI_VT_BSTR && i < KernelBstr_Length(v.fBstr); ++i)
        text += static_cast<char>(v.fBstr[i]);
    if (v.fVt == TABI_VT_BSTR)
        KernelBstr_Free(v.fBstr);
    return text;
}

// Built without operator+, which GCC 12 at -O2 warns about inside the
// standard library.
namespace {

int gFailCountdown = 0;
bool gFailDelivered = false;

// Counts down one for each allocation attempt. Armed with 3, the first two attempts leave 2 and
// then 1 and succeed, the third reaches 0 and fails, and later ones succeed because the count is
// no longer above 0.
tova_bool CountedFailure()
{
    if (gFailCountdown > 0 && --gFailCountdown == 0) {
        gFailDelivered = true;
        return tova_true;
    }
    return tova_false;
}

}  // namespace

void FailAllocationAt(int n)
{
    // Arming clears the delivered flag too, and so does FailAllocationAt(0). Ask
    // AllocationFailureDelivered before switching the failure off.
    gFailCountdown = n;
    gFailDelivered = false;
    tova_std_memory_debug_set_fail_proc(n > 0 ? CountedFailure : nullptr);
}

bool AllocationFailureDelivered() { return gFailDelivered; }

void ShowDownloadedCard(const std::string& folder, const char* text)
{
    const std::string path = folder + "/card.txt";
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before the browser is given its path. The folder must already exist.
    std::ofstream(path, std::ios::binary) << text;
    (void)HostSettings_ShowDownloadedContent(GetBrowserGlue(), "http://cards.test/x", path.c_str(), 10015, nullptr);
}

// The process id keeps test programs running side by side apart. Within one process the same
// prefix gives the same name, so two folders in use at once need different prefixes.
std::string TempName(const char* prefix)
{
    // The name is cut at 63 characters, and the id comes last, so the prefix has to be short
    // enough to leave room for it.
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", prefix, static_cast<int>(::getpid()));
    return name;
}

TempPages::TempPages(const char* prefix)
    : fDir((std::filesystem::temp_directory_path() / TempName(prefix)).string())
{
    // A folder that already exists is accepted, with whatever it holds.
    std::filesystem::create_directories(fDir);
}

TempPages::~TempPages()
{
    std::error_code ignored;
    // The overload with an error code is used because the other one can throw, which a destructor
    // must not do.
    std::filesystem::remove_all(fDir, ignored);
}

std::string TempPages::Add(const std::string& name, const std::string& html)
{
    // The file is closed when the statement ends, so the returned URL can be loaded at once.
    // Adding the same name again replaces the page.
    std::ofstream(fDir + "/" + name, std::ios::binary) << html;
    return URL(name);
}

std::string TempPages::URL(const std::string& name) const { return "file://" + fDir + "/" + name; }

// Needs a started browser, since both the pane and the toolkit's procedure come from it. A null
// value is passed on with length 0. The caller gives the component back through DisposeComponent.
TPLComponent* MakeComponent(int32_t type, const char* value, int32_t maxLength)
{
    TPLControlRecord record{};
    record.fType = type;
    record.fValue = value;
    record.fValueLength = value ? static_cast<int32_t>(std::strlen(value)) : 0;
    record.fPane = GetGlueBrowserRootPane();
    record.fMaxLength = maxLength;
    record.fInputMode = -1;
    record.fControlId = 9;
    record.fWidth = 80;
    record.fHeight = 20;
    return ToolkitWord<TPWSCreateControlProc>(kPWSDisplay_CreateControl)(&record);
}

void DisposeComponent(TPLComponent* c)
{
    // The type is read from the component itself, so it must not be null.
    ToolkitWord<TPWSDisposeControlProc>(kPWSDisplay_DisposeControl)(GetGlueBrowserRootPane(), c, c->fType);
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields no characters, so the result is the same as for an empty
    // file.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void ShowPDFViewer(TPDFViewer* viewer)
{
    OperatorGlue_SetPDFViewer(viewer);
    TBrowserPane_SetContentType(GetGlueBrowserRootPane(), TOVA_MIMEID_PDF);
    (void)PDF_SetPDFMode(1);
    // Drops the calls made by the steps above and whatever came before them, so a test must look
    // at earlier calls before showing the viewer.
    RecordingHost::Get().Clear();
}
