#pragma once
// A shown top-level window under the offscreen platform, a virtual clock for
// the process and motion switched off, for the overlay tests.

#include "core/clock.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class OverlayWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppAnim::setEnabled(true);
        core::Clock::setInstance(nullptr);
    }
    // A real click through the window (hit-testing as a person's click would).
    void clickAt(QPoint windowPos) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPos);
        QCoreApplication::processEvents();
    }
    void clickOn(QWidget* w) {
        ASSERT_NE(w, nullptr) << "nothing to click";
        clickAt(w->mapTo(window.get(), w->rect().center()));
    }
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    template <typename T>
    T* find(const QString& name) const {
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The text of the visible label of that name ("<none>" when none shows).
    QString labelText(const QString& name) const {
        QLabel* l = find<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }

public:
    core::VirtualClock clock;
    std::unique_ptr<QWidget> window;
};

}  // namespace testsupport
