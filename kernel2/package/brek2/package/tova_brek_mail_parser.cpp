// Mail data: received operator mail read into its parts, mail to send built.
#include "package/brek2/package/tova_brek_mail_parser.h"

#include "package/brek2/libbrek/tova_mime_fgen.h"
#include "package/brek2/libbrek/tova_mime_fparser.h"
#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "package/tova/package/mime/tova_mime_asm.h"
#include "package/tova/package/mime/tova_mime_parser.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/token/tova_random.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

// Reads a received mail's MIME body into lists of parts and recipient roles, and builds the body
// and headers of a mail to send. For reading, a struct is initialized, then parse references the
// message's bytes, takes the MIME tree from the parser, reads the roles and sorts the parts. The
// accessors look records up by position and copy header values out or point into those bytes, so
// they work between parse and finalize. For sending, the caller fills in texts and lists, build
// turns them into a MIME tree, generates the text from it and sets it on the message, and tidy
// frees the lists.
struct ClassName {
    const char* fName;
    int32_t fClass;
};
// Searched from name to class by ClassOf. Several names may share a class, as the two MIDI names
// do; a name not listed here becomes TOVA_BREKMAILDATA_CLASS_OTHER.
constexpr ClassName kClasses[] = {
    {"text/plain", TOVA_BREKMAILDATA_CLASS_PLAIN},
    {"text/html", TOVA_BREKMAILDATA_CLASS_HTML},
    {"image/gif", TOVA_BREKMAILDATA_CLASS_GIF},
    {"image/jpeg", TOVA_BREKMAILDATA_CLASS_JPEG},
    {"audio/midi", TOVA_BREKMAILDATA_CLASS_MIDI},
    {"audio/mid", TOVA_BREKMAILDATA_CLASS_MIDI},
    {"video/3gpp", TOVA_BREKMAILDATA_CLASS_3GPP},
    {"audio/3gpp", TOVA_BREKMAILDATA_CLASS_3GPP},
    {"text/x-mvload", TOVA_BREKMAILDATA_CLASS_MVLOAD},
    {"application/x-shockwave-flash", TOVA_BREKMAILDATA_CLASS_FLASH},
    {"application/x-clipa", TOVA_BREKMAILDATA_CLASS_CLIPA},
    {"multipart/mixed", TOVA_BREKMAILDATA_CLASS_MIXED},
    {"multipart/alternative", TOVA_BREKMAILDATA_CLASS_ALTERNATIVE},
    {"multipart/related", TOVA_BREKMAILDATA_CLASS_RELATED},
};

// Searched the other way, from type id to name, by SendType. "video/3gpp" stands twice because two
// ids, 5 and 6, produce it. An id without a row makes AddListParts fail, and with it the whole
// build.
constexpr ClassName kSendTypes[] = {
    {"text/plain", TOVA_BREKMAILSEND_TYPE_PLAIN},
    {"text/html", TOVA_BREKMAILSEND_TYPE_HTML},
    {"image/gif", TOVA_BREKMAILSEND_TYPE_GIF},
    {"image/jpeg", TOVA_BREKMAILSEND_TYPE_JPEG},
    {"audio/midi", TOVA_BREKMAILSEND_TYPE_MIDI},
    {"video/3gpp", TOVA_BREKMAILSEND_TYPE_VIDEO_3GPP_ALT},
    {"audio/3gpp", TOVA_BREKMAILSEND_TYPE_AUDIO_3GPP},
    {"video/3gpp", TOVA_BREKMAILSEND_TYPE_VIDEO_3GPP},
    {"text/x-mvload", TOVA_BREKMAILSEND_TYPE_MVLOAD},
    {"application/x-shockwave-flash", TOVA_BREKMAILSEND_TYPE_FLASH},
    {"application/x-clipa", TOVA_BREKMAILSEND_TYPE_CLIPA},
};

int32_t Len(const char* text) { return int32_t(__builtin_strlen(text)); }

// The value of header `index` of the view, nil (length 0) when absent; the
// answer is given back with Unref when not nil.
const char* RefValue(const TMIMEHeaders* view, int32_t index, int32_t* out_length)
{
    *out_length = 0;
    // Lets callers pass the -1 of a failed Find straight on and test just the returned pointer.
    if (index < 0)
        return nullptr;
    return TMIMEHeaders_RefSrc(view, index, 1, 0, out_length, nullptr);
}

int32_t Find(const TMIMEHeaders* view, const char* name, int32_t length)
{
    // A part without a header list has no root to search; it is answered like a header that is not
    // there.
    if (!view->fRoot)
        return -1;
    return TMIMEHeaders_FindHeaderIdxWithCaseNth(view, 0, name, length, tova_false, 0);
}

// Copies a value up to the buffer's size; the length becomes the full length.
void CopyOut(const char* value, int32_t length, char* buffer, int32_t* io_length)
{
    // The size is read before the length overwrites it. With a 4-byte buffer and a 10-byte value,
    // 4 bytes are copied and 10 is reported, so a caller sees the cut by comparing the two. A null
    // buffer just asks for the length. No terminating zero is written.
    const int32_t room = *io_length;
    if (buffer && room > 0 && length > 0)
        __builtin_memcpy(buffer, value, size_t(length < room ? length : room));
    *io_length = length;
}

void CopyHeader(const TMIMEHeaders* view, int32_t index, char* buffer, int32_t* io_length, bool strip)
{
    // An absent header (index -1) reports length 0 and leaves the buffer as it was.
    int32_t n = 0;
    const char* value = RefValue(view, index, &n);
    const char* text = value ? value : "";
    // Trimming moves `text` and `n`, not the header's own bytes. The release below therefore goes
    // by index, and has to follow the copy, which still reads those bytes.
    if (strip)
        tova_ss_trim(&text, &n);
    CopyOut(text, value ? n : 0, buffer, io_length);
    if (value)
        TMIMEHeaders_UnrefSrc(view, index, 1, 0);
}

TMIMEHeaders HeadersOf(MIMEData* tree, tova_pix part) { return {tree, TMIMETree_PartHeaderList(tree, part)}; }

int32_t ClassOf(const TMIMEHeaders* headers)
{
    int32_t n = 0;
    const int32_t index = Find(headers, "Content-Type", 12);
    const char* value = RefValue(headers, index, &n);
    // A part without Content-Type counts as OTHER, not as plain text, so SortParts files it with
    // the inline or other parts and not with the bodies.
    if (!value)
        return TOVA_BREKMAILDATA_CLASS_OTHER;
    const char* text = value;
    tova_ss_trim(&text, &n);
    int32_t found = TOVA_BREKMAILDATA_CLASS_OTHER;
    for (const ClassName& c : kClasses) {
        if (tova_ss_istreq_cs(text, n, c.fName)) {
            found = c.fClass;
            break;
        }
    }
    // `text` points into the referenced value, so the reference is held until the comparisons are
    // done.
    TMIMEHeaders_UnrefSrc(headers, index, 1, 0);
    return found;
}

// The index returned counts within the parameter view, not within `headers`. Whoever uses it later
// must get the parameter view of the same header again, as TBrekMailData_InlineInfo does.
int32_t ParamIndex(const TMIMEHeaders* headers, int32_t header, const char* name, int32_t length)
{
    TMIMEHeaders params{};
    if (header < 0 || TMIMEHeaders_GetMIMEParams(headers, header, &params) <= 0)
        return -1;
    return Find(&params, name, length);
}

void FreeParts(TBrekMailPart* list)
{
    while (list) {
        TBrekMailPart* next = list->fNext;
        tova_std_memory_free(list);
        list = next;
    }
}

void FreeRoles(TBrekMailAddressRole* list)
{
    while (list) {
        TBrekMailAddressRole* next = list->fNext;
        tova_std_memory_free(list);
        list = next;
    }
}

template <typename T>
void Append(T** list, T* item)
{
    // Walks to the last link, so lists keep the order in which records are added; Nth and the part
    // order seen by callers depend on it. The new record's fNext must be null, which the zeroed
    // allocation provides.
    while (*list)
        list = &(*list)->fNext;
    *list = item;
}

template <typename T>
T* Nth(T* list, int32_t n)
{
    // Counts from 0. Past the end the loop stops with a null list, and a negative n skips the loop
    // and fails the test below, so both give nullptr.
    for (; list && n > 0; --n)
        list = list->fNext;
    return n == 0 ? list : nullptr;
}

// ---- Recipient roles -----------------------------------------------------------------

enum class RolesRead { kDone, kFallBack, kNoMemory };

// The header id of a source of three letters ("FR0", "CF1", "CN4"), or why not.
enum : int32_t { kBadSource = -100, kEndSource = -101 };
// Reads three characters without a length check; ReadRoles makes sure that they are there. "CF3"
// gives TOVA_BREKMAIL_TOKEN_CF1 + 2 and "CN4" gives TOVA_BREKMAIL_TOKEN_CFN1 + 3. A 'C' followed
// by something other than 'F' or 'N' ends the list quietly, while other mismatches make the whole
// list invalid.
int32_t SourceID(const char* s)
{
    if (s[0] == 'F')
        return s[1] == 'R' && s[2] == '0' ? TOVA_BREKMAILDATA_SENDER : kBadSource;
    if (s[0] != 'C')
        return kBadSource;
    if (s[1] != 'F' && s[1] != 'N')
        return kEndSource;
    if (s[2] < '1' || s[2] > '4')
        return kBadSource;
    return (s[1] == 'F' ? TOVA_BREKMAIL_TOKEN_CF1 : TOVA_BREKMAIL_TOKEN_CFN1) + (s[2] - '1');
}

// 0 means no role. UN is accepted just for the list that ReadAddressRoles makes up itself; in a
// received keywords header it counts as an error and leads to that default list.
int32_t RoleOf(const char* s, int32_t n, bool allow_un)
{
    if (n != 2)
        return 0;
    if (s[0] == 'T' && s[1] == 'O')
        return TOVA_BREKMAILDATA_ROLE_TO;
    if (s[0] == 'C' && s[1] == 'C')
        return TOVA_BREKMAILDATA_ROLE_CC;
    if (s[0] == 'B' && s[1] == 'C')
        return TOVA_BREKMAILDATA_ROLE_BC;
    if (allow_un && s[0] == 'U' && s[1] == 'N')
        return TOVA_BREKMAILDATA_ROLE_UN;
    return 0;
}

// Takes the reference merely to learn whether the header exists and how long its value is, and
// gives it back at once. When the header is absent, `out_length` is left alone.
bool HasHeader(tova_handle message, int32_t id, int32_t* out_length)
{
    int32_t n = 0;
    if (!TBREKMail_RefHeader(message, id, 0, &n))
        return false;
    TBREKMail_UnrefHeader(message, id, 0);
    *out_length = n;
    return true;
}

// Reads entries such as "FR0/TO,CF1/CC" and appends a record for each one. On kFallBack or
// kNoMemory the records appended so far stay in the list; the callers free them.
RolesRead ReadRoles(TBrekMailData* self, const char* text, int32_t length, bool allow_un)
{
    int32_t i = 0;
    while (i < length) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == ',') {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < length && text[end] != ' ' && text[end] != '\t' && text[end] != ',')
            ++end;
        const char* token = text + i;
        const int32_t n = end - i;
        i = end;
        // The length test comes first because it covers the read of token[3] and the three letters
        // SourceID looks at. "FR0/" passes here but has an empty role, which RoleOf rejects.
        if (n < 4 || token[3] != '/')
            return RolesRead::kFallBack;
        const int32_t id = SourceID(token);
        if (id == kEndSource)
            return RolesRead::kDone;
        const int32_t role = id == kBadSource ? 0 : RoleOf(token + 4, n - 4, allow_un);
        if (role == 0)
            return RolesRead::kFallBack;
        int32_t address = 0;
        // TOVA_BREKMAILDATA_SENDER is a marker of -2, not a header id, so the sender's address is
        // looked up under TOVA_BREKMAIL_TOKEN_F. The sender gets a record even without an address,
        // with length 0. A missing recipient header ends the list instead: in
        // "FR0/TO,CF1/CC,CF2/CC" without a CF1 header, just the sender is recorded.
        if (!HasHeader(self->fMessage, id == TOVA_BREKMAILDATA_SENDER ? TOVA_BREKMAIL_TOKEN_F : id, &address) &&
            id != TOVA_BREKMAILDATA_SENDER)
            return RolesRead::kDone;
        auto* record = static_cast<TBrekMailAddressRole*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrekMailAddressRole))));
        if (!record)
            return RolesRead::kNoMemory;
        record->fRole = role;
        record->fHeaderID = id;
        record->fLength = address;
        Append(&self->fAddressRoles, record);
    }
    return RolesRead::kDone;
}

int32_t ReadAddressRoles(TBrekMailData* self)
{
    int32_t n = 0;
    const char* value = TBREKMail_RefHeader(self->fMessage, TOVA_BREKMAIL_TOKEN_KEYWORDS, 0, &n);
    // Starting from kFallBack makes a missing keywords header take the same path as an invalid
    // one. A header that is there but blank reads as kDone and leaves the role list empty.
    RolesRead read = RolesRead::kFallBack;
    if (value) {
        const char* text = value;
        tova_ss_trim(&text, &n);
        read = ReadRoles(self, text, n, false);
        TBREKMail_UnrefHeader(self->fMessage, TOVA_BREKMAIL_TOKEN_KEYWORDS, 0);
    }
    if (read == RolesRead::kFallBack) {
        // An invalid list may have added records before the bad entry was met. They are dropped so
        // that the default list starts from nothing.
        FreeRoles(self->fAddressRoles);
        self->fAddressRoles = nullptr;
        static constexpr struct {
            int32_t fID;
            const char* fText;
        } kDefaults[] = {
            {TOVA_BREKMAIL_TOKEN_CF1, ",CF1/UN"},     {TOVA_BREKMAIL_TOKEN_CFN1, ",CN1/UN"},
            {TOVA_BREKMAIL_TOKEN_CF1 + 1, ",CF2/UN"}, {TOVA_BREKMAIL_TOKEN_CFN1 + 1, ",CN2/UN"},
            {TOVA_BREKMAIL_TOKEN_CF1 + 2, ",CF3/UN"}, {TOVA_BREKMAIL_TOKEN_CFN1 + 2, ",CN3/UN"},
            {TOVA_BREKMAIL_TOKEN_CF1 + 3, ",CF4/UN"}, {TOVA_BREKMAIL_TOKEN_CFN1 + 3, ",CN4/UN"},
        };
        // Six characters to start with and at most eight entries of seven make 62, which fits. An
        // added source or a longer entry needs a larger buffer.
        char text[64] = "FR0/UN";
        int32_t used = 6;
        for (const auto& d : kDefaults) {
            int32_t ignored = 0;
            // Entries go in just for headers that exist, since ReadRoles would stop at the first
            // missing one. With CF1 and CN2 present the text is "FR0/UN,CF1/UN,CN2/UN" and `used`
            // is 20. The table's order, CF before CN for each number, becomes the order of the
            // records.
            if (HasHeader(self->fMessage, d.fID, &ignored)) {
                __builtin_memcpy(text + used, d.fText, 7);
                used += 7;
            }
        }
        read = ReadRoles(self, text, used, true);
    }
    return read == RolesRead::kNoMemory ? TOVA_E_NOMEM : TOVA_E_OK;
}

// ---- Parts -----------------------------------------------------------------------------

TBrekMailPart* NewPart(TBrekMailPart** list, int32_t cls, int32_t index, tova_pix part, const TMIMEHeaders& headers)
{
    // The list owns the record; pointers kept elsewhere, such as fFirstBody, are borrowed from it.
    // The header view stored in the record refers to the MIME tree, so it is usable until finalize
    // deletes that tree.
    auto* record = static_cast<TBrekMailPart*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrekMailPart))));
    if (!record)
        return nullptr;
    record->fClass = cls;
    record->fPartIndex = index;
    record->fPart = part;
    record->fHeaders = headers;
    record->fTypeIndex = Find(&headers, "Content-Type", 12);
    // Zeroed memory would read as index 0, which is a valid header position, so absence has to be
    // written explicitly.
    record->fCgIndex = -1;
    record->fNameIndex = -1;
    record->fKeyIndex = -1;
    Append(list, record);
    return record;
}

// Walks the tree depth first, in document order, without recursion. For a mixed part holding an
// alternative (plain, HTML) and a GIF, the indexes are 0 mixed, 1 alternative, 2 plain, 3 HTML and
// 4 GIF: containers use up an index but get no record.
int32_t SortParts(TBrekMailData* self)
{
    TMIMEIterator it{};
    if (!TMIMEIterator_Initialize(&it, self->fParts))
        return TOVA_E_OK;
    const tova_pix top = it.fCurrent;
    int32_t counted = 0;
    for (int32_t index = 0; it.fCurrent; ++index) {
        // A negative fMaxParts means no limit. Containers and MVLOAD parts do not add to the
        // count. Reaching the limit is no error; the parts filed so far are kept.
        if (self->fMaxParts >= 0 && counted >= self->fMaxParts)
            break;
        const TMIMEHeaders headers = HeadersOf(self->fTree, it.fCurrent);
        const int32_t cls = ClassOf(&headers);
        bool descend = false;
        TBrekMailPart* record = nullptr;
        bool inline_part = false;
        switch (cls) {
        case TOVA_BREKMAILDATA_CLASS_PLAIN:
        case TOVA_BREKMAILDATA_CLASS_HTML:
            record = NewPart(&self->fBodyParts, cls, index, it.fCurrent, headers);
            // The first text part in document order becomes the main body. Its class also decides
            // whether an MVLOAD part further on is taken.
            if (record && !self->fFirstBody) {
                self->fFirstBody = record;
                self->fFirstBodyClass = cls;
                self->fFirstBodyIndex = index;
            }
            break;
        case TOVA_BREKMAILDATA_CLASS_MIXED:
        case TOVA_BREKMAILDATA_CLASS_ALTERNATIVE:
        case TOVA_BREKMAILDATA_CLASS_RELATED: descend = true; break;
        case TOVA_BREKMAILDATA_CLASS_MVLOAD:
            // An MVLOAD part is kept just when the first body, already seen, is HTML and none was
            // kept before; otherwise it goes into no list. Index 0 can stand for "none yet"
            // because that is the top part, and an HTML body has to come before the MVLOAD part.
            if (self->fFirstBodyClass == TOVA_BREKMAILDATA_CLASS_HTML && self->fMvloadIndex == 0) {
                self->fMvloadIndex = index;
                self->fMvload = NewPart(&self->fMvload, cls, index, it.fCurrent, headers);
                if (!self->fMvload)
                    return TOVA_E_NOMEM;
            }
            break;
        default:
            // MIDI and 3GPP parts go to the other parts even when they have a Content-Id; another
            // non-body part with that header is inline. A GIF with Content-Id is thus inline and
            // one without it is not. The choice also sets which header fKeyIndex means.
            inline_part = cls != TOVA_BREKMAILDATA_CLASS_MIDI && cls != TOVA_BREKMAILDATA_CLASS_3GPP &&
                          Find(&headers, "Content-Id", 10) >= 0;
            record = NewPart(inline_part ? &self->fInlineParts : &self->fOtherParts, cls, index, it.fCurrent, headers);
            if (record) {
                record->fCgIndex = Find(&headers, "X-Cg", 4);
                record->fNameIndex = ParamIndex(&headers, record->fTypeIndex, "name", 4);
                record->fKeyIndex = inline_part ? Find(&headers, "Content-Id", 10) : Find(&headers, "X-Receive", 9);
            }
            break;
        }
        // Containers and MVLOAD parts leave `record` null on purpose, so they are excluded before
        // a null is taken as a failed allocation.
        if (cls != TOVA_BREKMAILDATA_CLASS_MVLOAD && !descend) {
            if (!record)
                return TOVA_E_NOMEM;
            ++counted;
        }
        // A container without children fails this step and is passed over like a leaf.
        if (descend && TMIMEIterator_Visit(&it, TOVA_MIMEREL_FIRST_CHILD))
            continue;
        // Climbs until some ancestor has a next sibling. In the example above, HTML has none, so
        // the walk goes up to the alternative and from there on to the GIF; after the GIF it
        // climbs to the top and ends. The test against `top` comes first so that the walk does not
        // leave the mail.
        while (it.fCurrent != top && !TMIMEIterator_Visit(&it, TOVA_MIMEREL_NEXT))
            TMIMEIterator_Visit(&it, TOVA_MIMEREL_PARENT);
        if (it.fCurrent == top)
            break;
    }
    return TOVA_E_OK;
}

// The part's stored bytes: ranges of the message's bytes, which stay
// referenced until finalize, so the pointer outlives the reference.
const char* PartBytes(MIMEData* tree, tova_pix part, int32_t* out_length, int32_t* out_encoding)
{
    *out_length = 0;
    *out_encoding = 0;
    // A part without a body gives nullptr with length 0 and encoding 0. The bytes are handed out
    // still encoded, so a caller that wants the content must look at `out_encoding`.
    if (!part || !TMIMETree_PartBody(tree, part))
        return nullptr;
    const char* bytes = TMIMETree_RefBodyByPart(tree, part, 0, out_length, nullptr, out_encoding);
    if (bytes)
        TMIMETree_UnrefBodyByPart(tree, part, 0);
    return bytes;
}

}  // namespace

int32_t TBrekMailData_Initialize(TBrekMailData* self)
{
    *self = TBrekMailData{};
    self->fMaxParts = -1;
    // Class 0 is plain text, so the zeroed value would claim a body that was not found.
    self->fFirstBodyClass = TOVA_BREKMAILDATA_CLASS_OTHER;
    return TOVA_E_OK;
}

// Needs a struct that was initialized before. It can be called repeatedly, since the reset at the
// end clears the pointers it has freed. fFirstBody is not freed by itself because it belongs to
// fBodyParts.
int32_t TBrekMailData_Finalize(TBrekMailData* self)
{
    FreeRoles(self->fAddressRoles);
    FreeParts(self->fOtherParts);
    FreeParts(self->fInlineParts);
    FreeParts(self->fBodyParts);
    FreeParts(self->fMvload);
    // The MIME data refers to the message's bytes, so it is deleted before the reference on them
    // is given back. That release needs fMessage and so comes before the reset.
    if (self->fParts)
        TMIMEData_Delete(self->fParts);
    if (self->fBytes)
        TBREKMail_UnrefBody(self->fMessage, 0);
    // The part limit is a setting and not a result; it is carried over the reset so that it still
    // holds for the next parse.
    const int32_t max_parts = self->fMaxParts;
    TBrekMailData_Initialize(self);
    self->fMaxParts = max_parts;
    return TOVA_E_OK;
}

int32_t TBrekMailData_Parse(TBrekMailData* self, tova_handle message)
{
    // Drops an earlier mail, so one struct can be parsed into repeatedly. It also means that
    // `self` must have been initialized before the first parse.
    TBrekMailData_Finalize(self);
    if (!message)
        return TOVA_E_GENERIC;
    int32_t length = 0;
    const char* bytes = TBREKMail_RefBody(message, 0, &length);
    if (!bytes)
        return TOVA_E_GENERIC;
    // With the reference option the parts point into `bytes` instead of holding copies. The body
    // reference is therefore kept after a successful parse and not released here.
    const TMIMEParser parser = TBREKMIMEParser_New(&TMail_Read(message).fClass->fArena, TOVA_MIMEParser_OPTION_REFERENCE);
    if (!parser) {
        TBREKMail_UnrefBody(message, 0);
        return TOVA_E_NOMEM;
    }
    TMIMEParser_SetSrc(parser, bytes, length, tova_true);
    int32_t result = TOVA_E_WOULDBLOCK;
    while (result == TOVA_E_WOULDBLOCK)
        result = TMIMEParser_Progress(parser);
    // Takes the data out of the parser, which can then be deleted. From here on the data has to be
    // deleted separately.
    const TMIMEData data = result == TOVA_E_OK ? TMIMEParser_TakeMIMEData(parser) : tova_handle_nil;
    TMIMEParser_Delete(parser);
    if (result != TOVA_E_OK || !data) {
        TBREKMail_UnrefBody(message, 0);
        // A parse that succeeds without giving data returns TOVA_E_OK but leaves `self` empty;
        // TBrekMailData_Header then answers TOVA_E_GENERIC.
        return result == TOVA_E_OK ? TOVA_E_OK : result == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
    }
    // From here finalize is responsible for the data and the body reference, whereas the failure
    // paths above release the body themselves. The fields have to be set first, since
    // ReadAddressRoles uses fMessage and SortParts uses fParts and fTree.
    self->fMessage = message;
    self->fBytes = bytes;
    self->fParts = data;
    self->fTree = TMIMEData_Tree(data);
    result = ReadAddressRoles(self);
    if (result == TOVA_E_OK)
        result = SortParts(self);
    if (result != TOVA_E_OK)
        TBrekMailData_Finalize(self);
    return result;
}

// `n` counts from 0 within the list the scope names and is ignored for the top and first-body
// scopes. On an error `io_length` keeps the caller's buffer size, so it is a value length just
// after TOVA_E_OK.
int32_t TBrekMailData_Header(TBrekMailData* self, int32_t scope, int32_t n, const char* name, int32_t name_length,
                             char* buffer, int32_t* io_length, tova_bool strip)
{
    if (!self->fParts)
        return TOVA_E_GENERIC;
    const TBrekMailPart* part = nullptr;
    TMIMEHeaders headers{};
    switch (scope) {
    case TOVA_BREKMAILDATA_SCOPE_TOP: {
        TMIMEIterator it{};
        if (!TMIMEIterator_Initialize(&it, self->fParts))
            return TOVA_E_GENERIC;
        headers = HeadersOf(self->fTree, it.fCurrent);
        break;
    }
    case TOVA_BREKMAILDATA_SCOPE_FIRST_BODY: part = self->fFirstBody; break;
    case TOVA_BREKMAILDATA_SCOPE_OTHER: part = Nth(self->fOtherParts, n); break;
    case TOVA_BREKMAILDATA_SCOPE_INLINE: part = Nth(self->fInlineParts, n); break;
    case TOVA_BREKMAILDATA_SCOPE_BODY: part = Nth(self->fBodyParts, n); break;
    default: return TOVA_E_GENERIC;
    }
    if (scope != TOVA_BREKMAILDATA_SCOPE_TOP) {
        if (!part)
            return TOVA_E_GENERIC;
        headers = part->fHeaders;
    }
    const int32_t index = Find(&headers, name, name_length);
    if (index < 0)
        return TOVA_E_GENERIC;
    CopyHeader(&headers, index, buffer, io_length, strip != 0);
    return TOVA_E_OK;
}

int32_t TBrekMailData_Bodies(TBrekMailData* self, int32_t* out_class, const char** out_text, int32_t* out_length,
                             const char** out_second, int32_t* out_second_length)
{
    *out_text = "";
    *out_length = 0;
    *out_second = nullptr;
    *out_second_length = 0;
    *out_class = self->fFirstBodyClass;
    // The outputs already hold an empty text and the class OTHER here, so they can be read even
    // after this error.
    if (!self->fFirstBody)
        return TOVA_E_GENERIC;
    int32_t length = 0, encoding = 0;
    const char* text = PartBytes(self->fTree, self->fFirstBody->fPart, &length, &encoding);
    if (!text)
        return TOVA_E_OK;
    *out_text = text;
    *out_length = length;
    // A kept MVLOAD part supplies the second text, and the body is then not searched for a marker
    // line. The second text is null when that part has no body.
    if (self->fMvload) {
        *out_second = PartBytes(self->fTree, self->fMvload->fPart, out_second_length, &encoding);
        return TOVA_E_OK;
    }
    // Looks for the first line that is exactly "--B:" and one of A, M, P or S, and splits the body
    // there. In "Hi\r\n--B:A\r\nxyz", 14 bytes long, the marker starts at 4: the first text is
    // "Hi\r\n" with length 4, and the second has length 10 and begins with the marker itself.
    for (int32_t start = 0; start < length;) {
        int32_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        int32_t line = end - start;
        // Leaves out a carriage return, so the length test of 5 holds for lines ending in "\r\n"
        // as well as in "\n".
        if (line > 0 && text[start + line - 1] == '\r')
            --line;
        const char* l = text + start;
        if (line == 5 && l[0] == '-' && l[1] == '-' && l[2] == 'B' && l[3] == ':' &&
            (l[4] == 'A' || l[4] == 'M' || l[4] == 'P' || l[4] == 'S')) {
            *out_length = start;
            *out_second = l;
            *out_second_length = length - start;
            break;
        }
        // After a last line without a newline this is length + 1, which still ends the loop.
        start = end + 1;
    }
    return TOVA_E_OK;
}

int32_t TBrekMailData_InlineCount(const TBrekMailData* self)
{
    int32_t count = 0;
    for (const TBrekMailPart* p = self->fInlineParts; p; p = p->fNext)
        ++count;
    return count;
}

int32_t TBrekMailData_InlineBytes(TBrekMailData* self, int32_t n, char* buffer, int32_t* io_length,
                                  int32_t* out_class)
{
    const TBrekMailPart* part = Nth(self->fInlineParts, n);
    if (!part)
        return TOVA_E_GENERIC;
    *out_class = part->fClass;
    int32_t length = 0, encoding = 0;
    const char* bytes = PartBytes(self->fTree, part->fPart, &length, &encoding);
    if (!bytes) {
        *io_length = 0;
        return TOVA_E_OK;
    }
    // Base64 is the one encoding undone here; bytes in another encoding are copied as they are
    // stored.
    if (encoding != TOVA_MIMECODING_BASE64) {
        CopyOut(bytes, length, buffer, io_length);
        return TOVA_E_OK;
    }
    // The first pass has no buffer and yields the full decoded length; the second writes no more
    // than the buffer holds. With a buffer of 100 and 250 decoded bytes, 100 are written and 250
    // is reported, the same contract as CopyOut.
    const int32_t full = tova_base64_decode(bytes, length, nullptr, 0, "\r\n", nullptr);
    if (buffer && *io_length > 0 && full > 0)
        tova_base64_decode(bytes, length, buffer, *io_length < full ? *io_length : full, "\r\n", nullptr);
    *io_length = full;
    return TOVA_E_OK;
}

int32_t TBrekMailData_InlineInfo(TBrekMailData* self, int32_t n, TBrekMailInlineInfo* io_info)
{
    const TBrekMailPart* part = Nth(self->fInlineParts, n);
    if (!part)
        return TOVA_E_GENERIC;
    CopyHeader(&part->fHeaders, part->fCgIndex, io_info->fCg, &io_info->fCgLength, false);
    TMIMEHeaders params{};
    // fNameIndex counts within the Content-Type parameters, so that view is fetched again before
    // the index is used. Without a name, the length is set to 0 to replace the buffer size the
    // caller passed in.
    if (part->fNameIndex >= 0 && TMIMEHeaders_GetMIMEParams(&part->fHeaders, part->fTypeIndex, &params) > 0)
        CopyHeader(&params, part->fNameIndex, io_info->fName, &io_info->fNameLength, false);
    else
        io_info->fNameLength = 0;
    // For an inline part fKeyIndex is the Content-Id header, which SortParts required before
    // putting the part in this list.
    CopyHeader(&part->fHeaders, part->fKeyIndex, io_info->fContentID, &io_info->fContentIDLength, false);
    return TOVA_E_OK;
}

// ---- Building ----------------------------------------------------------------------------

namespace {

template <typename T>
void FreeList(T* list)
{
    while (list) {
        T* next = list->fNext;
        tova_std_memory_free(list);
        list = next;
    }
}

// The empty string stands in for `bytes` when there is no length, so a pair with a null pointer
// and length 0 sets an empty header.
bool SetHeader(tova_handle message, int32_t id, const char* bytes, int32_t length)
{
    return TBREKMail_SetHeader(message, id, length > 0 ? bytes : "", length, tova_true) != 0;
}

int32_t BuildRaw(const TBrekMailSend* self, tova_handle message)
{
    const int32_t n = self->fRaw.fLength;
    const tova_vhandle data = tova_std_vhandle_alloc(n);
    if (!data)
        return TOVA_E_GENERIC;
    // An empty raw text still gets a handle and is set as an empty body; there is just nothing to
    // lock and copy.
    if (n > 0) {
        __builtin_memcpy(tova_std_vhandle_lock(data), self->fRaw.fBytes, size_t(n));
        tova_std_vhandle_unlock(data);
    }
    TBREKMail_SetBody(message, data, n);
    // The header lines are optional; without them the message gets its body and no headers from
    // here.
    const char* text = self->fHeaderText.fBytes;
    const int32_t length = text ? self->fHeaderText.fLength : 0;
    for (int32_t start = 0; start < length;) {
        int32_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        int32_t colon = start;
        // Splits at the first colon, so later ones stay in the value: "Subject: Re: hi" gives the
        // name "Subject" and the value "Re: hi". Lines without a colon are skipped.
        while (colon < end && text[colon] != ':')
            ++colon;
        if (colon < end) {
            const TToken* token = TBREKMailToken_Find(text + start, colon - start);
            const char* value = text + colon + 1;
            int32_t value_length = end - colon - 1;
            tova_ss_trim(&value, &value_length);
            // A name that the token table does not know is passed over without an error. A header
            // that cannot be set stops the build, with the body and the earlier headers already on
            // the message.
            if (token && !SetHeader(message, token->fID, value, value_length))
                return TOVA_E_GENERIC;
        }
        start = end + 1;
    }
    return TOVA_E_OK;
}

const char* SendType(int32_t type)
{
    for (const ClassName& t : kSendTypes)
        if (t.fClass == type)
            return t.fName;
    return nullptr;
}

bool AddSS(const TMIMEHeaders& headers, const char* name, const char* value, int32_t length)
{
    return TMIMEHeaders_AddHeaderSS(&headers, name, Len(name), value, length, 0) >= 0;
}

// Adds the caller's headers meant for one part, chosen by kind and by position within that kind,
// in list order. A record with a null or empty name is skipped, while a header that cannot be
// added fails the build.
bool AddExtras(const TBrekMailSend* self, const TMIMEHeaders& headers, int32_t kind, int32_t index)
{
    for (const TBrekMailExtraHeader* h = self->fExtraHeaders; h; h = h->fNext) {
        if (h->fPartKind != kind || h->fPartIndex != index || !h->fName.fBytes || h->fName.fLength < 1)
            continue;
        if (TMIMEHeaders_AddHeaderSS(&headers, h->fName.fBytes, h->fName.fLength, h->fValue.fBytes,
                                     h->fValue.fLength, 0) < 0)
            return false;
    }
    return true;
}

// A part under `parts` with Content-Type `type` and, when given, one parameter.
bool AddTypedPart(const TMIMEParts& parts, int32_t* out_index, TMIMEHeaders* out_headers, const char* type,
                  const char* param, const TBrekMailPair& value)
{
    const int32_t index = TMIMEParts_AddPart(&parts);
    if (index < 0)
        return false;
    TMIMEHeaders headers{};
    TMIMEParts_GetMIMEHeaders(&parts, index, &headers);
    // This is the first header put into the new part. BuildTree counts on that when it passes 0 as
    // the Content-Type index to Boundary.
    const int32_t ct = TMIMEHeaders_AddHeaderSS(&headers, "Content-Type", 12, type, Len(type), 0);
    if (ct < 0)
        return false;
    // A null or empty value leaves the parameter out altogether, so an attachment without a name
    // gets no "name".
    if (param && value.fBytes && value.fLength > 0) {
        TMIMEHeaders params{};
        TMIMEHeaders_GetMIMEParams(&headers, ct, &params);
        if (!AddSS(params, param, value.fBytes, value.fLength))
            return false;
    }
    *out_index = index;
    *out_headers = headers;
    return true;
}

// Writes the header alone. The encoding of the body bytes is stated separately, in the
// TMIMEParts_NewBodySS call.
bool AddEncoding(const TMIMEHeaders& headers, int32_t encoding)
{
    return TMIMEHeaders_AddHeaderII(&headers, TOVA_MIMEREG_NAME, TOVA_MIMENAME_CONTENT_TRANSFER_ENCODING,
                                    TOVA_MIMEREG_ENCODING, encoding) >= 0;
}

// `content_type` must be the index of the Content-Type header in `headers`, since the boundary
// becomes a parameter of it. The 62 is the number of characters in kChars without its ending zero
// and has to change with them. `boundary` has no terminator, so its length of 8 is passed along.
bool Boundary(const TMIMEHeaders& headers, int32_t content_type)
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    char boundary[8];
    for (char& c : boundary)
        c = kChars[tova_random_under(62)];
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(&headers, content_type, &params);
    return TMIMEHeaders_AddHeaderIS(&params, TOVA_MIMEREG_NAME, TOVA_MIMENAME_BOUNDARY, boundary, 8, 0) >= 0;
}

bool AddBody(const TBrekMailSend* self, const TMIMEParts& parts, const char* type, const TBrekMailPair& body,
             int32_t extra_index)
{
    int32_t index = 0;
    TMIMEHeaders headers{};
    // The order matters: AddTypedPart fills in `index` and `headers`, which the later calls use,
    // and the chain stops at the first failure. The text is labelled Shift_JIS but not converted
    // here, so the caller must supply it in that charset.
    return AddTypedPart(parts, &index, &headers, type, "charset", {"Shift_JIS", 9}) &&
           AddEncoding(headers, TOVA_MIMECODING_8BIT) &&
           AddExtras(self, headers, 1, extra_index) &&
           TMIMEParts_NewBodySS(&parts, index, body.fLength > 0 ? body.fBytes : "", body.fLength > 0 ? body.fLength : 0,
                                TOVA_MIMECODING_8BIT, tova_true);
}

// Serves both lists; `kind` selects the matching extra headers and `key` names the header that
// fKey is written to. `position` counts from 0, so the second attachment takes the extra headers
// with kind 2 and index 1.
bool AddListParts(const TBrekMailSend* self, const TMIMEParts& parts, const TBrekMailSendPart* list, int32_t kind,
                  const char* key)
{
    int32_t position = 0;
    for (const TBrekMailSendPart* p = list; p; p = p->fNext, ++position) {
        const char* type = SendType(p->fType);
        if (!type)
            return false;
        int32_t index = 0;
        TMIMEHeaders headers{};
        if (!AddTypedPart(parts, &index, &headers, type, "name", p->fName) ||
            !AddEncoding(headers, TOVA_MIMECODING_BASE64))
            return false;
        if (p->fKey.fBytes && p->fKey.fLength > 0 && !AddSS(headers, key, p->fKey.fBytes, p->fKey.fLength))
            return false;
        if (p->fCg.fBytes && p->fCg.fLength > 0 && !AddSS(headers, "X-Cg", p->fCg.fBytes, p->fCg.fLength))
            return false;
        // The bytes are passed as binary although the part's header says base64, so callers supply
        // the plain content and not base64 text.
        if (!AddExtras(self, headers, kind, position) ||
            !TMIMEParts_NewBodySS(&parts, index, p->fBytes.fLength > 0 ? p->fBytes.fBytes : "",
                                  p->fBytes.fLength > 0 ? p->fBytes.fLength : 0, TOVA_MIMECODING_BINARY, tova_true))
            return false;
    }
    return true;
}

// An HTML mail with an inline GIF and an attachment becomes related(alternative(plain, HTML), GIF,
// attachment). Without the HTML kind the bodies stand directly under a mixed part.
bool BuildTree(const TBrekMailSend* self, TMIMEData data)
{
    const bool html = self->fKind == TOVA_BREKMAILSEND_KIND_HTML;
    TMIMEParts top{};
    if (!TMIMEData_AddRoot(data) || TMIMEData_GetMIMEParts(data, &top) <= 0)
        return false;
    TMIMEHeaders root{};
    TMIMEParts_GetMIMEHeaders(&top, 0, &root);
    const char* type = html && self->fInlineParts ? "multipart/related" : "multipart/mixed";
    const int32_t ct = TMIMEHeaders_AddHeaderSS(&root, "Content-Type", 12, type, Len(type), 0);
    if (ct < 0 || !Boundary(root, ct) || !AddExtras(self, root, 0, 0))
        return false;
    TMIMEParts parts{};
    TMIMEParts_GetMIMEParts(&top, 0, &parts);
    // Without the HTML kind, bodies and other parts share the root's list. With it, this view is
    // replaced by that of the alternative part, while inline parts and attachments still go under
    // the root.
    TMIMEParts bodies = parts;
    if (html) {
        int32_t index = 0;
        TMIMEHeaders headers{};
        if (!AddTypedPart(parts, &index, &headers, "multipart/alternative", nullptr, {}) || !Boundary(headers, 0))
            return false;
        TMIMEParts_GetMIMEParts(&parts, index, &bodies);
    }
    // A null pointer means no such body; a non-null text of length 0 still makes an empty part.
    // Plain comes before HTML because multipart/alternative lists its versions in rising order of
    // preference.
    if (self->fPlain.fBytes && !AddBody(self, bodies, "text/plain", self->fPlain, 0))
        return false;
    if (self->fHTML.fBytes) {
        // Inline parts are added along with the HTML body, so without an HTML text they are left
        // out.
        if (!AddBody(self, bodies, "text/html", self->fHTML, 1) ||
            !AddListParts(self, parts, self->fInlineParts, 3, "Content-Id"))
            return false;
    }
    return AddListParts(self, parts, self->fAttachments, 2, "X-Receive");
}

bool SetRecipients(const TBrekMailSend* self, tova_handle message)
{
    // An entry takes up to six characters, as in ",T2/CC", and the first has no comma, so five
    // entries need at most 29. The bound of 5 in the loop below and this size belong together.
    char roles[5 * 6];
    int32_t used = 0;
    int32_t n = 0;
    for (const TBrekMailRecipient* r = self->fRecipients; r && n < 5; r = r->fNext) {
        if (!SetHeader(message, TOVA_BREKMAIL_TOKEN_T1 + n, r->fAddress.fBytes, r->fAddress.fLength))
            return false;
        // Raised after the address is set and before the digit is written: the first address goes
        // to TOVA_BREKMAIL_TOKEN_T1 + 0 and is called "T1". Recipients after the fifth are
        // ignored.
        ++n;
        if (used > 0)
            roles[used++] = ',';
        roles[used++] = 'T';
        roles[used++] = char('0' + n);
        roles[used++] = '/';
        // A role outside 1 to 3 leaves the part after the slash empty, as in "T3/".
        const char* role = r->fRole == 1 ? "TO" : r->fRole == 2 ? "CC" : r->fRole == 3 ? "BC" : "";
        for (; *role; ++role)
            roles[used++] = *role;
    }
    // Without recipients the keywords header is not touched, and that counts as success.
    return n == 0 || SetHeader(message, TOVA_BREKMAIL_TOKEN_KEYWORDS, roles, used);
}

}  // namespace

int32_t TBrekMailSend_Initialize(TBrekMailSend* self)
{
    *self = TBrekMailSend{};
    // Any kind other than TOVA_BREKMAILSEND_KIND_HTML gives the layout without an alternative
    // part; this default is 14 and so selects that one.
    self->fKind = TOVA_BREKMAILDATA_CLASS_OTHER;
    return TOVA_E_OK;
}

// Frees the list records but not the texts they point to, and leaves the kind, subject and body
// pairs as they are. Clearing the pointers lets the lists be filled again and makes a second call
// harmless.
int32_t TBrekMailSend_Tidy(TBrekMailSend* self)
{
    FreeList(self->fRecipients);
    FreeList(self->fAttachments);
    FreeList(self->fInlineParts);
    FreeList(self->fExtraHeaders);
    self->fRecipients = nullptr;
    self->fAttachments = nullptr;
    self->fInlineParts = nullptr;
    self->fExtraHeaders = nullptr;
    return TOVA_E_OK;
}

int32_t TBrekMailSend_Build(TBrekMailSend* self, tova_handle message)
{
    if (!message)
        return TOVA_E_GENERIC;
    // A raw text takes precedence: the bodies, lists and subject are then ignored, and headers
    // come just from fHeaderText.
    if (self->fRaw.fBytes)
        return BuildRaw(self, message);
    const TMIMEData data = MIMEData_New(&TMail_Read(message).fClass->fArena);
    if (!data)
        return TOVA_E_GENERIC;
    bool ok = BuildTree(self, data);
    tova_vhandle text = tova_vhandle_nil;
    int32_t length = 0;
    if (ok) {
        const TMIMEGenerator generator = TBREKMIMEGenerator_New();
        ok = generator && TMIMEGenerator_SetMIMEData(generator, data) &&
             TBREKMIMEGenerator_GenerateAll(generator, &text, &length) == TOVA_E_OK;
        if (generator)
            TMIMEGenerator_Delete(generator);
    }
    // Done after the generator is gone, since that was given this data, and on success and failure
    // alike. The generated text lives in its own handle.
    TMIMEData_Delete(data);
    if (!ok)
        return TOVA_E_GENERIC;
    // Generation may succeed without giving a handle; an empty one is made so that the message
    // still gets a body.
    if (!text && !(text = tova_std_vhandle_alloc(0)))
        return TOVA_E_GENERIC;
    // The body is set before the subject and the recipients, so a failure below returns an error
    // with the message already partly changed.
    TBREKMail_SetBody(message, text, length);
    if (self->fSubject.fBytes && !SetHeader(message, TOVA_BREKMAIL_TOKEN_S, self->fSubject.fBytes, self->fSubject.fLength))
        return TOVA_E_GENERIC;
    return SetRecipients(self, message) ? TOVA_E_OK : TOVA_E_GENERIC;
}

// Stores the pointer without copying, so the text has to stay valid until TBrekMailSend_Build has
// used it.
int32_t TBrekMailSend_SetPair(TBrekMailPair* pair, const char* first, int32_t second)
{
    pair->fBytes = first;
    pair->fLength = second;
    return TOVA_E_OK;
}

}  // namespace tova2
