// Loading a kernel: the export groups a version id admits, and the results of LoadKernel.
#include "control/export_table.h"
#include "control/kernel_dll.h"
#include "control/tests/control_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>

namespace sk3atx {
namespace {

using namespace test;

// One expectation about an export at a version id: resolved says the loader looks it up, required
// says its absence fails the load. True with false marks an optional export, which a kernel may
// lack and still load. PrintTo makes a failing row show its id and export name instead of raw
// bytes.
struct GroupRow {
    int32_t id;
    KernelExportId export_;
    bool resolved;
    bool required;
    friend void PrintTo(const GroupRow& row, std::ostream* os) { *os << row.id << " " << ExportName(row.export_); }
};

class ExportGroups : public testing::TestWithParam<GroupRow> {};

TEST_P(ExportGroups, ResolveAndRequireByVersionId)
{
    const GroupRow& row = GetParam();
    EXPECT_EQ(ExportResolved(row.export_, row.id), row.resolved);
    EXPECT_EQ(ExportRequired(row.export_, row.id), row.required);
}

// Most rows sit in pairs around the id where an export's standing changes. KX_PDF_IsLoaded is
// unknown at 161 and required at 162. KX_SetSoundLib moves differently: it is looked up from 100
// on but becomes required only between 163 and 164. A new export group needs a row on each side of
// its threshold.
INSTANTIATE_TEST_SUITE_P(
    Table, ExportGroups,
    testing::Values(GroupRow{100, KX_SetPrefUseProxy, true, true}, GroupRow{100, KX_GetSizeOfContents, false, false},
                    GroupRow{100, KX_SetSoundLib, true, false}, GroupRow{100, KX_ActivateBrowserWindow, true, false},
                    GroupRow{120, KX_SetBrowserDataSaveDirectory, true, true},
                    GroupRow{120, KX_SetCommOverloadMode, false, false},
                    GroupRow{130, KX_SetTermLanguage, true, true}, GroupRow{130, KX_SetUseHostsFile, false, false},
                    GroupRow{161, KX_SetUseHostsFile, true, true}, GroupRow{161, KX_PDF_IsLoaded, false, false},
                    GroupRow{162, KX_PDF_IsLoaded, true, true}, GroupRow{162, KX_GetClipaSnipURL, false, false},
                    GroupRow{163, KX_GetClipaSnipURL, true, true}, GroupRow{163, KX_SetSoundLib, true, false},
                    GroupRow{163, KX_SetGpsLocationData, false, false},
                    GroupRow{164, KX_SetSoundLib, true, true}, GroupRow{164, KX_PDF_SetPDFUIMode, true, true},
                    GroupRow{164, KX_ClearFlashMobileSharedObject, false, false},
                    GroupRow{165, KX_ClearFlashMobileSharedObject, true, true}, GroupRow{165, KX_SetMainWnd, false, false},
                    GroupRow{170, KX_SetMainWnd, true, true}, GroupRow{170, KX_GetClipaSnipLM, false, false},
                    GroupRow{171, KX_GetClipaSnipLM, true, false}, GroupRow{171, KX_SetVPMode, false, false},
                    GroupRow{172, KX_EndFlashInputTextUTF8, true, true}, GroupRow{172, KX_GetMaxTabsCount, true, false}));

TEST(ExportGroups, LevelsAndTheWholeTable)
{
    // A level is not a version id, although both are plain integers. Id 161 has level 130, yet the
    // table above admits KX_SetUseHostsFile at id 161 and not at id 130, so the two must not be
    // swapped. An id below the known ones, such as 99, comes back unchanged.
    EXPECT_EQ(ExportLevel(161), 130);
    EXPECT_EQ(ExportLevel(162), 140);
    EXPECT_EQ(ExportLevel(163), 150);
    EXPECT_EQ(ExportLevel(164), 160);
    EXPECT_EQ(ExportLevel(165), 165);
    EXPECT_EQ(ExportLevel(99), 99);
    int required172 = 0;
    for (int id = 0; id < KX_Count; ++id) {
        const auto k = static_cast<KernelExportId>(id);
        required172 += ExportRequired(k, 172);
        // Between 164 and 165 the set of resolved exports may differ in this one export alone,
        // which is therefore left out of the comparison. Any other export added for 165 fails here
        // by name.
        if (k != KX_ClearFlashMobileSharedObject) {
            EXPECT_EQ(ExportResolved(k, 164), ExportResolved(k, 165)) << ExportName(k);
        }
    }
    // Each true from ExportRequired adds one, so an export added to the table as required at 172
    // raises this number, while an optional one leaves it alone.
    EXPECT_EQ(required172, 222) << "all but the window and tab exports and the update mark";
    // The family cannot be read off the name: GetHistoryCount is Status while GetHistory is Value,
    // although both start with Get.
    EXPECT_EQ(FamilyOf(KX_GetHistoryCount), ForwarderFamily::Status);
    EXPECT_EQ(FamilyOf(KX_GetHistory), ForwarderFamily::Value);
    EXPECT_EQ(FamilyOf(KX_PDF_GetPagesNum), ForwarderFamily::Value);
    EXPECT_EQ(FamilyOf(KX_PDF_IsDDFLoaded), ForwarderFamily::Status);
    EXPECT_EQ(FamilyOf(KX_SetPrefOSLocale), ForwarderFamily::Pref);
}

// One load and what it must leave behind. An empty answer lets the test kernel report its build's
// own id, and versionAsked tells whether the load got as far as calling GetActiveXVersion.
struct LoadRow {
    const char* name;
    const char16_t* kernel;
    int32_t id;
    std::optional<int32_t> answer;  // what GetActiveXVersion says, when not the build's own id
    int32_t result;
    bool versionAsked;
    friend void PrintTo(const LoadRow& row, std::ostream* os) { *os << row.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one ControlTest already has, and the test class would become ambiguous.
class LoadKernelTable : public test::ControlTest, public testing::WithParamInterface<LoadRow> {};

TEST_P(LoadKernelTable, Results)
{
    const LoadRow& row = GetParam();
    // The answer has to be in place before Load, because the version is asked during the load.
    FakeKernel().version = row.answer;
    EXPECT_EQ(Load(row.kernel, row.id), row.result);
    EXPECT_EQ(control->KernelDll().IsLoaded(), row.result == SK3ATX_S_OK);
    // Tells apart failures that share one result code: answers_another_id is refused after the
    // kernel was asked, missing_library before there was a kernel to ask.
    EXPECT_EQ(FakeKernel().Count("GetActiveXVersion") > 0, row.versionAsked);
    // The last result is that of the last default put, not the load's.
    EXPECT_EQ(LastError(), row.result == SK3ATX_S_OK ? SK3ATX_S_OK : SK3ATX_ERROR_DLL_NOT_INITIALIZED);
}

// Rows are best read in pairs. The file of newest fails in answers_another_id merely because it
// says 171 when 172 was requested. The file without the sound export fails at 164 and loads at
// 163, where its answer is overridden to 163 so that the versions agree and only the optional
// export is missing. The names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kernels, LoadKernelTable,
    testing::Values(LoadRow{"newest", u"fake_kernel_172.dll", 172, std::nullopt, SK3ATX_S_OK, true},
                    LoadRow{"answers_another_id", u"fake_kernel_172.dll", 172, 171, SK3ATX_ERROR_DLL_LOAD, true},
                    LoadRow{"base_only_at_100", u"fake_kernel_base.dll", 100, std::nullopt, SK3ATX_S_OK, false},
                    LoadRow{"base_only_at_161", u"fake_kernel_base.dll", 161, std::nullopt, SK3ATX_ERROR_DLL_LOAD, false},
                    LoadRow{"no_tabs_at_171", u"fake_kernel_171_notabs.dll", 171, std::nullopt, SK3ATX_S_OK, true},
                    LoadRow{"no_snippet_url_at_163", u"fake_kernel_163_noclip.dll", 163, std::nullopt,
                            SK3ATX_ERROR_DLL_LOAD, true},
                    LoadRow{"no_sound_at_164", u"fake_kernel_164_nosound.dll", 164, std::nullopt, SK3ATX_ERROR_DLL_LOAD,
                            true},
                    LoadRow{"no_sound_at_163", u"fake_kernel_164_nosound.dll", 163, 163, SK3ATX_S_OK, true},
                    LoadRow{"missing_library", u"no_such_kernel.dll", 172, std::nullopt, SK3ATX_ERROR_DLL_LOAD, false}),
    [](const auto& row) { return std::string(row.param.name); });

using LoadKernel = test::ControlTest;

TEST_F(LoadKernel, MakesTheKernelFolderCurrentAndKeepsAFailedLibraryMapped)
{
    // The kernel folder is named after the library's file title and stands beside the library. It
    // is created first, as canonical below throws for a path that does not exist.
    const std::filesystem::path folder = std::filesystem::path(test::kFolder) / "fake_kernel_172";
    std::filesystem::create_directories(folder);
    // A folder in the name plays no part in the kernel folder.
    const std::u16string path = plat::AnsiToWide(std::string(test::kFolder) + "/fake_kernel_172.so");
    // A wrong version makes the load fail late, after the library is mapped, which is the state
    // the next checks look at.
    FakeKernel().version = 171;
    EXPECT_EQ(Load(path.c_str(), 172), SK3ATX_ERROR_DLL_LOAD);
    // The working directory has changed although the load failed. Both sides must be resolved
    // paths, or a symbolic link in the test folder would make them differ.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder));
    EXPECT_TRUE(control->KernelDll().HasModule()) << "held until the next load";
    // The lock name uses the file title without folder or extension, so copies of one kernel in
    // different folders share a lock.
    EXPECT_EQ(CallLockName(control->KernelDll().LockKey()), "SK3ActiveXDllMutexKey_fake_kernel_172");

    FakeKernel().version.reset();
    EXPECT_EQ(Load(path.c_str(), 172), SK3ATX_S_OK);
    // Leave the folder before removing it, or the process would stay in a deleted directory and
    // later calls of current_path would throw.
    std::filesystem::current_path(test::kFolder);
    std::filesystem::remove(folder);
}

TEST_F(LoadKernel, ANameTooLongForTheFileSystemFailsToLoad)
{
    // A skin may name any kernel file; a folder name past the file system's
    // limit is a failed load, not the end of the program.
    const std::u16string path = u"/tmp/" + std::u16string(300, u'a') + u"/fake_kernel_172.dll";
    EXPECT_EQ(Load(path.c_str(), 172), SK3ATX_ERROR_DLL_LOAD);
    EXPECT_FALSE(control->KernelDll().IsLoaded());
    std::filesystem::current_path(test::kFolder);
}

TEST_F(LoadKernel, WhileABrowserRunsGivesSixAndKeepsTheKernel)
{
    LoadAndStart();
    // The running browser is checked before the file matters: the same missing library gives a
    // different error once the browser has ended.
    EXPECT_EQ(Load(u"no_such_kernel.dll", 172), SK3ATX_ERROR_BROWSER_RUNNING);
    EXPECT_TRUE(control->KernelDll().IsLoaded());
    EXPECT_EQ(FakeKernel().Count("SetPrefUseProxy"), 1) << "the defaults still go to the running kernel";
    EXPECT_EQ(Call(control, "EndBrowser"), SK3ATX_S_OK);
    EXPECT_EQ(Load(u"no_such_kernel.dll", 172), SK3ATX_ERROR_DLL_LOAD);
    // Unlike a version mismatch, a file that cannot be opened leaves no module at all, and the
    // previous kernel is gone too.
    EXPECT_FALSE(control->KernelDll().HasModule());
}

TEST_F(LoadKernel, AnExportTheKernelLacksIsNeverCalled)
{
    // This load succeeds only because the tab exports are optional at 171, so their absence shows
    // up at the call instead.
    ASSERT_EQ(Load(u"fake_kernel_171_notabs.dll", 171), SK3ATX_S_OK);
    ASSERT_EQ(Call(control, "StartBrowser"), SK3ATX_S_OK);
    EXPECT_EQ(Call(control, "NXHTMLExt_ActivateWindow", {Long(3)}), SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE);
    // The repeat checks that the first refusal does not change how the next call is answered.
    EXPECT_EQ(Call(control, "NXHTMLExt_ActivateWindow", {Long(3)}), SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(LastError(), SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE);
    // A level-100 kernel has no PDF group: the member reports, the kernel is not reached.
    Call(control, "EndBrowser");
    // The browser had to be ended first, since a load is refused while one runs.
    ASSERT_EQ(Load(u"fake_kernel_base.dll", 100), SK3ATX_S_OK);
    ASSERT_EQ(Call(control, "StartBrowser"), SK3ATX_S_OK);
    EXPECT_EQ(Call(control, "PDF_GoNextPage"), SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE);
    EXPECT_EQ(FakeKernel().Count("PDF_GoNextPage"), 0);
    // Property puts take another route than method calls, and their outcome is read through
    // LastError.
    Put(control, "NXHTMLExt_PrefOSLocale", Long(1041));
    EXPECT_EQ(LastError(), SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE);
}

}  // namespace
}  // namespace sk3atx
