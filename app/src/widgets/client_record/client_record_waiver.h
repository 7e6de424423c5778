#pragma once
// The signed waiver of the client record: the summary card, and the sheet
// that loads the waiver record and shows the backend's integrity verdicts,
// the signing dates, the drawn signatures, the signed text and the stored
// hashes. The program computes no hash: it shows what the backend says.
// A signature that is not base64, decodes to more than 2 MB or is not an
// image shows "Impossibile mostrare la firma" in its place.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

// The summary card ("Liberatoria firmata"); tappable when the waiver has an id.
QWidget* recordWaiverSection(const QJsonObject& waiver, core::ProviderContainer& container);

// One drawn signature (bare base64 or a data URL), 160 px high, or the placeholder.
class WaiverSignatureImage : public QWidget {
    Q_OBJECT
public:
    explicit WaiverSignatureImage(const QString& signature, QWidget* parent = nullptr);
    bool showsPlaceholder() const { return m_image.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_image;
};

class WaiverDetailSheet : public QWidget {
    Q_OBJECT
public:
    WaiverDetailSheet(core::ProviderContainer& container, QString waiverId, std::function<void()> close, QWidget* parent = nullptr);
    bool loading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    QCoro::Task<void> _load();

private:
    void showData(const QJsonObject& data);

    core::ProviderContainer& m_container;
    QString m_waiverId;
    bool m_loading = true;
    std::optional<QString> m_error;
    QWidget* m_body = nullptr;
};

QCoro::Task<void> showWaiverDetailSheet(QWidget* context, core::ProviderContainer& container, QString waiverId);
