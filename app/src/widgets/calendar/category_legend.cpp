/*
 * Pairs each type key from types() with its colour and label and passes the rows, with fixed look
 * values, to the AgendaLegend base.
 */
#include "widgets/calendar/category_legend.h"

#include "config/course_colors.h"
#include "widgets/calendar/agenda_common.h"

namespace {

QList<AgendaLegendItem> categoryItems() {
    QList<AgendaLegendItem> out;
    // types() is static, so it can run here, before the base class is constructed.
    for (const QString& type : CategoryLegend::types()) out.append({colorForCourseType(type), courseTypeLabel(type)});
    return out;
}

LegendLook categoryLook() {
    LegendLook look;
    look.dot = 8;
    look.gap = 6;
    look.spacing = 14;
    look.lineGap = 6;
    look.textSize = 12;
    look.textWeight = 600;
    return look;
}

}  // namespace

CategoryLegend::CategoryLegend(QWidget* parent) : AgendaLegend(categoryItems(), categoryLook(), parent) {
    setObjectName(QStringLiteral("categoryLegend"));
}

const QStringList& CategoryLegend::types() {
    // Built once on first use, so the returned reference stays valid.
    static const QStringList list{QStringLiteral("hiit"),    QStringLiteral("yoga"),    QStringLiteral("dance"),
                                  QStringLiteral("pilates"), QStringLiteral("stretch"), QStringLiteral("crossfit")};
    return list;
}
