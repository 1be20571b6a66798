// The form data set of a submission: the controls' names and values in the
// form's character set, encoded as a query, a URL-encoded, plain-text or
// multipart body.
#include <cstring>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/token/tova_random.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

namespace {

// Holds 62 characters, the same number TPageForm_NewBoundary passes to tova_random_under, so the
// literal and that 62 have to change together.
constexpr char cTova_bchars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The older handsets' boundary characters: the letters and digits with the
// other characters a boundary may hold, the space last (no boundary ends in it).
constexpr char kOlderBoundaryChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'()+_,-./:=? ";
// sizeof counts the terminating NUL as well, hence the minus one: 62 letters and digits plus 13
// others make the 75 asserted below.
constexpr int32_t kOlderBoundaryCharCount = int32_t(sizeof kOlderBoundaryChars) - 1;
static_assert(kOlderBoundaryCharCount == 75);
constexpr uint8_t kNoBreakSpace = 0xA0, kEscape = 0x1B, kShiftOut = 0x0E, kShiftIn = 0x0F;
constexpr int32_t kFileBlock = 4096;

// Asked about the source set, a yes lets the whole text go to the converter in one call. Asked
// about the target set, a yes means a no-break space is converted instead of copied as a raw byte.
bool IsPlainLangSet(int32_t langset)
{
    return langset == TOVA_I18N_LANGSET_WESTERN || langset == TOVA_I18N_LANGSET_UNIVERSAL;
}
// A stateful set switches its character tables with escape and shift bytes inside the text. A
// charset without an info record counts as not stateful.
bool IsStateful(int32_t charset)
{
    const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
    return info && TCharSetInfo_DoesUseISO2022(info);
}

// "--" and the boundary with its line end, or the network's fixed delimiter line.
bool AppendDelimiter(TString data, TStringEditor* editor, TString boundary)
{
    if (!TStringEditor_InsertCS(data, editor, "--"))
        return false;
    // Without a boundary string the constant goes in as it stands, with no line end added after
    // it. TPageForm_FinishData makes the same choice for the closing delimiter, so one body needs
    // the same boundary argument from its first part to its end.
    if (!boundary)
        return TStringEditor_InsertCS(data, editor, kTova_FormDelimiter) != 0;
    return TStringEditor_InsertTS(data, editor, boundary) && TStringEditor_InsertCS(data, editor, "\r\n");
}

// The string's text locked for the duration of a call.
struct Locked {
    // fText is valid only while the object lives, so a string must not be freed before its Locked
    // has gone out of scope; the callers use inner blocks for this. A nil string gives a null
    // fText and is not unlocked.
    TString fString;
    const char* fText;
    explicit Locked(TString string)
        : fString(string), fText(string ? static_cast<const char*>(tova_std_vhandle_lock(string)) : nullptr)
    {
    }
    ~Locked()
    {
        if (fString)
            tova_std_vhandle_unlock(fString);
    }
    // A copy would unlock the same handle a second time in its destructor.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Appends one stretch of text, converted from one set to the other. Equal sets need no converter
// and the bytes are copied as they are.
bool Append(TString data, TStringEditor* editor, const char* text, int32_t length, int32_t from, int32_t to)
{
    // An empty stretch has to succeed here, because the conversion below takes zero bytes written
    // as a failure. Piecewise conversion passes one whenever a special byte opens the text or
    // follows another.
    if (length == 0)
        return true;
    if (from == to)
        return TStringEditor_InsertSS(data, editor, text, length) != 0;
    int32_t written = 0;
    return TStringEditor_InsertConvertedSS(data, editor, text, length, from, to, &written) && written > 0;
}

// The bytes of the character at `text` in the set, at least 1 while text remains; 0 ends.
int32_t CharLength(const uint8_t* text, int32_t length, int32_t charset)
{
    if (length <= 0 || text[0] == 0)
        return 0;
    // In the universal sets a byte below 0x80 may be just part of a character, so the one-byte
    // shortcut is kept from them and the size is looked up.
    const bool ucs = CharSet_LangSetDefault(TOVA_I18N_LANGSET_UNIVERSAL) == charset || charset >= TOVA_CHARSET_UTF_16BE;
    if (text[0] < 0x80 && !ucs)
        return 1;
    int32_t n = CharSet_CharSize(reinterpret_cast<const char*>(text), length, charset);
    // Only the magnitude of the size is used. It is then cut to what remains, so a two-byte
    // character with one byte left counts as 1 and the caller never steps past the end.
    if (n < 0)
        n = -n;
    return n > length ? length : n;
}

}  // namespace

TString TPageForm_NewBoundary()
{
    char text[TOVA_PAGEFORM_BOUNDARY_LENGTH];
    for (char& c : text)
        c = cTova_bchars[tova_random_under(62)];
    // The array has no terminating NUL, so the length is passed explicitly. The caller owns the
    // new string.
    return String_NewSS(text, TOVA_PAGEFORM_BOUNDARY_LENGTH);
}

TString TPageForm_NewBoundaryOlder()
{
    char text[TOVA_PAGEFORM_BOUNDARY_LENGTH];
    for (int32_t i = 0; i < TOVA_PAGEFORM_BOUNDARY_LENGTH; ++i) {
        // The last position draws from 74 characters, indices 0 to 73, which leaves out the space
        // at index 74.
        const bool last = i == TOVA_PAGEFORM_BOUNDARY_LENGTH - 1;
        text[i] = kOlderBoundaryChars[tova_random_under(last ? kOlderBoundaryCharCount - 1 : kOlderBoundaryCharCount)];
    }
    return String_NewSS(text, TOVA_PAGEFORM_BOUNDARY_LENGTH);
}

TString TPageDepot_NewFormBoundary(const TPageDepot* depot)
{
    return TPageDepot_OlderRules(depot) ? TPageForm_NewBoundaryOlder() : TPageForm_NewBoundary();
}

// A depot without a pane has no document set to report. TPageForm_ConvertText passes this result
// on as the source set.
int32_t TPageDepot_DocumentCharset(TPageDepot* depot)
{
    return depot->fPane ? TBrowserPane_DocCharSet(depot->fPane, 0) : TOVA_CHARSET_NONE;
}

int32_t TPageForm_ConversionMode(TPageDepot*, int32_t)
{
    // The conversion itself never reads the document's word.
    return 0;
}

// Converts the ordinary text in runs and handles no-break spaces, and the escape and shift bytes
// of a stateful target, one at a time between them. The caller owns the result; nil means that an
// allocation or a conversion failed, and the partial output has been freed.
TString TPageForm_ConvertTextPiecewise(const char* text, int32_t length, int32_t from, int32_t to)
{
    const TString out = String_NewSS(nullptr, 0);
    if (!out)
        return tova_vhandle_nil;
    const bool stateful = IsStateful(to);
    const bool plain_target = IsPlainLangSet(CharSetInfo_GetLangSet(to));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    TStringEditor editor;
    TStringEditor_Open(out, &editor);
    bool ok = true;
    // `run` is where the text not yet written begins and `at` is the scan position. For the bytes
    // a, b, 0xA0, c in a single-byte set, the run 0 to 2 is written at the 0xA0, the 0xA0 follows
    // by itself, and run becomes 3 for the c.
    int32_t run = 0, at = 0;
    while (ok && at < length) {
        // Stepping by whole characters keeps a 0xA0 that is the second byte of a double-byte
        // character from being taken for a no-break space. A length of 0 ends the scan, and
        // nothing after that point is written.
        const int32_t n = CharLength(bytes + at, length - at, from);
        if (n == 0)
            break;
        const uint8_t b = bytes[at];
        const bool shift = stateful && (b == kEscape || b == kShiftOut || b == kShiftIn);
        const bool special = n == 1 && (b == kNoBreakSpace || shift);
        if (!special) {
            at += n;
            continue;
        }
        ok = Append(out, &editor, text + run, at - run, from, to);
        if (ok) {
            // Shift bytes pass through untouched, as does the no-break space when the target is
            // neither Western nor universal. Otherwise 0xA0 is read as ISO 8859-1, where it is the
            // no-break space, so a UTF-8 target gets the bytes C2 A0.
            if (shift || !plain_target) {
                ok = TStringEditor_InsertChar(out, &editor, b) != 0;
            } else {
                ok = Append(out, &editor, text + at, 1, TOVA_CHARSET_ISO_8859_1, to);
            }
        }
        at += n;
        run = at;
    }
    // The run still open at the end has not been written by the loop. The editor is closed after
    // it on success and failure alike, before the string is returned or freed.
    ok = ok && Append(out, &editor, text + run, at - run, from, to);
    TStringEditor_Close(out, &editor);
    if (ok)
        return out;
    tova_std_vhandle_free(out);
    return tova_vhandle_nil;
}

// Returns a new string that the caller frees, or nil on failure. Empty input gives an empty
// string, not nil, and callers depend on the difference: an empty value is still sent, while nil
// stops the submission.
TString TPageForm_ConvertTextSS(const char* text, int32_t length, int32_t from, int32_t to)
{
    const int32_t langset = CharSetInfo_GetLangSet(from);
    // A source set with no known language set cannot be converted, so its bytes are copied
    // unchanged, as they are when both sets are the same.
    if (langset < 0 || from == to)
        return String_NewSS(text, length);
    bool special = false;
    // This scan looks at bytes, not characters, so it may also stop at the second byte of a
    // double-byte character. That merely selects the piecewise path, which then decides character
    // by character.
    if (!IsPlainLangSet(langset)) {
        const bool stateful = IsStateful(to);
        for (int32_t i = 0; i < length && !special; ++i) {
            const uint8_t b = uint8_t(text[i]);
            special = b == kNoBreakSpace || (stateful && (b == kEscape || b == kShiftOut || b == kShiftIn));
        }
    }
    if (special)
        return TPageForm_ConvertTextPiecewise(text, length, from, to);
    const TString out = String_NewSS(nullptr, 0);
    if (!out)
        return tova_vhandle_nil;
    TStringEditor editor;
    TStringEditor_Open(out, &editor);
    const bool ok = Append(out, &editor, text, length, from, to);
    TStringEditor_Close(out, &editor);
    if (ok)
        return out;
    tova_std_vhandle_free(out);
    return tova_vhandle_nil;
}

TString TPageForm_ConvertText(TPageDepot* depot, TString text, int32_t to, int32_t)
{
    if (!text)
        return tova_vhandle_nil;
    Locked locked(text);
    // The length comes from strlen, so the text ends at its first NUL. The last parameter is not
    // used.
    return TPageForm_ConvertTextSS(locked.fText, int32_t(std::strlen(locked.fText)),
                                   TPageDepot_DocumentCharset(depot), to);
}

// Writes the text in form URL encoding: "a b&c" becomes "a+b%26c". The text must not be null, and
// on failure whatever was already inserted stays in the editor.
tova_bool TPageForm_AppendEscaped(TString data, TStringEditor* editor, const char* text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        const uint8_t b = *p;
        bool ok;
        if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '*' || b == '-' ||
            b == '.' || b == '_') {
            ok = TStringEditor_InsertChar(data, editor, b);
        } else if (b == ' ') {
            ok = TStringEditor_InsertChar(data, editor, '+');
        } else if (b == '\r' || b == '\n') {
            // Every line end goes as one CR LF pair.
            if (b == '\r' && p[1] == '\n')
                ++p;
            ok = TStringEditor_InsertCS(data, editor, "%0D%0A");
        } else {
            // The high four bits give the first digit and the low four the second: 0xE9 becomes
            // %E9 from indices 14 and 9.
            const char escaped[3] = {'%', kHex[b >> 4], kHex[b & 15]};
            ok = TStringEditor_InsertSS(data, editor, escaped, 3);
        }
        if (!ok)
            return tova_false;
    }
    return tova_true;
}

tova_bool TPageForm_AppendField(TString data, TStringEditor* editor, const char* name, const char* value,
                                int32_t enc_type, TString boundary)
{
    // A field without a name or value is left out and counts as success. An empty value is
    // different: it is written, as "name=" in the URL encoding.
    if (!name || !*name || !value)
        return tova_true;
    switch (enc_type) {
    case TOVA_PAGEFORM_ENC_URLENCODED:
        // Each pair ends in '&', so the data carries one too many until TPageForm_FinishData
        // removes the last.
        return TPageForm_AppendEscaped(data, editor, name) && TStringEditor_InsertChar(data, editor, '=') &&
               TPageForm_AppendEscaped(data, editor, value) && TStringEditor_InsertChar(data, editor, '&');
    case TOVA_PAGEFORM_ENC_TEXTPLAIN:
        return TStringEditor_InsertCS(data, editor, name) && TStringEditor_InsertChar(data, editor, '=') &&
               TStringEditor_InsertCS(data, editor, value) && TStringEditor_InsertCS(data, editor, "\r\n");
    case TOVA_PAGEFORM_ENC_MULTIPART:
        // The empty line after the header separates it from the value, and the CR LF after the
        // value puts the next delimiter at the start of a line.
        return AppendDelimiter(data, editor, boundary) &&
               TStringEditor_InsertCS(data, editor, "Content-Disposition: form-data; name=\"") &&
               TStringEditor_InsertCS(data, editor, name) && TStringEditor_InsertCS(data, editor, "\"\r\n\r\n") &&
               TStringEditor_InsertCS(data, editor, value) && TStringEditor_InsertCS(data, editor, "\r\n");
    default:
        TOVA_ASSERT_MSG(false, "TPageForm_AppendField: unknown encoding");
        return tova_false;
    }
}

// Writes a multipart part whose body is the file's content. Name, file name and path are all
// needed, else nothing is written and the call succeeds; a null content type becomes
// application/octet-stream.
tova_bool TPageForm_AppendFilePart(TString data, TStringEditor* editor, const char* name, const char* file_name,
                                   const char* content_type, const char* path, TString boundary)
{
    if (!name || !file_name || !path)
        return tova_true;
    if (!AppendDelimiter(data, editor, boundary) ||
        !TStringEditor_InsertCS(data, editor, "Content-Disposition: form-data; name=\"") ||
        !TStringEditor_InsertCS(data, editor, name) || !TStringEditor_InsertCS(data, editor, "\"; filename=\"") ||
        !TStringEditor_InsertCS(data, editor, file_name) || !TStringEditor_InsertCS(data, editor, "\"\r\n") ||
        !TStringEditor_InsertCS(data, editor, "Content-Type: ") ||
        !TStringEditor_InsertCS(data, editor, content_type ? content_type : "application/octet-stream") ||
        !TStringEditor_InsertCS(data, editor, "\r\n\r\n"))
        return tova_false;
    const tova_file file = tovaFileOpenPeer(path, TOVA_FILE_MODE_READ);
    // A file that does not open leaves the part with an empty body, and the part still counts as
    // appended.
    if (file != tova_file_nil) {
        const tova_handle buffer = tova_std_handle_alloc(kFileBlock);
        bool ok = buffer != tova_handle_nil;
        if (ok) {
            char* bytes = static_cast<char*>(tova_std_handle_lock(buffer));
            // Blocks go in by their counted length, so NUL bytes in a binary file are kept. A file
            // of 10000 bytes can arrive as 4096, 4096 and 1808; a result of zero or less ends the
            // loop.
            for (int32_t n; ok && (n = tovaFileReadPeer(file, bytes, kFileBlock)) > 0;)
                ok = TStringEditor_InsertSS(data, editor, bytes, n) != 0;
            tova_std_handle_unlock(buffer);
            tova_std_handle_free(buffer);
        }
        tovaFileClosePeer(file);
        if (!ok)
            return tova_false;
    }
    return TStringEditor_InsertCS(data, editor, "\r\n");
}

// Ends the data and returns its length, or -1 on failure. Every path closes the editor, so the
// caller must not insert into it or close it afterwards.
int32_t TPageForm_FinishData(TString data, TStringEditor* editor, int32_t enc_type, TString boundary)
{
    switch (enc_type) {
    case TOVA_PAGEFORM_ENC_URLENCODED: {
        // Closing comes first because it yields the length. For "a=1&b=2&" that is 8; the
        // character at index 7 is removed and 7 is returned. With no fields there is no '&' to
        // remove and the result is 0.
        const int32_t length = TStringEditor_Close(data, editor);
        if (length > 0)
            TString_RemoveRange(data, length - 1, 1);
        return length > 0 ? length - 1 : 0;
    }
    case TOVA_PAGEFORM_ENC_TEXTPLAIN:
        return TStringEditor_Close(data, editor);
    case TOVA_PAGEFORM_ENC_MULTIPART: {
        const bool ok = TStringEditor_InsertCS(data, editor, "--") &&
                        (boundary ? TStringEditor_InsertTS(data, editor, boundary) &&
                                        TStringEditor_InsertCS(data, editor, "--\r\n")
                                  : TStringEditor_InsertCS(data, editor, kTova_FormCloseDelimiter));
        const int32_t length = TStringEditor_Close(data, editor);
        return ok ? length : -1;
    }
    default:
        TOVA_ASSERT_MSG(false, "TPageForm_FinishData: unknown encoding");
        TStringEditor_Close(data, editor);
        return -1;
    }
}

namespace {

void PostNotice(TPageDepot* depot, int32_t reason)
{
    // Without a pane or its browser there is nobody to tell, and the notice is dropped.
    TBrowserPane* pane = depot->fPane;
    if (pane && pane->fBrowser)
        (void)TBrowser_PostLoadError(pane->fBrowser, 1, reason, pane->fWindow, pane, tova_handle_nil, 0);
}

// A text in the control's set as a new string in the submission set.
TString Converted(TString text, int32_t from, int32_t to)
{
    // The text must not be nil, since strlen reads its locked pointer directly. The caller frees
    // the result.
    Locked locked(text);
    return TPageForm_ConvertTextSS(locked.fText, int32_t(std::strlen(locked.fText)), from, to);
}

// The name must already be in the submission set; only the value is converted here.
bool AppendPair(TString data, TStringEditor* editor, TString name, TString value, int32_t from, int32_t to,
                int32_t enc_type, TString boundary)
{
    const TString converted = Converted(value, from, to);
    if (!converted)
        return false;
    bool ok;
    {
        Locked n(name), v(converted);
        ok = TPageForm_AppendField(data, editor, n.fText, v.fText, enc_type, boundary) != 0;
    }
    tova_std_vhandle_free(converted);
    return ok;
}

// The typed text may be sent; false after the user has been told why not.
bool TextAccepted(TPageDepot* depot, const TPageInput& rec, TString text)
{
    // The required check comes before the format check, so an empty required field is reported as
    // missing, not as a mismatch. An empty text in an optional field goes on to the format check.
    if ((rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_REQUIRED) && TString_Length(text) == 0) {
        PostNotice(depot, TOVA_PAGEFORM_ERR_REQUIRED);
        return false;
    }
    const TString format = rec.uControl.uText.fFormat;
    if (!format)
        return true;
    Locked mask(format);
    const int32_t length = int32_t(std::strlen(mask.fText));
    // No format, or an empty one, accepts any text.
    if (length == 0 || WWWUtil_CheckInputFormat(text, mask.fText, length))
        return true;
    TBrowserPane* pane = depot->fPane;
    if (pane && pane->fBrowser) {
        Locked entered(text);
        (void)TBrowser_PostInputFormatMismatch(pane->fBrowser, pane, mask.fText, entered.fText);
    }
    return false;
}

// The field name.x (x without a name) with the decimal coordinate; the name goes unconverted.
bool AppendCoordinate(TString data, TStringEditor* editor, TString name, char axis, int32_t value,
                      int32_t enc_type, TString boundary)
{
    // A field named "pos" with x at 12 is sent as "pos.x" with the value "12", and without a name
    // as "x". If just one of the two strings can be allocated, it is still freed at the end.
    const TString field = String_NewSS(nullptr, 0);
    const TString number = String_NewSS(nullptr, 0);
    bool ok = field && number;
    if (ok) {
        TStringEditor fe, ne;
        TStringEditor_Open(field, &fe);
        ok = (!name || (TStringEditor_InsertTS(field, &fe, name) && TStringEditor_InsertChar(field, &fe, '.'))) &&
             TStringEditor_InsertChar(field, &fe, uint8_t(axis));
        TStringEditor_Close(field, &fe);
        TStringEditor_Open(number, &ne);
        ok = TStringEditor_InsertInt(number, &ne, value) && ok;
        TStringEditor_Close(number, &ne);
    }
    if (ok) {
        Locked f(field), n(number);
        ok = TPageForm_AppendField(data, editor, f.fText, n.fText, enc_type, boundary) != 0;
    }
    if (field)
        tova_std_vhandle_free(field);
    if (number)
        tova_std_vhandle_free(number);
    return ok;
}

}  // namespace

tova_bool TPageForm_AppendOption(TPageDepot* depot, TString data, TStringEditor* editor, tova_pix option,
                                 const TPageInput* select, const char* name, int32_t to_charset, int32_t enc_type,
                                 TString boundary)
{
    TPageInput rec;
    // The select's walk hands over every node below it, so a node that is no option, such as a
    // group, is passed over as a success.
    if (!TPageDepot_ReadPageInput(depot, option, &rec) || rec.uCommon.fInputType != TOVA_PAGEINPUT_OPTION)
        return tova_true;
    TPageInputValue asked{};
    asked.fValueType = TOVA_PAGEINPUT_VALUE_SELECTED;
    // The question carries the option's index in the second word, and the answer comes back in the
    // first, where 1 means selected.
    asked.fWords[1] = TPageOption_Index(depot, option);
    if (!TPageInput_GetValue(depot, option, &asked, tova_false))
        return tova_false;
    if (asked.fWords[0] != 1)
        return tova_true;
    // An option without a value of its own sends its text. The set to convert from is taken from
    // the select's record, not the option's.
    const TString value = rec.uCommon.fValue ? rec.uCommon.fValue : rec.uOption.fText;
    const TString converted = Converted(value, select->uCommon.fCharset, to_charset);
    if (!converted)
        return tova_false;
    bool ok;
    {
        Locked v(converted);
        ok = TPageForm_AppendField(data, editor, name, v.fText, enc_type, boundary) != 0;
    }
    tova_std_vhandle_free(converted);
    return ok ? tova_true : tova_false;
}

// Appends what one control contributes. A control with nothing to send returns success, so the
// submission goes on; false stops it as a whole. Disabled controls and submit buttons that were
// not used are filtered out by TPageForm_BuildData, not here.
tova_bool TPageForm_AppendInput(TPageDepot* depot, TString data, TStringEditor* editor, tova_pix input,
                                int32_t to, int32_t enc_type, TString boundary)
{
    TPageInput rec;
    if (!TPageDepot_ReadPageInput(depot, input, &rec))
        return tova_true;
    const int32_t type = rec.uCommon.fInputType;
    if (!rec.uCommon.fName || TString_Length(rec.uCommon.fName) == 0)
        return tova_true;
    // The last test relies on the order of the type constants: options and all types numbered
    // above them send nothing themselves. Options are reached through their select, and a clicked
    // image's coordinates are added by TPageForm_BuildData.
    if (type == TOVA_PAGEINPUT_RESET || type == TOVA_PAGEINPUT_IMAGE || type == TOVA_PAGEINPUT_BUTTON ||
        type >= TOVA_PAGEINPUT_OPTION)
        return tova_true;
    const int32_t from = rec.uCommon.fCharset;
    const TString name = Converted(rec.uCommon.fName, from, to);
    if (!name)
        return tova_false;
    bool ok = true;
    switch (type) {
    case TOVA_PAGEINPUT_CHECKBOX:
    case TOVA_PAGEINPUT_RADIO: {
        // The current state is held by the control's window, so a checkbox or radio button without
        // one sends nothing.
        if (!rec.uCommon.fWindow)
            break;
        TPageInputValue state{};
        state.fValueType = TOVA_PAGEINPUT_VALUE_CHECKED;
        ok = TPageInput_AskHost(depot, input, &state) != 0;
        if (!ok)
            break;
        const bool checked = state.fWords[0] != 0;
        rec.uCommon.fFlag = checked ? (rec.uCommon.fFlag | TOVA_PAGEINPUT_FLAG_CHECKED)
                                    : (rec.uCommon.fFlag & ~TOVA_PAGEINPUT_FLAG_CHECKED);
        // `rec` is a copy, so the flag just read from the window has to be written back for the
        // depot's record to agree with it.
        TPageDepot_WritePageInput(depot, input, &rec);
        if (checked && rec.uCommon.fValue)
            ok = AppendPair(data, editor, name, rec.uCommon.fValue, from, to, enc_type, boundary);
        break;
    }
    case TOVA_PAGEINPUT_SUBMIT:
    case TOVA_PAGEINPUT_HIDDEN:
        if (rec.uCommon.fValue)
            ok = AppendPair(data, editor, name, rec.uCommon.fValue, from, to, enc_type, boundary);
        break;
    case TOVA_PAGEINPUT_TEXT:
    case TOVA_PAGEINPUT_PASSWORD:
    case TOVA_PAGEINPUT_FILE:
    case TOVA_PAGEINPUT_TEXTAREA: {
        if (!rec.uCommon.fWindow)
            break;
        TPageInputValue typed{};
        typed.fValueType = TOVA_PAGEINPUT_VALUE_TEXT;
        typed.fWords[1] = from;
        // An answer without a string in the first word counts as a failure too. The value is
        // tidied on this path only; on success its string passes to the control's record.
        ok = TPageInput_AskHost(depot, input, &typed) && typed.fWords[0];
        if (!ok) {
            TPageInputValue_Tidy(&typed, tova_false);
            break;
        }
        // The controls keep what was read, even when the submission stops.
        const TString text = TPageInputValue_String(typed.fWords[0]);
        // The record owns its value, so the old string is freed before the new one takes its
        // place, and the write back below keeps the depot from holding the freed handle.
        if (rec.uCommon.fValue)
            tova_std_vhandle_free(rec.uCommon.fValue);
        rec.uCommon.fValue = text;
        TPageDepot_WritePageInput(depot, input, &rec);
        ok = TextAccepted(depot, rec, text);
        if (!ok)
            break;
        // `text` now belongs to the record and is not freed here; only the converted copy is.
        const TString converted = Converted(text, from, to);
        if (!converted) {
            ok = false;
            break;
        }
        // Only a multipart body can carry the file's content. In the other encodings a file
        // control sends its text as an ordinary field.
        if (type == TOVA_PAGEINPUT_FILE && enc_type == TOVA_PAGEFORM_ENC_MULTIPART) {
            TPageInputValue full{};
            full.fValueType = TOVA_PAGEINPUT_VALUE_FILE_FULLPATH;
            if (TPageInput_AskHost(depot, input, &full)) {
                Locked n(name), f(converted), path(TPageInputValue_String(full.fWords[0])), mime(TPageInputValue_String(full.fWords[1]));
                ok = TPageForm_AppendFilePart(data, editor, n.fText, f.fText, mime.fText, path.fText, boundary) != 0;
            } else {
                ok = false;
            }
            // The type is set again so that the tidying goes by the full-path type, whatever the
            // call left in the field. The strings have been unlocked by then, as their Locked
            // objects ended with the block above.
            full.fValueType = TOVA_PAGEINPUT_VALUE_FILE_FULLPATH;
            TPageInputValue_Tidy(&full, tova_false);
        } else {
            Locked n(name), v(converted);
            ok = TPageForm_AppendField(data, editor, n.fText, v.fText, enc_type, boundary) != 0;
        }
        tova_std_vhandle_free(converted);
        break;
    }
    case TOVA_PAGEINPUT_SELECT: {
        if (!rec.uCommon.fWindow)
            break;
        TTree* tree = &depot->fTree;
        Locked n(name);
        // Each selected option adds a pair of its own under the same name, so a multiple selection
        // sends the name several times.
        for (tova_pix pix = TTree_FirstChild(tree, input); pix && ok;) {
            ok = TPageForm_AppendOption(depot, data, editor, pix, &rec, n.fText, to, enc_type, boundary) != 0;
            // Document order through the select's groups.
            if (const tova_pix child = TTree_FirstChild(tree, pix)) {
                pix = child;
                continue;
            }
            // With no child to enter, the walk climbs until a node has a next sibling or the
            // select itself is reached. For a group holding A and B followed by C, the order is
            // group, A, B, C, and the climb from C ends at the select.
            while (pix && pix != input && !TTree_Next(tree, pix))
                pix = TTree_Parent(tree, pix);
            pix = pix && pix != input ? TTree_Next(tree, pix) : tova_pix_nil;
        }
        break;
    }
    default:
        break;
    }
    // The cases leave by break and not by return, so that the converted name is freed here on
    // every path.
    tova_std_vhandle_free(name);
    return ok ? tova_true : tova_false;
}

// Builds the whole data set in the form's accept charset and returns it as a string the caller
// frees. Nil means failure, including a text control that refused its input; a form with nothing
// to send in the URL encoding gives an empty string of length 0.
TString TPageForm_BuildData(TPageDepot* depot, tova_pix form, tova_pix submitter, int32_t enc_type,
                            TString boundary, tova_bool image_click, int32_t x, int32_t y, int32_t* out_length)
{
    TPageForm record;
    if (!TPageDepot_ReadForm(depot, form, &record))
        return tova_vhandle_nil;
    const int32_t to = record.fAcceptCharset;
    const TString data = String_NewSS(nullptr, 0);
    if (!data)
        return tova_vhandle_nil;
    TStringEditor editor;
    TStringEditor_Open(data, &editor);
    TTree* tree = &depot->fTree;
    bool ok = true;
    // The walk covers the form node's immediate children in order. After a failure it runs on
    // without appending anything more.
    for (tova_pix pix = TTree_FirstChild(tree, form); pix; pix = TTree_Next(tree, pix)) {
        TPageInput rec;
        if (!ok || !TPageDepot_ReadPageInput(depot, pix, &rec))
            continue;
        // Of the submit buttons only the one that was used takes part.
        if ((rec.uCommon.fFlag & TOVA_PAGEINPUT_FLAG_DISABLED) ||
            (rec.uCommon.fInputType == TOVA_PAGEINPUT_SUBMIT && pix != submitter))
            continue;
        ok = TPageForm_AppendInput(depot, data, &editor, pix, to, enc_type, boundary) != 0;
    }
    // The coordinates of an image click follow all the controls, wherever the image stands in the
    // form.
    if (ok && image_click) {
        TPageInput clicked;
        const bool named = TPageDepot_ReadPageInput(depot, submitter, &clicked) && clicked.uCommon.fName &&
                           TString_Length(clicked.uCommon.fName) > 0;
        ok = AppendCoordinate(data, &editor, named ? clicked.uCommon.fName : tova_vhandle_nil, 'x', x, enc_type,
                              boundary) &&
             AppendCoordinate(data, &editor, named ? clicked.uCommon.fName : tova_vhandle_nil, 'y', y, enc_type,
                              boundary);
    }
    // The editor is closed exactly once: by TPageForm_FinishData when all went well, even if that
    // call then returns -1, and directly otherwise.
    int32_t length = -1;
    if (ok)
        length = TPageForm_FinishData(data, &editor, enc_type, boundary);
    else
        TStringEditor_Close(data, &editor);
    if (!ok || length < 0) {
        tova_std_vhandle_free(data);
        return tova_vhandle_nil;
    }
    if (out_length)
        *out_length = length;
    return data;
}

}  // namespace tova2
