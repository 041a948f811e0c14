#pragma once
// Every #define of an id header with its value, as the compiler works it out. The build
// lists the names from the header itself (<stem>.inc, CONTRACT_ID(name) a line); the
// headers of the two programs reuse numbers and names, so each list is built on its own.
#include <span>

struct NamedNumber {
    const char* name;
    long long value;
};

#define CONTRACT_ID(name) {#name, static_cast<long long>(name)},

std::span<const NamedNumber> GondrelIds();   // resources/gondrel_ids.h
std::span<const NamedNumber> SettingsIds();  // resources/settings_ids.h
std::span<const NamedNumber> CeShellIds();   // platform/ce/ce_menubar_ids.h
