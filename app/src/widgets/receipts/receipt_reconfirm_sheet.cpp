/*
 * Shows the panel that settles a fiscal receipt whose printing or registration was left open, and
 * returns what came of it. rebuild draws the panel from the entry the printer service keeps for
 * the payment, plus the panel's own m_busy, m_message and m_check. verify asks for the last
 * receipt on the printer, while confirmNumber and reprint both hand their step to settle, which
 * closes the panel on success or shows the failure. m_busy lets one step run at a time.
 * showReceiptReconfirmSheet puts the panel in a sheet and carries its last result out.
 */
#include "widgets/receipts/receipt_reconfirm_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/receipts/fiscal_receipt_block.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QLabel* reconfirmText(const QString& text, double size, int weight, const QColor& color, const QString& name = {}) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, color));
    label->setWordWrap(true);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

// The default branch treats the remaining states as printed with a number, for example "Stampato
// (N. 0012-0007), non registrato".
QString reconfirmHeadline(const std::optional<UnconfirmedFiscalReceipts::Entry>& kept) {
    if (!kept) return QStringLiteral("Nessuna stampa in sospeso");
    switch (kept->state) {
    case LocalReceiptState::unknown: return QStringLiteral("Esito sconosciuto");
    case LocalReceiptState::printedNoNumber: return QStringLiteral("Stampato, numero non letto");
    default: return QStringLiteral("Stampato (N. ") + kept->receiptNumber + QStringLiteral("), non registrato");
    }
}

QColor reconfirmColor(const std::optional<UnconfirmedFiscalReceipts::Entry>& kept) {
    if (kept && kept->state == LocalReceiptState::unknown) return QColor(0xB4, 0x53, 0x09);  // amber
    return QColor(0x25, 0x63, 0xEB);                                                          // blue
}

}  // namespace

ReceiptReconfirmPanel::ReceiptReconfirmPanel(std::shared_ptr<LocalPrinterService> printer, LocalPrintRequest request, QWidget* parent)
    : QWidget(parent), m_printer(std::move(printer)), m_request(std::move(request)) {
    setObjectName(QStringLiteral("receiptReconfirm"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(px(20), px(18), px(20), px(18));
    m_column->setSpacing(px(10));
    m_number = formField(QStringLiteral("es. 0012-0007"), QString(), FormFieldLook{.radius = 10});
    m_number->setObjectName(QStringLiteral("reconfirmNumber"));
    // The field is created once and belongs to the panel, not to a layout, so the typed text
    // survives each rebuild. It must exist before the first rebuild, which places it.
    m_number->setParent(this);
    rebuild();
}

void ReceiptReconfirmPanel::rebuild() {
    // Everything but the number field (kept with its text) is built again.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // deleteLater is needed because verify and settle can call rebuild from within a button's
        // click, and that button must not vanish under its own handler.
        if (QWidget* w = item->widget(); w && w != m_number) w->deleteLater();
        // The row with the number field is a nested layout. Its widgets are children of the panel,
        // so deleting the layout alone would leave the old "Conferma numero" button behind. One
        // level of nesting is handled; a deeper one would need its own loop.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget(); w && w != m_number) w->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    m_number->setParent(this);
    QPointer<ReceiptReconfirmPanel> self(this);
    // Read again at each rebuild, so a state changed by a check or a failed step shows at once.
    const std::optional<UnconfirmedFiscalReceipts::Entry> kept = m_printer->kept(m_request.paymentId);
    m_column->addWidget(reconfirmText(QStringLiteral("Riconferma scontrino"), 17, 800, ClientColors::textPrimary(), QStringLiteral("reconfirmTitle")));
    const QString description = m_request.paymentRow.value(QLatin1String("description")).toString();
    const QJsonValue amount = m_request.paymentRow.value(QLatin1String("amount"));
    // An amount that is missing or not a number leaves cents empty: the price is then left out
    // here and the comparison with the printer's last receipt is skipped.
    const std::optional<qint64> cents = amount.isDouble() ? money::centsFromEuros(amount.toDouble()) : std::nullopt;
    QString what = description.trimmed().isEmpty() ? QStringLiteral("Pagamento") : description;
    if (cents) what += QStringLiteral(" · ") + number_text::price(*cents).replace(QLatin1Char(' '), QChar(0x00A0));
    m_column->addWidget(reconfirmText(what, 13, 500, ClientColors::textSecondary(), QStringLiteral("reconfirmPayment")));

    const QColor tone = reconfirmColor(kept);
    auto* state = new TintedBox({.fill = [&] { QColor c = tone; c.setAlphaF(0.10); return c; }(),
                                 .border = [&] { QColor c = tone; c.setAlphaF(0.35); return c; }(),
                                 .borderWidth = 1,
                                 .radius = 10});
    state->setObjectName(QStringLiteral("reconfirmState"));
    auto* sl = new QVBoxLayout(state);
    sl->setContentsMargins(px(12), px(10), px(12), px(10));
    sl->setSpacing(px(4));
    sl->addWidget(reconfirmText(reconfirmHeadline(kept), 14, 800, tone, QStringLiteral("reconfirmHeadline")));
    if (kept) {
        // The headline already names the state: the text says the rest.
        QString text = localReceiptStateText(kept->state);
        // Drops the repeated beginning: with the headline "Esito sconosciuto", a text "Esito
        // sconosciuto: controlla" becomes "controlla" and then "Controlla". The cut can leave
        // nothing, hence the test before text[0] is touched and the fallback sentence after it.
        const QString lead = reconfirmHeadline(kept) + QStringLiteral(": ");
        if (text.startsWith(lead)) text = text.mid(lead.size());
        if (!text.isEmpty()) text[0] = text[0].toUpper();
        if (text.isEmpty()) text = QStringLiteral("Lo scontrino è stato stampato ma il sistema non lo ha ancora registrato.");
        sl->addWidget(reconfirmText(text, 12, 400, ClientColors::textPrimary(), QStringLiteral("reconfirmStateText")));
    }
    m_column->addWidget(state);

    // Left by a settle that failed; verify and settle clear it when they start.
    if (m_message) m_column->addWidget(reconfirmText(*m_message, 12, 500, ClientColors::danger(), QStringLiteral("reconfirmMessage")));

    // Splits the panel in two: an entry with a number can be confirmed as it is, while an unclear
    // one needs a check or a typed number first. With nothing kept neither part appears and
    // "Chiudi" is the only button.
    const bool unclear = kept && (kept->state == LocalReceiptState::unknown || kept->state == LocalReceiptState::printedNoNumber);
    if (kept && !unclear) {
        // While a step runs the button gets an empty callback, as do the others below, so a click
        // cannot start a second step.
        auto* again = new AppActionButton(QStringLiteral("Riconferma scontrino"), m_busy ? std::function<void()>() : std::function<void()>([self] {
            if (self) self->reprint();  // a numbered receipt is only confirmed again, never printed
        }));
        again->setObjectName(QStringLiteral("reconfirmSend"));
        again->setVariant(AppActionVariant::primary);
        again->setBusy(m_busy);
        m_column->addWidget(again);
    }
    if (unclear) {
        auto* verify = new AppActionButton(QStringLiteral("Verifica"), m_busy ? std::function<void()>() : std::function<void()>([self] {
            if (self) self->verify();
        }));
        verify->setObjectName(QStringLiteral("reconfirmVerify"));
        verify->setTone(AppColors::primary(), AppToneStyle::outlined);
        verify->setBusy(m_busy);
        m_column->addWidget(verify);
        // m_check stays after a failed confirmation, so the receipt found on the printer remains
        // on offer until the next check replaces it.
        if (m_check) {
            if (m_check->read) {
                // The number and the amount never break from their "N." and "€" (non-breaking spaces: "N. 12 · 45,00 €").
                const QChar nbsp(0x00A0);
                QString line = QStringLiteral("Ultimo scontrino sulla stampante: N.") + nbsp + m_check->receiptNumber;
                if (m_check->cents) line += QStringLiteral(" · ") + number_text::price(*m_check->cents).replace(QLatin1Char(' '), nbsp);
                m_column->addWidget(reconfirmText(line, 13, 600, ClientColors::textPrimary(), QStringLiteral("reconfirmLastReceipt")));
                // Compared as whole cents and only when both amounts are known: 4500 against 4550
                // shows the warning. It is a hint, and the confirm button below stays available.
                if (m_check->cents && cents && *m_check->cents != *cents)
                    m_column->addWidget(reconfirmText(QStringLiteral("L'importo è diverso da questo pagamento: probabilmente non è il suo scontrino."),
                                                      12, 400, ClientColors::textSecondary(), QStringLiteral("reconfirmAmountDiffers")));
                // Copied into the callback, so the click confirms the number shown on the button
                // even if m_check changes later.
                const QString number = m_check->receiptNumber;
                auto* itIs = new AppActionButton(QStringLiteral("È questo: conferma N. ") + number,
                                                 m_busy ? std::function<void()>() : std::function<void()>([self, number] {
                                                     if (self) self->confirmNumber(number);
                                                 }));
                itIs->setObjectName(QStringLiteral("reconfirmUseLast"));
                itIs->setVariant(AppActionVariant::primary);
                m_column->addWidget(itIs);
            } else if (m_check->error) {
                m_column->addWidget(reconfirmText(*m_check->error, 12, 400, ClientColors::textSecondary(), QStringLiteral("reconfirmCheckError")));
            }
        }
        m_column->addWidget(reconfirmText(QStringLiteral("Stampato: inserisci numero"), 12, 700, ClientColors::textSecondary()));
        auto* typed = new QHBoxLayout();
        typed->setSpacing(px(8));
        typed->addWidget(m_number, 1);
        auto* confirm = new AppActionButton(QStringLiteral("Conferma numero"), m_busy ? std::function<void()>() : std::function<void()>([self] {
            // Read at the click, not when the button is built, so it picks up what has been typed
            // since.
            if (self) self->confirmNumber(self->m_number->text());
        }));
        confirm->setObjectName(QStringLiteral("reconfirmTypedSend"));
        confirm->setTone(AppColors::primary(), AppToneStyle::outlined);
        typed->addWidget(confirm);
        m_column->addLayout(typed);
        // Offered just for the unknown outcome. In the other unclear state the paper is known to
        // have come out, and a reprint would produce a second receipt for the same payment.
        if (kept->state == LocalReceiptState::unknown) {
            auto* reprintButton = new AppActionButton(QStringLiteral("Non stampato: ristampa"),
                                                      m_busy ? std::function<void()>() : std::function<void()>([self] {
                                                          if (self) self->reprint();
                                                      }));
            reprintButton->setObjectName(QStringLiteral("reconfirmReprint"));
            reprintButton->setTone(ClientColors::danger(), AppToneStyle::outlined);
            m_column->addWidget(reprintButton);
            m_column->addWidget(reconfirmText(QStringLiteral("Ristampa solo se sulla stampante non c'è lo scontrino di questo pagamento."), 11,
                                              400, ClientColors::textSecondary()));
        }
    }
    // Without a callback during a step, and with the sheet not dismissible, the user cannot close
    // the panel before the outcome is in.
    auto* close = new AppActionButton(QStringLiteral("Chiudi"), m_busy ? std::function<void()>() : std::function<void()>([self] {
        if (self && self->onClose) self->onClose();
    }));
    close->setObjectName(QStringLiteral("reconfirmClose"));
    close->setTone(ClientColors::textSecondary(), AppToneStyle::text);
    m_column->addWidget(close);
}

QCoro::Task<void> ReceiptReconfirmPanel::verify() {
    if (m_busy) co_return;
    QPointer<ReceiptReconfirmPanel> self(this);
    // This copy keeps the service alive through the wait even if the panel, and its own share, is
    // destroyed.
    std::shared_ptr<LocalPrinterService> printer = m_printer;
    m_busy = true;
    m_message.reset();
    rebuild();
    QCoro::Task<LastReceiptCheck> checking = printer->verify(m_request.paymentId);
    const LastReceiptCheck check = co_await std::move(checking);
    // The panel may have gone during the wait; members may be used again only after this test.
    if (!self) co_return;
    m_busy = false;
    m_check = check;
    rebuild();
}

// The number is taken by value because a coroutine can outlive its caller's string. An empty or
// odd number is not filtered here but passed on to the service.
QCoro::Task<void> ReceiptReconfirmPanel::confirmNumber(QString number) {
    // The test belongs here and in reprint, before the step is created: settle does not look at
    // m_busy before setting it.
    if (m_busy) co_return;
    QCoro::Task<void> settling = settle(m_printer->confirmTypedNumber(m_request.paymentId, std::move(number)));
    co_await std::move(settling);
}

QCoro::Task<void> ReceiptReconfirmPanel::reprint() {
    if (m_busy) co_return;
    QCoro::Task<void> settling = settle(m_printer->reprintNotPrinted(m_request));
    co_await std::move(settling);
}

// Common ending of confirmNumber and reprint. It takes over the step, locks the buttons while
// waiting and unlocks them whatever the outcome, provided the panel still exists.
QCoro::Task<void> ReceiptReconfirmPanel::settle(QCoro::Task<LocalPrintResult> step) {
    QPointer<ReceiptReconfirmPanel> self(this);
    m_busy = true;
    m_message.reset();
    rebuild();
    std::optional<LocalPrintResult> result;
    std::optional<QString> failure;
    // An exception is turned into text, so a failed step ends in a message on the panel and can be
    // tried again.
    try {
        result = co_await std::move(step);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    m_busy = false;
    // Stored before onClose runs, because the sheet's onClose fetches the panel's result. After an
    // exception this is empty and replaces the result of an earlier attempt.
    m_result = result;
    if (result && result->ok) {
        if (onClose) onClose();
        co_return;
    }
    // The exception's text comes first, then the error in the result, then a general sentence when
    // neither is there.
    m_message = failure ? *failure : result && result->error ? *result->error : QStringLiteral("Operazione non riuscita");
    rebuild();
}

QCoro::Task<std::optional<LocalPrintResult>> showReceiptReconfirmSheet(QWidget* context, std::shared_ptr<LocalPrinterService> printer,
                                                                     LocalPrintRequest request) {
    // Shared between this coroutine and the close callback, so the result outlives the panel that
    // produced it.
    auto panelResult = std::make_shared<std::optional<LocalPrintResult>>();
    auto build = [printer, request, panelResult](const DialogRoute<bool>& route) -> QWidget* {
        auto* panel = new ReceiptReconfirmPanel(printer, request);
        QPointer<ReceiptReconfirmPanel> guard(panel);
        panel->onClose = [route, guard, panelResult] {
            // Copied before route.pop, since closing the sheet may take the panel with it.
            if (guard) *panelResult = guard->result();
            route.pop(true);
        };
        return panel;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    options.isDismissible = false;  // closed by "Chiudi", never while a request runs
    options.enableDrag = false;
    QCoro::Task<std::optional<bool>> showing = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(showing);
    // The sheet's own bool is ignored. The caller gets none when the panel was closed before any
    // step ended, and the last failed result when it was closed after a failure.
    co_return *panelResult;
}
