#pragma once
// The GIF and the sticker browser of the emoji panel (one view, a sticker
// flag): a search (450 ms after the last keystroke, on the program clock;
// trending while empty), one page of at most 24 results in a two-column
// masonry, and the user's saved items — favourite GIFs, or their own
// stickers — shown instead of the results behind the "⭐ Preferiti (n)" chip.
// A tap on a cell hands its URL to the host; a long press or a secondary
// click saves a result (GIF favourite, or a copy among the own stickers) or,
// in the saved view, removes it (a sticker after "Eliminare lo sticker?").
// Without a GIF provider the backend says "configured": false and the grid
// says "GIF non ancora disponibili" / "Sticker non ancora disponibili".
// GIFs animate (QMovie) once their file is in the image cache's disk layer.
// The sticker grid's add button opens its sources: files, the clipboard, a Telegram pack.

#include "widgets/file_pickers.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class ProviderContainer;
}  // namespace core
class QLabel;
class QLineEdit;
struct PickedMedia;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

class GifGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 450;

    GifGrid(core::ProviderContainer& container, std::function<void(const QString& url)> onPick, bool sticker,
            QWidget* parent = nullptr);
    ~GifGrid() override;

    // A cell's proportion: width / height held between 0.6 and 1.8; 1 when either is missing or not positive.
    static double gifAspect(const QJsonObject& item);
    // Which column each item goes to (0 left, 1 right): the left one while its
    // height (in column widths) is not above the right one's.
    static QList<int> masonryColumns(const QList<QJsonObject>& items);
    // The item maps of a reply: "items" elements that are maps.
    static QList<QJsonObject> itemsOf(const QJsonObject& reply);

    bool isSticker() const { return m_sticker; }
    bool isLoading() const { return m_loading; }
    bool isConfigured() const { return m_configured; }
    bool favouritesView() const { return m_favouritesView; }
    const QList<QJsonObject>& results() const { return m_results; }
    const QList<QJsonObject>& saved() const { return m_saved; }
    QLineEdit* searchField() const { return m_search; }
    // The text the body shows now (empty while it shows cells or the spinner).
    QString bodyText() const;
    // The toggle row (hidden while nothing is saved).
    QWidget* toggleRow() const { return m_toggle; }
    void setFavouritesView(bool on);
    // The cells on screen, in the order they were dealt.
    QList<QWidget*> cells() const;

    void pick(const QJsonObject& item);
    QCoro::Task<void> hold(QJsonObject item, bool inFavourites);
    QCoro::Task<void> fetch();
    QCoro::Task<void> loadMine();
    QCoro::Task<void> deleteMine(QJsonObject item);
    // The add button's sources ("Da file", "Da Telegram", "Incolla dagli
    // appunti") and what each runs (gif_grid_import.cpp). Every sticker is
    // checked before it goes: at most 5 MB, a WebP, PNG, GIF or JPEG by its
    // first bytes.
    QCoro::Task<void> openStickerSourceMenu();
    QCoro::Task<void> addStickerFiles();
    // refusedUnread: files refused before reading (too large), counted with the
    // refused ones; leftOut: files beyond the most read at once, counted as ignored.
    QCoro::Task<void> uploadStickerBatch(QList<PickedMedia> files, int refusedUnread = 0, int leftOut = 0);
    QCoro::Task<void> pasteSticker();
    QCoro::Task<void> importTelegram();
    // The Telegram pack import with a link already chosen (the dialog's answer).
    QCoro::Task<void> importTelegramLink(QString link);
    bool isImportBusy() const { return m_uploading || m_importingTelegram; }

Q_SIGNALS:
    // After each change of what the grid shows (tests wait on it).
    void shownChanged();

private:
    void onSearchChanged(const QString& text);
    void rebuild();
    QWidget* masonry(const QList<QJsonObject>& items, bool favourites);
    QWidget* stickerFavourites();

    core::ProviderContainer& m_container;
    std::function<void(const QString&)> m_onPick;
    bool m_sticker;
    QList<QJsonObject> m_results;
    bool m_loading = true;
    bool m_configured = true;
    QString m_query;
    QList<QJsonObject> m_saved;
    bool m_uploading = false;
    bool m_importingTelegram = false;
    bool m_favouritesView = false;
    quint64 m_fetchNumber = 0;

    core::ClockTimer* m_debounce = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_add = nullptr;
    QWidget* m_toggle = nullptr;
    QLabel* m_favChip = nullptr;
    QLabel* m_giphyChip = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_body = nullptr;
    QString m_bodyText;
    QMetaObject::Connection m_revision;
};
