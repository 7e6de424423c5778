/*
 * Edits a banner draft in place and shows how it will look. The text fields, the picture tile and
 * the link chips write straight into the draft that the configuration points at, so that draft has
 * to outlive the panel. Text and picture edits then redraw the optional preview and call the
 * owner's callback, in that order. New categories, link lists and the generating state come from
 * the owner and redraw without that callback. The picture tile and the chips are rebuilt from
 * scratch when their state changes, and the preview replaces its picture widgets only when the
 * picture differs.
 */
#include "widgets/community/banner_editor_panel.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "utils/image_urls.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/community/panel_button.h"
#include "widgets/wrap_layout.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QLabel* sectionLabel(const QString& text) {
    QLabel* l = ui::text(text.toUpper(), ui::TextStyle::of(11.5, 800, ClientColors::textTertiary()));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A tappable pill, filled with the accent colour when selected.
ChatTapBox* bannerChip(const QString& label, bool selected, std::function<void()> onTap, const QString& name) {
    auto* chip = new ChatTapBox(std::move(onTap));
    chip->setObjectName(name);
    chip->setProperty("chipLabel", label);
    chip->setProperty("selected", selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFill(selected ? AppColors::primary() : ClientColors::fg(0.06), 16);
    QLabel* text = ui::text(label, ui::TextStyle::of(12.5, 600, selected ? QColor(Qt::white) : ClientColors::textPrimary()));
    // QLabel guesses the format by default, so a label that looks like markup would be rendered as
    // rich text.
    text->setTextFormat(Qt::PlainText);
    auto* line = ui::hbox({text});
    ui::padding(line, 12, 6);
    chip->setLayout(line);
    return chip;
}

// Picked bytes drawn to cover the box (decoded once), with rounded corners.
class CoverPicture : public QWidget {
public:
    CoverPicture(const QByteArray& bytes, double radius) : m_radius(radius) {
        // Bytes that can't be decoded leave the image null, and paintEvent then fills the box with
        // a plain tint.
        m_image.loadFromData(bytes);
        setObjectName(QStringLiteral("bannerPickedPicture"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), px(m_radius), px(m_radius));
        p.setClipPath(clip);
        if (m_image.isNull()) {
            p.fillRect(rect(), ClientColors::fg(0.06));
            return;
        }
        // The scaled copy is kept between paints and made again only when the widget's size has
        // changed, since smooth scaling on each repaint would be wasteful.
        if (m_scaled.size() != size() || m_scaled.isNull()) {
            // Expanding makes the picture at least as large as the box, and the copy cuts out its
            // middle. A 400x200 picture in a 100x100 box becomes 200x100 and is cut from x = (200
            // - 100) / 2 = 50, y = 0.
            const QImage s = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            m_scaled = s.copy((s.width() - width()) / 2, (s.height() - height()) / 2, width(), height());
        }
        p.drawImage(0, 0, m_scaled);
    }

private:
    QImage m_image;
    QImage m_scaled;
    double m_radius;
};

// A picture box: the picked bytes, else the address (with its placeholder).
// A width of 0 stretches across the space given.
QWidget* pictureView(const BannerDraft& draft, const QSize& size, double radius, NetImageSize kind) {
    QWidget* view = nullptr;
    // Picked bytes win over an address, the same order that setImage uses for its key, so the tile
    // and the preview agree on the picture.
    if (draft.imageBytes) {
        view = new CoverPicture(*draft.imageBytes, radius);
    } else {
        NetImageOptions options;
        options.url = resolveImageUrl(draft.imageUrl);
        options.size = kind;
        options.radius = radius;
        options.blurhash = draft.imageBlurhash.value_or(QString());
        view = new NetImage(options);
        view->setObjectName(QStringLiteral("bannerRemotePicture"));
    }
    if (size.width() > 0) {
        view->setFixedSize(size);
    } else {
        view->setFixedHeight(size.height());
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return view;
}

// Empties the slot and puts the child in, or leaves it empty when the child is null. The slot must
// already have a layout, because it is used without a check.
void replaceChild(QWidget* slot, QWidget* child) {
    QLayout* layout = slot->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // takeAt hands the item over to the caller, and an item does not own its widget, so the
        // two are disposed of separately.
        if (QWidget* w = item->widget()) ui::discard(w);
        delete item;
    }
    if (child) layout->addWidget(child);
}

}  // namespace

// --- preview -------------------------------------------------------------------

BannerPublishPreview::BannerPublishPreview(QWidget* parent) : QWidget(parent) {
    // Builds both looks once with empty texts. Later calls of render fill them in, so typing
    // changes labels instead of creating widgets.
    setObjectName(QStringLiteral("bannerPublishPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    column->addWidget(ui::text(QStringLiteral("IN VETRINA"), ui::TextStyle::of(10.5, 800, ClientColors::textTertiary())));
    auto* showcase = new ChatTapBox();
    showcase->setObjectName(QStringLiteral("bannerPreviewShowcase"));
    showcase->setFill(ClientColors::fg(0.04), 14);
    auto* showcaseLine = new QHBoxLayout(showcase);
    ui::padding(showcaseLine, 12, 10);
    showcaseLine->setSpacing(px(10));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    m_showcaseCategory = ui::text(QString(), ui::TextStyle::of(10.5, 800, AppColors::primary()));
    m_showcaseHeadline = ui::text(QString(), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    m_showcaseHeadline->setObjectName(QStringLiteral("bannerPreviewHeadline"));
    m_showcaseSubhead = ui::text(QString(), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    m_showcaseSubhead->setObjectName(QStringLiteral("bannerPreviewSubhead"));
    for (QLabel* l : {m_showcaseCategory, m_showcaseHeadline, m_showcaseSubhead}) {
        // These labels show what the author types, so characters such as "<" must appear as they
        // are.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        texts->addWidget(l);
    }
    // Caps the height so a long headline or subhead can't stretch the card; what doesn't fit is
    // cut off.
    m_showcaseHeadline->setMaximumHeight(px(40));
    m_showcaseSubhead->setMaximumHeight(px(34));
    showcaseLine->addLayout(texts, 1);
    m_thumbSlot = new QWidget();
    m_thumbSlot->setObjectName(QStringLiteral("bannerPreviewThumb"));
    m_thumbSlot->setLayout(new QVBoxLayout());
    m_thumbSlot->layout()->setContentsMargins(0, 0, 0, 0);
    showcaseLine->addWidget(m_thumbSlot, 0, Qt::AlignTop);
    column->addWidget(showcase);

    column->addWidget(ui::text(QStringLiteral("NEL FEED"), ui::TextStyle::of(10.5, 800, ClientColors::textTertiary())));
    m_feedSlot = new QWidget();
    m_feedSlot->setObjectName(QStringLiteral("bannerPreviewFeedImage"));
    m_feedSlot->setLayout(new QVBoxLayout());
    m_feedSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_feedSlot);
    auto* feedLine = new QHBoxLayout();
    feedLine->setSpacing(px(10));
    m_bar = new QWidget();
    m_bar->setFixedWidth(px(3));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    feedLine->addWidget(m_bar);
    auto* feedTexts = new QVBoxLayout();
    feedTexts->setSpacing(px(4));
    m_feedHeadline = ui::text(QString(), ui::TextStyle::of(15, 800, ClientColors::textPrimary()));
    m_feedSubhead = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    for (QLabel* l : {m_feedHeadline, m_feedSubhead}) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        feedTexts->addWidget(l);
    }
    m_feedHeadline->setMaximumHeight(px(42));
    m_feedSubhead->setMaximumHeight(px(54));
    m_pill = ui::text(QString(), ui::TextStyle::of(12.5, 700, QColor(Qt::white)));
    m_pill->setObjectName(QStringLiteral("bannerPreviewPill"));
    m_pill->setTextFormat(Qt::PlainText);
    m_pill->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                              .arg(AppColors::primary().name())
                              .arg(px(12))
                              .arg(px(5))
                              .arg(px(12)));
    feedTexts->addWidget(m_pill, 0, Qt::AlignLeft);
    feedLine->addLayout(feedTexts, 1);
    column->addLayout(feedLine);
}

void BannerPublishPreview::render(const BannerDraft& draft, const QString& categoryLabel, const QColor& accent, bool generating) {
    // Trimming is for display only and the draft keeps the text as typed. A headline of blanks is
    // therefore still in the draft, while the preview shows "Il tuo titolo qui".
    const QString headline = draft.headline.trimmed();
    const QString subhead = draft.subhead.value_or(QString()).trimmed();
    const QString label = draft.ctaLabel.value_or(QString()).trimmed();
    const QString shownHeadline = headline.isEmpty() ? AppLang::t(QStringLiteral("Il tuo titolo qui")) : headline;
    const QString shownSubhead = subhead.isEmpty() ? AppLang::t(QStringLiteral("Sottotitolo opzionale che descrive l'offerta")) : subhead;
    // Render runs on each keystroke, so this and the checks below leave a label alone when its
    // text is already right, which saves needless layout work.
    if (m_showcaseCategory->text() != categoryLabel.toUpper()) m_showcaseCategory->setText(categoryLabel.toUpper());
    // Setting a style sheet makes Qt parse and apply it again, so it is done only when the accent
    // differs from the last one used.
    if (m_accent != accent) {
        m_accent = accent;
        m_showcaseCategory->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
        // HexArgb keeps the half opacity in the colour's name; the default form drops the alpha
        // and would give a solid bar.
        m_bar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(colors::withAlpha(accent, 0.5).name(QColor::HexArgb)).arg(px(1.5)));
    }
    for (QLabel* l : {m_showcaseHeadline, m_feedHeadline})
        if (l->text() != shownHeadline) l->setText(shownHeadline);
    for (QLabel* l : {m_showcaseSubhead, m_feedSubhead})
        if (l->text() != shownSubhead) l->setText(shownSubhead);
    if (m_pill->text() != label) m_pill->setText(label);
    // A banner without a label has no button, so the pill disappears instead of showing an empty
    // shape.
    m_pill->setVisible(!label.isEmpty());
    setImage(draft);
    if (m_generating != generating) {
        m_generating = generating;
        // The overlay is created the first time an image is being generated, then hidden and shown
        // again for later runs.
        if (generating && !m_overlay) {
            m_overlay = new QWidget(this);
            m_overlay->setObjectName(QStringLiteral("bannerPreviewGenerating"));
            auto* c = new QVBoxLayout(m_overlay);
            c->addStretch(1);
            c->addWidget(ui::text(AppLang::t(QStringLiteral("Generazione immagine…")), ui::TextStyle::of(13, 700, ClientColors::textPrimary())),
                         0, Qt::AlignCenter);
            c->addStretch(1);
        }
        if (m_overlay) {
            // The overlay is in no layout, so it has to be sized by hand to cover the preview, and
            // raised above siblings added after it, such as new pictures.
            m_overlay->setGeometry(rect());
            m_overlay->setVisible(generating);
            m_overlay->raise();
        }
        // paintEvent reads the generating flag to decide on the veil, so a repaint is needed when
        // the flag flips either way.
        update();
    }
}

// Reduces the picture to a key and swaps the widgets only when that key changes. The prefixes keep
// the two sources apart, and an empty key means no picture.
void BannerPublishPreview::setImage(const BannerDraft& draft) {
    QString key;
    if (draft.imageBytes) {
        // The hash stands in for the bytes as a short identity, so the key doesn't hold a second
        // copy of the picture and picking the same file again changes nothing.
        key = QStringLiteral("bytes:") + QString::fromLatin1(QCryptographicHash::hash(*draft.imageBytes, QCryptographicHash::Md5).toHex());
    } else if (draft.imageUrl && !draft.imageUrl->isEmpty()) {
        key = QStringLiteral("url:") + *draft.imageUrl;
    }
    // Text edits come through here as well, by way of changed and render. Without this return each
    // typed letter would decode or load the picture again.
    if (key == m_imageKey) return;
    m_imageKey = key;
    if (key.isEmpty()) {
        replaceChild(m_thumbSlot, nullptr);
        replaceChild(m_feedSlot, nullptr);
        m_thumbSlot->hide();
        m_feedSlot->hide();
        return;
    }
    // A widget can have only one parent, so the thumbnail and the feed picture are two separate
    // views of the same draft.
    replaceChild(m_thumbSlot, pictureView(draft, QSize(px(56), px(56)), 10, NetImageSize::thumb));
    replaceChild(m_feedSlot, pictureView(draft, QSize(0, px(150)), 12, NetImageSize::feed));
    m_thumbSlot->show();
    m_feedSlot->show();
}

QString BannerPublishPreview::shownHeadline() const { return m_showcaseHeadline->text(); }
QString BannerPublishPreview::shownSubhead() const { return m_showcaseSubhead->text(); }
// Asks whether the pill is hidden within this preview, not whether it is on screen, so the answer
// is also right before the window is shown.
QString BannerPublishPreview::shownLabel() const { return m_pill->isVisibleTo(this) ? m_pill->text() : QString(); }

void BannerPublishPreview::paintEvent(QPaintEvent*) {
    if (!m_generating) return;
    QPainter p(this);
    QColor veil = ClientColors::background();
    // Drawn before the children paint, so the labels, the pictures and the overlay's text appear
    // on top of the veil.
    veil.setAlphaF(0.6);
    p.fillRect(rect(), veil);
}

// --- panel ---------------------------------------------------------------------

BannerEditorPanel::BannerEditorPanel(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("bannerEditorPanel"));
    // The draft is required: it is dereferenced on the next line and in the edit handlers, and the
    // assertion catches a null only in builds that keep assertions.
    Q_ASSERT(m_config.draft);
    BannerDraft& draft = *m_config.draft;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    if (m_config.showPreview) {
        column->addWidget(sectionLabel(AppLang::t(QStringLiteral("Anteprima cliente"))));
        m_preview = new BannerPublishPreview();
        column->addWidget(m_preview);
    }
    column->addWidget(sectionLabel(AppLang::t(QStringLiteral("Immagine di sfondo"))));
    auto* imageHost = new QWidget();
    m_imageSlot = new QVBoxLayout(imageHost);
    m_imageSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(imageHost);

    column->addWidget(sectionLabel(AppLang::t(QStringLiteral("Testo"))));
    m_textColumn = new QVBoxLayout();
    m_textColumn->setSpacing(px(8));
    column->addLayout(m_textColumn);
    // Needs m_textColumn, because a field of the panel's own is inserted there at the top. The
    // subhead is added after it, which gives the order headline, subhead.
    adoptHeadlineController(m_config.headlineController, true);
    m_subhead = formTextArea(AppLang::t(QStringLiteral("Una riga di contesto")), draft.subhead.value_or(QString()), 2, 160);
    m_subhead->setObjectName(QStringLiteral("bannerSubhead"));
    m_textColumn->addWidget(labelledField(AppLang::t(QStringLiteral("Sottotitolo (opzionale)")), m_subhead));

    column->addWidget(sectionLabel(AppLang::t(QStringLiteral("Pulsante CTA"))));
    m_ctaLabel = formField(AppLang::t(QStringLiteral("Es. \"Scopri\", \"Prenota\"")), draft.ctaLabel.value_or(QString()));
    m_ctaLabel->setObjectName(QStringLiteral("bannerCtaLabel"));
    // Set before textChanged is connected below, so a longer stored label that gets shortened here
    // is not written back to the draft until someone edits the field.
    m_ctaLabel->setMaxLength(32);
    column->addWidget(labelledField(AppLang::t(QStringLiteral("Etichetta (lascia vuoto per nessun pulsante)")), m_ctaLabel));
    auto* quick = new QHBoxLayout();
    quick->setSpacing(px(6));
    QPointer<BannerEditorPanel> self(this);
    // Quick labels are shortcuts, not a choice that stays, so their chips are never drawn as
    // selected.
    for (const QString& text : {QStringLiteral("Scopri"), QStringLiteral("Prenota"), QStringLiteral("Iscriviti"), QStringLiteral("Vedi")})
        quick->addWidget(bannerChip(text, false, [self, text] {
            if (self) self->applyQuickLabel(text);
        }, QStringLiteral("bannerQuickLabel")));
    quick->addStretch(1);
    column->addLayout(quick);
    // The link kinds wrap onto a second line where the sheet is narrow.
    auto* targets = new QWidget(this);
    m_targetRow = new WrapLayout(px(6), px(6), targets);
    column->addWidget(targets);

    // Has to be known before rebuildTargets runs below, since the chip of the stored link is drawn
    // selected from it.
    m_ctaTarget = BannerCtaTargetX::fromUri(draft.ctaTarget);
    // Connected after the field got its initial text, so filling it in does not count as an edit
    // or reach the owner's callback.
    connect(m_subhead, &QPlainTextEdit::textChanged, this, [self] {
        if (!self) return;
        const QString text = self->m_subhead->toPlainText();
        // Blank text is stored as no subhead, other text exactly as typed: three spaces become
        // none, while " Vieni " keeps its spaces.
        self->m_config.draft->subhead = text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
        self->changed();
    });
    connect(m_ctaLabel, &QLineEdit::textChanged, this, [self](const QString& text) {
        if (!self) return;
        self->m_config.draft->ctaLabel = text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
        self->changed();
    });
    rebuildImageTile();
    rebuildTargets();
    // Renders directly instead of through changed, so the owner's callback isn't called while the
    // panel is still being constructed.
    if (m_preview) m_preview->render(draft, m_config.categoryLabel, m_config.accentColor, m_config.imageGenerating);
}

// Makes a field the headline's source. With null the panel builds its own and places it above the
// subhead; a field from outside is only listened to, and its place on screen stays with its owner.
void BannerEditorPanel::adoptHeadlineController(QLineEdit* field, bool atStart) {
    BannerDraft& draft = *m_config.draft;
    if (!atStart && m_headline) {
        // Cuts only the connections from the old field to this panel. An outside field lives on
        // with its owner's own connections, and its later edits must no longer reach the draft.
        disconnect(m_headline, nullptr, this, nullptr);
        // Only a box built here is deleted; a field from outside is not the panel's to destroy.
        if (!m_externalHeadline && m_headlineBox) m_headlineBox->deleteLater();
    }
    m_headlineBox = nullptr;
    if (!field) {
        m_headline = formField(QStringLiteral("Es. \"Iscrizione gratis ad agosto\""), draft.headline);
        m_headline->setObjectName(QStringLiteral("bannerHeadline"));
        m_headline->setMaxLength(80);
        QWidget* box = labelledField(QStringLiteral("Headline"), m_headline);
        m_headlineBox = box;
        m_textColumn->insertWidget(0, box);
        m_externalHeadline = false;
    } else {
        m_headline = field;
        m_externalHeadline = true;
        // Text already in the field wins over the draft, and an empty field takes the draft's
        // headline. With "Open day" in the field and "Promo" in the draft, the draft becomes "Open
        // day"; with an empty field, the field shows "Promo".
        if (!field->text().isEmpty()) {
            draft.headline = field->text();
        } else if (!draft.headline.isEmpty()) {
            field->setText(draft.headline);
        }
    }
    QPointer<BannerEditorPanel> self(this);
    // Connected last, so the text exchanged above doesn't trigger changed. Passing this as the
    // receiver is what lets the disconnect above find the connection at the next swap.
    connect(m_headline, &QLineEdit::textChanged, this, [self](const QString& text) {
        if (!self) return;
        self->m_config.draft->headline = text;
        self->changed();
    });
}

void BannerEditorPanel::setHeadlineController(QLineEdit* field) {
    // Null stands for the panel's own field. Asking for null while that one is in use, or for the
    // outside field already adopted, therefore does nothing.
    if (field == (m_externalHeadline ? m_headline : nullptr)) return;
    adoptHeadlineController(field, false);
    // The swap may have taken over a different headline from the new field, so the preview and the
    // owner have to hear of it.
    changed();
}

void BannerEditorPanel::changed() {
    // The preview is drawn first, so it already matches the draft when the owner's callback runs.
    if (m_preview) m_preview->render(*m_config.draft, m_config.categoryLabel, m_config.accentColor, m_config.imageGenerating);
    if (m_config.onChanged) m_config.onChanged();
}

// For changes made to the draft from outside, such as a new picture. The text fields are not
// filled again, and the owner's callback stays silent because the change did not start here.
void BannerEditorPanel::refreshFromDraft() {
    rebuildImageTile();
    if (m_preview) m_preview->render(*m_config.draft, m_config.categoryLabel, m_config.accentColor, m_config.imageGenerating);
}

void BannerEditorPanel::setCategory(const QString& label, const QColor& accent) {
    // Kept in the configuration because later renders, after each edit, read the label and accent
    // from there.
    m_config.categoryLabel = label;
    m_config.accentColor = accent;
    if (m_preview) m_preview->render(*m_config.draft, label, accent, m_config.imageGenerating);
}

void BannerEditorPanel::setTargets(const QList<BannerCtaTarget>& targets) {
    // An unchanged list keeps its chips. With a new list the chosen target and the draft's link
    // stay as they are, so no chip is selected if the list lacks that target.
    if (targets == m_config.targets) return;
    m_config.targets = targets;
    rebuildTargets();
}

void BannerEditorPanel::setImageGenerating(bool generating) {
    // Repeated calls with the same state stop here, before the preview is rendered.
    if (m_config.imageGenerating == generating) return;
    m_config.imageGenerating = generating;
    if (m_preview) m_preview->render(*m_config.draft, m_config.categoryLabel, m_config.accentColor, generating);
}

void BannerEditorPanel::rebuildImageTile() {
    while (QLayoutItem* item = m_imageSlot->takeAt(0)) {
        if (QWidget* w = item->widget()) ui::discard(w);
        delete item;
    }
    const BannerDraft& draft = *m_config.draft;
    QPointer<BannerEditorPanel> self(this);
    auto* tile = new ChatTapBox([self] {
        if (self) self->pickImage();
    });
    tile->setObjectName(QStringLiteral("bannerImageTile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFill(ClientColors::fg(0.05), 14);
    tile->setFixedHeight(px(100));
    auto* stack = new QVBoxLayout(tile);
    stack->setContentsMargins(0, 0, 0, 0);
    if (draft.hasImage()) {
        stack->addWidget(pictureView(draft, QSize(0, px(100)), 14, NetImageSize::feed));
        auto* remove = PanelButton::glyph(AppIcons::close, QColor(Qt::white), 14, QColor(0, 0, 0, 150), QColor(0, 0, 0, 190), [self] {
            if (self) self->clearImage();
        });
        remove->setObjectName(QStringLiteral("bannerImageRemove"));
        // Not the cross's "Chiudi": it takes the picture away.
        remove->setAccessibleName(AppLang::t(QStringLiteral("Rimuovi immagine")));
        remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi immagine")));
        // The button is a child of the tile but in none of its layouts, so it floats over the
        // picture and has to be raised and positioned by hand.
        remove->setParent(tile);
        remove->setFixedSize(px(26), px(26));
        remove->raise();
        QPointer<QWidget> r(remove);
        // The new tile has no final width until the layout has run, so the move waits for the
        // event loop. At a scale of 1, a tile 360 wide puts the button at x = 360 - 26 - 8 = 326.
        // The call is dropped if the tile is gone by then, and r covers a button that went first.
        QMetaObject::invokeMethod(tile, [tile, r] {
            if (r) r->move(tile->width() - r->width() - px(8), px(8));
        }, Qt::QueuedConnection);
    } else {
        auto* empty = new QWidget();
        empty->setObjectName(QStringLiteral("bannerImageEmpty"));
        auto* c = new QVBoxLayout(empty);
        c->addStretch(1);
        c->addWidget(new AppGlyphIcon(AppIcons::gallery, 24, ClientColors::textTertiary()), 0, Qt::AlignHCenter);
        c->addWidget(ui::text(AppLang::t(QStringLiteral("Tocca per scegliere un'immagine")), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary())),
                     0, Qt::AlignHCenter);
        c->addStretch(1);
        stack->addWidget(empty);
    }
    m_imageSlot->addWidget(tile);
}

void BannerEditorPanel::rebuildTargets() {
    while (QLayoutItem* item = m_targetRow->takeAt(0)) {
        if (QWidget* w = item->widget()) ui::discard(w);
        delete item;
    }
    QPointer<BannerEditorPanel> self(this);
    for (BannerCtaTarget t : std::as_const(m_config.targets)) {
        // A chip's colours are fixed when it is made, so a new selection means building the row
        // again. The target is captured by value because the loop variable ends with each pass.
        ChatTapBox* chip = bannerChip(BannerCtaTargetX::label(t), t == m_ctaTarget, [self, t] {
            if (self) self->setCtaTarget(t);
        }, QStringLiteral("bannerTarget"));
        chip->setProperty("target", BannerCtaTargetX::textOf(t));
        m_targetRow->addWidget(chip);
    }
}

void BannerEditorPanel::pickImage() {
    QPointer<BannerEditorPanel> self(this);
    std::optional<PickedMedia> picked;
    try {
        picked = pickImageCompat(85, 1600);
    } catch (const std::exception& e) {
        showAppToast(this, AppLang::tArgs(QStringLiteral("Impossibile aprire il selettore immagini: {e}"),
                                          {{QStringLiteral("e"), QString::fromUtf8(e.what())}}),
                     ToastOptions::errorIf(true));
        return;
    }
    // The panel may have been destroyed while the picker was open, so self is tested before a
    // member is touched. A cancelled pick or an empty file leaves the draft as it was.
    if (!self || !picked || picked->bytes.isEmpty()) return;
    BannerDraft& draft = *m_config.draft;
    draft.imageBytes = picked->bytes;
    draft.imageFilename = picked->name;
    // The address and the blurhash describe the former picture. The draft holds one source at a
    // time, so they go when bytes arrive.
    draft.imageUrl.reset();
    draft.imageBlurhash.reset();
    rebuildImageTile();
    changed();
}

void BannerEditorPanel::clearImage() {
    BannerDraft& draft = *m_config.draft;
    // Both sources are cleared: with only the bytes gone, a remaining address would bring its
    // picture back in the preview.
    draft.imageBytes.reset();
    draft.imageFilename.reset();
    draft.imageUrl.reset();
    draft.imageBlurhash.reset();
    rebuildImageTile();
    changed();
}

void BannerEditorPanel::setCtaTarget(BannerCtaTarget target) {
    // Set before rebuildTargets, which compares each chip with it to decide which one is selected.
    m_ctaTarget = target;
    m_config.draft->ctaTarget = BannerCtaTargetX::link(target);
    rebuildTargets();
    // The preview doesn't show where the button leads, so only the owner is told and nothing is
    // rendered.
    if (m_config.onChanged) m_config.onChanged();
}

void BannerEditorPanel::applyQuickLabel(const QString& label) {
    // Setting the text fires textChanged, whose handler stores the label in the draft and calls
    // changed. Tapping the label that is already there changes nothing, as QLineEdit then emits no
    // signal.
    m_ctaLabel->setText(label);
    m_ctaLabel->setCursorPosition(int(label.size()));
}
