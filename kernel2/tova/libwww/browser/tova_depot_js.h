// The script engine's page procedures as the depot calls them: the class
// record the browser fills once at its start (the depot module of the DOM
// binding's engine), the event handlers compiled with the scope chain of
// their element, their end and result, and the housekeeping of a page's
// binding. The browser's editor preference record, with its two style hooks
// and the formatting stay times, is filled at the same start.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_depot_script.h"

struct TJSThread;

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TPageEditor;
struct TElementStyleView;
struct TDOMPageScriptEngine;
struct TDOMScriptEngine;
struct TPageOutline;

// ---- Editor preferences ----------------------------------------------------------------------
struct TPageEditorPref;
using TPageEditorStyleHook = int32_t (*)(const TPageEditorPref* pref, TPageEditor* editor,
                                         const TElementStyleView* style);
// The layout tree's fPref: six words (the first the flags word), the two
// hooks, the formatting budgets in milliseconds, two spare words.
struct TPageEditorPref {
    uint32_t fFlags;
    intptr_t fWords[5];
    TPageEditorStyleHook fPosition;
    TPageEditorStyleHook fVisibility;
    int32_t fEditorMaxStayTimeFG;
    int32_t fEditorMaxStayTimeBG;
    intptr_t fSpare[2];
};
inline constexpr int32_t TOVA_EDITOR_DEFAULT_STAY_TIME = 100;

void TPageEditorPref_Initialize(TPageEditorPref* pref);
// "static" (113) and "visible" (138) for a page of a compact-mode window
// whose document has no base URL; otherwise the style's own.
int32_t TPageEditorPref_Position(const TPageEditorPref* pref, TPageEditor* editor, const TElementStyleView* style);
int32_t TPageEditorPref_Visibility(const TPageEditorPref* pref, TPageEditor* editor, const TElementStyleView* style);

// ---- The class record ------------------------------------------------------------------------
// The depot module of the page script engine (first, as the depot sees it)
// and the engine instance with its binding class, made by slot 64.
struct TDepotJSClass;
inline constexpr int32_t TOVA_DEPOTJS_PROCEDURES = 18;  // slots 64 to 81

// Fills the record from the one table of slots 64 to 81 (two zero words,
// the browser, a zero word, the procedures) and installs the engine's page
// procedures for the depot's scripts.
void TDepotJS_InitClass(TDepotJSClass* cls, TBrowser* browser);
// A record filled for the browser, its engine not made yet (slot 64 makes
// it); nil when memory runs out. Its deletion finalizes the engine.
TDepotJSClass* TDepotJS_NewClass(TBrowser* browser);
void TDepotJS_DeleteClass(TDepotJSClass* cls);
// The browser's record, made, filled and added to its depot class; 0 (with
// nothing left) when memory runs out. Its release finalizes the engine.
tova_bool TDepotJS_NewBrowserClass(TBrowser* browser);
void TDepotJS_DeleteBrowserClass(TBrowser* browser);
// The depot module inside the record.
TPageDepotModule* TDepotJS_Module(TDepotJSClass* cls);
TDOMScriptEngine* TDepotJS_Engine(TDepotJSClass* cls);

// The page binding behind an active depot module state; nil before slot 70.
TDOMPageScriptEngine* TDepotJS_Binding(TPageScriptEngine* state);

// ---- Handlers --------------------------------------------------------------------------------
// The handler of the record's listener as a started call of a function on a
// new thread: the text (nil: `function` gains a reference) compiled with the
// scope chain of the record's element, from line *inout_line, with one
// parameter "event". Nil (nothing left) on any failure.
TJSThread* TDepotJS_CompileHandler(TDOMPageScriptEngine* binding, const TPageScriptEvent* record, const char* text,
                                   int32_t length, int32_t* inout_line, uintptr_t function);
// The next link of the scope chain above `item`: a control's form when it
// has one, else the parent in the document tree.
tova_pix TDepotJS_ScopeParent(TPageOutline* outline, tova_pix item);
// Finishes the thread; true when it completed with the boolean false.
tova_bool TDepotJS_EndHandler(TDOMPageScriptEngine* binding, TJSThread* thread);
tova_bool TDepotJS_IsRunnable(TDOMPageScriptEngine* binding, TJSThread* thread);
void TDepotJS_ReleaseFunction(TDOMPageScriptEngine* binding, uintptr_t function);
void TDepotJS_Tidy(TDOMPageScriptEngine* binding);

}  // namespace tova2
