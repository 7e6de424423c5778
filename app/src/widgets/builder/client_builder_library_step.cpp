/*
 * Draws the exercise picking step of the builder: heading with selection count, search field,
 * filter pills and a scrolling list whose rows can be picked or unfolded. State lives in
 * ClientBuilderState, and the handlers here write to it and call notifyChanged() without touching
 * the other widgets. refresh() carries the state back to the screen, and rebuilds the list only
 * when a key made of everything the list depends on has changed. Rows come in pages through
 * buildMore(), first from rebuildList() and then as the user scrolls down.
 */
#include "widgets/builder/client_builder_library_step.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "utils/muscle_groups.h"
#include "utils/video_links.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/client_builder_state.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/search_field.h"
#include "widgets/wrap_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using builder_paint::withAlpha;
using L = QLatin1StringView;
// Rows added by one buildMore() call. With 95 matches the list grows to 40, then 80, then 95.
constexpr int kLibraryPage = 40;

// A missing key and a JSON null both give an empty string, so callers need only test isEmpty().
QString libraryTextOr(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// A stored URL wins over an id; the id is turned into a URL only when there is none. Empty means
// the exercise has no clip, and both the thumbnail and the unfolded row choose their face by that.
QString libraryVideoUrlOf(const QJsonObject& e) {
    const QString url = libraryTextOr(e, "video_url");
    if (!url.isEmpty()) return url;
    const QString id = libraryTextOr(e, "video_id");
    return id.isEmpty() ? QString() : exerciseVideoUrlFromId(id);
}

// The dumbbell on the accent at 10 %, or the still of the clip.
QWidget* libraryThumbnailOf(const QJsonObject& e, int size, QWidget* parent) {
    // Trimmed first, so blanks before the address do not fail the prefix test below. That test
    // also accepts https, and anything else falls through to the clip or the dumbbell.
    const QString thumb = libraryTextOr(e, "thumbnail_url").trimmed();
    const QString video = libraryVideoUrlOf(e);
    QWidget* w = nullptr;
    if (thumb.startsWith(L("http"))) {
        NetImageOptions o;
        o.url = thumb;
        o.size = NetImageSize::thumb;
        o.radius = px(12);
        w = new NetImage(o, parent);
    } else if (!video.isEmpty()) {
        w = new ExerciseVideoView(video, false, parent);
    } else {
        // Used as a plain picture: it has an empty press handler and is taken out of the focus
        // chain, so Tab does not stop on it.
        w = new builder_paint::PaintedButton(
            [](QPainter& p, const QRectF& box, bool) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(AppColors::primary(), 0.10));
                p.drawRoundedRect(box, px(12), px(12));
                const double s = px(20);
                builder_paint::dumbbell(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                                        ClientColors::fg(0.38));
            },
            {}, parent);
        w->setFocusPolicy(Qt::NoFocus);
    }
    w->setObjectName(QStringLiteral("libraryThumb"));
    w->setFixedSize(size, size);
    // Lets a click on the picture reach the row underneath, which folds or unfolds; otherwise the
    // thumbnail would be a dead spot in the row.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

// A pill of an active filter: its label and a small cross; a tap removes it.
QWidget* libraryFilterPill(const QString& label, std::function<void()> onRemove, QWidget* parent) {
    auto* pill = new builder_paint::PaintedButton(
        [label](QPainter& p, const QRectF& box, bool hovered) {
            const QColor accent = AppColors::primary();
            p.setPen(QPen(withAlpha(accent, 0.45), 1));
            p.setBrush(withAlpha(accent, hovered ? 0.22 : 0.14));
            // The half pixel inset keeps the 1 px outline inside the box, and a radius of half the
            // height makes the ends fully round.
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2, box.height() / 2);
            QFont f = ui::TextStyle::of(12.5, 700).font();
            p.setFont(f);
            p.setPen(accent);
            // The 34 units kept from the text are 12 of left margin, 10 for the cross and 12 of
            // right margin. The pill is made 40 wider than its label, which leaves the text 6
            // units of slack. Change these numbers together, or the label gets clipped or runs
            // into the cross.
            const QRectF text(box.left() + px(12), box.top(), box.width() - px(34), box.height());
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
            const double s = px(10);
            builder_paint::cross(p, QRectF(box.right() - px(12) - s, box.center().y() - s / 2, s, s), accent);
        },
        std::move(onRemove), parent);
    pill->setObjectName(QStringLiteral("filterPill"));
    // The label is only painted, so a screen reader has no text to find unless the name is set
    // here.
    pill->setAccessibleName(label);
    pill->setToolTip(AppLang::t(QStringLiteral("Rimuovi filtro")));
    // Must be the same font as in the paint handler above, since the fixed width is measured with
    // it.
    const QFontMetrics fm(ui::TextStyle::of(12.5, 700).font());
    pill->setFixedSize(fm.horizontalAdvance(label) + px(40), px(28));
    return pill;
}

}  // namespace

// ---- ClientLibraryRow ----

ClientLibraryRow::ClientLibraryRow(const QJsonObject& e, bool selected, bool expanded, std::function<void()> onToggleSelect,
                                   std::function<void()> onToggleExpand, QWidget* parent)
    : FocusPressable(parent), m_name(libraryTextOr(e, "name")), m_selected(selected), m_expanded(expanded) {
    // A row is built for one given state: the layout and the select button's painter take selected
    // and expanded as they are now. A change of either is shown by building a new row, which is
    // why both are part of the list key in refresh().
    setObjectName(QStringLiteral("libraryRow"));
    setAccessibleName(m_name);
    // Pressing the row itself folds or unfolds it; choosing the exercise belongs to the round
    // button on the right.
    setOnPressed(std::move(onToggleExpand));
    kit_accessible::setPressableExpanded(this, expanded);
    const QString muscle = libraryTextOr(e, "muscle");
    const QString type = libraryTextOr(e, "type").trimmed();

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(px(12), px(10), px(12), px(10));
    col->setSpacing(px(10));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(12));
    // The small picture is left out of an unfolded row, which shows the clip or the "no video"
    // strip below instead.
    if (!expanded) row->addWidget(libraryThumbnailOf(e, px(52), this));
    auto* info = new QVBoxLayout();
    info->setSpacing(px(2));
    auto* name = ui::text(m_name, ui::TextStyle::of(15, 800, ClientColors::textPrimary()), this);
    name->setObjectName(QStringLiteral("libraryName"));
    name->setWordWrap(true);
    // Caps a wrapped name at two lines of text, with 2 px to spare, so a long name cannot stretch
    // the row.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
    info->addWidget(name);
    QStringList detail;
    // Muscle and type are both optional. The separator appears only between two present values,
    // and with neither no detail label is created at all.
    if (!muscle.isEmpty()) detail << builderMuscleLabel(muscle);
    if (!type.isEmpty()) detail << builderCapitalized(type);
    if (!detail.isEmpty()) {
        m_details = ui::text(detail.join(QStringLiteral(" · ")), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), this);
        m_details->setObjectName(QStringLiteral("libraryDetails"));
        info->addWidget(m_details);
    }
    row->addLayout(info, 1);
    auto* select = new builder_paint::PaintedButton(
        [selected](QPainter& p, const QRectF& box, bool hovered) {
            const QColor accent = AppColors::primary();
            // Pulled in by one pixel on each side so that the outline is not cut off at the
            // widget's edge.
            const QRectF circle = box.adjusted(1, 1, -1, -1);
            if (selected) {
                p.setPen(Qt::NoPen);
                p.setBrush(accent);
                p.drawEllipse(circle);
                QPen pen(Qt::white, std::max(2.0, pxF(2.0)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                p.setPen(pen);
                const QPointF c = circle.center();
                const double s = circle.width() / 4;
                // The tick is laid out around the centre in quarters of the width. For a circle 30
                // wide s is 7.5, and the line runs from (-7.5, 0) down to (-2.5, 5.25) and up to
                // (7.5, -4.5).
                p.drawPolyline(QList<QPointF>{{c.x() - s, c.y()}, {c.x() - s / 3, c.y() + s * 0.7}, {c.x() + s, c.y() - s * 0.6}});
            } else {
                p.setPen(QPen(ClientColors::fg(hovered ? 0.35 : 0.2), std::max(1.0, pxF(1.5))));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(circle);
                const double s = circle.width() * 0.4;
                builder_paint::plus(p, QRectF(circle.center().x() - s / 2, circle.center().y() - s / 2, s, s),
                                    ClientColors::textSecondary());
            }
        },
        std::move(onToggleSelect), this);
    select->setObjectName(QStringLiteral("librarySelect"));
    // Names what a press will do, not the present state: a selected row offers removal.
    select->setAccessibleName(selected ? AppLang::t(QStringLiteral("Rimuovi")) : AppLang::t(QStringLiteral("Aggiungi")));
    select->setFixedSize(px(32), px(32));
    m_select = select;
    row->addWidget(select, 0, Qt::AlignVCenter);
    col->addLayout(row);

    if (expanded) {
        const QString video = libraryVideoUrlOf(e);
        if (!video.isEmpty()) {
            auto* frame = new ExerciseVideoView(video, true, this);
            const int w = std::min(px(420), std::max(px(200), px(560)));
            // 16:9 in whole pixels. Multiplying first loses less to rounding: a width of 420 gives
            // 236, while 420 / 16 * 9 would give 234.
            frame->setFixedSize(w, w * 9 / 16);
            // Clicks on the clip go through to the row, so pressing it folds the row again.
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_video = frame;
            col->addWidget(frame, 0, Qt::AlignLeft);
        } else {
            auto* strip = new QWidget(this);
            strip->setObjectName(QStringLiteral("libraryNoVideo"));
            // The rule is bound to the object name so that the icon and label inside the strip do
            // not take on the background too. HexArgb keeps the alpha of the colour, which a plain
            // #rrggbb name would drop.
            strip->setStyleSheet(QStringLiteral("QWidget#libraryNoVideo{background:%1;border-radius:%2px;}")
                                     .arg(ClientColors::fg(0.05).name(QColor::HexArgb))
                                     .arg(px(12)));
            auto* r = new QHBoxLayout(strip);
            r->setContentsMargins(px(12), px(10), px(12), px(10));
            auto* icon = new builder_paint::PaintedButton(
                [](QPainter& p, const QRectF& box, bool) { builder_paint::video(p, box, ClientColors::textSecondary()); }, {}, strip);
            icon->setFixedSize(px(18), px(18));
            icon->setFocusPolicy(Qt::NoFocus);
            r->addWidget(icon);
            r->addWidget(ui::text(AppLang::t(QStringLiteral("Nessun video")),
                                  ui::TextStyle::of(13, 600, ClientColors::textSecondary()), strip));
            r->addStretch(1);
            m_video = strip;
            col->addWidget(strip);
        }
    }
}

// Fill and outline carry the selected state; the focus mark is painted last so that the fill does
// not cover it.
void ClientLibraryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    p.setPen(QPen(m_selected ? accent : ClientColors::fg(0.08), std::max(1.0, pxF(1.0))));
    p.setBrush(m_selected ? withAlpha(accent, 0.08) : ClientColors::fg(0.04));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(20), px(20));
    paintFocusMark(p, QRectF(rect()).adjusted(2, 2, -2, -2), 18);
}

// ---- ClientBuilderLibraryStep ----

ClientBuilderLibraryStep::ClientBuilderLibraryStep(ClientBuilderState& state, std::function<void()> onCreateExercise,
                                                   QWidget* parent)
    : QWidget(parent), m_state(state), m_onCreate(std::move(onCreateExercise)) {
    setObjectName(QStringLiteral("builderStep2"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(8));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(10));
    m_title = new QLabel(AppLang::t(QStringLiteral("Seleziona Esercizi")), this);
    m_title->setObjectName(QStringLiteral("libraryTitle"));
    head->addWidget(m_title);
    m_chip = new QLabel(this);
    m_chip->setObjectName(QStringLiteral("selectionChip"));
    head->addWidget(m_chip);
    head->addStretch(1);
    col->addLayout(head);
    m_error = ui::text(AppLang::t(QStringLiteral("Seleziona almeno un esercizio")),
                       ui::TextStyle::of(13, 700, ClientColors::danger()), this);
    m_error->setObjectName(QStringLiteral("selectionError"));
    col->addWidget(m_error);

    // The search field with its clear and filter buttons.
    auto* trailing = new QWidget();
    auto* tr = new QHBoxLayout(trailing);
    tr->setContentsMargins(0, 0, 0, 0);
    tr->setSpacing(px(4));
    auto* clear = new builder_paint::PaintedButton(
        [](QPainter& p, const QRectF& box, bool hovered) {
            const double s = px(10);
            builder_paint::cross(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                                 hovered ? ClientColors::textPrimary() : ClientColors::textSecondary());
        },
        [this] {
            // Empties the field and the state both, so the result does not depend on whether
            // setText() reports the change to the search handler.
            m_search->setText(QString());
            m_state.search.clear();
            m_state.notifyChanged();
        },
        trailing);
    clear->setObjectName(QStringLiteral("searchClear"));
    clear->setAccessibleName(AppLang::t(QStringLiteral("Cancella")));
    clear->setFixedSize(px(26), px(26));
    m_clear = clear;
    tr->addWidget(clear);
    auto* filter = new builder_paint::PaintedButton(
        [this](QPainter& p, const QRectF& box, bool) {
            // Read at paint time, not captured, so refresh() has only to call update() on the
            // button to recolour it.
            const bool active = m_state.muscleFilter != ExerciseSearchIndex::kAll || m_state.typeFilter != ExerciseSearchIndex::kAll;
            const double s = px(16);
            builder_paint::filter(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                                  active ? AppColors::primary() : ClientColors::textSecondary());
        },
        [this] { openFilters(); }, trailing);
    filter->setObjectName(QStringLiteral("filterButton"));
    filter->setAccessibleName(AppLang::t(QStringLiteral("Filtri")));
    filter->setToolTip(AppLang::t(QStringLiteral("Filtri")));
    filter->setFixedSize(px(30), px(30));
    m_filterButton = filter;
    tr->addWidget(filter);
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca esercizi...")),
                                  [this](const QString& text) {
                                      // Stops the echo when refresh() copies the state into the
                                      // field: a text the state already holds causes no further
                                      // notification.
                                      if (m_state.search == text) return;
                                      m_state.search = text;
                                      m_state.notifyChanged();
                                  },
                                  trailing, false, this);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    col->addWidget(m_search);

    m_pills = new QWidget(this);
    m_pills->setObjectName(QStringLiteral("filterPills"));
    // Not kept in a member; rebuildPills() reaches it through m_pills->layout().
    new WrapLayout(px(8), px(8), m_pills);
    col->addWidget(m_pills);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("libraryScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listHost = new QWidget();
    m_listHost->setObjectName(QStringLiteral("libraryList"));
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, px(4), px(4), px(12));
    m_list->setSpacing(px(8));
    // The scroll area takes ownership of the list host, which was created without a parent.
    m_scroll->setWidget(m_listHost);
    col->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // Asks for the next page a little before the end: with a maximum of 2000 and px(400) equal
        // to 400, from 1600 on. Once all matches have rows, the call adds nothing.
        if (v >= m_scroll->verticalScrollBar()->maximum() - px(400)) buildMore();
    });
    // Has to come last, as it uses the widgets created above.
    refresh();
}

// Looks only among rows built so far, so a listed exercise beyond the current page gives nullptr,
// as does a loading list. If names repeat, the first row wins.
ClientLibraryRow* ClientBuilderLibraryStep::rowNamed(const QString& name) const {
    for (ClientLibraryRow* r : m_rows)
        if (r->name() == name) return r;
    return nullptr;
}

// The heading, chip, search field and pills are updated on each call; the list, which is costly
// and holds the scroll position, only when its key differs.
void ClientBuilderLibraryStep::refresh() {
    ui::TextStyle::of(22, 900, m_state.selectionError ? ClientColors::danger() : ClientColors::textPrimary()).apply(m_title);
    m_error->setVisible(m_state.selectionError);
    const int n = int(m_state.model.selection.size());
    m_chip->setVisible(n > 0);
    m_chip->setText(n == 1 ? AppLang::t(QStringLiteral("1 esercizio selezionato"))
                           : AppLang::tArgs(QStringLiteral("{n} esercizi selezionati"), {{QStringLiteral("n"), QString::number(n)}}));
    ui::TextStyle::of(12, 800, AppColors::primary()).apply(m_chip);
    m_chip->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;padding:%3px %4px;")
                              .arg(withAlpha(AppColors::primary(), 0.12).name(QColor::HexArgb))
                              .arg(px(10))
                              .arg(px(3))
                              .arg(px(10)));
    // Written only when it differs, so a refresh that follows typing leaves the field alone.
    if (m_search->text() != m_state.search) m_search->setText(m_state.search);
    m_clear->setVisible(!m_state.search.isEmpty());
    m_filterButton->update();
    rebuildPills();

    // What the list shows: a new catalogue, search, filter, selection or expansion rebuilds it.
    QStringList selected;
    for (const ClientExerciseEntry& e : m_state.model.selection) selected << e.name;
    // The first five parts decide which exercises are listed, the last two only how their rows
    // look. The texts go in by one arg() call, so a "%1" typed into the search is not taken for a
    // placeholder. The 0x1F between names keeps the selection "A", "B" apart from a single "AB".
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(m_state.libraryLoading)
                            .arg(m_state.libraryVersion)
                            .arg(m_state.search, m_state.muscleFilter, m_state.typeFilter, m_state.expanded.value_or(QString()),
                                 selected.join(QChar(0x1F)));
    if (key == m_listedKey) return;
    // Compares parts 0 to 4. Choosing or unfolding a row leaves them equal, and the user's place
    // is kept; a new search or filter starts again at the top.
    const bool sameList = m_listedKey.section(QLatin1Char('|'), 0, 4) == key.section(QLatin1Char('|'), 0, 4);
    m_listedKey = key;
    // Position and row count must be read before rebuildList() throws the rows away. If 80 rows
    // were built, the rebuild makes 40 and the loop below adds 40 more; with fewer rows the scroll
    // range could be too short for the old position.
    const int keepScroll = sameList ? m_scroll->verticalScrollBar()->value() : 0;
    const int built = sameList ? int(m_rows.size()) : 0;
    rebuildList();
    while (int(m_rows.size()) < built && int(m_rows.size()) < listedCount()) buildMore();
    m_scroll->verticalScrollBar()->setValue(keepScroll);
}

// Makes at most two pills, muscle before type, and hides their strip when no filter is set so that
// it takes no room. Removing a pill sets its filter back to kAll.
void ClientBuilderLibraryStep::rebuildPills() {
    for (QWidget* w : m_pills->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
    const bool muscle = m_state.muscleFilter != ExerciseSearchIndex::kAll;
    const bool type = m_state.typeFilter != ExerciseSearchIndex::kAll;
    m_pills->setVisible(muscle || type);
    if (muscle)
        m_pills->layout()->addWidget(libraryFilterPill(muscleGroupLabel(m_state.muscleFilter), [this] {
            m_state.muscleFilter = ExerciseSearchIndex::kAll;
            m_state.notifyChanged();
        }, m_pills));
    if (type)
        m_pills->layout()->addWidget(libraryFilterPill(builderCapitalized(m_state.typeFilter), [this] {
            m_state.typeFilter = ExerciseSearchIndex::kAll;
            m_state.notifyChanged();
        }, m_pills));
}

void ClientBuilderLibraryStep::rebuildList() {
    QLayoutItem* it;
    while ((it = m_list->takeAt(0))) {
        if (it->widget()) {
            // Hidden at once but freed later, because the row whose press led to this rebuild may
            // be among those replaced.
            it->widget()->hide();
            it->widget()->deleteLater();
        }
        // takeAt() hands the layout item to the caller, so it is deleted here; the stretch is an
        // item without a widget.
        delete it;
    }
    m_rows.clear();
    // These pointed at widgets now on their way out. A null m_create also tells buildMore() that
    // the list cannot take rows, which holds while the catalogue is loading.
    m_ring = nullptr;
    m_create = nullptr;
    if (m_state.libraryLoading) {
        m_listed.clear();
        auto* ring = new KitSpinner(28, AppColors::primary(), 3, m_listHost);
        ring->setObjectName(QStringLiteral("libraryLoading"));
        m_ring = ring;
        m_list->addWidget(ring, 0, Qt::AlignHCenter);
        m_list->addStretch(1);
        return;
    }
    m_listed = m_state.filteredLibrary();
    auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea esercizio personalizzato")), m_onCreate,
                                       AppActionVariant::neutral, m_listHost);
    create->setObjectName(QStringLiteral("createExercise"));
    create->setIcon(AppIcons::add);
    m_create = create;
    // The button and the stretch go in first and the rows are inserted before them, so the button
    // stays below the last row and is there even when nothing matches.
    m_list->addWidget(create, 0, Qt::AlignHCenter);
    m_list->addStretch(1);
    buildMore();
}

// Adds the next page. Row i of m_rows, item i of the layout and entry i of m_listed belong
// together, so the number of rows built is also where to go on. With 95 listed and 80 built it
// makes rows 80 to 94.
void ClientBuilderLibraryStep::buildMore() {
    if (!m_create) return;
    const int from = int(m_rows.size());
    const int to = std::min(listedCount(), from + kLibraryPage);
    for (int i = from; i < to; ++i) {
        // A copy, which the select handler captures in turn, so a row does not depend on m_listed
        // staying as it is.
        const QJsonObject e = m_listed.at(i);
        const QString name = libraryTextOr(e, "name");
        // Selection and expansion both go by name, so entries sharing a name are marked and
        // unfolded together.
        auto* row = new ClientLibraryRow(
            e, m_state.model.isSelected(name), m_state.expanded == name, [this, e] { toggleExercise(e); },
            [this, name] {
                // One name is held, so unfolding a row folds the one open before; pressing the
                // open row clears it.
                m_state.expanded = m_state.expanded == name ? std::nullopt : std::optional<QString>(name);
                m_state.notifyChanged();
            },
            m_listHost);
        m_list->insertWidget(i, row);
        m_rows.append(row);
    }
}

void ClientBuilderLibraryStep::toggleExercise(const QJsonObject& exercise) {
    // The error goes away only when the model returns true; the change is announced in either
    // case.
    if (m_state.model.toggleExercise(exercise)) m_state.selectionError = false;
    m_state.notifyChanged();
}

QCoro::Task<void> ClientBuilderLibraryStep::openFilters() {
    // The step may be destroyed while the menu is open, and the coroutine would then resume with a
    // dangling this. After the co_await, only self is used.
    QPointer<ClientBuilderLibraryStep> self(this);
    const QString muscle = m_state.muscleFilter, type = m_state.typeFilter;
    const auto row = [](const QString& label, const QString& value, bool current) {
        CtxMenuRowOptions o;
        if (current) o.color = AppColors::primary();
        return ctxMenuRow(label, value, o);
    };
    QList<AppMenuEntry> entries;
    entries << ctxMenuTitle(AppLang::t(QStringLiteral("Tipo")));
    // Both filters share one menu, and the prefix tells them apart: "t:" for type, "m:" for
    // muscle. What follows it is stored as the filter unchanged, so "Tutti" has to equal kAll to
    // count as no filter.
    entries << row(AppLang::t(QStringLiteral("Tutti i tipi")), QStringLiteral("t:Tutti"), type == ExerciseSearchIndex::kAll);
    // The label is made presentable, but the value keeps the raw key that the filter is compared
    // with.
    for (const QString& t : m_state.index().typeFilters()) entries << row(builderCapitalized(t), QStringLiteral("t:") + t, type == t);
    entries << ctxMenuDivider();
    entries << ctxMenuTitle(AppLang::t(QStringLiteral("Gruppo muscolare")));
    entries << row(AppLang::t(QStringLiteral("Tutti i muscoli")), QStringLiteral("m:Tutti"), muscle == ExerciseSearchIndex::kAll);
    for (const QString& m : m_state.index().muscleFilters()) entries << row(muscleGroupLabel(m), QStringLiteral("m:") + m, muscle == m);
    const QRect at = menuBelow(m_filterButton);
    const AppMenuConstraints limits{220, 300};
    const std::optional<QVariant> chosen = co_await showAppMenu(m_filterButton, entries, at, limits);
    // Closing the menu without a choice leaves the filters as they were and notifies no one.
    if (!self || !chosen) co_return;
    const QString value = chosen->toString();
    // Drops the two characters of the prefix: "m:abc" sets the muscle filter to "abc" and leaves
    // the type filter alone.
    if (value.startsWith(L("m:"))) self->m_state.muscleFilter = value.mid(2);
    else if (value.startsWith(L("t:"))) self->m_state.typeFilter = value.mid(2);
    else co_return;
    self->m_state.notifyChanged();
}
