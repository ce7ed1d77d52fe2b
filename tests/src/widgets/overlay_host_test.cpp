#include "async/testing.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/transient_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;
using Why = ModalOverlay::CloseRequest;

struct Window {
    QWidget window;
    QPushButton *opener;

    explicit Window(QSize size = {1000, 800})
    {
        auto *l = new QVBoxLayout(&window);
        opener = new QPushButton(QStringLiteral("Open"), &window);
        l->addWidget(opener);
        window.resize(size);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        opener->setFocus();
    }
};

// A content dialog: one field and a close button inside a plain widget.
struct ContentDialog {
    QPointer<DialogFrame> frame;
    QLineEdit *field;
    QPushButton *close;

    explicit ContentDialog(QWidget *anchor)
    {
        frame = new DialogFrame(anchor);
        auto *content = new QWidget;
        auto *l = new QVBoxLayout(content);
        field = new QLineEdit(content);
        close = new QPushButton(QStringLiteral("Close"), content);
        l->addWidget(field);
        l->addWidget(close);
        frame->setContent(content);
        QObject::connect(close, &QPushButton::clicked, frame, [f = frame] { f->requestClose(Why::button); });
    }
    bool gone() const { return frame.isNull(); }
};

void dismiss(DialogFrame *frame, Why why)
{
    switch (why) {
    case Why::button:
        frame->requestClose(Why::button);
        break;
    case Why::outsideClick:
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
        break;
    case Why::escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    }
}

TEST(OverlayHost, EveryDismissalAsksTheGuard)
{
    const struct {
        const char *name;
        Why why;
        bool agrees;
    } cases[] = {
        {"button, agreed", Why::button, true},
        {"button, vetoed", Why::button, false},
        {"outside click, agreed", Why::outsideClick, true},
        {"outside click, vetoed", Why::outsideClick, false},
        {"Escape, agreed", Why::escape, true},
        {"Escape, vetoed", Why::escape, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        ContentDialog d(&w.window);
        QList<Why> asked;
        d.frame->setCloseGuard([&](Why why) {
            asked << why;
            return c.agrees;
        });
        d.frame->open();
        d.field->setFocus();
        dismiss(d.frame, c.why);
        ASSERT_EQ(asked, QList<Why>{c.why});
        if (c.agrees) {
            runUntil([&] { return d.gone(); });
        } else {
            QTest::qWait(20);
            ASSERT_FALSE(d.gone());
            EXPECT_TRUE(d.frame->isOpen());
        }
    }
}

TEST(OverlayHost, DoneBypassesTheGuard)
{
    Window w;
    ContentDialog d(&w.window);
    bool asked = false;
    d.frame->setCloseGuard([&](Why) { return asked = true, false; });
    d.frame->open();
    EXPECT_TRUE(d.frame->accept());
    runUntil([&] { return d.gone(); });
    EXPECT_FALSE(asked);
}

TEST(OverlayHost, BusyDismissalsCloseAtOnceOnlyWhenAllowed)
{
    const struct {
        const char *name;
        bool dismissible;
        Why why;
        bool closes;
    } cases[] = {
        {"dismissible, outside click", true, Why::outsideClick, true},
        {"dismissible, Escape", true, Why::escape, true},
        {"dismissible, button", true, Why::button, false},
        {"not dismissible, outside click", false, Why::outsideClick, false},
        {"not dismissible, Escape", false, Why::escape, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        ContentDialog d(&w.window);
        bool asked = false;
        d.frame->setCloseGuard([&](Why) { return asked = true, false; });
        d.frame->setDismissibleWhileBusy(c.dismissible);
        d.frame->open();
        d.frame->setBusy(true);
        EXPECT_FALSE(d.field->isEnabled());
        dismiss(d.frame, c.why);
        EXPECT_FALSE(asked);
        if (c.closes) {
            runUntil([&] { return d.gone(); });
            EXPECT_TRUE(w.opener->hasFocus());
        } else {
            QTest::qWait(20);
            EXPECT_FALSE(d.gone());
        }
    }
}

TEST(OverlayHost, AnOverlayOverAnOverlayClosesAloneAndGoesWithIt)
{
    Window w;
    ContentDialog lower(&w.window);
    lower.frame->open();
    lower.close->setFocus();
    QPointer<ConfirmOverlay> upper =
        new ConfirmOverlay(lower.frame, QStringLiteral("Sure?"), QStringLiteral("Text"), QStringLiteral("No"),
                           QStringLiteral("Yes"));
    upper->open();
    EXPECT_TRUE(upper->isAncestorOf(QApplication::focusWidget()));

    // Escape and an outside click reach only the upper one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    runUntil([&] { return upper.isNull(); });
    EXPECT_TRUE(lower.frame->isOpen());
    EXPECT_TRUE(lower.close->hasFocus());

    upper = new ConfirmOverlay(lower.frame, QStringLiteral("Sure?"), QStringLiteral("Text"),
                               QStringLiteral("No"), QStringLiteral("Yes"));
    upper->open();
    QTest::mouseClick(upper, Qt::LeftButton, {}, QPoint(3, 3));
    runUntil([&] { return upper.isNull(); });
    EXPECT_TRUE(lower.frame->isOpen());

    // Closing the lower one takes an upper one anchored in it along.
    upper = new ConfirmOverlay(lower.frame, QStringLiteral("Sure?"), QStringLiteral("Text"),
                               QStringLiteral("No"), QStringLiteral("Yes"));
    upper->open();
    lower.frame->accept();
    runUntil([&] { return upper.isNull() && lower.gone(); });
    EXPECT_TRUE(w.opener->hasFocus());
}

TEST(OverlayHost, TheCardKeepsItsSizeLimit)
{
    const int m = DialogFrame::shadowMargin;
    const struct {
        const char *name;
        QSize window;
        bool fill;
        QSize card; // without the shadow
    } cases[] = {
        {"roomy window, filled", {1400, 900}, true, {780, 820}},
        {"small window, filled", {600, 500}, true, {600 - 32 - 2 * m, 500 - 2 * m}},
        {"roomy window, content sized", {1400, 900}, false, {780, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window w(c.window);
        ContentDialog d(&w.window);
        d.frame->setMaximumCardSize({780, 820}, c.fill);
        d.frame->open();
        const QRect card = d.frame->card()->geometry().adjusted(m, m, -m, -m);
        EXPECT_EQ(card.width(), c.card.width());
        if (c.fill)
            EXPECT_EQ(card.height(), c.card.height());
        else
            EXPECT_LT(card.height(), 820);
        EXPECT_EQ(card.center().x(), d.frame->rect().center().x());
        d.frame->reject();
        runUntil([&] { return d.gone(); });
    }
}

TEST(TransientBar, ShowsAtTheFootOverDialogsThenGoes)
{
    Window w({900, 700});
    ContentDialog d(&w.window);
    d.frame->open();
    QPointer<TransientBar> bar = TransientBar::show(d.field, QStringLiteral("Saved."), AppColors::brandGreen,
                                                    std::chrono::milliseconds(150));
    EXPECT_EQ(bar->parentWidget(), &w.window);
    EXPECT_EQ(bar->geometry().bottom(), w.window.rect().bottom());
    EXPECT_EQ(bar->width(), 900);
    EXPECT_NE(w.window.childAt(bar->geometry().center()), bar.data()) << "the bar lets clicks through";
    // It stays above a dialog opened after it.
    ContentDialog later(&w.window);
    later.frame->open();
    QTest::qWait(10);
    const QObjectList kids = w.window.children();
    EXPECT_GT(kids.indexOf(bar), kids.indexOf(later.frame));
    EXPECT_EQ(TransientBar::current(&w.window), bar);

    // A new message replaces the old one.
    QPointer<TransientBar> next = TransientBar::show(&w.window, QStringLiteral("Again."),
                                                     AppColors::brandGreen, std::chrono::milliseconds(150));
    runUntil([&] { return bar.isNull(); });
    EXPECT_EQ(TransientBar::current(&w.window), next);
    EXPECT_EQ(next->text(), QStringLiteral("Again."));
    runUntil([&] { return next.isNull(); });
    EXPECT_EQ(TransientBar::current(&w.window), nullptr);
}

} // namespace
