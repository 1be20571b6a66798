// Page maker: base start and progress, HTML item sizes and the second HTML kind.
#include "tova/libwww/layout/tova_pmaker.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// Elements by the number of page-maker words they carry beyond the style match.
// Every element item is sized here, so a name is compared only with the names
// of its length (the table is in order of length).
struct ExtraWordsName {
    // Spelled in lower case, because ExtraWords tests the first letter of an entry against a
    // lowered letter of the markup name.
    const char* fName;
    int32_t fLength;
    int32_t fWords;
};
// MakeExtraWordsIndex walks these rows with one cursor that only moves forward, so a row placed
// after a longer name would fall outside the range of its length and not be found. An element
// without a row gets no extra words.
constexpr ExtraWordsName kExtraWords[] = {
    {"ol", 2, 1},       {"ul", 2, 1},       {"dir", 3, 1},      {"img", 3, 1},      {"body", 4, 1},
    {"form", 4, 1},     {"link", 4, 1},     {"menu", 4, 1},     {"embed", 5, 1},    {"frame", 5, 1},
    {"input", 5, 2},    {"style", 5, 1},    {"applet", 6, 2},   {"button", 6, 2},   {"iframe", 6, 1},
    {"object", 6, 2},   {"option", 6, 2},   {"script", 6, 3},   {"select", 6, 2},   {"bgsound", 7, 1},
    {"frameset", 8, 1}, {"optgroup", 8, 2}, {"textarea", 8, 2},
};
// Must equal the greatest fLength in the table. ExtraWords answers 0 for a longer name without
// looking, so a longer row needs this raised as well.
constexpr int32_t kLongestExtraWordsName = 8;
constexpr int32_t kWord = int32_t(sizeof(uintptr_t));

// The first entry of each name length (one past the longest: the table's end).
struct ExtraWordsIndex {
    // Ten slots for lengths 0 to 8 plus one more: the names of length n lie from fFirst[n] up to,
    // but not including, fFirst[n + 1], and slot 9 closes the range of length 8.
    int32_t fFirst[kLongestExtraWordsName + 2];
};
// Runs at compile time. With the rows above, fFirst[2] is 0 (ol), fFirst[3] is 2 (dir), fFirst[4]
// is 4 (body), fFirst[5] is 8 (embed), and fFirst[9] is 23, the row count.
constexpr ExtraWordsIndex MakeExtraWordsIndex()
{
    ExtraWordsIndex index{};
    int32_t at = 0;
    for (int32_t length = 0; length <= kLongestExtraWordsName + 1; ++length) {
        // Stops at the first row that is at least this long, so a length with no names, such as 1,
        // gets the same start as the next length and an empty range.
        while (at < int32_t(sizeof(kExtraWords) / sizeof(kExtraWords[0])) && kExtraWords[at].fLength < length)
            ++at;
        index.fFirst[length] = at;
    }
    return index;
}
constexpr ExtraWordsIndex kExtraWordsIndex = MakeExtraWordsIndex();

// Counts only the words beyond the style match; THTMLPageMaker_ItemDataSize adds that one itself.
int32_t ExtraWords(const TMarkupName* name)
{
    const char* text = nullptr;
    int32_t length = 0;
    if (name == nullptr || !TMarkupName_LockString(name, TOVA_MARKUPNAME_ELEMENT, &text, &length))
        return 0;
    int32_t extra = 0;
    // Keeps both index reads inside fFirst: length + 1 is at most 9. An empty name is kept out
    // too, since text[0] is read next.
    if (length > 0 && length <= kLongestExtraWordsName) {
        // The cast to uint8_t keeps bytes above 127 from becoming negative table indexes.
        const char first = char(tova_tolower_table[uint8_t(text[0])]);
        for (int32_t i = kExtraWordsIndex.fFirst[length]; i < kExtraWordsIndex.fFirst[length + 1]; ++i) {
            const ExtraWordsName& entry = kExtraWords[i];
            if (entry.fName[0] == first && tova_ss_istreq_ss(text, length, entry.fName, entry.fLength)) {
                extra = entry.fWords;
                // Leaves the loop rather than the function, so that the name is still unlocked
                // below.
                break;
            }
        }
    }
    TMarkupName_UnlockString(name, TOVA_MARKUPNAME_ELEMENT);
    return extra;
}

}  // namespace

// The class comes from the kind, so one start procedure serves every kind that differs only in
// fClass.
tova_bool THTMLPageMaker_StartForDocument(const TPageMakerKind* kind, void* netdoc, TPageMaker* page_maker, void* pane)
{
    return page_maker ? TPageMaker_Initialize(page_maker, kind->fClass, netdoc, pane) : tova_false;
}

// Must run before the slots are filled, as it wipes the whole record. A slot left nil is how the
// base operations recognise an operation the class lacks.
void PageMaker_Initialize(TPageMakerClass* cls) { memset(cls, 0, sizeof(*cls)); }

int32_t TPageMaker_VetLoad(TPageMaker* self, const TPageMakerClass* cls, void* pane, TContentRequest* request,
                           const TRequestOrigin* origin, tova_bool* out_approved)
{
    *out_approved = tova_true;
    // The bound class goes before `cls`, which is used when there is no instance or when the
    // instance is unbound, as after TPageMaker_Tidy.
    const TPageMakerClass* klass = self && self->fClass ? self->fClass : cls;
    if (!klass || !klass->fLoaderHook)
        return 0;
    // `self` may be nil here, so a hook has to work from the pane and the request alone in that
    // case.
    return klass->fLoaderHook(self, pane, request, origin, out_approved);
}

tova_bool TPageMaker_Initialize(TPageMaker* self, const TPageMakerClass* cls, void* netdoc, void* pane)
{
    // The binding is stored before fStart runs, because the slot receives only `self` and finds
    // its document and pane there.
    self->fClass = cls;
    self->fNetDoc = netdoc;
    self->fPane = pane;
    self->fState = 0;
    // No class, or a class without a start slot, counts as started, and the binding stays.
    if (cls == nullptr || cls->fStart == nullptr || cls->fStart(self))
        return tova_true;
    // Reset runs while document and pane are still bound, and has to cope with an instance that
    // fStart left half made.
    if (cls->fReset)
        cls->fReset(self);
    self->fClass = nullptr;
    self->fNetDoc = nullptr;
    self->fPane = nullptr;
    return tova_false;
}

int32_t TPageMaker_Progress(TPageMaker* self)
{
    // An unbound instance answers 1 (done), so a caller that steps until the page is finished
    // comes to an end.
    if (self->fClass == nullptr || self->fClass->fProgress == nullptr)
        return 1;
    // A progress step may re-enter through a script or a mutation, also one of
    // another pane of the browser (a frame's document changed by a script):
    // the inner call waits for a step of its own.
    TBrowser* browser = TBrowserPane_Browser(static_cast<const TBrowserPane*>(self->fPane));
    // The instance's own flag still guards a page maker whose pane gives no browser; the browser's
    // flag extends the guard to its other panes.
    if ((self->fState & TOVA_PAGEMAKER_IN_PROGRESS) ||
        (browser && (browser->fBrowserFlag & TOVA_BROWSER_IN_PMAKERPROGRESS)))
        return 0;
    self->fState |= TOVA_PAGEMAKER_IN_PROGRESS;
    if (browser)
        browser->fBrowserFlag |= TOVA_BROWSER_IN_PMAKERPROGRESS;
    // Both flags have to be set before this call and cleared after it. One left set would make
    // later steps answer 0 without making anything.
    const int32_t result = self->fClass->fProgress(self);
    if (browser)
        browser->fBrowserFlag &= ~uint32_t(TOVA_BROWSER_IN_PMAKERPROGRESS);
    self->fState &= ~uint32_t(TOVA_PAGEMAKER_IN_PROGRESS);
    // The state is read after the step, so a failure that happens during the step also overrides
    // its result.
    const auto* doc = static_cast<const TNetDoc*>(self->fNetDoc);
    // A page made to the end of a document that failed (its parse or its
    // transformation ran out of memory) is made only in part.
    if (doc && TNetDoc_State(doc) == TOVA_NETDOC_STATE_FAILED)
        return TOVA_NETDOC_STATE_FAILED;
    return result;
}

// Leaves the class bound, unlike TPageMaker_Tidy: a later TPageMaker_Progress still reaches the
// class, which must remember by itself that it was stopped.
void TPageMaker_Stop(TPageMaker* self)
{
    if (self->fClass && self->fClass->fStop)
        self->fClass->fStop(self);
}

void TPageMaker_Tidy(TPageMaker* self)
{
    // The class is dropped only after its reset, and a second call finds no class and does
    // nothing. Document and pane pointers keep their values.
    if (self->fClass && self->fClass->fReset)
        self->fClass->fReset(self);
    // Unbound: later steps of a page that went count as finished.
    self->fClass = nullptr;
}

int32_t TPageMaker_NotifyDeleteItem(TPageMaker* self, tova_pix item)
{
    if (self->fClass == nullptr || self->fClass->fItemDeleted == nullptr)
        return TOVA_E_GENERIC;
    return self->fClass->fItemDeleted(self, item);
}

int32_t TPageMaker_FragmentParsed(TPageMaker* self, tova_pix item, int32_t mode, tova_pix last_new, void* owner,
                               const TRequestOrigin* origin, tova_bool in_script_progress)
{
    if (!TPageMaker_HasRangeParsed(self))
        return TOVA_E_GENERIC;
    // Called without the macro used further down, since TPageMaker_HasRangeParsed has just proved
    // both pointers.
    const int32_t result = self->fClass->fRangeParsed(self, item, mode, last_new, owner, origin);
    // The step's answer is dropped, so the caller learns only how the range parse went.
    if (result == 0 && in_script_progress)
        (void)TPageMaker_Progress(self);
    return result;
}

tova_bool TPageMaker_HasRangeParsed(const TPageMaker* self)
{
    return self->fClass != nullptr && self->fClass->fRangeParsed != nullptr;
}

namespace {

// After a structural change the page maker catches up at once.
int32_t ThenProgress(TPageMaker* self, int32_t result)
{
    // A refused change triggers no step. When the change comes from inside a running step, this
    // call returns 0 at once and the running step carries on.
    if (result == 0)
        (void)TPageMaker_Progress(self);
    return result;
}

}  // namespace

// A missing structural operation is an error; a missing notice or query is no objection.
#define TOVA_PAGEMAKER_CALL(slot, missing, ...) \
    (self->fClass == nullptr || self->fClass->slot == nullptr ? (missing) : self->fClass->slot(self, __VA_ARGS__))

int32_t TPageMaker_NotifyChainChild(TPageMaker* self, tova_pix parent, tova_pix before, tova_pix item)
{
    return TOVA_PAGEMAKER_CALL(fItemMoved, TOVA_E_GENERIC, parent, before, item);
}

int32_t TPageMaker_NotifyUnchainItem(TPageMaker* self, tova_pix item)
{
    return TOVA_PAGEMAKER_CALL(fItemDetached, TOVA_E_GENERIC, item);
}

int32_t TPageMaker_NodeInserted(TPageMaker* self, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                                 int32_t origin)
{
    // The slot call is an argument, so it has finished before ThenProgress starts the step, which
    // therefore works on the change already recorded.
    return ThenProgress(self, TOVA_PAGEMAKER_CALL(fNodesInserted, TOVA_E_GENERIC, parent, before, first, last, origin));
}

int32_t TPageMaker_NodeReplaced(TPageMaker* self, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                                 int32_t origin)
{
    return ThenProgress(self, TOVA_PAGEMAKER_CALL(fNodesReplaced, TOVA_E_GENERIC, parent, first, last, old_item, origin));
}

int32_t TPageMaker_ElementInsertedAdjacent(TPageMaker* self, tova_pix item, int32_t position, tova_pix first, tova_pix last,
                                    int32_t origin)
{
    return ThenProgress(self,
                        TOVA_PAGEMAKER_CALL(fAdjacentInserted, TOVA_E_GENERIC, item, position, first, last, origin));
}

int32_t TPageMaker_NodeRemoved(TPageMaker* self, tova_pix parent, tova_pix first, tova_pix last, int32_t origin)
{
    return ThenProgress(self, TOVA_PAGEMAKER_CALL(fNodesRemoved, TOVA_E_GENERIC, parent, first, last, origin));
}

int32_t TPageMaker_AttributeChanging(TPageMaker* self, tova_pix element, const TMarkupName* attribute,
                                  uint32_t* out_category)
{
    // Without the slot `out_category` is not written, so a caller must look at the result before
    // reading it.
    return TOVA_PAGEMAKER_CALL(fAttrWillChange, TOVA_E_NOTSUPPORTED, element, attribute, out_category);
}

int32_t TPageMaker_AttributeChanged(TPageMaker* self, tova_pix element, const TMarkupName* attribute, const char* value,
                               int32_t length, int32_t origin)
{
    // No step follows here, unlike the structural changes above; the new value shows when the page
    // maker is next stepped.
    return TOVA_PAGEMAKER_CALL(fAttrChanged, 0, element, attribute, value, length, origin);
}

int32_t TPageMaker_NodeCreated(TPageMaker* self, tova_pix element)
{
    return TOVA_PAGEMAKER_CALL(fElementCreated, 0, element);
}

int32_t TPageMaker_RequestRestyle(TPageMaker* self, tova_pix element, uint32_t flags)
{
    return TOVA_PAGEMAKER_CALL(fRequestRestyle, TOVA_E_GENERIC, element, flags);
}

int32_t TPageMaker_TextReplaced(TPageMaker* self, tova_pix item, int32_t offset, int32_t length, int32_t shift,
                                int32_t origin)
{
    return TOVA_PAGEMAKER_CALL(fTextReplaced, 0, item, offset, length, shift, origin);
}

int32_t TPageMaker_TextAppended(TPageMaker* self, tova_pix item, int32_t offset, int32_t length,
                                int32_t previous_offset, int32_t previous_length)
{
    return TOVA_PAGEMAKER_CALL(fTextAppended, 0, item, offset, length, previous_offset, previous_length);
}

tova_bool TPageMaker_IsMutationRequester(TPageMaker* self, tova_pix item)
{
    return TOVA_PAGEMAKER_CALL(fIsMutationPending, tova_false, item);
}

tova_bool TPageMaker_IsInPendingMutation(TPageMaker* self, tova_pix item)
{
    return TOVA_PAGEMAKER_CALL(fIsInMutationRange, tova_false, item);
}

tova_bool TPageMaker_IsInPendingChange(TPageMaker* self, tova_pix item)
{
    // Goes to fIsInPartialRange, while TPageMaker_IsInPendingMutation asks fIsInMutationRange; the
    // names do not match one to one.
    return TOVA_PAGEMAKER_CALL(fIsInPartialRange, tova_false, item);
}

int32_t TPageMaker_RewindState(TPageMaker* self, uint32_t tree_flags, tova_pix last_kept, tova_bool kept_is_parent)
{
    return TOVA_PAGEMAKER_CALL(fRewindState, 0, tree_flags, last_kept, kept_is_parent);
}

#undef TOVA_PAGEMAKER_CALL

int32_t THTMLPageMaker_ItemDataSize(int32_t type_id, const TMarkupName* name, int32_t base_size)
{
    // With 8-byte words an img takes base_size + 16, a script base_size + 32, a plain element or a
    // text base_size + 8. A page maker that stores another word on an element needs its row in
    // kExtraWords changed too, or it would write past the item.
    switch (type_id) {
    case TOVA_OUTLINE_TYPEID_ELEMENT:
    case TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT:
        return base_size + kWord * (1 + ExtraWords(name));
    case TOVA_OUTLINE_TYPEID_TEXT:
    case TOVA_OUTLINE_TYPEID_CDATASECTION:
        return base_size + kWord;
    default:
        return base_size;
    }
}

void HTMLPageMakerKind_Init(TPageMakerKind* kind, const TPageMakerClass* cls)
{
    kind->fStartProc = THTMLPageMaker_StartForDocument;
    kind->fItemSizeProc = THTMLPageMaker_ItemDataSize;
    // Only the pointer is kept, so the class record must outlive the kind.
    kind->fClass = cls;
}
