#pragma once
// The font for emoji: the colour emoji families of the platforms, in order.

#include <QFont>

// A font of the logical pixel size whose families fall back to "Apple Color
// Emoji", "Segoe UI Emoji", "Noto Color Emoji" (text colour: white).
QFont emojiTextStyle(double size);
