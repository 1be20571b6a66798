// The boundary between the control and a kernel: exports and host callbacks.
//
// The control, the kernels and the test hosts all include this one header so
// that the two sides cannot drift apart. A "long" of the interface is
// int32_t. The callback user value is pointer-sized because only the host
// that made it reads it back; values that cross as a long and stand for an
// object (window ids, certificate handles) are 32-bit ids of a handle table
// of the side that owns the object.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define SK3ATX_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define SK3ATX_EXPORT extern "C"
#endif

// A BSTR as it crosses the boundary: UTF-16 text preceded by its byte
// length, reached by the address of its first character.
using TAbiBstr = char16_t*;

// ---- Host callback table -------------------------------------------------

// Every slot takes the host's user value first and returns a 32-bit integer.
// Texts are zero-terminated ANSI (CP932) texts owned by the kernel for the
// length of the call. Out strings are addresses of TAbiBstr variables that the
// kernel owns afterwards (it converts and frees what the host stored).
using TCallbackUser = uintptr_t;

// Message-box answers of the dialog slots 0, 1, 3 and 17.
enum : int32_t {
    SK3ATX_ANSWER_OK = 0,
    SK3ATX_ANSWER_CANCEL = 1,
    SK3ATX_ANSWER_YES = 2,
    SK3ATX_ANSWER_NO = 3,
};

struct TCallbackProcs {
    int32_t (*NotifyShowMessageBox)(TCallbackUser, const char* message, const char* title, int32_t flags);  // 0
    int32_t (*NotifyJavaScriptConfirm)(TCallbackUser, const char* message);                                  // 1
    int32_t (*NotifyJavaScriptAlert)(TCallbackUser, const char* message);                                    // 2
    int32_t (*NotifyJavaScriptPrompt)(TCallbackUser, const char* message, const char* defaultValue, TAbiBstr* out);  // 3
    int32_t (*NotifyCookieRecieveConfirm)(TCallbackUser, const char* url);                                   // 4
    int32_t (*NotifyKeyIndicatorUpdate)(TCallbackUser);                                                      // 5
    int32_t (*NotifyCurrentURL)(TCallbackUser, const char* url);                                             // 6
    int32_t (*NotifyPageTitle)(TCallbackUser, const char* title);                                            // 7
    int32_t (*NotifyAddHTTPLog)(TCallbackUser, const char* log, int32_t type);                               // 8
    int32_t (*NotifyContentsProgressState)(TCallbackUser, int32_t state);                                    // 9
    int32_t (*NotifyBrowserError)(TCallbackUser, int32_t type, int32_t id, const char* url);                 // 10
    int32_t (*NotifySSLState)(TCallbackUser, int32_t state);                                                 // 11
    int32_t (*NotifyTelTo)(TCallbackUser, const char* number);                                               // 12
    int32_t (*NotifyMailTo)(TCallbackUser, const char* to, const char* cc, const char* subject, const char* body);  // 13
    int32_t (*NotifyAdjustCommOverloadEnd)(TCallbackUser, int32_t status);                                   // 14
    int32_t (*NotifyServerCertificationConfirm)(TCallbackUser, int32_t certificate);                         // 15
    int32_t (*NotifyCaptureFinished)(TCallbackUser, int32_t status, int32_t taskId);                         // 16
    int32_t (*NotifyHTTPAuthentication)(TCallbackUser, TAbiBstr* userId, TAbiBstr* password);                // 17
    int32_t (*NotifySetSoftkeyCaption)(TCallbackUser, int32_t softkey, const char* caption);                 // 18
    int32_t (*NotifyFileDownload)(TCallbackUser, const char* defaultName, TAbiBstr* path);                   // 19
    int32_t (*NotifyFileDownloadStatus)(TCallbackUser, const char* name, int32_t done, int32_t total);       // 20
    int32_t (*NotifyFileDownloadEnd)(TCallbackUser, const char* name, int32_t state);                        // 21
    int32_t (*NXHTMLExt_NotifyCurrentFocusedControl)(TCallbackUser, int32_t window);                         // 22
    int32_t (*NXHTMLExt_NotifyVibrateMode)(TCallbackUser, int32_t on);                                       // 23
    int32_t (*NXHTMLExt_NotifyNxStyleState)(TCallbackUser, int32_t style);                                   // 24
    int32_t (*NXHTMLExt_NotifyAnchorEvent)(TCallbackUser, int32_t type, const char* parameters);             // 25
    int32_t (*NXHTMLExt_NotifyAddLog)(TCallbackUser, const char* url, const char* log);                      // 26
    int32_t (*NXHTMLExt_NotifyStartFlashInputText)(TCallbackUser, const char* text, int32_t length, int32_t maxLength, int32_t flags);  // 27
    int32_t (*NXHTMLExt_NotifyFlashError)(TCallbackUser, int32_t id, int32_t level);                         // 28
    int32_t (*NXHTMLExt_NotifyAddNewWindow)(TCallbackUser, int32_t window, const char* title, const char* url);  // 29
    int32_t (*NXHTMLExt_NotifyDeleteWindow)(TCallbackUser, int32_t window);                                  // 30
    int32_t (*NXHTMLExt_NotifyChangeActiveWindow)(TCallbackUser, int32_t window);                            // 31
    int32_t (*NXHTMLExt_NotifyWindowCountOver)(TCallbackUser, int32_t* action, int32_t* window);             // 32
    int32_t (*NXHTMLExt_NotifyWindowClose)(TCallbackUser, int32_t* action);                                  // 33
    int32_t (*NXHTMLExt_NotifyWindowURL)(TCallbackUser, int32_t window, const char* title, const char* url); // 34
    int32_t (*NXHTMLExt_NotifyWindowReplace)(TCallbackUser, int32_t oldWindow, int32_t newWindow);           // 35
    int32_t (*PDF_NotifySearchResult)(TCallbackUser, int32_t result);                                        // 36
    int32_t (*PDF_NotifyDispStateChanged)(TCallbackUser);                                                    // 37
    int32_t (*PDF_NotifyDataStateChanged)(TCallbackUser);                                                    // 38
    int32_t (*PDF_NotifyNeedSearch)(TCallbackUser);                                                          // 39
    int32_t (*PDF_NotifyPDFPassword)(TCallbackUser, TAbiBstr* password);                                     // 40
    int32_t (*PDF_NotifySplashDisplayed)(TCallbackUser);                                                     // 41
    int32_t (*PDF_NotifyGetTemporaryPath)(TCallbackUser, TAbiBstr* path);                                    // 42
    int32_t (*PDF_NotifyLoadLocalDDF)(TCallbackUser, const char* ddfPath, TAbiBstr* pdfPath);                // 43
    int32_t (*NXHTMLExt_NotifyFeedbackKeyEvent)(TCallbackUser, int32_t key, int32_t pressed);                // 44
    int32_t (*NXHTMLExt_NotifyDefaultWindow)(TCallbackUser);                                                 // 45
    int32_t (*NXHTMLExt_NotifyBrowserCordinate)(TCallbackUser, int32_t width, int32_t height, int32_t attribute);  // 46
    int32_t (*NXHTMLExt_NotifyStartFlashInputTextUTF8)(TCallbackUser, const char* text, int32_t length, int32_t maxLength, int32_t flags);  // 47
};

inline constexpr int kCallbackSlotCount = 48;
static_assert(sizeof(TCallbackProcs) == kCallbackSlotCount * sizeof(void*), "the slot order is the interface");

// ---- Kernel exports --------------------------------------------------------

// Version ids of the eight kernel builds.
enum : int32_t {
    SK3ATX_KERNEL_BREK09_1ST = 172,
    SK3ATX_KERNEL_BREK08_2ND = 171,
    SK3ATX_KERNEL_BREK08_1ST = 170,
    SK3ATX_KERNEL_BREK07_2ND = 165,
    SK3ATX_KERNEL_BREK06_2ND = 164,
    SK3ATX_KERNEL_BREK05_2ND = 163,
    SK3ATX_KERNEL_BREK05_1ST = 162,
    SK3ATX_KERNEL_OLDEST = 161,
};

// Exported by every kernel: the version id of its generation.
using TKernel_GetActiveXVersion = int32_t (*)();
inline constexpr const char kExport_GetActiveXVersion[] = "GetActiveXVersion";

// ---- Control result codes ----------------------------------------------------

// What the control's members report; codes other than the control's own
// come from a kernel export unchanged.
enum : int32_t {
    SK3ATX_S_OK = 0,
    SK3ATX_ERROR_DLL_KERNEL_NOT_FOUND = 1,
    SK3ATX_ERROR_DLL_LOAD = 2,
    SK3ATX_ERROR_DLL_INITIALIZE = 3,
    SK3ATX_ERROR_DLL_NOT_INITIALIZED = 4,
    SK3ATX_ERROR_DLL_MUTEX = 5,
    SK3ATX_ERROR_BROWSER_RUNNING = 6,
    SK3ATX_ERROR_BROWSER_BOOT_FAILED = 7,
    SK3ATX_ERROR_BROWSER_INTERNAL = 8,
    SK3ATX_ERROR_BROWSER_NOT_STARTED = 9,
    SK3ATX_ERROR_HISTORY_NOT_FOUND = 10,
    SK3ATX_ERROR_CERT_INVALID_DATA = 11,
    SK3ATX_ERROR_CERT_DB_OPEN = 12,
    SK3ATX_ERROR_CERT_DB_FULL = 13,
    SK3ATX_ERROR_CERT_INVALID_TYPE = 14,
    SK3ATX_ERROR_CERT_INVALID_INDEX = 15,
    SK3ATX_ERROR_CERT_INVALID_HANDLE = 16,
    SK3ATX_ERROR_CERT_UNKNOWN = 17,
    SK3ATX_ERROR_ALREADY_ADJUSTING = 18,
    SK3ATX_ERROR_MEMALLOC = 19,
    SK3ATX_ERROR_UNKNOWN = 20,
    SK3ATX_ERROR_BROWSER_NO_DOCUMENT_DONE = 21,
    SK3ATX_ERROR_PANE_SRC_NOT_AVAILABLE = 22,
    SK3ATX_ERROR_CAPTURE_TASKS_TOO_MANY = 23,
    SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED = 24,
    SK3ATX_ERROR_BROWSER_BUSY = 25,
    SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE = 26,
};

// Status of a finished contents capture (callback slot 16).
enum : int32_t {
    SK3ATX_CAPTURE_OK = 0,
    SK3ATX_CAPTURE_CONTENTS_MEM_CRISIS = 3,
    SK3ATX_CAPTURE_CONTENTS_INTERNAL_ERR = 4,
    SK3ATX_CAPTURE_UNKNOWN = 5,
};

// End states of a communication-overload measurement (callback slot 14).
enum : int32_t {
    SK3ATX_COMM_OVL_OK = 0,
    SK3ATX_COMM_OVL_BROWSER_BUSY = 1,
    SK3ATX_COMM_OVL_INVALID_RESULT = 2,
    SK3ATX_COMM_OVL_ABORTED = 3,
    SK3ATX_COMM_OVL_COM_ERROR = 4,
};
