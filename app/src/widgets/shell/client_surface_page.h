#pragma once
// The client's secondary pages that the home opens (progress, photo gallery,
// calendar) share one frame: the module bar with the page's title and its
// close button, then a scrolling column of at most 760 px, centred, on the
// page background. The openers push the page in place (beside the sidebar
// on wide windows, over the whole window otherwise) and answer when it is
// closed. The progress page is widgets/progress/progress_page; the others
// come from their subsystems by name ("PhotosGallery", "CalendarSheet").
// The appointments are a sheet of their own (widgets/booking/appointments_sheet).

#include <QDate>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppModuleBar;
class QScrollArea;
class QVBoxLayout;

class ClientSurfacePage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxColumnWidth = 760;

    ClientSurfacePage(const QString& title, const QString& subtitle = QString(), QList<QWidget*> actions = {},
                      QWidget* parent = nullptr);
    AppModuleBar* bar() const { return m_bar; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // Replaces what the column shows; the page keeps the scroll position.
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // Below a narrow window's top bar (when the page sits in the home's
    // branch) the page starts under the bar and ends above the bottom bar.
    void followInsets();

    AppModuleBar* m_bar;
    QScrollArea* m_scroll;
    QWidget* m_body = nullptr;
};

// The client's month of workouts, lessons and appointments, on `initialDay` when given.
QCoro::Task<void> showCalendarSheet(QWidget* context, core::ProviderContainer& container,
                                    std::optional<QDate> initialDay = std::nullopt);
