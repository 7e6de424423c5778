#pragma once
// The settings frame shared by the roles' settings. A role describes its
// settings as plain data — groups of pages, each page titled sections of
// rows, and an identity card — in a SettingsContent, and the frame shows
// that content in one of two presentations:
//
// - SettingsDesktopView: the two-pane window of wide screens (navigation with
//   identity, search, pages and the anchors of the page shown; the page pane
//   with its sections, whose anchor follows the scroll);
// - SettingsMobileListView and SettingsMobilePageView: the searchable list of
//   pages of narrow windows (with "Disconnetti") and each page as a screen.
//
// openSettingsFrame picks one by the window width (wider than 1024 px: the
// modal window through showSettingsWindow; else the list, pushInPlace).
//
//   class MySettings : public SettingsContent { ... };
//   openSettingsFrame(this, container, [&container] { return std::make_unique<MySettings>(container); });
//
// Each view makes its own content from the factory, so what a content keeps
// (a loaded bundle, a revealed e-mail) belongs to that view only. The frame
// asks the content again for groups, identity and sections on every rebuild
// (a content asks for one with requestRebuild) and keeps nothing of them but
// the key of the page shown and the anchors. Descriptor texts are Italian
// source texts: page and section titles, labels, values, subtitles and
// button labels go through AppLang::t when shown; group titles and the
// identity name are shown as written.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "icons/app_glyph.h"

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class AppSwitch;
class QKeyEvent;
class SettingsFrameView;
namespace core {
class ProviderContainer;
}

// One row. Its kind: `custom` set → that control and nothing else; else
// `switchValue` set → a switch row (label, subtitle, switch, badge); else a
// value row.
struct SettingsRow {
    QString label{};
    std::optional<QString> value{};
    std::optional<QString> subtitle{};
    // Window: a button with this label running onTap (only when onTap is set).
    // Narrow screens: no button; a tappable row shows a chevron.
    std::optional<QString> actionLabel{};
    std::function<void()> onTap{};
    // Window: the whole row runs onTap, with a chevron and hover.
    bool navigates = false;
    bool danger = false;
    // Window: a row without a button keeps a 112 px blank where one would stand.
    bool reserveActionSpace = false;
    std::optional<bool> switchValue{};
    std::function<void(bool)> onSwitch{};
    // Builds the control shown in place of the row. With customKey set, the
    // control made for that key is kept across rebuilds of the same page
    // (a self-loading row group then loads once per page shown).
    std::function<QWidget*()> custom{};
    QString customKey{};
    // The reveal link after the value ("Rivela" / "Nascondi").
    bool revealed = false;
    std::function<void()> onToggleReveal{};
    // Switch rows: a badge after the label, upper-cased ("Beta").
    QString badge{};
    // The object name of the row's view (tests and screenshots find it by it).
    QString name{};
};

struct SettingsSection {
    QString title;
    QList<SettingsRow> rows;
};

struct SettingsPageSpec {
    QString key;
    QString title;
    AppGlyph icon;
    QStringList sectionTitles;
    // Narrow list: a tap on the page runs this instead of pushing it. The
    // window shows the page like any other.
    std::function<void()> onOpen;
};

struct SettingsGroupSpec {
    std::optional<QString> title;
    QList<SettingsPageSpec> pages;
};

struct SettingsIdentity {
    QString name;
    std::optional<QString> pictureUrl;
    std::function<void()> onEdit;
    // The first character of the name upper-cased; "?" for an empty name.
    QString initial() const;
};

// A page spec from its key, title, glyph and section titles (no action).
SettingsPageSpec settingsPageSpec(const char* key, const char* title, AppGlyph icon, QStringList sections);
// The page with that key (the first one when two share it); else the first
// page of the first group. The groups must hold at least one page.
SettingsPageSpec settingsPageIn(const QList<SettingsGroupSpec>& groups, const QString& key);
// An e-mail address for display: the local part as 4..12 "*", the "@" and
// the domain unchanged; a text without "@" (or starting with it) all "*".
QString settingsMaskEmail(const QString& text);
// The page search: the query trimmed and lower-cased; empty matches every
// page, else the page title or one of its section titles (stored Italian
// texts, lower-cased) contains it.
bool settingsPageMatches(const SettingsPageSpec& page, const QString& query);
// One section per section title of the page, paired with the row lists by
// position (missing lists give empty sections, extra ones are dropped).
QList<SettingsSection> settingsPairSections(const SettingsPageSpec& page, const QList<QList<SettingsRow>>& rowLists);

// A role's settings. Every member runs on the UI thread; the groups, the
// identity and the row lists are built afresh on each call.
class SettingsContent {
public:
    virtual ~SettingsContent();

    // At least one group with at least one page.
    virtual QList<SettingsGroupSpec> settingsGroups() = 0;
    virtual SettingsIdentity settingsIdentity() = 0;
    // One list of rows per section of the page with that key, in order.
    virtual QList<QList<SettingsRow>> settingsRowLists(const QString& key) = 0;
    // The window's first page (none: the first page of the first group).
    virtual std::optional<QString> initialSettingsPage() { return std::nullopt; }
    // Runs once, after the frame's start (load data, watch providers with
    // view() as the context).
    virtual void start() {}

    // settingsPageIn over settingsGroups.
    SettingsPageSpec settingsPage(const QString& key);
    // The section pairing over settingsRowLists.
    QList<SettingsSection> settingsSectionsFor(const QString& key);

    // What the frame offers: open a page (window: switch to it; list: open it
    // as a tap would; page: push it), ask for a rebuild, and the view that
    // shows this content (context of sheets and toasts, and the still-shown
    // guard: it is null once the view has gone).
    void openSettingsPage(const QString& key);
    void requestRebuild();
    QWidget* view() const;

private:
    friend class SettingsFrameView;
    QPointer<SettingsFrameView> m_view;
};

using SettingsContentFactory = std::function<std::unique_ptr<SettingsContent>()>;

// The base of the three presentations: owns its content.
class SettingsFrameView : public QWidget {
    Q_OBJECT
public:
    ~SettingsFrameView() override;
    SettingsContent* content() const { return m_content.get(); }
    virtual void openSettingsPage(const QString& key) = 0;
    // Rebuilds on the next turn of the event loop (several requests, one rebuild).
    void requestRebuild();
    // Rebuilds now.
    virtual void rebuild() = 0;
    // Made without a parent and not polished yet: its first build, still to
    // come, will show what the content holds then (a content's own rebuild
    // before it has nothing to do).
    bool firstBuildToCome() const { return m_buildOnPolish; }
    // How often the view built what it shows.
    int builds() const { return m_builds; }

protected:
    SettingsFrameView(core::ProviderContainer& container, SettingsContentFactory factory, QWidget* parent);
    // Builds the content from the factory; the concrete view's constructor
    // then picks what it shows and calls startAndBuild.
    void createContent();
    // Runs the content's start, then builds the view once: now when the view
    // already has a parent, else when it is first polished, just before it
    // first shows, in the window it opens in (a content may ask which one, as
    // opensInPlace(view()) does), or, with m_firstBuildAfterPaint, in the
    // turn after that window's next paint (the opening turn shows the frame,
    // the build and its layout come in a pass of their own). A content's
    // watchers answer at once when they start (each asks for a rebuild): that
    // build shows what they read, so those requests are dropped instead of
    // building the page again.
    void startAndBuild();
    // The first build, unless a build came first.
    void firstBuild();
    bool event(QEvent* event) override;
    // The view of one row of a page, kept across rebuilds when the row has a customKey.
    QWidget* customRowView(const SettingsRow& row);
    void forgetCustomRows();

    core::ProviderContainer& m_container;
    SettingsContentFactory m_factory;
    std::unique_ptr<SettingsContent> m_content;
    int m_builds = 0;
    // Made without a parent: the first build waits for the paint that follows its polish.
    bool m_firstBuildAfterPaint = false;

private:
    QList<std::pair<QString, QPointer<QWidget>>> m_customRows;
    bool m_rebuildQueued = false;
    bool m_buildOnPolish = false;  // made without a parent: the first build waits for the window
    bool m_firstBuildWaits = false;  // polished: the first build waits for a paint
};

// The window view: navigation pane (232 px) and page pane.
class SettingsDesktopView : public SettingsFrameView {
    Q_OBJECT
public:
    SettingsDesktopView(core::ProviderContainer& container, SettingsContentFactory factory, QWidget* parent = nullptr);
    ~SettingsDesktopView() override;

    QString pageKey() const { return _page; }
    int activeSection() const { return _activeSection; }
    QString query() const { return _query; }
    QScrollArea* pageScroll() const { return m_scroll; }
    void openSettingsPage(const QString& key) override { _openPage(key); }
    void rebuild() override;

    void _openPage(const QString& key);
    // Highlights anchor i and scrolls its section to the top (animated).
    void _jumpToSection(int index);
    // The anchor of the last section whose top is within 96 px of the top.
    void _syncActiveSection();
    // Closes the window (or pops the route this view is shown in).
    void closeWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The application window became too narrow for the window view: the
    // settings window closes and the narrow pages open in its place.
    void _narrowed();
    void setQuery(const QString& query);
    void _rebuildKeys();
    // The page's sections; `inTurns`: none now, the first in the turn after
    // the window's next paint and each next one after the paint that
    // follows (the navigation built in this turn is painted on its own: the
    // window's opening is not one long stretch of building).
    void _buildContent(bool inTurns = false);
    void buildSection(qsizetype index, const SettingsSection& section);
    void buildLaterSection(int ticket);
    // The identity and the page list; the page list alone. A search
    // keystroke only filters the items the last one made.
    void refreshNav();
    void refreshPageList();
    void styleAnchors();
    // Before the widgets of `area` go: a focus inside it moves to the view
    // (a hidden focused widget would hand it on as if Tab had been pressed,
    // so the next control would show the keyboard's ring after a click).
    // True when the keyboard had brought that focus.
    bool _parkFocus(QWidget* area);
    // Opened with the focus on the view itself (the modal layer's first
    // choice): the current page's entry of the list takes it.
    void _focusCurrentEntry();
    // The blank under the sections of a page that scrolls: enough for its
    // last anchored section to come up to the top, so that scrolling to the
    // end lights that section's anchor.
    void _fitTail();

    QString _page;
    int _activeSection = 0;
    QString _query;
    int m_keyCount = 0;  // anchors made at start and on page switches
    bool m_fittingTail = false;
    QList<QPointer<QWidget>> m_sections;
    QList<QPointer<QWidget>> m_anchors;
    // The navigation's page items with their anchors, for the search to show and hide.
    struct NavEntry {
        SettingsPageSpec page;
        QPointer<QWidget> item;
        QList<QPointer<QWidget>> anchors;
        int group = 0;
    };
    QList<NavEntry> m_navEntries;
    // Per group its divider (none for the first) and its title (none without one):
    // shown only while one of its pages matches the search.
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> m_groupChrome;
    QPointer<QWidget> m_noMatch;  // "Nessun risultato", while nothing matches
    void applyQuery();
    // What the identity and the page list were last built from; a rebuild
    // from the same values keeps them.
    QString m_identitySignature;
    QString m_pageListSignature;
    std::function<void()> m_identityEdit;
    QWidget* m_navList = nullptr;
    QWidget* m_identitySlot = nullptr;
    QWidget* m_pageHeader = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_sectionsColumn = nullptr;
    // The sections the first build left for later turns; the ticket of the
    // build they belong to (a newer build drops them).
    QList<SettingsSection> m_laterSections;
    int m_sectionTicket = 0;
    QPointer<QWidget> m_watchedWindow;
    bool m_narrowing = false;
};

// The narrow list of pages. The narrow list and pages take the focus when
// they show (unless it is already inside them), so that Escape, which goes
// back one level, reaches them.
class SettingsMobileListView : public SettingsFrameView {
    Q_OBJECT
public:
    SettingsMobileListView(core::ProviderContainer& container, SettingsContentFactory factory, QWidget* parent = nullptr);
    void openSettingsPage(const QString& key) override;
    void rebuild() override;
    QString query() const { return _query; }
    void _openPage(const SettingsPageSpec& page);

protected:
    // Escape goes back one level (the list closes the settings).
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildList();
    QWidget* mobileNavRow(AppGlyph icon, const SettingsRow& row, bool danger);

    QString _query;
    QVBoxLayout* m_header = nullptr;
    QVBoxLayout* m_identity = nullptr;
    QVBoxLayout* m_list = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// One narrow page, for a page key.
class SettingsMobilePageView : public SettingsFrameView {
    Q_OBJECT
public:
    SettingsMobilePageView(core::ProviderContainer& container, SettingsContentFactory factory, QString key,
                           QWidget* parent = nullptr);
    QString pageKey() const { return m_key; }
    void openSettingsPage(const QString& key) override;
    void rebuild() override;

protected:
    // Escape goes back one level (to the list).
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_key;
    QVBoxLayout* m_header = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// Opens a role's settings by the window width: wider than 1024 px the modal
// window (completes when it closes), else the narrow list pushed in place
// (completes when it is popped). An open window whose application window is
// narrowed to 1024 px or less gives way to the narrow list with the page it
// showed opened on it; widening the narrow pages again does not switch back.
QCoro::Task<void> openSettingsFrame(QWidget* context, core::ProviderContainer& container, SettingsContentFactory factory);

// The shared controls (texts shown as passed: callers translate them).
// A switch row: the label (with a badge), the subtitle under it and a switch
// that reports the asked-for value (it moves when the owner sets it).
class SettingsSwitchRow : public QWidget {
    Q_OBJECT
public:
    SettingsSwitchRow(const QString& label, const std::optional<QString>& subtitle, bool value,
                      std::function<void(bool)> onChanged, const QString& badge = QString(), QWidget* parent = nullptr);
    bool value() const;
    void setValue(bool value);
    QWidget* switchControl() const;

private:
    AppSwitch* m_switch;
};

// The accent-tinted pill with the label upper-cased ("BETA").
QWidget* settingsBadge(const QString& label, QWidget* parent = nullptr);
// The kit's action button, danger style when asked, neutral otherwise.
QWidget* settingsActionButton(const QString& label, std::function<void()> onPressed, bool danger = false,
                              QWidget* parent = nullptr);
// A one-line filled field without a visible border; `obscure` hides the typed characters.
QLineEdit* settingsDialogField(const QString& hint, const QString& text = QString(), bool obscure = false,
                               bool autofocus = false, QWidget* parent = nullptr);
// The accent-filled dialog button (every use reads "Salva").
QWidget* settingsPrimaryDialogButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
// The muted line "Caricamento…" of rows whose data loads.
QWidget* settingsLoadingLine(QWidget* parent = nullptr);
// A multi-line filled box without a visible border, `height` logical px high.
QPlainTextEdit* settingsDialogTextArea(const QString& hint, const QString& text, double height, QWidget* parent = nullptr);

// Builders of a content's descriptors (texts are the Italian source texts;
// settingsPageSpec above makes the pages).
// A row that is its own control (the whole row taps).
SettingsRow settingsNavRow(const QString& label, const QString& subtitle, std::function<void()> onTap, const QString& name = {});
// A row with a button (its blank kept when there is no action).
SettingsRow settingsButtonRow(const QString& label, std::optional<QString> value, const QString& action, std::function<void()> onTap,
                              const QString& name, std::optional<QString> subtitle = std::nullopt);
// A row showing a control of its own, kept across rebuilds under `key` (also its object name).
SettingsRow settingsCustomRow(std::function<QWidget*()> build, const QString& key);
// The property a custom control carries (true) while a narrow page shows it
// inside a section's card: a control that draws a card of its own then
// leaves the outline to that card.
inline constexpr const char* kSettingsInGroup = "settingsInGroup";
