// The composer's and the discover tab's small rules as tables: hashtags
// (normalised, at most 15, appended unless the body names them), what each
// role may attach, when a post can go, the follow change of a suggested
// person, the follower label, initials, role tags, event dates and the
// friend line of a gym.

#include "models/discover_people.h"
#include "models/post_composer_rules.h"

#include <QJsonArray>
#include <gtest/gtest.h>

TEST(PostCompose, TagsAreNormalisedLimitedAndAddedOnlyWhenTheBodyLacksThem) {
    struct Norm {
        const char* in;
        const char* out;
    };
    // Leading spaces and any number of "#" are removed, the rest is lowercased and characters
    // outside the allowed set are dropped, so "Città" loses its accented letter. A single
    // remaining character is too short: "#a" gives an empty tag.
    const QList<Norm> norms{{"  ##Forza!", "forza"}, {"#a", ""},       {"Città", "citt"},
                            {"gambe_day", "gambe_day"}, {"#GAMBE", "gambe"}, {"  ", ""}};
    for (const Norm& n : norms) EXPECT_EQ(post_compose::normalizeTag(QString::fromUtf8(n.in)), QString::fromUtf8(n.out)) << n.in;
    // 40 characters are cut to 30; an overlong tag is shortened, not refused.
    EXPECT_EQ(post_compose::normalizeTag(QStringLiteral("x").repeated(40)), QStringLiteral("x").repeated(30));

    struct Body {
        const char* body;
        bool contains;
    };
    // A tag counts only as a whole word with its "#". "#forzaaa" is a longer tag, "a#forza" has
    // the sign glued to a letter, and "forza" has no sign, while a bracket on either side does no
    // harm.
    const QList<Body> bodies{{"Oggi #Forza ragazzi", true}, {"#FORZA", true},  {"solo #forzaaa", false},
                             {"a#forza", false},           {"(#forza)", true}, {"forza", false}};
    for (const Body& b : bodies)
        EXPECT_EQ(post_compose::bodyContainsTag(QString::fromUtf8(b.body), QStringLiteral("forza")), b.contains) << b.body;

    // The body is trimmed first. "#Forza" already covers "forza" despite its capital, but the
    // plain word "Gambe" is no hashtag, so "#gambe" is added after a blank line.
    EXPECT_EQ(post_compose::finalBody(QStringLiteral("  Gambe #Forza  "), {"forza", "gambe"}), QStringLiteral("Gambe #Forza\n\n#gambe"));
    // With no body the tags stand alone, without the blank line in front.
    EXPECT_EQ(post_compose::finalBody(QString(), {"forza", "gambe"}), QStringLiteral("#forza #gambe"));
    EXPECT_EQ(post_compose::finalBody(QStringLiteral("solo #forzaaa"), {"forza"}), QStringLiteral("solo #forzaaa\n\n#forza"));
    EXPECT_EQ(post_compose::finalBody(QStringLiteral("niente tag"), {}), QStringLiteral("niente tag"));

    QStringList chosen;
    // Fills the list exactly to its limit of 15. ASSERT ends the test at the first refusal, as the
    // checks below rely on a full list.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(post_compose::addTag(chosen, QStringLiteral("tag%1").arg(i)), post_compose::TagAdd::added);
    EXPECT_EQ(post_compose::addTag(chosen, QStringLiteral("nuovo")), post_compose::TagAdd::limitReached);
    // The list is full, yet this is reported as unchanged: the tag is normalised to "tag3" and
    // found in the list before the limit matters. The same goes for "#x" below, which is empty
    // after normalising.
    EXPECT_EQ(post_compose::addTag(chosen, QStringLiteral("#TAG3")), post_compose::TagAdd::unchanged);
    EXPECT_EQ(post_compose::addTag(chosen, QStringLiteral("#x")), post_compose::TagAdd::empty);
    EXPECT_EQ(chosen.size(), 15);
}

TEST(PostCompose, RolesAttachWhatTheyMayAndSomethingMustBeThereToPost) {
    struct Role {
        const char* role;
        bool workout, diet, split, asGym;
    };
    // An empty role gets the same abilities as a client. The two roles that post as the gym are
    // also the two that can attach none of the three plans.
    const QList<Role> roles{{"owner", false, false, false, true},       {"staff", false, false, false, true},
                            {"trainer", true, false, true, false},      {"nutritionist", false, true, true, false},
                            {"client", true, true, true, false},        {"", true, true, true, false}};
    for (const Role& r : roles) {
        const post_compose::RoleAbilities a = post_compose::abilitiesFor(QString::fromLatin1(r.role));
        EXPECT_EQ(a.attachWorkout, r.workout) << r.role;
        EXPECT_EQ(a.attachDiet, r.diet) << r.role;
        EXPECT_EQ(a.attachSplit, r.split) << r.role;
        EXPECT_EQ(a.postsAsGym, r.asGym) << r.role;
    }
    EXPECT_FALSE(post_compose::canPost(false, false, false, false)) << "tags alone are not a post";
    EXPECT_TRUE(post_compose::canPost(false, false, false, true)) << "a plan alone is";
    EXPECT_TRUE(post_compose::canPost(false, true, false, false));
    EXPECT_EQ(post_compose::postTypeFor(true, false), QStringLiteral("video"));
    EXPECT_EQ(post_compose::postTypeFor(false, true), QStringLiteral("image"));
    EXPECT_EQ(post_compose::postTypeFor(false, false), QStringLiteral("text"));
    // Four letters, a space and one emoji with a skin tone make 6. QString::size() would say 9,
    // since the emoji and its tone take two UTF-16 units each.
    EXPECT_EQ(post_compose::bodyCounter(QStringLiteral("ciao 💪🏽")), QStringLiteral("6/500")) << "grapheme clusters";
    // 3565158 bytes divided by 1048576 is 3.4; dividing by a million would show 3.6.
    EXPECT_EQ(post_compose::videoBadge(3565158),
              QStringLiteral("Video pronto · 3.4 MB — pubblica per caricarlo · anteprima generata dopo la pubblicazione"));
}

TEST(DiscoverPeople, AFollowChangeMovesOnePersonOnceAndNeverBelowZero) {
    const QJsonObject marco{{"id", "u-1"}, {"follower_count", 10}, {"is_following", false}};
    const QJsonObject fromFriends{{"id", "u-2"}, {"friends_count", 12}};
    const QJsonObject nobody{{"id", "u-3"}, {"follower_count", 0}, {"is_following", true}};
    const QJsonObject followed = discover::personWithFollow(marco, QStringLiteral("u-1"), true);
    EXPECT_EQ(followed.value("follower_count").toInt(), 11);
    EXPECT_TRUE(followed.value("is_following").toBool());
    // Applying the same follow twice must not count twice, so a repeated call gives back the
    // person as she was.
    EXPECT_EQ(discover::personWithFollow(followed, QStringLiteral("u-1"), true), followed) << "the same state: unchanged";
    EXPECT_EQ(discover::personWithFollow(marco, QStringLiteral("u-9"), true), marco) << "someone else: unchanged";
    EXPECT_EQ(discover::followerCountOf(fromFriends), 12);
    // The displayed count can come from friends_count, but a follow changes follower_count alone.
    // That key is absent here, so counting starts at 0 and gives 1, not 13.
    EXPECT_EQ(discover::personWithFollow(fromFriends, QStringLiteral("u-2"), true).value("follower_count").toInt(), 1);
    // The count is already 0 although the person is followed, so the unfollow has nothing left to
    // subtract and must stop there.
    EXPECT_EQ(discover::personWithFollow(nobody, QStringLiteral("u-3"), false).value("follower_count").toInt(), 0);
    // The largest count plus one follow goes on counting, never wraps to a negative one.
    const QJsonObject famous{{"id", "u-4"}, {"follower_count", 2147483647}, {"is_following", false}};
    // Read as a double because the result is one above the largest 32-bit integer, and toInt()
    // would not return it.
    EXPECT_EQ(discover::personWithFollow(famous, QStringLiteral("u-4"), true).value("follower_count").toDouble(), 2147483648.0);
    const QJsonObject beyond{{"id", "u-5"}, {"follower_count", 1e300}, {"is_following", true}};
    // A count of 1e300 is first limited to 2147483647 and then reduced by one.
    EXPECT_EQ(discover::personWithFollow(beyond, QStringLiteral("u-5"), false).value("follower_count").toDouble(), 2147483646.0);

    // Starts as true so that the first check proves the call writes false itself; an untouched
    // flag would fail.
    bool changed = true;
    const QList<QJsonObject> list{marco, fromFriends};
    EXPECT_EQ(discover::peopleWithFollow(list, QStringLiteral("u-9"), true, &changed), list);
    EXPECT_FALSE(changed);
    const QList<QJsonObject> next = discover::peopleWithFollow(list, QStringLiteral("u-1"), true, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(next.at(0).value("follower_count").toInt(), 11);
    // The other person must come back equal, since the change concerns one id only.
    EXPECT_EQ(next.at(1), fromFriends);
}

TEST(DiscoverPeople, LabelsOfPeopleGymsAndEvents) {
    EXPECT_EQ(discover::followerLabel(999), QStringLiteral("999 follower"));
    // The short form starts at exactly 1000 and keeps one decimal with a comma, even when it is
    // zero.
    EXPECT_EQ(discover::followerLabel(1000), QStringLiteral("1,0k follower"));
    EXPECT_EQ(discover::followerLabel(1500), QStringLiteral("1,5k follower"));
    EXPECT_EQ(discover::personInitials(QString()), QStringLiteral("?"));
    EXPECT_EQ(discover::personInitials(QStringLiteral("m")), QStringLiteral("M"));
    // The initials are the first two characters, not one from each side of the dot, which would
    // give "DT".
    EXPECT_EQ(discover::personInitials(QStringLiteral("demo.trainer")), QStringLiteral("DE"));
    // Two calls with the same name must agree. The index itself is not fixed, so the palette can
    // change without touching this line.
    EXPECT_EQ(discover::personPaletteIndex(QStringLiteral("sara.milano")), discover::personPaletteIndex(QStringLiteral("sara.milano")));
    EXPECT_EQ(discover::userRoleTag(QStringLiteral("owner")), QStringLiteral("owner"));
    EXPECT_EQ(discover::userRoleTag(QStringLiteral("trainer")), QStringLiteral("Trainer"));
    // No value, rather than an empty text, tells the caller that there is no tag to show for this
    // role.
    EXPECT_EQ(discover::userRoleTag(QStringLiteral("client")), std::nullopt);
    EXPECT_EQ(discover::userRoleTag(QString()), std::nullopt);
    EXPECT_EQ(discover::suggestedRoleLabel(QStringLiteral("trainer")), QStringLiteral("Personal Trainer"));
    EXPECT_EQ(discover::suggestedRoleLabel(QStringLiteral("client")), QStringLiteral("Atleta"));

    // From two friends on, the count is what is shown, so it may be larger than the list of names;
    // a single friend is named instead.
    EXPECT_EQ(discover::gymFriendsLine(3, {"Anna", "Luca"}), QStringLiteral("3 amici qui"));
    EXPECT_EQ(discover::gymFriendsLine(1, {"Anna"}), QStringLiteral("Anna è qui"));
    EXPECT_EQ(discover::gymFriendsLine(0, {}), std::nullopt);
    EXPECT_EQ(discover::gymPlaceLine(QStringLiteral("Via Po 18"), QStringLiteral("Torino")), QStringLiteral("Via Po 18, Torino"));
    // Without a city the whole line is empty; the street is not shown on its own.
    EXPECT_EQ(discover::gymPlaceLine(QStringLiteral("Via Po 18"), QString()), QString());

    const QJsonObject event{{"event_date", "2025-12-01"}, {"event_time", "18:30"}, {"event_title", "   "}};
    EXPECT_EQ(discover::eventDatePill(event, false), QStringLiteral("1 Dic · 18:30"));
    // The flag switches the month to English, while the day stays in front of it.
    EXPECT_EQ(discover::eventDatePill(event, true), QStringLiteral("1 Dec · 18:30"));
    // In a zone at +02:00 this instant is already 00:30 on 8 March, so converting before taking
    // the day could shift the date.
    EXPECT_EQ(discover::eventDayMonth(QStringLiteral("2025-03-07T23:30:00+01:00"), false), QStringLiteral("7 Mar"))
        << "the day in the zone the text names";
    EXPECT_EQ(discover::eventDayMonth(QStringLiteral("domani"), false), std::nullopt);
    // The title consists of spaces only, so it counts as missing and the generic word takes its
    // place.
    EXPECT_EQ(discover::eventCardTitle(event), QStringLiteral("Evento"));
    EXPECT_EQ(discover::participantsLabel(1), QStringLiteral("1 partecipante"));
    EXPECT_EQ(discover::participantsLabel(0), QStringLiteral("0 partecipanti"));
}
