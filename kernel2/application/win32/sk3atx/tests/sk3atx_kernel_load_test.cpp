// The second-line kernel builds, loaded as the control loads them: the
// version id before and after the start, the start over a headless container
// and the end that takes the kernel's window away.
#include "common/kernel_exports.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "sk3atx_test_container.h"
#include "platform/sys/library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>


// The kernels bring the platform's text layer, whose font library keeps a
// cache for the process; the layer's own suppression is not seen before the
// kernel is loaded, so the program names it itself.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

std::vector<int32_t> gVibrate;
TCallbackUser gUser = 0;

int32_t OnVibrate(TCallbackUser user, int32_t on)
{
    gUser = user;
    gVibrate.push_back(on);
    return 0;
}


template <typename F>
F Export(plat::Library& kernel, const char* name)
{
    const F f = kernel.function<F>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

TEST(KernelLoad, StartsAndEndsOverAHeadlessContainer)
{
    const struct {
        const char* kernel;
        int32_t id;
    } rows[] = {{"nexasim_0502", 163}, {"nexasim_0501", 162}, {"nexasim_0401", 161}};
    const plat::WindowHandle container = TestContainer();
    ASSERT_NE(container, 0u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kernel);
        plat::Library kernel;
        ASSERT_TRUE(kernel.load(std::string(NX_BIN_DIR) + "/" + row.kernel + ".so")) << kernel.error();
        const auto version = Export<int32_t (*)()>(kernel, "GetActiveXVersion");
        const auto setProcs = Export<void (*)(const TCallbackProcs*, TCallbackUser)>(kernel, "SetCallbackProcs");
        const auto start = Export<int32_t (*)(TAbiWindow)>(kernel, "StartBrowser");
        const auto end = Export<void (*)()>(kernel, "EndBrowser");
        const auto charcode = Export<int32_t (*)(int32_t)>(kernel, "SetCharcode");
        ASSERT_TRUE(version && setProcs && start && end && charcode);

        EXPECT_EQ(version(), row.id);
        TCallbackProcs procs{};
        procs.NXHTMLExt_NotifyVibrateMode = OnVibrate;
        setProcs(&procs, 77);
        gVibrate.clear();
        ASSERT_EQ(start(TAbiWindow(container)), 0);
        EXPECT_EQ(gVibrate, std::vector<int32_t>{0}) << "the start ends with the vibrator off";
        EXPECT_EQ(gUser, 77u);
        EXPECT_EQ(version(), row.id);
        EXPECT_EQ(plat::WindowChildren(container).size(), 1u) << "the kernel's window";
        // The main loop runs its first step and goes to sleep.
        (void)plat::LoopRunUntilIdle(200);
        EXPECT_EQ(charcode(1), 30);
        EXPECT_EQ(charcode(9), 9);
        end();
        EXPECT_TRUE(plat::WindowChildren(container).empty());
        EXPECT_EQ(version(), row.id);
    }
}

// The kernel API names the second line has not: the later generations'
// window, tab, player, profile and template calls.
const std::vector<std::string> kSecondLineAbsent = {
    "ActivateBrowserWindow",     "CloseAllInactiveBrowserWindow",  "CloseBrowserWindow",
    "GetMaxTabsCount",           "SetLocationWithNewWindow",       "SelectCurrentLinkWithNewWindow",
    "GetCurrentFocusInfo",       "SetMainWnd",                     "SetVPMode",
    "SetGpsLocationData",        "SetMyProfileData",               "SetFlashFontMode",
    "SetFlashScalableFontSizeMin", "SetFlashScalableFontSizeMax",  "SetFlashDispMode",
    "SetFlashNum",               "EndFlashInputTextUTF8",          "ClearFlashMobileSharedObject",
    "PDF_SetPDFUIMode",          "HTMLTemplate_IsLoaded",          "GetClipaSnipLM"};

// The second line exports 210 names of the kernel API.
TEST(KernelLoad, ExportsTheSecondLinesNames)
{
    const std::vector<std::string>& absent = kSecondLineAbsent;
    for (const char* name : {"nexasim_0502", "nexasim_0501"}) {
        SCOPED_TRACE(name);
        plat::Library kernel;
        ASSERT_TRUE(kernel.load(std::string(NX_BIN_DIR) + "/" + name + ".so")) << kernel.error();
        int exported = 0;
        for (const char* export_name : kKernelExportNames) {
            const bool hidden = std::find(absent.begin(), absent.end(), export_name) != absent.end();
            EXPECT_EQ(kernel.symbol(export_name) == nullptr, hidden) << export_name;
            exported += kernel.symbol(export_name) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(exported, 210);
        EXPECT_NE(kernel.symbol("tovaNetInitializePeer"), nullptr) << "the platform peers stay exported";
    }
}

// The oldest kernel has no PDF viewer and no snippet-card getters, and its
// platform peers serve only itself: 145 names of the kernel API list (its
// 153 exports less the eight character-set and pictogram hooks, which the
// list does not hold).
TEST(KernelLoad, TheOldestKernelExportsNeitherPDFNorPeers)
{
    std::vector<std::string> absent = kSecondLineAbsent;
    for (const char* name : {"GetClipaSnipColorId", "GetClipaSnipData1", "GetClipaSnipData2", "GetClipaSnipData3",
                             "GetClipaSnipDistinction", "GetClipaSnipExpiration", "GetClipaSnipIpId",
                             "GetClipaSnipKanaId", "GetClipaSnipURL", "GetClipaSnipVer", "Clipa_IsLoaded"})
        absent.push_back(name);
    plat::Library kernel;
    ASSERT_TRUE(kernel.load(std::string(NX_BIN_DIR) + "/nexasim_0401.so")) << kernel.error();
    int exported = 0;
    for (const char* export_name : kKernelExportNames) {
        const bool hidden = std::string(export_name).rfind("PDF_", 0) == 0 ||
                            std::find(absent.begin(), absent.end(), export_name) != absent.end();
        EXPECT_EQ(kernel.symbol(export_name) == nullptr, hidden) << export_name;
        exported += kernel.symbol(export_name) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(exported, 145);
    for (const char* peer : {"tovaNetInitializePeer", "tovaTCPOpenPeer", "tovaDNSGetAddressPeer", "tovaFileOpenPeer",
                             "tovaDebugPrintfPeer", "tovaGetTickCountPeer", "tovaMemoryMutexLockPeer",
                             "tovaNXHTMLLogNotifyHTTPResponseHeaderPeer", "BREK2HTMLDebugDumpPeer"})
        EXPECT_EQ(kernel.symbol(peer), nullptr) << peer;
}

}  // namespace

namespace {

// The BREK05-1st and oldest builds export their character-set and pictogram
// hooks; the master has none.
TEST(KernelLoad, TheOlderBuildsExportTheirCharacterSetHooks)
{
    const char* const hooks[] = {"tovaI18NGuessCustom",          "tovaI18NConvertCustom",
                                 "tovaUCSGetPreferredEncodingCustom", "tovaUCSSupportedEncodingCustom",
                                 "tovaUCSConvToUCSCustom",       "tovaUCSConvFromUCSCustom",
                                 "tovaUCSPUAConvCharFromPUACustom", "tovaUCSPUAConvCharToPUACustom"};
    const struct {
        const char* fKernel;
        bool fHooks;
    } rows[] = {{"nexasim_0502", false}, {"nexasim_0501", true}, {"nexasim_0401", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fKernel);
        plat::Library kernel;
        ASSERT_TRUE(kernel.load(std::string(NX_BIN_DIR) + "/" + row.fKernel + ".so")) << kernel.error();
        for (const char* name : hooks)
            EXPECT_EQ(kernel.symbol(name) != nullptr, row.fHooks) << name;
        if (!row.fHooks)
            continue;
        const auto fromPUA = Export<int32_t (*)(int32_t, uint8_t*, int32_t)>(kernel, "tovaUCSPUAConvCharFromPUACustom");
        const auto toPUA = Export<int32_t (*)(const uint8_t*, int32_t, int32_t)>(kernel, "tovaUCSPUAConvCharToPUACustom");
        const auto guess = Export<int32_t (*)(int32_t, const char*, int32_t, int32_t, int32_t*)>(kernel, "tovaI18NGuessCustom");
        const auto preferred = Export<int32_t (*)()>(kernel, "tovaUCSGetPreferredEncodingCustom");
        ASSERT_TRUE(fromPUA && toPUA && guess && preferred);
        uint8_t bytes[2] = {};
        EXPECT_EQ(fromPUA(0xE63E, bytes, 1), 2);
        EXPECT_EQ(bytes[0], 0xF8);
        EXPECT_EQ(bytes[1], 0x9F);
        EXPECT_EQ(toPUA(bytes, 2, 1), 0xE63E);
        EXPECT_EQ(fromPUA(0xE758, bytes, 1), -1);
        EXPECT_EQ(fromPUA(0xE63E, bytes, 2), -1);
        EXPECT_EQ(preferred(), 33);
        // A comma and a half-width kana: decided by the build's weight of the comma.
        int32_t confidence = 0;
        EXPECT_EQ(guess(1, "\x81\x41\xA1x", 4, 0, &confidence), 1);
        EXPECT_EQ(confidence, 100);
        EXPECT_EQ(guess(1, "plain", 5, 1, &confidence), -2);
    }
}

}  // namespace
