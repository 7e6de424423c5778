/*
 * Shows the share sheet and turns the way it closes into a result. ShareSheet stacks two pages,
 * the destinations and the post form, and ends its route with an Outcome code. The link and export
 * rows only pop their code; showShareToCommunitySheet() waits for the route to finish and then
 * runs the matching callback. Publishing is different: publish() awaits onShare while the sheet is
 * open and pops kPublished only on success, so a failure leaves the form ready for another try.
 */
#include "widgets/community_share_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/focus_mark.h"
#include "widgets/layout.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/plan_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace community_share {

// The codes travel through DialogRoute<int>. kNone is never popped: it is what a sheet closed
// without a value counts as.
enum Outcome { kNone = 0, kPublished = 1, kLink = 2, kExport = 3 };

// The literals are decoded as UTF-8, which keeps accents and the ellipsis intact before the
// translation lookup.
QString tc(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// One destination: a tinted icon, the label and a short line.
QWidget* destinationRow(const char* object, const QString& icon, const QString& label, const QString& detail,
                        std::function<void()> onPressed) {
    ChoiceRow* row = planChoiceRow(new PlanSetIcon(icon, 18, AppColors::primary()), label, detail, std::move(onPressed));
    row->setObjectName(QString::fromLatin1(object));
    // Strong focus makes the row reachable with Tab as well as by click.
    row->setFocusPolicy(Qt::StrongFocus);
    return row;
}

// A scope chip of the post form.
class ScopeChip : public FocusPressable {
public:
    ScopeChip(const QString& label, QWidget* parent) : FocusPressable(parent), m_label(label) {
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(px(34));
        setMinimumWidth(px(96));
    }
    // Affects this chip alone; the press handler in postForm() clears the others. The property
    // exposes the state to code that knows the chip only as a QObject, while painting uses
    // m_selected.
    void setSelected(bool selected) {
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }
    bool selected() const { return m_selected; }
    QString label() const { return m_label; }
    bool isActive() const override { return isEnabled() && hasPressAction(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = box.height() / 2;
        const QColor accent = AppColors::primary();
        p.setPen(QPen(m_selected ? accent : ClientColors::fg(0.14), 1));
        // Selection wins over hover, and a disabled chip gets no hover fill.
        p.setBrush(m_selected ? planAlpha(accent, 0.14) : (isHovered() && isEnabled() ? ClientColors::fg(0.05) : Qt::transparent));
        p.drawRoundedRect(box, r, r);
        p.setFont(ui::TextStyle::of(13, m_selected ? 800 : 600).font());
        // The disabled colour is tested first, so it wins even over the selected one.
        p.setPen(!isEnabled() ? ClientColors::textTertiary() : (m_selected ? accent : ClientColors::textPrimary()));
        p.drawText(rect(), Qt::AlignCenter, m_label);
        // Drawn last so that the fill and the label do not cover the focus mark.
        paintFocusMark(p, box, r);
    }

private:
    QString m_label;
    bool m_selected = false;
};

// The content of the sheet. It owns the form's state and closes itself only through m_route, whose
// int is the Outcome.
class ShareSheet : public QWidget {
public:
    // The options are stored before the pages are built because destinations() and postForm() both
    // read them.
    ShareSheet(const DialogRoute<int>& route, CommunityShareOptions options) : m_route(route), m_options(std::move(options)) {
        setObjectName(QStringLiteral("communityShareSheet"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, px(10), 0, px(18));
        column->setSpacing(0);
        column->addWidget(planSheetHandle(), 0, Qt::AlignHCenter);
        column->addSpacing(px(14));
        m_pages = new QStackedWidget(this);
        column->addWidget(m_pages);
        // The order of the two calls fixes the page numbers: 0 for the destinations, 1 for the
        // form. The setCurrentIndex() calls depend on it.
        m_pages->addWidget(destinations());
        m_pages->addWidget(postForm());
    }

private:
    QWidget* destinations() {
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto* title = ui::text(m_options.title, ui::TextStyle::of(18, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("communityShareTitle"));
        title->setAlignment(Qt::AlignHCenter);
        col->addWidget(title);
        col->addSpacing(px(12));
        QPointer<ShareSheet> self(this);
        col->addWidget(destinationRow("shareToFriend", QStringLiteral("person"), tc("Un amico"), tc("Invia in una chat"), [self] {
            if (self) showAppToast(self, tc("Condivisione con amici in arrivo"));
        }));
        col->addWidget(destinationRow("shareToCommunity", QStringLiteral("people"), QStringLiteral("Community"),
                                      tc("Pubblica un post con il piano"), [self] {
                                          if (!self) return;
                                          self->m_pages->setCurrentIndex(1);
                                          // m_caption is still null when this handler is created,
                                          // since postForm() runs after destinations(). It is set
                                          // by the time anyone can press the row.
                                          self->m_caption->setFocus();
                                          // Puts the cursor behind the caption given in the
                                          // options, so typing continues it.
                                          self->m_caption->moveCursor(QTextCursor::End);
                                      }));
        if (m_options.onShareLink) {
            // The handler holds its own copy of the route and needs no pointer to the sheet. It
            // pops only the code; onShareLink runs once the sheet has closed.
            const DialogRoute<int> route = m_route;
            col->addWidget(destinationRow("shareLink", QStringLiteral("link-45deg"), QStringLiteral("Link"),
                                          tc("Un link che apre il piano"), [route] { route.pop(kLink); }));
        }
        if (m_options.onExport) {
            auto* line = new QWidget;
            line->setFixedHeight(1);
            // HexArgb keeps the alpha channel. The default colour name would drop it and turn the
            // faint line into a solid one.
            line->setStyleSheet(QStringLiteral("background:%1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
            col->addSpacing(px(6));
            col->addWidget(line);
            col->addSpacing(px(6));
            const DialogRoute<int> route = m_route;
            col->addWidget(destinationRow("shareExport", QStringLiteral("file-earmark-arrow-down"), tc("PDF, immagine o testo"),
                                          tc("Salva o invia il piano come file"), [route] { route.pop(kExport); }));
        }
        return page;
    }

    // Builds the form and sets m_caption, m_chips, m_scope, m_error and m_publish, which publish()
    // relies on.
    QWidget* postForm() {
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(px(16), 0, px(16), 0);
        col->setSpacing(px(10));
        auto* title = ui::text(QStringLiteral("Community"), ui::TextStyle::of(18, 700, ClientColors::textPrimary()));
        title->setAlignment(Qt::AlignHCenter);
        col->addWidget(title);
        m_caption = new QPlainTextEdit(m_options.caption, page);
        m_caption->setObjectName(QStringLiteral("communityShareCaption"));
        m_caption->setFixedHeight(px(96));
        const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
        // The first arg() call fills %1 to %3 in one go, and each later call fills the lowest
        // number left: radius, padding, font size and finally %7, which appears twice and gets the
        // primary colour in both places.
        m_caption->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:%4px;"
                                                "padding:%5px;font-size:%6px;selection-background-color:%7;}"
                                                "QPlainTextEdit:focus{border-color:%7;}")
                                     .arg(css(ClientColors::fg(0.04)), css(ClientColors::textPrimary()), css(ClientColors::fg(0.12)))
                                     .arg(px(12))
                                     .arg(px(10))
                                     .arg(px(14))
                                     .arg(css(AppColors::primary())));
        col->addWidget(m_caption);
        auto* who = ui::text(tc("Chi lo vede"), ui::TextStyle::of(12, 700, ClientColors::textSecondary()), page);
        col->addWidget(who);
        auto* chips = new QHBoxLayout();
        chips->setSpacing(px(8));
        // The order matters: m_chips follows it, and the preselection below picks index 0 or 1.
        // "Globale" and "Entrambi" share the scope "global" and differ in whether they need a gym.
        const struct {
            const char* label;
            const char* scope;
            bool needsGym;
            const char* object;
        } scopes[] = {{"Palestra", "local", true, "scopeLocal"}, {"Globale", "global", false, "scopeGlobal"},
                      {"Entrambi", "global", true, "scopeBoth"}};
        for (const auto& s : scopes) {
            auto* chip = new ScopeChip(tc(s.label), page);
            chip->setObjectName(QString::fromLatin1(s.object));
            // Without a gym only "Globale" stays enabled.
            chip->setEnabled(!s.needsGym || m_options.hasGym);
            const QString scope = QString::fromLatin1(s.scope);
            chip->setOnPressed([this, chip, scope] {
                // Chips are compared by pointer, not by scope; otherwise a tap on "Globale" would
                // light up "Entrambi" as well.
                for (ScopeChip* c : m_chips) c->setSelected(c == chip);
                m_scope = scope;
            });
            m_chips << chip;
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        col->addLayout(chips);
        // Start on "Palestra" with a gym, else on "Globale".
        const int first = m_options.hasGym ? 0 : 1;
        // Has to come after the loop that fills m_chips.
        m_chips.at(first)->setSelected(true);
        // setSelected() does not touch m_scope, so the starting scope is set here to match the
        // selected chip.
        m_scope = first == 0 ? QStringLiteral("local") : QStringLiteral("global");

        m_error = ui::text(QString(), ui::TextStyle::of(12.5, 600, ClientColors::danger()), page);
        m_error->setObjectName(QStringLiteral("communityShareError"));
        m_error->setWordWrap(true);
        // Hidden until a publish fails, so it takes no room in the form before that.
        m_error->hide();
        col->addWidget(m_error);
        col->addSpacing(px(4));
        auto* actions = new QHBoxLayout();
        actions->setSpacing(px(10));
        auto* back = new AppActionButton(tc("Indietro"), [this] {
            // Ignored during a publish, which keeps the form in view for the error that may
            // follow.
            if (!m_publishing) m_pages->setCurrentIndex(0);
        }, AppActionVariant::neutral, page);
        back->setObjectName(QStringLiteral("communityShareBack"));
        actions->addWidget(back);
        m_publish = new PrimaryButton(tc("Pubblica"), [this] { publish(); }, page);
        m_publish->setObjectName(QStringLiteral("communitySharePublish"));
        m_publish->setFullWidth(true);
        actions->addWidget(m_publish, 1);
        col->addLayout(actions);
        col->addStretch(1);
        return page;
    }

    // Runs one publish at a time: m_publishing stays set until onShare has finished. The caption
    // and the scope are read at the press, so edits made during the request do not change what is
    // sent. An earlier error is hidden before the new attempt.
    void publish() {
        if (m_publishing || !m_options.onShare) return;
        m_publishing = true;
        m_publish->setLoading(true);
        m_error->hide();
        // The lambda captures nothing on purpose. Its closure is a temporary that dies at the end
        // of this statement, whereas parameters are copied into the coroutine's frame and stay
        // valid across the co_await.
        platform::runDetached([](QPointer<ShareSheet> self, std::function<QCoro::Task<void>(QString, QString)> onShare,
                                 QString caption, QString scope, DialogRoute<int> route) -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                QCoro::Task<void> sharing = onShare(caption, scope);
                co_await std::move(sharing);
            } catch (...) {
                // Catches whatever onShare throws, either when it is called or while it is
                // awaited, and keeps it for after the handler.
                failure = std::current_exception();
            }
            // The sheet can be dismissed while the request runs; then there are no widgets to
            // update and no route to pop.
            if (!self) co_return;
            // Reset on success and failure alike, so that after an error the button works again.
            self->m_publishing = false;
            self->m_publish->setLoading(false);
            if (failure) {
                self->m_error->setText(AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}));
                self->m_error->show();
                co_return;
            }
            route.pop(kPublished);
        }(QPointer<ShareSheet>(this), m_options.onShare, m_caption->toPlainText().trimmed(), m_scope, m_route));
    }

    DialogRoute<int> m_route;
    CommunityShareOptions m_options;
    QStackedWidget* m_pages = nullptr;
    QPlainTextEdit* m_caption = nullptr;
    QList<ScopeChip*> m_chips;
    // The value handed to onShare, "local" or "global"; it does not tell "Globale" from
    // "Entrambi".
    QString m_scope;
    QLabel* m_error = nullptr;
    PrimaryButton* m_publish = nullptr;
    bool m_publishing = false;
};

}  // namespace community_share

// The options are taken by value because they are needed again after the sheet has closed, when
// the caller's object may be gone. The context is not used after the wait.
QCoro::Task<bool> showShareToCommunitySheet(QWidget* context, CommunityShareOptions options) {
    using namespace community_share;
    // The builder captures its own copy, which leaves the local options intact for the callbacks
    // below.
    std::function<QWidget*(const DialogRoute<int>&)> build = [options](const DialogRoute<int>& route) -> QWidget* {
        return new ShareSheet(route, options);
    };
    AppSheetOptions sheetOptions;
    sheetOptions.shapeRadius = 20;
    sheetOptions.centerOnDesktop = true;
    const QColor background = planSheetBackground();
    QCoro::Task<std::optional<int>> showing = showAppBottomSheet<int>(context, std::move(build), background, sheetOptions);
    const std::optional<int> outcome = co_await std::move(showing);
    // Dismissing the sheet yields no value, which becomes kNone: no callback runs and the result
    // is false.
    const int picked = outcome.value_or(kNone);
    // Runs only after the awaited sheet has ended, so whatever the callback opens does not sit on
    // top of it. The export callback below follows the same rule.
    if (picked == kLink && options.onShareLink) options.onShareLink();
    if (picked == kExport && options.onExport) options.onExport();
    co_return picked == kPublished;
}
