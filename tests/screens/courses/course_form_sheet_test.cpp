// The course form against the demo backend: an owner creates a course from
// the courses screen with a dropped track and three exercises and sees its
// lessons; the drop zone's rules (only audio, one drop at a time, the size
// limit, a failing file among three); the blank name and a refused save
// keeping what was typed; a trainer's course waiting for the owner; editing
// a course from its lessons sheet; the exercise picker's entries, numbers,
// reordering by drag and a new exercise.

#include "screens/courses/audio_drop_zone.h"
#include "screens/courses/course_form_controls.h"
#include "screens/courses/course_form_sheet.h"
#include "screens/courses/exercise_picker_dialog.h"
#include "screens/courses/playlist_row.h"
#include "screens/courses/trainer_courses_screen.h"

#include "config/client_colors.h"
#include "models/course_records.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "support/fake_trainer_demo.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_menu.h"
#include "widgets/file_pickers.h"

#include <QDragEnterEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>

using testsupport::run;
using testsupport::waitUntil;

namespace {

// These paths serve both to script the backend's answers and to count its requests, so a test's
// expectations and its replies cannot drift apart.
const QString kCourses = QStringLiteral("/api/trainer/courses");
const QString kCourseFormBundle = QStringLiteral("/api/trainer/corsi-bundle");
const QString kSignedUrl = QStringLiteral("/api/uploads/signed-url");

// Shared ground for the form tests. Its helpers drive the form as a user would, with clicks, keys
// and drag events on widgets found by object name, so a widget's name is part of what these tests
// rely on.
class CourseFormTest : public testsupport::AccountSheetsTest {
protected:
    // Two environment variables set the look and size for screenshots. The look is chosen before
    // the base class sets up; the resize comes after it, because the window is used from there on.
    void SetUp() override {
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        AccountSheetsTest::SetUp();
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        // "1000x700" splits into two parts and is used; an unset variable or any other count of
        // parts gives 1440 by 900.
        const QSize picture = size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : QSize(1440, 900);
        window->resize(picture);
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // without a folder for its files.
        ASSERT_TRUE(files.isValid());
    }
    void TearDown() override {
        // The file dialog hook and the look are global settings, so they are reset here; left in
        // place they would carry over into the next test of the same process.
        setFileDialogForTesting({});
        ClientColors::setLight(false);
        AccountSheetsTest::TearDown();
    }
    // The course data is invalidated first so the screen loads it anew. The window is the screen's
    // parent and owns it; a test may delete it sooner, as the narrow column test does.
    TrainerCoursesScreen* openScreen() {
        c().invalidate(trainerCorsiBundleProvider);
        auto* screen = new TrainerCoursesScreen(c(), {}, window.get());
        screen->setGeometry(window->rect());
        screen->show();
        // This is a non-fatal check because a helper that returns a value cannot use the fatal
        // kind; the caller may get a screen that is not ready, with a failure already recorded.
        EXPECT_TRUE(waitUntil([&] { return screen->shown() == TrainerCoursesScreen::Shown::page; }));
        settle();
        return screen;
    }
    // Opens the form by a direct call, past the create button. The result is null if the sheet did
    // not appear, so a caller that uses it at once depends on the wait above having passed.
    CourseFormSheet* openCreate(TrainerCoursesScreen* screen) {
        screen->openCreateCourseModal();
        EXPECT_TRUE(waitShown<CourseFormSheet>(QStringLiteral("courseFormSheet")));
        settle();
        return shown<CourseFormSheet>(QStringLiteral("courseFormSheet"));
    }
    // Writes a real file for a drop. The file object is destroyed on return, which closes it and
    // flushes its bytes before the path is used; the same name twice overwrites the first.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Real drag events carrying local files: entered, moved, dropped.
    void dropFiles(QWidget* target, const QStringList& paths) {
        // A fatal check leaves this helper alone and not the test that called it, so the test goes
        // on after a null target with the failure recorded.
        ASSERT_NE(target, nullptr);
        // The events refer to this object without owning it. It can live on the stack because each
        // event is delivered before its send call returns.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // Acceptance is checked on entering: in a real drag, a widget that refuses the enter event
        // gets no drop. Sending the events by hand would hide that.
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }
    void type(const QString& name, const QString& text) {
        auto* input = shown<QLineEdit>(name);
        ASSERT_NE(input, nullptr) << name.toStdString();
        // Typing adds to what is there, so the field is emptied first. The keys then go through
        // the field's own input handling, as a user's would.
        input->clear();
        QTest::keyClicks(input, text);
    }
    // Opens a drop-down and clicks its entry at the position.
    void choose(const QString& name, int position) {
        auto* dropdown = shown<AppDropdown>(name);
        ASSERT_NE(dropdown, nullptr) << name.toStdString();
        dropdown->openMenu();
        // The menu's entries may not be there right after the call, so the helper waits for the
        // first of them before it picks one.
        ASSERT_TRUE(waitUntil([&] { return !menuEntries().isEmpty(); }));
        // A position past the end gives null instead of a crash, and the check below turns that
        // into a readable failure.
        QWidget* entry = menuEntries().value(position);
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
        settle();
    }
    // Hidden menus are skipped: one that has closed but still hangs under the window would
    // otherwise offer entries that cannot be clicked.
    QList<QWidget*> menuEntries() const {
        QList<QWidget*> out;
        for (QWidget* m : window->findChildren<QWidget*>(QStringLiteral("appMenu")))
            if (m->isVisible()) out << m->findChildren<QWidget*>(QStringLiteral("menuEntry"));
        return out;
    }
    // Goes through the form's own button, so a form must be open. The picker is returned once it
    // is shown and settled.
    ExercisePickerDialog* openPicker() {
        press(QStringLiteral("courseManageExercises"));
        EXPECT_TRUE(waitShown<ExercisePickerDialog>(QStringLiteral("exercisePickerDialog")));
        settle();
        return shown<ExercisePickerDialog>(QStringLiteral("exercisePickerDialog"));
    }
    // The row counts within the list as filtered at the moment, not within the library. It has to
    // be in view, as the click goes to its place on screen.
    void clickLibraryRow(ExercisePickerDialog* picker, int row) {
        QListView* list = picker->libraryView();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        // An item view gets its mouse input through its viewport, and the row's rectangle is in
        // viewport coordinates too, so the click is sent there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        settle();
    }
    // A stored file as a player would fetch it.
    QByteArray fetchPublic(const QUrl& url) {
        // A manager of its own sends a bare request with none of the app's headers, so the fetch
        // succeeds just when the address works without signing in.
        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(url));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        return bytes;
    }
    // Text that does not parse gives an empty object, so a slip in an expected body shows as a
    // difference in the comparison.
    static QJsonObject courseBody(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
    // A body as compact text with its keys in order, so a difference reads at a glance.
    static std::string bodyText(const QJsonObject& body) { return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(); }
    QStringList names(const QList<QJsonObject>& entries) const {
        QStringList out;
        for (const QJsonObject& e : entries) out << e.value("name").toString();
        return out;
    }
    // The folder and the files in it are removed when the fixture is destroyed, so names can be
    // reused from test to test.
    QTemporaryDir files;
};

// The whole way through: fill in the form, upload a track, pick exercises, save, and look for the
// lessons in the calendar. The later steps read what the earlier ones left in the form's state.
TEST_F(CourseFormTest, OwnerCreatesACourseWithATrackAndThreeExercisesAndSeesItsLessons) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* screen = openScreen();
    // The real button is pressed here instead of using the helper, which also covers the link from
    // the courses screen to the form.
    press(QStringLiteral("coursesCreate"));
    ASSERT_TRUE(waitShown<CourseFormSheet>(QStringLiteral("courseFormSheet")));
    settle();
    CourseFormSheet* form = shown<CourseFormSheet>(QStringLiteral("courseFormSheet"));
    EXPECT_EQ(form->titleText(), QStringLiteral("Crea Nuovo Corso"));
    ASSERT_TRUE(shown<QLabel>(QStringLiteral("courseFormSubtitle")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("courseFormSubtitle"))->text(), QStringLiteral("Aggiungi un corso al calendario settimanale"));
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("courseApprovalNote"))) << "an owner's course needs no approval";
    EXPECT_FALSE(form->saveEnabled()) << "no name yet";
    EXPECT_TRUE(form->isWideLayout());

    type(QStringLiteral("courseName"), QString::fromUtf8("Yoga all'alba"));
    press(QStringLiteral("courseType_yoga"));
    // Wednesday is tapped before Monday on purpose: the body below must carry [2, 0], the order of
    // the taps.
    press(QStringLiteral("courseDay2"));
    press(QStringLiteral("courseDay0"));
    press(QStringLiteral("stepperMinus"));  // the duration: 60 → 45
    press(QStringLiteral("courseCapacityToggle"));
    // A room has to be chosen before an owner's course can be saved where rooms exist. The id
    // checked below ties position 1 to its room.
    choose(QStringLiteral("courseFacility"), 1);
    choose(QStringLiteral("courseTrainer"), 0);  // "Chi crea il corso"
    EXPECT_EQ(form->state().facilityId, std::optional<QString>(QStringLiteral("g1-fac-corsi-a")));
    EXPECT_EQ(form->scheduleSummaryText(), QString::fromUtf8("2 giorni · 45 min"));

    // One track and a picture dropped together: only the track goes up, no toast about the picture.
    const QByteArray track = QByteArray("ID3") + QByteArray(4000, 'a');
    // The upper-case ending must be accepted and then sent in lower case as "mp3", while the title
    // keeps the file's own spelling.
    dropFiles(form->dropZone(), {file(QStringLiteral("Alba.MP3"), track), file(QStringLiteral("copertina.png"), "png")});
    // Both conditions are needed: the entry alone could appear while the upload is still marked as
    // running, and the end of the upload alone says nothing about success.
    ASSERT_TRUE(waitUntil([&] { return form->state().musicLinks.size() == 1 && !form->isUploadingAudio(); }));
    EXPECT_EQ(backend.count("POST", kSignedUrl), 1);
    EXPECT_EQ(backend.requests("POST", kSignedUrl).first().jsonObject().value("kind"), "course_music");
    EXPECT_EQ(backend.requests("POST", kSignedUrl).first().jsonObject().value("ext"), "mp3");
    EXPECT_TRUE(waitToast(QStringLiteral("1 file caricato")));
    const QJsonObject entry = form->state().musicLinks.first();
    EXPECT_EQ(entry.value("title"), "Alba.MP3");
    EXPECT_EQ(entry.value("type"), "mp3");
    // The public address plays what was uploaded.
    const QUrl stored(entry.value("url").toString());
    // Comparing the 4003 bytes shows that the stored file is the one dropped, and that the address
    // kept in the course is the one that serves it.
    EXPECT_EQ(fetchPublic(stored), track);

    // Three exercises from the library.
    ExercisePickerDialog* picker = openPicker();
    // The loop below clicks rows 0 to 2, so the library must show at least three; stopping here
    // gives a clearer failure than a click beside the list.
    ASSERT_GE(picker->shownRows().size(), 3u);
    for (int row : {0, 1, 2}) clickLibraryRow(picker, row);
    EXPECT_EQ(picker->confirmLabel(), QStringLiteral("Conferma (3)"));
    press(QStringLiteral("pickerConfirm"));
    ASSERT_TRUE(waitUntil([&] { return form->state().exercises.size() == 3; }));
    shot(QStringLiteral("course-form-owner"));

    // The exercises are copied before saving, because the form goes away after a successful save
    // and its state with it.
    QJsonArray chosen;
    for (const QJsonObject& e : form->state().exercises) chosen.append(e);
    ASSERT_EQ(chosen.size(), 3);
    press(QStringLiteral("courseFormSave"));
    ASSERT_TRUE(backend.waitForRequests("POST", kCourses));
    // The whole body as the backend receives it.
    QJsonObject expected = courseBody(R"({"name": "Yoga all'alba", "description": "", "course_type": "yoga", "custom_type_label": null,
        "custom_type_icon": null, "recurrence_end_date": null, "days_of_week": [2, 0], "time_slot": "09:00", "duration": 45,
        "is_shared": false, "facility_id": "g1-fac-corsi-a", "trainer_id": null, "max_capacity": 20, "waitlist_enabled": true,
        "requires_booking": true, "access_grace_after_minutes": 0, "trailer_url": ""})");
    // These two lists are added by hand: the track's address is known just at run time, and the
    // exercises depend on what the demo library holds.
    expected.insert("music_links", QJsonArray{QJsonObject{{"title", "Alba.MP3"}, {"filename", "Alba.MP3"}, {"url", stored.toString()}, {"type", "mp3"}}});
    expected.insert("exercises", chosen);
    // A JSON object writes its keys in sorted order, so equal bodies give equal text whatever
    // order they were built in.
    EXPECT_EQ(bodyText(backend.requests("POST", kCourses).first().jsonObject()), bodyText(expected));
    for (const QJsonValue& e : chosen) EXPECT_EQ(e.toObject().value("sets"), 3);
    // The form closing is the sign of an accepted save; the lessons are looked up after it.
    ASSERT_TRUE(waitUntil([&] { return !shown<CourseFormSheet>(QStringLiteral("courseFormSheet")); }));

    // Next week (wholly after the day the course was made) holds its Monday and Wednesday lessons.
    screen->shift(1);
    // The list lives outside the wait so that its last content can be compared afterwards.
    QStringList days;
    ASSERT_TRUE(waitUntil([&] {
        // The condition runs many times while waiting. Without this line each round would add to
        // the last one's finds, and two could be reached by counting one lesson twice.
        days.clear();
        for (const QJsonObject& l : screen->scopedLessons())
            if (l.value("course_name") == QString::fromUtf8("Yoga all'alba"))
                days << QString::number(QDate::fromString(l.value("date").toString(), Qt::ISODate).dayOfWeek()) + l.value("start_time").toString();
        return days.size() == 2;
    }));
    // Each entry is the weekday followed by the start time. Qt counts Monday as 1, so the form's
    // days 0 and 2 appear as "109:00" and "309:00", in the order of the lessons and not of the
    // taps.
    EXPECT_EQ(days, (QStringList{"109:00", "309:00"}));
}

// A long course must paint early with part of its rows and then fill up. The test counts rows at
// the first paint, waits for the full lists, and then checks order, state and one late row.
TEST_F(CourseFormTest, ALongCourseOpensWithItsFirstRowsAndTheRestFollowInOrder) {
    QJsonArray music, exercises;
    // Even positions are playlists and odd ones are files, so both kinds of row are mixed. The
    // number in a title is its place in the course, which the order check uses.
    for (int i = 0; i < 20; ++i)
        music.append(i % 2 ? QJsonObject{{"title", QStringLiteral("Brano %1").arg(i)},
                                         {"url", QStringLiteral("https://cdn.example.com/course_music/brano-%1.mp3").arg(i)},
                                         {"type", "mp3"}}
                           : QJsonObject{{"title", QStringLiteral("Playlist %1").arg(i)},
                                         {"url", QStringLiteral("https://open.spotify.com/playlist/list%1").arg(i)},
                                         {"type", "spotify"}});
    for (int i = 0; i < 40; ++i)
        exercises.append(QJsonObject{{"exercise_id", QStringLiteral("ex-%1").arg(i)}, {"name", QStringLiteral("Esercizio %1").arg(i)}, {"sets", 3}});
    CourseFormInputs inputs;
    inputs.course = QJsonObject{{"id", "course-long"}, {"name", "Pilates avanzato"}, {"course_type", "pilates"}, {"days_of_week", QJsonArray{1}},
                                {"time_slot", "18:30"}, {"duration", 60}, {"exercises", exercises}, {"music_links", music}};
    inputs.role = QStringLiteral("owner");
    // The form is made without a parent and stays hidden, which leaves time to attach the paint
    // probe before anything is drawn.
    auto* form = new CourseFormSheet(std::move(inputs), [](bool) {});
    auto rowsOf = [form] { return form->findChildren<PlaylistRow*>(); };
    auto chipsOf = [form] { return form->findChildren<QWidget*>(QStringLiteral("exerciseChip")); };
    // The value -1 means that no paint was seen, so it cannot be mistaken for a first paint with
    // no rows.
    qsizetype rowsAtFirstFrame = -1, chipsAtFirstFrame = -1;
    // The counts are taken inside the callback, at the first paint itself; counting after the wait
    // could already include rows that were added later.
    testsupport::FirstPaintProbe probe(form, [&] {
        rowsAtFirstFrame = rowsOf().size();
        chipsAtFirstFrame = chipsOf().size();
    });
    // A child widget stays hidden until it is shown, so the parent and the size are set first and
    // the first paint happens at the final size.
    form->setParent(window.get());
    form->setGeometry(180, 36, 1080, 828);
    form->show();
    ASSERT_TRUE(waitUntil([&] { return probe.painted(); }));
    // The first paint must show some links but fewer than the 20, and fewer than the 40 exercises.
    // The exact numbers are left open, as they may change with the layout.
    EXPECT_GT(rowsAtFirstFrame, 0);
    EXPECT_LT(rowsAtFirstFrame, 20);
    EXPECT_LT(chipsAtFirstFrame, 40);

    // The rest follows: every link and exercise once, in the course's order, in its column.
    ASSERT_TRUE(waitUntil([&] { return rowsOf().size() == 20 && chipsOf().size() == 40; }));
    settle();
    QList<PlaylistRow*> rows = rowsOf();
    // The search returns widgets by their place in the object tree, which need not be their place
    // on screen. Sorting by height in the window checks the order a user sees.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y(); });
    for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows.at(i)->link().value("title").toString(), music.at(i).toObject().value("title").toString()) << i;
    QList<QWidget*> chips = chipsOf();
    std::sort(chips.begin(), chips.end(), [](QWidget* a, QWidget* b) { return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y(); });
    // The cast relies on the object name: a widget called "exerciseChip" must be a
    // CourseExerciseChip, as nothing checks it here.
    for (int i = 0; i < chips.size(); ++i) EXPECT_EQ(static_cast<CourseExerciseChip*>(chips.at(i))->name(), QStringLiteral("Esercizio %1").arg(i)) << i;
    // The state must hold the full lists too, since the body to be saved is made from it and not
    // from the rows.
    EXPECT_EQ(form->state().musicLinks.size(), 20);
    EXPECT_EQ(form->state().exercises.size(), 40);

    // A row built late works like the others: removing the last link drops that one.
    auto* removeLast = rows.last()->findChild<QWidget*>(QStringLiteral("playlistRemove"));
    ASSERT_TRUE(removeLast);
    QTest::mouseClick(removeLast, Qt::LeftButton, Qt::NoModifier, removeLast->rect().center());
    settle();
    ASSERT_EQ(form->state().musicLinks.size(), 19);
    // Position 19, "Brano 19", was removed, which leaves "Playlist 18" as the last. A row tied to
    // the wrong position would drop another link.
    EXPECT_EQ(form->state().musicLinks.last().value("title").toString(), QStringLiteral("Playlist 18"));
    EXPECT_EQ(rowsOf().size(), 19);
    // The form is deleted by hand while the window it now belongs to still exists; its parent then
    // no longer lists it, so it is not deleted twice.
    delete form;
}

// Long labels are checked at a wide and at a narrow window. For both sizes the form and the picker
// are opened afresh, measured and taken down again.
TEST_F(CourseFormTest, EveryButtonLabelStaysWholeInTheNarrowColumnAndThePickerRowWraps) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        // The size is set before the screen opens, because the screen takes its geometry from the
        // window once, when it is made.
        window->resize(size);
        TrainerCoursesScreen* screen = openScreen();
        // One playlist, one file, a capacity and an exercise bring the music, capacity and
        // exercise cards to the state in which they show their pills.
        const QJsonObject course{{"id", "c-long"},
                                 {"name", "Circuito"},
                                 {"max_capacity", 20},
                                 {"music_links", QJsonArray{QJsonObject{{"title", "Playlist"}, {"url", "https://open.spotify.com/playlist/x"}, {"type", "spotify"}},
                                                            QJsonObject{{"title", "Brano"}, {"url", "https://cdn.example.com/b.mp3"}, {"type", "mp3"}}}},
                                 {"exercises", QJsonArray{QJsonObject{{"name", "Plank"}}}}};
        screen->openEditCourseModal(course);
        ASSERT_TRUE(waitShown<CourseFormSheet>(QStringLiteral("courseFormSheet")));
        settle();
        CourseFormSheet* form = shown<CourseFormSheet>(QStringLiteral("courseFormSheet"));
        // Buttons and counts keep the width their label needs, inside their card.
        int checked = 0;
        for (CoursePill* pill : form->findChildren<CoursePill*>()) {
            if (!pill->isVisible() || pill->objectName().startsWith(QStringLiteral("courseType_")) ||
                pill->objectName().startsWith(QStringLiteral("courseDay")) || pill->objectName().startsWith(QStringLiteral("repeat")))
                continue;  // choices may narrow with their row
            // The size hint is the width the pill asks for with its label; anything narrower would
            // cut the text.
            EXPECT_GE(pill->width(), pill->sizeHint().width()) << pill->objectName().toStdString() << " " << pill->label().toStdString();
            // The climb stops at one of the three cards, or at the form for a pill outside them,
            // so there is an outer frame to measure against in both cases.
            QWidget* card = pill->parentWidget();
            while (card && card->objectName() != QStringLiteral("courseMusicCard") && card->objectName() != QStringLiteral("courseCapacityCard") &&
                   card->objectName() != QStringLiteral("courseExercisesCard") && card != form)
                card = card->parentWidget();
            ASSERT_TRUE(card);
            // The pill's position is relative to its own parent, which may sit several levels
            // inside the card, so it is mapped to the card before the rectangles are compared.
            const QRect inCard(pill->mapTo(card, QPoint(0, 0)), pill->size());
            EXPECT_TRUE(card->rect().contains(inCard)) << pill->objectName().toStdString();
            ++checked;
        }
        // Without a minimum the loop could skip each pill, for example after a change of names,
        // and still pass.
        EXPECT_GE(checked, 5);  // "+ Link", "+ MP3", the capacity toggle, the count, a row's service

        ExercisePickerDialog* picker = openPicker();
        auto* chips = picker->findChild<QWidget*>(QStringLiteral("pickerChips"));
        ASSERT_TRUE(chips);
        auto* panel = picker->findChild<QWidget*>(QStringLiteral("pickerLibraryPanel"));
        // Filter chips must wrap to a new line instead of being cut or pushed out, so each is
        // checked for being visible, for its full width and for lying inside the library panel.
        for (CoursePill* chip : chips->findChildren<CoursePill*>()) {
            EXPECT_TRUE(chip->isVisible()) << chip->label().toStdString();
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->label().toStdString();
            EXPECT_TRUE(panel->rect().contains(QRect(chip->mapTo(panel, QPoint(0, 0)), chip->size()))) << chip->label().toStdString();
        }
        // A sideways scroll bar would mean that the row scrolls instead of wrapping. A vertical
        // one is allowed.
        for (QScrollBar* bar : chips->parentWidget()->findChildren<QScrollBar*>())
            EXPECT_FALSE(bar->isVisible() && bar->orientation() == Qt::Horizontal);
        picker->dismiss();
        settle();
        form->close(false);
        settle();
        // The old screen is removed before the next size, so that lookups by object name find the
        // new widgets and not the ones left from this round.
        delete screen;
        settle();
    }
}

// The upload rules follow one another on a single form, so each section starts from the links the
// last one left. Requests are cleared between sections where a count matters.
TEST_F(CourseFormTest, TheDropZoneTakesAudioOnlyOneDropAtATimeAndChecksTheSize) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* screen = openScreen();
    CourseFormSheet* form = openCreate(screen);

    // Nothing but pictures and a name without an extension: the format toast, no upload.
    dropFiles(form->dropZone(), {file(QStringLiteral("foto.jpg"), "jpg"), file(QStringLiteral("senzapunto"), "x")});
    EXPECT_TRUE(waitToast(QStringLiteral("Formato non supportato. Trascina MP3, M4A, WAV, OGG.")));
    EXPECT_EQ(backend.count("POST", kSignedUrl), 0);
    // The zone must drop its highlight after a refused drop too, not just after one that starts an
    // upload.
    EXPECT_FALSE(form->dropZone()->isDragging());

    // A drop while an upload runs is ignored.
    backend.script("POST", kSignedUrl, fake::Reply::detail(503, QStringLiteral("lento")).heldBack(), 1);
    // Both upload addresses answer 503, so the file fails whichever of them it goes through, and
    // the count of one failure does not depend on the path.
    backend.script("POST", QStringLiteral("/api/uploads/multipart"), fake::Reply::detail(503, QStringLiteral("lento")), 1);
    dropFiles(form->dropZone(), {file(QStringLiteral("uno.mp3"), "1111")});
    // The flag must be up as soon as the drop returns, without waiting. The waits further on for
    // the end of an upload depend on this, as they would otherwise pass before it began.
    ASSERT_TRUE(form->isUploadingAudio());
    EXPECT_TRUE(form->dropZone()->isUploading());
    dropFiles(form->dropZone(), {file(QStringLiteral("due.mp3"), "2222")});
    // The first upload's answer waits until both drops were made.
    ASSERT_TRUE(backend.waitForRequests("POST", kSignedUrl, 1));
    // The reply is still held back, so the upload is certain to be running when the second drop
    // arrives; no timing is involved.
    EXPECT_TRUE(form->isUploadingAudio());
    backend.releaseHeld(kSignedUrl);
    ASSERT_TRUE(waitUntil([&] { return !form->isUploadingAudio(); }));
    EXPECT_EQ(backend.count("POST", kSignedUrl), 1) << "the second drop sent nothing";
    // The failure count is 1, for the first file. The ignored drop is not counted as a failure.
    EXPECT_TRUE(waitToast(QStringLiteral("0 caricati, 1 falliti")));
    EXPECT_TRUE(form->state().musicLinks.isEmpty());

    // Three files, one refused by the storage: two entries and the count of both.
    backend.clearRequests();
    // Just the WAV file is refused, at the signing step by its extension and in a multipart upload
    // by its file name. An empty result leaves a request to the backend's usual answer.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        const bool wavSigned = r.path == kSignedUrl && r.jsonObject().value("ext") == QLatin1String("wav");
        bool wavPart = false;
        for (const fake::FormPart& part : r.multipartParts()) wavPart = wavPart || part.filename.endsWith(QLatin1String(".wav"));
        if (wavSigned || wavPart) return fake::Reply::detail(500, QStringLiteral("Archivio non disponibile"));
        return std::nullopt;
    });
    dropFiles(form->dropZone(), {file(QStringLiteral("a.mp3"), "aaaa"), file(QStringLiteral("b.wav"), "bbbb"), file(QStringLiteral("c.ogg"), "cccc")});
    ASSERT_TRUE(waitUntil([&] { return !form->isUploadingAudio(); }));
    EXPECT_TRUE(waitToast(QStringLiteral("2 caricati, 1 falliti")));
    QStringList titles;
    for (const QJsonObject& l : form->state().musicLinks) titles << l.value("title").toString();
    // The failure in the middle must not stop the third file, and the entries keep the order of
    // the drop.
    EXPECT_EQ(titles, (QStringList{"a.mp3", "c.ogg"}));
    // The handler is taken away so that it does not decide the uploads further down.
    backend.setHandler({});

    // With tracks listed the card shows their rows; removing them brings the zone back.
    EXPECT_EQ(form->findChildren<PlaylistRow*>().size(), 2);
    // The zone gives way to the rows and its pointer is null while tracks are listed, so it has to
    // be asked for again after they are removed.
    EXPECT_EQ(form->dropZone(), nullptr);
    // The name is looked up afresh for each press, so the second press finds the row that is left
    // after the first.
    for (int i = 0; i < 2; ++i) press(QStringLiteral("playlistRemove"));
    ASSERT_NE(form->dropZone(), nullptr);

    // A file over 50 MB is refused by its size before it is read; the others go on.
    backend.clearRequests();
    const QString big = files.filePath(QStringLiteral("lezione-intera.mp3"));
    {
        // The inner block closes the file before it is dropped.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is 52,428,801 bytes, one more than the limit of 50 times 1024 times 1024.
        // Resizing sets the length without building that much data in memory.
        ASSERT_TRUE(f.resize(50LL * 1024 * 1024 + 1));
    }
    // The large file comes first, which shows that a refusal by size does not end the drop. The
    // message then names the file and the reason along with the counts.
    dropFiles(form->dropZone(), {big, file(QStringLiteral("breve.mp3"), "ffff")});
    ASSERT_TRUE(waitUntil([&] { return !form->isUploadingAudio(); }));
    EXPECT_TRUE(waitToast(QString::fromUtf8("1 caricato, 1 falliti — «lezione-intera.mp3» supera i 50 MB")));
    EXPECT_EQ(backend.count("POST", kSignedUrl), 1) << "nothing of the large file was sent";
    EXPECT_EQ(form->state().musicLinks.size(), 1);
}

// Two ways a save can fail: the form stops it before sending, or the server refuses it. In both
// the form stays open, and the same form then saves without retyping.
TEST_F(CourseFormTest, ABlankNameAndARefusedSaveKeepEverythingTyped) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    TrainerCoursesScreen* screen = openScreen();
    CourseFormSheet* form = openCreate(screen);
    type(QStringLiteral("courseName"), QStringLiteral("   "));
    type(QStringLiteral("courseGrace"), QStringLiteral("15"));
    press(QStringLiteral("courseDay4"));
    // With rooms to choose from, a save without one would be stopped in the form and the server's
    // refusal below would not be reached.
    choose(QStringLiteral("courseFacility"), 2);
    EXPECT_TRUE(form->saveEnabled()) << "blanks are text: the button is on";
    press(QStringLiteral("courseFormSave"));
    // The message appears on pressing save, and the zero count below shows that it comes from the
    // form and not from the server.
    EXPECT_EQ(form->nameErrorText(), QStringLiteral("Scrivi il nome del corso: solo spazi non bastano"));
    EXPECT_EQ(backend.count("POST", kCourses), 0);

    // The server refuses: its words, the form open, every value kept.
    backend.script("POST", kCourses, fake::Reply::detail(409, QString::fromUtf8("La sala è già occupata il venerdì alle 09:00")), 1);
    type(QStringLiteral("courseName"), QStringLiteral("Pilates dolce"));
    // Typing into the name clears the old message at once, without waiting for the next save.
    EXPECT_TRUE(form->nameErrorText().isEmpty());
    press(QStringLiteral("courseFormSave"));
    ASSERT_TRUE(waitUntil([&] { return !form->saveErrorText().isEmpty(); }));
    EXPECT_EQ(form->saveErrorText(), QString::fromUtf8("Errore: La sala è già occupata il venerdì alle 09:00"));
    ASSERT_TRUE(shown<CourseFormSheet>(QStringLiteral("courseFormSheet")));
    EXPECT_EQ(form->state().name, QStringLiteral("Pilates dolce"));
    EXPECT_EQ(form->state().selectedDays, QList<int>{4});
    EXPECT_EQ(form->state().accessGraceAfter, 15);
    // The saving mark must come down after a refusal, as the second press depends on it.
    EXPECT_FALSE(form->isSaving());
    const QJsonObject sent = backend.requests("POST", kCourses).first().jsonObject();
    EXPECT_EQ(sent.value("access_grace_after_minutes"), 15);
    // If no room were chosen, the body would hold null and this side an empty text, so the check
    // also proves that a room was set.
    EXPECT_EQ(sent.value("facility_id"), form->state().facilityId.value_or(QString()));

    // Trying again goes through and closes the form.
    press(QStringLiteral("courseFormSave"));
    ASSERT_TRUE(waitUntil([&] { return !shown<CourseFormSheet>(QStringLiteral("courseFormSheet")); }));
    // Both attempts are counted, the refused one and the accepted one: the retry sent a request of
    // its own and did not send it twice.
    EXPECT_EQ(backend.count("POST", kCourses), 2);
}

// A trainer sees a smaller form than an owner, and a body without room or trainer. The first half
// creates a course for approval; the second edits an existing one, where no approval is asked.
TEST_F(CourseFormTest, ATrainersNewCourseWaitsForTheOwnerAndAnOwnCourseIsEditedFromItsLessons) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    TrainerCoursesScreen* screen = openScreen();
    ASSERT_NE(openCreate(screen), nullptr);
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("courseApprovalNote")));
    EXPECT_FALSE(shown<AppDropdown>(QStringLiteral("courseTrainer"))) << "only owners pick a trainer";
    EXPECT_FALSE(shown<AppDropdown>(QStringLiteral("courseFacility")));
    type(QStringLiteral("courseName"), QStringLiteral("Tabata del sabato"));
    press(QStringLiteral("courseType_custom"));
    type(QStringLiteral("courseCustomLabel"), QStringLiteral("Tabata"));
    press(QStringLiteral("customIcon_fire"));
    press(QStringLiteral("courseDay5"));
    // This is the second preset, "3 mesi", which stands for 91 days; the date expected below is
    // counted the same way.
    press(QStringLiteral("repeatPreset1"));
    shot(QStringLiteral("course-form-trainer-custom"));
    press(QStringLiteral("courseFormSave"));
    EXPECT_TRUE(waitToast(QStringLiteral("Corso inviato al titolare per l'approvazione")));
    const QJsonObject created = backend.requests("POST", kCourses).first().jsonObject();
    EXPECT_EQ(created.value("course_type"), "custom");
    EXPECT_EQ(created.value("custom_type_label"), "Tabata");
    EXPECT_EQ(created.value("custom_type_icon"), "fire");
    // The day comes from the test's clock and not the system's, so both sides of the comparison
    // count from the same day.
    EXPECT_EQ(created.value("recurrence_end_date"), course_form::isoDay(clock.now().date().addDays(91)));
    // The keys must be absent, not null, since a trainer's form has no field for either value.
    EXPECT_FALSE(created.contains("trainer_id") || created.contains("facility_id"));

    // Editing the trainer's own course from its detail sheet: the form opens filled in.
    QJsonObject pilates;
    // The course is taken from the screen's own list, as the form is compared further down with
    // what the demo backend stores for it.
    for (const QJsonObject& c : screen->scopedCourses())
        if (c.value("id") == QLatin1String("c-pilates")) pilates = c;
    ASSERT_FALSE(pilates.isEmpty());
    // The lesson carries just an id and a course name, and the full course is passed next to it;
    // the edit form opened later is filled with that course's values.
    screen->openSingleLesson(QJsonObject{{"id", 1}, {"course_name", "Pilates matwork"}}, pilates);
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("lessonManageCourse")));
    press(QStringLiteral("lessonManageCourse"));
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("detailEdit")));
    press(QStringLiteral("detailEdit"));
    // Waiting for the name alone could find the create form from the first half, which has the
    // same name, so the condition also asks for editing.
    ASSERT_TRUE(waitUntil([&] {
        auto* f = shown<CourseFormSheet>(QStringLiteral("courseFormSheet"));
        return f && f->isEditing();
    }));
    CourseFormSheet* edit = shown<CourseFormSheet>(QStringLiteral("courseFormSheet"));
    EXPECT_EQ(edit->titleText(), QStringLiteral("Modifica Corso"));
    // Editing says so under the title too: it adds no course.
    ASSERT_TRUE(shown<QLabel>(QStringLiteral("courseFormSubtitle")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("courseFormSubtitle"))->text(),
              QStringLiteral("Aggiorna i dettagli del corso nel calendario settimanale"));
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("courseApprovalNote"))) << "editing asks no approval";
    EXPECT_EQ(edit->state().name, QStringLiteral("Pilates matwork"));
    EXPECT_EQ(edit->state().selectedDays, (QList<int>{0, 2}));
    EXPECT_EQ(edit->state().timeSlot, QStringLiteral("09:30"));
    shot(QStringLiteral("course-form-trainer-edit"));
    // The lists are copied while the form is still untouched. Saving must send them back as they
    // were, even though this test changes nothing but the days.
    QJsonArray loadedMusic, loadedExercises;
    for (const QJsonObject& m : edit->state().musicLinks) loadedMusic.append(m);
    for (const QJsonObject& e : edit->state().exercises) loadedExercises.append(e);
    // With empty lists the comparison below would pass even if the form lost the music or the
    // exercises.
    EXPECT_FALSE(loadedMusic.isEmpty() || loadedExercises.isEmpty()) << "the demo course has music and exercises";
    press(QStringLiteral("courseDay4"));
    press(QStringLiteral("courseFormSave"));
    // Editing goes out as a PUT to the address with the course's id, not as a new POST.
    ASSERT_TRUE(backend.waitForRequests("PUT", kCourses + QStringLiteral("/c-pilates")));
    const QJsonObject updated = backend.requests("PUT", kCourses + QStringLiteral("/c-pilates")).first().jsonObject();
    // The course as it was loaded, Friday added; a trainer's form sends no room and no trainer.
    QJsonObject expectedUpdate = courseBody(R"({"name": "Pilates matwork", "description": "Pilates matwork con Marco Bianchi, tutti i livelli.",
        "course_type": "pilates", "custom_type_label": null, "custom_type_icon": null, "recurrence_end_date": "2027-07-31",
        "days_of_week": [0, 2, 4], "time_slot": "09:30", "duration": 50, "is_shared": false, "max_capacity": 14,
        "waitlist_enabled": false, "requires_booking": true, "access_grace_after_minutes": 0, "trailer_url": ""})");
    // Its music and exercises go back as the form opened with them.
    expectedUpdate.insert("music_links", loadedMusic);
    expectedUpdate.insert("exercises", loadedExercises);
    // The full body is compared, so a field dropped or reset by the edit shows up, such as the
    // waitlist being false here where a new course starts with true.
    EXPECT_EQ(bodyText(updated), bodyText(expectedUpdate));
    ASSERT_TRUE(waitUntil([&] { return !shown<CourseFormSheet>(QStringLiteral("courseFormSheet")); }));
}

// The picker works on copies until it is confirmed. The test changes numbers, adds, reorders and
// creates, then closes without confirming and looks at the form's list.
TEST_F(CourseFormTest, ThePickerEditsItsOwnCopiesReordersByDragAndCreatesExercises) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    TrainerCoursesScreen* screen = openScreen();
    // Plank has no numbers and Burpee has just Reps, which sets a shown default apart from a
    // stored value.
    QJsonObject course{{"id", "c-x"}, {"name", "Circuito"}, {"exercises", QJsonArray{QJsonObject{{"name", "Plank"}}, QJsonObject{{"name", "Burpee"}, {"reps", 8}}}}};
    screen->openEditCourseModal(course);
    ASSERT_TRUE(waitShown<CourseFormSheet>(QStringLiteral("courseFormSheet")));
    CourseFormSheet* form = shown<CourseFormSheet>(QStringLiteral("courseFormSheet"));
    ExercisePickerDialog* picker = openPicker();

    // Missing numbers show their defaults without being written.
    QList<QLineEdit*> reps = picker->findChildren<QLineEdit*>(QStringLiteral("mini_reps"));
    ASSERT_EQ(reps.size(), 2);
    EXPECT_EQ(reps.at(0)->text(), "10");
    EXPECT_EQ(reps.at(1)->text(), "8");
    EXPECT_EQ(picker->findChildren<QLineEdit*>(QStringLiteral("mini_sets")).at(0)->text(), "3");
    // The field shows 10, but the entry must not gain the key just by being displayed; otherwise
    // opening the picker would change the course.
    EXPECT_FALSE(picker->selected().at(0).contains("reps"));
    // Clearing Reps stores 10 and shows it.
    reps.at(1)->selectAll();
    // Selecting the text and pressing Backspace empties the field by keyboard. Empty text falls
    // back to the default 10, replacing the stored 8.
    QTest::keyClick(reps.at(1), Qt::Key_Backspace);
    EXPECT_EQ(picker->selected().at(1).value("reps"), 10);
    // The field is looked up again instead of using the earlier pointer, so the check holds even
    // if the card was rebuilt by the edit.
    EXPECT_EQ(picker->findChildren<QLineEdit*>(QStringLiteral("mini_reps")).at(1)->text(), "10");

    // Filter and search; the same exercise twice is two entries.
    press(QStringLiteral("filter_cardio"));
    for (int row : picker->shownRows())
        EXPECT_EQ(picker->library().items().at(row).value("muscle_group").toString().toLower(), "cardio");
    // Shown rows are positions in the library, so the front one is used as an index here, while
    // the click below takes row 0 of the visible list. Under a filter the two can differ.
    const QString first = picker->library().items().at(picker->shownRows().front()).value("name").toString();
    clickLibraryRow(picker, 0);
    clickLibraryRow(picker, 0);
    EXPECT_EQ(names(picker->selected()), (QStringList{"Plank", "Burpee", first, first}));

    // Dragging the first card below the last.
    settle();
    QList<QWidget*> cards;
    // Cards are found by the start of their name, up to the underscore, which keeps the drag
    // handles out. The count of 4 below guards the match.
    for (QWidget* w : picker->findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("exercise_")) && w->isVisible()) cards << w;
    ASSERT_EQ(cards.size(), 4);
    // The cards are compared by their height within their parent, so the first and last are those
    // seen on screen, in whatever order the search returned them.
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QWidget* handle = cards.first()->findChild<QWidget*>(QStringLiteral("exerciseDragHandle"));
    ASSERT_NE(handle, nullptr);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
    // The mouse events go to the handle from press to release, so the target has to be in the
    // handle's coordinates. It lies 4 pixels under the last card, which means the gap after the
    // end.
    const QPoint belowLast = handle->mapFromGlobal(cards.last()->mapToGlobal(QPoint(cards.last()->width() / 2, cards.last()->height() + 4)));
    QTest::mouseMove(handle, belowLast);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, belowLast);
    settle();
    // Plank went from the first place to the last and the others moved up by one. The two equal
    // entries stay side by side as separate ones.
    EXPECT_EQ(names(picker->selected()), (QStringList{"Burpee", first, first, "Plank"}));

    // A new exercise: the exact request, then it closes the library, unselected.
    const qsizetype before = picker->library().items().size();
    press(QStringLiteral("pickerCreate"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("newExerciseSheet")));
    type(QStringLiteral("newExerciseName"), QStringLiteral("  Kettlebell swing "));
    type(QStringLiteral("newExerciseGroup"), QStringLiteral("Cardio"));
    press(QStringLiteral("newExerciseCreate"));
    ASSERT_TRUE(backend.waitForRequests("POST", QStringLiteral("/api/exercises")));
    // The name is sent trimmed, and the type "bodyweight" is sent although the test did not enter
    // one.
    EXPECT_EQ(backend.requests("POST", QStringLiteral("/api/exercises")).first().jsonObject(),
              (QJsonObject{{"name", "Kettlebell swing"}, {"muscle_group", "Cardio"}, {"type", "bodyweight"}}));
    ASSERT_TRUE(waitUntil([&] { return picker->library().items().size() == before + 1; }));
    EXPECT_EQ(picker->library().items().last().value("name"), "Kettlebell swing");
    // Creating an exercise adds it to the library and not to the selection, so the four entries
    // remain.
    EXPECT_EQ(picker->selected().size(), 4);
    // The last shown row is again a library position. The group "Cardio" passes the filter
    // "cardio" because case is ignored.
    EXPECT_EQ(picker->library().items().at(picker->shownRows().back()).value("name"), "Kettlebell swing") << "it passes the cardio filter";
    shot(QStringLiteral("course-exercise-picker"));

    // Closing without confirming leaves the form's list as it was, numbers included.
    press(QStringLiteral("pickerClose"));
    ASSERT_TRUE(waitUntil([&] { return !shown<ExercisePickerDialog>(QStringLiteral("exercisePickerDialog")); }));
    // The drag, the two additions and the edited number are dropped with the picker. Had it worked
    // on the form's own list, the order here would have changed.
    EXPECT_EQ(names(form->state().exercises), (QStringList{"Plank", "Burpee"}));
    // The picker held 10 for this entry after the field was cleared; the form still has the 8 it
    // was opened with.
    EXPECT_EQ(form->state().exercises.at(1).value("reps"), 8);
}

}  // namespace
