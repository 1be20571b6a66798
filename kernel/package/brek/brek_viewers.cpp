// Operator extensions: the snippet-card viewer and the HTML-mail box.
#include "package/brek/brek_viewers.h"

#include "package/brek/brek_pdf.h"

void ClipaViewer_Start(CClipaViewer* viewer)
{
    *viewer = CClipaViewer{};
    viewer->fStarted = 1;
}

void ClipaViewer_End(CClipaViewer* viewer)
{
    *viewer = CClipaViewer{};
}

tova_bool ClipaViewer_IsActive(const CClipaViewer* viewer)
{
    return viewer->fActive;
}

tova_bool ClipaViewer_HoldsCard(const CClipaViewer* viewer)
{
    return viewer->fHoldsCard;
}

void ClipaViewer_CloseView(CClipaViewer* viewer)
{
    viewer->fActive = 0;
}

const char* ClipaViewer_Location(const CClipaViewer* viewer)
{
    (void)viewer;
    return "";
}

void HTMLMailBox_SetDefaults(CHTMLMailBox* box)
{
    *box = CHTMLMailBox{};
    box->fDefaultsSet = 1;
}

tova_bool HTMLMailBox_IsShowing(const CHTMLMailBox* box)
{
    return box->fShowsMail;
}

void HTMLMailBox_CloseView(CHTMLMailBox* box)
{
    box->fShowsMail = 0;
}

const char* HTMLMailBox_Location(const CHTMLMailBox* box)
{
    (void)box;
    return "";
}

int32_t NuvoViewer_GetInclusionItem(TBrowser* browser, const TBrowserCommand* command, TNuvoInclusionItem* item)
{
    (void)browser;
    (void)command;
    *item = TNuvoInclusionItem{0, -1, 0};
    return -1;
}

int32_t ClipaViewer_CheckDownload(CClipaViewer* viewer, const TStreamContent* content)
{
    (void)viewer;
    return content ? 1 : 0;
}

void ClipaViewer_OpenFile(CClipaViewer* viewer, const char* path, const char* url)
{
    (void)url;
    if (path && path[0])
        viewer->fHoldsCard = 1;
}

namespace {
TPDFViewer* gPDFViewer = nullptr;
}  // namespace

TPDFViewer* OperatorGlue_PDFViewer() { return gPDFViewer; }
void OperatorGlue_SetPDFViewer(TPDFViewer* viewer) { gPDFViewer = viewer; }
