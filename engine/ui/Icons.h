#pragma once
// The UI's pictograms: code points of the icon font (Font Awesome 4, shipped with the game
// as fonts/icons.ttf). A label whose font is "Icons" draws them; the font baker bakes
// exactly this set, so a new icon is added here.
#include <cstdint>

namespace engine::ui::icons {

inline constexpr const char* kFont = "Icons";

inline constexpr const char* kCoin = "\uf155";  // a dollar sign, drawn on a gold disc
inline constexpr const char* kGear = "\uf013";
inline constexpr const char* kPause = "\uf04c";
inline constexpr const char* kPlay = "\uf04b";
inline constexpr const char* kSoundOn = "\uf028";
inline constexpr const char* kSoundOff = "\uf026";
inline constexpr const char* kMuted = "\uf00d";  // the cross beside a silent speaker
inline constexpr const char* kVideo = "\uf03d";
inline constexpr const char* kLock = "\uf023";
inline constexpr const char* kHeart = "\uf004";
inline constexpr const char* kTrophy = "\uf091";
inline constexpr const char* kRetry = "\uf01e";
inline constexpr const char* kStar = "\uf005";
inline constexpr const char* kUser = "\uf007";
inline constexpr const char* kBolt = "\uf0e7";
inline constexpr const char* kShield = "\uf132";
inline constexpr const char* kFist = "\uf255";
inline constexpr const char* kClock = "\uf017";
inline constexpr const char* kBrush = "\uf1fc";
inline constexpr const char* kLeft = "\uf053";
inline constexpr const char* kRight = "\uf054";
inline constexpr const char* kGift = "\uf06b";
inline constexpr const char* kLink = "\uf08e";
inline constexpr const char* kClose = "\uf00d";
inline constexpr const char* kWarning = "\uf071";  // a triangle with an exclamation mark

/// Every code point above, for the baker.
inline constexpr uint32_t kAll[] = {0xf155, 0xf013, 0xf04c, 0xf04b, 0xf028, 0xf026, 0xf00d, 0xf03d,
                                    0xf023, 0xf004, 0xf091, 0xf01e, 0xf005, 0xf007, 0xf0e7, 0xf132,
                                    0xf255, 0xf017, 0xf1fc, 0xf053, 0xf054, 0xf06b, 0xf08e, 0xf071};

}  // namespace engine::ui::icons
