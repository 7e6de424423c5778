#pragma once
// Recording money taken at the desk: a subscription (the client is picked
// here and the renewal sheet goes on with plan and payment) or another
// income (amount, tender and description, optionally for a client).
//
//   const bool recorded = co_await showRecordPaymentSheet(this, container);
//
// Amounts are read as cents with money::centsFromText ("12,5" and "12.5";
// two separators or a third decimal are refused, never sent). The income is
// sent with one idempotency key however often it is sent again; the key is
// kept in the session's money intents ("desk-income"), so a sheet opened
// again, or the program started again, after a sending that got no answer
// starts from that income, "Esito non confermato" and "Verifica". When the
// members cannot be loaded the picker says so and offers "Riprova".

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/money_intents.h"
class QLineEdit;
class QVBoxLayout;
class QHBoxLayout;

namespace core {
class ProviderContainer;
}

namespace record_payment {

// A member matches when the trimmed, lower-cased query is in its "name",
// "username" or "email"; a blank query matches everyone.
bool matches(const QJsonObject& member, const QString& query);
// By "name" lower-cased; no name sorts first.
void sortMembers(QList<QJsonObject>& members);
// "name", else "username", else "Cliente".
QString displayName(const QJsonObject& member);
// The typed amount in cents; none when it does not read or is not above 0.
std::optional<qint64> amountCents(const QString& typed);
// Only digits, "." and "," can be typed.
QString keepAmountCharacters(const QString& typed);
bool canSubmit(const QString& kind, bool clientPicked, const QString& amountText, const QString& description, bool submitting);

}  // namespace record_payment

class RecordPaymentSheet : public QWidget {
    Q_OBJECT
public:
    struct Outcome {
        bool recorded = false;
        std::optional<QString> pickedId;
        QString pickedName;
    };

    RecordPaymentSheet(core::ProviderContainer& container, std::function<void(std::optional<Outcome>)> close,
                       QWidget* parent = nullptr);

    QString kind() const { return m_kind; }
    QString method() const { return m_method; }
    bool loadingMembers() const { return m_loadingMembers; }
    bool membersFailed() const { return m_membersFailed; }
    const QList<QJsonObject>& members() const { return m_members; }
    std::optional<QJsonObject> picked() const { return m_picked; }
    bool canSubmit() const;

    void setKind(const QString& kind);
    void setMethod(const QString& method);
    void pick(const std::optional<QJsonObject>& member);
    void setQuery(const QString& query);
    QCoro::Task<void> _loadMembers();
    QCoro::Task<void> _submit();

    QSize sizeHint() const override;

private:
    void rebuild();
    void rebuildPicker();
    void refreshSubmit();
    QWidget* kindTile(const QString& key, const QString& title, const QString& subtitle);
    QWidget* clientRow(const QJsonObject& member, bool selected);

    core::ProviderContainer& m_container;
    std::function<void(std::optional<Outcome>)> m_close;
    QString m_kind = QStringLiteral("subscription");
    QString m_method = QStringLiteral("cash");
    QList<QJsonObject> m_members;
    bool m_loadingMembers = true;
    bool m_membersFailed = false;
    std::exception_ptr m_membersFailure;  // the failed read, for the error view's words
    QString m_query;
    std::optional<QJsonObject> m_picked;
    bool m_submitting = false;
    std::optional<QString> m_key;  // the income on its way: one key across its retries
    std::optional<MoneyIntentStore::Intent> m_sent;  // the income as it was last sent (what "Verifica" looks for)
    bool m_outcomeUnknown = false;  // the last sending got no answer: its key is kept through edits
    std::shared_ptr<MoneyIntentStore> m_intents;  // where the key is kept beyond the sheet
    void forgetKey();
    void resumeUnknownIncome();
    QString m_amountText;
    QString m_description;

    QVBoxLayout* m_body = nullptr;
    QVBoxLayout* m_picker = nullptr;
    QHBoxLayout* m_footer = nullptr;
    QLineEdit* m_search = nullptr;
};

// The sheet over context (centred, at most 520 px wide on a desktop); for a
// subscription the renewal sheet follows for the picked client. True when an
// income or a renewal was recorded.
QCoro::Task<bool> showRecordPaymentSheet(QWidget* context, core::ProviderContainer& container);
