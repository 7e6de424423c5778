#pragma once
// The dashboard's panel "La tua palestra" for a gym member: open now (and
// until when) or when it opens next, computed from the gym's weekly hours,
// and for a client who may book courses the next two bookable lessons of
// the coming days with the booking state and the free places.

#include "core/provider.h"
#include "core/wall_clock.h"
#include "models/client_profile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace core {
class ProviderContainer;
}
class HomePanelHost;

// The lessons of today to six days later (GET "/api/client/gym/course-lessons"); 300 s staleness.
extern const core::FutureProvider<QList<QJsonObject>> homeGymLessonsProvider;

struct HomeGymStatus {
    QString text;
    bool open = false;
    bool operator==(const HomeGymStatus&) const = default;
};

// Open or closed at `now` from the week's hours (Monday first); none
// without a full week.
std::optional<HomeGymStatus> gymStatusNow(const std::optional<GymWeek>& hours,
                                          const QDateTime& now = core::currentDateTime());
// The two earliest lessons not marked "bookable": false, by date and start.
QList<QJsonObject> upcomingLessons(const QList<QJsonObject>& lessons);
// "oggi", "domani" or the weekday name of a "YYYY-MM-DD" date; empty when unreadable.
QString homeGymDayLabel(const QString& date, const QDate& today = core::currentDate());
// The state text of a lesson ("Prenotato", "3 posti" …), empty for none.
QString homeLessonStateText(const QJsonObject& lesson);

class HomeGymPanel : public QWidget {
    Q_OBJECT
public:
    HomeGymPanel(core::ProviderContainer& container, ClientProfile profile, QWidget* parent = nullptr);
    // A new bundle in place; false when it changes whether the gym's courses
    // can be booked (the panel then watches other data: build a new one).
    bool setProfile(const ClientProfile& profile);

private:
    void rebuild();
    void openCourses();
    void openGym();
    core::ProviderContainer& m_container;
    ClientProfile m_profile;
    HomePanelHost* m_host;
};
