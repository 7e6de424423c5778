#pragma once
// "/loading": where every signed-in session is sent to its role's console.
// After its first frame the page, once per visit: performs the gym switch a
// push or the gym switcher asked for (`runPendingGymSwitch`), waits at most 1 s for an intent left by a tapped push,
// prefetches the role's first data (no time-out, errors swallowed), warms the
// client's two unread counters and offers biometric unlock, and goes to
// "/owner", "/trainer", "/nutritionist", "/staff" or "/home". While an
// intent is pending it leaves the navigation to the push routing.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/result_slot.h"

namespace core {
class ProviderContainer;
}

class LoadingSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDeepLinkWaitMs = 1000;
    static constexpr qint64 kPreviousPageWaitMs = 2000;

    explicit LoadingSplashScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~LoadingSplashScreen() override;

    // The route of a role ("owner" → "/owner", …; anything else "/home").
    static QString routeForRole(const std::optional<QString>& role);
    // One of the six intents of a tapped push or a share is waiting.
    static bool _hasPendingDeepLink(core::ProviderContainer& container);

    // The sequence; runs once per page, after its first frame.
    QCoro::Task<void> _prefetchAndGo();
    // True as soon as an intent is pending, false after 1 s.
    QCoro::Task<bool> _awaitDeepLinkIfAny();
    QCoro::Task<void> _prefetchForDeepLink();
    QCoro::Task<void> _switchGymIfAsked();
    // True once the previous page's transition is over; false when this page went first.
    QCoro::Task<bool> _previousPageGone();

    bool hasStarted() const { return m_started; }
    bool hasFinished() const { return m_finished; }
    // Where the page went (empty when it did not navigate).
    QString dispatchedTo() const { return m_dispatchedTo; }

Q_SIGNALS:
    void finished();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void go(const QString& route);
    // Awaits the slot, or until the page goes: its destructor ends every such
    // wait at once, without a value, so that no task of the page outlives it.
    QCoro::Task<std::optional<QVariant>> waitWhileShown(const core::ResultSlot& slot);
    // Waits ms on the container's clock; false when the page went meanwhile.
    QCoro::Task<bool> pauseWhileShown(qint64 ms);
    core::ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive;
    std::vector<std::weak_ptr<core::ResultSlot::State>> m_waits;  // the states of the waits in progress
    bool m_started = false;
    bool m_finished = false;
    QString m_dispatchedTo;
};
