#pragma once
// Carries out a banner's action link ("movarafit://gym/me", ".../offer/42/book",
// ".../event/self" …): the gym page, the booking flow with an offer, the
// promotion sheet (with "Tocca il codice per copiarlo e usarlo al checkout"
// for a checkout link of an offer the viewer may still use) or the event
// sheet. Answers false for a link it does not handle (none, another scheme,
// a gym link without a gym id): the caller then opens the promotion sheet.
// A bad link never throws.

#include <QJsonObject>
#include <QString>
#include <optional>

class QWidget;
namespace core {
class ProviderContainer;
}

bool routeBannerCta(QWidget* context, core::ProviderContainer& container, const std::optional<QJsonObject>& gym,
                    const QJsonObject& post, const std::optional<QString>& link);
