#pragma once
// The font for emoji: the colour emoji families of the platforms, in order.

#include <QFont>

// A font of the logical pixel size whose families fall back to "Apple Color
// Emoji", "Segoe UI Emoji", "Noto Color Emoji" (text colour: white).
QFont emojiTextStyle(double size);
// The same families at a size in pixels as given (no UI scale applied).
QFont emojiFontOfPixels(int pixels);
// True when one of those emoji fonts is installed: without one, emoji
// draw as empty boxes and views show a drawn mark instead.
bool hasEmojiFont();
