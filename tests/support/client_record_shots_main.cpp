// Screenshots of the client record sheet as the demo owner and the demo desk
// see it (their consoles have no client list yet), signed in against the
// demo backend, in both looks, in a window of the given size:
//   movara-record-shots <out-dir> <width>x<height>
// For each role: the record at the top, further down and at its end, and in
// the dark look the personal-data editor, the sports-body card sheet, the
// pack sale, the waiver with its signatures, the temporary password and the
// removal dialog; the member's payments with their receipts (one printed
// whose answer was lost: "Scontrino: esito sconosciuto", its menu with
// "Riconferma scontrino" and the settling sheet). Run under a virtual X display by scripts/screenshot-client-record.

#include "app_binding.h"
#include "config/api_config.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "support/fake_backend.h"
#include "support/fake_fiscal_printers.h"
#include "services/local_printer_service.h"
#include "services/rt_printer_drivers.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/desk/payments_detail_sheet.h"
#include "support/session_harness.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/client_record_kit.h"
#include "widgets/client_record/client_record_packs.h"
#include "widgets/overlay_route.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QScrollArea>
#include <QTest>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using testsupport::shotsSave;

// The whole subtree of the window is searched, since sheets and menus opened over the page are
// descendants too. Hidden widgets of the same name are passed over, and the answer is null when
// nothing visible matches, so callers poll with it or test it.
template <typename T>
T* recordShotsFind(QWidget& window, const QString& name) {
    for (T* w : window.findChildren<T*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

// Null until the record sheet is on screen; a sheet covered by another one still counts as visible
// and is found.
ClientFullDetailsSheet* recordShotsSheet(QWidget& window) { return recordShotsFind<ClientFullDetailsSheet>(window, QStringLiteral("clientFullDetailsSheet")); }

// Closes the topmost presentation that holds a widget of that name.
void recordShotsClose(QWidget& window, const QString& name) {
    // Any widget inside a presentation will do as its handle: "reconfirmNumber" is a field,
    // "anagraficaEditSheet" the sheet itself. A name that isn't found closes nothing.
    if (QWidget* w = recordShotsFind<QWidget>(window, name)) OverlayRoute::pop(w);
    // Waited whether or not something was closed, before the next step looks at the window.
    testsupport::shotsWait(400);
}

// The share, 0 to 1, is taken of the scroll range, not of the content's height: with a maximum of
// 1001, 0.3 gives 300. A record that fits its viewport has maximum 0 and stays at the top.
void recordShotsScroll(ClientFullDetailsSheet* sheet, double share) {
    QScrollBar* bar = sheet->scrollArea()->verticalScrollBar();
    bar->setValue(int(bar->maximum() * share));
}

}  // namespace

// Ends with 2 for unusable arguments, with 1 when the backend, the printer, a sign-in or the
// record sheet fails to come up, and with 0 after both roles. One backend and one printer serve
// the whole run, and the demo data is loaded just once.
int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    const std::optional<testsupport::ShotsArgs> args = testsupport::shotsArgs(argc, argv);
    if (!args) return 2;
    const QString out = args->out;
    const QString tag = args->tag;

    fake::FakeBackend backend;
    if (!backend.listen()) return 1;
    ApiConfig::setBaseUrl(backend.baseUrl());
    backend.loadDemoData();
    // The demo gym's printer, which prints and then loses its answer once.
    QFile::remove(UnconfirmedFiscalReceipts::defaultPath());
    fake::FakeFiscalPrinter epson{fake::FiscalPrinterKind::epson};
    // The printer gets a loopback address of its own; its port is read after listen() and handed
    // to the driver for this model.
    if (!epson.listen(QHostAddress(QStringLiteral("127.0.0.40")))) return 1;
    rt_printer::setPort(epson.model(), epson.port());
    // Set once for the run. The only print action below is the desk's in the dark look, so that
    // receipt is the one that meets the fault.
    epson.setFault(fake::PrinterFault::printedThenLost);

    // The role goes into the file names and also decides below who takes the fiscal steps, so
    // renaming "staff" here would silently skip those pictures.
    const struct {
        const char* role;
        const char* username;
        const char* clientId;
    } roles[] = {{"owner", "demo.owner", "m-102"}, {"staff", "demo.staff", "m-110"}};
    for (const auto& r : roles) {
        // One session per role, shared by both looks and gone before the next role signs in.
        testsupport::SessionHarness session(backend);
        session.settled();
        if (!session.signIn(QString::fromLatin1(r.username))) return 1;
        // Dark has to come first: its pass prints the receipt, and the light pass shows the
        // outcome it left behind without printing again.
        for (const bool light : {false, true}) {
            ClientColors::setLight(light);
            AppTheme::apply(app);
            // For the owner in the dark look this gives <out>/record-owner-dark-<tag>, to which
            // each picture adds its ending, such as "-top.png".
            const QString base = out + QStringLiteral("/record-") + QLatin1String(r.role) + (light ? QStringLiteral("-light-") : QStringLiteral("-dark-")) + tag;
            // A new window for each look, built after the colours were switched; it takes its page
            // along when the pass ends.
            QWidget window;
            window.resize(args->size);
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            auto* page = new QWidget(&window);
            page->setAutoFillBackground(true);
            column->addWidget(page);
            window.show();
            testsupport::shotsWait(200);
            showClientFullDetailsSheet(&window, session.container(), QString::fromLatin1(r.clientId));
            // The sheet is looked up again on every poll, as it may not exist yet when polling
            // starts.
            testsupport::waitUntil([&] {
                ClientFullDetailsSheet* s = recordShotsSheet(window);
                return s && s->state() == ClientFullDetailsSheet::State::loaded;
            });
            // This pointer is used until the end of the pass, so the steps in between may close
            // what lies over the record but not the record itself.
            ClientFullDetailsSheet* sheet = recordShotsSheet(window);
            if (!sheet) return 1;
            // The packs section has a loading state of its own, apart from the record's, and the
            // top picture needs both finished.
            testsupport::waitUntil([&] {
                auto* packs = recordShotsFind<RecordPtPacksSection>(window, QStringLiteral("recordPtPacks"));
                return packs && !packs->loading();
            });
            shotsSave(window, base + QStringLiteral("-top.png"));
            // The member's payments, as the desk sees them.
            sheet->_openPayments();
            testsupport::waitUntil([&] {
                auto* list = recordShotsFind<PaymentsDetailSheet>(window, QStringLiteral("paymentsDetailSheet"));
                return list && !list->loading();
            });
            if (auto* list = recordShotsFind<PaymentsDetailSheet>(window, QStringLiteral("paymentsDetailSheet"))) {
                testsupport::shotsWait(300);
                shotsSave(window, base + QStringLiteral("-payments.png"));
                QString waiting;
                // There is no break, so the last waiting entry wins; with none, the id stays empty
                // and the fiscal steps are skipped.
                for (const payments_detail::Entry& e : list->entries())
                    if (e.data.value(QStringLiteral("fiscal_status")) == QLatin1String("pending_local")) waiting = e.id;
                if (!waiting.isEmpty() && QString::fromLatin1(r.role) == QLatin1String("staff")) {
                    if (!light) list->runAction(waiting, QStringLiteral("print_fiscal"));
                    testsupport::waitUntil([&] { return !list->rowBusy(waiting); });
                    testsupport::shotsWait(3500);  // the toast goes
                    shotsSave(window, base + QStringLiteral("-payments-unknown.png"));
                    PaymentsListView* view = list->listView();
                    const int row = view->paymentsModel()->rowOf(waiting);
                    // A negative row means the entry isn't in the list: the menu picture is left
                    // out, but the reconfirm step still runs, as it goes by id.
                    if (row >= 0) {
                        // Scrolled first, so that the menu zone asked for below is that of a row
                        // on screen.
                        view->scrollTo(view->paymentsModel()->index(row));
                        testsupport::shotsWait(200);
                        list->openMenu(waiting, view->zoneRect(row, PaymentsListView::Zone::menu));
                        testsupport::shotsWait(400);
                        shotsSave(window, base + QStringLiteral("-payments-menu.png"));
                        // Closed from the menu itself (the window of a virtual display may have no focus).
                        QWidget* menu = recordShotsFind<QWidget>(window, QStringLiteral("appMenu"));
                        QTest::keyClick(menu ? menu : &window, Qt::Key_Escape);
                        testsupport::shotsWait(300);
                    }
                    // The sheet is opened, pictured and popped without entering a number, so
                    // nothing is reconfirmed here.
                    list->runAction(waiting, QStringLiteral("reconfirm_fiscal"));
                    testsupport::waitUntil([&] { return recordShotsFind<QWidget>(window, QStringLiteral("reconfirmNumber")) != nullptr; });
                    testsupport::shotsWait(300);
                    shotsSave(window, base + QStringLiteral("-reconfirm.png"));
                    recordShotsClose(window, QStringLiteral("reconfirmNumber"));
                }
                // The payments lie over the record and must go before the record is scrolled and
                // pictured.
                recordShotsClose(window, QStringLiteral("paymentsDetailSheet"));
            }
            for (const double share : {0.3, 0.6, 1.0}) {
                recordShotsScroll(sheet, share);
                // int() cuts off: 0.3 gives "-at30" and 1.0 "-at100", while a share of 0.29 would
                // come out as "-at28".
                shotsSave(window, base + QStringLiteral("-at%1.png").arg(int(share * 100)));
            }
            if (!light) {
                recordShotsScroll(sheet, 0);
                sheet->_openAnagraficaEditSheet();
                shotsSave(window, base + QStringLiteral("-anagrafica.png"));
                recordShotsClose(window, QStringLiteral("anagraficaEditSheet"));
                // Optional: a record without this action on screen gets no card picture.
                if (auto* emitAction = recordShotsFind<record_kit::HeaderAction>(window, QStringLiteral("tessereEmit"))) {
                    emitAction->activate();
                    testsupport::waitUntil([&] { return recordShotsFind<QWidget>(window, QStringLiteral("tesseraSubmit")) != nullptr; });
                    shotsSave(window, base + QStringLiteral("-tessera.png"));
                    recordShotsClose(window, QStringLiteral("emitTesseraSheet"));
                }
                if (auto* packs = recordShotsFind<RecordPtPacksSection>(window, QStringLiteral("recordPtPacks"))) {
                    packs->_openSell();
                    testsupport::waitUntil([&] {
                        auto* s = recordShotsFind<SellPtPackSheet>(window, QStringLiteral("sellPtPackSheet"));
                        return s && !s->loading();
                    });
                    if (auto* s = recordShotsFind<SellPtPackSheet>(window, QStringLiteral("sellPtPackSheet"))) {
                        // The tiles share one object name, so the pack is told by its property;
                        // the first match is clicked and the search ends.
                        for (QWidget* tile : s->findChildren<QWidget*>(QStringLiteral("ptSalePackTile")))
                            if (tile->property("packId").toString() == QLatin1String("pk-10")) {
                                QTest::mouseClick(tile, Qt::LeftButton);
                                break;
                            }
                        testsupport::shotsWait(300);
                    }
                    shotsSave(window, base + QStringLiteral("-sale.png"));
                    recordShotsClose(window, QStringLiteral("sellPtPackSheet"));
                }
                if (auto* waiver = recordShotsFind<QWidget>(window, QStringLiteral("recordWaiver"))) {
                    // The section's shell is activated to open the waiver, and the signature
                    // widget tells that its content has arrived.
                    if (auto* shell = waiver->findChild<record_kit::SectionShell*>()) {
                        shell->activate();
                        testsupport::waitUntil([&] { return recordShotsFind<QWidget>(window, QStringLiteral("waiverSignature")) != nullptr; });
                        shotsSave(window, base + QStringLiteral("-waiver.png"));
                        recordShotsClose(window, QStringLiteral("waiverDetailSheet"));
                    }
                }
                sheet->_resetClientPassword();
                testsupport::waitUntil([&] { return recordShotsFind<AppActionButton>(window, QString()) != nullptr; });
                testsupport::shotsWait(500);
                // "Conferma" of the question, then the new password.
                for (AppActionButton* b : window.findChildren<AppActionButton*>())
                    if (b->isVisible() && b->label() == QLatin1String("Conferma")) b->activate();
                // Reached only through the question before it: the button is matched by its
                // Italian label, so a changed wording there leaves the password unasked for.
                testsupport::waitUntil([&] { return recordShotsFind<QWidget>(window, QStringLiteral("tempPasswordText")) != nullptr; });
                shotsSave(window, base + QStringLiteral("-password.png"));
                recordShotsClose(window, QStringLiteral("tempPasswordText"));
                sheet->_confirmAndRemoveFromGym();
                testsupport::waitUntil([&] { return recordShotsFind<QWidget>(window, QStringLiteral("removeClientName")) != nullptr; });
                shotsSave(window, base + QStringLiteral("-remove.png"));
                // Popped without confirming, so the member is still there for the light look.
                recordShotsClose(window, QStringLiteral("removeClientName"));
            }
            recordShotsClose(window, QStringLiteral("clientFullDetailsSheet"));
        }
        // Back to the dark colours before the next role's session is built.
        ClientColors::setLight(false);
    }
    return 0;
}
