#pragma once
// The texts of a compiled resource file (.res, as the resource compiler writes it before it
// goes into a program): the string table and the dialog templates, read from the very
// bytes the program loads them from. Built for the machine that builds Gondrel, not for it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct DialogTexts {
    std::u16string caption;                            // empty when the template has none
    std::optional<std::u16string> windowClass;         // none when the template names no class
    std::map<std::uint16_t, std::u16string> controls;  // by control id; pictures left out
};

struct ResourceTexts {
    std::map<std::uint16_t, std::u16string> strings;  // by string id
    std::map<std::uint16_t, DialogTexts> dialogs;     // by dialog id
};

// Reads the resource file at `path` into `texts`; false with `error` saying why when it
// cannot be read or is not a well-formed resource file.
bool ReadResourceTexts(const std::string& path, ResourceTexts& texts, std::string& error);
