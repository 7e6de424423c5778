/*
 * Draws the sheet from one JSON copy of the post, m_post, and makes the content anew when a value
 * in it changes or a tap settles. Three paths write to that copy: the constructor, which lays a
 * pending wish over the post it was given, the listener on postStatsPatchProvider, and the show
 * callback of toggleParticipate(). The last two call rebuild() after writing, and rebuild() ends
 * by emitting shownChanged(). Button label, count and trailing text are all read from m_post,
 * which keeps them in step. toggleParticipate() can outlive the widget, so it tests a QPointer
 * after its wait.
 */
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
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/session_toggles.h"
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
    // The stretch of 1 gives the text the free width, so it wraps there and keeps the trailing
    // text at the far edge.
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
    // A change on its way from another view shows as it is wanted.
    const QString id = eventText(m_post, "id");
    // Only a JSON true counts: a missing key, null, 1 or the text "true" all read as not
    // participating.
    const bool participating = m_post.value(L1("is_participating")) == QJsonValue(true);
    const std::optional<bool> wanted =
        id.isEmpty() ? std::nullopt : session_toggles::of(m_container, session_toggles::Kind::eventParticipation)->wanted(id);
    // The count moves only when the wish differs from the post, otherwise a person already counted
    // would be counted twice. A post with false and 4 shows 5 for a wish of true; a post with true
    // and 0 stays at 0 for a wish of false, not -1.
    if (wanted && *wanted != participating) {
        const qint64 count = json::clampToInt64(m_post.value(L1("participant_count")).toDouble(0), 0);
        m_post.insert(QStringLiteral("is_participating"), *wanted);
        m_post.insert(QStringLiteral("participant_count"), double(*wanted ? count + 1 : std::max<qint64>(0, count - 1)));
    }
    // What any view shows of the event reaches the sheet.
    m_container.listen(postStatsPatchProvider, this, [this](const std::optional<QJsonObject>& patch) {
        // A patch for another post is dropped by its id. The test for an empty id is needed as
        // well, since a patch and a post that both lack one would compare equal.
        if (!patch || eventText(*patch, "id") != eventText(m_post, "id") || eventText(m_post, "id").isEmpty()) return;
        bool changed = false;
        for (const char* key : {"is_participating", "participant_count"}) {
            // An undefined value means the patch does not mention the key, so the sheet keeps its
            // own. Equal values are skipped to save a rebuild when the patch only repeats what is
            // already shown.
            const QJsonValue value = patch->value(L1(key));
            if (value.isUndefined() || m_post.value(L1(key)) == value) continue;
            m_post.insert(QLatin1String(key), value);
            changed = true;
        }
        if (changed) rebuild();
    });
    rebuild();
}

void EventDetailSheet::rebuild() {
    // Nothing is updated in place: the old body goes and a new one is filled. m_body has to point
    // at the new one, or the next call could not discard it.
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
        // A 16:9 picture for the widest desktop sheet: 440 less 20 of padding on each side leaves
        // 400, and 400 * 9 / 16 is 225. The height stays the same on narrower sheets.
        picture->setFixedHeight(px(400 * 9 / 16));
        column->addWidget(picture);
    }
    auto* pill = new QWidget();
    pill->setObjectName(QStringLiteral("eventPill"));
    pill->setAttribute(Qt::WA_StyledBackground);
    // The "#eventPill" selector keeps the background off the child labels, so it must match the
    // object name set above. HexArgb is needed to carry the alpha: 40 is hex 28, which gives
    // "#283b82f6", while the default format would drop it.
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
    // The text comes from the post, so it is shown as typed; with automatic detection a title
    // containing tags could be drawn as rich text.
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    // The subhead wins over the content. Both are trimmed first, so a subhead of blanks falls
    // through to the content, and blanks in both leave the description out.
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
    // The time is shown only behind a date: with "18:30" the row ends in " alle 18:30", and a time
    // without a date adds no row.
    if (m_post.contains(L1("event_date")) && !m_post.value(L1("event_date")).isNull()) {
        QString when = event_post::formatDate(date);
        if (!time.isEmpty()) when += QStringLiteral(" alle ") + time;
        info->addWidget(metaRow(AppIcons::calendarPending, when, QString(), "eventWhen"));
    }
    const QString place = eventText(m_post, "event_location").trimmed();
    if (!place.isEmpty()) info->addWidget(metaRow(AppIcons::pin, place, QString(), "eventWhere"));
    const QJsonValue maxValue = m_post.value(L1("max_participants"));
    // Only a JSON number sets a maximum. Null, a missing key or a text leaves it unset, which
    // participantsText() receives as an empty optional.
    const std::optional<qint64> max = maxValue.isDouble() ? std::optional<qint64>(json::clampToInt64(maxValue.toDouble())) : std::nullopt;
    const qint64 count = json::clampToInt64(m_post.value(L1("participant_count")).toDouble(0), 0);
    const bool participating = m_post.value(L1("is_participating")) == QJsonValue(true);
    info->addWidget(metaRow(AppIcons::users, event_post::participantsText(count, max),
                            participating ? QStringLiteral("Partecipi") : QString(), "eventParticipants"));
    column->addWidget(box);

    // The clock is read at each rebuild. Once the event is over no button is made, so the sheet
    // then offers no way to join or leave.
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
        // A post without an id has nowhere to send the participation. A tap
        // while a change runs is the newest wish (sent once the first answered).
        button->setEnabledOverride(!full && hasId);
        column->addWidget(button);
    }
    // The body enters the layout already filled and the signal comes last, so a listener finds the
    // new widgets in place.
    m_column->addWidget(body);
    Q_EMIT shownChanged();
}

QCoro::Task<void> EventDetailSheet::toggleParticipate() {
    const QString id = eventText(m_post, "id");
    if (id.isEmpty()) co_return;
    QPointer<EventDetailSheet> self(this);
    // The session's toggle (one state for the event wherever it shows: the
    // feed's cards, the post page, the gym page follow the post's patch):
    // shown at once, one request at a time, the newest tap sent once the
    // first answered, also after the sheet closed; a refusal is taken back
    // and said, in the window when the sheet went.
    const auto show = [self](bool on, int count) {
        if (!self) return;
        self->m_post.insert(QStringLiteral("is_participating"), on);
        self->m_post.insert(QStringLiteral("participant_count"), count);
        self->rebuild();
    };
    // Taken while the sheet still exists, because a refusal may come after it has closed and the
    // toast then needs another widget to show in.
    const ToastPlace place(this);
    const QPointer<core::ProviderContainer> container(&m_container);
    const auto refused = [place, container](std::exception_ptr error) {
        QWidget* where = place.widget();
        if (!where || !container || container->isDisposed()) return;
        // An unverified e-mail gets its own sheet in place of the toast, hence the return. That
        // sheet is a coroutine and this callback is not, so it runs detached.
        if (isEmailNotVerifiedError(error)) {
            platform::runDetached(showEmailVerificationRequiredSheet(where, *container));
            return;
        }
        place.show(AppLang::t(QStringLiteral("Impossibile aggiornare la partecipazione. Riprova.")), ToastOptions::errorIf(true));
    };
    // Set before the tap starts, so that a listener of shownChanged() already reads isBusy() as
    // true when show rebuilds the sheet.
    m_busy = true;
    QCoro::Task<std::optional<optimistic::TapOutcome>> tapping = tapEventParticipation(m_container, m_post, show, refused);
    const std::optional<optimistic::TapOutcome> outcome = co_await std::move(tapping);
    if (!self) co_return;
    // The toggle is asked instead of simply writing false: a tap that joined a running change gets
    // here while that change is still under way. A disposed container can no longer be asked and
    // counts as idle.
    m_busy = m_container.isDisposed() ? false : session_toggles::of(m_container, session_toggles::Kind::eventParticipation)->busy(id);
    // The haptic and the calendar belong to a join that held. A tap that merged into a running
    // change is left out, so quick taps do not open the calendar file once each.
    if (outcome && !outcome->joined && outcome->held && outcome->on) {
        Haptics::medium();
        if (!eventText(m_post, "event_date").isEmpty()) launchEventIcs();
    }
    rebuild();
}

void EventDetailSheet::launchEventIcs() {
    // The link carries no session; a refusal of the opener is silent.
    openExternally(QUrl(event_post::calendarLink(ApiConfig::baseUrl(), eventText(m_post, "id"))));
}

QCoro::Task<void> showEventDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post) {
    if (!context) co_return;
    // The coroutine and the builder keep a pointer, not a copy, so the container has to outlive
    // the sheet. The post is copied into the builder.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, post](const DialogRoute<bool>&) -> QWidget* {
        return new EventDetailSheet(*c, post);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 440;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    // An alpha of 166 out of 255 darkens what lies behind the sheet by about 65 percent.
    options.barrierColor = QColor(0, 0, 0, 166);
    co_await showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
}
