#pragma once
// Opens the owner's gym settings as a page over the console, at a section
// when given ("palestra", "fiscale", "payment_mode", "import" …); the task
// ends when the page is closed. Until the settings console registers
// "OwnerSettingsScreen" the page is its neutral view.

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QWidget;

QCoro::Task<void> openOwnerSettings(QWidget* context, core::ProviderContainer& container,
                                    std::optional<QString> section = std::nullopt);
