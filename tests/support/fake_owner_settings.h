#pragma once
// The owner's payment and fiscal settings in the fake backend, kept per gym
// for the life of the backend: the settings bundle reflects every saved gym
// setting ("payment_mode", the fiscal keys, the channels and who pays the
// service fee), the card-payments account (Milano connected with a test-mode
// reader "Reception"; Torino "pending" with nine missing requirements, no
// terminal location, an ASD in manual payment mode), onboarding with an
// https link, the dashboard link, disconnection (a pending account is closed
// too: "stripe_account_deleted"), the four maintenance runs, the terminal
// location and readers, the trainers' commission rates, the fiscal provider
// (keys "fiscal_provider", "fiscal_rt_matricola", "available_providers",
// the masked printer), the AdE summary and push, and the fiscal export as a
// real .xlsx workbook of the period's payments.

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

namespace fake {

class FakeGym;

void addOwnerSettingsRoutes(FakeGym& gym);

// The gym settings the owner saved in this run (the keys as posted:
// "gym_name", "bio", "gym_address", "opening_hours", "gym_logo" …); empty
// before any save.
QJsonObject ownerSavedGymSettings(const FakeGym& gym, const QString& gymId);

// The gym prints its receipts on this computer's fiscal printer
// ("local_app" at ip, model "epson_fp90" / "custom_q3x" / "rch_printf"), as
// if its owner had saved it; false before addOwnerSettingsRoutes.
bool setGymFiscalPrinter(FakeGym& gym, const QString& gymId, const QString& ip, const QString& model, const QString& serial);

// The workbook the export of gym `gymId` for from..to answers (the same bytes
// the route serves on that day), for tests that compare the saved file.
QByteArray ownerFiscalExportBytes(FakeGym& gym, const QString& gymId, const QDate& from, const QDate& to);

}  // namespace fake
