// Content parser: dispatch over the class record and the common operations.
#include "tova/libwww/netdoc/tova_contentparser.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

// Routes a parser's operations to the optional procedures of its class record and keeps the state
// around them: character set, sniffer, formatter and content reader. Bind or Rebind stores the
// class, prepares the sniffer, opens the reader and runs the class's start procedure. SniffCharSet
// then settles a character set, and Parse copies it to the outline, passes the bytes to the class
// and advances the outline's source offset. Suspend gives up the reader and sniffer but keeps the
// class for a later Rebind, while Unbind takes the whole binding down.
void TContentParserClass_Init(TContentParserClass* cls, void* url_module, const TCDataFormatterClass* formatter_class,
                              const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                              int32_t* time_slice_pref)
{
    // Null marks a procedure the parser kind does not supply, and the dispatchers test for it. A
    // kind must fill in its own procedures after this call, since they would be wiped here.
    memset(cls, 0, sizeof(*cls));
    cls->fURLModule = url_module;
    cls->fFormatterClass = formatter_class;
    cls->fSnifferConfig = sniffer_config;
    cls->fSchema = schema;
    cls->fTimeSlicePref = time_slice_pref;
}

int32_t TContentParser_Progress(TContentParser* self)
{
    // A class without the procedure reports 0 here, while Rewind, BeginRange and ScriptSource
    // answer TOVA_E_GENERIC in the same case.
    return self->fClass && self->fClass->fProgress ? self->fClass->fProgress(self) : 0;
}

void TContentParser_Stop(TContentParser* self)
{
    if (self->fClass && self->fClass->fStop)
        self->fClass->fStop(self);
}

int32_t TContentParser_Rewind(TContentParser* self)
{
    return self->fClass && self->fClass->fRewind ? self->fClass->fRewind(self) : TOVA_E_GENERIC;
}

int32_t TContentParser_BeginRange(TContentParser* self, tova_pix parent, uint32_t flags)
{
    return self->fClass && self->fClass->fBeginRange ? self->fClass->fBeginRange(self, parent, flags)
                                                     : TOVA_E_GENERIC;
}

void TContentParser_EndRange(TContentParser* self, int32_t result, tova_pix* out_last)
{
    // Without a class procedure `out_last` is not written, so the caller has to give it a value
    // beforehand.
    if (self->fClass && self->fClass->fEndRange)
        self->fClass->fEndRange(self, result, out_last);
}

int32_t TContentParser_ScriptSource(TContentParser* self, void* script, TString* out_text, void** out_thread)
{
    return self->fClass && self->fClass->fScriptSource ? self->fClass->fScriptSource(self, script, out_text, out_thread)
                                                       : TOVA_E_GENERIC;
}

TBrowser* TContentParser_Browser(const TContentParser* self)
{
    const auto* doc = static_cast<const TNetDoc*>(self->fNetDoc);
    return doc && doc->fClass ? doc->fClass->fBrowser : nullptr;
}

int32_t TContentParser_SourceOffset(TContentParser* self, const char* at)
{
    // Offsets exist just for the parser's own content: external input, a missing start or outline,
    // and a position before the start give -1. With an outline offset of 1000 and `at` 24 bytes
    // past the start the result is 1024. Parse moves the outline offset on after the class
    // returns, so the sum fits positions asked for during that call.
    if (self->fExternalParsingContents != 0 || self->fInternalStart == nullptr || at < self->fInternalStart ||
        self->fOutline == nullptr)
        return -1;
    return self->fOutline->fSourceOffset + int32_t(at - self->fInternalStart);
}

namespace {

// Character sets the sniffer read from the data itself, or was told to use: a
// charset named later in the document does not override them.
bool SnifferFixedCharSet(const TContentSniffer* sniffer)
{
    switch (sniffer->fCharSetSource) {
    case TOVA_SNIFFER_CS_EXPLICIT:
    case TOVA_SNIFFER_CS_FORCED:
    case TOVA_SNIFFER_CS_BOM:
    case TOVA_SNIFFER_CS_DECLARED:
    case TOVA_SNIFFER_CS_UNICODE:
        return true;
    default:
        // An explicit set recorded in the sniffer counts as fixed even when the decision is
        // credited to another source.
        return sniffer->fExplicitCharSet >= 0;
    }
}

// Sniffs the content afresh with `charset` as its declared character set: true when
// the decision is that set. A content that cannot be examined yet confirms nothing.
bool SnifferConfirms(TContentParser* self, int32_t charset)
{
    if (self->fContent == nullptr || self->fClass == nullptr)
        return false;
    // A separate sniffer does the trial, so the decision and source held in the parser's own
    // sniffer stay as they were.
    TContentSniffer fresh;
    TContentSniffer_Start(&fresh, self->fClass->fSnifferConfig, self->fContent, nullptr);
    TContentSniffer_CheckContentType(&fresh);
    fresh.fDeclaredCharSet = charset;
    fresh.fFlag |= TOVA_SNIFFER_SKIPDECL;
    // A progress result other than 1 means no decision was reached, and that counts as a refusal.
    // The outcome is saved first because the sniffer is reset on both paths.
    const bool confirmed = TContentSniffer_Progress(&fresh) == 1 && fresh.fCharSet == charset;
    TContentSniffer_Reset(&fresh);
    return confirmed;
}

}  // namespace

// True means the set was replaced. While no set is chosen yet, whatever is named is taken
// unchecked, except -1; after that a new set must get past the fixed sources, the language
// comparison and a fresh sniff.
tova_bool TContentParser_ChangeCharSet(TContentParser* self, int32_t charset)
{
    if (charset == -1)
        return tova_false;
    const int32_t current = self->fCharSetState.fCharSet;
    if (current >= 0) {
        if (SnifferFixedCharSet(&self->fSniffer) || charset == current)
            return tova_false;
        // A set of the same language group as the current one is not worth a switch. A negative
        // group is no match, so two sets without a group go on to the sniffer instead of being
        // taken for equal.
        const int32_t langset = CharSetInfo_GetLangSet(charset);
        if (langset >= 0 && langset == CharSetInfo_GetLangSet(current))
            return tova_false;
        if (!SnifferConfirms(self, charset))
            return tova_false;
    }
    TCharSetState_SetCharSet(&self->fCharSetState, charset);
    return tova_true;
}

void TContentParser_SetCharSetState(TContentParser* self, const TCharSetState* state)
{
    // Replaces the whole state by assignment and applies none of the checks of ChangeCharSet.
    self->fCharSetState = *state;
}

const TxxMLInfo* TContentParser_MLInfo(TContentParser* self, int32_t ml)
{
    if (!self->fClass || !self->fClass->fSchema)
        return nullptr;
    return TxxMLSchema_Info(self->fClass->fSchema, ml);
}

tova_bool TContentParser_DetectML(TContentParser* self, const char* text, int32_t length, tova_bool by_namespace,
                                  const TxxMLInfo** out_info)
{
    *out_info = nullptr;
    if (!self->fClass || !self->fClass->fSchema)
        return tova_false;
    const int32_t ml = TxxMLSchema_DetectML(self->fClass->fSchema, text, length, by_namespace);
    *out_info = TxxMLSchema_Info(self->fClass->fSchema, ml);
    // The return value tells whether a language was recognised. `out_info` does not, because the
    // schema is asked for the info even when the language is TOVA_xxML_UNKNOWN.
    return ml != TOVA_xxML_UNKNOWN ? tova_true : tova_false;
}

int32_t TContentParser_CreateElement(TContentParser* self, const char* name, int32_t length, uint32_t flags,
                                     tova_pix* out_item)
{
    *out_item = tova_pix_nil;
    if (!self->fClass || !self->fClass->fCreateElement || name == nullptr || length <= 0)
        return TOVA_E_INVAL;
    // Plain char may be signed: the byte 0xC3 would then be -61, index before the table and fail
    // the test for 0x80 and above. As uint8_t it is 195 and passes as the start of a non-ASCII
    // name.
    const uint8_t first = uint8_t(name[0]);
    const bool starts_name = (tova_ctype_table[first] & 0x3) != 0 || first == ':' || first == '_' || first >= 0x80;
    if (!starts_name)
        return TOVA_E_INVAL;
    // Only the first byte has been checked at this point; the rest of the name is left to the
    // class.
    return self->fClass->fCreateElement(self, name, length, flags, out_item);
}

void TContentParser_SetOutputMode(TContentParser* self, int32_t mode, int32_t default_mode)
{
    // Mode 0 asks for the default, so mode 0 with default 2 ends in case 2. The replacement has to
    // precede the switch, which has no case for 0.
    if (mode == 0)
        mode = default_mode;
    TPageOutline* outline = self->fOutline;
    if (!outline)
        return;
    switch (mode) {
    case 1:
        TPageOutline_SetDocMode(outline, tova_false, tova_true);
        break;
    case 2:
        TPageOutline_SetDocMode(outline, tova_false, tova_false);
        break;
    case 3:
        TPageOutline_SetDocMode(outline, tova_true, tova_false);
        break;
    default:
        // A mode outside 1 to 3, including 0 with a default of 0, leaves the outline's mode as it
        // was.
        TOVA_ASSERT(mode >= 1 && mode <= 3);
        break;
    }
}

tova_bool TContentParser_SniffCharSet(TContentParser* self, tova_bool exhausted)
{
    // A set already chosen wins, and the sniffer is not run at all.
    if (self->fCharSetState.fCharSet >= 0)
        return tova_true;
    TContentSniffer* sniffer = &self->fSniffer;
    const bool done = TContentSniffer_Progress(sniffer) == 1;
    if (!done && !exhausted)
        return tova_false;
    // The sniffer reports into a state of its own, so that a negative result can be told apart
    // before the parser's state is touched.
    TCharSetState found;
    TCharSetState_Initialize(self->fClass ? self->fClass->fLangSetPref : nullptr, &found);
    TContentSniffer_Charset(sniffer, &found);
    // Only the set's number is carried over. With -1 found the parser gets Shift_JIS, so a true
    // result goes with a usable set, which ApplyCharSet relies on.
    TCharSetState_SetCharSet(&self->fCharSetState, found.fCharSet >= 0 ? found.fCharSet : int32_t(TOVA_CHARSET_SHIFT_JIS));
    return tova_true;
}

bool TContentParser_ArchetypeText(const TContentParser* self, int32_t source, const char** io_text, int32_t* io_length,
                                  char* stack, char** out_block)
{
    return ContentParser_ConvertText(TCharSetState_ArchCharSet(&self->fCharSetState), source, io_text, io_length,
                                     stack, out_block);
}


bool ContentParser_IsWideCharSet(int32_t charset)
{
    // UTF-8 is itself read as UTF-8, so the second test is what keeps it from being counted as
    // wide and converted.
    return CharSet_ReadAs(charset) == TOVA_CHARSET_UTF_8 && charset != TOVA_CHARSET_UTF_8;
}

void ContentParser_SkipByteOrderMark(int32_t charset, const char** io_text, int32_t* io_length, int32_t* io_offset)
{
    // The length test must come before memcmp, which reads three bytes. A 10-byte text at offset 0
    // becomes 7 bytes at offset 3, and the new offset keeps a second call from stripping again.
    // The same bytes further into the content are left alone.
    if (*io_offset == 0 && *io_length >= 3 && charset == TOVA_CHARSET_UTF_8 && memcmp(*io_text, "\xEF\xBB\xBF", 3) == 0) {
        *io_text += 3;
        *io_length -= 3;
        *io_offset = 3;
    }
}

void TContentParser_ApplyCharSet(TContentParser* self)
{
    TPageOutline* outline = self->fOutline;
    // The ready flag makes this a one-time step: once it is set, a later change of the parser's
    // character set no longer reaches the outline from here.
    if (!outline || (outline->fFlag & TOVA_OUTLINE_DOCTREEREADY))
        return;
    TOVA_ASSERT(self->fCharSetState.fCharSet >= 0);
    // Returning before the flag is set leaves the outline open to a later call, when a set has
    // been chosen.
    if (self->fCharSetState.fCharSet < 0)
        return;
    outline->fCharSet = self->fCharSetState.fCharSet;
    outline->fArchCharSet = TCharSetState_ArchCharSet(&self->fCharSetState);
    outline->fFlag |= TOVA_OUTLINE_DOCTREEREADY;
}

int32_t TContentParser_Parse(TContentParser* self, const char* data, int32_t length, const char* internal_start,
                             int32_t charset, tova_bool range, int32_t* out_consumed)
{
    // A consumed count of -1 sets this case apart from a class procedure that ran and took
    // nothing, which yields 0.
    if (!self->fClass || !self->fClass->fParse) {
        *out_consumed = -1;
        return TOVA_E_GENERIC;
    }
    // Input from outside the content has no place in the source, so neither the start pointer nor
    // the outline's offset is touched for it.
    const bool own_content = self->fExternalParsingContents == 0;
    if (own_content) {
        // A start outside the data would turn every later source offset into nonsense.
        TOVA_ASSERT(internal_start >= data && internal_start <= data + length);
        if (internal_start < data || internal_start > data + length)
            internal_start = data;
        self->fInternalStart = internal_start;
    }
    // A WBXML-encoded WML document names its own character set inside the encoding.
    const bool wbxml = self->fClass->fMIMEInfo != nullptr && self->fContentMIMEType != TOVA_MIMEID_WML &&
                       MIMEInfo_IDTestFlags(self->fClass->fMIMEInfo, self->fContentMIMEType, TOVA_MIMEFLAG_WML) != 0;
    // This comes before the class's procedure so that the class finds the outline's character sets
    // in place when it starts adding to the tree.
    if (self->fOutline && self->fOutline->fCharSet < 0 && self->fCharSetState.fCharSet >= 0 && !wbxml)
        TContentParser_ApplyCharSet(self);
    int32_t consumed = 0;
    const int32_t result = self->fClass->fParse(self, data, length, charset, range, &consumed);
    *out_consumed = consumed;
    if (own_content && self->fOutline) {
        // Bytes ahead of `internal_start` do not count towards the offset. With a start 10 bytes
        // into the data, 50 consumed bytes advance it by 40; 8 consumed bytes give -2 and leave it
        // unchanged. The advance happens whatever result the class returned.
        const int32_t beyond = consumed - int32_t(internal_start - data);
        if (beyond > 0)
            self->fOutline->fSourceOffset += beyond;
    }
    return result;
}

namespace {

const TxxMLSchemaEntry* EntryOf(TContentParser* self, const TxxMLInfo* owner)
{
    const TxxMLSchemaEntry* entry = nullptr;
    if (owner) {
        // The class's answer replaces the owner's entry even when it is null. The search then goes
        // on to the default entry, not back to the owner's.
        if (self->fClass && self->fClass->fMLInfo)
            entry = self->fClass->fMLInfo(self, owner->fxxMLID, owner->fEntry);
        else
            entry = owner->fEntry;
    }
    return entry ? entry : self->fDefaultMLInfo;
}

}  // namespace

const TxxMLSchemaEntry* TContentParser_NamingEntry(TContentParser* self, const TxxMLInfo* owner)
{
    return EntryOf(self, owner);
}

const void* TContentParser_ElementInfo(TContentParser* self, const TxxMLInfo* owner, const char* name, int32_t length)
{
    const TxxMLSchemaEntry* entry = EntryOf(self, owner);
    return entry && entry->fElementLookup ? entry->fElementLookup(name, length) : nullptr;
}

const void* TContentParser_AttributeInfo(TContentParser* self, const TxxMLInfo* owner, const char*, int32_t,
                                         const char* name, int32_t length)
{
    const TxxMLSchemaEntry* entry = EntryOf(self, owner);
    // The element name is accepted but not used: the lookup gets null and -2 in its place, so the
    // answer depends on the attribute name and the schema entry alone.
    return entry && entry->fAttrLookup ? entry->fAttrLookup(nullptr, -2, name, length) : nullptr;
}

// ---- Binding ---------------------------------------------------------------------------------
namespace {

void FormatterInit(TContentParser* self)
{
    TCDataFormatter_Init(&self->fFormatter, self->fClass ? self->fClass->fFormatterClass : nullptr, self);
}
void FormatterTidy(TContentParser* self) { TCDataFormatter_Tidy(&self->fFormatter); }

const TxxMLSchemaEntry* AskDefaultLanguage(TContentParser* self)
{
    // Reads the class from the instance, so Store must have run before. The result becomes the
    // entry that EntryOf falls back on.
    return self->fClass && self->fClass->fMLInfo ? self->fClass->fMLInfo(self, TOVA_xxML_DEFAULT, nullptr) : nullptr;
}

void Store(TContentParser* self, const TContentParserClass* cls, TContent* content, void* netdoc,
           TPageOutline* outline)
{
    self->fClass = cls;
    self->fContent = content;
    // The type is read once per binding, and Parse tests this copy. Without a content it is -1.
    self->fContentMIMEType = content ? TContent_ContentType(content) : -1;
    self->fNetDoc = netdoc;
    self->fOutline = outline;
}

// Opens the reader and starts the class; on failure the reader is closed again.
bool OpenAndStart(TContentParser* self, tova_bool restart)
{
    // The reader is given the addresses of the character set state and the sniffer, so both must
    // be set up before this call.
    if (!TContentReader_Open(&self->fContentReader, self->fContent, 0, 0, &self->fCharSetState, &self->fSniffer))
        return false;
    // A class without a start procedure counts as started. The reader is already open when the
    // procedure runs.
    if (self->fClass->fStart &&
        !self->fClass->fStart(self, self->fClass, self->fContent, self->fNetDoc, self->fOutline, restart)) {
        TContentReader_Close(&self->fContentReader);
        return false;
    }
    return true;
}

}  // namespace

tova_bool TContentParser_Bind(TContentParser* self, const TContentParserClass* cls, TContent* content, void* netdoc,
                              TPageOutline* outline)
{
    // Bind overwrites the earlier binding without closing a reader it may hold; an instance that
    // is still bound goes through Rebind, which does close it.
    Store(self, cls, content, netdoc, outline);
    self->fBindFlag = TOVA_CONTENTPARSER_BOUND;
    self->fDefaultMLInfo = nullptr;
    self->fExternalParsingContents = 0;
    self->fInternalStart = nullptr;
    // With a null class, Unbind below closes a reader that was never opened, so its fields must be
    // zero by then.
    memset(&self->fContentReader, 0, sizeof(self->fContentReader));
    TContentSniffer_Start(&self->fSniffer, cls ? cls->fSnifferConfig : nullptr, content, nullptr);
    TCharSetState_Initialize(cls ? cls->fLangSetPref : nullptr, &self->fCharSetState);
    FormatterInit(self);
    // The null class is caught only here, after sniffer, character set state and formatter are set
    // up, because Unbind takes down all three. The bound flag set above keeps Unbind from
    // returning early.
    if (cls == nullptr) {
        TContentParser_Unbind(self);
        return tova_false;
    }
    // Runs before the class is asked for its default language and before the reader opens, so both
    // see what this procedure prepared.
    if (cls->fPreStart)
        cls->fPreStart(self);
    self->fDefaultMLInfo = AskDefaultLanguage(self);
    if (OpenAndStart(self, tova_false))
        return tova_true;
    // The reader needs no closing here, as OpenAndStart leaves it closed on failure. The class's
    // unbind procedure does not run on this path.
    FormatterTidy(self);
    TCharSetState_Finalize(&self->fCharSetState);
    TContentSniffer_Reset(&self->fSniffer);
    self->fBindFlag = 0;
    self->fClass = nullptr;
    return tova_false;
}

tova_bool TContentParser_Rebind(TContentParser* self, const TContentParserClass* cls, TContent* content, void* netdoc,
                                TPageOutline* outline, tova_bool restart)
{
    // Must be read before Store overwrites the class pointer.
    const bool had_class = self->fClass != nullptr;
    // A reader still open from the earlier binding would be lost when it is opened again.
    if (self->fBindFlag == TOVA_CONTENTPARSER_BOUND)
        TContentReader_Close(&self->fContentReader);
    Store(self, cls, content, netdoc, outline);
    if (cls == nullptr) {
        TContentSniffer_Reset(&self->fSniffer);
        self->fBindFlag = 0;
        return tova_false;
    }
    // `restart` decides only how the sniffer is prepared; the class's start procedure is told of a
    // restart in either case. The character set state and formatter carry over from the earlier
    // binding.
    if (had_class && !restart)
        TContentSniffer_Restart(&self->fSniffer, cls->fSnifferConfig, content);
    else
        TContentSniffer_Start(&self->fSniffer, cls->fSnifferConfig, content, nullptr);
    self->fDefaultMLInfo = AskDefaultLanguage(self);
    if (!OpenAndStart(self, tova_true)) {
        TContentSniffer_Reset(&self->fSniffer);
        self->fBindFlag = 0;
        self->fClass = nullptr;
        return tova_false;
    }
    // Plain assignment also clears the suspended flag.
    self->fBindFlag = TOVA_CONTENTPARSER_BOUND;
    return tova_true;
}

void TContentParser_Unbind(TContentParser* self)
{
    // Makes a second call harmless: the first one leaves both the flag and the class cleared.
    if (self->fBindFlag == 0 && self->fClass == nullptr)
        return;
    // Suspend has already closed the reader and reset the sniffer, so these two steps are skipped
    // for a suspended parser. The character set state and formatter outlive a suspension and are
    // released either way.
    const bool suspended = (self->fBindFlag & TOVA_CONTENTPARSER_SUSPENDED) != 0;
    if (self->fClass && self->fClass->fUnbind)
        self->fClass->fUnbind(self);
    if (!suspended)
        TContentReader_Close(&self->fContentReader);
    TCharSetState_Finalize(&self->fCharSetState);
    FormatterTidy(self);
    if (!suspended)
        TContentSniffer_Reset(&self->fSniffer);
    self->fBindFlag = 0;
    self->fClass = nullptr;
}

void TContentParser_Suspend(TContentParser* self)
{
    if (!(self->fBindFlag & TOVA_CONTENTPARSER_BOUND))
        return;
    // The reader is closed before the class hears of the suspension, so its procedure cannot count
    // on reading more input. The class pointer stays for Rebind or Unbind.
    TContentReader_Close(&self->fContentReader);
    TContentSniffer_Reset(&self->fSniffer);
    if (self->fClass && self->fClass->fSuspend)
        self->fClass->fSuspend(self);
    self->fBindFlag = (self->fBindFlag & ~uint32_t(TOVA_CONTENTPARSER_BOUND)) | TOVA_CONTENTPARSER_SUSPENDED;
}

tova_bool TContentParser_InsertInput(TContentParser* self, const char* text, int32_t length)
{
    // The reader is open only while the parser is bound, so a suspended or unbound parser refuses
    // the text.
    if (!(self->fBindFlag & TOVA_CONTENTPARSER_BOUND))
        return tova_false;
    return TContentReader_Insert(&self->fContentReader, text, length);
}

// ---- Character data --------------------------------------------------------------------------
namespace {

uint32_t ContextFlags(const TCDataFormatter* formatter, int32_t context)
{
    // The context picks the flags handed to the formatter and must lie from 0 to
    // TOVA_CDATA_CONTEXT_COUNT - 1.
    TOVA_ASSERT(context >= 0 && context < TOVA_CDATA_CONTEXT_COUNT);
    return TCDataFormatter_ContextFlags(formatter, context);
}

}  // namespace

int32_t TContentParser_FormatChar(TContentParser* self, char* out, uint32_t code, int32_t charset, int32_t context)
{
    return TCDataFormatter_FormatChar(&self->fFormatter, out, code, charset, ContextFlags(&self->fFormatter, context));
}

int32_t TContentParser_FormatReference(TContentParser* self, char* out, const char* name, int32_t length,
                                       tova_bool terminated, int32_t charset, int32_t context)
{
    return TCDataFormatter_FormatReference(&self->fFormatter, out, name, length, terminated, charset,
                                           ContextFlags(&self->fFormatter, context));
}

int32_t TContentParser_FormatText(TContentParser* self, char* out, const char* text, int32_t length,
                                  int32_t text_charset, int32_t charset, int32_t context)
{
    return TCDataFormatter_FormatText(&self->fFormatter, out, text, length, text_charset, charset,
                                      ContextFlags(&self->fFormatter, context));
}

int32_t TContentParser_FormatTextWith(const TCDataFormatterClass* cls, char* out, const char* text, int32_t length,
                                      int32_t text_charset, int32_t charset, int32_t context)
{
    TCDataFormatter formatter;
    TCDataFormatter_Init(&formatter, cls, nullptr);
    // The result is kept so that the temporary formatter, which has no parser behind it, can be
    // tidied before returning.
    const int32_t result =
        TCDataFormatter_FormatText(&formatter, out, text, length, text_charset, charset, ContextFlags(&formatter, context));
    TCDataFormatter_Tidy(&formatter);
    return result;
}
