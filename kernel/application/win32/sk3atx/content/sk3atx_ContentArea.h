// Host layer: what the content area (capture and its two renderers) keeps
// during one run of the core.
#pragma once

#include "package/brek/brek_clipa.h"
#include "package/brek/brek_clipaimages.h"
#include "package/brek/brek_mailbox.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"

struct CGlueWindow;
struct CPane;

enum : int32_t {
    kCaptureKind_None = 0,
    kCaptureKind_Page = 1,
    kCaptureKind_Card = 2,
    kCaptureKind_PDF = 3,
    kCaptureKind_Mail = 4,
};
enum : int32_t { kCapture_OK = 0, kCapture_NoBitmap = 5 };
inline constexpr int32_t kCapture_Countdown = 8;
inline constexpr int32_t kCapture_RenderOffset = 2000;

// One GetContentsCapture request; tank memory, in the capture list.
struct TCaptureTask {
    CGlueWindow* fWindow;  // the window that loads the page (in viewer mode, the card)
    CPane* fPane;          // its drawing pane
    int32_t* fBitmap;      // the host's bitmap handle variable
    int32_t fId;
    int32_t fRendered;
    TKernelText fURL;
    uint32_t fStartTick;
    int32_t fCountdown;
    int32_t fViewerMode;
    TCaptureTask* fNext;
};

// The capture inside the host's window.
struct TCaptureState {
    int32_t fKind;
    CGlueWindow* fWindow;  // kinds 1, 2, 4
    CPane* fPane;
    THostWindow fPDFWindow;  // kind 3
    THostWindow fOverlay;
    THostWindow fHost;
    int32_t fLastY;
    int32_t fPDFPage;  // the viewer's drawing state saved for kind 3
    int32_t fPDFScale;
};

struct TContentArea {
    TCaptureTask* fTasks;  // the background captures, newest first
    int32_t fNextTaskId;
    int32_t fStepping;      // a step runs (a host callback may re-enter)
    TCaptureState fCapture;  // the capture inside the host's window
    TMailViewer fMailViewer;  // the mail viewer (kind 4) or the card's viewer (kind 2)
    TClipaRecord* fCardRecord;  // the tank's, nil until a card is shown
};
