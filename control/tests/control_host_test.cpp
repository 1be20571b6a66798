// The test host's road through the control: creation by class id, events as lines, exit status.
#include "control/tests/control_fixture.h"
#include "platform/com/class_registry.h"
#include "platform/com/server.h"
#include "tools/kernelhost/control_host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace sk3atx {
namespace {

// Runs the test host's RunThroughControl end to end and judges it by its captured standard output,
// its exit status and the calls the fake kernel recorded. Each test gets a private class registry
// file with the control library registered in it, so creation by class id finds the control under
// test. SetUp must name that file before it registers the library, and TearDown drops the name
// before the file is removed.
class ControlHost : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::filesystem::current_path();
        // The process id keeps test processes that run side by side apart: process 4711 writes
        // host_4711.reg.
        file_ = std::filesystem::path(test::kFolder) / ("host_" + std::to_string(::getpid()) + ".reg");
        plat::SetClassRegistryPath(file_.string());
        ASSERT_EQ(plat::RegisterServer(SK3ATX_TEST_CONTROL_LIBRARY), plat::S_OK);
        FakeKernel().Reset();
    }
    void TearDown() override
    {
        FakeKernel().Reset();
        plat::SetClassRegistryPath({});
        std::filesystem::remove(file_);
        std::filesystem::current_path(saved_);
    }
    std::filesystem::path file_;
    std::filesystem::path saved_;
};

TEST_F(ControlHost, PrintsEventsAndResultsOfAWholeRun)
{
    ControlHostOptions o;
    o.kernel = "fake_kernel_172.dll";
    o.url = "http://example/";
    o.prefs = {"PrefUserAgent=Test/1.0", "PrefHeapSize=100"};
    testing::internal::CaptureStdout();
    const int status = RunThroughControl(o);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    // Each line is searched for on its own, so a missing line fails but the order of the lines is
    // not checked.
    for (const char* line : {"result LoadKernel 0\n", "result PrefUserAgent 0\n", "result PrefHeapSize 0\n",
                             "result StartBrowser 0\n", "event 24 NXHTMLExt_NotifyVibrateMode 0\n",
                             "event 9 NotifyContentsProgressState 0\n", "event 7 NotifyCurrentURL \"http://example/\"\n",
                             "event 17 NotifyPageTitle \"Fake page\"\n", "result EndBrowser 0\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
    EXPECT_EQ(FakeKernel().Last("SetPrefUserAgent")->args[0].text, "Test/1.0");
    // The text "100" from the preference list arrives as the number 100, while the user agent
    // above stays a text.
    EXPECT_EQ(FakeKernel().Last("SetPrefHeapSize")->args[0].Int(), 100);
}

TEST_F(ControlHost, AKernelThatDoesNotLoadEndsWithStatusOne)
{
    ControlHostOptions o;
    o.kernel = "no_such_kernel.dll";
    o.id = 172;
    testing::internal::CaptureStdout();
    const int status = RunThroughControl(o);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("result LoadKernel 2\n"), std::string::npos) << out;
    // The run goes on to StartBrowser after the failed load, so both results are printed before
    // status 1 comes back.
    EXPECT_NE(out.find("result StartBrowser 4\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace sk3atx
