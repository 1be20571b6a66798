// A recording host for the host layer's tests: a headless host window and a
// complete callback table that records every call and answers as told.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "common/kernel_exports.h"
#include "tova/libplate/tova_plate_components.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_DECLARATION)

// The bytes of a file, empty when it cannot be read.
std::string FileBytes(const std::string& path);

// A word of the toolkit's display interface, as the procedure it is.
template <typename F>
F ToolkitWord(int32_t index)
{
    return reinterpret_cast<F>(TPWSToolkit_DisplayInterface(GetBrowserGlue()->fBrowser)[index]);
}

// A form control of the toolkit in the root pane, 80 × 20, control id 9.
TPLComponent* MakeComponent(int32_t type, const char* value, int32_t maxLength = -1);
void DisposeComponent(TPLComponent* c);

// The text of a string variant, which it frees; empty for another variant.
std::string VariantText(const TAbiVariant& v);

// Makes the `n`th allocation attempt of the tank from now fail, once (n >= 1);
// 0 lets every attempt succeed again.
void FailAllocationAt(int n);
// Whether the failure armed last has come.
bool AllocationFailureDelivered();

// Writes the text to card.txt in the folder and shows it as a card the
// browser downloaded from http://cards.test/x.
void ShowDownloadedCard(const std::string& folder, const char* text);

// A name of this process for a temporary folder: the prefix and the process id.
std::string TempName(const char* prefix);

// A temporary folder of this process for pages to load from file, removed
// with the record.
class TempPages {
public:
    explicit TempPages(const char* prefix);
    ~TempPages();
    TempPages(const TempPages&) = delete;
    TempPages& operator=(const TempPages&) = delete;
    // Writes the page under the name; its file URL.
    std::string Add(const std::string& name, const std::string& html);
    // The file URL of the page of the name.
    std::string URL(const std::string& name) const;

private:
    std::string fDir;
};

struct HostCall {
    int slot;
    std::vector<std::string> args;  // integers in decimal, texts as they came
};

class RecordingHost {
public:
    static RecordingHost& Get();

    std::vector<HostCall> calls;
    std::map<int, int32_t> answers;       // the result of a slot (default 0)
    std::map<int, std::u16string> texts;  // the BSTR a slot stores in its out string
    int32_t countOverAction = -2;         // what slot 32 stores as the action
    int32_t countOverWindow = 0;          // ... and as the window id
    std::function<void(int slot)> onCall;  // runs inside every slot, after recording

    TCallbackProcs Table();
    void Clear() { calls.clear(); }
    std::vector<int> Slots() const;
    // The calls of one slot, in order.
    std::vector<HostCall> Of(int slot) const;
    // Whether a call of the slot had an argument holding the text.
    bool Heard(int slot, const std::string& text) const;
    // Whether the host was told that a load ended (slot 9 with 1).
    bool HeardLoadEnd() const;
};

// Hands the kernel the recording table and starts it over the test's
// headless host window; the start's result.
int32_t StartRecordedBrowser();
// Runs the loop until the browser has nothing left to do now.
void BrowserTest_RunUntilIdle();
struct TBrowserPane;
// The root pane shows the error page, made; `missing` says what a page of
// another kind means.
void ExpectMadeErrorPage(const char* missing);

// Asks the pane (for the origin pane, or none) to post the form body to the
// URL, as a submitted form is loaded.
void BrowserTest_RequestPost(TBrowserPane* pane, TBrowserPane* origin, const std::string& address, const char* body);

// A started browser over a headless host window; ended in TearDown. The
// glue outlives every browser of the program: the preferences, language and
// extension-file answer a test changes are put back when it ends, so that the
// next test sees what it would see alone.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingHost& host = RecordingHost::Get();
    bool fStarted = false;
    // The core's failed checks since the browser started fail the test at
    // its end. One it provokes on purpose it takes here and checks itself;
    // one whose reports are known and not mended yet sets the flag, and its
    // end only prints them.
    static std::string TakeCoreAssertions();
    bool fCoreAssertionsKnown = false;

private:
    TGluePrefs fSavedPrefs{};
    // The block's texts in the platform's memory, kept by value: the block
    // itself holds only their addresses, which a setter frees.
    std::string fSavedNoProxyFor;
    std::string fSavedStyleSheet;
    int32_t fSavedLanguage = 0;
    int32_t fSavedDDFLoaded = 0;
};

// The viewer shown in the PDF panel of the root pane, the panel's mode on,
// and the host's record of calls cleared.
struct TPDFViewer;
void ShowPDFViewer(TPDFViewer* viewer);

// A browser test with a folder of its own in the temporary folder, named by
// `prefix` and the process, made before each test and removed with what it
// holds after it.
class FolderBrowserTest : public BrowserTest {
protected:
    explicit FolderBrowserTest(const char* prefix) : fDir(std::filesystem::temp_directory_path() / TempName(prefix))
    {
    }
    void SetUp() override
    {
        BrowserTest::SetUp();
        std::filesystem::create_directories(fDir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(fDir, ignored);
        BrowserTest::TearDown();
    }
    const std::filesystem::path fDir;
};

// A browser whose page controls are the host's own windows (the toolkit's
// components are the default): for the tests of those windows and records.
class NativeControlsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        CBrowserGlue_SetToolkitControls(tova_false);
        BrowserTest::SetUp();
    }
    void TearDown() override
    {
        BrowserTest::TearDown();
        CBrowserGlue_SetToolkitControls(tova_true);
    }
};
