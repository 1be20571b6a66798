// Network document: records and chain, slices, scripts and document.write,
// range parses, speculative rewind, pruning and the virus-check gate.
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

#include <cstring>

#include "script/tjs_engine.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"

namespace {

// Carries a network document from a free record to a finished outline. TNetDoc_Initialize joins
// content, handler, outline, parser and page maker; TNetDoc_Progress then moves the document on in
// slices, settling pending writes, range parses, rewinds and the top script before it feeds the
// virus check and lets the parser read. Scripts stand on a small stack, and the text they write
// goes to the parser at once or when they are popped. The parts speak to each other through the
// bits of fFlag and fVirusCheckFlag, so the order in which these are tested and cleared matters. A
// restart needs TNetDoc_PrepareRestart before TNetDoc_Restart.
constexpr uint32_t kKeptOnTidy = TOVA_NETDOC_USED | TOVA_NETDOC_ALLOCATED;

// Replaces the state bits and leaves all other flags alone, unlike the slice, which adds the
// parser's state to the bits already there.
void SetState(TNetDoc* doc, uint32_t state)
{
    doc->fFlag = (doc->fFlag & ~TOVA_NETDOC_STATE_MASK) | (state & TOVA_NETDOC_STATE_MASK);
}

bool Finished(const TNetDoc* doc) { return (doc->fFlag & TOVA_NETDOC_STATE_DONE) != 0; }

// Drops one reference and forgets the handle, so a second call does nothing.
void ReleaseFixed(TFixedString* fixed)
{
    if (*fixed)
        TFixedString_AddRefCount(*fixed, -1);
    *fixed = tova_handle_nil;
}

// Reached through the class and not the pane: a document without pane can still have a browser.
TBrowser* Browser(const TNetDoc* doc) { return doc->fClass ? doc->fClass->fBrowser : nullptr; }

// Null for a document without pane, which is a normal case that the callers test for.
TPageMaker* PageMaker(const TNetDoc* doc)
{
    TBrowserPane* pane = TNetDoc_Pane(doc);
    return pane ? pane->fPageMaker : nullptr;
}

TPageScriptContext* ScriptContext(const TNetDoc* doc)
{
    TBrowserPane* pane = TNetDoc_Pane(doc);
    return pane ? pane->fScriptContext : nullptr;
}

// The flag belongs to the browser, so it holds for all of its documents at once.
bool InScriptProgress(const TNetDoc* doc)
{
    const TBrowser* browser = Browser(doc);
    return browser && (browser->fBrowserFlag & TOVA_BROWSER_IN_SCRIPTPROGRESS) != 0;
}

// The body received so far, whatever the readable limit says.
int32_t ReceivedLength(const TContent* content)
{
    const TContentSpec* spec = TContent_ContentSpec(content);
    const TContentCoreSpec* core = spec ? TContentSpec_CoreSpec(spec) : nullptr;
    return core ? core->fCurrentLength : 0;
}

// Whether the network has ended the body, whole or broken off (no more comes
// either way): a readable limit set by the virus check changes what readers
// see, not this.
bool Delivered(const TContent* content)
{
    const TContentSpec* spec = TContent_Spec(content);
    return spec && (spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE) != 0;
}

// A new reference to the content's URL (an empty one for a content without).
TFixedString ContentURL(const TContent* content)
{
    const TURLString url = TContent_URL(content);
    return url ? FixedString_NewFS(url) : FixedString_NewSS("", 0);
}

// ---- Virus check ----------------------------------------------------------------------------

void DeleteVirusChecker(TNetDoc* doc)
{
    // The flags tell how far this checker has got and mean nothing without it, so both go
    // together.
    TVirusChecker_Delete(doc->fVirusCheck);
    doc->fVirusCheck = nullptr;
    doc->fVirusCheckFlag = 0;
}

void OpenVirusCheck(TNetDoc* doc)
{
    TBrowserPane* pane = TNetDoc_Pane(doc);
    TBrowser* browser = Browser(doc);
    // A document left without checker here is marked as checked by the first FeedVirusCheck and
    // then parses without waiting.
    if (pane == nullptr || browser == nullptr || TBrowser_VirusCheckerFactory(browser) == nullptr ||
        TBrowserPane_ExemptsVirusCheck(pane))
        return;
    TVirusChecker* checker = nullptr;
    const int32_t code =
        TVirusCheckerFactory_NewChecker(static_cast<const TVirusCheckerFactory*>(TBrowser_VirusCheckerFactory(browser)), TOVA_VIRUSCHECKER_DATA, &checker);
    if (code != 0) {
        (void)TBrowser_PostVirusCheckError(browser, 0, pane, doc->fContent, 0, code);
        return;
    }
    doc->fVirusCheck = checker;
    TVirusChecker_SetType(checker, TContent_ContentType(doc->fContent));
}

// The character set the checker reads the text in goes to the word after its
// type procedure, as for the page's other data checks.
void TellCharSet(TVirusChecker* checker, int32_t charset) { TVirusChecker_SetLength(checker, charset); }

// Nothing beyond what the checker cleared becomes readable: a failing check ends
// the content there instead of letting unchecked bytes through.
void CloseContentAtCleared(TContent* content, int32_t cleared)
{
    // A negative count is taken as 0, which leaves nothing readable; the last argument ends the
    // content.
    TContent_SetCheckDone(content, cleared > 0 ? cleared : 0, tova_true);
}

// 0 go on, 2 wait, 3 fail.
int32_t FeedVirusCheck(TNetDoc* doc)
{
    TVirusChecker* checker = doc->fVirusCheck;
    if (checker == nullptr) {
        doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_CHECK_DONE;
        return 0;
    }
    // Once the verdict is settled or handed over, later slices pass straight through to the
    // parser.
    if (doc->fVirusCheckFlag & (TOVA_NETDOC_VIRUS_CHECK_DONE | TOVA_NETDOC_VIRUS_DELIVERED))
        return 0;
    // TNetDoc_Progress turns the 2 into a waiting state. TNetDoc_NotifyVirusCheckResult clears the
    // bit and lets the next slice check again.
    if (doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_WAIT_ANSWER)
        return 2;
    TContent* content = doc->fContent;
    // Taken once, before the check, so that the checker and the decisions below agree on whether
    // the body has ended.
    const bool complete = Delivered(content);
    TContentParser* parser = TNetDoc_Parser(doc);
    if (!(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_CHARSET_GIVEN)) {
        // The checker reads the text in its character set, so it must be decided
        // before the checker sees any data.
        int32_t charset = parser->fCharSetState.fCharSet;
        // A negative character set is one the parser has not decided. The sniffer is asked next;
        // as long as it has no answer and more data may come, the check waits, and only at the end
        // of the body is Shift_JIS assumed.
        if (charset < 0) {
            if (TContentSniffer_Progress(&parser->fSniffer) == 1) {
                TCharSetState sniffed{};
                TContentSniffer_Charset(&parser->fSniffer, &sniffed);
                charset = sniffed.fCharSet;
            } else if (!complete) {
                return 2;
            } else {
                charset = TOVA_CHARSET_SHIFT_JIS;
            }
        }
        TellCharSet(checker, charset);
        // Set so that the character set is told once, before the first data, and not again in
        // later slices.
        doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_CHARSET_GIVEN;
    }
    // The whole body so far is handed over each time. Its length must not come from the readable
    // limit, since that limit is moved by this very check and would hide the new data from the
    // checker.
    const int32_t length = ReceivedLength(content);
    int32_t cleared = 0;
    const tova_vhandle body = TContent_Content(content);
    const char* data = body && length > 0 ? static_cast<const char*>(tova_std_vhandle_lock(body)) : nullptr;
    // A negative verdict is an error, 0 means nothing found and a positive one names a find;
    // cleared tells how many bytes may be read.
    const int32_t verdict = TVirusChecker_Check(checker, data, length, complete, &cleared);
    if (data)
        tova_std_vhandle_unlock(body);
    TBrowser* browser = Browser(doc);
    TBrowserPane* pane = TNetDoc_Pane(doc);
    if (verdict < 0) {
        (void)TBrowser_PostVirusCheckError(browser, 0, pane, content, 0, verdict);
        // An error closes the content for good at the cleared length, so the parser can never read
        // past it.
        CloseContentAtCleared(content, cleared);
        doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_CHECK_DONE;
        return 3;
    }
    // What was cleared becomes readable, but the content stays open, as more data or an answer may
    // follow.
    TContent_SetCheckDone(content, cleared > 0 ? cleared : 0, tova_false);
    if (verdict > 0) {
        // The user answers once: checks of the data after the answer add to
        // the verdict, not to the questions.
        const bool asked = (doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_FOUND) != 0;
        doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_FOUND;
        if (!asked && !(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_SHOW_ANYWAY)) {
            // If the question cannot be put to the user no answer would ever come, so this ends
            // like a failed check instead of waiting.
            if (!TBrowser_PostVirusDetected(browser, 0, pane, content, 0, verdict)) {
                CloseContentAtCleared(content, cleared);
                doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_CHECK_DONE;
                return 3;
            }
            doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_WAIT_ANSWER;
        }
    }
    // Returns 0 even when the question has just been asked; the wait begins with the next call.
    // After the answer the check runs once more, finds the FOUND bit set, asks nothing and reaches
    // the end below.
    if (!complete || (doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_WAIT_ANSWER))
        return 0;
    // Only a body without find is closed here. With a find, DeliverVerdict sets the final length
    // after the log has been posted.
    if (!(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_FOUND))
        TContent_SetCheckDone(content, cleared > 0 ? cleared : 0, tova_true);
    doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_CHECK_DONE;
    return 0;
}

// The checker's final length becomes the readable length. A checker that cannot
// tell lifts the limit only when the user chose to see the content.
void SetFinalLength(TNetDoc* doc, bool complete)
{
    // A length of 1200 makes 1200 bytes readable. A negative length is passed on only after the
    // user's choice to see the content; otherwise it closes the content at 0 when complete is set
    // and changes nothing when it is not.
    const int32_t final_length = TVirusChecker_CheckedLength(doc->fVirusCheck);
    if (final_length >= 0 || (doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_SHOW_ANYWAY))
        TContent_SetCheckDone(doc->fContent, final_length, complete);
    else if (complete)
        TContent_SetCheckDone(doc->fContent, 0, tova_true);
}

// False on failure.
bool DeliverVerdict(TNetDoc* doc)
{
    const uint32_t due = TOVA_NETDOC_VIRUS_FOUND | TOVA_NETDOC_VIRUS_CHECK_DONE;
    // Acts once, and only when something was found and the check has ended; in each other case
    // there is nothing to deliver, which counts as success.
    if (doc->fVirusCheck == nullptr || (doc->fVirusCheckFlag & due) != due ||
        (doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_DELIVERED))
        return true;
    TBrowser* browser = Browser(doc);
    TBrowserPane* pane = TNetDoc_Pane(doc);
    TVirusCheckLog* log = nullptr;
    const int32_t code = TVirusChecker_MakeLog(doc->fVirusCheck, &log);
    bool delivered = true;
    if (code != 0) {
        (void)TBrowser_PostVirusCheckError(browser, 0, pane, doc->fContent, 0, code);
        delivered = false;
    } else if (!TBrowser_PostVirusCheck(browser, 0, pane, doc->fContent, log)) {
        // Deleted here only when the post failed; after a successful post this code no longer
        // touches the log.
        TVirusCheckLog_Delete(log);
        delivered = false;
    }
    // Closed on a failed delivery even if the user chose to see the content.
    const bool close = !delivered || !(doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_SHOW_ANYWAY);
    // A content the user chose to see ends where the network ended it: the
    // readable limit alone would leave its readers waiting for more.
    SetFinalLength(doc, close || Delivered(doc->fContent));
    // Set on failure too, so that the verdict is not posted a second time.
    doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_DELIVERED;
    return delivered;
}

// ---- Binding --------------------------------------------------------------------------------

// Starts the outline, the parser and the page maker; on failure undoes them.
bool BindAndStart(TNetDoc* doc, bool restart, tova_bool restart_flag)
{
    const TContentHandler* handler = doc->fHandler;
    const TPageMakerKind* binding = handler->fBinding;
    TPageOutline_SetEnv(&doc->fOutline, doc->fClass ? doc->fClass->fOutlineEnv : nullptr);
    // The binding's size procedure has to be in place before the first item is made, as it decides
    // how much room each item gets.
    if (!TPageOutline_Initialize(&doc->fOutline, binding ? binding->fItemSizeProc : nullptr))
        return false;
    TContentParser* parser = TNetDoc_Parser(doc);
    // A restart finds a parser that was only suspended and binds it again; a first start binds it
    // afresh.
    const bool bound = restart ? TContentParser_Rebind(parser, handler->fParserClass, doc->fContent, doc,
                                                       &doc->fOutline, restart_flag)
                               : TContentParser_Bind(parser, handler->fParserClass, doc->fContent, doc,
                                                     &doc->fOutline);
    if (bound) {
        TBrowserPane* pane = TNetDoc_Pane(doc);
        // A handler without binding or start procedure needs no page maker and counts as started.
        if (binding == nullptr || binding->fStartProc == nullptr ||
            binding->fStartProc(binding, doc, pane ? pane->fPageMaker : nullptr, pane))
            return true;
    }
    // Undoes the steps in reverse: the listener hears the end, the parser is unbound only if it
    // was bound, and the outline is tidied last.
    TNetDoc_EndMetainfo(doc);
    if (bound)
        TContentParser_Unbind(parser);
    TPageOutline_Tidy(&doc->fOutline);
    return false;
}

// ---- Scripts --------------------------------------------------------------------------------

TNetDocScriptEntry* Top(TNetDoc* doc)
{
    return doc->fScriptDepth > 0 ? &doc->fScriptStack[doc->fScriptDepth - 1] : nullptr;
}

// Hands the script buffer of the top entry to the parser.
int32_t ParseTopBuffer(TNetDoc* doc)
{
    TNetDocScriptEntry* entry = Top(doc);
    // A script that has written nothing, or whose text is already used up, has nothing to parse.
    if (entry == nullptr || !entry->fWriteBuffer)
        return TOVA_E_OK;
    TContentParser* parser = TNetDoc_Parser(doc);
    TOVA_ASSERT(parser->fExternalParsingContents == 0);
    // Depth and thread are noted to tell afterwards whether the parse pushed or popped a script.
    const int32_t depth = doc->fScriptDepth;
    TPageThread* top_thread = entry->fPageThread;
    const bool was_finished = Finished(doc);
    TString buffer = entry->fWriteBuffer;
    const int32_t length = TString_Length(buffer);
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(buffer));
    // Not zero while the parser reads from this buffer and not from its content; the assertion
    // above keeps such a parse from starting inside another.
    parser->fExternalParsingContents = depth;
    int32_t consumed = 0;
    int32_t result = TContentParser_Parse(parser, text, length, text, doc->fWriteCharSet, tova_false, &consumed);
    parser->fExternalParsingContents = 0;
    tova_std_vhandle_unlock(buffer);
    // The parse may have pushed a script; the entry itself stays where it was.
    entry = &doc->fScriptStack[depth - 1];
    const bool error = result == TOVA_E_GENERIC || result == TOVA_E_NOMEM;
    if (consumed < 0)
        consumed = 0;
    if (consumed > length)
        consumed = length;
    const bool all_consumed = consumed >= length;
    // With 10 bytes of which 4 were taken, the first 4 are deleted and the other 6 stay for
    // TNetDoc_ContinueWrite. After an error the rest is dropped, as parsing cannot go on from it.
    if (all_consumed || error) {
        String_Release(&entry->fWriteBuffer);
    } else if (consumed > 0) {
        (void)TString_Delete(buffer, 0, consumed);
    }
    // A script found inside the written text raises the depth, say from 1 to 2. The writer then
    // gets TOVA_E_WOULDBLOCK, since the rest must wait until that inner script is done.
    const bool same_top = doc->fScriptDepth == depth && doc->fScriptStack[depth - 1].fPageThread == top_thread;
    if (!same_top)
        return TOVA_E_WOULDBLOCK;
    // Running out of input is the normal end of a written piece, not a condition the writing
    // script should see.
    if (result == TOVA_E_EOF || result == TOVA_E_IOSLEEP)
        result = TOVA_E_OK;
    // A document whose parsing has ended never reads a leftover buffer again:
    // text it could not take is reported, not dropped with success.
    if (was_finished && !all_consumed && !error) {
        String_Release(&entry->fWriteBuffer);
        return TOVA_E_GENERIC;
    }
    return result;
}

bool AppendTo(TString* string, const char* text, int32_t length)
{
    // The buffer is created by the first write, so scripts that write nothing cost no string.
    if (!*string) {
        *string = String_NewSS(text, length);
        return bool(*string);
    }
    return TString_AppendSS(*string, text, length) != 0;
}

// Replaces the pane's page by the text written after loading; false when it cannot.
bool ReplaceWithPendingWrite(TNetDoc* doc, TContent** out_content)
{
    if (out_content)
        *out_content = nullptr;
    TBrowserPane* pane = TNetDoc_Pane(doc);
    if (pane == nullptr)
        return false;
    // The address given with the first late write takes precedence over the document's own base.
    const TFixedString url = doc->fWriteURL ? doc->fWriteURL : doc->fBaseURL;
    if (!TBrowserPane_LoadString(pane, url, doc->fWriteMIMEType, doc->fPendingWrite, doc->fWriteCharSet,
                                 TOVA_CONTENT_FLAG_PROGRAM_WRITTEN))
        return false;
    // Released only after the load has succeeded; on failure the written text stays with the
    // document.
    String_Release(&doc->fPendingWrite);
    if (out_content)
        *out_content = TBrowserPane_NextContent(pane);
    return true;
}

void TraceUnsupported(const char* module, int32_t line) { tovaDebugPrintfPeer("[Trace] %s:%d\n", module, line); }

// ---- Range parse ----------------------------------------------------------------------------

int32_t RangeStep(TNetDoc* doc)
{
    TContentParser* parser = TNetDoc_Parser(doc);
    const int32_t length = doc->fRangeInput ? TString_Length(doc->fRangeInput) : 0;
    // An empty range never reaches the parser and is treated as read to its end, so it still goes
    // through the closing steps below.
    int32_t result = TOVA_E_EOF;
    int32_t consumed = 0;
    if (length > 0) {
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(doc->fRangeInput));
        // Counted up and down, where ParseTopBuffer sets the field to the script depth and back to
        // 0.
        ++parser->fExternalParsingContents;
        result = TContentParser_Parse(parser, text, length, text, doc->fOutline.fCharSet, tova_true, &consumed);
        --parser->fExternalParsingContents;
        tova_std_vhandle_unlock(doc->fRangeInput);
    }
    if (consumed < 0)
        consumed = 0;
    const bool all_consumed = consumed >= length;
    const bool error = result == TOVA_E_GENERIC || result == TOVA_E_NOMEM;
    if (all_consumed || error)
        String_Release(&doc->fRangeInput);
    else if (consumed > 0)
        (void)TString_Delete(doc->fRangeInput, 0, consumed);
    // With all of the text consumed there is nothing left to wait for, so a blocked parse counts
    // as ended. A block with text remaining returns below and is taken up again by the next slice.
    if (result == TOVA_E_WOULDBLOCK && all_consumed)
        result = TOVA_E_EOF;
    if (result == TOVA_E_EOF)
        result = TOVA_E_OK;
    if (result == TOVA_E_WOULDBLOCK)
        return result;
    tova_pix last = tova_pix_nil;
    // Called on errors as well, because TContentParser_BeginRange has to be matched whatever the
    // outcome; last receives the final item for those who place the result.
    TContentParser_EndRange(parser, result, &last);
    if (result == TOVA_E_GENERIC || result == TOVA_E_NOMEM)
        return result;
    // The page maker, if there is one, takes the parsed items into the document; without it the
    // parser class must do so.
    if (TPageMaker* page_maker = PageMaker(doc))
        return TPageMaker_FragmentParsed(page_maker, doc->fRangeItem, doc->fRangeMode, last,
                                      reinterpret_cast<void*>(uintptr_t(doc->fRangeOwner)), &doc->fRangeOrigin,
                                      InScriptProgress(doc));
    const TContentParserClass* cls = parser->fClass;
    if (cls == nullptr || cls->fRangeParsed == nullptr)
        return TOVA_E_GENERIC;
    return cls->fRangeParsed(parser, doc->fRangeItem, doc->fRangeMode, last,
                             reinterpret_cast<void*>(uintptr_t(doc->fRangeOwner)), 0);
}

void EndRange(TNetDoc* doc)
{
    // Allows the next TNetDoc_ParseRange, which refuses to start while this bit is set.
    doc->fFlag &= ~TOVA_NETDOC_PARTIALPARSE;
    doc->fRangeOrigin = TRequestOrigin{};
}

// ---- Tree walks -----------------------------------------------------------------------------

TTree* Tree(TNetDoc* doc) { return &doc->fOutline.fTree; }

// Deletes a detached subtree item by item, children before their parent.
void DeleteSubtree(TNetDoc* doc, tova_pix top)
{
    TPageMaker* page_maker = PageMaker(doc);
    tova_pix item = top;
    for (;;) {
        // Goes down to the first item without children, since only such an item may be deleted
        // here.
        for (tova_pix child = TTree_FirstChild(Tree(doc), item); child; child = TTree_FirstChild(Tree(doc), item))
            item = child;
        // Both neighbours are read before the item goes. For a top with children a and b the order
        // is a, b, top: after a the walk moves to its sibling b, and after b to the parent, which
        // by then is empty.
        const tova_pix next = TTree_Next(Tree(doc), item);
        const tova_pix parent = TTree_Parent(Tree(doc), item);
        const bool last = item == top;
        // The page maker is told while the item still exists and can be looked at.
        if (page_maker)
            (void)TPageMaker_NotifyDeleteItem(page_maker, item);
        TPageOutline_DeleteItem(&doc->fOutline, item);
        if (last)
            return;
        item = next ? next : parent;
    }
}

bool SubtreeReleasable(TNetDoc* doc, tova_pix top)
{
    const TBrowser* browser = Browser(doc);
    // Without listeners nobody can object, and the walk is spared.
    const TPageItemReleaseTable* table = browser ? browser->fItemReleaseListeners : nullptr;
    if (table == nullptr || table->fCount == 0)
        return true;
    // Document order within the subtree.
    tova_pix item = top;
    while (item) {
        tova_bool yes = tova_true;
        TPageDepot_AskItemRelease(table, doc, item, &yes);
        // A single refusal keeps the whole subtree, not just the item asked about.
        if (!yes)
            return false;
        // Children first, then the next sibling, climbing as needed. The climb stops at top, so
        // the walk never strays to the siblings of the subtree itself.
        tova_pix next = TTree_FirstChild(Tree(doc), item);
        while (!next && item != top) {
            next = TTree_Next(Tree(doc), item);
            if (!next)
                item = TTree_Parent(Tree(doc), item);
        }
        if (item == top && !next)
            break;
        item = next;
    }
    return true;
}

bool IsElementType(int32_t type)
{
    return type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

}  // namespace

// ---- Class and records --------------------------------------------------------------------------

void TNetDocClass_Initialize(TNetDocClass* cls, TBrowser* browser, TNetDoc* records, int32_t record_count,
                             TOutlineEnv* outline_env)
{
    // The record array belongs to the caller. Without own procedures for allocating and freeing,
    // further records come from the standard memory functions.
    cls->fRecordCount = record_count;
    cls->fRecords = records;
    cls->fBrowser = browser;
    cls->fAllocProc = nullptr;
    cls->fFreeProc = nullptr;
    cls->fOutlineEnv = outline_env;
    cls->fWriteDelayFromFirst = false;
    for (int32_t i = 0; i < record_count; ++i)
        records[i].fFlag = 0;
}

TBrowserPane* TNetDoc_Pane(const TNetDoc* doc) { return doc->fHolder ? doc->fHolder->fPane : nullptr; }

void TNetDoc_Construct(TNetDoc* doc, TNetDocClass* cls, TNetDoc* previous)
{
    // These two bits must survive the clearing: one marks the record as taken, the other tells
    // TNetDoc_Release to give its memory back.
    const uint32_t kept = doc->fFlag & kKeptOnTidy;
    memset(static_cast<void*>(doc), 0, sizeof(*doc));
    doc->fClass = cls;
    doc->fFlag = kept;
    doc->fWriteMIMEType = TOVA_MIMEID_TEXT_HTML;
    doc->fWriteCharSet = -1;
    // Inserted directly behind previous: A, C becomes A, doc, C. Without previous the document
    // starts out unlinked.
    if (previous) {
        doc->fNext = previous->fNext;
        if (previous->fNext)
            previous->fNext->fPrev = doc;
        previous->fNext = doc;
        doc->fPrev = previous;
    }
    TPageOutline_SetEnv(&doc->fOutline, cls ? cls->fOutlineEnv : nullptr);
}

TNetDoc* TNetDoc_New(TNetDocClass* cls, TNetDoc* previous)
{
    TNetDoc* doc = nullptr;
    for (int32_t i = 0; i < cls->fRecordCount; ++i) {
        // The fixed records are used up first; memory is allocated only when all of them are
        // taken.
        if (!(cls->fRecords[i].fFlag & TOVA_NETDOC_USED)) {
            doc = &cls->fRecords[i];
            doc->fFlag = TOVA_NETDOC_USED;
            break;
        }
    }
    if (doc == nullptr) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
        void* memory = cls->fAllocProc ? cls->fAllocProc(int32_t(sizeof(TNetDoc)))
                                       : tova_std_memory_alloc(int32_t(sizeof(TNetDoc)));
        if (memory == nullptr)
            return nullptr;
        doc = static_cast<TNetDoc*>(memory);
        // New memory has no defined content, so the flags must be set before TNetDoc_Construct
        // reads them.
        doc->fFlag = TOVA_NETDOC_USED | TOVA_NETDOC_ALLOCATED;
    }
    TNetDoc_Construct(doc, cls, previous);
    return doc;
}

namespace {

void Unlink(TNetDoc* doc)
{
    if (doc->fPrev)
        doc->fPrev->fNext = doc->fNext;
    if (doc->fNext)
        doc->fNext->fPrev = doc->fPrev;
    // Cleared so that unlinking the same record again has no effect on its former neighbours.
    doc->fNext = doc->fPrev = nullptr;
}

void ReleaseCommon(TNetDoc* doc)
{
    // Expects a record in use. Script stack, addresses and pending texts are not released here;
    // TNetDoc_Tidy does that and so belongs before.
    TOVA_ASSERT(doc->fFlag & TOVA_NETDOC_USED);
    TContentParser* parser = TNetDoc_Parser(doc);
    parser->fClass = nullptr;
    TPageOutline_Finalize(&doc->fOutline);
    Unlink(doc);
}

}  // namespace

void TNetDoc_Release(TNetDoc* doc)
{
    ReleaseCommon(doc);
    if (doc->fFlag & TOVA_NETDOC_ALLOCATED) {
        // The class is read out first, as it is needed to free the memory that holds the pointer
        // to it.
        TNetDocClass* cls = doc->fClass;
        doc->fFlag = 0;
        if (cls && cls->fFreeProc)
            cls->fFreeProc(doc);
        else
            tova_std_memory_free(doc);
        return;
    }
    doc->fFlag = 0;
}

// For a record that lives inside its chain: it is only marked free, and no memory is returned.
void TNetDoc_ReleaseFirst(TNetDoc* doc)
{
    ReleaseCommon(doc);
    doc->fFlag = 0;
}

tova_bool TNetDoc_Initialize(TNetDoc* doc, TContent* content, const TContentHandler* handler)
{
    TOVA_ASSERT(!(doc->fFlag & TOVA_NETDOC_WAIT_RESTART));
    // One reference is taken up front. On success it becomes the base URL, on failure it is
    // dropped again below.
    TFixedString url = ContentURL(content);
    if (!url)
        return tova_false;
    doc->fFlag &= ~TOVA_NETDOC_WAIT_RESTART;
    doc->fHandler = handler;
    if (handler != nullptr) {
        // Has to be set before OpenVirusCheck, which reads the content's type.
        doc->fContent = content;
        OpenVirusCheck(doc);
        if (BindAndStart(doc, false, tova_false)) {
            TOVA_ASSERT(!doc->fBaseURL);
            ReleaseFixed(&doc->fBaseURL);
            doc->fBaseURL = url;
            // A content that a program is still writing takes later document.write calls directly,
            // see TNetDoc_DocumentWrite.
            if ((content->fFlag & TOVA_CONTENT_FLAG_PROGRAM_WRITTEN) &&
                (TContent_Spec(content)->fFlag & TOVA_CONTENTSPEC_WRITING))
                doc->fFlag |= TOVA_NETDOC_WRITING;
            return tova_true;
        }
        DeleteVirusChecker(doc);
    }
    SetState(doc, TOVA_NETDOC_STATE_FAILED);
    TFixedString_AddRefCount(url, -1);
    // BindAndStart has already undone its steps; a nil content keeps TNetDoc_Tidy from unbinding
    // the parser again.
    doc->fContent = nullptr;
    return tova_false;
}

tova_bool TNetDoc_Restart(TNetDoc* doc, tova_bool restart)
{
    // Handler and content are left in place by TNetDoc_PrepareRestart; without them there is
    // nothing to parse again.
    if (doc->fHandler == nullptr || doc->fContent == nullptr) {
        SetState(doc, TOVA_NETDOC_STATE_FAILED);
        return tova_false;
    }
    TFixedString url = ContentURL(doc->fContent);
    if (!url) {
        SetState(doc, TOVA_NETDOC_STATE_FAILED);
        return tova_false;
    }
    doc->fFlag &= ~TOVA_NETDOC_WAIT_RESTART;
    // The checker lives on across a restart, so it is told when the parser has settled on a
    // character set.
    if (doc->fVirusCheck && TNetDoc_Parser(doc)->fCharSetState.fCharSet >= 0)
        TellCharSet(doc->fVirusCheck, TNetDoc_Parser(doc)->fCharSetState.fCharSet);
    if (!BindAndStart(doc, true, restart)) {
        TFixedString_AddRefCount(url, -1);
        SetState(doc, TOVA_NETDOC_STATE_FAILED);
        return tova_false;
    }
    // The new base URL replaces the old only once the restart has worked.
    ReleaseFixed(&doc->fBaseURL);
    doc->fBaseURL = url;
    return tova_true;
}

void TNetDoc_PrepareRestart(TNetDoc* doc)
{
    // A second call must not suspend the parser or tidy the outline again.
    if (doc->fFlag & TOVA_NETDOC_WAIT_RESTART)
        return;
    TNetDoc_ClearScripts(doc);
    TNetDoc_EndMetainfo(doc);
    if (doc->fContent) {
        // Suspended and not unbound, because TNetDoc_Restart binds this same parser again.
        TContentParser_Suspend(TNetDoc_Parser(doc));
        TPageOutline_Tidy(&doc->fOutline);
    }
    ReleaseFixed(&doc->fBaseURL);
    ReleaseFixed(&doc->fBaseTarget);
    // All state, write and rewind bits go; what stays is the record's own status and the mark that
    // a restart is due.
    doc->fFlag = (doc->fFlag & kKeptOnTidy) | TOVA_NETDOC_WAIT_RESTART;
}

void TNetDoc_Stop(TNetDoc* doc)
{
    // Nothing runs in a finished document or in one that waits for its restart.
    if (doc->fFlag & (uint32_t(TOVA_NETDOC_STATE_DONE) | TOVA_NETDOC_WAIT_RESTART))
        return;
    TContentParser_Stop(TNetDoc_Parser(doc));
    // A stopped document will not parse again, so a rewind still asked for is dropped.
    doc->fFlag &= ~TOVA_NETDOC_REWIND;
    doc->fFlag |= TOVA_NETDOC_STATE_DONE;
}

void TNetDoc_Tidy(TNetDoc* doc)
{
    TNetDoc_ClearScripts(doc);
    TNetDoc_EndMetainfo(doc);
    if (doc->fContent) {
        TContentParser_Unbind(TNetDoc_Parser(doc));
        // While a restart is due the outline has already been tidied by TNetDoc_PrepareRestart.
        if (!(doc->fFlag & TOVA_NETDOC_WAIT_RESTART))
            TPageOutline_Tidy(&doc->fOutline);
        doc->fContent = nullptr;
    }
    DeleteVirusChecker(doc);
    ReleaseFixed(&doc->fBaseURL);
    ReleaseFixed(&doc->fBaseTarget);
    // Text written late whose deadline has not come yet is discarded with the document.
    String_Release(&doc->fPendingWrite);
    ReleaseFixed(&doc->fWriteURL);
    String_Release(&doc->fRangeInput);
    doc->fWriteMIMEType = TOVA_MIMEID_TEXT_HTML;
    doc->fFlag &= kKeptOnTidy;
}

void TNetDoc_SetCharSet(TNetDoc* doc, const TCharSetState* state)
{
    TContentParser_SetCharSetState(TNetDoc_Parser(doc), state);
}

// ---- One slice ------------------------------------------------------------------------------------

uint32_t TNetDoc_Progress(TNetDoc* doc, int32_t* io_wake)
{
    TContentParser* parser = TNetDoc_Parser(doc);
    const int32_t* budget_pref =
        doc->fHandler && doc->fHandler->fParserClass ? doc->fHandler->fParserClass->fTimeSlicePref : nullptr;
    // Without a preference the budget is -1, meaning no time limit. It is tested at the end of a
    // round, so even a budget of 0 gets one round done.
    const int32_t budget = budget_pref ? *budget_pref : -1;
    const uint32_t start = tovaGetTickCountPeer();
    bool awaiting = false;
    for (;;) {
        if (doc->fFlag & TOVA_NETDOC_WAIT_RESTART)
            return TOVA_NETDOC_STATE_DONE;
        // While late text is pending the parser does not run; the slice only watches the deadline.
        if (doc->fFlag & TOVA_NETDOC_WRITE_PENDING) {
            const uint32_t now = tovaGetTickCountPeer();
            // The signed difference stays right when the tick count wraps: deadline 5 and now
            // 0xFFFFFFFB give 10 ms left.
            const int32_t left = int32_t(doc->fWriteDeadline - now);
            if (left <= 0) {
                doc->fFlag &= ~TOVA_NETDOC_WRITE_PENDING;
                if (TNetDoc_Pane(doc))
                    (void)ReplaceWithPendingWrite(doc, nullptr);
            } else if (io_wake && left < *io_wake) {
                *io_wake = left;
            }
            return TNetDoc_State(doc);
        }
        if (doc->fFlag & TOVA_NETDOC_PARTIALPARSE) {
            const int32_t result = RangeStep(doc);
            // The range stays open, and the next slice continues with the text left in
            // fRangeInput.
            if (result == TOVA_E_WOULDBLOCK)
                return TOVA_NETDOC_STATE_MORE;
            EndRange(doc);
            if (result != 0) {
                // Nobody waits for this answer but the slices: the parse ends here.
                SetState(doc, TOVA_NETDOC_STATE_FAILED);
                return TOVA_NETDOC_STATE_FAILED;
            }
        }
        if (Finished(doc))
            return TOVA_NETDOC_STATE_DONE;
        if (doc->fFlag & TOVA_NETDOC_REWIND) {
            doc->fFlag &= ~TOVA_NETDOC_REWIND;
            // Done here and not where the write happens, because the script that asked for the
            // rewind is then no longer inside its step.
            if (TContentParser_Rewind(parser) != 0) {
                SetState(doc, TOVA_NETDOC_STATE_FAILED);
                break;
            }
        }
        bool go_on = false;
        if (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING) {
            // A page thread must not run inside the script engine's own progress.
            if (InScriptProgress(doc))
                break;
            TNetDocScriptEntry* top = Top(doc);
            TOVA_ASSERT(top != nullptr && top->fPageThread != nullptr);
            if (top == nullptr || top->fPageThread == nullptr)
                break;
            TPageScriptContext* context = ScriptContext(doc);
            TPageThread* thread = top->fPageThread;
            // A script that runs on only after a while (its external text
            // still on its way) holds the parse without work for now.
            bool script_waits = false;
            if (context) {
                // Starts at the largest value, so a step that names no time leaves io_wake as it
                // was.
                int32_t wake = INT_MAX;
                script_waits = TPageDepot_StepScriptElement(context, thread, &wake) == TOVA_E_WOULDBLOCK && wake > 0;
                if (io_wake && wake < *io_wake)
                    *io_wake = wake;
            }
            // The step may have written during a speculative parse. The loop then goes round
            // again, and the rewind happens before the parser reads on.
            if (doc->fFlag & TOVA_NETDOC_REWIND) {
                go_on = true;
            } else {
                // The top is looked up again because the step may have changed the stack; only the
                // script that was stepped is popped, and only when done.
                if (Top(doc) && Top(doc)->fPageThread == thread && context &&
                    TPageDepot_IsScriptElementDone(context, thread)) {
                    if (!TNetDoc_PopScript(doc)) {
                        SetState(doc, TOVA_NETDOC_STATE_FAILED);
                        break;
                    }
                }
                // A script still on the stack holds the parser back, except in a speculative
                // parse, which reads on ahead of it.
                if (!(doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE) &&
                    (doc->fScriptDepth > 0 || (doc->fFlag & TOVA_NETDOC_PARTIALPARSE))) {
                    awaiting = script_waits;
                    break;
                }
            }
        }
        if (!go_on) {
            const uint32_t virus_type = uint32_t(TContent_ContentType(doc->fContent));
            if (virus_type == TOVA_MIMEID_TEXT_HTML || virus_type == TOVA_MIMEID_XHTML ||
                virus_type == TOVA_MIMEID_TEXT_PLAIN) {
                const int32_t fed = FeedVirusCheck(doc);
                if (fed == 2)
                    return TOVA_NETDOC_STATE_WAITING;
                if (fed == 3) {
                    SetState(doc, TOVA_NETDOC_STATE_FAILED);
                    return TOVA_NETDOC_STATE_FAILED;
                }
            } else {
                // For other types the check counts as done at once, so that the parser's state is
                // taken over below.
                doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_CHECK_DONE;
            }
            if (!DeliverVerdict(doc)) {
                SetState(doc, TOVA_NETDOC_STATE_FAILED);
                return TOVA_NETDOC_STATE_FAILED;
            }
            const bool scripts_before = (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING) != 0;
            const int32_t state = TContentParser_Progress(parser);
            // A parser that has read all that came waits for more of its
            // content: that lasts until the next data, it is no state of the
            // document's own.
            awaiting = state == TOVA_NETDOC_STATE_WAITING;
            // Before the check has ended, the end seen by the parser may be just the readable
            // limit, so its state is not yet taken as the document's.
            if ((doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_CHECK_DONE) && !awaiting)
                doc->fFlag |= uint32_t(state) & TOVA_NETDOC_STATE_MASK;
            const bool pushed_first = !scripts_before && (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING);
            // Another round follows only for a rewind or for a first script, which can then start
            // in this same slice if the budget allows.
            if (!(doc->fFlag & TOVA_NETDOC_REWIND) && !pushed_first)
                break;
            awaiting = false;
        }
        if (budget >= 0 && int32_t(tovaGetTickCountPeer() - start) >= budget)
            break;
    }
    const uint32_t state = TNetDoc_State(doc);
    // Waiting is reported only while the document would otherwise ask for more; done and failed
    // take precedence.
    return awaiting && state == TOVA_NETDOC_STATE_MORE ? uint32_t(TOVA_NETDOC_STATE_WAITING) : state;
}

// ---- Scripts ------------------------------------------------------------------------------------

int32_t TNetDoc_PushScript(TNetDoc* doc, tova_pix script)
{
    if (doc->fScriptDepth >= TOVA_NETDOC_MAX_SCRIPT)
        return TOVA_E_GENERIC;
    TNetDocScriptEntry* top = Top(doc);
    TPageThread* thread = nullptr;
    // The thread of the script below is passed along as the outer one, nil for the first script.
    const int32_t result = TPageDepot_QueueScript(ScriptContext(doc), 0, reinterpret_cast<void*>(uintptr_t(script)),
                                                  top ? top->fPageThread : nullptr, &thread);
    if (result != 0)
        return result;
    // The stack changes only after the queueing has succeeded, so a failure leaves no half-made
    // entry.
    thread->fNetDoc = doc;
    doc->fFlag |= TOVA_NETDOC_SCRIPT_RUNNING;
    TNetDocScriptEntry* entry = &doc->fScriptStack[doc->fScriptDepth++];
    entry->fPageThread = thread;
    entry->fWriteBuffer = tova_vhandle_nil;
    return TOVA_E_OK;
}

tova_bool TNetDoc_PopScript(TNetDoc* doc)
{
    // The caller must have a script on the stack; an empty one is answered with success and left
    // alone.
    TOVA_ASSERT(doc->fScriptDepth >= 1 && doc->fScriptDepth <= TOVA_NETDOC_MAX_SCRIPT);
    TOVA_ASSERT(doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING);
    if (doc->fScriptDepth < 1)
        return tova_true;
    TNetDocScriptEntry* entry = Top(doc);
    TOVA_ASSERT(entry->fPageThread != nullptr);
    if (entry->fPageThread) {
        if (TPageScriptContext* context = ScriptContext(doc))
            TPageDepot_FreePageThread(context, entry->fPageThread);
        entry->fPageThread = nullptr;
    }
    tova_bool ok = tova_true;
    if (entry->fWriteBuffer) {
        const int32_t length = TString_Length(entry->fWriteBuffer);
        if (length > 0) {
            // For the outermost script the text left over becomes input of the parser itself.
            if (doc->fScriptDepth == 1) {
                const char* text = static_cast<const char*>(tova_std_vhandle_lock(entry->fWriteBuffer));
                ok = TContentParser_InsertInput(TNetDoc_Parser(doc), text, length);
                tova_std_vhandle_unlock(entry->fWriteBuffer);
            } else {
                // The inner script's text comes before what the outer one has still to parse.
                TNetDocScriptEntry* lower = entry - 1;
                if (!lower->fWriteBuffer) {
                    // With no text waiting below, the handle changes owner instead of being
                    // copied, and is cleared here so that the release further down does not free
                    // it.
                    lower->fWriteBuffer = entry->fWriteBuffer;
                    entry->fWriteBuffer = tova_vhandle_nil;
                } else {
                    const char* text = static_cast<const char*>(tova_std_vhandle_lock(entry->fWriteBuffer));
                    // Inserted at the front: inner text AB before a remaining C gives ABC, the
                    // order in which it was written into the document.
                    ok = TString_InsertSS(lower->fWriteBuffer, 0, text, length);
                    tova_std_vhandle_unlock(entry->fWriteBuffer);
                }
            }
        }
        String_Release(&entry->fWriteBuffer);
    }
    // The bit is true exactly while the stack has entries; the slice and the assertion above
    // depend on it.
    if (--doc->fScriptDepth == 0)
        doc->fFlag &= ~TOVA_NETDOC_SCRIPT_RUNNING;
    return ok;
}

void TNetDoc_ClearScripts(TNetDoc* doc)
{
    TPageScriptContext* context = ScriptContext(doc);
    // Unlike TNetDoc_PopScript this throws away the text that was not parsed, as the document is
    // being reset.
    while (doc->fScriptDepth > 0) {
        TNetDocScriptEntry* entry = &doc->fScriptStack[--doc->fScriptDepth];
        if (entry->fPageThread && context)
            TPageDepot_FreePageThread(context, entry->fPageThread);
        entry->fPageThread = nullptr;
        String_Release(&entry->fWriteBuffer);
    }
    doc->fFlag &= ~TOVA_NETDOC_SCRIPT_RUNNING;
}

int32_t TNetDoc_StartScriptElement(TNetDoc* doc, void* script, TJSThread** out_state)
{
    *out_state = nullptr;
    if (!doc->fContent)
        return TOVA_E_INVAL;
    void* state = nullptr;
    const int32_t result = TContentParser_ScriptSource(TNetDoc_Parser(doc), script, nullptr, &state);
    *out_state = static_cast<TJSThread*>(state);
    return result;
}

int32_t TNetDoc_FindScript(TNetDoc* doc, void* script_thread)
{
    // Searched from the top, where the running script normally is. The -1 tells the write
    // functions that the caller is not part of the parse.
    for (int32_t i = doc->fScriptDepth - 1; i >= 0; --i) {
        const TPageThread* thread = doc->fScriptStack[i].fPageThread;
        if (thread && thread->fScriptThread == script_thread)
            return i;
    }
    return -1;
}

namespace {

// The stacked script that the state runs, or runs for: a state that a
// script's call waits for (a request's handler) is that script's own work,
// as the parser waits for the script and the script for it.
const TPageThread* AwaitedScript(const TNetDoc* doc, const TJSThread* state)
{
    // Follows fServes outward until a state matches: a handler state H serving a stacked script's
    // state T finds the entry of T. A null state finds nothing.
    for (; state; state = state->fServes)
        for (int32_t i = 0; i < doc->fScriptDepth; ++i) {
            const TPageThread* thread = doc->fScriptStack[i].fPageThread;
            if (thread && thread->fInterp == state)
                return thread;
        }
    return nullptr;
}

}  // namespace

tova_bool TNetDoc_MustParserWaitFor(TNetDoc* doc, const TJSThread* state)
{
    return AwaitedScript(doc, state) ? tova_true : tova_false;
}

tova_pix TNetDoc_AwaitedScriptElement(TNetDoc* doc, const TJSThread* state)
{
    const TPageThread* thread = AwaitedScript(doc, state);
    // The element is kept as a pointer-sized value in the thread, the reverse of the cast in
    // TNetDoc_PushScript.
    return thread ? tova_pix(reinterpret_cast<uintptr_t>(thread->fElement)) : tova_pix_nil;
}

int32_t TNetDoc_DocumentWrite(TNetDoc* doc, const char* text, int32_t length, int32_t charset, void* script_thread,
                              TFixedString url)
{
    if (!(doc->fFlag & TOVA_NETDOC_DOCWRITE_SUPPORTED)) {
        TraceUnsupported("tova_netdoc", __LINE__);
        return TOVA_E_NOTSUPPORTED;
    }
    const int32_t index = TNetDoc_FindScript(doc, script_thread);
    // A writer off the stack has two routes: into a content that is still open for writing, or
    // into fPendingWrite, which later replaces the page.
    if (index < 0) {
        if ((doc->fFlag & TOVA_NETDOC_WRITING) && !Finished(doc))
            return TContent_WriteData(doc->fContent, text, length) ? TOVA_E_OK : TOVA_E_NOMEM;
        // Read before the bit is set below, since only the first write of a series fixes the
        // address and, if the class says so, the deadline.
        const bool was_pending = (doc->fFlag & TOVA_NETDOC_WRITE_PENDING) != 0;
        if (!doc->fPendingWrite) {
            doc->fPendingWrite = String_NewSS(nullptr, 0);
            if (!doc->fPendingWrite)
                return TOVA_E_NOMEM;
        }
        if (length > 0 && !TString_AppendSS(doc->fPendingWrite, text, length))
            return TOVA_E_NOMEM;
        // Each write overwrites this, so the whole pending text is loaded with the character set
        // of the last one.
        doc->fWriteCharSet = charset;
        if (!was_pending) {
            TFixedString copy = url ? FixedString_NewFS(url) : tova_handle_nil;
            if (url && !copy)
                return TOVA_E_NOMEM;
            ReleaseFixed(&doc->fWriteURL);
            doc->fWriteURL = copy;
        }
        doc->fFlag |= TOVA_NETDOC_WRITE_PENDING;
        // With writes at 0 and 50 ms the page is loaded at 50 ms plus the delay, as each write
        // puts it off; with fWriteDelayFromFirst the deadline stays at 0 plus the delay.
        if (!was_pending || !(doc->fClass && doc->fClass->fWriteDelayFromFirst))
            doc->fWriteDeadline = tovaGetTickCountPeer() + TOVA_NETDOC_WRITE_DELAY_MS;
        // A write from a timer or a handler comes after the document's step
        // of this round: the next round takes the deadline, else a host
        // that sleeps until asked never loads what was written.
        if (TBrowserPane* pane = TNetDoc_Pane(doc))
            if (TBrowser* browser = TBrowserPane_Browser(pane))
                browser->fBrowserFlag |= TOVA_BROWSER_RUN_AGAIN;
        return TOVA_E_OK;
    }
    TOVA_ASSERT(index == doc->fScriptDepth - 1);
    // Scripts lower on the stack are waiting for the one above, so only the top one may add text.
    if (index != doc->fScriptDepth - 1)
        return TOVA_E_GENERIC;
    TNetDocScriptEntry* entry = Top(doc);
    if (length > 0 && !AppendTo(&entry->fWriteBuffer, text, length))
        return TOVA_E_NOMEM;
    doc->fWriteCharSet = charset;
    if (doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE) {
        TOVA_ASSERT(doc->fScriptDepth == 1);
        tovaDebugPrintfPeer("TNetDoc_DocumentWrite: rewind\n");
        // The text stays in the entry's buffer unparsed. What was read ahead is no longer valid
        // behind it, so the next round rewinds first; the buffer reaches the parser when the
        // script is popped.
        doc->fFlag |= TOVA_NETDOC_REWIND;
        return TOVA_E_WOULDBLOCK;
    }
    return ParseTopBuffer(doc);
}

int32_t TNetDoc_ContinueWrite(TNetDoc* doc, void* script_thread)
{
    const int32_t index = TNetDoc_FindScript(doc, script_thread);
    // The same rule as for writing: only the top script can take its leftover text further.
    if (index < 0 || index != doc->fScriptDepth - 1)
        return TOVA_E_GENERIC;
    return ParseTopBuffer(doc);
}

int32_t TNetDoc_DocumentClose(TNetDoc* doc, void*, TContent** out_content)
{
    if (out_content)
        *out_content = nullptr;
    if (!(doc->fFlag & TOVA_NETDOC_DOCWRITE_SUPPORTED)) {
        TraceUnsupported("tova_netdoc", __LINE__);
        return TOVA_E_NOTSUPPORTED;
    }
    // Ends the content that was opened for writing; clearing the bit sends later writes down the
    // pending route.
    if ((doc->fFlag & TOVA_NETDOC_WRITING) && !Finished(doc)) {
        TContent_EndWrite(doc->fContent);
        doc->fFlag &= ~TOVA_NETDOC_WRITING;
        if (out_content)
            *out_content = doc->fContent;
        return TOVA_E_OK;
    }
    if (doc->fFlag & TOVA_NETDOC_WRITE_PENDING) {
        // Cleared before the load, so the deadline in TNetDoc_Progress does not replace the page a
        // second time.
        doc->fFlag &= ~TOVA_NETDOC_WRITE_PENDING;
        TContent* written = nullptr;
        if (!ReplaceWithPendingWrite(doc, &written))
            return TOVA_E_NOMEM;
        TContent_EndWrite(written);
        if (out_content)
            *out_content = written;
    }
    return TOVA_E_OK;
}

int32_t TNetDoc_DocumentOpen(TNetDoc* doc, void* script_thread, int32_t mime_type)
{
    if (!(doc->fFlag & TOVA_NETDOC_DOCWRITE_SUPPORTED)) {
        TraceUnsupported("tova_netdoc", __LINE__);
        return TOVA_E_NOTSUPPORTED;
    }
    // Opening from a script of the running parse changes nothing: its text simply goes into the
    // current document.
    if (TNetDoc_FindScript(doc, script_thread) >= 0)
        return TOVA_E_OK;
    // Text from an earlier open is finished first, so that it does not mix with what comes now.
    const int32_t closed = TNetDoc_DocumentClose(doc, script_thread, nullptr);
    if (closed != TOVA_E_OK)
        return closed;
    // Used when the pending text is loaded, in place of the HTML type set at construction.
    doc->fWriteMIMEType = mime_type;
    return TOVA_E_OK;
}

// ---- Range parse ------------------------------------------------------------------------------

int32_t TNetDoc_ParseRange(TNetDoc* doc, tova_pix item, const char* text, int32_t length, int32_t mode,
                           uint32_t parser_flags, tova_pix owner, const TRequestOrigin* origin)
{
    TContentParser* parser = TNetDoc_Parser(doc);
    const TContentParserClass* cls = parser->fClass;
    if (cls == nullptr || cls->fBeginRange == nullptr || cls->fEndRange == nullptr)
        return TOVA_E_GENERIC;
    TPageMaker* page_maker = PageMaker(doc);
    // In a pane the page maker has to place the parsed items; if it cannot, the range is refused
    // before anything is changed.
    if (TNetDoc_Pane(doc) && !(page_maker && TPageMaker_HasRangeParsed(page_maker)))
        return TOVA_E_GENERIC;
    const int32_t kind = mode & TOVA_NETDOC_RANGE_MODE_MASK;
    // Items that the result would replace are asked about first, all before the parse starts: the
    // children for one mode, the item itself for the other. Inserting before or after replaces
    // nothing and asks nobody.
    if (cls->fQueryUnchain) {
        if (kind == TOVA_NETDOC_RANGE_CHILDREN) {
            for (tova_pix child = TTree_FirstChild(Tree(doc), item); child; child = TTree_Next(Tree(doc), child)) {
                const int32_t refused = cls->fQueryUnchain(parser, 0, child);
                if (refused != 0)
                    return refused;
            }
        } else if (kind == TOVA_NETDOC_RANGE_ITEM) {
            const int32_t refused = cls->fQueryUnchain(parser, 0, item);
            if (refused != 0)
                return refused;
        }
    }
    // A document parses one range at a time, since item, mode, owner and input are single fields.
    if (doc->fFlag & TOVA_NETDOC_PARTIALPARSE)
        return TOVA_E_WOULDBLOCK;
    doc->fRangeItem = item;
    doc->fRangeMode = kind;
    doc->fRangeOwner = owner;
    const bool under_parent =
        kind == TOVA_NETDOC_RANGE_ITEM || kind == TOVA_NETDOC_RANGE_BEFORE || kind == TOVA_NETDOC_RANGE_AFTER;
    // The markup is read in the context of the future parent: for text placed before a list entry
    // that is the list, for new children it is the item itself.
    doc->fRangeParent = under_parent ? TTree_Parent(Tree(doc), item) : item;
    String_Release(&doc->fRangeInput);
    doc->fRangeInput = String_NewSS(text, length > 0 ? length : 0);
    if (!doc->fRangeInput)
        return TOVA_E_NOMEM;
    const int32_t begun = TContentParser_BeginRange(parser, doc->fRangeParent, parser_flags);
    if (begun != 0) {
        String_Release(&doc->fRangeInput);
        return begun;
    }
    // Set before the first step, so that a step that blocks is found and continued by
    // TNetDoc_Progress.
    doc->fFlag |= TOVA_NETDOC_PARTIALPARSE;
    doc->fRangeOrigin = origin ? *origin : TRequestOrigin{};
    const int32_t result = RangeStep(doc);
    // To the caller a blocked range has started well; a later failure shows up as the failed state
    // of the document.
    if (result == TOVA_E_WOULDBLOCK)
        return TOVA_E_OK;
    EndRange(doc);
    return result;
}

// ---- Speculative rewind -----------------------------------------------------------------------

int32_t TNetDoc_RewindSpeculation(TNetDoc* doc, tova_pix stop_item, tova_bool stop_is_parent)
{
    TOVA_ASSERT(doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE);
    TPageOutline* outline = &doc->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    TOVA_ASSERT(stop_item == root || TTree_IsDescendant(Tree(doc), stop_item, root));
    // Serials from this mark on belong to what was read ahead and not yet shown to scripts.
    const int32_t mark = outline->fDOMReadableLimit;
    tova_pix item = root;
    bool entering = true;
    while (item) {
        if (entering) {
            // The walk runs backwards from the end of the document, last child first. Without
            // stop_is_parent it ends on reaching the stop item, whose subtree is kept whole; with
            // it, the children are still examined.
            if (item == stop_item && !stop_is_parent)
                break;
            const tova_pix child = TTree_LastChild(Tree(doc), item);
            if (child)
                item = child;
            else
                entering = false;
            continue;
        }
        if (item == stop_item && stop_is_parent)
            break;
        // Noted before a deletion, as the item cannot be asked afterwards.
        const tova_pix prev = TTree_Prev(Tree(doc), item);
        const tova_pix parent = TTree_Parent(Tree(doc), item);
        // Items without a source position (implied, generated or written) that lie
        // after the stop were made while speculating, as were those at or after the mark.
        const int32_t serial = item != root ? TPageOutline_ItemSerial(outline, item) : 0;
        // With a mark of 120 an item of serial 150 goes, one of 80 stays, and one of -1 goes. The
        // root is never deleted.
        if (item != root && (serial >= mark || serial < 0)) {
            // Listeners and indexes are served while the item is still in place; if that fails the
            // walk stops with the item kept.
            if (!TNetDoc_NotifyItem(doc, item, TOVA_NETDOC_NTFY_REMOVED))
                return TOVA_E_NOMEM;
            TNetDoc_OutlineWillChange(doc, item, tova_pix_nil);
            DeleteSubtree(doc, item);
        }
        if (prev) {
            item = prev;
            entering = true;
        } else {
            item = parent;
        }
    }
    return TOVA_E_OK;
}

// ---- Pruning ----------------------------------------------------------------------------------

void TNetDoc_PruneDetached(TNetDoc* doc)
{
    // In these states the outline has been tidied or was never started.
    if ((doc->fFlag & TOVA_NETDOC_WAIT_RESTART) || doc->fContent == nullptr)
        return;
    TPageOutline* outline = &doc->fOutline;
    if (!outline->fDeleteRoot)
        return;
    tova_pix top = TTree_FirstChild(Tree(doc), outline->fDeleteRoot);
    while (top) {
        // Read first, since the current subtree is about to be deleted or moved.
        const tova_pix next = TTree_Next(Tree(doc), top);
        if (SubtreeReleasable(doc, top)) {
            DeleteSubtree(doc, top);
        } else {
            TTree_Unchain(Tree(doc), top);
            // Someone still holds on to an item in it, so the subtree goes back among the detached
            // ones, from where TNetDoc_DeleteDetached can offer it again.
            TTree_ChainChildBefore(Tree(doc), outline->fUnchainRoot, tova_pix_nil, top);
        }
        top = next;
    }
}

void TNetDoc_DeleteDetached(TNetDoc* doc, tova_pix top)
{
    TPageOutline* outline = &doc->fOutline;
    // Only the top of a subtree that hangs directly under fUnchainRoot is accepted; items still in
    // the document or deeper down are ignored.
    if (!top || !outline->fDeleteRoot || TTree_Parent(Tree(doc), top) != outline->fUnchainRoot)
        return;
    // A markup range being parsed builds under a root of its own there.
    if ((doc->fFlag & TOVA_NETDOC_PARTIALPARSE) && TPageOutline_ItemTypeID(outline, top) == TOVA_OUTLINE_TYPEID_ROOT)
        return;
    TTree_Unchain(Tree(doc), top);
    // This only queues the subtree; TNetDoc_PruneDetached asks the listeners and deletes.
    TTree_ChainChildBefore(Tree(doc), outline->fDeleteRoot, tova_pix_nil, top);
}

// ---- Listener and notifications ---------------------------------------------------------------

tova_bool TNetDoc_BeginMetainfo(TNetDoc* doc)
{
    if (doc->fMetainfoProc == nullptr)
        return tova_true;
    if (doc->fMetainfoProc(doc->fMetainfoPool, doc, TOVA_NETDOC_EVENT_START, tova_pix_nil))
        return tova_true;
    // A listener that refuses the start is dropped, so it gets neither item events nor the end
    // event.
    doc->fMetainfoProc = nullptr;
    doc->fMetainfoPool = nullptr;
    return tova_false;
}

void TNetDoc_EndMetainfo(TNetDoc* doc)
{
    if (doc->fMetainfoProc)
        (void)doc->fMetainfoProc(doc->fMetainfoPool, doc, TOVA_NETDOC_EVENT_END, tova_pix_nil);
    // Forgotten after the end event, which makes further calls harmless; several clean-up paths
    // call this for the same document.
    doc->fMetainfoProc = nullptr;
    doc->fMetainfoPool = nullptr;
}

tova_bool TNetDoc_NotifyItem(TNetDoc* doc, tova_pix item, int32_t type)
{
    TOVA_ASSERT(type >= 0 && type <= TOVA_NETDOC_NTFY_TYPE_MASK);
    TPageOutline* outline = &doc->fOutline;
    const int32_t item_type = TPageOutline_ItemTypeID(outline, item);
    int32_t event = -1;
    if (IsElementType(item_type))
        event = TOVA_NETDOC_NTFY_ELEMENT | type;
    else if (item_type == TOVA_OUTLINE_TYPEID_TEXT || item_type == TOVA_OUTLINE_TYPEID_COMMENT ||
             item_type == TOVA_OUTLINE_TYPEID_CDATASECTION)
        event = TOVA_NETDOC_NTFY_CHARDATA | type;
    else if (item_type == TOVA_OUTLINE_TYPEID_PI)
        event = TOVA_NETDOC_NTFY_PI | type;
    // Items of the remaining types, the root among them, concern no listener and count as success.
    if (event < 0)
        return tova_true;
    // Names are indexed with ids: a window's named properties are looked up
    // by them, and an entry left behind would name an element outside the
    // document, or one already deleted.
    const uint32_t index_kinds = TOVA_OUTLINE_ATTRKIND_ID | TOVA_OUTLINE_ATTRKIND_NAME | TOVA_OUTLINE_ATTRKIND_CLASS;
    TCDataFormatter* formatter = &TNetDoc_Parser(doc)->fFormatter;
    // Indexed before the listener is called, so that it can already find a new element by its id.
    if (IsElementType(item_type) && type == TOVA_NETDOC_NTFY_INSERTED &&
        !TPageOutline_IndexIdClass(outline, formatter, item, index_kinds))
        return tova_false;
    if (doc->fMetainfoProc && !doc->fMetainfoProc(doc->fMetainfoPool, doc, event, item))
        return tova_false;
    // The mirror image of the insertion: the entry is removed only after the listener has run, so
    // the element can still be looked up during the call.
    if (IsElementType(item_type) && type == TOVA_NETDOC_NTFY_REMOVED &&
        !TPageOutline_UnindexIdClass(outline, formatter, item, index_kinds))
        return tova_false;
    return tova_true;
}

void TNetDoc_OutlineWillChange(TNetDoc* doc, tova_pix item, tova_pix second)
{
    // Documents of no pane (made for scripts) come from the browser's class too.
    if (TPageDepotClass* depots = TBrowser_PageDepotClass(doc->fClass ? doc->fClass->fBrowser : nullptr))
        TPageDepotClass_OutlineWillChange(depots, doc, item, second);
}

void TNetDoc_NotifyVirusCheckResult(TNetDoc* doc, int32_t code)
{
    if (doc->fVirusCheck == nullptr)
        return;
    // The answer ends the wait for it.
    doc->fVirusCheckFlag &= ~TOVA_NETDOC_VIRUS_WAIT_ANSWER;
    if (code == TOVA_NETDOC_VIRUS_ANSWER_SHOW) {
        doc->fVirusCheckFlag |= TOVA_NETDOC_VIRUS_SHOW_ANYWAY;
        // Only the choice is recorded. The final length is set by the next slice through
        // DeliverVerdict, if the verdict has not been delivered yet.
        return;
    }
    TVirusChecker_Notify(doc->fVirusCheck, code);
    // The content is closed only if the verdict is already out; before that, DeliverVerdict will
    // do it.
    SetFinalLength(doc, (doc->fVirusCheckFlag & TOVA_NETDOC_VIRUS_DELIVERED) != 0);
}

void TNetDocChain_Initialize(TNetDocChain* holder, TNetDocClass* cls, TBrowserPane* pane)
{
    holder->fClassRef = cls;
    // Marks the built-in first record as free without constructing it; TNetDoc_Construct has to
    // run before it is used.
    holder->fFirst.fFlag = 0;
    holder->fCurrent = nullptr;
    // TNetDoc_Pane reads the pane from here, so documents of the chain hold no pane pointer of
    // their own.
    holder->fPane = pane;
}
