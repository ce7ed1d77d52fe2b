#pragma once

#include "core/widgets/bottom_sheet.h"

#include <QCoroTask>
#include <functional>

class AppButton;

// Where a member's card QR code would be read at the desk. The desktop has no camera
// scanning, so the sheet only offers the way back to typed Library ID entry.
class StudentQrScannerSheet : public BottomSheet {
    Q_OBJECT
public:
    // Above this window width the sheet floats as a card; at or below it fills the width.
    static constexpr int wideFromWidth = 701;

    StudentQrScannerSheet(QWidget *opener, std::function<void()> onManualEntry);

    // Opens the sheet over `opener` and resolves once it has closed. `onManualEntry` runs once,
    // after the close, when typed entry was chosen; never on a plain dismissal.
    static QCoro::Task<void> show(QWidget *opener, std::function<void()> onManualEntry);

    // Set before the sheet is first shown; nothing clears it.
    bool cameraUnsupported() const { return m_cameraUnsupported; }
    AppButton *searchButton() const { return m_search; }
    AppButton *manualButton() const { return m_manual; }
    AppButton *closeButton() const { return m_close; }

    // The panel's resting place in an overlay of `size`.
    static QRect restingRectFor(const QSize &size);

protected:
    QRect restingRect() const override;
    void resizeEvent(QResizeEvent *) override;

private:
    void chooseManualEntry();
    void applyForm();

    std::function<void()> m_onManualEntry;
    AppButton *m_search;
    AppButton *m_manual;
    AppButton *m_close;
    bool m_cameraUnsupported = true;
    bool m_manualChosen = false;
};
