#pragma once
// The live notices of the front desk and the owner console: a card for a
// member who just checked in and one for an entrance the turnstile refused.
// Each is a modal layer over the window (black 30 %, a tap outside closes
// it) whose card slides down from above the top edge to 40 px below it in
// 300 ms, 340 px wide at the top centre. A notice closes by itself when its
// time is up (check-in 5 s, refusal 6 s) and only itself: notices arriving
// in a row stack, the latest on top, each on its own clock.

#include <QJsonObject>
#include <QString>
#include <optional>

class OverlayRoute;
class QWidget;

inline constexpr int kCheckinNoticeMs = 5000;
inline constexpr int kDenialNoticeMs = 6000;

struct GateNotice {
    enum class Kind { checkin, denial };
    Kind kind = Kind::checkin;
    QString name;                    // staffLabel of the frame ("Cliente" without one)
    QString guestLine;               // check-in: "ospite da …" or empty
    std::optional<QString> picture;  // check-in: "profile_picture"
    QString reason;                  // refusal: the title line
    QString hint;                    // refusal: the desk's hint

    // A "client_checkin" frame.
    static GateNotice checkin(const QJsonObject& frame);
    // A "client_denied" frame: "reason_label" and "reason_hint" when they are
    // non-blank texts, else the texts of the "reason" code.
    static GateNotice denial(const QJsonObject& frame);
    int durationMs() const { return kind == Kind::checkin ? kCheckinNoticeMs : kDenialNoticeMs; }
};

// Shows the notice over the window holding context (nullptr without one).
OverlayRoute* showGateNotice(QWidget* context, const GateNotice& notice);
