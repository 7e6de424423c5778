#pragma once
// The read-only sections of the client record sheet, each drawn with the
// section kit from one block of the full-details reply: payments,
// appointments, course lessons, subscriptions, medical data, body
// progress, programme, visits and consents. The flags a person opens
// (a history, the expanded card, "Mostra altri") are kept in the sheet's
// ViewFlags, so a reload of the record finds them as they were.
// A function answers nullptr when its section has nothing to show.

#include "widgets/client_record_kit.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace record_views {

// openList, when given: the "Pagamenti e scontrini" button (the member's list of payments).
QWidget* paymentsSection(const QJsonObject& payments, const record_kit::ViewFlags& flags, std::function<void()> openList = {});
QWidget* appointmentsSection(const QJsonObject& appointments, const record_kit::ViewFlags& flags);
QWidget* courseEnrollmentsSection(const QJsonObject& courses, const record_kit::ViewFlags& flags);
// onRenew: "Nuovo" / "Rinnova" for a gym manager (none: no header action).
QWidget* subscriptionsSection(const QList<QJsonObject>& subscriptions, std::function<void()> onRenew,
                              const record_kit::ViewFlags& flags);
// openFile: what the certificate's "File" link does with the full address.
QWidget* medicalSection(const QJsonObject& medical, bool certificateVisible, bool healthVisible, const QString& baseUrl,
                        std::function<void(const QString& address)> openFile);
QWidget* bodyProgressSection(const QJsonObject& bodyProgress, const record_kit::ViewFlags& flags);
QWidget* programSection(const QJsonObject& program);
QWidget* activitySection(const QJsonObject& visits, const QJsonObject& crm);
// migrationOrder: the imported consents' keys in the order the backend sent
// them (QJsonObject sorts them); keys it leaves out follow in key order.
QWidget* consentSection(const QJsonObject& consent, const QStringList& migrationOrder = {});

}  // namespace record_views
