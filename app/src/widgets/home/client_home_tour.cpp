#include "widgets/home/client_home_tour.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/session_providers.h"
#include "widgets/app_anim.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/overlay_host.h"
#include "widgets/page_focus.h"
#include "widgets/top_surface.h"
#include "widgets/view_keys.h"
#include "widgets/widget_picture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

const core::StateProvider<int> clientHomeTourRequestProvider(0, {.name = "clientHomeTourRequestProvider"});

namespace client_tour {

// The one tour on screen.
QPointer<QWidget>& slot() {
    static QPointer<QWidget> s;
    return s;
}

// The tour's fade in and out, in the tour's place: what the window shows
// under the tour, drawn once, and the tour's own picture over it at the
// fade's opacity. A child of the window itself, stacked over all the rest,
// and opaque: while it shows, neither the page below nor the live tour
// (which has the keyboard and the screen reader's reach all along) is drawn
// again, on the tour's first frame or on any frame of the fade.
//
// Made without a picture (the tour not drawn yet, the window's drawn image
// kept between frames), it copies what lies under it from that image once
// it has had its first frame, in the turn after it: that frame draws nothing
// (at the fade's start the page shows as it is, and an opaque layer that
// draws nothing leaves the image as it was), so the copy leaves the turn
// that shows the tour. A frame that has to draw it before then copies first.
class TourFade : public QWidget {
public:
    TourFade(QWidget* tour, QPixmap under)
        : QWidget(tour->window()), m_under(std::move(under)), m_underToCopy(m_under.isNull()) {
        setObjectName(QStringLiteral("clientHomeTourFade"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(QRect(tour->mapTo(parentWidget(), QPoint()), tour->size()));
        // Kept on top: the part of the window that holds the tour raises
        // itself, and a child added to the window comes on top.
        m_holder = tour;
        while (m_holder->parentWidget() != parentWidget()) m_holder = m_holder->parentWidget();
        m_holder->installEventFilter(this);
        parentWidget()->installEventFilter(this);
        show();
        raise();
        if (m_underToCopy) ui::afterNextPaintOf(this, this, [this] { copyUnder(); });
    }
    void setOpacity(double opacity) {
        if (opacity == m_opacity) return;
        m_opacity = opacity;
        update();
    }
    void setTop(QPixmap top) {
        m_top = std::move(top);
        update();
    }
    void setUnder(QPixmap under) {
        m_under = std::move(under);
        m_underToCopy = false;
        update();
    }

    // Shows its pictures from row `top` (of its first place) down only, in their place.
    void keepFrom(int top) {
        if (m_underToCopy) copyUnder();
        const int by = top - m_shift;
        if (by <= 0) return;
        m_shift = top;
        setGeometry(x(), y() + by, width(), height() - by);
    }
    int firstHeight() const { return m_shift + height(); }
    // Whether it holds the picture of what lies under it (copied now if it
    // was still to be copied).
    bool holdsUnder() {
        if (m_underToCopy) copyUnder();
        return !m_underToCopy && !m_under.isNull();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_holder && e->type() == QEvent::ZOrderChange) raise();
        if (watched == parentWidget() && e->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, e);
    }
    void paintEvent(QPaintEvent*) override {
        // Nothing drawn until the picture under it is there: the window's
        // drawn image still shows the page in its place.
        if (m_underToCopy && m_opacity > 0.0) copyUnder();
        if (m_underToCopy || m_under.isNull()) return;
        QPainter p(this);
        p.drawPixmap(0, -m_shift, m_under);
        if (m_opacity <= 0.0 || m_top.isNull()) return;
        p.setOpacity(m_opacity);
        p.drawPixmap(0, -m_shift, m_top);
    }

private:
    // The part of the window's drawn image in its place, taken while it has
    // drawn nothing there. A window resized meanwhile (its image no longer
    // holds the part) leaves no picture: the layer goes and the live tour shows.
    void copyUnder() {
        if (!m_underToCopy || !isVisible()) return;
        m_underToCopy = false;
        m_under = ui::drawnPictureUnder(this);
        if (!m_under.isNull()) return;
        QPointer<TourFade> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->hide();
            self->deleteLater();
        });
    }

    QPixmap m_under;
    QPixmap m_top;
    QPointer<QWidget> m_holder;
    double m_opacity = 0.0;
    int m_shift = 0;
    bool m_underToCopy = false;
};

// The overlay of one tour: an absorber over the window (the page below
// takes no input while the tour is up) with the spotlight on top.
class TourOverlay : public QWidget {
public:
    TourOverlay(QList<ClientHomeTourStep> steps, std::function<void()> onDone)
        : m_steps(std::move(steps)), m_onDone(std::move(onDone)) {
        // The steps end on the way between pages that is on screen: the
        // narrow window's bottom bar or the wide window's side bar.
        m_narrow = std::any_of(m_steps.begin(), m_steps.end(), [](const ClientHomeTourStep& s) {
            return s.targetKey == view_keys::clientNavTourMobile;
        });
        setObjectName(QStringLiteral("clientHomeTour"));
        setAttribute(Qt::WA_NoSystemBackground);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        m_spotlight = new InScreenSpotlight(argsFor(0), this);
        m_spotlight->setObjectName(QStringLiteral("client-home-tour"));
        box->addWidget(m_spotlight);
        QPointer<TourOverlay> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->setShown(true);
        });
    }
    ~TourOverlay() override { delete m_layer.data(); }
    void setOnDone(std::function<void()> onDone) { m_onDone = std::move(onDone); }
    int index() const { return m_index; }
    int stepCount() const { return int(m_steps.size()); }
    InScreenSpotlight* spotlight() const { return m_spotlight; }

    void next() {
        if (m_closing) return;
        if (m_index + 1 < m_steps.size()) {
            ++m_index;
            m_spotlight->setArgs(argsFor(m_index));
        } else {
            close();
        }
    }
    void close() {
        if (m_closing) return;
        m_closing = true;
        setShown(false);
        const int ms = AppAnim::enabled() ? ClientHomeTour::kFadeOutMs : 0;
        QPointer<TourOverlay> self(this);
        auto done = [self] {
            if (!self) return;
            // The page comes back live as the tour came: a quarter of the
            // window a frame, from the top.
            if (self->m_layer) self->revealLive();
            if (self->m_onDone) self->m_onDone();
        };
        if (ms == 0) QTimer::singleShot(0, this, done);
        else core::Clock::instance().singleShot(ms, this, done);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
    // Escape skips the tour, as "Salta" does.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            close();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    // On screen, before its first frame: the fade's layer covers it at once
    // (the window's drawn image still shows the page alone).
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (!m_everShown && AppAnim::enabled()) {
            m_everShown = true;
            cover(/*tourDrawn=*/false);
        }
        m_everShown = true;
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // A window resized during a fade: the live tour shows at once.
        if (m_layer && m_layer->size() != size()) dropLayer();
        // Resized once on screen, the window may have changed its way
        // between pages: the card keeps clear of the bottom bar if it came.
        if (m_everShown && e->oldSize().isValid() && e->oldSize() != size()) {
            const bool narrow = currentClientNavTourKey() == view_keys::clientNavTourMobile;
            if (narrow != m_narrow) {
                m_narrow = narrow;
                m_spotlight->setArgs(argsFor(m_index));
            }
        }
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        dropLayer();
    }

private:
    InScreenSpotlightArgs argsFor(int i) {
        InScreenSpotlightArgs a;
        a.stepIndex = i;
        a.totalSteps = int(m_steps.size());
        a.targetKey = m_steps.at(i).targetKey;
        // The card never covers the narrow window's bottom bar. Only asked
        // for where the bar is: a key no view carries is looked for through
        // every widget of the window, on each placing of the card.
        if (m_narrow) a.keepClearKeys = {view_keys::clientNavTourMobile};
        a.title = m_steps.at(i).title;
        a.body = m_steps.at(i).body;
        a.canAdvance = true;
        a.onNext = [this] { next(); };
        a.onSkip = [this] { close(); };
        return a;
    }
    // Going: the fade's layer over the tour with what lies under it, drawn
    // once without the tour in bands of a quarter of its height, the top one
    // in this turn and each next one in a turn of its own (no turn draws more
    // than a quarter of the window); the tour's own picture is the one its
    // fade in took while its look is the same. Then `fade` starts.
    void coverGoing(std::function<void()> fade) {
        if (size().isEmpty()) {
            fade();
            return;
        }
        // Going during the fade in: its layer already holds what lies under
        // the tour (taken as it came); nothing is drawn again.
        if (m_layer && m_layer->holdsUnder()) {
            keepTopPicture();
            fade();
            return;
        }
        dropLayer();
        // A layer still giving the live window back is not drawn into the
        // picture: the live window shows in its place.
        if (m_revealing) {
            m_revealing->hide();
            m_revealing->deleteLater();
        }
        const double ratio = window()->devicePixelRatioF();
        m_goingUnder = QPixmap(size() * ratio);
        m_goingUnder.setDevicePixelRatio(ratio);
        m_goingUnder.fill(Qt::transparent);
        drawGoingBand(0, size(), std::move(fade));
    }
    void drawGoingBand(int band, QSize size, std::function<void()> fade) {
        const int top = size.height() * band / kBands;
        const int bottom = size.height() * (band + 1) / kBands;
        bool drawn = this->size() == size && !m_goingUnder.isNull();
        if (drawn) {
            const QPixmap part = ui::pictureWithoutPart(this, QRect(0, top, size.width(), bottom - top));
            drawn = !part.isNull();
            if (drawn) QPainter(&m_goingUnder).drawPixmap(QPoint(0, top), part);
        }
        if (drawn && band + 1 < kBands) {
            ui::oneATurn(this, [this, band, size, fade = std::move(fade)]() mutable {
                drawGoingBand(band + 1, size, std::move(fade));
            });
            return;
        }
        QPixmap under = std::move(m_goingUnder);
        m_goingUnder = QPixmap();
        // Resized meanwhile: drawn whole, as before.
        if (!drawn) under = ui::pictureWithout(this, /*layerDrawn=*/true);
        if (!under.isNull()) {
            if (m_layer) {
                m_layer->setUnder(std::move(under));
            } else {
                m_layer = new TourFade(this, std::move(under));
                m_layer->setOpacity(m_opacity);
            }
            keepTopPicture();
        }
        fade();
    }
    // The tour's picture of its fade in on the layer, while it looks the same.
    void keepTopPicture() {
        if (m_topLook && *m_topLook == look() && !m_topPicture.isNull()) m_layer->setTop(m_topPicture);
        else m_topLook.reset();
    }
    // Puts the fade's layer over the tour with what lies under the tour.
    void cover(bool tourDrawn) {
        if (size().isEmpty()) return;
        // Not drawn yet, over a window that keeps its drawn image: the layer
        // copies the page from it after its own first frame.
        if (!tourDrawn && !m_layer && ui::keepsDrawnImage(window())) {
            m_layer = new TourFade(this, QPixmap());
            m_layer->setOpacity(m_opacity);
            m_topLook.reset();
            return;
        }
        QPixmap under = ui::pictureWithout(this, tourDrawn);
        if (under.isNull()) return;
        if (m_layer) {
            m_layer->setUnder(std::move(under));
        } else {
            m_layer = new TourFade(this, std::move(under));
            m_layer->setOpacity(m_opacity);
        }
        m_topLook.reset();
    }
    void dropLayer() {
        if (!m_layer) return;
        QWidget* layer = m_layer;
        m_layer = nullptr;
        layer->hide();
        layer->deleteLater();
    }
    // What the tour shows now: its holes, its arrow and its card.
    struct Look {
        std::optional<QRectF> target;
        QList<QRectF> extras;
        QPolygonF arrow;
        QRect card;
        int step = -1;
        const QWidget* focus = nullptr;
        bool operator==(const Look&) const = default;
    };
    Look look() const {
        return {m_spotlight->targetRect(), m_spotlight->extraRects(), m_spotlight->arrow(),
                m_spotlight->card() && m_spotlight->card()->isVisible() ? m_spotlight->cardBox() : QRect(),
                m_spotlight->args().stepIndex, QApplication::focusWidget()};
    }
    void fadeTo(double opacity) {
        m_opacity = opacity;
        if (!m_layer) return;
        if (opacity >= 1.0 && m_shown) {
            revealLive();
            return;
        }
        // Drawn again only when what the tour shows changed (its holes are
        // found a moment after it shows); nothing of it shows at 0.
        if (opacity > 0.0) {
            if (const Look now = look(); !m_topLook || !(*m_topLook == now)) {
                m_topLook = now;
                m_topPicture = ui::widgetPicture(this);
                m_layer->setTop(m_topPicture);
            }
        }
        m_layer->setOpacity(opacity);
    }
    // Fully shown, the live tour is drawn again (and straight to the window
    // from then on) in the layer's place, which looks the same: a quarter of
    // the window a frame, from the top, so that no frame draws more of it.
    void revealLive() {
        m_revealing = m_layer;
        m_layer = nullptr;
        revealBand(m_revealing, 1);
    }
    // The layer keeps what lies below the first `band` quarters; the next
    // one comes a frame later, and the layer goes with the last.
    static void revealBand(const QPointer<TourFade>& layer, int band) {
        if (!layer) return;
        if (band >= kBands) {
            layer->hide();
            layer->deleteLater();
            return;
        }
        layer->keepFrom(layer->firstHeight() * band / kBands);
        core::Clock::instance().singleShot(InScreenSpotlight::kFrameMs, layer, [layer, band] { revealBand(layer, band + 1); });
    }
    void setShown(bool shown) {
        m_shown = shown;
        if (m_anim) m_anim->stop();
        const double to = shown ? 1.0 : 0.0;
        if (!AppAnim::enabled()) {
            m_opacity = to;
            dropLayer();
            return;
        }
        QPointer<TourOverlay> self(this);
        auto fade = [self, to] {
            if (!self) return;
            const double from = self->m_opacity;
            self->m_anim = AppAnim::run(self, ClientHomeTour::kFadeInMs, [self, from, to](double t) {
                if (self) self->fadeTo(from + (to - from) * t);
            });
        };
        // Going: what lies under the tour is drawn once, without it.
        if (!shown) coverGoing(fade);
        else fade();
    }

    QList<ClientHomeTourStep> m_steps;
    std::function<void()> m_onDone;
    InScreenSpotlight* m_spotlight;
    QPointer<TourFade> m_layer;
    QPointer<TourFade> m_revealing;  // the layer giving the live window back a quarter a frame
    QPointer<QVariantAnimation> m_anim;
    std::optional<Look> m_topLook;
    QPixmap m_topPicture;  // the tour drawn as m_topLook says
    QPixmap m_goingUnder;  // what lies under the going tour, its bands drawn so far
    // The window is drawn again a quarter of its height a turn (going) or a frame (coming back live).
    static constexpr int kBands = 4;
    double m_opacity = 0.0;
    int m_index = 0;
    bool m_shown = false;
    bool m_closing = false;
    bool m_everShown = false;
    bool m_narrow = false;
};

std::shared_ptr<core::Prefs> prefsOf(core::ProviderContainer& c) {
    try {
        return c.read(prefsProvider);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace client_tour

bool ClientHomeTour::start(QWidget* context, core::ProviderContainer& container, QList<ClientHomeTourStep> steps) {
    if (client_tour::slot()) return false;
    QList<ClientHomeTourStep> kept;
    for (const ClientHomeTourStep& s : steps)
        if (ViewKeys::isMounted(s.targetKey)) kept.append(s);
    if (kept.isEmpty()) return false;
    OverlayHost* host = context ? OverlayHost::of(context->window()) : nullptr;
    if (!host || !host->isMounted()) return false;
    auto* entry = new client_tour::TourOverlay(kept, {});
    QPointer<QWidget> guarded(entry);
    QPointer<OverlayHost> hostGuard(host);
    std::shared_ptr<core::Prefs> prefs = client_tour::prefsOf(container);
    entry->setOnDone([guarded, hostGuard, prefs] {
        if (prefs) ClientHomeTour::markSeen(*prefs);
        if (guarded && hostGuard && hostGuard->contains(guarded)) hostGuard->remove(guarded);
        if (client_tour::slot() == guarded) {
            client_tour::slot() = nullptr;
            Q_EMIT ClientHomeTour::signalsObject().shownChanged(false);
        }
    });
    client_tour::slot() = entry;
    Q_EMIT signalsObject().shownChanged(true);
    OverlayEntryOptions options;
    options.takesInput = true;
    // It has the keyboard while it shows: its card's buttons take the focus
    // (Tab stays among them), the page below keeps its look but cannot be reached.
    options.modal = true;
    options.placement = [](const QRect& area, QWidget*) { return area; };
    host->insert(entry, options);
    // The step's primary button ("Avanti", "Fine") has the keyboard (the
    // layer itself takes no focus); Escape from it skips the tour.
    QWidget* first = entry->spotlight()->nextButton();
    if (!first || !first->isVisible() || !first->isEnabled()) first = page_focus::firstControl(entry);
    if (first) first->setFocus(Qt::OtherFocusReason);
    core::logLine(QStringLiteral("[HomeTour] started with ") + QString::number(kept.size()) + QStringLiteral(" steps"));
    return true;
}

void ClientHomeTour::stop() {
    QPointer<QWidget> entry = client_tour::slot();
    client_tour::slot() = nullptr;
    if (!entry) return;
    Q_EMIT signalsObject().shownChanged(false);
    if (auto* host = qobject_cast<OverlayHost*>(entry->parentWidget()); host && host->contains(entry)) host->remove(entry);
    else entry->deleteLater();
}

QWidget* ClientHomeTour::current() { return client_tour::slot(); }

ClientHomeTourSignals& ClientHomeTour::signalsObject() {
    static ClientHomeTourSignals s;
    return s;
}

void ClientHomeTour::markSeen(core::Prefs& prefs) {
    const core::Prefs::Edit edit(prefs);
    prefs.setBool(kSeenKey, true);
    prefs.setBool(kWelcomeSeenKey, true);
}

void ClientHomeTour::reset(core::Prefs& prefs) { prefs.remove(kSeenKey); }

bool ClientHomeTour::shouldAutoStart(core::Prefs& prefs) {
    if (prefs.getBool(kSeenKey).value_or(false)) return false;
    return !prefs.getBool(kWelcomeSeenKey).value_or(false);
}

std::optional<QString> currentClientNavTourKey() {
    if (ViewKeys::isMounted(view_keys::clientNavTourDesktop)) return view_keys::clientNavTourDesktop;
    if (ViewKeys::isMounted(view_keys::clientNavTourMobile)) return view_keys::clientNavTourMobile;
    return std::nullopt;
}

QList<ClientHomeTourStep> clientHomeTourSteps(const ClientProfile& profile) {
    const bool today = profile.todaysWorkout.has_value();
    QList<ClientHomeTourStep> steps{
        {view_keys::homeTourStreak, AppLang::t(QStringLiteral("La tua serie")),
         AppLang::t(QStringLiteral("Ogni giorno di allenamento completato la allunga. Toccala per aprire il calendario."))},
        {view_keys::homeTourWorkout,
         AppLang::t(today ? QStringLiteral("Il tuo allenamento di oggi") : QStringLiteral("Il tuo allenamento")),
         AppLang::t(today ? QStringLiteral("Tocca Inizia e parte la sessione guidata. Con Co-op inviti un amico ad allenarsi con te.")
                          : QStringLiteral("Qui ogni giorno trovi cosa fare. Il primo passo è creare la tua settimana."))},
        {view_keys::homeTourMetrics, AppLang::t(QStringLiteral("Peso e metriche")),
         AppLang::t(QStringLiteral("Registra il peso quando vuoi: qui vedi subito la tendenza del mese."))},
        {view_keys::homeTourPhoto, AppLang::t(QStringLiteral("Foto dei progressi")),
         AppLang::t(QStringLiteral("Una foto ogni due settimane. Messe a confronto dicono più della bilancia."))},
    };
    if (const std::optional<QString> nav = currentClientNavTourKey()) {
        const bool desktop = *nav == view_keys::clientNavTourDesktop;
        steps.append({*nav, AppLang::t(desktop ? QStringLiteral("Veyla e i messaggi") : QStringLiteral("Il menu e Veyla")),
                      AppLang::t(desktop ? QStringLiteral("Da questa colonna raggiungi notifiche, messaggi e Veyla, il coach AI che risponde quando vuoi.")
                                         : QStringLiteral("Dalla barra cambi sezione. Il tasto a destra apre le azioni rapide, compreso Veyla, il coach AI."))});
    }
    return steps;
}

namespace client_tour {

// Pops the pages pushed by code (not by a location) off a navigator, and the
// modal entries (sheets, dialogs, menus) of its window's overlay.
void closeAbove(QWidget* navigatorWidget) {
    auto* nav = qobject_cast<core::Navigator*>(navigatorWidget);
    if (!nav) return;
    if (OverlayHost* host = OverlayHost::of(nav->window())) {
        for (QWidget* e : host->entries())
            if (host->barrierOf(e) && e != slot()) host->remove(e);
    }
    while (nav->canPop() && core::PageRoute::of(nav->topPage())) {
        if (!nav->pop()) break;
    }
}

}  // namespace client_tour

QCoro::Task<void> requestClientHomeTour(QWidget* context, core::ProviderContainer& container) {
    core::Navigator* own = context ? core::Navigator::of(context) : nullptr;
    QPointer<core::Router> router = own ? own->router() : nullptr;
    if (!router) {
        if (auto* n = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget())) router = n->router();
    }
    if (std::shared_ptr<core::Prefs> prefs = client_tour::prefsOf(container)) ClientHomeTour::reset(*prefs);
    client_tour::closeAbove(globalNavigatorKey().currentWidget());
    client_tour::closeAbove(clientShellNavigatorKey().currentWidget());
    if (router) router->go(QStringLiteral("/home"));
    container.notifier(clientHomeTourRequestProvider).update([](int v) { return v + 1; });
    co_return;
}

// --- the dashboard's triggers -------------------------------------------------------

ClientHomeTourDriver::ClientHomeTourDriver(core::ProviderContainer& container, QWidget* page, Hooks hooks)
    : QObject(page), m_container(container), m_page(page), m_hooks(std::move(hooks)), m_alive(std::make_shared<bool>(true)) {
    m_retry = container.clock().createTimer(this);
    connect(m_retry, &core::ClockTimer::timeout, this, [this] {
        ++m_ticks;
        if (m_page && m_pending && m_ticks <= kMaxAttempts) {
            ++m_attempts;
            if (!tryStartTour()) return;
        }
        m_retry->stop();
    });
    container.listen(clientHomeTourRequestProvider, this, [this](int) { queueTour(); });
}

ClientHomeTourDriver::~ClientHomeTourDriver() {
    *m_alive = false;
    // A tour of this page goes with it, not marked seen.
    if (ClientHomeTour::current()) ClientHomeTour::stop();
}

bool ClientHomeTourDriver::retrying() const { return m_retry->isActive(); }

void ClientHomeTourDriver::checkAutoTour(const ClientProfile& profile) {
    if (m_lookedAt || !profile.onboardingCompletedAt) return;
    m_lookedAt = true;
    const std::shared_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, this, [this, alive] {
        if (!*alive || !m_page) return;
        std::shared_ptr<core::Prefs> prefs = client_tour::prefsOf(m_container);
        if (prefs && ClientHomeTour::shouldAutoStart(*prefs)) queueTour();
    });
}

void ClientHomeTourDriver::queueTour() {
    m_pending = true;
    m_retry->stop();
    m_ticks = 0;
    m_attempts = 0;
    m_retry->start(kRetryMs);
}

void ClientHomeTourDriver::onVisibility(bool visible) {
    if (visible && m_pending && !m_retry->isActive()) queueTour();
}

bool ClientHomeTourDriver::tryStartTour() {
    if (!m_pending) return true;
    if (!m_page || ClientHomeTour::current()) return false;
    if (m_hooks.isVisible && !m_hooks.isVisible()) return false;
    if (m_hooks.entranceRunning && m_hooks.entranceRunning()) return false;
    if (m_hooks.isTopRoute ? !m_hooks.isTopRoute() : !isTopMostPage(m_page)) return false;
    if (!ViewKeys::isMounted(view_keys::homeTourWorkout)) return false;
    const core::AsyncValue<ClientProfile> data = m_container.read(clientDataProvider);
    if (!data.hasValue()) return false;
    const bool started = ClientHomeTour::start(m_page, m_container, clientHomeTourSteps(data.value()));
    if (started) m_pending = false;
    return started;
}
