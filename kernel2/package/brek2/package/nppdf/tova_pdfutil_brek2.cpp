// The operator layer's checks of a document and its responses.
#include "tova_pdfutil_brek2.h"

#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

#include "package/brek2/package/tova_brek2_network.h"
#include "tova_docjoin.h"
#include "tova_pdfplugin.h"
#include "tova_byterange.h"
#include "tova_pdfutil_run.h"
#include "tova_ddext.h"
#include "tova_scatter_content.h"
#include "tova_scatter_content_neighbours.h"

namespace tova2 {

namespace {

// Gathers what the operator layer knows of a document in the viewer's fBREK: flags, binding id,
// disposition name and extension tree. TPDFUtil_BREK_NewViewer installs the response check, which
// compares each response with what earlier ones left there. Reading an extension file fills the
// tree, stops the viewer and sends a notice; TPDFUtil_BREK_ReplyCheckDDFile later resumes it and,
// if accepted, opens the object the tree names. Marks in the tree are painted over the visible
// pages, and a restart replaces the tree and resets the rest.
constexpr char kPDFHead[] = "%PDF";
// The array's closing zero is not part of the pattern, hence the 1 taken off.
constexpr int32_t kPDFHeadLength = int32_t(sizeof kPDFHead - 1);
constexpr int32_t kMarkerLength = int32_t(sizeof kTova2PDFRedistributionMarker - 1);
// Beyond this many bytes without "%PDF" the document is no PDF at all.
constexpr int32_t kHeadWindow = 1024;
constexpr int32_t kBindIDMax = 7;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Answers the index of the first match, with case mattering. The loop bound keeps the comparison
// inside the bytes: 4 in 10 bytes is last tried at index 6, and a pattern longer than the bytes is
// not tried at all.
int32_t FindExact(const char* bytes, int32_t length, const char* pattern, int32_t pattern_length)
{
    for (int32_t i = 0; i + pattern_length <= length; ++i)
        if (tova_mem_compare(bytes + i, pattern, pattern_length) == 0) return i;
    return -1;
}

// Folds the searched bytes but not the pattern, which therefore has to be in lower case already.
tova_bool ContainsFolded(const char* bytes, int32_t length, const char* pattern, int32_t pattern_length)
{
    for (int32_t i = 0; i + pattern_length <= length; ++i) {
        int32_t k = 0;
        while (k < pattern_length && Lower(bytes[i + k]) == pattern[k]) ++k;
        if (k == pattern_length) return tova_true;
    }
    return tova_false;
}

// Stores the response's binding id: agreeing responses keep it, any other
// makes it 0.
void CheckBindID(TPDFUtilBREKData* aux, TContent* content)
{
    // A failed or aborted response says nothing about the id, so what is stored stays.
    if (TScatterNet_State(content) & (TOVA_SPEC_ERROR | TOVA_SPEC_ABORTED)) return;
    const int32_t status = TScatterNet_StatusCode(content);
    // A 304 counts only with the header block of its own answer.
    if (status != 200 && status != 206 && !(status == 304 && TContent_HTTPHeader(content))) return;
    int32_t value = 0;
    // The stored -1 means no response has counted yet. Ids 3 and 3 keep 3; a following 5, or a
    // response without an id, makes it 0, and a later 3 no longer changes that.
    if (!TBrowser_BREK2_ReadPdtf(content, &value))
        aux->fBindID = 0;
    else if (aux->fBindID == -1)
        aux->fBindID = value;
    else if (aux->fBindID != value)
        aux->fBindID = 0;
}

void CheckDispositionName(TPDFUtilBREKData* aux, TContent* content)
{
    TString name{};
    if (TContentSpec_BuildFileName(content->fSpec, &name, TOVA_FILENAME_FROM_DISPOSITION) != TOVA_E_OK || !name) return;
    if (!aux->fDispositionName) {
        // The first name is handed over to the record, so this path must return before the free
        // below.
        aux->fDispositionName = name;
        return;
    }
    // The first name is kept and the new one is freed whether or not they agree. A later agreeing
    // name does not take the flag back; ResetAux does.
    if (!TString_EqualsTS(aux->fDispositionName, name)) aux->fFlags |= TOVA_PDFBREK_FLAG_NAME_CONFLICT;
    tova_std_vhandle_free(name);
}

void CheckLastModified(TDDExtTree* tree, TContent* content)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (!TByteRange_ContentHeader(content, TOVA_HPHDR_LAST_MODIFIED_ID, &value, &length) || length <= 0) return;
    // Copied out first: adding to the tree allocates, and the header may move.
    const TDDExtElement* entry = TDDExtElement_Of(TOVA_PDEELEM_LASTMODIFIED);
    char copy[130];
    // A longer value is cut to the buffer, 200 bytes to 130. No closing zero is added, as the
    // length goes along with the copy.
    const int32_t kept = length < int32_t(sizeof copy) ? length : int32_t(sizeof copy);
    tova_mem_copy(copy, value, kept);
    const tova_pix extension = TDDExtTree_ExtensionOrAdd(tree);
    // The first date stays: an element already in the tree, whatever put it there, is not replaced
    // or doubled.
    if (!extension || TDDExtTree_FindChild(tree, extension, TOVA_PDEELEM_LASTMODIFIED)) return;
    (void)TDDExtTree_AddElementText(tree, extension, entry, copy, kept);
}

void CheckMediaSize(TPDFUtil* self, TContent* content)
{
    const int32_t length = TScatterNet_ContentLength(content);
    // Without a positive length there is nothing to compare the declared size with.
    if (length < 1) return;
    TDDExtTree* tree = &self->fBREK.fTree;
    const tova_pix media = TDDExtTree_Media(tree);
    const tova_pix size = media ? TDDExtTree_FindChild(tree, media, TOVA_PDEELEM_SIZE) : tova_pix_nil;
    int32_t value = 0;
    // A size that is absent, unreadable or not positive counts as no claim. A declared 5000
    // against a response length of 4096 sends the error notice, but the response is not stopped
    // here.
    if (size && TDDExtTree_ChildNumber(tree, size, &value) == TOVA_E_OK && value > 0 && value != length)
        (void)TPDFUtil_NotifyCode(self, TOVA_PDFMES_ERROR_DDF);
}

// Assigns the flags outright, which also drops a name conflict and the extension mode. The tree
// and the disposition name are left to the caller, since they own memory.
void ResetAux(TPDFUtilBREKData* aux)
{
    aux->fFlags = TOVA_PDFBREK_FLAG_PAINT_MARKS;
    aux->fBindID = -1;
    aux->fSeparator = '/';
    aux->fExtMode = tova_false;
}

}  // namespace

// The marker is looked for only in the bytes ahead of "%PDF". A document that starts with "%PDF"
// has none there and is allowed; the same marker after that point changes nothing.
int32_t TPDFUtil_BREK_CheckRedistribution(const void* bytes, int32_t length, tova_bool whole, tova_bool* out_allowed)
{
    *out_allowed = tova_false;
    const auto* text = static_cast<const char*>(bytes);
    const int32_t head = text && length > 0 ? FindExact(text, length, kPDFHead, kPDFHeadLength) : -1;
    // A missing head is final once 1024 bytes or the whole document were searched. With 600 bytes
    // of a longer document the answer asks for more, and the caller can try again later.
    if (head < 0) return length >= kHeadWindow || whole ? TOVA_E_INVAL : TOVA_PDFBREK_E_MORE;
    *out_allowed = !ContainsFolded(text, head, kTova2PDFRedistributionMarker, kMarkerLength);
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK_GetRedistributionFlag(TPDFUtil* self, tova_bool* out_allowed)
{
    *out_allowed = tova_false;
    TScatterContent* cache = self->fScatterContent;
    if (!cache) return TOVA_E_GENERIC;
    // The block at offset 0 is the one that can hold the head; until it has arrived the question
    // stays open.
    const tova_pix block = TScatterContent_FindBlock(cache, 0);
    if (!block) return TOVA_PDFBREK_E_MORE;
    uint8_t* address = nullptr;
    const TScatterBlock* info = TScatterContent_LockBlock(cache, block, &address);
    const tova_bool whole = info->fRange.len == TScatterContent_ContentLength(cache);
    // The address is used between lock and unlock, and the result is kept so that the block is
    // unlocked whatever the answer is.
    const int32_t result = TPDFUtil_BREK_CheckRedistribution(address, info->fRange.len, whole, out_allowed);
    TScatterContent_UnlockBlock(cache, block);
    return result;
}

// The id is written out even when the answer is false. Values 0 to 7 are accepted, so -1, when no
// response has counted yet, is refused, while the 0 left by disagreeing responses is accepted.
tova_bool TPDFUtil_BREK_GetBindID(TPDFUtil* self, int32_t* out_id)
{
    *out_id = self->fBREK.fBindID;
    return self->fBREK.fBindID >= 0 && self->fBREK.fBindID <= kBindIDMax;
}

int32_t TPDFUtil_BREK_DispositionName(TPDFUtil* self, TString* out_name)
{
    *out_name = TString{};
    // Tested before the name itself, because a conflict leaves the first name stored and it must
    // not be handed out.
    if (self->fBREK.fFlags & TOVA_PDFBREK_FLAG_NAME_CONFLICT) return TOVA_E_GENERIC;
    if (!self->fBREK.fDispositionName) return TOVA_E_NOTFOUND;
    *out_name = String_NewTS(self->fBREK.fDispositionName);
    return *out_name ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Paints the marks of the extension tree that lie on laid-out pages, clipped to the rectangle
// being drawn. Nothing is painted into an external buffer or while the paint flag is off.
void TPDFUtil_BREK2_PaintMarkIconProc(TPDFUtil* self, void* context, const TRect* rect)
{
    // Without an icon a square of this size marks the spot.
    constexpr int32_t kSquare = 16;
    constexpr uint32_t kMarkColour = 255;
    if (self->fExternalBuffer || !(self->fBREK.fFlags & TOVA_PDFBREK_FLAG_PAINT_MARKS)) return;
    int32_t first = 0, end = 0;
    if (!TDDExtTree_Marks(&self->fBREK.fTree) || !self->fDoc) return;
    TDocJoin_LayoutPageRange(self->fDoc, &first, &end);
    TDDExtTree* tree = &self->fBREK.fTree;
    for (tova_pix mark = TTree_FirstChild(&tree->fTree, TDDExtTree_Marks(tree)); mark;
         mark = TTree_Next(&tree->fTree, mark)) {
        TDDExtMarkRecord record{};
        // A mark that cannot be read is passed over and the rest are still painted.
        if (TDDExtTree_ReadMarkRecord(tree, mark, &record) != TOVA_E_OK) continue;
        // Marks count pages from 1 and the layout from 0, so page 1 becomes 0. The end of the
        // layout range is exclusive.
        const int32_t page = record.fPage - 1;
        if (page < first || page >= end) continue;
        int32_t x = record.fX, y = record.fY;
        // Converts x and y in place, so from here on they are no longer page coordinates.
        TDocJoin_MapPagePointToPageViewPoint(self->fDoc, page, &x, &y);
        // Centres the square on the point: 100, 200 puts its corner at 92, 192.
        TRect spot{x - kSquare / 2, y - kSquare / 2, kSquare, kSquare};
        // Moves from layout to pane coordinates. With the embed rectangle at 10 and a scroll
        // position of 50, the square shifts by -40.
        TRect_Offset(&spot, self->fEmbedRect.fX - self->fPosX, self->fEmbedRect.fY - self->fPosY);
        TRect inside{};
        if (TRect_IntersectRect(&spot, rect, &inside))
            (void)TNPNFunc_FillRect(self->fNPP, intptr_t(context), 0, &inside, kMarkColour);
    }
}

// Called through fResponseProc for a response. Only the binding id check looks at the status; the
// other three go by the headers and length they find.
void TPDFUtil_BREK2_CheckContentProc(TPDFUtil* self, TContent* content)
{
    if (!content) return;
    CheckBindID(&self->fBREK, content);
    CheckDispositionName(&self->fBREK, content);
    CheckLastModified(&self->fBREK.fTree, content);
    CheckMediaSize(self, content);
}

int32_t TPDFUtil_BREK_OpenDocByFilename(TPDFUtil* self, const char* path, char separator, tova_bool ext_mode)
{
    TPDFUtilBREKData* aux = &self->fBREK;
    // The mode is held both as a field and as a flag bit, and the two have to change together.
    aux->fExtMode = ext_mode;
    if (ext_mode)
        aux->fFlags |= TOVA_PDFBREK_FLAG_EXTMODE;
    else
        aux->fFlags &= ~TOVA_PDFBREK_FLAG_EXTMODE;
    aux->fSeparator = separator;
    // The name belongs to the document being left. It is set to nil after the free so that a later
    // response or restart does not use the old handle.
    if (aux->fDispositionName) tova_std_vhandle_free(aux->fDispositionName);
    aux->fDispositionName = TString{};
    return TPDFUtil_OpenLocalFile(self, path);
}

tova_bool TPDFUtil_BREK_RegisterPlugin(TBrowser* browser, TNSPlugin* registry)
{
    // A negative answer ends here, before the class is registered.
    if (MIMEInfo_RegisterWithFlag(&browser->fMIMEInfo, kTova2PDFExtensionType, nullptr, 10000, 0) < 0)
        return tova_false;
    return TPDFPlugin_RegisterClass(registry, nullptr, kTova2PDFPluginTypes, kTova2PDFPluginSuffixes,
                                    kTova2PDFPluginFileOpenNames);
}

int32_t TPDFUtil_BREK2_ReadDDExtBytes(TPDFUtil* self, const char* bytes, int32_t length, const char* url,
                                      const URLSchemeInfo* schemes)
{
    tova_bool local = tova_false;
    if (url) {
        // Stopping at a slash keeps a colon further on from passing for the end of a scheme:
        // "a/b:c" stops at index 1, finds no colon there and is not local.
        int32_t colon = 0;
        while (url[colon] && url[colon] != ':' && url[colon] != '/') ++colon;
        local = url[colon] == ':' && URLSchemeInfo_IDByName(schemes, url, colon) == TOVA_PDFBREK_LOCAL_SCHEME;
    }
    const int32_t result = TDDExtTree_Read(&self->fBREK.fTree, bytes, length, 0, schemes, local);
    if (result != TOVA_E_OK) {
        // This one result is reported to the user's side by a notice; other failures are just
        // returned. In both cases the viewer is not stopped.
        if (result == TOVA_E_GENERIC) (void)TPDFUtil_NotifyCode(self, TOVA_PDFMES_ERROR_DDF);
        return result;
    }
    // Halts the viewer before the notice goes out, so that the document waits for the decision
    // brought to TPDFUtil_BREK_ReplyCheckDDFile.
    TPDFUtil_Stop(self);
    (void)TPDFUtil_NotifyCode(self, TOVA_PDFMES_NOTIFY_DDF_LOADED);
    return TOVA_E_OK;
}

int32_t TPDFUtil_BREK2_ReadDDExtFile(TPDFUtil* self)
{
    NPStream* stream = self->fNPStream;
    const TNPNFunc_ExtensionTable* table = TNPNFunc_Extensions();
    // The host may lack the pair of lock functions. Both are required, as data locked without a
    // way to unlock it would stay locked.
    if (!stream || !table->fLockStreamData || !table->fUnlockStreamData) return TOVA_E_NOTFOUND;
    int32_t length = 0;
    const auto* bytes = static_cast<const char*>(table->fLockStreamData(self->fNPP, stream, &length));
    if (!bytes) return TOVA_E_NOTFOUND;
    TBrowser* browser = TNPNFunc_InstanceBrowser(self->fNPP);
    // Reads straight from the locked data, so the unlock comes after it and the result is held
    // until then.
    const int32_t result =
        TPDFUtil_BREK2_ReadDDExtBytes(self, bytes, length, stream->url, browser ? &browser->fSchemes : nullptr);
    table->fUnlockStreamData(self->fNPP, stream);
    return result;
}

int32_t TPDFUtil_BREK_ReplyCheckDDFile(TPDFUtil* self, tova_bool accept)
{
    // Undoes the stop made when the extension file was read, whether the answer is yes or no; a
    // refusal then ends with 0.
    TPDFUtil_Resume(self);
    if (!accept) return 0;
    TDDExtMediaRecord media{};
    int32_t result = TDDExtTree_ReadMediaRecord(&self->fBREK.fTree, &media);
    if (result != TOVA_E_OK) return result;
    TBrowser* browser = self->fNPP ? TNPNFunc_InstanceBrowser(self->fNPP) : nullptr;
    // Without a browser only the built-in schemes count.
    static const URLSchemeInfo kBuiltIn{};
    const URLSchemeInfo* schemes = browser ? &browser->fSchemes : &kBuiltIn;
    // The URI is locked just while the absolute URL is built from it, with the first stream's URL
    // as the base for a relative one.
    const auto* uri = static_cast<const char*>(tova_std_vhandle_lock(media.fObjectURI));
    TURLString url{};
    result = URLString_MakeEscapedAbsoluteURL(self->fFirstStreamURL, uri, TString_Length(media.fObjectURI), 0, 0,
                                              schemes, &url);
    tova_std_vhandle_unlock(media.fObjectURI);
    // Tidied before the result is looked at, so the record is released on the failing path too.
    TDDExtMediaRecord_Tidy(&media);
    if (result != TOVA_E_OK) return result;
    {
        const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
        // Printed by its stored length, so no closing zero is relied on.
        tovaDebugPrintfPeer("url = %.*s\n", int(block->fLength), block->fText);
        tova_std_handle_unlock(url);
    }
    result = TPDFUtil_OpenURL(self, url);
    // Drops this function's own reference whether or not the URL could be opened.
    TFixedString_ChangeRefCount(url, -1);
    if (result == TOVA_E_OK) TPDFUtil_Schedule(self);
    return result;
}

TPDFUtil* TPDFUtil_BREK_NewViewer()
{
    TPDFUtil* self = TPDFUtil_New();
    if (!self) return nullptr;
    ResetAux(&self->fBREK);
    self->fResponseProc = TPDFUtil_BREK2_CheckContentProc;
    // Clears bits 1 and 2, sets bit 0 and leaves the others: 0xF becomes 0x9.
    self->fRenderFlags = (self->fRenderFlags & ~0x6u) | 0x1u;
    return self;
}

int32_t TPDFUtil_BREK2_RestartProc(TPDFUtil* self)
{
    if (!TPDFUtil_Restart(self)) return 0;
    // The new tree is made before the old one is tidied, so a failure here leaves the old data
    // whole.
    TDDExtTree fresh{};
    if (!TDDExtTree_Init(&fresh)) {
        TOVA_ASSERT_MSG(!"fresh operator data", "restart");
        return 0;
    }
    TPDFUtilBREKData* aux = &self->fBREK;
    TDDExtTree_Tidy(&aux->fTree);
    // The assignment hands the tree's contents over to the record, so fresh must not be tidied
    // afterwards.
    aux->fTree = fresh;
    if (aux->fDispositionName) tova_std_vhandle_free(aux->fDispositionName);
    aux->fDispositionName = TString{};
    ResetAux(aux);
    return 1;
}

}  // namespace tova2
