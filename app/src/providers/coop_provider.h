#pragma once
// The state of the two-person co-op workout invitation, shared by the invite
// sheet, the client home and the workout player.
//
//   idle --setInviting(partner)--> inviting      (the invitation went out)
//   inviting --setActive(...)----> active        ("coop_accepted" arrived)
//   idle --setActive(...)--------> active        (the user accepted an invitation)
//   any --reset()----------------> idle          (cancel, decline, the co-op workout ended)
//
// Only these calls change it: "coop_declined" and "coop_invite_failed" frames
// leave it as it is (the invite sheet reports them and calls reset when the
// user closes it). The state belongs to one account: every account change
// (sign-in, gym switch, sign-out) puts it back to idle.
//
// Usage:
//   container.notifier(coopProvider).setInviting(friendId);
//   container.watch(coopProvider, this, [this](const CoopState& s) {
//       if (s.status == CoopStatus::active) startWith(*s.partnerId);
//   });

#include "core/provider.h"

#include <QString>
#include <optional>

enum class CoopStatus { idle, inviting, active };

struct CoopState {
    CoopStatus status = CoopStatus::idle;
    std::optional<QString> partnerId;
    std::optional<QString> partnerName;
    std::optional<QString> partnerPicture;  // an address

    bool operator==(const CoopState&) const = default;
};

class CoopNotifier : public core::Notifier<CoopState> {
public:
    CoopState build(core::Ref& ref) override;
    // Idle, no partner data.
    void reset();
    // Inviting that partner (no name, no picture yet).
    void setInviting(const QString& partnerId);
    // Training with that partner.
    void setActive(const QString& partnerId, const std::optional<QString>& partnerName,
                   const std::optional<QString>& partnerPicture);
};

extern const core::NotifierProvider<CoopNotifier> coopProvider;
