// Where the volume prompt first looks for a continuation volume, and what it is called.
#pragma once

// The current folder: volumes beside the setup program are found by just pressing OK.
constexpr char kVolumeDefaultFolder[] = ".\\";
// Receives the volume number: volume number 2 is setup2.vol.
constexpr char kVolumeFileNameFormat[] = "setup%d.vol";
