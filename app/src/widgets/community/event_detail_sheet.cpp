#include "widgets/community/event_detail_sheet.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/gym_page_rules.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/image_urls.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/account/email_verification.h"
#include "widgets/external_links.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

QString eventText(const QJsonObject& o, const char* key) { return json::textOf(o.value(L1(key))); }

// One line of the information box: the icon, the text, then the trailing text.
QWidget* metaRow(AppGlyph icon, const QString& text, const QString& trailing, const char* name) {
    auto* row = new QWidget();
    row->setObjectName(QLatin1String(name));
    auto* line = ui::hbox({new AppGlyphIcon(icon, 18, ClientColors::textSecondary()), ui::gap(10)});
    QLabel* label = ui::text(text, ui::TextStyle::of(14, 500, ClientColors::textPrimary()));
    label->setObjectName(QLatin1String(name) + QStringLiteral("Text"));
    label->setWordWrap(true);
    line->addWidget(label, 1);
    if (!trailing.isEmpty()) {
        QLabel* t = ui::text(trailing, ui::TextStyle::of(13, 700, AppColors::primary()));
        t->setObjectName(QLatin1String(name) + QStringLiteral("Trailing"));
        line->addWidget(t);
    }
    row->setLayout(line);
    return row;
}

}  // namespace

EventDetailSheet::EventDetailSheet(core::ProviderContainer& container, QJsonObject post, QWidget* parent)
    : QWidget(parent), m_container(container), m_post(std::move(post)) {
    setObjectName(QStringLiteral("eventDetailSheet"));
    setProperty("surfaceName", QStringLiteral("EventDetailSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void EventDetailSheet::rebuild() {
    ui::discard(m_body);
    auto* body = new QWidget(this);
    m_body = body;
    const QWidget* top = window();
    const bool wide = top && top->width() >= px(600);
    auto* column = new QVBoxLayout(body);
    ui::padding(column, 20, wide ? 20 : 8, 20, wide ? 20 : 16);
    column->setSpacing(px(12));
    if (!wide) {
        auto* handle = new QWidget();
        handle->setObjectName(QStringLiteral("eventGrabHandle"));
        handle->setFixedSize(px(40), px(4));
        handle->setAttribute(Qt::WA_StyledBackground);
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(ClientColors::fg(0.2).name(QColor::HexArgb)).arg(px(2)));
        column->addWidget(handle, 0, Qt::AlignHCenter);
    }
    const QString image = eventText(m_post, "image_url");
    if (!image.isEmpty()) {
        NetImageOptions options;
        options.url = resolveImageUrl(image);
        options.size = NetImageSize::feed;
        options.radius = 12;
        options.blurhash = eventText(m_post, "image_url_blurhash");
        auto* picture = new NetImage(options);
        picture->setObjectName(QStringLiteral("eventPicture"));
        picture->setFixedHeight(px(400 * 9 / 16));
        column->addWidget(picture);
    }
    auto* pill = new QWidget();
    pill->setObjectName(QStringLiteral("eventPill"));
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(QStringLiteral("#eventPill { background: %1; border-radius: %2px; }")
                            .arg(QColor(0x3B, 0x82, 0xF6, 40).name(QColor::HexArgb))
                            .arg(px(10)));
    auto* pillRow = ui::hbox({new AppGlyphIcon(AppIcons::calendar, 14, QColor(0x3B, 0x82, 0xF6)), ui::gap(6),
                              ui::text(QStringLiteral("EVENTO"), ui::TextStyle::of(11, 800, QColor(0x3B, 0x82, 0xF6)))});
    ui::padding(pillRow, 10, 4);
    pill->setLayout(pillRow);
    column->addWidget(pill, 0, Qt::AlignLeft);

    QLabel* title = ui::text(event_post::titleOf(m_post), ui::TextStyle::of(22, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("eventTitle"));
    title->setWordWrap(true);
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    QString description = eventText(m_post, "banner_subhead").trimmed();
    if (description.isEmpty()) description = eventText(m_post, "content").trimmed();
    if (!description.isEmpty()) {
        QLabel* d = ui::text(description, ui::TextStyle::of(14, 400, ClientColors::textSecondary()));
        d->setObjectName(QStringLiteral("eventDescription"));
        d->setWordWrap(true);
        d->setTextFormat(Qt::PlainText);
        column->addWidget(d);
    }

    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("eventInfoBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#eventInfoBox { background: %1; border-radius: %2px; }")
                           .arg(ClientColors::fg(0.05).name(QColor::HexArgb))
                           .arg(px(12)));
    auto* info = new QVBoxLayout(box);
    ui::padding(info, 14, 12);
    info->setSpacing(px(10));
    const QString date = eventText(m_post, "event_date");
    const QString time = eventText(m_post, "event_time");
    if (m_post.contains(L1("event_date")) && !m_post.value(L1("event_date")).isNull()) {
        QString when = event_post::formatDate(date);
        if (!time.isEmpty()) when += QStringLiteral(" alle ") + time;
        info->addWidget(metaRow(AppIcons::calendarPending, when, QString(), "eventWhen"));
    }
    const QString place = eventText(m_post, "event_location").trimmed();
    if (!place.isEmpty()) info->addWidget(metaRow(AppIcons::pin, place, QString(), "eventWhere"));
    const QJsonValue maxValue = m_post.value(L1("max_participants"));
    const std::optional<qint64> max = maxValue.isDouble() ? std::optional<qint64>(json::clampToInt64(maxValue.toDouble())) : std::nullopt;
    const qint64 count = qint64(m_post.value(L1("participant_count")).toDouble(0));
    const bool participating = m_post.value(L1("is_participating")) == QJsonValue(true);
    info->addWidget(metaRow(AppIcons::users, event_post::participantsText(count, max),
                            participating ? QStringLiteral("Partecipi") : QString(), "eventParticipants"));
    column->addWidget(box);

    if (event_post::isExpired(date, time, core::currentDateTime())) {
        auto* over = ui::hbox({new AppGlyphIcon(AppIcons::calendar, 16, ClientColors::textTertiary()), ui::gap(8),
                               ui::text(QStringLiteral("Evento concluso"), ui::TextStyle::of(14, 600, ClientColors::textTertiary()))});
        auto* overRow = new QWidget();
        overRow->setObjectName(QStringLiteral("eventOver"));
        overRow->setLayout(over);
        column->addWidget(overRow);
    } else {
        const bool full = event_post::isFull(m_post);
        const bool hasId = !eventText(m_post, "id").isEmpty();
        QPointer<EventDetailSheet> self(this);
        const QString label = full ? QStringLiteral("Posti esauriti")
                              : participating ? QStringLiteral("Annulla partecipazione")
                                              : QStringLiteral("Partecipa");
        auto* button = new AppActionButton(label, [self] {
            if (self) self->toggleParticipate();
        }, participating ? AppActionVariant::neutral : AppActionVariant::primary);
        button->setObjectName(QStringLiteral("eventParticipate"));
        button->setFixedHeight(px(46));
        button->setBusy(m_busy);
        // A post without an id has nowhere to send the participation.
        button->setEnabledOverride(!m_busy && !full && hasId);
        column->addWidget(button);
    }
    m_column->addWidget(body);
    Q_EMIT shownChanged();
}

QCoro::Task<void> EventDetailSheet::toggleParticipate() {
    const QString id = eventText(m_post, "id");
    if (m_busy || id.isEmpty()) co_return;
    QPointer<EventDetailSheet> self(this);
    const bool was = m_post.value(L1("is_participating")) == QJsonValue(true);
    const qint64 count = qint64(m_post.value(L1("participant_count")).toDouble(0));
    m_busy = true;
    m_post.insert(QStringLiteral("is_participating"), !was);
    // Leaving at 0 stays at 0.
    m_post.insert(QStringLiteral("participant_count"), double(was ? std::max<qint64>(0, count - 1) : count + 1));
    rebuild();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        const QJsonObject answer = co_await service->toggleEventParticipation(id, !was);
        if (!self) co_return;
        const QJsonValue server = answer.value(L1("participant_count"));
        if (server.isDouble()) m_post.insert(QStringLiteral("participant_count"), server.toDouble());
        if (!was && !eventText(m_post, "event_date").isEmpty()) launchEventIcs();
    } catch (...) {
        if (!self) co_return;
        m_post.insert(QStringLiteral("is_participating"), was);
        m_post.insert(QStringLiteral("participant_count"), double(count));
        if (isEmailNotVerifiedError(std::current_exception())) {
            showEmailVerificationRequiredSheet(this, m_container);
        } else {
            showAppToast(this, AppLang::t(QStringLiteral("Impossibile aggiornare la partecipazione. Riprova.")), ToastOptions::errorIf(true));
        }
    }
    m_busy = false;
    rebuild();
}

void EventDetailSheet::launchEventIcs() {
    // The link carries no session; a refusal of the opener is silent.
    openExternally(QUrl(event_post::calendarLink(ApiConfig::baseUrl(), eventText(m_post, "id"))));
}

QCoro::Task<void> showEventDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, post](const DialogRoute<bool>&) -> QWidget* {
        return new EventDetailSheet(*c, post);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 440;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.barrierColor = QColor(0, 0, 0, 166);
    co_await showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
}
