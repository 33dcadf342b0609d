/*
 * Checks CDialog and CDialogEx: data exchange between member variables and controls, the
 * framework's validation messages, OK and Cancel, and DoModal. Message boxes are captured by a
 * hook, so each failed check's text can be compared without a real box appearing. The page tests
 * embed a CDialog created as a child and check that Escape and Enter on its controls close only a
 * dialog around it, never the page.
 */
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "framework/AfxMessageBox.h"
#include "framework/CDataExchange.h"
#include "framework/CDialog.h"
#include "framework/CDialogEx.h"
#include "support/Wait.h"

namespace {

// DoDataExchange moves each member to or from its control: width and height as integers checked
// against 100 to 4096, name and caption as text, border as a check box. The direction follows the
// CDataExchange passed in.
class SizeDialog : public CDialogEx
{
public:
    SizeDialog()
    {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{width, height, name, caption, border})
            layout->addWidget(w);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, width, m_nWidth);
        DDV_MinMaxInt(pDX, m_nWidth, 100, 4096);
        DDX_Text(pDX, height, m_nHeight);
        DDV_MinMaxInt(pDX, m_nHeight, 100, 4096);
        DDX_Text(pDX, name, m_strName);
        DDX_Text(pDX, caption, m_strCaption);
        DDX_Check(pDX, border, m_bBorder);
    }
    bool OnInitDialog() override
    {
        // Counts initialisations so the tests can check OnInitDialog runs once per dialog.
        ++inits;
        return CDialogEx::OnInitDialog();
    }

    QLineEdit* width = new QLineEdit;
    QLineEdit* height = new QLineEdit;
    QLineEdit* name = new QLineEdit;
    QLabel* caption = new QLabel;
    QCheckBox* border = new QCheckBox;
    // Defaults that OnInitDialog writes into the controls on the first show.
    int m_nWidth = 1024;
    int m_nHeight = 768;
    QString m_strName = "Untitled1.jpg";
    QString m_strCaption = "Opacity: 255";
    int m_bBorder = 1;
    int inits = 0;
};

class CDialogTest : public ::testing::Test
{
protected:
    // The dialog is shown, exposed and activated before each test, so OnInitDialog has already run
    // and focus changes made by the tests take effect.
    void SetUp() override
    {
        dlg.show();
        ASSERT_TRUE(support::WaitForExposed(&dlg));
        dlg.activateWindow();
        QApplication::processEvents();
    }
    std::vector<QString> messages;
    // Declared before dlg, so the hook exists before the dialog is built and outlives it. Every
    // message box text is recorded and answered with IDOK instead of blocking.
    ScopedMessageBoxHook hook{[this](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    }};
    SizeDialog dlg;
};

} // namespace

TEST_F(CDialogTest, InitialisationWritesTheFieldsOnce)
{
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(dlg.width->text(), "1024");
    EXPECT_EQ(dlg.height->text(), "768");
    EXPECT_EQ(dlg.name->text(), "Untitled1.jpg");
    EXPECT_EQ(dlg.caption->text(), "Opacity: 255");
    EXPECT_TRUE(dlg.border->isChecked());
    dlg.hide();
    dlg.show();
    EXPECT_EQ(dlg.inits, 1);
}

TEST_F(CDialogTest, TypedIntegersAreCheckedWithTheFrameworkMessages)
{
    const QString notInt = "Enter an integer.";
    const QString range = "Enter an integer between 100 and 4096.";
    // Leading and trailing spaces or tabs and one plus sign are accepted. Empty text, letters,
    // inner spaces, hex, two signs and values too big for an int get the integer message. Whole
    // numbers outside 100 to 4096 get the range message, including -200.
    const struct
    {
        QString text;
        bool ok;
        int value; // when ok
        QString message;
    } cases[] = {
        {"640", true, 640, {}},
        {"  +640 ", true, 640, {}},
        {"\t100", true, 100, {}},
        {"4096", true, 4096, {}},
        {"", false, 0, notInt},
        {"   ", false, 0, notInt},
        {"12a", false, 0, notInt},
        {"1 2", false, 0, notInt},
        {"0x20", false, 0, notInt},
        {"+-5", false, 0, notInt},
        {"99999999999", false, 0, notInt},
        {"99", false, 0, range},
        {"4097", false, 0, range},
        {"-200", false, 0, range},
    };
    for (const auto& c : cases) {
        messages.clear();
        // The members are reset in each pass, so a failed read can be seen not to overwrite them.
        dlg.m_nWidth = 1024;
        dlg.m_nHeight = 768;
        dlg.width->setText(c.text);
        dlg.height->setText("300");
        // Focus is moved away first, so a move back to the width field on failure can be observed.
        dlg.name->setFocus();
        EXPECT_EQ(dlg.UpdateData(true), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_TRUE(messages.empty()) << c.text.toStdString();
            EXPECT_EQ(dlg.m_nWidth, c.value) << c.text.toStdString();
            EXPECT_EQ(dlg.m_nHeight, 300);
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(messages[0], c.message) << c.text.toStdString();
        // A failed check moves focus to the offending control and selects all its text.
        EXPECT_EQ(dlg.focusWidget(), dlg.width) << c.text.toStdString();
        EXPECT_EQ(dlg.width->selectedText(), dlg.width->text()) << c.text.toStdString();
        // Exchange stops at the first failure, so height keeps 768 although its text is a valid
        // 300.
        EXPECT_EQ(dlg.m_nHeight, 768) << "fields after the failed one are not read";
    }
}

TEST_F(CDialogTest, OkClosesOnlyWhenEveryCheckPasses)
{
    dlg.height->setText("5000");
    // 5000 is out of range, so OnOK reports it and the dialog stays open.
    dlg.OnOK();
    EXPECT_TRUE(dlg.isVisible());
    // Return in the name field goes through the same OK path and fails again, giving the second
    // message.
    QTest::keyClick(dlg.name, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Enter an integer between 100 and 4096.");
    EXPECT_EQ(dlg.focusWidget(), dlg.height);
    EXPECT_EQ(dlg.height->selectedText(), "5000");

    dlg.height->setText("2000");
    dlg.name->setText("out.png");
    dlg.border->setChecked(false);
    // With every field valid, OK reads all of them into the members and accepts the dialog.
    QTest::keyClick(dlg.name, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nHeight, 2000);
    EXPECT_EQ(dlg.m_strName, "out.png");
    EXPECT_EQ(dlg.m_bBorder, 0);
}

TEST_F(CDialogTest, WritingRaisesNoChangeSignalsAndKeepsTheCursor)
{
    QSignalSpy edited(dlg.width, &QLineEdit::textChanged);
    QSignalSpy toggled(dlg.border, &QCheckBox::toggled);
    dlg.m_nWidth = 2048;
    dlg.m_bBorder = 0;
    dlg.name->setCursorPosition(3);
    // Writing to the controls is done without textChanged or toggled signals.
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.width->text(), "2048");
    EXPECT_FALSE(dlg.border->isChecked());
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(toggled.count(), 0);
    // The name text equals the member, so it is left as is and the cursor keeps its position.
    EXPECT_EQ(dlg.name->cursorPosition(), 3) << "unchanged text is not written again";
    dlg.width->setText("1");
    EXPECT_EQ(edited.count(), 1) << "the user's changes still signal";
}

TEST(CDialogModalTest, DoModalInitialisesAndAnswers)
{
    const struct
    {
        bool ok;
        int expect;
    } cases[] = {{true, IDOK}, {false, IDCANCEL}};
    for (const auto& c : cases) {
        SizeDialog dlg;
        dlg.m_nWidth = 640;
        QString shown;
        // A zero-delay timer runs once DoModal's event loop has started, while the dialog is the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto* modal = dynamic_cast<SizeDialog*>(QApplication::activeModalWidget());
            ASSERT_EQ(modal, &dlg);
            shown = dlg.width->text();
            dlg.width->setText("700");
            if (c.ok)
                dlg.accept();
            else
                QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        // OK returns IDOK after reading the typed 700 into m_nWidth; Escape returns IDCANCEL and
        // leaves it at 640.
        EXPECT_EQ(dlg.DoModal(), c.expect);
        EXPECT_EQ(shown, "640");
        // DoModal initialises the dialog exactly once.
        EXPECT_EQ(dlg.inits, 1);
        EXPECT_EQ(dlg.m_nWidth, c.ok ? 700 : 640);
    }
}

namespace {

// A page with its own controls, as the tabs and the batch form's pages are.
class Page : public CDialog
{
public:
    Page()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        layout->addWidget(check);
    }
    // Both close handlers count their calls, so the tests can check the page's own OK and Cancel
    // are never run.
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    void OnOK() override
    {
        ++oks;
        CDialog::OnOK();
    }
    QLineEdit* edit = new QLineEdit;
    QCheckBox* check = new QCheckBox;
    int cancels = 0;
    int oks = 0;
};

class Outer : public CDialog
{
public:
    Outer()
    {
        auto* layout = new QVBoxLayout(this);
        // Create makes the page a child of the outer dialog.
        page->Create(this);
        layout->addWidget(page);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // OK is the default button, so Enter accepts the outer dialog.
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    Page* page = new Page;
    int cancels = 0;
};

} // namespace

// Escape and Enter on a page's control are the dialog's Cancel and OK; the
// page itself never closes.
TEST(CDialogPageTest, EscapeAndEnterInAPageBelongToTheDialogAroundIt)
{
    const struct
    {
        Qt::Key key;
        bool viaCheckBox;
        QDialog::DialogCode result;
    } cases[] = {
        {Qt::Key_Escape, false, QDialog::Rejected}, {Qt::Key_Escape, true, QDialog::Rejected},
        {Qt::Key_Return, false, QDialog::Accepted}, {Qt::Key_Enter, true, QDialog::Accepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.viaCheckBox ? " on the check box" : " on the edit"));
        Outer dlg;
        dlg.show();
        ASSERT_TRUE(support::WaitForExposed(&dlg));
        dlg.activateWindow();
        // Both an edit and a check box are tried, since each control type may handle Enter and
        // Escape itself.
        QWidget* control = c.viaCheckBox ? static_cast<QWidget*>(dlg.page->check) : dlg.page->edit;
        control->setFocus();
        QTest::keyClick(control, c.key);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), c.result);
        // Only Escape goes through the outer dialog's OnCancel; Enter accepts through the OK
        // button.
        EXPECT_EQ(dlg.cancels, c.result == QDialog::Rejected ? 1 : 0);
        EXPECT_TRUE(dlg.page->isVisibleTo(&dlg)) << "the page is not hidden";
        EXPECT_EQ(dlg.page->cancels, 0);
        EXPECT_EQ(dlg.page->oks, 0);
    }
}

TEST(CDialogPageTest, APageInAPlainWindowIgnoresEscapeEnterAndItsOwnCloseCalls)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new Page;
    // The page is created inside a plain QWidget, so no dialog surrounds it to take the keys.
    page->Create(&window);
    layout->addWidget(page);
    window.show();
    ASSERT_TRUE(support::WaitForExposed(&window));
    window.activateWindow();
    page->edit->setFocus();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(page->edit, key);
    // The page's own reject and accept are ignored as well, and leave it visible.
    page->reject();
    page->accept();
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(page->cancels, 0);
    EXPECT_EQ(page->oks, 0);
}
