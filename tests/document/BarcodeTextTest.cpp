// The text a postal barcode is drawn and printed with: merged markers, the check digit, the digit
// count that makes a barcode, and the blank shown in template view.
#include "DocumentTestSupport.h"
#include "document/BarcodeText.h"

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Fills barcode slot 1 and a single merge row. PLUS4 stays 6789 in each world, so a case varies
// only the text, the check digit flag and the ZIP. The counter "1 Of 1" stands for a real record;
// "Template" there would blank the canvas text.
World barcodeWorld(const QString& text, bool checkDigit, const QVariant& zip)
{
    World w;
    w.state.MergeRecordset = makeRecordset({"ZIP", "PLUS4", "NAME"}, {{zip, QVariant("6789"), QVariant("Ann")}});
    w.state.Barcodes[1].TEXT = text;
    w.state.Barcodes[1].CALCHECKDIGIT = checkDigit;
    w.design.recNum = "1 Of 1";
    return w;
}

} // namespace

TEST(BarcodeText, PostnetTable)
{
    struct Case { const char* what; const char* text; bool check; QVariant zip; const char* postnet; const char* im; };
    // For 12345-6789 the nine digits add up to 45, the check digit 5 brings that to 50, and the
    // ten digits are framed by ! and |. The digit count is taken after the check digit is added:
    // 10 and 12 give a barcode here, while 6, 9 and 14 give an empty text. That is why the same
    // ZIP+4 fails once the check digit is off.
    const Case cases[] = {
        {"ZIP+4 with check digit (sum 45 -> 5)", "<<ZIP>>", true, "12345-6789", "!1234567895|", "12345-6789"},
        {"ZIP+4 without check digit: 9 digits", "<<ZIP>>", false, "12345-6789", "", "12345-6789"},
        {"five digits with check digit: 6 digits", "<<ZIP>>", true, "12345", "", "12345"},
        {"eleven digits with check digit (sum 46 -> 4)", "<<ZIP>>", true, "12345678901", "!123456789014|", "12345678901"},
        {"digit sum 40 gives check digit 0", "<<ZIP>>", true, "99994-0000", "!9999400000|", "99994-0000"},
        {"ten digits already, no check digit", "<<ZIP>>", false, "1234567890", "!1234567890|", "1234567890"},
        {"fourteen digits are no barcode", "<<ZIP>>", false, "12345678901234", "", "12345678901234"},
        {"Null field", "<<ZIP>>", true, QVariant(), "", ""},
        {"two markers run together, text between dropped", "<<ZIP>>-<<PLUS4>>", true, "12345", "!1234567895|", "123456789"},
        {"text without markers gives nothing", "12345-6789", true, "1", "", ""},
        {"letters and punctuation dropped, digits counted", "<<ZIP>>", true, "A1234-5678 9", "!1234567895|", "A1234-5678 9"},
        {"<< without >> only cuts", "<<ZIP>><<PLUS4", true, "12345-6789", "!1234567895|", "12345-6789"},
        {"marker names match case-insensitively", "<<zip>>", true, "12345-6789", "!1234567895|", "12345-6789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w = barcodeWorld(c.text, c.check, c.zip);
        // On a record the printing flag must make no difference, so both values are held to the
        // same expectation.
        EXPECT_EQ(GetBarcodeText(w.state, 1, false), c.postnet);
        EXPECT_EQ(GetBarcodeText(w.state, 1, true), c.postnet);
        // The Intelligent Mail font takes the merged text as it is: no filter, no frame, no check digit.
        EXPECT_EQ(GetIMBarcodeText(w.state, 1, false), c.im);
        EXPECT_EQ(MergeBarcodeText(w.state, 1), c.im);
    }
}

TEST(BarcodeText, CheckDigit)
{
    // The digit is what lifts the sum to the next multiple of ten, and 0 when it is already there:
    // "1" needs 9, 99994 adds up to 40 and needs 0. Other characters are skipped, so "ZIP" and the
    // empty text both count as sum 0 and give 0.
    struct Case { const char* text; const char* digit; };
    const Case cases[] = {{"12345-6789", "5"}, {"99994", "0"}, {"9999400000", "0"}, {"1", "9"},
                          {"", "0"},           {"ZIP", "0"},   {"12345678901", "4"}};
    for (const Case& c : cases) EXPECT_EQ(CalcCheckDigit(c.text), c.digit) << c.text;
}

TEST(BarcodeText, TemplateViewOnTheCanvasAndWhilePrinting)
{
    // Either sign of template view, the mode flag or the counter text, is enough to turn the
    // canvas text into a single blank. Printing overrides both and merges the record, as the third
    // row shows with the two signs set together.
    struct Case { const char* what; bool templateMode; const char* recNum; bool printing; const char* postnet; const char* im; };
    const Case cases[] = {
        {"canvas, TemplateMode", true, "1 Of 1", false, " ", " "},
        {"canvas, record counter reads Template", false, "Template", false, " ", " "},
        {"printing in template view", true, "Template", true, "!1234567895|", "12345-6789"},
        {"canvas on a record", false, "1 Of 1", false, "!1234567895|", "12345-6789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w = barcodeWorld("<<ZIP>>", true, "12345-6789");
        w.state.DocumentState.TemplateMode = c.templateMode;
        w.design.recNum = c.recNum;
        EXPECT_EQ(GetBarcodeText(w.state, 1, c.printing), c.postnet);
        EXPECT_EQ(GetIMBarcodeText(w.state, 1, c.printing), c.im);
    }
}

TEST(BarcodeText, LookupErrorsGoToTheCaller)
{
    // A column the data lack is no error: the barcode has no text, so no bars, even when its other
    // columns alone would make a code.
    for (const char* text : {"<<ZIPCODE>>", "<<ZIP>><<ZIPCODE>>", "<<ZIPCODE>><<ZIP>>"}) {
        SCOPED_TRACE(text);
        World unknown = barcodeWorld(text, true, "12345-6789");
        EXPECT_EQ(GetBarcodeText(unknown.state, 1, true), "");
        EXPECT_EQ(GetIMBarcodeText(unknown.state, 1, true), "");
        EXPECT_EQ(GetBarcodeText(unknown.state, 1, false), "");
    }

    World none = barcodeWorld("<<ZIP>>", true, "12345");
    // Without a recordset a marker has nothing to look in, which is an error for the caller,
    // unlike an unknown column. The next check shows that the recordset is touched only when the
    // text holds a marker.
    none.state.MergeRecordset.reset();
    EXPECT_THROW(GetBarcodeText(none.state, 1, true), VbError);
    none.state.Barcodes[1].TEXT = "12345";
    EXPECT_EQ(GetBarcodeText(none.state, 1, true), ""); // no marker, no lookup

    // Only slot 1 was filled, so asking for slot 3 must throw and not pass as a barcode without
    // text.
    EXPECT_THROW(GetBarcodeText(none.state, 3, true), VbError);
}
