// What the level-1 attributes and methods reach of the page beyond the DOM's
// pane record and its browser pane's fields (tova_dom0_neighbours: the page
// layout's style reads and changes, item parents, visible sizes), in their
// simplest working form: the rest of the pane's layout (boxes, its tree,
// images, formatting), the browser pane (title, referrer,
// cookies, header, focus, repaint), the network document's writes and the
// depot's option, link, image and form operations. The page side installs
// one procedure table (gTova2DOM1Page); with none, or a nil entry, the page
// answers as one that is not laid out and has none of these.
#pragma once

#include "tova/libwww/dom/tova_dom_neighbours.h"

namespace tova2 {

struct TDOMRect {
    int32_t fLeft, fTop, fWidth, fHeight;
};

struct TDOM1PageProcs {
    // ---- The layout (TPageEditor, TPageLayout) ----
    // The box of a layout item: TPageEditor_GetItemBox; false without one.
    tova_bool (*fGetItemBox)(TDOMPane* pane, tova_pix item, TDOMRect* out);
    tova_pix (*fLayoutRoot)(TDOMPane* pane);
    tova_pix (*fLayoutFirstChild)(TDOMPane* pane, tova_pix item);
    tova_pix (*fLayoutNext)(TDOMPane* pane, tova_pix item);
    uint32_t (*fItemTypeID)(TDOMPane* pane, tova_pix item);  // TPageEditor_ItemTypeID
    // A text item of the layout shows the span of the document's text.
    void (*fSetTextSpan)(TDOMPane* pane, tova_pix item, int32_t offset, int32_t length);
    // The page background; setting it invalidates and repaints the visible area.
    uint32_t (*fBackground)(TDOMPane* pane);
    void (*fSetBackground)(TDOMPane* pane, uint32_t color);
    void (*fFormatPage)(TDOMPane* pane);  // TPageEditor_FormatPage
    // The image of a layout image item: 0 with its size (negative while
    // unknown), -5 when the item is no image.
    int32_t (*fImageSize)(TDOMPane* pane, tova_pix item, int32_t* width, int32_t* height);
    // Marks the layout to be formatted again (flags bit 0x80 of the second byte).
    void (*fMarkReformat)(TDOMPane* pane);
    // TPageEditor_SetImageSource with the script's request origin (TOVA_DOM_ORIGIN_*) on the page.
    void (*fSetImageSource)(TDOMPane* pane, tova_pix item, const char* url, int32_t length, uint32_t origin);
    int32_t (*fDocumentWidth)(TDOMPane* pane);
    int32_t (*fDocumentHeight)(TDOMPane* pane);
    // The focus moves (TBrowserPane focus with a mode); 0 when it moved.
    int32_t (*fFocus)(TDOMPane* pane, tova_pix item, int32_t mode);
    void (*fBlur)(TDOMPane* pane, tova_pix item);
    void (*fStartTextEntry)(TDOMPane* pane, tova_pix item);
    // The page input layer runs an event for a layout item.
    void (*fRunEvent)(TDOMPane* pane, tova_pix item, const struct TDOMPageEvent* event);
    // The layout state's flags (flag 4: focus handling of its own) and the
    // event mask of the script running now (the running-script store).
    uint32_t (*fLayoutStateFlags)(TDOMPane* pane);
    uint32_t (*fRunningEvents)(TDOMPane* pane);

    // The item where the window's reading of the document stands (its
    // readable position, entering the item); nil: the whole document is read.
    tova_pix (*fReadablePosition)(TDOMPane* pane);

    // ---- The browser pane and its content ----
    const char* (*fTitle)(TDOMPane* pane);  // nil: none
    void (*fSetTitle)(TDOMPane* pane, const char* text, int32_t length, int32_t charset);
    uint32_t (*fOptions)(TDOMPane* pane);  // bit 0x200 cookies, bit 0x400 referrer
    const char* (*fReferrer)(TDOMPane* pane);  // nil: none
    // The raw value of a header of the content's response; false without content.
    tova_bool (*fHeader)(TDOMPane* pane, int32_t token, const char** out_value, int32_t* out_length);
    // The cookie string for the URL (HTTPStream_MakeCookiesString): the
    // length of the whole string, the string copied (cut to the size, ended
    // by a NUL) into the buffer when one is given; and a Set-Cookie value
    // stored for the URL (HTTPStream_SetCookie): 0, or -6.
    int32_t (*fCookies)(TDOMPane* pane, const char* url, tova_bool https, char* buffer, int32_t size);
    int32_t (*fSetCookie)(TDOMPane* pane, const char* url, const char* text, int32_t length);
    // The pane's clear operation (flag 0x100000): 0, or -6.
    int32_t (*fClear)(TDOMPane* pane, uint32_t flags);
    // Loads a form submission into the pane of the target (nil: the form's
    // own), or opens a new window with the target name.
    void (*fSubmit)(TDOMPane* pane, TDOMPageForm* form, const char* target, uint32_t origin);
    void (*fReset)(TDOMPane* pane, TDOMPageForm* form);

    // ---- The network document ----
    tova_bool (*fHasNetDoc)(TDOMPane* pane);
    // The net document's write at the calling script: 0, or -6.
    int32_t (*fWrite)(TDOMPane* pane, const char* text, int32_t length, int32_t charset, const char* url,
                      TJSThread* state);
    void (*fOpen)(TDOMPane* pane, int32_t mime_type);
    void (*fClose)(TDOMPane* pane);

    // ---- The depot ----
    // The URL of an anchor's or area's first link entry (nil while the
    // depot has no link record) and its replacement.
    const char* (*fLinkURL)(TDOMPane* pane, tova_pix item);
    tova_bool (*fSetLinkURL)(TDOMPane* pane, tova_pix item, const char* url, int32_t length);
    // The flags of an image element's entry in the depot image tree; -1 without one.
    int32_t (*fImageFlags)(TDOMPane* pane, tova_pix item);
    // A new option input attached to the select (TPageInput_NewOption) for
    // the item; the removal of one (TPageInput_RemoveOption); the select's
    // host control refreshed (TPageInput_RefreshSelect): true when it was.
    TDOMPageInput* (*fNewOption)(TDOMPane* pane, TDOMPageInput* select, tova_pix item);
    void (*fRemoveOption)(TDOMPane* pane, TDOMPageInput* select, TDOMPageInput* option);
    tova_bool (*fRefreshSelect)(TDOMPane* pane, TDOMPageInput* select);
    // The host control of an option is told its new text (set-value kind 4).
    void (*fSetOptionText)(TDOMPane* pane, TDOMPageInput* option, int32_t index, const char* text, int32_t length);
};
extern const TDOM1PageProcs* gTova2DOM1Page;

inline constexpr uint32_t TOVA_DOM1_PANE_COOKIES = 0x200;
inline constexpr uint32_t TOVA_DOM1_PANE_REFERRER = 0x400;
inline constexpr uint32_t TOVA_DOM1_LAYOUT_OWN_FOCUS = 0x4;
inline constexpr uint32_t TOVA_DOM1_CLEAR_DOCUMENT = 0x100000;
inline constexpr int32_t TOVA_DOM1_HEADER_LAST_MODIFIED = 53;
inline constexpr uint32_t TOVA_DOM1_LAYOUT_TEXT = 2;

}  // namespace tova2

