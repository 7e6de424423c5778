#pragma once
// The buttons under a receipt: "Scarica PDF" (busy, "Generazione...", while
// the download runs; enabled again afterwards, also when it failed), and,
// when given, "Apri ricevuta originale" (the issued receipt kept online) and
// "Apri ricevuta su Stripe" (the card processor's receipt page).
//
//   new ReceiptActions([=]() -> QCoro::Task<void> { co_await save(); }, openIssued, openStripe);

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;

// A sports receipt ("Ricevuta sportiva"): the regime, lower-cased, is "asd" or "ssd".
bool isRicevutaSportivaRegime(const std::optional<QString>& regime);

class ReceiptActions : public QWidget {
    Q_OBJECT
public:
    using Download = std::function<QCoro::Task<void>()>;
    // The download's failure, when it throws (the callback usually reports its own).
    using OnError = std::function<void(const QString& error)>;
    ReceiptActions(Download onDownload, std::function<void()> onOpenIssued = {}, std::function<void()> onOpenStripe = {},
                   QWidget* parent = nullptr);

    void setOnError(OnError onError) { m_onError = std::move(onError); }
    bool downloading() const { return m_downloading; }
    // What "Scarica PDF" does.
    QCoro::Task<void> download();

private:
    Download m_onDownload;
    OnError m_onError;
    AppActionButton* m_download = nullptr;
    bool m_downloading = false;
};
