// The protocol pane's labels rendered at 300 dpi through the print entry:
// the pages of Print and Print All, the Data Matrix of 8 x 32 and the
// Code 128 read back by dmtxread and zbarimg, the conversion error of a
// shift that is no number; and the label settings in the settings file.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "ProtocolSupport.h"
#include "app/panels/ProtocolGrid.h"
#include "core/services/DefaultIniFile.h"

namespace zentrel::test {
namespace {

constexpr int Dpi = 300;
// A label of 62 x 29 mm at 300 dpi.
const QSize LabelSize(732, 343);

class ProtocolLabelsTest : public TProtocolTest {
protected:
    void SetUp() override {
        TProtocolTest::SetUp();
        if (HasFatalFailure()) return;
        TDialogHook hook = SetDialogHook({});
        hook.Print = [this](const TPrintRequest& r) { return Render(r); };
        hook.PrinterSetup = [this](const QString& current) {
            Offered = current;
            return Chosen;
        };
        SetDialogHook(hook);
    }
    // Every page of the request on a white 300 dpi picture.
    QString Render(const TPrintRequest& r) {
        Printer = r.PrinterName;
        Pages.clear();
        for (int i = 0; i < r.PageCount; ++i) {
            QImage page(LabelSize, QImage::Format_RGB32);
            page.setDotsPerMeterX(qRound(Dpi / 0.0254));
            page.setDotsPerMeterY(qRound(Dpi / 0.0254));
            page.fill(Qt::white);
            QPainter painter(&page);
            r.PaintPage(painter, page.rect(), i);
            painter.end();
            Pages << page;
        }
        return r.Title;
    }
    // The pane with the plates P1 .. P3 of Ann's experiment "Growth".
    TProtocol& PaneWithPlates() {
        const int ann = AddUser("Ann");
        const int growth = AddExperiment("Growth");
        AddPlate("261218101010101", "P1", ann, growth);
        AddPlate("BC-2", "P2", ann, growth);
        AddPlate("BC-3", "P3", ann, growth);
        Pick("Ann", "Growth");
        return Pane();
    }
    // The text a tool reads from a page.
    QString Decode(const QImage& page, const QString& program, const QStringList& options) {
        const QString file = Dir.filePath("page.png");
        EXPECT_TRUE(page.save(file));
        QProcess tool;
        tool.start(program, options + QStringList{file});
        EXPECT_TRUE(tool.waitForFinished(60000)) << program.toStdString() << " did not end";
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // The label text's line height on a page: 2.5 mm, 30 dots.
    static int TextHeight(const TProtocol& pane, const QImage& page) {
        QFont font = pane.btnPrint->font();
        font.setPixelSize(30);
        return QFontMetrics(font, &page).height();
    }
    // The rectangle of the dark pixels within Area.
    static QRect Ink(const QImage& page, const QRect& area) {
        QRect ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        return ink;
    }

    QList<QImage> Pages;
    QString Printer, Offered, Chosen;
    QTemporaryDir Dir;
};

TEST_F(ProtocolLabelsTest, PrintWithoutASelectedRowGivesOneLabelWithoutNameOrCode) {
    TProtocol& pane = PaneWithPlates();
    pane.btnPrint->click();
    ASSERT_EQ(Pages.size(), 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // 1 mm shifts, 2.5 mm text (30 dots): the name's line and the code's
    // place stay white, the experiment and the user are written at 2 H.
    const QImage& page = Pages[0];
    const int t = TextHeight(pane, page);
    EXPECT_TRUE(Ink(page, QRect(0, 0, LabelSize.width(), 12 + t)).isEmpty());
    const QRect texts = Ink(page, QRect(0, 12 + t, LabelSize.width(), 2 * t));
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_GE(texts.left(), 24);
    EXPECT_LT(texts.left(), 24 + 6);
}

TEST_F(ProtocolLabelsTest, PrintAllGivesALabelAPlate) {
    TProtocol& pane = PaneWithPlates();
    pane.PrintAllbtn->click();
    ASSERT_EQ(Pages.size(), 3);
    for (const QImage& page : Pages) EXPECT_FALSE(Ink(page, QRect(QPoint(0, 0), LabelSize)).isEmpty());
    EXPECT_NE(Pages[0], Pages[1]);
}

struct TSymbolCase {
    bool TwoD;
    const char* Reader;
    QStringList Options;
};

TEST_F(ProtocolLabelsTest, TheBarcodeReadsBackAsThePlatesCode) {
    TProtocol& pane = PaneWithPlates();
    const TSymbolCase cases[] = {
        {true, "dmtxread", {"-n"}},
        {false, "zbarimg", {"-q", "--raw"}},
    };
    pane.plates->setCurrentCell(0, 0);
    for (const TSymbolCase& c : cases) {
        pane.twoD->setChecked(c.TwoD);
        pane.btnPrint->click();
        ASSERT_EQ(Pages.size(), 1);
        EXPECT_EQ(Decode(Pages[0], c.Reader, c.Options), "261218101010101") << c.Reader;
        const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
        if (!folder.isEmpty())
            EXPECT_TRUE(Pages[0].save(QDir(folder).filePath(c.TwoD ? "plate-label-2d.png" : "plate-label.png")));
        // The code lies below the name's line, 1 mm (12 dots) in, 5 mm
        // (60 dots) high; Code 128 one dot a module.
        const QImage& page = Pages[0];
        const int t = TextHeight(pane, page);
        TLabelSymbol symbol;
        symbol.Reset(c.TwoD);
        symbol.Encode("261218101010101");
        const int width = c.TwoD ? 240 : symbol.Columns();
        EXPECT_EQ(Ink(page, QRect(0, 12 + t, 12 + width + 11, 60)), QRect(12, 12 + t, width, 60)) << c.Reader;
        EXPECT_TRUE(Ink(page, QRect(0, 12 + t + 60, 12 + width + 11, 40)).isEmpty()) << c.Reader;
    }
    TLabelSymbol symbol;
    symbol.Reset(true);
    symbol.Encode("261218101010101");
    EXPECT_EQ(symbol.Rows(), 8);
    EXPECT_EQ(symbol.Columns(), 32);
}

TEST_F(ProtocolLabelsTest, ASettingThatIsNoNumberShowsTheConversionErrorAndEndsTheJob) {
    TProtocol& pane = PaneWithPlates();
    pane.VShiftEdit->setText("x");
    pane.PrintAllbtn->click();
    EXPECT_EQ(Messages, QStringList{"'x' is not a valid floating point value"});
    EXPECT_TRUE(Pages.isEmpty());

    Messages.clear();
    pane.VShiftEdit->setText("1");
    pane.twoD->setChecked(true);
    pane.PrintLabels({{"a code far too long for eight by thirty-two", "P4"}});
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Barcode \"a code far too long")) << Messages[0].toStdString();
}

TEST_F(ProtocolLabelsTest, TheLabelSettingsAreReadOnShowAndWrittenOnChange) {
    TIniFile& ini = MainIniFile();
    ini.WriteString("Settings", "Printer", "Label printer");
    ini.WriteBool("Settings", "twoD", true);
    ini.WriteString("Printer", "FontHeight", "3");
    ini.WriteString("Printer", "CodeHeight", "6.5");
    ini.WriteString("Printer", "HShift", "0.5");
    TProtocol& pane = Pane();
    EXPECT_TRUE(pane.twoD->isChecked());
    EXPECT_EQ(pane.FontHeightEdit->text(), "3");
    EXPECT_EQ(pane.CodeHeightEdit->text(), "6.5");
    EXPECT_EQ(pane.HShiftEdit->text(), "0.5");
    EXPECT_EQ(pane.VShiftEdit->text(), "1");
    EXPECT_TRUE(pane.pnlSettings->isHidden());
    pane.Settingbtn->click();
    EXPECT_TRUE(pane.pnlSettings->isVisible());
    pane.CloseSettingsbtn->click();
    EXPECT_TRUE(pane.pnlSettings->isHidden());

    pane.VShiftEdit->setText("2");
    pane.twoD->click();
    EXPECT_EQ(ini.ReadString("Printer", "VShift", ""), "2");
    EXPECT_FALSE(ini.ReadBool("Settings", "twoD", true));

    pane.btnPrint->click();
    EXPECT_EQ(Printer, "Label printer");
    Chosen = "Other printer";
    pane.btnPrinterSetup->click();
    EXPECT_EQ(Offered, "Label printer");
    EXPECT_EQ(ini.ReadString("Settings", "Printer", ""), "Other printer");
    Chosen.clear();
    pane.btnPrinterSetup->click();
    EXPECT_EQ(ini.ReadString("Settings", "Printer", ""), "Other printer");
}

}  // namespace
}  // namespace zentrel::test
