// The handset's rules while a page maker turns the document tree into the
// layout tree: which elements may nest inside marquees, blinking text and
// links, which embedded objects and form controls survive, and how a
// phone-call attribute becomes a link. The package's procedures wrap a page
// maker class's own; every one ends in the procedure it replaced.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

// What an element is marked with while its start is processed; the mark
// acts when the element ends.
enum : int32_t {
    TOVA_BREK2_MARK_NONE = 0,
    TOVA_BREK2_MARK_REMOVED = 1,  // its children are deleted, it becomes ">REMOVED<"
    TOVA_BREK2_MARK_IGNORED = 2,  // its children take its place, it becomes ">IGNORED<"
};

// Saves the class's element procedures as the standard ones and writes the
// package's in their place (element start and end of the load pass, the
// element style). 0
// when the class is already wrapped or no room is left for its procedures.
tova_bool TBrowser_BREK2_HookPageMaker(THTMLPageMakerClass* cls);
// Puts the saved procedures back.
void TBrowser_BREK2_UnhookPageMaker(THTMLPageMakerClass* cls);

// Element start: marks what the nesting, object and form rules refuse,
// gives an `a` whose "cti" is a phone number its "tel:" link, wraps an `hr`
// in a `div`, and hands the unmarked element to the standard procedure.
// -6 when memory runs out.
int32_t TBrowser_BREK2_ElementStart(THTMLPageMaker* maker, tova_pix element, void* locked);
// Element end: the end rules (form controls outside their form, an empty
// form in a marquee, a link around controls), then the element's mark acts.
int32_t TBrowser_BREK2_ElementEnd(THTMLPageMaker* maker, tova_pix element, void* locked);

// Element complete: what an `object` holds is not prepared (no style sheet
// read, nothing requested); the object itself is left to its plug-in.
int32_t TBrowser_BREK2_ElementComplete(THTMLPageMaker* maker, tova_pix element, void* locked);
// Element check: a `style` that does not say its type is not read.
int32_t TBrowser_BREK2_ElementCheck(THTMLPageMaker* maker, tova_pix element, void* locked);
// Layout items: the first checked radio button of a name in a form wins, an
// empty value of a check box, radio button, submit or reset button goes (its
// own default shows), a single-choice list keeps its first selected choice
// only, and the content of an `object` is not laid out.
int32_t TBrowser_BREK2_LayoutItems(THTMLPageMaker* maker, tova_pix element, void* locked);
// Object layout: the layout goes on after an `object`'s content.
int32_t TBrowser_BREK2_ObjectLayout(THTMLPageMaker* maker, tova_pix element, void* locked);

// Computed style, after the standard computation: no negative margins, the
// handset's rule, list-item, form-field and table geometry, the marquee
// loop count. 0 when the standard computation failed.
int32_t TBrowser_BREK2_ComputedStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                     const THTMLElementMake* make, TElementStyleEdit* edit);

// Style record, after the standard built-in style: a rule has black borders
// and no margin above or below it, unless the page gives them.
int32_t TBrowser_BREK2_StyleRecord(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                   TElementStyleEdit* edit);

// The input mode a text field or text area is made with: its
// "-wap-input-format" style when given, else its "nxstyle" number (1 to 4,
// anything else 1); 0 for another element.
int32_t TBrowser_BREK2_ControlInputMode(THTMLPageMaker* maker, tova_pix element, const TPageInputInfo* info);

struct TPageInclusion;
// The two inclusion predicates of the HTML page maker class. An image is
// ready when it is of kind 0, not failed, complete with a byte at least,
// and flagged 0x40; an animation when it is of kind 1 and its content is
// complete, of type 33, and accepted by the animation player.
tova_bool TBrowser_BREK2_ImageInclusionReady(tova_pix handle, const TPageInclusion* inclusion, void* user);
tova_bool TBrowser_BREK2_AnimationInclusionReady(tova_pix handle, const TPageInclusion* inclusion, void* user);

// The element's mark (TOVA_BREK2_MARK_*).
int32_t TBrowser_BREK2_ElementMark(THTMLPageMaker* maker, tova_pix element);

}  // namespace tova2
