// The signature index and the candidate prefilter of a scan.
//
// Running every record's program on every download would be too slow, so
// each record names the scan types it applies to and up to 32 four-byte
// anchors that the data must contain. The index, built once into the pool,
// maps anchor keys to records per scan type; a prefilter slides a 4-byte
// window over the scanned data and collects the records whose anchors occur,
// then the records that have none, and hands them out one by one.
#pragma once

#include <cstdint>

#include "zyn_store.h"

enum : uint32_t {
    kZynErrorScanType = 0x0200000D,
    kZynErrorRecordType = 0x0200000E,
    kZynErrorNoTypeList = 0x0200000F,
    kZynErrorTooManyCandidates = 0x02000013,
    kZynErrorTooManyAnchors = 0x0200001B,
};

inline constexpr uint32_t kZynScanTypes = 32;
inline constexpr uint32_t kZynTypeCommon = 31;  // records that are candidates for every type
inline constexpr uint32_t kZynMaxAnchors = 32;
inline constexpr uint32_t kZynCandidateLists = 32;
inline constexpr uint32_t kZynCandidatesPerList = 64;

// The index in the pool: per scan type a hash table and a list of the
// records without anchors, both pool handles (0 for none).
//   table:  P (a prime), then P bucket handles;
//   bucket: a count, then that many pairs {record number, anchor key};
//   list:   a count, then that many pairs {record number, 0}.
struct ZynSigIndex {
    ZynHandle database;
    ZynHandle table[kZynScanTypes];
    ZynHandle list[kZynScanTypes];
};

// The anchor key of four bytes: A to Z folded to a to z, little-endian.
[[nodiscard]] uint32_t ZynAnchorKey(const uint8_t* bytes);
// The bucket count for `count` anchors: the smallest prime not below it.
[[nodiscard]] uint32_t ZynSigIndex_TableSize(uint32_t count);

// Builds the index over an open database: its handle, or 0.
[[nodiscard]] ZynHandle ZynSigIndex_Build(ZynHandle db);
// Gives the index, its tables, buckets and lists back to the pool.
void ZynSigIndex_Free(ZynHandle index);

struct ZynPrefilter;
[[nodiscard]] ZynPrefilter* ZynPrefilter_New(ZynHandle index, uint32_t scanType);
void ZynPrefilter_Delete(ZynPrefilter* prefilter);
// Feeds consecutive pieces of the data: 0, or -1 when a candidate is refused.
[[nodiscard]] int ZynPrefilter_Feed(ZynPrefilter* prefilter, const uint8_t* bytes, uint32_t count);
// 1 with the candidate record read whole (valid until the next call), 0 when
// there is none left or it cannot be read.
[[nodiscard]] int ZynPrefilter_First(ZynPrefilter* prefilter, const uint8_t** record, uint32_t* length,
                                     uint32_t* number);
[[nodiscard]] int ZynPrefilter_Next(ZynPrefilter* prefilter, const uint8_t** record, uint32_t* length,
                                    uint32_t* number);
