#pragma once
// The signed-in worker's own shifts (staff members and trainers), from
// today to six days on: the card "I miei turni" (today's shifts, then up to
// five later ones, each with its change request's status) and the compact
// strip of today's shifts for narrow dashboards. Both follow
// myUpcomingShiftsProvider and show nothing until it has a value. A tap on a
// shift opens the shift sheet, where the worker asks for a swap with a
// colleague or reports an absence, and withdraws a pending request. The
// links open the gym's shift planner ("/owner/shifts").
//
// Both are dashboard slots ("MyShiftsCard", "TodayShiftStrip") that this
// file registers with widgets/dashboard_slots.

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QPlainTextEdit;
class QVBoxLayout;

namespace my_shifts {

// "2026-03-05".
QString iso(const QDate& day);
// "[assignee · ]start–end[ (+1)][ · label][ · gym]".
QString window(const QJsonObject& shift);
// The status badge of the shift's change request: amber "In attesa", green
// "Approvata", rose "Rifiutata" (translated); none for no request or
// another status.
struct RequestBadge {
    QColor color;
    QString label;
};
std::optional<RequestBadge> requestBadge(const QJsonObject& shift);
// "Lun 3/2" / "Mon 3/2"; a text that is not a date as it came.
QString dayLabel(const QString& date);
// "Lunedì 3/2" / "Monday 3/2"; a text that is not a date as it came.
QString dateLabel(const QString& date);
// The shift's day is today or later (a missing or unreadable date is not).
bool isUpcoming(const QJsonObject& shift, const QDate& today);
// The colleagues who may take the shift: all of them without the shift's
// "gym_owner_id", else those whose "gym_ids" is no list or holds it.
QList<QJsonObject> partners(const QJsonObject& shift, const QList<QJsonObject>& colleagues);
// The quoted "detail" text found in an error's text form, else
// "Operazione non riuscita. Riprova." (translated).
QString friendlyError(const QString& errorText);

// What the card shows of a reply: today's shifts and up to five later ones.
struct CardShifts {
    QList<QJsonObject> today;
    QList<QJsonObject> later;
    QList<QJsonObject> colleagues;
    bool canManage = false;
    bool inTeam = false;
    bool shown = false;  // any shift, or one of the two flags
};
CardShifts cardShifts(const QJsonObject& reply, const QDate& today);

}  // namespace my_shifts

class MyShiftsCard : public QWidget {
    Q_OBJECT
public:
    explicit MyShiftsCard(core::ProviderContainer& container, double bottomGap = 0, QWidget* parent = nullptr);
    // The reply shown now (none while there is none).
    std::optional<QJsonObject> shownReply() const { return m_reply; }

private:
    void rebuild();

    core::ProviderContainer& m_container;
    double m_bottomGap;
    std::optional<QJsonObject> m_reply;
    QVBoxLayout* m_column = nullptr;
};

class TodayShiftStrip : public QWidget {
    Q_OBJECT
public:
    explicit TodayShiftStrip(core::ProviderContainer& container, QWidget* parent = nullptr);
    std::optional<QJsonObject> shownReply() const { return m_reply; }

private:
    void rebuild();

    core::ProviderContainer& m_container;
    std::optional<QJsonObject> m_reply;
    QVBoxLayout* m_column = nullptr;
};

class MyShiftSheet : public QWidget {
    Q_OBJECT
public:
    MyShiftSheet(core::ProviderContainer& container, QJsonObject shift, QList<QJsonObject> colleagues, QWidget* parent = nullptr);

    std::optional<QString> mode() const { return m_mode; }
    std::optional<QString> partnerId() const { return m_partnerId; }
    bool busy() const { return m_busy; }
    QString message() const;

    void setMode(std::optional<QString> mode);
    void choosePartner(const QString& id);
    QCoro::Task<void> _send();
    QCoro::Task<void> _withdraw();

private:
    void rebuild();
    QWidget* _buildActions();
    QWidget* _buildForm();
    QWidget* _statusBox(const my_shifts::RequestBadge& badge, bool withdrawable);
    void closeSheet();

    core::ProviderContainer& m_container;
    QJsonObject m_shift;
    QList<QJsonObject> m_colleagues;
    std::optional<QString> m_mode;
    std::optional<QString> m_partnerId;
    QString m_typed;  // kept across redraws and when the form is left
    bool m_busy = false;
    QPlainTextEdit* m_message = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// Opens the sheet of one of the user's own shifts; ends when it closes.
QCoro::Task<void> showMyShiftSheet(QWidget* context, core::ProviderContainer& container, QList<QJsonObject> colleagues,
                                   QJsonObject shift);
// Pushes the shift planner page.
void openShiftPlanner();
