// Network documents: records, parsing, script writes and the virus check.
#include "tova/libwww/netdoc/tova_netdoc.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Gives nil for a document without a holder, which is the case right after TNetDoc_Setup, so
// callers hand on a pane that may be nil.
TBrowserPane* PaneOf(const TNetDoc* netdoc) { return netdoc->fHolder ? netdoc->fHolder->fPane : nullptr; }

// Takes the address of the field so that the field is nil afterwards; a second release of the same
// field then does nothing.
void ReleaseFixed(TFixedString* fixed)
{
    if (*fixed)
        TFixedString_Delete(*fixed);
    *fixed = tova_handle_nil;
}

void FreePendingText(TNetDoc* netdoc)
{
    if (netdoc->fPendingText)
        tova_std_vhandle_free(netdoc->fPendingText);
    netdoc->fPendingText = tova_vhandle_nil;
}

// A negative value means that no character set is known yet; TNetDoc_PumpScan tests for that.
int32_t ParserCharSet(const TNetDoc* netdoc) { return netdoc->fParser.fCharSetState.fCurrent; }

}  // namespace

// ---- Records ---------------------------------------------------------------------------

TNetDoc* TNetDoc_Allocate(TNetDocPool* pool)
{
    TNetDoc* netdoc = nullptr;
    // The first slot without the used bit wins; memory is asked for only when all slots of the
    // pool are taken.
    for (int32_t i = 0; i < pool->fCount && netdoc == nullptr; ++i)
        if ((pool->fItems[i].fFlag & TOVA_NETDOC_USED) == 0)
            netdoc = &pool->fItems[i];
    if (netdoc) {
        // The whole flag word is assigned, so bits left by the slot's former use vanish and the
        // heap bit stays clear, by which TNetDoc_Release knows a slot.
        netdoc->fFlag = TOVA_NETDOC_USED;
    } else {
        const int32_t size = int32_t(sizeof(TNetDoc));
        netdoc = static_cast<TNetDoc*>(pool->fAllocator ? pool->fAllocator(size) : tova_std_memory_alloc(size));
        if (netdoc == nullptr)
            return nullptr;
        // TNetDoc_Setup leaves several fields alone, among them the binding and most of the
        // outline, and StartParsing tears the outline down before it first sets it up. A heap
        // record therefore has to start as zeros.
        tova_mem_fill(netdoc, 0, size);
        netdoc->fFlag = TOVA_NETDOC_USED | TOVA_NETDOC_HEAP;
    }
    TBrowserMain_SetLoopLimitTime(&netdoc->fLoopTime, pool->fLoopLimit);
    return netdoc;
}

// Handles are overwritten here, not released, so a record that is used again must have given up
// its strings, text and checker before, as TNetDoc_Close does.
void TNetDoc_Setup(TNetDoc* netdoc, TNetDocPool* pool, TNetDoc* previous)
{
    netdoc->fPool = pool;
    netdoc->fHolder = nullptr;
    netdoc->fContent = nullptr;
    netdoc->fBaseURL = tova_handle_nil;
    netdoc->fBaseTarget = tova_handle_nil;
    netdoc->fPendingText = tova_vhandle_nil;
    netdoc->fLoadURL = tova_handle_nil;
    netdoc->fLoadMode = 0;
    netdoc->fScan = nullptr;
    netdoc->fScanFlag = 0;
    // The used and heap bits were set by TNetDoc_Allocate just before and must survive, since
    // TNetDoc_Release decides by them how to give the record back.
    netdoc->fFlag &= TOVA_NETDOC_KEPT;
    if (previous)
        previous->fNext = netdoc;
    netdoc->fNext = nullptr;
    netdoc->fPrevious = previous;
    // StartParsing falls back on this size procedure when the binding has no page maker.
    netdoc->fOutline.fItemSize = pool ? pool->fItemSize : nullptr;
    netdoc->fParser.fClass = nullptr;
    // Without input settings the parser starts with no character set.
    TCharSetContext_Initialize(nullptr, &netdoc->fParser.fCharSetState);
    netdoc->fParser.fGuesser.fExplicitCharset = -1;
    netdoc->fParser.fGuesser.fExplicitLangSet = -1;
}

TNetDoc* TNetDoc_New(TNetDocPool* pool, TNetDoc* previous)
{
    TNetDoc* netdoc = TNetDoc_Allocate(pool);
    if (netdoc)
        TNetDoc_Setup(netdoc, pool, previous);
    return netdoc;
}

// Drops the class without ending the parser; a parser that still runs is ended by TNetDoc_Close.
void TNetDoc_Detach(TNetDoc* netdoc) { netdoc->fParser.fClass = nullptr; }

void TNetDoc_Release(TNetDoc* netdoc)
{
    TOVA_ASSERT(netdoc->fFlag & TOVA_NETDOC_USED);
    // A heap record goes back through the pool's own free procedure when there is one, the
    // counterpart of the allocator choice in TNetDoc_Allocate. A slot is merely marked free.
    if (netdoc->fFlag & TOVA_NETDOC_HEAP) {
        TNetDocPool* pool = netdoc->fPool;
        if (pool && pool->fFree)
            pool->fFree(netdoc);
        else
            tova_std_memory_free(netdoc);
        // The record is gone here, so the flag below must not be touched.
        return;
    }
    netdoc->fFlag = 0;
}

// The outline lies inside the record and so has to come down before the record is released. The
// base URL, pending text and checker are not let go here, and the neighbours' chain links stay as
// they are; the caller has to see to both.
void TNetDoc_Delete(TNetDoc* netdoc)
{
    TNetDoc_Detach(netdoc);
    TPageOutline_Teardown(&netdoc->fOutline);
    TNetDoc_Release(netdoc);
}

// ---- Parsing ---------------------------------------------------------------------------

namespace {

// The caller owns the string. A content without a URL gets a string of length 0, so callers can
// take nil as a failure to make one.
TFixedString ContentURLString(TContent* content)
{
    const TFixedString url = TContent_URL(content);
    return url ? FixedString_NewFS(url) : FixedString_NewSS("", 0);
}

// Sets both state bits, which reads as 3, failed, and takes over the URL, which may be nil. With
// the content nil a later TNetDoc_Close returns at once, so whatever was started has to be undone
// before this call.
int32_t FailOpen(TNetDoc* netdoc, TFixedString url)
{
    netdoc->fFlag |= TOVA_NETDOC_STATE;
    if (url)
        TFixedString_Delete(url);
    netdoc->fContent = nullptr;
    return 0;
}

// The outline, the parser and the page maker on this document; on a failure
// what was started is undone.
tova_bool StartParsing(TNetDoc* netdoc)
{
    const TNetDocBinding* binding = netdoc->fBinding;
    const TOutlineItemSizeProc item_size = binding->fPageMaker ? binding->fPageMaker->fItemSize
                                                               : netdoc->fOutline.fItemSize;
    // A first document keeps the tree of the page last shown until it opens again.
    TPageOutline_Teardown(&netdoc->fOutline);
    if (!TPageOutline_Setup(&netdoc->fOutline, item_size))
        return tova_false;
    TContentParser* parser = &netdoc->fParser;
    // The parser's links are filled in before its initialize procedure runs, as that procedure
    // gets the parser itself. A class without such a procedure counts as started.
    parser->fClass = binding->fParserClass;
    parser->fContent = netdoc->fContent;
    parser->fNetDoc = netdoc;
    parser->fOutline = &netdoc->fOutline;
    parser->fExternalParsingContents = 0;
    parser->fReader = TContentReader{.fContent = netdoc->fContent};
    if (parser->fClass && parser->fClass->fInitialize &&
        !parser->fClass->fInitialize(parser, netdoc->fContent, netdoc, &netdoc->fOutline)) {
        // The initialization failed, so the parser is not ended but just loses its class; only the
        // outline has to be undone.
        parser->fClass = nullptr;
        TPageOutline_Teardown(&netdoc->fOutline);
        return tova_false;
    }
    // By now the parser runs, so a page maker that fails to start takes down both, the parser
    // first because it points at the outline.
    if (binding->fPageMaker && binding->fPageMaker->fStart && !binding->fPageMaker->fStart(netdoc)) {
        TContentParser_End(parser);
        TPageOutline_Teardown(&netdoc->fOutline);
        return tova_false;
    }
    return tova_true;
}

}  // namespace

// Returns 1, or 0 with the state set to failed. The URL string is made first and stays with this
// function until the end, so each failure can hand it to FailOpen.
int32_t TNetDoc_Open(TNetDoc* netdoc, TContent* content, const TNetDocBinding* binding)
{
    const TFixedString url = ContentURLString(content);
    if (!url)
        return FailOpen(netdoc, url);
    netdoc->fBinding = binding;
    if (!binding)
        return FailOpen(netdoc, url);
    netdoc->fContent = content;
    // The checker is made from the document's content, so the content has to be set before this.
    TNetDoc_StartScan(netdoc);
    if (!StartParsing(netdoc)) {
        TNetDoc_EndScan(netdoc);
        return FailOpen(netdoc, url);
    }
    // The string is stored without releasing an older one; the document must have been closed or
    // freshly set up.
    TOVA_ASSERT(netdoc->fBaseURL == tova_handle_nil);
    netdoc->fBaseURL = url;
    // While this bit is set, script writes from outside the parsing go into the content itself;
    // TNetDoc_FlushWrite ends that.
    if (TContent_IsOpenForWriting(content))
        netdoc->fFlag |= TOVA_NETDOC_WRITTEN;
    return 1;
}

// Parses the same content again with the same binding and checker. The tree is restarted and the
// base URL made anew.
int32_t TNetDoc_Reopen(TNetDoc* netdoc)
{
    TContent* content = netdoc->fContent;
    if (!content || !netdoc->fBinding) {
        netdoc->fFlag |= TOVA_NETDOC_STATE;
        return 0;
    }
    // Clears the parse state, the wait for a script and a delayed load together. For example 0x4D,
    // a finished heap record with a delayed load, becomes 0x0C.
    netdoc->fFlag &= TOVA_NETDOC_KEPT;
    const TFixedString url = ContentURLString(content);
    if (!url || !TPageOutline_Restart(&netdoc->fOutline)) {
        // Nothing stays open that a later close, which needs a content, would miss.
        ReleaseFixed(&netdoc->fBaseURL);
        TNetDoc_EndScan(netdoc);
        TContentParser_End(&netdoc->fParser);
        TPageOutline_Teardown(&netdoc->fOutline);
        return FailOpen(netdoc, url);
    }
    // The old URL is released only once the new one exists and the outline has restarted.
    ReleaseFixed(&netdoc->fBaseURL);
    netdoc->fBaseURL = url;
    if (netdoc->fScan) {
        // Lets TNetDoc_PumpScan choose the character set again if the check still runs. The other
        // scan bits stay, so a check that is over is not repeated.
        netdoc->fScanFlag &= ~TOVA_NETDOC_SCAN_CHARSET;
        TScanChecker_SetCharSet(netdoc->fScan, ParserCharSet(netdoc));
    }
    TContentParser_Reset(&netdoc->fParser);
    return 1;
}

// Does nothing without a content, which covers documents already closed and those whose opening
// failed. The tree is kept; it goes at the next opening or in TNetDoc_Delete.
void TNetDoc_Close(TNetDoc* netdoc)
{
    if (!netdoc->fContent)
        return;
    TContentParser_End(&netdoc->fParser);
    TPageOutline_FitText(&netdoc->fOutline);
    netdoc->fContent = nullptr;
    TNetDoc_EndScan(netdoc);
    TOVA_ASSERT(netdoc->fBaseURL);
    ReleaseFixed(&netdoc->fBaseURL);
    ReleaseFixed(&netdoc->fBaseTarget);
    // Text still waiting for its delayed load is dropped here; to keep it, TNetDoc_FlushWrite has
    // to come first.
    FreePendingText(netdoc);
    ReleaseFixed(&netdoc->fLoadURL);
    netdoc->fLoadMode = 0;
    netdoc->fFlag &= TOVA_NETDOC_KEPT;
}

// Unlike TNetDoc_Close this keeps the content, the checker and the pending text.
void TNetDoc_Reset(TNetDoc* netdoc)
{
    if (netdoc->fContent) {
        TContentParser_Reset(&netdoc->fParser);
        TPageOutline_FitText(&netdoc->fOutline);
    }
    TOVA_ASSERT(netdoc->fBaseURL);
    ReleaseFixed(&netdoc->fBaseURL);
    ReleaseFixed(&netdoc->fBaseTarget);
    netdoc->fFlag &= TOVA_NETDOC_KEPT;
}

void TNetDoc_SetInputSettings(TNetDoc* netdoc, const TCharSetContext* settings)
{
    TContentParser_SetInputSettings(&netdoc->fParser, settings);
}

namespace {

// The pending text becomes a new document of the pane: the load's result.
int32_t LoadPendingText(TNetDoc* netdoc, TContent** out_content)
{
    // The URL the first delayed write brought goes before the document's own.
    const TFixedString url = netdoc->fLoadURL ? netdoc->fLoadURL : netdoc->fBaseURL;
    int32_t length = 0;
    const char* text = "";
    // Without pending text a load of length 0 is made. Otherwise the text stays locked until the
    // load returns, because the load reads it through the pointer.
    if (netdoc->fPendingText) {
        length = TString_Length(netdoc->fPendingText);
        text = static_cast<const char*>(tova_std_vhandle_lock(netdoc->fPendingText));
    }
    const int32_t result = TBrowserPane_LoadWritten(PaneOf(netdoc), url, netdoc->fLoadMode, text, length,
                                                    netdoc->fPendingCharset, TOVA_LOAD_WRITTEN_CONTENT, out_content);
    if (netdoc->fPendingText)
        tova_std_vhandle_unlock(netdoc->fPendingText);
    // The text is the new document's now; later writes start another.
    FreePendingText(netdoc);
    return result;
}

}  // namespace

int32_t TNetDoc_Step(TNetDoc* netdoc, int32_t* inout_next)
{
    // Comes before the test for finished, since a delayed load is mostly a matter of documents
    // that have ended.
    if (netdoc->fFlag & TOVA_NETDOC_DELAYED_LOAD) {
        // The difference is taken as a signed number, so it holds when the tick counter wraps: a
        // load time of 0x64 seen at tick 0xFFFFFF9C leaves 200 ms.
        const int32_t left = int32_t(netdoc->fLoadTime - tovaGetTickCountPeer());
        if (left <= 0) {
            // Cleared before the load, so that a step made during it does not load the same text
            // twice.
            netdoc->fFlag &= ~TOVA_NETDOC_DELAYED_LOAD;
            TContent* loaded = nullptr;
            (void)LoadPendingText(netdoc, &loaded);
        } else if (inout_next && left < *inout_next) {
            *inout_next = left;
        }
        return int32_t(netdoc->fFlag & TOVA_NETDOC_STATE);
    }
    // State 3 has this bit too, so a failed document stops here as well.
    if (netdoc->fFlag & TOVA_NETDOC_FINISHED)
        return 1;
    if (netdoc->fFlag & TOVA_NETDOC_WAIT_SCRIPT) {
        // The engines may finish the script, and TNetDoc_ScriptDone then clears the wait bit;
        // hence the second test.
        TPageDepot_RunScriptEngines(PaneOf(netdoc));
        if (netdoc->fFlag & TOVA_NETDOC_WAIT_SCRIPT)
            return int32_t(netdoc->fFlag & TOVA_NETDOC_STATE);
    }
    if (netdoc->fPendingText) {
        // One chunk for each step. While some text remains, or a script in it has to be waited
        // for, the parser's own step is not reached, so written text keeps its place before the
        // rest of the content.
        const int32_t fed = TNetDoc_FeedPending(netdoc, tova_true);
        if (fed == -2 || (netdoc->fFlag & TOVA_NETDOC_WAIT_SCRIPT))
            return int32_t(netdoc->fFlag & TOVA_NETDOC_STATE);
    }
    const int32_t pumped = TNetDoc_PumpScan(netdoc);
    // The value 2 equals the failed bit, so it is returned but must not be put into the flags.
    if (pumped == TOVA_NETDOC_WAITING)
        return TOVA_NETDOC_WAITING;
    if (pumped == 3) {
        netdoc->fFlag |= TOVA_NETDOC_STATE;
        return 3;
    }
    if (!TNetDoc_FinishScan(netdoc)) {
        netdoc->fFlag |= TOVA_NETDOC_STATE;
        return 3;
    }
    const int32_t state = TContentParser_Step(&netdoc->fParser);
    // The parser's end counts only once the check has published. Without a checker
    // TNetDoc_PumpScan sets that bit at once; with one, a parser that ends early leaves the
    // document running.
    if (netdoc->fScanFlag & TOVA_NETDOC_SCAN_PUBLISH)
        netdoc->fFlag |= uint32_t(state) & TOVA_NETDOC_STATE;
    return int32_t(netdoc->fFlag & TOVA_NETDOC_STATE);
}

void TNetDoc_Abort(TNetDoc* netdoc)
{
    if (netdoc->fFlag & TOVA_NETDOC_FINISHED)
        return;
    TContentParser_Stop(&netdoc->fParser);
    // Sets bit 0 alone, so an aborted document reads as finished, not failed.
    netdoc->fFlag |= TOVA_NETDOC_FINISHED;
}

int32_t TNetDoc_FeedPending(TNetDoc* netdoc, tova_bool one_chunk)
{
    if (!netdoc->fPendingText)
        return 0;
    // The text is taken off the document while the parser reads it: a script
    // in it may write again, and what it writes goes in where it stands,
    // before the rest of this text.
    const TString text = netdoc->fPendingText;
    netdoc->fPendingText = tova_vhandle_nil;
    const int32_t charset = netdoc->fPendingCharset;
    // A counter, not a flag, because a script in the text can write and so enter this function
    // again.
    netdoc->fParser.fExternalParsingContents++;
    const int32_t total = TString_Length(text);
    int32_t len = total;
    int32_t consumed = 0;
    tova_bool failed = tova_false;
    tova_bool mark = one_chunk;
    while (len > 0) {
        // Locked anew for each chunk and unlocked before the result is looked at, so no pointer
        // into the text outlives a write.
        const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
        const int32_t n = TContentParser_Write(&netdoc->fParser, bytes + consumed, len, charset, mark);
        tova_std_vhandle_unlock(text);
        // Zero means the parser took nothing and the rest is kept; a negative number is a failure
        // and the rest is thrown away.
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        // The parser may report more than it was given. With 10 bytes in all, 6 consumed and 4
        // left, an answer of 7 adds 4, and the length ends at 0.
        consumed += n < len ? n : len;
        len = total - consumed;
        TOVA_ASSERT(len >= 0);
        mark = tova_false;
        if (one_chunk)
            break;
    }
    netdoc->fParser.fExternalParsingContents--;
    if (len == 0 || failed) {
        tova_std_vhandle_free(text);
        return failed ? -1 : 0;
    }
    (void)TString_RemoveRange(text, 0, consumed);
    // If "cd" is left and a script wrote "xy" meanwhile, the pending text becomes "xycd".
    if (netdoc->fPendingText) {
        // Written while this text was read: it comes first.
        if (!TString_AppendTS(netdoc->fPendingText, text)) {
            tova_std_vhandle_free(text);
            return -1;
        }
        tova_std_vhandle_free(text);
    } else {
        netdoc->fPendingText = text;
    }
    return -2;
}

// ---- Scripts ---------------------------------------------------------------------------

int32_t TNetDoc_RunScript(TNetDoc* netdoc, const char* text, int32_t length, int32_t charset, int32_t language)
{
    // With no engine for the language, or one already running, the script is passed over. The
    // answer is 1 either way; whether the parser has to wait is told by the wait bit alone.
    TScriptEngine* engine = TPageDepot_ScriptEngine(PaneOf(netdoc), language);
    if (engine && !TScriptEngine_IsRunning(engine)) {
        const int32_t position = netdoc->fOutline.fConsumed;
        if (TScriptEngine_Run(engine, text, length, charset, position) != 0)
            netdoc->fFlag |= TOVA_NETDOC_WAIT_SCRIPT;
    }
    return 1;
}

void TNetDoc_ScriptDone(TNetDoc* netdoc)
{
    // Both tests are needed: the document must be waiting and the pane must have a running script
    // to release. The bit is cleared last, and parsing goes on with the next step.
    if ((netdoc->fFlag & TOVA_NETDOC_WAIT_SCRIPT) && TPageDepot_RunningScript(PaneOf(netdoc)) != 0) {
        TPageDepot_ReleaseRunningScript(PaneOf(netdoc));
        netdoc->fFlag &= ~TOVA_NETDOC_WAIT_SCRIPT;
    }
}

int32_t TNetDoc_CreateElement(TNetDoc* netdoc, const char* name, int32_t length, int32_t flags, tova_pix* out_item)
{
    if (!netdoc->fContent || !netdoc->fBinding)
        return TOVA_E_INVAL;
    return TContentParser_CreateElement(&netdoc->fParser, name, length, flags, out_item);
}

namespace {

tova_bool AppendPending(TNetDoc* netdoc, const char* text, int32_t length, int32_t charset)
{
    if (!netdoc->fPendingText) {
        netdoc->fPendingText = String_NewSS(text, length);
        if (!netdoc->fPendingText)
            return tova_false;
    } else {
        TStringEditor editor;
        TStringEditor_Open(netdoc->fPendingText, &editor);
        const tova_bool ok = TStringEditor_InsertSS(netdoc->fPendingText, &editor, text, length);
        // The editor is closed before the result is tested, so a failed insertion does not leave
        // it open.
        TStringEditor_Close(netdoc->fPendingText, &editor);
        if (!ok)
            return tova_false;
    }
    // One character set holds for the whole pending text, that of the latest successful write.
    netdoc->fPendingCharset = charset;
    return tova_true;
}

// True just for the script the parser stands still for; another script's write is treated as
// coming from outside.
tova_bool WaitsFor(const TNetDoc* netdoc, intptr_t script)
{
    return (netdoc->fFlag & TOVA_NETDOC_WAIT_SCRIPT) && script == TPageDepot_RunningScript(PaneOf(netdoc));
}

}  // namespace

// Text takes one of three ways: into the parser at the place of the waiting script, into a content
// still open for writing, or into the pending text for a delayed load.
int32_t TNetDoc_Write(TNetDoc* netdoc, const char* text, int32_t length, int32_t charset, intptr_t script,
                      TFixedString url)
{
    if (WaitsFor(netdoc, script)) {
        if (!AppendPending(netdoc, text, length, charset))
            return 0;
        // The document was ended while its script still ran, so the text is kept but no longer
        // parsed.
        if (netdoc->fFlag & TOVA_NETDOC_FINISHED)
            return 1;
        // An answer of -2 counts as success, as the rest stays pending for later steps.
        return TNetDoc_FeedPending(netdoc, tova_false) == -1 ? 0 : 1;
    }
    // Asks for written set and finished clear: flags 0x24 pass, 0x25 do not.
    if ((netdoc->fFlag & (TOVA_NETDOC_WRITTEN | TOVA_NETDOC_FINISHED)) == TOVA_NETDOC_WRITTEN)
        return TContent_AppendWrite(netdoc->fContent, text, length);
    if (!AppendPending(netdoc, text, length, charset))
        return 0;
    // The first write of a series decides the URL; later ones leave it alone.
    if (!(netdoc->fFlag & TOVA_NETDOC_DELAYED_LOAD) && url) {
        ReleaseFixed(&netdoc->fLoadURL);
        netdoc->fLoadURL = FixedString_NewFS(url);
    }
    netdoc->fFlag |= TOVA_NETDOC_DELAYED_LOAD;
    // Each further write moves the time on: writes at 0 and 600 ms are loaded together at 1600 ms.
    netdoc->fLoadTime = tovaGetTickCountPeer() + TOVA_NETDOC_WRITE_DELAY_MS;
    return 1;
}

int32_t TNetDoc_FlushWrite(TNetDoc* netdoc)
{
    if ((netdoc->fFlag & (TOVA_NETDOC_WRITTEN | TOVA_NETDOC_FINISHED)) == TOVA_NETDOC_WRITTEN) {
        TContent_EndWrite(netdoc->fContent);
        netdoc->fFlag &= ~TOVA_NETDOC_WRITTEN;
        return 1;
    }
    if (netdoc->fFlag & TOVA_NETDOC_DELAYED_LOAD) {
        // Cleared first, so that TNetDoc_Step does not load the text again.
        netdoc->fFlag &= ~TOVA_NETDOC_DELAYED_LOAD;
        TContent* loaded = nullptr;
        const int32_t result = LoadPendingText(netdoc, &loaded);
        // The new content gets no more text after a close, so its writing is ended. The timed load
        // in TNetDoc_Step does not do this.
        if (result > 0 && loaded)
            TContent_EndWrite(loaded);
        return result;
    }
    return 1;
}

int32_t TNetDoc_CloseWrite(TNetDoc* netdoc, intptr_t script, int32_t mode)
{
    // A script inside the text being parsed has nothing to close, as its writes go straight to the
    // parser.
    if (WaitsFor(netdoc, script))
        return 1;
    const int32_t result = TNetDoc_FlushWrite(netdoc);
    // Stored after the flush, so the mode applies to the next delayed load and not to the one just
    // made.
    if (result > 0)
        netdoc->fLoadMode = mode;
    return result;
}

// ---- Virus check -----------------------------------------------------------------------

void TNetDoc_StartScan(TNetDoc* netdoc)
{
    netdoc->fScanFlag = 0;
    netdoc->fScan = nullptr;
    TBrowserPane* pane = PaneOf(netdoc);
    // Leaving the checker nil is how the check is skipped; TNetDoc_PumpScan then publishes at
    // once.
    if (!TBrowser_HasScanFactory(pane) || TBrowserPane_ExemptsScan(pane, netdoc->fContent))
        return;
    int32_t error = 0;
    netdoc->fScan = TScanChecker_NewStream(pane, netdoc->fContent, &error);
    if (!netdoc->fScan) {
        TBrowser_ReportContentError(pane, netdoc->fContent, error ? error : TOVA_E_NOMEM);
        return;
    }
    TScanChecker_SetType(netdoc->fScan, TContent_ContentType(netdoc->fContent));
    // The set may still be unknown here; TNetDoc_PumpScan gives the checker a definite one before
    // the first bytes.
    TScanChecker_SetCharSet(netdoc->fScan, ParserCharSet(netdoc));
}

void TNetDoc_EndScan(TNetDoc* netdoc)
{
    if (netdoc->fScan)
        TScanChecker_Delete(netdoc->fScan);
    netdoc->fScan = nullptr;
    netdoc->fScanFlag = 0;
}

void TNetDoc_SetScannedLength(TNetDoc* netdoc, int32_t length, tova_bool final)
{
    if (netdoc->fContent)
        TContent_SetScannedLength(netdoc->fContent, length, final);
}

int32_t TNetDoc_PumpScan(TNetDoc* netdoc)
{
    if (!netdoc->fContent)
        return 0;
    if (!netdoc->fScan) {
        netdoc->fScanFlag |= TOVA_NETDOC_SCAN_PUBLISH;
        return 0;
    }
    if (netdoc->fScanFlag & (TOVA_NETDOC_SCAN_DONE | TOVA_NETDOC_SCAN_PUBLISH))
        return 0;
    // No more bytes go to the checker while the browser decides.
    if (netdoc->fScanFlag & TOVA_NETDOC_SCAN_AWAIT)
        return TOVA_NETDOC_WAITING;
    TContent* content = netdoc->fContent;
    const tova_bool complete = TContent_IsComplete(content);
    // Settled once for each check: the parser's set, then the guesser's decision, then Shift_JIS.
    // Waiting for the guess makes sense only while bytes are still to come; a complete content
    // with no decision goes on as Shift_JIS.
    if (!(netdoc->fScanFlag & TOVA_NETDOC_SCAN_CHARSET)) {
        int32_t charset = ParserCharSet(netdoc);
        if (charset < 0) {
            const TContentGuess* guess = &netdoc->fParser.fGuesser;
            if (guess->fFlags & TOVA_GUESS_DONE)
                charset = guess->fDecidedCharset;
            else if (!complete)
                return TOVA_NETDOC_WAITING;
            if (charset < 0)
                charset = TOVA_CHARSET_SHIFT_JIS;
        }
        TScanChecker_SetCharSet(netdoc->fScan, charset);
        netdoc->fScanFlag |= TOVA_NETDOC_SCAN_CHARSET;
    }
    TBrowserPane* pane = PaneOf(netdoc);
    int32_t length = 0;
    const char* bytes = TContent_LockBytes(content, &length);
    const int32_t verdict = TScanChecker_WriteData(netdoc->fScan, bytes, length, complete, netdoc);
    TContent_UnlockBytes(content);
    if (verdict < 0) {
        TBrowser_ReportContentError(pane, content, verdict);
        return 3;
    }
    // Not final yet: the length moves along with the checker as bytes arrive.
    TNetDoc_SetScannedLength(netdoc, TScanChecker_Length(netdoc->fScan), tova_false);
    if (verdict > 0) {
        netdoc->fScanFlag |= TOVA_NETDOC_SCAN_VERDICT;
        // After result code 11 the browser is not asked about further verdicts.
        if (!(netdoc->fScanFlag & TOVA_NETDOC_SCAN_CODE11)) {
            if (!TBrowser_TakeScanVerdict(pane, netdoc, verdict)) {
                // The browser refused, so the length reached is made final and the document fails.
                TNetDoc_SetScannedLength(netdoc, TScanChecker_Length(netdoc->fScan), tova_true);
                netdoc->fScanFlag |= TOVA_NETDOC_SCAN_PUBLISH;
                return 3;
            }
            netdoc->fScanFlag |= TOVA_NETDOC_SCAN_AWAIT;
        }
    }
    // The call that has just asked the browser still answers 0; the next one finds the await bit
    // and answers 2.
    if (!complete || (netdoc->fScanFlag & TOVA_NETDOC_SCAN_AWAIT))
        return 0;
    // With a verdict the final length is left to TNetDoc_FinishScan, which first passes on the
    // log.
    if (!(netdoc->fScanFlag & TOVA_NETDOC_SCAN_VERDICT))
        TNetDoc_SetScannedLength(netdoc, TScanChecker_Length(netdoc->fScan), tova_true);
    netdoc->fScanFlag |= TOVA_NETDOC_SCAN_PUBLISH;
    return 0;
}

// Acts once, and only after a verdict in a check that has published. Scan flags 0x31 contain the
// needed 0x11 and go on; 0x30 lacks the verdict and returns true at once.
tova_bool TNetDoc_FinishScan(TNetDoc* netdoc)
{
    const uint32_t needed = TOVA_NETDOC_SCAN_VERDICT | TOVA_NETDOC_SCAN_PUBLISH;
    if (!netdoc->fScan || (netdoc->fScanFlag & needed) != needed || (netdoc->fScanFlag & TOVA_NETDOC_SCAN_DONE))
        return tova_true;
    TBrowserPane* pane = PaneOf(netdoc);
    TVirusCheckLog* log = nullptr;
    const int32_t error = TScanChecker_GetLog(netdoc->fScan, &log);
    if (error < 0) {
        TBrowser_ReportContentError(pane, netdoc->fContent, error);
        return tova_false;
    }
    // A log the browser takes belongs to it; one it refuses is deleted here, and the false result
    // makes TNetDoc_Step fail the document.
    const tova_bool taken = TBrowser_TakeScanLog(pane, log);
    if (!taken)
        TVirusCheckLog_Delete(log);
    // With the log taken and code 11 told, the length stays open, and a later TNetDoc_ScanResult
    // can make it final.
    const tova_bool final = !(taken && (netdoc->fScanFlag & TOVA_NETDOC_SCAN_CODE11));
    TNetDoc_SetScannedLength(netdoc, TScanChecker_Length(netdoc->fScan), final);
    netdoc->fScanFlag |= TOVA_NETDOC_SCAN_DONE;
    return taken;
}

void TNetDoc_ScanResult(TNetDoc* netdoc, int32_t code)
{
    // This code is noted even without a checker and is not passed on to one.
    if (code == TOVA_NETDOC_SCAN_RESULT_MARK) {
        netdoc->fScanFlag |= TOVA_NETDOC_SCAN_CODE11;
        return;
    }
    if (!netdoc->fScan)
        return;
    TScanChecker_SetResult(netdoc->fScan, code);
    // The result may change the checker's length, so it is read again; it is final only when the
    // log has been dealt with.
    TNetDoc_SetScannedLength(netdoc, TScanChecker_Length(netdoc->fScan),
                             (netdoc->fScanFlag & TOVA_NETDOC_SCAN_DONE) ? tova_true : tova_false);
}

}  // namespace tova2
