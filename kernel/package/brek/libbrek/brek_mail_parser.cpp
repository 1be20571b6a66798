// Mail-box parser and composer: the parse of a stored operator mail, its
// recipient and part lists and the queries over them; and the filling of a
// mail from a ready MIME text or from the pieces of a new one.
#include "package/brek/libbrek/brek_mail_parser.h"

#include "package/brek/libbrek/tova_mime_fgen.h"
#include "package/brek/libbrek/tova_mime_fparser.h"
#include "package/tova/package/mime/tova_mime_asm.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/clib/tova_clib_time.h"

namespace {

// Pairs a content type with the small number the parser and composer pass around. The table is
// read in both directions: BREKMailUtil_ContentKind goes from name to number,
// BREKMailUtil_ContentType from number to name.
struct KindEntry {
    const char* fType;
    int32_t fKind;
};
// Order matters where a kind has two names. The search by number stops at the first hit, so kind 4
// is written as "audio/midi", while a received "audio/mid" is still read as kind 4. A type missing
// here reads as no kind, and the composer cannot write it.
constexpr KindEntry kKinds[] = {
    {"text/plain", 0},
    {"text/html", 1},
    {"image/gif", 2},
    {"image/jpeg", 3},
    {"audio/midi", 4},
    {"audio/mid", 4},
    {"video/3gpp", 5},
    {"audio/3gpp", 6},
    {"multipart/mixed", 7},
    {"multipart/alternative", 8},
    {"multipart/related", 9},
    {"application/x-shockwave-flash", 10},
    {"text/x-vcard", 11},
    {"text/x-vcalendar", 12},
    {"application/octet-stream", 13},
    {"application/pdf", 14},
    {"application/x-dd+ext", 15},
    {"application/x-clipa", 16},
    {"application/x-cicon", 17},
};

// Default keyword items for the headers a mail has, in this order.
struct DefaultEntry {
    int16_t fHeader;
    const char* fItem;
};
// The numbers are operator header ids, and they must agree with the arithmetic in ReadItem: CF1 to
// CF4 are 12 plus the digit (13 to 16), CN1 to CN4 are 16 plus the digit (17 to 20). Each item is
// exactly 7 characters with its leading comma, a length BREKMailUtil_DefaultKeywords copies
// blindly.
constexpr DefaultEntry kDefaults[] = {
    {13, ",CF1/UN"}, {17, ",CN1/UN"}, {14, ",CF2/UN"}, {18, ",CN2/UN"},
    {15, ",CF3/UN"}, {19, ",CN3/UN"}, {16, ",CF4/UN"}, {20, ",CN4/UN"},
};

// Finds the first header of that name without regard to case and gives its index, negative when
// there is none. Index 0 is a real header, so callers must test for a negative number and not for
// zero.
int32_t FindHeader(const TMIMEHeaders* view, const char* name)
{
    return TMIMEHeaders_FindHeaderIdxWithCaseNth(view, 0, name, tova_strlen(name), tova_false, 0);
}

tova_bool HasHeader(const TMIMEHeaders* view, const char* name) { return FindHeader(view, name) >= 0; }

// The index of a parameter of the header at `header`, -1 when either is missing.
int32_t FindParam(const TMIMEHeaders* view, int32_t header, const char* name)
{
    if (header < 0) return -1;
    TMIMEHeaders params{};
    // A header without parameters and a failed call both end here, since neither has anything to
    // search. AddParam treats zero differently, because there an empty list is the normal start.
    if (TMIMEHeaders_GetMIMEParams(view, header, &params) <= 0) return -1;
    return FindHeader(&params, name);
}

// Copies at most the caller's room when a buffer is given; the length
// becomes the text's full length.
void CopyOut(const char* text, int32_t length, void* buffer, int32_t* inout_length)
{
    if (buffer && text && length > 0) {
        // The room is what the caller put in the length; the full length is written back even when
        // less was copied. With room 4 and a text of 10, four bytes are copied and the length
        // becomes 10, so the caller can see the cut and ask again. No terminating zero is added.
        const int32_t room = *inout_length < length ? *inout_length : length;
        if (room > 0) tova_memcpy(buffer, text, room);
    }
    *inout_length = length;
}

// The value of a header (or of a parameter of it) copied out; false when missing.
tova_bool CopyValue(const TMIMEHeaders* view, int32_t index, void* buffer, int32_t* inout_length, tova_bool trim)
{
    if (index < 0) return tova_false;
    int32_t length = 0;
    const char* text = TMIMEHeaders_RefSrc(view, index, 1, 0, &length, nullptr);
    if (text == nullptr) return tova_false;
    // Trimming moves only the local pointer and length. The reference is given back by header
    // index, so it does not matter that the pointer no longer marks the start of the value.
    if (trim) tova_ss_trim(&text, &length);
    CopyOut(text, length, buffer, inout_length);
    TMIMEHeaders_UnrefSrc(view, index, 1, 0);
    return tova_true;
}

tova_bool CopyParam(const TMIMEHeaders* view, int32_t header, int32_t param, TBREKMailText* out)
{
    TMIMEHeaders params{};
    if (header < 0 || param < 0 || TMIMEHeaders_GetMIMEParams(view, header, &params) <= 0) return tova_false;
    return CopyValue(&params, param, out->fBuffer, &out->fLength, tova_false);
}

void CopyInfo(const TMIMEHeaders* view, int32_t index, TBREKMailText* out)
{
    // A missing header is reported as length 0, which the caller cannot tell from a header with an
    // empty value. Without this the length would keep the buffer's size and look like a result.
    if (!CopyValue(view, index, out->fBuffer, &out->fLength, tova_false)) out->fLength = 0;
}

// The name is the Content-Type "name", else the Content-Disposition "filename".
void CopyName(const TBREKMailPartItem* item, int32_t name, int32_t filename, TBREKMailText* out)
{
    // CopyParam leaves the length alone when it fails, so the second try still sees the caller's
    // full room. Only when both fail is the length set to 0.
    if (CopyParam(&item->fHeaders, item->fContentType, item->fIndex[name], out)) return;
    if (CopyParam(&item->fHeaders, item->fDisposition, item->fIndex[filename], out)) return;
    out->fLength = 0;
}

// Body bytes as stored, empty for a part without body. The source is the
// mail's locked body, so the address outlives the reference.
const char* PartBody(TBREKParsedMail* self, tova_pix part, int32_t* out_length, int32_t* out_codec)
{
    *out_length = 0;
    if (out_codec) *out_codec = 0;
    // A part without a body gives an empty string and not nil, so callers can copy or scan the
    // result without a test. Those that must tell a missing body from an empty one ask
    // TMIMETree_Body themselves.
    if (TMIMETree_Body(self->fTree, part) == tova_pix_nil) return "";
    int32_t length = 0, charset = 0, codec = 0;
    const char* text = TMIMETree_RefBodyByPart(self->fTree, part, 0, &length, &charset, &codec);
    if (text == nullptr) return "";
    TMIMETree_UnrefBodyByPart(self->fTree, part, 0);
    *out_length = length;
    if (out_codec) *out_codec = codec;
    return text;
}

// Frees the list nodes only. The texts and data the composer's nodes point to belong to whoever
// supplied them. The next pointer is read before the node goes, and the head ends as nil, so the
// list can be filled again.
template <typename Item>
void FreeList(Item** head)
{
    for (Item* item = *head; item;) {
        Item* next = item->fNext;
        tova_std_memory_free(item);
        item = next;
    }
    *head = nullptr;
}

// Adds at the end, because an item's position is the index by which callers later ask for it. The
// item's fNext must already be nil, or the list would run on into whatever it points at.
template <typename Item>
void AppendItem(Item** head, Item* item)
{
    while (*head) head = &(*head)->fNext;
    *head = item;
}

template <typename Item>
Item* NthItem(Item* head, int32_t index)
{
    // A negative index would skip the loop below and wrongly give the head, so it is refused
    // first. An index past the end runs the list out and gives nil as well.
    if (index < 0) return nullptr;
    while (head && index-- > 0) head = head->fNext;
    return head;
}

template <typename Item>
int32_t CountItems(const Item* head)
{
    int32_t n = 0;
    for (; head; head = head->fNext) ++n;
    return n;
}

// Makes the record of one part, with the header positions every list needs. It keeps a copy of the
// header view, not of the header text, so an item is useful only as long as the parsed message
// exists.
TBREKMailPartItem* NewPartItem(tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    auto* item = static_cast<TBREKMailPartItem*>(tova_std_memory_alloc(int32_t(sizeof(TBREKMailPartItem))));
    if (item == nullptr) return nullptr;
    tova_memset(item, 0, int32_t(sizeof(*item)));
    item->fKind = kind;
    item->fPart = part;
    item->fHeaders = headers;
    // Index 0 is a valid header position, so the zeros from the fill above would mean "found
    // first". Setting -1 makes each slot a list does not look up read as missing.
    for (int32_t& i : item->fIndex) i = -1;
    item->fContentType = FindHeader(&headers, "Content-Type");
    item->fDisposition = FindHeader(&headers, "Content-Disposition");
    return item;
}

void AddAttachment(TBREKParsedMail* self, tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    TBREKMailPartItem* item = NewPartItem(part, kind, headers);
    // With no memory for the item the part is left out of the list and the parse goes on, so the
    // attachment count can be lower than the number of such parts in the mail.
    if (item == nullptr) return;
    int32_t* at = item->fIndex;
    at[BREK_MAIL_AT_NAME] = FindParam(&headers, item->fContentType, "name");
    // This position counts within the parameters of Content-Disposition, while the X- entries
    // below count within the part's headers. CopyName and CopyInfo rely on that difference, so a
    // slot must be read by the matching one.
    at[BREK_MAIL_AT_FILENAME] = FindParam(&headers, item->fDisposition, "filename");
    at[BREK_MAIL_AT_XCG] = FindHeader(&headers, "X-Cg");
    at[BREK_MAIL_AT_XRECEIVE] = FindHeader(&headers, "X-Receive");
    at[BREK_MAIL_AT_ATTID] = FindHeader(&headers, "X-Att-Id");
    at[BREK_MAIL_AT_ATTREF] = FindHeader(&headers, "X-Att-Ref");
    at[BREK_MAIL_AT_ATTTYPE] = FindHeader(&headers, "X-Att-Type");
    AppendItem(&self->fAttachments, item);
}

// False when the part has no Content-Id or the item cannot be made: the
// caller then makes it an attachment.
tova_bool AddInline(TBREKParsedMail* self, tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    const int32_t id = FindHeader(&headers, "Content-Id");
    // The test comes before the item is made, so a refusal leaves nothing behind and the caller
    // can still enter the part as an attachment.
    if (id < 0) return tova_false;
    TBREKMailPartItem* item = NewPartItem(part, kind, headers);
    if (item == nullptr) return tova_false;
    item->fIndex[BREK_MAIL_IN_CONTENTID] = id;
    item->fIndex[BREK_MAIL_IN_NAME] = FindParam(&headers, item->fContentType, "name");
    item->fIndex[BREK_MAIL_IN_FILENAME] = FindParam(&headers, item->fDisposition, "filename");
    item->fIndex[BREK_MAIL_IN_XCG] = FindHeader(&headers, "X-Cg");
    AppendItem(&self->fInlines, item);
    return tova_true;
}

void AddPlain(TBREKMailPartItem** list, tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    if (TBREKMailPartItem* item = NewPartItem(part, kind, headers)) AppendItem(list, item);
}

void AddInlineOrAttachment(TBREKParsedMail* self, tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    // A part lands in exactly one of the two lists, because AddInline gives true only once it has
    // appended its item.
    if (!AddInline(self, part, kind, headers)) AddAttachment(self, part, kind, headers);
}

// Sorts a text part. One with a Content-Disposition or X-Att-Type is a file and becomes an
// attachment; the others are body text, and the first of them is the main text.
void ExamineText(TBREKParsedMail* self, tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    if (HasHeader(&headers, "Content-Disposition") || HasHeader(&headers, "X-Att-Type")) {
        AddAttachment(self, part, kind, headers);
        return;
    }
    // The first body text sets the kind and the main text together. In a mail with plain text
    // followed by HTML the kind stays plain, and the HTML part is reached only through the text
    // part list.
    if (self->fBodyKind == BREK_MAIL_KIND_NONE) {
        self->fBodyKind = kind;
        self->fMainText = part;
        self->fMainTextHeaders = headers;
    } else if (self->fMainText == tova_pix_nil) {
        self->fMainText = part;
        self->fMainTextHeaders = headers;
    }
    // Each body text is listed here, the main one too, so text part 0 is normally the main text. A
    // free-word part is entered in both lists.
    AddPlain(&self->fTextParts, part, kind, headers);
    if (HasHeader(&headers, "X-Agent-Freeword")) AddPlain(&self->fFreewords, part, kind, headers);
}

// True only when the X-Dcf value is the single character "1"; "0", "11" or an empty value do not
// count. The composer writes the same header on the Flash movie that forms the body.
tova_bool IsDcf(const TMIMEHeaders* headers)
{
    const int32_t at = FindHeader(headers, "X-Dcf");
    if (at < 0) return tova_false;
    int32_t length = 0;
    const char* text = TMIMEHeaders_RefSrc(headers, at, 1, 0, &length, nullptr);
    const tova_bool one = text && length == 1 && text[0] == '1';
    if (text) TMIMEHeaders_UnrefSrc(headers, at, 1, 0);
    return one;
}

void ExamineFlash(TBREKParsedMail* self, tova_pix part, const TMIMEHeaders& headers)
{
    // The first movie marked this way becomes the body, even when a text was seen before and had
    // set the kind; that text stays as the main text. A second marked movie finds the kind already
    // set and is listed like any other file.
    if (IsDcf(&headers) && self->fBodyKind != BREK_MAIL_KIND_FLASH) {
        self->fBodyKind = BREK_MAIL_KIND_FLASH;
        self->fFlash = part;
        self->fFlashHeaders = headers;
        return;
    }
    AddInlineOrAttachment(self, part, BREK_MAIL_KIND_FLASH, headers);
}

// Next sibling, else the parent's next sibling, upwards; false once the top
// part is left.
tova_bool MoveOn(TMIMEIterator* it)
{
    // This relies on a visit that fails leaving the iterator where it was: the parent is asked for
    // from the same part that had no next sibling. After a climb the loop asks for the parent's
    // sibling, never the parent itself, so no container is visited twice.
    while (!TMIMEIterator_Visit(it, TOVA_MIMEITER_NEXT))
        if (!TMIMEIterator_Visit(it, TOVA_MIMEITER_PARENT)) return tova_false;
    return tova_true;
}

// Walks the tree depth first from the iterator's part and files each leaf by its content kind. The
// visiting order becomes the order of the lists, and so the meaning of every index the callers
// use.
void WalkParts(TBREKParsedMail* self, TMIMEIterator* it)
{
    int32_t n = 0;
    // A negative limit, the value BREKMailUtil_InitParsed sets, means no limit. Only leaf parts
    // are counted: with a limit of 2, a multipart holding a text, a GIF and a PDF stops after the
    // GIF, and the container costs nothing.
    while (self->fPartLimit < 0 || n < self->fPartLimit) {
        TMIMEHeaders headers{};
        TMIMEIterator_GetMIMEHeaders(it, &headers);
        const tova_pix part = TMIMEIterator_RelPart(it, TOVA_MIMEITER_SELF);
        const int32_t kind = BREKMailUtil_ContentKind(&headers);
        switch (kind) {
        case BREK_MAIL_KIND_TEXT_PLAIN:
        case BREK_MAIL_KIND_TEXT_HTML:
            ++n;
            ExamineText(self, part, kind, headers);
            break;
        case BREK_MAIL_KIND_AUDIO_MIDI:
        case BREK_MAIL_KIND_VIDEO_3GPP:
        case BREK_MAIL_KIND_AUDIO_3GPP:
        // A part with a missing or unknown type comes here along with sound and video, and is made
        // an attachment even if it has a Content-Id.
        case BREK_MAIL_KIND_NONE:
            ++n;
            AddAttachment(self, part, kind, headers);
            break;
        case BREK_MAIL_KIND_MULTIPART_MIXED:
        case BREK_MAIL_KIND_MULTIPART_ALTERNATIVE:
        case BREK_MAIL_KIND_MULTIPART_RELATED:
            // After stepping down, the loop must start over with the child, so MoveOn is skipped.
            // A container without children falls through to MoveOn and is passed over.
            if (TMIMEIterator_Visit(it, TOVA_MIMEITER_FIRST_CHILD)) continue;
            break;
        case BREK_MAIL_KIND_FLASH:
            ++n;
            ExamineFlash(self, part, headers);
            break;
        default:
            ++n;
            AddInlineOrAttachment(self, part, kind, headers);
            break;
        }
        if (!MoveOn(it)) break;
    }
}

// A keyword item read into the list; -1 stops the reading, 1 abandons the text.
int32_t ReadItem(TBREKParsedMail* self, const char* item, int32_t length, tova_bool is_default)
{
    // An item is a three-character field, a separator and a two-character kind. "CF2/TO" cuts at
    // 3, leaves a kind of 2 characters, and gives header id 12 + 2 = 14; "CN2/TO" gives 16 + 2 =
    // 18 with the name flag set.
    tova_ss_trim(&item, &length);
    int32_t cut = 0;
    while (cut < length && item[cut] != '/' && item[cut] != ' ' && item[cut] != '\t') ++cut;
    // An item with no separator is skipped without complaint, so a stray word does not spoil the
    // rest of the list.
    if (cut == length) return 0;
    const char* field = item;
    const char* kind = item + cut + 1;
    int32_t kind_length = length - cut - 1;
    if (cut != 3) return 1;
    int32_t id = 0, name_flag = 0, value_length = 0;
    if (field[0] == 'C' && (field[1] == 'F' || field[1] == 'N')) {
        if (field[2] < '1' || field[2] > '4') return 1;
        name_flag = field[1] == 'N';
        id = (name_flag ? 16 : 12) + (field[2] - '0');
        // The reference is taken only to learn that the header exists and how long it is, and is
        // given back at once. A keyword naming a header the mail lacks stops the reading, but the
        // recipients read before it stay.
        if (!TBREKMail_RefHeader(self->fMail, id, 0, &value_length)) return -1;
        TBREKMail_UnrefHeader(self->fMail, id, 0);
    } else if (field[0] == 'C') {
        // Any other field starting with C ends the reading and keeps what was read, whereas an
        // unknown first letter gives 1 and makes the caller throw the whole text away. The two
        // results must not be mixed up.
        return -1;
    } else if (tova_memcmp(field, "FR0", 3) == 0) {
        id = BREK_MAIL_RECIPIENT_SENDER;
    } else {
        return 1;
    }
    if (kind_length != 2) return 1;
    int32_t k = 0;
    if (tova_memcmp(kind, "TO", 2) == 0) k = BREK_MAIL_RECIPIENT_TO;
    else if (tova_memcmp(kind, "CC", 2) == 0) k = BREK_MAIL_RECIPIENT_CC;
    else if (tova_memcmp(kind, "BC", 2) == 0) k = BREK_MAIL_RECIPIENT_BC;
    else if (is_default && tova_memcmp(kind, "UN", 2) == 0) k = BREK_MAIL_RECIPIENT_UN;
    else return 1;
    auto* r = static_cast<TBREKMailRecipient*>(tova_std_memory_alloc(int32_t(sizeof(TBREKMailRecipient))));
    if (r == nullptr) return -1;
    *r = TBREKMailRecipient{nullptr, k, name_flag, id, value_length};
    AppendItem(&self->fRecipients, r);
    return 0;
}

// Reads the items of a text; 1 when a malformed item abandons it.
int32_t ReadItems(TBREKParsedMail* self, const char* text, int32_t length, tova_bool is_default)
{
    int32_t start = 0;
    while (start < length) {
        int32_t end = start;
        while (end < length && text[end] != ' ' && text[end] != '\t' && text[end] != ',') ++end;
        if (end > start) {
            const int32_t r = ReadItem(self, text + start, end - start, is_default);
            if (r != 0) return r;
        }
        start = end + 1;
    }
    return 0;
}

// The selector numbers are those of BREKMailUtil_PartHeaderValue, which handles 0 (the top part)
// and 1 (the body) itself. The composer's extra headers use the same 0 to 3.
TBREKMailPartItem* PartList(TBREKParsedMail* self, int32_t which)
{
    switch (which) {
    case 2: return self->fAttachments;
    case 3: return self->fInlines;
    case 4: return self->fTextParts;
    case 5: return self->fFreewords;
    default: return nullptr;
    }
}

int32_t PartData(TBREKParsedMail* self, TBREKMailPartItem* item, void* buffer, int32_t* inout_length,
                 int32_t* out_kind)
{
    if (item == nullptr || inout_length == nullptr) return -1;
    int32_t length = 0, codec = 0;
    const char* body = PartBody(self, item->fPart, &length, &codec);
    if (codec == TOVA_MIMECODEC_BASE64) {
        // The first call, without a buffer, only measures. The stored "SGVsbG8=" is 8 characters,
        // but the length handed back is 5, the size of "Hello". The second call writes no more
        // than the caller's room, while the reported length stays the full decoded size.
        const int32_t decoded = tova_base64_decode(body, length, nullptr, 0, "\r\n", nullptr);
        if (buffer && *inout_length > 0) tova_base64_decode(body, length, buffer, *inout_length, "\r\n", nullptr);
        *inout_length = decoded;
    } else {
        // Any encoding other than base64 is handed out as stored, without decoding.
        CopyOut(body, length, buffer, inout_length);
    }
    if (out_kind) *out_kind = item->fKind;
    return 0;
}

}  // namespace

int32_t BREKMailUtil_ContentKind(const TMIMEHeaders* headers)
{
    const int32_t at = FindHeader(headers, "Content-Type");
    if (at < 0) return BREK_MAIL_KIND_NONE;
    int32_t length = 0;
    const char* text = TMIMEHeaders_RefSrc(headers, at, 1, 0, &length, nullptr);
    if (text == nullptr) return BREK_MAIL_KIND_NONE;
    int32_t kind = BREK_MAIL_KIND_NONE;
    for (const KindEntry& e : kKinds) {
        // Lengths are compared first, so the value must match a table name whole and not just at
        // its start; "text/plainer" is no kind. Letter case is ignored.
        if (length == tova_strlen(e.fType) && tova_strnicmp(text, e.fType, length) == 0) {
            kind = e.fKind;
            break;
        }
    }
    TMIMEHeaders_UnrefSrc(headers, at, 1, 0);
    return kind;
}

// Must come before any other use of the object. The fill makes every list empty and every
// reference absent, which is what lets BREKMailUtil_FinalizeParsed work after a parse that failed
// at any point.
int32_t BREKMailUtil_InitParsed(TBREKParsedMail* self)
{
    if (self == nullptr) return -1;
    tova_memset(self, 0, int32_t(sizeof(*self)));
    if (!MIMEData_Initialize(&self->fClass)) return -1;
    self->fPartLimit = -1;
    self->fBodyKind = BREK_MAIL_KIND_NONE;
    return 0;
}

int32_t BREKMailUtil_FinalizeParsed(TBREKParsedMail* self)
{
    if (self == nullptr) return -1;
    FreeList(&self->fRecipients);
    FreeList(&self->fAttachments);
    FreeList(&self->fInlines);
    FreeList(&self->fTextParts);
    FreeList(&self->fFreewords);
    if (self->fDecoded) tova_std_memory_free(self->fDecoded);
    self->fDecoded = nullptr;
    // The order runs from the dependent to what it depends on. The message goes first because the
    // parser was told to refer to its source, the mail's body, in place; only then is the body
    // unlocked. The class the message was made from goes last.
    if (self->fDigestLocked) TMIMEData_UnrefDigest(self->fMessage, 1);
    self->fDigestLocked = tova_false;
    if (self->fMessage) TMIMEData_Delete(self->fMessage);
    self->fMessage = tova_handle_nil;
    // The parse sets fMail only after it has got the body reference, so a set fMail means exactly
    // one reference to give back.
    if (self->fMail) TBREKMail_UnrefBody(self->fMail, 1);
    self->fMail = tova_handle_nil;
    MIMEData_Finalize(&self->fClass);
    return 0;
}

// Needs a freshly initialized object, as fMail and fMessage are simply set over. On failure it
// releases only the parser; the body reference and the message stay in the object until
// BREKMailUtil_FinalizeParsed, which must follow in either case.
int32_t BREKMailUtil_ParseMail(TBREKParsedMail* self, TMail mail)
{
    if (self == nullptr || !mail) return -1;
    TMIMEParser parser = TBREKMIMEParser_New(&self->fClass, TOVA_MIMEParser_FLAG_REFSRC);
    if (!parser) return TOVA_E_NOMEM;
    int32_t length = 0;
    const char* body = TBREKMail_RefBody(mail, 1, &length);
    if (body == nullptr) {
        TBREKMIMEParser_Delete(parser);
        return -1;
    }
    self->fMail = mail;
    // The whole text is given at once, so "would block" means only that there is more to do. The
    // loop runs the parser to its end within this call.
    int32_t result = TBREKMIMEParser_SetSource(parser, body, length, tova_true) ? TOVA_E_WOULDBLOCK : -1;
    while (result == TOVA_E_WOULDBLOCK) result = TBREKMIMEParser_Step(parser, nullptr);
    if (result != 0) {
        TBREKMIMEParser_Delete(parser);
        return -1;
    }
    self->fMessage = TBREKMIMEParser_DetachMIMEData(parser);
    // A text that yields no message still counts as parsed: the result is 0, all lists are empty
    // and the body kind is none. Recipients are not read in this case.
    if (!self->fMessage) {
        TBREKMIMEParser_Delete(parser);
        return 0;
    }
    self->fDigestLocked = TMIMEData_RefDigest(self->fMessage, 1, nullptr) != nullptr;
    // The result is not looked at, so a mail with unusable keywords still gets its parts listed.
    // The recipient list may then be short or empty.
    BREKMailUtil_ReadKeywords(self);
    TMIMEIterator it{};
    if (!TMIMEIterator_Initialize(&it, self->fMessage)) {
        TBREKMIMEParser_Delete(parser);
        return -1;
    }
    self->fBodyKind = BREK_MAIL_KIND_NONE;
    // Kept past the iterator's end, because each later read of a part's body goes through this
    // tree. It is good for as long as fMessage is.
    self->fTree = it.fTree;
    WalkParts(self, &it);
    TMIMEIterator_Finalize(&it);
    TBREKMIMEParser_Delete(parser);
    return 0;
}

// ---- Body -------------------------------------------------------------------------

int32_t BREKMailUtil_GetBodyText(TBREKParsedMail* self, int32_t* out_kind, const char** out_text, int32_t* out_length,
                                 const char** out_trailer, int32_t* out_trailer_length)
{
    if (!self || !out_kind || !out_text || !out_length || !out_trailer || !out_trailer_length) return -1;
    const char* text = nullptr;
    int32_t length = 0;
    // For a Flash body the result is the decoded movie, for the others the stored text. The text
    // is not decoded here, whatever its encoding.
    if (self->fBodyKind == BREK_MAIL_KIND_FLASH) {
        if (self->fFlash == tova_pix_nil) return -1;
        int32_t codec = 0;
        const char* body = PartBody(self, self->fFlash, &length, &codec);
        if (TMIMETree_Body(self->fTree, self->fFlash) == tova_pix_nil) {
            text = "";
        } else {
            if (codec != TOVA_MIMECODEC_BASE64) return -1;
            const int32_t decoded = tova_base64_decode(body, length, nullptr, 0, "\r\n", nullptr);
            // The decoded movie belongs to the parsed mail and is replaced at each call, so an
            // address from an earlier call is dead after the next one. At least one byte is asked
            // for, so that an empty movie is not taken for a lack of memory.
            if (self->fDecoded) tova_std_memory_free(self->fDecoded);
            self->fDecoded = static_cast<char*>(tova_std_memory_alloc(decoded > 0 ? decoded : 1));
            if (self->fDecoded == nullptr) return TOVA_E_NOMEM;
            tova_base64_decode(body, length, self->fDecoded, decoded, "\r\n", nullptr);
            text = self->fDecoded;
            length = decoded;
        }
    } else {
        if (self->fMainText == tova_pix_nil) return -1;
        text = PartBody(self, self->fMainText, &length, nullptr);
    }
    *out_kind = self->fBodyKind;
    *out_trailer = nullptr;
    *out_trailer_length = 0;
    if (self->fBodyKind == BREK_MAIL_KIND_TEXT_PLAIN) {
        // Looks for the first line that is exactly "--B:A", "--B:M" or "--B:P". In
        // "Hi\r\n--B:A\r\nx", 12 characters, the match is at offset 4: the text becomes the 4
        // characters "Hi\r\n" and the trailer the remaining 8, marker line included.
        for (int32_t line = 0; line < length;) {
            int32_t end = line;
            while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
            const char c = end - line == 5 ? text[line + 4] : 0;
            if (end - line == 5 && tova_memcmp(text + line, "--B:", 4) == 0 && (c == 'A' || c == 'M' || c == 'P')) {
                *out_trailer = text + line;
                *out_trailer_length = length - line;
                length = line;
                break;
            }
            // A CR LF pair is one line end. Without this step the LF would be read as an empty
            // line of its own.
            if (end < length && text[end] == '\r' && end + 1 < length && text[end + 1] == '\n') ++end;
            line = end + 1;
        }
    }
    *out_text = text;
    *out_length = length;
    return 0;
}

int32_t BREKMailUtil_MainText(TBREKParsedMail* self, int32_t* out_kind, const char** out_text, int32_t* out_length)
{
    // Gives the text even when a Flash movie is the body, which is how a reader gets at the text
    // alternative. The kind is therefore worked out from the text's own headers and not taken from
    // fBodyKind.
    if (!self || self->fMainText == tova_pix_nil || !out_kind || !out_text || !out_length) return -1;
    *out_kind = BREKMailUtil_ContentKind(&self->fMainTextHeaders);
    *out_text = PartBody(self, self->fMainText, out_length, nullptr);
    return 0;
}

int32_t BREKMailUtil_FlashName(TBREKParsedMail* self, const char** out_name, int32_t* out_length, int32_t* out_kind)
{
    if (!self || self->fFlash == tova_pix_nil || !out_name || !out_length || !out_kind) return -1;
    *out_name = nullptr;
    *out_length = 0;
    // The name and length are already cleared here, so a caller that ignores the result sees no
    // name instead of stale values.
    if (self->fBodyKind != BREK_MAIL_KIND_FLASH) return -1;
    *out_kind = BREK_MAIL_KIND_FLASH;
    const TMIMEHeaders* view = &self->fFlashHeaders;
    const int32_t type = FindHeader(view, "Content-Type");
    const int32_t name = FindParam(view, type, "name");
    if (name < 0) return -1;
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(view, type, &params);
    int32_t length = 0;
    const char* text = TMIMEHeaders_RefSrc(&params, name, 1, 0, &length, nullptr);
    if (text == nullptr) return -1;
    // Parameter values lie in the mail's locked body, or in the message.
    TMIMEHeaders_UnrefSrc(&params, name, 1, 0);
    *out_name = text;
    *out_length = length;
    return 0;
}

int32_t BREKMailUtil_TextPart(TBREKParsedMail* self, int32_t index, const char** out_text, int32_t* out_length)
{
    if (!self || !out_text || !out_length) return -1;
    TBREKMailPartItem* item = NthItem(self->fTextParts, index);
    if (item == nullptr) return -1;
    *out_text = PartBody(self, item->fPart, out_length, nullptr);
    return 0;
}

// ---- Parts ------------------------------------------------------------------------

int32_t BREKMailUtil_AttachmentCount(const TBREKParsedMail* self) { return self ? CountItems(self->fAttachments) : 0; }

int32_t BREKMailUtil_InlineCount(const TBREKParsedMail* self) { return self ? CountItems(self->fInlines) : 0; }

int32_t BREKMailUtil_AttachmentData(TBREKParsedMail* self, int32_t index, void* buffer, int32_t* inout_length,
                                    int32_t* out_kind)
{
    return self ? PartData(self, NthItem(self->fAttachments, index), buffer, inout_length, out_kind) : -1;
}

int32_t BREKMailUtil_InlineData(TBREKParsedMail* self, int32_t index, void* buffer, int32_t* inout_length,
                                int32_t* out_kind)
{
    return self ? PartData(self, NthItem(self->fInlines, index), buffer, inout_length, out_kind) : -1;
}

int32_t BREKMailUtil_AttachmentInfo(TBREKParsedMail* self, int32_t index, TBREKMailAttachmentInfo* info)
{
    TBREKMailPartItem* item = self ? NthItem(self->fAttachments, index) : nullptr;
    if (item == nullptr || info == nullptr) return -1;
    // Each field carries its own buffer and room in, and the full length out, 0 for a header the
    // part lacks. A missing header is no error; only a bad index or a nil argument gives -1.
    CopyInfo(&item->fHeaders, item->fIndex[BREK_MAIL_AT_XCG], &info->fCg);
    CopyName(item, BREK_MAIL_AT_NAME, BREK_MAIL_AT_FILENAME, &info->fName);
    CopyInfo(&item->fHeaders, item->fIndex[BREK_MAIL_AT_XRECEIVE], &info->fReceive);
    CopyInfo(&item->fHeaders, item->fIndex[BREK_MAIL_AT_ATTID], &info->fAttId);
    CopyInfo(&item->fHeaders, item->fIndex[BREK_MAIL_AT_ATTREF], &info->fAttRef);
    CopyInfo(&item->fHeaders, item->fIndex[BREK_MAIL_AT_ATTTYPE], &info->fAttType);
    return 0;
}

int32_t BREKMailUtil_InlineInfo(TBREKParsedMail* self, int32_t index, TBREKMailInlineInfo* info)
{
    TBREKMailPartItem* item = self ? NthItem(self->fInlines, index) : nullptr;
    if (item == nullptr || info == nullptr) return -1;
    CopyInfo(&item->fHeaders, item->fIndex[BREK_MAIL_IN_XCG], &info->fCg);
    CopyName(item, BREK_MAIL_IN_NAME, BREK_MAIL_IN_FILENAME, &info->fName);
    CopyInfo(&item->fHeaders, item->fIndex[BREK_MAIL_IN_CONTENTID], &info->fContentId);
    return 0;
}

int32_t BREKMailUtil_FreewordPart(TBREKParsedMail* self, int32_t index, void* buffer, int32_t* inout_length)
{
    TBREKMailPartItem* item = self ? NthItem(self->fFreewords, index) : nullptr;
    // Here a part without a body is an error, unlike BREKMailUtil_TextPart, which gives an empty
    // text for it.
    if (item == nullptr || inout_length == nullptr || TMIMETree_Body(self->fTree, item->fPart) == tova_pix_nil)
        return -1;
    int32_t length = 0;
    const char* body = PartBody(self, item->fPart, &length, nullptr);
    CopyOut(body, length, buffer, inout_length);
    return 0;
}

int32_t BREKMailUtil_PartHeaderValue(TBREKParsedMail* self, int32_t which, int32_t index, const char* name,
                                     int32_t name_length, char* buffer, int32_t* inout_length, tova_bool trim)
{
    if (self == nullptr || name == nullptr || inout_length == nullptr) return -1;
    TMIMEHeaders view{};
    if (which == 0) {
        TMIMEIterator it{};
        // A new iterator stands on the top part, so its headers are those of the whole message.
        // The view refers to the message and not to the iterator, which can be finished before the
        // value is read.
        if (!self->fMessage || !TMIMEIterator_Initialize(&it, self->fMessage)) return -1;
        TMIMEIterator_GetMIMEHeaders(&it, &view);
        TMIMEIterator_Finalize(&it);
    } else if (which == 1) {
        // The body's headers are the movie's if there is one, else the main text's. The index is
        // ignored for selectors 0 and 1.
        if (self->fFlash != tova_pix_nil) view = self->fFlashHeaders;
        else if (self->fMainText != tova_pix_nil) view = self->fMainTextHeaders;
        else return -1;
    } else {
        TBREKMailPartItem* item = NthItem(PartList(self, which), index);
        if (item == nullptr) return -1;
        view = item->fHeaders;
    }
    const int32_t at = TMIMEHeaders_FindHeaderIdxWithCaseNth(&view, 0, name, name_length, tova_false, 0);
    return CopyValue(&view, at, buffer, inout_length, trim) ? 0 : -1;
}

// ---- Recipients and operator headers ----------------------------------------------

int32_t BREKMailUtil_Recipient(TBREKParsedMail* self, int32_t index, int32_t* out_kind, char* buffer,
                               int32_t* inout_length, int32_t* out_name_flag)
{
    TBREKMailRecipient* r = self ? NthItem(self->fRecipients, index) : nullptr;
    if (r == nullptr || inout_length == nullptr) return -1;
    if (out_kind) *out_kind = r->fKind;
    // An FR0 entry has no recipient header to copy. Length -1 marks it, and the buffer is left
    // untouched; BREKMailUtil_Sender gives the sender's text.
    if (r->fHeaderID == BREK_MAIL_RECIPIENT_SENDER) {
        *inout_length = -1;
    } else {
        int32_t length = 0;
        const char* text = TBREKMail_RefHeader(self->fMail, r->fHeaderID, 0, &length);
        if (text == nullptr) return -1;
        CopyOut(text, length, buffer, inout_length);
        TBREKMail_UnrefHeader(self->fMail, r->fHeaderID, 0);
    }
    if (out_name_flag) *out_name_flag = r->fNameFlag;
    return 0;
}

int32_t BREKMailUtil_HeaderText(TBREKParsedMail* self, int32_t id, char* buffer, int32_t* inout_length,
                                tova_bool trim)
{
    if (self == nullptr || !self->fMail || inout_length == nullptr) return -1;
    int32_t length = 0;
    const char* text = TBREKMail_RefHeader(self->fMail, id, 0, &length);
    if (text == nullptr) return -1;
    // The trimmed start is kept apart from the referenced text, and the length then counts the
    // trimmed text only.
    const char* shown = text;
    if (trim) tova_ss_trim(&shown, &length);
    CopyOut(shown, length, buffer, inout_length);
    TBREKMail_UnrefHeader(self->fMail, id, 0);
    return 0;
}

int32_t BREKMailUtil_HeaderXD(TBREKParsedMail* self, char* buffer, int32_t* inout_length)
{
    return BREKMailUtil_HeaderText(self, BREK_MAIL_X_D, buffer, inout_length, tova_true);
}

int32_t BREKMailUtil_HeaderXS(TBREKParsedMail* self, char* buffer, int32_t* inout_length)
{
    return BREKMailUtil_HeaderText(self, BREK_MAIL_X_S, buffer, inout_length, tova_false);
}

int32_t BREKMailUtil_Sender(TBREKParsedMail* self, char* buffer, int32_t* inout_length, int32_t* out_flag)
{
    if (self == nullptr || !self->fMail || inout_length == nullptr) return -1;
    // The X-FN header wins over X-F as soon as it exists, even when its value is empty, and the
    // flag tells the caller which of the two was read.
    const tova_bool named = TBREKMail_FindHeader(TMail_Headers(self->fMail), BREK_MAIL_X_FN) != tova_pix_nil;
    if (out_flag) *out_flag = named ? 1 : 0;
    return BREKMailUtil_HeaderText(self, named ? BREK_MAIL_X_FN : BREK_MAIL_X_F, buffer, inout_length, tova_true);
}

// Builds the keywords for a mail that has none of use: the sender, then one item for each CF or CN
// header present. With ids 13 and 17 present the text is "FR0/UN,CF1/UN,CN1/UN", 20 characters.
// All eight make 6 + 8 * 7 = 62, so the buffer needs 63 bytes with the final zero.
int32_t BREKMailUtil_DefaultKeywords(TMail mail, char* out)
{
    int32_t length = 0;
    tova_memcpy(out, "FR0/UN", 6);
    length = 6;
    const TMailHeaders headers = TMail_Headers(mail);
    for (const DefaultEntry& e : kDefaults) {
        if (TBREKMail_FindHeader(headers, e.fHeader) == tova_pix_nil) continue;
        tova_memcpy(out + length, e.fItem, 7);
        length += 7;
    }
    out[length] = '\0';
    return length;
}

int32_t BREKMailUtil_ReadKeywords(TBREKParsedMail* self)
{
    int32_t length = 0;
    const char* value = TBREKMail_RefHeader(self->fMail, BREK_MAIL_X_KEYWORDS, 0, &length);
    const char* text = value;
    if (text) tova_ss_trim(&text, &length);
    // Starts as 1, "abandoned", so a missing or blank header takes the same way to the defaults as
    // a malformed one.
    int32_t result = 1;
    if (text && length > 0) {
        result = ReadItems(self, text, length, tova_false);
        // A malformed item discards the good ones before it: "CF1/TO,XX1/CC" first yields a
        // recipient and then drops it, and the list is built from the defaults. Recipients of both
        // origins are never mixed.
        if (result == 1) FreeList(&self->fRecipients);
    }
    if (result == 1) {
        char fallback[BREK_MAIL_DEFAULT_KEYWORDS_SIZE];
        const int32_t n = BREKMailUtil_DefaultKeywords(self->fMail, fallback);
        FreeList(&self->fRecipients);
        result = ReadItems(self, fallback, n, tova_true);
    }
    if (value) TBREKMail_UnrefHeader(self->fMail, BREK_MAIL_X_KEYWORDS, 0);
    return result == 0 ? 0 : -1;
}

// ---- Composer ---------------------------------------------------------------------

namespace {

// Raw header lines that become operator headers, by name length.
struct RawHeader {
    const char* fName;
    int16_t fID;
};
// Must stay sorted by name length, since RawHeaderID gives up at the first name longer than the
// one it looks for. A short name added at the end would never be found.
constexpr RawHeader kRawHeaders[] = {
    {"X-S", 1},     {"X-D", 2},     {"X-F", 3},     {"X-FN", 4},    {"X-T1", 21},   {"X-T2", 22},
    {"X-T3", 23},   {"X-T4", 24},   {"X-T5", 25},   {"X-AID", 5},   {"X-BID", 6},   {"X-CID", 7},
    {"X-DID", 8},   {"X-EID", 9},   {"X-CPD", 11},  {"X-DPD", 12},  {"X-CF1", 13},  {"X-CF2", 14},
    {"X-CF3", 15},  {"X-CF4", 16},  {"X-CFN1", 17}, {"X-CFN2", 18}, {"X-CFN3", 19}, {"X-CFN4", 20},
    {"X-Keywords", 0},
};

constexpr char kBoundaryAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

int32_t RawHeaderID(const char* name, int32_t length)
{
    for (const RawHeader& h : kRawHeaders) {
        const int32_t n = tova_strlen(h.fName);
        if (n > length) break;
        if (n == length && tova_strnicmp(name, h.fName, n) == 0) return h.fID;
    }
    return -1;
}

void SetRawHeaders(const TBREKMailTextRef& lines, TMail mail)
{
    int32_t start = 0;
    while (lines.fText && start < lines.fLength) {
        int32_t end = start;
        while (end < lines.fLength && lines.fText[end] != '\n') ++end;
        const char* line = lines.fText + start;
        int32_t colon = 0;
        while (colon < end - start && line[colon] != ':') ++colon;
        // A line without a colon is skipped, as is one whose name is not in the table. "X-S: Hi"
        // has its colon at 3, so the name is "X-S", the value after trimming is "Hi" and the id is
        // 1.
        if (colon < end - start) {
            const char* value = line + colon + 1;
            int32_t value_length = end - start - colon - 1;
            tova_ss_trim(&value, &value_length);
            const int32_t id = RawHeaderID(line, colon);
            if (id >= 0) (void)TBREKMail_SetHeader(mail, id, value, value_length, tova_true);
        }
        start = end + 1;
    }
}

// A text counts as given when its pointer is set, whatever its length. An empty subject is thus
// written as an empty header, and only a nil pointer leaves it out.
tova_bool Has(const TBREKMailTextRef& text) { return text.fText != nullptr; }

int32_t AddHeader(const TMIMEHeaders* view, const char* name, const char* value, int32_t length = -1)
{
    return TMIMEHeaders_AddHeaderSS(view, name, tova_strlen(name), value, length < 0 ? tova_strlen(value) : length,
                                    -1);
}

tova_bool AddText(const TMIMEHeaders* view, const char* name, const TBREKMailTextRef& text)
{
    // A text that was not given counts as success, so optional headers can be chained in one
    // condition without tests of their own.
    return !Has(text) || TMIMEHeaders_AddHeaderSS(view, name, tova_strlen(name), text.fText, text.fLength, -1) >= 0;
}

// A parameter of registry 2 on the header at `header`.
tova_bool AddParam(const TMIMEHeaders* view, int32_t header, int32_t index, const char* value, int32_t length)
{
    TMIMEHeaders params{};
    // Zero passes here: a header just added has no parameters yet, and this call puts in the
    // first.
    if (header < 0 || TMIMEHeaders_GetMIMEParams(view, header, &params) < 0) return tova_false;
    return TMIMEHeaders_AddHeaderIS(&params, TOVA_MIMEREG_NAME, index, value, length, -1) >= 0;
}

tova_bool AddEncoding(const TMIMEHeaders* view, int32_t codec)
{
    return TMIMEHeaders_AddHeaderII(view, TOVA_MIMEREG_NAME, TOVA_MIMEHDR_CONTENT_TRANSFER_ENCODING,
                                    TOVA_MIMEREG_ENCODING, codec) >= 0;
}

tova_bool AddExtraHeaders(const TBREKMailComposition* self, const TMIMEHeaders* view, int32_t selector, int32_t index)
{
    for (const TBREKComposeHeader* h = self->fExtraHeaders; h; h = h->fNext) {
        // Both numbers must match, so a header goes to one part only. Selector 0 is the top part,
        // 1 a body part, 2 an attachment, 3 an inline; the index counts within that group in the
        // order BREKMailUtil_BuildTree writes it.
        if (h->fSelector != selector || h->fIndex != index) continue;
        if (TMIMEHeaders_AddHeaderSS(view, h->fName.fText, h->fName.fLength, h->fValue.fText, h->fValue.fLength, -1) <
            0)
            return tova_false;
    }
    return tova_true;
}

// A new part among `parts` with its Content-Type (and the index of that header).
int32_t NewTypedPart(const TMIMEParts* parts, const char* type, TMIMEHeaders* out_headers, int32_t* out_type)
{
    const int32_t at = TMIMEParts_AddPart(parts);
    if (at < 0 || TMIMEParts_GetMIMEHeaders(parts, at, out_headers) < 0) return -1;
    *out_type = AddHeader(out_headers, "Content-Type", type);
    return *out_type < 0 ? -1 : at;
}

tova_bool AddBoundary(const TMIMEHeaders* view, int32_t type)
{
    // The boundary has no terminating zero and must always travel with its length.
    char boundary[BREK_MAIL_BOUNDARY_LENGTH];
    BREKMailUtil_MakeBoundary(boundary);
    return AddParam(view, type, TOVA_MIMEHDR_BOUNDARY, boundary, BREK_MAIL_BOUNDARY_LENGTH);
}

tova_bool AddTextPart(const TBREKMailComposition* self, const TMIMEParts* parts, const char* type,
                      const TBREKMailTextRef& text, int32_t index)
{
    TMIMEHeaders h{};
    int32_t ct = 0;
    const int32_t at = NewTypedPart(parts, type, &h, &ct);
    // The text is labelled Shift_JIS and stored unchanged, so the caller must supply it in that
    // encoding. The chain stops at the first failure and may leave a half-made part; WriteText
    // then deletes the whole message.
    return at >= 0 && AddParam(&h, ct, TOVA_MIMEHDR_CHARSET, "Shift_JIS", 9) && AddEncoding(&h, TOVA_MIMECODEC_8BIT) &&
           AddExtraHeaders(self, &h, 1, index) &&
           TMIMEParts_NewBodySS(parts, at, text.fText, text.fLength, TOVA_MIMECODEC_8BIT, tova_false);
}

}  // namespace

const char* BREKMailUtil_ContentType(int32_t kind)
{
    for (const KindEntry& e : kKinds)
        if (e.fKind == kind) return e.fType;
    return nullptr;
}

void BREKMailUtil_MakeBoundary(char* out)
{
    // The alphabet holds 26 + 26 + 10 = 62 characters, and the number drawn must stay below that
    // count. Change both together.
    for (int32_t i = 0; i < BREK_MAIL_BOUNDARY_LENGTH; ++i) out[i] = kBoundaryAlphabet[MIME_RandomBelow(62)];
}

int32_t BREKMailUtil_AddPlainPart(const TBREKMailComposition* self, const TMIMEParts* parts, int32_t index)
{
    return AddTextPart(self, parts, "text/plain", self->fPlain, index) ? 0 : -1;
}

int32_t BREKMailUtil_AddDataPart(const TBREKMailComposition* self, const TMIMEParts* parts,
                                 const TBREKComposePart* item, int32_t selector, int32_t index)
{
    const char* type = BREKMailUtil_ContentType(item->fKind);
    // An unknown kind is refused before a part is added, and it makes the whole composition fail.
    if (type == nullptr) return -1;
    const int32_t at = TMIMEParts_AddPart(parts);
    TMIMEHeaders h{};
    if (at < 0 || TMIMEParts_GetMIMEHeaders(parts, at, &h) < 0) return -1;
    // The data enters the tree as raw bytes, although the header added below names base64. The
    // caller must not encode the data beforehand.
    if (!TMIMEParts_NewBodySS(parts, at, static_cast<const char*>(item->fData), item->fLength, TOVA_MIMECODEC_BINARY,
                              tova_false))
        return -1;
    const int32_t ct = AddHeader(&h, "Content-Type", type);
    if (ct < 0 || (Has(item->fName) && !AddParam(&h, ct, TOVA_MIMEHDR_NAME, item->fName.fText, item->fName.fLength)))
        return -1;
    if (!AddEncoding(&h, TOVA_MIMECODEC_BASE64)) return -1;
    // Exactly one of the two headers is written. A part with a Content-Id gets no
    // Content-Disposition, and the parser of this file files it as an inline by that same
    // Content-Id; the others are marked as attachments.
    if (Has(item->fContentId) ? !AddText(&h, "Content-Id", item->fContentId)
                              : AddHeader(&h, "Content-Disposition", "attachment") < 0)
        return -1;
    if (!AddText(&h, "X-Receive", item->fReceive) || !AddText(&h, "X-Att-Id", item->fAttId) ||
        !AddText(&h, "X-Att-Ref", item->fAttRef) || !AddExtraHeaders(self, &h, selector, index) ||
        !AddText(&h, "X-Cg", item->fCg))
        return -1;
    return at;
}

// Needs a message whose root has been added. An HTML mail with pictures becomes related {
// alternative { plain, HTML }, inlines, attachments }; without pictures the outer type is mixed. A
// plain mail puts its text straight into the mixed part.
int32_t BREKMailUtil_BuildTree(TBREKMailComposition* self, TMIMEData message)
{
    TMIMEParts top{};
    TMIMEHeaders h{};
    if (TMIMEData_GetMIMEParts(message, &top) <= 0 || TMIMEParts_GetMIMEHeaders(&top, 0, &h) < 0) return -1;
    const tova_bool related = self->fBodyKind == BREK_MAIL_KIND_TEXT_HTML && self->fInlines != nullptr;
    const int32_t ct = AddHeader(&h, "Content-Type", related ? "multipart/related" : "multipart/mixed");
    if (ct < 0 || !AddBoundary(&h, ct) || !AddExtraHeaders(self, &h, 0, 0)) return -1;
    TMIMEParts children{};
    if (TMIMEParts_GetMIMEParts(&top, 0, &children) < 0) return -1;
    // Texts go into "body" and files into "children". The two are the same list for a plain mail,
    // and part ways only when an alternative part is put in between.
    TMIMEParts body = children;
    if (self->fBodyKind == BREK_MAIL_KIND_TEXT_HTML || self->fBodyKind == BREK_MAIL_KIND_FLASH) {
        TMIMEHeaders ah{};
        int32_t act = 0;
        const int32_t at = NewTypedPart(&children, "multipart/alternative", &ah, &act);
        if (at < 0 || !AddBoundary(&ah, act) || TMIMEParts_GetMIMEParts(&children, at, &body) < 0) return -1;
    }
    if (Has(self->fFlash)) {
        TMIMEHeaders fh{};
        int32_t fct = 0;
        const int32_t at = NewTypedPart(&body, "application/x-shockwave-flash", &fh, &fct);
        if (at < 0) return -1;
        if (self->fFlashName.fLength >= 0 && self->fFlashName.fText &&
            !AddParam(&fh, fct, TOVA_MIMEHDR_NAME, self->fFlashName.fText, self->fFlashName.fLength))
            return -1;
        if (AddHeader(&fh, "Content-Disposition", "attachment") < 0 || !AddEncoding(&fh, TOVA_MIMECODEC_BASE64) ||
            AddHeader(&fh, "X-Dcf", "1") < 0 || !AddExtraHeaders(self, &fh, 1, 0) ||
            !TMIMEParts_NewBodySS(&body, at, self->fFlash.fText, self->fFlash.fLength, TOVA_MIMECODEC_BINARY,
                                  tova_false))
            return -1;
        // Beside a movie the plain text has index 1 and the movie index 0. Without a movie the
        // plain text is 0 and the HTML 1. Extra headers for selector 1 must be numbered
        // accordingly.
        if (Has(self->fPlain) && BREKMailUtil_AddPlainPart(self, &body, 1) != 0) return -1;
    } else {
        if (Has(self->fPlain) && BREKMailUtil_AddPlainPart(self, &body, 0) != 0) return -1;
        if (Has(self->fHTML) && !AddTextPart(self, &body, "text/html", self->fHTML, 1)) return -1;
    }
    int32_t i = 0;
    // Inlines are written only when there is an HTML text to show them; for a mail with plain text
    // alone they are left out.
    if (Has(self->fHTML))
        for (const TBREKComposePart* p = self->fInlines; p; p = p->fNext, ++i)
            if (BREKMailUtil_AddDataPart(self, &children, p, 3, i) < 0) return -1;
    i = 0;
    for (const TBREKComposePart* p = self->fAttachments; p; p = p->fNext, ++i)
        if (BREKMailUtil_AddDataPart(self, &children, p, 2, i) < 0) return -1;
    return 0;
}

int32_t BREKMailUtil_InitComposition(TBREKMailComposition* self)
{
    TTime now{};
    tova_time_now(&now);
    // Seeds the generator BREKMailUtil_MakeBoundary draws from, using the tick count and the
    // current milliseconds so that mails written at different times get different boundaries.
    MIME_RandomSeed(tovaGetTickCountPeer() + uint32_t(now.msec));
    if (self == nullptr) return -1;
    tova_memset(self, 0, int32_t(sizeof(*self)));
    self->fBodyKind = BREK_MAIL_KIND_NONE;
    // Length -1 marks a name never set. BREKMailUtil_SetFlashName refuses negative lengths, so the
    // mark cannot come from a caller.
    self->fFlashName.fLength = -1;
    return 0;
}

int32_t BREKMailUtil_FinalizeComposition(TBREKMailComposition* self)
{
    if (self == nullptr) return -1;
    FreeList(&self->fRecipients);
    FreeList(&self->fAttachments);
    FreeList(&self->fInlines);
    FreeList(&self->fExtraHeaders);
    return 0;
}

namespace {

// Keeps the address and length only. The caller's text must stay in place and unchanged until
// BREKMailUtil_ComposeMail has run; the same holds for bodies, recipients, headers and part data.
int32_t Store(TBREKMailComposition* self, TBREKMailTextRef* slot, const char* text, int32_t length)
{
    if (self == nullptr) return -1;
    *slot = TBREKMailTextRef{text, length};
    return 0;
}

template <typename Item>
Item* NewItem()
{
    auto* item = static_cast<Item*>(tova_std_memory_alloc(int32_t(sizeof(Item))));
    if (item) tova_memset(item, 0, int32_t(sizeof(Item)));
    return item;
}

int32_t AddPartData(TBREKComposePart** list, int32_t kind, const void* data, int32_t length)
{
    auto* item = NewItem<TBREKComposePart>();
    if (item == nullptr) return TOVA_E_NOMEM;
    item->fKind = kind;
    item->fData = data;
    item->fLength = length;
    // Counted before the item is appended, so it is the item's own index: 0 for the first. The
    // caller passes it on to set the part's info.
    const int32_t index = CountItems(*list);
    AppendItem(list, item);
    return index;
}

}  // namespace

int32_t BREKMailUtil_SetRawText(TBREKMailComposition* self, const char* text, int32_t length)
{
    // The test must come first, as the address of a field is formed before Store can look at self.
    return self ? Store(self, &self->fRaw, text, length) : -1;
}

int32_t BREKMailUtil_SetHeaderLines(TBREKMailComposition* self, const char* text, int32_t length)
{
    return self ? Store(self, &self->fHeaderLines, text, length) : -1;
}

int32_t BREKMailUtil_SetSubject(TBREKMailComposition* self, const char* text, int32_t length)
{
    return self ? Store(self, &self->fSubject, text, length) : -1;
}

int32_t BREKMailUtil_SetMultiFlag(TBREKMailComposition* self, int32_t flag)
{
    if (self == nullptr) return -1;
    self->fMulti = flag;
    return 0;
}

int32_t BREKMailUtil_SetBodyText(TBREKMailComposition* self, const char* text, int32_t length, int32_t kind)
{
    if (self == nullptr || text == nullptr) return -1;
    // The body kind ranks Flash over HTML over plain text, in whatever order the texts are set:
    // HTML then plain stays HTML, Flash then HTML stays Flash. Setting a kind again replaces its
    // text. Other kinds are ignored with result 0.
    switch (kind) {
    case BREK_MAIL_KIND_TEXT_PLAIN:
        self->fPlain = TBREKMailTextRef{text, length};
        if (self->fBodyKind == BREK_MAIL_KIND_NONE) self->fBodyKind = kind;
        break;
    case BREK_MAIL_KIND_TEXT_HTML:
        self->fHTML = TBREKMailTextRef{text, length};
        if (self->fBodyKind != BREK_MAIL_KIND_FLASH) self->fBodyKind = kind;
        break;
    case BREK_MAIL_KIND_FLASH:
        self->fFlash = TBREKMailTextRef{text, length};
        self->fBodyKind = kind;
        break;
    default:
        break;
    }
    return 0;
}

int32_t BREKMailUtil_SetFlashName(TBREKMailComposition* self, const char* text, int32_t length)
{
    if (self == nullptr || length < 0) return -1;
    return Store(self, &self->fFlashName, text, length);
}

int32_t BREKMailUtil_AddRecipient(TBREKMailComposition* self, int32_t kind, const char* text, int32_t length)
{
    if (self == nullptr) return -1;
    auto* item = NewItem<TBREKComposeRecipient>();
    if (item == nullptr) return TOVA_E_NOMEM;
    item->fKind = kind;
    item->fAddress = TBREKMailTextRef{text, length};
    AppendItem(&self->fRecipients, item);
    return 0;
}

int32_t BREKMailUtil_AddExtraHeader(TBREKMailComposition* self, int32_t selector, int32_t index, const char* name,
                                    int32_t name_length, const char* value, int32_t value_length)
{
    if (self == nullptr) return -1;
    auto* item = NewItem<TBREKComposeHeader>();
    if (item == nullptr) return TOVA_E_NOMEM;
    *item = TBREKComposeHeader{nullptr, selector, index, {name, name_length}, {value, value_length}};
    AppendItem(&self->fExtraHeaders, item);
    return 0;
}

int32_t BREKMailUtil_AddAttachmentData(TBREKMailComposition* self, int32_t kind, const void* data, int32_t length)
{
    return self ? AddPartData(&self->fAttachments, kind, data, length) : -1;
}

int32_t BREKMailUtil_AddInlineData(TBREKMailComposition* self, int32_t kind, const void* data, int32_t length)
{
    return self ? AddPartData(&self->fInlines, kind, data, length) : -1;
}

int32_t BREKMailUtil_SetAttachmentInfo(TBREKMailComposition* self, int32_t index,
                                       const TBREKComposeAttachmentInfo* info)
{
    TBREKComposePart* item = self ? NthItem(self->fAttachments, index) : nullptr;
    if (item == nullptr || info == nullptr) return -1;
    // All fields are replaced at once, so one left nil in the info clears an earlier value. A part
    // without this call has no name and none of the optional headers.
    item->fCg = info->fCg;
    item->fName = info->fName;
    item->fReceive = info->fReceive;
    item->fAttId = info->fAttId;
    item->fAttRef = info->fAttRef;
    return 0;
}

int32_t BREKMailUtil_SetInlineInfo(TBREKMailComposition* self, int32_t index, const TBREKComposeInlineInfo* info)
{
    TBREKComposePart* item = self ? NthItem(self->fInlines, index) : nullptr;
    if (item == nullptr || info == nullptr) return -1;
    item->fCg = info->fCg;
    item->fName = info->fName;
    item->fContentId = info->fContentId;
    return 0;
}

namespace {

// A ready text replaces everything else: subject, recipients and parts are not looked at, and the
// operator headers come only from the header lines. Those lines are in turn used only here.
int32_t ComposeRaw(TBREKMailComposition* self, TMail mail)
{
    // At least one byte is asked for, so an empty text still gets a block; the true length 0 is
    // what the mail is told.
    const tova_vhandle block = tova_std_vhandle_alloc(self->fRaw.fLength > 0 ? self->fRaw.fLength : 1);
    if (!block) return -1;
    if (self->fRaw.fLength > 0) {
        tova_memcpy(tova_std_vhandle_lock(block), self->fRaw.fText, self->fRaw.fLength);
        tova_std_vhandle_unlock(block);
    }
    TBREKMail_SetBody(mail, block, self->fRaw.fLength);
    SetRawHeaders(self->fHeaderLines, mail);
    return 0;
}

// The written text, nil when the tree cannot be built or written.
tova_vhandle WriteText(TBREKMailComposition* self, MIMEData* klass, int32_t* out_length)
{
    tova_vhandle block = tova_vhandle_nil;
    TMIMEData message = MIMEData_New(klass);
    if (!message) return block;
    if (TMIMEData_AddRoot(message) && BREKMailUtil_BuildTree(self, message) == 0) {
        TMIMEGenerator generator = TBREKGenerator_New();
        if (generator) {
            // The block may have been touched by a failed run, so it is set back to nil and the
            // caller has a single test for failure. The generator is deleted before the message it
            // reads.
            if (!TBREKGenerator_SetData(generator, message) ||
                TBREKGenerator_MakeText(generator, &block, out_length) != TOVA_E_OK)
                block = tova_vhandle_nil;
            TBREKGenerator_Delete(generator);
        }
    }
    TMIMEData_Delete(message);
    return block;
}

tova_bool SetRecipientHeaders(TBREKMailComposition* self, TMail mail)
{
    // Six characters suffice for each recipient: a comma and five such as "T1/TO". A To and a Cc
    // recipient give "T1/TO,T2/CC", 11 characters.
    char keywords[BREK_MAIL_COMPOSE_RECIPIENTS * 6];
    int32_t length = 0;
    int32_t n = 0;
    // Recipients beyond the limit are not written. The headers are addressed as X-T1 plus n, so
    // their ids must follow one another, as 21 to 25 do in the raw header table.
    for (const TBREKComposeRecipient* r = self->fRecipients; r && n < BREK_MAIL_COMPOSE_RECIPIENTS; r = r->fNext, ++n) {
        if (!TBREKMail_SetHeader(mail, BREK_MAIL_X_T1 + n, r->fAddress.fText, r->fAddress.fLength, tova_true))
            return tova_false;
        if (n > 0) keywords[length++] = ',';
        keywords[length++] = 'T';
        keywords[length++] = char('1' + n);
        keywords[length++] = '/';
        if (r->fKind >= BREK_MAIL_RECIPIENT_TO && r->fKind <= BREK_MAIL_RECIPIENT_BC) {
            // Picks two letters by kind, which needs To, Cc and Bcc to be numbered 1, 2 and 3:
            // kind 2 gives offset 2, "CC". Another kind leaves the item as "T1/" with nothing
            // after it.
            tova_memcpy(keywords + length, &"TOCCBC"[(r->fKind - 1) * 2], 2);
            length += 2;
        }
    }
    return TBREKMail_SetHeader(mail, BREK_MAIL_X_KEYWORDS, keywords, length, tova_true);
}

}  // namespace

int32_t BREKMailUtil_ComposeMail(TBREKMailComposition* self, TMail mail)
{
    if (self == nullptr || !mail) return -1;
    if (Has(self->fRaw)) return ComposeRaw(self, mail);
    MIMEData klass{};
    if (!MIMEData_Initialize(&klass)) return -1;
    int32_t length = 0;
    const tova_vhandle block = WriteText(self, &klass, &length);
    // The class can go as soon as the text is written: the message made from it was deleted in
    // WriteText, and the block does not depend on it. It must not go earlier.
    MIMEData_Finalize(&klass);
    if (!block) return -1;
    TBREKMail_SetBody(mail, block, length);
    if (Has(self->fSubject) &&
        !TBREKMail_SetHeader(mail, BREK_MAIL_X_S, self->fSubject.fText, self->fSubject.fLength, tova_true))
        return -1;
    // Without recipients the body and subject stay, but the mail is not complete.
    if (self->fRecipients == nullptr || !SetRecipientHeaders(self, mail)) return -1;
    if (self->fMulti && !TBREKMail_SetHeader(mail, BREK_MAIL_X_MAIL_MODE, "multi", 5, tova_true)) return -1;
    return 0;
}
