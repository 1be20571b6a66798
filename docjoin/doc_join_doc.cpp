// PDF glue library: the document glue: open, password, linearisation, information, byte ranges.
//
// The open runs as a kit task. A read of bytes that have not arrived makes the
// task wait; when the host says data came, the open starts again from the
// parts it had not finished, so every step below leaves the document
// consistent at each wait and sends each side effect once.
#include "docjoin/doc_join_private.h"

#include <cstring>
#include <initializer_list>

namespace {

const char* const kInfoKeys[DOCJOIN_INFO_COUNT] = {"Title", "Author", "Subject", "Keywords",
                                                   "Creator", "Producer", "CreationDate", "ModDate"};

enum : int32_t { OPEN_NONE = 0, OPEN_OPENED = 1, OPEN_PASSWORD = 2, OPEN_FAILED = 3 };

// Stages of the open task, so that a retry after a wait goes on where it stopped.
enum : int32_t { STAGE_DOCUMENT = 0, STAGE_SECURITY = 1, STAGE_OPENED = 2, STAGE_DONE = 3 };

void Send2(CDocJoinDoc* doc, int32_t kind, TDocJoinWord a) {
    TDocJoinWord record[2] = {kind, a};
    DocJoin_SendSideEffect(doc->fHandle, record);
}

void Send4(CDocJoinDoc* doc, int32_t kind, TDocJoinWord a, TDocJoinWord b, TDocJoinWord c) {
    TDocJoinWord record[4] = {kind, a, b, c};
    DocJoin_SendSideEffect(doc->fHandle, record);
}

void ClearInfo(CDocJoinDoc* doc) {
    for (void*& s : doc->fInfo) {
        if (s != nullptr) {
            TPDFStub_CountedStringFree(s);
            s = nullptr;
        }
    }
    doc->fHasInfo = 0;
}

void DropHints(CDocJoinDoc* doc) {
    if (doc->fHints != nullptr) {
        TPDFStub_BagFinalize(&doc->fHints->fPageRanges);
        TPDFStub_MemoryFree(doc->fHints);
        doc->fHints = nullptr;
    }
}

bool IsLinearisationValid(CDocJoinDoc* doc, pdf_obj* dict) {
    fz_context* ctx = doc->fContext->fFz;
    return dict != nullptr && pdf_is_dict(ctx, dict) && pdf_dict_get(ctx, dict, PDF_NAME(Linearized)) != nullptr &&
           pdf_dict_get_int(ctx, dict, PDF_NAME(L)) == doc->fFileLength;
}

// The linearisation dictionary: MuPDF's when it read the file linearly. A file
// opened whole is not read linearly, so its first object is looked at: the
// object whose number the first bytes after the header give.
pdf_obj* LinearisationDictionary(CDocJoinDoc* doc) {
    fz_context* ctx = doc->fContext->fFz;
    pdf_document* pdf = doc->fPdf;
    if (pdf->linear_obj != nullptr || doc->fStore->fProgressive) {
        return pdf->linear_obj;
    }
    pdf_obj* found = nullptr;
    fz_var(found);
    fz_try(ctx) {
        char head[1025] = {};
        fz_seek(ctx, pdf->file, 0, SEEK_SET);
        size_t got = fz_read(ctx, pdf->file, reinterpret_cast<unsigned char*>(head), sizeof(head) - 1);
        head[got] = 0;
        // The header line and its comment of binary bytes come first.
        const char* at = strstr(head, " obj");
        int32_t num = 0, gen = 0;
        if (at != nullptr) {
            const char* start = at;
            while (start > head && (start[-1] == ' ' || (start[-1] >= '0' && start[-1] <= '9'))) {
                start--;
            }
            if (sscanf(start, "%d %d obj", &num, &gen) == 2 && num > 0 && num < pdf_xref_len(ctx, pdf)) {
                pdf_obj* obj = pdf_load_object(ctx, pdf, num);
                if (pdf_is_dict(ctx, obj) && pdf_dict_get(ctx, obj, PDF_NAME(Linearized)) != nullptr) {
                    found = obj;
                } else {
                    pdf_drop_obj(ctx, obj);
                }
            }
        }
    }
    fz_catch(ctx) {
        found = nullptr;
    }
    return found;
}

void LinearisationFound(CDocJoinDoc* doc) {
    fz_context* ctx = doc->fContext->fFz;
    pdf_obj* dict = LinearisationDictionary(doc);
    int32_t length = TPDFStub_ScatterContentLength(doc->fOpenContent);
    doc->fFileLength = length;
    doc->fLinearised = IsLinearisationValid(doc, dict) ? 1 : 0;
    Send4(doc, TOVA_PDF_SIDEEFFECT_DOCSTATE, 3, doc->fLinearised, doc->fLocalFile);
    if (doc->fLinearised) {
        doc->fFirstPage = 0;
        doc->fFirstPageEnd = -1;
        fz_try(ctx) {
            doc->fFirstPage = pdf_dict_get_int(ctx, dict, PDF_NAME(P));
            doc->fFirstPageEnd = pdf_dict_get_int(ctx, dict, PDF_NAME(E));
            doc->fFileLength = pdf_dict_get_int(ctx, dict, PDF_NAME(L));
            doc->fMainXRef = pdf_dict_get_int(ctx, dict, PDF_NAME(T));
        }
        fz_catch(ctx) {
            // What was read so far stays.
        }
    }
    if (dict != doc->fPdf->linear_obj) {
        pdf_drop_obj(ctx, dict);
    }
}

void OpenFailed(CDocJoinDoc* doc, const char* domain, int32_t code) {
    int32_t result = -1;
    if (strcmp(domain, kKitRuntime) == 0 && code == 2) {
        result = -12;
    } else if (strcmp(domain, kKitRuntime) == 0 && code == 0) {
        result = -6;
    } else if (strcmp(domain, kKitTooLargeOffset) == 0) {
        result = -21;
    }
    doc->fOpenState = OPEN_PASSWORD;
    TPDFStub_Print("CDocJoinDoc::DocViewContextOpenFailed %s", domain);
    Send4(doc, TOVA_PDF_SIDEEFFECT_DOCSTATE, 4, 1, result);
    doc->fOpenState = OPEN_FAILED;
}

void ReadInfo(CDocJoinDoc* doc) {
    fz_context* ctx = doc->fContext->fFz;
    ClearInfo(doc);
    bool failed = false;
    char buffer[1024];
    for (int32_t i = 0; i < DOCJOIN_INFO_COUNT && !failed; i++) {
        char key[32];
        snprintf(key, sizeof(key), "info:%s", kInfoKeys[i]);
        int found = -1;
        char* text = buffer;
        fz_var(text);
        fz_try(ctx) {
            found = fz_lookup_metadata(ctx, doc->fDocument, key, buffer, sizeof(buffer));
            // The answer is the room the whole entry needs: a longer one is
            // read again into room of its own rather than cut.
            if (found > static_cast<int>(sizeof(buffer))) {
                text = static_cast<char*>(fz_malloc(ctx, static_cast<size_t>(found)));
                found = fz_lookup_metadata(ctx, doc->fDocument, key, text, found);
            }
        }
        fz_catch(ctx) {
            failed = true;
        }
        if (found > 0 && !failed) {
            doc->fInfo[i] = DocJoin_NewCountedUTF16FromUTF8(text);
            failed = doc->fInfo[i] == nullptr;
        }
        if (text != buffer) {
            fz_free(ctx, text);
        }
    }
    if (failed) {
        ClearInfo(doc);
    } else {
        doc->fHasInfo = 1;
    }
}

void BuildHints(CDocJoinDoc* doc) {
    DropHints(doc);
    auto* hints = static_cast<CDocJoinHintInfo*>(TPDFStub_MemoryAllocate(sizeof(CDocJoinHintInfo)));
    if (hints == nullptr) {
        return;
    }
    TPDFStub_MemSet(hints, 0, sizeof(CDocJoinHintInfo));
    hints->fPageRangesReady = TPDFStub_SpecListInitialize(&hints->fPageRanges, 8) != 0;
    hints->fCachedFirst = hints->fCachedLast = -1;
    fz_context* ctx = doc->fContext->fFz;
    fz_try(ctx) {
        int32_t pages = fz_count_pages(ctx, doc->fDocument);
        if (pages >= 0) {
            hints->fPageCount = pages;
        }
    }
    fz_catch(ctx) {
    }
    doc->fHints = hints;
}

bool HasOutlines(CDocJoinDoc* doc) {
    fz_context* ctx = doc->fContext->fFz;
    bool has = false;
    fz_try(ctx) {
        pdf_obj* outlines = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc->fPdf), PDF_NAME(Root)), PDF_NAME(Outlines));
        has = pdf_is_dict(ctx, outlines) && pdf_is_dict(ctx, pdf_dict_get(ctx, outlines, PDF_NAME(First))) &&
              pdf_is_dict(ctx, pdf_dict_get(ctx, outlines, PDF_NAME(Last)));
    }
    fz_catch(ctx) {
        has = false;
    }
    return has;
}

// Takes the host's saved state as the initial view; the mode word of a
// "Fit" view is read once and the host's flag for it cleared.
CDocJoinInitialView InitialViewOf(TDocJoinPageViewState* state) {
    if (state == nullptr) {
        return {-1, 0, nullptr};
    }
    if ((state->fFlags & 0x10000000) != 0) {
        return {0, 0, nullptr};
    }
    if ((state->fFlags & 0x10) == 0) {
        return {-1, 0, nullptr};
    }
    CDocJoinInitialView view = {3, 0, "Fit"};
    if ((state->fFlags & 1) != 0) {
        view.fMode = state->fLayout >= 0 && state->fLayout <= 4 ? state->fLayout : state->fLayout == 5 ? 4 : 0;
        state->fFlags &= ~1;
    }
    return view;
}

void Opened(CDocJoinDoc* doc) {
    TDocJoinWord record[2] = {TOVA_PDF_SIDEEFFECT_GETVIEWSTATE, 0};
    DocJoin_SendSideEffect(doc->fHandle, record);
    doc->fInitialView = InitialViewOf(reinterpret_cast<TDocJoinPageViewState*>(record[1]));
}

// A wait MuPDF asks for itself, with no bytes asked of the host, once its
// reading has come to the file's end: nothing more will come to end it.
bool WaitsForNothing(CDocJoinDoc* doc) {
    if (doc->fHttpStore != nullptr && doc->fHttpStore->fWaiting) {
        return false;
    }
    const pdf_document* pdf = doc->fPdf;
    return pdf != nullptr && pdf->file_reading_linearly && pdf->linear_pos >= pdf->file_length;
}

// Sorts the caught error: true when the open must wait for bytes, else its pair.
bool CaughtWait(fz_context* ctx, bool* later, const char** domain, int32_t* code) {
    *later = Kit_CaughtTryLater(ctx);
    if (!*later) {
        Kit_CaughtError(ctx, domain, code);
    }
    return *later;
}

// MuPDF's hint code trusts the hint stream: its loader writes through its
// tables at object numbers read from the stream, and its object search by
// hints notes each object number it meets, neither checked against the
// cross-reference, so a damaged file makes them write past the tables; the
// search can also seek for ever. The glue keeps MuPDF from ever loading the
// hints (objects are found by reading on, as without hints) and reads the page
// offsets, all it needs of them, itself (CDocJoinDoc_LoadPageHints).
void HideHints(CDocJoinDoc* doc) {
    pdf_document* pdf = doc->fPdf;
    for (TScatterRange& set : doc->fHintSets) {
        set = {0, 0};
    }
    doc->fHintsReady = 0;
    doc->fHintOffset = 0;
    if (pdf->file_reading_linearly && !pdf->hints_loaded && pdf->hint_object_offset > 0) {
        doc->fHintOffset = pdf->hint_object_offset;
        pdf->hint_object_offset = 0;
    }
}

uint32_t BigEndian32(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// Opens the hint stream at offset and hands its dictionary and data to read;
// false when read is, or when the stream is damaged. Raises try-later while
// the stream's bytes are missing.
template <class Read>
bool ReadHintStream(fz_context* ctx, pdf_document* pdf, int64_t offset, Read read) {
    bool done = false;
    pdf_obj* dict = nullptr;
    fz_stream* stm = nullptr;
    fz_var(dict);
    fz_var(stm);
    fz_try(ctx) {
        int num = 0, gen = 0;
        int64_t data = 0;
        fz_seek(ctx, pdf->file, offset, SEEK_SET);
        dict = pdf_parse_ind_obj(ctx, pdf, pdf->file, &num, &gen, &data, nullptr);
        stm = pdf_open_stream_with_offset(ctx, pdf, num, dict, data);
        done = read(dict, stm);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx) {
        fz_rethrow_if(ctx, FZ_ERROR_TRYLATER);
        done = false;
    }
    return done;
}

// Reads size bytes of the hint stream at offset from where its dictionary's
// key says a table starts; false when there is no such table or it reads short.
bool ReadHintTable(fz_context* ctx, pdf_document* pdf, int64_t offset, pdf_obj* key, unsigned char* out, size_t size) {
    return ReadHintStream(ctx, pdf, offset, [&](pdf_obj* dict, fz_stream* stm) {
        int64_t at = pdf_dict_get_int(ctx, dict, key);
        return at > 0 && fz_skip(ctx, stm, static_cast<size_t>(at)) == static_cast<size_t>(at) &&
               fz_read(ctx, stm, out, size) == size;
    });
}

// Where each page's bytes start, from the hint stream's page offset table
// (its header, then a column of object counts and a column of page lengths);
// out holds pages + 1 offsets, the last where the last page ends. False when
// the table is damaged or reads short.
bool ReadPageOffsets(fz_context* ctx, pdf_document* pdf, int64_t offset, int32_t pages, int64_t* out) {
    return ReadHintStream(ctx, pdf, offset, [&](pdf_obj*, fz_stream* stm) {
        (void)fz_read_bits(ctx, stm, 32);  // the least object count of a page
        int64_t first = fz_read_bits(ctx, stm, 32);
        int count_bits = static_cast<int>(fz_read_bits(ctx, stm, 16));
        int64_t least_length = fz_read_bits(ctx, stm, 32);
        int length_bits = static_cast<int>(fz_read_bits(ctx, stm, 16));
        // Content stream and shared object columns: not needed for page bytes.
        for (int bits : {32, 16, 32, 16, 16, 16, 16, 16}) {
            (void)fz_read_bits(ctx, stm, bits);
        }
        bool read = !fz_is_eof_bits(ctx, stm) && count_bits <= 32 && length_bits <= 32;
        for (int32_t p = 0; p < pages && read; p++) {
            read = count_bits == 0 || !fz_is_eof_bits(ctx, stm);
            (void)fz_read_bits(ctx, stm, count_bits);
        }
        fz_sync_bits(ctx, stm);
        // The table counts offsets as if the hint stream were not there: one
        // past where it stands moves by its length (the first page's start,
        // where it stands, takes the stream into the first page's bytes).
        int64_t at = first;
        out[0] = first > offset ? first + pdf->hint_object_length : first;
        // A page that would end past the file is damage (and the sums stay small).
        for (int32_t p = 0; p < pages && read; p++) {
            read = length_bits == 0 || !fz_is_eof_bits(ctx, stm);
            at += fz_read_bits(ctx, stm, length_bits) + least_length;
            out[p + 1] = at > offset ? at + pdf->hint_object_length : at;
            read = read && out[p + 1] <= pdf->file_length;
        }
        return read;
    });
}

// The byte range of one generic table of the hint stream; offsets past the
// hint stream count as if it were not there.
TScatterRange HintTableRange(fz_context* ctx, pdf_document* pdf, int64_t offset, pdf_obj* key) {
    unsigned char table[16];
    if (!ReadHintTable(ctx, pdf, offset, key, table, sizeof(table))) {
        return {0, 0};
    }
    int64_t start = BigEndian32(table + 4), length = BigEndian32(table + 12);
    if (start >= offset) {
        start += pdf->hint_object_length;
    }
    if (length <= 0 || start + length > pdf->file_length) {
        return {0, 0};
    }
    return {static_cast<int32_t>(start), static_cast<int32_t>(length)};
}

void StopOpen(CDocJoinDoc* doc) {
    Kit_TaskStop(doc->fContext, &doc->fOpenTask);
    doc->fPasswordAsked = 0;
}

// MuPDF's progressive reader takes a linearisation dictionary whose page count
// is not positive and then writes the first page's reference through an empty
// table. Such a file is read whole instead, as its bytes arrive.
bool LinearisationReadable(fz_context* ctx, fz_stream* stm) {
    bool readable = true;
    pdf_document* probe = nullptr;
    pdf_obj* dict = nullptr;
    fz_var(probe);
    fz_var(dict);
    fz_try(ctx) {
        probe = pdf_create_document(ctx);
        char line[256];
        fz_seek(ctx, stm, 0, SEEK_SET);
        (void)fz_read_line(ctx, stm, line, sizeof(line));
        int num = 0, gen = 0;
        int64_t offset = 0;
        dict = pdf_parse_ind_obj(ctx, probe, stm, &num, &gen, &offset, nullptr);
        readable = pdf_dict_get(ctx, dict, PDF_NAME(Linearized)) == nullptr || pdf_dict_get_int(ctx, dict, PDF_NAME(N)) > 0;
    }
    fz_always(ctx) {
        pdf_drop_obj(ctx, dict);
        pdf_drop_document(ctx, probe);
    }
    fz_catch(ctx) {
        // Bytes still missing wait; a first object MuPDF cannot read either makes it read the file whole.
        fz_rethrow_if(ctx, FZ_ERROR_TRYLATER);
        readable = true;
    }
    return readable;
}

// Opens, or takes up an open after a wait. The stage lives in the task's user word.
KitStatus RunOpen(KitContext* kit, CDocJoinDoc* doc, int32_t* stage) {
    fz_context* ctx = kit->fFz;
    if (*stage == STAGE_DOCUMENT) {
        fz_stream* stm = nullptr;
        pdf_document* pdf = nullptr;
        bool later = false, failed = false;
        const char* domain = kKitRuntime;
        int32_t code = 1;
        fz_var(stm);
        fz_var(pdf);
        fz_try(ctx) {
            stm = Kit_OpenStoreStream(kit, doc->fStore);
            if (stm->progressive && !LinearisationReadable(ctx, stm)) {
                doc->fStore->fProgressive = 0;
                stm->progressive = 0;
            }
            pdf = pdf_open_document_with_stream(ctx, stm);
            // A progressive document opened on its first page: its page count must be known too.
            // Each page is an object of its own: a tree that counts more
            // pages than the file has objects, or fewer than none, is damage,
            // refused before any work or memory goes to the pages it claims.
            const int32_t pages = pdf_count_pages(ctx, pdf);
            if (pages < 0 || pages >= pdf_xref_len(ctx, pdf)) {
                Kit_Throw(ctx, kKitRuntime, 2);
            }
        }
        fz_always(ctx) {
            fz_drop_stream(ctx, stm);
        }
        fz_catch(ctx) {
            pdf_drop_document(ctx, pdf);
            pdf = nullptr;
            failed = !CaughtWait(ctx, &later, &domain, &code);
        }
        if (later) {
            doc->fOpenTask.fWaitOn = &kit->fDataEvent;
            return KIT_WAIT;
        }
        if (failed) {
            // A stop of the run by the kit itself ends the open without a report.
            if (!(strcmp(domain, kKitRuntime) == 0 && code == 3)) {
                OpenFailed(doc, domain, code);
            }
            return KIT_DONE;
        }
        doc->fPdf = pdf;
        doc->fDocument = &pdf->super;
        HideHints(doc);
        if (!doc->fLinearisationSent) {
            doc->fLinearisationSent = 1;
            LinearisationFound(doc);
        }
        *stage = STAGE_SECURITY;
    }
    if (*stage == STAGE_SECURITY) {
        pdf_document* pdf = doc->fPdf;
        if (pdf_needs_password(ctx, pdf) && !pdf_authenticate_password(ctx, pdf, "")) {
            pdf_obj* filter = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Encrypt)), PDF_NAME(Filter));
            if (!pdf_name_eq(ctx, filter, PDF_NAME(Standard))) {
                Send4(doc, TOVA_PDF_SIDEEFFECT_DOCSTATE, 4, doc->fLinearised, -13);
            } else {
                for (;;) {
                    if (!doc->fPasswordAsked) {
                        doc->fPasswordAsked = 1;
                        Send2(doc, TOVA_PDF_SIDEEFFECT_PASSWORD, doc->fPasswordAttempts);
                        // An answer given inside the side effect is not the one awaited.
                        doc->fPasswordAnswer = 0;
                    }
                    if (doc->fPasswordAnswer == 0) {
                        doc->fOpenTask.fWaitOn = &doc->fPasswordSignal;
                        return KIT_WAIT;
                    }
                    int32_t answer = doc->fPasswordAnswer;
                    doc->fPasswordAsked = 0;
                    const char* given = answer == 1 && doc->fPassword != nullptr ? doc->fPassword : "";
                    bool accepted = pdf_authenticate_password(ctx, pdf, given) != 0;
                    if (doc->fPassword != nullptr) {
                        memset(doc->fPassword, 0, strlen(doc->fPassword));
                        fz_free(ctx, doc->fPassword);
                        doc->fPassword = nullptr;
                    }
                    if (accepted) {
                        break;
                    }
                    int32_t attempts = doc->fPasswordAttempts + 1;
                    doc->fOpenState = OPEN_PASSWORD;
                    Send4(doc, TOVA_PDF_SIDEEFFECT_DOCSTATE, 2, doc->fLinearised, attempts);
                    doc->fPasswordAttempts = attempts;
                    if (answer == 2) {
                        return KIT_DONE;  // given up: nothing is opened, the state stays 2
                    }
                }
            }
        }
        Opened(doc);
        *stage = STAGE_OPENED;
    }
    if (*stage == STAGE_OPENED) {
        bool later = false, failed = false;
        const char* domain = kKitRuntime;
        int32_t code = 1;
        // MuPDF may wait for a first page its reading can never reach (an
        // object the linearisation dictionary names wrongly): with nothing
        // asked of the host, that wait would never end and the page stay grey.
        fz_page* first = nullptr;
        fz_var(first);
        fz_try(ctx) {
            first = Kit_LoadPage(ctx, doc->fDocument, doc->fLinearised ? doc->fFirstPage : 0);
        }
        fz_always(ctx) {
            fz_drop_page(ctx, first);
        }
        fz_catch(ctx) {
            // Any other error of the page is the drawing's to meet.
            later = Kit_CaughtTryLater(ctx);
        }
        if (later && !WaitsForNothing(doc)) {
            doc->fOpenTask.fWaitOn = &kit->fDataEvent;
            return KIT_WAIT;
        }
        if (later) {
            OpenFailed(doc, kKitRuntime, 2);
            return KIT_DONE;
        }
        fz_try(ctx) {
            if (doc->fHandle->fView != nullptr) {
                CDocJoinView_AttachDocument(doc->fHandle->fView, doc->fDocument);
            }
        }
        fz_catch(ctx) {
            failed = !CaughtWait(ctx, &later, &domain, &code);
        }
        if (later) {
            doc->fOpenTask.fWaitOn = &kit->fDataEvent;
            return KIT_WAIT;
        }
        if (failed) {
            OpenFailed(doc, domain, code);
            return KIT_DONE;
        }
        doc->fOpened = 1;
        BuildHints(doc);
        ReadInfo(doc);
        doc->fHasOutlines = HasOutlines(doc) ? 1 : 0;
        if (doc->fHasOutlines && doc->fLocalFile) {
            (void)TDocJoin_MakeReadyForOutlines(doc->fHandle);
        }
        pdf_obj* dict = LinearisationDictionary(doc);
        doc->fLinearised = IsLinearisationValid(doc, dict) ? 1 : 0;
        if (dict != doc->fPdf->linear_obj) {
            pdf_drop_obj(ctx, dict);
        }
        Send4(doc, TOVA_PDF_SIDEEFFECT_DOCSTATE, 0, doc->fLinearised, 0);
        doc->fOpenState = OPEN_OPENED;
        *stage = STAGE_DONE;
    }
    return KIT_DONE;
}

KitStatus OpenTask(KitContext* kit, KitTask* task) {
    auto* doc = static_cast<CDocJoinDoc*>(task->fUser);
    return RunOpen(kit, doc, &doc->fOpenStage);
}

int32_t StartOpen(CDocJoinDoc* doc, void* content, const char* path, int32_t limit) {
    KitContext* kit = doc->fContext;
    fz_context* ctx = kit->fFz;
    CDocJoinDoc_Close(doc);
    bool failed = false;
    fz_try(ctx) {
        doc->fLocalFile = path != nullptr ? 1 : 0;
        if (path != nullptr) {
            doc->fStore = &CPDFFilePeerDataStore_New(kit, content, path, limit)->fBase;
        } else {
            doc->fStore = &CPDFHttpDataStore_New(kit, content, doc->fHandle, doc)->fBase;
            // A download that has every byte is read as a whole file: MuPDF's
            // progressive reader is only needed while bytes are missing, and
            // its whole-file reader is the one that repairs damaged files.
            int32_t length = TPDFStub_ScatterContentLength(content);
            if (length >= 0 && TPDFStub_ScatterCurrentLength(content) >= length) {
                doc->fStore->fProgressive = 0;
            }
        }
        doc->fOpenContent = content;
        fz_free(ctx, doc->fOpenPath);
        doc->fOpenPath = nullptr;
        doc->fOpenPath = path != nullptr ? fz_strdup(ctx, path) : nullptr;
        doc->fOpenLimit = limit;
    }
    fz_catch(ctx) {
        failed = true;
    }
    if (failed) {
        PDFDataStore_Delete(kit, doc->fStore);
        doc->fStore = nullptr;
        return -1;
    }
    doc->fLinearisationSent = 0;
    doc->fOpenStage = STAGE_DOCUMENT;
    doc->fPasswordAttempts = 0;
    doc->fPasswordAnswer = 0;
    doc->fXRefOffset = -1;
    doc->fOpenTask.fRun = OpenTask;
    doc->fOpenTask.fUser = doc;
    Kit_TaskStart(kit, &doc->fOpenTask);
    return 0;
}

}  // namespace

int32_t CDocJoinDoc_PageOfOffset(CDocJoinDoc* doc, int32_t offset) {
    pdf_document* pdf = doc->fPdf;
    if (pdf != nullptr && doc->fHintsReady) {
        for (int32_t p = 0; p < doc->fPageOffsetCount; p++) {
            if (offset >= doc->fPageOffsets[p] && offset < doc->fPageOffsets[p + 1]) {
                return p;
            }
        }
    }
    if (doc->fLinearised && offset < doc->fFirstPageEnd) {
        return doc->fFirstPage;
    }
    return -1;
}

void CDocJoinDoc_LoadPageHints(CDocJoinDoc* doc) {
    pdf_document* pdf = doc->fPdf;
    if (pdf == nullptr || doc->fHintOffset <= 0) {
        return;
    }
    // The hints are read once the engine has read past them on its way to a
    // later page. The engine's own hint loader is never let run: it writes
    // through its tables at object numbers from the stream unchecked, and its
    // object search by hints can seek for ever in a damaged file.
    if (pdf->file_reading_linearly && pdf->linear_page_count > 1 && pdf->linear_pos >= doc->fHintOffset) {
        fz_context* ctx = doc->fContext->fFz;
        int64_t* offsets = nullptr;
        bool read = false, later = false;
        fz_var(offsets);
        fz_try(ctx) {
            // A page takes at least a byte: a count past the file's length is damage.
            if (pdf->linear_page_count < pdf->file_length) {
                offsets = static_cast<int64_t*>(fz_malloc(ctx, (static_cast<size_t>(pdf->linear_page_count) + 1) * sizeof(int64_t)));
                read = ReadPageOffsets(ctx, pdf, doc->fHintOffset, pdf->linear_page_count, offsets);
            }
        }
        fz_catch(ctx) {
            later = fz_caught(ctx) == FZ_ERROR_TRYLATER;
        }
        if (!read) {
            fz_free(ctx, offsets);
            offsets = nullptr;
        }
        if (later) {
            return;
        }
        // The stream's bytes are all here now: its other tables read without waiting.
        pdf_obj* const keys[4] = {PDF_NAME(O), PDF_NAME(E), PDF_NAME(C), PDF_NAME(I)};
        for (int32_t i = 0; i < 4 && read; i++) {
            fz_try(ctx) {
                doc->fHintSets[i] = HintTableRange(ctx, pdf, doc->fHintOffset, keys[i]);
            }
            fz_catch(ctx) {
                doc->fHintSets[i] = {0, 0};
            }
        }
        doc->fPageOffsets = offsets;
        doc->fPageOffsetCount = read ? pdf->linear_page_count : 0;
        doc->fHintsReady = read ? 1 : 0;
        doc->fHintOffset = 0;
    }
    if (!pdf->file_reading_linearly) {
        doc->fHintOffset = 0;
    }
}

CDocJoinDoc* CDocJoinDoc_New(TDocJoin* h) {
    auto* doc = static_cast<CDocJoinDoc*>(TPDFStub_MemoryAllocate(sizeof(CDocJoinDoc)));
    if (doc == nullptr) {
        return nullptr;
    }
    TPDFStub_MemSet(doc, 0, sizeof(CDocJoinDoc));
    doc->fContext = DocJoin_Context(h);
    doc->fHandle = h;
    doc->fXRefOffset = -1;
    doc->fOutline.fHandle = h;
    doc->fOutline.fContext = doc->fContext;
    doc->fInitialView = {-1, 0, nullptr};
    return doc;
}

void CDocJoinDoc_Delete(CDocJoinDoc* doc) {
    if (doc == nullptr) {
        return;
    }
    CDocJoinDoc_Close(doc);
    CDocJoinOutline_Clear(&doc->fOutline);
    DropHints(doc);
    ClearInfo(doc);
    fz_free(doc->fContext->fFz, doc->fOpenPath);
    TPDFStub_MemoryFree(doc);
}

void CDocJoinDoc_Close(CDocJoinDoc* doc) {
    KitContext* kit = doc->fContext;
    fz_context* ctx = kit->fFz;
    if (doc->fHandle->fView != nullptr) {
        CDocJoinView_DetachDocument(doc->fHandle->fView);
    }
    StopOpen(doc);
    CDocJoinOutline_Clear(&doc->fOutline);
    DocJoinFont_ReleaseAll(ctx, &doc->fFonts);
    fz_try(ctx) {
        pdf_drop_document(ctx, doc->fPdf);
    }
    fz_catch(ctx) {
    }
    doc->fPdf = nullptr;
    doc->fDocument = nullptr;
    doc->fOpened = 0;
    fz_free(ctx, doc->fPageOffsets);
    doc->fPageOffsets = nullptr;
    doc->fPageOffsetCount = 0;
    doc->fHintsReady = 0;
    doc->fInitialView = {-1, 0, nullptr};
    PDFDataStore_Delete(kit, doc->fStore);
    doc->fStore = nullptr;
    doc->fHttpStore = nullptr;
    doc->fOpenState = OPEN_NONE;
    if (doc->fPassword != nullptr) {
        fz_free(ctx, doc->fPassword);
        doc->fPassword = nullptr;
    }
}

void CDocJoinDoc_Reopen(CDocJoinDoc* doc) {
    if (doc->fOpenState != OPEN_OPENED) {
        void* content = doc->fOpenContent;
        char* path = doc->fOpenPath;
        doc->fOpenPath = nullptr;
        int32_t limit = doc->fOpenLimit;
        if (content != nullptr || path != nullptr) {
            (void)StartOpen(doc, content, path, limit);
        }
        fz_free(doc->fContext->fFz, path);
    } else if (doc->fHttpStore != nullptr) {
        CPDFHttpDataStore_ResumeAfterAbort(doc->fHttpStore);
    }
}

int32_t CDocJoinDoc_LookUpXRefOffset(CDocJoinDoc* doc) {
    if (doc->fLinearised && doc->fXRefOffset == -1) {
        if (doc->fPdf == nullptr || !doc->fOpened) {
            return -1;
        }
        fz_context* ctx = doc->fContext->fFz;
        doc->fXRefOffset = pdf_dict_get_int(ctx, pdf_trailer(ctx, doc->fPdf), PDF_NAME(Prev));
    }
    return doc->fXRefOffset;
}

// Offsets near the top of the range would overflow 32 bits when rounded up,
// so the widening is worked out wide.
bool CDocJoinDoc_WidenRange(TScatterRange range, int32_t length, TScatterRange* out) {
    const int64_t first = range.off < 0 ? 0 : int64_t(range.off);
    const int64_t start = first & ~int64_t(4095);
    int64_t end = (int64_t(range.off) + (range.len < 0 ? 0 : range.len) + 4095) & ~int64_t(4095);
    if (length > 0 && end > length) {
        end = length;
    }
    if (end > INT32_MAX) {
        end = INT32_MAX;
    }
    if (end <= start) {
        return false;
    }
    *out = TScatterRange{int32_t(start), int32_t(end - start)};
    return true;
}

// Adds a range widened to whole pages, but never past the end: bytes beyond
// the file are never held. False when the host's list cannot take it.
static bool AddWidened(CDocJoinDoc* doc, TScatterRange range, TScatterRangeList* list) {
    TScatterRange widened;
    if (!CDocJoinDoc_WidenRange(range, TPDFStub_ScatterContentLength(doc->fOpenContent), &widened)) {
        return true;
    }
    return TPDFStub_RangeListAdd(list, &widened) != 0;
}

// One of the hint stream's range sets for the host: 0 (nothing added) before
// the document opened or when the set is empty, -6 when the list is full.
static int32_t AddHintSet(CDocJoinDoc* doc, int32_t which, TScatterRangeList* list) {
    if (doc == nullptr || doc->fHints == nullptr || doc->fHintSets[which].len <= 0) {
        return 0;
    }
    return AddWidened(doc, doc->fHintSets[which], list) ? 0 : -6;
}

bool CDocJoinDoc_AddPageRanges(CDocJoinDoc* doc, int32_t page, TScatterRangeList* list) {
    pdf_document* pdf = doc->fPdf;
    TScatterRange range = {0, doc->fFileLength > 0 ? doc->fFileLength : TPDFStub_ScatterContentLength(doc->fOpenContent)};
    if (pdf != nullptr && doc->fHintsReady && page >= 0 && page < doc->fPageOffsetCount) {
        range.off = static_cast<int32_t>(doc->fPageOffsets[page]);
        range.len = static_cast<int32_t>(doc->fPageOffsets[page + 1] - doc->fPageOffsets[page]);
    } else if (doc->fLinearised && page == doc->fFirstPage && doc->fFirstPageEnd > 0) {
        range.len = doc->fFirstPageEnd;
    }
    if (range.len <= 0) {
        return true;
    }
    return AddWidened(doc, range, list);
}

bool CDocJoinDoc_PageHeld(CDocJoinDoc* doc, int32_t page) {
    if (doc->fDocument == nullptr) {
        return false;
    }
    TScatterRangeList list;
    if (!TPDFStub_SpecListInitialize(&list, 8)) {
        return false;
    }
    bool held = CDocJoinDoc_AddPageRanges(doc, page, &list);
    if (held) {
        TPDFStub_ScatterSubtractStored(doc->fOpenContent, &list);
        held = TPDFStub_ListNext(&list, nullptr) == nullptr;
    }
    TPDFStub_BagFinalize(&list);
    return held;
}

// May the bytes of these pages be fetched now? Refusals in first-page-only or
// abort-action mode tell the host through side effect 18.
bool CDocJoinDoc_MayReadPages(CDocJoinDoc* doc, const KitRange* ranges, int32_t count) {
    if (doc->fNetworkInhibited) {
        return false;
    }
    if (doc->fLocalFile || (!doc->fFirstPageOnly && !doc->fAbortAction)) {
        return true;
    }
    if (doc->fFirstPageOnly) {
        for (int32_t i = 0; i < count; i++) {
            if (ranges[i].fStart <= doc->fFirstPage && doc->fFirstPage < ranges[i].fEnd) {
                if (!doc->fAbortAction || CDocJoinDoc_PageHeld(doc, doc->fFirstPage)) {
                    return true;
                }
                break;
            }
        }
        Send2(doc, TOVA_PDF_SIDEEFFECT_NOTIFY_UNAUTHORIZED, 0);
        return false;
    }
    for (int32_t i = 0; i < count; i++) {
        for (int64_t page = ranges[i].fStart; page < ranges[i].fEnd; page++) {
            if (!CDocJoinDoc_PageHeld(doc, static_cast<int32_t>(page))) {
                Send2(doc, TOVA_PDF_SIDEEFFECT_NOTIFY_UNAUTHORIZED, 0);
                return false;
            }
        }
    }
    return true;
}

// The HTTP store asks before it fetches bytes at an offset: the pages they belong to must be readable now.
bool CDocJoinDoc_MayFetchOffset(CDocJoinDoc* doc, int32_t offset) {
    int32_t page = CDocJoinDoc_PageOfOffset(doc, offset);
    KitRange range = {page, page + 1};
    return CDocJoinDoc_MayReadPages(doc, &range, page >= 0 ? 1 : 0);
}

int32_t CDocJoinDoc_RefreshVisibleRanges(CDocJoinDoc* doc) {
    CDocJoinHintInfo* hints = doc->fHints;
    if (hints == nullptr || hints->fPageCount < 1 || doc->fDocument == nullptr || !hints->fPageRangesReady) {
        return 0;
    }
    int32_t first = TDocJoin_GetFirstVisiblePage(doc->fHandle);
    int32_t last = TDocJoin_GetLastVisiblePage(doc->fHandle);
    if (first == hints->fCachedFirst && last == hints->fCachedLast) {
        return 1;
    }
    hints->fCachedFirst = first;
    hints->fCachedLast = last;
    while (void* item = TPDFStub_ListNext(&hints->fPageRanges, nullptr)) {
        TPDFStub_ListDeleteItem(&hints->fPageRanges, item);
    }
    for (int32_t page = first; page <= last && page >= 0; page++) {
        if (!CDocJoinDoc_AddPageRanges(doc, page, &hints->fPageRanges)) {
            hints->fCachedFirst = hints->fCachedLast = 0;
            return 0;
        }
    }
    return 1;
}

void CDocJoinDoc_FollowURI(CDocJoinDoc* doc, const char* uri) {
    int32_t length = static_cast<int32_t>(strlen(uri));
    auto* string = static_cast<uint8_t*>(TPDFStub_CountedStringNew(length));
    if (string == nullptr) {
        return;
    }
    memcpy(string, &length, 4);
    memcpy(string + 4, uri, static_cast<size_t>(length));
    string[4 + length] = string[5 + length] = 0;
    Send2(doc, TOVA_PDF_SIDEEFFECT_LINKURI, reinterpret_cast<TDocJoinWord>(string));
    TPDFStub_CountedStringFree(string);
}

void CDocJoinDoc_FollowRemote(CDocJoinDoc* doc) {
    Send2(doc, TOVA_PDF_SIDEEFFECT_RESULT, -8);
}

extern "C" {

int32_t TDocJoin_NewDocScatterContent(TDocJoin* h, void* content) {
    return StartOpen(h->fDoc, content, nullptr, 0);
}

int32_t TDocJoin_NewDocFilename(TDocJoin* h, void* content, const char* path, int32_t limit) {
    if (path == nullptr) {
        return -1;
    }
    return StartOpen(h->fDoc, content, path, limit);
}

void TDocJoin_DeleteDoc(TDocJoin* h) {
    CDocJoinDoc* doc = h->fDoc;
    CDocJoinDoc_Close(doc);
    fz_free(doc->fContext->fFz, doc->fOpenPath);
    doc->fOpenPath = nullptr;
    doc->fOpenContent = nullptr;
    doc->fOpenLimit = 0;
}

int32_t TDocJoin_DocIsValid(TDocJoin* h) {
    return h->fDoc->fOpened && h->fDoc->fHints != nullptr ? 1 : 0;
}

void TDocJoin_NotifyContent(TDocJoin* h) {
    if (h->fDoc->fHttpStore != nullptr) {
        CPDFHttpDataStore_WakeReaders(h->fDoc->fHttpStore);
    }
}

void TDocJoin_NotifyContentAbort(TDocJoin* h) {
    if (h->fDoc->fHttpStore != nullptr) {
        CPDFHttpDataStore_DataHasAborted(h->fDoc->fHttpStore, 1);
        DocJoin_RunFor(h, 200);
        CDocJoinView_MarkReopenPending(h->fView);
    }
}

void TDocJoin_NotifyDeleteRequest(TDocJoin* h, void* block) {
    if (h->fDoc->fHttpStore != nullptr && block != nullptr) {
        CPDFDataBlock_NotifyDeleteRequest(static_cast<CPDFDataBlock*>(block));
    }
}

int32_t TDocJoin_SetPassword(TDocJoin* h, const char* bytes, int32_t length) {
    CDocJoinDoc* doc = h->fDoc;
    fz_context* ctx = doc->fContext->fFz;
    TPDFStub_Print("CDocJoinDoc::SetPassword");
    char* copy = static_cast<char*>(fz_malloc_no_throw(ctx, static_cast<size_t>(length < 0 ? 0 : length) + 1));
    if (copy == nullptr) {
        return 0;
    }
    memcpy(copy, bytes, static_cast<size_t>(length < 0 ? 0 : length));
    copy[length < 0 ? 0 : length] = 0;
    fz_free(ctx, doc->fPassword);
    doc->fPassword = copy;
    doc->fPasswordAnswer = 1;
    Kit_Pulse(doc->fContext, &doc->fPasswordSignal);
    return 0;
}

void TDocJoin_GiveUpPassword(TDocJoin* h) {
    h->fDoc->fPasswordAnswer = 2;
    Kit_Pulse(h->fDoc->fContext, &h->fDoc->fPasswordSignal);
}

int32_t TDocJoin_MakeDocInfoString(TDocJoin* h, const char* key, void** out) {
    CDocJoinDoc* doc = h->fDoc;
    if (!doc->fHasInfo || out == nullptr) {
        return -1;
    }
    const void* found = nullptr;
    for (int32_t i = 0; i < DOCJOIN_INFO_COUNT; i++) {
        if (TPDFStub_StrICmp(key, kInfoKeys[i]) == 0) {
            found = doc->fInfo[i];
            break;
        }
    }
    *out = TPDFStub_CountedStringDup(found);
    return *out != nullptr ? 0 : -1;
}

void TDocJoin_FirstPageOnly(TDocJoin* h) {
    h->fDoc->fFirstPageOnly = 1;
}

void TDocJoin_SetAbortAction(TDocJoin* h, int32_t flag) {
    h->fDoc->fAbortAction = flag != 0 ? 1 : 0;
}

int32_t TDocJoin_InhibitNetworkConnection(TDocJoin* h) {
    h->fDoc->fNetworkInhibited = 1;
    return 1;
}

int32_t TDocJoin_PermitNetworkConnection(TDocJoin* h) {
    h->fDoc->fNetworkInhibited = 0;
    CDocJoinView_ResetMissingData(h->fView);
    // Reads refused while the network was inhibited wait for data that was
    // never asked for: they run again and ask now.
    KitContext* kit = h->fDoc->fContext;
    Kit_Pulse(kit, &kit->fDataEvent);
    return 1;
}

int32_t TDocJoin_FirstPageSize0(TDocJoin* h, void*, int32_t* out) {
    if (out != nullptr) {
        *out = h->fDoc->fFirstPageEnd;
    }
    return 0;
}

int32_t TDocJoin_FirstPageSize(TDocJoin* h) {
    return h->fDoc->fFirstPageEnd;
}

int32_t TDocJoin_FirstPage(TDocJoin* h) {
    return h->fDoc->fFirstPage;
}

int32_t TDocJoin_XRefOffset(TDocJoin* h) {
    CDocJoinDoc* doc = h->fDoc;
    if (!doc->fOpened) {
        return -1;
    }
    fz_context* ctx = doc->fContext->fFz;
    int32_t offset = -1;
    fz_try(ctx) {
        offset = CDocJoinDoc_LookUpXRefOffset(doc);
    }
    fz_catch(ctx) {
        offset = -1;
    }
    return offset;
}

int32_t TDocJoin_FileSize(TDocJoin* h) {
    CDocJoinDoc* doc = h->fDoc;
    if (!doc->fOpened || doc->fStore == nullptr) {
        return -1;
    }
    return static_cast<int32_t>(doc->fStore->fClass->fGetLength(doc->fContext, doc->fStore));
}

int32_t TDocJoin_Proto_GetPDFLinearizedInfo(TDocJoin* h, int32_t* l, int32_t* e, int32_t* t) {
    CDocJoinDoc* doc = h->fDoc;
    if (!doc->fOpened || !doc->fLinearised) {
        return 0;
    }
    *l = doc->fFileLength;
    *e = doc->fFirstPageEnd;
    *t = doc->fMainXRef;
    return 1;
}

int32_t TDocJoin_ByteRangeForPage(TDocJoin* h, int32_t page, TScatterRangeList* out) {
    CDocJoinHintInfo* hints = h->fDoc->fHints;
    if (hints == nullptr) {
        return -2;
    }
    if (page < 0 || page > hints->fPageCount) {
        return -1;
    }
    if (out == nullptr) {
        return 0;
    }
    if (hints->fPageCount < 1) {
        return -1;
    }
    memcpy(out, &hints->fPageRanges, sizeof(TScatterRangeList));
    return 0;
}

// The outline, named-destination, structure and information sets come from
// hint streams that MuPDF does not read: they are empty.
int32_t TDocJoin_ByteRangeForOutlines(TDocJoin* h, TScatterRangeList* list) {
    return AddHintSet(h->fDoc, 0, list);
}

int32_t TDocJoin_ByteRangeForNamedDests(TDocJoin* h, TScatterRangeList* list) {
    return AddHintSet(h->fDoc, 1, list);
}

int32_t TDocJoin_ByteRangeForLogicalStructure(TDocJoin* h, TScatterRangeList* list) {
    return AddHintSet(h->fDoc, 2, list);
}

int32_t TDocJoin_ByteRangeForInfoDict(TDocJoin* h, TScatterRangeList* list) {
    return AddHintSet(h->fDoc, 3, list);
}

int32_t TDocJoin_ByteRangeForEncryption(TDocJoin*, int32_t, TScatterRangeList*) {
    return 0;
}

int32_t TDocJoin_ByteRangeForHintTable(TDocJoin*, int32_t, TScatterRangeList*) {
    return 0;
}

int32_t TDocJoin_MakeSelectedTextString(TDocJoin* h, void** out) {
    CDocJoinView* view = h->fView;
    *out = nullptr;
    if (view->m_pageView == nullptr) {
        return 0;
    }
    fz_context* ctx = view->fContext->fFz;
    int32_t count = 0;
    int32_t* text = nullptr;
    fz_try(ctx) {
        text = KitPageView_SelectedText(view->m_pageView, &count);
    }
    fz_catch(ctx) {
        return -6;
    }
    *out = DocJoin_NewCountedUTF16(text, count);
    fz_free(ctx, text);
    return *out != nullptr ? 0 : -6;
}

}  // extern "C"
