#pragma once
// The message list of a conversation: a list built from the bottom, the
// newest row at position 0 and scroll offset 0. Only the rows in view (and
// a margin around it) exist as widgets; the others are counted with the
// height they had when last measured, or an estimate of 72 px, so a
// conversation of thousands of messages opens as fast as a short one. An
// empty list builds the rows of its first screen alone and the margin on
// the next turn of the event loop.
//
// Rows come from a source by position. A row keeps its widget while its key
// and its signature stay the same (a reload rebuilds only the rows that
// changed). A row measured for the first time that lies below the view
// moves the offset by the difference, so what is on screen stays put.
// The rows are 16 px in from each side; 12 px stay free above and below.
// Rows are built only while the list is shown (at its real size), and when
// the oldest row comes within reach the list says so (reachedTop), after
// the layout, so that its owner can add older rows.

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QTimer;
class QVariantAnimation;

class ChatListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kSideMargin = 16;
    static constexpr int kEndMargin = 12;
    static constexpr int kEstimatedRowHeight = 72;

    struct Source {
        std::function<int()> count;
        // The identity of the row at a position (kept while the list grows).
        std::function<QString(int position)> key;
        // Changes whenever the row must be built again.
        std::function<QByteArray(int position)> signature;
        // A new widget for the row, laid out for that width.
        std::function<QWidget*(int position, int width)> build;
    };

    explicit ChatListView(QWidget* parent = nullptr);
    ~ChatListView() override;

    void setSource(Source source);
    // The rows changed: positions are read again; rows whose key and
    // signature are unchanged keep their widgets.
    void reload();

    // Distance from the bottom of the list (0: the newest row in view).
    double offset() const { return m_offset; }
    double maxOffset() const;
    void jumpTo(double offset);
    // Animated (ease-out), or a jump when motion is off.
    void animateTo(double offset, int ms);
    // Scrolls so that the row sits with its top at `alignment` of the view's
    // height (0 top … 1 bottom), measuring the rows on the way.
    void reveal(int position, double alignment, int ms);
    // The width a row is built for (the view's width less both margins).
    int rowWidth() const;

    // The widget of a row that is built now, or nullptr.
    QWidget* rowWidget(int position) const;
    // The positions built now, lowest first.
    QList<int> builtPositions() const;
    // The positions at least partly in view, lowest first.
    QList<int> visiblePositions() const;
    // The row's rectangle in the view's coordinates (empty when not built).
    QRect rowRect(int position) const;

Q_SIGNALS:
    void offsetChanged(double offset);
    void rowWidthChanged(int width);
    // The oldest row is in view or within the build margin above it.
    void reachedTop();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    // A row whose content changed its size (a picture arrived) is measured again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QString key;
        QPointer<QWidget> widget;
        QByteArray signature;
        int position = -1;
        int top = 0;  // in viewport coordinates
        int height = 0;
        quint64 checkedInRound = 0;  // the reload after which its signature was last compared
    };

    void layoutRows();
    void syncScrollBar();
    int heightAt(int position) const;
    void setOffset(double offset, bool fromScrollBar = false);
    QWidget* ensureRow(int position, const QString& key, Row& row);
    // The built row of a key, or nullptr.
    Row* findRow(const QString& key);
    const Row* findRow(const QString& key) const;
    // Drops the built rows `keep` says no to.
    template <typename Keep>
    void dropRowsUnless(Keep keep);

    Source m_source;
    double m_offset = 0;
    int m_lastWidth = -1;
    std::vector<int> m_heights;  // by position: measured height, or -1
    QStringList m_keys;          // by position
    QHash<QString, int> m_measured;  // key -> height at m_lastWidth
    std::vector<Row> m_rows;         // the built rows (a few screens' worth: looked up in order)
    bool m_layingOut = false;
    bool m_syncingBar = false;
    bool m_topSignalQueued = false;
    bool m_marginDeferred = false;  // the first screen is built, its margin waits for the next turn
    bool m_buildingMargin = false;
    QTimer* m_marginTimer = nullptr;
    quint64 m_sourceRound = 0;      // counts the reloads
    QPointer<QVariantAnimation> m_animation;
};
