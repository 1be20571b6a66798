/*
 * Reads the XML extension file that goes with a PDF document into a tree, checks and repairs it,
 * edits it and writes it back. Parsing fills the tree through SAX callbacks, then checks the
 * checksum, media data and object URI before it renumbers marks and bookmarks. Functions that read
 * values may put defaults in place of bad optional ones, so reading can alter what a later write
 * puts out. The usual codes are 0 for done, -1 refused, -5 not there, -6 out of memory and -8 a
 * value too long, malformed or out of range.
 */
#include "tova/noredist/pdf/nppdf/tova_ddext.h"

#include <cstring>
#include <initializer_list>
#include <tuple>

#include "generation.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libxml/sax/tova_sax.h"

namespace {

constexpr int32_t kNoLimit = -1;

// The longest text each element may hold, in bytes.
int32_t TextLimit(int32_t element)
{
    // The limits count bytes, with signs and leading blanks. They match the ranges checked later:
    // 4 for a page up to 9999, 6 for -99999, 10 for 2147483647, and the length of the longest
    // keyword, 5 for false, 10 for continuous and 11 for rightbottom.
    switch (element) {
    case TOVA_PDEELEM_TYPE: return 64;
    case TOVA_PDEELEM_SIZE: return 10;
    case TOVA_PDEELEM_OBJECTURI: return 1024;
    case TOVA_PDEELEM_NAME: return 128;
    case TOVA_PDEELEM_COMPLETE: return 5;
    case TOVA_PDEELEM_CHECKSUM: return 10;
    case TOVA_PDEELEM_LASTPAGE: return 4;
    case TOVA_PDEELEM_LASTMODIFIED: return 128;
    case TOVA_PDEELEM_NUMBER: return 2;
    case TOVA_PDEELEM_TITLE: return 128;
    case TOVA_PDEELEM_PAGE: return 4;
    case TOVA_PDEELEM_X:
    case TOVA_PDEELEM_Y:
    case TOVA_PDEELEM_LASTX:
    case TOVA_PDEELEM_LASTY: return 6;
    case TOVA_PDEELEM_RATE:
    case TOVA_PDEELEM_LASTRATE: return 5;
    case TOVA_PDEELEM_ROTATION:
    case TOVA_PDEELEM_LASTROTATION: return 3;
    case TOVA_PDEELEM_ORIGIN: return 11;
    case TOVA_PDEELEM_CLASS: return 2;
    case TOVA_PDEELEM_LASTDISP: return 10;
    default: return kNoLimit;
    }
}

// The longest text of each element an older handset keeps when the element
// closes: the figures the values are read with, but for two wider ones.
int32_t ClosedTextLimit(int32_t element)
{
    // A size of 12 bytes thus stays in the tree when its element closes and is turned down later
    // by TDDExtTree_ChildText, which goes by the limit of 10.
    if (element == TOVA_PDEELEM_SIZE) return 16;
    if (element == TOVA_PDEELEM_CHECKSUM) return 20;
    return TextLimit(element);
}

// The required children of each element that has any.
struct Required {
    int32_t fParent;
    int32_t fChildren[5];
    int32_t fCount;
};
// CloseTag looks these up by presence alone. A mark cannot do without X and Y, while a bookmark
// may lack both. An element with no row here has no required children.
constexpr Required kRequired[] = {
    {TOVA_PDEELEM_MEDIA, {TOVA_PDEELEM_NAME, TOVA_PDEELEM_SIZE, TOVA_PDEELEM_OBJECTURI, TOVA_PDEELEM_TYPE,
                          TOVA_PDEELEM_EXTENSION}, 5},
    {TOVA_PDEELEM_EXTENSION, {TOVA_PDEELEM_CHECKSUM}, 1},
    {TOVA_PDEELEM_BOOKMARK, {TOVA_PDEELEM_NUMBER, TOVA_PDEELEM_PAGE}, 2},
    {TOVA_PDEELEM_MARK, {TOVA_PDEELEM_NUMBER, TOVA_PDEELEM_PAGE, TOVA_PDEELEM_X, TOVA_PDEELEM_Y}, 4},
};

TDDExtItem ReadItem(TDDExtTree* tree, tova_pix pix) { return TDDFTree_ReadItem(tree, pix); }
tova_bool IsElement(TDDExtTree* tree, tova_pix pix, int32_t element) { return TDDFTree_IsElement(tree, pix, element); }
tova_pix NewItem(TDDExtTree* tree, const TDDExtItem& item) { return TDDFTree_NewItem(tree, item); }
void AppendChild(TDDExtTree* tree, tova_pix parent, tova_pix pix) { TDDFTree_AppendChild(tree, parent, pix); }

tova_bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A decimal after optional leading white space, using up the whole text.
tova_bool ParseDecimal(const char* text, int32_t length, int32_t* out)
{
    // Fails on an empty text, a sign alone or anything after the digits, blanks too, and then
    // leaves *out as it was. So " +12" is 12 and "12 " is refused.
    int32_t i = 0;
    while (i < length && IsSpace(text[i])) ++i;
    tova_bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == length) return false;
    int64_t value = 0;
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The limit holds for the magnitude, which makes -2147483647 the lowest number read.
        if (value > INT32_MAX) return false;
    }
    *out = int32_t(negative ? -value : value);
    return true;
}

// Writes no terminating zero; callers pass on the returned length. The longest result,
// -2147483648, has 11 bytes and fits their buffers of 12.
int32_t WriteDecimal(int32_t value, char* buffer)
{
    char digits[12];
    int32_t n = 0;
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int32_t out = 0;
    if (value < 0) buffer[out++] = '-';
    while (n) buffer[out++] = digits[--n];
    return out;
}

int32_t ByteSum(TString s)
{
    const TStringText t(s);
    int32_t sum = 0;
    // The cast keeps bytes from 0x80 up positive where char is signed. The text "ab" sums to 97 +
    // 98 = 195.
    for (int32_t i = 0; i < t.Length(); ++i) sum += uint8_t(t.Text()[i]);
    return sum;
}

// ---- Reading ----

struct Parse {
    TDDExtTree* fTree;
    tova_pix fCurrent;
    char fSkipName[64];
    int32_t fSkipLength;  // -1 when not skipping
    // Set by the callbacks so that TDDExtTree_ParseFile can return -6 whatever result the reader
    // makes of a stopped parse.
    tova_bool fNoMemory;
};

Parse& Of(TXMLContentHandler* h) { return *static_cast<Parse*>(h->fUserData); }

int32_t OpenTag(TXMLContentHandler* h, const char*, int32_t, const char*, int32_t, const char* name,
                int32_t length, TXMLAttributes*)
{
    Parse& p = Of(h);
    if (p.fSkipLength >= 0) {
        tovaDebugPrintfPeer("skip open tag: %.*s\n", length, name);
        return TOVA_SAX_OK;
    }
    const int32_t element = TDDExtTree_ElementId(name, length);
    if (element < 0) {
        tovaDebugPrintfPeer("unknown open tag: %.*s\n", length, name);
        // A name too long to remember cannot be one we know, and its close
        // tag is matched by its first bytes only.
        p.fSkipLength = length < int32_t(sizeof p.fSkipName) ? length : int32_t(sizeof p.fSkipName);
        memcpy(p.fSkipName, name, size_t(p.fSkipLength));
        return TOVA_SAX_OK;
    }
    const tova_pix pix = TDDExtTree_AddElement(p.fTree, p.fCurrent, element);
    if (!pix) {
        p.fNoMemory = true;
        return TOVA_SAX_NOMEM;
    }
    p.fCurrent = pix;
    return TOVA_SAX_OK;
}

int32_t Characters(TXMLContentHandler* h, const char* text, int32_t start, int32_t length)
{
    Parse& p = Of(h);
    if (p.fSkipLength >= 0) {
        tovaDebugPrintfPeer("skip chracters: %.*s\n", length, text + start);
        return TOVA_SAX_OK;
    }
    // Line breaks around the document element belong to no element.
    if (p.fCurrent == TTree_Root(&p.fTree->fTree)) return TOVA_SAX_OK;
    // A text may come in several runs, each of which becomes its own text item under the element.
    // The item owns the string once it is made; until then a failure has to free it here.
    const TString s = String_NewSS(text + start, length);
    const tova_pix pix = s ? NewItem(p.fTree, {TOVA_DDEXT_ITEM_TEXT, 0, s}) : tova_pix_nil;
    if (!pix) {
        if (s) tova_std_vhandle_free(s);
        p.fNoMemory = true;
        return TOVA_SAX_NOMEM;
    }
    AppendChild(p.fTree, p.fCurrent, pix);
    return TOVA_SAX_OK;
}

// The number of a bookmark or mark about to be dropped, 0 when it has none
// within 1 to 10.
int32_t DroppedNumber(TDDExtTree* tree, tova_pix element)
{
    int32_t number = 0;
    if (TDDExtTree_ChildInt(tree, element, TOVA_PDEELEM_NUMBER, &number) != 0) return 0;
    return number >= 1 && number <= TOVA_DDEXT_NUMBER_MAXVALUE ? number : 0;
}

// Whether a closed element keeps its place by the older handsets' limits:
// 1, 0 (it goes), -6.
int32_t ClosedElementFits(TDDExtTree* tree, tova_pix pix, int32_t element)
{
    if (ClosedTextLimit(element) == kNoLimit) return 1;
    const TString text = TDDExtTree_ElementText(tree, pix);
    if (!text) return -6;
    tova_bool fits;
    {
        // The inner block ends the view of the text before its handle is freed.
        // TDDExtTree_ChildText and TDDExtTree_ChildInt keep the same order.
        const TStringText t(text);
        fits = TDDExtTree_ClosedTextFits(element, t.Text(), t.Length());
    }
    tova_std_vhandle_free(text);
    return fits ? 1 : 0;
}

// Tests that the children are there, not what they hold: an empty NAME passes here and is refused
// by RequiredText later.
tova_bool HasRequiredChildren(TDDExtTree* tree, tova_pix pix, int32_t element)
{
    for (const Required& r : kRequired) {
        if (r.fParent != element) continue;
        for (int32_t i = 0; i < r.fCount; ++i)
            if (!TDDExtTree_FindChild(tree, pix, r.fChildren[i])) return false;
    }
    return true;
}

// Stops at the element itself, so the first of several like siblings is the one that stays.
tova_bool RepeatsEarlierSibling(TDDExtTree* tree, tova_pix pix, int32_t element)
{
    for (tova_pix s = TTree_FirstChild(&tree->fTree, TTree_Parent(&tree->fTree, pix)); s && s != pix;
         s = TTree_Next(&tree->fTree, s))
        if (IsElement(tree, s, element)) return true;
    return false;
}

int32_t CloseTag(TXMLContentHandler* h, const char*, int32_t, const char*, int32_t, const char* name, int32_t length)
{
    Parse& p = Of(h);
    if (p.fSkipLength >= 0) {
        tovaDebugPrintfPeer("skip close tag: %.*s\n", length, name);
        // The name is cut as OpenTag cut it: a name of 70 bytes was kept as its first 64, so 64
        // bytes are compared here as well.
        const int32_t compared = length < int32_t(sizeof p.fSkipName) ? length : int32_t(sizeof p.fSkipName);
        if (compared == p.fSkipLength && tova_ss_istreq_ss(name, compared, p.fSkipName, p.fSkipLength)) p.fSkipLength = -1;
        return TOVA_SAX_OK;
    }
    const int32_t element = TDDExtTree_ElementId(name, length);
    if (element < 0) {
        tovaDebugPrintfPeer("unknown close tag: %.*s\n", length, name);
        return TOVA_SAX_FATAL;
    }
    TDDExtTree* tree = p.fTree;
    const tova_pix pix = p.fCurrent;
    if (!IsElement(tree, pix, element)) return TOVA_SAX_FATAL;
    // Moved up before the checks below, since they may remove the element that was current.
    p.fCurrent = TTree_Parent(&tree->fTree, pix);
    if (Kernel_Generation().fExtensionFileRules & TOVA_DDEXT_RULE_CHECK_AT_CLOSE) {
        const int32_t fits = ClosedElementFits(tree, pix, element);
        if (fits < 0) {
            p.fNoMemory = true;
            return TOVA_SAX_NOMEM;
        }
        if (fits == 0) {
            // The parent then closes without this child. Under this rule an X of 7 bytes is
            // removed, its mark lacks a required child, and the mark goes too with its number
            // noted.
            TDDExtTree_RemoveElement(tree, pix);
            return TOVA_SAX_OK;
        }
    }
    const tova_bool numbered = element == TOVA_PDEELEM_BOOKMARK || element == TOVA_PDEELEM_MARK;
    if (!HasRequiredChildren(tree, pix, element)) {
        // A faulty mark or bookmark costs just itself; a MEDIA or EXTENSION without its required
        // children ends the parse.
        if (!numbered) return TOVA_SAX_FATAL;
        // The number has to be read before the element goes. Mark 3 sets bit 3, which is the value
        // 8, in fDroppedMarks.
        if (const int32_t number = DroppedNumber(tree, pix))
            (element == TOVA_PDEELEM_MARK ? tree->fDroppedMarks : tree->fDroppedBookmarks) |= 1u << number;
        TDDExtTree_RemoveElement(tree, pix);
        return TOVA_SAX_OK;
    }
    // Marks and bookmarks are meant to repeat, and Renumber sorts out their doubles; of other
    // elements the first one wins.
    if (!numbered && RepeatsEarlierSibling(tree, pix, element)) TDDExtTree_RemoveElement(tree, pix);
    return TOVA_SAX_OK;
}

int32_t ReadMedia(TDDExtTree* tree, tova_pix media, TDDExtFile* file, tova_bool* io_invalid)
{
    // -5 and -8 become -1: for the file as a whole a missing and a bad value both mean refusal,
    // while -6 stays apart.
    const int32_t read = TDDExtFile_RunHandlers(file, tree, media, io_invalid);
    return read == -6 ? -6 : read == 0 ? 0 : -1;
}

tova_bool ChecksumHolds(TDDExtTree* tree, tova_pix media)
{
    int32_t size = 0, checksum = 0;
    const tova_pix extension = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_EXTENSION);
    // Unreadable figures pass here because ReadMedia reads the same two next and settles the
    // result, -6 included.
    if (TDDExtTree_ChildInt(tree, media, TOVA_PDEELEM_SIZE, &size) != 0 ||
        TDDExtTree_ChildInt(tree, extension, TOVA_PDEELEM_CHECKSUM, &checksum) != 0)
        return true;
    // CHECKSUM must equal SIZE plus the byte sums of NAME and OBJECTURI. For size 1000, name a
    // (97) and URI ext:a (492) that is 1589. The sum is taken in 64 bits, so a size near INT32_MAX
    // does not wrap.
    int64_t expected = size;
    for (const int32_t element : {TOVA_PDEELEM_NAME, TOVA_PDEELEM_OBJECTURI}) {
        const TString text = TDDExtTree_ElementText(tree, TDDExtTree_FindChild(tree, media, element));
        expected += ByteSum(text);
        if (text) tova_std_vhandle_free(text);
    }
    return expected == checksum;
}

tova_bool ObjectURIAllowed(TString uri, tova_bool ext_allowed)
{
    const TStringText t(uri);
    // A scheme, then a path of at least one byte.
    const char* colon = static_cast<const char*>(memchr(t.Text(), ':', size_t(t.Length())));
    if (!colon || colon == t.Text() || colon + 1 == t.Text() + t.Length()) return false;
    for (const char* c = t.Text(); c < colon; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (c > t.Text() && ((*c >= '0' && *c <= '9') ||
                                                                                     *c == '+' || *c == '-' || *c == '.'))))
            return false;
    const char* rest = colon + 1;
    const int32_t rest_length = int32_t(t.Text() + t.Length() - rest);
    // After two slashes comes a host, which a further slash must end, so a URI that stops at its
    // host name is refused. A form such as ext:a.pdf has no host and skips this test.
    if (rest_length >= 2 && rest[0] == '/' && rest[1] == '/') {
        const char* path = static_cast<const char*>(memchr(rest + 2, '/', size_t(rest_length - 2)));
        if (!path) return false;
    }
    return tova_ss_iprefix_cs(t.Text(), t.Length(), "http:") || tova_ss_iprefix_cs(t.Text(), t.Length(), "https:") ||
           (ext_allowed && tova_ss_iprefix_cs(t.Text(), t.Length(), "ext:"));
}

struct Numbered {
    int32_t fNumber;
    tova_pix fPix;
};

// Drops the unreadable and repeated elements of one kind and numbers the
// rest 1, 2, 3 ... in the order of their numbers.
int32_t Renumber(TDDExtTree* tree, tova_pix list, int32_t element)
{
    if (!list) return 0;
    // Cannot overflow: what is kept has a number from 1 to TOVA_DDEXT_NUMBER_MAXVALUE, and no
    // number is kept twice.
    Numbered kept[TOVA_DDEXT_NUMBER_MAXVALUE];
    int32_t count = 0;
    for (tova_pix pix = TTree_FirstChild(&tree->fTree, list); pix;) {
        // Taken before the element may be removed, after which its links can no longer be
        // followed.
        const tova_pix next = TTree_Next(&tree->fTree, pix);
        if (IsElement(tree, pix, element)) {
            int32_t number = 0, read = 0;
            if (element == TOVA_PDEELEM_MARK) {
                TDDExtMark mark;
                // Reading also repairs the optional values in the tree, so the elements that stay
                // are in order by the time they are renumbered.
                read = TDDExtTree_ReadMark(tree, pix, &mark);
                number = mark.fNumber;
            } else {
                TDDExtBookmark bookmark;
                read = TDDExtTree_ReadBookmark(tree, pix, &bookmark);
                number = bookmark.fNumber;
                TDDExtBookmark_Tidy(&bookmark);
            }
            if (read == -6) return -6;
            tova_bool repeated = false;
            for (int32_t i = 0; i < count; ++i) repeated |= kept[i].fNumber == number;
            if (read != 0 || number > TOVA_DDEXT_NUMBER_MAXVALUE || repeated) {
                TDDExtTree_RemoveElement(tree, pix);
            } else {
                int32_t at = count++;
                // An insertion sort: numbers 7, 2, 5 in the file end as 2, 5, 7 in kept and are
                // written as 1, 2, 3 below.
                for (; at > 0 && kept[at - 1].fNumber > number; --at) kept[at] = kept[at - 1];
                kept[at] = {number, pix};
            }
        }
        pix = next;
    }
    // The kept elements are taken out before the first goes back, so that appending them one by
    // one puts them in the order of kept. What else the list holds stays, ahead of them.
    for (int32_t i = 0; i < count; ++i) TTree_Unchain(&tree->fTree, kept[i].fPix);
    for (int32_t i = 0; i < count; ++i) {
        AppendChild(tree, list, kept[i].fPix);
        const tova_pix number = TDDExtTree_FindChild(tree, kept[i].fPix, TOVA_PDEELEM_NUMBER);
        if (TDDExtTree_SetInt(tree, number, i + 1) != 0) return -6;
    }
    return 0;
}

void DumpItem(TDDExtTree* tree, tova_pix pix, int32_t depth)
{
    static const char kHyphens[] = "--------";
    const int32_t indent = depth < 8 ? depth : 8;
    const TDDExtItem item = ReadItem(tree, pix);
    if (item.fKind == TOVA_DDEXT_ITEM_ROOT) {
        tovaDebugPrintfPeer("%.*sROOT\n", indent, kHyphens);
    } else if (item.fKind == TOVA_DDEXT_ITEM_ELEMENT) {
        tovaDebugPrintfPeer("%.*sELEM %s\n", indent, kHyphens, kDDFElements[item.fElement].fName);
    } else {
        const TStringText t(item.fText);
        tovaDebugPrintfPeer("%.*sTEXT %.*s\n", indent, kHyphens, t.Length(), t.Text());
    }
}

// Walked without recursion: a file may nest its elements deeper than the
// stack would hold.
void Dump(TDDExtTree* tree)
{
    TTree* t = &tree->fTree;
    const tova_pix root = TTree_Root(t);
    int32_t depth = 0;
    for (tova_pix pix = root; pix;) {
        DumpItem(tree, pix, depth);
        if (const tova_pix child = TTree_FirstChild(t, pix)) {
            pix = child;
            ++depth;
            continue;
        }
        // With no child to go to, climbs until an element has a next sibling. Reaching the root
        // ends the walk, since the branches under it are then done.
        while (pix != root && !TTree_Next(t, pix)) {
            pix = TTree_Parent(t, pix);
            --depth;
        }
        pix = pix == root ? tova_pix_nil : TTree_Next(t, pix);
    }
}

// ---- Writing ----

struct Writer {
    tova_file fFile;
    char fBuffer[1024];
    // Below the buffer size between calls of Put, which flushes as soon as the buffer is full.
    int32_t fUsed;
    int32_t fTotal;
    tova_bool fFailed;
};

void Flush(Writer* w)
{
    // After one failed write no more is written, so the file does not get a hole in the middle,
    // and fFailed keeps the news until the end.
    if (w->fFile != tova_file_nil && w->fUsed > 0 && !w->fFailed)
        w->fFailed = tovaFileWritePeer(w->fFile, w->fBuffer, w->fUsed) != w->fUsed;
    // Emptied even after a failure, or Put would find no room and loop without end.
    w->fUsed = 0;
}

void Put(Writer* w, const char* text, int32_t length)
{
    w->fTotal += length;
    if (w->fFile == tova_file_nil) return;
    while (length > 0) {
        // room is at least 1, so each pass moves something. 1500 bytes on an empty buffer go as
        // 1024, flushed, and 476, which stay for the next flush.
        const int32_t room = int32_t(sizeof w->fBuffer) - w->fUsed;
        const int32_t n = length < room ? length : room;
        memcpy(w->fBuffer + w->fUsed, text, size_t(n));
        w->fUsed += n;
        text += n;
        length -= n;
        if (w->fUsed == int32_t(sizeof w->fBuffer)) Flush(w);
    }
}

// The writer as the descriptor tree's sink.
int32_t PutPiece(void* user, const void* data, int32_t length, int32_t* out_written)
{
    Put(static_cast<Writer*>(user), static_cast<const char*>(data), length);
    *out_written = length;
    return 0;
}

constexpr int32_t kModeCreate = 14;  // write, created or truncated
constexpr int32_t kModeRead = 1;

}  // namespace

void TDDExtTree_Clear(TDDExtTree* self)
{
    const tova_pix root = TTree_Root(&self->fTree);
    while (const tova_pix child = TTree_FirstChild(&self->fTree, root)) TDDExtTree_RemoveElement(self, child);
    self->fDroppedMarks = 0;
    self->fDroppedBookmarks = 0;
}

// Returns 0, -1 for a file that is refused, -2 when the text ends before the document does, and
// -6. On a refusal the tree keeps what was read so far, so a caller goes by the code and not by
// the tree. *io_last_position_invalid is set to true when the position is bad and is otherwise
// left alone, so it has to start out false.
int32_t TDDExtTree_ParseFile(TDDExtTree* self, const char* text, int32_t length, tova_bool ext_allowed,
                             tova_bool* io_last_position_invalid)
{
    // A tree holds one file: a second media element would never be read.
    TDDExtTree_Clear(self);
    TXMLContentHandlerProcs procs;
    XMLContentHandler_Initialize(&procs);
    procs.fStartElement = OpenTag;
    procs.fEndElement = CloseTag;
    procs.fCharacters = Characters;
    procs.fIgnorableWhitespace = Characters;
    Parse parse{self, TTree_Root(&self->fTree), {}, -1, false};
    TXMLContentHandler content;
    TXMLContentHandler_Init(&content, &procs, &parse);
    const int32_t result = TextXMLReader_ParseText(&content, text, length, -1);
    if (parse.fNoMemory || result == TOVA_XMLREADER_NOMEM) return -6;
    if (result == TOVA_XMLREADER_MORE) return -2;
    if (result != TOVA_XMLREADER_DONE && result != 0) return -1;

    const tova_pix media = TDDExtTree_Media(self);
    if (!media || !ChecksumHolds(self, media)) return -1;
    TDDExtFile file;
    TDDExtFile_Clear(&file);
    int32_t answer = ReadMedia(self, media, &file, io_last_position_invalid);
    if (answer == 0 && !TString_IsEqualCS(file.fType, "application/pdf")) answer = -1;
    if (answer == 0 && !ObjectURIAllowed(file.fObjectURI, ext_allowed)) answer = -1;
    TDDExtFile_Tidy(&file);
    if (answer != 0) return answer;
    // Comes last because it changes the tree: unreadable and repeated entries go and the rest get
    // new numbers. A nonzero result of Renumber can just be -6.
    if (Renumber(self, TDDExtTree_FindChild(self, media, TOVA_PDEELEM_MARKS), TOVA_PDEELEM_MARK) != 0 ||
        Renumber(self, TDDExtTree_FindChild(self, media, TOVA_PDEELEM_BOOKMARKS), TOVA_PDEELEM_BOOKMARK) != 0)
        return -6;
    Dump(self);
    return 0;
}

int32_t TDDExtTree_LoadFile(TDDExtTree* self, const char* file_name, tova_bool ext_allowed,
                            tova_bool* io_last_position_invalid)
{
    const tova_file file = tovaFileOpenPeer(file_name, kModeRead);
    if (file == tova_file_nil) return -1;
    const int32_t size = tovaFileSeekPeer(file, 0, 2);
    // At least one byte is asked for, so a null pointer means a lack of memory and not an empty
    // file.
    char* text = size >= 0 ? static_cast<char*>(tova_std_memory_alloc(size > 0 ? size : 1)) : nullptr;
    tova_bool whole = false;
    if (text && tovaFileSeekPeer(file, 0, 0) == 0) {
        int32_t got = 0;
        // A read may bring less than asked, so it goes on until size is reached; 0 or a negative
        // count ends it. A file that gives less than its size is refused below.
        for (int32_t n = 1; got < size && n > 0; got += n > 0 ? n : 0) n = tovaFileReadPeer(file, text + got, size - got);
        whole = got == size;
    }
    tovaFileClosePeer(file);
    if (size >= 0 && !text) return -6;
    const int32_t parsed = whole ? TDDExtTree_ParseFile(self, text, size, ext_allowed, io_last_position_invalid) : -1;
    if (text) tova_std_memory_free(text);
    return parsed;
}

namespace {

tova_bool ValidPage(int32_t v) { return v >= 1 && v <= 9999; }
tova_bool ValidCoordinate(int32_t v) { return v >= -99999 && v <= 99999; }
tova_bool ValidRate(int32_t v) { return v >= 8 && v <= 1000; }
tova_bool ValidRotation(int32_t v) { return v == 0 || v == 90 || v == 180 || v == 270; }

// Puts a value into the extension element, replacing the one there.
int32_t Replace(TDDExtTree* tree, tova_pix extension, int32_t element, const char* text, int32_t length)
{
    if (const tova_pix old = TDDExtTree_FindChild(tree, extension, element))
        return TDDExtTree_SetText(tree, old, text, length);
    return TDDExtTree_AddText(tree, extension, element, text, length);
}

int32_t ReplaceInt(TDDExtTree* tree, tova_pix extension, int32_t element, int32_t value)
{
    char digits[12];
    return Replace(tree, extension, element, digits, WriteDecimal(value, digits));
}

// Carries the other file's reading state over to ours. Each step runs if the one before went well,
// and steps already done stay when a later one fails. A LASTMODIFIED is taken over if they have
// one; otherwise ours remains.
int32_t MergeMediaInfo(TDDExtTree* self, const TDDExtFile& theirs, tova_bool position_invalid)
{
    const tova_pix extension = TDDExtTree_FindChild(self, TDDExtTree_Media(self), TOVA_PDEELEM_EXTENSION);
    static constexpr const char* kDispWords[] = {"single", "facing", "continuous"};
    const char* complete = theirs.fComplete ? "true" : "false";
    int32_t merged = Replace(self, extension, TOVA_PDEELEM_COMPLETE, complete, int32_t(strlen(complete)));
    // A position the other file does not hold well opens the document at its start.
    if (merged == 0) merged = ReplaceInt(self, extension, TOVA_PDEELEM_LASTPAGE, position_invalid ? 1 : theirs.fLastPage);
    if (merged == 0) merged = ReplaceInt(self, extension, TOVA_PDEELEM_LASTX, position_invalid ? 0 : theirs.fLastX);
    if (merged == 0) merged = ReplaceInt(self, extension, TOVA_PDEELEM_LASTY, position_invalid ? 0 : theirs.fLastY);
    if (merged == 0) merged = ReplaceInt(self, extension, TOVA_PDEELEM_LASTRATE, theirs.fLastRate);
    if (merged == 0) merged = ReplaceInt(self, extension, TOVA_PDEELEM_LASTROTATION, theirs.fLastRotation);
    if (merged == 0) {
        const char* disp = kDispWords[theirs.fLastDisp];
        merged = Replace(self, extension, TOVA_PDEELEM_LASTDISP, disp, int32_t(strlen(disp)));
    }
    if (merged == 0 && theirs.fLastModified) {
        const TStringText t(theirs.fLastModified);
        merged = Replace(self, extension, TOVA_PDEELEM_LASTMODIFIED, t.Text(), t.Length());
    }
    return merged;
}

}  // namespace

namespace {

constexpr int32_t kURLCharset = TOVA_CHARSET_SHIFT_JIS;

// A file name or URL as URL text with percent escapes, in a new block the
// caller frees; cut to `limit` bytes (-1 none) before an escape it would
// split. Nil when memory runs out.
char* EscapedText(const char* text, int32_t* io_length, int32_t limit)
{
    const int32_t room = URLString_EscapeURL(nullptr, text, *io_length, kURLCharset);
    char* escaped = static_cast<char*>(tova_std_memory_alloc(room > 0 ? room : 1));
    if (!escaped) return nullptr;
    int32_t length = URLString_EscapeURL(escaped, text, *io_length, kURLCharset);
    if (limit >= 0 && length > limit) {
        length = limit;
        // With a limit of 128, a percent sign as byte 128 is dropped and 127 remain; a percent
        // sign as byte 127 with one digit after it goes with that digit, and 126 remain. An escape
        // that ends right at the limit is kept.
        if (length >= 1 && escaped[length - 1] == '%')
            length -= 1;
        else if (length >= 2 && escaped[length - 2] == '%')
            length -= 2;
    }
    *io_length = length;
    return escaped;
}

int32_t AddEscaped(TDDExtTree* tree, tova_pix parent, int32_t element, const char* text, int32_t limit)
{
    int32_t length = int32_t(strlen(text));
    char* escaped = EscapedText(text, &length, limit);
    if (!escaped) return -6;
    const int32_t added = TDDExtTree_AddText(tree, parent, element, escaped, length);
    tova_std_memory_free(escaped);
    return added;
}

// The redirected URL, escaped, when it differs from the element's text:
// 1 when it replaced the text, 0 when they agree, -6.
int32_t ReplaceByRedirect(TDDExtTree* tree, tova_pix element, const char* redirect_url)
{
    int32_t length = int32_t(strlen(redirect_url));
    char* escaped = EscapedText(redirect_url, &length, -1);
    const TString held = escaped ? TDDExtTree_ElementText(tree, element) : tova_vhandle_nil;
    int32_t replaced = -6;
    if (held) {
        replaced = TString_IsEqualSS(held, escaped, length) ? 0 : 1;
        tova_std_vhandle_free(held);
    }
    if (replaced == 1 && TDDExtTree_SetText(tree, element, escaped, length) != 0) replaced = -6;
    if (escaped) tova_std_memory_free(escaped);
    return replaced;
}

}  // namespace

// Fills in what the tree lacks for a document just opened, and keeps the name, URI and size it has
// unless a redirect has moved the document. The order matters: NAME comes before OBJECTURI, which
// may be made of it, and both of them and SIZE before CHECKSUM, which is their sum. Later steps
// wait for made to be 0, so the first failure is the result.
int32_t TDDExtTree_Supplement(TDDExtTree* self, const char* file_name, const char* url, const char* redirect_url,
                              tova_bool opened_by_file_name, int32_t content_length, tova_bool complete)
{
    tova_pix media = TDDExtTree_Media(self);
    if (!media) {
        media = NewItem(self, {TOVA_DDEXT_ITEM_ELEMENT, TOVA_PDEELEM_MEDIA, tova_vhandle_nil});
        if (!media) return -6;
        TTree_ChainChildAfter(&self->fTree, TTree_Root(&self->fTree), tova_pix_nil, media);
    }
    int32_t made = 0;
    if (!TDDExtTree_FindChild(self, media, TOVA_PDEELEM_NAME)) {
        // The name is the given file name, else what follows the last slash of the URL, else the
        // fixed name. A URL that ends in a slash has nothing to offer and leads to the fixed name.
        const char* name = file_name && *file_name ? file_name : nullptr;
        if (!name && url) {
            const char* slash = strrchr(url, '/');
            name = slash && slash[1] ? slash + 1 : nullptr;
        }
        made = AddEscaped(self, media, TOVA_PDEELEM_NAME, name ? name : "PDFDC.PDF", TextLimit(TOVA_PDEELEM_NAME));
    }
    // A new object URI, or one the document was moved from, changes the
    // sums the file is checked by.
    tova_bool uri_changed = false;
    const tova_pix held_uri = TDDExtTree_FindChild(self, media, TOVA_PDEELEM_OBJECTURI);
    if (made == 0 && held_uri && redirect_url) {
        const int32_t replaced = ReplaceByRedirect(self, held_uri, redirect_url);
        if (replaced < 0) return replaced;
        uri_changed = replaced == 1;
    }
    if (made == 0 && !held_uri) {
        if (!opened_by_file_name && !url) return -1;
        uri_changed = true;
        if (opened_by_file_name) {
            const TString name = TDDExtTree_ElementText(self, TDDExtTree_FindChild(self, media, TOVA_PDEELEM_NAME));
            if (!name) return -6;
            const tova_bool ok = TString_InsertSS(name, 0, "ext:", 4);
            {
                const TStringText t(name);
                made = ok ? TDDExtTree_AddText(self, media, TOVA_PDEELEM_OBJECTURI, t.Text(), t.Length()) : -6;
            }
            tova_std_vhandle_free(name);
        } else {
            made = AddEscaped(self, media, TOVA_PDEELEM_OBJECTURI, url, -1);
        }
    }
    // An unknown length is stored as 1, since SIZE must be at least 1 to be accepted on reading.
    const int32_t size = content_length > 0 ? content_length : 1;
    const tova_pix held_size = TDDExtTree_FindChild(self, media, TOVA_PDEELEM_SIZE);
    // A SIZE already held is replaced just when a redirect changed the URI; it then belonged to
    // the document at the old place.
    if (made == 0 && !held_size)
        made = TDDExtTree_AddInt(self, media, TOVA_PDEELEM_SIZE, size);
    else if (made == 0 && uri_changed && held_uri)
        made = TDDExtTree_SetInt(self, held_size, size);
    tova_pix extension = TDDExtTree_FindChild(self, media, TOVA_PDEELEM_EXTENSION);
    if (made == 0 && !extension) {
        extension = TDDExtTree_AddElement(self, media, TOVA_PDEELEM_EXTENSION);
        if (!extension) made = -6;
    }
    const tova_pix checksum = TDDExtTree_FindChild(self, extension, TOVA_PDEELEM_CHECKSUM);
    // Recomputed when the URI was changed or added, or the file would fail ChecksumHolds when read
    // next. A held checksum is otherwise left as it is.
    if (made == 0 && (!checksum || uri_changed)) {
        int32_t held = 1;
        (void)TDDExtTree_ChildInt(self, media, TOVA_PDEELEM_SIZE, &held);
        int64_t sum = held;
        for (const int32_t element : {TOVA_PDEELEM_NAME, TOVA_PDEELEM_OBJECTURI}) {
            const TString text = TDDExtTree_ElementText(self, TDDExtTree_FindChild(self, media, element));
            if (!text) return -6;
            sum += ByteSum(text);
            tova_std_vhandle_free(text);
        }
        made = checksum ? TDDExtTree_SetInt(self, checksum, int32_t(sum))
                        : TDDExtTree_AddInt(self, extension, TOVA_PDEELEM_CHECKSUM, int32_t(sum));
    }
    if (made == 0 && !TDDExtTree_FindChild(self, media, TOVA_PDEELEM_TYPE))
        made = TDDExtTree_AddText(self, media, TOVA_PDEELEM_TYPE, "application/pdf", 15);
    if (made == 0) {
        const char* word = complete ? "true" : "false";
        const tova_pix held = TDDExtTree_FindChild(self, extension, TOVA_PDEELEM_COMPLETE);
        const TString text = held ? TDDExtTree_ElementText(self, held) : tova_vhandle_nil;
        if (!held || !TString_IsEqualCS(text, word)) made = Replace(self, extension, TOVA_PDEELEM_COMPLETE, word,
                                                                     int32_t(strlen(word)));
        if (text) tova_std_vhandle_free(text);
    }
    return made;
}

namespace {

int32_t WriteLastPosition(TDDExtTree* self, tova_pix extension, int32_t page, int32_t x, int32_t y)
{
    // No page shown (page -1) is no position: a "0" would make the file's
    // last position unreadable, and the one it held is still the user's.
    if (page < 0) return 0;
    const auto coordinate = [](int32_t v) { return ValidCoordinate(v) ? v : 0; };
    // Pages count from 0 in the caller and from 1 in the file: page 0 is written as 1, and from
    // page 9998 on it stays 9999, the last that fits.
    int32_t saved = ReplaceInt(self, extension, TOVA_PDEELEM_LASTPAGE, page + 1 < 9999 ? page + 1 : 9999);
    if (saved == 0) saved = ReplaceInt(self, extension, TOVA_PDEELEM_LASTX, coordinate(x));
    if (saved == 0) saved = ReplaceInt(self, extension, TOVA_PDEELEM_LASTY, coordinate(y));
    return saved;
}

}  // namespace

int32_t TDDExtTree_SaveLastPosition(TDDExtTree* self, int32_t page, int32_t x, int32_t y)
{
    const tova_pix extension = TDDExtTree_FindChild(self, TDDExtTree_Media(self), TOVA_PDEELEM_EXTENSION);
    if (!extension) return -5;
    // One missing element is enough to write all three anew. With all three there, even with bad
    // values, the held position stays and 0 is returned.
    bool complete = true;
    for (const int32_t element : {TOVA_PDEELEM_LASTPAGE, TOVA_PDEELEM_LASTX, TOVA_PDEELEM_LASTY})
        complete = complete && TDDExtTree_FindChild(self, extension, element);
    return complete ? 0 : WriteLastPosition(self, extension, page, x, y);
}

// Values outside their ranges are written as the defaults: rate 100, rotation 0 and single. A page
// of -1 skips the position alone, and the rest is still saved.
int32_t TDDExtTree_SaveLastVisible(TDDExtTree* self, int32_t page, int32_t x, int32_t y, int32_t rate,
                                   int32_t rotation, int32_t disp, tova_bool position_invalid)
{
    const tova_pix extension = TDDExtTree_FindChild(self, TDDExtTree_Media(self), TOVA_PDEELEM_EXTENSION);
    if (!extension) return -5;
    static constexpr const char* kDispWords[] = {"single", "facing", "continuous"};
    int32_t saved = WriteLastPosition(self, extension, page, x, y);
    if (saved == 0) saved = ReplaceInt(self, extension, TOVA_PDEELEM_LASTRATE, ValidRate(rate) ? rate : 100);
    if (saved == 0) saved = ReplaceInt(self, extension, TOVA_PDEELEM_LASTROTATION, ValidRotation(rotation) ? rotation : 0);
    if (saved == 0) {
        const char* word = kDispWords[disp >= 0 && disp <= TOVA_DDEXT_DISP_CONTINUOUS ? disp : 0];
        saved = Replace(self, extension, TOVA_PDEELEM_LASTDISP, word, int32_t(strlen(word)));
    }
    // Removing comes after the writing above. Without the three elements TDDExtFile_RunHandlers
    // reports the position as invalid at the next reading.
    if (saved == 0 && position_invalid) TDDExtTree_RemoveLastPosition(self);
    return saved;
}

void TDDExtTree_RemoveLastPosition(TDDExtTree* self)
{
    const tova_pix extension = TDDExtTree_FindChild(self, TDDExtTree_Media(self), TOVA_PDEELEM_EXTENSION);
    for (const int32_t element : {TOVA_PDEELEM_LASTPAGE, TOVA_PDEELEM_LASTX, TOVA_PDEELEM_LASTY})
        TDDExtTree_RemoveElement(self, TDDExtTree_FindChild(self, extension, element));
}

// Takes over state, marks and bookmarks from another file if it describes the same document, which
// is judged by equal object URI and checksum; if not, the result is -1 and nothing is taken over.
// Once merging has begun, a failure leaves what was already merged. The steps are chained on
// merged and not left by return, so that both records and the other tree are cleaned up after a
// failure too.
int32_t TDDExtTree_MergeFile(TDDExtTree* self, const char* file_name)
{
    TDDExtTree other;
    if (!TDDExtTree_Initialize(&other)) return -6;
    tova_bool position_invalid = false;
    int32_t merged = TDDExtTree_LoadFile(&other, file_name, true, &position_invalid);
    TDDExtFile ours, theirs;
    TDDExtFile_Clear(&ours);
    TDDExtFile_Clear(&theirs);
    if (merged == 0) merged = TDDExtFile_RunHandlers(&ours, self, TDDExtTree_Media(self), nullptr);
    if (merged == 0) merged = TDDExtFile_RunHandlers(&theirs, &other, TDDExtTree_Media(&other), nullptr);
    if (merged == 0 && (!TString_IsEqualTS(ours.fObjectURI, theirs.fObjectURI) || ours.fChecksum != theirs.fChecksum))
        merged = -1;
    if (merged == 0) merged = MergeMediaInfo(self, theirs, position_invalid);
    if (merged == 0) merged = TDDExtTree_CopyMarkFromTree(self, &other);
    if (merged == 0) merged = TDDExtTree_CopyBookmarkFromTree(self, &other);
    TDDExtFile_Tidy(&ours);
    TDDExtFile_Tidy(&theirs);
    TDDExtTree_Finalize(&other);
    return merged;
}

// With to_file false nothing is opened and the return value is the length the file would have in
// bytes. With to_file true it is 0 or -1, and file_name is created or emptied at once, so a failed
// write has already cost the old content.
int32_t TDDExtTree_Write(TDDExtTree* self, const char* file_name, tova_bool to_file)
{
    Writer w{tova_file_nil, {}, 0, 0, false};
    if (to_file) {
        w.fFile = tovaFileOpenPeer(file_name, kModeCreate);
        if (w.fFile == tova_file_nil) return -1;
    }
    (void)TDDFTree_Write(self, PutPiece, &w);
    if (!to_file) return w.fTotal;
    // Put flushes full buffers; the last part, under 1024 bytes, is still waiting. Closing comes
    // before the result, as it can fail too and reports that with 0.
    Flush(&w);
    if (tovaFileClosePeer(w.fFile) == 0) w.fFailed = true;
    return w.fFailed ? -1 : 0;
}

// ---- Primitives ----

tova_bool TDDExtTree_CheckText(int32_t element, const char* text, int32_t length, tova_bool strict)
{
    // strict is for reading: NAME and OBJECTURI are then plain ASCII or refused.
    // TDDExtTree_AddText asks without it and checks the length alone.
    const int32_t limit = TextLimit(element);
    if (limit != kNoLimit && length > limit) return false;
    if (strict && (element == TOVA_PDEELEM_NAME || element == TOVA_PDEELEM_OBJECTURI))
        for (int32_t i = 0; i < length; ++i)
            if (uint8_t(text[i]) >= 0x80) return false;
    return true;
}

tova_bool TDDExtTree_ClosedTextFits(int32_t element, const char* text, int32_t length)
{
    const int32_t limit = ClosedTextLimit(element);
    if (limit != kNoLimit && length > limit) return false;
    if (element == TOVA_PDEELEM_NAME || element == TOVA_PDEELEM_OBJECTURI)
        for (int32_t i = 0; i < length; ++i)
            if (uint8_t(text[i]) >= 0x80) return false;
    return true;
}

// Returns 0, -5 without such a child, -6, or -8 when the text breaks its limits. *out_text is nil
// unless the result is 0, and then the caller has to free it. An element that is empty gives 0 and
// an empty string, not -5.
int32_t TDDExtTree_ChildText(TDDExtTree* self, tova_pix parent, int32_t element, TString* out_text)
{
    *out_text = tova_vhandle_nil;
    const tova_pix child = TDDExtTree_FindChild(self, parent, element);
    if (!child) return -5;
    const TString text = TDDExtTree_ElementText(self, child);
    if (!text) return -6;
    tova_bool fits;
    {
        const TStringText t(text);
        fits = TDDExtTree_CheckText(element, t.Text(), t.Length(), true);
    }
    if (!fits) {
        tova_std_vhandle_free(text);
        return -8;
    }
    *out_text = text;
    return 0;
}

// *out_value is written on 0 alone, so a caller can set its default first. Length is tested before
// the digits: 00000000012 is 11 bytes and gives -8 for SIZE although its value is 12.
int32_t TDDExtTree_ChildInt(TDDExtTree* self, tova_pix parent, int32_t element, int32_t* out_value)
{
    TString text;
    const int32_t read = TDDExtTree_ChildText(self, parent, element, &text);
    if (read != 0) return read;
    tova_bool parsed;
    {
        const TStringText t(text);
        parsed = ParseDecimal(t.Text(), t.Length(), out_value);
    }
    tova_std_vhandle_free(text);
    return parsed ? 0 : -8;
}

int32_t TDDExtTree_SetText(TDDExtTree* self, tova_pix element, const char* text, int32_t length)
{
    while (const tova_pix child = TTree_FirstChild(&self->fTree, element)) TDDExtTree_RemoveElement(self, child);
    // The old text is already gone here, so after -6 the element is left empty. An empty new text
    // gets no text item at all.
    if (length == 0) return 0;
    const TString s = String_NewSS(text, length);
    const tova_pix pix = s ? NewItem(self, {TOVA_DDEXT_ITEM_TEXT, 0, s}) : tova_pix_nil;
    if (!pix) {
        if (s) tova_std_vhandle_free(s);
        return -6;
    }
    AppendChild(self, element, pix);
    return 0;
}

int32_t TDDExtTree_SetInt(TDDExtTree* self, tova_pix element, int32_t value)
{
    char digits[12];
    return TDDExtTree_SetText(self, element, digits, WriteDecimal(value, digits));
}

int32_t TDDExtTree_AddText(TDDExtTree* self, tova_pix parent, int32_t element, const char* text, int32_t length)
{
    if (!TDDExtTree_CheckText(element, text, length, false)) return -8;
    const tova_pix pix = TDDExtTree_AddElement(self, parent, element);
    if (!pix) return -6;
    if (TDDExtTree_SetText(self, pix, text, length) != 0) {
        // An element without its text would count as present in later lookups, so it is taken out
        // again.
        TDDExtTree_RemoveElement(self, pix);
        return -6;
    }
    return 0;
}

int32_t TDDExtTree_AddInt(TDDExtTree* self, tova_pix parent, int32_t element, int32_t value)
{
    // Pages, sizes and rates have their lower bounds tested here; an upper one follows from the
    // byte limits, so page 12345 with its 5 digits gets -8 from TDDExtTree_AddText. Coordinates
    // have no bound of their own here.
    tova_bool allowed = true;
    switch (element) {
    case TOVA_PDEELEM_SIZE:
    case TOVA_PDEELEM_LASTPAGE:
    case TOVA_PDEELEM_NUMBER:
    case TOVA_PDEELEM_PAGE:
    case TOVA_PDEELEM_CLASS: allowed = value >= 1; break;
    case TOVA_PDEELEM_CHECKSUM: allowed = value >= 0; break;
    case TOVA_PDEELEM_LASTRATE:
    case TOVA_PDEELEM_RATE: allowed = value >= 8; break;
    case TOVA_PDEELEM_LASTROTATION:
    case TOVA_PDEELEM_ROTATION: allowed = value == 0 || value == 90 || value == 180 || value == 270; break;
    default: break;
    }
    if (!allowed) return -8;
    char digits[12];
    return TDDExtTree_AddText(self, parent, element, digits, WriteDecimal(value, digits));
}

// ---- Media information ----

void TDDExtFile_Clear(TDDExtFile* self)
{
    *self = TDDExtFile{};
    // Clearing drops the string handles without freeing them. It is for a record that owns none
    // yet; TDDExtFile_Tidy is for one in use.
    self->fComplete = 1;
    self->fLastPage = 1;
    self->fLastRate = 100;
}

void TDDExtFile_Tidy(TDDExtFile* self)
{
    for (TString* s : {&self->fName, &self->fObjectURI, &self->fType, &self->fLastModified})
        if (*s) tova_std_vhandle_free(*s);
    TDDExtFile_Clear(self);
}

namespace {

// A required text: present, within its limits and not empty.
int32_t RequiredText(TDDExtTree* tree, tova_pix parent, int32_t element, TString* out)
{
    const int32_t read = TDDExtTree_ChildText(tree, parent, element, out);
    if (read != 0) return read;
    // An empty text counts as a bad one. It is freed here so that out holds nil after an error.
    if (TString_Length(*out) == 0) {
        tova_std_vhandle_free(*out);
        *out = tova_vhandle_nil;
        return -8;
    }
    return 0;
}

// An optional number whose invalid value is replaced in the tree by the
// default: 0 or -6.
int32_t RepairedInt(TDDExtTree* tree, tova_pix parent, int32_t element, tova_bool (*valid)(int32_t),
                    int32_t fallback, int32_t* out)
{
    *out = fallback;
    // A missing element leaves the tree alone and gives the fallback. A bad one is rewritten too:
    // a LASTRATE of 5 gives 100 and the tree then says 100.
    int32_t value = 0;
    const int32_t read = TDDExtTree_ChildInt(tree, parent, element, &value);
    if (read == -6) return -6;
    if (read == -5) return 0;
    if (read == 0 && valid(value)) {
        *out = value;
        return 0;
    }
    return TDDExtTree_SetInt(tree, TDDExtTree_FindChild(tree, parent, element), fallback);
}

// An optional keyword, the same way: its index in `words`.
int32_t RepairedWord(TDDExtTree* tree, tova_pix parent, int32_t element, const char* const* words, int32_t count,
                     int32_t fallback, int32_t* out)
{
    *out = fallback;
    TString text;
    const int32_t read = TDDExtTree_ChildText(tree, parent, element, &text);
    if (read == -6) return -6;
    if (read == -5) return 0;
    if (read == 0) {
        for (int32_t i = 0; i < count; ++i)
            if (TString_IsEqualCS(text, words[i])) *out = i;
        // An index equal to the fallback may mean that its word was found or that none was, so the
        // fallback's word is compared once more.
        const tova_bool known = *out != fallback || TString_IsEqualCS(text, words[fallback]);
        tova_std_vhandle_free(text);
        if (known) return 0;
        *out = fallback;
    }
    const char* word = words[fallback];
    return TDDExtTree_SetText(tree, TDDExtTree_FindChild(tree, parent, element), word, int32_t(strlen(word)));
}

tova_bool ValidClass(int32_t v) { return v >= 1; }

// A number that must be read and lie in its range: 0, -5, -8, -6.
int32_t RequiredInt(TDDExtTree* tree, tova_pix parent, int32_t element, tova_bool (*valid)(int32_t), int32_t* out)
{
    const int32_t read = TDDExtTree_ChildInt(tree, parent, element, out);
    if (read != 0) return read;
    // A value out of range is in *out even though -8 is returned. TDDExtFile_RunHandlers therefore
    // reads the position into a local first, to keep its defaults.
    return valid(*out) ? 0 : -8;
}

tova_bool ValidNumber(int32_t v) { return v >= 1 && v <= TOVA_DDEXT_NUMBER_MAXVALUE; }

constexpr const char* kDisps[] = {"single", "facing", "continuous"};
constexpr const char* kBooleans[] = {"false", "true"};
// In the order of the record's values; "lefttop" is the default.
constexpr const char* kOrigins[] = {"center", "lefttop", "righttop", "leftbottom", "rightbottom"};

}  // namespace

int32_t TDDExtFile_RunHandlers(TDDExtFile* self, TDDExtTree* tree, tova_pix media, tova_bool* io_invalid)
{
    // Frees what the record held, so it must have been cleared once before. On an error the
    // strings read so far stay in it and the caller tidies it.
    TDDExtFile_Tidy(self);
    int32_t read = RequiredText(tree, media, TOVA_PDEELEM_NAME, &self->fName);
    if (read == 0) read = RequiredText(tree, media, TOVA_PDEELEM_OBJECTURI, &self->fObjectURI);
    if (read == 0) read = RequiredText(tree, media, TOVA_PDEELEM_TYPE, &self->fType);
    if (read == 0) read = RequiredInt(tree, media, TOVA_PDEELEM_SIZE, [](int32_t v) -> tova_bool { return v >= 1; },
                                      &self->fSize);
    const tova_pix extension = TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_EXTENSION);
    if (read == 0 && !extension) read = -5;
    if (read == 0)
        read = RequiredInt(tree, extension, TOVA_PDEELEM_CHECKSUM, [](int32_t v) -> tova_bool { return v >= 0; },
                           &self->fChecksum);
    if (read == 0) read = RepairedWord(tree, extension, TOVA_PDEELEM_COMPLETE, kBooleans, 2, 1, &self->fComplete);
    if (read == 0) {
        // The three are read even if one is bad, and a good one is still taken. A missing or bad
        // value is no error and is not repaired; it just sets the caller's flag, which is left
        // alone when the position is good.
        tova_bool position_valid = true;
        for (const auto& [element, valid, out] :
             {std::tuple{TOVA_PDEELEM_LASTPAGE, &ValidPage, &self->fLastPage},
              std::tuple{TOVA_PDEELEM_LASTX, &ValidCoordinate, &self->fLastX},
              std::tuple{TOVA_PDEELEM_LASTY, &ValidCoordinate, &self->fLastY}}) {
            int32_t value = 0;
            const int32_t got = RequiredInt(tree, extension, element, *valid, &value);
            if (got == -6) return -6;
            if (got == 0)
                *out = value;
            else
                position_valid = false;
        }
        if (!position_valid && io_invalid) *io_invalid = true;
    }
    if (read == 0) read = RepairedInt(tree, extension, TOVA_PDEELEM_LASTRATE, ValidRate, 100, &self->fLastRate);
    if (read == 0)
        read = RepairedInt(tree, extension, TOVA_PDEELEM_LASTROTATION, ValidRotation, 0, &self->fLastRotation);
    if (read == 0) read = RepairedWord(tree, extension, TOVA_PDEELEM_LASTDISP, kDisps, 3, 0, &self->fLastDisp);
    if (read == 0) {
        TString modified;
        // A text that is too long is removed from the tree, and an empty one is freed, so
        // fLastModified is nil or has content.
        const int32_t got = TDDExtTree_ChildText(tree, extension, TOVA_PDEELEM_LASTMODIFIED, &modified);
        if (got == -6) return -6;
        if (got == -8) TDDExtTree_RemoveElement(tree, TDDExtTree_FindChild(tree, extension, TOVA_PDEELEM_LASTMODIFIED));
        if (got == 0 && TString_Length(modified) == 0) tova_std_vhandle_free(modified);
        else if (got == 0) self->fLastModified = modified;
    }
    return read;
}

// ---- Bookmarks and marks ----

void TDDExtBookmark_Clear(TDDExtBookmark* self)
{
    *self = TDDExtBookmark{};
    self->fRate = 100;
    self->fOrigin = TOVA_DDEXT_ORIGIN_LEFTTOP;
}

void TDDExtBookmark_Tidy(TDDExtBookmark* self)
{
    if (self->fTitle) tova_std_vhandle_free(self->fTitle);
    TDDExtBookmark_Clear(self);
}

void TDDExtMark_Clear(TDDExtMark* self)
{
    *self = TDDExtMark{};
    self->fClass = 1;
}

void TDDExtMark_Tidy(TDDExtMark* self) { TDDExtMark_Clear(self); }

int32_t TDDExtTree_ReadBookmark(TDDExtTree* self, tova_pix element, TDDExtBookmark* out)
{
    // Starts by clearing, so out must not own a title yet. An error after the title was read
    // leaves it in out, and the caller has to tidy the record in that case too, as Renumber does.
    TDDExtBookmark_Clear(out);
    int32_t read = RequiredInt(self, element, TOVA_PDEELEM_NUMBER, ValidNumber, &out->fNumber);
    if (read == 0) read = RequiredInt(self, element, TOVA_PDEELEM_PAGE, ValidPage, &out->fPage);
    if (read == 0) {
        const int32_t got = TDDExtTree_ChildText(self, element, TOVA_PDEELEM_TITLE, &out->fTitle);
        if (got != -5) read = got;
    }
    if (read == 0 && (Kernel_Generation().fExtensionFileRules & TOVA_DDEXT_RULE_COORDINATES_APART)) {
        read = TDDExtTree_ReadBookmarkCoordinate(self, element, TOVA_PDEELEM_X, &out->fX);
        if (read == 0) read = TDDExtTree_ReadBookmarkCoordinate(self, element, TOVA_PDEELEM_Y, &out->fY);
        // Each coordinate has its default, so a bookmark always has a place.
        out->fHasPosition = 1;
    } else if (read == 0) {
        // A position is both coordinates or neither.
        const int32_t x = RequiredInt(self, element, TOVA_PDEELEM_X, ValidCoordinate, &out->fX);
        const int32_t y = RequiredInt(self, element, TOVA_PDEELEM_Y, ValidCoordinate, &out->fY);
        // Both missing leaves the bookmark without a position and is no error. One missing gives
        // -5, and both present with one bad gives -8; Renumber then drops the bookmark. X 10
        // without a Y is thus lost, not placed at 0.
        if (x == -6 || y == -6) read = -6;
        else if (x == 0 && y == 0) out->fHasPosition = 1;
        else if (x != -5 || y != -5) read = x == -5 || y == -5 ? -5 : -8;
    }
    if (read == 0) read = RepairedInt(self, element, TOVA_PDEELEM_RATE, ValidRate, 100, &out->fRate);
    if (read == 0) read = RepairedInt(self, element, TOVA_PDEELEM_ROTATION, ValidRotation, 0, &out->fRotation);
    if (read == 0)
        read = RepairedWord(self, element, TOVA_PDEELEM_ORIGIN, kOrigins, 5, TOVA_DDEXT_ORIGIN_LEFTTOP, &out->fOrigin);
    return read;
}

// Missing and empty texts give 0 and leave the tree as it is. Here a bad value does not cost the
// bookmark, as it does when the two coordinates are read as a pair: an X of 100000 gives 0 and is
// replaced in the tree.
int32_t TDDExtTree_ReadBookmarkCoordinate(TDDExtTree* self, tova_pix bookmark, int32_t element, int32_t* out)
{
    *out = 0;
    TString text;
    const int32_t read = TDDExtTree_ChildText(self, bookmark, element, &text);
    if (read == -6) return -6;
    if (read == -5) return 0;
    tova_bool empty = false, parsed = false;
    int32_t value = 0;
    if (read == 0) {
        const TStringText t(text);
        empty = t.Length() == 0;
        parsed = ParseDecimal(t.Text(), t.Length(), &value);
    }
    if (text) tova_std_vhandle_free(text);
    if (empty) return 0;
    if (parsed && ValidCoordinate(value)) {
        *out = value;
        return 0;
    }
    // The value goes for a new element with the default, at the bookmark's end.
    TDDExtTree_RemoveElement(self, TDDExtTree_FindChild(self, bookmark, element));
    return TDDExtTree_AddInt(self, bookmark, element, 0) == -6 ? -6 : 0;
}

int32_t TDDExtTree_ReadMark(TDDExtTree* self, tova_pix element, TDDExtMark* out)
{
    TDDExtMark_Clear(out);
    // Each read waits for the one before, so the class is not repaired in a mark that is to be
    // dropped. X and Y are required here, where a bookmark can do without.
    int32_t read = RequiredInt(self, element, TOVA_PDEELEM_NUMBER, ValidNumber, &out->fNumber);
    if (read == 0) read = RequiredInt(self, element, TOVA_PDEELEM_PAGE, ValidPage, &out->fPage);
    if (read == 0) read = RequiredInt(self, element, TOVA_PDEELEM_X, ValidCoordinate, &out->fX);
    if (read == 0) read = RequiredInt(self, element, TOVA_PDEELEM_Y, ValidCoordinate, &out->fY);
    if (read == 0) read = RepairedInt(self, element, TOVA_PDEELEM_CLASS, ValidClass, 1, &out->fClass);
    return read;
}
