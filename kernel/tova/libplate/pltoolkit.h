// Widget toolkit: the toolkit of a browser and its windows' contexts, for callers that keep no toolkit records.
//
// The host's start-up keeps a widget context record of its own
// (tova_plate.h) under the name the toolkit's record has in plpws.h, so it
// cannot see the toolkit's records; it reaches the toolkit through these,
// which name the records by their tags only.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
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
// The built-in default style becomes the classes' style (as
// TPWSGlobalContext_SetDefaultStyle of plpws.h): their edges, scroll-bar
// widths, draw type and skins. False when in use already or unreadable.
tova_bool TPLToolkit_UseDefaultStyle(TPLToolkit* toolkit);

// The host's start-up settings (as a TPWSSettings record of plpws.h
// applied): the focus frame's width, colour and line style, the pane and
// inline-frame scroll-bar widths, the text limit, the lines a list entry may
// take and the file select's button caption (none keeps the toolkit's).
struct TPLHostSettings {
    int32_t fFocusWidth;
    int32_t fFocusColor;
    int32_t fFocusStyle;
    int32_t fPaneBarWidth;
    int32_t fInlineFrameBarWidth;
    int32_t fTextLimit;
    int32_t fListEntryLines;
    const char* fCaption;
};
void TPLToolkit_ApplyHostSettings(TPLToolkit* toolkit, const TPLHostSettings* settings);
// The configuration value of an index of plcontext.h, and the caption.
int32_t TPLToolkit_ConfigValue(const TPLToolkit* self, int32_t index);
const char* TPLToolkit_SelectCaption(const TPLToolkit* self);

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

// The core's form controls of a host that keeps its own panes become the
// toolkit's components: the control words of the record the core calls (43
// to 52 and 58) are replaced with the toolkit's, and the record as it was
// is what the components draw through. False without a toolkit or record.
// The release stops the words making components for the browser.
struct TAWSInterface;
tova_bool TPLToolkit_TakeControls(TBrowser* browser, TAWSInterface* coreRecord);
void TPLToolkit_ReleaseControls(TBrowser* browser);

// The host's editor of the text components: called with begin true when a
// field takes the focus (nonzero: it edits the field now) and false when it
// lets go (nonzero: the edit ended). A component is named by its display
// word. Nil removes the editor.
using TPLHostEditProc = int32_t (*)(void* user, void* component, tova_bool begin);
void TPLToolkit_SetHostEditor(TBrowser* browser, TPLHostEditProc proc, void* user);
// What the editor needs of a text component: its kind (0 text, 1 password,
// 10 multi-line), character limit, state, input mode, alignment, font, the
// host pane it is drawn in and its rectangle there, magnification applied.
struct TPLHostEdit {
    int32_t fType;
    int32_t fMaxLength;
    tova_bool fDisabled;
    tova_bool fReadOnly;
    int32_t fInputMode;
    tova_bool fRightAligned;
    void* fFont;
    void* fHostPane;
    TRect fRect;
};
tova_bool TPLToolkit_ReadHostEdit(void* component, TPLHostEdit* out);
// The field's value (which 0) or input format (1) copied with a zero into
// `out` when `size` leaves room; its length, or -1 when it has none.
int32_t TPLToolkit_CopyHostEditText(void* component, int32_t which, char* out, int32_t size);
// The edited text becomes the field's value, redrawn; false without memory.
tova_bool TPLToolkit_SetEditedValue(void* component, const char* text, int32_t length);

// The host's file selection of the file-select components: called as one
// is activated (by the select key on a focused one or the pointer on its
// button), named by its display word; nonzero when a selection runs on for
// the host to end. The host hands the user's choice to
// TPLToolkit_ChooseFile. Nil removes it.
using TPLHostFileSelectProc = int32_t (*)(void* user, void* component);
void TPLToolkit_SetHostFileSelect(TBrowser* browser, TPLHostFileSelectProc proc, void* user);
// The host pane a component is drawn in, nil for none.
void* TPLToolkit_HostPaneOf(void* component);
// The file select's chosen path copied with a zero into `out` when `size`
// leaves room; its length, or -1 for a component that is no file select.
int32_t TPLToolkit_CopyChosenPath(void* component, char* out, int32_t size);
// The file the user chose becomes the file select's: its path what is shown
// and sent, the bytes read as it was chosen what the form uploads. False
// for no file select, or without memory (the component unchanged).
tova_bool TPLToolkit_ChooseFile(void* component, const char* path, const char* bytes, int32_t length);

// A key of the host's window (the core's key code), pressed or released:
// true when a component being edited other than a text field (an open
// choice, a list box) took it, which the page then must not see.
tova_bool TPLToolkit_TakeHostKey(TBrowser* browser, tova_bool press, int32_t key, int32_t modifiers);
// Draws the open drop-down list of a choice in the host's pane over what
// the page painted there, in the drawing context the page painted with.
void TPLToolkit_DrawHostOverlay(TBrowser* browser, void* hostPane, void* dc);
