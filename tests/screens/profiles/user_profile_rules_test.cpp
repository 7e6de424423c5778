// The rules of the public profile, its trainer block and plans, the follow
// lists and the professionals' own view, as tables: counter formats, the
// locked state, a client's gym, the safety menu for each mute / restrict /
// block mix, the friendship button per status, patch merges, period ends,
// prices and intervals, the other-plans rule, showcase subtitles and the
// follower search.

#include "l10n/app_lang.h"
#include "screens/profiles/followers_screen.h"
#include "screens/profiles/pro_profile_view.h"
#include "screens/profiles/user_profile_screen.h"
#include "screens/profiles/user_profile_trainer.h"
#include "widgets/app_button.h"
#include "widgets/library/trainer_plans_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using user_profile::SafetyEntry;

// Keeps the entries' order, so one comparison with a QStringList checks both which entries a menu
// has and where they stand. Labels and the red flag are dropped here and need checks of their own.
QStringList keysOf(const QList<SafetyEntry>& entries) {
    QStringList out;
    for (const SafetyEntry& e : entries) out.append(e.key);
    return out;
}

}  // namespace

// Each number goes through both formatters, since they differ only in the letter for thousands: a
// capital K on the page, a small k in the own view. Millions have a capital M in both.
TEST(UserProfileRules, CountersOnThePageAndInTheOwnView) {
    struct Case {
        qint64 n;
        const char* page;
        const char* own;
    };
    // The rows sit on the thresholds. Below 1000 the number stays as it is; from 1000 it gets one
    // decimal after a comma, from 10000 none. The unit is picked before rounding: 9999 is 9.999
    // thousands and becomes "10,0K", not "10K", and 999999 becomes "1000K", not "1,0M".
    const Case cases[] = {{0, "0", "0"},           {999, "999", "999"},         {1000, "1,0K", "1,0k"},
                          {1500, "1,5K", "1,5k"},  {9999, "10,0K", "10,0k"},    {10000, "10K", "10k"},
                          {12345, "12K", "12k"},   {999999, "1000K", "1000k"},  {1000000, "1,0M", "1,0M"},
                          {2500000, "2,5M", "2,5M"}, {10000000, "10M", "10M"}};
    for (const Case& c : cases) {
        EXPECT_EQ(user_profile::formatCount(c.n), QString::fromLatin1(c.page)) << c.n;
        EXPECT_EQ(pro_profile::compactCount(c.n), QString::fromLatin1(c.own)) << c.n;
    }
}

TEST(UserProfileRules, LockedOnlyForAPrivateStrangerOrFollower) {
    struct Case {
        QJsonObject profile;
        bool locked;
    };
    // Following alone does not open a private profile, as the first row shows; being a friend or
    // the user's own profile does. An empty object has no privacy mode and counts as open.
    const Case cases[] = {
        {{{"privacy_mode", "private"}, {"is_following", true}}, true},
        {{{"privacy_mode", "private"}}, true},
        {{{"privacy_mode", "private"}, {"is_friend", true}}, false},
        {{{"privacy_mode", "private"}, {"is_self", true}}, false},
        {{{"privacy_mode", "public"}}, false},
        {{}, false},
    };
    // The rows carry no name, so a failure prints the profile's JSON to tell which one it was.
    for (const Case& c : cases) EXPECT_EQ(user_profile::isLocked(c.profile), c.locked) << QJsonDocument(c.profile).toJson().toStdString();
}

TEST(UserProfileRules, AClientsGymShowsOnlyWithAnActivePlanAndRoleChips) {
    // The first two objects differ only in the subscription flag, so that flag alone decides for a
    // client. The trainer has no such flag and still shows the gym: the condition applies to
    // clients only.
    const QJsonObject lapsed{{"role", "client"}, {"gym_name", "Movara Fitness Milano"}, {"has_active_gym_subscription", false}};
    const QJsonObject active{{"role", "client"}, {"gym_name", "Movara Fitness Milano"}, {"has_active_gym_subscription", true}};
    const QJsonObject noRole{{"gym_name", "Movara Fitness Milano"}};
    const QJsonObject trainer{{"role", "trainer"}, {"gym_name", "Movara Fitness Milano"}};
    EXPECT_EQ(user_profile::shownGymName(lapsed), std::nullopt);
    EXPECT_EQ(user_profile::shownGymName(noRole), std::nullopt) << "a missing role is a client";
    EXPECT_EQ(user_profile::shownGymName(active), QStringLiteral("Movara Fitness Milano"));
    EXPECT_EQ(user_profile::shownGymName(trainer), QStringLiteral("Movara Fitness Milano"));
    // The official chip needs both the profile's is_official and a true second argument. With
    // false the same trainer falls back to the role's chip, and a staff profile that is not
    // official keeps "Staff" even with true. A client gets no chip at all, which is nullopt and
    // not an empty text.
    const QJsonObject official{{"role", "trainer"}, {"is_official", true}};
    EXPECT_EQ(user_profile::headerChipLabel(official, true), QStringLiteral("Ufficiale"));
    EXPECT_EQ(user_profile::headerChipLabel(official, false), QStringLiteral("Trainer"));
    EXPECT_EQ(user_profile::headerChipLabel(QJsonObject{{"role", "staff"}}, true), QStringLiteral("Staff"));
    EXPECT_EQ(user_profile::headerChipLabel(QJsonObject{{"role", "client"}}, true), std::nullopt);
}

TEST(UserProfileRules, SafetyMenuForEachMix) {
    struct Case {
        bool muted, restricted, blocked;
        QStringList keys;
    };
    // The order is fixed: mute, restrict, block, report. A block removes the offers to mute or
    // restrict but keeps the way to undo them: muted and blocked gives unmute, unblock, report,
    // with no restrict entry. Report is there in each mix.
    const Case cases[] = {
        {false, false, false, {"mute", "restrict", "block", "report"}},
        {true, false, false, {"unmute", "restrict", "block", "report"}},
        {false, true, false, {"mute", "unrestrict", "block", "report"}},
        {true, true, false, {"unmute", "unrestrict", "block", "report"}},
        {false, false, true, {"unblock", "report"}},
        {true, false, true, {"unmute", "unblock", "report"}},
        {false, true, true, {"unrestrict", "unblock", "report"}},
        {true, true, true, {"unmute", "unrestrict", "unblock", "report"}},
    };
    for (const Case& c : cases) {
        const QList<SafetyEntry> menu = user_profile::safetyMenu(c.muted, c.restricted, c.blocked);
        EXPECT_EQ(keysOf(menu), c.keys) << c.muted << c.restricted << c.blocked;
        // The shortest menu, for a user who is only blocked, has two entries, so size() - 2 is
        // index 0 there and still names the unblock entry.
        EXPECT_TRUE(menu.last().red && menu.at(menu.size() - 2).red) << "block or unblock, and report, in red";
    }
    EXPECT_EQ(user_profile::safetyMenu(true, true, true).at(0).label, QStringLiteral("Riattiva audio"));
}

TEST(UserProfileRules, FriendshipButtonPerStatus) {
    using user_profile::FriendAction;
    // An action of nullopt means that no button is expected for the status.
    struct Case {
        const char* status;
        std::optional<FriendAction> action;
        const char* label;
    };
    // An empty or unknown status falls back to sending a request, the same as "none". The empty
    // label of the "friends" row is not compared, because the loop moves on when there is no
    // button.
    const Case cases[] = {
        {"none", FriendAction::send, "Aggiungi amico"},
        {"", FriendAction::send, "Aggiungi amico"},
        {"something_else", FriendAction::send, "Aggiungi amico"},
        {"pending_outgoing", FriendAction::withdraw, "Richiesta inviata — tocca per annullare"},
        {"pending_incoming", FriendAction::accept, "Accetta richiesta di amicizia"},
        {"friends", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto button = user_profile::friendshipButtonFor(QString::fromUtf8(c.status));
        // This has to stop the test on a mismatch: the checks below dereference c.action, which
        // has a value only if it agrees with the button.
        ASSERT_EQ(button.has_value(), c.action.has_value()) << c.status;
        if (!button) continue;
        EXPECT_EQ(button->action, *c.action) << c.status;
        EXPECT_EQ(button->label, QString::fromUtf8(c.label));
        // Withdrawing is the one action drawn as secondary; sending and accepting are primary.
        EXPECT_EQ(button->primary, *c.action != FriendAction::withdraw);
    }
    // The order of the reasons is part of the rule, so the keys are compared as a list and not as
    // a set.
    QStringList reasons;
    for (const auto& [key, label] : user_profile::reportReasons()) reasons.append(key);
    EXPECT_EQ(reasons, (QStringList{"spam", "harassment", "hate_speech", "nudity", "violence", "impersonation", "other"}));
}

TEST(UserProfileRules, PatchesWriteOverACopy) {
    // The id is a number here and a text in the patch, and the patch still applies. It covers
    // three cases: likes_count exists and goes from 3 to 4, like_count is new and gets added,
    // content is not in the patch and stays.
    const QJsonObject post{{"id", 42}, {"likes_count", 3}, {"content", "ciao"}};
    const QJsonObject merged = user_profile::mergedPost(post, {{"id", "42"}, {"is_liked_by_me", true}, {"like_count", 4}, {"likes_count", 4}});
    EXPECT_EQ(merged.value("like_count").toInt(), 4);
    EXPECT_EQ(merged.value("likes_count").toInt(), 4);
    EXPECT_EQ(merged.value("content").toString(), QStringLiteral("ciao"));
    EXPECT_EQ(post.value("likes_count").toInt(), 3) << "the original stays as it was";
}

TEST(UserProfileRules, PeriodEnds) {
    // The month names follow the app's language. It is set here so that the result does not depend
    // on which test ran before.
    AppLang::setLanguage(QStringLiteral("it"));
    struct Case {
        const char* iso;
        std::optional<QString> shown;
    };
    // The offset is applied before the day is read: 23:30 at -02:00 is 01:30 UTC on the next day,
    // hence 10 January. A bare date and a time without an offset keep their written day. Text that
    // is no date, and empty text, give nullopt, which lets the caller choose another wording.
    const Case cases[] = {
        {"2026-01-09T00:00:00Z", QStringLiteral("9 gennaio 2026")},
        {"2026-01-09T23:30:00-02:00", QStringLiteral("10 gennaio 2026")},
        {"2026-03-01", QStringLiteral("1 marzo 2026")},
        {"2026-12-31T22:00:00", QStringLiteral("31 dicembre 2026")},
        {"domani", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(user_profile::formatPeriodEnd(QString::fromLatin1(c.iso)), c.shown) << c.iso;
}

TEST(TrainerPlansRules, PricesIntervalsAndTheOtherPlans) {
    AppLang::setLanguage(QStringLiteral("it"));
    EXPECT_EQ(trainerPlanPriceLine(12.5, QStringLiteral("monthly")), QString::fromUtf8("12,50 € al mese"));
    // A missing price counts as 0 and a missing interval as monthly. An unknown interval is
    // treated differently: "weekly" below leaves the price with nothing after it.
    EXPECT_EQ(trainerPlanPriceLine(std::nullopt, std::nullopt), QString::fromUtf8("0,00 € al mese"));
    EXPECT_EQ(trainerPlanPriceLine(120, QStringLiteral("yearly")), QString::fromUtf8("120,00 € all'anno"));
    EXPECT_EQ(trainerPlanPriceLine(49, QStringLiteral("trimester")), QString::fromUtf8("49,00 € ogni 3 mesi"));
    EXPECT_EQ(trainerPlanPriceLine(49, QStringLiteral("quadrimester")), QString::fromUtf8("49,00 € ogni 4 mesi"));
    EXPECT_EQ(trainerPlanPriceLine(49, QStringLiteral("weekly")), QString::fromUtf8("49,00 €"));

    // Seen from off-1, s1 drops out because it belongs to the same offering, and s2 because it is
    // already set to end. Only s3, another plan that goes on, counts as an other active plan.
    const QJsonObject offering{{"id", "off-1"}};
    const QJsonObject same{{"id", "s1"}, {"offering_id", "off-1"}};
    const QJsonObject endingOther{{"id", "s2"}, {"offering_id", "off-2"}, {"cancel_at_period_end", true}};
    const QJsonObject runningOther{{"id", "s3"}, {"offering_id", "off-3"}, {"cancel_at_period_end", false}};
    EXPECT_TRUE(otherActivePlans({same, endingOther}, offering).isEmpty());
    ASSERT_EQ(otherActivePlans({same, endingOther, runningOther}, offering).size(), 1);
    EXPECT_EQ(otherActivePlans({runningOther}, offering).first().value("id").toString(), QStringLiteral("s3"));
    // The matching subscription is put second on purpose: the search goes by offering_id, and
    // taking the first entry would give s2.
    EXPECT_EQ(TrainerPlansList::subFor({endingOther, same}, offering)->value("id").toString(), QStringLiteral("s1"));
    EXPECT_FALSE(TrainerPlansList::subFor({endingOther}, offering).has_value());
}

TEST(TrainerCredentialsRules, CountersSpecialtiesAndShowcaseSubtitles) {
    // Odd values on purpose: 12.9 is cut to 12 and not rounded to 13, the text "x" counts as 0,
    // and the third counter, absent here, is 0 too. Empty and blank specialties are left out.
    const QJsonObject trainer{{"clients_chosen", 12.9},
                              {"clients_trained", "x"},
                              {"specialties", QJsonArray{"Forza", "", "  ", "Kettlebell"}}};
    EXPECT_EQ(user_profile::trainerCounters(trainer), (QList<int>{12, 0, 0}));
    EXPECT_EQ(user_profile::trainerSpecialties(trainer), (QStringList{"Forza", "Kettlebell"}));
    // A plain text in place of the array gives an empty list, not a list with that one text.
    EXPECT_TRUE(user_profile::trainerSpecialties(QJsonObject{{"specialties", "Forza"}}).isEmpty());
    struct Case {
        QJsonObject item;
        const char* subtitle;
    };
    // A split without its days shows a dash in their place. A workout joins only the parts it has,
    // so a lone duration comes without the dot and no parts give an empty text. An item without a
    // kind is written like a workout.
    const Case cases[] = {
        {{{"kind", "split"}, {"days_per_week", 4}}, "4 giorni/sett."},
        {{{"kind", "split"}}, "- giorni/sett."},
        {{{"kind", "workout"}, {"duration", "45 min"}, {"difficulty", "Intermedio"}}, "45 min · Intermedio"},
        {{{"duration", "30 min"}}, "30 min"},
        {{{"kind", "workout"}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(user_profile::showcaseSubtitle(c.item), QString::fromUtf8(c.subtitle));
}

TEST(FollowListRules, SearchByUsernameOrNameIgnoringCaseAndBlanks) {
    // The third user has no name, so the search also meets an entry where only the username can
    // match.
    const QList<QJsonObject> users{{{"id", "1"}, {"username", "chiara.bruno"}, {"name", "Chiara Bruno"}},
                                   {{"id", "2"}, {"username", "mrossi"}, {"name", "Marta Rossi"}},
                                   {{"id", "3"}, {"username", "luca.g"}}};
    const auto ids = [](const QList<QJsonObject>& list) {
        QStringList out;
        for (const QJsonObject& u : list) out.append(u.value("id").toString());
        return out;
    };
    EXPECT_EQ(ids(follow_lists::visibleUsers(users, QString())), (QStringList{"1", "2", "3"}));
    // The blanks around the query are trimmed and the case is ignored. "mrossi" does not contain
    // "marta", so this match can only come from the name.
    EXPECT_EQ(ids(follow_lists::visibleUsers(users, QStringLiteral("  MARTA "))), (QStringList{"2"})) << "by a part of the name only";
    // The dot is taken literally. Read as a pattern it would match "mrossi" as well.
    EXPECT_EQ(ids(follow_lists::visibleUsers(users, QStringLiteral("."))), (QStringList{"1", "3"}));
    EXPECT_TRUE(follow_lists::visibleUsers(users, QStringLiteral("zzz")).isEmpty());
}

TEST(TrainerPlansListView, EachPlanShowsTheClientsStateAndItsAction) {
    AppLang::setLanguage(QStringLiteral("it"));
    // One offering for each state: a is cancelled with a known end, b is cancelled with no end
    // date and no interval, c is running and has no price, d has no subscription and an interval
    // the app does not know.
    const QList<QJsonObject> offerings{{{"id", "a"}, {"title", "Coaching"}, {"price", 49}, {"interval", "monthly"}},
                                       {{"id", "b"}, {"title", "Forza"}, {"price", 12.5}},
                                       {{"id", "c"}, {"title", "Annuale"}, {"interval", "yearly"}},
                                       {{"id", "d"}, {"title", "Settimanale"}, {"price", 9}, {"interval", "weekly"}}};
    const QList<QJsonObject> subs{{{"id", "s-a"}, {"offering_id", "a"}, {"cancel_at_period_end", true},
                                   {"current_period_end", "2026-01-09T00:00:00Z"}},
                                  {{"id", "s-b"}, {"offering_id", "b"}, {"cancel_at_period_end", true}},
                                  {{"id", "s-c"}, {"offering_id", "c"}, {"cancel_at_period_end", false}}};
    // Filled by the callbacks through a reference, so it is declared before the list and outlives
    // it.
    QStringList calls;
    TrainerPlansList::Actions actions;
    // Subscribing hands over the offering, while cancelling and resuming hand over the
    // subscription. The recorded ids show which object came: "d" is an offering, "s-a" and "s-c"
    // are subscriptions.
    actions.subscribe = [&](const QJsonObject& o) { calls.append("subscribe " + o.value("id").toString()); };
    actions.cancel = [&](const QJsonObject& s) { calls.append("cancel " + s.value("id").toString()); };
    actions.resume = [&](const QJsonObject& s) { calls.append("resume " + s.value("id").toString()); };
    TrainerPlansList list(offerings, subs, user_profile::formatPeriodEnd, actions);
    const auto row = [&](const char* id) { return list.findChild<QWidget*>(QStringLiteral("trainerPlanRow-") + QLatin1String(id)); };
    const auto label = [&](const char* id, const char* name) {
        auto* l = row(id)->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(label("a", "trainerPlanEnding"), QStringLiteral("In scadenza"));
    EXPECT_EQ(label("a", "trainerPlanEndNotice"), QStringLiteral("Disdetto: resta attivo fino al 9 gennaio 2026."));
    // With no period end to format, the notice falls back to a wording without a date.
    EXPECT_EQ(label("b", "trainerPlanEndNotice"), QStringLiteral("Disdetto: resta attivo fino alla fine del periodo pagato."));
    // The row keeps price and interval in two labels, unlike the single text of
    // trainerPlanPriceLine.
    EXPECT_EQ(label("b", "trainerPlanPrice"), QString::fromUtf8("12,50 €"));
    EXPECT_EQ(label("b", "trainerPlanInterval"), QStringLiteral("al mese")) << "no interval: monthly";
    EXPECT_EQ(label("c", "trainerPlanMine"), QStringLiteral("Il tuo piano"));
    EXPECT_EQ(label("c", "trainerPlanPrice"), QString::fromUtf8("0,00 €"));
    EXPECT_EQ(label("d", "trainerPlanInterval"), QStringLiteral("<none>")) << "an unknown interval has no label";
    row("a")->findChild<AppActionButton*>(QStringLiteral("trainerPlanResume"))->activate();
    row("c")->findChild<AppActionButton*>(QStringLiteral("trainerPlanCancel"))->activate();
    row("d")->findChild<AppActionButton*>(QStringLiteral("trainerPlanSubscribe"))->activate();
    // Compared right after the three activations, with no turn of the event loop between: the
    // callbacks have to run inside activate().
    EXPECT_EQ(calls, (QStringList{"resume s-a", "cancel s-c", "subscribe d"}));
    // A cancelled plan that still runs offers to resume, not to subscribe a second time.
    EXPECT_FALSE(row("a")->findChild<AppActionButton*>(QStringLiteral("trainerPlanSubscribe")));
}
