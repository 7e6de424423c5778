/*
 * Stacks the buttons under a receipt and runs the PDF download as a coroutine started from the
 * first one. A flag keeps a second press from starting another run, and the button's label and
 * busy state follow that flag. A failure is caught, logged and passed to the error callback once
 * the button is usable again.
 */
#include "widgets/receipts/receipt_actions.h"

#include "config/window_metrics.h"
#include "core/log.h"
#include "widgets/app_button.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>

bool isRicevutaSportivaRegime(const std::optional<QString>& regime) {
    // A missing regime counts as not sporting. The match is on the whole text: "ASD" passes, "asd
    // " with a trailing space does not.
    if (!regime) return false;
    const QString r = regime->toLower();
    return r == QLatin1String("asd") || r == QLatin1String("ssd");
}

ReceiptActions::ReceiptActions(Download onDownload, std::function<void()> onOpenIssued, std::function<void()> onOpenStripe,
                               QWidget* parent)
    : QWidget(parent), m_onDownload(std::move(onDownload)) {
    setObjectName(QStringLiteral("receiptActions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    QPointer<ReceiptActions> self(this);
    m_download = new AppActionButton(QStringLiteral("Scarica PDF"), [self] {
        if (self) self->download();
    }, AppActionVariant::primary, this);
    m_download->setObjectName(QStringLiteral("receiptDownload"));
    column->addWidget(m_download);
    // An empty function means there is nothing to open, so the button is left out.
    if (onOpenIssued) {
        auto* issued = new AppActionButton(QStringLiteral("Apri ricevuta originale"), onOpenIssued, AppActionVariant::neutral, this);
        issued->setObjectName(QStringLiteral("receiptOpenIssued"));
        column->addWidget(issued);
    }
    if (onOpenStripe) {
        auto* stripe = new AppActionButton(QStringLiteral("Apri ricevuta su Stripe"), onOpenStripe, AppActionVariant::neutral, this);
        stripe->setObjectName(QStringLiteral("receiptOpenStripe"));
        column->addWidget(stripe);
    }
}

QCoro::Task<void> ReceiptActions::download() {
    if (m_downloading || !m_onDownload) co_return;
    QPointer<ReceiptActions> self(this);
    m_downloading = true;
    m_download->setLabel(QStringLiteral("Generazione..."));
    m_download->setBusy(true);
    std::optional<QString> failure;
    try {
        // The local copy keeps the callable and its captures alive while the download is
        // suspended, even if this widget is deleted meanwhile.
        Download run = m_onDownload;
        co_await run();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("errore sconosciuto");
    }
    // Past this point members are touched, so a deleted widget must end the run here.
    if (!self) co_return;
    m_downloading = false;
    m_download->setBusy(false);
    m_download->setLabel(QStringLiteral("Scarica PDF"));
    if (failure) {
        core::logLine(QStringLiteral("[Receipt] download failed: ") + *failure);
        if (m_onError) m_onError(*failure);
    }
}
