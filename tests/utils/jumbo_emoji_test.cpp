/*
 * Checks how a text qualifies for large display and which animation path belongs to an emoji. The
 * count works on whole emoji as a reader sees them, not on code points, and is 0 for a text that
 * does not qualify. The path is built from the code points themselves.
 */
#include "utils/jumbo_emoji.h"

#include <gtest/gtest.h>

// The family is seven code points joined into one emoji and counts 1. Four emoji give 0, not 4,
// and so do three flags followed by a lone regional letter, since that letter counts as a fourth.
TEST(JumboEmoji, CountsOnlyTextsMadeOfOneToThreeEmoji) {
    struct Case {
        const char* name;
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"one", "💪", 1},
        {"red heart with its selector", "❤️", 1},
        {"red heart without selector", "❤", 1},
        {"three", "🔥🔥🔥", 3},
        {"four", "🔥🔥🔥🔥", 0},
        {"spaces and a line break ignored", " 😂 \n👍 ", 2},
        {"skin tone is part of its emoji", "👍🏽", 1},
        {"two with tones", "👋🏻👋🏿", 2},
        {"family glued by joiners", "👨‍👩‍👧‍👦", 1},
        {"woman lifting weights, toned", "🏋🏽‍♀️", 1},
        {"flag", "🇮🇹", 1},
        {"two flags", "🇮🇹🇬🇧", 2},
        {"keycap", "1️⃣", 1},
        {"keycap hash", "#️⃣", 1},
        {"bare digit", "1", 0},
        {"bare hash", "#", 0},
        {"text", "ciao", 0},
        {"text with emoji", "ciao 👋", 0},
        {"emoji then punctuation", "👍!", 0},
        {"empty", "", 0},
        {"only spaces", "   ", 0},
        {"a lone regional letter counts as one", "🇮", 1},
        {"three flags and a half", "🇮🇹🇬🇧🇫🇷🇩", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jumboEmojiCount(QString::fromUtf8(c.text)), c.count);
    }
}

// Code points are written in lowercase hex and joined by underscores: thumb 1f44d plus tone 1f3fd
// gives 1f44d_1f3fd. With true as second argument the selector fe0f is dropped, so the heart's
// 2764_fe0f becomes 2764.
TEST(JumboEmoji, AnimationPathsNameTheCodePoints) {
    EXPECT_EQ(animatedEmojiPath(QString::fromUtf8("💪")), QStringLiteral("/s/e/notoemoji/latest/1f4aa/lottie.json"));
    EXPECT_EQ(animatedEmojiPath(QString::fromUtf8("❤️")), QStringLiteral("/s/e/notoemoji/latest/2764_fe0f/lottie.json"));
    EXPECT_EQ(animatedEmojiPath(QString::fromUtf8("❤️"), true), QStringLiteral("/s/e/notoemoji/latest/2764/lottie.json"));
    EXPECT_EQ(animatedEmojiPath(QString::fromUtf8("👍🏽")), QStringLiteral("/s/e/notoemoji/latest/1f44d_1f3fd/lottie.json"));
}
