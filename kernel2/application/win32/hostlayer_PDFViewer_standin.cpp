// Host layer: the PDF viewer stand-in's own part.
#include "application/win32/hostlayer_PDFViewer_standin.h"

#include "application/win32/hostlayer_PDFFiles.h"

namespace tova2 {

void ResetPDFState(TPDFFilesState* state)
{
    state->fPDFLoaded = tova_false;
    state->fRedistChanged = tova_false;
    state->fDataChanged = tova_false;
}

}  // namespace tova2
