// The gym editors in the real program as demo.owner: the developers'
// gallery opens the scope picker and the facility editor on the demo gym
// (their pictures are kept at 1440x900 and 800x700 when
// MOVARA_SCREENSHOT_DIR names a folder).

#include "screens/console_fixture.h"
#include "support/program_theme.h"
#include "widgets/app_button.h"
#include "widgets/facility_editor_dialog.h"
#include "widgets/gym_scope_picker.h"
#include "widgets/tinted_box.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace gym_editors_flow_test {

// Runs the gallery flow once per window size: GetParam() gives the size that startApp receives and
// that ends up in the picture names.
class GymEditorsFlowTest : public testsupport::ConsoleTest,
                           public ::testing::WithParamInterface<QSize> {
protected:
    // A member rather than a local, so it is built after the ConsoleTest base and lives until the
    // test body has finished.
    testsupport::ProgramTheme theme{testsupport::ProgramTheme::picturesWanted()};
};

TEST_P(GymEditorsFlowTest, TheGalleryOpensTheScopePickerAndTheFacilityEditorOnTheDemoGym) {
    startApp(GetParam());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->push(QStringLiteral("/dev/kit"));
    // Later lines dereference what shown() returns, so this wait and the ones below are ASSERTs: a
    // timeout ends the test instead of reaching a null pointer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymScopePicker>() != nullptr; }));
    // Looks the picker up afresh on every call, because a selection makes the page build a new one
    // and pointers into the old one would go stale. A selected chip gets a trailing tick.
    const auto chipLabels = [&] {
        QStringList out;
        for (TintedBox* chip : shown<GymScopePicker>()->findChildren<TintedBox*>())
            out << chip->findChild<QLabel*>()->text() + (chip->property("selected").toBool() ? QStringLiteral(" ✓") : QString());
        return out;
    };
    EXPECT_EQ(chipLabels(), (QStringList{"Tutte le palestre", "Movara Fitness Milano ✓", "Movara Fitness Torino"}));
    QList<TintedBox*> chips = shown<GymScopePicker>()->findChildren<TintedBox*>();
    // Index 2 is Torino, after the all-gyms chip at 0 and Milano at 1. The chips list is not used
    // again after this click.
    QTest::mouseClick(chips.at(2), Qt::LeftButton);
    // value(2) yields an empty string when there are fewer than three chips, so the wait keeps
    // polling where at(2) would assert.
    ASSERT_TRUE(testsupport::waitUntil([&] { return chipLabels().value(2).endsWith(QStringLiteral("✓")); }))
        << "the page keeps the selection and builds the picker again";
    const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());

    shown<AppActionButton>(QStringLiteral("galleryEditFacility"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FacilityEditor>() != nullptr; }));
    FacilityEditor* editor = shown<FacilityEditor>();
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("facilityName"))->text(), QStringLiteral("Sala pesi"));
    // The expected layout follows the editor's own width, not the window's: 640 or more means side
    // by side.
    EXPECT_EQ(editor->sideBySide(), editor->width() >= 640);
    keepShot(QStringLiteral("facility-editor-") + size + QStringLiteral(".png"));
    // A fractional capacity must be refused with the editor still open, which is why it is closed
    // through Cancel afterwards.
    editor->findChild<QLineEdit*>(QStringLiteral("facilityCapacity"))->setText(QStringLiteral("2.5"));
    shown<AppActionButton>(QStringLiteral("facilitySave"))->activate();
    EXPECT_EQ(labelText(QStringLiteral("facilityError")), QStringLiteral("La capienza non e' valida."));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("facility-editor-refused-") + size + QStringLiteral(".png"));
    shown<AppActionButton>(QStringLiteral("facilityCancel"))->activate();
    // The first editor must be gone before the next opens, or the following wait would be met by
    // the old one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FacilityEditor>() == nullptr; }));

    shown<AppActionButton>(QStringLiteral("galleryNewFacility"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FacilityEditor>() != nullptr; }));
    editor = shown<FacilityEditor>();
    editor->findChild<QLineEdit*>(QStringLiteral("facilityName"))->setText(QStringLiteral("Sauna finlandese"));
    editor->findChild<QLineEdit*>(QStringLiteral("facilityPrice"))->setText(QStringLiteral("8,50"));
    keepShot(QStringLiteral("facility-editor-new-") + size + QStringLiteral(".png"));
    shown<AppActionButton>(QStringLiteral("facilitySave"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FacilityEditor>() == nullptr; }));
    // The comparison is exact: the body holds the name alone, so the price typed above must not
    // appear in this request.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/activity-types")).last().jsonObject(),
              (QJsonObject{{"name", "Sauna finlandese"}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Struttura salvata")); }));
    keepShot(QStringLiteral("kit-gallery-gym-editors-") + size + QStringLiteral(".png"));
}

// The sizes also keep the pictures apart, for example facility-editor-1440x900.png and
// facility-editor-800x700.png.
INSTANTIATE_TEST_SUITE_P(Sizes, GymEditorsFlowTest, ::testing::Values(QSize(1440, 900), QSize(800, 700)));

}  // namespace gym_editors_flow_test
