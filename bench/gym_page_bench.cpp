// bench: movara-gym-page-bench
// A gym's public page with 100 posts, the week's opening hours and 20
// trainers: the UI-thread work of building it, laying it out and painting
// its first screen at 1000 × 900 (target: under 16 ms). Then one keystroke
// in the banner editor's headline: the draft changes and the preview of the
// showcase and the feed re-renders (target: under 4 ms).

#include "core/provider.h"
#include "core/provider_container.h"
#include "providers/client_data_providers.h"
#include "screens/profiles/gym_profile_screen.h"
#include "widgets/community/banner_editor_panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>

namespace {

// The profile is the same on every call, so runs stay comparable. The gym's id "g1" is also its
// owner_id, the author_id of each post and the gymId both page benchmarks pass in.
QJsonObject benchGymProfile() {
    QJsonArray hours;
    // Days 0 to 5 carry opening times; day 6 is closed and has no "open" or "close" key, so both
    // row shapes occur.
    for (int day = 0; day < 7; ++day)
        hours.append(day == 6 ? QJsonObject{{"day", day}, {"closed", true}}
                              : QJsonObject{{"day", day}, {"closed", false}, {"open", "06:30"}, {"close", "22:30"}});
    QJsonArray trainers;
    // Every third trainer, starting with the first, has an empty specialties text: 7 of the 20 (0,
    // 3, ... 18), while 13 have one.
    for (int i = 0; i < 20; ++i)
        trainers.append(QJsonObject{{"id", QStringLiteral("t-%1").arg(i)},
                                    {"username", QStringLiteral("coach.%1").arg(i)},
                                    {"specialties", i % 3 ? "Forza e ipertrofia" : ""}});
    QJsonArray posts;
    // Every fifth post is an event, giving 20 events and 80 news. The like total alternates
    // between two keys: post 7 is news with like_count 47, post 10 an event with likes_count 50.
    for (int i = 0; i < 100; ++i) {
        QJsonObject p{{"id", QStringLiteral("gp-%1").arg(i)},
                      {"post_type", i % 5 == 0 ? "event" : "news"},
                      {"content", QStringLiteral("Nuovo orario della sala pesi\nDa lunedì apriamo alle 6:30 e chiudiamo alle 22:30. "
                                                 "Vi aspettiamo! #orari #palestra")},
                      {"author_id", "g1"},
                      {"author_username", "movarafitness.milano"},
                      {"author_role", "gym"},
                      {"posted_as_gym", true},
                      {"created_at", "2026-01-01T08:00:00Z"},
                      {"gym_name", "Movara Fitness Milano"},
                      {i % 2 ? "like_count" : "likes_count", 40 + i},
                      {"comment_count", i % 7}};
        if (i % 5 == 0) {
            p.insert("event_title", "Open day");
            p.insert("event_date", "2030-04-11");
            p.insert("event_time", "10:00");
            p.insert("participant_count", 12);
            p.insert("max_participants", 40);
        }
        posts.append(p);
    }
    return {{"id", "g1"},
            {"name", "Movara Fitness Milano"},
            {"bio", "Sala pesi, area functional e più di 40 corsi a settimana in zona Porta Romana."},
            {"address", "Corso di Porta Romana 61, Milano"},
            {"site_name", "Porta Romana"},
            {"member_count", 1284},
            {"follower_count", 2310},
            {"owner_id", "g1"},
            {"opening_hours", hours},
            {"trainers", trainers},
            {"posts", posts}};
}

// Nothing is awaited here, so the coroutine finishes without suspending and no network or timer
// delay enters the figures. The arguments are ignored: any gym gets the same five banners, three
// events and two promos.
QCoro::Task<QJsonObject> benchShowcase(core::Ref&, const QString&) {
    QJsonArray posts;
    for (int i = 0; i < 5; ++i)
        posts.append(QJsonObject{{"id", QStringLiteral("b-%1").arg(i)},
                                 {"post_type", i % 2 ? "promo" : "event"},
                                 {"banner_headline", "Porta un amico"},
                                 {"expires_at", "2030-01-01T10:00:00Z"},
                                 {"event_date", "2030-04-11"}});
    co_return QJsonObject{{"posts", posts}};
}

// The timer is never paused: each iteration builds a new window and page, and also destroys them
// at the end of the loop body, where the window deletes the page as its child.
void BM_GymPageBuild(benchmark::State& state) {
    // Declared before the loop, so the container outlives every page built on it.
    core::ProviderContainer container({core::overrideWith(pinnedShowcaseProvider, benchShowcase)});
    QJsonObject profile = benchGymProfile();
    // Leaves parts of the profile out to see what each costs. The names are matched as substrings,
    // so "noposts,nohours" drops both; unset, the full profile is used.
    const QByteArray variant = qgetenv("GYM_BENCH_VARIANT");
    if (variant.contains("noposts")) profile.remove("posts");
    if (variant.contains("notrainers")) profile.remove("trainers");
    if (variant.contains("nohours")) profile.remove("opening_hours");
    if (variant.contains("noowner")) profile.remove("owner_id");
    QImage frame(QSize(1000, 900), QImage::Format_ARGB32_Premultiplied);
    int cards = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1000, 900);
        GymProfileScreen::Params params;
        params.gymId = QStringLiteral("g1");
        params.initialProfile = profile;
        auto* page = new GymProfileScreen(container, params, &window);
        // No layout manages the page, so it needs its size set by hand.
        page->resize(window.size());
        window.show();
        frame.fill(Qt::transparent);
        // Paints synchronously into the image, so the cost falls inside this iteration instead of
        // waiting for the event loop.
        window.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        // Read while the page still exists; the counter reports the last iteration's count.
        cards = int(page->cards().size());
    }
    state.counters["cards_built"] = cards;
}
BENCHMARK(BM_GymPageBuild)->Unit(benchmark::kMillisecond);

// Opening both sections: the week's rows and the 20 trainer cards, built on the first tap.
void BM_GymPageOpenSections(benchmark::State& state) {
    core::ProviderContainer container({core::overrideWith(pinnedShowcaseProvider, benchShowcase)});
    const QJsonObject profile = benchGymProfile();
    QImage frame(QSize(1000, 900), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        window.resize(1000, 900);
        GymProfileScreen::Params params;
        params.gymId = QStringLiteral("g1");
        params.initialProfile = profile;
        auto* page = new GymProfileScreen(container, params, &window);
        page->resize(window.size());
        window.show();
        // This first render takes the initial layout and paint out of the measured part, leaving
        // the expansion and the repaint it causes.
        window.render(&frame);
        state.ResumeTiming();
        page->setHoursExpanded(true);
        page->setTrainersExpanded(true);
        window.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_GymPageOpenSections)->Unit(benchmark::kMillisecond);

void BM_BannerPreviewKeystroke(benchmark::State& state) {
    BannerDraft draft;
    draft.subhead = QStringLiteral("Solo fino a domenica");
    draft.ctaLabel = QStringLiteral("Scopri");
    BannerEditorPanel::Config config;
    // The panel gets a pointer to the local draft. The draft is declared before the window, so it
    // is destroyed after the window and the panel in it.
    config.draft = &draft;
    config.categoryLabel = QStringLiteral("PROMO");
    config.accentColor = QColor(0xF5, 0x9E, 0x0B);
    config.targets = {BannerCtaTarget::none, BannerCtaTarget::offers, BannerCtaTarget::gymProfile};
    config.showPreview = true;
    QWidget window;
    window.resize(440, 900);
    auto* panel = new BannerEditorPanel(config, &window);
    panel->resize(440, 900);
    window.show();
    QApplication::processEvents();
    const QString text = QStringLiteral("Iscrizione gratis ad agosto per chi porta un amico");
    int at = 1;
    for (auto _ : state) {
        panel->headlineField()->setText(text.left(at));
        // Cycles through 1 to 50, the length of the text: 49 gives 50, and 50 gives 1. The
        // headline is never empty and differs from the one before, without which setText would
        // signal no change.
        at = at % int(text.size()) + 1;
        // Delivers work queued by the edit, such as layout requests, so that it counts towards
        // this keystroke. The repaint below then draws at once, where update() would only schedule
        // it.
        QApplication::sendPostedEvents();
        panel->preview()->repaint();
        benchmark::DoNotOptimize(panel->preview()->shownHeadline());
    }
    // Shows in the report that the preview followed the typing: after 60 iterations the last text
    // set is the first 10 letters, "Iscrizione".
    state.SetLabel(panel->preview()->shownHeadline().toStdString());
}
BENCHMARK(BM_BannerPreviewKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
