// Fuzz target of the main program's own files in the user's folders: the
// bookmark file, the display templates' "Template.dat" and the settings
// store's registry file.
//
// Each may be damaged by a crash, a full disk or an edit by hand. The first
// byte of the input chooses the file, the rest is its content. The file is
// read the way the program reads it at start, written again the way the
// program writes it at the end (a file that could not be read is kept
// beside the new one), and read once more: what was written must read back
// as what was kept. A crash, a sanitizer report, a hang, a run out of
// memory or a written file that does not read back is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <memory>
#include <system_error>

#include "app/dialogs/bookmark_file.h"
#include "app/shell/bookmarks.h"
#include "app/shell/disp_template.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/com/class_registry.h"
#include "platform/sys/path.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace {

constexpr std::string_view kRegistryMagic = "NEXASIM REGISTRY 1";

std::string gRoot;  // native: the scratch folder, removed at exit
std::string gRegistry;
std::unique_ptr<sk3::CSK3CNTSettings> gSettings;

void WriteFile(const std::string& native, const uint8_t* data, size_t size)
{
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string NativeOf(const std::string& system) { return plat::NativePath(system).value_or(std::string()); }

void RemoveKept(const std::string& native)
{
    std::error_code ignored;
    std::filesystem::remove(native + ".damaged", ignored);
}

void Prepare()
{
    char pattern[] = "/tmp/fuzz-user-files-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    gRoot = pattern;
    std::atexit([] {
        gSettings.reset();
        std::error_code ignored;
        std::filesystem::remove_all(gRoot, ignored);
    });
    setenv("XDG_CONFIG_HOME", (gRoot + "/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (gRoot + "/docs").c_str(), 1);
    std::filesystem::create_directories(gRoot + "/config/QarTalvex/KobiVersions");
    std::filesystem::create_directories(gRoot + "/docs");
    std::filesystem::create_directories(gRoot + "/res");
    plat::ui::ResourceFolderSet(gRoot + "/res");
    plat::ui::UiLanguageSet(false);
    sk3::RegisterStringTable();
    // A box the program shows is answered at once: nobody is there to press OK.
    (void)plat::ui::MessageBoxSetHook([](const plat::ui::MessageBoxRequest&) -> std::optional<int> { return 1; });
    gSettings = std::make_unique<sk3::CSK3CNTSettings>();
    sk3::SetSettingsObject(gSettings.get());
    gRegistry = gRoot + "/registry.reg";
}

void Bookmarks(const uint8_t* data, size_t size)
{
    const std::string file = NativeOf(sk3::BookmarkFilePath());
    WriteFile(file, data, size);
    sk3::CSK3StdBookmarkList list;
    if (list.titles.size() != list.urls.size())
        abort();
    sk3::SaveBookmarks(list);
    const sk3::CSK3StdBookmarkList back;
    if (back.titles != list.titles || back.urls != list.urls)
        abort();
    RemoveKept(file);
}

void Templates(const uint8_t* data, size_t size)
{
    const std::string file = NativeOf(sk3::CSK3StdDispTemplateList::GetTemplateFilePath());
    WriteFile(file, data, size);
    sk3::CSK3StdDispTemplateList list;
    if (list.GetTemplateCount() > sk3::CSK3StdDispTemplateList::kMaxTemplates)
        abort();
    (void)list.AddTemplate({"fuzz", 1, 10, 20, 20});
    list.WriteTemplateFile();
    const sk3::CSK3StdDispTemplateList back;
    if (back.GetTemplateCount() != list.GetTemplateCount())
        abort();
    RemoveKept(file);
}

void Registry(const uint8_t* data, size_t size)
{
    WriteFile(gRegistry, data, size);
    const plat::RegistryTree before = plat::RegistryFileRead(gRegistry, kRegistryMagic);
    const std::optional<std::string> held = before.value("Software\\Fuzz", "held");
    if (!plat::RegistryFileUpdate(gRegistry, kRegistryMagic, "nexasim.fuzz.user-files",
                                  [](plat::RegistryTree& t) { return t.setValue("Software\\Fuzz", "new", "1"); }))
        return;
    const plat::RegistryTree after = plat::RegistryFileRead(gRegistry, kRegistryMagic);
    if (after.value("Software\\Fuzz", "new") != "1" || after.value("Software\\Fuzz", "held") != held)
        abort();
    RemoveKept(gRegistry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gRoot.empty())
        Prepare();
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0: Bookmarks(data + 1, size - 1); break;
    case 1: Templates(data + 1, size - 1); break;
    default: Registry(data + 1, size - 1); break;
    }
    return 0;
}
