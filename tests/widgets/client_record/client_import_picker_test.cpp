// The import picker's choice is keyed on each person's position in the
// preview: people without a readable file row, or sharing one, are flagged
// and cannot be ticked; ticking one person never ticks another.

#include "widgets/client_record/client_import_picker.h"

#include "core/provider_container.h"
#include "support/test_util.h"
#include "widgets/app_button.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace client_import_picker_test {

QJsonObject pickerPreview(const char* rows) {
    return QJsonDocument::fromJson(QByteArray("{\"rows_preview\":") + rows + ",\"fields_mapped\":[]}").object();
}

// A tap on the n-th person of the file list, as a person does it.
void tapFileRow(ClientImportPicker& picker, int n) {
    auto* list = picker.findChild<QListView*>(QStringLiteral("importFileList"));
    ASSERT_TRUE(list);
    const QRect r = list->visualRect(list->model()->index(n, 0));
    ASSERT_TRUE(r.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

TEST(ClientImportPickerChoice, ATickChoosesOnePersonAndFlaggedRowsStayOff) {
    struct Case {
        const char* name;
        const char* rows;
        int tapped;
        QSet<int> selected;
        QString importLabel;
    } cases[] = {
        {"three people without a row", R"([{"display_name":"Anna"},{"display_name":"Bruno"},{"display_name":"Carla"}])", 0, {},
         "Importa"},
        {"rows 2, 2, 3: the first of the two", R"([{"row":2,"display_name":"Anna"},{"row":2,"display_name":"Bruno"},{"row":3,"display_name":"Carla"}])",
         0, {}, "Importa"},
        {"rows 2, 2, 3: the one with its own row", R"([{"row":2,"display_name":"Anna"},{"row":2,"display_name":"Bruno"},{"row":3,"display_name":"Carla"}])",
         2, {2}, "Importa 1"},
        {"a row of 1e300 next to good ones", R"([{"row":1e300,"display_name":"Anna"},{"row":4,"display_name":"Bruno"},{"row":5,"display_name":"Carla"}])",
         1, {1}, "Importa 1"},
    };
    // The windows there before (an earlier test's, perhaps still waiting for
    // their deferred delete, which this test's turns of the loop carry out):
    // a window left behind is one that is not among them.
    QList<QPointer<QWidget>> windowsBefore;
    for (QWidget* w : QApplication::topLevelWidgets()) windowsBefore << w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::ProviderContainer container;
        std::optional<ClientImportSelection> sent;
        ClientImportPicker picker(container, pickerPreview(c.rows), [&sent](std::optional<ClientImportSelection> s) { sent = s; });
        picker.resize(1200, 800);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker, testsupport::kWaitMs));
        tapFileRow(picker, c.tapped);
        EXPECT_EQ(picker.selected(), c.selected);
        auto* import = picker.findChild<AppActionButton*>(QStringLiteral("importConfirm"));
        ASSERT_TRUE(import);
        EXPECT_EQ(import->label(), c.importLabel);
        // "Seleziona mostrati" takes only the people who can be imported.
        picker.clearChoice();
        picker.selectVisible();
        QSet<int> choosable;
        for (int i = 0; i < int(picker.preview().rows.size()); ++i)
            if (picker.preview().rows.at(i).choosable()) choosable.insert(i);
        EXPECT_EQ(picker.selected(), choosable);
    }
    QStringList leftBehind;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!windowsBefore.contains(QPointer<QWidget>(w))) leftBehind << QString::fromLatin1(w->metaObject()->className());
    EXPECT_TRUE(leftBehind.isEmpty()) << "a closed picker leaves no window of its own behind: "
                                      << leftBehind.join(QStringLiteral(", ")).toStdString();
}

// A screen reader reads the search field by its hint, and Qt's clear mark in
// it (a button without a text of its own) as "Cancella".
TEST(ClientImportPickerChoice, TheSearchAndItsClearMarkHaveNames) {
    core::ProviderContainer container;
    ClientImportPicker picker(container, pickerPreview(R"([{"row":2,"display_name":"Anna"},{"row":3,"display_name":"Bruno"}])"),
                              [](std::optional<ClientImportSelection>) {});
    picker.resize(1200, 800);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker, testsupport::kWaitMs));
    auto* search = picker.findChild<QLineEdit*>(QStringLiteral("importSearch"));
    ASSERT_TRUE(search);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(search)->text(QAccessible::Name), QStringLiteral("Cerca nome, e-mail, cellulare, codice fiscale"));
    QTest::keyClicks(search, QStringLiteral("Anna"));
    QList<QToolButton*> marks;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        marks.clear();
        for (QToolButton* b : search->findChildren<QToolButton*>())
            if (b->isVisible()) marks << b;
        return !marks.isEmpty();
    }));
    for (QToolButton* mark : marks) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(mark);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::Button);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Cancella"));
    }
}

}  // namespace client_import_picker_test
