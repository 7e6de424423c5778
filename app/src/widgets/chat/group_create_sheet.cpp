// Group creation: the member picker (friends, search, chips of the picked
// ones), then the details (photo, name, description, member count) and
// "Crea gruppo".

#include "widgets/chat/group_chat_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/icon_library.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/upload_service.h"
#include "utils/chat_texts.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/elided_label.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/network_image.h"
#include "widgets/search_field.h"

#include "widgets/layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// A circular avatar: the friend's picture, else the upper-cased first character of the name.
QWidget* friendAvatar(const QJsonObject& f, double radius) {
    const QString name = CreateGroupSheet::friendName(f);
    // Taken from friendName, so a friend without name and username gets the first letter of the
    // translated fallback, "U" for "Utente".
    auto* initial = new QLabel(name.left(1).toUpper());
    initial->setAlignment(Qt::AlignCenter);
    // The letter grows with the circle: radius 18 in the list gives size 14.4, radius 10 in a chip
    // gives 8.
    initial->setFont(chat_look::font(radius * 0.8, 700));
    QPalette pal = initial->palette();
    pal.setColor(QPalette::WindowText, ClientColors::fg(0.7));
    initial->setPalette(pal);
    const QString picture = chat_texts::profilePictureUrl(f.value(QLatin1String("profile_picture")));
    return new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), radius, NetImageSize::avatarSm,
                         ClientColors::fg(0.08), initial);
}

// The 84 px photo circle of the details step.
class GroupPhotoCircle : public ChatTapBox {
public:
    explicit GroupPhotoCircle(std::function<void()> onTap) : ChatTapBox(std::move(onTap)) {
        setObjectName(QStringLiteral("groupPhotoPicker"));
        setFixedSize(px(84), px(84));
        setCursor(Qt::PointingHandCursor);
    }
    void setPhoto(const QByteArray& bytes) {
        // Decoded once here rather than at each repaint. Empty or undecodable bytes give a null
        // image, and the circle then paints the camera placeholder.
        m_image = QImage::fromData(bytes);
        update();
    }
    bool hasPhoto() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        if (!m_image.isNull()) {
            paintCircleCover(p, box, m_image);
            // A photo covers the whole circle, so the tint and the camera are drawn only without
            // one.
            return;
        }
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(box);
        const double s = pxF(30);
        // Half the icon's side is taken off the centre in both directions, which puts the camera
        // in the middle of the disc.
        IconLibrary::paintTinted(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                                 IconLibrary::setIconPath(QStringLiteral("camera")), AppColors::primary());
    }

private:
    QImage m_image;
};

QLabel* createCaption(const QString& text, double size = 12.5) {
    auto* label = new QLabel(text);
    // QLabel would otherwise detect markup in the text and render it; captions are shown
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(chat_look::font(size));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textSecondary());
    label->setPalette(pal);
    return label;
}

}  // namespace

// The first key that is present and not null wins: with "user_id" null and "id" set, "id" is used.
// With none of the three the result is empty, and toggle() ignores an empty id, so such a friend
// is listed but cannot be ticked.
QString CreateGroupSheet::friendId(const QJsonObject& f) {
    for (const char* key : {"user_id", "id", "friend_id"}) {
        const QJsonValue v = f.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull()) return json::textOf(v);
    }
    return QString();
}

// Works like friendId, with "name" before "username". The translated fallback is used only when
// both are missing or null; an empty text counts as present.
QString CreateGroupSheet::friendName(const QJsonObject& f) {
    for (const char* key : {"name", "username"}) {
        const QJsonValue v = f.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull()) return json::textOf(v);
    }
    return AppLang::t(QStringLiteral("Utente"));
}

// Builds both steps once and afterwards only switches between them, so what was typed survives
// going back and forth. onCreated runs only after a successful creation, and closing the sheet is
// its job.
CreateGroupSheet::CreateGroupSheet(core::ProviderContainer& container, std::function<void(const QJsonObject&)> onCreated,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_onCreated(std::move(onCreated)) {
    setObjectName(QStringLiteral("createGroupSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(16));
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle());
    // Title row: back (details only), the title centred, an empty 48 px slot.
    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(0, 0, 0, px(12));
    auto* back = new ChatTapBox([this] { goBack(); });
    back->setObjectName(QStringLiteral("groupCreateBack"));
    back->setFixedSize(px(48), px(36));
    back->setCursor(Qt::PointingHandCursor);
    auto* bl = new QHBoxLayout(back);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new ChatIcon(QStringLiteral("arrow-left"), 18, ClientColors::textPrimary()), 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_back = back;
    titleRow->addWidget(back);
    m_title = new QLabel();
    m_title->setObjectName(QStringLiteral("groupCreateTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(chat_look::font(18, 700));
    QPalette tp = m_title->palette();
    tp.setColor(QPalette::WindowText, ClientColors::textPrimary());
    m_title->setPalette(tp);
    titleRow->addWidget(m_title, 1);
    auto* slot = new QWidget();
    slot->setFixedSize(px(48), px(36));
    titleRow->addWidget(slot);
    column->addLayout(titleRow);

    m_steps = new QStackedWidget();
    // Step 0: the member picker.
    auto* picker = new QWidget();
    auto* pc = new QVBoxLayout(picker);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(px(8));
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca amico...")), [this](const QString& t) { setQuery(t); });
    m_search->setObjectName(QStringLiteral("groupFriendSearch"));
    pc->addWidget(m_search);
    auto* chipsScroll = new QScrollArea();
    chipsScroll->setObjectName(QStringLiteral("groupChips"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip has one height and scrolls sideways, so picking many friends does not eat into the
    // list below.
    chipsScroll->setFixedHeight(px(46));
    chipsScroll->viewport()->setAutoFillBackground(false);
    auto* chipsBox = new QWidget();
    auto* chipsRow = new QHBoxLayout(chipsBox);
    chipsRow->setContentsMargins(0, px(4), 0, px(4));
    chipsRow->setSpacing(px(6));
    chipsScroll->setWidget(chipsBox);
    ui::clearScrollArea(chipsScroll);
    // Two handles on the strip: rebuildPicker() hides or shows the scroll area as a whole and
    // refills the row inside it.
    m_chips = chipsScroll;
    m_chipsRow = chipsRow;
    pc->addWidget(chipsScroll);
    auto* listScroll = new QScrollArea();
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget();
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    listScroll->setWidget(list);
    ui::clearScrollArea(listScroll);
    pc->addWidget(listScroll, 1);
    // The label starts empty because rebuildPicker() sets it, first through the goBack() call at
    // the end of this constructor.
    m_next = new chat_sheet::FilledButton(QString(), [this] { goToDetails(); });
    m_next->setObjectName(QStringLiteral("groupNext"));
    pc->addWidget(m_next);
    m_steps->addWidget(picker);

    // Step 1: the details.
    auto* details = new QWidget();
    auto* dc = new QVBoxLayout(details);
    dc->setContentsMargins(0, 0, 0, 0);
    dc->setSpacing(px(10));
    auto* photo = new GroupPhotoCircle([this] { pickPhoto(); });
    // Stored as a plain QWidget because the circle's class is local to this file. setPhoto() casts
    // it back without a check, so nothing but a GroupPhotoCircle may be stored here.
    m_photoView = photo;
    dc->addWidget(photo, 0, Qt::AlignHCenter);
    auto* photoCaption = createCaption(AppLang::t(QStringLiteral("Foto del gruppo (opzionale)")));
    dc->addWidget(photoCaption, 0, Qt::AlignHCenter);
    m_name = formField(AppLang::t(QStringLiteral("Nome del gruppo")));
    m_name->setObjectName(QStringLiteral("groupName"));
    m_name->setMaxLength(kNameMax);
    auto* nameCount = createCaption(QStringLiteral("0/%1").arg(kNameMax), 11.5);
    nameCount->setObjectName(QStringLiteral("groupNameCounter"));
    nameCount->setAlignment(Qt::AlignRight);
    // The handler reaches m_count and m_create through refreshDetails(), and both are created
    // further down. The name must therefore not be given a text before they exist.
    connect(m_name, &QLineEdit::textChanged, this, [this, nameCount](const QString& t) {
        // size() counts UTF-16 units, as the field's own limit does, so an emoji outside the basic
        // plane uses two of the 60.
        nameCount->setText(QStringLiteral("%1/%2").arg(t.size()).arg(kNameMax));
        refreshDetails();
    });
    dc->addWidget(m_name);
    dc->addWidget(nameCount);
    m_description = new QPlainTextEdit();
    m_description->setObjectName(QStringLiteral("groupDescription"));
    m_description->setPlaceholderText(AppLang::t(QStringLiteral("Descrizione (opzionale)")));
    // The shared form style is written for QLineEdit; the selector has to name this class for the
    // rules to apply.
    m_description->setStyleSheet(formFieldStyle().replace(QStringLiteral("QLineEdit"), QStringLiteral("QPlainTextEdit")));
    m_description->setFont(chat_look::font(14));
    // Measured after setFont(), since the limits depend on that font. With a line spacing of 20,
    // the field is at least 40 plus px(22) high and at most 60 plus px(24).
    const int line = QFontMetrics(m_description->font()).lineSpacing();
    m_description->setMinimumHeight(2 * line + px(22));
    m_description->setMaximumHeight(3 * line + px(24));
    auto* descCount = createCaption(QStringLiteral("0/%1").arg(kDescriptionMax), 11.5);
    descCount->setObjectName(QStringLiteral("groupDescriptionCounter"));
    descCount->setAlignment(Qt::AlignRight);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this, descCount] {
        QString text = m_description->toPlainText();
        // QPlainTextEdit has no maximum length of its own, so the limit is applied after the
        // change. A paste that brings the text to 310 is cut to 300, and the cut falls at the end
        // of the text even when the insertion was in the middle.
        if (text.size() > kDescriptionMax) {
            text.truncate(kDescriptionMax);
            // setPlainText() emits textChanged, which would enter this handler again from inside
            // itself.
            const QSignalBlocker block(m_description);
            m_description->setPlainText(text);
            // setPlainText() puts the cursor back at the start; without this, typing at the limit
            // would go on from there.
            m_description->moveCursor(QTextCursor::End);
        }
        descCount->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kDescriptionMax));
    });
    dc->addWidget(m_description);
    dc->addWidget(descCount);
    m_count = createCaption(QString(), 13);
    m_count->setObjectName(QStringLiteral("groupMemberCount"));
    dc->addWidget(m_count, 0, Qt::AlignHCenter);
    dc->addStretch(1);
    m_create = new chat_sheet::FilledButton(AppLang::t(QStringLiteral("Crea gruppo")), [this] { platform::runDetached(create()); });
    m_create->setObjectName(QStringLiteral("groupCreate"));
    dc->addWidget(m_create);
    m_steps->addWidget(details);
    column->addWidget(m_steps, 1);

    setMinimumWidth(px(340));
    // Doubles as the first fill: it sets the title, hides the back button and draws the picker, so
    // every widget of the first step must exist by now.
    goBack();
    // Comes last because a QCoro task starts running at once: a failure before the first wait goes
    // straight to rebuildPicker(), which needs the finished widgets.
    platform::runDetached(loadFriends());
}

// Meant to run once per sheet: it appends to m_friends without clearing, so a second run would
// list everybody twice.
QCoro::Task<void> CreateGroupSheet::loadFriends() {
    // The sheet can be closed while the request is under way; the pointer tells whether the
    // members may still be touched afterwards.
    QPointer<CreateGroupSheet> self(this);
    QJsonArray list;
    // A failed request leaves the list empty and carries on, so the spinner still gives way to the
    // empty text.
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        list = co_await service->getFriends();
    } catch (...) {
    }
    if (!self) co_return;
    // Entries that are not JSON objects are passed over.
    for (const QJsonValue& v : list)
        if (v.isObject()) m_friends.append(v.toObject());
    // Must change before the rebuild, which draws the spinner for as long as this is set.
    m_loading = false;
    rebuildPicker();
}

// Matches the name as displayed, ignoring case and outer spaces: " MAR " finds both "Marco" and
// "Omar". A nameless friend is found under the fallback name. A query of spaces only gives the
// full list.
QList<QJsonObject> CreateGroupSheet::filteredFriends() const {
    const QString q = m_query.trimmed().toLower();
    if (q.isEmpty()) return m_friends;
    QList<QJsonObject> out;
    for (const QJsonObject& f : m_friends)
        if (friendName(f).toLower().contains(q)) out.append(f);
    return out;
}

void CreateGroupSheet::setQuery(const QString& text) {
    // An unchanged text would only destroy and recreate the same rows.
    if (text == m_query) return;
    m_query = text;
    rebuildPicker();
}

void CreateGroupSheet::toggle(const QString& id) {
    // Friends without an id share the empty text, so accepting it would tick them all together.
    if (id.isEmpty()) return;
    Haptics::light();
    // Ticking again removes the id; a new one goes to the end, which keeps the order of ticking
    // for selectedIds() and for the request.
    if (m_selected.contains(id))
        m_selected.removeAll(id);
    else
        m_selected.append(id);
    rebuildPicker();
}

// The empty selection is refused here too, so the rule does not depend on the state of the button.
// The details are refreshed on entry because the number of members may have changed since the last
// visit.
void CreateGroupSheet::goToDetails() {
    if (m_selected.isEmpty()) return;
    m_step = 1;
    m_title->setText(AppLang::t(QStringLiteral("Dettagli gruppo")));
    m_back->setVisible(true);
    m_steps->setCurrentIndex(1);
    refreshDetails();
}

// Changes only the step shown: ticks, search text, photo, name and description are kept.
void CreateGroupSheet::goBack() {
    m_step = 0;
    m_title->setText(AppLang::t(QStringLiteral("Nuovo gruppo")));
    m_back->setVisible(false);
    m_steps->setCurrentIndex(0);
    rebuildPicker();
}

// Redraws chips, rows and button from m_friends, m_selected, m_query and m_loading. The widgets
// hold no state of their own, so whatever changes one of those fields must call this afterwards.
void CreateGroupSheet::rebuildPicker() {
    // Chips: the picked friends in the order of the friends list.
    QBoxLayout* chips = m_chipsRow;
    // takeAt() hands the item over, so it is deleted here, while its widget needs a deletion of
    // its own. deleteLater() matters because the rebuild often starts from a tap on one of these
    // chips or rows, whose handler is still running. The closing stretch is an item without a
    // widget.
    while (QLayoutItem* item = chips->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const QJsonObject& f : std::as_const(m_friends)) {
        const QString id = friendId(f);
        // The loop goes over all friends and not over the filtered ones, so a picked friend keeps
        // the chip while a search hides the row.
        if (!m_selected.contains(id)) continue;
        auto* chip = new ChatTapBox();
        chip->setObjectName(QStringLiteral("groupChip"));
        chip->setProperty("friendId", id);
        chip->setFill(ClientColors::fg(0.07), 16);
        auto* cl = new QHBoxLayout(chip);
        cl->setContentsMargins(px(4), px(3), px(6), px(3));
        cl->setSpacing(px(6));
        cl->addWidget(friendAvatar(f, 10));
        auto* name = new QLabel(friendName(f));
        name->setFont(chat_look::font(13, 500));
        QPalette np = name->palette();
        np.setColor(QPalette::WindowText, ClientColors::textPrimary());
        name->setPalette(np);
        cl->addWidget(name);
        auto* remove = new ChatTapBox([this, id] { toggle(id); });
        remove->setObjectName(QStringLiteral("groupChipRemove"));
        remove->setFixedSize(px(18), px(18));
        remove->setCursor(Qt::PointingHandCursor);
        auto* rl = new QHBoxLayout(remove);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addWidget(new ChatIcon(QStringLiteral("x-circle-fill"), 14, ClientColors::fg(0.5)), 0, Qt::AlignCenter);
        cl->addWidget(remove);
        chips->addWidget(chip);
    }
    // Pushes the chips to the left. The loop above removes it at the next rebuild, so stretches do
    // not pile up.
    chips->addStretch(1);
    m_chips->setVisible(!m_selected.isEmpty());

    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Cleared on each rebuild, so emptyText() has a text only while the message is on screen.
    m_emptyText.clear();
    if (m_loading) {
        auto* box = new QWidget();
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, px(40), 0, px(40));
        bl->addWidget(new KitSpinner(24, AppColors::primary(), 2), 0, Qt::AlignCenter);
        box->setObjectName(QStringLiteral("groupFriendsLoading"));
        m_rows->addWidget(box);
    } else {
        const QList<QJsonObject> shown = filteredFriends();
        if (shown.isEmpty()) {
            // The full list tells the two cases apart: no friends at all asks to add some, while
            // friends without a match mean the search found nothing.
            m_emptyText = m_friends.isEmpty() ? AppLang::t(QStringLiteral("Aggiungi amici per creare un gruppo"))
                                              : AppLang::t(QStringLiteral("Nessun risultato"));
            auto* empty = createCaption(m_emptyText, 14);
            empty->setObjectName(QStringLiteral("groupFriendsEmpty"));
            empty->setAlignment(Qt::AlignCenter);
            empty->setContentsMargins(0, px(40), 0, px(40));
            m_rows->addWidget(empty);
        }
        for (const QJsonObject& f : shown) {
            const QString id = friendId(f);
            const bool on = m_selected.contains(id);
            auto* row = new ChatTapBox([this, id] { toggle(id); });
            row->setObjectName(QStringLiteral("groupFriendRow"));
            row->setProperty("friendName", friendName(f));
            row->setProperty("selected", on);
            row->setCursor(Qt::PointingHandCursor);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(px(4), px(7), px(8), px(7));
            line->setSpacing(px(12));
            line->addWidget(friendAvatar(f, 18));
            auto* name = new ElidedLabel(friendName(f));
            name->setFont(chat_look::font(15, 500));
            // As with the group member's title, a long name is elided instead of stretching the
            // row.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            QPalette np = name->palette();
            np.setColor(QPalette::WindowText, ClientColors::textPrimary());
            name->setPalette(np);
            line->addWidget(name, 1);
            line->addWidget(new ChatIcon(on ? QStringLiteral("check-circle-fill") : QStringLiteral("circle"), 22,
                                         on ? AppColors::primary() : ClientColors::fg(0.35)));
            m_rows->addWidget(row);
        }
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    m_rows->addStretch(1);
    const int n = int(m_selected.size());
    // With nobody ticked the label asks for a selection; with three it reads "Avanti (3)". The
    // button is on only in the second case.
    m_next->setLabel(n == 0 ? AppLang::t(QStringLiteral("Seleziona i membri"))
                            : AppLang::tArgs(QStringLiteral("Avanti ({n})"), {{QStringLiteral("n"), n}}));
    m_next->setOn(n > 0);
}

void CreateGroupSheet::refreshDetails() {
    // One more than the ticked friends, for the person creating the group: three ticked give "4
    // membri".
    m_count->setText(QString::number(m_selected.size() + 1) + QStringLiteral(" membri"));
    // Off for a name made only of spaces and while a creation runs. It has to be called again
    // whenever the name, the selection or m_creating changes.
    m_create->setOn(!m_name->text().trimmed().isEmpty() && !m_creating);
    m_create->setBusy(m_creating);
}

// The bytes are kept as given for the upload, while the circle decodes its own copy for display.
void CreateGroupSheet::setPhoto(const QByteArray& bytes, const QString& fileName) {
    m_photo = bytes;
    m_photoName = fileName;
    static_cast<GroupPhotoCircle*>(m_photoView)->setPhoto(bytes);
}

void CreateGroupSheet::pickPhoto() {
    const std::optional<PickedMedia> picked = pickImageCompat(85, 800);
    // A cancelled pick or an empty file leaves the photo chosen before in place.
    if (!picked || picked->bytes.isEmpty()) return;
    setPhoto(picked->bytes, picked->name);
}

// Locks the form, uploads the photo if there is one, then creates the group with the stored path.
// Each wait is followed by a check that the sheet still exists before a member is used.
QCoro::Task<void> CreateGroupSheet::create() {
    const QString name = m_name->text().trimmed();
    // The conditions are checked again here because create() can be called directly. m_creating
    // keeps a second tap during the requests from making a second group.
    if (name.isEmpty() || m_selected.isEmpty() || m_creating) co_return;
    m_creating = true;
    refreshDetails();
    QPointer<CreateGroupSheet> self(this);
    // The inputs are copied before the first wait, so edits made during the upload do not change
    // the group being created.
    const QString description = m_description->toPlainText().trimmed();
    const QStringList members = m_selected;
    const QByteArray photo = m_photo;
    const QString photoName = m_photoName;
    // Taken now: the sheet may be closed while the photo goes up.
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // Holds the error past the catch block, so that the sheet is known to exist before anything is
    // shown on it.
    std::exception_ptr failure;
    QJsonObject created;
    try {
        // Stays empty without a photo, and the group is then created without a picture.
        std::optional<QString> objectPath;
        if (!photo.isEmpty()) {
            // Only the ending of the file name decides, in any case: "Foto.PNG" goes up as
            // image/png with "png", every other name as image/jpeg with "jpg".
            const bool png = photoName.toLower().endsWith(QLatin1String(".png"));
            // Built on the client behind the shared pointer above, which the coroutine holds until
            // it ends.
            UploadService uploads(*api);
            const QString type = png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
            const QString ext = png ? QStringLiteral("png") : QStringLiteral("jpg");
            const QString kind = QStringLiteral("chat_image");
            const DirectUploadResult stored = co_await uploads.uploadToStorage(photo, type, ext, kind);
            // Closed during the upload: the person left the sheet, no group is made behind it.
            if (!self) co_return;
            objectPath = stored.objectPath;
        }
        created = co_await service->createGroupChat(description, members, name, objectPath);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closing the sheet during this last request does not call the request back; it only means
    // that no callback and no notice follow.
    if (!self) co_return;
    if (failure) {
        // Only a failure unlocks the form, with its contents intact for another try.
        m_creating = false;
        refreshDetails();
        ToastOptions options;
        options.isError = true;
        showAppToast(this, groupSheetErrorDetail(failure, AppLang::t(QStringLiteral("Creazione gruppo fallita"))), options);
        co_return;
    }
    // m_creating stays set on this path, so the button cannot start a second creation while the
    // callback closes the sheet.
    if (m_onCreated) m_onCreated(created);
}

QCoro::Task<std::optional<QJsonObject>> showCreateGroupFlow(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return std::nullopt;
    core::ProviderContainer* c = &container;
    const std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [c](const DialogRoute<QJsonObject>& route) {
        // Popping with the group's map completes the wait below with it; a dismissed sheet
        // completes with none.
        return new CreateGroupSheet(*c, [route](const QJsonObject& group) { route.pop(group); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    options.desktopMaxWidth = 520;
    SheetExtent extent;
    // Opens at its largest size, since initial and max are equal, with 0.5 as the lower bound.
    extent.initial = 0.85;
    extent.min = 0.5;
    extent.max = 0.85;
    options.extent = extent;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_return co_await showAppBottomSheet<QJsonObject>(context, build, background, options);
}
