// The package's element procedures of the page makers. A refused element is
// only marked at its start, and the load pass is held behind it so that the
// later passes never see it before its end, where the mark acts on the
// whole element at once (its children are complete by then).
#include "package/brek2/package/tova_brek2_pmaker.h"

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_brek2_elements.h"
#include "package/brek2/package/flash/tova_flashlite_fi.h"
#include "package/brek2/package/tova_brek2_image.h"
#include "package/brek2/package/tova_brek2_link.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_style.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// Input types of WWWUtil_InputTypeFromName.
enum : int32_t {
    TOVA_INPUT_CHECKBOX = 2,
    TOVA_INPUT_RADIO = 3,
    TOVA_INPUT_RESET = 5,
};

// The standard procedures of a wrapped class: the HTML page maker's and the
// viewer-content page maker's.
struct TBrek2StandardProcs {
    // Key of the row: the class whose procedures were replaced. Null marks a free row, which is
    // why a null class must never be looked up or released.
    const THTMLPageMakerClass* fClass;
    TPageMakerPassProc fElementStart;
    TPageMakerPassProc fElementEnd;
    TPageMakerStyleProc fStyle;
    TPageMakerLinkFilterProc fLinkCheck;
    // The field names do not tell the pass: this one is the prepare pass's leave procedure, while
    // fElementComplete is the same pass's enter procedure. In the same way fLayoutItems is the
    // layout pass's enter and fObjectLayout its leave.
    TPageMakerPassProc fElementCheck;
    TPageMakerPassProc fLayoutItems;
    TPageMakerStyleProc fStyleRecord;
    // Kept only so that unhooking can put it back: the replacement answers for the controls itself
    // and does not call it. The same holds for fLinkCheck.
    TPageMakerInputModeProc fInputMode;
    TPageMakerPassProc fObjectLayout;
    TPageMakerPassProc fElementComplete;
};
// One row for each class that can be hooked at the same time. With both rows taken, a further hook
// is refused.
constexpr int32_t kWrappedClasses = 2;
TBrek2StandardProcs gStandard[kWrappedClasses];

// Finds the saved procedures by the identity of the maker's class. The answer is null when that
// class is not hooked, and the callers then go on without a standard procedure instead of failing.
const TBrek2StandardProcs* StandardOf(const THTMLPageMaker* maker)
{
    for (const TBrek2StandardProcs& s : gStandard)
        if (s.fClass != nullptr && s.fClass == maker->fClass) return &s;
    return nullptr;
}

// The mark is an attribute no markup can write (no attribute name holds
// '>'); the item's attribute list goes when the mark acts.
constexpr char kMarkName[] = ">mark<";

TTree* TreeOf(THTMLPageMaker* maker) { return &maker->fOutline->fTree; }

bool IsElement(THTMLPageMaker* maker, tova_pix pix)
{
    return pix && TPageOutline_KindOf(maker->fOutline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT;
}

int32_t IdOf(THTMLPageMaker* maker, tova_pix pix) { return TBrowser_BREK2_ElementId(maker, pix); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// The attribute's value in the outline's text; false when absent.
struct AttrValue {
    // On success the outline's text may stay locked until Release or the destructor, and fText
    // points into it, so it must not be used after either. An object is meant for one read: a
    // second would overwrite fBase while the first lock is still held.
    bool Read(THTMLPageMaker* maker, tova_pix pix, const char* name)
    {
        fOutline = maker->fOutline;
        int32_t offset = -1;
        if (!TOutlineItem_FindAttr(fOutline, pix, name, tova_strlen(name), -1, cTova_LangAnonymous, &offset,
                                   &fLength))
            return false;
        fPresent = true;
        // An attribute written without a value is present but empty. No lock is taken, and fText
        // keeps its initial empty text, so callers can use text and length without a further test.
        if (offset < 0 || fLength <= 0) {
            fLength = 0;
            return true;
        }
        fBase = TPageOutline_LockText(fOutline);
        fText = fBase + offset;
        return true;
    }
    ~AttrValue() { Release(); }
    // Before the outline's text may move.
    void Release()
    {
        // fBase is set only while the lock is held, so an early Release followed by the
        // destructor's unlocks once.
        if (fBase) TPageOutline_UnlockText(fOutline);
        fBase = nullptr;
        fText = "";
        fLength = 0;
    }
    void Trim()
    {
        while (fLength > 0 && IsBlank(*fText)) ++fText, --fLength;
        while (fLength > 0 && IsBlank(fText[fLength - 1])) --fLength;
    }
    TPageOutline* fOutline = nullptr;
    const char* fBase = nullptr;
    const char* fText = "";
    int32_t fLength = 0;
    // Tells an absent attribute from an empty one, both of which have length 0. Release leaves it
    // as it is.
    bool fPresent = false;
};

bool HasAttr(THTMLPageMaker* maker, tova_pix pix, const char* name)
{
    AttrValue value;
    return value.Read(maker, pix, name);
}

void RemoveAttr(THTMLPageMaker* maker, tova_pix pix, const char* name)
{
    const tova_pix list = TPageOutline_AttrListOf(maker->fOutline, pix);
    if (list) TAttrList_Remove(maker->fOutline, list, name, tova_strlen(name), -1, cTova_LangAnonymous);
}

bool SetAttr(THTMLPageMaker* maker, tova_pix pix, const char* name, const char* value, int32_t length)
{
    // A name of the attribute table replaces the parser's own; any other is
    // a text name.
    TAttrName attr{};
    const TToken* known = HTMLAttributeInfo_Find(name, tova_strlen(name));
    const bool made = known ? TAttrName_InitKnown(&attr, cTova_LangHTML, known)
                            : TAttrName_InitText(&attr, cTova_LangAnonymous, name, tova_strlen(name));
    if (!made) return false;
    const bool ok = TOutlineItem_SetAttr(maker->fOutline, pix, &attr, value, length, tova_false) != 0;
    // The name is released whether or not the attribute could be stored.
    TAttrName_Tidy(&attr);
    return ok;
}

// The attribute's letter: 'r' removed, 'i' ignored; no marks: 'c' a form in
// a marquee that a control started in, 'h' the div made around an hr, 'e'
// the object its plug-in shows; 0 none.
char MarkLetter(THTMLPageMaker* maker, tova_pix pix)
{
    if (!IsElement(maker, pix)) return 0;
    AttrValue value;
    if (!value.Read(maker, pix, kMarkName) || value.fLength != 1) return 0;
    return value.fText[0];
}

// Only 'r' and 'i' are marks that change the element at its end. The letters 'c', 'h' and 'e'
// share the attribute but read as no mark here, so such elements still get the standard end
// procedure.
int32_t MarkOf(THTMLPageMaker* maker, tova_pix pix)
{
    switch (MarkLetter(maker, pix)) {
    case 'r': return TOVA_BREK2_MARK_REMOVED;
    case 'i': return TOVA_BREK2_MARK_IGNORED;
    default: return TOVA_BREK2_MARK_NONE;
    }
}

// Marks the element and holds the later passes in front of it until its end.
int32_t Mark(THTMLPageMaker* maker, tova_pix pix, int32_t mark)
{
    // The mark is stored before the hold is taken: when memory runs out there is no hold left
    // behind that no end would release. The matching release is the last step of ApplyMark.
    if (!SetAttr(maker, pix, kMarkName, mark == TOVA_BREK2_MARK_REMOVED ? "r" : "i", 1))
        return TOVA_PAGEMAKER_PASS_NOMEM;
    THTMLPageMaker_HoldLoad(maker, tova_true);
    return 0;
}

// Whether an ancestor satisfies `test`, nearest first.
template <typename Test>
bool Inside(THTMLPageMaker* maker, tova_pix pix, Test test)
{
    TTree* tree = TreeOf(maker);
    for (tova_pix up = TTree_Parent(tree, pix); up; up = TTree_Parent(tree, up))
        if (IsElement(maker, up) && test(up)) return true;
    return false;
}
bool InsideId(THTMLPageMaker* maker, tova_pix pix, int32_t id)
{
    return Inside(maker, pix, [&](tova_pix up) { return IdOf(maker, up) == id; });
}
// Marquee and blink regions: the elements, and a `div` or `span` whose
// style makes it one (noted when it starts).
enum : uint32_t {
    // These are bits because one div or span can be both: a marquee style with a blinking
    // decoration gives 1 + 2 = 3.
    kRegionMarquee = 1,
    kRegionBlink = 2,
};
// Like the mark's name, this one holds characters no attribute name in markup can have, so a page
// cannot claim a region for itself by writing the attribute.
constexpr char kRegionName[] = ">region<";

uint32_t RegionOf(THTMLPageMaker* maker, tova_pix pix)
{
    switch (IdOf(maker, pix)) {
    case TOVA_TOKEN_HTEL_marquee: return kRegionMarquee;
    case TOVA_TOKEN_HTEL_blink: return kRegionBlink;
    case TOVA_TOKEN_HTEL_div:
    case TOVA_TOKEN_HTEL_span: {
        AttrValue value;
        if (!value.Read(maker, pix, kRegionName) || value.fLength != 1) return 0;
        // The note is one digit: '3' - '0' = 3 gives both bits, '2' only the blink. The mask drops
        // whatever else the subtraction might give.
        return uint32_t(value.fText[0] - '0') & (kRegionMarquee | kRegionBlink);
    }
    default: return 0;
    }
}
bool InsideMarquee(THTMLPageMaker* maker, tova_pix pix)
{
    return Inside(maker, pix, [&](tova_pix up) { return (RegionOf(maker, up) & kRegionMarquee) != 0; });
}
bool InsideBlink(THTMLPageMaker* maker, tova_pix pix)
{
    return Inside(maker, pix, [&](tova_pix up) { return (RegionOf(maker, up) & kRegionBlink) != 0; });
}
// Two tests are needed because a removed element changes its shape: until its end it has its own
// name and the 'r' mark, and after it the mark is gone with the attribute list and only the
// replaced name tells.
bool InsideRemoved(THTMLPageMaker* maker, tova_pix pix)
{
    return Inside(maker, pix, [&](tova_pix up) {
        return IdOf(maker, up) == cTova_RemovedElementInfo.fToken.fID || MarkOf(maker, up) == TOVA_BREK2_MARK_REMOVED;
    });
}

// Visits the items below `pix` in document order, each at its start, until
// `visit` answers false; answers whether it did.
template <typename Visit>
bool EachBelow(THTMLPageMaker* maker, tova_pix pix, Visit visit)
{
    TTree* tree = TreeOf(maker);
    TTreeTraverse walk{pix, TOVA_DOWN, 0};
    tova_pix at = tova_pix_nil;
    int32_t direction = 0;
    // The first step gives `pix` itself on the way down and is dropped, since only what lies below
    // is visited. The loop then ends when the walk comes back up to `pix`. The visitors used here
    // change attributes or the contents of items but do not rechain elements, as the walk goes on
    // from the place it holds.
    TTreeTraverse_Next(&walk, tree, &at, &direction);
    for (;;) {
        TTreeTraverse_Next(&walk, tree, &at, &direction);
        if (!at || (at == pix && direction == TOVA_UP)) return false;
        if (direction == TOVA_DOWN && !visit(at)) return true;
    }
}

// Whether a descendant is one of the form controls that keep a form alive.
bool HoldsControl(THTMLPageMaker* maker, tova_pix pix)
{
    // The visitor answers false at the first control, which stops the walk and makes EachBelow
    // answer true. Controls that were already removed or unwrapped have another name by then and
    // do not count.
    return EachBelow(maker, pix, [&](tova_pix at) {
        const int32_t id = IdOf(maker, at);
        return id != TOVA_TOKEN_HTEL_input && id != TOVA_TOKEN_HTEL_select && id != TOVA_TOKEN_HTEL_textarea;
    });
}

// Frees what the outline items of a subtree hold outside the tree.
void TidySubtree(THTMLPageMaker* maker, tova_pix pix)
{
    TTree* tree = TreeOf(maker);
    // Must run before the items are taken out of the tree, because it needs them in place to find
    // the names they hold. It answers true so that no item is left out, and it is called once more
    // for `pix`, which EachBelow does not visit.
    auto tidy = [&](tova_pix at) {
        if (IsElement(maker, at)) {
            TOutlineItem_TidyNames(static_cast<TOutlineItem*>(TTree_LockItem(tree, at)), maker->fOutline);
            TTree_UnlockItem(tree, at);
        }
        return true;
    };
    (void)EachBelow(maker, pix, tidy);
    tidy(pix);
}

void Rename(THTMLPageMaker* maker, tova_pix pix, const TElementInfo* info)
{
    TTree* tree = TreeOf(maker);
    auto* element = static_cast<TOutlineElement*>(TTree_LockItem(tree, pix));
    // The list is cut off from the element before it is released, so the element never points at a
    // list that is gone. The mark and the region note go with it: from here on the element is
    // known by its new name alone.
    const tova_pix list = element->fAttrList;
    element->fAttrList = tova_pix_nil;
    TAttrName_Tidy(&element->fName);
    (void)TAttrName_InitKnown(&element->fName, cTova_LangHTML, &info->fToken);
    TTree_UnlockItem(tree, pix);
    if (list) TAttrList_Tidy(maker->fOutline, list);
}

void ApplyMark(THTMLPageMaker* maker, tova_pix pix, int32_t mark)
{
    TTree* tree = TreeOf(maker);
    const tova_pix parent = TTree_Parent(tree, pix);
    // The first child is asked for anew in each round, because every round takes it away from the
    // element. For an ignored element each child goes directly before it, which keeps their order:
    // P with children A and B becomes A, P(B) and then A, B, P. Without a parent there is no place
    // to lift them to, so they are removed as well.
    for (tova_pix child = TTree_FirstChild(tree, pix); child; child = TTree_FirstChild(tree, pix)) {
        if (mark == TOVA_BREK2_MARK_REMOVED || !parent) {
            TidySubtree(maker, child);
            TTree_Remove(tree, child);
        } else {
            TTree_Unchain(tree, child);
            TTree_ChainChildBefore(tree, parent, pix, child);
        }
    }
    // The element stays in the tree, now empty and under a name that stands for removed or
    // ignored, instead of being taken out while the pass stands on it.
    Rename(maker, pix, mark == TOVA_BREK2_MARK_REMOVED ? &cTova_RemovedElementInfo : &cTova_IgnoredElementInfo);
    // Released last, when the tree has its final form; the later passes may then go past this
    // element.
    THTMLPageMaker_HoldLoad(maker, tova_false);
}

bool StartsWithScheme(const char* text, int32_t length, const char* scheme)
{
    return tova_ss_iprefix_cs(text, length, scheme) != 0;
}

// The two slashes are part of the test: "http:page" names a scheme but does not count as a web
// address.
bool WebScheme(const char* text, int32_t length)
{
    return StartsWithScheme(text, length, "http://") || StartsWithScheme(text, length, "https://") ||
           StartsWithScheme(text, length, "file://");
}

// Whether `data` resolves to a URL on the web or on file: its own scheme,
// else (a relative reference) the page's.
bool DataOnWeb(THTMLPageMaker* maker, const AttrValue& data)
{
    int32_t i = 0;
    while (i < data.fLength && IsSchemeChar(data.fText[i])) ++i;
    // A scheme is a run of scheme characters that ends at a colon. "cid:part1" has one and is
    // judged by it, so it is not on the web. "movie.swf" runs to the end without a colon and
    // "dir/a:b" stops at the slash, so both are relative and take the page's scheme.
    if (i > 0 && i < data.fLength && data.fText[i] == ':') return WebScheme(data.fText, data.fLength);
    // The base URL set for the page comes before the address of its content, as in resolving any
    // relative reference. With neither, the data counts as not on the web.
    const TURLString base = maker->fBaseURL ? maker->fBaseURL : maker->fContentURL;
    if (!base) return false;
    return TURLString_IsHTTP(base) || TURLString_IsHTTPS(base) || TURLString_StartsWith(base, "file:", 5);
}

const MIMEInfo* RegistryOf(THTMLPageMaker* maker)
{
    TBrowserPane* pane = maker->fPagePane;
    TBrowser* browser = pane && pane->fClass ? pane->fClass->fBrowser : nullptr;
    return browser && browser->fMIMEInfo.fTree ? &browser->fMIMEInfo : nullptr;
}

// The MIME id of the object's `type`, -1 for none.
int32_t ObjectType(THTMLPageMaker* maker, tova_pix pix)
{
    AttrValue type;
    // An absent type and one of blanks only both answer -1, so a later comparison with a known
    // type cannot match by accident.
    if (!type.Read(maker, pix, "type")) return -1;
    type.Trim();
    return type.fLength > 0 ? MIMEInfo_IDFindByX(RegistryOf(maker), type.fText, type.fLength, TOVA_MIMEFIND_NAME)
                            : -1;
}

// Only gathers the facts; the verdict is made in TBrowser_BREK2_DecideObject. Missing data, empty
// data and data outside the web schemes all give the same fact, false. The inner block ends the
// lock on the outline's text before the calls that follow it.
int32_t DecideObject(THTMLPageMaker* maker, tova_pix pix)
{
    TBrek2ObjectFacts facts{};
    facts.fType = ObjectType(maker, pix);
    facts.fDeclared = HasAttr(maker, pix, "declare") ? tova_true : tova_false;
    {
        AttrValue data;
        if (data.Read(maker, pix, "data")) {
            data.Trim();
            facts.fWebData = data.fLength > 0 && DataOnWeb(maker, data) ? tova_true : tova_false;
        }
    }
    facts.fPDFPage = TBrowser_BREK2_RootIsPDFPage(maker);
    // The plug-in host of this line makes no page of its own around a
    // top-level plug-in content: no page is one.
    facts.fPluginPage = tova_false;
    return TBrowser_BREK2_DecideObject(&facts);
}

bool IsMarqueeBlock(int32_t id)
{
    switch (id) {
    case TOVA_TOKEN_HTEL_blockquote: case TOVA_TOKEN_HTEL_br: case TOVA_TOKEN_HTEL_center: case TOVA_TOKEN_HTEL_dd:
    case TOVA_TOKEN_HTEL_dir: case TOVA_TOKEN_HTEL_div: case TOVA_TOKEN_HTEL_dl: case TOVA_TOKEN_HTEL_dt:
    case TOVA_TOKEN_HTEL_h1: case TOVA_TOKEN_HTEL_h2: case TOVA_TOKEN_HTEL_h3: case TOVA_TOKEN_HTEL_h4:
    case TOVA_TOKEN_HTEL_h5: case TOVA_TOKEN_HTEL_h6: case TOVA_TOKEN_HTEL_hr: case TOVA_TOKEN_HTEL_li:
    case TOVA_TOKEN_HTEL_menu: case TOVA_TOKEN_HTEL_ol: case TOVA_TOKEN_HTEL_p: case TOVA_TOKEN_HTEL_pre:
    case TOVA_TOKEN_HTEL_ul: return true;
    default: return false;
    }
}

bool IsTablePart(int32_t id)
{
    switch (id) {
    case TOVA_TOKEN_HTEL_caption: case TOVA_TOKEN_HTEL_x_caption: case TOVA_TOKEN_HTEL_table:
    case TOVA_TOKEN_HTEL_tbody: case TOVA_TOKEN_HTEL_thead: case TOVA_TOKEN_HTEL_tfoot: case TOVA_TOKEN_HTEL_td:
    case TOVA_TOKEN_HTEL_x_td: case TOVA_TOKEN_HTEL_th: case TOVA_TOKEN_HTEL_tr: case TOVA_TOKEN_HTEL_x_tr:
        return true;
    default: return false;
    }
}

// Notes whether a `div` or `span` is a marquee or blink region by the
// style it has when it starts; -6 when memory runs out.
int32_t NoteRegion(THTMLPageMaker* maker, tova_pix pix, int32_t id)
{
    // The marquee and blink elements are known by their names in RegionOf, so only a div or span
    // needs a note.
    if (id != TOVA_TOKEN_HTEL_div && id != TOVA_TOKEN_HTEL_span) return 0;
    TElementStyleStore* store = maker->fEditor ? maker->fEditor->fElementStyles : nullptr;
    tova_pix ref = tova_pix_nil;
    if (!store) return 0;
    // The style is worked out here, at the start, because the nesting rules that follow in the
    // same start procedure already ask for the region. The reference obtained must be released on
    // every path below, and the view on it closed first.
    if (!THTMLPageMaker_ComputeStyle(maker, pix, tova_pix_nil, &ref)) return TOVA_PAGEMAKER_PASS_NOMEM;
    TElementStyleView view;
    TElementStyle_OpenView(&view, &ref, store);
    uint32_t region = 0;
    int32_t display = -1;
    if (TElementStyle_TupleEnum(&view, TOVA_STYLE_NAME_DISPLAY, &display) && display == TOVA_STYLE_ENUM_WAP_MARQUEE)
        region |= kRegionMarquee;
    const TStyleTuple* decoration = TElementStyle_FindTuple(&view, TOVA_STYLE_NAME_TEXT_DECORATION);
    if (decoration && decoration->fType == TOVA_STYLE_TUPLE_BITFLAG &&
        (decoration->uObject.fBits & TOVA_STYLE_TEXTDECOR_BLINK))
        region |= kRegionBlink;
    TElementStyle_CloseView(&view);
    TElementStyle_Release(&ref, store);
    if (region == 0) return 0;
    // Written as one digit, '1' to '3', which RegionOf turns back into the bits. No note is
    // written for 0, so an ordinary div or span carries no extra attribute.
    const char letter = char('0' + region);
    return SetAttr(maker, pix, kRegionName, &letter, 1) ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
}

// The nesting rules of an element's start; the first that matches acts.
bool RefusedAtStart(THTMLPageMaker* maker, tova_pix pix, int32_t id)
{
    // NoteRegion must have run for this element, else a div or span that is a region by its style
    // would look like an ordinary one here.
    const uint32_t own = RegionOf(maker, pix);
    switch (id) {
    case TOVA_TOKEN_HTEL_a: return InsideMarquee(maker, pix);
    case TOVA_TOKEN_HTEL_blink: return InsideBlink(maker, pix);
    default: break;
    }
    if ((id == TOVA_TOKEN_HTEL_div || id == TOVA_TOKEN_HTEL_span) && (own & kRegionBlink) && InsideBlink(maker, pix))
        return true;
    // A marquee may stand neither in a link nor in another marquee. This comes before the
    // exception for blinking divs below: in a marquee a div noted '2' only blinks and stays, while
    // one noted '3' is a marquee too and is refused here.
    if ((own & kRegionMarquee) && (InsideId(maker, pix, TOVA_TOKEN_HTEL_a) || InsideMarquee(maker, pix)))
        return true;
    // A blinking div may stand in a marquee.
    if (IsMarqueeBlock(id) && InsideMarquee(maker, pix) && !(id == TOVA_TOKEN_HTEL_div && (own & kRegionBlink)))
        return true;
    // Tables and their parts are refused in a link. The parts are tested one by one as they start,
    // so a table in a link loses its rows and cells as elements while their text is lifted out and
    // stays.
    if (IsTablePart(id) && InsideId(maker, pix, TOVA_TOKEN_HTEL_a)) return true;
    return (id == TOVA_TOKEN_HTEL_table || id == TOVA_TOKEN_HTEL_object) && InsideMarquee(maker, pix);
}

// Inside a part of a decorated mail: a viewer content's user part of the
// mail's HTML type.
bool InsideMailPart(THTMLPageMaker* maker, tova_pix pix)
{
    TTree* tree = TreeOf(maker);
    for (tova_pix up = TTree_Parent(tree, pix); up; up = TTree_Parent(tree, up))
        if (IsElement(maker, up) && IdOf(maker, up) == TOVA_TOKEN_HTEL_ViewerUser)
            return TBrowser_BREK2_PartMIMEType(maker, up) == TOVA_BREK2_MIME_MAIL_HTML;
    return false;
}

// A mail's image of one of its own parts (a "cid:" source).
bool IsMailPartImage(THTMLPageMaker* maker, tova_pix image)
{
    if (!InsideMailPart(maker, image)) return false;
    AttrValue src;
    if (!src.Read(maker, image, "src")) return false;
    // The text is looked for at every place in the source, not only at its start. The bound keeps
    // four characters in reach, so a source of three characters or fewer is never compared.
    for (int32_t at = 0; at + 4 <= src.fLength; ++at)
        if (tova_ss_prefix_cs(src.fText + at, src.fLength - at, "cid:")) return true;
    return false;
}

// An `a` whose "cti" is a phone number (long form, no video call) dials it.
int32_t PhoneLink(THTMLPageMaker* maker, tova_pix pix)
{
    AttrValue cti;
    if (!cti.Read(maker, pix, "cti")) return 0;
    // A "cti" that is not accepted as a number is taken off the element, which then goes on as an
    // ordinary link with whatever "href" it has. That is no error, hence the 0.
    if (!TBrowser_BREK2_IsPagePhoneNumber(maker, cti.fText, cti.fLength, tova_true, tova_false)) {
        cti.Release();
        RemoveAttr(maker, pix, "cti");
        return 0;
    }
    cti.Trim();
    // A number that names its scheme already is its own link.
    const int32_t scheme = tova_ss_iprefix_cs(cti.fText, cti.fLength, "tel:") ? 0 : 4;
    // Short links are built on the stack and longer ones on the heap: ten digits need 4 + 10 = 14
    // characters, and only more than 64 allocate. The text has no closing NUL; its length goes
    // along with it.
    char stack[64];
    const int32_t length = scheme + cti.fLength;
    char* href = length <= int32_t(sizeof stack) ? stack : static_cast<char*>(tova_std_memory_alloc(length));
    if (!href) return TOVA_PAGEMAKER_PASS_NOMEM;
    tova_mem_copy(href, "tel:", scheme);
    tova_mem_copy(href + scheme, cti.fText, cti.fLength);
    // The number is already copied, so the lock can go before the value is stored.
    cti.Release();  // the text may move when the value is stored
    const bool ok = SetAttr(maker, pix, "href", href, length);
    if (href != stack) tova_std_memory_free(href);
    return ok ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
}

// The element takes a `div` of its own, which stands where it stood; the
// `div` of an `hr` is marked so that it spans the line.
int32_t WrapInDiv(THTMLPageMaker* maker, tova_pix pix, const char* mark)
{
    TTree* tree = TreeOf(maker);
    const tova_pix parent = TTree_Parent(tree, pix);
    // An element without a parent has no place a div could take, so it is left as it is and counts
    // as done.
    if (!parent) return 0;
    const tova_pix div =
        TPageOutline_AddHTMLElement(maker->fOutline, HTMLElementInfo_Find(nullptr, TOVA_TOKEN_HTEL_div), tova_pix_nil, -1);
    if (!div) return TOVA_PAGEMAKER_PASS_NOMEM;
    // The new div is not yet chained to anything, so on failure it has to be released here:
    // nothing else would reach it.
    if (mark && !SetAttr(maker, div, kMarkName, mark, 1)) {
        TidySubtree(maker, div);
        TTree_Remove(tree, div);
        return TOVA_PAGEMAKER_PASS_NOMEM;
    }
    // The element serves as the marker of its own place, so the div goes in before it while it is
    // still chained. Unchaining first would lose the place. X, hr, Y becomes X, div, hr, Y and
    // then X, div(hr), Y.
    TTree_ChainChildBefore(tree, parent, pix, div);
    TTree_Unchain(tree, pix);
    TTree_ChainChildAfter(tree, div, tova_pix_nil, pix);
    return 0;
}

int32_t RunStandard(TPageMakerPassProc proc, THTMLPageMaker* maker, tova_pix pix, void* locked)
{
    // A class without a procedure for this step counts as success, so a caller need not test for
    // one.
    return proc ? proc(maker, pix, locked) : 0;
}

}  // namespace

tova_bool TBrowser_BREK2_HookPageMaker(THTMLPageMakerClass* cls)
{
    TOVA_ASSERT(cls != nullptr);
    if (cls == nullptr) return tova_false;
    TBrek2StandardProcs* room = nullptr;
    for (TBrek2StandardProcs& s : gStandard) {
        // A class is refused when it is hooked already. Saving it again would store this package's
        // own procedures as the standard ones, and each would then call itself without end. The
        // loop goes through the whole table for this, even after it has found a free row.
        if (s.fClass == cls) return tova_false;
        if (s.fClass == nullptr && room == nullptr) room = &s;
    }
    // The values in the row follow the order of the structure's fields, not the order of the
    // passes. A field added or moved there must be added or moved here too, else a procedure is
    // restored to the wrong place.
    if (room == nullptr) return tova_false;
    *room = TBrek2StandardProcs{cls, cls->fLoadPass.fElementEnter, cls->fLoadPass.fElementLeave,
                                cls->fElementStyleProc, cls->fLinkFilterProc, cls->fPreparePass.fElementLeave,
                                cls->fLayoutPass.fElementEnter, cls->fDefaultStyleProc, cls->fInputModeProc,
                                cls->fLayoutPass.fElementLeave, cls->fPreparePass.fElementEnter};
    // From here on the class runs the package's procedures, so the row above has to be filled
    // first: they look up their standard counterparts in it.
    cls->fLoadPass.fElementEnter = TBrowser_BREK2_ElementStart;
    cls->fLoadPass.fElementLeave = TBrowser_BREK2_ElementEnd;
    cls->fElementStyleProc = TBrowser_BREK2_ComputedStyle;
    cls->fLinkFilterProc = TBrowser_BREK2_CheckLinkNoVideo;
    cls->fPreparePass.fElementLeave = TBrowser_BREK2_ElementCheck;
    cls->fLayoutPass.fElementEnter = TBrowser_BREK2_LayoutItems;
    cls->fDefaultStyleProc = TBrowser_BREK2_StyleRecord;
    cls->fInputModeProc = TBrowser_BREK2_ControlInputMode;
    cls->fLayoutPass.fElementLeave = TBrowser_BREK2_ObjectLayout;
    cls->fPreparePass.fElementEnter = TBrowser_BREK2_ElementComplete;
    return tova_true;
}

void TBrowser_BREK2_UnhookPageMaker(THTMLPageMakerClass* cls)
{
    for (TBrek2StandardProcs& s : gStandard) {
        // A free row has a null class, so without the second test a null argument would match it
        // and be written through.
        if (s.fClass != cls || cls == nullptr) continue;
        // Unhook only while no page of the class is loading. An element marked at its start needs
        // this package's end procedure to act on the mark and to release the hold on the later
        // passes.
        cls->fLoadPass.fElementEnter = s.fElementStart;
        cls->fLoadPass.fElementLeave = s.fElementEnd;
        cls->fElementStyleProc = s.fStyle;
        cls->fLinkFilterProc = s.fLinkCheck;
        cls->fPreparePass.fElementLeave = s.fElementCheck;
        cls->fLayoutPass.fElementEnter = s.fLayoutItems;
        cls->fDefaultStyleProc = s.fStyleRecord;
        cls->fInputModeProc = s.fInputMode;
        cls->fLayoutPass.fElementLeave = s.fObjectLayout;
        cls->fPreparePass.fElementEnter = s.fElementComplete;
        // Clearing the row frees it for another class and lets this one be hooked again.
        s = TBrek2StandardProcs{};
    }
}

int32_t TBrowser_BREK2_ElementMark(THTMLPageMaker* maker, tova_pix element) { return MarkOf(maker, element); }

namespace {

bool IsControl(int32_t id)
{
    return id == TOVA_TOKEN_HTEL_input || id == TOVA_TOKEN_HTEL_select || id == TOVA_TOKEN_HTEL_textarea;
}

// A form in a marquee stays when a control started in it, even one that its
// own end unwraps.
int32_t NoteControl(THTMLPageMaker* maker, tova_pix pix, int32_t id)
{
    if (!IsControl(id)) return 0;
    TTree* tree = TreeOf(maker);
    // The climb ends at the nearest form. If that form is not in a marquee nothing is noted, as
    // only a form in a marquee is decided by its controls.
    tova_pix form = TTree_Parent(tree, pix);
    while (form && IdOf(maker, form) != TOVA_TOKEN_HTEL_form) form = TTree_Parent(tree, form);
    // A form that has a letter keeps it: the second control finds 'c' and has nothing to do, and a
    // form already ignored for want of an action keeps its 'i'.
    if (!form || !InsideMarquee(maker, form) || MarkLetter(maker, form) != 0) return 0;
    return SetAttr(maker, form, kMarkName, "c", 1) ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
}

// The `a` and a `form` in a marquee are decided by what they hold: the
// later passes wait for their end.
bool DecidedAtEnd(THTMLPageMaker* maker, tova_pix pix, int32_t id)
{
    return id == TOVA_TOKEN_HTEL_a || (id == TOVA_TOKEN_HTEL_form && InsideMarquee(maker, pix)) ||
           (RegionOf(maker, pix) & kRegionMarquee) != 0;
}

constexpr int32_t kMarqueeChars = 64;

// The text of a marquee scrolls as one line of 64 characters at most: no
// blank at its start or end, none doubled where two texts meet.
void NormaliseMarquee(THTMLPageMaker* maker, tova_pix region)
{
    TTree* tree = TreeOf(maker);
    // The character set decides how many bytes one character takes. Without a pane, or when the
    // document has no known set, Shift_JIS is assumed.
    const int32_t charset =
        maker->fPagePane && TBrowserPane_DocCharSet(maker->fPagePane, 1) >= 0 ? TBrowserPane_DocCharSet(maker->fPagePane, 1)
                                                                             : TOVA_CHARSET_SHIFT_JIS;
    // The bytes themselves stay as they are and may be locked throughout: trimming and cutting
    // only change the offset and length each text item holds.
    const char* bytes = TPageOutline_LockText(maker->fOutline);
    tova_pix last = tova_pix_nil;
    int32_t chars = 0;
    // Starts as true so that a blank at the very beginning goes by the same rule as a doubled one.
    bool blank_before = true;
    (void)EachBelow(maker, region, [&](tova_pix at) {
        if (TPageOutline_KindOf(maker->fOutline, at) != TOVA_OUTLINE_TYPEID_TEXT) return true;
        TOutlineText text;
        // The item is copied out, changed and copied back, so it is not locked while the text is
        // measured.
        tova_mem_copy(&text, TTree_LockItem(tree, at), int32_t(sizeof text));
        TTree_UnlockItem(tree, at);
        // With "a " followed by " b" the second text loses its blank and becomes "b", so one blank
        // is left where they meet. At most one blank is taken from each text.
        if (blank_before && text.fLength > 0 && IsBlank(bytes[text.fOffset])) ++text.fOffset, --text.fLength;
        int32_t kept = 0;
        // The limit counts characters over all texts of the region, not bytes: 64 two-byte
        // characters keep 128 bytes. Once it is reached, every later text gets length 0.
        while (kept < text.fLength && chars < kMarqueeChars) {
            const int32_t size = CharSet_CharSize(bytes + text.fOffset + kept, text.fLength - kept, charset);
            // A size of zero or less still moves on by one byte, else the loop would stand still
            // on bytes that are no character of the set.
            kept += size > 0 ? size : 1;
            ++chars;
        }
        // A character cut off at the end of the text can report more bytes than are left: with 4
        // of 5 bytes kept and a size of 2, the sum is 6 and is brought back to 5.
        text.fLength = kept < text.fLength ? kept : text.fLength;
        // An empty text changes neither value, so the next one is compared with the last text that
        // really shows something.
        if (text.fLength > 0) {
            blank_before = IsBlank(bytes[text.fOffset + text.fLength - 1]);
            last = at;
        }
        tova_mem_copy(TTree_LockItem(tree, at), &text, int32_t(sizeof text));
        TTree_UnlockItem(tree, at);
        return true;
    });
    // The final blank can only be known after the walk, when it is certain which text shown is the
    // last. If that text was a single blank, it becomes empty.
    if (last) {
        TOutlineText text;
        tova_mem_copy(&text, TTree_LockItem(tree, last), int32_t(sizeof text));
        TTree_UnlockItem(tree, last);
        if (text.fLength > 0 && IsBlank(bytes[text.fOffset + text.fLength - 1])) --text.fLength;
        tova_mem_copy(TTree_LockItem(tree, last), &text, int32_t(sizeof text));
        TTree_UnlockItem(tree, last);
    }
    TPageOutline_UnlockText(maker->fOutline);
}

// A control outside its form or an option outside its select is removed, a
// control in a marquee unwrapped; what decides it is known at its start.
int32_t ControlMark(THTMLPageMaker* maker, tova_pix pix, int32_t id)
{
    const bool control = IsControl(id);
    // Comes before the marquee test, so a control in a marquee but in no form is removed and not
    // just unwrapped.
    if (control && !TPageOutline_FindOpenForm(maker->fOutline, pix)) return TOVA_BREK2_MARK_REMOVED;
    if (id == TOVA_TOKEN_HTEL_option && !InsideId(maker, pix, TOVA_TOKEN_HTEL_select)) return TOVA_BREK2_MARK_REMOVED;
    if (control && InsideMarquee(maker, pix)) return TOVA_BREK2_MARK_IGNORED;
    return TOVA_BREK2_MARK_NONE;
}

bool Embedded(THTMLPageMaker* maker, tova_pix pix)
{
    return IdOf(maker, pix) == TOVA_TOKEN_HTEL_object && MarkLetter(maker, pix) == 'e';
}

// An object's height beyond 300 % or three screens is 300 %: the plug-in
// draws its whole picture in the space it is given.
int32_t EmbedHeight(THTMLPageMaker* maker, tova_pix object)
{
    constexpr int32_t kMostPercent = 300;
    AttrValue height;
    // A height that does not begin with a digit is left to the standard handling and counts as no
    // error.
    if (!height.Read(maker, object, "height") || height.fLength == 0 || height.fText[0] < '0' ||
        height.fText[0] > '9')
        return 0;
    int32_t value = 0, at = 0;
    // Reading stops once the value is above 100000, so it can reach 1000009 at most and does not
    // overflow however many digits are written.
    while (at < height.fLength && height.fText[at] >= '0' && height.fText[at] <= '9' && value <= 100000)
        value = value * 10 + (height.fText[at++] - '0');
    const bool percent = at < height.fLength && height.fText[at] == '%';
    const int32_t screen = maker->fPagePane ? maker->fPagePane->fPageLayout.fViewHeight : 0;
    // On a screen 240 high the limit is 720: "700" stays, "800" becomes "300%", and so does
    // "400%". Without a pane the screen counts as 0, and every height in pixels above 0 is too
    // high.
    const bool too_high = percent ? value > kMostPercent : value > 3 * screen;
    // The value just read lies in the outline's text, so its lock is dropped before a new one is
    // stored.
    height.Release();
    if (!too_high) return 0;
    return SetAttr(maker, object, "height", "300%", 4) ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
}

// The older handsets embed an object whose height, after white space,
// starts with a number: up to 300 %, or up to three screens.
bool OlderHeightFits(THTMLPageMaker* maker, tova_pix object)
{
    constexpr int32_t kMostPercent = 300;
    AttrValue height;
    if (!height.Read(maker, object, "height")) return false;
    int32_t at = 0;
    while (at < height.fLength && IsBlank(height.fText[at])) ++at;
    if (at >= height.fLength || height.fText[at] < '0' || height.fText[at] > '9') return false;
    int32_t value = 0;
    while (at < height.fLength && height.fText[at] >= '0' && height.fText[at] <= '9' && value <= 100000)
        value = value * 10 + (height.fText[at++] - '0');
    const bool percent = at < height.fLength && height.fText[at] == '%';
    const int32_t screen = maker->fPagePane ? maker->fPagePane->fPageLayout.fViewHeight : 0;
    return percent ? value <= kMostPercent : 3 * screen >= value;
}

bool IsLocalFilePage(THTMLPageMaker* maker)
{
    const TContent* content = maker->fPagePane ? maker->fPagePane->fContent : nullptr;
    if (!content || !TContent_URL(content)) return false;
    TURLStringText url(TContent_URL(content));
    return tova_ss_iprefix_cs(url.Text(), url.Length(), "file:");
}

// The older handsets embed only an object with data, none in a mail, and
// one elsewhere only when its height fits; a local page's always.
bool OlderEmbeds(THTMLPageMaker* maker, tova_pix object)
{
    AttrValue data;
    if (!data.Read(maker, object, "data") || data.fLength == 0) return false;
    data.Release();
    // Asked before the local-page exception, so an object in a mail is not embedded even when the
    // mail itself is a local file.
    if (InsideMailPart(maker, object)) return false;
    return IsLocalFilePage(maker) || OlderHeightFits(maker, object);
}

// One animation or document object per page is shown by its plug-in: the
// first kept one of those types that is not only declared.
int32_t EmbedObject(THTMLPageMaker* maker, tova_pix object)
{
    if (HasAttr(maker, object, "declare")) return 0;
    const int32_t type = ObjectType(maker, object);
    if (type != TOVA_MIME_PDF && type != TOVA_BREK2_MIME_FLASH && type != TOVA_BREK2_MIME_DDEXT) return 0;
    TTree* tree = TreeOf(maker);
    // The search for an earlier embedded object covers the whole document, so it starts at the
    // topmost item above this one.
    tova_pix root = object;
    while (TTree_Parent(tree, root)) root = TTree_Parent(tree, root);
    bool earlier = false;
    (void)EachBelow(maker, root, [&](tova_pix at) {
        // The walk stops at the first embedded object or at this object itself, whichever comes
        // first, so only what stands before it in the document counts. When it stops at itself the
        // result is false, as the first test fails.
        earlier = at != object && Embedded(maker, at);
        return !earlier && at != object;
    });
    if (earlier) return 0;
    if (TBrowser_BREK2_OlderRules(maker)) {
        // Not being embedded is an outcome, not an error: the element goes on without the letter,
        // and a later object may still become the page's one.
        if (!OlderEmbeds(maker, object)) return 0;
    } else if (HasAttr(maker, object, "data")) {
        if (const int32_t result = EmbedHeight(maker, object); result != 0) return result;
    }
    return SetAttr(maker, object, kMarkName, "e", 1) ? 0 : TOVA_PAGEMAKER_PASS_NOMEM;
}

}  // namespace

// The tests go from the hardest refusal to the mildest, and the first that matches settles the
// element. A refused one returns at once with the result of storing its mark and never reaches the
// standard start procedure; its end procedure does the work. Only elements that pass all tests are
// given their links, divs and heights and then handed on.
int32_t TBrowser_BREK2_ElementStart(THTMLPageMaker* maker, tova_pix element, void* locked)
{
    const TBrek2StandardProcs* standard = StandardOf(maker);
    const TPageMakerPassProc next = standard ? standard->fElementStart : nullptr;
    // The whole subtree of a removed element goes when that element ends, so nothing in it is
    // marked, held or passed on. The end procedure makes the same test, which keeps both sides in
    // step.
    if (InsideRemoved(maker, element)) return 0;
    const int32_t id = IdOf(maker, element);
    // Fallback content of an object is never shown.
    if ((id == TOVA_TOKEN_HTEL_img || id == TOVA_TOKEN_HTEL_object) && InsideId(maker, element, TOVA_TOKEN_HTEL_object))
        return Mark(maker, element, TOVA_BREK2_MARK_REMOVED);
    if (id == TOVA_TOKEN_HTEL_form && !HasAttr(maker, element, "action"))
        return Mark(maker, element, TOVA_BREK2_MARK_IGNORED);
    if (id == TOVA_TOKEN_HTEL_object && DecideObject(maker, element) == TOVA_BREK2_OBJECT_REMOVED)
        return Mark(maker, element, TOVA_BREK2_MARK_REMOVED);
    // Has to come before ControlMark: a control in a marquee is unwrapped and returns from there,
    // yet it must already have been counted for its form.
    if (const int32_t result = NoteControl(maker, element, id); result != 0) return result;
    if (const int32_t result = NoteRegion(maker, element, id); result != 0) return result;
    if (const int32_t mark = ControlMark(maker, element, id); mark != TOVA_BREK2_MARK_NONE)
        return Mark(maker, element, mark);
    if (RefusedAtStart(maker, element, id)) return Mark(maker, element, TOVA_BREK2_MARK_IGNORED);

    int32_t result = 0;
    if (id == TOVA_TOKEN_HTEL_a) result = PhoneLink(maker, element);
    if (id == TOVA_TOKEN_HTEL_hr) result = WrapInDiv(maker, element, "h");
    if (id == TOVA_TOKEN_HTEL_img && TBrowser_BREK2_OlderRules(maker) && IsMailPartImage(maker, element))
        result = WrapInDiv(maker, element, nullptr);
    if (id == TOVA_TOKEN_HTEL_object) result = EmbedObject(maker, element);
    if (result != 0) return result;
    // The hold is taken after the last step here that can run out of memory, so none of those
    // early returns leaves the later passes waiting.
    if (DecidedAtEnd(maker, element, id)) THTMLPageMaker_HoldLoad(maker, tova_true);
    return RunStandard(next, maker, element, locked);
}

int32_t TBrowser_BREK2_ElementEnd(THTMLPageMaker* maker, tova_pix element, void* locked)
{
    const TBrek2StandardProcs* standard = StandardOf(maker);
    const TPageMakerPassProc next = standard ? standard->fElementEnd : nullptr;
    if (InsideRemoved(maker, element)) return 0;
    // Read at the top because the block below may still turn an unmarked form into an ignored one.
    // Both kinds then go through the same ApplyMark.
    int32_t mark = MarkOf(maker, element);
    const int32_t id = IdOf(maker, element);
    if (mark == TOVA_BREK2_MARK_NONE && DecidedAtEnd(maker, element, id)) {
        if (id == TOVA_TOKEN_HTEL_form && MarkLetter(maker, element) != 'c') {
            mark = TOVA_BREK2_MARK_IGNORED;  // the hold of its start goes with the mark
        } else {
            // The text is trimmed and cut before the hold is released, so the later passes see the
            // marquee's text only in its final form.
            if (RegionOf(maker, element) & kRegionMarquee) NormaliseMarquee(maker, element);
            THTMLPageMaker_HoldLoad(maker, tova_false);
        }
        // A link around a form control would compete with the control, so it stays as an element
        // but leads nowhere. This also takes away a link that PhoneLink made at the start.
        if (id == TOVA_TOKEN_HTEL_a && HoldsControl(maker, element)) RemoveAttr(maker, element, "href");
    }
    if (mark != TOVA_BREK2_MARK_NONE) {
        ApplyMark(maker, element, mark);
        return 0;
    }
    return RunStandard(next, maker, element, locked);
}

namespace {

TStyleTuple* Own(TElementStyleEdit* edit, int32_t id) { return TElementStyle_FindEditTuple(edit, id); }

// A number with the anonymous keyword. A missing tuple and a keyword such as "auto" are no length,
// so callers can pass what Own gives them without a test of their own.
bool IsLength(const TStyleTuple* t)
{
    return t && (t->fType == TOVA_STYLE_TUPLE_INTEGER || t->fType == TOVA_STYLE_TUPLE_FLOAT) &&
           t->fEnum == TOVA_STYLE_ENUM_ANON;
}
int32_t UnitOf(const TStyleTuple* t) { return t->fFlag & TOVA_STYLE_UNITMASK; }
// A length in whole pixels; false for another unit or none.
bool Pixels(const TStyleTuple* t, int32_t* out_value)
{
    // Float values are held in 1/256: 2.5 pixels are stored as 640, and 640 / 256 gives 2. Other
    // units are refused because they cannot be turned into pixels here.
    if (!IsLength(t) || UnitOf(t) != TOVA_STYLE_UNIT_PX) return false;
    *out_value = t->fType == TOVA_STYLE_TUPLE_FLOAT ? t->uObject.fInteger / 256 : t->uObject.fInteger;
    return true;
}

void Percent(TElementStyleEdit* edit, int32_t id, int32_t value)
{
    TElementStyle_SetInteger(edit, id, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, value);
}
void Px(TElementStyleEdit* edit, int32_t id, int32_t value)
{
    TElementStyle_SetInteger(edit, id, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, value);
}

// A length given back to "auto": the tuple keeps its size in the record.
void Drop(TElementStyleEdit* edit, int32_t id)
{
    TStyleTuple* t = Own(edit, id);
    if (!IsLength(t)) return;
    t->fEnum = TOVA_STYLE_ENUM_AUTO;
    t->uObject.fInteger = 0;
}

constexpr int32_t kMargins[] = {TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_NAME_MARGIN_RIGHT,
                                TOVA_STYLE_NAME_MARGIN_BOTTOM, TOVA_STYLE_NAME_MARGIN_LEFT};
constexpr int32_t kBorderWidths[] = {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH,
                                     TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH};
constexpr int32_t kBorderColors[] = {TOVA_STYLE_NAME_BORDER_TOP_COLOR, TOVA_STYLE_NAME_BORDER_RIGHT_COLOR,
                                     TOVA_STYLE_NAME_BORDER_BOTTOM_COLOR, TOVA_STYLE_NAME_BORDER_LEFT_COLOR};

// A width in another unit than pixels counts like a missing one and gives `otherwise`.
int32_t BorderPixels(TElementStyleEdit* edit, int32_t id, int32_t otherwise)
{
    int32_t value = 0;
    return Pixels(Own(edit, id), &value) ? value : otherwise;
}

int32_t ScreenWidth(THTMLPageMaker* maker)
{
    return maker->fPagePane ? maker->fPagePane->fPageLayout.fCanvasWidth : 0;
}

// The handset draws a rule 12 pixels high at most, borders included, and
// centres a thinner one in that space.
void RuleStyle(THTMLPageMaker* maker, TElementStyleEdit* edit)
{
    constexpr int32_t kRuleSpace = 12;
    int32_t height = 0;
    // A height in any unit but pixels counts as 0, and the result is then kept between 0 and 10.
    if (!Pixels(Own(edit, TOVA_STYLE_NAME_HEIGHT), &height)) height = 0;
    height = height < 0 ? 0 : (height > 10 ? 10 : height);
    const int32_t top = BorderPixels(edit, TOVA_STYLE_NAME_BORDER_TOP_WIDTH, 0);
    const int32_t bottom = BorderPixels(edit, TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, 0);
    // The borders have the first claim on the space. Height 10 with borders of 3 and 3 makes 16,
    // so the height shrinks to 6; borders of 8 and 8 alone are over 12 and leave it at 0.
    if (height + top + bottom > kRuleSpace) {
        height = kRuleSpace - top - bottom;
        if (height < 0) height = 0;
    }
    // For height 2 and borders of 1 and 1, 12 - 2 - 1 - 1 = 8 is left. Half of it, 4, goes above
    // as padding and the other 8 become the height, so padding and height always add up to 12.
    const int32_t left = kRuleSpace - height - top - bottom;
    const int32_t half = left > 0 ? left / 2 : 0;
    Px(edit, TOVA_STYLE_NAME_PADDING_TOP, half);
    Px(edit, TOVA_STYLE_NAME_HEIGHT, kRuleSpace - half);

    int32_t width = 0;
    const TStyleTuple* own_width = Own(edit, TOVA_STYLE_NAME_WIDTH);
    if (Pixels(own_width, &width)) {
        if (width > 0)
            width += BorderPixels(edit, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, 1) +
                     BorderPixels(edit, TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, 1);
        // A width of zero or less and one wider than the canvas both become the full line. Without
        // a pane the canvas counts as 0, so every width in pixels does.
        if (width <= 0 || width > ScreenWidth(maker))
            Percent(edit, TOVA_STYLE_NAME_WIDTH, 100);
        else
            Px(edit, TOVA_STYLE_NAME_WIDTH, width);
    } else if (IsLength(own_width) && own_width->uObject.fInteger <= 0) {
        Percent(edit, TOVA_STYLE_NAME_WIDTH, 100);
    }
    // The borders are cleared only now because the sums above read them from the same record.
    // Clearing them first would have made every border count as missing.
    for (int32_t id : kBorderWidths) Px(edit, id, 0);
    for (int32_t id : kBorderColors) TElementStyle_SetColor(edit, id, 0, TOVA_STYLE_ENUM_ANON, TOVA_STYLE_NO_COLOR);
    TElementStyle_SetColor(edit, TOVA_STYLE_NAME_BACKGROUND_COLOR, 0, TOVA_STYLE_ENUM_ANON, TOVA_STYLE_NO_COLOR);
}

bool IsBullet(int32_t type)
{
    return type == TOVA_STYLE_ENUM_DISC || type == TOVA_STYLE_ENUM_CIRCLE || type == TOVA_STYLE_ENUM_SQUARE;
}

bool IsList(int32_t id)
{
    return id == TOVA_TOKEN_HTEL_ul || id == TOVA_TOKEN_HTEL_ol || id == TOVA_TOKEN_HTEL_dir ||
           id == TOVA_TOKEN_HTEL_menu;
}

void ListItemStyle(THTMLPageMaker* maker, tova_pix element, TElementStyleEdit* edit)
{
    TTree* tree = TreeOf(maker);
    tova_pix list = TTree_Parent(tree, element);
    while (list && !IsList(IdOf(maker, list))) list = TTree_Parent(tree, list);
    const TStyleTuple* own = Own(edit, TOVA_STYLE_NAME_LIST_STYLE_TYPE);
    // The value -1 stands for no type of its own, or one that is not a keyword; such an item keeps
    // what it inherits.
    const int32_t type = own && own->fType == TOVA_STYLE_TUPLE_ENUM ? own->fEnum : -1;
    if (!list) {
        // 1 em, or 1.5 em for the wider numbers.
        const int32_t em = type < 0 || type == TOVA_STYLE_ENUM_NONE || IsBullet(type) ? 256 : 384;
        TElementStyle_SetFloat(edit, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, em);
        return;
    }
    if (type < 0 || type == TOVA_STYLE_ENUM_NONE) return;
    const bool numbered_list = IdOf(maker, list) == TOVA_TOKEN_HTEL_ol;
    // An item keeps its type when it suits the list: a bullet in a list that is not numbered, or a
    // number in an `ol`. Only a mismatch goes on, such as a square in an `ol`.
    if (IsBullet(type) == !numbered_list) return;
    int32_t list_type = -1;
    // The type comes from the parent's style first. Only when that has none is the usual one of
    // the list taken, so a square in a decimal `ol` becomes decimal.
    if (!TElementStyle_TupleEnum(&edit->fParent, TOVA_STYLE_NAME_LIST_STYLE_TYPE, &list_type) || list_type < 0)
        list_type = numbered_list ? TOVA_STYLE_ENUM_DECIMAL : TOVA_STYLE_ENUM_DISC;
    TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_LIST_STYLE_TYPE, 0, list_type);
}

// A marquee scrolls 1 to 15 times, or (16) without end.
void MarqueeLoop(TElementStyleEdit* edit)
{
    const TStyleTuple* loop = Own(edit, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP);
    int32_t count = 0;
    if (IsLength(loop))
        count = loop->fType == TOVA_STYLE_TUPLE_FLOAT ? loop->uObject.fInteger / 256 : loop->uObject.fInteger;
    // A missing count is 0 here and so also becomes 16. Of written counts 3 and 15 stay and 20
    // becomes 16; a half, stored as 128, is cut to 0 and becomes 16 too.
    if (count < 1 || count > 15) Px(edit, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, 16);
}

// True only for a field whose width the page did not give: a textarea without "cols", or an input
// without "size". An input with a missing or empty type is a text field; one with an unknown type
// is not.
bool TextField(THTMLPageMaker* maker, tova_pix element, int32_t id)
{
    if (id == TOVA_TOKEN_HTEL_textarea) return !HasAttr(maker, element, "cols");
    if (id != TOVA_TOKEN_HTEL_input || HasAttr(maker, element, "size")) return false;
    AttrValue type;
    if (!type.Read(maker, element, "type")) return true;
    type.Trim();
    return type.fLength == 0 || tova_ss_istreq_cs(type.fText, type.fLength, "text") ||
           tova_ss_istreq_cs(type.fText, type.fLength, "password");
}

}  // namespace

int32_t TBrowser_BREK2_ComputedStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                     const THTMLElementMake* make, TElementStyleEdit* edit)
{
    const TBrek2StandardProcs* standard = StandardOf(maker);
    // The standard style is computed first, so that everything below corrects its result and is
    // not overwritten by it. When it fails, the record is left and the failure passed on.
    if (standard && standard->fStyle && !standard->fStyle(maker, data, make, edit)) return 0;
    const tova_pix element = data->fElement;
    for (int32_t id : kMargins) {
        TStyleTuple* margin = Own(edit, id);
        // Only numbers are touched, in whatever unit they have; a margin of "auto" is no length
        // and stays.
        if (IsLength(margin) && margin->uObject.fInteger < 0) margin->uObject.fInteger = 0;
    }
    const int32_t id = IdOf(maker, element);
    const uint32_t region = RegionOf(maker, element);
    // Such a region was allowed to stay in the marquee by the nesting rules, and here it is given
    // the block display there, whatever display its own style asked for.
    if ((id == TOVA_TOKEN_HTEL_div || id == TOVA_TOKEN_HTEL_span) && (region & kRegionBlink) &&
        InsideMarquee(maker, element))
        TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
    if (region & kRegionMarquee) MarqueeLoop(edit);
    switch (id) {
    case TOVA_TOKEN_HTEL_div:
        // This is the div that the start procedure put around a rule, not one of the page, so no
        // width or margin of the page's is lost. With the full line and no float, nothing can
        // stand beside the rule.
        if (MarkLetter(maker, element) == 'h') {
            Percent(edit, TOVA_STYLE_NAME_WIDTH, 100);
            Px(edit, TOVA_STYLE_NAME_MARGIN_LEFT, 0);
            Px(edit, TOVA_STYLE_NAME_MARGIN_RIGHT, 0);
            TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_FLOAT, 0, TOVA_STYLE_ENUM_NONE);
        }
        break;
    case TOVA_TOKEN_HTEL_hr: RuleStyle(maker, edit); break;
    case TOVA_TOKEN_HTEL_input:
    case TOVA_TOKEN_HTEL_textarea:
        if (TextField(maker, element, id)) Percent(edit, TOVA_STYLE_NAME_WIDTH, 100);
        break;
    case TOVA_TOKEN_HTEL_li: ListItemStyle(maker, element, edit); break;
    case TOVA_TOKEN_HTEL_table:
    case TOVA_TOKEN_HTEL_td:
    case TOVA_TOKEN_HTEL_th:
        // The handset lays tables out by their content.
        Drop(edit, TOVA_STYLE_NAME_WIDTH);
        Drop(edit, TOVA_STYLE_NAME_HEIGHT);
        break;
    default:
        if (id == TOVA_TOKEN_HTEL_ViewerSystem || id == TOVA_TOKEN_HTEL_ViewerUser) {
            TElementStyle_SetEnum(edit, TOVA_STYLE_NAME_FLOAT, 0, TOVA_STYLE_ENUM_LEFT);
            Percent(edit, TOVA_STYLE_NAME_WIDTH, 100);
        }
        break;
    }
    return 1;
}

namespace {

int32_t InputType(THTMLPageMaker* maker, tova_pix input)
{
    AttrValue type;
    if (!type.Read(maker, input, "type")) return 0;
    const int32_t id = WWWUtil_InputTypeFromName(type.fText, type.fLength);
    // An unknown type name falls back to 0, the same as no type at all, as a browser treats such
    // an input as plain text.
    return id >= 0 ? id : 0;
}

bool SameValue(THTMLPageMaker* maker, tova_pix a, tova_pix b, const char* name)
{
    AttrValue x, y;
    const bool has_x = x.Read(maker, a, name), has_y = y.Read(maker, b, name);
    // Two absent attributes count as the same, because both lengths are 0. An absent one and an
    // empty one do not, although their texts are equal.
    return has_x == has_y && tova_ss_equal_ss(x.fText, x.fLength, y.fText, y.fLength);
}

// Whether a radio button of the same form and name before it is checked.
bool EarlierCheckedRadio(THTMLPageMaker* maker, tova_pix input)
{
    const tova_pix form = TPageOutline_FindOpenForm(maker->fOutline, input);
    if (!form) return false;
    bool checked = false;
    (void)EachBelow(maker, form, [&](tova_pix at) {
        // The walk ends at the button itself, so only earlier ones count. `checked` is still false
        // at that point, as a true value would have ended the walk before.
        if (at == input) return false;
        checked = IdOf(maker, at) == TOVA_TOKEN_HTEL_input && InputType(maker, at) == TOVA_INPUT_RADIO &&
                  HasAttr(maker, at, "checked") && SameValue(maker, at, input, "name");
        return !checked;
    });
    return checked;
}

void TidyInput(THTMLPageMaker* maker, tova_pix input)
{
    // Of several checked buttons of one name the first stays. With A, B and C checked, A finds
    // none before it, while B and C each find A and lose the attribute when their own turn comes.
    const int32_t type = InputType(maker, input);
    if (type == TOVA_INPUT_RADIO && HasAttr(maker, input, "checked") && EarlierCheckedRadio(maker, input))
        RemoveAttr(maker, input, "checked");
    // For the ids 2 to 5 an empty value is taken off, so the control looks as if none had been
    // written. An absent value fails the read and needs nothing.
    if (type >= TOVA_INPUT_CHECKBOX && type <= TOVA_INPUT_RESET) {
        AttrValue value;
        if (value.Read(maker, input, "value") && value.fLength == 0) {
            value.Release();
            RemoveAttr(maker, input, "value");
        }
    }
}

// A single-choice list shows one choice: the first one selected.
void TidySelect(THTMLPageMaker* maker, tova_pix select)
{
    if (HasAttr(maker, select, "multiple")) return;
    bool seen = false;
    (void)EachBelow(maker, select, [&](tova_pix at) {
        if (IdOf(maker, at) != TOVA_TOKEN_HTEL_option || !HasAttr(maker, at, "selected")) return true;
        // The first selected option only sets `seen`; each one after it loses the attribute. The
        // walk goes on to the end because there may be more than two.
        if (seen) RemoveAttr(maker, at, "selected");
        seen = true;
        return true;
    });
}

}  // namespace

namespace {

// A mail or message shown as viewer content draws its links as pages do.
constexpr char kViewerLinkRules[] = "a:link    { color:#0000FF; text-decoration:underline;}\n"
                                    "a:visited { color:#FF0000; text-decoration:underline;}\n";

int32_t ViewerLinkRules(THTMLPageMaker* maker, tova_pix body)
{
    tova_pix user = tova_pix_nil;
    (void)EachBelow(maker, body, [&](tova_pix at) {
        // The walk stops at the first user part, and the type of that part decides for the whole
        // page.
        if (IdOf(maker, at) == TOVA_TOKEN_HTEL_ViewerUser) user = at;
        return !user;
    });
    if (!user || !maker->fDepot) return 0;
    const int32_t type = TBrowser_BREK2_PartMIMEType(maker, user);
    if (type != TOVA_BREK2_MIME_MAIL_HTML && type != TOVA_BREK2_MIME_MAIL_TEXT) return 0;
    const int32_t rc = TPageDepot_ApplyStyleText(maker->fDepot, kViewerLinkRules,
                                                 int32_t(sizeof kViewerLinkRules) - 1, TURLString{});
    // The first sheet of a page starts the chain: the pass comes back.
    if (rc == TOVA_E_WOULDBLOCK) return TOVA_PAGEMAKER_PASS_WAIT;
    // Only a lack of memory is passed on. Any other failure leaves the page without these link
    // colours but lets it go on.
    return rc == TOVA_E_NOMEM ? TOVA_PAGEMAKER_PASS_NOMEM : 0;
}

}  // namespace

int32_t TBrowser_BREK2_ElementComplete(THTMLPageMaker* maker, tova_pix element, void* locked)
{
    const TBrek2StandardProcs* standard = StandardOf(maker);
    if (IdOf(maker, element) == TOVA_TOKEN_HTEL_body) {
        // Returning here comes before the standard procedure has run for the body. When the pass
        // comes back after a wait, the body starts again from the top and the standard step is
        // still done only once.
        if (const int32_t result = ViewerLinkRules(maker, element); result != 0) return result;
    }
    if (IdOf(maker, element) == TOVA_TOKEN_HTEL_object) {
        // Only a plug-in shows an object: its content requests nothing.
        maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE;
        return 0;
    }
    return RunStandard(standard ? standard->fElementComplete : nullptr, maker, element, locked);
}

int32_t TBrowser_BREK2_ElementCheck(THTMLPageMaker* maker, tova_pix element, void* locked)
{
    const TBrek2StandardProcs* standard = StandardOf(maker);
    // Every object ends the skipping its start began, embedded or not: a
    // declared one would otherwise leave the rest of the page unprepared.
    if (IdOf(maker, element) == TOVA_TOKEN_HTEL_object)
        maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE;
    // The handset reads only style sheets that say what they are.
    if (IdOf(maker, element) == TOVA_TOKEN_HTEL_style && !HasAttr(maker, element, "type")) return 0;
    return RunStandard(standard ? standard->fElementCheck : nullptr, maker, element, locked);
}

int32_t TBrowser_BREK2_LayoutItems(THTMLPageMaker* maker, tova_pix element, void* locked)
{
    const TBrek2StandardProcs* standard = StandardOf(maker);
    const int32_t id = IdOf(maker, element);
    // The attributes are put in order before the standard procedure runs, so that it works with
    // the corrected ones.
    switch (id) {
    case TOVA_TOKEN_HTEL_input: TidyInput(maker, element); break;
    case TOVA_TOKEN_HTEL_select: TidySelect(maker, element); break;
    default: break;
    }
    const int32_t result = RunStandard(standard ? standard->fLayoutItems : nullptr, maker, element, locked);
    // The handset shows an object by its plug-in or not at all: what the
    // object holds for a browser without one is never laid out.
    if (result == 0 && id == TOVA_TOKEN_HTEL_object && !(maker->fFlags & TOVA_PAGEMAKER_FLAG_IN_HEAD))
        maker->fFlags |= TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT;
    return result;
}

int32_t TBrowser_BREK2_ObjectLayout(THTMLPageMaker* maker, tova_pix element, void* locked)
{
    const TBrek2StandardProcs* standard = StandardOf(maker);
    // Cleared for every object, whether or not its start set the flag, and before the standard
    // step, so that step already runs with the skipping ended.
    if (IdOf(maker, element) == TOVA_TOKEN_HTEL_object) maker->fFlags &= ~TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT;
    return RunStandard(standard ? standard->fObjectLayout : nullptr, maker, element, locked);
}

int32_t TBrowser_BREK2_ControlInputMode(THTMLPageMaker* maker, tova_pix element, const TPageInputInfo* info)
{
    const int32_t id = IdOf(maker, element);
    if (id != TOVA_TOKEN_HTEL_input && id != TOVA_TOKEN_HTEL_textarea) return 0;
    AttrValue nxstyle;
    (void)nxstyle.Read(maker, element, "nxstyle");
    // Without the info the format is empty text of length 0, and the mode rests on "nxstyle"
    // alone.
    const TPageInputText format = info ? info->fFormat : TPageInputText{};
    // An absent "nxstyle" is passed as null and an empty one as empty text, so the two can be told
    // apart. The value stays locked for the length of the call because the reader lives until the
    // return.
    return TBrowser_BREK2_InputMode(nxstyle.fPresent ? nxstyle.fText : nullptr, nxstyle.fLength, format.fText,
                                    format.fLength);
}

namespace {

constexpr uint32_t kInclusionShown = 0x40;

bool Failed(const TContent* content) { return TContent_IsError(content) || TContent_IsAbort(content); }

}  // namespace

tova_bool TBrowser_BREK2_ImageInclusionReady(tova_pix, const TPageInclusion* inclusion, void*)
{
    // Only an inclusion of type 0 counts here; the animation test below asks for type 1, so no
    // inclusion satisfies both.
    if (inclusion == nullptr || inclusion->fInclusionType != 0) return tova_false;
    const TContent* content = inclusion->fContent;
    // Being finished is not enough: an empty content is also refused, as is one that ended in an
    // error or was broken off.
    if (content == nullptr || Failed(content) || !TContent_CheckDone(content) || TContent_CurrentLength(content) < 1)
        return tova_false;
    return (inclusion->fFlag & kInclusionShown) != 0 ? tova_true : tova_false;
}

tova_bool TBrowser_BREK2_AnimationInclusionReady(tova_pix, const TPageInclusion* inclusion, void*)
{
    if (inclusion == nullptr || inclusion->fInclusionType != 1) return tova_false;
    const TContent* content = inclusion->fContent;
    if (content != nullptr && Kernel_Generation().fPackageOldest) {
        // The oldest handsets: finished without error and whole by its announced length.
        const int32_t announced = TContent_ContentLength(content);
        // A negative length means that none was announced. Such a content can never count as whole
        // here, even when it finished without error.
        const bool whole = TContent_CheckDone(content) && !Failed(content) && announced >= 0 &&
                           announced == TContent_CurrentLength(content);
        return whole && TContent_ContentType(content) == TOVA_BREK2_MIME_FLASH ? tova_true : tova_false;
    }
    if (content == nullptr || !TBrowser_BREK2_ContentComplete(content) ||
        TContent_ContentType(content) != TOVA_BREK2_MIME_FLASH)
        return tova_false;
    TContentCoreSpec* core = content->fSpec ? content->fSpec->fCore : nullptr;
    const char* bytes = nullptr;
    int32_t length = 0;
    // A body that cannot be locked is not ready. The return comes before any lock is held, so
    // there is nothing to undo.
    if (core == nullptr || !TContentCoreSpec_LockBody(core, &bytes, &length)) return tova_false;
    // The check reads the bytes in place, so the body stays locked until the answer is there. On
    // this path the type alone is not enough: the data itself has to be accepted.
    const tova_bool accepted = FI_CheckSWFDataBufferValidity(reinterpret_cast<const uint8_t*>(bytes), length);
    TContentCoreSpec_UnlockBody(core);
    return accepted;
}

namespace {

// A table of viewer content writes in the colour of the part it is in, not
// in the page's: the viewer's own texts and the user's differ.
void ViewerTableColour(THTMLPageMaker* maker, tova_pix table, TElementStyleEdit* edit)
{
    TTree* tree = TreeOf(maker);
    tova_pix part = tova_pix_nil;
    static constexpr int32_t kParts[] = {TOVA_TOKEN_HTEL_ViewerUser, TOVA_TOKEN_HTEL_ViewerSystem};
    // The user part is looked for first, all the way up, and the system part only when there is
    // none. A user part therefore wins even when a system part stands nearer to the table.
    for (const int32_t id : kParts)
        for (tova_pix up = TTree_Parent(tree, table); up && !part; up = TTree_Parent(tree, up))
            if (IdOf(maker, up) == id) part = up;
    // The colour is read from the part's box, so without an editor or before the part has a box
    // the table keeps the colour it has.
    const tova_pix box = part && maker->fEditor ? THTMLPageMaker_ElementBox(maker, part) : tova_pix_nil;
    if (!box) return;
    TStyleTuple colour{};
    colour.fName = TOVA_STYLE_NAME_COLOR;
    if (!TPageEditor_ReadStyle(maker->fEditor, box, &colour) || colour.fType != TOVA_STYLE_TUPLE_COLOR) return;
    TElementStyle_SetColor(edit, TOVA_STYLE_NAME_COLOR, colour.fFlag, colour.fEnum, colour.uObject.fColor);
}

}  // namespace

int32_t TBrowser_BREK2_StyleRecord(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                   TElementStyleEdit* edit)
{
    const TBrek2StandardProcs* standard = StandardOf(maker);
    // As with the computed style, the standard record is filled first and then corrected. A
    // failure there ends the step with the record as it is.
    if (standard && standard->fStyleRecord && !standard->fStyleRecord(maker, data, make, edit)) return 0;
    if (IdOf(maker, data->fElement) == TOVA_TOKEN_HTEL_hr) {
        for (int32_t id : kBorderColors) TElementStyle_SetColor(edit, id, 0, TOVA_STYLE_ENUM_ANON, 0);
        // The rule's default margins above and below are taken away, because RuleStyle makes its
        // own space of 12 pixels; the two would otherwise add up.
        Px(edit, TOVA_STYLE_NAME_MARGIN_TOP, 0);
        Px(edit, TOVA_STYLE_NAME_MARGIN_BOTTOM, 0);
    }
    // The older handsets' table writes in the page's colour.
    if (IdOf(maker, data->fElement) == TOVA_TOKEN_HTEL_table && !TBrowser_BREK2_OlderRules(maker))
        ViewerTableColour(maker, data->fElement, edit);
    return 1;
}

}  // namespace tova2
