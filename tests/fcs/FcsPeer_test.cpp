// Interoperability with the npm package "fcs" 0.1.2, installed by
// scripts/install-deps under bench/fcs_io and run by node: files we write
// are read by it, and the instrument files shipped inside the package are
// read by us. Without node or the package these tests fail.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "FcsFiles.h"
#include "FcsTestSupport.h"
#include "fcs/FcsStream.h"
#include "fcs/FcsWrite.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// Both paths are macros that the build has to define. A missing definition stops the compilation,
// not the test.
const QString kPeerDir = QStringLiteral(ZENTREL_FCS_PEER_DIR);
const QString kDumpScript = QStringLiteral(ZENTREL_FCS_DUMP_SCRIPT);

QString PackageFile(const QString& name) {
    return kPeerDir + QStringLiteral("/node_modules/fcs/test/testdata/") + name;
}

// What the package reads from the file: {header, text, data}.
QJsonObject PeerRead(const QString& file) {
    QProcess node;
    node.start(QStringLiteral("node"), {kDumpScript, kPeerDir, file});
    // The wait is at most two minutes. It also returns false when node cannot be started, and then
    // errorString holds the reason, because standard error is empty.
    if (!node.waitForFinished(120000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        ADD_FAILURE() << "node could not read " << file.toStdString() << ": "
                      << node.readAllStandardError().toStdString() << node.errorString().toStdString();
        // The failure is recorded but does not end the calling test. The empty object gives empty
        // text and data there, so the size checks stop it.
        return {};
    }
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

void ExpectNear(double expected, double actual, const std::string& where) {
    // The relative part covers float rounding: a value of 33000 may differ by about 0.33. The
    // small absolute part keeps the bound above zero when the expected value is 0.
    EXPECT_LE(std::abs(expected - actual), 1e-5 * std::abs(expected) + 1e-6)
        << where << ": expected " << expected << ", read " << actual;
}

struct TOurFile {
    const char* type;
    int bits;
    // WriteData is called with a different vector type for each data type. Wrapping the call lets
    // one loop write all three files.
    std::function<void(TFCSWrite&, int)> writeEvent;  // event e of values e*10+p+0.5 (ints: e*10+p)
};

TEST(FcsPeer, ReadsOurFloatDoubleAndIntegerFiles) {
    QTemporaryDir dir;
    const TOurFile files[] = {
        {"F", 32, [](TFCSWrite& w, int e) { w.WriteData(TSingleVector{e * 10 + 0.5f, e * 10 + 1.5f}); }},
        {"D", 64, [](TFCSWrite& w, int e) { w.WriteData(TDoubleVector{e * 10 + 0.5, e * 10 + 1.5}); }},
        {"I", 32, [](TFCSWrite& w, int e) { w.WriteData(std::vector<uint32_t>{uint32_t(e * 10), uint32_t(e * 10 + 1)}); }},
    };
    for (const TOurFile& f : files) {
        const QString name = dir.filePath(QStringLiteral("ours_%1.fcs").arg(QLatin1String(f.type)));
        std::unique_ptr<TText> written;
        {
            TFCSWrite writer(name, QStringLiteral("3.2"));
            writer.Text->SetDATATYPE(QString::fromLatin1(f.type));
            writer.Text->SetPAR(2);
            // The setters count parameters from 0, so n = 0 sets "$P1N".
            for (int n = 0; n < 2; ++n) {
                writer.Text->SetPnN(n, QStringLiteral("P%1").arg(n + 1));
                writer.Text->SetPnB(n, f.bits);
                writer.Text->SetPnR(n, QStringLiteral("1024"));
            }
            // The slashes are the writer's own delimiter, so this value comes back whole only if
            // they are escaped in the file.
            writer.Text->SetCOM(QStringLiteral("dilution 1/10, plate A/3"));
            // The keywords are set before BeginData, the events follow, and EndData closes the
            // DATA.
            writer.BeginData();
            for (int e = 0; e < 5; ++e) f.writeEvent(writer, e);
            writer.EndData(0);
            // The clone is taken after EndData, so it includes whatever the writer set while
            // finishing. Leaving the block destroys the writer before node opens the file.
            written = writer.Text->Clone();
        }
        const QJsonObject peer = PeerRead(name);
        const QJsonObject text = peer[QStringLiteral("text")].toObject();
        for (const auto& [key, value] : written->Pairs())
            EXPECT_EQ(text[key].toString(), value) << f.type << " " << key.toStdString();
        const QJsonArray data = peer[QStringLiteral("data")].toArray();
        ASSERT_EQ(data.size(), 5) << f.type;
        const double half = f.type[0] == 'I' ? 0 : 0.5;
        // Event 3, parameter 1 is 31.5 in the two floating-point files and 31 in the integer one.
        // All of these values are exact, so no tolerance is needed.
        for (int e = 0; e < 5; ++e)
            for (int p = 0; p < 2; ++p) EXPECT_EQ(data[e].toArray()[p].toDouble(), e * 10 + p + half) << f.type;
    }
}

struct TKeywordFile {
    const char* what;
    std::vector<std::pair<QString, QString>> keywords;
    const char* inheritedFrom;  // a TEXT segment the writer inherits first, or null
};

// Keywords that begin or end with the writer's delimiter, also those of a
// '|'-delimited source holding paths, are read back by us and by the package
// as they were written.
TEST(FcsPeer, KeywordsWithTheDelimiterRoundTrip) {
    const TKeywordFile files[] = {
        {"leading", {{"$OP", "/leading slash"}, {"$COM", "/"}}, nullptr},
        {"trailing", {{"$COM", "trailing slash/"}}, nullptr},
        {"both delimiters", {{"$CYT", "|/"}, {"$COM", "/mnt/a|b/"}}, nullptr},
        {"inherited", {}, "|$DATATYPE|I|$MODE|L|$PAR|1|$P1N|X|$P1B|16|$SRC|/mnt/plates/|$COM|/|$PROJ|C:/runs/7/|"},
    };
    QTemporaryDir dir;
    for (const TKeywordFile& f : files) {
        SCOPED_TRACE(f.what);
        const QString name = dir.filePath(QStringLiteral("keywords.fcs"));
        std::unique_ptr<TText> written;
        {
            TFCSWrite writer(name, QStringLiteral("3.2"));
            // Inheriting comes first so that the calls after it override the source's parameter
            // keywords, such as the name "X" and the 16 bits, which would not fit the float
            // written below.
            if (f.inheritedFrom) writer.InheritText(*ReadText(f.inheritedFrom).text);
            for (const auto& [key, value] : f.keywords) writer.SetValue(key, value);
            writer.Text->SetPAR(1);
            writer.Text->SetPnN(0, QStringLiteral("FSC"));
            writer.Text->SetPnB(0, 32);
            writer.BeginData();
            writer.WriteData(TSingleVector{1.5f});
            writer.EndData(0);
            written = writer.Text->Clone();
        }
        // Escaping belongs to the file only: the TEXT in memory must still hold the plain value.
        for (const auto& [key, value] : f.keywords) EXPECT_EQ(written->GetValue(key), value);
        if (f.inheritedFrom) {
            EXPECT_EQ(written->GetValue(QStringLiteral("$SRC")), "/mnt/plates/");
        }
        TFCStream ours(name);
        ASSERT_FALSE(ours.badfile);
        const QJsonObject peer = PeerRead(name)[QStringLiteral("text")].toObject();
        // A delimiter that was not escaped properly would split or join keywords. Comparing the
        // count catches extra ones, which the loop over the written pairs would miss.
        EXPECT_EQ(ours.dataset[0]->Text->count(), written->count());
        for (const auto& [key, value] : written->Pairs()) {
            EXPECT_EQ(ours.dataset[0]->Text->GetValue(key), value) << key.toStdString();
            EXPECT_EQ(peer[key].toString(), value) << key.toStdString();
        }
        EXPECT_EQ(ours.dataset[0]->data.GetCell(0, 0), 1.5f);
    }
}

// The package gives raw values; we scale the time parameter by "$TIMESTEP"
// and make log-amplified integer parameters linear.
double Expected(const QJsonObject& text, int p, double raw) {
    const QString n = QString::number(p + 1);
    // A missing keyword reads as an empty string and converts to 0, which here means that there is
    // no time step.
    const double step = text[QStringLiteral("$TIMESTEP")].toString().toDouble();
    const QString name = text[QStringLiteral("$P") + n + QStringLiteral("N")].toString();
    if (step != 0 && name.compare(u"Time", Qt::CaseInsensitive) == 0) return raw * step;
    // Splitting an empty string still gives one empty element, so amp[0] exists even without the
    // keyword, and it converts to 0, meaning linear.
    const QStringList amp = text[QStringLiteral("$P") + n + QStringLiteral("E")].toString().split(u',');
    const double f1 = amp[0].toDouble();
    if (f1 == 0) return raw;
    // A second number of 0 is taken as 1, because it would otherwise turn every value into 0.
    const double f2 = amp.size() > 1 && amp[1].toDouble() != 0 ? amp[1].toDouble() : 1;
    const double range = text[QStringLiteral("$P") + n + QStringLiteral("R")].toString().toDouble();
    // With "4,1", a range of 1024 and a raw value of 512, this is 1 * 10^(4 * 512 / 1024) = 100.
    return f2 * std::pow(10.0, f1 * raw / range);
}

TEST(FcsPeer, WeReadTheInstrumentFilesOfThePackage) {
    TErrorCapture errors;  // the Aria file in the package is cut short
    for (const char* file : {"AriaFile1.fcs", "Partec.fcs", "iCyt.fcs"}) {
        const QString path = PackageFile(QString::fromLatin1(file));
        const QJsonObject peer = PeerRead(path);
        const QJsonObject text = peer[QStringLiteral("text")].toObject();
        const QJsonArray data = peer[QStringLiteral("data")].toArray();
        TFCStream reader(path);
        ASSERT_FALSE(reader.badfile) << file;
        const TNSingleMatrix& ours = reader.dataset[0]->data;
        ASSERT_EQ(ours.SampleCount(), data.size()) << file;
        // Two empty results would agree with each other, so a minimum size shows that real events
        // are compared.
        ASSERT_GT(data.size(), 1000) << file;
        for (int e = 0; e < data.size(); ++e) {
            const QJsonArray event = data[e].toArray();
            ASSERT_EQ(ours.FeatureCount(), event.size()) << file;
            for (int p = 0; p < event.size(); ++p)
                ExpectNear(Expected(text, p, event[p].toDouble()), ours.GetCell(e, p),
                           std::string(file) + " event " + std::to_string(e) + " parameter " + std::to_string(p));
            // Stops after the first event that differs, as a wrong scale would otherwise report a
            // failure for nearly every value in the file.
            if (HasFailure()) return;
        }
    }
}

TEST(FcsPeer, AriaFirstEvent) {
    TErrorCapture errors;
    TFCStream reader(PackageFile(QStringLiteral("AriaFile1.fcs")));
    ASSERT_FALSE(reader.badfile);
    const TDataSet& set = *reader.dataset[0];
    EXPECT_EQ(set.Version, "3.0");
    EXPECT_FALSE(set.Text->GetValue(QStringLiteral("SPILL")).isEmpty());
    // The matrix is found under "SPILL" as well, the name without "$" used in this 3.0 file.
    EXPECT_EQ(set.SpillCount(), 8);  // "SPILL" begins "8,R780-A,..."
    EXPECT_NEAR(set.data.GetCell(0, 0), 33471.21, 0.01);
    EXPECT_EQ(set.data.GetCell(0, 1), 33250);
    EXPECT_EQ(set.data.GetCell(0, 2), 1708);
    EXPECT_TRUE(errors.Text().contains("Bad FCS File"));  // its DATA ends early
}

}  // namespace

// An instrument file exported by us (a range of events, some parameters,
// the spillover kept) is read by the package with the values we hold.
TEST(FcsPeer, ReadsOurExport) {
    TErrorCapture errors;
    QTemporaryDir dir;
    TFCStream source(PackageFile(QStringLiteral("AriaFile1.fcs")));
    ASSERT_FALSE(source.badfile);
    TDataSet& set = *source.dataset[0];
    const QString name = dir.filePath(QStringLiteral("export.fcs"));
    // The list is out of order on purpose of the check: column 0 of the export is parameter 2 of
    // the source, so a writer that sorted the parameters would fail.
    const std::vector<int> pars{2, 0, 5, 6};
    set.SaveAsFCS(name, 10, 200, {}, pars);
    const QJsonObject peer = PeerRead(name);
    const QJsonObject text = peer[QStringLiteral("text")].toObject();
    EXPECT_EQ(text[QStringLiteral("$PAR")].toString(), "4");
    EXPECT_EQ(text[QStringLiteral("$TOT")].toString(), "200");
    // Only two of the four exported parameters are in the source's spillover matrix, so the kept
    // matrix names two.
    EXPECT_TRUE(text[QStringLiteral("$SPILLOVER")].toString().startsWith(u"2,"));
    const QJsonArray data = peer[QStringLiteral("data")].toArray();
    ASSERT_EQ(data.size(), 200);
    // Event 0 of the export is event 10 of the source. The values are compared without Expected,
    // which works only for parameters written just as they are held in memory. A time parameter
    // stored in ticks would need its step applied first.
    for (int e = 0; e < 200; ++e)
        for (int p = 0; p < 4; ++p)
            ExpectNear(set.data.GetCell(10 + e, pars[p]), data[e].toArray()[p].toDouble(),
                       "event " + std::to_string(e) + " parameter " + std::to_string(p));
}
