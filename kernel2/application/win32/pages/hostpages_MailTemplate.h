// Second-line host layer: a received decorated-mail template kept as files
// in the mail box folder under the user's documents folder, so that it is
// listed and shown like a received mail: "MailList.txt" lists every stored
// template, and each has a folder of its own with "MailInfo.txt", the body
// as "body.html" and one file per embedded part.
#pragma once

#include "application/win32/pages/hostpages_MailViewer_standin.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t kMailTemplate_NameCapacity = 256;

struct CMailTemplatePart {
    uint8_t* fData;  // kernel memory, owned
    int32_t fLength;
    char fContentId[kMailTemplate_NameCapacity + 1];  // as in the part's header
    int32_t fType;  // the MIME library's type id, -1 unknown
    char fFileName[kMailTemplate_NameCapacity + 1];
};

struct CMailTemplate {
    char* fRootBody;  // kernel memory, NUL-terminated
    int32_t fRootBodyLength;
    CMailTemplatePart* fParts;
    int32_t fPartCount;
    int32_t fPartCapacity;
    char fSubject[kMailTemplate_NameCapacity + 1];  // the message's, as written
};

// Frees the root body and every part; the template is empty after it.
void MailTemplate_Free(CMailTemplate* self);

// Parses a MIME-Version 1.0 multipart/related message: 1 with the template
// filled, else 0 with everything freed. The first BREK05 handsets read it
// with TMailFile_ReadParts: a text/html first part is the body, and only
// the GIF and JPEG parts with a content id follow it.
int32_t ParseMailTemplate(const char* text, CMailTemplate* self, int32_t length);

// ---- A local HTML mail of the first BREK05 handsets ---------------------------------------
inline constexpr int32_t kMailFile_GIF = 1;
inline constexpr int32_t kMailFile_JPEG = 2;
struct TMailFilePart {
    char* fContentId;  // the Content-ID value, kernel memory
    char* fName;       // the "name" of its Content-Type; none when it has none
    uint8_t* fData;    // the decoded data, kernel memory
    int32_t fLength;
    int32_t fClass;  // kMailFile_GIF or kMailFile_JPEG
};
struct TMailFile {
    char* fBody;  // the first part's data when it is text/html, else none (NUL-terminated)
    int32_t fBodyLength;
    TMailFilePart* fParts;
    int32_t fPartCount;
    int32_t fPartCapacity;
};
void TMailFile_Free(TMailFile* self);
// Reads a MIME-Version 1.0 multipart/related mail with the older MIME
// reader: 1 with the body and the image parts, else 0 with nothing kept
// (a text the reader refuses included).
int32_t TMailFile_ReadParts(TMailFile* self, const char* text, int32_t length);

// Writes the template's files under `baseFolder` (made when missing) and
// frees its parts either way; `index` receives the number of list entries
// before the new one. 1 when every file was written. A template whose names
// would leave its folder, take the place of its own files or add lines to
// the list or the info file is refused before anything is written.
int32_t SaveMailTemplate(CMailTemplate* self, const char* baseFolder, const char* title, int32_t* index);
// The steps of the save: the new list line (its index out), the folder
// name of non-empty list line `index`, and the template folder's files.
tova_bool AppendMailList(const char* baseFolder, const char* title, int32_t* index);
tova_bool MailListEntryName(const char* baseFolder, int32_t index, char* out, int32_t size);
tova_bool WriteMailTemplateFiles(const CMailTemplate* self, const char* folder);

// The documents folder, "\TVXnxHTLMSimTmp\", the sub-folder and "\" when
// given, and the name, in kernel memory; none without memory or folder.
char* MakeMailTempPath(const char* subFolder, const char* name);
char* MakeMailTempPathN(const char* subFolder, const char* name, int32_t length);

// The whole file in one kernel block (NUL-terminated): its size, or -1 when
// it does not open or memory runs out.
int32_t ReadMailFile(const char* path, char** out);

// The info file of stored template `index` (its folder read from the mail
// box list) into the viewer: 1, or 0 when it is missing or empty.
int32_t LoadMailInfo(TMailViewer* viewer, int32_t index);

}  // namespace tova2
