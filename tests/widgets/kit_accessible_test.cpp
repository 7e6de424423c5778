// The kit's painted controls as a screen reader finds them: a role, a name
// from what the control shows, its state, and an action that presses it.

#include "widgets/kit_accessible.h"

#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/plain_text.h"
#include "widgets/tinted_box.h"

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

namespace {

// A painted control of a feature folder: a plain widget with an activate().
class PaintedAction : public QWidget {
    Q_OBJECT
public:
    explicit PaintedAction(int* presses) : m_presses(presses) {
        setFocusPolicy(Qt::StrongFocus);
        kit_accessible::markPressable(this, QStringLiteral("Rinnova"));
    }
    Q_INVOKABLE void activate() { ++*m_presses; }

private:
    int* m_presses;
};

}  // namespace

TEST(KitAccessible, AMarkedPaintedControlIsAPushButtonPressedThroughItsActivate) {
    int presses = 0;
    PaintedAction action(&presses);
    EXPECT_EQ(a11y(&action)->role(), QAccessible::Button);
    EXPECT_EQ(nameOf(&action), QStringLiteral("Rinnova"));
    EXPECT_FALSE(a11y(&action)->state().disabled);
    press(&action, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
    action.setAccessibleName(QStringLiteral("Nuovo"));
    EXPECT_EQ(nameOf(&action), QStringLiteral("Nuovo"));

    // Taking no focus (no action of its own now) or disabled: said so, and not pressed.
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled" : "no focus");
        action.setEnabled(!disable);
        action.setFocusPolicy(disable ? Qt::StrongFocus : Qt::NoFocus);
        EXPECT_TRUE(a11y(&action)->state().disabled);
        EXPECT_FALSE(a11y(&action)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a11y(&action)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(presses, 1);
    }
}

TEST(KitAccessible, ATappableBoxIsAPushButtonReadByItsLabelsAndAPlainBoxIsNot) {
    TintedBox box({.fill = QColor(Qt::white)});
    auto* layout = new QHBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("Annuale")));
    layout->addWidget(new QLabel(QStringLiteral("€480")));
    box.resize(300, 40);
    layout->activate();
    EXPECT_NE(a11y(&box)->role(), QAccessible::Button) << "no tap: a container";
    int taps = 0;
    box.setOnTap([&] { ++taps; });
    EXPECT_EQ(a11y(&box)->role(), QAccessible::Button);
    EXPECT_EQ(nameOf(&box), QStringLiteral("Annuale, €480"));
    press(&box, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 1);
    box.setOnTap({});
    EXPECT_NE(a11y(&box)->role(), QAccessible::Button);
    EXPECT_FALSE(a11y(&box)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

#include "kit_accessible_test.moc"
