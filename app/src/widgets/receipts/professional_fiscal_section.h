#pragma once
// The professional's fiscal data printed on the receipts the backend issues
// to clients: tax regime, legal or professional name, VAT number or tax
// code, legal address, whether prices include VAT; the last receipt number
// and its year; the electronic-invoice notice for the ordinary regime.
// A refused save keeps the form and what was typed.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

// The error box of a failed load: a red-tinted box with "Errore: " and the
// message, and a "Riprova" button that runs retry.
QWidget* fiscalErrorBox(const QString& message, std::function<void()> retry, QWidget* parent = nullptr);

// What a fiscal form's rebuild starts with. The inputs in kept outlive the
// rebuild (what was typed stays): they go back under section, hidden; the
// old content goes and a fresh one joins sectionColumn. While loading it
// holds a spinner named spinnerName, after a failed read the error box
// whose "Riprova" runs retry: the form is then complete and the result is
// none; else the fresh content's column for the form's rows.
struct FiscalFormStart {
    QWidget* section;
    QVBoxLayout* sectionColumn;
    QList<QWidget*> kept;
    bool loading = false;
    std::optional<QString> error;
    std::function<void()> retry;
    QString spinnerName;
    Qt::Alignment spinnerAlignment = Qt::AlignLeft;
};
QVBoxLayout* startFiscalForm(const FiscalFormStart& start, QWidget*& content);

class ProfessionalFiscalSection : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QJsonObject>()>;
    using Save = std::function<QCoro::Task<void>(QList<QPair<QString, QJsonValue>> body)>;
    // Without fetch and save: GET and PUT "/api/professional/fiscal-config".
    explicit ProfessionalFiscalSection(core::ProviderContainer& container, Fetch fetchConfig = {}, Save saveConfig = {},
                                       QWidget* parent = nullptr);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString>& errorText() const { return m_error; }
    const std::optional<QString>& taxRegime() const { return m_taxRegime; }
    bool sdiRequired() const { return m_sdiRequired; }
    bool pricesIncludeVat() const { return m_pricesIncludeVat; }
    // The body of a save, keys in their order.
    QList<QPair<QString, QJsonValue>> body() const;
    void chooseRegime(const QString& key);

    QCoro::Task<void> _load();
    QCoro::Task<void> _save();
    // The counter line ("Ultima ricevuta emessa: N. 14/2026"); empty without a counter of 1 or more.
    static QString counterLine(std::optional<int> number, std::optional<int> year);
    // Compact JSON of the pairs, in their order.
    static QByteArray orderedJson(const QList<QPair<QString, QJsonValue>>& pairs);

private:
    void rebuild();
    QCoro::Task<QJsonObject> _defaultFetch();
    QCoro::Task<void> _defaultSave(QList<QPair<QString, QJsonValue>> body);

    core::ProviderContainer& m_container;
    Fetch m_fetch;
    Save m_saveFn;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    std::optional<QString> m_taxRegime;
    bool m_pricesIncludeVat = true;
    bool m_sdiRequired = false;
    QList<QJsonObject> m_regimes;
    std::optional<int> m_counter;
    std::optional<int> m_counterYear;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_vat = nullptr;
    QLineEdit* m_address = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
};
