// A second program run in one process, on a real kernel: its browser starts as the first did.
#include <fstream>

#include "app/views/tests/view_fixture.h"
#include "platform/loop/loop.h"
#include "platform/sys/path.h"

namespace {

using namespace viewtest;

// Starts the program twice in one process, each time on a page of its own, and checks that nothing
// carries over. Page writes the file and gives its address, RunUntilPageDone turns the loop until
// the title has arrived, and Log joins the view's log lines for searching.
class SecondRunTest : public ViewTest {
protected:
    std::string Page(const std::string& name, const std::string& title)
    {
        const std::string page = native_ + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a browser opens it.
        std::ofstream(page) << "<html><head><title>" << title << "</title></head><body><p>text</p></body></html>";
        return "file://" + page;
    }
    void RunUntilPageDone()
    {
        // An empty title keeps the wait going even when nothing is loading. After 100 rounds it
        // gives up, and the caller's title check fails instead of hanging.
        for (int i = 0; i < 100 && (View().IsLoading() || View().GetPageTitle().empty()); ++i)
            plat::LoopRunUntilIdle(100);
    }
    [[nodiscard]] std::string Log() const
    {
        std::string text;
        for (const auto& line : View().GetLogStore().Lines())
            text += line.text + "\n";
        return text;
    }
};

TEST_F(SecondRunTest, TheSecondRunsWindowIsOneAndItsLogNamesItsOwnPage)
{
    const std::string kernel =
        plat::SystemPathFromNative(std::string(NEXASIM_TEST_BIN) + "/nexasim_0702.dll").value_or("");
    ASSERT_FALSE(kernel.empty());
    AddHandset("REAL", kernel, 165, 0);
    const std::string first = Page("first.html", "First");
    const std::string second = Page("second.html", "Second");
    struct Run {
        const std::string& url;
        const char* title;
        const std::string& other;
    };
    for (const Run run : {Run{first, "First", second}, Run{second, "Second", first}}) {
        SCOPED_TRACE(run.title);
        // Ends the run before, so that the two share the process but not the program object.
        app.reset();
        Start({run.url}, "REAL");
        RunUntilPageDone();
        ASSERT_EQ(View().GetPageTitle(), run.title);
        auto& view = dynamic_cast<sk3::CSK3CNTView&>(View());
        ASSERT_EQ(view.GetTabs().GetTabCount(), 1);
        sk3::CBrowserTabItem item;
        ASSERT_TRUE(view.GetTabs().GetTabInfo(0, item));
        EXPECT_EQ(item.m_lWindowID, 1) << "the window ids start again";
        const std::string log = Log();
        EXPECT_NE(log.find("URL: " + run.url), std::string::npos) << log;
        EXPECT_EQ(log.find(run.other), std::string::npos) << "nothing of the other run's page: " << log;
    }
}

}  // namespace
