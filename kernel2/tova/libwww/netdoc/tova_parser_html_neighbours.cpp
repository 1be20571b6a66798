// The simplest working forms of the network document, content, page depot
// and pane services the HTML parser calls.
#include "tova/libwww/netdoc/tova_parser_html_neighbours.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/util/tova_www_neighbours.h"

namespace tova2 {

// Gives the HTML parser its pane titles, restart count, character-set test, script calls and
// address resolving, working directly on the fields of the pane and document records.
tova_bool TBrowserPane_SetTitle(THTMLPane* pane, const char* text, int32_t length, int32_t)
{
    // The new title is made before the old one is released, so a failure keeps the old title.
    TString title = String_NewSS(text, length);
    if (!title)
        return tova_false;
    TBrowserPane_ClearTitle(pane);
    pane->fTitle = title;
    return tova_true;
}

void TBrowserPane_ClearTitle(THTMLPane* pane)
{
    if (pane->fTitle)
        tova_std_vhandle_free(pane->fTitle);
    pane->fTitle = tova_vhandle_nil;
}

void TPageMaker_Restart(THTMLPane* pane) { pane->fRestarts++; }

tova_bool TNetworkDocument_AcceptCharSet(TNetworkDocument* doc, int32_t charset)
{
    // A forced character set (0 or above) refuses every declared one.
    return doc->fForcedCharSet < 0 && charset != doc->fCharSet && CharSetInfo_IDToInfo(charset) ? tova_true
                                                                                              : tova_false;
}

tova_bool TNetworkDocument_RunScript(TNetworkDocument* doc, const char* text, int32_t length, int32_t line,
                                     int32_t charset)
{
    if (!doc->fRunScript)
        return tova_false;
    // A count and not a flag, so a script that starts another still reads as running after the
    // inner one ends.
    doc->fRunningScript++;
    const tova_bool ok = doc->fRunScript(doc, text, length, line, charset);
    doc->fRunningScript--;
    return ok;
}

TString TNetworkDocument_ResolveURL(TNetworkDocument* doc, const char* text, int32_t length)
{
    TBrowser browser{};
    // Without a base address of its own, the document resolves against its page address.
    TString base = doc->fBaseURL ? doc->fBaseURL : doc->fPageURL;
    TString url = tova_vhandle_nil;
    if (URLString_MakeEscapedAbsoluteURL(base, text, length, doc->fCharSet, doc->fCharSet, &browser.fSchemes,
                                         &url) != TOVA_E_OK)
        return tova_vhandle_nil;
    return url;
}

}  // namespace tova2
