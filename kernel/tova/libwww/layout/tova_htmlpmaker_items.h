// HTML page maker: what its item files share of the element work (the walk's
// state bits, the layout tree's appends, attribute texts, event targets and
// pictures). Private to the page maker's item, scan, restyle and form files.
#pragma once

#include <cstring>

#include "tova/libwww/css/tova_cssprops.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_outline.h"

struct TPageDepot;
struct TPageEditor;
struct TEditorMarqueeRecord;
struct TPageInputInfo;
struct TMIMEInfo;

namespace htmlitems {

THTMLPageMakerState* State(THTMLPageMaker* self);
bool Has(THTMLPageMaker* self, uint32_t bit);
void Set(THTMLPageMaker* self, uint32_t bit);
void Clear(THTMLPageMaker* self, uint32_t bit);
TPageOutline* Outline(THTMLPageMaker* self);
TTree* Tree(THTMLPageMaker* self);
int32_t Token(THTMLPageMaker* self, tova_pix item);
const THTMLLayoutOps* Ops(THTMLPageMaker* self);
TPageEditor* Editor(THTMLPageMaker* self);
TPageDepot* Depot(THTMLPageMaker* self);
// What the document's links and images are resolved against.
TFixedString BaseURL(const TNetDoc* doc);
// The browser's MIME types, nil without a pane.
const TMIMEInfo* MIMEInfoOf(THTMLPageMaker* self);

// The layout item an element's items go under: its parent's, the tree's top when it has none.
tova_pix EditorParent(TPageEditor* editor, tova_pix parent_layout);
// The editor, told that what is appended now marks its formatting context dirty.
TPageEditor* Appending(TPageEditor* editor);
// The place the layout walk's insertion names, nil to append at the end.
const TPageEditorInsertRef* InsertRef(THTMLPageMaker* self, TPageEditorInsertRef* ref);

// How the layout tree makes an element's item.
enum class Box { kElement, kForm, kLineBreak, kMarquee, kImage, kRule, kWordBreak };
// An element that scripts reached before it was laid out already has an
// item in the layout tree: that item is placed, so that what the scripts
// hold of it (its event target, its listeners) stays.
bool Place(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style, Box how,
           const TEditorMarqueeRecord* marquee = nullptr, const TPageEditorBoxParams* params = nullptr,
           tova_pix page_image = tova_pix_nil);
bool AppendBox(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style);
// The box of the element's layout item, nil without one.
tova_pix BoxOf(THTMLPageMaker* self, tova_pix element);

// An attribute's value in the document's text (locked while the span lives).
struct AttrText : TOutlineAttrText {
    AttrText(THTMLPageMaker* self, tova_pix element, const char* name) : TOutlineAttrText(Outline(self), element, name)
    {
    }
    bool NonEmpty() const { return fFound && fLength > 0; }
};

// An attribute's decimal value: unsigned (a sign other than + reads nothing) or
// signed; false when no digit was read. Values beyond 32 bits give the largest.
bool DecimalAttr(THTMLPageMaker* self, tova_pix element, const char* name, bool is_signed, int32_t* out_value);
bool UnsignedAttr(THTMLPageMaker* self, tova_pix element, const char* name, int32_t* out_value);

// The event target of an element's layout item, made when it has none; nil
// when the element has no box or the page has no depot.
tova_pix TargetOf(THTMLPageMaker* self, tova_pix element);
// The access key of the element's target: its style's, else its attribute's.
void SetAccessKey(THTMLPageMaker* self, tova_pix element, TElementStyleRef style, tova_pix target);
// The page image the element's scan asked for (in its page-maker word).
tova_pix ImageUse(THTMLPageMaker* self, tova_pix element, int32_t word = 1);
// The image use takes the element's decoded alt text; false without memory.
bool SetAltText(THTMLPageMaker* self, TPageDepot* depot, tova_pix element, tova_pix use);
// A map element's entry in the depot under its name (else its id), with its
// areas made afresh; nothing for a map without either. False without memory.
bool BindMap(THTMLPageMaker* self, TPageDepot* depot, tova_pix element);


// ---- Shared by the item, scan and restyle files ----------------------------------------------

// A word of the pane's options (0 without a pane).
uint32_t PaneOptions(THTMLPageMaker* self, int32_t word);
constexpr uint32_t kPluginsOff = 0x10;       // option word 2
constexpr uint32_t kInlineFramesOff = 0x40;  // option word 2
constexpr int32_t kPseudoHover = TOVA_CSS_PSEUDO_HOVER;
constexpr int32_t kPseudoActive = TOVA_CSS_PSEUDO_ACTIVE;
constexpr int32_t kPseudoFocus = TOVA_CSS_PSEUDO_FOCUS;
// The dynamic-state bits the style matcher takes: a pseudo class's bit is one shifted by its id.
constexpr uint32_t kLinkState = 1u << TOVA_CSS_PSEUDO_LINK;
constexpr uint32_t kVisitedState = 1u << TOVA_CSS_PSEUDO_VISITED;
constexpr uint32_t kHoverState = 1u << kPseudoHover;
constexpr uint32_t kActiveState = 1u << kPseudoActive;
constexpr uint32_t kFocusState = 1u << kPseudoFocus;
bool IsEditorElement(TPageEditor* editor, tova_pix layout);
// The style of a layout item (computed, else declared), 0 without one.
TElementStyleRef StyleOf(THTMLPageMaker* self, tova_pix layout);
// The element's style, built on the style of the layout item it goes under.
struct BuiltStyle {
    THTMLPageMaker* fMaker;
    TElementStyleRef fRef = 0;
    explicit BuiltStyle(THTMLPageMaker* maker) : fMaker(maker) {}
    BuiltStyle(const BuiltStyle&) = delete;
    BuiltStyle& operator=(const BuiltStyle&) = delete;
    ~BuiltStyle() { Drop(); }
    void Drop()
    {
        if (fRef && fMaker->fStore)
            TElementStyleRef_Release(&fRef, fMaker->fStore);
    }
    bool Build(tova_pix element, tova_pix parent_layout)
    {
        Drop();
        return fMaker->fStore == nullptr ||
               TPageMaker_BuildElementStyle(fMaker, element, StyleOf(fMaker, parent_layout), &fRef);
    }
};
bool TablesAsPlainBoxes(THTMLPageMaker* self);
void ShowTablePartPlainly(TStyleWriter* writer, int32_t token);
int32_t OverflowOf(THTMLPageMaker* self, TElementStyleRef style);
bool IsUnder(THTMLPageMaker* self, tova_pix item, int32_t token);
uint32_t DynamicState(uint16_t element_flags);
bool LinkURL(THTMLPageMaker* self, tova_pix element, TURLString* out_url);
uint32_t AnchorState(THTMLPageMaker* self, tova_pix element, TURLString url);
bool ImageSettled(THTMLPageMaker* self, tova_pix element, int32_t word);

constexpr uint32_t kStylesAsSent = 0x200;  // pane option: no wait for a sheet at its element's end
// The frame record a frameset, frame, inline frame or frame object keeps, nil for any other element.
tova_pix FrameRecordOf(THTMLPageMaker* self, tova_pix item);
// An object or applet shown otherwise than by its content: a kind, or a plug-in.
bool ShownOtherwise(THTMLPageMaker* self, tova_pix item, int32_t token);

bool CloseBox(THTMLPageMaker* self, tova_pix element);

// Embeds, objects, applets and frames (tova_htmlpmaker_replaced.cpp), with the
// parameters each element's kind reads.
inline constexpr THTMLParamsRecipe kEmbedParams = {"src", nullptr, false, false, false};
inline constexpr THTMLParamsRecipe kObjectParams = {"src", nullptr, true, true, true};
inline constexpr THTMLParamsRecipe kAppletParams = {"src", "application/x-java", false, true, false};
bool AppendEmbed(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style,
                 tova_pix embed, const THTMLParamsRecipe* recipe);
bool CloseEmbed(THTMLPageMaker* self, tova_pix element, tova_pix embed, const THTMLParamsRecipe* recipe);
bool AppendObject(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style);
bool AppendApplet(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style);
// Whether an inline frame of this frame record (nil none) is laid out as a
// plain box: without a frame of its own (inline frames off) or in a layout of
// the maker's own. Such a box is closed at its end like any other.
bool THTMLPageMaker_FrameShownAsBox(THTMLPageMaker* self, tova_pix frame);
bool THTMLPageMaker_BeginInlineFrame(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                     TElementStyleRef style, tova_pix frame);
bool THTMLPageMaker_BeginFrameSet(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                  TElementStyleRef style);
bool THTMLPageMaker_BeginFrame(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout, TElementStyleRef style);
bool THTMLPageMaker_EndFrameSet(THTMLPageMaker* self, tova_pix element);

}  // namespace htmlitems

// A frame's or inline frame's source changed: its record reads the
// element's attributes again and its pane loads the new URL (an empty page
// without one). 0, -6 without memory.
int32_t THTMLPageMaker_UpdateFrameSrc(THTMLPageMaker* self, tova_pix element);

// ---- Forms (tova_htmlpmaker_form.cpp) --------------------------------------------------------
// Element start handlers of the layout walk: 1, or 0 when a string, page
// form, page input or layout item cannot be made.
int32_t THTMLPageMaker_AppendForm(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style);
int32_t THTMLPageMaker_AppendInput(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style);
int32_t THTMLPageMaker_AppendButton(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style);
int32_t THTMLPageMaker_AppendSelect(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style);
int32_t THTMLPageMaker_AppendTextarea(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout,
                                      TElementStyleRef style);
// An option's element item (its page option is made at its end) and an
// option group's, with its page option group, inside a select.
int32_t THTMLPageMaker_AppendOption(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout, TElementStyleRef style);
int32_t THTMLPageMaker_AppendOptionGroup(THTMLPageMaker* self, tova_pix item, tova_pix parent_layout,
                                         TElementStyleRef style);
// Element end handlers: an option's page option, a select's size, a text
// area's text.
int32_t THTMLPageMaker_CloseOption(THTMLPageMaker* self, tova_pix element);
int32_t THTMLPageMaker_CloseSelect(THTMLPageMaker* self, tova_pix element);
int32_t THTMLPageMaker_CloseTextarea(THTMLPageMaker* self, tova_pix element);
// The page form of a control (nil: none, after a closed form) and the page
// input its own goes before (nil: at the end). `own` is the control's page
// input when it has one already.
struct FormPlace {
    tova_pix fForm = tova_pix_nil;
    tova_pix fBefore = tova_pix_nil;
};
FormPlace THTMLPageMaker_FindForm(THTMLPageMaker* self, tova_pix item, tova_pix own);
// A form, or the mark of a form's end, came or went after the page was
// made: the controls from `from` on in the document join the form that the
// document now gives them, kept laid out where they stand.
void THTMLPageMaker_RejoinControlsAfter(THTMLPageMaker* self, tova_pix from);
// The control's layout item becomes the control of the nearest enclosing label that names none.
void THTMLPageMaker_BindLabel(THTMLPageMaker* self, tova_pix layout);
// The control's page input made from the description and chained, its
// value asked of the history; or, for an element met again, its page input
// updated and chained anew. Nil without memory.
tova_pix THTMLPageMaker_BindPageInput(THTMLPageMaker* self, tova_pix item, TPageInputInfo* info);
// The end of a frameset's, or a frame's (frame, inline frame, frame object),
// element has been scanned: its record (the element's frame record) is closed.
void THTMLPageMaker_FrameSetClosed(THTMLPageMaker* self, tova_pix element, tova_pix record);
void THTMLPageMaker_FrameClosed(THTMLPageMaker* self, tova_pix element, tova_pix record);
// Whether the frameset may be laid out: 0 once its record is closed (or it
// has none), TOVA_E_WOULDBLOCK while its content is still being read.
int32_t THTMLPageMaker_FrameSetReady(THTMLPageMaker* self, tova_pix element, tova_pix record);
// A check box's or radio button's target: the page's click script already
// on it (a listener of kind 7 for the click) is chained again behind the
// box's own listener, so that the script reads the state the click gave.
void THTMLPageMaker_ChainClickScriptLast(TPageDepot* depot, tova_pix target);
// The element style's input format mask (a zero-ended block of the tank
// the caller frees; nil for none) and whether the field must not be left
// empty: as its style says, or, when that says nothing, when the mask asks
// for at least one character.
char* THTMLPageMaker_InputFormat(THTMLPageMaker* self, TElementStyleRef style, tova_bool* out_required);
// The nearest select among the item and its ancestors (nil: none), and the
// nearest option group on the way there (nil: none).
tova_pix THTMLPageMaker_EnclosingSelect(THTMLPageMaker* self, tova_pix item, tova_pix* out_group);
// The page input of the nearest option or option group before the item in
// the select; nil when there is none.
tova_pix THTMLPageMaker_PrecedingOption(THTMLPageMaker* self, tova_pix item, tova_pix select_element);
// One control leaves its form, or an option or group the select that
// stays (with `select_stays`; one of a select that goes whole stays in it).
void THTMLPageMaker_TakeOutControl(THTMLPageMaker* self, tova_pix element, tova_bool select_stays);
// The form controls of a sibling range about to leave its place leave
// their forms (their host controls hidden), and the options and option
// groups that leave a select that stays leave its control; a select that
// goes whole keeps its options. Laid out again, each joins the form or
// select it then lies in, with the values it had.
void THTMLPageMaker_TakeOutControls(THTMLPageMaker* self, tova_pix first, tova_pix last);
// The options of the run leave the select out of the document that holds
// them, as they leave one in it: the select, put back, has only the options
// it holds. Nothing for a run in the document or outside any select.
void THTMLPageMaker_TakeOutDetachedOptions(THTMLPageMaker* self, tova_pix first, tova_pix last);
// From the item up: each option shows its text as it is now, and the first
// select is measured again and laid out again when its size changed; false
// without memory.
tova_bool THTMLPageMaker_SyncSelectAround(THTMLPageMaker* self, tova_pix item);
// A new element of a script's (slot 24): a text area gets its page input and
// host control at once; TOVA_E_NOTSUPPORTED for any other element, 0, or
// TOVA_E_NOMEM.
int32_t THTMLPageMaker_NodeCreated(TPageMaker* base, tova_pix element);
// What a table cell holds (empty, text, pictures) told to its cell for the
// table layout, again when its content changed after the make.
void THTMLPageMaker_SetCellContent(THTMLPageMaker* self, tova_pix element);
// A map, or what it holds, came or went after the page was made: every
// map of the document gives its areas again, and the pictures that use
// maps look theirs up again. False without memory.
tova_bool THTMLPageMaker_RebindMaps(THTMLPageMaker* self);
// The maps of a range that leaves the document serve no picture any more.
void THTMLPageMaker_ForgetMapsIn(THTMLPageMaker* self, tova_pix first, tova_pix last);
