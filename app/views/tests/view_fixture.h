// Test aids for the views: the program started in the test with a fake kernel behind the control.
//
// The installation is a scratch folder with handsets copied from the
// build's and pointed at kernels of the test's choice; the control comes
// from a class registry of the test's own. Message boxes are answered from
// a queue (IDOK when it is empty) and recorded.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/application.h"
#include "app/shell/main_frame.h"
#include "app/shell/skin.h"
#include "app/views/view.h"
#include "app/shell/tests/shell_fixture.h"
#include "control/tests/fake_kernel_state.h"
#include "platform/com/class_registry.h"
#include "platform/com/server.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace viewtest {

struct Box {
    std::string text;
    uint32_t style = 0;
};

// Settings with the test's installation and an application title that shows the page title.
class TestSettings : public shelltest::InstalledSettings {
public:
    std::string GetDefault(std::string_view name, std::string_view builtin) override
    {
        if (name == "defBascApplicationTitle")
            return "&pagetitle-&Sim";
        return sk3::CSK3CNTSettings::GetDefault(name, builtin);
    }
};

class TestApp : public sk3::CSK3CNTApp {
public:
    std::string install;
    std::string handset;
    // A dialog of the browser window stands open.
    bool foreignDialog = false;
    bool HasForeignDialogs() override { return foreignDialog || sk3::CSK3CNTApp::HasForeignDialogs(); }

protected:
    // An empty handset leaves the stored one, as for a user who never chose one.
    void OnSettingsLoaded() override
    {
        if (!handset.empty())
            settings->skinName = handset;
    }
    std::unique_ptr<sk3::CSK3CNTSettings> MakeSettings() override
    {
        auto s = std::make_unique<TestSettings>();
        s->install = install;
        return s;
    }
};

// Answers the next dialog with this caption from another thread, as a user
// would: reads the texts of the controls `read` names and whether they are
// enabled, types the texts into its controls, then presses the button (or
// the buttons, one after the other, the last one ending the dialog).
class DialogAnswer {
public:
    DialogAnswer(std::string caption, std::vector<std::pair<uint32_t, std::string>> typed, uint32_t button)
        : DialogAnswer(std::move(caption), std::move(typed), std::vector<uint32_t>{button})
    {
    }
    DialogAnswer(std::string caption, std::vector<std::pair<uint32_t, std::string>> typed,
                 std::vector<uint32_t> buttons, std::vector<uint32_t> read = {})
        : m_thread([this, caption, typed, buttons, read] {
              plat::WindowHandle dialog = plat::kNoWindow;
              const auto item = [&dialog](uint32_t id) {
                  for (plat::WindowHandle child : plat::WindowChildren(dialog))
                      if (plat::ui::WindowControlId(child) == id)
                          return child;
                  return plat::kNoWindow;
              };
              // The dialog is there for the user once it is shown with its controls.
              for (int i = 0; i < 500; ++i) {
                  dialog = plat::WindowFind("", caption);
                  if (dialog != plat::kNoWindow && plat::WindowIsVisible(dialog) &&
                      item(buttons.back()) != plat::kNoWindow)
                      break;
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              m_bFound = dialog != plat::kNoWindow;
              for (const uint32_t id : read) {
                  m_texts[id] = plat::WindowGetText(item(id));
                  m_enabled[id] = plat::ui::WindowIsEnabled(item(id));
              }
              for (const auto& [id, text] : typed)
                  for (char c : text)
                      plat::MessageSend(item(id), plat::msg::Char, static_cast<unsigned char>(c), 0);
              for (const uint32_t button : buttons)
                  plat::MessageSend(item(button), plat::ui::msg::BmClick, 0, 0);
          })
    {
    }
    ~DialogAnswer() { Wait(); }
    // True once answered when the dialog had come up.
    bool Found()
    {
        Wait();
        return m_bFound;
    }
    // What a control named in `read` showed, once answered.
    std::string Text(uint32_t id)
    {
        Wait();
        return m_texts[id];
    }
    bool Enabled(uint32_t id)
    {
        Wait();
        return m_enabled[id];
    }

private:
    void Wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<bool> m_bFound{false};
    std::map<uint32_t, std::string> m_texts;
    std::map<uint32_t, bool> m_enabled;
    std::thread m_thread;
};

// Answers the next file dialog from another thread: notes the name it
// offers, types `name` over it unless empty, and presses OK (and Cancel
// when the dialog would not take the name, so that no test waits on it).
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(std::string name)
        : m_thread([this, name] {
              // The dialog's window comes before its controls, and its opener
              // may offer a name after showing it: only once the dialog's own
              // loop takes a sent message is it ready, however long a loaded
              // machine takes to get there.
              plat::WindowHandle dialog = plat::kNoWindow;
              for (int i = 0; i < 2000; ++i) {
                  dialog = plat::WindowFind("NxOpenFileDialog", "");
                  if (dialog != plat::kNoWindow && plat::WindowIsVisible(dialog))
                      break;
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              plat::MessageSend(dialog, plat::msg::Null, 0, 0);
              for (plat::WindowHandle child : plat::WindowChildren(dialog)) {
                  if (plat::WindowClassOf(child) != plat::ui::kEditClass)
                      continue;
                  m_strOffered = plat::WindowGetText(child);
                  if (!name.empty())
                      plat::ui::ControlSetText(child, name);
              }
              const auto press = [dialog](const char* text) {
                  for (plat::WindowHandle child : plat::WindowChildren(dialog))
                      if (plat::WindowClassOf(child) == plat::ui::kButtonClass && plat::WindowGetText(child) == text)
                          plat::MessageSend(child, plat::ui::msg::BmClick, 0, 0);
              };
              press("OK");
              std::this_thread::sleep_for(std::chrono::milliseconds(500));
              if (plat::WindowExists(dialog))
                  press("Cancel");
          })
    {
    }
    ~FileDialogAnswer() { Join(); }
    // The name the dialog offered, once it has been answered.
    const std::string& Offered()
    {
        Join();
        return m_strOffered;
    }

private:
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string m_strOffered;
    std::thread m_thread;
};

// The handset keys the view sent the kernel, in order.
inline std::vector<int> SentKeys()
{
    std::vector<int> keys;
    for (const auto& call : FakeKernel().calls)
        if (call.name == "SendButtonAction")
            keys.push_back(call.args[0].Int());
    return keys;
}

// Gives the view's first skin button with this action the long action;
// a point on it.
inline plat::gfx::Point SkinButtonPoint(sk3::CSK3StdView& view, int action, int longAction)
{
    sk3::CSK3StdSkin* skin = view.GetTerminalList().GetCurrentSkin();
    for (int32_t i = 0; i < skin->GetButtonCount(); ++i) {
        sk3::CSK3StdSkinButton& b = skin->Buttons()[i];
        if (b.action == action && b.ranges.GetSize() > 0) {
            b.longAction = longAction;
            const sk3::CRect r = b.ranges.GetAt(0);
            return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
    }
    ADD_FAILURE() << "no button with action " << action;
    return {};
}

// The fake kernel has no window of its own: this stands in for the one a
// kernel makes in the control's window, and keeps the keys it is sent.
struct KernelKey {
    plat::MessageId message;
    uint32_t vk;
    friend bool operator==(const KernelKey&, const KernelKey&) = default;
};
class KernelWindow {
public:
    explicit KernelWindow(plat::WindowHandle control)
    {
        static const bool registered = plat::WindowClassAdd("TestKernelWindow", &KernelWindow::Procedure);
        (void)registered;
        Keys().clear();
        plat::CreateInfo info;
        info.className = "TestKernelWindow";
        info.parent = control;
        info.rect = {0, 0, 10, 10};
        info.visible = true;
        m_hWnd = plat::WindowCreate(info);
    }
    ~KernelWindow() { plat::WindowDestroy(m_hWnd); }
    KernelWindow(const KernelWindow&) = delete;
    KernelWindow& operator=(const KernelWindow&) = delete;
    [[nodiscard]] plat::WindowHandle Handle() const { return m_hWnd; }
    static std::vector<KernelKey>& Keys()
    {
        static std::vector<KernelKey> keys;
        return keys;
    }

private:
    static plat::LResult Procedure(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam,
                                   plat::LParam lParam)
    {
        if (message == plat::msg::KeyDown || message == plat::msg::KeyUp) {
            Keys().push_back({message, static_cast<uint32_t>(wParam)});
            return 0;
        }
        return plat::WindowDefaultProcedure(window, message, wParam, lParam);
    }
    plat::WindowHandle m_hWnd = plat::kNoWindow;
};

// Runs the posted messages up to and including the view's command `id`.
inline void DispatchThroughCommand(uint32_t id)
{
    plat::Message m;
    while (plat::MessagePeek(m)) {
        plat::MessageDispatch(m);
        if (m.message == plat::msg::Command && (m.wParam & 0xFFFF) == id)
            return;
    }
    FAIL() << "command " << id << " was not posted";
}

class ViewTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The named objects of the single-instance check are this test's own:
        // tests that run at the same time are no copies of each other.
        std::filesystem::create_directories(native_ + "/run");
        std::filesystem::permissions(native_ + "/run", std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (native_ + "/run").c_str(), 1);
        plat::ui::UiLanguageSet(false);
        plat::ui::ResourceFolderSet(std::string(NEXASIM_TEST_BIN) + "/res");
        plat::SetClassRegistryPath(native_ + "/classes.reg");
        ASSERT_EQ(plat::RegisterServer(NEXASIM_TEST_CONTROL_LIBRARY), plat::S_OK);
        FakeKernel().Reset();
        std::filesystem::create_directories(native_ + "/install/Terminals");
        for (const char* data : {"SimulatMode_En.dat", "FlashDispMode_En.dat"})
            std::filesystem::copy_file(std::string(NEXASIM_TEST_BIN) + "/" + data, native_ + "/install/" + data);
        AddHandset("FAKE", "fake_kernel_172.dll", 172, 0);
        AddHandset("MISSING", "missing_kernel.dll", 172, 0);
        plat::ui::MessageBoxSetHook([this](const plat::ui::MessageBoxRequest& r) -> std::optional<int> {
            shown.push_back({r.text, r.style});
            if (answers.empty())
                return plat::ui::IDOK;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        app.reset();
        plat::ui::MessageBoxSetHook(nullptr);
        FakeKernel().Reset();
        plat::SetClassRegistryPath({});
        ShellTest::TearDown();
    }

    // A handset of the build's drawings (NX702's), named and pointed at a kernel;
    // arrangement 0 docks the browser into the skin, 5 floats it.
    void AddHandset(const std::string& name, const std::string& kernel, int version, int arrangement)
    {
        const std::string from = std::string(NEXASIM_TEST_BIN) + "/Terminals/NX702";
        const std::string to = native_ + "/install/Terminals/" + name;
        std::filesystem::create_directories(to);
        for (const char* file : {"keypad.bmp", "screen.bmp"})
            std::filesystem::copy_file(from + "/" + file, to + "/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        sk3::CSK3StdSkin skin(plat::kNoWindow, true);
        std::string distinction, error;
        ASSERT_TRUE(skin.Load(*plat::SystemPathFromNative(from + "/" + sk3::kKeyFileName), nullptr, distinction, error))
            << error;
        skin.SetSkinName(name);
        skin.SetSkinKernelName(kernel);
        skin.SetSkinKernelVersion(version);
        skin.SetSkinBrowserArrang(arrangement);
        ASSERT_TRUE(skin.WriteKeyFile(*plat::SystemPathFromNative(to + "/" + sk3::kKeyFileName), distinction, false,
                                      nullptr));
    }

    // Starts the program with these arguments and runs its loop until it is idle.
    void Start(std::vector<std::string> arguments, const std::string& handset = "FAKE")
    {
        app = std::make_unique<TestApp>();
        app->install = SystemPath("install");
        app->handset = handset;
        app->SetArguments(std::move(arguments));
        // A page load is reported from the kernel's own loop, after the
        // call that asked for it (as the kernels do), not inside it.
        FakeKernel().handlers["SetLocation"] = [this](FakeKernelCall& call) {
            pendingLoads.push_back(call.args[0].text);
            return 0;
        };
        ASSERT_TRUE(app->InitInstance());
        Run();
    }
    // A start with no arguments whose browser runs, the messages of the start forgotten.
    void StartRunning(const std::string& handset = "FAKE")
    {
        Start({}, handset);
        ASSERT_TRUE(View().IsBrowserRunning());
        shown.clear();
    }
    void Run()
    {
        plat::LoopRunUntilIdle(5000);
        while (!pendingLoads.empty()) {
            const std::string url = pendingLoads.front();
            pendingLoads.pop_front();
            const FakeKernelState& k = FakeKernel();
            k.procs.NotifyContentsProgressState(k.user, 0);
            k.procs.NotifyCurrentURL(k.user, url.c_str());
            k.procs.NotifyPageTitle(k.user, "Fake page");
            k.procs.NotifyContentsProgressState(k.user, 1);
            plat::LoopRunUntilIdle(5000);
        }
    }

    [[nodiscard]] sk3::CSK3StdView& View() const { return *app->view; }
    // The callbacks the program gave the kernel, and the user word they take.
    [[nodiscard]] static const TCallbackProcs& Procs() { return FakeKernel().procs; }
    [[nodiscard]] static TCallbackUser User() { return FakeKernel().user; }
    [[nodiscard]] sk3::CSK3StdMainFrame& Frame() const
    {
        return *dynamic_cast<sk3::CSK3StdMainFrame*>(app->mainWindow);
    }
    // The index of the first call of an export, -1 when it was not called.
    [[nodiscard]] static int FirstCall(const std::string& name)
    {
        const auto& calls = FakeKernel().calls;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // The texts of the message boxes shown, in order.
    [[nodiscard]] std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        for (const Box& box : shown)
            texts.push_back(box.text);
        return texts;
    }
    [[nodiscard]] static int LastCall(const std::string& name)
    {
        const auto& calls = FakeKernel().calls;
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<TestApp> app;
    std::vector<Box> shown;
    std::deque<int> answers;
    std::deque<std::string> pendingLoads;
};

}  // namespace viewtest
