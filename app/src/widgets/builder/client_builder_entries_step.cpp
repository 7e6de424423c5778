#include "widgets/builder/client_builder_entries_step.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "utils/video_links.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/client_builder_state.h"
#include "widgets/elided_label.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/layout.h"
#include "widgets/long_press.h"
#include "widgets/search_field.h"
#include "widgets/wrap_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {

using builder_paint::PaintedButton;
using builder_paint::withAlpha;
using L = QLatin1StringView;

QString cssOf(const QColor& c) { return c.name(QColor::HexArgb); }

QString entryFieldStyle(double size, int weight) {
    return QStringLiteral("QLineEdit,QPlainTextEdit{background:%1;border:%2px solid %3;border-radius:%4px;color:%5;"
                          "font-size:%6px;font-weight:%7;padding:%8px %9px;selection-background-color:%10;}"
                          "QLineEdit:focus,QPlainTextEdit:focus{border:%11px solid %10;}")
        .arg(cssOf(ClientColors::fg(0.04)))
        .arg(std::max(1, px(1)))
        .arg(cssOf(ClientColors::fg(0.10)))
        .arg(px(12))
        .arg(cssOf(ClientColors::textPrimary()))
        .arg(px(size))
        .arg(weight)
        .arg(px(4))
        .arg(px(12))
        .arg(cssOf(AppColors::primary()))
        .arg(std::max(2, px(2)));
}

// A small square painted button.
PaintedButton* entryIconButton(builder_paint::PaintFn paint, std::function<void()> onPress, const QString& name,
                          const QString& accessible, int size, QWidget* parent) {
    auto* b = new PaintedButton(std::move(paint), std::move(onPress), parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setFixedSize(size, size);
    return b;
}

builder_paint::PaintFn centredMark(void (*draw)(QPainter&, const QRectF&, const QColor&), std::function<QColor(bool)> color,
                               double size) {
    return [draw, color, size](QPainter& p, const QRectF& box, bool hovered) {
        const double s = px(size);
        draw(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), color(hovered));
    };
}

// A rounded card frame painted from the tokens.
class EntryCardFrame : public QWidget {
public:
    EntryCardFrame(QColor fill, QColor border, double radius, QWidget* parent)
        : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border, std::max(1.0, pxF(1.0))));
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(m_radius), px(m_radius));
    }

private:
    QColor m_fill, m_border;
    double m_radius;
};

// The handle that drags one top-level item of the list.
class BlockDragHandle : public QWidget {
public:
    BlockDragHandle(int index, QString label, QColor color, QWidget* parent)
        : QWidget(parent), m_index(index), m_label(std::move(label)), m_color(color) {
        setObjectName(QStringLiteral("dragHandle"));
        setCursor(Qt::OpenHandCursor);
        setFixedSize(px(22), px(32));
        setAccessibleName(AppLang::t(QStringLiteral("Trascina per riordinare")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = px(16);
        builder_paint::grip(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_color);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) m_pressAt = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        if ((e->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
        const QPixmap chip = builder_drag::chip(this, m_label, px(260), 0.95, true);
        builder_drag::run(this, QJsonObject{{"_clientBlock", m_index}, {"name", m_label}}, chip, QPoint(px(20), px(20)));
    }

private:
    int m_index;
    QString m_label;
    QColor m_color;
    QPoint m_pressAt;
};

// One top-level item of the list: takes the drop of another one before or after itself.
class BlockSlot : public QWidget {
public:
    BlockSlot(int index, std::function<void(int from, int to)> onDrop, QWidget* parent)
        : QWidget(parent), m_index(index), m_onDrop(std::move(onDrop)) {
        setObjectName(QStringLiteral("blockSlot"));
        setAcceptDrops(true);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, px(3), 0, px(3));
    }
    int index() const { return m_index; }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { accept(e); }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (!accept(e)) return;
        m_marker = e->position().y() < height() / 2.0 ? -1 : 1;
        update();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override {
        m_marker = 0;
        update();
    }
    void dropEvent(QDropEvent* e) override {
        const auto payload = builder_drag::payloadOf(e->mimeData());
        m_marker = 0;
        update();
        if (!payload || !payload->contains(L("_clientBlock"))) return;
        e->acceptProposedAction();
        const int from = payload->value(L("_clientBlock")).toInt();
        const int to = e->position().y() < height() / 2.0 ? m_index : m_index + 1;
        m_onDrop(from, to);
    }
    void paintEvent(QPaintEvent*) override {
        if (!m_marker) return;
        QPainter p(this);
        p.fillRect(QRect(0, m_marker < 0 ? 0 : height() - px(3), width(), px(3)), AppColors::primary());
    }

private:
    bool accept(QDragMoveEvent* e) {
        const auto payload = builder_drag::payloadOf(e->mimeData());
        if (!payload || !payload->contains(L("_clientBlock"))) return false;
        e->acceptProposedAction();
        return true;
    }
    int m_index;
    std::function<void(int, int)> m_onDrop;
    int m_marker = 0;
};

// A cell of the metric box: the value over its label.
PaintedButton* metricCell(const QString& value, const QString& label, const QString& name, std::function<void()> onTap,
                          QWidget* parent) {
    auto* cell = new PaintedButton(
        [value, label](QPainter& p, const QRectF& box, bool hovered) {
            if (hovered) {
                p.setPen(Qt::NoPen);
                p.setBrush(ClientColors::fg(0.05));
                p.drawRoundedRect(box.adjusted(2, 2, -2, -2), px(10), px(10));
            }
            QFont vf = ui::TextStyle::of(17, 900).font();
            p.setFont(vf);
            p.setPen(ClientColors::textPrimary());
            const QRectF top(box.left() + px(4), box.top() + px(6), box.width() - px(8), box.height() * 0.55);
            p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QFontMetrics(vf).elidedText(value, Qt::ElideRight, int(top.width())));
            QFont lf = ui::TextStyle::of(11, 700).font();
            p.setFont(lf);
            p.setPen(ClientColors::textSecondary());
            p.drawText(QRectF(box.left(), top.bottom() + px(2), box.width(), px(16)), Qt::AlignHCenter | Qt::AlignTop, label);
        },
        std::move(onTap), parent);
    cell->setObjectName(name);
    cell->setAccessibleName(label + QStringLiteral(" ") + value);
    cell->setMinimumHeight(px(56));
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return cell;
}

QWidget* metricDivider(QWidget* parent) {
    auto* d = new QWidget(parent);
    d->setFixedWidth(std::max(1, px(1)));
    d->setMinimumHeight(px(30));
    d->setStyleSheet(QStringLiteral("background:%1;").arg(cssOf(ClientColors::fg(0.08))));
    return d;
}

// The pill of the group kinds above the list.
PaintedButton* addBlockPill(const QColor& color, bool enabled, void (*mark)(QPainter&, const QRectF&, const QColor&),
                            const QString& label, std::function<void()> onTap, const QString& name, QWidget* parent) {
    auto* pill = new PaintedButton(
        [color, enabled, mark, label](QPainter& p, const QRectF& box, bool hovered) {
            p.setOpacity(enabled ? 1.0 : 0.4);
            p.setPen(QPen(withAlpha(color, 0.35), std::max(1.0, pxF(1.0))));
            p.setBrush(withAlpha(color, hovered && enabled ? 0.18 : 0.12));
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2, box.height() / 2);
            const double s = px(14);
            mark(p, QRectF(box.left() + px(12), box.center().y() - s / 2, s, s), color);
            p.setFont(ui::TextStyle::of(13, 800).font());
            p.setPen(color);
            p.drawText(QRectF(box.left() + px(32), box.top(), box.width() - px(40), box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       label);
        },
        enabled ? std::move(onTap) : std::function<void()>(), parent);
    pill->setObjectName(name);
    pill->setAccessibleName(label);
    pill->setEnabled(enabled);
    const QFontMetrics fm(ui::TextStyle::of(13, 800).font());
    pill->setFixedSize(fm.horizontalAdvance(label) + px(46), px(32));
    return pill;
}

// The generic preset sheet: chips, a custom field and "OK".
QCoro::Task<std::optional<QString>> valuePresetSheet(QWidget* context, QString current, QString hint, QStringList presets,
                                                     QString subtitle, QString title, bool numeric) {
    std::function<QWidget*(const DialogRoute<QString>&)> build = [=](const DialogRoute<QString>& route) -> QWidget* {
        auto* body = new QWidget();
        body->setObjectName(QStringLiteral("presetSheet"));
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(px(20), px(10), px(20), px(20));
        col->setSpacing(px(8));
        col->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        col->addWidget(ui::text(title, ui::TextStyle::of(19, 900, ClientColors::textPrimary()), body));
        col->addWidget(ui::text(subtitle, ui::TextStyle::of(13, 500, ClientColors::textSecondary()), body));
        auto* chips = new QWidget(body);
        new WrapLayout(px(8), px(8), chips);
        for (const QString& preset : presets) {
            const bool selected = preset == current;
            auto* chip = new PaintedButton(
                [preset, selected](QPainter& p, const QRectF& box, bool hovered) {
                    const QColor accent = AppColors::primary();
                    p.setPen(QPen(selected ? accent : ClientColors::fg(0.12), std::max(1.0, pxF(1.0))));
                    p.setBrush(selected ? withAlpha(accent, 0.18) : ClientColors::fg(hovered ? 0.08 : 0.04));
                    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), px(12), px(12));
                    p.setFont(ui::TextStyle::of(14, 800).font());
                    p.setPen(selected ? accent : ClientColors::textPrimary());
                    p.drawText(box, Qt::AlignCenter, preset);
                },
                [route, preset] { route.pop(preset); }, chips);
            chip->setObjectName(QStringLiteral("presetChip"));
            chip->setAccessibleName(preset);
            chip->setProperty("selected", selected);
            const QFontMetrics fm(ui::TextStyle::of(14, 800).font());
            chip->setFixedSize(std::max(px(52), fm.horizontalAdvance(preset) + px(28)), px(40));
            chips->layout()->addWidget(chip);
        }
        col->addWidget(chips);
        col->addSpacing(px(6));
        ui::TextStyle caption = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
        caption.letterSpacing = 1.2;
        col->addWidget(ui::text(QStringLiteral("PERSONALIZZATO"), caption, body));
        auto* row = new QHBoxLayout();
        row->setSpacing(px(8));
        auto* field = new QLineEdit(current, body);
        field->setObjectName(QStringLiteral("presetField"));
        field->setPlaceholderText(hint);
        field->setFixedHeight(px(44));
        field->setStyleSheet(entryFieldStyle(15, 700));
        if (numeric) field->setInputMethodHints(Qt::ImhDigitsOnly);
        QObject::connect(field, &QLineEdit::returnPressed, field, [route, field] { route.pop(field->text()); });
        row->addWidget(field, 1);
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route, field] { route.pop(field->text()); },
                                       AppActionVariant::primary, body);
        ok->setObjectName(QStringLiteral("presetOk"));
        row->addWidget(ok);
        col->addLayout(row);
        return body;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 460;
    options.shapeRadius = 24;
    const QColor background = ClientColors::surface();
    const std::optional<QString> picked = co_await showAppBottomSheet<QString>(context, std::move(build), background, options);
    if (!picked) co_return std::nullopt;
    const QString text = picked->trimmed();
    if (text.isEmpty()) co_return std::nullopt;
    co_return text;
}

}  // namespace

ClientBuilderEntriesStep::ClientBuilderEntriesStep(ClientBuilderState& state, ClientEntryActions actions, QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("builderStep3"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    col->addWidget(ui::text(AppLang::t(QStringLiteral("Configura Esercizi")), ui::TextStyle::of(22, 900, ClientColors::textPrimary()), this));
    col->addWidget(ui::text(AppLang::t(QStringLiteral("Serie, ripetizioni e riposo")),
                            ui::TextStyle::of(14, 500, ClientColors::textSecondary()), this));
    m_pillRow = new QWidget(this);
    m_pillRow->setObjectName(QStringLiteral("groupPills"));
    auto* pr = new QHBoxLayout(m_pillRow);
    pr->setContentsMargins(0, px(6), 0, px(2));
    pr->setSpacing(px(8));
    col->addWidget(m_pillRow);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("entriesScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new DragAutoScroller(m_scroll);
    col->addWidget(m_scroll, 1);
    refresh();
}

void ClientBuilderEntriesStep::edit(const std::function<void()>& op) {
    op();
    m_state.notifyChanged();
}

void ClientBuilderEntriesStep::refresh() {
    // The pills.
    QLayout* pr = m_pillRow->layout();
    while (QLayoutItem* it = pr->takeAt(0)) {
        if (it->widget()) {
            it->widget()->hide();
            it->widget()->deleteLater();
        }
        delete it;
    }
    m_pillRow->setVisible(!m_state.model.selection.isEmpty());
    const bool canGroup = m_state.model.ungrouped().size() >= 2;
    ui::TextStyle caption = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
    caption.letterSpacing = 1.2;
    pr->addWidget(ui::text(QStringLiteral("AGGIUNGI"), caption, m_pillRow));
    m_superset = addBlockPill(AppColors::primary(), canGroup, builder_paint::supersetMark, QStringLiteral("Superset"),
                              [this] { showCreateGroupSheet(BlockKind::superset); }, QStringLiteral("pillSuperset"), m_pillRow);
    m_circuit = addBlockPill(ClientColors::success(), canGroup, builder_paint::circuitMark, AppLang::t(QStringLiteral("Circuito")),
                             [this] { showCreateGroupSheet(BlockKind::circuit); }, QStringLiteral("pillCircuit"), m_pillRow);
    pr->addWidget(m_superset);
    pr->addWidget(m_circuit);
    static_cast<QHBoxLayout*>(pr)->addStretch(1);

    // The list: a new host each time (the old one may hold the running drag's source).
    QWidget* old = m_scroll->takeWidget();
    if (old) builder_drag::retire(old);
    m_listHost = new QWidget();
    m_listHost->setObjectName(QStringLiteral("entriesList"));
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, px(4), px(4), px(16));
    m_list->setSpacing(px(4));
    const QList<ClientBlockRef>& blocks = m_state.model.blockOrder;
    if (blocks.isEmpty()) {
        ui::TextStyle s = ui::TextStyle::of(14, 500, ClientColors::textSecondary());
        auto* empty = ui::text(AppLang::t(QStringLiteral("Nessun esercizio selezionato.")), s, m_listHost);
        QFont f = empty->font();
        f.setItalic(true);
        empty->setFont(f);
        empty->setObjectName(QStringLiteral("emptyEntries"));
        empty->setAlignment(Qt::AlignCenter);
        m_list->addSpacing(px(40));
        m_list->addWidget(empty);
    }
    for (int i = 0; i < blocks.size(); ++i) {
        auto* slot = new BlockSlot(i, [this](int from, int to) { dropBlock(from, to); }, m_listHost);
        const ClientBlockRef& ref = blocks.at(i);
        QWidget* item = ref.group ? buildGroupBlock(*ref.group, i, slot) : buildEntryCard(*ref.entry, i, slot);
        slot->layout()->addWidget(item);
        m_list->addWidget(slot);
    }
    m_list->addStretch(1);
    m_scroll->setWidget(m_listHost);
}

void ClientBuilderEntriesStep::dropBlock(int from, int to) {
    if (from == to || from + 1 == to) return;
    // The drop runs inside the drag loop: redraw once it has returned.
    QMetaObject::invokeMethod(this, [this, from, to] { edit([&] { m_state.model.moveBlock(from, to); }); }, Qt::QueuedConnection);
}

QWidget* ClientBuilderEntriesStep::buildEntryCard(int uid, int dragIndex, QWidget* parent) {
    const ClientExerciseEntry* e = m_state.model.entry(uid);
    auto* card = new EntryCardFrame(ClientColors::surface(), ClientColors::fg(0.08), 18, parent);
    card->setObjectName(QStringLiteral("entryCard"));
    card->setProperty("entryName", e ? e->name : QString());
    card->setProperty("uid", uid);
    if (!e) return card;
    const QColor muscleColor = builderMuscleColor(e->muscle);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(px(12), px(12), px(12), px(10));
    col->setSpacing(px(8));

    // Header: handle, thumbnail, name and muscle, remove.
    auto* head = new QHBoxLayout();
    head->setSpacing(px(10));
    if (dragIndex >= 0) head->addWidget(new BlockDragHandle(dragIndex, e->name, ClientColors::fg(0.35), card));
    auto* info = new PaintedButton([](QPainter&, const QRectF&, bool) {}, [this, uid] {
        if (m_actions.showDetail) m_actions.showDetail(uid);
    }, card);
    info->setObjectName(QStringLiteral("entryInfo"));
    info->setAccessibleName(e->name);
    info->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(info, &QWidget::customContextMenuRequested, this, [this, uid, info](const QPoint& at) {
        if (m_actions.videoMenu) m_actions.videoMenu(uid, info->mapToGlobal(at));
    });
    installLongPress(info, [this, uid](QPoint at) {
        if (m_actions.videoMenu) m_actions.videoMenu(uid, at);
    });
    auto* ir = new QHBoxLayout(info);
    ir->setContentsMargins(0, 0, 0, 0);
    ir->setSpacing(px(12));
    const QString video = e->videoUrl && !e->videoUrl->isEmpty() ? *e->videoUrl : exerciseVideoUrlFromId(e->videoId);
    QWidget* thumb;
    if (!video.isEmpty()) {
        thumb = new ExerciseVideoView(video, false, info);
    } else {
        thumb = new PaintedButton(
            [muscleColor](QPainter& p, const QRectF& box, bool) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(muscleColor, 0.10));
                p.drawRoundedRect(box, px(12), px(12));
                const double s = px(22);
                builder_paint::dumbbell(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), muscleColor);
            },
            {}, info);
        thumb->setFocusPolicy(Qt::NoFocus);
    }
    thumb->setObjectName(QStringLiteral("entryThumb"));
    thumb->setFixedSize(px(52), px(52));
    thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
    ir->addWidget(thumb);
    auto* names = new QVBoxLayout();
    names->setSpacing(px(2));
    auto* name = ui::text(e->name, ui::TextStyle::of(15.5, 800, ClientColors::textPrimary()), info);
    name->setWordWrap(true);
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    names->addWidget(name);
    if (!e->muscle.isEmpty()) {
        auto* muscle = new ElidedLabel(builderMuscleLabel(e->muscle), info);
        ui::TextStyle::of(12.5, 700, muscleColor).apply(muscle);
        muscle->setObjectName(QStringLiteral("entryMuscle"));
        muscle->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(muscle);
    }
    ir->addLayout(names, 1);
    head->addWidget(info, 1);
    head->addWidget(entryIconButton(centredMark(builder_paint::bin, [](bool h) { return h ? ClientColors::danger() : ClientColors::fg(0.4); }, 16),
                               [this, uid] { edit([&] { m_state.model.removeEntry(uid); }); }, QStringLiteral("entryRemove"),
                               AppLang::t(QStringLiteral("Rimuovi")), px(32), card),
                    0, Qt::AlignTop);
    col->addLayout(head);

    // The metric box.
    auto* box = new EntryCardFrame(ClientColors::fg(0.035), ClientColors::fg(0.06), 14, card);
    box->setObjectName(QStringLiteral("metricBox"));
    auto* mr = new QHBoxLayout(box);
    mr->setContentsMargins(px(4), 0, px(4), 0);
    mr->setSpacing(0);
    const auto sheet = [this, uid](const char* metric) { return [this, uid, metric] { showPresetSheet(uid, QLatin1String(metric)); }; };
    if (e->isCardio()) {
        mr->addWidget(metricCell(QString::number(e->durationMin), QStringLiteral("Min"), QStringLiteral("metric_min"), sheet("duration"), box));
    } else {
        mr->addWidget(metricCell(QString::number(e->sets), AppLang::t(QStringLiteral("Serie")), QStringLiteral("metric_sets"), sheet("sets"), box));
        mr->addWidget(metricDivider(box));
        mr->addWidget(metricCell(e->reps, QStringLiteral("Reps"), QStringLiteral("metric_reps"), sheet("reps"), box));
        mr->addWidget(metricDivider(box));
        mr->addWidget(metricCell(QString::number(e->rest) + QStringLiteral("s"), AppLang::t(QStringLiteral("Riposo")),
                                 QStringLiteral("metric_rest"), sheet("rest"), box));
    }
    col->addWidget(box);

    // Alternatives (not for cardio).
    const QColor muted = ClientColors::textSecondary();
    if (!e->isCardio()) {
        const int count = int(e->alternatives.size());
        auto* alt = new PaintedButton([](QPainter&, const QRectF&, bool) {}, count < ClientExerciseEntry::kMaxAlternatives
                                                                                  ? std::function<void()>([this, uid] { pickAlternative(uid); })
                                                                                  : std::function<void()>(),
                                      card);
        alt->setObjectName(QStringLiteral("altRow"));
        alt->setAccessibleName(AppLang::t(QStringLiteral("Aggiungi alternative")));
        auto* ar = new QHBoxLayout(alt);
        ar->setContentsMargins(px(4), px(2), px(4), px(2));
        ar->setSpacing(px(6));
        auto* icon = entryIconButton(centredMark(builder_paint::circuitMark, [count, muted](bool) { return count ? AppColors::primary() : muted; }, 14),
                                {}, QStringLiteral("altIcon"), QString(), px(20), alt);
        icon->setFocusPolicy(Qt::NoFocus);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        ar->addWidget(icon);
        if (count == 0) {
            auto* hint = ui::text(AppLang::t(QStringLiteral("Aggiungi alternative")), ui::TextStyle::of(13, 600, muted), alt);
            hint->setAttribute(Qt::WA_TransparentForMouseEvents);
            ar->addWidget(hint);
        }
        for (int i = 0; i < count; ++i) {
            const QString altName = json::textOf(e->alternatives.at(i).value(L("name")));
            auto* chip = new EntryCardFrame(withAlpha(AppColors::primary(), 0.10), withAlpha(AppColors::primary(), 0.3), 10, alt);
            chip->setObjectName(QStringLiteral("altChip"));
            auto* cr = new QHBoxLayout(chip);
            cr->setContentsMargins(px(8), px(3), px(4), px(3));
            cr->setSpacing(px(4));
            auto* label = new ElidedLabel(altName, chip);
            ui::TextStyle::of(12.5, 700, AppColors::primary()).apply(label);
            label->setMaximumWidth(px(150));
            cr->addWidget(label);
            cr->addWidget(entryIconButton(centredMark(builder_paint::cross, [](bool) { return AppColors::primary(); }, 8),
                                     [this, uid, i] {
                                         edit([&] {
                                             if (ClientExerciseEntry* en = m_state.model.entry(uid))
                                                 if (i < en->alternatives.size()) en->alternatives.removeAt(i);
                                         });
                                     },
                                     QStringLiteral("altRemove"), AppLang::t(QStringLiteral("Rimuovi")), px(18), chip));
            ar->addWidget(chip);
        }
        if (count > 0 && count < ClientExerciseEntry::kMaxAlternatives) {
            auto* plus = entryIconButton(centredMark(builder_paint::plus, [muted](bool) { return muted; }, 12), {}, QStringLiteral("altPlus"),
                                    QString(), px(20), alt);
            plus->setFocusPolicy(Qt::NoFocus);
            plus->setAttribute(Qt::WA_TransparentForMouseEvents);
            ar->addWidget(plus);
        }
        ar->addStretch(1);
        auto* counter = ui::text(QStringLiteral("%1/3").arg(count), ui::TextStyle::of(12, 700, muted), alt);
        counter->setObjectName(QStringLiteral("altCount"));
        counter->setAttribute(Qt::WA_TransparentForMouseEvents);
        ar->addWidget(counter);
        col->addWidget(alt);
    }

    // The note.
    auto* note = new PaintedButton([](QPainter&, const QRectF&, bool) {}, [this, uid] { showNoteDialog(uid); }, card);
    note->setObjectName(QStringLiteral("noteRow"));
    note->setAccessibleName(e->note.isEmpty() ? AppLang::t(QStringLiteral("Aggiungi note")) : e->note);
    auto* nr = new QHBoxLayout(note);
    nr->setContentsMargins(px(4), px(2), px(4), px(2));
    nr->setSpacing(px(6));
    const bool hasNote = !e->note.isEmpty();
    auto* noteIcon = entryIconButton(
        [hasNote, muted](QPainter& p, const QRectF& box, bool) {
            const QColor c = hasNote ? AppColors::primary() : muted;
            p.setPen(QPen(c, std::max(1.0, pxF(1.4))));
            p.setBrush(Qt::NoBrush);
            const QRectF r = box.adjusted(px(4), px(3), -px(4), -px(3));
            p.drawRoundedRect(r, px(2), px(2));
            for (int i = 1; i <= 3; ++i) {
                const double y = r.top() + r.height() * i / 4.0;
                p.drawLine(QPointF(r.left() + px(3), y), QPointF(r.right() - px(3), y));
            }
        },
        {}, QStringLiteral("noteIcon"), QString(), px(20), note);
    noteIcon->setFocusPolicy(Qt::NoFocus);
    noteIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    nr->addWidget(noteIcon);
    auto* noteText = ui::text(hasNote ? e->note : AppLang::t(QStringLiteral("Aggiungi note")),
                              ui::TextStyle::of(13, hasNote ? 500 : 600, hasNote ? ClientColors::textPrimary() : muted), note);
    noteText->setObjectName(QStringLiteral("noteText"));
    noteText->setWordWrap(true);
    noteText->setMaximumHeight(QFontMetrics(noteText->font()).lineSpacing() * 2 + 2);
    if (hasNote) {
        QFont f = noteText->font();
        f.setItalic(true);
        noteText->setFont(f);
    }
    noteText->setAttribute(Qt::WA_TransparentForMouseEvents);
    nr->addWidget(noteText, 1);
    if (hasNote) {
        nr->addWidget(entryIconButton(centredMark(builder_paint::cross, [muted](bool h) { return h ? ClientColors::danger() : muted; }, 9),
                                 [this, uid] {
                                     edit([&] {
                                         if (ClientExerciseEntry* en = m_state.model.entry(uid)) en->note.clear();
                                     });
                                 },
                                 QStringLiteral("noteClear"), AppLang::t(QStringLiteral("Cancella")), px(22), note));
    } else {
        auto* plus = entryIconButton(centredMark(builder_paint::plus, [muted](bool) { return muted; }, 12), {}, QStringLiteral("notePlus"),
                                QString(), px(20), note);
        plus->setFocusPolicy(Qt::NoFocus);
        plus->setAttribute(Qt::WA_TransparentForMouseEvents);
        nr->addWidget(plus);
    }
    col->addWidget(note);
    return card;
}

QWidget* ClientBuilderEntriesStep::buildGroupBlock(const QString& groupId, int position, QWidget* parent) {
    const BuilderGroup* g = m_state.model.group(groupId);
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("groupBlock"));
    block->setProperty("groupId", groupId);
    if (!g) return block;
    const bool superset = g->kind == BlockKind::superset;
    const QColor color = superset ? AppColors::primary() : ClientColors::success();
    const bool collapsed = m_state.model.collapsed.contains(groupId);
    const QList<const ClientExerciseEntry*> members = m_state.model.membersOf(groupId);
    const int count = int(members.size());
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));

    auto* header = new PaintedButton(
        [color](QPainter& p, const QRectF& box, bool hovered) {
            p.setPen(QPen(withAlpha(color, 0.35), std::max(1.0, pxF(1.0))));
            p.setBrush(withAlpha(color, hovered ? 0.12 : 0.08));
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), px(14), px(14));
        },
        [this, groupId] { edit([&] { m_state.model.toggleCollapsed(groupId); }); }, block);
    header->setObjectName(QStringLiteral("groupHeader"));
    header->setProperty("collapsed", collapsed);
    const QString title = (superset ? QStringLiteral("Superset") : AppLang::t(QStringLiteral("Circuito"))) + QStringLiteral(" · ") +
                          QString::number(count) + (count == 1 ? QStringLiteral(" esercizio") : QStringLiteral(" esercizi"));
    header->setAccessibleName(title);
    auto* hr = new QHBoxLayout(header);
    hr->setContentsMargins(px(6), px(6), px(8), px(6));
    hr->setSpacing(px(6));
    hr->addWidget(new BlockDragHandle(position, title, color, header));
    const double turn = collapsed ? -90 : 0;
    auto* chevron = entryIconButton([color, turn](QPainter& p, const QRectF& box, bool) {
        const double s = px(12);
        builder_paint::chevron(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), color, turn);
    }, {}, QStringLiteral("groupChevron"), QString(), px(20), header);
    chevron->setFocusPolicy(Qt::NoFocus);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    hr->addWidget(chevron);
    auto* titleLabel = new ElidedLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("groupTitle"));
    ui::TextStyle::of(14, 800, color).apply(titleLabel);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    hr->addWidget(titleLabel, 1);
    const QString repeat = QString::number(g->count) + (superset ? QStringLiteral(" serie") : QStringLiteral(" round"));
    auto* repeatPill = new PaintedButton(
        [color, repeat](QPainter& p, const QRectF& box, bool hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(color, hovered ? 0.26 : 0.18));
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            p.setFont(ui::TextStyle::of(12.5, 800).font());
            p.setPen(color);
            p.drawText(box, Qt::AlignCenter, repeat);
        },
        [this, groupId] { editGroupRepeat(groupId); }, header);
    repeatPill->setObjectName(QStringLiteral("groupRepeat"));
    repeatPill->setAccessibleName(repeat);
    repeatPill->setFixedSize(QFontMetrics(ui::TextStyle::of(12.5, 800).font()).horizontalAdvance(repeat) + px(22), px(26));
    hr->addWidget(repeatPill);
    hr->addWidget(entryIconButton(centredMark(builder_paint::cross, [color](bool h) { return h ? ClientColors::danger() : color; }, 10),
                             [this, groupId] { edit([&] { m_state.model.dissolveGroup(groupId); }); },
                             QStringLiteral("groupDissolve"), AppLang::t(QStringLiteral("Sciogli gruppo")), px(28), header));
    col->addWidget(header);

    if (!collapsed) {
        auto* body = new QWidget(block);
        body->setObjectName(QStringLiteral("groupBody"));
        auto* br = new QHBoxLayout(body);
        br->setContentsMargins(px(10), 0, 0, 0);
        br->setSpacing(px(10));
        auto* line = new QWidget(body);
        line->setFixedWidth(std::max(1, int(px(1.25))));
        line->setStyleSheet(QStringLiteral("background:%1;").arg(cssOf(withAlpha(color, 0.4))));
        br->addWidget(line);
        auto* members_ = new QVBoxLayout();
        members_->setSpacing(px(6));
        if (members.isEmpty()) {
            auto* empty = ui::text(AppLang::t(QStringLiteral("Gruppo vuoto — sciogli o aggiungi esercizi.")),
                                   ui::TextStyle::of(13, 500, ClientColors::textSecondary()), body);
            QFont f = empty->font();
            f.setItalic(true);
            empty->setFont(f);
            empty->setObjectName(QStringLiteral("groupEmpty"));
            members_->addWidget(empty);
        }
        for (const ClientExerciseEntry* m : members) members_->addWidget(buildEntryCard(m->uid, -1, body));
        br->addLayout(members_, 1);
        col->addWidget(body);
    }
    return block;
}

QCoro::Task<void> ClientBuilderEntriesStep::showPresetSheet(int uid, QString metric) {
    QPointer<ClientBuilderEntriesStep> self(this);
    const ClientExerciseEntry* e = m_state.model.entry(uid);
    if (!e) co_return;
    QString current, hint, subtitle, title;
    QStringList presets;
    bool numeric = true;
    if (metric == L("sets")) {
        title = AppLang::t(QStringLiteral("Serie"));
        subtitle = AppLang::t(QStringLiteral("Quante serie per questo esercizio"));
        current = QString::number(e->sets);
        hint = QStringLiteral("es. 3");
        presets = {"2", "3", "4", "5", "6"};
    } else if (metric == L("reps")) {
        title = AppLang::t(QStringLiteral("Schema ripetizioni"));
        subtitle = AppLang::t(QStringLiteral("Scegli un preset o inserisci il tuo valore"));
        current = e->reps;
        hint = QStringLiteral("es. 10  oppure  12-10-8");
        presets = {"10", "12", "8", "5", "10-8-6", "12-10-8", "15", "AMRAP", "Sfinimento"};
        numeric = false;
    } else if (metric == L("rest")) {
        title = AppLang::t(QStringLiteral("Riposo"));
        subtitle = AppLang::t(QStringLiteral("Recupero tra le serie"));
        current = QString::number(e->rest) + QStringLiteral("s");
        hint = QStringLiteral("es. 60");
        presets = {"30s", "45s", "60s", "90s", "120s", "180s"};
    } else {
        title = AppLang::t(QStringLiteral("Durata"));
        subtitle = AppLang::t(QStringLiteral("Minuti di lavoro"));
        current = QString::number(e->durationMin);
        hint = QStringLiteral("es. 20");
        presets = {"10", "15", "20", "30", "45", "60"};
    }
    const std::optional<QString> value = co_await valuePresetSheet(this, current, hint, presets, subtitle, title, numeric);
    if (!self || !value) co_return;
    ClientExerciseEntry* entry = self->m_state.model.entry(uid);
    if (!entry) co_return;
    bool ok = false;
    if (metric == L("sets")) ok = ClientWorkoutBuilder::applySets(*entry, *value);
    else if (metric == L("reps")) ok = ClientWorkoutBuilder::applyReps(*entry, *value);
    else if (metric == L("rest")) ok = ClientWorkoutBuilder::applyRest(*entry, *value);
    else ok = ClientWorkoutBuilder::applyDuration(*entry, *value);
    if (ok) self->m_state.notifyChanged();
}

QCoro::Task<void> ClientBuilderEntriesStep::showCreateGroupSheet(BlockKind kind) {
    QPointer<ClientBuilderEntriesStep> self(this);
    const bool superset = kind == BlockKind::superset;
    QList<QPair<int, QString>> rows;  // selection position, shown text
    QList<QString> muscles;
    for (int i = 0; i < m_state.model.selection.size(); ++i) {
        const ClientExerciseEntry& e = m_state.model.selection.at(i);
        if (e.groupId) continue;
        rows.append({i, e.name});
        muscles.append(e.muscle.isEmpty() ? QString() : builderMuscleLabel(e.muscle));
    }
    const QString title = superset ? AppLang::t(QStringLiteral("Nuovo Superset")) : AppLang::t(QStringLiteral("Nuovo Circuito"));
    const QString subtitle = superset ? AppLang::t(QStringLiteral("Scegli 2+ esercizi da incatenare back-to-back, ripetuti per N set."))
                                      : AppLang::t(QStringLiteral("Scegli 2+ esercizi per il circuito, ripetuti per N round."));
    std::function<QWidget*(const DialogRoute<QVariantList>&)> build = [=](const DialogRoute<QVariantList>& route) -> QWidget* {
        auto* body = new QWidget();
        body->setObjectName(QStringLiteral("createGroupSheet"));
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(px(20), px(10), px(20), px(18));
        col->setSpacing(px(8));
        col->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        col->addWidget(ui::text(title, ui::TextStyle::of(19, 900, ClientColors::textPrimary()), body));
        auto* sub = ui::text(subtitle, ui::TextStyle::of(13, 500, ClientColors::textSecondary()), body);
        sub->setWordWrap(true);
        col->addWidget(sub);
        auto ticked = std::make_shared<QSet<int>>();
        auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea gruppo")), {}, AppActionVariant::primary, body);
        create->setObjectName(QStringLiteral("createGroup"));
        create->setEnabledOverride(false);
        create->setOnPressed([route, ticked] {
            if (ticked->size() < 2) return;
            QList<int> sorted(ticked->cbegin(), ticked->cend());
            std::sort(sorted.begin(), sorted.end());
            QVariantList out;
            for (int p : sorted) out.append(p);
            route.pop(out);
        });
        for (int r = 0; r < rows.size(); ++r) {
            const int position = rows.at(r).first;
            auto* check = new QCheckBox(rows.at(r).second + (muscles.at(r).isEmpty() ? QString() : QStringLiteral("  ·  ") + muscles.at(r)), body);
            check->setObjectName(QStringLiteral("groupCheck"));
            check->setStyleSheet(QStringLiteral("QCheckBox{color:%1;font-size:%2px;font-weight:700;padding:%3px 0;spacing:%4px;}"
                                                "QCheckBox::indicator{width:%5px;height:%5px;}")
                                     .arg(cssOf(ClientColors::textPrimary()))
                                     .arg(px(14))
                                     .arg(px(6))
                                     .arg(px(10))
                                     .arg(px(18)));
            QObject::connect(check, &QCheckBox::toggled, create, [ticked, position, create](bool on) {
                if (on) ticked->insert(position);
                else ticked->remove(position);
                create->setEnabledOverride(ticked->size() >= 2);
            });
            col->addWidget(check);
        }
        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); },
                                           AppActionVariant::neutral, body);
        cancel->setObjectName(QStringLiteral("cancelGroup"));
        actions->addWidget(cancel);
        actions->addWidget(create);
        col->addSpacing(px(6));
        col->addLayout(actions);
        return body;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    const QColor background = ClientColors::surface();
    const std::optional<QVariantList> picked = co_await showAppBottomSheet<QVariantList>(this, std::move(build), background, options);
    if (!self || !picked || picked->size() < 2) co_return;
    QList<int> positions;
    for (const QVariant& v : *picked) positions.append(v.toInt());
    const QString label = superset ? QStringLiteral("Superset") : AppLang::t(QStringLiteral("Circuito"));
    self->edit([&] { self->m_state.model.createGroup(kind, positions, label); });
}

QCoro::Task<void> ClientBuilderEntriesStep::editGroupRepeat(QString groupId) {
    QPointer<ClientBuilderEntriesStep> self(this);
    const BuilderGroup* g = m_state.model.group(groupId);
    if (!g) co_return;
    const int current = g->count;
    const bool superset = g->kind == BlockKind::superset;
    auto* field = new QLineEdit(QString::number(current));
    field->setObjectName(QStringLiteral("repeatField"));
    field->setAlignment(Qt::AlignCenter);
    field->setFixedHeight(px(56));
    field->setStyleSheet(entryFieldStyle(26, 900));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    QMetaObject::invokeMethod(field, [field] { field->setFocus(); field->selectAll(); }, Qt::QueuedConnection);
    AppDialogOptions<int> options;
    options.actionsBuilder = [field, current](const DialogRoute<int>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")),
                                         [route, field, current] { route.pop(ClientWorkoutBuilder::parseRepeat(field->text(), current)); },
                                         AppActionVariant::primary);
        save->setObjectName(QStringLiteral("repeatSave"));
        QObject::connect(field, &QLineEdit::returnPressed, save, [save] { save->activate(); });
        return QList<QWidget*>{cancel, save};
    };
    options.maxWidth = 320;
    const QString title = superset ? AppLang::t(QStringLiteral("Quanti set?")) : AppLang::t(QStringLiteral("Quanti round?"));
    const std::optional<int> value = co_await showAppDialog<int>(this, title, field, std::move(options));
    if (!self || !value) co_return;
    self->edit([&] { self->m_state.model.setRepeat(groupId, *value); });
}

QCoro::Task<void> ClientBuilderEntriesStep::showNoteDialog(int uid) {
    QPointer<ClientBuilderEntriesStep> self(this);
    const ClientExerciseEntry* e = m_state.model.entry(uid);
    if (!e) co_return;
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(4));
    auto* field = new QPlainTextEdit(e->note, content);
    field->setObjectName(QStringLiteral("noteField"));
    field->setPlaceholderText(AppLang::t(QStringLiteral("Es. sedile al 4, tempo 3-1-1, presa stretta...")));
    field->setStyleSheet(entryFieldStyle(14, 500));
    field->setFixedHeight(QFontMetrics(ui::TextStyle::of(14, 500).font()).lineSpacing() * 3 + px(24));
    auto* counter = ui::text(QString(), ui::TextStyle::of(11.5, 600, ClientColors::textSecondary()), content);
    counter->setObjectName(QStringLiteral("noteCounter"));
    counter->setAlignment(Qt::AlignRight);
    const auto update = [field, counter] {
        QString t = field->toPlainText();
        if (t.size() > ClientExerciseEntry::kMaxNoteLength) {
            const QSignalBlocker block(field);
            t.truncate(ClientExerciseEntry::kMaxNoteLength);
            field->setPlainText(t);
            field->moveCursor(QTextCursor::End);
        }
        counter->setText(QStringLiteral("%1/%2").arg(t.size()).arg(ClientExerciseEntry::kMaxNoteLength));
    };
    QObject::connect(field, &QPlainTextEdit::textChanged, counter, update);
    update();
    col->addWidget(field);
    col->addWidget(counter);
    QMetaObject::invokeMethod(field, [field] { field->setFocus(); field->moveCursor(QTextCursor::End); }, Qt::QueuedConnection);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [field](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [route, field] { route.pop(field->toPlainText()); },
                                         AppActionVariant::primary);
        save->setObjectName(QStringLiteral("noteSave"));
        return QList<QWidget*>{cancel, save};
    };
    const QString title = AppLang::tArgs(QStringLiteral("Nota — {n}"), {{QStringLiteral("n"), e->name}});
    const std::optional<QString> text = co_await showAppDialog<QString>(this, title, content, std::move(options));
    if (!self || !text) co_return;
    self->edit([&] {
        if (ClientExerciseEntry* en = self->m_state.model.entry(uid)) ClientWorkoutBuilder::setNote(*en, *text);
    });
}

QCoro::Task<void> ClientBuilderEntriesStep::pickAlternative(int uid) {
    QPointer<ClientBuilderEntriesStep> self(this);
    const ClientExerciseEntry* e = m_state.model.entry(uid);
    if (!e) co_return;
    QSet<QString> excluded{e->name};
    for (const QJsonObject& a : e->alternatives) excluded.insert(json::textOf(a.value(L("name"))));
    const auto muscleOf = [](const QJsonObject& item) {
        const QJsonValue v = item.contains(L("muscle_group")) ? item.value(L("muscle_group")) : item.value(L("muscle"));
        return json::textOf(v);
    };
    QList<QJsonObject> same, others;
    for (const QJsonObject& item : m_state.library()) {
        if (excluded.contains(json::textOf(item.value(L("name"))))) continue;
        (muscleOf(item) == e->muscle ? same : others).append(item);
    }
    const QString entryName = e->name;
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [=](const DialogRoute<QJsonObject>& route) -> QWidget* {
        auto* body = new QWidget();
        body->setObjectName(QStringLiteral("alternativePicker"));
        body->setMinimumHeight(px(380));
        auto* col = new QVBoxLayout(body);
        col->setContentsMargins(px(16), px(10), px(16), px(14));
        col->setSpacing(px(8));
        // Header: the alternatives' mark, the title and the close button.
        auto* header = new QHBoxLayout();
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(px(8));
        auto* mark = entryIconButton(centredMark(builder_paint::circuitMark, [](bool) { return AppColors::primary(); }, 16), {},
                                     QStringLiteral("alternativeMark"), QString(), px(22), body);
        mark->setFocusPolicy(Qt::NoFocus);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        header->addWidget(mark);
        auto* title = new ElidedLabel(AppLang::tArgs(QStringLiteral("Alternativa per \"{n}\""), {{QStringLiteral("n"), entryName}}), body);
        title->setObjectName(QStringLiteral("alternativeTitle"));
        ui::TextStyle::of(17, 900, ClientColors::textPrimary()).apply(title);
        header->addWidget(title, 1);
        auto* close = new AppCloseButton([route] { route.dismiss(); }, AppLang::t(QStringLiteral("Chiudi")), body);
        close->setObjectName(QStringLiteral("alternativeClose"));
        header->addWidget(close);
        col->addLayout(header);
        auto* field = new AppSearchField(AppLang::t(QStringLiteral("Cerca esercizio...")), {}, nullptr, true, body);
        field->setObjectName(QStringLiteral("alternativeSearchField"));
        QLineEdit* search = field->input();
        search->setObjectName(QStringLiteral("alternativeSearch"));
        col->addWidget(field);
        auto* scroll = new QScrollArea(body);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        col->addWidget(scroll, 1);
        const auto fill = [=](const QString& query) {
            auto* list = new QWidget();
            auto* lc = new QVBoxLayout(list);
            lc->setContentsMargins(0, 0, px(4), 0);
            lc->setSpacing(px(4));
            int shown = 0;
            for (int part = 0; part < 2; ++part)
                for (const QJsonObject& item : part == 0 ? same : others) {
                    const QString name = json::textOf(item.value(L("name")));
                    if (!query.isEmpty() && !name.toLower().contains(query)) continue;
                    if (++shown > 200) break;
                    const bool tinted = part == 0;
                    auto* row = new PaintedButton(
                        [tinted](QPainter& p, const QRectF& box, bool hovered) {
                            p.setPen(Qt::NoPen);
                            p.setBrush(tinted ? withAlpha(AppColors::primary(), hovered ? 0.12 : 0.06) : ClientColors::fg(hovered ? 0.06 : 0.0));
                            p.drawRoundedRect(box, px(12), px(12));
                        },
                        [route, item] { route.pop(item); }, list);
                    row->setObjectName(QStringLiteral("alternativeRow"));
                    row->setAccessibleName(name);
                    auto* rr = new QHBoxLayout(row);
                    rr->setContentsMargins(px(8), px(6), px(8), px(6));
                    rr->setSpacing(px(10));
                    const QString video = exerciseVideoUrlFrom(item);
                    QWidget* thumb = video.isEmpty() ? static_cast<QWidget*>(new ExerciseVideoPlaceholder(row))
                                                     : new ExerciseVideoView(video, false, row);
                    thumb->setFixedSize(px(44), px(44));
                    thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
                    rr->addWidget(thumb);
                    auto* names = new QVBoxLayout();
                    auto* n = new ElidedLabel(name, row);
                    ui::TextStyle::of(14, 700, ClientColors::textPrimary()).apply(n);
                    n->setAttribute(Qt::WA_TransparentForMouseEvents);
                    names->addWidget(n);
                    const QString muscle = muscleOf(item);
                    if (!muscle.isEmpty()) {
                        auto* m = ui::text(builderMuscleLabel(muscle), ui::TextStyle::of(12, 600, ClientColors::textSecondary()), row);
                        m->setAttribute(Qt::WA_TransparentForMouseEvents);
                        names->addWidget(m);
                    }
                    rr->addLayout(names, 1);
                    if (tinted) {
                        auto* same = entryIconButton(centredMark(builder_paint::dumbbell, [](bool) { return AppColors::primary(); }, 14), {},
                                                     QStringLiteral("alternativeSameMuscle"), QString(), px(20), row);
                        same->setFocusPolicy(Qt::NoFocus);
                        same->setAttribute(Qt::WA_TransparentForMouseEvents);
                        rr->addWidget(same);
                    }
                    lc->addWidget(row);
                }
            lc->addStretch(1);
            if (QWidget* old = scroll->takeWidget()) old->deleteLater();
            scroll->setWidget(list);
        };
        QObject::connect(search, &QLineEdit::textChanged, scroll, [fill](const QString& t) { fill(t.toLower()); });
        fill(QString());
        return body;
    };
    AppSheetOptions options;
    options.forceCenter = true;
    options.desktopMaxWidth = 360;
    options.constraints = QSize(px(360), px(450));
    options.isScrollControlled = true;
    const QColor background = ClientColors::surface();
    const std::optional<QJsonObject> chosen = co_await showAppBottomSheet<QJsonObject>(this, std::move(build), background, options);
    if (!self || !chosen) co_return;
    self->edit([&] {
        if (ClientExerciseEntry* en = self->m_state.model.entry(uid)) en->alternatives.append(ClientExerciseEntry::alternativeOf(*chosen));
    });
}
