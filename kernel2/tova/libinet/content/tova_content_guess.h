// Content guessing: the state machine that decides a content's MIME type
// and charset from its header, its URL, its first bytes and the caller's
// settings, a time budget per call.
//
// The guess reads the content as it arrives and never blocks: a step that
// needs bytes not yet received answers 0 and runs again on a later call.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

struct TContentGuess;

// Hooks of the settings; each may be nil (the default then runs). Sniffs
// answer a type, -1 none or -2 undecided; the decisions answer -2 when
// undecided (never in the final one, `final` set).
using TContentGuessSniffProc = int32_t (*)(TContentGuess* guess, const char* bytes, int32_t length);
using TContentGuessDecideProc = int32_t (*)(TContentGuess* guess, tova_bool final);
using TContentGuessCharsetProc = int32_t (*)(TContentGuess* guess, const char* bytes, int32_t length,
                                             int32_t langset, int32_t* out_confidence);
using TContentGuessMetaProc = int32_t (*)(TContentGuess* guess, const char* bytes, int32_t length);

enum : int32_t {
    TOVA_GUESS_WINDOW_MARKUP = 0,
    TOVA_GUESS_WINDOW_SIGNATURE = 1,
    TOVA_GUESS_WINDOW_META = 2,
    TOVA_GUESS_WINDOW_UNIVERSAL = 3,
    TOVA_GUESS_WINDOW_CHARSET = 4,
    TOVA_GUESS_WINDOWS = 5,
};
inline constexpr int32_t TOVA_GUESS_WINDOW_BYTES = 4096;

// Shared by many guesses; owned by the caller.
struct TContentGuessSettings {
    const MIMEInfo* fMIME;
    const int32_t* fLanguageDefaults;  // its first word is the default language set (-1 none)
    int32_t fForcedCharset;            // -1 none
    int32_t fForcedLangSet;            // -1 none
    int32_t fWindow[TOVA_GUESS_WINDOWS];
    TContentGuessSniffProc fMarkupSniff;
    TContentGuessSniffProc fSignatureSniff;
    TContentGuessDecideProc fTypeDecision;
    TContentGuessCharsetProc fCharsetGuess;
    TContentGuessMetaProc fMetaCharset;
    TContentGuessDecideProc fCharsetDecision;
};

// Flag bits of a guess.
enum : uint32_t {
    TOVA_GUESS_DONE = 0x1,
    TOVA_GUESS_FAILED = 0x2,
    TOVA_GUESS_NO_CHARSET = 0x4,  // no charset step needed
    TOVA_GUESS_MARKUP_TRIED = 0x8,
    TOVA_GUESS_SIGNATURE_TRIED = 0x10,
};

// States (0 to 13).
enum : int32_t {
    TOVA_GUESS_TYPE_EARLY = 0,
    TOVA_GUESS_HEADER_TYPE = 1,
    TOVA_GUESS_MARKUP = 2,
    TOVA_GUESS_SIGNATURE = 3,
    TOVA_GUESS_TYPE_FINAL = 4,
    TOVA_GUESS_CHARSET_START = 5,
    TOVA_GUESS_META = 6,
    TOVA_GUESS_CHARSET_AFTER_UNIVERSAL = 7,
    TOVA_GUESS_LANGSET = 8,
    TOVA_GUESS_UNIVERSAL = 9,
    TOVA_GUESS_CHARSET_GUESS = 10,
    TOVA_GUESS_CHARSET_FINAL = 11,
    TOVA_GUESS_END = 12,
    TOVA_GUESS_CHARSET_AFTER_META = 13,
};

// Answers of TContentGuess_Progress.
enum : int32_t {
    TOVA_GUESS_AGAIN = 0,
    TOVA_GUESS_FINISHED = 1,
    TOVA_GUESS_FAILURE = 3,
};

// Embedded in its user.
struct TContentGuess {
    const TContentGuessSettings* fSettings;
    int32_t fExplicitCharset;  // -1 none
    int32_t fExplicitLangSet;  // -1 none
    TContent* fContent;
    int32_t fState;
    uint32_t fFlags;
    int32_t fBudget;  // milliseconds a call may take
    int32_t fHeaderType;
    int32_t fSniffedType;
    int32_t fDecidedType;
    int32_t fLangSet;  // for the charset guess
    int32_t fMetaCharset;
    int32_t fGuessedCharset;
    int32_t fGuessedConfidence;
    int32_t fUnicodeCharset;  // detected from a byte-order mark or the first code unit
    int32_t fUnicodeConfidence;
    int32_t fDecidedCharset;
};

void TContentGuessSettings_Init(TContentGuessSettings* settings, const int32_t* language_defaults,
                                const MIMEInfo* mime);

// Explicit charset and language set: -1 for none.
void TContentGuess_Init(TContentGuess* guess, const TContentGuessSettings* settings, TContent* content,
                        int32_t explicit_charset, int32_t explicit_langset);
void TContentGuess_Reset(TContentGuess* guess);
void TContentGuess_Finalize(TContentGuess* guess);
// The charset states only: the content's type decides whether a charset is
// needed at all.
void TContentGuess_StartCharset(TContentGuess* guess);
// 1 done, 3 failed, 0 to be called again.
int32_t TContentGuess_Progress(TContentGuess* guess);
// The source charset a converter of the content takes: the decided charset,
// else the guessed one, else the header's, else the default of the explicit
// language set (or of the browser's default one).
int32_t TContentGuess_SourceCharset(const TContentGuess* guess);
// Points the converter at TContentGuess_SourceCharset.
void TContentGuess_SetConverter(const TContentGuess* guess, TCharSetContext* converter);

// ---- The browser's hooks --------------------------------------------------------------------

// Runs the markup tokenizer over the bytes, handing each token to `visit`
// until it answers non-zero: 1 when it stopped the run, 0 at the end of the
// bytes, -2 when a token runs over their end.
struct TXXMLToken;
using TContentGuessTokenProc = int32_t (*)(TContentGuess* guess, const TXXMLToken* token, void* user);
int32_t ContentGuess_RunTokenizer(TContentGuess* guess, const char* bytes, int32_t length,
                                  TContentGuessTokenProc visit, void* user);
// The markup sniff by tokens: HTML (11 after an XML declaration), WML, -1
// when the bytes decide nothing, -2 when they end inside a token. An XML
// declaration's encoding becomes the meta charset while there is none.
int32_t ContentGuess_TagTypeSniff(TContentGuess* guess, const char* bytes, int32_t length);
// For HTML and XML types: the charset of the first "meta" tag with
// "http-equiv" and "content", or of the XML declaration; -1 without one.
int32_t ContentGuess_MetaCharsetHook(TContentGuess* guess, const char* bytes, int32_t length);

}  // namespace tova2
