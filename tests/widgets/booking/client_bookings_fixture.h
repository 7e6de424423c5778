#pragma once
// The client's booking views opened the way the program opens them, over a
// window holding a root navigator, for a demo member on the fake backend:
// the course agenda and its day sheet, the facility booking, the
// appointments sheet. Finds visible widgets by name, presses them, reads the
// toast, and runs the opener's task to see when the view closed.

#include "widgets/account_sheets_fixture.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "providers/client_data_providers.h"
#include "widgets/external_links.h"

#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

namespace testsupport {

class ClientBookingsTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        window->resize(1440, 900);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        root = new core::Navigator(nullptr, window.get());
        column->addWidget(root);
        root->pushPage(new QLabel(QStringLiteral("home")));
        globalNavigatorKey().attach(root);
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        closeWindow();
        globalNavigatorKey().detach(root);
        AccountSheetsTest::TearDown();
    }
    // Signs in and waits for the home bundle, as the home holds it.
    void signIn(const QString& username = QStringLiteral("demo.client")) {
        ASSERT_TRUE(session->signIn(username));
        c().watch(clientDataProvider, window.get(), [](const auto&) {});
        ASSERT_TRUE(waitUntil([&] { return c().read(clientDataProvider).hasValue(); }));
        settle();
    }
    // Runs an opener until it ends (closed->done).
    void openWith(std::function<QCoro::Task<void>(QWidget*, core::ProviderContainer&)> opener) {
        closed = std::make_unique<Pending<bool>>();
        start([](std::function<QCoro::Task<void>(QWidget*, core::ProviderContainer&)> open, QWidget* w,
                 core::ProviderContainer* c) -> QCoro::Task<bool> {
            co_await open(w, *c);
            co_return true;
        }(std::move(opener), window->findChild<QLabel*>(), &c()),
              *closed);
        settle();
    }
    bool waitClosed() { return waitUntil([&] { return closed && closed->done; }); }
    // The visible labels' texts below a widget, by object name.
    QStringList texts(QWidget* in, const QString& name) const {
        QStringList out;
        if (!in) return out;
        for (QLabel* l : in->findChildren<QLabel*>(name))
            if (l->isVisible()) out << l->text();
        return out;
    }
    // A lesson id of the demo timetable on a day ahead whose record satisfies pred.
    int requestsTo(const QString& method, const QString& path) const { return backend.requests(method, path).size(); }

    core::Navigator* root = nullptr;
    QStringList opened;
    std::unique_ptr<Pending<bool>> closed;
};

}  // namespace testsupport
