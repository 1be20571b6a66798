// Fuzz target of the decorated-mail templates and HTML mails a page hands
// the simulated mail box: the message is read (body, filtered body, parts
// with their content ids and file names) and, when it was read, written
// into a mail box folder of its own as the next numbered template.
//
// Input: one byte of options (bit 0: any message, not only a template;
// bit 1: write what was read), then the message. A text not ended inside
// its record, a negative size, a file written anywhere but the mail box's
// list and one template folder, a name that reached the index file or a
// leak aborts.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "application/win32/sk3atx/services/sk3atx_MailTemplate.h"
#include "fuzz/fuzz_peers.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

namespace fs = std::filesystem;

void CheckRead(const GildnoteTemplate& t)
{
    if (t.fBodyLength < 0 || (t.fBody && t.fBody[t.fBodyLength] != 0) || t.fFilteredLength < 0 ||
        t.fPartCount < 0 || t.fPartCount > t.fPartCapacity)
        FuzzFail("template record out of shape");
    for (int32_t i = 0; i < t.fPartCount; ++i) {
        const TGildnotePart& part = t.fParts[i];
        if (part.fLength < 0 || strnlen(part.fContentId, sizeof part.fContentId) >= sizeof part.fContentId ||
            strnlen(part.fFileName, sizeof part.fFileName) >= sizeof part.fFileName)
            FuzzFail("part out of shape");
    }
}

// Everything written lies in the box: its list, and files directly inside
// the one template folder; the index holds one line per part.
void CheckWritten(const fs::path& root, const fs::path& box, int32_t parts, int32_t result)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
        if (entry.path() != box)
            FuzzFail("a file beside the mail box");
    }
    int32_t folders = 0;
    for (fs::recursive_directory_iterator it(box, error), end; it != end; it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), box, error);
        const auto depth = std::distance(relative.begin(), relative.end());
        if (it->is_symlink() || depth > 2 || (depth == 1 && it->is_directory() && ++folders > 1) ||
            (depth == 1 && !it->is_directory() && relative != "MailList.txt"))
            FuzzFail("a file outside its template folder");
    }
    if (result != 1)
        return;
    const std::string info = (box / "template001" / "MailInfo.txt").string();
    FILE* file = std::fopen(info.c_str(), "rb");
    if (!file)
        FuzzFail("no index file");
    int32_t lines = 0;
    for (int c; (c = std::fgetc(file)) != EOF;)
        lines += c == '\n';
    std::fclose(file);
    if (lines != parts + 1)
        FuzzFail("index lines other than one a part");
}

void Write(GildnoteTemplate* t)
{
    static const fs::path root = fs::temp_directory_path() / ("fuzz_mail_template." + std::to_string(getpid()));
    const fs::path box = root / "box";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root, error);
    const int32_t parts = t->fPartCount;
    int32_t count = -1;
    const int32_t result = GildnoteTemplate_Save(nullptr, t, "title", box.string().c_str(), &count);
    if (result == 1 && count != 0)
        FuzzFail("an empty box counted entries");
    CheckWritten(root, box, parts, result);
    fs::remove_all(root, error);
}

}  // namespace

// Templates are read from memory here, never from a content.
const char* TStreamContent_LockData(const TStreamContent*) { return nullptr; }
void TStreamContent_UnlockData(const TStreamContent*) {}
int32_t TStreamContent_AvailLength(const TStreamContent*) { return 0; }

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool started = FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea));
    if (!started || size < 1 || size > 65536)
        return 0;
    const uint8_t options = data[0];
    const TTankUsage before = FuzzTankUsage();
    {
        GildnoteTemplate t{};
        const int32_t length = int32_t(size - 1);
        const int32_t read = options & 1 ? GildnoteTemplate_ParseMail(&t, data + 1, length)
                                         : GildnoteTemplate_Parse(&t, data + 1, length);
        CheckRead(t);
        if (read == 1 && (options & 2))
            Write(&t);
        GildnoteTemplate_FreeParts(&t);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
