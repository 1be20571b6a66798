// PDF glue library: the stub layer, one stub per host-service slot.
//
// Glue code and the kit's host adaptors call the stubs, never the table: each
// stub loads the table that TPDFStub_Initialize stored and calls its slot with
// its own arguments.
#pragma once

#include "common/docjoin_interface.h"

#define TPDFSTUB_DECLARE(slot, name, result, params) result TPDFStub_##name params;
TPDFSTUB_SLOTS(TPDFSTUB_DECLARE)
#undef TPDFSTUB_DECLARE

// The library's debug print: the text formatted into 1024 bytes, sent as "%s".
void TPDFStub_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A failed assertion of the glue, reported through the host; execution goes on.
void TPDFStub_AssertFail(const char* expression, const char* path, int32_t line);
#define DOCJOIN_ASSERT(condition) \
    ((condition) ? (void)0 : TPDFStub_AssertFail(#condition, __FILE__, __LINE__))
// True once a host table is installed; the exports do nothing without one.
bool TPDFStub_Installed();
