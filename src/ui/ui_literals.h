// Texts of the progress dialog and the volume prompt that are not in the string table.
#pragma once

// Percentage of the progress dialog: the number, then the character code 37 ('%').
constexpr char kPercentFormat[] = "%d%c";
// Follows string 83 in the volume prompt; receives the number of the volume asked for.
constexpr char kVolumeNumberFormat[] = " %d.";
