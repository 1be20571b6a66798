// The extension-file tree, its element table and the reader.
#include "tova_ddext.h"

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/reader/tova_tokenizer_xxml.h"
#include "tova/libxml/sax/tova_xmlreader.h"

namespace tova2 {

namespace {

// Builds a tree of elements and texts from an extension file, checks it, and offers calls that
// look up, add and remove nodes. TDDExtTree_Read drives an XML reader whose OpenTag, Characters
// and CloseTag handlers share one TReading and grow the tree at its current node; elements are
// checked as they close. After parsing, the media record is checked and Normalise tidies the
// numbered marks and bookmarks. Text nodes own their strings, so nodes must leave through
// TDDExtTree_Remove or TDDExtTree_Tidy, and TDDExtTree_Init must come first.
struct TNode {
    int32_t fKind;
    int32_t fID;   // of an element, -1 otherwise
    TString fText;  // of a text
};

// sizeof counts the closing zero, hence the - 1. A limit of 0 means that the text length is not
// limited.
#define E(name, id, limit) {name, int32_t(sizeof(name) - 1), id, limit}
}  // namespace

// Rows must stay in id order, because kElements[id] reads them by index. The last figure is the
// most bytes of text an element may hold: a type of 64 bytes is kept, one of 65 is dropped when it
// closes.
constexpr TDDExtElement kTova2DDExtElements[TOVA_TOKEN_PDEELEM_ENUMS] = {
    E("media", 0, 0),         E("type", 1, 64),       E("size", 2, 16),      E("objectURI", 3, 1024),
    E("DDVersion", 4, 0),     E("Name", 5, 128),      E("description", 6, 0), E("vendor", 7, 0),
    E("infoURL", 8, 0),       E("iconURL", 9, 0),     E("extension", 10, 0), E("complete", 11, 5),
    E("checksum", 12, 20),    E("lastpage", 13, 4),   E("last-modified", 14, 128), E("bookmarks", 15, 0),
    E("bookmark", 16, 0),     E("number", 17, 2),     E("title", 18, 128),   E("page", 19, 4),
    E("x", 20, 10),           E("y", 21, 10),         E("rate", 22, 5),      E("rotation", 23, 3),
    E("origin", 24, 11),      E("marks", 25, 0),      E("mark", 26, 0),      E("class", 27, 2),
};
#undef E

namespace {

const TDDExtElement* const kElements = kTova2DDExtElements;

// What an element needs among its children when it closes.
struct TRequired {
    int32_t fElement;
    int32_t fChildren[5];
    int32_t fCount;
};
// An element without a row here has no required children. A missing child of media or extension
// ends the read, while a bookmark or mark that lacks one is only dropped.
constexpr TRequired kRequired[] = {
    {TOVA_PDEELEM_MEDIA,
     {TOVA_PDEELEM_NAME, TOVA_PDEELEM_SIZE, TOVA_PDEELEM_OBJECTURI, TOVA_PDEELEM_TYPE, TOVA_PDEELEM_EXTENSION},
     5},
    {TOVA_PDEELEM_EXTENSION, {TOVA_PDEELEM_CHECKSUM}, 1},
    {TOVA_PDEELEM_BOOKMARK, {TOVA_PDEELEM_NUMBER, TOVA_PDEELEM_PAGE}, 2},
    {TOVA_PDEELEM_MARK, {TOVA_PDEELEM_NUMBER, TOVA_PDEELEM_PAGE, TOVA_PDEELEM_X, TOVA_PDEELEM_Y}, 4},
};

// Copies the record out, so no caller holds a pointer into the tree while nodes are added or
// removed. The fText in the copy is still the tree's own string, not a second one.
TNode NodeOf(TDDExtTree* tree, tova_pix pix)
{
    TNode node{};
    tova_mem_copy(&node, TTree_LockItem(&tree->fTree, pix), int32_t(sizeof node));
    TTree_UnlockItem(&tree->fTree, pix);
    return node;
}

// The node is linked as the last child, which keeps document order. On failure nothing is linked,
// and a text in node still belongs to the caller.
tova_pix NewNode(TDDExtTree* tree, tova_pix parent, const TNode& node)
{
    const tova_pix pix = TTree_AddNode(&tree->fTree, int32_t(sizeof node));
    if (!pix) return tova_pix_nil;
    tova_mem_copy(TTree_LockItem(&tree->fTree, pix), &node, int32_t(sizeof node));
    TTree_UnlockItem(&tree->fTree, pix);
    TTree_ChainChildBefore(&tree->fTree, parent, tova_pix_nil, pix);
    return pix;
}

// Frees the texts of a subtree (the nodes go with TTree_Remove).
void FreeTexts(TDDExtTree* tree, tova_pix pix)
{
    // The freed handles stay in the nodes, so the nodes must be removed, or the whole tree
    // released, straight afterwards.
    const TNode node = NodeOf(tree, pix);
    if (node.fKind == TOVA_DDEXT_KIND_TEXT && node.fText) tova_std_vhandle_free(node.fText);
    for (tova_pix c = TTree_FirstChild(&tree->fTree, pix); c; c = TTree_Next(&tree->fTree, c)) FreeTexts(tree, c);
}

bool IsElement(TDDExtTree* tree, tova_pix pix, int32_t id)
{
    const TNode node = NodeOf(tree, pix);
    return node.fKind == TOVA_DDEXT_KIND_ELEMENT && node.fID == id;
}

// The joined length of the node's texts and whether every byte is below 0x80.
int32_t TextLength(TDDExtTree* tree, tova_pix pix, bool* out_plain)
{
    // Only direct text children count, not the text of nested elements. An element without text
    // has length 0 and counts as plain.
    int32_t total = 0;
    *out_plain = true;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, pix); c; c = TTree_Next(&tree->fTree, c)) {
        const TNode node = NodeOf(tree, c);
        if (node.fKind != TOVA_DDEXT_KIND_TEXT || !node.fText) continue;
        const int32_t n = TString_Length(node.fText);
        const auto* bytes = static_cast<const uint8_t*>(tova_std_vhandle_lock(node.fText));
        for (int32_t i = 0; i < n; ++i)
            if (bytes[i] >= 0x80) *out_plain = false;
        tova_std_vhandle_unlock(node.fText);
        total += n;
    }
    return total;
}

// 0 with the value, -5 not wholly a decimal number.
int32_t ParseNumber(const char* text, int32_t length, int32_t* out_value)
{
    const char* rest = nullptr;
    int32_t rest_length = 0;
    tova_bool overflow = tova_false;
    const char* digits = text;
    int32_t digits_length = length;
    tova_ss_skip_white(&digits, &digits_length);
    // Blank text is turned away before parsing, as it holds no digits.
    if (digits_length <= 0) return TOVA_E_NOTFOUND;
    const int32_t value = tova_ss_parse_long(text, length, &rest, &rest_length, 10, &overflow);
    // The whole text has to be used up: "12a" leaves a byte over and is refused. The value is
    // written only on success.
    if (overflow || rest_length != 0 || rest == digits) return TOVA_E_NOTFOUND;
    *out_value = value;
    return TOVA_E_OK;
}

bool NumberBreaksRule(int32_t id, int32_t value)
{
    // Applied to numbers written through TDDExtTree_AddElementNumber; numbers parsed from a file
    // do not pass here. A rotation of 90 is accepted and 45 is not. Elements not listed, such as x
    // and y, take any value, negative ones included.
    switch (id) {
    case TOVA_PDEELEM_SIZE:
    case TOVA_PDEELEM_CHECKSUM: return value < 0;
    case TOVA_PDEELEM_LASTPAGE:
    case TOVA_PDEELEM_NUMBER:
    case TOVA_PDEELEM_PAGE:
    case TOVA_PDEELEM_RATE:
    case TOVA_PDEELEM_CLASS: return value < 1;
    case TOVA_PDEELEM_ROTATION: return value != 0 && value != 90 && value != 180 && value != 270;
    default: return false;
    }
}

// Asked when the element closes, after its children have closed. A child dropped at its own close
// counts as missing: an objectURI of 1025 bytes is removed, and then its media fails.
bool HasRequired(TDDExtTree* tree, tova_pix pix, int32_t id)
{
    for (const TRequired& r : kRequired) {
        if (r.fElement != id) continue;
        for (int32_t i = 0; i < r.fCount; ++i)
            if (!TDDExtTree_FindChild(tree, pix, r.fChildren[i])) return false;
    }
    return true;
}

// ---- The reader's handler ---------------------------------------------------------------

struct TReading {
    TDDExtTree* fTree;
    // The open element that receives new nodes. It starts at the root and is back there once every
    // element has closed.
    tova_pix fCurrent;
    char fSkipped[64];  // the foreign element being skipped, with its nesting
    int32_t fSkippedLength;  // -1 while nothing is skipped
    // How many elements of the skipped name are open inside the skipped one.
    int32_t fSkipDepth;
};

TReading* R(void* user) { return static_cast<TReading*>(user); }

bool IsSkipped(const TReading* r, const char* name, int32_t length)
{
    return r->fSkippedLength >= 0 && tova_ss_equal_ss(r->fSkipped, r->fSkippedLength, name, length);
}

// A result of 0 lets the parse go on, 3 reports lack of memory, and CloseTag adds 6 for a
// structure that is not accepted.
int32_t OpenTag(void* user, TFixedString, const char*, int32_t, const char* name, int32_t length, TXMLAttributes*)
{
    TReading* r = R(user);
    if (r->fSkippedLength >= 0) {
        tovaDebugPrintfPeer("skip open tag: %.*s\n", length, name);
        // Only the skipped name itself is counted; other tags inside are passed over without
        // matching their opens and closes.
        if (IsSkipped(r, name, length)) ++r->fSkipDepth;
        return 0;
    }
    const TDDExtElement* entry = TDDExtElement_Lookup(name, length);
    if (!entry) {
        tovaDebugPrintfPeer("unknown open tag: %.*s\n", length, name);
        // A name too long to keep cannot be matched at its close: the rest is
        // skipped to the end, as any unknown close tag would stop it anyway.
        r->fSkippedLength = length <= int32_t(sizeof r->fSkipped) ? length : int32_t(sizeof r->fSkipped);
        tova_mem_copy(r->fSkipped, name, r->fSkippedLength);
        r->fSkipDepth = 0;
        return 0;
    }
    // A known element is accepted under whatever is open. What it must contain is tested when it
    // closes.
    const tova_pix pix = TDDExtTree_AddElement(r->fTree, r->fCurrent, entry);
    if (!pix) return 3;
    r->fCurrent = pix;
    return 0;
}

int32_t Characters(void* user, const char* text, int32_t start, int32_t length)
{
    TReading* r = R(user);
    if (r->fSkippedLength >= 0) {
        tovaDebugPrintfPeer("skip chracters: %.*s\n", length, text + start);
        return 0;
    }
    // Text that arrives in several calls becomes several nodes; TextLength and
    // TDDExtTree_ChildText put them together again.
    return TDDExtTree_AddText(r->fTree, r->fCurrent, text + start, length) ? 0 : 3;
}

// The parent of a closed element; the element itself may be gone.
int32_t CloseElement(TReading* r, tova_pix pix, int32_t id)
{
    TDDExtTree* tree = r->fTree;
    // Read before any removal below, because a removed node can no longer give its parent.
    const tova_pix parent = TTree_Parent(&tree->fTree, pix);
    r->fCurrent = parent;
    bool plain = true;
    const int32_t length = TextLength(tree, pix, &plain);
    const int32_t limit = kElements[id].fTextLimit;
    // The address and the name must also be plain ASCII; other elements may carry higher bytes.
    bool breaks = (limit > 0 && length > limit) ||
                  (!plain && (id == TOVA_PDEELEM_OBJECTURI || id == TOVA_PDEELEM_NAME));
    // A rate outside 1 to 1000 breaks the rule. Text that is not a number does not, so such an
    // element stays in the tree.
    if (!breaks && id == TOVA_PDEELEM_RATE) {
        int32_t rate = 0;
        const int32_t got = TDDExtTree_ChildNumber(tree, pix, &rate);
        if (got == TOVA_E_NOMEM) return 3;
        breaks = got == TOVA_E_OK && (rate < 1 || rate > 1000);
    }
    // A broken rule costs only this element. The parse goes on, and the parent later sees the
    // child as missing.
    if (breaks) {
        TDDExtTree_Remove(tree, pix);
        return 0;
    }
    if (!HasRequired(tree, pix, id)) {
        if (id != TOVA_PDEELEM_BOOKMARK && id != TOVA_PDEELEM_MARK) return 6;
        int32_t number = 0;
        const tova_pix n = TDDExtTree_FindChild(tree, pix, TOVA_PDEELEM_NUMBER);
        const int32_t got = n ? TDDExtTree_ChildNumber(tree, n, &number) : TOVA_E_NOTFOUND;
        if (got == TOVA_E_NOMEM) return 3;
        // The number of a dropped entry is remembered so that NormaliseEntries can move later
        // entries down over the gap. Without a usable number there is nothing to remember.
        if (got == TOVA_E_OK && number >= 1 && number <= TOVA_DDEXT_NUMBER_MAXVALUE) {
            TOpaqueList* list = id == TOVA_PDEELEM_MARK ? &tree->fRemovedMarks : &tree->fRemovedBookmarks;
            if (!TOpaqueList_AddAfter(list, TList_LastItem(list), uint32_t(number))) return 3;
        }
        TDDExtTree_Remove(tree, pix);
        return 0;
    }
    // Of several siblings with the same id the first wins and this later one goes, for example a
    // second size in a media. Bookmarks and marks may repeat.
    if (id != TOVA_PDEELEM_BOOKMARK && id != TOVA_PDEELEM_MARK) {
        for (tova_pix s = TTree_Prev(&tree->fTree, pix); s; s = TTree_Prev(&tree->fTree, s))
            if (IsElement(tree, s, id)) {
                TDDExtTree_Remove(tree, pix);
                break;
            }
    }
    return 0;
}

int32_t CloseTag(void* user, TFixedString, const char*, int32_t, const char* name, int32_t length)
{
    TReading* r = R(user);
    if (r->fSkippedLength >= 0) {
        // The depth drops only when the name matches. With the skipped name nested once, the first
        // close takes the depth from 1 to 0, and the second, finding 0, ends the skip.
        if (IsSkipped(r, name, length) && r->fSkipDepth-- == 0) {
            r->fSkippedLength = -1;
        } else {
            tovaDebugPrintfPeer("skip close tag: %.*s\n", length, name);
        }
        return 0;
    }
    const TDDExtElement* entry = TDDExtElement_Lookup(name, length);
    if (!entry) {
        tovaDebugPrintfPeer("unknown close tag: %.*s\n", length, name);
        return 6;
    }
    // The close tag has to belong to the innermost open element, and the root has no tag that
    // could close it.
    if (r->fCurrent == r->fTree->fRootPix || !IsElement(r->fTree, r->fCurrent, entry->fID)) return 6;
    return CloseElement(r, r->fCurrent, entry->fID);
}

// ---- Normalising ------------------------------------------------------------------------

bool ObjectURIAllowed(TDDExtTree* tree, tova_pix media, const URLSchemeInfo* registry, bool local, int32_t* out_error)
{
    *out_error = TOVA_E_GENERIC;
    const tova_pix uri = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_OBJECTURI);
    if (!uri) return false;
    const TString text = TDDExtTree_ChildText(tree, uri);
    if (!text) {
        *out_error = TOVA_E_NOMEM;
        return false;
    }
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const int32_t length = TString_Length(text);
    URLStringSpans spans{};
    URLString_SplitParts(bytes, length, &spans);
    const URLStringSpan& scheme = spans.fSpan[TOVA_URLSPAN_SCHEME];
    bool ok = scheme.fLength > 0 && spans.fSpan[TOVA_URLSPAN_PATH].fLength > 0;
    // A local read needs only a scheme and a path. Otherwise the address also needs an authority
    // and a scheme that the registry knows.
    if (ok && !(local && tova_ss_iequal_ss(scheme.fText, scheme.fLength, "ext:", 4)) && !local) {
        ok = spans.fSpan[TOVA_URLSPAN_AUTHORITY].fLength > 0 &&
             URLSchemeInfo_IDByName(registry, scheme.fText, scheme.fLength) >= 0;
    }
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    return ok;
}

// Rewrites an entry's number: the old element goes, a new one is its last child.
int32_t Renumber(TDDExtTree* tree, tova_pix entry, int32_t number)
{
    const tova_pix old = TDDExtTree_FindChild(tree, entry, TOVA_PDEELEM_NUMBER);
    TOVA_ASSERT(old != tova_pix_nil);
    if (!old) return TOVA_E_NOTFOUND;
    // The new number goes in before the old one is removed, so a failed add leaves the entry as it
    // was. Until that removal TDDExtTree_FindChild still answers with the old one, which comes
    // first.
    const int32_t added = TDDExtTree_AddElementNumber(tree, entry, TDDExtElement_Of(TOVA_PDEELEM_NUMBER), number);
    TOVA_ASSERT(added == TOVA_E_OK);
    if (added == TOVA_E_OK) TDDExtTree_Remove(tree, old);
    return added;
}

int32_t NormaliseEntries(TDDExtTree* tree, tova_pix list, int32_t id, TOpaqueList* removed)
{
    if (!list) return TOVA_E_OK;
    // Indexed by entry number. Slot 0 stays false because numbers begin at 1.
    bool used[TOVA_DDEXT_NUMBER_MAXVALUE + 1] = {};
    tova_pix e = TTree_FirstChild(&tree->fTree, list);
    while (e) {
        const tova_pix next = TTree_Next(&tree->fTree, e);
        // Text between the entries is stepped over and stays in the tree.
        if (!IsElement(tree, e, id)) {
            e = next;
            continue;
        }
        int32_t read;
        if (id == TOVA_PDEELEM_MARK) {
            TDDExtMarkRecord mark{};
            read = TDDExtTree_ReadMarkRecord(tree, e, &mark);
            // For a mark only a not-found result drops the entry here; any other goes on to the
            // number check below.
            if (read == TOVA_E_NOTFOUND) {
                TDDExtTree_Remove(tree, e);
                e = next;
                continue;
            }
        } else {
            TDDExtBookmarkRecord bookmark{};
            read = TDDExtTree_ReadBookmarkRecord(tree, e, &bookmark);
            // The record is filled only to learn whether the entry can be read, so it is released
            // whatever the result.
            TDDExtBookmarkRecord_Tidy(&bookmark);
            // A bookmark is the user's: running out of memory fails the read
            // rather than dropping it.
            if (read == TOVA_E_NOMEM) return read;
            if (read != TOVA_E_OK) {
                TDDExtTree_Remove(tree, e);
                e = next;
                continue;
            }
        }
        int32_t number = 0;
        const int32_t got = TDDExtTree_EntryNumber(tree, e, &number);
        if (got == TOVA_E_NOMEM) return got;
        // The range tests come before used[number] so that the index is valid. Of two entries with
        // the same number the first stays.
        if (got != TOVA_E_OK || number < 1 || number > TOVA_DDEXT_NUMBER_MAXVALUE || used[number]) {
            TDDExtTree_Remove(tree, e);
        } else {
            used[number] = true;
        }
        e = next;
    }
    // Closes the gaps left by entries dropped during parsing. With 2 dropped and 1, 3 and 4 left,
    // 3 becomes 2 and 4 becomes 3. Without this step the gap at 2 would cost both of them in the
    // last pass.
    for (tova_pix r = removed->fHead; r; r = TList_Next(removed, r)) {
        const int32_t gone = int32_t(TBag_GetOpaque(&removed->fBag, r));
        // Nothing can follow the highest number, and a number that another entry already holds
        // leaves no gap to close.
        if (gone >= TOVA_DDEXT_NUMBER_MAXVALUE || gone < 1 || used[gone]) continue;
        // Built afresh for each dropped number, since the shift changes which numbers are taken.
        bool moved[TOVA_DDEXT_NUMBER_MAXVALUE + 1] = {};
        for (tova_pix x = TTree_FirstChild(&tree->fTree, list); x; x = TTree_Next(&tree->fTree, x)) {
            int32_t number = 0;
            if (!IsElement(tree, x, id)) continue;
            const int32_t got = TDDExtTree_EntryNumber(tree, x, &number);
            if (got == TOVA_E_NOMEM) return got;
            if (got != TOVA_E_OK) continue;
            if (number <= gone) {
                moved[number] = true;
                continue;
            }
            // Only the children of x change, so the walk over the list's own entries stays valid.
            const int32_t rewritten = Renumber(tree, x, number - 1);
            if (rewritten != TOVA_E_OK) return rewritten;
            moved[number - 1] = true;
        }
        for (int32_t i = 0; i <= TOVA_DDEXT_NUMBER_MAXVALUE; ++i) used[i] = moved[i];
    }
    // Only 1, 2, 3 ... stay: from the first gap on every later entry goes.
    int32_t last = 0;
    while (last < TOVA_DDEXT_NUMBER_MAXVALUE && used[last + 1]) ++last;
    // With entries 1, 2 and 4, last is 2 and entry 4 is removed.
    tova_pix x = TTree_FirstChild(&tree->fTree, list);
    while (x) {
        const tova_pix next = TTree_Next(&tree->fTree, x);
        int32_t number = 0;
        const int32_t got = IsElement(tree, x, id) ? TDDExtTree_EntryNumber(tree, x, &number) : TOVA_E_NOTFOUND;
        if (got == TOVA_E_NOMEM) return got;
        if (got == TOVA_E_OK && number > last) TDDExtTree_Remove(tree, x);
        x = next;
    }
    return TOVA_E_OK;
}

int32_t Normalise(TDDExtTree* tree, const URLSchemeInfo* registry, bool local)
{
    const tova_pix media = TDDExtTree_Media(tree);
    if (!media) return TOVA_E_GENERIC;
    int32_t error = TOVA_E_GENERIC;
    if (!ObjectURIAllowed(tree, media, registry, local, &error)) return error;
    if (const tova_pix extension = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_EXTENSION)) {
        if (const tova_pix modified = TDDExtTree_FindChild(tree, extension, TOVA_PDEELEM_LASTMODIFIED)) {
            bool plain = true;
            // An empty last-modified is removed, so later lookups find none instead of a blank
            // one.
            if (TextLength(tree, modified, &plain) == 0) TDDExtTree_Remove(tree, modified);
        }
    }
    // Both lists are optional: a missing one arrives as nil and passes. A failure among the marks
    // returns before the bookmarks are touched.
    const int32_t marks = NormaliseEntries(tree, TDDExtTree_Marks(tree), TOVA_PDEELEM_MARK, &tree->fRemovedMarks);
    if (marks != TOVA_E_OK) return marks;
    return NormaliseEntries(tree, TDDExtTree_Bookmarks(tree), TOVA_PDEELEM_BOOKMARK, &tree->fRemovedBookmarks);
}

bool ChecksumHolds(const TDDExtMediaRecord& record)
{
    // With either value at -1 there is nothing to compare, and the record passes.
    if (record.fSize == -1 || record.fChecksum == -1) return true;
    return TDDExtTree_Checksum(record.fName, record.fObjectURI, record.fSize) == record.fChecksum;
}

tova_pix ChildOrAdd(TDDExtTree* tree, tova_pix parent, int32_t id)
{
    // A nil parent passes straight through, so calls can be nested and a failed add of the media
    // element comes out as nil.
    if (!parent) return tova_pix_nil;
    const tova_pix found = TDDExtTree_FindChild(tree, parent, id);
    return found ? found : TDDExtTree_AddElement(tree, parent, TDDExtElement_Of(id));
}

}  // namespace


const TDDExtElement* TDDExtElement_Lookup(const char* name, int32_t length)
{
    // The row returned belongs to the static table, so callers keep the pointer without freeing
    // it.
    for (const TDDExtElement& e : kTova2DDExtElements)
        if (tova_ss_equal_ss(e.fName, e.fNameLength, name, length)) return &e;
    return nullptr;
}

tova_bool TDDExtTree_Init(TDDExtTree* tree)
{
    *tree = {};
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    if (!TTree_Init(&tree->fTree)) return tova_false;
    // Each failure from here on has to undo the steps already taken.
    if (!TOpaqueList_Init(&tree->fRemovedMarks)) {
        TSpecArray_Release(&tree->fTree.fBag.fNode);
        return tova_false;
    }
    if (!TOpaqueList_Init(&tree->fRemovedBookmarks)) {
        TMemNode_Done(&tree->fRemovedMarks.fBag.fNode);
        TSpecArray_Release(&tree->fTree.fBag.fNode);
        return tova_false;
    }
    // The root is stored by hand because NewNode needs a parent to link to. Its id of -1 matches
    // no element.
    const TNode root{TOVA_DDEXT_KIND_ROOT, -1, TString{}};
    tova_pix pix = TTree_AddNode(&tree->fTree, int32_t(sizeof root));
    if (!pix) {
        // TDDExtTree_Tidy tests fRootPix first, so it can be used before there is a root.
        TDDExtTree_Tidy(tree);
        return tova_false;
    }
    tova_mem_copy(TTree_LockItem(&tree->fTree, pix), &root, int32_t(sizeof root));
    TTree_UnlockItem(&tree->fTree, pix);
    tree->fRootPix = pix;
    return tova_true;
}

void TDDExtTree_Tidy(TDDExtTree* tree)
{
    // The texts are separate allocations and have to be freed while the nodes can still be walked.
    if (tree->fRootPix) FreeTexts(tree, tree->fRootPix);
    TSpecArray_Release(&tree->fTree.fBag.fNode);
    TMemNode_Done(&tree->fRemovedMarks.fBag.fNode);
    TMemNode_Done(&tree->fRemovedBookmarks.fBag.fNode);
    *tree = {};
}

tova_pix TDDExtTree_AddElement(TDDExtTree* tree, tova_pix parent, const TDDExtElement* entry)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    return NewNode(tree, parent, TNode{TOVA_DDEXT_KIND_ELEMENT, entry->fID, TString{}});
}

tova_pix TDDExtTree_AddText(TDDExtTree* tree, tova_pix parent, const char* bytes, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    const TString text = String_NewSS(bytes, length);
    if (!text) return tova_pix_nil;
    // From here on the node owns the string. If no node could be made, it is freed at once.
    const tova_pix pix = NewNode(tree, parent, TNode{TOVA_DDEXT_KIND_TEXT, -1, text});
    if (!pix) tova_std_vhandle_free(text);
    return pix;
}

int32_t TDDExtTree_AddElementText(TDDExtTree* tree, tova_pix parent, const TDDExtElement* entry, const char* bytes,
                                  int32_t length)
{
    // Tested before anything is added, so a refusal leaves the tree unchanged.
    if (entry->fTextLimit > 0 && length > entry->fTextLimit) return TOVA_E_INVAL;
    const tova_pix element = TDDExtTree_AddElement(tree, parent, entry);
    if (!element) return TOVA_E_NOMEM;
    if (!TDDExtTree_AddText(tree, element, bytes, length)) {
        // Takes the element out again, so that none is left without its text.
        TDDExtTree_Remove(tree, element);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

int32_t TDDExtTree_AddElementNumber(TDDExtTree* tree, tova_pix parent, const TDDExtElement* entry, int32_t value)
{
    if (NumberBreaksRule(entry->fID, value)) return TOVA_E_INVAL;
    char text[12];
    int32_t n = 0;
    // Negated as unsigned, because the magnitude of INT32_MIN, 2147483648, does not fit an
    // int32_t. With its sign that number takes 11 characters, within the 12 of the buffer.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    char digits[12];
    int32_t count = 0;
    // Digits come out lowest first and are copied back in reverse: 305 is gathered as 5, 0, 3. The
    // body runs at least once, so 0 gives "0".
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) text[n++] = '-';
    while (count > 0) text[n++] = digits[--count];
    // The text limit still applies: a page of 12345 has five digits against a limit of 4 and is
    // refused.
    return TDDExtTree_AddElementText(tree, parent, entry, text, n);
}

tova_pix TDDExtTree_FindChild(TDDExtTree* tree, tova_pix node, int32_t id)
{
    // Nil in gives nil out, so a lookup can be chained onto one that found nothing.
    if (!node) return tova_pix_nil;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, node); c; c = TTree_Next(&tree->fTree, c))
        if (IsElement(tree, c, id)) return c;
    return tova_pix_nil;
}

const TDDExtElement* TDDExtTree_ElementOf(TDDExtTree* tree, tova_pix node)
{
    const TNode n = NodeOf(tree, node);
    // The id is checked against the table size before it serves as an index.
    return n.fKind == TOVA_DDEXT_KIND_ELEMENT && n.fID >= 0 && n.fID < TOVA_TOKEN_PDEELEM_ENUMS ? &kElements[n.fID]
                                                                                             : nullptr;
}

int32_t TDDExtTree_KindOf(TDDExtTree* tree, tova_pix node) { return NodeOf(tree, node).fKind; }

// The string stays the tree's own and must not be freed by the caller, unlike the one from
// TDDExtTree_ChildText.
TString TDDExtTree_TextOf(TDDExtTree* tree, tova_pix node)
{
    const TNode n = NodeOf(tree, node);
    return n.fKind == TOVA_DDEXT_KIND_TEXT ? n.fText : TString{};
}

// Makes a new string that the caller has to free. Callers take nil as lack of memory, not as
// missing text.
TString TDDExtTree_ChildText(TDDExtTree* tree, tova_pix node)
{
    bool plain = true;
    const int32_t length = TextLength(tree, node, &plain);
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    // Allocated at full length, then filled by a second walk. That walk must pick the same nodes
    // as TextLength, or the copies would not match the space.
    const TString joined = String_NewSS(nullptr, length);
    if (!joined) return TString{};
    auto* out = static_cast<char*>(tova_std_vhandle_lock(joined));
    int32_t at = 0;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, node); c; c = TTree_Next(&tree->fTree, c)) {
        const TNode n = NodeOf(tree, c);
        if (n.fKind != TOVA_DDEXT_KIND_TEXT || !n.fText) continue;
        const int32_t part = TString_Length(n.fText);
        tova_mem_copy(out + at, tova_std_vhandle_lock(n.fText), part);
        tova_std_vhandle_unlock(n.fText);
        at += part;
    }
    tova_std_vhandle_unlock(joined);
    return joined;
}

// Parses the joined text, so a number split over two text nodes still reads as one: "1" and "2"
// give 12.
int32_t TDDExtTree_ChildNumber(TDDExtTree* tree, tova_pix node, int32_t* out_value)
{
    const TString text = TDDExtTree_ChildText(tree, node);
    if (!text) return TOVA_E_NOMEM;
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const int32_t result = ParseNumber(bytes, TString_Length(text), out_value);
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    return result;
}

int32_t TDDExtTree_ChildBool(TDDExtTree* tree, tova_pix node, int32_t* out_value)
{
    const TString text = TDDExtTree_ChildText(tree, node);
    if (!text) return TOVA_E_NOMEM;
    int32_t result = TOVA_E_NOTFOUND;
    if (TString_EqualsCS(text, "true")) {
        *out_value = 1;
        result = TOVA_E_OK;
    } else if (TString_EqualsCS(text, "false")) {
        *out_value = 0;
        result = TOVA_E_OK;
    }
    // Reached on every result, so text that is neither word frees the copy too and leaves
    // out_value alone.
    tova_std_vhandle_free(text);
    return result;
}

void TDDExtTree_Remove(TDDExtTree* tree, tova_pix node)
{
    // The root stays until the tree is tidied, since the media lookup and new elements start from
    // it.
    if (!node || node == tree->fRootPix) return;
    FreeTexts(tree, node);
    TTree_Remove(&tree->fTree, node);
}

tova_pix TDDExtTree_Media(TDDExtTree* tree)
{
    // Only the root's first child can be the media element; text or another element in that place
    // gives nil.
    const tova_pix first = TTree_FirstChild(&tree->fTree, tree->fRootPix);
    return first && IsElement(tree, first, TOVA_PDEELEM_MEDIA) ? first : tova_pix_nil;
}

tova_pix TDDExtTree_Marks(TDDExtTree* tree) { return TDDExtTree_FindChild(tree, TDDExtTree_Media(tree), TOVA_PDEELEM_MARKS); }

tova_pix TDDExtTree_Bookmarks(TDDExtTree* tree)
{
    return TDDExtTree_FindChild(tree, TDDExtTree_Media(tree), TOVA_PDEELEM_BOOKMARKS);
}

tova_pix TDDExtTree_MediaOrAdd(TDDExtTree* tree)
{
    const tova_pix media = TDDExtTree_Media(tree);
    return media ? media : TDDExtTree_AddElement(tree, tree->fRootPix, TDDExtElement_Of(TOVA_PDEELEM_MEDIA));
}

tova_pix TDDExtTree_ExtensionOrAdd(TDDExtTree* tree) { return ChildOrAdd(tree, TDDExtTree_MediaOrAdd(tree), TOVA_PDEELEM_EXTENSION); }
tova_pix TDDExtTree_MarksOrAdd(TDDExtTree* tree) { return ChildOrAdd(tree, TDDExtTree_MediaOrAdd(tree), TOVA_PDEELEM_MARKS); }
tova_pix TDDExtTree_BookmarksOrAdd(TDDExtTree* tree)
{
    return ChildOrAdd(tree, TDDExtTree_MediaOrAdd(tree), TOVA_PDEELEM_BOOKMARKS);
}

int32_t TDDExtTree_Read(TDDExtTree* tree, const char* bytes, int32_t length, uint32_t mode,
                        const URLSchemeInfo* scheme_registry, tova_bool local)
{
    // The tree must have been through TDDExtTree_Init. Parsed nodes are added under its root and
    // stay there when the read fails, until the caller tidies the tree.
    TOVA_ASSERT(tree->fRootPix != tova_pix_nil);
    if (!tree->fRootPix) return TOVA_E_GENERIC;
    TXXMLRecogniserClass recogniser;
    XXMLRecogniser_InitXML(&recogniser);
    TXMLReaderClass reader_class;
    TextXMLReader_Initialize(&reader_class, &recogniser);
    TXMLContentHandlerClass handler_class;
    XMLContentHandler_Initialize(&handler_class);
    handler_class.fStartElement = OpenTag;
    handler_class.fEndElement = CloseTag;
    handler_class.fCharacters = Characters;
    // The -1 says that nothing is being skipped; a 0 would already count as skipping.
    TReading reading{tree, tree->fRootPix, {}, -1, 0};
    TXMLReader reader;
    int32_t parsed;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
        if (!TTextXMLReader_Init(&reader, &reader_class, nullptr)) return TOVA_E_NOMEM;
        TXMLContentHandler handler;
        TXMLContentHandler_Init(&handler, &handler_class, &reading);
        reader.fContent = &handler;
        TXMLReaderInput input;
        TXMLReaderInput_Initialize(&input, bytes, length, mode, tova_true);
        parsed = TXMLReader_Parse(&reader, &input, -1);
        TXMLReaderInput_Finalize(&input);
        TXMLReader_Tidy(&reader);
    }
    // Unfinished input gets its own result, so a caller can tell it from input that is wrong.
    if (parsed == TOVA_XMLREADER_MORE) return TOVA_E_WOULDBLOCK;
    if (parsed == TOVA_XMLREADER_NOMEM) return TOVA_E_NOMEM;
    if (parsed != 0 && parsed != TOVA_XMLREADER_ENDED) return TOVA_E_GENERIC;
    // The input ended inside an element: what was read is not a whole file.
    if (reading.fCurrent != tree->fRootPix) return TOVA_E_WOULDBLOCK;
    TDDExtMediaRecord record{};
    const int32_t read = TDDExtTree_ReadMediaRecord(tree, &record);
    if (read == TOVA_E_NOMEM) return read;
    // The checksum is worked out from the name, address and size, so it is compared only when the
    // record was read.
    bool ok = read == TOVA_E_OK && ChecksumHolds(record);
    if (ok) {
        const int32_t n = TString_Length(record.fType);
        const auto* type = static_cast<const char*>(tova_std_vhandle_lock(record.fType));
        // Only the first 15 bytes count, so "application/pdf;a=b" passes. The length test comes
        // first to keep the comparison inside the string.
        ok = n >= 15 && tova_ss_equal_ss(type, 15, "application/pdf", 15);
        tova_std_vhandle_unlock(record.fType);
    }
    TDDExtMediaRecord_Tidy(&record);
    if (!ok) return TOVA_E_GENERIC;
    // Normalising comes last, so entries are renumbered only in a file that has passed the checks
    // above.
    return Normalise(tree, scheme_registry, local != 0);
}

}  // namespace tova2
