/*
 * Builds the dashboard's trainer card, the card for a client without a trainer and the banner of
 * gym invitations. The trainer card redraws its content when the trainer data it shows changes,
 * the no-trainer card is filled once in its constructor, and the banner watches a provider and
 * replaces its rows with each value it receives. None of them navigates by itself: taps go out
 * through the callbacks given to the constructors, with the trainer's or the invitation's id where
 * one is needed.
 */
#include "widgets/home/home_trainer_cards.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "widgets/app_button.h"
#include "widgets/focus_mark.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_text.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One ink for the whole trainer card, faded by alpha: full for the name, 0.35 for the label and
// the fallback icon, 0.10 behind the avatar and less for the buttons.
QColor trainerInk(double a = 1.0) {
    return colors::withAlpha(ClientColors::isLight() ? QColor(0xFF141414u) : QColor(0xFFF5F5F5u), a);
}

// A 40 px square button with a set icon.
class TrainerSquareButton : public FocusPressable {
public:
    // The button shows only an icon, so the label is what a screen reader and the tooltip have to
    // name it by.
    TrainerSquareButton(const QString& icon, const QString& label, std::function<void()> onTap) : m_icon(icon) {
        setFixedSize(px(40), px(40));
        setAccessibleName(label);
        setToolTip(label);
        setOnPressed(std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(trainerInk(isHovered() ? 0.09 : 0.05));
        p.drawRoundedRect(r, pxF(12), pxF(12));
        // Half the icon's 18 px is taken off the centre on both axes, which leaves 11 px around it
        // in the 40 px square.
        const QRectF box(r.center() - QPointF(pxF(9), pxF(9)), QSizeF(pxF(18), pxF(18)));
        HomeSetIcon::paintNamed(p, box, m_icon, ClientColors::textSecondary());
        paintFocusMark(p, r, 12);
    }
    // Keep equal to the corner radius in paintEvent() and to the value given to paintFocusMark(),
    // so that the ring follows the button's shape.
    double focusRingRadius() const override { return 12; }

private:
    QString m_icon;
};

// Accepts ids and names sent as text or as a number. A number goes through a 64-bit integer
// because QString::number() on a double would write 12345678 as "1.23457e+07". Null, a missing
// key, a boolean, an array or an object give an empty string.
QString cardTextOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(json::clampToInt64(v.toDouble()));
    return {};
}

}  // namespace

// The callbacks are stored in the initializer list because setProfile() in the body already hands
// them to the buttons it creates.
HomeTrainerCard::HomeTrainerCard(const ClientProfile& profile, std::function<void()> onChat,
                                 std::function<void()> onAppointments, std::function<void(const QString&)> onOpenProfile,
                                 QWidget* parent)
    : QWidget(parent), m_onChat(std::move(onChat)), m_onAppointments(std::move(onAppointments)),
      m_onOpenProfile(std::move(onOpenProfile)) {
    setObjectName(QStringLiteral("home-trainer"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    setProfile(profile);
}

// Only the four fields in Shown are compared, so other changes to the profile leave the widgets
// alone. A further field drawn on this card must be added to Shown too, or a change to it alone
// would not appear. The test of m_content lets the first call build even for a profile without
// trainer data.
void HomeTrainerCard::setProfile(const ClientProfile& profile) {
    const Shown shown{profile.trainerName, profile.trainerId, profile.trainerPicture, profile.trainerPictureBlurhash};
    if (m_content && shown == m_shown) return;
    m_shown = shown;
    ui::discard(m_content);
    auto* card = new HomeCard();
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(px(16), px(16), px(16), px(16));
    row->setSpacing(0);
    auto* fallback = new HomeSetIcon(QStringLiteral("person-fill"), 20, trainerInk(0.35));
    auto* avatar = new NetAvatar(profile.trainerPicture, 20, NetImageSize::avatarSm, trainerInk(0.10), fallback,
                                 profile.trainerPictureBlurhash.value_or(QString()));
    avatar->setObjectName(QStringLiteral("homeTrainerAvatar"));
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    row->addSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    ui::TextStyle label = ui::TextStyle::of(10, 700, trainerInk(0.35));
    label.letterSpacing = 1.2;
    texts->addWidget(ui::text(AppLang::t(QStringLiteral("IL MIO TRAINER")), label));
    auto* name = ui::text(profile.trainerName.value_or(QString()), ui::TextStyle::of(15, 700, trainerInk()));
    name->setObjectName(QStringLiteral("homeTrainerName"));
    texts->addWidget(name);
    row->addLayout(texts, 1);
    // The buttons get copies of the callbacks; moving the members here would leave nothing for the
    // next rebuild.
    auto* chat = new TrainerSquareButton(QStringLiteral("chat-dots"), AppLang::t(QStringLiteral("Scrivi al trainer")),
                                         m_onChat);
    chat->setObjectName(QStringLiteral("homeTrainerChat"));
    row->addWidget(chat, 0, Qt::AlignVCenter);
    row->addSpacing(px(8));
    auto* appointments = new TrainerSquareButton(QStringLiteral("calendar-week"), AppLang::t(QStringLiteral("I miei appuntamenti")),
                                                 m_onAppointments);
    appointments->setObjectName(QStringLiteral("homeTrainerAppointments"));
    row->addWidget(appointments, 0, Qt::AlignVCenter);
    // An empty id is treated like a missing one: "open" then stays an empty function and the card
    // has no profile to show.
    const std::optional<QString> id = profile.trainerId && !profile.trainerId->isEmpty() ? profile.trainerId : std::nullopt;
    std::function<void()> open;
    // Captures copies of the callback and the id, so it depends neither on the profile reference
    // nor on this card. The callback is called without a check, so a card that has a trainer id
    // needs a callable onOpenProfile.
    if (id) open = [onOpenProfile = m_onOpenProfile, id] { onOpenProfile(*id); };
    auto* press = new Pressable(card, open, 0.98);
    press->setObjectName(QStringLiteral("homeTrainerCard"));
    // The press surface contains the whole card, so discarding this one widget clears everything
    // before the next build.
    m_content = press;
    layout()->addWidget(press);
}

// Nothing shown here depends on the profile, so the content is built once and the booking callback
// goes straight to the button.
HomeNoTrainerCard::HomeNoTrainerCard(std::function<void()> onBook, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home-no-trainer"));
    auto* card = new HomeCard();
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(px(16), px(18), px(16), px(16));
    col->setSpacing(0);
    col->addWidget(new HomeSetIcon(QStringLiteral("person"), 36, AppColors::primary()), 0, Qt::AlignHCenter);
    col->addSpacing(px(10));
    auto* title = ui::text(AppLang::t(QStringLiteral("Prenota il tuo primo appuntamento")),
                           ui::TextStyle::of(15, 600, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    col->addWidget(title);
    col->addSpacing(px(4));
    auto* body = ui::text(AppLang::t(QStringLiteral("Conosci un trainer e inizia il tuo percorso")),
                          ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    col->addWidget(body);
    col->addSpacing(px(14));
    auto* book = new PrimaryButton(AppLang::t(QStringLiteral("Prenota")), std::move(onBook));
    book->setObjectName(QStringLiteral("homeNoTrainerBook"));
    book->setIcon(AppIcons::calendar);
    book->setFullWidth(true);
    col->addWidget(book);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

// --- invitations -----------------------------------------------------------------

namespace {

class InviteRow : public FocusPressable {
public:
    InviteRow(const QString& gym, std::function<void()> onTap) {
        setObjectName(QStringLiteral("homeGymInvite"));
        // A row without a callback leaves the keyboard's tab order, as there is nothing to
        // activate; it still shows the invitation.
        if (onTap) setOnPressed(std::move(onTap));
        else setFocusPolicy(Qt::NoFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(14), px(14), px(14), px(14));
        row->setSpacing(0);
        class Badge : public QWidget {
        public:
            Badge() { setFixedSize(px(40), px(40)); }

        protected:
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(colors::withAlpha(AppColors::primary(), 0.18));
                p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
                // The icon is centred in the badge: before scaling, 20 px in a 40 px square run
                // from 10 to 30.
                const QRectF box(QRectF(rect()).center() - QPointF(pxF(10), pxF(10)), QSizeF(pxF(20), pxF(20)));
                HomeSetIcon::paintNamed(p, box, QStringLiteral("envelope-open"), AppColors::primary());
            }
        };
        row->addWidget(new Badge(), 0, Qt::AlignVCenter);
        row->addSpacing(px(12));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        auto* title = ui::text(AppLang::tArgs(QStringLiteral("Invito da {n}"), {{QStringLiteral("n"), gym}}),
                               ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("homeGymInviteTitle"));
        texts->addWidget(title);
        texts->addWidget(ui::text(AppLang::t(QStringLiteral("Tocca per vedere i dettagli e accettare")),
                                  ui::TextStyle::of(12, 400, ClientColors::textSecondary())));
        row->addLayout(texts, 1);
        row->addWidget(new HomeSetIcon(QStringLiteral("chevron-right"), 18, ClientColors::textSecondary()), 0,
                       Qt::AlignVCenter);
    }

protected:
    // Paints only the background and the focus mark. Qt draws child widgets after their parent, so
    // the badge, the texts and the chevron lie on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(AppColors::primary(), isHovered() ? 0.12 : 0.08));
        p.drawRoundedRect(QRectF(rect()), pxF(14), pxF(14));
        paintFocusMark(p, QRectF(rect()), 14);
    }
    // The same 14 as the painted corners and the focus mark; change the three together.
    double focusRingRadius() const override { return 14; }
};

}  // namespace

// Reading a missing or malformed "gym" gives an empty object, and that an empty name, so every
// such case ends in the generic text "Una palestra".
QString IncomingGymInvitesBanner::gymNameOf(const QJsonObject& invite) {
    const QString name = cardTextOf(invite.value(QStringLiteral("gym")).toObject().value(QStringLiteral("name")));
    return name.isEmpty() ? AppLang::t(QStringLiteral("Una palestra")) : name;
}

// The layout is installed before watch() because show() works on layout() and has to find it even
// if a first value arrives at once.
IncomingGymInvitesBanner::IncomingGymInvitesBanner(core::ProviderContainer& container,
                                                   std::function<void(const QString&)> onOpen, QWidget* parent)
    : QWidget(parent), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("homeGymInvites"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // A result that carries both a value and an error counts as failed, so invitations from an
    // earlier fetch disappear as well.
    container.watch(incomingGymInvitesProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>& v) {
        // While loading or after an error: nothing (a failed fetch shows no banner).
        show(v.hasValue() && !v.hasError() ? v.value() : QList<QJsonObject>());
    });
}

void IncomingGymInvitesBanner::show(const QList<QJsonObject>& invites) {
    QLayout* col = layout();
    // takeAt() hands over the layout item but not the widget in it, so both have to be disposed
    // of. For the spacers between the rows widget() is null and only the item is deleted.
    while (QLayoutItem* item = col->takeAt(0)) {
        ui::discard(item->widget());
        delete item;
    }
    m_rows = 0;
    for (const QJsonObject& invite : invites) {
        // The id may come as text or as a number; 42 and "42" reach the callback alike.
        const QString id = cardTextOf(invite.value(QStringLiteral("id")));
        std::function<void()> tap;
        // The id is captured by value because the list of invitations is only borrowed for this
        // call. Without an id there is nothing to open, so the row gets an empty callback and
        // takes no focus.
        if (!id.isEmpty()) tap = [this, id] { if (m_onOpen) m_onOpen(id); };
        col->addWidget(new InviteRow(gymNameOf(invite), tap));
        // The cast relies on the constructor having installed a QVBoxLayout; QLayout itself has no
        // addSpacing().
        static_cast<QVBoxLayout*>(col)->addSpacing(px(8));
        ++m_rows;
    }
    // The last row already has 8 px below it, and the other 8 make 16 before whatever follows: two
    // invitations have 8 px between them and 16 px after the second.
    if (m_rows > 0) static_cast<QVBoxLayout*>(col)->addSpacing(px(16 - 8));
    // Without rows the whole banner is hidden, so a surrounding layout reserves no space for it.
    ui::setShown(this, m_rows > 0);
    updateGeometry();
}
