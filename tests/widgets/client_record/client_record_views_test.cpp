// The read-only sections of the client record sheet drawn from one block of
// the full-details reply: the course lessons (title counts, the lesson rows
// with their type and status, the history opened on a tap), the training
// programme, the activity (tiles, week bars, last check-in, workout record)
// and the consents (imported chips, the professionals' active grants).
#include "widgets/client_record/client_record_views.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "models/client_record_sections.h"
#include "support/test_util.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace client_record_views_test {

// A section shown in a window of its own.
struct Shown {
    // A null section is accepted and leaves the host empty, which matters because consentSection
    // returns nullptr when it has nothing to show. Otherwise the layout makes the section a child
    // of the host, so the host frees it. The host has to be shown before any lookup, because
    // isVisible() is true only when the ancestors are shown too; processEvents() then runs what is
    // already queued.
    explicit Shown(QWidget* section) : host(std::make_unique<QWidget>()) {
        auto* column = new QVBoxLayout(host.get());
        if (section) column->addWidget(section);
        host->resize(560, 800);
        host->show();
        QApplication::processEvents();
    }
    // The texts of the shown labels, in the order they were made.
    QStringList texts(QWidget* inside = nullptr) const {
        // findChildren() searches below the given widget and does not include it, so a QLabel
        // passed as inside would not report its own text. Hidden and empty labels are dropped,
        // which lets a test compare the whole list with what a person would read.
        QStringList out;
        for (QLabel* l : (inside ? inside : host.get())->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) out << l->text();
        return out;
    }
    QList<QWidget*> named(const QString& name) const {
        // A hidden widget counts as absent here, so an empty list means "not shown" rather than
        // "not created".
        QList<QWidget*> out;
        for (QWidget* w : host->findChildren<QWidget*>(name))
            if (w->isVisible()) out << w;
        return out;
    }
    // Owns the whole widget tree: the pointers handed out by named() are valid only as long as
    // this Shown lives.
    std::unique_ptr<QWidget> host;
};

// Text that does not parse gives an empty object and no error, so a slip in a literal shows up
// later as missing data in the expectations.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(RecordCourses, TheTitleCountsTheLessonsAndEachRowShowsItsCourseTypeAndStatus) {
    // Each lesson lacks something different: the second has no time, the third an empty date, the
    // last no date, time or name and an empty type. The title's numbers are the two count fields:
    // 9 in total although only four lessons are listed.
    const QJsonObject courses = json(R"({
        "upcoming_count": 4, "total_count": 9,
        "upcoming": [
            {"lesson_date": "2027-01-12", "lesson_time": "18:30", "course_name": "Yoga flow", "course_type": "YOGA", "status": "confirmed"},
            {"lesson_date": "2027-01-13", "course_name": "Zumba party", "course_type": "Zumba", "status": "waitlisted"},
            {"lesson_date": "", "course_name": "Forza base", "course_type": "strength", "status": "attended"},
            {"course_type": "", "status": "no_show"}
        ]})");
    Shown s(record_views::courseEnrollmentsSection(courses, std::make_shared<QHash<QString, bool>>()));
    EXPECT_TRUE(s.texts().contains(QString::fromUtf8("Corsi e lezioni (4 prossime · 9 totali)")));
    const QList<QWidget*> rows = s.named(QStringLiteral("lessonUpcoming"));
    ASSERT_EQ(rows.size(), 4);
    // An empty date and an absent one both read as a dash, and so does an absent name, while a
    // missing time or type simply has no label. The type is matched whatever its case ("YOGA"
    // gives "Yoga") and translated where needed ("strength" gives "Forza"). A confirmed lesson is
    // the plain case and carries no pill.
    const struct {
        QStringList texts;
        const char* status;  // the backend's word; nullptr: no pill
        const char* label;   // in Italian, as every state word of the program
        QColor tone;
    } want[] = {
        {{"2027-01-12", "18:30", "Yoga flow", "Yoga"}, nullptr, nullptr, {}},
        {{"2027-01-13", "Zumba party", "Zumba"}, "waitlisted", "In lista d'attesa", AppColors::primary()},
        {{QString::fromUtf8("—"), "Forza base", "Forza"}, "attended", "Presente", ClientColors::success()},
        {{QString::fromUtf8("—"), QString::fromUtf8("—")}, "no_show", "Assente", ClientColors::danger()},
    };
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        QStringList texts = s.texts(rows[i]);
        QWidget* pill = rows[i]->findChild<QWidget*>(QStringLiteral("lessonStatus"));
        EXPECT_EQ(pill != nullptr, want[i].status != nullptr);
        if (pill) {
            // The pill's text sits in a label below it. It is taken out of the row's texts, so
            // that what remains can be compared with the date, time, name and type alone, in that
            // order.
            const QStringList pillTexts = s.texts(pill);
            ASSERT_EQ(pillTexts.size(), 1);
            EXPECT_EQ(pillTexts.first(), QString::fromUtf8(want[i].label));
            texts.removeAll(pillTexts.first());
            // The colour is checked through the functions that turn a status into a tone and a
            // tone into a colour, not read off the pill; rgb() leaves the alpha out.
            EXPECT_EQ(record_kit::toneColor(client_record::lessonStatusTone(QString::fromLatin1(want[i].status))).rgb(), want[i].tone.rgb());
        }
        EXPECT_EQ(texts, want[i].texts);
    }
    EXPECT_TRUE(s.named(QStringLiteral("coursesHistoryToggle")).isEmpty()) << "no recent lessons: no history line";
}

TEST(RecordCourses, WithoutUpcomingLessonsItSaysSoAndTheHistoryOpensOnATap) {
    // The first case has a total of 5 but an empty recent list, so the history line depends on the
    // lessons sent and not on the count. The second has no upcoming key at all, which must read
    // the same as an empty list.
    const struct {
        const char* what;
        QJsonObject courses;
        bool saysNone;
        int recent;
    } cases[] = {
        {"counts only", json(R"({"total_count": 5, "upcoming": [], "recent": []})"), true, 0},
        {"three past lessons",
         json(R"({"total_count": 3, "recent": [{"course_name": "Pilates", "status": "attended"},
                                                {"course_name": "Spin", "status": "cancelled"},
                                                {"course_name": "HIIT", "course_type": "hiit"}]})"),
         true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The open or closed state lives in this map, outside the widgets, so it outlasts the
        // section that changed it. A new map for each case keeps one case's opened history out of
        // the next.
        auto flags = std::make_shared<QHash<QString, bool>>();
        Shown s(record_views::courseEnrollmentsSection(c.courses, flags));
        EXPECT_EQ(s.texts().contains(QStringLiteral("Nessuna iscrizione futura")), c.saysNone);
        EXPECT_TRUE(s.named(QStringLiteral("lessonPast")).isEmpty()) << "the history starts closed";
        const QList<QWidget*> toggles = s.named(QStringLiteral("coursesHistoryToggle"));
        ASSERT_EQ(toggles.size(), c.recent > 0 ? 1 : 0);
        if (c.recent == 0) continue;
        EXPECT_TRUE(s.texts(toggles.first()).contains(QStringLiteral("Storico (%1)").arg(c.recent)));
        // The cast is unchecked: it relies on the widget of this name being a TintedBox.
        static_cast<TintedBox*>(toggles.first())->activate();
        // The rows are looked up again on every poll, so nothing here depends on them appearing
        // within the tap itself.
        EXPECT_TRUE(testsupport::waitUntil([&] { return s.named(QStringLiteral("lessonPast")).size() == c.recent; }));
        // A reload of the record finds the history as it was left.
        Shown again(record_views::courseEnrollmentsSection(c.courses, flags));
        // No tap and no wait: the second section gets the same map and must be built with its
        // history already open.
        EXPECT_EQ(again.named(QStringLiteral("lessonPast")).size(), c.recent);
    }
}

TEST(RecordProgram, TheNameDescriptionDaysAndExpiryWhenSent) {
    // Days and expiry share one label, joined by a run of spaces; with the days alone there is no
    // separator, and with neither there is no label. The expected expiry goes through shownDate,
    // so this table does not fix the date format. A missing name becomes a dash.
    const struct {
        const char* what;
        QJsonObject program;
        QStringList texts;
    } cases[] = {
        {"everything", json(R"({"name": "Forza 3x", "description": "Base di forza", "days_per_week": 3, "expiry_date": "2027-03-01"})"),
         {"Programma di allenamento", "Forza 3x", "Base di forza",
          QStringLiteral("3 giorni / settimana      Scade il ") + client_record::shownDate(QStringLiteral("2027-03-01"))}},
        {"the name only", json(R"({"name": "Mobilità"})"), {"Programma di allenamento", QString::fromUtf8("Mobilità")}},
        {"no name", json(R"({"days_per_week": 2})"), {"Programma di allenamento", QString::fromUtf8("—"), "2 giorni / settimana"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shown s(record_views::programSection(c.program));
        // The whole list is compared, so an extra label or a changed order fails as well.
        EXPECT_EQ(s.texts(), c.texts);
    }
}

TEST(RecordActivity, TilesWeeksLastCheckinAndTheWorkoutRecordFollowTheVisits) {
    const QColor muted = record_kit::mutedInk();
    // QColor ignores the alpha byte of such a number and makes the colour opaque, so the rgba()
    // comparison below also requires an opaque tile colour.
    const QColor green(0xFF4ADE80);
    // The last visit is green up to 7 days and muted from 8; a negative number reads as today, and
    // an absent one as a muted dash. A best streak of 0 gives no subtitle. Bars are shares of the
    // busiest week: 1, 2, 4, 8 give 0.125, 0.25, 0.5, 1. Small values are lifted so that they stay
    // apart: 1 of 100 is 0.12 and not 0.01, and an empty week is 0.06.
    const struct {
        const char* what;
        QJsonObject visits;
        QJsonObject crm;
        bool none;
        const char* lastVisit;
        QColor lastTone;
        const char* streakSubtitle;  // nullptr: none
        QList<double> bars;
        const char* lastCheckin;  // nullptr: no line
        const char* record;       // nullptr: no line
    } cases[] = {
        {"never came, with a workout record", json(R"({"total_all_time": 0})"), json(R"({"best_workout_streak": 9})"), true, nullptr, {},
         nullptr, {}, nullptr, "Record allenamenti: 9 giorni di fila"},
        {"a week ago", json(R"({"total_all_time": 12, "this_month": 3, "days_since_last_checkin": 7, "current_week_streak": 2,
                                "best_week_streak": 5, "by_week": [1, 2, 4, 8], "last_checkin_at": "2027-01-05T18:20:00Z"})"),
         QJsonObject(), false, "7g fa", green, "record 5", {0.125, 0.25, 0.5, 1.0}, "2027-01-05", nullptr},
        {"eight days ago", json(R"({"total_all_time": 4, "days_since_last_checkin": 8, "best_week_streak": 0, "by_week": [0, 0, 0, 0]})"),
         QJsonObject(), false, "8g fa", muted, nullptr, {0.06, 0.06, 0.06, 0.06}, nullptr, nullptr},
        {"today", json(R"({"total_all_time": 1, "days_since_last_checkin": 0, "by_week": [1, 100]})"), QJsonObject(), false, "oggi",
         green, nullptr, {0.12, 1.0}, nullptr, nullptr},
        {"before today", json(R"({"total_all_time": 1, "days_since_last_checkin": -2})"), QJsonObject(), false, "oggi", green, nullptr, {},
         nullptr, nullptr},
        {"yesterday", json(R"({"total_all_time": 1, "days_since_last_checkin": 1})"), QJsonObject(), false, "ieri", green, nullptr, {},
         nullptr, nullptr},
        {"not known", json(R"({"total_all_time": 1, "by_week": [1, 1, 1, 1, 1]})"), json(R"({"best_workout_streak": 3})"), false,
         "—", muted, nullptr, {1, 1, 1, 1, 1}, nullptr, "Record allenamenti: 3 giorni di fila"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shown s(record_views::activitySection(c.visits, c.crm));
        // A total of 0 puts one line in place of the tiles. The workout record comes from the
        // other object, crm, and is still shown.
        EXPECT_EQ(s.named(QStringLiteral("activityNone")).size(), c.none ? 1 : 0);
        const QList<QWidget*> tiles = s.named(QStringLiteral("activityTile"));
        // This has to stop the test on a mismatch, since the tiles are indexed below.
        ASSERT_EQ(tiles.size(), c.none ? 0 : 3);
        if (!c.none) {
            EXPECT_EQ(tiles[0]->property("tileLabel").toString(), QStringLiteral("Accessi questo mese"));
            EXPECT_EQ(tiles[0]->property("tileValue").toString(), QString::number(c.visits.value("this_month").toInt()));
            EXPECT_EQ(tiles[1]->property("tileLabel").toString(), QStringLiteral("Settimane di fila"));
            const QWidget* subtitle = tiles[1]->findChild<QWidget*>(QStringLiteral("activityTileSubtitle"));
            EXPECT_EQ(subtitle != nullptr, c.streakSubtitle != nullptr);
            if (subtitle && c.streakSubtitle) { EXPECT_EQ(static_cast<const QLabel*>(subtitle)->text(), QString::fromUtf8(c.streakSubtitle)); }
            EXPECT_EQ(tiles[2]->property("tileLabel").toString(), QStringLiteral("Ultimo accesso"));
            EXPECT_EQ(tiles[2]->property("tileValue").toString(), QString::fromUtf8(c.lastVisit));
            EXPECT_EQ(tiles[2]->property("tileColor").value<QColor>().rgba(), c.lastTone.rgba());
        }
        const QList<QWidget*> bars = s.named(QStringLiteral("activityWeekBars"));
        ASSERT_EQ(bars.size(), c.bars.isEmpty() ? 0 : 1);
        EXPECT_EQ(s.texts().contains(QStringLiteral("Accessi per settimana (ultime 4)")), !c.bars.isEmpty());
        // Starting at 1 keeps the scale above zero when every week is 0 or none were sent.
        int scale = 1;
        for (const QJsonValue& v : c.visits.value("by_week").toArray()) scale = std::max(scale, v.toInt());
        for (int i = 0; i < c.bars.size(); ++i) {
            EXPECT_NEAR(client_record::weekBarFraction(c.visits.value("by_week").toArray().at(i).toInt(), scale), c.bars[i], 1e-9) << i;
            const char* labels[] = {"\u22123", "\u22122", "\u22121", "questa"};
            EXPECT_EQ(client_record::weekBarLabel(i), i < 4 ? QString::fromUtf8(labels[i]) : QString()) << i;
        }
        // The line depends on last_checkin_at alone: the "today" case knows the days since the
        // visit but sends no timestamp, and gets no line. Only the day of the timestamp is shown,
        // without its time.
        const QList<QWidget*> last = s.named(QStringLiteral("activityLastCheckin"));
        ASSERT_EQ(last.size(), c.lastCheckin ? 1 : 0);
        if (c.lastCheckin) {
            EXPECT_EQ(static_cast<QLabel*>(last.first())->text(),
                      QString::fromUtf8("Ultimo check-in: %1 · %2 totali")
                          .arg(client_record::shownDate(QString::fromLatin1(c.lastCheckin)))
                          .arg(c.visits.value("total_all_time").toInt()));
        }
        const QList<QWidget*> record = s.named(QStringLiteral("activityWorkoutRecord"));
        ASSERT_EQ(record.size(), c.record ? 1 : 0);
        if (c.record) { EXPECT_EQ(static_cast<QLabel*>(record.first())->text(), QString::fromUtf8(c.record)); }
    }
}

TEST(RecordConsents, ImportedChipsAndTheActiveGrantsOfProfessionals) {
    // Callers must expect a null result, both for an empty block and for one whose only grant is
    // revoked.
    EXPECT_EQ(record_views::consentSection(QJsonObject()), nullptr);
    EXPECT_EQ(record_views::consentSection(json(R"({"professional_grants": [{"status": "revoked", "professional_role": "trainer"}]})")),
              nullptr)
        << "nothing imported and no active grant: no section";
    // The scope arrives in three shapes: a JSON array, the text of a JSON array, and loose text
    // with stray brackets, quotes and commas. The loose one must still give exactly two areas,
    // physique_photos and medical_cert. A key without a known name, newsletter_x, is shown as
    // sent.
    const QJsonObject consent = json(R"({
        "migration_consent": {"marketing_sms": false, "privacy": true, "images": "true", "privacy_date": "2024-05-02", "newsletter_x": true},
        "professional_grants": [
            {"status": "active", "professional_role": "trainer", "consent_scope": ["weight", "", "training_data"]},
            {"status": "revoked", "professional_role": "nutritionist", "consent_scope": ["diet"]},
            {"status": "active", "professional_role": "nutritionist", "consent_scope": "[\"diet\", \"health_data\"]"},
            {"status": "active", "professional_role": "osteopata", "consent_scope": " [physique_photos], \"medical_cert\" ,"},
            {"status": "active", "consent_scope": "   "}
        ]})");
    Shown s(record_views::consentSection(consent));
    // Imported consents and granted areas use the same chip name, so given collects both kinds. A
    // chip without the property would read as false and land in refused, where the exact
    // comparison catches it.
    QStringList given, refused;
    for (QWidget* chip : s.named(QStringLiteral("consentChip"))) {
        if (chip->property("given").toBool())
            given << chip->property("chipText").toString();
        else
            refused << chip->property("chipText").toString();
    }
    // Imported: given only for exactly true ("true" as text is not), the privacy date apart.
    for (const char* name : {"Privacy", "newsletter_x"}) EXPECT_TRUE(given.contains(QString::fromLatin1(name))) << name;
    refused.sort();
    EXPECT_EQ(refused, (QStringList{"Marketing SMS", "Uso immagini"}));
    // This date is shown as it was sent, while the programme's expiry and the last check-in are
    // expected through shownDate.
    EXPECT_EQ(static_cast<QLabel*>(s.named(QStringLiteral("consentPrivacyDate")).value(0))->text(), QStringLiteral("Data consenso: 2024-05-02"));
    // Known roles are translated, an unknown one is shown as sent, and a missing one becomes
    // "Professionista". The order is that of the grants, and the revoked nutritionist would show
    // up as a second "Nutrizionista".
    QStringList roles;
    for (QWidget* r : s.named(QStringLiteral("consentGrantRole"))) roles << static_cast<QLabel*>(r)->text();
    EXPECT_EQ(roles, (QStringList{"Trainer", "Nutrizionista", "osteopata", "Professionista"}));
    for (const char* area : {"Peso corporeo", "Dati allenamento", "Dieta e alimentazione", "Dati sulla salute", "Foto fisico",
                             "Certificato medico"})
        EXPECT_TRUE(given.contains(QString::fromUtf8(area))) << area;
    EXPECT_EQ(given.count(QStringLiteral("Dieta e alimentazione")), 1) << "the revoked grant shows nothing";
    // Two areas come from each of the trainer, the active nutritionist and the osteopata. The
    // empty entry and the trailing comma must not add a chip, which the exact count proves.
    EXPECT_EQ(given.size(), 2 + 6) << "two imported consents given, six areas granted (the empty one dropped)";
    // This comes from the last grant: a scope of blanks keeps its role in the list and says that
    // it covers no area.
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Nessun ambito")));
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Importati dal gestionale precedente:")));
    EXPECT_TRUE(s.texts().contains(QStringLiteral("Accessi concessi ai professionisti:")));
}

}  // namespace client_record_views_test
