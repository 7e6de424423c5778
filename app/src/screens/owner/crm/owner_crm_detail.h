#pragma once
// The quick sheets a CRM client row opens: the member ("Cliente"), the day
// visitor ("Giornaliero") and the guest from another of the owner's gyms
// ("Ospite"), with the texts they show worked out here.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace crm_detail {

enum class Kind { member, dayVisitor, guest };
Kind kindOf(const QJsonObject& row);

struct Pill {
    QString text;
    QColor color;
};
// The member's status pill (by "pipeline_status", else by "days_inactive").
Pill memberPill(const QJsonObject& row);
// "05/03/2025" from an ISO date or date-time (local), "—" when unreadable.
QString visitDate(const QJsonValue& value);
// "03/07/1990" from exactly YYYY-MM-DD, else "—".
QString birthDate(const QJsonValue& value);
// "Patente n. AB123", the type alone, or empty without a type.
QString documentText(const QJsonObject& row);
// The day visitor's info lines (label, value), blanks and "—" left out.
QList<QPair<QString, QString>> dayVisitorLines(const QJsonObject& row);
// The guest's info lines.
QList<QPair<QString, QString>> guestLines(const QJsonObject& row);
QString guestGymName(const QJsonObject& row);
QString dayVisitorPill(const QJsonObject& row);
QString dayVisitorMessage(const QJsonObject& row);
// The registration wizard's prefill.
QJsonObject dayVisitorPrefill(const QJsonObject& row);

// The sheets' actions (the CRM screen's).
struct Actions {
    std::function<void(const QString& clientId)> openRecord;
    std::function<void(const QJsonObject& person)> openChat;
    std::function<void(const QString& phone, const QString& message)> openWhatsApp;
    std::function<void(const QJsonObject& prefill)> registerMember;
    // The owner's gym with this id, when it is one of theirs: its name.
    std::function<std::optional<QString>(const QString& gymId)> ownGymName;
    std::function<void(const QString& gymId)> switchToGym;
};

// Builds the sheet's body for a row; `close` closes the sheet.
QWidget* buildDetailSheet(const QJsonObject& row, const Actions& actions, std::function<void()> close);

}  // namespace crm_detail
