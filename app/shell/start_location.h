// What is wrong with the page that the command line names, said so that the user can mend it.
//
// The location check of the terminal list refuses what the handset's
// browser cannot open, and the program then shows the home page instead;
// a file that is not there loads as an empty screen. Both are a typing
// slip of the user far more often than a wish, so the command line says so.
#pragma once

#include <string>
#include <string_view>

namespace sk3 {

// One line for the user (without the program's name), or "" when the location can be opened.
// `given` is the command line's text, `location` what the location check
// made of it and `accepted` the check's verdict; `schemes` is the handset's
// list of the addresses its browser opens ("http:// https:// file://").
[[nodiscard]] std::string StartLocationProblem(std::string_view given, std::string_view location, bool accepted,
                                               std::string_view schemes);

// A plain argument that names an existing file from the current folder, as
// an absolute path of this system ("" when it is no such file).
[[nodiscard]] std::string AbsoluteFilePath(std::string_view given);

}  // namespace sk3
