// Operator content services: the HTML-mail filter.
#include "package/brek/tova_nxmailfilter.h"
#include "package/brek/tova_browser_brek2.h"
#include "generation.h"

#include "tova/libtova/clib/tova_clib_memory.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

#include <cctype>
#include <cstring>

#include <strings.h>

namespace {

// The label an image or object leaves in the text ("image" in Shift_JIS).
constexpr char kImageLabel[] = "\x89\xe6\x91\x9c";

// Adds the bytes to a growing text and keeps it NUL-terminated. On failure it returns false with
// the old text, length and room unchanged. A call with length 0 on an empty text still allocates,
// which turns "none" (nil) into an empty string; StartTag relies on that for titles.
bool Append(TNxMailText* text, const char* bytes, int32_t length)
{
    // The extra byte is for the NUL. With 60 bytes in a room of 64, adding 10 needs 71, so the
    // room becomes 128; a first append of 200 bytes goes 64, 128, 256.
    if (text->fLength + length + 1 > text->fRoom) {
        int32_t room = text->fRoom > 0 ? text->fRoom * 2 : 64;
        while (room < text->fLength + length + 1)
            room *= 2;
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        char* grown = static_cast<char*>(tova_std_memory_alloc(room));
        if (!grown)
            return false;
        // The old block is freed only after its bytes are in the new one. Its NUL is not copied,
        // as a new one is written below.
        if (text->fText) {
            std::memcpy(grown, text->fText, size_t(text->fLength));
            tova_std_memory_free(text->fText);
        }
        text->fText = grown;
        text->fRoom = room;
    }
    // A zero length skips the copy, so the bytes pointer is not used then.
    if (length > 0)
        std::memcpy(text->fText + text->fLength, bytes, size_t(length));
    text->fLength += length;
    text->fText[text->fLength] = 0;
    return true;
}

void Release(TNxMailText* text)
{
    if (text->fText)
        tova_std_memory_free(text->fText);
    *text = TNxMailText{};
}

// The slice carries its own length and need not end in a NUL, so lengths are compared first; "b"
// therefore does not match "br". Case is ignored.
bool NameIs(const TTextSlice& name, const char* word)
{
    const size_t n = std::strlen(word);
    return name.s && size_t(name.len) == n && strncasecmp(name.s, word, n) == 0;
}

// The unsigned parameter matters: as a signed char, a Shift_JIS lead byte such as 0x89 would be
// negative and pass for a blank. Trail bytes start at 0x40 and leave out 0x7F, so a two-byte
// character is not split here.
bool IsBlank(uint8_t c) { return c <= 0x20 || c == 0x7F; }

// Character data: into the title while one is open, else into the plain
// text, where a run of blanks and controls is one blank unless a line break
// or label is being written.
bool AddCharacters(TNxMailFilter* filter, const char* bytes, int32_t length)
{
    if (filter->fOptions & kNxMailFilter_InTitle) {
        for (int32_t i = 0; i < length; ++i) {
            // The title is handed out as a C string, so a NUL byte inside it would end it early; a
            // blank takes its place.
            const char c = bytes[i] ? bytes[i] : ' ';
            if (!Append(&filter->fTitle, &c, 1))
                return false;
        }
        return true;
    }
    if (filter->fVerbatim)
        return Append(&filter->fText, bytes, length);
    // Alternates between runs of blanks and runs of other bytes: "a \t\nb" is appended as "a", " "
    // and "b".
    for (int32_t i = 0; i < length;) {
        if (IsBlank(uint8_t(bytes[i]))) {
            while (i < length && IsBlank(uint8_t(bytes[i])))
                ++i;
            if (!Append(&filter->fText, " ", 1))
                return false;
            continue;
        }
        int32_t run = i;
        while (run < length && !IsBlank(uint8_t(bytes[run])))
            ++run;
        if (!Append(&filter->fText, bytes + i, run - i))
            return false;
        i = run;
    }
    return true;
}

// Writes bytes without folding, by raising fVerbatim for the length of one call. The title test in
// AddCharacters comes first, so while a title is open the bytes go there instead of into the plain
// text.
bool Verbatim(TNxMailFilter* filter, const char* bytes, int32_t length)
{
    filter->fVerbatim = true;
    const bool added = AddCharacters(filter, bytes, length);
    filter->fVerbatim = false;
    return added;
}

// False means memory ran out and stops the parse. A value that is no "cid:" reference, is already
// listed or finds the list full is passed over with true.
bool AddCID(TNxMailFilter* filter, TTextSlice value)
{
    // No part's content id holds a NUL byte; cut there, two different
    // references would read as one.
    if (!value.s || std::memchr(value.s, 0, size_t(value.len)))
        return true;
    // The prefix is tested in either case but stays part of the stored string, so NthCID returns
    // "cid:..." as the mail wrote it.
    if (value.len < 4 || strncasecmp(value.s, "cid:", 4) != 0)
        return true;
    for (int32_t i = 0; i < filter->fCIDCount; ++i) {
        // The length test keeps memcmp inside the stored copy. The comparison is exact, so "cid:a"
        // and "CID:a" are two entries.
        if (int32_t(std::strlen(filter->fCIDs[i])) == value.len && std::memcmp(filter->fCIDs[i], value.s, size_t(value.len)) == 0)
            return true;
    }
    if (filter->fCIDCount >= kNxMailFilter_CIDCapacity)
        return true;  // a mail that names more parts keeps the first ones
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    char* copy = static_cast<char*>(tova_std_memory_alloc(value.len + 1));
    if (!copy)
        return false;
    std::memcpy(copy, value.s, size_t(value.len));
    copy[value.len] = 0;
    // The count grows only once the copy exists, so Finalize can free exactly the first fCIDCount
    // entries.
    filter->fCIDs[filter->fCIDCount++] = copy;
    return true;
}

// Elements whose content keeps its own white space and line breaks.
bool KeepsWhiteSpace(const char* name)
{
    // Lower-case words and a plain strcmp are enough, because FillRecord passes the name it has
    // already lowered.
    static constexpr const char* kNames[] = {"pre", "xmp", "listing", "plaintext", "textarea"};
    for (const char* keeps : kNames)
        if (std::strcmp(name, keeps) == 0)
            return true;
    return false;
}

// Elements that have no content and so no end tag. Were they pushed by Open, a br inside a pre
// would become the innermost element and the rest of the pre would lose its white space.
bool IsVoid(const TTextSlice& name)
{
    static constexpr const char* kNames[] = {"br", "hr", "img", "input", "meta", "link", "area", "base",
                                             "col", "param", "wbr", "embed", "source", "basefont", "isindex"};
    for (const char* empty : kNames)
        if (NameIs(name, empty))
            return true;
    return false;
}

// Whether the innermost open element keeps its own white space.
bool InWhiteSpaceElement(const TNxMailFilter* filter)
{
    return filter->fOpenCount > 0 && filter->fOpen[filter->fOpenCount - 1].fKind == kNxMailElement_KeepsWhiteSpace;
}

// The element's token as the variant's entry names it, -1 for a name the
// tables lack.
int32_t Token(const TNxMailFilter* filter, const TTextSlice& name)
{
    const auto* info = name.s ? static_cast<const THTMLElementInfo*>(filter->fEntry->fElementLookup(name.s, name.len))
                              : nullptr;
    return info ? info->fToken.fID : -1;
}

void FillRecord(const TNxMailFilter* filter, const TTextSlice& name, TNxMailElement* record)
{
    // Zeroing also supplies the NUL after fName, since the loop below stops one byte short of the
    // room: 320 - 4 * 9 = 284 bytes, so at most 283 characters are kept.
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->fToken = Token(filter, name);
    record->fLength = name.len;
    // The uint8_t cast is required: tolower is undefined for negative values other than EOF, which
    // bytes above 0x7F would give where char is signed.
    for (int32_t i = 0; i < name.len && i < kNxMailFilter_NameRoom - 1; ++i)
        record->fName[i] = char(std::tolower(uint8_t(name.s[i])));
    record->fKind = KeepsWhiteSpace(record->fName) ? kNxMailElement_KeepsWhiteSpace : 0;
}

// What the parser's attribute procedure leaves: the attributes marked as
// consumed, so that nothing else reads them.
void ConsumeAttributes(TNxMailElement* record)
{
    for (int32_t i = 0; i < 3; ++i)
        record->fAttrFlags[i] |= kNxMailAttr_Consumed;
    record->fAttrFlags[5] |= kNxMailAttr_ConsumedLast;
}

// Pushes a copy of fCurrent, so StartTag has to fill that record first.
void Open(TNxMailFilter* filter, const TXXMLToken* token)
{
    if (token->fBase.fType == TOVA_XXML_TOKEN_EMPTY_TAG || IsVoid(token->fName))
        return;
    // Deeper elements than the filter follows count as none of its kinds.
    if (filter->fOpenCount >= kNxMailFilter_OpenDepth)
        return;
    filter->fOpen[filter->fOpenCount++] = filter->fCurrent;
}

// A name the tables know matches by token; another on the part kept and its
// length.
bool Matches(const TNxMailElement& open, int32_t token, const TTextSlice& name)
{
    // If either side has a token, tokens decide; a known name against an unknown one compares with
    // -1 and fails.
    if (open.fToken >= 0 || token >= 0)
        return open.fToken == token;
    // Only the kept part can be compared. The length test before strncasecmp ensures that the name
    // has at least that many bytes.
    const int32_t kept = open.fLength < kNxMailFilter_NameRoom - 1 ? open.fLength : kNxMailFilter_NameRoom - 1;
    return name.s && name.len == open.fLength && strncasecmp(name.s, open.fName, size_t(kept)) == 0;
}

// An end tag closes the nearest open element of its name and those inside it.
void Close(TNxMailFilter* filter, int32_t token, const TTextSlice& name)
{
    // With pre, b and i open, an end tag for b sets the count to 1 and pre is innermost again. An
    // end tag that matches nothing leaves the stack as it is.
    for (int32_t i = filter->fOpenCount - 1; i >= 0; --i) {
        if (Matches(filter->fOpen[i], token, name)) {
            filter->fOpenCount = i;
            return;
        }
    }
}

// Looks at the next token without taking it, so the reader still delivers it to HandleToken
// afterwards. When no token can be peeked the answer is false and AddText keeps the line break.
bool EndTagFollows(TNxMailFilter* filter)
{
    TXXMLToken next{};
    return XXMLTokenizer_PeekToken(&filter->fTokenizer.fBase, &filter->fInput, &next) &&
           next.fBase.fType == TOVA_XXML_TOKEN_END_TAG;
}

// Text inside an element that keeps its white space goes in as written, but
// a line break right before an end tag belongs to the end tag's line; one
// before anything else is a line of the text.
bool AddText(TNxMailFilter* filter, const char* bytes, int32_t length)
{
    if ((filter->fOptions & kNxMailFilter_InTitle) || !InWhiteSpaceElement(filter))
        return AddCharacters(filter, bytes, length);
    // The order of the tests counts: the length guards the index, and the tokenizer is asked to
    // look ahead only when the text really ends in a line break.
    if (length < 1 || (bytes[length - 1] != '\r' && bytes[length - 1] != '\n') || !EndTagFollows(filter))
        return Verbatim(filter, bytes, length);
    // One line break at most is dropped, with CR LF counting as one: "a\r\n" becomes "a", and
    // "a\n\n" becomes "a\n".
    if (length >= 2 && bytes[length - 2] == '\r' && bytes[length - 1] == '\n')
        length -= 2;
    else if (length >= 1 && (bytes[length - 1] == '\r' || bytes[length - 1] == '\n'))
        length -= 1;
    return Verbatim(filter, bytes, length);
}

// The record must be complete before Open copies it. Marking its attributes consumed does not hide
// them from the code below, which looks them up in the token.
bool StartTag(TNxMailFilter* filter, const TXXMLToken* token)
{
    FillRecord(filter, token->fName, &filter->fCurrent);
    ConsumeAttributes(&filter->fCurrent);
    Open(filter, token);
    const int32_t element = filter->fCurrent.fToken;
    if (element == TOVA_HTML_TAG_TITLE) {
        // A title tag inside an open title changes nothing; the text goes on into the same title.
        if (filter->fOptions & kNxMailFilter_InTitle)
            return true;
        // A title text that exists, even an empty one, means the first title has been read. The
        // new one is skipped up to its end tag.
        if (filter->fTitle.fText) {
            filter->fSkipping = true;
            return true;
        }
        filter->fOptions |= kNxMailFilter_InTitle;
        // Appending nothing creates the empty string, so an empty first title is reported as ""
        // rather than as missing, and a later title is still recognised as the second.
        return Append(&filter->fTitle, "", 0);
    }
    // The element was already opened above, so the stack keeps pace with the end tags even in a
    // skipped title.
    if (filter->fSkipping)
        return true;
    TTextSlice value{};
    switch (element) {
    case TOVA_HTML_TAG_BODY:
        // The first body tag that has a background wins; later ones are ignored.
        if (filter->fBackground || !XXMLTokenizer_FindAttribute(token, "background", &value))
            return true;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
            filter->fBackground = static_cast<char*>(tova_std_memory_alloc(value.len + 1));
        }
        if (!filter->fBackground)
            return false;
        std::memcpy(filter->fBackground, value.s, size_t(value.len));
        filter->fBackground[value.len] = 0;
        return true;
    case TOVA_HTML_TAG_BR:
    case TOVA_HTML_TAG_HR:
        // Inside an element that keeps its white space the tag adds nothing; elsewhere it writes
        // one line break past the folding.
        return InWhiteSpaceElement(filter) || Verbatim(filter, "\r\n", 2);
    case TOVA_HTML_TAG_IMG:
    case TOVA_HTML_TAG_OBJECT: {
        const bool label = filter->fOptions & kNxMailFilter_LabelImages;
        // The lengths go with the strings: the label is two Shift_JIS characters of two bytes
        // each, the line break two bytes.
        if (!Verbatim(filter, label ? kImageLabel : "\r\n", label ? 4 : 2))
            return false;
        const char* source = element == TOVA_HTML_TAG_IMG ? "src" : "data";
        // An element without the attribute is no error; its label or line break has already been
        // written.
        return !XXMLTokenizer_FindAttribute(token, source, &value) || AddCID(filter, value);
    }
    default:
        return true;
    }
}

bool EndTag(TNxMailFilter* filter, const TXXMLToken* token)
{
    const int32_t element = Token(filter, token->fName);
    // Closing comes before the title and skipping tests, so that elements opened in a skipped
    // title are closed too.
    Close(filter, element, token->fName);
    if (element == TOVA_HTML_TAG_TITLE) {
        // The end of a skipped title ends only the skipping; the first title is already complete.
        if (filter->fSkipping)
            filter->fSkipping = false;
        else
            filter->fOptions &= ~kNxMailFilter_InTitle;
        return true;
    }
    if (filter->fSkipping)
        return true;
    // The break is written at the end tag alone: "<div>a</div>b" gives "a\r\nb".
    if (element == TOVA_HTML_TAG_DIV || element == TOVA_HTML_TAG_MARQUEE)
        return Verbatim(filter, "\r\n", 2);
    return true;
}

// Tries three ways in turn: the build's own procedure, a plain ASCII character, and last the
// reference as written. For "#33440" (0x82A0) the procedure gives the two bytes 82 A0; "&amp;"
// resolves to 0x26 and is added as "&".
bool Reference(TNxMailFilter* filter, const TXXMLToken* token)
{
    if (filter->fNumericCharRef) {
        uint8_t code[2];
        const int32_t n = filter->fNumericCharRef(filter, code, token->fName.s, token->fName.len);
        if (n > 0)
            return AddCharacters(filter, reinterpret_cast<const char*>(code), n);
    }
    uint32_t value = 0;
    // Below 0x80 one byte is the whole character. Zero is left out, as it would be a NUL in the
    // text.
    if (XXMLTokenizer_ResolveReference(token->fName.s, token->fName.len, tova_false, &value) && value > 0 && value < 0x80) {
        const char c = char(value);
        return AddCharacters(filter, &c, 1);
    }
    // A character this text cannot hold stays as it was written.
    return AddCharacters(filter, token->fBase.fWhole.s, token->fBase.fWhole.len);
}

// The reader calls this for the tokens it parses. A false result from a helper means no memory; it
// is kept in fFailed for Run and also returned, as NOMEM, to the reader.
int32_t HandleToken(TReaderHandler* handler, TReaderToken* base, void*)
{
    // The cast holds because fBase is the first member of TNxMailFilterHandler, and InitializeFor
    // registered that very member.
    TNxMailFilter* filter = reinterpret_cast<TNxMailFilterHandler*>(handler)->fFilter;
    const auto* token = reinterpret_cast<const TXXMLToken*>(base);
    bool ok = true;
    switch (base->fType) {
    case TOVA_XXML_TOKEN_START_TAG:
    case TOVA_XXML_TOKEN_EMPTY_TAG:
        ok = StartTag(filter, token);
        break;
    case TOVA_XXML_TOKEN_END_TAG:
        ok = EndTag(filter, token);
        break;
    case TOVA_XXML_TOKEN_TEXT: {
        // Scripts and styles are no text of the mail.
        const char* raw = filter->fTokenizer.fRawName;
        if (!filter->fSkipping && !(raw && (std::strcmp(raw, "script") == 0 || std::strcmp(raw, "style") == 0)))
            ok = AddText(filter, token->fName.s, token->fName.len);
        break;
    }
    case TOVA_XXML_TOKEN_REFERENCE:
        ok = filter->fSkipping || Reference(filter, token);
        break;
    default:
        break;
    }
    if (!ok)
        filter->fFailed = true;
    return ok ? TOVA_HANDLER_OK : TOVA_HANDLER_NOMEM;
}

bool Finished(const TNxMailFilter* filter) { return filter->fState == kNxMailFilter_Finished; }

}  // namespace

namespace {

// Shared set-up of both variants; 1 on success, 0 on failure. The zeroing comes first, since it is
// what makes the state NotStarted and the texts, lists and options empty.
int32_t InitializeFor(TNxMailFilter* filter, int32_t dialect)
{
    std::memset(static_cast<void*>(filter), 0, sizeof *filter);
    if (Kernel_Generation().fMailFilterShiftJISRefs)
        filter->fNumericCharRef = TNxMailFilter_NumericCharRef;
    // The filter names elements as the kernel's HTML tables do, through the
    // variant's own entry.
    TxxMLSchema_Initialize(&filter->fSchema);
    TxxMLSchemaEntry entry;
    TxxMLSchemaEntry_Init(&entry, dialect, TOVA_xxML_HTML, HTMLSchema_ElementLookup, HTMLSchema_AttrLookup, nullptr, nullptr);
    const bool registered = TxxMLSchema_RegisterEntry(&filter->fSchema, &entry) != nullptr;
    TOVA_ASSERT(registered);
    filter->fEntry = TxxMLSchema_FindEntry(&filter->fSchema, nullptr, dialect, TOVA_xxMLSCHEMA_FIND_KEY);
    if (!registered || !filter->fEntry)
        return 0;
    HTMLTokenizer_Initialize(&filter->fTokenizerClass);
    if (!TTokenizer_Init(&filter->fTokenizer.fBase, &filter->fTokenizerClass.fBase)) {
        // The tokenizer class was already initialized, so it is undone before giving up.
        HTMLTokenizer_Finalize(&filter->fTokenizerClass);
        return 0;
    }
    filter->fTokenizer.fRawDetect = 1;
    TReaderHandlerClass_Init(&filter->fHandlerClass, HandleToken);
    TReaderHandler_Init(&filter->fHandler.fBase, &filter->fHandlerClass);
    // The filter now holds its own address, and the reader below receives addresses of its
    // members. An initialized filter must therefore not be copied or moved.
    filter->fHandler.fFilter = filter;
    TReader_Init(&filter->fReader, &filter->fTokenizer.fBase, &filter->fHandler.fBase, nullptr);
    return 1;
}

}  // namespace

int32_t TNxMailFilter_NumericCharRef(TNxMailFilter*, uint8_t* out, const char* text, int32_t length)
{
    // Decimal only: a hexadecimal reference is the filter's to write.
    const int32_t value = TBrowser_BREK2_DecimalReference(text, length);
    // A negative value, for text that is no decimal reference, gives 0 bytes and sends Reference
    // on to its next way.
    return value < 0 ? 0 : tova_put_char_code(out, TBrowser_BREK2_ShiftJISReference(value));
}

int32_t TNxMailFilter_Initialize(TNxMailFilter* filter) { return InitializeFor(filter, kNxMailFilter_MailDialect); }

int32_t TNxMailFilter_InitializeEx(TNxMailFilter* filter) { return InitializeFor(filter, kNxMailFilter_PageDialect); }

// Frees what the run gathered, so pointers obtained from the getters end here. The reader is
// tidied before the tokenizer it uses, and the tokenizer before its class.
void TNxMailFilter_Finalize(TNxMailFilter* filter)
{
    for (int32_t i = 0; i < filter->fCIDCount; ++i)
        tova_std_memory_free(filter->fCIDs[i]);
    if (filter->fBackground)
        tova_std_memory_free(filter->fBackground);
    Release(&filter->fTitle);
    Release(&filter->fText);
    if (filter->fInputSet)
        TReaderInput_Finalize(&filter->fInput);
    TReader_Tidy(&filter->fReader);
    TTokenizer_Tidy(&filter->fTokenizer.fBase);
    HTMLTokenizer_Finalize(&filter->fTokenizerClass);
    std::memset(static_cast<void*>(filter), 0, sizeof *filter);
}

// Call it after initialization, which clears the options, and before the run, since a tag already
// handled keeps its line break.
void TNxMailFilter_SetLabelImages(TNxMailFilter* filter) { filter->fOptions |= kNxMailFilter_LabelImages; }

int32_t TNxMailFilter_Put(TNxMailFilter* filter, const char* body, int32_t length)
{
    // A second Put replaces the input, so the previous one is finalized first.
    if (filter->fInputSet)
        TReaderInput_Finalize(&filter->fInput);
    // A nil body or a length of zero or less becomes an empty input.
    TReaderInput_Initialize(&filter->fInput, body ? body : "", body && length > 0 ? length : 0, -1, tova_true);
    filter->fInputSet = tova_true;
    filter->fVerbatim = false;
    filter->fOpenCount = 0;
    // This also takes a finished filter out of that state, so the getters report nothing until Run
    // has finished again.
    filter->fState = kNxMailFilter_DataGiven;
    return 1;
}

// One step of the parse, to be repeated while it returns -2. Before any Put it returns -2 as well,
// so a loop must begin with Put. Once finished or failed, further calls repeat the same result.
int32_t TNxMailFilter_Run(TNxMailFilter* filter)
{
    switch (filter->fState) {
    case kNxMailFilter_NotStarted: return -2;
    case kNxMailFilter_Finished: return 0;
    case kNxMailFilter_Failed: return -1;
    default: break;
    }
    const int32_t result = TReader_Parse(&filter->fReader, &filter->fInput, kNxMailFilter_ParseLimit);
    // A failure inside a handler outranks the reader's result: with fFailed set, neither CONTINUE
    // nor DONE counts, and the state becomes Failed.
    if (result == TOVA_READER_CONTINUE && !filter->fFailed)
        return -2;
    filter->fState = result == TOVA_READER_DONE && !filter->fFailed ? kNxMailFilter_Finished : kNxMailFilter_Failed;
    return filter->fState == kNxMailFilter_Finished ? 0 : -1;
}

int32_t TNxMailFilter_GetTitle(TNxMailFilter* filter, const char** text)
{
    if (!Finished(filter))
        return -1;
    // An empty title is still a title and returns 0. On an error the caller's pointer is left
    // untouched.
    if (!filter->fTitle.fText)
        return -5;
    *text = filter->fTitle.fText;
    return 0;
}

const char* TNxMailFilter_GetText(const TNxMailFilter* filter) { return Finished(filter) ? filter->fText.fText : nullptr; }

int32_t TNxMailFilter_CIDCount(const TNxMailFilter* filter) { return Finished(filter) ? filter->fCIDCount : -1; }

const char* TNxMailFilter_NthCID(const TNxMailFilter* filter, int32_t n)
{
    return Finished(filter) && n >= 0 && n < filter->fCIDCount ? filter->fCIDs[n] : nullptr;
}

int32_t TNxMailFilter_GetBackground(TNxMailFilter* filter, const char** text)
{
    // Unlike GetTitle, which returns -1 for both, this tells a failed run from one not yet
    // finished.
    if (filter->fState == kNxMailFilter_Failed)
        return -1;
    if (!Finished(filter))
        return -2;
    if (!filter->fBackground)
        return -5;
    *text = filter->fBackground;
    return 0;
}
