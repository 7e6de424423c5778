#pragma once
// A window with a navigator over the demo client signed in on the fake
// backend at noon of a fixed Thursday, and the drivers the meal sheets'
// tests share: real clicks, typing, the shown widget of a name, toasts and
// the bodies the backend received.

#include "core/navigator_key.h"
#include "core/router.h"
#include "providers/food_search.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QTest>

namespace testsupport {

class MealSheetsTest : public SessionTest {
protected:
    static constexpr int kWait = 20000;  // generous: the machine may be busy

    void SetUp() override {
        SessionTest::SetUp();
        food_search::clearCustomMealCache();
        const QDate thursday(2026, 1, 1);
        clock.jumpWallClock(QDateTime(thursday, QTime(12, 0)).toMSecsSinceEpoch() - clock.nowMs());
        backend.gym().setToday(thursday);
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        navigator->pushPage(new QWidget());
        globalNavigatorKey().attach(navigator);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        backend.clearRequests();
    }
    void TearDown() override {
        globalNavigatorKey().detach(navigator);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        food_search::clearCustomMealCache();
        SessionTest::TearDown();
    }

    QWidget* page() const { return navigator->topPage(); }
    core::ProviderContainer& container() { return session->container(); }

    void click(QWidget* w) {
        ASSERT_TRUE(w) << "nothing to click";
        clickThrough(window.get(), w);
    }
    template <typename T = QWidget>
    T* shown(const QString& name) const {
        return visibleChild<T>(window.get(), name);
    }
    template <typename T = QWidget>
    T* waitShown(const QString& name) {
        T* w = nullptr;
        waitUntil([&] { return (w = shown<T>(name)) != nullptr; }, kWait);
        return w;
    }
    bool clickWhenShown(const QString& name) {
        QWidget* target = waitShown(name);
        if (target) click(target);
        return target != nullptr;
    }
    bool gone(const QString& name) {
        return waitUntil([&] { return shown(name) == nullptr; }, kWait);
    }
    // Types into the visible field of that name, replacing its text.
    bool typeInto(const QString& field, const QString& text) {
        QWidget* holder = waitShown(field);
        if (!holder) return false;
        auto* edit = qobject_cast<QLineEdit*>(holder);
        if (!edit) edit = holder->findChild<QLineEdit*>();
        if (!edit) return false;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
        return edit->text() == text;
    }
    bool toastSays(const QString& text) {
        return waitUntil([&] { return shownToastText() == text; }, kWait);
    }
    bool chooseMenuEntry(const QString& label) {
        QWidget* entry = nullptr;
        const bool found = waitUntil([&] { return (entry = menuEntryLabelled(window.get(), label)) != nullptr; }, kWait);
        if (found) click(entry);
        return found;
    }
    QList<QJsonObject> bodies(const QString& method, const QString& path) const {
        QList<QJsonObject> out;
        for (const auto& r : backend.requests(method, path)) out << r.jsonObject();
        return out;
    }

    std::unique_ptr<QWidget> window;
    core::Navigator* navigator = nullptr;
};

}  // namespace testsupport
