// The certificates the container's certificate screens ask about: handles
// of the main page's certificate list and of its decoded certificates, and
// the texts of their names and fields.
#pragma once

#include "tova/libtova/tova_base.h"

#include <cstddef>

namespace tova2 {

struct TCert;
struct TCertList;

inline constexpr int32_t kCertHandles = 8;

class CCertHandles {
public:
    CCertHandles() = default;
    ~CCertHandles() { ReleaseAll(); }
    CCertHandles(const CCertHandles&) = delete;
    CCertHandles& operator=(const CCertHandles&) = delete;

    // Type 0: a handle of the list; type 1: of its certificate number
    // `index`, decoded. 0 (the handle, 0 for a page without a list or a
    // certificate that does not decode); 12 for other types, unwritten.
    int32_t GetCertHandle(const TCertList* page_list, int32_t type, int32_t index, int32_t* out_handle);
    // 0, or 16 for a handle the host was not given.
    int32_t GetCertAuthenticationPathNumber(int32_t handle, int32_t* out_count);
    // The subject's names of certificate number `level` of the list: 0, or
    // 16 for an unknown handle or a level the list does not have.
    int32_t GetCertAuthenticationName(int32_t handle, int32_t level, char* out, size_t size);
    int32_t GetCertFieldNumber(int32_t handle, int32_t* out_count);
    // Label and value of field 0 to 7 of the handle's certificate (a list
    // handle stands for its first certificate, the server's own); both
    // empty for another id. 0, or 16 for an unknown handle.
    int32_t GetCertFieldInfo(int32_t handle, int32_t field, char* label, size_t label_size, char* value,
                             size_t value_size);
    // Every handle's list and certificate freed, as the kernel's memory ends.
    void ReleaseAll();

private:
    struct THandle {
        int32_t fId;
        TCertList* fList;  // the handle's own copy of the page's list
        TCert* fCert;      // decoded, none for a list handle
    };
    int32_t NewHandle(TCertList* list, TCert* cert);
    THandle* Find(int32_t id);
    static void Release(THandle& h);

    THandle fHandles[kCertHandles] = {};
    int32_t fNextId = 1;
};

}  // namespace tova2
