// The exercise detail dialog: its read-only summary, tags and steps, the
// steppers' limits, the answer of "Applica", its one translated button,
// and nothing of it left once closed.

#include "widgets/library/exercise_detail_dialog.h"

#include "l10n/app_lang.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/overlay_fixture.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// Looks the dialog and its buttons up by object name on every call instead of keeping pointers,
// since a press can rebuild the content and closing removes the dialog.
class ExerciseDetailDialogTest : public testsupport::OverlayWindowTest {
protected:
    ExerciseDetailDialog* dialog() { return find<ExerciseDetailDialog>(QStringLiteral("exerciseDetailDialog")); }
    // Null when the dialog is gone or has no such child, so tests also use it to check that a
    // button is absent.
    QWidget* button(const QString& name) { return dialog() ? dialog()->findChild<QWidget*>(name) : nullptr; }
    // A missing button, or one without the property, counts as disabled.
    bool enabled(const QString& name) { return button(name) && button(name)->property("stepEnabled").toBool(); }
    // A failed ASSERT leaves only this helper, not the calling test. settle() runs after the click
    // so that the next lookup sees the content as the press left it.
    void press(const QString& name) {
        ASSERT_TRUE(button(name)) << name.toStdString();
        clickOn(button(name));
        settle();
    }
};

}  // namespace

TEST(ExerciseDetailDialogTexts, SummaryTagsAndSteps) {
    struct Case {
        QJsonObject exercise;
        const char* summary;
    };
    // A rest of 0 is left out, reps without sets are left out (the last case shows only the rest),
    // and a rest given as text, "45", reads like a number.
    const Case cases[] = {
        {{{"sets", 4}, {"reps", "8-10"}, {"rest", 0}}, "4 serie × 8-10 rep"},
        {{{"sets", 3}, {"rest", 90}}, "3 serie · 90s riposo"},
        {{{"rest", 0}}, ""},
        {{{"reps", 12}, {"rest", "45"}}, "45s riposo"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExerciseDetailDialog::summaryOf(c.exercise), QString::fromUtf8(c.summary));
    // Tags are trimmed, and the type "cardio" adds no second tag beside "Cardio", which differs
    // only in case.
    EXPECT_EQ(ExerciseDetailDialog::tagsOf({{"muscle_group", " Cardio "}, {"difficulty", "beginner"}, {"type", "cardio"}}),
              (QStringList{"Cardio", "beginner"}));
    // Blank steps are dropped and the number 42 becomes text; below, a value that is not a list
    // gives no steps.
    EXPECT_EQ(ExerciseDetailDialog::stepsOf({{"steps", QJsonArray{"Scendi piano", "  ", 42}}}), (QStringList{"Scendi piano", "42"}));
    EXPECT_TRUE(ExerciseDetailDialog::stepsOf({{"steps", "non una lista"}}).isEmpty());
}

TEST_F(ExerciseDetailDialogTest, SteppersStopAtTheirLimitsAndApplyAnswersTheEdits) {
    testsupport::Pending<std::optional<ExerciseDetailEditResult>> answer;
    ExerciseDetailDialogOptions options;
    options.editable = true;
    // start returns while the dialog is still open, so the test can drive it; the result lands in
    // answer after closing.
    testsupport::start(showExerciseDetailDialog(window.get(), QJsonObject{{"name", "Squat"}, {"rest", 90}}, options), answer);
    settle();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->sets(), 3) << "no sets: 3";
    // Two presses take 3 to 1, the lower limit, where the button turns itself off.
    press("setsMinus");
    press("setsMinus");
    EXPECT_EQ(dialog()->sets(), 1);
    EXPECT_FALSE(enabled("setsMinus"));
    // Eleven presses lead from 1 to 12. The 15 tries leave room to overshoot, so a missing upper
    // limit would show as a higher count.
    for (int i = 0; i < 15; ++i)
        if (enabled("setsPlus")) press("setsPlus");
    EXPECT_EQ(dialog()->sets(), 12);
    EXPECT_FALSE(enabled("setsPlus"));
    for (int i = 0; i < 10; ++i)
        if (enabled("restMinus")) press("restMinus");
    EXPECT_EQ(dialog()->rest(), 0);
    // From 0, the limit of 600 seconds has to be reached within 60 presses, which needs a step of
    // at least 10.
    for (int i = 0; i < 60; ++i)
        if (enabled("restPlus")) press("restPlus");
    EXPECT_EQ(dialog()->rest(), 600);

    dialog()->findChild<QLineEdit*>(QStringLiteral("detailDialogName"))->setText(QStringLiteral("   "));
    dialog()->findChild<QLineEdit*>(QStringLiteral("detailDialogReps"))->clear();
    press("detailDialogApply");
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.done; }));
    // Two levels of optional: the outer one says the task delivered a value, the inner one that
    // the user applied the edits. Both must hold before the double dereference below.
    ASSERT_TRUE(answer.value && *answer.value);
    const ExerciseDetailEditResult r = **answer.value;
    EXPECT_EQ(r.name, QStringLiteral("Squat")) << "an empty name answers the given one";
    // Three spaces count as empty, so the name passed in comes back. The cleared reps answer 10
    // and the duration, never given, answers 20.
    EXPECT_EQ(r.reps, QStringLiteral("10"));
    EXPECT_EQ(r.sets, 12);
    EXPECT_EQ(r.rest, 600);
    EXPECT_EQ(r.durationMin, 20);
}

TEST_F(ExerciseDetailDialogTest, ReadOnlyWithoutSaveHasNoFooterAndClosingAnswersNone) {
    testsupport::Pending<std::optional<ExerciseDetailEditResult>> answer;
    // With default options the dialog is not editable and has no onSave, so neither footer button
    // is built.
    testsupport::start(showExerciseDetailDialog(window.get(), QJsonObject{{"name", "Plank"}, {"sets", 3}, {"reps", "30s"}}), answer);
    settle();
    ASSERT_TRUE(dialog());
    EXPECT_FALSE(button(QStringLiteral("detailDialogApply")));
    EXPECT_FALSE(button(QStringLiteral("detailDialogSave")));
    EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("detailDialogSummary"))->text(), QStringLiteral("3 serie × 30s rep"));
    press("detailDialogClose");
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.done; }));
    // Closing still completes the task, but without an edit result; an empty value at either level
    // counts as none.
    EXPECT_FALSE(answer.value && *answer.value);
}

TEST_F(ExerciseDetailDialogTest, InEnglishOnlyTheVideoButtonIsTranslated) {
    // Has to be a named local: a temporary would be destroyed at the end of this statement, before
    // the dialog is built.
    const testsupport::ScopedLanguage english(QStringLiteral("client"), QStringLiteral("en"));
    ASSERT_TRUE(AppLang::isEnglish());
    testsupport::Pending<std::optional<ExerciseDetailEditResult>> answer;
    ExerciseDetailDialogOptions options;
    options.editable = true;
    // Neither callback runs in this test, as only the close button is pressed; they are set so
    // that the dialog offers saving and replacing the video.
    options.onSave = []() -> QCoro::Task<bool> { co_return true; };
    options.onReplaceVideo = [](QString, QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    testsupport::start(showExerciseDetailDialog(window.get(), QJsonObject{{"name", "Squat"}, {"description", "Schiena dritta"}}, options),
                       answer);
    settle();
    ASSERT_TRUE(dialog());
    const auto label = [&](const QString& name) {
        auto* b = qobject_cast<AppActionButton*>(button(name));
        return b ? b->label() : QStringLiteral("<none>");
    };
    EXPECT_EQ(label(QStringLiteral("detailDialogReplace")), QStringLiteral("Change video"));
    EXPECT_EQ(label(QStringLiteral("detailDialogSave")), QStringLiteral("Salva nei miei esercizi"));
    EXPECT_EQ(label(QStringLiteral("detailDialogApply")), QStringLiteral("Applica"));
    QStringList texts;
    for (QLabel* l : dialog()->findChildren<QLabel*>()) texts << l->text();
    // Section headings stay Italian too; on failure the message lists every label found.
    EXPECT_TRUE(texts.contains(QStringLiteral("DESCRIZIONE"))) << texts.join(u'|').toStdString();
    press("detailDialogClose");
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.done; }));
}

TEST_F(ExerciseDetailDialogTest, NoFieldOutlivesTheClosedDialog) {
    // The name and reps fields stand outside the widget tree in the forms
    // that do not show them and between two builds.
    const auto fieldsAlive = [] {
        int n = 0;
        // allWidgets covers the whole application, including widgets without a parent, which a
        // search from the window would miss.
        for (const QWidget* w : QApplication::allWidgets())
            n += w->objectName() == QLatin1String("detailDialogName") || w->objectName() == QLatin1String("detailDialogReps");
        return n;
    };
    const struct {
        const char* name;
        QJsonObject exercise;
        bool editable;
        const char* pressFirst;  // a stepper pressed before closing (a rebuild), or none
    } cases[] = {
        {"read-only", {{"name", "Plank"}, {"sets", 3}}, false, nullptr},
        {"editable, sets and reps", {{"name", "Squat"}, {"sets", 3}}, true, nullptr},
        {"editable, after a rebuild", {{"name", "Squat"}, {"sets", 3}}, true, "setsPlus"},
        {"editable cardio (no reps)", {{"name", "Corsa"}, {"is_cardio", true}}, true, "durationPlus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, so fields alive before this dialog opened are not blamed on
        // it.
        const int before = fieldsAlive();
        testsupport::Pending<std::optional<ExerciseDetailEditResult>> answer;
        ExerciseDetailDialogOptions options;
        options.editable = c.editable;
        testsupport::start(showExerciseDetailDialog(window.get(), c.exercise, options), answer);
        settle();
        ASSERT_TRUE(dialog());
        if (c.pressFirst) press(QString::fromLatin1(c.pressFirst));
        // Taken after the optional press; the QPointer turns null once the dialog is deleted,
        // where a raw pointer would dangle.
        QPointer<ExerciseDetailDialog> shown = dialog();
        press("detailDialogClose");
        ASSERT_TRUE(testsupport::waitUntil([&] { return answer.done; }));
        // The answer may arrive before the dialog is deleted, so each poll settles the event loop
        // until the pointer clears. Only then is the field count meaningful.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            settle();
            return !shown;
        })) << "the dialog goes once closed";
        EXPECT_EQ(fieldsAlive(), before);
    }
}
