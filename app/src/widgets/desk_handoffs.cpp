/*
 * Keeps the installed renewal and receipt callbacks in two function-local statics, created on
 * first use and empty until set.
 */
#include "widgets/desk_handoffs.h"

namespace {

DeskRenewalOpener& deskRenewalSlot() {
    static DeskRenewalOpener opener;
    return opener;
}

DeskReceiptPrinter& deskReceiptSlot() {
    static DeskReceiptPrinter printer;
    return printer;
}

}  // namespace

void setDeskRenewalOpener(DeskRenewalOpener opener) { deskRenewalSlot() = std::move(opener); }
// Returns the slot itself, so a later set shows through a reference already held.
const DeskRenewalOpener& deskRenewalOpener() { return deskRenewalSlot(); }
void setDeskReceiptPrinter(DeskReceiptPrinter printer) { deskReceiptSlot() = std::move(printer); }
const DeskReceiptPrinter& deskReceiptPrinter() { return deskReceiptSlot(); }
