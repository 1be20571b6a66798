// Operator browser package: its text helpers (escaping, the parameter record,
// the mail and phone texts for the host, pictogram runs, URL directories).
#include <cstring>

#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "generation.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_winquery.h"

namespace {

// ---- Mail references ------------------------------------------------------------------------

constexpr int32_t kLabel_To = 1;
constexpr int32_t kLabel_Subject = 2;
constexpr int32_t kLabel_Body = 3;
constexpr int32_t kLabel_Phone = 4;

// The set of a decoded field's bytes. The kernel writes a link's own
// characters into a mail reference as UTF-8 escapes, whatever the page's
// set; the escapes an author wrote (and a form's values) are bytes of the
// page's set. Bytes that are no UTF-8 cannot be a UTF-8 page's, nor those
// of a page in plain ASCII: the handset takes them as its own Shift_JIS. -1
// for ASCII, which needs nothing.
// A field cut at the end of its room may end inside a character.
int32_t FieldCharSet(const char* text, int32_t length, bool cut, int32_t pageCharSet)
{
    bool wide = false;
    bool utf8 = true;
    for (int32_t at = 0; at < length;) {
        const int32_t n = CharSet_CharByteLength(text + at, length - at, TOVA_CHARSET_UTF_8);
        if (n <= 0) {
            // A malformed sequence, or one that runs past the end (0).
            wide = true;
            utf8 = n == 0 && cut;
            break;
        }
        wide = wide || uint8_t(text[at]) >= 0x80;
        at += n;
    }
    // A page that shifts through escape sequences writes its Japanese in
    // bytes below 0x80.
    if (!wide)
        return CharSet_UsesEscapes(pageCharSet) && std::memchr(text, 0x1B, size_t(length)) ? pageCharSet : -1;
    if (utf8)
        return TOVA_CHARSET_UTF_8;
    if (pageCharSet < 0 || pageCharSet == TOVA_CHARSET_US_ASCII ||
        CharSetInfo_GetLangSet(pageCharSet) == TOVA_I18N_LANGSET_UNIVERSAL)
        return TOVA_CHARSET_SHIFT_JIS;
    return pageCharSet;
}

// The field in place as the host's Shift_JIS (at most `capacity` - 1 bytes,
// ending on a whole character); false when memory ran out.
bool FieldToShiftJIS(char* field, int32_t capacity, int32_t pageCharSet)
{
    const int32_t length = int32_t(std::strlen(field));
    const int32_t source = FieldCharSet(field, length, length + 1 >= capacity, pageCharSet);
    if (source < 0 || source == TOVA_CHARSET_SHIFT_JIS)
        return true;
    const TString converted = TBrowser_NewConvertedString(field, length, source, TOVA_CHARSET_SHIFT_JIS);
    if (!converted)
        return false;
    const int32_t made = TString_Length(converted);
    const int32_t copied = made < capacity - 1 ? made : capacity - 1;
    std::memcpy(field, tova_std_vhandle_lock(converted), size_t(copied));
    tova_std_vhandle_unlock(converted);
    tova_std_vhandle_free(converted);
    field[copied] = 0;
    field[BrekMail_CutLength(field, copied)] = 0;
    return true;
}

}  // namespace

// ---- Joined request bodies ---------------------------------------------------------------------

int32_t BREKUtil_JoinPostData_BREK07(TPostData* first, TPostData* second)
{
    if (!first || !second || first == second || first->fRefCount != 1 ||
        TPostData_Encoding(first) != TOVA_CONTENT_POST_URLENCODED ||
        TPostData_Encoding(second) != TOVA_CONTENT_POST_URLENCODED)
        return 0;
    if (TPostData_Type(first) == TOVA_POSTDATA_TYPE_ONDEMAND && TPostData_Type(second) == TOVA_POSTDATA_TYPE_ONDEMAND)
        return TPostData_AppendItems(first, second) == TOVA_E_OK ? 1 : 0;
    tova_vhandle texts[2] = {tova_vhandle_nil, tova_vhandle_nil};
    int32_t lengths[2] = {0, 0};
    bool joined = TPostData_MakeData(first, &texts[0], &lengths[0]) == TOVA_E_OK &&
                  TPostData_MakeData(second, &texts[1], &lengths[1]) == TOVA_E_OK &&
                  lengths[0] < INT32_MAX - 1 - lengths[1];
    if (joined) {
        char* both = static_cast<char*>(tova_std_memory_alloc(lengths[0] + 1 + lengths[1]));
        joined = both != nullptr;
        if (joined) {
            TovaLocked<const char, tova_vhandle> a(texts[0]);
            TovaLocked<const char, tova_vhandle> b(texts[1]);
            std::memcpy(both, a.get(), size_t(lengths[0]));
            both[lengths[0]] = '&';
            std::memcpy(both + lengths[0] + 1, b.get(), size_t(lengths[1]));
        }
        joined = joined && TPostData_ReplaceWithActual(first, both, lengths[0] + 1 + lengths[1]) == TOVA_E_OK;
        if (both)
            tova_std_memory_free(both);
    }
    for (tova_vhandle text : texts)
        if (text)
            tova_std_vhandle_free(text);
    return joined ? 1 : 0;
}

int32_t BREKUtil_JoinPostData(TPostData* first, TPostData* second)
{
    if (Kernel_Generation().fPostDataJoinRendered)
        return BREKUtil_JoinPostData_BREK07(first, second);
    if (!first || !second || first->fRefCount != 1 || TPostData_Encoding(first) != TPostData_Encoding(second) ||
        TPostData_Type(first) != TOVA_POSTDATA_TYPE_ONDEMAND || TPostData_Type(second) != TOVA_POSTDATA_TYPE_ONDEMAND)
        return 0;
    return TPostData_AppendItems(first, second) == TOVA_E_OK ? 1 : 0;
}

// ---- The parameter record ---------------------------------------------------------------------

int32_t BREKLcPrmHld_Serialize(const TBrekParamRecord* record, uint8_t* out, int32_t capacity)
{
    if (!record || record->fTextLength < 0)
        return -1;
    const int32_t total = record->fTextLength + kBrekParamRecord_Overhead;
    if (!out)
        return total;
    if (capacity < total)
        return -1;
    std::memcpy(out, TOVA_BREKLCPRMHLD_SRLZ_MAGIC, TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN);
    uint8_t* at = out + TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN;
    if (record->fTextLength > 0)
        std::memcpy(at, record->fText, size_t(record->fTextLength));
    at += record->fTextLength;
    *at++ = 0;
    const TBrekParamValue* values[] = {&record->fBackground, &record->fLoop, &record->fQuality};
    for (const TBrekParamValue* value : values) {
        const bool present = value->fOffset >= 0;
        tova_put_le32(at, uint32_t(present ? value->fOffset : -1));
        tova_put_le32(at + 4, uint32_t(present ? value->fLength : 0));
        at += 8;
    }
    return total;
}

tova_bool BREKLcPrmHld_Deserialize(const uint8_t* data, int32_t length, TBrekParamRecord* out)
{
    if (!data || !out || length < kBrekParamRecord_Overhead ||
        std::memcmp(data, TOVA_BREKLCPRMHLD_SRLZ_MAGIC, TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN) != 0)
        return tova_false;
    const int32_t textLength = length - kBrekParamRecord_Overhead;
    const uint8_t* text = data + TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN;
    if (text[textLength] != 0)
        return tova_false;
    TBrekParamRecord record{reinterpret_cast<const char*>(text), textLength, {}, {}, {}};
    const uint8_t* at = text + textLength + 1;
    TBrekParamValue* values[] = {&record.fBackground, &record.fLoop, &record.fQuality};
    for (TBrekParamValue* value : values) {
        value->fOffset = int32_t(tova_get_le32(at));
        value->fLength = int32_t(tova_get_le32(at + 4));
        at += 8;
        // A value that does not lie inside the text would read past it.
        if (value->fOffset < -1 || value->fLength < 0 ||
            (value->fOffset >= 0 && value->fLength > textLength - value->fOffset) ||
            (value->fOffset == -1 && value->fLength != 0))
            return tova_false;
    }
    *out = record;
    return tova_true;
}

// ---- Links -------------------------------------------------------------------------------

int32_t TBrowser_BREK_ConvertMailto(const char* url, int32_t length, int32_t charset, int32_t language, char* out,
                                    int32_t capacity)
{
    const TBrekMailLabels labels{UIText_Get(kLabel_To, language), UIText_Get(kLabel_Subject, language),
                                 UIText_Get(kLabel_Body, language)};
    return BrekMail_MakeText(
        url, length, &labels,
        [](char* field, int32_t field_capacity, void* user) {
            return FieldToShiftJIS(field, field_capacity, *static_cast<const int32_t*>(user));
        },
        &charset, out, capacity);
}

int32_t TBrowser_BREK_ConvertTel(const char* url, int32_t length, tova_bool cutQuery, int32_t language, char* out,
                                 int32_t capacity)
{
    return BrekLink_TelText(url, length, cutQuery != 0, UIText_Get(kLabel_Phone, language), out, capacity);
}

// ---- Pictograms ------------------------------------------------------------------------------

int32_t TBrowser_BREK_NextTextRun(const char* text, int32_t length)
{
    int32_t at = 0;
    while (at < length) {
        int32_t width = 1;
        int32_t pictogram = 0;
        (void)Win32GUI_PictogramColor(text + at, length - at, &width, 0, &pictogram);
        if (pictogram)
            break;
        at += width > 0 && at + width <= length ? width : 1;
    }
    return at;
}

tova_bool TBrowser_BREK_NextPictogram(const char* text, int32_t length, int32_t* out_code, uint32_t* out_colour)
{
    int32_t width = 1;
    int32_t pictogram = 0;
    const TColor colour = text ? Win32GUI_PictogramColor(text, length, &width, 0, &pictogram) : 0;
    if (!pictogram)
        return tova_false;
    *out_code = int32_t(uint8_t(text[0])) << 8 | uint8_t(text[1]);
    *out_colour = colour & 0x00FFFFFFu;
    return tova_true;
}

// ---- URL directories ------------------------------------------------------------------------

int32_t TBrowser_BREK_SameDirectory(const char* base, int32_t baseLength, const char* url, int32_t urlLength)
{
    if (!base || !url)
        return 0;
    // The base's directory ends at its last '/' before a query or fragment.
    int32_t end = baseLength;
    for (int32_t i = 0; i < baseLength; ++i)
        if (base[i] == '?' || base[i] == '#') {
            end = i;
            break;
        }
    int32_t directory = end;
    while (directory > 0 && base[directory - 1] != '/')
        --directory;
    // The scheme and host ("http://host/") compare without case, the path as it stands.
    int32_t host = 0;
    int32_t slashes = 0;
    for (; host < directory && slashes < 3; ++host)
        slashes += base[host] == '/';
    if (slashes < 3 || urlLength < directory)
        return 0;
    for (int32_t i = 0; i < directory; ++i)
        if (i < host ? (base[i] | 0x20) != (url[i] | 0x20) : base[i] != url[i])
            return 0;
    // A file of the same directory, not one below it.
    for (int32_t i = directory; i < urlLength && url[i] != '?' && url[i] != '#'; ++i)
        if (url[i] == '/')
            return 0;
    return 1;
}
