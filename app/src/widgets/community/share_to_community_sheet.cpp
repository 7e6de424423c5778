/*
 * Shows a bottom sheet that asks where to share something and, for the community, collects a
 * caption and an audience and publishes the post. The sheet is a stack of two pages, the
 * destination cards and the post form, and it closes by popping its route with an Outcome.
 * Publishing runs while the sheet is still open, so that a failure can be shown and tried again.
 * The link and export callbacks run only after the sheet has closed, in showShareToCommunitySheet,
 * which turns the outcome into its bool result. While a post is being sent, m_submitting blocks
 * the sheet's own buttons and the audience chips.
 */
#include "widgets/community/share_to_community_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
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

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace share_to_community {

// These values travel through the route as plain ints. kNone stands for Cancel and also for a
// sheet that closed without giving a result.
enum Outcome { kNone = 0, kPublished = 1, kLink = 2, kExport = 3 };

// The text is read as UTF-8 because some labels hold characters outside ASCII, such as "…".
QString tc(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// HexArgb keeps the alpha, which Qt style sheets read as #AARRGGBB. Without it the faint caption
// background, fg(0.04), would become a solid colour.
QString cssColor(const QColor& c) { return c.name(QColor::HexArgb); }

ToastOptions shareErrorToast() {
    ToastOptions options;
    options.isError = true;
    return options;
}

// One destination of the chooser: an icon over a bold name and a small line,
// in a rounded box; the community card is drawn in the accent colour.
class DestinationCard : public FocusPressable {
public:
    DestinationCard(QString icon, QString name, QString detail, bool accent, QWidget* parent = nullptr)
        : FocusPressable(parent), m_icon(std::move(icon)), m_name(std::move(name)), m_detail(std::move(detail)), m_accent(accent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(px(112));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The texts are painted and not held by child labels, so a screen reader learns the card's
        // name only from here.
        setAccessibleName(m_name);
    }
    QString name() const { return m_name; }
    QSize sizeHint() const override { return QSize(px(120), px(112)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset puts a 1-pixel outline on pixel centres, so it is drawn sharp and
        // not cut at the edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = px(14);
        const QColor accent = AppColors::primary();
        QColor fill = m_accent ? planAlpha(accent, 0.08) : ClientColors::fg(0.035);
        if (isHovered()) fill = m_accent ? planAlpha(accent, 0.14) : ClientColors::fg(0.07);
        p.setPen(QPen(m_accent ? accent : ClientColors::fg(0.10), m_accent ? 1.2 : 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(box, r, r);
        const double icon = px(24);
        const QColor ink = m_accent ? accent : ClientColors::textPrimary();
        IconLibrary::paintTinted(p, QRectF((width() - icon) / 2, px(18), icon, icon), IconLibrary::setIconPath(m_icon), ink);
        p.setPen(ink);
        p.setFont(ui::TextStyle::of(14, 800).font());
        // Before scaling, the icon takes 18 to 42 from the top, the name 50 to 72, and the detail
        // starts at 74. At a height of 112 the detail has 112 - 80 = 32 left, ending 6 above the
        // bottom. The name is cut with an ellipsis while the detail wraps.
        const QRectF nameBox(px(6), px(50), width() - px(12), px(22));
        p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(m_name, Qt::ElideRight, int(nameBox.width())));
        p.setPen(ClientColors::textSecondary());
        p.setFont(ui::TextStyle::of(11.5, 500).font());
        p.drawText(QRectF(px(6), px(74), width() - px(12), height() - px(80)), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   m_detail);
        // Painted last, so the focus mark lies over the fill and the outline.
        paintFocusMark(p, box, r);
    }

private:
    QString m_icon, m_name, m_detail;
    bool m_accent;
};

// The full-width export row: a document icon, the title and a line, a chevron.
class ExportRow : public FocusPressable {
public:
    explicit ExportRow(QWidget* parent = nullptr) : FocusPressable(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(px(64));
        setAccessibleName(QStringLiteral("PDF, immagine o testo"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = px(14);
        p.setPen(QPen(ClientColors::fg(0.10), 1.0));
        p.setBrush(isHovered() ? ClientColors::fg(0.07) : ClientColors::fg(0.035));
        p.drawRoundedRect(box, r, r);
        const double icon = px(22);
        IconLibrary::paintTinted(p, QRectF(px(16), (height() - icon) / 2, icon, icon), IconLibrary::setIconPath(QStringLiteral("file-earmark-text")),
                                 AppColors::primary());
        // Before scaling this is 16 + 22 + 14 = 52. In a row 400 wide the texts run from 52 to 360
        // and the chevron from 368 to 384, so a gap of 8 stays between them.
        const double left = px(16) + icon + px(14);
        const double chevron = px(16);
        p.setPen(ClientColors::textPrimary());
        p.setFont(ui::TextStyle::of(14, 800).font());
        p.drawText(QRectF(left, px(12), width() - left - chevron - px(24), px(20)), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("PDF, immagine o testo"));
        p.setPen(ClientColors::textSecondary());
        p.setFont(ui::TextStyle::of(12, 500).font());
        p.drawText(QRectF(left, px(33), width() - left - chevron - px(24), px(18)), Qt::AlignLeft | Qt::AlignVCenter,
                   tc("Scarica o invia fuori dall'app"));
        IconLibrary::paintTinted(p, QRectF(width() - chevron - px(16), (height() - chevron) / 2, chevron, chevron),
                                 IconLibrary::setIconPath(QStringLiteral("chevron-right")), ClientColors::textTertiary());
        paintFocusMark(p, box, r);
    }
};

// An audience chip of the post form. One that is not available stays
// tappable (it explains why it cannot be chosen) but is drawn at 40 %.
class ScopeChip : public FocusPressable {
public:
    ScopeChip(QString icon, const QString& label, QString value, bool available, QWidget* parent)
        : FocusPressable(parent), m_icon(std::move(icon)), m_label(label), m_value(std::move(value)), m_available(available) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(px(40));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setProperty("available", available);
        setAccessibleName(label);
    }
    // A chip that is not available never becomes selected, whatever the caller asks for. The state
    // is also put into a dynamic property, beside "available", where it can be read without
    // knowing this class.
    void setSelected(bool selected) {
        m_selected = selected && m_available;
        setProperty("selected", m_selected);
        update();
    }
    bool selected() const { return m_selected; }
    bool available() const { return m_available; }
    QString value() const { return m_value; }
    QString label() const { return m_label; }
    QSize sizeHint() const override { return QSize(px(96), px(40)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!m_available) p.setOpacity(0.4);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = px(12);
        const QColor accent = AppColors::primary();
        p.setPen(QPen(m_selected ? accent : ClientColors::fg(0.14), 1));
        // Hovering changes the fill only on an available chip, so one that cannot be chosen gives
        // no sign of being ready.
        p.setBrush(m_selected ? planAlpha(accent, 0.10) : (isHovered() && m_available ? ClientColors::fg(0.05) : QColor(Qt::transparent)));
        p.drawRoundedRect(box, r, r);
        const QColor ink = m_selected ? accent : ClientColors::textPrimary();
        // The selected label is bolder and therefore wider, so the width is measured with the font
        // of the current state.
        const QFont font = ui::TextStyle::of(13, m_selected ? 800 : 600).font();
        const QFontMetrics fm(font);
        const double icon = px(15);
        // The icon and label are centred as one group, with the label capped so that a margin
        // remains. Before scaling, in a chip 96 wide a long label gets 96 - 15 - 22 = 59 and the
        // group starts at (96 - 15 - 6 - 59) / 2 = 8; a label 40 wide starts the group at 17.5.
        const double textWidth = std::min<double>(fm.horizontalAdvance(m_label), width() - icon - px(22));
        const double start = (width() - icon - px(6) - textWidth) / 2;
        IconLibrary::paintTinted(p, QRectF(start, (height() - icon) / 2, icon, icon), IconLibrary::setIconPath(m_icon), ink);
        p.setFont(font);
        p.setPen(ink);
        // The extra 1 is slack for rounding, so a label that just fits is not cut with an
        // ellipsis.
        p.drawText(QRectF(start + icon + px(6), 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_label, Qt::ElideRight, int(textWidth + 1)));
        paintFocusMark(p, box, r);
    }

private:
    QString m_icon, m_label, m_value;
    bool m_available;
    bool m_selected = false;
};

// A caption box that grows with its text from two to four lines.
class CaptionEdit : public QPlainTextEdit {
public:
    CaptionEdit(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
        setObjectName(QStringLiteral("communityShareCaption"));
        setPlaceholderText(tc("Aggiungi una descrizione…"));
        // Tab moves on to the next control instead of putting a tab character into the caption.
        setTabChangesFocus(true);
        // The first arg() call fills %1 to %3; each later call fills the lowest number left, so
        // their order must follow %4 to %7. The last one fills both places of %7, the selection
        // and the focused border.
        setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:%4px;"
                                     "padding:%5px;font-size:%6px;selection-background-color:%7;}"
                                     "QPlainTextEdit:focus{border-color:%7;}")
                          .arg(cssColor(ClientColors::fg(0.04)), cssColor(ClientColors::textPrimary()), cssColor(ClientColors::fg(0.12)))
                          .arg(px(12))
                          .arg(px(8))
                          .arg(px(14))
                          .arg(cssColor(AppColors::primary())));
        QObject::connect(document(), &QTextDocument::contentsChanged, this, [this] { fit(); });
        // The starting text was set before the signal was connected, so the first height has to be
        // set by hand.
        fit();
    }

private:
    // The layout of a QPlainTextEdit gives its document height in lines, not pixels, so it can be
    // clamped directly to 2 to 4. The sum then adds px(16) for the padding above and below, the
    // document margin twice and 2 for the borders. With a line of 18, a margin of 4 and no
    // scaling, three lines give 54 + 16 + 8 + 2 = 80.
    void fit() {
        const int line = QFontMetrics(font()).lineSpacing();
        const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 2, 4);
        setFixedHeight(lines * line + px(16) + 2 * int(document()->documentMargin()) + 2);
    }
};

// Holds the state shared by the two pages: the audience, the caption box, the chips and whether a
// post is being sent. Both pages are built at once, so a caption or audience already entered
// survives going back to the destinations.
class ShareSheet : public QWidget {
public:
    ShareSheet(const DialogRoute<int>& route, CommunityShareOptions options) : m_route(route), m_options(std::move(options)) {
        setObjectName(QStringLiteral("communityShareSheet"));
        // Set before postForm() runs, because the chips compare themselves with it to find the one
        // selected at the start. Without a gym the start is "global", the one audience that needs
        // none.
        m_scope = m_options.hasGym ? QStringLiteral("local") : QStringLiteral("global");
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, px(10), 0, px(14));
        column->setSpacing(0);
        column->addWidget(planSheetHandle(), 0, Qt::AlignHCenter);
        column->addSpacing(px(14));
        m_pages = new QStackedWidget(this);
        column->addWidget(m_pages);
        // The order fixes the page numbers: 0 is the destinations, used by the back button, and 1
        // is the form, used by showForm.
        m_pages->addWidget(destinations());
        m_pages->addWidget(postForm());
    }

private:
    // Used by both pages, which differ only in the object name. The press is ignored while a post
    // is being sent, so the sheet stays to report how it went.
    QWidget* cancelButton(QWidget* parent, const char* object) {
        QPointer<ShareSheet> self(this);
        auto* cancel = new AppActionButton(tc("Annulla"), [self] {
            if (self && !self->m_submitting) self->m_route.pop(kNone);
        }, AppActionVariant::neutral, parent);
        cancel->setObjectName(QString::fromLatin1(object));
        return cancel;
    }

    QWidget* destinations() {
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(px(18), 0, px(18), 0);
        col->setSpacing(0);
        auto* heading = ui::text(tc("Dove vuoi condividerlo?"), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
        heading->setObjectName(QStringLiteral("communityShareHeading"));
        heading->setAlignment(Qt::AlignHCenter);
        auto* line = ui::text(tc("Scegli un destinatario o pubblica in community"),
                              ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
        col->addWidget(heading);
        col->addSpacing(px(4));
        col->addWidget(line);
        col->addSpacing(px(16));
        // The button callbacks hold the sheet weakly, so a press that arrives after the sheet is
        // gone does nothing.
        QPointer<ShareSheet> self(this);
        auto* cards = new QHBoxLayout();
        cards->setSpacing(px(10));
        auto* friendCard = new DestinationCard(QStringLiteral("person"), tc("Un amico"), tc("Invia in chat"), false, page);
        friendCard->setObjectName(QStringLiteral("shareToFriend"));
        friendCard->setOnPressed([self] {
            if (self) showAppToast(self, tc("Condivisione con amici in arrivo"));
        });
        cards->addWidget(friendCard, 1);
        auto* community = new DestinationCard(QStringLiteral("people"), QStringLiteral("Community"), tc("Pubblica un post"), true, page);
        community->setObjectName(QStringLiteral("shareToCommunity"));
        community->setOnPressed([self] {
            if (self) self->showForm();
        });
        cards->addWidget(community, 1);
        // The card exists only when the caller gave a link callback. It just closes the sheet with
        // kLink, through its own copy of the route; the callback itself is run later by
        // showShareToCommunitySheet.
        if (m_options.onShareLink) {
            const DialogRoute<int> route = m_route;
            auto* link = new DestinationCard(QStringLiteral("link-45deg"), QStringLiteral("Link"), tc("Invia fuori dall'app"), false, page);
            link->setObjectName(QStringLiteral("shareLink"));
            link->setOnPressed([route] { route.pop(kLink); });
            cards->addWidget(link, 1);
        }
        col->addLayout(cards);
        // Works like the link card: the row needs an export callback to appear, and pressing it
        // only closes the sheet with kExport.
        if (m_options.onExport) {
            col->addSpacing(px(10));
            const DialogRoute<int> route = m_route;
            auto* row = new ExportRow(page);
            row->setObjectName(QStringLiteral("shareExport"));
            row->setOnPressed([route] { route.pop(kExport); });
            col->addWidget(row);
        }
        col->addSpacing(px(8));
        col->addWidget(cancelButton(page, "communityShareCancel"), 0, Qt::AlignHCenter);
        return page;
    }

    QWidget* postForm() {
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        col->setContentsMargins(px(18), 0, px(18), 0);
        col->setSpacing(px(12));
        QPointer<ShareSheet> self(this);
        // Going back is blocked while sending, so a failure finds the user still on the form.
        auto* back = new AppActionIconButton(AppIcons::arrowBack, [self] {
            if (self && !self->m_submitting) self->m_pages->setCurrentIndex(0);
        }, AppIconButtonLook{.ghost = true}, page);
        back->setObjectName(QStringLiteral("communityShareBack"));
        back->setTip(tc("Indietro"));
        auto* title = ui::text(m_options.title, ui::TextStyle::of(17, 800, ClientColors::textPrimary()), page);
        title->setObjectName(QStringLiteral("communityShareTitle"));
        col->addLayout(ui::hbox({back, ui::gap(6), title, ui::stretch()}));
        m_caption = new CaptionEdit(m_options.caption, page);
        col->addWidget(m_caption);
        auto* chips = new QHBoxLayout();
        chips->setSpacing(px(8));
        // The value is what the chip stands for inside the sheet; shareScopeSent turns it into
        // what is sent.
        const struct {
            const char* label;
            const char* value;
            const char* icon;
            bool needsGym;
            const char* object;
        } scopes[] = {{"Palestra", "local", "house-door", true, "scopeLocal"},
                      {"Globale", "global", "globe", false, "scopeGlobal"},
                      {"Entrambi", "both", "collection", true, "scopeBoth"}};
        for (const auto& s : scopes) {
            // A chip is available if it needs no gym or there is one. Without a gym, "local" and
            // "both" are shown but cannot be chosen, and "global" can.
            auto* chip = new ScopeChip(QString::fromLatin1(s.icon), tc(s.label), QString::fromLatin1(s.value),
                                       !s.needsGym || m_options.hasGym, page);
            chip->setObjectName(QString::fromLatin1(s.object));
            chip->setSelected(chip->value() == m_scope);
            chip->setOnPressed([self, chip] {
                if (self) self->pickScope(chip);
            });
            m_chips << chip;
            chips->addWidget(chip, 1);
        }
        col->addLayout(chips);
        col->addSpacing(px(2));
        m_publish = new AppActionButton(tc("Pubblica"), [self] {
            if (self) self->submit();
        }, AppActionVariant::primary, page);
        m_publish->setObjectName(QStringLiteral("communitySharePublish"));
        m_publish->setMinimumHeight(px(46));
        col->addWidget(m_publish);
        col->addWidget(cancelButton(page, "communityShareFormCancel"), 0, Qt::AlignHCenter);
        return page;
    }

    // The page is switched first, so the caption box is visible when it takes the focus. The
    // cursor goes to the end so that typing continues after the caption supplied by the caller.
    void showForm() {
        m_pages->setCurrentIndex(1);
        m_caption->setFocus();
        m_caption->moveCursor(QTextCursor::End);
    }

    // Pressing an unavailable chip explains why and leaves the current audience as it was.
    // Otherwise the loop sets every chip, which keeps exactly one selected.
    void pickScope(ScopeChip* picked) {
        if (m_submitting) return;
        if (!picked->available()) {
            showAppToast(this, tc("Iscriviti a una palestra per pubblicare qui"));
            return;
        }
        m_scope = picked->value();
        for (ScopeChip* c : m_chips) c->setSelected(c == picked);
    }

    void setSubmitting(bool submitting) {
        m_submitting = submitting;
        m_publish->setLabel(submitting ? tc("Pubblicazione…") : tc("Pubblica"));
        // Ending a submission removes the override instead of forcing the button on, which leaves
        // its enabled state to the button's own rule.
        m_publish->setEnabledOverride(submitting ? std::optional<bool>(false) : std::nullopt);
    }

    // Does nothing while an earlier post is still being sent, so a double press publishes once,
    // and nothing when the caller gave no onShare.
    void submit() {
        if (m_submitting || !m_options.onShare) return;
        setSubmitting(true);
        // The lambda captures nothing and gets everything as by-value parameters. Those are kept
        // in the coroutine's frame, while captures would live in the temporary lambda object,
        // which is destroyed at the end of this statement although the coroutine may still be
        // waiting.
        platform::runDetached([](QPointer<ShareSheet> self, std::function<QCoro::Task<void>(QString, QString)> onShare,
                                 QString caption, QString scope, DialogRoute<int> route) -> QCoro::Task<void> {
            // The exception is kept and dealt with after the try, so the check that the sheet
            // still exists comes first for success and failure alike.
            std::exception_ptr failure;
            try {
                QCoro::Task<void> sharing = onShare(caption, scope);
                co_await std::move(sharing);
            } catch (...) {
                failure = std::current_exception();
            }
            // If the sheet was destroyed during the wait, the result is dropped: no message is
            // shown and the route is not popped a second time.
            if (!self) co_return;
            if (failure) {
                // Unlocks the form with the caption and the audience unchanged, so the same post
                // can be tried again.
                self->setSubmitting(false);
                showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}),
                             shareErrorToast());
                co_return;
            }
            // m_submitting stays set on success, which keeps the buttons blocked until the sheet
            // is gone.
            route.pop(kPublished);
        }(QPointer<ShareSheet>(this), m_options.onShare, m_caption->toPlainText().trimmed(), shareScopeSent(m_scope), m_route));
    }

    DialogRoute<int> m_route;
    CommunityShareOptions m_options;
    QStackedWidget* m_pages = nullptr;
    QPlainTextEdit* m_caption = nullptr;
    QList<ScopeChip*> m_chips;
    // The value of the chosen chip, not the one sent: "both" stays "both" here and is converted
    // only in submit.
    QString m_scope;
    AppActionButton* m_publish = nullptr;
    bool m_submitting = false;
};

}  // namespace share_to_community

// "both" is sent as "global"; "local" and "global" pass through unchanged.
QString shareScopeSent(const QString& chipValue) {
    return chipValue == QLatin1String("both") ? QStringLiteral("global") : chipValue;
}

// The result is true only after a post was published; a cancelled sheet, a link and an export all
// give false. The options are taken by value because they are needed again after the wait.
QCoro::Task<bool> showShareToCommunitySheet(QWidget* context, CommunityShareOptions options) {
    using namespace share_to_community;
    // The builder holds its own copy of the options, so the sheet and the code after the wait do
    // not share one object.
    std::function<QWidget*(const DialogRoute<int>&)> build = [options](const DialogRoute<int>& route) -> QWidget* {
        return new ShareSheet(route, options);
    };
    AppSheetOptions sheetOptions;
    sheetOptions.shapeRadius = 20;
    sheetOptions.centerOnDesktop = true;
    sheetOptions.isScrollControlled = true;
    const QColor background = planSheetBackground();
    QCoro::Task<std::optional<int>> showing = showAppBottomSheet<int>(context, std::move(build), background, sheetOptions);
    const std::optional<int> outcome = co_await std::move(showing);
    // A sheet closed without a result gives no value, which is treated like Cancel.
    const int picked = outcome.value_or(kNone);
    // Run once the sheet has given its result, so whatever these callbacks open does not have to
    // share the screen with a sheet still waiting for a choice.
    if (picked == kLink && options.onShareLink) options.onShareLink();
    if (picked == kExport && options.onExport) options.onExport();
    co_return picked == kPublished;
}
