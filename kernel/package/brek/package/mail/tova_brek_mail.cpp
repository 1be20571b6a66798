// Operator mail: the class, its headers by operator id, its body, and the
// "X-Keywords" list read and written item by item.
#include "package/brek/package/mail/tova_brek_mail.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"

namespace {

// Keeps an operator mail's headers as entries of a tree, named by a registry number and an id,
// where the id is the name's position in this array. Calls that take a mail find the header list,
// the class and the entry through one lookup; text is borrowed with a Ref call and given back with
// the Unref call of the same id and mode. The keyword list is the value of header 0: readers walk
// its comma-separated items, while a writer opens it, appends items through a string cookie and
// closes it, which stores the final length.
constexpr const char* kHeaderNames[BREK_MAIL_HEADER_COUNT] = {
    "X-Keywords", "X-S", "X-D", "X-F", "X-FN", "X-AID", "X-BID", "X-CID", "X-DID", "X-EID", "X-FID", "X-CPD",
    "X-DPD", "X-CF1", "X-CF2", "X-CF3", "X-CF4", "X-CFN1", "X-CFN2", "X-CFN3", "X-CFN4", "X-T1", "X-T2", "X-T3",
    "X-T4", "X-T5", "X-Att-Stored", "X-Mail-Mode", "X-IW", "X-CPD-S", "X-DPD-S", "X-AGSTATUS", "X-Agent-DMdate",
    "X-Agent-DMlink", "X-Agent-DMlinkicon", "X-Agent-DMctype", "X-Agent-DMstype", "X-Agent-DMfocus",
    "X-Agent-DMunfocus", "X-Agent-DMrank", "X-Agent-DMatt", "X-Agent-DMattstored", "X-Agent-Ext1", "X-Agent-Ext2",
    "X-Agent-Ext3", "X-Agent-Ext4", "X-Agent-Ext5", "X-Agent-WFdate", "X-Agent-WFicon", "X-Agent-WFhtemp",
    "X-Agent-WFltemp", "X-Agent-WFcor", "X-Sub-Char",
};
// Built at compile time and used both ways: a name is looked up ignoring case, an id indexes the
// entries. The order of the names therefore fixes the ids: "X-CF1" at index 13 is BREK_MAIL_X_CF1,
// and a name inserted before it would shift that id and the later ones away from the enum.
constexpr auto kHeaderTable = TToken_Generate<64, TToken_PoolBytes(kHeaderNames), true>(kHeaderNames);

// Only the mail record has hooks, which make its header list and body; the headers and body
// records themselves need none.
constexpr TMailClassDesc kOperatorClass = {
    .fMailSize = int32_t(sizeof(TMailRecord)),
    .fMailInit = TBREKMail_Initialize,
    .fMailFinalize = TBREKMail_Finalize,
    .fHeadersSize = int32_t(sizeof(TMailHeadersRecord)),
    .fHighestRecipientType = -1,
    .fHeadersInit = nullptr,
    .fHeadersFinalize = nullptr,
    .fBodySize = int32_t(sizeof(TMailBodyRecord)),
    .fBodyInit = nullptr,
    .fBodyFinalize = nullptr,
};

// Indexed by kind minus BREK_MAIL_KEYWORD_TO when writing, and by the same offset when reading, so
// the order must follow the enum: "CC" at index 1 is 103.
constexpr const char* kKindWords[] = {"TO", "CC", "BC"};

// Returns null for a nil or unlockable handle. The class pointer may be used after the unlock
// because it does not point into the locked record.
TMailClass* ClassOf(TMailHeaders headers)
{
    TMailClass* klass = nullptr;
    if (auto* r = headers ? static_cast<TMailHeadersRecord*>(tova_std_handle_lock(headers)) : nullptr) {
        klass = r->fClass;
        tova_std_handle_unlock(headers);
    }
    return klass;
}

// The mail's header list and the entry of an id, asserting what the caller owes.
tova_pix HeaderOf(TMail self, int32_t id, TMailClass** out_class)
{
    TOVA_ASSERT(self);
    if (!self) return tova_pix_nil;
    const TMailHeaders headers = TMail_Headers(self);
    TOVA_ASSERT(headers);
    if (!headers) return tova_pix_nil;
    *out_class = ClassOf(headers);
    // The class is handed out before the lookup. A caller that starts with nullptr can so tell a
    // mail without a header list (class still null) from a header that is absent (class set,
    // result nil).
    return TBREKMail_FindHeader(headers, id);
}

void SkipBlanks(const char** text, int32_t* length)
{
    // The cast keeps bytes from 0x80 up from reaching the character test as negative numbers where
    // char is signed.
    while (*length > 0 && tova_isspace(uint8_t(**text))) {
        ++*text;
        --*length;
    }
}

tova_bool EqualsI(const char* text, int32_t length, const char* word)
{
    const int32_t n = int32_t(tova_strlen(word));
    // The lengths are compared first, so a mere prefix such as "T" never equals "TO" and the text
    // needs no terminating zero.
    return length == n && tova_strnicmp(text, word, n) == 0;
}

// Splits one item at its first slash into a field and a kind. An item with a slash counts as
// parsed even when a half is unknown: "X-Foo/CC" gives field -1 and kind 103 with true, and
// "FR0/ZZ" gives 101 and BREK_MAIL_KEYWORD_BADKIND.
void ParseKeyword(const char* item, int32_t length, int32_t* out_field, int32_t* out_kind, tova_bool* out_ok)
{
    *out_field = -1;
    *out_kind = -1;
    int32_t slash = 0;
    while (slash < length && item[slash] != '/') ++slash;
    // Without a slash both outputs stay at -1 and the item is reported as not parsed.
    if (slash == length) {
        *out_ok = tova_false;
        return;
    }
    const char* field = item;
    int32_t field_length = slash;
    // Only leading blanks are dropped, so that the item after a comma and space still matches; the
    // length shrinks along with the pointer.
    SkipBlanks(&field, &field_length);
    const int32_t id = BREKMail_FindHeaderID(field, field_length);
    *out_field = id >= 0 ? id : EqualsI(field, field_length, "FR0") ? BREK_MAIL_KEYWORD_FR0 : -1;
    const char* kind = item + slash + 1;
    int32_t kind_length = length - slash - 1;
    SkipBlanks(&kind, &kind_length);
    *out_kind = BREK_MAIL_KEYWORD_BADKIND;
    for (int32_t k = 0; k < 3; ++k)
        if (EqualsI(kind, kind_length, kKindWords[k])) *out_kind = BREK_MAIL_KEYWORD_TO + k;
    *out_ok = tova_true;
}

// Walks the items of the value up to the n-th (1-based; 0 walks them all);
// returns how many were seen.
int32_t WalkKeywords(const char* text, int32_t length, int32_t n, const char** out_item, int32_t* out_length)
{
    // For "X-CF1/TO,FR0/CC" and n = 2 the first pass ends at the comma and counts 1; the second
    // starts behind it, counts 2 and hands out "FR0/CC". The count stops at BREK_MAIL_KEYWORD_MAX.
    int32_t count = 0;
    int32_t start = 0;
    while (count < BREK_MAIL_KEYWORD_MAX) {
        int32_t end = start;
        while (end < length && text[end] != ',') ++end;
        ++count;
        // The count is at least 1 here, so n = 0 never matches and the walk goes on to the end.
        if (count == n) {
            *out_item = text + start;
            *out_length = end - start;
            return count;
        }
        // The end is tested after counting: a trailing comma yields one more, empty item, and an
        // empty text would count as one. Callers therefore keep length 0 away from this walk.
        if (end == length) break;
        start = end + 1;
    }
    return count;
}

}  // namespace

int32_t BREKMail_FindHeaderID(const char* name, int32_t length)
{
    if (name == nullptr || length <= 0) return -1;
    const TToken* t = kHeaderTable.FindICS(name, length);
    return t ? t->fID : -1;
}

const char* BREKMail_HeaderName(int32_t id, int32_t* out_length)
{
    if (id < 0 || id >= BREK_MAIL_HEADER_COUNT) return nullptr;
    // Indexes by id directly, which holds because the entries stand in the order of kHeaderNames.
    // The result points into the static table and needs no release.
    const TToken& t = kHeaderTable.fEntries[id];
    if (out_length) *out_length = t.fNameLength;
    return kHeaderTable.fPool + t.fNameOffset;
}

tova_bool TBREKMailClass_Initialize(TMailClass* self)
{
    TOVA_ASSERT(self != nullptr);
    if (self == nullptr) return tova_false;
    self->fDesc = kOperatorClass;
    return TMailClass_Initialize(self);
}

void TBREKMailClass_Finalize(TMailClass* self) { TMailClass_Finalize(self); }

// Makes the header list and the body together: if either fails, the one that was made is deleted
// again and the record's handles are left unset.
tova_bool TBREKMail_Initialize(void* record)
{
    auto* mail = static_cast<TMailRecord*>(record);
    const TMailHeaders headers = TMailHeaders_New(mail->fClass);
    const TMailBody body = TMailBody_New(mail->fClass);
    if (!headers || !body) {
        if (headers) TMailHeaders_Delete(headers);
        if (body) TMailBody_Delete(body);
        return tova_false;
    }
    mail->fHeaders = headers;
    mail->fBody = body;
    return tova_true;
}

void TBREKMail_Finalize(void*) {}

void TBREKMail_Delete(TMail self) { TMail_Delete(self); }

// Sets a header by id. An existing header is changed only when replace is true and then becomes
// the last of the list; an absent one is added whatever replace says.
tova_bool TBREKMail_SetHeader(TMail self, int32_t id, const char* bytes, int32_t length, tova_bool replace)
{
    TMailClass* klass = nullptr;
    const tova_pix found = HeaderOf(self, id, &klass);
    // A null class means there is no mail or no header list, whereas a header that is merely
    // absent goes on to be added below.
    if (klass == nullptr) return tova_false;
    if (found) {
        if (!replace) return tova_false;
        TTree* tree = &klass->fTree.fTree;
        // This is a copy of the tree's item, so a change to its value counts only once it is
        // written back.
        TMailHeader h = TTree_ReadItem<TMailHeader>(tree, found);
        const tova_bool ok = TMIMEFragment_SetSS(&h.fValue, bytes, length);
        TTree_WriteItem(tree, found, h);
        if (ok) {
            // The parent is read while the entry is still chained. The last child is looked up
            // after the unchaining, so the entry can't be linked behind itself.
            const tova_pix parent = TTree_Parent(tree, found);
            TTree_Unchain(tree, found);
            TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), found);
        }
        return ok;
    }
    TMailHeader h{};
    TMailHeader_Clear(&h);
    // The name is stored as registry and id instead of text, which is the form
    // TBREKMail_FindHeader searches for.
    TMIMEFragment_Set(&h.fName, TOVA_MIMEFRAG_SPECID, TMIMEFragment_SpecIDData(BREK_MAIL_HEADER_REGISTRY, int16_t(id)),
                      0, tova_true);
    if (!TMailHeader_SetValue(&h, bytes, length, 0)) return tova_false;
    // A header the list did not accept still belongs to this function, so its fragments are
    // released here.
    if (TMailHeaders_AddHeader(TMail_Headers(self), &h) < 0) {
        TMIMEHeader_Finalize(&h);
        return tova_false;
    }
    return tova_true;
}

tova_pix TBREKMail_FindHeader(TMailHeaders headers, int32_t id)
{
    return TMailHeaders_FindHeaderSpec(headers, BREK_MAIL_HEADER_REGISTRY, id);
}

// Borrows the header's value. A non-null result must be given back through TBREKMail_UnrefHeader
// with the same id and mode; after null there is nothing to give back.
const char* TBREKMail_RefHeader(TMail self, int32_t id, int32_t mode, int32_t* out_length)
{
    TMailClass* klass = nullptr;
    const tova_pix found = HeaderOf(self, id, &klass);
    if (found == tova_pix_nil) return nullptr;
    return TMIMETree_RefHeaderSrc(&klass->fTree, found, 1, mode, out_length, nullptr);
}

// Looks the entry up anew, so the header must not be replaced between the borrow and this call.
void TBREKMail_UnrefHeader(TMail self, int32_t id, int32_t mode)
{
    TMailClass* klass = nullptr;
    const tova_pix found = HeaderOf(self, id, &klass);
    if (found) TMIMETree_UnrefHeaderSrc(&klass->fTree, found, 1, mode);
}

// On false the data handle is still the caller's to free, which is how the answer deserializer
// treats it.
tova_bool TBREKMail_SetBody(TMail self, tova_vhandle data, int32_t length)
{
    TOVA_ASSERT(self);
    const TMailBody body = self ? TMail_Body(self) : tova_handle_nil;
    TOVA_ASSERT(body);
    if (!body) return tova_false;
    return TMailBody_SetData(body, data, length);
}

// The mode argument is ignored here and in TBREKMail_UnrefBody; a non-null result needs exactly
// one unref.
const char* TBREKMail_RefBody(TMail self, int32_t, int32_t* out_length)
{
    TOVA_ASSERT(self);
    const TMailBody body = self ? TMail_Body(self) : tova_handle_nil;
    TOVA_ASSERT(body);
    return body ? TMailBody_RefData(body, out_length) : nullptr;
}

void TBREKMail_UnrefBody(TMail self, int32_t)
{
    TOVA_ASSERT(self);
    const TMailBody body = self ? TMail_Body(self) : tova_handle_nil;
    TOVA_ASSERT(body);
    if (body) TMailBody_UnrefData(body);
}

// ---- Keywords ---------------------------------------------------------------------

int32_t TBREKMail_KeywordCount(TMail self)
{
    int32_t length = 0;
    const char* text = TBREKMail_RefHeader(self, BREK_MAIL_X_KEYWORDS, 0, &length);
    if (text == nullptr) return 0;
    const char* item = nullptr;
    int32_t item_length = 0;
    // A header that is present but empty has no items, though the walk itself would count one.
    const int32_t count = length > 0 ? WalkKeywords(text, length, 0, &item, &item_length) : 0;
    TBREKMail_UnrefHeader(self, BREK_MAIL_X_KEYWORDS, 0);
    return count;
}

// Reads the n-th item, counted from 1. When n is past the last item the outputs are left as they
// were; when the item has no slash they are both -1.
tova_bool TBREKMail_GetKeyword(TMail self, int32_t n, int32_t* out_field, int32_t* out_kind)
{
    if (n < 1) return tova_false;
    int32_t length = 0;
    const char* text = TBREKMail_RefHeader(self, BREK_MAIL_X_KEYWORDS, 0, &length);
    if (text == nullptr) return tova_false;
    const char* item = nullptr;
    int32_t item_length = 0;
    tova_bool ok = tova_false;
    // The walk returns fewer than n when the list is shorter, and only an exact match has set
    // item.
    if (length > 0 && WalkKeywords(text, length, n, &item, &item_length) == n && item != nullptr)
        ParseKeyword(item, item_length, out_field, out_kind, &ok);
    TBREKMail_UnrefHeader(self, BREK_MAIL_X_KEYWORDS, 0);
    return ok;
}

namespace {

// The string that holds the "X-Keywords" value, nil when the mail has none.
TString KeywordString(TMail self, tova_pix* out_item, TMailClass** out_class)
{
    *out_item = HeaderOf(self, BREK_MAIL_X_KEYWORDS, out_class);
    if (*out_item == tova_pix_nil) return tova_vhandle_nil;
    const TMailHeader h = TTree_ReadItem<TMailHeader>(&(*out_class)->fTree.fTree, *out_item);
    // The value's data word is a string handle only for this fragment type; reading it as one for
    // another type would yield a wrong handle.
    if (TMIMEFragment_Type(&h.fValue) != TOVA_MIMEFRAG_STRING) return tova_vhandle_nil;
    return TString{uint32_t(h.fValue.fData)};
}

// Reports a field or kind that has no keyword word, and returns false so that callers can return
// it straight on.
tova_bool UnexpectedID(int32_t id)
{
    tovaDebugPrintfPeer("ugh!: unexpected id. %d\n", id);
    TOVA_ASSERT_MSG(false, "unexpected keyword id");
    return tova_false;
}

}  // namespace

// Starts an empty list: the old value is replaced by an empty string, so keywords not appended
// again are gone. Each successful open needs a matching close.
tova_bool TBREKMail_OpenKeywords(TMail self, TStringCookie* inout_cookie)
{
    TOVA_ASSERT(inout_cookie != nullptr);
    if (inout_cookie == nullptr || !TBREKMail_SetHeader(self, BREK_MAIL_X_KEYWORDS, "", 0, tova_true))
        return tova_false;
    tova_pix item = tova_pix_nil;
    TMailClass* klass = nullptr;
    const TString value = KeywordString(self, &item, &klass);
    if (!value) return tova_false;
    TStringCookie_Open(value, inout_cookie);
    return tova_true;
}

tova_bool TBREKMail_AppendKeyword(TMail self, TStringCookie* inout_cookie, int32_t field, int32_t kind)
{
    TOVA_ASSERT(inout_cookie != nullptr);
    if (inout_cookie == nullptr) return tova_false;
    tova_pix item = tova_pix_nil;
    TMailClass* klass = nullptr;
    const TString value = KeywordString(self, &item, &klass);
    TOVA_ASSERT(value);
    if (!value) return tova_false;
    // An offset above 0 means an item was already written. Appending (13, 102) and then (101, 103)
    // gives "X-CF1/TO" and then "X-CF1/TO,FR0/CC".
    if (inout_cookie->fOffset > 0 && !TStringCookie_AppendChar(value, inout_cookie, ',')) return tova_false;
    // Ids 13 to 25 are accepted: the X-CF, X-CFN and X-T groups, which lie next to each other in
    // the name table.
    if (field >= BREK_MAIL_X_CF1 && field <= BREK_MAIL_X_T5) {
        int32_t n = 0;
        const char* name = BREKMail_HeaderName(field, &n);
        if (!TStringCookie_AppendSS(value, inout_cookie, name, n)) return tova_false;
    } else if (field == BREK_MAIL_KEYWORD_FR0) {
        if (!TStringCookie_AppendCS(value, inout_cookie, "FR0")) return tova_false;
    } else {
        return UnexpectedID(field);
    }
    if (!TStringCookie_AppendChar(value, inout_cookie, '/')) return tova_false;
    if (kind < BREK_MAIL_KEYWORD_TO || kind > BREK_MAIL_KEYWORD_BC) return UnexpectedID(kind);
    return TStringCookie_AppendCS(value, inout_cookie, kKindWords[kind - BREK_MAIL_KEYWORD_TO]);
}

int32_t TBREKMail_CloseKeywords(TMail self, TStringCookie* inout_cookie)
{
    TOVA_ASSERT(inout_cookie != nullptr);
    if (inout_cookie == nullptr) return 0;
    tova_pix item = tova_pix_nil;
    TMailClass* klass = nullptr;
    const TString value = KeywordString(self, &item, &klass);
    if (!value) return 0;
    const int32_t length = TStringCookie_Close(value, inout_cookie);
    // The fragment's length is the text's only record of it: set it from the close.
    TTree* tree = &klass->fTree.fTree;
    TMailHeader h = TTree_ReadItem<TMailHeader>(tree, item);
    // Only the length bits change; the other bits of the word, such as the fragment's type, must
    // survive.
    h.fValue.fWord = (h.fValue.fWord & ~TOVA_MIMEFRAG_LENGTH_MASK) | (uint32_t(length) & TOVA_MIMEFRAG_LENGTH_MASK);
    TTree_WriteItem(tree, item, h);
    return length;
}
