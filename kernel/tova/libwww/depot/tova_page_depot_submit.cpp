// Page depot: sending a form.
#include "tova/libwww/depot/tova_page_depot_submit.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libplate/pltypes.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

using FilePathProc = int32_t (*)(TPageDepot* depot, const char* path, int32_t length);
using FileUploadProc = int32_t (*)(TPageDepot* depot, TPostData* data, TString name, TString path);

// Bits of the flag word that TPageDepot_SubmitForm hands to TContentRequest_InitWithURL; the two
// user bits exclude each other there, and one of them is set for each submission.
constexpr uint32_t kRequestPost = 0x200;
constexpr uint32_t kRequestByUser = 0x2000;
constexpr uint32_t kRequestNotByUser = 0x40000;
constexpr int32_t kErrorRequiredEmpty = 9;
// The no-break space as a single byte; in UTF-8 the same character is the pair C2 A0, which is
// tested separately.
constexpr uint8_t kNoBreakSpace = 0xA0;
// Bytes by which ISO-2022 text switches sets. They are looked for only when the target set is an
// ISO-2022 one, and then pass through without conversion.
constexpr uint8_t kEscape = 0x1B, kShiftOut = 0x0E, kShiftIn = 0x0F;

// Gives nil when the depot, its pane or the pane's parts are missing, so callers test one result
// instead of the whole chain.
TNetDoc* CurrentNetDoc(TPageDepot* depot)
{
    TBrowserPane* pane = depot ? depot->fPane : nullptr;
    return pane && pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr;
}

// A set the table does not know counts as not ISO-2022.
bool IsISO2022(int32_t charset)
{
    const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
    return info && TCharSetInfo_DoesUseISO2022(info);
}

// The groups for which a no-break space is copied or converted as a character; for targets in
// other groups TPageDepot_ConvertFormTextByChar writes one byte instead.
bool WesternOrUnicode(int32_t group) { return group == TOVA_I18N_LANGSET_WESTERN || group == TOVA_I18N_LANGSET_UNIVERSAL; }

// How many bytes the character at `at` takes in the set.
int32_t CharLength(const uint8_t* text, int32_t at, int32_t length, int32_t charset)
{
    // Needs at < length. The result is at least 1 and never reaches past the end, so loops that
    // step by it go forward and stop exactly at length.
    const uint8_t b = text[at];
    if (b < 0x80) return 1;
    int32_t n = 1;
    if (charset == TOVA_CHARSET_UTF_8) {
        // Judged by the lead byte alone: E3 gives 3, C2 gives 2. A continuation byte met on its
        // own, such as A0, falls below C0 and counts as one character.
        n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    } else if (const TCharSetInfo* info = CharSetInfo_IDToInfo(charset); info && info->fMaxBytes >= 2) {
        // Two bytes count as one character only when both fit their class. A lead byte without a
        // fitting trail is taken alone, so the byte after it is still examined by itself.
        const bool lead = CharSet_ByteIs(b, info->fLeadClass);
        const bool trail = at + 1 < length && CharSet_ByteIs(text[at + 1], info->fTrailClass);
        n = lead && trail ? 2 : 1;
        // EUC's third plane carries a second lead byte.
        if (n == 2 && b == 0x8F && info->fMaxBytes >= 3) n = 3;
    }
    // A character cut off by the end of the text is shortened to what is left: E3 81 at the very
    // end gives 2, not 3.
    return at + n <= length ? n : length - at;
}

// An empty run succeeds without touching the output, so callers need not test for text between two
// special characters. With equal sets the bytes are copied unchanged.
bool AppendConverted(TString out, TStringCookie* cookie, const uint8_t* text, int32_t length, int32_t from, int32_t to)
{
    if (length <= 0) return true;
    if (from == to) return TStringCookie_AppendSS(out, cookie, reinterpret_cast<const char*>(text), length);
    return TStringCookie_AppendConvertedSS(out, cookie, reinterpret_cast<const char*>(text), length, to, from, nullptr);
}

}  // namespace

// Cuts the text at no-break spaces and ISO-2022 control bytes: the run before each is converted in
// one piece, then the special character is written by its own rule. For UTF-8 "a", C2 A0, "b" the
// cut comes at 1, the run "a" goes out, the space follows, and run becomes 3 for the closing "b".
// The caller owns the result; nil means that memory or a conversion failed.
TString TPageDepot_ConvertFormTextByChar(const uint8_t* text, int32_t length, int32_t from, int32_t to,
                                         uint32_t options)
{
    TString out = String_NewSS("", 0);
    if (!out) return out;
    TStringCookie cookie;
    TStringCookie_Open(out, &cookie);
    const bool iso2022 = IsISO2022(to);
    const int32_t to_group = CharSetInfo_GetLangSet(to);
    bool ok = true;
    int32_t run = 0;
    for (int32_t at = 0; ok && at < length;) {
        const int32_t n = CharLength(text, at, length, from);
        const uint8_t b = text[at];
        // The test for one byte matters: in a double-byte set A0 may be the second half of a
        // character, and cutting there would split it.
        const bool single = n == 1 && (b == kNoBreakSpace || (iso2022 && (b == kEscape || b == kShiftOut || b == kShiftIn)));
        const bool utf8 = n == 2 && from == TOVA_CHARSET_UTF_8 && b == 0xC2 && text[at + 1] == kNoBreakSpace;
        if (!single && !utf8) {
            at += n;
            continue;
        }
        // The pending run has to go out before the special character, or the order of the text
        // would change.
        ok = AppendConverted(out, &cookie, text + run, at - run, from, to);
        const bool keep = (options & TOVA_SUBMIT_KEEP_NBSP) != 0;
        // ISO-2022 control bytes are appended raw, since a conversion could drop or reinterpret
        // them.
        if (ok && single && b != kNoBreakSpace) {
            ok = TStringCookie_AppendChar(out, &cookie, b);
        } else if (ok && !WesternOrUnicode(to_group)) {
            ok = TStringCookie_AppendChar(out, &cookie, keep ? kNoBreakSpace : ' ');
        } else if (ok && from == to) {
            ok = keep ? TStringCookie_AppendSS(out, &cookie, reinterpret_cast<const char*>(text + at), n)
                      : TStringCookie_AppendChar(out, &cookie, ' ');
        } else if (ok) {
            // A0 is the no-break space of ISO-8859-1, so converting that one byte yields the
            // target set's own form of it, for example C2 A0 in UTF-8.
            const uint8_t latin = kNoBreakSpace;
            ok = AppendConverted(out, &cookie, &latin, 1, TOVA_CHARSET_ISO_8859_1, to);
        }
        at += n;
        // The next run begins after the special character, which has already been written.
        run = at;
    }
    // What follows the last special character, or the whole text when there was none.
    if (ok) ok = AppendConverted(out, &cookie, text + run, length - run, from, to);
    (void)TStringCookie_Close(out, &cookie);
    if (!ok) {
        // A partly converted text is not returned: after a failure the caller gets nil, not a
        // shortened value.
        tova_std_vhandle_free(out);
        return tova_vhandle_nil;
    }
    return out;
}

namespace {

// The name must not be nil, as it is locked without a test; a nil value is sent as an empty one.
// Both strings stay locked until the append has returned, because the pointers are valid only
// while they are.
bool AppendPair(TPostData* data, TString name, TString value, bool secret = false)
{
    const auto* n = static_cast<const char*>(tova_std_vhandle_lock(name));
    const auto* v = value ? static_cast<const char*>(tova_std_vhandle_lock(value)) : "";
    const auto append = secret ? TPostData_AppendSecretData : TPostData_AppendData;
    const int32_t made = append(data, n, TString_Length(name), v, value ? TString_Length(value) : 0);
    if (value) tova_std_vhandle_unlock(value);
    tova_std_vhandle_unlock(name);
    return made == TOVA_E_OK;
}

// The pair name and the value converted with the option word; false to stop.
// A secret value (a password's) is sent as it is but never shown in a log.
bool AddValue(TPageDepot* depot, TPostData* data, TString name, TString value, int32_t charset, int32_t index,
              bool secret = false)
{
    // The index selects the option word for names, fixed values or typed text. A nil value becomes
    // an empty string, so that a nil result here means failure only.
    const TString converted = value ? TPageDepot_ConvertFormText(depot, value, charset, TPageDepot_SubmitOptions(depot, index))
                                    : String_NewSS("", 0);
    if (!converted) return false;
    const bool added = AppendPair(data, name, converted, secret);
    tova_std_vhandle_free(converted);
    return added;
}

// The kinds whose value is text held by the control; TPageDepot_ValidateInputValue checks these
// and lets the others through.
bool IsTextKind(int32_t type)
{
    return type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE ||
           type == TOVA_PAGEINPUT_TEXTAREA;
}

// The control's text, a new string; nil when it gives none.
TString ControlText(TPageDepot* depot, void* control, int32_t property, int32_t charset)
{
    // One attribute record carries both question and answer: the code says what is wanted,
    // fValue[1] the set to give it in.
    TPWSAttribute value{};
    value.fCode = property;
    value.fValue[1] = charset;
    char* answer = depot->fPane && TBrowserPane_AWSGetControlValue(depot->fPane, control, &value)
                       ? TPWSAttribute_Text(&value)
                       : nullptr;
    if (!answer) return tova_vhandle_nil;
    const TString text = String_NewSS(answer, int32_t(std::strlen(answer)));
    // The control's answer belongs to this function once taken, so it is freed here whether or not
    // the string could be made.
    tova_std_memory_free(answer);
    return text;
}

// Works on a fresh copy of the record and writes it back. The old fValue handle is freed, so a
// record that a caller read earlier must not have its fValue used after this call. The caller
// keeps ownership of text.
void StoreValue(TPageDepot* depot, tova_pix input, TString text)
{
    TPageInput r = TPageDepot_ReadInput(depot, input);
    const TString copy = String_NewTS(text);
    if (!copy) return;  // the record keeps what it had; what is sent is unchanged
    if (r.fValue) tova_std_vhandle_free(r.fValue);
    r.fValue = copy;
    TPageDepot_WriteInput(depot, input, r);
}

}  // namespace

// Asks the select's control, not the option's record, whether option number index is selected. An
// unselected option, or one with neither value nor text, adds nothing and still counts as success;
// 0 means the control gave no answer or the pair could not be added.
int32_t TPageDepot_AddSelectedOption(TPageDepot* depot, tova_pix option, int32_t index, const TPageInput* select,
                                     TString name, int32_t charset, TPostData* data)
{
    const TPageInput record = TPageDepot_ReadInput(depot, option);
    TPWSAttribute value{};
    value.fCode = PWS_ATTR_OPTION_SELECTED;
    value.fValue[1] = index;
    if (!TBrowserPane_AWSGetControlValue(depot->fPane, select->fHostWidget, &value)) return 0;
    // An option without a value of its own sends the text it shows.
    const TString sent = record.fValue ? record.fValue : record.fOptionText;
    if (value.fValue[0] && sent && !AddValue(depot, data, name, sent, charset, TOVA_SUBMIT_OPTION_VALUES)) return 0;
    return 1;
}

namespace {

// Every selected option of the select, options inside option groups
// included, in document order.
bool AddSelectedOptions(TPageDepot* depot, tova_pix select, const TPageInput* owner, TString name, int32_t charset,
                        TPostData* data)
{
    // The same n picks the option from the tree and is the index asked of the control, so both
    // must count options in the same order. Several selected options give several pairs of the
    // same name.
    for (int32_t n = 0;; ++n) {
        const tova_pix at = TPageDepot_NthOption(depot, select, tova_pix_nil, n);
        if (!at) return true;
        if (!TPageDepot_AddSelectedOption(depot, at, n, owner, name, charset, data)) return false;
    }
}

// The chosen file's bytes, as the control read them, appended as a file part
// named `name` and shown as `shown`; false when the control gives none for a
// file that was chosen. A field where no file was chosen sends an empty part,
// whether or not its control keeps file bytes at all (the toolkit's does not).
bool AppendControlFile(TPageDepot* depot, void* control, TString name, TString shown, bool chosen, TPostData* data)
{
    TPWSAttribute value{};
    value.fCode = PWS_ATTR_FILE_DATA;
    const bool answered = depot->fPane && TBrowserPane_AWSGetControlValue(depot->fPane, control, &value);
    char* bytes = answered ? TPWSAttribute_Text(&value) : nullptr;
    // The byte count comes separately from the pointer, as file contents may hold zero bytes and
    // cannot be measured as a string.
    const auto length = answered ? int32_t(value.fValue[1]) : 0;
    // Without an answer length is 0 and bytes is nil: that passes when no file was chosen and
    // fails when one was. An answer of 5 bytes without a pointer fails too, while an answered
    // empty file passes.
    const bool ok = (answered || !chosen) && length >= 0 && (bytes || length == 0);
    bool appended = false;
    if (ok) {
        // The control's type for the file, when it knows one; the post data
        // send octet-stream for none.
        const TString type = ControlText(depot, control, PWS_ATTR_SECOND_TEXT, 0);
        const auto* t = type ? static_cast<const char*>(tova_std_vhandle_lock(type)) : "";
        const auto* n = static_cast<const char*>(tova_std_vhandle_lock(name));
        const auto* f = static_cast<const char*>(tova_std_vhandle_lock(shown));
        appended = TPostData_AppendFileContents(data, n, TString_Length(name), f, TString_Length(shown), t,
                                                type ? TString_Length(type) : 0, bytes, length) ==
                   TOVA_E_OK;
        tova_std_vhandle_unlock(shown);
        tova_std_vhandle_unlock(name);
        if (type) {
            tova_std_vhandle_unlock(type);
            tova_std_vhandle_free(type);
        }
    }
    // Freed on the failing path as well, since the control may have given bytes together with a
    // length that was refused.
    if (bytes) tova_std_memory_free(bytes);
    return appended;
}

// The file's own name in what the control shows: what follows the last
// folder separator, read character by character (a trail byte that looks
// like a separator cuts nothing). The user's folders are not the server's
// business. Nil without memory.
TString FileNameOf(TString text, int32_t charset)
{
    // start moves behind each separator met, so the last one wins: in "/home/u/a.txt" it goes 1,
    // 6, 8 and leaves "a.txt". Text without a separator is kept whole, and one that ends in a
    // separator gives an empty name.
    const auto* bytes = static_cast<const uint8_t*>(tova_std_vhandle_lock(text));
    const int32_t length = TString_Length(text);
    int32_t start = 0;
    for (int32_t at = 0; at < length;) {
        const int32_t n = CharLength(bytes, at, length, charset);
        if (n == 1 && (bytes[at] == '/' || bytes[at] == '\\')) start = at + 1;
        at += n;
    }
    const TString name = String_NewSS(reinterpret_cast<const char*>(bytes) + start, length - start);
    tova_std_vhandle_unlock(text);
    return name;
}

// Two strings are at work: path, fetched here, is where the file lies, while text is what the
// control shows and supplies the name sent. An empty path means no file was chosen and is no
// error; a nil one fails the whole form.
bool AddFile(TPageDepot* depot, const TPageInput* record, tova_pix input, TString name, TString text, int32_t charset,
             int32_t encoding, TPostData* data)
{
    const TString path = ControlText(depot, record->fHostWidget, PWS_ATTR_PATH, record->fCharset);
    if (!path) return false;
    StoreValue(depot, input, path);
    bool ok = true;
    // Cut before converting, and in the document's set, which is also the set
    // TPageDepot_ConvertFormText converts from.
    const TString file_name = FileNameOf(text, TPageDepot_DocumentCharset(depot, 1));
    const TString shown = file_name ? TPageDepot_ConvertFormText(depot, file_name, charset,
                                                                 TPageDepot_SubmitOptions(depot, TOVA_SUBMIT_OPTION_TYPED))
                                    : tova_vhandle_nil;
    if (file_name) tova_std_vhandle_free(file_name);
    if (!shown) {
        ok = false;
    } else if (encoding != TOVA_FORM_ENCODING_MULTIPART) {
        // Without multipart encoding only the file's name is sent, as an ordinary pair; its
        // contents are not read.
        ok = AppendPair(data, name, shown);
    } else {
        // The class may supply an upload procedure that works from the path. It is used only if
        // the class's path check accepts the path; otherwise the bytes the control holds are sent.
        const auto upload = depot->fClass ? reinterpret_cast<FileUploadProc>(depot->fClass->fFormProcs[1]) : nullptr;
        const auto* p = static_cast<const char*>(tova_std_vhandle_lock(path));
        const bool hooked = upload && TPageDepot_CheckFilePath(depot, p, TString_Length(path));
        tova_std_vhandle_unlock(path);
        ok = hooked ? upload(depot, data, name, path) != 0
                    : AppendControlFile(depot, record->fHostWidget, name, shown, TString_Length(path) > 0, data);
    }
    if (shown) tova_std_vhandle_free(shown);
    tova_std_vhandle_free(path);
    return ok;
}

}  // namespace

// The index is one of the TOVA_SUBMIT_OPTION_ values. With 0 returned, TOVA_SUBMIT_KEEP_NBSP is
// off in the conversions that take their options from here.
uint32_t TPageDepot_SubmitOptions(TPageDepot* depot, int32_t index)
{
    (void)depot;
    (void)index;
    // The net document keeps no submission options of its own yet: every
    // no-break space is sent as the set can take a plain one.
    return 0;
}

// No depot, class or procedure means no: a path is refused unless the class's own check accepts
// it.
int32_t TPageDepot_CheckFilePath(TPageDepot* depot, const char* path, int32_t length)
{
    const auto check = depot && depot->fClass ? reinterpret_cast<FilePathProc>(depot->fClass->fFormProcs[0]) : nullptr;
    return check ? check(depot, path, length) : 0;
}

// Chooses the cheapest way that keeps the text right: a plain copy, one conversion of the whole,
// or the conversion by character when a special byte is present. The result is a new string the
// caller frees, nil on failure.
TString TPageDepot_ConvertFormTextSS(const char* text, int32_t length, int32_t from, int32_t to, uint32_t options)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text ? text : "");
    const int32_t from_group = CharSetInfo_GetLangSet(from);
    bool special = false;
    // A byte scan that does not look at character bounds, so A0 as a trail byte also sets special.
    // That costs only the slower way, where TPageDepot_ConvertFormTextByChar finds the real
    // bounds.
    if (from_group != TOVA_I18N_LANGSET_ANON && !WesternOrUnicode(from_group)) {
        const bool iso2022 = IsISO2022(to);
        for (int32_t i = 0; i < length && !special; ++i)
            special = bytes[i] == kNoBreakSpace || (iso2022 && (bytes[i] == kEscape || bytes[i] == kShiftOut || bytes[i] == kShiftIn));
    } else if (from == TOVA_CHARSET_UTF_8) {
        // Stops one short of the end because two bytes are read; the single byte A0 is not looked
        // for in UTF-8, where it can be part of other characters.
        for (int32_t i = 0; i + 1 < length && !special; ++i) special = bytes[i] == 0xC2 && bytes[i + 1] == kNoBreakSpace;
    }
    TovaMemoryFromScope scope(TOVA_MEMFROM_TPAGEDEPOT);
    // Text from the ANON group is copied as it is. Equal sets alone are not enough for a copy,
    // since a no-break space may still have to be replaced.
    if (from_group == TOVA_I18N_LANGSET_ANON || (from == to && !special)) return String_NewSS(text ? text : "", length);
    // A form goes in UTF-8 for every Unicode set, character by character too:
    // a form's bytes are never UTF-16.
    if (CharSetInfo_GetLangSet(to) == TOVA_I18N_LANGSET_UNIVERSAL) to = TOVA_CHARSET_UTF_8;
    if (special) return TPageDepot_ConvertFormTextByChar(bytes, length, from, to, options);
    TString out = String_NewSS("", 0);
    if (!out) return out;
    TStringCookie cookie;
    TStringCookie_Open(out, &cookie);
    const bool ok = AppendConverted(out, &cookie, bytes, length, from, to);
    (void)TStringCookie_Close(out, &cookie);
    if (!ok) {
        tova_std_vhandle_free(out);
        return tova_vhandle_nil;
    }
    return out;
}

// The source set is the document's, whatever the text's origin. Nil text gives an empty string, so
// a nil result means failure.
TString TPageDepot_ConvertFormText(TPageDepot* depot, TString text, int32_t to, uint32_t options)
{
    const int32_t from = TPageDepot_DocumentCharset(depot, 1);
    const auto* bytes = text ? static_cast<const char*>(tova_std_vhandle_lock(text)) : "";
    const TString out = TPageDepot_ConvertFormTextSS(bytes, text ? TString_Length(text) : 0, from, to, options);
    if (text) tova_std_vhandle_unlock(text);
    return out;
}

// Returns 1 when the value may be sent. The required test comes first; an empty value that passes
// it skips the mask, so an optional field with a format can be left blank. The result does not
// depend on a browser being there, only the notice does.
int32_t TPageDepot_ValidateInputValue(TPageDepot* depot, const TPageInput* record, TString text)
{
    if (!IsTextKind(record->fInputType)) return 1;
    const bool empty = !text || TString_Length(text) == 0;
    TBrowserPane* pane = depot->fPane;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if ((record->fInputFlag & TOVA_PAGEINPUT_FLAG_REQUIRED) && empty) {
        if (browser) (void)TBrowser_PostErrorNotice(browser, 2, pane, kErrorRequiredEmpty, 0, 0);
        return 0;
    }
    const int32_t mask_length = record->fInputFormat ? TString_Length(record->fInputFormat) : 0;
    if (mask_length <= 0 || empty) return 1;
    const auto* mask = static_cast<const char*>(tova_std_vhandle_lock(record->fInputFormat));
    // The class decides whether the mask is matched byte by byte or by characters of the record's
    // set.
    const bool bytes = depot->fClass && depot->fClass->fInputFormatBytes;
    const bool matches = (bytes ? WWWUtil_CheckInputFormatBytes(text, mask, mask_length)
                                : WWWUtil_CheckInputFormat(text, mask, mask_length, record->fCharset)) != 0;
    if (!matches && browser) {
        // The notice gets copies of the mask and of what was entered, both zero-ended.
        const auto* entered = static_cast<const char*>(tova_std_vhandle_lock(text));
        (void)TBrowser_PostFormCheck(browser, pane, mask, entered);
        tova_std_vhandle_unlock(text);
    }
    // The mask stays locked until here because the notice reads it as well.
    tova_std_vhandle_unlock(record->fInputFormat);
    return matches ? 1 : 0;
}

// Adds two pairs: a submitter named "img" clicked at 12, 7 gives img.x=12 and img.y=7, one without
// a name gives x=12 and y=7. A failure can leave the x pair behind, so the caller has to discard
// the data then.
int32_t TPageDepot_AddImageCoordinates(TPageDepot* depot, TPostData* data, TString name, int32_t x, int32_t y,
                                       int32_t charset)
{
    TString base = tova_vhandle_nil;
    if (name && TString_Length(name) > 0) {
        base = TPageDepot_ConvertFormText(depot, name, charset, TPageDepot_SubmitOptions(depot, TOVA_SUBMIT_OPTION_NAMES));
        if (!base) return 0;
    }
    bool ok = true;
    const struct {
        const char* fSuffix;
        int32_t fValue;
    } pairs[] = {{"x", x}, {"y", y}};
    for (const auto& pair : pairs) {
        // The key is built anew for each pair, because appending the suffix changes the string and
        // base is needed again for y.
        TString key = base ? String_NewTS(base) : String_NewSS("", 0);
        TString number = String_NewSS("", 0);
        ok = key && number;
        if (ok && base) ok = TString_AppendCS(key, ".");
        if (ok) ok = TString_AppendCS(key, pair.fSuffix);
        if (ok) {
            TStringCookie cookie;
            TStringCookie_Open(number, &cookie);
            ok = TStringCookie_AppendInt(number, &cookie, pair.fValue);
            (void)TStringCookie_Close(number, &cookie);
        }
        if (ok) ok = AppendPair(data, key, number);
        // Either string may be missing when the other could not be made, so each is tested before
        // it is freed.
        if (key) tova_std_vhandle_free(key);
        if (number) tova_std_vhandle_free(number);
        if (!ok) break;
    }
    if (base) tova_std_vhandle_free(base);
    return ok ? 1 : 0;
}

// 1 also covers controls that have nothing to send, such as one without a name or an unchecked
// box; 0 stops the whole form. Submit buttons and hidden inputs send the record's value, while
// text fields and selects need their control and are left out without one.
int32_t TPageDepot_AddInputToFormData(TPageDepot* depot, const TPageInput* record, tova_pix input, int32_t charset,
                                      int32_t encoding, TPostData* data)
{
    const int32_t type = record->fInputType;
    if (!record->fName || TString_Length(record->fName) == 0) return 1;
    const TString name =
        TPageDepot_ConvertFormText(depot, record->fName, charset, TPageDepot_SubmitOptions(depot, TOVA_SUBMIT_OPTION_NAMES));
    if (!name) return 0;
    bool ok = true;
    switch (type) {
    case TOVA_PAGEINPUT_CHECKBOX:
    case TOVA_PAGEINPUT_RADIO: {
        if (!record->fHostWidget) break;
        TPWSAttribute value{};
        value.fCode = PWS_ATTR_CHECKED;
        // Without an answer from the control, the mark kept in the record decides.
        const bool answered = depot->fPane && TBrowserPane_AWSGetControlValue(depot->fPane, record->fHostWidget, &value);
        // The control's mark is what the user sees: the record takes it.
        bool checked = (record->fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) != 0;
        if (answered) {
            checked = value.fValue[0] != 0;
            (void)TPageDepot_SetInputChecked(depot, input, checked ? tova_true : tova_false, TOVA_INPUT_FLAG_VALUE);
        }
        // A checked box whose record holds no value adds no pair.
        if (checked && record->fValue) ok = AddValue(depot, data, name, record->fValue, charset, TOVA_SUBMIT_OPTION_VALUES);
        break;
    }
    case TOVA_PAGEINPUT_SUBMIT:
    case TOVA_PAGEINPUT_HIDDEN:
        if (record->fValue) ok = AddValue(depot, data, name, record->fValue, charset, TOVA_SUBMIT_OPTION_VALUES);
        break;
    case TOVA_PAGEINPUT_TEXT:
    case TOVA_PAGEINPUT_PASSWORD:
    case TOVA_PAGEINPUT_FILE:
    case TOVA_PAGEINPUT_TEXTAREA: {
        if (!record->fHostWidget) break;
        TString text = ControlText(depot, record->fHostWidget, PWS_ATTR_VALUE, record->fCharset);
        if (!text) {
            ok = false;
            break;
        }
        // Checked before anything is stored or added: a refused value leaves the record as it was
        // and stops the submission.
        if (!TPageDepot_ValidateInputValue(depot, record, text)) {
            ok = false;
        } else if (type == TOVA_PAGEINPUT_FILE) {
            ok = AddFile(depot, record, input, name, text, charset, encoding, data);
        } else {
            // The record takes the text as typed, before conversion to the form's set, so it
            // matches what the control shows.
            StoreValue(depot, input, text);
            ok = AddValue(depot, data, name, text, charset, TOVA_SUBMIT_OPTION_TYPED, type == TOVA_PAGEINPUT_PASSWORD);
        }
        tova_std_vhandle_free(text);
        break;
    }
    case TOVA_PAGEINPUT_SELECT:
        if (record->fHostWidget) ok = AddSelectedOptions(depot, input, record, name, charset, data);
        break;
    default:
        break;
    }
    tova_std_vhandle_free(name);
    return ok ? 1 : 0;
}

// Returns data the caller must delete, or nil when memory ran out or a control refused its value.
// One failing control discards all pairs gathered so far, so a form is never sent in part.
TPostData* TPageDepot_BuildFormData(TPageDepot* depot, tova_pix form, tova_pix submitter, int32_t encoding,
                                    tova_bool with_coordinates, int32_t x, int32_t y)
{
    TPostData* data = nullptr;
    {
        TovaMemoryFromScope scope(TOVA_MEMFROM_TPAGEDEPOT);
        data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, encoding);
    }
    if (!data) return nullptr;
    // One set serves all names and values of the form.
    const int32_t charset = TPageDepot_ReadForm(depot, form).fCharset;
    TTree* tree = &depot->fTree;
    // The form's children are its controls in document order; a select's
    // options are its own children and are sent with it.
    for (tova_pix at = TTree_FirstChild(tree, form); at; at = TTree_Next(tree, at)) {
        const TPageInput record = TPageDepot_ReadInput(depot, at);
        if (record.fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED) continue;
        // Of the submit buttons only the one pressed is sent; with a nil submitter none is.
        if (record.fInputType == TOVA_PAGEINPUT_SUBMIT && at != submitter) continue;
        if (!TPageDepot_AddInputToFormData(depot, &record, at, charset, encoding, data)) {
            TPostData_Delete(data);
            return nullptr;
        }
    }
    // The coordinates come after all controls, under the submitter's name if it has one.
    if (with_coordinates) {
        const TString name = submitter ? TPageDepot_ReadInput(depot, submitter).fName : tova_vhandle_nil;
        if (!TPageDepot_AddImageCoordinates(depot, data, name, x, y, charset)) {
            TPostData_Delete(data);
            return nullptr;
        }
    }
    return data;
}

// Sets out_url to nil first, so that the caller can test it after a failure. On success the caller
// holds a reference to the URL and must release it.
int32_t TPageDepot_FormActionURL(TPageDepot* depot, tova_pix form, TURLString* out_url, int32_t* out_charset)
{
    *out_url = tova_handle_nil;
    TNetDoc* doc = CurrentNetDoc(depot);
    TOVA_ASSERT_MSG(doc != nullptr, "a form sent from a pane without a document");
    const TFixedString action = TPageDepot_ReadForm(depot, form).fAction;
    // The document's own base URL goes before the pane's address. A form without an action passes
    // an empty text, resolved against this base.
    TURLString base = doc && doc->fBaseURL ? TURLString{doc->fBaseURL.fId} : TURLString{TBrowserPane_DocURL(depot->fPane)};
    const int32_t internal = TPageDepot_DocumentCharset(depot, 1);
    const int32_t received = TPageDepot_DocumentCharset(depot, 0);
    const char* text = "";
    int32_t length = 0;
    if (action) {
        // The characters lie TOVA_FIXEDSTRING_TEXT bytes into the locked block; the lock is held
        // until WWWUtil_MakeURL has read them.
        text = static_cast<const char*>(tova_std_handle_lock(action)) + TOVA_FIXEDSTRING_TEXT;
        length = TFixedString_Length(action);
    }
    int32_t result;
    {
        TovaMemoryFromScope scope(TOVA_MEMFROM_TPAGEDEPOT);
        result = WWWUtil_MakeURL(out_url, text, length, internal, received, base,
                                 TBrowser_URLSettings(TBrowserPane_Browser(depot->fPane)), nullptr);
    }
    if (action) tova_std_handle_unlock(action);
    if (out_charset)
        *out_charset = CharSetInfo_GetLangSet(received) == TOVA_I18N_LANGSET_UNIVERSAL ? int32_t(TOVA_CHARSET_UTF_8) : received;
    return result;
}

// After 1 the request is ready and the caller must tidy it; after 0 there is nothing left to tidy,
// as it was either never set up or already tidied here.
int32_t TPageDepot_SubmitForm(TPageDepot* depot, TContentRequest* out_request, tova_pix form, tova_pix submitter,
                              tova_bool with_coordinates, int32_t x, int32_t y, tova_bool not_by_user)
{
    TOVA_ASSERT_MSG(form != tova_pix_nil, "a submission without a form");
    if (!form || !depot->fPane) return 0;
    TURLString action = tova_handle_nil;
    int32_t url_charset = 0;
    if (TPageDepot_FormActionURL(depot, form, &action, &url_charset) != TOVA_E_OK || !action) return 0;
    const TPageForm description = TPageDepot_ReadForm(depot, form);
    TPostData* data = TPageDepot_BuildFormData(depot, form, submitter, description.fEncoding, with_coordinates, x, y);
    if (!data) {
        // The reference from TPageDepot_FormActionURL is still held here and must be given back
        // before leaving.
        TFixedString_AddRefCount(action, -1);
        return 0;
    }
    TBrowserPane* pane = depot->fPane;
    TBrowser* browser = TBrowserPane_Browser(pane);
    const bool post = description.fMethod == TOVA_FORM_METHOD_POST;
    // A query sent by GET stands where the action's fragment and query stood.
    if (TURLString stripped = tova_handle_nil;
        !post && TURLString_StripFragment(action, TBrowser_URLSettings(browser), &stripped) == TOVA_E_OK && stripped) {
        // The old action is released before the stripped one takes its place, so the single
        // release further down fits either case. If stripping fails, the original action stays in
        // use.
        TFixedString_AddRefCount(action, -1);
        action = stripped;
    }
    uint32_t flags = post ? kRequestPost : 0;
    flags |= not_by_user ? kRequestNotByUser : kRequestByUser;
    TContent* current = TBrowser_PaneContent(browser, pane);
    bool ok = TContentRequest_InitWithURL(out_request, TBrowser_ContentClass(browser), flags,
                                          post ? TOVA_CONTENT_METHOD_POST : TOVA_CONTENT_METHOD_GET,
                                          TURLString{TBrowserPane_DocURL(pane)}, action, url_charset,
                                          current) == TOVA_E_OK;
    // Released whether or not the request could be set up; action is not used after this.
    TFixedString_AddRefCount(action, -1);
    if (ok && post) {
        ok = TContentRequest_AttachPostData(out_request, data);
    } else if (ok) {
        // The data replace whatever query and fragment the action had.
        tova_vhandle block = tova_vhandle_nil;
        int32_t length = 0;
        // For GET the pairs are written out as one block, which becomes the query. With q holding
        // cats, an action /find?old=1#top is requested as /find?q=cats when the form is
        // URL-encoded.
        ok = TPostData_MakeData(data, &block, &length) == TOVA_E_OK;
        // The block is locked only when it holds something; an empty form still sets an empty
        // query, so the action's old one does not survive.
        TString query = ok ? String_NewSS(length > 0 ? static_cast<const char*>(tova_std_vhandle_lock(block)) : "", length)
                           : tova_vhandle_nil;
        if (ok && length > 0) tova_std_vhandle_unlock(block);
        if (block) tova_std_vhandle_free(block);
        ok = query && TContentRequest_SetQuery(out_request, query, tova_false);
        if (query) tova_std_vhandle_free(query);
        if (ok) ok = TContentRequest_SetFragment(out_request, nullptr, 0, 0);
    }
    TPostData_Delete(data);
    if (!ok) {
        // Reached also when only a later step failed, so whatever the request already holds is let
        // go here.
        TContentRequest_Tidy(out_request);
        return 0;
    }
    out_request->fFlag |= TOVA_CONTENT_FLAG_FORM;
    return 1;
}

// Sends nothing, and reports nothing to its caller, when the pane, document or form is missing or
// the submission fails.
void TPageDepot_SubmitFormToPane(TPageDepot* depot, tova_pix form, tova_pix submitter, tova_bool with_coordinates,
                                 int32_t x, int32_t y, tova_bool not_by_user, void* event_data,
                                 const TRequestOrigin* origin)
{
    TBrowserPane* pane = depot ? depot->fPane : nullptr;
    TNetDoc* doc = CurrentNetDoc(depot);
    if (!pane || !doc || !form) return;
    const TPageForm description = TPageDepot_ReadForm(depot, form);
    TPageOutline* outline = &doc->fOutline;
    // The form's element must still hang below the outline's root: a form whose element has left
    // the document is not sent.
    if (!description.fElement || !TPageOutline_IsAncestorOf(outline, TTree_Root(&outline->fTree), description.fElement))
        return;
    TContentRequest request;
    // A failed submission leaves the request tidied or never set up, so this return needs no
    // tidying, unlike those after it.
    if (!TPageDepot_SubmitForm(depot, &request, form, submitter, with_coordinates, x, y, not_by_user)) return;
    char* target = nullptr;
    if (const TFixedString name = description.fTarget; name && TFixedString_Length(name) > 0) {
        const int32_t length = TFixedString_Length(name);
        TovaMemoryFromScope scope(TOVA_MEMFROM_TPAGEDEPOT);
        // One byte more than the name, for the closing zero: the pane search takes the target as a
        // plain C string.
        target = static_cast<char*>(tova_std_memory_alloc(length + 1));
        // Without the name the form would land in its own pane, which the
        // page did not ask for: the shortage stops the submission.
        if (!target) {
            TContentRequest_Tidy(&request);
            return;
        }
        std::memcpy(target, static_cast<const char*>(tova_std_handle_lock(name)) + TOVA_FIXEDSTRING_TEXT, size_t(length));
        tova_std_handle_unlock(name);
        target[length] = 0;
    }
    // Three ways: no target name loads into the form's own pane, the name of an existing pane
    // loads there, and a name that matches none is passed on with the request. The pane found may
    // differ from the sender, so both are given.
    if (!target) {
        (void)TBrowserPane_RequestLocation(pane, pane, &request, event_data, origin);
    } else if (TBrowserPane* found = TBrowserWindow_FindTargetPane(pane->fWindow, pane, target)) {
        (void)TBrowserPane_RequestLocation(found, pane, &request, event_data, origin);
    } else {
        (void)TBrowserPane_RequestLocationInTarget(pane, target, 2, &request, event_data);
    }
    if (target) tova_std_memory_free(target);
    // Done after each of the three ways, whatever the request call returned, since its result is
    // ignored.
    TContentRequest_Tidy(&request);
}
