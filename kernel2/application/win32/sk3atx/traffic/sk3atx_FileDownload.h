// Download to file: a content of a type the host registered as a helper
// command is saved to a file the desktop user chooses, one step per tick of
// the host window's timer 7, and then opened by the host when its type asks.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct THelperStream;

inline constexpr int32_t kDownloadType_SnippetCard = 10019;
inline constexpr int32_t kDownloadType_MailTemplate = 10008;

// End states of callback slot 21.
enum : int32_t { kDownloadEnd_Written = 0, kDownloadEnd_Failed = 1, kDownloadEnd_Aborted = 2 };

// What the step reads of the helper stream's content.
struct TDownloadContent {
    int32_t fType;         // MIME type id
    const char* fURL;      // lives until the stream is deleted
    int32_t fReceived;     // bytes so far
    int32_t fTotal;        // bytes announced
    tova_bool fComplete;
    tova_bool fIsHTTP;
    int32_t fHTTPStatus;
};

// What the step needs of the browser, the host window and the container.
struct TFileDownloadHost {
    void* fUser;
    int32_t (*fCommandNum)(void* user);
    // False when the stream has no content.
    tova_bool (*fContent)(void* user, THelperStream* stream, TDownloadContent* out);
    // The content's bytes (fTotal of them) while locked.
    const void* (*fLockData)(void* user, THelperStream* stream);
    void (*fUnlockData)(void* user, THelperStream* stream);
    void (*fDeleteStream)(void* user, THelperStream* stream);
    // The check procedure of a type in the download table: false refuses the
    // content (the check has shown the desktop user why).
    tova_bool (*fCheck)(void* user, THelperStream* stream, const TDownloadContent* content);
    // Slot 19: the chosen path into out (size bytes, "" for a cancel).
    void (*fAskTarget)(void* user, const char* defaultName, char* out, int32_t size);
    void (*fNotifyStatus)(void* user, const char* name, int32_t received, int32_t total);  // slot 20
    void (*fNotifyEnd)(void* user, const char* name, int32_t state);                       // slot 21
    void (*fKillTimer)(void* user);
    void (*fHandleFile)(void* user, const char* path, const char* url, int32_t type);
    // The communication log: the sizes of a saved content, or its record dropped.
    void (*fLogSizes)(void* user, int32_t size);
    void (*fDiscardLog)(void* user);
};

inline constexpr int32_t kDownload_PathSize = 1024;

struct CFileDownload {
    THelperStream* fStream;  // none: idle
    int32_t fTotal;
    int32_t fReceived;
    char fPath[kDownload_PathSize];  // empty until the container chose one
    int32_t fAbort;                  // set by AbortDownload
};

// Registers each type of the download table as a helper command type
// through `registerType`; 1 when every registration succeeded, else 0 at
// the earliest failure.
using TDownloadRegisterProc = tova_bool (*)(void* browser, int32_t type);
int32_t RegisterDownloadTypes(void* browser, TDownloadRegisterProc registerType);

// What HandleDownloadedFile needs of the host.
struct TDownloadedFileHost {
    void* fUser;
    void (*fLoadCard)(void* user, const char* path);                            // the snippet card reader
    void (*fStoreMailTemplate)(void* user, const char* path, const char* url);  // decorated-mail templates
    int32_t fZoomIndex;
    int32_t fFontSize4;  // the SetPrefFontSize4 value
    int32_t fWindowWidth;
    int32_t fWindowHeight;
    tova_bool (*fDefaultWindowSent)(void* user);
    // Display enlarged, callback slot 45, and the notice marked as sent.
    void (*fSendDefaultWindow)(void* user);
    // The first BREK05 handsets have no snippet-card viewer: a card is
    // stored and nothing more.
    tova_bool fNoCardViewer;
};
// Opens a saved file as its type asks; always 1.
int32_t HandleDownloadedFile(const char* path, const char* url, int32_t type, const TDownloadedFileHost* host);

void ResetFileDownload(CFileDownload* state);
// The timer-7 step.
void DownloadStep(CFileDownload* state, const TFileDownloadHost* host);
// Whether the type is in the download table.
bool IsDownloadType(int32_t type);
// The name proposed to the container: the file name of the URL path's last
// segment, "dl_file" when that is empty. Cut to fit `size` bytes.
void DefaultDownloadName(const char* url, char* out, int32_t size);
// True when the file was made (replacing one) with every byte written.
bool WriteDownloadFile(const char* path, const void* data, int32_t length);

}  // namespace tova2
