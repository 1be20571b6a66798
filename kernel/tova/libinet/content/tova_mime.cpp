// MIME type registry: the built-in types and extensions, registrations in
// the node store, lookups by name and extension, Content-Type values and
// type sniffing.
#include "tova/libinet/content/tova_mime.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"

namespace {

struct MIMEType {
    const char* fName;
    uint32_t fFlags;
};

constexpr MIMEType kTypes[TOVA_MIMEID_BUILTIN_COUNT] = {
    {"*/*", 0x80},  // 0
    {"text/*", 0x81},  // 1
    {"application/*", 0x80},  // 2
    {"image/*", 0x82},  // 3
    {"audio/*", 0x80},  // 4
    {"video/*", 0x80},  // 5
    {"model/*", 0x80},  // 6
    {"message/*", 0x80},  // 7
    {"multipart/*", 0xC0},  // 8
    {"x-world/*", 0x80},  // 9
    {"text/html", 0x09},  // 10
    {"application/xhtml+xml", 0x0D},  // 11
    {"text/plain", 0x01},  // 12
    {"text/xml", 0x05},  // 13
    {"image/gif", 0x02},  // 14
    {"image/jpeg", 0x02},  // 15
    {"image/pjpeg", 0x02},  // 16
    {"image/png", 0x02},  // 17
    {"image/bmp", 0x02},  // 18
    {"video/x-mng", 0x02},  // 19
    {"text/css", 0x01},  // 20
    {"text/javascript", 0x01},  // 21
    {"application/x-javascript", 0x01},  // 22
    {"application/smil", 0x05},  // 23
    {"message/rfc822", 0x00},  // 24
    {"multipart/mixed", 0x40},  // 25
    {"multipart/related", 0x40},  // 26
    {"multipart/alternative", 0x40},  // 27
    {"multipart/byteranges", 0x40},  // 28
    {"application/rdf+xml", 0x05},  // 29
    {"application/rss+xml", 0x05},  // 30
    {"application/atom+xml", 0x05},  // 31
    {"application/opml+xml", 0x05},  // 32
    {"application/x-netcdf", 0x05},  // 33
    {"application/x-xbel", 0x05},  // 34
    {"application/x-url", 0x01},  // 35
    {"text/vnd.wap.wml", 0x15},  // 36
    {"image/vnd.wap.wbmp", 0x02},  // 37
    {"text/vnd.wap.wmlscript", 0x01},  // 38
    {"application/vnd.wap.xhtml+xml", 0x0D},  // 39
    {"application/vnd.wap.wbxml", 0x04},  // 40
    {"application/vnd.wap.wmlc", 0x14},  // 41
    {"application/vnd.wap.wmlsc", 0x00},  // 42
    {"image/svg+xml", 0x05},  // 43
    {"application/pdf", 0x00},  // 44
    {"application/x-shockwave-flash", 0x00},  // 45
    {"application/futuresplash", 0x00},  // 46
    {"application/x-director", 0x00},  // 47
    {"audio/x-pn-realaudio", 0x00},  // 48
    {"application/x-java", 0x00},  // 49
    {"audio/midi", 0x00},  // 50
    {"audio/x-wav", 0x00},  // 51
    {"audio/x-aiff", 0x00},  // 52
    {"audio/basic", 0x00},  // 53
    {"video/mpeg", 0x00},  // 54
    {"audio/mpeg", 0x00},  // 55
    {"application/vnd.oma.drm.message", 0x40},  // 56
    {"application/vnd.oma.drm.rights+xml", 0x05},  // 57
    {"application/vnd.oma.drm.rights+wbxml", 0x04},  // 58
    {"application/vnd.oma.drm.content", 0x00},  // 59
    {"application/x-www-form-urlencoded", 0x01},  // 60
    {"multipart/form-data", 0x40},  // 61
    {"application/octet-stream", 0x00},  // 62
    {"application/x-gzip", 0x00},  // 63
    {"application/x-tar", 0x00},  // 64
    {"application/zip", 0x00},  // 65
    {"video/x-msvideo", 0x00},  // 66
    {"video/quicktime", 0x00},  // 67
    {"video/3gpp", 0x00},  // 68
    {"video/3gpp2", 0x00},  // 69
    {"audio/3gpp", 0x00},  // 70
    {"audio/3gpp2", 0x00},  // 71
    {"video/x-ms-wmv", 0x00},  // 72
    {"video/x-ms-asf", 0x00},  // 73
    {"video/x-ms-asx", 0x00},  // 74
    {"video/x-ms-wvx", 0x00},  // 75
    {"video/x-ms-wm", 0x00},  // 76
    {"audio/x-ms-wma", 0x00},  // 77
    {"audio/x-ms-wax", 0x00},  // 78
    {"audio/x-gsm", 0x00},  // 79
    {"text/xsl", 0x05},  // 80
    {"image/tiff", 0x02},  // 81
    {"image/x-icon", 0x02},  // 82
    {"image/x-xpixmap", 0x02},  // 83
    {"image/x-xbitmap", 0x02},  // 84
    {"model/vrml", 0x00},  // 85
    {"x-world/x-vrml", 0x00},  // 86
    {"application/x-binary-javascript", 0x00},  // 87
    {"application/word", 0x00},  // 88
    {"application/x-word", 0x00},  // 89
    {"application/msword", 0x00},  // 90
    {"application/x-msword", 0x00},  // 91
    {"application/vnd.ms-word", 0x00},  // 92
    {"application/excel", 0x00},  // 93
    {"application/x-excel", 0x00},  // 94
    {"application/msexcel", 0x00},  // 95
    {"application/x-msexcel", 0x00},  // 96
    {"application/vnd.ms-excel", 0x00},  // 97
    {"text/csv", 0x01},  // 98
    {"text/comma-separated-values", 0x01},  // 99
    {"application/powerpoint", 0x00},  // 100
    {"application/x-powerpoint", 0x00},  // 101
    {"application/mspowerpoint", 0x00},  // 102
    {"application/x-mspowerpoint", 0x00},  // 103
    {"application/vnd.ms-powerpoint", 0x00},  // 104
    {"application/xml", 0x05},  // 105
    {"application/vnd.wap.wmlscriptc", 0x00},  // 106
};

struct MIMEExtension {
    const char* fName;
    int32_t fID;
};

// Bound in this order; a later binding of the same extension wins.
constexpr MIMEExtension kExtensions[] = {
    {"html", 10},
    {"htm", 10},
    {"xht", 11},
    {"xhtml", 11},
    {"txt", 12},
    {"xml", 13},
    {"gif", 14},
    {"jpeg", 15},
    {"jpg", 15},
    {"jpe", 15},
    {"png", 17},
    {"bmp", 18},
    {"mng", 19},
    {"css", 20},
    {"js", 21},
    {"mht", 24},
    {"mhtl", 24},
    {"eml", 24},
    {"nws", 24},
    {"smi", 23},
    {"smil", 23},
    {"sml", 23},
    {"mms", 23},
    {"rdf", 29},
    {"rss", 30},
    {"atom", 31},
    {"opml", 32},
    {"cdf", 33},
    {"xbel", 34},
    {"url", 35},
    {"wml", 36},
    {"wbmp", 37},
    {"wmls", 38},
    {"xhtmlmp", 39},
    {"wbxml", 40},
    {"wmlc", 41},
    {"wmlsc", 42},
    {"svg", 43},
    {"svgz", 43},
    {"pdf", 44},
    {"swf", 45},
    {"swfl", 45},
    {"spl", 46},
    {"ra", 48},
    {"rm", 48},
    {"ram", 48},
    {"class", 49},
    {"mid", 50},
    {"midi", 50},
    {"rmi", 50},
    {"wav", 51},
    {"aif", 52},
    {"aifc", 52},
    {"aiff", 52},
    {"au", 53},
    {"snd", 53},
    {"mpeg", 54},
    {"mpg", 54},
    {"mpe", 54},
    {"mp3", 55},
    {"mp2", 55},
    {"mpga", 55},
    {"mpega", 55},
    {"bin", 62},
    {"exe", 62},
    {"gz", 63},
    {"gzip", 63},
    {"tar", 64},
    {"zip", 65},
    {"wmv", 72},
    {"wm", 76},
    {"wma", 77},
    {"ico", 82},
    {"bjs", 87},
    {"doc", 90},
    {"xls", 97},
    {"csv", 98},
    {"ppt", 102},
    {"dm", 56},
    {"dcf", 59},
};


// Items of the node store. A major-type node is a child of the major list,
// its type items are its children; an extension node is a child of the
// suffix list, its bindings are its children.
struct MajorNode {
    const char* fName;
    int32_t fNameLength;
    tova_pix fDefault;  // the major type's wildcard item, nil when none
};
struct TypeItem {
    uint32_t fFlag;
    int32_t fID;
    const char* fName;
};
struct ExtensionNode {
    const char* fName;
    int32_t fNameLength;
};
struct Binding {
    int32_t fKey;
    int32_t fID;
};

template <typename T>
T Get(TTree* store, tova_pix item)
{
    T record{};
    if (const void* data = TTree_LockItem(store, item)) {
        memcpy(&record, data, sizeof(T));
        TTree_UnlockItem(store, item);
    }
    return record;
}

template <typename T>
void Put(TTree* store, tova_pix item, const T& record)
{
    if (void* data = TTree_LockItem(store, item)) {
        memcpy(data, &record, sizeof(T));
        TTree_UnlockItem(store, item);
    }
}

template <typename T>
tova_pix NewChild(TTree* store, tova_pix parent, const T& record, bool in_front)
{
    const tova_pix item = TTree_NewZeroItem(store, int32_t(sizeof(T)));
    if (item == tova_pix_nil)
        return item;
    Put(store, item, record);
    if (in_front)
        TTree_ChainChildAfter(store, parent, tova_pix_nil, item);
    else
        TTree_ChainChildBefore(store, parent, tova_pix_nil, item);
    return item;
}

bool IsSpaceOrControl(uint8_t b) { return b <= 0x20 || b == 0x7F; }
bool IsLetter(uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

int32_t MajorLength(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (text[i] == '/')
            return i;
    return -1;
}

// The node of a list whose name is `name`, any case, or nil.
template <class Node>
tova_pix FindNamed(const TMIMEInfo* info, tova_pix list, const char* name, int32_t length)
{
    for (tova_pix node = TTree_FirstChild(info->fNodeStore, list); node; node = TTree_Next(info->fNodeStore, node)) {
        const Node named = Get<Node>(info->fNodeStore, node);
        if (tova_ss_istreq_ss(named.fName, named.fNameLength, name, length))
            return node;
    }
    return tova_pix_nil;
}

tova_pix FindMajor(const TMIMEInfo* info, const char* name, int32_t length)
{
    return FindNamed<MajorNode>(info, info->fMajorList, name, length);
}

tova_pix FindExtension(const TMIMEInfo* info, const char* name, int32_t length)
{
    return FindNamed<ExtensionNode>(info, info->fSuffixList, name, length);
}

// The first type item with the id under any major node (only one with a
// name when `named`), nil when none.
tova_pix FindTypeItem(const TMIMEInfo* info, int32_t id, bool named)
{
    TTree* store = info->fNodeStore;
    for (tova_pix major = TTree_FirstChild(store, info->fMajorList); major; major = TTree_Next(store, major))
        for (tova_pix item = TTree_FirstChild(store, major); item; item = TTree_Next(store, item)) {
            const TypeItem type = Get<TypeItem>(store, item);
            if (type.fID == id && (!named || type.fName))
                return item;
        }
    return tova_pix_nil;
}

// By name among the built-in rows, for a registry without a store.
int32_t FindBuiltInByName(const char* text, int32_t length, uint32_t mode)
{
    const int32_t major_length = MajorLength(text, length);
    int32_t fallback = 0;
    for (int32_t id = 0; id < TOVA_MIMEID_BUILTIN_COUNT; ++id) {
        const char* name = kTypes[id].fName;
        const int32_t name_length = int32_t(strlen(name));
        if (tova_ss_istreq_ss(text, length, name, name_length))
            return (kTypes[id].fFlags & TOVA_MIMEFLAG_WILDCARD) ? (mode & TOVA_MIMEFIND_FALLBACK ? id : -1) : id;
        if (major_length >= 0 && name_length == major_length + 2 && name[major_length + 1] == '*' &&
            tova_ss_iprefix_ss(name, name_length, text, major_length + 1)) {
            fallback = id;
        }
    }
    return (mode & TOVA_MIMEFIND_FALLBACK) ? fallback : -1;
}

int32_t FindBuiltInByExtension(const char* text, int32_t length)
{
    int32_t found = -1;
    for (const MIMEExtension& ext : kExtensions)
        if (tova_ss_istreq_cs(text, length, ext.fName))
            found = ext.fID;
    return found;
}

int32_t FindByName(const TMIMEInfo* info, const char* text, int32_t length, uint32_t mode)
{
    if (info == nullptr || info->fNodeStore == nullptr)
        return FindBuiltInByName(text, length, mode);
    TTree* store = info->fNodeStore;
    const int32_t major_length = MajorLength(text, length);
    const tova_pix major = major_length < 0 ? info->fAnyMajor : FindMajor(info, text, major_length);
    if (major) {
        for (tova_pix item = TTree_FirstChild(store, major); item; item = TTree_Next(store, item)) {
            const TypeItem type = Get<TypeItem>(store, item);
            // Types registered by id alone stand nameless under "*".
            if (type.fName && tova_ss_istreq_cs(text, length, type.fName)) {
                if (type.fFlag & TOVA_MIMEFLAG_WILDCARD)
                    break;  // a wildcard is found by name only as the fallback
                return type.fID;
            }
        }
    }
    if (!(mode & TOVA_MIMEFIND_FALLBACK))
        return -1;
    if (major) {
        const tova_pix fallback = Get<MajorNode>(store, major).fDefault;
        if (fallback)
            return Get<TypeItem>(store, fallback).fID;
    }
    return TOVA_MIMEID_ANY;
}

// The answer of a tag or document type name; 0 for none.
int32_t MarkupNameType(const char* name, int32_t length)
{
    if (tova_ss_iprefix_cs(name, length, "html") || tova_ss_iprefix_cs(name, length, "body"))
        return TOVA_MIMEID_TEXT_HTML;
    if (tova_ss_prefix_cs(name, length, "wml"))
        return TOVA_MIMEID_WML;
    return 0;
}

// True when the text, which the data's end cuts off, is still the start of
// a name that MarkupNameType would answer for.
bool MayYetNameAType(const char* name, int32_t length)
{
    if (length < 4 && (tova_ss_iprefix_ss("html", 4, name, length) || tova_ss_iprefix_ss("body", 4, name, length)))
        return true;
    return length < 3 && tova_ss_prefix_ss("wml", 3, name, length);
}

bool StartsWith(const char* data, int32_t length, const void* prefix, int32_t prefix_length)
{
    return length >= prefix_length && memcmp(data, prefix, size_t(prefix_length)) == 0;
}

void RemoveLists(TMIMEInfo* info)
{
    if (info->fNodeStore) {
        if (info->fMajorList)
            TTree_Remove(info->fNodeStore, info->fMajorList);
        if (info->fSuffixList)
            TTree_Remove(info->fNodeStore, info->fSuffixList);
    }
    TTree* store = info->fNodeStore;
    memset(info, 0, sizeof(*info));
    info->fNodeStore = store;
    info->fNextAllocID = TOVA_MIME_USER_EXTEND_ID_END + 1;
}

}  // namespace

tova_bool MIMEInfo_Initialize(TMIMEInfo* info, TTree* node_store)
{
    memset(info, 0, sizeof(*info));
    info->fNodeStore = node_store;
    info->fNextAllocID = TOVA_MIME_USER_EXTEND_ID_END + 1;
    if (node_store == nullptr)
        return tova_true;
    // The two list roots carry no data; the store takes no empty items.
    info->fMajorList = TTree_NewZeroItem(node_store, int32_t(sizeof(int32_t)));
    info->fSuffixList = TTree_NewZeroItem(node_store, int32_t(sizeof(int32_t)));
    bool ok = info->fMajorList && info->fSuffixList;
    if (ok) {
        static constexpr char kAny[] = "*/*";
        info->fAnyMajor = NewChild(node_store, info->fMajorList, MajorNode{kAny, 1, tova_pix_nil}, false);
        if (info->fAnyMajor)
            info->fDefaultType =
                NewChild(node_store, info->fAnyMajor, TypeItem{0, TOVA_MIMEID_ANY, kTypes[0].fName}, false);
        ok = info->fDefaultType != tova_pix_nil;
    }
    if (ok) {
        MajorNode any = Get<MajorNode>(node_store, info->fAnyMajor);
        any.fDefault = info->fDefaultType;
        Put(node_store, info->fAnyMajor, any);
        for (int32_t id = 1; ok && id < TOVA_MIMEID_BUILTIN_COUNT; ++id)
            ok = MIMEInfo_RegisterX(info, kTypes[id].fName, nullptr, id, kTypes[id].fFlags, tova_false) == id;
        for (const MIMEExtension& ext : kExtensions)
            ok = ok && MIMEInfo_BindSuffix(info, ext.fName, ext.fID);
    }
    if (!ok) {
        RemoveLists(info);
        return tova_false;
    }
    return tova_true;
}

void MIMEInfo_Finalize(TMIMEInfo* info)
{
    RemoveLists(info);
    memset(info, 0, sizeof(*info));
}

int32_t MIMEInfo_RegisterX(TMIMEInfo* info, const char* name, const char* extensions, int32_t id, uint32_t flags,
                           tova_bool in_front)
{
    TTree* store = info->fNodeStore;
    if (store == nullptr)
        return -1;
    const int32_t length = name ? int32_t(strlen(name)) : 0;
    const int32_t major_length = name ? MajorLength(name, length) : -1;
    tova_pix major = info->fAnyMajor;
    if (major_length >= 0) {
        major = FindMajor(info, name, major_length);
        if (major == tova_pix_nil)
            major = NewChild(store, info->fMajorList, MajorNode{name, major_length, tova_pix_nil}, false);
        if (major == tova_pix_nil)
            return -1;
    }
    if (id == -1) {
        TOVA_ASSERT(info->fNextAllocID > TOVA_MIME_USER_EXTEND_ID_END);
        id = info->fNextAllocID++;
    }
    const tova_pix item = NewChild(store, major, TypeItem{flags, id, name}, in_front != 0);
    if (item == tova_pix_nil)
        return -1;
    if (major_length >= 0 && length - major_length - 1 == 1 && name[major_length + 1] == '*') {
        MajorNode node = Get<MajorNode>(store, major);
        node.fDefault = item;
        Put(store, major, node);
    }
    if (extensions)
        (void)MIMEInfo_BindSuffix(info, extensions, id);
    return id;
}

tova_bool MIMEInfo_BindSuffix(TMIMEInfo* info, const char* extensions, int32_t id)
{
    TTree* store = info->fNodeStore;
    if (store == nullptr || extensions == nullptr)
        return store != nullptr;
    const char* p = extensions;
    for (;;) {
        while (*p && IsSpaceOrControl(uint8_t(*p)))
            ++p;
        if (*p == '\0')
            return tova_true;
        const char* word = p;
        while (*p && !IsSpaceOrControl(uint8_t(*p)))
            ++p;
        const int32_t length = int32_t(p - word);
        tova_pix node = FindExtension(info, word, length);
        if (node == tova_pix_nil)
            node = NewChild(store, info->fSuffixList, ExtensionNode{word, length}, false);
        if (node == tova_pix_nil)
            return tova_false;
        tova_pix binding = TTree_FirstChild(store, node);
        while (binding && Get<Binding>(store, binding).fKey != 0)
            binding = TTree_Next(store, binding);
        if (binding)
            Put(store, binding, Binding{0, id});
        else if (NewChild(store, node, Binding{0, id}, false) == tova_pix_nil)
            return tova_false;
    }
}

int32_t MIMEInfo_IDFindByX(const TMIMEInfo* info, const char* text, int32_t length, uint32_t mode)
{
    switch (mode & 0xF) {
    case TOVA_MIMEFIND_NAME:
        if (text == nullptr || length < 0)
            return -1;
        return FindByName(info, text, length, mode);
    case TOVA_MIMEFIND_EXTENSION: {
        if (text == nullptr || length < 0)
            return -1;
        const int32_t key = int32_t((mode >> 16) & 0xFF);
        if (info == nullptr || info->fNodeStore == nullptr)
            return key == 0 ? FindBuiltInByExtension(text, length) : -1;
        const tova_pix node = FindExtension(info, text, length);
        if (node == tova_pix_nil)
            return -1;
        for (tova_pix b = TTree_FirstChild(info->fNodeStore, node); b; b = TTree_Next(info->fNodeStore, b)) {
            const Binding binding = Get<Binding>(info->fNodeStore, b);
            if (binding.fKey == key)
                return binding.fID;
        }
        return -1;
    }
    case TOVA_MIMEFIND_ID:
        return length;
    default:
        TOVA_ASSERT(tova_false);
        return -1;
    }
}

const char* MIMEInfo_IDToCS(const TMIMEInfo* info, int32_t id)
{
    if (id >= 0 && id < TOVA_MIMEID_BUILTIN_COUNT)
        return kTypes[id].fName;
    if (info && info->fNodeStore) {
        const tova_pix item = FindTypeItem(info, id, true);
        if (item)
            return Get<TypeItem>(info->fNodeStore, item).fName;
    }
    return kTypes[0].fName;
}

uint32_t MIMEInfo_IDTestFlags(const TMIMEInfo* info, int32_t id, uint32_t mask)
{
    if (id >= 0 && id < TOVA_MIMEID_BUILTIN_COUNT)
        return kTypes[id].fFlags & mask;
    if (info && info->fNodeStore) {
        const tova_pix item = FindTypeItem(info, id, false);
        if (item)
            return Get<TypeItem>(info->fNodeStore, item).fFlag & mask;
    }
    return 0;
}

uint32_t MIMEInfo_NameTestFlags(const TMIMEInfo* info, const char* name, int32_t length, uint32_t mask)
{
    const int32_t id = MIMEInfo_IDFindByX(info, name, length, TOVA_MIMEFIND_NAME);
    return id < 0 ? 0 : MIMEInfo_IDTestFlags(info, id, mask);
}

tova_bool MIMEInfo_ParseContentType(const TMIMEInfo* info, const char* text, int32_t length, int32_t* out_id,
                                    int32_t* out_charset)
{
    if (text == nullptr || length <= 0)
        return tova_false;
    const char* p = text;
    int32_t n = length;
    while (n > 0 && IsSpaceOrControl(uint8_t(*p))) {
        ++p;
        --n;
    }
    while (n > 0 && IsSpaceOrControl(uint8_t(p[n - 1])))
        --n;
    int32_t type_length = 0;
    while (type_length < n && p[type_length] != ';')
        ++type_length;
    int32_t t = type_length;
    while (t > 0 && IsSpaceOrControl(uint8_t(p[t - 1])))
        --t;
    if (out_id)
        *out_id = MIMEInfo_IDFindByX(info, p, t, TOVA_MIMEFIND_NAME);
    if (out_charset) {
        *out_charset = -1;
        int32_t at = type_length;
        while (at < n) {
            ++at;  // the ';'
            int32_t end = at;
            while (end < n && p[end] != ';')
                ++end;
            int32_t k = at;
            while (k < end && (p[k] == ' ' || p[k] == '='))
                ++k;
            const int32_t name_start = k;
            while (k < end && p[k] != ' ' && p[k] != '=')
                ++k;
            if (tova_ss_istreq_cs(p + name_start, k - name_start, "charset")) {
                while (k < end && (p[k] == ' ' || p[k] == '='))
                    ++k;
                const int32_t value_start = k;
                while (k < end && p[k] != ' ' && p[k] != '=')
                    ++k;
                const TCharSetInfo* cs = CharSetInfo_FindByName(p + value_start, k - value_start);
                if (cs) {
                    *out_charset = TCharSetInfo_ID(cs);
                    break;
                }
            }
            at = end;
        }
    }
    return tova_true;
}

int32_t MIMEInfo_GuessIDByData(const char* data, int32_t length)
{
    if (data == nullptr || length <= 8)
        return -2;
    const auto* b = reinterpret_cast<const uint8_t*>(data);
    if (StartsWith(data, length, "GIF89a", 6) || StartsWith(data, length, "GIF87a", 6))
        return TOVA_MIMEID_GIF;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xC0)
        return TOVA_MIMEID_JPEG;
    if (StartsWith(data, length, "\x89PNG\r\n\x1A\n", 8))
        return TOVA_MIMEID_PNG;
    if (StartsWith(data, length, "BM", 2))
        return TOVA_MIMEID_BMP;
    if (StartsWith(data, length, "\x8AMNG\r\n\x1A\n", 8))
        return TOVA_MIMEID_MNG;
    if (b[0] == 0 && b[1] == 0 && b[2] == 1 && (b[3] == 0xBA || b[3] == 0xB3))
        return TOVA_MIMEID_MPEG;
    if (StartsWith(data, length, "/* XPM */", 9))
        return TOVA_MIMEID_XPIXMAP;
    if (b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0)
        return TOVA_MIMEID_ICON;
    if (StartsWith(data, length, "FWS", 3))
        return TOVA_MIMEID_FLASH;
    if (StartsWith(data, length, ".RMF", 4))
        return TOVA_MIMEID_REALAUDIO;
    if (StartsWith(data, length, "%PDF-", 5))
        return TOVA_MIMEID_PDF;
    if (b[0] == 0x1F && b[1] == 0x8B)
        return TOVA_MIMEID_GZIP;
    if (StartsWith(data, length, "PK\x03\x04", 4))
        return TOVA_MIMEID_ZIP;
    if (length < 16)
        return -2;
    static constexpr const char* kAtoms[] = {"ftyp", "moov", "mdat", "free", "junk", "pnot", "skip", "wide", "pict"};
    for (const char* atom : kAtoms) {
        if (memcmp(data + 4, atom, 4) == 0) {
            if (atom == kAtoms[0] && memcmp(data + 8, "qt  ", 4) != 0)
                break;
            return TOVA_MIMEID_QUICKTIME;
        }
    }
    static constexpr uint8_t kASF[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    if (memcmp(data, kASF, 16) == 0)
        return TOVA_MIMEID_ASF;
    return -1;
}

int32_t MIMEInfo_GuessMarkupIDByData(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0)
        return -2;
    const char* p = text;
    const char* end = text + length;
    while (p < end && IsSpaceOrControl(uint8_t(*p)))
        ++p;
    bool xml_decl = false;
    if (end - p > 5 && memcmp(p, "<?xml", 5) == 0 && IsSpaceOrControl(uint8_t(p[5]))) {
        xml_decl = true;
        p += 5;
    }
    int32_t answer = 0;
    while (p < end && answer == 0) {
        const char* lt = static_cast<const char*>(memchr(p, '<', size_t(end - p)));
        if (lt == nullptr)
            break;
        p = lt + 1;
        if (p < end && IsLetter(uint8_t(*p))) {
            answer = MarkupNameType(p, int32_t(end - p));
        } else if (end - p > 8 && memcmp(p, "!DOCTYPE", 8) == 0 && IsSpaceOrControl(uint8_t(p[8]))) {
            p += 8;
            while (p < end && IsSpaceOrControl(uint8_t(*p)))
                ++p;
            const int32_t left = int32_t(end - p);
            if (MayYetNameAType(p, left))
                break;  // the data ends inside the name: more of it decides
            answer = MarkupNameType(p, left);
            if (answer == 0)
                answer = xml_decl ? TOVA_MIMEID_TEXT_XML : -1;
        }
    }
    if (answer == 0)
        return -2;
    return (answer == TOVA_MIMEID_TEXT_HTML && xml_decl) ? TOVA_MIMEID_XHTML : answer;
}

int32_t MIMEInfo_GuessID(const char* data, int32_t length, uint32_t flags, int32_t declared)
{
    if ((flags & TOVA_MIMEGUESS_MODE_MASK) == TOVA_MIMEGUESS_BINARY_ONLY) {
        const int32_t binary = MIMEInfo_GuessIDByData(data, length);
        if (binary != -2)
            return binary;
        return declared >= 0 ? declared : -1;
    }
    if (declared < 0) {
        const int32_t markup = MIMEInfo_GuessMarkupIDByData(data, length);
        if (markup != -2)
            return markup;
        const int32_t binary = MIMEInfo_GuessIDByData(data, length);
        return binary != -2 ? binary : -1;
    }
    if (declared >= TOVA_MIMEID_BUILTIN_COUNT)
        return declared;
    const char* name = kTypes[declared].fName;
    if (tova_ss_iprefix_cs(name, int32_t(strlen(name)), "image/")) {
        const int32_t binary = MIMEInfo_GuessIDByData(data, length);
        if (binary != -2 && binary != -1)
            return binary;
    }
    return declared;
}
