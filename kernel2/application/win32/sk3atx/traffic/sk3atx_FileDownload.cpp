// Download to file.
#include "application/win32/sk3atx/traffic/sk3atx_FileDownload.h"

#include "kernel/application/win32/sk3atx/content/sk3atx_DownloadFile.h"
#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {
namespace {

constexpr char kDefaultName[] = "dl_file";
constexpr int32_t kDownload_ZoomNormal = 3;
// The download type table; its rows' checks are the host's (fCheck).
constexpr int32_t kDownloadTypes[] = {kDownloadType_SnippetCard};

void CopyCut(const char* text, int32_t length, char* out, int32_t size)
{
    if (size <= 0)
        return;
    if (length > size - 1)
        length = size - 1;
    tova_mem_copy(out, text, length);
    out[length] = 0;
}

// The name reported to the container: after the last "/" of the path.
const char* ReportedName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/')
            name = p + 1;
    return name;
}

// Ends the download: the stream gone, the record idle, timer 7 stopped.
void Drop(CFileDownload* state, const TFileDownloadHost* host)
{
    if (host->fDeleteStream)
        host->fDeleteStream(host->fUser, state->fStream);
    ResetFileDownload(state);
    if (host->fKillTimer)
        host->fKillTimer(host->fUser);
}

void End(const TFileDownloadHost* host, const char* name, int32_t endState)
{
    if (host->fNotifyEnd)
        host->fNotifyEnd(host->fUser, name, endState);
}

}  // namespace

int32_t RegisterDownloadTypes(void* browser, TDownloadRegisterProc registerType)
{
    for (const int32_t type : kDownloadTypes)
        if (!registerType || !registerType(browser, type))
            return 0;
    return 1;
}

void ResetFileDownload(CFileDownload* state) { *state = CFileDownload{}; }

int32_t HandleDownloadedFile(const char* path, const char* url, int32_t type, const TDownloadedFileHost* host)
{
    if (type == kDownloadType_SnippetCard && !host->fNoCardViewer) {
        if (host->fLoadCard)
            host->fLoadCard(host->fUser, path);
        // A card is made for the handset's own display: 100 %, font size 20,
        // 240 pixels wide and at least as high. Any other display is told
        // once to take the default window.
        const bool handsetDisplay = host->fZoomIndex == kDownload_ZoomNormal && host->fFontSize4 == 20 &&
                                    host->fWindowWidth == 240 && host->fWindowHeight >= 240;
        if (!handsetDisplay && host->fDefaultWindowSent && !host->fDefaultWindowSent(host->fUser) &&
            host->fSendDefaultWindow)
            host->fSendDefaultWindow(host->fUser);
    } else if (type == kDownloadType_MailTemplate) {
        if (host->fStoreMailTemplate)
            host->fStoreMailTemplate(host->fUser, path, url);
    }
    return 1;
}

bool IsDownloadType(int32_t type)
{
    for (const int32_t row : kDownloadTypes)
        if (row == type)
            return true;
    return false;
}

void DefaultDownloadName(const char* url, char* out, int32_t size)
{
    const char* p = nullptr;
    int32_t length = 0;
    DownloadFile_URLPath(url ? url : "", &p, &length);
    const char* end = p + length;
    // The file name of the last segment: after any "/", "\" or drive ":";
    // a "." that ends it goes with it.
    const char* name = p;
    for (const char* q = p; q < end; ++q)
        if (*q == '/' || *q == '\\' || *q == ':')
            name = q + 1;
    if (end > name && end[-1] == '.')
        --end;
    if (end == name)
        CopyCut(kDefaultName, int32_t(sizeof kDefaultName) - 1, out, size);
    else
        CopyCut(name, int32_t(end - name), out, size);
}

bool WriteDownloadFile(const char* path, const void* data, int32_t length)
{
    return DownloadFile_Write(path, data, length);
}

void DownloadStep(CFileDownload* state, const TFileDownloadHost* host)
{
    if (!state->fStream || (host->fCommandNum && host->fCommandNum(host->fUser) >= 1))
        return;
    if (state->fAbort) {
        Drop(state, host);
        End(host, "", kDownloadEnd_Aborted);
        return;
    }
    TDownloadContent content{};
    if (!host->fContent || !host->fContent(host->fUser, state->fStream, &content)) {
        // The browser dropped the content itself: nothing can be saved.
        Drop(state, host);
        End(host, "", kDownloadEnd_Failed);
        return;
    }
    if (IsDownloadType(content.fType) && host->fCheck && !host->fCheck(host->fUser, state->fStream, &content)) {
        // The container hears of the end and the timer stops, rather than a
        // download that vanishes with its progress shown and timer 7 running.
        Drop(state, host);
        End(host, "", kDownloadEnd_Failed);
        return;
    }
    if (!state->fPath[0]) {
        char name[kDownload_PathSize];
        DefaultDownloadName(content.fURL, name, int32_t(sizeof name));
        char answer[kDownload_PathSize] = {};
        if (host->fAskTarget)
            host->fAskTarget(host->fUser, name, answer, int32_t(sizeof answer));
        answer[sizeof answer - 1] = 0;
        if (!answer[0]) {
            // A cancel ends the download as an abort does: the container
            // that shows its progress learns that it is over.
            Drop(state, host);
            End(host, "", kDownloadEnd_Aborted);
            return;
        }
        CopyCut(answer, tova_strlen(answer), state->fPath, int32_t(sizeof state->fPath));
    }
    char name[kDownload_PathSize];
    CopyCut(ReportedName(state->fPath), tova_strlen(ReportedName(state->fPath)), name, int32_t(sizeof name));
    if (host->fNotifyStatus)
        host->fNotifyStatus(host->fUser, name, content.fReceived, content.fTotal);
    if (!content.fComplete) {
        state->fReceived = content.fReceived;
        state->fTotal = content.fTotal;
        return;
    }
    if (content.fReceived != content.fTotal) {
        if (host->fDiscardLog)
            host->fDiscardLog(host->fUser);
        Drop(state, host);
        End(host, name, kDownloadEnd_Failed);
        return;
    }
    const void* data = host->fLockData ? host->fLockData(host->fUser, state->fStream) : nullptr;
    const bool written = data && WriteDownloadFile(state->fPath, data, content.fTotal);
    if (host->fUnlockData)
        host->fUnlockData(host->fUser, state->fStream);
    char path[kDownload_PathSize];
    char url[kDownload_PathSize];
    CopyCut(state->fPath, tova_strlen(state->fPath), path, int32_t(sizeof path));
    const char* contentURL = content.fURL ? content.fURL : "";
    CopyCut(contentURL, tova_strlen(contentURL), url, int32_t(sizeof url));
    const int32_t type = content.fType;
    const int32_t received = content.fReceived;
    if (host->fDeleteStream)
        host->fDeleteStream(host->fUser, state->fStream);
    state->fStream = nullptr;
    End(host, name, written ? kDownloadEnd_Written : kDownloadEnd_Failed);
    if (host->fKillTimer)
        host->fKillTimer(host->fUser);
    if (host->fHandleFile)
        host->fHandleFile(host->fUser, path, url, type);
    ResetFileDownload(state);
    if (host->fLogSizes)
        host->fLogSizes(host->fUser, received);
}

}  // namespace tova2
