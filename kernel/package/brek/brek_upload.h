// Operator extensions: what file inputs ask of the operator (upload budget, restriction check, upload error) and pane selection notices.
#pragma once

#include <cstdint>

#include "tova/libwww/browser/tova_browser.h"

// The total bytes of the files already chosen in the form of the focused
// file input of a page window: the lengths of the files that the form's file
// controls name (the focused input's own too: its chooser takes it off); 0
// when no page input has the focus. A total a test set (not negative) stands
// in for the form's.
int32_t OperatorUpload_FormFilesTotal(TBrowser* browser, TBrowserPane* pageWindow);
void OperatorUpload_SetFormFilesTotal(int32_t total);
// Nonzero when a file's bytes may be sent. The stand-in passes every file
// unless a test marks files starting with a prefix as restricted.
int32_t OperatorUpload_MayBeSent(const void* data, int32_t length);
void OperatorUpload_SetRestrictedPrefix(const char* prefix);  // nil: none
// The upload-error flag: set when a chosen file could not be read; the end
// of an upload reports it (UI text 157, title "Exception") and clears it.
void OperatorUpload_SetError();
tova_bool OperatorUpload_HasError();
// Ends an upload: true when the error was reported (the message went to `show`).
tova_bool OperatorUpload_End(int32_t language, void (*show)(const char* text, const char* title, int32_t flags));
// The operator client's end of a load: a form upload that met an unreadable
// file reports it through the host's message box (the flag is set only while
// a form's file values are read, so every other load passes by).
struct CBrowserGlue;
tova_bool OperatorUpload_OnLoadEnd(CBrowserGlue* glue);

// The operator extensions are told which pane the toolkit selected, or which lost the selection.
void OperatorPane_NotifySelection(TBrowserPane* pane, tova_bool selected);
TBrowserPane* OperatorPane_Selected();
