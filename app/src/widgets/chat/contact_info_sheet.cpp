// The contact card of a one-to-one chat and the avatar preview of a
// conversation: profile, mute, block.

#include "widgets/chat/group_chat_sheets.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/chat_texts.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/elided_label.h"
#include "widgets/shell/page_openers.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Reads a field as text. A missing key and a JSON null both give an empty string, so callers need
// only one isEmpty() test to find out that a value is absent.
QString contactText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// A label with its own font and colour, returned without a parent. Plain text format is set
// because QLabel would otherwise detect markup and render it instead of showing the characters as
// they are.
QLabel* contactLabel(const QString& text, double size, int weight, const QColor& color) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(chat_look::font(size, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

const QString kBlockWarning =
    QStringLiteral("Non potrete più inviarvi messaggi né vedere i contenuti l'uno dell'altro. L'amicizia verrà rimossa.");

// The block confirmation; true only when the user chose "Blocca".
QCoro::Task<bool> confirmBlock(QWidget* context, QString name) {
    auto* content = contactLabel(kBlockWarning, 13, 400, ClientColors::textSecondary());
    content->setWordWrap(true);
    AppDialogOptions<bool> options;
    // The buttons outlive this builder call, so each handler captures the route by value. The
    // value passed to pop becomes the result awaited below: false for "Annulla", true for
    // "Blocca".
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        auto* block = new AppActionButton(AppLang::t(QStringLiteral("Blocca")), [route] { route.pop(true); },
                                          AppActionVariant::danger);
        block->setObjectName(QStringLiteral("blockConfirm"));
        return QList<QWidget*>{cancel, block};
    };
    const QString title = AppLang::tArgs(QStringLiteral("Bloccare {n}?"), {{QStringLiteral("n"), name}});
    const std::optional<bool> sure = co_await showAppDialog<bool>(context, title, content, options);
    // A dialog closed without a button gives an empty optional, which compares unequal to true and
    // so counts as a refusal.
    co_return sure == true;
}

// A full-width text button with an icon at the foot of the card.
class FootButton : public KitPressable {
public:
    // The handler may be empty: the sheet passes one while an action is running. The fixed height
    // and expanding width let the column stretch the button across the card.
    FootButton(const QString& icon, const QString& label, const QColor& ink, std::function<void()> onPressed)
        : m_icon(icon), m_label(label), m_ink(ink) {
        setObjectName(QStringLiteral("contactBlock"));
        m_onPressed = std::move(onPressed);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(px(46));
        refreshLook();
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The hover fill needs an active button too, so a disabled one gives no sign of reacting
        // and is only drawn at half opacity.
        if (isHovered() && isActive()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), pxF(12), pxF(12));
            p.fillPath(path, ClientColors::fg(0.05));
        }
        p.setOpacity(isActive() ? 1.0 : 0.5);
        const QFont font = chat_look::font(15, 600);
        const double s = pxF(18);
        // Icon, gap and text are centred as one group. The text may take the width less 60 px, and
        // icon and gap add 18 + 8, so the group is at most the width less 34 px and keeps at least
        // 17 px free on either side.
        const QString text = QFontMetrics(font).elidedText(m_label, Qt::ElideRight, width() - px(60));
        const double w = s + pxF(8) + QFontMetricsF(font).horizontalAdvance(text);
        const double x = (width() - w) / 2;
        IconLibrary::paintTinted(p, QRectF(x, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon), m_ink);
        p.setPen(m_ink);
        p.setFont(font);
        // The rectangle reaches past the right edge on purpose of being wide enough: the text is
        // left-aligned and already elided, so it is not cut a second time.
        p.drawText(QRectF(x + s + pxF(8), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }

private:
    QString m_icon;
    QString m_label;
    QColor m_ink;
};

// The avatar preview's card: the picture with the title over it, then the actions.
class AvatarPreviewCard : public QWidget {
public:
    // Each action is a tuple of key, icon name, label and colour, and the list order is the button
    // order. The card does nothing itself on a tap; it reports the key through onAction.
    AvatarPreviewCard(const QString& title, const std::optional<QString>& picture, bool group,
                      const QList<std::tuple<QString, QString, QString, QColor>>& actions,
                      std::function<void(const QString&)> onAction)
        : m_title(title) {
        setObjectName(QStringLiteral("avatarPreview"));
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedWidth(px(300));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, px(8));
        column->setSpacing(0);
        NetImageOptions o;
        o.url = picture;
        o.size = NetImageSize::full;
        o.fit = NetImageFit::cover;
        o.background = ClientColors::fg(0.06);
        auto* image = new NetImage(o);
        image->setObjectName(QStringLiteral("avatarPreviewImage"));
        image->setFixedSize(px(300), px(300));
        auto* fallback = new QHBoxLayout(image);
        fallback->setContentsMargins(0, 0, 0, 0);
        // Without a picture an icon for a group or a person is centred in the image's area. The
        // layout exists either way but stays empty when there is a picture.
        if (!picture)
            fallback->addWidget(new ChatIcon(group ? QStringLiteral("people-fill") : QStringLiteral("person-fill"), 96,
                                             ClientColors::fg(0.35)),
                                0, Qt::AlignCenter);
        m_image = image;
        column->addWidget(image);
        auto* row = new QHBoxLayout();
        row->setContentsMargins(px(6), px(6), px(6), 0);
        row->setSpacing(0);
        for (const auto& [key, icon, label, color] : actions) {
            auto* button = new ChatTapBox();
            button->setObjectName(QStringLiteral("avatarPreviewAction"));
            button->setProperty("key", key);
            button->setProperty("label", label);
            button->setToolTip(label);
            button->setCursor(Qt::PointingHandCursor);
            button->setFixedHeight(px(44));
            // The handler owns a copy of the key, so a later tap does not depend on the caller's
            // list, which the card does not store.
            const QString k = key;
            button->setOnTap([onAction, k] {
                if (onAction) onAction(k);
            });
            auto* bl = new QHBoxLayout(button);
            bl->setContentsMargins(0, 0, 0, 0);
            bl->addWidget(new ChatIcon(icon, 22, color), 0, Qt::AlignCenter);
            // Equal stretch divides the row evenly: 300 px less the two 6 px margins leaves 288
            // px, so four actions get 72 px each and three get 96 px.
            row->addWidget(button, 1);
        }
        column->addLayout(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), pxF(14), pxF(14));
        p.fillPath(path, ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface());
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // The overlay is made once, at the first resize, and later resizes leave it alone because
        // the picture has a fixed size. It is a child of the image, added after the fallback icon,
        // so it is painted above both.
        if (!m_overlay) {
            // The title over the picture's top edge on a gradient from dark to clear.
            m_overlay = new TitleOverlay(m_title, m_image);
            m_overlay->setGeometry(0, 0, px(300), px(56));
            // Qt does not show a child by itself when it is added to a parent that is already
            // visible, hence the explicit call.
            m_overlay->show();
        }
    }

private:
    class TitleOverlay : public QWidget {
    public:
        TitleOverlay(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
            setObjectName(QStringLiteral("avatarPreviewTitle"));
            // Mouse events pass through the title to what lies beneath it.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, QColor(0, 0, 0, 150));
            g.setColorAt(1, QColor(0, 0, 0, 0));
            QPainterPath path;
            // The path is 14 px taller than the widget, 70 px for a height of 56, so its lower
            // rounded corners fall outside the clip. Only the upper corners show, with the same 14
            // px radius as the card; the lower edge stays straight where the gradient has faded
            // out.
            path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, pxF(14)), pxF(14), pxF(14));
            p.setClipRect(rect());
            p.fillPath(path, g);
            const QFont font = chat_look::font(16, 700);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRect(px(14), px(10), width() - px(28), px(24)), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(font).elidedText(m_title, Qt::ElideRight, width() - px(28)));
        }

    private:
        QString m_title;
    };

    QString m_title;
    QWidget* m_image = nullptr;
    QWidget* m_overlay = nullptr;
};

}  // namespace

// --- the contact card ---------------------------------------------------------------------------

std::optional<QString> ContactInfoSheet::roleLabel(const std::optional<QString>& role) {
    // Turns a role value into the text under the name. A missing or unlisted role gives nothing,
    // and rebuild then leaves the line out.
    if (!role) return std::nullopt;
    if (*role == QLatin1String("trainer")) return QStringLiteral("Trainer");
    if (*role == QLatin1String("nutritionist")) return AppLang::t(QStringLiteral("Nutrizionista"));
    if (*role == QLatin1String("owner")) return AppLang::t(QStringLiteral("Palestra"));
    if (*role == QLatin1String("staff")) return QStringLiteral("Staff");
    return std::nullopt;
}

// Takes over what the caller already knows, draws the card from it at once, and then starts the
// requests. Name and picture are therefore visible before any answer arrives; bio, role, mute and
// block state follow when load rebuilds the card.
ContactInfoSheet::ContactInfoSheet(core::ProviderContainer& container, QString otherUserId, QString name,
                                   std::optional<QString> picture, std::optional<QString> conversationId,
                                   std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_otherUserId(std::move(otherUserId)),
      m_name(std::move(name)),
      m_picture(std::move(picture)),
      m_conversationId(std::move(conversationId)),
      m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("contactInfoSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(px(20), px(10), px(20), px(14));
    m_column->setSpacing(0);
    setMinimumWidth(px(340));
    rebuild();
    platform::runDetached(load());
}

// Fetches the mute state, the block state and the public profile, then redraws. The new values are
// stored only after the last await, so the card never shows a mix of old and new state. Both the
// constructor and run use it, and openPreview's callback does too.
QCoro::Task<void> ContactInfoSheet::load() {
    QPointer<ContactInfoSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // The three requests run together.
    std::optional<QCoro::Task<QJsonArray>> conversations;
    // QCoro tasks start when they are called, so creating all three before the first co_await is
    // what makes them run side by side. The conversation list is needed only for the mute state
    // and is skipped when there is no conversation.
    if (m_conversationId) conversations.emplace(service->getConversations(true));
    QCoro::Task<QSet<QString>> blocked = service->getMyBlockedIds();
    QCoro::Task<QJsonObject> profile = service->getPublicUserProfile(m_otherUserId);
    QJsonObject profileMap;
    try {
        // A failed profile request is tolerated: the map stays empty, and the card is drawn
        // without bio and role.
        profileMap = co_await std::move(profile);
    } catch (...) {
    }
    QJsonArray list;
    QSet<QString> blockedIds;
    bool failed = false;
    try {
        if (conversations) list = co_await std::move(*conversations);
    } catch (...) {
        // Unlike the profile, the conversations and the block list are required. The failure is
        // only noted here, so that the remaining task is still awaited before load gives up.
        failed = true;
    }
    try {
        blockedIds = co_await std::move(blocked);
    } catch (...) {
        failed = true;
    }
    // The sheet may have been closed during the awaits, so no member is touched before this test.
    // After a failure the earlier state stays on screen, and loaded() is not emitted.
    if (!self || failed) co_return;
    bool muted = false;
    for (const QJsonValue& v : list) {
        if (!v.isObject() || !m_conversationId) continue;
        const QJsonObject c = v.toObject();
        // Only a JSON true counts as muted. A missing field, or a conversation that is not in the
        // list, leaves the result false.
        if (contactText(c, "id") == *m_conversationId && c.value(QLatin1String("muted")) == QJsonValue(true)) muted = true;
    }
    m_muted = muted;
    m_blocked = blockedIds.contains(m_otherUserId);
    const QJsonValue bio = profileMap.value(QLatin1String("bio"));
    // Trimming turns a bio made only of spaces into an empty string, which rebuild treats like no
    // bio at all.
    m_bio = bio.isUndefined() || bio.isNull() ? std::nullopt : std::optional<QString>(json::textOf(bio).trimmed());
    const QJsonValue role = profileMap.value(QLatin1String("role"));
    m_role = role.isUndefined() || role.isNull() ? std::nullopt : std::optional<QString>(json::textOf(role));
    rebuild();
    Q_EMIT loaded();
}

// Empties the column and builds the whole card again from the members. Nothing updates single
// widgets, so any change to m_muted, m_blocked, m_busy, m_bio or m_role shows only after another
// call.
void ContactInfoSheet::rebuild() {
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // deleteLater is needed because a rebuild can start inside a button's own tap handler:
        // unblocking goes from the tap through toggleBlock and run straight to here. Deleting at
        // once would destroy the button while its handler is still running.
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout()) {
            // The pills sit in a nested layout, but their parent is the sheet itself. Deleting the
            // layout would not remove them, so each is scheduled for deletion here; the layout
            // object then goes with the item below.
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    QPointer<ContactInfoSheet> self(this);
    m_column->addWidget(chat_sheet::sheetHandle());
    auto* avatarBox = new ChatTapBox([self] {
        if (self) platform::runDetached(self->openPreview());
    });
    avatarBox->setObjectName(QStringLiteral("contactAvatar"));
    avatarBox->setCursor(Qt::PointingHandCursor);
    auto* al = new QHBoxLayout(avatarBox);
    al->setContentsMargins(0, 0, 0, 0);
    // The first character in upper case, so "anna" gives "A"; an empty name gives "?".
    const QString initial = m_name.isEmpty() ? QStringLiteral("?") : m_name.left(1).toUpper();
    auto* letter = contactLabel(initial, 28, 700, ClientColors::fg(0.7));
    letter->setObjectName(QStringLiteral("contactInitial"));
    letter->setAlignment(Qt::AlignCenter);
    const QString picture = m_picture ? chat_texts::profilePictureUrl(*m_picture) : QString();
    // An address that comes out empty is passed on as no picture at all, not as an empty URL.
    al->addWidget(new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 36, NetImageSize::avatarSm,
                                ClientColors::fg(0.08), letter));
    m_column->addWidget(avatarBox, 0, Qt::AlignHCenter);
    m_column->addSpacing(px(10));
    auto* name = new ElidedLabel(m_name);
    name->setObjectName(QStringLiteral("contactName"));
    name->setFont(chat_look::font(19, 700));
    name->setAlignment(Qt::AlignCenter);
    QPalette np = name->palette();
    np.setColor(QPalette::WindowText, ClientColors::textPrimary());
    name->setPalette(np);
    m_column->addWidget(name);
    if (const std::optional<QString> role = roleLabel(m_role)) {
        auto* label = contactLabel(*role, 13, 600, AppColors::primary());
        label->setObjectName(QStringLiteral("contactRole"));
        m_column->addWidget(label, 0, Qt::AlignHCenter);
    }
    m_column->addSpacing(px(14));
    auto* pills = new QHBoxLayout();
    pills->setSpacing(px(10));
    pills->addStretch(1);
    // The handlers keep a pointer to the container, not a copy, so the container must outlive the
    // sheet.
    core::ProviderContainer* c = &m_container;
    const QString other = m_otherUserId;
    // While an action runs the pills get an empty handler, and a tap starts nothing. Otherwise the
    // handler checks the guarded pointer before it uses the sheet.
    auto* profile = new chat_sheet::PillButton(QStringLiteral("person-circle"), AppLang::t(QStringLiteral("Vedi profilo")),
                                               m_busy ? std::function<void()>() : std::function<void()>([self, c, other] {
                                                   if (self) platform::runDetached(community_open::openMemberSheet(self, *c, other));
                                               }));
    profile->setObjectName(QStringLiteral("contactProfile"));
    pills->addWidget(profile);
    // Muting belongs to a conversation, so a contact opened without one has no mute button.
    if (m_conversationId) {
        // Icon and label name what a tap will do, not the present state: a muted chat shows the
        // bell with "Riattiva", an unmuted one the crossed bell with "Silenzia".
        auto* mute = new chat_sheet::PillButton(m_muted ? QStringLiteral("bell") : QStringLiteral("bell-slash"),
                                                AppLang::t(m_muted ? QStringLiteral("Riattiva") : QStringLiteral("Silenzia")),
                                                m_busy ? std::function<void()>() : std::function<void()>([self] {
                                                    if (self) platform::runDetached(self->toggleMute());
                                                }));
        mute->setObjectName(QStringLiteral("contactMute"));
        pills->addWidget(mute);
    }
    pills->addStretch(1);
    m_column->addLayout(pills);
    m_column->addSpacing(px(14));
    auto* divider = new QWidget();
    // Keeps the line at least one pixel high, whatever px(1) comes to at the current scale.
    divider->setFixedHeight(std::max(1, px(1)));
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, AppBorder::color());
    divider->setPalette(dp);
    m_column->addWidget(divider);
    if (m_bio && !m_bio->isEmpty()) {
        m_column->addSpacing(px(12));
        m_column->addWidget(contactLabel(QStringLiteral("Bio"), 12, 700, ClientColors::textSecondary()));
        m_column->addSpacing(px(4));
        auto* bio = new ChatPlainText(*m_bio, chat_look::font(14), ClientColors::textPrimary(), px(460));
        bio->setObjectName(QStringLiteral("contactBio"));
        bio->setMaxLines(8);
        m_column->addWidget(bio);
    }
    // The stretch takes the spare height and so pushes the block button to the foot of the card.
    m_column->addStretch(1);
    m_column->addSpacing(px(12));
    // The name replaces {n} after the translation: for "Anna" the untranslated text is "Blocca
    // Anna", or "Sblocca Anna" once she is blocked.
    const QString label = AppLang::tArgs(m_blocked ? QStringLiteral("Sblocca {n}") : QStringLiteral("Blocca {n}"),
                                         {{QStringLiteral("n"), m_name}});
    auto* block = new FootButton(QStringLiteral("slash-circle"), label,
                                 m_blocked ? ClientColors::textPrimary() : ClientColors::danger(),
                                 m_busy ? std::function<void()>() : std::function<void()>([self] {
                                     if (self) platform::runDetached(self->toggleBlock());
                                 }));
    block->setProperty("label", label);
    m_column->addWidget(block);
}

// Runs one change at a time for toggleMute and toggleBlock. It disables the buttons, awaits the
// action, tells the owner, shows the toast, reloads the state and enables the buttons again. A
// call made while another is running returns without doing anything.
QCoro::Task<void> ContactInfoSheet::run(std::function<QCoro::Task<void>()> action, QString successText) {
    if (m_busy) co_return;
    m_busy = true;
    rebuild();
    QPointer<ContactInfoSheet> self(this);
    // Copied into the coroutine because the sheet, and m_onChanged with it, may be gone when the
    // action ends.
    const std::function<void()> onChanged = m_onChanged;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Without the sheet there is nowhere to show the error. The owner is not told either,
        // since the action did not succeed.
        if (!self) co_return;
        ToastOptions options;
        options.isError = true;
        showAppToast(this, groupSheetErrorDetail(failure, AppLang::t(QStringLiteral("Operazione non riuscita"))), options);
        m_busy = false;
        rebuild();
        co_return;
    }
    // Called before the test of self: the change has been made, so the owner must hear of it even
    // if the sheet was closed meanwhile.
    if (onChanged) onChanged();
    if (!self) co_return;
    showAppToast(this, successText);
    // The buttons stay disabled through the reload, so a second tap cannot act on the old mute or
    // block state.
    co_await load();
    if (!self) co_return;
    m_busy = false;
    // load draws the card while m_busy is still true, and after a failed request it does not draw
    // at all. This last rebuild is what gives the buttons their handlers back.
    rebuild();
}

// Turning notifications back on needs no question and goes straight to run. Muting first asks for
// a duration, and nothing is sent if the picker is closed without a choice.
QCoro::Task<void> ContactInfoSheet::toggleMute() {
    if (!m_conversationId || m_busy) co_return;
    QPointer<ContactInfoSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = *m_conversationId;
    if (m_muted) {
        // The action holds its own reference to the service and a copy of the id, so it does not
        // depend on the sheet while the request is under way.
        const std::function<QCoro::Task<void>()> action = [service, id]() { return service->setConversationMuted(id, false); };
        const QString done = AppLang::t(QStringLiteral("Notifiche riattivate"));
        co_await run(action, done);
        co_return;
    }
    const std::optional<MuteDurationChoice> choice = co_await showMuteDurationPicker(this);
    if (!self || !choice) co_return;
    // Two levels of optional meet here: an empty choice means the picker was dismissed, while a
    // choice with empty hours is still a choice and goes on to the service as it is.
    const std::optional<int> hours = choice->hours;
    const std::function<QCoro::Task<void>()> action = [service, id, hours]() {
        return service->setConversationMuted(id, true, hours);
    };
    const QString done = AppLang::t(QStringLiteral("Chat silenziata"));
    // m_busy is not set while the picker is open, so run tests it again before it starts the
    // action.
    co_await run(action, done);
}

// Unblocking acts at once; blocking asks for confirmation first. Both hand run an action and the
// text of its success toast.
QCoro::Task<void> ContactInfoSheet::toggleBlock() {
    if (m_busy) co_return;
    QPointer<ContactInfoSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_otherUserId;
    if (m_blocked) {
        // This lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine frame. The object must therefore exist until the request ends; run ensures
        // that by keeping the action as a by-value parameter.
        const std::function<QCoro::Task<void>()> action = [service, id]() -> QCoro::Task<void> {
            co_await service->unblockUser(id);
        };
        const QString done = AppLang::t(QStringLiteral("Utente sbloccato"));
        co_await run(action, done);
        co_return;
    }
    const QString name = m_name;
    const bool sure = co_await confirmBlock(this, name);
    if (!self || !sure) co_return;
    const std::function<QCoro::Task<void>()> action = [service, id]() -> QCoro::Task<void> { co_await service->blockUser(id); };
    const QString done = AppLang::t(QStringLiteral("Utente bloccato"));
    co_await run(action, done);
}

// Opens the avatar preview from the contact card by describing this contact as a conversation
// summary. With no is_group field the preview treats it as one-to-one, and an empty id, used when
// there is no conversation, makes it leave out the mute action.
QCoro::Task<void> ContactInfoSheet::openPreview() {
    QPointer<ContactInfoSheet> self(this);
    const QJsonObject summary{{QStringLiteral("id"), m_conversationId.value_or(QString())},
                              {QStringLiteral("other_user_id"), m_otherUserId},
                              {QStringLiteral("other_user_name"), m_name},
                              {QStringLiteral("other_user_profile_picture"), m_picture ? QJsonValue(*m_picture) : QJsonValue()},
                              {QStringLiteral("muted"), m_muted}};
    // A change made in the preview is passed on to the sheet's owner and then reloads the card, so
    // its buttons match the new state. If the sheet is gone, neither happens.
    const std::function<void()> onChanged = [self] {
        if (!self) return;
        if (self->m_onChanged) self->m_onChanged();
        platform::runDetached(self->load());
    };
    // An empty callback for opening the chat keeps "Apri chat" out of the preview's actions.
    const std::function<void()> none;
    co_await showAvatarActionPreview(this, m_container, summary, onChanged, none);
}

QCoro::Task<void> showContactInfoSheet(QWidget* context, core::ProviderContainer& container,
                                       std::optional<QString> conversationId, QString name,
                                       std::function<void()> onChanged, std::optional<QString> picture,
                                       QString otherUserId) {
    // The texts are by-value parameters and live in the coroutine frame, but the container is a
    // reference and must outlive the sheet.
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [c, otherUserId, name, picture, conversationId,
                                                                     onChanged](const DialogRoute<bool>&) {
        return new ContactInfoSheet(*c, otherUserId, name, picture, conversationId, onChanged);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    options.desktopMaxWidth = 480;
    SheetExtent extent;
    // The sheet opens at its largest extent, 0.85, and 0.5 is the smallest.
    extent.initial = 0.85;
    extent.min = 0.5;
    extent.max = 0.85;
    options.extent = extent;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

// --- the avatar preview ----------------------------------------------------------------------------

QCoro::Task<void> showAvatarActionPreview(QWidget* context, core::ProviderContainer& container, QJsonObject summary,
                                          std::function<void()> onChanged, std::function<void()> onOpenChat) {
    // Shows the picture with its actions and then carries out the chosen one. The card only
    // returns a key; the work is done here after it has closed, with the original context as
    // parent for any further sheet, dialog or toast.
    if (!context) co_return;
    // The context can be destroyed during any await below, so it is used through this guarded
    // pointer and tested again after each wait that precedes its use.
    QPointer<QWidget> ctx(context);
    const bool group = summary.value(QLatin1String("is_group")) == QJsonValue(true);
    const QString conversationId = contactText(summary, "id");
    const QString otherId = contactText(summary, "other_user_id");
    QString title = contactText(summary, "other_user_name");
    // The title falls back step by step: the other person's name, the group's name, then "Utente".
    // The picture below is chosen in the same way, except that it may stay empty.
    if (title.isEmpty()) title = contactText(summary, "group_name");
    if (title.isEmpty()) title = AppLang::t(QStringLiteral("Utente"));
    QString picture = contactText(summary, "other_user_profile_picture");
    if (picture.isEmpty()) picture = contactText(summary, "group_photo");
    const bool muted = summary.value(QLatin1String("muted")) == QJsonValue(true);
    std::shared_ptr<ClientService> service = container.read(clientServiceProvider);
    // Needed before the card is built, to choose between "Blocca" and "Sblocca". Groups skip the
    // request, and if it fails the value stays false and the card still opens.
    bool blocked = false;
    if (!group && !otherId.isEmpty()) {
        try {
            const QSet<QString> ids = co_await service->getMyBlockedIds();
            blocked = ids.contains(otherId);
        } catch (...) {
        }
    }
    if (!ctx) co_return;
    // The first element of each tuple is the key compared after the card closes, so a new action
    // needs an entry here and a branch below. With a chat callback and a conversation id, a group
    // gets open, info and mute; a person with a user id gets open, profile, mute and block.
    QList<std::tuple<QString, QString, QString, QColor>> actions;
    if (onOpenChat) actions.append({QStringLiteral("open"), QStringLiteral("chat-dots"), AppLang::t(QStringLiteral("Apri chat")), AppColors::primary()});
    if (group && !conversationId.isEmpty())
        actions.append({QStringLiteral("info"), QStringLiteral("info-circle"), AppLang::t(QStringLiteral("Info gruppo")), AppColors::primary()});
    else if (!group && !otherId.isEmpty())
        actions.append({QStringLiteral("profile"), QStringLiteral("person-circle"), AppLang::t(QStringLiteral("Profilo")), AppColors::primary()});
    if (!conversationId.isEmpty())
        actions.append({QStringLiteral("mute"), muted ? QStringLiteral("bell") : QStringLiteral("bell-slash"),
                        AppLang::t(muted ? QStringLiteral("Riattiva") : QStringLiteral("Silenzia")), AppColors::primary()});
    if (!group && !otherId.isEmpty())
        actions.append({QStringLiteral("block"), QStringLiteral("slash-circle"),
                        AppLang::t(blocked ? QStringLiteral("Sblocca") : QStringLiteral("Blocca")),
                        blocked ? AppColors::primary() : ClientColors::danger()});
    const std::optional<QString> shownPicture =
        picture.isEmpty() ? std::nullopt : std::optional<QString>(chat_texts::profilePictureUrl(picture));
    const std::function<QWidget*(const DialogRoute<QString>&)> build = [title, shownPicture, group,
                                                                        actions](const DialogRoute<QString>& route) {
        return new AvatarPreviewCard(title, shownPicture, group, actions, [route](const QString& key) { route.pop(key); });
    };
    const std::optional<QString> chosen = co_await showAppDialogBox<QString>(context, build);
    // Nothing was chosen if the card was dismissed, and nothing can be shown if the context is
    // gone.
    if (!ctx || !chosen) co_return;
    if (*chosen == QLatin1String("open")) {
        if (onOpenChat) onOpenChat();
        co_return;
    }
    if (*chosen == QLatin1String("info")) {
        const std::function<void()> none;
        // The group sheet receives onChanged itself, so this branch returns without calling it.
        co_await showGroupInfoSheet(ctx, container, conversationId, onChanged, none);
        co_return;
    }
    if (*chosen == QLatin1String("profile")) {
        co_await community_open::openMemberSheet(ctx, container, otherId);
        co_return;
    }
    std::exception_ptr failure;
    // Set only after a request has succeeded. It serves as the toast text and also as the sign
    // that something changed.
    QString done;
    try {
        if (*chosen == QLatin1String("mute")) {
            if (muted) {
                co_await service->setConversationMuted(conversationId, false);
                done = AppLang::t(QStringLiteral("Notifiche riattivate"));
            } else {
                const std::optional<MuteDurationChoice> choice = co_await showMuteDurationPicker(ctx);
                // Leaving the picker without a choice ends the whole call: no request, no toast
                // and no onChanged.
                if (!ctx || !choice) co_return;
                const std::optional<int> hours = choice->hours;
                co_await service->setConversationMuted(conversationId, true, hours);
                done = AppLang::t(QStringLiteral("Chat silenziata"));
            }
        } else if (*chosen == QLatin1String("block")) {
            if (blocked) {
                co_await service->unblockUser(otherId);
                done = AppLang::t(QStringLiteral("Utente sbloccato"));
            } else {
                // The question uses the title shown on the card, so a contact without a name is
                // asked about as "Utente".
                const bool sure = co_await confirmBlock(ctx, title);
                if (!ctx || !sure) co_return;
                co_await service->blockUser(otherId);
                done = AppLang::t(QStringLiteral("Utente bloccato"));
            }
        }
    } catch (...) {
        // Mute and block requests share this handler; the exception is kept and turned into one
        // error toast below.
        failure = std::current_exception();
    }
    if (failure) {
        if (!ctx) co_return;
        ToastOptions options;
        options.isError = true;
        showAppToast(ctx, groupSheetErrorDetail(failure, AppLang::t(QStringLiteral("Operazione non riuscita"))), options);
        co_return;
    }
    if (done.isEmpty()) co_return;
    if (ctx) showAppToast(ctx, done);
    // Runs even when the context is gone and the toast was skipped, because the change has already
    // been made and lists that show this conversation may need to follow it.
    if (onChanged) onChanged();
}
