// The trainer's public profile from the settings: the bio and specialties
// editor, the profile picture (pick, crop, upload, or remove) and the
// showcase manager (up to six own workouts and splits, in the order chosen).

#include "screens/trainer/trainer_settings_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "l10n/app_lang.h"
#include "models/trainer_profile.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/pro/pro_settings_kit.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_route.h"
#include "widgets/wrap_layout.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Limit for the bio in characters as QString counts them, used for the stored text, for typing and
// for the counter.
constexpr int kTrainerBioMaxChars = 300;
// The toast in TrainerShowcaseSheet::_toggle spells out the same 6, so both change together.
constexpr int kShowcaseMax = 6;

// These words are at once the chip labels, the end of the chips' object names and the values
// saved. They are compared exactly with the stored specialties, so rewording one leaves profiles
// with the old word without a selected chip.
const char* const kSpecialtyOptions[] = {"Dimagrimento", "Massa Muscolare", "Allenamento Forza", "HIIT", "Yoga", "Nutrizione",
                                         "Calisthenics", "Bodybuilding", "Cardio", "Pilates", "Riabilitazione"};

QColor trainerSheetColor() { return ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface(); }

QString profileErrorText(std::exception_ptr error) {
    return AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(error)}});
}

// The bio and specialties the editor saves, and where a save stopped.
struct ProfileSaveResult {
    // With failure set, this tells which of the two steps stopped: true means the bio is stored
    // and the specialties are not, false means neither was saved. Without a failure both are
    // stored.
    bool bioSaved = false;
    std::exception_ptr failure;
};

// Editor for the bio and specialties. It knows nothing of the service: it collects the text and
// the selected names, passes them to the Save callback and turns the result into a toast, closing
// only when both parts were stored.
class TrainerEditProfileSheet : public QWidget {
public:
    using Save = std::function<QCoro::Task<ProfileSaveResult>(QString bio, QStringList specialties)>;

    TrainerEditProfileSheet(const QString& bio, const QString& specialties, Save onSave) : m_onSave(std::move(onSave)) {
        setObjectName(QStringLiteral("trainerEditProfileSheet"));
        // A specialty stored twice is kept once. One that is not among the options gets no chip,
        // but it stays in the selection and is sent back on save instead of being lost.
        for (const QString& s : trainer_plans::splitSpecialties(specialties))
            if (!m_selected.contains(s)) m_selected.append(s);
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 24, 12, 24, 24);
        column->setSpacing(px(10));
        auto* handle = kitGrabHandle();
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Modifica Profilo")), ui::TextStyle::of(20, 700, ClientColors::textPrimary())));
        QLabel* lead = ui::text(AppLang::t(QStringLiteral("Queste informazioni saranno visibili ai tuoi clienti")),
                                ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        lead->setWordWrap(true);
        column->addWidget(lead);
        column->addWidget(ui::text(QStringLiteral("Bio"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
        // The stored text is cut to the limit before it enters the field, so a longer bio opens
        // already shortened.
        m_bio = settingsDialogTextArea(AppLang::t(QStringLiteral("Racconta ai clienti di te...")), bio.left(kTrainerBioMaxChars), 96, this);
        m_bio->setObjectName(QStringLiteral("trainerBioField"));
        column->addWidget(m_bio);
        m_counter = ui::text(QString(), ui::TextStyle::of(11, 400, ClientColors::textTertiary()), this);
        m_counter->setObjectName(QStringLiteral("trainerBioCounter"));
        m_counter->setAlignment(Qt::AlignRight);
        column->addWidget(m_counter);
        // Connected only after the counter exists, because limitBio writes to it. The direct call
        // that follows fills in the first count, since no edit has happened yet.
        QObject::connect(m_bio, &QPlainTextEdit::textChanged, this, [this] { limitBio(); });
        limitBio();
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Specializzazioni")), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
        auto* chips = new QWidget(this);
        auto* wrap = new WrapLayout(px(8), px(8), chips);
        for (const char* option : kSpecialtyOptions) {
            const QString name = QString::fromUtf8(option);
            auto* chip = new AppActionButton(name, [this, name] { toggle(name); });
            chip->setObjectName(QStringLiteral("specialtyChip_") + name);
            wrap->addWidget(chip);
            m_chips.append({name, chip});
        }
        column->addWidget(chips);
        // Gives the chips their first look from the stored selection.
        refreshChips();
        m_save = new PrimaryButton(AppLang::t(QStringLiteral("Salva Profilo")), [this] { platform::runDetached(_save()); }, this);
        m_save->setObjectName(QStringLiteral("trainerProfileSave"));
        m_save->setFullWidth(true);
        column->addSpacing(px(6));
        column->addWidget(m_save);
    }

    const QStringList& selected() const { return m_selected; }

    // Runs the save callback once and acts on where it stopped. The sheet can be closed during the
    // wait, so members are not touched after it until self has been checked.
    QCoro::Task<void> _save() {
        if (m_saving) co_return;
        QPointer<TrainerEditProfileSheet> self(this);
        // The toasts go to the window: the sheet may be gone by then.
        QPointer<QWidget> window = this->window();
        m_saving = true;
        m_save->setLoading(true);
        // The copy lives in this coroutine's frame. The callback is itself a coroutine that reads
        // its capture after waiting, so it must not vanish with m_onSave when the sheet is
        // destroyed.
        Save save = m_onSave;
        const ProfileSaveResult result = co_await save(m_bio->toPlainText().trimmed(), m_selected);
        // Closing the sheet does not stop the request: the callback still finishes and refreshes
        // the data, only without a toast.
        if (!self) co_return;
        m_saving = false;
        m_save->setLoading(false);
        if (!result.failure) {
            // The toast uses the window pointer taken before the wait, so it does not depend on
            // the sheet being closed here.
            OverlayRoute::pop(this);
            if (window) showAppToast(window, AppLang::t(QStringLiteral("Profilo aggiornato")));
            co_return;
        }
        // The sheet stays with what was typed; a stored bio is said so.
        QString text = profileErrorText(result.failure);
        if (result.bioSaved)
            text = AppLang::tArgs(QStringLiteral("Bio salvata, specializzazioni non salvate: {e}"),
                                  {{QStringLiteral("e"), apiErrorText(result.failure)}});
        if (window) showAppToast(window, text, ToastOptions{.isError = true});
    }

private:
    // Cuts the bio to the limit after each change and updates the counter. Pasting up to 305
    // characters leaves the first 300 and shows "300/300".
    void limitBio() {
        QString text = m_bio->toPlainText();
        if (text.size() > kTrainerBioMaxChars) {
            text.truncate(kTrainerBioMaxChars);
            // Replacing the text would emit textChanged and enter this method again, so the
            // field's signals are blocked for the rest of this block.
            const QSignalBlocker block(m_bio);
            m_bio->setPlainText(text);
            // Setting the whole text puts the cursor at the start; this moves it to the end so
            // typing can go on there.
            m_bio->moveCursor(QTextCursor::End);
        }
        m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kTrainerBioMaxChars));
    }
    // Selecting adds the name at the end, so the list sent on save follows the order of choice,
    // not the order of the chips.
    void toggle(const QString& name) {
        if (m_selected.contains(name)) m_selected.removeAll(name);
        else m_selected.append(name);
        refreshChips();
    }
    // Derives every chip's look from m_selected, which is the only record of the choice. The
    // "selected" property holds the same state in readable form.
    void refreshChips() {
        for (const auto& [name, chip] : m_chips) {
            const bool on = m_selected.contains(name);
            chip->setIcon(on ? std::optional<AppGlyph>(AppIcons::tickCircle) : std::nullopt);
            chip->setTone(on ? std::optional<QColor>(AppColors::primary()) : std::nullopt, AppToneStyle::outlined);
            chip->setProperty("selected", on);
        }
    }

    Save m_onSave;
    QPlainTextEdit* m_bio = nullptr;
    QLabel* m_counter = nullptr;
    PrimaryButton* m_save = nullptr;
    // The widget tree owns the chips; these pointers stay valid because no chip is removed while
    // the sheet exists.
    QList<std::pair<QString, AppActionButton*>> m_chips;
    QStringList m_selected;
    bool m_saving = false;
};

// ---- showcase ----

struct ShowcaseEntry {
    // The rows use "workout" or "split"; entries read from the stored showcase keep the text they
    // came with.
    QString kind;
    QString id;
    // Equality covers both fields, so workout 7 and split 7 are different entries. The contains,
    // removeAll and indexOf calls on the selection all rest on this.
    bool operator==(const ShowcaseEntry&) const = default;
};

// One selectable program in the showcase list. It keeps no selection of its own: a press calls the
// callback, and the sheet answers by giving the row its new position.
class ShowcaseRow : public KitPressable {
public:
    ShowcaseRow(AppGlyph icon, const QString& title, const QString& subtitle, std::function<void()> onTap) : m_icon(icon) {
        setOnPressed(std::move(onTap));
        auto* row = new QHBoxLayout(this);
        ui::padding(row, 12, 10);
        row->setSpacing(px(12));
        m_iconLabel = new QWidget(this);
        m_iconLabel->setFixedSize(px(22), px(22));
        // The icon is a plain widget without a paint method, so the row draws it from eventFilter.
        // The plus sign at the end of the row works the same way.
        m_iconLabel->installEventFilter(this);
        row->addWidget(m_iconLabel);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        m_title = new ElidedLabel(title);
        ui::TextStyle::of(14, 500, ClientColors::textPrimary()).apply(m_title);
        m_title->setFullText(title);
        m_title->setObjectName(QStringLiteral("showcaseRowTitle"));
        texts->addWidget(m_title);
        if (!subtitle.isEmpty()) {
            auto* sub = new ElidedLabel(subtitle);
            ui::TextStyle::of(12, 400, ClientColors::textSecondary()).apply(sub);
            sub->setFullText(subtitle);
            sub->setObjectName(QStringLiteral("showcaseRowSubtitle"));
            texts->addWidget(sub);
        }
        row->addLayout(texts, 1);
        m_badge = ui::text(QString(), ui::TextStyle::of(12, 700, QColor(Qt::white)));
        m_badge->setObjectName(QStringLiteral("showcaseRowBadge"));
        m_badge->setAlignment(Qt::AlignCenter);
        m_badge->setFixedSize(px(24), px(24));
        row->addWidget(m_badge);
        m_add = new QWidget(this);
        m_add->setFixedSize(px(22), px(22));
        m_add->installEventFilter(this);
        row->addWidget(m_add);
    }
    // Shows the place in the showcase, counted from 1, with 0 for not selected. Position 3 shows a
    // badge with "3", a bold title and no plus sign; 0 brings the plus sign back and empties the
    // badge.
    void setPosition(int position) {
        m_position = position;
        const bool on = position > 0;
        m_badge->setText(on ? QString::number(position) : QString());
        m_badge->setVisible(on);
        m_add->setVisible(!on);
        ui::TextStyle::of(14, on ? 700 : 500, ClientColors::textPrimary()).apply(m_title);
        // The icon's colour depends on m_position, so it has to be painted again.
        m_iconLabel->update();
    }
    int position() const { return m_position; }

protected:
    // Paints the two glyph widgets for them. Returning true ends their paint event here; every
    // other event goes on to the base class, which may rely on its own filter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && (watched == m_iconLabel || watched == m_add)) {
            auto* w = static_cast<QWidget*>(watched);
            QPainter p(w);
            p.setRenderHint(QPainter::Antialiasing);
            if (watched == m_iconLabel)
                paintGlyph(p, QRectF(w->rect()), m_icon, m_position > 0 ? AppColors::primary() : ClientColors::textSecondary());
            else paintGlyph(p, QRectF(w->rect()), AppIcons::addCircle, ClientColors::textSecondary());
            return true;
        }
        return KitPressable::eventFilter(watched, event);
    }
    // Draws the background and, for a selected row, the disc behind the badge. Children are
    // painted above their parent, so the badge label only has to supply the white number.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() ? ClientColors::fg(0.06) : ClientColors::fg(0.03));
        // The 2 pixels left free above and below separate the rows visually while the whole height
        // still takes the press: a row 44 high is drawn 40 high.
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), px(12), px(12));
        if (m_position > 0) {
            p.setBrush(AppColors::primary());
            p.drawEllipse(QRectF(m_badge->geometry()));
        }
    }

private:
    AppGlyph m_icon;
    QWidget* m_iconLabel = nullptr;
    ElidedLabel* m_title = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_add = nullptr;
    int m_position = 0;
};

// Picks the programs shown on the public profile. Three reads must succeed before the rows appear:
// the stored showcase, the trainer's workouts and the splits. m_selected holds the choice apart
// from the rows, so a provider change can rebuild the list without losing what was picked.
class TrainerShowcaseSheet : public QWidget {
public:
    explicit TrainerShowcaseSheet(core::ProviderContainer& container) : m_container(container) {
        setObjectName(QStringLiteral("trainerShowcaseSheet"));
        setMinimumSize(px(480), px(600));
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 20, 12, 20, 20);
        column->setSpacing(px(10));
        column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        auto* titleRow = new QHBoxLayout();
        titleRow->addWidget(ui::text(AppLang::t(QStringLiteral("In evidenza sul profilo")),
                                     ui::TextStyle::of(18, 700, ClientColors::textPrimary())),
                            1);
        m_counter = ui::text(QString(), ui::TextStyle::of(14, 600, ClientColors::textSecondary()));
        m_counter->setObjectName(QStringLiteral("showcaseCounter"));
        titleRow->addWidget(m_counter);
        column->addLayout(titleRow);
        QLabel* lead = ui::text(QStringLiteral("Chi visita il tuo profilo li vede in sola lettura — l'ordine di selezione è "
                                               "l'ordine di visualizzazione."),
                                ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        lead->setWordWrap(true);
        column->addWidget(lead);
        m_body = new QWidget(this);
        m_bodyColumn = new QVBoxLayout(m_body);
        m_bodyColumn->setContentsMargins(0, 0, 0, 0);
        m_bodyColumn->setSpacing(px(2));
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setWidget(m_body);
        ui::clearScrollArea(scroll);
        scroll->setMinimumHeight(px(280));
        column->addWidget(scroll, 1);
        // Starts without an action; rebuild attaches one once the stored showcase has been read.
        m_save = new PrimaryButton(AppLang::t(QStringLiteral("Salva")), {}, this);
        m_save->setObjectName(QStringLiteral("showcaseSave"));
        m_save->setFullWidth(true);
        column->addWidget(m_save);
        // Either list can arrive or change while the sheet is open, so each change rebuilds the
        // rows. The selection is not touched by this.
        m_container.watch(trainerWorkoutsProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>&) { rebuild(); });
        m_container.watch(trainerSplitsProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>&) { rebuild(); });
        rebuild();
        platform::runDetached(_loadCurrent());
    }

    // Reads the stored showcase, both on opening and on retry. It clears the old failure and shows
    // the spinner first, then ends in exactly one of two states: selection loaded, or failure text
    // set.
    QCoro::Task<void> _loadCurrent() {
        QPointer<TrainerShowcaseSheet> self(this);
        core::ProviderContainer* container = &m_container;
        m_loading = true;
        m_loadFailed.reset();
        rebuild();
        const std::optional<User> user = container->read(currentUserProvider);
        std::optional<QList<ShowcaseEntry>> stored;
        std::optional<QString> failure;
        // The request needs the user's id, so a missing user is treated as a failed read, with the
        // same message area and retry.
        if (!user) {
            failure = AppLang::t(QStringLiteral("Sessione non disponibile"));
        } else {
            try {
                const QList<QJsonObject> items = co_await container->read(trainerServiceProvider)->getTrainerShowcase(user->id);
                // The entries are collected apart and handed over only when complete, so an
                // exception leaves stored empty.
                QList<ShowcaseEntry> entries;
                for (const QJsonObject& item : items)
                    entries.append({json::textOf(item.value(QLatin1String("kind"))), json::textOf(item.value(QLatin1String("id")))});
                stored = entries;
            } catch (...) {
                failure = apiErrorText(std::current_exception());
            }
        }
        if (!self) co_return;
        m_loading = false;
        // A failed read keeps nothing: saving waits for a good one, so the stored showcase is never overwritten blind.
        if (stored) {
            // The stored order becomes the selection order, so the badges first show the showcase
            // as it is now.
            m_selected = *stored;
            m_loaded = true;
        } else {
            m_loadFailed = failure;
        }
        rebuild();
    }

    // Adds or removes an entry. Removal is tested first, so a full showcase can still be reduced;
    // with 6 chosen, a seventh is refused with a toast and nothing changes. Removing the first of
    // A, B, C moves B to 1 and C to 2.
    void _toggle(const ShowcaseEntry& entry) {
        if (m_selected.contains(entry)) {
            m_selected.removeAll(entry);
        } else if (m_selected.size() >= kShowcaseMax) {
            showAppToast(this, AppLang::t(QStringLiteral("Massimo 6 programmi in evidenza")));
            return;
        } else {
            m_selected.append(entry);
        }
        refreshPositions();
    }

    // Replaces the stored showcase with the current selection, in its order. An empty selection is
    // sent too, as an empty list.
    QCoro::Task<void> _save() {
        if (m_saving || !m_loaded) co_return;
        QPointer<TrainerShowcaseSheet> self(this);
        QPointer<QWidget> window = this->window();
        m_saving = true;
        m_save->setLoading(true);
        // Copied before the wait, so a row pressed during the request does not alter what is being
        // sent.
        QList<TrainerService::ShowcaseItem> items;
        for (const ShowcaseEntry& e : m_selected) items.append({e.kind, e.id});
        std::exception_ptr failure;
        try {
            co_await m_container.read(trainerServiceProvider)->setMyShowcase(items);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        // On success m_saving is left true, because the sheet is closing and a further press must
        // not send the list again.
        if (!failure) {
            OverlayRoute::pop(this);
            if (window) showAppToast(window, AppLang::t(QStringLiteral("Profilo aggiornato")));
            co_return;
        }
        m_saving = false;
        m_save->setLoading(false);
        // The detail carried by the error, when there is one, is shown alone; otherwise the
        // general "Errore" text is used.
        const std::optional<QString> detail = apiErrorDetail(failure);
        showAppToast(this, detail ? *detail : profileErrorText(failure));
    }

    int selectedCount() const { return int(m_selected.size()); }

private:
    // Keeps the items whose owner is this user. Items with a missing or null owner are dropped,
    // which leaves out programs that belong to nobody, and a provider without a value gives an
    // empty list.
    QList<QJsonObject> ownItems(const core::AsyncValue<QList<QJsonObject>>& value, const QString& me) const {
        QList<QJsonObject> out;
        if (!value.hasValue()) return out;
        for (const QJsonObject& item : value.value()) {
            const QJsonValue owner = item.value(QLatin1String("owner_id"));
            if (!owner.isUndefined() && !owner.isNull() && json::textOf(owner) == me) out.append(item);
        }
        return out;
    }

    // Fills the list from scratch for the current state. A failed showcase read comes first, then
    // the spinner, then the rows, and each path ends in refreshPositions so the counter is right
    // even when there are no rows.
    void rebuild() {
        ui::clear(m_bodyColumn);
        // These pointers refer to the widgets just cleared from the column, so they must go before
        // refreshPositions walks the list.
        m_rows.clear();
        const core::AsyncValue<QList<QJsonObject>> workouts = m_container.read(trainerWorkoutsProvider);
        const core::AsyncValue<QList<QJsonObject>> splits = m_container.read(trainerSplitsProvider);
        QPointer<TrainerShowcaseSheet> self(this);
        // Until the showcase is loaded the button has no action; _save checks m_loaded again for
        // calls that come another way.
        m_save->setOnPressed(m_loaded ? std::function<void()>([self] {
            if (self) platform::runDetached(self->_save());
        })
                                      : std::function<void()>());
        if (m_loadFailed) {
            LoadErrorView::Options look;
            look.dangerMessage = true;
            look.messageName = QStringLiteral("showcaseLoadError");
            look.retryName = QStringLiteral("showcaseRetry");
            auto* failed = new LoadErrorView(AppLang::tArgs(QStringLiteral("Non riesco a leggere la vetrina: {e}"),
                                                            {{QStringLiteral("e"), *m_loadFailed}}),
                                             look);
            connect(failed, &LoadErrorView::retryRequested, this, [self] {
                if (self) platform::runDetached(self->_loadCurrent());
            });
            m_bodyColumn->addWidget(failed, 1);
            refreshPositions();
            return;
        }
        // The rows need all three reads, so a loaded showcase still waits here for the workouts
        // and splits.
        if (m_loading || !workouts.hasValue() || !splits.hasValue()) {
            auto* spinner = new KitSpinner(22);
            spinner->setObjectName(QStringLiteral("showcaseSpinner"));
            m_bodyColumn->addStretch(1);
            m_bodyColumn->addWidget(spinner, 0, Qt::AlignHCenter);
            m_bodyColumn->addStretch(1);
            refreshPositions();
            return;
        }
        // Read at each rebuild, so the ownership filter follows the user signed in at that moment.
        const std::optional<User> user = m_container.read(currentUserProvider);
        const QString me = user ? user->id : QString();
        const QList<QJsonObject> ownWorkouts = ownItems(workouts, me);
        const QList<QJsonObject> ownSplits = ownItems(splits, me);
        const auto label = [this](const QString& text) {
            QLabel* l = ui::text(text.toUpper(), ui::TextStyle::of(11, 700, ClientColors::textTertiary()));
            l->setContentsMargins(0, px(10), 0, px(4));
            m_bodyColumn->addWidget(l);
        };
        if (!ownWorkouts.isEmpty()) {
            label(AppLang::t(QStringLiteral("Allenamenti")));
            for (const QJsonObject& w : ownWorkouts) {
                QStringList parts;
                // Only the details present are joined: with both, a dot separates them; with a
                // duration alone, the subtitle is just the duration; with neither, the row has no
                // subtitle line.
                for (const char* key : {"duration", "difficulty"}) {
                    const QString t = json::textOf(w.value(QLatin1String(key)));
                    if (!t.isEmpty()) parts.append(t);
                }
                // The fallback covers a missing or null title; an empty string is shown as it is.
                const QJsonValue title = w.value(QLatin1String("title"));
                addRow({QStringLiteral("workout"), json::textOf(w.value(QLatin1String("id")))}, AppIcons::workout,
                       title.isUndefined() || title.isNull() ? AppLang::t(QStringLiteral("Allenamento")) : json::textOf(title),
                       parts.join(QStringLiteral(" · ")));
            }
        }
        if (!ownSplits.isEmpty()) {
            label(AppLang::t(QStringLiteral("Split settimanali")));
            for (const QJsonObject& s : ownSplits) {
                const QJsonValue days = s.value(QLatin1String("days_per_week"));
                // Only a JSON number is accepted: 4 gives "4 giorni/settimana", while a missing
                // value or the text "4" gives "- giorni/settimana". The clamp keeps a huge number
                // within the integer range before it is printed.
                const QString count = days.isDouble() ? QString::number(json::clampToInt64(days.toDouble())) : QStringLiteral("-");
                const QJsonValue name = s.value(QLatin1String("name"));
                addRow({QStringLiteral("split"), json::textOf(s.value(QLatin1String("id")))}, AppIcons::calendar,
                       name.isUndefined() || name.isNull() ? QStringLiteral("Split") : json::textOf(name),
                       count + QStringLiteral(" giorni/settimana"));
            }
        }
        if (ownWorkouts.isEmpty() && ownSplits.isEmpty()) {
            QLabel* none = ui::text(QStringLiteral("Crea prima un allenamento o uno split tuo: i programmi di sistema non si possono "
                                                   "mettere in evidenza."),
                                    ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("showcaseEmpty"));
            none->setWordWrap(true);
            m_bodyColumn->addWidget(none);
        }
        // Takes up the space left over, so a short list stays at the top.
        m_bodyColumn->addStretch(1);
        refreshPositions();
    }

    // Creates a row and records it with its entry, which is how refreshPositions finds the right
    // position later. The callback owns a copy of the entry and holds the sheet weakly.
    void addRow(const ShowcaseEntry& entry, AppGlyph icon, const QString& title, const QString& subtitle) {
        QPointer<TrainerShowcaseSheet> self(this);
        auto* row = new ShowcaseRow(icon, title, subtitle, [self, entry] {
            if (self) self->_toggle(entry);
        });
        row->setObjectName(QStringLiteral("showcaseRow_") + entry.kind + QLatin1Char('_') + entry.id);
        m_bodyColumn->addWidget(row);
        m_rows.append({entry, row});
    }

    // Derives every badge from the selection. indexOf gives -1 for an entry not chosen, so adding
    // 1 yields 0, the unselected state, and 1 for the first choice. With two chosen the counter
    // reads "2/6".
    void refreshPositions() {
        for (const auto& [entry, row] : m_rows) row->setPosition(int(m_selected.indexOf(entry)) + 1);
        m_counter->setText(QStringLiteral("%1/%2").arg(m_selected.size()).arg(kShowcaseMax));
        // The counter takes the primary colour at the limit, a sign that the next choice will be
        // refused.
        ui::TextStyle::of(14, 600, m_selected.size() >= kShowcaseMax ? AppColors::primary() : ClientColors::textSecondary())
            .apply(m_counter);
    }

    core::ProviderContainer& m_container;
    // The order of this list is the order saved and shown on the profile.
    QList<ShowcaseEntry> m_selected;
    QList<std::pair<ShowcaseEntry, ShowcaseRow*>> m_rows;
    QLabel* m_counter = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyColumn = nullptr;
    PrimaryButton* m_save = nullptr;
    // True from the start, so the first rebuild in the constructor already shows the spinner
    // instead of an empty list.
    bool m_loading = true;
    // Separate from m_loading, which also turns false after a failure; only a successful read sets
    // this and so allows saving.
    bool m_loaded = false;
    bool m_saving = false;
    std::optional<QString> m_loadFailed;
};

}  // namespace

// Opens the editor on the trainer's stored bio and specialties, and supplies the callback that
// writes them. The sheet gets plain copies, so a provider change while it is open does not alter
// what is being typed.
QCoro::Task<void> TrainerSettingsContent::_openEditProfile() {
    QPointer<QWidget> host = view();
    core::ProviderContainer* container = &m_container;
    // The sheet starts from the stored data: it waits for it, and a failed read opens nothing.
    const core::StoredValue<TrainerProfile> data = co_await core::storedValue(*container, trainerDataProvider, host.data());
    // The read can outlast the page, so the host is checked before either the toast or the sheet
    // uses it.
    if (!host) co_return;
    if (!data.value) {
        // The read can end without a value and without an exception; the message then has an empty
        // reason.
        showAppToast(host, AppLang::tArgs(QStringLiteral("Non riesco a leggere il tuo profilo: {e}"),
                                          {{QStringLiteral("e"), data.failure ? apiErrorText(data.failure) : QString()}}),
                     ToastOptions{.isError = true});
        co_return;
    }
    const TrainerProfile profile = *data.value;
    // Saves in a fixed order, bio then specialties, and stops at the first failure. Exceptions are
    // returned in the result, not thrown. It captures only the container, so it can finish after
    // both the sheet and the settings page are gone.
    const TrainerEditProfileSheet::Save save = [container](QString bio, QStringList specialties) -> QCoro::Task<ProfileSaveResult> {
        ProfileSaveResult result;
        std::shared_ptr<TrainerService> service = container->read(trainerServiceProvider);
        try {
            co_await service->saveBio(bio);
            // Set between the two requests, so a failure in the second is reported as a partial
            // save.
            result.bioSaved = true;
            co_await service->saveSpecialties(specialties);
        } catch (...) {
            result.failure = std::current_exception();
        }
        // A bio stored before a failure is shown too: the data is read again.
        if (result.bioSaved) container->invalidate(trainerDataProvider);
        co_return result;
    };
    const QString bio = profile.bio.value_or(QString());
    const QString specialties = profile.specialties.value_or(QString());
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [bio, specialties, save](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new TrainerEditProfileSheet(bio, specialties, save));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.useRootNavigator = true;
    options.centerOnDesktop = true;
    const QColor background = trainerSheetColor();
    co_await showAppBottomSheet<bool>(host, build, background, options);
}

// Asks what to do with the picture and acts after the sheet has closed. The buttons only return a
// word, "change" or "remove", so the picture work never runs inside the sheet's own callbacks.
QCoro::Task<void> TrainerSettingsContent::_showPictureOptions() {
    QPointer<QWidget> host = view();
    if (!host) co_return;
    const std::function<QWidget*(const DialogRoute<QString>&)> build = [](const DialogRoute<QString>& route) {
        auto* panel = new QWidget();
        panel->setObjectName(QStringLiteral("pictureOptionsSheet"));
        auto* column = new QVBoxLayout(panel);
        ui::padding(column, 20, 12, 20, 20);
        column->setSpacing(px(8));
        column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        auto* change = new AppActionButton(AppLang::t(QStringLiteral("Cambia Foto")), [route] { route.pop(QStringLiteral("change")); });
        change->setIcon(AppIcons::gallery);
        change->setObjectName(QStringLiteral("pictureChange"));
        auto* remove = new AppActionButton(AppLang::t(QStringLiteral("Rimuovi Foto")), [route] { route.pop(QStringLiteral("remove")); },
                                           AppActionVariant::danger);
        remove->setIcon(AppIcons::trash);
        remove->setObjectName(QStringLiteral("pictureRemove"));
        column->addWidget(change);
        column->addWidget(remove);
        return static_cast<QWidget*>(panel);
    };
    AppSheetOptions options;
    options.useRootNavigator = true;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    const std::optional<QString> choice = co_await showAppBottomSheet<QString>(host, build, background, options);
    // Closing the sheet without a choice gives no value, and the page may have gone while it was
    // open; both end here.
    if (!host || !choice) co_return;
    if (*choice == QLatin1String("change")) co_await _changeProfilePicture();
    else if (*choice == QLatin1String("remove")) co_await _deleteProfilePicture();
}

QCoro::Task<void> TrainerSettingsContent::_changeProfilePicture() {
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    // The flag is passed by address, so it must stay valid for the whole upload, and this object
    // with it. The provider is passed along because the picture shown comes from its data.
    co_await changeProPicture(*this, m_container, &_uploadingPicture, service->api(), trainerDataProvider);
}

QCoro::Task<void> TrainerSettingsContent::_deleteProfilePicture() {
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    co_await removeProPicture(*this, m_container, service->api(), trainerDataProvider);
}

// Opens the showcase sheet, which loads and saves by itself, so nothing has to be read here first
// and its result is not used.
QCoro::Task<void> TrainerSettingsContent::_openShowcaseManager() {
    QPointer<QWidget> host = view();
    if (!host) co_return;
    core::ProviderContainer* container = &m_container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [container](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new TrainerShowcaseSheet(*container));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.useRootNavigator = true;
    options.centerOnDesktop = true;
    // Leaves room above the sheet's own minimum of 480 by 600, which it sets through px.
    options.constraints = QSize(600, 760);
    const QColor background = trainerSheetColor();
    co_await showAppBottomSheet<bool>(host, build, background, options);
}
