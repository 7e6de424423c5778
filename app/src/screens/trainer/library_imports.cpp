/*
 * Brings workouts into the trainer's library in three ways offered by one menu: pictures scanned
 * through the backend, an XML export and a library backup. The XML path reads the file on a worker
 * thread, asks for options, then sends the picked bytes and sums up the reply in a toast. The
 * picture path fills a list of entries which two coroutines drain from one shared queue, scanning
 * each picture and saving the result as a workout. The batch state lives in LibraryImports and the
 * progress dialog redraws itself from it, so closing the dialog leaves the batch running. After a
 * wait, guarded pointers tell whether controller and screen still exist.
 */
#include "screens/trainer/library_imports.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/ordered_worker.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/evolution_xml.h"
#include "utils/scanned_workout.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/library/library_backup_flow.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace library_imports_detail {

using L = QLatin1StringView;
using ScanStatus = LibraryImports::ScanStatus;

// One choice of the folder menu. The value is sent to the backend as the import's grouping, and an
// empty one means no folders. The label is the Italian source text in UTF-8, translated only when
// it is shown.
struct Grouping {
    std::optional<QString> value;
    const char* label;
};
// The position in this list is also the value of the menu entry: GroupingField::open() stores the
// index and looks the choice up here again, so the order may change but both sides must use this
// same list.
const QList<Grouping>& groupings() {
    static const QList<Grouping> list{
        {std::nullopt, "Nessuna cartella"},
        {QStringLiteral("scheda"), "Per scheda (Sedute insieme)"},
        {QStringLiteral("prefix"), "Per prefisso del nome"},
        {QStringLiteral("obiettivo"), "Per obiettivo"},
        {QStringLiteral("livello"), "Per livello"},
    };
    return list;
}

QString groupingLabel(const std::optional<QString>& value) {
    for (const Grouping& g : groupings())
        if (g.value == value) return AppLang::t(QString::fromUtf8(g.label));
    // No grouping already matches the first entry of the list, so this line serves a value the
    // list does not know.
    return AppLang::t(QStringLiteral("Nessuna cartella"));
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    ui::TextStyle s = ui::TextStyle::of(10, 800, ClientColors::textTertiary());
    s.letterSpacing = 1.0;
    return ui::text(text, s, parent);
}

// A title over a subtitle, then a switch.
QWidget* toggleRow(const QString& title, const QString& subtitle, bool value, std::function<void(bool)> onChanged, const QString& name,
                   QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(4), 0, px(4));
    line->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(title, ui::TextStyle::of(13, 600, ClientColors::textPrimary()), row));
    QLabel* sub = ui::text(subtitle, ui::TextStyle::of(11, 500, ClientColors::textTertiary()), row);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    auto* toggle = new AppSwitch(value, row);
    toggle->setObjectName(name);
    // The switch is set to its new state first and the owner told after, so a callback that looks
    // at the switch finds the same value it is given.
    toggle->setOnToggled([toggle, onChanged](bool on) {
        toggle->setOn(on);
        onChanged(on);
    });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// The field that shows the grouping and opens its menu.
class GroupingField : public KitPressable {
public:
    // The options are shared with showXmlImportOptions(), which reads groupBy once its dialog has
    // closed. Sharing also keeps them alive for a menu that is still open when the field goes
    // away.
    GroupingField(std::shared_ptr<XmlImportOptions> options, QWidget* parent) : KitPressable(parent), m_options(std::move(options)) {
        setObjectName(QStringLiteral("xmlGrouping"));
        setFixedHeight(px(42));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setOnPressed([this] { open(); });
    }
    QString shownLabel() const { return groupingLabel(m_options->groupBy); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ClientColors::fg(isHovered() ? 0.18 : 0.1), 1));
        p.setBrush(ClientColors::fg(0.04));
        // A pen one unit wide is centred on its path, so the half-unit inset keeps the whole
        // border inside the widget instead of cutting off its outer half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(12), pxF(12));
        p.setFont(ui::TextStyle::of(13.5, 600).font());
        p.setPen(ClientColors::textPrimary());
        // The 36 units left free on the right hold the chevron: it starts 30 from the edge and is
        // 16 wide, which leaves a margin of 14, the same as the text has on the left.
        p.drawText(QRectF(rect()).adjusted(pxF(14), 0, -pxF(36), 0), Qt::AlignVCenter | Qt::AlignLeft, shownLabel());
        paintGlyph(p, QRectF(width() - pxF(30), height() / 2.0 - pxF(8), pxF(16), pxF(16)), AppIcons::chevronDown, ClientColors::textTertiary());
    }

private:
    void open() {
        // Pointer and options are passed as parameters, not captured: a coroutine copies its
        // parameters into its frame, while captures would sit in this temporary lambda, which is
        // gone once the call returns at the first wait.
        [](QPointer<GroupingField> self, std::shared_ptr<XmlImportOptions> o) -> QCoro::Task<void> {
            QList<AppMenuEntry> entries;
            for (int i = 0; i < groupings().size(); ++i) {
                AppMenuEntry e;
                e.value = i;
                e.height = 38;
                const QString label = AppLang::t(QString::fromUtf8(groupings()[i].label));
                const bool current = groupings()[i].value == o->groupBy;
                e.build = [label, current] {
                    auto* row = new QWidget();
                    auto* line = new QHBoxLayout(row);
                    line->setContentsMargins(0, 0, 0, 0);
                    line->addWidget(ui::text(label, ui::TextStyle::of(13, current ? 700 : 500, current ? AppColors::primary() : AppMenuStyle::ink()), row), 1);
                    if (current) line->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 16, AppColors::primary(), row));
                    return row;
                };
                entries.append(e);
            }
            QRect at = menuBelow(self);
            at.translate(0, px(2));
            AppMenuConstraints limits;
            // The menu is at least 300 units wide and grows with a wider field, so it is never
            // narrower than the field it hangs from.
            limits.minWidth = std::max(px(300), at.width());
            const std::optional<QVariant> chosen = co_await showAppMenu(self, entries, at, limits);
            // An empty result means the menu was closed without a choice: the earlier grouping
            // then stays. The field itself may also have been deleted during the wait.
            if (!self || !chosen) co_return;
            o->groupBy = groupings().value(chosen->toInt()).value;
            self->update();
        }(this, m_options);
    }
    std::shared_ptr<XmlImportOptions> m_options;
};

// Holds the hook that readXmlOffUiThread() runs before reading. The function-local static exists
// from its first use, so the order in which static objects are built does not matter.
std::function<void()>& xmlReadHookSlot() {
    static std::function<void()> hook;
    return hook;
}

// Reads the picked export on the worker thread; the awaiting thread goes on
// with its events (the veil's spinner turns) and gets the outcome back.
QCoro::Task<EvolutionExport> readXmlOffUiThread(QByteArray bytes, core::CancelFlag cancel) {
    // The job owns all it needs. The hook is copied here, on the calling thread, so the worker
    // does not touch the shared slot, and the bytes are moved in so they last as long as the job.
    // The flag is a copy too: the veil's button cancels another copy, which works because the
    // copies share one state.
    std::function<EvolutionExport()> job = [hook = xmlReadHookSlot(), bytes = std::move(bytes), cancel] {
        if (hook) hook();
        return readEvolutionExport(bytes, &cancel);
    };
    EvolutionExport read = co_await core::inOrderOffThread(std::move(job));
    co_return read;
}

// The veil shown while the file is read and the backend imports it: a tap
// outside does nothing. With onCancel (the reading only: once sent, the
// backend's import runs to its end) it offers "Annulla" ("xmlImportCancel").
QWidget* xmlProgressCard(std::function<void()> onCancel = {}) {
    // The card has no parent here; the caller hands it to the overlay host.
    auto* card = new QWidget();
    card->setObjectName(QStringLiteral("xmlImportProgress"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#xmlImportProgress { background: %1; border-radius: %2px; }")
                            .arg(ClientColors::surface().name(QColor::HexArgb))
                            .arg(px(16)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(28), px(26), px(28), px(26));
    column->setSpacing(px(16));
    column->addWidget(new KitSpinner(34, AppColors::primary(), 3, card), 0, Qt::AlignHCenter);
    QLabel* text = ui::text(AppLang::t(QString::fromUtf8("Importazione schede dal gestionale…")),
                            ui::TextStyle::of(14, 600, ClientColors::textPrimary()), card);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    if (onCancel) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), std::move(onCancel), AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("xmlImportCancel"));
        column->addWidget(cancel, 0, Qt::AlignHCenter);
    }
    return card;
}

// The box has the same fixed size of 18 for each status, so a row's text does not shift when its
// glyph gives way to the spinner and back.
class ScanMark : public QWidget {
public:
    ScanMark(ScanStatus status, QWidget* parent) : QWidget(parent) {
        setFixedSize(px(18), px(18));
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        // There is no default branch: a status added to ScanStatus needs its own case here, or its
        // row shows an empty box.
        switch (status) {
        case ScanStatus::queued: box->addWidget(new AppGlyphIcon(AppIcons::calendarPending, 16, ClientColors::textTertiary(), this)); break;
        case ScanStatus::scanning: box->addWidget(new KitSpinner(16, AppColors::primary(), 2, this)); break;
        case ScanStatus::done: box->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 16, ClientColors::success(), this)); break;
        case ScanStatus::error: box->addWidget(new AppGlyphIcon(AppIcons::warning, 16, ClientColors::danger(), this)); break;
        case ScanStatus::skipped: box->addWidget(new AppGlyphIcon(AppIcons::redo, 16, ClientColors::textTertiary(), this)); break;
        }
    }
};

QWidget* scanRow(const LibraryImports::ScanEntry& entry, int index, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("scanRow%1").arg(index));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(7), 0, px(7));
    line->setSpacing(px(10));
    line->addWidget(new ScanMark(entry.status, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    const bool dim = entry.status == ScanStatus::queued || entry.status == ScanStatus::skipped;
    // The message has two meanings. For a finished entry it is the title of the workout that was
    // created, set by scanOne(), and it replaces the name made from the file. For the other states
    // it is a reason and goes on a line of its own below.
    const QString title = entry.status == ScanStatus::done && !entry.message.isEmpty() ? entry.message : titleFromFilename(entry.media.name);
    QLabel* t = ui::text(title, ui::TextStyle::of(13, 600, dim ? ClientColors::textTertiary() : ClientColors::textPrimary()), row);
    t->setObjectName(QStringLiteral("scanRowTitle"));
    t->setMinimumWidth(px(40));
    // With the Ignored policy the width of the text plays no part in the layout, so a long title
    // cannot push the row wider than the dialog.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(t);
    if (entry.status != ScanStatus::done && !entry.message.isEmpty()) {
        QLabel* m = ui::text(entry.message, ui::TextStyle::of(11, 500, ClientColors::textTertiary()), row);
        m->setObjectName(QStringLiteral("scanRowMessage"));
        m->setWordWrap(true);
        texts->addWidget(m);
    }
    if (entry.status == ScanStatus::scanning) {
        // The seconds appear from the third on: at 2 the line is the plain text, at 3 it ends in
        // "3s". Quick scans therefore show no counter.
        const QString text = entry.elapsedSeconds >= 3
                                 ? AppLang::tArgs(QString::fromUtf8("Scansione in corso… {s}s"), {{QStringLiteral("s"), entry.elapsedSeconds}})
                                 : AppLang::t(QString::fromUtf8("Scansione in corso…"));
        texts->addWidget(ui::text(text, ui::TextStyle::of(11, 500, ClientColors::textTertiary()), row));
    }
    line->addLayout(texts, 1);
    return row;
}

// The batch dialog, rebuilt from the controller on every change.
class BatchProgressView : public QWidget {
public:
    // The controller is held through a guarded pointer, as the dialog sits in the overlay and may
    // still be there when the controller is deleted; refresh() and the cancel button then do
    // nothing.
    explicit BatchProgressView(LibraryImports* imports) : m_imports(imports) {
        setObjectName(QStringLiteral("batchProgressDialog"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#batchProgressDialog { background: %1; border: 1px solid %2; border-radius: %3px; }")
                          .arg(ClientColors::surface().name(QColor::HexArgb), ClientColors::fg(0.1).name(QColor::HexArgb))
                          .arg(px(16)));
        setFixedWidth(px(460));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* header = new QHBoxLayout();
        header->setContentsMargins(px(20), px(16), px(20), px(14));
        header->setSpacing(px(10));
        header->addWidget(new AppGlyphIcon(AppIcons::gallery, 20, AppColors::primary(), this));
        header->addWidget(ui::text(AppLang::t(QStringLiteral("Importazione AI")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()), this), 1);
        m_counter = ui::text(QString(), ui::TextStyle::of(13, 700, ClientColors::textSecondary()), this);
        m_counter->setObjectName(QStringLiteral("batchCounter"));
        header->addWidget(m_counter);
        column->addLayout(header);
        column->addWidget(rule());
        auto* area = new QWidget(this);
        area->setFixedHeight(px(300));
        auto* areaColumn = new QVBoxLayout(area);
        areaColumn->setContentsMargins(px(20), px(10), px(20), px(6));
        areaColumn->setSpacing(px(8));
        m_bar = new QProgressBar(area);
        m_bar->setObjectName(QStringLiteral("batchProgressBar"));
        m_bar->setTextVisible(false);
        m_bar->setFixedHeight(px(4));
        // The bar works in thousandths of the batch, so its range stays the same whatever the
        // number of pictures.
        m_bar->setRange(0, 1000);
        m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: %3px; }"
                                            "QProgressBar::chunk { background: %2; border-radius: %3px; }")
                                 .arg(ClientColors::fg(0.08).name(QColor::HexArgb), AppColors::primary().name(QColor::HexArgb))
                                 .arg(px(2)));
        areaColumn->addWidget(m_bar);
        QScrollArea* scroll = clearScrollArea(area);
        m_rows = new QWidget();
        m_rows->setAutoFillBackground(false);
        new QVBoxLayout(m_rows);
        m_rows->layout()->setContentsMargins(0, 0, px(6), 0);
        m_rows->layout()->setSpacing(0);
        scroll->setWidget(m_rows);
        areaColumn->addWidget(scroll, 1);
        column->addWidget(area);
        column->addWidget(rule());
        auto* footer = new QHBoxLayout();
        footer->setContentsMargins(px(20), px(12), px(20), px(14));
        footer->setSpacing(px(10));
        footer->addStretch(1);
        // The button only asks for the stop. The dialog stays open, and the refresh started by
        // cancelBatch() disables the button and changes its label.
        m_cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] {
            if (m_imports) m_imports->cancelBatch();
        });
        m_cancel->setObjectName(QStringLiteral("batchCancel"));
        footer->addWidget(m_cancel);
        // Closing takes away the view alone; the batch belongs to the controller and goes on. The
        // label is empty here because refresh() picks it by the state of the batch.
        m_close = new AppActionButton(QString(), [this] { OverlayRoute::pop(this); }, AppActionVariant::primary);
        m_close->setObjectName(QStringLiteral("batchClose"));
        footer->addWidget(m_close);
        column->addLayout(footer);
        refresh();
    }

    void refresh() {
        if (!m_imports) return;
        const QList<LibraryImports::ScanEntry>& entries = m_imports->batchEntries();
        int done = 0;
        // Counter and bar measure different things. The counter has only the successes, the bar
        // also failed and skipped pictures: of 10 entries with 6 done and 2 failed the counter
        // shows "6/10" and the bar stands at 800 of 1000.
        for (const auto& e : entries) done += e.status == ScanStatus::done ? 1 : 0;
        m_counter->setText(QStringLiteral("%1/%2").arg(done).arg(entries.size()));
        const bool finished = m_imports->batchFinished();
        m_bar->setVisible(!finished);
        // Multiplying comes before dividing, since these are integers: 3 of 8 gives 375, while 3 /
        // 8 taken first would give 0. The check for an empty list avoids a division by zero.
        m_bar->setValue(entries.isEmpty() ? 0 : m_imports->batchDoneCount() * 1000 / int(entries.size()));
        QLayout* rows = m_rows->layout();
        // takeAt() passes ownership of the layout item, so it is deleted here, but the row widget
        // still belongs to m_rows and needs its own deleteLater(). The stretch at the end is an
        // item without a widget.
        while (QLayoutItem* item = rows->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        for (int i = 0; i < entries.size(); ++i) rows->addWidget(scanRow(entries.at(i), i, m_rows));
        // The loop above took the previous stretch out too, so each refresh adds one again; it
        // keeps a short list at the top of the area.
        static_cast<QVBoxLayout*>(rows)->addStretch(1);
        m_cancel->setVisible(!finished);
        m_cancel->setLabel(m_imports->batchCancelled() ? AppLang::t(QString::fromUtf8("Annullamento…")) : AppLang::t(QStringLiteral("Annulla")));
        // While the cancel is pending the button is forced off, so it cannot be pressed twice. An
        // empty override lifts that force for the next state.
        m_cancel->setEnabledOverride(m_imports->batchCancelled() ? std::optional<bool>(false) : std::nullopt);
        m_close->setLabel(finished ? AppLang::t(QStringLiteral("Chiudi")) : AppLang::t(QStringLiteral("Continua in background")));
    }

private:
    QWidget* rule() {
        auto* r = new QWidget(this);
        r->setFixedHeight(1);
        r->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
        return r;
    }
    QPointer<LibraryImports> m_imports;
    QLabel* m_counter;
    QProgressBar* m_bar;
    QWidget* m_rows;
    AppActionButton* m_cancel;
    AppActionButton* m_close;
};

// The row is built without a parent because the menu asks for it through the entry's build
// function.
QWidget* importMenuItem(AppGlyph icon, const QString& title, const QString& subtitle) {
    auto* row = new QWidget();
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(12));
    line->addWidget(new AppGlyphIcon(icon, 18, AppColors::primary(), row));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    texts->addWidget(ui::text(title, ui::TextStyle::of(13, 600, AppMenuStyle::ink()), row));
    texts->addWidget(ui::text(subtitle, ui::TextStyle::of(11, 500, AppMenuStyle::mutedInk()), row));
    line->addLayout(texts, 1);
    return row;
}

}  // namespace library_imports_detail

// Turns the backend's reply into the toast text. With created 12, skipped 3, folders_created 2,
// exercises_matched 80 and exercises_total 95 it gives "Importate 12 schede (2 cartelle, 3
// saltate) — 80/95 esercizi collegati". Parts whose count is zero are left out of the brackets,
// and with none left the brackets go too.
QString xmlImportSummary(const QJsonObject& reply) {
    const auto count = [&reply](const char* key) -> std::optional<int> {
        const QJsonValue v = reply.value(QLatin1String(key));
        // A missing key, a null or a number sent as text all count as no value. The conversion
        // goes through clampToInt() because a plain cast of a double beyond the range of int is
        // undefined.
        if (!v.isDouble()) return std::nullopt;
        return json::clampToInt(v.toDouble());
    };
    const int created = count("created").value_or(0);
    const int skipped = count("skipped").value_or(0);
    const int folders = count("folders_created").value_or(0);
    // These two stay optional, unlike the counts above, so that a reply without them drops the
    // last part while a true zero is still shown, as in "0/95".
    const std::optional<int> matched = count("exercises_matched");
    const std::optional<int> total = count("exercises_total");
    if (created >= 1) {
        QStringList extras;
        if (folders > 0) extras << QString::number(folders) + QStringLiteral(" cartelle");
        if (skipped > 0) extras << QString::number(skipped) + QStringLiteral(" saltate");
        QString text = AppLang::tArgs(QStringLiteral("Importate {n} schede"), {{QStringLiteral("n"), created}});
        if (!extras.isEmpty()) text += QStringLiteral(" (") + extras.join(QStringLiteral(", ")) + QStringLiteral(")");
        if (matched && total && *total >= 1)
            text += QString::fromUtf8(" — ") + QString::number(*matched) + QStringLiteral("/") + QString::number(*total) +
                    QStringLiteral(" esercizi collegati");
        return text;
    }
    // Nothing was created and nothing skipped, so the counts explain nothing: the backend's own
    // message is shown when there is one, else the general text.
    if (skipped < 1) {
        const QJsonValue message = reply.value(QLatin1String("message"));
        if (!message.isUndefined() && !message.isNull()) return json::textOf(message);
        return AppLang::t(QStringLiteral("Nessuna scheda importata"));
    }
    // Reached when no workout was created but some were skipped: skipped 7 gives "Nessuna nuova
    // scheda — 7 già presenti".
    return AppLang::tArgs(QString::fromUtf8("Nessuna nuova scheda — {n} già presenti"), {{QStringLiteral("n"), skipped}});
}

QString xmlImportFailureText(std::optional<int> status, const QString& errorText) {
    // The status code decides when there is one; the text is searched only without it. A status of
    // 500 whose text happens to contain "422" therefore gets the general failure text. Comparing
    // an empty optional with a number is simply false.
    if (status == 422 || (!status && errorText.contains(QLatin1String("422")))) return AppLang::t(QStringLiteral("File XML non valido"));
    if (status == 413 || (!status && errorText.contains(QLatin1String("413")))) return AppLang::t(QStringLiteral("File troppo grande"));
    return AppLang::t(QString::fromUtf8("Import fallito — riprova"));
}

// The screen is the QObject parent, so the controller is deleted with it. m_screen is kept besides
// as the place for dialogs and toasts, and is checked before use after a wait.
LibraryImports::LibraryImports(core::ProviderContainer& container, QWidget* screen)
    : QObject(screen), m_container(container), m_screen(screen) {}

LibraryImports::~LibraryImports() = default;

// Counts the entries that need no more work, failures and skipped ones included. The progress bar,
// the screen's label and the check for a batch still at work in onImportTap() all rest on this
// meaning.
int LibraryImports::batchDoneCount() const {
    int n = 0;
    for (const ScanEntry& e : m_entries)
        n += e.status == ScanStatus::done || e.status == ScanStatus::error || e.status == ScanStatus::skipped ? 1 : 0;
    return n;
}

void LibraryImports::onImportTap(QWidget* anchor) {
    using namespace library_imports_detail;
    if (m_running) {
        // With pictures still open a tap brings back the progress dialog instead of the menu,
        // which is the way back after "Continua in background".
        if (!m_entries.isEmpty() && batchDoneCount() < m_entries.size()) {
            showBatchProgressDialog();
            return;
        }
        // The flag is still set although no entry is open. It is cleared and announced first,
        // because startBatchImport() would otherwise take the batch as running and start no new
        // one.
        m_running = false;
        Q_EMIT batchChanged();
    }
    // The tap handler returns at once while the menu stays open, so controller and anchor come in
    // as guarded pointers, held in the coroutine's frame as parameters.
    [](QPointer<LibraryImports> self, QPointer<QWidget> anchor) -> QCoro::Task<void> {
        if (!self || !self->m_screen) co_return;
        QList<AppMenuEntry> entries;
        const auto entry = [](const char* value, AppGlyph icon, QString title, QString subtitle) {
            AppMenuEntry e;
            e.value = QString::fromLatin1(value);
            e.height = 48;
            e.padding = QMargins(14, 0, 14, 0);
            e.build = [icon, title, subtitle] { return importMenuItem(icon, title, subtitle); };
            return e;
        };
        entries.append(entry("image", AppIcons::gallery, AppLang::t(QStringLiteral("Foto o screenshot")),
                             AppLang::t(QStringLiteral("Scansiona da immagine (AI)"))));
        entries.append(entry("xml", AppIcons::documentText, QStringLiteral("File Evolution Fit"), AppLang::t(QStringLiteral("Importa dal gestionale"))));
        entries.append(entry("mvdoc", AppIcons::archiveBook, QStringLiteral("Backup Movara Fit"), AppLang::t(QStringLiteral("File .mvdoc"))));
        QWidget* context = anchor ? anchor.data() : self->m_screen.data();
        // Without an anchor the menu opens at a fixed place, with the screen as its context.
        QRect at = anchor ? menuBelow(anchor) : QRect(px(120), px(120), px(260), 0);
        AppMenuConstraints limits;
        limits.minWidth = px(244);
        limits.maxWidth = px(280);
        const std::optional<QVariant> chosen = co_await showAppMenu(context, entries, at, limits);
        if (!self || !self->m_screen || !chosen) co_return;
        const QString value = chosen->toString();
        if (value == QLatin1String("image")) co_await self->startBatchImport();
        else if (value == QLatin1String("xml")) co_await self->startXmlImport();
        else if (value == QLatin1String("mvdoc")) {
            QWidget* screen = self->m_screen;
            core::ProviderContainer& container = self->m_container;
            co_await importLibraryBackup(screen, container);
        }
    }(this, anchor);
}

QCoro::Task<std::optional<XmlImportOptions>> LibraryImports::showXmlImportOptions() {
    using namespace library_imports_detail;
    // The switches and the grouping field write into this object from their own callbacks while
    // the coroutine waits for the dialog, so it is shared rather than a local that one side owns.
    auto options = std::make_shared<XmlImportOptions>();
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("xmlImportOptions"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(sectionLabel(QStringLiteral("CARTELLE"), content));
    column->addWidget(new GroupingField(options, content));
    auto* prefix = new QLineEdit(content);
    prefix->setObjectName(QStringLiteral("xmlPrefix"));
    prefix->setPlaceholderText(AppLang::t(QString::fromUtf8("Solo schede che iniziano con… (opzionale)")));
    prefix->setMinimumHeight(px(38));
    column->addWidget(prefix);
    column->addSpacing(px(6));
    column->addWidget(sectionLabel(QStringLiteral("ESERCIZI"), content));
    column->addWidget(toggleRow(AppLang::t(QStringLiteral("Collega esercizi con AI")), AppLang::t(QStringLiteral("Abbina i nomi alla libreria (video inclusi)")),
                                options->useAi, [options](bool on) { options->useAi = on; }, QStringLiteral("xmlUseAi"), content));
    column->addWidget(toggleRow(AppLang::t(QStringLiteral("Salta schede già presenti")), AppLang::t(QStringLiteral("Evita duplicati nei re-import")),
                                options->skipExisting, [options](bool on) { options->skipExisting = on; }, QStringLiteral("xmlSkipExisting"),
                                content));
    QPointer<QLineEdit> prefixField(prefix);
    AppDialogOptions<bool> dialog;
    dialog.maxWidth = 460;
    dialog.actionsBuilder = [](const DialogRoute<bool>& route) {
        // Dismissing ends the dialog without a value and "Importa" ends it with true. The check
        // after the wait treats both a missing value and false as a cancelled import.
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("xmlOptionsCancel"));
        auto* go = new AppActionButton(AppLang::t(QStringLiteral("Importa")), [route] { route.pop(true); }, AppActionVariant::primary);
        go->setObjectName(QStringLiteral("xmlOptionsImport"));
        go->setIcon(CommunityIcons::archiveAdd);
        return QList<QWidget*>{cancel, go};
    };
    QWidget* screen = m_screen;
    const QString title = AppLang::t(QStringLiteral("Opzioni di importazione"));
    // The prefix is read when "Importa" closes the dialog, before its content goes.
    auto typed = std::make_shared<QString>();
    // Each edit is mirrored into a string that does not depend on the field, since the widgets may
    // be gone when the coroutine resumes. A field left untouched sends no signal and the string
    // stays empty, which matches it.
    QObject::connect(prefix, &QLineEdit::textChanged, prefix, [typed](const QString& t) { *typed = t; });
    const std::optional<bool> go = co_await showAppDialog<bool>(screen, title, content, dialog);
    if (!go || !*go) co_return std::nullopt;
    // The options are copied out so that the result no longer shares anything with the dialog's
    // widgets. Trimming turns " Forza " into "Forza", and a prefix of spaces alone into an empty
    // one.
    XmlImportOptions result = *options;
    result.onlyPrefix = typed->trimmed();
    co_return result;
}

// The hook must be set before the reading starts, as the job takes its copy then. It runs on the
// worker thread, not on the caller's; an empty function removes it.
void setXmlReadHookForTesting(std::function<void()> hook) { library_imports_detail::xmlReadHookSlot() = std::move(hook); }

// The local reading decides only whether the file is refused: the parsed result is not sent, the
// picked bytes are. Leaving at any point before importEvolutionXml() therefore changes nothing in
// the library.
QCoro::Task<void> LibraryImports::startXmlImport() {
    using namespace library_imports_detail;
    QPointer<LibraryImports> self(this);
    QPointer<QWidget> screen = m_screen;
    const std::optional<PickedFile> picked = pickAnyFile(AppLang::t(QStringLiteral("Scegli l'export di Evolution Fit")), kEvolutionXmlMaxBytes,
                                                         QStringLiteral("XML (*.xml)"), {QStringLiteral("xml")});
    // No picked file means that the choice was cancelled, which ends without a message; a file
    // that is too large or cannot be opened gets a toast below.
    if (!self || !screen || !picked) co_return;
    if (picked->tooLarge) {
        showAppToast(screen, AppLang::t(QStringLiteral("File troppo grande")), ToastOptions::errorIf(true));
        co_return;
    }
    if (picked->error) {
        showAppToast(screen, AppLang::tArgs(QStringLiteral("Impossibile aprire il file: {e}"), {{QStringLiteral("e"), *picked->error}}), ToastOptions::errorIf(true));
        co_return;
    }
    if (picked->bytes.isEmpty()) co_return;
    // The file comes from outside: read it first, so that a hostile or broken
    // one is refused before anything is sent or created. A large export takes
    // a while: it is read on a worker under the veil.
    // "Annulla" stops the reading at its next element and takes the veil away at once.
    OverlayHost* readingHost = OverlayHost::of(screen);
    QPointer<OverlayHost> readingHostAlive(readingHost);
    // The button's callback is made before the card it must remove exists, so it gets this holder
    // and finds the card in it when pressed. It has only a weak reference: the coroutine owns the
    // holder, and once that has ended the callback finds nothing to remove.
    auto veilShown = std::make_shared<QPointer<QWidget>>();
    QPointer<QWidget>& readingVeil = *veilShown;
    const core::CancelFlag cancelReading;
    // With no mounted overlay the reading still runs, but with no veil and so no button to cancel
    // it.
    if (readingHost && readingHost->isMounted()) {
        readingVeil = xmlProgressCard([cancelReading, readingHostAlive, veil = std::weak_ptr<QPointer<QWidget>>(veilShown)] {
            // The flag goes first, then the veil. The coroutine is still waiting for the worker at
            // this point and deals with the cancellation once the job has returned.
            cancelReading.cancel();
            const std::shared_ptr<QPointer<QWidget>> shown = veil.lock();
            if (readingHostAlive && shown && *shown) readingHostAlive->remove(*shown);
        });
        OverlayEntryOptions entry;
        entry.modal = true;
        entry.dimColor = QColor(0, 0, 0, 140);  // black 55 %
        entry.dismissOnBarrierTap = false;
        readingHost->insert(readingVeil, entry);
    }
    // The bytes are passed as a copy, which for QByteArray shares the data, because the same bytes
    // are needed again for the request.
    const EvolutionExport checked = co_await readXmlOffUiThread(picked->bytes, cancelReading);
    if (readingHostAlive && readingVeil) readingHostAlive->remove(readingVeil);
    if (!self || !screen) co_return;
    // This test comes before the one on the result: a reading that was stopped may have ended with
    // an error, which must not be shown as a bad file. It also honours a cancel pressed just as
    // the reading was finishing.
    if (cancelReading.cancelled()) {
        // Nothing was sent: the library is as it was.
        core::logLine(QStringLiteral("[IMPORT] XML reading cancelled"));
        showAppToast(screen, AppLang::t(QStringLiteral("Importazione annullata")));
        co_return;
    }
    if (!checked.ok()) {
        core::logLine(QStringLiteral("[IMPORT] XML refused: ") + checked.errorText());
        const QString text = checked.error == EvolutionExport::Error::tooLarge
                                 ? AppLang::t(QStringLiteral("File troppo grande"))
                                 : AppLang::tArgs(QStringLiteral("File XML non valido: {e}"), {{QStringLiteral("e"), checked.errorText()}});
        showAppToast(screen, text, ToastOptions::errorIf(true));
        co_return;
    }
    const std::optional<XmlImportOptions> options = co_await showXmlImportOptions();
    if (!self || !screen || !options) co_return;
    OverlayHost* host = OverlayHost::of(screen);
    QPointer<QWidget> veil;
    if (host && host->isMounted()) {
        veil = xmlProgressCard();
        OverlayEntryOptions entry;
        entry.modal = true;
        entry.dimColor = QColor(0, 0, 0, 140);  // black 55 %
        entry.dismissOnBarrierTap = false;
        host->insert(veil, entry);
    }
    // The lambda refers to the local veil, which lives in this coroutine's frame, so it must not
    // be handed to anything that outlasts the function. Host and veil are both guarded, and either
    // one being gone makes it do nothing.
    const auto closeVeil = [host = QPointer<OverlayHost>(host), &veil] {
        if (host && veil) host->remove(veil);
    };
    // The coroutine holds its own share of the service, so the object stays alive through the
    // request even if the provider lets go of it meanwhile.
    std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    TrainerService::EvolutionImport request;
    request.grouping = options->groupBy;
    request.prefixFilter = options->onlyPrefix;
    request.skipExisting = options->skipExisting;
    request.useAi = options->useAi;
    QJsonObject reply;
    try {
        reply = co_await service->importEvolutionXml(picked->bytes, picked->name, request);
    } catch (...) {
        std::optional<int> status;
        QString text;
        // The exception is thrown again to sort it by type. Only an HttpError carries a status;
        // for others it stays empty and xmlImportFailureText() falls back to searching the text.
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const http::HttpError& e) {
            status = e.statusCode();
            text = apiErrorText(e);
        } catch (...) {
            text = apiErrorText(std::current_exception());
        }
        // The veil is modal and ignores taps outside, so it has to come down on the failure path
        // too. This happens before any check on the controller, as closeVeil() needs nothing but
        // locals.
        closeVeil();
        if (screen) showAppToast(screen, xmlImportFailureText(status, text), ToastOptions::errorIf(true));
        co_return;
    }
    closeVeil();
    if (!self || !screen) co_return;
    // An import can create folders as well as workouts, so both cached lists are dropped to be
    // read again.
    m_container.invalidate(trainerDataProvider);
    m_container.invalidate(workoutFoldersProvider);
    showAppToast(screen, xmlImportSummary(reply));
}

// ---- the batch scan ----

void LibraryImports::refreshBatchUi() {
    // With no dialog open the cast of a null pointer gives null and only the signal goes out,
    // which keeps the screen's label moving while the batch runs in the background.
    if (auto* view = dynamic_cast<library_imports_detail::BatchProgressView*>(m_dialog.data())) view->refresh();
    Q_EMIT batchChanged();
}

// Changes an entry's status and, by a special rule, its message: an empty message keeps the old
// one, except on the way to scanning, where it clears it. An index outside the list is ignored.
void LibraryImports::setEntry(int index, ScanStatus status, const QString& message) {
    if (index < 0 || index >= m_entries.size()) return;
    m_entries[index].status = status;
    if (!message.isEmpty() || status == ScanStatus::scanning) m_entries[index].message = message;
}

void LibraryImports::cancelBatch() {
    if (!m_running || m_finished) return;
    // Only the flag is set. A scan already under way runs to its end and may still create its
    // workout; the workers mark the waiting entries as skipped when they come to them.
    m_cancelled = true;
    refreshBatchUi();
}

void LibraryImports::showBatchProgressDialog() {
    // At most one dialog is open, and an empty batch gets none, so startBatchImport() must fill
    // the entries before it calls this.
    if (m_dialog || m_entries.isEmpty() || !m_screen) return;
    OverlayHost* host = OverlayHost::of(m_screen);
    if (!host || !host->isMounted()) return;
    auto* view = new library_imports_detail::BatchProgressView(this);
    OverlayRoute* route = dialog_detail::presentModal(host, view, true);
    if (!route) return;
    m_dialog = view;
    // A detached coroutine waits for the dialog to close and then clears m_dialog. Both the guard
    // above and the choice of a final toast in startBatchImport() read that pointer to know
    // whether the dialog is open.
    [](QPointer<LibraryImports> self, QPointer<OverlayRoute> r) -> QCoro::Task<void> {
        if (r) co_await r->result();
        if (!self) co_return;
        self->m_dialog.clear();
        // Closed at the end of a batch: the summary comes now.
        Q_EMIT self->batchChanged();
    }(this, route);
}

QCoro::Task<void> LibraryImports::startBatchImport() {
    QPointer<LibraryImports> self(this);
    // A second start while a batch runs leads to its dialog: the entries, counters and flags are
    // shared members and hold one batch at a time.
    if (m_running) {
        showBatchProgressDialog();
        co_return;
    }
    QList<PickedMedia> picked;
    try {
        picked = pickMultiImageCompat(88);
    } catch (const std::exception& e) {
        if (m_screen)
            showAppToast(m_screen, AppLang::tArgs(QStringLiteral("Impossibile selezionare immagini: {e}"), {{QStringLiteral("e"), QString::fromUtf8(e.what())}}), ToastOptions::errorIf(true));
        co_return;
    }
    if (picked.isEmpty() || !m_screen) co_return;
    // A larger choice is cut to its first pictures rather than refused. The toast has the number
    // 10 written in its text, so it has to change together with kBatchScanLimit.
    if (picked.size() > kBatchScanLimit) {
        picked = picked.mid(0, kBatchScanLimit);
        showAppToast(m_screen, AppLang::t(QString::fromUtf8("Massimo 10 scansioni al giorno — importo le prime 10.")));
    }
    // The flags and counters are reset before the first signal, so that no listener sees the new
    // entries with the old batch's state. The number of entries does not change again until the
    // next batch, which keeps the indexes in the queue valid.
    m_running = true;
    m_finished = false;
    m_cancelled = false;
    m_created = 0;
    m_scanning = 0;
    m_peakScans = 0;
    m_entries.clear();
    for (const PickedMedia& media : picked) m_entries.append(ScanEntry{media});
    Q_EMIT batchChanged();
    showBatchProgressDialog();
    // One timer is made at the first batch and reused; a second connection would count each second
    // twice.
    if (!m_timer) {
        m_timer = core::Clock::instance().createTimer(this);
        connect(m_timer, &core::ClockTimer::timeout, this, [this] {
            // Each tick adds a second to the entries being scanned now, so the time spent waiting
            // in the queue is not counted.
            for (ScanEntry& e : m_entries)
                if (e.status == ScanStatus::scanning) ++e.elapsedSeconds;
            refreshBatchUi();
        });
    }
    m_timer->start(1000);
    // The queue is a local of this coroutine and the workers hold a pointer to it, so this frame
    // must not end before both have.
    QList<int> queue;
    for (int i = 0; i < m_entries.size(); ++i) queue.append(i);
    // Two workers take the next picture from the front as soon as theirs ends.
    QCoro::Task<void> first = worker(&queue);
    // A QCoro task starts at once and runs to its first real wait, so the first worker has
    // normally taken index 0 before this one starts with index 1.
    QCoro::Task<void> second = worker(&queue);
    co_await first;
    co_await second;
    // No member is touched between the two waits, because the controller may be deleted during
    // either; a single check after both is enough.
    if (!self) co_return;
    m_timer->stop();
    // The end is recorded before the refresh, which turns the dialog's button into "Chiudi" and
    // hides the bar and the cancel button.
    m_finished = true;
    if (m_created > 0) m_container.invalidate(trainerDataProvider);
    m_running = false;
    refreshBatchUi();
    // With the dialog open the result is already in view, so the toast is for a batch that ended
    // in the background.
    if (m_screen && !m_dialog)
        showAppToast(m_screen, AppLang::tArgs(QStringLiteral("Importazione completata: {n} workout creati"), {{QStringLiteral("n"), m_created}}));
}

QCoro::Task<void> LibraryImports::worker(QList<int>* queue) {
    QPointer<LibraryImports> self(this);
    // The workers are coroutines and give way only at a co_await, so the other one cannot step in
    // between the test for an empty queue and takeFirst(). The controller is tested first on each
    // round, as it may have been deleted during the last scan.
    while (self && !queue->isEmpty()) {
        const int index = queue->takeFirst();
        if (!m_cancelled) {
            co_await scanOne(index);
        } else if (m_entries.value(index).status == ScanStatus::queued) {
            setEntry(index, ScanStatus::skipped, m_entries.at(index).message.isEmpty() ? AppLang::t(QStringLiteral("Annullata")) : QString());
            refreshBatchUi();
        }
    }
}

QCoro::Task<void> LibraryImports::scanOne(int index) {
    QPointer<LibraryImports> self(this);
    setEntry(index, ScanStatus::scanning);
    // Counts the scans under way and keeps the highest number reached, which with two workers is
    // at most 2.
    m_peakScans = std::max(m_peakScans, ++m_scanning);
    refreshBatchUi();
    // The picture is copied into the coroutine's frame, as the entry belongs to the controller and
    // would go with it during a wait.
    const PickedMedia media = m_entries.at(index).media;
    std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    std::optional<QJsonObject> body;
    bool scanned = false;
    QString scanError;
    try {
        const QString type = scanContentType(media.name);
        const QJsonObject reply = co_await service->scanWorkoutScreenshot(media.bytes, type, media.name);
        // Set as soon as the reply is there, to tell two failures apart: an exception up to this
        // point is a failed scan, while one thrown later, in building the payload, leaves body
        // empty and ends as a picture that is no workout.
        scanned = true;
        if (!self) co_return;
        const auto catalogue = m_container.read(trainerExercisesProvider);
        // An exercise list that is not loaded yet does not hold up the scan; the payload is then
        // built against an empty list.
        const QList<QJsonObject> exercises = catalogue.hasValue() ? catalogue.value() : QList<QJsonObject>();
        body = workoutPayloadFromScan(reply, titleFromFilename(media.name), exercises);
    } catch (...) {
        scanError = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (!scanned) {
        core::logLine(QStringLiteral("[IMPORT] scan failed for ") + media.name + QStringLiteral(": ") + scanError);
        const ScanFailure failure = scanFailureOf(scanError);
        setEntry(index, ScanStatus::error, failure.message);
        // The daily limit would stop the next scans as well, so the cancel flag is set and the
        // waiting entries are marked at once. If picture 4 of 0 to 9 hits it while 5 is being
        // scanned, 6 to 9 are skipped and 5 goes on to its own end.
        if (failure.dailyLimit) {
            m_cancelled = true;
            for (int i = 0; i < m_entries.size(); ++i)
                if (m_entries.at(i).status == ScanStatus::queued) setEntry(i, ScanStatus::skipped, AppLang::t(QStringLiteral("Saltata (limite)")));
        }
    } else if (!body) {
        setEntry(index, ScanStatus::error, AppLang::t(QStringLiteral("Non sembra una scheda di allenamento")));
    } else {
        // Saving has its own try block, so a failure here is reported as one of saving and not of
        // scanning.
        try {
            co_await service->createWorkout(*body);
            if (!self) co_return;
            ++m_created;
            // The title becomes the entry's message, which scanRow() shows in place of the file
            // name.
            setEntry(index, ScanStatus::done, body->value(QLatin1String("title")).toString());
            // Dropped after each saved workout and not only at the end, so that the library can
            // show the new ones while the batch is still running.
            m_container.invalidate(trainerDataProvider);
        } catch (...) {
            std::optional<int> status;
            // Only the status is wanted from this second throw. Anything but an HttpError is
            // swallowed on purpose and leaves it empty, and scanSaveFailureMessage() is given that
            // empty status.
            try {
                std::rethrow_exception(std::current_exception());
            } catch (const http::HttpError& e) {
                status = e.statusCode();
            } catch (...) {
            }
            core::logLine(QStringLiteral("[IMPORT] createWorkout failed: ") + apiErrorText(std::current_exception()));
            // The log line above needs nothing of the controller; from here on members are used,
            // so it must still exist.
            if (!self) co_return;
            setEntry(index, ScanStatus::error, scanSaveFailureMessage(status));
        }
    }
    // Success and the handled failures all end here, which keeps the count of running scans
    // matched with the increase at the start. The early returns skip it only when the controller,
    // and the counter with it, is gone.
    --m_scanning;
    refreshBatchUi();
}
