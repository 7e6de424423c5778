#pragma once
// The community's widgets in a shown window, the demo client signed in
// against the demo backend: `place` puts a widget in the window at its
// preferred height (at least 80 px) and 560 px wide.

#include "widgets/account_sheets_fixture.h"

#include <QCoreApplication>
#include <algorithm>

namespace testsupport {

class CommunityWidgetsTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    template <class W>
    W* place(W* w) {
        w->setParent(window.get());
        w->setGeometry(20, 20, 560, std::max(80, w->sizeHint().height()));
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
};

}  // namespace testsupport
