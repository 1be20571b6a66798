// Content guessing: header type, sniffs, type decision, charset steps.
#include "tova/libinet/content/tova_content_guess.h"

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

// Decides a content's MIME type and then, for text, its charset, while the body is still arriving.
// A state machine in the guess record runs one step at a time: header or URL type, markup and
// signature sniffs, type decision, then the universal, meta and language charset steps with a
// decision after each. A step that needs more bytes leaves its state as it is, so the next
// progress call repeats it over a longer window. Hooks in the settings can replace the sniffs, the
// decisions and some charset guesses. The guess must be initialized before progress is called, and
// the content must stay valid while steps run.
constexpr uint32_t kByInclusion = 0x4000;
constexpr uint32_t kOriginOnlyNoMarkup = 0x200000;

// Only the first entry of the language defaults is read; a missing table or a negative entry gives
// language set 0.
int32_t DefaultLangSet(const TContentGuess* g)
{
    const int32_t* defaults = g->fSettings->fLanguageDefaults;
    const int32_t langset = defaults ? defaults[0] : -1;
    return langset < 0 ? 0 : langset;
}

// An id without charset info gives -1, so callers can compare language sets without checking the
// id first.
int32_t LangSetOf(int32_t charset) { return charset >= 0 && CharSetInfo_IDToInfo(charset) ? CharSetInfo_GetLangSet(charset) : -1; }

// The "Content-Type:" value of the content's header: its type id and charset.
void HeaderContentType(const TContentGuess* g, int32_t* out_type, int32_t* out_charset)
{
    *out_type = TOVA_MIME_NONE;
    *out_charset = -1;
    const TString header = TContent_HTTPHeader(g->fContent);
    if (!header)
        return;
    // The cursor points into the locked header text, so the parse has to finish before the unlock.
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    TInetHeaderCursor cursor = {text, TString_Length(header), nullptr, 0, nullptr, 0};
    if (tova_inet_find_http_headerX(&cursor, nullptr, TOVA_HPHDR_CONTENT_TYPE))
        tova_inet_parse_content_type(g->fSettings->fMIME, cursor.fValue, cursor.fValueLength, out_type, out_charset);
    tova_std_vhandle_unlock(header);
}

// The type of the URL's last path segment's extension.
int32_t URLType(const TContentGuess* g)
{
    const TURLStringText url(TContent_URL(g->fContent));
    URLStringSpans spans;
    URLString_SplitParts(url.Text(), url.Length(), &spans);
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH];
    // Scans back from the end and stops at the first slash or dot. In "/x/page.html" the dot is at
    // index 7, so i is 8 and the extension is the last 4 bytes, "html"; in "/x.y/page" the slash
    // comes first and there is no extension.
    for (int32_t i = path.fLength; i > 0; --i) {
        const char c = path.fText[i - 1];
        if (c == '/')
            break;
        if (c == '.')
            return MIMEInfo_IDFindByX(g->fSettings->fMIME, path.fText + i, path.fLength - i, TOVA_MIMEFIND_EXTENSION);
    }
    return TOVA_MIME_NONE;
}

// The bytes a step may read: the smaller of what arrived and the window.
struct TWindow {
    tova_vhandle fData;
    // Never null: it stays an empty string when nothing is locked. Locked bytes are valid only
    // until CloseWindow.
    const char* fBytes;
    int32_t fLength;
    tova_bool fComplete;  // the content is done or the window is full
};

TWindow OpenWindow(const TContentGuess* g, int32_t which)
{
    const int32_t window = g->fSettings->fWindow[which];
    const int32_t current = TContent_CurrentLength(g->fContent);
    TWindow w = {TContent_Content(g->fContent), "", current < window ? current : window, tova_false};
    if (w.fLength < 0)
        w.fLength = 0;
    // With a window of 1000 and 300 bytes arrived, the length is 300 and the window is incomplete
    // unless the load is done. A complete window tells a step that waiting will bring it nothing
    // more.
    w.fComplete = TContent_CheckDone(g->fContent) || current >= window ? tova_true : tova_false;
    if (w.fData && w.fLength > 0)
        w.fBytes = static_cast<const char*>(tova_std_vhandle_lock(w.fData));
    else
        w.fLength = 0;
    return w;
}

void CloseWindow(TWindow* w)
{
    // The same test as the lock in OpenWindow, which zeroes the length when it locks nothing;
    // changing fLength in between would unbalance lock and unlock.
    if (w->fData && w->fLength > 0)
        tova_std_vhandle_unlock(w->fData);
}

// The byte-order mark or the first code unit of UTF-16 text: 31 or 32, and
// how many bytes the mark takes; -1 for other text.
int32_t UnicodeOf(const char* bytes, int32_t length, int32_t* out_mark)
{
    *out_mark = 0;
    if (length < 2)
        return -1;
    // The casts matter where char is signed: 0xFE would otherwise be negative and never match a
    // mark.
    const uint8_t a = uint8_t(bytes[0]), b = uint8_t(bytes[1]);
    if (a == 0xFE && b == 0xFF) {
        *out_mark = 2;
        return TOVA_CHARSET_UTF_16BE;
    }
    if (a == 0xFF && b == 0xFE) {
        *out_mark = 2;
        return TOVA_CHARSET_UTF_16LE;
    }
    // Without a mark, the first unit must be printable ASCII or a control from tab to carriage
    // return. Bytes 00 3C read as big-endian give 0x3C and match; 3C 00 match as little-endian;
    // the plain text "<h" gives 0x3C68 or 0x683C and matches neither.
    auto plain = [](uint32_t unit) { return (unit >= 0x20 && unit <= 0x7E) || (unit >= 0x09 && unit <= 0x0D); };
    if (plain(uint32_t(a) << 8 | b))
        return TOVA_CHARSET_UTF_16BE;
    if (plain(uint32_t(b) << 8 | a))
        return TOVA_CHARSET_UTF_16LE;
    return -1;
}

// The markup sniff over UTF-16 text converted to UTF-8 first; lack of memory
// leaves it undecided.
int32_t MarkupSniff(TContentGuess* g, const char* bytes, int32_t length)
{
    if (length < 2)
        return TOVA_MIME_UNDECIDED;
    int32_t mark = 0;
    const int32_t unicode = UnicodeOf(bytes, length, &mark);
    if (unicode < 0) {
        return g->fSettings->fMarkupSniff ? g->fSettings->fMarkupSniff(g, bytes, length)
                                          : MIMEInfo_GuessMarkupType(bytes, length);
    }
    // Recorded even if the markup sniff finds nothing. Confidence 100 lets DecideCharset settle on
    // this charset at its first call, unless an explicit or forced charset or an explicit language
    // set comes first.
    g->fUnicodeCharset = unicode;
    g->fUnicodeConfidence = 100;
    int32_t in = length - mark;
    const int32_t need = CharSet_TranscodeSS(nullptr, bytes + mark, &in, TOVA_CHARSET_UTF_8, unicode);
    if (need <= 0)
        return TOVA_MIME_UNDECIDED;
    char* text = static_cast<char*>(tova_std_memory_alloc(need));
    if (!text)
        return TOVA_MIME_UNDECIDED;
    in = length - mark;
    // The length is passed by pointer, so it is set again before this second call, which converts
    // into the block the first call measured.
    const int32_t n = CharSet_TranscodeSS(text, bytes + mark, &in, TOVA_CHARSET_UTF_8, unicode);
    const int32_t type = g->fSettings->fMarkupSniff ? g->fSettings->fMarkupSniff(g, text, n)
                                                    : MIMEInfo_GuessMarkupType(text, n);
    tova_std_memory_free(text);
    return type;
}

int32_t DecideType(TContentGuess* g, tova_bool final)
{
    // A type hook replaces all the rules below, and may settle the type in the early step, before
    // any header or sniff is looked at.
    if (g->fSettings->fTypeDecision)
        return g->fSettings->fTypeDecision(g, final);
    const int32_t s = g->fSniffedType;
    const int32_t h = g->fHeaderType;
    if (s == h && s != -1)
        return s;
    // Ids from the built-in count upward win over built-in ones, the header's before the sniffed
    // one. Among built-in ids the sniff wins, except against a PDF or multipart header: a header
    // of one image type over bytes sniffed as another gives the sniffed type.
    if (h >= TOVA_MIME_BUILTIN_COUNT)
        return h;
    if (s >= TOVA_MIME_BUILTIN_COUNT)
        return s;
    if (h >= 0 && (h == TOVA_MIME_PDF || MIMEInfo_IDFlags(g->fSettings->fMIME, h, TOVA_MIMEFLAG_MULTIPART)))
        return h;
    if (s != -1)
        return s;
    if (h != -1)
        return h;
    return final ? int32_t(TOVA_MIME_NONE) : int32_t(TOVA_MIME_UNDECIDED);
}

int32_t ChooseLangSet(const TContentGuess* g)
{
    if (g->fExplicitLangSet >= 0)
        return g->fExplicitLangSet;
    const int32_t meta = LangSetOf(g->fMetaCharset);
    // A meta charset of the universal language set counts only when the Unicode guess named the
    // same charset with a confidence of 91 or more; one of another language set counts at once.
    if (g->fMetaCharset >= 0 &&
        (meta != TOVA_I18N_LANGSET_UNIVERSAL ||
         (g->fMetaCharset == g->fUnicodeCharset && g->fUnicodeConfidence > 90)))
        return meta;
    if (g->fSettings->fForcedLangSet >= 0)
        return g->fSettings->fForcedLangSet;
    int32_t type, charset;
    HeaderContentType(g, &type, &charset);
    if (charset >= 0)
        return LangSetOf(charset);
    return DefaultLangSet(g);
}

int32_t DecideCharset(TContentGuess* g, tova_bool final)
{
    if (g->fSettings->fCharsetDecision)
        return g->fSettings->fCharsetDecision(g, final);
    if (g->fExplicitCharset >= 0)
        return g->fExplicitCharset;
    if (g->fSettings->fForcedCharset >= 0)
        return g->fSettings->fForcedCharset;
    // An explicit language set shuts out the meta and Unicode results: only a guess made within
    // that set counts, and the set's default if the final step has none.
    if (g->fExplicitLangSet >= 0) {
        if (g->fGuessedCharset >= 0)
            return g->fGuessedCharset;
        return final ? CharSet_LangSetDefault(g->fExplicitLangSet) : int32_t(TOVA_MIME_UNDECIDED);
    }
    const int32_t m = g->fMetaCharset;
    const int32_t guessed = g->fGuessedCharset;
    // The meta charset yields only to a different guess of the same language set with confidence
    // 97 or more. At 96 the meta charset stands; at 97 the guess is returned further down, unless
    // a Unicode result of confidence 100 comes before it.
    if (m >= 0 && !(guessed >= 0 && guessed != m && LangSetOf(guessed) == LangSetOf(m) && g->fGuessedConfidence >= 97))
        return m;
    if (guessed >= 0 && g->fGuessedConfidence == 100)
        return guessed;
    if (g->fUnicodeCharset >= 0 && g->fUnicodeConfidence == 100)
        return g->fUnicodeCharset;
    if (guessed >= 0)
        return guessed;
    if (!final)
        return TOVA_MIME_UNDECIDED;
    return g->fLangSet >= 0 ? CharSet_LangSetDefault(g->fLangSet) : -1;
}

enum TStepResult { kStepOn, kStepWait, kStepFailed };

void StoreDecidedType(TContentGuess* g, int32_t type)
{
    g->fDecidedType = type;
    TContent_StoreContentType(g->fContent, type, tova_false);
    // Sets the next state as well, so the type steps need not; it also reads the type back from
    // the content, so the store has to come first.
    TContentGuess_StartCharset(g);
}

// After a charset decision: the charset ends the step; undecided moves on.
void AfterCharsetDecision(TContentGuess* g, int32_t charset, tova_bool final)
{
    // Each undecided round moves to the next source of evidence: universal guess, then meta, then
    // language set. The final round cannot return here, so the charset steps always come to an
    // end.
    if (charset == TOVA_MIME_UNDECIDED && !final) {
        if (g->fState == TOVA_GUESS_CHARSET_START)
            g->fState = TOVA_GUESS_UNIVERSAL;
        else if (g->fState == TOVA_GUESS_CHARSET_AFTER_UNIVERSAL)
            g->fState = TOVA_GUESS_META;
        else
            g->fState = TOVA_GUESS_LANGSET;
        return;
    }
    // The last resort when even the final decision has no charset: the default charset of the
    // default language set.
    if (final && charset < 0)
        charset = CharSet_LangSetDefault(DefaultLangSet(g));
    g->fDecidedCharset = charset;
    g->fFlags |= TOVA_GUESS_NO_CHARSET;
    g->fState = TOVA_GUESS_END;
}

// A sniff of state 2 or 3: a type goes to the final decision, a miss to the
// other sniff (or the decision when both were tried).
TStepResult Sniff(TContentGuess* g, tova_bool markup)
{
    TWindow w = OpenWindow(g, markup ? TOVA_GUESS_WINDOW_MARKUP : TOVA_GUESS_WINDOW_SIGNATURE);
    int32_t type;
    if (markup) {
        type = MarkupSniff(g, w.fBytes, w.fLength);
    } else {
        type = g->fSettings->fSignatureSniff ? g->fSettings->fSignatureSniff(g, w.fBytes, w.fLength)
                                             : MIMEInfo_GuessImageType(w.fBytes, w.fLength);
    }
    const tova_bool complete = w.fComplete;
    CloseWindow(&w);
    // The state is unchanged, so the next progress call sniffs again from the first byte. Once the
    // window is complete, undecided counts as a miss.
    if (type == TOVA_MIME_UNDECIDED && !complete)
        return kStepWait;
    if (type >= 0) {
        g->fSniffedType = type;
        g->fState = TOVA_GUESS_TYPE_FINAL;
        return kStepOn;
    }
    g->fFlags |= markup ? TOVA_GUESS_MARKUP_TRIED : TOVA_GUESS_SIGNATURE_TRIED;
    // The tried flags keep two missing sniffs from handing over to each other for ever; whichever
    // runs second goes on to the final decision.
    const uint32_t both = TOVA_GUESS_MARKUP_TRIED | TOVA_GUESS_SIGNATURE_TRIED;
    g->fState = (g->fFlags & both) == both ? TOVA_GUESS_TYPE_FINAL
                : markup                     ? TOVA_GUESS_SIGNATURE
                                             : TOVA_GUESS_MARKUP;
    return kStepOn;
}

// A charset guesser over its window: waits until the window is complete.
TStepResult GuessCharset(TContentGuess* g, int32_t which, int32_t langset, int32_t* out_charset,
                         int32_t* out_confidence)
{
    TWindow w = OpenWindow(g, which);
    if (!w.fComplete) {
        CloseWindow(&w);
        return kStepWait;
    }
    int32_t confidence = 0;
    int32_t charset;
    // The charset hook serves only the language step; the universal step always uses the built-in
    // guesser. A negative language set gives no charset there.
    if (which == TOVA_GUESS_WINDOW_CHARSET && g->fSettings->fCharsetGuess)
        charset = g->fSettings->fCharsetGuess(g, w.fBytes, w.fLength, langset, &confidence);
    else
        charset = langset >= 0 ? CharSet_Guess(langset, w.fBytes, w.fLength, tova_true, &confidence) : -1;
    CloseWindow(&w);
    *out_charset = charset;
    *out_confidence = charset >= 0 ? confidence : 0;
    return kStepOn;
}

TStepResult RunStep(TContentGuess* g)
{
    switch (g->fState) {
    case TOVA_GUESS_TYPE_EARLY: {
        const int32_t type = DecideType(g, tova_false);
        if (type == TOVA_MIME_UNDECIDED)
            g->fState = TOVA_GUESS_HEADER_TYPE;
        else
            StoreDecidedType(g, type);
        return kStepOn;
    }
    case TOVA_GUESS_HEADER_TYPE: {
        int32_t type, charset;
        HeaderContentType(g, &type, &charset);
        // The URL's extension is asked only when the header names no type, and its answer then
        // counts as the header type in DecideType.
        if (type < 0)
            type = URLType(g);
        g->fHeaderType = type;
        // Without a type, these bits choose only which sniff runs first; a miss still leads to the
        // other one. The inclusion bit is tested alone, while the last comparison needs the whole
        // value to match.
        const uint32_t by = TContent_By(g->fContent);
        if (type >= 0)
            g->fState = MIMEInfo_IDIsText(g->fSettings->fMIME, type) ? TOVA_GUESS_MARKUP : TOVA_GUESS_SIGNATURE;
        else if (by & kByInclusion)
            g->fState = (TContent_ByFlags(g->fContent) & 0x60) == 0x40 ? TOVA_GUESS_MARKUP : TOVA_GUESS_SIGNATURE;
        else
            g->fState = by == kOriginOnlyNoMarkup ? TOVA_GUESS_SIGNATURE : TOVA_GUESS_MARKUP;
        return kStepOn;
    }
    case TOVA_GUESS_MARKUP:
        return Sniff(g, tova_true);
    case TOVA_GUESS_SIGNATURE:
        return Sniff(g, tova_false);
    case TOVA_GUESS_TYPE_FINAL:
        StoreDecidedType(g, DecideType(g, tova_true));
        return kStepOn;
    case TOVA_GUESS_CHARSET_START:
        // Contents that are not text end here with the decided charset still -1.
        if (g->fFlags & TOVA_GUESS_NO_CHARSET) {
            g->fState = TOVA_GUESS_END;
            return kStepOn;
        }
        [[fallthrough]];
    case TOVA_GUESS_CHARSET_AFTER_UNIVERSAL:
    case TOVA_GUESS_CHARSET_AFTER_META:
        AfterCharsetDecision(g, DecideCharset(g, tova_false), tova_false);
        return kStepOn;
    case TOVA_GUESS_META: {
        int32_t meta = -1;
        if (g->fSettings->fMetaCharset) {
            TWindow w = OpenWindow(g, TOVA_GUESS_WINDOW_META);
            meta = g->fSettings->fMetaCharset(g, w.fBytes, w.fLength);
            const tova_bool complete = w.fComplete;
            CloseWindow(&w);
            // A meta charset found early is taken at once; a miss is believed only when the window
            // is complete. Without a hook the step passes straight on with -1.
            if (meta < 0 && !complete)
                return kStepWait;
        }
        g->fMetaCharset = meta;
        g->fState = TOVA_GUESS_CHARSET_AFTER_META;
        return kStepOn;
    }
    case TOVA_GUESS_LANGSET:
        g->fLangSet = ChooseLangSet(g);
        g->fState = TOVA_GUESS_CHARSET_GUESS;
        return kStepOn;
    case TOVA_GUESS_UNIVERSAL: {
        const TStepResult r = GuessCharset(g, TOVA_GUESS_WINDOW_UNIVERSAL, TOVA_I18N_LANGSET_UNIVERSAL,
                                           &g->fUnicodeCharset, &g->fUnicodeConfidence);
        if (r == kStepOn)
            g->fState = TOVA_GUESS_CHARSET_AFTER_UNIVERSAL;
        return r;
    }
    case TOVA_GUESS_CHARSET_GUESS: {
        const TStepResult r = GuessCharset(g, TOVA_GUESS_WINDOW_CHARSET, g->fLangSet, &g->fGuessedCharset,
                                           &g->fGuessedConfidence);
        if (r == kStepOn)
            g->fState = TOVA_GUESS_CHARSET_FINAL;
        return r;
    }
    case TOVA_GUESS_CHARSET_FINAL:
        AfterCharsetDecision(g, DecideCharset(g, tova_true), tova_true);
        return kStepOn;
    // Progress stops at the end state before running another step, so only a state with no case
    // gets here.
    default:
        return kStepFailed;
    }
}

}  // namespace

void TContentGuessSettings_Init(TContentGuessSettings* settings, const int32_t* language_defaults,
                                const MIMEInfo* mime)
{
    *settings = {};
    settings->fMIME = mime;
    settings->fLanguageDefaults = language_defaults;
    // -1 means not forced. The zero left by the clearing above would count as a forced charset or
    // language set, since the decisions test for 0 and up.
    settings->fForcedCharset = -1;
    settings->fForcedLangSet = -1;
    for (int32_t& window : settings->fWindow)
        window = TOVA_GUESS_WINDOW_BYTES;
}

void TContentGuess_Init(TContentGuess* guess, const TContentGuessSettings* settings, TContent* content,
                        int32_t explicit_charset, int32_t explicit_langset)
{
    *guess = {};
    // The settings are kept by pointer, not copied, so they must outlive the guess. Reset leaves
    // them, the content and the explicit choices alone, which lets the same guess be run again.
    guess->fSettings = settings;
    guess->fContent = content;
    guess->fExplicitCharset = explicit_charset;
    guess->fExplicitLangSet = explicit_langset;
    TContentGuess_Reset(guess);
}

void TContentGuess_Reset(TContentGuess* guess)
{
    guess->fState = TOVA_GUESS_TYPE_EARLY;
    guess->fFlags = 0;
    guess->fBudget = 0x7FFFFFFF;
    guess->fHeaderType = guess->fSniffedType = guess->fDecidedType = -1;
    guess->fLangSet = guess->fMetaCharset = -1;
    guess->fGuessedCharset = guess->fUnicodeCharset = guess->fDecidedCharset = -1;
    guess->fGuessedConfidence = guess->fUnicodeConfidence = 0;
}

// Only drops the pointer; the content is not released here. Steps that are still to run would need
// it.
void TContentGuess_Finalize(TContentGuess* guess) { guess->fContent = nullptr; }

void TContentGuess_StartCharset(TContentGuess* guess)
{
    guess->fDecidedType = TContent_ContentType(guess->fContent);
    guess->fState = TOVA_GUESS_CHARSET_START;
    if (guess->fDecidedType < 0 || !MIMEInfo_IDIsText(guess->fSettings->fMIME, guess->fDecidedType))
        guess->fFlags |= TOVA_GUESS_NO_CHARSET;
}

int32_t TContentGuess_Progress(TContentGuess* guess)
{
    if (guess->fFlags & TOVA_GUESS_DONE)
        return TOVA_GUESS_FINISHED;
    if (guess->fFlags & TOVA_GUESS_FAILED)
        return TOVA_GUESS_FAILURE;
    // Nothing runs before the first byte, but an empty load that is done goes on and is decided
    // from its header, URL and defaults.
    if (!TContent_CheckDone(guess->fContent) && TContent_CurrentLength(guess->fContent) <= 0)
        return TOVA_GUESS_AGAIN;
    const uint32_t start = tovaGetTickCountPeer();
    for (;;) {
        const TStepResult r = RunStep(guess);
        if (r == kStepWait)
            return TOVA_GUESS_AGAIN;
        if (r == kStepFailed) {
            guess->fFlags |= TOVA_GUESS_FAILED;
            return TOVA_GUESS_FAILURE;
        }
        if (guess->fState == TOVA_GUESS_END) {
            guess->fFlags |= TOVA_GUESS_DONE;
            return TOVA_GUESS_FINISHED;
        }
        // Checked after a step, so each call that gets this far makes progress even with a budget
        // of 0. The unsigned difference survives a counter wrap: from 0xFFFFFFF0 to 0x10 is 32
        // ticks.
        if (int32_t(tovaGetTickCountPeer() - start) >= guess->fBudget)
            return TOVA_GUESS_AGAIN;
    }
}

int32_t TContentGuess_SourceCharset(const TContentGuess* guess)
{
    // Can be asked before the guess has finished: the decided charset comes first, then the
    // language guess, then the header's charset, and last the default of the explicit or default
    // language set.
    if (guess->fDecidedCharset >= 0)
        return guess->fDecidedCharset;
    if (guess->fGuessedCharset >= 0)
        return guess->fGuessedCharset;
    int32_t type, charset;
    HeaderContentType(guess, &type, &charset);
    if (charset >= 0)
        return charset;
    return CharSet_LangSetDefault(guess->fExplicitLangSet >= 0 ? guess->fExplicitLangSet : DefaultLangSet(guess));
}

void TContentGuess_SetConverter(const TContentGuess* guess, TCharSetContext* converter)
{
    TCharSetContext_Initialize(const_cast<int32_t*>(guess->fSettings->fLanguageDefaults), converter);
    TCharSetContext_SetCharSet(converter, TContentGuess_SourceCharset(guess));
}

}  // namespace tova2
