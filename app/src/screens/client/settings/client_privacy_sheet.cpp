// The client's privacy sheet: who may write (saved at once, one save at a
// time, the previous mode back when refused), the data export to a chosen
// file, the erasure and the legal pages.

#include "screens/client/settings/client_settings_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/account/account_deletion.h"
#include "widgets/account/legal_pages.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/plan_format_sheet.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One choice of who may write to the client. "value" is the word exchanged with the service;
// "title" and "description" are Italian source texts that go through AppLang::t only when a card
// is built, so the table itself can stay constexpr.
struct PrivacyModeInfo {
    const char* value;
    const char* title;
    const char* description;
};

// The order here is the order of the cards on the sheet. Each value also ends the card's object
// name, "staff_only" giving "privacyMode_staff_only". A mode from the service that is not in this
// table ticks no card.
constexpr PrivacyModeInfo kPrivacyModes[] = {
    {"public", "Pubblico", "Chiunque nella tua palestra può scriverti"},
    {"private", "Privato", "Richiede approvazione prima che altri possano scriverti"},
    {"staff_only", "Solo Staff", "Solo trainer e staff della palestra possono scriverti"},
};

// Anything other than the two named values, "private" included, takes the primary colour, so an
// unknown mode still gets a valid colour.
QColor privacyModeColor(const QString& value) {
    if (value == QLatin1String("public")) return ClientColors::success();
    if (value == QLatin1String("staff_only")) return ClientColors::danger();
    return AppColors::primary();
}

// A tappable card of the sheet: a tinted square with a dot of the colour,
// the title and the line under it, and a tick or a chevron at the end.
class PrivacyCard : public KitPressable {
public:
    // "chevron" separates the two uses: cards with it lead somewhere, cards without it are options
    // that can carry the tick. The selection is fixed at construction, so a changed choice needs
    // new cards, which PrivacySheet::showOptions builds.
    PrivacyCard(const QString& title, const QString& line, QColor color, bool selected, bool chevron, std::function<void()> onTap,
                QWidget* parent)
        : KitPressable(parent), m_color(std::move(color)), m_selected(selected), m_option(!chevron) {
        setMinimumHeight(px(64));
        auto* row = new QHBoxLayout(this);
        ui::padding(row, 14, 12);
        row->setSpacing(px(12));
        auto* mark = new QWidget(this);
        mark->setFixedSize(px(36), px(36));
        // The mark and the labels let mouse events through, so a press on them reaches the card
        // underneath instead of stopping at the child.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mark = mark;
        row->addWidget(mark);
        QLabel* titleLabel = ui::text(title, ui::TextStyle::of(15, 600, ClientColors::textPrimary()), this);
        titleLabel->setObjectName(QStringLiteral("privacyCardTitle"));
        QLabel* lineLabel = ui::text(line, ui::TextStyle::of(12, 400, ClientColors::textSecondary()), this);
        lineLabel->setWordWrap(true);
        for (QLabel* l : {titleLabel, lineLabel}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addLayout(ui::vbox({titleLabel, ui::gap(2), lineLabel}), 1);
        // An option that is not selected still gets this label, with an empty text, so every card
        // has the same row structure.
        auto* end = new QLabel(chevron ? QStringLiteral("›") : selected ? QStringLiteral("✓") : QString(), this);
        ui::TextStyle::of(chevron ? 20 : 16, 700, chevron ? ClientColors::textTertiary() : AppColors::primary()).apply(end);
        end->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(end);
        setOnPressed(std::move(onTap));
        setProperty("selected", selected);
    }

protected:
    double focusRingRadius() const override { return px(16); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = px(m_option ? 16 : 12);
        QPainterPath card;
        // The half-pixel inset centres the thin border on whole pixels and keeps its outer half
        // inside the widget; without it the edge would be cut off.
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        QColor fill = m_selected ? AppColors::primary() : ClientColors::fg(isHovered() ? 0.06 : 0.04);
        // The selected fill is the full primary colour until here, and drops to a tenth of its
        // opacity so that the text stays readable. The border keeps the solid colour.
        if (m_selected) fill.setAlphaF(0.10);
        p.fillPath(card, fill);
        QColor border = m_selected ? AppColors::primary() : ClientColors::fg(0.08);
        p.setPen(QPen(border, m_selected ? 1.25 : 1.0));
        p.drawPath(card);
        // The mark widget paints nothing itself. It only reserves a place in the layout, and its
        // geometry tells the card where to draw the tinted square and the dot.
        const QRectF markBox = QRectF(m_mark->geometry());
        QPainterPath square;
        square.addRoundedRect(markBox, px(10), px(10));
        QColor tint = m_color;
        tint.setAlphaF(0.15);
        p.fillPath(square, tint);
        // The border pen is still set from the card's outline and would put a ring around the dot.
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(markBox.center(), px(6), px(6));
    }

private:
    QColor m_color;
    bool m_selected;
    // True for a mode card, false for an action card; it only picks the corner radius, 16 against
    // 12.
    bool m_option;
    QWidget* m_mark = nullptr;
};

// The title, the data actions and the legal entries are built once in the constructor, while the
// mode cards are thrown away and rebuilt by showOptions after each change of m_mode, m_loading or
// m_saving. The coroutines hold a QPointer to the sheet, because it can be closed while they wait.
class PrivacySheet : public QWidget {
public:
    explicit PrivacySheet(core::ProviderContainer& container) : m_container(container) {
        setObjectName(QStringLiteral("privacySheet"));
        setMinimumWidth(px(480));
        // The content scrolls when the window is too low for it.
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* body = new QWidget();
        auto* column = new QVBoxLayout(body);
        scroll->setWidget(body);
        ui::clearScrollArea(scroll);
        outer->addWidget(scroll);
        ui::padding(column, 24);
        column->setSpacing(px(12));
        QLabel* title = ui::text(AppLang::t(QStringLiteral("Impostazioni Privacy")), ui::TextStyle::of(20, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("privacySheetTitle"));
        column->addWidget(title);
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Scegli chi può contattarti")),
                                   ui::TextStyle::of(13, 400, ClientColors::textSecondary())));
        m_options = new QVBoxLayout();
        m_options->setSpacing(px(12));
        column->addLayout(m_options);
        column->addWidget(ui::hairline());
        column->addWidget(caption(QStringLiteral("I tuoi dati")));
        // The card callbacks start work through this guarded pointer, so a callback that runs
        // after the sheet has gone does nothing.
        QPointer<PrivacySheet> self(this);
        column->addWidget(action(QStringLiteral("Esporta i miei dati"), QStringLiteral("Scarica tutti i tuoi dati in formato JSON"),
                                 AppColors::primary(), QStringLiteral("privacyExport"), [self] {
                                     if (self) platform::runDetached(self->_exportData());
                                 }));
        column->addWidget(action(QStringLiteral("Elimina account"), QStringLiteral("Rimuove i tuoi dati personali. Irreversibile."),
                                 ClientColors::danger(), QStringLiteral("privacyErase"), [self] {
                                     if (self) platform::runDetached(self->_confirmEraseAccount());
                                 }));
        column->addWidget(caption(QStringLiteral("Documenti legali")));
        for (const LegalPageEntry& l : legalPageEntries()) {
            const QString key = l.key;
            column->addWidget(action(l.title, l.subtitle, AppColors::primary(), QStringLiteral("privacyLegal_") + key, [self, key] {
                if (self) self->_openLegalPage(key);
            }));
        }
        column->addStretch(1);
        // m_loading is still true, so this first call shows the spinner. It comes before load(),
        // which calls showOptions again once the mode is known.
        showOptions();
        platform::runDetached(load());
    }

    // A QScrollArea limits its own size hint, which would make the sheet scroll even with room to
    // spare, so the hint is taken from the scrolled body. A body of px(400) by px(700) gives
    // px(480) by px(700). The scroll area has to exist before this is called.
    QSize sizeHint() const override {
        const QWidget* body = findChild<QScrollArea*>()->widget();
        return QSize(std::max(px(480), body->sizeHint().width()), body->sizeHint().height());
    }

    QString mode() const { return m_mode; }

    // Reads the saved mode and then opens the cards for tapping. A failed read is not reported:
    // the sheet falls back to "public" and leaves the loading state all the same.
    QCoro::Task<void> load() {
        QPointer<PrivacySheet> self(this);
        QString mode = QStringLiteral("public");
        try {
            mode = co_await m_container.read(clientServiceProvider)->getPrivacyMode();
        } catch (...) {
            mode = QStringLiteral("public");
        }
        // The result stays in a local variable until this check, since the members may have gone
        // during the wait.
        if (!self) co_return;
        m_mode = mode;
        m_loading = false;
        showOptions();
    }

    // One save at a time: a choice while one is out is ignored; a refused
    // save puts the previous mode back.
    QCoro::Task<void> _setMode(QString value) {
        // Until load() has finished m_mode is only a default, so a choice made then would have no
        // true previous mode to go back to. "value" is taken by copy and lives in the coroutine,
        // not in the card that was tapped, which the next showOptions removes.
        if (value == m_mode || m_saving || m_loading) co_return;
        QPointer<PrivacySheet> self(this);
        const QString previous = m_mode;
        // The choice is shown before the service answers. Going from "public" to "private", the
        // tick moves at once with a spinner below; if the save is refused, m_mode returns to
        // "public" and the cards are built again.
        m_mode = value;
        m_saving = true;
        showOptions();
        // Both handlers only fill in this text, so the check that the sheet still exists and the
        // clean-up below are written once for success and failure.
        std::optional<QString> failure;
        try {
            co_await m_container.read(clientServiceProvider)->setPrivacyMode(value);
        } catch (const std::exception& error) {
            failure = apiErrorText(error);
        } catch (...) {
            failure = apiErrorText(std::current_exception());
        }
        if (!self) co_return;
        // Cleared on both outcomes and before showOptions; left set, it would keep the spinner on
        // screen and make every later choice be ignored.
        m_saving = false;
        if (failure) {
            m_mode = previous;
            showAppToast(this, AppLang::t(QStringLiteral("Errore: ")) + *failure, ToastOptions{.isError = true});
        } else {
            showAppToast(this, AppLang::t(QStringLiteral("Privacy aggiornata")));
        }
        showOptions();
    }

    QCoro::Task<void> _exportData() {
        QPointer<PrivacySheet> self(this);
        QWidget* card = accountProgressCard();
        card->setObjectName(QStringLiteral("privacyProgress"));
        QPointer<OverlayRoute> progress = dialog_detail::presentModal(dialog_detail::hostFor(this), card, false);
        // Captures the pointer by reference and empties it, so a second call does nothing. The
        // QPointer also covers a dialog that has already been destroyed.
        const auto closeProgress = [&progress] {
            if (progress) progress->close();
            progress = nullptr;
        };
        QJsonObject exported;
        try {
            exported = co_await m_container.read(clientServiceProvider)->exportMyData();
        } catch (const std::exception& error) {
            closeProgress();
            // The toast needs the sheet as its host, so it is skipped when the sheet has been
            // closed, while the progress card is closed either way.
            if (self) showAppToast(self, AppLang::t(QStringLiteral("Errore esportazione: ")) + apiErrorText(error), ToastOptions{.isError = true});
            co_return;
        } catch (...) {
            closeProgress();
            if (self)
                showAppToast(self, AppLang::t(QStringLiteral("Errore esportazione: ")) + apiErrorText(std::current_exception()),
                             ToastOptions{.isError = true});
            co_return;
        }
        // The progress dialog goes whatever happens next, the sheet gone too.
        closeProgress();
        if (!self) co_return;
        const QByteArray bytes = privacyExportBytes(exported);
        const QString path = saveFilePathWithSystemDialog(this, AppLang::t(QStringLiteral("Salva esportazione")),
                                                          privacyExportFileName(core::currentDateTime().date()));
        // The sheet is checked again because it may have gone while the system dialog was open. An
        // empty path ends the export without a message.
        if (!self || path.isEmpty()) co_return;
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // or short write leaves an existing export as it was.
        QSaveFile file(path);
        // The order matters: open, then write, then commit, each tried only if the one before
        // succeeded. A byte count other than the full size counts as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            showAppToast(this, AppLang::t(QStringLiteral("Errore esportazione: ")) + file.errorString(), ToastOptions{.isError = true});
            co_return;
        }
        showAppToast(this, AppLang::t(QStringLiteral("Esportazione salvata")));
    }

    QCoro::Task<void> _confirmEraseAccount() {
        QPointer<PrivacySheet> self(this);
        const bool erased = co_await showAccountDeletionDialog(this, m_container);
        // The sheet closes only after an actual erasure; a cancelled dialog leaves it open.
        if (erased && self) OverlayRoute::pop(self);
    }

    void _openLegalPage(const QString& key) { platform::runDetached(openLegalPage(this, key)); }

private:
    static QLabel* caption(const QString& text) {
        ui::TextStyle style = ui::TextStyle::of(12, 700, ClientColors::textSecondary());
        style.letterSpacing = 0.6;
        style.upperCase = true;
        QLabel* label = ui::text(AppLang::t(text), style);
        label->setContentsMargins(0, px(8), 0, 0);
        return label;
    }
    // Builds a card that is never selected and has a chevron. The name becomes the object name and
    // is not translated, unlike the title and the line.
    QWidget* action(const QString& title, const QString& line, const QColor& color, const QString& name, std::function<void()> onTap) {
        auto* card = new PrivacyCard(AppLang::t(title), AppLang::t(line), color, false, true, std::move(onTap), this);
        card->setObjectName(name);
        return card;
    }
    // Redraws the option area from m_mode, m_loading and m_saving, so those must be set before the
    // call.
    void showOptions() {
        ui::clear(m_options);
        if (m_loading) {
            m_options->addWidget(new KitSpinner(24), 0, Qt::AlignHCenter);
            return;
        }
        QPointer<PrivacySheet> self(this);
        for (const PrivacyModeInfo& info : kPrivacyModes) {
            const QString value = QString::fromUtf8(info.value);
            auto* card = new PrivacyCard(AppLang::t(QString::fromUtf8(info.title)), AppLang::t(QString::fromUtf8(info.description)),
                                         privacyModeColor(value), value == m_mode, false,
                                         [self, value] {
                                             if (self) platform::runDetached(self->_setMode(value));
                                         },
                                         this);
            card->setObjectName(QStringLiteral("privacyMode_") + value);
            m_options->addWidget(card);
        }
        // The cards remain on screen and can still be tapped during a save; it is _setMode that
        // turns those taps away.
        if (m_saving) {
            auto* spinner = new KitSpinner(18);
            spinner->setObjectName(QStringLiteral("privacySaving"));
            m_options->addWidget(spinner, 0, Qt::AlignHCenter);
        }
    }

    // Held by reference and used after waits, so the container has to outlive the sheet.
    core::ProviderContainer& m_container;
    QVBoxLayout* m_options;
    QString m_mode = QStringLiteral("public");
    bool m_loading = true;
    bool m_saving = false;
};

}  // namespace

// The day is written year first, as 2025-03-05 for 5 March 2025, so exports sort by date when
// listed by name.
QString privacyExportFileName(const QDate& localDay) {
    return QStringLiteral("movara-fit-export-") + localDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json");
}

QByteArray privacyExportBytes(const QJsonObject& exported) {
    // Qt indents by four spaces; the file is indented by two (JSON texts
    // hold no raw line breaks, so each line's leading blanks are indentation).
    const QList<QByteArray> lines = QJsonDocument(exported).toJson(QJsonDocument::Indented).split('\n');
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        qsizetype lead = 0;
        while (lead < line.size() && line[lead] == ' ') ++lead;
        // Half of the leading blanks are kept: a line at the second level goes from eight to four.
        // The rest of the line is copied unchanged, blanks inside texts included.
        out += QByteArray(lead / 2, ' ') + line.mid(lead);
        if (i + 1 < lines.size()) out += '\n';
    }
    // toJson ends with a line break, which the loop reproduces; trimming removes it. The text
    // starts and ends with a brace, so nothing inside the JSON is touched.
    return out.trimmed();
}

QCoro::Task<void> showClientPrivacySheet(QWidget* context, core::ProviderContainer& container) {
    // The builder captures a plain pointer by value, so it does not refer back to this coroutine's
    // parameter. The container itself must live as long as the sheet.
    core::ProviderContainer* c = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new PrivacySheet(*c));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 560;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : QColor(0x12, 0x12, 0x12);
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
