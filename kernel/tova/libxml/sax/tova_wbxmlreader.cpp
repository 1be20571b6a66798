// Binary XML reader: WBXML tokens made into SAX events with the names and
// values the client's token resolver gives.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libxml/sax/tova_wbxml.h"

namespace {

// Token handler results.
enum : int32_t { kGoOn = 0, kPassed = 1, kNoMem = 3, kStop = 6 };
// The resolver's text results.
enum : int32_t { kResolverNoMem = -6 };

// Both the limit a resolver's entity answer must keep and the size of the buffers its callers
// pass: EntityText takes a reference to an array of exactly this length, and the text in it has no
// closing zero, only the returned length.
constexpr int32_t kEntityBytes = 24;

// The cast holds because fReader is the first member, which the header's static_assert keeps true.
TBinaryXMLReader* Binary(TXMLReader* reader) { return reinterpret_cast<TBinaryXMLReader*>(reader); }
// No null test is needed here, since TBinaryXMLReader_Init refuses to make a reader without a
// resolver. The single slots of the class may be empty and are tested where they are called.
const TWBXMLTokenResolverClass* Resolver(TBinaryXMLReader* self) { return self->fResolver->fClass; }
int32_t DocCharSet(const TBinaryXMLReader* self) { return self->fTokenizer.fCharSet; }

// Under recovery, one debug line and true: the caller passes the error over.
bool Recovered(TBinaryXMLReader* self, const char* what)
{
    // Callers ask this before they report, because a fatal report already made cannot be passed
    // over. Errors that go straight to Rule or Constraint are not passed over here, whatever the
    // feature says.
    if (!self->fReader.fIgnoreGrammerError)
        return false;
    tovaDebugPrintfPeer("** avoid %s error **\n", what);
    return true;
}

// Grammar errors carry a rule number and no name. The answer of the report becomes the token
// handler's result.
int32_t Rule(TBinaryXMLReader* self, int32_t rule)
{
    return TXMLReader_ReportFatal(&self->fReader, TOVA_SAXEXC_GRAMMAR, rule, nullptr);
}

// Violated constraints carry a name and rule 0, the other way round from Rule.
int32_t Constraint(TBinaryXMLReader* self, int32_t kind, const char* name)
{
    return TXMLReader_ReportFatal(&self->fReader, kind, 0, name);
}

// ---- Texts -------------------------------------------------------------------------------
struct Text {
    const char* fText;
    int32_t fLength;
};

bool SetText(TString* io_string, const char* text, int32_t length)
{
    // Setting the text gives back a handle, which may not be the one passed in, so the caller's
    // variable is replaced. When memory runs out the variable keeps its old handle and FreeBuffers
    // can still release it.
    const TString set = TString_SetSS(*io_string, text, length);
    if (!set)
        return false;
    *io_string = set;
    return true;
}

// The text in `to` appended to the string, converted from `from`; a set the
// kernel does not know on either side copies the bytes as they are.
bool AppendConverted(TString string, const char* text, int32_t length, int32_t from, int32_t to)
{
    if (length <= 0)
        return true;
    // A negative set means "not given" and falls into the plain copy, as do equal sets; only two
    // known, different sets go through the converter.
    if (from < 0 || to < 0 || from == to)
        return TString_AppendSS(string, text, length) != 0;
    TTextSlice span{text, length};
    // The first conversion has no output buffer and only measures. A negative size is a failure,
    // while 0 means there is nothing to append and counts as success.
    const int32_t needed = CharSet_ConvertSS(nullptr, &span, to, from);
    if (needed < 0)
        return false;
    if (needed == 0)
        return true;
    char* converted = static_cast<char*>(tova_std_memory_alloc(needed));
    if (!converted)
        return false;
    // The measuring call took the slice by pointer and may have moved it, so it is set back to the
    // whole text before the second conversion.
    span = TTextSlice{text, length};
    const int32_t written = CharSet_ConvertSS(converted, &span, to, from);
    const bool ok = written >= 0 && TString_AppendSS(string, converted, written);
    tova_std_memory_free(converted);
    return ok;
}

bool SetConverted(TString* io_string, const char* text, int32_t length, int32_t from, int32_t to)
{
    // Emptying first makes this a replacement. With a length of 0 or less the string ends up
    // empty, which is how ExtensionText clears fValueBuf for an extension without text.
    return SetText(io_string, "", 0) && AppendConverted(*io_string, text, length, from, to);
}

// A copy of the table's string at `offset`, for a resolver may run while it
// is in use and the table must not stay locked: 1, 0 for an offset outside
// the table, -1 when memory runs out.
int32_t CopyTableString(TBinaryXMLReader* self, int32_t offset, TString* out)
{
    // A successful lookup leaves the table locked until the unlock below, and a failed one needs
    // no unlock. The copy belongs to the caller, who frees it with tova_std_vhandle_free after a
    // result of 1.
    TWBXMLStringTable* table = &self->fTokenizer.fStringTable;
    const char* text = nullptr;
    int32_t length = 0;
    if (!TWBXMLStringTable_Lookup(table, offset, &text, &length))
        return 0;
    *out = String_NewSS(text, length);
    TWBXMLStringTable_Unlock(table);
    return *out ? 1 : -1;
}

// ---- Events ------------------------------------------------------------------------------
bool GoesOn(int32_t r) { return r == 0 || r == 1; }

int32_t Characters(TBinaryXMLReader* self, TString text)
{
    // The state moves to TEXT only when the handler lets the parse go on; after a stop or an error
    // the reader keeps the state it had before.
    TStringText t(text);
    const int32_t r =
        TXMLHandler_Call(self->fReader.fContentHandler, &TXMLContentHandlerProcs::fCharacters, t.Text(), 0, t.Length());
    if (GoesOn(r))
        self->fReader.fState = TOVA_XMLREADER_STATE_TEXT;
    return r;
}

// A character made into text in the output set: its length, 0 when it cannot be.
int32_t EntityText(TBinaryXMLReader* self, uint32_t code, char (&out)[kEntityBytes], bool* out_nomem)
{
    *out_nomem = false;
    // As for a character reference of a text document: a code no XML character has makes no text.
    if (!TXMLReader_IsXMLChar(code))
        return 0;
    // A resolver with an entity procedure has the last word: if it refuses the code, or answers
    // with an empty text or one over 24 bytes, the result is 0 and the formatter below is not
    // tried instead.
    if (Resolver(self)->fEntity) {
        TWBXMLTokenResolverArg arg;
        TWBXMLTokenResolverArg_Init(&arg);
        arg.fEntityCharSet = TOVA_CHARSET_UCS_4;
        arg.fEntityCode = code;
        const int32_t r = Resolver(self)->fEntity(self->fResolver, &arg);
        int32_t length = 0;
        if (r == 0 && arg.fResult1Length > 0 && arg.fResult1Length <= kEntityBytes) {
            std::memcpy(out, arg.fResult1, size_t(arg.fResult1Length));
            length = arg.fResult1Length;
        }
        *out_nomem = r == kResolverNoMem;
        TWBXMLTokenResolverArg_Tidy(&arg);
        return length;
    }
    // Without a procedure the character is formatted as a reference would be, by the client's
    // formatter or else the reader's default one. It is measured first with no buffer, so that
    // nothing longer than 24 bytes is ever written to `out`.
    TXMLReader* reader = &self->fReader;
    TCDataFormatter* formatter = reader->fCDataFormatter ? reader->fCDataFormatter : &reader->fDefaultFormatter;
    const uint32_t flags = TCDataFormatter_ContextFlags(formatter, TOVA_CDATA_CONTEXT_REFERENCE);
    const int32_t needed = TCDataFormatter_FormatChar(formatter, nullptr, code, self->fOutCharSet, flags);
    if (needed <= 0 || needed > kEntityBytes)
        return 0;
    return TCDataFormatter_FormatChar(formatter, out, code, self->fOutCharSet, flags);
}

// The text an extension token carries, in the output set, into fValueBuf
// (none for EXT_n); false with the table offset outside the table.
bool ExtensionText(TBinaryXMLReader* self, const TWBXMLToken* token, bool* out_nomem)
{
    *out_nomem = false;
    // EXT_n matches neither branch below, so its text stays null with length 0 and the conversion
    // merely empties fValueBuf. A text left there by an earlier token cannot leak into this one.
    const char* text = nullptr;
    int32_t length = 0;
    TWBXMLStringTable* table = &self->fTokenizer.fStringTable;
    bool locked = false;
    if (token->fBase.fType == WBXML_TOKEN_EXT_I) {
        text = token->fText;
        length = token->fLength;
    } else if (token->fBase.fType == WBXML_TOKEN_EXT_T) {
        if (!TWBXMLStringTable_Lookup(table, token->fOffset, &text, &length))
            return false;
        locked = true;
    }
    *out_nomem = !SetConverted(&self->fValueBuf, text, length, DocCharSet(self), self->fOutCharSet);
    // The table stays locked during the conversion because `text` points into it. Only the EXT_T
    // branch took the lock, so only that branch gives it back.
    if (locked)
        TWBXMLStringTable_Unlock(table);
    return true;
}

// Reads an extension's text; whether the resolver is to take it (it has a
// procedure for it), else the answer for the extension: an unknown one is a
// grammar error under `rule` unless such errors are passed over.
bool ExtensionWanted(TBinaryXMLReader* self, const TWBXMLToken* token, const char* unknown, int32_t rule,
                     bool resolves, int32_t* out_answer)
{
    // The text is read even when no procedure will take it, so a bad table offset is still an
    // error for a resolver that ignores extensions. A well-formed extension nobody wants gives
    // kGoOn and is silently left out.
    bool nomem = false;
    if (!ExtensionText(self, token, &nomem))
        *out_answer = Recovered(self, unknown) ? kGoOn : Rule(self, rule);
    else if (nomem)
        *out_answer = kNoMem;
    else if (!resolves)
        *out_answer = kGoOn;
    else
        return true;
    return false;
}

void ExtensionArg(TBinaryXMLReader* self, const TWBXMLToken* token, const TStringText& text, TWBXMLTokenResolverArg* arg)
{
    // The record borrows the pointer from `text` without copying. The caller has to keep that
    // TStringText alive until the resolver has returned.
    TWBXMLTokenResolverArg_Init(arg);
    arg->fPage = token->fPage;
    arg->fCode = token->fBase.fType == WBXML_TOKEN_EXT ? token->fCode : -1;
    arg->fOutCharSet = self->fOutCharSet;
    arg->fExtension = token->fExtension;
    if (token->fBase.fType != WBXML_TOKEN_EXT) {
        arg->fExtText = text.Text();
        arg->fExtLength = text.Length();
    }
}

// ---- Attributes --------------------------------------------------------------------------
// One attribute read from the list bytes at the cursor.
struct Attribute {
    // With the name "href" and the value "abc", fText holds "hrefabc" and this is 4, so the value
    // starts at byte 4 and is 7 - 4 = 3 long. No separator is stored, so this length is the only
    // thing that tells the two apart.
    int32_t fNameLength;  // in fText, the value right after it
    bool fDropped;        // nothing to add; the rest of the list is passed over
};

// The rest of the list passed over under recovery, else the rule reported.
int32_t DropRest(TBinaryXMLReader* self, TTextSlice* io_cursor, Attribute* attr, const char* what, int32_t rule)
{
    // Emptying the cursor ends the list for the caller's loop. The attribute being read is lost
    // with what fText holds of it, while attributes added before it stay. The result is kGoOn, so
    // callers must look at fDropped as well.
    if (!Recovered(self, what))
        return Rule(self, rule);
    io_cursor->s += io_cursor->len;
    io_cursor->len = 0;
    attr->fDropped = true;
    return kGoOn;
}

// A resolver's text result appended to fText, in the output set.
bool AppendResult(TBinaryXMLReader* self, const char* text, int32_t length, int32_t charset)
{
    // A result without a set of its own counts as being in the output set already and is copied
    // unchanged.
    return AppendConverted(self->fText, text, length, charset >= 0 ? charset : self->fOutCharSet, self->fOutCharSet);
}

// What a resolver answered for a value part in the document's set, appended
// to the value; an invalid answer is passed over under recovery. The record is tidied.
int32_t AppendDocText(TBinaryXMLReader* self, int32_t answer, TWBXMLTokenResolverArg* arg, const char* invalid)
{
    // The text is converted from the document's set whatever fResult1CharSet says. Each path falls
    // through to the tidy at the end, so the caller must not use the results afterwards. An answer
    // of -6 is never passed over, even under recovery.
    int32_t result = kGoOn;
    if (answer == 0)
        result = AppendConverted(self->fText, arg->fResult1, arg->fResult1Length, DocCharSet(self), self->fOutCharSet)
                     ? kGoOn
                     : kNoMem;
    else if (answer == kResolverNoMem)
        result = kNoMem;
    else if (!Recovered(self, invalid))
        result = Rule(self, 41);
    TWBXMLTokenResolverArg_Tidy(arg);
    return result;
}

// An attribute string (inline or from the table) through AttrString, appended.
int32_t AppendAttrString(TBinaryXMLReader* self, const char* text, int32_t length, const char* invalid)
{
    // Without a procedure the string is taken literally and only converted from the document's set
    // to the output set.
    if (!Resolver(self)->fAttrString)
        return AppendConverted(self->fText, text, length, DocCharSet(self), self->fOutCharSet) ? kGoOn : kNoMem;
    TWBXMLTokenResolverArg arg;
    TWBXMLTokenResolverArg_Init(&arg);
    arg.fInputCharSet = DocCharSet(self);
    arg.fInput = text;
    arg.fInputLength = length;
    return AppendDocText(self, Resolver(self)->fAttrString(self->fResolver, &arg), &arg, invalid);
}

// Adds one part to the value at the end of fText. A value may come in many parts, for example a
// value code, an inline string and an entity, and they simply follow one another. Parts that are
// passed over add nothing and return kGoOn, so the rest of the value is still read.
int32_t AppendValuePart(TBinaryXMLReader* self, const TWBXMLToken* part, Attribute* attr)
{
    // Shared by several cases and not set up here: each case that uses it calls
    // TWBXMLTokenResolverArg_Init first, the extension case through ExtensionArg. A new case must
    // do the same, or the tidy would free garbage pointers.
    TWBXMLTokenResolverArg arg;
    switch (part->fBase.fType) {
    case WBXML_TOKEN_ATTR_VALUE: {
        TWBXMLTokenResolverArg_Init(&arg);
        arg.fPage = part->fPage;
        arg.fCode = part->fCode;
        // A value code the resolver does not know is reported without asking Recovered, unlike the
        // bad strings and entities below.
        if (!Resolver(self)->fAttrValue || !Resolver(self)->fAttrValue(self->fResolver, &arg)) {
            TWBXMLTokenResolverArg_Tidy(&arg);
            return Constraint(self, TOVA_SAXEXC_VC, "AttrValType");
        }
        const bool ok = SetConverted(&self->fValueBuf, arg.fResult1, arg.fResult1Length,
                                     arg.fResult1CharSet >= 0 ? arg.fResult1CharSet : self->fOutCharSet,
                                     self->fOutCharSet);
        TWBXMLTokenResolverArg_Tidy(&arg);
        if (!ok)
            return kNoMem;
        TStringText value(self->fValueBuf);
        return TString_AppendSS(self->fText, value.Text(), value.Length()) ? kGoOn : kNoMem;
    }
    case WBXML_TOKEN_STR_I: return AppendAttrString(self, part->fText, part->fLength, "invalid inline attribute");
    case WBXML_TOKEN_STR_T: {
        TString copy = tova_vhandle_nil;
        const int32_t found = CopyTableString(self, part->fOffset, &copy);
        // A result of 0 is an offset outside the table and can be passed over; -1 is lack of
        // memory and cannot. In neither case is there a copy to free.
        if (found <= 0)
            return found < 0 ? kNoMem : Recovered(self, "invalid table ref") ? kGoOn : Rule(self, 41);
        const int32_t r = AppendAttrString(self, TStringText(copy).Text(), TString_Length(copy), "invalid table ref attribute");
        tova_std_vhandle_free(copy);
        return r;
    }
    case WBXML_TOKEN_EXT_I:
    case WBXML_TOKEN_EXT_T:
    case WBXML_TOKEN_EXT: {
        int32_t answer = kGoOn;
        if (!ExtensionWanted(self, part, "unknown extention startAttr tag", 41, Resolver(self)->fAttrExtension, &answer))
            return answer;
        // Only -6 or a failed append ends the attribute; other refusals leave the value as it was.
        // The result is appended without conversion, so the resolver must answer in the set given
        // in fOutCharSet.
        int32_t r = 0;
        {
            TStringText text(self->fValueBuf);
            ExtensionArg(self, part, text, &arg);
            r = Resolver(self)->fAttrExtension(self->fResolver, &arg);
        }
        // A refused extension adds nothing; the value goes on.
        const bool appended =
            r != 0 || arg.fResult1Length <= 0 || TString_AppendSS(self->fText, arg.fResult1, arg.fResult1Length);
        TWBXMLTokenResolverArg_Tidy(&arg);
        return r == kResolverNoMem || !appended ? kNoMem : kGoOn;
    }
    case WBXML_TOKEN_ENTITY: {
        char text[kEntityBytes];
        bool nomem = false;
        const int32_t length = EntityText(self, uint32_t(part->fCode), text, &nomem);
        if (nomem)
            return kNoMem;
        // A length of 0 covers both a code that is no XML character and one that cannot be written
        // in the output set.
        if (length <= 0)
            return Recovered(self, "invalid reference in attribute") ? kGoOn : Rule(self, 67);
        return TString_AppendSS(self->fText, text, length) ? kGoOn : kNoMem;
    }
    case WBXML_TOKEN_OPAQUE: {
        // Opaque data without a procedure adds nothing to the value and is no error.
        if (!Resolver(self)->fAttrOpaque)
            return kGoOn;
        TWBXMLTokenResolverArg_Init(&arg);
        arg.fDocCharSet = DocCharSet(self);
        arg.fOpaque = part->fText;
        arg.fOpaqueLength = part->fLength;
        int32_t r = 0;
        {
            // The name is read straight from the front of fText, where ReadAttribute put it. The
            // view is confined to this block because AppendDocText goes on to append to the same
            // string; the pointer is cleared since it is no longer valid afterwards.
            TStringText t(self->fText);
            arg.fAttrName = t.Text();
            arg.fAttrNameLength = attr->fNameLength;
            r = Resolver(self)->fAttrOpaque(self->fResolver, &arg);
            arg.fAttrName = nullptr;
        }
        return AppendDocText(self, r, &arg, "invalid opaque in attribute");
    }
    default: return Rule(self, 41);
    }
}

// Either kind of start also marks the end of the attribute before it, as a value has no end token
// of its own in the loop of ReadAttribute.
bool IsAttrStart(int32_t type) { return type == WBXML_TOKEN_ATTR_START || type == WBXML_TOKEN_LITERAL_ATTR_START; }

// One attribute of the list bytes at the cursor: its name and then its value
// in fText; the cursor and page left in front of the next attribute start.
int32_t ReadAttribute(TBinaryXMLReader* self, TTextSlice* io_cursor, int32_t* io_page, Attribute* attr)
{
    // Reset on each call because both a tag's list and a processing instruction come through here,
    // and an early return must not leave an old length or flag behind.
    attr->fNameLength = 0;
    attr->fDropped = false;
    if (!SetText(&self->fText, "", 0))
        return kNoMem;
    const int32_t charset = DocCharSet(self);
    const TWBXMLTerminator terminator = self->fTokenizer.fTerminator;
    const int32_t tag_page = self->fTokenizer.fTagPage;
    TWBXMLToken start;
    if (WBXML_ReadAttrToken(io_cursor, tova_true, charset, terminator, tag_page, io_page, &start) != WBXML_ATTR_READ)
        return DropRest(self, io_cursor, attr, "invalid attributes", 41);
    if (start.fBase.fType == WBXML_TOKEN_LITERAL_ATTR_START) {
        TWBXMLStringTable* table = &self->fTokenizer.fStringTable;
        const char* name = nullptr;
        int32_t length = 0;
        if (!TWBXMLStringTable_Lookup(table, start.fOffset, &name, &length))
            return DropRest(self, io_cursor, attr, "invalid startAttr tag", 41);
        const bool ok = SetConverted(&self->fAttrBuf, name, length, charset, self->fOutCharSet);
        TWBXMLStringTable_Unlock(table);
        if (!ok)
            return kNoMem;
        TStringText n(self->fAttrBuf);
        attr->fNameLength = n.Length();
        if (!TString_AppendSS(self->fText, n.Text(), n.Length()))
            return kNoMem;
    } else {
        TWBXMLTokenResolverArg arg;
        TWBXMLTokenResolverArg_Init(&arg);
        arg.fPage = start.fPage;
        arg.fCode = start.fCode;
        if (!Resolver(self)->fAttrStart || !Resolver(self)->fAttrStart(self->fResolver, &arg)) {
            TWBXMLTokenResolverArg_Tidy(&arg);
            return Constraint(self, TOVA_SAXEXC_VC, "AttrValType");
        }
        // The length is measured after conversion, since the bytes may change in number: a 4-byte
        // "href" becomes 8 bytes in a two-byte output set, and the value must then start at 8.
        const int32_t before = TString_Length(self->fText);
        const bool ok = AppendResult(self, arg.fResult1, arg.fResult1Length, arg.fResult1CharSet);
        attr->fNameLength = TString_Length(self->fText) - before;
        const bool prefix = ok && AppendResult(self, arg.fResult2, arg.fResult2Length, arg.fResult2CharSet);
        TWBXMLTokenResolverArg_Tidy(&arg);
        if (!prefix)
            return kNoMem;
    }
    while (io_cursor->len > 0) {
        // The next token is read on copies of the cursor and page, which are taken over only if it
        // is a value part. For the list start A, part x, start B, the loop appends x, sees B and
        // leaves, with the cursor still in front of B for the next call.
        TTextSlice ahead = *io_cursor;
        int32_t page = *io_page;
        TWBXMLToken part;
        if (WBXML_ReadAttrToken(&ahead, tova_false, charset, terminator, tag_page, &page, &part) != WBXML_ATTR_READ)
            return DropRest(self, io_cursor, attr, "invalid attributes", 41);
        if (IsAttrStart(part.fBase.fType))
            break;
        *io_cursor = ahead;
        *io_page = page;
        const int32_t r = AppendValuePart(self, &part, attr);
        if (r != kGoOn)
            return r;
    }
    return kGoOn;
}

int32_t AddAttributes(TBinaryXMLReader* self, const TWBXMLToken* tag, TXMLAttributes* attrs)
{
    // The page starts at the tag's own attribute page and is carried from one attribute to the
    // next, so a page change inside the list stays in force for the attributes after it.
    TTextSlice cursor{tag->fText, tag->fLength};
    int32_t page = tag->fAttrPage;
    while (cursor.len > 0) {
        Attribute attr{};
        const int32_t r = ReadAttribute(self, &cursor, &page, &attr);
        if (r != kGoOn)
            return r;
        // The attribute in fText is incomplete and is not added; the element goes on with those
        // collected so far.
        if (attr.fDropped)
            break;
        TStringText t(self->fText);
        const int32_t added = TXMLAttributes_Add(attrs, tova_handle_nil, t.Text(), attr.fNameLength, t.Text(),
                                                 attr.fNameLength, t.Text() + attr.fNameLength,
                                                 t.Length() - attr.fNameLength);
        // Only a repeated name can be passed over, and the loop then goes on with the next
        // attribute. Other negative answers end the parse even under recovery.
        if (added == TOVA_XMLATTRS_DUPLICATE) {
            if (!Recovered(self, "attribute collision"))
                return Constraint(self, TOVA_SAXEXC_WFC, "UniqueAttSpec");
        } else if (added == TOVA_XMLATTRS_NOMEM) {
            return kNoMem;
        } else if (added < 0) {
            return Constraint(self, TOVA_SAXEXC_WFC, "");
        }
    }
    return kGoOn;
}

// ---- Elements ----------------------------------------------------------------------------
int32_t EndElement(TBinaryXMLReader* self)
{
    // Serves both an END token and a tag without content, for which StartElement calls it
    // directly. The name comes from the element stack, as an END token names nothing. With no
    // element open there is no event and no pop.
    TXMLReader* reader = &self->fReader;
    const TFixedString name = TXMLReader_InnermostElement(reader);
    if (name == tova_handle_nil)
        return Recovered(self, "mismatch close element") ? kGoOn : Rule(self, 42);
    int32_t r = kGoOn;
    {
        // The block ends the view of the name before the element is popped, and the pop comes
        // after the event so that the name is still there for the handler. The element is popped
        // whatever the handler answers.
        TFixedStringNilText text(name);
        r = TXMLHandler_Call(reader->fContentHandler, &TXMLContentHandlerProcs::fEndElement, nullptr, 0, text.Text(),
                             text.Length(), text.Text(), text.Length());
    }
    TXMLReader_PopElement(reader);
    // The depth is read after the pop: closing the root leaves 0 and moves the reader to the
    // epilog, closing an inner element does not.
    reader->fState = reader->fDepth > 0 ? TOVA_XMLREADER_STATE_ENDTAG : TOVA_XMLREADER_STATE_EPILOG;
    return r;
}

// The element name into fNameBuf: 1 named, 0 an invalid tag, else a result.
int32_t NameElement(TBinaryXMLReader* self, const TWBXMLToken* tag, int32_t* out_result)
{
    *out_result = kGoOn;
    // Only a table offset outside the table returns 0, which StartElement may pass over. A code
    // the resolver does not know returns 1 with the report's answer in out_result, so recovery is
    // not tried for it. Lack of memory also travels in out_result.
    if (tag->fBase.fType == WBXML_TOKEN_LITERAL_TAG) {
        TWBXMLStringTable* table = &self->fTokenizer.fStringTable;
        const char* name = nullptr;
        int32_t length = 0;
        if (!TWBXMLStringTable_Lookup(table, tag->fOffset, &name, &length))
            return 0;
        const bool ok = SetConverted(&self->fNameBuf, name, length, DocCharSet(self), self->fOutCharSet);
        TWBXMLStringTable_Unlock(table);
        *out_result = ok ? kGoOn : kNoMem;
        return 1;
    }
    TWBXMLTokenResolverArg arg;
    TWBXMLTokenResolverArg_Init(&arg);
    arg.fPage = tag->fPage;
    arg.fCode = tag->fCode;
    if (!Resolver(self)->fTagName || !Resolver(self)->fTagName(self->fResolver, &arg)) {
        TWBXMLTokenResolverArg_Tidy(&arg);
        *out_result = Constraint(self, TOVA_SAXEXC_VC, "ElementValid");
        return 1;
    }
    const bool ok = SetConverted(&self->fNameBuf, arg.fResult1, arg.fResult1Length,
                                 arg.fResult1CharSet >= 0 ? arg.fResult1CharSet : self->fOutCharSet,
                                 self->fOutCharSet);
    TWBXMLTokenResolverArg_Tidy(&arg);
    *out_result = ok ? kGoOn : kNoMem;
    return 1;
}

int32_t StartElement(TBinaryXMLReader* self, const TWBXMLToken* tag)
{
    // The order matters: the name is resolved, the element pushed, the attributes gathered, the
    // empty-element check made, and only then the start event sent. An error in the attributes
    // therefore ends the parse before the handler has heard of the element.
    TXMLReader* reader = &self->fReader;
    int32_t r = kGoOn;
    if (!NameElement(self, tag, &r))
        return Recovered(self, "invalid element tag") ? kGoOn : Rule(self, 39);
    if (r != kGoOn)
        return r;
    {
        TStringText name(self->fNameBuf);
        // Pushed before the attributes and the check, so the check finds this element as the
        // innermost one, and EndElement can take the name from the stack when the tag has no
        // content.
        if (!TXMLReader_PushElement(reader, name.Text(), name.Length()))
            return kNoMem;
    }
    TXMLAttributes attrs;
    if (!TXMLAttributes_Init(&attrs))
        return kNoMem;
    r = AddAttributes(self, tag, &attrs);
    bool content = tag->fHasContent != 0;
    if (r == kGoOn && content && reader->fCallbacks && reader->fCallbacks->fEmptyElementCheck &&
        reader->fCallbacks->fEmptyElementCheck(reader->fCallbacks, reader)) {
        if (Recovered(self, "invalid empty element"))
            content = false;
        else
            r = Constraint(self, TOVA_SAXEXC_WFC, "ElementTypeMatch");
    }
    if (r == kGoOn) {
        // fNameBuf still holds the element's name because reading attributes writes only to fText,
        // fAttrBuf and fValueBuf. Keep the buffers apart, or the start event would carry the wrong
        // name.
        TStringText name(self->fNameBuf);
        r = TXMLHandler_Call(reader->fContentHandler, &TXMLContentHandlerProcs::fStartElement, nullptr, 0,
                             name.Text(), name.Length(), name.Text(), name.Length(), &attrs);
    }
    // Tidied before the result is looked at, so the attributes are released on success and on
    // every error since their setup.
    TXMLAttributes_Tidy(&attrs);
    if (!GoesOn(r))
        return r;
    reader->fState = TOVA_XMLREADER_STATE_STARTTAG;
    // No END token follows a tag without content, so its end event is sent here and that event's
    // answer is returned. Otherwise the element stays open until its END token arrives.
    return content ? r : EndElement(self);
}

// ---- Content -----------------------------------------------------------------------------
int32_t ContentString(TBinaryXMLReader* self, const char* text, int32_t length)
{
    // fText is shared with the attributes, which is possible because a tag's attributes have been
    // handed over before any content token is handled.
    const TWBXMLTokenResolverClass* cls = Resolver(self);
    bool ok = true;
    if (cls->fContentString) {
        TWBXMLTokenResolverArg arg;
        TWBXMLTokenResolverArg_Init(&arg);
        arg.fInputCharSet = DocCharSet(self);
        arg.fInput = text;
        arg.fInputLength = length;
        const int32_t r = cls->fContentString(self->fResolver, &arg);
        if (r == 0)
            ok = SetConverted(&self->fText, arg.fResult1, arg.fResult1Length, DocCharSet(self), self->fOutCharSet);
        // Tidied after the conversion has copied the result and before any return, so one call
        // covers all outcomes. A refused string sends no event; -6 always ends the parse.
        TWBXMLTokenResolverArg_Tidy(&arg);
        if (r == kResolverNoMem)
            return kNoMem;
        if (r != 0)
            return Recovered(self, "invalid content string") ? kGoOn : Rule(self, 43);
    } else {
        ok = SetConverted(&self->fText, text, length, DocCharSet(self), self->fOutCharSet);
    }
    return ok ? Characters(self, self->fText) : kNoMem;
}

int32_t TableString(TBinaryXMLReader* self, int32_t offset)
{
    TString copy = tova_vhandle_nil;
    const int32_t found = CopyTableString(self, offset, &copy);
    if (found <= 0)
        return found < 0 ? kNoMem : Recovered(self, "invalid table ref") ? kPassed : Rule(self, 43);
    // ContentString runs on the copy, with the table unlocked, since both the resolver and the
    // content handler may run before it returns.
    const int32_t r = ContentString(self, TStringText(copy).Text(), TString_Length(copy));
    tova_std_vhandle_free(copy);
    return r;
}

int32_t ContentExtension(TBinaryXMLReader* self, const TWBXMLToken* token)
{
    // Here the resolver's answer is returned as it stands, where AppendValuePart turns most
    // refusals into kGoOn. A resolver that returns an arbitrary non-zero code for a refused
    // extension therefore affects the parse.
    int32_t answer = kGoOn;
    if (!ExtensionWanted(self, token, "unknown extention element tag", 43, Resolver(self)->fContentExtension, &answer))
        return answer;
    TWBXMLTokenResolverArg arg;
    TStringText text(self->fValueBuf);
    ExtensionArg(self, token, text, &arg);
    const int32_t r = Resolver(self)->fContentExtension(self->fResolver, self, &arg);
    TWBXMLTokenResolverArg_Tidy(&arg);
    return r;
}

int32_t ContentEntity(TBinaryXMLReader* self, const TWBXMLToken* token)
{
    TXMLReaderCallbacks* callbacks = self->fReader.fCallbacks;
    char text[kEntityBytes];
    if (callbacks && callbacks->fReference) {
        // The code's own decimal reference, as a text reader would have met it.
        char name[16];
        // Code 160 gives "#160" with length 4. The largest 32-bit code needs a "#", 10 digits and
        // the closing zero, 12 bytes in all, so 16 are enough.
        const int32_t length = int32_t(std::snprintf(name, sizeof(name), "#%u", unsigned(token->fCode)));
        return callbacks->fReference(callbacks, text, name, length, self->fOutCharSet, TOVA_CDATA_CONTEXT_REFERENCE);
    }
    bool nomem = false;
    const int32_t length = EntityText(self, uint32_t(token->fCode), text, &nomem);
    if (nomem)
        return kNoMem;
    if (length <= 0)
        return Recovered(self, "invalid reference in content") ? kGoOn : Rule(self, 67);
    // Copied into fText because Characters takes a string handle, and the local buffer has no
    // closing zero.
    if (!SetText(&self->fText, text, length))
        return kNoMem;
    return Characters(self, self->fText);
}

int32_t ProcessingInstruction(TBinaryXMLReader* self, const TWBXMLToken* token)
{
    // A processing instruction has the shape of a single attribute, so ReadAttribute does the
    // work: the name becomes the target and the value the data. If it was dropped under recovery,
    // no event is sent.
    TTextSlice cursor{token->fText, token->fLength};
    int32_t page = token->fAttrPage;
    Attribute attr{};
    const int32_t r = ReadAttribute(self, &cursor, &page, &attr);
    if (r != kGoOn || attr.fDropped)
        return r;
    TStringText t(self->fText);
    return TXMLHandler_Call(self->fReader.fContentHandler, &TXMLContentHandlerProcs::fProcessingInstruction, t.Text(),
                            attr.fNameLength, t.Text() + attr.fNameLength, t.Length() - attr.fNameLength);
}

int32_t StartDocument(TBinaryXMLReader* self)
{
    // Settled before anything is converted, as the names and texts after the header all go to this
    // set. A set chosen earlier is kept; only the -1 from TBinaryXMLReader_Init is replaced.
    if (self->fOutCharSet == -1)
        self->fOutCharSet = DocCharSet(self);
    TXMLReaderCallbacks* callbacks = self->fReader.fCallbacks;
    if (callbacks && callbacks->fCharSet)
        callbacks->fCharSet(callbacks, DocCharSet(self));
    const TFixedString public_id = self->fTokenizer.fPublicID;
    if (public_id == tova_handle_nil && !Recovered(self, "invalid ExtID"))
        return Rule(self, 75);
    // Starts as a refusal, so a resolver without a start procedure accepts no document. A public
    // identifier missing under recovery reaches the resolver as an empty text, and the resolver
    // can still turn the document down.
    int32_t accepted = 0;
    if (Resolver(self)->fStartDocument) {
        TFixedStringNilText text(public_id);
        accepted = Resolver(self)->fStartDocument(self->fResolver, text.Text() ? text.Text() : "", text.Length());
    }
    return accepted ? kGoOn : Constraint(self, TOVA_SAXEXC_VC, "RootElementType");
}

int32_t HandleToken(TXMLReaderStep* step, TReaderToken* base, TXMLReaderInput*)
{
    TBinaryXMLReader* self = Binary(step->fReader);
    auto* token = reinterpret_cast<TWBXMLToken*>(base);
    // Tokens are marked with the document's set before any handler sees them. The header comes
    // first through StartDocument, which fixes the output set the other handlers depend on.
    token->fBase.fCharSet = DocCharSet(self);
    switch (token->fBase.fType) {
    case WBXML_TOKEN_HEADER: return StartDocument(self);
    case WBXML_TOKEN_TAG:
    case WBXML_TOKEN_LITERAL_TAG: return StartElement(self, token);
    case WBXML_TOKEN_END: return EndElement(self);
    case WBXML_TOKEN_STR_I: return ContentString(self, token->fText, token->fLength);
    case WBXML_TOKEN_STR_T: return TableString(self, token->fOffset);
    case WBXML_TOKEN_EXT_I:
    case WBXML_TOKEN_EXT_T:
    case WBXML_TOKEN_EXT: return ContentExtension(self, token);
    case WBXML_TOKEN_ENTITY: return ContentEntity(self, token);
    case WBXML_TOKEN_PI: return ProcessingInstruction(self, token);
    // Opaque data in content makes no event and the resolver is not asked; only opaque data inside
    // an attribute value reaches it.
    case WBXML_TOKEN_OPAQUE: return kPassed;
    default: return Rule(self, 43);
    }
}

// The rest of a document cut off at the end of its input.
int32_t HandleSkip(TXMLReaderStep* step) { return Rule(Binary(step->fReader), 43); }

int32_t BinaryStep(TXMLReader* reader, TXMLReaderInput* input) { return TXMLReader_RunStep(&Binary(reader)->fStep, input); }

void FreeBuffers(TBinaryXMLReader* self)
{
    // Copes with buffers that were never made and leaves nil behind, so it serves a half-finished
    // TBinaryXMLReader_Init as well as the normal tidy, and a second call frees nothing twice.
    for (TString* buffer : {&self->fText, &self->fNameBuf, &self->fAttrBuf, &self->fValueBuf}) {
        if (*buffer)
            tova_std_vhandle_free(*buffer);
        *buffer = tova_vhandle_nil;
    }
}

void BinaryTidy(TXMLReader* reader)
{
    // Releases only what this reader adds to the base reader. The resolver is left alone: it stays
    // the client's, who tidies it.
    TBinaryXMLReader* self = Binary(reader);
    TTokenizer_Tidy(&self->fTokenizer.fBase);
    FreeBuffers(self);
}

}  // namespace

// ---- Resolver --------------------------------------------------------------------------------
void TWBXMLTokenResolverArg_Init(TWBXMLTokenResolverArg* arg)
{
    // Zero could be taken for a real set, so sets not given are marked -1, which AppendConverted
    // treats as unknown. The texts point to "" so that an answer left unfilled reads as an empty
    // text instead of a null pointer.
    std::memset(arg, 0, sizeof(*arg));
    arg->fOutCharSet = arg->fDocCharSet = arg->fResult1CharSet = arg->fResult2CharSet = arg->fInputCharSet = -1;
    arg->fResult1 = arg->fResult2 = arg->fInput = "";
}

void TWBXMLTokenResolverArg_Tidy(TWBXMLTokenResolverArg* arg)
{
    // Texts not marked as owned are left to the resolver and must stay valid until the reader has
    // copied them. The flags are cleared below, so a record tidied twice frees its texts once.
    if (arg->fResult1Owned)
        tova_std_memory_free(const_cast<char*>(arg->fResult1));
    if (arg->fResult2Owned)
        tova_std_memory_free(const_cast<char*>(arg->fResult2));
    arg->fResult1 = arg->fResult2 = "";
    arg->fResult1Length = arg->fResult2Length = 0;
    arg->fResult1Owned = arg->fResult2Owned = 0;
}

// All slots become empty, so a client calls this first and then fills in those it supports.
// Calling it later would wipe them.
void WBXMLTokenResolver_Initialize(TWBXMLTokenResolverClass* cls) { std::memset(cls, 0, sizeof(*cls)); }
void WBXMLTokenResolver_Finalize(TWBXMLTokenResolverClass*) {}

tova_bool TWBXMLTokenResolver_Init(TWBXMLTokenResolver* self, const TWBXMLTokenResolverClass* cls, void* data)
{
    // Only the pointers are kept: the class and the data must live as long as the resolver does.
    self->fClass = cls;
    self->fData = data;
    return tova_true;
}

void TWBXMLTokenResolver_Tidy(TWBXMLTokenResolver* self)
{
    if (self->fClass && self->fClass->fTidy)
        self->fClass->fTidy(self);
}

// ---- Reader ----------------------------------------------------------------------------------
void BinaryXMLReader_Initialize(TXMLReaderClass* cls, const TTokenizerClass* tokenizer_class)
{
    // The text reader's class is set up first and two slots are then replaced. In the other order
    // its setup could overwrite them.
    TextXMLReader_Initialize(cls, tokenizer_class);
    cls->fParseOne = BinaryStep;
    cls->fTidy = BinaryTidy;
}

void BinaryXMLReader_Finalize(TXMLReaderClass* cls) { TextXMLReader_Finalize(cls); }

tova_bool TBinaryXMLReader_Init(TBinaryXMLReader* self, const TXMLReaderClass* cls, TWBXMLTokenResolver* resolver,
                                void* data)
{
    // The arguments are tested before the base reader is set up, so a refusal for a missing
    // resolver or class leaves nothing to undo.
    if (!resolver || !cls || !TXMLReader_Init(&self->fReader, cls, data))
        return tova_false;
    self->fResolver = resolver;
    self->fOutCharSet = -1;
    std::memset(&self->fTokenizer, 0, sizeof(self->fTokenizer));
    // What the strings hold at first does not matter, since each use begins by setting its buffer
    // anew.
    self->fText = String_NewSS(nullptr, 256);
    self->fNameBuf = String_NewSS(nullptr, 64);
    self->fAttrBuf = String_NewSS(nullptr, 128);
    self->fValueBuf = String_NewSS(nullptr, 64);
    const bool buffers = self->fText && self->fNameBuf && self->fAttrBuf && self->fValueBuf;
    // The tokenizer is set up last and only when all four buffers exist, so the failure path has
    // just the buffers and the base reader to release.
    if (!buffers || !cls->fTokenizerClass || !TTokenizer_Init(&self->fTokenizer.fBase, cls->fTokenizerClass)) {
        FreeBuffers(self);
        self->fReader.fClass = nullptr;  // nothing of the class to tidy
        TXMLReader_Tidy(&self->fReader);
        return tova_false;
    }
    // The step keeps pointers to the reader and tokenizer inside this very object, so it must not
    // be copied or moved once this has run.
    self->fStep = {&self->fReader, &self->fTokenizer.fBase, HandleToken, HandleSkip, nullptr};
    static constexpr char kWBXML[] = TOVA_SAX_ENGINE_FEATURES "wbxml";
    (void)TXMLReader_SetFeature(&self->fReader, kWBXML, int32_t(sizeof(kWBXML) - 1), 1);
    return tova_true;
}

int32_t TBinaryXMLReader_GetCharacterEncoding(const TBinaryXMLReader* self) { return DocCharSet(self); }
