// Operator multi-contents and the built-in error pages: whole pages (a
// document and its images) served from memory, and the four pages that stand
// in for a page that failed.
#pragma once

#include "tova/libinet/content/tova_usercontent.h"

struct TBrowser;
struct TBrowserWindow;
struct TContent;
struct TObjectParams;

// The class id the multi-contents of this class carry, so that a content can
// be told to belong to one.
inline constexpr int32_t kBK2MultiContent_ClassID = TOVA_MULTICONTENT_OPERATOR;

enum : int32_t {
    kBK2MultiContent_Assembled = 1,  // a page the program put together
    kBK2MultiContent_Params = 2,     // contents with object parameters for the pane
    kBK2MultiContent_ErrorPage = 3,  // a built-in error page shown for a failed content
};

inline constexpr int32_t kBK2ErrorPages_Count = 4;

struct TBK2MultiContentClass {
    TUserContentClass fBase;
};

struct TBK2MultiContent {
    TUserContent fBase;
    int32_t fKind;
    void* fData;  // kind 2: TObjectParams; kind 3: TBK2ErrorPageInfo; owned
};

struct TBK2ErrorPageInfo {
    void* fPane;        // the pane that asked
    int32_t fIndex;     // the error page, -1 not set
    int32_t fWords[2];  // copied unchanged
};

struct TBK2ErrorPages {
    TBK2MultiContentClass* fClass;
    TBK2MultiContent* fErrorPageContent[kBK2ErrorPages_Count];
};

void TBK2MultiContentClass_Initialize(TBK2MultiContentClass* klass, TContentClass* content_class, TTree* tree,
                                      TContentChannelClass* channel_class);
void TBK2MultiContentClass_Finalize(TBK2MultiContentClass* klass);

TBK2MultiContent* TBK2MultiContent_New(TBK2MultiContentClass* klass, int32_t kind);
inline int32_t TBK2MultiContent_Kind(const TBK2MultiContent* self) { return self->fKind; }
inline void* TBK2MultiContent_Data(const TBK2MultiContent* self) { return self->fData; }
inline void TBK2MultiContent_SetData(TBK2MultiContent* self, void* data) { self->fData = data; }
// 0 for nil and for a content outside such a multi-content.
struct TPageDepot;
int32_t TBK2MultiContent_KindOfContent(const TContent* content);
// The same for the page that shows the plug-in instance (the page's depot
// and the instance's item): 0 when the page has no content.
int32_t TBK2MultiContent_KindOfPluginPage(void* unused, const TPageDepot* page, tova_pix instance);
int32_t TBK2MultiContent_AddData(TBK2MultiContent* self, const char* url, int32_t url_length, int32_t mime,
                                 const void* data, int32_t length);
int32_t TBK2MultiContent_TakeContent(TBK2MultiContent* self, TContent* content);
// Gives a multi-content of kind 2 the object parameters of `count` entries
// (three parallel arrays, each or any entry nil for none), copied: 0; -8 for
// another kind; -6 without memory (the earlier parameters then kept).
int32_t TBK2MultiContent_SetParams(TBK2MultiContent* self, int32_t count, const TString* names,
                                   const TString* values, const TString* types);
// The text of the kind (0 name, 1 value, 2 value type) of parameter
// `index` of a kind-2 multi-content; none outside its parameters.
const char* TBK2MultiContent_ParamText(const TBK2MultiContent* self, int32_t index, int32_t kind);
int32_t TBK2MultiContent_ReadIntoWindow(TBrowser* browser, TBrowserWindow* window, TBK2MultiContent* self);
inline void TBK2MultiContent_Close(TBK2MultiContent* self) { TUserContent_Close(&self->fBase); }

void TBK2ErrorPages_Initialize(TBK2ErrorPages* table, TBK2MultiContentClass* klass);
void TBK2ErrorPages_Finalize(TBK2ErrorPages* table);
int32_t TBK2ErrorPages_Set(TBK2ErrorPages* table, int32_t index, TBK2MultiContent* page);
bool TBK2ErrorPages_Has(const TBK2ErrorPages* table, int32_t index);
int32_t TBK2ErrorPages_Make(TBK2ErrorPages* table, TBK2MultiContentClass* klass, int32_t index, const char* html,
                            int32_t html_length, const char* image_url, int32_t image_url_length,
                            const void* image, int32_t image_length, int32_t image_mime);
int32_t TBK2ErrorPages_CopyInto(TBK2ErrorPages* table, int32_t index, TBK2MultiContent* target);
int32_t TBK2ErrorPages_Open(TBK2ErrorPages* table, const TBK2ErrorPageInfo* info, TContent* failed,
                            TContent** out_content);
