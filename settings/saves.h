#pragma once
// The editor's two save commands, each on the values the window shows: "Main config"
// writes "settings.ini" beside the editor, "Shortcut" a Start-menu entry that starts
// Gondrel with them. Either file is written whole or not at all; the user is told which.
void SaveConfiguration();
void CreateShortcut();
