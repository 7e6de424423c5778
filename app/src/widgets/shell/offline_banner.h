#pragma once
// Wraps a page: while the computer has no network, a thin strip above the
// page says so and how many changes wait in the request queue. The state is
// checked at set-up, every 5 s and on every connectivity change; the strip
// fades in and out in 200 ms. Its texts are the same in every language.

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class SyncQueue;
namespace core {
class Clock;
class ClockTimer;
}  // namespace core
namespace platform {
class Connectivity;
}

class OfflineBanner final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kCheckIntervalMs = 5000;
    static constexpr int kFadeMs = 200;

    // clock: nullptr uses core::Clock::instance().
    OfflineBanner(platform::Connectivity& connectivity, SyncQueue& queue, QWidget* page, QWidget* parent = nullptr,
                  core::Clock* clock = nullptr);
    ~OfflineBanner() override;

    // The strip's text for n queued changes.
    static QString textFor(int queued);

    bool isOffline() const { return m_offline; }
    QWidget* page() const { return m_page.data(); }
    // The strip (hidden while online); its text.
    QWidget* strip() const { return m_strip; }
    QString stripText() const;
    // The strip's opacity, 0..1 (1 once faded in).
    double stripOpacity() const;

    // One check of the connectivity (also run by the timer and the change signal).
    void check();

private:
    void setOffline(bool offline);
    void refreshCount();
    void fadeTo(bool visible);

    platform::Connectivity& m_connectivity;
    QPointer<SyncQueue> m_queue;
    QPointer<QWidget> m_page;
    QWidget* m_strip = nullptr;
    QLabel* m_text = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPointer<QVariantAnimation> m_fade;
    core::ClockTimer* m_timer = nullptr;
    bool m_offline = false;
};
