// Operator extensions: the snippet-card viewer and the HTML-mail box.
#include "package/brek/brek_viewers.h"

#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"
#include "package/brek/brek_clipaimages.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/brek_pdf.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

// Hands the glue's snippet-card data a new button (nil: none) and frees the
// old one only once the glue and its buttons have let go of it.
void ShowCardButton(CClipaViewer* viewer, plat::gfx::Surface* button, bool shown)
{
    plat::gfx::Surface* old = viewer->fCardButton;
    viewer->fCardButton = button;
    SnipButton_SetCardButton(button ? kClipaButton_Width : 0, button ? kClipaButton_Height : 0, button);
    SnipButton_SetSwitch(shown ? tova_true : tova_false);
    if (old != button)
        plat::gfx::SurfaceDelete(old);
}

}  // namespace

void ClipaViewer_Start(CClipaViewer* viewer)
{
    *viewer = CClipaViewer{};
    // A start shows no card, whatever an earlier start of the library showed.
    ShowCardButton(viewer, nullptr, false);
    viewer->fStarted = 1;
}

void ClipaViewer_End(CClipaViewer* viewer)
{
    ShowCardButton(viewer, nullptr, false);
    // The record's texts are tank memory: released while the tank lives.
    ClipaRecord_Delete(viewer->fRecord);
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
    ShowCardButton(viewer, nullptr, false);
}

const char* ClipaViewer_Location(const CClipaViewer* viewer)
{
    return viewer->fLocation;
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
    return box->fLocation;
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
    const std::optional<std::string> text = path && path[0] ? plat::ReadWholeFile(path) : std::nullopt;
    TClipaRecord* read = text && text->size() <= 0x7FFFFFFF ? ClipaHost_NewRecord() : nullptr;
    if (!read || ClipaRecord_Parse(read, text->data(), static_cast<int32_t>(text->size())) != 0) {
        ClipaRecord_Delete(read);
        return;  // not a card: the viewer keeps what it held
    }
    ClipaRecord_Delete(viewer->fRecord);
    viewer->fRecord = read;
    std::snprintf(viewer->fCardPath, sizeof viewer->fCardPath, "%s", path);
    std::snprintf(viewer->fLocation, sizeof viewer->fLocation, "%s", url ? url : "");
    viewer->fHoldsCard = 1;
    // Without memory for the bitmap the card shows without snippet buttons.
    ShowCardButton(viewer, ClipaButton_NewSurface(ClipaViewer_Colour(viewer->fRecord)), true);
}

const char* ClipaViewer_CardPath(const CClipaViewer* viewer) { return viewer->fCardPath; }
const TClipaRecord* ClipaViewer_Record(const CClipaViewer* viewer) { return viewer->fRecord; }
const plat::gfx::Surface* ClipaViewer_CardButton(const CClipaViewer* viewer) { return viewer->fCardButton; }

TPDFViewer* OperatorGlue_PDFViewer() { return OperatorGlue_Get()->fState.fPDFViewer; }
void OperatorGlue_SetPDFViewer(TPDFViewer* viewer) { OperatorGlue_Get()->fState.fPDFViewer = viewer; }
