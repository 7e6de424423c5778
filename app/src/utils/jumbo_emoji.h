#pragma once
// Messages made only of emoji: how many there are (1 to 3 are drawn big and
// without a bubble in chats, and big in comments), and where the animation
// of a single one is found on the animated-emoji host.

#include <QString>

// The number of emoji when the text (whitespace ignored) is made only of
// emoji and there are one to three of them; 0 otherwise. A skin tone, a
// keycap, a flag (two regional letters) and a sequence glued by zero-width
// joiners each count as one; digits, "#" and "*" alone are not emoji.
int jumboEmojiCount(const QString& text);

// The path of the emoji's animation file on the animated-emoji host:
// "/s/e/notoemoji/latest/" + the code points in lower-case hexadecimal
// joined by "_" + "/lottie.json"; with stripVariationSelectors the U+FE0F
// selectors are left out (U+2764 U+FE0F: "2764_fe0f", stripped "2764").
QString animatedEmojiPath(const QString& emoji, bool stripVariationSelectors = false);
