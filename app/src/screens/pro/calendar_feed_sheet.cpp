/*
 * Fetches the token of the calendar feed and draws a sheet around it: a spinner, an error with a
 * retry, or the address with its buttons. The constructor starts load(), which sets m_phase and
 * m_token and then calls rebuild(), so a change of state shows only once rebuild() has run.
 * rotate() asks first and then goes through the same load(). tokenOf() and openCalendarUri() need
 * no sheet and serve other screens too; the opener behind the latter is one value shared by the
 * whole process.
 */
#include "screens/pro/calendar_feed_sheet.h"

#include "widgets/secret_clipboard.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/pro_calendar_providers.h"
#include "services/pro_calendar_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/agenda_blocks.h"
#include "widgets/calendar_paint.h"
#include "widgets/elided_text.h"
#include "widgets/external_links.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Created on first use, so an opener can be set even while other file-level objects are still
// being initialised.
CalendarUriOpener& feedOpener() {
    static CalendarUriOpener opener;
    return opener;
}

QFont calendarFeedFont() { return calendar_paint::font(13, 600); }

}  // namespace

void setCalendarUriOpener(CalendarUriOpener opener) { feedOpener() = std::move(opener); }

// A replacement opener gets the text exactly as given and its answer is returned; only the default
// path parses the address. StrictMode refuses text that breaks the URL rules, for instance a bare
// space, instead of repairing it, so callers must pass an encoded address.
bool openCalendarUri(const QString& address) {
    if (feedOpener()) return feedOpener()(address);
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    return openExternally(url);
}

namespace calendar_feed {

// A value that is not a string, such as a number, is refused before the pattern is tried rather
// than turned into text. "ab_9-" passes, while "a/b" gives none, since its slash would add a step
// to the address path.
std::optional<QString> tokenOf(const QJsonObject& reply) {
    const QJsonValue v = reply.value(QLatin1String("token"));
    if (!v.isString()) return std::nullopt;
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    const QString token = v.toString();
    if (!safe.match(token).hasMatch()) return std::nullopt;
    return token;
}

}  // namespace calendar_feed

CalendarFeedSheet::CalendarFeedSheet(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("calendarFeedSheet"));
    auto* body = new QWidget();
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(12));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The frame is made once; rebuild() empties only m_column inside it, so the title stays while
    // the phases change.
    outer->addWidget(new AgendaSheetFrame(AppLang::t(QStringLiteral("Collega il tuo calendario")), body));
    rebuild();
    // A QCoro task starts when it is called and goes on after its handle is dropped, so this runs
    // load() up to its first wait and the constructor does not block on the reply.
    load(false);
}

QString CalendarFeedSheet::feedAddress() const { return m_token ? ProCalendarService::feedUrlFor(*m_token) : QString(); }

QCoro::Task<void> CalendarFeedSheet::load(bool rotate) {
    QPointer<CalendarFeedSheet> self(this);
    // Numbers each request so that only the latest may change the sheet: if request 1 is still
    // open when request 2 starts, the reply to 1 finds m_generation at 2 and is dropped.
    const int generation = ++m_generation;
    m_phase = Phase::loading;
    rebuild();
    const std::shared_ptr<ProCalendarService> service = m_container.read(proCalendarServiceProvider);
    std::optional<QString> token;
    try {
        QCoro::Task<QJsonObject> call = service->getCalendarFeed(rotate);
        const QJsonObject reply = co_await std::move(call);
        token = calendar_feed::tokenOf(reply);
    } catch (...) {
        // A failed call is treated like a reply without a usable token; both end in the failed
        // phase.
        token.reset();
    }
    // The sheet may have been closed during the wait, so self is tested before m_generation is
    // read through it, and this is not used from here on.
    if (!self || generation != self->m_generation) co_return;
    // A failure leaves an earlier token in m_token; the failed phase keeps it off the sheet,
    // because rebuild() looks at the phase first.
    if (token) self->m_token = token;
    self->m_phase = token ? Phase::ready : Phase::failed;
    self->rebuild();
}

QCoro::Task<void> CalendarFeedSheet::rotate() {
    QPointer<CalendarFeedSheet> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Rigenera"));
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    options.danger = true;
    QCoro::Task<std::optional<bool>> confirm =
        showConfirmDialog(this, AppLang::t(QStringLiteral("Rigenerare il link?")),
                          AppLang::t(QStringLiteral("Il vecchio link smette di funzionare: dovrai aggiungere di nuovo il calendario con "
                                                    "quello nuovo.")),
                          options);
    const std::optional<bool> yes = co_await std::move(confirm);
    // A dismissed dialog gives no value and counts as a refusal, so the token is replaced only
    // after an explicit yes.
    if (!self || !yes.value_or(false)) co_return;
    QCoro::Task<void> loading = self->load(true);
    co_await std::move(loading);
}

void CalendarFeedSheet::copy() {
    if (!m_token) return;
    // The address is a capability (whoever has it reads the agenda): a secret's copy.
    copySecretToClipboard(feedAddress());
    showAppToast(this, AppLang::t(QStringLiteral("Link copiato")));
}

// failure is the untranslated text; it is looked up here, so callers must not translate it first.
void CalendarFeedSheet::open(const QString& address, const QString& failure) {
    if (!openCalendarUri(address)) showAppToast(this, AppLang::t(failure), ToastOptions::errorIf(true));
}

// Each phase returns as soon as its own widgets are in place. While loading there are no buttons,
// so the sheet itself offers no way to start a second request.
void CalendarFeedSheet::rebuild() {
    ui::clear(m_column);
    QLabel* intro = ui::text(AppLang::t(QStringLiteral("Allenamenti, consulenze, lezioni dei corsi e impegni finiscono nel tuo calendario e si "
                                                       "aggiornano da soli, ogni qualche ora.")),
                             ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    intro->setWordWrap(true);
    m_column->addWidget(intro);
    if (m_phase == Phase::loading) {
        auto* spinner = new KitSpinner(22);
        spinner->setObjectName(QStringLiteral("calendarFeedLoading"));
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    QPointer<CalendarFeedSheet> self(this);
    // Testing m_token as well as the phase is what allows it to be dereferenced without a check
    // below.
    if (m_phase == Phase::failed || !m_token) {
        QLabel* error = ui::text(AppLang::t(QStringLiteral("Impossibile creare il link")), ui::TextStyle::of(13.5, 700, QColor(0xDC, 0x26, 0x26)));
        error->setObjectName(QStringLiteral("calendarFeedError"));
        m_column->addWidget(error);
        auto* retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [self] {
            if (self) self->load(false);
        });
        retry->setObjectName(QStringLiteral("calendarFeedRetry"));
        m_column->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    // The two handlers keep their own copy of the token, so they open the address this build was
    // drawn for, whatever happens to m_token later.
    const QString token = *m_token;
    auto* google = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi a Google Calendar")), [self, token] {
        if (self) self->open(ProCalendarService::googleSubscribeUriFor(token), QStringLiteral("Impossibile aprire Google Calendar"));
    }, AppActionVariant::primary);
    google->setObjectName(QStringLiteral("calendarFeedGoogle"));
    google->setIcon(AppIcons::calendar);
    m_column->addWidget(google);
    auto* system = new AppActionButton(AppLang::t(QStringLiteral("Apple Calendar o Outlook")), [self, token] {
        if (self) self->open(ProCalendarService::webcalUrlFor(token), QStringLiteral("Nessuna app calendario trovata per aprire il link"));
    });
    system->setObjectName(QStringLiteral("calendarFeedSystem"));
    m_column->addWidget(system);
    m_column->addWidget(ui::text(AppLang::t(QStringLiteral("Oppure copia il link")), ui::TextStyle::of(12, 700, ClientColors::textSecondary())));
    auto* box = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.12), .borderWidth = 1, .radius = 10});
    box->setObjectName(QStringLiteral("calendarFeedBox"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(12), px(6), px(6), px(6));
    line->setSpacing(px(8));
    // The label may be shortened to fit; copy() takes the address from feedAddress() again and not
    // from the label, so the clipboard gets it whole.
    auto* address = new ElidedText(feedAddress(), calendarFeedFont(), ClientColors::textPrimary(), 1);
    address->setObjectName(QStringLiteral("calendarFeedAddress"));
    line->addWidget(address, 1);
    auto* copyButton = new AppActionIconButton(AppIcons::copy, [self] {
        if (self) self->copy();
    });
    copyButton->setObjectName(QStringLiteral("calendarFeedCopy"));
    copyButton->setTip(AppLang::t(QStringLiteral("Copia link")));
    line->addWidget(copyButton);
    m_column->addWidget(box);
    QLabel* hint = ui::text(AppLang::t(QString::fromUtf8("Per aggiungerlo a mano: in Google Calendar apri \"Altri calendari\" → \"+\" → \"Da "
                                                         "URL\" e incolla il link.")),
                            ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    hint->setWordWrap(true);
    m_column->addWidget(hint);
    auto* regenerate = new AppActionButton(AppLang::t(QStringLiteral("Rigenera link")), [self] {
        if (self) self->rotate();
    }, AppActionVariant::danger);
    regenerate->setObjectName(QStringLiteral("calendarFeedRotate"));
    m_column->addWidget(regenerate, 0, Qt::AlignLeft);
}

QCoro::Task<void> showCalendarFeedSheet(QWidget* context, core::ProviderContainer& container) {
    // The builder keeps a plain pointer, so the container must outlive the sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [c](const DialogRoute<bool>&) -> QWidget* { return new CalendarFeedSheet(*c); };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.75, 0.5, 0.95};
    const QColor background = ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, builder, background, options);
    co_await std::move(sheet);
}
