/*
 * Builds the form for composing a gym banner post, editing a stored one or, for an owner's new
 * promo, creating an offer, and sends the result to the server. One draft is shared by the sheet,
 * the editor panel and, in wide windows, a client-side preview. A change of category, schedule or
 * offer choice is stored in a member and followed by rebuildForm, which remakes the variable parts
 * around the kept input fields. publish() checks the input, then creates, updates or passes on to
 * publishAsOffer. Coroutines check a QPointer after waiting, since the sheet may have been closed
 * by then.
 */
#include "widgets/community/banner_composer_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/owner_service.h"
#include "services/upload_service.h"
#include "services/veyla_banner_images.h"
#include "utils/image_urls.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/community/banner_editor_panel.h"
#include "widgets/chat_parts.h"
#include "widgets/date_picker.h"
#include "widgets/account/email_verification.h"
#include "widgets/form_field.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/community/panel_button.h"
#include "widgets/time_picker.h"
#include "widgets/pro/trainer_multi_select.h"
#include "utils/date_format_pref.h"

#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

using L1 = QLatin1StringView;
using banner_rules::Category;

QString composerText(const QJsonObject& o, const char* key) { return json::textOf(o.value(L1(key))); }

QLabel* composerLabel(const QString& text, double size, int weight, const QColor& color, const char* name = nullptr) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    // Plain text keeps Qt from guessing at rich text, so a user name or headline that contains
    // tags is shown literally instead of being rendered.
    l->setTextFormat(Qt::PlainText);
    if (name) l->setObjectName(QLatin1String(name));
    return l;
}

QLabel* composerSection(const QString& text) { return composerLabel(text, 11.5, 800, ClientColors::textTertiary()); }

// A chip is fixed once built: its colours follow from the selected flag passed in, and a new
// selection shows because rebuildForm makes new chips. The two dynamic properties expose label and
// state to code that finds the chip by its object name.
ChatTapBox* composerChip(const QString& label, bool selected, const QColor& tint, std::function<void()> onTap, const QString& name) {
    auto* chip = new ChatTapBox(std::move(onTap));
    chip->setObjectName(name);
    chip->setProperty("chipLabel", label);
    chip->setProperty("selected", selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFill(selected ? colors::withAlpha(tint, 0.18) : ClientColors::fg(0.06), 16);
    QLabel* text = composerLabel(label, 13, selected ? 700 : 500, selected ? tint : ClientColors::textPrimary());
    auto* line = ui::hbox({text});
    ui::padding(line, 14, 7);
    chip->setLayout(line);
    return chip;
}

QWidget* composerHairline() {
    auto* line = new QWidget();
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    // HexArgb writes the colour as #AARRGGBB, so a translucent border keeps its alpha in the style
    // sheet; plain name() would drop it.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::border().name(QColor::HexArgb)));
    return line;
}

// A number as the discount field shows it: whole numbers without a fraction.
QString discountText(double v) { return v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v); }

// The picture of the client preview: bytes, else the address, under the dark layer.
class PreviewPicture : public QWidget {
public:
    explicit PreviewPicture(QWidget* parent = nullptr) : QWidget(parent) { setMinimumHeight(px(120)); }
    // A null image is a valid argument and brings back the flat placeholder; render() uses that to
    // clear old bytes before it shows a stored address.
    void setPicture(const QImage& image) {
        m_image = image;
        update();
    }
    void setOverlay(double opacity) {
        m_overlay = opacity;
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Keeps a 16:9 frame in whole pixels: a width of 320 gives 320 * 9 / 16 = 180, and 100 gives
    // 56 because the division truncates.
    int heightForWidth(int w) const override { return w * 9 / 16; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), px(12), px(12));
        // The clip has to be set before anything is drawn, as it rounds the corners of the
        // placeholder, the picture and the dark layer alike.
        p.setClipPath(clip);
        // With no picture the method stops here, so the placeholder is not darkened by the
        // overlay.
        if (m_image.isNull()) {
            p.fillRect(rect(), ClientColors::fg(0.05));
            return;
        }
        // Fills the frame and crops the excess evenly. A 400x400 image in a 320x180 frame is
        // scaled to 320x320 and drawn at y = (180 - 320) / 2 = -70, which cuts 70 pixels off the
        // top and off the bottom.
        const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        // The opacity becomes an alpha from 0 to 255: the starting value 0.55 gives 255 * 0.55 =
        // 140.25, rounded to 140. It is drawn last so that it lies over the picture.
        p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * m_overlay))));
    }

private:
    QImage m_image;
    double m_overlay = 0.55;
};

}  // namespace

// --- client feed preview ---------------------------------------------------------

ClientFeedPreview::ClientFeedPreview(QString authorName, QString roleBadge, QWidget* parent) : QWidget(parent) {
    // Lays out the fixed frame of the preview: a pinned card for the draft, then a sample post
    // below it for contrast. The labels that depend on the draft are created empty here and stay
    // so until the first render().
    setObjectName(QStringLiteral("clientFeedPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    // Makes the avatar, name and badge line for both posts; only the time text differs. The
    // returned layout has no owner until the caller puts it into another one with addLayout.
    const auto authorRow = [&](const QString& when) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(10));
        QLabel* avatar = composerLabel(initialsOf(authorName), 12, 800, AppColors::primary());
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setFixedSize(px(36), px(36));
        avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                  .arg(colors::withAlpha(AppColors::primary(), 0.15).name(QColor::HexArgb))
                                  .arg(px(18)));
        row->addWidget(avatar);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        auto* nameLine = new QHBoxLayout();
        nameLine->setSpacing(px(6));
        nameLine->addWidget(composerLabel(authorName, 13.5, 700, ClientColors::textPrimary()));
        QLabel* badge = composerLabel(roleBadge, 10, 800, AppColors::primary());
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                                 .arg(colors::withAlpha(AppColors::primary(), 0.14).name(QColor::HexArgb))
                                 .arg(px(6))
                                 .arg(px(1))
                                 .arg(px(6)));
        nameLine->addWidget(badge);
        nameLine->addStretch(1);
        texts->addLayout(nameLine);
        texts->addWidget(composerLabel(when, 11.5, 500, ClientColors::textTertiary()));
        row->addLayout(texts, 1);
        return row;
    };
    auto* card = new ChatTapBox();
    card->setObjectName(QStringLiteral("clientPreviewPinned"));
    card->setFill(ClientColors::surface(), 14);
    card->setLeftBar(AppColors::primary(), 3);
    auto* c = new QVBoxLayout(card);
    ui::padding(c, 14, 12);
    c->setSpacing(px(8));
    c->addLayout(ui::hbox({new AppGlyphIcon(AppIcons::pin, 13, AppColors::primary()), ui::gap(6),
                           composerLabel(AppLang::t(QStringLiteral("IN EVIDENZA")), 10.5, 800, AppColors::primary()), ui::stretch()}));
    m_category = composerLabel(QString(), 10, 800, QColor(Qt::white), "clientPreviewCategory");
    c->addWidget(m_category, 0, Qt::AlignLeft);
    c->addLayout(authorRow(AppLang::t(QStringLiteral("Adesso"))));
    m_headline = composerLabel(QString(), 16, 800, ClientColors::textPrimary(), "clientPreviewHeadline");
    m_headline->setWordWrap(true);
    c->addWidget(m_headline);
    m_subhead = composerLabel(QString(), 13, 500, ClientColors::textSecondary(), "clientPreviewSubhead");
    m_subhead->setWordWrap(true);
    c->addWidget(m_subhead);
    m_imageBox = new PreviewPicture();
    m_imageBox->setObjectName(QStringLiteral("clientPreviewPicture"));
    c->addWidget(m_imageBox);
    auto* dots = new QHBoxLayout();
    dots->setSpacing(px(4));
    dots->addStretch(1);
    // Imitates the page dots of a carousel standing on its first entry: dot 0 is wide and in the
    // primary colour, the other two are small and grey.
    for (int i = 0; i < 3; ++i) {
        auto* dot = new QWidget();
        dot->setFixedSize(px(i == 0 ? 14 : 6), px(6));
        dot->setAttribute(Qt::WA_StyledBackground);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                               .arg((i == 0 ? AppColors::primary() : ClientColors::fg(0.2)).name(QColor::HexArgb))
                               .arg(px(3)));
        dots->addWidget(dot);
    }
    dots->addStretch(1);
    c->addLayout(dots);
    auto* actions = new QHBoxLayout();
    m_pill = composerLabel(QString(), 12.5, 700, QColor(Qt::white), "clientPreviewPill");
    m_pill->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                              .arg(AppColors::primary().name())
                              .arg(px(13))
                              .arg(px(5))
                              .arg(px(12)));
    actions->addWidget(m_pill);
    actions->addStretch(1);
    actions->addWidget(new AppGlyphIcon(AppIcons::like, 16, ClientColors::textSecondary()));
    actions->addWidget(composerLabel(QStringLiteral("0"), 12, 600, ClientColors::textSecondary()));
    actions->addSpacing(px(10));
    actions->addWidget(new AppGlyphIcon(AppIcons::message, 16, ClientColors::textSecondary()));
    c->addLayout(actions);
    column->addWidget(card);
    column->addWidget(composerHairline());
    auto* sample = new QVBoxLayout();
    sample->setSpacing(px(8));
    sample->addLayout(authorRow(QStringLiteral("1 mese fa")));
    QLabel* text = composerLabel(QStringLiteral("Nuovo corso di functional training ogni martedì e giovedì alle 19:00. Posti limitati."), 13.5,
                                 400, ClientColors::textPrimary());
    text->setWordWrap(true);
    sample->addWidget(text);
    sample->addLayout(ui::hbox({new AppGlyphIcon(AppIcons::like, 16, ClientColors::textSecondary()), ui::gap(4),
                                composerLabel(QStringLiteral("0"), 12, 600, ClientColors::textSecondary()), ui::stretch()}));
    column->addLayout(sample);
    column->addStretch(1);
}

QString ClientFeedPreview::initialsOf(const QString& name) {
    // Runs of white space count as one separator and empty parts are dropped, so "  Palestra
    // Nord Milano" gives the words Palestra, Nord and Milano, and the initials "PN". A blank name
    // has no words and falls back to "P".
    const QStringList words = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("P");
    QString out;
    // One word gives one letter: the loop is bounded by the smaller of 2 and the word count, so
    // at() stays inside the list.
    for (int i = 0; i < std::min<int>(2, int(words.size())); ++i) out += words.at(i).left(1).toUpper();
    return out;
}

QString ClientFeedPreview::shownHeadline() const { return m_headline->text(); }

// Brings the preview in line with the draft and may be called on each edit. Texts, colours and
// overlay are set every time, while the picture is replaced only when its source has changed, so
// typing a headline does not decode or load it again.
void ClientFeedPreview::render(const BannerDraft& draft, const QString& categoryLabel, const QColor& accent) {
    m_category->setText(categoryLabel);
    m_category->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: %2px; padding: %3px %4px;")
                                  .arg(accent.name())
                                  .arg(px(8))
                                  .arg(px(2))
                                  .arg(px(8)));
    // Trimmed copies are used for display only. A headline of blanks counts as empty and shows the
    // hint text, as publish() would refuse it too.
    const QString headline = draft.headline.trimmed();
    const QString subhead = draft.subhead.value_or(QString()).trimmed();
    const QString label = draft.ctaLabel.value_or(QString()).trimmed();
    m_headline->setText(headline.isEmpty() ? AppLang::t(QStringLiteral("Il tuo titolo qui")) : headline);
    m_headline->setStyleSheet(headline.isEmpty() ? QStringLiteral("color: %1;").arg(ClientColors::textTertiary().name()) : QString());
    m_subhead->setText(subhead.isEmpty() ? AppLang::t(QStringLiteral("Sottotitolo opzionale che descrive l'offerta")) : subhead);
    m_pill->setText(label + QStringLiteral("  →"));
    // Without a button label the pill is hidden altogether; otherwise it would show a bare arrow.
    m_pill->setVisible(!label.isEmpty());
    // The limit applies to the preview alone: a draft value of 0.95 is shown as 0.9, while
    // publish() passes on the draft's own number.
    m_overlay = std::clamp(draft.overlayOpacity, 0.0, 0.9);
    // The cast relies on the constructor, which puts a PreviewPicture into m_imageBox; the class
    // is local to this source, hence the general type of the member.
    auto* picture = static_cast<PreviewPicture*>(m_imageBox);
    picture->setOverlay(m_overlay);
    // Identifies the picture source: the hash of the chosen bytes, otherwise the address,
    // otherwise an empty key. Bytes take precedence when the draft holds both, in line with
    // publishing.
    const QString key = draft.imageBytes ? QStringLiteral("bytes:%1").arg(qHash(*draft.imageBytes)) : draft.imageUrl.value_or(QString());
    // The overlay was set above this return, so moving its value still repaints an unchanged
    // picture.
    if (key == m_imageKey) return;
    m_imageKey = key;
    if (draft.imageBytes) {
        QImage image;
        // If the bytes can't be decoded the image stays null, and the frame shows its placeholder.
        image.loadFromData(*draft.imageBytes);
        picture->setPicture(image);
    } else {
        picture->setPicture(QImage());
        // Views of an earlier address are removed first, or they would pile up in the frame.
        // deleteLater leaves the child list unchanged while the loop walks it, which a direct
        // delete would not. The layout is a child as well, but it is no QWidget and is kept for
        // reuse.
        if (draft.imageUrl && !draft.imageUrl->isEmpty()) {
            // The stored picture through the program's image views.
            for (QObject* child : picture->children())
                if (auto* w = qobject_cast<QWidget*>(child)) w->deleteLater();
            NetImageOptions options;
            options.url = resolveImageUrl(draft.imageUrl);
            options.size = NetImageSize::feed;
            options.radius = 12;
            options.blurhash = draft.imageBlurhash.value_or(QString());
            // Created after the removal loop, so that the loop does not pick up the new view along
            // with the old ones.
            auto* image = new NetImage(options, picture);
            // A widget holds one layout at a time. The first stored picture installs this one;
            // later pictures find a layout in place, so the spare is deleted and the existing one
            // is used.
            auto* fill = new QVBoxLayout();
            if (!picture->layout()) picture->setLayout(fill);
            else delete fill;
            picture->layout()->setContentsMargins(0, 0, 0, 0);
            picture->layout()->addWidget(image);
        }
    }
    if (draft.imageBytes || !draft.imageUrl || draft.imageUrl->isEmpty())
        for (QObject* child : picture->children())
            if (auto* w = qobject_cast<NetImage*>(child)) w->deleteLater();
}

// --- composer --------------------------------------------------------------------

BannerComposerSheet::BannerComposerSheet(core::ProviderContainer& container, Params params, QWidget* parent)
    : QWidget(parent), m_container(container), m_params(std::move(params)) {
    // Runs in a fixed order: role and starting category, the kept fields, values from a stored
    // post, values from a prefill, then the frame, and at last the first rebuildForm. Later steps
    // read what earlier ones set, and a prefill overrides the post where both give a value.
    setObjectName(QStringLiteral("bannerComposer"));
    setProperty("surfaceName", QStringLiteral("BannerComposerSheet"));
    const std::optional<User> user = m_container.read(currentUserProvider);
    // Without a signed-in user the role is empty, which counts as not being the owner, so the
    // composer starts on an event.
    m_role = user ? user->role : QString();
    m_owner = m_role == L1("owner");
    m_category = m_owner ? Category::promo : Category::event;

    m_expiry = formField(QStringLiteral("YYYY-MM-DD HH:MM"));
    m_expiry->setObjectName(QStringLiteral("bannerExpiry"));
    m_location = formField(AppLang::t(QStringLiteral("Es. Sala Pesi, Via Roma 12")));
    m_location->setObjectName(QStringLiteral("bannerLocation"));
    m_discount = formField(QStringLiteral("es. 20"));
    m_discount->setObjectName(QStringLiteral("offerDiscountValue"));
    m_coupon = formField(QStringLiteral("es. SUMMER50"));
    m_coupon->setObjectName(QStringLiteral("offerCoupon"));
    m_limit = formField(AppLang::t(QStringLiteral("Illimitato")));
    m_limit->setObjectName(QStringLiteral("offerLimit"));
    // The fields live as long as the sheet, so their text survives each rebuild. Until a form part
    // takes them in they are hidden children of the sheet, which would otherwise show them at its
    // top left corner.
    for (QLineEdit* f : {m_expiry, m_location, m_discount, m_coupon, m_limit}) {
        f->setParent(this);
        f->hide();
    }

    if (m_params.editPost) {
        const QJsonObject& post = *m_params.editPost;
        m_category = banner_rules::categoryOfPostType(composerText(post, "post_type"));
        // The first line of the content is the fallback title: "Open day\nSabato alle 10" gives
        // "Open day". A stored banner headline that isn't blank replaces it just below.
        m_draft.headline = composerText(post, "content").section(QLatin1Char('\n'), 0, 0).trimmed();
        const QJsonValue headline = post.value(L1("banner_headline"));
        if (headline.isString() && !headline.toString().trimmed().isEmpty()) m_draft.headline = headline.toString().trimmed();
        // Separates a missing or null value from a string: those give nullopt, while an empty
        // string stays a present, empty value.
        const auto optText = [&post](const char* key) -> std::optional<QString> {
            const QJsonValue v = post.value(L1(key));
            return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        m_draft.subhead = optText("banner_subhead");
        m_draft.ctaLabel = optText("banner_cta_label");
        m_draft.ctaTarget = optText("banner_cta_target");
        m_draft.imageUrl = optText("image_url");
        const QJsonValue overlay = post.value(L1("banner_overlay_opacity"));
        if (overlay.isDouble()) m_draft.overlayOpacity = overlay.toDouble();
        const QString location = composerText(post, "event_location");
        if (!location.isEmpty()) m_location->setText(location);
        const QString date = composerText(post, "event_date");
        if (!date.isEmpty()) {
            // Only the first ten characters count, so both "2026-03-05" and "2026-03-05T00:00:00Z"
            // give 5 March 2026. An unreadable date leaves the schedule without one.
            const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) m_eventDate = d;
        }
        // Seconds are accepted and dropped: "18:30:00" gives 18:30. An empty text splits into a
        // single part and is skipped, letters fail toInt, and "25:00" is turned down by isValid().
        const QStringList time = composerText(post, "event_time").split(QLatin1Char(':'));
        if (time.size() >= 2) {
            bool h = false, m = false;
            const int hour = time.at(0).toInt(&h);
            const int minute = time.at(1).toInt(&m);
            if (h && m && QTime(hour, minute).isValid()) m_eventTime = QTime(hour, minute);
        }
        const QString expires = composerText(post, "expires_at");
        if (!expires.isEmpty()) {
            // A moment that can't be read leaves the expiry field empty instead of showing a wrong
            // date.
            const QDateTime moment = QDateTime::fromString(expires, Qt::ISODateWithMs);
            if (moment.isValid()) m_expiry->setText(banner_rules::expiryFieldText(moment));
        }
    }
    bool generateAtStart = false;
    if (m_params.prefill) {
        const BannerComposerPrefill& p = *m_params.prefill;
        // An empty string in the prefill counts as not given, so it can't wipe a value already in
        // the draft.
        const auto given = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
        if (given(p.headline)) m_draft.headline = *p.headline;
        if (given(p.subhead)) m_draft.subhead = p.subhead;
        if (given(p.ctaLabel)) m_draft.ctaLabel = p.ctaLabel;
        // A missing optional is unequal to both words, so the dereference only happens when a
        // value is there; other words leave the default kind alone.
        if (p.discountType == QStringLiteral("percent") || p.discountType == QStringLiteral("fixed")) m_discountKind = *p.discountType;
        // A full percentage is the same as a gift, so percent with 100 selects the free kind and
        // leaves the value field empty. A fixed 100 is an amount and goes into the field as "100";
        // 12.5 goes in as "12.5".
        if (m_discountKind == L1("percent") && p.discountValue == 100.0) {
            m_discountKind = QStringLiteral("free");
        } else if (p.discountValue && *p.discountValue > 0) {
            m_discount->setText(discountText(*p.discountValue));
        }
        if (given(p.coupon)) m_coupon->setText(*p.coupon);
        if (p.firstTimeOnly == true) m_firstTimeOnly = true;
        if (given(p.imageUrl)) m_draft.imageUrl = p.imageUrl;
        if (p.offerTarget && QStringList{"plan", "trainer", "mixed"}.contains(*p.offerTarget)) m_offerTarget = *p.offerTarget;
        // A picture is only generated when there is a prompt and no finished address. The work
        // itself waits until the form exists, at the end of the constructor.
        generateAtStart = given(p.imagePrompt) && !given(p.imageUrl);
    }

    // The frame: header, then the form (and the client preview on the page).
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QHBoxLayout();
    ui::padding(header, 16, 0, 8, 0);
    auto* headerBox = new QWidget();
    headerBox->setFixedHeight(px(48));
    headerBox->setLayout(header);
    header->addWidget(composerLabel(m_params.editPost ? AppLang::t(QStringLiteral("Modifica banner")) : AppLang::t(QStringLiteral("Crea banner")),
                                    17, 800, ClientColors::textPrimary(), "bannerComposerTitle"),
                      1);
    // The callbacks capture this pointer instead of the raw one; it turns null when the sheet is
    // destroyed, and a late call then does nothing.
    QPointer<BannerComposerSheet> self(this);
    auto* closeButton = PanelButton::glyph(AppIcons::close, ClientColors::textPrimary(), 18, std::nullopt, ClientColors::fg(0.06), [self] {
        if (self) self->close(false);
    });
    closeButton->setObjectName(QStringLiteral("bannerComposerClose"));
    closeButton->setToolTip(AppLang::t(QStringLiteral("Chiudi")));
    header->addWidget(closeButton);
    outer->addWidget(headerBox);
    // Used by both forms of the composer: the page keeps the notice above the scroll area, the
    // sheet scrolls it with the form.
    const auto scopeNotice = [] {
        auto* notice = new QWidget();
        notice->setObjectName(QStringLiteral("bannerScopeNotice"));
        auto* line = ui::hbox({new AppGlyphIcon(AppIcons::attention, 15, ClientColors::textSecondary()), ui::gap(8)});
        QLabel* text = composerLabel(AppLang::t(QStringLiteral("Il banner è visibile solo nella community della tua palestra, non nel feed globale.")),
                                     12.5, 500, ClientColors::textSecondary());
        text->setWordWrap(true);
        line->addWidget(text, 1);
        notice->setLayout(line);
        return notice;
    };

    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("bannerComposerScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* formHost = new QWidget();
    formHost->setAutoFillBackground(false);
    m_form = new QVBoxLayout(formHost);
    ui::padding(m_form, 16, 8, 16, m_params.fullPage ? 16 : 32);
    m_form->setSpacing(px(12));
    scroll->setWidget(formHost);
    ui::clearScrollArea(scroll);

    BannerEditorPanel::Config config;
    // The editor is given the address of the draft, not a copy. The draft therefore had to be
    // filled from post and prefill before this point, and a later change made by the sheet itself
    // needs refreshFromDraft().
    config.draft = &m_draft;
    config.onChanged = [self] {
        if (self) self->refreshPreview();
    };
    config.categoryLabel = banner_rules::categoryCapital(m_category);
    config.accentColor = banner_rules::categoryAccent(m_category);
    config.targets = banner_rules::availableTargets(m_category, m_owner, m_offerTarget);
    // The page has the client preview at its side, so the editor's own preview is switched on for
    // the sheet only.
    config.showPreview = !m_params.fullPage;
    m_editor = new BannerEditorPanel(config);

    // The label is empty for now; refreshPublishButton sets it when rebuildForm runs below.
    m_publishButton = new AppActionButton(QString(), [self] {
        if (self) platform::runDetached(self->publish());
    }, AppActionVariant::primary);
    m_publishButton->setObjectName(QStringLiteral("bannerPublish"));
    m_publishButton->setIcon(AppIcons::arrowForward);

    if (m_params.fullPage) {
        auto* noticeRow = new QVBoxLayout();
        ui::padding(noticeRow, 16, 0, 16, 8);
        noticeRow->addWidget(scopeNotice());
        outer->addLayout(noticeRow);
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        row->addWidget(scroll, 1);
        auto* divider = new QWidget();
        divider->setFixedWidth(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::border().name(QColor::HexArgb)));
        row->addWidget(divider);
        auto* side = new QWidget();
        side->setFixedWidth(px(380));
        auto* sideColumn = new QVBoxLayout(side);
        ui::padding(sideColumn, 16, 8);
        sideColumn->setSpacing(px(10));
        sideColumn->addWidget(composerSection(AppLang::t(QStringLiteral("ANTEPRIMA CLIENTE"))));
        const QString author = user && !user->username.isEmpty() ? user->username : AppLang::t(QStringLiteral("La tua palestra"));
        // Everything other than owner and staff, an empty role included, is shown as Trainer.
        const QString badge = m_owner ? QStringLiteral("Admin") : m_role == L1("staff") ? QStringLiteral("Staff") : QStringLiteral("Trainer");
        m_clientPreview = new ClientFeedPreview(author, badge);
        auto* sideScroll = new QScrollArea();
        sideScroll->setFrameShape(QFrame::NoFrame);
        sideScroll->setWidgetResizable(true);
        sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sideScroll->viewport()->setAutoFillBackground(false);
        sideScroll->setWidget(m_clientPreview);
        ui::clearScrollArea(sideScroll);
        sideColumn->addWidget(sideScroll, 1);
        row->addWidget(side);
        outer->addLayout(row, 1);
        outer->addWidget(composerHairline());
        auto* bottom = new QHBoxLayout();
        ui::padding(bottom, 16, 10);
        bottom->addStretch(1);
        m_publishButton->setFixedHeight(px(40));
        bottom->addWidget(m_publishButton);
        outer->addLayout(bottom);
    } else {
        // Stored in a member because rebuildForm empties the layout and has to put the same notice
        // back at the top.
        m_scopeNotice = scopeNotice();
        m_form->addWidget(m_scopeNotice);
        outer->addWidget(scroll, 1);
    }
    // Needs the editor, the button and m_form in place, as it moves the first two into the third.
    rebuildForm();
    // Started after the first build since it ends in another rebuildForm. The form shows a spinner
    // until then if it is in offer mode.
    if (m_owner) platform::runDetached(loadOfferOptions());
    if (generateAtStart) {
        const QString prompt = *m_params.prefill->imagePrompt;
        // Queued, so the generation starts from the event loop after the constructor has returned,
        // and the sheet may already be gone by then.
        QMetaObject::invokeMethod(this, [self, prompt] {
            if (self) platform::runDetached(self->generateImage(prompt));
        }, Qt::QueuedConnection);
    }
}

BannerComposerSheet::~BannerComposerSheet() = default;

// The switch between a banner and an offer: it decides which form is built, what the button says
// and which route publish() takes. A stored post is edited as a banner even when its category is
// promo and the user is the owner.
bool BannerComposerSheet::offerMode() const { return m_category == Category::promo && m_owner && !m_params.editPost; }

void BannerComposerSheet::setCategory(Category category) {
    // Tapping the chip that is already selected changes nothing and spares a rebuild.
    if (m_category == category) return;
    m_category = category;
    rebuildForm();
}

// Takes the form apart and builds it again from the members, which makes it the one place where
// visibility rules live. Methods that change a choice set their member first and then call this.
// Kept widgets are rescued, temporary ones discarded, and the order of the calls below is the
// order on screen.
void BannerComposerSheet::rebuildForm() {
    // The kept fields go back to the composer before their holders go.
    for (QLineEdit* f : {m_expiry, m_location, m_discount, m_coupon, m_limit}) {
        // Deleting a widget deletes its children too, so a field left inside a discarded part
        // would take the typed text with it and leave a dangling pointer. After this, each part
        // that uses a field has to call show() on it again.
        f->hide();
        f->setParent(this);
    }
    m_editor->setParent(this);
    m_editor->hide();
    // On the page the button sits in the fixed bottom bar and stays there; only the sheet keeps it
    // inside the scrolling form.
    if (m_publishButton && !m_params.fullPage) {
        m_publishButton->setParent(this);
        m_publishButton->hide();
    }
    for (const QPointer<QWidget>& part : std::as_const(m_formParts))
        ui::discard(part);
    // Deleting the layout items below frees only the items; the widgets they held belong to their
    // parent and were dealt with above.
    m_formParts.clear();
    while (QLayoutItem* item = m_form->takeAt(0)) delete item;
    if (m_scopeNotice) m_form->addWidget(m_scopeNotice);
    QPointer<BannerComposerSheet> self(this);
    // Registers a part for removal at the next rebuild. The editor, the notice and the button go
    // straight into the layout instead, since being listed here would get them discarded.
    const auto add = [this](QWidget* w) {
        m_formParts.append(w);
        m_form->addWidget(w);
    };
    // Categories.
    auto* chips = new QWidget();
    chips->setObjectName(QStringLiteral("bannerCategories"));
    auto* chipLine = new QHBoxLayout(chips);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(px(8));
    for (Category c : banner_rules::availableCategories(m_owner)) {
        chipLine->addWidget(composerChip(banner_rules::categoryLabel(c), c == m_category, banner_rules::categoryAccent(c), [self, c] {
            if (self) self->setCategory(c);
        }, QStringLiteral("bannerCategory")));
    }
    chipLine->addStretch(1);
    add(chips);
    QLabel* hint = composerLabel(banner_rules::categoryHint(m_category), 12.5, 500, ClientColors::textSecondary(), "bannerCategoryHint");
    hint->setWordWrap(true);
    add(hint);
    if (offerMode()) {
        // Also true after a failed load, so the owner gets the offer form and not an endless
        // spinner.
        if (m_optionsLoaded) {
            add(buildOfferForm());
        } else {
            auto* spinner = new KitSpinner(24, AppColors::primary(), 2.5);
            spinner->setObjectName(QStringLiteral("offerOptionsLoading"));
            add(spinner);
        }
    }
    m_editor->setCategory(banner_rules::categoryCapital(m_category), banner_rules::categoryAccent(m_category));
    // The allowed targets depend on the category, the role and the offer target, so they are set
    // again with each rebuild.
    m_editor->setTargets(banner_rules::availableTargets(m_category, m_owner, m_offerTarget));
    m_form->addWidget(m_editor);
    m_editor->show();
    if (m_category == Category::event) add(buildSchedule());
    if (m_category == Category::promo && !m_owner) {
        // Only roles other than the owner see this field. The field is kept, while its labelled
        // wrapper is a form part and is replaced at the next rebuild.
        QWidget* expiry = labelledField(AppLang::t(QStringLiteral("Scade il (vuoto = +30 giorni)")), m_expiry);
        m_expiry->show();
        add(expiry);
    }
    if (!m_params.fullPage) {
        m_publishButton->setFixedHeight(px(48));
        m_form->addWidget(m_publishButton);
        m_publishButton->show();
    }
    m_form->addStretch(1);
    refreshPublishButton();
    refreshPreview();
    // Sent last, when the new form is complete, so a listener never sees it half built.
    Q_EMIT shownChanged();
}

// Builds the date and time chips and the place field for events. The chips read m_eventDate and
// m_eventTime, and a new pick shows up because the setters rebuild the form.
QWidget* BannerComposerSheet::buildSchedule() {
    QPointer<BannerComposerSheet> self(this);
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("bannerSchedule"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    column->addWidget(composerSection(AppLang::t(QStringLiteral("QUANDO (opzionale)"))));
    const QColor blue(0x3B, 0x82, 0xF6);
    // Three looks share this helper: filled with a value in blue, empty but tappable, and
    // disabled, where the tap handler is replaced by an empty function. A clear button appears
    // only if a handler for it is given. The name is extended for the inner parts: bannerEventDate
    // yields bannerEventDateText and bannerEventDateClear.
    const auto scheduleChip = [&](AppGlyph icon, const QString& text, bool filled, bool enabled, std::function<void()> onTap,
                                  std::function<void()> onClear, const char* name) {
        auto* chip = new ChatTapBox(enabled ? std::move(onTap) : std::function<void()>());
        chip->setObjectName(QLatin1String(name));
        chip->setFill(filled ? colors::withAlpha(blue, 0.14) : ClientColors::fg(0.05), 12);
        if (enabled) chip->setCursor(Qt::PointingHandCursor);
        QLabel* label = composerLabel(text, 13, 600, filled ? blue : (enabled ? ClientColors::textPrimary() : ClientColors::textTertiary()));
        label->setObjectName(QLatin1String(name) + QStringLiteral("Text"));
        auto* line = ui::hbox({new AppGlyphIcon(icon, 16, filled ? blue : ClientColors::textSecondary()), ui::gap(8), label, ui::stretch()});
        if (onClear) {
            auto* clear = PanelButton::glyph(AppIcons::close, blue, 12, std::nullopt, colors::withAlpha(blue, 0.1), std::move(onClear));
            clear->setObjectName(QLatin1String(name) + QStringLiteral("Clear"));
            line->addWidget(clear);
        }
        ui::padding(line, 12, 9);
        chip->setLayout(line);
        return chip;
    };
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    const QString dateText = m_eventDate ? formatDisplayDate(*m_eventDate) : AppLang::t(QStringLiteral("Scegli una data"));
    row->addWidget(scheduleChip(AppIcons::calendar, dateText, m_eventDate.has_value(), true,
                                [self] {
                                    if (!self) return;
                                    // The pointer is passed as a parameter because parameters are
                                    // copied into the coroutine's frame. A capture would live in
                                    // the temporary lambda, which is gone once the coroutine first
                                    // suspends.
                                    [](QPointer<BannerComposerSheet> s) -> QCoro::Task<void> {
                                        const QDate today = core::currentDate();
                                        AppDatePickerOptions o;
                                        o.first = today.addDays(-1);
                                        o.last = today.addDays(730);
                                        o.initial = s->m_eventDate.value_or(today);
                                        const std::optional<QDate> picked = co_await showAppDatePicker(s, o);
                                        // The sheet may have been closed while the picker was
                                        // open, and a cancelled picker returns nothing; in both
                                        // cases the schedule stays as it is.
                                        if (s && picked) s->setEventDate(*picked);
                                    }(self);
                                },
                                m_eventDate ? std::function<void()>([self] {
                                    if (self) self->setEventDate(std::nullopt);
                                })
                                            : std::function<void()>(),
                                "bannerEventDate"),
                   1);
    const QString timeText = m_eventTime ? m_eventTime->toString(QStringLiteral("HH:mm")) : AppLang::t(QStringLiteral("Aggiungi un orario"));
    // The time chip is enabled only once a date is chosen, matching the rule in setEventTime.
    row->addWidget(scheduleChip(AppIcons::calendarPending, timeText, m_eventTime.has_value(), m_eventDate.has_value(),
                                [self] {
                                    if (!self) return;
                                    [](QPointer<BannerComposerSheet> s) -> QCoro::Task<void> {
                                        // Opens at the time chosen before, or at 18:00 if there is
                                        // none.
                                        const std::optional<QTime> picked = co_await showAppTimePicker(s, s->m_eventTime.value_or(QTime(18, 0)));
                                        if (s && picked) s->setEventTime(*picked);
                                    }(self);
                                },
                                m_eventTime ? std::function<void()>([self] {
                                    if (self) self->setEventTime(std::nullopt);
                                })
                                            : std::function<void()>(),
                                "bannerEventTime"),
                   1);
    column->addLayout(row);
    if (m_eventDate) {
        QLabel* note = composerLabel(m_eventTime ? AppLang::t(QStringLiteral("I partecipanti potranno aggiungere l'evento al loro calendario automaticamente."))
                                                 : AppLang::t(QStringLiteral("Senza orario, l'evento sarà aggiunto al calendario come \"tutto il giorno\".")),
                                     12, 500, ClientColors::textSecondary(), "bannerScheduleNote");
        note->setWordWrap(true);
        column->addWidget(note);
    }
    column->addWidget(composerSection(AppLang::t(QStringLiteral("LUOGO (opzionale)"))));
    column->addWidget(m_location);
    m_location->show();
    return box;
}

void BannerComposerSheet::setEventDate(std::optional<QDate> date) {
    m_eventDate = date;
    // A time has no meaning without its day, so removing the date removes the time as well.
    // Otherwise it would come back unasked with the next date.
    if (!date) m_eventTime.reset();
    rebuildForm();
}

void BannerComposerSheet::setEventTime(std::optional<QTime> time) {
    // Refuses a time while no date is set; clearing the time is allowed in any state.
    if (!m_eventDate && time) return;
    m_eventTime = time;
    rebuildForm();
}

// Builds the offer part from the current members. Dropdowns and pickers store their choice and
// rebuild the form, whereas the text fields are simply read through offerForm() when publishing.
QWidget* BannerComposerSheet::buildOfferForm() {
    QPointer<BannerComposerSheet> self(this);
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("offerForm"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(composerSection(AppLang::t(QStringLiteral("Tipo Offerta")).toUpper()));
    column->addWidget(new OfferTargetPicker(m_offerTarget, [self](const QString& key) {
        if (self) self->setOfferTarget(key);
    }));
    // The mixed target counts as both, so it shows the plan block and the trainer block together.
    const bool plans = m_offerTarget == L1("plan") || m_offerTarget == L1("mixed");
    const bool trainers = m_offerTarget == L1("trainer") || m_offerTarget == L1("mixed");
    if (plans) {
        column->addWidget(composerSection(AppLang::t(QStringLiteral("Applica al Piano")).toUpper()));
        QList<AppDropdownItem> items;
        for (const QJsonObject& plan : std::as_const(m_plans)) items.append({composerText(plan, "id"), composerText(plan, "name")});
        // An invalid QVariant stands for no selection in both directions: it goes in when no plan
        // is chosen, and coming out it is turned back into nullopt.
        auto* dropdown = new AppDropdown(m_planId ? QVariant(*m_planId) : QVariant(), items, [self](const QVariant& v) {
            if (self) self->selectPlan(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
        });
        dropdown->setObjectName(QStringLiteral("offerPlan"));
        dropdown->setHint(AppLang::t(QStringLiteral("Nessun piano disponibile")));
        column->addWidget(dropdown);
        QLabel* note = composerLabel(durationHint(), 12, 500, ClientColors::textSecondary(), "offerDurationHint");
        note->setWordWrap(true);
        column->addWidget(note);
    }
    if (trainers) {
        column->addWidget(composerSection(AppLang::t(QStringLiteral("Trainer Inclusi")).toUpper()));
        // The picker takes a set for display; the list in m_trainerIds stays the master copy and
        // keeps the order in which trainers were added.
        QSet<QString> chosen(m_trainerIds.begin(), m_trainerIds.end());
        auto* select = new TrainerMultiSelect(m_trainers, chosen, [self](const QString& id) {
            if (self) self->toggleTrainer(id);
        });
        select->setObjectName(QStringLiteral("offerTrainers"));
        column->addWidget(select);
    }
    auto* two = new QHBoxLayout();
    two->setSpacing(px(10));
    auto* kindColumn = new QVBoxLayout();
    kindColumn->addWidget(composerSection(AppLang::t(QStringLiteral("Tipo Sconto")).toUpper()));
    auto* kind = new AppDropdown(m_discountKind,
                                 {{QStringLiteral("percent"), AppLang::t(QStringLiteral("Percentuale (%)"))},
                                  {QStringLiteral("fixed"), AppLang::t(QStringLiteral("Importo Fisso (€)"))},
                                  {QStringLiteral("free"), AppLang::t(QStringLiteral("Gratis (omaggio)"))}},
                                 [self](const QVariant& v) {
                                     if (self) self->setDiscountKind(v.toString());
                                 });
    kind->setObjectName(QStringLiteral("offerDiscountKind"));
    kindColumn->addWidget(kind);
    two->addLayout(kindColumn, 1);
    auto* valueColumn = new QVBoxLayout();
    valueColumn->addWidget(composerSection(AppLang::t(QStringLiteral("Valore Sconto")).toUpper()));
    // A gift has no amount to enter, so a fixed note takes the field's place. The hidden field
    // keeps its text and shows it again when the kind is changed back.
    if (m_discountKind == L1("free")) {
        valueColumn->addWidget(composerLabel(QStringLiteral("100% — omaggio (1 per persona)"), 13, 600, ClientColors::textPrimary(), "offerFreeNote"));
    } else {
        valueColumn->addWidget(m_discount);
        m_discount->show();
    }
    two->addLayout(valueColumn, 1);
    column->addLayout(two);
    column->addWidget(composerSection(AppLang::t(QStringLiteral("Codice Coupon")).toUpper()));
    column->addWidget(m_coupon);
    m_coupon->show();
    column->addWidget(composerSection(AppLang::t(QStringLiteral("Limite Utilizzo")).toUpper()));
    column->addWidget(m_limit);
    m_limit->show();
    auto* firstRow = new QHBoxLayout();
    auto* toggle = new AppSwitch(m_firstTimeOnly);
    QPointer<AppSwitch> toggleRef(toggle);
    // The one choice here that needs no rebuild, as nothing else in the form depends on it. The
    // switch is therefore moved by hand, through its own guarded pointer.
    toggle->setOnToggled([self, toggleRef](bool on) {
        if (self) self->m_firstTimeOnly = on;
        if (toggleRef) toggleRef->setOn(on);
    });
    toggle->setObjectName(QStringLiteral("offerFirstTimeOnly"));
    firstRow->addWidget(composerLabel(AppLang::t(QStringLiteral("Solo prima volta")), 14, 600, ClientColors::textPrimary()), 1);
    firstRow->addWidget(toggle);
    column->addLayout(firstRow);
    // The wording follows the target, since being new means something else for a plan than for a
    // session; setOfferTarget rebuilds the form and so updates it.
    const QString note = m_offerTarget == L1("trainer")
                             ? QStringLiteral("Riservata alla prima sessione col trainer — chi ha già fatto sessioni non può riscattarla.")
                         : m_offerTarget == L1("mixed")
                             ? QStringLiteral("Riservata ai nuovi iscritti (piani) e alla prima sessione col trainer (sessioni).")
                             : QStringLiteral("Riservata ai nuovi iscritti — chi ha già avuto un abbonamento non può riscattarla.");
    QLabel* noteLabel = composerLabel(note, 12, 500, ClientColors::textSecondary(), "offerFirstTimeNote");
    noteLabel->setWordWrap(true);
    column->addWidget(noteLabel);
    return box;
}

void BannerComposerSheet::setOfferTarget(const QString& target) {
    m_offerTarget = target;
    // Trainers are dropped when only a plan is offered. For the other targets they stay, so going
    // from trainer to mixed keeps the selection. The chosen plan is kept whatever the target.
    if (target == L1("plan")) m_trainerIds.clear();
    rebuildForm();
}

void BannerComposerSheet::setDiscountKind(const QString& kind) {
    m_discountKind = kind;
    rebuildForm();
}

// Adds an absent id at the end and removes a present one, so the list holds no duplicates.
void BannerComposerSheet::toggleTrainer(const QString& id) {
    if (m_trainerIds.contains(id)) {
        m_trainerIds.removeAll(id);
    } else {
        m_trainerIds.append(id);
    }
    rebuildForm();
}

void BannerComposerSheet::selectPlan(const std::optional<QString>& planId) {
    m_planId = planId;
    rebuildForm();
}

// Looks up the chosen plan by id and passes it on; with no choice or no match the rule gets an
// empty plan and has to cope with that.
QString BannerComposerSheet::durationHint() const {
    std::optional<QJsonObject> plan;
    for (const QJsonObject& p : m_plans)
        if (m_planId && composerText(p, "id") == *m_planId) plan = p;
    return banner_rules::offerDurationHint(m_discountKind, plan);
}

// Takes a snapshot of the form. The three text fields are passed as typed, without parsing or
// trimming, so that validation stays in banner_rules::offerBody. The failed-load flag goes along
// for the same reason.
banner_rules::OfferForm BannerComposerSheet::offerForm() const {
    banner_rules::OfferForm f;
    f.discountKind = m_discountKind;
    f.discountText = m_discount->text();
    f.couponText = m_coupon->text();
    f.limitText = m_limit->text();
    f.target = m_offerTarget;
    f.planId = m_planId;
    f.trainerIds = m_trainerIds;
    f.firstTimeOnly = m_firstTimeOnly;
    f.optionsFailed = m_optionsFailed;
    return f;
}

// Fills the plan and trainer lists for owners, then applies the prefilled choices, then the
// default plan. Success and failure both end in a rebuild, which replaces the spinner.
QCoro::Task<void> BannerComposerSheet::loadOfferOptions() {
    QPointer<BannerComposerSheet> self(this);
    try {
        const QJsonObject bundle = co_await m_container.future(ownerDashboardBundleProvider);
        // Nothing of the sheet may be touched after the wait before this check, not even the lists
        // filled next.
        if (!self) co_return;
        for (const QJsonValue& v : bundle.value(L1("plans")).toArray()) {
            // One malformed entry makes the whole load count as failed; the exception goes to the
            // handler below, which sets m_optionsFailed.
            if (!v.isObject()) throw std::runtime_error("plan entry is not a map");
            const QJsonObject plan = v.toObject();
            // Only an explicit false leaves a plan out. A missing or null is_active is unequal to
            // false, so such a plan is offered.
            if (plan.value(L1("is_active")) == QJsonValue(false)) continue;
            m_plans.append(plan);
        }
        for (const QJsonValue& v : bundle.value(L1("trainers")).toArray()) {
            if (!v.isObject()) throw std::runtime_error("trainer entry is not a map");
            m_trainers.append(v.toObject());
        }
        // A prefilled id is accepted only if it is among the loaded entries. If the suggested plan
        // is inactive, it was skipped above and the first plan is chosen instead.
        if (m_params.prefill) {
            const BannerComposerPrefill& p = *m_params.prefill;
            for (const QJsonObject& plan : std::as_const(m_plans))
                if (p.planId && composerText(plan, "id") == *p.planId) m_planId = *p.planId;
            for (const QJsonObject& t : std::as_const(m_trainers))
                if (p.trainerId && composerText(t, "id") == *p.trainerId && !m_trainerIds.contains(*p.trainerId)) m_trainerIds.append(*p.trainerId);
        }
        // Comes after the prefill so that the default doesn't displace a suggested plan; without
        // any plans the choice stays empty.
        if (!m_planId && !m_plans.isEmpty()) m_planId = composerText(m_plans.first(), "id");
    } catch (...) {
        // The wait itself can throw after the sheet is gone, so the check is needed on this path
        // too.
        if (!self) co_return;
        m_optionsFailed = true;
    }
    m_optionsLoaded = true;
    rebuildForm();
}

// Asks for a picture while the form stays usable. A failure is silent: the draft simply remains
// without an image, and the user can choose one.
QCoro::Task<void> BannerComposerSheet::generateImage(QString prompt) {
    QPointer<BannerComposerSheet> self(this);
    m_generating = true;
    // The waiting state is shown only if the picture is actually missing; with one present the
    // result will not be used in the draft.
    m_editor->setImageGenerating(!m_draft.hasImage());
    refreshPublishButton();
    // The shared pointer stays in the coroutine's frame and keeps the client alive for the whole
    // request, even if the sheet closes.
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::optional<QString> url;
    try {
        url = co_await generateVeylaBannerImage(*api, prompt);
    } catch (...) {
    }
    if (!self) co_return;
    if (url && !url->isEmpty()) {
        // The opener hears of the address even if the draft doesn't take it, for instance because
        // the user has picked a photo in the meantime.
        if (m_params.onImageGenerated) m_params.onImageGenerated(*url);
        // An image chosen meanwhile wins.
        if (!m_draft.hasImage()) {
            m_draft.imageUrl = *url;
            m_editor->refreshFromDraft();
        }
    }
    // Reached on success and failure alike; a flag left set would keep the publish button disabled
    // as long as there is no image.
    m_generating = false;
    m_editor->setImageGenerating(false);
    refreshPublishButton();
    refreshPreview();
}

// Derives label and state of the button from the flags, so whoever changes m_publishing,
// m_generating or the draft has to call it. The states are tested in order: running, then offer,
// then an edit on the page; an edit in the sheet keeps the general wording.
void BannerComposerSheet::refreshPublishButton() {
    if (!m_publishButton) return;
    QString label;
    if (m_publishing) {
        label = AppLang::t(QStringLiteral("Pubblicazione…"));
    } else if (offerMode()) {
        label = AppLang::t(QStringLiteral("Pubblica offerta"));
    } else if (m_params.editPost && m_params.fullPage) {
        label = AppLang::t(QStringLiteral("Salva modifiche"));
    } else {
        label = AppLang::t(QStringLiteral("Pubblica banner"));
    }
    m_publishButton->setLabel(label);
    m_publishButton->setBusy(m_publishing);
    // While a picture is being generated the button is off only as long as the draft has none.
    // Picking a photo meanwhile reports a change, which leads back here and enables it.
    m_publishButton->setEnabledOverride(!m_publishing && !(m_generating && !m_draft.hasImage()));
}

void BannerComposerSheet::refreshPreview() {
    // The button is refreshed with the preview because an edit may have added or removed the image
    // that its state depends on.
    refreshPublishButton();
    if (m_clientPreview)
        m_clientPreview->render(m_draft, banner_rules::categoryCapital(m_category), banner_rules::categoryAccent(m_category));
}

void BannerComposerSheet::toast(const QString& message) { showAppToast(this, message, ToastOptions::errorIf(true)); }

// Turns a failure into one line for the toast, preferring the server's own text. For an HTTP error
// without one, status 503 gives "Errore 503 — riprova." and an unknown status leaves the number
// out. Anything not derived from std::exception ends in the last branch.
QString BannerComposerSheet::errorMessage(std::exception_ptr error) const {
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        const std::optional<QString> detail = replyStringDetailOf(error);
        if (detail && !detail->isEmpty()) return *detail;
        const std::optional<int> status = e.statusCode();
        return status ? QStringLiteral("Errore %1 — riprova.").arg(*status) : QStringLiteral("Errore — riprova.");
    } catch (const std::exception& e) {
        return QStringLiteral("Errore: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Errore: ?");
    }
}

QCoro::Task<void> BannerComposerSheet::publish() {
    // Stops a second tap. The flag is set before the first wait on either route, so no two
    // requests from this sheet overlap.
    if (m_publishing) co_return;
    // All checks come before m_publishing is set, so a refusal shows its toast and leaves the
    // button ready for another try.
    const QString headline = m_draft.headline.trimmed();
    if (headline.isEmpty()) {
        toast(AppLang::t(QStringLiteral("Headline obbligatorio")));
        co_return;
    }
    if (!m_draft.hasImage()) {
        toast(AppLang::t(QStringLiteral("Scegli un'immagine di sfondo")));
        co_return;
    }
    if (offerMode()) {
        co_await publishAsOffer(headline);
        co_return;
    }
    banner_rules::EditSchedule schedule;
    if (m_category == Category::promo) {
        // The field is read even when it isn't in the form: for an owner editing a promo it
        // carries the expiry stored with the post. A text that can't be turned into a moment stops
        // the publishing.
        const std::optional<QDateTime> expiry = banner_rules::expiryFrom(m_expiry->text(), core::currentDateTime());
        if (!expiry) {
            toast(AppLang::t(QStringLiteral("Data scadenza non valida (es. 2026-12-31 23:59)")));
            co_return;
        }
        schedule.expiresAt = banner_rules::isoUtc(*expiry);
    }
    // Date, time and place are sent for events only, so values left over from before a change of
    // category are ignored. A time goes out only together with a date.
    if (m_category == Category::event) {
        if (m_eventDate) schedule.eventDate = m_eventDate->toString(QStringLiteral("yyyy-MM-dd"));
        if (m_eventDate && m_eventTime) schedule.eventTime = m_eventTime->toString(QStringLiteral("HH:mm"));
        const QString location = m_location->text().trimmed();
        if (!location.isEmpty()) schedule.eventLocation = location;
    }
    QPointer<BannerComposerSheet> self(this);
    m_publishing = true;
    refreshPublishButton();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const bool editing = m_params.editPost.has_value();
    bool done = false;
    try {
        if (!editing) {
            ClientService::CommunityPostOptions o;
            // Freshly chosen bytes take precedence over an address in the draft, and a file
            // without a name is sent as banner.jpg.
            if (m_draft.imageBytes) {
                o.imageBytes = m_draft.imageBytes;
                o.imageFilename = m_draft.imageFilename.value_or(QStringLiteral("banner.jpg"));
            } else {
                o.prefilledImageUrl = m_draft.imageUrl;
            }
            o.postedAsGym = true;
            o.expiresAt = schedule.expiresAt;
            if (m_category == Category::event) {
                o.eventTitle = headline;
                o.eventDate = schedule.eventDate;
                o.eventTime = schedule.eventTime;
                o.eventLocation = schedule.eventLocation;
            }
            o.bannerHeadline = headline;
            o.bannerSubhead = m_draft.subhead;
            o.bannerCtaLabel = m_draft.ctaLabel;
            o.bannerCtaTarget = m_draft.ctaTarget;
            o.bannerTextColor = m_draft.hexTextColor();
            o.bannerOverlayOpacity = m_draft.overlayOpacity;
            o.bannerImageFocalX = m_draft.focalX;
            o.bannerImageFocalY = m_draft.focalY;
            o.bannerImageZoom = m_draft.zoom;
            co_await service->createCommunityPost(headline, banner_rules::postTypeOf(m_category), o);
        } else {
            std::optional<QString> uploaded;
            if (m_draft.imageBytes) {
                // The type of the picked file, as creating a post takes it (the upload checks the bytes too).
                const auto [ext, type] = banner_rules::uploadTypeOf(m_draft.imageFilename);
                // When editing, new bytes are uploaded first and the post is updated with the
                // resulting address. Without new bytes, uploaded stays empty and editBody gets to
                // see that.
                UploadService uploads(*m_container.read(apiClientProvider));
                const DirectUploadResult stored = co_await uploads.uploadToStorage(*m_draft.imageBytes, type, ext, QStringLiteral("community_post"));
                uploaded = stored.publicUrl;
            }
            // The next lines read members again. If the sheet was closed during the upload, the
            // post is left unchanged.
            if (!self) co_return;
            if (m_category == Category::promo && !schedule.expiresAt) schedule.expiresAt = banner_rules::isoUtc(core::currentDateTime().addDays(30));
            const QString id = composerText(*m_params.editPost, "id");
            co_await service->updateCommunityPost(id, banner_rules::editBody(m_draft, headline, uploaded, schedule));
        }
        done = true;
    } catch (...) {
        // Kept as a pointer so that it can be examined and turned into text by other functions.
        // The verification sheet is started detached because co_await is not allowed inside a
        // handler.
        const std::exception_ptr error = std::current_exception();
        if (!self) co_return;
        // The flag is reset before any message is shown, so the user can correct the input and
        // publish again.
        m_publishing = false;
        refreshPublishButton();
        // An unverified address opens the verification sheet only when creating; while editing it
        // is reported like other errors.
        if (!editing && isEmailNotVerifiedError(error)) {
            platform::runDetached(showEmailVerificationRequiredSheet(this, m_container));
        } else {
            toast(errorMessage(error));
        }
        co_return;
    }
    if (!self) co_return;
    m_publishing = false;
    if (done) close(true);
}

QCoro::Task<void> BannerComposerSheet::publishAsOffer(QString headline) {
    // The checks first, with the image address still to come.
    const banner_rules::OfferBody check = banner_rules::offerBody(offerForm(), m_draft, headline, QString());
    if (!check.body) {
        toast(check.refusal);
        co_return;
    }
    QPointer<BannerComposerSheet> self(this);
    m_publishing = true;
    refreshPublishButton();
    try {
        // Starts from the stored address, which is replaced when new bytes have to be uploaded.
        QString image = m_draft.imageUrl.value_or(QString());
        if (m_draft.imageBytes) {
            const auto [ext, type] = banner_rules::uploadTypeOf(m_draft.imageFilename);
            UploadService uploads(*m_container.read(apiClientProvider));
            const DirectUploadResult stored = co_await uploads.uploadToStorage(*m_draft.imageBytes, type, ext, QStringLiteral("community_post"));
            image = stored.publicUrl;
        }
        // A sheet closed during the upload ends the work here, so no offer is created.
        if (!self) co_return;
        // The form is read a second time, now with the real image address, so it reflects the
        // fields as they are after the upload.
        const banner_rules::OfferBody body = banner_rules::offerBody(offerForm(), m_draft, headline, image);
        std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
        co_await owner->createOffer(*body.body);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self) co_return;
        m_publishing = false;
        refreshPublishButton();
        if (isEmailNotVerifiedError(error)) {
            platform::runDetached(showEmailVerificationRequiredSheet(this, m_container));
        } else {
            toast(errorMessage(error));
        }
        co_return;
    }
    if (!self) co_return;
    // Both lists were read before the offer existed. They are invalidated only after the server
    // has accepted it, and before the route closes.
    m_container.invalidate(pinnedShowcaseProvider);
    m_container.invalidate(communityFeedProvider);
    core::warmRead(m_container, pinnedShowcaseProvider(QString()));
    m_publishing = false;
    // Comes last, as closing the route can bring down the sheet whose members are used above.
    close(true);
}

// The value becomes the result of the route: true after a successful publish, false from the close
// button.
void BannerComposerSheet::close(bool published) { popRoute(this, QVariant(published)); }

// Opens the composer in the form that suits the window and returns its result. Without a context
// widget there is no place to show it, and the answer is nullopt at once.
QCoro::Task<std::optional<bool>> showBannerComposerSheet(QWidget* context, core::ProviderContainer& container,
                                                         std::optional<QJsonObject> editPost,
                                                         std::function<void(const QString&)> onImageGenerated,
                                                         std::optional<BannerComposerPrefill> prefill) {
    if (!context) co_return std::nullopt;
    BannerComposerSheet::Params params;
    params.editPost = std::move(editPost);
    params.onImageGenerated = std::move(onImageGenerated);
    params.prefill = std::move(prefill);
    const QWidget* top = context->window();
    // The whole window counts, not the widget that asked. A width of exactly px(900) still gets
    // the bottom sheet.
    if (top && top->width() > px(900)) {
        params.fullPage = true;
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("bannerComposerPage"));
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        page->setPalette(pal);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        // The parameters are moved, so fullPage had to be set before this line, and params must
        // not be used afterwards in this branch.
        auto* composer = new BannerComposerSheet(container, std::move(params));
        composer->setMaximumWidth(px(1080));
        // With stretches of 1, 100 and 1 the composer takes nearly all the width until it reaches
        // its maximum; beyond that the spare room goes to both sides and keeps it centred.
        row->addStretch(1);
        row->addWidget(composer, 100);
        row->addStretch(1);
        co_return co_await pushInPlace<bool>(context, page);
    }
    // The builder holds a pointer to the container and its own copy of the parameters, so it can
    // be called again and doesn't refer to locals of this coroutine. The container has to outlive
    // the route.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, params](const DialogRoute<bool>&) -> QWidget* {
        return new BannerComposerSheet(*c, params);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.92, 0.6, 0.95};
    co_return co_await showAppBottomSheet<bool>(context, build, ClientColors::background(), options);
}
