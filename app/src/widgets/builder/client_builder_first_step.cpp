/*
 * Builds and drives a builder step made of focus cards, a title field and two stop sliders for
 * level and duration. The cards and sliders write into the shared ClientBuilderState and then call
 * notifyChanged(); refresh() runs the other way and pushes the state into the widgets. Typing a
 * title writes the model too, but notifies only when it clears a title error. Clip previews run
 * beside this without touching the model: cards report hover and touch to the step, which keeps
 * the hovered and previewed keys and opens or closes clips through setPreviewed().
 */
#include "widgets/builder/client_builder_first_step.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "l10n/app_lang.h"
#include "platform/haptics.h"
#include "utils/emoji_text_style.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/client_builder_state.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/focus_mark.h"
#include "widgets/layout.h"
#include "widgets/stops_slider.h"
#include "widgets/plain_text.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

using builder_paint::withAlpha;

// HexArgb writes the alpha into the string, as in #AARRGGBB; the default name() would drop it and
// the faint fills would turn opaque.
QString cssColor(const QColor& c) { return c.name(QColor::HexArgb); }

QString titleFieldStyle(bool error) {
    const QColor fill = error ? withAlpha(ClientColors::danger(), 0.08) : ClientColors::fg(0.04);
    const QColor border = error ? ClientColors::danger() : ClientColors::fg(0.10);
    const QColor focused = error ? ClientColors::danger() : AppColors::primary();
    // Each arg() fills the lowest marker still left, so the ten calls must stay in the order %1 to
    // %10. The std::max floors keep the border at 1 px, and at 2 px with focus, when px() scales
    // down to nothing.
    return QStringLiteral("QLineEdit{background:%1;border:%2px solid %3;border-radius:%4px;color:%5;font-size:%6px;"
                          "font-weight:700;padding:0 %7px;selection-background-color:%8;}"
                          "QLineEdit:focus{border:%9px solid %10;}")
        .arg(cssColor(fill))
        .arg(std::max(1, px(1)))
        .arg(cssColor(border))
        .arg(px(14))
        .arg(cssColor(ClientColors::textPrimary()))
        .arg(px(20))
        .arg(px(14))
        .arg(cssColor(AppColors::primary()))
        .arg(std::max(2, px(2)))
        .arg(cssColor(focused));
}

// A small caption: bold, wide letter spacing, red with an error.
QLabel* builderMiniLabel(const QString& text, bool error, QWidget* parent) {
    // refresh() builds this same style again for the title caption (size 11, weight 800, spacing
    // 1.2), so a change here has to be made there too.
    ui::TextStyle s = ui::TextStyle::of(11, 800, error ? ClientColors::danger() : ClientColors::textSecondary());
    s.letterSpacing = 1.2;
    return ui::text(text, s, parent);
}

// A drawn mark of a focus area, for machines without an emoji font.
void paintFocusGlyph(QPainter& p, const QString& key, const QRectF& box, const QColor& color) {
    QPen pen(color, std::max(1.5, pxF(2.0)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double x = box.left(), y = box.top(), w = box.width(), h = box.height();
    // Turns fractions of the box into points, so the shapes scale with it: in a 24 by 24 box,
    // at(0.5, 0.9) lies 12 right and 21.6 down from the top left corner.
    const auto at = [&](double fx, double fy) { return QPointF(x + w * fx, y + h * fy); };
    if (key == QLatin1String("gambe")) {
        p.drawPolyline(QList<QPointF>{at(0.35, 0.05), at(0.42, 0.5), at(0.34, 0.92), at(0.56, 0.92)});
        p.drawPolyline(QList<QPointF>{at(0.62, 0.05), at(0.66, 0.5), at(0.6, 0.8)});
    } else if (key == QLatin1String("petto")) {
        p.drawRoundedRect(QRectF(at(0.1, 0.25), at(0.48, 0.7)), w * 0.12, w * 0.12);
        p.drawRoundedRect(QRectF(at(0.52, 0.25), at(0.9, 0.7)), w * 0.12, w * 0.12);
    } else if (key == QLatin1String("schiena")) {
        p.drawPolyline(QList<QPointF>{at(0.1, 0.15), at(0.5, 0.9), at(0.9, 0.15)});
        p.drawLine(at(0.5, 0.2), at(0.5, 0.9));
    } else if (key == QLatin1String("spalle")) {
        p.drawEllipse(QRectF(at(0.38, 0.05), at(0.62, 0.32)));
        // drawArc counts in sixteenths of a degree: it starts at 20 degrees and sweeps 140, so
        // only the top of the ellipse is drawn. The rectangle reaches below the box (1.1), but the
        // visible arc does not.
        p.drawArc(QRectF(at(0.05, 0.38), at(0.95, 1.1)), 20 * 16, 140 * 16);
    } else if (key == QLatin1String("full_body")) {
        p.setBrush(color);
        p.drawPolygon(QPolygonF(QList<QPointF>{at(0.58, 0.02), at(0.2, 0.56), at(0.48, 0.56), at(0.4, 0.98), at(0.8, 0.42),
                                                at(0.52, 0.42)}));
    } else {
        // Any other key gets a target: two rings and a filled dot. In a box 24 wide their
        // diameters are about 21.1, 10.6 and 3.4.
        p.drawEllipse(box.adjusted(w * 0.06, h * 0.06, -w * 0.06, -h * 0.06));
        p.drawEllipse(box.adjusted(w * 0.28, h * 0.28, -w * 0.28, -h * 0.28));
        p.setBrush(color);
        p.drawEllipse(QRectF(box.center() - QPointF(w * 0.07, h * 0.07), QSizeF(w * 0.14, h * 0.14)));
    }
}

}  // namespace

// ---- BuilderFocusCard ----

BuilderFocusCard::BuilderFocusCard(QString key, QString label, QString emoji, ClientBuilderFirstStep* step)
    : FocusPressable(step), m_key(std::move(key)), m_label(std::move(label)), m_emoji(std::move(emoji)), m_step(step) {
    // The parameters were moved from in the initializer list, so the body must read the members.
    setObjectName(QStringLiteral("focus_") + m_key);
    setFixedHeight(px(76));
    setMinimumWidth(px(64));
    setAccessibleName(AppLang::t(m_label));
    // A press only asks the step to change the chosen key; the card's own look changes later, when
    // refresh() calls setChosen().
    setOnPressed([this] { m_step->toggleFocus(m_key); });
}

// refresh() calls this on every card each time, so the early return keeps unchanged cards from
// repainting and from being announced again to assistive tools.
void BuilderFocusCard::setChosen(bool chosen) {
    if (m_chosen == chosen) return;
    m_chosen = chosen;
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // In this event the flag names which state changed, not its new value, so it is true for
        // unchecking as well.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Opens the clip over the card, or closes it when given no url. While a clip is open a further url
// is ignored, so switching to another one takes a close first.
void BuilderFocusCard::setClip(std::optional<QString> url) {
    if (!url) {
        // deleteLater keeps the frame alive until control returns to the event loop. Both pointers
        // are cleared at once so that painting stops using it; the label is a child of the frame
        // and goes with it.
        if (m_clip) m_clip->deleteLater();
        m_clip = nullptr;
        m_clipLabel = nullptr;
        update();
        return;
    }
    if (m_clip) return;
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("focusClip"));
    // Lets presses over the clip reach the card beneath, so it can still be chosen during a
    // preview.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(0, 0, 0, 0);
    auto* video = new ExerciseVideoView(*url, true, frame);
    video->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(video);
    m_clipLabel = ui::text(AppLang::t(m_label), ui::TextStyle::of(12.5, 800, Qt::white), frame);
    m_clipLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // The dark veil grows from about 5% at the top (13 of 255) to 60% at the bottom (153 of 255),
    // where the white label needs the contrast.
    m_clipLabel->setStyleSheet(QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgba(0,0,0,13),"
                                              "stop:1 rgba(0,0,0,153));color:white;padding-bottom:%1px;border-radius:%2px;")
                                   .arg(px(8))
                                   .arg(px(16)));
    // The label is not in the layout, because it has to share the video's area instead of sitting
    // below it. It is therefore sized by hand, here and again in paintEvent().
    m_clipLabel->setGeometry(rect());
    frame->setGeometry(rect());
    m_clip = frame;
    frame->show();
    m_clipLabel->raise();
    update();
}

// Draws the card's frame and then either leaves the rest to the open clip or paints the emoji (or
// drawn glyph), the label and the focus mark.
void BuilderFocusCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the antialiased outline inside the widget instead of clipping its
    // outer half.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = px(16);
    p.setPen(QPen(m_chosen ? AppColors::primary() : ClientColors::fg(0.06), std::max(1.0, pxF(1.0) * (m_chosen ? 1.5 : 1.0))));
    p.setBrush(m_chosen ? withAlpha(AppColors::primary(), 0.10) : ClientColors::surface());
    p.drawRoundedRect(box, r, r);
    if (m_clip) {
        // Fits the clip to the card's current size, since the frame is not held by any layout of
        // the card.
        m_clip->setGeometry(rect());
        if (m_clipLabel) m_clipLabel->setGeometry(rect());
        return;
    }
    const QRectF emojiBox(box.left(), box.top() + px(10), box.width(), px(30));
    if (hasEmojiFont()) {
        p.setFont(emojiTextStyle(22));
        p.setPen(ClientColors::textPrimary());
        p.drawText(emojiBox, Qt::AlignCenter, m_emoji);
    } else {
        const double s = px(24);
        paintFocusGlyph(p, m_key, QRectF(emojiBox.center().x() - s / 2, emojiBox.center().y() - s / 2, s, s),
                       m_chosen ? AppColors::primary() : ClientColors::textPrimary());
    }
    QFont f = ui::TextStyle::of(13, 800).font();
    p.setFont(f);
    p.setPen(m_chosen ? AppColors::primary() : ClientColors::textSecondary());
    const QRectF labelBox(box.left() + px(4), box.top() + px(44), box.width() - px(8), px(20));
    p.drawText(labelBox, Qt::AlignCenter, QFontMetrics(f).elidedText(AppLang::t(m_label), Qt::ElideRight, int(labelBox.width())));
    paintFocusMark(p, box.adjusted(2, 2, -2, -2), 14);
}

void BuilderFocusCard::enterEvent(QEnterEvent* e) {
    FocusPressable::enterEvent(e);
    m_step->onFocusEnter(m_key);
}

void BuilderFocusCard::leaveEvent(QEvent* e) {
    FocusPressable::leaveEvent(e);
    m_step->onFocusExit(m_key);
}

bool BuilderFocusCard::event(QEvent* e) {
    // A touch hold previews the clip; letting go ends it.
    if (e->type() == QEvent::TouchBegin) {
        // Accepting the begin event is what makes Qt deliver the matching end or cancel to this
        // widget.
        m_holding = true;
        m_step->onFocusHoldStart(m_key);
        e->accept();
        return true;
    }
    if (e->type() == QEvent::TouchEnd || e->type() == QEvent::TouchCancel) {
        // The flag drops an end or cancel that has no begin before it; a cancel closes the preview
        // just as a release does.
        if (m_holding) m_step->onFocusHoldEnd(m_key);
        m_holding = false;
        e->accept();
        return true;
    }
    return FocusPressable::event(e);
}

// ---- ClientBuilderFirstStep ----

ClientBuilderFirstStep::ClientBuilderFirstStep(ClientBuilderState& state, QWidget* coverSlot, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("builderStep1"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    m_heading = ui::text(QString(), ui::TextStyle::of(24, 900, ClientColors::textPrimary()), this);
    col->addWidget(m_heading);
    col->addWidget(ui::text(AppLang::t(QStringLiteral("Scegli il focus principale")),
                            ui::TextStyle::of(14, 500, ClientColors::textSecondary()), this));
    col->addSpacing(px(10));

    m_grid = new QGridLayout();
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(px(8));
    // The cards are only created here; placeCards() puts them into the grid once the column count
    // is known.
    for (const BuilderFocusOption& f : ClientBuilderState::focusOptions())
        m_cards.append(new BuilderFocusCard(f.key, f.label, f.emoji, this));
    col->addLayout(m_grid);
    col->addSpacing(px(18));

    // Cover and title.
    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(px(14));
    // The slot is optional. When given, it is reparented, so the step owns it from here on.
    if (coverSlot) {
        coverSlot->setParent(this);
        titleRow->addWidget(coverSlot, 0, Qt::AlignBottom);
    }
    auto* titleCol = new QVBoxLayout();
    titleCol->setSpacing(px(6));
    m_titleCaption = builderMiniLabel(AppLang::t(QStringLiteral("TITOLO")), false, this);
    titleCol->addWidget(m_titleCaption);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("builderTitle"));
    m_title->setPlaceholderText(AppLang::t(QStringLiteral("es. Push Day, Full Body...")));
    m_title->setAccessibleName(AppLang::t(QStringLiteral("Titolo")));
    m_title->setFixedHeight(px(52));
    // Set before the connection below, so the initial text does not run the handler.
    m_title->setText(m_state.model.title);
    // Each keystroke reaches the model, but listeners are told only when the error goes away,
    // which spares a notification per character.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.model.title = text;
        if (m_state.titleError) {
            m_state.titleError = false;
            m_state.notifyChanged();
        }
    });
    titleCol->addWidget(m_title);
    titleRow->addLayout(titleCol, 1);
    col->addLayout(titleRow);
    col->addSpacing(px(22));

    // Level.
    auto* levelHead = new QHBoxLayout();
    levelHead->addWidget(builderMiniLabel(AppLang::t(QStringLiteral("LIVELLO")), false, this));
    levelHead->addStretch(1);
    m_levelValue = new QLabel(this);
    m_levelValue->setObjectName(QStringLiteral("levelValue"));
    levelHead->addWidget(m_levelValue);
    col->addLayout(levelHead);
    AppStopsSlider::Options levelOptions;
    for (const QString& l : ClientWorkoutBuilder::kLevels) {
        levelOptions.labels << AppLang::t(l);
        levelOptions.colors << builderLevelColor(l);
    }
    // Emojis pair with levels by index, so their order must follow kLevels; refresh() holds the
    // same three.
    if (hasEmojiFont()) levelOptions.emojis = {QString::fromUtf8("\xF0\x9F\x8C\xB1"), QString::fromUtf8("\xE2\x9A\xA1"),
                           QString::fromUtf8("\xF0\x9F\x94\xA5")};
    levelOptions.onChanged = [this](int i) {
        if (i < 0 || i >= ClientWorkoutBuilder::kLevels.size()) return;
        // A report of the level already in the model stops here, without haptics or a
        // notification.
        if (ClientWorkoutBuilder::kLevels.at(i) == m_state.model.level) return;
        Haptics::light();
        m_state.model.level = ClientWorkoutBuilder::kLevels.at(i);
        m_state.notifyChanged();
    };
    m_level = new AppStopsSlider(levelOptions, this);
    m_level->setObjectName(QStringLiteral("levelSlider"));
    col->addWidget(m_level);
    col->addSpacing(px(18));

    // Duration.
    auto* durationHead = new QHBoxLayout();
    // A button used only as a drawing: it takes neither focus nor mouse events and has no action.
    auto* clockMark = new builder_paint::PaintedButton(
        [](QPainter& p, const QRectF& box, bool) { builder_paint::clock(p, box, ClientColors::textSecondary()); }, {}, this);
    clockMark->setFixedSize(px(16), px(16));
    clockMark->setFocusPolicy(Qt::NoFocus);
    clockMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    durationHead->addWidget(clockMark);
    durationHead->addSpacing(px(6));
    durationHead->addWidget(builderMiniLabel(AppLang::t(QStringLiteral("DURATA STIMATA")), false, this));
    durationHead->addStretch(1);
    m_durationValue = new QLabel(this);
    m_durationValue->setObjectName(QStringLiteral("durationValue"));
    durationHead->addWidget(m_durationValue);
    col->addLayout(durationHead);
    AppStopsSlider::Options durationOptions;
    for (int m : ClientWorkoutBuilder::kDurationStops) durationOptions.labels << QString::number(m);
    durationOptions.colors = {AppColors::primary()};
    durationOptions.onChanged = [this](int i) {
        if (i < 0 || i >= ClientWorkoutBuilder::kDurationStops.size()) return;
        const QString minutes = QString::number(ClientWorkoutBuilder::kDurationStops.at(i));
        // Compared as trimmed text, so a stored "45 " counts as equal to a stop of 45 and is left
        // as it is.
        if (minutes == m_state.model.duration.trimmed()) return;
        Haptics::light();
        m_state.model.duration = minutes;
        m_state.notifyChanged();
    };
    m_duration = new AppStopsSlider(durationOptions, this);
    m_duration->setObjectName(QStringLiteral("durationSlider"));
    col->addWidget(m_duration);
    col->addStretch(1);

    m_hoverTimer = core::Clock::instance().createTimer(this);
    m_hoverTimer->setSingleShot(true);
    connect(m_hoverTimer, &core::ClockTimer::timeout, this, [this] {
        // Checked again when the delay ends, because the step may have been hidden or the clip
        // removed since the timer started.
        if (!m_hovered || !isVisible() || !m_state.focusClips.contains(*m_hovered)) return;
        setPreviewed(m_hovered);
    });
    // Both calls come last because they use the grid, the cards, the sliders and the labels made
    // above.
    placeCards();
    refresh();
}

void ClientBuilderFirstStep::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeCards();
}

// Lays the cards out in six columns from px(520) of width and in three below that. Resizing within
// the same count returns early. Card 4 sits at row 1, column 1 with three columns and at row 0,
// column 4 with six.
void ClientBuilderFirstStep::placeCards() {
    const int columns = width() >= px(520) ? 6 : 3;
    if (columns == m_columns) return;
    m_columns = columns;
    for (BuilderFocusCard* c : m_cards) m_grid->removeWidget(c);
    for (int i = 0; i < m_cards.size(); ++i) m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
    // Covers all six columns, so that going from six to three also resets the stretch of the
    // emptied ones; otherwise they would keep their share of the width.
    for (int c = 0; c < 6; ++c) m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void ClientBuilderFirstStep::refresh() {
    const ClientWorkoutBuilder& m = m_state.model;
    m_heading->setText(m.isEditing() ? AppLang::t(QStringLiteral("Modifica Allenamento"))
                                     : AppLang::t(QStringLiteral("Nuovo Allenamento")));
    m_title->setStyleSheet(titleFieldStyle(m_state.titleError));
    ui::TextStyle caption = ui::TextStyle::of(11, 800, m_state.titleError ? ClientColors::danger() : ClientColors::textSecondary());
    caption.letterSpacing = 1.2;
    caption.apply(m_titleCaption);
    // setText moves the cursor to the end and clears the undo history, so it runs only when the
    // model holds a different title, not while the user types.
    if (m_title->text() != m.title) m_title->setText(m.title);
    // With no focus chosen the optional is empty and equals no key, so every card is unmarked.
    for (BuilderFocusCard* c : m_cards) c->setChosen(m_state.chosenFocus == c->key());

    const int levelIndex = int(ClientWorkoutBuilder::kLevels.indexOf(m.level));
    // A level not in kLevels gives index -1 and so no stop: the slider is cleared and the level's
    // text is shown in the secondary colour.
    const std::optional<int> stop = levelIndex >= 0 ? std::optional<int>(levelIndex) : std::nullopt;
    m_level->setValue(stop ? std::optional<double>(*stop) : std::nullopt);
    m_level->setSelected(stop);
    // Read with at(*stop), so the list needs an entry for each level in kLevels.
    static const QStringList emojis{QString::fromUtf8("\xF0\x9F\x8C\xB1"), QString::fromUtf8("\xE2\x9A\xA1"),
                                    QString::fromUtf8("\xF0\x9F\x94\xA5")};
    if (stop && hasEmojiFont()) {
        const QColor c = AppStopsSlider::readable(builderLevelColor(m.level));
        // The three strings go in through one arg() call, so a percent sign in the translated
        // level is not taken for a marker. The level is escaped because the label shows rich text.
        ui::setRichText(m_levelValue, QStringLiteral("<span style=\"font-size:%1px\">%2</span>&nbsp;<span style=\"color:%3\">%4</span>")
                                  .arg(px(14))
                                  .arg(emojis.at(*stop), c.name(), AppLang::t(m.level).toHtmlEscaped()));
        ui::TextStyle::of(13.5, 800, c).apply(m_levelValue);
    } else {
        ui::setRichText(m_levelValue, AppLang::t(m.level).toHtmlEscaped());
        ui::TextStyle::of(13.5, 800, stop ? AppStopsSlider::readable(builderLevelColor(m.level)) : ClientColors::textSecondary())
            .apply(m_levelValue);
    }

    bool ok = false;
    const int minutes = m.duration.trimmed().toInt(&ok);
    if (ok) {
        const int at = int(ClientWorkoutBuilder::kDurationStops.indexOf(minutes));
        // Maps minutes to a slider position, one step per 15 from 30: 45 gives 1.0 and 50 gives
        // about 1.33, between two stops. 120 is clamped to 90 and gives 4.0, while the label still
        // says 120 min.
        m_duration->setValue((std::clamp(minutes, 30, 90) - 30) / 15.0);
        m_duration->setSelected(at >= 0 ? std::optional<int>(at) : std::nullopt);
        m_durationValue->setText(QString::number(minutes) + QStringLiteral(" min"));
    } else {
        // An empty or non-numeric duration clears the slider and is shown as it stands.
        m_duration->setValue(std::nullopt);
        m_duration->setSelected(std::nullopt);
        m_durationValue->setText(m.duration);
    }
    ui::TextStyle::of(15, 800, AppColors::primary()).apply(m_durationValue);
}

void ClientBuilderFirstStep::toggleFocus(const QString& key) {
    Haptics::light();
    // Pressing the chosen card again clears the choice, so having no focus is a valid state.
    m_state.chosenFocus = m_state.chosenFocus == key ? std::nullopt : std::optional<QString>(key);
    m_state.notifyChanged();
}

// One pass opens the matching card and closes the others. A key without a clip would yield an
// empty url rather than no url, so callers check focusClips before passing a key.
void ClientBuilderFirstStep::setPreviewed(std::optional<QString> key) {
    m_previewed = std::move(key);
    for (BuilderFocusCard* c : m_cards)
        c->setClip(m_previewed == c->key() ? std::optional<QString>(m_state.focusClips.value(c->key())) : std::nullopt);
}

void ClientBuilderFirstStep::clearFocusPreview() {
    // The timer is stopped first so that a pending hover cannot open a clip afterwards; the next
    // preview needs a new enter or touch.
    m_hoverTimer->stop();
    m_hovered.reset();
    setPreviewed(std::nullopt);
}

void ClientBuilderFirstStep::onFocusEnter(const QString& key) {
    m_hovered = key;
    m_hoverTimer->stop();
    // The 250 ms wait keeps clips from opening while the pointer merely sweeps across the grid.
    if (m_state.focusClips.contains(key)) m_hoverTimer->start(250);
}

void ClientBuilderFirstStep::onFocusExit(const QString& key) {
    if (m_hovered == key) m_hovered.reset();
    m_hoverTimer->stop();
    // Closes the preview only if it belongs to the card being left.
    if (m_previewed == key) setPreviewed(std::nullopt);
}

void ClientBuilderFirstStep::onFocusHoldStart(const QString& key) {
    if (!m_state.focusClips.contains(key)) return;
    // A touch opens the clip at once, so a hover wait still running is dropped.
    m_hoverTimer->stop();
    if (m_previewed != key) setPreviewed(key);
}

void ClientBuilderFirstStep::onFocusHoldEnd(const QString& key) {
    // If the pointer is also over this card the clip stays open, and onFocusExit() closes it
    // later.
    if (m_previewed == key && m_hovered != key) setPreviewed(std::nullopt);
}
