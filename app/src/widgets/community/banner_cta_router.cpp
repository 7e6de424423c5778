/*
 * Turns a banner's link into one opened surface: the link is resolved to a target, with the gym's
 * owner id and the viewer's lock on the offer as inputs, and a switch opens what that target
 * names. The answer tells the caller whether something was opened.
 */
#include "widgets/community/banner_cta_router.h"

#include "models/community_posts.h"
#include "models/community_rules.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_openers.h"
#include "widgets/shell/surface_openers.h"

#include <QPointer>

bool routeBannerCta(QWidget* context, core::ProviderContainer& container, const std::optional<QJsonObject>& gym,
                    const QJsonObject& post, const std::optional<QString>& link) {
    using Kind = community_rules::BannerCtaTarget::Kind;
    std::optional<QString> owner;
    if (gym) {
        const QString id = posts::idText(gym->value(QLatin1StringView("owner_id")));
        if (!id.isEmpty()) owner = id;
    }
    const QJsonValue offer = post.value(QLatin1StringView("offer"));
    const QJsonValue reason = offer.isObject() ? offer.toObject().value(QLatin1StringView("viewer_locked_reason")) : QJsonValue();
    // A missing offer, a missing key and a null reason all count as unlocked; a reason with
    // another value, even an empty string, locks.
    const bool locked = !(reason.isNull() || reason.isUndefined());
    const community_rules::BannerCtaTarget target = community_rules::bannerCtaTarget(link, owner, locked);
    switch (target.kind) {
    case Kind::none: return false;
    case Kind::gymPage: community_open::openGymPage(context, container, target.id); return true;
    case Kind::booking: showBookAppointmentSheet(context, container, target.id); return true;
    case Kind::promoSheet: {
        // Turns null if the context is destroyed during the sheet call, and the toast is then
        // skipped.
        QPointer<QWidget> guard(context);
        community_open::showPromoDetailSheet(context, container, post);
        if (target.checkoutHint && guard) showAppToast(guard, QStringLiteral("Tocca il codice per copiarlo e usarlo al checkout"));
        return true;
    }
    case Kind::eventSheet: community_open::showEventDetailSheet(context, container, post); return true;
    }
    return false;
}
