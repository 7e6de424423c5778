/*
 * Runs the physique photo flow as a single coroutine: a bottom sheet asks for a source, a file
 * picker returns the bytes, a worker thread turns them into a JPEG and the client service uploads
 * it under the current date. The widget may be destroyed while the coroutine waits, so it is
 * checked through a guarded pointer before it is used again. Once the picture is being prepared,
 * only the toasts depend on the widget; upload and list reload go on through the container without
 * it.
 */
#include "screens/client/workout/client_progress_pages.h"

#include "core/background_pool.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/progress/photo_gallery_logic.h"
#include "widgets/shell/sidebar_kit.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

QString ptext(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

}  // namespace

// --- the physique photo --------------------------------------------------------------

QCoro::Task<void> takePhysiquePhoto(QWidget* context, core::ProviderContainer& container) {
    // QPointer turns null when the widget is destroyed during a wait; the raw pointer would
    // dangle.
    QPointer<QWidget> self(context);
    core::ProviderContainer& c = container;
    enum Source { camera = 1, gallery = 2 };
    std::function<QWidget*(const DialogRoute<int>&)> build = [](const DialogRoute<int>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("physiqueSourceSheet"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(16), px(18), px(16), px(18));
        column->setSpacing(px(4));
        column->addWidget(ui::text(ptext("Foto Fisico"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
        column->addSpacing(px(8));
        SidebarNavItem::Options cam;
        cam.glyph = AppIcons::camera;
        // The route is captured by value because the click comes after this builder has returned,
        // when the reference it was given may no longer hold.
        auto* shoot = new SidebarNavItem(ptext("Scatta Foto"), false, [route] { route.pop(camera); }, cam);
        shoot->setObjectName(QStringLiteral("physiqueCamera"));
        SidebarNavItem::Options gal;
        gal.glyph = AppIcons::gallery;
        auto* pick = new SidebarNavItem(ptext("Galleria"), false, [route] { route.pop(gallery); }, gal);
        pick->setObjectName(QStringLiteral("physiqueGallery"));
        column->addWidget(shoot);
        column->addWidget(pick);
        return sheet;
    };
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    // No value means the sheet was closed without a choice. Which value came back is not looked at
    // again.
    const std::optional<int> source = co_await showAppBottomSheet<int>(context, std::move(build), background, options);
    if (!source || !self) co_return;
    // No camera on the desktop: both sources pick a picture file.
    const std::optional<PickedMedia> picked = pickImageCompat(85, kPhotoUploadMaxWidth, kPhotoUploadMaxHeight);
    if (!picked || !self) co_return;
    if (picked->bytes.isEmpty()) co_return;
    // Decoded, fitted into 1200 x 1600 and sent as JPEG; a file that is not a picture is refused here.
    QFuture<QByteArray> preparing = QtConcurrent::run(&core::backgroundPool(), preparePhotoUpload, picked->bytes);
    // Awaiting the future keeps the event loop running during the encoding. An empty array is the
    // failure signal.
    const QByteArray jpeg = co_await preparing;  // on a worker thread
    if (jpeg.isEmpty()) {
        if (self) showAppToast(self, ptext("Errore nel salvare la foto"), ToastOptions::errorIf(true));
        co_return;
    }
    // Read once, so the file name and the day sent with it cannot disagree if midnight passes
    // during the upload.
    const QString date = core::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        auto service = c.read(clientServiceProvider);
        co_await service->uploadPhysiquePhotoBytes(jpeg, QStringLiteral("physique_") + date + QStringLiteral(".jpg"), date);
        // Reached only when the upload did not throw, and placed before the widget check so that
        // the list is renewed even if the widget is gone.
        c.invalidate(physiquePhotosProvider);
        if (self) showAppToast(self, ptext("Foto fisico salvata!"));
    } catch (const std::exception& e) {
        // Logged before the widget check, so a failure leaves a trace even when no toast can be
        // shown.
        core::logLine(QStringLiteral("[HomeScreen] physique photo not saved: ") + QString::fromUtf8(e.what()));
        if (self) showAppToast(self, ptext("Errore nel salvare la foto"), ToastOptions::errorIf(true));
    }
}
