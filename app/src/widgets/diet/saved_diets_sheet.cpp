/*
 * Shows the saved diet plans as a sheet of cards filtered by a row of folder chips, with a second,
 * smaller sheet that stores the current diet as a new plan. The list widget starts two independent
 * requests on opening, one for plans and one for folders, and redraws its rows from the stored
 * replies. Chips change the filter locally, while creating, renaming or deleting a folder goes to
 * the backend first and then reads the folders again. Work that waits on a dialog or a reply holds
 * its own copy of a shared alive flag and checks it before touching the widget again.
 */
#include "widgets/diet/saved_diets_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "models/meal_plan.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/diet/saved_diet_detail_sheet.h"
#include "widgets/focus_ring.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/library/plan_cover_picker.h"
#include "widgets/app_switch.h"
#include "widgets/home_motion.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Both sides of an id comparison go through json::textOf, here and for diet_ids in shownPlans, so
// they are compared in the same form. A missing or null id becomes an empty string.
QString savedIdOf(const QJsonObject& o) {
    const QJsonValue id = o.value(QLatin1String("id"));
    if (id.isUndefined() || id.isNull()) return {};
    return json::textOf(id);
}

class SavedGrabber : public QWidget {
public:
    SavedGrabber() {
        setObjectName(QStringLiteral("savedDietsGrabber"));
        setFixedHeight(px(4));
        // Presses on the bar pass through to the widget behind it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.24));
        p.drawRoundedRect(QRectF((width() - pxF(36)) / 2.0, 0, pxF(36), pxF(4)), pxF(2), pxF(2));
    }
};

// A folder chip: a tap (or Enter, Space, a screen reader's press) selects;
// a long press, a right click or the menu key opens its menu. "Tutte" and the
// folders are one choice of several, told as radio buttons, checked while
// chosen; the chip that makes a folder ("Cartella", no choice) as a button.
class FolderChip : public KitPressable {
public:
    // Three states for selected: true or false makes the chip one of the choices, none makes it a
    // plain button. An empty onMenu means the hold timer is never started, so a long press is then
    // an ordinary tap.
    FolderChip(QString label, std::optional<bool> selected, std::function<void()> onTap, std::function<void()> onMenu,
               std::optional<AppGlyph> icon = std::nullopt)
        : m_label(std::move(label)), m_selected(selected), m_icon(icon), m_onMenu(std::move(onMenu)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(m_label);
        setOnPressed(std::move(onTap));
        m_hold = new QTimer(this);
        m_hold->setSingleShot(true);
        m_hold->setInterval(500);
        // Fires after 500 ms with the button still down. The flag is set before the menu opens, so
        // the release that follows already knows the press was used up.
        connect(m_hold, &QTimer::timeout, this, [this] {
            m_held = true;
            if (m_onMenu) m_onMenu();
        });
    }
    QString label() const { return m_label; }
    bool isSelected() const { return m_selected.value_or(false); }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font());
        const double icon = m_icon ? pxF(20) : 0;
        // Must agree with paintEvent: 26 is the 13 of padding on each side, and 20 is the 16 glyph
        // plus a gap of 4. With px at one to one, a 50.3 wide label with an icon gives ceil(70.3)
        // + 26 = 97; painting then leaves 97 - 33 - 13 = 51 for the text. Rounding down could clip
        // the last letter.
        return QSize(int(std::ceil(fm.horizontalAdvance(m_label) + icon)) + px(26), px(34));
    }
    QAccessible::Role accessibleRole() const override { return m_selected ? QAccessible::RadioButton : QAccessible::Button; }
    QString accessibleLabel() const override { return m_label; }
    std::optional<bool> accessibleChecked() const override { return m_selected; }

protected:
    // Hides QWidget::font(), so sizeHint measures with the same font that paintEvent draws with.
    // Using the widget's own font in one of them would make the label too wide or too narrow for
    // its chip.
    QFont font() const { return ui::TextStyle::of(13, 700).font(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset keeps the 1 pixel outline inside the widget instead of cutting it
        // in half at the edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (isSelected()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
        } else {
            p.setPen(QPen(ClientColors::fg(0.12), 1));
            p.setBrush(ClientColors::fg(0.04));
        }
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QColor ink = isSelected() ? onAccentOf(AppColors::primary()) : ClientColors::textPrimary();
        double x = pxF(13);
        if (m_icon) {
            paintGlyph(p, QRectF(x, (height() - pxF(16)) / 2, pxF(16), pxF(16)), *m_icon, ink);
            x += pxF(20);
        }
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRectF(x, 0, width() - x - pxF(13), height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Other buttons neither select nor start the hold; a right click reaches the menu through
        // contextMenuEvent.
        if (e->button() != Qt::LeftButton) return;
        // Cleared on each left press, so a long press whose release never arrived here cannot
        // swallow the next tap.
        m_held = false;
        if (m_onMenu) m_hold->start();
        KitPressable::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // A release before 500 ms cancels the hold; otherwise the menu would open after the tap
        // had already selected the chip.
        m_hold->stop();
        if (m_held) {
            // The long press opened the menu: the release selects nothing.
            m_held = false;
            // The base release handler is skipped on this path, so the pressed state is reset by
            // hand.
            m_down = false;
            e->accept();
            return;
        }
        KitPressable::mouseReleaseEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (m_onMenu) {
            m_onMenu();
            e->accept();
        }
    }

private:
    QString m_label;
    // Also handed out as it is by accessibleChecked, so a chip without a choice reports no checked
    // state at all, rather than unchecked.
    std::optional<bool> m_selected;  // none: not a choice
    std::optional<AppGlyph> m_icon;
    std::function<void()> m_onMenu;
    QTimer* m_hold;
    bool m_held = false;
};

// The document tile shown without a cover.
class SavedCoverTile : public QWidget {
public:
    // The tile lies inside a pressable card, so presses must fall through to it.
    SavedCoverTile() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(AppColors::primary(), ClientColors::isLight() ? 0.12 : 0.18));
        p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
        const double s = pxF(22);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::document, AppColors::primary());
    }
};

class SavedPlanCard : public KitPressable {
public:
    // Reads the plan once while building and keeps no copy of it: a changed plan needs a new card,
    // which rebuildList makes.
    SavedPlanCard(const QJsonObject& plan, std::function<void()> onTap) {
        setOnPressed(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("savedDietCard-") + savedIdOf(plan));
        NetImageOptions o;
        const QJsonValue url = plan.value(QLatin1String("image_url"));
        // An empty address counts as no cover, so the options stay without a url.
        if (url.isString() && !url.toString().isEmpty()) o.url = url.toString();
        o.size = NetImageSize::avatarMd;
        o.width = px(52);
        o.height = px(52);
        o.radius = px(12);
        // Two tiles are made because a widget can have only one parent and so cannot fill both
        // slots.
        auto* cover = new NetImage(o, nullptr, new SavedCoverTile(), new SavedCoverTile());
        cover->setFixedSize(px(52), px(52));
        const QJsonValue name = plan.value(QLatin1String("name"));
        // The fallback covers a name that is missing or not a string; an empty string is shown as
        // it is.
        auto* title = ui::text(name.isString() ? name.toString() : QStringLiteral("Piano dieta"),
                               ui::TextStyle::of(14.5, 800, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("savedDietName"));
        auto* line = ui::text(SavedDietsList::cardLine(plan), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        line->setObjectName(QStringLiteral("savedDietLine"));
        auto* texts = ui::vbox({title, ui::gap(2), line});
        const QJsonValue source = plan.value(QLatin1String("source_name"));
        // The origin line is added only when there is a source, so other cards have no blank third
        // row.
        if (source.isString() && !source.toString().isEmpty()) {
            auto* from = ui::text(QStringLiteral("da ") + source.toString(), ui::TextStyle::of(12, 500, ClientColors::textTertiary()));
            from->setObjectName(QStringLiteral("savedDietSource"));
            ui::add(texts, {ui::gap(2), from});
        }
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(12), px(10), px(12), px(10));
        row->setSpacing(0);
        row->addWidget(cover);
        row->addSpacing(px(12));
        row->addLayout(texts, 1);
        row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 18, ClientColors::textTertiary()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ClientColors::fg(0.08), 1));
        p.setBrush(ClientColors::fg(isHovered() ? 0.05 : 0.025));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(16), pxF(16));
    }
};

// Returned without a parent; the layout it is added to gives it one, and with it an owner.
QWidget* savedEmptyState() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("savedDietsEmpty"));
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(px(24), px(36), px(24), px(36));
    column->addWidget(new AppGlyphIcon(AppIcons::document, 40, ClientColors::textTertiary()), 0, Qt::AlignHCenter);
    column->addSpacing(px(12));
    auto* title = ui::text(AppLang::t(QStringLiteral("Nessun piano salvato")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(px(6));
    auto* body = ui::text(AppLang::t(QStringLiteral("Salva la tua dieta attuale, o importa una dieta condivisa in chat, per costruire la tua collezione.")),
                          ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    return w;
}

}  // namespace

QWidget* savedDietsGrabber() { return new SavedGrabber(); }

// --- the list ------------------------------------------------------------------------

QCoro::Task<void> showSavedDietsSheet(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    // The builder captures this pointer, and the list then keeps a reference to the container, so
    // the container must outlive the open sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) {
        return new SavedDietsList(*c);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.85, 0.5, 0.95};
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 620;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

QSize SavedDietsList::sizeHint() const { return QSize(px(560), px(2000)); }

SavedDietsList::SavedDietsList(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(container.read(clientServiceProvider)),
      m_alive(std::make_shared<bool>(true)) {
    // The rest of the constructor depends on order: m_chips and m_list must exist before the
    // rebuild calls at the end, and those put something on screen before either request has
    // answered.
    setObjectName(QStringLiteral("savedDietsList"));
    setMinimumHeight(px(420));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(16));
    column->setSpacing(0);
    column->addWidget(savedDietsGrabber());
    column->addSpacing(px(14));
    auto* title = ui::text(QStringLiteral("I miei piani dieta"), ui::TextStyle::of(20, 900, ClientColors::textPrimary()));
    auto* close = new AppCloseButton([this] { OverlayRoute::pop(this); });
    close->setObjectName(QStringLiteral("savedDietsClose"));
    auto* head = new QHBoxLayout();
    head->addWidget(title, 1);
    head->addWidget(close);
    column->addLayout(head);
    column->addSpacing(px(14));

    auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva la dieta attuale come piano")), [this] { saveCurrent(); });
    save->setIcon(AppIcons::document);
    save->setObjectName(QStringLiteral("savedDietsSaveCurrent"));
    column->addWidget(save);
    column->addSpacing(px(14));

    auto* chipsHolder = new QWidget();
    m_chips = new QHBoxLayout(chipsHolder);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(px(8));
    auto* chipsScroll = new QScrollArea();
    chipsScroll->setObjectName(QStringLiteral("savedDietsChips"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    // Lets the holder grow to the row's full width, so the stretch after the last chip pushes the
    // chips to the left. A longer row scrolls, with no bar shown.
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setFixedHeight(px(38));
    chipsScroll->setWidget(chipsHolder);
    ui::clearScrollArea(chipsScroll);
    column->addWidget(chipsScroll);
    column->addSpacing(px(12));

    auto* listHolder = new QWidget();
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(px(8));
    auto* listScroll = new QScrollArea();
    listScroll->setObjectName(QStringLiteral("savedDietsScroll"));
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setWidget(listHolder);
    ui::clearScrollArea(listScroll);
    column->addWidget(listScroll, 1);

    rebuildChips();
    rebuildList();
    // The two loads run side by side and may finish in either order. Each redraws the list, since
    // the cards depend on the plans and, with a folder selected, on the folders too.
    platform::runDetached(reload());
    platform::runDetached(loadFolders());
}

// The flag itself outlives the widget: each waiting coroutine holds a shared copy, so it can still
// read false after the members are gone.
SavedDietsList::~SavedDietsList() { *m_alive = false; }

// Calories of 1849.6 with 7 days and 1 meal give "1850 kcal · 7 giorni · 1 alimento". Only exactly
// 1 takes the singular, so zero reads "0 giorni". Calories that are missing or not a JSON number
// count as 0.
QString SavedDietsList::cardLine(const QJsonObject& plan) {
    const double calories = plan.value(QLatin1String("calories")).toDouble();
    const qint64 kcal = std::isfinite(calories) ? json::clampToInt64(std::round(calories)) : 0;
    const int days = meal_plan::amountOf(plan, QLatin1String("day_count"));
    const int foods = meal_plan::amountOf(plan, QLatin1String("meal_count"));
    return QString::number(kcal) + QStringLiteral(" kcal · ") + QString::number(days) +
           (days == 1 ? QStringLiteral(" giorno") : QStringLiteral(" giorni")) + QStringLiteral(" · ") +
           QString::number(foods) + (foods == 1 ? QStringLiteral(" alimento") : QStringLiteral(" alimenti"));
}

// Without a selection this is the whole collection. Otherwise the order of m_plans is kept, not
// that of the folder: diet_ids 3, 9 over plans 9, 5, 3 shows 9, 3. Ids with no matching plan are
// ignored, and a selected id that matches no folder gives an empty list.
QList<QJsonObject> SavedDietsList::shownPlans() const {
    if (!m_selected) return m_plans;
    QSet<QString> ids;
    for (const QJsonObject& f : m_folders) {
        if (savedIdOf(f) != *m_selected) continue;
        for (const QJsonValue& v : f.value(QLatin1String("diet_ids")).toArray()) ids.insert(json::textOf(v));
    }
    QList<QJsonObject> out;
    for (const QJsonObject& p : m_plans)
        if (ids.contains(savedIdOf(p))) out.append(p);
    return out;
}

QWidget* SavedDietsList::folderChip(const QString& folderId) const {
    // The chip in the row now: those of an earlier row stay children until they are deleted.
    const QString name = QStringLiteral("savedDietsChip-") + folderId;
    for (int i = 0; i < m_chips->count(); ++i) {
        QWidget* chip = m_chips->itemAt(i)->widget();
        // The closing stretch is a layout item without a widget, hence the null check.
        if (chip && chip->objectName() == name) return chip;
    }
    return nullptr;
}

// Filters what is already loaded, with no request. It is called from a chip's own tap, and
// rebuildChips clears that very chip, so it relies on ui::clear putting off the deletion until the
// tap handler has returned.
void SavedDietsList::selectFolder(std::optional<QString> folderId) {
    m_selected = std::move(folderId);
    rebuildChips();
    rebuildList();
}

// The focused chip's object name has to be read before the row is cleared; it is what links the
// old chip to its replacement.
void SavedDietsList::rebuildChips() {
    // A chip chosen from the keyboard keeps the focus (and its ring) on its new self.
    QString focused;
    for (int i = 0; i < m_chips->count(); ++i)
        if (QWidget* chip = m_chips->itemAt(i)->widget(); chip && focus_ring::visible(chip)) focused = chip->objectName();
    ui::clear(m_chips);
    // "Tutte" is checked exactly when no folder is selected, and its empty menu callback means it
    // cannot be renamed or deleted.
    auto* all = new FolderChip(AppLang::t(QStringLiteral("Tutte")), !m_selected, [this] { selectFolder(std::nullopt); }, {});
    all->setObjectName(QStringLiteral("savedDietsChip-"));
    m_chips->addWidget(all);
    for (const QJsonObject& f : m_folders) {
        const QString id = savedIdOf(f);
        const QString name = f.value(QLatin1String("name")).toString();
        // Counts the entries the backend lists for the folder, not the cards shown, so the number
        // is right even before the plans have arrived.
        const qsizetype count = f.value(QLatin1String("diet_ids")).toArray().size();
        auto* chip = new FolderChip(name + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'),
                                    m_selected && *m_selected == id, [this, id] { selectFolder(id); },
                                    [this, id] { folderMenu(id); });
        chip->setObjectName(QStringLiteral("savedDietsChip-") + id);
        m_chips->addWidget(chip);
    }
    // No selected value: this chip starts an action and is not one of the filter choices.
    auto* add = new FolderChip(AppLang::t(QStringLiteral("Cartella")), std::nullopt, [this] { createFolder(); }, {}, AppIcons::folder);
    add->setObjectName(QStringLiteral("savedDietsNewFolder"));
    m_chips->addWidget(add);
    m_chips->addStretch(1);
    // The Tab reason marks the focus as coming from the keyboard, which is what brings the ring
    // back. If the focused folder is gone, no name matches and the focus is not set.
    if (!focused.isEmpty())
        for (int i = 0; i < m_chips->count(); ++i)
            if (QWidget* chip = m_chips->itemAt(i)->widget(); chip && chip->objectName() == focused) chip->setFocus(Qt::TabFocusReason);
}

// Draws one of three states: the spinner, an empty message or the cards. Loading comes first, so
// during a reload the spinner replaces the cards although m_plans still holds the earlier plans.
void SavedDietsList::rebuildList() {
    ui::clear(m_list);
    if (m_loading) {
        auto* spinner = new KitSpinner(28, AppColors::primary(), 2.5);
        spinner->setObjectName(QStringLiteral("savedDietsSpinner"));
        m_list->addSpacing(px(30));
        m_list->addWidget(spinner, 0, Qt::AlignHCenter);
        m_list->addStretch(1);
        return;
    }
    const QList<QJsonObject> plans = shownPlans();
    if (plans.isEmpty()) {
        // An empty folder gets one short line, because the full empty state says that nothing is
        // saved at all, which a filter cannot tell.
        if (m_selected) {
            auto* none = ui::text(AppLang::t(QStringLiteral("Nessun piano in questa cartella.")),
                                  ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("savedDietsFolderEmpty"));
            none->setAlignment(Qt::AlignHCenter);
            m_list->addSpacing(px(30));
            m_list->addWidget(none);
        } else {
            m_list->addWidget(savedEmptyState());
        }
        m_list->addStretch(1);
        return;
    }
    for (const QJsonObject& p : plans) {
        const QString id = savedIdOf(p);
        // The card captures the id by value, since the loop variable is gone by the time it is
        // tapped.
        m_list->addWidget(new SavedPlanCard(p, [this, id] { openDetail(id); }));
    }
    m_list->addStretch(1);
}

// Each call takes a new number, and only the newest may store its reply. If a second reload starts
// before the first answers, the first holds 1, finds m_generation at 2 and leaves without clearing
// m_loading, so the spinner stays until the second is done.
QCoro::Task<void> SavedDietsList::reload() {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 generation = ++m_generation;
    m_loading = true;
    rebuildList();
    // A local copy keeps the service alive during the wait, even if the sheet closes and drops its
    // own.
    const std::shared_ptr<ClientService> service = m_service;
    QList<QJsonObject> plans;
    try {
        plans = co_await service->listSavedDiets();
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] saved plans not loaded: ") + QString::fromUtf8(e.what()));
        // After a failure the list is drawn as empty, not with the earlier plans; the error goes
        // to the log.
        plans.clear();
    }
    // The alive test must come first: m_generation belongs to the widget and cannot be read once
    // that is gone.
    if (!*alive || generation != m_generation) co_return;
    m_plans = plans;
    m_loading = false;
    rebuildList();
}

// Unlike reload, this shows no spinner and leaves the present folders and chips in place when the
// request fails.
QCoro::Task<void> SavedDietsList::loadFolders() {
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_service;
    try {
        const QList<QJsonObject> folders = co_await service->listDietFolders();
        if (!*alive) co_return;
        m_folders = folders;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] folders not loaded: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    rebuildChips();
    // The selected folder's diet_ids may have changed, so the cards are filtered again along with
    // the chips.
    rebuildList();
}

// Waits for the plans only. The folders load alongside and redraw the chips when they arrive,
// possibly after this has ended.
QCoro::Task<void> SavedDietsList::refresh() {
    const std::shared_ptr<bool> alive = m_alive;
    platform::runDetached(loadFolders());
    co_await reload();
}

QCoro::Task<std::optional<QString>> SavedDietsList::promptFolderName(QWidget* context, std::optional<QString> initial) {
    QLineEdit* field = formField(AppLang::t(QStringLiteral("Nome cartella")), initial.value_or(QString()));
    field->setObjectName(QStringLiteral("folderNameField"));
    // The dialog takes the field and may delete it while this coroutine still waits, so later uses
    // go through the guarded pointer.
    QPointer<QLineEdit> guard(field);
    // The field is not on screen yet, so the focus is asked for on the next turn of the event
    // loop. This has to be queued before the co_await, because the code after it runs once the
    // dialog has closed.
    QTimer::singleShot(0, field, [guard] {
        if (guard) guard->setFocus();
    });
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [route] { route.pop(true); }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("folderNameSave"));
        return QList<QWidget*>{cancel, save};
    };
    // Enter answers true, just as the save button does, so both take the same path below.
    QObject::connect(field, &QLineEdit::returnPressed, field, [guard] {
        if (guard) OverlayRoute::pop(guard, QVariant::fromValue(true));
    });
    const QString title = initial ? AppLang::t(QStringLiteral("Rinomina cartella")) : AppLang::t(QStringLiteral("Nuova cartella"));
    const std::optional<bool> yes = co_await showAppDialog<bool>(context, title, field, options);
    // If the field has already been deleted the text is empty, which then counts as cancelled.
    // Typing "  Estate " gives "Estate"; spaces alone give none.
    const QString text = guard ? guard->text().trimmed() : QString();
    if (!yes.value_or(false) || text.isEmpty()) co_return std::nullopt;
    co_return text;
}

QCoro::Task<void> SavedDietsList::createFolder() {
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QString> name = co_await promptFolderName(this, std::nullopt);
    // The list may have been closed while the prompt was open, so the flag is tested before
    // m_service is read.
    if (!*alive || !name) co_return;
    const std::shared_ptr<ClientService> service = m_service;
    try {
        co_await service->createDietFolder(*name);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Diet] folder not created: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Reads the folders again instead of adding a chip locally, since the new folder's id comes
    // from the backend. The plans are unaffected and are not reloaded.
    if (*alive) co_await loadFolders();
}

// The id is taken by value because the coroutine goes on after its caller has returned. Ends
// without a menu if the row has no chip for that folder.
QCoro::Task<void> SavedDietsList::folderMenu(QString folderId) {
    QWidget* chip = folderChip(folderId);
    if (!chip) co_return;
    QString name;
    for (const QJsonObject& f : m_folders)
        if (savedIdOf(f) == folderId) name = f.value(QLatin1String("name")).toString();
    // The second text of each row is the value the menu gives back, and it is compared with the
    // same words below.
    QList<AppMenuEntry> entries{ctxMenuRow(AppLang::t(QStringLiteral("Rinomina")), QStringLiteral("rename")),
                                ctxMenuRow(AppLang::t(QStringLiteral("Elimina")), QStringLiteral("delete"),
                                           {ClientColors::danger(), std::nullopt, {}})};
    const std::shared_ptr<bool> alive = m_alive;
    // The position is taken now as a plain rectangle. While the menu is open a folder reply can
    // rebuild the row, so the chip pointer is not used after this.
    const QRect at = menuBelow(chip);
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at);
    if (!*alive || !chosen) co_return;
    const std::shared_ptr<ClientService> service = m_service;
    if (chosen->toString() == QLatin1String("rename")) {
        // The present name fills the field, and passing one also gives the prompt its rename
        // title.
        const std::optional<QString> renamed = co_await promptFolderName(this, name);
        if (!*alive || !renamed) co_return;
        try {
            co_await service->updateDietFolder(folderId, *renamed);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[Diet] folder not renamed: ") + QString::fromUtf8(e.what()));
            co_return;
        }
    } else if (chosen->toString() == QLatin1String("delete")) {
        try {
            co_await service->deleteDietFolder(folderId);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[Diet] folder not deleted: ") + QString::fromUtf8(e.what()));
            co_return;
        }
        if (!*alive) co_return;
        // Done only once the backend has deleted the folder. Keeping the selection would leave the
        // filter on an id that matches no folder, and the list would look empty.
        if (m_selected && *m_selected == folderId) selectFolder(std::nullopt);
    } else {
        co_return;
    }
    // Shared by rename and delete; a cancelled or failed action has returned before this.
    if (*alive) co_await loadFolders();
}

QCoro::Task<void> SavedDietsList::saveCurrent() {
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_service;
    // Captures the service rather than this list, so the builder does not depend on the list's
    // lifetime.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [service](const DialogRoute<bool>&) {
        return new SaveCurrentDietSheet(service);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    const std::optional<bool> saved = co_await showAppBottomSheet<bool>(this, build, background, options);
    // A sheet closed without an answer counts as nothing saved, so no request is made. A new plan
    // needs the full refresh.
    if (*alive && saved.value_or(false)) co_await refresh();
}

// The id is copied into the builder; the plan itself is not handed over, so the detail sheet loads
// it by id.
QCoro::Task<void> SavedDietsList::openDetail(QString id) {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, id](const DialogRoute<bool>&) {
        return new SavedDietDetailSheet(*c, id);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.9, 0.5, 0.95};
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 680;
    const QColor background = ClientColors::surface();
    const std::optional<bool> changed = co_await showAppBottomSheet<bool>(this, build, background, options);
    if (*alive && changed.value_or(false)) co_await refresh();
}

// --- saving the current diet ----------------------------------------------------------------

SaveCurrentDietSheet::SaveCurrentDietSheet(std::shared_ptr<ClientService> service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service)), m_alive(std::make_shared<bool>(true)) {
    // The column is built top to bottom: bar, title, hint, cover beside name, button.
    setObjectName(QStringLiteral("saveCurrentDietSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(20));
    column->setSpacing(0);
    column->addWidget(savedDietsGrabber());
    column->addSpacing(px(16));
    column->addWidget(ui::text(AppLang::t(QStringLiteral("Salva come piano")), ui::TextStyle::of(19, 900, ClientColors::textPrimary())));
    column->addSpacing(px(4));
    auto* hint = ui::text(AppLang::t(QStringLiteral("Un'istantanea dei tuoi target e del piano settimanale attuali.")),
                          ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(px(16));
    PlanCoverPicker::Options cover;
    cover.fallbackIcon = AppIcons::document;
    cover.accent = AppColors::primary();
    // The parameter was moved into the member above, so it is empty here and m_service must be
    // used.
    cover.service = m_service;
    cover.side = 76;
    // Keeps the chosen address for save() and has the picker show it; none removes the cover. The
    // lambda reads m_cover when it runs, so it can be written before the picker exists, as long as
    // the picker does not call it while being constructed.
    cover.onChanged = [this](std::optional<QString> url) {
        m_coverUrl = url;
        m_cover->setImageUrl(url);
    };
    m_cover = new PlanCoverPicker(cover);
    m_name = formField(AppLang::t(QStringLiteral("Nome del piano")));
    m_name->setObjectName(QStringLiteral("saveCurrentName"));
    auto* row = new QHBoxLayout();
    row->addWidget(m_cover);
    row->addSpacing(px(14));
    row->addWidget(m_name, 1);
    column->addLayout(row);
    column->addSpacing(px(18));
    m_button = new AppActionButton(AppLang::t(QStringLiteral("Salva piano")), [this] { save(); }, AppActionVariant::primary);
    m_button->setObjectName(QStringLiteral("saveCurrentButton"));
    column->addWidget(m_button);
}

// A save still under way then sees false and leaves without touching the sheet.
SaveCurrentDietSheet::~SaveCurrentDietSheet() { *m_alive = false; }

QCoro::Task<void> SaveCurrentDietSheet::save() {
    // Stops a second press from posting another snapshot while the first is on its way.
    if (m_saving) co_return;
    m_saving = true;
    m_button->setBusy(true);
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_service;
    const QString typed = m_name->text().trimmed();
    // A blank name is sent as none rather than as an empty string.
    const std::optional<QString> name = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    // Copied before the wait, so the request carries the cover as it was when the button was
    // pressed.
    const std::optional<QString> cover = m_coverUrl;
    std::exception_ptr failure;
    try {
        co_await service->createSavedDietFromCurrent(name, cover);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (!failure) {
        // Success leaves m_saving and the busy button as they are, so no second snapshot can start
        // while the sheet closes. The true answer makes the list refresh.
        OverlayRoute::pop(this, QVariant::fromValue(true));
        co_return;
    }
    // After a failure the sheet stays open with the name and cover untouched, and the button works
    // again for another try.
    m_saving = false;
    m_button->setBusy(false);
    // Prefers the detail carried by the failed reply and falls back to a general message when
    // there is none.
    showAppToast(this, replyDetailOf(failure).value_or(AppLang::t(QStringLiteral("Errore nel salvataggio"))), ToastOptions::errorIf(true));
}
