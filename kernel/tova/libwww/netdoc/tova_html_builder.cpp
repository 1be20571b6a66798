// HTML tree builder: implied html, head and body, the start and end tags of
// every element group, implied table parts, forms that end outside their
// element, framesets and their flattening, text insertion and the end of the
// document. The stack of open elements is the chain of ancestors of the
// current node.
#include "tova/libwww/netdoc/tova_html_parser.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/depot/tova_depot_script.h"

namespace {

TPageOutline* Outline(TTextHTMLParser* parser) { return parser->fBase.fOutline; }
TTree* Tree(TTextHTMLParser* parser) { return &parser->fBase.fOutline->fTree; }

const THTMLElementInfo* Record(int32_t token) { return HTMLElement_Find(nullptr, token); }

// The type and the token are read under one lock of the item.
const THTMLElementInfo* RecordOf(TTextHTMLParser* parser, tova_pix item)
{
    if (item == tova_pix_nil) {
        TPageOutline_ItemTypeID(Outline(parser), item);  // reports the nil item
        // The record is also null for an item that is not an element, such as the root, and the
        // walks up the tree end on that.
        return nullptr;
    }
    TTree* tree = &Outline(parser)->fTree;
    const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(tree, item));
    const int32_t type = data->uObject.fType->fID;
    const bool element = type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
    const THTMLElementInfo* record = element ? TOutlineItem_HTMLRecord(data) : nullptr;
    TTree_UnlockItem(tree, item);
    return record;
}

int32_t CurrentToken(TTextHTMLParser* parser)
{
    const THTMLElementInfo* info = RecordOf(parser, parser->fWriterPix);
    // -2 and not -1 when there is no element, because -1 is the token of the unknown element and
    // must stay distinct in comparisons.
    return info ? info->fToken.fID : -2;
}

bool Has(const TTextHTMLParser* parser, uint32_t flag) { return (parser->fFlag & flag) != 0; }

bool XHTML(const TTextHTMLParser* parser) { return Has(parser, TOVA_HTML_PARSER_FLAG_IS_XHTML); }

// True only while the content of an iframe is being passed over. In XHTML that content is parsed
// like any other, so the answer is false there.
bool InIframe(const TTextHTMLParser* parser) { return Has(parser, TOVA_HTML_PARSER_FLAG_INIFRAME) && !XHTML(parser); }

bool Flattening(const TTextHTMLParser* parser)
{
    return (TextHTMLParser_FrameOptions(parser) & TOVA_BROWSER_FRAMES_FLATTEN) != 0;
}

// Both conditions are needed: the option alone says how frames would be treated, the flag that a
// frameset has in fact begun.
bool FlattenedFrameset(const TTextHTMLParser* parser) { return Has(parser, TOVA_HTML_PARSER_FLAG_FRAME) && Flattening(parser); }

bool FramesOff(const TTextHTMLParser* parser)
{
    return (TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_FRAMES_OFF) != 0;
}

// Opens an element the page did not write, or one built here. With `attrs` left null it counts as
// implied, which TextHTMLParser_OpenElement treats differently from a tag without attributes.
bool Open(TTextHTMLParser* parser, int32_t token, const char* attrs = nullptr, int32_t attrs_length = 0,
          int32_t offset = -1)
{
    return TextHTMLParser_OpenElement(parser, Record(token), nullptr, 0, attrs, attrs_length, offset) != tova_pix_nil;
}

// Opens an element for a tag that was read. Missing attributes become an empty string, so that the
// collector and the class's filter still run.
bool OpenTag(TTextHTMLParser* parser, const THTMLElementInfo* element, const char* name, int32_t name_length,
             const char* attrs, int32_t attrs_length, int32_t offset)
{
    return TextHTMLParser_OpenElement(parser, element, name, name_length, attrs ? attrs : "", attrs ? attrs_length : 0,
                                      offset) != tova_pix_nil;
}

// Closes up to and including the element that a search found at `depth`.
void CloseUpTo(TTextHTMLParser* parser, int32_t depth)
{
    // Searches answer 0 for not found, and some callers pass depth - 1 to keep the found element
    // open. Zero and negative depths therefore close nothing.
    if (depth > 0)
        TTextHTMLParser_Close(parser, depth);
}

// The depth of the nearest open element with this token, counted from 1 for the current node, or
// 0. A search that was stopped by the table or select boundary also gives 0, though `out_found`
// then still names the element that stopped it.
int32_t SearchToken(TTextHTMLParser* parser, int32_t mode, int32_t token, const THTMLElementInfo** out_found = nullptr)
{
    const THTMLElementInfo* found = nullptr;
    const int32_t depth = TTextHTMLParser_Search(parser, mode, Record(token), 0, &found, nullptr);
    if (out_found)
        *out_found = found;
    return found && found->fToken.fID == token ? depth : 0;
}

// Unlike SearchToken this returns the depth of a boundary element as well. Callers have to look at
// the found record to see whether they got what they wanted or only the enclosing table or select.
int32_t SearchFlags(TTextHTMLParser* parser, int32_t mode, uint32_t flags, const THTMLElementInfo** out_found)
{
    return TTextHTMLParser_Search(parser, mode, nullptr, flags, out_found, nullptr);
}

// ---- Implied html, head and body ------------------------------------------------------------

// Whether a tag that would change an element read before a passed-over script
// must wait: an undo of the speculative part could not take the change back.
// The tag is delivered again once the speculation has ended.
bool WaitsForSpeculation(TTextHTMLParser* parser)
{
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    if (doc == nullptr || !(doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE))
        return false;
    // BREAK makes the step end after this tag. Callers return success without having changed
    // anything, so the tag finds the same state when it comes again.
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_BREAK;
    return true;
}

// The attributes of a tag for an element that already exists.
// html and head take no more attributes once the head is complete; body always does.
bool MergeInto(TTextHTMLParser* parser, tova_pix element, const THTMLElementInfo* info, const char* attrs,
               int32_t attrs_length)
{
    TPageOutline* outline = Outline(parser);
    // A null `attrs` is an implied element and has nothing to give.
    if (attrs == nullptr ||
        (TextHTMLParser_TreeReady(parser) && info->fToken.fID != TOVA_HTML_TAG_BODY))
        return true;
    if (WaitsForSpeculation(parser))
        return true;
    if (!TextHTMLParser_CollectAttributes(parser, info, attrs, attrs_length))
        return false;
    tova_pix list = tova_pix_nil;
    uint32_t kinds = 0;
    if (!TMarkupTag_Build(&parser->fTag, outline, &list, &kinds))
        return false;
    // The tag may have had only attributes that were dropped; a nil list is then no error.
    if (list == tova_pix_nil)
        return true;
    const uint32_t index_kinds = TOVA_OUTLINE_ATTRKIND_ID | TOVA_OUTLINE_ATTRKIND_NAME | TOVA_OUTLINE_ATTRKIND_CLASS;
    TCDataFormatter* formatter = &parser->fBase.fFormatter;
    (void)TPageOutline_UnindexIdClass(outline, formatter, element, index_kinds);
    if (!TPageOutline_MergeAttributes(outline, element, list)) {
        // A merge that failed has not taken the list, so it is deleted here.
        TPageOutline_DeleteAttrLists(outline, list);
        return false;
    }
    TextHTMLParser_RegisterEvents(parser, info, element);
    return TPageOutline_IndexIdClass(outline, formatter, element, index_kinds) != 0;
}

// html and head: opened once (with the tag's attributes, or implicit without);
// a later tag gives the existing element its attributes.
bool ImplyOnce(TTextHTMLParser* parser, int32_t token, uint32_t has_flag, tova_pix (*find)(TPageOutline*),
               const char* attrs, int32_t attrs_length, int32_t offset)
{
    if (!Has(parser, has_flag)) {
        if (!Open(parser, token, attrs, attrs_length, attrs ? offset : -1))
            return false;
        // The flag is set only once the element is open, so after a failure the next call tries
        // again instead of looking for an element that does not exist.
        parser->fFlag |= has_flag;
        return true;
    }
    const tova_pix element = find(Outline(parser));
    // With the flag set but no element to find, the tag is passed over without an error.
    return element ? MergeInto(parser, element, Record(token), attrs, attrs_length) : true;
}

bool ImplyHTML(TTextHTMLParser* parser, const char* attrs = nullptr, int32_t attrs_length = 0, int32_t offset = -1)
{
    return ImplyOnce(parser, TOVA_HTML_TAG_HTML, TOVA_HTML_PARSER_FLAG_HASHTML, TPageOutline_HTMLElement, attrs,
                     attrs_length, offset);
}

bool ImplyHead(TTextHTMLParser* parser, const char* attrs = nullptr, int32_t attrs_length = 0, int32_t offset = -1)
{
    // Each of these helpers first sees to the element around its own: head implies html, and body
    // implies both. Callers ask only for the innermost one they need.
    return ImplyHTML(parser) && ImplyOnce(parser, TOVA_HTML_TAG_HEAD, TOVA_HTML_PARSER_FLAG_HASHEAD,
                                          TPageOutline_HeadElement, attrs, attrs_length, offset);
}

bool ImplyBody(TTextHTMLParser* parser, const char* attrs = nullptr, int32_t attrs_length = 0, int32_t offset = -1)
{
    if (!ImplyHead(parser))
        return false;
    if (!Has(parser, TOVA_HTML_PARSER_FLAG_INBODY)) {
        // Set before the body opens, because TextHTMLParser_RegisterEvents takes handlers only
        // with this flag, and those on the body tag itself would be lost.
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_INBODY;
        // The end tag of head changes nothing, so the head is normally still open here and is
        // closed to let the body become its sibling.
        CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_HEAD));
        return Open(parser, TOVA_HTML_TAG_BODY, attrs, attrs_length, attrs ? offset : -1);
    }
    const tova_pix body = TPageOutline_BodyElement(Outline(parser));
    // Null attributes mean that the body was only implied again. A real tag may have to wait for
    // the speculation to end, and comes back then.
    if (body == tova_pix_nil || attrs == nullptr || WaitsForSpeculation(parser))
        return true;
    Outline(parser)->fFlag |= TOVA_OUTLINE_BODYATTRS;
    return MergeInto(parser, body, Record(TOVA_HTML_TAG_BODY), attrs, attrs_length);
}

// Settles that the document is no frameset. It acts once; after that StartFrameset ignores
// framesets unless they are flattened, since content to be shown already stands in the body.
void MarkVisual(TTextHTMLParser* parser)
{
    if (Has(parser, TOVA_HTML_PARSER_FLAG_VISUALCONTENT))
        return;
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_VISUALCONTENT | TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME;
    TextHTMLParser_TellFrameMode(parser, false);
    TextHTMLParser_MarkTreeReady(parser);
}

// Content in a table outside a cell gets an implied caption, row or cell.
bool ImpliedCell(TTextHTMLParser* parser)
{
    const THTMLElementInfo* found = nullptr;
    const int32_t depth =
        SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_TABLE, TOVA_HTELEM_PARSER_TROW | TOVA_HTELEM_PARSER_TSECTION, &found);
    bool ok;
    // What is opened depends on the nearest open table part. Text directly in a row gets an
    // implied cell, text in a row group an implied row that holds it directly, and text in the
    // table itself an implied caption. An open section of another kind, such as a colgroup, is
    // closed first.
    if (found && (found->fFlag & TOVA_HTELEM_PARSER_TROW)) {
        ok = Open(parser, TOVA_HTML_TAG_X_TD);
    } else if (found && (found->fFlag & TOVA_HTELEM_PARSER_TRGROUP)) {
        ok = Open(parser, TOVA_HTML_TAG_X_TR);
    } else {
        if (found && found->fToken.fID != TOVA_HTML_TAG_TABLE)
            CloseUpTo(parser, depth);
        ok = Open(parser, TOVA_HTML_TAG_X_CAPTION);
    }
    // The implied caption, row or cell counts as a cell, so that further content goes into it and
    // does not open another.
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
    return ok;
}

// These parts were made by ImpliedCell and not by the page. StartTable asks this to tell stray
// content in a table from a real cell, in which a table may nest.
bool IsImpliedPart(int32_t token)
{
    return token == TOVA_HTML_TAG_X_CAPTION || token == TOVA_HTML_TAG_X_TR || token == TOVA_HTML_TAG_X_TD;
}

// ---- Framesets ------------------------------------------------------------------------------

bool BecomeFrameset(TTextHTMLParser* parser, const THTMLElementInfo* element, const char* attrs, int32_t attrs_length,
                    int32_t offset)
{
    // MarkVisual sets both VISUALCONTENT and WITHOUT_FRAME, and StartFrameset comes here only
    // without the former. The reader has not yet been told that there are no frames.
    TOVA_ASSERT(!Has(parser, TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME));
    // A body read before a passed-over script becomes the frameset only once the script has run.
    if (Has(parser, TOVA_HTML_PARSER_FLAG_INBODY) && WaitsForSpeculation(parser))
        return true;
    // The flag comes first, because from here on text is dropped and handlers on the frameset are
    // accepted.
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_FRAME;
    TPageOutline* outline = Outline(parser);
    outline->fFlag |= TOVA_OUTLINE_FRAMESET;
    TextHTMLParser_TellFrameMode(parser, true);
    if (!ImplyHead(parser))
        return false;
    if (!Has(parser, TOVA_HTML_PARSER_FLAG_INBODY)) {
        // No body yet: the head is left, and the frameset opens beside it in the place a body
        // would have taken.
        TextHTMLParser_CloseCurrent(parser);
        TextHTMLParser_MarkTreeReady(parser);
        return OpenTag(parser, element, nullptr, 0, attrs, attrs_length, offset);
    }
    // An implied body without visible content becomes the frameset.
    const tova_pix body = TPageOutline_BodyElement(outline);
    // The body flag is set but the tree has no such element; there is nothing to turn into a
    // frameset.
    if (body == tova_pix_nil)
        return true;
    const int32_t depth = SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_BODY);
    // Everything open inside the body is closed, but not the body itself. At depth 3 two elements
    // are closed and the body becomes the current node.
    if (depth > 1)
        TTextHTMLParser_Close(parser, depth - 1);
    // The new name is prepared before the item is touched, so a failure leaves the body intact.
    TMarkupName name{};
    if (!TMarkupName_Init(&name, TPageOutline_HTMLInfo(outline), &Record(TOVA_HTML_TAG_FRAMESET)->fToken))
        return false;
    auto* item = static_cast<TOutlineItem*>(TTree_LockItem(Tree(parser), body));
    // The old name is kept aside and released after the unlock, as the item must hold a valid name
    // at all times.
    TMarkupName old = item->uSimpleElement.fName;
    item->uSimpleElement.fName = name;
    TPageOutline_NoteHTMLName(outline, item);
    TTree_UnlockItem(Tree(parser), body);
    TMarkupName_Tidy(&old);
    // The open counts go by element record. Without the recount the body would still count as open
    // and the frameset would not, and searches that trust the counts would skip it.
    TextHTMLParser_RecountOpen(parser);
    // Must come before the tree is marked ready: from then on MergeInto accepts attributes for the
    // body only, and the frameset's rows and cols would be dropped.
    if (!MergeInto(parser, body, element, attrs, attrs_length))
        return false;
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INBODY;
    TextHTMLParser_MarkTreeReady(parser);
    return true;
}

int32_t CountChildren(TTextHTMLParser* parser, tova_pix item)
{
    int32_t count = 0;
    for (tova_pix child = TTree_FirstChild(Tree(parser), item); child; child = TTree_Next(Tree(parser), child))
        ++count;
    return count;
}

// The number of column lengths of the flattened table's cols attribute, 1 without.
int32_t FlattenedColumns(TTextHTMLParser* parser, tova_pix table)
{
    TString cols = tova_vhandle_nil;
    // The table was opened with the attributes of the frameset tag, so cols can still be read from
    // it.
    if (!TextHTMLParser_AttrValue(parser, table, TOVA_HTML_ATTR_COLS, &cols, nullptr))
        return 1;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(cols));
    // Only the number of lengths is wanted, hence no output array. cols="100,*" gives 2, and a
    // value without any length counts as one column.
    const int32_t count = WWWUtil_ParseMultiLength(text, TString_Length(cols), nullptr, nullptr);
    tova_std_vhandle_unlock(cols);
    tova_std_vhandle_free(cols);
    return count > 0 ? count : 1;
}

// The first non-empty name of a frame, else its src; nil when neither.
TString FrameLabel(TTextHTMLParser* parser, tova_pix frame)
{
    // The caller frees the returned string. An empty name is freed here, and the src is tried in
    // its place.
    TString text = tova_vhandle_nil;
    if (TextHTMLParser_AttrValue(parser, frame, TOVA_HTML_ATTR_NAME, &text, nullptr)) {
        if (TString_Length(text) > 0)
            return text;
        tova_std_vhandle_free(text);
        text = tova_vhandle_nil;
    }
    if (TextHTMLParser_AttrValue(parser, frame, TOVA_HTML_ATTR_SRC, &text, nullptr))
        return text;
    return tova_vhandle_nil;
}

// A cell of the open flattened table for the next frame or frameset: the
// current cell is left, and a new row begins unless the frameset's columns
// still have room.
bool OpenFlattenedCell(TTextHTMLParser* parser)
{
    const int32_t cell_depth = SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_TD);
    // With the old cell closed the writer stands on the row, which is what the count of children
    // below relies on.
    CloseUpTo(parser, cell_depth);
    const int32_t row_depth = SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_TR);
    const THTMLElementInfo* table_info = nullptr;
    tova_pix table = tova_pix_nil;
    TTextHTMLParser_Search(parser, TOVA_HTML_SEARCH_EXACT, Record(TOVA_HTML_TAG_TABLE), 0, &table_info, &table);
    // The number the new cell would have in its row. With cols="50%,50%" the first two frames give
    // 1 and 2 and stay, the third gives 3 and starts a new row.
    const int32_t cells = row_depth > 0 ? CountChildren(parser, parser->fWriterPix) + 1 : 1;
    // Without the by-columns option each frame gets a row of its own, so the frames stand one
    // below the other.
    if (row_depth == 0 || cells > FlattenedColumns(parser, table) ||
        !(TextHTMLParser_FrameOptions(parser) & TOVA_BROWSER_FRAMES_BY_COLS)) {
        CloseUpTo(parser, row_depth);
        if (!Open(parser, TOVA_HTML_TAG_TR))
            return false;
    }
    if (!Open(parser, TOVA_HTML_TAG_TD))
        return false;
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
    return true;
}

// Shows framesets as tables: a frameset becomes a table with its first row, a frame a cell with an
// iframe or with a link to the frame's page. The tag's attributes move to the new element, which
// is how cols reaches the table and src the link.
bool FlattenFrame(TTextHTMLParser* parser, const THTMLElementInfo* element, const char* attrs, int32_t attrs_length,
                  int32_t offset)
{
    const uint32_t options = TextHTMLParser_FrameOptions(parser);
    const int32_t table_depth = SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_TABLE);
    if (element->fToken.fID == TOVA_HTML_TAG_FRAMESET) {
        // A frameset inside another is a table in a cell of the outer one;
        // inside a table of the page's own none is made.
        if (Has(parser, TOVA_HTML_PARSER_FLAG_FRAME)) {
            if (!OpenFlattenedCell(parser))
                return false;
        } else if (table_depth > 0) {
            return true;
        }
        // Set before the table opens, since TextHTMLParser_OpenElement adds the flattening
        // attributes only with this flag.
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_FRAME;
        if (!OpenTag(parser, Record(TOVA_HTML_TAG_TABLE), nullptr, 0, attrs, attrs_length, offset) ||
            !Open(parser, TOVA_HTML_TAG_TBODY) || !Open(parser, TOVA_HTML_TAG_TR))
            return false;
        // The table is opened without going through StartTable, so its nesting is counted here;
        // EndWork takes it off again when the table closes.
        ++parser->fTableNests;
        // OpenFlattenedCell may have set the flag for the outer cell, but the new table has no
        // open cell yet.
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE_START;
        return true;
    }
    // A frame outside the tables made for framesets has no place to go and is ignored.
    if (table_depth == 0)
        return true;
    if (!OpenFlattenedCell(parser))
        return false;
    if (options & TOVA_BROWSER_FRAMES_INLINE) {
        if (!OpenTag(parser, Record(TOVA_HTML_TAG_IFRAME), nullptr, 0, attrs, attrs_length, offset))
            return false;
    } else {
        if (!OpenTag(parser, Record(TOVA_HTML_TAG_A), nullptr, 0, attrs, attrs_length, offset))
            return false;
        TString label = FrameLabel(parser, parser->fWriterPix);
        if (label) {
            // Text is thrown away in a frameset document, so the flag is taken off while the
            // link's label goes in. It is put back before the result is tested, which keeps the
            // state right on failure too.
            parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_FRAME;
            const char* text = static_cast<const char*>(tova_std_vhandle_lock(label));
            const bool ok = TTextHTMLParser_TextInsert(parser, text, TString_Length(label), -1, tova_false,
                                                       TOVA_HTML_TEXT_PLAIN) != 0;
            tova_std_vhandle_unlock(label);
            tova_std_vhandle_free(label);
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_FRAME;
            if (!ok)
                return false;
        }
    }
    // Two levels: the iframe or the link, and the cell around it. The row stays open for the next
    // frame.
    TTextHTMLParser_Close(parser, 2);
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_FRAME;
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE_END;
    return true;
}

// ---- Raw text -------------------------------------------------------------------------------

void EnterRaw(TTextHTMLParser* parser, uint32_t kind, int32_t token, bool head_only)
{
    TextHTMLParser_SetRawKind(parser, kind, token);
    if (head_only)
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_RAWOPEN;
}

bool ScriptsUsable(TTextHTMLParser* parser)
{
    return TPageDepot_ScriptsUsable(TextHTMLParser_Scripts(parser)) == 0;
}

// Whether a script or noscript tag may be handled now: while the script engine
// starts the tag is delivered again later; an engine that failed to start fails it.
bool ScriptEngineLets(TTextHTMLParser* parser, bool* out_ok)
{
    const int32_t state = TPageDepot_ScriptEngineState(TextHTMLParser_Scripts(parser));
    *out_ok = state != TOVA_PAGEDEPOT_ENGINE_FAILED;
    if (state == TOVA_PAGEDEPOT_ENGINE_STARTING)
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_BREAK;
    return state != TOVA_PAGEDEPOT_ENGINE_STARTING && state != TOVA_PAGEDEPOT_ENGINE_FAILED;
}

bool ScriptCommandWaits(TTextHTMLParser* parser)
{
    // Without a pane there is no browser whose commands could be pending, so the script need not
    // wait.
    const TBrowserPane* pane = TextHTMLParser_Pane(parser);
    return pane && TBrowser_ScriptCommandWaits(TBrowserPane_Browser(pane), pane);
}

// The content is hidden when scripts can run, or when the pane asks for it although they cannot.
bool NoscriptHidden(TTextHTMLParser* parser)
{
    return ScriptsUsable(parser) || (TextHTMLParser_PaneOption(parser, 3) & TOVA_PANE_OPT3_HIDE_NOSCRIPT);
}

// The alternative content shows only if what it stands in for is turned off: noembed with plug-ins
// off, noframes with frames off. Other tokens hide nothing.
bool ContentHidden(TTextHTMLParser* parser, int32_t token)
{
    switch (token) {
    case TOVA_HTML_TAG_NOEMBED:
        return !(TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_PLUGINS_OFF);
    case TOVA_HTML_TAG_NOFRAMES:
        return !FramesOff(parser);
    case TOVA_HTML_TAG_NOSCRIPT:
        return NoscriptHidden(parser);
    default:
        return false;
    }
}

}  // namespace

bool TTextHTMLParser_ContentHidden(TTextHTMLParser* parser, int32_t token) { return ContentHidden(parser, token); }

namespace {

// ---- End work of closed elements ------------------------------------------------------------

void EndWork(TTextHTMLParser* parser, const THTMLElementInfo* info)
{
    if (info == nullptr)
        return;
    const int32_t token = info->fToken.fID;
    switch (info->fGroup) {
    case TOVA_HTELEM_GROUP_TITLE:
        // The title has ended, so there is no more need to go back and read its text again as page
        // content.
        parser->fRewindOffset = -1;
        [[fallthrough]];
    case TOVA_HTELEM_GROUP_SCRIPT:
    case TOVA_HTELEM_GROUP_STYLE:
    case TOVA_HTELEM_GROUP_XML:
        // Raw mode is left only by the element that entered it.
        if (parser->fRawTextToken == token)
            TextHTMLParser_SetRawKind(parser, 0, -1);
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_RAWOPEN;
        break;
    case TOVA_HTELEM_GROUP_TEXTAREA:
    case TOVA_HTELEM_GROUP_XMP:
        if (parser->fRawTextToken == token)
            TextHTMLParser_SetRawKind(parser, 0, -1);
        break;
    case TOVA_HTELEM_GROUP_TABLE:
        if (parser->fTableNests > 0)
            --parser->fTableNests;
        // After an inner table ends, the parser is back in the cell of the outer table that held
        // it. After the outermost one there is no cell at all.
        if (parser->fTableNests > 0)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
        else
            parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
        break;
    case TOVA_HTELEM_GROUP_CAPTION:
    case TOVA_HTELEM_GROUP_COLGROUP:
    case TOVA_HTELEM_GROUP_TSECTION:
    case TOVA_HTELEM_GROUP_ROW:
    case TOVA_HTELEM_GROUP_CELL:
        // Back in the table or the row, outside a cell: content that follows needs an implied one.
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
        break;
    case TOVA_HTELEM_GROUP_IFRAME:
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INIFRAME;
        break;
    case TOVA_HTELEM_GROUP_SELECT:
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INSELECT;
        break;
    case TOVA_HTELEM_GROUP_PRE:
        if (parser->fPreNests > 0)
            --parser->fPreNests;
        break;
    case TOVA_HTELEM_GROUP_APPLET:
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INAPPLET;
        break;
    case TOVA_HTELEM_GROUP_MAP:
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INMAP;
        break;
    case TOVA_HTELEM_GROUP_NOEMBED:
    case TOVA_HTELEM_GROUP_NOFRAMES:
    case TOVA_HTELEM_GROUP_NOSCRIPT:
        // These elements enter raw mode only when their content is hidden. If it was parsed as
        // markup there is nothing to undo.
        if (parser->fRawTextToken == token) {
            TextHTMLParser_SetRawKind(parser, 0, -1);
            parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_RAWOPEN;
        }
        break;
    default:
        break;
    }
}

}  // namespace

// ---- Searches and closing -------------------------------------------------------------------

const THTMLElementInfo* TTextHTMLParser_ElementInfo(TTextHTMLParser* parser)
{
    return RecordOf(parser, parser->fWriterPix);
}

// Keeps, per token and per parser flag, how many open elements have it, so that a search can tell
// without a walk that it will find nothing. `delta` is 1 on opening and -1 on closing; each open
// element must be counted exactly once.
void TextHTMLParser_CountOpen(TTextHTMLParser* parser, const THTMLElementInfo* element, int32_t delta)
{
    if (element == nullptr)
        return;
    const int32_t token = element->fToken.fID;
    // The unknown element has token -1 and uses slot 0, so every token sits one slot higher.
    // Tokens beyond the array are not counted, and TextHTMLParser_MayBeOpen answers true for them.
    if (token >= -1 && token + 1 < TOVA_HTML_OPEN_TOKENS)
        parser->fOpenTokens[token + 1] += delta;
    for (int32_t bit = 0; bit < 32; ++bit) {
        if (element->fFlag & (uint32_t(1) << bit))
            parser->fOpenFlags[bit] += delta;
    }
}

// Counts afresh from the tree. Needed whenever an open element changes its record, as when a body
// is renamed to a frameset or back, or when the writer was moved by other means than opening and
// closing.
void TextHTMLParser_RecountOpen(TTextHTMLParser* parser)
{
    std::memset(parser->fOpenTokens, 0, sizeof parser->fOpenTokens);
    std::memset(parser->fOpenFlags, 0, sizeof parser->fOpenFlags);
    for (tova_pix at = parser->fWriterPix; at && at != parser->fPartialRoot; at = TTree_Parent(Tree(parser), at))
        TextHTMLParser_CountOpen(parser, RecordOf(parser, at), 1);
}

namespace tova_html_parser {

bool OpenHTMLAndHead(TTextHTMLParser* parser) { return ImplyHead(parser); }

}  // namespace tova_html_parser

bool TextHTMLParser_MayBeOpen(const TTextHTMLParser* parser, int32_t token)
{
    // A token without a count of its own may always be open.
    return token < -1 || token + 1 >= TOVA_HTML_OPEN_TOKENS || parser->fOpenTokens[token + 1] != 0;
}

// True when an open element has at least one of the flags. False is certain as long as the counts
// are kept right, and spares the walk.
bool TextHTMLParser_MayBeOpenWith(const TTextHTMLParser* parser, uint32_t flags)
{
    for (int32_t bit = 0; bit < 32; ++bit) {
        if ((flags & (uint32_t(1) << bit)) && parser->fOpenFlags[bit] != 0)
            return true;
    }
    return false;
}

// Walks from the current node upward and returns the depth of the first match, 1 being the current
// node, or 0. In the table and select modes the walk also ends at that boundary and returns it as
// found. `out_found` must not be null, `out_item` may be. With td, tr, tbody and table open, an
// exact search for tr from the td gives 2.
int32_t TTextHTMLParser_Search(TTextHTMLParser* parser, int32_t mode, const THTMLElementInfo* wanted, uint32_t flags,
                               const THTMLElementInfo** out_found, tova_pix* out_item)
{
    *out_found = nullptr;
    if (out_item)
        *out_item = tova_pix_nil;
    const bool by_flags = mode == TOVA_HTML_SEARCH_FLAGS_TABLE || mode == TOVA_HTML_SEARCH_FLAGS_SELECT;
    int32_t stop = -1;  // none: an unknown element (token -1) does not stop the search
    if (mode == TOVA_HTML_SEARCH_EXACT_TABLE || mode == TOVA_HTML_SEARCH_FLAGS_TABLE)
        stop = TOVA_HTML_TAG_TABLE;
    else if (mode == TOVA_HTML_SEARCH_EXACT_SELECT || mode == TOVA_HTML_SEARCH_FLAGS_SELECT)
        stop = TOVA_HTML_TAG_SELECT;
    // Neither what is wanted nor the element that stops the search is open:
    // the walk would reach the top without a match.
    const bool may_match = by_flags ? TextHTMLParser_MayBeOpenWith(parser, flags)
                                    : wanted != nullptr && TextHTMLParser_MayBeOpen(parser, wanted->fToken.fID);
    // The walk is skipped only if the boundary is not open either. A search that ends at an open
    // table must still report it, as the table steps act on that.
    if (!may_match && (stop < 0 || !TextHTMLParser_MayBeOpen(parser, stop)))
        return 0;
    int32_t depth = 1;
    for (tova_pix at = parser->fWriterPix; at; at = TTree_Parent(Tree(parser), at), ++depth) {
        // In a partial parse the elements above this one belong to the page around it and must be
        // neither found nor closed.
        if (at == parser->fPartialRoot)
            break;
        const THTMLElementInfo* info = RecordOf(parser, at);
        if (info == nullptr)
            break;
        const bool match = by_flags ? (info->fFlag & flags) != 0 : info == wanted;
        if (match || (stop >= 0 && info->fToken.fID == stop)) {
            *out_found = info;
            if (out_item)
                *out_item = at;
            return depth;
        }
    }
    return 0;
}

// Closes the innermost `count` elements, doing the end work of each. It stops early at the root
// and at the root of a partial parse, so too large a count does no harm.
void TTextHTMLParser_Close(TTextHTMLParser* parser, int32_t count)
{
    TPageOutline* outline = Outline(parser);
    for (int32_t i = 0; i < count; ++i) {
        const tova_pix current = parser->fWriterPix;
        if (current == parser->fPartialRoot || current == TPageOutline_Root(outline))
            return;
        // End work comes first, while the element is still the current one; after that the writer
        // has moved to the parent.
        EndWork(parser, RecordOf(parser, current));
        // Lets the readable position move on with the close that follows; while the flag is set
        // TextHTMLParser_CloseCurrent leaves the position alone.
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_STOPREADABLE;
        TextHTMLParser_CloseCurrent(parser);
    }
}

// ---- Start tags -----------------------------------------------------------------------------

namespace {

// A start tag as the token handler read it, for the steps that open its element.
struct StartTagRead {
    // The pointers in this record refer to the token being handled, so it must not be kept beyond
    // the start step.
    TTextHTMLParser* parser;
    const THTMLElementInfo* element;
    const char* name;
    int32_t name_length;
    const char* attrs;
    int32_t attrs_length;
    int32_t offset;
};

bool OpenRead(const StartTagRead& tag)
{
    return OpenTag(tag.parser, tag.element, tag.name, tag.name_length, tag.attrs, tag.attrs_length, tag.offset);
}

// For elements without content: they are opened and closed at once, so what follows becomes their
// sibling and not their child.
bool OpenReadAndClose(const StartTagRead& tag)
{
    if (!OpenRead(tag))
        return false;
    TTextHTMLParser_Close(tag.parser, 1);
    return true;
}

bool InTable(const TTextHTMLParser* parser) { return parser->fTableNests > 0; }

// What the steps before the element's own group decide about a tag.
enum class Admission { kOpen, kDrop, kFail };

// Steps 1 to 3: tables turned off, the frameset document, the implied html,
// head and body, the implied cell, select and iframe contents.
Admission AdmitStartTag(TTextHTMLParser* parser, const THTMLElementInfo* element)
{
    const int32_t token = element->fToken.fID;
    const uint32_t flag = element->fFlag;
    // With tables turned off their parts are dropped, and the content of the cells flows on as
    // plain content. Script has the table part flag as well but has to go on working.
    if ((TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_TABLES_OFF) && (flag & TOVA_HTELEM_PARSER_TABLEPART) &&
        token != TOVA_HTML_TAG_SCRIPT)
        return Admission::kDrop;
    // 1: the frameset document takes only frames; before the body, html, head and
    // body are implied as the element needs.
    if (Has(parser, TOVA_HTML_PARSER_FLAG_FRAME)) {
        if (!(flag & TOVA_HTELEM_PARSER_FRAMESET))
            return Admission::kDrop;
    } else if (!Has(parser, TOVA_HTML_PARSER_FLAG_INBODY) && !Has(parser, TOVA_HTML_PARSER_FLAG_PARTIAL)) {
        // The html tag itself is left out, because its own step opens the element with its
        // attributes; implied here first, it would come without them.
        if (token != TOVA_HTML_TAG_HTML && !ImplyHTML(parser))
            return Admission::kFail;
        if (!(flag & TOVA_HTELEM_PARSER_NOHEAD) && !ImplyHead(parser))
            return Admission::kFail;
        // An element not allowed in the head ends the head and starts the body, which is how a
        // page without a body tag gets one.
        if (!(flag & TOVA_HTELEM_PARSER_HEADOK) && !ImplyBody(parser))
            return Admission::kFail;
    }
    // 2: an implied cell for content in a table outside a cell.
    if (InTable(parser) && !Has(parser, TOVA_HTML_PARSER_FLAG_INCELL) && !FlattenedFrameset(parser) &&
        (!(flag & TOVA_HTELEM_PARSER_TABLEPART) || token == TOVA_HTML_TAG_SCRIPT)) {
        // Content directly in a table gets a cell before its own step runs. Script counts as
        // content here in spite of its table part flag.
        if (!ImpliedCell(parser))
            return Admission::kFail;
    }
    // 3: select and iframe contents.
    if (Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT) && !(flag & TOVA_HTELEM_PARSER_INSELECT) &&
        token != TOVA_HTML_TAG_TABLE && !(InTable(parser) && (flag & TOVA_HTELEM_PARSER_TABLEPART)))
        return Admission::kDrop;
    // The content of an iframe is passed over whole; only another iframe tag gets through, which
    // closes the open one.
    if (InIframe(parser) && token != TOVA_HTML_TAG_IFRAME)
        return Admission::kDrop;
    return Admission::kOpen;
}

// Steps 4 and 5: visual content keeps the document from becoming a frameset,
// and a block (or a table outside quirks mode) closes an open paragraph.
void PrepareForElement(TTextHTMLParser* parser, const THTMLElementInfo* element)
{
    const uint32_t flag = element->fFlag;
    if (flag & TOVA_HTELEM_PARSER_VISUAL)
        MarkVisual(parser);
    // Only a paragraph that is itself the current node is closed. In "<p><b><div>" the current
    // node is the b, so the p stays open around the div. In quirks mode a table stays inside the
    // paragraph.
    if (((flag & TOVA_HTELEM_PARSER_CLOSEP) ||
         (element->fToken.fID == TOVA_HTML_TAG_TABLE && !Has(parser, TOVA_HTML_PARSER_FLAG_QUIRKS))) &&
        CurrentToken(parser) == TOVA_HTML_TAG_P)
        TTextHTMLParser_Close(parser, 1);
}

// An element whose content the tokenizer reads as raw text of `kind`.
bool StartRaw(const StartTagRead& tag, uint32_t kind, bool head_only)
{
    if (!OpenRead(tag))
        return false;
    // Raw mode starts after the element is open, because its text is to land inside it, and ends
    // in EndWork.
    EnterRaw(tag.parser, kind, tag.element->fToken.fID, head_only);
    return true;
}

bool StartEmpty(const StartTagRead& tag)
{
    const int32_t token = tag.element->fToken.fID;
    // The image tag is stored as img, so the rest of the program meets only one of the two.
    const THTMLElementInfo* stored = token == TOVA_HTML_TAG_IMAGE ? Record(TOVA_HTML_TAG_IMG) : tag.element;
    if (!OpenTag(tag.parser, stored, nullptr, 0, tag.attrs, tag.attrs_length, tag.offset))
        return false;
    TTextHTMLParser_Close(tag.parser, 1);
    return true;
}

bool StartInlineOrBlock(const StartTagRead& tag)
{
    if (!OpenRead(tag))
        return false;
    // The opening quote becomes real text inside the q; the end tag inserts the closing one.
    if (tag.element->fToken.fID == TOVA_HTML_TAG_Q)
        return TTextHTMLParser_TextInsert(tag.parser, "\"", 1, -1, tova_false, TOVA_HTML_TEXT_PLAIN);
    return true;
}

bool StartTitle(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    // Character references are still read in a title, but tags are not; everything up to the end
    // tag is its text.
    if (!StartRaw(tag, TOVA_HTML_RAW_RCDATA, true))
        return false;
    if (XHTML(parser) || Has(parser, TOVA_HTML_PARSER_FLAG_PARTIAL))
        return true;
    // Text a script wrote has no offsets: the page's own text goes on where
    // the script stood, the first content byte not yet taken.
    const bool written = parser->fTagEndOffset < 0;
    const int32_t rewind_to = written ? parser->fContentOffset : parser->fTagEndOffset;
    if (rewind_to < 0)
        return true;
    // Past an unterminated title the page's own text has no title end tag: a
    // later title ends empty here, as its rewind would leave it, and the rest
    // of the page is not read once more per title. What a script wrote may
    // still end its own title.
    if (!written && parser->fTitleEndAbsentFrom >= 0 && rewind_to >= parser->fTitleEndAbsentFrom) {
        HTMLHead_TitleEnd(parser, parser->fWriterPix);
        TTextHTMLParser_Close(parser, 1);
        return true;
    }
    // Where reading takes up again if the title never ends. EndWork clears it when the title
    // closes.
    parser->fRewindOffset = rewind_to;
    return true;
}

// Both waits come before the element is opened. The tag is delivered again after a BREAK, and an
// element opened the first time would then be in the tree twice.
bool StartScript(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    bool ok = true;
    if (!ScriptEngineLets(parser, &ok))
        return ok;
    // A script runs after what the scripts before it asked of the browser;
    // text that a running script writes does not wait for itself.
    if (parser->fBase.fExternalParsingContents <= 0 && ScriptCommandWaits(parser)) {
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_BREAK;
        return true;
    }
    if (!OpenRead(tag))
        return false;
    // The script is set up while its element is current and before any of its text arrives.
    if (!HTMLHead_ScriptSetUp(parser, parser->fWriterPix, tag.offset))
        return false;
    EnterRaw(parser, TOVA_HTML_RAW_SCRIPT, tag.element->fToken.fID, true);
    return true;
}

// The elements of the head whose item the head's work reads once it is closed.
bool StartHeadItem(const StartTagRead& tag, tova_bool (*work)(TTextHTMLParser*, tova_pix))
{
    if (!OpenReadAndClose(tag))
        return false;
    // After the close the new element is the last child of the current node, and that is where the
    // head's work gets it from.
    return work(tag.parser, TTree_LastChild(Tree(tag.parser), tag.parser->fWriterPix));
}

// An anchor inside an open one closes it, unless an element between them scopes anchors.
bool StartAnchor(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    int32_t depth = 1;
    // If no anchor is open, the walk has nothing to find and starts at nil.
    tova_pix from = TextHTMLParser_MayBeOpen(parser, TOVA_HTML_TAG_A) ? parser->fWriterPix : tova_pix_nil;
    for (tova_pix at = from; at && at != parser->fPartialRoot; at = TTree_Parent(Tree(parser), at), ++depth) {
        const THTMLElementInfo* info = RecordOf(parser, at);
        if (info == nullptr)
            break;
        if (info->fToken.fID == TOVA_HTML_TAG_A) {
            // Elements opened inside the old anchor close with it: in "<a><b><a>" the second a is
            // found at depth 2, and both b and a are closed.
            TTextHTMLParser_Close(parser, depth);
            break;
        }
        if (info->fFlag & TOVA_HTELEM_PARSER_ANCHORSCOPE)
            break;
    }
    return OpenRead(tag);
}

bool StartTable(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    // A table ends an open select instead of being dropped like other foreign content.
    if (Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT))
        CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_SELECT));
    if (InTable(parser)) {
        // Outside a cell a new table cannot nest, so the open table ends and the new one follows
        // it. The same holds in a cell that was only implied: in "<table>text<table>" the text
        // sits in an implied caption and the first table is closed. In a real td the new table
        // nests.
        bool close_outer = !Has(parser, TOVA_HTML_PARSER_FLAG_INCELL);
        if (!close_outer) {
            const THTMLElementInfo* found = nullptr;
            SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_TABLE,
                        TOVA_HTELEM_PARSER_TCELL | TOVA_HTELEM_PARSER_TROW | TOVA_HTELEM_PARSER_TSECTION, &found);
            close_outer = found && IsImpliedPart(found->fToken.fID);
        }
        if (close_outer)
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_TABLE));
    }
    if (!OpenRead(tag))
        return false;
    ++parser->fTableNests;
    // Cleared because the new table has no cell yet, although it may itself stand in a cell of the
    // outer one. EndWork sets the flag again when it closes.
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    return true;
}

// A caption, column group or row group closes the table's open section.
bool StartTableSection(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (!InTable(parser))
        return true;
    const THTMLElementInfo* found = nullptr;
    const int32_t depth = SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_TABLE, TOVA_HTELEM_PARSER_TSECTION, &found);
    // The search also ends at the table, which must stay open to receive the new section.
    if (found && found->fToken.fID != TOVA_HTML_TAG_TABLE)
        CloseUpTo(parser, depth);
    if (!OpenRead(tag))
        return false;
    const int32_t token = tag.element->fToken.fID;
    // A caption takes content directly, so it counts as a cell. In a row group or column group
    // content still needs an implied one.
    if (token == TOVA_HTML_TAG_CAPTION || token == TOVA_HTML_TAG_X_CAPTION)
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
    else
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    return true;
}

bool StartCol(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (!InTable(parser))
        return true;
    const THTMLElementInfo* found = nullptr;
    const int32_t depth = SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_TABLE, TOVA_HTELEM_PARSER_TSECTION, &found);
    // Columns always sit in a colgroup. Inside an open one the col is simply added; otherwise any
    // other open section is closed and a colgroup is implied.
    if (!found || found->fToken.fID != TOVA_HTML_TAG_COLGROUP) {
        if (found && found->fToken.fID != TOVA_HTML_TAG_TABLE)
            CloseUpTo(parser, depth);
        if (!Open(parser, TOVA_HTML_TAG_COLGROUP))
            return false;
    }
    if (!OpenReadAndClose(tag))
        return false;
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    return true;
}

// Makes sure that the row lands in a row group. An open row is closed, a bare table first gets a
// tbody, and a caption or column group is closed and followed by a tbody.
bool StartRow(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (!InTable(parser))
        return true;
    const THTMLElementInfo* found = nullptr;
    const int32_t depth =
        SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_TABLE, TOVA_HTELEM_PARSER_TROW | TOVA_HTELEM_PARSER_TSECTION, &found);
    if (found && (found->fFlag & TOVA_HTELEM_PARSER_TROW)) {
        CloseUpTo(parser, depth);
    } else if (found && found->fToken.fID == TOVA_HTML_TAG_TABLE) {
        if (!Open(parser, TOVA_HTML_TAG_TBODY))
            return false;
    } else if (found && !(found->fFlag & TOVA_HTELEM_PARSER_TRGROUP)) {
        CloseUpTo(parser, depth);
        if (!Open(parser, TOVA_HTML_TAG_TBODY))
            return false;
    } else if (found) {
        // One less than the depth: what is open inside the row group is closed, the group itself
        // stays and takes the row.
        CloseUpTo(parser, depth - 1);
    }
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
    return OpenRead(tag);
}

// Fills in whatever is missing between the table and the cell. In "<table><td>" a tbody and a tr
// are opened first; after a caption or colgroup that part is closed before the same two are
// opened. An open cell is just closed, and the new one stands next to it.
bool StartCell(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (!InTable(parser))
        return true;
    const THTMLElementInfo* found = nullptr;
    const int32_t depth =
        SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_TABLE,
                    TOVA_HTELEM_PARSER_TCELL | TOVA_HTELEM_PARSER_TROW | TOVA_HTELEM_PARSER_TSECTION, &found);
    if (found && (found->fFlag & TOVA_HTELEM_PARSER_TCELL)) {
        CloseUpTo(parser, depth);
    } else if (found && found->fToken.fID == TOVA_HTML_TAG_TABLE) {
        if (!Open(parser, TOVA_HTML_TAG_TBODY) || !Open(parser, TOVA_HTML_TAG_TR))
            return false;
    } else if (found && found->fToken.fID == TOVA_HTML_TAG_X_TR) {
        // An implied row holds stray content directly, so it is not used for real cells; it is
        // closed and a proper tr opened.
        CloseUpTo(parser, depth);
        if (!Open(parser, TOVA_HTML_TAG_TR))
            return false;
    } else if (found && (found->fFlag & TOVA_HTELEM_PARSER_TROW)) {
        // The row stays open and only what is open inside it is closed.
        CloseUpTo(parser, depth - 1);
    } else if (found && (found->fFlag & TOVA_HTELEM_PARSER_TRGROUP)) {
        CloseUpTo(parser, depth - 1);
        if (!Open(parser, TOVA_HTML_TAG_TR))
            return false;
    } else if (found) {
        CloseUpTo(parser, depth);
        if (!Open(parser, TOVA_HTML_TAG_TBODY) || !Open(parser, TOVA_HTML_TAG_TR))
            return false;
    }
    if (!OpenRead(tag))
        return false;
    // Set after the cell is open, as closing the cell before it has cleared the flag.
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_INCELL;
    return true;
}

// Three ways to treat a frameset: ignored with frames off, turned into tables when flattening,
// otherwise taken as the document's structure. Ignoring is no failure, so these paths return true.
bool StartFrameset(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (FramesOff(parser))
        return true;
    if (Flattening(parser)) {
        // Flattened framesets are tables and need a body to stand in.
        if (!Has(parser, TOVA_HTML_PARSER_FLAG_INBODY) && !ImplyBody(parser))
            return false;
        return FlattenFrame(parser, tag.element, tag.attrs, tag.attrs_length, tag.offset);
    }
    // Inside a frameset document another frameset counts only as the direct child of one;
    // elsewhere it is passed over.
    if (Has(parser, TOVA_HTML_PARSER_FLAG_FRAME))
        return CurrentToken(parser) != TOVA_HTML_TAG_FRAMESET || OpenRead(tag);
    // Once something visible has been read, or in a partial parse, the body stays a body and the
    // tag is ignored.
    if (!Has(parser, TOVA_HTML_PARSER_FLAG_VISUALCONTENT) && !Has(parser, TOVA_HTML_PARSER_FLAG_PARTIAL))
        return BecomeFrameset(parser, tag.element, tag.attrs, tag.attrs_length, tag.offset);
    return true;
}

bool StartFrame(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (FramesOff(parser))
        return true;
    // Tested first, because in a flattened document the current node is part of a table and not a
    // frameset.
    if (FlattenedFrameset(parser))
        return FlattenFrame(parser, tag.element, tag.attrs, tag.attrs_length, tag.offset);
    if (Has(parser, TOVA_HTML_PARSER_FLAG_FRAME) && CurrentToken(parser) == TOVA_HTML_TAG_FRAMESET)
        return OpenReadAndClose(tag);
    return true;
}

bool StartIframe(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_IFRAMES_OFF)
        return true;
    // An open iframe in the same table scope is closed first. Its end work clears INIFRAME, so the
    // flag can be set only after that.
    CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_IFRAME));
    if (!XHTML(parser))
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_INIFRAME;
    return OpenRead(tag);
}

// An element that closes an open one of `same` (or of either of two tokens)
// found within the scope that `scope_flags` ends.
bool StartClosingSame(const StartTagRead& tag, uint32_t scope_flags, int32_t same, int32_t same_too)
{
    const THTMLElementInfo* found = nullptr;
    const int32_t depth = SearchFlags(tag.parser, TOVA_HTML_SEARCH_FLAGS_TABLE, scope_flags, &found);
    // The nearest element with the scope flag decides. If it is the same kind of item it is
    // closed; if it is anything else, the new item nests inside it and nothing closes.
    if (found && (found->fToken.fID == same || found->fToken.fID == same_too))
        CloseUpTo(tag.parser, depth);
    return OpenRead(tag);
}

// A form inside a table outside a cell stays empty: its controls follow it.
bool StartForm(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    // Forms do not nest: while one is open or still awaits its end tag, another form tag is
    // ignored.
    if (parser->fFormPix != tova_pix_nil)
        return true;
    if (!OpenRead(tag))
        return false;
    // Kept even if the element is closed again just below. Only the end tag clears it here, so the
    // form goes on beyond its element.
    parser->fFormPix = parser->fWriterPix;
    if (InTable(parser) && !Has(parser, TOVA_HTML_PARSER_FLAG_INCELL))
        TTextHTMLParser_Close(parser, 1);
    return true;
}

// An element that closes an open one of `token` first.
bool StartClosingOwn(const StartTagRead& tag, int32_t search_mode, int32_t token)
{
    CloseUpTo(tag.parser, SearchToken(tag.parser, search_mode, token));
    return OpenRead(tag);
}

bool StartLegend(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    const THTMLElementInfo* found = nullptr;
    const int32_t depth = SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_TABLE, TOVA_HTELEM_PARSER_FIELDSETSCOPE, &found);
    // A legend needs an open fieldset scope around it. If the search ended at a table, or found
    // nothing, the tag is ignored.
    if (!found || (found->fFlag & TOVA_HTELEM_PARSER_FIELDSETSCOPE) == 0)
        return true;
    if (found->fToken.fID == TOVA_HTML_TAG_LEGEND)
        CloseUpTo(parser, depth);
    return OpenRead(tag);
}

bool StartOptgroup(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (!Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT))
        return true;
    const int32_t depth = SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_SELECT);
    // Closes everything inside the select but not the select. With an option in an optgroup the
    // select is at depth 3, two elements are closed, and the new group becomes its child.
    CloseUpTo(parser, depth - 1);
    return OpenRead(tag);
}

bool StartOption(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    if (!Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT))
        return true;
    const THTMLElementInfo* found = nullptr;
    const int32_t depth = SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_SELECT, TOVA_HTELEM_PARSER_INSELECT, &found);
    // An open option ends at the next one. An optgroup found instead stays open and takes the
    // option.
    if (found && found->fToken.fID == TOVA_HTML_TAG_OPTION)
        CloseUpTo(parser, depth);
    return OpenRead(tag);
}

bool StartSelect(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    // A select inside a select is ignored, and the outer one goes on.
    if (Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT))
        return true;
    if (!OpenRead(tag))
        return false;
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_INSELECT;
    return true;
}

bool StartPre(const StartTagRead& tag)
{
    if (!OpenRead(tag))
        return false;
    // Counted rather than flagged, since pre elements may nest; text insertion keeps leading white
    // space while the count is above zero.
    ++tag.parser->fPreNests;
    return true;
}

// An applet or map closes an open one of its own, whose end work takes the
// mark off, before it marks the parser inside it.
bool StartMarking(const StartTagRead& tag, int32_t search_mode, int32_t token, uint32_t inside_flag)
{
    CloseUpTo(tag.parser, SearchToken(tag.parser, search_mode, token));
    // Set after the older element is closed, whose end work would otherwise clear the mark of the
    // new one.
    tag.parser->fFlag |= inside_flag;
    return OpenRead(tag);
}

bool StartHidingContent(const StartTagRead& tag)
{
    if (!OpenRead(tag))
        return false;
    // Hidden content is read as raw text inside the element, so the tags in it build nothing.
    // Shown content is parsed as usual.
    if (ContentHidden(tag.parser, tag.element->fToken.fID))
        EnterRaw(tag.parser, TOVA_HTML_RAW_SCRIPT, tag.element->fToken.fID, true);
    return true;
}

// Waits for the script engine just as a script does, as only then is it known whether the content
// is to be hidden.
bool StartNoscript(const StartTagRead& tag)
{
    bool ok = true;
    if (!ScriptEngineLets(tag.parser, &ok))
        return ok;
    if (!OpenRead(tag))
        return false;
    if (NoscriptHidden(tag.parser))
        EnterRaw(tag.parser, TOVA_HTML_RAW_SCRIPT, tag.element->fToken.fID, true);
    return true;
}

// The element's own step, by its group.
bool StartOfGroup(const StartTagRead& tag)
{
    TTextHTMLParser* parser = tag.parser;
    const bool partial = Has(parser, TOVA_HTML_PARSER_FLAG_PARTIAL);
    // An empty string and not null: a tag without attributes must differ from an implied element,
    // so that its offset is kept and a repeated body tag is noticed.
    const char* attrs = tag.attrs ? tag.attrs : "";
    switch (tag.element->fGroup) {
    case TOVA_HTELEM_GROUP_EMPTY: return StartEmpty(tag);
    case TOVA_HTELEM_GROUP_INLINE:
    case TOVA_HTELEM_GROUP_BLOCK: return StartInlineOrBlock(tag);
    case TOVA_HTELEM_GROUP_TITLE: return StartTitle(tag);
    case TOVA_HTELEM_GROUP_SCRIPT: return StartScript(tag);
    case TOVA_HTELEM_GROUP_STYLE:
    case TOVA_HTELEM_GROUP_XML: return StartRaw(tag, TOVA_HTML_RAW_SCRIPT, true);
    // In a partial parse the html, head and body tags are ignored, as these elements belong to the
    // page around the fragment.
    case TOVA_HTELEM_GROUP_HTML: return partial || ImplyHTML(parser, attrs, tag.attrs_length, tag.offset);
    case TOVA_HTELEM_GROUP_HEAD: return partial || ImplyHead(parser, attrs, tag.attrs_length, tag.offset);
    case TOVA_HTELEM_GROUP_BODY: return partial || ImplyBody(parser, attrs, tag.attrs_length, tag.offset);
    case TOVA_HTELEM_GROUP_BASE: return StartHeadItem(tag, HTMLHead_Base);
    case TOVA_HTELEM_GROUP_META: return StartHeadItem(tag, HTMLHead_Meta);
    case TOVA_HTELEM_GROUP_LINK: return StartHeadItem(tag, HTMLHead_Link);
    case TOVA_HTELEM_GROUP_ANCHOR: return StartAnchor(tag);
    case TOVA_HTELEM_GROUP_TABLE: return StartTable(tag);
    case TOVA_HTELEM_GROUP_CAPTION:
    case TOVA_HTELEM_GROUP_COLGROUP:
    case TOVA_HTELEM_GROUP_TSECTION: return StartTableSection(tag);
    case TOVA_HTELEM_GROUP_COL: return StartCol(tag);
    case TOVA_HTELEM_GROUP_ROW: return StartRow(tag);
    case TOVA_HTELEM_GROUP_CELL: return StartCell(tag);
    case TOVA_HTELEM_GROUP_FRAMESET: return StartFrameset(tag);
    case TOVA_HTELEM_GROUP_FRAME: return StartFrame(tag);
    case TOVA_HTELEM_GROUP_IFRAME: return StartIframe(tag);
    case TOVA_HTELEM_GROUP_LISTITEM:
        return StartClosingSame(tag, TOVA_HTELEM_PARSER_LISTSCOPE, TOVA_HTML_TAG_LI, TOVA_HTML_TAG_LI);
    case TOVA_HTELEM_GROUP_DEFINITION:
        return StartClosingSame(tag, TOVA_HTELEM_PARSER_DLSCOPE, TOVA_HTML_TAG_DD, TOVA_HTML_TAG_DT);
    case TOVA_HTELEM_GROUP_FORM: return StartForm(tag);
    case TOVA_HTELEM_GROUP_INPUT: return OpenReadAndClose(tag);
    case TOVA_HTELEM_GROUP_BUTTON: return StartClosingOwn(tag, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_BUTTON);
    case TOVA_HTELEM_GROUP_LEGEND: return StartLegend(tag);
    case TOVA_HTELEM_GROUP_OPTGROUP: return StartOptgroup(tag);
    case TOVA_HTELEM_GROUP_OPTION: return StartOption(tag);
    case TOVA_HTELEM_GROUP_SELECT: return StartSelect(tag);
    case TOVA_HTELEM_GROUP_TEXTAREA: return StartRaw(tag, TOVA_HTML_RAW_RCDATA, false);
    case TOVA_HTELEM_GROUP_PLAINTEXT: return StartRaw(tag, TOVA_HTML_RAW_PLAINTEXT, false);
    case TOVA_HTELEM_GROUP_XMP: return StartRaw(tag, TOVA_HTML_RAW_SCRIPT, false);
    case TOVA_HTELEM_GROUP_PRE: return StartPre(tag);
    case TOVA_HTELEM_GROUP_APPLET:
        return StartMarking(tag, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_APPLET, TOVA_HTML_PARSER_FLAG_INAPPLET);
    case TOVA_HTELEM_GROUP_MAP:
        return StartMarking(tag, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_MAP, TOVA_HTML_PARSER_FLAG_INMAP);
    // An area outside a map is ignored; inside one it has no content and is closed at once.
    case TOVA_HTELEM_GROUP_AREA: return !Has(parser, TOVA_HTML_PARSER_FLAG_INMAP) || OpenReadAndClose(tag);
    case TOVA_HTELEM_GROUP_NOEMBED:
    case TOVA_HTELEM_GROUP_NOFRAMES: return StartHidingContent(tag);
    case TOVA_HTELEM_GROUP_NOSCRIPT: return StartNoscript(tag);
    default: return OpenRead(tag);
    }
}

}  // namespace

tova_bool TTextHTMLParser_StartTag(TTextHTMLParser* parser, const THTMLElementInfo* element, const char* name,
                                   int32_t name_length, const char* attrs, int32_t attrs_length, int32_t offset)
{
    // A dropped tag is handled successfully; only a real failure, such as lack of memory, returns
    // false.
    switch (AdmitStartTag(parser, element)) {
    case Admission::kDrop: return tova_true;
    case Admission::kFail: return tova_false;
    case Admission::kOpen: break;
    }
    // Comes after the admission, so a tag that was dropped neither marks the page as visual nor
    // closes a paragraph.
    PrepareForElement(parser, element);
    return StartOfGroup({parser, element, name, name_length, attrs, attrs_length, offset}) ? tova_true : tova_false;
}

// ---- End tags -------------------------------------------------------------------------------

tova_bool TTextHTMLParser_EndTag(TTextHTMLParser* parser, const THTMLElementInfo* element)
{
    const int32_t token = element->fToken.fID;
    const uint32_t flag = element->fFlag;
    // The tests up to the raw kind mirror those of the start tags: an end tag whose start tag
    // would have been dropped here must not close something further out.
    if (Has(parser, TOVA_HTML_PARSER_FLAG_FRAME) && !(flag & TOVA_HTELEM_PARSER_FRAMESET))
        return tova_true;
    // Between the cells of a table ordinary end tags are ignored. A form end is let through,
    // because a form may begin and end between rows.
    if (parser->fTableNests > 0 && !Has(parser, TOVA_HTML_PARSER_FLAG_INCELL) && !(flag & TOVA_HTELEM_PARSER_TABLEPART) &&
        token != TOVA_HTML_TAG_FORM && !FlattenedFrameset(parser))
        return tova_true;
    if (Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT) && !(flag & TOVA_HTELEM_PARSER_INSELECT) &&
        token != TOVA_HTML_TAG_TABLE && !(parser->fTableNests > 0 && (flag & TOVA_HTELEM_PARSER_TABLEPART)))
        return tova_true;
    if (InIframe(parser) && token != TOVA_HTML_TAG_IFRAME)
        return tova_true;
    const uint32_t raw = TextHTMLParser_RawKind(parser);
    const THTMLElementInfo* found = nullptr;
    switch (element->fGroup) {
    case TOVA_HTELEM_GROUP_INLINE:
    case TOVA_HTELEM_GROUP_BLOCK:
    case TOVA_HTELEM_GROUP_ANCHOR:
    case TOVA_HTELEM_GROUP_LIST:
    case TOVA_HTELEM_GROUP_BUTTON:
    case TOVA_HTELEM_GROUP_PRE: {
        // An element outside the current table is not found, so a stray end tag in a cell cannot
        // tear down the table around it.
        const int32_t depth = SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, token);
        if (depth == 0)
            return tova_true;
        // The closing quote has to go in before the q is closed, or it would stand behind the
        // element.
        if (token == TOVA_HTML_TAG_Q && !TTextHTMLParser_TextInsert(parser, "\"", 1, -1, tova_false, TOVA_HTML_TEXT_PLAIN))
            return tova_false;
        TTextHTMLParser_Close(parser, depth);
        return tova_true;
    }
    case TOVA_HTELEM_GROUP_TITLE:
        // Both conditions are needed: the parser is in a title's raw text, and the title is the
        // current node. Otherwise the end tag is a stray one and is ignored.
        if (raw == TOVA_HTML_RAW_RCDATA && CurrentToken(parser) == TOVA_HTML_TAG_TITLE) {
            HTMLHead_TitleEnd(parser, parser->fWriterPix);
            TTextHTMLParser_Close(parser, 1);
        }
        return tova_true;
    case TOVA_HTELEM_GROUP_SCRIPT:
        if (raw == TOVA_HTML_RAW_SCRIPT && CurrentToken(parser) == TOVA_HTML_TAG_SCRIPT) {
            // The item is remembered, because closing moves the writer to the parent. The script's
            // end work follows the close, so anything the script writes goes behind its element
            // and not into it.
            const tova_pix script = parser->fWriterPix;
            parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_STOPREADABLE;
            TTextHTMLParser_Close(parser, 1);
            return HTMLHead_ScriptEnd(parser, script);
        }
        return tova_true;
    case TOVA_HTELEM_GROUP_STYLE:
        if (raw == TOVA_HTML_RAW_SCRIPT && CurrentToken(parser) == TOVA_HTML_TAG_STYLE) {
            // In contrast to a script, the style's end work runs while the element is still open;
            // if it fails, the element is not closed here.
            if (!HTMLHead_StyleEnd(parser, parser->fWriterPix))
                return tova_false;
            TTextHTMLParser_Close(parser, 1);
        }
        return tova_true;
    case TOVA_HTELEM_GROUP_TABLE:
        // This search may pass any open cell or section and ends at the innermost table, closing
        // all that is open in it.
        if (parser->fTableNests > 0)
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_TABLE));
        return tova_true;
    case TOVA_HTELEM_GROUP_CAPTION:
    case TOVA_HTELEM_GROUP_COLGROUP:
    case TOVA_HTELEM_GROUP_TSECTION:
    case TOVA_HTELEM_GROUP_ROW:
    case TOVA_HTELEM_GROUP_CELL:
        // The search does not leave the current table, so "</td>" in an inner table without such a
        // cell leaves the outer cell open.
        if (parser->fTableNests > 0)
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, token));
        return tova_true;
    case TOVA_HTELEM_GROUP_FRAMESET:
        if (FramesOff(parser))
            return tova_true;
        if (FlattenedFrameset(parser)) {
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_TABLE));
            // The table of a frameset inside another ends with its cell (the
            // outermost one stands in no table), and the outer frameset's
            // frames go on; the outermost ends the frames.
            if (SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_TABLE) > 0) {
                CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_TD));
                parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_INCELL;
                parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE_END;
            } else {
                // With the outermost table closed the page goes on as an ordinary body, and text
                // is accepted again.
                parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_FRAME;
            }
        } else if (Has(parser, TOVA_HTML_PARSER_FLAG_FRAME) && CurrentToken(parser) == TOVA_HTML_TAG_FRAMESET) {
            TTextHTMLParser_Close(parser, 1);
        }
        return tova_true;
    case TOVA_HTELEM_GROUP_IFRAME:
        if (TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_IFRAMES_OFF)
            return tova_true;
        if (InIframe(parser) || XHTML(parser))
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_IFRAME));
        return tova_true;
    case TOVA_HTELEM_GROUP_LISTITEM:
    case TOVA_HTELEM_GROUP_DEFINITION:
    case TOVA_HTELEM_GROUP_LEGEND: {
        const uint32_t scope = element->fGroup == TOVA_HTELEM_GROUP_LISTITEM ? TOVA_HTELEM_PARSER_LISTSCOPE
                               : element->fGroup == TOVA_HTELEM_GROUP_DEFINITION ? TOVA_HTELEM_PARSER_DLSCOPE
                                                                                 : TOVA_HTELEM_PARSER_FIELDSETSCOPE;
        const int32_t depth = SearchFlags(parser, TOVA_HTML_SEARCH_FLAGS_TABLE, scope, &found);
        // Only the nearest scope element itself may close. "</dd>" with a dt as the nearest one
        // does nothing.
        if (found == element)
            CloseUpTo(parser, depth);
        return tova_true;
    }
    case TOVA_HTELEM_GROUP_FORM: {
        // Cleared even if no form element is open any more, which is the normal case for a form
        // begun between table cells. From here on a new form is accepted.
        parser->fFormPix = tova_pix_nil;
        // An empty marker element records where the form ended, as this may be a different place
        // in the tree from the end of the form element.
        if (!Open(parser, TOVA_HTML_TAG_END_FORM))
            return tova_false;
        TTextHTMLParser_Close(parser, 1);
        // In a table outside a cell StartForm has already closed the element, so there is nothing
        // left to close.
        if (parser->fTableNests == 0 || Has(parser, TOVA_HTML_PARSER_FLAG_INCELL))
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_FORM));
        return tova_true;
    }
    case TOVA_HTELEM_GROUP_OPTGROUP:
    case TOVA_HTELEM_GROUP_OPTION:
        // The search ends at the select, so an end tag for an option that is not open leaves the
        // select alone.
        if (Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT))
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT_SELECT, token));
        return tova_true;
    case TOVA_HTELEM_GROUP_SELECT:
        if (Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT))
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_SELECT));
        return tova_true;
    case TOVA_HTELEM_GROUP_TEXTAREA:
        if (raw == TOVA_HTML_RAW_RCDATA && CurrentToken(parser) == TOVA_HTML_TAG_TEXTAREA)
            TTextHTMLParser_Close(parser, 1);
        return tova_true;
    case TOVA_HTELEM_GROUP_XMP:
        if (raw == TOVA_HTML_RAW_SCRIPT && CurrentToken(parser) == TOVA_HTML_TAG_XMP)
            TTextHTMLParser_Close(parser, 1);
        return tova_true;
    case TOVA_HTELEM_GROUP_APPLET:
        if (Has(parser, TOVA_HTML_PARSER_FLAG_INAPPLET))
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_APPLET));
        return tova_true;
    case TOVA_HTELEM_GROUP_MAP:
        if (Has(parser, TOVA_HTML_PARSER_FLAG_INMAP))
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, TOVA_HTML_TAG_MAP));
        return tova_true;
    case TOVA_HTELEM_GROUP_NOEMBED:
    case TOVA_HTELEM_GROUP_NOFRAMES:
    case TOVA_HTELEM_GROUP_NOSCRIPT:
        // If the content was hidden, the element itself is the current node. If it was parsed,
        // other elements may be open inside it, and the search finds how many to close.
        if (parser->fRawTextToken == token && raw) {
            if (CurrentToken(parser) == token)
                TTextHTMLParser_Close(parser, 1);
        } else {
            CloseUpTo(parser, SearchToken(parser, TOVA_HTML_SEARCH_EXACT_TABLE, token));
        }
        return tova_true;
    case TOVA_HTELEM_GROUP_XML:
        if (raw == TOVA_HTML_RAW_SCRIPT && CurrentToken(parser) == TOVA_HTML_TAG_XML) {
            // The content may have arrived in several pieces of text; they are joined into one
            // before the element closes.
            TPageOutline_MergeTexts(Outline(parser), parser->fWriterPix);
            TTextHTMLParser_Close(parser, 1);
        }
        return tova_true;
    case TOVA_HTELEM_GROUP_UNKNOWN:
        // An unknown element is closed only when it is the current node, so a stray end tag never
        // closes known elements around it.
        if (CurrentToken(parser) == TOVA_HTML_TAG_UNKNOWN)
            TTextHTMLParser_Close(parser, 1);
        return tova_true;
    // This includes html, head and body. Their end tags change nothing: content behind them still
    // goes into the body, and TTextHTMLParser_DoCloseAll closes the elements at the end.
    default:
        return tova_true;
    }
}

// ---- Text -----------------------------------------------------------------------------------

tova_bool TTextHTMLParser_TextInsert(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                                     tova_bool white_only, int32_t variant)
{
    // A frameset document shows no text. Here and below, text that is dropped counts as success.
    if (Has(parser, TOVA_HTML_PARSER_FLAG_FRAME))
        return tova_true;
    const uint32_t raw = TextHTMLParser_RawKind(parser);
    if (!Has(parser, TOVA_HTML_PARSER_FLAG_VISUALCONTENT) && !Has(parser, TOVA_HTML_PARSER_FLAG_PARTIAL)) {
        const bool in_pre = Has(parser, TOVA_HTML_PARSER_FLAG_INBODY) && parser->fPreNests > 0;
        // White space before the first visible content is dropped, so line breaks between the tags
        // of the head do not create a body. Raw text and text in a pre keep it.
        if (white_only && !raw && !in_pre)
            return tova_true;
        // Real text brings the body into being and rules out a frameset, unless it belongs to a
        // title, script or similar raw element, which is not displayed.
        if (!white_only && !Has(parser, TOVA_HTML_PARSER_FLAG_RAWOPEN)) {
            if (!Has(parser, TOVA_HTML_PARSER_FLAG_INBODY) && !ImplyBody(parser))
                return tova_false;
            MarkVisual(parser);
        }
    }
    if (parser->fTableNests == 0 || Has(parser, TOVA_HTML_PARSER_FLAG_INCELL)) {
        if (Has(parser, TOVA_HTML_PARSER_FLAG_INSELECT)) {
            // In a select only the text of an option, or of a script, is kept.
            const int32_t current = CurrentToken(parser);
            if (current != TOVA_HTML_TAG_OPTION && current != TOVA_HTML_TAG_SCRIPT)
                return tova_true;
        }
        if (InIframe(parser))
            return tova_true;
    } else if (!FlattenedFrameset(parser)) {
        // The text is in a table but in no cell, so a place for it is made first.
        if (!ImpliedCell(parser))
            return tova_false;
    }
    return TextHTMLParser_InsertText(parser, text, length, offset, white_only, variant);
}

// ---- Undo of a speculative frameset -------------------------------------------------------------

void TTextHTMLParser_RenameFramesetToBody(TTextHTMLParser* parser)
{
    TPageOutline* outline = Outline(parser);
    const tova_pix html = TPageOutline_HTMLElement(outline);
    if (html == tova_pix_nil)
        return;
    tova_pix frameset = tova_pix_nil;
    // The loop does not stop at the first match; if html has several frameset children, the last
    // one is renamed.
    for (tova_pix at = TTree_FirstChild(Tree(parser), html); at; at = TTree_Next(Tree(parser), at))
        if (TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_FRAMESET)
            frameset = at;
    TMarkupName name{};
    if (frameset == tova_pix_nil ||
        !TMarkupName_Init(&name, TPageOutline_HTMLInfo(outline), &Record(TOVA_HTML_TAG_BODY)->fToken))
        return;
    auto* item = static_cast<TOutlineItem*>(TTree_LockItem(Tree(parser), frameset));
    // The same exchange of names as in BecomeFrameset, the other way round: the new name goes in
    // under the lock and the old one is released after it.
    TMarkupName old = item->uSimpleElement.fName;
    item->uSimpleElement.fName = name;
    TPageOutline_NoteHTMLName(outline, item);
    TTree_UnlockItem(Tree(parser), frameset);
    TMarkupName_Tidy(&old);
    // Takes back the mark on the outline only; the flags of the parser are not changed here.
    outline->fFlag &= ~TOVA_OUTLINE_FRAMESET;
    TextHTMLParser_RecountOpen(parser);
}

// ---- End of the document ----------------------------------------------------------------------

void TTextHTMLParser_DoCloseAll(TTextHTMLParser* parser)
{
    TPageOutline* outline = Outline(parser);
    // An empty document still ends up with html, head and body. If that fails the closing goes on
    // all the same, as there must be a finished tree.
    if (!Has(parser, TOVA_HTML_PARSER_FLAG_INBODY) && !Has(parser, TOVA_HTML_PARSER_FLAG_FRAME))
        (void)ImplyBody(parser);
    TextHTMLParser_MarkTreeReady(parser);
    const int32_t depth = SearchToken(parser, TOVA_HTML_SEARCH_EXACT, TOVA_HTML_TAG_HTML);
    if (depth > 0) {
        TTextHTMLParser_Close(parser, depth);
    } else {
        // No html element within reach, as in a partial parse: the elements are closed one at a
        // time until the root or the fragment's own root is the current node.
        const tova_pix root = TPageOutline_Root(outline);
        while (parser->fWriterPix != root && parser->fWriterPix != parser->fPartialRoot)
            TTextHTMLParser_Close(parser, 1);
    }
    (void)TPageOutline_CloseDocument(outline);
    // With no unreadable position left, the whole tree is open to its readers.
    outline->fUnreadablePix = tova_pix_nil;
    outline->fUnreadableDir = TOVA_UP;
    outline->fFlag |= TOVA_OUTLINE_HOLD_UNREADABLE;
    parser->fRewindOffset = -1;
    // The reader is told of the frame mode once. If neither a frameset nor visible content has
    // settled the question by now, the document counts as one without frames.
    if (!Has(parser, TOVA_HTML_PARSER_FLAG_FRAME) && !Has(parser, TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME)) {
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME;
        TextHTMLParser_TellFrameMode(parser, false);
    }
    tovaDebugPrintfPeer("TTextHTMLParser_DoCloseAll(%x): StartedScripts = %d\n",
                        uint32_t(reinterpret_cast<uintptr_t>(parser)), parser->fStartedScripts);
}

// ---- Documents made from a single image or object -----------------------------------------------

namespace {

// `name="value"` with the quote the value does not hold.
void AppendAttribute(char* out, int32_t* io_length, const char* name, const char* value, int32_t value_length)
{
    // Double quotes are the normal case; a value that holds one is put in single quotes.
    const char quote = memchr(value, '"', size_t(value_length)) ? '\'' : '"';
    int32_t n = *io_length;
    // A blank separates the attributes, so none comes before the first. The text gets no
    // terminating zero; its length is carried along.
    if (n > 0)
        out[n++] = ' ';
    const int32_t name_length = int32_t(strlen(name));
    memcpy(out + n, name, size_t(name_length));
    n += name_length;
    out[n++] = '=';
    out[n++] = quote;
    memcpy(out + n, value, size_t(value_length));
    n += value_length;
    out[n++] = quote;
    *io_length = n;
}

bool OpenObjectElement(TTextHTMLParser* parser, int32_t token, const char* attrs, int32_t length)
{
    // The element gets -1 as its offset, since there is no source text that it could point to.
    if (!TextHTMLParser_OpenElement(parser, Record(token), nullptr, 0, attrs, length, -1))
        return false;
    TTextHTMLParser_Close(parser, 1);
    return true;
}

bool BuildObjectDocument(TTextHTMLParser* parser, const char* url, int32_t url_length)
{
    const TContent* content = parser->fBase.fContent;
    const int32_t type = TContent_ContentType(content);
    const TMIMEInfo* mime = parser->fBase.fClass ? parser->fBase.fClass->fMIMEInfo : nullptr;
    // Room for the attribute names, the URL, the type name and the quotes.
    auto* attrs = static_cast<char*>(tova_std_memory_alloc(url_length + 160));
    if (attrs == nullptr)
        return false;
    int32_t length = 0;
    bool ok = false;
    if (mime && MIMEInfo_IDTestFlags(mime, type, TOVA_MIMEFLAG_IMAGE)) {
        AppendAttribute(attrs, &length, "src", url, url_length);
        ok = ImplyBody(parser) && OpenObjectElement(parser, TOVA_HTML_TAG_IMG, attrs, length);
    } else {
        static constexpr char kBody[] = "scroll=no marginwidth=0 marginheight=0";
        const char* type_name = mime ? MIMEInfo_IDToCS(mime, type) : "*/*";
        int32_t type_length = int32_t(strlen(type_name));
        // Keeps the type name within the room reserved for it in the buffer; a longer name is cut
        // off.
        if (type_length > 96)
            type_length = 96;
        AppendAttribute(attrs, &length, "width", "100%", 4);
        AppendAttribute(attrs, &length, "height", "100%", 4);
        AppendAttribute(attrs, &length, "type", type_name, type_length);
        AppendAttribute(attrs, &length, "data", url, url_length);
        // The body is opened with these attributes, so the object can fill the window without
        // margins or scroll bars.
        ok = ImplyBody(parser, kBody, int32_t(sizeof(kBody) - 1), -1) &&
             OpenObjectElement(parser, TOVA_HTML_TAG_OBJECT, attrs, length);
    }
    tova_std_memory_free(attrs);
    return ok;
}

tova_bool ObjectStart(TContentParser* self, const TContentParserClass* cls, TContent* content, void* netdoc,
                      TPageOutline* outline, tova_bool restart)
{
    // The class must really be a THTMLParserClass, as set up by
    // TextHTMLParser_InitializeObjectDocument; fHTMLStart lies beyond the base class.
    const auto* object_class = reinterpret_cast<const THTMLParserClass*>(cls);
    // The ordinary HTML start runs first, as the tree building below needs a parser that is fully
    // set up.
    if (!object_class->fHTMLStart(self, cls, content, netdoc, outline, restart))
        return tova_false;
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    TCharSetState_Initialize(cls->fLangSetPref, &self->fCharSetState);
    // Set beforehand, so that the closing does not report the frame mode for a document that can
    // never be a frameset.
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME;
    bool built;
    {
        TURLStringText url(TContent_URL(content));
        built = BuildObjectDocument(parser, url.Text() ? url.Text() : "", url.Text() ? url.Length() : 0);
    }
    // Runs even if the building failed, so that the tree is complete and readable in either case;
    // the result is reported afterwards.
    TTextHTMLParser_DoCloseAll(parser);
    parser->fClosed = tova_true;
    return built ? tova_true : tova_false;
}

// The whole document was built at the start, so the first progress call already reports the end
// and no content is parsed.
int32_t ObjectProgress(TContentParser*) { return TOVA_NETDOC_STATE_DONE; }

}  // namespace

void TextHTMLParser_InitializeObjectDocument(THTMLParserClass* cls, const THTMLParserClass* html_class)
{
    *cls = *html_class;
    // The HTML start is saved before fStart is replaced, and ObjectStart calls it through this
    // field. `html_class` must therefore be a plain HTML class: with one already set up here,
    // ObjectStart would call itself without end.
    cls->fHTMLStart = html_class->fBase.fStart;
    cls->fBase.fStart = ObjectStart;
    cls->fBase.fProgress = ObjectProgress;
    // The hooks for nodes and parsed ranges inherited from the HTML class are taken out, since
    // this document is generated from the URL and type and not parsed from markup.
    cls->fBase.fNodesInserted = nullptr;
    cls->fBase.fNodesReplaced = nullptr;
    cls->fBase.fNodesRemoved = nullptr;
    cls->fBase.fRangeParsed = nullptr;
    cls->fBase.fAdjacentInserted = nullptr;
}
