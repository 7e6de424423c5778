#pragma once
// One space as a member meets it, opened from a card of the spaces screen:
// the header with the viewer's access, and three tabs: "Prenota" (the turns
// of a day among the coming seven), "Corsi" (the week's lessons held there)
// and "Piani" (the plans that include it). A prototype: booking, enrolling
// and choosing a plan only say what would happen. Everything is taken when
// the page opens; later loads of the screen do not reach it.

#include "screens/owner/spaces/facility_places.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class ProfileTabStrip;
class QStackedWidget;
class QVBoxLayout;

// The turns of the space on a day; throws when they cannot be had.
using FacilitySlotSource = std::function<QCoro::Task<QList<QJsonObject>>(QDate day)>;

class FacilityPlacePage : public QWidget {
    Q_OBJECT
public:
    FacilityPlacePage(QJsonObject space, QString gymName, QList<QJsonObject> plans, QList<QJsonObject> lessons,
                      facility_places::Access access, FacilitySlotSource slots, QWidget* parent = nullptr);
    ~FacilityPlacePage() override;

    QDate day() const { return m_day.date(); }
    int tab() const;
    void setTab(int index);
    // A day chip's tap: that day's turns.
    void chooseDay(const QDate& day);
    // What the booking tab shows now: "loading", "error", "empty" or "slots".
    QString slotsState() const { return m_slotsState; }

Q_SIGNALS:
    void slotsShown();

private:
    QWidget* buildBook();
    QWidget* buildCourses();
    QWidget* buildPlans();
    void rebuildBook();
    QCoro::Task<void> loadSlots(quint64 generation, QDate day);
    void showSlots(const QList<QJsonObject>& slots);
    void setSlotsState(const QString& state);

    QJsonObject m_space;
    QString m_gymName;
    QList<QJsonObject> m_plans;
    QList<QJsonObject> m_lessons;
    facility_places::Access m_access;
    FacilitySlotSource m_slotSource;
    QDateTime m_day;
    quint64 m_slotsGeneration = 0;
    QString m_slotsState;

    ProfileTabStrip* m_tabStrip = nullptr;
    QStackedWidget* m_views = nullptr;
    QVBoxLayout* m_bookColumn = nullptr;
    QWidget* m_slotsHost = nullptr;
};
