// Second-line host layer: the operator set-up and teardown of the host core
// object and what they install on the browser: the vector-animation plug-in
// registration, the operator build's preferences, content-size limits, the
// HTTP log hook, the content-type hook for PDF extension files, the text
// procedure that cleans control characters, the main pane's key handler and
// a background thread that only sleeps.
#pragma once

#include "application/win32/hostlayer_Display.h"
#include "hostop_Neighbours.h"

namespace tova2 {

// What the operator host core keeps between its set-up and teardown.
struct TOperatorHostCore {
    TBrowser* fBrowser;
    TAWSDisplayProcs* fDisplay;  // the host's display interface
    // The main window and its pane that the handset keys go to.
    TBrowserWindow* fMainWindow;
    TBrowserPane* fMainPane;
    void* fPluginRecord;
    // The stream hook that was installed before the log hook, which chains to it.
    THTTPStreamHook fPreviousHook;
    void* fPreviousHookUser;
    int32_t fLaunchState;  // the host's application-launch state
};

// The set-up: 1, or 0 (nothing left installed) when the operator package
// cannot start or memory is short.
int32_t OperatorHostCore_SetUp(TOperatorHostCore* core);
// The teardown; returns once the background thread has ended.
void OperatorHostCore_TearDown(TOperatorHostCore* core);

// The browser's HTTP stream hook while the set-up holds (`user` is the host
// core): logs the request sent and the response header, then answers what
// the previous hook answers, or 1 without one.
int32_t OperatorHostCore_HTTPLogHook(THTTPStream* stream, void* argument, int32_t event, void* user);
// The post data as the log shows it: the values of the form's password
// fields masked. A new block from the kernel's memory (the caller frees
// it) with its length, or nil when memory is short.
char* OperatorHostCore_ShownPostData(const THTTPStream* stream, int32_t* out_length);

// The content type: the operator package's, or for a "file:" URL of a ".ddf"
// file that the package leaves open (-2) the PDF extension type 10015.
int32_t OperatorHostCore_ContentTypeHook(TBrowser* browser, const char* url, int32_t length);

// The text as it is drawn: each control byte 0x01 to 0x1F other than LF and
// CR becomes a space. `out` holds `length` bytes.
void OperatorHostCore_CleanText(const char* text, int32_t length, char* out);
// Display slot 11 after the set-up: the cleaned copy drawn as the default
// procedure draws a text.
void OperatorHostCore_DrawText(CDisplayPane* pane, plat::gfx::DrawContext* dc, CSK3Font* font, const char* text,
                               int32_t length, int32_t ignored, int32_t x, int32_t y, int32_t width, int32_t height,
                               TColor color);

// The main pane's key handler (the operator layer): on key down, digits,
// keypad digits and keypad slash, the star (Shift+186, keypad 106) and the
// hash (Shift+3) go to the main pane as a key action and then as an access
// key; key up, characters and other keys do nothing.
void OperatorHostCore_OnKey(TOperatorHostCore* core, uint32_t message, int32_t key, tova_bool shift);
// The key that a key down sends ('0' to '9', 111, '*' or '#'), -1 none.
int32_t OperatorHostCore_HandsetKey(int32_t key, tova_bool shift);

}  // namespace tova2
