/*
 * Tells a registering user whose client the new account becomes, following
 * TrainerInviteIntentStore instead of keeping an invite of its own. The constructor lays out the
 * fixed parts; rebuild() fills in title and avatar, first from the constructor and then on every
 * changed signal. The close button takes the same route: it clears the store, and the signal leads
 * back to rebuild(). paintEvent() draws only the tinted frame behind the child widgets.
 */
#include "widgets/pro/trainer_invite_banner.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "services/trainer_invite_flow.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TrainerInviteBanner::TrainerInviteBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trainerInviteBanner"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 10, 8, 10);
    m_row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("trainerInviteTitle"));
    QFont tf = m_title->font();
    tf.setPixelSize(13);
    tf.setWeight(QFont::DemiBold);
    m_title->setFont(tf);
    m_title->setWordWrap(true);
    auto* line = new QLabel(AppLang::t(QStringLiteral("Appena creato l'account entri tra i suoi utenti.")), this);
    QFont lf = line->font();
    lf.setPixelSize(12);
    line->setFont(lf);
    line->setWordWrap(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textSecondary());
    line->setPalette(pal);
    texts->addWidget(m_title);
    texts->addWidget(line);
    m_row->addLayout(texts, 1);
    auto* close = new AppCloseButton([] { TrainerInviteIntentStore::instance().clear(); },
                                     AppLang::t(QStringLiteral("Togli invito")), this);
    close->setObjectName(QStringLiteral("trainerInviteDismiss"));
    m_row->addWidget(close, 0, Qt::AlignTop);
    connect(&TrainerInviteIntentStore::instance(), &TrainerInviteIntentStore::changed, this, &TrainerInviteBanner::rebuild);
    // The signal reports later changes only, so an invite already in the store is picked up here.
    rebuild();
}

QString TrainerInviteBanner::title() const {
    return m_title->text();
}

void TrainerInviteBanner::rebuild() {
    const std::optional<TrainerInviteIntent> intent = TrainerInviteIntentStore::instance().value();
    const bool shown = intent && intent->origin != QLatin1String("deferred");
    ui::setShown(this, shown);
    // A hidden banner keeps its last title and avatar, so title() can still return text while
    // nothing is shown.
    if (!shown) return;
    const QString name = intent->trainerName.value_or(QString()).trimmed();
    m_title->setText(AppLang::tArgs(QStringLiteral("Ti registri come utente di {name}"),
                                    {{QStringLiteral("name"), name.isEmpty() ? AppLang::t(QStringLiteral("il tuo trainer")) : name}}));
    // Deleting the widget also takes it out of the row and frees slot 0 for the new avatar;
    // otherwise avatars would pile up with each change.
    delete m_avatar;
    m_avatar = nullptr;
    if (const auto picture = intent->trainerPicture; picture && !picture->isEmpty()) {
        // A path is served by the backend.
        const QString url = picture->startsWith(QLatin1String("http")) ? *picture : ApiConfig::baseUrl() + *picture;
        auto* avatar = new NetAvatar(url, 18, NetImageSize::avatarSm);
        avatar->setFixedSize(36, 36);
        m_avatar = avatar;
    } else {
        m_avatar = new AppGlyphIcon(NavIcons::user, 20, AppColors::primary());
        m_avatar->setFixedSize(36, 36);
    }
    m_avatar->setParent(this);
    m_row->insertWidget(0, m_avatar, 0, Qt::AlignTop);
    // setParent() hides a widget, so a banner already on screen needs this call.
    m_avatar->show();
}

void TrainerInviteBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.08);
    QColor border = AppColors::primary();
    border.setAlphaF(0.3);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The pen is centred on its path, so the half pixel inset keeps the border whole: at a width
    // of 300 the path runs from 0.5 to 299.5 and the line covers 0 to 300.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}
