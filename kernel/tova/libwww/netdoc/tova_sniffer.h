// Content sniffer: decides a content's document type and the character set its
// text is read in, from the response's declarations, the first bytes of the
// body and the user's preferences.
//
// A state machine that consumes nothing: each progress call looks at the body
// as received so far and either moves on or waits. A state decides only on a
// full data window or on a complete content, so the answer does not depend on
// how the data was cut into pieces. The body is a relocatable block: it is
// locked only inside a state and never held across calls.
#pragma once

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/i18n/tova_charset.h"

struct TContentSniffer;

// Byte limits of the data windows, in their configuration order.
enum : int32_t {
    TOVA_SNIFFER_LIMIT_MAGIC = 0,     // state 3
    TOVA_SNIFFER_LIMIT_TEXTTYPE = 1,  // state 2
    TOVA_SNIFFER_LIMIT_BINARY = 2,    // state 5
    TOVA_SNIFFER_LIMIT_META = 3,      // state 10
    TOVA_SNIFFER_LIMIT_LANGSET = 4,   // state 15
    TOVA_SNIFFER_LIMIT_UNIVERSAL = 5, // state 12
    TOVA_SNIFFER_LIMIT_COUNT = 6,
    TOVA_SNIFFER_DEFAULT_LIMIT = 4096,
};

enum : uint32_t {
    TOVA_SNIFFER_DONE = 0x1,
    TOVA_SNIFFER_FAILED = 0x2,
    TOVA_SNIFFER_NOCHARSET = 0x4,   // no character set needed, or one decided
    TOVA_SNIFFER_NOTEXTTYPE = 0x8,  // text type detection found nothing
    TOVA_SNIFFER_NOMAGIC = 0x10,    // the magic-byte guess found nothing
    TOVA_SNIFFER_SKIPDECL = 0x20,   // skip the declaration scan
    TOVA_SNIFFER_CHECKBINARY = 0x40,
    TOVA_SNIFFER_XMLNOGUESS = 0x80,   // XML type: no statistical guess
    TOVA_SNIFFER_XMLUTF8 = 0x200,     // XML type: UTF-8 by default
};

enum : uint32_t {
    TOVA_SNIFFERCONFIG_XMLREQUESTED = 0x1,  // the XML default only for contents requested as XML
};

// Where the decided character set came from (ChangeCharSet refuses to override the
// ones read from the data).
enum : int32_t {
    TOVA_SNIFFER_CS_NONE = 0,
    TOVA_SNIFFER_CS_EXPLICIT = 1,
    TOVA_SNIFFER_CS_FORCED = 2,
    TOVA_SNIFFER_CS_RESPONSE = 3,
    TOVA_SNIFFER_CS_BOM = 4,
    TOVA_SNIFFER_CS_DECLARED = 5,
    TOVA_SNIFFER_CS_UNICODE = 6,
    TOVA_SNIFFER_CS_GUESS = 7,
    TOVA_SNIFFER_CS_DEFAULT = 8,
};

// Configuration procedures; each may be nil.
// The type of the text (already UTF-8 when the data was UTF-16): an id, -1 nothing,
// -2 undecided (wait for more data).
using TSnifferDetectTypeProc = int32_t (*)(TContentSniffer* sniffer, const char* text, int32_t length,
                                           tova_bool complete);
// The type from leading bytes: an id, negative for nothing.
using TSnifferGuessTypeProc = int32_t (*)(TContentSniffer* sniffer, const char* data, int32_t length);
// The type to use: an id, or -1 undecided (only the final call must decide).
using TSnifferDecideTypeProc = int32_t (*)(TContentSniffer* sniffer, tova_bool final_call);
// The character set of the data within a language set, with its confidence 0 to 100.
using TSnifferGuessCharSetProc = int32_t (*)(TContentSniffer* sniffer, int32_t langset, const char* data,
                                             int32_t length, int32_t* out_confidence);
// The document's own declaration of its character set, -1 none.
using TSnifferFindDeclProc = int32_t (*)(TContentSniffer* sniffer, const char* data, int32_t length);
// The character set to use, or -1 undecided.
using TSnifferDecideCharSetProc = int32_t (*)(TContentSniffer* sniffer, tova_bool first_call, tova_bool final_call);

struct TContentSnifferConfig {
    const TMIMEInfo* fMIMEInfo;
    int32_t* fLanguageSet;  // the user's language-set preference
    int32_t fForcedCharSet;
    int32_t fDefaultLangSet;
    int32_t fLimits[TOVA_SNIFFER_LIMIT_COUNT];
    TSnifferDetectTypeProc fDetectType;
    TSnifferGuessTypeProc fGuessType;
    TSnifferDecideTypeProc fDecideType;
    TSnifferGuessCharSetProc fGuessCharSet;
    TSnifferFindDeclProc fFindDeclaration;
    TSnifferDecideCharSetProc fDecideCharSet;
    uint32_t fFlag;
};

struct TContentSniffer {
    const TContentSnifferConfig* fConfig;
    int32_t fExplicitCharSet;
    int32_t fExplicitLangSet;
    TContent* fContent;
    int32_t fState;
    uint32_t fFlag;
    int32_t fTimeBudget;
    int32_t fNameType;
    int32_t fDeclaredType;
    int32_t fDataType;
    int32_t fBinary;
    int32_t fType;
    int32_t fLangSet;
    int32_t fDeclaredCharSet;
    int32_t fGuessCharSet;
    int32_t fGuessConfidence;
    int32_t fUnicodeCharSet;
    int32_t fUnicodeConfidence;
    int32_t fCharSet;
    int32_t fBOMCharSet;
    int32_t fLimits[TOVA_SNIFFER_LIMIT_COUNT];
    int32_t fCharSetSource;  // TOVA_SNIFFER_CS_*
};

void TContentSnifferConfig_Init(TContentSnifferConfig* config, int32_t* langset_pref, const TMIMEInfo* mime_info);
void TContentSnifferConfig_Tidy(TContentSnifferConfig* config);
// False for a state without a limit.
tova_bool TContentSnifferConfig_SetLimit(TContentSnifferConfig* config, int32_t state, int32_t bytes);
// 4096 for a state without a limit.
int32_t TContentSnifferConfig_Limit(const TContentSnifferConfig* config, int32_t state);
// The browser's procedures: the text type detector and the declaration finder.
void TContentSnifferConfig_InstallBrowserProcs(TContentSnifferConfig* config);
// The built-in type decision, for a configuration's decide procedure that
// adjusts its answer.
int32_t TContentSniffer_DefaultDecideType(TContentSniffer* sniffer, tova_bool final_call);
int32_t TextTypeDetector(TContentSniffer* sniffer, const char* text, int32_t length, tova_bool complete);
int32_t DeclaredCharSetFinder(TContentSniffer* sniffer, const char* data, int32_t length);

// `explicit_pair` is {character set, language set}, or nil for none.
void TContentSniffer_Start(TContentSniffer* sniffer, const TContentSnifferConfig* config, TContent* content,
                           const int32_t* explicit_pair);
void TContentSniffer_Restart(TContentSniffer* sniffer, const TContentSnifferConfig* config, TContent* content);
void TContentSniffer_Reset(TContentSniffer* sniffer);
// 1 done, 0 waiting for data, 3 failed.
int32_t TContentSniffer_Progress(TContentSniffer* sniffer);
void TContentSniffer_Charset(const TContentSniffer* sniffer, TCharSetState* out_state);
void TContentSniffer_CheckContentType(TContentSniffer* sniffer);
void TContentSniffer_SetTypeUnknown(TContentSniffer* sniffer);
tova_bool TContentSniffer_SetLimit(TContentSniffer* sniffer, int32_t state, int32_t bytes);
// The content reader's hand-over of a requested character set.
void TContentSniffer_SetExplicitCharSet(TContentSniffer* sniffer, int32_t charset);
// The character set a load names before any of its bytes is read: the one
// asked for, the user's forced one, else the response header's (not with an
// explicit language set, whose guess decides); -1 when it names none.
int32_t TContentSniffer_GivenCharSet(const TContentSniffer* sniffer);
// The character set of a content that is all there, as the sniffer reads it
// from the response, its byte order mark or its bytes (its declaration and
// guess stages may read all of it); `fallback` when it cannot tell.
int32_t TContentSniffer_WholeContentCharSet(const TContentSnifferConfig* config, TContent* content, int32_t fallback);

// The default character set of a language set 0 to 15 (US-ASCII outside).
int32_t ContentSniffer_LangSetDefault(int32_t langset);
