// Mail-box parser: the parse of a stored operator mail, its recipient and
// part lists, and the queries over them.
#include "package/brek/libbrek/brek_mail_parser.h"

#include "package/brek/libbrek/tova_mime_fparser.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

struct KindEntry {
    const char* fType;
    int32_t fKind;
};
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
constexpr DefaultEntry kDefaults[] = {
    {13, ",CF1/UN"}, {17, ",CN1/UN"}, {14, ",CF2/UN"}, {18, ",CN2/UN"},
    {15, ",CF3/UN"}, {19, ",CN3/UN"}, {16, ",CF4/UN"}, {20, ",CN4/UN"},
};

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
    if (TMIMEHeaders_GetMIMEParams(view, header, &params) <= 0) return -1;
    return FindHeader(&params, name);
}

// Copies at most the caller's room when a buffer is given; the length
// becomes the text's full length.
void CopyOut(const char* text, int32_t length, void* buffer, int32_t* inout_length)
{
    if (buffer && text && length > 0) {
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
    if (!CopyValue(view, index, out->fBuffer, &out->fLength, tova_false)) out->fLength = 0;
}

// The name is the Content-Type "name", else the Content-Disposition "filename".
void CopyName(const TBREKMailPartItem* item, int32_t name, int32_t filename, TBREKMailText* out)
{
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
    if (TMIMETree_Body(self->fTree, part) == tova_pix_nil) return "";
    int32_t length = 0, charset = 0, codec = 0;
    const char* text = TMIMETree_RefBodyByPart(self->fTree, part, 0, &length, &charset, &codec);
    if (text == nullptr) return "";
    TMIMETree_UnrefBodyByPart(self->fTree, part, 0);
    *out_length = length;
    if (out_codec) *out_codec = codec;
    return text;
}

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

template <typename Item>
void AppendItem(Item** head, Item* item)
{
    while (*head) head = &(*head)->fNext;
    *head = item;
}

template <typename Item>
Item* NthItem(Item* head, int32_t index)
{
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

TBREKMailPartItem* NewPartItem(tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    auto* item = static_cast<TBREKMailPartItem*>(tova_std_memory_alloc(int32_t(sizeof(TBREKMailPartItem))));
    if (item == nullptr) return nullptr;
    tova_memset(item, 0, int32_t(sizeof(*item)));
    item->fKind = kind;
    item->fPart = part;
    item->fHeaders = headers;
    for (int32_t& i : item->fIndex) i = -1;
    item->fContentType = FindHeader(&headers, "Content-Type");
    item->fDisposition = FindHeader(&headers, "Content-Disposition");
    return item;
}

void AddAttachment(TBREKParsedMail* self, tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    TBREKMailPartItem* item = NewPartItem(part, kind, headers);
    if (item == nullptr) return;
    int32_t* at = item->fIndex;
    at[BREK_MAIL_AT_NAME] = FindParam(&headers, item->fContentType, "name");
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
    if (!AddInline(self, part, kind, headers)) AddAttachment(self, part, kind, headers);
}

void ExamineText(TBREKParsedMail* self, tova_pix part, int32_t kind, const TMIMEHeaders& headers)
{
    if (HasHeader(&headers, "Content-Disposition") || HasHeader(&headers, "X-Att-Type")) {
        AddAttachment(self, part, kind, headers);
        return;
    }
    if (self->fBodyKind == BREK_MAIL_KIND_NONE) {
        self->fBodyKind = kind;
        self->fMainText = part;
        self->fMainTextHeaders = headers;
    } else if (self->fMainText == tova_pix_nil) {
        self->fMainText = part;
        self->fMainTextHeaders = headers;
    }
    AddPlain(&self->fTextParts, part, kind, headers);
    if (HasHeader(&headers, "X-Agent-Freeword")) AddPlain(&self->fFreewords, part, kind, headers);
}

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
    while (!TMIMEIterator_Visit(it, TOVA_MIMEITER_NEXT))
        if (!TMIMEIterator_Visit(it, TOVA_MIMEITER_PARENT)) return tova_false;
    return tova_true;
}

void WalkParts(TBREKParsedMail* self, TMIMEIterator* it)
{
    int32_t n = 0;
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
        case BREK_MAIL_KIND_NONE:
            ++n;
            AddAttachment(self, part, kind, headers);
            break;
        case BREK_MAIL_KIND_MULTIPART_MIXED:
        case BREK_MAIL_KIND_MULTIPART_ALTERNATIVE:
        case BREK_MAIL_KIND_MULTIPART_RELATED:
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
    tova_ss_trim(&item, &length);
    int32_t cut = 0;
    while (cut < length && item[cut] != '/' && item[cut] != ' ' && item[cut] != '\t') ++cut;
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
        if (!TBREKMail_RefHeader(self->fMail, id, 0, &value_length)) return -1;
        TBREKMail_UnrefHeader(self->fMail, id, 0);
    } else if (field[0] == 'C') {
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
        const int32_t decoded = tova_base64_decode(body, length, nullptr, 0, "\r\n", nullptr);
        if (buffer && *inout_length > 0) tova_base64_decode(body, length, buffer, *inout_length, "\r\n", nullptr);
        *inout_length = decoded;
    } else {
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
        if (length == tova_strlen(e.fType) && tova_strnicmp(text, e.fType, length) == 0) {
            kind = e.fKind;
            break;
        }
    }
    TMIMEHeaders_UnrefSrc(headers, at, 1, 0);
    return kind;
}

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
    if (self->fMessage) TMIMEData_Delete(self->fMessage);
    self->fMessage = tova_handle_nil;
    if (self->fMail) TBREKMail_UnrefBody(self->fMail, 1);
    self->fMail = tova_handle_nil;
    MIMEData_Finalize(&self->fClass);
    return 0;
}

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
    int32_t result = TBREKMIMEParser_SetSource(parser, body, length, tova_true) ? TOVA_E_WOULDBLOCK : -1;
    while (result == TOVA_E_WOULDBLOCK) result = TBREKMIMEParser_Step(parser, nullptr);
    if (result != 0) {
        TBREKMIMEParser_Delete(parser);
        return -1;
    }
    self->fMessage = TBREKMIMEParser_DetachMIMEData(parser);
    if (!self->fMessage) {
        TBREKMIMEParser_Delete(parser);
        return 0;
    }
    BREKMailUtil_ReadKeywords(self);
    TMIMEIterator it{};
    if (!TMIMEIterator_Initialize(&it, self->fMessage)) {
        TBREKMIMEParser_Delete(parser);
        return -1;
    }
    self->fBodyKind = BREK_MAIL_KIND_NONE;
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
    if (self->fBodyKind == BREK_MAIL_KIND_FLASH) {
        if (self->fFlash == tova_pix_nil) return -1;
        int32_t codec = 0;
        const char* body = PartBody(self, self->fFlash, &length, &codec);
        if (TMIMETree_Body(self->fTree, self->fFlash) == tova_pix_nil) {
            text = "";
        } else {
            if (codec != TOVA_MIMECODEC_BASE64) return -1;
            const int32_t decoded = tova_base64_decode(body, length, nullptr, 0, "\r\n", nullptr);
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
        if (!self->fMessage || !TMIMEIterator_Initialize(&it, self->fMessage)) return -1;
        TMIMEIterator_GetMIMEHeaders(&it, &view);
        TMIMEIterator_Finalize(&it);
    } else if (which == 1) {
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
    const tova_bool named = TBREKMail_FindHeader(TMail_Headers(self->fMail), BREK_MAIL_X_FN) != tova_pix_nil;
    if (out_flag) *out_flag = named ? 1 : 0;
    return BREKMailUtil_HeaderText(self, named ? BREK_MAIL_X_FN : BREK_MAIL_X_F, buffer, inout_length, tova_true);
}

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
    int32_t result = 1;
    if (text && length > 0) {
        result = ReadItems(self, text, length, tova_false);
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
