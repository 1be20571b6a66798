// A folder of its own under /tmp for one test, removed with all it holds when
// the test is done with it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace plat::test {

class ScratchFolder {
public:
    // The folder is "/tmp/<prefix>-XXXXXX" with the Xs made unique.
    explicit ScratchFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            native_ = pattern;
    }
    ~ScratchFolder()
    {
        if (!native_.empty())
            std::filesystem::remove_all(native_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& native() const { return native_; }

private:
    std::string native_;
};

}  // namespace plat::test
