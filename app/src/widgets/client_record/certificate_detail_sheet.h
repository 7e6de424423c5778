#pragma once
// One client's medical certificate, for the front desk and the owner: the
// signed waiver at the top (it opens the waiver viewer), then the file card
// (open the file, change the expiry, replace the file) and the review
// actions (approve, reject with a reason, delete), or the empty state with
// "Carica certificato". A file comes from this computer (PDF, PNG or JPEG up
// to 10 MB, told by its bytes) or from a phone through a QR code; the expiry
// is asked with the date picker.
//
//   CertificateSheetInputs in{clientId, name, certificate, waiver, onChanged};
//   co_await showCertificateDetailSheet(this, container, in);
//
// One change at a time: while one runs every change control is disabled
// (only "Apri documento" and the waiver stay). onChanged runs once after
// each change the server accepted. After an upload the sheet waits for the
// reloaded members list and shows the client's new record; when the list
// still lacks it, the name and expiry just sent, as awaiting review.
//
// Without the right to edit documents the sheet only opens the file and the
// waiver. A backend path of the file is fetched with the session's token
// into a private temporary file, opened locally and removed when the sheet
// closes; an absolute address opens only when it is https (loopback http
// for tests); anything else is refused.

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

struct CertificateSheetInputs {
    QString clientId;
    QString clientName;
    std::optional<QJsonObject> medicalCertificate;
    std::optional<QJsonObject> waiver;
    std::function<void()> onChanged;
};

class CertificateDetailSheet : public QWidget {
    Q_OBJECT
public:
    CertificateDetailSheet(core::ProviderContainer& container, CertificateSheetInputs inputs, std::function<void()> close,
                           QWidget* parent = nullptr);
    ~CertificateDetailSheet() override;

    const std::optional<QJsonObject>& record() const { return _cert; }
    bool busy() const { return _busy; }
    bool canEdit() const { return m_canEdit; }
    // Where the file is: an absolute https address, or the backend path resolved against its base URL; empty for none.
    QString _fullUrl() const;
    // Files fetched for opening (removed when the sheet goes).
    const QStringList& openedFiles() const { return m_openedFiles; }

    QCoro::Task<void> _uploadCertificate(QWidget* anchor);
    QCoro::Task<void> _updateExpiry();
    QCoro::Task<void> _openFile();
    // "Salva sul PC": the fetched file where the person chooses.
    void _saveFile(const QByteArray& bytes, const QString& proposedName);
    QCoro::Task<void> _approveCertificate();
    QCoro::Task<void> _rejectCertificate();
    QCoro::Task<void> _deleteCertificate();

private:
    void rebuild();
    QWidget* _buildWaiverChip(const QJsonObject& waiver);
    QWidget* _buildEmptyState();
    QWidget* _busySlot();
    QWidget* buildFileCard();
    void setBusy(bool busy);
    void toast(const QString& text);
    void closeSheet();

    core::ProviderContainer& m_container;
    CertificateSheetInputs m_in;
    std::function<void()> m_close;
    std::optional<QJsonObject> _cert;
    bool _busy = false;
    bool m_canEdit = false;  // the signed-in user's "documents" right at edit
    QVBoxLayout* m_body = nullptr;
    QPointer<QWidget> _uploadAnchor;
    QPointer<QWidget> _replaceAnchor;
    QStringList m_openedFiles;
};

QCoro::Task<void> showCertificateDetailSheet(QWidget* context, core::ProviderContainer& container, CertificateSheetInputs inputs);
// The sheet of a member row as the documents lists hold it ("id", "name" or
// "username", "medical_certificate", "waiver"); nothing for a row without id.
QCoro::Task<void> showMemberCertificateSheet(QWidget* context, core::ProviderContainer& container, QJsonObject member,
                                             std::function<void()> onChanged);
