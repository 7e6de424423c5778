#pragma once
// The member's gym-access code: a dialog that asks the backend for a
// short-lived access token (POST "/api/client/access-token"), draws the QR
// code of "GYMACCESS" + the user id without "-" + the token, counts the
// token's 30 seconds down and fetches a fresh one each time the count runs
// out (500 ms after it reached 0). When the turnstile has read the code the
// backend pushes its verdict on the websocket ("gate_result"): a granted
// entry shows "Accesso concesso" and the dialog closes by itself 2 s later
// (7 s when the verdict carries warnings); a refused one shows why, with
// "Riprova". A lapsed subscription (HTTP 402) shows its reason without a
// retry; any other failure shows a text and "Riprova". Grace-period warnings
// of the token reply or of the verdict show in an amber strip, in Italian
// whatever the language.
//
// The openers show it through the surface registry ("QrAccessDialog",
// widgets/shell/surface_openers): buildQrAccessDialogBox is the registered view,
// the dialog frame with the header "Accesso Palestra" and its "×".
//
// Timers run on the process clock (core::Clock), so tests move virtual time.

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class AppTween;
class QLabel;
class QVBoxLayout;
class WebSocketService;

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core

// The countdown bar: 8 px high over a faint track; its fill heads linearly
// over 900 ms to each new share of the width.
class QrCountdownBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMotionMs = 900;

    explicit QrCountdownBar(QWidget* parent = nullptr);
    // The share (0..1) the fill heads to, and its colour.
    void setTarget(double share, const QColor& color);
    // The same at once, without motion.
    void jumpTo(double share, const QColor& color);
    double targetShare() const { return m_target; }
    double shownShare() const { return m_shown; }
    QColor fillColor() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppTween* m_tween;
    double m_from = 1.0;
    double m_target = 1.0;
    double m_shown = 1.0;
    QColor m_color;
};

class QrAccessDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTokenSeconds = 30;
    static constexpr int kRenewDelayMs = 500;
    static constexpr int kCloseAfterMs = 2000;
    static constexpr int kCloseAfterWarningsMs = 7000;

    // What the dialog shows, the first that holds.
    enum class View { loading, granted, denied, expiredSubscription, error, code };

    // Subscribes to the verdicts, then asks for the first token.
    explicit QrAccessDialog(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~QrAccessDialog() override;

    // "GYMACCESS" + userId with every "-" removed + token.
    static QString payloadFor(const QString& userId, const QString& token);
    // The maps of a "warnings" value, in order (elements that are not maps
    // are dropped; anything but a list gives none).
    static QList<QJsonObject> _parseWarnings(const QJsonValue& value);
    // The Italian sentence of one warning entry.
    static QString _warningText(const QJsonObject& warning);

    // Asks for a new token (also what every "Riprova" does).
    void _generate();
    // One verdict frame of the websocket.
    void _onGateResult(const QJsonObject& frame);

    View view() const;
    bool isLoading() const { return m_loading; }
    std::optional<QString> payload() const { return m_payload; }
    // The member as the code names them (name, else first and last name, else username).
    std::optional<QString> username() const { return m_username; }
    int secondsLeft() const { return m_secondsLeft; }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<QString> expiredCode() const { return m_expiredCode; }
    std::optional<QString> grantedName() const { return m_grantedName; }
    std::optional<QString> reasonCode() const { return m_reason; }
    const QList<QJsonObject>& tokenWarnings() const { return m_tokenWarnings; }
    const QList<QJsonObject>& grantWarnings() const { return m_grantWarnings; }

    // The colour of the countdown at s seconds left: green above 20, amber
    // from 11 to 20, red at 10 or less.
    static QColor countdownColor(int secondsLeft);

private:
    void _startCountdown();
    void onTick();
    void closeLater(int ms);
    // Shows the view of the current state (the code view keeps its QR code
    // and only moves its countdown while the payload stays the same).
    void render();
    void buildView(View view);
    void updateCountdown();
    QWidget* codeView();
    QWidget* grantedView();
    QWidget* denialView(const QString& title, const QString& hint, bool retry);
    QWidget* errorView();

    core::ProviderContainer& m_container;
    std::shared_ptr<WebSocketService> m_socket;

    bool m_loading = true;
    std::optional<QString> m_payload;
    std::optional<QString> m_username;
    int m_secondsLeft = kTokenSeconds;
    std::optional<QString> m_error;
    std::optional<QString> m_expiredCode;
    std::optional<QString> m_grantedName;
    std::optional<QString> m_reason;
    std::optional<QString> _reasonLabel;
    std::optional<QString> _reasonHint;
    QList<QJsonObject> m_grantWarnings;
    QList<QJsonObject> m_tokenWarnings;
    // Only the latest token request's answer is taken.
    int m_requestSeq = 0;

    core::ClockTimer* m_countdown = nullptr;
    core::ClockTimer* m_renewTimer = nullptr;
    core::ClockTimer* m_closeTimer = nullptr;

    QVBoxLayout* m_column = nullptr;
    std::optional<View> m_shown;
    QString m_shownKey;
    QPointer<QWidget> m_body;
    QLabel* m_seconds = nullptr;
    QrCountdownBar* m_bar = nullptr;
};

// The registered view: the dialog frame ("Accesso Palestra", a close
// button) around a new QrAccessDialog, at most 400 px wide.
QWidget* buildQrAccessDialogBox(core::ProviderContainer& container);
