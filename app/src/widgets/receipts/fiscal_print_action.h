#pragma once
// The receipt actions of one payment row in the desk's lists: "Stampa
// scontrino" for a payment waiting for its fiscal receipt ("pending_local")
// and "Riconferma scontrino" for one this computer keeps an unclear or
// unregistered print of (LocalPrinterService). Running one reads the gym's
// printer from its fiscal configuration, prints (the status is read again
// first) or opens the settling sheet, and toasts the outcome over the view.
// One action per payment at a time, whichever list asked.
//
//   const QString action = fiscalPrintActionFor(row);   // "" when none
//   const std::optional<LocalPrintResult> r = co_await runFiscalPrintAction(this, owner, action, row);

#include "services/local_printer_service.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class OwnerService;
class QWidget;

// "print_fiscal", "reconfirm_fiscal" or empty.
QString fiscalPrintActionFor(const QJsonObject& payment);
// "Stampa scontrino" / "Riconferma scontrino".
QString fiscalPrintActionLabel(const QString& action);
// Whether an action of this payment runs now.
bool fiscalPrintActionBusy(const QString& paymentId);
// None when it did not run (busy, no printer configured, the view went away).
QCoro::Task<std::optional<LocalPrintResult>> runFiscalPrintAction(QWidget* over, std::shared_ptr<OwnerService> owner, QString action,
                                                                  QJsonObject payment);
