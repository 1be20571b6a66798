// MIME information: built-in types, Content-Type parsing and type sniffing.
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

bool IsSpaceOrControl(uint8_t b) { return b <= 0x20 || b == 0x7F; }
bool IsLetter(uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

bool StartsWith(const char* data, int32_t length, const void* prefix, int32_t prefix_length)
{
    return length >= prefix_length && memcmp(data, prefix, size_t(prefix_length)) == 0;
}

// The markup answer of a tag or document type name; 0 for none.
int32_t MarkupNameType(const char* name, int32_t length)
{
    if (tova_ss_iprefix_cs(name, length, "html") || tova_ss_iprefix_cs(name, length, "body"))
        return TOVA_MIMEID_TEXT_HTML;
    if (tova_ss_prefix_cs(name, length, "wml"))
        return TOVA_MIMEID_WML;
    return 0;
}

}  // namespace

void MIMEInfo_Initialize(TMIMEInfo* info) { info->fNextAllocID = 20001; }

int32_t MIMEInfo_IDFindByX(const TMIMEInfo*, const char* text, int32_t length, uint32_t mode)
{
    switch (mode & 0xF) {
    case TOVA_MIMEFIND_NAME: {
        if (text == nullptr || length < 0)
            return -1;
        int32_t major_length = 0;
        while (major_length < length && text[major_length] != '/')
            ++major_length;
        int32_t fallback = 0;
        for (int32_t id = 0; id < TOVA_MIMEID_BUILTIN_COUNT; ++id) {
            const char* name = kTypes[id].fName;
            if (tova_ss_istreq_cs(text, length, name) && !(kTypes[id].fFlags & TOVA_MIMEFLAG_WILDCARD))
                return id;
            const int32_t name_length = int32_t(strlen(name));
            if (major_length < length && name_length == major_length + 2 &&
                tova_ss_iprefix_ss(name, name_length, text, major_length) && name[major_length + 1] == '*')
                fallback = id;
        }
        return (mode & TOVA_MIMEFIND_FALLBACK) ? fallback : -1;
    }
    case TOVA_MIMEFIND_EXTENSION: {
        int32_t found = -1;
        for (const MIMEExtension& ext : kExtensions)
            if (tova_ss_istreq_cs(text, length, ext.fName))
                found = ext.fID;
        return ((mode >> 16) & 0xFF) == 0 ? found : -1;
    }
    case TOVA_MIMEFIND_ID:
        return length;
    default:
        TOVA_ASSERT(tova_false);
        return -1;
    }
}

const char* MIMEInfo_IDToCS(const TMIMEInfo*, int32_t id)
{
    return (id >= 0 && id < TOVA_MIMEID_BUILTIN_COUNT) ? kTypes[id].fName : kTypes[0].fName;
}

uint32_t MIMEInfo_IDTestFlags(const TMIMEInfo*, int32_t id, uint32_t mask)
{
    return (id >= 0 && id < TOVA_MIMEID_BUILTIN_COUNT) ? (kTypes[id].fFlags & mask) : 0;
}

tova_bool MIMEInfo_ParseContentType(const TMIMEInfo* info, const char* text, int32_t length, int32_t* out_id,
                                    int32_t* out_charset)
{
    if (text == nullptr || length <= 0)
        return tova_false;
    const char* p = text;
    int32_t n = length;
    while (n > 0 && IsSpaceOrControl(uint8_t(*p))) { ++p; --n; }
    while (n > 0 && IsSpaceOrControl(uint8_t(p[n - 1]))) --n;
    int32_t type_length = 0;
    while (type_length < n && p[type_length] != ';')
        ++type_length;
    int32_t t = type_length;
    while (t > 0 && IsSpaceOrControl(uint8_t(p[t - 1]))) --t;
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

int32_t MIMEInfo_GuessIDByData(const TMIMEInfo*, const char* data, int32_t length)
{
    if (data == nullptr || length <= 8)
        return -2;
    const auto* b = reinterpret_cast<const uint8_t*>(data);
    if (StartsWith(data, length, "GIF89a", 6) || StartsWith(data, length, "GIF87a", 6))
        return 14;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xC0)
        return 15;
    if (StartsWith(data, length, "\x89PNG\r\n\x1A\n", 8))
        return 17;
    if (StartsWith(data, length, "BM", 2))
        return 18;
    if (StartsWith(data, length, "\x8AMNG\r\n\x1A\n", 8))
        return 19;
    if (b[0] == 0 && b[1] == 0 && b[2] == 1 && (b[3] == 0xBA || b[3] == 0xB3))
        return 54;
    if (StartsWith(data, length, "/* XPM */", 9))
        return 83;
    if (b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0)
        return 82;
    if (StartsWith(data, length, "FWS", 3))
        return 45;
    if (StartsWith(data, length, ".RMF", 4))
        return 48;
    if (StartsWith(data, length, "%PDF-", 5))
        return 44;
    if (b[0] == 0x1F && b[1] == 0x8B)
        return TOVA_MIMEID_GZIP;
    if (StartsWith(data, length, "PK\x03\x04", 4))
        return 65;
    if (length < 16)
        return -2;
    static constexpr const char* kAtoms[] = {"ftyp", "moov", "mdat", "free", "junk", "pnot", "skip", "wide", "pict"};
    for (const char* atom : kAtoms) {
        if (memcmp(data + 4, atom, 4) == 0) {
            if (atom == kAtoms[0] && memcmp(data + 8, "qt  ", 4) != 0)
                break;
            return 67;
        }
    }
    static constexpr uint8_t kASF[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    if (memcmp(data, kASF, 16) == 0)
        return TOVA_MIMEID_ASF;
    return -1;
}

int32_t MIMEInfo_GuessIDByDoctype(const char* text, int32_t length)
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
            answer = MarkupNameType(p, int32_t(end - p));
            if (answer == 0)
                answer = xml_decl ? TOVA_MIMEID_TEXT_XML : -1;
        }
    }
    if (answer == 0)
        return -2;
    return (answer == TOVA_MIMEID_TEXT_HTML && xml_decl) ? TOVA_MIMEID_XHTML : answer;
}
