// A scratch desktop for the main program's tests: config, documents and resolver file in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/sys/path.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace shelltest {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/nexasim-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        std::filesystem::create_directories(native_ + "/config");
        std::filesystem::create_directories(native_ + "/docs");
        setenv("XDG_CONFIG_HOME", (native_ + "/config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (native_ + "/docs").c_str(), 1);
        setenv("NEXASIM_RESOLV_CONF", (native_ + "/resolv.conf").c_str(), 1);
        for (const char* name : {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
        Resolver("nameserver 192.0.2.53\nnameserver 192.0.2.54\n");
        boxes_.clear();
        previousHook_ = plat::ui::MessageBoxSetHook([this](const plat::ui::MessageBoxRequest& r) -> std::optional<int> {
            boxes_.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override
    {
        plat::ui::MessageBoxSetHook(previousHook_);
        std::filesystem::remove_all(native_);
    }

    void Resolver(const std::string& text) const { std::ofstream(native_ + "/resolv.conf") << text; }
    void NoResolver() const { std::filesystem::remove(native_ + "/resolv.conf"); }
    // The system path of a file in the scratch folder.
    [[nodiscard]] std::string SystemPath(const std::string& name) const
    {
        return *plat::SystemPathFromNative(native_ + "/" + name);
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(native_ + "/" + name).parent_path());
        std::ofstream(native_ + "/" + name, std::ios::binary) << bytes;
    }

    std::string native_;
    std::vector<std::string> boxes_;  // the texts of the message boxes shown

private:
    plat::ui::MessageBoxHook previousHook_;
};

// Settings whose installation folder is the test's to say.
class InstalledSettings : public sk3::CSK3CNTSettings {
public:
    std::string install;
    std::string GetInstallFolder() override { return install; }
};

// A scratch desktop with the program's texts in English, its bitmap
// resources from the build's installation, and a settings object whose
// installation folder is `installFolder` (the program's one while empty).
class SkinShellTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        plat::ui::UiLanguageSet(false);
        sk3::RegisterStringTable();
        plat::ui::ResourceFolderSet(std::string(NEXASIM_TEST_BIN) + "/res");
        settings_ = std::make_unique<InstalledSettings>();
        settings_->install = installFolder();
        sk3::SetSettingsObject(settings_.get());
    }
    void TearDown() override
    {
        sk3::SetSettingsObject(nullptr);
        settings_.reset();
        ShellTest::TearDown();
    }
    [[nodiscard]] virtual std::string installFolder() const { return {}; }

    std::unique_ptr<InstalledSettings> settings_;
};

}  // namespace shelltest
