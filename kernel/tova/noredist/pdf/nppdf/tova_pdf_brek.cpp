/*
 * Ties the extension tree of a document to its viewer. A record with the tree, the icons and the
 * state of a waiting descriptor hangs on the viewer as user data and is fetched through
 * TPDFUtil_BREK_Aux. A descriptor read from a stream is parsed and parked; the host can ask for
 * its addresses and then replies, and an accepted reply opens the document it names. Reporting,
 * merging and saving first supplement the tree from the content shown. Opening a local file
 * empties the tree for the new document, while a restart replaces the whole record and carries the
 * icons over.
 */
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"

#include <strings.h>

#include <initializer_list>

#include "tova/libcodec/tova_decoder.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

// Codes given to the host through TPDFUtil_NotifyCode: 51 once a descriptor has been read and
// waits for the reply, 52 when it is not valid or when the content's length differs from the size
// it states.
constexpr int32_t kDDFileRead = 51, kDDFileRefused = 52;

// Gives back the reference held on the waiting file's URL and forgets the class and pane, which
// are not released here. The fields end up nil, so a second call releases nothing.
void DropDDFile(BREKPDFAux* aux)
{
    if (aux->fDDFileURL) TFixedString_AddRefCount(aux->fDDFileURL, -1);
    aux->fDDFileURL = TURLString{};
    aux->fDDFileClass = nullptr;
    aux->fDDFilePane = nullptr;
}

void ForgetResponseFileName(BREKPDFAux* aux)
{
    if (aux->fResponseFileName) tova_std_vhandle_free(aux->fResponseFileName);
    aux->fResponseFileName = tova_vhandle_nil;
}

// Besides releasing what the record owns, this function's address marks the record's type:
// TPDFUtil_BREK_Aux accepts user data only when it was registered with this very function.
// TPDFUtil_BREK2_RestartProc also calls it directly, after emptying the icon fields it wants to
// keep.
void BREKPDFAux_DeleteProc(void* user_data)
{
    auto* aux = static_cast<BREKPDFAux*>(user_data);
    DropDDFile(aux);
    TPDFUtil_BREK_FreeIcon(aux);
    ForgetResponseFileName(aux);
    if (aux->fSplash) TWWWImage_Delete(aux->fSplash);
    if (aux->fOperatorIcon) TWWWImage_Delete(aux->fOperatorIcon);
    for (const tova_handle icon : {aux->fMarkIcon, aux->fSelectedMarkIcon})
        if (icon) TWWWImage_Delete(icon);
    TDDExtTree_Finalize(&aux->fTree);
    tova_std_memory_free(aux);
}

BREKPDFAux* NewAux()
{
    // Zeroed memory stands for no pending jump, no selected mark and no flags, so just the tree,
    // the paint flag and the separator need a value. If the tree cannot be initialised the block
    // is freed directly, because the delete proc would finalize that tree.
    auto* aux = static_cast<BREKPDFAux*>(tova_std_memory_zeroalloc(int32_t(sizeof(BREKPDFAux))));
    if (!aux) return nullptr;
    if (!TDDExtTree_Initialize(&aux->fTree)) {
        tova_std_memory_free(aux);
        return nullptr;
    }
    aux->fFlags = TOVA_BREKPDF_PAINT_MARKS;
    aux->fSeparator = '/';
    return aux;
}

int32_t CommandProc(TPDFUtil* viewer, int32_t command)
{
    switch (command) {
    case TOVA_PDFCOMMAND_FIRSTPAGE_READY:
        return TPDFUtil_BREK2_AdjustPosition(viewer);
    case TOVA_PDFCOMMAND_PREV_PAGEVIEW_STATE:
        return TPDFUtil_BREK2_PrevPageviewState(viewer);
    // Commands not handled here answer TOVA_E_OK, so they do not look like failures.
    default:
        return TOVA_E_OK;
    }
}

// An armed jump lives only until the viewer stops or falls idle.
void StopProc(TPDFUtil* viewer)
{
    // Without an armed jump there is nothing to undo, and the pending numbers stay untouched.
    if (!(viewer->fFlag & TOVA_PDFUTIL_JUMP_ARMED)) return;
    viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_JUMP_ARMED);
    // Later moves are the user's own: the glue is not to refuse them, unless
    // a link or outline action still waits on it.
    if (!(viewer->fFlag & (TOVA_PDFUTIL_LINK_PENDING | TOVA_PDFUTIL_OUTLINE_PENDING)))
        TDocJoin_SetAbortAction(viewer->fHandle, 0);
    if (BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "TPDFUtil_BREK2_StopProc"))
        aux->fPendingBookmark = aux->fPendingMark = 0;
}

void AfterPaintProc(TPDFUtil* viewer, void* port, const TRect* origin, const TRect* rect)
{
    TPDFUtil_BREK2_PaintMarkIconProc(viewer, port, origin, rect);
}

// What a response calls its file: the last part of a path, for a name that
// must stay inside the folder it is saved to; nil when nothing usable is left.
TString SafeFileName(TString name, char separator)
{
    // Takes the name over: it is freed before the return below, and the result is a new string of
    // its own.
    if (!name) return tova_vhandle_nil;
    TString safe = tova_vhandle_nil;
    {
        TovaLocked<const char, TString> text(name);
        const char* begin = text.get();
        const int32_t length = TString_Length(name);
        int32_t start = 0;
        // Moves the start behind the last separator seen. Both slashes and the colon count
        // whatever the viewer's own separator is: "a/b:c.pdf" gives "c.pdf", and "dir/" leaves
        // nothing, so the result is nil.
        for (int32_t i = 0; i < length; ++i)
            if (begin[i] == '/' || begin[i] == '\\' || begin[i] == ':' || begin[i] == separator) start = i + 1;
        const int32_t rest = length - start;
        // A rest of "." or ".." names a folder, not a file.
        const bool dots = (rest == 1 && begin[start] == '.') || (rest == 2 && begin[start] == '.' && begin[start + 1] == '.');
        bool printable = true;
        // One control byte in the last part refuses the whole name. The cast to unsigned keeps
        // bytes from 0x80 up, as in UTF-8 names, from turning negative where char is signed and
        // being refused with them.
        for (int32_t i = start; i < length; ++i)
            printable = printable && static_cast<unsigned char>(begin[i]) >= 0x20;
        if (rest > 0 && !dots && printable) safe = String_NewSS(begin + start, rest);
    }
    // The lock on the text ended with the block above, so the string can be freed now.
    tova_std_vhandle_free(name);
    return safe;
}

}  // namespace

TPDFUtil* TPDFUtil_BREK_New(void* host, TPDFUtilMessageProc message_proc)
{
    TPDFUtil* viewer = TPDFUtil_New(host, message_proc);
    if (!viewer) return nullptr;
    BREKPDFAux* aux = NewAux();
    if (!aux) {
        TPDFUtil_Delete(viewer);
        return nullptr;
    }
    // The record and its delete proc go in as a pair; with another proc TPDFUtil_BREK_Aux would
    // not recognise the record.
    TPDFUtil_SetUserData(viewer, aux, BREKPDFAux_DeleteProc);
    viewer->fCommandProc = CommandProc;
    viewer->fAfterPaintProc = AfterPaintProc;
    viewer->fCheckContentProc = TPDFUtil_BREK2_CheckContentProc;
    viewer->fRestartProc = TPDFUtil_BREK2_RestartProc;
    viewer->fStopProc = StopProc;
    // Replaces the low three bits by 1 and leaves the others as they were: 0x2E, for example,
    // becomes 0x29.
    viewer->fGluePref.fWords[0] = (viewer->fGluePref.fWords[0] & ~0x7) | 0x1;
    return viewer;
}

// Returns 0 when the default restart fails or no new record can be made, otherwise 1. The old
// record goes with its tree, kept file name and waiting descriptor; the new one starts as NewAux
// makes it, with the icons put back.
int32_t TPDFUtil_BREK2_RestartProc(TPDFUtil* self)
{
    if (!TPDFUtil_DefaultRestart(self)) return 0;
    BREKPDFAux* old = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_RestartProc");
    if (!old) return 1;
    // The icons were the host's choice for the viewer, not the document's.
    const tova_bool icon_mode = old->fIconMode, icon_ready = old->fIconReady;
    const int32_t icon_picture = old->fIconPicture;
    const TWWWPixelMap icon = old->fIcon;
    const tova_handle operator_icon = old->fOperatorIcon;
    const tova_handle mark_icon = old->fMarkIcon, selected_mark_icon = old->fSelectedMarkIcon;
    // Emptied before the old record is deleted, since BREKPDFAux_DeleteProc would otherwise free
    // the icons that the copies above still name.
    old->fIcon = TWWWPixelMap{};
    old->fOperatorIcon = old->fMarkIcon = old->fSelectedMarkIcon = tova_handle_nil;
    BREKPDFAux_DeleteProc(old);
    BREKPDFAux* aux = NewAux();
    if (!aux) {
        // No record is left to own the icons, so they are freed here.
        if (icon.fModule) {
            TWWWPixelMap lost = icon;
            TWWWPixelMap_Finalize(&lost);
        }
        for (const tova_handle picture : {operator_icon, mark_icon, selected_mark_icon})
            if (picture) TWWWImage_Delete(picture);
        // The old record is already gone; clearing the user data makes later TPDFUtil_BREK_Aux
        // calls give nil instead of a freed pointer.
        TPDFUtil_SetUserData(self, nullptr, nullptr);
        return 0;
    }
    aux->fIconMode = icon_mode;
    aux->fIconReady = icon_ready;
    aux->fIconPicture = icon_picture;
    aux->fIcon = icon;
    aux->fOperatorIcon = operator_icon;
    aux->fMarkIcon = mark_icon;
    aux->fSelectedMarkIcon = selected_mark_icon;
    TPDFUtil_SetUserData(self, aux, BREKPDFAux_DeleteProc);
    return 1;
}

// Takes the file name and the validator from a response into the record, then sets its length
// against the size in the tree.
int32_t TPDFUtil_BREK2_CheckContentProc(TPDFUtil* self, TContent* content)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_CheckContentProc");
    if (!aux) return TOVA_E_GENERIC;
    TString name = tova_vhandle_nil;
    // Only running out of memory ends the check here; a response that yields no name goes on
    // without one.
    if (TContent_MakeFileName(content, &name) == TOVA_E_NOMEM) return TOVA_E_NOMEM;
    name = SafeFileName(name, aux->fSeparator);
    // The first usable name is kept, and the record takes the string over. A later response saying
    // "b.pdf" after "a.pdf" leaves "a.pdf" in place but sets the flag, after which
    // TPDFUtil_BREK_MakeDispositionFileName gives no name.
    if (name && !aux->fResponseFileName)
        aux->fResponseFileName = name;
    else if (name) {
        if (!TString_IsEqualTS(name, aux->fResponseFileName)) aux->fFlags |= TOVA_BREKPDF_FILE_NAME_CHANGED;
        tova_std_vhandle_free(name);
    }
    const tova_pix media = TDDExtTree_Media(&aux->fTree);
    const tova_pix extension = TDDExtTree_FindChild(&aux->fTree, media, TOVA_PDEELEM_EXTENSION);
    TString validator = tova_vhandle_nil;
    const int32_t read = TScatterContent_ReadLastModified(content, &validator);
    if (read != TOVA_E_OK) {
        TPDFUtil_HTTPError(self, TOVA_E_GENERIC, TContent_ContentSpec(content)->fStatusCode);
        return TOVA_E_GENERIC;
    }
    TString kept = tova_vhandle_nil;
    // The text is measured before it is freed below. A missing or empty one counts as no
    // validator, and the response's own is then recorded in the extension element.
    const bool has_validator = extension &&
                               TDDExtTree_ChildText(&aux->fTree, extension, TOVA_PDEELEM_LASTMODIFIED, &kept) == 0 &&
                               TString_Length(kept) > 0;
    if (kept) tova_std_vhandle_free(kept);
    int32_t added = TOVA_E_OK;
    if (extension && !has_validator) {
        TovaLocked<const char, TString> text(validator);
        added = TDDExtTree_AddText(&aux->fTree, extension, TOVA_PDEELEM_LASTMODIFIED, text.get(),
                                   TString_Length(validator));
    }
    tova_std_vhandle_free(validator);
    // A text the tree refuses is simply not recorded; lack of memory alone ends the check.
    if (added == TOVA_E_NOMEM) return added;
    const int32_t length = self->fScatterContent ? TScatterContent_ContentLength(self->fScatterContent) : -1;
    int32_t size = 0;
    // Compared when both sides are known: a length above 0 and a size that reads as a number. A
    // size of 5000 against a length of 4096 ends in TOVA_E_GENERIC.
    if (length > 0 && TDDExtTree_ChildInt(&aux->fTree, media, TOVA_PDEELEM_SIZE, &size) == 0 && size != length) {
        // Another document than the file describes: its load ends here, the host told once.
        if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE) {
            TPDFUtil_AbortContent(self);
            TPDFUtil_NotifyCode(self, kDDFileRefused);
        }
        return TOVA_E_GENERIC;
    }
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK_MakeDispositionFileName(TPDFUtil* self, TString* out_string)
{
    *out_string = tova_vhandle_nil;
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_MakeDispositionFileName");
    if (!aux) return TOVA_E_GENERIC;
    // Responses that disagreed on the name give TOVA_E_GENERIC, told apart from TOVA_E_NOTFOUND,
    // where none gave a usable one. On success the caller gets a new string, so the record keeps
    // its own.
    if (aux->fFlags & TOVA_BREKPDF_FILE_NAME_CHANGED) return TOVA_E_GENERIC;
    if (!aux->fResponseFileName) return TOVA_E_NOTFOUND;
    *out_string = String_NewTS(aux->fResponseFileName);
    return *out_string ? TOVA_E_OK : TOVA_E_NOMEM;
}

void TPDFUtil_BREK_FreeIcon(BREKPDFAux* aux)
{
    if (aux->fIcon.fModule) TWWWPixelMap_Finalize(&aux->fIcon);
    // The emptied map has no fModule, so a second call, or the delete proc later, does not
    // finalize the same map twice.
    aux->fIcon = TWWWPixelMap{};
}

BREKPDFAux* TPDFUtil_BREK_Aux(TPDFUtil* self, const char* operation)
{
    void (*delete_proc)(void*) = nullptr;
    // Without a viewer delete_proc stays nil, so the comparison below fails and nil comes back.
    // User data registered with another function is refused the same way, which keeps the cast
    // from touching a foreign type.
    void* data = self ? TPDFUtil_UserData(self, &delete_proc) : nullptr;
    if (delete_proc == BREKPDFAux_DeleteProc) return static_cast<BREKPDFAux*>(data);
    tovaDebugPrintfPeer("!aux:%s\n", operation);
    return nullptr;
}

int32_t TPDFUtil_BREK_LoadDDExtFile(TPDFUtil* self, const char* file_name)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_LoadDDExtFile");
    if (!aux) return -1;
    // Clearing first means that a file that cannot be read leaves an empty tree, not the one
    // loaded before.
    TDDExtTree_Clear(&aux->fTree);
    tova_bool position_invalid = false;
    const int32_t loaded = TDDExtTree_LoadFile(&aux->fTree, file_name, true, &position_invalid);
    // Remembered in the flags so that a later save takes the last page and position out instead of
    // writing them.
    if (position_invalid) aux->fFlags |= TOVA_BREKPDF_LAST_POSITION_INVALID;
    return loaded;
}

int32_t TPDFUtil_BREK2_ReadDDExtFile(TPDFUtil* self)
{
    // The content is fetched while fNPStream still names the stream. Without a stream it is nil,
    // which TPDFUtil_BREK2_ReadDDExtContent treats as a refused file.
    TContent* content = self->fNPStream ? TNPNFunc_StreamContent(self->fNPP, self->fNPStream) : nullptr;
    // The host ends the stream itself: the viewer only forgets it.
    self->fNPStream = nullptr;
    return TPDFUtil_BREK2_ReadDDExtContent(self, content);
}

int32_t TPDFUtil_BREK2_ReadDDExtContent(TPDFUtil* self, TContent* content)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_ReadDDExtFile");
    if (!aux) return -1;
    // A descriptor still waiting from before is dropped even when the new one turns out invalid.
    DropDDFile(aux);
    const TURLString url = content ? TContent_URL(content) : TURLString{};
    int32_t read = -1;
    if (url) {
        // Here a descriptor must itself come from a "file:" URL to name its document by an "ext:"
        // URI. The length is tested first so that strncasecmp has five bytes to compare.
        const bool local = [&] {
            TovaLocked<const char, TFixedString> text(url);
            return TFixedString_Length(url) >= 5 && strncasecmp(text.get() + TOVA_FIXEDSTRING_TEXT, "file:", 5) == 0;
        }();
        tova_bool position_invalid = tova_false;
        {
            TovaLocked<const char, tova_vhandle> body(TContent_Content(content));
            read = TDDExtTree_ParseFile(&aux->fTree, body.get() ? body.get() : "", TContent_CurrentLength(content),
                                        local, &position_invalid);
        }
        if (position_invalid) aux->fFlags |= TOVA_BREKPDF_LAST_POSITION_INVALID;
    }
    if (read != 0) {
        // -1 alone tells the host that the file is refused; -2 (the reader would block) and -6 go
        // back to the caller without a notice.
        if (read == -1) TPDFUtil_NotifyCode(self, kDDFileRefused);
        return read;
    }
    // The URL gets a reference of its own, and the class and pane are read, before
    // TPDFUtil_AbortContent, since the content they come from may not outlast it.
    TFixedString_AddRefCount(url, 1);
    aux->fDDFileURL = url;
    const TContentSpec* spec = TContent_ContentSpec(content);
    aux->fDDFileClass = spec ? spec->fClass : nullptr;
    aux->fDDFilePane = self->fNPP ? TNPNFunc_InstancePane(self->fNPP) : nullptr;
    TPDFUtil_AbortContent(self);
    TPDFUtil_NotifyCode(self, kDDFileRead);
    return 0;
}

namespace {

// The document the waiting extension file names: its object URI made
// absolute against the file's own address.
int32_t DDFileDocumentURL(TPDFUtil* self, BREKPDFAux* aux, TURLString* out)
{
    *out = TURLString{};
    TString uri{};
    // fDDFileURL serves as the base below, so a descriptor must be waiting; both callers check
    // that first.
    int32_t result = TDDExtTree_ChildText(&aux->fTree, TDDExtTree_Media(&aux->fTree), TOVA_PDEELEM_OBJECTURI, &uri);
    if (result == TOVA_E_OK) {
        TovaLocked<const char, TString> text(uri);
        result = TPDFUtil_MakeURL(self, text.get(), TString_Length(uri), aux->fDDFileURL, out);
    }
    if (uri) tova_std_vhandle_free(uri);
    return result;
}

}  // namespace

// Gives out both addresses while the descriptor waits and leaves the waiting state alone, so it
// can be asked again until the reply. On success each URL carries a reference for the caller to
// release.
int32_t TPDFUtil_BREK_CheckedDDFile(TPDFUtil* self, TURLString* out_file, TURLString* out_document)
{
    *out_file = *out_document = TURLString{};
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_CheckedDDFile");
    if (!aux || !aux->fDDFileURL) return -1;
    if (DDFileDocumentURL(self, aux, out_document) != TOVA_E_OK) {
        // Not to be made absolute here: the address as the file gives it.
        TString uri{};
        const int32_t result =
            TDDExtTree_ChildText(&aux->fTree, TDDExtTree_Media(&aux->fTree), TOVA_PDEELEM_OBJECTURI, &uri);
        if (result != TOVA_E_OK) return result;
        *out_document = FixedString_NewTS(uri);
        tova_std_vhandle_free(uri);
        if (!*out_document) return TOVA_E_NOMEM;
    }
    TFixedString_AddRefCount(aux->fDDFileURL, 1);
    *out_file = aux->fDDFileURL;
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK_ReplyCheckDDFile(TPDFUtil* self, tova_bool accept)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_ReplyCheckDDFile");
    // A reply counts once: DropDDFile at the end clears fDDFileURL whether the file was accepted
    // or not, and a second reply gets -1.
    if (!aux || !aux->fDDFileURL) return -1;
    int32_t result = TOVA_E_OK;
    if (accept) {
        TURLString url{};
        result = DDFileDocumentURL(self, aux, &url);
        if (result == TOVA_E_OK) {
            {
                TovaLocked<const char, TFixedString> text(url);
                tovaDebugPrintfPeer("url = %s\n", text.get() + TOVA_FIXEDSTRING_TEXT);
            }
            // Uses the class and pane saved when the descriptor was read, which is why they are
            // dropped after the opening and not before. The viewer is scheduled only if the
            // opening succeeded.
            result = TPDFUtil_OpenRangeContentWith(self, url, aux->fDDFileClass, aux->fDDFilePane);
            if (result == TOVA_E_OK) TPDFUtil_Schedule(self);
        }
        if (url) TFixedString_AddRefCount(url, -1);
    }
    DropDDFile(aux);
    return result;
}

namespace {

// A URL's text in a new string; nil for none or when memory runs out.
TString URLText(TURLString url)
{
    if (!url) return tova_vhandle_nil;
    TovaLocked<const char, TFixedString> block(url);
    return String_NewSS(block.get() + TOVA_FIXEDSTRING_TEXT, TFixedString_Length(url));
}

}  // namespace

int32_t TPDFUtil_BREK2_SupplementDDExtFile(TPDFUtil* self)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_SupplementDDExtFile");
    if (!aux) return -1;
    TScatterContent* store = self->fScatterContent;
    const TURLString url = TPDFUtil_ContentURL(self);
    const int32_t status = store ? TScatterContent_RedirectStatus(store) : 0;
    // A redirect URL is passed on for 301 and 302, where it may replace the object URI in the
    // tree. Under another status, such as 307, none is passed and a URI already there stays.
    const TURLString moved = store && (status == 301 || status == 302) ? TScatterContent_RedirectURL(store)
                                                                        : TURLString{};
    const TString url_text = URLText(url), moved_text = URLText(moved);
    int32_t made = -6;
    // Tells a URL that is absent, which is allowed, from one whose text could not be copied for
    // lack of memory; the latter leaves the result at -6.
    if ((url_text || !url) && (moved_text || !moved)) {
        TovaLocked<const char, TString> text(url_text);
        TovaLocked<const char, TString> moved_to(moved_text);
        TovaLocked<const char, TString> name(aux->fResponseFileName);
        made = TDDExtTree_Supplement(&aux->fTree, name.get(), text.get(), moved_to.get(),
                                     aux->fFlags & TOVA_BREKPDF_OPENED_BY_FILE_NAME,
                                     store ? TScatterContent_ContentLength(store) : -1,
                                     store && TScatterContent_IsComplete(store));
    }
    for (const TString s : {url_text, moved_text})
        if (s) tova_std_vhandle_free(s);
    return made;
}

int32_t TPDFUtil_BREK_MakeMediaElementInfo(TPDFUtil* self, TDDExtFile* out)
{
    TDDExtFile_Clear(out);
    // Supplementing first puts in elements the reading below may require. It fails without a
    // record, so the one fetched afterwards needs no nil check.
    const int32_t made = TPDFUtil_BREK2_SupplementDDExtFile(self);
    if (made != 0) return made;
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_MakeMediaElementInfo");
    return TDDExtFile_RunHandlers(out, &aux->fTree, TDDExtTree_Media(&aux->fTree), nullptr);
}

int32_t TPDFUtil_BREK_MergeDDExtFile(TPDFUtil* self, const char* file_name)
{
    // The document shown is what the other file must describe.
    const int32_t made = TPDFUtil_BREK2_SupplementDDExtFile(self);
    if (made != 0) return made;
    return TDDExtTree_MergeFile(&TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_MergeDDExtFile")->fTree, file_name);
}

int32_t TPDFUtil_BREK2_CopyMarkFromTree(TPDFUtil* self, TDDExtTree* other)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_CopyMarkFromTree");
    if (!aux) return -1;
    const int32_t copied = TDDExtTree_CopyMarkFromTree(&aux->fTree, other);
    // Redrawn even when the copy failed, since marks copied before the failure are already in the
    // tree.
    TPDFUtil_RequestRedraw(self);
    return copied;
}

int32_t TPDFUtil_BREK2_CopyBookmarkFromTree(TPDFUtil* self, TDDExtTree* other)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK2_CopyBookmarkFromTree");
    return aux ? TDDExtTree_CopyBookmarkFromTree(&aux->fTree, other) : -1;
}

int32_t TPDFUtil_BREK_SaveDDExtFileX(TPDFUtil* self, const char* file_name, tova_bool to_file)
{
    int32_t saved = TPDFUtil_BREK2_SupplementDDExtFile(self);
    // The supplement's own reason is folded into -1. A result from 0 up is TDDExtTree_Write's: 0
    // when a file was written, otherwise the byte count.
    if (saved != 0) return -1;
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_SaveDDExtFileX");
    const tova_bool position_invalid = (aux->fFlags & TOVA_BREKPDF_LAST_POSITION_INVALID) != 0;
    // With a valid document its present view replaces the last display state. Without one the
    // state in the tree stays, apart from a position flagged invalid, which is taken out.
    if (TDocJoin_DocIsValid(self->fHandle)) {
        int32_t x = 0, y = 0;
        TDocJoin_GetPosition(self->fHandle, &x, &y);
        const int32_t layout = TDocJoin_LayoutMode(self->fHandle);
        // The viewer's layout 2 becomes facing and 3 continuous; any other value is saved as
        // single.
        const int32_t disp = layout == 2 ? TOVA_DDEXT_DISP_FACING : layout == 3 ? TOVA_DDEXT_DISP_CONTINUOUS
                                                                                : TOVA_DDEXT_DISP_SINGLE;
        saved = TDDExtTree_SaveLastVisible(&aux->fTree, TDocJoin_CurrentPage(self->fHandle), x, y,
                                           TDocJoin_Scale(self->fHandle), TDocJoin_Rotation(self->fHandle), disp,
                                           position_invalid);
    } else if (position_invalid) {
        TDDExtTree_RemoveLastPosition(&aux->fTree);
    }
    if (saved != 0) return -1;
    return TDDExtTree_Write(&aux->fTree, file_name, to_file);
}

int32_t TPDFUtil_BREK_OpenDocByFilename(TPDFUtil* self, const char* file_name, char separator,
                                       tova_bool opened_by_file_name)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_OpenDocByFilename");
    if (!aux) return -1;
    aux->fSeparator = separator;
    ForgetResponseFileName(aux);
    // The record of the document shown before goes with it: a new document
    // starts without extension file, jump or selection.
    TDDExtTree_Clear(&aux->fTree);
    // Keeps just the paint setting; the flags for an invalid position, a changed file name and
    // opening by file name belonged to the previous document.
    aux->fFlags &= TOVA_BREKPDF_PAINT_MARKS;
    if (opened_by_file_name) aux->fFlags |= TOVA_BREKPDF_OPENED_BY_FILE_NAME;
    aux->fPendingBookmark = aux->fPendingMark = aux->fSelectedMark = 0;
    // The record is reset before the opening, so a failed opening leaves the earlier document's
    // bookmarks and marks gone as well.
    return TPDFUtil_OpenLocalFile(self, file_name);
}

int32_t TPDFUtil_BREK_AppendBookmarkElement(TPDFUtil* self, int32_t number, const TDDExtBookmark* bookmark)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_AppendBookmarkElement");
    // -1 stands for a viewer without a record; the other codes come from the tree. The read and
    // length wrappers below follow the same rule.
    return aux ? TDDExtTree_AppendBookmarkElement(&aux->fTree, number, bookmark) : -1;
}

int32_t TPDFUtil_BREK_MakeBookmarkElementInfo(TPDFUtil* self, int32_t number, TDDExtBookmark* out)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_MakeBookmarkElementInfo");
    return aux ? TDDExtTree_MakeBookmarkElementInfo(&aux->fTree, number, out) : -1;
}

void TPDFUtil_BREK_RemoveBookmarkElement(TPDFUtil* self, int32_t number)
{
    if (BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_RemoveBookmarkElement"))
        TDDExtTree_RemoveBookmarkElement(&aux->fTree, number);
}

int32_t TPDFUtil_BREK_BookmarksElementLength(TPDFUtil* self)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_BookmarksElementLength");
    return aux ? TDDExtTree_BookmarksElementLength(&aux->fTree) : -1;
}

int32_t TPDFUtil_BREK_AppendMarkElement(TPDFUtil* self, int32_t number, const TDDExtMark* mark)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_AppendMarkElement");
    if (!aux) return -1;
    const int32_t added = TDDExtTree_AppendMarkElement(&aux->fTree, number, mark);
    // The marks are drawn over the document.
    if (added == 0) TPDFUtil_RequestRedraw(self);
    return added;
}

int32_t TPDFUtil_BREK_MakeMarkElementInfo(TPDFUtil* self, int32_t number, TDDExtMark* out)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_MakeMarkElementInfo");
    return aux ? TDDExtTree_MakeMarkElementInfo(&aux->fTree, number, out) : -1;
}

void TPDFUtil_BREK_RemoveMarkElement(TPDFUtil* self, int32_t number)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_RemoveMarkElement");
    if (!aux) return;
    TDDExtTree_RemoveMarkElement(&aux->fTree, number);
    // Asked for even when no mark had that number, because the tree's removal reports nothing
    // back.
    TPDFUtil_RequestRedraw(self);
}

int32_t TPDFUtil_BREK_MarksElementLength(TPDFUtil* self)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_MarksElementLength");
    return aux ? TDDExtTree_MarksElementLength(&aux->fTree) : -1;
}

void TPDFUtil_BREK_SetPaintMark(TPDFUtil* self, tova_bool on)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_SetPaintMark");
    if (!aux) return;
    if (on)
        aux->fFlags |= TOVA_BREKPDF_PAINT_MARKS;
    else
        aux->fFlags &= ~uint32_t(TOVA_BREKPDF_PAINT_MARKS);
    TPDFUtil_RequestRedraw(self);
}

namespace {

// The member pointer picks the field to replace, so both setters share one path. The new image
// must decode, have a frame and be optimised before the old one is deleted; on failure the old
// icon stays and 0 comes back.
int32_t SetIcon(TPDFUtil* self, tova_handle BREKPDFAux::*icon, const char* operation, int32_t mime_id,
                const void* data, int32_t length, int32_t pixel_map_type)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, operation);
    if (!aux) return 0;
    TBrowser* browser = self->fNPP ? TNPNFunc_InstanceBrowser(self->fNPP) : nullptr;
    const tova_handle image = TBrowser_DecodeWholeImage(browser, mime_id, data, length);
    tova_bool usable = image && TWWWImage_Frames(image) >= 1;
    if (usable) {
        TWWWPixelMap* first = TWWWImage_LockPixelMap(image, 0);
        usable = first && TWWWPixelMap_Optimize(first, pixel_map_type);
        TWWWImage_UnlockPixelMap(image, 0);
    }
    if (!usable) {
        if (image) TWWWImage_Delete(image);
        return 0;
    }
    if (aux->*icon) TWWWImage_Delete(aux->*icon);
    aux->*icon = image;
    return 1;
}

}  // namespace

int32_t TPDFUtil_BREK_SetMarkIcon(TPDFUtil* self, int32_t mime_id, const void* data, int32_t length,
                                  int32_t pixel_map_type)
{
    return SetIcon(self, &BREKPDFAux::fMarkIcon, "TPDFUtil_BREK_SetMarkIcon", mime_id, data, length, pixel_map_type);
}

int32_t TPDFUtil_BREK_SetSelectedMarkIcon(TPDFUtil* self, int32_t mime_id, const void* data, int32_t length,
                                          int32_t pixel_map_type)
{
    return SetIcon(self, &BREKPDFAux::fSelectedMarkIcon, "TPDFUtil_BREK_SetSelectedMarkIcon", mime_id, data, length,
                   pixel_map_type);
}

int32_t TPDFUtil_BREK_SetSelectedMarkNumber(TPDFUtil* self, int32_t number)
{
    constexpr int32_t kHighestSelectable = 20;
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(self, "TPDFUtil_BREK_SetSelectedMarkNumber");
    if (!aux || !aux->fSelectedMarkIcon) return TOVA_E_GENERIC;
    // 0 means no selection and needs no mark. With marks 1 to 3 present, 3 is accepted, 4 gives
    // TOVA_E_NOTFOUND and 21 gives TOVA_E_INVAL.
    if (number < 0 || number > kHighestSelectable) return TOVA_E_INVAL;
    if (number != 0) {
        TDDExtMark mark;
        if (TDDExtTree_MakeMarkElementInfo(&aux->fTree, number, &mark) != 0) return TOVA_E_NOTFOUND;
    }
    // Choosing the mark already selected succeeds without a redraw.
    if (aux->fSelectedMark == number) return TOVA_E_OK;
    aux->fSelectedMark = number;
    TPDFUtil_RequestRedraw(self);
    return TOVA_E_OK;
}

TNSPlugin_Instance* TPDFUtil_BREK_FindViewerInstance(TPDFUtil* self, int32_t kind, const TURLString* urls,
                                                    int32_t count)
{
    if (kind < 4 || kind > 9) {
        tovaDebugPrintfPeer("TPDFUtil_BREK_FindViewerInstance: no URL in a record of kind %d\n", int(kind));
        return nullptr;
    }
    if (!self || !urls) return nullptr;
    // Kinds 8 and 9 try all the URLs in order, kinds 4 to 7 the first alone: with three URLs, kind
    // 5 tries one and kind 8 up to three. A count of 0 or less tries none.
    const int32_t tried = kind >= 8 ? count : (count > 0 ? 1 : 0);
    // Nil entries are skipped, and the first URL that has an instance decides the result.
    for (int32_t i = 0; i < tried; i++)
        if (TNSPlugin_Instance* instance = urls[i] ? TPDFUtil_InstanceForURL(self, urls[i]) : nullptr) return instance;
    return nullptr;
}

int32_t TPDFUtil_BREK_ResumeDownloadByURL(TPDFUtil* self, const char* file_name, const char* url_text,
                                          int32_t url_length, int32_t content_length, const char* validator,
                                          int32_t validator_length)
{
    TURLString url{};
    // No base URL is given, so the text has to stand as a URL by itself. A success that still
    // yields no URL becomes TOVA_E_INVAL, so the code below can rely on having one.
    const int32_t made = TPDFUtil_MakeURL(self, url_text, url_length, TFixedString{}, &url);
    if (made != TOVA_E_OK || !url) return made != TOVA_E_OK ? made : TOVA_E_INVAL;
    int32_t resumed = TOVA_E_GENERIC;
    {
        TovaLocked<const char, TFixedString> block(url);
        resumed = TPDFDownload_Resume(self, file_name, block.get() + TOVA_FIXEDSTRING_TEXT, TFixedString_Length(url),
                                      content_length, validator, validator_length);
    }
    // Released once the lock on its text has ended with the block above, whether or not the
    // download was resumed.
    TFixedString_AddRefCount(url, -1);
    return resumed;
}
