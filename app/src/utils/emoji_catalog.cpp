/*
 * Finds, names and searches the emoji of a constant table, where the row number serves as the
 * identity of an emoji throughout. Lookups by row read the table directly; indexOf(), indicesOf()
 * and search() go through an index built once from all rows. The same fold() prepares the indexed
 * words and the query, so the two can be compared letter by letter. withSkinTone() relies on
 * indexOf() to get from any form of an emoji to its table row.
 */
#include "utils/emoji_catalog.h"

#include "utils/emoji_table.h"

#include <QHash>
#include <QVector>
#include <algorithm>
#include <array>

namespace emoji_catalog {

namespace {

constexpr char32_t kVariationSelector = 0xFE0F;

// The words of one emoji, folded: its names and keywords in both languages.
struct EmojiWords {
    QString haystack;  // "|word word|word…|", every entry between bars
    QString nameIt;
    QString nameEn;
    // Whole folded entries, the names among them, for the exact-match rank of search().
    QStringList keywords;
};

// A position in words is the row number in the table, and the two other members hold row numbers
// too. The rows must therefore be appended in table order, without skipping one.
struct CatalogIndex {
    QVector<EmojiWords> words;
    QHash<QString, int> byEmoji;
    std::array<QList<int>, kCategoryCount> byCategory;
};

const CatalogIndex& catalogIndex() {
    // Built on first use (the keyboard's first show or first search).
    static const CatalogIndex index = [] {
        CatalogIndex out;
        out.words.reserve(emoji_table::kRowCount);
        for (int i = 0; i < emoji_table::kRowCount; ++i) {
            const emoji_table::Row& row = emoji_table::kRows[i];
            const QStringList it = QString::fromUtf8(emoji_table::text(row.italian)).split(u'|');
            const QStringList en = QString::fromUtf8(emoji_table::text(row.english)).split(u'|');
            EmojiWords w;
            w.nameIt = fold(it.value(0));
            w.nameEn = fold(en.value(0));
            QString hay(QLatin1Char('|'));
            for (const QStringList* list : {&it, &en})
                for (const QString& word : *list) {
                    const QString f = fold(word);
                    // An entry that folds to nothing is left out of both the keywords and the
                    // haystack.
                    if (f.isEmpty()) continue;
                    w.keywords.append(f);
                    hay += f;
                    hay += QLatin1Char('|');
                }
            w.haystack = hay;
            out.words.append(std::move(w));
            const QString emoji = QString::fromUtf8(emoji_table::text(row.emoji));
            out.byEmoji.insert(emoji, i);
            QString bare = emoji;
            bare.remove(QChar(kVariationSelector));
            // Emoji are found with or without the selector: U+2764 U+FE0F is entered under that
            // form and under U+2764 alone, both giving the same row.
            if (bare != emoji) out.byEmoji.insert(bare, i);
            // Held to 1…8, so the list of category 0 (recent) stays empty and a number out of
            // range cannot index past the array.
            const int category = std::clamp(int(row.category), 1, kCategoryCount - 1);
            out.byCategory[size_t(category)].append(i);
        }
        return out;
    }();
    return index;
}

bool isToneModifier(char32_t cp) { return cp >= 0x1F3FB && cp <= 0x1F3FF; }

// Whether `term` starts a word of the haystack.
bool startsAWord(const QString& haystack, const QString& term) {
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(term, from);
        if (at < 0) return false;
        const QChar before = at > 0 ? haystack.at(at - 1) : QChar(u'|');
        // A hit inside a word is passed over and the search goes on one character later. In
        // "|cuore|", "cuo" follows a bar and matches; "ore" follows "u" and does not.
        if (!before.isLetterOrNumber()) return true;
        from = at + 1;
    }
}

}  // namespace

int count() { return emoji_table::kRowCount; }

QString emojiAt(int index) {
    if (index < 0 || index >= emoji_table::kRowCount) return {};
    return QString::fromUtf8(emoji_table::text(emoji_table::kRows[index].emoji));
}

Category categoryAt(int index) {
    // An index outside the table answers smileys, so the result is always a valid category.
    if (index < 0 || index >= emoji_table::kRowCount) return Category::smileys;
    return Category(std::clamp(int(emoji_table::kRows[index].category), 1, kCategoryCount - 1));
}

bool takesSkinTone(int index) { return index >= 0 && index < emoji_table::kRowCount && emoji_table::kRows[index].tones; }

QString italianNameAt(int index) {
    if (index < 0 || index >= emoji_table::kRowCount) return {};
    return QString::fromUtf8(emoji_table::text(emoji_table::kRows[index].italian)).section(u'|', 0, 0);
}

QString englishNameAt(int index) {
    if (index < 0 || index >= emoji_table::kRowCount) return {};
    return QString::fromUtf8(emoji_table::text(emoji_table::kRows[index].english)).section(u'|', 0, 0);
}

// Tries three forms in turn: the text as given, the text without tone modifiers, and that base
// with a variation selector after its first code point.
int indexOf(const QString& emoji) {
    const CatalogIndex& index = catalogIndex();
    const auto hit = index.byEmoji.constFind(emoji);
    if (hit != index.byEmoji.constEnd()) return *hit;
    // A toned form: its base without the modifiers.
    const QList<uint> cps = emoji.toUcs4();
    QList<uint> base;
    for (const uint cp : cps)
        if (!isToneModifier(cp)) base.append(cp);
    // Nothing was removed, so the base would be the text that was already looked up.
    if (base.size() == cps.size()) return -1;
    const QString bare = QString::fromUcs4(reinterpret_cast<const char32_t*>(base.constData()), base.size());
    const auto found = index.byEmoji.constFind(bare);
    if (found != index.byEmoji.constEnd()) return *found;
    // The base as the table writes it, with the selector after its first code point.
    if (!base.isEmpty()) {
        QList<uint> withSelector = base;
        // Needed for joined sequences: U+1F575 U+1F3FD U+200D U+2642 U+FE0F loses its tone, but
        // the qualified form also has U+FE0F right after U+1F575, which the toned form leaves out.
        withSelector.insert(1, kVariationSelector);
        const auto again = index.byEmoji.constFind(
            QString::fromUcs4(reinterpret_cast<const char32_t*>(withSelector.constData()), withSelector.size()));
        if (again != index.byEmoji.constEnd()) return *again;
    }
    return -1;
}

const QList<int>& indicesOf(Category category) {
    return catalogIndex().byCategory[size_t(std::clamp(int(category), 0, kCategoryCount - 1))];
}

QString withSkinTone(const QString& emoji, int tone) {
    if (tone < 1 || tone > 5) return emoji;
    const int at = indexOf(emoji);
    if (at < 0 || !takesSkinTone(at)) return emoji;
    // Starts from the table's untoned form, so an emoji that already has a tone gets it replaced,
    // not a second one added.
    const QList<uint> cps = emojiAt(at).toUcs4();
    if (cps.isEmpty()) return emoji;
    // Tone 1 gives U+1F3FB and tone 5 U+1F3FF. With tone 3, U+270C U+FE0F becomes U+270C U+1F3FD:
    // the modifier takes the selector's place.
    QList<uint> out{cps.first(), uint(0x1F3FA + tone)};
    qsizetype rest = 1;
    if (rest < cps.size() && cps.at(rest) == kVariationSelector) ++rest;
    for (qsizetype i = rest; i < cps.size(); ++i) out.append(cps.at(i));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

QString fold(const QString& text) {
    // Decomposition splits an accented letter into letter and mark, so the loop can drop the mark
    // alone: "Perché" becomes "perche".
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        out.append(c);
    }
    return out.trimmed();
}

QList<int> search(const QString& query, int limit) {
    const QString folded = fold(query);
    if (folded.isEmpty()) return {};
    const QStringList terms = folded.split(u' ', Qt::SkipEmptyParts);
    const CatalogIndex& index = catalogIndex();
    // Three ranks filled in row order; joining them at the end keeps keyboard order within each
    // rank without sorting.
    std::array<QList<int>, 3> ranks;
    for (int i = 0; i < index.words.size(); ++i) {
        const EmojiWords& w = index.words.at(i);
        bool all = true;
        for (const QString& term : terms)
            if (!startsAWord(w.haystack, term)) {
                all = false;
                break;
            }
        if (!all) continue;
        // The name is compared with the whole folded query, blanks included, while the keyword
        // test below takes the words one by one.
        if (w.nameIt.startsWith(folded) || w.nameEn.startsWith(folded)) {
            ranks[0].append(i);
        } else if (std::any_of(terms.cbegin(), terms.cend(), [&w](const QString& t) { return w.keywords.contains(t); })) {
            ranks[1].append(i);
        } else {
            ranks[2].append(i);
        }
    }
    QList<int> out = ranks[0] + ranks[1] + ranks[2];
    // A limit of 0 or less leaves the list whole. The cut comes after ranking, so the best matches
    // are the ones kept.
    if (limit > 0 && out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace emoji_catalog
