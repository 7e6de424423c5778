#pragma once
// The view keys the guided tours point at: one registry shared by every
// page. A key is a name ("homeTourStreak", "home-panel-week", …). The page
// that owns a view tags it with its key; a tour asks for the view by key
// and gets it only while it is mounted (alive and shown in a visible
// window). A console that brings its own tour declares its keys here from
// its own files; the tour code never changes for it.
//
// Views that carry their key as their object name, as the "homeTourKey"
// property or in the "homeTourKeys" list are found too, so pages can mark
// a view before it is tagged.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace view_keys {

// The client home (dashboard cards and tiles, the two navigations).
inline const QString homeTourStreak = QStringLiteral("homeTourStreak");
inline const QString homeTourWorkout = QStringLiteral("homeTourWorkout");
inline const QString homeTourMetrics = QStringLiteral("homeTourMetrics");
inline const QString homeTourPhoto = QStringLiteral("homeTourPhoto");
inline const QString clientNavTourDesktop = QStringLiteral("clientNavTourKeyDesktop");
inline const QString clientNavTourMobile = QStringLiteral("clientNavTourKeyMobile");
// The home panels.
inline const QString homePanelWeek = QStringLiteral("home-panel-week");
inline const QString homePanelDiet = QStringLiteral("home-panel-diet");
inline const QString homePanelGym = QStringLiteral("home-panel-gym");
inline const QString homePanelVeyla = QStringLiteral("home-panel-veyla");

}  // namespace view_keys

class ViewKeys {
public:
    // Adds a key to the registry with the area that owns it ("client-home", "owner-crm", …).
    static void declare(const QString& key, const QString& area);
    static bool isDeclared(const QString& key);
    // The keys of an area (all areas when empty), in declaration order.
    static QStringList declared(const QString& area = {});

    // Puts a key on a view (a view may carry several; a key may sit on several views).
    static void tag(QWidget* view, const QString& key);
    static void untag(QWidget* view, const QString& key);

    // The first mounted view carrying the key, or nullptr.
    static QWidget* find(const QString& key);
    static bool isMounted(const QString& key) { return find(key) != nullptr; }
    // Alive and shown: the view and every parent visible, in a visible window.
    static bool isMountedView(const QWidget* view);
};
