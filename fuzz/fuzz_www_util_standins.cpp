// Stand-ins of the markup utilities' attribute scanner and reference decoder
// for targets that take the utilities' value readers alone: none of those
// readers reaches them, so a call aborts.
#include <cstdlib>

#include "tova/libwww/netdoc/tova_netdoc_decode.h"
#include "tova/libxml/tova_xml_tokenizer.h"

int32_t XMLTokenizer_ReadAttr(TXMLAttrCursor*, tova_bool, int32_t, int32_t*, int32_t*) { abort(); }
int32_t TContentParser_DecodeText(void*, char*, const char*, int32_t, int32_t, int32_t, int32_t) { abort(); }
