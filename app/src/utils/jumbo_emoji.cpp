/*
 * Tells whether a text is made of just one to three emoji, and builds the path of an emoji's
 * animation from its code points. The count strips ASCII white space, rejects ordinary text, then
 * works from the numbers of pictographs, joiners and regional indicators. Zero stands for every
 * text that does not qualify.
 */
#include "utils/jumbo_emoji.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Built on first use: no regular expression is compiled at start-up.
const QRegularExpression& emojiOnlyRx() {
    // Digits, # and * are let in as the base of keycap emoji, so "123" passes here and is turned
    // away later for lack of a pictograph.
    static const QRegularExpression rx(
        QStringLiteral("^(?:\\p{Extended_Pictographic}|[\\x{1F1E6}-\\x{1F1FF}]|[\\x{1F3FB}-\\x{1F3FF}]|\\x{200D}|"
                       "\\x{FE0F}|\\x{20E3}|[\\x{E0020}-\\x{E007F}]|[0-9#*])+$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

const QRegularExpression& emojiCoreRx() {
    static const QRegularExpression rx(QStringLiteral("[\\p{Extended_Pictographic}\\x{20E3}]"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

const QRegularExpression& regionalIndicatorRx() {
    static const QRegularExpression rx(QStringLiteral("[\\x{1F1E6}-\\x{1F1FF}]"));
    return rx;
}

int countMatches(const QRegularExpression& rx, const QString& text) {
    int n = 0;
    for (auto it = rx.globalMatch(text); it.hasNext(); it.next()) ++n;
    return n;
}

bool isAsciiSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

}  // namespace

int jumboEmojiCount(const QString& text) {
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (!isAsciiSpace(c)) compact.append(c);
    }
    if (compact.isEmpty()) return 0;
    // Cheap early exit for ordinary text: a letter from the Latin range is never part of an emoji.
    for (QChar c : compact) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return 0;
    }
    if (!emojiOnlyRx().match(compact).hasMatch()) return 0;
    const int pictographs = countMatches(emojiCoreRx(), compact);
    const int regional = countMatches(regionalIndicatorRx(), compact);
    if (pictographs == 0 && regional == 0) return 0;
    const int joiners = int(compact.count(QChar(0x200D)));
    // A joiner merges two pictographs into one: a family of three people has 3 pictographs and 2
    // joiners, giving 1. Two regional indicators make a flag, and an odd one left over counts as
    // one more.
    const int n = pictographs - joiners + (regional + 1) / 2;
    return n >= 1 && n <= 3 ? n : 0;
}

QString animatedEmojiPath(const QString& emoji, bool stripVariationSelectors) {
    QStringList points;
    // Read as UCS-4 so that a surrogate pair gives one number, "1f600" for U+1F600.
    for (const char32_t cp : emoji.toUcs4()) {
        // U+2764 U+FE0F gives "2764" when stripped and "2764_fe0f" otherwise.
        if (stripVariationSelectors && cp == 0xFE0F) continue;
        points.append(QString::number(quint32(cp), 16));
    }
    return QStringLiteral("/s/e/notoemoji/latest/") + points.join(QLatin1Char('_')) + QStringLiteral("/lottie.json");
}
