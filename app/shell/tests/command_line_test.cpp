// The main program's command line: options by name with colon values, the first plain argument as URL.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/capture_option.h"
#include "app/shell/command_line.h"

namespace {

sk3::CSK3CNTCommandLineInfo Parse(const std::vector<std::string>& arguments)
{
    sk3::CSK3CNTCommandLineInfo info;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view a = arguments[i];
        const bool flag = plat::ui::CommandLineInfo::IsFlag(a);
        if (flag)
            a.remove_prefix(1);
        info.ParseParam(a, flag, i + 1 == arguments.size());
    }
    return info;
}

TEST(CommandLine, TheFirstURLAndSkinWin)
{
    const struct {
        std::vector<std::string> args;
        std::string url, skin;
    } cases[] = {
        {{"/skin:A", "/skin:B"}, "", "A"},
        {{"page1.html", "page2.html"}, "page1.html", ""},
        {{"/url:file:///C:/a.html", "b.html"}, "file:///C:/a.html", ""},
        {{"b.html", "/url:file:///C:/a.html"}, "b.html", ""},
        {{"/SKIN:foo"}, "", "foo"},
        {{"-skin::foo"}, "", "foo"},
        {{"-url:x"}, "x", ""},
        // A path from the root is the URL, not an option; an option's value may hold a path.
        {{"/work/pages/a.html"}, "/work/pages/a.html", ""},
        {{"/a.html"}, "/a.html", ""},
        {{"/skin:a.zip", "/b.html"}, "/b.html", "a.zip"},
        {{"/skin:/work/skins/a", "/w/b.html"}, "/w/b.html", "/work/skins/a"},
    };
    for (const auto& c : cases) {
        const auto info = Parse(c.args);
        EXPECT_EQ(info.url, c.url) << c.args[0];
        EXPECT_EQ(info.skin, c.skin) << c.args[0];
        EXPECT_TRUE(info.fileName.empty());  // the shell command stays "new"
    }
}

TEST(CommandLine, NumbersSizesAndSwitches)
{
    const struct {
        std::string arg;
        int mode, width, height;
    } sizes[] = {
        {"/size:240:320", 0, 240, 320}, {"/size:320", 0, 0, 320},    {"/size:1,024:768", 0, 1024, 768},
        {"/size:240:x", 0, 0, 0},       {"/size::768", 0, 0, 768},   {"/size:4294967296:1", 0, 0, 0},
        {"/mode:9", 0, 0, 0},           {"/mode:-1", 0, 0, 0},       {"/mode:8", 8, 0, 0},
        {"/mode:3x", 3, 0, 0},
        // Past the integer range the reading stays at its limit: it never
        // wraps round into a mode that was not asked for.
        {"/mode:4294967298", 0, 0, 0},  {"/mode:-4294967294", 0, 0, 0},
    };
    for (const auto& c : sizes) {
        const auto info = Parse({c.arg});
        EXPECT_EQ(info.simulationMode, c.mode) << c.arg;
        EXPECT_EQ(info.width, c.width) << c.arg;
        EXPECT_EQ(info.height, c.height) << c.arg;
    }
    EXPECT_EQ(Parse({"/font:small"}).font, "small");
    EXPECT_EQ(Parse({"/font:big"}).font, "");
    EXPECT_EQ(Parse({"/flmode:2"}).flashMode, 2);
    EXPECT_EQ(Parse({}).flashMode, -1);

    const auto defaults = Parse({});
    EXPECT_EQ(defaults.abort, 1);
    EXPECT_EQ(defaults.diserr, 1);
    const auto off = Parse({"/abort", "/diserr:0", "/button", "/info", "/preview", "/noinstall", "/nosplash"});
    EXPECT_EQ(off.abort, 0);
    EXPECT_EQ(off.diserr, 0);
    EXPECT_EQ(off.button, 1);
    EXPECT_EQ(off.info, 1);
    EXPECT_EQ(off.preview, 1);
    EXPECT_EQ(off.noInstall, 1);
    EXPECT_EQ(off.noSplash, 1);
    EXPECT_EQ(Parse({"/abort:2"}).abort, 1);
    EXPECT_EQ(Parse({"/abort:4294967296"}).abort, 1);
    EXPECT_EQ(Parse({"/diserr:-4294967296"}).diserr, 1);
    EXPECT_EQ(Parse({"/flmode:4294967297"}).flashMode, INT32_MAX);
    EXPECT_EQ(Parse({"/flmode:-99999999999"}).flashMode, INT32_MIN);
}

TEST(CaptureOptions, TheDesktopOptionsAreTakenOutBeforeTheCommandLine)
{
    struct Row {
        std::vector<std::string> arguments;
        bool ok;
        std::vector<std::string> kept;
        std::vector<int> presses;
        bool help = false, verbose = false, pointer = false;
    };
    const Row rows[] = {
        {{"nexasim", "--press", "15,12", "--capture", "x.png", "/url:a"}, true, {"nexasim", "/url:a"}, {15, 12}},
        {{"nexasim", "--press", "7"}, true, {"nexasim"}, {7}},
        {{"nexasim", "--press", "15,"}, false, {}, {}},
        {{"nexasim", "--press", "down"}, false, {}, {}},
        {{"nexasim", "--press", ""}, false, {}, {}},
        {{"nexasim", "--press"}, false, {}, {}},
        // An empty name would make the run a windowed one that a display must show.
        {{"nexasim", "--capture", "", "a.html"}, false, {}, {}},
        {{"nexasim", "--handset", "", "a.html"}, false, {}, {}},
        {{"nexasim", "--help"}, true, {"nexasim"}, {}, true},
        {{"nexasim", "/url:a", "-h"}, true, {"nexasim", "/url:a"}, {}, true},
        {{"nexasim", "--verbose", "a.html"}, true, {"nexasim", "a.html"}, {}, false, true},
        {{"nexasim", "--pointer", "--press", "15", "a.html"}, true, {"nexasim", "a.html"}, {15}, false, false, true},
        // The handset's own options take one hyphen; a long option nobody knows is a slip.
        {{"nexasim", "-verbose", "/skin:x"}, true, {"nexasim", "-verbose", "/skin:x"}, {}},
        {{"nexasim", "--no-such", "a.html"}, false, {}, {}},
        {{"--help"}, true, {"--help"}, {}},  // the program's own name
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = row.arguments;
        sk3::CaptureOption option;
        std::string error;
        const std::string name = row.arguments.back();
        ASSERT_EQ(sk3::TakeCaptureOption(arguments, option, error), row.ok) << name;
        if (!row.ok) {
            EXPECT_FALSE(error.empty()) << name;
            continue;
        }
        EXPECT_EQ(arguments, row.kept) << name;
        EXPECT_EQ(option.presses, row.presses) << name;
        EXPECT_EQ(option.help, row.help) << name;
        EXPECT_EQ(option.verbose, row.verbose) << name;
        EXPECT_EQ(option.pointer, row.pointer) << name;
    }
}

// A mistyped switch of the handset is kept for the parse, which ignores it,
// and named so that the user hears of it.
TEST(CaptureOptions, SwitchesThatNameNoOptionAreNamed)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> unknown;
    } rows[] = {
        {{"nexasim", "/sise:240:320", "/SIZE:240:320", "-Mode:3", "/url:a"}, {"/sise:240:320"}},
        {{"nexasim", "-x", "/nosplash", "-noinstall", "/abort:0", "/font:S", "/flmode:1"}, {"-x"}},
        {{"nexasim", "/work/a.html", "/a.html", "/skin:/s/k", "-verbose"}, {"-verbose"}},
        {{"nexasim", "/:url:a", "/url", "/preview", "/info", "/button", "/diserr"}, {}},
        {{"/usr/bin/nexasim", "page.html"}, {}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments = row.arguments;
        sk3::CaptureOption option;
        std::string error;
        ASSERT_TRUE(sk3::TakeCaptureOption(arguments, option, error)) << row.arguments[1];
        EXPECT_EQ(arguments, row.arguments) << row.arguments[1];
        EXPECT_EQ(option.unknownSwitches, row.unknown) << row.arguments[1];
    }
}

TEST(CaptureOptions, AWarningOrStopBoxFailsACaptureAnInformationOrQuestionDoesNot)
{
    const struct {
        uint32_t style;
        bool failed;
    } rows[] = {
        {0x30, true}, {0x1030, true}, {0x10, true}, {0x40, false}, {0x24, false}, {0x124, false}, {0, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(sk3::BoxSaysSomethingFailed(row.style), row.failed) << std::hex << row.style;
}

}  // namespace

// A step of the browser that never returns keeps the loop from checking the
// time-out: the run must still end, and say why, rather than wait for ever.
TEST(CaptureRunDeathTest, AStepThatHoldsTheLoopPastTheTimeOutEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    sk3::CaptureOption option;
    option.path = "never-written.png";
    option.timeoutMs = 100;
    option.heldGraceMs = 100;
    EXPECT_EXIT(
        {
            sk3::CCaptureRun run(option);
            std::this_thread::sleep_for(std::chrono::seconds(20));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "held the browser for more than 200 ms without a pause; no picture");
    // A run that ends in time is not cut.
    EXPECT_EXIT(
        {
            {
                sk3::CCaptureRun run(option);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
