/*
 * Shows a bottom sheet that previews a shared workout or split and, when the caller permits it,
 * saves a copy to the user's own plans. The opening coroutine builds the sheet and turns its close
 * callback into a bool result. Content can come from a seed object, a network fetch or both;
 * either way it is stored as the current detail, and the body is rebuilt from that and the set of
 * expanded days. Fetching and saving run as detached coroutines that may outlive the widget, so
 * they check a shared alive flag before touching it again.
 */
#include "widgets/chat/plan_import_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/shared_cards.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/trainer_data_providers.h"
#include "services/client_service.h"
#include "utils/chat_texts.h"
#include "utils/reply_details.h"
#include "utils/video_links.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/chat/chat_message_content.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/chat/chat_shared_cards.h"
#include "widgets/elided_label.h"
#include "widgets/library/exercise_detail_dialog.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/library/plan_cover_picker.h"

#include <QBoxLayout>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>

namespace {

QColor importKindColor(bool split) { return split ? QColor::fromRgba(0xFFA855F7) : AppColors::primary(); }
QString importKindIcon(bool split) { return split ? QStringLiteral("calendar-week") : QStringLiteral("lightning-charge-fill"); }

// An absent key and an explicit JSON null both give an empty string, so callers need one isEmpty()
// test to choose their fallback. Other values go through json::textOf.
QString importText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

QWidget* importChip(const QString& text, const QColor& color) {
    auto* chip = new ChatTapBox();
    chip->setObjectName(QStringLiteral("planImportChip"));
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setFill(colors::withAlpha(color, 0.12), 10);
    auto* l = new QHBoxLayout(chip);
    l->setContentsMargins(px(10), px(4), px(10), px(4));
    l->addWidget(new ChatPlainText(text, chat_look::font(12, 600), color, px(200)));
    return chip;
}

// One line of a row that gives way to a narrow sheet (the chat side panel):
// cut with "…" instead of pushing the row wider than the sheet.
ElidedLabel* importLine(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new ElidedLabel(text);
    label->setFont(font);
    // With an Ignored horizontal policy the layout disregards the text's natural width, so a long
    // exercise name takes the space that is left and cannot widen the row.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

// Prefers the detail carried by the failed reply. A missing detail and an empty one both fall back
// to the generic message, so the toast is not left blank.
QString importErrorText(std::exception_ptr error) {
    if (const std::optional<QString> detail = replyDetailOf(error); detail && !detail->isEmpty()) return *detail;
    return AppLang::t(QStringLiteral("Impossibile salvare"));
}

}  // namespace

QCoro::Task<bool> showPlanImportSheet(QWidget* context, core::ProviderContainer& container, PlanImportArgs args) {
    if (!context) co_return false;
    // The builder keeps this pointer and the sheet keeps a reference, so the container has to
    // outlive the sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, args](const DialogRoute<bool>& route) -> QWidget* {
        return new PlanImportSheet(*c, args, [route](bool saved) {
            if (saved)
                route.pop(true);
            else
                route.dismiss();
        });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.desktopMaxWidth = 560;
    options.extent = SheetExtent{0.85, 0.5, 0.85};
    const QColor background = ClientColors::surface();
    const std::optional<bool> saved = co_await showAppBottomSheet<bool>(context, build, background, options);
    // A route that ends without a value counts as not saved, so the caller gets a plain true or
    // false.
    co_return saved.value_or(false);
}

PlanImportSheet::PlanImportSheet(core::ProviderContainer& container, PlanImportArgs args, std::function<void(bool)> onClose,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_args(std::move(args)), m_onClose(std::move(onClose)),
      m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("planImportSheet"));
    // Only the exact type "split" selects the split layout; any other value is handled as a
    // workout. The flag also decides the JSON keys read, the accent colour, the labels and the
    // providers refreshed after a save.
    m_split = m_args.type == QLatin1String("split");
    const QColor kind = importKindColor(m_split);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(18), px(8), px(18), px(16));
    column->setSpacing(px(10));
    column->addWidget(chat_sheet::sheetHandle(), 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout();
    header->setSpacing(px(14));
    // An editable sheet gets the cover picker. A read-only one gets an empty holder of the same 76
    // side, which rebuildBody() finds by object name and fills, so m_coverPicker has to be
    // null-checked elsewhere.
    if (m_args.canSave) {
        PlanCoverPicker::Options cover;
        cover.fallbackIcon = m_split ? AppIcons::calendar : AppIcons::workout;
        cover.accent = kind;
        cover.service = m_container.read(clientServiceProvider);
        cover.side = 76;
        cover.onChanged = [this](std::optional<QString> url) { setCover(url); };
        m_coverPicker = new PlanCoverPicker(cover);
        m_coverPicker->setObjectName(QStringLiteral("planImportCover"));
        header->addWidget(m_coverPicker, 0, Qt::AlignTop);
    } else {
        auto* holder = new QWidget();
        holder->setObjectName(QStringLiteral("planImportFixedCover"));
        holder->setFixedSize(px(76), px(76));
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        header->addWidget(holder, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(6));
    auto* label = ui::text(m_split ? QStringLiteral("SPLIT") : QStringLiteral("WORKOUT"), ui::TextStyle::of(11.5, 800, kind));
    label->setObjectName(QStringLiteral("planImportKind"));
    texts->addWidget(label);
    m_name = formField(AppLang::t(QStringLiteral("Nome")), m_args.seedName.value_or(QString()));
    m_name->setObjectName(QStringLiteral("planImportName"));
    m_name->setEnabled(m_args.canSave);
    // textEdited fires for typing but not for setText(), so the name filled in by apply() does not
    // count as the user's own edit.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameEdited = true; });
    texts->addWidget(m_name);
    texts->addStretch(1);
    header->addLayout(texts, 1);
    column->addLayout(header);
    auto* divider = new QFrame();
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::border().name(QColor::HexArgb)));
    column->addWidget(divider);

    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("planImportScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(px(8));
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);

    if (m_args.canSave) {
        auto* footer = new QBoxLayout(QBoxLayout::LeftToRight);
        m_footer = footer;
        footer->setSpacing(px(10));
        footer->addStretch(1);
        // The save-and-edit button exists only when the caller supplied a callback to continue
        // with, which is why the footer code null-checks both buttons.
        if (m_args.onSavedGoEdit) {
            m_saveEdit = new AppActionButton(AppLang::t(QStringLiteral("Salva e modifica")), [this] { platform::runDetached(save(true)); });
            m_saveEdit->setObjectName(QStringLiteral("planImportSaveEdit"));
            m_saveEdit->setIcon(NavIcons::pencil);
            footer->addWidget(m_saveEdit);
        }
        m_save = new AppActionButton(AppLang::t(m_split ? QStringLiteral("Salva nei miei programmi")
                                                        : QStringLiteral("Salva nei miei allenamenti")),
                                     [this] { platform::runDetached(save(false)); }, AppActionVariant::primary);
        m_save->setObjectName(QStringLiteral("planImportSave"));
        m_save->setIcon(CommunityIcons::archiveAdd);
        footer->addWidget(m_save);
        column->addLayout(footer);
    }

    // A seed is shown at once, without a spinner. If there is also an id to fetch by, the answer
    // later replaces the seed through the same apply() call.
    if (m_args.seedDetail) {
        apply(*m_args.seedDetail);
        m_loading = false;
    }
    const bool fetches = (m_args.postId && !m_args.postId->isEmpty()) || (m_args.messageId && !m_args.messageId->isEmpty());
    // With neither a seed nor a non-empty id there is nothing to wait for, so the sheet goes
    // straight to its unavailable text.
    if (!fetches && !m_args.seedDetail) {
        m_loading = false;
        m_unavailable = true;
    }
    rebuildBody();
    refreshFooter();
    // Started last because fetch() ends in apply(), rebuildBody() and refreshFooter(), which use
    // the name field, body layout and buttons created above.
    if (fetches) platform::runDetached(fetch());
}

// Coroutines hold their own reference to this flag, so it stays readable after the widget is gone
// and tells them not to touch any member.
PlanImportSheet::~PlanImportSheet() { *m_alive = false; }

// Asks for a fixed preferred width whatever the content, while the height still follows the
// layout.
QSize PlanImportSheet::sizeHint() const { return {px(520), QWidget::sizeHint().height()}; }

void PlanImportSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitFooter();
}

// Chooses between a row and a column by comparing the buttons' combined hint width with the width
// inside the sheet's margins. For example, hints of 200 and 150 with spacing 10 need 360; a sheet
// 380 wide with margins of 18 on each side offers 344, so they stack, while one 400 wide offers
// 364 and keeps them side by side. It runs on each resize and after label changes, since both
// alter the result.
void PlanImportSheet::fitFooter() {
    if (!m_footer) return;
    // Side by side at the end while they fit; narrower (the chat side panel), one under the other, full width.
    int wanted = 0;
    int buttons = 0;
    for (AppActionButton* b : {m_saveEdit, m_save})
        if (b) {
            wanted += b->sizeHint().width();
            ++buttons;
        }
    wanted += (buttons - 1) * m_footer->spacing();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const bool stacked = wanted > width() - margins.left() - margins.right();
    // Stops when the direction already matches, so ordinary resizes do not invalidate the layout
    // again.
    if (stacked == (m_footer->direction() == QBoxLayout::TopToBottom)) return;
    m_footer->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The stretch that pushes the buttons to the end only side by side.
    if (QLayoutItem* first = m_footer->itemAt(0); first && first->spacerItem())
        first->spacerItem()->changeSize(0, 0, stacked ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Changing a spacer item's size does not notify its layout, so the cached geometry has to be
    // dropped by hand.
    m_footer->invalidate();
}

// Takes in plan data from the seed or the fetch, and may run twice. The name is filled only if the
// field is blank and the user has not typed, so seedName and a title from the seed both survive
// the fetch, and a name the user deliberately cleared stays cleared. The cover follows the latest
// data until the user picks one, so an answer without image_url also removes the seed's cover.
void PlanImportSheet::apply(const QJsonObject& detail) {
    m_detail = detail;
    if (!m_nameEdited && m_name->text().trimmed().isEmpty()) {
        // Splits carry their title under "name", workouts under "title".
        const QString n = importText(detail, m_split ? "name" : "title").trimmed();
        if (!n.isEmpty()) m_name->setText(n);
    }
    if (!m_coverChosen) {
        const QString url = importText(detail, "image_url").trimmed();
        m_cover = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
        if (m_coverPicker) m_coverPicker->setImageUrl(m_cover);
    }
}

// Called when the user changes the cover. Marking the choice first makes later apply() calls leave
// it alone, even when the choice was to have no cover. A missing URL and an empty one are both
// stored as nullopt.
void PlanImportSheet::setCover(std::optional<QString> url) {
    m_coverChosen = true;
    m_cover = url && !url->isEmpty() ? url : std::nullopt;
    if (m_coverPicker) m_coverPicker->setImageUrl(m_cover);
}

QCoro::Task<void> PlanImportSheet::fetch() {
    // Copied before the first co_await, because the widget, and m_alive with it, may be destroyed
    // while the request is pending.
    const std::shared_ptr<bool> alive = m_alive;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const std::optional<QString> postId = m_args.postId && !m_args.postId->isEmpty() ? m_args.postId : std::nullopt;
    // May be dereferenced below without a check: the constructor starts the fetch only if one of
    // the ids is non-empty, and this one is used only when the post id is not.
    const std::optional<QString> messageId = m_args.messageId;
    // Read before the request goes out, so the stored plan carries the time it was asked for and
    // not the time the reply came.
    const qint64 startedAt = m_container.clock().nowMs();
    std::optional<QJsonObject> answer;
    try {
        if (postId)
            answer = co_await service->getCommunityAttachmentPreview(*postId);
        else
            answer = co_await service->getChatAttachmentPreview(*messageId);
    } catch (...) {
    }
    // Runs before the alive check on purpose: it uses only locals, so the plan is stored for the
    // message even if the sheet was closed meanwhile. A post preview is stored too when a message
    // id came with it.
    if (answer && messageId && !messageId->isEmpty()) chat_cards::storePlan(*messageId, *answer, startedAt);
    if (!*alive) co_return;
    m_loading = false;
    if (answer) {
        apply(*answer);
        m_unavailable = false;
    } else if (!m_detail) {
        m_unavailable = true;
    }
    rebuildBody();
    refreshFooter();
}

void PlanImportSheet::refreshFooter() {
    // Saving needs loaded content and no save already running, so both buttons stay disabled
    // during the first load and throughout a save.
    const bool ready = m_detail.has_value() && !m_saving;
    if (m_save) {
        m_save->setEnabledOverride(ready);
        // m_goEdit records which button started the save, so only that one shows the progress text
        // while the other keeps its label.
        m_save->setLabel(m_saving && !m_goEdit ? AppLang::t(QStringLiteral("Salvataggio…"))
                                               : AppLang::t(m_split ? QStringLiteral("Salva nei miei programmi")
                                                                    : QStringLiteral("Salva nei miei allenamenti")));
    }
    if (m_saveEdit) {
        m_saveEdit->setEnabledOverride(ready);
        m_saveEdit->setLabel(m_saving && m_goEdit ? AppLang::t(QStringLiteral("Salvataggio…"))
                                                  : AppLang::t(QStringLiteral("Salva e modifica")));
    }
    // The new labels may be wider or narrower, which can change whether the buttons fit side by
    // side.
    fitFooter();
}

QWidget* PlanImportSheet::exerciseTile(const QJsonObject& exercise, int number) {
    const QColor kind = importKindColor(m_split);
    auto* tile = new ChatTapBox();
    tile->setObjectName(QStringLiteral("planImportExercise"));
    tile->setFill(ClientColors::fg(0.04), 12);
    tile->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(px(10), px(8), px(12), px(8));
    row->setSpacing(px(10));
    auto* badge = new ChatTapBox();
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setFixedSize(px(28), px(28));
    badge->setFill(colors::withAlpha(kind, 0.15), 14);
    auto* bl = new QHBoxLayout(badge);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new ChatPlainText(QString::number(number), chat_look::font(12, 700), kind, px(28)), 0, Qt::AlignCenter);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QString name = importText(exercise, "name");
    if (name.isEmpty()) name = AppLang::t(QStringLiteral("Esercizio"));
    auto* title = importLine(name, chat_look::font(14, 600), ClientColors::textPrimary());
    title->setObjectName(QStringLiteral("planImportExerciseName"));
    texts->addWidget(title);
    const QString summary = shared_cards::exerciseSummary(exercise);
    if (!summary.isEmpty()) {
        auto* line = importLine(summary, chat_look::font(12), ClientColors::textSecondary());
        line->setObjectName(QStringLiteral("planImportExerciseSummary"));
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    const bool video = !exerciseVideoUrlFrom(exercise).isEmpty();
    row->addWidget(new ChatIcon(video ? QStringLiteral("play-circle-fill") : QStringLiteral("chevron-right"), 18,
                                video ? kind : ClientColors::textTertiary()),
                   0, Qt::AlignVCenter);
    // The tap handler outlives this call, so it needs its own copy and not the reference
    // parameter.
    const QJsonObject copy = exercise;
    tile->setOnTap([this, copy, kind] {
        if (m_saving) return;
        ExerciseDetailDialogOptions options;
        options.accent = kind;
        // The values are passed as parameters and not captured, because the coroutine frame keeps
        // its parameters while the temporary lambda object, captures included, is gone after the
        // first suspension. The QPointer becomes null if the sheet is destroyed.
        platform::runDetached([](QPointer<PlanImportSheet> self, QJsonObject e, ExerciseDetailDialogOptions o) -> QCoro::Task<void> {
            if (!self) co_return;
            co_await showExerciseDetailDialog(self, e, o);
        }(QPointer<PlanImportSheet>(this), copy, options));
    });
    return tile;
}

QWidget* PlanImportSheet::dayTile(const QJsonObject& day) {
    // The shown label prefers day_label, while the expansion key prefers day_name; each falls back
    // to the other. With day_label "Lun" and day_name "monday" the row reads "Lun" and is tracked
    // as "monday"; with only day_label, "Lun" serves for both. A day opens on its own only if its
    // key is unique within the split.
    QString label = importText(day, "day_label");
    if (label.isEmpty()) label = importText(day, "day_name");
    QString key = importText(day, "day_name");
    if (key.isEmpty()) key = label;
    // Only a JSON boolean true marks a rest day; a missing field, 1 or "true" leaves it a training
    // day.
    const bool rest = day.value(QLatin1String("is_rest")) == QJsonValue(true);
    // The list is flattened first, so the count shown and the numbering of the tiles refer to the
    // same entries.
    const QJsonArray exercises = shared_cards::flattenPlanExercises(day.value(QLatin1String("exercises")).toArray());
    // Rest days and days without exercises get no chevron and no tap handler, and a key left in
    // m_expanded cannot open them.
    const bool expandable = !rest && !exercises.isEmpty();
    const bool open = expandable && m_expanded.contains(key);
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("planImportDay"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    auto* head = new ChatTapBox();
    head->setObjectName(QStringLiteral("planImportDayRow"));
    head->setFill(ClientColors::fg(0.04), 12);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(px(12), px(10), px(12), px(10));
    row->setSpacing(px(10));
    auto* dayLabel = importLine(label, chat_look::font(14, 700), ClientColors::textPrimary());
    // Its own column: an ignored width would leave it no room and the workout over it.
    dayLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dayLabel->setFixedWidth(px(96));
    row->addWidget(dayLabel, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    if (rest) {
        texts->addWidget(importLine(AppLang::t(QStringLiteral("Riposo")), chat_look::font(13.5), ClientColors::textSecondary()));
    } else {
        QString title = importText(day, "workout_title");
        if (title.isEmpty()) title = QStringLiteral("Workout");
        texts->addWidget(importLine(title, chat_look::font(13.5, 600), ClientColors::textPrimary()));
        if (!exercises.isEmpty())
            texts->addWidget(importLine(QString::number(exercises.size()) + QStringLiteral(" esercizi"), chat_look::font(12),
                                        ClientColors::textSecondary()));
    }
    row->addLayout(texts, 1);
    if (expandable) {
        row->addWidget(new ChatIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), 15, ClientColors::textSecondary()),
                       0, Qt::AlignVCenter);
        head->setCursor(Qt::PointingHandCursor);
        head->setOnTap([this, key] { toggleDay(key); });
    }
    col->addWidget(head);
    if (open) {
        int n = 0;
        for (const QJsonValue& v : exercises) col->addWidget(exerciseTile(v.toObject(), ++n));
    }
    return box;
}

// Flips the day's key in the set and redraws. Because the state lives in m_expanded and not in the
// widgets, open days stay open across rebuilds, including the one after a fetch.
void PlanImportSheet::toggleDay(const QString& key) {
    if (m_expanded.contains(key))
        m_expanded.remove(key);
    else
        m_expanded.insert(key);
    rebuildBody();
}

// Discards the body and recreates it from the current state. The spinner and the unavailable text
// each require that there is no detail, so existing content wins over both. It must run again
// after any change to m_detail, m_cover in a read-only view, m_loading, m_unavailable or
// m_expanded.
void PlanImportSheet::rebuildBody() {
    ui::clear(m_body);
    const QColor kind = importKindColor(m_split);
    if (m_loading && !m_detail) {
        m_body->addSpacing(px(40));
        m_body->addWidget(new KitSpinner(26, kind, 2.4), 0, Qt::AlignHCenter);
        m_body->addStretch(1);
        return;
    }
    if (m_unavailable && !m_detail) {
        auto* none = ui::text(AppLang::t(m_split ? QStringLiteral("Split non più disponibile") : QStringLiteral("Workout non più disponibile")),
                              ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        none->setObjectName(QStringLiteral("planImportUnavailable"));
        none->setAlignment(Qt::AlignHCenter);
        m_body->addSpacing(px(40));
        m_body->addWidget(none);
        m_body->addStretch(1);
        return;
    }
    const QJsonObject detail = m_detail.value_or(QJsonObject());
    if (!m_args.canSave) {
        // The fixed cover of a read-only view.
        if (auto* holder = findChild<QWidget*>(QStringLiteral("planImportFixedCover"))) {
            // The holder outlives each rebuild, so its old picture or icon is removed first;
            // otherwise covers would pile up in its layout.
            ui::clear(holder->layout());
            const QString url = chat_texts::mediaUrl(QJsonValue(m_cover.value_or(QString())));
            holder->layout()->addWidget(url.isEmpty() ? [&] {
                auto* chip = new ChatTapBox();
                chip->setFixedSize(px(76), px(76));
                chip->setFill(colors::withAlpha(kind, 0.15), 16);
                auto* l = new QHBoxLayout(chip);
                l->setContentsMargins(0, 0, 0, 0);
                l->addWidget(new ChatIcon(importKindIcon(m_split), 34, kind), 0, Qt::AlignCenter);
                // The cast gives this branch the plain QWidget pointer type, so the conditional
                // does not have to reconcile two different widget classes.
                return static_cast<QWidget*>(chip);
            }()
                                                      : chatCoverPicture(url, QSize(76, 76), 16, colors::withAlpha(kind, 0.15)));
        }
    }
    if (m_split) {
        int days = 0;
        for (const QJsonValue& v : detail.value(QLatin1String("days")).toArray()) {
            // Entries that are not objects are skipped without being counted, so a list holding
            // nothing else still shows the empty message.
            if (!v.isObject()) continue;
            m_body->addWidget(dayTile(v.toObject()));
            ++days;
        }
        if (days == 0) {
            auto* none = ui::text(AppLang::t(QStringLiteral("Nessun giorno programmato")), ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("planImportEmpty"));
            m_body->addWidget(none);
        }
    } else {
        const QJsonArray exercises = shared_cards::flattenPlanExercises(detail.value(QLatin1String("exercises")).toArray());
        auto* chips = new QHBoxLayout();
        chips->setSpacing(px(6));
        const QString difficulty = importText(detail, "difficulty").trimmed();
        if (!difficulty.isEmpty()) chips->addWidget(importChip(difficulty, kind));
        const QString duration = shared_cards::durationChip(detail.value(QLatin1String("duration")));
        if (!duration.isEmpty()) chips->addWidget(importChip(duration, kind));
        // The count chip is added even at zero, whereas difficulty and duration appear only when
        // they have text.
        chips->addWidget(importChip(QString::number(exercises.size()) + QStringLiteral(" esercizi"), kind));
        chips->addStretch(1);
        m_body->addLayout(chips);
        int n = 0;
        for (const QJsonValue& v : exercises) m_body->addWidget(exerciseTile(v.toObject(), ++n));
        if (exercises.isEmpty()) {
            auto* none = ui::text(AppLang::t(QStringLiteral("Nessun esercizio")), ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("planImportEmpty"));
            m_body->addWidget(none);
        }
    }
    // The trailing stretch takes up spare height, so a short list stays at the top of the scroll
    // area.
    m_body->addStretch(1);
}

// Saves the plan, then either closes the sheet or restores it with an error toast. Repeated taps
// end at the m_saving check. That flag is set before the first co_await and is not cleared on
// success, so a finished save cannot be started again from the same sheet.
QCoro::Task<void> PlanImportSheet::save(bool goEdit) {
    if (m_saving || !m_detail || !m_args.canSave) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const QString typed = m_name->text().trimmed();
    // A blank name is sent as no value, while the cover below is always sent, with an empty string
    // standing for no cover. The service call can therefore tell a cover that was removed from one
    // that was not given.
    const std::optional<QString> name = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    const std::optional<QString> cover = std::optional<QString>(m_cover.value_or(QString()));
    m_saving = true;
    m_goEdit = goEdit;
    chat_sheet::holdWhileSaving(this, true);
    refreshFooter();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // From here to the end of the request everything needed afterwards is held in locals, since
    // the members may no longer exist when the reply arrives.
    core::ProviderContainer* container = &m_container;
    const bool split = m_split;
    const std::optional<QString> postId = m_args.postId && !m_args.postId->isEmpty() ? m_args.postId : std::nullopt;
    const QString messageId = m_args.messageId.value_or(QString());
    std::function<void(const QJsonObject&)> onGoEdit = m_args.onSavedGoEdit;
    std::function<void(bool)> onClose = m_onClose;
    std::optional<QJsonObject> answer;
    std::exception_ptr failure;
    try {
        if (postId)
            answer = co_await service->savePostToMyPlans(*postId, cover, name, true);
        else
            answer = co_await service->saveChatAttachment(messageId, cover, name);
    } catch (...) {
        // Kept for later because co_await is not allowed inside a handler and the clean-up below
        // is shared; the toast text is drawn from it.
        failure = std::current_exception();
    }
    if (answer) {
        // The plan now exists on the server whether or not the sheet is still open, so the cached
        // lists are invalidated before any alive check. The split list is refreshed only for a
        // split.
        container->invalidate(clientWorkoutsProvider);
        container->invalidate(trainerWorkoutsProvider);
        if (split) container->invalidate(trainerSplitsProvider);
        // Releases the hold before closing. The flag is tested again on the next line because it
        // is the only valid guard for anything that belongs to the sheet.
        if (*alive) chat_sheet::holdWhileSaving(this, false);
        if (*alive && onClose) onClose(true);
        // Runs after the close and does not depend on the sheet being alive, which is why it uses
        // the local copy of the callback and the saved answer.
        if (goEdit && onGoEdit) onGoEdit(*answer);
        co_return;
    }
    if (!*alive) co_return;
    // On failure the sheet stays open with the typed name and chosen cover intact. The flags are
    // reset before refreshFooter(), which reads them to enable the buttons and restore their
    // labels for another try.
    m_saving = false;
    m_goEdit = false;
    chat_sheet::holdWhileSaving(this, false);
    refreshFooter();
    ToastOptions toast;
    toast.isError = true;
    showAppToast(this, importErrorText(failure), toast);
}
