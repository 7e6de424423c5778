#pragma once
// The emoji keyboard's raw table (emoji_table.cpp, written by
// scripts/gen-emoji-data): constant data only, without pointers, so nothing
// runs or is relocated at start-up. utils/emoji_catalog reads it.

namespace emoji_table {

struct Row {
    unsigned emoji;          // in kText: UTF-8, fully qualified, without a skin tone
    unsigned italian;        // in kText: "name|keyword|keyword…"
    unsigned english;        // in kText: the same in English
    unsigned char category;  // 1 smileys and people … 8 flags
    unsigned char tones;     // 1: takes a skin tone after its first code point
};

extern const char kText[];
extern const Row kRows[];
extern const int kRowCount;

// The text that starts at that place of kText.
inline const char* text(unsigned at) { return kText + at; }

}  // namespace emoji_table
