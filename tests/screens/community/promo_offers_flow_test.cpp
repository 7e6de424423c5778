// The gym's offers in the real program against the demo backend: demo.client
// opens the monthly promotion from the showcase of the gym feed, copies its
// coupon to the clipboard and applies it to the next renewal (the showcase
// reloads with the new state); demo.owner opens the same promotion and its
// "Riscatti"; the kit gallery shows the pending appointment cards, the offer
// badges and the target picker. Pictures when MOVARA_SCREENSHOT_DIR asks.

#include "screens/community/community_app_fixture.h"

#include "core/router.h"
#include "screens/dev/kit_gallery.h"
#include "screens/community/feed_tab.h"
#include "support/fake_backend.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/card_payments/offer_redemptions_sheet.h"
#include "widgets/card_payments/pending_appointment_card.h"
#include "widgets/card_payments/promo_detail_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace promo_offers_flow_test {

using testsupport::waitUntilAdvancing;

class PromoOffersFlowTest : public testsupport::CommunityAppTest {
protected:
    // Opens a showcase tile of the gym feed by its post id, under "Promo".
    bool openPromo(const QString& postId) {
        PinnedShowcase* showcase = feed() ? feed()->showcase() : nullptr;
        if (!showcase) return false;
        if (!waitUntilAdvancing(clock, [&] { return showcase->findChild<QLabel*>(QStringLiteral("showcaseGymName")) != nullptr; })) return false;
        QWidget* tile = nullptr;
        // Choosing the chosen category again hides its tiles: at most twice.
        for (int attempt = 0; attempt < 2 && !tile; ++attempt) {
            showcase->choose(community_rules::PinnedCategory::promo);
            settle();
            for (QWidget* t : showcase->tiles())
                if (t->property("postId").toString() == postId) tile = t;
        }
        if (!tile) return false;
        click(tile);
        return testsupport::waitUntil([&] { return visible<PromoDetailSheet>(QStringLiteral("promoDetailSheet")) != nullptr; });
    }
};

TEST_F(PromoOffersFlowTest, TheClientCopiesTheCouponAndAppliesTheOfferFromTheFeed) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    ASSERT_TRUE(openPromo(QStringLiteral("p-141")));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("promoTitle")), QStringLiteral("Mensile open -20%"));
    keep(QStringLiteral("client-promo-sheet"));
    QGuiApplication::clipboard()->clear();
    click(visible<QWidget>(QStringLiteral("promoCoupon")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("MOVARA20"));
    keep(QStringLiteral("client-promo-coupon-copied"));
    const int pinnedReads = backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/pinned"));
    auto* apply = visible<AppActionButton>(QStringLiteral("promoApply"));
    ASSERT_NE(apply, nullptr);
    apply->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QLatin1String("Sconto applicato al prossimo rinnovo"); }));
    EXPECT_EQ(visible<AppActionButton>(QStringLiteral("promoApply"))->label(), QStringLiteral("Applicato"));
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/pinned")) > pinnedReads; }))
        << "the showcase reloads";
    keep(QStringLiteral("client-promo-applied"));
    // The trainers' offer, with its packs.
    closeOverlays();
    ASSERT_TRUE(openPromo(QStringLiteral("p-142")));
    settle();
    if (auto* scroll = visible<QScrollArea>(QStringLiteral("promoScroll"))) scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    keep(QStringLiteral("client-promo-trainers"));
}

TEST_F(PromoOffersFlowTest, TheOwnerOpensTheRedemptionsOfAPromotion) {
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/owner/community")));
    ASSERT_TRUE(openPromo(QStringLiteral("p-131")));
    settle();
    keep(QStringLiteral("owner-promo-sheet"));
    auto* riscatti = visible<KitPressable>(QStringLiteral("promoRedemptions"));
    ASSERT_NE(riscatti, nullptr);
    riscatti->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* body = visible<OfferRedemptionsBody>(QStringLiteral("offerRedemptionsBody"));
        return body && !body->loading() && body->list();
    }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("redemptionsSummary")), QString::fromUtf8("4 riscatti · 3 persone"));
    EXPECT_EQ(visible<OfferRedemptionsBody>(QStringLiteral("offerRedemptionsBody"))->list()->model()->rowCount(), 4);
    keep(QStringLiteral("owner-promo-redemptions"));
}

TEST_F(PromoOffersFlowTest, TheKitGalleryShowsThePendingCardsAndThePicker) {
    // The developers' gallery (its route exists in debug builds only), at the window's size.
    auto gallery = std::make_unique<KitGallery>();
    gallery->resize(app->size());
    gallery->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery.get()));
    settle();
    EXPECT_EQ(gallery->findChildren<PendingAppointmentCard*>().size(), 3);
    EXPECT_EQ(gallery->findChildren<RedeemedOfferBadge*>().size(), 4) << "two on their own, two on the cards";
    auto* picker = gallery->findChild<OfferTargetPicker*>(QStringLiteral("galleryOfferTargetPicker"));
    ASSERT_NE(picker, nullptr);
    click(picker->findChild<QWidget*>(QStringLiteral("offerTarget_mixed")));
    settle();
    EXPECT_EQ(picker->current(), QStringLiteral("mixed")) << "the page keeps the tapped target";
    if (auto* scroll = gallery->findChild<QScrollArea*>()) {
        scroll->ensureWidgetVisible(picker, 0, 40);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    if (testsupport::ProgramTheme::picturesWanted()) {
        settle();
        testsupport::keepScreenshot(gallery.get(), QStringLiteral("kit-gallery-offers"));
    }
}

}  // namespace promo_offers_flow_test
