// Content sniffer: the states from the response's declarations to the decided
// type and character set.
#include "tova/libwww/netdoc/tova_sniffer.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_guess.h"

// The kernel's millisecond clock; a test program without the peer runs without time budget.
extern "C" uint32_t tovaGetTickCountPeer() __attribute__((weak));

namespace {

uint32_t NowMs() { return tovaGetTickCountPeer ? tovaGetTickCountPeer() : 0; }

// The default character set of each language set.
constexpr int32_t kLangSetDefaults[16] = {
    TOVA_CHARSET_ISO_8859_1, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_US_ASCII, 9 /* GB2312 */, 12 /* Big5 */,
    TOVA_CHARSET_US_ASCII,   TOVA_CHARSET_US_ASCII,  TOVA_CHARSET_US_ASCII, TOVA_CHARSET_US_ASCII,
    TOVA_CHARSET_US_ASCII,   TOVA_CHARSET_US_ASCII,  TOVA_CHARSET_US_ASCII, TOVA_CHARSET_US_ASCII,
    TOVA_CHARSET_US_ASCII,   TOVA_CHARSET_US_ASCII,  TOVA_CHARSET_UTF_8,
};

// The data window of each state that examines data, as an index into the limits.
int32_t LimitIndexOfState(int32_t state)
{
    switch (state) {
    case 2: return TOVA_SNIFFER_LIMIT_TEXTTYPE;
    case 3: return TOVA_SNIFFER_LIMIT_MAGIC;
    case 5: return TOVA_SNIFFER_LIMIT_BINARY;
    case 10: return TOVA_SNIFFER_LIMIT_META;
    case 12: return TOVA_SNIFFER_LIMIT_UNIVERSAL;
    case 15: return TOVA_SNIFFER_LIMIT_LANGSET;
    default: return -1;
    }
}

enum class Step { Next, Wait, Done, Fail };

bool IsUnicodeSet(int32_t charset) { return charset >= 0 && CharSetInfo_GetLangSet(charset) == TOVA_I18N_LANGSET_UNIVERSAL; }

// The body as received, locked for the lifetime of one state.
class BodyView {
public:
    explicit BodyView(const TContent* content)
        : fBody(content), fComplete((TContent_CheckDone(content) & TOVA_CONTENT_DONE) != 0)
    {
    }

    bool NoBody() const { return fComplete && fBody.Length() == 0; }
    // The first min(received, limit) bytes, when the state may look at them.
    bool Window(int32_t limit, const char** out_data, int32_t* out_length) const
    {
        if (!fComplete && fBody.Length() < limit)
            return false;
        *out_data = fBody.Bytes();
        *out_length = fBody.Length() < limit ? fBody.Length() : limit;
        return true;
    }
    // True when the window holds all the state will ever see.
    bool WindowFinal(int32_t limit) const { return fComplete || fBody.Length() >= limit; }
    const char* Data() const { return fBody.Bytes(); }
    int32_t Length() const { return fBody.Length(); }
    bool Complete() const { return fComplete; }

private:
    TContentBody fBody;
    bool fComplete;
};

uint32_t TypeFlags(const TContentSniffer* s, int32_t type, uint32_t mask)
{
    return type < 0 ? 0 : MIMEInfo_IDTestFlags(s->fConfig ? s->fConfig->fMIMEInfo : nullptr, type, mask);
}

bool IsText(const TContentSniffer* s, int32_t type) { return TypeFlags(s, type, TOVA_MIMEFLAG_TEXT) != 0; }
bool IsXML(const TContentSniffer* s, int32_t type) { return TypeFlags(s, type, TOVA_MIMEFLAG_XML) != 0; }
bool IsHTML(const TContentSniffer* s, int32_t type) { return TypeFlags(s, type, TOVA_MIMEFLAG_HTML) != 0; }

int32_t UserLangSet(const TContentSniffer* s)
{
    const int32_t* pref = s->fConfig ? s->fConfig->fLanguageSet : nullptr;
    return pref && *pref >= 0 && *pref <= 15 ? *pref : -1;
}

// The built-in type decision; undecided (-1) before the final call.
int32_t DefaultDecideType(TContentSniffer* s, bool final_call)
{
    if (!final_call)
        return -1;
    const int32_t header = s->fContent ? TContentSpec_HeaderType(TContent_Spec(s->fContent)) : -1;
    const int32_t name = s->fNameType;
    int32_t declared = s->fDeclaredType;
    int32_t data = s->fDataType;
    if (s->fBinary == TOVA_MIMEID_OCTET_STREAM)
        return name >= 0 ? name : TOVA_MIMEID_OCTET_STREAM;
    if (declared >= TOVA_MIMEID_BUILTIN_COUNT)
        return declared;
    if (data >= TOVA_MIMEID_BUILTIN_COUNT)
        return data;
    if (TypeFlags(s, declared, TOVA_MIMEFLAG_MULTIPART) || declared == TOVA_MIMEID_RFC822 ||
        declared == TOVA_MIMEID_PDF || declared == TOVA_MIMEID_WMLC || declared == TOVA_MIMEID_WAP_XHTML)
        data = -1;
    if ((declared == TOVA_MIMEID_SVG || name == TOVA_MIMEID_SVG) && data == TOVA_MIMEID_GZIP)
        data = -1;
    int32_t content_type = header;
    if (declared == TOVA_MIMEID_OCTET_STREAM && name == TOVA_MIMEID_WBMP) {
        declared = TOVA_MIMEID_WBMP;
        if (content_type == TOVA_MIMEID_OCTET_STREAM)
            content_type = TOVA_MIMEID_WBMP;
    }
    auto is_ms_media = [](int32_t t) {
        return t == TOVA_MIMEID_WMV || t == TOVA_MIMEID_ASF || t == TOVA_MIMEID_WM || t == TOVA_MIMEID_WMA;
    };
    if (data == TOVA_MIMEID_ASF) {
        if (is_ms_media(declared))
            data = declared;
        else if (is_ms_media(name))
            data = name;
    }
    int32_t candidate;
    if (data >= 0 && !IsText(s, data)) {
        candidate = data;
    } else if (content_type < 0) {
        candidate = data;
        if ((data < 0 || (IsText(s, data) && IsXML(s, data))) && name >= 0)
            candidate = name;
    } else {
        candidate = content_type;
    }
    if (IsText(s, candidate) && IsXML(s, candidate) && data >= 0 && IsText(s, data)) {
        if (IsXML(s, data))
            return data;
        if (IsHTML(s, data))
            return TOVA_MIMEID_XHTML;
    }
    if (candidate >= 0 && !IsText(s, candidate) && data >= 0 && !IsText(s, data))
        return data;
    return candidate;
}

int32_t DecideType(TContentSniffer* s, bool final_call)
{
    if (s->fConfig && s->fConfig->fDecideType)
        return s->fConfig->fDecideType(s, final_call ? tova_true : tova_false);
    return DefaultDecideType(s, final_call);
}

}  // namespace

int32_t TContentSniffer_DefaultDecideType(TContentSniffer* sniffer, tova_bool final_call)
{
    return DefaultDecideType(sniffer, final_call != 0);
}

namespace {

// Stores a decided type in the content and prepares the character-set states.
void TakeType(TContentSniffer* s, int32_t type)
{
    if (type >= 0 && s->fContent)
        TContent_SetContentType(s->fContent, type, tova_false);
    TContentSniffer_CheckContentType(s);
}

int32_t DefaultDecideCharSet(TContentSniffer* s, bool first_call, bool final_call, int32_t* out_source)
{
    const int32_t response = s->fContent ? TContentSpec_HeaderCharSet(TContent_Spec(s->fContent)) : -1;
    if (first_call && response >= 0) {
        *out_source = TOVA_SNIFFER_CS_RESPONSE;
        return response;
    }
    if (s->fBOMCharSet >= 0) {
        *out_source = TOVA_SNIFFER_CS_BOM;
        return s->fBOMCharSet;
    }
    if (!final_call)
        return -1;
    const int32_t declared = s->fDeclaredCharSet;
    if (declared >= 0) {
        if (declared == TOVA_CHARSET_UTF_8) {
            *out_source = TOVA_SNIFFER_CS_DECLARED;
            return declared;
        }
        if (!IsUnicodeSet(declared)) {
            const bool overruled = s->fGuessCharSet >= 0 && s->fGuessCharSet != declared &&
                                   CharSetInfo_GetLangSet(s->fGuessCharSet) == CharSetInfo_GetLangSet(declared) &&
                                   s->fGuessConfidence > 96;
            if (!overruled) {
                *out_source = TOVA_SNIFFER_CS_DECLARED;
                return declared;
            }
        }
    }
    if (s->fUnicodeCharSet >= 0 && s->fUnicodeConfidence == 100 &&
        (s->fGuessCharSet < 0 || s->fGuessConfidence <= 96)) {
        *out_source = TOVA_SNIFFER_CS_UNICODE;
        return s->fUnicodeCharSet;
    }
    *out_source = TOVA_SNIFFER_CS_GUESS;
    if (s->fGuessCharSet >= 0)
        return s->fGuessCharSet;
    *out_source = TOVA_SNIFFER_CS_DEFAULT;
    if (s->fFlag & TOVA_SNIFFER_XMLUTF8)
        return TOVA_CHARSET_UTF_8;
    return s->fLangSet >= 0 ? ContentSniffer_LangSetDefault(s->fLangSet) : -1;
}

// Sets fCharSet and answers true when the character set is decided.
bool DecideCharSet(TContentSniffer* s, bool first_call, bool final_call)
{
    int32_t source = TOVA_SNIFFER_CS_NONE;
    int32_t charset = -1;
    if (s->fExplicitCharSet >= 0) {
        charset = s->fExplicitCharSet;
        source = TOVA_SNIFFER_CS_EXPLICIT;
    } else if (s->fConfig && s->fConfig->fForcedCharSet >= 0) {
        charset = s->fConfig->fForcedCharSet;
        source = TOVA_SNIFFER_CS_FORCED;
    } else if (s->fExplicitLangSet >= 0) {
        source = TOVA_SNIFFER_CS_GUESS;
        charset = s->fGuessCharSet;
        if (charset < 0 && final_call) {
            charset = ContentSniffer_LangSetDefault(s->fExplicitLangSet);
            source = TOVA_SNIFFER_CS_DEFAULT;
        }
    } else if (s->fConfig && s->fConfig->fDecideCharSet) {
        charset = s->fConfig->fDecideCharSet(s, first_call ? tova_true : tova_false, final_call ? tova_true : tova_false);
        source = TOVA_SNIFFER_CS_GUESS;
    } else {
        charset = DefaultDecideCharSet(s, first_call, final_call, &source);
    }
    if (charset < 0 && final_call) {
        const int32_t user = UserLangSet(s);
        charset = ContentSniffer_LangSetDefault(user >= 0 ? user : 0);
        source = TOVA_SNIFFER_CS_DEFAULT;
    }
    if (charset < 0)
        return false;
    s->fCharSet = charset;
    s->fCharSetSource = source;
    s->fFlag |= TOVA_SNIFFER_NOCHARSET;
    return true;
}

void ReadResponse(TContentSniffer* s)
{
    const TContentSpec* spec = TContent_Spec(s->fContent);
    s->fNameType = TContentSpec_NameType(s->fContent);
    const int32_t header = TContentSpec_HeaderType(spec);
    s->fDeclaredType = header >= 0 ? header : s->fNameType;
    const int32_t header_charset = TContentSpec_HeaderCharSet(spec);
    if (header < 0 || (header == TOVA_MIMEID_TEXT_PLAIN &&
                       (header_charset == TOVA_CHARSET_ISO_8859_1 || header_charset < 0)))
        s->fFlag |= TOVA_SNIFFER_CHECKBINARY;
    bool text_way;
    if (s->fDeclaredType >= 0)
        text_way = IsText(s, s->fDeclaredType);
    else
        text_way = TContent_SourceSuggestsText(s->fContent) != 0;
    s->fState = text_way ? 2 : 3;
}

bool IsPrintableUnit(uint32_t unit) { return (unit >= 0x20 && unit <= 0x7E) || unit == 0x09 || unit == 0x0A || unit == 0x0D || unit == 0x0C || unit == 0x0B; }

Step TextTypeDetection(TContentSniffer* s)
{
    BodyView body(s->fContent);
    if (body.NoBody()) {
        s->fState = 6;
        return Step::Next;
    }
    const int32_t limit = s->fLimits[TOVA_SNIFFER_LIMIT_TEXTTYPE];
    const char* data;
    int32_t length;
    if (!body.Window(limit, &data, &length))
        return Step::Wait;
    int32_t found = -1;
    if (length >= 2) {
        const auto* b = reinterpret_cast<const uint8_t*>(data);
        int32_t utf16 = -1;
        int32_t skip = 0;
        if (b[0] == 0xFE && b[1] == 0xFF) {
            utf16 = TOVA_CHARSET_UTF_16BE;
            skip = 2;
        } else if (b[0] == 0xFF && b[1] == 0xFE) {
            utf16 = TOVA_CHARSET_UTF_16LE;
            skip = 2;
        } else if (IsPrintableUnit(uint32_t(b[0]) << 8 | b[1])) {
            utf16 = TOVA_CHARSET_UTF_16BE;
        } else if (IsPrintableUnit(uint32_t(b[1]) << 8 | b[0])) {
            utf16 = TOVA_CHARSET_UTF_16LE;
        }
        char* converted = nullptr;
        const char* text = data;
        int32_t text_length = length;
        if (utf16 >= 0) {
            s->fUnicodeCharSet = utf16;
            s->fUnicodeConfidence = 100;
            TTextSlice span{data + skip, length - skip};
            const int32_t need = CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_UTF_8, utf16);
            if (need < 0)
                return Step::Fail;
            converted = static_cast<char*>(tova_std_memory_alloc(need > 0 ? need : 1));
            if (converted == nullptr)
                return Step::Fail;
            span = TTextSlice{data + skip, length - skip};
            const int32_t written = CharSet_ConvertSS(converted, &span, TOVA_CHARSET_UTF_8, utf16);
            if (written < 0) {
                tova_std_memory_free(converted);
                return Step::Fail;
            }
            text = converted;
            text_length = written;
        }
        const tova_bool complete = body.WindowFinal(limit) ? tova_true : tova_false;
        if (s->fConfig && s->fConfig->fDetectType)
            found = s->fConfig->fDetectType(s, text, text_length, complete);
        else
            found = MIMEInfo_GuessIDByDoctype(text, text_length);
        if (converted)
            tova_std_memory_free(converted);
        // Only a procedure may leave the type undecided; it waits for a fuller window.
        if (found == -2 && s->fConfig && s->fConfig->fDetectType && !complete)
            return Step::Wait;
    }
    if (found >= 0) {
        s->fDataType = found;
        s->fState = 4;
    } else {
        s->fFlag |= TOVA_SNIFFER_NOTEXTTYPE;
        s->fState = (s->fFlag & TOVA_SNIFFER_NOMAGIC) ? 4 : 3;
    }
    return Step::Next;
}

Step MagicByteGuess(TContentSniffer* s)
{
    BodyView body(s->fContent);
    if (body.NoBody()) {
        s->fState = 6;
        return Step::Next;
    }
    const char* data;
    int32_t length;
    if (!body.Window(s->fLimits[TOVA_SNIFFER_LIMIT_MAGIC], &data, &length))
        return Step::Wait;
    const int32_t found = s->fConfig && s->fConfig->fGuessType
                              ? s->fConfig->fGuessType(s, data, length)
                              : MIMEInfo_GuessIDByData(s->fConfig ? s->fConfig->fMIMEInfo : nullptr, data, length);
    if (found >= 0) {
        s->fDataType = found;
        s->fState = 4;
    } else {
        s->fFlag |= TOVA_SNIFFER_NOMAGIC;
        s->fState = (s->fFlag & TOVA_SNIFFER_NOTEXTTYPE) ? 4 : 2;
    }
    return Step::Next;
}

bool IsBinaryByte(uint8_t b) { return b <= 8 || (b >= 14 && b <= 26) || (b >= 28 && b <= 30); }

Step BinaryCheck(TContentSniffer* s)
{
    const bool utf16 = s->fUnicodeConfidence == 100 &&
                       (s->fUnicodeCharSet == TOVA_CHARSET_UTF_16BE || s->fUnicodeCharSet == TOVA_CHARSET_UTF_16LE);
    if ((s->fFlag & TOVA_SNIFFER_CHECKBINARY) && s->fDataType < 0 && !utf16) {
        BodyView body(s->fContent);
        const char* data;
        int32_t length;
        if (!body.Window(s->fLimits[TOVA_SNIFFER_LIMIT_BINARY], &data, &length))
            return Step::Wait;
        for (int32_t i = 0; i < length; ++i) {
            if (IsBinaryByte(uint8_t(data[i]))) {
                s->fBinary = TOVA_MIMEID_OCTET_STREAM;
                break;
            }
        }
    }
    s->fState = 6;
    return Step::Next;
}

Step ByteOrderMark(TContentSniffer* s)
{
    BodyView body(s->fContent);
    if (body.NoBody()) {
        s->fState = 16;
        return Step::Next;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(body.Data());
    const int32_t n = body.Length();
    int32_t found = -1;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        found = TOVA_CHARSET_UTF_16BE;
    else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        found = TOVA_CHARSET_UTF_16LE;
    else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        found = TOVA_CHARSET_UTF_8;
    else if (n > 2 && b[0] == 0 && b[1] != 0)
        found = TOVA_CHARSET_UTF_16BE;
    else if (n > 2 && b[0] != 0 && b[1] == 0)
        found = TOVA_CHARSET_UTF_16LE;
    // "EF BB" might still become a UTF-8 mark, so two bytes alone decide only a UTF-16 mark.
    if (found < 0 && n <= 2 && !body.Complete())
        return Step::Wait;
    s->fBOMCharSet = found;
    s->fState = 9;
    return Step::Next;
}

Step DeclarationScan(TContentSniffer* s)
{
    if (s->fFlag & TOVA_SNIFFER_SKIPDECL) {
        s->fState = 11;
        return Step::Next;
    }
    BodyView body(s->fContent);
    if (body.NoBody()) {
        s->fState = 16;
        return Step::Next;
    }
    const char* data;
    int32_t length;
    if (!body.Window(s->fLimits[TOVA_SNIFFER_LIMIT_META], &data, &length))
        return Step::Wait;
    if (s->fConfig && s->fConfig->fFindDeclaration) {
        const int32_t found = s->fConfig->fFindDeclaration(s, data, length);
        if (found >= 0)
            s->fDeclaredCharSet = found;
    }
    s->fState = 11;
    return Step::Next;
}

Step UniversalGuess(TContentSniffer* s)
{
    if (!(s->fFlag & TOVA_SNIFFER_XMLNOGUESS)) {
        BodyView body(s->fContent);
        const char* data;
        int32_t length;
        if (!body.Window(s->fLimits[TOVA_SNIFFER_LIMIT_UNIVERSAL], &data, &length))
            return Step::Wait;
        // Weak answers are asked for: without them the universal guesser only
        // repeats the byte-order marks state 8 has already read, and UTF-8
        // without a mark is never seen. Its confidence still decides: only a
        // window without a bad byte (100) is taken over the language set's guess.
        int32_t confidence = 0;
        const int32_t found = CharSet_Guess(TOVA_I18N_LANGSET_UNIVERSAL, data, length, tova_true, &confidence);
        if (found >= 0) {
            s->fUnicodeCharSet = found;
            s->fUnicodeConfidence = confidence;
        }
    }
    s->fState = 13;
    return Step::Next;
}

void ChooseLangSet(TContentSniffer* s)
{
    int32_t langset = s->fExplicitLangSet;
    if (langset < 0 && s->fDeclaredCharSet >= 0) {
        const bool confirmed = s->fUnicodeCharSet == s->fDeclaredCharSet && s->fUnicodeConfidence > 90;
        if (!IsUnicodeSet(s->fDeclaredCharSet) || confirmed)
            langset = CharSetInfo_GetLangSet(s->fDeclaredCharSet);
    }
    if (langset < 0 && s->fContent) {
        const int32_t response = TContentSpec_HeaderCharSet(TContent_Spec(s->fContent));
        if (response >= 0)
            langset = CharSetInfo_GetLangSet(response);
    }
    if (langset < 0 && s->fConfig && s->fConfig->fDefaultLangSet >= 0)
        langset = s->fConfig->fDefaultLangSet;
    if (langset < 0)
        langset = UserLangSet(s);
    if (langset < 0 || langset > 15)
        langset = 0;
    s->fLangSet = langset;
    s->fState = 15;
}

Step LangSetGuess(TContentSniffer* s)
{
    if (!(s->fFlag & TOVA_SNIFFER_XMLNOGUESS)) {
        BodyView body(s->fContent);
        const char* data;
        int32_t length;
        if (!body.Window(s->fLimits[TOVA_SNIFFER_LIMIT_LANGSET], &data, &length))
            return Step::Wait;
        int32_t confidence = 0;
        const int32_t found = s->fConfig && s->fConfig->fGuessCharSet
                                  ? s->fConfig->fGuessCharSet(s, s->fLangSet, data, length, &confidence)
                                  : CharSet_Guess(s->fLangSet, data, length, tova_false, &confidence);
        if (found >= 0) {
            s->fGuessCharSet = found;
            s->fGuessConfidence = confidence < 0 ? 0 : (confidence > 100 ? 100 : confidence);
        }
    }
    s->fState = 16;
    return Step::Next;
}

// Runs the current state once.
Step RunState(TContentSniffer* s)
{
    switch (s->fState) {
    case 0: {
        const int32_t type = DecideType(s, false);
        if (type >= 0) {
            TakeType(s, type);
            s->fState = 7;
        } else {
            s->fState = 1;
        }
        return Step::Next;
    }
    case 1:
        ReadResponse(s);
        return Step::Next;
    case 2:
        return TextTypeDetection(s);
    case 3:
        return MagicByteGuess(s);
    case 4: {
        const int32_t type = DecideType(s, false);
        if (type >= 0) {
            TakeType(s, type);
            s->fState = 7;
        } else {
            s->fState = 5;
        }
        return Step::Next;
    }
    case 5:
        return BinaryCheck(s);
    case 6:
        TakeType(s, DecideType(s, true));
        s->fState = (s->fFlag & TOVA_SNIFFER_NOCHARSET) ? 17 : 7;
        return Step::Next;
    case 7:
        if ((s->fFlag & TOVA_SNIFFER_NOCHARSET) || DecideCharSet(s, true, false))
            s->fState = 17;
        else
            s->fState = 8;
        return Step::Next;
    case 8:
        return ByteOrderMark(s);
    case 9:
    case 11:
    case 13:
        s->fState = DecideCharSet(s, false, false) ? 17 : s->fState + 1;
        return Step::Next;
    case 10:
        return DeclarationScan(s);
    case 12:
        return UniversalGuess(s);
    case 14:
        ChooseLangSet(s);
        return Step::Next;
    case 15:
        return LangSetGuess(s);
    case 16:
        DecideCharSet(s, false, true);
        s->fState = 17;
        return Step::Next;
    case 17:
        return Step::Done;
    default:
        TOVA_ASSERT(s->fState >= 0 && s->fState <= 17);
        return Step::Fail;
    }
}

void Clear(TContentSniffer* s, const TContentSnifferConfig* config, TContent* content)
{
    s->fConfig = config;
    s->fContent = content;
    s->fState = 0;
    s->fFlag = 0;
    s->fTimeBudget = INT32_MAX;
    s->fNameType = -1;
    s->fDeclaredType = -1;
    s->fDataType = -1;
    s->fBinary = -1;
    s->fType = -1;
    s->fLangSet = -1;
    s->fDeclaredCharSet = -1;
    s->fGuessCharSet = -1;
    s->fGuessConfidence = 0;
    s->fUnicodeCharSet = -1;
    s->fUnicodeConfidence = 0;
    s->fCharSet = -1;
    s->fBOMCharSet = -1;
    s->fCharSetSource = TOVA_SNIFFER_CS_NONE;
    for (int32_t i = 0; i < TOVA_SNIFFER_LIMIT_COUNT; ++i)
        s->fLimits[i] = config ? config->fLimits[i] : TOVA_SNIFFER_DEFAULT_LIMIT;
}

}  // namespace

int32_t ContentSniffer_LangSetDefault(int32_t langset)
{
    return langset >= 0 && langset < 16 ? kLangSetDefaults[langset] : TOVA_CHARSET_US_ASCII;
}

void TContentSnifferConfig_Init(TContentSnifferConfig* config, int32_t* langset_pref, const TMIMEInfo* mime_info)
{
    memset(config, 0, sizeof(*config));
    config->fMIMEInfo = mime_info;
    config->fLanguageSet = langset_pref;
    config->fForcedCharSet = -1;
    config->fDefaultLangSet = TOVA_I18N_LANGSET_JAPANESE;
    for (int32_t& limit : config->fLimits)
        limit = TOVA_SNIFFER_DEFAULT_LIMIT;
}

void TContentSnifferConfig_Tidy(TContentSnifferConfig*) {}

tova_bool TContentSnifferConfig_SetLimit(TContentSnifferConfig* config, int32_t state, int32_t bytes)
{
    const int32_t index = LimitIndexOfState(state);
    if (index < 0)
        return tova_false;
    config->fLimits[index] = bytes;
    return tova_true;
}

int32_t TContentSnifferConfig_Limit(const TContentSnifferConfig* config, int32_t state)
{
    const int32_t index = LimitIndexOfState(state);
    return index < 0 ? TOVA_SNIFFER_DEFAULT_LIMIT : config->fLimits[index];
}

void TContentSniffer_Start(TContentSniffer* sniffer, const TContentSnifferConfig* config, TContent* content,
                           const int32_t* explicit_pair)
{
    Clear(sniffer, config, content);
    sniffer->fExplicitCharSet = explicit_pair ? explicit_pair[0] : -1;
    sniffer->fExplicitLangSet = explicit_pair ? explicit_pair[1] : -1;
}

void TContentSniffer_Restart(TContentSniffer* sniffer, const TContentSnifferConfig* config, TContent* content)
{
    Clear(sniffer, config, content);
}

void TContentSniffer_Reset(TContentSniffer* sniffer)
{
    Clear(sniffer, nullptr, nullptr);
    sniffer->fExplicitCharSet = -1;
    sniffer->fExplicitLangSet = -1;
}

int32_t TContentSniffer_WholeContentCharSet(const TContentSnifferConfig* config, TContent* content, int32_t fallback)
{
    if (config == nullptr)
        return fallback;
    TContentSniffer sniffer;
    TContentSniffer_Start(&sniffer, config, content, nullptr);
    for (const int32_t state : {10, 15, 12})
        (void)TContentSniffer_SetLimit(&sniffer, state, INT_MAX);
    int32_t answer = 0;
    for (int32_t rounds = 0; rounds < 64 && answer == 0; ++rounds)
        answer = TContentSniffer_Progress(&sniffer);
    int32_t charset = fallback;
    if (answer == 1) {
        TCharSetState state;
        TCharSetState_Initialize(config->fLanguageSet, &state);
        TContentSniffer_Charset(&sniffer, &state);
        if (state.fCharSet >= 0)
            charset = state.fCharSet;
        TCharSetState_Finalize(&state);
    }
    TContentSniffer_Reset(&sniffer);
    return charset;
}

int32_t TContentSniffer_Progress(TContentSniffer* sniffer)
{
    if (sniffer->fFlag & TOVA_SNIFFER_DONE)
        return 1;
    if (sniffer->fFlag & TOVA_SNIFFER_FAILED)
        return 3;
    TContent* content = sniffer->fContent;
    if (content == nullptr)
        return 0;
    if (!(TContent_CheckDone(content) & TOVA_CONTENT_DONE) &&
        !(TContent_Spec(content)->fFlag & TOVA_CONTENTSPEC_EXAMINE_WHILE_LOADING))
        return 0;
    const uint32_t start = NowMs();
    for (;;) {
        switch (RunState(sniffer)) {
        case Step::Wait:
            return 0;
        case Step::Fail:
            sniffer->fFlag |= TOVA_SNIFFER_FAILED;
            return 3;
        case Step::Done:
            sniffer->fFlag |= TOVA_SNIFFER_DONE;
            return 1;
        case Step::Next:
            break;
        }
        if (sniffer->fState == 17) {
            sniffer->fFlag |= TOVA_SNIFFER_DONE;
            return 1;
        }
        if (sniffer->fTimeBudget != INT32_MAX && uint32_t(NowMs() - start) > uint32_t(sniffer->fTimeBudget))
            return 0;
    }
}

void TContentSniffer_Charset(const TContentSniffer* sniffer, TCharSetState* out_state)
{
    int32_t charset = sniffer->fCharSet;
    if (charset < 0)
        charset = sniffer->fGuessCharSet;
    if (charset < 0 && sniffer->fContent)
        charset = TContentSpec_HeaderCharSet(TContent_Spec(sniffer->fContent));
    if (charset < 0) {
        int32_t langset = sniffer->fExplicitLangSet;
        if (langset < 0)
            langset = UserLangSet(sniffer);
        charset = ContentSniffer_LangSetDefault(langset >= 0 ? langset : 0);
    }
    TCharSetState_SetCharSet(out_state, charset);
    out_state->fDeclared = sniffer->fGuessCharSet;
}

void TContentSniffer_CheckContentType(TContentSniffer* sniffer)
{
    const int32_t type = sniffer->fContent ? TContent_ContentType(sniffer->fContent) : -1;
    sniffer->fType = type;
    if (!IsText(sniffer, type)) {
        sniffer->fFlag |= TOVA_SNIFFER_NOCHARSET;
    } else if (IsXML(sniffer, type)) {
        bool xml_default = true;
        if (sniffer->fConfig && (sniffer->fConfig->fFlag & TOVA_SNIFFERCONFIG_XMLREQUESTED))
            xml_default = IsXML(sniffer, sniffer->fContent->fRequestedType);
        if (xml_default)
            sniffer->fFlag |= TOVA_SNIFFER_XMLNOGUESS | TOVA_SNIFFER_XMLUTF8;
    }
    if (sniffer->fState < 7)
        sniffer->fState = 7;
}

void TContentSniffer_SetTypeUnknown(TContentSniffer* sniffer)
{
    sniffer->fFlag |= TOVA_SNIFFER_NOCHARSET;
    if (sniffer->fState >= 7) {
        sniffer->fState = 17;
        sniffer->fFlag |= TOVA_SNIFFER_DONE;
    }
}

tova_bool TContentSniffer_SetLimit(TContentSniffer* sniffer, int32_t state, int32_t bytes)
{
    const int32_t index = LimitIndexOfState(state);
    if (index < 0)
        return tova_false;
    sniffer->fLimits[index] = bytes;
    return tova_true;
}

int32_t TContentSniffer_GivenCharSet(const TContentSniffer* sniffer)
{
    // A sniffer without a content was never started: it names nothing.
    if (!sniffer->fContent)
        return -1;
    if (sniffer->fExplicitCharSet >= 0)
        return sniffer->fExplicitCharSet;
    if (sniffer->fConfig && sniffer->fConfig->fForcedCharSet >= 0)
        return sniffer->fConfig->fForcedCharSet;
    return sniffer->fExplicitLangSet >= 0 ? -1 : TContent_HeaderCharSet(sniffer->fContent);
}

void TContentSniffer_SetExplicitCharSet(TContentSniffer* sniffer, int32_t charset)
{
    sniffer->fExplicitCharSet = charset;
    sniffer->fExplicitLangSet = -1;
}
