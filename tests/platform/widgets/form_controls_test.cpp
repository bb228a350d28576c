// The controls of the editors' forms: the 64-bit stepper, text fields with a formatter, segmented
// controls as one Tab stop, and views whose controls Tab visits in an order of their own.
#include "platform/bindings.h"
#include "platform/key_view_loop.h"
#include "platform/segmented_control.h"
#include "platform/stepper.h"
#include "platform/text_field_formatter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks form controls by sending them real key and mouse events and reading the result from the
// bound model, the control's colours or the widget that has the focus. Model holds one QVariant,
// so the same property serves 64-bit numbers and texts, and its write count shows whether a
// binding stored too often. DigitsFormatter gives the field tests a rule that refuses some texts
// and a colour that depends on the value. The last tests link controls into a ring and follow Tab
// through it, which needs an active window because the focus is read from the application.
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE set_value NOTIFY value_changed)
public:
    QVariant value() const { return value_; }
    // Announces every assignment, also of an equal value.
    void set_value(const QVariant& v) {
        // Calls from the tests count too, so expected totals include them.
        ++writes;
        value_ = v;
        Q_EMIT value_changed();
    }
    int writes = 0;
Q_SIGNALS:
    void value_changed();

private:
    QVariant value_;
};

// Up to three digits; "13" reads but is shown in blue.
class DigitsFormatter : public platform::Formatter {
public:
    // Has no limit on length, unlike reading: a value of more than three digits can be shown
    // although its text would be refused if typed.
    QString stringForObjectValue(const QVariant& value) const override {
        return QString::number(value.toLongLong());
    }
    // Both output pointers may be null, for callers that want just the verdict. On refusal the
    // value is left untouched and the error, if asked for, is filled in.
    bool getObjectValue(QVariant* value, const QString& string, QString* error) const override {
        // Length and emptiness are settled first, then each character can still turn the result to
        // false: "4x" is short enough but fails at the x, and "1234" fails on length alone.
        bool ok = string.size() <= 3 && !string.isEmpty();
        for (QChar c : string)
            ok = ok && c.isDigit();
        if (!ok) {
            if (error)
                *error = QStringLiteral("Wrong format");
            return false;
        }
        if (value)
            *value = string.toLongLong();
        return true;
    }
    platform::AttributedText
    attributedStringForObjectValue(const QVariant& value,
                                   const platform::TextAttributes& defaults) const override {
        platform::AttributedText out{stringForObjectValue(value), defaults};
        // Changes the foreground and keeps the other defaults; 12 and 14 come out exactly as the
        // field's defaults have them.
        if (value.toLongLong() == 13)
            out.attributes.foreground = QColor(Qt::blue);
        return out;
    }
};

QColor text_colour(const QLineEdit& field) {
    return field.palette().color(QPalette::Text);
}

TEST(Stepper, StepsStopAtTheBoundsOrWrapAndNeverOverflow) {
    // The last two cases step by 5 from kMax - 2. Plain addition would pass the end of qint64,
    // which is undefined for signed numbers, so the stepper has to detect the bound without
    // computing that sum.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // With bounds 0 to 10 and steps of 4, going up from 8 would give 12: it stops at 10, or lands
    // on 0 when wrapping. Going down from 2 would give -2 and wraps to 10. The overshoot is
    // dropped, not carried round.
    struct Case {
        qint64 min, max, increment;
        bool wraps;
        qint64 from;
        bool up;
        qint64 expected;
    } cases[] = {
        {0, 1000000000000LL, 1, false, 0, false, 0},
        {0, 1000000000000LL, 1, false, 999999999999LL, true, 1000000000000LL},
        {0, 1000000000000LL, 1, false, 1000000000000LL, true, 1000000000000LL},
        {0, 10, 4, false, 8, true, 10},
        {0, 10, 4, true, 8, true, 0},
        {0, 10, 4, true, 2, false, 10},
        {0, kMax, 5, false, kMax - 2, true, kMax},
        {0, kMax, 5, true, kMax - 2, true, 0},
    };
    for (const Case& c : cases) {
        platform::Stepper s;
        s.set_min_value(c.min);
        s.set_max_value(c.max);
        s.set_increment(c.increment);
        s.set_value_wraps(c.wraps);
        // Set after the bounds, so the start value lies inside the range by the time it arrives.
        s.set_value(c.from);
        s.step(c.up);
        EXPECT_EQ(s.value(), c.expected) << c.from << (c.up ? " up" : " down");
    }
}

TEST(Stepper, ClicksAndKeysAreTheUsersStepsAndABindingWritesEach) {
    Model m;
    platform::Stepper s;
    // Raised before binding so that the model's 999999999999 is within the range when it is first
    // shown.
    s.set_max_value(1000000000000LL);
    m.set_value(QVariant::fromValue<qlonglong>(999999999999LL));
    ASSERT_TRUE(platform::bind(&s, platform::BindingKind::Value, &m, QStringLiteral("value")));
    EXPECT_EQ(s.value(), 999999999999LL) << "the value beyond 32 bits is shown as it is";
    s.resize(s.sizeHint());
    s.show();
    QSignalSpy edits(&s, &platform::Stepper::value_edited);
    const int writes = m.writes;
    // Two pixels from the top edge hits the upper half, which steps up; two pixels from the bottom
    // edge steps down.
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(s.width() / 2, 2));
    EXPECT_EQ(m.value().toLongLong(), 1000000000000LL);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(s.width() / 2, 2));
    EXPECT_EQ(m.value().toLongLong(), 1000000000000LL) << "stops at the top";
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(s.width() / 2, s.height() - 2));
    QTest::keyClick(&s, Qt::Key_Down);
    // One click on the lower half and one Down key take 1000000000000 down by 2.
    EXPECT_EQ(m.value().toLongLong(), 999999999998LL);
    EXPECT_EQ(edits.count(), 4);
    EXPECT_EQ(m.writes, writes + 4) << "each step is written, also the one that stayed at the top";
    // The model's own change shows without being written back.
    m.set_value(QVariant::fromValue<qlonglong>(5));
    EXPECT_EQ(s.value(), 5);
    // Four steps and the test's own set_value make five; a value written back would make six.
    EXPECT_EQ(m.writes, writes + 5);
}

TEST(FormattedField, RefusedTextIsNeverWrittenAndTheLastValueComesBackAtTheEnd) {
    Model m;
    m.set_value(QVariant::fromValue<qlonglong>(7));
    QLineEdit field;
    // Read before there is a formatter, as the colour the field has to return to after blue and
    // red.
    const QColor normal = text_colour(field);
    ASSERT_TRUE(platform::bind(&field, platform::BindingKind::ContinuousValue, &m,
                               QStringLiteral("value")));
    EXPECT_EQ(field.text(), QStringLiteral("7"));
    // A formatter given after the binding shows the value through it.
    platform::set_formatter(&field, std::make_shared<DigitsFormatter>());
    m.set_value(QVariant::fromValue<qlonglong>(13));
    EXPECT_EQ(text_colour(field), QColor(Qt::blue)) << "the formatter's colour for the value";
    m.set_value(QVariant::fromValue<qlonglong>(12));
    // The blue belonged to 13 alone and must not stay for the next value.
    EXPECT_EQ(text_colour(field), normal);

    const int writes = m.writes;
    field.selectAll();
    // The 4 replaces the selected "12" and is written; "4x" is then refused, so the two keystrokes
    // add one write.
    QTest::keyClicks(&field, QStringLiteral("4x"));
    EXPECT_EQ(m.value().toLongLong(), 4) << "the digit is written, the letter is not";
    EXPECT_EQ(m.writes, writes + 1);
    EXPECT_EQ(field.text(), QStringLiteral("4x")) << "the text stays as typed";
    EXPECT_EQ(text_colour(field), QColor(Qt::red));
    EXPECT_EQ(field.toolTip(), QStringLiteral("Wrong format"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(field.text(), QStringLiteral("4")) << "editing ends on the last accepted value";
    EXPECT_EQ(text_colour(field), normal);
    EXPECT_TRUE(field.toolTip().isEmpty());
    // Putting "4" back is a display change: ending the editing must not store the value again.
    EXPECT_EQ(m.writes, writes + 1);

    // Emptied: refused like any other text the formatter does not read.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(m.value().toLongLong(), 4);
    // A value that typing could not give (four digits) is shown plainly, never as an error.
    m.set_value(QVariant::fromValue<qlonglong>(1000000000000LL));
    // The field last held refused, empty text, and the new value replaces it without being read
    // back through the three-digit rule.
    EXPECT_EQ(field.text(), QStringLiteral("1000000000000"));
    EXPECT_EQ(text_colour(field), normal);
}

TEST(FormattedField, AnEmptiedPlainFieldWritesTheEmptyText) {
    Model m;
    m.set_value(QStringLiteral("ab"));
    QLineEdit field;
    platform::bind(&field, platform::BindingKind::ContinuousValue, &m, QStringLiteral("value"));
    // Puts the cursor behind the "b" so that two backspaces empty the field.
    field.setCursorPosition(2);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    // The model takes a QVariant of any type, so an invalid one would also read as empty text; the
    // type check rules that out.
    ASSERT_EQ(m.value().typeId(), QMetaType::QString);
    EXPECT_FALSE(m.value().toString().isNull()) << "the empty text, not nothing";
    EXPECT_TRUE(m.value().toString().isEmpty());
    // The test's own set_value, then "a", then the empty text.
    EXPECT_EQ(m.writes, 3);
}

TEST(SegmentedControl, OneTabStopWhoseArrowKeysChooseLikeAClick) {
    Model m;
    m.set_value(1);
    platform::SegmentedControl c;
    c.set_segment_count(3);
    for (int i = 0; i < 3; ++i)
        c.set_tag(i, i);
    c.set_single_focus_stop(true);
    platform::bind(&c, platform::BindingKind::SelectedTag, &m, QStringLiteral("value"));
    EXPECT_EQ(c.focusPolicy(), Qt::StrongFocus);
    // With focus on the control as a whole, a button that accepted it too would be a second Tab
    // stop.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.button(i)->focusPolicy(), Qt::NoFocus);
    // Taken from the control's palette, so the test does not depend on a particular theme.
    const QColor highlight = c.palette().color(QPalette::Highlight);
    EXPECT_EQ(c.button(1)->palette().color(QPalette::Button), highlight)
        << "the selected segment shows the selection colour";
    EXPECT_NE(c.button(0)->palette().color(QPalette::Button), highlight);
    c.show();
    QTest::keyClick(&c, Qt::Key_Right);
    EXPECT_EQ(m.value().toInt(), 2);
    QTest::keyClick(&c, Qt::Key_Right);
    EXPECT_EQ(m.value().toInt(), 2) << "the last segment stays";
    c.set_enabled_segment(false, 1);
    // From segment 2 the next one to the left is 1, now disabled, so the choice goes on to 0 and
    // its tag is written.
    QTest::keyClick(&c, Qt::Key_Left);
    EXPECT_EQ(m.value().toInt(), 0) << "a disabled segment is passed over";
    EXPECT_EQ(c.button(0)->palette().color(QPalette::Button), highlight);
    EXPECT_NE(c.button(2)->palette().color(QPalette::Button), highlight);
}

TEST(KeyViewLoop, TabFollowsTheLoopFromItsFirstViewThenLeavesItBothWays) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* loop = new platform::KeyViewLoopView(&window);
    auto* c = new QLineEdit(loop); // made first, linked last
    auto* label = new QLabel(QStringLiteral("B:"), loop);
    auto* b = new QCheckBox(loop);
    auto* a = new QLineEdit(loop);
    auto* after = new QLineEdit(&window);
    // The ring runs a, b, c, the reverse of the order the fields were made in, so creation order
    // cannot pass for the loop's order.
    loop->set_next_key_view(a, b);
    loop->set_next_key_view(b, c);
    loop->set_next_key_view(c, a);
    EXPECT_EQ(loop->first_key_view(), a) << "the view whose link was made first";
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Sends the key to whichever widget has the focus and returns the one that has it afterwards.
    // Something must have the focus before the call. Backwards is Tab with Shift held.
    const auto tab = [](bool forward = true) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        return QApplication::focusWidget();
    };
    a->setFocus();
    EXPECT_EQ(tab(), b);
    EXPECT_EQ(tab(), c);
    // The link from c to a exists, but a is the first view, so Tab leaves the loop there instead
    // of trapping the keyboard user.
    EXPECT_NE(tab(), a) << "from the last on through the window, not round again";
    EXPECT_FALSE(loop->isAncestorOf(QApplication::focusWidget()));
    c->setFocus();
    EXPECT_EQ(tab(false), b);
    EXPECT_EQ(tab(false), a);
    EXPECT_FALSE(loop->isAncestorOf(tab(false))) << "back from the first leaves it too";
    // Both directions have to skip b: a goes straight to c, and c straight back to a.
    b->setEnabled(false);
    a->setFocus();
    EXPECT_EQ(tab(), c) << "what cannot take the focus is passed over";
    EXPECT_EQ(tab(false), a);
    EXPECT_NE(label->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // Where no link starts, Tab goes through the window as usual.
    after->setFocus();
    EXPECT_NE(tab(), after);
    (void)before;
}

TEST(KeyViewLoop, TabIntoAControlOutOfViewScrollsItIn) {
    QScrollArea area;
    area.resize(200, 100);
    auto* loop = new platform::KeyViewLoopView;
    loop->resize(180, 600);
    auto* top = new QLineEdit(loop);
    auto* bottom = new QLineEdit(loop);
    bottom->move(0, 560);
    loop->set_next_key_view(top, bottom);
    loop->set_next_key_view(bottom, top);
    // The scroll area takes ownership of the loop, which was made without a parent, and deletes it
    // with itself.
    area.setWidget(loop);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    top->setFocus();
    QTest::keyClick(top, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bottom);
    // The field starts at 560 and the area is 100 high, so showing even its top edge takes a
    // scroll of about 460; a small nudge does not pass.
    EXPECT_GT(area.verticalScrollBar()->value(), 400);
}

} // namespace

#include "form_controls_test.moc"
