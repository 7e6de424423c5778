/*
 * Builds the tile's child widgets from a JSON map and builds them anew when setPerson() brings a
 * different one. The constructor and setPerson() both go through build(), which sets m_avatar,
 * m_followers and m_button, so pointers taken from followButton() or avatar() must be fetched
 * again after a new person. A press on the pill starts toggle() as a detached coroutine, which
 * reads the id and the current follow state from m_person and hands them to tapFollow. Nothing is
 * written back to m_person there: the pill changes its face when the next map arrives.
 */
#include "widgets/community/suggested_person_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/discover_people.h"
#include "platform/crash_reporting.h"
#include "providers/follow_providers.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// Indexes other than 0 and 2 share the primary colour, so a palette that grows still gets a valid
// result here.
QColor suggestedPersonColour(const QString& username) {
    switch (discover::personPaletteIndex(username)) {
    case 0: return ClientColors::success();
    case 2: return QColor(0xFF92653B);
    default: return AppColors::primary();
    }
}

// "Segui" on the accent, "Segui già" on a faint neutral fill.
class SuggestedFollowPill final : public KitPressable {
public:
    explicit SuggestedFollowPill(QWidget* parent) : KitPressable(parent) {
        setObjectName(QStringLiteral("suggestedFollow"));
        setFixedHeight(px(32));
        setFocusPolicy(Qt::StrongFocus);
    }
    // Changes only how the pill looks; the request is made by the card's toggle().
    void setFollowing(bool following) {
        m_following = following;
        update();
    }
    // Used for painting and by the card's buttonText(), so the text read from outside is the text
    // on screen.
    QString label() const {
        return m_following ? AppLang::t(QStringLiteral("Segui già")) : AppLang::t(QStringLiteral("Segui"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        QColor fill = m_following ? ClientColors::fg(isHovered() ? 0.10 : 0.07) : AppColors::primary();
        if (!m_following && isHovered()) fill = fill.darker(108);
        p.setBrush(fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(ui::TextStyle::of(12.5, 800).font());
        p.setPen(m_following ? ClientColors::textPrimary() : QColor(Qt::white));
        p.drawText(rect(), Qt::AlignCenter, label());
    }

private:
    bool m_following = false;
};

// The avatar that opens the profile.
class SuggestedAvatar final : public QWidget {
public:
    // Takes ownership of the image by becoming its parent. The fixed size is set first because
    // rect() is then used to stretch the image over the whole avatar.
    SuggestedAvatar(QWidget* image, std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("suggestedAvatar"));
        setFixedSize(px(56), px(56));
        image->setParent(this);
        image->setGeometry(rect());
        if (m_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the avatar, so dragging off before letting go cancels
        // the tap. An empty callback leaves the avatar inert, with the normal cursor.
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

SuggestedPersonCard::SuggestedPersonCard(core::ProviderContainer& container, QJsonObject person, std::function<void()> onOpen,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_person(std::move(person)), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("suggestedPersonCard"));
    setFixedWidth(px(132));
    build();
}

void SuggestedPersonCard::setPerson(const QJsonObject& person) {
    // An equal map is ignored, which avoids replacing the pill, and losing its hover and focus,
    // for nothing.
    if (person == m_person) return;
    m_person = person;
    build();
}

QString SuggestedPersonCard::followerText() const { return m_followers ? m_followers->text() : QString(); }

QString SuggestedPersonCard::buttonText() const {
    // The cast holds because build() is the only place that sets m_button, and it always stores a
    // SuggestedFollowPill.
    return m_button ? static_cast<SuggestedFollowPill*>(m_button)->label() : QString();
}

void SuggestedPersonCard::build() {
    // A widget accepts a new layout only once the old one is gone, so the previous contents and
    // their layout are removed before anything is built.
    if (QLayout* old = layout()) {
        ui::clear(old);
        delete old;
    }
    const QString username = posts::text(m_person, L1("username"));
    QString name = posts::text(m_person, L1("name")).trimmed();
    // A name made only of spaces is empty after trimming and also falls back to the username.
    if (name.isEmpty()) name = username;
    // Only a missing key counts as "trainer"; a key that is present is used as read, even when it
    // is empty.
    const QString role = m_person.contains(L1("role")) ? posts::text(m_person, L1("role")) : QStringLiteral("trainer");
    const QColor colour = suggestedPersonColour(username);
    auto* initials = ui::text(discover::personInitials(username), ui::TextStyle::of(17, 800, colour));
    initials->setAlignment(Qt::AlignCenter);
    QColor tint = colour;
    tint.setAlphaF(0.25);
    const QString picture = posts::text(m_person, L1("profile_picture"));
    // No picture is passed as nullopt rather than as an empty address. The radius of 28 is half of
    // the avatar's 56, and the initials share the person's colour with the paler tint.
    auto* image = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 28, NetImageSize::avatarSm,
                                tint, initials);
    // The callback is copied, not moved, since the next build() needs m_onOpen again.
    m_avatar = new SuggestedAvatar(image, m_onOpen, this);
    auto* nameLabel = ui::text(name, ui::TextStyle::of(13.5, 800, ClientColors::textPrimary()));
    nameLabel->setObjectName(QStringLiteral("suggestedName"));
    nameLabel->setAlignment(Qt::AlignHCenter);
    nameLabel->setMaximumWidth(px(116));
    // 116 is the tile's 132 less a padding of 8 on either side. The text is shortened to that
    // width so that a long name ends in an ellipsis instead of being cut off.
    nameLabel->setText(QFontMetrics(nameLabel->font()).elidedText(name, Qt::ElideRight, px(116)));
    auto* roleLabel = ui::text(discover::suggestedRoleLabel(role), ui::TextStyle::of(11.5, 600, ClientColors::textSecondary()));
    roleLabel->setObjectName(QStringLiteral("suggestedRole"));
    roleLabel->setAlignment(Qt::AlignHCenter);
    m_followers = ui::text(discover::followerLabel(discover::followerCountOf(m_person)),
                           ui::TextStyle::of(11, 500, ClientColors::textTertiary()));
    m_followers->setObjectName(QStringLiteral("suggestedFollowers"));
    m_followers->setAlignment(Qt::AlignHCenter);
    auto* pill = new SuggestedFollowPill(this);
    pill->setFollowing(posts::flag(m_person, L1("is_following")));
    QPointer<SuggestedPersonCard> self(this);
    pill->setOnPressed([self] {
        if (self) platform::runDetached(self->toggle());
    });
    m_button = pill;
    // The stretch takes up spare height above the pill, which keeps the button at the bottom of
    // the tile.
    auto* column = ui::vbox({m_avatar, ui::gap(8), nameLabel, ui::gap(2), roleLabel, ui::gap(2), m_followers, ui::stretch(),
                             ui::gap(8), pill});
    column->setAlignment(m_avatar, Qt::AlignHCenter);
    ui::padding(column, 8, 12, 8, 10);
    setLayout(column);
}

// Passes the state shown now, not the wanted one, to tapFollow. m_busy goes up before the call and
// comes down only if the card still exists and the outcome is not marked as joined.
QCoro::Task<void> SuggestedPersonCard::toggle() {
    const QString id = posts::idText(m_person.value(L1("id")));
    // Without an id there is nobody to follow, so nothing is sent and m_busy stays untouched.
    if (id.isEmpty()) co_return;
    QPointer<SuggestedPersonCard> self(this);
    // The card shows followChangeProvider through its tab; the newest tap wins.
    m_busy = true;
    // Named: no temporary lives inside the co_await.
    std::function<void(std::exception_ptr)> refused = [self](std::exception_ptr) {
        // The refusal may arrive after the card has been deleted; then no toast is shown.
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Operazione non riuscita")), ToastOptions::errorIf(true));
    };
    const bool following = posts::flag(m_person, L1("is_following"));
    QCoro::Task<optimistic::TapOutcome> tapping = tapFollow(m_container, id, following, std::move(refused));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    if (self && !outcome.joined) self->m_busy = false;
}

void SuggestedPersonCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px outline on whole pixels, so it stays sharp and inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ClientColors::fg(0.08), 1));
    p.setBrush(ClientColors::surface());
    p.drawRoundedRect(box, px(14), px(14));
}
