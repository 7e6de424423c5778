#pragma once
// The trainer library's imports, behind one menu: workout pictures read by
// the backend's AI (a batch of at most ten, two at a time, with a progress
// dialog that can be closed while the batch goes on), an Evolution Fit XML
// export (checked here with the safe reader first, then uploaded with the
// trainer's options and turned into workouts and folders by the backend),
// and the library backup file. The library screen owns one LibraryImports
// and opens the menu from its import buttons; the buttons follow
// batchChanged to show the batch's progress.

#include "widgets/file_pickers.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ClockTimer;
class ProviderContainer;
}

inline constexpr int kBatchScanLimit = 10;
inline constexpr int kBatchScanWorkers = 2;

struct XmlImportOptions {
    std::optional<QString> groupBy = QStringLiteral("scheda");
    QString onlyPrefix;
    bool useAi = true;
    bool skipExisting = true;
};

// Called on the thread that reads a picked XML export, right before it reads
// (tests see where the reading runs and hold it there); empty: none.
void setXmlReadHookForTesting(std::function<void()> hook);

// The summary toast of an XML import reply.
QString xmlImportSummary(const QJsonObject& reply);
// The error toast of a failed XML import (by HTTP status when there is one).
QString xmlImportFailureText(std::optional<int> status, const QString& errorText);

class LibraryImports : public QObject {
    Q_OBJECT
public:
    enum class ScanStatus { queued, scanning, done, error, skipped };
    struct ScanEntry {
        PickedMedia media{};
        ScanStatus status = ScanStatus::queued;
        QString message{};
        int elapsedSeconds = 0;
    };

    LibraryImports(core::ProviderContainer& container, QWidget* screen);
    ~LibraryImports() override;

    // An import button: re-opens a running batch's dialog, else the menu under anchor.
    void onImportTap(QWidget* anchor);
    QCoro::Task<void> startXmlImport();
    QCoro::Task<std::optional<XmlImportOptions>> showXmlImportOptions();
    QCoro::Task<void> startBatchImport();
    void showBatchProgressDialog();
    void cancelBatch();

    bool batchRunning() const { return m_running; }
    bool batchFinished() const { return m_finished; }
    bool batchCancelled() const { return m_cancelled; }
    bool batchDialogOpen() const { return !m_dialog.isNull(); }
    const QList<ScanEntry>& batchEntries() const { return m_entries; }
    int batchDoneCount() const;  // done, error or skipped
    int batchCreatedCount() const { return m_created; }
    // The most scans under way at once during the last batch.
    int batchPeakScans() const { return m_peakScans; }

Q_SIGNALS:
    void batchChanged();

private:
    QCoro::Task<void> worker(QList<int>* queue);
    QCoro::Task<void> scanOne(int index);
    void refreshBatchUi();
    void setEntry(int index, ScanStatus status, const QString& message = {});

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_screen;
    QList<ScanEntry> m_entries;
    bool m_running = false;
    bool m_finished = true;
    bool m_cancelled = false;
    int m_created = 0;
    int m_scanning = 0;
    int m_peakScans = 0;
    core::ClockTimer* m_timer = nullptr;
    QPointer<QWidget> m_dialog;
};
