/*
 * Builds the form for one weekly split and writes it through the client service. The constructor
 * turns the workout maps into dropdown choices, reads the split into day slots and lays out cover,
 * name and day rows. The callbacks of the cover picker and dropdowns then write into m_cover and
 * m_days, while the name is read from its field only on saving. save() checks the name, locks the
 * button and hands copies to the static coroutine runSave(), which reaches the page again through
 * a guarded pointer. Success invalidates two providers and closes the page; failure leaves it open
 * with its entries.
 */
#include "screens/client/workout/client_split_editor.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_plans.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/library/plan_cover_picker.h"
#include "widgets/plan_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace split_editor {

QString ts(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// The container is held by reference, so it has to outlive the page.
class SplitEditorPage : public QWidget {
public:
    SplitEditorPage(core::ProviderContainer& container, QList<QJsonObject> workouts, std::optional<QJsonObject> existing)
        : m_container(container), m_existing(std::move(existing)) {
        setObjectName(QStringLiteral("SplitEditorPage"));
        setAutoFillBackground(true);
        // A new split is read as an empty map, so the lookups below yield empty strings and one
        // path serves creating and editing.
        const QJsonObject split = m_existing.value_or(QJsonObject());
        QSet<QString> offered;
        for (const QJsonObject& w : workouts) {
            const QString id = client_plans::idText(w.value(QLatin1String("id")));
            // Workouts without an id cannot be scheduled and repeated ids are dropped, the first
            // one giving the label: ids 4, 4 and 7 make two choices.
            if (id.isEmpty() || offered.contains(id)) continue;
            offered.insert(id);
            const QString title = w.value(QLatin1String("title")).toString();
            m_choices.append({id, title.isEmpty() ? ts("Allenamento") : title});
        }
        // Has to follow the loop, because the complete set of offered ids goes in with the split.
        // The rows index the result with 0 to 6, so it must hold seven slots.
        m_days = client_plans::editorDays(split, offered);
        const QString storedCover = split.value(QLatin1String("image_url")).toString();
        // An address made only of spaces counts as no cover; any other is kept exactly as stored.
        if (!storedCover.trimmed().isEmpty()) m_cover = storedCover;

        QWidget* column = ui::centredColumn(this, 640);
        auto* col = new QVBoxLayout(column);
        col->setContentsMargins(px(16), px(14), px(16), px(16));
        col->setSpacing(px(12));
        col->addWidget(planPageTopBar(m_existing ? ts("Modifica Split") : ts("Nuova Split"), [this] { popRoute(this); },
                                      nullptr, column));

        auto* scroll = new QScrollArea(column);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget();
        auto* cc = new QVBoxLayout(content);
        cc->setContentsMargins(0, 0, 0, 0);
        cc->setSpacing(px(10));

        // Cover beside the name.
        // The page owns the cover's address: the picker shows what it is given.
        auto pickerRef = std::make_shared<QPointer<PlanCoverPicker>>();
        PlanCoverPicker::Options cover;
        cover.imageUrl = m_cover;
        cover.fallbackIcon = AppIcons::gallery;
        cover.accent = AppColors::primary();
        cover.service = m_container.read(clientServiceProvider);
        cover.side = 76;
        // The picker is constructed from these options, so it does not exist yet when this
        // callback is made. The callback reaches it through the shared slot, which is filled right
        // after construction, and skips the update if the picker has been deleted.
        cover.onChanged = [this, pickerRef](std::optional<QString> url) {
            m_cover = url;
            if (*pickerRef) (*pickerRef)->setImageUrl(url);
        };
        auto* picker = new PlanCoverPicker(cover, content);
        picker->setObjectName(QStringLiteral("splitCover"));
        *pickerRef = picker;
        m_name = new QLineEdit(split.value(QLatin1String("name")).toString(), content);
        m_name->setObjectName(QStringLiteral("splitName"));
        m_name->setPlaceholderText(ts("es. Push/Pull/Legs"));
        m_name->setMinimumHeight(px(40));
        // The three-argument arg() fills %1 to %3 at once, and the single ones then take the
        // lowest number left: %4 the radius, %5 the padding, %6 the focus colour. The translucent
        // border needs HexArgb, since a plain name() drops the alpha.
        m_name->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:%4px;padding:0 %5px;}"
                                             "QLineEdit:focus{border-color:%6;}")
                                  .arg(ClientColors::surface().name(), ClientColors::textPrimary().name(),
                                       ClientColors::fg(0.14).name(QColor::HexArgb))
                                  .arg(px(12))
                                  .arg(px(12))
                                  .arg(AppColors::primary().name()));
        auto* nameLabel = ui::text(ts("Nome Split"), ui::TextStyle::of(12, 700, ClientColors::textSecondary()), content);
        auto* nameCol = ui::vbox({nameLabel, ui::gap(6), m_name});
        auto* head = new QHBoxLayout();
        head->setSpacing(px(14));
        head->addWidget(picker, 0, Qt::AlignVCenter);
        head->addLayout(nameCol, 1);
        cc->addLayout(head);
        cc->addSpacing(px(6));

        const QStringList names = client_plans::weekdayNames(AppLang::isEnglish());
        // The same index selects the name, the row and the slot in m_days, so the names must come
        // in the order in which the days are stored.
        for (int day = 0; day < 7; ++day) cc->addWidget(dayRow(day, names.at(day), content));
        cc->addStretch(1);
        scroll->setWidget(content);
        col->addWidget(scroll, 1);

        m_save = new PrimaryButton(m_existing ? ts("Salva Modifiche") : ts("Crea Split"), [this] { save(); }, column);
        m_save->setObjectName(QStringLiteral("splitSave"));
        m_save->setFullWidth(true);
        col->addWidget(m_save);
    }

private:
    // The id goes into the day slot and the label is only shown, so two workouts with the same
    // title stay distinct.
    struct Choice {
        QString id;
        QString label;
    };

    // Ties one dropdown to m_days[day]. Rest is the first item and carries an invalid QVariant,
    // which is also the value passed for an empty slot, so a rest day opens with that item's
    // value.
    QWidget* dayRow(int day, const QString& name, QWidget* parent) {
        auto* tile = new QWidget(parent);
        tile->setObjectName(QStringLiteral("splitDayRow"));
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("QWidget#splitDayRow{background:%1;border:1px solid %2;border-radius:%3px;}")
                                .arg(ClientColors::surface().name(), ClientColors::fg(0.08).name(QColor::HexArgb))
                                .arg(px(14)));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(px(14), px(8), px(10), px(8));
        row->setSpacing(px(10));
        auto* label = new QLabel(name, tile);
        label->setObjectName(QStringLiteral("splitDayLabel"));
        label->setFixedWidth(px(92));
        row->addWidget(label);
        QList<AppDropdownItem> items{{QVariant(), ts("Riposo")}};
        for (const Choice& c : m_choices) items.append({c.id, c.label});
        const QVariant value = m_days.at(day) ? QVariant(*m_days.at(day)) : QVariant();
        auto* pick = new AppDropdown(value, items, [this, day, label](const QVariant& v) {
            // An invalid value and an empty text are both stored as rest, so a filled slot never
            // gets an empty id from here. The label is restyled afterwards because its look is
            // read back from the slot.
            m_days[day] = v.isValid() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt;
            styleDayLabel(label, day);
        }, tile);
        pick->setObjectName(QStringLiteral("splitDayPick"));
        pick->setHint(ts("Riposo"));
        pick->setExpanded(true);
        row->addWidget(pick, 1);
        styleDayLabel(label, day);
        return tile;
    }

    // Takes the state from m_days, not from an argument, so the slot has to be written before the
    // call.
    void styleDayLabel(QLabel* label, int day) {
        const bool training = m_days.at(day).has_value();
        ui::TextStyle::of(14, training ? 800 : 600, training ? AppColors::primary() : ClientColors::textTertiary()).apply(label);
    }

    // The name is the only required entry: a week made up of rest days passes.
    void save() {
        if (m_saving) return;
        const QString name = m_name->text().trimmed();
        if (name.isEmpty()) {
            showAppToast(this, ts("Inserisci un nome per la split"));
            return;
        }
        // Set before the coroutine starts, so another click during the request ends at the guard
        // above.
        m_saving = true;
        m_save->setLoading(true);
        const QJsonObject schedule = client_plans::writtenSchedule(m_days);
        // The id decides between the two requests in runSave(): present for an edit, absent for a
        // new split.
        platform::runDetached(runSave(QPointer<SplitEditorPage>(this), m_container.read(clientServiceProvider), name, schedule,
                                      m_cover, m_existing ? std::optional<QString>(client_plans::idText(m_existing->value(QLatin1String("id"))))
                                                          : std::nullopt));
    }

    // Static and fed by value, so the arguments live in the coroutine's own frame and the request
    // can finish after the page has been deleted.
    static QCoro::Task<void> runSave(QPointer<SplitEditorPage> self, std::shared_ptr<ClientService> service, QString name,
                                     QJsonObject schedule, std::optional<QString> cover, std::optional<QString> splitId) {
        // Kept until after the page check, so that success and failure share that check and the
        // unlocking of the button.
        std::exception_ptr failure;
        try {
            // The argument order differs between the calls: the cover precedes the name in an
            // update and comes last in a creation.
            QCoro::Task<void> saving = splitId ? service->updateSplit(*splitId, cover, name, schedule)
                                               : service->createSplit(name, schedule, cover);
            co_await std::move(saving);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        self->m_saving = false;
        self->m_save->setLoading(false);
        if (failure) {
            showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}),
                         ToastOptions::errorIf(true));
            co_return;
        }
        self->m_container.invalidate(clientWorkoutsProvider);
        self->m_container.invalidate(clientDataProvider);
        // Comes last because it takes the page away; nothing may use self after it.
        popRoute(self);
    }

    core::ProviderContainer& m_container;
    std::optional<QJsonObject> m_existing;
    QList<Choice> m_choices;
    // One slot per weekday, counted from 0; an empty one means rest.
    QList<std::optional<QString>> m_days;
    std::optional<QString> m_cover;
    QLineEdit* m_name = nullptr;
    PrimaryButton* m_save = nullptr;
    bool m_saving = false;
};

}  // namespace split_editor

// The page is created without a parent, so the caller must put it into a route or own it
// otherwise.
QWidget* createSplitEditorPage(core::ProviderContainer& container, QList<QJsonObject> workouts,
                               std::optional<QJsonObject> existing) {
    return new split_editor::SplitEditorPage(container, std::move(workouts), std::move(existing));
}
