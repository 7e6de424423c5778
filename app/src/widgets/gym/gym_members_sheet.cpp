#include "widgets/gym/gym_members_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/image_urls.h"
#include "widgets/app_sheets.h"
#include "widgets/chat/chat_parts.h"
#include "widgets/chat/chat_sheet_parts.h"
#include "widgets/layout.h"
#include "widgets/community/member_profile_sheet.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/app_switch.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

QString gymMemberText(const QJsonObject& o, const char* key) { return json::textOf(o.value(L1(key))); }

QString gymMemberName(const QJsonObject& m) {
    QString name = gymMemberText(m, "username");
    if (name.isEmpty()) name = gymMemberText(m, "name");
    if (name.isEmpty()) name = AppLang::t(QStringLiteral("Utente"));
    return name;
}

QWidget* gymMemberAvatar(const QString& picture, const QString& name) {
    const QString letter = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    QLabel* initial = ui::text(letter, ui::TextStyle::of(16, 700, AppColors::primary()));
    initial->setAlignment(Qt::AlignCenter);
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : resolveImageUrl(picture), 22, NetImageSize::avatarSm,
                                 colors::withAlpha(AppColors::primary(), 0.15), initial);
    avatar->setFixedSize(px(44), px(44));
    return avatar;
}

}  // namespace

GymMembersContent::GymMembersContent(core::ProviderContainer& container, QWidget* outer, std::optional<QString> gymId,
                                     QString gymName, QWidget* parent)
    : QWidget(parent), m_container(container), m_outer(outer), m_gymId(std::move(gymId)) {
    setObjectName(QStringLiteral("gymMembersSheet"));
    setProperty("surfaceName", QStringLiteral("GymMembersSheet"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, 10, 20, 0);
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle());
    QWidget* title = chat_sheet::sheetTitle(titleFor(gymName));
    title->setObjectName(QStringLiteral("gymMembersTitle"));
    column->addWidget(title);
    auto* scroll = new QScrollArea();
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* listHost = new QWidget();
    listHost->setAutoFillBackground(false);
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, px(16));
    m_list->setSpacing(px(4));
    scroll->setWidget(listHost);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    QPointer<GymMembersContent> self(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self) self->buildMore();
    });
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [self] {
        if (self) self->buildMore();
    });
    rebuild();
    platform::runDetached(load());
}

QString GymMembersContent::titleFor(const QString& gymName) {
    if (gymName.isEmpty()) return AppLang::t(QStringLiteral("Membri Palestra"));
    return AppLang::tArgs(QStringLiteral("Membri · {g}"), {{QStringLiteral("g"), gymName}});
}

QCoro::Task<void> GymMembersContent::load() {
    if (m_fetching || !m_hasMore) co_return;
    QPointer<GymMembersContent> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const bool first = m_loading;
    const int offset = int(m_members.size());
    m_fetching = true;
    QJsonArray page;
    bool failed = false;
    try {
        page = co_await service->getGymMembersPage(m_gymId, offset, kPageSize);
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    m_fetching = false;
    if (failed) {
        // A first page that fails reads as an empty gym; a later one is asked again on the next scroll.
        if (first) m_hasMore = false;
    } else {
        // Shorter than asked for: the last page. Longer: a backend that does not page sent them all.
        m_hasMore = page.size() == kPageSize;
        for (const QJsonValue& v : page) {
            if (!v.isObject()) continue;
            const QJsonObject member = v.toObject();
            const QString id = gymMemberText(member, "id");
            if (!id.isEmpty()) {
                if (m_seenIds.contains(id)) continue;  // a member moved across pages
                m_seenIds.insert(id);
            }
            m_members.append(member);
        }
    }
    if (first) {
        m_loading = false;
        rebuild();
    } else if (!failed) {
        buildMore();  // a failure waits for the next scroll: no request loop at the end of the list
    }
}

void GymMembersContent::maybeFetchMore() {
    if (m_loading || m_fetching || !m_hasMore || m_built < m_members.size()) return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() < bar->maximum() - m_scroll->viewport()->height()) return;
    platform::runDetached(load());
}

void GymMembersContent::rebuild() {
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* w = item->widget()) ui::discard(w);
        delete item;
    }
    m_built = 0;
    if (m_loading) {
        auto* spinner = new KitSpinner(28, AppColors::primary(), 3);
        spinner->setObjectName(QStringLiteral("gymMembersLoading"));
        m_list->addSpacing(px(40));
        m_list->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (m_members.isEmpty()) {
        QWidget* empty = chat_sheet::emptyState(AppLang::t(QStringLiteral("Nessun membro trovato")), QStringLiteral("people"));
        empty->setObjectName(QStringLiteral("gymMembersEmpty"));
        m_list->addWidget(empty);
    } else {
        m_built = std::min(int(m_members.size()), kRowsPerStep);
        for (int i = 0; i < m_built; ++i) m_list->addWidget(memberRow(m_members.at(i)));
    }
    m_list->addStretch(1);
    Q_EMIT shownChanged();
}

void GymMembersContent::buildMore() {
    if (m_loading) return;
    if (m_built >= m_members.size()) return maybeFetchMore();
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() < bar->maximum() - m_scroll->viewport()->height()) return;
    const int upTo = std::min(int(m_members.size()), m_built + kRowsPerStep);
    // Before the closing stretch.
    for (int i = m_built; i < upTo; ++i) m_list->insertWidget(m_list->count() - 1, memberRow(m_members.at(i)));
    m_built = upTo;
    Q_EMIT shownChanged();
}

QWidget* GymMembersContent::memberRow(const QJsonObject& member) {
    const QString id = gymMemberText(member, "id");
    const QString name = gymMemberName(member);
    QPointer<GymMembersContent> self(this);
    auto* row = new ChatTapBox(id.isEmpty() ? std::function<void()>() : [self, id] {
        if (self) self->openMember(id);
    });
    row->setObjectName(QStringLiteral("gymMemberRow"));
    row->setProperty("memberId", id);
    if (!id.isEmpty()) row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(6), 0, px(6));
    line->setSpacing(px(12));
    line->addWidget(gymMemberAvatar(gymMemberText(member, "profile_picture"), name));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* nameLine = new QHBoxLayout();
    nameLine->setSpacing(px(6));
    QLabel* nameLabel = ui::text(name, ui::TextStyle::of(14.5, 600, ClientColors::textPrimary()));
    nameLabel->setObjectName(QStringLiteral("gymMemberName"));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLine->addWidget(nameLabel);
    if (member.value(L1("is_blocked_by_me")) == QJsonValue(true)) {
        const QColor red = QColor::fromRgba(0xFFEF4444);
        QLabel* badge = ui::text(AppLang::t(QStringLiteral("Bloccato")), ui::TextStyle::of(10.5, 700, red));
        badge->setObjectName(QStringLiteral("gymMemberBlocked"));
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                                 .arg(colors::withAlpha(red, 0.14).name(QColor::HexArgb))
                                 .arg(px(6))
                                 .arg(px(1))
                                 .arg(px(6)));
        nameLine->addWidget(badge);
    }
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    if (gymMemberText(member, "friendship_status") == L1("friends")) {
        const QColor green = ClientColors::success();
        auto* friends = ui::hbox({new AppGlyphIcon(AppIcons::users, 13, green), ui::gap(4),
                                  ui::text(AppLang::t(QStringLiteral("Amici")), ui::TextStyle::of(12, 600, green))});
        auto* friendsRow = new QWidget();
        friendsRow->setObjectName(QStringLiteral("gymMemberFriends"));
        friendsRow->setLayout(friends);
        texts->addWidget(friendsRow);
    }
    line->addLayout(texts, 1);
    line->addWidget(ui::text(AppLang::t(QStringLiteral("Vedi")), ui::TextStyle::of(13, 600, AppColors::primary())));
    line->addWidget(new AppGlyphIcon(AppIcons::arrowForward, 16, ClientColors::textTertiary()));
    return row;
}

void GymMembersContent::openMember(const QString& id) {
    QPointer<QWidget> outer = m_outer;
    core::ProviderContainer* c = &m_container;
    OverlayRoute::pop(this);
    if (outer) platform::runDetached(showMemberProfileSheet(outer, *c, id));
}

QCoro::Task<void> showGymMembersSheet(QWidget* context, core::ProviderContainer& container, std::optional<QString> gymId,
                                      QString gymName) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    QPointer<QWidget> outer(context);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, outer, gymId, gymName](const DialogRoute<bool>&) -> QWidget* {
        return new GymMembersContent(*c, outer, gymId, gymName);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.7, 0.4, 0.9};
    co_await showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
}
