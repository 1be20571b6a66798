// The viewer's extension records: the document's identity filled in and read
// for the host, the tree saved as an extension file, another file merged in,
// and the user's bookmarks and marks (numbered 1 to 10).
#pragma once

#include "tova_ddext.h"
#include "tova_pdfutil_standin.h"

namespace tova2 {

int32_t TPDFUtil_BREK_MakeMediaElementInfo(TPDFUtil* self, TDDExtMediaRecord* out_record);
// 1 on success, 0 without a media element or for a value that breaks a limit.
tova_bool TPDFUtil_BREK_SetMediaName(TPDFUtil* self, TString name);
tova_bool TPDFUtil_BREK_SetObjectURI(TPDFUtil* self, TString url);
tova_bool TPDFUtil_BREK_SetMediaSize(TPDFUtil* self, int32_t size);
// size + the byte sums of name and URI with "&amp;", "&lt;", "&gt;" and
// "&quot;" counted as the byte they stand for; -1 for a negative size or a
// missing string.
int32_t TPDFUtil_BREK_Checksum(TString name, TString uri, int32_t size);
int32_t TPDFUtil_BREK2_SupplementDDExtFile(TPDFUtil* self);
// to_file 1: writes the file, 0; to_file 0: the bytes the file would have;
// -1 on failure.
int32_t TPDFUtil_BREK_SaveDDExtFileX(TPDFUtil* self, const char* path, tova_bool to_file);
int32_t TPDFUtil_BREK_LoadDDExtFile(TPDFUtil* self, const char* path, uint32_t mode);
int32_t TPDFUtil_BREK_ReadMediaInfoFromFile(const char* path, uint32_t mode, TDDExtMediaRecord* out_record);
int32_t TPDFUtil_BREK_MergeDDExtFile(TPDFUtil* self, const char* path, uint32_t mode);
int32_t TPDFUtil_BREK2_MergeMediaInfo(TPDFUtil* self, const TDDExtMediaRecord* other);
int32_t TPDFUtil_BREK2_CopyMarkFromTree(TPDFUtil* self, TDDExtTree* other);
int32_t TPDFUtil_BREK2_CopyBookmarkFromTree(TPDFUtil* self, TDDExtTree* other);
int32_t TPDFUtil_BREK_RestoreLastDisplay(TPDFUtil* self);

int32_t TPDFUtil_BREK_BookmarksElementLength(TPDFUtil* self);
int32_t TPDFUtil_BREK_MakeBookmarkElementInfo(TPDFUtil* self, int32_t number, TDDExtBookmarkRecord* out_record);
int32_t TPDFUtil_BREK_AppendBookmarkElement(TPDFUtil* self, int32_t number, const TDDExtBookmarkRecord* record);
int32_t TPDFUtil_BREK_RemoveBookmarkElement(TPDFUtil* self, int32_t number);
int32_t TPDFUtil_BREK_CurrentBookmark(TPDFUtil* self, TDDExtBookmarkRecord* out_record);
int32_t TPDFUtil_BREK_GoBookmark(TPDFUtil* self, int32_t number);
int32_t TPDFUtil_BREK_SetBookmarkTitle(TDDExtBookmarkRecord* record, const char* bytes, int32_t length);

int32_t TPDFUtil_BREK_MarksElementLength(TPDFUtil* self);
int32_t TPDFUtil_BREK_MakeMarkElementInfo(TPDFUtil* self, int32_t number, TDDExtMarkRecord* out_record);
int32_t TPDFUtil_BREK_AppendMarkElement(TPDFUtil* self, int32_t number, const TDDExtMarkRecord* record);
int32_t TPDFUtil_BREK_RemoveMarkElement(TPDFUtil* self, int32_t number);
int32_t TPDFUtil_BREK_CurrentMark(TPDFUtil* self, TDDExtMarkRecord* out_record);
void TPDFUtil_BREK_CenterPoint(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y);

}  // namespace tova2
