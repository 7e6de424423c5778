#pragma once
// The developer page of the settings: the reference pages ("Stile",
// "Icone", "Kit") and the tiles that try design changes on the running
// program (hue, font, surfaces and borders). Listed only where
// devToolsEnabled(): only when started with MOVARA_DEV_TOOLS=1.

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

class DevSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit DevSettingsPage(core::ProviderContainer& container, QWidget* parent = nullptr);

private:
    core::ProviderContainer& m_container;
};

// Pushes the developer page over the window (nothing when dev tools are off).
QCoro::Task<void> openDeveloperPage(QWidget* context, core::ProviderContainer& container);
