// The earlier sound library installed in a folder of its own, as the
// kernel finds it, with the test plug-in where an ini file says.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <memory>

#include "platform/sys/library.h"
#include "sound/modules/tests/front_window.h"
#include "sound/tonelib5zq/tl_api.h"

inline namespace tl5_test {

namespace fs = std::filesystem;

// A folder with Lib/tonelib5.so, an optional ini beside it and the test
// plug-in at `pluginAt` (relative to the folder), loaded with a window in
// front unless `windowless`.
struct Install {
    fs::path root;
    std::unique_ptr<sound_test::FrontWindow> window;
    plat::Library library;
    const SoundLibraryQto5API* api = nullptr;
    Install(const char* name, const char* ini, const char* pluginAt, bool windowless = false)
    {
        if (!windowless)
            window = std::make_unique<sound_test::FrontWindow>();
        root = fs::temp_directory_path() / (std::string("tl5_") + name + "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Lib");
        fs::copy_file(TL5_LIBRARY, root / "Lib" / "tonelib5.so");
        if (ini)
            std::ofstream(root / "Lib" / "tonelib5.ini") << ini;
        if (pluginAt) {
            fs::create_directories((root / pluginAt).parent_path());
            fs::copy_file(TL5_FAKE_PLUGIN, root / pluginAt);
        }
        if (library.load((root / "Lib" / "tonelib5.so").string()))
            if (auto entry = library.function<const SoundLibraryQto5API* (*)()>("SoundLibraryQto5Entry"))
                api = entry();
    }
    ~Install()
    {
        (void)library.unload();
        window.reset();
        fs::remove_all(root);
    }
};

}  // namespace tl5_test
