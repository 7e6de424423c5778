/*
 * Draws a wrapping row of selectable chips from the gyms in ownerGymsProvider and from the ids
 * held in m_ids, and redraws it whole on each change. A tap runs toggleGym or chooseAll, which
 * only work out the wanted list and hand it to _save, where the checks, the request and the state
 * change happen. m_saving ties the two halves together: _save sets it before it redraws, and
 * rebuild reads it to draw disabled chips and a spinner. The widget may be deleted during a
 * request, so code that runs later goes through a QPointer.
 */
#include "widgets/gym/team_gym_chips.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "models/user.h"
#include "providers/gym_providers.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QColor gymChipAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A value that is not an array gives an empty list, because toArray() then returns an empty array.
QStringList gymChipTexts(const QJsonValue& list) {
    QStringList out;
    for (const QJsonValue& v : list.toArray()) out.append(json::textOf(v));
    return out;
}

}  // namespace

TeamGymChips::TeamGymChips(core::ProviderContainer& container, const QJsonObject& member, std::function<QCoro::Task<void>()> onSaved,
                           bool compact, QWidget* parent)
    : QWidget(parent), m_container(container), m_onSaved(std::move(onSaved)), m_compact(compact) {
    setObjectName(QStringLiteral("teamGymChips"));
    // Without an "id" the member id stays empty; the chips are still drawn, but _save returns
    // before it sends anything.
    m_memberId = member.contains(QLatin1String("id")) ? json::textOf(member.value(QLatin1String("id"))) : QString();
    m_ids = gymChipTexts(member.value(QLatin1String("gym_ids")));
    const QJsonValue current = member.value(QLatin1String("current_gym_id"));
    if (!current.isUndefined() && !current.isNull()) m_currentId = json::textOf(current);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    QPointer<TeamGymChips> self(this);
    // The constructor draws nothing itself; drawing starts from this callback, so m_column and the
    // member's state must be set before it.
    m_container.watch(ownerGymsProvider, this, [self](const QList<GymInfo>&) {
        if (self) self->rebuild();
    });
}

void TeamGymChips::rebuild() {
    ui::clear(m_column);
    const QList<GymInfo> gyms = m_container.read(ownerGymsProvider);
    setProperty("ids", m_ids);
    setProperty("currentId", m_currentId.value_or(QString()));
    // With no choice to offer, the column stays empty, and "chips" is reset so that it does not
    // keep the labels of an earlier draw.
    if (gyms.size() < 2) {
        setProperty("chips", QStringList());
        return;
    }
    auto* wrap = new QWidget();
    auto* flow = new WrapLayout(px(6), px(6), wrap);
    flow->setContentsMargins(0, 0, 0, 0);
    const bool light = ClientColors::isLight();
    const QColor accent = AppColors::primary();
    const QColor faintFill = light ? QColor(0, 0, 0, 9) : QColor(255, 255, 255, 10);
    const QColor faintBorder = light ? QColor(0, 0, 0, 22) : QColor(255, 255, 255, 26);
    const double size = m_compact ? 11.5 : 12.5;
    QPointer<TeamGymChips> self(this);
    QStringList shown;
    bool all = true;
    // This lambda captures by reference and may only be called inside rebuild. The tap handlers
    // outlive the call, so they capture self and the id by value.
    const auto chip = [&](const QString& label, bool selected, bool dot, bool transparent, std::function<void()> tap,
                          const QString& name) {
        auto* box = new TintedBox({selected ? gymChipAlpha(accent, 0.16) : transparent ? QColor(Qt::transparent) : faintFill,
                                   selected ? gymChipAlpha(accent, 0.5) : faintBorder, 1, 8});
        box->setObjectName(name);
        box->setProperty("label", label);
        box->setProperty("selected", selected);
        auto* h = new QHBoxLayout(box);
        ui::padding(h, 10, 5);
        ui::spacing(h, 5);
        if (dot) h->addWidget(ui::dot(6, accent), 0, Qt::AlignVCenter);
        h->addWidget(ui::text(label, ui::TextStyle::of(size, 600, selected ? accent : ClientColors::textSecondary())));
        if (!m_saving) box->setOnTap(std::move(tap));
        else box->setEnabled(false);
        flow->addWidget(box);
    };
    for (const GymInfo& g : gyms) {
        const bool selected = m_ids.contains(g.id);
        // Stays true only if each gym listed is chosen. With gyms A, B, C and ids A, B the chips
        // read "A ✓", "B ✓", "C", "Tutte"; once C is added, "Tutte" goes away.
        all = all && selected;
        const QString id = g.id;
        chip(g.name, selected, m_currentId && *m_currentId == g.id, false, [self, id] {
            if (self) self->toggleGym(id);
        }, QStringLiteral("teamGymChip"));
        shown << g.name + (selected ? QStringLiteral(" ✓") : QString());
    }
    if (!all) {
        chip(QStringLiteral("Tutte"), false, false, true, [self] {
            if (self) self->chooseAll();
        }, QStringLiteral("teamGymChipAll"));
        shown << QStringLiteral("Tutte");
    }
    setProperty("chips", shown);
    m_column->addWidget(wrap);
    if (m_saving) {
        m_column->addSpacing(px(6));
        m_column->addWidget(new KitSpinner(14), 0, Qt::AlignLeft);
    }
}

// The id is taken by value because _save redraws the chips, and the handler that held it may go
// with its chip.
QCoro::Task<void> TeamGymChips::toggleGym(QString gymId) {
    QStringList wanted = m_ids;
    // Works on a copy, so m_ids keeps the old choice until the save succeeds. From A, B a tap on B
    // asks for A alone; a further tap on A asks for an empty list, which _save refuses.
    if (wanted.contains(gymId)) wanted.removeAll(gymId);
    else wanted.append(gymId);
    co_await _save(wanted);
}

QCoro::Task<void> TeamGymChips::chooseAll() {
    QStringList wanted;
    for (const GymInfo& g : m_container.read(ownerGymsProvider)) wanted.append(g.id);
    co_await _save(wanted);
}

QCoro::Task<void> TeamGymChips::_save(QStringList wanted) {
    // One save at a time. Nothing is awaited between this test and setting m_saving, so a second
    // tap cannot slip in between.
    if (m_saving) co_return;
    if (wanted.isEmpty()) {
        showAppToast(this, QStringLiteral("Un trainer deve lavorare in almeno una palestra."));
        co_return;
    }
    if (m_memberId.isEmpty()) co_return;
    m_saving = true;
    rebuild();
    QPointer<TeamGymChips> self(this);
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    bool failed = false;
    try {
        // Thrown inside the try so that a null service ends in the same message and redraw as a
        // failed request.
        if (!service) throw std::runtime_error("no service");
        const QJsonObject reply = co_await service->setTrainerGyms(m_memberId, wanted);
        if (!self) co_return;
        // The gyms in the reply win over the ones asked for; the wanted list is used only when the
        // reply has no "gym_ids" array. If setTrainerGyms throws, this line is not reached and the
        // redraw shows the previous choice.
        m_ids = reply.value(QLatin1String("gym_ids")).isArray() ? gymChipTexts(reply.value(QLatin1String("gym_ids"))) : wanted;
        const QJsonValue current = reply.value(QLatin1String("current_gym_id"));
        if (!current.isUndefined() && !current.isNull()) m_currentId = json::textOf(current);
        if (m_onSaved) co_await m_onSaved();
    } catch (...) {
        failed = true;
    }
    // Needed again after the catch, since an exception can also arrive once the widget is gone.
    if (!self) co_return;
    if (failed) showAppToast(this, QStringLiteral("Non è stato possibile salvare le palestre."), ToastOptions::errorIf(true));
    // Must be cleared before rebuild, or the chips would be drawn disabled again.
    m_saving = false;
    rebuild();
}
