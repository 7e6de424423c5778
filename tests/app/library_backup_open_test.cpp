// A library backup exported by one trainer and opened with the program by
// another (the document hand-over of the root app): after the confirmation
// the second library holds the same workouts, splits and folders.

#include "gym_app.h"

#include "core/navigator_key.h"
#include "services/file_open_service.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "providers/auth_notifier.h"
#include "utils/library_backup.h"
#include "widgets/app_toast.h"
#include "widgets/library/library_backup_flow.h"
#include "widgets/plan_format_sheet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The library in a form without ids: folders as kind and path, workouts by
// title with their exercises and folder paths, splits by name with their
// days as workout titles and their folder paths.
QJsonObject normalised(const QJsonObject& backup) {
    // Indexed by id first, so a folder may stand before its parent in the array and its path still
    // resolves.
    QHash<QString, QJsonObject> folders;
    for (const QJsonValue& f : backup.value("folders").toArray()) folders.insert(f["id"].toString(), f.toObject());
    auto pathOf = [&](QString id) {
        QStringList parts;
        // Climbs from the folder to its root, putting each name in front: "Forza" inside "Gambe"
        // gives "Gambe/Forza". An empty or unknown id ends the climb, and the limit of 20 steps
        // ends it when parents form a loop.
        for (int guard = 0; !id.isEmpty() && folders.contains(id) && guard < 20; ++guard) {
            parts.prepend(folders.value(id).value("name").toString());
            id = folders.value(id).value("parent_id").toString();
        }
        return parts.join(QLatin1Char('/'));
    };
    QStringList folderPaths;
    for (const QJsonObject& f : folders) folderPaths << f.value("kind").toString() + QLatin1Char(':') + pathOf(f.value("id").toString());
    // QHash iterates in no fixed order and JSON arrays compare by position, so without sorting two
    // equal libraries could differ.
    folderPaths.sort();
    // Filled by the workouts loop and read by the splits loop, so the workouts have to be walked
    // first.
    QHash<QString, QString> titleOf;
    QJsonObject workouts;
    for (const QJsonValue& v : backup.value("workouts").toArray()) {
        const QJsonObject w = v.toObject();
        titleOf.insert(w["id"].toString(), w["title"].toString());
        QStringList in;
        for (const QJsonValue& f : w["folder_ids"].toArray()) in << pathOf(f.toString());
        in.sort();
        // The title is the key, so of two workouts with the same title only the later one stays in
        // the result. The exercises go in as exported, their order included.
        workouts.insert(w["title"].toString(), QJsonObject{{"exercises", w["exercises"]}, {"duration", w["duration"]},
                                                           {"difficulty", w["difficulty"]}, {"folders", QJsonArray::fromStringList(in)}});
    }
    QJsonObject splits;
    for (const QJsonValue& v : backup.value("splits").toArray()) {
        const QJsonObject s = v.toObject();
        QJsonObject days;
        const QJsonObject schedule = s["schedule"].toObject();
        // A day that holds an object becomes the title of its workout, or an empty string if the
        // id is not among the workouts; any other value is kept as it is.
        for (auto it = schedule.begin(); it != schedule.end(); ++it)
            days.insert(it.key(), it.value().isObject() ? QJsonValue(titleOf.value(it.value().toObject().value("workout_id").toString())) : it.value());
        QStringList in;
        for (const QJsonValue& f : s["folder_ids"].toArray()) in << pathOf(f.toString());
        in.sort();
        splits.insert(s["name"].toString(), QJsonObject{{"days", days}, {"description", s["description"]},
                                                        {"folders", QJsonArray::fromStringList(in)}});
    }
    return {{"folders", QJsonArray::fromStringList(folderPaths)}, {"workouts", workouts}, {"splits", splits}};
}

// Both trainers work in turn on one session, one fake backend and one window, and the document
// passes between them through the temporary folder.
class LibraryBackupOpenTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1100, 760);
        app->show();
        // click() sends its events to the native window, which has to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        PlanFileDialogs dialogs;
        // Stands in for the save dialog: the offered name is kept and the file lands in the
        // temporary folder, where exportNow() reads it.
        dialogs.savePath = [this](QWidget*, const QString&, const QString& name) { return folder.filePath(name); };
        setPlanFileDialogsForTesting(dialogs);
        fake::GymAccount fresh;
        fresh.userId = QStringLiteral("5b1e0c7a-2f44-4d8e-9a31-6c0f2e9d7b10");
        fresh.username = QStringLiteral("sara.trainer");
        fresh.password = QStringLiteral("demo1234");
        fresh.role = QStringLiteral("trainer");
        fresh.firstName = QStringLiteral("Sara");
        fresh.lastName = QStringLiteral("Conti");
        fresh.gymIds = {QStringLiteral("g1")};
        backend.gym().addAccount(fresh);
    }
    void TearDown() override {
        // The app is built on the session's container, so it goes before the base class tears the
        // session down. The two hooks after it outlive the fixture and may hold lambdas that
        // capture it, so both are cleared.
        app.reset();
        setPlanFileDialogsForTesting({});
        FileOpenService::instance().onFileOpened = nullptr;
        SessionTest::TearDown();
    }
    // Waits for a visible widget of that name and returns false if none appears. The press goes to
    // the window at the widget's centre, so anything lying over that point would receive it
    // instead.
    bool click(const QString& name) {
        QWidget* target = nullptr;
        testsupport::waitUntil([&] {
            for (QWidget* w : app->findChildren<QWidget*>(name))
                if (w->isVisible()) target = w;
            return target != nullptr;
        });
        if (!target) return false;
        QTest::mouseClick(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(app.get(), target->rect().center()));
        return true;
    }
    // Empty while no toast shows, so a wait on its prefix simply polls again.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    QByteArray exportNow() {
        testsupport::Pending<bool> saved;
        // Started without waiting, because the export finishes only after the save button is
        // pressed below.
        testsupport::start(exportLibraryBackup(globalNavigatorKey().currentWidget(), session->container()), saved);
        // EXPECT rather than ASSERT, since gtest's fatal checks can't be used in a function that
        // returns a value.
        EXPECT_TRUE(click(QStringLiteral("fileReadySave")));
        EXPECT_TRUE(testsupport::waitUntil([&] { return saved.done; }));
        QFile file(folder.filePath(_backupFilename()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    std::unique_ptr<GymApp> app;
    QTemporaryDir folder;
};

TEST_F(LibraryBackupOpenTest, ABackupOpenedWithTheProgramFillsAnEmptyLibraryWithTheSameContent) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return globalNavigatorKey().currentWidget() != nullptr; }));
    const QByteArray original = exportNow();
    const QJsonObject before = QJsonDocument::fromJson(original).object();
    ASSERT_EQ(before.value("workouts").toArray().size(), 120);
    const QString path = folder.filePath(QStringLiteral("Libreria Marco.mvdoc"));
    // Moves the document away from the export's own name, which the later exportNow() calls write
    // to again.
    ASSERT_TRUE(QFile::rename(folder.filePath(_backupFilename()), path));

    testsupport::run(session->notifier().logout());
    ASSERT_TRUE(session->signIn(QStringLiteral("sara.trainer")));
    // Shows that the second trainer starts with no workouts, so those found later came from the
    // import.
    EXPECT_TRUE(QJsonDocument::fromJson(exportNow()).object().value("workouts").toArray().isEmpty());

    // The host hands the document over; the root app opens it with the backup flow.
    FileOpenService::instance().onFileOpened = [this](const QString& p) { app->openDocument(p); };
    FileOpenService::instance()._deliver(path);
    ASSERT_TRUE(click(QStringLiteral("backupImport")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText().startsWith(QStringLiteral("Importati")); }));
    const int folders = int(before.value("folders").toArray().size());
    EXPECT_EQ(toastText(), QStringLiteral("Importati 120 workout, 20 split, %1 cartelle, 2 esercizi").arg(folders));

    const QJsonObject after = QJsonDocument::fromJson(exportNow()).object();
    EXPECT_EQ(normalised(after), normalised(before));

    // Opening it again adds nothing.
    FileOpenService::instance()._deliver(path);
    ASSERT_TRUE(click(QStringLiteral("backupImport")));
    // Waiting for the new prefix keeps the first import's message from being read by mistake.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText().startsWith(QStringLiteral("Niente")); }));
    // 140 is the 120 workouts plus the 20 splits; with 5 folders the message would say 145. The 2
    // exercises of the first message are not in this count.
    EXPECT_EQ(toastText(), QStringLiteral("Niente di nuovo da importare · %1 già presenti, saltati").arg(folders + 140));
}

}  // namespace
