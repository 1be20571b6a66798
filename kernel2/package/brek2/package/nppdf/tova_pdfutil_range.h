// How the PDF viewer asks for the bytes of its document: byte-range
// requests under the data limit, the byte the kit tried to read and did not
// find, and the stop that ends the opening when the bytes cannot be had.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_byterange.h"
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

inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_NO_RANGE = 0x10;
inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_RANGE = 0x20;

inline constexpr uint32_t TOVA_PDFUTIL_ABORT_PENDING_JUMP = 0x80000000u;

inline constexpr int32_t TOVA_PDFMES_CONFIRM_NO_LENGTH = 4;
inline constexpr int32_t TOVA_PDFMES_CONFIRM_OUT_OF_RANGE = 8;
inline constexpr int32_t TOVA_PDFMES_CONFIRM_PURGE = 15;
inline constexpr int32_t TOVA_PDFMES_ERROR_FULL_DATA = 28;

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

}  // namespace tova2
