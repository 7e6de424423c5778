/*
 * Builds the head of a client's record: a round picture or the initials, the name, the contact
 * lines that have a value, and a churn badge. Everything is read from the JSON once, in the
 * header's constructor, so changed data needs a new header. Missing values make their line
 * disappear instead of leaving a gap, and the badge follows the same rule, as recordChurnBadge()
 * returns null when there is nothing to show.
 */
#include "widgets/client_record/client_record_identity.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "models/client_record.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Works on its by-value copy, so the caller's colour keeps its own alpha.
QColor identityAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// The 56 px circle: accent 18 % with a 40 % ring, the initials inside.
class IdentityInitials : public QWidget {
public:
    IdentityInitials(const QString& initials, QWidget* parent) : QWidget(parent), m_initials(initials) {
        setObjectName(QStringLiteral("recordInitials"));
        setProperty("initials", initials);
        setFixedSize(px(56), px(56));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The accent is fetched on each paint, so a changed colour shows at the next repaint.
        const QColor accent = AppColors::primary();
        p.setPen(QPen(identityAlpha(accent, 0.40), 1.2));
        p.setBrush(identityAlpha(accent, 0.18));
        // The pen is 1.2 wide and centred on the outline, so half of it, 0.6, falls outside.
        // Insetting by that much keeps the ring from being clipped at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6));
        p.setPen(accent);
        p.setFont(ui::TextStyle::of(18, 800).font());
        p.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

// Strings pass through and numbers are formatted as text, so a phone stored as a number still
// shows. Null, missing and other types give an empty string, which the header treats as absent.
QString identityText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : (v.isDouble() ? client_record::plainText(v) : QString());
}

}  // namespace

// Returns null when churnBadge() yields no badge, so callers must check before adding it to a
// layout.
QWidget* recordChurnBadge(const QJsonValue& churn, QWidget* parent) {
    const std::optional<client_record::Badge> badge = client_record::churnBadge(churn);
    if (!badge) return nullptr;
    const QColor color = record_kit::toneColor(badge->tone);
    auto* chip = new TintedBox({.fill = identityAlpha(color, 0.12), .border = identityAlpha(color, 0.35), .borderWidth = 1, .radius = 8},
                               parent);
    chip->setObjectName(QStringLiteral("recordChurnBadge"));
    chip->setProperty("badgeText", badge->label);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(px(8), px(4), px(10), px(4));
    row->setSpacing(px(6));
    // The icon follows the badge's tone, as the colour does, and any tone not named here falls
    // back to "info-circle".
    const char* glyph = badge->tone == client_record::Tone::success ? "check-circle"
                        : badge->tone == client_record::Tone::danger ? "exclamation-octagon"
                        : badge->tone == client_record::Tone::amber  ? "exclamation-triangle"
                        : badge->tone == client_record::Tone::accent ? "stars"
                                                                     : "info-circle";
    row->addWidget(record_kit::icon(QString::fromLatin1(glyph), 14, color, chip));
    row->addWidget(record_kit::label(badge->label, 11, 700, color, false, chip));
    // Keeps the chip at the size of its content; a layout would otherwise be free to stretch it.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

RecordIdentityHeader::RecordIdentityHeader(const QJsonObject& identity, const QJsonValue& churn, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recordIdentityHeader"));
    const QJsonValue nameValue = identity.value(QLatin1String("display_name"));
    // A null or missing name becomes a dash, and the initials below are then derived from that
    // dash too.
    const QString name = nameValue.isNull() || nameValue.isUndefined() ? QString::fromUtf8("—") : client_record::plainText(nameValue);
    const QString username = identityText(identity, "username");
    const QString email = identityText(identity, "email");
    const QString phone = identityText(identity, "phone");
    QString picture = identityText(identity, "profile_picture");
    // The registration photo stands in only when there is no profile picture.
    if (picture.isEmpty()) picture = identityText(identity, "registration_photo");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(14));
    // Created in both cases: with a picture it is handed to the NetImage, otherwise it goes into
    // the row itself. Both are 56 scaled pixels square, so the names start at the same place
    // either way.
    QWidget* initials = new IdentityInitials(client_record::initials(name), this);
    if (!picture.isEmpty()) {
        NetImageOptions o;
        o.url = picture;
        o.circle = true;
        o.size = NetImageSize::full;
        auto* image = new NetImage(o, this, initials);
        image->setObjectName(QStringLiteral("recordPicture"));
        image->setFixedSize(px(56), px(56));
        row->addWidget(image, 0, Qt::AlignTop);
    } else {
        row->addWidget(initials, 0, Qt::AlignTop);
    }
    auto* names = new QVBoxLayout();
    names->setSpacing(px(2));
    QLabel* nameLabel = record_kit::label(name, 18, 700, ClientColors::textPrimary(), true, this);
    nameLabel->setObjectName(QStringLiteral("recordName"));
    nameLabel->setWordWrap(true);
    names->addWidget(nameLabel);
    if (!username.isEmpty()) {
        QLabel* u = record_kit::label(QLatin1Char('@') + username, 12, 500, record_kit::mutedText(), true, this);
        u->setObjectName(QStringLiteral("recordUsername"));
        names->addWidget(u);
    }
    if (!email.isEmpty()) {
        // The extra gap belongs to the email line, so it is not added when there is no email.
        names->addSpacing(px(4));
        QLabel* e = record_kit::label(email, 12, 400, ClientColors::textPrimary(), true, this);
        e->setObjectName(QStringLiteral("recordEmail"));
        names->addWidget(e);
    }
    if (!phone.isEmpty()) {
        QLabel* ph = record_kit::label(phone, 12, 400, ClientColors::textPrimary(), true, this);
        ph->setObjectName(QStringLiteral("recordPhone"));
        names->addWidget(ph);
    }
    row->addLayout(names, 1);
    column->addLayout(row);
    if (QWidget* badge = recordChurnBadge(churn, this)) column->addWidget(badge, 0, Qt::AlignLeft);
}
