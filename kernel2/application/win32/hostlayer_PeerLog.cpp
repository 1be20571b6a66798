// Second-line host layer: the HTTP log and dump peers.
#include "application/win32/hostlayer_PeerLog.h"

#include "tova/libtova/memory/tova_memory.h"
#include "kernel/application/win32/sk3atx/net/sk3atx_HeaderLines.h"

namespace tova2 {
namespace {

THostCommLog gTova2_CommLog;

// A NUL-terminated copy from the kernel's memory, or nil when none can be had.
char* CopyText(const char* bytes, int32_t length)
{
    if (length < 0)
        length = 0;
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy)
        return nullptr;
    tova_mem_copy(copy, bytes, length);
    copy[length] = 0;
    return copy;
}

void ReadHeaderLine(char* line, int32_t length)
{
    if (tova_ss_iprefix_cs(line, length, "HTTP/")) {
        const auto* space = static_cast<const char*>(tova_mem_find(line, ' ', length));
        int32_t status = 0;
        if (space) {
            const char* rest = nullptr;
            int32_t rest_length = 0;
            tova_bool overflow = tova_false;
            status = tova_ss_parse_long(space + 1, int32_t(line + length - space - 1), &rest, &rest_length, 10,
                                        &overflow);
        }
        if (gTova2_CommLog.fAddStatus)
            gTova2_CommLog.fAddStatus(status);
        return;
    }
    // A line without ":" is all value, under an empty name.
    const char* name = "";
    const char* value = line;
    if (auto* colon = static_cast<char*>(tova_mem_find(line, ':', length))) {
        *colon = 0;
        name = line;
        value = colon + 1;
        if (*value == ' ')
            ++value;
    }
    if (gTova2_CommLog.fAddHeader)
        gTova2_CommLog.fAddHeader(name, value);
}

}  // namespace

void HostCommLog_Set(const THostCommLog* log) { gTova2_CommLog = log ? *log : THostCommLog{}; }

void HostCommLog_OpenRequest(const char* url, int32_t url_length, const char* header, int32_t header_length)
{
    if (gTova2_CommLog.fOpenRequest)
        gTova2_CommLog.fOpenRequest(url, url_length, header, header_length);
}

void HostCommLog_AddResponseData(const char* data, int32_t length)
{
    if (gTova2_CommLog.fAddResponseData)
        gTova2_CommLog.fAddResponseData(data, length);
}

}  // namespace tova2

using namespace tova2;

void tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(const char* header, int32_t length)
{
    HeaderLines_ForEach(header, length, [](const char* text, int32_t text_length) {
        char* line = CopyText(text, text_length);
        if (!line)
            return false;
        ReadHeaderLine(line, text_length);
        tova_std_memory_free(line);
        return true;
    });
}

void tovaNXHTMLLogNotifyHTTPAddPostDataPeer(const char* data, int32_t length)
{
    if (data && gTova2_CommLog.fAddPostData)
        gTova2_CommLog.fAddPostData(data, length);
}

void BREK2HTMLDebugDumpPeer(int32_t kind, const tova_slice* first, const tova_slice* second, const tova_slice* third)
{
    if (kind < 0 || kind > 2)
        return;
    const tova_slice* blocks[3] = {first, second, third};
    char* texts[3] = {};
    bool copied = true;
    for (int32_t k = 0; k <= kind; ++k) {
        texts[k] = blocks[k] && blocks[k]->s ? CopyText(blocks[k]->s, blocks[k]->len) : CopyText("", 0);
        copied = copied && texts[k];
    }
    if (copied) {
        if (kind == 0 && gTova2_CommLog.fDump1)
            gTova2_CommLog.fDump1(texts[0]);
        if (kind == 1 && gTova2_CommLog.fDump2)
            gTova2_CommLog.fDump2(texts[0], texts[1]);
        if (kind == 2 && gTova2_CommLog.fDump3)
            gTova2_CommLog.fDump3(texts[0], texts[1], texts[2]);
    }
    for (char* text : texts)
        if (text)
            tova_std_memory_free(text);
}
