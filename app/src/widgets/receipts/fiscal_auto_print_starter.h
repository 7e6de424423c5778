#pragma once
// The automatic receipt printing of an owner's or a desk's session: the
// consoles' frame (screens/pro/pro_shell_frame) starts it when the console
// opens and keeps the object it answers while the console lives; what a
// finished print shows goes through reportFiscalAutoPrintEvent.
//
// By default the starter makes a FiscalAutoPrintService on the session's
// owner service and hosted database, for the active gym (else the account's
// first one). Tests install their own; an empty starter restores the default.

#include <QObject>
#include <functional>
#include <memory>

class QWidget;
struct FiscalAutoPrintEvent;
namespace core {
class ProviderContainer;
}

using FiscalAutoPrintStarter =
    std::function<std::unique_ptr<QObject>(core::ProviderContainer&, std::function<void(const FiscalAutoPrintEvent&)>)>;

void setFiscalAutoPrintStarter(FiscalAutoPrintStarter starter);
const FiscalAutoPrintStarter& fiscalAutoPrintStarter();

// What a finished automatic print shows over `where`: a success only in the
// log, a failure as the toast "Stampa scontrino fallita: …" (an unclear
// print: localPrintFailureText).
void reportFiscalAutoPrintEvent(QWidget* where, const FiscalAutoPrintEvent& event);
