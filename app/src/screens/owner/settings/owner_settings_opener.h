#pragma once
// Opens the owner's gym settings, at a section when given ("palestra",
// "fiscale", "payment_mode", "import" …): wider than 1024 px the settings
// window, else the page the section names (or the list of pages) pushed in
// place. The task ends when the settings are closed.

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QWidget;

QCoro::Task<void> openOwnerSettings(QWidget* context, core::ProviderContainer& container,
                                    std::optional<QString> section = std::nullopt);
