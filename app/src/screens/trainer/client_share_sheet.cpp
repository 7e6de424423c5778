/*
 * Builds the body of the sheet in which a trainer shares one client with colleagues, and opens it
 * as a bottom sheet. The constructor lays out a fixed heading over an empty body layout and starts
 * _load. _load and _toggle change the state members around a service request and call rebuild,
 * which clears the body and draws it again from that state. Both coroutines copy the service and
 * the client id before their first co_await and test a QPointer after it, because the sheet can be
 * destroyed while a request is under way.
 */
#include "screens/trainer/client_share_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A colleague's id as text; none for a row without a usable one.
std::optional<QString> shareColleagueId(const QJsonObject& colleague) {
    // The id may come as text or as a number: 42 and "42" both give "42", the form used as key in
    // m_shared and m_busy.
    const QJsonValue id = colleague.value(QLatin1String("id"));
    if (id.isString() && !id.toString().isEmpty()) return id.toString();
    if (id.isDouble()) return QString::number(id.toInteger());
    return std::nullopt;
}

QString shareTitle(const QString& name) { return AppLang::tArgs(QStringLiteral("Condividi {c}"), {{QStringLiteral("c"), name.toUpper()}}); }
QString shareFailure(const QString& e) { return AppLang::tArgs(QStringLiteral("Operazione fallita: {e}"), {{QStringLiteral("e"), e}}); }
QString shareLoadError(const QString& e) { return AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), e}}); }

}  // namespace

ClientShareSheet::ClientShareSheet(core::ProviderContainer& container, TrainerClient client, QWidget* parent)
    : QWidget(parent), m_container(container), m_client(std::move(client)), m_service(container.read(trainerServiceProvider)) {
    setObjectName(QStringLiteral("clientShareSheet"));
    auto* col = new QVBoxLayout(this);
    ui::padding(col, 20, 10, 20, 22);
    col->setSpacing(px(8));
    col->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    // Reads m_client, not the client parameter, which the initializer list has already moved from.
    QLabel* title = ui::text(shareTitle(m_client.name), ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("shareTitle"));
    col->addWidget(title);
    QLabel* sub = ui::text(AppLang::t(QStringLiteral("Concedi accesso pieno a un collega della tua palestra.")),
                           ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    sub->setWordWrap(true);
    col->addWidget(sub);
    col->addSpacing(px(6));
    // The one part that rebuild clears; the heading above it stays for the life of the sheet.
    m_body = new QVBoxLayout();
    m_body->setSpacing(px(8));
    col->addLayout(m_body, 1);
    rebuild();
    // A QCoro task starts at once, so _load runs up to its first request before the constructor
    // returns; the dropped task then finishes by itself.
    _load();
}

QCoro::Task<void> ClientShareSheet::_load() {
    QPointer<ClientShareSheet> self(this);
    m_loading = true;
    m_error.reset();
    rebuild();
    const std::shared_ptr<TrainerService> service = m_service;
    const QString clientId = m_client.id;
    QList<QJsonObject> colleagues, shares;
    std::optional<QString> failure;
    try {
        // The two requests run one after the other into locals. If the second fails, the first
        // answer is discarded too, so the members never mix a new colleague list with old shares.
        colleagues = co_await service->listGymColleagues();
        shares = co_await service->listClientShares(clientId);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // The sheet may have been destroyed during the requests; no member may be touched before this
    // test.
    if (!self) co_return;
    if (failure) {
        m_error = failure;
    } else {
        m_colleagues.clear();
        // Rows without a usable id are dropped here, because rebuild dereferences the id without a
        // check.
        for (const QJsonObject& c : colleagues)
            if (shareColleagueId(c)) m_colleagues.append(c);
        m_shared.clear();
        // The variant turns a number or a text into the same string, so trainer_id 7 matches the
        // colleague id "7". A missing trainer_id gives an empty string, which matches no kept
        // colleague.
        for (const QJsonObject& s : shares) m_shared.insert(s.value(QLatin1String("trainer_id")).toVariant().toString());
    }
    m_loading = false;
    rebuild();
}

QCoro::Task<void> ClientShareSheet::_toggle(QString colleagueId, bool on) {
    // One request per colleague at a time: a second toggle for the same id is ignored until the
    // first ends, while other colleagues can have theirs running in parallel.
    if (m_busy.contains(colleagueId)) co_return;
    QPointer<ClientShareSheet> self(this);
    m_busy.insert(colleagueId);
    // Swaps the switch for a spinner. colleagueId is a copy in the coroutine frame, so it does not
    // depend on the switch callback that passed it.
    rebuild();
    const std::shared_ptr<TrainerService> service = m_service;
    const QString clientId = m_client.id;
    std::optional<QString> failure;
    try {
        if (on) co_await service->grantClientShare(clientId, colleagueId);
        else co_await service->revokeClientShare(clientId, colleagueId);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (failure) {
        showAppToast(this, shareFailure(*failure), ToastOptions::errorIf(true));
    } else {
        // m_shared changes only after the call returned without an exception. The next rebuild
        // creates the switch from this set, which puts it back in its old position after a
        // failure.
        if (on) m_shared.insert(colleagueId);
        else m_shared.remove(colleagueId);
        m_container.invalidate(trainerDataProvider);
    }
    // Needed on success and failure alike: an id left in m_busy would keep its spinner and have
    // later toggles refused.
    m_busy.remove(colleagueId);
    rebuild();
}

void ClientShareSheet::rebuild() {
    ui::clear(m_body);
    // The order of the tests matters: after a failed first load the colleague list is empty as
    // well, so the error has to be tested before the message for an empty list.
    if (m_loading) {
        m_body->addWidget(new KitSpinner(22, AppColors::primary()), 0, Qt::AlignCenter);
        return;
    }
    if (m_error) {
        QLabel* e = ui::text(shareLoadError(*m_error), ui::TextStyle::of(13, 600, ClientColors::danger()));
        e->setObjectName(QStringLiteral("shareError"));
        e->setWordWrap(true);
        m_body->addWidget(e);
        return;
    }
    if (m_colleagues.isEmpty()) {
        QLabel* none = ui::text(AppLang::t(QStringLiteral("Nessun altro trainer disponibile nella tua palestra.")),
                                ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("shareEmpty"));
        none->setWordWrap(true);
        m_body->addWidget(none);
        return;
    }
    auto* inner = new QWidget();
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(px(8));
    for (const QJsonObject& colleague : m_colleagues) {
        const QString id = *shareColleagueId(colleague);
        const QJsonValue nameValue = colleague.value(QLatin1String("username"));
        // Only a missing or non-text username becomes "Trainer"; an empty text stays empty.
        const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("Trainer");
        auto* rowBox = new QWidget();
        rowBox->setObjectName(QStringLiteral("shareRow"));
        rowBox->setProperty("colleagueId", id);
        auto* row = new QHBoxLayout(rowBox);
        ui::padding(row, 0, 4);
        row->setSpacing(px(12));
        const QString picture = colleague.value(QLatin1String("profile_picture")).toString();
        QWidget* initial = new InitialAvatar(name, 36, ClientColors::fg(0.08), ClientColors::textPrimary());
        if (!picture.isEmpty()) row->addWidget(new NetAvatar(picture, pxF(18), NetImageSize::avatarSm, std::nullopt, initial));
        else row->addWidget(initial);
        QLabel* label = ui::text(name, ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
        label->setObjectName(QStringLiteral("shareName"));
        row->addWidget(label, 1);
        if (m_busy.contains(id)) {
            auto* spin = new KitSpinner(18, AppColors::primary());
            spin->setObjectName(QStringLiteral("shareBusy"));
            row->addWidget(spin);
        } else {
            auto* toggle = new AppSwitch(m_shared.contains(id));
            toggle->setObjectName(QStringLiteral("shareSwitch"));
            // The id is captured by value because the callback runs long after this loop iteration
            // has ended.
            toggle->setOnToggled([this, id](bool on) { _toggle(id, on); });
            row->addWidget(toggle);
        }
        rows->addWidget(rowBox);
    }
    rows->addStretch();
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    // Measured after the rows are in. At a scale of 1, rows 120 high give a minimum of 120, while
    // rows 900 high stop at 360 and the rest scrolls.
    scroll->setMinimumHeight(std::min(px(360), inner->sizeHint().height()));
    m_body->addWidget(scroll, 1);
}

QCoro::Task<void> showClientShareSheet(QWidget* context, core::ProviderContainer& container, TrainerClient client) {
    // The client is copied into the builder, but the container is held by reference here and in
    // the sheet, so it must outlive both.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [&container, client](const DialogRoute<bool>&) {
        return new ClientShareSheet(container, client);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 16;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
