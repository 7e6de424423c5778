#pragma once
// The owner's profile tab ("/owner/profile"): the public page of the gym the
// owner works in, with a gear that opens the gym settings; without a gym a
// plain page "Nessuna palestra attiva" with the same gear. A gym switch or a
// change of the account's gyms replaces the page at once.
//
// OwnerDataLegalScreen ("Dati e documenti", pushed from the settings'
// account page): the personal data export (JSON), the shortcut to the fiscal
// report, the membership round trip with a sports promotion body (a CSV for
// the portal, the import of its answer) and the legal pages. Files are saved
// whole or not at all; the personal export is never logged or cached.

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QDate;
class QVBoxLayout;
struct User;
struct GymInfo;
namespace core {
class ProviderContainer;
}

namespace owner_profile {
// The gym the tab shows: none without a user or gyms; the active gym when it
// is one of the account's, else the first.
std::optional<GymInfo> profileGymOf(const std::optional<User>& user, const std::optional<QString>& activeGymId);
// "movara-fit-export-2026-03-07.json".
QString exportFileName(const QDate& day);
// "tesseramento-uisp-2026-03-07.csv" (the body code as chosen, lower case).
QString tesseramentoFileName(const QString& epsCode, const QDate& day);
// The toast after the CSV was saved, and whether it is a warning.
std::pair<QString, bool> tesseramentoSavedToast(const QString& epsCode, int rows, int incomplete);
}  // namespace owner_profile

class OwnerProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit OwnerProfileScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    // The gym shown (empty without one).
    QString shownGymId() const { return m_gymId; }

private:
    void rebuild();
    QWidget* gear();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_page;
    QString m_gymId;
    bool m_built = false;
};

class OwnerDataLegalScreen : public QWidget {
    Q_OBJECT
public:
    explicit OwnerDataLegalScreen(core::ProviderContainer& container, QWidget* parent = nullptr);

    QCoro::Task<void> _showExportChooser();
    QCoro::Task<void> _exportData();
    QCoro::Task<void> _showTesseramentoActionChooser();
    QCoro::Task<void> _showTesseramentoExportPicker();
    QCoro::Task<void> _downloadTesseramentoCsv(QString epsCode, QString filter);
    QCoro::Task<void> _pickAndImportTesseramentoCsv();
    QCoro::Task<void> _showTesseramentoImportResult(QJsonObject reply);
    void _openLegalPage(const QString& key);

private:
    core::ProviderContainer& m_container;
};
