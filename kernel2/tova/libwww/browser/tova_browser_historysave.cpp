// The stored form of a window's history: one packed-data unit per entry from
// the oldest on; the oldest carries the full frame tree, every later one its
// differing subtree and where in an earlier entry's tree that subtree hangs.
#include <cstring>

#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_history_pin.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

using namespace history_detail;

// The position of a running save. Each field moves on only after the record before it has been
// committed, so when the writer cannot go on, the next WriteUnit call resumes with the very record
// that failed.
struct THistoryWriteCtx {
    int32_t fState;  // 0 entry record next, 1 node groups next
    tova_pix fCurEntry;
    int32_t fCurNode;       // number of the node whose group is in progress
    int32_t fNodeStep;      // 1 pane record, 2 content record, 3 form count, 4 forms
    tova_pix fCurFormPix;   // nil before the first form
    tova_pix fCurInputPix;  // nil while the form's input count is due
    tova_bool fInputCountDone;
    tova_pix fCurOptionPix;
    tova_bool fOptionsDue;  // the option records of fCurInputPix are in progress
    // The entry the history stood on before the save; EndWriting returns to it.
    tova_pix fFormerCurrent;
    int32_t fUnitText;  // bytes of form text written in the unit
};

// The state of a running load, made by the first NewUnit and freed by EndUnits. fEntryIndex is the
// number of fEntry, counted from 0 at the oldest entry.
struct THistoryReadCtx {
    int32_t fStep;  // 0 object information, 1 entry record, 7 root pane record, 2 node groups
    tova_pix fEntry;
    int32_t fEntryIndex;
    int32_t fError;
};

namespace {

template <class T>
using Pin = THistoryPin<T>;

constexpr int32_t kE_Eof = TOVA_E_EOF;  // no more units
// The packed writer takes no unit much past its hold limit and gives up the
// whole history on one: form texts beyond this share of it stay out of the
// unit (their fields come back empty) so that the entry can be stored.
constexpr int32_t kUnitTextBudget = TOVA_PACKEDDATA_HOLD_LIMIT - 1024;

int32_t RecordFailure(int32_t err)
{
    // Memory shortage and the two waiting states keep their codes so that the caller can tell them
    // from lasting failures; everything else becomes one general error.
    return err == TOVA_E_NOMEM || err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP ? err : TOVA_E_GENERIC;
}

// Writes through a record that is committed whole or rolled back.
class Record {
public:
    // The mark is set on construction, so each Record has to finish with End, which takes back
    // whatever was written since then if a step failed.
    explicit Record(TPackedDataWriterOps* w) : fW(w) { (void)w->fMark(w, TOVA_SRLZ_MARK_SAVE); }
    void Int(int32_t v) { Go(TSerializer_WriteInt(fW, v)); }
    void Bool(tova_bool v) { Go(TSerializer_WriteBool(fW, v)); }
    void Bytes(TFixedString s)
    {
        if (fErr)
            return;
        // A nil string is written with length 0, which Reader turns back into nil.
        if (!s) {
            Go(TSerializer_WriteBytes(fW, "", 0));
            return;
        }
        const auto* b = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(s));
        Go(TSerializer_WriteBytes(fW, b->fText, b->fLength));
        tova_std_handle_unlock(s);
    }
    void Block(TString s, int32_t size)
    {
        if (fErr)
            return;
        if (!s) {
            Go(TSerializer_WriteBytes(fW, "", 0));
            return;
        }
        // The size comes from the caller, since a posted body is stored with its own byte count.
        Go(TSerializer_WriteBytes(fW, tova_std_vhandle_lock(s), size));
        tova_std_vhandle_unlock(s);
    }
    // The bytes written; a text longer than `room` is written empty.
    int32_t Text(TString s, int32_t charset, int32_t room = INT32_MAX)
    {
        if (fErr)
            return 0;
        if (!s) {
            Go(TSerializer_WriteText(fW, "", 0, 0));
            return 0;
        }
        // Texts come back labelled UTF-8, so they are stored in it; a text
        // without a UTF-8 form is stored empty rather than mislabelled.
        int32_t length = 0;
        // The conversion reports its error straight into fErr, and its result is a separate
        // buffer, so the source can be unlocked before the writing starts.
        char* utf8 = TPackedData_TextInUTF8(static_cast<const char*>(tova_std_vhandle_lock(s)), TString_Length(s),
                                            charset, &length, &fErr);
        tova_std_vhandle_unlock(s);
        // The room is measured in UTF-8 bytes: with room 10, a text of 12 bytes is written empty
        // and 0 is returned. The record keeps its shape and only the text is lost.
        if (!utf8 || length > room)
            length = 0;
        if (!fErr)
            Go(TSerializer_WriteText(fW, length > 0 ? utf8 : "", length, length > 0 ? TOVA_PACKEDDATA_TEXT_CHARSET : 0));
        tova_std_memory_free(utf8);
        return length;
    }
    // 0 committed, else the failure with the record taken back.
    int32_t End()
    {
        if (fErr)
            (void)fW->fMark(fW, TOVA_SRLZ_MARK_ROLLBACK);
        return fErr ? RecordFailure(fErr) : TOVA_E_OK;
    }

private:
    void Go(int32_t err)
    {
        // Only the first error is kept. Int and Bool still call the writer after an error, which
        // does no harm because End rolls the whole record back.
        if (!fErr)
            fErr = err;
    }
    TPackedDataWriterOps* fW;
    int32_t fErr = 0;
};

// The node numbered `index` of a tree and its parent's number.
tova_pix NodeWithParent(TBrowserHistory* self, tova_pix node, int32_t parent, int32_t index, int32_t* io_count,
                        int32_t* out_parent, int32_t depth)
{
    if (node && !(depth < MaxDepth(self))) {
        TOVA_ASSERT_MSG(depth < MaxDepth(self), "depth < max_depth");
        return tova_pix_nil;
    }
    while (node) {
        // Nodes are numbered parent first, then children, then the next sibling. For a root with
        // children A and B, where A has a child A1, the numbers are root 0, A 1, A1 2, B 3; index
        // 3 gives B with parent 0. The count is shared by all levels of the recursion.
        const int32_t number = (*io_count)++;
        if (number == index) {
            *out_parent = parent;
            return node;
        }
        tova_pix child, next;
        {
            Pin<THistoryPaneNode> n(&self->fVarBag, node);
            child = n->fFirstChild;
            next = n->fNextSibling;
        }
        if (const tova_pix found = NodeWithParent(self, child, number, index, io_count, out_parent, depth + 1))
            return found;
        node = next;
    }
    return tova_pix_nil;
}

void EndWriting(TBrowserHistory* self, THistoryWriteCtx* ctx)
{
    TOVA_ASSERT(self->fFlag & TOVA_BRHISTORY_SERIALIZING);
    int32_t back = 0;
    // Counts the steps from the oldest entry, where the save stands, to the former one. If that
    // was the third entry, back is 2.
    for (tova_pix e = self->fHeadEntry; e && e != ctx->fFormerCurrent; ++back) {
        Pin<THistoryEntry> p(&self->fVarBag, e);
        e = p->fNext;
    }
    Step(self, back);
    // The flag goes only after the step back, so no move can begin while the history still stands
    // on its oldest entry.
    self->fFlag &= ~TOVA_BRHISTORY_SERIALIZING;
    // Both callers set their fContext to nil before this call, so no pointer to the freed context
    // stays behind.
    tova_std_memory_free(ctx);
}

// The procedures' record, which the serializer's copy of the source names.
THistorySerializerProcs* WriterOf(TSerializerSource* source)
{
    // The pointer leads back to the caller's own record, where fContext is kept, and not to the
    // serializer's copy.
    return static_cast<THistorySerializerProcs*>(source->fSource);
}

tova_bool GetInfo(TSerializerSource*, TSrlzVerInfo* out)
{
    std::strcpy(out->fNameBuf, "BrowserHistory");
    // The name pointer refers to the buffer inside the same structure, so it is good only while
    // that structure stays where it is.
    out->fModuleName = out->fNameBuf;
    out->fMajor = 1;
    out->fMinor = 0;
    out->fPatch = 0;
    return tova_true;
}

// The first call starts the save on the oldest entry, each later one moves to the next entry, and
// the call after the last entry ends the save and puts the history back.
int32_t NextUnit(TSerializerSource* source, void** out_unit)
{
    THistorySerializerProcs* procs = WriterOf(source);
    TBrowserHistory* self = procs->fHistory;
    THistoryWriteCtx* ctx = procs->fContext;
    if (!ctx) {
        if (self->fFlag & (TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING))
            return TOVA_E_GENERIC;
        // An empty history ends at once, before a context is made or the flag is set, so there is
        // nothing to clean up.
        if (!self->fHeadEntry)
            return kE_Eof;
        ctx = static_cast<THistoryWriteCtx*>(tova_std_memory_zeroalloc(int32_t(sizeof(THistoryWriteCtx))));
        if (!ctx)
            return TOVA_E_NOMEM;
        procs->fContext = ctx;
        // From here on TBrowserHistory_BackForw refuses to move, which keeps the trees in place
        // between two units.
        self->fFlag |= TOVA_BRHISTORY_SERIALIZING;
        ctx->fFormerCurrent = self->fCurrentEntry;
        // The head holds the full tree once the history stands on it.
        while (self->fCurrentEntry != self->fHeadEntry)
            Step(self, -1);
        ctx->fCurEntry = self->fHeadEntry;
    } else {
        Pin<THistoryEntry> e(&self->fVarBag, ctx->fCurEntry);
        const tova_pix next = e ? e->fNext : tova_pix_nil;
        if (!next) {
            procs->fContext = nullptr;
            EndWriting(self, ctx);
            return kE_Eof;
        }
        ctx->fCurEntry = next;
        // Only the state and the text budget start anew here; WriteUnit resets the node number and
        // the step once the entry record is stored.
        ctx->fState = 0;
        ctx->fUnitText = 0;
    }
    *out_unit = ctx;
    return TOVA_E_OK;
}

// All units share the save's context, which EndWriting frees, so there is nothing to release for a
// single one.
void FreeUnit(TSerializerSource*, void*) {}

int32_t WriteEntryRecord(TBrowserHistory* self, THistoryWriteCtx* ctx, TPackedDataWriterOps* w)
{
    TVarBag* bag = &self->fVarBag;
    int32_t entry_index = -1, node_index = -1;
    tova_pix diff, prev;
    {
        Pin<THistoryEntry> e(bag, ctx->fCurEntry);
        diff = e->fDiffPaneNode;
        prev = e->fPrev;
    }
    if (diff) {
        TOVA_ASSERT(prev != tova_pix_nil);
        // position becomes the number of the previous entry. When the third entry is written it is
        // 1, and if the node is not in that tree, the next pass looks in entry 0.
        int32_t position = 0;
        for (tova_pix e = self->fHeadEntry; e && e != prev; ++position) {
            Pin<THistoryEntry> p(bag, e);
            e = p->fNext;
        }
        // The search goes from the nearest earlier entry back to the oldest and stops at the first
        // tree that holds the node.
        for (tova_pix e = prev; e && node_index < 0; --position) {
            tova_pix root;
            {
                Pin<THistoryEntry> p(bag, e);
                root = p->fRootNode;
                prev = p->fPrev;
            }
            node_index = IndexOf(self, root, diff);
            if (node_index >= 0)
                entry_index = position;
            e = prev;
        }
        // Without a place to hang the subtree the reader could not rebuild the entry, so the unit
        // fails before anything is written.
        if (node_index < 0)
            return TOVA_E_GENERIC;
    }
    Pin<THistoryEntry> e(bag, ctx->fCurEntry);
    Record r(w);
    // Both numbers are -1 for an entry without a differing subtree. ReadUnit takes the fields in
    // this same order, so the two must change together.
    r.Int(entry_index);
    r.Int(node_index);
    r.Bytes(e->fURL);
    r.Text(e->fTitle, e->fTitleCharSet);
    return r.End();
}

int32_t WriteInputRecords(TBrowserHistory* self, THistoryWriteCtx* ctx, TPackedDataWriterOps* w)
{
    TVarBag* bag = &self->fVarBag;
    while (ctx->fCurInputPix) {
        // A save that was interrupted among the options skips this block on its return, or the
        // select's own record would be written twice.
        if (!ctx->fOptionsDue) {
            Pin<THistoryInputValue> in(bag, ctx->fCurInputPix);
            const int32_t type = in->fValueType;
            TOVA_ASSERT_MSG(type <= TOVA_PAGEINPUT_SELECT, "stored input type up to 11");
            Record r(w);
            r.Int(type);
            int32_t options = 0;
            int32_t text = 0;
            switch (type) {
            case TOVA_PAGEINPUT_TEXT:
            case TOVA_PAGEINPUT_PASSWORD:
            case TOVA_PAGEINPUT_FILE:
            case TOVA_PAGEINPUT_TEXTAREA:
                // Each text may use what the unit's earlier form texts have left of the budget.
                text = r.Text(in->u.fText, in->fExtra, kUnitTextBudget - ctx->fUnitText);
                break;
            case TOVA_PAGEINPUT_CHECKBOX:
            case TOVA_PAGEINPUT_RADIO:
                r.Bool(in->u.fChecked);
                break;
            case TOVA_PAGEINPUT_SELECT:
                options = THistoryList_Count<THistoryOptionValue>(bag, in->u.fOptions);
                // The number of options goes first, because the reader has no other sign of where
                // they end.
                r.Int(options);
                break;
            // Other types are stored as their number alone, and ReadContent reads nothing more for
            // them either.
            default:
                break;
            }
            if (const int32_t err = r.End())
                return err;
            // The text is charged after the commit, so a record that is rolled back and tried
            // again is not counted twice.
            ctx->fUnitText += text;
            if (type == TOVA_PAGEINPUT_SELECT && in->u.fOptions) {
                ctx->fOptionsDue = tova_true;
                ctx->fCurOptionPix = in->u.fOptions;
            }
        }
        while (ctx->fOptionsDue && ctx->fCurOptionPix) {
            Pin<THistoryOptionValue> ov(bag, ctx->fCurOptionPix);
            Record r(w);
            r.Bool(ov->fSelected);
            if (const int32_t err = r.End())
                return err;
            // The cursor moves on only when this option's record is in; a failure above leaves it
            // on the same option.
            ctx->fCurOptionPix = ov->fNext;
        }
        ctx->fOptionsDue = tova_false;
        Pin<THistoryInputValue> in(bag, ctx->fCurInputPix);
        ctx->fCurInputPix = in->fNext;
    }
    return TOVA_E_OK;
}

int32_t WriteNodeGroups(TBrowserHistory* self, THistoryWriteCtx* ctx, TPackedDataWriterOps* w)
{
    TVarBag* bag = &self->fVarBag;
    tova_pix root;
    {
        Pin<THistoryEntry> e(bag, ctx->fCurEntry);
        root = e->fRootNode;
    }
    for (;;) {
        // The node is found again by number on each pass, starting from the root, so the count has
        // to begin at 0 every time. When no node has the number, the tree is done.
        int32_t count = 0, parent = -1;
        const tova_pix node = NodeWithParent(self, root, -1, ctx->fCurNode, &count, &parent, 0);
        if (!node)
            break;
        tova_pix content;
        {
            Pin<THistoryPaneNode> n(bag, node);
            content = n->fContentNode;
        }
        if (ctx->fNodeStep == 1) {
            Pin<THistoryPaneNode> n(bag, node);
            Record r(w);
            // The root is written with parent -1, which ReadUnit checks for.
            r.Int(parent);
            r.Bytes(n->fPaneName);
            r.Int(n->fScrolling);
            r.Int(n->fMarginWidth);
            r.Int(n->fMarginHeight);
            r.Int(n->fPaneValue);
            // This flag tells the reader whether a content record and forms follow.
            r.Bool(content ? tova_true : tova_false);
            if (const int32_t err = r.End())
                return err;
            // Step 5 matches none of the blocks below, so a node without content goes straight on
            // to the next number.
            ctx->fNodeStep = content ? 2 : 5;
        }
        if (ctx->fNodeStep == 2) {
            Pin<THistoryContentNode> c(bag, content);
            Record r(w);
            r.Int(c->fMethod);
            r.Int(int32_t(c->fLoadFlags));
            r.Int(c->fFocusIndex);
            // The vertical position comes before the horizontal one, and ReadContent reads them in
            // the same order.
            r.Int(c->fScrollY);
            r.Int(c->fScrollX);
            r.Bytes(c->fURL);
            r.Bytes(c->fReferrer);
            r.Block(c->fPostData, c->fPostSize);
            r.Int(c->fPostKind);
            if (const int32_t err = r.End())
                return err;
            ctx->fNodeStep = 3;
        }
        if (ctx->fNodeStep == 3) {
            tova_pix forms;
            {
                Pin<THistoryContentNode> c(bag, content);
                forms = c->fFormData;
            }
            Record r(w);
            r.Int(THistoryList_Count<THistoryFormValue>(bag, forms));
            if (const int32_t err = r.End())
                return err;
            ctx->fNodeStep = 4;
            // The form cursor is set after the count has been committed, so a retry neither skips
            // a form nor writes the count again.
            ctx->fCurFormPix = forms;
            ctx->fInputCountDone = tova_false;
        }
        while (ctx->fNodeStep == 4 && ctx->fCurFormPix) {
            tova_pix inputs, next;
            {
                Pin<THistoryFormValue> f(bag, ctx->fCurFormPix);
                inputs = f->fInput;
                next = f->fNext;
            }
            // The input count is written once for each form. After an interruption among the
            // inputs the flag is still set, and writing resumes at the stored input cursor.
            if (!ctx->fInputCountDone) {
                Record r(w);
                r.Int(THistoryList_Count<THistoryInputValue>(bag, inputs));
                if (const int32_t err = r.End())
                    return err;
                ctx->fInputCountDone = tova_true;
                ctx->fCurInputPix = inputs;
            }
            if (const int32_t err = WriteInputRecords(self, ctx, w))
                return err;
            ctx->fCurFormPix = next;
            ctx->fInputCountDone = tova_false;
        }
        ++ctx->fCurNode;
        ctx->fNodeStep = 1;
    }
    TOVA_ASSERT(!ctx->fCurFormPix && !ctx->fCurInputPix && !ctx->fCurOptionPix);
    ctx->fState = 0;
    return TOVA_E_OK;
}

int32_t WriteUnit(TSerializerSource* source, void* unit, TPackedDataWriterOps* w)
{
    TBrowserHistory* self = WriterOf(source)->fHistory;
    auto* ctx = static_cast<THistoryWriteCtx*>(unit);
    if (ctx->fState == 0) {
        if (const int32_t err = WriteEntryRecord(self, ctx, w))
            return err;
        // From now on a repeated call for this unit goes directly to the node groups, so the entry
        // record is not written a second time.
        ctx->fState = 1;
        ctx->fCurNode = 0;
        ctx->fNodeStep = 1;
    }
    return WriteNodeGroups(self, ctx, w);
}

// ---- Reading -------------------------------------------------------------------------------

THistoryDeserializerProcs* ReaderOf(TDeserializerSink* sink)
{
    return static_cast<THistoryDeserializerProcs*>(sink->fSink);
}

tova_bool NewUnit(TDeserializerSink* sink, void** out_unit)
{
    THistoryDeserializerProcs* procs = ReaderOf(sink);
    TBrowserHistory* self = procs->fHistory;
    THistoryReadCtx* ctx = procs->fContext;
    if (!ctx) {
        // Storing and loading exclude each other, as both depend on the entry list staying as they
        // left it.
        if (self->fFlag & (TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING))
            return tova_false;
        ctx = static_cast<THistoryReadCtx*>(tova_std_memory_zeroalloc(int32_t(sizeof(THistoryReadCtx))));
        if (!ctx)
            return tova_false;
        procs->fContext = ctx;
        // Starts at -1 so that the first entry, counted further down, gets number 0.
        ctx->fEntryIndex = -1;
        self->fFlag |= TOVA_BRHISTORY_DESERIALIZING;
    }
    const tova_pix entry = NewEntry(self);
    // The context and the flag stay set on this failure; THistoryDeserializer_EndUnits clears
    // them.
    if (!entry)
        return tova_false;
    {
        Pin<THistoryEntry> e(&self->fVarBag, entry);
        // The root's first word is written in place, since a type aligned to 4 bytes is pinned
        // without a copy.
        Pin<uint32_t> root(&self->fVarBag, e->fRootNode);
        *root = THISTORYNODE_PANE;
        e->fPrev = ctx->fEntry;
        // Later entries are appended to the one before. The first becomes both head and current,
        // so a loaded history stands on its oldest entry, the one stored with the full tree.
        if (ctx->fEntry) {
            Pin<THistoryEntry> p(&self->fVarBag, ctx->fEntry);
            p->fNext = entry;
        } else {
            e->fCurrent = tova_true;
            self->fHeadEntry = self->fCurrentEntry = entry;
        }
    }
    ++self->fLength;
    ctx->fEntry = entry;
    ++ctx->fEntryIndex;
    // Step 0 is kept until ReadUnit has taken the version information, which stands once before
    // the first unit.
    ctx->fStep = ctx->fStep == 0 ? 0 : 1;
    *out_unit = ctx;
    return tova_true;
}

// The first error sticks: later reads are skipped and give 0, false or nil. A caller can therefore
// read a run of fields and look at err once at the end.
struct Reader {
    TPackedDataReaderOps* r;
    int32_t err = 0;
    int32_t Int()
    {
        int32_t v = 0;
        if (!err)
            err = TDeserializer_ReadInt(r, &v);
        return v;
    }
    tova_bool Bool()
    {
        tova_bool v = tova_false;
        if (!err)
            err = TDeserializer_ReadBool(r, &v);
        return v;
    }
    // Bytes of length 0 are absent.
    TFixedString Fixed()
    {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        if (!err)
            err = TDeserializer_ReadBytes(r, &bytes, &length);
        if (err || length <= 0)
            return tova_handle_nil;
        const TFixedString s = FixedString_NewSS(reinterpret_cast<const char*>(bytes), length);
        if (!s)
            err = TOVA_E_NOMEM;
        return s;
    }
    TString Block(int32_t* out_size)
    {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        *out_size = 0;
        if (!err)
            err = TDeserializer_ReadBytes(r, &bytes, &length);
        if (err || length <= 0)
            return tova_vhandle_nil;
        const TString s = String_NewSS(reinterpret_cast<const char*>(bytes), length);
        if (!s)
            err = TOVA_E_NOMEM;
        *out_size = length;
        return s;
    }
    TString Text(int32_t* out_charset)
    {
        TSerializerValue v{};
        *out_charset = -1;
        if (!err)
            err = r->fReadValue(r, TOVA_SRLZ_TYPE_TEXT, &v);
        // An empty text comes back as nil with charset -1, and so does one that was left out of
        // its unit for its length.
        if (err || v.fLength <= 0)
            return tova_vhandle_nil;
        const TString s = String_NewSS(static_cast<const char*>(v.fPointer), v.fLength);
        if (!s)
            err = TOVA_E_NOMEM;
        *out_charset = v.fCharSet;
        return s;
    }
};

tova_pix NewItemFor(TBrowserHistory* self, int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    const tova_pix item = TVarBag_AddItem(&self->fVarBag, size);
    if (item) {
        // A byte pin works directly on the item, so the whole size can be cleared through it; a
        // copied pin would hold only its own copy. Cleared fields count as empty if the entry is
        // deleted half read.
        Pin<uint8_t> p(&self->fVarBag, item);
        std::memset(&*p, 0, size_t(size));
    }
    return item;
}

int32_t ReadContent(TBrowserHistory* self, tova_pix node, Reader* in)
{
    TVarBag* bag = &self->fVarBag;
    const tova_pix content = NewItemFor(self, int32_t(sizeof(THistoryContentNode)));
    if (!content)
        return TOVA_E_NOMEM;
    {
        Pin<THistoryPaneNode> n(bag, node);
        // The item is tied into the tree before anything is read, so that deleting the tree after
        // an error also finds this content. Forms, inputs and options below are linked first for
        // the same reason.
        n->fContentNode = content;
    }
    {
        // The fields are gathered in a local record and stored even after an error, because the
        // strings already made would otherwise have no owner.
        THistoryContentNode c{};
        c.fMethod = in->Int();
        c.fLoadFlags = uint32_t(in->Int());
        c.fFocusIndex = in->Int();
        c.fScrollY = in->Int();
        c.fScrollX = in->Int();
        c.fURL = in->Fixed();
        c.fURLCharSet = c.fURL ? 0 : -1;
        c.fReferrer = in->Fixed();
        c.fPostData = in->Block(&c.fPostSize);
        c.fPostKind = in->Int();
        Pin<THistoryContentNode> p(bag, content);
        *p = c;
    }
    const int32_t forms = in->Int();
    tova_pix last_form = tova_pix_nil;
    // The error test ends the loop when the unit runs out, however large the stored count is; a
    // negative count makes no forms.
    for (int32_t f = 0; !in->err && f < forms; ++f) {
        const tova_pix form = NewItemFor(self, int32_t(sizeof(THistoryFormValue)));
        if (!form)
            return TOVA_E_NOMEM;
        if (last_form) {
            Pin<THistoryFormValue> p(bag, last_form);
            p->fNext = form;
        } else {
            Pin<THistoryContentNode> c(bag, content);
            c->fFormData = form;
        }
        last_form = form;
        const int32_t inputs = in->Int();
        tova_pix last_input = tova_pix_nil;
        for (int32_t i = 0; !in->err && i < inputs; ++i) {
            const tova_pix input = NewItemFor(self, int32_t(sizeof(THistoryInputValue)));
            if (!input)
                return TOVA_E_NOMEM;
            if (last_input) {
                Pin<THistoryInputValue> p(bag, last_input);
                p->fNext = input;
            } else {
                Pin<THistoryFormValue> p(bag, form);
                p->fInput = input;
            }
            last_input = input;
            const int32_t type = in->Int();
            // The range is checked before the type is stored, since the type decides which member
            // of the union holds the value.
            if (type < 0 || type > TOVA_PAGEINPUT_SELECT) {
                TOVA_ASSERT_MSG(in->err || type <= TOVA_PAGEINPUT_SELECT, "stored input type up to 11");
                return in->err ? in->err : TOVA_E_GENERIC;
            }
            {
                Pin<THistoryInputValue> p(bag, input);
                p->fValueType = type;
            }
            switch (type) {
            case TOVA_PAGEINPUT_TEXT:
            case TOVA_PAGEINPUT_PASSWORD:
            case TOVA_PAGEINPUT_FILE:
            case TOVA_PAGEINPUT_TEXTAREA: {
                int32_t charset;
                // The text is read before the item is pinned, so the pin is held just for the two
                // assignments.
                const TString text = in->Text(&charset);
                Pin<THistoryInputValue> p(bag, input);
                p->u.fText = text;
                p->fExtra = charset;
                break;
            }
            case TOVA_PAGEINPUT_CHECKBOX:
            case TOVA_PAGEINPUT_RADIO: {
                const tova_bool checked = in->Bool();
                Pin<THistoryInputValue> p(bag, input);
                p->u.fChecked = checked;
                break;
            }
            case TOVA_PAGEINPUT_SELECT: {
                const int32_t options = in->Int();
                tova_pix last_option = tova_pix_nil;
                // Each option is appended behind the last, which keeps the stored order.
                for (int32_t o = 0; !in->err && o < options; ++o) {
                    const tova_pix option = NewItemFor(self, int32_t(sizeof(THistoryOptionValue)));
                    if (!option)
                        return TOVA_E_NOMEM;
                    if (last_option) {
                        Pin<THistoryOptionValue> p(bag, last_option);
                        p->fNext = option;
                    } else {
                        Pin<THistoryInputValue> p(bag, input);
                        p->u.fOptions = option;
                    }
                    last_option = option;
                    const tova_bool selected = in->Bool();
                    Pin<THistoryOptionValue> p(bag, option);
                    p->fSelected = selected;
                }
                break;
            }
            default:
                break;
            }
        }
    }
    return in->err;
}

// Reads the node groups of a unit into the entry's root: each pane record
// names its parent by number, which is the node just read or one of its
// ancestors.
int32_t ReadNodes(TBrowserHistory* self, tova_pix root, Reader* in)
{
    TVarBag* bag = &self->fVarBag;
    struct Level {
        tova_pix fNode;
        int32_t fNumber;
    };
    Level stack[64];
    // The path never grows beyond the 64 places of the stack, even if the history allows deeper
    // trees.
    const int32_t max_depth = MaxDepth(self) < 64 ? MaxDepth(self) : 64;
    int32_t depth = 0;
    int32_t number = 0;
    tova_pix node = root;
    for (;;) {
        {
            THistoryPaneNode n{};
            n.fPaneName = in->Fixed();
            n.fScrolling = in->Int();
            n.fMarginWidth = in->Int();
            n.fMarginHeight = in->Int();
            n.fPaneValue = in->Int();
            const tova_bool has_content = in->Bool();
            {
                Pin<THistoryPaneNode> p(bag, node);
                // Only the fields that were read are copied, so the node keeps its links and kind.
                // The copy comes before the error test so that the name belongs to the tree either
                // way.
                p->fPaneName = n.fPaneName;
                p->fScrolling = n.fScrolling;
                p->fMarginWidth = n.fMarginWidth;
                p->fMarginHeight = n.fMarginHeight;
                p->fPaneValue = n.fPaneValue;
            }
            if (in->err)
                return in->err;
            if (has_content)
                if (const int32_t err = ReadContent(self, node, in))
                    return err;
        }
        // Tested before the push, because depth is the index written next.
        if (!(depth < max_depth)) {
            TOVA_ASSERT_MSG(depth < max_depth, "depth < max_depth");
            return TOVA_E_GENERIC;
        }
        stack[depth++] = Level{node, number};
        const int32_t parent = in->Int();
        // The next record begins with its parent's number, so this is the one place where the end
        // of the data is the normal end of the unit. Inside a record it is a failure.
        if (in->err == kE_Eof)
            return TOVA_E_OK;
        if (in->err)
            return in->err;
        // The stack holds the path from the root to the node just read. With 0, 1, 2 on it and
        // parent 0, the numbers 2 and 1 are popped and the new node 3 hangs under the root.
        while (depth > 0 && stack[depth - 1].fNumber != parent)
            --depth;
        if (depth == 0)
            return TOVA_E_GENERIC;  // no ancestor has that number
        const tova_pix child = NewPaneNode(self, 0);
        if (!child)
            return TOVA_E_NOMEM;
        const tova_pix parent_node = stack[depth - 1].fNode;
        tova_pix last = tova_pix_nil;
        {
            Pin<THistoryPaneNode> p(bag, parent_node);
            last = p->fFirstChild;
            if (!last)
                p->fFirstChild = child;
        }
        // The child goes behind its last sibling, as both the node numbers and the pairing in
        // TBrowserHistory_BindSubPaneNodes depend on the order.
        while (last) {
            Pin<THistoryPaneNode> l(bag, last);
            if (!l->fNextSibling) {
                l->fNextSibling = child;
                break;
            }
            last = l->fNextSibling;
        }
        node = child;
        // Counts nodes in the order they arrive, which matches the numbers NodeWithParent gave
        // them when they were written.
        ++number;
    }
}

void ResetEntry(TBrowserHistory* self, tova_pix entry)
{
    tova_pix root;
    {
        Pin<THistoryEntry> e(&self->fVarBag, entry);
        if (e->fURL)
            TFixedString_Delete(e->fURL);
        if (e->fTitle)
            tova_std_vhandle_free(e->fTitle);
        e->fURL = tova_handle_nil;
        e->fTitle = tova_vhandle_nil;
        e->fDiffPaneNode = tova_pix_nil;
        // The tree is taken off the entry first and deleted after the pin has ended.
        root = e->fRootNode;
        e->fRootNode = tova_pix_nil;
    }
    DeleteNodeTree(self, root, tova_false);
    // The entry itself stays in the list and gets an empty root, because the unit is read again
    // into the same entry.
    const tova_pix fresh = NewPaneNode(self, 0);
    Pin<THistoryEntry> e(&self->fVarBag, entry);
    e->fRootNode = fresh;
}

int32_t ReadUnit(TDeserializerSink* sink, void* unit, TPackedDataReaderOps* r)
{
    TBrowserHistory* self = ReaderOf(sink)->fHistory;
    auto* ctx = static_cast<THistoryReadCtx*>(unit);
    TVarBag* bag = &self->fVarBag;
    if (ctx->fStep == 0) {
        TSrlzVerInfo info{};
        (void)r->fGetVerInfo(r, &info);  // read, not checked
        ctx->fStep = 1;
    }
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_BEGIN);
    Reader in{r};
    const int32_t entry_i = in.Int();
    const int32_t node_i = in.Int();
    const TFixedString url = in.Fixed();
    int32_t title_charset;
    const TString title = in.Text(&title_charset);
    tova_pix diff = tova_pix_nil;
    // Both numbers are -1 for an entry that carries its full tree. For entry 2 with the numbers 1
    // and 3, the loop takes one step from the head and node 3 of that tree becomes the place to
    // hang on.
    if (!in.err && entry_i >= 0 && node_i >= 0) {
        TOVA_ASSERT_MSG(entry_i < ctx->fEntryIndex, "entry_i <= i");
        tova_pix e = self->fHeadEntry;
        for (int32_t i = 0; e && i < entry_i; ++i) {
            Pin<THistoryEntry> p(bag, e);
            e = p->fNext;
        }
        // An entry can refer only to one read before it, so its own number or a higher one leaves
        // diff nil and the unit fails.
        if (e && entry_i < ctx->fEntryIndex) {
            Pin<THistoryEntry> p(bag, e);
            diff = NodeAt(self, p->fRootNode, node_i);
        }
        if (!diff)
            in.err = TOVA_E_GENERIC;
    }
    tova_pix root;
    {
        Pin<THistoryEntry> e(bag, ctx->fEntry);
        // URL and title are handed to the entry even after an error, so they are freed along with
        // it.
        e->fURL = url;
        e->fURLCharSet = url ? 0 : -1;
        e->fTitle = title;
        e->fTitleCharSet = title ? title_charset : -1;
        e->fDiffPaneNode = diff;
        root = e->fRootNode;
    }
    // This reads the parent number that opens the root's pane record; ReadNodes goes on with the
    // rest of that record.
    if (!in.err && in.Int() >= 0 && !in.err)
        in.err = TOVA_E_GENERIC;  // the root has no parent
    const int32_t err = in.err ? in.err : ReadNodes(self, root, &in);
    (void)r->fUnitControl(r, err ? TOVA_SRLZ_UNIT_ABANDON : TOVA_SRLZ_UNIT_END);
    ctx->fError = err;
    if (err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP) {
        // The unit is not all in yet: what was made of it goes, and the
        // reader, back at the unit's start, reads it whole next time.
        ResetEntry(self, ctx->fEntry);
        return err;
    }
    // After a lasting failure the entry is left as it is, and EndUnits removes it when the load is
    // abandoned.
    return err == TOVA_E_OK ? TOVA_E_OK : err == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
}

void EndUnits(TDeserializerSink* sink, void*, int32_t status)
{
    THistoryDeserializerProcs* procs = ReaderOf(sink);
    TBrowserHistory* self = procs->fHistory;
    THistoryReadCtx* ctx = procs->fContext;
    if (!ctx)
        return;
    // Only the entry last begun is dropped; the ones before it remain as a shorter history.
    if (status == TOVA_DESERIALIZER_END_ABANDONED && ctx->fEntry)
        UnlinkAndDeleteEntry(self, ctx->fEntry);
    procs->fContext = nullptr;
    tova_std_memory_free(ctx);
    // Cleared before the contents are loaded, so that the history takes moves again from this
    // point.
    self->fFlag &= ~TOVA_BRHISTORY_DESERIALIZING;
    if (!self->fCurrentEntry)
        return;
    tova_pix root;
    {
        Pin<THistoryEntry> e(&self->fVarBag, self->fCurrentEntry);
        root = e->fRootNode;
    }
    {
        Pin<THistoryPaneNode> n(&self->fVarBag, root);
        // WalkLoadable hands over only nodes that have a pane, so without this binding the loaded
        // root would not be opened.
        n->fPane = self->fWindow->fRootPane;
    }
    LoadTree(self, root);
}

}  // namespace

void THistorySerializer_EndUnits(THistorySerializerProcs* procs)
{
    // Ends a save that was broken off before its last unit. After a complete one fContext is
    // already nil and nothing happens.
    if (THistoryWriteCtx* ctx = procs->fContext) {
        procs->fContext = nullptr;
        EndWriting(procs->fHistory, ctx);
    }
}

void THistoryDeserializer_EndUnits(THistoryDeserializerProcs* procs)
{
    // A load that is still open counts as abandoned, so its last entry is removed; once EndUnits
    // has run, this does nothing.
    if (procs->fContext)
        EndUnits(&procs->fSink, nullptr, TOVA_DESERIALIZER_END_ABANDONED);
}

void TBrowserHistory_SerializerProcs(TBrowserHistory* self, THistorySerializerProcs* out)
{
    *out = THistorySerializerProcs{};
    // The record points to itself, and the procedures find the history through that pointer, so it
    // must stay at this address until the save has ended.
    out->fSource.fSource = out;
    out->fSource.fGetVerInfo = GetInfo;
    out->fSource.fNextUnit = NextUnit;
    out->fSource.fFreeUnit = FreeUnit;
    out->fSource.fWriteUnit = WriteUnit;
    out->fHistory = self;
}

void TBrowserHistory_DeserializerProcs(TBrowserHistory* self, THistoryDeserializerProcs* out)
{
    *out = THistoryDeserializerProcs{};
    // As with the serializer, the sink refers to the record that holds it, so the record must not
    // be moved during a load.
    out->fSink.fSink = out;
    out->fSink.fNewUnit = NewUnit;
    out->fSink.fReadUnit = ReadUnit;
    out->fSink.fEndUnit = EndUnits;
    out->fHistory = self;
}

}  // namespace tova2
