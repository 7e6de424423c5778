#pragma once
// The emoji keyboard's raw table (emoji_table.cpp, written by
// scripts/gen-emoji-data): constant data only, nothing runs at start-up.
// utils/emoji_catalog reads it.

namespace emoji_table {

struct Row {
    const char* emoji;      // UTF-8, fully qualified, without a skin tone
    unsigned char category; // 1 smileys and people … 8 flags
    unsigned char tones;    // 1: takes a skin tone after its first code point
    const char* italian;    // "name|keyword|keyword…"
    const char* english;    // the same in English
};

extern const Row kRows[];
extern const int kRowCount;

}  // namespace emoji_table
