// Instances of registry classes: the host's confirmation, the class
// procedures around them, `newp` and the embed window, the lock view and
// the pane's iterator.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tests/nsplugin_class_support.h"

namespace {

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
bool gNewFails = false;
bool gAskWindowless = false;
bool gThroughTables = false;
uintptr_t gClassData = 0;

NPError New(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char*[], char*[], NPSavedData*)
{
    Calls().push_back("newp " + std::string(type) + " " + std::to_string(mode) + " " + std::to_string(argc) +
                      (npp->ndata ? " ndata" : ""));
    if (gAskWindowless && !gThroughTables)
        static_cast<TNSPlugin_Instance*>(npp->ndata)->fFlags |= TOVA_NSPI_WINDOWLESS;
    if (gThroughTables) {
        // What a plug-in reaches through the browser's tables while it starts.
        const NPNetscapeFuncs* browser = TNSPlugin_BrowserFuncs();
        const TNSPlugin_ExtensionFuncs* extension = nullptr;
        (void)browser->getvalue(npp, NPNVextensionTable, &extension);
        (void)browser->setvalue(npp, NPPVpluginWindowBool, gAskWindowless ? &gClassData : nullptr);
        gClassData = extension ? extension->classData(npp) : 0;
        Calls().push_back(std::string("agent ") + browser->uagent(npp));
    }
    return gNewFails ? NPERR_GENERIC_ERROR : NPERR_NO_ERROR;
}
NPError Destroy(NPP, NPSavedData** saved)
{
    Calls().push_back("destroy");
    // The saved data is the host's to free, from the plug-ins' memory.
    *saved = static_cast<NPSavedData*>(tova_std_memory_zeroalloc(int32_t(sizeof(NPSavedData))));
    return NPERR_NO_ERROR;
}
NPError SetWindow(NPP, NPWindow* window)
{
    Calls().push_back("setwindow " + std::to_string(window->width) + "x" + std::to_string(window->height));
    return NPERR_NO_ERROR;
}
NPError NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*) { return NPERR_NO_ERROR; }
NPError DestroyStream(NPP, NPStream*, NPError) { return NPERR_NO_ERROR; }
void AsFile(NPP, NPStream*, const char*) {}
int32_t WriteReady(NPP, NPStream*) { return 1024; }
int32_t Write(NPP, NPStream*, int32_t, int32_t len, void*) { return len; }
NPError GetValue(NPP, int32_t variable, void*) { return variable == 1 ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR; }
tova_bool Init(TNSPlugin*, tova_pix, TNSPlugin_Class*)
{
    Calls().push_back("init");
    return tova_true;
}
void Fin(TNSPlugin*, tova_pix, TNSPlugin_Class*) { Calls().push_back("fin"); }

int gWindowed = -1;
int gWindows = 0;
TBrowserPane* gWindowPane = nullptr;
uintptr_t gWindowObject = 0;
void* CreateWindow(TBrowserPane* pane, int32_t, int32_t, void*, uintptr_t object, TAWSEmbedWindowParams* params)
{
    gWindowPane = pane;
    gWindowObject = object;
    gWindowed = params->fWindowed;
    ++gWindows;
    params->fNativeHandle = &gWindows;
    return &gWindows;
}
void DestroyWindow(void*) { Calls().push_back("window gone"); }

class InstanceTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        Calls().clear();
        gNewFails = gAskWindowless = gThroughTables = false;
        gWindowed = -1;
        gWindows = 0;
        gWindowPane = nullptr;
        gWindowObject = 0;
        fHostEmbed.fWords[kAWSEmbed_CreateWindow] = reinterpret_cast<void*>(CreateWindow);
        fHostEmbed.fWords[kAWSEmbed_DestroyWindow] = reinterpret_cast<void*>(DestroyWindow);
        fSavedEmbed = fBrowser.fAWSEmbed[fWindow->fDisplayDevice];
        fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = &fHostEmbed;
        ASSERT_TRUE(Register("application/x-view|application/x-second", "view|second", "V|S", "clsid:VIEW"));
        fClass = TNSPlugin_FirstClass(Registry());
    }
    // A class of the test's procedures for the types, one suffix and label each.
    bool Register(const char* types, const char* suffixes, const char* labels, const char* classIds)
    {
        TNSPlugin_Class cls = PluginClassRecord("Viewer", "Shows", types, suffixes, labels, classIds, Init, Fin);
        cls.fClassData = 0x5150;
        cls.fNPPFuncs = NPPluginFuncs{60, 0, New, Destroy, SetWindow, NewStream, DestroyStream, AsFile,
                                      WriteReady, Write, nullptr, nullptr, nullptr, nullptr, GetValue, nullptr};
        return TNSPlugin_RegisterClass(Registry(), &cls);
    }
    void TearDown() override
    {
        fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = fSavedEmbed;
        BrowserWithWindowTest::TearDown();
    }
    TNSPlugin* Registry() { return TBrowser_PluginRegistry(&fBrowser); }
    int32_t Embed(const char* type, tova_pix* out, bool hidden = false, const char* classId = nullptr,
                  TBrowserPane* pane = nullptr, const char* url = "http://h/a.view", int32_t width = 40)
    {
        TNSPlugin_EmbedDescription embed{};
        embed.fURL = url;
        embed.fURLLength = -1;
        embed.fMIMEType = type;
        embed.fMIMETypeLength = -1;
        embed.fClassID = classId;
        embed.fClassIDLength = -1;
        embed.fHidden = hidden ? tova_true : tova_false;
        embed.fWidth = width;
        embed.fHeight = 30;
        return TNSPlugin_NewInstance(Registry(), pane ? pane : fRoot, 7, &embed, out);
    }
    // Answers every queued confirmation; the number answered.
    int Answer(int32_t answer, std::vector<int32_t>* notices = nullptr)
    {
        int answered = 0;
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            // A pane's notice (scope 2) keeps its pane; a window's or the application's does not.
            if (notices && command.fType == TOVA_BROWSER_CMD_ERRORNOTICE)
                notices->push_back(command.fPane == fRoot ? command.fNoticeKind : -command.fNoticeKind);
            if (command.fType == TOVA_BROWSER_CMD_PLUGINREQUEST) {
                TBrowserReply reply{};
                reply.fAnswer = answer;
                (void)TBrowser_AnswerPluginRequest(&fBrowser, &command, &reply);
                ++answered;
            }
            TBrowserCommand_Tidy(&command);
        }
        return answered;
    }
    uint32_t Flags(tova_pix instance) { return TNSPlugin_ReadInstance(Registry(), instance).fFlags; }

    tova_pix fClass = tova_pix_nil;
    TAWSEmbedInterface fHostEmbed{};
    const TAWSEmbedInterface* fSavedEmbed = nullptr;
};

TEST_F(InstanceTest, AGrantedConfirmationStartsTheInstanceUnderItsClassWithAWindow)
{
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-second", &instance), TOVA_E_OK);
    EXPECT_EQ(TNSPlugin_InstanceClass(Registry(), instance), TNSPlugin_UncertainClass(Registry()));
    EXPECT_TRUE(Flags(instance) & TOVA_NSPI_ASKED);
    EXPECT_TRUE(Calls().empty()) << "nothing runs before the host answers";
    EXPECT_EQ(TNSPlugin_AttachInstance(Registry(), fClass, tova_pix_nil, nullptr, instance), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Answer(1), 1) << "asked once";
    EXPECT_EQ(TNSPlugin_InstanceClass(Registry(), instance), fClass);
    // The class's first type goes to newp, not the embed's own.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init", "newp application/x-view 1 0 ndata", "setwindow 40x30"}));
    EXPECT_EQ(gWindowed, 0) << "a class with a procedure table and no answer draws without a window of its own";
    EXPECT_EQ(TNSPlugin_InstanceEmbedWindow(Registry(), instance), &gWindows);
    EXPECT_EQ(gWindowPane, fRoot) << "the window is asked of the pane's host";
    EXPECT_EQ(gWindowObject, 7u) << "its notices name the page embed";
    EXPECT_EQ(TNSPlugin_GetValue(Registry(), instance, 1, nullptr), TOVA_E_OK);
    EXPECT_EQ(TNSPlugin_GetValue(Registry(), instance, 2, nullptr), TOVA_E_GENERIC);
    EXPECT_EQ(TNSPlugin_SetValue(Registry(), instance, 1, nullptr), TOVA_E_NOTFOUND);
    Calls().clear();
    TNSPlugin_DestroyInstance(Registry(), instance);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"destroy", "window gone", "fin"}));
}

TEST_F(InstanceTest, TwoInstancesRunTheClassProceduresOnceAroundThem)
{
    tova_pix first = tova_pix_nil, second = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &first), TOVA_E_OK);
    ASSERT_EQ(Embed(nullptr, &second, true, "CLSID:view"), TOVA_E_OK);
    EXPECT_EQ(Answer(1), 2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init", "newp application/x-view 1 0 ndata", "setwindow 40x30",
                                                 "newp application/x-view 1 0 ndata"}))
        << "the hidden one gets no window";
    EXPECT_EQ(gWindows, 1);
    Calls().clear();
    TNSPlugin_DestroyInstance(Registry(), first);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"destroy", "window gone"}));
    Calls().clear();
    TNSPlugin_DestroyInstance(Registry(), second);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"destroy", "fin"}));
}

TEST_F(InstanceTest, ARefusalOrAFailedStartLeavesADeadInstanceThatNeverStarts)
{
    tova_pix refused = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &refused), TOVA_E_OK);
    EXPECT_EQ(Answer(0), 1);
    EXPECT_TRUE(Flags(refused) & TOVA_NSPI_DEAD);
    EXPECT_EQ(TNSPlugin_AttachInstance(Registry(), fClass, tova_pix_nil, nullptr, refused), TOVA_E_INVAL);
    EXPECT_TRUE(Calls().empty());
    TNSPlugin_DestroyInstance(Registry(), refused);

    gNewFails = true;
    tova_pix failing = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &failing), TOVA_E_OK);
    EXPECT_EQ(Answer(1), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init", "newp application/x-view 1 0 ndata", "fin"}));
    EXPECT_EQ(TNSPlugin_InstanceClass(Registry(), failing), TNSPlugin_UncertainClass(Registry()));
    EXPECT_EQ(Flags(failing) & (TOVA_NSPI_DEAD | TOVA_NSPI_REFUSED), TOVA_NSPI_DEAD | TOVA_NSPI_REFUSED);
    EXPECT_EQ(gWindows, 0);
    TNSPlugin_FreeInstance(Registry(), failing);

    tova_pix classless = tova_pix_nil;
    ASSERT_EQ(Embed("text/x-nobody", &classless, false, nullptr, nullptr, "http://h/a.none"), TOVA_E_OK);
    EXPECT_TRUE(Flags(classless) & TOVA_NSPI_DEAD) << "nothing can pick its class";
    EXPECT_EQ(Answer(1), 0);
    TNSPlugin_DestroyPaneInstances(Registry(), fRoot);
    EXPECT_EQ(TTree_FirstChild(&Registry()->fTree, TNSPlugin_UncertainClass(Registry())), tova_pix_nil)
        << "the pane's waiting instances go with it";
}

// An instance that goes while the host is still asked about it takes the
// question with it: the answer would name an item that may be another's by
// then. Another instance's question stays.
TEST_F(InstanceTest, AnInstanceThatGoesTakesItsUnansweredQuestionWithIt)
{
    tova_pix gone = tova_pix_nil, kept = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &gone), TOVA_E_OK);
    ASSERT_EQ(Embed("application/x-view", &kept), TOVA_E_OK);
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 2);
    TNSPlugin_DestroyInstance(Registry(), gone);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    EXPECT_EQ(Answer(1), 1);
    EXPECT_EQ(TNSPlugin_InstanceClass(Registry(), kept), fClass) << "the other one started";
    TNSPlugin_DestroyInstance(Registry(), kept);
}

TEST_F(InstanceTest, TheIteratorYieldsOnlyThePanesInstances)
{
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    TBrowserPane* otherPane = TBrowser_WindowRootPane(&fBrowser, other);
    tova_pix a = 0, b = 0, c = 0;
    ASSERT_EQ(Embed("application/x-view", &a), TOVA_E_OK);
    ASSERT_EQ(Embed("application/x-view", &b, false, nullptr, otherPane), TOVA_E_OK);
    ASSERT_EQ(Embed("application/x-view", &c), TOVA_E_OK);
    EXPECT_EQ(Answer(1), 3);
    const int32_t id = MIMEInfo_IDFindByX(&fBrowser.fMIMEInfo, "application/x-view", -1, TOVA_MIMEFIND_NAME);
    TNSPluginIterator iterator{};
    if (id >= 0) {
        ASSERT_TRUE(TBrowser_InitNSPluginIterator(&fBrowser, fRoot, id, &iterator));
    } else {
        EXPECT_FALSE(TBrowser_InitNSPluginIterator(&fBrowser, fRoot, id, &iterator)) << "a type without an id";
        iterator = TNSPluginIterator{Registry(), fClass, tova_pix_nil, tova_true, fRoot};
    }
    std::vector<NPP> seen;
    while (TNSPluginIterator_Next(&iterator))
        seen.push_back(TNSPluginIterator_NPP(&iterator));
    EXPECT_EQ(seen, (std::vector<NPP>{TNSPlugin_ReadInstance(Registry(), a).fNPInstance,
                                      TNSPlugin_ReadInstance(Registry(), c).fNPInstance}));
    EXPECT_FALSE(TNSPluginIterator_Next(&iterator));
    EXPECT_FALSE(TBrowser_InitNSPluginIterator(&fBrowser, fRoot, -1, &iterator));
    TNSPlugin_DestroyPaneInstances(nullptr, fRoot);  // no registry: nothing to destroy
    TNSPlugin_DestroyPaneInstances(Registry(), fRoot);
    TNSPlugin_DestroyPaneInstances(Registry(), otherPane);
}

TEST_F(InstanceTest, APlugInThatAskedForWindowlessDrawingGetsTheFlagClear)
{
    gAskWindowless = true;
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
    EXPECT_EQ(Answer(1), 1);
    EXPECT_EQ(gWindowed, 0);
    TNSPlugin_DestroyInstance(Registry(), instance);
}

TEST_F(InstanceTest, AnInstanceTheHostGivesNoWindowRunsWithoutOneAndTheUserIsTold)
{
    fHostEmbed.fWords[kAWSEmbed_CreateWindow] = reinterpret_cast<void*>(
        +[](TBrowserPane*, int32_t, int32_t, void*, uintptr_t, TAWSEmbedWindowParams*) -> void* { return nullptr; });
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
    std::vector<int32_t> notices;
    EXPECT_EQ(Answer(1, &notices), 1);
    EXPECT_EQ(notices, std::vector<int32_t>{3});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"init", "newp application/x-view 1 0 ndata"})) << "no setwindow";
    EXPECT_EQ(TNSPlugin_InstanceClass(Registry(), instance), fClass) << "started all the same";
    // The embed's instance goes with it; another embed's stays.
    tova_pix other = tova_pix_nil;
    TNSPlugin_EmbedDescription embed{};
    embed.fMIMEType = "application/x-view";
    embed.fMIMETypeLength = -1;
    ASSERT_EQ(TNSPlugin_NewInstance(Registry(), fRoot, 8, &embed, &other), TOVA_E_OK);
    EXPECT_EQ(Answer(1), 1);
    Calls().clear();
    TNSPlugin_DestroyEmbed(Registry(), fRoot, 8);
    EXPECT_EQ(Calls(), std::vector<std::string>{"destroy"});
    EXPECT_EQ(TNSPlugin_InstanceClass(Registry(), instance), fClass);
    TNSPlugin_DestroyEmbed(Registry(), fRoot, 7);
}

TEST_F(InstanceTest, TheBrowserTablesAnswerThePlugInThroughItsNPP)
{
    ASSERT_TRUE(TNSPlugin_SetUserAgent(Registry(), "Agent/9"));
    const NPNetscapeFuncs* browser = Registry()->fBrowserFuncs;
    ASSERT_EQ(browser, TNSPlugin_BrowserFuncs());
    EXPECT_EQ(browser->size, 88);
    EXPECT_EQ(browser->version, 9);
    const auto* extensions = static_cast<const TNSPlugin_ExtensionFuncs*>(Registry()->fExtensionFuncs);
    ASSERT_EQ(extensions, TNSPlugin_ExtensionTable());
    EXPECT_EQ(extensions->size, 64);
    EXPECT_STREQ(browser->uagent(nullptr), "");
    gThroughTables = true;
    for (bool windowless : {true, false}) {
        SCOPED_TRACE(windowless);
        gAskWindowless = windowless;
        gWindowed = -1;
        tova_pix instance = tova_pix_nil;
        ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
        EXPECT_EQ(Answer(1), 1);
        EXPECT_EQ(gClassData, 0x5150u);
        EXPECT_EQ(gWindowed, windowless ? 0 : 1);
        EXPECT_EQ(Flags(instance) & (TOVA_NSPI_WINDOWLESS | TOVA_NSPI_WINDOWED),
                  windowless ? TOVA_NSPI_WINDOWLESS : TOVA_NSPI_WINDOWED);
        EXPECT_EQ(Calls()[2], "agent Agent/9");
        TNSPlugin_DestroyInstance(Registry(), instance);
        Calls().clear();
    }
    void* block = browser->memalloc(10);
    EXPECT_NE(block, nullptr);
    browser->memfree(block);
    browser->memfree(nullptr);
    TovaExpectAsserts asserts;
    EXPECT_EQ(browser->getvalue(nullptr, 5, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(browser->write(nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(asserts.Count(), 2u);
}

int gTicks = 0;
void Tick(NPP npp)
{
    ++gTicks;
    EXPECT_NE(npp->ndata, nullptr);
}

TEST_F(InstanceTest, TimersRunWhenDueOrEveryPassAndTheWakeTimeCountsOnlyTheTimed)
{
    TovaTestClock::Set(0);
    gTicks = 0;
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
    ASSERT_EQ(Answer(1), 1);
    const TNSPlugin_ExtensionFuncs* x = TNSPlugin_ExtensionTable();
    const auto arm = [&](int32_t interval) {
        TNSPlugin_LockView view{};
        ASSERT_TRUE(TNSPlugin_LockInstance(Registry(), instance, tova_pix_nil, &view));
        x->setTimer(view.fNPP, interval, Tick);
        TNSPlugin_UnlockInstance(Registry(), instance, tova_pix_nil, &view);
    };
    EXPECT_EQ(TNSPlugin_NextWakeTime(Registry()), INT32_MAX);
    arm(100);
    EXPECT_EQ(TNSPlugin_NextWakeTime(Registry()), 100);
    EXPECT_EQ(TNSPlugin_Progress(Registry()), 100);
    EXPECT_EQ(gTicks, 0);
    TovaTestClock::Set(50);
    for (int pass = 0; pass < 4 && gTicks == 0; ++pass)
        TNSPlugin_ProgressInstances(Registry());
    TovaTestClock::Set(0);
    EXPECT_EQ(gTicks, 1);
    // Armed again from when it ran.
    const int32_t wait = TNSPlugin_NextWakeTime(Registry());
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 100);
    // Due this very tick runs now.
    arm(0);
    EXPECT_EQ(TNSPlugin_NextWakeTime(Registry()), 0);
    TNSPlugin_ProgressInstances(Registry());
    EXPECT_EQ(gTicks, 2);
    arm(INT32_MAX);
    EXPECT_EQ(TNSPlugin_NextWakeTime(Registry()), INT32_MAX);
    (void)TNSPlugin_Progress(Registry());
    (void)TNSPlugin_Progress(Registry());
    EXPECT_EQ(gTicks, 4);
    TNSPlugin_LockView view{};
    ASSERT_TRUE(TNSPlugin_LockInstance(Registry(), instance, tova_pix_nil, &view));
    x->clearTimer(view.fNPP);
    TNSPlugin_UnlockInstance(Registry(), instance, tova_pix_nil, &view);
    (void)TNSPlugin_Progress(Registry());
    EXPECT_EQ(gTicks, 4);
    TNSPlugin_DestroyInstance(Registry(), instance);
    TovaTestClock::Set(1);
}

// A host whose timers are timed only takes the largest interval as a time
// like any other: the timer waits for it and does not run at every pass.
TEST_F(InstanceTest, AHostOfTimedTimersOnlyWaitsEvenTheLargestInterval)
{
    TovaTestClock::Set(0);
    gTicks = 0;
    Registry()->fHostFlags |= TOVA_NSPLUGIN_HOST_TIMED_ONLY;
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
    ASSERT_EQ(Answer(1), 1);
    TNSPlugin_LockView view{};
    ASSERT_TRUE(TNSPlugin_LockInstance(Registry(), instance, tova_pix_nil, &view));
    TNSPlugin_ExtensionTable()->setTimer(view.fNPP, INT32_MAX, Tick);
    TNSPlugin_UnlockInstance(Registry(), instance, tova_pix_nil, &view);
    EXPECT_GT(TNSPlugin_NextWakeTime(Registry()), 1000000);
    (void)TNSPlugin_Progress(Registry());
    (void)TNSPlugin_Progress(Registry());
    EXPECT_EQ(gTicks, 0);
    TNSPlugin_DestroyInstance(Registry(), instance);
    TovaTestClock::Set(1);
}

// The instances a timer ends as it runs, as a page script a movie's frame runs may.
std::vector<tova_pix> gEndedByTick;
std::vector<tova_pix> gTicked;
void TickThatEnds(NPP npp)
{
    auto* record = static_cast<TNSPlugin_Instance*>(npp->ndata);
    gTicked.push_back(record->fNPInstancePix);
    TNSPlugin* registry = record->fNSPlugin;
    const std::vector<tova_pix> ending = std::exchange(gEndedByTick, {});
    for (tova_pix pix : ending)
        TNSPlugin_DestroyInstance(registry, pix);
}

TEST_F(InstanceTest, ATimerThatEndsItsOwnOrAnotherInstanceLeavesThePassSound)
{
    TovaTestClock::Set(0);
    const TNSPlugin_ExtensionFuncs* x = TNSPlugin_ExtensionTable();
    struct Row {
        const char* name;
        std::vector<int> ended;     // by the first timer: 0 itself, 1 the second
        std::vector<int> ticked;    // the timers that ran in the pass
    };
    for (const Row& row : {Row{"itself", {0}, {0, 1}}, Row{"the next", {1}, {0}}, Row{"both", {0, 1}, {0}}}) {
        SCOPED_TRACE(row.name);
        tova_pix instances[2] = {};
        for (tova_pix& instance : instances)
            ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
        ASSERT_EQ(Answer(1), 2);
        for (tova_pix instance : instances) {
            TNSPlugin_LockView view{};
            ASSERT_TRUE(TNSPlugin_LockInstance(Registry(), instance, tova_pix_nil, &view));
            x->setTimer(view.fNPP, 0, TickThatEnds);
            TNSPlugin_UnlockInstance(Registry(), instance, tova_pix_nil, &view);
        }
        gTicked.clear();
        gEndedByTick.clear();
        for (int which : row.ended)
            gEndedByTick.push_back(instances[which]);
        TNSPlugin_ProgressInstances(Registry());
        std::vector<tova_pix> expected;
        for (int which : row.ticked)
            expected.push_back(instances[which]);
        EXPECT_EQ(gTicked, expected);
        // What is left still runs, and locks as before.
        for (int which = 0; which < 2; ++which) {
            if (std::find(row.ended.begin(), row.ended.end(), which) != row.ended.end())
                continue;
            EXPECT_EQ(TNSPlugin_InstanceClass(Registry(), instances[which]), fClass);
            gTicked.clear();
            TNSPlugin_ProgressInstances(Registry());
            EXPECT_EQ(gTicked, std::vector<tova_pix>{instances[which]});
            TNSPlugin_DestroyInstance(Registry(), instances[which]);
        }
    }
    TovaTestClock::Set(1);
}

TEST_F(InstanceTest, AMarkedInstanceReleasesOnlyItsFinishedOwnedItems)
{
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
    ASSERT_EQ(Answer(1), 1);
    TTree* tree = &Registry()->fTree;
    const tova_pix list = TNSPlugin_ReadInstance(Registry(), instance).fOwnedListPix;
    tova_pix items[2] = {};
    for (uint32_t finished : {1u, 0u}) {
        const tova_pix item = TTree_NewZeroItem(tree, int32_t(sizeof(TNSPlugin_OwnedItem)));
        TTree_WriteItem(tree, item, TNSPlugin_OwnedItem{finished, nullptr});
        TTree_ChainChildBefore(tree, list, tova_pix_nil, item);
        items[1 - finished] = item;
    }
    (void)TNSPlugin_Progress(Registry());
    EXPECT_EQ(TTree_FirstChild(tree, list), items[0]);  // not marked yet: both stay
    TNSPlugin_SetInstanceFlags(Registry(), instance, TOVA_NSPI_TIDY);
    (void)TNSPlugin_Progress(Registry());
    EXPECT_EQ(TTree_FirstChild(tree, list), items[1]);
    EXPECT_EQ(TTree_Next(tree, items[1]), tova_pix_nil);
    EXPECT_EQ(Flags(instance) & TOVA_NSPI_TIDY, 0u);
    TNSPlugin_DestroyInstance(Registry(), instance);
}

int16_t gEventAnswer = 0;
std::vector<int32_t> gEvents;
int16_t Event(NPP, void* event)
{
    gEvents.push_back(static_cast<const TAWSEvent*>(event)->fType);
    return gEventAnswer;
}

TEST_F(InstanceTest, EventsReachAStartedInstanceUnlessItDeclinesOrIsNotLaidOut)
{
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
    ASSERT_EQ(Answer(1), 1);
    TAWSEvent key{}, press{};
    ASSERT_TRUE(TAWSEvent_InitKeyEvent(&key, TOVA_AWSEVENT_KEY_PRESS, 0x10026, 0, 0, nullptr));
    ASSERT_TRUE(TAWSEvent_InitMouseEvent(&press, TOVA_AWSEVENT_MOUSE_DOWN, 3, 4, 0, 1, nullptr));
    // Without an event procedure every event is taken.
    EXPECT_EQ(TNSPlugin_HandleEvent(Registry(), instance, &key), 1);
    {
        TNSPlugin_LockView view{};
        ASSERT_TRUE(TNSPlugin_LockInstance(Registry(), instance, tova_pix_nil, &view));
        view.fClass->fNPPFuncs.event = Event;
        TNSPlugin_UnlockInstance(Registry(), instance, tova_pix_nil, &view);
    }
    gEvents.clear();
    for (int16_t answer : {int16_t(0), int16_t(1)}) {
        gEventAnswer = answer;
        EXPECT_EQ(TNSPlugin_HandleEvent(Registry(), instance, &key), answer);
    }
    // The embed is on no laid-out page: a press has nowhere to land.
    EXPECT_EQ(TNSPlugin_HandleEvent(Registry(), instance, &press), 0);
    EXPECT_EQ(gEvents, (std::vector<int32_t>{TOVA_AWSEVENT_KEY_PRESS, TOVA_AWSEVENT_KEY_PRESS}));
    TNSPlugin_SetInstanceFlags(Registry(), instance, TOVA_NSPI_DEAD);
    EXPECT_EQ(TNSPlugin_HandleEvent(Registry(), instance, &key), 0);
    EXPECT_EQ(gEvents.size(), 2u);
    TNSPlugin_DestroyInstance(Registry(), instance);
}

TEST_F(InstanceTest, ANewSizeReachesAStartedInstancesWindowOnly)
{
    tova_pix waiting = tova_pix_nil, started = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &started), TOVA_E_OK);
    ASSERT_EQ(Answer(1), 1);
    ASSERT_EQ(Embed("application/x-view", &waiting), TOVA_E_OK);
    Calls().clear();
    TNSPlugin_SetInstanceSize(Registry(), waiting, 10, 20);
    TNSPlugin_SetInstanceSize(Registry(), started, 64, 48);
    // A negative side is none, not some four billion pixels.
    TNSPlugin_SetInstanceSize(Registry(), started, -5, 48);
    TNSPlugin_SetInstanceSize(Registry(), started, 64, INT32_MIN);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"setwindow 64x48", "setwindow 0x48", "setwindow 64x0"}));
    int32_t width = 0, height = 0;
    TNSPlugin_InstanceSize(Registry(), waiting, &width, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(10, 20));
    TNSPlugin_InstanceSize(Registry(), tova_pix_nil, &width, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(0, 0));
    TNSPlugin_InstanceSize(Registry(), started, &width, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(64, 0));
    (void)Answer(0);
    TNSPlugin_DestroyInstance(Registry(), started);
    TNSPlugin_FreeInstance(Registry(), waiting);
    Calls().clear();
    ASSERT_EQ(Embed("application/x-view", &started, false, nullptr, nullptr, "http://h/a.view", -40), TOVA_E_OK);
    ASSERT_EQ(Answer(1), 1);
    EXPECT_EQ(Calls()[2], "setwindow 0x30");
    TNSPlugin_DestroyInstance(Registry(), started);
}

std::vector<std::string> gDrawn;
void HostFill(void* window, void*, const TRect* rect, uint32_t color)
{
    gDrawn.push_back("fill " + std::to_string(window == &gWindows) + " " + std::to_string(rect->fWidth) + " " +
                     std::to_string(color));
}
void HostUpdate(void* window) { gDrawn.push_back("update " + std::to_string(window == &gWindows)); }

TEST_F(InstanceTest, TheDrawingForwardsPassTheirArgumentsOnlyWithAnEmbedWindow)
{
    fHostEmbed.fWords[kAWSEmbed_FillRect] = reinterpret_cast<void*>(HostFill);
    fHostEmbed.fWords[kAWSEmbed_Update] = reinterpret_cast<void*>(HostUpdate);
    gDrawn.clear();
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
    ASSERT_EQ(Answer(1), 1);
    TNSPlugin_LockView view{};
    ASSERT_TRUE(TNSPlugin_LockInstance(Registry(), instance, tova_pix_nil, &view));
    const TRect rect{1, 2, 30, 4};
    EXPECT_EQ(TNPNFunc_FillRect(view.fNPP, &gWindows, nullptr, &rect, 0xFF00u), 1);
    EXPECT_EQ(TNPNFunc_UpdateWindow(view.fNPP, &gWindows), 1);
    EXPECT_EQ(TNPNFunc_InvalidateRect(view.fNPP, &gWindows, &rect), 0);  // the host has no such procedure
    view.fInstance->fAWSEmbedWindow = nullptr;
    EXPECT_EQ(TNPNFunc_FillRect(view.fNPP, &gWindows, nullptr, &rect, 1), 0);
    view.fInstance->fAWSEmbedWindow = &gWindows;
    TNSPlugin_UnlockInstance(Registry(), instance, tova_pix_nil, &view);
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"fill 1 30 65280", "update 1"}));
    TNSPlugin_DestroyInstance(Registry(), instance);
}

// An instance found by its class identifier shows the class's first type,
// the one `newp` is told.
TEST_F(InstanceTest, AnInstanceFoundByClassIdentifierShowsTheClasssFirstType)
{
    ASSERT_TRUE(Register("application/pdf|application/x-shockwave-flash", "pdf|swf", "P|S", "clsid:DOC"));
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed(nullptr, &instance, false, "clsid:DOC"), TOVA_E_OK);
    EXPECT_EQ(TNSPlugin_ReadInstance(Registry(), instance).fContentType, 0) << "not known before it starts";
    EXPECT_EQ(Answer(1), 1);
    EXPECT_EQ(TNSPlugin_ReadInstance(Registry(), instance).fContentType, TOVA_MIMEID_PDF);
    TNSPlugin_DestroyInstance(Registry(), instance);
}

TEST_F(InstanceTest, AnInstanceFoundByClassIdentifierNamesItToTheHost)
{
    // The object's attribute text runs on past the identifier: only its length counts.
    const char attribute[] = "clsid:VIEW\" width=40";
    TNSPlugin_EmbedDescription embed{};
    embed.fClassID = attribute;
    embed.fClassIDLength = 10;
    embed.fWidth = 40;
    embed.fHeight = 30;
    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_NewInstance(Registry(), fRoot, 7, &embed, &instance), TOVA_E_OK);
    TBrowserCommand command;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &command));
    ASSERT_EQ(command.fType, TOVA_BROWSER_CMD_PLUGINREQUEST);
    {
        TovaLocked<const char, TString> classId(command.u.fNotice.fTexts[0]);
        TovaLocked<const char, TString> name(command.u.fNotice.fTexts[1]);
        EXPECT_STREQ(classId.get(), "clsid:VIEW");
        EXPECT_STREQ(name.get(), "Viewer");
    }
    EXPECT_EQ(command.fContentType, -2);  // no MIME entry chose the class
    TBrowserCommand_Tidy(&command);
    TNSPlugin_FreeInstance(Registry(), instance);
}

TEST_F(InstanceTest, EveryTableSlotIsAFunctionAndTheExtensionsAnswerForThePane)
{
    // A plug-in may call any slot: none may be an empty word.
    for (const auto& [table, words] :
         {std::pair{static_cast<const void*>(TNSPlugin_BrowserFuncs()), 21},
          std::pair{static_cast<const void*>(TNSPlugin_ExtensionTable()), 15}}) {
        for (int i = 0; i < words; ++i) {
            void* word = nullptr;
            std::memcpy(&word, static_cast<const char*>(table) + sizeof(void*) * (1 + i), sizeof(word));
            EXPECT_NE(word, nullptr) << "slot " << i + 1 << " of " << words;
        }
    }
    TBrowserPrefSet prefs;
    TBrowserPrefSet_Initialize(&prefs, 0);
    ASSERT_TRUE(TBrowserPrefSet_SetText(&prefs, 142, "proxy.example"));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&prefs, 140, 8080));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&prefs, 166, 0x1234));
    TBrowser_SetPref(&fBrowser, &prefs);
    TBrowserPrefSet_Finalize(&prefs);
    const TFixedString page = FixedString_NewCS("http://h/dir/page.html");
    const uint32_t before = fRoot->fPage.fDocURL;
    fRoot->fPage.fDocURL = page.fId;

    tova_pix instance = tova_pix_nil;
    ASSERT_EQ(Embed("application/x-view", &instance), TOVA_E_OK);
    ASSERT_EQ(Answer(1), 1);
    TNSPlugin_LockView view{};
    ASSERT_TRUE(TNSPlugin_LockInstance(Registry(), instance, tova_pix_nil, &view));
    const TNSPlugin_ExtensionFuncs* x = TNSPlugin_ExtensionTable();
    const NPNetscapeFuncs* browser = TNSPlugin_BrowserFuncs();
    for (char* text : {x->documentURLText(view.fNPP), x->baseURLText(view.fNPP)}) {
        EXPECT_STREQ(text, "http://h/dir/page.html");
        browser->memfree(text);
    }
    char* proxy = x->prefText142(view.fNPP);
    EXPECT_STREQ(proxy, "proxy.example");
    browser->memfree(proxy);
    EXPECT_EQ(x->prefText129(view.fNPP), nullptr);
    EXPECT_EQ(x->prefValue140(view.fNPP), 8080);
    EXPECT_EQ(x->prefByte166(view.fNPP), 0x34);
    EXPECT_EQ(x->embedInterface(view.fNPP), TBrowserWindow_EmbedInterface(fWindow));
    EXPECT_EQ(TNPNFunc_InstancePane(view.fNPP), fRoot);
    EXPECT_EQ(TNPNFunc_InstanceBrowser(view.fNPP), &fBrowser);
    EXPECT_EQ(TNPNFunc_EmbedWindow(view.fNPP), &gWindows);
    EXPECT_EQ(TNPNFunc_LockClass(view.fNPP)->fClassData, 0x5150u);
    TNPNFunc_UnlockClass(view.fNPP);
    // A stream the host never made answers nothing, and the embed has no data of its own.
    NPStream foreign{};
    int32_t length = -1;
    EXPECT_EQ(x->lockStreamData(view.fNPP, &foreign, &length), nullptr);
    EXPECT_EQ(length, 0);
    TFixedString source = tova_handle_nil;
    uint32_t word = 1;
    EXPECT_EQ(TNPNFunc_SourceURL(view.fNPP, &source, &word), TOVA_E_NOTFOUND);
    EXPECT_EQ(word, 0u);
    // Without a window the host is never asked for a font.
    void* window = view.fInstance->fAWSEmbedWindow;
    view.fInstance->fAWSEmbedWindow = nullptr;
    const TStyleFontKey spec{};
    EXPECT_EQ(x->findFont(view.fNPP, "serif", &spec, 0), 0u);
    view.fInstance->fAWSEmbedWindow = window;
    TNSPlugin_UnlockInstance(Registry(), instance, tova_pix_nil, &view);
    int32_t version[4] = {};
    TNPNFunc_Version(&version[0], &version[1], &version[2], &version[3]);
    EXPECT_EQ(std::vector<int32_t>(version, version + 4), (std::vector<int32_t>{0, 11, 0, 9}));
    TNSPlugin_DestroyInstance(Registry(), instance);
    fRoot->fPage.fDocURL = before;
    TFixedString_Delete(page);
}

}  // namespace
