#pragma once
// The developers' gallery of the UI kit: every control in its states, on
// one scrolling page. Reachable at "/dev/kit" in debug builds only.

#include <QWidget>

class KitGallery : public QWidget {
    Q_OBJECT
public:
    explicit KitGallery(QWidget* parent = nullptr);
};

// Whether the gallery's route exists in this build.
bool kitGalleryRouteEnabled();
