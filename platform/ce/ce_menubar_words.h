#pragma once
// The menu-bar resource (RT_RCDATA) as the shell reads it, in 16-bit words:
//
//   menu id, key count,
//   then per key: image, command, state, style, string id, 0, popup index
//
// image I_IMAGENONE (65534) for a text key; state TBSTATE_ENABLED; style
// TBSTYLE_AUTOSIZE, with TBSTYLE_DROPDOWN for a key that opens a popup; the key's text is
// the string; the popup index is the position of a popup in the named menu, or NOMENU.
// Only #defines here: resource scripts include this file too.

#define NOMENU 0xFFFF

#define SHMB_HEADER_WORDS 2
#define SHMB_WORDS_PER_KEY 7
