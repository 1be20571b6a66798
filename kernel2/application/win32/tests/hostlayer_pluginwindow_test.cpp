// The plug-in window driven through its messages, with a recording host.
#include "application/win32/hostlayer_Display.h"
#include "application/win32/hostlayer_PluginWindow.h"

#include <string>
#include <vector>

#include "platform/loop/keys.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;
namespace vk = plat::vk;

namespace {

struct Recorder {
    int32_t contentType = kContent_VectorAnimation;
    tova_bool waitMode = 0, layout = 0, shift = 0, control = 0;
    TPDFViewer* viewer = nullptr;
    const plat::gfx::Surface* splash = nullptr;
    std::vector<std::string> events;
    tova_bool indicators[4] = {2, 2, 2, 2};
    CPluginWnd* created = nullptr;
    CPluginWnd* destroyed = nullptr;
};

Recorder& R(void* user) { return *static_cast<Recorder*>(user); }
std::string Hex(int32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", uint32_t(v));
    return b;
}

TPluginWindowHost HostOf(Recorder* r)
{
    TPluginWindowHost h{};
    h.fUser = r;
    h.fPhoneWaitMode = [](void* u) { return R(u).waitMode; };
    h.fKeyboardLayout = [](void* u) { return R(u).layout; };
    h.fShiftDown = [](void* u) { return R(u).shift; };
    h.fControlDown = [](void* u) { return R(u).control; };
    h.fContentType = [](void* u, CPluginWnd*) { return R(u).contentType; };
    h.fEmbedNotify = [](void* u, CPluginWnd*, EmbedEvent e, const TRect* rect, plat::gfx::DrawContext*, int32_t a,
                        int32_t b, int32_t c) {
        static const char* names[] = {"paint", "down", "up", "move", "press", "release"};
        std::string s = names[int(e)];
        if (rect)
            s += " " + std::to_string(rect->fX) + "," + std::to_string(rect->fY) + "," + std::to_string(rect->fWidth) +
                 "," + std::to_string(rect->fHeight);
        else
            s += " " + Hex(a) + "," + Hex(b) + "," + Hex(c);
        R(u).events.push_back(s);
    };
    h.fFeedbackKey = [](void* u, int32_t key, int32_t down) {
        R(u).events.push_back("feedback " + std::to_string(key) + "," + std::to_string(down));
    };
    h.fOrdinaryKey = [](void* u, uint32_t key, int32_t, uint32_t flags) {
        R(u).events.push_back("ordinary " + Hex(int32_t(key)) + "," + Hex(int32_t(flags)));
    };
    h.fNotice = [](void* u, int32_t notice) {
        static const char* names[] = {"dispstate", "search", "splash"};
        R(u).events.push_back(names[notice]);
    };
    h.fScrollIndicator = [](void* u, int32_t which, tova_bool on) { R(u).indicators[which] = on; };
    h.fViewer = [](void* u) { return R(u).viewer; };
    h.fSplash = [](void* u) { return R(u).splash; };
    h.fPluginWindowCreated = [](void* u, CPluginWnd* w) { R(u).created = w; };
    h.fPluginWindowDestroyed = [](void* u, CPluginWnd* w) { R(u).destroyed = w; };
    return h;
}

class PluginWindowTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        const TPluginWindowHost host = HostOf(&fRec);
        PluginWindow_SetHost(&host);
        TEmbedWindowRecord record{0, plat::kNoWindow, nullptr};
        fWindow = Embed_CreateWindow(plat::kNoWindow, 40, 30, &fRec, 7, &record);
        ASSERT_NE(fWindow, plat::kNoWindow);
        ASSERT_EQ(record.fPluginWindow, fRec.created);
        fWnd = record.fPluginWindow;
    }
    void TearDown() override
    {
        Embed_DestroyWindow(nullptr, fWindow);
        EXPECT_EQ(fRec.destroyed, fWnd);
        PluginWindow_SetHost(nullptr);
        Tova2MemoryTest::TearDown();
    }
    void Key(uint32_t key, plat::MessageId message = plat::msg::KeyDown)
    {
        plat::MessageSend(fWindow, message, key, 1);
    }
    void Mouse(plat::MessageId message, int32_t x, int32_t y)
    {
        plat::MessageSend(fWindow, message, 0, plat::LParam(uint32_t(y) << 16 | uint32_t(x)));
    }
    std::vector<std::string> Events()
    {
        std::vector<std::string> out;
        for (const std::string& e : fRec.events)
            if (e.rfind("feedback", 0) != 0)
                out.push_back(e);
        fRec.events.clear();
        return out;
    }

    Recorder fRec;
    plat::WindowHandle fWindow = plat::kNoWindow;
    CPluginWnd* fWnd = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(PluginWindowTest, AnimationKeysBecomeHandsetCodes)
{
    struct Case {
        uint32_t key;
        tova_bool shift;
        int32_t code;  // 0: the host's ordinary key handling
    } cases[] = {
        {vk::Return, 0, 0x1000A}, {vk::Digit3, 1, 0x10208}, {vk::S, 0, 0x10208},    {vk::End, 0, 0x10208},
        {vk::Up, 0, 0x10026},     {vk::Down, 0, 0x10028},   {vk::Oem1, 1, 0x10097}, {vk::A, 0, 0x10097},
        {vk::Print, 0, 0x10097},  {vk::Multiply, 0, 0x10097}, {vk::Digit3, 0, 0x10033}, {vk::Numpad9, 0, 0x10039},
        {vk::Digit0, 0, 0x10030}, {vk::Oem1, 0, 0},         {vk::Left, 0, 0},       {vk::F, 0, 0},
    };
    for (const Case& c : cases) {
        fRec.shift = c.shift;
        Key(c.key);
        const std::string want = c.code ? "press " + Hex(c.code) + ",FFFF,0" : "ordinary " + Hex(int32_t(c.key)) + ",201";
        EXPECT_EQ(Events(), Strings{want}) << c.key << " shift " << c.shift;
    }
    // With the keyboard-layout switch Shift+8 is key 186, which Shift makes the star.
    fRec.layout = 1;
    fRec.shift = 1;
    Key(vk::Digit8);
    EXPECT_EQ(Events(), Strings{"press 10097,FFFF,0"});
}

TEST_F(PluginWindowTest, FeedbackKeysFollowPressReleaseAndFocus)
{
    Key(vk::Up);
    Key(vk::Up, plat::msg::KeyUp);
    plat::MessageSend(fWindow, plat::msg::KillFocus, 0, 0);
    EXPECT_EQ(fRec.events, (Strings{"feedback 38,1", "press 10026,FFFF,0", "feedback 38,0", "release 10026,FFFF,0",
                                    "feedback -1,0"}));
}

TEST_F(PluginWindowTest, PhoneWaitModeKeepsPressesAndMouseFromAnAnimationButNotReleases)
{
    fRec.waitMode = 1;
    Key(vk::Digit5);
    Mouse(plat::msg::LButtonDown, 3, 4);
    Mouse(plat::msg::MouseMove, 5, 6);
    Mouse(plat::msg::LButtonUp, 5, 6);
    Key(vk::Digit5, plat::msg::KeyUp);
    EXPECT_EQ(Events(), (Strings{"ordinary 35,201", "release 10035,FFFF,0"}));
}

TEST_F(PluginWindowTest, RepeatedMovesToOnePointOverAnAnimationSendOneEvent)
{
    Mouse(plat::msg::MouseMove, 11, 12);
    Mouse(plat::msg::MouseMove, 11, 12);
    Mouse(plat::msg::MouseMove, 12, 12);
    Mouse(plat::msg::LButtonDown, 12, 12);
    Mouse(plat::msg::LButtonUp, 12, 12);
    EXPECT_EQ(Events(), (Strings{"move B,C,0", "move C,C,0", "down C,C,0", "up C,C,0"}));
    // Other contents get no moves.
    fRec.contentType = 12;
    Mouse(plat::msg::MouseMove, 1, 1);
    EXPECT_TRUE(Events().empty());
}

TEST_F(PluginWindowTest, PDFKeysDriveTheViewer)
{
    TPDFViewer v{};
    fRec.viewer = &v;
    fRec.contentType = 10015;
    struct Case {
        uint32_t key;
        tova_bool shift;
        int32_t page, zoom, rotation, mode;
        uint32_t flags;
    } cases[] = {
        // from page 2 of 5, zoom 100, no rotation, mode 0, no layout
        {vk::Next, 0, 3, 100, 0, 0, 0},       {vk::Numpad0 + 4, 0, 1, 100, 0, 0, 0},  {vk::End, 0, 4, 100, 0, 0, 0},
        {vk::Digit3, 1, 4, 100, 0, 0, 0},     {vk::Home, 0, 0, 100, 0, 0, 0},     {vk::Digit3, 0, 2, 110, 0, 0, 0},
        {vk::OemMinus, 0, 2, 90, 0, 0, 0},    {vk::OemPlus, 1, 2, 110, 0, 0, 0},  {vk::A, 0, 2, 100, 90, 0, 0},
        {vk::Oem1, 1, 2, 100, 90, 0, 0},      {vk::Divide, 0, 2, 100, 270, 0, 0}, {vk::Digit2, 0, 2, 100, 0, 3, 0},
        {vk::Numpad0 + 5, 0, 2, 100, 0, 1, 0},    {vk::Digit9, 0, 2, 100, 0, 0, 0x200},
    };
    for (const Case& c : cases) {
        v = TPDFViewer{};
        v.fPage = 2, v.fPageCount = 5, v.fZoom = 100;
        fRec.shift = c.shift;
        Key(c.key);
        EXPECT_EQ(v.fPage, c.page) << c.key;
        EXPECT_EQ(v.fZoom, c.zoom) << c.key;
        EXPECT_EQ(v.fRotation, c.rotation) << c.key;
        EXPECT_EQ(v.fDisplayMode, c.mode) << c.key;
        EXPECT_EQ(v.fFlags, c.flags) << c.key;
        EXPECT_EQ(Events(), Strings{"dispstate"}) << c.key;
    }
    // Scrolling by 100 pixels; 7 leaves both layout modes.
    v.fFlags = 0x300;
    Key(vk::Left);
    Key(vk::Down);
    Key(vk::Digit7);
    EXPECT_EQ(v.fScrollX, -100);
    EXPECT_EQ(v.fScrollY, 100);
    EXPECT_EQ(v.fFlags, 0u);
}

TEST_F(PluginWindowTest, PDFZoomStaysWithinTenAndNineHundredNinetyNine)
{
    TPDFViewer v{};
    fRec.viewer = &v;
    fRec.contentType = 29;
    v.fZoom = 999;
    Key(vk::Numpad0 + 3);
    EXPECT_EQ(v.fZoom, 999);
    v.fZoom = 995;
    Key(vk::Add);
    EXPECT_EQ(v.fZoom, 999);
    v.fZoom = 10;
    Key(vk::Subtract);
    EXPECT_EQ(v.fZoom, 10);
    v.fZoom = 15;
    Key(vk::Digit1);
    EXPECT_EQ(v.fZoom, 10);
}

// A host whose viewer takes the keys itself gets each key over a PDF with
// the modifiers; its Ctrl+F answer becomes the search notice.
TEST_F(PluginWindowTest, AHostsOwnPDFKeysTakeTheKeys)
{
    static std::vector<std::string> gKeys;
    gKeys.clear();
    TPluginWindowHost host = HostOf(&fRec);
    host.fPDFKey = [](void* u, uint32_t key, tova_bool shift, tova_bool control) -> int32_t {
        gKeys.push_back(std::to_string(key) + (shift ? "s" : "") + (control ? "c" : ""));
        return key == vk::F && control ? kPluginPDFKey_HostCallback : R(u).shift ? 0 : 1;
    };
    PluginWindow_SetHost(&host);
    fRec.contentType = 29;
    Key(vk::Next);
    EXPECT_TRUE(Events().empty()) << "the host tells its owner itself";
    fRec.control = 1;
    Key(vk::F);
    EXPECT_EQ(Events(), Strings{"search"});
    fRec.control = 0;
    fRec.shift = 1;
    Key(vk::Digit3);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(gKeys, (Strings{std::to_string(vk::Next), std::to_string(vk::F) + "c", std::to_string(vk::Digit3) + "s"}));
}

TEST_F(PluginWindowTest, CtrlFOverAPDFAsksForASearchWithoutADisplayStateNotice)
{
    TPDFViewer v{};
    v.fZoom = 100;
    fRec.viewer = &v;
    fRec.contentType = 10016;
    fRec.control = 1;
    Key(vk::F);
    EXPECT_EQ(Events(), Strings{"search"});
    // Without Ctrl, F is no viewer key.
    fRec.control = 0;
    Key(vk::F);
    EXPECT_TRUE(Events().empty());
}

TEST_F(PluginWindowTest, PDFLinkModeMovesAmongLinksAndIgnoresOtherKeys)
{
    TPDFViewer v{};
    v.fLinkMode = 1, v.fLink = 2, v.fPage = 1, v.fPageCount = 4;
    fRec.viewer = &v;
    fRec.contentType = 29;
    Key(vk::Up);
    Key(vk::Return);
    Key(vk::Next);
    EXPECT_EQ(v.fLink, 1);
    EXPECT_EQ(v.fFollowed, 1);
    EXPECT_EQ(v.fPage, 1);
    EXPECT_EQ(Events(), (Strings{"dispstate", "dispstate"}));
    Mouse(plat::msg::MouseMove, 7, 8);
    EXPECT_EQ(v.fPointerX, 7);
    EXPECT_EQ(v.fPointerY, 8);
}

TEST_F(PluginWindowTest, PaintNotifiesThePlugInThenSetsTheScrollIndicators)
{
    TPDFViewer v{};
    v.fView = {0, 50, 100, 100};
    v.fContentWidth = 100, v.fContentHeight = 400;
    fRec.viewer = &v;
    fRec.contentType = 29;
    plat::gfx::DrawContext dc;
    fWnd->OnPaint({1, 2, 0, 4}, &dc);  // nothing to paint
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(fRec.indicators[0], 2);
    fWnd->OnPaint({1, 2, 3, 4}, &dc);
    EXPECT_EQ(Events(), Strings{"paint 1,2,3,4"});
    EXPECT_EQ(fRec.indicators[0], 1);  // up: the view starts below the top
    EXPECT_EQ(fRec.indicators[1], 1);  // down
    EXPECT_EQ(fRec.indicators[2], 0);
    EXPECT_EQ(fRec.indicators[3], 0);
    // The height layout fits the page: nothing below.
    v.fFlags = kPDF_LayoutHeight;
    fWnd->OnPaint({1, 2, 3, 4}, &dc);
    EXPECT_EQ(fRec.indicators[1], 0);
}

TEST_F(PluginWindowTest, TheSplashIsDrawnCentredWithinTheUpdateAndReported)
{
    auto splash = plat::gfx::Surface::Create(10, 10, 32);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            splash->setPixel(x, y, 0x00FF00);
    auto target = plat::gfx::Surface::Create(40, 30, 32);
    plat::gfx::DrawContext dc(target.get(), {0, 0}, target->bounds());
    fRec.splash = splash.get();
    fWnd->OnPaint({0, 0, 20, 30}, &dc);
    EXPECT_EQ(Events(), (Strings{"paint 0,0,20,30", "splash"}));
    EXPECT_EQ(target->pixel(15, 10), 0x00FF00u);  // the splash spans 15 to 24 across, 10 to 19 down
    EXPECT_EQ(target->pixel(19, 19), 0x00FF00u);
    EXPECT_EQ(target->pixel(20, 15), 0x000000u);  // outside the update
    EXPECT_EQ(target->pixel(14, 15), 0x000000u);
}

TEST_F(PluginWindowTest, EmbedWordsCreatePlainWindowsForWindowedPlugInsAndGiveTemporaryNames)
{
    TDisplayHost host;
    TAWSDisplayProcs procs{};
    TAWSEmbedInterface embed{};
    Display_Initialize(&host, &procs, &embed);
    using Create = plat::WindowHandle (*)(plat::WindowHandle, int32_t, int32_t, void*, int32_t, TEmbedWindowRecord*);
    TEmbedWindowRecord record{1, plat::kNoWindow, nullptr};
    fRec.created = nullptr;
    const plat::WindowHandle plain =
        reinterpret_cast<Create>(embed.fWords[kEmbed_CreateWindow])(plat::kNoWindow, 8, 9, nullptr, 0, &record);
    EXPECT_EQ(record.fHandle, plain);
    EXPECT_EQ(record.fPluginWindow, nullptr);
    EXPECT_EQ(fRec.created, nullptr);
    EXPECT_EQ(plat::WindowGetRect(plain).width(), 8);
    Embed_ResizeWindow(plat::kNoWindow, plain, 20, 5);
    Embed_MoveWindow(nullptr, plain, 3, 4);
    const plat::Rect r = plat::WindowGetRect(plain);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.right, 23);
    EXPECT_EQ(r.bottom, 9);
    EXPECT_FALSE(plat::WindowIsVisible(plain));
    Embed_DestroyWindow(nullptr, plain);

    char* name = reinterpret_cast<char* (*)(void*)>(embed.fWords[kEmbed_TempFileName])(nullptr);
    ASSERT_NE(name, nullptr);
    const std::string path = name;
    // In this user's private folder, not a shared one where names can be foreseen.
    const std::string folder = plat::SystemPathFromNative(plat::RuntimeFolder()).value_or("?");
    EXPECT_EQ(path.rfind(folder, 0), 0u) << path;
    EXPECT_NE(path.find("np", folder.size()), std::string::npos);
    EXPECT_FALSE(plat::FileExists(path));
    reinterpret_cast<void (*)(void*, char*)>(embed.fWords[kEmbed_Free])(nullptr, name);
    Display_Finalize();
}

}  // namespace

// The oldest handsets' view: each move over an animation, none over other
// contents, every click even in the phone's wait mode, and a paint that
// only tells the core.
TEST_F(PluginWindowTest, TheOldestViewPassesEveryClickAndEachAnimationMove)
{
    TPluginWindowHost host = HostOf(&fRec);
    host.fOldestView = 1;
    PluginWindow_SetHost(&host);
    const struct {
        int32_t contentType;
        tova_bool waitMode;
        Strings events;
    } rows[] = {
        {kContent_VectorAnimation, 0, {"move B,C,0", "move B,C,0", "down B,C,0", "up B,C,0"}},
        {kContent_VectorAnimation, 1, {"move B,C,0", "move B,C,0", "down B,C,0", "up B,C,0"}},
        {29, 0, {"down B,C,0", "up B,C,0"}},
        {12, 0, {"down B,C,0", "up B,C,0"}},
    };
    for (const auto& r : rows) {
        fRec.contentType = r.contentType;
        fRec.waitMode = r.waitMode;
        Mouse(plat::msg::MouseMove, 11, 12);
        Mouse(plat::msg::MouseMove, 11, 12);
        Mouse(plat::msg::LButtonDown, 11, 12);
        Mouse(plat::msg::LButtonUp, 11, 12);
        EXPECT_EQ(Events(), r.events) << r.contentType << " " << r.waitMode;
    }
    TPDFViewer v{};
    v.fView = {0, 50, 100, 100};
    v.fContentWidth = 100, v.fContentHeight = 400;
    fRec.viewer = &v;
    fRec.contentType = 29;
    plat::gfx::DrawContext dc;
    fWnd->OnPaint({1, 2, 3, 4}, &dc);
    EXPECT_EQ(Events(), Strings{"paint 1,2,3,4"});
    EXPECT_EQ(fRec.indicators[0], 2) << "no scroll indicators";
    EXPECT_EQ(fRec.indicators[1], 2);
}
