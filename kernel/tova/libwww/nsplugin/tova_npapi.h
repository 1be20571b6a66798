// The records of the published plug-in API as the host and its plug-ins
// share them: the instance, stream and window records and the procedure
// table a plug-in class hands the host.
#pragma once

#include <cstdint>

using NPError = int16_t;
using NPBool = uint8_t;
using NPMIMEType = char*;

// Plug-ins are built against these numbers, so they are fixed: a new code needs a free value, and
// 0 must stay the only success.
enum : NPError {
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_FUNCTABLE_ERROR = 3,
    NPERR_MODULE_LOAD_FAILED_ERROR = 4,
    NPERR_OUT_OF_MEMORY_ERROR = 5,
    NPERR_INVALID_PLUGIN_ERROR = 6,
    NPERR_INVALID_PLUGIN_DIR_ERROR = 7,
    NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
    NPERR_INVALID_PARAM = 9,
    NPERR_INVALID_URL = 10,
    NPERR_FILE_NOT_FOUND = 11,
    NPERR_NO_DATA = 12,
    NPERR_STREAM_NOT_SEEKABLE = 13,
};

// Modes of `newp`.
enum : uint16_t { NP_EMBED = 1, NP_FULL = 2 };

// Values a plug-in sets with NPN_SetValue.
enum : int32_t {
    NPPVpluginScriptableNPObject = 100,
    NPPVpluginWindowBool = 102,
};

// The address of this record is the instance's identity in every call between host and plug-in, so
// it must not move from newp until destroy has returned.
struct NPP_t {
    void* pdata;  // the plug-in's
    void* ndata;  // the host's: its instance record while it calls the plug-in
};
using NPP = NPP_t*;

// The members up to headers have the published layout. The host's own come after them, so the
// offsets a plug-in was built with stay right.
struct NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    uint32_t end;
    uint32_t lastmodified;
    void* notifyData;
    const char* headers;
    // The host's: the page depot and the stream record's pix.
    void* fDepot;
    uint32_t fStreamPix;
};

// State that outlives an instance: destroy may hand one out, and a later newp gets it back as its
// saved argument.
struct NPSavedData {
    int32_t len;
    void* buf;
};

// Holds edges, not a size, with top before left. A box at x 10, y 20, 100 wide and 50 high is {20,
// 10, 70, 110}.
struct NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
};

// The position is signed, since a scrolled window can start left of or above its origin, while the
// clip's edges are unsigned and cannot express that.
struct NPWindow {
    void* window;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
    int32_t type;
};

// Declared only, which is enough because print takes it by pointer.
struct NPPrint;

// The plug-in's side of the interface, called by the host. The member order is the binary layout,
// so members may only be added at the end, and size tells how much of the table its maker knew.
struct NPPluginFuncs {
    uint16_t size;
    uint16_t version;
    // The two arrays run in step: argn[i] names the value argv[i], for i below argc.
    NPError (*newp)(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                    NPSavedData* saved);
    NPError (*destroy)(NPP instance, NPSavedData** save);
    NPError (*setwindow)(NPP instance, NPWindow* window);
    NPError (*newstream)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
    NPError (*destroystream)(NPP instance, NPStream* stream, NPError reason);
    void (*asfile)(NPP instance, NPStream* stream, const char* fname);
    // Asked before write, to learn how many bytes the plug-in will take now; write then answers
    // how many it used.
    int32_t (*writeready)(NPP instance, NPStream* stream);
    int32_t (*write)(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
    void (*print)(NPP instance, NPPrint* platformPrint);
    int16_t (*event)(NPP instance, void* event);
    void (*urlnotify)(NPP instance, const char* url, NPError reason, void* notifyData);
    void* javaClass;
    NPError (*getvalue)(NPP instance, int32_t variable, void* value);
    NPError (*setvalue)(NPP instance, int32_t variable, void* value);
};



enum : int32_t { NPNVextensionTable = 101 };

// The opposite direction: procedures of the host that a plug-in calls. The same rule on order and
// size holds.
struct NPNetscapeFuncs {
    uint16_t size;
    uint16_t version;
    NPError (*geturl)(NPP instance, const char* url, const char* target);
    NPError (*posturl)(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
                       NPBool file);
    NPError (*requestread)(NPStream* stream, void* rangeList);
    NPError (*newstream)(NPP instance, NPMIMEType type, const char* target, NPStream** stream);
    int32_t (*write)(NPP instance, NPStream* stream, int32_t len, void* buffer);
    NPError (*destroystream)(NPP instance, NPStream* stream, NPError reason);
    void (*status)(NPP instance, const char* message);
    const char* (*uagent)(NPP instance);
    // Memory that changes hands between plug-in and host comes from here, so that either side can
    // release it with memfree.
    void* (*memalloc)(uint32_t size);
    void (*memfree)(void* ptr);
    uint32_t (*memflush)(uint32_t size);
    void (*reloadplugins)(NPBool reloadPages);
    void* (*getJavaEnv)();
    void* (*getJavaPeer)(NPP instance);
    // The host does not interpret notifyData; it comes back unchanged in urlnotify, so the plug-in
    // can tell its requests apart.
    NPError (*geturlnotify)(NPP instance, const char* url, const char* target, void* notifyData);
    NPError (*posturlnotify)(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
                             NPBool file, void* notifyData);
    NPError (*getvalue)(NPP instance, int32_t variable, void* value);
    NPError (*setvalue)(NPP instance, int32_t variable, void* value);
    void (*invalidaterect)(NPP instance, NPRect* rect);
    void (*invalidateregion)(NPP instance, void* region);
    void (*forceredraw)(NPP instance);
};
