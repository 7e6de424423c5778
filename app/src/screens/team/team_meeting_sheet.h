#pragma once
// "Prenota incontro": the sheet in which the desk books a meeting between a
// professional of the team and a client on one of the professional's free
// slots. It lists the free start times of one day for one professional and
// meeting kind (GET /api/team/calendar/slots) and sends the choice (POST
// /api/team/calendar/book); the server decides what is free. A reply is
// applied only when it is the newest for the professional, kind and day on
// screen, and the client search (300 ms after the last key on the program
// clock) only applies its newest reply, so a slow answer for an earlier
// choice can never be booked. Its answer is true after a booking.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core

struct TeamMeetingInputs {
    QList<QJsonObject> members;  // the bookable professionals, not empty
    std::optional<QString> memberId;
    QDate date;
    std::optional<QString> startTime;  // "HH:MM"
};

class TeamMeetingSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSearchDebounceMs = 300;
    static constexpr int kMaxResults = 6;

    TeamMeetingSheet(core::ProviderContainer& container, TeamMeetingInputs inputs, std::function<void()> onBooked,
                     QWidget* parent = nullptr);
    ~TeamMeetingSheet() override;

    QString memberId() const { return m_memberId; }
    QString kind() const { return m_kind; }
    QDate date() const { return m_date; }
    int duration() const { return m_duration; }
    std::optional<QString> startTime() const { return m_startTime; }
    std::optional<QJsonObject> client() const { return m_client; }
    const QList<QJsonObject>& results() const { return m_results; }
    const QStringList& slotTimes() const { return m_slots; }
    bool hasAvailability() const { return m_hasAvailability; }
    bool loadingSlots() const { return m_loadingSlots; }
    bool searching() const { return m_searching; }
    bool submitting() const { return m_submitting; }
    QLineEdit* searchField() const { return m_search; }

    void chooseMember(const QString& id);
    void chooseKind(const QString& kind);
    void chooseDate(const QDate& date);
    void chooseDuration(int minutes);
    void chooseStart(const QString& startTime);
    void chooseClient(const QJsonObject& client);
    void dropClient();
    QCoro::Task<void> loadSlots();
    QCoro::Task<void> submit();
    QCoro::Task<void> pickDate();

private:
    void onSearchChanged(const QString& text);
    QCoro::Task<void> search(QString text);
    void rebuild();
    void rebuildClient();
    void rebuildSlots();
    void refit();

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_members;
    std::function<void()> m_onBooked;
    QString m_memberId;
    QString m_kind;
    QDate m_date;
    int m_duration = 60;
    std::optional<QString> m_startTime;
    std::optional<QJsonObject> m_client;
    QList<QJsonObject> m_results;
    QStringList m_slots;
    bool m_hasAvailability = true;
    bool m_loadingSlots = true;
    bool m_searching = false;
    bool m_submitting = false;
    quint64 m_slotsGeneration = 0;
    quint64 m_searchGeneration = 0;
    QString m_searchText;
    core::ClockTimer* m_debounce = nullptr;
    QVBoxLayout* m_top = nullptr;
    QVBoxLayout* m_clientBox = nullptr;
    QVBoxLayout* m_slotsBox = nullptr;
    QLineEdit* m_search = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QWidget* m_submit = nullptr;
};

// The sheet over context; true when a meeting was booked.
QCoro::Task<bool> showTeamMeetingSheet(QWidget* context, core::ProviderContainer& container, TeamMeetingInputs inputs);
