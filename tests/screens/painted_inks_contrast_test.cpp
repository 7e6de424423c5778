// Status colours used as text, painted for real in both looks: the badges,
// chips and pills tinted with a tone (the desk register's state, the
// documents list's certificate badges in its tiles and table lines, the desk
// filter chips and their counts, the member card's pills, the trainer's
// payment-mode pill, the level pills of the workout builder and the
// library's cards, the subscription tiles' initials and status lines, the
// exercise sheet's difficulty chip) and the coloured
// texts straight on a card (the CRM pipeline's status titles, a stat card's
// figure, the courses' figures strip). Each is drawn at twice the size over
// the page, and its text's strongest pixel keeps a contrast of 4.5:1 with
// what it lies on: the tint as painted (found in the picture by its colour),
// or the card where the same piece drawn without its text differs.

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"
#include "models/course_records.h"
#include "models/desk_register.h"
#include "models/staff_documents.h"
#include "screens/courses/courses_calendar_model.h"
#include "screens/owner/crm/owner_crm_pipeline.h"
#include "screens/desk/staff_dashboard_screen.h"
#include "screens/desk/staff_desktop_merged.h"
#include "screens/desk/staff_documents_list.h"
#include "screens/desk/staff_member_profile.h"
#include "screens/trainer/trainer_library_mobile.h"
#include "screens/trainer/trainer_plans_section.h"
#include "support/ink_probe.h"
#include "support/session_test.h"
#include "utils/exercise_media.h"
#include "widgets/builder/exercise_detail_sheet.h"
#include "widgets/builder/workout_builder_view.h"
#include "widgets/calendar/calendar_kpi_strip.h"
#include "widgets/desk/desk_client_table.h"
#include "widgets/glass.h"
#include "widgets/tinted_box.h"

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace painted_inks_contrast_test {

using ink_probe::Reading;
using ink_probe::changed;
using ink_probe::onTint;
using ink_probe::painted;
using ink_probe::paintedShown;
using ink_probe::placeOf;

QLabel* labelReading(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

// The tones the screens tint their pieces with.
struct Tone {
    const char* name;
    QColor colour;
};
QList<Tone> statusTones() {
    return {{"success", ClientColors::success()}, {"warning", ClientColors::warning()}, {"danger", ClientColors::danger()},
            {"amber", ClientColors::amber()},     {"accent", AppColors::primary()},    {"orange", QColor(0xFB, 0x92, 0x3C)},
            {"pending yellow", QColor(0xEA, 0xB3, 0x08)}};
}

class PaintedInks : public testsupport::SessionTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ClientColors::setLight(GetParam());
    }
    void TearDown() override {
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    static std::string look() { return ClientColors::isLight() ? "light" : "dark"; }
    void expectRead(const QList<Reading>& readings, const char* kind, int atLeast = 30) {
        EXPECT_FALSE(readings.isEmpty()) << look() << " " << kind << ": nothing was read";
        for (const Reading& r : readings) {
            EXPECT_GE(r.pixels, atLeast) << look() << " " << kind << " " << r.what << ": not drawn where it was looked for";
            EXPECT_GE(r.contrast, text_inks::kTextContrast) << look() << " " << kind << " " << r.what;
        }
    }
};

// --- the tinted badges, chips and pills -------------------------------------------------------

// The desk register's "Stato" badge, one member per line, for each of its tones.
QList<Reading> deskRegisterBadges(PaintedInks* test, std::shared_ptr<core::Prefs> prefs) {
    (void)test;
    const struct {
        desk_member::BadgeTone tone;
        QColor colour;
        const char* label;
    } badges[] = {{desk_member::BadgeTone::success, ClientColors::success(), "Attivo"},
                  {desk_member::BadgeTone::orange, QColor(0xFB, 0x92, 0x3C), "In ritardo"},
                  {desk_member::BadgeTone::danger, ClientColors::danger(), "Scaduto"},
                  {desk_member::BadgeTone::accent, AppColors::primary(), "Giornaliero"},
                  {desk_member::BadgeTone::secondary, ClientColors::textSecondary(), "Nessun piano"}};
    QList<Reading> out;
    for (const auto& b : badges) {
        desk_register::Row row;
        row.id = QStringLiteral("m1");
        row.name = QStringLiteral("Sara Colombo");
        row.email = QStringLiteral("sara@example.com");
        row.badge = {QString::fromUtf8(b.label), b.tone};
        row.cert = {QStringLiteral("Valido"), desk_member::CertTone::success};
        DeskClientTable table(prefs);
        table.setRows({row});
        const QImage image = paintedShown(&table, QSize(1000, 160));
        out << onTint(b.label, image, b.colour, 0.14);
    }
    return out;
}

// A member with a certificate in that state, as the documents list reads it.
QJsonObject memberWithCertificate(const char* status, const char* approval) {
    return QJsonObject{{"id", "m1"},
                       {"name", "Sara Colombo"},
                       {"medical_certificate", QJsonObject{{"status", status},
                                                           {"approval_status", approval},
                                                           {"filename", "certificato.pdf"},
                                                           {"expiration_date", "2027-03-01"}}}};
}

// The documents list's certificate badge: the narrow tile's (tint 0.15) and
// the wide table line's (tint 0.14).
QList<Reading> documentBadges() {
    const struct {
        const char* status;
        const char* approval;
        QColor colour;
    } states[] = {{"valid", "approved", ClientColors::success()},
                  {"expiring", "approved", ClientColors::warning()},
                  {"expired", "approved", ClientColors::danger()},
                  {"valid", "pending", QColor::fromRgba(staff_docs::kAmber)}};
    QList<Reading> out;
    for (const auto& s : states) {
        const QList<QJsonObject> rows{memberWithCertificate(s.status, s.approval)};
        const std::string what = std::string(s.status) + "/" + s.approval;
        DocsListView tiles(false);
        tiles.rowsModel()->setRows(staff_docs::Mode::documents, rows);
        out << onTint("tile " + what, paintedShown(&tiles, QSize(600, 120)), s.colour, 0.15);
        DocsTable table;
        table.setContent(staff_docs::Mode::documents, rows);
        out << onTint("table line " + what, paintedShown(&table, QSize(1100, 160)), s.colour, 0.14);
    }
    return out;
}

// The documents list's subscription tiles, one per bucket: the round initial
// on the bucket's tint and the status line ("In Scadenza · 3 giorni rimasti")
// in the bucket's tone on the card (its days drawn and not).
QList<Reading> subscriptionTiles() {
    QList<Reading> out;
    for (const char* bucket : {"annual", "semester", "trimester", "expiring", "expired"}) {
        const QJsonObject base{{"id", "m1"}, {"name", "Sara Colombo"}, {"plan_name", "Open annuale"}, {"bucket", bucket}};
        QJsonObject withDays = base;
        withDays.insert(QStringLiteral("days_remaining"), 3);
        withDays.insert(QStringLiteral("days_since_cancellation"), 3);
        const QColor tone = staff_docs::bucketLook(QString::fromLatin1(bucket)).color;
        DocsListView with(false), without(false);
        with.rowsModel()->setRows(staff_docs::Mode::subscriptions, {withDays});
        without.rowsModel()->setRows(staff_docs::Mode::subscriptions, {base});
        const QImage shown = paintedShown(&with, QSize(600, 120));
        // The round initial: 40 px at the card's left, centred on the 76 px card.
        out << onTint(std::string("initial of ") + bucket, shown, tone, 0.18, QRect(14, 18, 40, 40));
        out << changed(std::string("status line of ") + bucket, shown, paintedShown(&without, QSize(600, 120)));
        DocsTable table;
        table.setContent(staff_docs::Mode::subscriptions, {withDays});
        const QImage line = paintedShown(&table, QSize(1100, 160));
        // The first line's initial: 30 px from 14 px into the line.
        const QRect rows = placeOf(&table, table.findChild<DocsListView*>());
        out << onTint(std::string("table initial of ") + bucket, line, tone, 0.18, QRect(rows.x(), rows.y(), 50, 52));
    }
    return out;
}

// The desk's filter chips when selected: the narrow desk's, and the
// workspace's with its count on a second tint.
QList<Reading> deskChips() {
    QList<Reading> out;
    for (const Tone& t : statusTones()) {
        std::unique_ptr<QWidget> narrow(staffFilterChip(QStringLiteral("In scadenza"), t.colour, true, {}));
        const QImage n = painted(narrow.get());
        out << onTint(std::string("narrow chip in ") + t.name, n, t.colour, 0.16,
                      placeOf(narrow.get(), labelReading(narrow.get(), QStringLiteral("In scadenza"))));
        std::unique_ptr<QWidget> wide(deskWorkspaceChip(QStringLiteral("In scadenza"), t.colour, true, 12));
        const QImage w = painted(wide.get());
        out << onTint(std::string("workspace chip in ") + t.name, w, t.colour, 0.16,
                      placeOf(wide.get(), labelReading(wide.get(), QStringLiteral("In scadenza"))));
        QLabel* count = wide->findChild<QLabel*>(QStringLiteral("deskChipCount"));
        // The count's tint lies over the chip's.
        out << onTint(std::string("workspace chip's count in ") + t.name, w, t.colour, 0.18, placeOf(wide.get(), count));
    }
    return out;
}

QList<Reading> memberPills() {
    QList<Reading> out;
    for (const Tone& t : statusTones()) {
        std::unique_ptr<QWidget> pill(staffMemberPill(QStringLiteral("In scadenza"), t.colour, QStringLiteral("memberCertPill")));
        out << onTint(t.name, painted(pill.get()), t.colour, 0.14, placeOf(pill.get(), labelReading(pill.get(), QStringLiteral("In scadenza"))));
    }
    return out;
}

QList<Reading> paymentModePills() {
    QList<Reading> out;
    for (bool manual : {true, false}) {
        std::unique_ptr<QWidget> pill(trainerPaymentModePill(manual));
        auto* text = pill->findChild<QLabel*>(QStringLiteral("gymPaymentMode"));
        const QColor tone = manual ? ClientColors::warning() : ClientColors::success();
        out << onTint(text->text().toStdString(), painted(pill.get()), tone, 40 / 255.0, placeOf(pill.get(), text));
    }
    return out;
}

QList<Reading> levelPills(core::ProviderContainer& container) {
    QList<Reading> out;
    const struct {
        const char* level;
        QColor colour;
    } levels[] = {{"beginner", ClientColors::success()}, {"intermediate", ClientColors::warning()}, {"advanced", ClientColors::danger()}};
    WorkoutBuilder builder(container, QJsonObject{{"title", "Forza"}, {"difficulty", "beginner"}}, [] {});
    for (const auto& l : levels) {
        builder.model().difficulty = QString::fromLatin1(l.level);
        auto* pill = builder.findChild<QWidget*>(QStringLiteral("difficulty_") + QString::fromLatin1(l.level));
        if (!pill) {
            out << Reading{l.level};
            continue;
        }
        out << onTint(l.level, painted(pill, pill->size()), l.colour, 0.12);
    }
    return out;
}

// The exercise sheet's difficulty chip ("Principiante", "Intermedio", "Avanzato").
QList<Reading> exerciseDifficultyChips(core::ProviderContainer& container) {
    QList<Reading> out;
    const struct {
        const char* level;
        QColor colour;
    } levels[] = {{"beginner", ClientColors::success()}, {"intermediate", ClientColors::warning()}, {"advanced", ClientColors::danger()}};
    for (const auto& l : levels) {
        ExerciseDetailSheet sheet(container, QJsonObject{{"id", "e1"}, {"name", "Squat"}, {"difficulty", l.level}}, [] {});
        const QString label = exercise_media::formatDifficulty(QString::fromLatin1(l.level));
        QWidget* chip = nullptr;
        for (QWidget* w : sheet.findChildren<QWidget*>(QStringLiteral("infoChip")))
            if (w->property("label").toString() == label) chip = w;
        if (!chip) {
            out << Reading{l.level};
            continue;
        }
        out << onTint(l.level, painted(chip, chip->size()), l.colour, 0.12);
    }
    return out;
}

// The library's workout card (narrow) with its level pill.
QList<Reading> libraryLevelPills() {
    QList<Reading> out;
    const struct {
        const char* level;
        QColor colour;
    } levels[] = {{"beginner", QColor(0x22, 0xC5, 0x5E)}, {"intermediate", QColor(0xFA, 0xCC, 0x15)}, {"advanced", QColor(0xEF, 0x44, 0x44)}};
    for (const auto& l : levels) {
        LibraryWorkoutTab tab({});
        tab.setWorkouts({QJsonObject{{"id", "w1"}, {"title", "Forza"}, {"difficulty", l.level}}});
        out << onTint(l.level, paintedShown(&tab, QSize(600, 260)), l.colour, 0.14);
    }
    return out;
}

TEST_P(PaintedInks, EveryTintedBadgeChipAndPillReadsOnItsTint) {
    const struct {
        const char* kind;
        std::function<QList<Reading>()> read;
    } kinds[] = {
        {"desk register badge", [&] { return deskRegisterBadges(this, session->prefs); }},
        {"documents badge", [] { return documentBadges(); }},
        {"desk filter chip", [] { return deskChips(); }},
        {"member card pill", [] { return memberPills(); }},
        {"trainer payment-mode pill", [] { return paymentModePills(); }},
        {"workout level pill", [&] { return levelPills(session->container()); }},
        {"library card level pill", [] { return libraryLevelPills(); }},
        {"subscription tile", [] { return subscriptionTiles(); }},
        {"exercise sheet difficulty chip", [&] { return exerciseDifficultyChips(session->container()); }},
    };
    for (const auto& k : kinds) expectRead(k.read(), k.kind);
}

// --- coloured texts straight on a card ---------------------------------------------------------

// Each status card of the CRM pipelines, its title drawn and not (the
// narrow grid: the wide band's legend writes the same word).
QList<Reading> pipelineTitles() {
    QList<Reading> out;
    crm_pipeline::Inputs in;
    for (const char* tab : {"clienti", "abbonamenti", "certificati"}) {
        const crm_pipeline::Config config = crm_pipeline::configForTab(QString::fromLatin1(tab), in);
        for (qsizetype i = 0; i < config.segments.size(); ++i) {
            crm_pipeline::Config bare = config;
            bare.segments[i].label.clear();
            std::unique_ptr<QWidget> with(crm_pipeline::buildPipelineSection(config, false, QString(), false).section);
            std::unique_ptr<QWidget> without(crm_pipeline::buildPipelineSection(bare, false, QString(), false).section);
            out << changed(std::string(tab) + " " + config.segments.at(i).label.toStdString(), painted(with.get(), QSize(600, 420)),
                           painted(without.get(), QSize(600, 420)));
        }
    }
    return out;
}

// A stat card's figure (the narrow documents page's counts) in each tone.
QList<Reading> statFigures() {
    QList<Reading> out;
    for (const Tone& t : statusTones()) {
        StatCardOptions o;
        o.color = t.colour;
        StatCard card(QStringLiteral("In scadenza"), QStringLiteral("12"), o);
        const QImage image = painted(&card, QSize(160, 120));
        out << onTint(t.name, image, t.colour, 0, placeOf(&card, card.valueLabel()));
    }
    return out;
}

// The courses' figures ("Riempimento" with its yellow dot), inline and as tiles.
QList<Reading> courseFigures() {
    course_records::CorsiOverview o;
    o.totalCourses = 8;
    o.sessionsThisWeek = 24;
    o.enrollmentsThisWeek = 120;
    o.fillRatePercent = 73;
    const QList<CalendarKpiCell> cells = courses_calendar::kpiCells(o);
    QList<Reading> out;
    for (qsizetype i = 0; i < cells.size(); ++i)
        for (int width : {1200, 560}) {
            QList<CalendarKpiCell> bare = cells;
            bare[i].value.clear();
            bare[i].caption.clear();
            bare[i].shortCaption = QString();
            CalendarKpiStrip with(cells, 900), without(bare, 900);
            const QSize size(width, with.sizeHint().height());
            out << changed(cells.at(i).caption.toStdString() + (width > 900 ? " inline" : " tiles"), painted(&with, size),
                           painted(&without, size));
        }
    return out;
}

TEST_P(PaintedInks, StatusColouredTextsReadOnTheirCards) {
    const struct {
        const char* kind;
        std::function<QList<Reading>()> read;
    } kinds[] = {
        {"CRM pipeline title", [] { return pipelineTitles(); }},
        {"stat card figure", [] { return statFigures(); }},
        {"courses figure", [] { return courseFigures(); }},
    };
    for (const auto& k : kinds) expectRead(k.read(), k.kind);
}

INSTANTIATE_TEST_SUITE_P(BothLooks, PaintedInks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Light" : "Dark"; });

}  // namespace painted_inks_contrast_test
