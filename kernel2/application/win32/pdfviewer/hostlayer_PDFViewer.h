// Host layer: the viewer table of the PDF files and commands, filled from
// the one PDF viewer the host keeps (the one it was told of last). The
// host's conventions (0-based pages in the table, layout bits 0x1
// continuous and 0x2 two pages, absolute rotations, NUL-ended texts) are
// converted to the viewer's here and nowhere else.
#pragma once

#include "application/win32/hostlayer_PDFHost.h"
#include "application/win32/hostlayer_PDFViewer_standin.h"

namespace tova2 {

struct TPDFUtil;

// Points the table's view, page, zoom, rotation, layout and search entries
// at the viewer; the entries the viewer has no operation for stay nil. A
// nil viewer empties them again (the viewer was closed).
void PDFViewer_FillTable(TPDFFilesViewer* table, TPDFUtil* viewer);
// Lets the host's notice handling keep the table on the viewer it was told
// of last (creation notice) and empty it when that viewer ends.
void PDFViewer_BindTable(TPDFFilesViewer* table);
// The viewer operations behind the host's notice handling: the creation
// set-up, the starting view and the answers to the viewer's questions.
const TPDFViewerHost* PDFViewer_HostOps();

// The handset keys (Windows virtual-key codes) as they drive the viewer:
// in link mode only Enter, Up and Down act. After a handled key the owner
// callback runs (for the rotation back, before the view returns to the
// page shown before). Ctrl+F is the host's own.
enum : int32_t {
    kPDFKey_Ignored = 0,
    kPDFKey_Handled = 1,
    kPDFKey_HostCallback = 2,
};
int32_t PDFViewer_HandleKey(TPDFUtil* viewer, uint32_t key, tova_bool shift, tova_bool control,
                            void (*owner)(void* user), void* user);

}  // namespace tova2
