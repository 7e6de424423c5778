/*
 * Holds the composer's decisions as functions of their arguments, with no state of its own. A raw
 * tag passes through normalizeTag in addTag, which keeps the caller's selection ordered and free
 * of duplicates; finalBody later asks tagSuffix, and through it bodyContainsTag, which selected
 * tags still have to be appended. The remaining functions choose the role's abilities, the post
 * type and the small display texts.
 */
#include "models/post_composer_rules.h"

#include "l10n/app_lang.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace post_compose {

namespace {

bool composeNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

}  // namespace

QString normalizeTag(const QString& raw) {
    QString t = raw.trimmed();
    qsizetype hashes = 0;
    while (hashes < t.size() && t.at(hashes) == QLatin1Char('#')) ++hashes;
    t.remove(0, hashes);
    QString kept;
    kept.reserve(t.size());
    for (QChar c : std::as_const(t))
        if (composeNameChar(c)) kept.append(c);
    // Cut after filtering, so dropped characters do not use up the limit; " ##Leg-Day! " becomes
    // "legday".
    if (kept.size() > kMaxTagLength) kept.truncate(kMaxTagLength);
    return kept.size() >= 2 ? kept.toLower() : QString();
}

bool bodyContainsTag(const QString& body, const QString& tag) {
    if (tag.isEmpty()) return false;
    // The lookarounds use the same character set as composeNameChar, so a tag ends where
    // normalizeTag would end it: "#fit" is found in "(#Fit)" but not in "#fitness" or "a#fit".
    const QRegularExpression re(QStringLiteral("(?:^|(?<=[^A-Za-z0-9_]))#") + QRegularExpression::escape(tag) +
                                    QStringLiteral("(?![A-Za-z0-9_])"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(body).hasMatch();
}

TagAdd addTag(QStringList& selected, const QString& raw) {
    const QString tag = normalizeTag(raw);
    if (tag.isEmpty()) return TagAdd::empty;
    // Tested before the limit, so picking a present tag again with 15 selected gives unchanged,
    // not limitReached. The comparison is case-sensitive and relies on stored tags being
    // normalised.
    if (selected.contains(tag)) return TagAdd::unchanged;
    if (selected.size() >= kMaxTags) return TagAdd::limitReached;
    selected.append(tag);
    return TagAdd::added;
}

QString tagSuffix(const QString& body, const QStringList& selected) {
    QStringList missing;
    for (const QString& tag : selected)
        if (!bodyContainsTag(body, tag)) missing << QLatin1Char('#') + tag;
    return missing.join(QLatin1Char(' '));
}

QString finalBody(const QString& body, const QStringList& selected) {
    const QString trimmed = body.trimmed();
    // "Ciao #fit" with the tags fit and legs becomes "Ciao #fit", an empty line, then "#legs".
    const QString suffix = tagSuffix(trimmed, selected);
    if (suffix.isEmpty()) return trimmed;
    if (trimmed.isEmpty()) return suffix;
    return trimmed + QStringLiteral("\n\n") + suffix;
}

RoleAbilities abilitiesFor(const QString& role) {
    if (role == QLatin1StringView("owner") || role == QLatin1StringView("staff")) return {false, false, false, true};
    if (role == QLatin1StringView("trainer")) return {true, false, true, false};
    if (role == QLatin1StringView("nutritionist")) return {false, true, true, false};
    // An empty or unknown role also ends here.
    return {true, true, true, false};
}

bool canPost(bool hasText, bool hasImages, bool hasVideo, bool hasSource) {
    return hasText || hasImages || hasVideo || hasSource;
}

QString postTypeFor(bool hasVideo, bool hasImages) {
    if (hasVideo) return QStringLiteral("video");
    return hasImages ? QStringLiteral("image") : QStringLiteral("text");
}

QString bodyCounter(const QString& body) {
    int clusters = 0;
    // The finder starts at 0 and returns -1 past the end, so each step counts one cluster: an
    // empty body gives 0, and a letter with a combining accent gives 1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, body);
    while (finder.toNextBoundary() > 0) ++clusters;
    return QString::number(clusters) + QLatin1Char('/') + QString::number(kBodyLimit);
}

QString videoBadge(qint64 bytes) {
    // A MB is 1048576 bytes here: 3565158 bytes shows as "3.4".
    const QString mb = QString::number(double(bytes) / 1048576.0, 'f', 1);
    return AppLang::tArgs(QStringLiteral("Video pronto · {mb} MB — pubblica per caricarlo{extra}"),
                          {{QStringLiteral("mb"), mb},
                           {QStringLiteral("extra"), AppLang::t(QStringLiteral(" · anteprima generata dopo la pubblicazione"))}});
}

}  // namespace post_compose
