/*
 * Drives the life of a settings view and supplies the controls and row descriptors its pages are
 * made of. A concrete view calls createContent, which links content and view, then startAndBuild,
 * which starts the content and either builds at once or leaves the first build to the Polish
 * event. Later changes arrive through requestRebuild, which gathers them into one rebuild;
 * m_rebuildQueued and m_buildOnPolish together decide which of these builds runs. Custom controls
 * outlive a rebuild in a list searched by customKey. Page lookup, search and e-mail masking are
 * free functions without state.
 */
#include "widgets/shell/settings_frame.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/shell/settings_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

// ---- descriptors and the shared rules ----

QString SettingsIdentity::initial() const {
    if (name.isEmpty()) return QStringLiteral("?");
    return name.left(1).toUpper();
}

// The literals are read as UTF-8, so accented letters survive. onOpen stays empty; a caller that
// wants one sets it on the result.
SettingsPageSpec settingsPageSpec(const char* key, const char* title, AppGlyph icon, QStringList sections) {
    SettingsPageSpec page;
    page.key = QString::fromUtf8(key);
    page.title = QString::fromUtf8(title);
    page.icon = icon;
    page.sectionTitles = std::move(sections);
    return page;
}

// Never reports a miss: an unknown key gives the first page, so a caller that must know compares
// the returned key with the one asked for, as settingsSectionsFor does.
SettingsPageSpec settingsPageIn(const QList<SettingsGroupSpec>& groups, const QString& key) {
    for (const SettingsGroupSpec& group : groups)
        for (const SettingsPageSpec& page : group.pages)
            if (page.key == key) return page;
    // Looks at the first group alone; when that has no pages the result is an empty spec.
    if (groups.isEmpty() || groups.first().pages.isEmpty()) return {};
    return groups.first().pages.first();
}

QString settingsMaskEmail(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // -1 (no "@") and 0 (starts with it) both land here: "abc" becomes "***".
    if (at <= 0) return QString(text.size(), QLatin1Char('*'));
    // The position of "@" is the length of the local part. 2 characters show as 4 stars, 7 as 7
    // and 20 as 12, so very short and very long names do not give their length away.
    const qsizetype n = std::clamp<qsizetype>(at, 4, 12);
    return QString(n, QLatin1Char('*')) + text.mid(at);
}

// "  Pro " becomes "pro" and matches the title "Profilo". The stored titles are compared, not
// their translations.
bool settingsPageMatches(const SettingsPageSpec& page, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    if (page.title.toLower().contains(q)) return true;
    for (const QString& title : page.sectionTitles)
        if (title.toLower().contains(q)) return true;
    return false;
}

QList<SettingsSection> settingsPairSections(const SettingsPageSpec& page, const QList<QList<SettingsRow>>& rowLists) {
    QList<SettingsSection> sections;
    sections.reserve(page.sectionTitles.size());
    // The titles set the count: three titles with one row list give three sections, the last two
    // empty.
    for (qsizetype i = 0; i < page.sectionTitles.size(); ++i)
        sections.append({page.sectionTitles[i], i < rowLists.size() ? rowLists[i] : QList<SettingsRow>()});
    return sections;
}

// ---- content ----

SettingsContent::~SettingsContent() = default;

SettingsPageSpec SettingsContent::settingsPage(const QString& key) { return settingsPageIn(settingsGroups(), key); }

QList<SettingsSection> SettingsContent::settingsSectionsFor(const QString& key) {
    const SettingsPageSpec page = settingsPage(key);
    // A key no page has gets the first page's titles with no rows.
    return settingsPairSections(page, page.key == key ? settingsRowLists(key) : QList<QList<SettingsRow>>());
}

// Does nothing while there is no view: in the content's constructor, which runs before
// createContent sets the link, and after the view has gone. From start() on it works.
void SettingsContent::openSettingsPage(const QString& key) {
    if (m_view) m_view->openSettingsPage(key);
}

void SettingsContent::requestRebuild() {
    if (m_view) m_view->requestRebuild();
}

QWidget* SettingsContent::view() const { return m_view.data(); }

// ---- the frame's base view ----

SettingsFrameView::SettingsFrameView(core::ProviderContainer& container, SettingsContentFactory factory, QWidget* parent)
    : QWidget(parent), m_container(container), m_factory(std::move(factory)) {}

// The derived view is already destroyed here, so a content released at this point must not call
// openSettingsPage or rebuild from its destructor: both are pure virtual at this level.
SettingsFrameView::~SettingsFrameView() {
    // The content releases its own resources first; the frame's go with the widget.
    m_content.reset();
}

void SettingsFrameView::createContent() {
    // The factory must return a content; the result is used at once without a check.
    m_content = m_factory();
    m_content->m_view = this;
}

void SettingsFrameView::requestRebuild() {
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    // The view is the timer's context, so a view destroyed before the next turn drops the call. If
    // the first build is still to come the flag stays set, further requests return at the top, and
    // firstBuild clears it.
    QTimer::singleShot(0, this, [this] {
        // A build since the request (startAndBuild) already answered it;
        // the first build, still to come, will.
        if (!m_rebuildQueued || m_buildOnPolish) return;
        // Cleared before the build, so a request made while rebuilding queues another one and is
        // not lost.
        m_rebuildQueued = false;
        rebuild();
    });
}

void SettingsFrameView::startAndBuild() {
    // Set before start(), so a content that asks firstBuildToCome while starting gets the right
    // answer.
    m_buildOnPolish = !parentWidget();
    m_content->start();
    // Timers queued by requests from start() still fire, but find the flag down and return. Three
    // watchers that answer at once thus lead to one build, not four.
    m_rebuildQueued = false;
    if (!m_buildOnPolish) rebuild();
}

void SettingsFrameView::firstBuild() {
    // Makes a second call harmless: the page is built here once at most. Both flags go down before
    // rebuild, so requests made during it are queued as usual.
    if (!m_buildOnPolish) return;
    m_buildOnPolish = false;
    m_rebuildQueued = false;
    rebuild();
}

bool SettingsFrameView::event(QEvent* event) {
    if (event->type() == QEvent::Polish && m_buildOnPolish && !m_firstBuildWaits) {
        if (m_firstBuildAfterPaint) {
            // Another Polish event before the paint would otherwise queue a second callback.
            m_firstBuildWaits = true;
            // The view may be closed before that paint comes; the QPointer then reads null and
            // nothing is built.
            ui::afterNextPaint(this, [self = QPointer<SettingsFrameView>(this)] {
                if (self) self->firstBuild();
            });
        } else {
            firstBuild();
        }
    }
    return QWidget::event(event);
}

// Returns the kept control for a row's key, or makes one and remembers it. A kept control survives
// only if the rebuild takes it out of the containers it deletes, because Qt deletes children with
// their parent.
QWidget* SettingsFrameView::customRowView(const SettingsRow& row) {
    if (!row.customKey.isEmpty()) {
        for (auto it = m_customRows.begin(); it != m_customRows.end(); ++it)
            if (it->first == row.customKey) {
                if (it->second) return it->second.data();
                // The control was destroyed elsewhere. Its entry goes, so the key does not end up
                // in the list twice, and the loop stops at once because erasing invalidates the
                // iterator.
                m_customRows.erase(it);
                break;
            }
    }
    // The row must have its builder set; an empty std::function throws here.
    QWidget* view = row.custom();
    // A builder that answers null gets a blank widget, so callers can use the result unchecked.
    // With a key the blank is kept too, and the builder is not asked again.
    if (!view) view = new QWidget();
    if (!row.name.isEmpty()) view->setObjectName(row.name);
    if (!row.customKey.isEmpty()) m_customRows.append({row.customKey, QPointer<QWidget>(view)});
    return view;
}

// After this the next customRowView for any key runs the row's builder again. Controls already
// destroyed read as null and are skipped.
void SettingsFrameView::forgetCustomRows() {
    for (auto& [key, view] : m_customRows)
        if (view) ui::discard(view);
    m_customRows.clear();
}

// ---- the opener ----

QCoro::Task<void> openSettingsFrame(QWidget* context, core::ProviderContainer& container, SettingsContentFactory factory) {
    if (!context) co_return;
    // Decided once, at opening. Both views are made without a parent, so their first build waits
    // until they are polished in the window they open in.
    if (opensInPlace(context)) {
        co_await showSettingsWindow(context, new SettingsDesktopView(container, std::move(factory)));
    } else {
        co_await pushInPlaceRaw(context, new SettingsMobileListView(container, std::move(factory)));
    }
}

// ---- shared controls ----

namespace {

class SettingsBadgePill : public QWidget {
public:
    SettingsBadgePill(const QString& label, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("settingsBadge"));
        auto* row = new QHBoxLayout(this);
        ui::padding(row, 6, 2);
        ui::TextStyle style = ui::TextStyle::of(10, 700, AppColors::primary());
        style.letterSpacing = 0.4;
        style.upperCase = true;
        row->addWidget(ui::text(label, style, this));
        // Fixed in both directions, so a layout with room to spare does not stretch the pill.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.15);
        QPainterPath path;
        // Half the height as radius makes the ends round: 9 for a pill 18 high.
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(path, fill);
    }
};

// A line edit that paints its own rounded fill and lets the base class draw text and cursor over
// it.
class SettingsFilledField : public QLineEdit {
public:
    explicit SettingsFilledField(QWidget* parent) : QLineEdit(parent) {
        setFrame(false);
        setMinimumHeight(px(44));
        setTextMargins(px(12), 0, px(12), 0);
        setFont(ui::TextStyle::of(15, 400).font());
        QPalette pal = palette();
        pal.setColor(QPalette::Text, ClientColors::textPrimary());
        pal.setColor(QPalette::PlaceholderText, ClientColors::textTertiary());
        // An opaque base would cover the rounded fill painted before it.
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner block ends this painter before QLineEdit opens its own; Qt does not allow
            // two active painters on one widget.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), px(12), px(12));
            p.fillPath(path, ClientColors::fg(0.06));
        }
        QLineEdit::paintEvent(event);
    }
};

}  // namespace

SettingsSwitchRow::SettingsSwitchRow(const QString& label, const std::optional<QString>& subtitle, bool value,
                                     std::function<void(bool)> onChanged, const QString& badge, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settingsSwitchRow"));
    auto* row = new QHBoxLayout(this);
    ui::padding(row, 0, 4);
    row->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* top = new QHBoxLayout();
    top->setSpacing(px(8));
    QLabel* title = ui::wrappedText(label, ui::TextStyle::of(14, 600, ClientColors::textPrimary()), this);
    title->setObjectName(QStringLiteral("settingsRowLabel"));
    // The label takes the spare width and wraps within it, while the badge keeps its own size.
    top->addWidget(title, 1);
    if (!badge.isEmpty()) top->addWidget(settingsBadge(badge, this), 0, Qt::AlignVCenter);
    texts->addLayout(top);
    if (subtitle) {
        QLabel* sub = ui::wrappedText(*subtitle, ui::TextStyle::of(12, 400, ClientColors::textSecondary()), this);
        sub->setObjectName(QStringLiteral("settingsRowSubtitle"));
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    m_switch = new AppSwitch(value, this);
    m_switch->setObjectName(QStringLiteral("settingsSwitch"));
    // An empty callback becomes one that does nothing, so the switch is given something callable
    // in either case.
    m_switch->setOnToggled(onChanged ? std::move(onChanged) : std::function<void(bool)>([](bool) {}));
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
}

bool SettingsSwitchRow::value() const { return m_switch->isOn(); }
void SettingsSwitchRow::setValue(bool value) { m_switch->setOn(value); }
QWidget* SettingsSwitchRow::switchControl() const { return m_switch; }

QWidget* settingsBadge(const QString& label, QWidget* parent) { return new SettingsBadgePill(label, parent); }

QWidget* settingsActionButton(const QString& label, std::function<void()> onPressed, bool danger, QWidget* parent) {
    return new AppActionButton(label, std::move(onPressed), danger ? AppActionVariant::danger : AppActionVariant::neutral,
                               parent);
}

QLineEdit* settingsDialogField(const QString& hint, const QString& text, bool obscure, bool autofocus, QWidget* parent) {
    auto* field = new SettingsFilledField(parent);
    field->setObjectName(QStringLiteral("settingsDialogField"));
    field->setPlaceholderText(hint);
    field->setText(text);
    if (obscure) field->setEchoMode(QLineEdit::Password);
    // Waits a turn because the field is usually not yet in a shown dialog when it is made. With
    // the field as context, the call is dropped if the field is deleted first.
    if (autofocus) QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    return field;
}

QWidget* settingsPrimaryDialogButton(const QString& label, std::function<void()> onPressed, QWidget* parent) {
    // The label is translated here, so callers pass the Italian source text; settingsActionButton
    // shows its label as given.
    auto* button = new PrimaryButton(AppLang::t(label), std::move(onPressed), parent);
    button->setObjectName(QStringLiteral("settingsPrimaryDialogButton"));
    return button;
}

QWidget* settingsLoadingLine(QWidget* parent) {
    QLabel* line = ui::text(AppLang::t(QStringLiteral("Caricamento…")), ui::TextStyle::of(13, 400, ClientColors::textTertiary()),
                            parent);
    line->setObjectName(QStringLiteral("settingsLoading"));
    return line;
}

QPlainTextEdit* settingsDialogTextArea(const QString& hint, const QString& text, double height, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setPlaceholderText(hint);
    box->setPlainText(text);
    box->setFixedHeight(px(height));
    box->setFrameShape(QFrame::NoFrame);
    QPalette pal = box->palette();
    // The fill comes from the palette, so unlike the one-line field this box needs no painting of
    // its own.
    pal.setColor(QPalette::Base, ClientColors::fg(0.06));
    pal.setColor(QPalette::Text, ClientColors::textPrimary());
    pal.setColor(QPalette::PlaceholderText, ClientColors::textTertiary());
    box->setPalette(pal);
    box->setFont(ui::TextStyle::of(14, 400).font());
    return box;
}

SettingsRow settingsNavRow(const QString& label, const QString& subtitle, std::function<void()> onTap, const QString& name) {
    SettingsRow row;
    row.label = label;
    // Set even when the text is empty, so the row's subtitle is never nullopt here.
    row.subtitle = subtitle;
    row.navigates = true;
    row.onTap = std::move(onTap);
    row.name = name;
    return row;
}

SettingsRow settingsButtonRow(const QString& label, std::optional<QString> value, const QString& action, std::function<void()> onTap,
                              const QString& name, std::optional<QString> subtitle) {
    SettingsRow row;
    row.label = label;
    row.value = std::move(value);
    row.subtitle = std::move(subtitle);
    row.actionLabel = action;
    row.onTap = std::move(onTap);
    // Without onTap no button is shown, and this flag keeps its place blank.
    row.reserveActionSpace = true;
    row.name = name;
    return row;
}

SettingsRow settingsCustomRow(std::function<QWidget*()> build, const QString& key) {
    SettingsRow row;
    row.custom = std::move(build);
    // Must be unique among the rows of a page: customRowView would hand two rows with the same key
    // one and the same widget. An empty key means the control is built anew on every rebuild.
    row.customKey = key;
    row.name = key;
    return row;
}
