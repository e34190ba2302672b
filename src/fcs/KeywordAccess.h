/*
 * Turns typed getter and setter calls into lookups of text in the inherited ordered dictionary. No
 * parsed value is cached: a getter reads the stored text again, so a change made through SetValue,
 * Add or Remove shows in the next typed read. Numbers pass through the lenient converters of
 * KeywordValues, per-parameter keys through ParKeyName, and the four time getters through
 * WithFallback. A numeric result of 0 can mean a stored zero, an absent keyword or unreadable
 * text; ContainsKey and GetValue tell these apart.
 */
#pragma once
// Typed access to the standard keywords of a TEXT segment. Reading an absent
// keyword gives the empty text or 0; integer reads trim the value and give 0
// for a text that is not a number, double reads parse it with "." as the
// decimal point (0 when bad); writes store the decimal text. "$PAR" is read
// without trimming. Per-parameter properties take the 0-based parameter
// index n and use the keyword "$P" + (n + 1) + suffix.
//
// The property names are the standard keyword names without "$"; C++
// reserves names that begin with "_" and a capital letter.

#include "fcs/KeywordValues.h"
#include "fcs/OrderedDictionary.h"

namespace zentrel {

// Adds no fields to the dictionary, and its setters do not keep keywords consistent with each
// other. SetPAR(3), for example, changes just "$PAR": it neither creates "$P3N" nor removes the
// "$P4" keywords, so the caller has to do that.
class TKeywordAccess : public TOrderedDictionary {
public:
    // "$P" + (n + 1) + suffix, built with one allocation: decoding asks
    // for a dozen keys of every parameter.
    static QString ParKeyName(int n, QStringView suffix);

    // Untrimmed: a value with blanks around the number reads as 0.
    int PAR() const {
        // The value is parsed as 64 bits and accepted only if narrowing leaves it unchanged.
        // "4294967304" would narrow to 8, but the comparison fails and the result is 0. A negative
        // count such as "-2" passes, so callers that size arrays by it must check the sign.
        int64_t value = 0;
        return TryStrToInt64(GetValue(QStringLiteral("$PAR")), value) && value == int32_t(value)
                   ? int32_t(value)
                   : 0;
    }
    // QString::number writes no blanks or padding, which matters here because PAR would read a
    // padded " 8" as 0.
    void SetPAR(int value) { SetValue(QStringLiteral("$PAR"), QString::number(value)); }

    // IntOf drops surrounding blanks, so " 5000 " reads as 5000. A count above 2147483647 does not
    // wrap: "3000000000" reads as 0, the same as a missing keyword.
    int TOT() const { return IntOf(GetValue(QStringLiteral("$TOT"))); }
    void SetTOT(int value) { SetValue(QStringLiteral("$TOT"), QString::number(value)); }
    int ABRT() const { return IntOf(GetValue(QStringLiteral("$ABRT"))); }
    void SetABRT(int value) { SetValue(QStringLiteral("$ABRT"), QString::number(value)); }
    int LOST() const { return IntOf(GetValue(QStringLiteral("$LOST"))); }
    void SetLOST(int value) { SetValue(QStringLiteral("$LOST"), QString::number(value)); }
    int GATE() const { return IntOf(GetValue(QStringLiteral("$GATE"))); }
    void SetGATE(int value) { SetValue(QStringLiteral("$GATE"), QString::number(value)); }
    int CSMODE() const { return IntOf(GetValue(QStringLiteral("$CSMODE"))); }
    void SetCSMODE(int value) { SetValue(QStringLiteral("$CSMODE"), QString::number(value)); }
    int CSVBITS() const { return IntOf(GetValue(QStringLiteral("$CSVBITS"))); }
    void SetCSVBITS(int value) { SetValue(QStringLiteral("$CSVBITS"), QString::number(value)); }
    // The offsets from here to ENDSTEXT are read as 64 bits, so "3000000000" keeps its value where
    // an int getter would give 0. Padding with blanks or leading zeros does not disturb them:
    // "00000256" reads as 256.
    int64_t NEXTDATA() const { return Int64Of(GetValue(QStringLiteral("$NEXTDATA"))); }
    // The text stored is only as long as the number needs: going from 999 to 1000 lengthens the
    // value by one character. Code that places data behind the TEXT has to allow for this when it
    // sets offsets late.
    void SetNEXTDATA(int64_t value) { SetValue(QStringLiteral("$NEXTDATA"), QString::number(value)); }
    int64_t BEGINDATA() const { return Int64Of(GetValue(QStringLiteral("$BEGINDATA"))); }
    void SetBEGINDATA(int64_t value) { SetValue(QStringLiteral("$BEGINDATA"), QString::number(value)); }
    int64_t ENDDATA() const { return Int64Of(GetValue(QStringLiteral("$ENDDATA"))); }
    void SetENDDATA(int64_t value) { SetValue(QStringLiteral("$ENDDATA"), QString::number(value)); }
    int64_t BEGINANALYSIS() const { return Int64Of(GetValue(QStringLiteral("$BEGINANALYSIS"))); }
    void SetBEGINANALYSIS(int64_t value) { SetValue(QStringLiteral("$BEGINANALYSIS"), QString::number(value)); }
    int64_t ENDANALYSIS() const { return Int64Of(GetValue(QStringLiteral("$ENDANALYSIS"))); }
    void SetENDANALYSIS(int64_t value) { SetValue(QStringLiteral("$ENDANALYSIS"), QString::number(value)); }
    int64_t BEGINSTEXT() const { return Int64Of(GetValue(QStringLiteral("$BEGINSTEXT"))); }
    void SetBEGINSTEXT(int64_t value) { SetValue(QStringLiteral("$BEGINSTEXT"), QString::number(value)); }
    int64_t ENDSTEXT() const { return Int64Of(GetValue(QStringLiteral("$ENDSTEXT"))); }
    void SetENDSTEXT(int64_t value) { SetValue(QStringLiteral("$ENDSTEXT"), QString::number(value)); }
    // A text that cannot be parsed gives 0 without raising, so a caller that divides by the step
    // or multiplies ticks with it should test for 0 first.
    double TIMESTEP() const { return DoubleOf(GetValue(QStringLiteral("$TIMESTEP"))); }
    void SetTIMESTEP(double value) { SetValue(QStringLiteral("$TIMESTEP"), DoubleText(value)); }
    double VOL() const { return DoubleOf(GetValue(QStringLiteral("$VOL"))); }
    void SetVOL(double value) { SetValue(QStringLiteral("$VOL"), DoubleText(value)); }
    // The fallback hands over the other keyword's text unchanged. When "$BTIM" is empty the result
    // is the whole "$BEGINDATETIME" value, date included, so callers must be ready to parse either
    // form.
    QString BTIM() const { return WithFallback(QStringLiteral("$BTIM"), QStringLiteral("$BEGINDATETIME")); }
    // Writes one keyword of the pair and leaves the other as it was. After SetBTIM an older
    // "$BEGINDATETIME" still wins in BEGINDATETIME(), so code that changes the start time has to
    // set both or remove the stale one.
    void SetBTIM(const QString& value) { SetValue(QStringLiteral("$BTIM"), value); }
    QString BEGINDATETIME() const { return WithFallback(QStringLiteral("$BEGINDATETIME"), QStringLiteral("$BTIM")); }
    void SetBEGINDATETIME(const QString& value) { SetValue(QStringLiteral("$BEGINDATETIME"), value); }
    // The end times mirror the start times: each getter prefers its own keyword and borrows the
    // other's text only when its own is empty.
    QString ETIM() const { return WithFallback(QStringLiteral("$ETIM"), QStringLiteral("$ENDDATETIME")); }
    void SetETIM(const QString& value) { SetValue(QStringLiteral("$ETIM"), value); }
    QString ENDDATETIME() const { return WithFallback(QStringLiteral("$ENDDATETIME"), QStringLiteral("$ETIM")); }
    void SetENDDATETIME(const QString& value) { SetValue(QStringLiteral("$ENDDATETIME"), value); }
    // From here to SINGLESTAIN the getters return the stored text as it is, with no trimming, case
    // folding or check of the content. A comparison such as MODE() == "L" therefore fails for "L "
    // or "l", although the keyword name itself is found in either case.
    QString MODE() const { return GetValue(QStringLiteral("$MODE")); }
    // Setting an empty text does not delete the keyword. The pair stays in the dictionary,
    // ContainsKey still gives true and count() is unchanged; Remove is the call that takes it out.
    void SetMODE(const QString& value) { SetValue(QStringLiteral("$MODE"), value); }
    QString DATATYPE() const { return GetValue(QStringLiteral("$DATATYPE")); }
    void SetDATATYPE(const QString& value) { SetValue(QStringLiteral("$DATATYPE"), value); }
    // Kept as text because the value is a list such as "1,2,3,4" and not one number; IntOf would
    // give 0 for it.
    QString BYTEORD() const { return GetValue(QStringLiteral("$BYTEORD")); }
    void SetBYTEORD(const QString& value) { SetValue(QStringLiteral("$BYTEORD"), value); }
    QString DATE() const { return GetValue(QStringLiteral("$DATE")); }
    void SetDATE(const QString& value) { SetValue(QStringLiteral("$DATE"), value); }
    QString COM() const { return GetValue(QStringLiteral("$COM")); }
    void SetCOM(const QString& value) { SetValue(QStringLiteral("$COM"), value); }
    QString CELLS() const { return GetValue(QStringLiteral("$CELLS")); }
    void SetCELLS(const QString& value) { SetValue(QStringLiteral("$CELLS"), value); }
    QString CYT() const { return GetValue(QStringLiteral("$CYT")); }
    void SetCYT(const QString& value) { SetValue(QStringLiteral("$CYT"), value); }
    QString CYTSN() const { return GetValue(QStringLiteral("$CYTSN")); }
    void SetCYTSN(const QString& value) { SetValue(QStringLiteral("$CYTSN"), value); }
    QString EXP() const { return GetValue(QStringLiteral("$EXP")); }
    void SetEXP(const QString& value) { SetValue(QStringLiteral("$EXP"), value); }
    QString FIL() const { return GetValue(QStringLiteral("$FIL")); }
    void SetFIL(const QString& value) { SetValue(QStringLiteral("$FIL"), value); }
    QString INST() const { return GetValue(QStringLiteral("$INST")); }
    void SetINST(const QString& value) { SetValue(QStringLiteral("$INST"), value); }
    QString OP() const { return GetValue(QStringLiteral("$OP")); }
    void SetOP(const QString& value) { SetValue(QStringLiteral("$OP"), value); }
    QString PROJ() const { return GetValue(QStringLiteral("$PROJ")); }
    void SetPROJ(const QString& value) { SetValue(QStringLiteral("$PROJ"), value); }
    QString SMNO() const { return GetValue(QStringLiteral("$SMNO")); }
    void SetSMNO(const QString& value) { SetValue(QStringLiteral("$SMNO"), value); }
    QString SRC() const { return GetValue(QStringLiteral("$SRC")); }
    void SetSRC(const QString& value) { SetValue(QStringLiteral("$SRC"), value); }
    QString SYS() const { return GetValue(QStringLiteral("$SYS")); }
    void SetSYS(const QString& value) { SetValue(QStringLiteral("$SYS"), value); }
    QString TR() const { return GetValue(QStringLiteral("$TR")); }
    void SetTR(const QString& value) { SetValue(QStringLiteral("$TR"), value); }
    QString GATING() const { return GetValue(QStringLiteral("$GATING")); }
    void SetGATING(const QString& value) { SetValue(QStringLiteral("$GATING"), value); }
    QString SPILLOVER() const { return GetValue(QStringLiteral("$SPILLOVER")); }
    void SetSPILLOVER(const QString& value) { SetValue(QStringLiteral("$SPILLOVER"), value); }
    QString ORIGINALITY() const { return GetValue(QStringLiteral("$ORIGINALITY")); }
    void SetORIGINALITY(const QString& value) { SetValue(QStringLiteral("$ORIGINALITY"), value); }
    QString LAST_MODIFIED() const { return GetValue(QStringLiteral("$LAST_MODIFIED")); }
    void SetLAST_MODIFIED(const QString& value) { SetValue(QStringLiteral("$LAST_MODIFIED"), value); }
    QString LAST_MODIFIER() const { return GetValue(QStringLiteral("$LAST_MODIFIER")); }
    void SetLAST_MODIFIER(const QString& value) { SetValue(QStringLiteral("$LAST_MODIFIER"), value); }
    QString PLATEID() const { return GetValue(QStringLiteral("$PLATEID")); }
    void SetPLATEID(const QString& value) { SetValue(QStringLiteral("$PLATEID"), value); }
    QString PLATENAME() const { return GetValue(QStringLiteral("$PLATENAME")); }
    void SetPLATENAME(const QString& value) { SetValue(QStringLiteral("$PLATENAME"), value); }
    QString WELLID() const { return GetValue(QStringLiteral("$WELLID")); }
    void SetWELLID(const QString& value) { SetValue(QStringLiteral("$WELLID"), value); }
    QString CARRIERID() const { return GetValue(QStringLiteral("$CARRIERID")); }
    void SetCARRIERID(const QString& value) { SetValue(QStringLiteral("$CARRIERID"), value); }
    QString CARRIERTYPE() const { return GetValue(QStringLiteral("$CARRIERTYPE")); }
    void SetCARRIERTYPE(const QString& value) { SetValue(QStringLiteral("$CARRIERTYPE"), value); }
    QString LOCATIONID() const { return GetValue(QStringLiteral("$LOCATIONID")); }
    void SetLOCATIONID(const QString& value) { SetValue(QStringLiteral("$LOCATIONID"), value); }
    QString UNSTAINEDINFO() const { return GetValue(QStringLiteral("$UNSTAINEDINFO")); }
    void SetUNSTAINEDINFO(const QString& value) { SetValue(QStringLiteral("$UNSTAINEDINFO"), value); }
    QString UNSTAINEDCENTERS() const { return GetValue(QStringLiteral("$UNSTAINEDCENTERS")); }
    void SetUNSTAINEDCENTERS(const QString& value) { SetValue(QStringLiteral("$UNSTAINEDCENTERS"), value); }
    QString FLOWRATE() const { return GetValue(QStringLiteral("$FLOWRATE")); }
    void SetFLOWRATE(const QString& value) { SetValue(QStringLiteral("$FLOWRATE"), value); }
    // This key is stored without the leading "$", unlike the others in this class. Adding one
    // would address a different entry, and existing values would no longer be found.
    QString SINGLESTAIN() const { return GetValue(QStringLiteral("SINGLESTAIN")); }
    void SetSINGLESTAIN(const QString& value) { SetValue(QStringLiteral("SINGLESTAIN"), value); }
    // The index is 0-based while the keyword counts from 1: PnN(0) reads "$P1N" and PnN(7) reads
    // "$P8N". The index is not compared with PAR(), so one past the last parameter reads as empty
    // text, and the setter would create a new keyword there.
    QString PnN(int n) const { return GetValue(ParKeyName(n, QStringLiteral("N"))); }
    void SetPnN(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("N")), value); }
    QString PnS(int n) const { return GetValue(ParKeyName(n, QStringLiteral("S"))); }
    void SetPnS(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("S")), value); }
    // Returned as text, so a range too large for an int, such as "4294967296", reaches the caller
    // whole, who then chooses how to parse it.
    QString PnR(int n) const { return GetValue(ParKeyName(n, QStringLiteral("R"))); }
    void SetPnR(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("R")), value); }
    QString PnE(int n) const { return GetValue(ParKeyName(n, QStringLiteral("E"))); }
    void SetPnE(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("E")), value); }
    QString PnF(int n) const { return GetValue(ParKeyName(n, QStringLiteral("F"))); }
    void SetPnF(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("F")), value); }
    QString PnL(int n) const { return GetValue(ParKeyName(n, QStringLiteral("L"))); }
    void SetPnL(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("L")), value); }
    QString PnO(int n) const { return GetValue(ParKeyName(n, QStringLiteral("O"))); }
    void SetPnO(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("O")), value); }
    QString PnP(int n) const { return GetValue(ParKeyName(n, QStringLiteral("P"))); }
    void SetPnP(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("P")), value); }
    QString PnT(int n) const { return GetValue(ParKeyName(n, QStringLiteral("T"))); }
    void SetPnT(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("T")), value); }
    // Keys are matched over their full length, so "$P1D" and "$P1DATATYPE" are separate entries
    // and neither getter can pick up the other's value.
    QString PnD(int n) const { return GetValue(ParKeyName(n, QStringLiteral("D"))); }
    void SetPnD(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("D")), value); }
    QString PnCALIBRATION(int n) const { return GetValue(ParKeyName(n, QStringLiteral("CALIBRATION"))); }
    void SetPnCALIBRATION(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("CALIBRATION")), value); }
    // Empty when the parameter has no type of its own. This getter does not fall back to
    // DATATYPE(), so the caller has to combine the two.
    QString PnDATATYPE(int n) const { return GetValue(ParKeyName(n, QStringLiteral("DATATYPE"))); }
    void SetPnDATATYPE(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("DATATYPE")), value); }
    QString PnFEATURE(int n) const { return GetValue(ParKeyName(n, QStringLiteral("FEATURE"))); }
    void SetPnFEATURE(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("FEATURE")), value); }
    QString PnANALYTE(int n) const { return GetValue(ParKeyName(n, QStringLiteral("ANALYTE"))); }
    void SetPnANALYTE(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("ANALYTE")), value); }
    QString PnTAG(int n) const { return GetValue(ParKeyName(n, QStringLiteral("TAG"))); }
    void SetPnTAG(int n, const QString& value) { SetValue(ParKeyName(n, QStringLiteral("TAG")), value); }
    // A width that is not a number, such as "*", reads as 0, just like a missing one. Code that
    // derives a byte count from it must handle 0 before using it as a size or a divisor.
    int PnB(int n) const { return IntOf(GetValue(ParKeyName(n, QStringLiteral("B")))); }
    void SetPnB(int n, int value) { SetValue(ParKeyName(n, QStringLiteral("B")), QString::number(value)); }
    double PnV(int n) const { return DoubleOf(GetValue(ParKeyName(n, QStringLiteral("V")))); }
    void SetPnV(int n, double value) { SetValue(ParKeyName(n, QStringLiteral("V")), DoubleText(value)); }
    // A missing gain reads as 0 and not as a neutral 1, so a caller that scales by it has to treat
    // 0 as "not given".
    double PnG(int n) const { return DoubleOf(GetValue(ParKeyName(n, QStringLiteral("G")))); }
    void SetPnG(int n, double value) { SetValue(ParKeyName(n, QStringLiteral("G")), DoubleText(value)); }

private:
    // Looks up both keys with plain GetValue and not with the typed getters. BTIM and
    // BEGINDATETIME name each other as fallback, so going through the getters would recurse
    // without end when both are absent.
    QString WithFallback(const QString& key, const QString& fallback) const {
        QString value = GetValue(key);
        // The test is for an empty value, not a missing key, so a keyword that is present but
        // blank-free and empty also yields to the fallback. A value of one space counts as present
        // and is returned.
        return value.isEmpty() ? GetValue(fallback) : value;
    }
};

}  // namespace zentrel
