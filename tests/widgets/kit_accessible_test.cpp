// The kit's painted controls as a screen reader finds them: a role, a name
// from what the control shows, its state, and an action that presses it.

#include "widgets/kit_accessible.h"

#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/elided_text.h"
#include "widgets/plain_text.h"
#include "widgets/tinted_box.h"
#include "widgets/elided_label.h"
#include "support/test_util.h"
#include "widgets/app_menu.h"
#include "widgets/overlay_fixture.h"
#include "widgets/overlay_host.h"
#include "widgets/painted_list_setup.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QHash>
#include <QListView>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QAbstractListModel>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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
    EXPECT_TRUE(testsupport::waitUntil([&] { return presses == 1; }));
    EXPECT_FALSE(a11y(&save)->state().disabled);

    // Busy: said so, and pressing does nothing.
    save.setBusy(true);
    EXPECT_TRUE(a11y(&save)->state().busy);
    EXPECT_TRUE(a11y(&save)->state().disabled);
    EXPECT_FALSE(a11y(&save)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a11y(&save)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::sendPostedEvents();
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

    // A value cut to a narrow row's width is read whole.
    KitTapRow narrow([] {});
    auto* line = new QHBoxLayout(&narrow);
    line->addWidget(new QLabel(QStringLiteral("Server")));
    auto* value = new ElidedLabel(QStringLiteral("smtp.movara-demo.it:587"));
    line->addWidget(value, 1);
    narrow.resize(90, 40);
    narrow.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return value->isElided(); })) << value->text().toStdString();
    EXPECT_EQ(nameOf(&narrow), QStringLiteral("Server, smtp.movara-demo.it:587"));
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

// A marked painted control whose press runs the given action.
class DialogAction : public QWidget {
    Q_OBJECT
public:
    explicit DialogAction(std::function<void()> action) : m_action(std::move(action)) {
        setFocusPolicy(Qt::StrongFocus);
        kit_accessible::markPressable(this, QStringLiteral("Importa"));
    }
    Q_INVOKABLE void activate() { m_action(); }

private:
    std::function<void()> m_action;
};

}  // namespace

TEST(KitAccessible, AMarkedPaintedControlIsAPushButtonPressedThroughItsActivate) {
    int presses = 0;
    PaintedAction action(&presses);
    EXPECT_EQ(a11y(&action)->role(), QAccessible::Button);
    EXPECT_EQ(nameOf(&action), QStringLiteral("Rinnova"));
    EXPECT_FALSE(a11y(&action)->state().disabled);
    press(&action, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(testsupport::waitUntil([&] { return presses == 1; }));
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
        QCoreApplication::sendPostedEvents();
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
    EXPECT_TRUE(testsupport::waitUntil([&] { return taps == 1; }));
    box.setOnTap({});
    EXPECT_NE(a11y(&box)->role(), QAccessible::Button);
    EXPECT_FALSE(a11y(&box)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}


TEST(KitAccessible, ABoxOfFiguresIsReadWithEveryFigureEvenWhenTwoAreTheSame) {
    // The dashboard's month card: two rows with the same count.
    TintedBox box({.fill = QColor(Qt::white)});
    auto* grid = new QGridLayout(&box);
    const QList<QPair<QString, QString>> rows{{"Abbonamenti Attivi", "4689"}, {"Clienti Attivi", "4689"}, {"Staff", "9"}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(new QLabel(rows.at(r).first), r, 0);
        grid->addWidget(new QLabel(rows.at(r).second), r, 1);
    }
    box.setOnTap([] {});
    box.resize(300, 120);
    grid->activate();
    EXPECT_EQ(nameOf(&box), QStringLiteral("Abbonamenti Attivi, 4689, Clienti Attivi, 4689, Staff, 9"));
    EXPECT_EQ(kit_accessible::childText(&box), nameOf(&box));
}

TEST(KitAccessible, APaintedTextIsALabelReadWholeWhereThePictureCutsIt) {
    const QString address = QStringLiteral("http://127.0.0.1:42701/api/calendar/feed/feed7e0a406536b248f6ba76.ics");
    ElidedText text(address, QFont(), Qt::black, 1);
    text.resize(120, text.heightForWidth(120));
    ASSERT_TRUE(text.displayedText().endsWith(QChar(0x2026))) << "the picture cuts the address";
    ASSERT_TRUE(a11y(&text));
    EXPECT_EQ(a11y(&text)->role(), QAccessible::StaticText);
    EXPECT_EQ(nameOf(&text), address);
    text.setText(QStringLiteral("Link copiato"));
    EXPECT_EQ(nameOf(&text), QStringLiteral("Link copiato"));
    text.setAccessibleName(QStringLiteral("Indirizzo del calendario"));
    EXPECT_EQ(nameOf(&text), QStringLiteral("Indirizzo del calendario")) << "a name of its own comes first";
}

// A press asked through the bridge answers at once, even when the press opens
// a modal dialog (a file picker runs its own event loop until it closes): the
// press runs after the call, once, and not at all on a control deleted first.
TEST(KitAccessible, APressThroughTheBridgeReturnsBeforeTheDialogItOpensCloses) {
    struct Case {
        const char* label;
        bool marked;          // a marked painted control, else a kit button
        bool deletedFirst;    // the control goes before the event loop turns
    };
    for (const Case& c : {Case{"kit button", false, false}, Case{"marked control", true, false},
                          Case{"kit button deleted", false, true}, Case{"marked control deleted", true, true}}) {
        SCOPED_TRACE(c.label);
        int presses = 0;
        int dialogsClosed = 0;
        const auto openDialog = [&] {
            ++presses;
            QDialog dialog;
            QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
            dialog.exec();
            ++dialogsClosed;
        };
        QPointer<QWidget> control;
        if (c.marked) {
            auto* painted = new DialogAction(openDialog);
            control = painted;
        } else {
            control = new AppActionButton(QStringLiteral("Importa"), openDialog);
        }
        a11y(control)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Answered before the dialog's loop ran, not after it closed.
        EXPECT_EQ(presses, 0);
        EXPECT_EQ(dialogsClosed, 0);
        if (c.deletedFirst) {
            delete control.data();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(presses, 0);
            continue;
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return dialogsClosed == 1; }));
        EXPECT_EQ(presses, 1);
        delete control.data();
    }
}

#include "kit_accessible_test.moc"

namespace {

// A page of the window with an opener under it; the tests put their controls
// on the page and cover it with a menu or a see-through modal layer.
class KitAccessibleUnderALayer : public testsupport::OverlayWindowTest {
protected:
    enum class Layer { menu, seeThrough };
    static constexpr Layer kLayers[] = {Layer::menu, Layer::seeThrough};
    static const char* layerName(Layer layer) { return layer == Layer::menu ? "a menu" : "a see-through modal layer"; }

    void SetUp() override {
        OverlayWindowTest::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
        page = new QWidget(window.get());
        page->setGeometry(0, 0, 800, 300);
        opener = new QPushButton(QStringLiteral("Altro"), window.get());
        opener->setGeometry(40, 400, 200, 32);
    }
    // The page and the opener shown, the focus on the opener.
    void showPage() {
        page->show();
        opener->show();
        opener->setFocus();
        settle();
    }
    OverlayHost* host() const { return OverlayHost::of(window.get()); }
    // A see-through modal layer over the whole window, as a sheet without dimming.
    QWidget* showSeeThroughLayer() {
        auto* veil = new QWidget;
        veil->setFixedSize(200, 80);
        veil->setFocusPolicy(Qt::StrongFocus);
        OverlayEntryOptions o;
        o.modal = true;
        o.dimColor = QColor(0, 0, 0, 0);
        host()->insert(veil, o);
        return veil;
    }
    void openLayer(Layer layer) {
        m_picked = {};
        m_veil = nullptr;
        if (layer == Layer::menu)
            testsupport::start(showAnchoredMenu(opener, {{QStringLiteral("a"), QStringLiteral("Uno")}}), m_picked);
        else
            m_veil = showSeeThroughLayer();
        settle();
        ASSERT_FALSE(host()->entries().isEmpty());
    }
    // A layer of its own goes; a menu is closed with Escape.
    void closeLayer() {
        if (m_veil) {
            host()->remove(m_veil);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            ASSERT_TRUE(testsupport::waitUntil([&] { return m_picked.done; }));
        }
        settle();
        ASSERT_TRUE(host()->entries().isEmpty());
    }

    QWidget* page = nullptr;
    QPushButton* opener = nullptr;

private:
    testsupport::Pending<std::optional<QVariant>> m_picked;
    QPointer<QWidget> m_veil;
};

}  // namespace

// While a menu or another see-through modal layer is open, the page under it
// keeps its look but a screen reader can press, toggle or focus nothing of
// it; once the layer goes, it answers again.
TEST_F(KitAccessibleUnderALayer, ThePageUnderAMenuKeepsItsLookButCannotBePressedOrFocused) {
    int presses = 0;
    auto* save = new AppActionButton(QStringLiteral("Salva"), [&] { ++presses; }, AppActionVariant::primary, page);
    save->setGeometry(10, 10, 160, 36);
    auto* row = new QWidget(page);
    row->setGeometry(10, 60, 300, 40);
    new QLabel(QStringLiteral("Promemoria"), row);
    auto* toggle = new AppSwitch(false, row);
    toggle->setGeometry(240, 5, 52, 30);
    auto* field = new QLineEdit(page);
    field->setGeometry(10, 120, 200, 30);
    showPage();
    const QImage before = page->grab().toImage();
    const auto pressed = [&] {
        QAccessibleActionInterface* actions = a11y(save)->actionInterface();
        if (actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return true;
        actions->doAction(QAccessibleActionInterface::pressAction());
        a11y(toggle)->actionInterface()->doAction(QStringLiteral("Toggle"));
        QCoreApplication::sendPostedEvents();
        return presses > 0 || toggle->isOn();
    };

    for (const Layer layer : kLayers) {
        SCOPED_TRACE(layerName(layer));
        presses = 0;
        ASSERT_NO_FATAL_FAILURE(openLayer(layer));
        EXPECT_TRUE(a11y(save)->state().disabled);
        EXPECT_TRUE(a11y(toggle)->state().disabled);
        EXPECT_FALSE(a11y(toggle)->actionInterface()->actionNames().contains(QStringLiteral("Toggle")));
        EXPECT_FALSE(pressed()) << "the page is pressed through the accessibility tree";
        EXPECT_EQ(presses, 0);
        EXPECT_FALSE(toggle->isOn());
        field->setFocus(Qt::OtherFocusReason);
        EXPECT_FALSE(field->hasFocus()) << "the covered page takes the focus";
        EXPECT_TRUE(host()->entries().last()->isAncestorOf(QApplication::focusWidget()) ||
                    host()->entries().last() == QApplication::focusWidget())
            << "the focus stays in the layer";
        EXPECT_TRUE(page->isEnabled() && save->isEnabled() && field->isEnabled());
        EXPECT_EQ(page->grab().toImage(), before) << "the page keeps its look";
        ASSERT_NO_FATAL_FAILURE(closeLayer());
        EXPECT_FALSE(a11y(save)->state().disabled);
        EXPECT_TRUE(pressed()) << "the page answers again";
        a11y(save)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(testsupport::waitUntil([&] { return presses == 1; }));
        field->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(field->hasFocus());
        opener->setFocus();
    }
}

// Qt's own controls on the page (a button, a tick, a text field) under a
// menu or another see-through modal layer: a screen reader reads them, but
// cannot press, tick or type into them, and they keep their look; once the
// layer goes their own actions work again.
TEST_F(KitAccessibleUnderALayer, QtsOwnControlsUnderAMenuCannotBePressedTickedOrTypedInto) {
    int clicks = 0;
    auto* send = new QPushButton(QStringLiteral("Invia"), page);
    send->setGeometry(10, 10, 160, 32);
    QObject::connect(send, &QPushButton::clicked, page, [&] { ++clicks; });
    auto* remind = new QCheckBox(QStringLiteral("Ricordamelo"), page);
    remind->setGeometry(10, 60, 200, 30);
    auto* note = new QLineEdit(page);
    note->setAccessibleName(QStringLiteral("Nota"));
    note->setText(QStringLiteral("prima"));
    note->setGeometry(10, 110, 200, 30);
    showPage();

    struct Control {
        const char* name;
        QWidget* widget;
        QString action;  // empty: typed into
        std::function<bool()> changed;
    } controls[] = {
        {"Invia", send, QAccessibleActionInterface::pressAction(), [&] { return send->isDown() || clicks > 0; }},
        {"Ricordamelo", remind, QAccessibleActionInterface::toggleAction(), [&] { return remind->isChecked(); }},
        {"Nota", note, {}, [&] { return note->text() != QStringLiteral("prima"); }},
    };
    const auto tryEach = [&](const Control& c) {
        QAccessibleInterface* iface = a11y(c.widget);
        if (c.action.isEmpty()) {
            iface->setText(QAccessible::Value, QStringLiteral("dopo"));
            if (QAccessibleEditableTextInterface* edit = iface->editableTextInterface()) edit->insertText(0, QStringLiteral("x"));
        } else if (QAccessibleActionInterface* actions = iface->actionInterface()) {
            actions->doAction(c.action);
        }
    };
    // Asked before the layer shows: the controls' own interfaces exist already.
    for (const Control& c : controls) ASSERT_TRUE(a11y(c.widget) && a11y(c.widget)->isValid());
    const QImage before = page->grab().toImage();

    for (const Layer layer : kLayers) {
        SCOPED_TRACE(layerName(layer));
        ASSERT_NO_FATAL_FAILURE(openLayer(layer));
        for (const Control& c : controls) {
            SCOPED_TRACE(c.name);
            QAccessibleInterface* iface = a11y(c.widget);
            ASSERT_TRUE(iface && iface->isValid());
            EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name)) << "it is still read";
            EXPECT_TRUE(iface->state().disabled);
            if (!c.action.isEmpty()) {
                ASSERT_TRUE(iface->actionInterface());
                EXPECT_FALSE(iface->actionInterface()->actionNames().contains(c.action));
            } else {
                EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("prima"));
            }
            tryEach(c);
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(c.changed()) << "a screen reader worked the covered control";
        }
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(send->isEnabled() && remind->isEnabled() && note->isEnabled());
        EXPECT_EQ(page->grab().toImage(), before) << "the page keeps its look";
        ASSERT_NO_FATAL_FAILURE(closeLayer());
        for (const Control& c : controls) {
            SCOPED_TRACE(c.name);
            EXPECT_FALSE(a11y(c.widget)->state().disabled);
            if (!c.action.isEmpty()) { EXPECT_TRUE(a11y(c.widget)->actionInterface()->actionNames().contains(c.action)); }
            tryEach(c);
            EXPECT_TRUE(testsupport::waitUntil(c.changed)) << "the control answers again";
        }
        // Back as it was for the next layer.
        ASSERT_TRUE(testsupport::waitUntil([&] { return clicks == 1 && !send->isDown(); }));
        clicks = 0;
        remind->setChecked(false);
        note->setText(QStringLiteral("prima"));
        settle();
        opener->setFocus();
    }
}

namespace {

// The item interfaces under a view's interface that carry that name.
QList<QAccessibleInterface*> itemsNamed(QAccessibleInterface* view, const QString& name) {
    QList<QAccessibleInterface*> out;
    for (int i = 0; i < view->childCount(); ++i)
        if (QAccessibleInterface* item = view->child(i); item && item->text(QAccessible::Name) == name) out << item;
    return out;
}

// Everything a screen reader can do to a view's rows: every action each row
// offers (or offered before: `known`), and selecting through the view's table.
void workTheRows(QAccessibleInterface* view, const QStringList& known) {
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* item = view->child(i);
        if (!item) continue;
        if (QAccessibleActionInterface* actions = item->actionInterface()) {
            QStringList names = actions->actionNames() + known;
            names.removeDuplicates();
            for (const QString& name : std::as_const(names)) actions->doAction(name);
        }
    }
    if (QAccessibleTableInterface* table = view->tableInterface()) {
        table->selectRow(1);
        table->selectColumn(0);
    }
    QCoreApplication::sendPostedEvents();
}

}  // namespace

// Qt's own lists, trees and tables under a menu or a see-through modal
// layer: a screen reader reads their rows, but selects and activates none of
// them; once the layer goes, their rows answer again.
TEST_F(KitAccessibleUnderALayer, QtsOwnListsUnderALayerAreReadButTheirRowsNeitherSelectNorActivate) {
    QStandardItemModel model;
    for (const char* name : {"Mario Rossi", "Anna Bianchi", "Luca Verdi"}) model.appendRow(new QStandardItem(QString::fromUtf8(name)));
    model.item(0)->appendRow(new QStandardItem(QStringLiteral("Abbonamento annuale")));
    auto* list = new QListView(page);
    auto* tree = new QTreeView(page);
    auto* table = new QTableView(page);
    const struct {
        const char* kind;
        QAbstractItemView* view;
        QAccessible::Role rowRole;
    } views[] = {{"list", list, QAccessible::ListItem}, {"tree", tree, QAccessible::TreeItem}, {"table", table, QAccessible::Cell}};
    int x = 10;
    for (const auto& v : views) {
        v.view->setModel(&model);
        v.view->setGeometry(x, 10, 240, 200);
        v.view->setSelectionBehavior(QAbstractItemView::SelectRows);
        x += 260;
    }
    tree->expandAll();
    showPage();
    for (const auto& v : views) {
        SCOPED_TRACE(v.kind);
        int activated = 0;
        for (auto signal : {&QAbstractItemView::activated, &QAbstractItemView::clicked, &QAbstractItemView::doubleClicked,
                            &QAbstractItemView::pressed})
            QObject::connect(v.view, signal, page, [&activated] { ++activated; });
        const auto nothingSelected = [&] { return v.view->selectionModel()->selectedIndexes().isEmpty(); };
        // What Qt offers on a row, read before any layer shows.
        QAccessibleInterface* before = a11y(v.view);
        ASSERT_TRUE(before);
        const QList<QAccessibleInterface*> rows = itemsNamed(before, QStringLiteral("Anna Bianchi"));
        ASSERT_EQ(rows.size(), 1);
        ASSERT_TRUE(rows.first()->actionInterface());
        const QStringList known = rows.first()->actionInterface()->actionNames();
        ASSERT_FALSE(known.isEmpty() && !before->tableInterface()) << "Qt offers a way to select a row";

        for (const Layer layer : kLayers) {
            SCOPED_TRACE(layerName(layer));
            ASSERT_NO_FATAL_FAILURE(openLayer(layer));
            QAccessibleInterface* covered = a11y(v.view);
            ASSERT_TRUE(covered && covered->isValid());
            const QList<QAccessibleInterface*> shown = itemsNamed(covered, QStringLiteral("Anna Bianchi"));
            ASSERT_EQ(shown.size(), 1) << "the row is still read";
            EXPECT_EQ(shown.first()->role(), v.rowRole);
            EXPECT_GE(covered->indexOfChild(shown.first()), 0);
            EXPECT_FALSE(shown.first()->rect().isEmpty());
            EXPECT_EQ(itemsNamed(covered, QStringLiteral("Abbonamento annuale")).size(), v.view == tree ? 1 : 0)
                << "a tree reads the rows under an expanded one";
            EXPECT_TRUE(shown.first()->state().disabled);
            QAccessibleActionInterface* actions = shown.first()->actionInterface();
            EXPECT_TRUE(!actions || actions->actionNames().isEmpty()) << actions->actionNames().join(',').toStdString();
            workTheRows(covered, known);
            EXPECT_TRUE(nothingSelected()) << "a covered row was selected";
            EXPECT_EQ(activated, 0);
            ASSERT_NO_FATAL_FAILURE(closeLayer());

            // Uncovered: Qt's own rows, which select again.
            QAccessibleInterface* uncovered = a11y(v.view);
            ASSERT_TRUE(uncovered && uncovered->isValid());
            ASSERT_EQ(itemsNamed(uncovered, QStringLiteral("Anna Bianchi")).size(), 1);
            workTheRows(uncovered, known);
            EXPECT_FALSE(nothingSelected()) << "the rows answer again";
            v.view->clearSelection();
            opener->setFocus();
        }
    }
}

// Several of Qt's own controls change side at once while others read before
// are gone: each is remade once, none is skipped, and nothing reads past the
// controls noted (the real program under a screen reader crashed here on
// saving the opening hours).
TEST_F(KitAccessibleUnderALayer, ControlsThatChangeSideTogetherAreEachRemadeWhileOthersAreGone) {
    QList<QPointer<QPushButton>> gone;
    for (int i = 0; i < 3; ++i) {
        auto* old = new QPushButton(QStringLiteral("Vecchio %1").arg(i), page);
        ASSERT_TRUE(a11y(old));
        gone.append(old);
    }
    // Drop-downs: their interface is Qt's, made again as they change side.
    QList<QComboBox*> days;
    for (const QString& name : {QStringLiteral("Lunedì"), QStringLiteral("Martedì"), QStringLiteral("Domenica")}) {
        auto* day = new QComboBox(page);
        day->addItems({QStringLiteral("Aperto"), QStringLiteral("Chiuso")});
        day->setAccessibleName(name);
        day->setGeometry(10 + 120 * int(days.size()), 10, 110, 32);
        ASSERT_TRUE(a11y(day));
        days.append(day);
    }
    page->show();
    for (const QPointer<QPushButton>& old : gone) delete old.data();
    settle();

    QWidget* veil = showSeeThroughLayer();
    settle();
    for (QComboBox* day : days) {
        SCOPED_TRACE(day->accessibleName().toStdString());
        ASSERT_TRUE(a11y(day) && a11y(day)->isValid());
        EXPECT_EQ(a11y(day)->text(QAccessible::Name), day->accessibleName());
        EXPECT_TRUE(a11y(day)->state().disabled) << "a covered control offers its press";
    }
    host()->remove(veil);
    settle();
    for (QComboBox* day : days) {
        SCOPED_TRACE(day->accessibleName().toStdString());
        EXPECT_FALSE(a11y(day)->state().disabled);
        EXPECT_TRUE(a11y(day)->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }
}

namespace {

// A control that tells how many are told of its going: Qt's accessibility
// cache is one of them for every interface it files under the control.
template <class W>
class Watched : public W {
public:
    using W::W;
    int destroyedWatchers() const { return this->receivers(SIGNAL(destroyed(QObject*))); }
};

}  // namespace

// Qt's text fields and text boxes, buttons and ticks, scroll bars and
// sliders, and the lists whose rows open, keep one interface as layers come
// and go: read-only while covered, worked again once uncovered, and nothing is made again nor
// left behind on the control however many times a layer shows (a desk opens
// and closes its sheets all day under a screen reader).
TEST_F(KitAccessibleUnderALayer, QtsOwnControlsKeepOneInterfaceAsLayersComeAndGo) {
    auto* field = new Watched<QLineEdit>(page);
    field->setAccessibleName(QStringLiteral("Cerca"));
    field->setText(QStringLiteral("Rossi"));
    field->setGeometry(10, 10, 200, 30);
    auto* secret = new QLineEdit(page);
    secret->setEchoMode(QLineEdit::Password);
    secret->setText(QStringLiteral("segreta"));
    secret->setGeometry(220, 10, 200, 30);
    auto* bar = new Watched<QScrollBar>(Qt::Vertical, page);
    bar->setRange(0, 100);
    bar->setSingleStep(5);
    bar->setValue(10);
    bar->setGeometry(760, 0, 16, 200);
    auto* slider = new QSlider(Qt::Horizontal, page);
    slider->setRange(0, 10);
    slider->setGeometry(10, 60, 200, 24);
    QStringListModel model({QStringLiteral("Mario Rossi"), QStringLiteral("Anna Bianchi"), QStringLiteral("Luca Verdi")});
    auto* list = new Watched<QListView>(page);
    list->setModel(&model);
    list->setGeometry(440, 10, 300, 200);
    QStringList opened;
    painted_list::RowOpening opening;
    opening.open = [&](const QModelIndex& index) { opened << index.data().toString(); };
    painted_list::openRows(list, std::move(opening));
    auto* note = new Watched<QPlainTextEdit>(page);
    note->setPlainText(QStringLiteral("Spalla\ndolente"));
    note->setGeometry(10, 100, 200, 80);
    auto* rich = new QTextEdit(page);
    rich->setPlainText(QStringLiteral("Nota"));
    rich->setGeometry(220, 100, 200, 80);
    int clicks = 0;
    auto* send = new Watched<QPushButton>(QStringLiteral("Invia"), page);
    send->setGeometry(10, 200, 100, 30);
    QObject::connect(send, &QPushButton::clicked, page, [&] { ++clicks; });
    auto* remind = new QCheckBox(QStringLiteral("Ricordamelo"), page);
    remind->setGeometry(120, 200, 150, 30);
    showPage();

    const QList<QWidget*> controls{field, secret, bar, slider, list, note, rich, send, remind};
    QHash<QWidget*, QAccessible::Id> ids;
    for (QWidget* c : controls) ids.insert(c, QAccessible::uniqueId(a11y(c)));
    const auto watchersNow = [&] {
        return std::vector<int>{field->destroyedWatchers(), bar->destroyedWatchers(), list->destroyedWatchers(),
                                note->destroyedWatchers(), send->destroyedWatchers()};
    };
    const std::vector<int> watchers = watchersNow();
    const auto rowNamed = [&](const QString& name) -> QAccessibleInterface* {
        QAccessibleInterface* view = a11y(list);
        for (int i = 0; i < view->childCount(); ++i)
            if (QAccessibleInterface* row = view->child(i); row && row->text(QAccessible::Name) == name) return row;
        return nullptr;
    };

    for (int round = 0; round < 3; ++round) {
        for (const Layer layer : kLayers) {
            SCOPED_TRACE(testing::Message() << layerName(layer) << ", round " << round);
            ASSERT_NO_FATAL_FAILURE(openLayer(layer));
            for (QWidget* c : controls) {
                EXPECT_EQ(QAccessible::uniqueId(a11y(c)), ids.value(c)) << c->metaObject()->className() << " made again";
                EXPECT_TRUE(a11y(c)->state().disabled) << c->metaObject()->className();
            }
            // Read as before, worked not at all.
            QAccessibleTextInterface* text = a11y(field)->textInterface();
            ASSERT_TRUE(text);
            EXPECT_EQ(a11y(field)->text(QAccessible::Name), QStringLiteral("Cerca"));
            EXPECT_EQ(a11y(field)->text(QAccessible::Value), QStringLiteral("Rossi"));
            EXPECT_EQ(text->text(0, 3), QStringLiteral("Ros"));
            EXPECT_EQ(text->characterCount(), 5);
            a11y(field)->setText(QAccessible::Value, QStringLiteral("Bianchi"));
            if (QAccessibleEditableTextInterface* edit = a11y(field)->editableTextInterface()) edit->insertText(0, QStringLiteral("x"));
            EXPECT_EQ(field->text(), QStringLiteral("Rossi"));
            ASSERT_TRUE(a11y(bar)->valueInterface());
            EXPECT_EQ(a11y(bar)->valueInterface()->currentValue().toInt(), 10);
            a11y(bar)->valueInterface()->setCurrentValue(50);
            a11y(slider)->valueInterface()->setCurrentValue(7);
            EXPECT_EQ(bar->value(), 10);
            EXPECT_EQ(slider->value(), 0);
            ASSERT_TRUE(rowNamed(QStringLiteral("Anna Bianchi")));
            EXPECT_TRUE(rowNamed(QStringLiteral("Anna Bianchi"))->state().disabled);
            if (QAccessibleActionInterface* press = rowNamed(QStringLiteral("Anna Bianchi"))->actionInterface())
                press->doAction(QAccessibleActionInterface::pressAction());
            QCoreApplication::sendPostedEvents();
            EXPECT_TRUE(opened.isEmpty()) << "a covered row opened";
            QAccessibleTextInterface* noteText = a11y(note)->textInterface();
            ASSERT_TRUE(noteText);
            EXPECT_EQ(noteText->text(0, 6), QStringLiteral("Spalla"));
            EXPECT_EQ(a11y(note)->text(QAccessible::Value), QStringLiteral("Spalla\ndolente"));
            EXPECT_TRUE(a11y(note)->state().multiLine);
            noteText->setSelection(0, 0, 6);
            a11y(note)->setText(QAccessible::Value, QStringLiteral("altro"));
            if (QAccessibleEditableTextInterface* edit = a11y(rich)->editableTextInterface()) edit->insertText(0, QStringLiteral("x"));
            EXPECT_FALSE(note->textCursor().hasSelection());
            EXPECT_EQ(note->toPlainText(), QStringLiteral("Spalla\ndolente"));
            EXPECT_EQ(rich->toPlainText(), QStringLiteral("Nota"));
            EXPECT_EQ(a11y(send)->role(), QAccessible::Button);
            EXPECT_EQ(a11y(remind)->role(), QAccessible::CheckBox);
            EXPECT_EQ(a11y(remind)->text(QAccessible::Name), QStringLiteral("Ricordamelo"));
            EXPECT_TRUE(a11y(send)->actionInterface()->actionNames().isEmpty());
            a11y(send)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            a11y(remind)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(remind->isChecked());

            ASSERT_NO_FATAL_FAILURE(closeLayer());
            for (QWidget* c : controls) {
                EXPECT_EQ(QAccessible::uniqueId(a11y(c)), ids.value(c)) << c->metaObject()->className() << " made again";
                EXPECT_FALSE(a11y(c)->state().disabled) << c->metaObject()->className();
            }
            // Worked again, as Qt's own interfaces work them.
            text = a11y(field)->textInterface();
            text->setSelection(0, 1, 3);
            int start = -1, end = -1;
            text->selection(0, &start, &end);
            EXPECT_EQ(std::pair(start, end), std::pair(1, 3));
            EXPECT_EQ(field->selectedText(), QStringLiteral("os"));
            a11y(field)->editableTextInterface()->insertText(5, QStringLiteral("i"));
            EXPECT_EQ(field->text(), QStringLiteral("Rossii"));
            a11y(field)->editableTextInterface()->deleteText(5, 6);
            EXPECT_EQ(a11y(field)->text(QAccessible::Value), QStringLiteral("Rossi"));
            EXPECT_FALSE(text->characterRect(0).isEmpty());
            EXPECT_LT(text->characterRect(0).x(), text->characterRect(4).x());
            EXPECT_EQ(text->offsetAtPoint(text->characterRect(3).center()), 3);
            field->setCursorPosition(0);
            EXPECT_EQ(text->offsetAtPoint(text->characterRect(3).center()), 3) << "measured from a caret elsewhere";
            // A text longer than its field, scrolled to its end: the last character is where it shows.
            field->setText(QStringLiteral("Rossi ").repeated(12));
            field->setCursorPosition(int(field->text().size()));
            field->repaint();  // where the field works out how far its text is scrolled
            const QRect last = text->characterRect(text->characterCount() - 2);
            EXPECT_TRUE(QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(last.center())) << last.x();
            EXPECT_EQ(text->offsetAtPoint(last.center()), text->characterCount() - 2);
            field->setText(QStringLiteral("Rossi"));
            EXPECT_EQ(a11y(secret)->text(QAccessible::Value), QStringLiteral("*******"));
            EXPECT_TRUE(a11y(secret)->state().passwordEdit);
            EXPECT_TRUE(a11y(secret)->textInterface()->text(0, 7).isEmpty()) << "a password is read";
            a11y(bar)->valueInterface()->setCurrentValue(50);
            EXPECT_EQ(bar->value(), 50);
            EXPECT_EQ(a11y(bar)->text(QAccessible::Value), QStringLiteral("50"));
            EXPECT_EQ(a11y(bar)->role(), QAccessible::ScrollBar);
            EXPECT_EQ(a11y(slider)->role(), QAccessible::Slider);
            EXPECT_EQ(a11y(bar)->valueInterface()->minimumStepSize().toInt(), 5);
            bar->setValue(10);
            a11y(slider)->valueInterface()->setCurrentValue(7);
            EXPECT_EQ(slider->value(), 7);
            slider->setValue(0);
            ASSERT_TRUE(rowNamed(QStringLiteral("Anna Bianchi")));
            EXPECT_FALSE(rowNamed(QStringLiteral("Anna Bianchi"))->state().disabled);
            rowNamed(QStringLiteral("Anna Bianchi"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_TRUE(testsupport::waitUntil([&] { return opened == QStringList{QStringLiteral("Anna Bianchi")}; }));
            opened.clear();
            noteText = a11y(note)->textInterface();
            noteText->setSelection(0, 7, 14);
            EXPECT_EQ(note->textCursor().selectedText(), QStringLiteral("dolente"));
            noteText->setCursorPosition(3);
            EXPECT_EQ(noteText->cursorPosition(), 3);
            EXPECT_EQ(noteText->characterCount(), 14);
            EXPECT_EQ(noteText->offsetAtPoint(noteText->characterRect(9).center()), 9);
            EXPECT_GT(noteText->characterRect(9).y(), noteText->characterRect(2).y()) << "the second line is below the first";
            a11y(note)->editableTextInterface()->replaceText(7, 14, QStringLiteral("guarita"));
            EXPECT_EQ(note->toPlainText(), QStringLiteral("Spalla\nguarita"));
            a11y(rich)->editableTextInterface()->insertText(4, QStringLiteral(" bene"));
            EXPECT_EQ(rich->toPlainText(), QStringLiteral("Nota bene"));
            a11y(rich)->setText(QAccessible::Value, QStringLiteral("Nota"));
            note->setPlainText(QStringLiteral("Spalla\ndolente"));
            EXPECT_TRUE(a11y(send)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            a11y(send)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_TRUE(testsupport::waitUntil([&] { return clicks == 1 && !send->isDown(); }));
            clicks = 0;
            a11y(remind)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            EXPECT_TRUE(remind->isChecked());
            EXPECT_TRUE(a11y(remind)->state().checked);
            remind->setChecked(false);
            opener->setFocus();
            settle();
        }
        EXPECT_EQ(watchersNow(), watchers)
            << "each layer leaves something behind on the controls";
    }
}

namespace {

QStringList memberNames(const QString& prefix, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << QStringLiteral("%1 %2").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

}  // namespace

// A screen reader that walked a list whose rows open keeps, for each row,
// the object it was given: after rows are inserted above the ones read,
// removed, moved, sorted, hidden or the whole list replaced, child(i) reads
// row i, indexOfChild gives i back, a row still listed keeps its object, and
// the objects of rows gone are freed.
TEST(KitAccessible, AListsRowsKeepTheirObjectAndPlaceWhenTheRowsChange) {
    const struct Change {
        const char* name;
        std::function<void(QStringListModel&, QListView&)> apply;
    } changes[] = {
        {"two rows inserted at the top",
         [](QStringListModel& m, QListView&) {
             m.insertRows(0, 2);
             m.setData(m.index(0), QStringLiteral("Nuovo A"));
             m.setData(m.index(1), QStringLiteral("Nuovo B"));
         }},
        {"a row inserted in the middle",
         [](QStringListModel& m, QListView&) {
             m.insertRows(5, 1);
             m.setData(m.index(5), QStringLiteral("Nuovo C"));
         }},
        {"three rows removed at the top", [](QStringListModel& m, QListView&) { m.removeRows(0, 3); }},
        {"a row removed in the middle", [](QStringListModel& m, QListView&) { m.removeRows(4, 1); }},
        {"a row moved to the top", [](QStringListModel& m, QListView&) { m.moveRows(QModelIndex(), 6, 1, QModelIndex(), 0); }},
        {"sorted the other way", [](QStringListModel& m, QListView&) { m.sort(0, Qt::DescendingOrder); }},
        {"the list replaced", [](QStringListModel& m, QListView&) { m.setStringList(memberNames(QStringLiteral("Ospite"), 9)); }},
        {"a row hidden", [](QStringListModel&, QListView& list) { list.setRowHidden(2, true); }},
    };
    // One change at a time, on a list of its own (a failed check ends only its change).
    const auto check = [](const Change& change) {
        QWidget window;
        auto* list = new QListView(&window);
        QStringListModel model(memberNames(QStringLiteral("Socio"), 12));
        list->setModel(&model);
        setUpPaintedList(list);
        painted_list::RowOpening opening;
        opening.open = [](const QModelIndex&) {};
        painted_list::openRows(list, std::move(opening));
        QAccessibleInterface* rows = a11y(list);
        ASSERT_TRUE(rows);
        // The whole list read first: every row has its object.
        QHash<QString, QAccessible::Id> before;
        ASSERT_EQ(rows->childCount(), 12);
        for (int i = 0; i < rows->childCount(); ++i) before.insert(rows->child(i)->text(QAccessible::Name), QAccessible::uniqueId(rows->child(i)));

        change.apply(model, *list);
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r)
            if (!list->isRowHidden(r)) shown << model.index(r).data().toString();
        // A row hidden is left out once the list has laid itself out again.
        ASSERT_TRUE(testsupport::waitUntil([&] { return rows->childCount() == shown.size(); })) << rows->childCount();
        for (int i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            QAccessibleInterface* row = rows->child(i);
            ASSERT_TRUE(row && row->isValid());
            EXPECT_EQ(row->text(QAccessible::Name), shown.at(i));
            EXPECT_EQ(rows->indexOfChild(row), i);
            EXPECT_EQ(rows->child(i), row) << "asked again, the row gives another object";
            if (const auto known = before.constFind(shown.at(i)); known != before.constEnd()) {
                EXPECT_EQ(QAccessible::uniqueId(row), *known) << "a row still listed got a new object";
            }
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (!model.stringList().contains(it.key())) {
                EXPECT_EQ(QAccessible::accessibleInterface(it.value()), nullptr) << "the object of a row gone is kept: " << it.key().toStdString();
            }
        }
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        check(change);
    }
}

namespace {

// A list whose indexes carry their member's number, as a model over records
// kept by id does: an index kept from before a move reads the member it was
// made for, not the one now in its row.
class MemberNumberModel : public QAbstractListModel {
public:
    explicit MemberNumberModel(int count) {
        for (int i = 0; i < count; ++i) m_numbers << quintptr(i);
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_numbers.size()); }
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid() || column != 0 || row < 0 || row >= m_numbers.size()) return {};
        return createIndex(row, 0, m_numbers.at(row));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return QStringLiteral("Socio %1").arg(qulonglong(index.internalId()), 2, 10, QLatin1Char('0'));
    }
    bool moveRows(const QModelIndex&, int from, int count, const QModelIndex&, int to) override {
        if (count != 1 || !beginMoveRows(QModelIndex(), from, from, QModelIndex(), to)) return false;
        m_numbers.move(from, to > from ? to - 1 : to);
        endMoveRows();
        return true;
    }
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < rowCount(); ++r) out << index(r, 0).data().toString();
        return out;
    }

private:
    QList<quintptr> m_numbers;
};

}  // namespace

// Read while its rows move (from the model's own signals, as the view that is
// told before the screen reader's interface may): the rows as they are then,
// before the move and after it.
TEST(KitAccessible, AListReadWhileItsRowsMoveIsReadAsItIsThen) {
    QWidget window;
    auto* list = new QListView(&window);
    MemberNumberModel model(6);
    list->setModel(&model);
    const auto read = [list] {
        QStringList names;
        QAccessibleInterface* rows = a11y(list);
        for (int i = 0; i < rows->childCount(); ++i) names << rows->child(i)->text(QAccessible::Name);
        return names;
    };
    // Told of the move before the list's interface is.
    QStringList afterTheMove;
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &window, [&] { afterTheMove = read(); });
    setUpPaintedList(list);
    painted_list::RowOpening opening;
    opening.open = [](const QModelIndex&) {};
    painted_list::openRows(list, std::move(opening));
    const QStringList first = model.names();
    ASSERT_EQ(read(), first);
    // Told after it.
    QStringList beforeTheMove;
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeMoved, &window, [&] { beforeTheMove = read(); });

    ASSERT_TRUE(model.moveRows(QModelIndex(), 4, 1, QModelIndex(), 0));
    ASSERT_EQ(model.names().first(), QStringLiteral("Socio 04"));
    EXPECT_EQ(beforeTheMove, first);
    EXPECT_EQ(afterTheMove, model.names());
    EXPECT_EQ(read(), model.names());
}
