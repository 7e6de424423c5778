#pragma once
// The body of a promotion post, shown instead of its text: the first line as
// the title, the rest as text with tappable hashtags and mentions, the time
// left ("Scade fra 2g 5h", in red under 24 hours) and, for a gym's or a
// trainer's promotion, a pill ("banner_cta_label", else "Vedi abbonamenti"
// for a gym, "Vedi offerte" for a trainer) that opens the author's page: the
// gym page for a gym, the own profile for one's own promotion, the person's
// profile otherwise. The time left is redrawn every 60 s.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
namespace core {
class ClockTimer;
class ProviderContainer;
}

class PromoCard : public QWidget {
    Q_OBJECT
public:
    PromoCard(core::ProviderContainer& container, const QJsonObject& post, QWidget* parent = nullptr);

    // The title (first line) and body (the other lines, trimmed) of a promotion text.
    static QString titleOf(const QJsonObject& post);
    static QString bodyOf(const QJsonObject& post);
    // Seconds left (none without a readable expiry); the card's red look under 24 h.
    static std::optional<qint64> secondsLeft(const QJsonObject& post, const QDateTime& nowUtc);
    static bool urgent(const QJsonObject& post, const QDateTime& nowUtc);
    // Whether the pill shows, and its label.
    static bool showsCallToAction(const QJsonObject& post);
    static QString callToActionLabel(const QJsonObject& post);

    // The pill's tap.
    QCoro::Task<void> openAuthorProfile();

    // The time-left line shown now ("" when none); the card's 60 s timer
    // (program clock) keeps it current while the card lives.
    QString expiryText() const;
    bool refreshTimerRunning() const;

private:
    void refreshTimeLeft();

    core::ProviderContainer& m_container;
    QJsonObject m_post;
    QLabel* m_expiry = nullptr;
    QWidget* m_expiryIcon = nullptr;
    core::ClockTimer* m_timer = nullptr;
};
