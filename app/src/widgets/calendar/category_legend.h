#pragma once
// The key of the course-type colours beside the courses calendar: HIIT,
// Yoga, Dance, Pilates, Stretch and CrossFit, each a dot in its type's
// colour and the kit's label (not translated).

#include "widgets/calendar/agenda_blocks.h"

class CategoryLegend : public AgendaLegend {
    Q_OBJECT
public:
    explicit CategoryLegend(QWidget* parent = nullptr);
    // The six types, in order.
    static const QStringList& types();
};
