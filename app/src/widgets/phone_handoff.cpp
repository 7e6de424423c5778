/*
 * Gets a photo or a signature from a phone: it shows a link as a QR code and polls until the
 * session reports the wanted status. runPhoneHandoff awaits the session, reads its token and url,
 * builds the setup from the token and opens a dialog around a PhoneHandoffView. The view asks
 * through the setup's poll callback, judges the finished reply and pops the dialog with the
 * result, which travels back through the awaiting coroutines. Widgets may go away during a wait,
 * so weak pointers are tested before they are touched again.
 */
#include "widgets/phone_handoff.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "services/staff_enrolment.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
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
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <stdexcept>

PhoneHandoffView::PhoneHandoffView(QString url, PhoneHandoffSetup spec, QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_spec(std::move(spec)) {
    setObjectName(m_spec.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QLabel* text = ui::text(m_spec.intro, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addWidget(qrPanel(m_url, 200, m_spec.name + QStringLiteral("Qr")), 0, Qt::AlignCenter);
    auto* link = new TintedBox({.fill = ClientColors::inkA(0.05), .border = ClientColors::inkA(0.12), .borderWidth = 1, .radius = 999});
    link->setObjectName(m_spec.name + QStringLiteral("Link"));
    auto* linkLine = new QHBoxLayout(link);
    linkLine->setContentsMargins(px(12), px(6), px(12), px(6));
    linkLine->setSpacing(px(6));
    QLabel* address = ui::text(QString(), ui::TextStyle::of(11, 500, AppColors::primary()));
    address->setObjectName(m_spec.name + QStringLiteral("Address"));
    address->setMinimumWidth(px(40));
    const QFontMetrics metrics(address->font());
    // Just the visible label is shortened; the tooltip and the clipboard get the whole url.
    address->setText(metrics.elidedText(m_url, Qt::ElideRight, px(280)));
    address->setToolTip(m_url);
    linkLine->addWidget(address, 1);
    linkLine->addWidget(ui::text(QStringLiteral("⧉"), ui::TextStyle::of(13, 600, AppColors::primary())));
    link->setCursor(Qt::PointingHandCursor);
    QPointer<PhoneHandoffView> self(this);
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
    QLabel* wait = ui::text(m_spec.waiting, ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()));
    wait->setObjectName(m_spec.name + QStringLiteral("Waiting"));
    waiting->addWidget(wait);
    waiting->addStretch();
    column->addLayout(waiting);

    m_timer = core::Clock::instance().createTimer(this);
    // Single shot, since poll() starts it again after a reply: the timer cannot launch a second
    // request while one is still waiting.
    m_timer->setSingleShot(true);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { poll(); });
    m_timer->start(kPollMs);
}

PhoneHandoffView::~PhoneHandoffView() = default;

// Sorts a finished reply by its dataKey value. Blank text is tested first, so "  " gives empty and
// not unreadable even when imageOnly is set. The text is handed back as it came, untrimmed.
PhoneHandoffResult PhoneHandoffView::judge(const QJsonObject& reply, const PhoneHandoffSetup& spec) {
    const QJsonValue value = reply.value(spec.dataKey);
    const QString data = value.isString() ? value.toString() : json::textOf(value);
    if (data.trimmed().isEmpty()) return {PhoneHandoffResult::Kind::empty, {}};
    if (spec.imageOnly && !enrolment::isDecodableImageDataUrl(data)) return {PhoneHandoffResult::Kind::unreadable, {}};
    return {PhoneHandoffResult::Kind::data, data};
}

QCoro::Task<void> PhoneHandoffView::poll() {
    if (m_done || !m_spec.poll) co_return;
    QPointer<PhoneHandoffView> self(this);
    ++m_polls;
    // A copy kept in the coroutine frame: if the view is destroyed during the request, the
    // callable and what it captured live on until the reply.
    const auto ask = m_spec.poll;
    QJsonObject reply;
    bool failed = false;
    try {
        reply = co_await ask();
    } catch (...) {
        // A failed request counts as not ready yet, so a lost connection does not end the wait and
        // the timer is started again.
        failed = true;
    }
    // self has to be tested first: once the view is gone, reading m_done would touch freed memory.
    if (!self || m_done) co_return;
    if (failed || json::textOf(reply.value(QLatin1StringView("status"))) != m_spec.doneStatus) {
        m_timer->start(kPollMs);  // the next ask 2 s after this reply
        co_return;
    }
    // Set before the delayed close, so a poll() in that gap returns at once.
    m_done = true;
    const PhoneHandoffResult result = judge(reply, m_spec);
    // The result is captured by value and self is tested again, because Annulla can close the
    // dialog during the delay.
    core::Clock::instance().singleShot(kCloseDelayMs, this, [self, result] {
        if (self) OverlayRoute::pop(self, QVariant::fromValue(result));
    });
}

QCoro::Task<PhoneHandoffResult> showPhoneHandoffDialog(QWidget* context, QString url, PhoneHandoffSetup spec) {
    // Name and title are copied out before spec is moved into the view; read afterwards, they
    // would have unspecified contents.
    const QString name = spec.name;
    const QString title = spec.title;
    auto* view = new PhoneHandoffView(std::move(url), std::move(spec));
    AppDialogOptions<PhoneHandoffResult> options;
    options.maxWidth = 440;
    // A tap on the barrier leaves the dialog open. Annulla dismisses it without a value, which
    // value_or below turns into a default PhoneHandoffResult.
    options.barrierDismissible = false;
    options.actionsBuilder = [name](const DialogRoute<PhoneHandoffResult>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(name + QStringLiteral("Cancel"));
        return QList<QWidget*>{cancel};
    };
    QCoro::Task<std::optional<PhoneHandoffResult>> dialog = showAppDialog<PhoneHandoffResult>(context, title, view, options);
    const std::optional<PhoneHandoffResult> result = co_await std::move(dialog);
    co_return result.value_or(PhoneHandoffResult{});
}

QCoro::Task<PhoneHandoffResult> runPhoneHandoff(QWidget* context, QCoro::Task<QJsonObject> session,
                                                std::function<PhoneHandoffSetup(const QString& token)> specFor) {
    // The context may be destroyed while the session is being awaited; the weak pointer shows that
    // before a dialog is opened on it.
    QPointer<QWidget> at(context);
    QString token, url;
    try {
        const QJsonObject reply = co_await std::move(session);
        const QJsonValue t = reply.value(QLatin1StringView("token"));
        const QJsonValue u = reply.value(QLatin1StringView("url"));
        // A reply without a usable token or url is thrown into the same catch as a failed request,
        // so both come back as failed with an error text.
        if (!t.isString() || !u.isString() || t.toString().isEmpty() || u.toString().isEmpty())
            throw std::runtime_error("sessione non valida");
        token = t.toString();
        url = u.toString();
    } catch (...) {
        co_return PhoneHandoffResult{PhoneHandoffResult::Kind::failed, apiErrorText(std::current_exception())};
    }
    // With the context gone the caller gets a default result; specFor is not called and no dialog
    // opens.
    if (!at) co_return PhoneHandoffResult{};
    QCoro::Task<PhoneHandoffResult> dialog = showPhoneHandoffDialog(at.data(), url, specFor(token));
    co_return co_await std::move(dialog);
}

PhoneHandoffSetup photoHandoffSetup(std::shared_ptr<StaffService> service, QString token) {
    PhoneHandoffSetup spec;
    spec.name = QStringLiteral("remotePhotoSnap");
    spec.title = QStringLiteral("Foto dal Telefono");
    spec.intro = QStringLiteral("Scansiona il QR code con il telefono per scattare una foto del cliente.");
    spec.waiting = QStringLiteral("In attesa della foto...");
    spec.doneStatus = QStringLiteral("uploaded");
    spec.dataKey = QStringLiteral("photo_data");
    // The closure shares ownership of the service and has its own token, so both last as long as
    // the setup or any copy of its poll.
    spec.poll = [service, token] { return service->pollPhotoSnapSession(token); };
    return spec;
}

PhoneHandoffSetup signingHandoffSetup(std::shared_ptr<StaffService> service, QString token, const QString& name) {
    PhoneHandoffSetup spec;
    spec.name = QStringLiteral("remoteSigning");
    spec.title = QStringLiteral("Firma dal Telefono");
    spec.intro = QStringLiteral("Scansiona il QR code con il telefono e passa il dispositivo al cliente per firmare.");
    // The name is trimmed, and a blank one falls back to "cliente": " Anna " reads "In attesa
    // della firma di Anna...".
    spec.waiting = QStringLiteral("In attesa della firma di ") + (name.trimmed().isEmpty() ? QStringLiteral("cliente") : name.trimmed()) +
                   QStringLiteral("...");
    spec.doneStatus = QStringLiteral("signed");
    spec.dataKey = QStringLiteral("signature_data");
    // The signature has to decode as an image, otherwise judge() reports it as unreadable.
    spec.imageOnly = true;
    spec.poll = [service, token] { return service->pollSigningSession(token); };
    return spec;
}
