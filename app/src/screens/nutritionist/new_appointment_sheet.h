#pragma once
// The agenda's booking sheet: a client picked from the practice's clients
// (searchable by name and username), the day the agenda chose, a start time,
// one of four durations and consultation types, and optional notes. "Crea"
// (on only with a client and while nothing is being sent) posts
// "/api/nutritionist/book-appointment"; the agenda then reloads and the
// sheet closes with "Appuntamento creato!". A refusal says "Errore: " and
// the reason and keeps every value.

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
struct AvailabilityDaySlot;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace booking_rules {

// The day booked: the tapped day, else the agenda's anchor, or today when
// the anchor lies in the past.
QDate bookingDate(std::optional<QDate> tapped, const QDate& anchor, const QDate& today);
// The proposed start: the tapped minute rounded down to a quarter hour, else 10:00.
QTime proposedStart(std::optional<int> minuteOfDay);
// "Lunedì 2 Mar 2026".
QString dateLabel(const QDate& date);
// The same without the year: "Martedì 3 Mar".
QString dayMonthLabel(const QDate& date);
// "name", else "username", else the fallback.
QString clientName(const QJsonObject& client, const QString& fallback = QString());
// The clients whose name or username holds the query in any case (all for an empty one).
QList<QJsonObject> searchClients(const QList<QJsonObject>& clients, const QString& query);
// The four types: key and label.
const QList<std::pair<QString, QString>>& consultationTypes();
const QList<int>& durations();
// What the sheet says when a consultation falls outside the weekly hours the
// nutritionist receives in (`week`: day 0 is Monday; a day off, a start
// before its hours or an end after them): "Il sabato non ricevi: …" or "Fuori
// dalla tua disponibilità (lunedì 09:00–17:00): …". None inside them.
std::optional<QString> outsideAvailability(const QList<AvailabilityDaySlot>& week, const QDate& date, const QTime& start, int minutes);

}  // namespace booking_rules

class NewAppointmentSheet : public QWidget {
    Q_OBJECT
public:
    NewAppointmentSheet(core::ProviderContainer& container, QDate date, QTime start, QWidget* parent = nullptr);

    // After the server took the booking.
    std::function<void()> onBooked;

    const std::optional<QJsonObject>& client() const { return m_client; }
    QDate date() const { return m_date; }
    QTime start() const { return m_start; }
    int duration() const { return m_duration; }
    const QString& type() const { return m_type; }
    bool isSaving() const { return m_saving; }
    AppActionButton* createButton() const { return m_create; }
    QPlainTextEdit* notesField() const { return m_notes; }
    const QList<QJsonObject>& clients() const { return m_clients; }

    void setClient(const QJsonObject& client);
    void setStart(const QTime& start);
    void setDuration(int minutes);
    void setType(const QString& key);
    QCoro::Task<void> pickClient();
    QCoro::Task<void> book();

private:
    QCoro::Task<void> pickStart();
    QCoro::Task<void> loadAvailability();
    void rebuild();

    core::ProviderContainer& m_container;
    QDate m_date;
    QTime m_start;
    int m_duration = 60;
    QString m_type = QStringLiteral("consultation");
    std::optional<QJsonObject> m_client;
    bool m_saving = false;
    QList<QJsonObject> m_clients;
    std::optional<QList<AvailabilityDaySlot>> m_week;  // the weekly hours, once read
    AppActionButton* m_create = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QVBoxLayout* m_fields = nullptr;
};

// Opens the sheet (three quarters of the window high) over context; after a
// booking it closes and context says "Appuntamento creato!".
QCoro::Task<void> showNewAppointmentSheet(QWidget* context, core::ProviderContainer& container, QDate date, QTime start);
