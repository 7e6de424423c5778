#pragma once
// A signed-in program run over the demo backend with a shown window, the
// platform's print and save dialogs and the file picker replaced by
// recorders, and the sounds recorded: the plan tools' flows run on it.

#include "core/navigator_key.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_toast.h"
#include "widgets/file_pickers.h"
#include "widgets/overlay_host.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/recording_sounds.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace testsupport {

class PlanToolsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        AppSounds::setBackend(&sounds);
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        PlanFileDialogs dialogs;
        dialogs.print = [this](QWidget*, const QByteArray& pdf, const QString& job) {
            printed.append(pdf);
            printJobs.append(job);
            return true;
        };
        dialogs.savePath = [this](QWidget*, const QString& title, const QString& proposed) {
            saveTitles.append(title);
            proposedNames.append(proposed);
            return savePathAnswer;
        };
        setPlanFileDialogsForTesting(dialogs);
        setFileDialogForTesting([this](const FileDialogRequest&) { return pickAnswer; });
        savePathAnswer = folder.filePath(QStringLiteral("saved.bin"));
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setPlanFileDialogsForTesting({});
        setFileDialogForTesting({});
        SessionTest::TearDown();
        AppSounds::setBackend(nullptr);
    }
    core::ProviderContainer& c() { return session->container(); }

    // The visible widget of that name and type in the window (overlays included).
    template <typename T = QWidget>
    T* shown(const QString& name) {
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The text of the visible label of that name ("<none>" when none shows).
    QString shownText(const QString& name) {
        auto* label = shown<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Waits (events only) until the widget shows, then clicks its centre as a person would.
    bool clickWhenShown(const QString& name) {
        QWidget* target = nullptr;
        waitUntil([&] { return (target = shown(name)) != nullptr; });
        if (!target) return false;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          target->mapTo(window.get(), target->rect().center()));
        QCoreApplication::processEvents();
        return true;
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Lets queued replies, timers at zero and deferred deletes run: the
    // program goes quiet.
    void settle() { ASSERT_TRUE(waitUntilQuiet()); }

    std::unique_ptr<QWidget> window;
    RecordingSoundBackend sounds;
    QTemporaryDir folder;
    QList<QByteArray> printed;
    QStringList printJobs, saveTitles, proposedNames;
    QString savePathAnswer;
    QStringList pickAnswer;
};

}  // namespace testsupport
