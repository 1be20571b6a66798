// The settings-file library: typed values by section and key, in a settings file or in the registry store.
//
// This is the least form of the outside library that the main program
// imports by ordinal; each function carries the ordinal it is imported by,
// and ProfStore_ByOrdinal hands out the same functions by number.
//
// A store is one text file: the settings files are the files the caller
// names, the registry store of a root key is one file per root under the
// user's config folder ("<config>/nexasim/registry/<root>.reg"). Inside, a
// section is the key path "<selected root>\<section>" and a key is a value
// name in it; names compare without regard to ASCII case. Texts are kept as
// the caller's ANSI bytes; integers and flags as decimal text, so a key reads
// as an integer only when its whole text is a decimal number.
//
// Writes to the registry store reach its file at once, under a lock shared
// by the user's processes. Writes to a settings file are kept in memory
// while a write transaction is open and reach the file when it is
// committed; without a transaction they are written at once. Reads see
// changes that other processes wrote since the store was read.
#pragma once

#include <cstdint>

#define PROFSTORE_API extern "C" __attribute__((visibility("default")))

// The root keys of the registry store, with the system's values.
inline constexpr uint32_t kProfStoreCurrentUser = 0x80000001;
inline constexpr uint32_t kProfStoreLocalMachine = 0x80000002;

// 11: opens a settings file (created on its first write when missing); a
// handle above 0, or 0 when the path does not map or the file is not a store.
PROFSTORE_API int32_t ProfStore_OpenFile(const char* path);
// 12: opens the registry store of a root key; a handle above 0, or 0.
PROFSTORE_API int32_t ProfStore_OpenRegistry(uint32_t rootKey);
// 17: begins a write transaction (settings files only); non-zero when one began.
PROFSTORE_API int32_t ProfStore_BeginWrite(int32_t store);
// 18: writes what the transaction changed and ends it; non-zero when it reached the file.
PROFSTORE_API int32_t ProfStore_CommitWrite(int32_t store);
// 19: closes a handle; a transaction still open is given up.
PROFSTORE_API int32_t ProfStore_Close(int32_t store);
// 21: selects the key path (registry) or root element (file) that sections live under.
PROFSTORE_API int32_t ProfStore_SelectRoot(int32_t store, const char* path);
// 31, 33, 34: write a flag, an integer or a text; non-zero on success.
PROFSTORE_API int32_t ProfStore_WriteFlag(int32_t store, const char* section, const char* key, int32_t value);
PROFSTORE_API int32_t ProfStore_WriteInt(int32_t store, const char* section, const char* key, int32_t value);
PROFSTORE_API int32_t ProfStore_WriteText(int32_t store, const char* section, const char* key, const char* value);
// 41, 43: the stored flag or integer, or the default when there is none.
PROFSTORE_API int32_t ProfStore_ReadFlag(int32_t store, const char* section, const char* key, int32_t fallback);
PROFSTORE_API int32_t ProfStore_ReadInt(int32_t store, const char* section, const char* key, int32_t fallback);
// 44: the stored text, or `fallback`. The pointer stays valid until the next
// call with this handle; callers copy it at once.
PROFSTORE_API const char* ProfStore_ReadText(int32_t store, const char* section, const char* key,
                                             const char* fallback);

// Not imported by ordinal: non-zero when the registry store's file was there
// when the handle was opened but could not be read, so that it reads as
// empty; the file is kept beside the new one at the first write.
PROFSTORE_API int32_t ProfStore_WasDamaged(int32_t store);

// Not imported by ordinal: non-zero when what is written to the store cannot
// reach its file: the file's name is taken by something that is no file (a
// folder) or a write to it has failed since the handle was opened.
PROFSTORE_API int32_t ProfStore_WritesFail(int32_t store);
// Not imported by ordinal: the native path of the store's file, valid until
// the handle is closed; empty for an unknown handle.
PROFSTORE_API const char* ProfStore_FilePath(int32_t store);

// The function of an ordinal above, nullptr for another number.
PROFSTORE_API void* ProfStore_ByOrdinal(int32_t ordinal);
