#pragma once
// The read-only viewer of a member's signed waiver (GET "/api/staff/waiver/<id>"):
// the text, both drawn signatures, a warning when the onerous clauses were
// not approved with the second signature, the backend's integrity verdict
// on the first signature's stored digest, and "Scarica PDF", which makes the
// signed-waiver PDF and hands it to the print/save hand-off of the exports.
// The viewer computes no digest. A signature over 2 MB, or one that does not
// decode, shows the placeholder. A PDF that must be saved into Downloads
// never replaces a file there (" (2)" and on).
//
//   co_await showWaiverViewer(this, container, fallbackName, waiverId);

#include "widgets/client_record/waiver_pdf.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QVBoxLayout;

namespace waiver_viewer {
// The image of a stored signature (bare Base64 or a data URL); null when absent, over 2 MB or not an image.
QImage _decodeSig(const QString& stored);
// The part before the first "T"; the whole text without one.
QString _formatSignedAt(const QString& stored);
}  // namespace waiver_viewer

class WaiverViewerSheet : public QWidget {
    Q_OBJECT
public:
    WaiverViewerSheet(core::ProviderContainer& container, QString fallbackName, QString waiverId, QWidget* parent = nullptr);

    bool loaded() const { return m_record.has_value(); }
    std::optional<QString> error() const { return m_error; }
    bool generating() const { return m_generating; }
    const std::optional<QJsonObject>& record() const { return m_record; }

    QCoro::Task<void> _load();
    QCoro::Task<void> _downloadPdf();
    // The PDF's content as the record gives it (drawn here; the download
    // draws it on a worker from pdfContent()).
    QByteArray pdfBytes() const;
    waiver_pdf::Content pdfContent() const;
    // Called on the thread that draws the downloaded PDF, right before it
    // draws (tests see where it runs and hold it there); empty: none.
    static void setPdfDrawHookForTesting(std::function<void()> hook);
    QString pdfFileName() const;
    // Writes into the Downloads folder (the documents folder without one), never over an existing file.
    static std::optional<QString> _savePdfToDownloads(const QByteArray& bytes, const QString& fileName);

private:
    void rebuild();
    QWidget* _buildIntegrityRow(const QJsonObject& record);

    core::ProviderContainer& m_container;
    QString m_fallbackName;
    QString m_waiverId;
    std::optional<QJsonObject> m_record;
    std::optional<QString> m_error;
    bool m_generating = false;
    QVBoxLayout* m_body = nullptr;
};

QCoro::Task<void> showWaiverViewer(QWidget* context, core::ProviderContainer& container, QString fallbackName, QString waiverId);
