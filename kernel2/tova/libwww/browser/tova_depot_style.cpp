// The page depot's style-sheet chain: requests, "@import" scanning, the
// walk that waits for every sheet, and the parse in post-order.
#include "tova/libwww/browser/tova_depot_style.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace tova2 {

namespace {

// The kind value of a style-sheet inclusion's request.
constexpr int32_t kSheetKind = 9;
constexpr uint32_t kSheetRequestFlags = 0x440;

// True when the pane has the given bit set in settings word B, where a set bit turns a feature
// off. A depot without a pane has everything on.
bool SettingOff(const TPageDepot* depot, uint32_t bit)
{
    return depot->fPane && (depot->fPane->fSettings.fFlagB & bit) != 0;
}

bool IsWhite(uint8_t c) { return tova_iswhite(c) != 0; }

TPageSheetRecord ReadRecord(TPageDepot* depot, tova_pix pix)
{
    TPageSheetRecord record{};
    DepotItem_Read(depot, pix, &record);
    return record;
}

// A record of its own URL reference and the inclusion; nil without memory.
tova_pix NewRecord(TPageDepot* depot, TURLString url, tova_pix inclusion)
{
    const TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // The new node hangs nowhere yet. The caller must either store it as the chain's root or chain
    // it under another record, or nothing will find it again to release it.
    const tova_pix pix = TTree_AddZeroNode(&depot->fTree, int32_t(sizeof(TPageSheetRecord)));
    if (!pix)
        return tova_pix_nil;
    TPageSheetRecord record{};
    record.fURL = url ? FixedString_NewFS(url) : tova_handle_nil;
    record.fInclusion = inclusion;
    DepotItem_Write(depot, pix, &record);
    return pix;
}

// Frees the handles of the record and of every record below it, but leaves the items themselves
// with their old handle values. The nodes must therefore be removed directly afterwards, since a
// second pass would free the same handles again.
void ReleaseRecords(TPageDepot* depot, tova_pix pix)
{
    for (tova_pix child = TTree_FirstChild(&depot->fTree, pix); child; child = TTree_Next(&depot->fTree, child))
        ReleaseRecords(depot, child);
    const TPageSheetRecord record = ReadRecord(depot, pix);
    if (record.fURL)
        TFixedString_Delete(record.fURL);
    if (record.fText)
        tova_std_vhandle_free(record.fText);
}

// The set a sheet's text is in: the one its content names, else the document's.
int32_t SheetCharSet(TPageDepot* depot, const TContent* content)
{
    if (content->fCharset >= 0)
        return content->fCharset;
    // A negative set means that none is known. The order is the content's own set, the pane's
    // document set, and last the depot's URL set, which also serves a depot without a pane.
    const int32_t document = depot->fPane ? TBrowserPane_DocCharSet(depot->fPane, 0) : -1;
    return document >= 0 ? document : TPageDepot_URLCharSet(depot);
}

// The whole content as the record's text; false without memory.
bool ReadSheetText(TPageDepot* depot, tova_pix pix, TPageSheetRecord* record, const TContent* content)
{
    const int32_t length = TContent_CurrentLength(content);
    const tova_vhandle body = TContent_Content(content);
    const TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // An empty sheet still gets one byte, because a nil text handle means that the sheet has not
    // arrived. Without it StepRecord would take an empty sheet for an unread one at every step.
    const tova_vhandle text = tova_std_vhandle_alloc(length > 0 ? length : 1);
    if (!text)
        return false;
    if (length > 0 && body) {
        tova_mem_copy(tova_std_vhandle_lock(text), tova_std_vhandle_lock(body), length);
        tova_std_vhandle_unlock(body);
        tova_std_vhandle_unlock(text);
    }
    record->fText = text;
    // Content without a body counts as an empty sheet, whatever length it reports, since nothing
    // was copied into the text.
    record->fTextLength = body ? length : 0;
    record->fCharSet = SheetCharSet(depot, content);
    DepotItem_Write(depot, pix, record);
    return true;
}

// Breaks import cycles by comparing URL handles from the record upwards, stopping short of the
// root. If root A imports B and B imports A, A is added once more below B, but that record's
// import of B is found on the path and dropped. The same sheet may still occur in separate
// branches.
bool IsInChainBelowRoot(TPageDepot* depot, tova_pix record, TURLString url)
{
    for (tova_pix at = record; at && at != depot->fStyleSheetChain; at = TTree_Parent(&depot->fTree, at))
        if (ReadRecord(depot, at).fURL == url)
            return true;
    return false;
}

// Adds the import of the URL text under the record: false only without memory.
bool AddImport(TPageDepot* depot, tova_pix record, const char* text, int32_t length, TURLString base)
{
    // The flag goes up before the setting is looked at, so it is set for a page whose imports are
    // turned off as well.
    depot->fFlag |= TOVA_DEPOT_LOADS_STYLESHEET;
    if (SettingOff(depot, TOVA_SETTINGS_NO_IMPORTS))
        return true;
    const TURLString own = ReadRecord(depot, record).fURL;
    TBrowser* browser = DepotBrowser(depot);
    TURLString url = tova_handle_nil;
    const TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    // An imported or linked sheet resolves its imports against its own URL. Only a STYLE root,
    // which has no URL, uses the base handed in.
    const int32_t made = URLString_MakeAbsoluteURL(own ? own : base, text, length,
                                                   browser ? &browser->fSchemes : nullptr, &url, nullptr);
    if (made == TOVA_E_NOMEM)
        return false;
    // A URL that cannot be made absolute drops this one import and the scan goes on. Only lack of
    // memory is reported as a failure.
    if (made != TOVA_E_OK)
        return true;
    bool ok = true;
    if (!IsInChainBelowRoot(depot, record, url)) {
        tova_pix inclusion = tova_pix_nil;
        const int32_t requested = TPageDepot_RequestStyleSheet(depot, url, &inclusion);
        if (requested == TOVA_E_NOMEM) {
            ok = false;
        } else if (requested == TOVA_E_OK) {
            const tova_pix child = NewRecord(depot, url, inclusion);
            // Chaining before nil puts the child last, so siblings keep the order in which the
            // text imports them, and ParseRecords later parses them in that order.
            if (child)
                TTree_ChainChildBefore(&depot->fTree, record, tova_pix_nil, child);
            ok = child != tova_pix_nil;
        }
    }
    // The record took a reference of its own in NewRecord, so the one made here is given back on
    // every path that got this far.
    TFixedString_Delete(url);
    return ok;
}

// What one walk over the chain found out, gathered across the recursion. A failure outranks an
// incomplete sheet: StepSheetChain looks at it first and gives up the chain.
struct ChainWalk {
    bool fIncomplete = false;
    bool fFailed = false;
};

// Moves one record on as far as it can go without waiting, then does the same for its children. A
// sheet that has just arrived is copied and scanned once; the text handle then marks it as done
// for later walks.
void StepRecord(TPageDepot* depot, tova_pix pix, ChainWalk* walk)
{
    TPageSheetRecord record = ReadRecord(depot, pix);
    TPageInclusion incl{};
    if (record.fInclusion && TPageDepot_ReadInclusion(depot, record.fInclusion, &incl)) {
        if (!incl.fContent) {
            // An inclusion without content holds up the chain only while a reply or a shared load
            // is awaited. With neither flag nothing more is expected, and the page goes on without
            // that sheet.
            if (incl.fFlag & (TOVA_PAGEINCL_FLAG_WAIT_REPLY | TOVA_PAGEINCL_FLAG_WAIT_SHARE))
                walk->fIncomplete = true;
        } else if (!record.fText) {
            if (!TContent_CheckDone(incl.fContent)) {
                walk->fIncomplete = true;
            } else {
                // This also writes the record back to the depot, so the next walk finds the text
                // and does not scan again, which would add every import a second time.
                if (!ReadSheetText(depot, pix, &record, incl.fContent)) {
                    walk->fFailed = true;
                    return;
                }
                const char* text = static_cast<const char*>(tova_std_vhandle_lock(record.fText));
                // No base is needed because the record has its own URL. The text stays locked
                // during the scan, as the import URLs are read straight out of it.
                const bool scanned = TPageDepot_ScanImports(depot, pix, text, record.fTextLength, tova_handle_nil);
                tova_std_vhandle_unlock(record.fText);
                if (!scanned) {
                    walk->fFailed = true;
                    return;
                }
            }
        }
    }
    // Children that the scan has just added are visited in this same walk. Their fresh requests
    // can mark the walk incomplete, which keeps the parent from being parsed too early.
    for (tova_pix child = TTree_FirstChild(&depot->fTree, pix); child && !walk->fFailed;
         child = TTree_Next(&depot->fTree, child))
        StepRecord(depot, child, walk);
}

// Children come before their parent, so rules of the importing sheet are parsed after those it
// imports. If A imports B and C, the order is B, C, A.
void ParseRecords(TPageDepot* depot, tova_pix pix)
{
    for (tova_pix child = TTree_FirstChild(&depot->fTree, pix); child; child = TTree_Next(&depot->fTree, child))
        ParseRecords(depot, child);
    const TPageSheetRecord record = ReadRecord(depot, pix);
    TPageInclusion incl{};
    // A STYLE root has no text of its own here and is passed over; ApplyStyleText parses that text
    // after the chain is done. A sheet that never arrived is skipped in the same way.
    if (!record.fText || !depot->fCSSParser || !TPageDepot_ReadInclusion(depot, record.fInclusion, &incl))
        return;
    const TURLString base = incl.fContent ? TContent_URL(incl.fContent) : record.fURL;
    const TCSSSpan span{static_cast<const char*>(tova_std_vhandle_lock(record.fText)), record.fTextLength};
    TCSSParser_ParseText(depot->fCSSParser, base, &span, record.fCharSet);
    tova_std_vhandle_unlock(record.fText);
}

}  // namespace

int32_t TPageDepot_RequestStyleSheet(TPageDepot* depot, TURLString url, tova_pix* out_inclusion)
{
    *out_inclusion = tova_pix_nil;
    depot->fFlag |= TOVA_DEPOT_LOADS_STYLESHEET;
    const TFixedString page_url = depot->fPane ? TBrowserPane_ContentURL(depot->fPane) : tova_handle_nil;
    // A page is not loaded as its own style sheet. Such a URL, like a nil one, is answered as
    // nothing to load.
    if (!url || (page_url && TURLString_CompareUS(url, page_url, 63)))
        return TOVA_E_INVAL;
    const int32_t result = TPageDepot_RequestAndBind(depot, url, kSheetRequestFlags, TPageDepot_URLCharSet(depot),
                                                     TOVA_PAGEINCL_TYPE_STYLESHEET, kSheetKind, out_inclusion);
    if (result >= 0)
        return TOVA_E_OK;
    // Callers treat TOVA_E_INVAL as a sheet to do without and carry on, while TOVA_E_NOMEM ends
    // the chain. A generic failure is therefore counted as lack of memory, and any other error as
    // a missing sheet.
    return result == TOVA_E_GENERIC || result == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
}

// Looks for the keyword, white space, and then a quoted string or the url( form. For a
// 15-character text @import "a.css" the keyword ends at 7, the URL runs from 9 to 14 and the scan
// resumes at 15.
tova_bool TPageDepot_ScanImports(TPageDepot* depot, tova_pix record, const char* text, int32_t length,
                                 TURLString base)
{
    static const char kImport[] = "@import";
    const int32_t keyword = int32_t(sizeof kImport) - 1;
    int32_t at = 0;
    while (at < length) {
        int32_t found = -1;
        for (int32_t i = at; i + keyword <= length && found < 0; ++i)
            if (tova_ss_iprefix_cs(text + i, length - i, kImport))
                found = i;
        if (found < 0)
            break;
        at = found + keyword;
        // A longer word that starts with the keyword, such as @imported, is no import. The search
        // resumes right behind the keyword, so each round moves forward.
        if (at >= length || !IsWhite(uint8_t(text[at])))
            continue;
        while (at < length && IsWhite(uint8_t(text[at])))
            ++at;
        if (at >= length)
            break;
        int32_t start, stop;
        const bool quoted = text[at] == '"' || text[at] == '\'';
        if (quoted) {
            const char quote = text[at];
            start = at + 1;
            stop = start;
            while (stop < length && text[stop] != quote)
                ++stop;
            // A string or url( without its end stops the scan but is no failure: the imports found
            // before it stay under the record.
            if (stop >= length)
                break;
            at = stop + 1;
        } else {
            if (!tova_ss_iprefix_cs(text + at, length - at, "url("))
                continue;
            start = at + 4;
            stop = start;
            while (stop < length && text[stop] != ')')
                ++stop;
            if (stop >= length)
                break;
            at = stop + 1;
        }
        const char* url = text + start;
        int32_t url_length = stop - start;
        // The url( form may hold a quoted string between its brackets, so the quotes still have to
        // come off. In the quoted form start and stop already lie inside them.
        if (!quoted)
            DepotText_StripQuoted(&url, &url_length);
        if (!AddImport(depot, record, url, url_length, base))
            return tova_false;
    }
    return tova_true;
}

void TPageDepot_TidySheetChain(TPageDepot* depot)
{
    if (!depot->fStyleSheetChain)
        return;
    // The handles are in the items, so they must be let go before the removal takes the items
    // away.
    ReleaseRecords(depot, depot->fStyleSheetChain);
    TTree_Remove(&depot->fTree, depot->fStyleSheetChain);
    depot->fStyleSheetChain = tova_pix_nil;
}

// One step of the wait: nothing is parsed until the whole tree has been walked without finding a
// sheet to wait for. The chain is parsed once and then removed, so a further call finds no chain
// and answers TOVA_E_OK.
int32_t TPageDepot_StepSheetChain(TPageDepot* depot, TURLString)
{
    if (!depot->fStyleSheetChain)
        return TOVA_E_OK;
    ChainWalk walk;
    StepRecord(depot, depot->fStyleSheetChain, &walk);
    if (walk.fFailed) {
        TPageDepot_TidySheetChain(depot);
        return TOVA_E_NOMEM;
    }
    if (walk.fIncomplete)
        return TOVA_E_WOULDBLOCK;
    ParseRecords(depot, depot->fStyleSheetChain);
    TPageDepot_TidySheetChain(depot);
    return TOVA_E_OK;
}

int32_t TPageDepot_ApplyLinkedSheet(TPageDepot* depot, TURLString url)
{
    depot->fFlag |= TOVA_DEPOT_LOADS_STYLESHEET;
    if (SettingOff(depot, TOVA_SETTINGS_NO_LINKED_SHEETS))
        return TOVA_E_OK;
    // A chain under way is taken to be the one for this URL, which is not compared. The caller has
    // to repeat the same call until it stops getting TOVA_E_WOULDBLOCK.
    if (depot->fStyleSheetChain)
        return TPageDepot_StepSheetChain(depot, tova_handle_nil);
    const tova_pix root = NewRecord(depot, url, tova_pix_nil);
    if (!root)
        return TOVA_E_NOMEM;
    // The root is stored before the request is made, so that a refused request can be cleaned up
    // through TidySheetChain.
    depot->fStyleSheetChain = root;
    tova_pix inclusion = tova_pix_nil;
    const int32_t requested = TPageDepot_RequestStyleSheet(depot, url, &inclusion);
    if (requested != TOVA_E_OK) {
        TPageDepot_TidySheetChain(depot);
        return requested == TOVA_E_INVAL ? TOVA_E_OK : requested;
    }
    // Items are read and written as copies, so the inclusion reaches the root only through the
    // write below.
    TPageSheetRecord record = ReadRecord(depot, root);
    record.fInclusion = inclusion;
    DepotItem_Write(depot, root, &record);
    return TOVA_E_WOULDBLOCK;
}

int32_t TPageDepot_ApplyStyleText(TPageDepot* depot, const char* text, int32_t length, TURLString base)
{
    if (SettingOff(depot, TOVA_SETTINGS_NO_STYLE_ELEMENTS))
        return TOVA_E_OK;
    if (!depot->fStyleSheetChain) {
        const tova_pix root = NewRecord(depot, tova_handle_nil, tova_pix_nil);
        if (!root)
            return TOVA_E_NOMEM;
        depot->fStyleSheetChain = root;
        // The first call always answers TOVA_E_WOULDBLOCK, even for a text without imports. The
        // text itself is parsed in the later call in which the chain completes, so the caller must
        // pass it again unchanged.
        if (TPageDepot_ScanImports(depot, root, text, length, base))
            return TOVA_E_WOULDBLOCK;
        TPageDepot_TidySheetChain(depot);
        return TOVA_E_NOMEM;
    }
    const int32_t stepped = TPageDepot_StepSheetChain(depot, base);
    if (stepped != TOVA_E_OK)
        return stepped;
    if (depot->fCSSParser) {
        const TCSSSpan span{text, length};
        TCSSParser_ParseText(depot->fCSSParser, base, &span, depot->fPane ? TBrowserPane_DocCharSet(depot->fPane, 1) : -1);
    }
    return TOVA_E_OK;
}

tova_bool TPageDepot_MediaMatches(TPageDepot* depot, uint32_t media_mask)
{
    // Without a dictionary there is nothing to tell media apart: a named medium applies.
    if (!depot->fCSSParser || !depot->fCSSParser->fSettings)
        return media_mask != 0;
    return TCSSParserSettings_MediaMatches(depot->fCSSParser->fSettings, media_mask);
}

}  // namespace tova2
