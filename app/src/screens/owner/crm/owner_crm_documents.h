#pragma once
// The CRM's Certificati and Tesseramento tabs: every member with the state
// of their medical certificate or sports-body card, classified, counted,
// filtered by class chips, an expiry window and a search, and opening the
// member's record. The card tab also imports the sports body's reply file.
// States come from the backend as codes; nothing is derived from dates.

#include "widgets/client_record/crm_kit.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

namespace crm_docs {

// Valid, expiring, expired, missing, pending.
struct ClassCounts {
    int valid = 0;
    int expiring = 0;
    int expired = 0;
    int missing = 0;
    int pending = 0;
    bool operator==(const ClassCounts&) const = default;
};

// --- certificates ---
// "pending", "missing" (none or rejected), "expired", "expiring", "valid".
QString certClass(const QJsonObject& member);
bool certRejected(const QJsonObject& member);
ClassCounts certCounts(const QList<QJsonObject>& members);
int certSortPriority(const QJsonObject& member);
// The members sorted by priority, kept by the class key when one is given:
// "pending" awaiting approval, "missing" none or rejected, "expired" and
// "expiring" by the certificate's status, "valid" any other status.
QList<QJsonObject> filterMembersByCert(const QList<QJsonObject>& members, const std::optional<QString>& key);
// The counts of all members and the filtered, sorted list in one reading.
struct CertListing {
    ClassCounts counts;
    QList<QJsonObject> rows;
};
CertListing certListing(const QList<QJsonObject>& members, const std::optional<QString>& key);
QList<QJsonObject> certDisplayRows(const QList<QJsonObject>& members, const std::optional<QString>& key, const QString& search,
                                   std::optional<int> expiryDays, const QDate& today);
crm::RowLook certRowLook(const QJsonObject& member);
QString certBannerText(int pending);
QString certEmptyText(const QString& search, std::optional<int> expiryDays, const std::optional<QString>& key);

// --- sports-body cards ---
// "missing", "expired", "expiring", "pending", "valid".
QString cardClass(const QJsonObject& member);
ClassCounts cardCounts(const QList<QJsonObject>& members);
int cardSortPriority(const QJsonObject& member);
QList<QJsonObject> filterMembersByCard(const QList<QJsonObject>& members, const std::optional<QString>& key);
QList<QJsonObject> cardDisplayRows(const QList<QJsonObject>& members, const std::optional<QString>& key, const QString& search,
                                   std::optional<int> expiryDays, const QDate& today);
crm::RowLook cardRowLook(const QJsonObject& member);
QString shortEps(const QString& name);
// "+1 altra disciplina", "+2 altre discipline"; empty for 0 or 1 card.
QString furtherCardsText(int cardCount);
QString cardEmptyText(const QString& search, std::optional<int> expiryDays, const std::optional<QString>& key);
// The toast of a failed import: the reply's "detail" when it is a map, else "Importazione fallita".
QString importFailureText(std::exception_ptr error);
inline constexpr qint64 kMaxReplyFileBytes = 10 * 1024 * 1024;

// A chip tap on a class row: "all" clears, the selected one clears, another selects.
std::optional<QString> toggledClass(const std::optional<QString>& selected, const QString& tapped);

// What a section's chip row showed, for the next build to move from.
struct ShownFilter {
    bool built = false;
    std::optional<QString> key;
    bool windowOn = false;
};

// What opening a member does (the record sheet).
using OpenMember = std::function<void(const QJsonObject& member)>;

// A list of members by the class of a document: class chips, an expiry
// window, a search and the members' tiles, rebuilt from the section's state.
class DocSection : public QWidget {
    Q_OBJECT
public:
    std::optional<QString> selected() const { return m_key; }
    crm::ListPanel* panel() const { return m_panel; }
    void tapChip(const QString& key);

protected:
    DocSection(core::ProviderContainer& container, OpenMember open, const QString& name, const QString& panelName, QColor accent,
               crm::RowModel::LookFn look, QWidget* parent);
    virtual void rebuild() = 0;
    // Drops the header and the state card of the last build.
    void clearTop();
    // Shows a state card (loading, failure, a notice) in place of the list.
    void showState(QWidget* state);
    // The chips, the expiry button and any further controls.
    QWidget* filterRow(const QList<crm::ChipEntry>& chips, const QList<QWidget*>& trailing = {});

    core::ProviderContainer& m_container;
    OpenMember m_open;
    std::optional<QString> m_key;
    std::optional<int> m_expiry;
    QString m_search;
    ShownFilter m_shown;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_top = nullptr;
    crm::ListPanel* m_panel = nullptr;
    QWidget* m_state = nullptr;
};

class CertificatesSection : public DocSection {
    Q_OBJECT
public:
    CertificatesSection(core::ProviderContainer& container, OpenMember open, QWidget* parent = nullptr);
    void tapBanner();

private:
    void rebuild() override;
};

class TesseramentoSection : public DocSection {
    Q_OBJECT
public:
    TesseramentoSection(core::ProviderContainer& container, OpenMember open, QWidget* parent = nullptr);
    bool importBusy() const { return m_busy; }
    // The import of a chosen file (the button's tap after the picker).
    QCoro::Task<void> importFile(QByteArray bytes, QString name);

private:
    void rebuild() override;
    QCoro::Task<void> pickAndImport();
    bool m_busy = false;
};

}  // namespace crm_docs
