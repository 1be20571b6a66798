// Fuzz target of the texts from a page or a server that the browser view
// cuts for a box or saves under: a kernel's text cut to a box's limit, and
// the download name a server suggests reduced to a file of the work folder.
//
// Input: two bytes of the limit (little-endian, below 1024), then the text.
// The cut must be a prefix of at most the limit, at most one byte short of
// it, and must not split a double-byte character. The download must land
// directly in the work folder once its path is the system's: no folder of its
// own, no step up. A crash, a sanitizer report or a hang is a finding too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/work_folder.h"
#include "common/mbtext.h"
#include "platform/sys/path.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text)
{
    std::fprintf(stderr, "fuzz_view_texts: %s (%zu bytes)\n", what, text.size());
    std::abort();
}

void CheckCut(const std::string& text, int32_t limit)
{
    std::string rest = text;
    const std::string cut = mbtext::StrLeftN(rest, limit);
    if (cut + rest != text)
        Fail("the cut and the rest are not the text", text);
    if (static_cast<int32_t>(cut.size()) > limit)
        Fail("the cut is longer than the limit", text);
    if (static_cast<int32_t>(text.size()) <= limit) {
        if (cut != text)
            Fail("a text within the limit was cut", text);
        return;
    }
    if (static_cast<int32_t>(cut.size()) + 1 < limit)
        Fail("the cut is more than one byte short of the limit", text);
    if (mbtext::StrIsTrailByte(text, static_cast<ptrdiff_t>(cut.size())))
        Fail("the cut splits a double-byte character", text);
}

void CheckDownload(const std::string& suggested)
{
    static const std::string folder = "C:\\Users\\someone\\Documents\\TVXnxHTLMSimTmp";
    static const std::string nativeFolder = plat::NativePath(folder).value_or("");
    const std::string name = sk3::DownloadFileName(suggested);
    if (name.empty() || name == "." || name == "..")
        Fail("the name names no file", suggested);
    const std::optional<std::string> native = plat::NativePath(mbtext::JoinPath(folder, name));
    if (!native)
        return;  // a name the system cannot have is refused when the file is made
    if (native->compare(0, nativeFolder.size() + 1, nativeFolder + "/") != 0)
        Fail("the download leaves the work folder", suggested);
    const std::string_view file = std::string_view(*native).substr(nativeFolder.size() + 1);
    if (file.empty() || file.find('/') != std::string_view::npos || file == "." || file == "..")
        Fail("the download is not a file directly in the work folder", suggested);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t limit = (data[0] | data[1] << 8) % 1024;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    CheckCut(text, limit);
    CheckDownload(text);
    return 0;
}
