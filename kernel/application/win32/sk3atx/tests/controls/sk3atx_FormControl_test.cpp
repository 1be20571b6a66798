// Native form controls: modes and limits, rectangles, captions, preferred sizes, the file input's filter and budget.
#include "application/win32/sk3atx/controls/sk3atx_FormControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "application/win32/sk3atx/texts/sk3atx_UIText.h"

namespace {

// Checks the rules of form controls that need no window: input modes and limits, sizes worked out
// from a record, captions, MIME types, and the choice of a file to upload. Most tests walk a table
// of rows, build a record or a host from each and compare the results. Functions that produce text
// are called twice, first without a buffer for the length and then with one byte more for the
// terminator. The last test runs the whole file choice against a fake host, which supplies files
// and answers and records the messages and the path it is given.
constexpr int32_t kEnglish = 1, kJapanese = 0;

// Limit and input mode start at -1, the value for "not given", because 0 is a real limit. The
// other fields stay zero until a row sets them.
NativeControlRecord Record(NativeControlType type)
{
    NativeControlRecord r{};
    r.type = static_cast<int32_t>(type);
    r.maxLength = -1;
    r.inputMode = -1;
    return r;
}

// A password drops the record's mode 2 for 4 and swaps any format it has for its own, but a
// missing format stays missing.
TEST(FormControlMode, PasswordAlwaysTakesModeFourAndItsOwnFormat)
{
    struct Row {
        const char* name;
        NativeControlType type;
        int32_t inputMode;
        const char* format;
        int32_t expectMode;
        const char* expectFormat;
    };
    const Row rows[] = {
        {"password without format", NativeControlType::Password, 2, nullptr, 4, nullptr},
        {"password with any format", NativeControlType::Password, -1, "*N", 4, "*<ja:n>"},
        {"text keeps its mode and format", NativeControlType::Text, 2, "*N", 2, "*N"},
    };
    for (const Row& row : rows) {
        NativeControlRecord r = Record(row.type);
        r.inputMode = row.inputMode;
        r.format = row.format;
        // Neither starting value is expected by any row, so a result that was never written is
        // noticed.
        int32_t mode = 0;
        const char* format = "unset";
        NativeControl_InputMode(&r, &mode, &format);
        EXPECT_EQ(mode, row.expectMode) << row.name;
        EXPECT_STREQ(format, row.expectFormat) << row.name;
    }
}

// The same -1 means 0x7FFF when the control is created but 0x7FFFFFFF when the property is set
// later. The second argument is the limit in force, kept for other negative values; 0 is taken as
// a limit.
TEST(FormControlMode, LimitsAtCreationAndByProperty)
{
    EXPECT_EQ(NativeControl_CreateLimit(-1), 0x7FFF);
    EXPECT_EQ(NativeControl_CreateLimit(12), 12);
    EXPECT_EQ(NativeControl_PropertyLimit(-1, 5), 0x7FFFFFFF);
    EXPECT_EQ(NativeControl_PropertyLimit(-3, 5), 5) << "another negative value leaves the limit";
    EXPECT_EQ(NativeControl_PropertyLimit(0, 5), 0);
}

// The largest 32-bit value: adding a border to it or multiplying it by a character's width would
// overflow, so the results must stop at it.
constexpr int32_t kHuge = 0x7FFFFFFF;

// The font is 16 high and a character counts as 8 wide. Text of 10 is 10 * 8 + 11 = 91 wide and 16
// + 8 = 24 high. An area of 3 rows is 3 * 16 + 8 = 56 high; 30 rows would be 488 and are cut to
// the pane's 200. "Send" gives (4 + 2) * 8 + 8 = 56.
TEST(FormControlGeometry, RectanglesFromTheRecord)
{
    struct Row {
        const char* name;
        NativeControlType type;
        int32_t size, columns, rows;
        const char* value;
        tova_bool multiple;
        // Whether a rectangle is expected at all. Where it is 0, the row's rectangle is left empty
        // and not compared.
        tova_bool made;
        NativeRect rect;
    };
    // h = 16: half = 8.
    const Row rows[] = {
        {"text of 10", NativeControlType::Text, 10, 0, 0, nullptr, 0, 1, {0, 0, 91, 24}},
        {"text area 20x3", NativeControlType::TextArea, 0, 20, 3, nullptr, 0, 1, {0, 0, 16 + 160 + 11, 56}},
        {"text area cut to the pane", NativeControlType::TextArea, 0, 20, 30, nullptr, 0, 1, {0, 0, 187, 200}},
        {"check", NativeControlType::CheckBox, 0, 0, 0, nullptr, 0, 1, {2, 2, 18, 18}},
        {"submit with caption", NativeControlType::Submit, 0, 0, 0, "Send", 0, 1, {0, 0, 6 * 8 + 8, 25}},
        {"submit without", NativeControlType::Submit, 0, 0, 0, nullptr, 0, 1, {4, 4, 14, 28}},
        {"push with width", NativeControlType::Push, 50, 0, 0, "x", 0, 1, {4, 4, 54, 24}},
        {"select of 1 is a drop-down", NativeControlType::Select, 1, 5, 0, nullptr, 0, 0, {}},
        {"select of 1 multiple is a list", NativeControlType::Select, 1, 5, 0, nullptr, 1, 1, {0, 0, 70, 23}},
        {"type 7 makes nothing", static_cast<NativeControlType>(7), 1, 0, 0, nullptr, 0, 0, {}},
        // A page's hostile sizes stop at the 32-bit range; heights are then cut to the pane.
        {"text of a hostile size", NativeControlType::Text, kHuge, 0, 0, nullptr, 0, 1, {0, 0, kHuge, 24}},
        {"file of a hostile size", NativeControlType::File, kHuge, 0, 0, nullptr, 0, 1, {0, 0, kHuge, 24}},
        {"push of a hostile width", NativeControlType::Push, kHuge, 0, 0, nullptr, 0, 1, {4, 4, kHuge, 24}},
        {"text area of hostile rows", NativeControlType::TextArea, 0, kHuge, kHuge, nullptr, 0, 1, {0, 0, kHuge, 200}},
        {"list of a hostile size", NativeControlType::Select, kHuge, kHuge, 0, nullptr, 0, 1, {0, 0, kHuge, 200}},
    };
    for (const Row& row : rows) {
        NativeControlRecord r = Record(row.type);
        r.size = row.size;
        r.columns = row.columns;
        r.rows = row.rows;
        r.value = row.value;
        r.valueLength = row.value ? static_cast<int32_t>(std::strlen(row.value)) : 0;
        r.multiple = row.multiple;
        NativeRect rect{};
        EXPECT_EQ(NativeControl_CreateRect(&r, 16, 200, &rect), row.made) << row.name;
        if (row.made) {
            EXPECT_EQ(rect.left, row.rect.left) << row.name;
            EXPECT_EQ(rect.top, row.rect.top) << row.name;
            EXPECT_EQ(rect.right, row.rect.right) << row.name;
            EXPECT_EQ(rect.bottom, row.rect.bottom) << row.name;
        }
    }
}

// The seven characters become eight, as the ampersand is doubled and the line feed and tab each
// turn into a blank. The length returned leaves out the terminator.
TEST(FormControlGeometry, CaptionDoublesAmpersandsAndFlattensLines)
{
    const char value[] = "A&B\nC\tD";
    const int32_t need = NativeButton_Caption(value, 7, nullptr, 0);
    std::vector<char> out(static_cast<size_t>(need) + 1);
    EXPECT_EQ(NativeButton_Caption(value, 7, out.data(), need + 1), need);
    EXPECT_STREQ(out.data(), "A&&B C D");
    // Four bytes cannot hold the eight and their terminator, so the result is an empty string and
    // not the first three characters.
    char small[4];
    NativeButton_Caption(value, 7, small, sizeof small);
    EXPECT_STREQ(small, "") << "a caption that does not fit is not cut";
}

// The extension is matched without regard to case, and only in the last part of the path, after a
// slash or a backslash. A name that is nothing but an extension has no type, and a dot in a
// folder's name does not count.
TEST(FormControlValue, MimeTypeByExtension)
{
    const std::pair<const char*, const char*> rows[] = {
        {"c:\\pics\\a.GIF", "image/gif"}, {"a.jpeg", "image/jpeg"},  {"x.Jpg", "image/jpeg"},
        {"clip.3gp", "audio/3gpp"},       {"readme.txt", nullptr},   {".gif", nullptr},
        {"c:\\dir.gif\\noext", nullptr},  {"/home/u/b.gif", "image/gif"},
        // "表" ends in the backslash's byte: it is part of the name, not a separator.
        {"c:\\pics\\\x95\x5C.gif", "image/gif"}, {"c:\\x\\.gif", nullptr},
    };
    for (const auto& [path, mime] : rows)
        EXPECT_STREQ(NativeControl_MimeTypeOfPath(path), mime) << path;
}

// With b = 16 and 7 per character, text of 10 is 14 + 7 * 10 = 84 wide. A file control of 20 takes
// 20 + 12 = 32 half-heights of 8, so 256. A list of 4 is 4 * 16 + 7 = 71 high.
TEST(FormControlValue, PreferredSizes)
{
    const NativeFontMetrics m{12, 4, 7, 14};  // b = 16
    struct Row {
        const char* name;
        NativeControlType type;
        const char* value;
        int32_t size, columns, rows;
        int32_t width, height;
    };
    const Row rows[] = {
        {"text", NativeControlType::Text, nullptr, 10, 0, 0, 14 + 70, 24},
        {"radio", NativeControlType::Radio, nullptr, 0, 0, 0, 16, 16},
        {"submit with caption 30 wide", NativeControlType::Submit, "Go", 0, 0, 0, 30 + 16 + 9, 25},
        {"reset without caption", NativeControlType::Reset, nullptr, 0, 0, 0, 10, 24},
        {"file of 20", NativeControlType::File, nullptr, 20, 0, 0, 8 * 32, 24},
        {"text area 10x2", NativeControlType::TextArea, nullptr, 0, 10, 2, 14 + 70 + 16, 32 + 8 + 16},
        {"list of 4", NativeControlType::Select, nullptr, 4, 0, 0, 50 + 16 + 8, 71},
        {"drop-down keeps its height", NativeControlType::Select, nullptr, 1, 0, 0, 50 + 16 + 8, 33},
        {"text of a hostile size", NativeControlType::Text, nullptr, kHuge, 0, 0, kHuge, 24},
        {"file of a hostile size", NativeControlType::File, nullptr, kHuge, 0, 0, kHuge, 24},
        {"text area of hostile rows", NativeControlType::TextArea, nullptr, 0, kHuge, kHuge, kHuge, kHuge},
        {"list of a hostile size", NativeControlType::Select, nullptr, kHuge, 0, 0, 50 + 16 + 8, kHuge},
    };
    for (const Row& row : rows) {
        NativeControlRecord r = Record(row.type);
        r.value = row.value;
        r.size = row.size;
        r.columns = row.columns;
        r.rows = row.rows;
        // No row expects -1, so a width or height left unwritten fails.
        int32_t w = -1, h = -1;
        // The numbers after the metrics are the caption's width, the widest option's width and the
        // present height. Each is used only by the types that need it: 30 by a button with a
        // caption, 50 by both kinds of list, 33 by the drop-down list.
        EXPECT_EQ(NativeControl_PreferredSize(&r, &m, 30, 50, 33, &w, &h), 1) << row.name;
        EXPECT_EQ(w, row.width) << row.name;
        EXPECT_EQ(h, row.height) << row.name;
    }
    // A type without a preferred size is answered with 0.
    NativeControlRecord other = Record(static_cast<NativeControlType>(8));
    int32_t w = 0, h = 0;
    EXPECT_EQ(NativeControl_PreferredSize(&other, &m, 0, 0, 0, &w, &h), 0);
}

// Asks for the length, fills a buffer with room for the terminator, then cuts that byte off so the
// text compares equal to a plain string. An empty filter needs 0 and still gets a buffer of one
// byte.
std::string Filter(const char* accept, int32_t language = kEnglish)
{
    const int32_t need = FileInput_Filter(accept, language, nullptr, 0);
    std::string out(static_cast<size_t>(need) + 1, '\0');
    EXPECT_EQ(FileInput_Filter(accept, language, out.data(), need + 1), need);
    out.resize(static_cast<size_t>(need));
    return out;
}

// A filter is a row of names and patterns, each closed by a bar, and its first pair joins the
// patterns of all accepted kinds. A missing attribute offers everything, while an empty one or one
// with only unknown types offers nothing.
TEST(FormControlFileFilter, AcceptListChoosesTheKinds)
{
    struct Row {
        const char* name;
        const char* accept;
        std::string filter;
    };
    const Row rows[] = {
        {"no attribute offers all", nullptr,
         "All files(*.gif;*.jpg;*.jpeg;*.3gp)|*.gif;*.jpg;*.jpeg;*.3gp|GIF files(*.gif)|*.gif|"
         "JPEG files(*.jpg;*.jpeg)|*.jpg;*.jpeg|Nexamovie (MP4)(*.3gp)|*.3gp|"},
        {"upper case with blanks and an unknown type", " IMAGE/GIF \t, text/plain",
         "All files(*.gif)|*.gif;|GIF files(*.gif)|*.gif|"},
        {"both 3GP kinds are one entry", "video/3gpp,audio/3gpp",
         "All files(*.3gp)|*.3gp|Nexamovie (MP4)(*.3gp)|*.3gp|"},
        {"jpeg alone", "image/jpeg", "All files(*.jpg;*.jpeg)|*.jpg;*.jpeg;|JPEG files(*.jpg;*.jpeg)|*.jpg;*.jpeg|"},
        {"nothing accepted", "text/plain", ""},
        {"empty attribute", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Filter(row.accept), row.filter) << row.name;
    EXPECT_EQ(FileInput_Filter("text/plain", kEnglish, nullptr, 0), 0);
    // A type must match as a whole, so a longer name that begins with it is refused. Empty entries
    // between commas are passed over, and case is ignored.
    EXPECT_FALSE(FileInput_Accepts("image/gifx", "image/gif"));
    EXPECT_TRUE(FileInput_Accepts("image/png,,IMAGE/GIF", "image/gif"));
}

// The budget is what other files already use, and the sum may reach 2097152 but not pass it: 1 +
// 2097152 is refused, 2097152 + 0 is allowed.
TEST(FormControlFileBudget, TwoMegabytesAndOneByteIsTooMuch)
{
    struct Row {
        int32_t budget;
        int64_t length;
        tova_bool allowed;
    };
    // The large rows guard the arithmetic. 0x100000000 cut to 32 bits would be 0 and seem to fit,
    // and twice 0x7FFFFFFF would wrap to -2. A negative budget is refused even for a file of
    // length 0.
    const Row rows[] = {
        {0, 2097152, 1}, {0, 2097153, 0}, {1, 2097152, 0}, {2097152, 0, 1},
        {-1, 0, 0},      {0, 0x100000000LL, 0}, {0x7FFFFFFF, 0x7FFFFFFF, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FileInput_SizeAllowed(row.budget, row.length), row.allowed) << row.budget << " + " << row.length;

    const std::string text155 = UIText_Get(155, kJapanese);
    const int32_t need = FileInput_SizeMessage(kJapanese, 2097153, nullptr, 0);
    std::string message(static_cast<size_t>(need) + 1, '\0');
    FileInput_SizeMessage(kJapanese, 2097153, message.data(), need + 1);
    message.resize(static_cast<size_t>(need));
    // The literal is split before the C because C is a hexadecimal digit and would otherwise be
    // read as part of the escape before it.
    EXPECT_EQ(message, text155 + "\n(2097153\x83o\x83" "C\x83g)");
}

}  // namespace

namespace {

// A host for the file choice: files by name and length, the dialog's answer, what was shown.
struct FakeFileHost {
    int32_t budget = 0;
    std::string current;
    // A path that is not listed here counts as unreadable, which is how the rows use "gone".
    std::map<std::string, int64_t> files;
    const char* accept = nullptr;
    std::string chosen;  // empty: the dialog is cancelled
    // The check's answer: 1 accepts the file, 0 makes it Restricted and -2 is a memory error.
    int32_t check = 1;
    std::string filterSeen;
    std::string pathSet;
    std::vector<std::tuple<std::string, std::string, int32_t>> messages;

    // The table's functions can capture nothing, so each gets back to this object through the user
    // pointer. The object must therefore stay in place for as long as the table is used.
    TFileInputHost Table()
    {
        TFileInputHost h{};
        h.user = this;
        h.language = 0;
        h.budget = [](void* u) { return static_cast<FakeFileHost*>(u)->budget; };
        h.currentPath = [](void* u) { return static_cast<FakeFileHost*>(u)->current.c_str(); };
        h.fileLength = [](void* u, const char* p) -> int64_t {
            auto& f = static_cast<FakeFileHost*>(u)->files;
            auto it = f.find(p);
            // A length of -1 says that the file cannot be read, which keeps it apart from an empty
            // file of length 0.
            return it == f.end() ? -1 : it->second;
        };
        h.accept = [](void* u) { return static_cast<FakeFileHost*>(u)->accept; };
        h.runDialog = [](void* u, const char* filter, char* out, int32_t size) -> tova_bool {
            auto* self = static_cast<FakeFileHost*>(u);
            self->filterSeen = filter;
            // A path as long as the buffer is refused too, because the copy below also writes a
            // terminator.
            if (self->chosen.empty() || static_cast<int32_t>(self->chosen.size()) >= size)
                return 0;
            std::strcpy(out, self->chosen.c_str());
            return 1;
        };
        h.readAndCheck = [](void* u, const char*, int64_t) { return static_cast<FakeFileHost*>(u)->check; };
        h.setPath = [](void* u, const char* p) { static_cast<FakeFileHost*>(u)->pathSet = p; };
        h.message = [](void* u, const char* text, const char* title, int32_t flags) {
            static_cast<FakeFileHost*>(u)->messages.emplace_back(text, title, flags);
        };
        return h;
    }
};

// Each row runs one whole choice and checks the outcome, the message shown, if any, and the path
// set.
TEST(FormControlFileChoice, OutcomesAndMessages)
{
    const std::string t154 = UIText_Get(154, 0), t155 = UIText_Get(155, 0), t156 = UIText_Get(156, 0);
    struct Row {
        const char* name;
        // With this set, file errors end the choice without a message, and an unreadable current
        // path ends it with an outcome of its own.
        tova_bool plate;
        // The input's present file is taken off the budget before the new one is added: 10 - 10 +
        // 2097152 still fits, while without that the sum would be 10 too many. A budget of 1 from
        // other files makes the same file too large, and the message then names the file's own
        // 2097152 bytes, not the sum.
        int32_t budget;
        std::string current;
        const char* accept;
        std::string chosen;
        int32_t check;
        FileInputOutcome outcome;
        std::string message;  // empty: none
        int32_t flags;
    };
    const Row rows[] = {
        {"exactly 2 MiB is accepted", 0, 0, "", nullptr, "big", 1, FileInputOutcome::Chosen, "", 0},
        {"one byte more is text 155", 0, 0, "", nullptr, "big1", 1, FileInputOutcome::TooLarge,
         t155 + "\n(2097153\x83o\x83" "C\x83g)", 1},
        {"other files count", 0, 1, "", nullptr, "big", 1, FileInputOutcome::TooLarge,
         t155 + "\n(2097152\x83o\x83" "C\x83g)", 1},
        {"the input's own file is replaced", 0, 10, "small", nullptr, "big", 1, FileInputOutcome::Chosen, "", 0},
        {"no accepted type is text 154", 0, 0, "", "text/plain", "big", 1, FileInputOutcome::NoAcceptedType, t154, 1},
        {"restricted is text 156", 0, 0, "", nullptr, "small", 0, FileInputOutcome::Restricted, t156, 1},
        {"memory error", 0, 0, "", nullptr, "small", -2, FileInputOutcome::MemoryError, "Memory Exception!!", 1025},
        {"unreadable choice", 0, 0, "", nullptr, "gone", 1, FileInputOutcome::FileError, "File Exception!!", 1025},
        {"plate drops file errors", 1, 0, "", nullptr, "gone", 1, FileInputOutcome::FileError, "", 0},
        {"plate ends on an unreadable current path", 1, 0, "gone", nullptr, "small", 1,
         FileInputOutcome::CurrentUnreadable, "", 0},
        {"negative budget ends", 0, -1, "", nullptr, "small", 1, FileInputOutcome::NoBudget, "", 0},
        {"cancelled", 0, 0, "", nullptr, "", 1, FileInputOutcome::Cancelled, "", 0},
    };
    for (const Row& row : rows) {
        // A new host for each row, so messages and the path set by one row cannot be seen by the
        // next.
        FakeFileHost host;
        host.files = {{"big", 2097152}, {"big1", 2097153}, {"small", 10}};
        host.budget = row.budget;
        host.current = row.current;
        host.accept = row.accept;
        host.chosen = row.chosen;
        host.check = row.check;
        const TFileInputHost table = host.Table();
        EXPECT_EQ(FileInput_Choose(&table, row.plate), row.outcome) << row.name;
        if (row.message.empty()) {
            EXPECT_TRUE(host.messages.empty()) << row.name;
        } else {
            // An ASSERT, because the lines after it read the first message and must not run
            // without one.
            ASSERT_EQ(host.messages.size(), 1u) << row.name;
            EXPECT_EQ(std::get<0>(host.messages[0]), row.message) << row.name;
            EXPECT_EQ(std::get<1>(host.messages[0]), "Exception") << row.name;
            EXPECT_EQ(std::get<2>(host.messages[0]), row.flags) << row.name;
        }
        // The path reaches the input only when the outcome is Chosen; every other outcome must
        // leave it untouched.
        EXPECT_EQ(host.pathSet, row.outcome == FileInputOutcome::Chosen ? row.chosen : "") << row.name;
    }
}

}  // namespace
