// Plug-in windows of registry instances: an instance's place on its page,
// whether it is in view, the page element it stands for, key records as
// plug-ins read them, and the focus a plug-in asks for.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

struct TPageDepot;
struct TPageEditor;
struct TPageEvent;

// The page element of the instance's embed (nil when the pane shows
// another page or the embed is not laid out); the page editor goes out.
tova_pix TNSPlugin_InstanceElement(TNSPlugin* registry, tova_pix instance, TPageEditor** outEditor);
// The instance of the page embed an element of the embed display types
// (inline, floated, positioned or block embed) shows; nil for another element.
tova_pix TNSPlugin_InstanceOfElement(TPageEditor* editor, tova_pix element);
// The layout item of that element's box, nil without one.
tova_pix TNSPlugin_InstanceBox(TNSPlugin* registry, tova_pix instance, TPageEditor** outEditor);
// The instance's rectangle in document coordinates; 0 while its element has no box.
tova_bool TNSPlugin_InstanceDocRect(TNSPlugin* registry, tova_pix instance, TRect* outRect, TPageEditor** outEditor);
// The same less the layout's scroll position.
tova_bool TNSPlugin_InstanceViewRect(TNSPlugin* registry, tova_pix instance, TRect* outRect);
// 1 when the instance's view rectangle meets the rectangle (nil: the whole
// view); 0 when not, or when the instance has no box. The second entry finds
// the instance through one of its streams.
tova_bool TNSPlugin_VisibleRect(TPageDepot* depot, uintptr_t ignored, tova_pix instance, const TRect* rect);
tova_bool TNSPlugin_StreamVisibleRect(TPageDepot* depot, uintptr_t ignored, tova_pix stream, const TRect* rect);
// A page's key record as a plug-in reads it: a character event (class 26)
// gives its character as key and character; another the key code less
// 0x10000 (enter is 13) and no character.
void TNSPlugin_TranslateKeyEvent(uintptr_t ignored, const TPageEvent* event, int32_t* outKey, int32_t* outCharacter,
                                 int32_t* outModifiers);
// With activate: the instance becomes its page editor's focused plug-in
// (with its two focus words) unless it already is and its pane holds the
// window's focus with no form input being edited; the window's focus moves
// to the pane, and its focused target loses it.
void TNSPlugin_UpdateFocus(TNSPlugin* registry, tova_pix instance, tova_bool activate);
// The plug-in asks for the input focus with two words of its own; kept
// (flag 0x100) until the focus reaches the instance. An instance that holds
// the focus of the window's focused pane hands the words on at once.
void TNSPlugin_RequestFocus(NPP instance, uintptr_t focusItem, uintptr_t focusData);
// The page editor forgets the instance as its focused plug-in.
void TNSPlugin_DropFocus(TNSPlugin* registry, tova_pix instance);
// The embed's window is hidden (its instance's window, when the host made
// one) and the embed no longer counts as shown; its instance loses the focus first.
void TNSPlugin_DetachEmbedWindow(TNSPlugin* registry, tova_pix pageEmbed, TPageDepot* depot);
// After formatting: every shown embed whose instance has no box or lies
// out of the view is hidden so.
void TNSPlugin_HideEmbedWindowsOutOfView(TPageDepot* depot);
// The instance's window is handed to the host's procedure 7 (the page
// editor moved onto the embed).
void TNSPlugin_ActivateEmbedWindow(TNSPlugin* registry, tova_pix instance);
