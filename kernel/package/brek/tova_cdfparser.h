// The parser of certificate-authority pages: an HTML parser whose element
// starts, texts and element ends go through the x-tvxca hooks first.
#pragma once

#include "package/brek/tova_xtvxca.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

// Which page content a parse fills: the viewer answers for the content it
// opened, nil for any other.
using TCDFContentOfProc = TCDFViewerContent* (*)(void* user, TContent* content);

struct TCDFParserClass {
    THTMLParserClass fBase;
    // The procedures the hooks pass on to.
    THTMLTokenProc fKeptStartTag;
    THTMLTokenProc fKeptText;
    THTMLTokenProc fKeptEndTag;
    TCDFContentOfProc fContentOf;
    void* fContentOfUser;
};

// An HTML parser class (the arguments of TextHTMLParser_Initialize) with
// the operator dialect's set-up and the hooks installed.
void TCDFParser_Initialize(TCDFParserClass* cls, const TXXMLTokenizerClass* tokenizer_class, void* url_module,
                           const TCDataFormatterClass* formatter_class, const TContentSnifferConfig* sniffer_config,
                           const TxxMLSchema* schema, int32_t* time_slice_pref, TCDFContentOfProc contentOf,
                           void* user);
void TCDFParser_Finalize(TCDFParserClass* cls);
// Keeps the class's three procedures (the parser's defaults where none is
// set) and puts the hooks in their place.
void TCDFParser_InstallHooks(TCDFParserClass* cls, TCDFContentOfProc contentOf, void* user);
