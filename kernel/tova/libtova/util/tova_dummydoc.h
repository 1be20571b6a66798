// Scratch XML documents: documents that script code creates and that belong to
// no page, given the machinery of a loaded XML page (a page environment, an XML
// content parser and a page depot with one net document).
#pragma once

#include "tova/libtova/util/tova_scratchdepot.h"
#include "tova/libxml/tova_xml_parser.h"

// ---- Page environment ----------------------------------------------------------------------
struct TPageEnvSlot {
    void* fWord0;
    void* fWord1;
    int32_t fState;
};

struct TPageEnv {
    int32_t fSlotCount;
    TPageEnvSlot* fSlots;
    void* fApplication;
    void* fWord0;  // cleared at initialisation
    void* fWord1;
    void* fContexts[3];  // shared contexts of the application
};

void TPageEnv_Initialize(TPageEnv* env, TPageEnvSlot* slots, int32_t slot_count, void* application,
                         void* const contexts[3]);
void TPageEnv_Finalize(TPageEnv* env);

// The application as a scratch document sees it: its three shared contexts.
struct TWWWApplication {
    void* fContexts[3];
};

struct TDummyDocument;

// The entry of a window's document list that points at a registered holder;
// at finalisation it records two values of the content and forgets the holder.
struct TDummyDocListEntry {
    TDummyDocument* fDocument;
    int32_t fSpecValue;
    tova_bool fState4;
};

using TDummyEventHook = int32_t (*)(void* a, void* b, int32_t c);

struct TDummyDocument {
    TPageEnv fEnv;
    TPageEnv* fSelf;  // the environment's reference cell
    TDummyEventHook fEventHooks[2];
    TScratchXMLParser* fCurrentParser;
    TScratchXMLParser** fParserAddress;
    TScratchXMLParser fParser;
    TWritingContent* fContent;  // nil until opened
    TScratchDepot fDepot;
    TDummyDocListEntry* fOwnerEntry;  // nil when registered in no window's list
};

inline constexpr int32_t TOVA_DUMMYDOC_MIME_XML = 13;
inline constexpr uint32_t TOVA_DUMMYDOC_CONTENT_FLAGS = 0x40000;
inline constexpr uint32_t TOVA_NETDOC_STATE_XML = 0x2000;
inline constexpr int32_t TOVA_XMLPARSER_STATE_DOCUMENT = 13;

TDummyDocument* TDummyDocument_New(TWWWApplication* application);
tova_bool TDummyDocument_Initialize(TDummyDocument* holder, TWWWApplication* application);
void TDummyDocument_InitializeParser(TDummyDocument* holder);
// 0, TOVA_E_NOMEM, or the element factory's error code. With a name, a new
// element of that name follows the document's own as the top node's last child.
int32_t TDummyDocument_Open(TDummyDocument* holder, const void* element_args, const char* name, int32_t length);
void TDummyDocument_SetContent(TDummyDocument* holder, TWritingContent* content);
int32_t TDummyDocument_StartParse(TDummyDocument* holder);
// The document node of the holder's net document, nil before it is opened.
TNetDocNode* TDummyDocument_TopNode(TDummyDocument* holder);
void TDummyDocument_Finalize(TDummyDocument* holder);
void TDummyDocument_Delete(TDummyDocument* holder);
