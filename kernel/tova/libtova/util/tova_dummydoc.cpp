// Scratch XML documents and the page-environment header.
#include "tova/libtova/util/tova_dummydoc.h"

#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

// Builds small XML documents with a page's machinery but no page: a holder embeds an environment,
// a parser and a depot, and owns one content. TDummyDocument_New zeroes and wires the holder; Open
// then writes fixed text into a content, starts a net document on it, parses it at once and can
// append a named element. SetContent followed by StartParse is the other route, for a content the
// caller supplies. Both routes need fContent nil beforehand, and Finalize takes down net
// documents, parser and content in that order.
constexpr char kXMLDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr char kDummyElement[] = "<dummy></dummy>";

int32_t AnswerOne(void*, void*, int32_t) { return 1; }
int32_t AnswerThird(void*, void*, int32_t c) { return c; }
int32_t ContentComplete(TWritingContent*) { return 1; }

// Returns 0 whether or not the XML set-up succeeds; on failure the parser's flag and document
// state are left unset, though the net document is already marked as XML.
int32_t DummyDocStart(TScratchXMLParser* parser, TScratchNetDoc* doc)
{
    doc->fState |= TOVA_NETDOC_STATE_XML;
    if (!TScratchXMLParser_BeginXML(parser, -1))
        return 0;
    parser->fFlags |= 1;
    TScratchXMLParser_EnterState(parser, TOVA_XMLPARSER_STATE_DOCUMENT);
    return 0;
}

int32_t DummyDocEnd(TScratchXMLParser*, TScratchNetDoc* doc)
{
    TScratchNetDoc_OwnerEnd(doc);
    doc->fFlags |= TOVA_NETDOC_FLAG_ENDED;
    return 0;
}

// The hooks a scratch document puts in place of the parser's own.
constexpr TScratchXMLParserHooks kDummyParserHooks = {
    .fDocStart = DummyDocStart,
    .fMLInfo = TScratchXMLParser_MLInfo,
    .fNodeCreate = TScratchXMLParser_AppendNode,
    .fDocEnd = DummyDocEnd,
};

}  // namespace

// Keeps the slot array by pointer, so it must outlive the environment. A count of 0 allows nil
// slots, and nil contexts give three nil entries.
void TPageEnv_Initialize(TPageEnv* env, TPageEnvSlot* slots, int32_t slot_count, void* application,
                         void* const contexts[3])
{
    env->fSlotCount = slot_count;
    env->fSlots = slots;
    env->fApplication = application;
    env->fWord0 = nullptr;
    env->fWord1 = nullptr;
    for (int32_t i = 0; i < 3; ++i)
        env->fContexts[i] = contexts ? contexts[i] : nullptr;
    for (int32_t i = 0; i < slot_count; ++i) {
        slots[i].fWord0 = nullptr;
        slots[i].fWord1 = nullptr;
        slots[i].fState = 0;
    }
}

void TPageEnv_Finalize(TPageEnv*) {}

void TDummyDocument_InitializeParser(TDummyDocument* holder)
{
    TScratchXMLParser_Initialize(&holder->fParser, holder->fEnv.fContexts);
    // Assigned after the parser's initialisation, so that the scratch hooks replace whatever it
    // put there.
    holder->fParser.fHooks = kDummyParserHooks;
}

// Leaves fContent and fOwnerEntry untouched, so the holder must come in zeroed. The environment
// goes first because the parser is given its contexts.
tova_bool TDummyDocument_Initialize(TDummyDocument* holder, TWWWApplication* application)
{
    TPageEnv_Initialize(&holder->fEnv, nullptr, 0, application, application ? application->fContexts : nullptr);
    // From here on the holder contains pointers into itself (fSelf, fCurrentParser, fParserAddress
    // and those in the depot), so it must not be moved or copied.
    holder->fSelf = &holder->fEnv;
    holder->fEventHooks[0] = AnswerOne;
    holder->fEventHooks[1] = AnswerThird;
    TDummyDocument_InitializeParser(holder);
    holder->fCurrentParser = &holder->fParser;
    holder->fParserAddress = &holder->fCurrentParser;
    TScratchDepot_Initialize(&holder->fDepot, &holder->fSelf, &holder->fParser);
    return tova_true;
}

TDummyDocument* TDummyDocument_New(TWWWApplication* application)
{
    auto* holder = static_cast<TDummyDocument*>(tova_std_memory_zeroalloc(sizeof(TDummyDocument)));
    if (holder == nullptr)
        return nullptr;
    if (!TDummyDocument_Initialize(holder, application)) {
        tova_std_memory_free(holder);
        return nullptr;
    }
    return holder;
}

// A failure while the content is made or parsed leaves fContent nil. An element factory error
// leaves the parsed document in place, so a second Open is refused.
int32_t TDummyDocument_Open(TDummyDocument* holder, const void* element_args, const char* name, int32_t length)
{
    TOVA_ASSERT(holder->fContent == nullptr);
    if (holder->fContent != nullptr)
        return TOVA_E_INVAL;
    TFixedString url = FixedString_NewCS("about:blank");
    if (!url)
        return TOVA_E_NOMEM;
    TWritingContent* content = Content_NewForWriting(url, TOVA_DUMMYDOC_MIME_XML, TOVA_DUMMYDOC_CONTENT_FLAGS);
    // The content took its own reference, so this one is dropped at once, before the nil check,
    // and no path leaks it.
    TFixedString_AddRefCount(url, -1);
    if (content == nullptr)
        return TOVA_E_NOMEM;
    // The sizes less 1 keep the terminating NULs out of the text: 38 + 15 = 53 bytes.
    if (!TWritingContent_Write(content, kXMLDeclaration, sizeof(kXMLDeclaration) - 1) ||
        !TWritingContent_Write(content, kDummyElement, sizeof(kDummyElement) - 1)) {
        TWritingContent_Delete(content);
        return TOVA_E_NOMEM;
    }
    TWritingContent_EndWriting(content);
    if (!TScratchDepot_StartNetDoc(&holder->fDepot, content, &holder->fSelf)) {
        TWritingContent_Delete(content);
        return TOVA_E_NOMEM;
    }
    // The holder owns the content only from here; the failure paths above delete it themselves.
    holder->fContent = content;
    content->fCompleteHook = ContentComplete;
    // Stopping parses the whole text now, so the step state and the top node can be used below.
    TScratchDepot_StopNetDocs(&holder->fDepot);
    // The chain is newest first, so its head is the net document just started.
    TScratchNetDoc* doc = holder->fDepot.fNetDocs;
    if (doc->fStepState == 3) {
        // The fixed text cannot fail to parse; a failed parse means its nodes
        // could not be made, and a document without its element is no success.
        TScratchDepot_FinalizeNetDocs(&holder->fDepot);
        // Cleared so that a later Finalize does not delete the content a second time.
        holder->fContent = nullptr;
        TWritingContent_Delete(content);
        return TOVA_E_NOMEM;
    }

    if (name == nullptr || length <= 0)
        return TOVA_E_OK;
    TNetDocNode* element = nullptr;
    int32_t result = TScratchNetDoc_NewElement(doc, element_args, name, length, &element);
    if (result != TOVA_E_OK)
        return result;
    TNetDocNode_AppendChild(doc->fTop, element);
    return TOVA_E_OK;
}

// The holder takes over the content and deletes it in Finalize. A content refused because one is
// already set is not deleted here and stays with the caller.
void TDummyDocument_SetContent(TDummyDocument* holder, TWritingContent* content)
{
    TOVA_ASSERT(holder->fContent == nullptr);
    if (holder->fContent != nullptr)
        return;
    holder->fContent = content;
}

// Returns 0 without a content or when no net document could be made. Each successful call chains
// one more net document onto the same content.
int32_t TDummyDocument_StartParse(TDummyDocument* holder)
{
    TOVA_ASSERT(holder->fContent != nullptr);
    if (holder->fContent == nullptr)
        return 0;
    return TScratchDepot_StartNetDoc(&holder->fDepot, holder->fContent, &holder->fSelf);
}

TNetDocNode* TDummyDocument_TopNode(TDummyDocument* holder)
{
    return holder->fDepot.fNetDocs ? holder->fDepot.fNetDocs->fTop : nullptr;
}

void TDummyDocument_Finalize(TDummyDocument* holder)
{
    // Net documents go first: they were created on the parser and on the content's bytes, both of
    // which are released further down.
    TScratchDepot_FinalizeNetDocs(&holder->fDepot);
    TScratchDepot_Finalize(&holder->fDepot);
    TScratchXMLParser_Finalize(&holder->fParser);
    TPageEnv_Finalize(&holder->fEnv);
    TWritingContent* content = holder->fContent;
    // The entry must be filled before the content is deleted, since its values are read from
    // there.
    if (TDummyDocListEntry* entry = holder->fOwnerEntry) {
        // The values are the content's; a holder whose opening failed has
        // none to give, but its entry must not keep pointing at it.
        if (content) {
            entry->fSpecValue = content->fSpecValue;
            entry->fState4 = (content->fState & 0x10) != 0;
        }
        entry->fDocument = nullptr;
        holder->fOwnerEntry = nullptr;
    }
    if (content) {
        TWritingContent_AbortLoading(content);
        TWritingContent_Delete(content);
        holder->fContent = nullptr;
    }
}

void TDummyDocument_Delete(TDummyDocument* holder)
{
    if (holder == nullptr)
        return;
    TDummyDocument_Finalize(holder);
    tova_std_memory_free(holder);
}
