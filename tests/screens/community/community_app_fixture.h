/*
 * Builds the whole GymApp window on the session's provider container and gives tests the steps to
 * drive it. A test calls signInTo(), then openCommunity(), and from there looks widgets up in the
 * live tree and clicks them. Both calls wait while advancing the session's clock; settle() lets
 * pending work and delayed deletions through before the next lookup. Session and backend come from
 * SessionTest, so its SetUp runs before the window is built and its TearDown after the window is
 * gone.
 */
#pragma once
// The real program's window signed in against the fake backend's demo
// community, for the community screens' tests: sign in, open the feed,
// find a card (scrolling it into being), click, read the toast, close the
// overlays and keep a picture when MOVARA_SCREENSHOT_DIR asks for one
// (MOVARA_SCREENSHOT_LOOK=light, MOVARA_SCREENSHOT_SIZE=900x700).

#include "gym_app.h"

#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/router.h"
#include "screens/community/community_screen.h"
#include "screens/community/feed_tab.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_toast.h"
#include "widgets/community/post_card.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace testsupport {

class CommunityAppTest : public SessionTest {
protected:
    void SetUp() override {
        // The look is set ahead of the theme and the window, so that both are made with it.
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        SessionTest::SetUp();
        // Stored before the window is built, so that the tour already counts as dismissed when the
        // window first shows.
        session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
        if (testsupport::ProgramTheme::picturesWanted()) theme = std::make_unique<testsupport::ProgramTheme>();
        AppTheme::apply(*qApp);
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        // "900x700" splits into two parts and gives 900 by 700; an unset variable gives one part,
        // so the size falls back to 1440 by 900.
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        app->resize(size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : QSize(1440, 900));
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    }
    void TearDown() override {
        // Held answers are let go first. Overlays, window and theme then go in that order, while
        // the session the window was built on still exists.
        backend.releaseHeld();
        backend.clearScripts();
        for (OverlayHost* host : app->findChildren<OverlayHost*>())
            for (QWidget* entry : host->entries()) host->remove(entry);
        app.reset();
        QCoreApplication::processEvents();
        theme.reset();
        // The look belongs to the whole process, so a light one would otherwise carry over into
        // the next test.
        ClientColors::setLight(false);
        AppTheme::apply(*qApp);
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    bool signInTo(const QString& user, const QString& home) {
        if (!session->signIn(user)) return false;
        return waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == home; });
    }
    template <typename T>
    T* visible(const QString& name = QString()) {
        // isVisible() needs the parents shown too, so widgets on hidden pages are passed over.
        for (T* w : app->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The text of the visible label of that name ("<none>" when none shows).
    QString shownText(const QString& name) {
        auto* l = visible<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    CommunityScreen* screen() { return visible<CommunityScreen>(); }
    FeedTab* feed(const QString& scope = QStringLiteral("local")) {
        CommunityScreen* s = screen();
        return s ? s->feedTab(scope) : nullptr;
    }
    // Opens the community of the signed-in role and waits for the gym feed's list.
    bool openCommunity(const QString& location) {
        // The location picks the role's community, but the wait is on the "local" feed, looked up
        // afresh at each poll because the screen may not exist yet.
        app->router()->go(location);
        if (!waitUntilAdvancing(clock, [&] { return feed() && feed()->shownView() == QLatin1String("list") && !feed()->cards().isEmpty(); }))
            return false;
        settle();
        return true;
    }
    void settle() {
        testsupport::waitUntilQuiet();
        QCoreApplication::processEvents();
        // processEvents() leaves deleteLater() objects alone when no event loop runs; without this
        // line findChildren() could still return them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Scrolls down at most 40 steps of 600, 24000 pixels from the current position, and never up.
    // The result is null when the card was not reached.
    PostCard* card(const QString& id, const QString& scope = QStringLiteral("local")) {
        FeedTab* f = feed(scope);
        if (!f) return nullptr;
        // Cards are built as they come into view: scroll until this one is there.
        for (int i = 0; i < 40 && !f->cardOf(id); ++i) {
            QScrollBar* bar = f->scrollArea()->verticalScrollBar();
            bar->setValue(bar->value() + 600);
            settle();
        }
        return f->cardOf(id);
    }
    void reveal(QWidget* w) {
        if (FeedTab* f = feed()) f->scrollArea()->ensureWidgetVisible(w, 0, 40);
        settle();
    }
    static void click(QWidget* w) {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // A click in one area of a painted widget (a control it draws).
    static void clickIn(QWidget* w, const QRect& area) {
        ASSERT_TRUE(w);
        ASSERT_FALSE(area.isEmpty());
        QTest::mouseClick(w, Qt::LeftButton, {}, area.center());
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    QWidget* openSurface(const QString& name) {
        for (QWidget* w : app->findChildren<QWidget*>())
            if (w->isVisible() && w->property("surfaceName").toString() == name) return w;
        return nullptr;
    }
    void closeOverlays() {
        for (OverlayHost* host : app->findChildren<OverlayHost*>())
            for (QWidget* entry : host->entries()) host->remove(entry);
        settle();
    }
    void keep(const QString& name) {
        if (!testsupport::ProgramTheme::picturesWanted()) return;
        settle();
        testsupport::keepScreenshot(app.get(), name);
    }
    // Needs at least one recorded POST to the path, since last() must not be called on an empty
    // list.
    QJsonObject lastBody(const QString& path) { return backend.requests(QStringLiteral("POST"), path).last().jsonObject(); }

    std::unique_ptr<testsupport::ProgramTheme> theme;
    std::unique_ptr<GymApp> app;
};

}  // namespace testsupport
