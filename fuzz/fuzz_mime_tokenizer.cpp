// Fuzz target of the MIME stream tokenizer: the stream parser's steps over a
// message pushed in pieces whose sizes the input chooses, against the same
// message given at once; and the line splitting and boundary rules on each
// line of the input.
//
// Input: one byte that counts the chunk-size bytes that follow (0 to 15),
// those bytes, then the message. Any difference, stuck parser, failed check,
// leak or sanitizer report aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_mime_common.h"
#include "fuzz/fuzz_peers.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

bool Expected(const char* expression) { return expression && std::string(expression) == "tova_false"; }

void CheckLines(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const char* line = text.data() + at;
        const int32_t len = int32_t(end - at);
        // A delimiter of some boundary: a line that begins with two hyphens
        // names one, and is then a delimiter of its own prefix.
        if (len > 2 && line[0] == '-' && line[1] == '-') {
            const int32_t kind = MIME_BoundaryLineKind(line, len, line + 2, len - 2);
            if (kind != 1) abort();
        }
        int32_t before = 0, rest_len = 0;
        const char* rest = nullptr;
        const bool found = MIME_SplitOutsideQuotes(line, len, ';', &before, &rest, &rest_len);
        if (before < 0 || before > len || (found && before + 1 + rest_len != len) || (!found && rest_len != 0))
            abort();
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t count = data[0] & 15;
    if (size < 1 + count || size - 1 - count > 16384) return 0;
    if (!FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea))) return 0;
    const std::string body(reinterpret_cast<const char*>(data + 1 + count), size - 1 - count);
    FuzzSetAssertFilter(Expected);
    CheckLines(body);
    const TTankUsage before = FuzzTankUsage();
    {
        MIMEData tree{};
        if (MIMEData_Initialize(&tree)) {
            const std::string whole = FuzzMimeParse(&tree, body, false, false, nullptr, 0);
            const std::string pieces = FuzzMimeParse(&tree, body, false, false, data + 1, count);
            if (whole != pieces) {
                fprintf(stderr, "whole:\n%s\npieces:\n%s\n", whole.c_str(), pieces.c_str());
                abort();
            }
            MIMEData_Finalize(&tree);
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
