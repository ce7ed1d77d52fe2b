#pragma once

#include "features/admin/models/clearance_models.h"

#include <QColor>

struct MemberClearancePalette {
    QColor text;
    QColor fill;
};

// The status badge's colours (text on fill).
MemberClearancePalette memberClearanceBadge(ClearanceStatus status);
