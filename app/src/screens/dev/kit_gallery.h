#pragma once
// The developers' gallery of the UI kit: every control in its states, on
// one scrolling page. Reachable at "/dev/kit" while the developer tools
// are on (devToolsEnabled).

#include <QWidget>

namespace core {
class ProviderContainer;
}

class KitGallery : public QWidget {
    Q_OBJECT
public:
    // With a container (a signed-in owner), the gym editors open on that owner's gym.
    explicit KitGallery(QWidget* parent = nullptr, core::ProviderContainer* container = nullptr);
};

// Whether the gallery's route exists in this build.
bool kitGalleryRouteEnabled();
