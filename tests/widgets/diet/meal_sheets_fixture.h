#pragma once
// The meal sheets with the demo client on the fake backend: a shown window
// with a navigator and a page to open sheets on, the program's clock at
// noon of Thursday 2026-01-01, today's diet progress loaded (logging needs
// it), and a person's ways to drive what opens: visible widgets by name,
// real clicks, typing, menu entries and the toast on screen.

#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "providers/diet_notifier.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QTest>

namespace testsupport {

class MealSheetsTest : public SessionTest, public WindowDriving {
protected:
    QWidget* driven() const override { return window.get(); }
    static constexpr int kWait = 20000;  // generous: the machine may be busy

    void SetUp() override {
        SessionTest::SetUp();
        const QDate thursday(2026, 1, 1);
        clock.jumpWallClock(QDateTime(thursday, QTime(12, 0)).toMSecsSinceEpoch() - clock.nowMs());
        backend.gym().setToday(thursday);
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        window = std::make_unique<QWidget>();
        window->resize(1280, 860);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        page = new QWidget();
        navigator->pushPage(page);
        globalNavigatorKey().attach(navigator);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
        ASSERT_TRUE(waitUntil([&] { return session->container().read(dietNotifierProvider).hasValue(); }, kWait));
    }
    void TearDown() override {
        backend.releaseHeld();
        globalNavigatorKey().detach(navigator);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionTest::TearDown();
    }

    core::ProviderContainer& container() { return session->container(); }
    QWidget* inside(QWidget* root, const QString& name) const { return root ? visibleChild(root, name) : nullptr; }
    // Types into the visible field of that name, replacing its text, as keys do.
    bool typeInto(const QString& name, const QString& text) { return typeInto(waitShown<QLineEdit>(name), text); }
    bool typeInto(QLineEdit* edit, const QString& text) {
        if (!edit) return false;
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
        return true;
    }
    QString fieldText(const QString& name) const {
        auto* f = shown<QLineEdit>(name);
        return f ? f->text() : QStringLiteral("<none>");
    }
    QString labelText(const QString& name) const {
        auto* l = shown<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Closes the sheet or dialog on top, as the Escape key does.
    void dismissTop() {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    QList<QJsonObject> bodies(const QString& method, const QString& path) const {
        QList<QJsonObject> out;
        for (const fake::RecordedRequest& r : backend.requests(method, path)) out << r.jsonObject();
        return out;
    }

    std::unique_ptr<QWidget> window;
    core::Navigator* navigator = nullptr;
    QWidget* page = nullptr;
};

}  // namespace testsupport
