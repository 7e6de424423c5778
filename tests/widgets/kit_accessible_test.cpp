// The kit's painted controls as a screen reader finds them: a role, a name
// from what the control shows, its state, and an action that presses it.

#include "widgets/kit_accessible.h"

#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/plain_text.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QAccessibleInterface* a11y(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

QString nameOf(QWidget* w) { return a11y(w)->text(QAccessible::Name); }

void press(QWidget* w, const QString& action) {
    QAccessibleActionInterface* actions = a11y(w)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(action)) << actions->actionNames().join(',').toStdString();
    actions->doAction(action);
}

}  // namespace

TEST(KitAccessible, ButtonsAreNamedByWhatTheyShowAndPressedThroughTheirAction) {
    int presses = 0;
    AppActionButton save(QStringLiteral("Salva"), [&] { ++presses; });
    EXPECT_EQ(a11y(&save)->role(), QAccessible::Button);
    EXPECT_EQ(nameOf(&save), QStringLiteral("Salva"));
    press(&save, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(a11y(&save)->state().disabled);

    // Busy: said so, and pressing does nothing.
    save.setBusy(true);
    EXPECT_TRUE(a11y(&save)->state().busy);
    EXPECT_TRUE(a11y(&save)->state().disabled);
    EXPECT_FALSE(a11y(&save)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a11y(&save)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);

    // Without a press action it is disabled.
    AppActionButton idle(QStringLiteral("Continua"));
    EXPECT_TRUE(a11y(&idle)->state().disabled);

    // An icon button: its tip, else what its icon means; a set name wins.
    AppActionIconButton close(AppIcons::close, [&] { ++presses; });
    EXPECT_EQ(nameOf(&close), QStringLiteral("Chiudi"));
    AppActionIconButton bin(AppIcons::trash, [] {});
    bin.setTip(QStringLiteral("Elimina la scheda"));
    EXPECT_EQ(nameOf(&bin), QStringLiteral("Elimina la scheda"));
    bin.setAccessibleName(QStringLiteral("Elimina il pacchetto"));
    EXPECT_EQ(nameOf(&bin), QStringLiteral("Elimina il pacchetto"));

    PrimaryButton enter(QStringLiteral("Accedi"), [] {});
    EXPECT_EQ(nameOf(&enter), QStringLiteral("Accedi"));
    enter.setLoading(true);
    EXPECT_TRUE(a11y(&enter)->state().busy);

    // A row made of labels reads its labels in reading order.
    KitTapRow row([] {});
    auto* layout = new QHBoxLayout(&row);
    layout->addWidget(new QLabel(QStringLiteral("Mario Rossi")));
    // Rich text as the program makes it (a label left on Qt's guess is plain
    // text once the program's guard runs, in any test that ran before).
    auto* rich = new QLabel();
    ui::setRichText(rich, QStringLiteral("<b>Scade</b> domani"));
    layout->addWidget(rich);
    row.resize(300, 40);
    layout->activate();
    EXPECT_EQ(nameOf(&row), QStringLiteral("Mario Rossi, Scade domani"));
}

TEST(KitAccessible, ASwitchIsACheckBoxNamedByItsRowThatTogglesThroughItsAction) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->addWidget(new QLabel(QStringLiteral("Promemoria delle lezioni")));
    auto* toggle = new AppSwitch(false);
    layout->addWidget(toggle);
    bool asked = false;
    toggle->setOnToggled([&](bool on) {
        asked = on;
        toggle->setOn(on);
    });
    EXPECT_EQ(a11y(toggle)->role(), QAccessible::CheckBox);
    EXPECT_EQ(nameOf(toggle), QStringLiteral("Promemoria delle lezioni"));
    EXPECT_TRUE(a11y(toggle)->state().checkable);
    EXPECT_FALSE(a11y(toggle)->state().checked);
    press(toggle, QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(a11y(toggle)->state().checked);
    toggle->setEnabled(false);
    EXPECT_TRUE(a11y(toggle)->state().disabled);
    EXPECT_FALSE(a11y(toggle)->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
}
