// Vector-animation plug-in: reading a movie's metadata into its tree.
#include "package/tova/package/libfl3/flash_metadata.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libxml/sax/tova_sax.h"

namespace {

// The vocabularies by their identifiers; those of the player's own
// vocabularies are not written here, so their elements read as unknown.
constexpr const char* kNamespaces[] = {
    "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "http://purl.org/dc/elements/1.1/",
    nullptr,
    nullptr,
    nullptr,
    "http://www.w3.org/1999/xlink",
};

// The table of all names: the index is the element id.
constexpr const char* kNames[] = {
    "Alt", "Bag", "Description", "ID", "List", "Property", "RDF", "Seq", "Statement", "XMLLiteral",
    "about", "aboutEach", "aboutEachPrefix", "bagID", "dataType", "first", "li", "nil", "nodeID", "object",
    "parseType", "predicate", "resource", "rest", "subject", "value", "bgalpha", "forwardlock", "icon",
    "maxstorage", "option", "profile", "resolution", "type", "contributor", "coverage", "creator", "date",
    "description", "format", "identifier", "language", "publisher", "relation", "rights", "source", "title",
    "VersionID", "copyright", "href",
};
// An id is an index into kNames, and the TOVA_FLMETA_ constants are compared with the same ids. A
// name inserted in the middle therefore shifts both those constants and the ranges in KnownIn.
constexpr int32_t kNameCount = int32_t(sizeof(kNames) / sizeof(kNames[0]));

// The ids each namespace knows, as ranges and extras of the table above.
bool KnownIn(int32_t ns, int32_t id)
{
    // ns is the index into kNamespaces. The ranges hold only while the table keeps its order: 34
    // to 46 run from "contributor" to "title". Two names serve two vocabularies each, "subject"
    // (24) in cases 0 and 1 and "type" (33) in cases 1 and 2, so a name alone does not settle
    // whether an element is known.
    switch (ns) {
    case 0: return id <= 25;
    case 1: return id == 24 || id == 33 || (id >= 34 && id <= 46);
    case 2: return id >= 26 && id <= 33;
    case 3: return id == 47;
    case 4: return id == 48;
    case 5: return id == 49;
    default: return false;
    }
}

// Case matters here: "Description" is id 2 and "description" is id 38. The lengths are compared
// first, so a needs no NUL and memcmp stays inside both texts.
bool SameText(const char* a, int32_t al, const char* b)
{
    return al == int32_t(std::strlen(b)) && std::memcmp(a, b, size_t(al)) == 0;
}

// Folds only the ASCII letters A to Z; other bytes must match exactly.
bool SameIgnoringCase(const char* a, int32_t al, const char* b, int32_t bl)
{
    if (al != bl) return false;
    for (int32_t i = 0; i < al; ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// The state of one parse, handed to every SAX procedure through the handler's user data. While
// fSkip is set nothing is added to the tree and fCurrent stays where it is.
struct Reading {
    TFLMetadataTree* fTree;
    // The item new children are added under: the root at first, then the innermost open element
    // that was recognised.
    tova_pix fCurrent;
    // Owned by the reading and not NUL-ended, so it is read only together with fSkipLength.
    char* fSkip;  // the local name of an element being skipped
    int32_t fSkipLength;
    int32_t fSkipDepth;  // elements opened inside the skipped one and not yet closed
    uint32_t fFlags;  // bit 0: white space is retained
};

// Gives a copy of the record, but its fText is still the tree's block.
TFLMetadataReadItem Item(TFLMetadataTree* tree, tova_pix pix) { return TTree_ReadItem<TFLMetadataReadItem>(&tree->fTree, pix); }

// Adds the item as the last child of fCurrent, which keeps document order. fCurrent itself does
// not move; StartElement moves it for elements. On failure nothing is chained and the caller still
// owns the item's text.
tova_bool Append(Reading* r, const TFLMetadataReadItem& item, tova_pix* out)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    const tova_pix pix = TTree_NewZeroItem(&r->fTree->fTree, int32_t(sizeof(TFLMetadataReadItem)));
    if (!pix) return tova_false;
    TTree_WriteItem(&r->fTree->fTree, pix, item);
    TTree_ChainChildAfter(&r->fTree->fTree, r->fCurrent, TTree_LastChild(&r->fTree->fTree, r->fCurrent), pix);
    if (out) *out = pix;
    return tova_true;
}

// Each call makes an item of its own, so one element's text may lie in several neighbouring items;
// TFLMetadata_Get joins them. The copy belongs to the tree once Append succeeds and is freed here
// when it does not.
int32_t AppendText(Reading* r, const char* text, int32_t length)
{
    char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy) return TOVA_SAX_NOMEM;
    std::memcpy(copy, text, size_t(length));
    copy[length] = 0;
    if (!Append(r, TFLMetadataReadItem{TOVA_FLMETA_TEXT, 0, copy, length}, nullptr)) {
        tova_std_memory_free(copy);
        return TOVA_SAX_NOMEM;
    }
    return TOVA_SAX_OK;
}

Reading* Of(TXMLContentHandler* self) { return static_cast<Reading*>(self->fUserData); }

// A recognised element becomes a child of fCurrent and then fCurrent itself. An unrecognised one
// starts a skip that drops it with all its content, even elements whose names are known.
// Attributes are not stored.
int32_t StartElement(TXMLContentHandler* self, const char* uri, int32_t uriLength, const char* local,
                     int32_t localLength, const char*, int32_t, TXMLAttributes*)
{
    Reading* r = Of(self);
    if (r->fSkip) {
        tovaDebugPrintfPeer("skip open tag: %.*s\n", localLength, local);
        // Every element opened during a skip counts, whatever its name. With an unknown x holding
        // b, x sets fSkip at depth 0, b raises it to 1, b's close brings it back to 0, and x's
        // close then ends the skip.
        ++r->fSkipDepth;
        return TOVA_SAX_OK;
    }
    // An element without a namespace is treated as unknown, whatever its local name.
    const int32_t id = uri ? TFLMetadata_Lookup(uri, uriLength, local, localLength) : -1;
    if (id < 0) {
        tovaDebugPrintfPeer("unknown open tag: %.*s\n", localLength, local);
        // fSkipDepth needs no reset here: a skip ends only at depth 0, and a reading starts with
        // 0.
        r->fSkip = static_cast<char*>(tova_std_memory_alloc(localLength + 1));
        if (!r->fSkip) return TOVA_SAX_NOMEM;
        std::memcpy(r->fSkip, local, size_t(localLength));
        r->fSkipLength = localLength;
        return TOVA_SAX_OK;
    }
    tova_pix pix = tova_pix_nil;
    if (!Append(r, TFLMetadataReadItem{TOVA_FLMETA_ELEMENT, id, nullptr, 0}, &pix)) return TOVA_SAX_NOMEM;
    r->fCurrent = pix;
    return TOVA_SAX_OK;
}

int32_t EndElement(TXMLContentHandler* self, const char* uri, int32_t uriLength, const char* local, int32_t localLength,
                   const char*, int32_t)
{
    Reading* r = Of(self);
    if (r->fSkip) {
        // An element of the skipped one's name inside it must not end the
        // skip: its own close would then read as a stray close tag.
        if (r->fSkipDepth == 0 && SameIgnoringCase(local, localLength, r->fSkip, r->fSkipLength)) {
            tova_std_memory_free(r->fSkip);
            r->fSkip = nullptr;
        } else {
            tovaDebugPrintfPeer("skip close tag: %.*s\n", localLength, local);
            if (r->fSkipDepth > 0) --r->fSkipDepth;
        }
        return TOVA_SAX_OK;
    }
    // Outside a skip every open element was recognised, so a close tag that is not recognised
    // cannot belong to one and ends the parse.
    const int32_t id = uri ? TFLMetadata_Lookup(uri, uriLength, local, localLength) : -1;
    if (id < 0) {
        tovaDebugPrintfPeer("unknown close tag: %.*s\n", localLength, local);
        return TOVA_SAX_FATAL;
    }
    // Comparing addresses is enough, as TFLMetadata_Entry returns the very pointer held in kNames.
    // A close tag that does not match the innermost open element is fatal, which keeps fCurrent in
    // step with the document.
    if (TFLMetadata_Entry(r->fTree, r->fCurrent) != kNames[id]) return TOVA_SAX_FATAL;
    r->fCurrent = TTree_Parent(&r->fTree->fTree, r->fCurrent);
    return TOVA_SAX_OK;
}

// The run begins at text + start, and length counts from there.
int32_t Characters(TXMLContentHandler* self, const char* text, int32_t start, int32_t length)
{
    Reading* r = Of(self);
    if (r->fSkip) {
        tovaDebugPrintfPeer("skip chracters: %.*s\n", length, text + start);
        return TOVA_SAX_OK;
    }
    return AppendText(r, text + start, length);
}

// White space before the first element is no text of the tree's.
int32_t IgnorableWhitespace(TXMLContentHandler* self, const char* text, int32_t start, int32_t length)
{
    Reading* r = Of(self);
    // TFLMetadata_RDF looks only at the root's first child, so a leading white-space item would
    // hide the RDF element. Once anything hangs under the root, bit 0 is set and white space is
    // kept for the rest of the parse without this test.
    if (!(r->fFlags & 1) && !TTree_FirstChild(&r->fTree->fTree, r->fTree->fRootPix)) return TOVA_SAX_OK;
    r->fFlags |= 1;
    return Characters(self, text, start, length);
}

TXMLContentHandlerProcs MakeProcs()
{
    TXMLContentHandlerProcs procs{};
    procs.fStartElement = StartElement;
    procs.fEndElement = EndElement;
    procs.fCharacters = Characters;
    procs.fIgnorableWhitespace = IgnorableWhitespace;
    return procs;
}
// One table serves all parses, since what differs between them lives in Reading.
const TXMLContentHandlerProcs kProcs = MakeProcs();

// The descriptions under the RDF element: its first Description child and
// every sibling after it.
tova_pix FirstDescription(TFLMetadataTree* tree)
{
    const tova_pix rdf = TFLMetadata_RDF(tree);
    return rdf ? TFLMetadata_FindChild(tree, rdf, TOVA_FLMETA_DESCRIPTION) : tova_pix_nil;
}

// Walked without recursion: a movie may nest its elements as deep as its
// metadata's length allows.
void FreeTexts(TFLMetadataTree* tree, tova_pix top)
{
    // Frees the texts of top and everything below it, parents before children. The items stay
    // chained and still hold the freed pointers, so the caller must remove them or finalize the
    // tree straight afterwards.
    tova_pix at = top;
    for (;;) {
        const TFLMetadataReadItem item = Item(tree, at);
        if (item.fKind == TOVA_FLMETA_TEXT && item.fText) tova_std_memory_free(item.fText);
        if (tova_pix child = TTree_FirstChild(&tree->fTree, at)) {
            at = child;
            continue;
        }
        while (at != top && !TTree_Next(&tree->fTree, at)) at = TTree_Parent(&tree->fTree, at);
        // Reaching top again means its subtree is done; stopping here keeps the walk off top's own
        // siblings.
        if (at == top) return;
        at = TTree_Next(&tree->fTree, at);
    }
}

// Walks the children of each description (entering type and Bag elements for
// li), counting the matches until the index-th; the match, or nil.
tova_pix Match(TFLMetadataTree* tree, int32_t id, int32_t index, int32_t* outCount)
{
    // seen runs on across all descriptions, so index counts through the whole RDF element and does
    // not restart at each one.
    int32_t seen = 0;
    for (tova_pix d = FirstDescription(tree); d; d = TTree_Next(&tree->fTree, d)) {
        tova_pix at = TTree_FirstChild(&tree->fTree, d);
        while (at) {
            const TFLMetadataReadItem item = Item(tree, at);
            if (item.fKind == TOVA_FLMETA_ELEMENT && item.fId == id) {
                // With index 1 the first match compares 0 and raises seen to 1, and the second
                // compares 1 and is returned. An index of -1 equals no count, so the walk runs to
                // the end and only counts. A matching element is not entered.
                if (seen++ == index) return at;
            } else if (id == TOVA_FLMETA_LI && item.fKind == TOVA_FLMETA_ELEMENT &&
                       (item.fId == TOVA_FLMETA_TYPE || item.fId == TOVA_FLMETA_BAG) &&
                       TTree_FirstChild(&tree->fTree, at)) {
                // Going down needs no stack, because the climb below finds the way back through
                // the parents. Empty elements are not entered, so at is not nil here.
                at = TTree_FirstChild(&tree->fTree, at);
                continue;
            }
            // On to the next sibling, or back out of the elements entered.
            tova_pix next = TTree_Next(&tree->fTree, at);
            // After the last li in a Bag inside a type, the climb goes to the Bag, then to the
            // type, and goes on with the type's next sibling. Reaching d leaves next nil, which
            // ends the walk of this description.
            while (!next) {
                at = TTree_Parent(&tree->fTree, at);
                if (!at || at == d) break;
                next = TTree_Next(&tree->fTree, at);
            }
            at = next;
        }
    }
    // Written only when the walk ran to its end; a returned match leaves the caller's count
    // untouched.
    if (outCount) *outCount = seen;
    return tova_pix_nil;
}

}  // namespace

// The root is a zeroed item that stands for no element and only holds the document's items. A
// fRootPix that is not nil marks the tree as ready for use.
tova_bool TFLMetadata_Initialize(TFLMetadataTree* tree)
{
    *tree = TFLMetadataTree{};
    if (!TTree_Initialize(&tree->fTree)) return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    tree->fRootPix = TTree_NewZeroItem(&tree->fTree, int32_t(sizeof(TFLMetadataReadItem)));
    if (!tree->fRootPix) {
        // Has to happen here: TFLMetadata_Finalize does nothing while fRootPix is nil.
        TTree_Finalize(&tree->fTree);
        return tova_false;
    }
    TTree_SetRoot(&tree->fTree, tree->fRootPix);
    return tova_true;
}

void TFLMetadata_Finalize(TFLMetadataTree* tree)
{
    // Makes a second call, or one after a failed initialize, harmless.
    if (!tree->fRootPix) return;
    // The texts are separate blocks reached only through the items, so they go before the tree
    // does.
    FreeTexts(tree, tree->fRootPix);
    TTree_Finalize(&tree->fTree);
    tree->fRootPix = tova_pix_nil;
}

// The namespace is matched first, then the name in the shared table, then whether that namespace
// knows it. "title" in the RDF namespace is found as id 46, but KnownIn(0, 46) is false, so the
// result is -1.
int32_t TFLMetadata_Lookup(const char* ns, int32_t nsLength, const char* name, int32_t nameLength)
{
    for (int32_t n = 0; n < int32_t(sizeof(kNamespaces) / sizeof(kNamespaces[0])); ++n) {
        if (!kNamespaces[n] || !SameText(ns, nsLength, kNamespaces[n])) continue;
        for (int32_t id = 0; id < kNameCount; ++id)
            if (SameText(name, nameLength, kNames[id])) return KnownIn(n, id) ? id : -1;
        return -1;
    }
    return -1;
}

// The result points into the static table: it must not be freed, and it may be compared by
// address. Text items give nullptr.
const char* TFLMetadata_Entry(TFLMetadataTree* tree, tova_pix item)
{
    const TFLMetadataReadItem i = item ? Item(tree, item) : TFLMetadataReadItem{};
    return i.fKind == TOVA_FLMETA_ELEMENT && i.fId >= 0 && i.fId < kNameCount ? kNames[i.fId] : nullptr;
}

// Looks at direct children only and returns the first match in document order.
tova_pix TFLMetadata_FindChild(TFLMetadataTree* tree, tova_pix item, int32_t id)
{
    for (tova_pix c = TTree_FirstChild(&tree->fTree, item); c; c = TTree_Next(&tree->fTree, c)) {
        const TFLMetadataReadItem i = Item(tree, c);
        if (i.fKind == TOVA_FLMETA_ELEMENT && i.fId == id) return c;
    }
    return tova_pix_nil;
}

// The RDF element counts only as the very first child of the root; any other item in front of it
// gives nil.
tova_pix TFLMetadata_RDF(TFLMetadataTree* tree)
{
    const tova_pix first = tree->fRootPix ? TTree_FirstChild(&tree->fTree, tree->fRootPix) : tova_pix_nil;
    if (!first) return tova_pix_nil;
    const TFLMetadataReadItem i = Item(tree, first);
    return i.fKind == TOVA_FLMETA_ELEMENT && i.fId == TOVA_FLMETA_RDF ? first : tova_pix_nil;
}

// Adds to whatever the tree already holds; TFLMetadata_Read empties it first. After a failure the
// items read so far stay in the tree.
int32_t TFLMetadata_Parse(TFLMetadataTree* tree, const char* text, int32_t length)
{
    TOVA_ASSERT(tree->fRootPix != tova_pix_nil);
    if (!tree->fRootPix || !text || length < 0) return TOVA_E_GENERIC;
    TXXMLTokenizerClass tokenizerClass;
    XMLTokenizer_Initialize(&tokenizerClass);
    TXMLReaderClass readerClass;
    // The reader class is built on the tokenizer class, so it is set up after it and finalized
    // before it on both ways out.
    TextXMLReader_Initialize(&readerClass, &tokenizerClass.fBase);
    TTextXMLReader reader;
    if (!TTextXMLReader_Init(&reader, &readerClass, nullptr)) {
        TextXMLReader_Finalize(&readerClass);
        XMLTokenizer_Finalize(&tokenizerClass);
        return TOVA_E_NOMEM;
    }
    // Reading and handler live on this stack frame, and the reader uses them only until the loop
    // below ends.
    Reading reading{tree, tree->fRootPix, nullptr, 0, 0, 0};
    TXMLContentHandler content;
    TXMLContentHandler_Init(&content, &kProcs, &reading);
    reader.fReader.fContentHandler = &content;
    TXMLReaderInput input;
    TXMLReaderInput_Initialize(&input, text, length, TOVA_CHARSET_UTF_8, tova_true);
    int32_t step = TOVA_XMLREADER_MORE;
    while ((step = TXMLReader_Parse(&reader.fReader, &input, 0x7FFFFFFF)) == TOVA_XMLREADER_MORE) {
    }
    // The cleanup runs before step is examined, so success and failure release the same things.
    TXMLReaderInput_Finalize(&input);
    TXMLReader_Tidy(&reader.fReader);
    TextXMLReader_Finalize(&readerClass);
    XMLTokenizer_Finalize(&tokenizerClass);
    // Still set when the parse stopped inside a skipped element.
    if (reading.fSkip) tova_std_memory_free(reading.fSkip);
    if (step == TOVA_XMLREADER_DONE) return TOVA_E_OK;
    return step == TOVA_XMLREADER_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
}

int32_t TFLMetadata_Read(TFLMetadataTree* tree, const char* text, int32_t length)
{
    // What an earlier read left goes first, complete or not.
    while (tova_pix first = tree->fRootPix ? TTree_FirstChild(&tree->fTree, tree->fRootPix) : tova_pix_nil) {
        // The texts must go while the item can still be reached; after the removal nothing would
        // point to them.
        FreeTexts(tree, first);
        TTree_Remove(&tree->fTree, first);
    }
    return TFLMetadata_Parse(tree, text, length);
}

// Gives -1 when there is no RDF element and 0 when there is one without a match, so callers can
// tell the two apart.
int32_t TFLMetadata_Count(TFLMetadataTree* tree, int32_t id)
{
    if (!TFLMetadata_RDF(tree)) return -1;
    int32_t count = 0;
    (void)Match(tree, id, -1, &count);
    return count;
}

// The result is a new block the caller frees with tova_std_memory_free. nullptr stands for no RDF
// element, a negative index, no such match or no memory alike; a match without text gives an empty
// string.
char* TFLMetadata_Get(TFLMetadataTree* tree, int32_t id, int32_t index)
{
    if (!TFLMetadata_RDF(tree) || index < 0) return nullptr;
    const tova_pix match = Match(tree, id, index, nullptr);
    if (!match) return nullptr;
    // Two passes: the first adds up the lengths, the second copies. Texts "Tom", "&" and "Ann"
    // total 7, so 8 bytes are taken, the pieces land at 0, 3 and 4, and the NUL at 7. Only the
    // match's direct text children count, not text inside nested elements.
    int32_t total = 0;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, match); c; c = TTree_Next(&tree->fTree, c))
        if (Item(tree, c).fKind == TOVA_FLMETA_TEXT) total += Item(tree, c).fLength;
    char* out = static_cast<char*>(tova_std_memory_alloc(total + 1));
    if (!out) return nullptr;
    int32_t at = 0;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, match); c; c = TTree_Next(&tree->fTree, c)) {
        const TFLMetadataReadItem i = Item(tree, c);
        if (i.fKind != TOVA_FLMETA_TEXT) continue;
        std::memcpy(out + at, i.fText, size_t(i.fLength));
        at += i.fLength;
    }
    out[at] = 0;
    return out;
}
