#pragma once
// The emoji of the emoji keyboard (utils/emoji_table.cpp: 1,870 emoji of
// Unicode Emoji 15 with their CLDR names and keywords in Italian and
// English), by category, with skin tones and the keyword search.
//
// Search: the query is lower-cased and its accents dropped, then split at
// blanks; an emoji matches when every word of the query starts a word of
// its Italian or English name or keywords ("cuo" finds ❤️ "cuore", "thumb
// up" finds 👍). Emoji whose name starts with the query come first, then
// those with a keyword equal to one of its words, then the others, each in
// keyboard order. The search index is built on first use, not at start-up.

#include <QList>
#include <QString>
#include <QStringList>

namespace emoji_catalog {

enum class Category { recent, smileys, animals, food, activities, places, objects, symbols, flags };
inline constexpr int kCategoryCount = 9;

int count();
QString emojiAt(int index);
Category categoryAt(int index);
bool takesSkinTone(int index);
QString italianNameAt(int index);
QString englishNameAt(int index);
// The index of an emoji without a skin tone (a toned one finds its base); -1 when unknown.
int indexOf(const QString& emoji);
// The emoji of a category, in keyboard order (none for recent: the keyboard keeps those).
const QList<int>& indicesOf(Category category);

// The emoji with a skin tone (1 light … 5 dark) after its first code point
// (dropping the variation selector there); 0 or an emoji without tones: unchanged.
QString withSkinTone(const QString& emoji, int tone);

// Lower case without accents (NFD, combining marks dropped).
QString fold(const QString& text);
// The matching emoji, best first; limit 0: all.
QList<int> search(const QString& query, int limit = 0);

}  // namespace emoji_catalog
