// Operator extensions: the HTML-mail box's current mail and the mail viewer.
#include "package/brek/brek_mailbox.h"

#include "platform/sys/files.h"
#include "platform/sys/path.h"

#include <cstdio>
#include <cstring>

bool HTMLMailBox_FolderPath(const char* name, char* out, int32_t size)
{
    const std::string documents = plat::SpecialFolderPath(plat::SpecialFolder::Documents);
    const int written = name && name[0]
                            ? std::snprintf(out, static_cast<size_t>(size), "%s/%s/%s", documents.c_str(),
                                            kMailBox_FolderName, name)
                            : std::snprintf(out, static_cast<size_t>(size), "%s/%s", documents.c_str(),
                                            kMailBox_FolderName);
    return written > 0 && written < size;
}

bool HTMLMailBox_ShowMail(CHTMLMailBox* box, const char* url, const char* file, CGlueWindow* window)
{
    (void)window;
    if (!file || !file[0] || !plat::FileExists(file))
        return false;
    // Each shown mail gets the next folder of the mail folder; the mail's
    // parts are unpacked there by the mail reader.
    ++box->fIndex;
    std::snprintf(box->fFolderName, sizeof box->fFolderName, "mail%03d", box->fIndex);
    std::snprintf(box->fLocation, sizeof box->fLocation, "%s", url ? url : "");
    box->fShowsMail = 1;
    return true;
}

const char* HTMLMailBox_CurrentFolder(const CHTMLMailBox* box) { return box->fFolderName; }
int32_t HTMLMailBox_CurrentIndex(const CHTMLMailBox* box) { return box->fIndex; }

int32_t MailViewer_Setup(TMailViewer* viewer)
{
    *viewer = TMailViewer{};
    return 1;
}

void MailViewer_Start(TMailViewer* viewer) { viewer->fStarted = 1; }

namespace {

TMailViewerPart* NextPart(TMailViewer* viewer)
{
    if (viewer->fPartCount >= kMailViewer_MaxParts)
        return nullptr;
    TMailViewerPart* part = &viewer->fParts[viewer->fPartCount++];
    *part = TMailViewerPart{};
    return part;
}

}  // namespace

int32_t MailViewer_AddBody(TMailViewer* viewer, int32_t index, int32_t type, const void* data, int32_t length)
{
    (void)data;
    TMailViewerPart* part = NextPart(viewer);
    if (!part)
        return -1;
    *part = TMailViewerPart{index, type, length, -1, -1, {}};
    return 0;
}

int32_t MailViewer_AddImage(TMailViewer* viewer, const char* name, int32_t nameLength, int32_t type,
                            const void* data, int32_t length, int32_t width, int32_t height)
{
    (void)data;
    TMailViewerPart* part = NextPart(viewer);
    if (!part)
        return -1;
    *part = TMailViewerPart{-1, type, length, width, height, {}};
    const int32_t n = nameLength < static_cast<int32_t>(sizeof part->fName) - 1 ? nameLength
                                                                                 : static_cast<int32_t>(sizeof part->fName) - 1;
    if (name && n > 0)
        std::memcpy(part->fName, name, static_cast<size_t>(n));
    return 0;
}

void MailViewer_Layout(TMailViewer* viewer) { viewer->fLaidOut = 1; }

void MailViewer_SetSize(TMailViewer* viewer, int32_t width, int32_t height)
{
    viewer->fWidth = width;
    viewer->fHeight = height;
}

void MailViewer_End(TMailViewer* viewer) { *viewer = TMailViewer{}; }
