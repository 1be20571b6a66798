// Host layer: a decorated-mail template written into the simulated mail
// box as a numbered template folder with its body, parts and index file.
#pragma once

#include "tova/libtova/tova_base.h"

inline constexpr int32_t kGildnote_NameCapacity = 256;

struct TGildnotePart {
    uint8_t* fData;  // fixed memory of the tank, owned by the template
    int32_t fLength;
    char fContentId[kGildnote_NameCapacity];  // as in the part's header, angle brackets included
    int32_t fValue;
    char fFileName[kGildnote_NameCapacity];
};

struct GildnoteTemplate {
    char* fBody;  // fixed memory of the tank, NUL-terminated
    int32_t fBodyLength;
    char* fFiltered;
    int32_t fFilteredLength;
    int32_t fPartCount;
    TGildnotePart* fParts;
    int32_t fPartCapacity;
    int32_t fBodyIsHTML;  // the body part is text/html
    char fBodyCharSet[64];  // the charset its Content-Type names as written, empty for none
};

// What a reader fills; false without memory (the template is unchanged).
bool GildnoteTemplate_SetBody(GildnoteTemplate* self, const char* text, int32_t length);
bool GildnoteTemplate_AddPart(GildnoteTemplate* self, const void* data, int32_t length, const char* contentId,
                              int32_t value, const char* fileName);
// Frees the parts and the body texts.
void GildnoteTemplate_FreeParts(GildnoteTemplate* self);

// Reads a MIME-Version 1.0 multipart/related message: the body (and its
// filtered form) and every part. 1 when read; 0 otherwise, with everything
// read freed again.
int32_t GildnoteTemplate_Parse(GildnoteTemplate* self, const void* data, int32_t length);
// Reads any MIME message the same way (a downloaded HTML mail): 1 when read.
int32_t GildnoteTemplate_ParseMail(GildnoteTemplate* self, const void* data, int32_t length);
// Writes what was read into `folder` (made when missing): "MailInfo.txt"
// naming the body file `bodyName` and every part, the body and the parts.
// Part names keep only their last component, so nothing lands outside the
// folder; a message whose names would leave it, replace the index or the
// body, or add index lines is refused (0) before anything is written.
int32_t GildnoteTemplate_WriteFolder(const GildnoteTemplate* self, const char* folder, const char* bodyName);
// The template of a downloaded content; empties the template first. The
// flag is not used.
struct TStreamContent;
int32_t GildnoteTemplate_Load(const TStreamContent* content, GildnoteTemplate* self, int32_t flag);

// 1 when the whole template was written; `entryCount` receives the number of
// list entries before the new one. A template whose title, content ids or
// file names would leave the mail box or add index lines is refused (0)
// before anything is written.
int32_t GildnoteTemplate_WriteToMailBox(const GildnoteTemplate* self, const char* title, const char* folder,
                                        int32_t* entryCount);
// Writes, then frees the template's parts either way.
int32_t GildnoteTemplate_Save(void* context, GildnoteTemplate* self, const char* title, const char* folder,
                              int32_t* entryCount);
