// The message list on its own: rows built from a source, rebuilt when their
// signature changes, dropped when they leave; a row that goes is hidden at
// once, before its deferred deletion, so nothing is drawn over the rows laid
// out where it was (a wait that turns the event loop never deletes it).

#include "widgets/chat/chat_list_view.h"

#include "support/test_util.h"

#include <QApplication>
#include <QHash>
#include <QVBoxLayout>
#include <functional>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ListViewRows {
    QStringList keys;
    QHash<QString, QByteArray> signatures;
    QHash<QString, int> heights;
    int built = 0;
};

ChatListView::Source listViewSource(ListViewRows& rows) {
    ChatListView::Source source;
    source.count = [&rows] { return int(rows.keys.size()); };
    source.key = [&rows](int position) { return rows.keys.at(position); };
    source.signature = [&rows](int position) { return rows.signatures.value(rows.keys.at(position)); };
    source.build = [&rows](int position, int) -> QWidget* {
        ++rows.built;
        auto* w = new QWidget();
        w->setObjectName(QStringLiteral("listRow-") + rows.keys.at(position));
        auto* column = new QVBoxLayout(w);
        column->setContentsMargins(0, 0, 0, 0);
        column->addSpacerItem(new QSpacerItem(10, rows.heights.value(rows.keys.at(position), 60), QSizePolicy::Fixed, QSizePolicy::Fixed));
        return w;
    };
    return source;
}

}  // namespace

TEST(ChatListViewTest, RowsThatGoAreHiddenAtOnceAndTheRestStayClearOfEachOther) {
    QWidget window;
    window.resize(400, 500);
    auto* list = new ChatListView(&window);
    list->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, testsupport::kWaitMs));
    ListViewRows rows;
    for (int i = 0; i < 5; ++i) rows.keys << QStringLiteral("m%1").arg(i);
    list->setSource(listViewSource(rows));
    ASSERT_EQ(list->builtPositions().size(), 5);
    EXPECT_EQ(rows.built, 5);

    // Each case changes the rows and reloads; the old widgets of changed or removed rows are hidden
    // before any event is handled, and the rows shown never overlap.
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList goneKeys;
    };
    const Case cases[] = {
        {"a row's content changed (taller)",
         [&] {
             rows.signatures.insert(QStringLiteral("m2"), "v2");
             rows.heights.insert(QStringLiteral("m2"), 180);
         },
         {QStringLiteral("m2")}},
        {"a row removed", [&] { rows.keys.removeAll(QStringLiteral("m3")); }, {QStringLiteral("m3")}},
    };
    for (const Case& c : cases) {
        QList<QPointer<QWidget>> old;
        for (const QString& key : c.goneKeys)
            for (int p = 0; p < int(rows.keys.size()); ++p)
                if (rows.keys.at(p) == key) old << list->rowWidget(p);
        ASSERT_EQ(old.size(), c.goneKeys.size()) << c.what;
        c.change();
        list->reload();
        for (const QPointer<QWidget>& w : old) {
            ASSERT_TRUE(w) << c.what << ": deleted later, not at once";
            EXPECT_FALSE(w->isVisible()) << c.what << ": the old row is still drawn";
        }
        const QList<int> built = list->builtPositions();
        for (int i = 1; i < int(built.size()); ++i)
            EXPECT_LE(list->rowRect(built.at(i)).bottom(), list->rowRect(built.at(i - 1)).top()) << c.what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(list->rowRect(int(rows.keys.indexOf(QStringLiteral("m2")))).height(), 180);
}
