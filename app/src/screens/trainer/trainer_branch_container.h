#pragma once
// How the trainer's five branches are laid out (the router's container for
// the trainer shell). The branches are 0 clients "/trainer", 1 workouts,
// 2 courses, 3 community, 4 profile.
//
// Wider than 1024 logical px only the current branch shows; the others keep
// their pages alive, hidden. At 1024 and below the branches 0, 1, 3 and 4
// are the pages of one horizontal pager (swipeable, in this order) and the
// courses stand outside it: while they are current the pager hides in place.
//
// A branch change from outside (a tab, the sidebar, a quick action, a link)
// slides the pager to its page when that branch's stack already exists and
// jumps there otherwise; a slide that passes over other pages never makes
// their branches current, and when it ends (or is interrupted by a drag)
// the shell follows the page where the pager really stopped. Only the
// newest slide does that. Swiping the pager makes the page's branch current.
//
// Pages with sideways tabs of their own hand a swipe past their first or
// last tab on with trainerSwipeOut (widgets/shell/home_pager).

#include "widgets/shell/home_pager.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace core {
class StatefulNavigationShell;
}
class HomePager;

class TrainerBranchContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowMax = kBranchSwipeNarrowMax;
    // The pager page of a branch (0→0, 1→1, 3→2, 4→3), −1 for one outside it.
    static int pageFor(int branch);
    // The branch at a pager page (−1 for no such page).
    static int branchAt(int page);

    explicit TrainerBranchContainer(core::StatefulNavigationShell& shell, QWidget* parent = nullptr);

    HomePager* pager() const { return m_pager; }
    bool isNarrow() const;
    // The branches that have been current at least once.
    const QSet<int>& shownBranches() const { return m_shown; }
    int slideCount() const { return m_slides; }
    bool isSliding() const { return m_sliding; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void onBranchChanged(int branch);
    void onPageChanged(int page);
    void _slideTo(int page);
    void onSlideEnded();
    void applyLayout();

    QPointer<core::StatefulNavigationShell> m_shell;
    HomePager* m_pager;
    QWidget* m_courses;
    QSet<int> m_shown;
    int m_branch = -1;
    int m_slides = 0;
    int m_runningSlide = 0;
    bool m_sliding = false;
    bool m_wasNarrow = false;
};
