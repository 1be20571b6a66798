// Session history as packed data: resumable group-wise writing from the
// oldest entry, and reading into an empty history that refuses bad data.
#include "tova/libwww/browser/tova_browser_historysave.h"

#include <cstring>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/string/tova_string_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_packedblock.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

constexpr char kModule[] = "BrowserHistory";
// The root and its frames: a window never holds more panes than this.
constexpr int32_t kMaxNodes = 64;
constexpr int32_t kMethodGet = 1, kMethodPost = 3;
constexpr int32_t kTypePassword = 1, kTypeCheckbox = 2, kTypeRadio = 3, kTypeSelect = 11;
// An option or option group a script took out of its select waits in the
// page's default form, so a form may hold them: written by their type alone,
// and read back so, not refused with the whole history. Writer and reader
// share the one bound, so that what is written reads back.
constexpr int32_t kTypeOptGroup = 13, kTypeLast = kTypeOptGroup;

bool IsTextType(int32_t type) { return type == 0 || type == 6 || type == 10; }

bool IsRetry(int32_t err) { return err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP; }

// Records of the history's own, zero-filled; nil without memory.
template <typename T>
T* NewZeroed()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    return static_cast<T*>(tova_std_memory_zeroalloc(int32_t(sizeof(T))));
}

TBrowserHistory* HistoryOf(void* at) { return static_cast<TBrowserHistory*>(at); }

// ---- The nodes of an entry ---------------------------------------------------------------------

// Node 0 is the entry's root: the root pane's node (whose page the entry
// keeps itself) for a whole tree or a difference at the root, else the node
// of the frame where the entry differs; then its nodes in pre-order, each
// with the index of its parent.
// Every listed node stays pinned until the list ends, so that a unit is
// written or read through their addresses while the writer or the reader
// allocates.
struct NodeList {
    explicit NodeList(const TBrowserHistory* history) : fBag(const_cast<TVarBag*>(&history->fVarBag)) {}
    ~NodeList()
    {
        for (int32_t i = 0; i < fCount; ++i)
            if (fNode[i])
                TVarBag_UnlockItem(fBag, fPix[i]);
    }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    // The node's place in the list (nil pins nothing); -1 when the list is full.
    int32_t Add(tova_pix pix, int32_t parent)
    {
        if (fCount == kMaxNodes)
            return -1;
        const int32_t index = fCount++;
        fPix[index] = pix;
        fNode[index] = pix ? reinterpret_cast<THistoryPaneNode*>(iTBrowserHistory_LockRecord(fBag, pix)) : nullptr;
        fParent[index] = parent;
        return index;
    }

    TVarBag* fBag;
    int32_t fCount = 0;
    tova_pix fPix[kMaxNodes] = {};
    THistoryPaneNode* fNode[kMaxNodes] = {};
    int32_t fParent[kMaxNodes] = {};
};

void ListSubNodes(tova_pix first, int32_t parent, NodeList* out)
{
    for (tova_pix pix = first; pix && out->fCount < kMaxNodes;) {
        const int32_t index = out->Add(pix, parent);
        const THistoryPaneNode* node = out->fNode[index];
        if (!node)
            return;
        ListSubNodes(node->fFirstSubPane, index, out);
        pix = node->fNextSibling;
    }
}

void ListNodes(const TBrowserHistoryEntry* entry, NodeList* out)
{
    const int32_t root = out->Add(entry->fRootNode, -1);
    if (out->fNode[root])
        ListSubNodes(out->fNode[root]->fFirstSubPane, 0, out);
}

int32_t IndexIn(const NodeList& nodes, tova_pix node)
{
    for (int32_t i = 0; i < nodes.fCount; ++i)
        if (nodes.fPix[i] == node)
            return i;
    return -1;
}

void* UnitOf(tova_pix entry) { return reinterpret_cast<void*>(uintptr_t(entry)); }
tova_pix EntryOf(void* unit) { return tova_pix(reinterpret_cast<uintptr_t>(unit)); }

// Whether the listed node stands for the root pane (the entry keeps its page).
bool IsRootPane(const NodeList& nodes, int32_t node)
{
    return node == 0 && (!nodes.fNode[0] || (nodes.fNode[0]->fBase & kHistoryNode_RootPane));
}

// The node of a frame, nil for the root pane's.
const THistoryPaneNode* FrameOf(const NodeList& nodes, int32_t node)
{
    return IsRootPane(nodes, node) ? nullptr : nodes.fNode[node];
}

// ---- Writing -----------------------------------------------------------------------------------

enum : int32_t { kW_Entry = 0, kW_Node = 1, kW_Content = 2, kW_FormCount = 3, kW_Forms = 4 };

struct WriteContext {
    int32_t fState;
    tova_pix fCurEntry;
    int32_t fCurNode;   // -1 none
    int32_t fCurForm;   // -1 none: the form's input count is next
    int32_t fCurInput;  // -1 none
    int32_t fCurOption; // -1: the input group is next (a select writes its option count there)
    tova_pix fWasCurrent;
};

// The URL and the fragment blocks (an entry and a frame's node keep them apart).
int32_t WriteURL(TPackedDataWriterOps* w, const char* url, const char* fragment)
{
    int32_t err = TSerializer_WriteBytes(w, url, url ? int32_t(std::strlen(url)) : 0);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteBytes(w, fragment, fragment ? int32_t(std::strlen(fragment)) : 0);
    return err;
}

// A text in a set that cannot be converted is written empty rather than
// failing the whole history.
bool IsUnconvertible(int32_t err) { return err != TOVA_E_OK && !IsRetry(err) && err != TOVA_E_NOMEM; }

int32_t Charset(int32_t charset) { return charset < 0 ? int32_t(TOVA_CHARSET_UTF_8) : charset; }

// One group: written whole or rolled back. A write that fails in the first
// (entry) group of a unit is refused unless it is a retry or memory.
template <typename Body>
int32_t Group(TPackedDataWriterOps* w, Body body)
{
    (void)w->fMark(w, TOVA_SRLZ_MARK_SAVE);
    const int32_t err = body();
    if (err != TOVA_E_OK)
        (void)w->fMark(w, TOVA_SRLZ_MARK_ROLLBACK);
    return err;
}

int32_t WritePostData(TPackedDataWriterOps* w, TPostData* post)
{
    // A form's passwords are sent again only while the entry lives in
    // memory: the block, which the host keeps in a file, gets the body
    // without them (and so nothing a reader would have to keep hidden).
    if (post && post->fSecretCount > 0 && !(post->fType & TOVA_POSTDATA_HAS_SPECIALFILES)) {
        TPostData* kept = TPostData_NewCopyWithoutSecrets(post);
        if (!kept)
            return TOVA_E_NOMEM;
        const int32_t err = WritePostData(w, kept);
        TPostData_Delete(kept);
        return err;
    }
    // A body with files of the host's own cannot be sent again without the
    // host's procedures: the entry is written as reached without one.
    if (!post || (post->fType & TOVA_POSTDATA_HAS_SPECIALFILES)) {
        int32_t err = TSerializer_WriteInt(w, 0);
        if (err == TOVA_E_OK)
            err = TSerializer_WriteInt(w, 0);
        if (err == TOVA_E_OK)
            err = TSerializer_WriteInt(w, 0);
        if (err == TOVA_E_OK)
            err = TSerializer_WriteBytes(w, nullptr, 0);
        return err;
    }
    int32_t err = TSerializer_WriteInt(w, int32_t(post->fType));
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, post->fEncoding);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, post->fDataLength);
    if (err == TOVA_E_OK) {
        TovaLocked<const uint8_t, tova_vhandle> data(post->fData);
        err = TSerializer_WriteBytes(w, data.get(), post->fDataLength);
    }
    return err;
}

int32_t WriteEntryGroup(TPackedDataWriterOps* w, const TBrowserHistoryEntry* entry, int32_t graft_entry,
                        int32_t graft_node, bool with_title)
{
    int32_t err = TSerializer_WriteInt(w, graft_entry);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, graft_node);
    if (err == TOVA_E_OK)
        err = WriteURL(w, entry->fURL, entry->fFragment);
    if (err == TOVA_E_OK)
        err = with_title && entry->fTitle ? TSerializer_WriteText(w, entry->fTitle, int32_t(std::strlen(entry->fTitle)),
                                                    Charset(entry->fTitleCharSet))
                            : TSerializer_WriteText(w, nullptr, 0, TOVA_CHARSET_UTF_8);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, entry->fRequestID);
    return err;
}

bool HasContent(const NodeList& nodes, int32_t node) { return IsRootPane(nodes, node) || nodes.fNode[node]->fURL; }

int32_t WriteNodeGroup(TPackedDataWriterOps* w, const NodeList& nodes, int32_t node)
{
    const THistoryPaneNode* pane = FrameOf(nodes, node);
    const char* name = pane ? pane->fName : nullptr;
    int32_t err = TSerializer_WriteInt(w, nodes.fParent[node]);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteBytes(w, name, name ? int32_t(std::strlen(name)) : 0);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, pane ? pane->fFrameMargins[0] : 0);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, pane ? pane->fFrameMargins[1] : 0);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, pane ? pane->fScrolling : 0);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, 0);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteBool(w, HasContent(nodes, node) ? tova_true : tova_false);
    return err;
}

int32_t WriteContentGroup(TPackedDataWriterOps* w, const TBrowserHistoryEntry* entry, const NodeList& nodes,
                          int32_t node)
{
    const THistoryPaneNode* frame = FrameOf(nodes, node);
    TPostData* post = frame ? frame->fPostData : entry->fPostData;
    const int32_t method = frame ? (frame->fMethod > 0 ? frame->fMethod : kMethodGet) : (post ? kMethodPost : kMethodGet);
    const char* referer = frame ? frame->fReferer : entry->fReferer;
    int32_t err = TSerializer_WriteInt(w, method);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, frame ? int32_t(frame->fByFlags & 0xFFF000u) : 0);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, frame ? frame->fFocus : entry->fFocus);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, frame ? frame->fScrollY : entry->fPosY);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, frame ? frame->fScrollX : entry->fPosX);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, frame ? frame->fRequestID : entry->fRequestID);
    if (err == TOVA_E_OK)
        err = frame ? WriteURL(w, frame->fURL, frame->fFragment) : WriteURL(w, entry->fURL, entry->fFragment);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteBytes(w, referer, referer ? int32_t(std::strlen(referer)) : 0);
    if (err == TOVA_E_OK)
        err = WritePostData(w, post);
    return err;
}

template <typename T>
int32_t CountOf(const T* first)
{
    int32_t n = 0;
    for (; first; first = first->fNext)
        ++n;
    return n;
}

template <typename T>
T* NthOf(T* first, int32_t n)
{
    while (first && n-- > 0)
        first = first->fNext;
    return first;
}

int32_t WriteInputGroup(TPackedDataWriterOps* w, const TBrowserHistoryInput* input, bool with_text)
{
    const int32_t type = input->fInputType;
    TOVA_ASSERT_MSG(type >= 0 && type <= kTypeLast, "tova_false");
    int32_t err = TSerializer_WriteInt(w, type);
    if (err != TOVA_E_OK)
        return err;
    if (with_text && IsTextType(type) && input->fText && input->fTextLength > 0)
        return TSerializer_WriteText(w, input->fText, input->fTextLength, Charset(input->fTextCharset));
    if (IsTextType(type) || type == kTypePassword)
        return TSerializer_WriteText(w, nullptr, 0, TOVA_CHARSET_UTF_8);  // password values are never written
    if (type == kTypeCheckbox || type == kTypeRadio)
        return TSerializer_WriteBool(w, input->fChecked ? tova_true : tova_false);
    if (type == kTypeSelect)
        return TSerializer_WriteInt(w, CountOf(input->fOption));
    return TOVA_E_OK;
}

// The forms of a node, resuming at the form, input and option cursors.
int32_t WriteForms(TPackedDataWriterOps* w, WriteContext* ctx, const TBrowserHistoryForm* forms)
{
    for (;;) {
        const TBrowserHistoryForm* form = NthOf(forms, ctx->fCurForm);
        if (!form)
            return TOVA_E_OK;
        if (ctx->fCurInput < 0) {
            const int32_t err = Group(w, [&] { return TSerializer_WriteInt(w, CountOf(form->fInput)); });
            if (err != TOVA_E_OK)
                return err;
            ctx->fCurInput = 0;
        }
        for (;;) {
            const TBrowserHistoryInput* input = NthOf(form->fInput, ctx->fCurInput);
            if (!input)
                break;
            if (ctx->fCurOption < 0) {
                int32_t err = Group(w, [&] { return WriteInputGroup(w, input, true); });
                if (IsUnconvertible(err))
                    err = Group(w, [&] { return WriteInputGroup(w, input, false); });
                if (err != TOVA_E_OK)
                    return err;
                ctx->fCurOption = 0;
            }
            if (input->fInputType == kTypeSelect) {
                for (const TBrowserHistoryOption* option = NthOf(input->fOption, ctx->fCurOption); option;
                     option = option->fNext) {
                    const int32_t err =
                        Group(w, [&] { return TSerializer_WriteBool(w, option->fSelected ? tova_true : tova_false); });
                    if (err != TOVA_E_OK)
                        return err;
                    ++ctx->fCurOption;
                }
            }
            ctx->fCurOption = -1;
            ++ctx->fCurInput;
        }
        ctx->fCurInput = -1;
        ++ctx->fCurForm;
    }
}

tova_bool iTBrowserHistory_DescribeWriter(TSerializerSource*, TSrlzVerInfo* out)
{
    out->fModuleName = kModule;
    out->fMajor = TOVA_BRHISTORY_VERSION;
    out->fMinor = TOVA_BRHISTORY_MINOR_NO_SECRETS;
    out->fPatch = 0;
    return tova_true;
}

void ResetCursors(WriteContext* ctx)
{
    ctx->fState = kW_Entry;
    ctx->fCurNode = ctx->fCurForm = ctx->fCurInput = ctx->fCurOption = -1;
}

int32_t iTBrowserHistory_NextWriteUnit(TSerializerSource* source, void** out_unit)
{
    TBrowserHistory* history = HistoryOf(source->fSource);
    auto* ctx = static_cast<WriteContext*>(history->fSerialCtx);
    if (!ctx) {
        if (history->fFlag & (TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING))
            return TOVA_E_GENERIC;
        if (!history->fHeadEntry)
            return TOVA_E_EOF;
        ctx = NewZeroed<WriteContext>();
        if (!ctx)
            return TOVA_E_NOMEM;
        history->fSerialCtx = ctx;
        history->fFlag |= TOVA_BRHISTORY_SERIALIZING;
        ctx->fWasCurrent = history->fCurrentEntry;
        // The oldest entry holds the whole tree; each newer one differs from its older neighbour.
        (void)iTBrowserHistory_Move(history, -history->fCurrentIndex, tova_false);
        ctx->fCurEntry = history->fHeadEntry;
    } else if (!(history->fFlag & TOVA_BRHISTORY_SERIALIZING)) {
        return TOVA_E_GENERIC;
    } else {
        ctx->fCurEntry = iTBrowserHistory_NextEntry(history, ctx->fCurEntry);
    }
    ResetCursors(ctx);
    if (!ctx->fCurEntry) {
        TBrowserHistory_EndSerialization(history);
        return TOVA_E_EOF;
    }
    *out_unit = UnitOf(ctx->fCurEntry);
    return TOVA_E_OK;
}

void FreeWriteUnit(TSerializerSource*, void*) {}

int32_t iTBrowserHistory_WriteUnit(TSerializerSource* source, void* unit, TPackedDataWriterOps* w)
{
    TBrowserHistory* history = HistoryOf(source->fSource);
    auto* ctx = static_cast<WriteContext*>(history->fSerialCtx);
    const tova_pix pix = EntryOf(unit);
    TOVA_ASSERT_MSG(ctx && ctx->fCurEntry == pix, "ctx->fCurEntry != tova_nil");
    if (!ctx || !pix || ctx->fCurEntry != pix)
        return TOVA_E_GENERIC;
    const THistoryEntryPin pinned{history, pix};
    const TBrowserHistoryEntry* entry = pinned.Get();
    NodeList nodes{history};
    ListNodes(entry, &nodes);
    if (ctx->fState == kW_Entry) {
        // The entry's tree is grafted on the nearest older entry's written
        // tree that holds the node it differs at.
        int32_t graft_entry = -1, graft_node = -1;
        if (entry->fDiffPaneNode) {
            TOVA_ASSERT_MSG(entry->fPrev, "in_entry->fPrev");
            int32_t index = -1;
            for (tova_pix e = pix; e; e = iTBrowserHistory_PrevEntry(history, e))
                ++index;
            for (tova_pix older = entry->fPrev; older && graft_node < 0;
                 older = iTBrowserHistory_PrevEntry(history, older)) {
                const THistoryEntryPin record{history, older};
                NodeList list{history};
                ListNodes(record.Get(), &list);
                --index;
                graft_node = IndexIn(list, entry->fDiffPaneNode);
                graft_entry = graft_node >= 0 ? index : -1;
            }
            TOVA_ASSERT_MSG(graft_node >= 0, "found");
            if (graft_node < 0)
                return TOVA_E_GENERIC;
        }
        int32_t err = Group(w, [&] { return WriteEntryGroup(w, entry, graft_entry, graft_node, true); });
        if (IsUnconvertible(err))
            err = Group(w, [&] { return WriteEntryGroup(w, entry, graft_entry, graft_node, false); });
        if (err != TOVA_E_OK)
            return IsRetry(err) || err == TOVA_E_NOMEM ? err : TOVA_E_GENERIC;
        ctx->fState = kW_Node;
        ctx->fCurNode = 0;
    }
    for (; ctx->fCurNode < nodes.fCount; ++ctx->fCurNode) {
        const int32_t node = ctx->fCurNode;
        int32_t err = TOVA_E_OK;
        if (ctx->fState == kW_Node) {
            err = Group(w, [&] { return WriteNodeGroup(w, nodes, node); });
            if (err != TOVA_E_OK)
                return err;
            ctx->fState = kW_Content;
        }
        if (ctx->fState == kW_Content && !HasContent(nodes, node))
            ctx->fState = kW_FormCount;
        if (ctx->fState == kW_Content) {
            err = Group(w, [&] { return WriteContentGroup(w, entry, nodes, node); });
            if (err != TOVA_E_OK)
                return err;
            ctx->fState = kW_FormCount;
        }
        const THistoryPaneNode* frame = FrameOf(nodes, node);
        const TBrowserHistoryForm* forms = frame ? frame->fForms : entry->fForms;
        if (ctx->fState == kW_FormCount) {
            err = Group(w, [&] { return TSerializer_WriteInt(w, CountOf(forms)); });
            if (err != TOVA_E_OK)
                return err;
            ctx->fState = kW_Forms;
            ctx->fCurForm = 0;
        }
        if (forms) {
            err = WriteForms(w, ctx, forms);
            if (err != TOVA_E_OK)
                return err;
        }
        ctx->fState = kW_Node;
        ctx->fCurForm = ctx->fCurInput = ctx->fCurOption = -1;
    }
    ResetCursors(ctx);
    return TOVA_E_OK;
}

// ---- Reading -----------------------------------------------------------------------------------

// While reading, the newest entry taken is current, so that checking the
// next one moves the history one step rather than across all it read; the
// written tree of each entry taken (its nodes in pre-order, as read) is kept
// apart for the entries grafted on it later, since a move changes what the
// older entries hold.
struct ReadContext {
    bool fVersionRead;
    // A block written before the writer left passwords out: its form bodies
    // hold them as sent, unmarked.
    bool fBodiesAsSent;
    tova_pix fCurEntry;
    int32_t fEntries;
    tova_pix* fWritten;    // the written trees one after the other
    int32_t fWrittenCount;
    int32_t fWrittenCapacity;
    int32_t* fStarts;      // per entry taken: where its tree starts in fWritten
    int32_t fStartsCapacity;
};

void FreeReadContext(ReadContext* ctx)
{
    if (ctx->fWritten)
        tova_std_memory_free(ctx->fWritten);
    if (ctx->fStarts)
        tova_std_memory_free(ctx->fStarts);
    tova_std_memory_free(ctx);
}

// The nodes read so far (the entry's root first), pinned, and the path of
// ancestors from the root to the node read last, by index.
struct ReadNodes {
    explicit ReadNodes(const TBrowserHistory* history) : fList(history) {}
    NodeList fList;
    int32_t fStack[kBrowserHistory_MaxDepth + 1] = {};
    int32_t fDepth = 0;  // entries of the stack
};

// The node under `parent`, made as its last sub-pane node; the parent must
// lie on the path to the node read last (pre-order). Nil for bad data or
// without memory (then *out_err says which).
THistoryPaneNode* AddReadNode(TBrowserHistory* history, ReadNodes* nodes, int32_t parent, int32_t* out_err)
{
    while (nodes->fDepth > 0 && nodes->fStack[nodes->fDepth - 1] != parent)
        --nodes->fDepth;
    if (nodes->fDepth == 0 || nodes->fList.fCount == kMaxNodes || nodes->fDepth > kBrowserHistory_MaxDepth - 1) {
        *out_err = TOVA_E_INVAL;
        return nullptr;
    }
    const tova_pix pix = iTHistoryPaneNode_New(history);
    if (!pix) {
        *out_err = TOVA_E_NOMEM;
        return nullptr;
    }
    // Linked first, so that a unit given up frees it with its entry.
    tova_pix* slot = &nodes->fList.fNode[parent]->fFirstSubPane;
    for (int32_t i = parent + 1; i < nodes->fList.fCount; ++i)
        if (nodes->fList.fParent[i] == parent)
            slot = &nodes->fList.fNode[i]->fNextSibling;
    *slot = pix;
    const int32_t index = nodes->fList.Add(pix, parent);
    THistoryPaneNode* node = nodes->fList.fNode[index];
    node->fBase = kHistoryNode_Pane;
    nodes->fStack[nodes->fDepth++] = index;
    return node;
}

char* CopyBytes(const void* bytes, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    return tova_std_memory_copytext(bytes, length);
}

// A text read back is UTF-8; it is kept in the set its language set uses.
// False without memory.
bool TextFromUTF8(const char* text, int32_t length, char** out_text, int32_t* out_length, int32_t* out_charset)
{
    *out_charset = TOVA_CHARSET_UTF_8;
    *out_text = nullptr;
    *out_length = 0;
    if (String_CharSetHooks() && length > 0) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
        const TString converted = String_NewConvertedSS(text, length, TOVA_CHARSET_UTF_8, out_charset);
        if (!converted)
            return false;
        {
            TovaLocked<const char, TString> bytes(converted);
            *out_length = TString_Length(converted);
            *out_text = CopyBytes(bytes.get(), *out_length);
        }
        tova_std_vhandle_free(converted);
        return *out_text != nullptr;
    }
    *out_text = CopyBytes(text, length);
    *out_length = length;
    return *out_text != nullptr;
}

// What a unit filled in, dropped again when the unit is read anew or refused.
void ClearEntry(TBrowserHistory* history, TBrowserHistoryEntry* entry)
{
    iTBrowserHistory_ReleaseEntryData(history, entry);
    const tova_pix next = entry->fNext;
    const tova_pix prev = entry->fPrev;
    *entry = TBrowserHistoryEntry{};
    entry->fNext = next;
    entry->fPrev = prev;
    entry->fTitleCharSet = -1;
    entry->fFocus = -1;
}

// Reads exactly these values in order; the first failure is returned.
struct Reader {
    TPackedDataReaderOps* r;
    int32_t err = TOVA_E_OK;
    void Int(int32_t* out)
    {
        if (err == TOVA_E_OK)
            err = TDeserializer_ReadInt(r, out);
    }
    void Bool(tova_bool* out)
    {
        if (err == TOVA_E_OK)
            err = TDeserializer_ReadBool(r, out);
    }
    void Bytes(const uint8_t** out, int32_t* length)
    {
        if (err == TOVA_E_OK)
            err = TDeserializer_ReadBytes(r, out, length);
    }
    void Text(const char** out, int32_t* length)
    {
        if (err == TOVA_E_OK)
            err = TDeserializer_ReadText(r, out, length);
    }
    // Bad data from here on.
    void Refuse()
    {
        if (err == TOVA_E_OK)
            err = TOVA_E_INVAL;
    }
    // A count of what follows: a negative one is bad data.
    void Count(int32_t* out)
    {
        Int(out);
        if (*out < 0)
            Refuse();
    }
    // A zeroed record for what was read; nil once anything failed, lack of
    // memory the failure from here on.
    template <typename T>
    T* New()
    {
        if (err != TOVA_E_OK)
            return nullptr;
        T* made = NewZeroed<T>();
        if (!made)
            err = TOVA_E_NOMEM;
        return made;
    }
};

bool IsPostEncoding(int32_t encoding)
{
    return encoding == TOVA_CONTENT_POST_URLENCODED || encoding == TOVA_CONTENT_POST_PLAINTEXT ||
           encoding == TOVA_CONTENT_POST_MULTIPART || encoding == TOVA_CONTENT_POST_RAW;
}

TPostData* MakePostData(int32_t type, int32_t encoding, const uint8_t* data, int32_t length, int32_t* err)
{
    TPostData* post = PostData_New(uint32_t(type) & TOVA_POSTDATA_TYPE_MASK, encoding);
    bool ok = post && tova_std_vhandle_realloc(post->fData, length);
    if (ok) {
        post->fType = uint32_t(type);
        post->fDataLength = length;
        TovaLocked<uint8_t, tova_vhandle> block(post->fData);
        if (length > 0)
            std::memcpy(block.get(), data, size_t(length));
    }
    if (!ok) {
        if (post)
            TPostData_Delete(post);
        *err = TOVA_E_NOMEM;
        return nullptr;
    }
    return post;
}

// The forms of one node, into its (empty) list.
void ReadForms(Reader& in, TBrowserHistoryForm** form_link)
{
    int32_t forms = 0;
    in.Count(&forms);
    for (int32_t f = 0; in.err == TOVA_E_OK && f < forms; ++f) {
        int32_t inputs = 0;
        in.Count(&inputs);
        TBrowserHistoryForm* form = in.New<TBrowserHistoryForm>();
        if (form)
            form_link = &(*form_link = form)->fNext;
        TBrowserHistoryInput** input_link = form ? &form->fInput : nullptr;
        for (int32_t i = 0; in.err == TOVA_E_OK && i < inputs; ++i) {
            int32_t type = -1;
            in.Int(&type);
            if (type < 0 || type > kTypeLast)
                in.Refuse();
            TBrowserHistoryInput value{};
            value.fInputType = type;
            value.fTextCharset = TOVA_CHARSET_UTF_8;
            if (IsTextType(type) || type == kTypePassword) {
                const char* text = nullptr;
                int32_t length = 0;
                in.Text(&text, &length);
                // A password never comes back, whatever the block holds.
                if (in.err == TOVA_E_OK && IsTextType(type) && length > 0 &&
                    !TextFromUTF8(text, length, &value.fText, &value.fTextLength, &value.fTextCharset))
                    in.err = TOVA_E_NOMEM;
            } else if (type == kTypeCheckbox || type == kTypeRadio) {
                tova_bool checked = tova_false;
                in.Bool(&checked);
                value.fChecked = checked ? 1 : 0;
            }
            int32_t options = 0;
            if (type == kTypeSelect)
                in.Count(&options);
            TBrowserHistoryInput* input = in.New<TBrowserHistoryInput>();
            if (!input) {
                if (value.fText)
                    tova_std_memory_free(value.fText);
            } else {
                *input = value;
                input_link = &(*input_link = input)->fNext;
            }
            TBrowserHistoryOption** option_link = input ? &input->fOption : nullptr;
            for (int32_t o = 0; in.err == TOVA_E_OK && o < options; ++o) {
                tova_bool selected = tova_false;
                in.Bool(&selected);
                if (in.err != TOVA_E_OK || !option_link)
                    continue;
                auto* option = in.New<TBrowserHistoryOption>();
                if (!option)
                    break;
                option->fSelected = selected ? 1 : 0;
                option_link = &(*option_link = option)->fNext;
            }
        }
    }
}

// The node an entry read is grafted on: the one of that pre-order index in
// an older entry's written tree; a unit without one (or written whole)
// differs at the root. Nil for bad data.
tova_pix GraftOf(const ReadContext* ctx, int32_t index, int32_t graft_entry, int32_t graft_node)
{
    // The oldest entry's root stays the whole tree's root whichever entry is current.
    if (graft_entry < 0 || graft_node < 0)
        return index > 0 ? ctx->fWritten[0] : tova_pix_nil;
    // Only an entry read before can be built on (bad data otherwise, not a broken invariant).
    if (graft_entry > index - 1)
        return tova_pix_nil;
    const int32_t count = ctx->fStarts[graft_entry + 1] - ctx->fStarts[graft_entry];
    // An older entry's own root stands in for a node of another tree: nothing is grafted on it.
    if (graft_node >= count || (graft_entry > 0 && graft_node == 0))
        return tova_pix_nil;
    return ctx->fWritten[ctx->fStarts[graft_entry] + graft_node];
}

// Grows the array to hold `need` values; false without memory.
template <typename T>
bool Reserve(T** array, int32_t* capacity, int32_t need)
{
    if (need <= *capacity)
        return true;
    const int32_t grown = need > 2 * *capacity ? need : 2 * *capacity;
    if (grown > INT32_MAX / int32_t(sizeof(T)))
        return false;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    T* moved = static_cast<T*>(tova_std_memory_realloc(*array, grown * int32_t(sizeof(T))));
    if (!moved)
        return false;
    *array = moved;
    *capacity = grown;
    return true;
}

// Keeps the written tree of the entry just taken, the index-th; false without memory.
bool KeepWrittenTree(TBrowserHistory* history, ReadContext* ctx, const TBrowserHistoryEntry* entry, int32_t index)
{
    NodeList list{history};
    ListNodes(entry, &list);
    if (!Reserve(&ctx->fStarts, &ctx->fStartsCapacity, index + 2) ||
        !Reserve(&ctx->fWritten, &ctx->fWrittenCapacity, ctx->fWrittenCount + list.fCount))
        return false;
    ctx->fStarts[index] = ctx->fWrittenCount;
    for (int32_t i = 0; i < list.fCount; ++i)
        ctx->fWritten[ctx->fWrittenCount++] = list.fPix[i];
    ctx->fStarts[index + 1] = ctx->fWrittenCount;
    return true;
}

int32_t Depth(const TBrowserHistory* history, tova_pix pix)
{
    const THistoryNodePin node{history, pix};
    int32_t deepest = 0;
    for (tova_pix sub = node ? node->fFirstSubPane : tova_pix_nil; sub;) {
        const int32_t depth = Depth(history, sub);
        deepest = depth > deepest ? depth : deepest;
        const THistoryNodePin at{history, sub};
        sub = at->fNextSibling;
    }
    return node ? deepest + 1 : 0;
}

tova_pix RootNodeOf(const TBrowserHistory* history, tova_pix entry)
{
    const THistoryEntryPin record{history, entry};
    return record ? record->fRootNode : tova_pix_nil;
}

// Whether the entry just read (the newest, not the first) fits the chain:
// its graft node is part of its older neighbour's whole tree (that
// neighbour is current), and its own whole tree is no deeper than a
// window's panes go. When it fits it becomes current.
bool FitsChain(TBrowserHistory* history, TBrowserHistoryEntry* entry)
{
    if (!iTBrowserHistory_TreeHolds(history, RootNodeOf(history, history->fCurrentEntry), entry->fDiffPaneNode))
        return false;
    (void)iTBrowserHistory_Move(history, 1, tova_false);
    if (Depth(history, RootNodeOf(history, history->fCurrentEntry)) <= kBrowserHistory_MaxDepth)
        return true;
    (void)iTBrowserHistory_Move(history, -1, tova_false);
    return false;
}

// Reads the unit into the (cleared) entry, the index-th one read.
int32_t ReadEntry(TPackedDataReaderOps* r, TBrowserHistory* history, const ReadContext* ctx,
                  TBrowserHistoryEntry* entry, int32_t index)
{
    Reader in{r};
    int32_t graft_entry = 0, graft_node = 0, request_id = 0;
    const uint8_t *url = nullptr, *fragment = nullptr;
    int32_t url_length = 0, fragment_length = 0;
    const char* title = nullptr;
    int32_t title_length = 0;
    in.Int(&graft_entry);
    in.Int(&graft_node);
    in.Bytes(&url, &url_length);
    in.Bytes(&fragment, &fragment_length);
    in.Text(&title, &title_length);
    in.Int(&request_id);
    // The first entry holds the whole tree: it is grafted on nothing.
    if ((index == 0 && (graft_entry >= 0 || graft_node >= 0)) || url_length <= 0)
        in.Refuse();
    if (in.err != TOVA_E_OK)
        return in.err;
    const tova_pix graft = index > 0 ? GraftOf(ctx, index, graft_entry, graft_node) : tova_pix_nil;
    if (index > 0 && !graft)
        return TOVA_E_INVAL;
    if (!entry->fRootNode && !(entry->fRootNode = iTHistoryPaneNode_New(history)))
        return TOVA_E_NOMEM;
    uint32_t graftBase = kHistoryNode_RootPane;
    if (const THistoryNodePin at{history, graft})
        graftBase = at->fBase;
    ReadNodes nodes{history};
    (void)nodes.fList.Add(entry->fRootNode, -1);
    THistoryPaneNode* root = nodes.fList.fNode[0];
    root->fBase = kHistoryNode_Pane | (graftBase & kHistoryNode_RootPane);
    entry->fDiffPaneNode = graft;
    entry->fCurrent = index == 0 ? tova_true : tova_false;
    entry->fRequestID = request_id;
    if (!(entry->fURL = CopyBytes(url, url_length)) ||
        (fragment_length > 0 && !(entry->fFragment = CopyBytes(fragment, fragment_length))))
        return TOVA_E_NOMEM;
    if (title_length > 0) {
        int32_t length = 0;
        if (!TextFromUTF8(title, title_length, &entry->fTitle, &length, &entry->fTitleCharSet))
            return TOVA_E_NOMEM;
    }

    bool rootRead = false;
    for (;;) {
        int32_t parent = 0;
        const int32_t err = TDeserializer_ReadInt(r, &parent);
        if (err == TOVA_E_EOF && rootRead)
            break;  // the unit's last node was read
        in.err = err;
        const uint8_t* name = nullptr;
        int32_t name_length = 0, margin1 = 0, margin2 = 0, scrolling = 0, reserved = 0;
        tova_bool has_content = tova_false;
        in.Bytes(&name, &name_length);
        in.Int(&margin1);
        in.Int(&margin2);
        in.Int(&scrolling);
        in.Int(&reserved);
        in.Bool(&has_content);
        // The root first, then nodes under one on the path to the node read before.
        if (!rootRead && parent >= 0)
            in.Refuse();
        if (rootRead && (parent < 0 || parent >= nodes.fList.fCount))
            in.Refuse();
        if (in.err != TOVA_E_OK)
            return in.err;
        THistoryPaneNode* frame = nullptr;
        if (!rootRead) {
            rootRead = true;
            nodes.fStack[0] = 0;
            nodes.fDepth = 1;
            // The root pane's page is the entry's own.
            if (!(root->fBase & kHistoryNode_RootPane))
                frame = root;
        } else {
            int32_t made = TOVA_E_OK;
            if (!(frame = AddReadNode(history, &nodes, parent, &made)))
                return made;
        }
        if (frame) {
            frame->fFrameMargins[0] = margin1;
            frame->fFrameMargins[1] = margin2;
            frame->fScrolling = scrolling;
            if (name_length > 0 && !(frame->fName = CopyBytes(name, name_length)))
                return TOVA_E_NOMEM;
        }
        if (!has_content) {
            int32_t forms = 0;
            in.Int(&forms);
            if (forms != 0 || !frame)
                in.Refuse();
            if (in.err != TOVA_E_OK)
                return in.err;
            continue;
        }
        int32_t method = 0, by = 0, focus = 0, scroll2 = 0, scroll1 = 0, content_request = 0;
        const uint8_t *content_url = nullptr, *content_fragment = nullptr, *referer = nullptr, *post = nullptr;
        int32_t content_url_length = 0, content_fragment_length = 0, referer_length = 0;
        int32_t post_type = 0, post_encoding = 0, post_length = 0, post_size = 0;
        in.Int(&method);
        in.Int(&by);
        in.Int(&focus);
        in.Int(&scroll2);
        in.Int(&scroll1);
        in.Int(&content_request);
        in.Bytes(&content_url, &content_url_length);
        in.Bytes(&content_fragment, &content_fragment_length);
        in.Bytes(&referer, &referer_length);
        in.Int(&post_type);
        in.Int(&post_encoding);
        in.Int(&post_length);
        in.Bytes(&post, &post_size);
        // POST data must be whole, of a kind and encoding it can be sent as again.
        if (post_type != 0 &&
            (post_size != post_length || !IsPostEncoding(post_encoding) ||
             ((post_type & TOVA_POSTDATA_TYPE_MASK) != TOVA_POSTDATA_TYPE_ONDEMAND &&
              (post_type & TOVA_POSTDATA_TYPE_MASK) != TOVA_POSTDATA_TYPE_ACTUAL) ||
             (post_type & TOVA_POSTDATA_HAS_SPECIALFILES) || post_type < 0))
            in.Refuse();
        if (focus < -1)
            in.Refuse();
        if (in.err != TOVA_E_OK)
            return in.err;
        // A form's body of an older block may hold its passwords, and nothing
        // tells which pairs they are: sent again, or shown in the log, they
        // would go in clear. The page comes back as reached without it, as
        // one whose body could not be written does.
        if (ctx->fBodiesAsSent && (post_type & TOVA_POSTDATA_TYPE_MASK) == TOVA_POSTDATA_TYPE_ONDEMAND)
            post_type = 0;
        // A page reached by POST without a body to send again is asked for
        // as reached without one, not by an empty POST.
        if (post_type == 0 && method == kMethodPost)
            method = kMethodGet;
        if (!frame) {
            entry->fPosY = scroll2;
            entry->fPosX = scroll1;
            entry->fHasPosition = tova_true;
            entry->fFocus = focus;
            if (referer_length > 0 && !(entry->fReferer = CopyBytes(referer, referer_length)))
                return TOVA_E_NOMEM;
            if (post_type != 0 && !(entry->fPostData = MakePostData(post_type, post_encoding, post, post_size, &in.err)))
                return in.err;
        } else if (content_url_length > 0) {
            if (!(frame->fURL = CopyBytes(content_url, content_url_length)))
                return TOVA_E_NOMEM;
            if (content_fragment_length > 0) {
                if (!(frame->fFragment = CopyBytes(content_fragment, content_fragment_length)))
                    return TOVA_E_NOMEM;
                frame->fFragmentCharSet = 0;
            }
            frame->fScrollY = scroll2;
            frame->fScrollX = scroll1;
            frame->fHasPosition = tova_true;
            frame->fFocus = focus;
            frame->fMethod = method;
            frame->fByFlags = uint32_t(by) & 0xFFF000u;
            frame->fRequestID = content_request;
            if (referer_length > 0 && !(frame->fReferer = CopyBytes(referer, referer_length)))
                return TOVA_E_NOMEM;
            if (post_type != 0 && !(frame->fPostData = MakePostData(post_type, post_encoding, post, post_size, &in.err)))
                return in.err;
        }
        ReadForms(in, frame ? &frame->fForms : &entry->fForms);
        if (in.err != TOVA_E_OK)
            return in.err;
    }
    return TOVA_E_OK;
}

tova_bool iTBrowserHistory_NewReadUnit(TDeserializerSink* sink, void** out_unit)
{
    TBrowserHistory* history = HistoryOf(sink->fSink);
    auto* ctx = static_cast<ReadContext*>(history->fSerialCtx);
    if (!ctx) {
        // A busy history takes no block: the first unit refuses it.
        if (history->fFlag & (TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING)) {
            *out_unit = nullptr;
            return tova_true;
        }
        ctx = NewZeroed<ReadContext>();
        if (!ctx)
            return tova_false;
        history->fSerialCtx = ctx;
        history->fFlag |= TOVA_BRHISTORY_DESERIALIZING;
    }
    const tova_pix entry = iTBrowserHistory_NewEntry(history);
    if (!entry)
        return tova_false;
    const tova_pix prev = ctx->fCurEntry;
    TOVA_ASSERT_MSG(prev || !history->fCurrentEntry, "prev == tova_pix_nil");
    if (const THistoryEntryPin record{history, entry})
        record->fPrev = prev;
    if (const THistoryEntryPin older{history, prev})
        older->fNext = entry;
    else {
        history->fHeadEntry = entry;
        history->fCurrentEntry = entry;
        history->fCurrentIndex = 0;
    }
    ++history->fLength;
    ++ctx->fEntries;
    ctx->fCurEntry = entry;
    *out_unit = UnitOf(entry);
    return tova_true;
}

int32_t iTBrowserHistory_ReadUnit(TDeserializerSink* sink, void* unit, TPackedDataReaderOps* r)
{
    TBrowserHistory* history = HistoryOf(sink->fSink);
    auto* ctx = static_cast<ReadContext*>(history->fSerialCtx);
    const tova_pix pix = EntryOf(unit);
    if (!ctx || !pix || !(history->fFlag & TOVA_BRHISTORY_DESERIALIZING))
        return TOVA_E_GENERIC;
    const THistoryEntryPin pinned{history, pix};
    TBrowserHistoryEntry* entry = pinned.Get();
    if (!ctx->fVersionRead) {
        TSrlzVerInfo info{};
        (void)r->fGetVerInfo(r, &info);
        if (std::strcmp(info.fModuleName, kModule) != 0 || info.fMajor != TOVA_BRHISTORY_VERSION)
            return TOVA_E_GENERIC;
        ctx->fVersionRead = true;
        ctx->fBodiesAsSent = info.fMinor < TOVA_BRHISTORY_MINOR_NO_SECRETS;
    }
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_BEGIN);
    const int32_t index = ctx->fEntries - 1;
    const int32_t kept = ctx->fWrittenCount;
    int32_t err = ReadEntry(r, history, ctx, entry, index);
    // Its written tree is taken before a move makes it the whole one.
    if (err == TOVA_E_OK && !KeepWrittenTree(history, ctx, entry, index))
        err = TOVA_E_NOMEM;
    if (err == TOVA_E_OK && index > 0 && !FitsChain(history, entry))
        err = TOVA_E_INVAL;
    if (err != TOVA_E_OK) {
        // The unit is read again from its start, or refused.
        (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_ABANDON);
        ctx->fWrittenCount = kept;
        ClearEntry(history, entry);
        return IsRetry(err) || err == TOVA_E_NOMEM ? err : TOVA_E_GENERIC;
    }
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_END);
    return TOVA_E_OK;
}

void iTBrowserHistory_EndRead(TDeserializerSink* sink, void*, int32_t status)
{
    TBrowserHistory* history = HistoryOf(sink->fSink);
    auto* ctx = static_cast<ReadContext*>(history->fSerialCtx);
    if (!ctx || !(history->fFlag & TOVA_BRHISTORY_DESERIALIZING))
        return;
    // The oldest entry current again before the unit cut off goes: the
    // newest entry taken may be current.
    (void)iTBrowserHistory_Move(history, -history->fCurrentIndex, tova_false);
    if (status != TOVA_DESERIALIZER_END_ALL && ctx->fCurEntry) {
        iTBrowserHistory_DeleteEntry(history, ctx->fCurEntry);
        ctx->fCurEntry = tova_pix_nil;
    }
    TBrowserHistory_EndSerialization(history);
}

}  // namespace

void TBrowserHistory_WriterProcs(TBrowserHistory* history, TSerializerSource* out_source)
{
    *out_source = TSerializerSource{history, iTBrowserHistory_DescribeWriter, iTBrowserHistory_NextWriteUnit,
                                    FreeWriteUnit, iTBrowserHistory_WriteUnit};
}

void TBrowserHistory_ReaderProcs(TBrowserHistory* history, TDeserializerSink* out_sink)
{
    *out_sink = TDeserializerSink{history, iTBrowserHistory_NewReadUnit, iTBrowserHistory_ReadUnit,
                                  iTBrowserHistory_EndRead};
}

void TBrowserHistory_EndSerialization(TBrowserHistory* history)
{
    if (history->fSerialCtx) {
        if (history->fFlag & TOVA_BRHISTORY_SERIALIZING) {
            // The window goes back to the page it showed before writing.
            auto* ctx = static_cast<WriteContext*>(history->fSerialCtx);
            (void)iTBrowserHistory_Move(history,
                                        iTBrowserHistory_Distance(history, history->fCurrentEntry, ctx->fWasCurrent),
                                        tova_false);
            tova_std_memory_free(history->fSerialCtx);
        } else {
            // A history read ends with its oldest entry current.
            (void)iTBrowserHistory_Move(history, -history->fCurrentIndex, tova_false);
            FreeReadContext(static_cast<ReadContext*>(history->fSerialCtx));
        }
    }
    history->fSerialCtx = nullptr;
    history->fFlag &= ~(TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING);
}

int32_t TBrowser_WindowSerializeHistory(TBrowser* browser, TBrowserWindow* window, tova_vhandle* out_block,
                                        int32_t* out_length)
{
    *out_block = tova_vhandle_nil;
    *out_length = 0;
    // Only a write or a read running holds the history: a current page to
    // go when left, or a move waiting for the host, is written as it stands.
    if (!browser || !window || (window->fHistory.fFlag & (TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING)))
        return TOVA_E_GENERIC;
    TBrowserHistory_RecordCurrent(&window->fHistory);
    TSerializerSource source;
    TBrowserHistory_WriterProcs(&window->fHistory, &source);
    const int32_t result = iTBrowser_SaveBlock(&source, out_block, out_length);
    TBrowserHistory_EndSerialization(&window->fHistory);
    return result;
}

int32_t TBrowser_WindowDeserializeHistory(TBrowser* browser, TBrowserWindow* window, const void* bytes,
                                          int32_t length)
{
    return TBrowser_WindowDeserializeHistoryAt(browser, window, bytes, length, 0);
}

int32_t TBrowser_WindowDeserializeHistoryAt(TBrowser* browser, TBrowserWindow* window, const void* bytes,
                                            int32_t length, int32_t step)
{
    // A move waiting for the host's answer is of the entries the block would
    // replace; a current page to go when left goes with them.
    constexpr uint32_t kHeld = TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING | kBrowserHistory_MoveRunning;
    if (!browser || !window || (window->fHistory.fFlag & kHeld))
        return TOVA_E_GENERIC;
    // Read into a history of its own first, so that a refused block leaves
    // the window's as it was.
    TBrowserHistory read;
    if (!TBrowserHistory_Initialize(&read, window->fHistory.fClass, nullptr, nullptr))
        return TOVA_E_NOMEM;
    TDeserializerSink sink;
    TBrowserHistory_ReaderProcs(&read, &sink);
    int32_t result = iTBrowser_LoadBlock(&sink, bytes, length);
    TBrowserHistory_EndSerialization(&read);
    if (result == TOVA_E_OK && !read.fHeadEntry)
        result = TOVA_E_GENERIC;
    if (result != TOVA_E_OK) {
        TBrowserHistory_Finalize(&read);
        return result;
    }
    TBrowserHistory* history = &window->fHistory;
    // The records read live in the reading history's bag: the window takes
    // that bag over, its kept multi-contents moved into it first.
    if (!iTBrowserHistory_MoveKeptMultiContents(history, &read)) {
        TBrowserHistory_Finalize(&read);
        return TOVA_E_NOMEM;
    }
    TBrowserHistory_DeleteAll(history);
    const TVarBag emptied = history->fVarBag;
    history->fVarBag = read.fVarBag;
    read.fVarBag = emptied;
    history->fKeptMultiContents = read.fKeptMultiContents;
    history->fNumOfMultiContents = read.fNumOfMultiContents;
    read.fKeptMultiContents = tova_pix_nil;
    read.fNumOfMultiContents = 0;
    history->fHeadEntry = read.fHeadEntry;
    history->fCurrentEntry = read.fCurrentEntry;
    history->fLength = read.fLength;
    history->fCurrentIndex = read.fCurrentIndex;
    history->fFlag &= ~kBrowserHistory_DropCurrentWhenLeft;
    read.fHeadEntry = read.fCurrentEntry = tova_pix_nil;
    read.fLength = 0;
    read.fCurrentIndex = -1;
    TBrowserHistory_Finalize(&read);
    // The limit keeps the current step: taken first, it is the one the cut
    // keeps. A step the block does not hold leaves the oldest current.
    (void)TBrowserHistory_MoveTo(history, step);
    TBrowserHistory_TrimToMax(history);
    (void)TBrowser_WindowLoadHistoryEntry(browser, window);
    return TOVA_E_OK;
}
