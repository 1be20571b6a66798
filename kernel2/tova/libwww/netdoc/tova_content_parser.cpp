// Content parsers, the pane's document holder and the history's state objects.
#include "tova/libwww/netdoc/tova_content_parser.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {

// ---- Classes ---------------------------------------------------------------------------

void ContentParserClass_Setup(TContentParserClass* cls, int32_t value1, int32_t value2, const TXXMLLanguage* ml_entry,
                              TXXMLSchema* registry)
{
    *cls = TContentParserClass{};
    // A null ml_entry leaves the class with flags 0 and no name. The assignment above has cleared
    // the procedures too, so a caller sets those after this call, not before it.
    cls->fLanguageFlags = ml_entry ? ml_entry->fFlags : 0;
    cls->fLanguageName = ml_entry ? ml_entry->fName : nullptr;
    cls->fValue1 = value1;
    cls->fValue2 = value2;
    cls->fLanguage = ml_entry;
    cls->fRegistry = registry;
}

// ---- Instances -------------------------------------------------------------------------

void TContentParser_End(TContentParser* parser)
{
    // The class's fEnd runs while the reader and the guesser are still intact, so it can use them;
    // TContentParser_Reset has the opposite order.
    if (parser->fClass && parser->fClass->fEnd)
        parser->fClass->fEnd(parser);
    TContentReader_Finalize(&parser->fReader);
    TContentGuess_Finalize(&parser->fGuesser);
    // Without a class, a later Step or Write returns 0, Stop does nothing, CreateElement gives
    // TOVA_E_INVAL, and a second End does not run fEnd again.
    parser->fClass = nullptr;
}

void TContentParser_Reset(TContentParser* parser)
{
    // Both are finalized before fReset so that whatever the class's procedure sets up in them anew
    // is not undone here. fClass stays, unlike in TContentParser_End.
    TContentReader_Finalize(&parser->fReader);
    TContentGuess_Finalize(&parser->fGuesser);
    if (parser->fClass && parser->fClass->fReset)
        parser->fClass->fReset(parser);
}

int32_t TContentParser_Step(TContentParser* parser)
{
    // A missing class or procedure gives 0, the same value as a step with more to do.
    return parser->fClass && parser->fClass->fStep ? parser->fClass->fStep(parser) : 0;
}

void TContentParser_Stop(TContentParser* parser)
{
    if (parser->fClass && parser->fClass->fStop)
        parser->fClass->fStop(parser);
}

int32_t TContentParser_CreateElement(TContentParser* parser, const char* name, int32_t length, int32_t flags,
                                     tova_pix* out_item)
{
    // out_item is not written on this path, so look at the result before reading it.
    if (!parser->fClass || !parser->fClass->fCreateElement)
        return TOVA_E_INVAL;
    return parser->fClass->fCreateElement(parser, name, length, flags, out_item);
}

void TContentParser_SetInputSettings(TContentParser* parser, const TCharSetContext* settings)
{
    parser->fCharSetState = *settings;
}

namespace {

// The outline's declared set becomes the parser's, its internal one that
// set's language-set default.
void SetOutlineCharSets(TContentParser* parser)
{
    // fCurrent is -1 while the parser has no character set, so a set must have been chosen before
    // this runs; the asserts below check that.
    const int32_t charset = parser->fCharSetState.fCurrent;
    const int32_t internal = CharSetInfo_LangSetDefault(&parser->fCharSetState);
    TOVA_ASSERT(charset >= 0);
    TOVA_ASSERT(internal >= 0);
    parser->fOutline->fDeclaredCharSet = charset;
    parser->fOutline->fCharSet = internal;
}

}  // namespace

void TContentParser_SetDocumentCharSets(TContentParser* parser)
{
    // The flag makes this take effect once for an outline: a second call ends here even if
    // fCurrent has changed since. The setup in TContentParser_Write leaves the flag clear, so a
    // call here can still replace the sets chosen there.
    if (!parser->fOutline || (parser->fOutline->fFlag & TOVA_OUTLINE_CHARSETS_SET))
        return;
    SetOutlineCharSets(parser);
    parser->fOutline->fFlag |= TOVA_OUTLINE_CHARSETS_SET;
}

int32_t TContentParser_Write(TContentParser* parser, const char* data, int32_t length, int32_t charset,
                             tova_bool eof)
{
    if (!parser->fClass)
        return 0;
    // A negative fCharSet marks an outline without its sets yet; they are filled in before the
    // class sees the bytes.
    if (parser->fOutline && parser->fOutline->fCharSet < 0)
        SetOutlineCharSets(parser);
    const int32_t result = parser->fClass->fWrite ? parser->fClass->fWrite(parser, data, length, charset, eof) : 0;
    // Errors are negative and must not move the position, and neither must script-written text,
    // which is not part of the content's own bytes. With fConsumed at 100 a result of 40 makes it
    // 140, but it stays 100 while fExternalParsingContents is 1.
    if (result > 0 && parser->fExternalParsingContents <= 0 && parser->fOutline)
        parser->fOutline->fConsumed += result;
    return result;
}

namespace {

// The guess of the content's bytes within the language set of `charset`,
// starting from that set: the set the bytes read as, -1 when no guess.
int32_t GuessFromCharSet(TContentParser* parser, int32_t charset)
{
    if (!parser->fContent)
        return -1;
    int32_t length = 0;
    const char* bytes = TContent_LockBytes(parser->fContent, &length);
    int32_t confidence = 0;
    const int32_t guess = bytes && length > 0 ? CharSet_Guess(CharSetInfo_GetLangSet(charset), bytes, length, tova_true,
                                                              &confidence)
                                              : -1;
    // Unlocked even when no bytes came back. The guess is a plain number, so it stays good after
    // this.
    TContent_UnlockBytes(parser->fContent);
    return guess;
}

}  // namespace

// A parser without a set takes the new one at once. Otherwise three tests must pass: the guesser
// has no explicit set or language set, the new set belongs to another language set than the
// current one, and a guess over the content's bytes gives exactly the set asked for. A refusal
// leaves fCharSetState as it was.
tova_bool TContentParser_ChangeCharSet(TContentParser* parser, int32_t charset)
{
    if (charset == -1)
        return tova_false;
    const int32_t current = parser->fCharSetState.fCurrent;
    if (current >= 0) {
        if (parser->fGuesser.fExplicitCharset != -1 || parser->fGuesser.fExplicitLangSet != -1)
            return tova_false;
        // Two different sets of one language set also end here, before the content is locked for a
        // guess.
        if (charset == current || CharSetInfo_GetLangSet(charset) == CharSetInfo_GetLangSet(current))
            return tova_false;
        // Without a content the guess is -1, and charset is known not to be -1 here, so the change
        // is refused.
        if (GuessFromCharSet(parser, charset) != charset)
            return tova_false;
    }
    TCharSetContext_SetCharSet(&parser->fCharSetState, charset);
    return tova_true;
}

namespace {

const TXXMLSchemaEntry* DictionaryNamed(TContentParser* parser, const char* dictionary_name)
{
    if (!dictionary_name)
        return parser->fDictionary;
    TXXMLSchema* registry = parser->fClass ? parser->fClass->fRegistry : nullptr;
    if (!registry)
        return nullptr;
    // Slots lacking a language or a name are passed over, as the comparison reads both. If two
    // slots share a name the first one wins. The result points into the registry itself, so it is
    // good only as long as the registry is.
    for (const TXXMLSchemaEntry& slot : registry->fSlots)
        if (slot.fLanguage && slot.fLanguage->fName &&
            tova_ss_equal_ss(slot.fLanguage->fName, int32_t(tova_strlen(slot.fLanguage->fName)), dictionary_name,
                             int32_t(tova_strlen(dictionary_name))))
            return &slot;
    return nullptr;
}

}  // namespace

const TToken* TContentParser_ElementInfo(TContentParser* parser, const char* dictionary_name, const char* name,
                                         int32_t length)
{
    const TXXMLSchemaEntry* dictionary = DictionaryNamed(parser, dictionary_name);
    return dictionary && dictionary->fElementLookup ? dictionary->fElementLookup(name, length) : nullptr;
}

const TToken* TContentParser_AttributeInfo(TContentParser* parser, const char* dictionary_name, int32_t element,
                                           const char* name, int32_t length, void* user)
{
    const TXXMLSchemaEntry* dictionary = DictionaryNamed(parser, dictionary_name);
    return dictionary && dictionary->fAttrLookup ? dictionary->fAttrLookup(user, element, name, length) : nullptr;
}

namespace {

// The parser's resolver, or the default one set up in `fallback`.
TRefExpander* EntitiesOf(TContentParser* parser, TRefExpander* fallback)
{
    // The parser may be null here. The result can be the caller's own `fallback`, so it must not
    // be kept after the caller returns; when the parser has its own resolver, `fallback` stays
    // uninitialized.
    if (parser && parser->fEntities)
        return parser->fEntities;
    TRefExpander_Init(fallback, TRefExpander_DefaultTemplate(), parser);
    return fallback;
}

}  // namespace

tova_bool TContentParser_IsEntity(TContentParser* parser, const char* text, int32_t length, tova_bool terminated,
                                  uint32_t* out_code, uint32_t flags)
{
    TRefExpander fallback;
    return TRefExpander_Resolve(EntitiesOf(parser, &fallback), text, length, terminated, out_code, flags);
}

int32_t TContentParser_ResolveEntity(TContentParser* parser, char* out, const char* text, int32_t length,
                                     tova_bool terminated, int32_t charset, uint32_t flags)
{
    TRefExpander fallback;
    return TRefExpander_Expand(EntitiesOf(parser, &fallback), out, text, length, terminated, charset, flags);
}

int32_t ContentParser_ExpandReferences(TContentParser* parser, char* out, const char* text, int32_t length,
                                       int32_t source, int32_t target, uint32_t flags)
{
    TRefExpander fallback;
    return TRefExpander_ExpandText(EntitiesOf(parser, &fallback), out, text, length, source, target, flags);
}

// ---- Document holder -------------------------------------------------------------------

void TDocHolder_Init(TDocHolder* holder, TNetDocPool* pool)
{
    holder->fPool = pool;
    // A null fCurrent is the holder's empty state, which Open, Step, Abort, Close and Reset test
    // before anything else.
    holder->fCurrent = nullptr;
    // The first document opens over what it held before, so it starts empty.
    tova_mem_fill(&holder->fFirst, 0, int32_t(sizeof holder->fFirst));
}

tova_bool TDocHolder_Open(TDocHolder* holder, TContent* content, const TNetDocBinding* binding)
{
    TNetDoc* netdoc;
    // The first document is a member of the holder, while later ones come from TNetDoc_New and are
    // given back with TNetDoc_Delete. Failure handling and closing therefore treat fFirst apart.
    if (!holder->fCurrent) {
        netdoc = &holder->fFirst;
        TNetDoc_Setup(netdoc, holder->fPool, nullptr);
        netdoc->fFlag |= TOVA_NETDOC_USED;
    } else {
        netdoc = TNetDoc_New(holder->fPool, holder->fCurrent);
        if (!netdoc)
            return tova_false;
    }
    netdoc->fHolder = holder;
    // fCurrent moves on only after a successful open, so a failure leaves the holder at the
    // document it had, or empty.
    if (!TNetDoc_Open(netdoc, content, binding)) {
        if (netdoc != &holder->fFirst) {
            // fCurrent is still the previous document, so this takes the failed one off the chain
            // before it is deleted; later walks along fNext would otherwise reach it.
            holder->fCurrent->fNext = nullptr;
            TNetDoc_Delete(netdoc);
        } else {
            netdoc->fFlag &= ~TOVA_NETDOC_USED;
        }
        return tova_false;
    }
    holder->fCurrent = netdoc;
    return tova_true;
}

tova_bool TDocHolder_Reopen(TDocHolder* holder) { return TNetDoc_Reopen(&holder->fFirst) ? tova_true : tova_false; }

void TDocHolder_SetInputSettings(TDocHolder* holder, const TCharSetContext* settings)
{
    // Goes to the embedded first document whether or not it is open; the later ones are not
    // visited.
    TNetDoc_SetInputSettings(&holder->fFirst, settings);
}

int32_t TDocHolder_Step(TDocHolder* holder, int32_t* inout_next)
{
    if (!holder->fCurrent)
        return 1;
    tova_bool all_done = tova_true;
    // No early exit: each document is stepped even after an unfinished one, so a slow document
    // does not hold up those behind it. With three documents of which one is unfinished, all three
    // are stepped and the result is 0. fNext is read after the step, so a document appended
    // meanwhile is stepped in the same pass.
    for (TNetDoc* netdoc = &holder->fFirst; netdoc; netdoc = netdoc->fNext)
        if ((TNetDoc_Step(netdoc, inout_next) & TOVA_NETDOC_FINISHED) == 0)
            all_done = tova_false;
    return all_done ? 1 : 0;
}

void TDocHolder_Abort(TDocHolder* holder)
{
    if (!holder->fCurrent)
        return;
    for (TNetDoc* netdoc = &holder->fFirst; netdoc; netdoc = netdoc->fNext)
        TNetDoc_Abort(netdoc);
}

void TDocHolder_Close(TDocHolder* holder)
{
    if (!holder->fCurrent)
        return;
    // All are closed before one is deleted, so the whole chain still exists while each document
    // closes.
    for (TNetDoc* netdoc = &holder->fFirst; netdoc; netdoc = netdoc->fNext)
        TNetDoc_Close(netdoc);
    // Saved now because fFirst.fNext is cleared before the loop that deletes the later documents.
    TNetDoc* later = holder->fFirst.fNext;
    TNetDoc_Detach(&holder->fFirst);
    holder->fFirst.fFlag &= ~TOVA_NETDOC_USED;
    holder->fFirst.fNext = nullptr;
    while (later) {
        // The successor must be read before the deletion takes the link away.
        TNetDoc* next = later->fNext;
        TNetDoc_Delete(later);
        later = next;
    }
    // Makes a second Close do nothing and lets the next Open use fFirst again.
    holder->fCurrent = nullptr;
}

void TDocHolder_Reset(TDocHolder* holder)
{
    if (!holder->fCurrent)
        return;
    // Only the later documents go; the first is kept and reset last, when it is alone in the chain
    // again.
    TNetDoc* later = holder->fFirst.fNext;
    while (later) {
        TNetDoc* next = later->fNext;
        TNetDoc_Close(later);
        TNetDoc_Delete(later);
        later = next;
    }
    holder->fFirst.fNext = nullptr;
    // fCurrent may still point at a document deleted above, so it is moved back before the reset.
    holder->fCurrent = &holder->fFirst;
    TNetDoc_Reset(&holder->fFirst);
}

// ---- History state objects -------------------------------------------------------------

void THistoryState_Init(THistoryState* state, const THistoryStateClass* cls)
{
    // Only the two common fields are set; the class's words behind them are left to the caller.
    state->fClass = cls;
    state->fVersion = 1;
}

int32_t THistoryState_Restore(tova_handle state, void* out)
{
    // The block may move while unlocked, so `record` is good only up to the unlock, and the result
    // is taken before that.
    auto* record = static_cast<THistoryState*>(tova_std_handle_lock(state));
    const int32_t result = record->fClass && record->fClass->fRestore ? record->fClass->fRestore(record, out)
                                                                      : TOVA_E_INVAL;
    tova_std_handle_unlock(state);
    return result;
}

tova_bool THistoryState_Equals(tova_handle a, tova_handle b)
{
    // The same handle, or two null ones, are equal without asking the class, even one that has no
    // fEquals.
    if (a == b)
        return tova_true;
    if (!a || !b)
        return tova_false;
    const auto* first = static_cast<const THistoryState*>(tova_std_handle_lock(a));
    const auto* second = static_cast<const THistoryState*>(tova_std_handle_lock(b));
    // Classes are compared first because fEquals belongs to one class: states of different classes
    // are unequal and are not handed to it.
    const tova_bool equal = first->fClass == second->fClass && first->fClass && first->fClass->fEquals &&
                                    first->fClass->fEquals(first, second)
                                ? tova_true
                                : tova_false;
    tova_std_handle_unlock(b);
    tova_std_handle_unlock(a);
    return equal;
}

}  // namespace tova2
