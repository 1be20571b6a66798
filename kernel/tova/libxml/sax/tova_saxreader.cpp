// SAX XML reader: XML text arriving in pieces made into SAX events.
#include <cstdio>
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libxml/sax/tova_sax.h"

namespace {

// Made into a string once per reader, as fXMLURI; BoundURI answers it for the prefix "xml" without
// looking for a binding.
constexpr char kXMLNamespace[] = "http://www.w3.org/XML/1998/namespace";

// The event results the handlers answer, and what a report or a failure below gives.
enum : int32_t { kGoOn = 0, kPause = 2, kNoMem = 3, kError = 4, kFatal = 6 };

// One open element. Scopes and bindings grow and shrink together as two stacks: everything in
// fBindings from fFirstBinding on goes when the scope is popped.
struct Scope {
    TFixedString fName;     // the element's qualified name
    int32_t fFirstBinding;  // the bindings from here on are the element's own
};

// A record lies in two structures at once: the stack of fBindings, in order of declaration, and
// its bucket's chain, which holds visible bindings alone. Links are indexes plus one rather than
// addresses, so 0 can mean none.
struct Binding {
    TFixedString fPrefix;  // empty for the default namespace
    TFixedString fURI;
    // Kept so that a removal need not hash the prefix again.
    int32_t fBucket;    // of the prefix's hash
    int32_t fNext;      // the next visible binding of the bucket, index plus one (0: none)
    int32_t fHides;     // the binding of the same prefix this one hides, index plus one (0: none)
    int32_t fHiddenBy;  // the binding that hides this one, index plus one (0: visible)
};


// Both flags are needed; a reader without a tokenizer counts as not exact, and then a name such as
// "XMLNS" passes for "xmlns" in Same and StartsWith.
bool Exact(const TXMLReader* reader)
{
    const uint32_t flags = reader->fBinding.fTokenizer ? reader->fBinding.fTokenizer->fFlags : 0;
    return (flags & (TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS)) == (TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS);
}

bool Same(const TXMLReader* reader, const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    return Exact(reader) ? tova_ss_streq_ss(a, a_length, b, b_length) : tova_ss_istreq_ss(a, a_length, b, b_length);
}

bool StartsWith(const TXMLReader* reader, const char* text, int32_t length, const char* prefix)
{
    return Exact(reader) ? tova_ss_prefix_cs(text, length, prefix) : tova_ss_iprefix_cs(text, length, prefix);
}

// ---- Results ---------------------------------------------------------------------------
// An event's result as a step result; kStep goes on.
int32_t StepOf(int32_t event)
{
    // Event results and step results are two scales, so an event result must not leave a step
    // unconverted. A handler's kPause becomes MORE, the same answer as when input runs out; an
    // unlisted value becomes an error.
    switch (event) {
    case 0:
    case 1: return TOVA_XMLREADER_STEP;
    case kPause: return TOVA_XMLREADER_MORE;
    case kNoMem: return TOVA_XMLREADER_NOMEM;
    case kFatal: return TOVA_XMLREADER_FATAL;
    default: return TOVA_XMLREADER_ERROR;
    }
}

bool GoesOn(int32_t event) { return event == 0 || event == 1; }

template <typename Handler, typename Proc, typename... Args>
int32_t Call(Handler* handler, Proc proc, Args... args)
{
    return TXMLHandler_Call(handler, proc, args...);
}

// ---- Namespace scopes ------------------------------------------------------------------
Scope ScopeAt(TXMLReader* reader, int32_t index)
{
    Scope scope;
    TFastArray_GetItem(&reader->fScopes, index, &scope);
    return scope;
}

Binding BindingAt(TXMLReader* reader, int32_t index)
{
    Binding binding;
    TFastArray_GetItem(&reader->fBindings, index, &binding);
    return binding;
}

void PutBinding(TXMLReader* reader, int32_t index, const Binding& binding)
{
    TFastArray_SetItem(&reader->fBindings, index, &binding);
}

int32_t BucketOf(const char* prefix, int32_t length)
{
    return int32_t(uint32_t(tova_ss_hash(prefix, length)) % uint32_t(TOVA_XMLREADER_PREFIX_BUCKETS));
}

// The visible binding of a prefix, index plus one (0: none); `before` gets
// the binding chained in front of it (0: it is the bucket's head).
int32_t FindVisible(TXMLReader* reader, int32_t bucket, const char* prefix, int32_t length, int32_t* before)
{
    *before = 0;
    // Hidden bindings are not on the chain, so the first match is the one in force. `before` is
    // left at the last link passed, which is what Relink needs.
    for (int32_t at = reader->fPrefixHeads[bucket]; at != 0;) {
        const Binding binding = BindingAt(reader, at - 1);
        if (TFixedString_IsEqualSS(binding.fPrefix, prefix, length))
            return at;
        *before = at;
        at = binding.fNext;
    }
    return 0;
}

// Points the chain link in front of a visible binding (`before`, 0 for the head) at `to`.
void Relink(TXMLReader* reader, int32_t bucket, int32_t before, int32_t to)
{
    if (before == 0) {
        reader->fPrefixHeads[bucket] = to;
        return;
    }
    Binding prev = BindingAt(reader, before - 1);
    prev.fNext = to;
    PutBinding(reader, before - 1, prev);
}

// Appends a binding as the visible one of its prefix; false when out of memory.
bool AddBinding(TXMLReader* reader, Binding binding, const char* prefix, int32_t length)
{
    // With "p" bound at index 0 and bound again at index 1, the new record gets fHides 1, the old
    // one fHiddenBy 2, and the link that held 1 now holds 2.
    const int32_t index = TFastArray_Count(&reader->fBindings);
    binding.fBucket = BucketOf(prefix, length);
    int32_t before = 0;
    const int32_t hidden = FindVisible(reader, binding.fBucket, prefix, length, &before);
    binding.fHides = hidden;
    binding.fHiddenBy = 0;
    // The new record takes over the hidden one's fNext, or goes in front of the bucket's head when
    // the prefix has no visible binding.
    binding.fNext = hidden ? BindingAt(reader, hidden - 1).fNext : reader->fPrefixHeads[binding.fBucket];
    // Appended before any link is changed, so a failure leaves the chains as they were and the
    // caller still owns the two strings.
    if (TFastArray_Append(&reader->fBindings, &binding) < 0)
        return false;
    if (hidden) {
        // The new binding takes the hidden one's place in the chain.
        Binding old = BindingAt(reader, hidden - 1);
        old.fHiddenBy = index + 1;
        PutBinding(reader, hidden - 1, old);
        Relink(reader, binding.fBucket, before, index + 1);
    } else {
        reader->fPrefixHeads[binding.fBucket] = index + 1;
    }
    return true;
}

// Takes the last binding out of its chain; the binding it hid is visible again.
void RemoveLastBinding(TXMLReader* reader, const Binding& binding)
{
    // The record passed in must be the last one, with its links as they stand now. Undoing the
    // case of "p" bound twice, the link holding 2 gets 1 back and index 0 is visible again.
    const int32_t index = TFastArray_Count(&reader->fBindings) - 1;
    int32_t before = 0;
    // The chain links forward alone, so the link in front of the record is found by walking from
    // the head.
    for (int32_t at = reader->fPrefixHeads[binding.fBucket]; at != 0 && at != index + 1;
         at = BindingAt(reader, at - 1).fNext)
        before = at;
    if (binding.fHides) {
        Binding old = BindingAt(reader, binding.fHides - 1);
        old.fHiddenBy = 0;
        // While hidden, the old record was off the chain and its own fNext was not kept up, so it
        // takes the present one from the binding that leaves.
        old.fNext = binding.fNext;
        PutBinding(reader, binding.fHides - 1, old);
        Relink(reader, binding.fBucket, before, binding.fHides);
    } else {
        Relink(reader, binding.fBucket, before, binding.fNext);
    }
    TFastArray_RemoveLast(&reader->fBindings);
}

// Releases the strings, not the links: RemoveLastBinding comes first, for a record still on a
// chain would be compared by a deleted prefix.
void DropBinding(const Binding& binding)
{
    TFixedString_Delete(binding.fPrefix);
    if (binding.fURI)
        TFixedString_Delete(binding.fURI);
}

// fFirstBinding is taken before the tag's declarations are read, so this has to come before
// DeclareNamespaces. On failure nothing stays and fDepth is unchanged.
bool PushScope(TXMLReader* reader, const char* name, int32_t length)
{
    const Scope scope = {FixedString_NewSS(name, length), TFastArray_Count(&reader->fBindings)};
    if (!scope.fName)
        return false;
    if (TFastArray_Append(&reader->fScopes, &scope) < 0) {
        TFixedString_Delete(scope.fName);
        return false;
    }
    ++reader->fDepth;
    return true;
}

// Ends the innermost scope's bindings (telling the content handler when asked) and the scope.
int32_t PopScope(TXMLReader* reader, bool tell)
{
    // An empty stack is no error here: nothing is done and the result is kGoOn.
    const int32_t count = TFastArray_Count(&reader->fScopes);
    if (count == 0)
        return kGoOn;
    const Scope scope = ScopeAt(reader, count - 1);
    int32_t result = kGoOn;
    // Goes from the newest binding back, so that each removal meets the last record. A refused
    // event stops the telling but not the removal, and the refusal comes back as kNoMem or kError;
    // a handler's kPause turns into kError here.
    while (TFastArray_Count(&reader->fBindings) > scope.fFirstBinding) {
        const Binding binding = BindingAt(reader, TFastArray_Count(&reader->fBindings) - 1);
        if (tell && GoesOn(result)) {
            TFixedStringNilText prefix(binding.fPrefix);
            const int32_t told = Call(reader->fContentHandler, &TXMLContentHandlerProcs::fEndPrefixMapping,
                                      prefix.Text(), prefix.Length());
            if (!GoesOn(told))
                result = StepOf(told) == TOVA_XMLREADER_NOMEM ? kNoMem : kError;
        }
        RemoveLastBinding(reader, binding);
        DropBinding(binding);
    }
    TFastArray_RemoveLast(&reader->fScopes);
    TFixedString_Delete(scope.fName);
    --reader->fDepth;
    return result;
}

// The URI bound to a prefix: "xml" always to its namespace, others by the
// latest binding in force; nil for an undeclared prefix. An empty prefix
// without a binding of its own is the empty namespace.
TFixedString BoundURI(TXMLReader* reader, const char* prefix, int32_t length, TFixedString empty, TFixedString xml)
{
    if (tova_ss_streq_cs(prefix, length, "xml"))
        return xml;
    int32_t before = 0;
    // The handle is borrowed from the binding and lasts as long as the scope that declared it.
    if (const int32_t at = FindVisible(reader, BucketOf(prefix, length), prefix, length, &before)) {
        const Binding binding = BindingAt(reader, at - 1);
        return binding.fURI ? binding.fURI : empty;
    }
    return length == 0 ? empty : tova_handle_nil;
}

struct QName {
    const char* fPrefix;
    int32_t fPrefixLength;  // -1 without a colon
    const char* fLocal;
    int32_t fLocalLength;
};

// "p:k" gives the prefix "p" and the local name "k"; "a:b:c" is cut at the first colon, leaving
// "b:c"; ":k" has a prefix length of 0, which ResolveName tells from the -1 of "k".
QName SplitQName(const char* name, int32_t length)
{
    const void* colon = std::memchr(name, ':', size_t(length));
    if (!colon)
        return {name, -1, name, length};
    const int32_t at = int32_t(static_cast<const char*>(colon) - name);
    return {name, at, name + at + 1, length - at - 1};
}

// Borrowed from the reader's fEmptyURI and fXMLURI, so nobody who gets them releases them.
struct Builtins {
    TFixedString fEmpty;
    TFixedString fXML;
};

// An element's URI: its prefix's binding, the default namespace without one.
// An attribute without a prefix is in the empty namespace.
TFixedString ResolveName(TXMLReader* reader, const QName& name, bool attribute, const Builtins& builtins)
{
    // A name that starts with its colon has an empty prefix, which no declaration binds.
    if (name.fPrefixLength == 0)
        return tova_handle_nil;
    // With a default namespace "u" in force, an element "a" is in "u" while its attribute "k" is
    // in the empty namespace.
    if (name.fPrefixLength < 0)
        return attribute ? builtins.fEmpty : BoundURI(reader, "", 0, builtins.fEmpty, builtins.fXML);
    return BoundURI(reader, name.fPrefix, name.fPrefixLength, builtins.fEmpty, builtins.fXML);
}

TCDataFormatter* Formatter(TXMLReader* reader)
{
    return reader->fCDataFormatter ? reader->fCDataFormatter : &reader->fDefaultFormatter;
}

// Entity and character references are resolved strictly whatever the
// formatter's contexts say: an XML reference either names a character or
// makes the document not well formed.
uint32_t ContextFlags(TXMLReader* reader, int32_t mode)
{
    return TCDataFormatter_ContextFlags(Formatter(reader), mode) | TOVA_CDATA_RESOLVE;
}

bool IsXMLChar(uint32_t code) { return TXMLReader_IsXMLChar(code); }

// A character reference to a code that is no XML character resolves to nothing.
bool IsBadCharReference(const char* name, int32_t length)
{
    // A name without the leading # is never bad here; an entity name is left to the formatter.
    // "#0" is bad, as 0 is outside the XML characters.
    if (length < 1 || name[0] != '#')
        return false;
    uint32_t code = 0;
    return !XXMLTokenizer_ResolveReference(name, length, tova_true, &code) || !IsXMLChar(code);
}

// In a character set with escape sequences 0x1B switches sets inside the text, so it is neither a
// bad control byte nor white space.
bool IsShiftEscape(uint8_t b, int32_t charset) { return b == 0x1B && CharSet_UsesEscapes(charset); }

// Control bytes other than tab and the line breaks are no XML characters.
bool HasControlByte(const char* text, int32_t length, int32_t charset)
{
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t b = uint8_t(text[i]);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && !IsShiftEscape(b, charset))
            return true;
    }
    return false;
}

int32_t Fatal(TXMLReader* reader, int32_t kind, int32_t rule, const char* constraint)
{
    return TXMLReader_ReportFatal(reader, kind, rule, constraint);
}

// A context problem: fatal, or with ignore-grammer-error a debug line and on.
bool Ignored(TXMLReader* reader, const char* message)
{
    // False means the error has to be reported, so callers pair !Ignored with Fatal. They test for
    // the problem first and call this last, since the call prints its line whenever the feature is
    // on.
    if (!reader->fIgnoreGrammerError)
        return false;
    tovaDebugPrintfPeer("** avoid %s error **\n", message);
    return true;
}

// White space as the tokenizer and the document tree count it: the space and every control byte.
bool IsSpace(char c, int32_t charset)
{
    return (uint8_t(c) <= 0x20 || uint8_t(c) == 0x7F) && !IsShiftEscape(uint8_t(c), charset);
}

bool CommentIsMalformed(const char* text, int32_t length, int32_t charset)
{
    // A length of 0 or 1 skips the loop; a single hyphen is caught by the test of the last byte
    // below.
    for (int32_t i = 0; i + 1 < length; ++i)
        if (text[i] == '-' && text[i + 1] == '-')
            return true;
    return (length > 0 && text[length - 1] == '-') || HasControlByte(text, length, charset);
}

// ---- Text ------------------------------------------------------------------------------
// Delivers a text: white space outside the root element's content and right
// after a start tag is ignorable, and so is white space right before an end
// tag that the look ahead finds complete.
int32_t HandleText(TXMLReader* reader, const char* text, int32_t length, TXMLReaderInput* input)
{
    // For the text " hi " between a start tag and its end tag the handler gets " " as ignorable,
    // "hi" as characters and " " as ignorable again. After a child's end tag, leading space is not
    // split off and stays part of the characters.
    const int32_t charset = input->fInput.fCharSet;
    if (HasControlByte(text, length, charset) && !Ignored(reader, "invalid character"))
        return Fatal(reader, TOVA_SAXEXC_GRAMMAR, 2, nullptr);
    int32_t lead = 0;
    const int32_t state = reader->fState;
    if (state == TOVA_XMLREADER_STATE_PROLOG || state == TOVA_XMLREADER_STATE_STARTTAG ||
        state == TOVA_XMLREADER_STATE_EPILOG) {
        while (lead < length && IsSpace(text[lead], charset))
            ++lead;
        if (lead > 0) {
            const int32_t r =
                Call(reader->fContentHandler, &TXMLContentHandlerProcs::fIgnorableWhitespace, text, 0, lead);
            if (!GoesOn(r))
                return r;
        }
    }
    const char* rest = text + lead;
    int32_t rest_length = length - lead;
    int32_t trail = 0;
    // The look ahead writes to a token of its own. TXMLReader_RunStep has already moved the read
    // position past the text, so it starts at what follows.
    if (rest_length > 0 && IsSpace(rest[rest_length - 1], charset) && reader->fBinding.fTokenizer) {
        TXXMLToken next{};
        const int32_t r = XXMLTokenizer_Tokenize(&reader->fBinding.fTokenizer->fBase, &input->fInput, &next);
        // Anything but a complete end tag leaves the trailing space in the characters. TokenWaits
        // has held the text back until this answer no longer depends on where the input was cut.
        if (r == TOVA_TKNZ_E_OK && next.fBase.fType == TOVA_XXML_TOKEN_END_TAG) {
            while (trail < rest_length && IsSpace(rest[rest_length - 1 - trail], charset))
                ++trail;
            rest_length -= trail;
        }
    }
    // For white space alone after a start tag or outside the root, rest_length is 0: nothing is
    // refused and the state stays, so more white space after it is still ignorable.
    if (rest_length > 0) {
        if ((state == TOVA_XMLREADER_STATE_PROLOG || state == TOVA_XMLREADER_STATE_EPILOG) &&
            !Ignored(reader, "unexpected text"))
            return Fatal(reader, TOVA_SAXEXC_GRAMMAR, 1, nullptr);
        const int32_t r = Call(reader->fContentHandler, &TXMLContentHandlerProcs::fCharacters, rest, 0, rest_length);
        if (!GoesOn(r))
            return r;
        reader->fState = TOVA_XMLREADER_STATE_TEXT;
    }
    if (trail > 0)
        return Call(reader->fContentHandler, &TXMLContentHandlerProcs::fIgnorableWhitespace, rest + rest_length, 0,
                    trail);
    return kGoOn;
}

// ---- References ------------------------------------------------------------------------
int32_t HandleReference(TXMLReader* reader, const TXXMLToken* token, TXMLReaderInput* input)
{
    const char* name = token->fName.s;
    const int32_t length = token->fName.len;
    const tova_bool terminated =
        token->fBase.fWhole.len > 0 && token->fBase.fWhole.s[token->fBase.fWhole.len - 1] == ';' ? tova_true
                                                                                                   : tova_false;
    const int32_t charset = token->fBase.fCharSet;
    const uint32_t flags = ContextFlags(reader, TOVA_CDATA_CONTEXT_REFERENCE);
    TCDataFormatter* formatter = Formatter(reader);
    // The first FormatReference call has no buffer and gives the length needed; -1 stands for a
    // character reference that may not resolve at all.
    const int32_t needed = IsBadCharReference(name, length)
                               ? -1
                               : TCDataFormatter_FormatReference(formatter, nullptr, name, length, terminated,
                                                                 charset, flags);
    // Guards the fixed buffer below against the second call, which writes the replacement; a
    // length equal to the buffer's still fits. The test comes before the callback is asked, too.
    if (needed > TOVA_XMLREADER_RESOLVE_REF_BUF_LEN)
        return kError;
    char buffer[TOVA_XMLREADER_RESOLVE_REF_BUF_LEN];
    // The procedure replaces the reader's own handling, of the references the
    // formatter cannot resolve too.
    if (reader->fCallbacks && reader->fCallbacks->fReference)
        return reader->fCallbacks->fReference(reader->fCallbacks, buffer, name, length, charset,
                                              TOVA_CDATA_CONTEXT_REFERENCE);
    if (needed > 0) {
        const int32_t written =
            TCDataFormatter_FormatReference(formatter, buffer, name, length, terminated, charset, flags);
        // The code starts as a space, so a reference that leaves it unset is handled as white
        // space by TXMLReader_HandleReplacement.
        uint32_t code = ' ';
        TCDataFormatter_ResolveReference(formatter, name, length, terminated, &code, flags);
        return written > 0 ? TXMLReader_HandleReplacement(reader, buffer, written, code, input) : kGoOn;
    }
    // With permit-invalid-reference on, the token's whole text, such as "&foo;", goes to the
    // handler as characters.
    if (reader->fPermitInvalidReference) {
        const int32_t r = Call(reader->fContentHandler, &TXMLContentHandlerProcs::fCharacters,
                               token->fBase.fWhole.s, 0, token->fBase.fWhole.len);
        if (GoesOn(r))
            reader->fState = TOVA_XMLREADER_STATE_TEXT;
        return r;
    }
    if (Ignored(reader, "invalid entity/character reference"))
        return kGoOn;
    return Fatal(reader, TOVA_SAXEXC_GRAMMAR, 67, nullptr);
}

// ---- Elements --------------------------------------------------------------------------
bool IsNamespaceDeclaration(const TXMLReader* reader, const TTextSlice& name, TTextSlice* out_prefix)
{
    // "xmlns" gives an empty prefix and "xmlns:p" gives "p". A name such as "xmlnsx" is neither,
    // since the colon belongs to the second test.
    if (Same(reader, name.s, name.len, "xmlns", 5)) {
        *out_prefix = TTextSlice{name.s + 5, 0};
        return true;
    }
    if (StartsWith(reader, name.s, name.len, "xmlns:")) {
        *out_prefix = TTextSlice{name.s + 6, name.len - 6};
        return true;
    }
    return false;
}

// Walks a tag's attributes; the visitor answers an event result, kGoOn to go on.
template <typename Visit> int32_t ForEachAttribute(TXMLReader* reader, const TXXMLToken* token, Visit visit)
{
    // The scan has its own cursor over the token's data, so a tag can be walked more than once, as
    // HandleStartTag does. A scan that fails or gives an empty name ends the walk with kGoOn, not
    // with an error.
    TXXMLAttrScan scan{};
    scan.fCursor = token->fData;
    const uint32_t flags = reader->fBinding.fTokenizer ? reader->fBinding.fTokenizer->fFlags : 0;
    while (scan.fCursor.len > 0) {
        uint32_t status = 0;
        if (XXMLTokenizer_ScanAttribute(&scan, tova_true, flags, &status, nullptr) != TOVA_XXML_ATTR_OK)
            break;
        if (scan.fName.len <= 0)
            break;
        const int32_t r = visit(scan);
        if (r != kGoOn)
            return r;
    }
    return kGoOn;
}

// One attribute value through the formatter into `out` (a block the caller
// frees, or the caller's stack buffer): its length, kNoMem, or -1 when a
// reference in it does not resolve.
constexpr int32_t kValueStack = 256;

// Refusals are negative and told apart by the callers: -1 for a bad reference, a control byte or
// another formatter error, -2 for no memory, -3 for a less-than sign.
int32_t FormatValue(TXMLReader* reader, const TXXMLAttrScan& scan, int32_t charset, char* stack, char** out_value)
{
    *out_value = stack;
    // An absent and an empty value are both 0 long, with out_value pointing at the stack buffer.
    if (!scan.fValue.s || scan.fValue.len == 0)
        return 0;
    // A reference to a code that no XML character has resolves to nothing.
    for (int32_t i = 0; i < scan.fValue.len; ++i) {
        if (scan.fValue.s[i] != '&')
            continue;
        // In "a&#0;b" the name runs from behind the ampersand to the first semicolon, here "#0".
        // Without a semicolon nothing is tested here and the formatter decides.
        const void* semi = std::memchr(scan.fValue.s + i, ';', size_t(scan.fValue.len - i));
        if (semi && IsBadCharReference(scan.fValue.s + i + 1, int32_t(static_cast<const char*>(semi) - (scan.fValue.s + i + 1))))
            return -1;
    }
    if (HasControlByte(scan.fValue.s, scan.fValue.len, charset))
        return -1;
    if (std::memchr(scan.fValue.s, '<', size_t(scan.fValue.len)))
        return -3;
    // An href value is formatted under the URL context's flags, other values under those for text.
    const int32_t mode = Same(reader, scan.fName.s, scan.fName.len, "href", 4) ? TOVA_CDATA_CONTEXT_URL
                                                                               : TOVA_CDATA_CONTEXT_TEXT;
    const uint32_t flags = ContextFlags(reader, mode);
    TCDataFormatter* formatter = Formatter(reader);
    // Two calls, as in HandleReference: the first one measures. Up to 256 bytes go to the caller's
    // stack buffer, 257 or more to a block.
    const int32_t needed =
        TCDataFormatter_FormatText(formatter, nullptr, scan.fValue.s, scan.fValue.len, charset, charset, flags);
    if (needed == TOVA_E_INVAL)
        return -1;
    if (needed < 0)
        return needed == TOVA_E_NOMEM ? -2 : -1;
    if (needed > kValueStack) {
        *out_value = static_cast<char*>(tova_std_memory_alloc(needed));
        if (!*out_value)
            return -2;
    }
    const int32_t written =
        TCDataFormatter_FormatText(formatter, *out_value, scan.fValue.s, scan.fValue.len, charset, charset, flags);
    return written == TOVA_E_INVAL ? -1 : written < 0 ? -2 : written;
}

// What a value FormatValue refused gives: a fatal error, or with
// ignore-grammer-error the end of the tag's attributes (kPause).
int32_t RefusedValue(TXMLReader* reader, int32_t length)
{
    // A less-than sign in a value is markup where it cannot be.
    if (length == -3)
        return Ignored(reader, "invalid attribute value") ? kPause : Fatal(reader, TOVA_SAXEXC_WFC, 0, "NoLtInAttrValue");
    // kPause here is no handler's pause: HandleStartTag turns it back into going on, with the rest
    // of the tag's attributes left out.
    if (Ignored(reader, "invalid entity/character reference"))
        return kPause;
    return Fatal(reader, TOVA_SAXEXC_GRAMMAR, 67, nullptr);
}

int32_t DeclareNamespaces(TXMLReader* reader, const TXXMLToken* token)
{
    // The first of the tag's two walks. A prefix may be used ahead of its declaration, as in
    // p:k="1" xmlns:p="u", so the bindings must stand before CollectAttributes resolves names.
    return ForEachAttribute(reader, token, [&](const TXXMLAttrScan& scan) -> int32_t {
        TTextSlice prefix{};
        // Prefixes that begin with "xml" get no binding; BoundURI answers for "xml" itself.
        if (!IsNamespaceDeclaration(reader, scan.fName, &prefix) ||
            StartsWith(reader, prefix.s, prefix.len, "xml"))
            return kGoOn;
        // A binding belongs to the innermost scope, which ends it; without a scope it would have
        // no owner.
        if (TFastArray_Count(&reader->fScopes) == 0)
            return kError;
        // A namespace name is an attribute value like any other: its
        // references are resolved and its white space normalised.
        char stack[kValueStack];
        char* value = nullptr;
        const int32_t uri_length = FormatValue(reader, scan, token->fBase.fCharSet, stack, &value);
        if (uri_length == -2)
            return kNoMem;
        if (uri_length < 0)
            return RefusedValue(reader, uri_length);
        Binding binding = {FixedString_NewSS(prefix.s, prefix.len), FixedString_NewSS(value, uri_length), 0, 0, 0, 0};
        if (value != stack)
            tova_std_memory_free(value);
        // On failure the strings are still this function's to delete; once AddBinding succeeds
        // they belong to fBindings and go with the scope, even if the handler then refuses the
        // event.
        if (!binding.fPrefix || !binding.fURI || !AddBinding(reader, binding, prefix.s, prefix.len)) {
            if (binding.fPrefix)
                TFixedString_Delete(binding.fPrefix);
            if (binding.fURI)
                TFixedString_Delete(binding.fURI);
            return kNoMem;
        }
        TFixedStringNilText uri(binding.fURI);
        const int32_t r = Call(reader->fContentHandler, &TXMLContentHandlerProcs::fStartPrefixMapping, prefix.s,
                               prefix.len, uri.Text() ? uri.Text() : "", uri.Length(), tova_bool(Exact(reader)));
        // The walk continues on kGoOn alone, so a handler's 1 becomes 0; a pause or any other
        // refusal becomes kError, save for lack of memory.
        return GoesOn(r) ? kGoOn : StepOf(r) == TOVA_XMLREADER_NOMEM ? kNoMem : kError;
    });
}

int32_t CollectAttributes(TXMLReader* reader, const TXXMLToken* token, TXMLAttributes* attrs, const Builtins& builtins)
{
    const int32_t charset = token->fBase.fCharSet;
    return ForEachAttribute(reader, token, [&](const TXXMLAttrScan& scan) -> int32_t {
        TTextSlice prefix{};
        // Declarations were told as prefix mappings already and do not appear in the list.
        if (IsNamespaceDeclaration(reader, scan.fName, &prefix))
            return kGoOn;
        char stack[kValueStack];
        char* value = nullptr;
        const int32_t length = FormatValue(reader, scan, charset, stack, &value);
        if (length == -2)
            return kNoMem;
        if (length < 0)
            return RefusedValue(reader, length);
        QName name = SplitQName(scan.fName.s, scan.fName.len);
        const TFixedString uri = ResolveName(reader, name, true, builtins);
        // Without a namespace a prefix no declaration binds stays part of the
        // name: "p:k" and "q:k" are two attributes, not one given twice.
        if (!uri) {
            // A whole name is trivially the ending of itself, which TXMLAttributes_Add asks of a
            // local name.
            name.fLocal = scan.fName.s;
            name.fLocalLength = scan.fName.len;
        }
        const int32_t added =
            TXMLAttributes_Add(attrs, uri, name.fLocal, name.fLocalLength, scan.fName.s, scan.fName.len, value, length);
        if (value != stack)
            tova_std_memory_free(value);
        // When errors are ignored, the first of the equal attributes stays.
        if (added == TOVA_XMLATTRS_DUPLICATE) {
            if (reader->fIgnoreGrammerError) {
                tovaDebugPrintfPeer("** avoid  attribute collision error **\n");
                return kGoOn;
            }
            return Fatal(reader, TOVA_SAXEXC_WFC, 0, "UniqueAttSpec");
        }
        if (added == TOVA_XMLATTRS_NONAME)
            return Fatal(reader, TOVA_SAXEXC_WFC, 0, "");
        if (added < 0)
            return kNoMem;
        return kGoOn;
    });
}

int32_t HandleEndTag(TXMLReader* reader, const char* qname, int32_t qname_length, const Builtins& builtins)
{
    // The name is resolved before PopScope, as a prefix declared on the element itself is still
    // needed for its end event. The ends of its prefix mappings follow that event.
    const QName name = SplitQName(qname, qname_length);
    const TFixedString uri = ResolveName(reader, name, false, builtins);
    const int32_t scopes = TFastArray_Count(&reader->fScopes);
    const bool matched = scopes > 0 && TFixedString_IsEqualSS(ScopeAt(reader, scopes - 1).fName, qname, qname_length);
    if (!matched && !Ignored(reader, "mismatch close element"))
        return Fatal(reader, TOVA_SAXEXC_WFC, 0, "ElementTypeMatch");
    {
        TFixedStringNilText text(uri);
        const int32_t r = Call(reader->fContentHandler, &TXMLContentHandlerProcs::fEndElement, text.Text(),
                               text.Length(), name.fLocal, name.fLocalLength, qname, qname_length);
        if (!GoesOn(r))
            return r;
    }
    // A mismatch let through by ignore-grammer-error is told to the handler but pops nothing, so
    // the open element stays innermost.
    if (matched)
        if (const int32_t r = PopScope(reader, true); r != kGoOn)
            return r;
    // At depth 0 the epilog begins, where further elements and text are refused unless errors are
    // ignored.
    reader->fState = reader->fDepth > 0 ? TOVA_XMLREADER_STATE_ENDTAG : TOVA_XMLREADER_STATE_EPILOG;
    return kGoOn;
}

int32_t HandleStartTag(TXMLReader* reader, const TXXMLToken* token, const Builtins& builtins)
{
    // The order is fixed: scope, bindings, attributes, then the element's event, each needing the
    // ones before. An early return leaves the scope pushed; TXMLReader_Tidy pops it.
    const char* qname = token->fName.s;
    const int32_t qname_length = token->fName.len;
    // One root element: a second one is text outside it.
    if (reader->fState == TOVA_XMLREADER_STATE_EPILOG && !Ignored(reader, "unexpected element"))
        return Fatal(reader, TOVA_SAXEXC_GRAMMAR, 1, nullptr);
    if (!PushScope(reader, qname, qname_length))
        return kNoMem;
    // kPause: a refused value ended the declarations, and the tag goes on.
    if (const int32_t r = DeclareNamespaces(reader, token); r != kGoOn && r != kPause)
        return r;
    // The list lives for the start element event alone, so a handler that wants an attribute later
    // has to copy it during the call.
    TXMLAttributes attrs;
    if (!TXMLAttributes_Init(&attrs))
        return kNoMem;
    int32_t r = CollectAttributes(reader, token, &attrs, builtins);
    if (r == kPause)
        r = kGoOn;
    if (r != kGoOn) {
        TXMLAttributes_Tidy(&attrs);
        return r == kNoMem ? kNoMem : kFatal;
    }
    const QName name = SplitQName(qname, qname_length);
    {
        TFixedStringNilText uri(ResolveName(reader, name, false, builtins));
        r = Call(reader->fContentHandler, &TXMLContentHandlerProcs::fStartElement, uri.Text(), uri.Length(),
                 name.fLocal, name.fLocalLength, qname, qname_length, &attrs);
    }
    TXMLAttributes_Tidy(&attrs);
    if (!GoesOn(r))
        return r;
    reader->fState = TOVA_XMLREADER_STATE_STARTTAG;
    // An empty tag gives both events and pops its scope at once; HandleEndTag replaces the state
    // just set.
    if (token->fBase.fType == TOVA_XXML_TOKEN_EMPTY_TAG)
        return HandleEndTag(reader, qname, qname_length, builtins);
    return kGoOn;
}

// ---- XML declaration -------------------------------------------------------------------
int32_t HandleXMLDecl(TXMLReader* reader, const TXXMLToken* token, TXMLReaderInput* input)
{
    TTextSlice version{}, encoding{};
    int32_t standalone = -1;
    // The declaration belongs to the document's very first bytes.
    const bool first = token->fBase.fWhole.s == reinterpret_cast<const char*>(TReaderInput_Ring(&input->fInput)->fBuffer) &&
                       input->fInput.fBaseOffset == 0;
    // The token must begin at the buffer's first byte with fBaseOffset 0, so a declaration after
    // even one leading space fails here.
    if (!first || !XXMLTokenizer_ScanXMLDecl(token->fData.s, token->fData.len, tova_true, &version, &encoding,
                                             &standalone)) {
        if (Ignored(reader, "invalid XML declaration"))
            return kGoOn;
        return Fatal(reader, TOVA_SAXEXC_GRAMMAR, 23, nullptr);
    }
    if (version.s) {
        const TString text = reader->fDocumentVersion ? TString_SetSS(reader->fDocumentVersion, version.s, version.len)
                                                      : String_NewSS(version.s, version.len);
        if (!text)
            return kNoMem;
        // Stored on success alone, so a failed TString_SetSS does not lose the handle that
        // TXMLReader_Tidy releases.
        reader->fDocumentVersion = text;
    }
    // Just a value of 1 changes the feature word; an absent or negative answer leaves what
    // TXMLReader_SetFeature may have put there.
    if (standalone == 1)
        reader->fIsStandalone = 1;
    if (encoding.s) {
        const TString text = reader->fDocumentEncoding
                                 ? TString_SetSS(reader->fDocumentEncoding, encoding.s, encoding.len)
                                 : String_NewSS(encoding.s, encoding.len);
        if (!text)
            return kNoMem;
        reader->fDocumentEncoding = text;
        const TCharSetInfo* info = CharSetInfo_LookupName(encoding.s, encoding.len);
        // The reader does not change the input's character set itself: it tells the callback the
        // id, and a callback may then use TXMLReaderInput_SetEncoding. An unknown name, or the set
        // already in use, gives no call.
        if (info && TCharSetInfo_ID(info) != input->fInput.fCharSet && reader->fCallbacks &&
            reader->fCallbacks->fCharSet)
            reader->fCallbacks->fCharSet(reader->fCallbacks, TCharSetInfo_ID(info));
    }
    return kGoOn;
}

// ---- Class procedures ------------------------------------------------------------------
void TextReaderTidy(TXMLReader* reader)
{
    // The cast needs fReader to be the first member of TTextXMLReader, as class procedures are
    // handed a TXMLReader pointer.
    auto* text = reinterpret_cast<TTextXMLReader*>(reader);
    TTokenizer_Tidy(&text->fTokenizer.fBase);
}

const TCDataFormatterClass* DefaultFormatterClass()
{
    // Initialised once, at the first call, and alive for the rest of the program, as class records
    // point to it.
    static const TCDataFormatterClass cls = [] {
        TCDataFormatterClass c;
        CDataFormatterClass_Initialize(&c, nullptr);
        return c;
    }();
    return &cls;
}

// Feature and property names after their prefixes.
struct Name {
    const char* fPrefix;
    const char* fName;
};

bool Names(const char* uri, int32_t length, const Name& name)
{
    const int32_t prefix = int32_t(std::strlen(name.fPrefix));
    return tova_ss_prefix_ss(uri, length, name.fPrefix, prefix) &&
           tova_ss_streq_cs(uri + prefix, length - prefix, name.fName);
}

int32_t UnknownURI(const char* uri, int32_t length)
{
    // A URI under the engine's own prefixes is in its name space but not served; any other is not
    // recognised at all.
    return tova_ss_prefix_cs(uri, length, TOVA_SAX_ENGINE_FEATURES) ||
                   tova_ss_prefix_cs(uri, length, TOVA_SAX_ENGINE_PROPERTIES)
               ? TOVA_XMLREADER_NOT_SUPPORTED
               : TOVA_XMLREADER_NOT_RECOGNIZED;
}

int32_t* FeatureWord(TXMLReader* reader, const char* uri, int32_t length)
{
    // Built anew at each call because it holds addresses inside this reader.
    const struct {
        Name fName;
        int32_t* fWord;
    } features[] = {
        {{TOVA_SAX_FEATURES, "is-standalone"}, &reader->fIsStandalone},
        {{TOVA_SAX_FEATURES, "lexical-handler/parameter-entities"}, &reader->fParameterEntities},
        {{TOVA_SAX_FEATURES, "namespaces"}, &reader->fNamespaces},
        {{TOVA_SAX_FEATURES, "namespace-prefixes"}, &reader->fNamespacePrefixes},
        {{TOVA_SAX_FEATURES, "validation"}, &reader->fValidation},
        {{TOVA_SAX_ENGINE_FEATURES, "wbxml"}, &reader->fWBXML},
        {{TOVA_SAX_ENGINE_FEATURES, "ignore-grammer-error"}, &reader->fIgnoreGrammerError},
        {{TOVA_SAX_ENGINE_FEATURES, "permit-invalid-reference"}, &reader->fPermitInvalidReference},
    };
    for (const auto& f : features)
        if (Names(uri, length, f.fName))
            return f.fWord;
    return nullptr;
}

// Which property a URI names: 0 lexical handler, 1 version, 2 callbacks, 3 formatter, 4 encoding; -1 none.
int32_t PropertyIndex(const char* uri, int32_t length)
{
    constexpr Name properties[] = {
        {TOVA_SAX_PROPERTIES, "lexical-handler"},         {TOVA_SAX_PROPERTIES, "document-xml-version"},
        {TOVA_SAX_ENGINE_PROPERTIES, "callbacks"},        {TOVA_SAX_ENGINE_PROPERTIES, "cdata-formatter"},
        {TOVA_SAX_ENGINE_PROPERTIES, "document-xml-encoding"},
    };
    // Table order gives the numbers that the two property switches use, so a new name goes at the
    // end.
    for (int32_t i = 0; i < int32_t(sizeof(properties) / sizeof(properties[0])); ++i)
        if (Names(uri, length, properties[i]))
            return i;
    return -1;
}

// The token bytes, measured from the first unread byte.
int32_t ConsumedBy(const TReaderInput* input, const TReaderToken* token)
{
    const char* first = TReaderInput_Unread(input);
    return token->fWhole.s ? int32_t(token->fWhole.s + token->fWhole.len - first) : 0;
}

// Whether a token whose events depend on what follows it must wait for more
// input: a document must give the same events however it is cut into
// pieces. A text token may end only where the input did; and the trailing
// white space of a text, a CDATA section or a reference's replacement is
// ignorable only before a complete end tag, so what follows must be known.
bool TokenWaits(TXMLReaderStep* step, TXMLReaderInput* input, const TReaderToken* token, int32_t consumed)
{
    TXMLReader* reader = step->fReader;
    TReaderInput* in = &input->fInput;
    const int32_t type = token->fType;
    // At the end of the input nothing more can come, so no token waits; the token types not listed
    // are let through at once.
    if (TReaderInput_HasEOF(in) ||
        (type != TOVA_XXML_TOKEN_TEXT && type != TOVA_XXML_TOKEN_CDATA && type != TOVA_XXML_TOKEN_REFERENCE))
        return false;
    const int32_t unread = TReaderInput_UnreadLength(in);
    // Nothing follows the token yet, and the byte read below needs something to be there.
    if (consumed >= unread)
        return true;
    const char after = TReaderInput_Unread(in)[consumed];
    if (type == TOVA_XXML_TOKEN_TEXT && (after == '\r' || after == '\n'))
        return true;
    if (!reader->fBinding.fTokenizer)
        return false;
    TRingBuffer* ring = TReaderInput_Ring(in);
    // The read position is moved past the token just for the look ahead and put back, since
    // TXMLReader_RunStep has still to advance over it itself.
    const int32_t saved = ring->fReadOff;
    ring->fReadOff += consumed;
    TXXMLToken next{};
    const int32_t r = XXMLTokenizer_Tokenize(&reader->fBinding.fTokenizer->fBase, in, &next);
    ring->fReadOff = saved;
    // Too short means the next token is incomplete and might still turn out to be an end tag; any
    // other answer settles the matter.
    return r == TOVA_TKNZ_E_TOOSHORT;
}

// The text reader's token and error-token procedures behind the common step.
int32_t TextToken(TXMLReaderStep* step, TReaderToken* token, TXMLReaderInput* input)
{
    TXMLReader* reader = step->fReader;
    return reader->fBinding.fToken ? reader->fBinding.fToken(reader, reinterpret_cast<TXXMLToken*>(token), input) : 1;
}

int32_t TextSkip(TXMLReaderStep* step)
{
    TXMLReader* reader = step->fReader;
    return reader->fBinding.fErrorToken ? reader->fBinding.fErrorToken(reader, reader->fBinding.fTokenizer) : kFatal;
}

}  // namespace

// ---- Reader ----------------------------------------------------------------------------
void TextXMLReader_Initialize(TXMLReaderClass* cls, const TTokenizerClass* tokenizer_class)
{
    std::memset(cls, 0, sizeof(*cls));
    cls->fParseOne = TXMLReader_Step;
    cls->fTidy = TextReaderTidy;
    cls->fFormatterClass = DefaultFormatterClass();
    cls->fTokenizerClass = tokenizer_class;
}

void TextXMLReader_Finalize(TXMLReaderClass*) {}

tova_bool TXMLReader_Init(TXMLReader* self, const TXMLReaderClass* cls, void* user_data)
{
    // Zeroing turns the features off and leaves handlers and fException null; namespace-prefixes
    // alone starts at 1.
    std::memset(self, 0, sizeof(*self));
    self->fClass = cls;
    self->fUserData = user_data;
    self->fNamespacePrefixes = 1;
    TXMLLocator_Init(&self->fLocator, 0, 0, tova_handle_nil, tova_handle_nil);
    TCDataFormatter_Init(&self->fDefaultFormatter, cls ? cls->fFormatterClass : nullptr, nullptr);
    self->fEmptyURI = FixedString_NewSS("", 0);
    self->fXMLURI = FixedString_NewCS(kXMLNamespace);
    // Both arrays are tried before the test, so the failure path knows by the two flags which of
    // them to finalize. After false the caller needs no TXMLReader_Tidy.
    const bool scopes = TFastArray_Initialize(&self->fScopes, int32_t(sizeof(Scope)));
    const bool bindings = TFastArray_Initialize(&self->fBindings, int32_t(sizeof(Binding)));
    if (self->fEmptyURI && self->fXMLURI && scopes && bindings)
        return tova_true;
    if (scopes)
        TFastArray_Finalize(&self->fScopes);
    if (bindings)
        TFastArray_Finalize(&self->fBindings);
    if (self->fEmptyURI)
        TFixedString_Delete(self->fEmptyURI);
    if (self->fXMLURI)
        TFixedString_Delete(self->fXMLURI);
    TCDataFormatter_Tidy(&self->fDefaultFormatter);
    TXMLLocator_Tidy(&self->fLocator);
    self->fEmptyURI = self->fXMLURI = tova_handle_nil;
    return tova_false;
}

tova_bool TTextXMLReader_Init(TTextXMLReader* self, const TXMLReaderClass* cls, void* user_data)
{
    // cls must not be null for a text reader, since fTokenizerClass is read from it below.
    if (!TXMLReader_Init(&self->fReader, cls, user_data))
        return tova_false;
    std::memset(&self->fTokenizer, 0, sizeof(self->fTokenizer));
    if (!cls->fTokenizerClass || !TTokenizer_Init(&self->fTokenizer.fBase, cls->fTokenizerClass)) {
        self->fReader.fClass = nullptr;  // nothing of the class to tidy
        TXMLReader_Tidy(&self->fReader);
        return tova_false;
    }
    // Strict: every malformed construct is an error token.
    self->fTokenizer.fFlags |= TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS;
    // The binding holds addresses inside this record, so the reader must not be copied or moved
    // once it is set up.
    self->fReader.fBinding = {&self->fReader, &self->fTokenizer, TTextXMLReader_HandleToken,
                              TTextXMLReader_ReportErrorToken};
    return tova_true;
}

void TXMLReader_Tidy(TXMLReader* self)
{
    // The class goes first, while the base reader is still whole. Handlers, callbacks and a
    // formatter set as a property are not touched: they stay the caller's.
    if (self->fClass && self->fClass->fTidy)
        self->fClass->fTidy(self);
    TSAXParseException_Delete(self->fException);
    self->fException = nullptr;
    TCDataFormatter_Tidy(&self->fDefaultFormatter);
    TXMLLocator_Tidy(&self->fLocator);
    String_Release(&self->fDocumentVersion);
    String_Release(&self->fDocumentEncoding);
    // Elements still open after an error or an early stop are popped without telling the handler,
    // which releases their strings before the arrays go.
    while (TFastArray_Count(&self->fScopes) > 0)
        PopScope(self, false);
    TFastArray_Finalize(&self->fScopes);
    TFastArray_Finalize(&self->fBindings);
    FixedString_Release(&self->fEmptyURI);
    FixedString_Release(&self->fXMLURI);
    self->fClass = nullptr;
}

int32_t TXMLReader_SetFeature(TXMLReader* self, const char* uri, int32_t length, int32_t value)
{
    // The reader's own words come first, so a class procedure cannot take over their names. The
    // value is stored unchecked, and the code tests such words for being non-zero.
    if (int32_t* word = FeatureWord(self, uri, length)) {
        *word = value;
        return 0;
    }
    if (self->fClass && self->fClass->fSetFeature)
        return self->fClass->fSetFeature(self, uri, length, &value);
    return UnknownURI(uri, length);
}

int32_t TXMLReader_GetFeature(TXMLReader* self, const char* uri, int32_t length, int32_t* out_value)
{
    if (int32_t* word = FeatureWord(self, uri, length)) {
        if (out_value)
            *out_value = *word;
        return 0;
    }
    if (self->fClass && self->fClass->fGetFeature)
        return self->fClass->fGetFeature(self, uri, length, out_value);
    return UnknownURI(uri, length);
}

int32_t TXMLReader_SetProperty(TXMLReader* self, const char* uri, int32_t length, void* value)
{
    // The pointers are borrowed and must stay valid while the reader uses them. The version and
    // the encoding come from the document and cannot be set.
    switch (PropertyIndex(uri, length)) {
    case 0: self->fLexicalHandler = static_cast<TXMLLexicalHandler*>(value); return 0;
    case 2: self->fCallbacks = static_cast<TXMLReaderCallbacks*>(value); return 0;
    case 3: self->fCDataFormatter = static_cast<TCDataFormatter*>(value); return 0;
    case 1:
    case 4: return TOVA_XMLREADER_NOT_SUPPORTED;
    default: break;
    }
    if (self->fClass && self->fClass->fSetProperty)
        return self->fClass->fSetProperty(self, uri, length, value);
    return UnknownURI(uri, length);
}

int32_t TXMLReader_GetProperty(TXMLReader* self, const char* uri, int32_t length, void** out_value)
{
    void* value = nullptr;
    // What out_value gets differs: the handler, callbacks and formatter come as the pointers
    // themselves, the version and encoding as the address of the reader's string field, whose
    // handle is nil until a declaration has given one.
    switch (PropertyIndex(uri, length)) {
    case 0: value = self->fLexicalHandler; break;
    case 1: value = &self->fDocumentVersion; break;
    case 2: value = self->fCallbacks; break;
    case 3: value = self->fCDataFormatter; break;
    case 4: value = &self->fDocumentEncoding; break;
    default:
        if (self->fClass && self->fClass->fGetProperty)
            return self->fClass->fGetProperty(self, uri, length, out_value);
        return UnknownURI(uri, length);
    }
    if (out_value)
        *out_value = value;
    return 0;
}

int32_t TXMLReader_ParseOne(TXMLReader* self, TXMLReaderInput* input)
{
    return self->fClass && self->fClass->fParseOne ? self->fClass->fParseOne(self, input) : TOVA_XMLREADER_ERROR;
}

int32_t TextXMLReader_ParseText(TXMLContentHandler* handler, const char* text, int32_t length, int32_t slice_ms)
{
    TXXMLTokenizerClass tokenizer_class;
    XMLTokenizer_Initialize(&tokenizer_class);
    TXMLReaderClass reader_class;
    TextXMLReader_Initialize(&reader_class, &tokenizer_class.fBase);
    TTextXMLReader reader;
    int32_t result = TOVA_XMLREADER_NOMEM;
    if (TTextXMLReader_Init(&reader, &reader_class, nullptr)) {
        reader.fReader.fContentHandler = handler;
        TXMLReaderInput input;
        // The whole text is one input with its end set, so the parse never waits for a further
        // piece.
        TXMLReaderInput_Initialize(&input, text, length, TOVA_CHARSET_UTF_8, tova_true);
        // MORE can still come back, from the time slice or a handler's pause; the reader is gone
        // by then and the parse cannot be resumed.
        result = TXMLReader_Parse(&reader.fReader, &input, slice_ms);
        TXMLReaderInput_Finalize(&input);
        TXMLReader_Tidy(&reader.fReader);
    }
    // The class records go last, because tidying the reader still works through them.
    TextXMLReader_Finalize(&reader_class);
    XMLTokenizer_Finalize(&tokenizer_class);
    return result;
}

int32_t TXMLReader_Parse(TXMLReader* self, TXMLReaderInput* input, int32_t slice_ms)
{
    const uint32_t start = tovaGetTickCountPeer();
    for (;;) {
        const int32_t result = TXMLReader_ParseOne(self, input);
        if (result != TOVA_XMLREADER_STEP)
            return result;
        // Time is tested after a step, so even a slice of 0 makes one step of progress; a negative
        // slice sets no limit. The unsigned subtraction survives the counter's wrap: from
        // 0xFFFFFFF0 to 0x10 is 32.
        if (slice_ms >= 0 && tovaGetTickCountPeer() - start >= uint32_t(slice_ms))
            return TOVA_XMLREADER_MORE;
    }
}

int32_t TXMLReader_RunStep(TXMLReaderStep* step, TXMLReaderInput* input)
{
    // One call does one thing: the document's start, its end, or a single token. For a token the
    // order is reading it, asking whether it must wait, moving the locator and the read position,
    // then the events.
    TXMLReader* self = step->fReader;
    TReaderInput* in = &input->fInput;
    if (self->fState == TOVA_XMLREADER_STATE_START) {
        // The handler gets a pointer to the reader's own locator, whose fields change as tokens
        // are read, so it can ask for the position during any later event.
        TXMLLocator_SetFromInput(&self->fLocator, input);
        int32_t r = Call(self->fContentHandler, &TXMLContentHandlerProcs::fSetDocumentLocator,
                         static_cast<const TXMLLocator*>(&self->fLocator));
        if (GoesOn(r))
            r = Call(self->fContentHandler, &TXMLContentHandlerProcs::fStartDocument);
        if (!GoesOn(r))
            return StepOf(r);
        self->fState = TOVA_XMLREADER_STATE_PROLOG;
        return TOVA_XMLREADER_STEP;
    }
    if (self->fState == TOVA_XMLREADER_STATE_END)
        return TOVA_XMLREADER_DONE;
    if (TReaderInput_UnreadLength(in) <= 0) {
        if (!TReaderInput_HasEOF(in))
            return TOVA_XMLREADER_MORE;
        // When errors are ignored the document's end is told with elements still open, and no end
        // events are made up for them.
        if (self->fDepth > 0 && !Ignored(self, "unexpected EOF"))
            return StepOf(Fatal(self, TOVA_SAXEXC_GRAMMAR, 39, nullptr));
        // A document holds one element: a prolog alone is none.
        if (self->fState == TOVA_XMLREADER_STATE_PROLOG && !Ignored(self, "missing root element"))
            return StepOf(Fatal(self, TOVA_SAXEXC_GRAMMAR, 1, nullptr));
        const int32_t r = Call(self->fContentHandler, &TXMLContentHandlerProcs::fEndDocument);
        if (!GoesOn(r))
            return StepOf(r);
        self->fState = TOVA_XMLREADER_STATE_END;
        return TOVA_XMLREADER_DONE;
    }
    TTokenizer* tz = step->fTokenizer;
    if (!tz)
        return TOVA_XMLREADER_ERROR;
    // The character set is read from the input at each step, which is how a change made by a
    // callback reaches the next token.
    TTokenizer_Reset(tz, in->fCharSet);
    const int32_t result = TTokenizer_NextToken(tz, in);
    TReaderToken* token = TTokenizer_CurrentToken(tz);
    if (!token)
        return TOVA_XMLREADER_ERROR;
    const int32_t consumed = ConsumedBy(in, token);
    // Has to come before the read position moves: MORE here leaves the token unread, to be met
    // again with more input behind it.
    if (result == TOVA_TKNZ_E_OK && step->fWaits && step->fWaits(step, input, token, consumed))
        return TOVA_XMLREADER_MORE;
    if (result == TOVA_TKNZ_E_OK || result == TOVA_TKNZ_E_INVAL) {
        const int32_t remain = TReaderInput_UnreadLength(in);
        if (consumed < 0 || consumed > remain)
            return TOVA_XMLREADER_ERROR;
        // An error token's end depends on how much of the input has come (an
        // unknown declaration takes all of it): the error stands where it starts.
        if (result == TOVA_TKNZ_E_OK)
            TXMLLocator_Advance(&self->fLocator, TReaderInput_Unread(in), consumed, in->fCharSet);
        // Moved before the events, so that HandleText's look ahead starts behind the token and a
        // handler finds the locator there too. The locator is advanced first, while
        // TReaderInput_Unread still points at the token's bytes.
        TRingBuffer_AdvanceRead(TReaderInput_Ring(in), consumed, TOVA_SEEK_CUR);
    }
    switch (result) {
    case TOVA_TKNZ_E_OK: return StepOf(step->fToken ? step->fToken(step, token, input) : 1);
    case TOVA_TKNZ_E_TOOSHORT: return TOVA_XMLREADER_MORE;
    case TOVA_TKNZ_E_INVAL:
        // The parse is over either way; a handler that could not take the report ran out of memory.
        if (step->fSkip && step->fSkip(step) == kNoMem)
            return TOVA_XMLREADER_NOMEM;
        return TOVA_XMLREADER_FATAL;
    case TOVA_TKNZ_E_NOMEM: return TOVA_XMLREADER_NOMEM;
    default: return TOVA_XMLREADER_ERROR;
    }
}

int32_t TXMLReader_Step(TXMLReader* self, TXMLReaderInput* input)
{
    TXXMLTokenizer* tz = self->fBinding.fTokenizer;
    // Without a tokenizer the start events can still be given; TXMLReader_RunStep answers ERROR
    // once there is input to read.
    TXMLReaderStep step = {self, tz ? &tz->fBase : nullptr, TextToken, TextSkip, TokenWaits};
    return TXMLReader_RunStep(&step, input);
}

int32_t TTextXMLReader_ReportErrorToken(TXMLReader* reader, TXXMLTokenizer* tokenizer)
{
    return TXMLReader_ReportFatal(reader, TOVA_SAXEXC_GRAMMAR, tokenizer->fError, nullptr);
}

int32_t TXMLReader_ReportFatal(TXMLReader* self, int32_t kind, int32_t rule, const char* constraint)
{
    char text[160];
    int n = 0;
    // Rule 39 makes a message ending in "xml/rule-39", the constraint "UniqueAttSpec" one ending
    // in "xml/wfc-UniqueAttSpec". A kind not listed ends the parse without a report.
    switch (kind) {
    case TOVA_SAXEXC_GRAMMAR: n = std::snprintf(text, sizeof(text), TOVA_SAX_EXCEPTION "xml/rule-%d", int(rule)); break;
    case TOVA_SAXEXC_WFC: n = std::snprintf(text, sizeof(text), TOVA_SAX_EXCEPTION "xml/wfc-%s", constraint ? constraint : ""); break;
    case TOVA_SAXEXC_VC: n = std::snprintf(text, sizeof(text), TOVA_SAX_EXCEPTION "xml/vc-%s", constraint ? constraint : ""); break;
    default: return kFatal;
    }
    if (n < 0)
        return kFatal;
    // snprintf gives the length it wanted, so a message of 200 bytes is passed on as the 159 that
    // fit before the terminator.
    TSAXParseException* exception =
        TSAXParseException_New(text, n < int(sizeof(text)) ? n : int(sizeof(text)) - 1, kind, &self->fLocator);
    // The former record goes as soon as the next is made, and the last one in TXMLReader_Tidy, so
    // a handler must not keep the exception's address.
    TSAXParseException_Delete(self->fException);
    self->fException = exception;
    // The handler hears of the error even without its record, so that it stops.
    const int32_t answer = TXMLErrorHandler_FatalError(self->fErrorHandler, exception);
    return answer == kNoMem || !exception ? kNoMem : kFatal;
}

tova_bool TXMLReader_IsXMLChar(uint32_t code)
{
    // Left out are 0, the other control codes below 0x20, the surrogates 0xD800 to 0xDFFF, and
    // 0xFFFE and 0xFFFF.
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

int32_t TXMLReader_HandleReplacement(TXMLReader* self, const char* text, int32_t length, uint32_t code,
                                     TXMLReaderInput* input)
{
    // A character that is no white space stays text even where the output
    // set writes a space for it (a no-break space in a Japanese set).
    const bool white = code == ' ' || code == '\t' || code == '\n' || code == '\r';
    // White space goes through HandleText so that "&#32;" right before an end tag ends up
    // ignorable. In the prolog and epilog other characters go there too, to be refused as text.
    if (white || self->fState == TOVA_XMLREADER_STATE_PROLOG || self->fState == TOVA_XMLREADER_STATE_EPILOG)
        return HandleText(self, text, length, input);
    const int32_t r = Call(self->fContentHandler, &TXMLContentHandlerProcs::fCharacters, text, 0, length);
    if (GoesOn(r))
        self->fState = TOVA_XMLREADER_STATE_TEXT;
    return r;
}

tova_bool TXMLReader_ForEachBinding(TXMLReader* self, TXMLReaderBindingProc proc, void* user)
{
    // Newest first and hidden ones left out, so proc gets each bound prefix once, with the URI in
    // force. The prefix "xml" has no binding and is not among them. A false from proc stops the
    // walk.
    for (int32_t i = TFastArray_Count(&self->fBindings) - 1; i >= 0; --i) {
        const Binding binding = BindingAt(self, i);
        if (!binding.fHiddenBy && !proc(user, binding.fPrefix, binding.fURI))
            return tova_false;
    }
    return tova_true;
}

tova_bool TXMLReader_PushElement(TXMLReader* self, const char* name, int32_t length)
{
    return PushScope(self, name, length) ? tova_true : tova_false;
}

TFixedString TXMLReader_InnermostElement(TXMLReader* self)
{
    const int32_t count = TFastArray_Count(&self->fScopes);
    // The handle still belongs to the scope and is good until that scope is popped.
    return count > 0 ? ScopeAt(self, count - 1).fName : tova_handle_nil;
}

void TXMLReader_PopElement(TXMLReader* self) { (void)PopScope(self, false); }

int32_t TTextXMLReader_HandleToken(TXMLReader* reader, TXXMLToken* token, TXMLReaderInput* input)
{
    const Builtins builtins = {reader->fEmptyURI, reader->fXMLURI};
    int32_t r = kGoOn;
    switch (token->fBase.fType) {
    case TOVA_XXML_TOKEN_START_TAG:
    case TOVA_XXML_TOKEN_EMPTY_TAG: r = HandleStartTag(reader, token, builtins); break;
    case TOVA_XXML_TOKEN_END_TAG: r = HandleEndTag(reader, token->fName.s, token->fName.len, builtins); break;
    case TOVA_XXML_TOKEN_TEXT: r = HandleText(reader, token->fName.s, token->fName.len, input); break;
    case TOVA_XXML_TOKEN_REFERENCE: {
        // Entities get start and end events around their replacement; character references such as
        // "#65" get none.
        const bool named = token->fName.len > 0 && token->fName.s[0] != '#';
        if (named)
            r = Call(reader->fLexicalHandler, &TXMLLexicalHandlerProcs::fStartEntity, token->fName.s,
                     token->fName.len);
        if (GoesOn(r))
            r = HandleReference(reader, token, input);
        if (named && GoesOn(r))
            r = Call(reader->fLexicalHandler, &TXMLLexicalHandlerProcs::fEndEntity, token->fName.s,
                     token->fName.len);
        break;
    }
    case TOVA_XXML_TOKEN_PI:
        // The XML declaration arrives as a processing instruction token named "xml" and is not
        // passed to the handler as one.
        if (Same(reader, token->fName.s, token->fName.len, "xml", 3))
            r = HandleXMLDecl(reader, token, input);
        else
            r = Call(reader->fContentHandler, &TXMLContentHandlerProcs::fProcessingInstruction, token->fName.s,
                     token->fName.len, token->fData.s, token->fData.len);
        break;
    case TOVA_XXML_TOKEN_COMMENT:
        // Two hyphens end a comment: inside one, or before its "-->", they make it malformed.
        if (CommentIsMalformed(token->fName.s, token->fName.len, token->fBase.fCharSet)) {
            r = Fatal(reader, TOVA_SAXEXC_GRAMMAR, 15, nullptr);
            break;
        }
        r = Call(reader->fLexicalHandler, &TXMLLexicalHandlerProcs::fComment, token->fName.s, 0, token->fName.len);
        break;
    case TOVA_XXML_TOKEN_CDATA:
        // Tested ahead of HandleText, which would let white space or an empty text pass: no CDATA
        // section may stand outside the root element, whatever it holds.
        if ((reader->fState == TOVA_XMLREADER_STATE_PROLOG || reader->fState == TOVA_XMLREADER_STATE_EPILOG) &&
            !Ignored(reader, "unexpected text")) {
            r = Fatal(reader, TOVA_SAXEXC_GRAMMAR, 1, nullptr);
            break;
        }
        r = Call(reader->fLexicalHandler, &TXMLLexicalHandlerProcs::fStartCDATA);
        if (GoesOn(r))
            r = HandleText(reader, token->fName.s, token->fName.len, input);
        if (GoesOn(r))
            r = Call(reader->fLexicalHandler, &TXMLLexicalHandlerProcs::fEndCDATA);
        break;
    case TOVA_XXML_TOKEN_DOCTYPE:
        // The document type comes before the root element.
        if (reader->fState != TOVA_XMLREADER_STATE_PROLOG && !Ignored(reader, "misplaced document type")) {
            r = Fatal(reader, TOVA_SAXEXC_GRAMMAR, 22, nullptr);
            break;
        }
        // The two events come back to back: the declaration is a single token, and its parts go
        // along with the first.
        r = Call(reader->fLexicalHandler, &TXMLLexicalHandlerProcs::fStartDTD, token->fName.s, token->fName.len,
                 token->fData.s, token->fData.len, token->fSystemID.s, token->fSystemID.len);
        if (GoesOn(r))
            r = Call(reader->fLexicalHandler, &TXMLLexicalHandlerProcs::fEndDTD);
        break;
    default: break;
    }
    return r;
}
