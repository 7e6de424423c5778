// The promotion sheet: titles and bodies from the content lines, badges by
// type, the red colour under 24 whole hours, remaining times and an expired
// promotion, an expiry without a zone read as UTC, the offer id; the sheet
// on the demo backend with its 60 s refresh on the program clock and the
// owner's "Riscatti"; the redemptions' counts, names and days; the target
// picker and its highlight moving over 160 ms.

#include "widgets/card_payments/promo_detail_sheet.h"

#include "../account_sheets_fixture.h"
#include "core/clock.h"
#include "support/animation_time.h"
#include "support/fake_backend.h"
#include "widgets/app_anim.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/card_payments/offer_redemptions_sheet.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>
#include <QListView>
#include <QTimeZone>

namespace promo_detail_sheet_test {

using namespace promo_detail;
using testsupport::waitUntil;

// The rules take the current time as an argument, so they can be tested against this fixed moment
// without touching the program clock.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// Covers the pure functions behind the sheet: headerOf splits a post into title, body, author,
// badge and offer id, and styleFor picks the badge's colour and its extra text.
TEST(PromoDetailRules, TitlesBadgesAndRemainingTimes) {
    struct Lines {
        const char* content;
        const char* title;
        const char* body;
    };
    // The first line that is not blank becomes the title, trimmed; the remaining lines form the
    // body with blank ones left out. Content made only of blank lines falls back to "Post".
    for (const Lines& l : {Lines{"Porta un amico\n\nDue settimane gratis\n \nIn reception", "Porta un amico", "Due settimane gratis\nIn reception"},
                           Lines{"  Solo il titolo  \n   ", "Solo il titolo", ""}, Lines{"\n  \n", "Post", ""}}) {
        const Header h = headerOf(QJsonObject{{"content", QString::fromUtf8(l.content)}}, kNow);
        EXPECT_EQ(h.title, QString::fromUtf8(l.title));
        EXPECT_EQ(h.body, QString::fromUtf8(l.body));
    }
    EXPECT_EQ(headerOf(QJsonObject(), kNow).title, QStringLiteral("Post"));
    EXPECT_EQ(headerOf(QJsonObject(), kNow).author, QStringLiteral("Palestra"));
    EXPECT_EQ(headerOf(QJsonObject(), kNow).badge.text, QStringLiteral("AVVISO"));
    // A numeric id is turned into text, so both kinds can be used in an address. Only the key
    // "offer_id" counts, and an offer that is not a map has no id.
    EXPECT_EQ(headerOf(QJsonObject{{"offer", QJsonObject{{"offer_id", 21}}}}, kNow).offerId, QStringLiteral("21"));
    EXPECT_FALSE(headerOf(QJsonObject{{"offer", QJsonObject{{"id", "of-1"}}}}, kNow).offerId);
    EXPECT_FALSE(headerOf(QJsonObject{{"offer", "of-1"}}, kNow).offerId);

    const QColor red(0xEF, 0x44, 0x44), amber(0xF5, 0x9E, 0x0B);
    struct Promo {
        const char* what;
        QJsonValue expires;
        QColor color;
        QString extra;
    };
    // The base time is in UTC, so the ISO text carries its "Z"; the row without a zone formats its
    // own text to leave that out.
    const auto in = [](qint64 s) { return QJsonValue(kNow.addSecs(s).toString(Qt::ISODate)); };
    // The limit is exact: 86340 s is 23h 59min and red, 86400 s is one day and amber. Parts that
    // are zero are left out, as in "1g", and seconds are dropped, so 45 min 10 s reads "45min".
    // Less than a minute still counts as running, while a past time is "Scaduta". An expiry that
    // cannot be read behaves like none: amber with no extra text.
    const QList<Promo> promos{
        {"23 h 59", in(23 * 3600 + 59 * 60), red, "Scade fra 23h 59min"},
        {"24 h", in(24 * 3600), amber, "Scade fra 1g"},
        {"2 days 5 hours", in(2 * 86400 + 5 * 3600 + 30), amber, "Scade fra 2g 5h"},
        {"45 minutes", in(45 * 60 + 10), red, "Scade fra 45min"},
        {"30 seconds", in(30), red, "Scade fra <1min"},
        {"expired", in(-60), red, "Scaduta"},
        {"no zone: UTC", QJsonValue(kNow.addSecs(3 * 3600 + 12 * 60).toString("yyyy-MM-ddTHH:mm:ss")), red, "Scade fra 3h 12min"},
        {"unreadable", QJsonValue("domani"), amber, ""},
        {"none", QJsonValue(), amber, ""},
    };
    for (const Promo& p : promos) {
        QJsonObject post{{"post_type", "promo"}};
        // A null expiry is left out of the post altogether, so the "none" row tests the missing
        // key.
        if (!p.expires.isUndefined() && !p.expires.isNull()) post.insert("expires_at", p.expires);
        const BadgeStyle s = styleFor(post, kNow);
        EXPECT_EQ(s.color, p.color) << p.what;
        EXPECT_EQ(s.extra, p.extra) << p.what;
    }
    EXPECT_EQ(styleFor(QJsonObject{{"post_type", "event"}, {"event_date", "12/05"}, {"event_time", "18:30"}}, kNow).extra,
              QString::fromUtf8("12/05 · 18:30"));
    // The time of an event is only shown after its date; on its own it gives no text.
    EXPECT_EQ(styleFor(QJsonObject{{"post_type", "event"}, {"event_time", "18:30"}}, kNow).extra, QString());
    EXPECT_EQ(styleFor(QJsonObject{{"post_type", "quest"}, {"quest_xp_reward", 50}}, kNow).extra, QStringLiteral("+50 XP"));
    EXPECT_EQ(styleFor(QJsonObject{{"post_type", "quest"}}, kNow).text, QStringLiteral("QUEST"));
    EXPECT_EQ(styleFor(QJsonObject{{"post_type", "image"}}, kNow).text, QStringLiteral("FOTO"));
}

TEST(PromoDetailRules, RedemptionCountsNamesAndDays) {
    using namespace offer_redemptions;
    const auto entries = [](int n) {
        QJsonArray a;
        for (int i = 0; i < n; ++i) a.append(QJsonObject{{"name", "X"}});
        return a;
    };
    // Persons are named only when their number differs from the redemptions: 1 and 1 or 2 and 2
    // leave them out, 4 by 1 person shows both. A stated count works without the list, and without
    // a count the list's length is used. A maximum of 0 means no limit, so no "su 0" appears.
    EXPECT_EQ(summaryLine(QJsonObject{{"redemptions", entries(1)}, {"redemption_count", 1}, {"redeemer_count", 1}, {"max_redemptions", 5}}),
              QStringLiteral("1 riscatto su 5"));
    EXPECT_EQ(summaryLine(QJsonObject{{"redemptions", entries(2)}, {"redemption_count", 2}, {"redeemer_count", 2}}), QStringLiteral("2 riscatti"));
    EXPECT_EQ(summaryLine(QJsonObject{{"redemption_count", 4}, {"redeemer_count", 1}}), QString::fromUtf8("4 riscatti · 1 persona"));
    EXPECT_EQ(summaryLine(QJsonObject{{"redemptions", entries(3)}, {"max_redemptions", 0}}), QStringLiteral("3 riscatti"));
    EXPECT_EQ(summaryLine(QJsonObject()), QStringLiteral("0 riscatti"));
    EXPECT_EQ(nameOf(QJsonObject{{"username", "giulia.b"}}), QStringLiteral("giulia.b"));
    EXPECT_EQ(nameOf(QJsonObject()), QStringLiteral("Utente"));
    // The process's time zone is changed to show which day results: 23:30 UTC is 15:30 on 7 March
    // in Los Angeles, though already 8 March in Italy. tzset() makes the C library read the
    // variable again.
    qputenv("TZ", "America/Los_Angeles");
    tzset();
    EXPECT_EQ(dayText("2025-03-07T23:30:00Z"), QStringLiteral("7 mar 2025"));
    // Undone at once, since the variable belongs to the whole process and would change the days
    // seen by later tests.
    qunsetenv("TZ");
    tzset();
    EXPECT_EQ(dayText("ieri"), QString());
}

// Adds only a lookup of the sheet and closes the window, with the sheet in it, before the base
// class cleans up.
class PromoSheetTest : public testsupport::AccountSheetsTest {
protected:
    void TearDown() override {
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Looks the sheet up anew on each call and gives null when none is shown, so tests can wait
    // for it to open or close without keeping a pointer that goes stale.
    PromoDetailSheet* sheet() const { return shown<PromoDetailSheet>(QStringLiteral("promoDetailSheet")); }
};

TEST_F(PromoSheetTest, TheOwnerSeesRiscattiAndTheSheetFollowsTheClock) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // Read from the program clock because the sheet measures the remaining time on it and the test
    // advances it below; the system's time could disagree with both.
    const QDateTime now = core::Clock::instance().now().toUTC();
    // The 30 s above a full day keep the first reading at "1g" even if a moment passes while the
    // sheet opens. One minute later 23 h 59 min 30 s remain, which crosses the limit and turns the
    // badge red.
    const QJsonObject post{{"post_type", "promo"},
                           {"content", "Trimestrale -30%\nSolo questa settimana."},
                           {"author_username", "movara.milano"},
                           {"expires_at", now.addSecs(24 * 3600 + 30).toString(Qt::ISODate)},
                           {"offer", QJsonObject{{"offer_id", "of-17"}, {"discount_type", "percent"}, {"discount_value", 30.9},
                                                 {"discount_duration_months", 3}, {"coupon_code", "TRIM30"}}}};
    showPromoDetailSheet(window.get(), c(), post);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    settle();
    EXPECT_TRUE(sheet()->refreshes());
    EXPECT_EQ(shownText(QStringLiteral("promoTitle")), QStringLiteral("Trimestrale -30%"));
    EXPECT_EQ(shownText(QStringLiteral("promoBody")), QStringLiteral("Solo questa settimana."));
    // 30.9 becomes 30: the percentage is cut, not rounded, so the sheet never promises more than
    // the offer gives.
    EXPECT_EQ(shownText(QStringLiteral("promoDiscount")), QStringLiteral("-30%"));
    EXPECT_EQ(shownText(QStringLiteral("promoAuthor")), QStringLiteral("Da movara.milano"));
    EXPECT_EQ(shownText(QStringLiteral("promoBadgeExtra")), QStringLiteral("Scade fra 1g"));
    EXPECT_EQ(shown<TintedBox>(QStringLiteral("promoBadge"))->property("badgeColor").value<QColor>(), QColor(0xF5, 0x9E, 0x0B));
    shot(QStringLiteral("promo-sheet"));
    // The number of builds is compared before and after, so one minute must bring exactly one
    // rebuild, not several.
    const int builds = sheet()->builds();
    clock.advance(60000);
    settle();
    EXPECT_EQ(sheet()->builds(), builds + 1);
    EXPECT_EQ(shownText(QStringLiteral("promoBadgeExtra")), QStringLiteral("Scade fra 23h 59min"));
    EXPECT_EQ(shown<TintedBox>(QStringLiteral("promoBadge"))->property("badgeColor").value<QColor>(), QColor(0xEF, 0x44, 0x44));
    ASSERT_NE(shown<KitPressable>(QStringLiteral("promoRedemptions")), nullptr);
    press(QStringLiteral("promoRedemptions"));
    // The body appears before its data, so the test waits for both the widget and the end of its
    // loading.
    ASSERT_TRUE(waitUntil([&] {
        auto* body = shown<OfferRedemptionsBody>(QStringLiteral("offerRedemptionsBody"));
        return body && !body->loading();
    }));
    settle();
    // The offer id from the post is what ends up in the address, and opening the list reads it
    // once.
    EXPECT_EQ(backend.count("GET", "/api/owner/offers/of-17/redemptions"), 1);
    EXPECT_EQ(shownText(QStringLiteral("redemptionsSummary")), QString::fromUtf8("4 riscatti · 3 persone"));
    EXPECT_EQ(shownText(QStringLiteral("redemptionsSubtitle")), QStringLiteral("Trimestrale -30%"));
    QListView* rows = shown<OfferRedemptionsBody>(QStringLiteral("offerRedemptionsBody"))->list();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->model()->rowCount(), 4);
    // The last entry has no name of its own and gets the same fallback as nameOf.
    EXPECT_EQ(rows->model()->index(3, 0).data().toString(), QStringLiteral("Utente"));
    shot(QStringLiteral("promo-redemptions"));
    backend.script("GET", "/api/owner/offers/of-17/redemptions", fake::Reply::detail(500, QStringLiteral("no")), 2);
    // Loads again on the open sheet, now against a failing backend. The server's own "no" is not
    // shown; a fixed sentence and a button to retry take the list's place.
    shown<OfferRedemptionsBody>(QStringLiteral("offerRedemptionsBody"))->_load();
    ASSERT_TRUE(waitUntil([&] { return shownText(QStringLiteral("redemptionsError")) == QLatin1String("Impossibile caricare i riscatti."); }));
    EXPECT_NE(shown(QStringLiteral("redemptionsRetry")), nullptr);
}

// The same offer as the owner's test, so the missing button comes from the user's role and not
// from the post.
TEST_F(PromoSheetTest, AClientSeesNoRiscattiAndANoticeHasNoTimer) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    showPromoDetailSheet(window.get(), c(), QJsonObject{{"post_type", "promo"}, {"content", "Promo"}, {"offer", QJsonObject{{"offer_id", "of-17"}}}});
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    settle();
    EXPECT_EQ(shown<KitPressable>(QStringLiteral("promoRedemptions")), nullptr);
    press(QStringLiteral("promoClose"));
    // The first sheet must be gone before the next opens; otherwise sheet() could still find the
    // old one and the last check would look at the wrong post.
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    showPromoDetailSheet(window.get(), c(), QJsonObject{{"content", "Orari festivi"}});
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    // A notice has no time running out, so nothing on it would change with the clock.
    EXPECT_FALSE(sheet()->refreshes());
}

TEST_F(PromoSheetTest, TheTargetPickerReportsEveryTap) {
    QStringList picked;
    auto* picker = new OfferTargetPicker(QStringLiteral("trainer"), [&](const QString& key) { picked << key; }, window.get());
    picker->show();
    settle();
    // Reads the selection back from the boxes' own properties, so it shows what the picker
    // displays and not what it was asked to display.
    const auto selected = [&] {
        QStringList on;
        for (TintedBox* s : picker->findChildren<TintedBox*>())
            if (s->property("selected").toBool()) on << s->property("targetKey").toString();
        return on;
    };
    EXPECT_EQ(selected(), QStringList{"trainer"});
    // "trainer" is the current target and is tapped on purpose: the picker reports it like the
    // others instead of swallowing it.
    for (const char* key : {"plan", "trainer", "mixed"}) {
        auto* s = picker->findChild<TintedBox*>(QStringLiteral("offerTarget_") + QLatin1String(key));
        ASSERT_NE(s, nullptr);
        QTest::mouseClick(s, Qt::LeftButton);
    }
    EXPECT_EQ(picked, (QStringList{"plan", "trainer", "mixed"})) << "the current one too";
    EXPECT_EQ(selected(), QStringList{"trainer"}) << "the caller keeps the value";
    // Only setCurrent moves the highlight. A caller that wants a tap to show has to pass the key
    // back in, and an unknown key clears the selection.
    picker->setCurrent(QStringLiteral("gruppo"));
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(PromoSheetTest, TheTargetHighlightMovesOverItsTransition) {
    auto* picker = new OfferTargetPicker(QStringLiteral("plan"), [](const QString&) {}, window.get());
    picker->show();
    settle();
    // "selectionShown" runs from 0 to 1 and is the share of the highlight drawn at this moment,
    // whereas "selected" is only on or off.
    const auto shownOf = [&](const char* key) {
        return picker->findChild<TintedBox*>(QStringLiteral("offerTarget_") + QLatin1String(key))->property("selectionShown").toDouble();
    };
    EXPECT_DOUBLE_EQ(shownOf("plan"), 1.0);
    EXPECT_DOUBLE_EQ(shownOf("mixed"), 0.0);
    // Switched on only after the picker has settled, so the first selection appears at once and
    // only the later changes are animated.
    AppAnim::setEnabled(true);
    testsupport::AnimationTime time;
    picker->setCurrent(QStringLiteral("mixed"));
    // No animation time has passed yet, so both boxes must still show their old state; a jump here
    // would be visible as a flicker.
    EXPECT_NEAR(shownOf("plan"), 1.0, 0.02);
    EXPECT_NEAR(shownOf("mixed"), 0.0, 0.02);
    // 80 of the 160 ms: one highlight has faded to a half while the other has grown to a half.
    ASSERT_TRUE(time.advance(80));
    EXPECT_NEAR(shownOf("plan"), 0.5, 0.02);
    EXPECT_NEAR(shownOf("mixed"), 0.5, 0.02);
    // Turned back half-way: it moves on from what it shows.
    picker->setCurrent(QStringLiteral("plan"));
    // Turning back starts a full 160 ms again from the value shown. Half of it covers half of the
    // remaining way, so 0.5 goes to 0.75 and the other box from 0.5 to 0.25.
    ASSERT_TRUE(time.advance(80));
    EXPECT_NEAR(shownOf("plan"), 0.75, 0.02);
    EXPECT_NEAR(shownOf("mixed"), 0.25, 0.02);
    // 180 ms since turning back is past the end, so the values have to rest exactly at their
    // targets and not run beyond them.
    ASSERT_TRUE(time.advance(100));
    EXPECT_NEAR(shownOf("plan"), 1.0, 0.02);
    EXPECT_NEAR(shownOf("mixed"), 0.0, 0.02);
    EXPECT_NEAR(shownOf("trainer"), 0.0, 0.02);
    const QColor fill = picker->findChild<TintedBox*>(QStringLiteral("offerTarget_plan"))->look().fill;
    // rgb() leaves the alpha out, so only the hue of the fill is fixed here, not how transparent
    // it is.
    EXPECT_EQ(fill.rgb(), QColor(0xA7, 0x8B, 0xFA).rgb()) << "violet";
    // The switch is global, so it is put back for the tests that follow, which expect changes
    // without a transition.
    AppAnim::setEnabled(false);
}

}  // namespace promo_detail_sheet_test
