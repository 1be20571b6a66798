// A form's file part sent to a server on the loopback: the bytes are the
// ones the file control gave, never a file opened by the path it names.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libplate/pltypes.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"

namespace {

// What the host's file control holds: the path it shows and the bytes it
// read when the user chose the file (answered is false: it can give none).
struct FileControl {
    std::string path;
    std::string data;
    bool answered = true;
    std::string type;
    int32_t dataAsked = 0;
    std::string shown;  // what the control shows, when not the file's name alone
};
FileControl gFile;
std::vector<tova_pix> gMade;

char* CoreCopy(const std::string& bytes)
{
    // The core frees the block the host gives.
    auto* block = static_cast<char*>(tova_std_memory_alloc(int32_t(bytes.size() + 1)));
    std::memcpy(block, bytes.data(), bytes.size());
    block[bytes.size()] = 0;
    return block;
}
void* MakeControl(void*, const TPWSControlDesc* spec, int32_t)
{
    gMade.push_back(spec->fPix);
    return reinterpret_cast<void*>(uintptr_t(gMade.size()));
}
int32_t SetControl(void*, TPWSAttribute*) { return 1; }
int32_t GetControl(void* control, TPWSAttribute* value)
{
    const bool file = control == reinterpret_cast<void*>(uintptr_t(1));
    switch (value->fCode) {
    case PWS_ATTR_VALUE:
        TPWSAttribute_SetText(value, CoreCopy(!file ? "" : !gFile.shown.empty() ? gFile.shown
                                                                              : gFile.path.substr(gFile.path.rfind('/') + 1)));
        return 1;
    case PWS_ATTR_PATH:
        if (!file) return 0;
        TPWSAttribute_SetText(value, CoreCopy(gFile.path));
        return 1;
    case PWS_ATTR_SECOND_TEXT:
        if (!file || gFile.type.empty()) return 0;
        TPWSAttribute_SetText(value, CoreCopy(gFile.type));
        return 1;
    case PWS_ATTR_FILE_DATA:
        ++gFile.dataAsked;
        if (!file || !gFile.answered) return 0;
        TPWSAttribute_SetText(value, CoreCopy(gFile.data));
        value->fValue[1] = int32_t(gFile.data.size());
        return 1;
    case PWS_ATTR_MEASURE: value->fValue[1] = 40; value->fValue[2] = 18; return 1;
    default: return 0;
    }
}
void DropControl(void*, void*, int32_t) {}

// A file of the temporary folder holding the bytes, gone with the test.
class FileOnDisk {
public:
    explicit FileOnDisk(const std::string& bytes)
    {
        char name[] = "/tmp/formfileXXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        fPath = name;
    }
    ~FileOnDisk() { std::remove(fPath.c_str()); }
    const std::string& Path() const { return fPath; }
    std::string Name() const { return fPath.substr(fPath.rfind('/') + 1); }

private:
    std::string fPath;
};

class FormFileTest : public ServedPageTest {
protected:
    // The form page sent multipart (at /multi) and URL-encoded (at /url),
    // with `head` and the fields before its button, and the page it goes to.
    static TovaTestPageServer::Pages FormPages(const std::string& head, const std::string& fields)
    {
        auto page = [&](const char* encoding) {
            return "<html><head>" + head + "</head><body><form action=/sent method=post enctype=\"" + encoding +
                   "\">" + fields + "<input type=submit name=go value=send></form></body></html>";
        };
        return {{"/multi", page("multipart/form-data")},
                {"/url", page("application/x-www-form-urlencoded")},
                {"/sent", "<html><body>sent</body></html>"}};
    }
    // The page shown with the file control as the user left it, and its
    // form sent by its button: what the server got after it (empty when
    // nothing came, or the page did not show).
    std::vector<std::string> ShowAndSend(TovaTestPageServer& server, const char* path, const FileControl& control)
    {
        gMade.clear();
        gFile = control;
        if (!Show(server, path) || gMade.size() != 2u) {
            ADD_FAILURE() << "the page with the file control and the button did not show";
            return {};
        }
        const size_t before = server.Requests().size();
        TPageDepot_SubmitFormToPane(Depot(), PageForm(), gMade[1], tova_false, 0, 0, tova_false, nullptr);
        RunUntilRequests(server, before + 1);
        const std::vector<std::string> requests = server.Requests();
        return {requests.begin() + std::ptrdiff_t(before), requests.end()};
    }
    // The host's controls are the stand-ins above.
    DisplayWords StandInControls()
    {
        return DisplayWords(&fBrowser, {{kAWSSlot_CreateControl, reinterpret_cast<void*>(MakeControl)},
                                        {kAWSSlot_SetControlProperty, reinterpret_cast<void*>(SetControl)},
                                        {kAWSSlot_GetControlProperty, reinterpret_cast<void*>(GetControl)},
                                        {kAWSSlot_DestroyControl, reinterpret_cast<void*>(DropControl)}});
    }
};

// Multipart: the part carries the control's bytes (a NUL among them) under
// the file's name and the control's type, though a file with other bytes
// lies at the path the control shows; a control that gives no bytes sends
// nothing at all. URL-encoded: the file's name alone, the control unasked.
TEST_F(FormFileTest, TheFilePartCarriesTheBytesTheControlGave)
{
    TovaTestPageServer server(FormPages("", "<input type=file name=up><input type=hidden name=h value=1>"));
    const DisplayWords display = StandInControls();
    // A file the page would like read: it must never be opened for the part.
    FileOnDisk on_disk("ON DISK, NOT GIVEN");
    const std::string given = std::string("GIVEN\0BYTES", 11);
    struct Row {
        const char* name;
        const char* path;
        bool answered;
        const char* type;
        std::string part;  // what the body must hold; empty: no request
        int32_t asked;
        bool empty = false;  // the control gives no bytes of a file it has
        bool none = false;   // no file was chosen
    } rows[] = {
        {"the control's bytes and type", "/multi", true, "image/gif",
         "name=\"up\"; filename=\"" + on_disk.Name() + "\"\r\nContent-Type: image/gif\r\n\r\n" + given + "\r\n", 1},
        {"no type from the control", "/multi", true, "",
         "Content-Type: application/octet-stream\r\n\r\n" + given + "\r\n", 1},
        {"an empty file", "/multi", true, "", "Content-Type: application/octet-stream\r\n\r\n\r\n", 1, true},
        // A control that keeps no bytes at all, the field left empty.
        {"no file chosen", "/multi", false, "",
         "name=\"up\"; filename=\"\"\r\nContent-Type: application/octet-stream\r\n\r\n\r\n", 1, true, true},
        {"no bytes from the control", "/multi", false, "", "", 1},
        {"url-encoded", "/url", true, "", "up=" + on_disk.Name() + "&h=1&go=send", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> requests =
            ShowAndSend(server, row.path,
                        FileControl{row.none ? "" : on_disk.Path(), row.empty ? "" : given, row.answered, row.type});
        EXPECT_EQ(gFile.dataAsked, row.asked);
        if (row.part.empty()) {
            EXPECT_TRUE(requests.empty()) << "a control that gives no bytes stops the submission";
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        const std::string& sent = requests.back();
        EXPECT_EQ(sent.rfind("POST /sent ", 0), 0u) << sent;
        EXPECT_NE(sent.find(row.part), std::string::npos) << sent;
        EXPECT_EQ(sent.find("ON DISK"), std::string::npos) << "the file at the path was read";
    }
}

// A control that shows the whole path of the chosen file: the form sends
// the file's own name, without the folders; in a Shift_JIS page a
// character whose trail byte is a backslash stays whole.
TEST_F(FormFileTest, TheFormSendsTheFilesNameWithoutItsFolders)
{
    TovaTestPageServer server(
        FormPages("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">", "<input type=file name=up>"));
    const DisplayWords display = StandInControls();
    const struct {
        const char* name;
        const char* path;
        std::string shown;
        std::string part;  // what the body holds
    } rows[] = {
        {"a path of slashes", "/multi", "/home/user/pics/cat.gif", "; filename=\"cat.gif\"\r\n"},
        {"a path of backslashes", "/multi", "C:\\My Pictures\\cat.gif", "; filename=\"cat.gif\"\r\n"},
        {"a trail byte that is a backslash", "/multi", "C:\\pics\\\x95\x5c.txt", "; filename=\"\x95\x5c.txt\"\r\n"},
        {"url-encoded", "/url", "/home/user/cat.gif", "up=cat.gif&go=send"},
        {"no file chosen", "/url", "", "up=&go=send"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FileControl control{row.shown.empty() ? "" : "/tmp/none", "bytes", true, ""};
        control.shown = row.shown;
        const std::vector<std::string> requests = ShowAndSend(server, row.path, control);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_NE(requests.back().find(row.part), std::string::npos) << requests.back();
    }
}

}  // namespace
