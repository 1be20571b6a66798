// Operator card pages (content type 10001): HTML that may carry one
// "x-tvxca" element naming where the results of its public-key operations
// go. The card-page parser checks where the element stands, keeps its
// action and its method text with the page's viewer content and records a
// result code for each rule the page breaks. Nothing in this kernel reads
// the kept values afterwards.
#pragma once

#include "package/brek2/package/tova_cdfviewer_state.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

namespace tova2 {

// The handlers' answer beyond the core's own (0 go on, 2 yield, 3 fail):
// the element is skipped.
inline constexpr int32_t TOVA_CDF_ANSWER_SKIP = 4;

// The HTML parser class with the operator's procedures, its text, start and
// end handlers then taken over; the ones replaced are kept to pass on to
// (none: the parser's own, reached through the class as it was before).
struct TCDFParserClass {
    TTextHTMLParserClass fBase;
    TTextHTMLParserTokenProc fBaseText;
    TTextHTMLParserTokenProc fBaseStart;
    TTextHTMLParserTokenProc fBaseEnd;
    TTextHTMLParserClass fPlain;  // the class before the handlers were taken over
};

void TCDFViewer_InitParserClass(TCDFParserClass* cls);
int32_t TCDFViewer_Text(TTextHTMLParser* parser, const TXXMLToken* text);
int32_t TCDFViewer_ElementStart(TTextHTMLParser* parser, const TXXMLToken* element);
int32_t TCDFViewer_ElementEnd(TTextHTMLParser* parser, const TXXMLToken* element);

}  // namespace tova2
