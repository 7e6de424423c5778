#pragma once
// The nutritionist's console: the professional frame around four branches
//   0 "Clienti"    "/nutritionist"
//   1 "Agenda"     "/nutritionist/schedule"
//   2 "Community"  "/nutritionist/community"
//   3 "Profilo"    "/nutritionist/profile"
// with a 240 px sidebar above 1024 logical px (the destinations, the quick
// conversations, "Richieste", notifications and messages with their unread
// counts, the AI coach, "Esci" and the account card) and a floating bar with
// round icons at 1024 and below. The account card's settings button opens
// the nutritionist's settings. After the first frame the practice bundle and
// the community's pinned showcase start loading. Back
// requests (the mouse's back button, Alt+Left) go to "Clienti" and there ask
// "Chiudi app?".
//
// Also here: NutritionistProfileScreen, the "Profilo" page. Its gear,
// "Modifica profilo" and the account card open the settings
// (openNutritionistSettings, nutritionist_settings_screen).

#include "screens/profiles/pro_profile_view.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace core {
class ProviderContainer;
class StatefulNavigationShell;
}
class BackRequestHandler;
class ProShellFrame;
class QLabel;
class QVBoxLayout;
struct User;

class NutritionistHomeScreen : public QWidget {
    Q_OBJECT
public:
    NutritionistHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container, QWidget* parent = nullptr);
    ~NutritionistHomeScreen() override;

    ProShellFrame* frame() const { return m_frame; }
    BackRequestHandler* backHandler() const { return m_back; }
    // Shows the branch (its first page when it is the current one).
    void goTo(int index);

private:
    ProShellFrame* m_frame;
    BackRequestHandler* m_back;
};

// What the profile page shows of the nutritionist, from the practice bundle
// and the signed-in user.
struct NutritionistProfileData {
    QString name;                    // the bundle's "name" trimmed, else the username
    std::optional<QString> bio;      // the bundle's "bio" when it is a text
    std::optional<QString> picture;  // the picture's address to load, none without one

    static NutritionistProfileData from(const QJsonObject& bundle, const std::optional<User>& user);
};

// "Profilo": the avatar, the name, "Nutrizionista", the bio, and the gear
// and "Modifica profilo" that open the settings. Shift+R reloads the bundle;
// so does the program's return to the foreground.
class NutritionistProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit NutritionistProfileScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    const NutritionistProfileData& shown() const { return m_data; }

private:
    void rebuild();
    // What the view shows now (m_data made again from the bundle and the user).
    ProProfileView::Fields fieldsNow();

    core::ProviderContainer& m_container;
    QJsonObject m_bundle;
    NutritionistProfileData m_data;
    ProProfileView* m_view = nullptr;
};
