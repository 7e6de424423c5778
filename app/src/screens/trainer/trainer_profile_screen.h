#pragma once
// The trainer console's "Profilo" tab: the trainer's public face
// (ProProfileView) from the signed-in user and the trainer's data (name,
// bio, picture), read again on a pull and when the app comes back. The
// gear and "Modifica profilo" open the trainer's settings.

#include <QWidget>

namespace core {
class ProviderContainer;
}
class ProProfileView;

class TrainerProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit TrainerProfileScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ProProfileView* view() const { return m_view; }

private:
    void rebuild();

    core::ProviderContainer& m_container;
    ProProfileView* m_view = nullptr;
};
