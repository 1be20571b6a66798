// Download windows: a downloaded document laid out in an invisible window so
// that the inclusions it asks for are collected instead of loaded, for the
// caller to fetch itself through the operator downloader.
#pragma once

#include "package/brek/tova_bk2downloader.h"

#include "tova/libwww/browser/tova_browser.h"

enum : int32_t {
    TOVA_BK2DLWINDOW_ST_NONE = 0,
    TOVA_BK2DLWINDOW_ST_STARTED = 1,
    TOVA_BK2DLWINDOW_ST_DONE = 2,
};

struct TBK2DLWindow {
    TBK2Downloader* fDownloader;
    int32_t fState;
    tova_pix fNode;
    TBK2DLCont* fContainer;  // cleared when the container closes
    TBrowserWindow* fWindow;
    int32_t fCharset;  // -1 until the first inclusion query
    TContentRequest* fInclusions;  // fInclusionCount copies, in the order of the queries
    int32_t fInclusionCount;
    int32_t fInclusionCapacity;
    int32_t fResult;
    int32_t fError;
    uint32_t fSerial;  // the downloader's walks find a window again by it
    int32_t fBusy;     // inside a step: the browser window is not let go there
    tova_bool fClosePending;
};

int32_t TBK2Downloader_NewWindow(TBK2Downloader* downloader, TBK2DLCont* container, TBK2DLWindow** out_window);
int32_t TBK2DLWindow_Start(TBK2DLWindow* self);
int32_t TBK2DLWindow_Progress(TBK2DLWindow* self);
void TBK2DLWindow_Stop(TBK2DLWindow* self);
void TBK2DLWindow_Delete(TBK2DLWindow* self);
// -8 not started, -2 while the document loads, else the result stored at its end.
int32_t TBK2DLWindow_Result(const TBK2DLWindow* self);
int32_t TBK2DLWindow_Charset(const TBK2DLWindow* self);
int32_t TBK2DLWindow_InclusionCount(const TBK2DLWindow* self);
// No new reference; nil past the list.
TURLString TBK2DLWindow_NthInclusionURL(const TBK2DLWindow* self, int32_t n);
// Lets the invisible window go once its document is done; what it collected
// stays. From inside the window's own step it goes when the step ends.
void TBK2DLWindow_CloseWindow(TBK2DLWindow* self);

// The downloader's part: one step of every window (the least wait), and the
// windows its owners left when it goes.
int32_t TBK2Downloader_WindowsProgress(TBK2Downloader* downloader);
void TBK2Downloader_DeleteWindows(TBK2Downloader* downloader);
// For the host's command loop, which sees the commands of every window: a
// command of one of the downloader's windows (the key) is answered by that
// window, never by the host. The handler's value is the downloader.
tova_bool TBK2Downloader_IsWindowCommand(const TBrowserCommand* command, uintptr_t downloader);
int32_t TBK2Downloader_HandleWindowCommand(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                           TBrowserAnswer* answer);
