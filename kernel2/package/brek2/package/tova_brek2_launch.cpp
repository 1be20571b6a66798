// The launch classes of links.
#include "package/brek2/package/tova_brek2_launch.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

namespace {

constexpr const char kJam[] = "application/x-jam";

// What an object must be for a class behind a link attribute.
struct Target {
    uint32_t fClass;
    const char* fAttribute;
    const char* fType;
    bool fNeedsData;
    bool fNeedsDeclare;
};

constexpr Target kApplications[] = {
    {TOVA_BREK2_LAUNCH_APPLICATION, "nxjam", kJam, true, false},
    {TOVA_BREK2_LAUNCH_APPLICATION_MAIL, "nxlet", kJam, true, false},
    {TOVA_BREK2_LAUNCH_STANDBY, "nxsta", kJam, true, false},
};
constexpr Target kMasked[] = {
    {TOVA_BREK2_LAUNCH_INFRARED, "nxrst", "application/x-ir", false, false},
    {TOVA_BREK2_LAUNCH_ANIMATION, "nxswf", "application/x-shockwave-flash", true, true},
    {TOVA_BREK2_LAUNCH_AVATAR, "href", "application/x-avatar", true, false},
    {TOVA_BREK2_LAUNCH_CLIP, "href", "video/3gpp", true, false},
    {TOVA_BREK2_LAUNCH_CLIP, "href", "audio/3gpp", true, false},
};
constexpr Target kPDFExtension = {TOVA_BREK2_LAUNCH_PDF_EXTENSION, "href", "application/x-dd+ext", true, true};

bool FindAttr(TPageOutline* page, tova_pix element, const char* name, int32_t* out_offset, int32_t* out_length)
{
    *out_offset = -1;
    *out_length = 0;
    return TOutlineItem_FindAttr(page, element, name, tova_strlen(name), -1, cTova_LangAnonymous, out_offset,
                                 out_length) != 0;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The attribute's value trimmed, as a slice of the page's locked text.
bool Trimmed(const char* text, int32_t offset, int32_t length, const char** out_text, int32_t* out_length)
{
    if (offset < 0 || length <= 0) {
        *out_text = "";
        *out_length = 0;
        return true;
    }
    const char* s = text + offset;
    while (length > 0 && IsSpace(*s)) ++s, --length;
    while (length > 0 && IsSpace(s[length - 1])) --length;
    *out_text = s;
    *out_length = length;
    return true;
}

bool IsObject(TPageOutline* page, tova_pix pix)
{
    return TPageOutline_KindOf(page, pix) == TOVA_OUTLINE_TYPEID_ELEMENT &&
           TOutlineItem_GetHTMLElementInfo(page, pix)->fToken.fID == TOVA_TOKEN_HTEL_object;
}

tova_pix ObjectWithId(TPageOutline* page, const char* id, int32_t id_length)
{
    TTree* tree = &page->fTree;
    TTreeTraverse walk{tree->fRootPix, TOVA_DOWN, 0};
    tova_pix pix = tova_pix_nil;
    int32_t direction = 0;
    TTreeTraverse_Next(&walk, tree, &pix, &direction);
    while (!(pix == tree->fRootPix && direction == TOVA_UP)) {
        TTreeTraverse_Next(&walk, tree, &pix, &direction);
        if (direction != TOVA_DOWN || !IsObject(page, pix)) continue;
        int32_t offset = -1, length = 0;
        if (!FindAttr(page, pix, "id", &offset, &length) || offset < 0) continue;
        const char* text = TPageOutline_LockText(page);
        const bool same = tova_ss_equal_ss(text + offset, length, id, id_length) != 0;
        TPageOutline_UnlockText(page);
        if (same) return pix;
    }
    return tova_pix_nil;
}

// The object a link attribute names, with its type and data as slices of
// the page text (found through the attribute lookups, read under a lock).
struct ObjectFacts {
    int32_t fTypeOffset, fTypeLength, fDataOffset, fDataLength;
    bool fHasData, fDeclared;
};

bool ReadObject(TPageOutline* page, tova_pix link, const char* attribute, ObjectFacts* out)
{
    *out = {-1, 0, -1, 0, false, false};
    const tova_pix object = TBrek2Launch_LinkObject(page, link, attribute);
    if (!object || !FindAttr(page, object, "type", &out->fTypeOffset, &out->fTypeLength)) return false;
    out->fHasData = FindAttr(page, object, "data", &out->fDataOffset, &out->fDataLength);
    int32_t offset = -1, length = 0;
    out->fDeclared = FindAttr(page, object, "declare", &offset, &length);
    return true;
}

// The trimmed type and data of the object in the locked page text.
void Slices(const char* text, const ObjectFacts& facts, const char** type, int32_t* type_n, const char** data,
            int32_t* data_n)
{
    Trimmed(text, facts.fTypeOffset, facts.fTypeLength, type, type_n);
    Trimmed(text, facts.fDataOffset, facts.fDataLength, data, data_n);
}

// 1 valid, 0 present but invalid, -1 absent.
int32_t Check(TPageOutline* page, tova_pix link, const Target& target)
{
    int32_t offset = -1, length = 0;
    if (!FindAttr(page, link, target.fAttribute, &offset, &length)) return -1;
    ObjectFacts facts;
    if (!ReadObject(page, link, target.fAttribute, &facts)) return 0;
    const char* text = TPageOutline_LockText(page);
    const char* type = nullptr;
    const char* data = nullptr;
    int32_t n = 0, data_n = 0;
    Slices(text, facts, &type, &n, &data, &data_n);
    const bool typed = tova_ss_iequal_ss(type, n, target.fType, tova_strlen(target.fType)) != 0;
    TPageOutline_UnlockText(page);
    if (!typed || (target.fNeedsData && (!facts.fHasData || data_n == 0)) || (target.fNeedsDeclare && !facts.fDeclared))
        return 0;
    return 1;
}

bool HasPrefix(const char* text, int32_t length, const char* prefix)
{
    const int32_t n = tova_strlen(prefix);
    return length >= n && tova_ss_iequal_ss(text, n, prefix, n) != 0;
}

}  // namespace

tova_pix TBrek2Launch_LinkObject(TPageOutline* page, tova_pix link, const char* attribute)
{
    int32_t offset = -1, length = 0;
    if (page == nullptr || !link || !FindAttr(page, link, attribute, &offset, &length) || offset < 0 || length < 2)
        return tova_pix_nil;
    const char* text = TPageOutline_LockText(page);
    const bool named = text[offset] == '#';
    // The id is copied out: the walk locks the page text itself.
    char stack[64];
    char* id = named ? (length - 1 < int32_t(sizeof stack) ? stack : static_cast<char*>(tova_std_memory_alloc(length)))
                     : nullptr;
    if (id != nullptr) tova_mem_copy(id, text + offset + 1, length - 1);
    TPageOutline_UnlockText(page);
    if (id == nullptr) return tova_pix_nil;
    const tova_pix object = ObjectWithId(page, id, length - 1);
    if (id != stack) tova_std_memory_free(id);
    return object;
}

tova_bool TBrek2Launch_Data(TPageOutline* page, tova_pix link, TURLString base, const URLSchemeInfo* schemes,
                            uint32_t kind, TURLString* out_url, char** out_type)
{
    TOVA_ASSERT(out_url != nullptr && out_type != nullptr);
    *out_url = tova_handle_nil;
    *out_type = nullptr;
    const Target* target = nullptr;
    for (const Target& t : kApplications)
        if (t.fClass == kind) target = &t;
    for (const Target& t : kMasked)
        if (t.fClass == kind && target == nullptr) target = &t;
    if (kind == kPDFExtension.fClass) target = &kPDFExtension;
    if (page == nullptr || !link || target == nullptr) return tova_false;
    ObjectFacts facts;
    if (!ReadObject(page, link, target->fAttribute, &facts)) return tova_false;
    const char* text = TPageOutline_LockText(page);
    const char* type = nullptr;
    const char* data = nullptr;
    int32_t type_n = 0, data_n = 0;
    Slices(text, facts, &type, &type_n, &data, &data_n);
    bool ok = target->fClass == TOVA_BREK2_LAUNCH_INFRARED || (facts.fHasData && data_n > 0);
    char* type_copy = ok ? static_cast<char*>(tova_std_memory_alloc(type_n + 1)) : nullptr;
    char* data_copy = ok && data_n > 0 ? static_cast<char*>(tova_std_memory_alloc(data_n)) : nullptr;
    ok = ok && type_copy != nullptr && (data_n == 0 || data_copy != nullptr);
    if (ok) {
        tova_mem_copy(type_copy, type, type_n);
        type_copy[type_n] = 0;
        if (data_n > 0) tova_mem_copy(data_copy, data, data_n);
    }
    TPageOutline_UnlockText(page);
    // The page text is let go before the URL is made: making it may move it.
    if (ok && data_n > 0) ok = URLString_MakeAbsoluteURL(base, data_copy, data_n, schemes, out_url, nullptr) == TOVA_E_OK;
    if (data_copy != nullptr) tova_std_memory_free(data_copy);
    if (!ok) {
        if (type_copy != nullptr) tova_std_memory_free(type_copy);
        if (*out_url) TFixedString_Delete(*out_url);
        *out_url = tova_handle_nil;
        return tova_false;
    }
    *out_type = type_copy;
    return tova_true;
}

uint32_t TBrek2Launch_Classify(TPageOutline* page, tova_pix link, TURLString url, uint32_t mask,
                               tova_bool reload_state, tova_bool* out_has_ruv)
{
    if (out_has_ruv != nullptr) *out_has_ruv = tova_false;
    if (page == nullptr || !link) return TOVA_BREK2_LAUNCH_NONE;
    int32_t offset = -1, length = 0;
    if (out_has_ruv != nullptr) *out_has_ruv = FindAttr(page, link, "ruv", &offset, &length) ? tova_true : tova_false;
    for (const Target& target : kApplications) {
        const int32_t valid = Check(page, link, target);
        if (valid == 0) break;
        if (valid > 0 && (mask & target.fClass)) return target.fClass;
    }
    for (const Target& target : kMasked) {
        if (!(mask & target.fClass)) continue;
        if (target.fClass == TOVA_BREK2_LAUNCH_ANIMATION && reload_state) continue;
        if (Check(page, link, target) > 0) return target.fClass;
    }
    if (Check(page, link, kPDFExtension) > 0) return kPDFExtension.fClass;
    if (!url) return TOVA_BREK2_LAUNCH_NONE;
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    uint32_t kind = TOVA_BREK2_LAUNCH_NONE;
    if (HasPrefix(block->fText, block->fLength, "mailto:"))
        kind = TOVA_BREK2_LAUNCH_MAIL;
    else if (HasPrefix(block->fText, block->fLength, "tel:") || HasPrefix(block->fText, block->fLength, "tel-av:"))
        kind = TOVA_BREK2_LAUNCH_CALL;
    tova_std_handle_unlock(url);
    return kind;
}

}  // namespace tova2
