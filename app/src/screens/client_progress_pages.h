#pragma once
// The client's photo pages that the home opens: the physique photo gallery
// (every photo by date, opened large, deleted, a new one added) and the
// physique photo sheet. They read the same providers as the dashboard's
// tiles, so a photo saved here shows on the home at once. (The progress page
// and the weight log are widgets/progress/.)

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class ClientSurfacePage;
class QLabel;
class QLineEdit;
class AppActionButton;

// The physique photo: the source sheet ("Foto Fisico": camera or gallery),
// the picture, its upload as today's photo and the photo lists reloaded.
// Cancelling anywhere does nothing; a failed upload shows the error toast.
QCoro::Task<void> takePhysiquePhoto(QWidget* context, core::ProviderContainer& container);

class PhotosGalleryPage : public QWidget {
    Q_OBJECT
public:
    explicit PhotosGalleryPage(core::ProviderContainer& container, QWidget* parent = nullptr);
    // "loading", "error", "empty" or "photos".
    QString shownState() const { return m_state; }
    // The photos shown, newest first.
    const QList<QJsonObject>& photos() const { return m_photos; }
    // The large view of one photo, with its date and the delete action.
    QCoro::Task<void> openPhoto(QJsonObject photo);
    QCoro::Task<void> deletePhoto(QJsonObject photo);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    ClientSurfacePage* m_frame;
    QList<QJsonObject> m_photos;
    QString m_state;
};
