#include "widgets/remote_photo_snap_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "services/staff_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/qr_panel.h"
#include "widgets/tinted_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

RemotePhotoSnapView::RemotePhotoSnapView(QString url, QString token, std::shared_ptr<StaffService> service, QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_token(std::move(token)), m_service(std::move(service)) {
    setObjectName(QStringLiteral("remotePhotoSnap"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QLabel* text = ui::text(QStringLiteral("Scansiona il QR code con il telefono per scattare una foto del cliente."),
                            ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addWidget(qrPanel(m_url, 200, QStringLiteral("remotePhotoSnapQr")), 0, Qt::AlignCenter);
    auto* link = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .borderWidth = 0, .radius = 6});
    link->setObjectName(QStringLiteral("remotePhotoSnapLink"));
    auto* linkLine = new QHBoxLayout(link);
    linkLine->setContentsMargins(px(4), px(2), px(4), px(2));
    QLabel* address = ui::text(m_url, ui::TextStyle::of(11, 500, AppColors::primary()));
    address->setWordWrap(true);
    address->setAlignment(Qt::AlignCenter);
    linkLine->addWidget(address, 1);
    link->setCursor(Qt::PointingHandCursor);
    QPointer<RemotePhotoSnapView> self(this);
    link->setOnTap([self] {
        if (!self) return;
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(self->m_url);
        showAppToast(self, QStringLiteral("Link copiato!"));
    });
    column->addWidget(link);
    auto* waiting = new QHBoxLayout();
    waiting->setSpacing(px(8));
    waiting->addStretch();
    waiting->addWidget(new KitSpinner(14, AppColors::primary(), 2));
    QLabel* wait = ui::text(QStringLiteral("In attesa della foto..."), ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()));
    wait->setObjectName(QStringLiteral("remotePhotoSnapWaiting"));
    waiting->addWidget(wait);
    waiting->addStretch();
    column->addLayout(waiting);

    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { poll(); });
    m_timer->start(kPollMs);
}

RemotePhotoSnapView::~RemotePhotoSnapView() = default;

QCoro::Task<void> RemotePhotoSnapView::poll() {
    if (m_asking || m_done) co_return;
    QPointer<RemotePhotoSnapView> self(this);
    m_asking = true;
    ++m_polls;
    std::shared_ptr<StaffService> service = m_service;
    QJsonObject reply;
    try {
        reply = co_await service->pollPhotoSnapSession(m_token);
    } catch (...) {
        if (self) m_asking = false;  // asked again at the next tick
        co_return;
    }
    if (!self) co_return;
    m_asking = false;
    if (json::textOf(reply.value(QLatin1StringView("status"))) != QLatin1String("uploaded")) co_return;
    m_done = true;
    m_timer->stop();
    const QJsonValue data = reply.value(QLatin1StringView("photo_data"));
    const std::optional<QVariant> value =
        data.isString() ? std::optional<QVariant>(QVariant(data.toString())) : std::optional<QVariant>(QVariant());
    core::Clock::instance().singleShot(kCloseDelayMs, this, [self, value] {
        if (self) OverlayRoute::pop(self, value);
    });
}

QCoro::Task<std::optional<QString>> showRemotePhotoSnapDialog(QWidget* context, QString url, QString token,
                                                              std::shared_ptr<StaffService> service) {
    auto* view = new RemotePhotoSnapView(url, token, service);
    AppDialogOptions<QString> options;
    options.maxWidth = 380;
    options.barrierDismissible = false;
    options.actionsBuilder = [](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("remotePhotoSnapCancel"));
        return QList<QWidget*>{cancel};
    };
    const QString title = QStringLiteral("Foto dal Telefono");
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(context, title, view, options);
    std::optional<QString> data = co_await std::move(dialog);
    if (data && data->isEmpty()) co_return std::nullopt;
    co_return data;
}
