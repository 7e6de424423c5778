#pragma once
// The fiscal till of the gym: the fiscal provider ("Provider RT"), the RT
// serial number registered with the revenue agency and, for the provider
// "local_app", the printer model and its address on the gym's network
// (typed, or found by "Trova il mio IP"), saved with "Salva configurazione
// RT"; under it the daily takings' transmission to the revenue agency (AdE)
// with "Trasmetti ora corrispettivi ad AdE" while some are queued.
//
//   column->addWidget(new FiscalConfigSection(container));
//
// A hidden address ("***") leaves the field empty, and "local_app" is saved
// only with a valid IPv4 address, so a save never wipes the stored one.

#include "services/rt_printer_discovery.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class FiscalDeskClaims;
class QLineEdit;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

class FiscalConfigSection : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString key;
        QString label;
    };
    explicit FiscalConfigSection(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~FiscalConfigSection() override;

    // The discovery's probe (defaultHttpProbe unless replaced).
    void setProbe(PrinterProbe probe) { m_probe = std::move(probe); }

    QCoro::Task<void> _load();
    QCoro::Task<void> _save();
    QCoro::Task<void> _scanForPrinter();
    void _useDiscovered(const DiscoveredPrinter& printer);
    // "Trasmetti ora": a money intent of the session ("fiscal-ade-push", its
    // key kept on disk); an answer lost, a time-out or a 5xx is "Esito non
    // confermato" and the panel offers "Verifica" instead.
    QCoro::Task<void> _pushAde();
    // Reads the summary again: fewer queued or a newer transmission settles
    // it; nothing changed offers the push again with the same key.
    QCoro::Task<void> _verifyAdePush();
    static QString adePushIntent() { return QStringLiteral("fiscal-ade-push"); }
    bool adePushUnknown() const;
    void chooseProvider(const QString& key);
    void chooseModel(const QString& key);

    bool loading() const { return _loading; }
    bool saving() const { return _saving; }
    bool scanning() const { return _scanning; }
    bool pushingAde() const { return _pushingAde; }
    QString provider() const { return _provider; }
    QString printerModel() const { return _printerModel; }
    QString printerIp() const;
    QString matricola() const;
    const QList<Choice>& providers() const { return _providers; }
    const QList<DiscoveredPrinter>& discovered() const { return _discovered; }
    const std::optional<QString>& scanMessage() const { return _scanMessage; }
    const std::optional<QString>& loadError() const { return _loadError; }
    std::optional<QList<int>> adeCounts() const;
    QPair<int, int> scanProgress() const { return {_scanDone, _scanTotal}; }
    static const QList<Choice>& printerModels();

private:
    void rebuild();
    // Redraws the printing desk's row when the gym's claims name another holder.
    void watchDeskClaims(FiscalDeskClaims* claims);

    core::ProviderContainer& m_container;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QLineEdit* _matricolaController = nullptr;
    QLineEdit* _printerIpController = nullptr;
    PrinterProbe m_probe;
    quint64 m_loads = 0;

    bool _loading = true;
    std::optional<QString> _loadError;
    bool _saving = false;
    bool _pushingAde = false;
    QString _provider = QStringLiteral("none");
    QList<Choice> _providers;
    QString _printerModel = QStringLiteral("epson_fp90");
    bool _scanning = false;
    int _scanDone = 0;
    int _scanTotal = 0;
    QList<DiscoveredPrinter> _discovered;
    std::optional<QString> _scanMessage;
    std::optional<QJsonObject> _adeCounts;
    std::optional<QString> _lastSubmittedAt;
    QPointer<FiscalDeskClaims> m_watchedClaims;
    QString m_shownPrintingDesk;  // the other computer the row names (empty: none)
};
