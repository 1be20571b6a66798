// The well-known texts of MIME messages that both code lines number the same:
// header and parameter names (index = id), transfer encodings and
// dispositions. Each line lays out its own lookup table over them.
#pragma once

inline constexpr const char* kTovaMIMEHeaderNames[] = {
    "MIME-Version", "Content-Type", "Content-Transfer-Encoding", "Content-Length", "Content-Location",
    "Content-ID", "Content-Description", "Content-Disposition", "charset", "type", "padding", "boundary",
    "number", "total", "id", "access-type", "expiration", "size", "permission", "name", "filename",
    "creation-date", "modification-date", "read-date",
};
inline constexpr const char* kTovaMIMETransferEncodings[] = {"7bit", "8bit", "binary", "quoted-printable", "base64"};
inline constexpr const char* kTovaMIMEDispositions[] = {"attachment", "inline"};
