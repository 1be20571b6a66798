// WBXML test kit: a small document tree that either reader's events build,
// an encoder that writes such a tree as WBXML with a table of codes, and the
// binary XML reader run over bytes with a resolver of the same table.
#pragma once

#include <string>
#include <vector>

#include "tova/libxml/sax/tova_wbxml.h"

struct XNode {
    enum Kind { kElement, kText, kPI } fKind = kElement;
    std::string fName;  // element name or PI target
    std::vector<std::pair<std::string, std::string>> fAttrs;
    std::string fText;  // text or PI data
    std::vector<XNode> fChildren;
};

// One line an item, indented by depth: <name a=v>, "text", ?target data.
std::string XDump(const XNode& root);

// The tree of an XML text as the text reader reports it (ignorable white
// space left out, texts that follow each other joined); false when the text
// reader refuses it.
bool XParseXML(const std::string& xml, XNode* out_root);

// The codes of a document type, for the encoder and the resolver alike.
struct WBXMLCodes {
    struct Tag {
        int32_t fPage, fCode;
        const char* fName;
    };
    struct AttrStart {
        int32_t fPage, fCode;
        const char* fName;
        const char* fPrefix;  // the start of the value the code stands for
    };
    struct AttrValue {
        int32_t fPage, fCode;
        const char* fText;
    };
    std::vector<Tag> fTags;
    std::vector<AttrStart> fAttrStarts;
    std::vector<AttrValue> fAttrValues;
};
// A small vocabulary of two tag pages and two attribute pages.
const WBXMLCodes& WBXMLTestCodes();

struct WBXMLEncodeOptions {
    uint32_t fPublicID = 9;  // 0: from the string table
    uint32_t fMIB = 106;     // UTF-8
    bool fTableStrings = false;  // texts and values as string-table references
    std::string fEntityChars;    // characters written as ENTITY codes (ASCII only)
};

// The document as WBXML: names without a code as literals, values cut into
// their codes and strings.
std::string WBXMLEncode(const XNode& root, const WBXMLCodes& codes, const WBXMLEncodeOptions& options = {});
std::string WBXMLInt(uint32_t value);  // a multi-byte integer

struct WBXMLRead {
    int32_t fResult = 0;   // the last step result
    std::string fError;    // the fatal error's identifier, without the common prefix
    std::string fTree;     // XDump of what the events built
    std::string fPIs;      // processing instructions, "target=data;" each
};

struct WBXMLReadOptions {
    int32_t fPiece = 0;  // bytes given at a time, 0 all at once
    bool fRecover = false;
    bool fStartDocument = true;  // the resolver accepts every document type
};

WBXMLRead WBXMLReadBytes(const std::string& bytes, const WBXMLCodes& codes, const WBXMLReadOptions& options = {});
