// How the PDF viewer asks for the bytes of its document: byte-range
// requests under the data limit, the byte the kit tried to read and did not
// find, and the stop that ends the opening when the bytes cannot be had.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_byterange.h"
#include "tova_pdf_download.h"
#include "tova_pdfutil_standin.h"

namespace tova2 {

inline constexpr uint32_t TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION = 0x80;
inline constexpr uint32_t TOVA_PDFUTIL_STOP_PROGRESS = 0x400;
inline constexpr uint32_t TOVA_PDFUTIL_PURGE_PERMITTED = 0x10000;
inline constexpr uint32_t TOVA_PDFUTIL_PURGE_REFUSED = 0x20000;
inline constexpr uint32_t TOVA_PDFUTIL_RECEIVED_INFODICT = 0x80000;
inline constexpr uint32_t TOVA_PDFUTIL_IN_GLUE_CALL = 0x200000;
inline constexpr uint32_t TOVA_PDFUTIL_RECEIVED_HINTTABLE = 0x400000;
inline constexpr uint32_t TOVA_PDFUTIL_RECEIVED_NAMEDDESTS = 0x1000000;
inline constexpr uint32_t TOVA_PDFUTIL_RECEIVED_LOGSTRUCT = 0x2000000;
inline constexpr uint32_t TOVA_PDFUTIL_RECEIVED_ALL = TOVA_PDFUTIL_RECEIVED_INFODICT |
                                                     TOVA_PDFUTIL_RECEIVED_HINTTABLE |
                                                     TOVA_PDFUTIL_RECEIVED_NAMEDDESTS | TOVA_PDFUTIL_RECEIVED_LOGSTRUCT;

inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_RANGE = 0x20;

inline constexpr uint32_t TOVA_PDFUTIL_DIRTY = 0x2;
inline constexpr uint32_t TOVA_PDFUTIL_REDRAW_PENDING = 0x4;
inline constexpr uint32_t TOVA_PDFUTIL_RELAYOUT = 0x4000000;

inline constexpr uint32_t TOVA_PDFUTIL_REQUEST_INFODICT = 0x100;
inline constexpr uint32_t TOVA_PDFUTIL_REQUEST_NAMEDDESTS = 0x400;
inline constexpr uint32_t TOVA_PDFUTIL_REQUEST_LOGSTRUCT = 0x800;
inline constexpr uint32_t TOVA_PDFUTIL_REQUEST_NAVIGATION = 0x1000;
inline constexpr uint32_t TOVA_PDFUTIL_REQUEST_ALL = TOVA_PDFUTIL_REQUEST_INFODICT | TOVA_PDFUTIL_REQUEST_NAMEDDESTS |
                                                    TOVA_PDFUTIL_REQUEST_LOGSTRUCT | TOVA_PDFUTIL_REQUEST_NAVIGATION;

inline constexpr uint32_t TOVA_PDFUTIL_ABORT_PENDING_JUMP = 0x80000000u;


// The kit's download progress map has this many counters.
inline constexpr int32_t TOVA_PDFUTIL_PROGRESS_CELLS = 1024;

// Requests are aligned to this and the first page is asked for whole in it.
inline constexpr int32_t TOVA_PDFUTIL_REQUEST_ALIGN = 4096;
// What each range of a batch costs beyond its bytes.
inline constexpr int32_t TOVA_PDFUTIL_RANGE_OVERHEAD = 256;

// Requests the ranges of the list the store does not hold yet (the list is
// left holding them): 0 nothing missing, -3 requests sent or progress
// stopped, -1 requests not allowed, -6 memory. Priority 1 pins the bytes.
int32_t TPDFUtil_RequestByteRange(TPDFUtil* self, int32_t priority, TByteRangeList* list);
// Range mode: the kit read a byte that is not present.
void PDFUtil_NotifyNoBlockProc(TPDFUtil* self, int32_t offset);
// Leaves the fetch mode unless the host never views whole content and the
// stop is for a missing length or for whole content, sends the code, stops
// progress and ends the opening.
void TPDFUtil_StopWith(TPDFUtil* self, int32_t code);
// Sets the state and marks it visited.
void TPDFUtil_EnterState(TPDFUtil* self, int32_t state);

// Whole-content mode: the byte is on its way in the one response; the
// first-page size, or its error.
int32_t TPDFUtil_NoRangeNoBlockProc(TPDFUtil* self, int32_t offset);
// Every response to a range request: new data redraws, a whole answer
// falls back to whole-content mode, another status ends the viewing.
void TPDFUtil_RangeResponseProc(TPDFUtil* self, TContent* content);
// Notice 13 {network error, status}; progress stops and the opening ends.
void TPDFUtil_FailResponse(TPDFUtil* self, TContent* content);
void TPDFUtil_EnterRangeMode(TPDFUtil* self);
void TPDFUtil_EnterNoRangeMode(TPDFUtil* self);
// Clears both modes; only the progress map is still told of blocks.
void TPDFUtil_LeaveFetchMode(TPDFUtil* self);
// Adds delta to the progress map's cells over [offset, offset + length) of
// a document of total bytes.
void TPDFUtil_ProgressMapProc(TPDFUtil* self, int32_t offset, int32_t length, int32_t total, int32_t delta);
// The size of a file, -1 when it cannot be opened.
int32_t TPDFUtil_FileSize(const char* path);
// A store for the document at url (a copy is kept) with no bytes yet and
// no fetch mode; the viewer must have none. -6 memory.
int32_t TPDFUtil_CreateContentStore(TPDFUtil* self, TFixedString url);
// Cancels the store's requests and ends each structure request with -1.
void TPDFUtil_CancelRequests(TPDFUtil* self);
// Tells the host of each structure request of bits ended with result and
// drops them all.
void TPDFUtil_EndStructureRequests(TPDFUtil* self, int32_t result);

}  // namespace tova2

namespace tova2 {

// 0 when the page's bytes are present (or not fetched by ranges), -2 or -3
// while they come (fWaitPage is then the page), or an error.
int32_t TPDFUtil_EnsurePage(TPDFUtil* self, int32_t page);
// Each sets ready without asking for anything: 0, -1 without a store or an
// open document, -6 memory.
int32_t TPDFUtil_IsPageReady(TPDFUtil* self, int32_t page, int32_t* out_ready);
int32_t TPDFUtil_IsStructureReady(TPDFUtil* self, uint32_t bits, int32_t* out_ready);
int32_t TPDFUtil_IsReadyForNamedDests(TPDFUtil* self, int32_t* out_ready);
int32_t TPDFUtil_IsReadyForInfo(TPDFUtil* self, int32_t* out_ready);
// Range mode: marks the structures to fetch in the next steps; -1 without
// a store, an open document or range mode.
int32_t TPDFUtil_RequestStructure(TPDFUtil* self, uint32_t bits);
int32_t TPDFUtil_RequestInfo(TPDFUtil* self);
int32_t TPDFUtil_RequestNamedDests(TPDFUtil* self);
int32_t TPDFUtil_RequestSearchData(TPDFUtil* self);
// One step of the structure requests: the hint table, then the named
// destinations, the logical structure and the information dictionary; -2
// or -3 while bytes come, else the requests end with the result.
int32_t TPDFUtil_RunStructureRequests(TPDFUtil* self);

}  // namespace tova2
