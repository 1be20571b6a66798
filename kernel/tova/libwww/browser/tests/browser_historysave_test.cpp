// Session history and visits as saved blocks: byte-for-byte round trips,
// resuming at the group that failed, and blocks that are cut or damaged.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_packedblock.h"
#include "tova/libwww/browser/tova_browser_visitsave.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes zeroed tank memory and runs no constructor, so T has to be a plain C struct. The form
// builders below lean on the zeros: a null fNext ends a list, a zero fChecked or fSelected means
// off, and a null fText means no text.
template <typename T>
T* Zero()
{
    return static_cast<T*>(tova_std_memory_zeroalloc(int32_t(sizeof(T))));
}

// ---- A block made value by value, for data the writer never makes -------------------------------
struct Value {
    char fKind;  // 'i' int, 'b' bool, 'y' bytes, 't' text
    int32_t fInt;
    std::string fText;
};
// One-letter makers keep the unit tables below readable. The kind matters as much as the value,
// since the writer lambda in HandMade chooses the serializer call by it.
Value I(int32_t v) { return Value{'i', v, {}}; }
Value B(bool v) { return Value{'b', v ? 1 : 0, {}}; }
Value Y(const std::string& s) { return Value{'y', 0, s}; }
Value T(const std::string& s) { return Value{'t', 0, s}; }
using Unit = std::vector<Value>;

// A serializer source over ready-made units. fOps.fSource points back at the struct itself, so the
// object must stay where it is from the moment that pointer is set until the block has been
// written.
struct HandMadeSource {
    TSerializerSource fOps{};
    std::string fName;
    int32_t fVersion;
    int32_t fMinor;
    std::vector<Unit> fUnits;
    // Index of the next unit to hand out. It only moves forward, so one HandMadeSource serves for
    // one block.
    size_t fNext = 0;
};

// The minor number the history's writer gives its blocks by default.
Bytes HandMade(const std::string& name, int32_t version, std::vector<Unit> units,
               int32_t minor = TOVA_BRHISTORY_MINOR_NO_SECRETS)
{
    // Filled in member order: empty ops, name, major version, minor version, units. fNext keeps
    // its default of 0.
    HandMadeSource source{{}, name, version, minor, std::move(units)};
    // The callbacks are lambdas without captures, as plain C function pointers demand, so the way
    // back to name, version and units goes through this pointer.
    source.fOps.fSource = &source;
    source.fOps.fGetVerInfo = [](TSerializerSource* s, TSrlzVerInfo* out) -> tova_bool {
        auto* self = static_cast<HandMadeSource*>(s->fSource);
        // The name is lent, not copied: the pointer leads into fName, which lives until HandMade
        // returns.
        out->fModuleName = self->fName.c_str();
        out->fMajor = self->fVersion;
        out->fMinor = self->fMinor;
        return tova_true;
    };
    source.fOps.fNextUnit = [](TSerializerSource* s, void** out) -> int32_t {
        auto* self = static_cast<HandMadeSource*>(s->fSource);
        // With two units the calls answer OK, OK, EOF. The pointers handed out lead into fUnits,
        // and they hold because nothing adds to that vector while the block is being written.
        if (self->fNext >= self->fUnits.size())
            return TOVA_E_EOF;
        *out = &self->fUnits[self->fNext++];
        return TOVA_E_OK;
    };
    // Nothing to release: the units belong to fUnits and go with the source.
    source.fOps.fFreeUnit = [](TSerializerSource*, void*) {};
    source.fOps.fWriteUnit = [](TSerializerSource*, void* unit, TPackedDataWriterOps* w) -> int32_t {
        // Writes the values strictly in order and without any check of their sense, which is what
        // lets a test state a wrong length or an impossible parent. A kind other than 'i', 'b' or
        // 'y' is written as UTF-8 text.
        for (const Value& v : *static_cast<Unit*>(unit)) {
            const int32_t err = v.fKind == 'i'   ? TSerializer_WriteInt(w, v.fInt)
                                : v.fKind == 'b' ? TSerializer_WriteBool(w, v.fInt)
                                : v.fKind == 'y' ? TSerializer_WriteBytes(w, v.fText.data(), int32_t(v.fText.size()))
                                                 : TSerializer_WriteText(w, v.fText.data(), int32_t(v.fText.size()),
                                                                         TOVA_CHARSET_UTF_8);
            // The position inside the unit is not kept, so a second call for the same unit would
            // begin again at its first value. The history's own writer does better, which the test
            // with FlakyWriteValue measures.
            if (err != TOVA_E_OK)
                return err;
        }
        return TOVA_E_OK;
    };
    return SaveBlock(&source.fOps);
}

// One history entry as the writer lays it out: a root node with the page,
// no forms; `node` adds values after the root's (further nodes).
Unit EntryUnit(const std::string& url, Unit more = {}, int32_t graft = -1, int32_t post_length = 0,
               const std::string& post = "", int32_t post_type = 0)
{
    // Lays out 27 values. 0 to 5 are the entry group, where 0 names the older entry grafted on and
    // 1 the node in its tree (-1 for no graft). 6 to 12 are the root node, with its parent at 6
    // and "has a page" at 12. 13 to 25 are the page, with the method at 13 and the POST at 22 to
    // 25. 26 is the number of forms. Tests overwrite these by index, so a new value here shifts
    // their u[0], u[1] and u[6].
    Unit unit = {I(graft), I(graft), Y(url), Y(""), T("title"), I(0),
                 I(-1),    Y(""),    I(0),   I(0),  I(0),       I(0), B(true),
                 I(post_type ? 3 : 1), I(0), I(0), I(0), I(0), I(0), Y(url), Y(""), Y(""),
                 I(post_type), I(post_type ? 1 : 0), I(post_length), Y(post), I(0)};
    // Anything in `more` follows the form count, where the next node begins. A further node
    // without a page takes eight values: parent index, name, four integers, false, and its own
    // form count.
    unit.insert(unit.end(), more.begin(), more.end());
    return unit;
}

// ---- Writing with a value that fails once ---------------------------------------------------------
int32_t (*gRealWriteValue)(TPackedDataWriterOps*, int32_t, const TSerializerValue*);
int32_t gFailAt = -1;  // the value (counted from 0) that answers "would block" once
// Counts the values offered to FlakyWriteValue, the refused one and the repeated ones included.
// SaveFlaky sets it to 0 before each run.
int32_t gValues = 0;

// Stands in for the packed writer's value function and passes each call on except one. The state
// is in globals because the ops table takes a plain function, so only one such save can run at a
// time.
int32_t FlakyWriteValue(TPackedDataWriterOps* ops, int32_t type, const TSerializerValue* value)
{
    // The count goes up even when the call is refused, and that makes the failure happen once.
    // With gFailAt 5 the sixth call blocks, and the retry is at least call number 6, which no
    // longer matches. A gFailAt of -1 matches no call, as counting starts at 0.
    if (gValues++ == gFailAt)
        return TOVA_E_WOULDBLOCK;
    return gRealWriteValue(ops, type, value);
}

// An output that takes whatever it is given: it appends the bytes to the vector and reports the
// full length as written, so the only refusal in these runs is the one FlakyWriteValue makes.
int32_t AppendOut(void* user, const void* data, int32_t length, int32_t* written)
{
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    *written = length;
    return TOVA_E_OK;
}

// Runs a source through a real packed writer with the value function swapped, and returns the
// finished block. `values` receives the number of calls made, so a run with fail_at -1 tells how
// many values the source has.
Bytes SaveFlaky(TSerializerSource* source, int32_t fail_at, int32_t* values)
{
    Bytes out;
    PackedDataWriter writer;
    EXPECT_TRUE(PackedDataWriter_Initialize(&writer, AppendOut, &out));
    TPackedDataWriterOps ops;
    PackedDataWriter_GetOps(&writer, &ops);
    // The real function has to be kept before the table entry is replaced, since FlakyWriteValue
    // forwards to it. The other operations stay the packed writer's own.
    gRealWriteValue = ops.fWriteValue;
    ops.fWriteValue = FlakyWriteValue;
    gFailAt = fail_at;
    gValues = 0;
    TSerializer serializer;
    EXPECT_TRUE(TSerializer_Initialize(&serializer, source, &ops));
    int32_t err = TOVA_E_WOULDBLOCK;
    // A blocked run is simply run again. One refusal needs two turns; the limit of 100 turns a
    // source that keeps blocking into a failed expectation below instead of an endless test.
    for (int turns = 0; err == TOVA_E_WOULDBLOCK && turns < 100; ++turns)
        err = TSerializer_Run(&serializer, -1);
    EXPECT_EQ(err, TOVA_E_OK);
    // The writer holds a pointer to `out`, so it is finished with before the vector is returned.
    PackedDataWriter_Finalize(&writer);
    *values = gValues;
    // Disarms the failure, so that a later use of the globals does not meet the old position.
    gFailAt = -1;
    return out;
}

// Gives the history tests access to the window's own history, a sample session rich enough to
// reach most kinds of value, and a compact way to compare a list of steps.
class HistorySaveTest : public BrowserWithWindowTest {
protected:
    // A node of the window's history, linked nowhere yet.
    tova_pix NewNode(const char* url, const char* name)
    {
        // Null for url or name stays null and is not turned into an empty string. The difference
        // is part of what is tested: a node without a URL is a frame that showed nothing.
        const tova_pix pix = iTHistoryPaneNode_New(&History());
        EXPECT_NE(pix, tova_pix_nil);
        const THistoryNodePin node = Node(History(), pix);
        node->fBase = 0x1;
        // These zeros are set on purpose, also for nodes without a page. After a round trip such a
        // node shows -1 for its request and its URL set, so the zeros prove that the values of a
        // frame without a page are not carried over.
        node->fURLCharSet = 0;
        node->fFragmentCharSet = 0;
        node->fRequestID = 0;
        node->fURL = url ? TankCopy(url) : nullptr;
        node->fName = name ? TankCopy(name) : nullptr;
        return pix;
    }
    TBrowserHistory& History() { return fWindow->fHistory; }

    // The history receives its own tank copy of the URL, so the caller's string may be a
    // temporary.
    void Push(const std::string& url) { ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy(url))); }

    // Three steps: a POST page with forms and a title, a frameset with two
    // frames (one nested), a plain page; the middle one current.
    void MakeSession()
    {
        // Leaves index 1 of 0 to 2 current, neither the oldest nor the newest. A save that moved
        // the window, or a read that kept the old position, would then be noticed.
        BuildSession();
        ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 1));
    }
    void BuildSession()
    {
        Push("http://127.0.0.1:9/form");
        Push("http://127.0.0.1:9/frames#top");
        Push("http://127.0.0.1:9/plain");
        // The head of the list is the oldest entry, so this is the form page, although the plain
        // page pushed last is the current one at this point.
        const THistoryEntryPin first = Entry(History(), History().fHeadEntry);
        first->fTitle = TankCopy("Sent form");
        first->fTitleCharSet = TOVA_CHARSET_UTF_8;
        first->fPosX = 3;
        first->fPosY = 250;
        first->fHasPosition = tova_true;
        // The form page was asked for from another page: its step sends that referer.
        first->fReferer = TankCopy("http://127.0.0.1:9/start");
        first->fPostData = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_RAW);
        // Holds a zero byte and 0xff in its middle, and sizeof counts the closing zero as well: 16
        // bytes in all. Treating the body as a C string would stop after the 6 bytes "a=1&b=".
        const char body[] = "a=1&b=\0\xff binary";
        ASSERT_EQ(TPostData_SetActualData(first->fPostData, body, int32_t(sizeof body)), TOVA_E_OK);
        auto* form = Zero<TBrowserHistoryForm>();
        first->fForms = form;
        auto* text = Zero<TBrowserHistoryInput>();
        text->fInputType = 0;
        text->fText = TankCopy("typed text");
        text->fTextLength = 10;
        text->fTextCharset = TOVA_CHARSET_UTF_8;
        auto* password = Zero<TBrowserHistoryInput>();
        // Type 1 is the password field. Its text is given here so that the round trip can show
        // that it comes back null while the field itself keeps its place.
        password->fInputType = 1;
        password->fText = TankCopy("secret");
        password->fTextLength = 6;
        auto* box = Zero<TBrowserHistoryInput>();
        box->fInputType = 2;
        box->fChecked = 1;
        auto* select = Zero<TBrowserHistoryInput>();
        select->fInputType = 11;
        // Two options with only the second selected, so that a read that mixed up their order or
        // dropped the first one would show.
        select->fOption = Zero<TBrowserHistoryOption>();
        select->fOption->fNext = Zero<TBrowserHistoryOption>();
        select->fOption->fNext->fSelected = 1;
        // The order is text, password, check box, select. The checks after reading walk the same
        // chain by fNext, so a new input in the middle has to be added there too.
        form->fInput = text;
        text->fNext = password;
        password->fNext = box;
        box->fNext = select;
        form->fNext = Zero<TBrowserHistoryForm>();  // a form with no inputs

        // The frameset: a named frame scrolled with its focus, a frame whose
        // second sub-frame showed a page, and a nested frameset that showed
        // nothing of its own over a frame that did.
        const THistoryEntryPin frames = Entry(History(), first->fNext);
        // The tree built here, in pre-order: root 0, left 1, inner 2, blank 3, deep 4, empty 5,
        // under-empty 6. Root has three children; inner and empty have frames of their own.
        const tova_pix leftPix = NewNode("http://127.0.0.1:9/left", "left");
        const THistoryNodePin left = Node(History(), leftPix);
        left->fScrollX = 5;
        left->fScrollY = 40;
        left->fHasPosition = tova_true;
        left->fFocus = 2;
        left->fFrameMargins[0] = 8;
        left->fScrolling = 4;
        // The frame showed what its form sent: asked again the way it came.
        left->fMethod = 3;
        left->fByFlags = 0x12000u;
        // Differs from the 42 given to the first entry below, so that an entry's request and a
        // frame's cannot be taken for each other. The frameset's entry gets none and is expected
        // back with -1.
        left->fRequestID = 7;
        left->fReferer = TankCopy("http://127.0.0.1:9/frames");
        left->fPostData = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
        ASSERT_EQ(TPostData_SetActualData(left->fPostData, "q=frame", 7), TOVA_E_OK);
        first->fRequestID = 42;
        const tova_pix inner = NewNode("http://127.0.0.1:9/inner", nullptr);
        // A name without a URL: the frame is known to the frameset but showed no page. Its sibling
        // did, so the reader must step over a node without page values and still find the next
        // node's start.
        const tova_pix blank = NewNode(nullptr, "blank");
        Node(History(), inner)->fFirstSubPane = blank;
        Node(History(), blank)->fNextSibling = NewNode("http://127.0.0.1:9/deep#x", nullptr);
        // Neither URL nor name, yet it has a child. A writer that skipped nodes without a page
        // would lose the page below it or hang it under the wrong parent.
        const tova_pix empty = NewNode(nullptr, nullptr);
        Node(History(), empty)->fFirstSubPane = NewNode("http://127.0.0.1:9/under-empty", nullptr);
        Node(History(), frames->fRootNode)->fFirstSubPane = leftPix;
        left->fNextSibling = inner;
        Node(History(), inner)->fNextSibling = empty;
    }

    std::vector<std::string> URLs(const TBrowserHistory& history)
    {
        // Renders the steps oldest first with the current one in brackets, for example "[a]", "b".
        // One comparison then covers order, number and current entry.
        std::vector<std::string> urls;
        for (tova_pix e = history.fHeadEntry; e; e = iTBrowserHistory_NextEntry(&history, e))
        {
            // The pin is a temporary that lasts to the end of this statement, by which time the
            // URL has been copied into the string.
            const std::string url = iTBrowserHistory_EntryURL(Entry(history, e).Get());
            urls.push_back(e == history.fCurrentEntry ? "[" + url + "]" : url);
        }
        return urls;
    }
};

// Writes the sample session, reads it into a separate history, compares it field by field and
// writes it once more. The second block must equal the first, which also catches values the field
// checks do not name.
TEST_F(HistorySaveTest, ASessionComesBackByteForByteWithPasswordsEmpty)
{
    MakeSession();
    const Bytes saved = SaveHistory(&History());
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(History().fCurrentIndex, 1) << "the window stays on the page it showed";
    EXPECT_EQ(History().fFlag, 0u);

    TBrowserHistory read;
    ASSERT_EQ(LoadHistory(&fBrowser, &read, saved), TOVA_E_OK);
    // The window stood on index 1 when it was saved, but the history read stands on index 0. That
    // the second save still gives the same bytes shows that the current position is no part of the
    // block.
    EXPECT_EQ(URLs(read), (std::vector<std::string>{"[http://127.0.0.1:9/form]", "http://127.0.0.1:9/frames#top",
                                                    "http://127.0.0.1:9/plain"}))
        << "the oldest entry read is current";
    {
    const THistoryEntryPin first = Entry(read, read.fHeadEntry);
    ASSERT_NE(first->fNext, tova_pix_nil);
    // An entry splits the URL at the fragment, while a frame node keeps it whole: the deep frame
    // below is expected as "/deep#x" in a single field.
    EXPECT_STREQ(Entry(read, first->fNext)->fURL, "http://127.0.0.1:9/frames") << "the fragment is kept apart";
    EXPECT_STREQ(Entry(read, first->fNext)->fFragment, "top");
    EXPECT_STREQ(first->fTitle, "Sent form");
    EXPECT_EQ(first->fPosX, 3);
    EXPECT_EQ(first->fPosY, 250);
    EXPECT_STREQ(first->fReferer, "http://127.0.0.1:9/start");
    EXPECT_EQ(Entry(read, first->fNext)->fReferer, nullptr) << "no referer, not an empty one";
    ASSERT_NE(first->fPostData, nullptr);
    EXPECT_TRUE(TPostData_IsEqual(first->fPostData, Entry(History(), History().fHeadEntry)->fPostData)) << "POST body byte for byte";
    const TBrowserHistoryInput* input = first->fForms->fInput;
    // Built from the stated length rather than up to a closing zero, so a wrong fTextLength fails
    // here as well.
    EXPECT_EQ(std::string(input->fText, size_t(input->fTextLength)), "typed text");
    EXPECT_EQ(input->fNext->fInputType, 1);
    EXPECT_EQ(input->fNext->fText, nullptr) << "a password never comes back";
    EXPECT_EQ(input->fNext->fNext->fChecked, 1);
    EXPECT_EQ(input->fNext->fNext->fNext->fOption->fNext->fSelected, 1);
    EXPECT_NE(first->fForms->fNext, nullptr);
    const THistoryEntryPin frames = Entry(read, first->fNext);
    // Goes from the entry to its root node and on to the first child, since the frameset's own
    // page is the root and the named frames hang beneath it.
    const THistoryNodePin left = Node(read, Node(read, frames->fRootNode)->fFirstSubPane);
    ASSERT_TRUE(left);
    EXPECT_STREQ(left->fName, "left");
    EXPECT_STREQ(left->fURL, "http://127.0.0.1:9/left");
    EXPECT_EQ(left->fScrollX, 5);
    EXPECT_EQ(left->fScrollY, 40);
    EXPECT_EQ(left->fFocus, 2);
    EXPECT_EQ(left->fFrameMargins[0], 8);
    EXPECT_EQ(left->fScrolling, 4);
    EXPECT_EQ(left->fMethod, 3);
    EXPECT_EQ(left->fByFlags, 0x12000u);
    EXPECT_EQ(left->fRequestID, 7);
    EXPECT_STREQ(left->fReferer, "http://127.0.0.1:9/frames");
    ASSERT_NE(left->fPostData, nullptr);
    {
        // The window's own frame node, the one the session was made with.
        const THistoryEntryPin frameStep = Entry(History(), Entry(History(), History().fHeadEntry)->fNext);
        // Follows the same path through the window's history as was taken through the one read, so
        // the two POST bodies compared belong to the same frame.
        const THistoryNodePin shown = Node(History(), frameStep->fRootNode);
        const THistoryNodePin written = Node(History(), shown->fFirstSubPane);
        EXPECT_TRUE(TPostData_IsEqual(left->fPostData, written->fPostData)) << "a frame's POST body byte for byte";
    }
    EXPECT_EQ(first->fRequestID, 42);
    EXPECT_EQ(frames->fRequestID, -1);
    // From here the siblings are checked in the order they were linked: left, inner, empty. Each
    // step goes on from a node already proved to be there.
    const THistoryNodePin inner = Node(read, left->fNextSibling);
    ASSERT_TRUE(inner);
    ASSERT_NE(inner->fFirstSubPane, tova_pix_nil);
    const THistoryNodePin blank = Node(read, inner->fFirstSubPane);
    EXPECT_EQ(blank->fURL, nullptr);
    EXPECT_STREQ(blank->fName, "blank");
    EXPECT_EQ(blank->fRequestID, -1) << "a frame that showed nothing asked for nothing";
    EXPECT_EQ(blank->fURLCharSet, -1);
    EXPECT_EQ(inner->fReferer, nullptr) << "no referer, not an empty one";
    ASSERT_NE(blank->fNextSibling, tova_pix_nil);
    EXPECT_STREQ(Node(read, blank->fNextSibling)->fURL, "http://127.0.0.1:9/deep#x");
    const THistoryNodePin empty = Node(read, inner->fNextSibling);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->fURL, nullptr);
    ASSERT_NE(empty->fFirstSubPane, tova_pix_nil);
    EXPECT_STREQ(Node(read, empty->fFirstSubPane)->fURL, "http://127.0.0.1:9/under-empty")
        << "its place comes back though its parent kept no page";
    // The last sibling must end the list; a child counted on the wrong level would turn up here.
    EXPECT_EQ(empty->fNextSibling, tova_pix_nil);
    }

    // Written again from what was read: the same bytes.
    EXPECT_EQ(SaveHistory(&read), saved);
    // The pins of the field checks lie in a block of their own that has closed by now, so none of
    // them still holds a node or entry when the history is taken down.
    TBrowserHistory_Finalize(&read);
}

// What a login form sent lies in the saved history without its password:
// the block holds no trace of it, the pairs around it come back as sent, and
// the window's own entry still sends the whole body while it is in memory.
TEST_F(HistorySaveTest, APostedPasswordIsLeftOutOfTheSavedHistory)
{
    // A null readBack leaves out the comparison of the finished body text; the multipart row then
    // rests on comparing the stored pairs alone.
    struct Row {
        const char* name;
        int32_t encoding;
        const char* readBack;
    } rows[] = {
        {"url-encoded", TOVA_CONTENT_POST_URLENCODED, "user=ann&go=1"},
        {"multipart", TOVA_CONTENT_POST_MULTIPART, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts each row with an empty history, so the head entry and the current entry are both
        // the one pushed next.
        TBrowserHistory_DeleteAll(&History());
        Push(std::string("http://127.0.0.1:9/login-") + r.name);
        TPostData* sent = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, r.encoding);
        ASSERT_EQ(TPostData_AppendData(sent, "user", 4, "ann", 3), TOVA_E_OK);
        // Differs from the two calls around it only in marking the pair as secret. It stands in
        // the middle so that leaving it out has to join the pairs on both sides.
        ASSERT_EQ(TPostData_AppendSecretData(sent, "pw", 2, "hunter2", 7), TOVA_E_OK);
        ASSERT_EQ(TPostData_AppendData(sent, "go", 2, "1", 1), TOVA_E_OK);
        // From here the entry owns the body and `sent` is only a way to look at it, which is why
        // this test does not delete it, unlike `expected` further down.
        Entry(History(), History().fCurrentEntry)->fPostData = sent;

        const Bytes saved = SaveHistory(&History());
        ASSERT_FALSE(saved.empty());
        const std::string text(saved.begin(), saved.end());
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << "the password is not in the block";
        // Guards the search above: because a plain value of the same body is found in the block as
        // text, not finding the password means that it is absent and not merely stored in another
        // form.
        EXPECT_NE(text.find("ann"), std::string::npos);

        TBrowserHistory read;
        ASSERT_EQ(LoadHistory(&fBrowser, &read, saved), TOVA_E_OK);
        {
            const THistoryEntryPin first = Entry(read, read.fHeadEntry);
            ASSERT_NE(first->fPostData, nullptr);
            // The body read has no pair marked secret, so nothing in it hints that one was left
            // out.
            EXPECT_EQ(first->fPostData->fSecretCount, 0);
            TPostData* expected = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, r.encoding);
            ASSERT_EQ(TPostData_AppendData(expected, "user", 4, "ann", 3), TOVA_E_OK);
            ASSERT_EQ(TPostData_AppendData(expected, "go", 2, "1", 1), TOVA_E_OK);
            EXPECT_TRUE(TPostData_IsEqual(first->fPostData, expected)) << "the other pairs as sent";
            TPostData_Delete(expected);
            if (r.readBack) {
                tova_vhandle body = tova_vhandle_nil;
                int32_t length = 0;
                ASSERT_EQ(TPostData_MakeData(first->fPostData, &body, &length), TOVA_E_OK);
                {
                    // Locked in an inner block, so that the lock is gone before the handle is
                    // freed below.
                    TovaLocked<const char, tova_vhandle> bytes(body);
                    EXPECT_EQ(std::string(bytes.get(), size_t(length)), r.readBack);
                }
                tova_std_vhandle_free(body);
            }
        }
        TBrowserHistory_Finalize(&read);
        EXPECT_EQ(sent->fSecretCount, 1) << "the window's entry keeps its whole body";
    }
}

// A block written before the writer left passwords out keeps a form's body
// as it was sent, its passwords among the pairs and nothing marking them:
// such a body is not taken back (its page is asked for as reached without
// one), for it would go out, and show in the log, in clear. A raw body has
// no passwords to hide and comes back, as every body of a newer block does
// but one holding the host's own files, which a block cannot keep: a frame
// is then asked for as reached without a body too, not by an empty POST.
TEST_F(HistorySaveTest, AFormsBodyInABlockWrittenBeforePasswordsWereLeftOutIsNotTakenBack)
{
    // fMinor below 0 leaves the writer's own version answer in place; 0 replaces it. fKept says
    // whether the body should be there after reading. Only the last row sets fHostFiles, whose
    // default covers the others.
    const struct {
        const char* fName;
        int32_t fMinor;   // 0: written before; the writer's own otherwise
        bool fForm;       // a form's fields, else a raw body
        bool fInFrame;
        bool fKept;
        bool fHostFiles = false;  // a file of the host's own in the body, which no block can hold
    } rows[] = {
        {"old, a form's body", 0, true, false, false},
        {"old, a frame's form body", 0, true, true, false},
        {"old, a raw body", 0, false, false, true},
        {"newer, a form's body", -1, true, false, true},
        {"newer, a frame's form body", -1, true, true, true},
        {"newer, a frame's body with the host's files", -1, true, true, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TBrowserHistory_DeleteAll(&History());
        Push("http://127.0.0.1:9/login");
        // As the block of an old writer held it: every pair as sent, none marked.
        TPostData* sent = row.fForm ? PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, row.fHostFiles
                                                                                   ? TOVA_CONTENT_POST_MULTIPART
                                                                                   : TOVA_CONTENT_POST_URLENCODED)
                                    : PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_RAW);
        if (row.fForm) {
            ASSERT_EQ(TPostData_AppendData(sent, "user", 4, "ann", 3), TOVA_E_OK);
            // Added as a plain pair, not with the secret call: the writer has nothing to go by and
            // puts it into the block. In the rows with the newer version it therefore comes back,
            // as the body is taken as it stands.
            ASSERT_EQ(TPostData_AppendData(sent, "pw", 2, "hunter2", 7), TOVA_E_OK);
            if (row.fHostFiles) {
                // The file's content plays no part here, so the read callback reports zero bytes
                // and success and the other does nothing. What counts is that the body refers to
                // data only the host can give.
                ASSERT_EQ(TPostData_AppendSpecialFileData(
                              sent, "f", 1, "f.bin", 5, "", 0, 1,
                              [](uint32_t, void*, int32_t, int32_t* count, int32_t) -> tova_bool {
                                  *count = 0;
                                  return tova_true;
                              },
                              [](uint32_t) {}),
                          TOVA_E_OK);
            }
        } else {
            ASSERT_EQ(TPostData_SetActualData(sent, "raw", 3), TOVA_E_OK);
        }
        if (row.fInFrame) {
            const THistoryEntryPin entry = Entry(History(), History().fCurrentEntry);
            const tova_pix frame = NewNode("http://127.0.0.1:9/sent", "main");
            // The body goes to a frame under the entry's root and not to the entry, so the check
            // on reading follows the same path.
            Node(History(), entry->fRootNode)->fFirstSubPane = frame;
            const THistoryNodePin node = Node(History(), frame);
            node->fMethod = 3;
            node->fPostData = sent;
        } else {
            Entry(History(), History().fCurrentEntry)->fPostData = sent;
        }
        // The source is fetched by hand rather than through SaveHistory, so that its version
        // answer can be exchanged before the block is written. The units still come from the real
        // writer, and the old and new rows with a form's body differ in the version item alone.
        TSerializerSource source;
        TBrowserHistory_WriterProcs(&History(), &source);
        if (row.fMinor >= 0)
            source.fGetVerInfo = [](TSerializerSource*, TSrlzVerInfo* out) -> tova_bool {
                out->fModuleName = "BrowserHistory";
                out->fMajor = TOVA_BRHISTORY_VERSION;
                return tova_true;
            };
        const Bytes saved = SaveBlock(&source);
        // Closes by hand what TBrowserHistory_WriterProcs began, before the next row empties and
        // uses this history again.
        TBrowserHistory_EndSerialization(&History());
        ASSERT_FALSE(saved.empty());

        TBrowserHistory read;
        ASSERT_EQ(LoadHistory(&fBrowser, &read, saved), TOVA_E_OK);
        {
            const THistoryEntryPin first = Entry(read, read.fHeadEntry);
            ASSERT_TRUE(first);
            EXPECT_STREQ(first->fURL, "http://127.0.0.1:9/login") << "the step itself stays";
            TPostData* body = first->fPostData;
            if (row.fInFrame) {
                const THistoryNodePin root = Node(read, first->fRootNode);
                ASSERT_NE(root->fFirstSubPane, tova_pix_nil);
                const THistoryNodePin frame = Node(read, root->fFirstSubPane);
                EXPECT_STREQ(frame->fURL, "http://127.0.0.1:9/sent");
                body = frame->fPostData;
                // The method has to change along with the body: 3 is what the frame was sent with,
                // and 1 is what remains when the body is refused. Keeping 3 without a body would
                // ask for the page with an empty POST.
                EXPECT_EQ(frame->fMethod, row.fKept ? 3 : 1) << "asked for as a page reached without a body";
            }
            // Checks both directions: a body that should be refused must be null, and one that
            // should be kept must be there.
            EXPECT_EQ(body != nullptr, row.fKept);
            if (body && row.fKept) {
                EXPECT_TRUE(TPostData_IsEqual(body, sent));
            }
        }
        TBrowserHistory_Finalize(&read);
    }
}

// A script that adds an option and removes another leaves the removed one in
// the page's default form: the history written at the end must still read.
TEST_F(HistorySaveTest, AFormHoldingOptionsTakenOutOfTheirSelectComesBack)
{
    Push("http://127.0.0.1:9/options");
    const THistoryEntryPin entry = Entry(History(), History().fHeadEntry);
    auto* form = Zero<TBrowserHistoryForm>();
    entry->fForms = form;
    // `link` points at the slot the next input goes into, first the form's fInput and then each
    // input's fNext, so the four are chained in the order of the type list.
    TBrowserHistoryInput** link = &form->fInput;
    for (int32_t type : {0, 12, 13, 0}) {
        auto* input = Zero<TBrowserHistoryInput>();
        input->fInputType = type;
        *link = input;
        link = &input->fNext;
    }
    // The last of the four carries text, behind the inputs of types 12 and 13. If reader and
    // writer disagreed on how many values those two take, this text would be lost or misplaced.
    TBrowserHistoryInput* last = form->fInput->fNext->fNext->fNext;
    last->fText = TankCopy("after");
    last->fTextLength = 5;
    last->fTextCharset = TOVA_CHARSET_UTF_8;
    // A sound state: the writer reports nothing (a report fails the test).
    const Bytes saved = SaveHistory(&History());
    TBrowserHistory read;
    ASSERT_EQ(LoadHistory(&fBrowser, &read, saved), TOVA_E_OK);
    {
        const THistoryEntryPin first = Entry(read, read.fHeadEntry);
        ASSERT_TRUE(first && first->fForms);
        std::vector<int32_t> types;
        const TBrowserHistoryInput* input = first->fForms->fInput;
        // Stops on the last input rather than past it, so that its type can be added and its text
        // checked afterwards. For an empty list `input` is null, which the assertion below catches
        // before it is used.
        for (; input && input->fNext; input = input->fNext)
            types.push_back(input->fInputType);
        ASSERT_NE(input, nullptr);
        types.push_back(input->fInputType);
        EXPECT_EQ(types, (std::vector<int32_t>{0, 12, 13, 0}));
        EXPECT_EQ(std::string(input->fText, size_t(input->fTextLength)), "after");
    }
    TBrowserHistory_Finalize(&read);
}

// Stored files keep each kind's value in its place: a radio's and a check
// box's state after their type, nothing after a button's.
TEST_F(HistorySaveTest, SavedChecksAndButtonsReadFromTheirStoredLayout)
{
    // The form count becomes 1, then come 4 inputs: type 3 with true, type 2 with false, type 4
    // with nothing, type 2 with true. A reader that expected a state after the type 4 would take
    // the next input's type for it and run out of step.
    const Bytes stored = HandMade("BrowserHistory", 3, {[&] {
        Unit u = EntryUnit("http://127.0.0.1:9/checks");
        u.back() = I(1);
        u.insert(u.end(), {I(4), I(3), B(true), I(2), B(false), I(4), I(2), B(true)});
        return u;
    }()});
    TBrowserHistory read;
    ASSERT_EQ(LoadHistory(&fBrowser, &read, stored), TOVA_E_OK);
    {
        const THistoryEntryPin first = Entry(read, read.fHeadEntry);
        ASSERT_TRUE(first && first->fForms);
        std::vector<std::pair<int32_t, int32_t>> inputs;
        for (const TBrowserHistoryInput* input = first->fForms->fInput; input; input = input->fNext)
            inputs.emplace_back(input->fInputType, input->fChecked);
        EXPECT_EQ(inputs, (std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {2, 0}, {4, 0}, {2, 1}}));
    }
    TBrowserHistory_Finalize(&read);
}

TEST_F(HistorySaveTest, DeletingAnEntryKeepsTheCurrentOneAndItsIndexRight)
{
    // Follows one history through five deletions and checks index and current entry after each
    // one. Starting from 0, 1, 2, 3 with index 2 current, removing the oldest entry moves the
    // index down to 1 while the page stays the same.
    for (const char* url : {"http://127.0.0.1:9/0", "http://127.0.0.1:9/1", "http://127.0.0.1:9/2", "http://127.0.0.1:9/3"})
        Push(url);
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 2));
    iTBrowserHistory_DeleteEntry(&History(), History().fHeadEntry);  // an older one
    EXPECT_EQ(URLs(History()), (std::vector<std::string>{"http://127.0.0.1:9/1", "[http://127.0.0.1:9/2]",
                                                         "http://127.0.0.1:9/3"}));
    EXPECT_EQ(History().fCurrentIndex, 1);
    // Removing an entry behind the current one changes neither the current entry nor its index,
    // which stays 1.
    iTBrowserHistory_DeleteEntry(&History(), Entry(History(), History().fCurrentEntry)->fNext);  // a newer one
    EXPECT_EQ(History().fCurrentIndex, 1);
    // With the current entry gone the older neighbour takes over, so the index goes from 1 to 0.
    iTBrowserHistory_DeleteEntry(&History(), History().fCurrentEntry);  // the current one: its older neighbour
    EXPECT_EQ(URLs(History()), (std::vector<std::string>{"[http://127.0.0.1:9/1]"}));
    EXPECT_EQ(History().fCurrentIndex, 0);
    Push("http://127.0.0.1:9/4");
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 0));
    // There is no older neighbour at index 0, so the newer entry moves up and the index stays 0.
    iTBrowserHistory_DeleteEntry(&History(), History().fCurrentEntry);  // the oldest: its newer neighbour
    EXPECT_EQ(URLs(History()), (std::vector<std::string>{"[http://127.0.0.1:9/4]"}));
    EXPECT_EQ(History().fCurrentIndex, 0);
    // Removing the only entry must reach the full empty state: no current entry, index -1 and
    // length 0, all three together.
    iTBrowserHistory_DeleteEntry(&History(), History().fCurrentEntry);
    EXPECT_EQ(History().fCurrentEntry, tova_pix_nil);
    EXPECT_EQ(History().fCurrentIndex, -1);
    EXPECT_EQ(History().fLength, 0);
}

TEST_F(HistorySaveTest, AUnitCutByAFullOutputResumesAtTheGroupThatFailed)
{
    MakeSession();
    const Bytes whole = SaveHistory(&History());
    TSerializerSource source;
    TBrowserHistory_WriterProcs(&History(), &source);
    // A run without a failure, made only to learn how many values the session has. That number
    // bounds the loop below.
    int32_t values = 0;
    (void)SaveFlaky(&source, -1, &values);
    TBrowserHistory_EndSerialization(&History());
    // Keeps the loop from passing by trying next to nothing, should the sample session or the
    // count ever shrink.
    ASSERT_GT(values, 40);
    // Lets each value of the session fail in turn, so the first and last values of a group are
    // covered as well as those in its middle.
    for (int32_t at = 0; at < values; ++at) {
        SCOPED_TRACE("value " + std::to_string(at) + " would block");
        int32_t seen = 0;
        // The previous run took the source to its end, so it is set up anew for each position.
        TBrowserHistory_WriterProcs(&History(), &source);
        // The output must equal the unbroken block: values offered before the refusal and offered
        // again afterwards may not appear twice in it.
        EXPECT_EQ(SaveFlaky(&source, at, &seen), whole);
        TBrowserHistory_EndSerialization(&History());
        // Only the values of the group that failed are written twice.
        EXPECT_LE(seen, values + 1 + 26);
    }
}

TEST_F(HistorySaveTest, AnEmptyOrBusyHistoryWritesNoUnit)
{
    int32_t result = -99;
    // Nothing to save counts as success with no bytes, and not as an error. The reverse does not
    // hold: handing zero bytes to the reader is refused below.
    const Bytes empty = SaveHistory(&History(), &result);
    EXPECT_EQ(result, TOVA_E_OK);
    EXPECT_TRUE(empty.empty()) << "not even the version information";
    EXPECT_NE(TBrowser_WindowDeserializeHistory(&fBrowser, fWindow, empty.data(), 0), TOVA_E_OK);

    Push("http://127.0.0.1:9/a");
    // Set by hand to imitate a read that is under way. The history has an entry at this point, so
    // the error comes from the flag and not from an empty list.
    History().fFlag = TOVA_BRHISTORY_DESERIALIZING;
    (void)SaveHistory(&History(), &result);
    EXPECT_EQ(result, TOVA_E_GENERIC);
    History().fFlag = 0;
}

// Only a write or a read running keeps the window's history from being
// written: a current page to be dropped when left (a saved page whose data
// went) and a move still waiting for the host's answer are written as they stand.
TEST_F(HistorySaveTest, AHistoryWithItsCurrentPageToGoOrAMoveAskedIsStillWritten)
{
    MakeSession();
    // The reference block, written with no flag set. Each flag must then give exactly these bytes,
    // so neither mark finds its way into the saved data.
    const std::vector<uint8_t> plain = WrittenWindowHistory(&fBrowser, fWindow);
    ASSERT_FALSE(plain.empty());
    for (const uint32_t flag : {uint32_t(kBrowserHistory_DropCurrentWhenLeft), uint32_t(kBrowserHistory_MoveRunning)}) {
        SCOPED_TRACE(flag);
        History().fFlag = flag;
        EXPECT_EQ(WrittenWindowHistory(&fBrowser, fWindow), plain);
        EXPECT_EQ(History().fFlag, flag) << "the mark stays with the window";
        EXPECT_EQ(History().fCurrentIndex, 1);
    }
    History().fFlag = 0;
}

TEST_F(HistorySaveTest, CutOrDamagedBlocksAreRefusedAndTheWindowKeepsItsHistory)
{
    MakeSession();
    const Bytes saved = SaveHistory(&History());
    // The one valid URL in the hand-made cases, kept so that a refusal comes from the fault named
    // and not from the URL.
    const std::string good = "http://127.0.0.1:9/good";
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Where the cuts fall: the file header takes 16 bytes, the version item's header 16 and its
    // data 30 (four integers and the 14 letters of the name), so the first unit starts at 62 and
    // its data at 78. Byte 40 is inside the version data, byte 90 inside the first unit's data.
    std::vector<Case> cases = {
        {"empty", {}},
        {"file header only", Bytes(saved.begin(), saved.begin() + 16)},
        {"cut in the version item", Bytes(saved.begin(), saved.begin() + 40)},
        {"cut in the first unit", Bytes(saved.begin(), saved.begin() + 90)},
        {"last byte missing", Bytes(saved.begin(), saved.end() - 1)},
        {"not packed data", Bytes{'h', 'i', 's', 't', 'o', 'r', 'y', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"version 2", HandMade("BrowserHistory", 2, {EntryUnit(good)})},
        {"another module", HandMade("BrowserVisit", 3, {EntryUnit(good)})},
        {"first entry grafted", HandMade("BrowserHistory", 3, {EntryUnit(good, {}, 0)})},
        {"grafted on itself", HandMade("BrowserHistory", 3, {EntryUnit(good), EntryUnit(good, {}, 1)})},
        {"grafted past the older tree", HandMade("BrowserHistory", 3, {EntryUnit(good), [&] {
             Unit u = EntryUnit(good, {}, 0);
             // Entry 0 consists of its root alone, so its only node index is 0, and 5 points at
             // nothing.
             u[1] = I(5);
             return u;
         }()})},
        {"grafted on an older difference's own root",
         HandMade("BrowserHistory", 3, {EntryUnit(good), EntryUnit(good, {}, 0), [&] {
             Unit u = EntryUnit(good, {}, 1);
             // Entry 1 is itself a graft on entry 0. This unit names entry 1 and node 0, the very
             // node where that difference begins.
             u[1] = I(0);
             return u;
         }()})},
        // The second entry differs at the root: the first one's frame is no part of its tree.
        {"grafted on a frame a newer entry replaced",
         HandMade("BrowserHistory", 3, {EntryUnit(good, {I(0), Y("f"), I(0), I(0), I(0), I(0), B(false), I(0)}),
                                        EntryUnit(good, {}, 0), [&] {
                                            Unit u = EntryUnit(good, {}, 0);
                                            u[1] = I(1);
                                            return u;
                                        }()})},
        {"entry without URL", HandMade("BrowserHistory", 3, {EntryUnit(good), EntryUnit("")})},
        {"root with a parent", HandMade("BrowserHistory", 3, {[&] {
             Unit u = EntryUnit(good);
             // Index 6 is the root's parent, which must be -1; a 0 would make the root its own
             // child.
             u[6] = I(0);
             return u;
         }()})},
        {"node under one not read yet",
         HandMade("BrowserHistory", 3, {EntryUnit(good, {I(4), Y(""), I(0), I(0), I(0), I(0), B(false), I(0)})})},
        {"POST shorter than stated", HandMade("BrowserHistory", 3, {EntryUnit(good, {}, -1, 9, "abc", 2)})},
        {"POST of no known kind", HandMade("BrowserHistory", 3, {EntryUnit(good, {}, -1, 3, "abc", 3)})},
        {"input type past the page's kinds", HandMade("BrowserHistory", 3, {[&] {
             Unit u = EntryUnit(good);
             u.back() = I(1);
             // One form with one input of type 14. Types up to 13 are read back in the test with
             // options taken out of their select, so this is the first number beyond them.
             u.insert(u.end(), {I(1), I(14)});
             return u;
         }()})},
        {"unit cut after its entry group", HandMade("BrowserHistory", 3, {Unit{I(-1), I(-1), Y(good), Y(""), T(""), I(0)}})},
    };
    // Damaged bytes: in the version item, in a unit's header and in its data.
    for (size_t at : {size_t(20), size_t(16 + 16 + 34 + 4), saved.size() - 3}) {
        // Flipping a bit always changes the byte. Offset 20 lies in the length field of the
        // version item, offset 70 is 8 bytes into the first unit's header, where the checksum
        // stands, and the last offset is near the end of the final unit.
        Bytes damaged = saved;
        damaged[at] ^= 0x40;
        cases.push_back({"damaged byte", damaged});
    }
    // The hand-made layout is the writer's, value for value.
    {
        // Ties EntryUnit to the real writer: an entry given the same values must produce the
        // identical block. Without this, a change in the writer's layout could let the cases above
        // be refused for the wrong reason.
        TBrowserHistory one;
        (void)TBrowserHistory_Initialize(&one, &fBrowser.fHistoryClass, nullptr, nullptr);
        // An entry of nothing but its values: no root node, no request.
        const tova_pix pix = iTBrowserHistory_NewEntry(&one);
        ASSERT_NE(pix, tova_pix_nil);
        {
            const THistoryEntryPin entry = Entry(one, pix);
            // Drops the frames the new entry came with, so that only the values set below decide
            // what is written.
            TBrowserHistory_ReleaseFrames(&one, entry.Get());
            entry->fFocus = 0;
            entry->fRequestID = 0;
            entry->fURL = TankCopy(good);
            entry->fTitle = TankCopy("title");
            entry->fTitleCharSet = -1;
            entry->fPostData = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
            ASSERT_EQ(TPostData_SetActualData(entry->fPostData, "abc", 3), TOVA_E_OK);
        }
        // The entry was not added by a push, so head, current entry, length and index have to be
        // set together to make a consistent history of one step.
        one.fHeadEntry = one.fCurrentEntry = pix;
        one.fLength = 1;
        one.fCurrentIndex = 0;
        EXPECT_EQ(SaveHistory(&one), HandMade("BrowserHistory", 3, {EntryUnit(good, {}, -1, 3, "abc", 2)}));
        TBrowserHistory_Finalize(&one);
    }
    // A well-formed one is taken.
    TBrowserHistory check;
    // The control for the table: the plain unit that the hand-made cases alter is accepted, so
    // each refusal is due to the alteration.
    ASSERT_EQ(LoadHistory(&fBrowser, &check, HandMade("BrowserHistory", 3, {EntryUnit(good)})), TOVA_E_OK);
    EXPECT_EQ(URLs(check), (std::vector<std::string>{"[" + good + "]"}));
    TBrowserHistory_Finalize(&check);

    const std::vector<std::string> before = URLs(History());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window's read is all or nothing: whatever had been read before the fault, the steps
        // the window had must remain, with no flag left set.
        EXPECT_NE(TBrowser_WindowDeserializeHistory(&fBrowser, fWindow, c.bytes.data(), int32_t(c.bytes.size())),
                  TOVA_E_OK);
        EXPECT_EQ(URLs(History()), before);
        EXPECT_EQ(History().fFlag, 0u);
        // Read on its own, complete entries before the fault may stay; the
        // unit at fault does not, and the run leaves nothing behind.
        TBrowserHistory read;
        (void)LoadHistory(&fBrowser, &read, c.bytes);
        // The largest blocks here hold three entries and each is faulty somewhere, so at most two
        // can be complete.
        EXPECT_LT(read.fLength, 3);
        for (tova_pix e = read.fHeadEntry; e; e = iTBrowserHistory_NextEntry(&read, e))
            EXPECT_NE(Entry(read, e)->fURL, nullptr);
        // The state kept for the read must be gone after a failure too, as the history could
        // otherwise not be taken down or used again cleanly.
        EXPECT_EQ(read.fSerialCtx, nullptr);
        EXPECT_EQ(read.fFlag, 0u);
        TBrowserHistory_Finalize(&read);
        // The unit given up frees only what it holds.
        EXPECT_EQ(TovaDebugText().find("Try to free invalid memory"), std::string::npos);
    }
    TakeNotices();
}

// A later entry grafted deep in an older one's frames may bring the whole
// tree to the depth a window's panes reach, not beyond.
TEST_F(HistorySaveTest, AGraftedEntryMayNestFramesAsDeepAsAWindowDoes)
{
    const std::string good = "http://127.0.0.1:9/good";
    // The oldest entry: the root and a chain of frames under it, as deep as a window goes.
    Unit frames;
    // The root takes one level, so the root and this chain together reach kBrowserHistory_MaxDepth
    // exactly. Frame number i + 1 names node i as its parent, which makes the chain a single line
    // downwards.
    const int32_t chain = kBrowserHistory_MaxDepth - 1;
    for (int32_t i = 0; i < chain; ++i)
        frames.insert(frames.end(), {I(i), Y(""), I(0), I(0), I(0), I(0), B(false), I(0)});
    struct Row {
        const char* name;
        int32_t below;  // frames under the grafted one
        bool taken;
    } rows[] = {{"as deep as a window", 0, true}, {"one deeper", 1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Unit below;
        for (int32_t i = 0; i < r.below; ++i)
            below.insert(below.end(), {I(i), Y(""), I(0), I(0), I(0), I(0), B(false), I(0)});
        // The newer entry replaces the deepest frame (pre-order index `chain`) with a page and its frames.
        Unit newer = EntryUnit(good + "/deep", below, 0);
        // newer[0] is already 0, the oldest entry. The graft's root takes the place of the deepest
        // frame, so it sits on the last level allowed: with nothing below it the tree fits, and
        // with one frame below it is a level too deep.
        newer[1] = I(chain);
        TBrowserHistory read;
        const int32_t result = LoadHistory(&fBrowser, &read, HandMade("BrowserHistory", 3, {EntryUnit(good, frames), newer}));
        EXPECT_EQ(result == TOVA_E_OK, r.taken);
        // When the newer entry is refused the older one, complete before it, stays, which leaves 1
        // instead of 2.
        EXPECT_EQ(read.fLength, r.taken ? 2 : 1);
        EXPECT_EQ(read.fCurrentIndex, 0);
        TBrowserHistory_Finalize(&read);
    }
}

TEST_F(HistorySaveTest, TheWindowTakesASavedHistoryAndShowsItsFirstPage)
{
    MakeSession();
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    ASSERT_EQ(TBrowser_WindowSerializeHistory(&fBrowser, fWindow, &block, &length), TOVA_E_OK);
    const Bytes saved = TakeBlock(block, length);
    // A window that went on elsewhere takes the saved steps back.
    TBrowserHistory_Clear(&History(), tova_true, tova_true);
    // Gives the window a step that is not in the block, so the comparison below shows that reading
    // replaces the history and does not add to it.
    Push("http://127.0.0.1:9/elsewhere");
    ASSERT_EQ(TBrowser_WindowDeserializeHistory(&fBrowser, fWindow, saved.data(), int32_t(saved.size())), TOVA_E_OK);
    EXPECT_EQ(URLs(History()), (std::vector<std::string>{"[http://127.0.0.1:9/form]", "http://127.0.0.1:9/frames#top",
                                                         "http://127.0.0.1:9/plain"}));
    EXPECT_STREQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), "http://127.0.0.1:9/form")
        << "the oldest page is asked for";
    ASSERT_EQ(TBrowser_WindowSerializeHistory(&fBrowser, fWindow, &block, &length), TOVA_E_OK);
    // Compares the length only; equality of the bytes is the concern of the round trip test, which
    // writes from a history that no window has gone on to show.
    EXPECT_EQ(TakeBlock(block, length).size(), saved.size());

    // A current page marked to go when left goes with the entries the saved
    // history replaces: the mark is not the new current entry's.
    Push("http://127.0.0.1:9/saved-page");
    History().fFlag = kBrowserHistory_DropCurrentWhenLeft;
    ASSERT_EQ(TBrowser_WindowDeserializeHistory(&fBrowser, fWindow, saved.data(), int32_t(saved.size())), TOVA_E_OK);
    EXPECT_EQ(History().fFlag, 0u);
    EXPECT_EQ(URLs(History()), (std::vector<std::string>{"[http://127.0.0.1:9/form]", "http://127.0.0.1:9/frames#top",
                                                         "http://127.0.0.1:9/plain"}));
    TBrowser_WindowClear(&fBrowser, fWindow);
    TakeNotices();
}

// ---- Visits -----------------------------------------------------------------------------------

class VisitSaveTest : public BrowserWithWindowTest {
protected:
    // The visits belong to the browser's window class and not to fWindow, so these tests work on
    // one store for the whole browser.
    TBrowserVisit& Visits() { return fBrowser.fBrowserWindowClass.fVisits; }
    // Adds a visit dated whole days back at the present time of day. A null title means none,
    // while an empty one is a title of length 0, and the store has to keep the two apart.
    void Visit(const std::string& url, const char* title, int32_t days_ago, uint32_t flags = 0)
    {
        // The fixed string is needed only for the call: it is deleted after TBrowserVisit_Add, and
        // the record's URL can still be read in Order.
        const TFixedString fixed = FixedString_NewSS(url.data(), int32_t(url.size()));
        TTime now{};
        (void)tova_time_now(&now);
        now.day -= days_ago;
        TBrowserVisitInfo info{flags, fixed, title, title ? int32_t(std::strlen(title)) : 0, TOVA_CHARSET_UTF_8,
                               now};
        ASSERT_EQ(TBrowserVisit_Add(&Visits(), &info), TOVA_E_OK);
        (void)TFixedString_Delete(fixed);
    }
    std::vector<std::string> Order()
    {
        // Gives one line for each record in list order: the URL, the title in quotes if there is
        // one, and " *" if flagged. A missing title adds nothing and an empty one adds '', so the
        // two differ in the result.
        std::vector<std::string> urls;
        for (const TBrowserVisitRecord* r = Visits().fFirst; r; r = r->fNext) {
            // The locked block does not start with the text; TOVA_FIXEDSTRING_TEXT is added to
            // reach it.
            TovaLocked<const char, TFixedString> text(r->fURL);
            std::string line = text.get() + TOVA_FIXEDSTRING_TEXT;
            if (r->fTitle) {
                TovaLocked<const char, TString> title(r->fTitle);
                // Cut to the string's own length, so nothing here depends on a closing zero.
                line += " '" + std::string(title.get(), size_t(TString_Length(r->fTitle))) + "'";
            }
            urls.push_back(line + (r->fFlag ? " *" : ""));
        }
        return urls;
    }
    Bytes SaveVisits()
    {
        tova_vhandle block = tova_vhandle_nil;
        int32_t length = 0;
        EXPECT_EQ(TBrowser_VisitSerialize(&fBrowser, &block, &length), TOVA_E_OK);
        return TakeBlock(block, length);
    }
    int32_t LoadVisits(const Bytes& bytes)
    {
        return TBrowser_VisitDeserialize(&fBrowser, bytes.data(), int32_t(bytes.size()));
    }
};

TEST_F(VisitSaveTest, VisitsComeBackByteForByteNewestFirst)
{
    // Added oldest first, three days, two days and one day back, while the store lists them newest
    // first. They also cover a title, no title with a flag, and an empty title.
    Visit("http://a.test/", "A page", 3);
    Visit("http://b.test/", nullptr, 2, 0x2);
    Visit("http://c.test/", "", 1);
    const std::vector<std::string> order = Order();
    ASSERT_EQ(order, (std::vector<std::string>{"http://c.test/ ''", "http://b.test/ *", "http://a.test/ 'A page'"}));
    const Bytes saved = SaveVisits();
    TBrowser_VisitClearAll(&fBrowser);
    ASSERT_EQ(LoadVisits(saved), TOVA_E_OK);
    EXPECT_EQ(Order(), order);
    EXPECT_EQ(SaveVisits(), saved);

    // Records that expired in between are skipped; a full store takes no more.
    TBrowser_VisitClearAll(&fBrowser);
    // With a limit of 2 days the records of three and of two days ago are both gone, so a record
    // exactly as old as the limit counts as expired. Only the one from yesterday is left.
    fBrowser.fVisitClass.fDaysToExpire = 2;
    ASSERT_EQ(LoadVisits(saved), TOVA_E_OK);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://c.test/ ''"}));
    fBrowser.fVisitClass.fDaysToExpire = -1;
    // Expiry is off again with -1, so the limit of 2 records alone decides. The two newest stay
    // because the block is read newest first.
    fBrowser.fVisitClass.fMaxRecords = 2;
    TBrowser_VisitClearAll(&fBrowser);
    ASSERT_EQ(LoadVisits(saved), TOVA_E_OK);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://c.test/ ''", "http://b.test/ *"}));
}

// Reading visits replaces the store's records, in either format: a visit
// made since the block was saved does not stay beside the ones read.
TEST_F(VisitSaveTest, ReadingVisitsReplacesTheRecordsOfTheStore)
{
    Visit("http://a.test/", "A", 1);
    Visit("http://b.test/", "B", 0);
    const std::vector<std::string> order = Order();
    const Bytes saved = SaveVisits();
    Visit("http://since.test/", "since", 0);
    ASSERT_EQ(LoadVisits(saved), TOVA_E_OK);
    EXPECT_EQ(Order(), order);
    // An older flat block: the lengths of the URL and the title (none), the
    // URL, then the title's set, the time and the flag.
    TTime now{};
    (void)tova_time_now(&now);
    const std::string url = "http://f.test/";
    Bytes flat;
    // Appends a value as four bytes, lowest first: 14 becomes 0E 00 00 00. The cast to unsigned
    // gives -1 as four FF bytes.
    auto word = [&flat](int32_t value) {
        for (int32_t shift = 0; shift < 32; shift += 8)
            flat.push_back(uint8_t(uint32_t(value) >> shift));
    };
    word(int32_t(url.size()));
    // A title length of -1 stands for no title, so the URL's bytes are followed directly by the
    // four closing words. The whole record takes 8 + 14 + 16 = 38 bytes.
    word(-1);
    flat.insert(flat.end(), url.begin(), url.end());
    for (const int32_t value : {-1, int32_t(now.day), int32_t(now.msec), 0})
        word(value);
    ASSERT_EQ(LoadVisits(flat), TOVA_E_OK);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://f.test/"}));
}

TEST_F(VisitSaveTest, CutDamagedOrOtherVersionBlocksAreRefused)
{
    Visit("http://a.test/", "A", 0);
    Visit("http://b.test/", "B", 0);
    const Bytes saved = SaveVisits();
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes damaged = saved;
    // Changes one bit in the last unit's data and leaves its length as it was, so the damage shows
    // only in the content and not in the block's structure.
    damaged[saved.size() - 2] ^= 1;
    // A visit's unit starts with a truth value that says whether a title follows, then come the
    // URL, two integers and the flag. The record cut short announces a title, gives it and the
    // URL, and ends there.
    const std::vector<Case> cases = {
        {"cut in the last unit", Bytes(saved.begin(), saved.end() - 5)},
        {"damaged", damaged},
        {"version 2", HandMade("BrowserVisit", 2, {Unit{B(false), Y("http://x.test/"), I(1), I(2), B(false)}})},
        {"another module", HandMade("BrowserHistory", 1, {Unit{B(false), Y("http://x.test/"), I(1), I(2), B(false)}})},
        {"record without URL", HandMade("BrowserVisit", 1, {Unit{B(false), Y(""), I(1), I(2), B(false)}})},
        {"record cut short", HandMade("BrowserVisit", 1, {Unit{B(true), T("t"), Y("http://x.test/")}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the store before each case, so that the count checked below can only come from
        // the block just read.
        TBrowser_VisitClearAll(&fBrowser);
        EXPECT_NE(LoadVisits(c.bytes), TOVA_E_OK);
        EXPECT_LE(Visits().fCount, 1) << "at most what came before the fault";
        EXPECT_EQ(Visits().fSerializationMode, 0u);
    }
}

// The block with its version item's data replaced (and its checksum made
// anew): the item follows the 16-byte file header, its length at 4 and its
// checksum at 8 of its own 16-byte header.
Bytes WithVersionData(const Bytes& saved, const Bytes& data)
{
    // Reads a 32-bit number stored lowest byte first, the order in which the headers keep their
    // fields.
    auto word = [&saved](size_t at) {
        return uint32_t(saved[at]) | uint32_t(saved[at + 1]) << 8 | uint32_t(saved[at + 2]) << 16 |
               uint32_t(saved[at + 3]) << 24;
    };
    // Start of the first item after the version item: 32 bytes of headers plus the old data
    // length. For "BrowserVisit" the data takes 16 + 12 = 28 bytes, so the rest begins at 60.
    const size_t rest = 32 + word(20);
    Bytes out(saved.begin(), saved.begin() + 32);
    // The checksum has to fit the new data. Otherwise the block would be refused as damaged before
    // the changed version fields were looked at.
    const uint32_t sum = tova_adler32_update(tova_adler32_init(), data.data(), int32_t(data.size()));
    for (int i = 0; i < 4; ++i) {
        // Offsets 20 and 24 are 4 and 8 within the item's header, which begins at 16. Both fields
        // are written lowest byte first, matching `word` above.
        out[20 + i] = uint8_t(uint32_t(data.size()) >> (8 * i));
        out[24 + i] = uint8_t(sum >> (8 * i));
    }
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), saved.begin() + rest, saved.end());
    return out;
}

// The version fields as the writer lays them out: major, minor, patch, the
// name's length (as given) and the name.
Bytes VersionData(int32_t major, int32_t patch, int32_t name_length, const std::string& name)
{
    // The name's length is a parameter of its own, so a caller can state one that does not fit the
    // name. The minor number is fixed at 0.
    Bytes data;
    for (const int32_t value : {major, 0, patch, name_length})
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    data.insert(data.end(), name.begin(), name.end());
    return data;
}

// Saved visits and histories are files the program reads back: a later patch
// level is read as this one, damaged version data is refused, and neither
// raises an assertion (which the test kit counts as a failure).
TEST_F(VisitSaveTest, LaterPatchesAreReadAndDamagedVersionDataRefusedWithoutAssertions)
{
    Visit("http://a.test/", "A", 0);
    const Bytes visits = SaveVisits();
    // The expected content of the store, taken right after saving, for `kept` to compare with.
    const std::vector<std::string> visited = Order();
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://127.0.0.1:9/kept")));
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    ASSERT_EQ(TBrowser_WindowSerializeHistory(&fBrowser, fWindow, &block, &length), TOVA_E_OK);
    const Bytes history = TakeBlock(block, length);
    // Lets the same cases run against visits and history, which have different names, versions and
    // ways of loading. `saved` is a reference, so the blocks above must outlive the table.
    struct Store {
        const char* name;
        const Bytes& saved;
        const char* module;
        int32_t major;
        std::function<int32_t(const Bytes&)> load;
        // Tells whether the store still holds what was saved. For the history the number of steps
        // is enough, as one was pushed.
        std::function<bool()> kept;
    };
    const Store stores[] = {
        {"visits", visits, "BrowserVisit", 1, [&](const Bytes& b) { return LoadVisits(b); },
         [&] { return Order() == visited; }},
        {"history", history, "BrowserHistory", 3,
         [&](const Bytes& b) {
             return TBrowser_WindowDeserializeHistory(&fBrowser, fWindow, b.data(), int32_t(b.size()));
         },
         [&] { return fWindow->fHistory.fLength == 1; }},
    };
    struct Case {
        const char* name;
        std::function<Bytes(const Store&)> make;
        bool read;
    };
    const Case cases[] = {
        {"a later patch of the format",
         [](const Store& st) {
             Bytes b = st.saved;
             // Alters the 16-byte file header, which comes before the version item, so its
             // checksum over the version data need not be made anew.
             b[14] = 1;
             return b;
         },
         true},
        {"a later patch of the store's version",
         [](const Store& st) {
             return WithVersionData(st.saved, VersionData(st.major, 2, int32_t(std::strlen(st.module)), st.module));
         },
         true},
        {"a name longer than any writer's",
         [](const Store& st) { return WithVersionData(st.saved, VersionData(st.major, 0, 40, std::string(40, 'M'))); },
         false},
        {"version data shorter than its fields",
         [](const Store& st) { return WithVersionData(st.saved, Bytes(10, 1)); }, false},
    };
    for (const Store& store : stores) {
        // Rebuilds the version item with correct values first. If this were refused, the fault
        // would lie in the two helpers and the cases below would prove nothing.
        const Bytes remade =
            WithVersionData(store.saved, VersionData(store.major, 0, int32_t(std::strlen(store.module)), store.module));
        ASSERT_EQ(store.load(remade), TOVA_E_OK) << store.name << ": the block made anew reads as the saved one";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(store.name) + ": " + c.name);
            const int32_t result = store.load(c.make(store));
            EXPECT_EQ(result == TOVA_E_OK, c.read);
            if (c.read) {
                EXPECT_TRUE(store.kept());
            }
        }
    }
    TBrowser_WindowClear(&fBrowser, fWindow);
    TakeNotices();
}

TEST_F(VisitSaveTest, ATitleInASetThatCannotBeConvertedIsLeftOutNotTheRecord)
{
    Visit("http://a.test/", "kept", 0);
    Visit("http://b.test/", "odd set", 0);
    // The record added last is the first in the list, so this alters b.test and leaves a.test as
    // the one whose title must survive.
    Visits().fFirst->fTitleCharset = 0x70747468;  // as a flat block may give it
    const Bytes saved = SaveVisits();
    TBrowser_VisitClearAll(&fBrowser);
    ASSERT_EQ(LoadVisits(saved), TOVA_E_OK);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://b.test/", "http://a.test/ 'kept'"}));

    // So too a history entry's title and a form text.
    TBrowserHistory& history = fWindow->fHistory;
    ASSERT_TRUE(TBrowserWindow_PushHistory(fWindow, TankCopy("http://127.0.0.1:9/odd")));
    {
        const THistoryEntryPin entry = Entry(history, history.fCurrentEntry);
        entry->fTitle = TankCopy("odd");
        // The same unusable set is given to the title here and to the input's text below, which
        // are converted separately. The entry, its form and its input must all come back, with
        // only the two texts null.
        entry->fTitleCharSet = 0x70747468;
        entry->fForms = Zero<TBrowserHistoryForm>();
        entry->fForms->fInput = Zero<TBrowserHistoryInput>();
        entry->fForms->fInput->fText = TankCopy("typed");
        entry->fForms->fInput->fTextLength = 5;
        entry->fForms->fInput->fTextCharset = 0x70747468;
    }
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    ASSERT_EQ(TBrowser_WindowSerializeHistory(&fBrowser, fWindow, &block, &length), TOVA_E_OK);
    const Bytes written = TakeBlock(block, length);
    ASSERT_EQ(TBrowser_WindowDeserializeHistory(&fBrowser, fWindow, written.data(), int32_t(written.size())),
              TOVA_E_OK);
    EXPECT_STREQ(Entry(history, history.fCurrentEntry)->fURL, "http://127.0.0.1:9/odd");
    EXPECT_EQ(Entry(history, history.fCurrentEntry)->fTitle, nullptr);
    ASSERT_NE(Entry(history, history.fCurrentEntry)->fForms, nullptr);
    EXPECT_EQ(Entry(history, history.fCurrentEntry)->fForms->fInput->fText, nullptr);
    TBrowser_WindowClear(&fBrowser, fWindow);
    TakeNotices();
}

// The cast to unsigned makes the shifts well defined for negative numbers, such as the -1 that
// stands for a missing title.
void PutLE(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// Lays out a record of the flat format: two lengths, the URL, the title if there is one, then set,
// day, milliseconds and flag. There is no mark between records, so one wrong length would shift
// all that follow.
void FlatRecord(Bytes& b, const std::string& url, const char* title, int32_t day, int32_t flag)
{
    PutLE(b, int32_t(url.size()));
    PutLE(b, title ? int32_t(std::strlen(title)) : -1);
    b.insert(b.end(), url.begin(), url.end());
    if (title)
        b.insert(b.end(), title, title + std::strlen(title));
    PutLE(b, TOVA_CHARSET_UTF_8);
    PutLE(b, day);
    // Depends on the day, so records of neighbouring days differ in time as well. It stays below
    // the 86,400,000 milliseconds of a day.
    PutLE(b, 80000000 + day % 7);
    PutLE(b, flag);
}

TEST_F(VisitSaveTest, AFlatBlockGivesItsCompleteRecordsAndTheBytesTheyTook)
{
    TTime now{};
    (void)tova_time_now(&now);
    Bytes flat;
    FlatRecord(flat, "http://old.test/", "Old", now.day, 7);  // any word but 0 sets the flag
    FlatRecord(flat, "http://older.test/", nullptr, now.day - 1, 0);
    // The first record takes 43 bytes and the second 42, so 85 is the number of bytes the import
    // should report.
    const int32_t complete = int32_t(flat.size());
    FlatRecord(flat, "http://cut.test/", "Cut", now.day, 0);
    // Takes three bytes off the last record's flag, leaving 40 of its 43 bytes. URL, title and
    // time are whole, yet the record must not be taken.
    flat.resize(flat.size() - 3);
    // Calls the import directly to see the count of bytes used: the two complete records enter the
    // store and the cut one adds nothing to the count.
    EXPECT_EQ(iTBrowserVisit_ImportFlat(&Visits(), flat.data(), int32_t(flat.size())), complete);
    EXPECT_EQ(Order(), (std::vector<std::string>{"http://old.test/ 'Old' *", "http://older.test/"}));
    EXPECT_EQ(Visits().fFirst->fTime.msec, 80000000 + now.day % 7);
    EXPECT_EQ(Visits().fFirst->fTime.day, now.day);
    EXPECT_EQ(Visits().fFirst->fFlag, 1);
    EXPECT_NE(LoadVisits(flat), TOVA_E_OK) << "a cut flat block is reported";
    // The same two records without the cut one: now the bytes used equal the length given, and the
    // read succeeds.
    Bytes whole(flat.begin(), flat.begin() + complete);
    TBrowser_VisitClearAll(&fBrowser);
    EXPECT_EQ(LoadVisits(whole), TOVA_E_OK);
    EXPECT_EQ(Visits().fCount, 2);
}

}  // namespace
