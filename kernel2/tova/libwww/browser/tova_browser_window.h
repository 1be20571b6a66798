// Browser windows: one top-level browsing context each, a tree of panes under
// one root pane, a history, the settings every pane copies, the ring of the
// windows of its class, and the document-progress accounting behind the
// host's document and progress notices.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"

#include <climits>

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TBrowserPaneClass;
struct TBrowserWindow;
struct TBrowserWindowClass;

// An action event prepared by the host: its kind (2 a key event, 4106
// Enter in a text field, 4107 a file button), the pane it names (none: the
// window's focused pane), the key and the form input's identifier.
inline constexpr int32_t TBROWSER_ACTION_KEY = 2;
struct TBrowserActionEvent {
    int32_t fKind;
    TBrowserPane* fPane;
    int32_t fKey;
    int32_t fInputId;
};

// The document a pane shows, as far as the markup utilities read it.
struct TBrowserDocument {
    TString fBaseURL;          // nil when none
    int32_t fCharSet;          // the set the document declared or arrived in, -1 none
    int32_t fInternalCharSet;  // the set its text is kept in
};

// Word A of the settings.
enum : uint32_t {
    TOVA_SETTINGS_MAG = 0x1,
    TOVA_SETTINGS_TEXT_MAG = 0x2,
    TOVA_SETTINGS_FIT = 0x4,
    TOVA_SETTINGS_NO_TABLES = 0x8,
    TOVA_SETTINGS_NO_EMBEDS = 0x10,
    TOVA_SETTINGS_NO_FRAMES = 0x20,
    TOVA_SETTINGS_PREF_OFF = 0x40,
    TOVA_SETTINGS_NO_WRAP = 0x80,
    TOVA_SETTINGS_NO_KINSOKU = 0x100,
    TOVA_SETTINGS_SEND_COOKIES = 0x200,
    TOVA_SETTINGS_SEND_REFERER = 0x400,
};
// Word B of the settings.
enum : uint32_t {
    TOVA_SETTINGS_NO_IMAGES = 0x1,
    TOVA_SETTINGS_NO_ALT_RECT = 0x2,
    TOVA_SETTINGS_NO_ANIMATION = 0x4,
    TOVA_SETTINGS_STYLE_OFF = 0x1F8,
    TOVA_SETTINGS_SCRIPT_OFF = 0x600,
    TOVA_SETTINGS_AUTO_FOCUS = 0x800,
};
inline constexpr int32_t TOVA_MAG_ONE = 256;

struct TBrowserWindowSettings {
    uint32_t fFlagA;
    uint32_t fFlagB;
    int32_t fMag;
    int32_t fTextMag;
    int32_t fImageMag;
    int32_t fTableLayout;
    int32_t fImageLoadBound;
    int32_t fPrefValue;
    uint32_t fQueryMask;
};

// The preferences a window takes its settings from, and which of them an
// inheriting window takes from the window it inherits instead.
enum : uint32_t {
    TOVA_INHERIT_MAG = 0x1,
    TOVA_INHERIT_TEXT_MAG = 0x2,
    TOVA_INHERIT_FIT = 0x4,
    TOVA_INHERIT_TABLES = 0x8,
    TOVA_INHERIT_IMAGES = 0x10,
    TOVA_INHERIT_ALT_RECT = 0x20,
    TOVA_INHERIT_ANIMATION = 0x40,
    TOVA_INHERIT_STYLE = 0x80,
    TOVA_INHERIT_SCRIPT = 0x100,
    TOVA_INHERIT_AUTO_FOCUS = 0x200,
    TOVA_INHERIT_EMBEDS = 0x400,
    TOVA_INHERIT_TABLE_LAYOUT = 0x800,
    TOVA_INHERIT_QUERY_MASK = 0x1000,
    TOVA_INHERIT_IMAGE_MAG = 0x2000,
    TOVA_INHERIT_IMAGE_BOUND = 0x4000,
    TOVA_INHERIT_BROWSING_MODE = 0x8000,
    TOVA_INHERIT_COOKIES = 0x20000,
    TOVA_INHERIT_REFERER = 0x40000,
};
enum : uint32_t { TOVA_INHERIT2_WRAP = 0x1, TOVA_INHERIT2_KINSOKU = 0x2 };
struct TBrowserWindowDefaults {
    TBrowserWindowSettings fSettings;  // flags and values as the preferences give them
    int32_t fBrowsingMode;
    uint32_t fInheritMask;
    uint32_t fInheritMask2;
    tova_bool fWindowFlag4;  // the setting behind window flag 0x4
};

// State bits of a progress record.
enum : int32_t { TOVA_PROGRESS_CONTENT = 0x1, TOVA_PROGRESS_PAGEMAKER = 0x2, TOVA_PROGRESS_FINISHED = 0x7 };
struct TBrowserProgressInfo {
    int32_t fState;
    int32_t fCounters[2];
    int32_t fDeclaredCount;
    int32_t fDeclaredReceived;
    int32_t fDeclaredTotal;
    int32_t fUndeclaredCount;
    int32_t fUndeclaredReceived;
    int32_t fPercent;
};
static_assert(sizeof(TBrowserProgressInfo) == 9 * sizeof(int32_t));

using TBrowserWindowHookProc = tova_bool (*)(TBrowserWindow* window);
using TBrowserWindowTidyProc = void (*)(TBrowserWindow* window);
using TBrowserWindowFocusProc = void (*)(TBrowserWindow* window, TBrowserPane* pane);
using TBrowserWindowTickProc = tova_bool (*)(TBrowserWindow* window);
using TBrowserWindowSumProc = void (*)(TBrowserWindow* window, TBrowserProgressInfo* record);

struct TBrowserWindowClass {
    TBrowserPaneClass* fPaneClass;
    TBrowserHistoryClass fHistoryClass;  // the histories of the class's windows
    TVisitedStore fVisited;
    TBrowserWindow* fBrowserWindow;  // the ring's head
    int32_t fWords[3];               // the third: the document size limit, -1 none
    int32_t fRecordSize;
    TBrowserWindowHookProc fInit;
    TBrowserWindowTidyProc fTidy;
    TBrowserWindowFocusProc fFocusChange;
    TBrowserWindowTickProc fProgressTick;
    TBrowserWindowSumProc fProgressSum;
};

enum : uint32_t {
    TOVA_BRWIN_FLAG_NO_PROGRESSIVE = 0x2,
    TOVA_BRWIN_FLAG_4 = 0x4,
    TOVA_BRWIN_FLAG_VIEWER = 0x8,
    TOVA_BRWIN_FLAG_READING = 0x10,
    TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE = 0x40,
    TOVA_BRWIN_FLAG_REQUEST_BIT30 = 0x80,
};
inline constexpr int32_t TOVA_BRWIN_MAX_PANES = 32;
inline constexpr int32_t TOVA_BRWIN_MAX_DEPTH = 10;
inline constexpr int32_t TBROWSER_IMAGE_KEEP_NONE = INT32_MIN;

using TBrowserWindowPanesProgressProc = int32_t (*)(TBrowser* browser, TBrowserWindow* window);
inline constexpr uint32_t TBROWSER_WINDOW_PROGRESSING = 0x20;

struct TBrowserWindow {
    // What the browser's main loop and commands read of a window until the
    // window API (new, delete, the panes' progress) is wired to it.
    TBrowserWindow* fNext;
    void* fHolder;  // the host's holder of the window
    TDisplayHandle fFrame;
    TDisplayHandle fPane;
    int32_t fProgressiveDisplayMode;
    uint32_t fFlags;        // 0x20 progressing
    int32_t fHostWindowId;  // window word 13
    int32_t fProgress[2];
    int32_t fHistoryMoveMark;
    int32_t fUnloadAnswer;
    int32_t fUnloadRuns;
    int32_t fHistoryMoves;
    intptr_t fHistoryAnswer;
    TBrowserWindowPanesProgressProc fPanesProgress;
    int32_t (*fSafePanesProgress)(TBrowser* browser, TBrowserWindow* window);

    TBrowserWindowClass* fClass;
    uint32_t fWindowFlag;
    TBrowserWindowSettings fSettings;
    const TBrowserDisplayInterface* fDisplay;
    const TAWSDisplayProcs* fAWSDisplay;  // the host's drawing procedures; nil draws nothing
    const void* fEmbed;
    void* fAWSWindow;
    int32_t fPaneCount;
    int32_t fMaxPanes;
    int32_t fMaxDepth;
    TBrowser* fBrowser;
    TBrowserWindow* fRingNext;
    TBrowserPane* fRootPane;
    TBrowserHistory fHistory;
    TBrowserPane* fPaneRef[2];
    TBrowserPane* fFocusedPane;
    TBrowserPane* fSelectionPane;
    TBrowserPane* fSelectedPane;
    int32_t fDocumentReadingCount;
    int32_t fDocumentProgressCount;
    int32_t fDocumentSizeLimit;
    int32_t fImageKeepLimit;  // the decoded images kept; TBROWSER_IMAGE_KEEP_NONE: none set
    char* fTexts[2];
    TBrowserProgressInfo fProgressInfo;
    tova_pix fLocalParams;
    int32_t fBrowsingMode;
    int32_t fDebugURLList;  // the number of URLs logged, none at tidy
    tova_bool fTidying;     // posts nothing that would outlive the window

    // What the saved pages and the operator glue read of a window until the
    // window's settings and events are wired to them.
    tova_bool fViewer;    // a viewer window shows no page of its own
    uint32_t fSettingsA;  // 0x10: embedded objects disabled
    uint32_t fSettingsB;  // 0x1: images hidden; 0x20 and 0x400 as the window's settings say
    TBrowserActionEvent fLastAction;
    int32_t fLastAccessKey;
    int32_t fAborts;
};

// Viewer windows: the window record and then these words.
struct TBrowserViewerWindow {
    TBrowserWindow fWindow;
    uint32_t fViewerDisplayFlags;
    int32_t fViewerPosition;
};

// The visited-link store's result (0 on failure).
tova_bool TBrowserWindowClass_Initialize(TBrowserWindowClass* self, TBrowserPaneClass* pane_class,
                                         int32_t visit_value);
void TBrowserWindowClass_Finalize(TBrowserWindowClass* self);

// What the browser's preferences give a new window.
void TBrowserWindow_SetDefaults(TBrowserWindowDefaults* defaults);
// The same from the preference copy's 145 values (the browsing mode stays).
void TBrowserWindow_DefaultsFromPref(TBrowserWindowDefaults* defaults, const int32_t* values);
// Browser flag: every load result is reported, quiet ones too.
inline constexpr uint32_t TBROWSER_FLAG_ALL_LOAD_RESULTS = 0x8;

TBrowserWindow* TBrowserWindow_New(TBrowserWindowClass* cls, TBrowser* browser, void* host_window,
                                   TDisplayHandle window_handle, TDisplayHandle pane_handle, TBrowserWindow* inherit,
                                   int32_t slot);
void TBrowserWindow_Delete(TBrowserWindow* self);
// An ordinary window over the host's value a, window b and pane c; none
// unless all three are given.
TBrowserWindow* TBrowser_WindowNew(TBrowser* browser, void* a, TDisplayHandle b, TDisplayHandle c);
// The browser's pane class with its preallocated records, and its ordinary
// and viewer window classes; 0 without memory (nothing made then).
tova_bool TBrowser_InitializeWindowClasses(TBrowser* browser);
// Deletes the windows left in both classes first.
void TBrowser_FinalizeWindowClasses(TBrowser* browser);

TBrowserPane* TBrowserWindow_ResolveTarget(TBrowserWindow* self, TBrowserPane* pane, TFixedString name);
TBrowserPane* TBrowserWindow_FrameScope(TBrowserWindow* self, TBrowserPane* pane);
TBrowserPane* TBrowserWindow_ParentFrame(TBrowserWindow* self, TBrowserPane* pane);
TBrowserPane* TBrowserWindow_NextFrame(TBrowserWindow* self, TBrowserPane* pane, tova_bool inside);
TBrowserPane* TBrowserWindow_PrevFrame(TBrowserWindow* self, TBrowserPane* pane, tova_bool inside);
tova_bool TBrowserWindow_HasNextFrame(TBrowserWindow* self, tova_bool inside);
tova_bool TBrowserWindow_SelectPane(TBrowserWindow* self, TBrowserPane* pane);
// 1 when a parent frame took the focus.
tova_bool TBrowserWindow_FocusParentFrame(TBrowserWindow* self);
// The focus move's result; 0 when there is no other frame.
tova_bool TBrowserWindow_FocusNextFrame(TBrowserWindow* self, tova_bool inside);
tova_bool TBrowserWindow_FocusPrevFrame(TBrowserWindow* self, tova_bool inside);
void TBrowserWindow_DispatchKeyToFocus(TBrowserWindow* self, const void* key_event);
void TBrowserWindow_SetSelectionPane(TBrowserWindow* self, TBrowserPane* pane);

// The exports over the frame moves: outside inline-frame scopes, and their
// "Split" twins inside them. A search starts from the pane given (none: the
// window's focused pane); selecting a pane wakes the browser when it worked.
tova_bool TBrowser_WindowParentFrame(TBrowser* browser, TBrowserWindow* window);
TBrowserPane* TBrowser_WindowSearchParentFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane = nullptr);
tova_bool TBrowser_WindowHasNextFrame(TBrowser* browser, TBrowserWindow* window);
tova_bool TBrowser_WindowNextFrame(TBrowser* browser, TBrowserWindow* window);
tova_bool TBrowser_WindowPrevFrame(TBrowser* browser, TBrowserWindow* window);
TBrowserPane* TBrowser_WindowSearchNextFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane = nullptr);
TBrowserPane* TBrowser_WindowSearchPrevFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane = nullptr);
tova_bool TBrowser_WindowHasNextSplitFrame(TBrowser* browser, TBrowserWindow* window);
tova_bool TBrowser_WindowNextSplitFrame(TBrowser* browser, TBrowserWindow* window);
tova_bool TBrowser_WindowPrevSplitFrame(TBrowser* browser, TBrowserWindow* window);
TBrowserPane* TBrowser_WindowSearchNextSplitFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane = nullptr);
TBrowserPane* TBrowser_WindowSearchPrevSplitFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane = nullptr);
tova_bool TBrowser_WindowSelectPane(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane);
// These wake the browser after the change.
void TBrowser_WindowSetMag(TBrowser* browser, TBrowserWindow* window, int32_t a, int32_t b);
void TBrowser_WindowSetTextMag(TBrowser* browser, TBrowserWindow* window, int32_t a, int32_t b);
void TBrowser_WindowSetImageMag(TBrowser* browser, TBrowserWindow* window, int32_t a, int32_t b);

void TBrowserWindow_SetMag(TBrowserWindow* self, int32_t a, int32_t b);
void TBrowserWindow_SetTextMag(TBrowserWindow* self, int32_t a, int32_t b);
void TBrowserWindow_SetImageMag(TBrowserWindow* self, int32_t a, int32_t b);

enum : uint32_t { TOVA_DOCPROGRESS_QUIET = 0x1, TOVA_DOCPROGRESS_PASS = 0x2, TOVA_DOCPROGRESS_NO_RESULT = 0x4 };
void TBrowserWindow_AddDocProgress(TBrowserWindow* self, int32_t n, TBrowserPane* pane, TContent* content,
                                   uint32_t flags);
void TBrowserWindow_SumPaneProgress(TBrowserWindow* self, TBrowserProgressInfo* record);
void TBrowserProgressInfo_SetComplete(TBrowserProgressInfo* record);
void TBrowserProgressInfo_AddContent(TBrowserProgressInfo* record, const TContent* content);
tova_bool TBrowserWindow_ProgressTick(TBrowserWindow* self);

}  // namespace tova2
