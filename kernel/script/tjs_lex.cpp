/*
 * Cuts a script source into token records in a single forward pass, each token carrying its value
 * and its place in the source. JSLex_Tokenize sets up the array and a Lexer, whose Run classes the
 * character at the cursor and hands over to the method for that kind of token. Those methods move
 * the shared cursor and pass the finished token to Append, which either stores it or releases what
 * it holds. A false result travels straight up to JSLex_Tokenize, which then frees the array.
 * Tokens that the parser has not taken over are released by TJSLexArray_Finalize.
 */
#include "script/tjs_lex.h"

#include <cstring>

#include "script/tjs_number.h"
#include "script/tjs_object.h"
#include "script/tjs_regexp.h"
#include "script/tjs_string.h"
#include "script/tjs_symbols.h"
#include "script/tjs_util.h"

namespace {

// ASCII classes of the lexer.
enum : uint8_t {
    // The values are separate bits, so a caller can test for several classes at once, as
    // IsIdentifierChar does with kIdStart, kOctal and kDecimal.
    kIllegal = 0,
    kWhite = 1,
    kLineEnd = 2,
    kIdStart = 4,
    kOctal = 8,
    kDecimal = 16,
    kPunct = 32,
    kDot = 64,
    kQuote = 128,
};

// The order of the tests matters: line ends are also below 0x20 and must be caught before the
// white test. That test in turn takes the zero byte, which strchr would otherwise find as the
// terminator of the punctuator list.
constexpr uint8_t ClassOf(uint8_t c)
{
    if (c == '\n' || c == '\r')
        return kLineEnd;
    if (c <= 0x20)
        return kWhite;
    if (c == '$' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return kIdStart;
    if (c >= '0' && c <= '7')
        return kOctal;
    if (c == '8' || c == '9')
        return kDecimal;
    if (c == '.')
        return kDot;
    if (c == '"' || c == '\'')
        return kQuote;
    if (c < 0x7F && strchr("!%&()*+,-/:;<=>?[]^{}~|", c))
        return kPunct;
    return kIllegal;
}

// Bytes of a name that fit on the stack in Identifier; a longer name moves to a string.
constexpr int32_t kNameBuffer = 30;

int32_t HexValue(char c)
{
    // A digit value of 16 or more becomes -1, so callers need to test only the sign.
    const int32_t d = JSUtil_DigitValue(uint8_t(c));
    return d < 16 ? d : -1;
}

// The code of `digits` hexadecimal digits at p, -1 when they are not all there.
int32_t HexCode(const char* p, int32_t available, int32_t digits)
{
    // The length test comes first so that no byte past the end of the source is read. "0041" gives
    // 0, 0, 4 and then 4 * 16 + 1 = 65.
    if (available < digits)
        return -1;
    int32_t code = 0;
    for (int32_t i = 0; i < digits; ++i) {
        const int32_t d = HexValue(p[i]);
        if (d < 0)
            return -1;
        code = code * 16 + d;
    }
    return code;
}

// The state of one pass. fCursor and fLength change together, so their sum stays at the end of the
// source. The bool methods return false once an error has been set on the thread, and their
// callers just pass that on.
struct Lexer {
    TJSThread* fThread;
    TJSLexArray* fLex;
    const char* fSource;
    const char* fCursor;
    int32_t fLength;  // bytes left from fCursor
    int32_t fLine;
    int32_t fCharSet;
    bool fIntegerOnly;

    int32_t Offset() const { return int32_t(fCursor - fSource); }
    // Run and Identifier must follow the same rule for spaces: if Run kept a character that
    // Identifier took for a space, Identifier would consume nothing and the loop would not move
    // on.
    bool OlderSpaces() const { return (fThread->fClass->fFlags & kTJSClass_OlderBuiltins) != 0; }
    void Advance(int32_t n)
    {
        fCursor += n;
        fLength -= n;
    }

    bool SyntaxError()
    {
        TJSThread_ThrowInternalError(fThread, kTJSError_Syntax);
        TJSThread_SetErrorLine(fThread, fLine);
        return false;
    }
    bool MemoryError()
    {
        TJSThread_SetMemoryError(fThread);
        return false;
    }

    // Takes over the reference held by the token's value in either outcome: the array has it on
    // success, and on failure it is released here. Callers therefore must not release a token
    // after handing it in.
    bool Append(const TJSToken& token)
    {
        if (TJSCore_ArrayAppend(fLex->fItems, &token) >= 0)
            return true;
        // Releasing overwrites the value with undefined, so it works on a copy of the const token.
        TJSToken copy = token;
        JSLex_ReleaseToken(fThread->fClass, &copy);
        return MemoryError();
    }

    // To be called after the cursor has passed the token, because the length is the distance from
    // start to the cursor.
    TJSToken Token(int32_t start) const
    {
        TJSToken t{};
        t.fOffset = start;
        t.fLength = Offset() - start;
        t.fLine = fLine;
        return t;
    }

    // The kind of the last token that is not a line terminator, -1 when none.
    int32_t LastSignificant() const
    {
        for (int32_t i = TJSCore_ArrayLength(fLex->fItems) - 1; i >= 0; --i) {
            TJSToken t;
            TJSCore_ArrayGet(fLex->fItems, i, &t);
            if (t.fValue.fKind != JS_PRM_LINETERM)
                return t.fValue.fKind;
        }
        return -1;
    }

    bool LineEnd()
    {
        const int32_t start = Offset();
        // "\r\n" is one line end of two bytes; taken separately it would raise the line number
        // twice.
        const int32_t n = (fLength >= 2 && fCursor[0] == '\r' && fCursor[1] == '\n') ? 2 : 1;
        Advance(n);
        // The cursor and the line number move before MarkLineEnd, which stores both as the state
        // after the line end.
        ++fLine;
        return MarkLineEnd(start, n);
    }

    // A line was ended by the n bytes at start: the last token, when it is a
    // line terminator already, moves on; else a new one is appended.
    bool MarkLineEnd(int32_t start, int32_t n)
    {
        // Runs of line ends collapse into one token: "a\n\n\nb" gives a, one terminator and b, the
        // terminator carrying the line number of b. Line ends at the very start update the token
        // appended by JSLex_Tokenize.
        const int32_t count = TJSCore_ArrayLength(fLex->fItems);
        TJSToken t{};
        if (count > 0)
            TJSCore_ArrayGet(fLex->fItems, count - 1, &t);
        const bool update = count > 0 && t.fValue.fKind == JS_PRM_LINETERM;
        t = TJSToken{};
        t.fValue.fKind = JS_PRM_LINETERM;
        t.fValue.fWord1 = fLine;
        t.fValue.fWords.fWord2 = Offset();
        t.fOffset = start;
        t.fLength = n;
        t.fLine = fLine;
        if (update) {
            TJSCore_ArraySet(fLex->fItems, count - 1, &t);
            return true;
        }
        return Append(t);
    }

    // The character at the cursor: *bytes points at its n bytes, the source's
    // own or, for a \u escape, its conversion in `scratch` (room for 4).
    // Returns the raw byte length (0 at the end, -1 for a malformed escape).
    int32_t ReadChar(char* scratch, const char** bytes, int32_t* n)
    {
        // The cursor stays where it is; the caller advances by the returned raw length, which
        // differs from n for an escape.
        if (fLength <= 0)
            return 0;
        if (fCursor[0] == '\\') {
            const int32_t code = fLength >= 2 && fCursor[1] == 'u' ? HexCode(fCursor + 2, fLength - 2, 4) : -1;
            if (code < 0)
                return -1;
            *n = TJSCore_FromUCS2(uint32_t(code), fCharSet, scratch);
            // A code without a counterpart in the source's character set becomes "?". That is no
            // identifier character, so outside a string such an escape ends in a syntax error.
            if (*n == 0) {
                scratch[0] = '?';
                *n = 1;
            }
            *bytes = scratch;
            // The backslash, the u and four digits.
            return 6;
        }
        *bytes = fCursor;
        *n = TJSCore_CharStep(fCursor, fLength, fCharSet);
        return *n;
    }

    static bool IsIdentifierChar(const char* bytes, int32_t n)
    {
        // Characters beyond ASCII count as identifier characters without a closer look, which is
        // why Identifier has to test for spaces itself before it reads one.
        if (n > 1 || uint8_t(bytes[0]) >= 0x80)
            return true;
        return (ClassOf(uint8_t(bytes[0])) & (kIdStart | kOctal | kDecimal)) != 0;
    }

    // Collects the name with its escapes already converted, then tells keywords from names. A
    // keyword written with an escape is therefore still found as that keyword. A malformed escape
    // ends the name here, and Run reports it on its next round.
    bool Identifier()
    {
        const int32_t start = Offset();
        char buffer[kNameBuffer];
        int32_t used = 0;
        TJSString long_name = 0;
        TJSStringCursor c{};
        for (;;) {
            if (OlderSpaces() ? JSUtil_IsSpaceOlder(fCursor, fLength, fCharSet)
                              : JSUtil_IsSpace(fCursor, fLength, fCharSet))
                break;
            char scratch[4];
            const char* bytes = nullptr;
            int32_t n = 0;
            const int32_t raw = ReadChar(scratch, &bytes, &n);
            if (raw <= 0 || !IsIdentifierChar(bytes, n))
                break;
            // The switch comes before the character that would overflow: with 29 bytes used, a
            // two-byte character makes 31, so the 29 bytes move to a string and the character is
            // appended there. From then on the buffer is not used.
            if (!long_name && used + n > kNameBuffer) {
                long_name = TJSString_New(buffer, used);
                if (!long_name)
                    return MemoryError();
                TJSString_BeginEdit(long_name, &c);
            }
            if (long_name) {
                if (!TJSString_AppendBytes(long_name, &c, bytes, n)) {
                    TJSString_EndEdit(long_name, &c);
                    TJSString_Release(long_name, -1);
                    return MemoryError();
                }
            } else {
                memcpy(buffer + used, bytes, size_t(n));
                used += n;
            }
            // Advances by the raw length: six source bytes for an escape, even if it gave one byte
            // of name.
            Advance(raw);
        }
        TJSToken t = Token(start);
        TJSFixed name = 0;
        if (long_name) {
            TJSString_EndEdit(long_name, &c);
            name = TJSString_ToFixed(long_name);
            TJSString_Release(long_name, -1);
        } else {
            // The keyword lookup covers names that stayed in the buffer; one that outgrew it is
            // taken as a plain name.
            const int32_t keyword = TJSSymbol_Keyword(buffer, used);
            if (keyword == JS_RSRV_FALSE || keyword == JS_RSRV_TRUE) {
                TJSValue_SetBool(&t.fValue, keyword == JS_RSRV_TRUE);
                return Append(t);
            }
            if (keyword == JS_RSRV_NULL) {
                TJSValue_SetNull(&t.fValue);
                return Append(t);
            }
            // undefined is not turned into a keyword token but goes on as an ordinary name.
            if (keyword && keyword != JS_RSRV_UNDEFINED) {
                t.fValue.fKind = keyword;
                return Append(t);
            }
            name = TJSCore_FixedNew(buffer, used, kTJSCategory_JS);
        }
        if (!name)
            return MemoryError();
        t.fValue.fKind = JS_PRM_ID;
        // The token keeps the reference to the fixed name, which JSLex_ReleaseToken drops for this
        // kind.
        t.fValue.fWord1 = int32_t(name);
        return Append(t);
    }

    bool Number()
    {
        const int32_t start = Offset();
        TJSValue v;
        const char* rest = fCursor;
        int32_t rest_length = fLength;
        // A zero followed by an octal digit is read in base 8, so 017 is 15. In 089 the second
        // digit is not octal, and the text goes to the general conversion below.
        if (fCursor[0] == '0' && fLength >= 2 && fCursor[1] >= '0' && fCursor[1] <= '7') {
            JSUtil_ParseRadix(fCursor, fLength, 8, fIntegerOnly, &rest, &rest_length, &v);
        } else if (fCursor[0] == '0' && fLength >= 2 && (fCursor[1] == 'x' || fCursor[1] == 'X') &&
                   (fLength < 3 || HexValue(fCursor[2]) < 0)) {
            // "0x" without a hexadecimal digit after it counts as 0 and takes two bytes: "0xg"
            // becomes the number 0 and then the name g.
            TJSValue_SetInt(&v, 0);
            rest = fCursor + 2;
        } else {
            JSUtil_StringToNumber(fCursor, fLength, fIntegerOnly, &rest, &rest_length, &v);
        }
        TJS_ASSERT(v.fKind != JS_PRM_NAN && rest > fCursor);
        // Without progress Run would come back to the same character for ever, so an empty
        // conversion ends the pass.
        if (rest <= fCursor)
            return SyntaxError();
        Advance(int32_t(rest - fCursor));
        TJSToken t = Token(start);
        t.fValue = v;
        return Append(t);
    }

    void SkipToLineEnd()
    {
        // Stops in front of the line end, so that Run sees it and LineEnd counts the line.
        while (fLength > 0 && fCursor[0] != '\n' && fCursor[0] != '\r')
            Advance(1);
    }

    // Leaves at most one line terminator however many lines the comment covers. Its position is
    // that of the last line end inside, while fLine has counted them all. A comment that is not
    // closed runs to the end of the source without an error.
    bool BlockComment()
    {
        Advance(2);
        bool line_ended = false;
        int32_t end_start = 0, end_length = 0;
        while (fLength > 0) {
            if (fLength >= 2 && fCursor[0] == '*' && fCursor[1] == '/') {
                Advance(2);
                break;
            }
            if (fCursor[0] == '\n' || fCursor[0] == '\r') {
                end_start = Offset();
                end_length = (fLength >= 2 && fCursor[0] == '\r' && fCursor[1] == '\n') ? 2 : 1;
                Advance(end_length);
                ++fLine;
                line_ended = true;
                continue;
            }
            // Steps by whole characters, so the later bytes of a multi-byte character are not
            // tested on their own.
            Advance(TJSCore_CharStep(fCursor, fLength, fCharSet));
        }
        // A comment that spans lines ends a line, as far as statements care.
        return !line_ended || MarkLineEnd(end_start, end_length);
    }

    // Decides whether a slash starts a regular expression or is a division, going by the token
    // before it. At the start of the source and after a closing brace it starts an expression.
    bool RegExpAllowed() const
    {
        const int32_t last = LastSignificant();
        if (last < 0 || last == JS_OP_RBRACE)
            return true;
        // Decided ahead of the flags: a slash after ++ or -- is read as a division, whatever flags
        // those symbols have.
        if (last == JS_OP_INC || last == JS_OP_DEC)
            return false;
        return (TJSSymbol_Flags(last) & (kJSSym_Statement | kJSSym_Binary | kJSSym_Prefix | kJSSym_Open |
                                         kJSSym_IndexOrCall)) != 0;
    }

    bool RegExp()
    {
        const int32_t start = Offset();
        TJSClass* cls = fThread->fClass;
        // The store is made at the first literal and kept in the class, so later literals compile
        // into the same one.
        if (!cls->fRegExps && !(cls->fRegExps = TJSCore_RegExpStoreNew()))
            return MemoryError();
        const char* rest = nullptr;
        int32_t rest_length = 0, status = 0;
        TJSCoreRegExp* re = TJSCore_RegExpCompile(cls->fRegExps, fCursor + 1, fLength - 1, fCharSet, '/', &rest,
                                                  &rest_length, &status);
        if (!re)
            return status == kTJSRegExp_Memory ? MemoryError() : SyntaxError();
        // rest is just past the closing slash, so that slash is taken off again. For /ab/g, rest
        // is 4 bytes after the cursor, and 4 - 1 - 1 = 2 leaves "ab".
        const int32_t source_length = int32_t(rest - (fCursor + 1)) - 1;
        // A literal ends on its line: a pattern that ran over a line end is malformed.
        if (memchr(fCursor + 1, '\n', size_t(source_length)) || memchr(fCursor + 1, '\r', size_t(source_length))) {
            TJSCore_RegExpRelease(cls->fRegExps, re);
            return SyntaxError();
        }
        // Moves rest past the flags, so the Advance below covers the literal with its flags.
        const int32_t flags = TJSCore_RegExpParseFlags(rest, rest_length, &rest, &rest_length);
        TJSCore_RegExpSetFlags(cls->fRegExps, re, flags);
        const TJSString source = TJSString_New(fCursor + 1, source_length);
        if (!source) {
            TJSCore_RegExpRelease(cls->fRegExps, re);
            return MemoryError();
        }
        const TJSObject obj = TJSRegExp_NewObject(fThread, re, source, source_length);
        if (!obj)
            return MemoryError();
        Advance(int32_t(rest - fCursor));
        TJSToken t = Token(start);
        TJSValue_SetObject(&t.fValue, cls, obj);
        return Append(t);
    }

    bool Punctuator()
    {
        int32_t n = 0;
        const int32_t symbol = TJSSymbol_Punctuator(fCursor, fLength, &n);
        if (!symbol)
            return SyntaxError();
        // Comments are recognised as symbols but leave no token of their own. The cursor still
        // stands on their first byte here; BlockComment steps over the opening itself.
        if (symbol == JS_OP_BLOCKCOMMENT)
            return BlockComment();
        if (symbol == JS_OP_LINECOMMENT || symbol == JS_OP_HTMLCOMMENT) {
            SkipToLineEnd();
            return true;
        }
        // "/=" has to be tested as well, since a pattern may begin with an equals sign, as in
        // /=x/. The test precedes Advance because RegExp expects the cursor on the slash.
        if ((symbol == JS_OP_DIV || symbol == JS_OP_DIVASSIGN) && RegExpAllowed())
            return RegExp();
        const int32_t start = Offset();
        Advance(n);
        TJSToken t = Token(start);
        t.fValue.fKind = symbol;
        return Append(t);
    }

    // Appends the character `code` (a UCS-2 unit) in the source's set, "?" when it has none.
    static bool AppendCode(TJSString s, TJSStringCursor* c, int32_t code, int32_t charset)
    {
        char bytes[4];
        int32_t n = TJSCore_FromUCS2(uint32_t(code), charset, bytes);
        if (n == 0) {
            bytes[0] = '?';
            n = 1;
        }
        return TJSString_AppendBytes(s, c, bytes, n);
    }

    // One escape after the backslash; false with *error set for a lexical
    // error, or on a failed append.
    bool Escape(TJSString s, TJSStringCursor* c, bool* lexical)
    {
        // A backslash as the last byte of the source adds nothing; String then finds the literal
        // unclosed.
        if (fLength <= 0)
            return true;
        const char e = fCursor[0];
        // The list pairs each letter with its control character, so an even index is a letter and
        // the next byte is its result. A raw control character sits at an odd index and is not
        // matched. The test of e keeps out the zero byte, which strchr finds at the terminator, an
        // even index too.
        const char* control = strchr("b\bf\fn\nr\rt\tv\v", e);
        if (e && control && (control - "b\bf\fn\nr\rt\tv\v") % 2 == 0) {
            Advance(1);
            return TJSString_AppendByte(s, c, uint8_t(control[1]));
        }
        if (e >= '0' && e <= '7') {
            int32_t code = 0, digits = 0;
            // A third digit is taken only while the code is below 32, which keeps it within a
            // byte: \377 gives 3, 31, 255. For \477 the code is 39 after two digits, so the last 7
            // stays behind as an ordinary character.
            while (digits < 3 && fLength > 0 && fCursor[0] >= '0' && fCursor[0] <= '7' &&
                   (digits < 2 || code < 32)) {
                code = code * 8 + (fCursor[0] - '0');
                Advance(1);
                ++digits;
            }
            return AppendCode(s, c, code, fCharSet);
        }
        if (e == 'x' || e == 'u') {
            const int32_t digits = e == 'x' ? 2 : 4;
            const int32_t code = HexCode(fCursor + 1, fLength - 1, digits);
            // With too few hexadecimal digits the escape is not an error: control falls through to
            // the end, where the x or u itself is appended and the backslash is dropped.
            if (code >= 0) {
                Advance(1 + digits);
                return AppendCode(s, c, code, fCharSet);
            }
        }
        if (e == '\n' || e == '\r') {
            *lexical = true;
            return false;
        }
        const int32_t n = TJSCore_CharStep(fCursor, fLength, fCharSet);
        const bool ok = TJSString_AppendBytes(s, c, fCursor, n);
        Advance(n);
        return ok;
    }

    // The string belongs to this method until it is put into the token; the other ways out after
    // the edit has begun release it. The edit is closed before either happens.
    bool String()
    {
        const int32_t start = Offset();
        const char quote = fCursor[0];
        Advance(1);
        const TJSString s = TJSString_New(nullptr, 0);
        if (!s)
            return MemoryError();
        TJSStringCursor c;
        TJSString_BeginEdit(s, &c);
        bool ok = true, lexical = false, closed = false;
        while (ok && fLength > 0) {
            const char b = fCursor[0];
            if (b == quote) {
                Advance(1);
                closed = true;
                break;
            }
            if (b == '\n' || b == '\r') {
                lexical = true;
                ok = false;
                break;
            }
            if (b == '\\') {
                Advance(1);
                ok = Escape(s, &c, &lexical);
                continue;
            }
            // By whole characters, so that a later byte of a multi-byte character is not mistaken
            // for the quote or a backslash.
            const int32_t n = TJSCore_CharStep(fCursor, fLength, fCharSet);
            ok = TJSString_AppendBytes(s, &c, fCursor, n);
            Advance(n);
        }
        const int32_t n = TJSString_EndEdit(s, &c);
        if (!ok || !closed) {
            TJSString_Release(s, -1);
            // An append fails without setting lexical, which is how running out of memory is told
            // from a malformed literal.
            if (!ok)
                return lexical ? SyntaxError() : MemoryError();
            return true;  // an unclosed literal ends the source without its token
        }
        TJSToken t = Token(start);
        // The text has to stay locked while its length is worked out, hence the unlock after this
        // call.
        TJSValue_SetString(&t.fValue, s, TJSClass_KeptTextLength(fThread->fClass, TJSList_Lock(s), n));
        TJSString_Unlock(s);
        return Append(t);
    }

    bool Run()
    {
        while (fLength > 0) {
            JSUtil_SkipSpace(&fCursor, &fLength, fCharSet, OlderSpaces());
            if (fLength <= 0)
                break;
            char scratch[4];
            const char* bytes = nullptr;
            int32_t n = 0;
            const int32_t raw = ReadChar(scratch, &bytes, &n);
            if (raw < 0)
                return SyntaxError();
            const uint8_t first = uint8_t(bytes[0]);
            // Bytes beyond ASCII start an identifier. ClassOf is asked about the converted
            // character, so an escape may start a name too.
            const uint8_t cls = (n > 1 || first >= 0x80) ? uint8_t(kIdStart) : ClassOf(first);
            bool ok;
            if (cls == kLineEnd && raw == 1)
                ok = LineEnd();
            else if (cls == kIdStart)
                ok = Identifier();
            else if (raw > 1)
                ok = SyntaxError();  // an escape that is no identifier character
            else if ((cls & (kOctal | kDecimal)) ||
                     (cls == kDot && fLength >= 2 && fCursor[1] >= '0' && fCursor[1] <= '9'))
                ok = Number();
            else if (cls == kPunct || cls == kDot)
                ok = Punctuator();
            else if (cls == kQuote)
                ok = String();
            else
                ok = SyntaxError();
            if (!ok)
                return false;
        }
        return true;
    }
};

}  // namespace

// After a failure fParsedItems is -1, which makes a later TJSLexArray_Finalize do nothing.
bool TJSLexArray_Init(TJSThread* thr, TJSLexArray* lex)
{
    lex->fThread = thr;
    lex->fParsedItems = 0;
    lex->fItems = TJSCore_ArrayNew(int32_t(sizeof(TJSToken)), kTJSCategory_JS);
    if (lex->fItems)
        return true;
    lex->fParsedItems = -1;
    TJSThread_SetMemoryError(thr);
    return false;
}

void TJSLexArray_Finalize(TJSLexArray* lex)
{
    if (lex->fParsedItems < 0 || !lex->fItems)
        return;
    // Starts at the first item not taken over: the references of earlier ones belong to the
    // parser, and releasing them here would drop them twice. The reset at the end makes a second
    // call harmless.
    for (int32_t i = lex->fParsedItems; i < TJSCore_ArrayLength(lex->fItems); ++i) {
        TJSToken t;
        TJSCore_ArrayGet(lex->fItems, i, &t);
        JSLex_ReleaseToken(lex->fThread->fClass, &t);
    }
    TJSCore_ArrayDelete(lex->fItems);
    lex->fItems = nullptr;
    lex->fParsedItems = -1;
}

void TJSLexArray_Get(const TJSLexArray* lex, int32_t i, TJSToken* out) { TJSCore_ArrayGet(lex->fItems, i, out); }

// Strings, objects and names hold a reference; other kinds need nothing. The value is left
// undefined, so releasing the same token again has no effect.
void JSLex_ReleaseToken(TJSClass* cls, TJSToken* token)
{
    TJSValue& v = token->fValue;
    switch (v.fKind) {
    case JS_PRM_STRING: TJSString_Release(TJSString(v.fWord1), -1); break;
    case JS_PRM_OBJECT: TJSObject_AddGCLock(cls, TJSObject(v.fWord1), -1); break;
    case JS_PRM_ID:
    case JS_PRM_LEFTID:
    case JS_PRM_DOTID: TJSCore_FixedRelease(TJSFixed(v.fWord1)); break;
    default: break;
    }
    TJSValue_SetUndefined(&v);
}

bool JSLex_Tokenize(TJSThread* thr, TJSLexArray* lex, const char* source, int32_t length, int32_t first_line,
                    int32_t charset)
{
    if (!TJSLexArray_Init(thr, lex))
        return false;
    Lexer lexer{thr, lex, source, source, length, first_line, charset,
                thr->fContext && (thr->fContext->fOptions & kTJSOption_IntegerOnly)};
    // The array opens with an empty line terminator at offset 0, so the first line has its number
    // recorded like the later ones.
    TJSToken start{};
    start.fValue.fKind = JS_PRM_LINETERM;
    start.fValue.fWord1 = first_line;
    start.fLine = first_line;
    // At this point the parser has taken nothing over, so finalizing releases the value of every
    // token made so far.
    if (!lexer.Append(start) || !lexer.Run()) {
        TJSLexArray_Finalize(lex);
        return false;
    }
    return true;
}
