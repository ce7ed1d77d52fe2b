#pragma once

#include "features/admin/models/book_models.h"

#include <QColor>
#include <QLabel>

// The colours of a copy state: text (and border at 30 %) on a pale fill.
struct CopyStatusColors {
    QColor text;
    QColor fill;
};
CopyStatusColors copyStatusColors(CopyStatus status);

// A copy state's label in a rounded pill.
class CopyStatusBadge : public QLabel {
    Q_OBJECT
public:
    explicit CopyStatusBadge(CopyStatus status, QWidget *parent = nullptr);
    void setStatus(CopyStatus status);
    CopyStatus status() const { return m_status; }

private:
    CopyStatus m_status = CopyStatus::unknown;
};
