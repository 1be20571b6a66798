// The viewer's extension records, saving and merging.
#include "tova_pdfutil_ddext.h"

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include "tova_ddext_writer.h"
#include "tova_pdfutil_view.h"
#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"

namespace tova2 {

namespace {

// The cap counts bytes of the name after URL escaping, and applies to a name that
// TPDFUtil_BREK2_SupplementDDExtFile derives itself. A name given to TPDFUtil_BREK_SetMediaName is
// stored at its full length.
constexpr int32_t kNameMax = 128;
// The file peer's open flags: read an existing file; write, created or replaced.
constexpr int32_t kOpenRead = 1;
constexpr int32_t kOpenReplace = 14;
// The highest one-based page number that TPDFUtil_BREK_SaveDDExtFileX writes; a higher page is
// stored as 9999.
constexpr int32_t kLastPageMax = 9999;

TDDExtTree* TreeOf(TPDFUtil* self) { return &self->fBREK.fTree; }

// Clears the handle after freeing it, so the shared exit paths below can call this on a string
// that was never made or is already gone.
void Free(TString* s)
{
    if (*s) tova_std_vhandle_free(*s);
    *s = TString{};
}

// A text of length 0 still gives a real handle, and callers read an empty handle as out of memory.
// The scope charges the block to the plug-in's memory.
TString NewString(const char* text, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    return String_NewSS(text, length);
}

// An empty result means either that there was no fixed string or that the copy failed, so a caller
// that cares must test `fixed` as well. The block is copied while its handle is locked, as its
// address is good only until the unlock.
TString FixedText(TFixedString fixed)
{
    if (!fixed) return TString{};
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(fixed));
    const TString s = NewString(block->fText, block->fLength);
    tova_std_handle_unlock(fixed);
    return s;
}

// Replaces the parent's child element of that id by one holding the text,
// made before the old one goes so that a failure keeps the old one.
int32_t ReplaceText(TDDExtTree* tree, tova_pix parent, int32_t id, const char* text, int32_t length)
{
    // The old child is looked up before the new one is added. Afterwards two children would carry
    // the same id, and the lookup could return the new one and have it removed.
    const tova_pix old = TDDExtTree_FindChild(tree, parent, id);
    const int32_t added = TDDExtTree_AddElementText(tree, parent, TDDExtElement_Of(id), text, length);
    if (added == TOVA_E_OK) TDDExtTree_Remove(tree, old);
    return added;
}

// Follows the same order as ReplaceText: find the old child, add the new one, and remove the old
// one only when the add succeeded.
int32_t ReplaceNumber(TDDExtTree* tree, tova_pix parent, int32_t id, int32_t value)
{
    const tova_pix old = TDDExtTree_FindChild(tree, parent, id);
    const int32_t added = TDDExtTree_AddElementNumber(tree, parent, TDDExtElement_Of(id), value);
    if (added == TOVA_E_OK) TDDExtTree_Remove(tree, old);
    return added;
}

// The lengths 4 and 5 are those of "true" and "false" without the terminator.
int32_t ReplaceBool(TDDExtTree* tree, tova_pix parent, int32_t id, bool value)
{
    return ReplaceText(tree, parent, id, value ? "true" : "false", value ? 4 : 5);
}

// "&amp;" and the others escape a byte: a text is written escaped once.
bool XMLEscape(TString* inout)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    const TString out = String_NewSS(nullptr, 0);
    if (!out) return false;
    // Until the whole text has been written, *inout keeps its old handle, so on failure the caller
    // still owns the unescaped text and must free it.
    bool ok = true;
    {
        // The inner block ends the lock on *inout and closes the editor before either handle is
        // freed further down.
        TLockedString in(*inout);
        TStringEditor editor;
        TStringEditor_Open(out, &editor);
        // The text "a&b<c" becomes "a&amp;b&lt;c". Text that is already escaped would be escaped
        // again, "&amp;" turning into "&amp;amp;", so callers pass raw text only.
        for (int32_t i = 0; ok && i < in.Length(); ++i) {
            switch (in.Text()[i]) {
            case '&': ok = TStringEditor_InsertCS(out, &editor, "&amp;"); break;
            case '<': ok = TStringEditor_InsertCS(out, &editor, "&lt;"); break;
            case '>': ok = TStringEditor_InsertCS(out, &editor, "&gt;"); break;
            case '"': ok = TStringEditor_InsertCS(out, &editor, "&quot;"); break;
            default: ok = TStringEditor_InsertChar(out, &editor, uint8_t(in.Text()[i])); break;
            }
        }
        TStringEditor_Close(out, &editor);
    }
    if (!ok) {
        tova_std_vhandle_free(out);
        return false;
    }
    tova_std_vhandle_free(*inout);
    *inout = out;
    return true;
}

// The caller owns the result. An empty handle means that memory ran out, while an empty input
// gives a real string of length 0.
TString URLEscaped(const char* text, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    const TString out = String_NewSS(nullptr, 0);
    if (!out) return TString{};
    TStringEditor editor;
    TStringEditor_Open(out, &editor);
    const bool ok = TStringEditor_InsertURLEscapedSS(out, &editor, text, length, tova_true);
    TStringEditor_Close(out, &editor);
    if (!ok) {
        tova_std_vhandle_free(out);
        return TString{};
    }
    return out;
}

// The byte at `*at` with "&amp;", "&lt;", "&gt;" and "&quot;" read as the
// byte they stand for; *at moves past what it read.
uint8_t UnescapedByte(const char* text, int32_t length, int32_t* at)
{
    // fLength counts the ampersand and the semicolon but not the terminator.
    static constexpr struct {
        const char* fEntity;
        int32_t fLength;
        uint8_t fByte;
    } kEntities[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}};
    for (const auto& e : kEntities) {
        // The remaining length is tested first, so the comparison cannot run past the end of a
        // text that stops in the middle of an entity.
        if (length - *at >= e.fLength && tova_ss_equal_ss(text + *at, e.fLength, e.fEntity, e.fLength)) {
            *at += e.fLength;
            return e.fByte;
        }
    }
    // Anything that is not one of the four entities is taken byte by byte: in "&apos;" the
    // ampersand is read as itself and the next call starts at the "a". The cast keeps bytes above
    // 127 positive in the checksum.
    return uint8_t(text[(*at)++]);
}

// Entities count as the byte they stand for, so the escaped and the raw form of a text give the
// same sum: "a&b" and "a&amp;b" both give 97 + 38 + 98 = 233. The 64-bit sum leaves room for long
// texts.
int64_t UnescapedSum(TString text)
{
    TLockedString t(text);
    int64_t sum = 0;
    for (int32_t i = 0; i < t.Length();) sum += UnescapedByte(t.Text(), t.Length(), &i);
    return sum;
}

// Whether two texts are the same once unescaped: a tree holds the texts it
// made escaped and the texts it read unescaped.
bool SameUnescaped(const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    // Each text has its own cursor because an entity takes several bytes on one side and may take
    // one on the other: "a&amp;b" is 7 bytes and matches the 3 bytes of "a&b".
    int32_t i = 0;
    int32_t j = 0;
    while (i < a_length && j < b_length)
        if (UnescapedByte(a, a_length, &i) != UnescapedByte(b, b_length, &j)) return false;
    // Both texts must run out together; otherwise a text would equal each longer one that starts
    // with it.
    return i == a_length && j == b_length;
}

bool SameUnescaped(TString a, TString b)
{
    TLockedString x(a);
    TLockedString y(b);
    return SameUnescaped(x.Text(), x.Length(), y.Text(), y.Length());
}

// The checksum element under extension computed again from the tree's
// name, URI and size (an empty one when they give none).
int32_t RecomputeChecksum(TDDExtTree* tree)
{
    // The values come from the tree and not from parameters, so a caller must have stored its new
    // name, URI or size before calling this.
    const tova_pix media = TDDExtTree_Media(tree);
    const tova_pix extension = TDDExtTree_ExtensionOrAdd(tree);
    if (!media || !extension) return TOVA_E_NOMEM;
    const tova_pix name_node = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_NAME);
    const tova_pix uri_node = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_OBJECTURI);
    const tova_pix size_node = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_SIZE);
    TString name = name_node ? TDDExtTree_ChildText(tree, name_node) : TString{};
    TString uri = uri_node ? TDDExtTree_ChildText(tree, uri_node) : TString{};
    // -1 stands for a size that is absent or cannot be read, and makes TPDFUtil_BREK_Checksum
    // answer -1.
    int32_t size = -1;
    if (size_node && TDDExtTree_ChildNumber(tree, size_node, &size) != TOVA_E_OK) size = -1;
    // An element that exists but gives no text is a memory failure. An element that does not exist
    // is an ordinary case and leads to the empty checksum.
    const bool missing = (name_node && !name) || (uri_node && !uri);
    const int32_t checksum = TPDFUtil_BREK_Checksum(name, uri, size);
    Free(&name);
    Free(&uri);
    if (missing) return TOVA_E_NOMEM;
    // An empty element replaces the old number, so a checksum of earlier values does not stay
    // behind when the new one cannot be computed.
    if (checksum < 0) return ReplaceText(tree, extension, TOVA_PDEELEM_CHECKSUM, "", 0);
    return ReplaceNumber(tree, extension, TOVA_PDEELEM_CHECKSUM, checksum);
}

// The whole file in a new block; -1 when it cannot be opened or read whole.
int32_t ReadWholeFile(const char* path, char** out_bytes, int32_t* out_length)
{
    *out_bytes = nullptr;
    *out_length = 0;
    const int32_t file = TPDFPeer_FileOpen(path, kOpenRead);
    if (file < 0) return TOVA_E_GENERIC;
    // Seeking to the end gives the size; the second seek goes back to the start so that reading
    // begins at offset 0.
    const int32_t size = TPDFPeer_FileSeek(file, 0, 2);
    int32_t result = TOVA_E_GENERIC;
    if (size >= 0 && TPDFPeer_FileSeek(file, 0, 0) == 0) {
        TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
        // At least one byte is requested, so an empty file still yields a block the caller can
        // free, with length 0 and result 0.
        auto* bytes = static_cast<char*>(tova_std_memory_alloc(size > 0 ? size : 1));
        if (!bytes) {
            result = TOVA_E_NOMEM;
        } else {
            int32_t got = 0;
            // A read may deliver less than was asked for, so the loop continues from `got`. A
            // count of 0 or below ends it, and the comparison with `size` then decides whether the
            // file was read whole.
            while (got < size) {
                const int32_t n = TPDFPeer_FileRead(file, bytes + got, size - got);
                if (n <= 0) break;
                got += n;
            }
            if (got == size) {
                *out_bytes = bytes;
                *out_length = size;
                result = TOVA_E_OK;
            } else {
                tova_std_memory_free(bytes);
            }
        }
    }
    TPDFPeer_FileClose(file);
    return result;
}

// A file read into a fresh tree (local, no registry): the reader's result.
int32_t ReadTreeFromFile(TDDExtTree* tree, const char* path, uint32_t mode)
{
    // The block belongs to this function and is freed after the reader has run, whatever the
    // reader answered. On a failed file read there is no block to free.
    char* bytes = nullptr;
    int32_t length = 0;
    const int32_t read = ReadWholeFile(path, &bytes, &length);
    if (read != TOVA_E_OK) return read == TOVA_E_NOMEM ? read : TOVA_E_GENERIC;
    const int32_t result = TDDExtTree_Read(tree, bytes, length, mode, nullptr, tova_true);
    tova_std_memory_free(bytes);
    return result;
}

// ---- Numbered entries -------------------------------------------------------------------

tova_pix ListOf(TDDExtTree* tree, int32_t entry_id)
{
    // Every id other than the mark's selects the bookmarks. The answer may be nil for a tree
    // without such a list, which callers test before walking the children.
    return entry_id == TOVA_PDEELEM_MARK ? TDDExtTree_Marks(tree) : TDDExtTree_Bookmarks(tree);
}

// Whether the node is an entry of that kind.
bool IsEntry(TDDExtTree* tree, tova_pix e, int32_t entry_id)
{
    // A list can hold other nodes besides its entries; the walks below skip them by this test.
    const TDDExtElement* element = TDDExtTree_ElementOf(tree, e);
    return element && element->fID == entry_id;
}

// The highest number of an entry that reads (0 for none), or -6: a number
// that cannot be read for memory is not taken for a missing one.
int32_t HighestNumber(TDDExtTree* tree, int32_t entry_id)
{
    // This is the highest number, not a count: entries numbered 1, 2 and 5 give 5. Entries whose
    // number is missing or malformed are passed over.
    int32_t highest = 0;
    const tova_pix list = ListOf(tree, entry_id);
    for (tova_pix e = list ? TTree_FirstChild(&tree->fTree, list) : tova_pix_nil; e; e = TTree_Next(&tree->fTree, e)) {
        int32_t n = 0;
        if (!IsEntry(tree, e, entry_id)) continue;
        const int32_t got = TDDExtTree_EntryNumber(tree, e, &n);
        if (got == TOVA_E_NOMEM) return got;
        if (got == TOVA_E_OK && n > highest) highest = n;
    }
    return highest;
}

// 0 with the entry of that number (nil for none), or -6.
int32_t FindEntry(TDDExtTree* tree, int32_t entry_id, int32_t number, tova_pix* out)
{
    *out = tova_pix_nil;
    // The walk is in list order and stops at the first match, so of two entries with one number
    // the earlier is found. A missing entry is not an error here: the result is 0 and *out stays
    // nil.
    const tova_pix list = ListOf(tree, entry_id);
    for (tova_pix e = list ? TTree_FirstChild(&tree->fTree, list) : tova_pix_nil; e; e = TTree_Next(&tree->fTree, e)) {
        int32_t n = 0;
        if (!IsEntry(tree, e, entry_id)) continue;
        const int32_t got = TDDExtTree_EntryNumber(tree, e, &n);
        if (got == TOVA_E_NOMEM) return got;
        if (got == TOVA_E_OK && n == number) {
            *out = e;
            return TOVA_E_OK;
        }
    }
    return TOVA_E_OK;
}

// Removes the entry and moves the higher numbers down by one, which keeps the numbering free of
// gaps. Removing 2 from 1, 2, 3, 4 leaves 1, 2, 3. A number that no entry has changes nothing and
// returns 0.
int32_t RemoveEntry(TDDExtTree* tree, int32_t entry_id, int32_t number)
{
    tova_pix gone = tova_pix_nil;
    const int32_t found = FindEntry(tree, entry_id, number, &gone);
    if (found != TOVA_E_OK || !gone) return found;
    // The parent is fetched before the removal, since `gone` can no longer be asked for it
    // afterwards.
    const tova_pix list = TTree_Parent(&tree->fTree, gone);
    TDDExtTree_Remove(tree, gone);
    for (tova_pix e = TTree_FirstChild(&tree->fTree, list); e; e = TTree_Next(&tree->fTree, e)) {
        int32_t n = 0;
        if (TDDExtTree_EntryNumber(tree, e, &n) != TOVA_E_OK) break;
        if (n <= number) continue;
        // Only the number child inside `e` is exchanged. The entry itself stays in the list, so
        // the walk can go on from it.
        const int32_t added = ReplaceNumber(tree, e, TOVA_PDEELEM_NUMBER, n - 1);
        if (added != TOVA_E_OK) return added;
    }
    return TOVA_E_OK;
}

// The entry of that number; not found when there is none.
int32_t NumberedEntry(TDDExtTree* tree, int32_t entry_id, int32_t number, tova_pix* out)
{
    // Turns FindEntry's nil into an error, so the callers that read a record can use the entry
    // without testing it.
    const int32_t found = FindEntry(tree, entry_id, number, out);
    if (found != TOVA_E_OK) return found;
    return *out ? TOVA_E_OK : TOVA_E_NOTFOUND;
}

// A new entry under its list (made when missing), refused when the number is taken.
int32_t NewEntry(TDDExtTree* tree, int32_t entry_id, int32_t number, tova_pix (*list_or_add)(TDDExtTree*),
                 tova_pix* out)
{
    // The number is checked before the list is made, so a refused call does not leave a new empty
    // list in the tree. The entry comes back without children; the caller adds them, the number
    // included, and removes the entry if that fails.
    tova_pix taken = tova_pix_nil;
    const int32_t found = FindEntry(tree, entry_id, number, &taken);
    *out = tova_pix_nil;
    if (found != TOVA_E_OK) return found;
    if (taken) return TOVA_E_INVAL;
    const tova_pix list = list_or_add(tree);
    *out = list ? TDDExtTree_AddElement(tree, list, TDDExtElement_Of(entry_id)) : tova_pix_nil;
    return *out ? TOVA_E_OK : TOVA_E_NOMEM;
}

// The entry number is not compared, because the same mark can stand under different numbers in two
// files.
bool SameMark(const TDDExtMarkRecord& a, const TDDExtMarkRecord& b)
{
    return a.fPage == b.fPage && a.fX == b.fX && a.fY == b.fY && a.fClass == b.fClass;
}

bool SameBookmark(const TDDExtBookmarkRecord& a, const TDDExtBookmarkRecord& b)
{
    if (a.fPage != b.fPage || a.fX != b.fX || a.fY != b.fY || a.fRate != b.fRate || a.fRotation != b.fRotation ||
        a.fOrigin != b.fOrigin)
        return false;
    // Two bookmarks without a title are alike in this respect, and one with a title differs from
    // one without. The texts are compared only when both exist.
    if (!a.fTitle || !b.fTitle) return !a.fTitle && !b.fTitle;
    return TString_EqualsTS(a.fTitle, b.fTitle);
}

// Clamps both highest numbers to the limit, reporting a tree past it.
void ClampHighest(int32_t* max_tree, int32_t* max_self)
{
    // The merge functions keep their own records in arrays of TOVA_DDEXT_NUMBER_MAXVALUE slots and
    // use the highest number as the loop's bound. Without the clamp, a file with a larger number
    // could make them write past the array.
    TOVA_ASSERT(*max_tree <= TOVA_DDEXT_NUMBER_MAXVALUE && *max_self <= TOVA_DDEXT_NUMBER_MAXVALUE);
    if (*max_tree > TOVA_DDEXT_NUMBER_MAXVALUE) *max_tree = TOVA_DDEXT_NUMBER_MAXVALUE;
    if (*max_self > TOVA_DDEXT_NUMBER_MAXVALUE) *max_self = TOVA_DDEXT_NUMBER_MAXVALUE;
}

}  // namespace

// ---- Identity ---------------------------------------------------------------------------

int32_t TPDFUtil_BREK_Checksum(TString name, TString uri, int32_t size)
{
    // -1 means that there is no checksum, which RecomputeChecksum stores as an empty element.
    if (size < 0 || !name || !uri) return -1;
    // For size 1000, name "a.pdf" (97 + 46 + 112 + 100 + 102 = 457) and URI "x" (120) the result
    // is 1577. The sum is made in 64 bits and then reduced to its low 32.
    return int32_t(uint32_t(int64_t(size) + UnescapedSum(name) + UnescapedSum(uri)));
}

// Reading the record also changes the tree: missing elements are filled in first, so that the
// record has something to read. After a result of 0 the caller gives the record to
// TDDExtMediaRecord_Tidy.
int32_t TPDFUtil_BREK_MakeMediaElementInfo(TPDFUtil* self, TDDExtMediaRecord* out_record)
{
    const int32_t supplemented = TPDFUtil_BREK2_SupplementDDExtFile(self);
    if (supplemented != TOVA_E_OK) return supplemented;
    return TDDExtTree_ReadMediaRecord(TreeOf(self), out_record);
}

// Needs an existing media element and does not create one. The text is stored as given, without
// escaping. The checksum follows the name because it is computed from what the tree then holds,
// and a false result can also mean that the name was stored but the checksum failed.
tova_bool TPDFUtil_BREK_SetMediaName(TPDFUtil* self, TString name)
{
    TDDExtTree* tree = TreeOf(self);
    const tova_pix media = TDDExtTree_Media(tree);
    if (!media || !name) return tova_false;
    TLockedString text(name);
    if (ReplaceText(tree, media, TOVA_PDEELEM_NAME, text.Text(), text.Length()) != TOVA_E_OK) return tova_false;
    return RecomputeChecksum(tree) == TOVA_E_OK;
}

// Works like TPDFUtil_BREK_SetMediaName: the URI is stored first and the checksum is computed from
// the tree afterwards. A caller with a raw URL must escape it beforehand.
tova_bool TPDFUtil_BREK_SetObjectURI(TPDFUtil* self, TString url)
{
    TDDExtTree* tree = TreeOf(self);
    const tova_pix media = TDDExtTree_Media(tree);
    if (!media || !url) return tova_false;
    TLockedString text(url);
    if (ReplaceText(tree, media, TOVA_PDEELEM_OBJECTURI, text.Text(), text.Length()) != TOVA_E_OK) return tova_false;
    return RecomputeChecksum(tree) == TOVA_E_OK;
}

// The size is part of the checksum, so both change together here as well.
tova_bool TPDFUtil_BREK_SetMediaSize(TPDFUtil* self, int32_t size)
{
    TDDExtTree* tree = TreeOf(self);
    const tova_pix media = TDDExtTree_Media(tree);
    if (!media) return tova_false;
    if (ReplaceNumber(tree, media, TOVA_PDEELEM_SIZE, size) != TOVA_E_OK) return tova_false;
    return RecomputeChecksum(tree) == TOVA_E_OK;
}

// Brings the media element up to date in a fixed order, because later steps use earlier ones: an
// "ext:" URI is built from the name, and the checksum from name, URI and size. Name, size and type
// are only added when missing. The URI can change after a redirect, the checksum can be
// recomputed, and the completeness is brought in line on every successful call.
int32_t TPDFUtil_BREK2_SupplementDDExtFile(TPDFUtil* self)
{
    TDDExtTree* tree = TreeOf(self);
    const tova_pix media = TDDExtTree_MediaOrAdd(tree);
    if (!media) return TOVA_E_NOMEM;
    TScatterContent* store = self->fScatterContent;
    TString url{};
    bool redirected = false;
    if (store) {
        // The address that was redirected to goes before the one first asked for, so name and URI
        // describe where the document really came from.
        const TFixedString fixed = TScatterContent_RedirectURL(store) ? TScatterContent_RedirectURL(store)
                                                                      : TScatterContent_URL(store);
        url = FixedText(fixed);
        // Tells a failed copy from a store that has no URL; the second is allowed and leaves `url`
        // empty.
        if (fixed && !url) return TOVA_E_NOMEM;
        redirected = TScatterContent_RedirectStatus(store) == 301 || TScatterContent_RedirectStatus(store) == 302;
    } else {
        // Without a store, the URI already in the tree is the only source for the other values, so
        // its absence ends the call.
        const tova_pix stored = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_OBJECTURI);
        if (!stored) return TOVA_E_GENERIC;
        url = TDDExtTree_ChildText(tree, stored);
        if (!url) return TOVA_E_NOMEM;
    }
    int32_t result = TOVA_E_OK;
    bool recompute = false;
    // Name.
    if (!TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_NAME)) {
        TString name{};
        // The file name a response gave takes precedence over one cut from the URL.
        if (self->fBREK.fDispositionName) {
            TLockedString d(self->fBREK.fDispositionName);
            name = URLEscaped(d.Text(), d.Length());
            if (!name) result = TOVA_E_NOMEM;
        } else if (url) {
            TLockedString u(url);
            // The name is what follows the last separator. With '/' and "docs/a.pdf", cut is 4 and
            // the name is the 10 - 4 - 1 = 5 bytes "a.pdf". A URL ending in the separator gives an
            // empty name, and one without a separator is an error.
            int32_t cut = -1;
            for (int32_t i = 0; i < u.Length(); ++i)
                if (u.Text()[i] == self->fBREK.fSeparator) cut = i;
            if (cut < 0) {
                result = TOVA_E_GENERIC;
            } else {
                name = URLEscaped(u.Text() + cut + 1, u.Length() - cut - 1);
                if (!name) result = TOVA_E_NOMEM;
            }
        }
        if (result == TOVA_E_OK) {
            // The lock ends with this block, before the name is freed.
            TLockedString n(name);
            result = TDDExtTree_AddElementText(tree, media, TDDExtElement_Of(TOVA_PDEELEM_NAME), n.Text(),
                                               n.Length() < kNameMax ? n.Length() : kNameMax);
        }
        Free(&name);
    }
    // objectURI.
    if (result == TOVA_E_OK) {
        const tova_pix stored = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_OBJECTURI);
        if (stored) {
            // A stored URI is replaced only after a 301 or 302, and only if it still is the
            // address first asked for. A URI set to something else is kept.
            if (redirected && store) {
                TString text = TDDExtTree_ChildText(tree, stored);
                if (!text) {
                    result = TOVA_E_NOMEM;
                } else {
                    bool same;
                    {
                        TLockedString t(text);
                        const TFixedString original = TScatterContent_URL(store);
                        // The stored text may be escaped or not, depending on whether this code
                        // made it or the reader did. It is therefore compared as a URL first and,
                        // if that fails, byte by byte with entities resolved: "a?x=1&amp;y=2"
                        // matches "a?x=1&y=2".
                        same = TURLString_CompareSS(original, t.Text(), t.Length(), TOVA_URLMASK_ALL);
                        if (!same && original) {
                            const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(original));
                            same = SameUnescaped(block->fText, block->fLength, t.Text(), t.Length());
                            tova_std_handle_unlock(original);
                        }
                    }
                    Free(&text);
                    if (same && url) {
                        // A copy is escaped, because XMLEscape replaces the string it is given and
                        // `url` has to stay the raw address.
                        TString escaped = NewString(nullptr, 0);
                        if (escaped) {
                            TLockedString u(url);
                            TStringEditor editor;
                            TStringEditor_Open(escaped, &editor);
                            const bool ok = TStringEditor_InsertSS(escaped, &editor, u.Text(), u.Length());
                            TStringEditor_Close(escaped, &editor);
                            if (!ok) Free(&escaped);
                        }
                        if (!escaped || !XMLEscape(&escaped)) {
                            result = TOVA_E_NOMEM;
                        } else {
                            TLockedString e(escaped);
                            result = ReplaceText(tree, media, TOVA_PDEELEM_OBJECTURI, e.Text(), e.Length());
                            recompute = true;
                        }
                        Free(&escaped);
                    }
                }
            }
        } else {
            TString uri{};
            // In extension mode the URI is not an address but "ext:" followed by the name, such as
            // "ext:a.pdf". The step above has already made sure that the name is in the tree.
            if (self->fBREK.fExtMode) {
                const tova_pix name_node = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_NAME);
                TString name = name_node ? TDDExtTree_ChildText(tree, name_node) : NewString(nullptr, 0);
                uri = NewString("ext:", 4);
                if (!name || !uri) {
                    result = TOVA_E_NOMEM;
                } else {
                    TStringEditor editor;
                    TStringEditor_Open(uri, &editor);
                    if (!TStringEditor_InsertTS(uri, &editor, name)) result = TOVA_E_NOMEM;
                    TStringEditor_Close(uri, &editor);
                }
                Free(&name);
            } else if (url) {
                // The URL is copied and the copy is escaped, which leaves `url` intact for the
                // checksum step and for the release at the end.
                uri = String_NewTS(url);
                if (!uri || !XMLEscape(&uri)) result = TOVA_E_NOMEM;
            } else {
                uri = NewString(nullptr, 0);
                if (!uri) result = TOVA_E_NOMEM;
            }
            if (result == TOVA_E_OK) {
                TLockedString u(uri);
                result = TDDExtTree_AddElementText(tree, media, TDDExtElement_Of(TOVA_PDEELEM_OBJECTURI), u.Text(),
                                                   u.Length());
            }
            Free(&uri);
        }
    }
    // size.
    if (result == TOVA_E_OK && !TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_SIZE)) {
        // A length that is unknown, reported as a negative number or for want of a store, is
        // written as 0, so a checksum can still be computed.
        const int32_t length = store ? TScatterContent_ContentLength(store) : -1;
        result = TDDExtTree_AddElementNumber(tree, media, TDDExtElement_Of(TOVA_PDEELEM_SIZE), length < 0 ? 0 : length);
    }
    // checksum.
    if (result == TOVA_E_OK) {
        // A checksum already in the tree is kept unless the document was redirected or its URI
        // replaced. That matters for a merge, which compares this value with the other file's.
        const tova_pix extension = TDDExtTree_ExtensionOrAdd(tree);
        if (!extension) {
            result = TOVA_E_NOMEM;
        } else if (redirected || recompute) {
            result = RecomputeChecksum(tree);
        } else if (!TDDExtTree_FindChild(tree, extension, TOVA_PDEELEM_CHECKSUM)) {
            result = url ? RecomputeChecksum(tree) : ReplaceText(tree, extension, TOVA_PDEELEM_CHECKSUM, "", 0);
        }
    }
    // type.
    if (result == TOVA_E_OK && !TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_TYPE))
        result = TDDExtTree_AddElementText(tree, media, TDDExtElement_Of(TOVA_PDEELEM_TYPE), "application/pdf", 15);
    // complete.
    if (result == TOVA_E_OK) {
        const tova_pix extension = TDDExtTree_ExtensionOrAdd(tree);
        const tova_pix complete = TDDExtTree_FindChild(tree, extension, TOVA_PDEELEM_COMPLETE);
        // Completeness follows the state of the viewer and not what an earlier file recorded.
        const bool is_complete = TPDFUtil_IsComplete(self);
        int32_t value = -1;
        const int32_t read = complete ? TDDExtTree_ChildBool(tree, complete, &value) : TOVA_E_NOTFOUND;
        // Running out of memory is kept apart from a missing or malformed value. The latter two,
        // like a value that differs from the present state, are simply overwritten.
        if (read == TOVA_E_NOMEM) {
            result = read;
        } else if (read != TOVA_E_OK || (value != 0) != is_complete) {
            result = ReplaceBool(tree, extension, TOVA_PDEELEM_COMPLETE, is_complete);
        }
    }
    Free(&url);
    return result;
}

// ---- Files ------------------------------------------------------------------------------

int32_t TPDFUtil_BREK_SaveDDExtFileX(TPDFUtil* self, const char* path, tova_bool to_file)
{
    // Supplementing comes before the file is opened, because opening replaces an existing file; a
    // failure here leaves the old file as it was.
    const int32_t supplemented = TPDFUtil_BREK2_SupplementDDExtFile(self);
    if (supplemented != TOVA_E_OK) return supplemented;
    TDDExtTree* tree = TreeOf(self);
    // Pages are zero-based in the viewer and one-based in the file: current page 4 is saved as 5.
    // Before a page is shown the pending one is used, and when that is -1 the sum is 0 and the
    // stored last page stays untouched.
    int32_t page = (self->fCurrentPage >= 0 ? self->fCurrentPage : self->fPendingPage) + 1;
    if (page > kLastPageMax) page = kLastPageMax;
    if (page >= 1) {
        const tova_pix extension = TDDExtTree_ExtensionOrAdd(tree);
        if (!extension || ReplaceNumber(tree, extension, TOVA_PDEELEM_LASTPAGE, page) != TOVA_E_OK) return TOVA_E_GENERIC;
    }
    int32_t result;
    int32_t counted = 0;
    if (to_file) {
        const int32_t file = TPDFPeer_FileOpen(path, kOpenReplace);
        if (file < 0) return TOVA_E_GENERIC;
        // The file number itself travels in the context pointer, and the sink gets it back by
        // value; it does not point to memory.
        result = TDDExtTree_Write(tree, reinterpret_cast<void*>(intptr_t(file)), TDDExtWriter_FileSink);
        TPDFPeer_FileClose(file);
    } else {
        // The same tree goes through a sink that counts instead of writing. The result is thus the
        // length a save would have, and `path` is not used.
        result = TDDExtTree_Write(tree, &counted, TDDExtWriter_CountSink);
    }
    // The writer may finish with its end-of-data answer as well as with 0; both mean that the
    // whole tree was written.
    if (result != TOVA_E_EOF && result != TOVA_E_OK) return TOVA_E_GENERIC;
    return to_file ? TOVA_E_OK : counted;
}

// The present media element is removed before the file is read, so the records do not mix. If
// reading then fails, the old records are gone.
int32_t TPDFUtil_BREK_LoadDDExtFile(TPDFUtil* self, const char* path, uint32_t mode)
{
    TDDExtTree* tree = TreeOf(self);
    TDDExtTree_Remove(tree, TDDExtTree_Media(tree));
    return ReadTreeFromFile(tree, path, mode);
}

// Reads into a tree that lives only for this call, so no viewer is needed or changed. After a
// result of 0 the record is the caller's to tidy.
int32_t TPDFUtil_BREK_ReadMediaInfoFromFile(const char* path, uint32_t mode, TDDExtMediaRecord* out_record)
{
    TDDExtTree tree;
    if (!TDDExtTree_Init(&tree)) return TOVA_E_NOMEM;
    int32_t result = ReadTreeFromFile(&tree, path, mode);
    if (result == TOVA_E_OK) result = TDDExtTree_ReadMediaRecord(&tree, out_record);
    TDDExtTree_Tidy(&tree);
    return result;
}

int32_t TPDFUtil_BREK_MergeDDExtFile(TPDFUtil* self, const char* path, uint32_t mode)
{
    // The viewer's own records are completed first, because the comparison below needs their URI
    // and checksum.
    int32_t result = TPDFUtil_BREK2_SupplementDDExtFile(self);
    if (result != TOVA_E_OK) return result;
    TDDExtTree other;
    if (!TDDExtTree_Init(&other)) return TOVA_E_NOMEM;
    result = ReadTreeFromFile(&other, path, mode);
    if (result == TOVA_E_OK) {
        // Both records start cleared, since they are tidied even when a failure kept one of them
        // from being read.
        TDDExtMediaRecord own{};
        TDDExtMediaRecord theirs{};
        result = TDDExtTree_ReadMediaRecord(TreeOf(self), &own);
        if (result == TOVA_E_OK) result = TDDExtTree_ReadMediaRecord(&other, &theirs);
        if (result == TOVA_E_OK) {
            // The other file is merged only when it describes the same document: the URIs must
            // match with entities resolved, and the checksums must be equal. Otherwise nothing of
            // it is taken over.
            if (SameUnescaped(own.fObjectURI, theirs.fObjectURI) && own.fChecksum == theirs.fChecksum) {
                result = TPDFUtil_BREK2_MergeMediaInfo(self, &theirs);
                if (result == TOVA_E_OK) result = TPDFUtil_BREK2_CopyMarkFromTree(self, &other);
                if (result == TOVA_E_OK) result = TPDFUtil_BREK2_CopyBookmarkFromTree(self, &other);
            } else {
                result = TOVA_E_GENERIC;
            }
        }
        TDDExtMediaRecord_Tidy(&own);
        TDDExtMediaRecord_Tidy(&theirs);
    }
    TDDExtTree_Tidy(&other);
    return result;
}

// The other file's values win. The modification date is taken only if it has one, so an existing
// date is not lost. Completeness is set again from the viewer's state at the next
// TPDFUtil_BREK2_SupplementDDExtFile.
int32_t TPDFUtil_BREK2_MergeMediaInfo(TPDFUtil* self, const TDDExtMediaRecord* other)
{
    TDDExtTree* tree = TreeOf(self);
    const tova_pix extension = TDDExtTree_ExtensionOrAdd(tree);
    if (!extension) return TOVA_E_NOMEM;
    int32_t result = ReplaceBool(tree, extension, TOVA_PDEELEM_COMPLETE, other->fComplete != 0);
    if (result == TOVA_E_OK) result = ReplaceNumber(tree, extension, TOVA_PDEELEM_LASTPAGE, other->fLastPage);
    if (result == TOVA_E_OK && other->fLastModified) {
        TLockedString m(other->fLastModified);
        result = ReplaceText(tree, extension, TOVA_PDEELEM_LASTMODIFIED, m.Text(), m.Length());
    }
    return result;
}

int32_t TPDFUtil_BREK2_CopyMarkFromTree(TPDFUtil* self, TDDExtTree* other)
{
    TDDExtTree* tree = TreeOf(self);
    int32_t max_tree = HighestNumber(other, TOVA_PDEELEM_MARK);
    int32_t max_self = HighestNumber(tree, TOVA_PDEELEM_MARK);
    if (max_tree < 0 || max_self < 0) return TOVA_E_NOMEM;
    ClampHighest(&max_tree, &max_self);
    // Holds the marks the viewer had before the merge. Those appended below are not added to it,
    // so a mark that occurs twice in the other file and not here is appended twice.
    TDDExtMarkRecord own[TOVA_DDEXT_NUMBER_MAXVALUE];
    int32_t i = 0;
    const tova_pix list = TDDExtTree_Marks(tree);
    for (tova_pix e = list ? TTree_FirstChild(&tree->fTree, list) : tova_pix_nil; e && i < max_self;
         e = TTree_Next(&tree->fTree, e)) {
        const int32_t read = TDDExtTree_ReadMarkRecord(tree, e, &own[i]);
        if (read == TOVA_E_NOMEM) return read;
        // The index advances only for a record that was read, so the array has no holes and the
        // first `total` slots are valid.
        if (read == TOVA_E_OK) ++i;
    }
    const int32_t total = i;
    TOVA_ASSERT(i == max_self && i == total);
    // New marks continue the viewer's own numbering. With marks 1 and 2 here and three in the
    // other file, the first of which is already known, the other two become 3 and 4.
    int32_t next = max_self;
    for (int32_t j = 1; j <= max_tree; ++j) {
        tova_pix theirs = tova_pix_nil;
        const int32_t found = FindEntry(other, TOVA_PDEELEM_MARK, j, &theirs);
        if (found != TOVA_E_OK) return found;
        // The other file must be numbered from 1 without gaps; a missing number ends the merge,
        // and the marks appended up to then remain.
        if (!theirs) return TOVA_E_GENERIC;
        TDDExtMarkRecord mark{};
        const int32_t read = TDDExtTree_ReadMarkRecord(other, theirs, &mark);
        if (read != TOVA_E_OK) return read;
        bool same = false;
        for (int32_t k = 0; k < total && !same; ++k) same = SameMark(own[k], mark);
        if (same) continue;
        const int32_t appended = TPDFUtil_BREK_AppendMarkElement(self, ++next, &mark);
        if (appended != TOVA_E_OK) return appended;
    }
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK2_CopyBookmarkFromTree(TPDFUtil* self, TDDExtTree* other)
{
    TDDExtTree* tree = TreeOf(self);
    int32_t max_tree = HighestNumber(other, TOVA_PDEELEM_BOOKMARK);
    int32_t max_self = HighestNumber(tree, TOVA_PDEELEM_BOOKMARK);
    if (max_tree < 0 || max_self < 0) return TOVA_E_NOMEM;
    ClampHighest(&max_tree, &max_self);
    // Unlike marks, these records own a title. The function therefore has no return between here
    // and the loop that tidies them; failures are kept in `result` instead.
    TDDExtBookmarkRecord own[TOVA_DDEXT_NUMBER_MAXVALUE] = {};
    int32_t i = 0;
    int32_t result = TOVA_E_OK;
    const tova_pix list = TDDExtTree_Bookmarks(tree);
    for (tova_pix e = list ? TTree_FirstChild(&tree->fTree, list) : tova_pix_nil; e && i < max_self;
         e = TTree_Next(&tree->fTree, e)) {
        const int32_t read = TDDExtTree_ReadBookmarkRecord(tree, e, &own[i]);
        if (read == TOVA_E_NOMEM) result = read;
        if (read == TOVA_E_OK) ++i;
    }
    const int32_t total = i;
    if (result == TOVA_E_OK) TOVA_ASSERT(i == max_self && i == total);
    int32_t next = max_self;
    for (int32_t j = 1; j <= max_tree && result == TOVA_E_OK; ++j) {
        tova_pix theirs = tova_pix_nil;
        result = FindEntry(other, TOVA_PDEELEM_BOOKMARK, j, &theirs);
        if (result != TOVA_E_OK) break;
        if (!theirs) {
            result = TOVA_E_GENERIC;
            break;
        }
        TDDExtBookmarkRecord bookmark{};
        result = TDDExtTree_ReadBookmarkRecord(other, theirs, &bookmark);
        if (result != TOVA_E_OK) break;
        bool same = false;
        for (int32_t k = 0; k < total && !same; ++k) same = SameBookmark(own[k], bookmark);
        if (!same) result = TPDFUtil_BREK_AppendBookmarkElement(self, ++next, &bookmark);
        // Releases this round's title whether the bookmark was appended, already known or failed
        // to be appended.
        TDDExtBookmarkRecord_Tidy(&bookmark);
    }
    // Only the first `total` slots hold a record that was read, so only those are tidied.
    for (int32_t k = 0; k < total; ++k) TDDExtBookmarkRecord_Tidy(&own[k]);
    return result;
}

// The reverse of what TPDFUtil_BREK_SaveDDExtFileX does: a stored last page of 5 becomes pending
// page 4. Nothing is laid out or drawn here.
int32_t TPDFUtil_BREK_RestoreLastDisplay(TPDFUtil* self)
{
    TDDExtMediaRecord record{};
    const int32_t result = TPDFUtil_BREK_MakeMediaElementInfo(self, &record);
    if (result != TOVA_E_OK) return result;
    self->fPendingPage = record.fLastPage - 1;
    TDDExtMediaRecord_Tidy(&record);
    return TOVA_E_OK;
}

// ---- Bookmarks --------------------------------------------------------------------------

int32_t TPDFUtil_BREK_BookmarksElementLength(TPDFUtil* self) { return HighestNumber(TreeOf(self), TOVA_PDEELEM_BOOKMARK); }

// After a result of 0 the record holds a title, which the caller releases with
// TDDExtBookmarkRecord_Tidy.
int32_t TPDFUtil_BREK_MakeBookmarkElementInfo(TPDFUtil* self, int32_t number, TDDExtBookmarkRecord* out_record)
{
    tova_pix entry = tova_pix_nil;
    const int32_t found = NumberedEntry(TreeOf(self), TOVA_PDEELEM_BOOKMARK, number, &entry);
    return found != TOVA_E_OK ? found : TDDExtTree_ReadBookmarkRecord(TreeOf(self), entry, out_record);
}

// The entry gets the `number` passed in, not the one in the record, and a number already in use is
// refused.
int32_t TPDFUtil_BREK_AppendBookmarkElement(TPDFUtil* self, int32_t number, const TDDExtBookmarkRecord* record)
{
    TDDExtTree* tree = TreeOf(self);
    tova_pix entry = tova_pix_nil;
    const int32_t made = NewEntry(tree, TOVA_PDEELEM_BOOKMARK, number, TDDExtTree_BookmarksOrAdd, &entry);
    if (made != TOVA_E_OK) return made;
    int32_t result = TDDExtTree_AddElementNumber(tree, entry, TDDExtElement_Of(TOVA_PDEELEM_NUMBER), number);
    if (result == TOVA_E_OK) {
        TLockedString title(record->fTitle);
        result = TDDExtTree_AddElementText(tree, entry, TDDExtElement_Of(TOVA_PDEELEM_TITLE), title.Text(), title.Length());
    }
    const int32_t numbers[][2] = {{TOVA_PDEELEM_PAGE, record->fPage}, {TOVA_PDEELEM_X, record->fX},
                                  {TOVA_PDEELEM_Y, record->fY},       {TOVA_PDEELEM_RATE, record->fRate},
                                  {TOVA_PDEELEM_ROTATION, record->fRotation}};
    // After the first failure the remaining rounds do nothing, so `result` keeps the first error.
    for (const auto& n : numbers)
        if (result == TOVA_E_OK) result = TDDExtTree_AddElementNumber(tree, entry, TDDExtElement_Of(n[0]), n[1]);
    if (result == TOVA_E_OK) {
        // An origin without a name is refused as invalid instead of being written in a form that
        // could not be read back.
        const char* origin = TDDExtTree_OriginName(record->fOrigin);
        result = origin ? TDDExtTree_AddElementText(tree, entry, TDDExtElement_Of(TOVA_PDEELEM_ORIGIN), origin,
                                                    tova_strlen(origin))
                        : TOVA_E_INVAL;
    }
    // A half-filled entry is taken out again, which also frees its number for another attempt.
    if (result != TOVA_E_OK) TDDExtTree_Remove(tree, entry);
    return result;
}

int32_t TPDFUtil_BREK_RemoveBookmarkElement(TPDFUtil* self, int32_t number)
{
    return RemoveEntry(TreeOf(self), TOVA_PDEELEM_BOOKMARK, number);
}

// Describes the present view with number 0 and no title; the number is given on appending and the
// title by TPDFUtil_BREK_SetBookmarkTitle. The record is overwritten without freeing a title it
// may hold, so it should come in without one.
int32_t TPDFUtil_BREK_CurrentBookmark(TPDFUtil* self, TDDExtBookmarkRecord* out_record)
{
    int32_t page = 0, x = 0, y = 0;
    TPDFUtil_BREK_CenterPoint(self, &page, &x, &y);
    *out_record = {0, TString{}, page + 1, x, y, self->fScale, self->fRotation, TOVA_DDEXT_ORIGIN_CENTER};
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK_GoBookmark(TPDFUtil* self, int32_t number)
{
    TDDExtBookmarkRecord bookmark{};
    const int32_t read = TPDFUtil_BREK_MakeBookmarkElementInfo(self, number, &bookmark);
    if (read != TOVA_E_OK) return read;
    TDDExtBookmarkRecord_Tidy(&bookmark);
    // With this option set, a jump before the document is usable only marks the top bit of
    // fAbortPending and goes on. Once it is usable, a page that has not arrived gives notice 12
    // and ends the call before the position changes.
    if (self->fOption & TOVA_PDFUTIL_OPTION_ABORT) {
        if (!self->fScatterContent || !self->fDocumentValid) {
            self->fAbortPending |= 0x80000000u;
        } else if (!TPDFUtil_PagePresent(self, bookmark.fPage - 1)) {
            TPDFUtil_Notify(self, 12);
            return TOVA_E_GENERIC;
        }
    }
    // The origin is added to the first pending kind, so one out of range would select an unrelated
    // kind. The pending kinds must keep the same order as the origins.
    if (bookmark.fOrigin < TOVA_DDEXT_ORIGIN_CENTER || bookmark.fOrigin > TOVA_DDEXT_ORIGIN_RIGHTBOTTOM)
        return TOVA_E_GENERIC;
    const int32_t kind = TOVA_PDFUTIL_PENDING_CENTER + bookmark.fOrigin;
    TPDFUtil_SetPendingPosition(self, bookmark.fPage - 1, kind, bookmark.fX, bookmark.fY);
    // A rate of 1 is passed on as 100; other rates go through unchanged.
    TPDFUtil_PresetScaleRotation(self, bookmark.fRate == 1 ? 100 : bookmark.fRate, bookmark.fRotation);
    // Without a valid document the call has succeeded already: position, scale and rotation are
    // set and wait for a later layout.
    if (!self->fDocumentValid) return TOVA_E_OK;
    if (self->fPageCount <= 0) return TOVA_E_GENERIC;
    // A bookmark beyond the end goes to the first page with the same point: page 12 of a 10-page
    // document becomes page index 0.
    if (self->fPageCount < bookmark.fPage) TPDFUtil_SetPendingPosition(self, 0, kind, bookmark.fX, bookmark.fY);
    const int32_t applied = TPDFUtil_ApplyLayout(self);
    // A layout that cannot finish yet counts as success too, and the redraw is scheduled in all
    // three cases.
    if (applied == TOVA_E_OK || applied == TOVA_E_WOULDBLOCK || applied == TOVA_E_IOSLEEP) {
        TPDFUtil_ScheduleRedraw(self);
        return TOVA_E_OK;
    }
    return applied;
}

int32_t TPDFUtil_BREK_SetBookmarkTitle(TDDExtBookmarkRecord* record, const char* bytes, int32_t length)
{
    // The new title is made before the old one is freed, so the record keeps its title when memory
    // runs out.
    const TString title = NewString(bytes, length);
    if (!title) return TOVA_E_NOMEM;
    Free(&record->fTitle);
    record->fTitle = title;
    return TOVA_E_OK;
}

// ---- Marks ------------------------------------------------------------------------------

int32_t TPDFUtil_BREK_MarksElementLength(TPDFUtil* self) { return HighestNumber(TreeOf(self), TOVA_PDEELEM_MARK); }

// A number that no mark has gives the not-found error, and the record is then left alone.
int32_t TPDFUtil_BREK_MakeMarkElementInfo(TPDFUtil* self, int32_t number, TDDExtMarkRecord* out_record)
{
    tova_pix entry = tova_pix_nil;
    const int32_t found = NumberedEntry(TreeOf(self), TOVA_PDEELEM_MARK, number, &entry);
    return found != TOVA_E_OK ? found : TDDExtTree_ReadMarkRecord(TreeOf(self), entry, out_record);
}

int32_t TPDFUtil_BREK_AppendMarkElement(TPDFUtil* self, int32_t number, const TDDExtMarkRecord* record)
{
    TDDExtTree* tree = TreeOf(self);
    tova_pix entry = tova_pix_nil;
    const int32_t made = NewEntry(tree, TOVA_PDEELEM_MARK, number, TDDExtTree_MarksOrAdd, &entry);
    if (made != TOVA_E_OK) return made;
    // The number comes from the parameter, as with bookmarks; the rest is copied from the record.
    const int32_t numbers[][2] = {{TOVA_PDEELEM_NUMBER, number}, {TOVA_PDEELEM_PAGE, record->fPage},
                                  {TOVA_PDEELEM_X, record->fX},   {TOVA_PDEELEM_Y, record->fY},
                                  {TOVA_PDEELEM_CLASS, record->fClass}};
    int32_t result = TOVA_E_OK;
    for (const auto& n : numbers)
        if (result == TOVA_E_OK) result = TDDExtTree_AddElementNumber(tree, entry, TDDExtElement_Of(n[0]), n[1]);
    if (result != TOVA_E_OK) {
        // Removes the incomplete mark so that it is neither painted nor counted. No redraw is
        // needed, as nothing visible has changed.
        TDDExtTree_Remove(tree, entry);
        return result;
    }
    TPDFUtil_ScheduleRedraw(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK_RemoveMarkElement(TPDFUtil* self, int32_t number)
{
    const int32_t result = RemoveEntry(TreeOf(self), TOVA_PDEELEM_MARK, number);
    // The redraw is scheduled even after an error, because RemoveEntry can fail while renumbering,
    // when the mark itself is already gone.
    TPDFUtil_ScheduleRedraw(self);
    return result;
}

// Gives a mark of class 1 at the centre of the view, with number 0 until it is appended. The page
// is made one-based, as the records hold it.
int32_t TPDFUtil_BREK_CurrentMark(TPDFUtil* self, TDDExtMarkRecord* out_record)
{
    int32_t page = 0, x = 0, y = 0;
    TPDFUtil_BREK_CenterPoint(self, &page, &x, &y);
    *out_record = {0, page + 1, x, y, 1};
    return TOVA_E_OK;
}

// The page comes back zero-based; the callers that fill a record add 1.
void TPDFUtil_BREK_CenterPoint(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y)
{
    TPDFUtil_CenterPagePoint(self, out_page, out_x, out_y);
}

}  // namespace tova2
