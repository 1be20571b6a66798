// Documents with their well-formedness, for the reader and for the outside
// check against another parser.
#pragma once

#include <cstdint>

struct WellFormedCase {
    const char* fName;
    const char* fText;
    bool fWellFormed;
    // Set where this reader differs from XML 1.0 on purpose (no document type
    // processing: only the predefined entities; a second document type is let
    // through): the outside parser is not asked.
    const char* fDiffers;
};

inline constexpr WellFormedCase kWellFormedCases[] = {
    {"one element", "<a/>", true, nullptr},
    {"declaration and element", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a></a>", true, nullptr},
    {"standalone declaration", "<?xml version='1.0' standalone='yes'?><a/>", true, nullptr},
    {"nested elements and text", "<a><b>x</b><c>y<d/></c></a>", true, nullptr},
    {"attributes in both quotes", "<a x='1' y=\"2\" z = '3'/>", true, nullptr},
    {"predefined entities", "<a>&lt;&gt;&amp;&apos;&quot;</a>", true, nullptr},
    {"character references", "<a>&#65;&#x42;&#x10FFFF;</a>", true, nullptr},
    {"character references at the ends of the ranges", "<a>&#x9;&#xD7FF;&#xE000;&#xFFFD;&#x10000;</a>", true, nullptr},
    {"character reference to a non-character", "<a>&#xFFFE;</a>", false, nullptr},
    {"references in a value", "<a k='&lt;&#65;&amp;'/>", true, nullptr},
    {"CDATA section", "<a><![CDATA[<b>&]]></a>", true, nullptr},
    {"CDATA with brackets", "<a><![CDATA[]]]]></a>", true, nullptr},
    {"comment in prolog and epilog", "<!-- a --><a/><!-- b -->", true, nullptr},
    {"processing instructions", "<?pi?><a><?x y z?></a><?q?>", true, nullptr},
    {"document type with public identifier", "<!DOCTYPE a PUBLIC \"-//A//B\" \"a.dtd\"><a/>", true, nullptr},
    {"document type with internal subset", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", true, nullptr},
    {"default namespace", "<a xmlns='urn:a'><b/></a>", true, nullptr},
    {"prefixed names", "<p:a xmlns:p='urn:p'><p:b p:k='v'/></p:a>", true, nullptr},
    {"xml prefix without declaration", "<a xml:lang='en' xml:space='preserve'/>", true, nullptr},
    {"same local name in two namespaces", "<a xmlns:p='urn:p' xmlns:q='urn:q' p:k='1' q:k='2'/>", true, nullptr},
    {"white space around the root", "\n <a/>\n\t", true, nullptr},
    {"line breaks CR LF", "<a>\r\nx\r\n</a>\r\n", true, nullptr},
    {"names with dots, hyphens, digits", "<a.b-c_1 d.e-f_2='x'/>", true, nullptr},
    {"UTF-8 text and values", "<a k='\xE6\x97\xA5'>\xE6\x97\xA5\xE6\x9C\xAC</a>", true, nullptr},
    {"greater-than in text", "<a>></a>", true, nullptr},
    {"tab and line break in a value", "<a k='x\ty\nz'/>", true, nullptr},
    {"empty element with space", "<a />", true, nullptr},
    {"end tag with space", "<a></a  >", true, nullptr},
    {"deep nesting", "<a><a><a><a><a><a/></a></a></a></a></a>", true, nullptr},
    {"version 1.1 declaration", "<?xml version=\"1.1\"?><a/>", true, nullptr},

    {"empty document", "", false, nullptr},
    {"only a comment", "<!-- x -->", false, nullptr},
    {"unclosed element", "<a>", false, nullptr},
    {"unclosed nested element", "<a><b></a>", false, nullptr},
    {"mismatched end tag", "<a></b>", false, nullptr},
    {"end tag without start", "</a>", false, nullptr},
    {"two root elements", "<a/><b/>", false, nullptr},
    {"text before the root", "x<a/>", false, nullptr},
    {"text after the root", "<a/>x", false, nullptr},
    {"duplicate attribute", "<a k='1' k='2'/>", false, nullptr},
    {"duplicate attribute through prefixes", "<a xmlns:p='u' xmlns:q='u' p:k='1' q:k='2'/>", false,
     "two attributes of one namespace and local name are one attribute given twice, refused as such"},
    {"unquoted attribute value", "<a k=v/>", false, nullptr},
    {"attribute without value", "<a k/>", false, nullptr},
    {"less-than in a value", "<a k='<'/>", false, nullptr},
    {"unknown entity", "<a>&foo;</a>", false, nullptr},
    {"unknown entity in a value", "<a k='&foo;'/>", false, nullptr},
    {"reference without semicolon", "<a>&amp</a>", false, nullptr},
    {"bare ampersand", "<a>a & b</a>", false, nullptr},
    {"character reference to nothing", "<a>&#0;</a>", false, nullptr},
    {"character reference to a surrogate", "<a>&#xD800;</a>", false, nullptr},
    {"character reference beyond Unicode", "<a>&#x110000;</a>", false, nullptr},
    {"double hyphen in a comment", "<a><!-- a -- b --></a>", false, nullptr},
    {"comment ending in a hyphen", "<a><!-- a ---></a>", false, nullptr},
    {"unterminated comment", "<a><!-- a </a>", false, nullptr},
    {"unterminated CDATA", "<a><![CDATA[x</a>", false, nullptr},
    {"CDATA outside the root", "<![CDATA[x]]><a/>", false, nullptr},
    {"XML declaration not at the start", " <?xml version='1.0'?><a/>", false, nullptr},
    {"XML declaration after the root", "<a/><?xml version='1.0'?>", false, nullptr},
    {"XML declaration without version", "<?xml encoding='UTF-8'?><a/>", false, nullptr},
    {"document type after the root", "<a/><!DOCTYPE a>", false, nullptr},
    {"name starting with a digit", "<1a/>", false, nullptr},
    {"space after the less-than sign", "< a/>", false, nullptr},
    {"control character in text", "<a>\x01</a>", false, nullptr},
    {"control character in a value", "<a k='\x02'/>", false, nullptr},
    {"unterminated start tag", "<a", false, nullptr},
    {"unterminated processing instruction", "<a><?pi </a>", false, nullptr},
    {"unknown declaration", "<a><!FOO></a>", false, nullptr},

    {"entity declared in the internal subset", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", false,
     "no document type processing: only the predefined entities"},
    {"names of letters beyond ASCII", "<\xC3\xA9l\xC3\xA9ment/>", false,
     "names are made of the tokenizer's ASCII name bytes"},
    {"second document type", "<!DOCTYPE a><!DOCTYPE a><a/>", true, "a second document type is let through and ignored"},
};
