// The glue's package, handle, documents and page table. No kit error leaves
// these operations: each catches it and answers its code.
#include "tova_docjoin.h"

#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include <climits>

namespace tova2 {

namespace {

// Keeps one kit context for the whole package and, through it, opens documents and answers
// questions about their pages and file layout. Every document is read through a data store that
// its handle owns next to the document: OpenDocument sets the pair and DropDocument clears it. The
// linearisation and byte-range code walks the cross-reference entries to turn objects into file
// spans. The page table is first filled from a single page and then corrected page by page by
// TDocJoin_CheckPageGeometry. DocJoin_Initialize must come first, as the rest reaches the kit
// through gKit, and documents must be dropped before DocJoin_Finalize.
KitContext* gKit = nullptr;
int32_t gHighMark = TOVA_DOCJOIN_HIGH_MARK;
int32_t gLowMark = TOVA_DOCJOIN_LOW_MARK;

// The peer's allocator counts in int32_t, so a larger size is refused with nil instead of being
// cut to a wrong, smaller number by the cast.
void* PeerAlloc(void*, size_t size) { return size > INT32_MAX ? nullptr : TPDFPeer_MemoryAlloc(static_cast<int32_t>(size)); }
void PeerFree(void*, void* block) { TPDFPeer_MemoryFree(block); }
uint32_t NoTick(void*) { return 0; }
void NoPending(void*, int32_t) {}

// Float to 16.16, cut toward zero and held at the int32_t limits: 1.5 gives 98304, while 40000
// would need 2621440000 and gives INT32_MAX.
int32_t Fixed(float v)
{
    // Double holds both int32_t limits exactly, so the clamp compares true values; casting a float
    // beyond the range would be undefined.
    const double f = double(v) * 65536.0;
    return f >= double(INT32_MAX) ? INT32_MAX : f <= double(INT32_MIN) ? INT32_MIN : static_cast<int32_t>(f);
}
float Unfixed(int32_t v) { return float(double(v) / 65536.0); }

// Needs a live gKit. The document goes before its source because it reads its bytes through a
// stream over that source. Both fields end nil, so a second call finds no document to drop.
void DropDocument(TDocJoin* handle)
{
    if (handle->fDocument) fz_drop_document(gKit->fFz, handle->fDocument);
    handle->fDocument = nullptr;
    TPDFStream_Delete(gKit, handle->fSource);
    handle->fSource = nullptr;
}

// Pointer, count and flag change together, so TOVA_DOCJOIN_FLAG_PAGETABLE is set only while a
// table exists. A caller that installs a new table has to set the flag after this call, not
// before.
void FreePageTable(TDocJoin* handle)
{
    if (handle->fPageTable) tova_std_memory_free(handle->fPageTable);
    handle->fPageTable = nullptr;
    handle->fPageTableCount = 0;
    handle->fFlag &= ~TOVA_DOCJOIN_FLAG_PAGETABLE;
}

// The name of the document's security handler is "Standard".
bool StandardHandler(fz_context* ctx, pdf_document* pdf)
{
    pdf_obj* encrypt = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Encrypt));
    return pdf_name_eq(ctx, pdf_dict_get(ctx, encrypt, PDF_NAME(Filter)), PDF_NAME(Standard));
}

// Opens the kit document over the source the maker makes, then authorises:
// an empty password first, then the given one.
template <typename Maker>
int32_t OpenDocument(TDocJoin* handle, const char* password, Maker make_source)
{
    // The test stands before the maker runs, so a maker may use the handle without checking it for
    // nil.
    if (!handle || !gKit) return TOVA_E_GENERIC;
    fz_context* ctx = gKit->fFz;
    KitDataStore* source = nullptr;
    fz_stream* stm = nullptr;
    pdf_document* pdf = nullptr;
    int32_t result = 0;
    // fz_try is built on setjmp, so locals changed inside the try and read after a raise must be
    // named to fz_var, or they may hold stale values.
    fz_var(source);
    fz_var(stm);
    fz_var(pdf);
    fz_var(result);
    fz_try(ctx)
    {
        // The maker runs inside the try, so an error it raises ends in the catch below like one
        // raised by the opening itself.
        source = make_source();
        stm = Kit_OpenStoreStream(gKit, source);
        pdf = pdf_open_document_with_stream(ctx, stm);
        // The given password is looked at only when the empty one fails, so a file that opens
        // without a password ignores a wrong one.
        if (pdf_needs_password(ctx, pdf) && !pdf_authenticate_password(ctx, pdf, "")) {
            // The handler is tested before the password: another handler gives -12 whatever the
            // caller passed. With the standard one, a nil password gives -15 and a refused one
            // -17.
            if (!StandardHandler(ctx, pdf)) result = TOVA_DOCJOIN_E_HANDLER;
            else if (!password) result = TOVA_DOCJOIN_E_NEEDPASSWORD;
            else if (!pdf_authenticate_password(ctx, pdf, password)) result = TOVA_DOCJOIN_E_BADPASSWORD;
        }
    }
    // The document holds its own reference to the stream, so the local one is dropped on success
    // as well as on failure.
    fz_always(ctx) { fz_drop_stream(ctx, stm); }
    fz_catch(ctx)
    {
        const int32_t code = DocJoin_MapError(ctx);
        // Out of memory and try-later keep their own codes, so the caller can tell a file whose
        // bytes are still to come from one that cannot be parsed; the general failure becomes -14.
        result = code == TOVA_E_GENERIC ? TOVA_DOCJOIN_E_NOTPDF : code;
    }
    if (result != 0) {
        // The document may already be open here, as when the password was refused, and it has to
        // go before the source it reads from.
        if (pdf) fz_drop_document(ctx, &pdf->super);
        TPDFStream_Delete(gKit, source);
        return result;
    }
    // The handle's former document is given up only now, so a failed opening leaves the handle
    // with the document it had.
    DropDocument(handle);
    handle->fDocument = &pdf->super;
    handle->fSource = source;
    return 0;
}

// The page's box and default matrix as the kit gives them.
int32_t ReadGeometry(TDocJoin* handle, int32_t page, TDocJoinPageEntry* out)
{
    fz_context* ctx = gKit->fFz;
    fz_page* p = nullptr;
    int32_t result = 0;
    fz_var(p);
    fz_var(result);
    fz_try(ctx)
    {
        p = Kit_LoadPage(ctx, handle->fDocument, page);
        fz_rect box;
        fz_matrix ctm;
        pdf_page_transform(ctx, pdf_page_from_fz_page(ctx, p), &box, &ctm);
        // The flags start at zero, so the caller decides whether the entry counts as read and adds
        // TOVA_DOCJOIN_ENTRY_READ itself.
        out->fFlags = 0;
        // Box first, then matrix, in the order of TDocJoinPageEntry; the matrix therefore begins
        // at word 4.
        const float words[10] = {box.x0, box.y0, box.x1, box.y1, ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
        for (int i = 0; i < 4; ++i) out->fBox[i] = Fixed(words[i]);
        for (int i = 0; i < 6; ++i) out->fMatrix[i] = Fixed(words[4 + i]);
    }
    fz_always(ctx) { fz_drop_page(ctx, p); }
    fz_catch(ctx)
    {
        // Bytes not yet in the store are no failure: the caller reads again.
        const int32_t code = DocJoin_MapError(ctx);
        result = code == TOVA_DOCJOIN_E_DAMAGED || code == TOVA_E_IOSLEEP ? code : TOVA_E_GENERIC;
    }
    return result;
}

// Compares the fixed-point words exactly and leaves fFlags out, since an entry copied from another
// page differs from a read one in that mark.
tova_bool SameGeometry(const TDocJoinPageEntry& a, const TDocJoinPageEntry& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.fBox[i] != b.fBox[i]) return tova_false;
    for (int i = 0; i < 6; ++i)
        if (a.fMatrix[i] != b.fMatrix[i]) return tova_false;
    return tova_true;
}

}  // namespace

// ---- Package ------------------------------------------------------------------------------

int32_t DocJoin_Initialize()
{
    // Calls are not counted: a second call only answers 1, and one DocJoin_Finalize ends the
    // package however often it was started.
    if (gKit) return 1;
    TPDFPeer_MemoryInitialize();
    static const KitHost host = {nullptr, PeerAlloc, PeerFree, NoTick, NoPending, nullptr};
    gKit = Kit_NewContext(&host);
    if (!gKit) {
        // Undoes the peer's memory start, so a failed call leaves nothing running and may be
        // repeated.
        TPDFPeer_MemoryFinalize();
        return 0;
    }
    return 1;
}

void DocJoin_Finalize()
{
    if (!gKit) return;
    // The context goes first, because its blocks are given back through PeerFree and the peer's
    // memory must still be up for that.
    Kit_DeleteContext(gKit);
    gKit = nullptr;
    TPDFPeer_MemoryFinalize();
}

void DocJoin_SetCacheLimit(int32_t high, int32_t low)
{
    gHighMark = high;
    gLowMark = low;
}

KitContext* DocJoin_Kit() { return gKit; }

// Call it only from within a fz_catch, while the error is still the current one. The tests run
// from the particular to the general: memory, then try-later, then the rest, where an error whose
// code is 0 also counts as lack of memory.
int32_t DocJoin_MapError(fz_context* ctx)
{
    if (fz_caught(ctx) == FZ_ERROR_MEMORY) return TOVA_DOCJOIN_E_NOMEM;
    if (Kit_CaughtTryLater(ctx)) return TOVA_E_IOSLEEP;
    const char* domain = nullptr;
    int32_t code = 0;
    Kit_CaughtError(ctx, &domain, &code);
    return code == 0 ? TOVA_DOCJOIN_E_NOMEM : TOVA_E_GENERIC;
}

// ---- Handle -------------------------------------------------------------------------------

TDocJoin* DocJoin_New()
{
    auto* handle = static_cast<TDocJoin*>(tova_std_memory_alloc(int32_t(sizeof(TDocJoin))));
    if (!handle) return nullptr;
    *handle = TDocJoin{};
    handle->fLayoutWidth = 1;
    handle->fLayoutHeight = 1;
    handle->fStartPage = 0;
    // Pages are laid out for fStartPage <= i < fEndPage, so 0 and -1 make an empty range until a
    // layout is set.
    handle->fEndPage = -1;
    handle->fScale = 0x8000;
    handle->fMaxScale = 0xA0000;
    handle->fGutter = 10;
    return handle;
}

void TDocJoin_Delete(TDocJoin* handle)
{
    if (!handle) return;
    // Table, layout, text and pending drawing go while the document is still open; the document
    // itself follows last.
    FreePageTable(handle);
    TDocJoin_FreeLayout(handle);
    TDocJoin_FreeText(handle);
    TDocJoin_AbortDraw(handle);
    // Dropping needs the kit context, so this step runs only between DocJoin_Initialize and
    // DocJoin_Finalize.
    if (gKit) DropDocument(handle);
    *handle = TDocJoin{};
    tova_std_memory_free(handle);
}

void TDocJoin_SetSideEffectProc(TDocJoin* handle, void* user, TDocJoinSideEffectProc proc)
{
    handle->fSideEffectUser = user;
    handle->fSideEffectProc = proc;
}

void TDocJoin_SetNotifyProc(TDocJoin* handle, void* user, TDocJoinNotifyProc proc)
{
    handle->fNotifyUser = user;
    handle->fNotifyProc = proc;
}

void TDocJoin_NotifyProc(TDocJoin* handle, void** out_user, TDocJoinNotifyProc* out_proc)
{
    *out_user = handle->fNotifyUser;
    *out_proc = handle->fNotifyProc;
}

uint32_t TDocJoin_Flag(TDocJoin* handle) { return handle->fFlag; }

// Takes a nil handle as well. A true answer also means that fSource is set, since the two fields
// are set and cleared together; TDocJoin_FileSize relies on that.
tova_bool TDocJoin_DocIsValid(TDocJoin* handle) { return handle && handle->fDocument ? tova_true : tova_false; }

// The pointer leads into the handle itself, so it is good only as long as the handle lives.
const int8_t* TDocJoin_DebugBar(TDocJoin* handle) { return handle->fProgress.fCounters; }

// ---- Opening and closing ------------------------------------------------------------------

int32_t TDocJoin_NewDocScatterContent(TDocJoin* handle, TScatterContent* content, const char* password, tova_bool)
{
    return OpenDocument(handle, password, [&] { return &TPDFScatterStream_New(gKit, content, nullptr)->fBase; });
}

int32_t TDocJoin_NewDocFilename(TDocJoin* handle, TScatterContent* content, const char* file_name,
                                const char* password, tova_bool, int32_t limit)
{
    return OpenDocument(handle, password, [&] {
        return &TPDFCachedFileStream_New(gKit, content, file_name, &handle->fProgress, limit)->fBase;
    });
}

void TDocJoin_DeleteDoc(TDocJoin* handle)
{
    // Only the document and its source go; page table, layout and text stay with the handle.
    if (handle && gKit) DropDocument(handle);
}

int32_t TDocJoin_CheckCopyPermission(TDocJoin* handle, tova_bool* out_permitted)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_DOCJOIN_E_NOTHING;
    fz_context* ctx = gKit->fFz;
    int32_t flags = 0;
    fz_var(flags);
    // Bit value 16 of the permission word is the PDF right to copy text and graphics. On an error
    // the output is left unwritten.
    fz_try(ctx) { flags = pdf_document_permissions(ctx, pdf_document_from_fz_document(ctx, handle->fDocument)); }
    fz_catch(ctx) { return DocJoin_MapError(ctx); }
    *out_permitted = (flags & 16) != 0 ? tova_true : tova_false;
    return 0;
}

int32_t TDocJoin_FileSize(TDocJoin* handle)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    const int64_t length = handle->fSource->fClass->fGetLength(gKit, handle->fSource);
    // A length beyond INT32_MAX cannot be given back in the result and answers as a failure.
    return length > INT32_MAX ? TOVA_E_GENERIC : static_cast<int32_t>(length);
}

// ---- Linearised structure ----------------------------------------------------------------

namespace {

// The file's first object when it is a dictionary with the key
// "Linearized" (a new reference), else nil; raises the kit's errors.
pdf_obj* LoadLinearization(fz_context* ctx, pdf_document* pdf)
{
    // The first object in the file is the one with the lowest offset, not the lowest number. With
    // object 1 at 900, 5 at 17 and 7 at 400, the walk ends on 5. Only entries of type 'n' have a
    // file offset of their own, so the others are passed over.
    int first = -1;
    int64_t first_offset = INT64_MAX;
    for (int i = 1; pdf && i < pdf_xref_len(ctx, pdf); ++i) {
        const pdf_xref_entry* entry = pdf_get_xref_entry(ctx, pdf, i);
        if (entry && entry->type == 'n' && entry->ofs > 0 && entry->ofs < first_offset) {
            first = i;
            first_offset = entry->ofs;
        }
    }
    if (first <= 0) return nullptr;
    pdf_obj* object = pdf_load_object(ctx, pdf, first);
    if (pdf_is_dict(ctx, object) && pdf_dict_get(ctx, object, PDF_NAME(Linearized))) return object;
    // Only the dictionary that is handed back keeps its reference; the caller must drop that one.
    pdf_drop_obj(ctx, object);
    return nullptr;
}

// The value of key in the document's linearisation dictionary (the file's
// first object, when it has the key "Linearized"): absent when the
// dictionary lacks the key, -1 without document or dictionary.
int32_t LinearInt(TDocJoin* handle, pdf_obj* key, int32_t absent)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    fz_context* ctx = gKit->fFz;
    pdf_obj* linear = nullptr;
    // Starts as the failure value, so a file without the dictionary answers -1, while a dictionary
    // without the key answers absent. TDocJoin_FirstPage thus gives -1 for a plain file and 0 for
    // a linearised one lacking "P".
    int32_t result = TOVA_E_GENERIC;
    fz_var(linear);
    fz_var(result);
    fz_try(ctx)
    {
        linear = LoadLinearization(ctx, pdf_document_from_fz_document(ctx, handle->fDocument));
        if (linear) {
            pdf_obj* value = pdf_dict_get(ctx, linear, key);
            result = value ? pdf_to_int(ctx, value) : absent;
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, linear); }
    fz_catch(ctx) { result = TOVA_E_GENERIC; }
    return result;
}

}  // namespace

int32_t TDocJoin_FirstPageSize0(TDocJoin* handle, TScatterContent* content, int32_t* out_size)
{
    if (!handle || !gKit) return TOVA_E_GENERIC;
    // The probe must start empty, because OpenDocument drops whatever document its handle holds.
    // The caller's handle is only tested for nil and keeps its own document.
    TDocJoin probe = TDocJoin{};
    const int32_t opened = OpenDocument(&probe, nullptr, [&] { return &TPDFScatterStream_New(gKit, content, nullptr)->fBase; });
    if (opened != 0) return opened;
    const int32_t size = LinearInt(&probe, PDF_NAME(E), TOVA_E_GENERIC);
    DropDocument(&probe);
    // Both a missing dictionary and a missing "E" arrive here as a negative number and become -14.
    if (size < 0) return TOVA_DOCJOIN_E_NOTPDF;
    *out_size = size;
    return 0;
}

int32_t TDocJoin_FirstPageSize(TDocJoin* handle) { return LinearInt(handle, PDF_NAME(E), TOVA_E_GENERIC); }

int32_t TDocJoin_FirstPage(TDocJoin* handle) { return LinearInt(handle, PDF_NAME(P), 0); }

int32_t TDocJoin_FirstPageObject(TDocJoin* handle) { return LinearInt(handle, PDF_NAME(O), 0); }

int32_t TDocJoin_XRefOffset(TDocJoin* handle)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    fz_context* ctx = gKit->fFz;
    pdf_document* pdf = pdf_document_from_fz_document(ctx, handle->fDocument);
    return pdf ? pdf_dict_get_int(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Prev)) : TOVA_E_GENERIC;
}

tova_bool TDocJoin_Proto_GetPDFLinearizedInfo(TDocJoin* handle, int32_t* out_length, int32_t* out_end_of_first_page,
                                              int32_t* out_xref_first_entry)
{
    // Without the dictionary the answer is -1 and the outputs stay untouched. With it, a key that
    // is absent is written as 0.
    if (LinearInt(handle, PDF_NAME(Linearized), 0) < 0) return tova_false;
    *out_length = LinearInt(handle, PDF_NAME(L), 0);
    *out_end_of_first_page = LinearInt(handle, PDF_NAME(E), 0);
    *out_xref_first_entry = LinearInt(handle, PDF_NAME(T), 0);
    return tova_true;
}

// ---- Byte ranges --------------------------------------------------------------------------

namespace {

constexpr int64_t kRangeBlock = 4096;

// [start, end) widened to whole blocks into the list: 0, or -6.
int32_t AddWidened(TByteRangeList* list, int64_t start, int64_t end)
{
    // An empty or backward span is no error: nothing is added and the answer is 0.
    if (start < 0 || end <= start) return 0;
    // The start is rounded down and the end up: [5000, 9000) becomes 4096 to 12288, stored as
    // start 4096 and length 8192.
    const int64_t from = start / kRangeBlock * kRangeBlock;
    const int64_t to = (end + kRangeBlock - 1) / kRangeBlock * kRangeBlock;
    // The list holds int32_t values, so a span whose widened end lies beyond them is left out with
    // 0.
    if (to > INT32_MAX) return 0;
    const TByteRange range{static_cast<int32_t>(from), static_cast<int32_t>(to - from)};
    return TByteRangeList_Insert(list, &range) ? 0 : TOVA_DOCJOIN_E_NOMEM;
}

// The bytes of an object: from its offset to the next object's (or the end).
bool ObjectBytes(fz_context* ctx, pdf_document* pdf, int num, int64_t length, int64_t* out_start, int64_t* out_end)
{
    if (num <= 0 || num >= pdf_xref_len(ctx, pdf)) return false;
    const pdf_xref_entry* own = pdf_get_xref_entry(ctx, pdf, num);
    // An object without an own place in the file, such as one inside an object stream, has no
    // span, and the caller then adds nothing.
    if (!own || own->type != 'n' || own->ofs <= 0) return false;
    int64_t next = length;
    // Offsets need not follow object numbers, so all entries are searched for the nearest one
    // above. With the object at 5000 and others at 900, 9000 and 20000, the span is [5000, 9000);
    // the last object in the file runs to its length.
    for (int i = 1; i < pdf_xref_len(ctx, pdf); ++i) {
        const pdf_xref_entry* e = pdf_get_xref_entry(ctx, pdf, i);
        if (e && e->type == 'n' && e->ofs > own->ofs && e->ofs < next) next = e->ofs;
    }
    *out_start = own->ofs;
    *out_end = next > own->ofs ? next : own->ofs + 1;
    return true;
}

// Adds the bytes of the objects the chooser names (0 for none).
template <typename Chooser>
int32_t AddObjectRanges(TDocJoin* handle, TByteRangeList* list, Chooser choose)
{
    if (!TDocJoin_DocIsValid(handle)) return 0;
    fz_context* ctx = gKit->fFz;
    const int64_t length = handle->fSource->fClass->fGetLength(gKit, handle->fSource);
    int32_t result = 0;
    fz_var(result);
    fz_try(ctx)
    {
        pdf_document* pdf = pdf_document_from_fz_document(ctx, handle->fDocument);
        int64_t start = 0, end = 0;
        const int num = choose(ctx, pdf);
        if (pdf && ObjectBytes(ctx, pdf, num, length, &start, &end)) result = AddWidened(list, start, end);
    }
    fz_catch(ctx) { result = DocJoin_MapError(ctx) == TOVA_DOCJOIN_E_NOMEM ? TOVA_DOCJOIN_E_NOMEM : TOVA_E_GENERIC; }
    return result;
}

}  // namespace

int32_t TDocJoin_ByteRangeForHintTable(TDocJoin* handle, int32_t page, TByteRangeList* list)
{
    if (!TDocJoin_DocIsValid(handle)) return 0;
    const int32_t first = LinearInt(handle, PDF_NAME(P), 0);
    // The first page needs no hints, and a file that is not linearised has none. With "P" at 3,
    // page 3 adds nothing while page 7 does; a negative page skips this test and asks for the
    // hints regardless.
    if (page >= 0 && (first < 0 || page == first)) return 0;
    fz_context* ctx = gKit->fFz;
    int32_t result = 0;
    pdf_obj* linear = nullptr;
    fz_var(result);
    fz_var(linear);
    fz_try(ctx)
    {
        // "H": offset and length of the primary hint stream, then of the overflow one.
        linear = LoadLinearization(ctx, pdf_document_from_fz_document(ctx, handle->fDocument));
        pdf_obj* hints = pdf_dict_get(ctx, linear, PDF_NAME(H));
        // The array is read in pairs, and i + 1 keeps a lone last number from being taken as an
        // offset. The first failed insertion ends the loop.
        for (int i = 0; result == 0 && i + 1 < pdf_array_len(ctx, hints); i += 2) {
            const int64_t offset = pdf_to_int64(ctx, pdf_array_get(ctx, hints, i));
            result = AddWidened(list, offset, offset + pdf_to_int64(ctx, pdf_array_get(ctx, hints, i + 1)));
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, linear); }
    fz_catch(ctx) { result = TOVA_E_GENERIC; }
    return result;
}

// The span covers the page's own object, not the contents or resources it refers to. Pages count
// from 0.
int32_t TDocJoin_ByteRangeForPage(TDocJoin* handle, int32_t page, TByteRangeList* list)
{
    return AddObjectRanges(handle, list, [&](fz_context* ctx, pdf_document* pdf) {
        return pdf ? pdf_to_num(ctx, pdf_lookup_page_obj(ctx, pdf, page)) : 0;
    });
}

int32_t TDocJoin_ByteRangeForInfoDict(TDocJoin* handle, TByteRangeList* list)
{
    if (!TDocJoin_DocIsValid(handle)) return 0;
    const int32_t info = AddObjectRanges(handle, list, [](fz_context* ctx, pdf_document* pdf) {
        return pdf ? pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Info))) : 0;
    });
    // Only a failure ends here; a file without an information dictionary gives 0 and goes on to
    // the table's window.
    if (info != 0) return info;
    // The window of the main cross-reference table.
    const int32_t prev = TDocJoin_XRefOffset(handle);
    int64_t start = (int64_t(prev) - 1024) / kRangeBlock * kRangeBlock;
    if (prev - 1024 < 0) start = 0;
    return AddWidened(list, start, start + kRangeBlock);
}

namespace {

// The catalogue's entry key, nil without it.
pdf_obj* CatalogEntry(fz_context* ctx, pdf_document* pdf, const char* key)
{
    return pdf ? pdf_dict_gets(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root)), key) : nullptr;
}

}  // namespace

int32_t TDocJoin_ByteRangeForFirstPage(TDocJoin* handle, TScatterContent* content, TByteRangeList* list)
{
    // The first page runs from the file's start to "E"; the probe opens the
    // store by itself, so a handle without document serves too.
    int32_t size = 0;
    const int32_t result = TDocJoin_FirstPageSize0(handle, content, &size);
    if (result != 0) return result;
    // With "E" at 50000 the range is [0, 53248), thirteen whole blocks.
    return AddWidened(list, 0, size);
}

int32_t TDocJoin_ByteRangeForNamedDests(TDocJoin* handle, TByteRangeList* list)
{
    // The older "Dests" dictionary and the name tree's "Dests" node.
    const int32_t dests = AddObjectRanges(handle, list, [](fz_context* ctx, pdf_document* pdf) {
        // The number is that of a reference. A missing entry, or one written directly into the
        // catalogue, gives 0 and so adds nothing.
        return pdf_to_num(ctx, CatalogEntry(ctx, pdf, "Dests"));
    });
    if (dests != 0) return dests;
    return AddObjectRanges(handle, list, [](fz_context* ctx, pdf_document* pdf) {
        return pdf_to_num(ctx, pdf_dict_get(ctx, CatalogEntry(ctx, pdf, "Names"), PDF_NAME(Dests)));
    });
}

int32_t TDocJoin_ByteRangeForLogicalStructure(TDocJoin* handle, TByteRangeList* list)
{
    return AddObjectRanges(handle, list, [](fz_context* ctx, pdf_document* pdf) {
        return pdf_to_num(ctx, CatalogEntry(ctx, pdf, "StructTreeRoot"));
    });
}

// ---- Pages --------------------------------------------------------------------------------

int32_t TDocJoin_NumPages(TDocJoin* handle)
{
    // Failures are negative here, -2 without document and -1 for a kit error, so callers test for
    // less than 0; a count of 0 is a true answer.
    if (!TDocJoin_DocIsValid(handle)) return TOVA_DOCJOIN_E_NOTFINISHED;
    fz_context* ctx = gKit->fFz;
    int32_t count = 0;
    fz_var(count);
    fz_try(ctx) { count = fz_count_pages(ctx, handle->fDocument); }
    fz_catch(ctx) { return TOVA_E_GENERIC; }
    return count;
}

int32_t TDocJoin_CurrentPage(TDocJoin* handle)
{
    return TDocJoin_DocIsValid(handle) ? handle->fCurrentPage : TOVA_E_GENERIC;
}

tova_bool TDocJoin_SetCurrentPage(TDocJoin* handle, int32_t page)
{
    const int32_t count = TDocJoin_NumPages(handle);
    if (count < 0 || page < 0 || page >= count) return tova_false;
    handle->fCurrentPage = page;
    return tova_true;
}

// Reads one page and gives its geometry to every entry as a first guess, so a long document need
// not have all its pages loaded. Only the page really read is marked; TDocJoin_CheckPageGeometry
// replaces the guesses later.
int32_t TDocJoin_BuildPageTable(TDocJoin* handle, int32_t page)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_DOCJOIN_E_NOTFINISHED;
    TDocJoinPageEntry geometry{};
    const int32_t read = ReadGeometry(handle, page, &geometry);
    if (read != 0) return read;
    const int32_t count = TDocJoin_NumPages(handle);
    if (count < 0) return TOVA_E_GENERIC;
    // A document of no pages still gets room for one entry, so that nil from the allocator means
    // only a lack of memory.
    const int64_t bytes = int64_t(count > 0 ? count : 1) * int64_t(sizeof(TDocJoinPageEntry));
    auto* table = bytes > INT32_MAX ? nullptr : static_cast<TDocJoinPageEntry*>(tova_std_memory_alloc(int32_t(bytes)));
    if (!table) return TOVA_DOCJOIN_E_NOMEM;
    for (int32_t i = 0; i < count; ++i) table[i] = geometry;
    if (page >= 0 && page < count) table[page].fFlags |= TOVA_DOCJOIN_ENTRY_READ;
    // The old table is freed only after everything that can fail, so an error leaves the handle
    // with its former table.
    FreePageTable(handle);
    handle->fPageTable = table;
    handle->fPageTableCount = count;
    handle->fFlag |= TOVA_DOCJOIN_FLAG_PAGETABLE;
    return 0;
}

// Tells whether the guess for a page was right, and replaces it with the page's own geometry.
// After the first success the page is not read again and the answer is true.
int32_t TDocJoin_CheckPageGeometry(TDocJoin* handle, int32_t page, tova_bool* out_unchanged)
{
    if (!handle || !handle->fPageTable || page < 0 || page >= handle->fPageTableCount) return TOVA_E_GENERIC;
    TDocJoinPageEntry& entry = handle->fPageTable[page];
    if (entry.fFlags & TOVA_DOCJOIN_ENTRY_READ) {
        *out_unchanged = tova_true;
        return 0;
    }
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    TDocJoinPageEntry geometry{};
    const int32_t read = ReadGeometry(handle, page, &geometry);
    // The entry is still unmarked, so after a try-later answer the same call can be made again
    // once the bytes are there.
    if (read != 0) return read;
    *out_unchanged = SameGeometry(entry, geometry);
    // The assignment also copies the zero flags of the fresh reading, so the mark has to be added
    // after it.
    entry = geometry;
    entry.fFlags |= TOVA_DOCJOIN_ENTRY_READ;
    return 0;
}

void TDocJoin_PageSize(TDocJoin* handle, int32_t page, int32_t* out_width, int32_t* out_height)
{
    *out_width = 0;
    *out_height = 0;
    // Both sizes are already 0, so a page outside the table, or a handle without one, reads as 0
    // by 0.
    if (!handle || !handle->fPageTable || page < 0 || page >= handle->fPageTableCount) return;
    const TDocJoinPageEntry& e = handle->fPageTable[page];
    const fz_rect box = {Unfixed(e.fBox[0]), Unfixed(e.fBox[1]), Unfixed(e.fBox[2]), Unfixed(e.fBox[3])};
    const fz_matrix m = {Unfixed(e.fMatrix[0]), Unfixed(e.fMatrix[1]), Unfixed(e.fMatrix[2]),
                         Unfixed(e.fMatrix[3]), Unfixed(e.fMatrix[4]), Unfixed(e.fMatrix[5])};
    // The matrix may turn the page, so the size is taken from the transformed box: 612 by 792
    // under a quarter turn gives 792 by 612. The division then cuts the fixed-point size to whole
    // units, 595.3 to 595.
    const fz_rect r = fz_transform_rect(box, m);
    *out_width = Fixed(r.x1 - r.x0) / 65536;
    *out_height = Fixed(r.y1 - r.y0) / 65536;
}

}  // namespace tova2
