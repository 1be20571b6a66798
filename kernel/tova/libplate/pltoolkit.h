// Widget toolkit: the toolkit of a browser and its windows' contexts, for callers that keep no toolkit records.
//
// The host's start-up keeps a widget context record of its own
// (tova_plate.h) under the name the toolkit's record has in plpws.h, so it
// cannot see the toolkit's records; it reaches the toolkit through these,
// which name the records by their tags only.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

struct TPLToolkit;
struct TPL;

// Starts the browser's toolkit in the holder (as TPWSGlobalContext_New of
// plpws.h): new windows of the browser get their contexts and plates from
// it. False, the holder nil and nothing left, when memory is short.
tova_bool TPLToolkit_New(TPLToolkit** holder, TBrowser* browser);
void TPLToolkit_Delete(TPLToolkit** holder);
// From now on the browser's new windows get their contexts but no plates: for
// a host whose display record takes its own panes where the toolkit's takes
// plates, so that the core keeps drawing through the host's record.
void TPLToolkit_MakeContextsOnly(TBrowser* browser);

// A window's toolkit context, made in its one-word slot over the browser's
// toolkit: true, or false (the slot nil) when memory is short or no toolkit
// runs for the browser.
tova_bool TPLContext_New(TPL** slot, TBrowser* browser, TBrowserWindow* window);
// Finalises and frees the context; the slot is nil afterwards.
void TPLContext_Delete(TPL** slot);
// Nothing for an empty slot or terms that are not both positive.
void TPLContext_SetDrawMagnification(TPL** slot, int32_t numerator, int32_t denominator);
// The toolkit and the window a context was made for.
TPLToolkit* TPLContext_Toolkit(const TPL* context);
TBrowserWindow* TPLContext_Window(const TPL* context);
