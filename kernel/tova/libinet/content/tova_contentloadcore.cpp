// Content core specs: reference counting, the body's begin, reservation and
// end, and the cache values read from a response header.
#include "tova/libinet/content/tova_contentloadcore.h"

#include <cstdint>
#include <cstring>

#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

bool IsZero(const TTime* t) { return t == nullptr || (t->day == 0 && t->msec == 0); }

bool FindValue(const char* header, int32_t length, int32_t id, TTextSlice* out)
{
    TInetHeaderScan scan{TTextSlice{header, length}, {}, {}};
    if (!tova_inet_find_http_headerX(&scan, nullptr, id))
        return false;
    *out = scan.fValue;
    return true;
}

bool FindNamed(const char* header, int32_t length, const char* name, TTextSlice* out)
{
    TInetHeaderScan scan{TTextSlice{header, length}, {}, {}};
    if (!tova_inet_find_http_headerX(&scan, name, int32_t(strlen(name))))
        return false;
    *out = scan.fValue;
    return true;
}

TTime Plus(const TTime& base, int32_t seconds)
{
    TTime t = base;
    tova_time_add_seconds(&t, seconds);
    return t;
}

}  // namespace

TContentCoreSpec* ContentCoreSpec_New()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTCORESPEC);
    auto* self = static_cast<TContentCoreSpec*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContentCoreSpec))));
    if (self == nullptr)
        return nullptr;
    self->fRefCount = 1;
    self->fContentLength = -1;
    self->fEntityLength = -1;
    self->fContentType = -2;
    return self;
}

TContentCoreSpec* TContentCoreSpec_AddRef(TContentCoreSpec* self)
{
    ++self->fRefCount;
    return self;
}

void TContentCoreSpec_Unref(TContentCoreSpec* self)
{
    if (self == nullptr)
        return;
    const int32_t ref_count = --self->fRefCount;
    TOVA_ASSERT(ref_count >= 0);
    if (ref_count > 0)
        return;
    if (self->fContent)
        tova_std_vhandle_free(self->fContent);
    String_Release(&self->fHeader);
    String_Release(&self->fETag);
    String_Release(&self->fLastModified);
    TCertList_Delete(self->fServerCertList);
    tova_std_memory_free(self);
}

void TContentCoreSpec_Time(const TContentCoreSpec* self, TTime* out_time) { *out_time = self->fTime; }
void TContentCoreSpec_SetTime(TContentCoreSpec* self, const TTime* time) { self->fTime = *time; }

void TContentCoreSpec_Expires(const TContentCoreSpec* self, int32_t* out_kind, TTime* out_time)
{
    if (out_kind)
        *out_kind = self->fExpiresType;
    if (out_time)
        *out_time = self->fExpires;
}

void TContentCoreSpec_SetExpires(TContentCoreSpec* self, int32_t kind, const TTime* time)
{
    if (kind == TOVA_CONTENT_EXPIRE_TIME) {
        TOVA_ASSERT(time != nullptr);
        if (time == nullptr)
            return;
        self->fExpires = *time;
    } else {
        TOVA_ASSERT_MSG(kind == TOVA_CONTENT_EXPIRE_NONE || kind == TOVA_CONTENT_EXPIRE_MUST_REVALIDATE,
                        "in_type == TOVA_CONTENT_EXPIRE_NONE || in_type == TOVA_CONTENT_EXPIRE_MUST_REVALIDATE");
        if (kind != TOVA_CONTENT_EXPIRE_NONE && kind != TOVA_CONTENT_EXPIRE_MUST_REVALIDATE)
            return;
    }
    self->fExpiresType = kind;
}

void TContentCoreSpec_SetFlag(TContentCoreSpec* self, uint32_t bits, tova_bool set)
{
    self->fFlag = set ? (self->fFlag | bits) : (self->fFlag & ~bits);
}

void TContentCoreSpec_SetHeader(TContentCoreSpec* self, TString header)
{
    if (self->fHeader != header)
        String_Release(&self->fHeader);
    self->fHeader = header;
}

void TContentCoreSpec_SetContent(TContentCoreSpec* self, tova_vhandle body)
{
    if (self->fContent && self->fContent != body)
        tova_std_vhandle_free(self->fContent);
    self->fContent = body;
}

void TContentCoreSpec_SetETag(TContentCoreSpec* self, TString etag)
{
    if (self->fETag != etag)
        String_Release(&self->fETag);
    self->fETag = etag;
}

void TContentCoreSpec_SetLastModified(TContentCoreSpec* self, TString last_modified)
{
    if (self->fLastModified != last_modified)
        String_Release(&self->fLastModified);
    self->fLastModified = last_modified;
}

void TContentCoreSpec_SetCertList(TContentCoreSpec* self, TCertList* list)
{
    if (self->fServerCertList != list)
        TCertList_Delete(self->fServerCertList);
    self->fServerCertList = list;
    self->fServerCertListSize = TCertList_SerializedSize(list);
}

void TContentCoreSpec_BeginContent(TContentCoreSpec* self, int32_t length)
{
    if (IsZero(&self->fTime))
        tova_time_now(&self->fTime);
    if (self->fContentLength < 0) {
        self->fCurrentLength = 0;
        self->fContentLength = length;
        self->fEntityLength = length;
        return;
    }
    TOVA_ASSERT(self->fFlag & TOVA_CORESPEC_FLAG_PARTIAL);
    TOVA_ASSERT(self->fCurrentLength == self->fContentLength);
    // The range's length is the server's word: a whole past 32 bits is unknown.
    if (length < 0 || length > INT32_MAX - self->fContentLength)
        self->fContentLength = -1;
    else
        self->fContentLength += length;
}

void* TContentCoreSpec_ReserveContent(TContentCoreSpec* self, int32_t reserve, int32_t* out_size)
{
    *out_size = 0;
    TOVA_ASSERT(reserve >= 0);
    TOVA_ASSERT(!self->fContent);
    if (reserve < 0 || self->fContent)
        return nullptr;
    int32_t size = self->fEntityLength > TOVA_CORESPEC_MAX_INITIAL_BODY ? TOVA_CORESPEC_MAX_INITIAL_BODY
                                                                        : self->fEntityLength;
    if (size < reserve)
        size = reserve;
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
    self->fContent = tova_std_vhandle_alloc(size);
    if (!self->fContent)
        return nullptr;
    *out_size = size;
    return tova_std_vhandle_lock(self->fContent);
}

void TContentCoreSpec_EndContent(TContentCoreSpec* self, int32_t window, int32_t consumed)
{
    self->fContentLength = self->fCurrentLength;
    if (!self->fContent)
        return;
    const int32_t held = self->fCurrentLength - consumed;
    int32_t size;
    if (window > 0 && window > held)
        size = window;
    else if (self->fCurrentLength == 0)
        size = 1;
    else
        size = held;
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
    (void)tova_std_vhandle_realloc(self->fContent, size);  // a failed shrink keeps the larger block
}

void* TContentCoreSpec_LockContent(TContentCoreSpec* self, void** out_buf, int32_t* out_len)
{
    TOVA_ASSERT_MSG(out_buf != nullptr, "out_buf != tova_nil");
    TOVA_ASSERT_MSG(out_len != nullptr, "out_len != tova_nil");
    void* body = self->fContent ? tova_std_vhandle_lock(self->fContent) : nullptr;
    if (out_buf)
        *out_buf = body;
    if (out_len)
        *out_len = body ? self->fCurrentLength : 0;
    return body;
}

void TContentCoreSpec_UnlockContent(TContentCoreSpec* self)
{
    if (self->fContent)
        tova_std_vhandle_unlock(self->fContent);
}

void TContentCoreSpec_GetInfo(const TContentCoreSpec* self, TContentCoreSpecInfo* info)
{
    memset(info, 0, sizeof(*info));
    info->fFlag = self->fFlag;
    info->fContentLength = self->fContentLength;
    info->fEntityLength = self->fEntityLength;
    info->fContentType = self->fContentType;
    info->fETag = self->fETag;
    info->fLastModified = self->fLastModified;
    info->fTime = self->fTime;
    info->fExpires = self->fExpires;
    info->fExpiresType = self->fExpiresType;
}

void TContentCoreSpecInfo_Initialize(TContentCoreSpecInfo* info)
{
    memset(info, 0, sizeof(*info));
    info->fContentLength = -1;
    info->fEntityLength = -1;
}

void TContentCoreSpecInfo_Tidy(TContentCoreSpecInfo* info)
{
    String_Release(&info->fETag);
    String_Release(&info->fLastModified);
    memset(info, 0, sizeof(*info));
}

int32_t TContentCoreSpecInfo_ParseHeader(TContentCoreSpecInfo* info, const char* header, int32_t length,
                                         const TTime* now_in, int32_t default_max_age, uint32_t class_options)
{
    if (header == nullptr || length <= 0)
        return TOVA_E_OK;
    const TTime now = now_in ? *now_in : TTime{0, 0};
    const bool have_now = !IsZero(&now);
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);

    TTextSlice date_value{};
    TTime date{};
    const bool has_date = FindValue(header, length, TOVA_HPHDR_DATE, &date_value) && date_value.len > 0;
    const bool date_parsed = has_date && tova_time_parse(date_value.s, date_value.len, 0, &date);

    TTextSlice value{};
    if (FindValue(header, length, TOVA_HPHDR_ETAG, &value) && value.len > 0) {
        info->fETag = String_NewSS(value.s, value.len);
        if (!info->fETag) {
            TContentCoreSpecInfo_Tidy(info);
            return TOVA_E_NOMEM;
        }
    }
    TTextSlice validator{};
    if (FindValue(header, length, TOVA_HPHDR_LAST_MODIFIED, &value) && value.len > 0)
        validator = value;
    else if (has_date && (class_options & TOVA_CNTCLS_USE_DATE_AS_VALIDATOR))
        validator = date_value;
    if (validator.len > 0) {
        info->fLastModified = String_NewSS(validator.s, validator.len);
        if (!info->fLastModified) {
            TContentCoreSpecInfo_Tidy(info);
            return TOVA_E_NOMEM;
        }
    } else if ((class_options & TOVA_CNTCLS_USE_CURDATE_AS_VALIDATOR) && have_now) {
        TDate fields;
        tova_time_utcdate(&now, &fields);
        static constexpr char kFormat[] = "%a, %d %b %Y %H:%M:%S GMT";
        const int32_t need = tova_time_format(nullptr, 0, kFormat, &fields);
        if (need > 0) {
            info->fLastModified = String_NewSS(nullptr, need);
            if (info->fLastModified) {
                TovaLocked<char, TString> text(info->fLastModified);
                tova_time_format(text.get(), need + 1, kFormat, &fields);
            }
        }
    }

    TTextSlice expires_value{};
    const bool has_expires = FindNamed(header, length, "Expires", &expires_value);
    bool heuristic = false;
    if (has_expires) {
        TTime expires{};
        if (tova_time_parse(expires_value.s, expires_value.len, 0, &expires)) {
            if (have_now && date_parsed) {
                int32_t delta = tova_time_diff_seconds(&expires, &date);
                info->fExpires = Plus(now, delta < 0 ? 0 : delta);
            } else {
                info->fExpires = expires;
            }
        } else {
            info->fExpires = now;
        }
        info->fExpiresType = TOVA_CONTENT_EXPIRE_TIME;
    } else if (date_parsed && info->fLastModified && (class_options & TOVA_CNTCLS_HEURISTIC_EXPIRES)) {
        TOVA_ASSERT(!(class_options & (TOVA_CNTCLS_USE_DATE_AS_VALIDATOR | TOVA_CNTCLS_USE_CURDATE_AS_VALIDATOR)));
        TTime modified{};
        bool parsed;
        {
            TovaLocked<char, TString> text(info->fLastModified);
            parsed = tova_time_parse(text.get(), TString_Length(info->fLastModified), 0, &modified);
        }
        if (parsed) {
            int32_t age = tova_time_diff_seconds(&date, &modified);
            info->fExpires = have_now ? Plus(now, (age < 0 ? 0 : age) / 10) : TTime{0, 0};
            info->fExpiresType = TOVA_CONTENT_EXPIRE_TIME;
            heuristic = true;
        }
    }
    if (!has_expires && !heuristic && default_max_age >= 0) {
        info->fExpires = have_now ? Plus(now, default_max_age) : TTime{0, 0};
        info->fExpiresType = TOVA_CONTENT_EXPIRE_TIME;
    }

    if (FindNamed(header, length, "Pragma", &value) && tova_ss_istreq_cs(value.s, value.len, "no-cache"))
        info->fFlag |= TOVA_CORESPEC_FLAG_NOCACHE;
    if (FindValue(header, length, TOVA_HPHDR_CACHE_CONTROL, &value)) {
        int32_t max_age = -1;
        tova_bool no_cache = tova_false, no_store = tova_false, must_revalidate = tova_false;
        tova_inet_parse_cache_control(value.s, value.len, &max_age, &no_cache, &no_store, &must_revalidate);
        if (no_cache)
            info->fFlag |= TOVA_CORESPEC_FLAG_NOCACHE;
        if (no_store)
            info->fFlag |= TOVA_CORESPEC_FLAG_NOSTORE;
        if (max_age >= 0) {
            if (have_now)
                info->fExpires = Plus(now, max_age);
            else if (date_parsed)
                info->fExpires = Plus(date, max_age);
            else
                info->fExpires = TTime{0, 0};
            info->fExpiresType = TOVA_CONTENT_EXPIRE_TIME;
            if (must_revalidate)
                info->fExpiresType = TOVA_CONTENT_EXPIRE_MUST_REVALIDATE;
        } else if (must_revalidate) {
            info->fExpiresType = TOVA_CONTENT_EXPIRE_MUST_REVALIDATE;
        }
    }
    return TOVA_E_OK;
}

int32_t TContentCoreSpecInfo_ParseHeaderTS(TContentCoreSpecInfo* info, TString header, const TTime* now,
                                           int32_t default_max_age, uint32_t class_options)
{
    if (!header)
        return TOVA_E_OK;
    // The header text is copied out: parsing allocates and the string may move.
    const int32_t length = TString_Length(header);
    char* copy = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (copy == nullptr)
        return TOVA_E_NOMEM;
    {
        TovaLocked<char, TString> text(header);
        memcpy(copy, text.get(), size_t(length));
    }
    const int32_t result = TContentCoreSpecInfo_ParseHeader(info, copy, length, now, default_max_age, class_options);
    tova_std_memory_free(copy);
    return result;
}

void TContentCoreSpec_ApplyInfo(TContentCoreSpec* self, TContentCoreSpecInfo* info)
{
    for (uint32_t bit = 1; bit <= 256; bit <<= 1)
        if (info->fFlag & bit)
            self->fFlag |= bit;
    if (info->fContentLength >= 0)
        self->fContentLength = info->fContentLength;
    if (info->fEntityLength >= 0)
        self->fEntityLength = info->fEntityLength;
    if (!IsZero(&info->fTime))
        self->fTime = info->fTime;
    if (info->fExpiresType == TOVA_CONTENT_EXPIRE_TIME || info->fExpiresType == TOVA_CONTENT_EXPIRE_MUST_REVALIDATE)
        TContentCoreSpec_SetExpires(self, info->fExpiresType, &info->fExpires);
    if (info->fETag) {
        TContentCoreSpec_SetETag(self, info->fETag);
        info->fETag = tova_vhandle_nil;
    }
    if (info->fLastModified) {
        TContentCoreSpec_SetLastModified(self, info->fLastModified);
        info->fLastModified = tova_vhandle_nil;
    }
}
