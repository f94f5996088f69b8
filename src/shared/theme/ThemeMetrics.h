#pragma once

// Spacing, radii and text sizes shared by every screen, so that layouts line up and nobody
// scatters pixel numbers. Style sheets and layouts both read from here.
namespace ThemeMetrics {

inline constexpr int kSpaceXs = 4;
inline constexpr int kSpaceS = 8;
inline constexpr int kSpaceM = 12;
inline constexpr int kSpaceL = 16;
inline constexpr int kSpaceXl = 24;

inline constexpr int kCardRadius = 16;
inline constexpr int kInputRadius = 12;
inline constexpr int kButtonRadius = 18;
// Text line of a button; with the padding it makes a 40 px button.
inline constexpr int kButtonTextHeight = 20;

inline constexpr int kAppBarHeight = 56;
inline constexpr int kIconSize = 22;
// Forms and settings stay readable on wide windows.
inline constexpr int kContentMaxWidth = 720;

inline constexpr int kTitleTextPx = 20;
inline constexpr int kCardTitleTextPx = 16;
inline constexpr int kBodyTextPx = 14;
inline constexpr int kSmallTextPx = 12;

} // namespace ThemeMetrics
