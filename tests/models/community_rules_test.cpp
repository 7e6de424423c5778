// The community's small rules as tables: mention and hashtag tokens, the
// fold of a long text, server times and the pinned posts' expiry,
// categories and tile texts, remaining-time labels, event countdowns and
// where a banner link leads.

#include "models/community_rules.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>


namespace {

using RuleTokenKind = community_rules::TextToken::Kind;

// Flattens a token list into one line so that each table row needs a single comparison. It prints
// t.text, not t.value, so the sign stays in the brackets: "#ab" gives "#[#ab]".
QString joinTokens(const QList<community_rules::TextToken>& tokens) {
    QStringList parts;
    for (const community_rules::TextToken& t : tokens) {
        // Whatever is neither plain nor a mention prints as "#", so a further kind added to the
        // enum would pass for a hashtag here.
        const char* k = t.kind == RuleTokenKind::plain ? "t" : t.kind == RuleTokenKind::mention ? "@" : "#";
        parts << QString::fromLatin1(k) + QLatin1Char('[') + t.text + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(' '));
}

// Callers must end the text with "Z" or an offset. Without one Qt reads it as local time, and
// toUTC() would shift it by the machine's own offset.
QDateTime ruleUtc(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC(); }

}  // namespace

// Each row pins the order of the tokens and the plain text between them, and the token texts put
// together give back the input. The signs differ when doubled: "@@anna" stays plain, while in
// "##tag" the second "#" still opens a hashtag.
TEST(CommunityRules, MentionsAndHashtagsAreTokensOnlyWhereTheyStandAlone) {
    // One character over the limit of 30, which the two kinds treat differently. A mention is cut
    // after 30 characters and the last "a" becomes plain text, while a hashtag of 31 is no token
    // at all.
    const QString long31 = QStringLiteral("a").repeated(31);
    const struct {
        QString text;
        QString tokens;
    } cases[] = {
        {"Solo testo, niente token", "t[Solo testo, niente token]"},
        {"scrivi a anna@example.com", "t[scrivi a anna@example.com]"},
        {"@@anna", "t[@@anna]"},
        {"@a e #b", "t[@a e #b]"},
        {"ciao @anna_7!", "t[ciao ] @[@anna_7] t[!]"},
        {"@" + long31, "@[@" + QStringLiteral("a").repeated(30) + "] t[a]"},
        {"#ab", "#[#ab]"},
        {"#" + long31, "t[#" + long31 + "]"},
        {"x#tag", "t[x#tag]"},
        {"##tag", "t[#] #[#tag]"},
        // Usernames may hold dots: between name characters only.
        {"Grazie @demo.trainer per la #legday", "t[Grazie ] @[@demo.trainer] t[ per la ] #[#legday]"},
        {"@demo.client ", "@[@demo.client] t[ ]"},
        {"Brava @giulia.run.", "t[Brava ] @[@giulia.run] t[.]"},
        {"@anna..b", "@[@anna] t[..b]"},
        {"@.anna", "t[@.anna]"},
        {"scrivi a mario.rossi@gym.it", "t[scrivi a mario.rossi@gym.it]"},
        {"@a.b.c_d", "@[@a.b.c_d]"},
        {"@" + QStringLiteral("a").repeated(28) + ".bcd", "@[@" + QStringLiteral("a").repeated(28) + ".b] t[cd]"},
    };
    // The last row shows that dots count towards the limit: 28 letters, the dot and "b" make 30
    // characters, so the mention ends there and "cd" follows as plain text.
    for (const auto& c : cases) EXPECT_EQ(joinTokens(community_rules::tokenizePostText(c.text)), c.tokens) << c.text.toStdString();
    // No text gives an empty list, not one empty plain token.
    EXPECT_TRUE(community_rules::tokenizePostText(QString()).isEmpty());
    // The composer's pattern finds the same mentions.
    EXPECT_TRUE(community_rules::mentionRegex().match(QStringLiteral("ciao @anna")).hasMatch());
    // A name character before "@" makes it part of an address, so the pattern must refuse it just
    // as the tokenizer does.
    EXPECT_FALSE(community_rules::mentionRegex().match(QStringLiteral("mail@anna")).hasMatch());
    // Group 1 is the name without its "@". The inner dot belongs to it, the "!" does not.
    EXPECT_EQ(community_rules::mentionRegex().match(QStringLiteral("ciao @demo.client!")).captured(1), QStringLiteral("demo.client"));
}

// Every kind of username an account may have (3 to 30 of a-z, 0-9, "_" and
// ".", no dot first, last or doubled) is one whole mention wherever it stands.
TEST(CommunityRules, EveryUsernameAnAccountMayHaveIsOneWholeMention) {
    // Fourteen times "a." is 28 characters and "bb" brings it to 30. The two letters also keep the
    // name from ending in a dot.
    const QString longest = QStringLiteral("a.").repeated(14) + QStringLiteral("bb");
    // A shorter name would miss the upper limit and a longer one would be cut, so the test stops
    // here if the length is off.
    ASSERT_EQ(longest.size(), 30);
    const QString names[] = {"demo.client", "demo.trainer", "marco_pt", "giulia.run.2026", "a_b.c", "x12", "_under.score_",
                             "1.2.3", longest};
    // The hard frame is "grazie @%1.": a dot is allowed inside a name, yet the full stop after it
    // must stay outside. The last frame puts the mention between line breaks instead of blanks.
    const QString frames[] = {"@%1", "@%1 ", "Ciao @%1, a presto", "(@%1)", "grazie @%1.", "@%1!", "riga\n@%1\nfine"};
    for (const QString& name : names)
        for (const QString& frame : frames) {
            // Nine names in seven frames give 63 texts.
            const QString text = frame.arg(name);
            QStringList mentions;
            // Collects t.value, which for a mention is the name without "@", so it can be compared
            // with the username as it stands.
            for (const community_rules::TextToken& t : community_rules::tokenizePostText(text))
                if (t.kind == RuleTokenKind::mention) mentions << t.value;
            // Comparing with a list of one item also catches a name split in two or a second
            // mention in the frame, not just a missing one.
            EXPECT_EQ(mentions, QStringList{name}) << text.toStdString();
            // The composer's pattern and the tokenizer must agree on each name, otherwise a
            // mention found while typing would show differently in the post.
            EXPECT_EQ(community_rules::mentionRegex().match(text).captured(1), name) << text.toStdString();
        }
}

// An empty optional means that the text needs no fold. A folded text gets one ellipsis character
// after the cut, so it can be 281 characters long.
TEST(CommunityRules, ALongTextFoldsAtTheLastSpaceAfter240ElseAt280) {
    EXPECT_FALSE(community_rules::foldedPostText(QStringLiteral("x").repeated(280)).has_value()) << "280 characters show whole";
    // There is no space to cut at, so the text is cut hard at 280.
    const std::optional<QString> hard = community_rules::foldedPostText(QStringLiteral("x").repeated(281));
    // The next line dereferences the optional, so the test must stop here when it is empty.
    ASSERT_TRUE(hard.has_value());
    EXPECT_EQ(*hard, QStringLiteral("x").repeated(280) + QStringLiteral("…"));
    // The last space before 280 at 250: cut there, trailing blanks dropped.
    QString at250 = QStringLiteral("y").repeated(248) + QStringLiteral("  ") + QStringLiteral("z").repeated(50);
    // Counting from zero, the y's take 0 to 247 and the blanks 248 and 249. A cut at 249 leaves
    // one blank behind the y's, which has to go before the ellipsis is added.
    ASSERT_EQ(at250.lastIndexOf(QLatin1Char(' '), 280), 249);
    EXPECT_EQ(*community_rules::foldedPostText(at250), QStringLiteral("y").repeated(248) + QStringLiteral("…"));
    // A single space at index 250 leaves nothing to trim, so all 250 y's stay.
    QString space250 = QStringLiteral("y").repeated(250) + QLatin1Char(' ') + QStringLiteral("z").repeated(49);
    EXPECT_EQ(*community_rules::foldedPostText(space250), QStringLiteral("y").repeated(250) + QStringLiteral("…"));
    // The last space at 200 (not after 240): the first 280 characters.
    QString space200 = QStringLiteral("y").repeated(200) + QLatin1Char(' ') + QStringLiteral("z").repeated(99);
    // The space at index 200 would throw away too much text. The cut at 280 keeps the 200 y's, the
    // space and 79 of the 99 z's.
    EXPECT_EQ(*community_rules::foldedPostText(space200), space200.left(280) + QStringLiteral("…"));
}

TEST(CommunityRules, ServerTimesWithoutAZoneAreUtc) {
    // A time without a zone must not be read as local, or the result would change with the zone of
    // the machine.
    EXPECT_EQ(community_rules::parseServerUtc(QStringLiteral("2030-01-01T10:00:00")), QDateTime(QDate(2030, 1, 1), QTime(10, 0), QTimeZone::utc()));
    // An offset in the text wins over the UTC default: 10:00 at +02:00 is 08:00 UTC.
    EXPECT_EQ(community_rules::parseServerUtc(QStringLiteral("2030-01-01T10:00:00+02:00")), QDateTime(QDate(2030, 1, 1), QTime(8, 0), QTimeZone::utc()));
    EXPECT_EQ(community_rules::parseServerUtc(QStringLiteral("2030-01-01T10:00:00.750Z")), QDateTime(QDate(2030, 1, 1), QTime(10, 0), QTimeZone::utc()))
        << "fractions of a second dropped";
    // Empty and unreadable texts both give an empty optional, so callers have one case to handle.
    EXPECT_FALSE(community_rules::parseServerUtc(QString()).has_value());
    EXPECT_FALSE(community_rules::parseServerUtc(QStringLiteral("domani")).has_value());
    // This moment lies between the two expiries below. "10:00" without a zone is 10:00 UTC and
    // still an hour away, while "10:00+02:00" is 08:00 UTC and passed an hour ago.
    const QDateTime now = ruleUtc("2030-01-01T09:00:00Z");
    EXPECT_TRUE(community_rules::postNotExpired(QJsonObject{{"expires_at", "2030-01-01T10:00:00"}}, now));
    EXPECT_FALSE(community_rules::postNotExpired(QJsonObject{{"expires_at", "2030-01-01T10:00:00+02:00"}}, now));
    EXPECT_TRUE(community_rules::postNotExpired(QJsonObject{{"expires_at", "presto"}}, now)) << "an unreadable expiry is none";
    // The post has no expiry, so it is its type alone that hides it.
    EXPECT_FALSE(community_rules::postVisible(QJsonObject{{"post_type", "quest"}}, now)) << "challenges never show";
}

TEST(CommunityRules, PinnedTilesNameTheirKindAndTimeLeft) {
    // The first two promos expire a minute either side of 24 hours from here. At 07:59 the next
    // day 23h 59min are left and the tile is red; at 08:01 it is amber and reads "1g", with the
    // zero hours left out.
    const QDateTime now = ruleUtc("2030-03-01T08:00:00Z");
    const struct Case {
        const char* what;
        QJsonObject post;
        QString title;
        // Subtitle and detail are optional, and an empty text in place of nullopt would fail the
        // comparison.
        std::optional<QString> subtitle;
        QString kind;
        community_rules::TileTone tone;
        std::optional<QString> detail;
    } cases[] = {
        {"a promo under 24 h", QJsonObject{{"post_type", "promo"}, {"content", "Sconto"}, {"expires_at", "2030-03-02T07:59:00Z"}}, "Sconto",
         std::nullopt, "PROMO", community_rules::TileTone::red, QStringLiteral("Scade fra 23h 59min")},
        {"a promo over 24 h", QJsonObject{{"post_type", "promo"}, {"content", "Sconto"}, {"expires_at", "2030-03-02T08:01:00Z"}}, "Sconto",
         std::nullopt, "PROMO", community_rules::TileTone::amber, QStringLiteral("Scade fra 1g")},
        {"a promo without expiry", QJsonObject{{"post_type", "promo"}, {"content", "Sconto\nSolo oggi\n\nPer tutti"}}, "Sconto",
         QStringLiteral("Solo oggi Per tutti"), "PROMO", community_rules::TileTone::amber, std::nullopt},
        {"a redeemed offer", QJsonObject{{"post_type", "promo"}, {"banner_headline", " Black week "}, {"banner_subhead", "-30%"},
                                         {"expires_at", "2030-03-04T08:00:00Z"}, {"offer", QJsonObject{{"viewer_locked_reason", "redeemed"}}}},
         "Black week", QStringLiteral("-30%"), "PROMO", community_rules::TileTone::amber, QStringLiteral("Già riscattata ✓")},
        {"an event with a time", QJsonObject{{"post_type", "event"}, {"content", "Open day"}, {"event_date", "2030-03-07"}, {"event_time", "10:00"}},
         "Open day", std::nullopt, "EVENTO", community_rules::TileTone::blue, QStringLiteral("2030-03-07 · 10:00")},
        {"an event without a time", QJsonObject{{"post_type", "event"}, {"event_date", "2030-03-07"}}, "Post", std::nullopt, "EVENTO",
         community_rules::TileTone::blue, QStringLiteral("2030-03-07")},
        {"an event without a date", QJsonObject{{"post_type", "event"}, {"event_time", "10:00"}}, "Post", std::nullopt, "EVENTO", community_rules::TileTone::blue,
         std::nullopt},
        {"a photo", QJsonObject{{"post_type", "image"}, {"content", "Sala nuova"}}, "Sala nuova", std::nullopt, "FOTO", community_rules::TileTone::primary,
         std::nullopt},
        {"no type is news", QJsonObject{{"content", "Orari"}}, "Orari", std::nullopt, "AVVISO", community_rules::TileTone::primary, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a banner headline the first line of the content is the title and the other lines
        // join into the subtitle, blank ones skipped. A headline is trimmed and comes with its own
        // subhead. A post with no text at all is titled "Post".
        const community_rules::PinnedTileText t = community_rules::pinnedTileText(c.post, now);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.subtitle, c.subtitle);
        EXPECT_EQ(t.kindLabel, c.kind);
        EXPECT_EQ(t.tone, c.tone);
        // A redeemed offer shows that instead of its time left, though three days remain. An event
        // needs a date for any detail: a time alone gives none.
        EXPECT_EQ(t.detail, c.detail);
    }
    EXPECT_EQ(community_rules::categoryOf(QJsonObject{{"post_type", "quest"}}), community_rules::PinnedCategory::challenge);
    // A photo has its own label on the tile, "FOTO", but is filed under news.
    EXPECT_EQ(community_rules::categoryOf(QJsonObject{{"post_type", "image"}}), community_rules::PinnedCategory::news);
    EXPECT_EQ(community_rules::visibleCategories().size(), 4) << "challenges are never offered";
}

// The two formatters differ below one minute, where each has its own wording, and agree in the
// longer rows.
TEST(CommunityRules, RemainingTimesReadTheSameWayInTilesAndPromotions) {
    const struct {
        qint64 seconds;
        QString tile, promo;
    } cases[] = {
        {-1, "scaduta", "meno di 1min"},
        {30, "<1min", "meno di 1min"},
        {42 * 60, "42min", "42min"},
        {3 * 3600, "3h 0min", "3h 0min"},
        {5 * 3600 + 7 * 60, "5h 7min", "5h 7min"},
        {3 * 86400, "3g", "3g"},
        {3 * 86400 + 5 * 3600, "3g 5h", "3g 5h"},
        {2 * 86400 + 5 * 3600 + 59 * 60, "2g 5h", "2g 5h"},
    };
    for (const auto& c : cases) {
        // At most two units are shown, so 2 days, 5 hours and 59 minutes lose the minutes. Zero
        // hours are dropped after days ("3g"), but zero minutes stay after hours ("3h 0min").
        EXPECT_EQ(community_rules::showcaseRemaining(c.seconds), c.tile) << c.seconds;
        // This one has no word for expired: -1 reads the same as 30 seconds.
        EXPECT_EQ(community_rules::promoRemaining(c.seconds), c.promo) << c.seconds;
    }
}

TEST(CommunityRules, AnEventCountsDownToItsLocalStart) {
    // Built without a zone, so it is local like the event's own date and time: 09:10 on the same
    // day is 600 seconds away.
    const QDateTime now(QDate(2030, 5, 10), QTime(9, 0));  // local time
    const struct Case {
        const char* what;
        QJsonObject post;
        // A started event gives a real negative difference. No date, another post type or an
        // expired unreadable date give -1, and an unreadable date not marked as expired gives
        // 99999, so it still counts as to come.
        qint64 seconds;
    } cases[] = {
        {"date and time", QJsonObject{{"post_type", "event"}, {"event_date", "2030-05-10"}, {"event_time", "09:10"}}, 600},
        {"time with seconds", QJsonObject{{"post_type", "event"}, {"event_date", "2030-05-10"}, {"event_time", "09:00:30"}}, 30},
        {"no time: the end of the day", QJsonObject{{"post_type", "event"}, {"event_date", "2030-05-10"}}, 14 * 3600 + 59 * 60 + 59},
        {"already started", QJsonObject{{"post_type", "event"}, {"event_date", "2030-05-10"}, {"event_time", "08:00"}}, -3600},
        {"no date", QJsonObject{{"post_type", "event"}}, -1},
        {"a challenge", QJsonObject{{"post_type", "quest"}, {"event_date", "2030-05-10"}}, -1},
        {"unreadable, not expired", QJsonObject{{"post_type", "event"}, {"event_date", "sabato"}}, 99999},
        {"unreadable, expired", QJsonObject{{"post_type", "event"}, {"event_date", "sabato"}, {"is_event_expired", true}}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(community_rules::eventRemainingSeconds(c.post, now), c.seconds) << c.what;
    // Minutes and seconds both take two digits: 65 seconds are one minute and five, "01:05".
    EXPECT_EQ(community_rules::countdownText(600), QStringLiteral("10:00"));
    EXPECT_EQ(community_rules::countdownText(65), QStringLiteral("01:05"));
}

TEST(CommunityRules, ABannerLinkLeadsToTheGymTheBookingOrASheet) {
    using K = community_rules::BannerCtaTarget::Kind;
    // The post's gym stands in where the link names none of its own, as in "gym", "gym/me" and
    // "offers". With "gym/g7" it is not needed.
    const std::optional<QString> gym = QStringLiteral("g1");
    const struct Case {
        std::optional<QString> link;
        std::optional<QString> owner;
        // In these rows the lock changes just the last field of the target: a checkout link on a
        // locked offer still opens the sheet, but with that field false.
        bool locked;
        // An empty pair of braces is the default target, expected for a link that leads nowhere:
        // another scheme, an unknown host, blanks, no link, or a gym link when no gym is known.
        community_rules::BannerCtaTarget target;
    } cases[] = {
        {QStringLiteral("movarafit://gym/me"), gym, false, {K::gymPage, "g1", false}},
        {QStringLiteral("movarafit://gym"), gym, false, {K::gymPage, "g1", false}},
        {QStringLiteral("movarafit://gym/me"), std::nullopt, false, {}},
        {QStringLiteral("movarafit://gym/g7"), std::nullopt, false, {K::gymPage, "g7", false}},
        {QStringLiteral("movarafit://offers"), gym, false, {K::gymPage, "g1", false}},
        {QStringLiteral("movarafit://offers"), std::nullopt, false, {}},
        {QStringLiteral("movarafit://offer/of-21/book"), gym, false, {K::booking, "of-21", false}},
        {QStringLiteral("movarafit://offer/self/book"), gym, false, {K::promoSheet, "self", false}},
        {QStringLiteral("movarafit://offer/42/checkout"), gym, false, {K::promoSheet, "42", true}},
        {QStringLiteral("movarafit://offer/42/checkout"), gym, true, {K::promoSheet, "42", false}},
        {QStringLiteral("movarafit://offer/self/checkout"), gym, false, {K::promoSheet, "self", true}},
        {QStringLiteral("movarafit://offer"), gym, false, {K::promoSheet, "", false}},
        {QStringLiteral("movarafit://event/self"), gym, false, {K::eventSheet, "self", false}},
        {QStringLiteral("movarafit://event/e1/rsvp"), gym, false, {K::eventSheet, "e1", false}},
        {QStringLiteral("https://movara.app/offer/42"), gym, false, {}},
        {QStringLiteral("movarafit://courses"), gym, false, {}},
        {QStringLiteral("   "), gym, false, {}},
        {std::nullopt, gym, false, {}},
    };
    // "self" is handed on as it stands, for the receiver to resolve. That is why "offer/self/book"
    // opens the sheet, while "offer/of-21/book" goes straight to the booking.
    for (const Case& c : cases)
        EXPECT_EQ(community_rules::bannerCtaTarget(c.link, c.owner, c.locked), c.target) << c.link.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(CommunityRules, AnActionBouncesDownThenUpThenBackToItsSize) {
    // The start must be exactly the normal size; the end may be off by rounding, hence the
    // tolerance on the next line.
    EXPECT_DOUBLE_EQ(community_rules::actionBounceScale(0), 1.0);
    EXPECT_NEAR(community_rules::actionBounceScale(1), 1.0, 1e-9);
    // Both start beyond the range of the curve, so the first sample, 1.0, replaces them both.
    double low = 2, high = 0;
    double lowAt = 0, highAt = 0;
    // Samples the curve at 1001 points, both ends included. The true extremes may fall between two
    // samples, which the tolerance of 0.01 below allows for.
    for (int i = 0; i <= 1000; ++i) {
        const double t = i / 1000.0;
        const double s = community_rules::actionBounceScale(t);
        // The comma makes both assignments depend on the condition. The strict comparison keeps
        // the earliest time at which the extreme is reached.
        if (s < low) low = s, lowAt = t;
        if (s > high) high = s, highAt = t;
    }
    EXPECT_NEAR(low, 0.7, 0.01);
    EXPECT_NEAR(high, 1.25, 0.01);
    EXPECT_LT(lowAt, highAt) << "down first, then up";
    EXPECT_DOUBLE_EQ(community_rules::actionBounceScale(-1), 1.0) << "out of range is held at the ends";
}
