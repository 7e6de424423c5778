/*
 * Runs the owner's page of gym challenges: one segment lists the challenges, the other the
 * completions waiting for a yes or no, and both lists are loaded together whichever is shown. An
 * answer lands in the ListState of its list, and rebuild() turns the state of the shown segment
 * into a spinner, an error, an empty note or rows. Code that changes state therefore ends in
 * rebuild() or _reload() rather than editing rows itself. Confirmations go through the money
 * intent store, so one with an unknown outcome comes back as a box with a "Verifica" button and
 * blocks a second answer until it is settled. The coroutines may outlive the widget, so they test
 * a QPointer after waiting, before they touch the screen.
 */
#include "screens/owner/challenges/owner_gym_challenges_screen.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "config/api_config.h"
#include "core/provider_container.h"
#include "icons/app_svg_icon.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "screens/owner/challenges/gym_challenge_editor.h"
#include "screens/owner/challenges/gym_challenge_list_view.h"
#include "screens/owner/challenges/gym_points.h"
#include "screens/shell/page_registry.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_host.h"
#include "widgets/shell/side_panel.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace gym_challenges {

namespace {

// Used where the parts are needed as one string; the list rows receive the parts unjoined.
const QString kChallengeJoint = QStringLiteral("  ·  ");

// An absent key reads as undefined in Qt's JSON and an explicit null as null; the texts below
// treat both as "no value".
bool isMissing(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

}  // namespace

// A missing, non-numeric or non-finite count gives 0, which makes _openEdit() skip its question
// and deleteText() use the wording without a count.
int winnersOf(const QJsonObject& challenge) {
    const QJsonValue v = challenge.value(QLatin1String("winners_count"));
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    return json::clampToInt(v.toDouble());
}

// Only a JSON true counts. A 1, a "true" string or a missing key reads as closed, which adds
// "chiusa" to the subtitle and leaves "Elimina" as the sole menu entry.
bool isActive(const QJsonObject& challenge) {
    const QJsonValue v = challenge.value(QLatin1String("active"));
    return v.isBool() && v.toBool();
}

// An exact match: another value, or none, is shown as an automatic challenge with its target.
bool isManual(const QJsonObject& challenge) {
    return challenge.value(QLatin1String("verification")) == QJsonValue(QStringLiteral("manual"));
}

// The order of the parts is the order on screen. A manual, active challenge with reward 50,
// max_winners 10, winners_count 3 and no end gives "Conferma manuale", "50 💎", "3/10 vincitori".
QStringList challengeSubtitleParts(const QJsonObject& c) {
    QStringList parts;
    parts << (isManual(c) ? QStringLiteral("Conferma manuale")
                          : QStringLiteral("Automatica · obiettivo ") + json::textOf(c.value(QLatin1String("target"))));
    parts << json::textOf(c.value(QLatin1String("reward"))) + QStringLiteral(" 💎");
    const QJsonValue max = c.value(QLatin1String("max_winners"));
    // Without a cap there is no fraction to show, so winners_count is left out even when it is
    // present.
    if (isMissing(max)) {
        parts << QStringLiteral("fino a esaurimento");
    } else {
        const QJsonValue count = c.value(QLatin1String("winners_count"));
        // With a cap of 10 and no count yet this reads "0/10 vincitori" instead of an empty
        // number.
        parts << (isMissing(count) ? QStringLiteral("0") : json::textOf(count)) + QStringLiteral("/") + json::textOf(max) +
                     QStringLiteral(" vincitori");
    }
    const QJsonValue ends = c.value(QLatin1String("ends_at"));
    // The first ten characters are the day of an ISO 8601 timestamp; the time after them is
    // dropped. A null or empty end adds no part.
    if (ends.isString() && !ends.toString().isEmpty()) parts << QStringLiteral("scade ") + ends.toString().left(10);
    if (!isActive(c)) parts << QStringLiteral("chiusa");
    return parts;
}

QString challengeSubtitle(const QJsonObject& c) { return challengeSubtitleParts(c).join(kChallengeJoint); }

// A missing or null name becomes "Cliente", while an empty string is kept as it is.
QStringList completionSubtitleParts(const QJsonObject& completion) {
    const QJsonValue name = completion.value(QLatin1String("client_name"));
    const QString who = isMissing(name) ? QStringLiteral("Cliente") : json::textOf(name);
    return {who, json::textOf(completion.value(QLatin1String("reward"))) + QStringLiteral(" 💎")};
}

QString completionSubtitle(const QJsonObject& completion) { return completionSubtitleParts(completion).join(kChallengeJoint); }

// The first of each pair is the value that _openMenu() compares with the chosen entry, so a change
// here must be made there too. The second is the visible label.
QList<QPair<QString, QString>> menuEntries(const QJsonObject& challenge) {
    QList<QPair<QString, QString>> out;
    if (isActive(challenge)) {
        out.append({QStringLiteral("edit"), QStringLiteral("Modifica")});
        out.append({QStringLiteral("deactivate"), QStringLiteral("Disattiva")});
    }
    out.append({QStringLiteral("delete"), QStringLiteral("Elimina")});
    return out;
}

QString deleteText(int winners) {
    if (winners < 1) return QStringLiteral("I punti bloccati tornano nel saldo. L'azione è definitiva.");
    return QString::number(winners) +
           QStringLiteral(" persone hanno già completato questa sfida (i premi già assegnati restano loro). I punti non ancora "
                          "assegnati tornano nel saldo. L'azione è definitiva.");
}

// _openEdit() asks with this text only when the count is above 0.
QString alreadyCompletedText(int winners) {
    return QString::number(winners) + QStringLiteral(" persone hanno già completato questa sfida. Vuoi ") + QStringLiteral("modificarla") +
           QStringLiteral(" lo stesso? Le modifiche valgono da ora in poi e non toccano i premi già assegnati.");
}

// The one place where the name of a confirmation's intent is built: sending, the unknown check and
// the verification must agree on it. With an empty id it yields the bare prefix, by which
// rebuildUnknown() lists the names and cuts the ids out of them.
QString completionIntent(const QString& completionId) { return QStringLiteral("challenge-completion/") + completionId; }

}  // namespace gym_challenges

using namespace gym_challenges;

namespace {

constexpr int kChallengeStateHeight = 260;

// Numbers and strings both come out as text, so ids from the lists can be compared with those held
// in m_busy and in the intent names. A missing id gives an empty string.
QString idText(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1String("id"));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// The stretches above and below keep the label in the vertical middle. The box is created without
// a parent, so the caller must put it in a layout that gives it one.
QWidget* centredNote(const QString& name, const QString& text) {
    auto* box = new QWidget();
    box->setObjectName(name);
    auto* l = new QVBoxLayout(box);
    l->addStretch(1);
    QLabel* label = ui::text(text, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    label->setObjectName(name + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    l->addWidget(label);
    l->addStretch(1);
    return box;
}

}  // namespace

// Docked, the page leaves out its own background, the module bar and the panel switcher. The
// widgets are built first and the loads start last, because _reload() calls rebuild(), which uses
// the state area, both lists and the box area.
OwnerGymChallengesScreen::OwnerGymChallengesScreen(core::ProviderContainer& container, bool docked, QWidget* parent)
    : QWidget(parent), m_container(container), m_docked(docked) {
    setObjectName(QStringLiteral("ownerGymChallengesScreen"));
    setProperty("surfaceName", QStringLiteral("OwnerGymChallengesScreen"));
    setProperty("docked", docked);
    if (!docked) {
        // The automatic fill paints with the palette's Window colour, hence the palette change
        // that follows.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
    }
    // Becomes null when the screen is destroyed; the callbacks below test it before using the
    // screen or the container pointer.
    QPointer<OwnerGymChallengesScreen> self(this);
    core::ProviderContainer* c = &m_container;
    m_chip = new GymPointsChip(container, [self, c] {
        if (self) platform::runDetached(showBuyGymPointsSheet(self, *c));
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!docked) {
        column->addWidget(new AppModuleBar(QStringLiteral("Sfide palestra"), QString(), {}, {}, this, AppModuleBarExit::back));
        column->addWidget(new SidePanelSwitcher(SidePanel::sfide, container, this));
    }
    auto* header = new QHBoxLayout();
    header->setContentsMargins(px(16), px(12), px(16), px(8));
    ui::spacing(header, 10);
    QLabel* title = ui::text(QStringLiteral("Sfide palestra"), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("gymChallengesTitle"));
    header->addWidget(title, 1);
    header->addWidget(m_chip);
    column->addLayout(header);

    auto* segments = new QHBoxLayout();
    segments->setContentsMargins(px(16), px(4), px(16), px(10));
    ui::spacing(segments, 8);
    const QStringList labels{QStringLiteral("Le mie sfide"), QStringLiteral("Da confermare")};
    for (int i = 0; i < labels.size(); ++i) {
        // A provisional look: refreshSegments() sets the real one at the end of the constructor,
        // once every segment is in m_segments.
        auto* seg = new TintedBox({ClientColors::surface(), QColor(), 0, 10});
        seg->setObjectName(QStringLiteral("gymChallengesSegment%1").arg(i));
        seg->setProperty("label", labels.at(i));
        seg->setCursor(Qt::PointingHandCursor);
        seg->setFixedHeight(px(38));
        seg->setOnTap([self, i] {
            if (self) self->setSegment(i);
        });
        auto* l = new QHBoxLayout(seg);
        l->setContentsMargins(px(8), 0, px(8), 0);
        QLabel* text = ui::text(labels.at(i), ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
        // refreshSegments() finds the label by this name, so the two must stay the same.
        text->setObjectName(QStringLiteral("gymChallengesSegmentText"));
        text->setAlignment(Qt::AlignCenter);
        l->addWidget(text, 1);
        segments->addWidget(seg, 1);
        m_segments << seg;
    }
    column->addLayout(segments);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("gymChallengesScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(m_scroll);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("gymChallengesContent"));
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(px(16), 0, px(16), px(16));
    contentColumn->setSpacing(0);
    // Placed above the state area and the lists and filled whichever segment is shown, so an
    // unsettled confirmation is in view from both.
    m_unknown = new QWidget(content);
    m_unknown->setObjectName(QStringLiteral("gymChallengesUnknown"));
    m_unknownLayout = new QVBoxLayout(m_unknown);
    m_unknownLayout->setContentsMargins(0, 0, 0, px(8));
    m_unknownLayout->setSpacing(px(8));
    contentColumn->addWidget(m_unknown);
    m_state = new QWidget(content);
    // Gives the spinner, the error or the note a height to be centred in; the area would otherwise
    // shrink to its content.
    m_state->setMinimumHeight(px(kChallengeStateHeight));
    m_stateLayout = new QVBoxLayout(m_state);
    m_stateLayout->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(m_state);
    m_challengeList = new GymChallengeListView(GymChallengeListView::Kind::challenges, content);
    m_challengeList->onPress = [self](int index, GymChallengeListView::Part part) {
        if (!self || part != GymChallengeListView::Part::menu) return;
        const ListState& s = self->m_challenges;
        // rebuild() adds one row per object in the same order, so a row's index is also its index
        // in the state. The check covers a press that arrives when the rows are absent or fewer.
        if (!s.rows || index < 0 || index >= s.rows->size()) return;
        // The challenge is passed by value, so a reload while the menu is open cannot change the
        // object being acted on.
        platform::runDetached(self->_openMenu(self->m_challengeList->partRect(index, part), s.rows->at(index)));
    };
    contentColumn->addWidget(m_challengeList);
    m_completionList = new GymChallengeListView(GymChallengeListView::Kind::completions, content);
    m_completionList->onPress = [self](int index, GymChallengeListView::Part part) {
        if (!self) return;
        const QList<GymChallengeListView::Row>& rows = self->m_completionList->rows();
        if (index < 0 || index >= rows.size()) return;
        // Copied out of the row because _confirm() rebuilds the list, which replaces the rows that
        // the reference above points to.
        const QString id = rows.at(index).id;
        if (part == GymChallengeListView::Part::confirm) platform::runDetached(self->_confirm(id, true));
        else if (part == GymChallengeListView::Part::reject) platform::runDetached(self->_confirm(id, false));
    };
    contentColumn->addWidget(m_completionList);
    // Takes up the spare height, so a short list stays at the top of the page.
    contentColumn->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);
    new WheelPullRefresh(m_scroll, this, [self] {
        if (self) self->_reload();
    });
    refreshSegments();
    _reload();
}

// Switching makes no request: both lists are already held or on their way, and rebuild() shows
// whatever state the other one is in. The current segment and values other than 0 and 1 are
// ignored.
void OwnerGymChallengesScreen::setSegment(int segment) {
    if (segment == m_segment || segment < 0 || segment > 1) return;
    m_segment = segment;
    refreshSegments();
    rebuild();
}

void OwnerGymChallengesScreen::refreshSegments() {
    for (int i = 0; i < m_segments.size(); ++i) {
        TintedBox* seg = m_segments.at(i);
        const bool on = i == m_segment;
        // Both looks are set in full on each call, so the segment that loses the selection gets
        // its plain fill and its border back.
        seg->setLook({on ? AppColors::primary() : ClientColors::surface(), on ? QColor() : AppBorder::color(), on ? 0.0 : 1.0, 10});
        seg->setProperty("selected", on);
        if (auto* text = seg->findChild<QLabel*>(QStringLiteral("gymChallengesSegmentText"))) {
            text->setFont(ui::TextStyle::of(13, on ? 800 : 600).font());
            QPalette pal = text->palette();
            pal.setColor(QPalette::WindowText, on ? QColor(Qt::white) : ClientColors::textSecondary());
            text->setPalette(pal);
        }
    }
}

void OwnerGymChallengesScreen::toast(const QString& message, bool error) {
    // A result that comes in while the page is hidden still updates the state, but is not
    // announced.
    if (!isVisible()) return;
    showAppToast(this, message, ToastOptions::errorIf(error));
}

// Loads both lists again, since a confirmation, an edit or a deletion can affect either. The old
// rows stay in the state meanwhile, where rebuildUnknown() still reads titles from them, but they
// are not listed.
void OwnerGymChallengesScreen::_reload() {
    m_challenges.loading = true;
    m_pending.loading = true;
    // Each load carries the number it was started with. If a second reload raises the counter from
    // 5 to 6 while the first is running, the answer to 5 no longer matches in loadList() and is
    // dropped.
    const int challengesGen = ++m_challenges.generation;
    const int pendingGen = ++m_pending.generation;
    rebuild();
    platform::runDetached(loadList(&OwnerGymChallengesScreen::m_challenges, challengesGen));
    platform::runDetached(loadList(&OwnerGymChallengesScreen::m_pending, pendingGen));
}

// The member pointer selects both the state to fill and the request to make, so one body serves
// the two lists and they fail independently of each other.
QCoro::Task<void> OwnerGymChallengesScreen::loadList(ListState OwnerGymChallengesScreen::*list, int generation) {
    QPointer<OwnerGymChallengesScreen> self(this);
    const bool challenges = list == &OwnerGymChallengesScreen::m_challenges;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QList<QJsonObject>> rows;
    std::optional<QString> error;
    try {
        // Thrown into the handler below, so a missing service ends in the same error view as a
        // failed request.
        if (!service) throw std::runtime_error("Servizio non disponibile");
        QCoro::Task<QList<QJsonObject>> request = challenges ? service->getAdminGymChallenges() : service->getGymChallengePending();
        rows = co_await std::move(request);
    } catch (...) {
        error = apiErrorText(std::current_exception());
        core::logLine((challenges ? QStringLiteral("[GymChallenges] challenges not loaded: ") : QStringLiteral("[GymChallenges] completions not loaded: ")) +
                      http::errorTextForLog(std::current_exception()));
    }
    // Only the newest load is applied: an older answer arriving late is dropped.
    if (!self || generation != (self.data()->*list).generation) co_return;
    ListState& s = self.data()->*list;
    // Reached only by the newest load, so an outdated answer cannot take away the spinner of the
    // one that replaced it.
    s.loading = false;
    // Also assigned when empty, which clears the error of an earlier attempt.
    s.error = error;
    // After a failure the earlier rows are kept in the state, but rebuild() shows the error in
    // their place.
    if (rows) s.rows = std::move(rows);
    self->rebuild();
}

// Draws the shown segment from its state. Loading wins over an error, an error over an empty list,
// and rows appear only when none of the three holds.
void OwnerGymChallengesScreen::rebuild() {
    const bool challengesShown = m_segment == 0;
    const ListState& s = challengesShown ? m_challenges : m_pending;
    QPointer<OwnerGymChallengesScreen> self(this);
    const bool listed = !s.loading && !s.error && s.rows && !s.rows->isEmpty();
    // The state shown instead of the rows: built again only when it changes.
    QString stateKey;
    if (s.loading) stateKey = QStringLiteral("loading");
    else if (s.error) stateKey = QStringLiteral("failed:") + *s.error;
    else if (!listed) stateKey = QStringLiteral("empty");
    // The segment is part of the key because the heading and the note differ between the two:
    // "empty:0" and "empty:1" need different widgets.
    stateKey += QLatin1Char(':') + QString::number(m_segment);
    // An empty key stands for "rows are shown". It differs from every state key, so the old
    // spinner or error is removed now and the next state is built afresh.
    if (listed) stateKey.clear();
    if (stateKey != m_stateKey) {
        m_stateKey = stateKey;
        ui::clear(m_stateLayout);
        if (s.loading) {
            auto* box = new QWidget();
            box->setObjectName(QStringLiteral("gymChallengesLoading"));
            auto* l = new QVBoxLayout(box);
            l->addWidget(new KitSpinner(26, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
            m_stateLayout->addWidget(box);
        } else if (s.error) {
            // A list that could not be read says so: it is not an empty list.
            LoadErrorView::Options options;
            options.icon = AppIcons::warning;
            options.heading = challengesShown ? QStringLiteral("Impossibile caricare le sfide") : QStringLiteral("Impossibile caricare le richieste");
            options.messageName = QStringLiteral("gymChallengesError");
            options.retryName = QStringLiteral("gymChallengesRetry");
            auto* view = new LoadErrorView(*s.error, options);
            // The view is the context object, so the connection ends when the state area is
            // cleared.
            QObject::connect(view, &LoadErrorView::retryRequested, view, [self] {
                if (self) self->_reload();
            });
            m_stateLayout->addWidget(view);
        } else if (!listed) {
            m_stateLayout->addWidget(centredNote(QStringLiteral("gymChallengesEmpty"), challengesShown ? QStringLiteral("Nessuna sfida pubblicata")
                                                                                                       : QStringLiteral("Nessuna richiesta da confermare")));
        }
    }
    m_state->setVisible(!listed);
    QList<GymChallengeListView::Row> rows;
    if (listed) {
        rows.reserve(s.rows->size());
        for (const QJsonObject& o : *s.rows) {
            if (challengesShown) {
                rows.append({idText(o), o.value(QLatin1String("title")).toString(), challengeSubtitleParts(o), false});
            } else {
                const QString id = idText(o);
                // The flag is true while an answer is being sent or verified, or has no known
                // outcome. This is the same test by which _confirm() refuses a new one.
                rows.append({id, o.value(QLatin1String("challenge_title")).toString(), completionSubtitleParts(o),
                             m_busy.contains(id) || isUnknown(id)});
            }
        }
    }
    GymChallengeListView* shown = challengesShown ? m_challengeList : m_completionList;
    GymChallengeListView* other = challengesShown ? m_completionList : m_challengeList;
    other->setVisible(false);
    // The hidden list is emptied rather than left with old rows; it is filled again when its
    // segment is chosen.
    other->setRows({});
    // Empty unless the list is to be shown, so loading and errors clear the visible list as well.
    shown->setRows(std::move(rows));
    shown->setVisible(listed);
    rebuildUnknown();
}

// Needs a store that both holds the intent and reports its state as unsettled. Without a store
// nothing counts as unknown.
bool OwnerGymChallengesScreen::isUnknown(const QString& completionId) const {
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    return store && MoneyIntentStore::unsettled(store->state(completionIntent(completionId))) && store->contains(completionIntent(completionId));
}

// One box per confirmation sent without a known outcome: what it was, "Esito
// non confermato", what "Verifica" does, and the button.
void OwnerGymChallengesScreen::rebuildUnknown() {
    // The boxes are derived from the store at each call, not from fields of this screen, so what
    // is settled there disappears at the next rebuild.
    ui::clear(m_unknownLayout);
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    const QString prefix = completionIntent(QString());
    const QStringList names = store ? store->names(prefix) : QStringList();
    QPointer<OwnerGymChallengesScreen> self(this);
    int shown = 0;
    for (const QString& name : names) {
        // The prefix has 21 characters, so "challenge-completion/42" gives "42".
        const QString id = name.mid(prefix.size());
        if (!isUnknown(id)) continue;
        ++shown;
        const std::optional<MoneyIntentStore::Intent> intent = store->find(name);
        // Only an explicit false is a rejection; a stored body without "approve" reads as an
        // approval. _verify() applies the same rule, so the box and the closing message agree.
        const bool approving = intent && intent->body.value(QLatin1String("approve")) != QJsonValue(false);
        QString what;
        // The title is known only while the pending rows hold this completion. Otherwise the text
        // stays empty and its line is left out below.
        if (m_pending.rows)
            for (const QJsonObject& o : *m_pending.rows)
                if (idText(o) == id) what = o.value(QLatin1String("challenge_title")).toString() + kChallengeJoint + completionSubtitle(o);
        QColor tint = ClientColors::warning();
        tint.setAlphaF(0.12);
        QColor edge = ClientColors::warning();
        edge.setAlphaF(0.45);
        auto* box = new TintedBox({.fill = tint, .border = edge, .borderWidth = 1, .radius = 12});
        box->setObjectName(QStringLiteral("gymChallengeUnconfirmed"));
        box->setProperty("completionId", id);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(px(12), px(10), px(12), px(10));
        v->setSpacing(px(4));
        QLabel* title = ui::text(money_intents::unknownTitle(), ui::TextStyle::of(13.5, 800, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("gymChallengeUnconfirmedTitle"));
        v->addWidget(title);
        if (!what.isEmpty()) {
            QLabel* line = ui::text(what, ui::TextStyle::of(12.5, 600, ClientColors::textPrimary()));
            // The title and the client's name are data: with QLabel's automatic format, markup
            // inside them would be rendered instead of shown.
            line->setTextFormat(Qt::PlainText);
            line->setWordWrap(true);
            v->addWidget(line);
        }
        QLabel* text = ui::text(approving ? QString::fromUtf8("La conferma potrebbe essere già registrata, con i suoi punti: «Verifica» controlla le "
                                                             "richieste da confermare (i punti non verranno dati due volte).")
                                          : QString::fromUtf8("Il rifiuto potrebbe essere già registrato: «Verifica» controlla le richieste da "
                                                             "confermare."),
                                ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        text->setObjectName(QStringLiteral("gymChallengeUnconfirmedText"));
        text->setWordWrap(true);
        v->addWidget(text);
        const bool busy = m_busy.contains(id);
        auto* verify = new AppActionButton(busy ? QString::fromUtf8("Verifica in corso…") : money_intents::verifyLabel(),
                                           [self, id] {
                                               if (self) platform::runDetached(self->_verify(id));
                                           },
                                           AppActionVariant::primary);
        verify->setObjectName(QStringLiteral("gymChallengeVerify"));
        verify->setEnabledOverride(!busy);
        v->addWidget(verify, 0, Qt::AlignLeft);
        m_unknownLayout->addWidget(box);
    }
    // Hidden when there is no box, so its bottom margin takes no room above the list.
    ui::setShown(m_unknown, shown > 0);
}

// Sends one yes or no for a completion and sorts the answer into confirmed, unknown or refused.
QCoro::Task<void> OwnerGymChallengesScreen::_confirm(QString completionId, bool approve) {
    // A completion that is being handled, or whose last answer has no known outcome, takes no new
    // answer; the second case has to pass through _verify() first.
    if (m_busy.contains(completionId) || isUnknown(completionId)) co_return;
    QPointer<OwnerGymChallengesScreen> self(this);
    // Marked before the first wait, so a second tap is refused and the rebuild draws the row with
    // its flag set.
    m_busy.insert(completionId);
    rebuild();
    core::ProviderContainer* c = &m_container;
    // The points go once: one kept key for this confirmation, however often it is sent.
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    // The send takes a raw store pointer. The shared_ptr above lives in the coroutine's frame, so
    // the store outlasts the request even if the screen is closed.
    QCoro::Task<money_intents::Answer> sending =
        money_intents::send(c->read(apiClientProvider), store.get(), QStringLiteral("POST"), ApiConfig::gymChallengeConfirmCompletion(completionId),
                            completionIntent(completionId), QJsonObject{{QStringLiteral("approve"), approve}});
    const money_intents::Answer answer = co_await std::move(sending);
    if (!answer.confirmed())
        core::logLine(QStringLiteral("[GymChallenges] confirmation not confirmed: ") + answer.detail);
    if (!self) co_return;
    // Removed before the redraw below, which reads m_busy and would otherwise show the row as
    // still being handled.
    self->m_busy.remove(completionId);
    if (answer.confirmed()) {
        self->toast(approve ? QStringLiteral("Confermato ✓") : QStringLiteral("Rifiutato"));
        // Loaded again because a handled completion leaves the pending list and the challenge's
        // winners may have changed.
        self->_reload();
    } else if (answer.unknown()) {
        // No reload here: the rebuild adds the box with "Verifica" and keeps the row flagged
        // through isUnknown().
        self->rebuild();
        self->toast(money_intents::unknownTitle() +
                        QString::fromUtf8(": la risposta potrebbe essere già registrata. Premi «Verifica» per saperlo (i punti non verranno dati due volte)."),
                    true);
    } else {
        self->toast(QStringLiteral("Errore: ") + answer.detail, true);
        self->rebuild();
    }
}

// Finds out what became of an unsettled answer by reading the pending requests again; it does not
// send the answer a second time.
QCoro::Task<void> OwnerGymChallengesScreen::_verify(QString completionId) {
    const QString intent = completionIntent(completionId);
    // The reverse of the guard in _confirm(): only an unknown outcome can be verified, and only
    // once at a time.
    if (m_busy.contains(completionId) || !isUnknown(completionId)) co_return;
    QPointer<OwnerGymChallengesScreen> self(this);
    core::ProviderContainer* c = &m_container;
    // Used without a null check because isUnknown() was true just above, which takes a store.
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    // Read before the store is settled further down, since the closing text still has to say which
    // answer had been sent.
    const std::optional<MoneyIntentStore::Intent> sent = store->find(intent);
    const bool approving = sent && sent->body.value(QLatin1String("approve")) != QJsonValue(false);
    m_busy.insert(completionId);
    rebuild();
    // The requests waiting for a confirmation as the backend has them now: a handled one leaves them.
    std::optional<bool> waiting;
    std::optional<QList<QJsonObject>> pending;
    try {
        const std::shared_ptr<OwnerService> service = c->read(ownerServiceProvider);
        if (!service) throw std::runtime_error("Servizio non disponibile");
        QCoro::Task<QList<QJsonObject>> reading = service->getGymChallengePending();
        pending = co_await std::move(reading);
        // Set only once the list has been read, so a failed read leaves it without a value and
        // settles nothing. For completion 8, a list of 7 and 9 leaves it false, while 7, 8 and 9
        // make it true.
        waiting = false;
        for (const QJsonObject& o : *pending)
            if (idText(o) == completionId) waiting = true;
    } catch (...) {
        core::logLine(QStringLiteral("[GymChallenges] verification not read: ") + http::errorTextForLog(std::current_exception()));
    }
    QString text;
    bool failed = false;
    // Still on the wire (sent again meanwhile): only that sending settles it.
    if (waiting && store->unknown(intent)) {
        // Still listed means the answer was not applied, so the intent is marked that way and the
        // owner may answer again. No longer listed means it was handled, and the intent is closed.
        if (*waiting) {
            store->markNotApplied(intent);
            text = QStringLiteral("Verificato: la richiesta non risulta gestita e nessun punto è stato dato. Puoi confermarla o rifiutarla di nuovo.");
        } else {
            store->resolve(intent);
            text = approving ? QStringLiteral("Verificato: la sfida risulta confermata, con i suoi punti.")
                             : QStringLiteral("Verificato: la richiesta risulta rifiutata.");
        }
    } else {
        failed = true;
        text = QStringLiteral("Verifica non riuscita: l'esito della conferma è ancora non confermato. Riprova tra poco.");
    }
    // The store has been updated by now, so a verification counts even if the screen was closed
    // while it ran.
    if (!self) co_return;
    self->m_busy.remove(completionId);
    // A settled outcome changes the lists, so they are read again. After a failure the redraw
    // alone is needed, to enable "Verifica" once more.
    if (!failed) self->_reload();
    else self->rebuild();
    self->toast(text, failed);
}

// Asks first, with the number of winners in the text, and deletes only on an explicit yes.
QCoro::Task<void> OwnerGymChallengesScreen::_confirmDelete(QJsonObject challenge) {
    QPointer<OwnerGymChallengesScreen> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Elimina");
    options.cancelLabel = QStringLiteral("Annulla");
    options.danger = true;
    QCoro::Task<std::optional<bool>> dialog =
        showConfirmDialog(this, QStringLiteral("Eliminare la sfida?"), deleteText(winnersOf(challenge)), options);
    const std::optional<bool> yes = co_await std::move(dialog);
    // Closing the dialog without a choice gives no value, which counts as a no.
    if (!self || !yes.value_or(false)) co_return;
    // Held in this frame for the whole request, so the service stays alive even if the screen does
    // not.
    std::shared_ptr<OwnerService> service = self->m_container.read(ownerServiceProvider);
    bool ok = false;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        QCoro::Task<void> request = service->deleteGymChallenge(idText(challenge));
        co_await std::move(request);
        // Reached only if the request did not throw. The toasts and the reload follow outside the
        // try block, so an error raised there is not logged as a failed deletion.
        ok = true;
    } catch (...) {
        core::logLine(QStringLiteral("[GymChallenges] delete failed: ") + http::errorTextForLog(std::current_exception()));
    }
    if (!self) co_return;
    // The reason goes to the log only; the list is left as it was, since nothing is known to have
    // changed.
    if (!ok) {
        self->toast(QStringLiteral("Errore"), true);
        co_return;
    }
    self->toast(QStringLiteral("Sfida eliminata"));
    self->_reload();
}

// Runs straight from the menu without a question. Success has no toast: the reloaded list shows
// the result.
QCoro::Task<void> OwnerGymChallengesScreen::_deactivate(QString challengeId) {
    QPointer<OwnerGymChallengesScreen> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    bool ok = false;
    try {
        if (!service) throw std::runtime_error("Servizio non disponibile");
        QCoro::Task<void> request = service->deactivateGymChallenge(challengeId);
        co_await std::move(request);
        ok = true;
    } catch (...) {
        core::logLine(QStringLiteral("[GymChallenges] deactivate failed: ") + http::errorTextForLog(std::current_exception()));
    }
    if (!self) co_return;
    if (ok) self->_reload();
    else self->toast(QStringLiteral("Errore"), true);
}

QCoro::Task<void> OwnerGymChallengesScreen::_openEdit(QJsonObject challenge) {
    QPointer<OwnerGymChallengesScreen> self(this);
    const int winners = winnersOf(challenge);
    // The extra question appears only when someone has completed the challenge; with 0 winners the
    // editor opens at once.
    if (winners > 0) {
        ConfirmDialogOptions options;
        options.confirmLabel = QStringLiteral("Continua");
        options.cancelLabel = QStringLiteral("Annulla");
        QCoro::Task<std::optional<bool>> ask =
            showConfirmDialog(this, QStringLiteral("Sfida già completata"), alreadyCompletedText(winners), options);
        const std::optional<bool> go = co_await std::move(ask);
        if (!self || !go.value_or(false)) co_return;
    }
    QCoro::Task<bool> sheet = showEditGymChallengeSheet(self, self->m_container, challenge);
    const bool saved = co_await std::move(sheet);
    // A sheet closed without saving leaves the lists alone and costs no request.
    if (self && saved) self->_reload();
}

// Takes the button's rectangle in the list's coordinates and a copy of the challenge as it was
// when tapped; the chosen action works on that copy.
QCoro::Task<void> OwnerGymChallengesScreen::_openMenu(QRect button, QJsonObject challenge) {
    QPointer<OwnerGymChallengesScreen> self(this);
    QList<AppMenuEntry> entries;
    for (const auto& [value, label] : menuEntries(challenge)) {
        CtxMenuRowOptions options;
        if (value == QLatin1String("delete")) options.color = ClientColors::danger();
        entries << ctxMenuRow(label, value, options);
    }
    AppMenuConstraints constraints;
    constraints.minWidth = px(160);
    // Under the button, its right edge on the button's.
    OverlayHost* host = OverlayHost::of(m_challengeList);
    QWidget* area = host ? host->area() : window();
    // QRect::right() and bottom() are one pixel inside the real edge: a button at x 300, 40 wide,
    // has right() 339, so adding 1 gives the edge at 340.
    const QPoint below = m_challengeList->mapTo(area, QPoint(button.right() + 1, button.bottom() + 1));
    // At a scale of 1 an edge at 340 puts the menu's left side at 180, so its 160 px end exactly
    // under the button's right edge, 4 px lower.
    const QRect at(below + QPoint(-px(160), 4), QSize(px(160), 0));
    QCoro::Task<std::optional<QVariant>> menu = showAppMenu(m_challengeList, entries, at, constraints);
    const std::optional<QVariant> chosen = co_await std::move(menu);
    // A menu closed without a choice gives no value, and nothing is done.
    if (!self || !chosen) co_return;
    const QString value = chosen->toString();
    if (value == QLatin1String("edit")) co_await self->_openEdit(challenge);
    else if (value == QLatin1String("deactivate")) co_await self->_deactivate(idText(challenge));
    else if (value == QLatin1String("delete")) co_await self->_confirmDelete(challenge);
}

namespace {

// The constant exists for its initialiser, which registers the page during static initialisation.
// An absent "docked" argument means docked, so a full page with its own bar has to pass false.
const bool kGymChallengesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerGymChallengesScreen"), [](const PageArgs& args) -> QWidget* {
        return new OwnerGymChallengesScreen(args.container, args.values.value(QStringLiteral("docked"), true).toBool());
    });
    return true;
}();

}  // namespace
