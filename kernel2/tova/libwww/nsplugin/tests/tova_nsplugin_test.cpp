// The plug-in host: a fake plug-in class registered with its MIME types is
// found by type and by suffix, binds its types to the plug-in content
// handler, and its instances are started with the host's consent, get their
// window, their events and their timer, and leave nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"
#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"

namespace {

using namespace tova2;

// The tests drive one plug-in registry through its calls while fake plug-in procedures and fake
// embed window procedures write what reaches them into a global log, so a test can compare the
// order of calls as a list of strings. The fixture builds the content handler table, binds a
// registry to the browser and installs the host procedures. Register then adds a class, Params
// builds the block that TNSPlugin_NewInstance consumes, and the instance is started, resized, sent
// events and destroyed. Log, clock and installed procedures are shared by the whole process, so
// SetUp resets the first two and TearDown removes the procedures.
const char* const kTypes[] = {"text/html", "application/x-shockwave-flash", "application/pdf", "video/3gpp"};
const TMIMERegistry kMIME{kTypes, 4, nullptr};
// These are indexes into kTypes and must keep its order. The log's "request 1" is kFlash, the id
// the host is handed for application/x-shockwave-flash.
enum : int32_t { kHTML = 0, kFlash = 1, kPDF = 2 };

// What the fake plug-in and the fake host saw.
struct Log {
    // Calls in the order they came, with their numbers in decimal, so a whole sequence is checked
    // by one comparison.
    std::vector<std::string> fCalls;
    std::vector<std::string> fArgs;
    uint16_t fMode = 0;
    // This result and the two below steer the fakes: New, ClassInit and PostStart return them, so
    // a test sets them before the instance is created.
    NPError fNewResult = NPERR_NO_ERROR;
    tova_bool fInitResult = tova_true;
    tova_bool fPost = tova_true;
    uint32_t fSetWindowWidth = 0;
    uint32_t fSetWindowHeight = 0;
    bool fSaveData = false;
    bool fClearInTimer = false;
    int32_t fTimerRuns = 0;
    // -1 means ShowWindow was not called, 0 that a window was hidden, and another value is the
    // window last shown.
    intptr_t fShown = -1;
};
// The plug-in and host procedures are plain function pointers without a context argument, so they
// can reach their log only through a global.
Log gLog;

// Records the type, mode and arguments it was started with, then answers with the result the test
// chose, which lets a start fail after the class was initialised.
NPError New(NPMIMEType type, NPP, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*)
{
    gLog.fCalls.push_back(std::string("new ") + type);
    gLog.fMode = mode;
    for (int16_t i = 0; i < argc; ++i)
        gLog.fArgs.push_back(std::string(argn[i]) + "=" + argv[i]);
    return gLog.fNewResult;
}
NPError Destroy(NPP, NPSavedData** save)
{
    gLog.fCalls.push_back("destroy");
    if (gLog.fSaveData) {
        // Under the plug-in API the browser frees saved data, so both the record and its buffer
        // must come from the host's allocator, not from new or malloc.
        auto* saved = static_cast<NPSavedData*>(TNSPlugin_MemAlloc(sizeof(NPSavedData)));
        saved->len = 4;
        saved->buf = TNSPlugin_MemAlloc(4);
        *save = saved;
    }
    return NPERR_NO_ERROR;
}
NPError SetWindow(NPP, NPWindow* window)
{
    gLog.fCalls.push_back("setwindow");
    // Each call overwrites the size, so the log holds the last one the plug-in was told.
    gLog.fSetWindowWidth = window->width;
    gLog.fSetWindowHeight = window->height;
    return NPERR_NO_ERROR;
}
// No test here opens a stream. These stubs fill the function table, and a class with neither a DLL
// name nor a write procedure is refused.
NPError NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*) { return NPERR_NO_ERROR; }
NPError DestroyStream(NPP, NPStream*, NPError) { return NPERR_NO_ERROR; }
void AsFile(NPP, NPStream*, const char*) {}
int32_t WriteReady(NPP, NPStream*) { return 0; }
int32_t Write(NPP, NPStream*, int32_t, int32_t length, void*) { return length; }
int16_t Event(NPP, void* event)
{
    gLog.fCalls.push_back("event " + std::to_string(static_cast<TNSPluginEvent*>(event)->fKind));
    // An arbitrary answer, so the test can see that TNSPlugin_HandleEvent passes the plug-in's own
    // return value back.
    return 7;
}
// When this answers false the start ends here: neither New nor ClassFin follows, as the "class
// refuses" case shows.
tova_bool ClassInit(TNSPlugin*, tova_pix, TNSPlugin_Class*)
{
    gLog.fCalls.push_back("init");
    return gLog.fInitResult;
}
void ClassFin(TNSPlugin*, tova_pix, TNSPlugin_Class*) { gLog.fCalls.push_back("fin"); }

intptr_t MakeWindow(intptr_t, intptr_t, int32_t width, int32_t height, tova_pix, TNSPluginEmbedExchange* exchange)
{
    gLog.fCalls.push_back("window " + std::to_string(width) + "x" + std::to_string(height) + " drawing " +
                          std::to_string(exchange->fDrawingFlag));
    // The window value given to the plug-in differs from the returned window on purpose. 0x5150
    // must turn up in the NPWindow and 0x77 in TNSPlugin_InstanceWindow, so a mix-up of the two
    // would show.
    exchange->fWindowValue = 0x5150;
    return 0x77;
}
void ShowWindow(intptr_t window, tova_bool show) { gLog.fShown = show ? window : 0; }
void ResizeWindow(intptr_t, int32_t width, int32_t height)
{
    gLog.fCalls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
}
// The window is written in decimal, so MakeWindow's 0x77 appears as "release 119".
void ReleaseWindow(intptr_t window) { gLog.fCalls.push_back("release " + std::to_string(window)); }
const TNSPluginEmbedProcs kEmbed{MakeWindow, ShowWindow, ResizeWindow, ReleaseWindow, nullptr};

// Accepts or refuses the request but doesn't confirm it. The instance therefore stays unstarted
// until the test sets TOVA_NSPLUGIN_START_CONFIRMED and calls TNSPlugin_StartInstance itself.
tova_bool PostStart(TNSPlugin*, tova_pix, tova_pix, TBrowserPane*, int32_t mime_id)
{
    gLog.fCalls.push_back("request " + std::to_string(mime_id));
    return gLog.fPost;
}

// Gives each test an empty registry, a handler table with the plug-in handler in it, and a PDF
// type that already belongs to another handler.
class NSPluginTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gLog = Log{};
        TovaTestClock::Set(0);
        // Must come before TNSPlugin_Initialize: it stores the handler table in fBrowser, and the
        // registry is then initialised with that browser.
        ASSERT_TRUE(fHandlers.SetUp(&kMIME, &fBrowser));
        fPlugin = fHandlers.fPlugin;
        fPage = TContentHandlerTable_NewPaneHandler(&fTable, 0x1234, 0);
        ASSERT_TRUE(fPage);
        // PDF gets this handler before any class is registered, so tests can see a registration
        // displace it and a later switch bring it back.
        ASSERT_TRUE(TContentHandlerTable_SetHandler(&fTable, kPDF, fPage, nullptr));
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, &fBrowser));
        TNSPlugin_SetEmbedProcs(&kEmbed);
        TNSPlugin_SetStartRequestProc(PostStart);
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the global procedures, then the
        // registry, then the handler table it binds types in, and the memory fixture last.
        TNSPlugin_SetEmbedProcs(nullptr);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        fHandlers.TearDown();
        Tova2MemoryTest::TearDown();
    }
    // The record's five strings are new and belong to the caller until TNSPlugin_RegisterClass
    // succeeds. After a refusal the caller must free them.
    TNSPlugin_Class Class(const char* name, const char* types, const char* suffixes, const char* labels)
    {
        return nsplugin_test::FakeClass(name, types, suffixes, labels,
                                        NPPluginFuncs{60, 9, New, Destroy, SetWindow, NewStream, DestroyStream, AsFile,
                                                      WriteReady, Write, nullptr, Event, nullptr, nullptr, nullptr,
                                                      nullptr},
                                        ClassInit, ClassFin);
    }
    tova_pix Register(const char* name, const char* types, const char* suffixes, const char* labels)
    {
        const TNSPlugin_Class cls = Class(name, types, suffixes, labels);
        EXPECT_TRUE(TNSPlugin_RegisterClass(&fRegistry, &cls));
        // The class is looked up again by name, so two classes of one name in a test could not be
        // told apart here.
        return TNSPlugin_ClassByName(&fRegistry, name, int32_t(std::strlen(name)));
    }
    std::string EntryType(tova_pix entry)
    {
        const TNSPlugin_MIMEEntry e = TNSPlugin_ReadEntry(&fRegistry, entry);
        if (!e.fMIMEType)
            return "";
        const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(e.fMIMEType));
        // The text is copied by its stored length while the handle is locked, because the block
        // may move once it is unlocked.
        std::string text(block->fText, size_t(block->fLength));
        tova2::tova_std_handle_unlock(e.fMIMEType);
        return text;
    }
    // An embed parameter block as the page maker hands it over.
    TNSPluginEmbedParams Params(const char* type, const char* source, std::vector<std::pair<const char*, const char*>> args)
    {
        TNSPluginEmbedParams p{};
        p.fType = type;
        p.fSource = source;
        p.fWidth = 120;
        p.fHeight = 80;
        p.fCount = int16_t(args.size());
        // Each pair needs both lengths and two terminators, and the starting 1 keeps the size
        // above zero for an empty list. For src=intro.swf and loop=true that is 1 + 14 + 10 = 25
        // bytes.
        int32_t bytes = 1;
        for (auto& [n, v] : args)
            bytes += int32_t(std::strlen(n) + std::strlen(v) + 2);
        p.fBuffer = tova2::tova_std_handle_alloc(bytes);
        // One slot more than there are arguments, so an empty list still asks for memory. fCount
        // is what bounds the array, as the spare slot is never written.
        p.fNames = static_cast<char**>(tova2::tova_std_memory_alloc(int32_t(sizeof(char*) * (args.size() + 1))));
        p.fValues = static_cast<char**>(tova2::tova_std_memory_alloc(int32_t(sizeof(char*) * (args.size() + 1))));
        // The handle stays locked on return, because the name and value pointers point into its
        // block and would dangle if it moved. TNSPlugin_NewInstance takes the buffer over and
        // clears fBuffer.
        char* at = static_cast<char*>(tova2::tova_std_handle_lock(p.fBuffer));
        for (size_t i = 0; i < args.size(); ++i) {
            // strcpy returns its destination, so one statement copies the text and records its
            // address. The step after it moves past the terminator.
            p.fNames[i] = std::strcpy(at, args[i].first);
            at += std::strlen(at) + 1;
            p.fValues[i] = std::strcpy(at, args[i].second);
            at += std::strlen(at) + 1;
        }
        return p;
    }
    void FreeParams(TNSPluginEmbedParams& p)
    {
        if (p.fBuffer) {
            tova2::tova_std_handle_unlock(p.fBuffer);
            tova2::tova_std_handle_free(p.fBuffer);
        }
        if (p.fNames)
            tova2::tova_std_memory_free(p.fNames);
        if (p.fValues)
            tova2::tova_std_memory_free(p.fValues);
    }

    TBrowser fBrowser{};
    nsplugin_test::HandlerTable fHandlers;
    // A reference into fHandlers, which has to stay declared before it.
    TContentHandlerTable& fTable = fHandlers.fTable;
    TContentHandler* fPlugin = nullptr;
    TContentHandler* fPage = nullptr;
    TNSPlugin fRegistry{};
    TBrowserPane fPane{};
};

// One class to register: three lists split at '|', and the MIME types its entries should have, in
// order.
struct EntryCase {
    const char* fTypes;
    const char* fSuffixes;
    const char* fLabels;
    std::vector<std::string> fEntries;
};

// The shortest of the three lists sets the number of entries. The first case has 2 types but 1
// suffix and 1 label and gives 1 entry; the third has 3, 2 and 3 and gives 2. Blanks around a type
// are trimmed.
TEST_F(NSPluginTest, ClassMakesOneEntryPerTripleOfItsLists)
{
    const EntryCase cases[] = {
        {"application/x-shockwave-flash|application/pdf", "swf", "flash file (*.swf)",
         {"application/x-shockwave-flash"}},
        {" application/x-shockwave-flash | application/pdf ", "swf|pdf", "a|b",
         {"application/x-shockwave-flash", "application/pdf"}},
        {"a/b|c/d|e/f", "x|y", "l|m|n", {"a/b", "c/d"}},
    };
    int i = 0;
    for (const EntryCase& c : cases) {
        const std::string name = "plugin " + std::to_string(i++);
        const tova_pix cls = Register(name.c_str(), c.fTypes, c.fSuffixes, c.fLabels);
        ASSERT_TRUE(cls) << name;
        std::vector<std::string> got;
        for (int32_t e = 0; e < TNSPlugin_CountEntries(&fRegistry, cls); ++e)
            got.push_back(EntryType(TNSPlugin_EntryAt(&fRegistry, cls, e)));
        EXPECT_EQ(got, c.fEntries) << name;
    }
    EXPECT_EQ(TNSPlugin_CountClasses(&fRegistry), 3);
    EXPECT_EQ(TNSPlugin_CountAllEntries(&fRegistry), 5);
    // Entries are numbered across classes in order of registration. The first two classes hold 1
    // and 2 entries, so index 3 is the first entry of the third class.
    EXPECT_EQ(EntryType(TNSPlugin_AllEntryAt(&fRegistry, 3)), "a/b");
    EXPECT_EQ(TNSPlugin_ClassAt(&fRegistry, 1), TNSPlugin_ClassByName(&fRegistry, "plugin 1", 8));
    // The five entries have indexes 0 to 4, so 5 is just past the end and gives nil.
    EXPECT_FALSE(TNSPlugin_AllEntryAt(&fRegistry, 5));
}

TEST_F(NSPluginTest, ClassIsFoundByTypeThenBySuffix)
{
    const tova_pix flash = Register("FlashTiny PlugIn", "application/x-shockwave-flash", "swf", "flash (*.swf)");
    // One list element can hold several suffixes split by commas, so both pdf and PDFX belong to
    // the single application/pdf entry.
    const tova_pix pdf = Register("pdf plugin name", "application/pdf", "pdf, PDFX", "pdf (*.pdf)");
    tova_pix entry = tova_pix_nil;
    // Type and suffix disagree here, and the type wins.
    EXPECT_EQ(TNSPlugin_LookupClass(&fRegistry, "application/pdf", "swf", &entry), pdf);
    EXPECT_EQ(EntryType(entry), "application/pdf");
    EXPECT_EQ(TNSPlugin_LookupClass(&fRegistry, nullptr, "swf", &entry), flash);
    // Suffixes match without regard to case, while the type must match exactly, as the next lookup
    // shows.
    EXPECT_EQ(TNSPlugin_LookupClass(&fRegistry, nullptr, "pdfx", &entry), pdf);
    // A failed lookup also resets the entry to nil, so the one left from the lookup before can't
    // be taken for a result.
    EXPECT_EQ(TNSPlugin_LookupClass(&fRegistry, "Application/PDF", nullptr, &entry), tova_pix_nil);
    EXPECT_EQ(entry, tova_pix_nil);
    // The beginning of a suffix is no match.
    EXPECT_EQ(TNSPlugin_LookupClass(&fRegistry, nullptr, "pd", &entry), tova_pix_nil);
    // Despite its name, TNSPlugin_FindClassByMIMEType gives an entry and not a class. 15 is the
    // length of "application/pdf".
    EXPECT_EQ(TNSPlugin_EntryByMIMEType(&fRegistry, pdf, "application/pdf", 15),
              TNSPlugin_FindClassByMIMEType(&fRegistry, "application/pdf", 15));
}

// Walks one type through its three states: disabled, enabled and preferred, and enabled but not
// preferred. The content handler is the plug-in's only in the second.
TEST_F(NSPluginTest, TypeHandlerSwitchesBetweenPluginAndDisplacedHandler)
{
    Register("pdf plugin name", "application/pdf|text/html", "pdf|htm", "a|b");
    EXPECT_EQ(TContentHandlerTable_Handler(&fTable, kPDF), fPlugin);
    EXPECT_EQ(TContentHandlerTable_Handler(&fTable, kHTML), fPlugin);
    ASSERT_TRUE(TNSPlugin_SetTypeHandler(&fRegistry, kHTML, tova_false, tova_false));
    // This test gave HTML no handler of its own, so it can only check that the plug-in's is gone.
    // PDF has fPage to return to.
    EXPECT_NE(TContentHandlerTable_Handler(&fTable, kHTML), fPlugin);

    ASSERT_TRUE(TNSPlugin_SetTypeHandler(&fRegistry, kPDF, tova_false, tova_false));
    EXPECT_EQ(TContentHandlerTable_Handler(&fTable, kPDF), fPage);
    // Disabled: the lookup passes it by, the type search still sees it.
    EXPECT_FALSE(TNSPlugin_LookupClass(&fRegistry, "application/pdf", "pdf", nullptr));
    EXPECT_TRUE(TNSPlugin_FindClassByMIMEType(&fRegistry, "application/pdf", 15));

    ASSERT_TRUE(TNSPlugin_SetTypeHandler(&fRegistry, kPDF, tova_true, tova_true));
    EXPECT_EQ(TContentHandlerTable_Handler(&fTable, kPDF), fPlugin);
    // The flags are compared as a whole, so this also shows that enabling the type cleared what
    // disabling it had set.
    EXPECT_EQ(TNSPlugin_ReadEntry(&fRegistry, TNSPlugin_FindClassByMIMEType(&fRegistry, "application/pdf", 15)).fFlags,
              TOVA_NSPLUGINENTRY_PREFERRED);
    ASSERT_TRUE(TNSPlugin_SetTypeHandler(&fRegistry, kPDF, tova_true, tova_false));
    // Enabled isn't enough: without the preference the type goes back to the displaced handler.
    EXPECT_EQ(TContentHandlerTable_Handler(&fTable, kPDF), fPage);
    // No registered class has an entry for Flash, so there is nothing to switch and the call
    // returns false.
    EXPECT_FALSE(TNSPlugin_SetTypeHandler(&fRegistry, kFlash, tova_true, tova_true));
}

// The record breaks two rules at once, a size that is too small and no write procedure without a
// DLL name. Both asserts must be seen, so the check can't stop at the first.
TEST_F(NSPluginTest, InvalidClassIsReportedAndRefused)
{
    TNSPlugin_Class cls = Class("short", "a/b", "x", "l");
    cls.fSize = 100;
    cls.fNPPFuncs.write = nullptr;
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TNSPlugin_RegisterClass(&fRegistry, &cls));
    EXPECT_EQ(TNSPlugin_CountClasses(&fRegistry), 0);
    EXPECT_TRUE(asserts.Saw("in_class->fDLLName || in_class->fNPPFuncs.write"));
    EXPECT_TRUE(asserts.Saw("in_class->fSize >= sizeof(TNSPlugin_Class)"));
    // The refused class was not taken over, so its strings are still the test's to free.
    for (TString s : {cls.fPluginName, cls.fDescription, cls.fMIMEType, cls.fSuffixes, cls.fFileOpenName})
        tova2::tova_std_vhandle_free(s);
}

TEST_F(NSPluginTest, RegistrationWithoutMemoryLeavesRegistryAsItWas)
{
    TNSPlugin_Class cls{};
    // The first function makes one attempt and tells whether it worked, the second checks what a
    // failed attempt left, and the third puts things back for another one.
    Tova2FailEachAllocation(
        [&] {
            cls = Class("p", "application/x-shockwave-flash|application/pdf", "swf|pdf", "a|b");
            // Making the strings can run out of memory too, so the record may be half filled. Such
            // a record is not offered for registration.
            const bool made =
                cls.fPluginName && cls.fDescription && cls.fMIMEType && cls.fSuffixes && cls.fFileOpenName;
            if (made && TNSPlugin_RegisterClass(&fRegistry, &cls))
                return true;
            // Reached both when a string is missing and when registration failed. Either way the
            // strings still belong to the test, while after a success the registry keeps them.
            for (TString s : {cls.fPluginName, cls.fDescription, cls.fMIMEType, cls.fSuffixes, cls.fFileOpenName})
                if (s)
                    tova2::tova_std_vhandle_free(s);
            return false;
        },
        [&] {
            EXPECT_EQ(TNSPlugin_CountClasses(&fRegistry), 0);
            // The class has two types, so memory may run out after one of them is bound. Both must
            // be back with their former handlers.
            EXPECT_EQ(TContentHandlerTable_Handler(&fTable, kPDF), fPage);
            EXPECT_NE(TContentHandlerTable_Handler(&fTable, kFlash), fPlugin);
        },
        [&] {
            TNSPlugin_Finalize(&fRegistry);
            ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, &fBrowser));
            // The handler table outlives the registry, so its two types are set back by hand to
            // what they were before the class came.
            TContentHandlerTable_SetHandler(&fTable, kPDF, fPage, nullptr);
            TContentHandlerTable_SetHandler(&fTable, kFlash, nullptr, nullptr);
        });
}

TEST_F(NSPluginTest, UserAgentIsCopied)
{
    EXPECT_STREQ(TNSPlugin_UserAgent(&fRegistry), "");
    std::string text = "Agent/1.0";
    ASSERT_TRUE(TNSPlugin_SetUserAgent(&fRegistry, text.c_str()));
    // Changes the caller's string after the call, so a registry that had kept the pointer would be
    // found out.
    text = "changed";
    // What a plug-in was given stays where it is while memory moves.
    const char* given = TNSPlugin_UserAgent(&fRegistry);
    // Compacting and allocating give movable blocks a chance to move. A plug-in may keep the
    // pointer it was given, so that text must not.
    tova2::tova_std_memory_compact();
    void* block = TNSPlugin_MemAlloc(64);
    EXPECT_STREQ(given, "Agent/1.0");
    TNSPlugin_MemFree(block);
}

TEST_F(NSPluginTest, InstanceStartsWhenHostConfirms)
{
    Register("FlashTiny PlugIn", "application/x-shockwave-flash", "swf", "flash (*.swf)");
    // No type is given, so the class has to be found by the suffix of the source, with the query
    // after '?' left out.
    TNSPluginEmbedParams p = Params(nullptr, "movie/intro.swf?x=1", {{"src", "intro.swf"}, {"loop", "true"}});
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &instance), TOVA_E_OK);
    EXPECT_FALSE(p.fBuffer);
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"request 1"}));
    // The request was accepted but not yet confirmed, so starting reports TOVA_E_WOULDBLOCK and
    // calls nothing in the plug-in.
    EXPECT_EQ(TNSPlugin_StartInstance(&fRegistry, instance), TOVA_E_WOULDBLOCK);

    TNSPlugin_SetInstanceFlags(&fRegistry, instance, TOVA_NSPLUGIN_START_CONFIRMED);
    ASSERT_EQ(TNSPlugin_StartInstance(&fRegistry, instance), TOVA_E_OK);
    // The class is initialised before its first instance is made, and the window exists before the
    // plug-in is told of it.
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"request 1", "init", "new application/x-shockwave-flash",
                                                     "window 120x80 drawing 0", "setwindow"}));
    EXPECT_EQ(gLog.fArgs, (std::vector<std::string>{"src=intro.swf", "loop=true"}));
    EXPECT_EQ(gLog.fMode, NP_EMBED);
    EXPECT_EQ(TNSPlugin_InstanceWindow(&fRegistry, instance), 0x77);
    EXPECT_EQ(TNSPlugin_ReadInstance(&fRegistry, instance).fNPWindow->window, reinterpret_cast<void*>(0x5150));

    gLog.fCalls.clear();
    TNSPlugin_ResizeInstance(&fRegistry, instance, 200, 150);
    TNSPluginEvent event{TOVA_NSPLUGIN_EVENT_ACTIVATE, {}, nullptr};
    EXPECT_EQ(TNSPlugin_HandleEvent(&fRegistry, instance, &event), 7);
    // The host's window is resized first, then the plug-in hears of the new size through
    // SetWindow.
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"resize 200x150", "setwindow", "event 3"}));
    EXPECT_EQ(gLog.fSetWindowWidth, 200u);
    EXPECT_EQ(gLog.fSetWindowHeight, 150u);

    TNSPlugin_MarkWindowShown(&fRegistry, instance);
    TNSPlugin_HideWindow(&fRegistry, instance);
    // fShown started at -1, so 0 means that ShowWindow really was called to hide the window.
    EXPECT_EQ(gLog.fShown, 0);
    EXPECT_FALSE(TNSPlugin_ReadInstance(&fRegistry, instance).fFlags & TOVA_NSPLUGIN_WINDOW_SHOWN);

    gLog.fCalls.clear();
    gLog.fSaveData = true;
    TNSPlugin_AbortPane(&fRegistry, &fPane, 0);
    // The plug-in is destroyed while its window still exists, then the window is released. The
    // class is finished last, as its only instance is gone.
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"destroy", "release 119", "fin"}));
}

struct StartCase {
    const char* fName;
    tova_bool fPost;
    NPError fNew;
    tova_bool fInit;
    int32_t fResult;
    std::vector<std::string> fCalls;
};

// Each case stops the start at a different step, and the log shows what is undone. A failed New
// gets no Destroy, but the class that was initialised for it is finished.
TEST_F(NSPluginTest, FailedStartsDestroyTheInstance)
{
    const StartCase cases[] = {
        {"host refuses", tova_false, NPERR_NO_ERROR, tova_true, TOVA_E_INVAL, {"request 1"}},
        {"plug-in fails", tova_true, NPERR_GENERIC_ERROR, tova_true, TOVA_E_GENERIC,
         {"request 1", "init", "new application/x-shockwave-flash", "fin"}},
        {"class refuses", tova_true, NPERR_NO_ERROR, tova_false, TOVA_E_GENERIC, {"request 1", "init"}},
    };
    Register("FlashTiny PlugIn", "application/x-shockwave-flash", "swf", "flash (*.swf)");
    // Confirms inside the request, so the whole start runs within TNSPlugin_NewInstance and its
    // error comes back from that call.
    TNSPlugin_SetStartRequestProc([](TNSPlugin* registry, tova_pix, tova_pix instance, TBrowserPane*, int32_t id) -> tova_bool {
        gLog.fCalls.push_back("request " + std::to_string(id));
        if (gLog.fPost)
            TNSPlugin_SetInstanceFlags(registry, instance, TOVA_NSPLUGIN_START_CONFIRMED);
        return gLog.fPost;
    });
    for (const StartCase& c : cases) {
        gLog = Log{};
        gLog.fPost = c.fPost;
        gLog.fNewResult = c.fNew;
        gLog.fInitResult = c.fInit;
        TNSPluginEmbedParams p = Params("application/x-shockwave-flash", nullptr, {});
        // Starts as something other than nil, so the check below shows that a failure writes the
        // result.
        tova_pix instance = 1;
        EXPECT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &instance), c.fResult) << c.fName;
        EXPECT_EQ(instance, tova_pix_nil) << c.fName;
        EXPECT_EQ(gLog.fCalls, c.fCalls) << c.fName;
    }
}

TEST_F(NSPluginTest, WrapperPageStartsFullPageAndHiddenEmbedGetsNoWindow)
{
    Register("pdf plugin name", "application/pdf", "pdf", "pdf (*.pdf)");
    TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
    // With this flag on the pane's page depot New gets NP_FULL. The earlier start, on a pane
    // without it, got NP_EMBED.
    fPane.fPageDepot.fFlag = 0x40;
    TNSPluginEmbedParams p = Params("application/pdf", nullptr, {});
    p.fHidden = tova_true;
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &instance), TOVA_E_OK);
    EXPECT_EQ(gLog.fMode, NP_FULL);
    EXPECT_EQ(TNSPlugin_InstanceWindow(&fRegistry, instance), 0);
    // A hidden embed gets neither a window nor a SetWindow call. The request is missing from the
    // list because ConfirmStart doesn't log it.
    EXPECT_EQ(gLog.fCalls, (std::vector<std::string>{"init", "new application/pdf"}));
    TNSPlugin_DestroyInstance(&fRegistry, instance);
}

// No class is registered, yet the instance is created and the call succeeds. It isn't started, so
// the host gets no request and the abort has no plug-in to destroy.
TEST_F(NSPluginTest, UnknownTypeWaitsUnderUncertainClass)
{
    TNSPluginEmbedParams p = Params(nullptr, "clip.3gp", {{"a", "b"}});
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &instance), TOVA_E_OK);
    EXPECT_TRUE(instance);
    EXPECT_TRUE(gLog.fCalls.empty());
    TNSPlugin_AbortPane(&fRegistry, &fPane, 0);
    EXPECT_TRUE(gLog.fCalls.empty());
}

void Tick(NPP npp)
{
    ++gLog.fTimerRuns;
    // Clears the timer from inside its own callback, so the timer step must not go on using or
    // rearm it afterwards.
    if (gLog.fClearInTimer)
        TNPNFunc_ClearTimer(npp);
}
// Adds 100, so a single run of the replaced timer would be plain in the count.
void OtherTick(NPP) { gLog.fTimerRuns += 100; }

TEST_F(NSPluginTest, OneTimerPerInstanceRunsWhenDue)
{
    // With neither type nor source the instance never starts, but it already has the NPP that the
    // timer calls need.
    TNSPluginEmbedParams p = Params(nullptr, nullptr, {});
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &instance), TOVA_E_OK);
    const NPP npp = &TNSPlugin_ReadInstance(&fRegistry, instance).fNPP->fNPP;
    EXPECT_EQ(TNSPlugin_TimerStep(&fRegistry), TOVA_NSPLUGIN_WAIT_IDLE);

    TNPNFunc_SetTimer(npp, 500, OtherTick);
    // Replaces the 500-tick timer. If that one had survived, the step after the clear below would
    // report a wait instead of idle.
    const uint32_t due = TNPNFunc_SetTimer(npp, 40, Tick);
    EXPECT_EQ(due - tovaGetTickCountPeer(), 40u);
    EXPECT_EQ(TNSPlugin_TimerStep(&fRegistry), 40);
    TovaTestClock::Advance(39);
    // 39 of the 40 ticks have passed, so one is left and nothing runs.
    EXPECT_EQ(TNSPlugin_TimerStep(&fRegistry), 1);
    EXPECT_EQ(gLog.fTimerRuns, 0);
    TovaTestClock::Advance(6);
    // The clock is at 45, five ticks late. The timer runs once and the next wait is a full 40,
    // counted from this run; counted from the missed time it would be 35.
    EXPECT_EQ(TNSPlugin_TimerStep(&fRegistry), 40);
    EXPECT_EQ(gLog.fTimerRuns, 1);

    gLog.fClearInTimer = true;
    TovaTestClock::Advance(40);
    // At 85 the timer is due again and clears itself, so no timer is left to wait for.
    EXPECT_EQ(TNSPlugin_TimerStep(&fRegistry), TOVA_NSPLUGIN_WAIT_IDLE);
    EXPECT_EQ(gLog.fTimerRuns, 2);
    TNSPlugin_DestroyInstance(&fRegistry, instance);
}

TEST_F(NSPluginTest, InstanceWithoutMemoryLeavesNothing)
{
    Register("FlashTiny PlugIn", "application/x-shockwave-flash", "swf", "flash (*.swf)");
    tova_pix instance = tova_pix_nil;
    TNSPluginEmbedParams p{};
    Tova2FailEachAllocation(
        [&] {
            // The block is built anew for each attempt, because TNSPlugin_NewInstance takes things
            // out of it.
            p = TNSPluginEmbedParams{};
            p.fType = "application/x-shockwave-flash";
            const int32_t result = TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &instance);
            EXPECT_TRUE(result == TOVA_E_OK || result == TOVA_E_NOMEM);
            return result == TOVA_E_OK;
        },
        [&] {
            EXPECT_EQ(instance, tova_pix_nil);
            // The uncertain class is where instances without a known class wait, so a half-made
            // one must not be left there either.
            EXPECT_EQ(TTree_FirstChild(&fRegistry.fTree, fRegistry.fUncertainPix), tova_pix_nil);
        },
        [&] { TNSPlugin_DestroyInstance(&fRegistry, instance); });
    TNSPlugin_DestroyInstance(&fRegistry, instance);
}

}  // namespace
