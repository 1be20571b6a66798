// Browser core: the inclusions of a page that the host is asked about first.
//
// The page depot class's content-request procedure is the browser's: an
// inclusion whose kind is in the pane's inclusion-query mask goes to the host
// as an inclusion command (code 1) and waits; any other is opened at once.
// The host's answer opens the request and hands the content to the waiting
// inclusion (aborted at once when the host said no, so the page sees a
// refused load end rather than one that never comes).
#pragma once

#include "tova/libwww/browser/tova_browser.h"

struct TPageDepot;

// The mask bit of an inclusion kind (0 image, 1 plug-in stream, 2 style
// sheet, 3 script, 4 object), 0 for any other kind.
uint32_t TBrowser_InclusionQueryBit(int32_t kind);
// The kinds the pane asks the host about: its window's inclusion-query mask
// (from preference 143) and the bits its page record adds.
uint32_t TBrowserPane_InclusionQueryMask(const TBrowserPane* pane);
// Sets a window's inclusion-query mask for the loads that start from now on.
void TBrowser_WindowSetQueryRequestInclMask(TBrowser* browser, TBrowserWindow* window, int32_t mask);

// The depot class's content-request procedure. Opened at once: the content
// module's result. Asked about: 0 with no content, the inclusion marked
// waiting for the host; -6 when the command cannot be posted.
int32_t TBrowser_InclusionRequestProc(TPageDepot* depot, TContentRequest* request, int32_t kind, tova_pix inclusion,
                                      int32_t extra, TContent** outContent);
// The continuation of code 1: 1, or 0 when the request could not be opened.
int32_t TBrowser_AnswerInclusionRequest(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
// The host's answer to a virus found (code 36): the pane's document (source
// 0) or the page's inclusions (source 1) get it and stop waiting for it.
void TBrowser_AnswerVirusDetected(const TBrowserCommand* command, const TBrowserReply* reply);
