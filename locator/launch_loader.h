#pragma once
// Fills launchSettings from the launch arguments when the command line is not empty,
// otherwise from "settings.ini" beside gondrel.exe. Runs on the window thread.
void LoadLaunchSettings();
