// The browser's hooks of the content guess: the markup sniff and the meta
// charset, both read through the markup tokenizer.
#include "tova/libinet/content/tova_content_guess.h"

#include "tova/libtova/reader/tova_tokenizer_xxml.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libtova/util/tova_www_util.h"

namespace tova2 {

namespace {

// Tolerant of broken markup: a bad token is passed over, never the end.
constexpr uint32_t kMode = TOVA_XXML_MODE_XML | TOVA_XXML_RECOVER_PI | TOVA_XXML_RECOVER_TAG |
                           TOVA_XXML_RECOVER_CDATA | TOVA_XXML_RECOVER_COMMENT | TOVA_XXML_RECOVER_DOCTYPE |
                           TOVA_XXML_RECOVER_REFERENCE;

// Is and IsFolded hand a name's text and length to two different library comparisons. VisitTagType
// takes "wml" through the first and the HTML names through the second, so the two helpers are not
// interchangeable.
bool Is(const tova_slice& name, const char* text) { return tova_ss_equal_cs(name.s, name.len, text); }
bool IsFolded(const tova_slice& name, const char* text) { return tova_ss_istreq_cs(name.s, name.len, text); }
bool IsTag(const TXXMLToken* t) { return t->fKind == TOVA_XXML_TOKEN_START_TAG || t->fKind == TOVA_XXML_TOKEN_EMPTY_TAG; }

// The charset an XML declaration's encoding names, -1 without one.
int32_t DeclaredEncoding(const TXXMLToken* t)
{
    tova_slice encoding = {nullptr, 0};
    if (!XXMLRecogniser_ParseXMLDecl(t->fData.s, t->fData.len, nullptr, &encoding, nullptr) || !encoding.s)
        return -1;
    // An encoding name the charset table does not hold ends in -1, the same answer as a
    // declaration without an encoding.
    const TCharSetInfo* set = CharSetInfo_Lookup(encoding.s, encoding.len);
    return set ? int32_t(set->fBase.fID) : -1;
}

bool IsXMLDecl(const TXXMLToken* t) { return t->fKind == TOVA_XXML_TOKEN_PI && Is(t->fName, "xml"); }

// Carries what VisitTagType learned from one token to the next. fXML stays set once a declaration
// was seen; fType counts when the visitor has stopped the run.
struct TTagSniff {
    bool fXML;
    int32_t fType;
};

int32_t VisitTagType(TContentGuess* guess, const TXXMLToken* t, void* user)
{
    auto* sniff = static_cast<TTagSniff*>(user);
    if (IsXMLDecl(t)) {
        sniff->fXML = true;
        // A charset already in the guess is kept. The declaration itself answers 0, because the
        // type is still open until a later doctype or tag names it.
        if (guess->fMetaCharset < 0)
            guess->fMetaCharset = DeclaredEncoding(t);
        return 0;
    }
    const bool doctype = t->fKind == TOVA_XXML_TOKEN_DOCTYPE;
    if ((doctype || IsTag(t)) && Is(t->fName, "wml")) {
        sniff->fType = TOVA_MIME_WML;
        return 1;
    }
    if ((doctype && IsFolded(t->fName, "html")) ||
        (IsTag(t) && (IsFolded(t->fName, "html") || IsFolded(t->fName, "head") || IsFolded(t->fName, "body")))) {
        // The same html token gives two answers: after <?xml ...?> it means XHTML, without the
        // declaration it means plain HTML.
        sniff->fType = sniff->fXML ? TOVA_MIME_XHTML : TOVA_MIME_TEXT_HTML;
        return 1;
    }
    return 0;
}

int32_t VisitMeta(TContentGuess*, const TXXMLToken* t, void* user)
{
    auto* charset = static_cast<int32_t*>(user);
    if (IsXMLDecl(t)) {
        *charset = DeclaredEncoding(t);
        // The declaration ends the search even when it names no known charset, so a later meta tag
        // is not consulted in that case.
        return 1;
    }
    if (!IsTag(t) || !IsFolded(t->fName, "meta"))
        return 0;
    // The two attributes may come in either order, so they are collected first and judged after
    // the scan. Of several "content" attributes the first with a value is used.
    bool equiv = false;
    const char* content = nullptr;
    int32_t content_length = 0;
    TWWWAttrScan scan;
    WWWUtil_AttrScanBegin(t->fData.s, t->fData.len, &scan);
    while (WWWUtil_AttrScanNext(&scan)) {
        if (tova_ss_iequal_ss(scan.fName, scan.fNameLength, "http-equiv", 10)) {
            equiv = true;
        } else if (tova_ss_iequal_ss(scan.fName, scan.fNameLength, "content", 7) && scan.fValue && !content) {
            content = scan.fValue;
            content_length = scan.fValueLength;
        }
    }
    if (!equiv || !content)
        return 0;
    // *charset was set to -1 by ContentGuess_MetaCharsetHook. The parser's own answer is not
    // looked at, and the run stops at this tag whatever the value held.
    tova_inet_parse_content_type(nullptr, content, content_length, nullptr, charset);
    return 1;
}

}  // namespace

int32_t ContentGuess_RunTokenizer(TContentGuess* guess, const char* bytes, int32_t length,
                                  TContentGuessTokenProc visit, void* user)
{
    uint32_t state = 0;
    TXXMLInput input = {bytes, length, tova_false};
    while (input.fLength > 0) {
        TXXMLToken token{};
        int32_t error = 0;
        const int32_t r = XXMLRecogniser_Next(kMode, &input, &token, &state, &error);
        if (r == TOVA_XXML_MORE)
            return TOVA_MIME_UNDECIDED;
        // A token that came back with an error is not shown to the visitor but still passed over
        // below.
        if (r == TOVA_XXML_OK && visit(guess, &token, user))
            return 1;
        // At least one byte is taken per round, so the loop ends even on a token of length 0: with
        // 10 bytes left and an empty token, 9 remain.
        const int32_t used = token.fWhole.len > 0 ? token.fWhole.len : 1;
        input.fText += used;
        input.fLength -= used;
    }
    return 0;
}

int32_t ContentGuess_TagTypeSniff(TContentGuess* guess, const char* bytes, int32_t length)
{
    TTagSniff sniff = {false, TOVA_MIME_NONE};
    const int32_t r = ContentGuess_RunTokenizer(guess, bytes, length, VisitTagType, &sniff);
    if (r == 1)
        return sniff.fType;
    return r == TOVA_MIME_UNDECIDED ? int32_t(TOVA_MIME_UNDECIDED) : int32_t(TOVA_MIME_NONE);
}

int32_t ContentGuess_MetaCharsetHook(TContentGuess* guess, const char* bytes, int32_t length)
{
    // The decided type must be in the guess before this hook runs, since it gates the whole
    // search.
    if (!MIMEInfo_IDFlags(guess->fSettings->fMIME, guess->fDecidedType, TOVA_MIMEFLAG_HTML | TOVA_MIMEFLAG_XML))
        return -1;
    int32_t charset = -1;
    ContentGuess_RunTokenizer(guess, bytes, length, VisitMeta, &charset);
    return charset;
}

}  // namespace tova2
