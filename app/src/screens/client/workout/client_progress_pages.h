#pragma once
// The physique photo sheet the home opens. It reads the same providers as
// the dashboard's tiles, so a photo saved here shows on the home at once.
// (The progress page, the progress photos and the weight log are
// widgets/progress/.)

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

// The physique photo: the source sheet ("Foto Fisico": camera or gallery),
// the picture, its upload as today's photo and the photo lists reloaded.
// Cancelling anywhere does nothing; a failed upload shows the error toast.
QCoro::Task<void> takePhysiquePhoto(QWidget* context, core::ProviderContainer& container);
