/*
 * Turns post maps and texts into what the community views show: text tokens, time stamps,
 * visibility, pinned tiles, remaining times and the destination of a banner button. No function
 * reads the clock; whatever depends on the current time takes it as a parameter. parseServerUtc
 * gives the expiry used by both postNotExpired and pinnedTileText, so hiding a post and labelling
 * it rest on the same instant. categoryOf, postVisible and pinnedTileText branch on
 * posts::postType, where a missing type reads as "text".
 */
#include "models/community_rules.h"

#include "models/banner_draft.h"

#include <QEasingCurve>
#include <algorithm>

#include "models/community_posts.h"
#include "utils/calendar_names.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

namespace community_rules {

namespace {

// A username: letters, digits, "_" and single dots between them ("demo.client"),
// so a dot is part of the name only when a name character follows it.
const QString kMentionPattern = QStringLiteral("(?<![A-Za-z0-9_@])@([A-Za-z0-9_](?:[A-Za-z0-9_]|\\.(?=[A-Za-z0-9_])){1,29})");

// Group 1 is set for a mention and group 2 for a hashtag, which is how tokenizePostText tells them
// apart, so the mention pattern must keep its single group. The lookbehinds leave an @ or # inside
// a word alone: "info@gym" stays plain text.
const QRegularExpression& tokenRegex() {
    static const QRegularExpression re(kMentionPattern +
                                       QStringLiteral("|(?<![A-Za-z0-9_])#([A-Za-z0-9_]{2,30})(?![A-Za-z0-9_])"));
    return re;
}

QString tileDetailOfEvent(const QJsonObject& post) {
    const QString date = posts::text(post, QLatin1StringView("event_date"));
    if (date.isEmpty()) return {};
    const QString time = posts::text(post, QLatin1StringView("event_time"));
    return time.isEmpty() ? date : date + QStringLiteral(" · ") + time;
}

}  // namespace

const QRegularExpression& mentionRegex() {
    static const QRegularExpression re(kMentionPattern);
    return re;
}

QList<TextToken> tokenizePostText(const QString& text) {
    QList<TextToken> out;
    if (text.isEmpty()) return out;
    if (!text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('#'))) {
        out.append(TextToken{TextToken::Kind::plain, text, {}});
        return out;
    }
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = tokenRegex().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Plain text between matches is kept, so joining the token texts gives the input back. In
        // "Ciao @gym1!" the match covers 5 to 10: plain "Ciao ", the mention "@gym1" with the bare
        // name "gym1", then plain "!" from the step after the loop.
        if (m.capturedStart() > at) out.append(TextToken{TextToken::Kind::plain, text.mid(at, m.capturedStart() - at), {}});
        if (m.capturedStart(1) >= 0) {
            out.append(TextToken{TextToken::Kind::mention, QLatin1Char('@') + m.captured(1), m.captured(1)});
        } else {
            out.append(TextToken{TextToken::Kind::hashtag, QLatin1Char('#') + m.captured(2), m.captured(2)});
        }
        at = m.capturedEnd();
    }
    if (at < text.size()) out.append(TextToken{TextToken::Kind::plain, text.mid(at), {}});
    return out;
}

QString absoluteStamp(const QString& text, const QTimeZone& local) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    QDateTime at = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!at.isValid()) return {};
    // With a local zone two hours ahead of UTC, a stamp of 10:00 without a zone shows as 10:00,
    // while the same stamp ending in "Z" is converted and shows as 12:00. parseServerUtc instead
    // reads a stamp without a zone as UTC.
    if (at.timeSpec() == Qt::LocalTime) {
        at = QDateTime(at.date(), at.time(), local);  // no zone: the fields are local time
    } else {
        at = at.toTimeZone(local);
    }
    if (!at.isValid()) return {};
    return at.toString(QStringLiteral("HH:mm")) + QStringLiteral(" · ") + QString::number(at.date().day()) + QLatin1Char(' ') +
           calendar_names::month(at.date().month(), false, calendar_names::Form::abbreviated) + QLatin1Char(' ') +
           QString::number(at.date().year());
}

QString absoluteStamp(const QString& text) { return absoluteStamp(text, QTimeZone::systemTimeZone()); }

std::optional<QString> foldedPostText(const QString& text) {
    if (text.size() <= kFoldLength) return std::nullopt;
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '), kFoldLength);
    // With the last space at 240 or earlier, or none at all (-1), the fold would lose too much
    // text, so the cut falls at kFoldLength even inside a word.
    const qsizetype cut = space > 240 ? space : kFoldLength;
    QString shown = text.left(cut);
    while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
    return shown + QStringLiteral("…");
}

// Both branches rebuild the time from whole seconds, so milliseconds are dropped. A stamp of
// 10:00:00.750 without a zone and one of 12:00:00+02:00 on the same day both give 10:00:00 UTC.
std::optional<QDateTime> parseServerUtc(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(t, Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    if (at.timeSpec() == Qt::LocalTime) {
        const QTime clock = at.time();
        at = QDateTime(at.date(), QTime(clock.hour(), clock.minute(), clock.second()), QTimeZone::utc());
    } else {
        at = at.toUTC();
        const QTime clock = at.time();
        at = QDateTime(at.date(), QTime(clock.hour(), clock.minute(), clock.second()), QTimeZone::utc());
    }
    return at;
}

bool postNotExpired(const QJsonObject& post, const QDateTime& nowUtc) {
    const std::optional<QDateTime> expiry = parseServerUtc(posts::text(post, QLatin1StringView("expires_at")));
    // A missing or unreadable expiry counts as no expiry. The comparison is strict, so at the
    // exact expiry second the post is already expired.
    return !expiry || *expiry > nowUtc;
}

bool postVisible(const QJsonObject& post, const QDateTime& nowUtc) {
    return postNotExpired(post, nowUtc) && posts::postType(post) != QLatin1StringView("quest");
}

// Never gives `all`; text, image and unknown types fall under news.
PinnedCategory categoryOf(const QJsonObject& post) {
    const QString type = posts::postType(post);
    if (type == QLatin1StringView("promo")) return PinnedCategory::promo;
    if (type == QLatin1StringView("event")) return PinnedCategory::event;
    if (type == QLatin1StringView("quest")) return PinnedCategory::challenge;
    return PinnedCategory::news;
}

QString categoryLabel(PinnedCategory category) {
    switch (category) {
    case PinnedCategory::all: return QStringLiteral("Tutti");
    case PinnedCategory::promo: return QStringLiteral("Promo");
    case PinnedCategory::event: return QStringLiteral("Eventi");
    case PinnedCategory::news: return QStringLiteral("News");
    case PinnedCategory::challenge: return QStringLiteral("Sfide");
    }
    return {};
}

// Leaves out challenge, in step with postVisible, which hides the quest posts that category would
// hold.
QList<PinnedCategory> visibleCategories() {
    return {PinnedCategory::all, PinnedCategory::promo, PinnedCategory::event, PinnedCategory::news};
}

PinnedTileText pinnedTileText(const QJsonObject& post, const QDateTime& nowUtc) {
    PinnedTileText out;
    QStringList lines;
    for (const QString& line : posts::text(post, QLatin1StringView("content")).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines.append(line);
    const QString headline = posts::text(post, QLatin1StringView("banner_headline")).trimmed();
    out.title = !headline.isEmpty() ? headline : (!lines.isEmpty() ? lines.first().trimmed() : QStringLiteral("Post"));
    const QString subhead = posts::text(post, QLatin1StringView("banner_subhead")).trimmed();
    if (!subhead.isEmpty()) {
        out.subtitle = subhead;
    } else if (lines.size() >= 2) {
        QStringList rest;
        for (qsizetype i = 1; i < lines.size(); ++i) rest.append(lines.at(i).trimmed());
        const QString joined = rest.join(QLatin1Char(' ')).trimmed();
        if (!joined.isEmpty()) out.subtitle = joined;
    }
    const QString type = posts::postType(post);
    if (type == QLatin1StringView("promo")) {
        out.kindLabel = QStringLiteral("PROMO");
        out.tone = TileTone::amber;
        if (const auto expiry = parseServerUtc(posts::text(post, QLatin1StringView("expires_at")))) {
            const qint64 left = nowUtc.secsTo(*expiry);
            // Whole hours are compared: 86399 seconds give 23 and turn the tile red, 86400 give 24
            // and leave it amber.
            if (left / 3600 <= 23) out.tone = TileTone::red;
            out.detail = QStringLiteral("Scade fra ") + showcaseRemaining(left);
        }
    } else if (type == QLatin1StringView("event")) {
        out.kindLabel = QStringLiteral("EVENTO");
        out.tone = TileTone::blue;
        const QString detail = tileDetailOfEvent(post);
        if (!detail.isEmpty()) out.detail = detail;
    } else if (type == QLatin1StringView("image")) {
        out.kindLabel = QStringLiteral("FOTO");
    } else {
        out.kindLabel = QStringLiteral("AVVISO");
    }
    // Runs after the type branches so that a redeemed offer replaces the expiry or event detail
    // set above.
    const QJsonValue offer = post.value(QLatin1StringView("offer"));
    if (offer.isObject() &&
        offer.toObject().value(QLatin1StringView("viewer_locked_reason")) == QJsonValue(QStringLiteral("redeemed")))
        out.detail = QStringLiteral("Già riscattata ✓");
    return out;
}

// Shows two units at most: 97200 seconds are "1g 3h", 88200 are "1g" with the half hour dropped,
// and 5400 are "1h 30min". Zero does not count as expired and reads "<1min".
QString showcaseRemaining(qint64 seconds) {
    if (seconds < 0) return QStringLiteral("scaduta");
    const qint64 days = seconds / 86400;
    const qint64 hours = (seconds % 86400) / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (days >= 1) return hours >= 1 ? QStringLiteral("%1g %2h").arg(days).arg(hours) : QStringLiteral("%1g").arg(days);
    if (hours >= 1) return QStringLiteral("%1h %2min").arg(hours).arg(minutes);
    if (minutes >= 1) return QStringLiteral("%1min").arg(minutes);
    return QStringLiteral("<1min");
}

// Differs from showcaseRemaining at the low end: a negative value is raised to 0 and reads "meno
// di 1min", so this text never says that the time is over.
QString promoRemaining(qint64 seconds) {
    const qint64 s = std::max<qint64>(0, seconds);
    const qint64 days = s / 86400;
    const qint64 hours = (s / 3600) % 24;
    const qint64 minutes = (s / 60) % 60;
    if (days >= 1) return hours >= 1 ? QStringLiteral("%1g %2h").arg(days).arg(hours) : QStringLiteral("%1g").arg(days);
    if (s / 3600 >= 1) return QStringLiteral("%1h %2min").arg(s / 3600).arg(minutes);
    if (s / 60 >= 1) return QStringLiteral("%1min").arg(s / 60);
    return QStringLiteral("meno di 1min");
}

// The sign carries the meaning: a negative result covers a post that is no event, an event without
// a date and one that has already started.
qint64 eventRemainingSeconds(const QJsonObject& post, const QDateTime& now) {
    if (posts::postType(post) != QLatin1StringView("event")) return -1;
    const QString date = posts::text(post, QLatin1StringView("event_date"));
    if (date.isEmpty()) return -1;
    QString time = posts::text(post, QLatin1StringView("event_time"));
    static const QRegularExpression hoursMinutes(QStringLiteral("^\\d{1,2}:\\d{2}$"));
    if (time.isEmpty()) {
        // Without a time the event counts as still ahead until the end of its day.
        time = QStringLiteral("23:59:59");
    } else if (hoursMinutes.match(time).hasMatch()) {
        time += QStringLiteral(":00");
    }
    const QDateTime start = QDateTime::fromString(date + QLatin1Char('T') + time, Qt::ISODate);
    // A start that cannot be read, or that carries its own zone, leaves the decision to the post's
    // flag; 99999 is then just a positive answer, not a measured time.
    if (!start.isValid() || start.timeSpec() != Qt::LocalTime)
        return posts::flag(post, QLatin1StringView("is_event_expired")) ? -1 : 99999;
    return now.secsTo(start);
}

QString countdownText(qint64 seconds) {
    const qint64 s = std::max<qint64>(0, seconds);
    // Minutes are not split into hours: 3725 seconds give "62:05", and 7 give "00:07".
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

BannerCtaTarget bannerCtaTarget(const std::optional<QString>& link, const std::optional<QString>& gymOwnerId,
                                bool offerLocked) {
    using Kind = BannerCtaTarget::Kind;
    using T = ::BannerCtaTarget;
    if (!link || link->trimmed().isEmpty()) return {};
    const QString text = link->trimmed();
    const auto gymPage = [](const std::optional<QString>& id) -> BannerCtaTarget {
        if (!id || id->isEmpty()) return {};
        return BannerCtaTarget{Kind::gymPage, *id, false};
    };
    const QString id = BannerCtaTargetX::idOf(text);
    switch (BannerCtaTargetX::fromUri(text)) {
    case T::gymProfile:
    case T::offers: return gymPage(gymOwnerId);
    case T::offerDetail: return BannerCtaTarget{Kind::promoSheet, id, false};
    // The last field is true just for a checkout link whose offer is not locked; a locked one
    // gives the same target as offerDetail.
    case T::offerCheckout: return BannerCtaTarget{Kind::promoSheet, id, !offerLocked};
    case T::bookTrainer:
        if (!id.isEmpty() && id != QLatin1StringView("self")) return BannerCtaTarget{Kind::booking, id, false};
        return BannerCtaTarget{Kind::promoSheet, id, false};
    case T::eventRsvp: return BannerCtaTarget{Kind::eventSheet, id, false};
    case T::none: break;
    }
    // The router is lenient where the editor is strict: a bare
    // "movarafit://offer" is the post's promotion, "movarafit://gym" the gym
    // that shows the banner, and a concrete gym ("movarafit://gym/12") opens
    // that gym's page.
    if (text == QLatin1StringView("movarafit://offer")) return BannerCtaTarget{Kind::promoSheet, QString(), false};
    const QString gymPrefix = QStringLiteral("movarafit://gym/");
    if (text == QLatin1StringView("movarafit://gym")) return gymPage(gymOwnerId);
    if (text.startsWith(gymPrefix)) {
        // With "12/x" after the prefix, section keeps "12". For "me" or an empty rest, gymOwnerId
        // is used instead.
        const QString gym = text.mid(gymPrefix.size()).section(QLatin1Char('/'), 0, 0);
        return gymPage(gym == QLatin1StringView("me") || gym.isEmpty() ? gymOwnerId : std::optional<QString>(gym));
    }
    return {};
}

// The three pieces meet at their ends, so the scale never jumps: 1.0 at e = 0, 0.7 at 0.2, 1.25 at
// 0.6 and 1.0 at 1. Changing one constant means adjusting the neighbouring piece too. OutCubic
// runs fast at first, so t = 0.5 is already e = 0.875, a scale of about 1.08.
double actionBounceScale(double t) {
    const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
    if (e < 0.2) return 1.0 - 0.3 * (e / 0.2);
    if (e < 0.6) return 0.7 + 0.55 * ((e - 0.2) / 0.4);
    return 1.25 - 0.25 * ((e - 0.6) / 0.4);
}

}  // namespace community_rules
