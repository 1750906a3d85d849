// tst_forms.cpp: the forms run time: loading, unloading, geometry, input gating, pictures, timers, services.
#include "platform/forms.h"
#include "platform/qt_access.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace forms;

namespace {

// A small form with one of each control that has events.
class TestForm : public FormOf<TestForm> {
public:
    // The controls are built in the initialiser list and the handlers attached afterwards. The
    // handlers append short names to events, so a test can compare both what fired and in what
    // order.
    TestForm()
        : FormOf({.caption = "Test", .borderStyle = BorderStyle::FixedSingle, .maxButton = false,
                  .backColor = White, .icon = "icon0.ico", .client = {600, 600, 3000, 2010}})
        , box(*this, {120, 120, 1575, 825}, White)
        , piece(box, {0, 0, 375, 375}, "piece_red.bmp")
        , other(*this, {1800, 120, 375, 375}, "piece_blue.bmp")
        , caption(*this, {120, 1200, 2000, 255}, "first\r\nsecond")
        , button(*this, {1800, 1500, 1215, 375}, "&OK")
        , ticker(*this, 50, false)
        , menu(*this, "&File", {"&New", "&Exit"})
    {
        // The name is recorded before the unload, so the form goes away while its own click
        // handler is still running.
        piece.onClick = [this] { events.push_back("click"); if (unloadOnClick) Unload(); };
        piece.onMouseDown = [this](std::int16_t b, std::int16_t, float, float) { events.push_back("down" + std::to_string(b)); };
        piece.onMouseUp = [this](std::int16_t b, std::int16_t, float, float) { events.push_back("up" + std::to_string(b)); };
        button.onClick = [this] { events.push_back("button"); };
        menu.onClick = [this](std::int16_t index) { events.push_back("menu" + std::to_string(index)); };
        // The nested wait of 120 ms is longer than two periods of the 50 ms timer, so further
        // ticks fall due while the handler is still active.
        ticker.onTimer = [this] { ++ticks; if (nestInTimer) { DoEvents(); QTest::qWait(120); } };
    }

    // Members are built in the order of declaration. box has to stand before piece, which takes it
    // as its parent and is placed relative to it.
    PictureBox box;
    Image piece;
    Image other;
    Label caption;
    CommandButton button;
    Timer ticker;
    MenuArray menu;

    std::vector<std::string> events;
    int ticks = 0;
    bool nestInTimer = false;
    bool unloadOnClick = false;
    // Static, because these switches have to be set before a form exists, and the log has to be
    // readable after the form has gone. They therefore carry over between tests unless init resets
    // them.
    static inline bool unloadInLoad = false;
    static inline bool cancelUnload = false;
    static inline std::vector<std::string> log;

protected:
    // Recording the visibility here shows whether the form is still hidden while it loads. With
    // unloadInLoad set, the form asks for its own end before Load has returned.
    void Form_Load() override
    {
        log.push_back(isVisibleNow() ? "load-visible" : "load-hidden");
        if (unloadInLoad)
            Unload();
    }
    void Form_Unload(std::int16_t& Cancel) override
    {
        log.push_back("unload");
        // True becomes a nonzero Cancel, which keeps the form loaded; false lets the unload go
        // ahead. The call is logged in both cases.
        Cancel = cancelUnload;
    }
    void Form_Resize() override { log.push_back("resize"); }

private:
    bool isVisibleNow() const { return Visible(); }
};

// A dialog-like form: no minimise button.
class FixedDialog : public FormOf<FixedDialog> {
public:
    FixedDialog()
        : FormOf({.caption = "Dialog", .borderStyle = BorderStyle::FixedDialog, .minButton = false,
                  .maxButton = false, .showInTaskbar = false, .client = {0, 0, 3000, 1500}})
    {
    }
    int resizes = 0;

protected:
    void Form_Resize() override { ++resizes; }
};

QWidget* window() { return windowOf(TestForm::instance()); }

void clickAt(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    // The point (5, 5) lies inside the piece, which is 375 twips or 25 pixels square.
    QTest::mouseClick(widget, button, {}, QPoint(5, 5));
}

} // namespace

// These tests load small forms, drive them with synthetic input and direct calls, and read the
// results from the event lists and the Qt widgets behind the controls. Unloading has two steps
// that many of them rely on: the form is unloaded and hidden at once, while its window is
// destroyed later from the event loop. Window state changes also arrive late, so checks on either
// use QPointer or the retrying macros.
class TestFormsRunTime : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestForm::log.clear();
        TestForm::unloadInLoad = false;
        TestForm::cancelUnload = false;
    }

    void cleanup()
    {
        // Cleared before the unload, since a test that stopped while it was refusing to unload
        // would otherwise hand its refusal on to this step.
        TestForm::cancelUnload = false;
        // Several tests end with the form already unloaded, so a second Unload has to do nothing.
        TestForm::Unload();
        // Lets the deferred destruction run before the remaining windows are looked at.
        QTest::qWait(1);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->windowTitle() + " left open"));
    }

    void loadBuildsHiddenAndReturnsAfterLoad()
    {
        TestForm::Load();
        QVERIFY(TestForm::isLoaded());
        // The exact list also shows that building and sizing the form raised no Resize before it
        // was shown.
        QCOMPARE(TestForm::log, std::vector<std::string>{"load-hidden"});
        QVERIFY(!TestForm::instance().Visible());
        TestForm::instance().Show();
        QVERIFY(TestForm::instance().Visible());
        // The first showing is a Resize of its own.
        QCOMPARE(TestForm::log.back(), "resize");
    }

    void unloadInsideOwnLoadIsSafe()
    {
        TestForm::unloadInLoad = true;
        TestForm::Load();
        // Load can return without a form, so code that calls it has to ask isLoaded before it uses
        // the instance.
        QVERIFY(!TestForm::isLoaded());
        QCOMPARE(TestForm::log, (std::vector<std::string>{"load-hidden", "unload"}));
        QTest::qWait(1); // the deferred destruction runs here, without a crash
    }

    void unloadInsideOwnClickIsSafe()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.Show();
        form.unloadOnClick = true;
        // Taken before the click, while the instance can still be asked for its window. Afterwards
        // the pointer shows two stages: hidden at once, then null after the destruction.
        QPointer<QWidget> win = window();
        clickAt(widgetOf(form.piece));
        QVERIFY(!TestForm::isLoaded());
        QVERIFY(!win->isVisible());
        QTRY_VERIFY(win.isNull()); // destroyed once the handler had returned
    }

    void closeBoxUnloadsUnlessCancelled()
    {
        TestForm::Load();
        TestForm::instance().Show();
        TestForm::cancelUnload = true;
        // The refused close has to leave the form both loaded and visible; the same close goes
        // through once Cancel stays 0.
        window()->close();
        QVERIFY(TestForm::isLoaded());
        QVERIFY(TestForm::instance().Visible());
        TestForm::cancelUnload = false;
        window()->close();
        QVERIFY(!TestForm::isLoaded());
        QCOMPARE(TestForm::log.back(), "unload");
    }

    void disabledFormRefusesInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("left click") << "left";
        QTest::newRow("right click") << "right";
        QTest::newRow("button key") << "key";
        QTest::newRow("menu") << "menu";
        QTest::newRow("close box") << "close";
    }

    void disabledFormRefusesInput()
    {
        QFETCH(QString, input);
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.Show();
        form.setEnabled(false);
        QVERIFY(!form.Enabled());
        if (input == "left")
            clickAt(widgetOf(form.piece));
        else if (input == "right")
            clickAt(widgetOf(form.piece), Qt::RightButton);
        else if (input == "key") {
            widgetOf(form.button)->setFocus();
            QTest::keyClick(widgetOf(form.button), Qt::Key_Space);
            QTest::keyClick(widgetOf(form.button), Qt::Key_Return);
        } else if (input == "menu")
            form.menu.trigger(0);
        else
            window()->close();
        // Whether the form is still loaded is asked first, because a close box that got through
        // would have unloaded the form that the next checks read.
        QVERIFY(TestForm::isLoaded());
        QVERIFY(form.Visible());
        QCOMPARE(form.events, std::vector<std::string>{});
        // Enabled again, the same input goes through.
        form.setEnabled(true);
        // The two mouse inputs are repeated on the enabled form. Button 1 gives down, up and then
        // click, in that order; button 2 gives down and up but no click.
        if (input == "left") {
            clickAt(widgetOf(form.piece));
            QCOMPARE(form.events, (std::vector<std::string>{"down1", "up1", "click"}));
        } else if (input == "right") {
            clickAt(widgetOf(form.piece), Qt::RightButton);
            QCOMPARE(form.events, (std::vector<std::string>{"down2", "up2"}));
        }
    }

    void inputQueuedBeforeDisablingIsRefused()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.Show();
        QWidget* piece = widgetOf(form.piece);
        const QPoint at(5, 5);
        // A posted event waits in Qt's queue, which takes ownership of it. Press and release are
        // queued while the form is enabled and delivered by DoEvents after it is disabled, so the
        // refusal has to happen at delivery and not when the input is made.
        QCoreApplication::postEvent(piece, new QMouseEvent(QEvent::MouseButtonPress, at, piece->mapToGlobal(at),
                                                           Qt::LeftButton, Qt::LeftButton, {}));
        QCoreApplication::postEvent(piece, new QMouseEvent(QEvent::MouseButtonRelease, at, piece->mapToGlobal(at),
                                                           Qt::LeftButton, {}, {}));
        form.setEnabled(false);
        DoEvents();
        QCOMPARE(form.events, std::vector<std::string>{});
    }

    void releaseOutsideIsMouseUpWithoutClick()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.Show();
        QWidget* piece = widgetOf(form.piece);
        QTest::mousePress(piece, Qt::LeftButton, {}, QPoint(5, 5));
        // The release goes to the widget that was pressed, but at a point far outside its 25
        // pixels. That still counts as a mouse-up, while a click needs the release to be over the
        // control.
        QTest::mouseRelease(piece, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(form.events, (std::vector<std::string>{"down1", "up1"}));
    }

    void geometryReadsBackExactly_data()
    {
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::newRow("whole twips") << 1500.0f << 900.0f << 4215.0f << 6000.0f;
        // 2692.5 twips is 179.5 pixels, so a form that read its position back from the window
        // would lose the fraction. The values have to be stored as they were set.
        QTest::newRow("half twips") << 2692.5f << 1207.5f << 3795.0f << 2100.0f;
        QTest::newRow("negative") << -120.5f << -300.0f << 4000.0f << 3000.0f;
    }

    void geometryReadsBackExactly()
    {
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(float, width);
        QFETCH(float, height);
        TestForm::Load();
        TestForm& form = TestForm::instance();
        // The same values are set and read on the hidden form and again after Show, since showing
        // the window must not replace the stored numbers with pixel-rounded ones.
        for (bool shown : {false, true}) {
            if (shown)
                form.Show();
            form.setLeft(left);
            form.setTop(top);
            form.setWidth(width);
            form.setHeight(height);
            QCOMPARE(form.Left(), left);
            QCOMPARE(form.Top(), top);
            QCOMPARE(form.Width(), width);
            QCOMPARE(form.Height(), height);
        }
        // The window itself follows, to the nearest pixel.
        const int x = window()->x();
        // 150 twips is exactly 10 pixels, so the window has to move by 10 whatever fraction of a
        // pixel the starting position had.
        form.setLeft(left + 150);
        QCOMPARE(window()->x(), x + 10);
    }

    void wholeWindowIsClientPlusFrame()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        // Unset sizes follow from the stored client area and the frame; the client
        // area of a form with a menu bar lies below it.
        const QWidget* client = clientOf(form);
        // The client size comes straight from the constructor: 200 by 134 pixels, at 15 twips
        // each.
        QCOMPARE(client->width() * 15, 3000);
        QCOMPARE(client->height() * 15, 2010);
        QVERIFY(form.Width() > 3000);
        QVERIFY(form.Height() > 2010 + menuBarOf(form)->height() * 15);
        // The frame keeps its thickness, so all 300 twips, or 20 pixels, come off the client's
        // width, and the height stays as it was.
        form.setWidth(form.Width() - 300);
        QCOMPARE(client->width() * 15, 2700);
        QCOMPARE(client->height() * 15, 2010);
    }

    void sizeChangesAndMinimisingRaiseResize()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.setWidth(4000);
        form.setWidth(4000); // unchanged: no event
        form.Show();
        // One Resize comes from the first setWidth and one from Show. Setting the same width again
        // adds none, and the hidden form raises the event just as a shown one does.
        QCOMPARE(TestForm::log, (std::vector<std::string>{"load-hidden", "resize", "resize"}));
        window()->setWindowState(Qt::WindowMinimized);
        // The window system reports state changes late, so the count is waited for: minimising
        // brings the fourth entry and restoring the fifth.
        QTRY_COMPARE(TestForm::log.size(), std::size_t(4));
        window()->setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(TestForm::log.size(), std::size_t(5));
    }

    void formThatCannotMinimiseComesBack()
    {
        FixedDialog::Load();
        FixedDialog& dialog = FixedDialog::instance();
        dialog.Show();
        // Counted after Show, so that the Resize of the first showing is not mistaken for one
        // caused by the refused minimise.
        const int resizes = dialog.resizes;
        QWidget* win = windowOf(dialog);
        win->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!win->isMinimized());
        QVERIFY(win->isVisible());
        QCOMPARE(dialog.resizes, resizes);
        // cleanup unloads TestForm only, so this dialog has to be unloaded here or it would be
        // reported as left open.
        FixedDialog::Unload();

        // A disabled form takes no minimise either; enabled again, it minimises.
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.Show();
        form.setEnabled(false);
        window()->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!window()->isMinimized());
        form.setEnabled(true);
        window()->setWindowState(Qt::WindowMinimized);
        // A fixed wait, because a retrying check would pass at the first look. The pause gives a
        // wrongful restore time to happen before the window is tested.
        QTest::qWait(20);
        QVERIFY(window()->isMinimized());
    }

    void pictureIdentity()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        const Picture red = form.piece.Picture();
        QVERIFY(red.Handle() != 0);
        QCOMPARE(form.piece.Picture().Handle(), red.Handle());
        // Assigning a picture shares it: handle and pixel data stay the same. The board tests
        // depend on this when they tell a hole's colour by its handle.
        form.other.setPicture(red);
        QCOMPARE(form.other.Picture().Handle(), red.Handle());
        QCOMPARE(form.other.Picture().data(), red.data());
        // Two objects from the same file are still two pictures.
        QVERIFY(LoadPicture("piece_red.bmp").Handle() != LoadPicture("piece_red.bmp").Handle());
        QCOMPARE(red.pixelWidth(), 25);
        // An unknown file name gives an empty picture that tests as false, with no exception.
        QVERIFY(!LoadPicture("no-such.bmp"));
    }

    void disabledFormKeepsItsLook()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.Show();
        // Qt styles normally grey out disabled widgets, so comparing the whole window pixel by
        // pixel shows whether the disabled state reaches the painting.
        const QImage before = window()->grab().toImage();
        form.setEnabled(false);
        QCOMPARE(window()->grab().toImage(), before);
    }

    void labelCaptionKeepsCrLf()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        QCOMPARE(form.caption.Caption(), "first\r\nsecond");
        // The control keeps the caption as it was given, while the widget gets a plain line feed,
        // since QLabel breaks lines at that character.
        QCOMPARE(static_cast<QLabel*>(widgetOf(form.caption))->text(), "first\nsecond");
    }

    void buttonTakesEnterSpaceAndAccessKey()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.Show();
        form.button.SetFocus();
        QTest::keyClick(widgetOf(form.button), Qt::Key_Return);
        QTest::keyClick(widgetOf(form.button), Qt::Key_Space);
        // Exactly two entries: each key presses the button once, with no second event from its
        // release.
        QCOMPARE(form.events, (std::vector<std::string>{"button", "button"}));
        form.menu.trigger(1);
        QCOMPARE(form.events.back(), "menu1");
    }

    void timerTicksAndNeverNests()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        QVERIFY(!form.ticker.Enabled());
        form.ticker.setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(form.ticks >= 3, 2000);
        form.ticker.setEnabled(false);
        const int stopped = form.ticks;
        // Three periods of the 50 ms timer pass here, so a timer that was still running would have
        // raised the count.
        QTest::qWait(150);
        QCOMPARE(form.ticks, stopped);
        // A handler that lets events run is not entered again meanwhile.
        form.nestInTimer = true;
        form.ticks = 0;
        form.ticker.setEnabled(true);
        // A nested tick would have raised the count to 2 or more before the first handler
        // returned.
        QTRY_VERIFY(form.ticks >= 1);
        form.ticker.setEnabled(false);
        QCOMPARE(form.ticks, 1);
    }

    void doEventsHandlesPendingAndReturns()
    {
        bool ran = false;
        // A timer of 0 ms is due at once but fires only when events are handled, so the flag turns
        // true inside DoEvents and not before.
        QTimer::singleShot(0, [&] { ran = true; });
        DoEvents();
        QVERIFY(ran);
        QElapsedTimer timer;
        timer.start();
        DoEvents(); // nothing pending: back at once
        QVERIFY(timer.elapsed() < 500);
    }

    void messageBoxIsModalToTheProgram()
    {
        TestForm::Load();
        TestForm& form = TestForm::instance();
        form.Show();
        bool checked = false;
        // MsgBox blocks until it is answered, so the checks run from a timer inside the box's own
        // event loop. They end by clicking OK, which is what lets the call below return.
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), "Title");
            QCOMPARE(box->text(), "Prompt");
            QCOMPARE(box->icon(), QMessageBox::Question);
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
            QVERIFY(box->isModal());
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            checked = true;
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(MsgBox("Prompt", vbQuestion, "Title"), std::int16_t(1));
        // Without this flag the test would also pass if MsgBox returned before the timer had
        // looked at the box.
        QVERIFY(checked);
    }

    void randomValuesStayBelowOne()
    {
        Randomize();
        float low = 1, high = 0;
        for (int i = 0; i < 200000; ++i) {
            const float r = Rnd();
            // 1.0 itself has to stay out: the draw of the answer turns a value into one of eight
            // colours, and 1.0 would give a ninth.
            QVERIFY(r >= 0.0f && r < 1.0f);
            low = std::min(low, r);
            high = std::max(high, r);
        }
        // With 200,000 values about 200 are expected in each of the two outer thousandths, so a
        // generator that covers the whole range reaches both.
        QVERIFY(low < 0.001f && high > 0.999f);
        testing::setRandomSource([] { return 0.25f; });
        QCOMPARE(Rnd(), 0.25f);
        testing::setRandomSource(nullptr);
        // Passing nullptr brings the built-in generator back. One value could be 0.25 by chance,
        // so the check fails only when two in a row are.
        QVERIFY(Rnd() != 0.25f || Rnd() != 0.25f);
    }

    void resourceBytesByNameAndType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("found");
        QTest::newRow("as stored") << "POPSOUND" << "WAVE" << true;
        // The lookup ignores case in both the name and the type, but both have to match: a known
        // name under another type is not found.
        QTest::newRow("mixed case") << "PopSound" << "wave" << true;
        QTest::newRow("unknown name") << "Nothing" << "WAVE" << false;
        QTest::newRow("unknown type") << "PopSound" << "BITMAP" << false;
    }

    void resourceBytesByNameAndType()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, found);
        const auto bytes = LoadResData(name.toStdString(), type.toStdString());
        QCOMPARE(bytes.has_value(), found);
        // The optional is read only for rows that expect a hit; the comparison above has already
        // ended the test if it is empty there.
        if (found) {
            QCOMPARE(bytes->size(), std::size_t(3208));
            QCOMPARE(std::memcmp(bytes->data(), "RIFF", 4), 0);
        }
    }

    void sleepBlocks()
    {
        QElapsedTimer timer;
        timer.start();
        Sleep(120);
        // The clock counts whole milliseconds, so one less than the requested time is accepted.
        QVERIFY(timer.elapsed() >= 119);
    }
};

QTEST_MAIN(TestFormsRunTime)
#include "tst_forms.moc"
