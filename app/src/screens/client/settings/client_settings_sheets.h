#pragma once
// The sheets the client's settings open: the privacy sheet (who may write,
// the data export, the erasure, the legal pages), the profile editor
// (username and bio), the medical certificate, and the row groups of the
// subscriptions page.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

class QJsonObject;
class QWidget;
namespace core {
class ProviderContainer;
}

// The privacy sheet; completes when it closes.
QCoro::Task<void> showClientPrivacySheet(QWidget* context, core::ProviderContainer& container);
// The name the data export proposes for a local day: "movara-fit-export-YYYY-MM-DD.json".
QString privacyExportFileName(const QDate& localDay);
// The export object as the file holds it: JSON indented by two spaces.
QByteArray privacyExportBytes(const QJsonObject& exported);

// The profile editor (username and bio); opened by the identity card and the "Bio" row.
void showClientProfileEditor(QWidget* context, core::ProviderContainer& container);
// The medical certificate.
void showCertificateSheet(QWidget* context, core::ProviderContainer& container);

// The subscriptions page's row groups.
QWidget* gymSubscriptionRows(core::ProviderContainer& container);
QWidget* trainerSubscriptionRows(core::ProviderContainer& container);
QWidget* receiptRows(core::ProviderContainer& container);
