#pragma once
// The personal-training packs of the client record and the desk sale. The
// section loads the client's packs itself (owner, staff and trainers see
// it; only owner and staff sell). The sale sheet lists the gym's desk
// catalogue, may lock the pack to one trainer, takes the amount collected
// (a money text, read to the cent), asks how it was collected and records
// the sale; the section then reloads its list, says so in a toast and
// offers the receipt.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QLineEdit;
class AppActionButton;

class RecordPtPacksSection : public QWidget {
    Q_OBJECT
public:
    RecordPtPacksSection(core::ProviderContainer& container, QString clientId, QString clientName, bool canSell,
                         QWidget* parent = nullptr);
    bool loading() const { return m_loading; }
    QList<QJsonObject> packs() const { return m_packs; }
    QString clientName() const { return m_clientName; }
    QCoro::Task<void> _load();
    QCoro::Task<void> _openSell();

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QString m_clientId;
    QString m_clientName;
    bool m_canSell;
    QList<QJsonObject> m_packs;
    bool m_loading = true;
    std::optional<QString> m_error;
    QWidget* m_shell = nullptr;
};

class SellPtPackSheet : public QWidget {
    Q_OBJECT
public:
    SellPtPackSheet(core::ProviderContainer& container, QString clientId, QString clientName,
                    std::function<void(std::optional<QJsonObject>)> close, QWidget* parent = nullptr);
    bool loading() const { return m_loading; }
    bool submitting() const { return m_submitting; }
    QString paymentMode() const { return m_paymentMode; }
    std::optional<QJsonObject> selectedPack() const { return m_selected; }
    std::optional<QString> selectedTrainer() const { return m_trainerId; }
    QString method() const { return m_method; }
    QLineEdit* amountField() const { return m_amount; }
    std::optional<QString> submitError() const { return m_submitError; }

    QCoro::Task<void> _load();
    void _pick(const QJsonObject& pack);
    void _chooseTrainer(std::optional<QString> trainerId);
    void _chooseMethod(const QString& method);
    QCoro::Task<void> _submit();

    // As tall as the presentation allows (85 % of the window).
    QSize sizeHint() const override;

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QString m_clientId;
    QString m_clientName;
    std::function<void(std::optional<QJsonObject>)> m_close;
    QList<QJsonObject> m_packs;
    QList<QJsonObject> m_trainers;
    QString m_paymentMode = QStringLiteral("stripe");
    bool m_loading = true;
    std::optional<QString> m_loadError;
    std::optional<QJsonObject> m_selected;
    std::optional<QString> m_trainerId;
    QString m_amountText;
    QString m_method = QStringLiteral("cash");
    bool m_submitting = false;
    std::optional<QString> m_submitError;
    QWidget* m_body = nullptr;
    QLineEdit* m_amount = nullptr;
    AppActionButton* m_sell = nullptr;
};

// The label of a payment method key ("Contanti", "POS", "Bonifico"; the key otherwise).
QString deskPaymentMethodLabel(const QString& key);
