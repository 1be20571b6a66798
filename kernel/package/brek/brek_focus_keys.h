// Operator glue: keys for the PDF viewer it holds, and the notice of focus moves.
#pragma once

#include "package/brek/brek_pdf.h"
#include "tova/libwww/browser/tova_browser.h"

// The viewer's key handler: arrows scroll the view by one step (never before
// the start), Page Up and Page Down turn the page. 1 when the key was used.
inline constexpr int32_t kPDFViewer_ScrollStep = 16;
int32_t OperatorGlue_PDFViewerKey(TPDFViewer* viewer, int32_t key, int32_t repeat, int32_t keyFlags);
// The browser's PDF viewer plug-in, when one shows a document, takes Page Up
// and Page Down: one page back or on. 1 when the key was used.
int32_t OperatorGlue_BrowserPDFViewerKey(TBrowser* browser, int32_t key);

// The glue's notice that the focus moved to a pane of a page window.
void OperatorGlue_NotifyFocusPane(TBrowser* browser, TBrowserPane* pane);
// The pane of the last notice (none before one) and the number of notices.
TBrowserPane* OperatorGlue_LastFocusPane();
int32_t OperatorGlue_FocusNoticeCount();
