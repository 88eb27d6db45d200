#pragma once
// The value in force for a settings key the file does not hold, where it is not the
// zero of its kind (0, false): what the drill window, and the Word export, use then.
// The loader reads with these defaults, and the settings dialog shows them for a
// missing key, so that OK without a change changes nothing the user can see.
#include <string_view>

namespace bramel {

// red + 256 * green + 65536 * blue
constexpr int colourValue(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

inline constexpr int kOlive = colourValue(128, 128, 0);
// Light enough for black text, and each unlike the olive background and the others.
inline constexpr int kDefaultCorrectColor = colourValue(96, 216, 96);
inline constexpr int kDefaultErrorColor = colourValue(240, 104, 104);
inline constexpr int kDefaultCheckedColor = colourValue(128, 192, 255);

// The value in force for `key` (names matched without regard to case), booleans as 1
// and 0; `kindDefault` for a key not listed.
int defaultInForce(std::string_view key, int kindDefault);

}  // namespace bramel
