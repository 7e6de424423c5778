// Menus and drop-downs: width limits and placement of anchored menus, the
// marked current choice, disabled entries, none-valued choices, dismissals.

#include "widgets/app_menu.h"

#include "config/app_colors.h"
#include "support/test_util.h"
#include "widgets/elided_text.h"
#include "widgets/overlay_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

class AppMenuTest : public testsupport::OverlayWindowTest {
protected:
    QPushButton* anchor(int width) {
        auto* b = new QPushButton(QStringLiteral("anchor"), window.get());
        b->setGeometry(40, 60, width, 32);
        b->show();
        return b;
    }
    QWidget* menu() { return find<QWidget>(QStringLiteral("appMenu")); }
    QList<QWidget*> entries(const QString& name = QStringLiteral("menuEntry")) {
        QList<QWidget*> out;
        if (QWidget* m = menu()) {
            for (QWidget* w : m->findChildren<QWidget*>(name)) out << w;
        }
        return out;
    }
};

TEST_F(AppMenuTest, AnchoredMenuWidthsFollowTheAnchorWithinTheLimits) {
    const struct {
        int anchor;
        bool descriptions;
        int width;
    } cases[] = {{100, false, 160}, {500, false, 420}, {100, true, 260}, {500, true, 300}, {200, false, 200}};
    for (const auto& c : cases) {
        QPushButton* a = anchor(c.anchor);
        AnchoredMenuOptions options;
        if (c.descriptions) options.descriptions.insert(QStringLiteral("a"), QStringLiteral("Una descrizione"));
        testsupport::Pending<std::optional<QVariant>> picked;
        testsupport::start(showAnchoredMenu(a, {{QStringLiteral("a"), QStringLiteral("Uno")}, {QStringLiteral("b"), QStringLiteral("Due")}},
                                            options),
                           picked);
        settle();
        ASSERT_TRUE(menu()) << c.anchor;
        EXPECT_EQ(menu()->width(), c.width) << c.anchor << (c.descriptions ? " with descriptions" : "");
        // 4 px under the anchor, from its left edge.
        EXPECT_EQ(menu()->mapTo(window.get(), QPoint(0, 0)), QPoint(40, 60 + 32 + 4));
        QTest::keyClick(menu(), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(picked.done);
        EXPECT_EQ(*picked.value, std::nullopt);  // dismissed
        delete a;
    }
}

TEST_F(AppMenuTest, TheSelectedChoiceIsMarkedAndAChoiceComesBack) {
    QPushButton* a = anchor(200);
    AnchoredMenuOptions options;
    options.selected = QVariant(QStringLiteral("b"));
    testsupport::Pending<std::optional<QVariant>> picked;
    testsupport::start(showAnchoredMenu(a, {{QStringLiteral("a"), QStringLiteral("Uno")}, {QStringLiteral("b"), QStringLiteral("Due")}},
                                        options),
                       picked);
    settle();
    ASSERT_TRUE(menu());
    int accented = 0;
    for (ElidedText* l : menu()->findChildren<ElidedText*>(QStringLiteral("menuLabel"))) {
        const bool accent = l->color() == AppColors::primary();
        EXPECT_EQ(accent, l->text() == QStringLiteral("Due")) << l->text().toStdString();
        accented += accent;
    }
    EXPECT_EQ(accented, 1);
    clickOn(entries().value(0));
    settle();
    ASSERT_TRUE(picked.done);
    EXPECT_EQ(*picked.value, std::optional<QVariant>(QStringLiteral("a")));
    EXPECT_FALSE(menu());
}

TEST_F(AppMenuTest, LongLabelsAndDescriptionsWrapOnTwoLinesAndEndInAnEllipsis) {
    QPushButton* a = anchor(200);
    AnchoredMenuOptions options;
    options.descriptions.insert(QStringLiteral("long"),
                                QStringLiteral("Chiedi al titolare della palestra di reimpostare la password del tuo account "
                                               "staff: riceverai la nuova password di persona o con un messaggio"));
    options.descriptions.insert(QStringLiteral("short"), QStringLiteral("Breve"));
    testsupport::Pending<std::optional<QVariant>> picked;
    testsupport::start(showAnchoredMenu(a, {{QStringLiteral("long"), QStringLiteral("Sono dello staff e ho dimenticato la "
                                                                                  "password del mio account di lavoro in "
                                                                                  "palestra e nella sede distaccata")},
                                            {QStringLiteral("short"), QStringLiteral("Password")}},
                                        options),
                       picked);
    settle();
    ASSERT_TRUE(menu());
    const QList<QWidget*> rows = entries();
    ASSERT_EQ(rows.size(), 2);
    // 40 px is the least a row takes; two-line texts make it taller, never clipped.
    EXPECT_EQ(rows[1]->height(), std::max(40, rows[1]->sizeHint().height()));
    EXPECT_GT(rows[0]->height(), 40);
    for (ElidedText* t : rows[0]->findChildren<ElidedText*>()) {
        const QStringList lines = t->linesAt(t->width());
        EXPECT_EQ(lines.size(), 2) << t->text().toStdString();
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.join('|').toStdString();
        EXPECT_GE(t->height(), t->heightForWidth(t->width()));
        EXPECT_LE(t->mapTo(rows[0], QPoint(0, t->height())).y(), rows[0]->height());
    }
    QTest::keyClick(menu(), Qt::Key_Escape);
    settle();
    delete a;
}

TEST_F(AppMenuTest, TitlesAndDividersCannotBeChosen) {
    QPushButton* a = anchor(200);
    testsupport::Pending<std::optional<QVariant>> picked;
    testsupport::start(showAppMenu(a, {ctxMenuTitle(QStringLiteral("Azioni")), ctxMenuRow(QStringLiteral("Modifica"), QStringLiteral("edit")),
                                       ctxMenuDivider(), ctxMenuRow(QStringLiteral("Elimina"), QStringLiteral("delete"))},
                                   menuBelow(a)),
                       picked);
    settle();
    const QList<QWidget*> disabled = entries(QStringLiteral("menuEntryDisabled"));
    ASSERT_EQ(disabled.size(), 2);
    EXPECT_EQ(disabled[0]->height(), 34);
    EXPECT_EQ(disabled[1]->height(), 9);
    for (QWidget* d : disabled) clickOn(d);
    settle();
    EXPECT_FALSE(picked.done);  // still open
    clickOn(entries().value(1));
    settle();
    ASSERT_TRUE(picked.done);
    EXPECT_EQ(*picked.value, std::optional<QVariant>(QStringLiteral("delete")));
}

TEST_F(AppMenuTest, ADropdownChoiceOfNoneIsAChoiceAndADismissalIsNot) {
    QList<QVariant> changes;
    auto* dropdown = new AppDropdown(QVariant(1), {{QVariant(), QStringLiteral("Nessuno")}, {QVariant(1), QStringLiteral("Uno")}},
                                     [&](const QVariant& v) { changes << v; }, window.get());
    dropdown->setGeometry(20, 20, 220, 48);
    dropdown->show();
    EXPECT_EQ(dropdown->shownText(), QStringLiteral("Uno"));
    clickOn(dropdown);
    settle();
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->width(), 220);
    clickOn(entries().value(0));
    settle();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes[0].isValid());  // the none-valued item

    clickOn(dropdown);
    settle();
    ASSERT_TRUE(menu());
    QTest::keyClick(menu(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(changes.size(), 1);

    // Without a callback or without items: inert, and the hint or nothing is shown.
    AppDropdown inert(QVariant(5), {{QVariant(1), QStringLiteral("Uno")}}, nullptr, window.get());
    inert.setHint(QStringLiteral("Scegli"));
    EXPECT_FALSE(inert.isActive());
    EXPECT_EQ(inert.shownText(), QStringLiteral("Scegli"));
    EXPECT_EQ(inert.cursor().shape(), Qt::ArrowCursor);
    AppDropdown empty(QVariant(), {}, [](const QVariant&) {}, window.get());
    EXPECT_FALSE(empty.isActive());
    EXPECT_EQ(empty.shownText(), QString());
}

TEST_F(AppMenuTest, FormFieldKeepsAnEmptyLineAndResetsOnANewInitialValue) {
    QList<QVariant> changes;
    AppDropdownFormField::Options options;
    options.label = QStringLiteral("Tipo");
    options.validator = [](const QVariant& v) -> std::optional<QString> {
        if (!v.isValid()) return QStringLiteral("Obbligatorio");
        return std::nullopt;
    };
    auto* field = new AppDropdownFormField({{QVariant(1), QStringLiteral("Uno")}, {QVariant(2), QStringLiteral("Due")}},
                                           [&](const QVariant& v) { changes << v; }, options, window.get());
    field->setGeometry(20, 200, 300, 90);
    field->show();
    EXPECT_FALSE(field->hasSelection());
    EXPECT_GE(field->findChild<QLabel*>(QStringLiteral("fieldContent"))->minimumHeight(), 18);
    EXPECT_FALSE(field->validate());
    EXPECT_EQ(field->errorText(), QStringLiteral("Obbligatorio"));

    testsupport::Pending<bool> opened;
    testsupport::start([](AppDropdownFormField* f) -> QCoro::Task<bool> {
        co_await f->openMenu();
        co_return true;
    }(field), opened);
    settle();
    clickOn(entries().value(1));
    settle();
    EXPECT_EQ(field->formValue(), QVariant(2));
    EXPECT_EQ(changes, QList<QVariant>{QVariant(2)});
    EXPECT_EQ(field->errorText(), std::nullopt);

    options.initialValue = QVariant(1);
    field->setOptions(options);
    EXPECT_EQ(field->formValue(), QVariant(1));
    EXPECT_EQ(changes.size(), 1);  // no callback for the reset
}

TEST_F(AppMenuTest, ComposePickerRunsTheChosenOptionAndIgnoresAnEmptyList) {
    QPushButton* a = anchor(120);
    QStringList ran;
    testsupport::run(showComposePicker(a, {}));
    EXPECT_FALSE(menu());
    testsupport::Pending<bool> done;
    QList<ComposeOption> options;
    options << ComposeOption{AppIcons::update, QStringLiteral("Post"), QStringLiteral("Scrivi"), [&ran] { ran << "post"; }};
    options << ComposeOption{AppIcons::update, QStringLiteral("Evento"), QStringLiteral("Crea"), [&ran] { ran << "event"; }};
    testsupport::start([](QWidget* w, QList<ComposeOption> o) -> QCoro::Task<bool> {
        co_await showComposePicker(w, std::move(o));
        co_return true;
    }(a, options), done);
    settle();
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->width(), 260);  // with descriptions
    clickOn(entries().value(1));
    settle();
    EXPECT_TRUE(done.done);
    EXPECT_EQ(ran, QStringList{"event"});
}

}  // namespace
