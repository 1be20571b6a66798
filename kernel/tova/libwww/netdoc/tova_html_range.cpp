// HTML parser: parsing a fragment into a partial root, the tree-change hooks
// that scripts reach through the network document, and speculative parsing
// past scripts with its undo.
//
// A speculative parse must leave the tree exactly as a plain parse would once
// it is undone: everything built after the speculation point carries a serial
// at or above the readable limit, and the state saved at the script's end tag
// is what parsing resumes from.
#include <climits>
#include <cstring>

#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

namespace {

TPageOutline* Outline(TTextHTMLParser* parser) { return parser->fBase.fOutline; }
TTree* Tree(TTextHTMLParser* parser) { return &Outline(parser)->fTree; }

void SaveState(TTextHTMLParser* parser, THTMLSavedState* out)
{
    out->fFlag = parser->fFlag;
    out->fWriterPix = parser->fWriterPix;
    out->fRawKind = TextHTMLParser_RawKind(parser);
    out->fRawTextToken = parser->fRawTextToken;
    // The record keeps 16 bits: a deeper count is kept as the deepest it holds.
    out->fTableNests = int16_t(parser->fTableNests < INT16_MAX ? parser->fTableNests : INT16_MAX);
    out->fPreNests = parser->fPreNests;
    out->fFormPix = parser->fFormPix;
    out->fRewindOffset = parser->fRewindOffset;
}

void RestoreState(TTextHTMLParser* parser, const THTMLSavedState& state)
{
    parser->fFlag = state.fFlag;
    parser->fWriterPix = state.fWriterPix;
    TextHTMLParser_RecountOpen(parser);
    TextHTMLParser_SetRawKind(parser, state.fRawKind, state.fRawTextToken);
    parser->fTableNests = state.fTableNests;
    parser->fPreNests = state.fPreNests;
    parser->fFormPix = state.fFormPix;
    parser->fRewindOffset = state.fRewindOffset;
}

bool Partial(const TTextHTMLParser* parser) { return (parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL) != 0; }

bool RangeRuns(TTextHTMLParser* parser)
{
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc && (doc->fFlag & TOVA_NETDOC_PARTIALPARSE);
}

bool Speculating(TTextHTMLParser* parser)
{
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc && (doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE);
}

// The raw-text kind of a fragment parsed under `parent`.
uint32_t FragmentRawKind(TTextHTMLParser* parser, tova_pix parent, bool plain)
{
    if (plain)
        return TOVA_HTML_RAW_PLAINTEXT;
    switch (const int32_t token = TPageOutline_HTMLToken(Outline(parser), parent)) {
    case TOVA_HTML_TAG_TITLE:
    case TOVA_HTML_TAG_TEXTAREA:
        return TOVA_HTML_RAW_RCDATA;
    case TOVA_HTML_TAG_PLAINTEXT:
        return TOVA_HTML_RAW_PLAINTEXT;
    case TOVA_HTML_TAG_SCRIPT:
    case TOVA_HTML_TAG_STYLE:
    case TOVA_HTML_TAG_XMP:
    case TOVA_HTML_TAG_XML:
        return TOVA_HTML_RAW_SCRIPT;
    case TOVA_HTML_TAG_NOEMBED:
    case TOVA_HTML_TAG_NOFRAMES:
    case TOVA_HTML_TAG_NOSCRIPT:
        return TTextHTMLParser_ContentHidden(parser, token) ? TOVA_HTML_RAW_SCRIPT : TOVA_HTML_RAW_NONE;
    default:
        return TOVA_HTML_RAW_NONE;
    }
}

// ---- Range parse --------------------------------------------------------------------------------

int32_t ClassBeginRange(TContentParser* self, tova_pix parent, uint32_t flags)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    TPageOutline* outline = Outline(parser);
    if (parser->fPartialRoot != tova_pix_nil)
        return TOVA_E_WOULDBLOCK;
    const int32_t type = TPageOutline_ItemTypeID(outline, parent);
    if (type == TOVA_OUTLINE_TYPEID_ROOT || TPageOutline_HTMLToken(outline, parent) == TOVA_HTML_TAG_HTML)
        return TOVA_E_INVAL;
    // The partial root is a root item of its own under the detached items.
    const tova_pix partial = TTree_NewZeroItem(Tree(parser), TOVA_OUTLINE_SIZE_ROOT);
    if (partial == tova_pix_nil)
        return TOVA_E_NOMEM;
    TOutlineObject head = {TPageOutline_TypeRecord(TOVA_OUTLINE_TYPEID_ROOT, 0), -1};
    TTree_WriteItem(Tree(parser), partial, head);
    TTree_ChainChildBefore(Tree(parser), outline->fUnchainRoot, tova_pix_nil, partial);
    parser->fPartialRoot = partial;
    SaveState(parser, &parser->fSaveStorage);
    const uint32_t kept = parser->fFlag & (TOVA_HTML_PARSER_FLAG_IS_XHTML | TOVA_HTML_PARSER_FLAG_NAMESPACES |
                                           TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME);
    // The fragment is body content of a document that exists.
    parser->fFlag = kept | TOVA_HTML_PARSER_FLAG_INBODY | TOVA_HTML_PARSER_FLAG_VISUALCONTENT |
                    TOVA_HTML_PARSER_FLAG_PARTIAL | TOVA_HTML_PARSER_FLAG_HASHTML | TOVA_HTML_PARSER_FLAG_HASHEAD;
    // Markup written into a select (or its group) is a select's content, whose
    // options the body's rules would drop.
    const int32_t parent_token = TPageOutline_HTMLToken(outline, parent);
    if (!(flags & TOVA_HTML_RANGE_PLAINTEXT) &&
        (parent_token == TOVA_HTML_TAG_SELECT || parent_token == TOVA_HTML_TAG_OPTGROUP))
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_INSELECT;
    const uint32_t raw = FragmentRawKind(parser, parent, (flags & TOVA_HTML_RANGE_PLAINTEXT) != 0);
    TextHTMLParser_SetRawKind(parser, raw, raw ? TPageOutline_HTMLToken(outline, parent) : -1);
    parser->fRawTextToken = -1;
    parser->fTableNests = 0;
    parser->fPreNests = 0;
    parser->fFormPix = tova_pix_nil;
    parser->fWriterPix = partial;
    TextHTMLParser_RecountOpen(parser);
    parser->fRewindOffset = -1;
    return TOVA_E_OK;
}

void ClassEndRange(TContentParser* self, int32_t, tova_pix* out_last)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    *out_last = tova_pix_nil;
    const tova_pix partial = parser->fPartialRoot;
    if (partial == tova_pix_nil)
        return;
    int32_t open = 0;
    tova_pix at = parser->fWriterPix;
    for (; at != tova_pix_nil && at != partial; at = TTree_Parent(Tree(parser), at))
        ++open;
    TOVA_ASSERT_MSG(at == partial, "the current node lies under the partial root");
    if (at == partial && open > 0)
        TTextHTMLParser_Close(parser, open);
    *out_last = partial;
    parser->fPartialRoot = tova_pix_nil;
    RestoreState(parser, parser->fSaveStorage);
}

// ---- Tree-change hooks --------------------------------------------------------------------------

TNetDoc* Doc(TContentParser* self) { return static_cast<TNetDoc*>(self->fNetDoc); }

// A run given without its last item that starts at a form runs to the form's end marker.
tova_pix RunEnd(TTextHTMLParser* parser, tova_pix first, tova_pix last)
{
    if (last != tova_pix_nil || first == tova_pix_nil)
        return last != tova_pix_nil ? last : first;
    if (TPageOutline_HTMLToken(Outline(parser), first) == TOVA_HTML_TAG_FORM) {
        tova_pix parent = tova_pix_nil, end = tova_pix_nil;
        TPageOutline_FormRange(Outline(parser), first, &parent, &end);
        if (end != tova_pix_nil)
            return end;
    }
    return first;
}

// The parser a hook's change goes through, with the run's last item found;
// nil while a range parse runs, the change then to be asked for again.
TTextHTMLParser* HookParser(TContentParser* self, tova_pix first, tova_pix* last)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    if (RangeRuns(parser))
        return nullptr;
    *last = RunEnd(parser, first, *last);
    return parser;
}

int32_t HookInserted(TContentParser* self, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                     int32_t origin)
{
    if (!HookParser(self, first, &last))
        return TOVA_E_WOULDBLOCK;
    return TNetDoc_InsertNodesAtOnce(Doc(self), parent, before, first, last, origin);
}

int32_t HookReplaced(TContentParser* self, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                     int32_t origin)
{
    if (!HookParser(self, first, &last))
        return TOVA_E_WOULDBLOCK;
    return TNetDoc_ReplaceNodesAtOnce(Doc(self), parent, first, last, old_item, origin);
}

int32_t HookRemoved(TContentParser* self, tova_pix parent, tova_pix first, tova_pix last, int32_t origin)
{
    if (!HookParser(self, first, &last))
        return TOVA_E_WOULDBLOCK;
    return TNetDoc_RemoveNodesAtOnce(Doc(self), parent, first, last, origin);
}

int32_t HookAdjacent(TContentParser* self, tova_pix item, int32_t position, tova_pix first, tova_pix last,
                     int32_t origin)
{
    TTextHTMLParser* parser = HookParser(self, first, &last);
    if (!parser)
        return TOVA_E_WOULDBLOCK;
    tova_pix parent = tova_pix_nil, before = tova_pix_nil;
    TNetDoc_AdjacentPlace(Doc(self), item, position, &parent, &before);
    const int32_t checked = TNetDoc_CheckInsert(Doc(self), parent, before, first, last, origin);
    if (checked != 0 || first == tova_pix_nil)
        return checked;
    return TNetDoc_InsertByMode(Doc(self), item, position, first, last);
}

// The fragment's children go in place by mode, without a check and also while
// the range parse is still marked; the emptied fragment root goes.
int32_t HookFragment(TContentParser* self, tova_pix item, int32_t mode, tova_pix root, void*, int32_t)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    if (root == tova_pix_nil)
        return TOVA_E_INVAL;
    const tova_pix first = TTree_FirstChild(Tree(parser), root);
    const tova_pix last = TTree_LastChild(Tree(parser), root);
    const int32_t placed = TNetDoc_InsertByMode(Doc(self), item, mode, first, last);
    if (placed == 0)
        TPageOutline_DeleteItem(Outline(parser), root);
    return placed;
}

// Whether `item` lies before the script-visible boundary in document order.
bool BeforeBoundary(TTextHTMLParser* parser, tova_pix item)
{
    TPageOutline* outline = Outline(parser);
    const tova_pix boundary = outline->fDOMUnreadablePix;
    if (boundary == tova_pix_nil)
        return true;
    const int32_t order = TTree_CompareOrder(Tree(parser), item, TOVA_DOWN, boundary, outline->fDOMUnreadableDir);
    return order < 0;
}

bool HoldsCurrentNode(TTextHTMLParser* parser, tova_pix item)
{
    const tova_pix current = Partial(parser) ? parser->fSaveStorage.fWriterPix : parser->fWriterPix;
    return current != tova_pix_nil && TPageOutline_IsAncestorOf(Outline(parser), item, current);
}

// The elements the parser writes into are those it has not closed yet.
tova_bool IsItemRetained(TContentParser* self, tova_pix item)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    return !parser->fClosed && item != tova_pix_nil && HoldsCurrentNode(parser, item) ? tova_true : tova_false;
}

}  // namespace

int32_t TTextHTMLParser_QueryUnchain(TContentParser* self, int32_t, tova_pix item)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    TPageOutline* outline = Outline(parser);
    if (!parser->fClosed && Speculating(parser) &&
        TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), item) && !BeforeBoundary(parser, item)) {
        tovaDebugPrintfPeer("TTextHTMLParser_QueryUnchain: rewind\n");
        TextHTMLParser_NetDoc(parser)->fFlag |= TOVA_NETDOC_REWIND;
        return TOVA_E_WOULDBLOCK;
    }
    if (IsItemRetained(self, item))
        return TOVA_E_INVAL;
    if (item == TPageOutline_Root(outline))
        return TOVA_E_INVAL;
    switch (TPageOutline_HTMLToken(outline, item)) {
    case TOVA_HTML_TAG_HTML:
    case TOVA_HTML_TAG_HEAD:
    case TOVA_HTML_TAG_BODY:
        return TOVA_E_INVAL;
    default:
        return TOVA_E_OK;
    }
}

namespace {

// An item leaves its place: the progress position moves off its subtree.
void ItemRemoved(TContentParser* self, tova_pix item)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    TPageOutline* outline = Outline(parser);
    const tova_pix position = outline->fUnreadablePix;
    if (position == tova_pix_nil || !TPageOutline_IsAncestorOf(outline, item, position))
        return;
    const tova_pix next = TTree_Next(Tree(parser), item);
    if (next != tova_pix_nil) {
        outline->fUnreadablePix = next;
        outline->fUnreadableDir = TOVA_DOWN;
    } else {
        outline->fUnreadablePix = TTree_Parent(Tree(parser), item);
        outline->fUnreadableDir = TOVA_UP;
    }
    outline->fFlag |= TOVA_OUTLINE_HOLD_UNREADABLE;
}

// ---- Speculative parse ---------------------------------------------------------------------------

THTMLScriptState ReadRecord(TTextHTMLParser* parser, tova_pix record)
{
    return TTree_ReadItem<THTMLScriptState>(Tree(parser), record);
}

tova_pix RecordOf(TTextHTMLParser* parser, tova_pix element)
{
    THTMLElementWords words;
    if (!TextHTMLParser_ReadWords(parser, element, &words))
        return tova_pix_nil;
    return tova_pix(words.uScriptElement.fState);
}

void SetRecordOf(TTextHTMLParser* parser, tova_pix element, tova_pix record)
{
    THTMLElementWords words;
    if (!TextHTMLParser_ReadWords(parser, element, &words))
        return;
    words.uScriptElement.fState = record;
    TextHTMLParser_WriteWords(parser, element, &words);
}

uint32_t ScriptFlags(TTextHTMLParser* parser, tova_pix element)
{
    THTMLElementWords words;
    return TextHTMLParser_ReadWords(parser, element, &words) ? uint32_t(words.uScriptElement.fFlags) : 0;
}

void ClearRunLater(TTextHTMLParser* parser, tova_pix element)
{
    THTMLElementWords words;
    if (!TextHTMLParser_ReadWords(parser, element, &words))
        return;
    words.uScriptElement.fFlags &= ~uintptr_t(TOVA_HTML_SCRIPT_RUN_LATER);
    TextHTMLParser_WriteWords(parser, element, &words);
}

void DeleteRecord(TTextHTMLParser* parser, tova_pix* record)
{
    if (*record != tova_pix_nil)
        TTree_Remove(Tree(parser), *record);
    *record = tova_pix_nil;
}

// The marker comment was never visible to scripts; it goes once the point moves on.
void DropMarker(TTextHTMLParser* parser)
{
    if (parser->fSpeculationMarker != tova_pix_nil)
        TPageOutline_DeleteItem(Outline(parser), parser->fSpeculationMarker);
    parser->fSpeculationMarker = tova_pix_nil;
}

void EndSpeculation(TTextHTMLParser* parser)
{
    DropMarker(parser);
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    TPageOutline* outline = Outline(parser);
    outline->fDOMReadableLimit = INT_MAX;
    outline->fDOMUnreadablePix = TPageOutline_Root(outline);
    outline->fDOMUnreadableDir = TOVA_UP;
    if (doc)
        doc->fFlag &= ~TOVA_NETDOC_SPECULATIVE_PARSE;
    DeleteRecord(parser, &parser->fScriptStatePix);
    // Told once nothing is hidden and no speculation runs, so that what they read again is whole.
    TPageDepot_NotifySpeculation(TextHTMLParser_Observers(parser), doc, tova_pix_nil, nullptr);
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_PANEPENDING) {
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_PANEPENDING;
        TextHTMLParser_TellFrameMode(parser, (parser->fFlag & TOVA_HTML_PARSER_FLAG_FRAME) != 0);
    }
}

// The script just started runs: the speculation point moves after it.
bool MovePointAfter(TTextHTMLParser* parser, tova_pix script)
{
    TPageOutline* outline = Outline(parser);
    const tova_pix record = RecordOf(parser, script);
    if (record == tova_pix_nil)
        return true;
    const THTMLScriptState state = ReadRecord(parser, record);
    DropMarker(parser);
    tova_pix boundary = TTree_Next(Tree(parser), script);
    if (boundary == tova_pix_nil) {
        // The marker carries the saved offset as its serial, so that an undo takes it away too.
        const tova_pix parent = TTree_Parent(Tree(parser), script);
        if (TNetDoc* doc = TextHTMLParser_NetDoc(parser))
            TNetDoc_OutlineWillChange(doc, parent, tova_pix_nil);
        boundary = TPageOutline_AddComment(outline, parent, nullptr, 0, state.fOffset);
        if (boundary == tova_pix_nil)
            return false;
        tovaDebugPrintfPeer("new dummy CommentNode %x\n", uint32_t(boundary));
        parser->fSpeculationMarker = boundary;
    }
    SetRecordOf(parser, script, tova_pix_nil);
    parser->fScriptStatePix = record;
    outline->fDOMUnreadablePix = boundary;
    outline->fDOMUnreadableDir = TOVA_DOWN;
    outline->fDOMReadableLimit = state.fOffset;
    // Told once the whole boundary is in place, so that they read the new one.
    TPageDepot_NotifySpeculation(TextHTMLParser_Observers(parser), TextHTMLParser_NetDoc(parser), boundary, nullptr);
    return true;
}

// Starts the passed-over scripts in document order from the speculation point;
// false on failure.
bool RunPassedScripts(TTextHTMLParser* parser)
{
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    if (doc == nullptr || !(doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE) || (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING))
        return true;
    if (TPageDepot_ScriptEngineState(TextHTMLParser_Scripts(parser)) == TOVA_PAGEDEPOT_ENGINE_STARTING)
        return true;
    DeleteRecord(parser, &parser->fScriptStatePix);
    TPageOutline* outline = Outline(parser);
    for (tova_pix at = outline->fDOMUnreadablePix; at != tova_pix_nil;
         at = TTree_NextInOrder(Tree(parser), at, tova_pix_nil)) {
        if (TPageOutline_HTMLToken(outline, at) != TOVA_HTML_TAG_SCRIPT ||
            !(ScriptFlags(parser, at) & TOVA_HTML_SCRIPT_RUN_LATER))
            continue;
        // What the pane's scripts asked of the host (a dialog, a navigation)
        // comes first: the script keeps its mark and the next check tries again.
        if (TBrowser_PaneScriptCommandWaits(TextHTMLParser_Browser(parser), TextHTMLParser_Pane(parser)))
            return true;
        ClearRunLater(parser, at);
        if (!HTMLHead_StartScript(parser, at))
            return false;
        if (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING)
            return MovePointAfter(parser, at);
        // A script that did not start keeps no record.
        tova_pix record = RecordOf(parser, at);
        SetRecordOf(parser, at, tova_pix_nil);
        DeleteRecord(parser, &record);
    }
    EndSpeculation(parser);
    return true;
}

}  // namespace

tova_bool TextHTMLParser_PassScript(TTextHTMLParser* parser, tova_pix script)
{
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    TPageOutline* outline = Outline(parser);
    tova_pix record = RecordOf(parser, script);
    if (record == tova_pix_nil) {
        record = TTree_NewZeroItem(Tree(parser), int32_t(sizeof(THTMLScriptState)));
        if (record == tova_pix_nil)
            return tova_false;
        SetRecordOf(parser, script, record);
    }
    THTMLScriptState state;
    SaveState(parser, &state.fState);
    state.fOffset = parser->fTagEndOffset;
    state.fTreeFlag = outline->fFlag;
    TTree_WriteItem(Tree(parser), record, state);
    if (doc && !(doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE)) {
        doc->fFlag |= TOVA_NETDOC_SPECULATIVE_PARSE;
        outline->fDOMUnreadablePix = script;
        outline->fDOMUnreadableDir = TOVA_UP;
        outline->fDOMReadableLimit = state.fOffset;
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_PANEPENDING;
    }
    return tova_true;
}

tova_bool TextHTMLParser_CheckSpeculation(TTextHTMLParser* parser)
{
    return RunPassedScripts(parser) ? tova_true : tova_false;
}

void TextHTMLParser_EndSpeculation(TTextHTMLParser* parser)
{
    if (Speculating(parser) || parser->fScriptStatePix != tova_pix_nil)
        EndSpeculation(parser);
}

int32_t TextHTMLParser_UndoSpeculation(TTextHTMLParser* parser)
{
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    TPageOutline* outline = Outline(parser);
    if (doc == nullptr || parser->fScriptStatePix == tova_pix_nil || outline->fDOMUnreadableDir != TOVA_DOWN) {
        TOVA_ASSERT_MSG(false, "an undo follows a started script");
        return TOVA_E_GENERIC;
    }
    const THTMLScriptState state = ReadRecord(parser, parser->fScriptStatePix);
    const tova_pix boundary = outline->fDOMUnreadablePix;
    tova_pix kept = TTree_Prev(Tree(parser), boundary);
    const bool kept_is_parent = kept == tova_pix_nil;
    if (kept_is_parent)
        kept = TTree_Parent(Tree(parser), boundary);
    TBrowserPane* pane = TextHTMLParser_Pane(parser);
    // The layout is reached through its class, so that the parser links without it.
    if (TPageLayout* layout = TBrowserPane_PageLayout(pane)) {
        TPageEditor* editor = &layout->fEditor;
        if (editor->fClass && editor->fClass->fResetFormatContexts)
            editor->fClass->fResetFormatContexts(editor, editor->fContextRoot);
    }
    if (pane && pane->fPageMaker) {
        if (TPageMaker_RewindState(pane->fPageMaker, state.fTreeFlag, kept, kept_is_parent) == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
    }
    // The rewind takes the marker away with everything after the point.
    parser->fSpeculationMarker = tova_pix_nil;
    const int32_t removed = TNetDoc_RewindSpeculation(doc, kept, kept_is_parent);
    if (removed != 0)
        return removed;
    RestoreState(parser, state.fState);
    // A body that the undone part turned into a frameset is a body again.
    if ((parser->fFlag & TOVA_HTML_PARSER_FLAG_INBODY) && !(parser->fFlag & TOVA_HTML_PARSER_FLAG_VISUALCONTENT) &&
        TPageOutline_BodyElement(outline) == tova_pix_nil)
        TTextHTMLParser_RenameFramesetToBody(parser);
    // The marks the undone part may have set: head complete, body attributes
    // merged, a frameset document.
    const uint32_t restored = TOVA_OUTLINE_DOCTREEREADY | TOVA_OUTLINE_BODYATTRS | TOVA_OUTLINE_FRAMESET;
    outline->fFlag = (outline->fFlag & ~restored) | (state.fTreeFlag & restored);
    outline->fUnreadablePix = parser->fWriterPix;
    outline->fUnreadableDir = TOVA_UP;
    outline->fFlag |= TOVA_OUTLINE_HOLD_UNREADABLE;
    EndSpeculation(parser);
    TextHTMLParser_ReadAgainFrom(parser, state.fOffset);
    return TOVA_E_OK;
}

void TextHTMLParser_InitializeRange(THTMLParserClass* cls)
{
    cls->fBase.fBeginRange = ClassBeginRange;
    cls->fBase.fEndRange = ClassEndRange;
    cls->fBase.fQueryUnchain = TTextHTMLParser_QueryUnchain;
    cls->fBase.fDetach = ItemRemoved;
    cls->fBase.fIsItemRetained = IsItemRetained;
    cls->fBase.fNodesInserted = HookInserted;
    cls->fBase.fNodesReplaced = HookReplaced;
    cls->fBase.fNodesRemoved = HookRemoved;
    cls->fBase.fAdjacentInserted = HookAdjacent;
    cls->fBase.fRangeParsed = HookFragment;
}
