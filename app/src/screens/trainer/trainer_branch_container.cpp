#include "screens/trainer/trainer_branch_container.h"

#include "config/window_metrics.h"
#include "core/router.h"
#include "widgets/shell/home_pager.h"

#include <array>

namespace {

// The pager's order of the branches.
constexpr std::array<int, 4> kTrainerPagerBranches{0, 1, 3, 4};
constexpr int kTrainerCoursesBranch = 2;

}  // namespace

int TrainerBranchContainer::pageFor(int branch) {
    for (int page = 0; page < int(kTrainerPagerBranches.size()); ++page)
        if (kTrainerPagerBranches[size_t(page)] == branch) return page;
    return -1;
}

int TrainerBranchContainer::branchAt(int page) {
    return page >= 0 && page < int(kTrainerPagerBranches.size()) ? kTrainerPagerBranches[size_t(page)] : -1;
}

TrainerBranchContainer::TrainerBranchContainer(core::StatefulNavigationShell& shell, QWidget* parent)
    : QWidget(parent), m_shell(&shell) {
    setObjectName(QStringLiteral("trainerBranchContainer"));
    QList<QWidget*> pages;
    for (int branch : kTrainerPagerBranches) pages << shell.branchNavigator(branch);
    const int start = pageFor(shell.currentIndex());
    m_pager = new HomePager(pages, std::max(0, start), this);
    m_pager->setObjectName(QStringLiteral("trainerBranchPager"));
    m_courses = shell.branchNavigator(kTrainerCoursesBranch);
    if (m_courses) {
        m_courses->setParent(this);
        m_courses->hide();
    }
    connect(m_pager, &HomePager::pageChanged, this, [this](int page) { onPageChanged(page); });
    connect(m_pager, &HomePager::slideEnded, this, [this] { onSlideEnded(); });
    connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, this, [this](int branch) { onBranchChanged(branch); });
    if (shell.currentIndex() >= 0) onBranchChanged(shell.currentIndex());
}

bool TrainerBranchContainer::isNarrow() const {
    const QWidget* win = window();
    return (win && win != this ? WindowMetrics::logicalWidth(win) : width()) <= kNarrowMax;
}

void TrainerBranchContainer::onBranchChanged(int branch) {
    const int previous = m_branch;
    m_branch = branch;
    if (branch >= 0) m_shown.insert(branch);
    applyLayout();
    const int page = pageFor(branch);
    if (page < 0 || branch == previous) return;
    if (m_pager->currentPage() == page && !m_pager->isScrolling()) return;
    // Off screen, wide, or the first branch shown: the pager just stands on the page.
    if (!isNarrow() || !isVisible() || previous < 0) {
        m_pager->jumpToPage(page);
        return;
    }
    // The router switches before it builds a stack it never built: then there is nothing to slide past.
    if (m_shell && m_shell->isBranchBuilt(branch)) _slideTo(page);
    else m_pager->jumpToPage(page);
}

void TrainerBranchContainer::onPageChanged(int page) {
    // A slide passing over pages leaves their branches alone.
    if (m_sliding || !m_shell) return;
    const int branch = branchAt(page);
    if (branch >= 0 && branch != m_shell->currentIndex()) m_shell->goBranch(branch);
}

void TrainerBranchContainer::_slideTo(int page) {
    const int slide = ++m_slides;
    m_sliding = true;
    // An older slide stopped by this one ends as an older one: m_runningSlide is still its number.
    m_pager->animateToPage(page);
    m_runningSlide = slide;
    if (!m_pager->isScrolling()) onSlideEnded();  // motion off: the pager jumped
}

void TrainerBranchContainer::onSlideEnded() {
    if (m_runningSlide != m_slides || !m_sliding) return;
    m_sliding = false;
    if (!m_shell) return;
    // The shell follows the page where the pager stopped (a drag may have caught it).
    const int branch = branchAt(m_pager->currentPage());
    if (branch >= 0 && branch != m_shell->currentIndex()) m_shell->goBranch(branch);
}

void TrainerBranchContainer::applyLayout() {
    const bool narrow = isNarrow();
    const QRect area = rect();
    m_pager->setGeometry(area);
    if (m_courses) m_courses->setGeometry(area);
    const bool courses = m_branch == kTrainerCoursesBranch;
    m_pager->setVisible(!courses);
    if (m_courses) m_courses->setVisible(courses);
    m_pager->setPointerPaging(narrow && isVisible());
    if (narrow != m_wasNarrow || !narrow) {
        // Entering a layout (or wide): the pager stands on the current branch's page without a slide.
        const int page = pageFor(m_branch);
        if (page >= 0 && m_pager->currentPage() != page && !m_sliding) m_pager->jumpToPage(page);
    }
    m_wasNarrow = narrow;
}

void TrainerBranchContainer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyLayout();
}

void TrainerBranchContainer::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    applyLayout();
}
