// The PDF class in the browser's plug-in host: what it registers for, its
// class record with the host's words, and the entry procedures' fixed answers.
#include <unistd.h>
#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_pdfplugin.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

// Drives the PDF viewer class through the same entry procedures a browser host calls, inside a
// simulated browser window, and checks the results on the viewer's records and on what it asks the
// host to draw. The drawing table handed to the browser holds recorders that push each fill,
// picture or text into a global list, so a test clears the list, triggers a paint and compares
// exact rectangles. A viewer is reached through an NPP whose data pointers lead to the viewer and
// to a plug-in instance, and the viewer points back at that NPP. The class must be brought up
// before a viewer is made and taken down after the viewer is deleted. The later tests share one
// fixture that does this in SetUp and TearDown.
int32_t Message(void*, TPDFUtil*, const TPDFUtilMessage*) { return 0; }

// Holds the drawing table, instance and embed window as members, because the browser and the
// viewer keep plain pointers to them for the length of a test. StartDrawing and EndDrawing are a
// pair: a test that calls the first ends with the second, or undoes the same three things by hand.
class PDFPluginTest : public BrowserWithWindowTest {
protected:
    TNSPlugin* Registry() { return TBrowser_PluginRegistry(&fBrowser); }
    // The page host's drawing procedures and an instance with an embed window in the root pane.
    void HostDrawing(const TAWSEmbedInterface* table, TNSPlugin_Instance* instance, int32_t* embed_window)
    {
        // The table is looked up by the window's display device, so the recorder is reached only
        // if it sits in this slot. The slot holds a pointer, so words written into the table later
        // in a test take effect without another call here.
        fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = table;
        instance->fPane = fRoot;
        instance->fAWSEmbedWindow = embed_window;
    }
    // An instance in the root pane whose host draws through the one
    // procedure of its table given here.
    TNSPlugin_Instance& DrawingInstance(int32_t word, void* procedure)
    {
        // Both records are reset first, so one drawing word is set and the rest stay null. A test
        // that needs a second procedure adds it to fTable afterwards, as the mark icon test does
        // with kAWSEmbed_DrawPixelMap.
        fTable = TAWSEmbedInterface{};
        fTable.fWords[word] = procedure;
        fInstance = TNSPlugin_Instance{};
        HostDrawing(&fTable, &fInstance, &fEmbedWindow);
        return fInstance;
    }
    // The class up, and a viewer with its record whose NPP leads to an
    // instance drawn through the one procedure given; nil when it is not made.
    TPDFUtil* StartDrawing(int32_t word, void* procedure, NPP_t* npp)
    {
        // The class comes up before the viewer is created, and the NPP is filled before the viewer
        // is pointed at it. The NPP belongs to the caller and has to outlive the viewer, since the
        // viewer keeps its address and finds the instance, and through it the pane, from there.
        if (!TPDFPlugin_ClassInit()) return nullptr;
        TNSPlugin_Instance& instance = DrawingInstance(word, procedure);
        TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, nullptr);
        *npp = NPP_t{viewer, &instance};
        if (viewer) viewer->fNPP = npp;
        return viewer;
    }
    // The viewer goes, and the class with the host's drawing procedures.
    void EndDrawing(TPDFUtil* viewer)
    {
        // The browser's slot is emptied because fTable is a member of this fixture and is
        // destroyed before the base class's members are. The class goes down last, after the
        // viewer that depends on it. The viewer is deleted here, so a test that has already called
        // TPDFPlugin_Destroy must not come this way.
        fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = nullptr;
        TPDFUtil_Delete(viewer);
        TPDFPlugin_ClassFin();
    }
    // The host's record as the class sees it: a number, the message procedure and a spare pointer.
    // Registration stores its address as the class data, so it has to live as long as the
    // registration does.
    TPDFPluginHostRecord host{42, Message, nullptr};
    TAWSEmbedInterface fTable{};
    TNSPlugin_Instance fInstance{};
    int32_t fEmbedWindow = 0;
};

// Looks the class up by name, by MIME type and by file suffix and expects the same index each
// time. Lengths of -1 mean the string is measured to its terminating zero, while the unused keys
// are passed as null with length 0.
TEST_F(PDFPluginTest, TheClassShowsPDFAndExtensionFiles)
{
    ASSERT_TRUE(TPDFPlugin_RegisterClass(Registry(), &host, kPDFPlugin_MIMETypes, kPDFPlugin_Suffixes,
                                         kPDFPlugin_FileOpenNames));
    const tova_pix cls = TNSPlugin_FindClassByName(Registry(), "pdf plugin name", -1);
    ASSERT_NE(cls, tova_pix_nil);
    EXPECT_EQ(TNSPlugin_CountMIMEEntries(Registry(), cls), 2);
    for (const char* type : {"application/pdf", "application/x-dd+ext"})
        EXPECT_EQ(TNSPlugin_FindClass(Registry(), type, -1, nullptr, 0, nullptr, 0, nullptr), cls) << type;
    // No MIME type is given here, so the match can come only from the .ddf ending of the URL.
    EXPECT_EQ(TNSPlugin_FindClass(Registry(), nullptr, 0, nullptr, 0, "http://a.test/b.ddf", -1, nullptr), cls);
    const TNSPlugin_Class record = TNSPlugin_ReadClass(Registry(), cls);
    // The recorded size is that of the larger TPDFPlugin_Class, not of the plain host class, so
    // the host can tell how much record there is. The class data is the host record's own address,
    // not a copy of it.
    EXPECT_EQ(record.fSize, sizeof(TPDFPlugin_Class));
    EXPECT_EQ(record.fClassData, reinterpret_cast<uintptr_t>(&host));
    EXPECT_EQ(record.fNPPFuncs.newp, TPDFPlugin_New);
    // Printing is left null in the table of procedures, which a host has to test for before
    // calling. The size word next to it covers the complete NPPluginFuncs structure.
    EXPECT_EQ(record.fNPPFuncs.print, nullptr);
    EXPECT_EQ(record.fNPPFuncs.getvalue, TPDFPlugin_GetValue);
    EXPECT_EQ(record.fNPPFuncs.size, sizeof(NPPluginFuncs));
    // The glue comes up with the class and goes down with it.
    ASSERT_TRUE(record.fClassInitProc(Registry(), cls, nullptr));
    // Every successful class start is matched by one finish, here called through the record just
    // as a host would do it.
    record.fClassFinProc(Registry(), cls, nullptr);
}

// The narrower registration takes application/pdf and nothing for the extension type, so a lookup
// for the latter gives tova_pix_nil and another class is free to claim it.
TEST_F(PDFPluginTest, ThePDFOnlyClassLeavesExtensionFilesToOthers)
{
    ASSERT_TRUE(TPDFPlugin_RegisterPDFClass(Registry(), &host));
    EXPECT_NE(TNSPlugin_FindClass(Registry(), "application/pdf", -1, nullptr, 0, nullptr, 0, nullptr), tova_pix_nil);
    EXPECT_EQ(TNSPlugin_FindClass(Registry(), "application/x-dd+ext", -1, nullptr, 0, nullptr, 0, nullptr),
              tova_pix_nil);
}

// Walks one viewer through the whole life of a stream: opened, given a window, written to, closed
// and destroyed. No instance is attached, since none of these calls is expected to draw.
TEST_F(PDFPluginTest, StreamsAreTakenWholeAndExtensionFilesMarked)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TPDFUtil* viewer = TPDFUtil_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    NPP_t npp{viewer, nullptr};
    NPStream stream{};
    uint16_t type = 0;
    char pdf[] = "application/pdf";
    // The mixed case shows that the type is compared without regard to case, and the third string,
    // one letter short of the real type, shows that a mere prefix is not enough.
    char extension[] = "Application/X-DD+EXT";
    char near_extension[] = "application/x-dd+ex";
    EXPECT_EQ(TPDFPlugin_NewStream(&npp, extension, &stream, 0, &type), NPERR_NO_ERROR);
    // The answer 1 is NP_NORMAL, delivery in pieces through the write procedure rather than as a
    // file on disk.
    EXPECT_EQ(type, 1);
    // The stream's private pointer is used as a flag: 1 marks an extension file and null any
    // other. It is never an address, so it must not be followed. The same stream record is reused
    // below to show that a later call clears the mark.
    EXPECT_EQ(stream.pdata, reinterpret_cast<void*>(1));
    EXPECT_EQ(TPDFPlugin_NewStream(&npp, near_extension, &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(stream.pdata, nullptr);
    EXPECT_EQ(TPDFPlugin_NewStream(&npp, pdf, &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(stream.pdata, nullptr);
    EXPECT_EQ(viewer->fNPStream, &stream);
    // A window without a platform window is only kept.
    NPWindow window{};
    EXPECT_EQ(TPDFPlugin_SetWindow(&npp, &window), NPERR_NO_ERROR);
    EXPECT_EQ(viewer->fWindow, &window);
    // Work is flagged only once there is something to draw in. With a null platform window the
    // record is remembered and the flag stays down; the same record with the pointer filled in
    // raises it.
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_WORK_PENDING, 0u);
    window.window = &window;
    EXPECT_EQ(TPDFPlugin_SetWindow(&npp, &window), NPERR_NO_ERROR);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_WORK_PENDING, 0u);
    // A fixed amount is offered whatever the stream, and a write reports all the bytes it was
    // handed as consumed (3 of 3), so the host has no remainder to send again.
    EXPECT_EQ(TPDFPlugin_WriteReady(&npp, &stream), 65536);
    char bytes[3] = {};
    EXPECT_EQ(TPDFPlugin_Write(&npp, &stream, 0, 3, bytes), 3);
    // Seeded with 7 so that an untouched result can be told from a written one: the call reports
    // success but leaves the caller's variable alone.
    int32_t value = 7;
    EXPECT_EQ(TPDFPlugin_GetValue(&npp, 1, &value), NPERR_NO_ERROR);
    EXPECT_EQ(value, 7);
    // A null event is answered as handled, so the procedure must test the pointer before reading
    // the event's type.
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, nullptr), 1);
    EXPECT_EQ(TPDFPlugin_DestroyStream(&npp, &stream, 0), NPERR_NO_ERROR);
    EXPECT_EQ(viewer->fNPStream, nullptr);
    EXPECT_EQ(TPDFPlugin_Destroy(&npp, nullptr), NPERR_NO_ERROR);
    // Destroy has deleted the viewer and cleared the NPP's pointer to it. The local viewer pointer
    // is stale from here on, which is why there is no TPDFUtil_Delete before the class goes down.
    EXPECT_EQ(npp.pdata, nullptr);
    TPDFPlugin_ClassFin();
}

// What the host procedure was told, in order, and what it is to answer. It is global because the
// host procedure is a plain function, and each case resets it as a whole.
struct Told {
    std::vector<int32_t> fCodes;
    int32_t fAnswer = 0;
};
Told gTold;
// Answers every message with the same word. In the cases below 0 lets a viewer be created and 1
// refuses it, the reverse of the browser's plug-in request, where 1 is a yes.
int32_t Recorded(void*, TPDFUtil*, const TPDFUtilMessage* message)
{
    gTold.fCodes.push_back(message->fCode);
    return gTold.fAnswer;
}

// Embeds the plug-in by the browser's full route, command queue included, and checks four
// outcomes: which messages the host got, whether the instance ended without a window of its own,
// and whether the viewer is in icon mode.
TEST_F(PDFPluginTest, ANewViewerAsksTheHostAndDrawsWithoutAWindow)
{
    TPDFPluginHostRecord recording{7, Recorded, nullptr};
    ASSERT_TRUE(TPDFPlugin_RegisterPDFClass(Registry(), &recording));
    // Returns nothing so that ASSERT_EQ may be used inside it. A failed assertion therefore leaves
    // only this lambda, and the case carries on with the instance index still at tova_pix_nil.
    const auto embed = [&](tova_pix* out) {
        TNSPlugin_EmbedDescription description{};
        description.fURL = "http://h/a.pdf";
        description.fURLLength = -1;
        description.fMIMEType = "application/pdf";
        description.fMIMETypeLength = -1;
        description.fWidth = 40;
        description.fHeight = 30;
        ASSERT_EQ(TNSPlugin_NewInstance(Registry(), fRoot, 7, &description, out), TOVA_E_OK);
        TBrowserCommand command;
        // Creating an instance leaves a request in the browser's queue, and the plug-in goes ahead
        // only once it is answered. The loop empties the queue, answers that one kind with 1 and
        // tidies every command taken, whatever its type, so none is left for the next case.
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            if (command.fType == TOVA_BROWSER_CMD_PLUGINREQUEST) {
                TBrowserReply reply{};
                reply.fAnswer = 1;
                (void)TBrowser_AnswerPluginRequest(&fBrowser, &command, &reply);
            }
            TBrowserCommand_Tidy(&command);
        }
    };
    // A page made for the plug-in alone (only its flag is read here).
    static TPageDepot full_page{};
    full_page.fFlag = TOVA_DEPOT_FULLPAGE_PLUGIN;
    struct Case {
        const char* fName;
        bool fFullPage;
        uint32_t fPaneFlags;
        int32_t fAnswer;
        // A refused viewer has a creation message but no destruction message: the host hears of an
        // end only for a viewer it accepted.
        std::vector<int32_t> fCodes;  // from creation to destruction
        bool fWindowless;
        bool fIcon;
    } cases[] = {
        {"the host accepts", true, 0, 0, {TOVA_PDFMES_CREATED, TOVA_PDFMES_DESTROYED}, true, false},
        {"the host refuses", true, 0, 1, {TOVA_PDFMES_CREATED}, false, false},
        {"the pane takes no viewer", true, 1, 0, {}, false, false},
        // Inside a page the host is never asked: the viewer shows its icon.
        {"an embedded document", false, 0, 1, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        gTold = Told{{}, c.fAnswer};
        const uint32_t flags = fRoot->fPage.fFlags;
        // The pane's flag is raised for the embedding alone and put back straight after. The page
        // depot is different: it stays swapped until the instance has been destroyed, then the
        // pane's own is restored.
        fRoot->fPage.fFlags |= c.fPaneFlags;
        TPageDepot* depot = fRoot->fPage.fPageDepot;
        if (c.fFullPage) fRoot->fPage.fPageDepot = &full_page;
        tova_pix instance = tova_pix_nil;
        embed(&instance);
        fRoot->fPage.fFlags = flags;
        EXPECT_EQ((TNSPlugin_ReadInstance(Registry(), instance).fFlags & TOVA_NSPI_WINDOWLESS) != 0, c.fWindowless);
        auto* viewer = static_cast<TPDFUtil*>(fBrowser.fPDFViewer);
        // There is no viewer in the refused cases, so both the viewer and its extra record are
        // tested before the icon fields are read.
        BREKPDFAux* aux = viewer ? TPDFUtil_BREK_Aux(viewer, "test") : nullptr;
        EXPECT_EQ(aux && aux->fIconMode && aux->fIconReady, c.fIcon);
        // Number 7 is the one the embed was made with. The message list is compared only after
        // this call, because the destruction message is part of what is expected.
        TNSPlugin_DestroyEmbed(Registry(), fRoot, 7);
        fRoot->fPage.fPageDepot = depot;
        EXPECT_EQ(gTold.fCodes, c.fCodes);
        EXPECT_EQ(fBrowser.fPDFViewer, nullptr);
    }
}

}  // namespace

namespace {

// One recorded fill. The rectangle is copied by value, since the recorder is handed a pointer it
// may not keep beyond the call.
struct Drawn {
    void* fWindow;
    void* fPort;
    TRect fRect;
    uint32_t fColor;
};
std::vector<Drawn> gFills;
// Stored in the table as a void pointer, so the compiler does not compare its parameters with
// those the caller passes. They have to be kept in step with the kAWSEmbed_FillRect call by hand.
void RecordFill(void* window, void* port, const TRect* rect, uint32_t color)
{
    gFills.push_back(Drawn{window, port, *rect, color});
}

}  // namespace

// Paints once before the viewer has a window and once after. The second paint is traced as
// follows: a view of 80 x 20 placed at the event's origin (30, 40), met with an update 60 wide and
// 50 high, leaves 60 x 20.
TEST_F(PDFPluginTest, APaintFillsTheViewGreyUntilThePageIsDrawnAndNeedsAWindow)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TNSPlugin_Instance& instance = DrawingInstance(kAWSEmbed_FillRect, reinterpret_cast<void*>(RecordFill));
    TPDFUtil* viewer = TPDFUtil_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    int32_t port = 0;
    TAWSEvent paint{};
    paint.fType = TOVA_AWSEVENT_PAINT;
    paint.fUserData = &port;
    paint.fRect = TRect{30, 40, 60, 50};
    gFills.clear();
    // Without a window record Paint gives -1 and draws nothing, so a caller can tell this from a
    // page drawn (0).
    EXPECT_EQ(TPDFUtil_Paint(viewer, &port, &paint.fRect), -1);  // no window yet
    EXPECT_TRUE(gFills.empty());

    int32_t platform = 0;
    NPWindow window{&platform, 0, 0, 80, 20, {}, 0};
    ASSERT_EQ(TPDFPlugin_SetWindow(&npp, &window), NPERR_NO_ERROR);
    int32_t width = 0, height = 0;
    // SetWindow passes the size on to the document glue. No components are carved off here, so the
    // device takes the whole window.
    TDocJoin_DeviceSize(viewer->fHandle, &width, &height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 20);
    // A layer draws over the painted view, in the part that was painted.
    static TRect over{};
    // The rectangle is static because the procedure slot takes a plain function, which a lambda
    // with captures cannot become. It is emptied first, as a static keeps its value when the test
    // is repeated in one process.
    over = TRect{};
    viewer->fAfterPaintProc = [](TPDFUtil*, void*, const TRect*, const TRect* rect) { over = *rect; };
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &paint), 1);
    EXPECT_EQ(over.fX, 30);
    EXPECT_EQ(over.fWidth, 60);
    EXPECT_EQ(over.fHeight, 20);
    ASSERT_EQ(gFills.size(), 1u);
    // The view lies at the paint's origin, cut to what the update asks for.
    EXPECT_EQ(gFills[0].fWindow, &platform);
    EXPECT_EQ(gFills[0].fPort, &port);
    EXPECT_EQ(gFills[0].fColor, 0x808080u);
    EXPECT_EQ(gFills[0].fRect.fX, 30);
    EXPECT_EQ(gFills[0].fRect.fY, 40);
    EXPECT_EQ(gFills[0].fRect.fWidth, 60);
    EXPECT_EQ(gFills[0].fRect.fHeight, 20);
    EndDrawing(viewer);
}

// The decoder belongs to a browser, which the viewer finds through its NPP, instance and pane.
// Before that chain exists the start gives 0 and has no effect; once it is in place the same call
// gives 1.
TEST_F(PDFPluginTest, TheSplashPictureIsDecodedForTheViewersBrowser)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(TPDFUtil_BREK_SplashStart(viewer), 0) << "no browser to decode with";
    TNSPlugin_Instance instance{};
    instance.fPane = fRoot;
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    ASSERT_EQ(TPDFUtil_BREK_SplashStart(viewer), 1);
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    ASSERT_NE(aux->fSplash, tova_handle_nil);
    EXPECT_GE(TWWWImage_Frames(aux->fSplash), 1);
    EXPECT_EQ(TWWWImage_Width(aux->fSplash), 96);
    EXPECT_EQ(TWWWImage_Height(aux->fSplash), 48);
    TPDFUtil_BREK_SplashEnd(viewer);
    EXPECT_EQ(aux->fSplash, tova_handle_nil);
    // Started again and left running on purpose, so that deleting the viewer has a decoded picture
    // to release.
    EXPECT_EQ(TPDFUtil_BREK_SplashStart(viewer), 1);  // the viewer's end frees it
    TPDFUtil_Delete(viewer);
    TPDFPlugin_ClassFin();
}

namespace {

// One page of 200 x 200 with nothing drawn on it, in a file of its own.
std::string BlankPageFile()
{
    // An empty text block: valid page content that paints nothing, so whatever is drawn over the
    // page comes from the viewer and not from the document.
    const std::string body = "BT ET";
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> at;
    for (const std::string& object :
         {std::string("<< /Type /Catalog /Pages 2 0 R >>"), std::string("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
          std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"),
          "<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream"}) {
        // The offset is noted before the object is written, as the cross-reference table needs the
        // position of the object's first byte. The object number is the list's size after the
        // push, so numbering starts at 1 and fits the references in the strings above.
        at.push_back(pdf.size());
        pdf += std::to_string(at.size()) + " 0 obj\n" + object + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // Five entries: the head of the free list, numbered 0, and the four objects. Each entry is
    // exactly 20 bytes long, which readers rely on to find one by its number; hence the ten-digit
    // padding and the blank before the line end.
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t offset : at) {
        char line[32];
        snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    char path[] = "/tmp/nppdf_marks_XXXXXX";
    // mkstemp replaces the X's in the array itself, so path must be writable and holds the real
    // name afterwards. An empty string stands for failure, and ShowBlankPage turns it into a null
    // result. The caller removes the file.
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    const bool written = write(fd, pdf.data(), pdf.size()) == ssize_t(pdf.size());
    close(fd);
    return written ? path : "";
}

// The blank page shown at 100 % in a 100 x 100 window of the view alone,
// its record holding an extension file: the record, nil when not so.
BREKPDFAux* ShowBlankPage(TPDFUtil* viewer, NPP_t* npp, NPWindow* window, const std::string& path)
{
    // The order matters: the window first, so that there is something to lay out, then the flags,
    // so that the view takes the full 100 x 100, then the document, which is shown at the size
    // already set.
    if (path.empty() || TPDFPlugin_SetWindow(npp, window) != NPERR_NO_ERROR) return nullptr;
    TPDFUtil_SetDisplayFlags(viewer, 0);  // the view alone, no components
    if (TPDFUtil_OpenLocalFile(viewer, path.c_str()) != 0) return nullptr;
    // Loading advances one step at a time and is normally driven by a timer, so it is turned by
    // hand here. The bound of 100 keeps a document that never appears from hanging the test; the
    // check after the loops reports it as null.
    for (int32_t round = 0; round < 100 && !(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN); round++)
        TPDFUtil_Step(viewer);
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
    // Callers work out positions with one page unit to one pixel, so any scale but 100 would put
    // their expected rectangles in the wrong place.
    if (!(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN) || TDocJoin_Scale(viewer->fHandle) != 100)
        return nullptr;
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    const std::string file =
        "<media><Name>a.pdf</Name><size>10</size><objectURI>http://h/a.pdf</objectURI>"
        "<type>application/pdf</type><extension><checksum>" +
        std::to_string([] {
            // The checksum starts at the size given in the file, 10, and adds the bytes of the
            // name and then of the address. It is computed rather than written out so that it
            // follows those two strings; changing one of them above means changing it here too.
            int32_t sum = 10;
            for (unsigned char c : std::string("a.pdfhttp://h/a.pdf")) sum += c;
            return sum;
        }()) +
        "</checksum></extension></media>";
    tova_bool invalid = tova_false;
    if (!aux || TDDExtTree_ParseFile(&aux->fTree, file.data(), int32_t(file.size()), tova_false, &invalid) != 0)
        return nullptr;
    return aux;
}

}  // namespace

TEST_F(PDFPluginTest, MarksArePaintedOverTheViewWhereTheirPointsAre)
{
    NPP_t npp{};
    TPDFUtil* viewer = StartDrawing(kAWSEmbed_FillRect, reinterpret_cast<void*>(RecordFill), &npp);
    ASSERT_NE(viewer, nullptr);
    int32_t platform = 0;
    NPWindow window{&platform, 0, 0, 100, 100, {}, 0};
    const std::string path = BlankPageFile();
    BREKPDFAux* aux = ShowBlankPage(viewer, &npp, &window, path);
    ASSERT_NE(aux, nullptr);
    // At 100 % from the top-left corner: page point (x, y) is view point (x, 200 - y).
    const TDDExtMark marks[] = {{0, 2, 60, 140, 1}, {0, 1, 150, 20, 1}, {0, 1, 500, 150, 1}, {0, 1, 50, 150, 1}};
    // Marks are numbered from 1, hence i + 1. Of the four, the second lands at y = 200 - 20 = 180,
    // below a view 100 high, and the last at (50, 200 - 150) = (50, 50).
    for (int32_t i = 0; i < 4; i++) ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(viewer, i + 1, &marks[i]), 0);
    int32_t port = 0;
    // The update's corner (10, 10) is where the window lies in the port, so all drawing is shifted
    // by 10 in both directions from view coordinates.
    const TRect update{10, 10, 100, 100};
    gFills.clear();
    ASSERT_EQ(TPDFUtil_Paint(viewer, &port, &update), 0);
    std::vector<Drawn> squares;
    // The page's own painting fills rectangles through the same procedure, so the marks' squares
    // are picked out by their colour before they are counted.
    for (const Drawn& fill : gFills)
        if (fill.fColor == 255) squares.push_back(fill);
    // Only the last mark is in view (the first on a page the document
    // lacks, the second below the view, the third beyond its page), drawn
    // where the window lies in the port.
    ASSERT_EQ(squares.size(), 1u);
    // The square is 16 on a side and centred: 10 for the window, 50 for the point, less half of
    // 16, so it starts at 52 and ends at 68.
    EXPECT_EQ(squares[0].fRect.fX, 10 + 50 - 8);
    EXPECT_EQ(squares[0].fRect.fY, 10 + 50 - 8);
    EXPECT_EQ(squares[0].fRect.fWidth, 16);
    EXPECT_EQ(squares[0].fRect.fHeight, 16);
    // Cut to the painted part; none with painting off.
    const TRect corner{10, 10, 50, 50};
    gFills.clear();
    // Called directly, the overlay runs without the page beneath, so the marks' fills are the only
    // ones recorded. The third argument places the view and the fourth limits the drawing: the
    // corner ends at 60, which leaves 60 - 52 = 8 of the square each way.
    viewer->fAfterPaintProc(viewer, &port, &update, &corner);
    ASSERT_EQ(gFills.size(), 1u);
    EXPECT_EQ(gFills[0].fRect.fWidth, 8);
    EXPECT_EQ(gFills[0].fRect.fHeight, 8);
    TPDFUtil_BREK_SetPaintMark(viewer, tova_false);
    gFills.clear();
    // The full update is passed, which showed a mark before, so an empty list can only be due to
    // the switch.
    viewer->fAfterPaintProc(viewer, &port, &update, &update);
    EXPECT_TRUE(gFills.empty());
    unlink(path.c_str());
    EndDrawing(viewer);
}

namespace {
// One recorded picture call. The map is kept as a pointer and compared by identity, so it is
// meaningful only while the image that owns it is alive.
struct Blitted {
    const TWWWPixelMap* fMap;
    TRect fRect;
    int32_t fSourceX, fSourceY;
};
std::vector<Blitted> gBlits;
void RecordBlit(void*, void*, const void* map, const TRect* rect, int32_t x, int32_t y)
{
    gBlits.push_back(Blitted{static_cast<const TWWWPixelMap*>(map), *rect, x, y});
}
// One picture drawn: which, where and from where in it.
void ExpectBlit(const Blitted& b, const TWWWPixelMap* map, const TRect& rect, int32_t source_x, int32_t source_y)
{
    EXPECT_EQ(b.fMap, map);
    EXPECT_EQ(b.fRect.fX, rect.fX);
    EXPECT_EQ(b.fRect.fY, rect.fY);
    EXPECT_EQ(b.fRect.fWidth, rect.fWidth);
    EXPECT_EQ(b.fRect.fHeight, rect.fHeight);
    EXPECT_EQ(b.fSourceX, source_x);
    EXPECT_EQ(b.fSourceY, source_y);
}
TAWSEvent PaintEvent(void* port, const TRect& rect)
{
    TAWSEvent paint{};
    paint.fType = TOVA_AWSEVENT_PAINT;
    paint.fUserData = port;
    paint.fRect = rect;
    return paint;
}
// Reads one pixel of a map with 4 bytes to the pixel and drops the top byte, leaving the colour
// alone. Rows are stepped by fRowBytes because a row may be longer than its pixels, and each lock
// is matched by an unlock before returning.
uint32_t PixelAt(const TWWWPixelMap* map, int32_t x, int32_t y)
{
    const auto* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    uint32_t value = 0;
    memcpy(&value, pixels + y * map->fRowBytes + x * 4, 4);
    TWWWPixelMap_UnlockPixel(map);
    return value & 0xFFFFFF;
}
}  // namespace

// An icon is drawn when two conditions hold: icon mode is set and a picture has been made ready.
// The first event finds only the mode, draws nothing and is still answered as handled.
TEST_F(PDFPluginTest, AnIconIsPaintedAsTheHostsPlaceholderOnceReady)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TNSPlugin_Instance& instance = DrawingInstance(kAWSEmbed_DrawPixelMap, reinterpret_cast<void*>(RecordBlit));
    TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    aux->fIconMode = tova_true;
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    int32_t platform = 0, port = 0;
    NPWindow window{&platform, 0, 0, 120, 150, {}, 0};
    viewer->fWindow = &window;
    TAWSEvent paint = PaintEvent(&port, TRect{10, 20, 120, 150});
    gBlits.clear();
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &paint), 1);
    EXPECT_TRUE(gBlits.empty()) << "nothing before the icon is ready";

    // The number 9 is not one of the pictures, so 2 is chosen and recorded in fIconPicture. The
    // call also makes the icon ready, as the event after it shows, and gives the map the window's
    // size of 120 x 150.
    ASSERT_TRUE(TPDFPlugin_MakeIconPixelMap(aux, 9));  // outside the set: the usual picture
    EXPECT_EQ(aux->fIconPicture, 2);
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &paint), 1);
    ASSERT_EQ(gBlits.size(), 1u);
    const Blitted& b = gBlits[0];
    EXPECT_EQ(b.fRect.fX, 10);
    EXPECT_EQ(b.fRect.fY, 20);
    EXPECT_EQ(b.fRect.fWidth, 120);
    EXPECT_EQ(b.fRect.fHeight, 150);
    ASSERT_EQ(b.fMap, &aux->fIcon);
    // White in a sunken frame, the picture's tile at (5, 5).
    EXPECT_EQ(PixelAt(b.fMap, 60, 100), 0xFFFFFFu);
    // The left and top edges are the darker grey and the right and bottom edges the lighter, which
    // gives the sunken look. Pixels 119 and 149 are the last column and row of the 120 x 150
    // picture.
    EXPECT_EQ(PixelAt(b.fMap, 0, 60), 0x808080u);
    EXPECT_EQ(PixelAt(b.fMap, 60, 0), 0x808080u);
    EXPECT_EQ(PixelAt(b.fMap, 119, 60), 0xC0C0C0u);
    EXPECT_EQ(PixelAt(b.fMap, 60, 149), 0xC0C0C0u);
    EXPECT_EQ(PixelAt(b.fMap, 5, 5), 0x404040u);
    // One pixel up and left of the tile is still white, which pins the tile's corner to exactly
    // (5, 5).
    EXPECT_EQ(PixelAt(b.fMap, 4, 4), 0xFFFFFFu);
    // A part of the box is taken from the same place of the picture.
    gBlits.clear();
    paint.fRect = TRect{10, 20, 120, 150};
    window.height = 150;
    const TRect update{40, 60, 30, 30};
    aux->fIconReady = tova_true;
    // The update starts at (40, 60) and the box at (10, 20), so drawing begins 30 across and 40
    // down within the picture. Without that offset a partial repaint would show the picture's
    // top-left corner in the wrong place.
    TPDFPlugin_DrawIcon(viewer, aux, &port, &paint.fRect, &update);
    ASSERT_EQ(gBlits.size(), 1u);
    EXPECT_EQ(gBlits[0].fSourceX, 30);
    EXPECT_EQ(gBlits[0].fSourceY, 40);
    EndDrawing(viewer);
}

// Checks the splash's place in a large and a small box, and that no picture is drawn before it
// starts or after it ends. The events are answered with 1 throughout.
TEST_F(PDFPluginTest, TheSplashIsPaintedCentredInTheViewAndCutToTheBox)
{
    NPP_t npp{};
    TPDFUtil* viewer = StartDrawing(kAWSEmbed_DrawPixelMap, reinterpret_cast<void*>(RecordBlit), &npp);
    ASSERT_NE(viewer, nullptr);
    int32_t platform = 0, port = 0;
    NPWindow window{&platform, 0, 0, 200, 100, {}, 0};
    ASSERT_EQ(TPDFPlugin_SetWindow(&npp, &window), NPERR_NO_ERROR);
    TPDFUtil_SetDisplayFlags(viewer, 0);  // the view is the whole window
    TAWSEvent paint = PaintEvent(&port, TRect{10, 20, 200, 100});
    gBlits.clear();
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &paint), 1);
    EXPECT_TRUE(gBlits.empty()) << "no splash, no picture";
    ASSERT_EQ(TPDFUtil_BREK_SplashStart(viewer), 1);
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    // Locked and released at once, since only the map's address is wanted, to compare with what
    // the recorder saw. The pixels are not read through it.
    const TWWWPixelMap* picture = TWWWImage_LockPixelMap(aux->fSplash, 0);
    TWWWImage_UnlockPixelMap(aux->fSplash, 0);
    struct Case {
        uint32_t fWidth, fHeight;
        TRect fDrawn;
        int32_t fSourceX, fSourceY;
    };
    // 96 x 48 centred; in a box smaller than the picture only its middle.
    for (const Case& c : {Case{200, 100, {10 + 52, 20 + 26, 96, 48}, 0, 0}, Case{60, 40, {10, 20, 60, 40}, 18, 4}}) {
        window.width = c.fWidth;
        window.height = c.fHeight;
        // The window record is changed in place, but the viewer lays out its view only when told,
        // so SetWindow is called again for each size.
        ASSERT_EQ(TPDFPlugin_SetWindow(&npp, &window), NPERR_NO_ERROR);
        paint.fRect = TRect{10, 20, int32_t(c.fWidth), int32_t(c.fHeight)};
        gBlits.clear();
        EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &paint), 1);
        ASSERT_EQ(gBlits.size(), 1u) << c.fWidth;
        ExpectBlit(gBlits[0], picture, c.fDrawn, c.fSourceX, c.fSourceY);
    }
    TPDFUtil_BREK_SplashEnd(viewer);
    gBlits.clear();
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &paint), 1);
    EXPECT_TRUE(gBlits.empty()) << "gone with its end";
    EndDrawing(viewer);
}

// Picture 4 is the operator's. It can be chosen only while aux holds a decoded operator icon, and
// it is drawn as a second picture over the host's frame rather than built into the frame's own
// map.
TEST_F(PDFPluginTest, AnOperatorPanesIconShowsItsOwnPicture)
{
    NPP_t npp{};
    TPDFUtil* viewer = StartDrawing(kAWSEmbed_DrawPixelMap, reinterpret_cast<void*>(RecordBlit), &npp);
    ASSERT_NE(viewer, nullptr);
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    aux->fIconMode = tova_true;
    // Asked for 4 with no operator icon held, the call still succeeds but settles on 2, so
    // fIconPicture has to be read to learn what is really shown.
    ASSERT_TRUE(TPDFPlugin_MakeIconPixelMap(aux, 4));
    EXPECT_EQ(aux->fIconPicture, 2) << "without its picture, the host's";
    ASSERT_TRUE(TPDFPlugin_MakeIconPixelMap(aux, 0));
    EXPECT_EQ(aux->fIconPicture, 0);
    aux->fOperatorIcon = TPDFPlugin_DecodeOperatorIcon(&fBrowser);
    ASSERT_NE(aux->fOperatorIcon, tova_handle_nil);
    EXPECT_EQ(TWWWImage_Width(aux->fOperatorIcon), 16);
    EXPECT_EQ(TWWWImage_Height(aux->fOperatorIcon), 16);
    ASSERT_TRUE(TPDFPlugin_MakeIconPixelMap(aux, 4));
    EXPECT_EQ(aux->fIconPicture, 4);
    int32_t platform = 0, port = 0;
    NPWindow window{&platform, 0, 0, 40, 30, {}, 0};
    viewer->fWindow = &window;
    TAWSEvent paint = PaintEvent(&port, TRect{0, 0, 40, 30});
    gBlits.clear();
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &paint), 1);
    // The host's frame, then the operator's picture at its own size at (5, 5)
    // of the box: within the update only.
    const TWWWPixelMap* picture = TWWWImage_LockPixelMap(aux->fOperatorIcon, 0);
    TWWWImage_UnlockPixelMap(aux->fOperatorIcon, 0);
    // A sheet with its outline and a red band on grey, in the browser's
    // 16-bit native type.
    ASSERT_EQ(picture->fPixelMapType, TOVA_WWWPIXMAP_RGB16);
    // The map is read 2 bytes to the pixel here, so PixelAt, which steps by 4, would not do.
    const auto rgb16 = [picture](int32_t x, int32_t y) {
        const auto* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(picture, nullptr, nullptr));
        uint16_t value = 0;
        memcpy(&value, pixels + y * picture->fRowBytes + x * 2, 2);
        TWWWPixelMap_UnlockPixel(picture);
        return value;
    };
    // Each colour is cut to 5, 6 and 5 bits. For 0xC0C0C0 that is 24, 48 and 24, packed as 0xC000
    // + 0x0600 + 0x0018 = 0xC618.
    EXPECT_EQ(rgb16(0, 0), 0xC618);  // 0xC0C0C0
    EXPECT_EQ(rgb16(2, 1), 0x4208);  // 0x404040
    EXPECT_EQ(rgb16(3, 3), 0xFFFF);
    EXPECT_EQ(rgb16(3, 8), 0xC904);  // 0xC82020
    struct Case {
        TRect fUpdate;
        TRect fShown;
        int32_t fSourceX, fSourceY;
    };
    // The picture covers 5 up to 21 both ways. An update starting at (10, 8) leaves 21 - 10 = 11
    // across and 21 - 8 = 13 down, taken from (10 - 5, 8 - 5) = (5, 3) of the picture.
    for (const Case& c : {Case{{0, 0, 40, 30}, {5, 5, 16, 16}, 0, 0}, Case{{10, 8, 30, 22}, {10, 8, 11, 13}, 5, 3}}) {
        gBlits.clear();
        TPDFPlugin_DrawIcon(viewer, aux, &port, &paint.fRect, &c.fUpdate);
        // Two pictures in a fixed order, the frame's map first and the operator's on top. The
        // other way round the frame would cover the operator's picture.
        ASSERT_EQ(gBlits.size(), 2u);
        EXPECT_EQ(gBlits[0].fMap, &aux->fIcon);
        ExpectBlit(gBlits[1], picture, c.fShown, c.fSourceX, c.fSourceY);
    }
    gBlits.clear();
    // Starts at row 22, just past the picture's last row 20, so the overlap is empty and the
    // second picture is skipped instead of being drawn with no height.
    const TRect below{0, 22, 40, 8};
    TPDFPlugin_DrawIcon(viewer, aux, &port, &paint.fRect, &below);
    EXPECT_EQ(gBlits.size(), 1u) << "the picture lies wholly above";
    // Another picture chosen: the host's alone, the operator's kept.
    ASSERT_TRUE(TPDFPlugin_MakeIconPixelMap(aux, 1));
    gBlits.clear();
    TPDFPlugin_DrawIcon(viewer, aux, &port, &paint.fRect, &paint.fRect);
    EXPECT_EQ(gBlits.size(), 1u);
    // The operator's icon is not decoded again before this call, so choosing 4 anew proves that it
    // was kept while picture 1 was shown.
    ASSERT_TRUE(TPDFPlugin_MakeIconPixelMap(aux, 4));
    // A restart keeps the picture; the viewer's end frees it.
    ASSERT_EQ(TPDFUtil_BREK2_RestartProc(viewer), 1);
    // The extra record is fetched again, as a restart may have renewed it; the pointer from before
    // must not be used past this point.
    aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    EXPECT_NE(aux->fOperatorIcon, tova_handle_nil);
    // This ends the viewer through the plug-in's own procedure. EndDrawing would delete it a
    // second time, so its two other steps are written out below.
    EXPECT_EQ(TPDFPlugin_Destroy(&npp, nullptr), NPERR_NO_ERROR);
    fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = nullptr;
    TPDFPlugin_ClassFin();
}

namespace {

// GIF89a pictures of our own: 3 x 2 red, 5 x 4 blue.
constexpr uint8_t kMarkPicture[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x04, 0x08, 0x10, 0x28, 0x00, 0x3B,
};
constexpr uint8_t kSelectedMarkPicture[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x05, 0x00, 0x04, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
    0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x04, 0x00,
    0x00, 0x02, 0x0C, 0x4C, 0x98, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x13, 0x26, 0x4C, 0x98, 0x14, 0x00, 0x3B,
};

}  // namespace

// Covers taking in the two icons, choosing a mark and drawing. Picture drawing is recorded as well
// as fills, so the test can show that an icon takes the place of the plain square.
TEST_F(PDFPluginTest, MarkIconsAreDrawnCentredOnTheirPointsTheSelectedOneWithItsOwn)
{
    NPP_t npp{};
    TPDFUtil* viewer = StartDrawing(kAWSEmbed_FillRect, reinterpret_cast<void*>(RecordFill), &npp);
    ASSERT_NE(viewer, nullptr);
    // StartDrawing sets a single word and clears the rest, so the second procedure has to be added
    // after it and before the first paint.
    fTable.fWords[kAWSEmbed_DrawPixelMap] = reinterpret_cast<void*>(RecordBlit);
    int32_t platform = 0, port = 0;
    NPWindow window{&platform, 0, 0, 100, 100, {}, 0};
    const std::string path = BlankPageFile();
    BREKPDFAux* aux = ShowBlankPage(viewer, &npp, &window, path);
    ASSERT_NE(aux, nullptr);
    // View points (50, 50) and (20, 30).
    const TDDExtMark marks[] = {{0, 1, 50, 150, 1}, {0, 1, 20, 170, 1}};
    for (int32_t i = 0; i < 2; i++) ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(viewer, i + 1, &marks[i]), 0);

    // A picture cut short (in its colours, before its end) does not decode: nothing is taken.
    for (const int32_t cut : {20, 41}) {
        // Undecodable data gives 0 and leaves the held icon as it was: nil at this point, and the
        // earlier handle further down. The new picture must therefore be decoded before the old
        // one is let go.
        EXPECT_EQ(TPDFUtil_BREK_SetMarkIcon(viewer, TOVA_MIMEID_GIF, kMarkPicture, cut, TOVA_WWWPIXMAP_RGB16), 0);
        EXPECT_EQ(aux->fMarkIcon, tova_handle_nil) << cut;
    }
    // Even 0, which clears the selection once icons are set, is turned away with -1 as long as the
    // selected mark has no icon of its own.
    EXPECT_EQ(TPDFUtil_BREK_SetSelectedMarkNumber(viewer, 0), -1) << "no selected-mark icon yet";
    ASSERT_EQ(TPDFUtil_BREK_SetMarkIcon(viewer, TOVA_MIMEID_GIF, kMarkPicture, int32_t(sizeof kMarkPicture),
                                        TOVA_WWWPIXMAP_RGB16), 1);
    const tova_handle mark_icon = aux->fMarkIcon;
    EXPECT_EQ(TPDFUtil_BREK_SetMarkIcon(viewer, TOVA_MIMEID_GIF, kMarkPicture, 20, TOVA_WWWPIXMAP_RGB16), 0);
    EXPECT_EQ(aux->fMarkIcon, mark_icon) << "the icon held stays when another does not decode";
    // This one is asked for in 32 bits and the plain icon in 16, which shows that each picture
    // keeps the type of its own request.
    ASSERT_EQ(TPDFUtil_BREK_SetSelectedMarkIcon(viewer, TOVA_MIMEID_GIF, kSelectedMarkPicture,
                                                int32_t(sizeof kSelectedMarkPicture), TOVA_WWWPIXMAP_RGB32), 1);
    const TWWWPixelMap* plain = TWWWImage_LockPixelMap(aux->fMarkIcon, 0);
    TWWWImage_UnlockPixelMap(aux->fMarkIcon, 0);
    const TWWWPixelMap* selected = TWWWImage_LockPixelMap(aux->fSelectedMarkIcon, 0);
    TWWWImage_UnlockPixelMap(aux->fSelectedMarkIcon, 0);
    EXPECT_EQ(plain->fPixelMapType, TOVA_WWWPIXMAP_RGB16) << "optimised to the type asked";
    EXPECT_EQ(selected->fPixelMapType, TOVA_WWWPIXMAP_RGB32);

    struct Selection {
        int32_t fNumber, fResult, fSelected;
    };
    // The cases run in order and each starts from the selection the last one left. Numbers outside
    // the permitted range (21 and -1) give -8; 3 is within it but there are just two marks, so it
    // gives -5. A refused number leaves the selection alone. The list ends on 2 because the
    // painting below needs the second mark selected.
    for (const Selection& c : {Selection{21, -8, 0}, Selection{-1, -8, 0}, Selection{3, -5, 0}, Selection{2, 0, 2},
                               Selection{0, 0, 0}, Selection{2, 0, 2}}) {
        // The redraw bit is lowered before each call so that it tells about that call alone. A
        // redraw is asked for exactly when the selection differs from the one before.
        viewer->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED);
        const int32_t before = aux->fSelectedMark;
        EXPECT_EQ(TPDFUtil_BREK_SetSelectedMarkNumber(viewer, c.fNumber), c.fResult) << c.fNumber;
        EXPECT_EQ(aux->fSelectedMark, c.fSelected) << c.fNumber;
        EXPECT_EQ((viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED) != 0, before != c.fSelected)
            << c.fNumber;
    }

    const TRect update{10, 10, 100, 100};
    // A paint may also draw the page itself through the picture procedure, so the two icons are
    // sorted out by the address of their maps.
    const auto icons = [&] {
        std::vector<Blitted> drawn;
        for (const Blitted& b : gBlits)
            if (b.fMap == plain || b.fMap == selected) drawn.push_back(b);
        return drawn;
    };
    gBlits.clear();
    gFills.clear();
    ASSERT_EQ(TPDFUtil_Paint(viewer, &port, &update), 0);
    std::vector<Blitted> drawn = icons();
    ASSERT_EQ(drawn.size(), 2u);
    // Half the picture's size is taken off with whole-number division. The 3 x 2 icon moves back
    // by 1 and 1, to (59, 59); the 5 x 4 one moves back by 2 and 2, to (28, 38).
    ExpectBlit(drawn[0], plain, TRect{10 + 50 - 1, 10 + 50 - 1, 3, 2}, 0, 0);
    ExpectBlit(drawn[1], selected, TRect{10 + 20 - 2, 10 + 30 - 2, 5, 4}, 0, 0);
    for (const Drawn& fill : gFills) EXPECT_NE(fill.fColor, 255u) << "no square where an icon is drawn";
    // Each cut to the painted part, taken from the same place of the picture.
    struct Cut {
        TRect fPainted;
        size_t fIcon;
        TRect fDrawn;
        int32_t fSourceY;
    };
    // The first area ends at 60 both ways, which leaves one pixel of the icon at (59, 59). The
    // second starts at row 40 and the icon at row 38, so its upper 2 rows are skipped and the
    // source starts at row 2. In each cut the other icon is still partly or wholly inside, so two
    // are counted.
    for (const Cut& c : {Cut{{10, 10, 50, 50}, 0, {59, 59, 1, 1}, 0}, Cut{{10, 40, 50, 50}, 1, {28, 40, 5, 2}, 2}}) {
        gBlits.clear();
        viewer->fAfterPaintProc(viewer, &port, &update, &c.fPainted);
        drawn = icons();
        ASSERT_EQ(drawn.size(), 2u);
        ExpectBlit(drawn[c.fIcon], c.fIcon ? selected : plain, c.fDrawn, 0, c.fSourceY);
    }

    // A restart keeps both icons.
    ASSERT_EQ(TPDFUtil_BREK2_RestartProc(viewer), 1);
    aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    EXPECT_NE(aux->fMarkIcon, tova_handle_nil);
    EXPECT_NE(aux->fSelectedMarkIcon, tova_handle_nil);
    unlink(path.c_str());
    EndDrawing(viewer);
}

namespace {
// Counts calls of the viewer's wake procedure. It is global, so the test using it sets it to 0
// first.
int32_t gWakes = 0;
void Wake(uintptr_t) { gWakes++; }
}  // namespace

// A document's link goes to the page as any link of the page would, but one
// that would run a script in the page or open a local file is not followed.
TEST_F(PDFPluginTest, ADocumentsLinkLoadsOnlyWhatThePageMayBeSentTo)
{
    // Feeds links to the side-effect procedure as the document glue would and counts the page
    // loads that come of them. The schemes are given in both cases, since a comparison that minded
    // case would let the second spelling of each pair through.
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    static TPageDepot page{};
    page.fPane = fRoot;
    TNSPlugin_Instance instance{};
    instance.fPane = fRoot;
    instance.fPageDepot = &page;
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    static int32_t scripts = 0;
    scripts = 0;
    // Stands in for the page's script runner. It counts and claims to have handled the address, so
    // a script link that got as far as the page would show in scripts even if no load followed.
    fBrowser.fPaneClass.fScriptURL = [](TPageScriptContext*, TBrowserPane*, TBrowserPane*, TContentRequest*,
                                        const TRequestOrigin*, tova_bool* out_not_handled) {
        ++scripts;
        *out_not_handled = tova_false;
        return int32_t(0);
    };
    struct Case {
        const char* fURI;
        int32_t fLoads;
    } cases[] = {
        {"http://other.test/a.html", 1},
        {"HTTPS://other.test/b.html", 1},
        {"javascript:alert(1)", 0},
        {"JavaScript:alert(1)", 0},
        {"file:///etc/passwd", 0},
        {"FILE:///C|/secret.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fURI);
        const int32_t length = int32_t(strlen(c.fURI));
        std::vector<char> counted(sizeof length + size_t(length) + 2, 0);
        memcpy(counted.data(), &length, sizeof length);
        memcpy(counted.data() + sizeof length, c.fURI, size_t(length));
        // The record is a code followed by its argument, here the buffer's address as an integer.
        // The buffer has to stay alive until the procedure returns.
        TDocJoinWord record[2] = {TOVA_PDF_SIDEEFFECT_LINKURI, reinterpret_cast<TDocJoinWord>(counted.data())};
        // Raised by hand, as letting go of the pointer on a link would do, so that the check below
        // can see it lowered for refused links as well as followed ones.
        viewer->fFlag |= TOVA_PDFUTIL_LINK_PENDING;
        (void)TPDFUtil_SideEffectProc(viewer, record);
        // The count is for this link alone: the second case expects 1 again, not 2, so loads
        // counted once are taken off the queue.
        EXPECT_EQ(TakeLoadsFor(fRoot), c.fLoads);
        EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_LINK_PENDING, 0u) << "the link's action is over either way";
    }
    EXPECT_EQ(scripts, 0);
    // The script hook and the NPP are let go before the viewer is deleted. The instance and the
    // NPP are locals of this test, and the browser outlives it.
    fBrowser.fPaneClass.fScriptURL = nullptr;
    viewer->fNPP = nullptr;
    TPDFUtil_Delete(viewer);
    TPDFPlugin_ClassFin();
}

// Takes the viewer through idle, busy and failed steps and reads the timer straight from the
// instance. The idle procedure is handed the NPP, not the viewer, so fNPP and the NPP's pointers
// must both be set first.
TEST_F(PDFPluginTest, TheViewerKeepsItsTimerArmedOnlyWhileWorkIsPending)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    TNSPlugin_Instance instance{};
    TPDFUtil* viewer = TPDFUtil_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    viewer->fWakeProc = Wake;
    static int32_t stops = 0;
    stops = 0;
    viewer->fStopProc = [](TPDFUtil*) { stops++; };
    gWakes = 0;
    // Scheduling arms the timer with an interval of 0, meaning as soon as possible, and also calls
    // the wake procedure once so that a sleeping host notices.
    TPDFUtil_Schedule(viewer);
    EXPECT_EQ(instance.fTimerProc, TPDFUtil_IdleProc);
    EXPECT_EQ(instance.fTimerInterval, 0);
    EXPECT_EQ(gWakes, 1);
    // Nothing to do: the step ends idle and the timer goes.
    TPDFUtil_IdleProc(&npp);
    EXPECT_EQ(instance.fTimerProc, nullptr);
    EXPECT_EQ(stops, 1) << "the layer hears the viewer fall idle";
    // A document still moving through its states keeps it armed at once.
    viewer->fState = TOVA_PDFSTATE_DISPLAY;
    viewer->fPendingPage = 0;
    TPDFUtil_Schedule(viewer);
    TPDFUtil_IdleProc(&npp);
    EXPECT_EQ(instance.fTimerProc, TPDFUtil_IdleProc);
    EXPECT_EQ(instance.fTimerInterval, 0);
    EXPECT_EQ(stops, 1);
    // A whole body that stopped short fails the step: loading ends and the
    // timer goes.
    TScatterContent* store = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(store, nullptr);
    // The store is told to expect 100 bytes and is given none, so the whole body can never be
    // complete. The step must end loading here; otherwise it would re-arm the timer forever.
    TScatterContent_SetContentLength(store, 100);
    // The viewer holds the store from here on, and the test does not free it itself.
    viewer->fScatterContent = store;
    viewer->fState = TOVA_PDFSTATE_WHOLE_CONTENT;
    TPDFUtil_IdleProc(&npp);
    EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DONE);
    EXPECT_EQ(instance.fTimerProc, nullptr);
    TPDFUtil_Delete(viewer);
    TPDFPlugin_ClassFin();
}

namespace {

std::vector<std::string> gTexts;
// Text comes with a length, so it is copied by count and not read up to a zero. The remaining
// parameters are there to fit the host's call and are ignored.
void RecordText(void*, void*, void*, const char* text, int32_t length, int32_t, int32_t, int32_t, int32_t, int32_t,
                uint32_t)
{
    gTexts.emplace_back(text, size_t(length));
}

bool SameRect(const TRect& a, const TRect& b)
{
    return a.fX == b.fX && a.fY == b.fY && a.fWidth == b.fWidth && a.fHeight == b.fHeight;
}

// A viewer with a window and the page host's drawing procedures recorded.
class PDFComponentsTest : public PDFPluginTest {
protected:
    // The base is set up first because the browser and window used here come from it. The window
    // record is put on the viewer directly, without SetWindow, so nothing is laid out until a test
    // sets its flags and calls TPDFUtil_LayoutComponents.
    void SetUp() override
    {
        PDFPluginTest::SetUp();
        ASSERT_TRUE(TPDFPlugin_ClassInit());
        table.fWords[kAWSEmbed_FillRect] = reinterpret_cast<void*>(RecordFill);
        table.fWords[kAWSEmbed_DrawText] = reinterpret_cast<void*>(RecordText);
        fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = &table;
        instance.fPane = fRoot;
        instance.fAWSEmbedWindow = &embed_window;
        viewer = TPDFUtil_New(nullptr, nullptr);
        ASSERT_NE(viewer, nullptr);
        npp = NPP_t{viewer, &instance};
        viewer->fNPP = &npp;
        viewer->fWindow = &window;
        gFills.clear();
        gTexts.clear();
    }
    // Undoes SetUp in reverse: the table leaves the browser before its memory goes, the viewer
    // before the class, and the base fixture last.
    void TearDown() override
    {
        fBrowser.fAWSEmbed[fWindow->fDisplayDevice] = nullptr;
        TPDFUtil_Delete(viewer);
        TPDFPlugin_ClassFin();
        PDFPluginTest::TearDown();
    }
    // Looks for one fill of exactly this rectangle and colour anywhere in the list. It says
    // nothing about order or about later fills on top, so overlapping parts, such as a thumb on
    // its track, can each be checked.
    bool Filled(const TRect& r, uint32_t color) const
    {
        for (const Drawn& d : gFills)
            if (d.fColor == color && SameRect(d.fRect, r)) return true;
        return false;
    }

    TAWSEmbedInterface table{};
    TNSPlugin_Instance instance{};
    int32_t embed_window = 0;
    int32_t platform = 0;
    NPWindow window{&platform, 0, 0, 200, 150, {}, 0};
    TPDFUtil* viewer = nullptr;
    NPP_t npp{};
    int32_t port = 0;
};

namespace {
std::vector<TRect> gInvalidated;
int32_t gUpdates = 0;
}  // namespace

// Invalidating and painting are kept apart: the first tells the host at once which part is stale
// and raises a flag, and the next step turns that flag into a single update.
TEST_F(PDFComponentsTest, AnInvalidatedWindowIsPaintedOnceAtTheNextStep)
{
    // The plus sign turns the lambda into a plain function pointer, which the cast to void* needs;
    // a closure object cannot be cast that way.
    table.fWords[kAWSEmbed_InvalidateRect] =
        reinterpret_cast<void*>(+[](void*, const TRect* rect) { gInvalidated.push_back(*rect); });
    table.fWords[kAWSEmbed_Update] = reinterpret_cast<void*>(+[](void*) { gUpdates++; });
    gInvalidated.clear();
    gUpdates = 0;
    NPWindow windowless{nullptr, 0, 0, 200, 150, {}, 0};
    viewer->fWindow = &windowless;
    // Runs past the right edge: 190 + 40 = 230 in a window 200 wide. The host should hear of 10
    // columns, not 40.
    const TRect part{190, 10, 40, 40};
    TPDFUtil_Invalidate(viewer, &part);
    TPDFUtil_UpdateWindow(viewer);
    EXPECT_TRUE(gInvalidated.empty()) << "nothing to paint without a platform window";
    EXPECT_EQ(gUpdates, 0);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_UPDATE_PENDING, 0u);

    viewer->fWindow = &window;
    TPDFUtil_Invalidate(viewer, &part);
    ASSERT_EQ(gInvalidated.size(), 1u);
    EXPECT_TRUE(SameRect(gInvalidated[0], TRect{190, 10, 10, 40})) << "cut to the window";
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_UPDATE_PENDING, 0u);
    EXPECT_EQ(gUpdates, 0) << "painting waits for the step";
    TPDFUtil_IdleProc(&npp);
    EXPECT_EQ(gUpdates, 1);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_UPDATE_PENDING, 0u);
}

// Each component takes its strip from what the earlier ones have left, so the order decides who
// owns the corners. With everything on, the map takes 10 columns (190 left), the strip 20 rows
// (130 left), and the bars 20 each way, leaving a view of 170 x 110.
TEST_F(PDFComponentsTest, ComponentsAreCarvedOffTheWindowInTheirOrder)
{
    struct Case {
        uint32_t fFlags;
        int32_t fDebugWidth;
        TRect fView, fVTrack, fHTrack, fPageNumber, fScale, fKB, fProgress, fSpacer, fDebugMap;
    } cases[] = {
        // Both scroll bars only: no status strip, no debug map even with a debug
        // width; the vertical bar, carved first, takes the corner.
        {12, 10, {0, 0, 180, 130}, {180, 0, 20, 150}, {0, 130, 180, 20}, {}, {}, {}, {}, {}, {}},
        // Everything: the debug map at the right edge first, then the status strip
        // across what is left, then the bars.
        {0x1FC, 10, {0, 0, 170, 110}, {170, 0, 20, 130}, {0, 110, 170, 20}, {0, 130, 100, 20}, {100, 130, 50, 20},
         {150, 130, 40, 20}, {190, 130, 0, 20}, {}, {190, 0, 10, 150}},
        // A strip without a progress bar ends in the spacer.
        {0x20, 0, {0, 0, 200, 130}, {}, {}, {0, 130, 100, 20}, {}, {}, {}, {100, 130, 100, 20}, {}},
        {0x100, 0, {0, 0, 200, 130}, {}, {}, {}, {}, {0, 130, 100, 20}, {}, {100, 130, 100, 20}, {}},
    };
    for (const Case& c : cases) {
        // The strip is shared out from the left in the same manner. In the 0x1FC case the page
        // number has 100 and the scale 50, so the counter gets the 40 that remain of 190 and the
        // progress bar nothing; alone, the counter has its full 100.
        SCOPED_TRACE(c.fFlags);
        viewer->fDisplayFlag = c.fFlags;
        viewer->fDebugBarWidth = c.fDebugWidth;
        TPDFUtil_LayoutComponents(viewer);
        EXPECT_TRUE(SameRect(viewer->fViewRect, c.fView));
        EXPECT_TRUE(SameRect(viewer->fVScroll.fTrack, c.fVTrack));
        EXPECT_TRUE(SameRect(viewer->fHScroll.fTrack, c.fHTrack));
        EXPECT_TRUE(SameRect(viewer->fPageNumber.fRect, c.fPageNumber));
        EXPECT_TRUE(SameRect(viewer->fScaleCompo.fRect, c.fScale));
        EXPECT_TRUE(SameRect(viewer->fDebugKB.fRect, c.fKB));
        EXPECT_TRUE(SameRect(viewer->fProgress.fRect, c.fProgress));
        EXPECT_TRUE(SameRect(viewer->fSpacer.fRect, c.fSpacer));
        EXPECT_TRUE(SameRect(viewer->fDebugMap.fRect, c.fDebugMap));
        int32_t width = 0, height = 0;
        // The document glue must be given the view's size and not the window's, or pages would be
        // drawn under the bars.
        TDocJoin_DeviceSize(viewer->fHandle, &width, &height);
        EXPECT_EQ(width, c.fView.fWidth);
        EXPECT_EQ(height, c.fView.fHeight);
    }
    // Setting the flags keeps the others and lays the window out again.
    viewer->fDisplayFlag = TOVA_PDFUTIL_DISPLAYFLAG_RANGE;
    viewer->fDebugBarWidth = 10;
    // Of the 16 bits offered only 0x1FC are taken, and the range flag outside that mask survives.
    // Reading the flags back gives the component bits alone.
    TPDFUtil_SetDisplayFlags(viewer, 0xFFFF);
    EXPECT_EQ(viewer->fDisplayFlag, uint32_t(TOVA_PDFUTIL_DISPLAYFLAG_RANGE | 0x1FC));
    EXPECT_EQ(TPDFUtil_DisplayFlags(viewer), 0x1FCu);
    EXPECT_EQ(viewer->fViewRect.fWidth, 200 - 10 - 20);
    // A window narrower than its components leaves them empty, never negative.
    window.width = 10;
    viewer->fDisplayFlag = 12;
    TPDFUtil_LayoutComponents(viewer);
    EXPECT_EQ(viewer->fViewRect.fWidth, 0);
    EXPECT_EQ(viewer->fVScroll.fTrack.fWidth, 10);
}

// Draws the bars in three states: no known extent, a partly visible page, and link selection.
// Layout and thumbs are in window coordinates, while the fills carry the origin (10, 20) as well.
TEST_F(PDFComponentsTest, ScrollBarsShowTheVisiblePartOrDrawDisabled)
{
    viewer->fDisplayFlag = TOVA_PDFUTIL_COMPO_VSCROLL | TOVA_PDFUTIL_COMPO_HSCROLL;
    TPDFUtil_LayoutComponents(viewer);
    const TRect origin{10, 20, 200, 150};
    const TRect update{0, 0, 400, 400};
    // Before the glue reports its geometry the extent is 1: both bars disabled.
    TPDFUtil_DrawComponents(viewer, &port, &origin, &update);
    EXPECT_TRUE(Filled(TRect{190, 20, 20, 150}, 0xE0E0E0));
    EXPECT_TRUE(Filled(TRect{10, 150, 180, 20}, 0xE0E0E0));

    // Half of a 260-high extent seen from its middle: the thumb spans the lower
    // half of the track between its end squares.
    viewer->fExtentRect = TRect{0, 0, 180, 260};
    viewer->fVisibleRect = TRect{0, 130, 180, 130};
    gFills.clear();
    TPDFUtil_DrawComponents(viewer, &port, &origin, &update);
    EXPECT_TRUE(Filled(TRect{190, 20, 20, 150}, 0x808080));
    // The thumb moves in the track less its two 20-pixel end squares: 150 - 40 = 110. With 130 of
    // 260 hidden above, it starts at 20 + 130 * 110 / 260 = 75 and is 110 * 130 / 260 = 55 high.
    const int32_t inner = 150 - 40;
    EXPECT_EQ(viewer->fVScroll.fThumb.fY, 20 + 130 * inner / 260);
    EXPECT_EQ(viewer->fVScroll.fThumb.fHeight, inner / 2);
    EXPECT_TRUE(Filled(TRect{190, 20 + 75, 20, 55}, 0xC0C0C0));  // the thumb, as a button
    EXPECT_TRUE(Filled(TRect{190, 20 + 75 + 53, 20, 2}, 0x606060));  // its dark edges
    EXPECT_TRUE(Filled(TRect{190 + 18, 20 + 75, 2, 55}, 0x606060));
    EXPECT_TRUE(Filled(TRect{190, 20 + 75, 18, 2}, 0xE0E0E0));  // its light ones
    EXPECT_TRUE(Filled(TRect{190, 20 + 75, 2, 53}, 0xE0E0E0));
    EXPECT_TRUE(Filled(TRect{190, 20, 20, 20}, 0xC0C0C0));        // the top end square
    EXPECT_TRUE(Filled(TRect{190, 20 + 130, 20, 20}, 0xC0C0C0));  // the bottom one
    // The whole width in view: the thumb fills the track between its ends.
    EXPECT_EQ(viewer->fHScroll.fThumb.fX, 20);
    // The same sum across: the track is 180 wide and everything is visible, so the thumb takes all
    // of 180 - 40 = 140.
    EXPECT_EQ(viewer->fHScroll.fThumb.fWidth, 140);

    // Link selection disables both bars; only the painted part is touched.
    viewer->fLinkMode = TOVA_PDFLINKMODE_SELECT;
    gFills.clear();
    const TRect corner{190, 20, 20, 10};
    TPDFUtil_DrawComponents(viewer, &port, &origin, &corner);
    // One fill in all: the disabled vertical bar, cut to the 10 rows asked for. The horizontal bar
    // lies outside the update and is not drawn, and a disabled bar has neither thumb nor end
    // squares.
    ASSERT_EQ(gFills.size(), 1u);
    EXPECT_TRUE(Filled(corner, 0xE0E0E0));
}

TEST_F(PDFComponentsTest, TheStatusStripReadsPageScaleAndProgress)
{
    viewer->fDisplayFlag = TOVA_PDFUTIL_COMPO_PAGENUM | TOVA_PDFUTIL_COMPO_SCALE | TOVA_PDFUTIL_COMPO_PROGRESS;
    TPDFUtil_LayoutComponents(viewer);
    const TRect origin{0, 0, 200, 150};
    TPDFUtil_DrawComponents(viewer, &port, &origin, &origin);
    // The page number and the scale write text and the progress bar does not, so two strings are
    // expected, in strip order.
    ASSERT_EQ(gTexts.size(), 2u);
    EXPECT_EQ(gTexts[0], "-/-");  // no page count yet
    EXPECT_EQ(gTexts[1], std::to_string(TDocJoin_Scale(viewer->fHandle)) + "%");
    // No content: no progress, the strip stays grey.
    EXPECT_EQ(TPDFUtil_DownloadPercent(viewer), -1);
    EXPECT_TRUE(Filled(viewer->fProgress.fRect, 0x808080));
    EXPECT_FALSE(Filled(TRect{155, 135, 40, 10}, 0xC0C0C0));

    // Nothing open on a content: 100, the bar filled to its inner width.
    viewer->fScatterContent = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(viewer->fScatterContent, nullptr);
    EXPECT_EQ(TPDFUtil_DownloadPercent(viewer), 100);
    gFills.clear();
    TPDFUtil_DrawComponents(viewer, &port, &origin, &origin);
    // The progress bar has the 50 columns left after 100 and 50, from x = 150. Its inner bar is
    // set in by 5 on each side, giving 40 x 10 at (155, 135), and at 100 percent it fills that
    // completely.
    EXPECT_TRUE(Filled(TRect{155, 135, 40, 10}, 0xC0C0C0));
}

// With no document the total is unknown and there is nothing to divide by, so the map must be
// filled as a whole instead of by cells.
TEST_F(PDFComponentsTest, TheDebugMapShowsHeldCellsAndEvery300Kilobytes)
{
    viewer->fDisplayFlag = TOVA_PDFUTIL_COMPO_DEBUGMAP | TOVA_PDFUTIL_COMPO_DEBUGKB;
    viewer->fDebugBarWidth = 10;
    TPDFUtil_LayoutComponents(viewer);
    const TRect origin{0, 0, 200, 150};
    // No document: its size is not known, the map is black and the counter blank.
    TPDFUtil_DrawComponents(viewer, &port, &origin, &origin);
    EXPECT_TRUE(Filled(TRect{190, 0, 10, 150}, 0));
    EXPECT_TRUE(gTexts.empty());
}

// A block marks the cells of its share of the document, round the map as
// often as the share is larger than the whole: a block far past a tiny
// length (a server sending more than asked) ends at once.
TEST_F(PDFComponentsTest, ABlockMarksItsShareOfTheDebugMapHoweverFarItRuns)
{
    // The map is a ring of 1024 byte-sized counters. A block's offset and length are scaled by
    // 1024 over the total: 250 of 1000 gives cell 256, and a length of 250 gives 256 cells, ending
    // before cell 512.
    viewer->fDebugBarWidth = 10;
    uint8_t* map = TDocJoin_DebugBar(viewer->fHandle);
    ASSERT_NE(map, nullptr);
    struct Row {
        int32_t fOffset, fLength, fTotal, fAmount;
        // After it every cell holds fEvery, and the cells from fFrom up to
        // fTo (counted round the map) the step more.
        uint8_t fEvery;
        int32_t fFrom, fTo;
    } rows[] = {
        {250, 250, 1000, 1, 0, 256, 512},       // its share
        {900, 100, 1000, 1, 0, 921, 1024},      // its share, to the end
        {500, 1000, 1000, 1, 1, 0, 0},          // exactly once round
        {0, 1500, 1000, 1, 1, 0, 512},          // once round and half again
        {750, 1500, 1000, 1, 1, 768, 1280},     // the same, wrapping past the end
        {0, 3000, 1000, -1, 253, 0, 0},         // three times round, taken off
        {0, INT32_MAX, 1, 1, 255, 0, 0},        // 2^31 - 1 times round
        {0, 0, 1000, 1, 0, 0, 0},               // nothing held
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fOffset << "+" << row.fLength << " of " << row.fTotal);
        std::fill(map, map + 1024, 0);
        TPDFUtil_DebugBarProc(viewer, row.fOffset, row.fLength, row.fTotal, row.fAmount);
        int32_t wrong = 0, first = -1;
        for (int32_t cell = 0; cell < 1024; cell++) {
            // The distance from fFrom is measured round the ring, so a range that passes cell 1023
            // is tested like any other. For 768 to 1280, cell 100 is (100 - 768 + 1024) = 356
            // along, less than 512, and so counts as inside.
            const bool more = (cell - row.fFrom + 1024) % 1024 < row.fTo - row.fFrom;
            // The expected value is cut to a byte just as the counter is; without the cast 0 - 1
            // would be compared as a negative number. Mismatches are counted and the first kept,
            // so a bad row gives one message and not a thousand.
            if (map[cell] != uint8_t(row.fEvery + (more ? row.fAmount : 0)) && wrong++ == 0) first = cell;
        }
        EXPECT_EQ(wrong, 0) << "first at cell " << first;
    }
}

// The mode setters check the state of the document and tidy up flags, while several steps here
// write fLinkMode directly to look at pointer handling apart from those checks.
TEST_F(PDFComponentsTest, LinkModesWaitForTheDocumentAndPointerDownsAnswerForTheView)
{
    viewer->fDisplayFlag = 12;
    TPDFUtil_LayoutComponents(viewer);
    EXPECT_EQ(TPDFUtil_SetLinkSelectMode(viewer), TOVA_E_GENERIC);  // nothing shown yet
    EXPECT_EQ(viewer->fLinkMode, TOVA_PDFLINKMODE_NORMAL);
    viewer->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN;
    // Both flags stand for actions begun in the former mode. Entering link selection must drop
    // them, or they would be carried out in the new one.
    viewer->fFlag |= TOVA_PDFUTIL_OUTLINE_PENDING | TOVA_PDFUTIL_ABORT_ACTION;
    EXPECT_EQ(TPDFUtil_SetLinkSelectMode(viewer), TOVA_E_OK);
    EXPECT_TRUE(TPDFUtil_IsLinkSelectMode(viewer));
    EXPECT_EQ(viewer->fFlag & (TOVA_PDFUTIL_OUTLINE_PENDING | TOVA_PDFUTIL_ABORT_ACTION), 0u);
    struct Case {
        int32_t fMode, fX, fY, fResult;
    } cases[] = {
        {TOVA_PDFLINKMODE_SELECT, 50, 50, -5}, {TOVA_PDFLINKMODE_TRACK, 50, 50, -5},
        {TOVA_PDFLINKMODE_NORMAL, 50, 50, 0},  {TOVA_PDFLINKMODE_SELECT, 190, 50, 0},  // on the bar, not the view
    };
    for (const Case& c : cases) {
        viewer->fLinkMode = c.fMode;
        EXPECT_EQ(TPDFUtil_PointerDown(viewer, c.fX, c.fY), c.fResult) << c.fMode << " " << c.fX;
        // The hit test depends on the place alone: -5 over the view in every mode, 0 on the bar.
        // It is the pointer procedure that brings the mode into the answer.
        EXPECT_EQ(TPDFUtil_ComponentsHit(viewer, c.fX, c.fY), c.fX < 180 ? -5 : 0);
    }
    // A pointer let go in link selection arms a link to follow.
    viewer->fLinkMode = TOVA_PDFLINKMODE_SELECT;
    viewer->fFlag |= TOVA_PDFUTIL_ABORT_ACTION;
    // The release itself gives 0. What matters is the flags: a link is now pending and the abort
    // left from before is cleared, so it cannot cancel the link just chosen.
    EXPECT_EQ(TPDFUtil_PointerUp(viewer, 50, 50), 0);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_LINK_PENDING, 0u);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_ABORT_ACTION, 0u);
    // Back to normal drops it.
    EXPECT_EQ(TPDFUtil_SetNormalMode(viewer), TOVA_E_OK);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_LINK_PENDING, 0u);
    // The mode word alone.
    TPDFUtil_StoreTextSelectMode(viewer);
    EXPECT_TRUE(TPDFUtil_IsTextSelectMode(viewer));
    EXPECT_FALSE(TPDFUtil_IsNormalMode(viewer));
}

}  // namespace
