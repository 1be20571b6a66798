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

}  // namespace tova2
