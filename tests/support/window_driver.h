#pragma once
// Driving a shown window as a person would, for the widget tests: the
// visible widget of a name, a real click through the window once the widget
// is scrolled into view, the entry of an open menu by its label, and the
// text of the toast on screen.

#include "support/test_util.h"
#include "widgets/app_toast.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace testsupport {

// The first visible widget of that object name under root (nullptr when none shows).
template <typename T = QWidget>
T* visibleChild(const QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

// Scrolls every shown scroll area holding w until w is in view (out from
// under a compact shell's floating bottom bar too), then clicks its centre
// through the window (hit-testing as a real click does).
inline void clickThrough(QWidget* window, QWidget* w) {
    if (!w) return;
    // The turns below may bring a late answer that rebuilds the view.
    const QPointer<QWidget> target(w);
    const auto gone = [&target] {
        if (target) return false;
        ADD_FAILURE() << "the widget to click went away before the click: a late answer rebuilt its view "
                         "(wait until the screen is quiet before picking the widget)";
        return true;
    };
    // How far up from the window's foot a bar floating over w's centre
    // reaches (0: no bar lies over it).
    const auto floatingOver = [window, w] {
        const QPoint centre = w->mapTo(window, w->rect().center());
        QWidget* hit = window->childAt(centre);
        if (!hit || hit == w || w->isAncestorOf(hit) || centre.y() < window->height() / 2) return 0;
        QWidget* cover = hit;
        while (cover->parentWidget() && cover->parentWidget() != window && !cover->parentWidget()->isAncestorOf(w))
            cover = cover->parentWidget();
        const QRect box(cover->mapTo(window, QPoint(0, 0)), cover->size());
        // A bar stands on the foot and is lower than half the window (a veil or a page is neither).
        if (cover->isAncestorOf(w) || box.bottom() + 1 < window->height() || box.height() > window->height() / 2) return 0;
        return window->height() - box.top();
    };
    QCoreApplication::processEvents();
    if (gone()) return;
    // At least twice, and again while w's centre is still outside the
    // window: a page's height may settle after a scroll (parts that come a
    // turn or a paint later above w push it down again).
    for (int i = 0; i < 12; ++i) {
        if (i >= 2 && window->rect().contains(w->mapTo(window, w->rect().center()))) break;
        for (QScrollArea* scroll : window->findChildren<QScrollArea*>()) {
            if (!scroll->isVisible() || !scroll->widget() || !scroll->widget()->isAncestorOf(w)) continue;
            scroll->ensureWidgetVisible(w, 0, 40);
            // (A widget wholly inside the viewport is not scrolled by the
            // call above, whatever lies over it.)
            if (const int band = floatingOver(); band > 0) {
                const int bottom = w->mapTo(window, QPoint(0, w->height())).y();
                QScrollBar* bar = scroll->verticalScrollBar();
                bar->setValue(bar->value() + bottom - (window->height() - band) + 40);
            }
        }
        QCoreApplication::processEvents();
        if (gone()) return;
    }
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window, w->rect().center()));
    QCoreApplication::processEvents();
}

// The entry of a shown menu whose label reads that text (nullptr when none).
inline QWidget* menuEntryLabelled(const QWidget* root, const QString& label) {
    for (QWidget* entry : root->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
        if (!entry->isVisible()) continue;
        for (QLabel* l : entry->findChildren<QLabel*>(QStringLiteral("menuLabel")))
            if (l->text() == label) return entry;
    }
    return nullptr;
}

// The message of the toast on screen ("" when none shows).
inline QString shownToastText() {
    QWidget* toast = currentAppToast();
    auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
    return label ? label->text() : QString();
}

// The look of the toast on screen: "error", "notice" or "done" ("" when none shows).
inline QString shownToastKind() {
    QWidget* toast = currentAppToast();
    return toast ? toast->property("toastKind").toString() : QString();
}

// A fixture's ways through its window, as a person drives it: give the
// window (driven()), then find visible widgets by name or by a property,
// click them for real, choose menu entries and read the toast. Every wait
// ends as soon as its condition holds and gives up after driveWaitMs.
class WindowDriving {
protected:
    virtual ~WindowDriving() = default;
    virtual QWidget* driven() const = 0;
    int driveWaitMs = 20000;  // generous: the machine may be busy

    template <typename T = QWidget>
    T* shown(const QString& name) const {
        return driven() ? visibleChild<T>(driven(), name) : nullptr;
    }
    // The visible widget of that name whose property reads value.
    QWidget* shownWith(const QString& name, const char* property, const QVariant& value) const {
        if (!driven()) return nullptr;
        for (QWidget* w : driven()->findChildren<QWidget*>(name))
            if (w->isVisible() && w->property(property) == value) return w;
        return nullptr;
    }
    template <typename T = QWidget>
    T* waitShown(const QString& name) const {
        T* w = nullptr;
        waitUntil([&] { return (w = shown<T>(name)) != nullptr; }, driveWaitMs);
        return w;
    }
    bool gone(const QString& name) const {
        return waitUntil([&] { return shown(name) == nullptr; }, driveWaitMs);
    }
    // A real click through the window, once the widget is scrolled into view.
    void click(QWidget* w) const {
        ASSERT_TRUE(w) << "nothing to click";
        clickThrough(driven(), w);
        QCoreApplication::processEvents();  // what the click built shows a turn later
    }
    // The text of the label of that name once it shows ("<none>" when it does not).
    QString textOf(const QString& name) const {
        auto* label = waitShown<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    bool clickWhenShown(const QString& name) const {
        QWidget* target = waitShown(name);
        if (!target) return false;
        click(target);
        return true;
    }
    bool chooseMenuEntry(const QString& label) const {
        QWidget* entry = nullptr;
        if (!waitUntil([&] { return (entry = menuEntryLabelled(driven(), label)) != nullptr; }, driveWaitMs)) return false;
        click(entry);
        return true;
    }
    bool toastSays(const QString& text) const {
        return waitUntil([&] { return shownToastText() == text; }, driveWaitMs);
    }
};

}  // namespace testsupport
