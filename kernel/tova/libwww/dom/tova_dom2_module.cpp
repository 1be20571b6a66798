// DOM bindings: the level-2 module.
#include "tova/libwww/dom/tova_dom2_module.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/depot/tova_depot_style.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_geometry.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_objinfo.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/css/tova_cssprops.h"
#include "tova/libwww/css/tova_csstext.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

// Serves the script objects for an element's style, for style sheets and for media lists. Two name
// tables built at compile time turn a name or an index into an ID, and that one ID picks both the
// record and the routine. A style property goes to DOM2_RWAttr_DOMString_style, which gets the
// element back from the object's binding and then reads the handsets' conversion table, the
// computed layout or the page's style sheets, or changes the element's style. TDOM2_StyleObject
// makes the objects that handler relies on, and DOM2_InstallStyleTable picks which of two module
// records a class uses.
constexpr int32_t kInterfaces = 6;
constexpr uint32_t kStyles = 0x3;  // CSS2Properties and CurrentStyle
constexpr uint32_t kStyleSheetList = 1u << 2;
constexpr uint32_t kStyleSheet = 1u << 3;
constexpr uint32_t kMediaList = 1u << 4;
// One bit for each interface, so six interfaces give 0x3F. It includes bit 5, CSSDeclaration's
// place in the name list, which has no constant of its own here; toString and valueOf reach that
// interface through this mask alone.
constexpr uint32_t kAll = (1u << kInterfaces) - 1;

// The position of a name here is the interface's number within the module. The bit constants
// above, kDerived and kInfo follow the same order, so a new interface must go into the same place
// in each of them.
constexpr const char* kInterfaceNames[kInterfaces] = {"CSS2Properties", "CurrentStyle", "StyleSheetList",
                                                      "StyleSheet",     "MediaList",    "CSSStyleDeclaration"};
// Row i is the set of interfaces that count as interface i: itself and those built on it. Row 0 is
// 0x3 because CurrentStyle is also a CSS2Properties, while row 1 is 0x2 because the reverse does
// not hold.
constexpr uint32_t kDerived[kInterfaces][1] = {{kStyles}, {0x2}, {kStyleSheetList}, {kStyleSheet}, {kMediaList},
                                               {0x20}};
// Row 1 alone names a parent, CSS2Properties, which matches the extra bit in kDerived[0]. The two
// have to be changed together. The rows keep pointers into kDerived, which therefore needs static
// storage.
const TDOMIfInfo kInfo[kInterfaces] = {
    {-1, -1, kDerived[0]}, {-1, TOVA_DOM2_IF_CSS2PROPERTIES, kDerived[1]}, {-1, -1, kDerived[2]},
    {-1, -1, kDerived[3]}, {-1, -1, kDerived[4]},                          {-1, -1, kDerived[5]},
};

// Text equality that can run during constant evaluation, where strcmp cannot be relied on. The
// loop stops at the first difference or at the end of `a`, and the last compare decides: "media"
// against "mediaText" stops at the terminator against 'T' and is false.
constexpr bool Same(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// ---- Name tables -------------------------------------------------------------------------
constexpr const char* kMethodNames[] = {"append", "delete", "item", "toString", "valueOf"};
// The method IDs run from 0 to this count less one, in the order of the names. Columns, records
// and routines are arrays indexed by that ID.
constexpr int32_t kMethodCount = int32_t(std::size(kMethodNames));
constexpr auto kMethodColumns = [] {
    struct Column {
        int32_t fArgs;
        uint32_t fInterfaces;
    };
    // One column for each name, in the order of kMethodNames: argument count, then the interfaces
    // that have the method. A name added without its column stops the build, since the loop would
    // read past this array during constant evaluation.
    constexpr Column kColumns[] = {{1, kMediaList}, {1, kMediaList}, {1, kStyleSheetList | kMediaList}, {0, kAll},
                                   {0, kAll}};
    std::array<TDOM2MethodToken, kMethodCount> t{};
    for (int32_t i = 0; i < kMethodCount; ++i)
        t[size_t(i)] = {{0, 0, 0, int16_t(i), 0}, kColumns[i].fArgs, kColumns[i].fInterfaces};
    return t;
}();
// The rows are written out as a plain array for the generator, so a new method needs its element
// added here by hand. The attribute table has too many rows for that and expands them from an
// index sequence.
constexpr TDOM2MethodToken kMethodRows[] = {kMethodColumns[0], kMethodColumns[1], kMethodColumns[2],
                                            kMethodColumns[3], kMethodColumns[4]};
constexpr auto kMethodTable = TToken_Generate<7, TToken_PoolBytes(kMethodNames), false>(kMethodNames, kMethodRows);

// The position of a name is its attribute ID, which also indexes kAttrRows, kAttrRecords and
// kAttrHandlers. Putting a name in the middle moves the ID of those after it; the tables follow by
// themselves because they are built from this list.
constexpr const char* kAttrNames[] = {
    "azimuth", "background", "backgroundAttachment", "backgroundColor", "backgroundImage", "backgroundPosition",
    "backgroundRepeat", "border", "borderBottom", "borderBottomColor", "borderBottomStyle", "borderBottomWidth",
    "borderCollapse", "borderColor", "borderLeft", "borderLeftColor", "borderLeftStyle", "borderLeftWidth",
    "borderRight", "borderRightColor", "borderRightStyle", "borderRightWidth", "borderSpacing", "borderStyle",
    "borderTop", "borderTopColor", "borderTopStyle", "borderTopWidth", "borderWidth", "bottom", "captionSide",
    "clear", "clip", "color", "content", "counterIncrement", "counterReset", "cssFloat", "cssText", "cue",
    "cueAfter", "cueBefore", "cursor", "direction", "disabled", "display", "elevation", "emptyCells", "font",
    "fontFamily", "fontSize", "fontSizeAdjust", "fontStretch", "fontStyle", "fontVariant", "fontWeight", "height",
    "href", "left", "length", "letterSpacing", "lineHeight", "listStyle", "listStyleImage", "listStylePosition",
    "listStyleType", "margin", "marginBottom", "marginLeft", "marginRight", "marginTop", "markerOffset", "marks",
    "maxHeight", "maxWidth", "media", "mediaText", "minHeight", "minWidth", "orphans", "outline", "outlineColor",
    "outlineStyle", "outlineWidth", "overflow", "ownerNode", "padding", "paddingBottom", "paddingLeft",
    "paddingRight", "paddingTop", "page", "pageBreakAfter", "pageBreakBefore", "pageBreakInside",
    "parentStyleSheet", "pause", "pauseAfter", "pauseBefore", "pitch", "pitchRange", "playDuring", "position",
    "quotes", "richness", "right", "size", "speak", "speakHeader", "speakNumeral", "speakPunctuation", "speechRate",
    "stress", "styleFloat", "tableLayout", "textAlign", "textDecoration", "textIndent", "textShadow",
    "textTransform", "title", "top", "type", "unicodeBidi", "verticalAlign", "visibility", "voiceFamily", "volume",
    "whiteSpace", "widows", "width", "wordSpacing", "zIndex",
};
constexpr int32_t kAttrCount = int32_t(std::size(kAttrNames));
// Stops the build when a name is added or dropped without this number being changed too, so that
// the size of the table, and with it the range of indexes a script can walk, does not change
// unnoticed.
static_assert(kAttrCount == 133);

// The style-sheet attributes; every other name is a style property.
struct SheetAttr {
    const char* fName;
    uint32_t fFlags;
    // The interface of the object the attribute leads to, or -1 where it stands for a text, a
    // number or a boolean.
    int32_t fValueInterface;
    // The interfaces that have the attribute, as bits. These replace the style interfaces of the
    // default row, they are not added to them.
    uint32_t fInterfaces;
};
constexpr SheetAttr kSheetAttrs[] = {
    {"disabled", 0x01, -1, kStyleSheet},
    {"href", 0x0A, -1, kStyleSheet},
    {"length", 0x12, -1, kStyleSheetList | kMediaList},
    {"media", 0x02, TOVA_DOM2_IF_MEDIALIST, kStyleSheet},
    {"mediaText", 0x09, -1, kMediaList},
    {"ownerNode", 0x02, TOVA_DOM1_IF_NODE, kStyleSheet},
    {"parentStyleSheet", 0x02, TOVA_DOM2_IF_STYLESHEET, kStyleSheet},
    {"title", 0x0A, -1, kStyleSheet},
    {"type", 0x0A, -1, kStyleSheet},
};

constexpr auto kAttrRows = [] {
    std::array<TDOM2AttrToken, kAttrCount> t{};
    for (int32_t i = 0; i < kAttrCount; ++i) {
        // Each name starts out as a style property, and a match in kSheetAttrs then overwrites the
        // whole row. "width" keeps the set 0x3, while "length" ends with 0x14, the sheet list and
        // the media list. Nine of the 133 names are overwritten, which leaves 124 on the style
        // objects. A name meant for both kinds of object could not be expressed this way.
        t[size_t(i)] = {{0, 0, 0, int16_t(i), 0}, 0x09, -1, kStyles};
        for (const SheetAttr& sheet : kSheetAttrs)
            if (Same(sheet.fName, kAttrNames[i]))
                t[size_t(i)] = {{0, 0, 0, int16_t(i), 0}, sheet.fFlags, sheet.fValueInterface, sheet.fInterfaces};
    }
    return t;
}();
template <size_t... I>
constexpr auto AttrTable(std::index_sequence<I...>)
{
    // Expands the std::array into a plain array, the form in which the method rows are passed to
    // the generator as well. The index sequence must cover kAttrCount exactly for rows and names
    // to stay paired.
    const TDOM2AttrToken rows[] = {kAttrRows[I]...};
    return TToken_Generate<79, TToken_PoolBytes(kAttrNames), false>(kAttrNames, rows);
}
constexpr auto kAttrTable = AttrTable(std::make_index_sequence<size_t(kAttrCount)>());

// The module's records point into the name tables for their interface sets.
constexpr auto kMethodRecords = [] {
    std::array<TDOMMethodRecord, kMethodCount> r{};
    // Pairs name i with entry i of the generated table, so it relies on the generator keeping the
    // entries in the order of the names. The address taken is that of a constant with static
    // storage, which is what lets the record be a constant too.
    for (int32_t i = 0; i < kMethodCount; ++i)
        r[size_t(i)] = {kMethodNames[i], i, &kMethodTable.fEntries[i].fInterfaces, kMethodTable.fEntries[i].fArgCount};
    return r;
}();
constexpr auto kAttrRecords = [] {
    std::array<TDOMAttrRecord, kAttrCount> r{};
    // Flags and interface set come from the generated entry, not from kAttrRows, so that the
    // record and the token found by name cannot disagree. The last member is the attribute's ID,
    // equal to its index.
    for (int32_t i = 0; i < kAttrCount; ++i)
        r[size_t(i)] = {kAttrNames[i], kAttrTable.fEntries[i].fFlags, &kAttrTable.fEntries[i].fInterfaces, i};
    return r;
}();

TDOMBindClass* ClassOf(TJSThread* thr) { return TDOMBindClass_OfEngine(thr->fClass); }

// ---- Style properties --------------------------------------------------------------------
// The names no style sheet of this system declares: reading one gives the
// empty text, writing one changes nothing.
constexpr const char* kUnstyled[] = {
    "azimuth", "cue", "cueAfter", "cueBefore", "elevation", "pause", "pauseAfter", "pauseBefore", "pitch",
    "pitchRange", "playDuring", "richness", "speak", "speakHeader", "speakNumeral", "speakPunctuation",
    "speechRate", "stress", "voiceFamily", "volume",
};

// Takes the script's spelling, such as "cueAfter", not the CSS one. Callers must therefore ask
// with the record's name and not with the result of PropertyName.
bool Unstyled(const char* name)
{
    for (const char* unstyled : kUnstyled)
        if (std::strcmp(unstyled, name) == 0)
            return true;
    return false;
}

// The CSS property of a script name: each capital becomes a hyphen and its
// small letter; both float names are `float`.
int32_t PropertyName(const char* name, char (&out)[40])
{
    // Both names have to be caught before the general rule, which would make "css-float" and
    // "style-float" of them. The length returned is 5.
    if (std::strcmp(name, "cssFloat") == 0 || std::strcmp(name, "styleFloat") == 0)
        return std::snprintf(out, sizeof out, "float");
    int32_t n = 0;
    // The bound leaves room for the two characters a capital needs and for the terminator: the
    // last pass starts at n = 37, may write places 37 and 38, and the zero then goes to place 39.
    // "borderTopWidth" becomes "border-top-width", 16 characters.
    for (const char* p = name; *p && n < int32_t(sizeof out) - 2; ++p) {
        if (*p >= 'A' && *p <= 'Z') {
            out[n++] = '-';
            out[n++] = char(*p - 'A' + 'a');
        } else {
            out[n++] = *p;
        }
    }
    out[n] = 0;
    return n;
}

// The element a style object describes.
TJSObject ElementOf(TJSThread* thr, TJSObject style)
{
    // The element is word 0 of the binding key, put there by TDOM2_StyleObject. The type is
    // checked first because the words of another kind of binding need not hold an element; an
    // object without a binding, or with one of another type, gives 0.
    const TDOMBindEntry* entry = TDOMObj_GetBindPix(thr->fClass, style);
    return entry && entry->fKey.fType == TOVA_DOM_BIND_TYPE_STYLE ? TJSObject(entry->fKey.fWords[0]) : 0;
}

// The page parts of the element's own page; nil for an element of a
// document no pane shows.
TBrowserPageParts* PartsOf(TJSThread* thr, TJSObject element)
{
    // The pane alone is not enough: its page maker may be working on another document than the one
    // the element's window belongs to. The two documents are compared, and a mismatch gives nil,
    // so that an element is not looked up in the layout of a foreign page.
    TBrowserPane* pane = TDOMObj_GetPane(thr->fClass, element);
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(thr->fClass, element);
    TNetDoc* document = TDOMBind_DocumentOfWindow(ClassOf(thr), window);
    if (!parts || !document || THTMLPageMaker_NetDoc(&parts->fPageMaker) != document)
        return nullptr;
    return parts;
}

THTMLPageMaker* MakerOf(TJSThread* thr, TJSObject element)
{
    TBrowserPageParts* parts = PartsOf(thr, element);
    return parts ? &parts->fPageMaker : nullptr;
}

// The property as the element's own declarations give it (the last one
// naming it), the empty text when none does.
int32_t DeclaredValue(TJSThread* thr, TJSObject element, const char* property, int32_t length, TJSValue* v)
{
    TJSString style = 0;
    const int32_t err = TDOMAttr_ReadByName(thr, element, "style", 5, &style);
    // Lack of memory is the one error that ends the read. After another error `style` is still
    // nil, and the property reads as the empty text, as it does for an element without the
    // attribute.
    if (err == TOVA_E_NOMEM)
        return 0;
    int32_t ok = 1;
    if (style) {
        const char* text = TJSList_Lock(style);
        int32_t from = 0, to = 0;
        // The attribute came as a script's text: in the set of the tree's texts.
        const TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thr->fClass, element));
        const int32_t charset = doc ? TPageOutline_TextSet(&doc->fOutline) : TOVA_CHARSET_UNKNOWN;
        // The declaration's value comes back as the range from..to within the locked text. The new
        // string has to be made from it before the unlock, which is why the unlock and release
        // come last in both branches.
        if (THTMLPageMaker_FindStyleDeclaration(text, TJSList_Length(style), charset, property, length, &from, &to)) {
            const TJSString value = TJSString_New(text + from, to - from);
            if (value)
                TJSValue_SetString(v, value, to - from);
            // On success the new string belongs to the result and is not released here. Without
            // memory for it, ok becomes 0 and the memory error is raised at the end, after the
            // attribute's text has been let go.
            ok = value ? 1 : 0;
            style = (TJSString_Unlock(style), TJSString_Release(style, -1), TJSString(0));
        } else {
            TJSString_Unlock(style);
            TJSString_Release(style, -1);
            style = 0;
            ok = DOM_SetStringResult(thr, v, "", 0);
        }
    } else {
        ok = DOM_SetStringResult(thr, v, "", 0);
    }
    // The one place where this method raises the memory error for a text that could not be made,
    // whichever branch failed.
    if (!ok)
        TJSThread_SetMemoryError(thr);
    return ok;
}

// The text of the tuple of the style name that the layout computed for the
// element (its initial value when the element's style has none), size
// keywords on the scale given; nil without memory.
TString ComputedTupleText(TPageEditor* editor, tova_pix laid, int32_t name, tova_bool lenient_scale)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    const TElementStyleRef ref = TPageEditor_Read(editor, laid, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &ref, store);
    TStyleTuple tuple{};
    const TStyleTuple* found = TStyleReader_FindTuple(&reader, name);
    bool have = found != nullptr;
    // A tuple varies in size, so the copy takes the size the tuple itself states. Copying lets the
    // reader be closed before the text is made from the tuple.
    if (found)
        std::memcpy(&tuple, found, size_t(TStyleTuple_Size(found)));
    // A side whose border colour the styles leave unsaid is drawn in the
    // colour the layout falls back to (the element's own colour, or the
    // store's default): that is its value. Its initial value has no colour
    // and read as the empty text.
    const int32_t side = name - TOVA_STYLE_NAME_BORDER_TOP_COLOR;
    // A plain colour tuple that was found is kept. The fallback is for a side with no tuple and
    // for one whose tuple is of another type or is a keyword. With the bottom at place 2 of the
    // run, a missing bottom colour takes colors[2].
    if (side >= 0 && side < 4 &&
        !(found && found->fType == TOVA_STYLE_TUPLE_COLOR && found->fEnum == TOVA_STYLE_ENUM_ANON)) {
        uint32_t colors[4];
        TStyleReader_BorderColors(&reader, colors);
        // Built from zero, since a keyword tuple may already have been copied into it. The flag
        // comes from the store's own table for the name, as a tuple made by hand has no other
        // source for it.
        tuple = TStyleTuple{};
        tuple.fName = uint8_t(name);
        tuple.fType = TOVA_STYLE_TUPLE_COLOR;
        tuple.fFlag = cTova_Style_NameInfo[name].fFlag;
        tuple.fEnum = TOVA_STYLE_ENUM_ANON;
        TStyleTuple_SetWord(&tuple, 0, int32_t(colors[side]));
        have = true;
    }
    TStyleReader_Close(&reader);
    // Reached with nothing only for a name that neither the element's style nor the border
    // fallback supplied. When there is no initial value either, the result is an empty text and
    // not nil, so that the caller can tell it from lack of memory.
    if (!have)
        have = TElementStyle_InitialValue(store, name, &tuple) != 0;
    return have ? TCSSDict_TupleText(&tuple, lenient_scale) : String_NewSS("", 0);
}

// Four sides said in as few values as CSS says them: a left like the right
// goes, then a bottom like the top, then a right like the top.
int32_t CollapsedSides(const std::string (&sides)[4])
{
    // The order must be top, right, bottom, left, and the tests depend on one another: the bottom
    // may go only if the left has gone. 1px 2px 3px 2px gives 3, 1px 2px 1px 2px gives 2, four
    // equal sides give 1, and 1px 2px 1px 4px gives 4 although top and bottom agree.
    if (sides[1] != sides[3])
        return 4;
    if (sides[0] != sides[2])
        return 3;
    return sides[0] != sides[1] ? 2 : 1;
}

// The property as the layout computed it for the element: undefined for
// an element not laid out and for a property the layout keeps no value of.
int32_t ComputedValue(TJSThread* thr, TJSObject element, const char* property, int32_t length, TJSValue* v)
{
    // Set first, so that the later returns of 1 without a text leave the script with undefined and
    // no error.
    TJSValue_SetUndefined(v);
    // Without page parts there is no editor, and without an editor `laid` stays nil. Past the
    // check on `laid` further down, `parts` and `editor` can thus be used without asking again.
    TBrowserPageParts* parts = PartsOf(thr, element);
    TPageEditor* editor = parts ? THTMLPageMaker_Editor(&parts->fPageMaker) : nullptr;
    tova_pix laid =
        editor ? TPageEditor_ElementOfDocNode(editor, TDOMObj_GetItem(thr->fClass, element)) : tova_pix_nil;
    // Those handsets read the body's values from the box that holds it.
    if (laid && (ClassOf(thr)->fFlags & TOVA_DOM_CLASS_OLDER_STYLES) &&
        DOMIF_Level1(TDOMObj_GetInterface(thr->fClass, element)) == TOVA_DOM1_IF_HTMLBODYELEMENT)
        laid = TTree_Parent(&editor->fTree, laid);
    // An element of the page the page maker has not come to yet (one just
    // parsed, above the script reading it) will have its values: the
    // statement waits for them as the geometry reads do.
    if (!laid)
        return TDOM1_AwaitLayout(thr, element) == 0 ? 0 : 1;
    // The sides stand in the order CollapsedSides expects. A shorthand not listed here is looked
    // up like a longhand, and reads undefined if its entry has no name in the style store.
    constexpr struct {
        const char* fShorthand;
        const char* fSides[4];
    } kFourSides[] = {
        {"margin", {"margin-top", "margin-right", "margin-bottom", "margin-left"}},
        {"padding", {"padding-top", "padding-right", "padding-bottom", "padding-left"}},
        {"border-color", {"border-top-color", "border-right-color", "border-bottom-color", "border-left-color"}},
        {"border-style", {"border-top-style", "border-right-style", "border-bottom-style", "border-left-style"}},
        {"border-width", {"border-top-width", "border-right-width", "border-bottom-width", "border-left-width"}},
    };
    // Stays nil for a property that is not one of the five, and that is what later selects the
    // single read. `property` is the hyphenated name here, not the script's.
    const char* const* sides = nullptr;
    for (const auto& shorthand : kFourSides)
        if (std::strcmp(shorthand.fShorthand, property) == 0)
            sides = shorthand.fSides;
    // Gives the style store's name for a CSS name. An unknown property and a known one without a
    // store name both end as ANON, or as whatever the entry holds for it, and the caller turns
    // ANON into undefined.
    const auto name_of = [](const char* css, int32_t n) {
        const TCSSPropertyEntry* entry = CSSToken_FindProperty(css, n);
        return entry ? int32_t(entry->fStyleName) : int32_t(TOVA_STYLE_NAME_ANON);
    };
    // Size keywords are written on the scale the page's own sheets are read on.
    const tova_bool lenient =
        (parts->fState & kBrowserPage_CSSUp) && TCSSParser_LenientFontScale(&parts->fCSS) ? tova_true : tova_false;
    const auto text_of = [&](int32_t name, std::string* out) {
        // The text is owned here: it is copied into the std::string and then freed. The inner
        // braces end the lock before the handle is freed.
        const TString text = ComputedTupleText(editor, laid, name, lenient);
        if (!text)
            return false;
        {
            TovaLocked<const char, tova_vhandle> chars(text);
            out->assign(chars.get(), size_t(TString_Length(text)));
        }
        tova_std_vhandle_free(text);
        return true;
    };
    std::string joined;
    if (sides) {
        std::string texts[4];
        // A side whose text cannot be made ends the read with the value still undefined, so a
        // partly joined shorthand is not handed to the script.
        for (int32_t i = 0; i < 4; ++i)
            if (!text_of(name_of(sides[i], int32_t(std::strlen(sides[i]))), &texts[i]))
                return 1;
        // The count says how many of the texts, from the top on, are written. Sides of 1px, 2px,
        // 1px and 2px give a count of 2 and the text "1px 2px".
        const int32_t count = CollapsedSides(texts);
        for (int32_t i = 0; i < count; ++i)
            joined += (i ? " " : "") + texts[i];
    } else {
        const int32_t name = name_of(property, length);
        if (name == TOVA_STYLE_NAME_ANON || !text_of(name, &joined))
            return 1;
    }
    return DOM_SetStringResult(thr, v, joined.data(), int32_t(joined.size()));
}

// ---- Style reading of the BREK06-2nd handsets ------------------------------------------------
// Their style objects read each longhand as the layout holds it for the
// element and compose eleven shorthands from those; a name outside their
// conversion table reads undefined.
enum Composer : uint8_t {
    // Tells StyleByTable how to make the text: kLonghand reads the row's one store name, the
    // others are handed to DOM2_ComposeShorthand, which needs a case for each of them.
    kLonghand, kBackground, kBorder, kBorderBottom, kBorderLeft, kBorderRight, kBorderTop, kBorderColor,
    kBorderStyle, kBorderWidth, kFont, kListStyle, kMargin, kPadding, kOutline,
};
// Being negative, it is turned away by DOM2_Shorthand_NO, so such a name reads as the empty text.
// That differs from a name the table lacks: "marks" gives the empty text, "azimuth" gives
// undefined.
constexpr int16_t kNotSupported = -2;  // a name of the table the handsets read nothing of
struct ConvRow {
    // The script's spelling of the property; no conversion to the CSS form takes place on this
    // path.
    const char* fName;
    int16_t fStyleName;  // the longhand's name in the style store
    Composer fComposer;
};
// Brings a store name to the signed type of the column, where it stands beside -1 for shorthands
// and -2 for names nothing is read of.
constexpr int16_t Name(uint8_t name) { return int16_t(name); }
constexpr ConvRow kIdConvTable[] = {
    {"background", -1, kBackground},
    {"backgroundAttachment", Name(TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT), kLonghand},
    {"backgroundColor", Name(TOVA_STYLE_NAME_BACKGROUND_COLOR), kLonghand},
    {"backgroundImage", Name(TOVA_STYLE_NAME_BACKGROUND_IMAGE), kLonghand},
    {"backgroundPosition", Name(TOVA_STYLE_NAME_BACKGROUND_POSITION), kLonghand},
    {"backgroundRepeat", Name(TOVA_STYLE_NAME_BACKGROUND_REPEAT), kLonghand},
    {"border", -1, kBorder},
    {"borderBottom", -1, kBorderBottom},
    {"borderBottomWidth", Name(TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH), kLonghand},
    {"borderColor", -1, kBorderColor},
    {"borderLeft", -1, kBorderLeft},
    {"borderLeftWidth", Name(TOVA_STYLE_NAME_BORDER_LEFT_WIDTH), kLonghand},
    {"borderRight", -1, kBorderRight},
    {"borderRightWidth", Name(TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH), kLonghand},
    {"borderStyle", -1, kBorderStyle},
    {"borderTop", -1, kBorderTop},
    {"borderTopWidth", Name(TOVA_STYLE_NAME_BORDER_TOP_WIDTH), kLonghand},
    {"borderWidth", -1, kBorderWidth},
    {"color", Name(TOVA_STYLE_NAME_COLOR), kLonghand},
    {"font", -1, kFont},
    {"fontFamily", Name(TOVA_STYLE_NAME_FONT_FAMILY), kLonghand},
    {"fontSize", Name(TOVA_STYLE_NAME_FONT_SIZE), kLonghand},
    {"fontStyle", Name(TOVA_STYLE_NAME_FONT_STYLE), kLonghand},
    {"fontVariant", Name(TOVA_STYLE_NAME_FONT_VARIANT), kLonghand},
    {"fontWeight", Name(TOVA_STYLE_NAME_FONT_WEIGHT), kLonghand},
    {"height", Name(TOVA_STYLE_NAME_HEIGHT), kLonghand},
    {"listStyle", -1, kListStyle},
    {"listStyleImage", Name(TOVA_STYLE_NAME_LIST_STYLE_IMAGE), kLonghand},
    {"listStylePosition", Name(TOVA_STYLE_NAME_LIST_STYLE_POSITION), kLonghand},
    {"listStyleType", Name(TOVA_STYLE_NAME_LIST_STYLE_TYPE), kLonghand},
    {"margin", -1, kMargin},
    {"marginBottom", Name(TOVA_STYLE_NAME_MARGIN_BOTTOM), kLonghand},
    {"marginLeft", Name(TOVA_STYLE_NAME_MARGIN_LEFT), kLonghand},
    {"marginRight", Name(TOVA_STYLE_NAME_MARGIN_RIGHT), kLonghand},
    {"marginTop", Name(TOVA_STYLE_NAME_MARGIN_TOP), kLonghand},
    {"padding", -1, kPadding},
    {"paddingBottom", Name(TOVA_STYLE_NAME_PADDING_BOTTOM), kLonghand},
    {"paddingLeft", Name(TOVA_STYLE_NAME_PADDING_LEFT), kLonghand},
    {"paddingRight", Name(TOVA_STYLE_NAME_PADDING_RIGHT), kLonghand},
    {"paddingTop", Name(TOVA_STYLE_NAME_PADDING_TOP), kLonghand},
    {"textAlign", Name(TOVA_STYLE_NAME_TEXT_ALIGN), kLonghand},
    {"textDecoration", Name(TOVA_STYLE_NAME_TEXT_DECORATION), kLonghand},
    {"textIndent", Name(TOVA_STYLE_NAME_TEXT_INDENT), kLonghand},
    {"textTransform", Name(TOVA_STYLE_NAME_TEXT_TRANSFORM), kLonghand},
    {"verticalAlign", Name(TOVA_STYLE_NAME_VERTICAL_ALIGN), kLonghand},
    {"whiteSpace", Name(TOVA_STYLE_NAME_WHITE_SPACE), kLonghand},
    {"width", Name(TOVA_STYLE_NAME_WIDTH), kLonghand},
    {"display", Name(TOVA_STYLE_NAME_DISPLAY), kLonghand},
    {"clear", Name(TOVA_STYLE_NAME_CLEAR), kLonghand},
    {"cssFloat", Name(TOVA_STYLE_NAME_FLOAT), kLonghand},
    {"styleFloat", Name(TOVA_STYLE_NAME_FLOAT), kLonghand},
    {"letterSpacing", Name(TOVA_STYLE_NAME_LETTER_SPACING), kLonghand},
    {"lineHeight", Name(TOVA_STYLE_NAME_LINE_HEIGHT), kLonghand},
    {"wordSpacing", Name(TOVA_STYLE_NAME_WORD_SPACING), kLonghand},
    {"borderBottomColor", Name(TOVA_STYLE_NAME_BORDER_BOTTOM_COLOR), kLonghand},
    {"borderBottomStyle", Name(TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE), kLonghand},
    {"borderLeftColor", Name(TOVA_STYLE_NAME_BORDER_LEFT_COLOR), kLonghand},
    {"borderLeftStyle", Name(TOVA_STYLE_NAME_BORDER_LEFT_STYLE), kLonghand},
    {"borderRightColor", Name(TOVA_STYLE_NAME_BORDER_RIGHT_COLOR), kLonghand},
    {"borderRightStyle", Name(TOVA_STYLE_NAME_BORDER_RIGHT_STYLE), kLonghand},
    {"borderTopColor", Name(TOVA_STYLE_NAME_BORDER_TOP_COLOR), kLonghand},
    {"borderTopStyle", Name(TOVA_STYLE_NAME_BORDER_TOP_STYLE), kLonghand},
    {"fontSizeAdjust", Name(TOVA_STYLE_NAME_FONT_SIZE_ADJUST), kLonghand},
    {"fontStretch", Name(TOVA_STYLE_NAME_FONT_STRETCH), kLonghand},
    {"bottom", Name(TOVA_STYLE_NAME_BOTTOM), kLonghand},
    {"clip", Name(TOVA_STYLE_NAME_CLIP), kLonghand},
    {"left", Name(TOVA_STYLE_NAME_LEFT), kLonghand},
    {"overflow", Name(TOVA_STYLE_NAME_OVERFLOW), kLonghand},
    {"position", Name(TOVA_STYLE_NAME_POSITION), kLonghand},
    {"right", Name(TOVA_STYLE_NAME_RIGHT), kLonghand},
    {"top", Name(TOVA_STYLE_NAME_TOP), kLonghand},
    {"visibility", Name(TOVA_STYLE_NAME_VISIBILITY), kLonghand},
    {"zIndex", Name(TOVA_STYLE_NAME_Z_INDEX), kLonghand},
    {"borderCollapse", Name(TOVA_STYLE_NAME_BORDER_COLLAPSE), kLonghand},
    {"borderSpacing", Name(TOVA_STYLE_NAME_BORDER_SPACING), kLonghand},
    {"captionSide", Name(TOVA_STYLE_NAME_CAPTION_SIDE), kLonghand},
    {"direction", Name(TOVA_STYLE_NAME_DIRECTION), kLonghand},
    {"emptyCells", Name(TOVA_STYLE_NAME_EMPTY_CELLS), kLonghand},
    {"markerOffset", Name(TOVA_STYLE_NAME_MARKER_OFFSET), kLonghand},
    {"maxHeight", Name(TOVA_STYLE_NAME_MAX_HEIGHT), kLonghand},
    {"maxWidth", Name(TOVA_STYLE_NAME_MAX_WIDTH), kLonghand},
    {"minHeight", Name(TOVA_STYLE_NAME_MIN_HEIGHT), kLonghand},
    {"minWidth", Name(TOVA_STYLE_NAME_MIN_WIDTH), kLonghand},
    {"quotes", Name(TOVA_STYLE_NAME_QUOTES), kLonghand},
    {"tableLayout", Name(TOVA_STYLE_NAME_TABLE_LAYOUT), kLonghand},
    {"textShadow", Name(TOVA_STYLE_NAME_TEXT_SHADOW), kLonghand},
    {"unicodeBidi", Name(TOVA_STYLE_NAME_UNICODE_BIDI), kLonghand},
    {"cursor", Name(TOVA_STYLE_NAME_CURSOR), kLonghand},
    {"outline", -1, kOutline},
    {"outlineColor", Name(TOVA_STYLE_NAME_OUTLINE_COLOR), kLonghand},
    {"outlineStyle", Name(TOVA_STYLE_NAME_OUTLINE_STYLE), kLonghand},
    {"outlineWidth", Name(TOVA_STYLE_NAME_OUTLINE_WIDTH), kLonghand},
    {"marks", kNotSupported, kLonghand},
    {"orphans", kNotSupported, kLonghand},
    {"page", kNotSupported, kLonghand},
    {"pageBreakAfter", kNotSupported, kLonghand},
    {"pageBreakBefore", kNotSupported, kLonghand},
    {"pageBreakInside", kNotSupported, kLonghand},
    {"size", kNotSupported, kLonghand},
    {"widows", kNotSupported, kLonghand},
    {"content", Name(TOVA_STYLE_NAME_CONTENT), kLonghand},
    {"counterIncrement", Name(TOVA_STYLE_NAME_COUNTER_INCREMENT), kLonghand},
    {"counterReset", Name(TOVA_STYLE_NAME_COUNTER_RESET), kLonghand},
};
static_assert(std::size(kIdConvTable) == 103);

// Compares row by row, so the order of the table does not affect the result. Both "cssFloat" and
// "styleFloat" have a row, and both lead to the same store name.
const ConvRow* IdConvTable_Find(const char* name)
{
    for (const ConvRow& row : kIdConvTable)
        if (std::strcmp(row.fName, name) == 0)
            return &row;
    // Printed for a name the table lacks, such as "azimuth" or "cssText". It is not an error for
    // the script: the caller leaves the value undefined and reports success.
    tovaDebugPrintfPeer("IdConvTable_ToCsspId: in_tokenInfo is out of bound\n");
    return nullptr;
}

// What one read of the handsets' style object looks at.
struct ByTableRead {
    // Not nil: StyleByTable builds this record only once it has an editor.
    TPageEditor* fEditor;
    tova_pix fLaid;      // the element's layout item, nil when it has none
    bool fComputed;      // the style object of kind 513: a longhand unset reads the page's default
    tova_bool fLenient;  // size keywords on the page's own scale
};

// A colour always as its red, green and blue in upper-case digits, named
// colours too.
std::string HandsetColorText(const TStyleTuple& tuple)
{
    // What word 0 means depends on the flag: an HTML colour or a system colour has to be turned
    // into its value first, otherwise the word is the colour itself. The transparent mark is
    // looked for only in that last case, before the mask would make ordinary digits of it.
    uint32_t rgb = uint32_t(TStyleTuple_Word(&tuple, 0));
    switch (tuple.fFlag & TOVA_STYLE_COLORMASK) {
    case TOVA_STYLE_COLOR_HTML: rgb = ElementStyle_HTMLColorValue(int32_t(rgb)); break;
    case TOVA_STYLE_COLOR_SYSTEM: rgb = ElementStyle_SystemColorValue(int32_t(rgb)); break;
    default:
        if (rgb == TOVA_STYLE_COLOR_TRANSPARENT)
            return "transparent";
    }
    // Exactly the number sign, six digits and the terminator. The mask keeps the number within six
    // digits: a word of 0xFF8000 gives "#FF8000", and 255 gives "#0000FF" with its leading zeros.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(rgb & 0xFFFFFFu));
    return text;
}

// The longhand's text as the element's layout holds it; false for none.
bool DOM2_Shorthand_NO(const ByTableRead& read, int32_t name, std::string* out)
{
    // Covers both negative marks of the conversion table before the value is used as a store name.
    if (name < 0)
        return false;
    TStyleTuple tuple{};
    bool have = false;
    TElementStyleStore* store = TPageEditor_StyleStore(read.fEditor);
    // An element without a layout item skips the lookup. It can still get a value below when the
    // computed style is being read.
    if (read.fLaid) {
        const TElementStyleRef ref = TPageEditor_Read(read.fEditor, read.fLaid, &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, store);
        if (const TStyleTuple* found = TStyleReader_FindTuple(&reader, name)) {
            std::memcpy(&tuple, found, size_t(TStyleTuple_Size(found)));
            have = true;
        }
        TStyleReader_Close(&reader);
    }
    // Here the two style objects part: the computed one fills an unset longhand with its initial
    // value, the other reports it as missing, and a shorthand then leaves it out or fails.
    if (!have && read.fComputed)
        have = TElementStyle_InitialValue(store, name, &tuple) != 0;
    if (!have)
        return false;
    // A colour held as a value takes the handsets' own digits. A colour property holding a keyword
    // has another enum and goes through the common text routine below.
    if (tuple.fType == TOVA_STYLE_TUPLE_COLOR && tuple.fEnum == TOVA_STYLE_ENUM_ANON) {
        *out = HandsetColorText(tuple);
        return true;
    }
    const TString text = TCSSDict_TupleText(&tuple, read.fLenient);
    if (!text)
        return false;
    {
        TovaLocked<const char, tova_vhandle> chars(text);
        out->assign(chars.get(), size_t(TString_Length(text)));
    }
    tova_std_vhandle_free(text);
    // An empty text counts as no value. Together with the colour text, which has characters in
    // each case, this means that a part reported as present is not empty, and JoinPresent builds
    // on that.
    return !out->empty();
}

// The present parts, in their order, joined with single spaces; false when
// none is.
bool JoinPresent(const std::string* parts, const bool* present, int32_t count, std::string* out)
{
    // Cleared first because the emptiness of `out` decides whether a space is due. With parts
    // "red", a missing one and "repeat" the result is "red repeat", with no doubled space for the
    // gap.
    out->clear();
    for (int32_t i = 0; i < count; ++i)
        if (present[i])
            *out += (out->empty() ? "" : " ") + parts[i];
    return !out->empty();
}

// Four sides read top, right, bottom, left: all must be there, then as few
// as say them.
bool FourSides(const ByTableRead& read, const uint8_t (&names)[4], std::string* out)
{
    std::string sides[4];
    // Ends at the first side without a value and leaves `out` as it was. Three sides out of four
    // cannot be said as a shorthand, since CSS would fill in the fourth from another side.
    for (int32_t i = 0; i < 4; ++i)
        if (!DOM2_Shorthand_NO(read, names[i], &sides[i]))
            return false;
    const int32_t count = CollapsedSides(sides);
    // Everything is marked as present, since the loop has already proved it; the shortening comes
    // from `count` alone. Margins of 1px, 2px, 3px and 2px give "1px 2px 3px".
    const bool present[4] = {true, true, true, true};
    return JoinPresent(sides, present, count, out);
}

// Reads the longhands in the order given and joins those that have a value, so a missing one
// shortens the text and fails it only when none is left. The order of the list is the order in the
// result.
bool Longhands(const ByTableRead& read, std::initializer_list<uint8_t> names, std::string* out)
{
    // Room for five names, which the background and the font use up. A longer list needs larger
    // arrays, as the loop does not check the number.
    std::string parts[5];
    bool present[5] = {};
    int32_t n = 0;
    for (const uint8_t name : names) {
        present[n] = DOM2_Shorthand_NO(read, name, &parts[n]);
        ++n;
    }
    return JoinPresent(parts, present, n, out);
}

// These five arrays share the order top, right, bottom, left. FourSides needs it for dropping
// sides, and BorderSide uses the side's number as an index into the first three, so colours,
// styles and widths must agree.
constexpr uint8_t kSideColors[4] = {TOVA_STYLE_NAME_BORDER_TOP_COLOR, TOVA_STYLE_NAME_BORDER_RIGHT_COLOR,
                                    TOVA_STYLE_NAME_BORDER_BOTTOM_COLOR, TOVA_STYLE_NAME_BORDER_LEFT_COLOR};
constexpr uint8_t kSideStyles[4] = {TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE,
                                    TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, TOVA_STYLE_NAME_BORDER_LEFT_STYLE};
constexpr uint8_t kSideWidths[4] = {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH,
                                    TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH};
constexpr uint8_t kMargins[4] = {TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_NAME_MARGIN_RIGHT,
                                 TOVA_STYLE_NAME_MARGIN_BOTTOM, TOVA_STYLE_NAME_MARGIN_LEFT};
constexpr uint8_t kPaddings[4] = {TOVA_STYLE_NAME_PADDING_TOP, TOVA_STYLE_NAME_PADDING_RIGHT,
                                  TOVA_STYLE_NAME_PADDING_BOTTOM, TOVA_STYLE_NAME_PADDING_LEFT};

// One side's width, style and colour (side 0 top, 1 right, 2 bottom, 3 left).
bool BorderSide(const ByTableRead& read, int32_t side, std::string* out)
{
    return Longhands(read, {kSideWidths[side], kSideStyles[side], kSideColors[side]}, out);
}

// Makes a shorthand's text from the longhands in one of three ways: joining whichever are present,
// demanding all four sides, or combining groups of sides. False means that nothing could be said,
// and the caller then gives the empty text.
bool DOM2_ComposeShorthand(const ByTableRead& read, Composer composer, std::string* out)
{
    switch (composer) {
    case kBackground:
        return Longhands(read,
                         {TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_NAME_BACKGROUND_IMAGE,
                          TOVA_STYLE_NAME_BACKGROUND_REPEAT, TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT,
                          TOVA_STYLE_NAME_BACKGROUND_POSITION},
                         out);
    // Widths, styles and colours are each shortened by themselves and then joined, so the text can
    // hold more than three values. With 1px all round, solid and #FF0000 it is "1px solid
    // #FF0000"; with a bottom width of 2px it becomes "1px 1px 2px solid #FF0000". A group lacking
    // a side is left out as a whole.
    case kBorder: {
        std::string parts[3];
        const bool present[3] = {FourSides(read, kSideWidths, &parts[0]), FourSides(read, kSideStyles, &parts[1]),
                                 FourSides(read, kSideColors, &parts[2])};
        return JoinPresent(parts, present, 3, out);
    }
    case kBorderTop: return BorderSide(read, 0, out);
    case kBorderRight: return BorderSide(read, 1, out);
    case kBorderBottom: return BorderSide(read, 2, out);
    case kBorderLeft: return BorderSide(read, 3, out);
    case kBorderColor: return FourSides(read, kSideColors, out);
    case kBorderStyle: return FourSides(read, kSideStyles, out);
    case kBorderWidth: return FourSides(read, kSideWidths, out);
    case kMargin: return FourSides(read, kMargins, out);
    case kPadding: return FourSides(read, kPaddings, out);
    // Size and family are required, while style, variant and weight may be missing. Longhands
    // would drop a missing one silently, so the two are tried beforehand; their texts are then
    // read again for the joined result.
    case kFont: {
        std::string size, family;
        if (!DOM2_Shorthand_NO(read, TOVA_STYLE_NAME_FONT_SIZE, &size) ||
            !DOM2_Shorthand_NO(read, TOVA_STYLE_NAME_FONT_FAMILY, &family))
            return false;
        return Longhands(read,
                         {TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_NAME_FONT_VARIANT, TOVA_STYLE_NAME_FONT_WEIGHT,
                          TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_NAME_FONT_FAMILY},
                         out);
    }
    case kListStyle:
        return Longhands(read,
                         {TOVA_STYLE_NAME_LIST_STYLE_TYPE, TOVA_STYLE_NAME_LIST_STYLE_POSITION,
                          TOVA_STYLE_NAME_LIST_STYLE_IMAGE},
                         out);
    case kOutline:
        return Longhands(
            read, {TOVA_STYLE_NAME_OUTLINE_COLOR, TOVA_STYLE_NAME_OUTLINE_STYLE, TOVA_STYLE_NAME_OUTLINE_WIDTH}, out);
    // StyleByTable reads a longhand directly and does not bring it here; the case keeps the switch
    // complete and ends as "no text".
    case kLonghand: break;
    }
    return false;
}

// A property read as the BREK06-2nd handsets read it: a result as text;
// none the empty text, but undefined for a shorthand of the computed style
// (which composes none) and for a name outside the table.
int32_t StyleByTable(TJSThread* thr, TJSObject element, const char* name, bool computed, TJSValue* v)
{
    // The two early returns below rely on this: they report success and leave undefined as the
    // value.
    TJSValue_SetUndefined(v);
    const ConvRow* row = IdConvTable_Find(name);
    if (!row)
        return 1;
    // Comes before the page is looked up, so reading a shorthand of the computed style does not
    // wait for a layout it would make no use of.
    if (row->fComposer != kLonghand && computed)
        return 1;
    TBrowserPageParts* parts = PartsOf(thr, element);
    TPageEditor* editor = parts ? THTMLPageMaker_Editor(&parts->fPageMaker) : nullptr;
    const tova_pix laid =
        editor ? TPageEditor_ElementOfDocNode(editor, TDOMObj_GetItem(thr->fClass, element)) : tova_pix_nil;
    // A script reading an element the page maker has not come to yet waits
    // for its layout, as the master's computed style does.
    if (!laid && editor && TDOM1_AwaitLayout(thr, element) == 0)
        return 0;
    std::string text;
    // Without an editor the text stays empty and the script gets the empty text, not undefined.
    // `laid` may still be nil here, when the wait had nothing to wait for; the computed style then
    // answers with initial values.
    if (editor) {
        const ByTableRead read{editor, laid, computed,
                               (parts->fState & kBrowserPage_CSSUp) && TCSSParser_LenientFontScale(&parts->fCSS)
                                   ? tova_true
                                   : tova_false};
        // The row's composer decides which of the two fills the text. The store name is used for
        // longhands alone, which is why the -1 of the shorthand rows is not looked at.
        const bool made = row->fComposer == kLonghand ? DOM2_Shorthand_NO(read, row->fStyleName, &text)
                                                      : DOM2_ComposeShorthand(read, row->fComposer, &text);
        if (!made)
            text.clear();
    }
    return DOM_SetStringResult(thr, v, text.data(), int32_t(text.size()));
}

// The property as the page's style sheets and the element's own style give
// it, in cascade order; a document no page shows has the element's own
// declarations alone.
int32_t StyleSheetValue(TJSThread* thr, TJSObject element, const char* property, int32_t length, TJSValue* v)
{
    const TCSSPropertyEntry* entry = CSSToken_FindProperty(property, length);
    // A name the CSS table lacks reads as the empty text, unlike the undefined of the computed
    // style.
    if (!entry)
        return DOM_SetStringResult(thr, v, "", 0);
    THTMLPageMaker* maker = MakerOf(thr, element);
    if (!maker)
        return DeclaredValue(thr, element, property, length, v);
    // Its URLs resolve as the page's own do: against the base, when the page
    // names one (the depot takes the document's URL for none).
    const TNetDoc* doc = THTMLPageMaker_NetDoc(maker);
    const TURLString base = doc ? TURLString{doc->fBaseURL} : TURLString{};
    // Filled by the depot and owned here from then on: it is freed at the end, after the lock in
    // the inner braces has ended and the script's own result has been made.
    TString text = tova_vhandle_nil;
    if (TPageDepot_StylePropertyText(THTMLPageMaker_Depot(maker), THTMLPageMaker_Outline(maker), base,
                                     TDOMObj_GetItem(thr->fClass, element), int32_t(entry->fToken.fID),
                                     &text) != TOVA_E_OK) {
        // Whatever error the depot gives is reported to the script as lack of memory.
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    int32_t made;
    {
        TovaLocked<const char, tova_vhandle> chars(text);
        made = DOM_SetStringResult(thr, v, chars.get(), TString_Length(text));
    }
    tova_std_vhandle_free(text);
    return made;
}

// The element's style gets the property's new value, which restyles the
// page as a change of its style attribute does.
int32_t ChangeStyle(TJSThread* thr, TJSObject element, const char* name, const char* property, int32_t length,
                    const TJSValue* value)
{
    // A write to such a property counts as done: 1 is returned, nothing changes, and the value is
    // not even converted to text.
    if (Unstyled(name)) {
        tovaDebugPrintfPeer("DOM2_ChangeStyle: in_info is out of bound\n");
        return 1;
    }
    int32_t text_length = 0;
    // A script may assign a number or an object, so the value is turned into text first. When that
    // fails, 0 is returned and the handler raises the memory error.
    const TJSString text = TJSBuiltin_ToString(thr, value, &text_length);
    if (!text)
        return 0;
    // Stands for the case that no page shows the document. It is then neither success nor lack of
    // memory, so the follow-up step is skipped and the write ends quietly without a change.
    int32_t err = TOVA_E_NOTSUPPORTED;
    if (THTMLPageMaker* maker = MakerOf(thr, element))
        err = THTMLPageMaker_SetStyleProperty(maker, TDOMObj_GetItem(thr->fClass, element), property, length,
                                              TJSList_Lock(text), text_length, tova_false, 0);
    TJSString_Unlock(text);
    TJSString_Release(text, -1);
    // Done only after the page has taken the new value, and its result replaces the first one, so
    // lack of memory in either step is reported.
    if (err == TOVA_E_OK)
        err = TDOMAttr_MapTakesOutline(thr, element, TOVA_HTML_ATTR_STYLE);
    // Errors other than lack of memory, such as a value the page maker refuses, are not shown to
    // the script: the assignment has no effect and the statement goes on.
    return err == TOVA_E_NOMEM ? 0 : 1;
}

// ---- Style-sheet attributes --------------------------------------------------------------
// No style sheet of the page is an object of its own yet: these answer
// nothing and tell the host so.
template <const char* Family>
int32_t SheetAttribute(TJSThread* thr, TDOMBind* bind, TJSObject, int32_t interface_id, const TDOMAttrRecord* record,
                       TJSValue*, int32_t)
{
    // Traced under the family name given as the template argument, before the host is told that
    // the attribute is not served. Neither the value nor the mode is looked at, so reads and
    // writes end alike.
    TDOMAttr_TraceFamily(thr, interface_id, record, Family);
    return TDOMAttr_NotServed(bind, interface_id, record);
}
// Named arrays and not literals, because a string literal cannot be a template argument. The names
// of the method stubs further down are declared in this way for the same reason.
constexpr char kROString[] = "DOM2_ROAttr_DOMString";
constexpr char kRONode[] = "DOM2_ROAttr_Node";
constexpr char kROSimpleObj[] = "DOM2_ROAttr_SimpleObj";
constexpr char kROUnsignedLong[] = "DOM2_ROAttr_unsignedlong";
constexpr char kRWString[] = "DOM2_RWAttr_DOMString";
constexpr char kRWBoolean[] = "DOM2_RWAttr_boolean";

// A style-sheet list counts the document's sheets; a media list's length
// is not offered.
int32_t ListLength(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id, const TDOMAttrRecord* record,
                   TJSValue* v, int32_t mode)
{
    // What is left after this test is a read of a sheet list's length with a place for the value.
    // A media list, a write or a missing value is answered as not served, under the same family
    // name.
    if (interface_id != TOVA_DOM2_IF_STYLESHEETLIST || mode != TOVA_DOM_MODE_READ || !v)
        return SheetAttribute<kROUnsignedLong>(thr, bind, obj, interface_id, record, v, mode);
    TDOMAttr_TraceFamily(thr, interface_id, record, kROUnsignedLong);
    TJSValue_SetInt(v, TDOMNamed_StyleSheetCount(thr, obj));
    return 1;
}

// Picks the handler by name. Of the nine sheet attributes only "disabled" falls through to the
// last line, so a new one gets the boolean handler unless it is given a test of its own.
TDOMAttrHandler SheetHandler(const char* name)
{
    if (Same(name, "href") || Same(name, "title") || Same(name, "type"))
        return SheetAttribute<kROString>;
    if (Same(name, "ownerNode"))
        return SheetAttribute<kRONode>;
    if (Same(name, "media") || Same(name, "parentStyleSheet"))
        return SheetAttribute<kROSimpleObj>;
    if (Same(name, "length"))
        return ListLength;
    if (Same(name, "mediaText"))
        return SheetAttribute<kRWString>;
    return SheetAttribute<kRWBoolean>;
}

const auto kAttrHandlers = [] {
    std::array<TDOMAttrHandler, kAttrCount> h{};
    // The interface set decides: exactly the two style interfaces means a style property, cssText
    // included, and other sets go to the sheet handlers. A row with a wider set would thus lose
    // the style handler.
    for (int32_t i = 0; i < kAttrCount; ++i)
        h[size_t(i)] = kAttrTable.fEntries[i].fInterfaces == kStyles ? DOM2_RWAttr_DOMString_style
                                                                      : SheetHandler(kAttrNames[i]);
    return h;
}();

// ---- Methods -----------------------------------------------------------------------------
// The receiver must be a level-2 object its caller may use.
bool CallAllowed(TJSThread* thr, TJSValue* self, const char* method)
{
    // Validity comes before the access check, because the latter is asked about the object itself.
    // On false an error has already been thrown, and callers return -1 without adding one of their
    // own.
    const TJSObject obj = TDOMObj_Self(self);
    if (!obj || !TDOMObj_IsValidDOMObj(thr->fClass, obj) ||
        DOMIF_GetModuleNum(TDOMObj_GetInterface(thr->fClass, obj)) != 2) {
        DOM_ThrowInternalError(thr, 5);
        return false;
    }
    if (!TDOMAccess_Check(thr, obj, method, TOVA_DOM_MODE_CALL)) {
        DOM_ThrowInhibitedError(thr);
        return false;
    }
    return true;
}

// Body of a media list's append and delete. Name is what the access check is asked about and
// Display is what the host sees. The host is told that the method is unsupported, and the script
// goes on with undefined. The result of TDOM1_MethodBegin is dropped, so it does not stop the
// call.
template <const char* Name, const char* Display>
int32_t MediaStub(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    if (!CallAllowed(thr, self, Name))
        return -1;
    (void)TDOM1_MethodBegin(thr, self, Display, 1);
    TDOMBind_NotifyUnsupported(thr, self, Display);
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}
constexpr char kAppend[] = "append";
constexpr char kAppendDisplay[] = "append()";
constexpr char kDelete[] = "delete";
constexpr char kDeleteDisplay[] = "delete()";

// A style-sheet list's sheet by its index, null past the last; other
// receivers do not serve the method.
int32_t Item(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!CallAllowed(thr, self, "item"))
        return -1;
    // No index reads as 0: nothing is missing.
    (void)TDOM1_MethodBegin(thr, self, "item()", 0);
    // Read only after CallAllowed has accepted the receiver; the object it checked is the one in
    // this word.
    const TJSObject list = TJSObject(self->fWord1);
    if (TDOMObj_GetInterface(thr->fClass, list) == TOVA_DOM2_IF_STYLESHEETLIST) {
        int32_t index = 0;
        // A failed conversion of the argument ends through TJSBuiltin_Pending, so the state left
        // by the conversion decides the result, not a new error raised here.
        if (!TJSBuiltin_IntegerArg(thr, regs, 0, &index))
            return TJSBuiltin_Pending(thr);
        TJSValue sheet;
        const int32_t err = TDOMNamed_StyleSheet(thr, list, index, &sheet);
        // Lack of memory ends the call with -1. Another error, such as an index past the last
        // sheet, becomes null, and the script can test for it.
        if (err == TOVA_E_NOMEM)
            return -1;
        return (err == TOVA_E_OK ? TJSThread_ResultObject(thr, TJSObject(sheet.fWord1)) : TJSThread_ResultNull(thr)) ? 0
                                                                                                                    : -1;
    }
    // Reached by a media list, which also has "item" among its methods: the host is told and the
    // script gets undefined, not null.
    TDOMBind_NotifyUnsupported(thr, self, "item()");
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

// Shared by toString and valueOf, which differ only in the names used for the access check and for
// TDOM1_MethodBegin. Both give the text of the object, made from its interface, so valueOf does
// not return the object itself.
template <const char* Name, const char* Display>
int32_t ObjectText(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    if (!CallAllowed(thr, self, Name))
        return -1;
    (void)TDOM1_MethodBegin(thr, self, Display, 0);
    return TDOMBind_ReturnObjectText(thr, self, TDOMObj_GetInterface(thr->fClass, TJSObject(self->fWord1))) ? 0 : -1;
}
constexpr char kToString[] = "toString";
constexpr char kToStringDisplay[] = "toString()";
constexpr char kValueOf[] = "valueOf";
constexpr char kValueOfDisplay[] = "valueOf()";

// In the order of kMethodNames, as the ID indexes both. The fixed size catches a routine too many
// but not one too few: that place would be nil and would be called as a method.
constexpr TJSNative kMethodRoutines[kMethodCount] = {
    MediaStub<kAppend, kAppendDisplay>, MediaStub<kDelete, kDeleteDisplay>, Item,
    ObjectText<kToString, kToStringDisplay>, ObjectText<kValueOf, kValueOfDisplay>,
};

// ---- The module record -------------------------------------------------------------------
const TDOMMethodRecord* MethodLookup(const TDOMIfModule*, const char* name, int32_t length, TJSNative* out_routine)
{
    // Handles a lookup by name as well as by index. When nothing is found the routine is left
    // unset, so the caller has to look at the record returned before using it.
    const int32_t id = DOMIF_LookupIndex(DOM2_FindMethodToken, name, length, kMethodCount);
    if (id < 0)
        return nullptr;
    *out_routine = kMethodRoutines[id];
    return &kMethodRecords[size_t(id)];
}

const TDOMAttrRecord* AttrLookup(const TDOMIfModule*, const char* name, int32_t length, TDOMAttrHandler* out_handler)
{
    // The same ID picks the handler and the record. The handler table is indexed without a further
    // check, which relies on the lookup keeping its result below the count passed in.
    const int32_t id = DOMIF_LookupIndex(DOM2_FindAttrToken, name, length, kAttrCount);
    if (id < 0)
        return nullptr;
    *out_handler = kAttrHandlers[size_t(id)];
    return &kAttrRecords[size_t(id)];
}

// The table of the handsets whose style objects have no cssText: the same
// rows less that one, by name and by index.
const TDOMAttrRecord* AttrLookupWithoutCssText(const TDOMIfModule* module, const char* name, int32_t length,
                                               TDOMAttrHandler* out_handler)
{
    // Found once and kept. By its place in the name list it is 38, counting from 0.
    static const int32_t cssText = DOM2_FindAttrToken("cssText", 7)->fToken.fID;
    // With a name, `length` is its length; with a nil name, `length` is the index. A search for
    // cssText itself finds nothing, and other names go to the ordinary lookup.
    if (name) {
        const TDOM2AttrToken* token = DOM2_FindAttrToken(name, length);
        return token && token->fToken.fID == cssText ? nullptr : AttrLookup(module, name, length, out_handler);
    }
    if (length < 0)
        return nullptr;
    // Closes the gap so that a walk by index does not meet a hole: 37 still gives cssFloat, 38
    // gives cue, which is 39 in the full table, and 131 gives the last name, zIndex.
    return AttrLookup(module, nullptr, length < cssText ? length : length + 1, out_handler);
}

// Differs from the full module in the attribute lookup alone. Both share the records, so a
// property's ID is the same whichever of the two a class uses.
const TDOMIfModule kTDOM2ModuleWithoutCssText = {MethodLookup,  AttrLookupWithoutCssText, DOMNameTable_TestBit,
                                                 kInfo,         kInterfaces,              kInterfaceNames};

}  // namespace

const TDOMIfModule kTDOM2Module = {MethodLookup, AttrLookup, DOMNameTable_TestBit, kInfo, kInterfaces, kInterfaceNames};

// Puts the module into slot 2 of the class, if the class has that many slots; otherwise nothing is
// changed. The class's flags must be set before the call, as they are read here once to choose
// between the two records.
void DOM2_InstallStyleTable(TDOMBindClass* klass)
{
    if (klass->fModules > 2)
        klass->fModule[2] = (klass->fFlags & TOVA_DOM_CLASS_OLDER_STYLES) ? &kTDOM2ModuleWithoutCssText : &kTDOM2Module;
}

const TDOM2MethodToken* DOM2_FindMethodToken(const char* name, int32_t length)
{
    return kMethodTable.EntryOf(kMethodTable.FindSS(name, length));
}

// Gives nil for an unknown name, and AttrLookupWithoutCssText tests for that. The token points
// into a constant table, so callers do not free it.
const TDOM2AttrToken* DOM2_FindAttrToken(const char* name, int32_t length)
{
    return kAttrTable.EntryOf(kAttrTable.FindSS(name, length));
}

// Finds the style object of an element or makes it, so that repeated reads get the same object
// while its binding lives. The interface chosen here is what the property handler later uses to
// tell the computed style from the settable one.
TJSObject TDOM2_StyleObject(TJSThread* thread, TJSObject element, tova_bool computed, TJSValue* out)
{
    TDOMBind* bind = TDOMObj_GetBind(thread->fClass, element);
    // Without a binding for the element, the memory error is raised, `out` is set to undefined and
    // 0 is returned, so the caller has a defined value in both places.
    if (!bind) {
        TJSThread_SetMemoryError(thread);
        TJSValue_SetUndefined(out);
        return 0;
    }
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_STYLE;
    // The flag is part of the key, so an element's computed style and its own style are two
    // different objects even though type and element are equal.
    key.fFlags = computed ? TOVA_DOM_BIND_FLAG_READONLY : 0;
    // ElementOf reads the element back from this word; the two must use the same place.
    key.fWords[0] = uintptr_t(element);
    return TDOMClass_FindOrCreateObject(bind, thread, &key, TDOMObj_GetWindowPix(thread->fClass, element),
                                        computed ? TOVA_DOM2_IF_CURRENTSTYLE : TOVA_DOM2_IF_CSS2PROPERTIES, out);
}

// Handler of the 124 style names for both reading and writing. The order of its tests matters: the
// handsets' table first, then cssText, then writes, then the computed style, and last the page's
// style sheets. It returns 1 when the access is done, even if nothing came of it, and 0 when it
// could not be completed.
int32_t DOM2_RWAttr_DOMString_style(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM2_RWAttr_DOMString_style");
    const bool get = mode == TOVA_DOM_MODE_READ;
    if (!v)
        return 1;
    const TJSObject element = ElementOf(thr, obj);
    if (!element)
        return 0;
    const bool computed = interface_id == TOVA_DOM2_IF_CURRENTSTYLE;
    // Covers reads alone; writes on those handsets take the common path below. It comes before the
    // test for cssText, which the conversion table lacks, so there cssText reads undefined.
    if (get && ClassOf(thr)->fStyleReadByTable)
        return StyleByTable(thr, element, record->fName, computed, v);
    if (std::strcmp(record->fName, "cssText") == 0) {
        // The computed style has no text of declarations: reading gives the empty text, and a
        // write is dropped without an error.
        if (computed)
            return get ? DOM_SetStringResult(thr, v, "", 0) : 1;
        // cssText is the element's style attribute itself, so reading and writing go straight to
        // that attribute and do not pass through the property code.
        const int32_t err = TDOMAttr_String(thr, element, TOVA_HTML_ATTR_STYLE, v, get ? tova_true : tova_false);
        // A read fails on whatever error occurs, because there is no text to give. A write fails
        // only for lack of memory, and other errors leave the script running.
        return err == TOVA_E_NOMEM || (get && err != TOVA_E_OK) ? 0 : 1;
    }
    char property[40];
    const int32_t length = PropertyName(record->fName, property);
    if (!get) {
        // ChangeStyle returns 0 for a failed conversion and for lack of memory; both are raised as
        // a memory error here, so it does not raise one itself.
        if (ChangeStyle(thr, element, record->fName, property, length, v))
            return 1;
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    // Comes before the test for names without a style, so a computed "azimuth" is left to
    // ComputedValue and can read undefined, where the element's own style object gives the empty
    // text.
    if (computed)
        return ComputedValue(thr, element, property, length, v);
    if (Unstyled(record->fName))
        return DOM_SetStringResult(thr, v, "", 0);
    return StyleSheetValue(thr, element, property, length, v);
}
