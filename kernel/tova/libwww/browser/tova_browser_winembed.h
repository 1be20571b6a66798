// Browser core: the public operations on embedded objects, plug-in and
// helper-application registrations, and the hand-over of page events to a
// pane's layout.
//
// An embedded object is named by its pane and its page embed (the item of
// the pane's page depot that the page maker made for the embed or object
// element); the event goes to the plug-in instance showing it. A pane that
// is not one of the browser's, an object that is not one of the pane's
// page's embeds, or an embed without an instance makes an operation do
// nothing.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_browser.h"

struct TPageEditor;
struct TPageEvent;

// ---- The page's editor events
// The host's event handed to the editor's page; the page's answer. The
// element is the event's target when the event says so (0: none). Hosts
// hand events through the page layout, which holds painting around them.
int32_t TPageEditor_HandleEvent(TPageEditor* editor, TPageEvent* event, uintptr_t element);
// A host event for the pane's page: through its page layout once the page
// is laid out, else to the page's default action; the page's answer.
int32_t TBrowserPane_SendPageEvent(TBrowserPane* pane, TPageEvent* event, uintptr_t element);

// ---- Events of embedded objects
// Key kinds 1 and 2, mouse kinds 3 to 9 (count b is the click count); other
// kinds are not sent. Each wakes the host once the event was handed over.
void TBrowser_EmbedNotifyKeyEvent(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t kind,
                                  int32_t keyCode, int32_t character, int32_t modifiers);
void TBrowser_EmbedNotifyMouseEvent(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t kind, int32_t x,
                                    int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB);

void TBrowser_EmbedNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t keyCode,
                                  int32_t character, int32_t modifiers);
void TBrowser_EmbedNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t keyCode,
                                    int32_t character, int32_t modifiers);
void TBrowser_EmbedNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                   int32_t button, int32_t modifiers, int32_t countA, int32_t countB);
void TBrowser_EmbedNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                 int32_t button, int32_t modifiers, int32_t countA, int32_t countB);
// The host's click action on the object: a press then a release at (0, 0), button 0.
void TBrowser_EmbedNotifyAction(TBrowser* browser, TBrowserPane* pane, uintptr_t object);
// A move carries no button and no counts.
void TBrowser_EmbedNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                   int32_t modifiers);
void TBrowser_EmbedNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                     int32_t modifiers, int32_t countA, int32_t countB);
void TBrowser_EmbedNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                    int32_t button, int32_t modifiers, int32_t countA, int32_t countB);
// Always with count b 2.
void TBrowser_EmbedNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x,
                                          int32_t y, int32_t button, int32_t modifiers, int32_t countA);
void TBrowser_EmbedNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                   int32_t button, int32_t modifiers, int32_t countA, int32_t countB);
// The instance paints the rectangle (nil: all of it) into the drawing
// context, which it gets as the paint event's user data. No wake: the
// caller is painting already.
void TBrowser_EmbedNotifyPaint(TBrowser* browser, TBrowserPane* pane, uintptr_t object, const TRect* rect, void* dc);

// The MIME type id of what the instance showing the object shows: 0 while
// it is not known, -1 when the object names no instance of the browser's.
int32_t TBrowser_EmbedContentType(TBrowser* browser, TBrowserPane* pane, uintptr_t object);

// ---- Plug-in handlers
// Flag 0x1 switches the plug-in class of the MIME type id off (clear: on);
// flag 0x2 has it show whole contents of the type as documents.
void TBrowser_SetPluginHandler(TBrowser* browser, int32_t mimeTypeId, int32_t flags);
// Flag 0x1 switches a class identifier off (clear: on); length -1: the text
// up to its NUL.
void TBrowser_SetPluginHandlerByClassID(TBrowser* browser, const char* classId, int32_t length, int32_t flags);

// ---- Helper-application commands
// A content of the type (TOVA_MIME_UNCERTAIN, -2: any type), or whose URL's
// host ends with one of the pattern's host suffixes (nil: none; empty:
// every URL), is handed to the host as a helper-application stream instead
// of being shown. The type-available form also tells the host as soon as
// the stream's type is known. A type registered again takes the new
// pattern and form. 1, or 0 when the table is full or memory runs out.
int32_t TBrowser_HelperAppRegisterCommandTypeAvail(TBrowser* browser, int32_t type, const char* pattern);
int32_t TBrowser_HelperAppRegisterCommand(TBrowser* browser, int32_t type, const char* pattern);
// The registered command that takes a content of the type from the URL: one
// of the type first, else the first whose pattern takes the URL's host. Nil
// when none does.
const TBrowserHelperCommand* TBrowser_HelperAppFindCommand(TBrowser* browser, int32_t type, const char* url,
                                                           int32_t length);
// Gives back the pattern copies (the browser's end).
void TBrowser_HelperAppForgetCommands(TBrowser* browser);
