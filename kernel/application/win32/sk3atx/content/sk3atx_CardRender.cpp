// Host layer: the snippet-card renderer, which hands the card the viewer holds to the mail viewer.
#include "application/win32/sk3atx/content/sk3atx_CardRender.h"

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "package/brek/brek_clipa.h"
#include "package/brek/brek_clipaviewer.h"
#include "package/brek/brek_mailbox.h"

#include <cstring>

namespace {

// Passes the card held by the viewer through a single card record to the mail viewer's sink. The
// record lives in the content area, is made on the first load and reused by later ones, until
// clearing deletes it and nulls the pointer so that the next load makes a new one.
TContentArea& Area() { return HostAreas().fContent; }

}  // namespace

int32_t CardRender_Load(CBrowserGlue* glue, TMailViewer* viewer)
{
    CClipaViewer* cards = &glue->fClipaViewer;
    if (!ClipaViewer_HoldsCard(cards))
        return 20;
    if (!Area().fCardRecord)
        Area().fCardRecord = ClipaHost_NewRecord();
    if (!Area().fCardRecord)
        return 19;
    const TClipaViewerSink sink = MailViewer_Sink(viewer);
    const int32_t loaded = ClipaViewer_LoadFile(cards, Area().fCardRecord, ClipaViewer_CardPath(cards), &sink);
    // A result of 0 joins the no-card case as 20, and anything other than 0 or 1 joins the
    // no-record case as 19.
    return loaded == 1 ? 0 : loaded == 0 ? 20 : 19;
}

void CardRender_Clear()
{
    ClipaRecord_Delete(Area().fCardRecord);
    Area().fCardRecord = nullptr;
}

const TClipaRecord* CardRender_Record() { return Area().fCardRecord; }

bool CardRender_PadSnipText(const char* text, char* out, int32_t size)
{
    const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    const int32_t cells = ClipaViewer_DisplayCells(text, length);
    // Three bytes filling 3 of the 100 cells get 97 spaces and need a size of 101 with the NUL; a
    // text already at 100 cells or more is copied whole, without padding.
    const int32_t pad = cells < kClipa_SnipCells ? kClipa_SnipCells - cells : 0;
    if (length + pad + 1 > size)
        return false;
    if (length > 0)
        std::memcpy(out, text, static_cast<size_t>(length));
    std::memset(out + length, ' ', static_cast<size_t>(pad));
    out[length + pad] = 0;
    return true;
}

bool CardRender_HasDetailsButton(const char* url) { return ClipaViewer_OffersDetails(url); }

int32_t CardRender_Colour(const char* version, const char* colourId)
{
    return ClipaCard_Colour(version, colourId);
}
