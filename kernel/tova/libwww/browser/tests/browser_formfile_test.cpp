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
        TPWSAttribute_SetText(value, CoreCopy(file ? gFile.path.substr(gFile.path.rfind('/') + 1) : ""));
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

class FormFileTest : public ServedPageTest {};

// Multipart: the part carries the control's bytes (a NUL among them) under
// the file's name and the control's type, though a file with other bytes
// lies at the path the control shows; a control that gives no bytes sends
// nothing at all. URL-encoded: the file's name alone, the control unasked.
TEST_F(FormFileTest, TheFilePartCarriesTheBytesTheControlGave)
{
    const std::string form = "<html><body><form action=/sent method=post enctype=\"%s\">"
                             "<input type=file name=up><input type=hidden name=h value=1>"
                             "<input type=submit name=go value=send></form></body></html>";
    auto page = [&](const char* encoding) {
        std::string text = form;
        text.replace(text.find("%s"), 2, encoding);
        return text;
    };
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/multi", page("multipart/form-data")},
                                                        {"/url", page("application/x-www-form-urlencoded")},
                                                        {"/sent", "<html><body>sent</body></html>"}});
    DisplayWords display(&fBrowser, {{kAWSSlot_CreateControl, reinterpret_cast<void*>(MakeControl)},
                                     {kAWSSlot_SetControlProperty, reinterpret_cast<void*>(SetControl)},
                                     {kAWSSlot_GetControlProperty, reinterpret_cast<void*>(GetControl)},
                                     {kAWSSlot_DestroyControl, reinterpret_cast<void*>(DropControl)}});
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
    } rows[] = {
        {"the control's bytes and type", "/multi", true, "image/gif",
         "name=\"up\"; filename=\"" + on_disk.Name() + "\"\r\nContent-Type: image/gif\r\n\r\n" + given + "\r\n", 1},
        {"no type from the control", "/multi", true, "",
         "Content-Type: application/octet-stream\r\n\r\n" + given + "\r\n", 1},
        {"an empty file", "/multi", true, "", "Content-Type: application/octet-stream\r\n\r\n\r\n", 1, true},
        {"no bytes from the control", "/multi", false, "", "", 1},
        {"url-encoded", "/url", true, "", "up=" + on_disk.Name() + "&h=1&go=send", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gMade.clear();
        gFile = FileControl{on_disk.Path(), row.empty ? "" : given, row.answered, row.type};
        ASSERT_TRUE(Show(server, row.path));
        ASSERT_EQ(gMade.size(), 2u) << "the file control and the button";
        const size_t before = server.Requests().size();
        TPageDepot_SubmitFormToPane(Depot(), PageForm(), gMade[1], tova_false, 0, 0, tova_false, nullptr);
        RunUntilRequests(server, before + 1);
        const std::vector<std::string> requests = server.Requests();
        EXPECT_EQ(gFile.dataAsked, row.asked);
        if (row.part.empty()) {
            EXPECT_EQ(requests.size(), before) << "a control that gives no bytes stops the submission";
            continue;
        }
        ASSERT_EQ(requests.size(), before + 1);
        const std::string& sent = requests.back();
        EXPECT_EQ(sent.rfind("POST /sent ", 0), 0u) << sent;
        EXPECT_NE(sent.find(row.part), std::string::npos) << sent;
        EXPECT_EQ(sent.find("ON DISK"), std::string::npos) << "the file at the path was read";
    }
}

}  // namespace
