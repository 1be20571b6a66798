// Scratch XML documents: opening with and without a first element, the parser
// hooks, the window list entry at deletion, and out-of-memory.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/util/tova_dummydoc.h"

namespace {

// Checks the life of a scratch document, from creation through opening to deletion, on a fresh
// memory tank for each test. The tests read the parsed result back through the node tree and look
// at the document's fields directly. Documents must be deleted within the test, because the
// fixture's TearDown compares tank usage with the baseline. Failed allocations are injected to see
// that a half-opened document can still be deleted.
class DummyDocTest : public TovaTankTest {
protected:
    // The names of the top node's children, space-separated.
    static std::string Children(TNetDocNode* top)
    {
        std::string names;
        for (TNetDocNode* n = top->fFirstChild; n; n = n->fNext) {
            // The name's block may move while unlocked, so it stays locked until the text has been
            // copied into names.
            const char* text = static_cast<const char*>(tova_std_handle_lock(n->fName)) + TOVA_FIXEDSTRING_TEXT;
            names += (names.empty() ? "" : " ") + std::string(text, TFixedString_Length(n->fName));
            tova_std_handle_unlock(n->fName);
        }
        return names;
    }
    // Only the address of fApp is taken inside its own initializer, so it need not be complete
    // yet.
    TWWWApplication fApp{{&fApp, nullptr, &fApp}};
};

TEST_F(DummyDocTest, OpensWithAndWithoutName)
{
    struct Row {
        const char* name;
        const char* children;
    };
    // A null name and an empty one must give the same tree; only a real name adds a second node
    // after "dummy".
    for (const Row& r : {Row{nullptr, "dummy"}, Row{"", "dummy"}, Row{"feed", "dummy feed"}}) {
        TDummyDocument* doc = TDummyDocument_New(&fApp);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->fEnv.fContexts[2], &fApp);
        EXPECT_EQ(doc->fSelf, &doc->fEnv);
        EXPECT_EQ(doc->fEventHooks[0](nullptr, nullptr, 9), 1);
        EXPECT_EQ(doc->fEventHooks[1](nullptr, nullptr, 9), 9);
        ASSERT_EQ(TDummyDocument_Open(doc, nullptr, r.name, r.name ? static_cast<int32_t>(std::char_traits<char>::length(r.name)) : 0), 0);
        ASSERT_NE(doc->fContent, nullptr);
        EXPECT_EQ(doc->fContent->fMimeType, TOVA_DUMMYDOC_MIME_XML);
        EXPECT_EQ(doc->fContent->fFlags, TOVA_DUMMYDOC_CONTENT_FLAGS);
        EXPECT_TRUE(TFixedString_IsEqualSS(doc->fContent->fURL, "about:blank", 11));
        EXPECT_EQ(doc->fContent->fCompleteHook(doc->fContent), 1);
        TScratchNetDoc* net = doc->fDepot.fNetDocs;
        ASSERT_NE(net, nullptr);
        EXPECT_NE(net->fState & TOVA_NETDOC_STATE_XML, 0u);
        EXPECT_NE(net->fFlags & TOVA_NETDOC_FLAG_ENDED, 0u);
        EXPECT_EQ(net->fEndCount, 1);
        EXPECT_EQ(doc->fParser.fState, TOVA_XMLPARSER_STATE_DOCUMENT);
        EXPECT_EQ(doc->fParser.fFlags & 1, 1u);
        EXPECT_EQ(doc->fParser.fNodeCount, 1);
        EXPECT_EQ(doc->fParser.fHooks.fMLInfo(&doc->fParser, -2)->fId, -2);
        EXPECT_EQ(Children(TDummyDocument_TopNode(doc)), r.children);
        TDummyDocument_Delete(doc);
    }
}

TEST_F(DummyDocTest, CallerErrorsAndListEntry)
{
    TDummyDocument* doc = TDummyDocument_New(&fApp);
    ASSERT_NE(doc, nullptr);
    {
        // The scope keeps the expected assertion from failing the test and ends before Open, where
        // an assertion would be an error again.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TDummyDocument_StartParse(doc), 0);
        EXPECT_EQ(asserts.Count(), 1u);
    }
    ASSERT_EQ(TDummyDocument_Open(doc, nullptr, nullptr, 0), 0);
    {
        TovaExpectAsserts asserts;
        // A second Open is refused with one assertion and must leave the first tree as it was.
        EXPECT_NE(TDummyDocument_Open(doc, nullptr, nullptr, 0), 0);
        EXPECT_EQ(asserts.Count(), 1u);
        EXPECT_EQ(Children(TDummyDocument_TopNode(doc)), "dummy");
    }
    // The entry starts with 0 and false, so the 42 and true seen after deletion can only have come
    // from the content.
    TDummyDocListEntry entry{doc, 0, tova_false};
    doc->fOwnerEntry = &entry;
    doc->fContent->fSpecValue = 42;
    doc->fContent->fState = 0x10;
    TDummyDocument_Delete(doc);
    EXPECT_EQ(entry.fDocument, nullptr);
    EXPECT_EQ(entry.fSpecValue, 42);
    EXPECT_TRUE(entry.fState4);
}

// A holder whose opening failed is deleted with no content: its list entry
// still forgets it, and keeps the values it had.
TEST_F(DummyDocTest, AnEntryForgetsAHolderDeletedWithoutContent)
{
    TDummyDocument* doc = TDummyDocument_New(&fApp);
    ASSERT_NE(doc, nullptr);
    // Starts from 7 and true, values that would show if deletion without content overwrote them.
    TDummyDocListEntry entry{doc, 7, tova_true};
    doc->fOwnerEntry = &entry;
    // Armed after the document exists, so the first allocation inside Open is the one that fails.
    TovaFailAllocationAt(1);
    EXPECT_EQ(TDummyDocument_Open(doc, nullptr, nullptr, 0), TOVA_E_NOMEM);
    TovaFailAllocationAt(0);
    ASSERT_EQ(doc->fContent, nullptr);
    TDummyDocument_Delete(doc);
    EXPECT_EQ(entry.fDocument, nullptr);
    EXPECT_EQ(entry.fSpecValue, 7);
    EXPECT_TRUE(entry.fState4);
}

TEST_F(DummyDocTest, OutOfMemoryGivesNoMemAndNoContent)
{
    TovaFailEachAllocation(
        [&] {
            TDummyDocument* doc = TDummyDocument_New(&fApp);
            // Nothing was made, so there is nothing to delete before reporting failure.
            if (!doc)
                return false;
            int32_t result = TDummyDocument_Open(doc, nullptr, "item", 4);
            if (result != 0) {
                EXPECT_EQ(result, TOVA_E_NOMEM);
                // Either nothing was opened, or only the first element could not be made.
                if (doc->fContent) {
                    EXPECT_EQ(Children(TDummyDocument_TopNode(doc)), "dummy");
                }
                // The failed run must give back its memory before returning, since the usage is
                // then compared with that before the run.
                TDummyDocument_Delete(doc);
                return false;
            }
            TDummyDocument_Delete(doc);
            return true;
        },
        [] {});
}

}  // namespace
