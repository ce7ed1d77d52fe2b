#include "async/testing.h"
#include "core/config/motion.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/rounded_panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;

// A window with a button that has the focus and a link-like button after it, as on a page
// whose dialog opens from the button.
struct Page {
    QWidget window;
    QPushButton *opener;
    QPushButton *after;

    Page()
    {
        auto *l = new QVBoxLayout(&window);
        opener = new QPushButton(QStringLiteral("Open"), &window);
        after = new QPushButton(QStringLiteral("Policy"), &window);
        l->addWidget(opener);
        l->addWidget(after);
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        opener->setFocus();
    }
};

// A dialog with a field in its body and two actions.
struct Dialog {
    QPointer<DialogFrame> frame;
    QLineEdit *field;
    AppButton *cancel;
    AppButton *save;

    explicit Dialog(QWidget *anchor)
    {
        frame = new DialogFrame(anchor, QStringLiteral("Edit"));
        field = new QLineEdit;
        frame->setBody(field);
        cancel = new AppButton(QStringLiteral("Cancel"), AppButton::Variant::text);
        save = new AppButton(QStringLiteral("Save"), AppButton::Variant::filled);
        frame->addAction(cancel);
        frame->addAction(save);
        QObject::connect(cancel, &AppButton::clicked, frame, &ModalOverlay::reject);
        QObject::connect(save, &AppButton::clicked, frame, &ModalOverlay::accept);
    }
    bool gone() const { return frame.isNull(); }
};

void clickOutside(QWidget *overlay)
{
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST(DialogFrame, OutsideClickAndEscapeCloseAsConfigured)
{
    const struct {
        const char *name;
        bool outsideCloses, escapeCloses;
        bool byEscape;
        bool closes;
    } cases[] = {
        {"outside click, allowed", true, true, false, true},
        {"outside click, refused", false, true, false, false},
        {"escape, allowed", true, true, true, true},
        {"escape, refused", true, false, true, false},
        {"escape with outside clicks refused", false, true, true, true},
    };
    for (const auto &c : cases) {
        Page page;
        Dialog d(page.opener);
        d.frame->setClosesOnOutsideClick(c.outsideCloses);
        d.frame->setClosesOnEscape(c.escapeCloses);
        QSignalSpy finished(d.frame.data(), &ModalOverlay::finished);
        d.frame->open();
        if (c.byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            clickOutside(d.frame);
        EXPECT_EQ(finished.count(), c.closes ? 1 : 0) << c.name;
        EXPECT_EQ(d.frame->isOpen(), !c.closes) << c.name;
        if (c.closes) {
            EXPECT_EQ(finished[0][0].toInt(), ModalOverlay::Rejected) << c.name;
            runUntil([&] { return d.gone(); });
        } else {
            // A click on the card itself never closes.
            QTest::mouseClick(d.frame->card(), Qt::LeftButton, {}, QPoint(30, 30));
            EXPECT_TRUE(d.frame->isOpen()) << c.name;
        }
    }
}

TEST(DialogFrame, FocusMovesInStaysInsideAndReturns)
{
    Page page;
    Dialog d(page.opener);
    QSignalSpy finished(d.frame.data(), &ModalOverlay::finished);
    d.frame->open();
    EXPECT_EQ(QApplication::focusWidget(), d.field);

    // Tab and Backtab cycle through the field and the two actions only.
    const QList<QWidget *> forward = {d.cancel, d.save, d.field, d.cancel};
    for (QWidget *expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), d.field);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), d.save);

    QTest::keyClick(d.save, Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toInt(), ModalOverlay::Accepted);
    EXPECT_EQ(QApplication::focusWidget(), page.opener);
    runUntil([&] { return d.gone(); });
}

TEST(DialogFrame, InitialFocusCanBeChosen)
{
    Page page;
    Dialog d(page.opener);
    d.frame->setInitialFocus(d.save);
    d.frame->open();
    EXPECT_EQ(QApplication::focusWidget(), d.save);
}

TEST(DialogFrame, BusyRefusesClosingAndKeepsTheFocus)
{
    Page page;
    Dialog d(page.opener);
    QSignalSpy finished(d.frame.data(), &ModalOverlay::finished);
    d.frame->setBusyText(QStringLiteral("Saving…"));
    auto *close = static_cast<AppButton *>(d.frame->addTitleCloseButton());
    d.frame->open();
    d.save->setFocus();

    d.frame->setBusy(true);
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(d.save->isEnabled());
    EXPECT_FALSE(d.cancel->isEnabled());
    EXPECT_FALSE(d.field->isEnabled());
    // Parked inside the dialog, not handed to a widget of the page.
    QWidget *parked = QApplication::focusWidget();
    EXPECT_TRUE(parked == d.frame->card() || d.frame->card()->isAncestorOf(parked));
    clickOutside(d.frame);
    QTest::keyClick(parked, Qt::Key_Escape);
    QTest::keyClick(parked, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), parked);
    EXPECT_FALSE(d.frame->reject());
    EXPECT_FALSE(d.frame->accept());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(d.frame->isOpen());

    d.frame->setBusy(false);
    EXPECT_TRUE(d.save->isEnabled());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d.save);
    close->click();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), int(ModalOverlay::Rejected));
    EXPECT_EQ(QApplication::focusWidget(), page.opener);
}

TEST(DialogFrame, FollowsTheWindowSize)
{
    Page page;
    Dialog d(page.opener);
    d.frame->open();
    for (const QSize size : {QSize(1200, 800), QSize(360, 500)}) {
        page.window.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(d.frame->geometry(), page.window.rect());
        const QRect card = d.frame->card()->geometry();
        EXPECT_EQ(card.width(), qMin(440, size.width() - 32)) << size.width();
        EXPECT_NEAR(card.center().x(), page.window.rect().center().x(), 1) << size.width();
        EXPECT_NEAR(card.center().y(), page.window.rect().center().y(), 1) << size.width();
    }
}

TEST(ConfirmOverlay, CanRefuseOutsideClicks)
{
    Page page;
    auto *dialog =
        new ConfirmOverlay(page.opener, QStringLiteral("Discard"), QStringLiteral("Discard changes?"),
                           QStringLiteral("Keep"), QStringLiteral("Discard"), true);
    QSignalSpy cancelled(dialog, &ConfirmOverlay::cancelled);
    QSignalSpy confirmed(dialog, &ConfirmOverlay::confirmed);
    dialog->setClosesOnOutsideClick(false);
    dialog->open();
    EXPECT_EQ(QApplication::focusWidget(), dialog->cancelButton()); // the safe choice first
    clickOutside(dialog);
    EXPECT_TRUE(cancelled.isEmpty());
    QTest::keyClick(dialog->confirmButton(), Qt::Key_Return);
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), page.opener);
}

TEST(BottomSheet, ClosesAfterSlidingAwayAndGivesTheFocusBack)
{
    for (const bool reduced : {false, true}) {
        Motion::setReduceMotionForTesting(reduced);
        Page page;
        QPointer<BottomSheet> sheet = new BottomSheet(page.opener);
        auto *ok =
            new AppButton(QStringLiteral("Got It"), AppButton::Variant::filled, sheet->contentWidget());
        auto *l = new QVBoxLayout(sheet->contentWidget());
        l->addWidget(ok);
        QSignalSpy closed(sheet.data(), &BottomSheet::closed);
        sheet->open();
        EXPECT_EQ(QApplication::focusWidget(), ok) << reduced;
        QTest::keyClick(ok, Qt::Key_Escape);
        EXPECT_FALSE(sheet->isOpen());
        EXPECT_EQ(QApplication::focusWidget(), page.opener) << reduced;
        EXPECT_EQ(closed.count(), reduced ? 1 : 0); // at once, or after the slide
        runUntil([&] { return sheet.isNull(); });
        EXPECT_EQ(closed.count(), 1);
    }
    Motion::setReduceMotionForTesting(std::nullopt);
}

} // namespace
